// The rules templates screen QM6203: one rules template (the rows of the
// rules view QM0051 with one DFAULTCODE, tied to a statement format) with
// its ten categories and a rule per bank transaction code. Tab 0 edits the
// template header, the chosen category's default row and its rules in the
// grid avlcQMPLIN_ZQDF; tab 1 moves rules between two categories; File >
// Reset Reference Numbers recomputes the next numbers of the template's
// automatically numbered rows from one bank's references; Optional Fields
// edits the category's optional fields (QM0406 header level, QM0405 detail
// level); Print opens the rules report QM6410.
//
// The object key is a `RulesKey` (rules_templates.h); "HIST" at 67-70 makes
// the screen a viewer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalogue.h"
#include "host/services/language_libraries.h"
#include "host/ui/data_source.h"
#include "host/ui/desktop.h"
#include "host/ui/grid.h"
#include "screens/framework/shell.h"

namespace screens::matching {

class RulesScreen final : public framework::ScreenShell {
 public:
  RulesScreen(const framework::ScreenRow& row, host::ui::Desktop& desktop,
              const host::services::LanguageLibraries& libraries);

  host::ui::DataSource& header() const { return *header_; }
  host::ui::DataSource& rules() const { return *codes_; }
  host::ui::DataSource& from() const { return *from_; }
  host::ui::DataSource& to() const { return *to_; }
  host::ui::ViewGrid& grid() const { return *grid_; }
  host::ui::ViewGrid& from_list() const { return *from_list_; }
  host::ui::ViewGrid& to_list() const { return *to_list_; }
  const std::string& template_code() const { return template_code_; }
  const std::string& category() const { return category_; }
  bool viewer() const { return viewer_; }
  // The bank and switch Reset Reference Numbers keeps for its next use.
  const std::string& reset_bank() const { return reset_bank_; }

  // Runs before each automatically numbered row of Reset Reference Numbers
  // (its index); answers false to fail the run there (tests make a row
  // fail).
  std::function<bool(int row)> before_reset_row;

  // The routines the commands run.
  void LoadTemplate();
  bool AddTemplate();
  bool SaveTemplate();
  // 0 go on, 1 the save failed, 2 Cancel.
  int ConfirmPendingChanges();
  void SelectCategory();
  void NewTemplate();
  void DeleteCurrent();
  void MoveRule(bool to_right);
  void ResetReferenceNumbers();
  void ShowOptionalFields();
  // The Tax form of the grid's current rule (entry type 0 only).
  void ShowTaxForm();

 protected:
  void OpenDataSources() override;
  bool CheckUISecurity() override;
  void InitControlStates() override;
  void StartUIApp() override;
  void LocalizeUIControls() override;
  void InitLayoutTable() override;
  void ClearScreenCaptions() override;
  bool SavePending() override;
  bool SaveChangesPrompt() override;
  void qmDoSave() override;
  void DoPrint() override;
  void mnuFile_Import() override;
  void mnuFile_Export() override;
  void CloseDataSources() override;
  void ReleaseUIGlobals() override;
  std::string GetPrintSetupId() override { return "QM6203"; }
  std::vector<std::string> OwnButtons() const override;

 private:
  void Build();
  void BuildGrid(host::ui::ViewGrid& grid, host::ui::DataSource& ds);
  void BuildCategoryTab();
  void WireEvents();
  void ScreenSetup();
  void FirstRunCheck();
  void OpenFromKey(const std::string& key);
  bool AddCategory();
  void FillRulesGrid();
  void FillCategoryList(bool from_side);
  void ClearCategory();
  void SetCategoryControls(bool on);
  void DisableTemplateControls();
  void EnableTemplateEditing();
  void TabChanged(int previous);
  bool DeleteRuleRows(bool whole_template);
  void CategoryFinder(bool from_side);
  bool ResetDialog();
  bool RunReset(bool reset_to_one, std::string* error);
  void GridCellText(host::ui::Event& e, host::ui::DataSource& ds);
  void GridCanEdit(host::ui::Event& e);
  void GridToggle(const std::string& field);
  void GridEdited(const std::string& field);
  void Enable(const std::string& name, bool enabled);
  void SetSaveEnabled(bool enabled);
  bool SaveEnabled() const;
  bool SaveShowsAdd() const;
  std::string Typed(const char* control) const;
  // The statement formats as the format finder lists them.
  std::vector<ListedFormat> ListFormats() const;
  std::string Text(std::int32_t number) const;
  std::int16_t Format() const;
  void Guarded(const std::function<void()>& step);
  bool Refused(std::int32_t message, const std::string& why);

  host::ui::DataSource* header_ = nullptr;    // dsQMZQDF
  host::ui::DataSource* codes_ = nullptr;     // dsQMZQDF_CODES
  host::ui::DataSource* from_ = nullptr;      // dsQMZQDF_FROM
  host::ui::DataSource* to_ = nullptr;        // dsQMZQDF_TO
  host::ui::DataSource* header_values_ = nullptr;  // dsQMZQDFHO, QM0406
  host::ui::DataSource* detail_values_ = nullptr;  // dsQMZQDFDO, QM0405
  host::ui::DataSource* transactions_ = nullptr;   // dsQMTRHD
  host::ui::DataSource* options_ = nullptr;        // dsQMZQOPT
  host::ui::DataSource* formats_ = nullptr;        // dsQMZQBK
  host::ui::DataSource* format_details_ = nullptr;  // dsQMZQBKDT
  host::ui::DataSource* format_codes_ = nullptr;    // dsQMZQTC
  host::ui::DataSource* numbers_ = nullptr;  // dsQMZQDF_NUMBERS: Reset Reference Numbers' own
  host::ui::ViewGrid* grid_ = nullptr;
  host::ui::ViewGrid* from_list_ = nullptr;
  host::ui::ViewGrid* to_list_ = nullptr;

  std::string template_code_, category_, from_category_, to_category_;
  std::string save_caption_, add_caption_;
  bool guard_ = false;
  bool viewer_ = false;
  bool ignore_tab_ = false;
  bool tax_form_open_ = false;
  bool import_right_ = false, export_right_ = false;
  std::vector<std::int32_t> lookups_;
  std::int32_t code_lookup_ = 0, account_lookup_ = 0;
  // Kept between uses of Reset Reference Numbers.
  std::string reset_bank_;
  bool reset_to_one_ = false;
};

}  // namespace screens::matching
