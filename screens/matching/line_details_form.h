// The details form frmImpDtl of the matching editor's current statement
// line: what the bank said and what matching found, and the defaults of the
// line's cash book entry. It works on the editor's line data source itself:
// what it puts is the editor's current record; Save (or closing) updates
// the line. A reference typed at the top moves to that line of the
// editor's current selection.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/ui/data_source.h"
#include "host/ui/form.h"
#include "host/ui/control.h"
#include "host/ui/field_edit.h"
#include "line_finders.h"
#include "screens/framework/shell.h"

namespace screens::matching {

class StatementMatchingScreen;

// What the editor hands the form.
struct DetailsContext {
  host::ui::DataSource* line = nullptr;    // dsQMRIMP
  host::ui::DataSource* search = nullptr;  // dsQMRIMP_SEARCH
  int option = 0;                          // the options list's position
  std::string category;                    // the editor's category filter
  bool read_only = false;
  bool tax_tracking = false;
  int decimals = 2;
  bool receivables = false, payables = false, general_ledger = false;
  // Runs the editor's routine behind a zoom button: "batch", "category",
  // "source", "distribution", "tax", "optional".
  std::function<void(const std::string& zoom)> zoom;
  // The bank and rules template (the matching screen's own when the form
  // is made on it).
  std::string bank, rules_template;
  // The history screen's form: the import sequence shown (-1: the matching
  // editor's form). It is read only and writes nothing: Save is hidden,
  // the imported values and defaults are disabled, and a typed reference
  // or the finder looks among the sequence's lines (HistoryDetailsFilter).
  std::int32_t history_sequence = -1;
  // Moves the caller's line source to the line of `counter` (a typed
  // reference found); false when it is not among the caller's lines. When
  // empty the form reads the line by its key.
  std::function<bool(std::int32_t counter)> go_to_line;
  // Whether the bank's currency differs from the functional currency (the
  // exchange rate shown); unset leaves the exchange rate as the form has it.
  std::optional<bool> foreign_currency;
};

class LineDetailsForm {
 public:
  // On the matching screen: its bank and rules template.
  LineDetailsForm(StatementMatchingScreen& screen, const DetailsContext& context);
  // On any screen: the bank and rules template the context names.
  LineDetailsForm(framework::ScreenShell& screen, const DetailsContext& context);
  ~LineDetailsForm();
  LineDetailsForm(const LineDetailsForm&) = delete;
  LineDetailsForm& operator=(const LineDetailsForm&) = delete;

  host::ui::Form& form() const { return *form_; }
  // Fills the form from the line (the editor calls it when the line moves).
  void SetupDetail();
  void SetupTaxFields();
  void SetupAutoAllocFields();
  void SetupAutoNumberFields();
  void SetupQMRefFields();
  bool changed() const;
  // Updates and reads the line; false when the view refused it.
  bool Save();
  // Moves to the line of the typed reference in the selection; false (with
  // the message) when there is none.
  bool FindReference(const std::string& typed);
  // With Save enabled, asks whether to save: Yes saves, No forgets the
  // changes (the stored line stays), Cancel answers true (stay).
  bool AskSavePending();
  // Steps the editor's line source over its selection: 0 first, 1
  // previous, 2 next, 3 last; Cancel to the save question stays.
  void Step(int how);
  void Show(host::ui::Form* owner);

 private:
  void Build();
  void RegisterLookups();
  // The descriptions beside the transaction code, source code, account
  // and tax group, from their lookups (empty for an empty code).
  void ShowDescriptions();
  void LineChanged(host::ui::Event& e);
  // Sets up a finder as its button opens it; a pending change asked
  // about first on the reference's.
  void BeforeFinder(const std::string& field, host::ui::Event& e);
  void SearchChanged(host::ui::Event& e);
  void Enable(const char* name, bool enabled);
  void Visible(const char* name, bool shown);
  std::int32_t Int(const char* field) const;
  std::string Text(const char* field) const;

  bool history() const { return context_.history_sequence >= 0; }
  // The lines a typed reference (or, empty, the finder) looks among.
  std::string SelectionFilter(std::string_view reference) const;

  framework::ScreenShell& screen_;
  DetailsContext context_;
  host::ui::Form* form_ = nullptr;
  bool loading_ = false;
  bool put_back_ = false;
  // TransCodeLookup, SourceCodeLookup, AccountLookup, TaxGroupLookup.
  std::int32_t lookups_[4] = {0, 0, 0, 0};
  std::shared_ptr<LineDetailsForm*> alive_ = std::make_shared<LineDetailsForm*>(this);
};

}  // namespace screens::matching
