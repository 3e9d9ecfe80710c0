// The Distribution Sets screen QM4400: one distribution set of QM0067 at a
// time with its lines (QM0068, composed with the set) in the view list
// avlcQMDISTD. A set spreads an entry's amount over default lines: each line
// names a source code, a description, an account, an amount or percentage,
// the tax class and tax-included switch per authority of the options'
// default tax group (the first authority in the grid, all five in the tax
// dialog frmTax) and whether it takes the rounding. A RecordScreen: the
// record conventions are there.
//
// - Methods (CODEMETH): 1 amounts typed per line (the total follows), 2 a
//   percentage of the typed total per line, 3 the total in equal parts;
//   Calc Dist. has the line view spread the total (a new set's header is
//   stored first).
// - The set on screen is the remembered current code: leaving it (another
//   code, New, Print, Import, Export, Close) asks 20804 or 20805 first; No
//   for a new set removes what Calc Dist. or the tax dialog already stored
//   under that code, never under the code being typed.
// - The object key names a set by its first six characters (statement
//   matching pads it to 65); an empty key, or the empty name/value pair of
//   batch entry's modal New, starts empty.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/ui/data_source.h"
#include "host/ui/grid.h"
#include "record_screen_names.h"
#include "tax_authority_grid.h"

namespace screens::setup {

// The object key with which the distribution set list is printed by QM4920.
std::string DistributionSetListPrintKey(const std::string& title);

class DistributionTaxForm;

class DistributionSetsScreen final : public RecordScreen {
 public:
  DistributionSetsScreen(const framework::ScreenRow& row, host::ui::Desktop& desktop,
                         const host::services::LanguageLibraries& libraries);
  ~DistributionSetsScreen() override;

  // dsQMDISTH, dsQMDISTD, dsQMOPTIO, dsTXGRP.
  host::ui::ViewGrid& lines_grid() const;
  const std::string& current_code() const { return current_code_; }
  std::int32_t class_type() const { return class_type_; }
  // The default group's authorities: 0 purchases, 1 sales.
  const std::vector<TaxAuthority>& authorities(int side) const { return authorities_[side]; }
  // The tax dialog while it is shown (null otherwise).
  DistributionTaxForm* tax_form() const { return tax_form_.get(); }

 protected:
  // RecordScreen.
  bool SaveRecord() override;
  void DiscardChanges() override;
  std::string PendingQuestion() override;

  void OpenDataSources() override;
  void InitControlStates() override;
  void StartUIApp() override;
  void DoPrint() override;
  void CloseDataSources() override;
  void ResetScreenState() override;
  void InitLayoutTable() override;

 private:
  void Build();
  void BuildGrid(host::ui::Control& frame);
  void LoadTaxDefaults();
  // The set of `code`: its stored lines and header, or a new set.
  void LoadDistributionSet(const std::string& code);
  bool FetchSetLines(const std::string& code);
  void TakeSourceTaxType();
  void ApplyMethodStates();
  void ClearSetControls();
  void ResetLineGrid();
  void ShowHeader();
  void NewSet();
  // No set on screen: the controls cleared, the focus on the key.
  void ShowNoSet();
  void DeleteSet();
  // Removes the stored header and lines of `code`, the lines' pending
  // changes dropped; false (20808 shown) when the view refused.
  bool RemoveSet(const std::string& code);
  void CalcDist();
  void HeaderChanged(host::ui::Event& e);
  void LinesChanged(host::ui::Event& e);
  std::string CellText(int row, const std::string& field, const std::string& stored);
  void CellClicked(int row, const std::string& field);
  // Puts a line's switch (a stored line updated at once); false, the
  // refusal shown, when the view refused.
  bool PutLineSwitch(const std::string& field, bool on);
  void ToggleIncluded(const std::string& field);
  void ToggleAdjustment();
  void BeforeFinder(host::ui::Event& e);
  void OpenTaxForm(const std::string& field);
  std::string SourceDescription(const std::string& code);
  std::int32_t Method();
  void ImportExport(bool import) override;

  host::ui::DataSource* header_ = nullptr;
  host::ui::DataSource* lines_ = nullptr;
  host::ui::DataSource* options_ = nullptr;
  host::ui::DataSource* groups_ = nullptr;
  host::ui::DataSource* sources_ = nullptr;
  host::ui::ViewGrid* grid_ = nullptr;
  TaxGroupLookups group_lookups_;
  std::vector<TaxAuthority> authorities_[2];
  std::int32_t source_type_lookup_ = 0;
  std::map<std::string, std::string> source_descriptions_;
  std::unique_ptr<DistributionTaxForm> tax_form_;
  std::string current_code_;
  std::string tax_group_;
  std::int32_t class_type_ = 1;
  bool adjustment_set_ = false;
  std::string yes_, no_;
};

}  // namespace screens::setup
