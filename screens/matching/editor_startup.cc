// The matching editor's start-up and close: the form loaded over the
// screen's bank, its data sources opened, the lists filled, the columns the
// format, tax and applications leave, the customized fields, the help
// contexts and the saved size; the unload that closes them again.
#include "matching_editor.h"


#include "QMACCT/layout.h"
#include "QMBANK/layout.h"
#include "QMRIMP/layout.h"
#include "QMRIMPMM/layout.h"
#include "QMZQBK/layout.h"
#include "QMZQDF/layout.h"
#include "editor_cells.h"
#include "editor_layout.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "host/db/filter.h"
#include "host/ui/names.h"
#include "matching_rules.h"
#include "matching_texts.h"

namespace screens::matching {

namespace QMACCT = qm::setup::QMACCT;
namespace QMBANK = qm::setup::QMBANK;
namespace QMRIMP = qm::matching::QMRIMP;
namespace QMRIMPMM = qm::matching::QMRIMPMM;
namespace QMZQBK = qm::matching::QMZQBK;
namespace QMZQDF = qm::matching::QMZQDF;

namespace ui = host::ui;
using ui::Value;

namespace {

// Given to each data source as its program name, and also the name the saved size is kept under,
// so changing it would lose users' saved sizes.
constexpr char kProgram[] = "QM6200";
constexpr std::int32_t kSingleHelp = 2789, kMultipleHelp = 2903;

}  // namespace

// Prepares the editor in a fixed order: size, data sources, bank totals, lists, columns, first
// selection. False means the sources or the totals failed and the error has been shown. A
// UiException later on is shown too, but the editor still counts as loaded and true is returned.
bool MatchingEditor::Load() {
  ui::Form& f = *form_;
  suppress_list_events_ = true;
  // Comes before loaded_ is set, so the Resize it may raise is ignored by the layout.
  RestoreSize();
  events_suppressed_ = true;
  try {
    Localize();
    if (!OpenDataSources()) {
      messages().PutErrorMsg("Error Loading form. ");
      messages().ShowErrors();
      suppress_list_events_ = false;
      return false;
    }
    f.Item("chkOnlyReconciled")
        .Set(ui::props::kValue,
             screen_.control().Item("fecQMPLIN_SWRECON").Get(ui::props::kValue).Int() != 0 ? 1 : 0);
    match_amounts_ = screen_.control().Item("fecQMPLIN_SWAMOUNTS").Get(ui::props::kValue).Int() != 0;
    if (!LoadBankTotals()) {
      messages().ShowErrors();
      // loaded_ is still false here, so Unload closes the sources without saving a size.
      Unload();
      return false;
    }
    FillEditorLists();
    ApplyFormatColumns();
    ApplyTaxColumns();
    ApplyApplicationColumns();
    // The lists must have been filled by FillEditorLists before an entry can be chosen; list
    // events are still suppressed, so the choice starts no selection of its own.
    for (const char* name : {"lSort", "lOptions", "lOrder_QMTRHD", "lOrder_QMRIMP", "lSort_QMTRHD"})
      SetListIndex(name, 0);
    RefreshStatementLines(false);
    ShowBalances();
    SetEditorHelpIds();
    const std::string bank_name =
        TrimBlanks(screen_.bank().FieldValue(QM_FIELD(QMBANK, BANKNAME)).Text());
    f.Set(ui::props::kCaption, screen_.CompanyID() + " - " + bank_name);
    f.Item("frameImport").Set(ui::props::kCaption, state().BankCode + " - " + bank_name);
    events_suppressed_ = false;
    zqdf_->FilterSelect(CategoryRowsFilter(), true, 0, 2);
    ApplyCustomizedVisibility();
    Enable("APP_Renumber_Button", false);
    // Comes after the customized visibility and only disables, so a button the customization hides
    // stays hidden. Print, History and Close remain usable.
    if (read_only()) {
      lines_->Set(ui::props::kReadOnly, true);
      groups_->Set(ui::props::kReadOnly, true);
      Enable("frameToggleBtch", false);
      for (const char* name : {"APP_Renumber_Button", "App_Batch_Button", "APP_BatchList_Button",
                               "APP_Post_Button", "APP_Refresh_Button"})
        Enable(name, false);
    }
    ApplyOption();
    ResetTransactionFilter();
  } catch (const ui::UiException& e) {
    messages().PutErrorMsg(std::string("Error Loading form. ") + e.what());
    messages().ShowErrors();
  }
  suppress_list_events_ = false;
  // Taken at the end, so the first Resize scales from the size the form really has. Setting
  // loaded_ after it lets Layout start only once that base exists.
  layout_->RememberSize();
  loaded_ = true;
  return true;
}

// Opens every source under the screen's company link; the first UiException ends the attempt and
// gives false, leaving the message to Load.
bool MatchingEditor::OpenDataSources() {
  try {
    host::desktop::UiSession* session = screen_.UISession();
    auto open = [&](ui::DataSource* ds) {
      ds->Set(ui::props::kProgramName, std::string(kProgram));
      ds->SetSession(&session->session(), screen_.company_link()->handle());
      // The program name and session are set before activation, and a source that is already
      // active is not activated again.
      if (!ds->active()) ds->Set(ui::props::kActive, true);
    };
    // Field events are raised only for fields that ask for them.
    auto notify = [](ui::DataSource* ds) {
      // The fields are counted from 1, so the loop includes n.
      for (std::int32_t i = 1, n = ds->Fields().Count(); i <= n; ++i)
        ds->Fields().Item(Value(i)).notify = true;
    };
    open(zqdf_);
    zqdf_->Put(QM_FIELD(QMZQDF, CATEGORY), Value(""), false);
    notify(zqdf_);
    for (ui::DataSource* ds : {trhd_, trhd_search_, pick_, rimp_search_, rimp_, rimp_mtm_, rimp_do_,
                               rimp_ho_})
      open(ds);
    // The descriptions of the line's transaction code, tax group and
    // account.
    const bool gl = screen_.main().applications().gl;
    cells_->RegisterLookups(*rimp_, gl);
    // The line view and its two detail views are composed in both directions, which needs all
    // three open; the loop above has seen to that.
    rimp_->Compose({rimp_do_, rimp_ho_});
    rimp_do_->Compose({rimp_});
    rimp_ho_->Compose({rimp_});
    notify(rimp_);
    open(zqbk_);
    open(zqopt_);
    zqopt_->GoTop();
    open(groups_source_);
    notify(groups_source_);
    // The groups are limited to the bank from the start; FilterMatchGroups narrows them further on
    // a change of mode.
    groups_source_->Browse(
        framework::TextCondition(QM_FIELD(QMRIMPMM, BANKCODE), "=", state().BankCode), true);
    return true;
  } catch (const ui::UiException&) {
    return false;
  }
}



void MatchingEditor::FillEditorLists() {
  // The second number is how many cells each list takes. The 11 options must match EditorOption,
  // whose values are the list positions, and the 8 sorts must match the table in StatementSortKey.
  const std::pair<const char*, std::pair<std::int32_t, std::size_t>> lists[] = {
      {"lOptions", {24019, 11}}, {"lSort", {24020, 8}}, {"lSort_QMTRHD", {24021, 4}}};
  for (const auto& [name, message] : lists)
    form_->Item(name).items() = ListCells(Msg(message.first), message.second);
}

void MatchingEditor::ApplyFormatColumns() {
  try {
    zqbk_->Put(QM_FIELD(QMZQBK, BANKNO),
               Value(static_cast<std::int32_t>(state().StatementFormatNo)), false);
    // When the format's record is not found the column stays as it was; it is hidden only for a
    // format that is read and has no statement number length.
    if (zqbk_->Read())
      ShowColumn(QM_FIELD(QMRIMP, STMTNO),
                 zqbk_->FieldValue(QM_FIELD(QMZQBK, LENSTMTNO)).Int() > 0);
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
}

void MatchingEditor::ApplyTaxColumns() {
  for (const char* field : {QM_FIELD(QMRIMP, TAXGROUP), QM_FIELD(QMRIMP, CLASSTYPE),
                            QM_FIELD(QMRIMP, TAXCLASS1), QM_FIELD(QMRIMP, SWTAXINCL1)})
    ShowColumn(field, state().TaxTracking);
  // Hidden whatever the tax setting is.
  ShowColumn(QM_FIELD(QMRIMP, STMTAMOUNT), false);
  // Without the gl application the account finder is pointed at QMACCT in its place.
  if (!screen_.main().applications().gl) {
    ui::Finder& finder = lines_->Column(QM_FIELD(QMRIMP, ACCTID)).finder;
    finder.ViewID = QMACCT::kRotoId;
    finder.ReturnFieldIDs = {1};
  }
}

void MatchingEditor::ApplyApplicationColumns() {
  const auto& apps = screen_.main().applications();
  // Both applications are tested first, since either single test would also be true then and give
  // the narrower heading.
  const std::pair<std::int32_t, const char*> heading =
      apps.ar && apps.ap ? std::pair{1311, "Misc/Vend/Cust"}
      : apps.ap          ? std::pair{1315, "Misc/Vendor"}
      : apps.ar          ? std::pair{1316, "Misc/Customer"}
                         : std::pair{1317, "Misc.Code"};
  lines_->Column(QM_FIELD(QMRIMP, MISCCODE)).caption = ScreenText(heading.first, heading.second);
  if (!apps.ar && !apps.ap) ShowColumn(QM_FIELD(QMRIMP, AUTOALLOC), false);
}

void MatchingEditor::ApplyCustomizedVisibility() {
  const std::pair<const char*, const char*> proxies[] = {
      {"App_Batch_Button", "App_Batch_Button2"}, {"APP_BatchList_Button", "APP_BatchList_Button2"},
      {"APP_Post_Button", "APP_Post_Button2"},   {"APP_Renumber_Button", "APP_Renumber_Button2"},
      {"APP_Print_Button", "APP_Print_Button2"}, {"pnlBalances", "pnlBalances"},
      {"chkFillQM", "chkFillQM"}};
  for (const auto& [mine, proxy] : proxies) {
    if (ui::Control* c = screen_.control().Find(proxy); c != nullptr)
      form_->Item(mine).Set(ui::props::kVisible, c->Get(ui::props::kVisible).Bool());
  }
  for (int i = 0; i < 4; ++i) {
    if (ui::Control* c = screen_.control().Find("lblBalances", i); c != nullptr)
      form_->Item("lblBalances", i).Set(ui::props::kVisible, c->Get(ui::props::kVisible).Bool());
  }
}

int MatchingEditor::help_context() const { return multiple_ ? kMultipleHelp : kSingleHelp; }

void MatchingEditor::SetEditorHelpIds() {
  // Controls without a help context are passed over. Has to run again after each change of mode,
  // because help_context depends on multiple_.
  for (ui::Control* c : form_->Controls()) {
    if (c->Has(ui::props::kHelpContextID)) c->Set(ui::props::kHelpContextID, help_context());
  }
}

void MatchingEditor::RestoreSize() {
  std::string height, width;
  host::desktop::UiSession* session = screen_.UISession();
  // Without a session both texts stay empty, and RestoreEditorSize then gives the design size.
  if (session != nullptr) {
    session->ReadUserPreference(kProgram, "FM_HEIGHT", &height);
    session->ReadUserPreference(kProgram, "FM_WIDTH", &width);
  }
  const EditorSize size = RestoreEditorSize(height, width);
  form_->Set(ui::props::kHeight, size.height);
  form_->Set(ui::props::kWidth, size.width);
}

void MatchingEditor::SaveSize() {
  host::desktop::UiSession* session = screen_.UISession();
  if (session == nullptr) return;
  auto text = [&](const char* prop) {
    // Cut to whole twips, so 8000.7 is kept as "8000", a plain number that RestoreEditorSize can
    // read back.
    return std::to_string(static_cast<long>(form_->Get(prop).Number()));
  };
  session->WriteUserPreference(kProgram, "FM_HEIGHT", text(ui::props::kHeight));
  session->WriteUserPreference(kProgram, "FM_WIDTH", text(ui::props::kWidth));
}

// Unload follows as soon as the form's Show returns or throws, so the sources do not stay open. An
// editor that has been unloaded is not shown again.
void MatchingEditor::Show() {
  if (!loaded_ || unloaded_) return;
  try {
    form_->Show(true, &screen_.control());
  } catch (const ui::UiException&) {
  }
  Unload();
}

// False means the editor is still open, either because it is busy or because the form refused to
// unload; the caller must then not go on as if it had closed.
bool MatchingEditor::Close() {
  if (Busy()) return false;
  if (form_->shown()) {
    form_->Unload();
    if (form_->loaded() && form_->shown()) return false;
  }
  Unload();
  return true;
}

void MatchingEditor::Unload() {
  if (unloaded_) return;
  // Set before the work starts, so a second call from Show or Close, or one made while closing,
  // returns at once.
  unloaded_ = true;
  try {
    // The size is read from the form, so this is skipped for an editor that never finished
    // loading. A failure here must not stop the sources from being closed.
    if (loaded_) SaveSize();
  } catch (...) {
  }
  // The lookups are removed while the line view is still active, before the loop closes it.
  cells_->UnregisterLookups(rimp_);
  for (ui::DataSource* ds : {trhd_, trhd_search_, pick_, rimp_search_, rimp_, rimp_mtm_, zqdf_, zqbk_,
                             zqopt_, groups_source_, rimp_do_, rimp_ho_}) {
    // Each source has its own try, so one that fails to close does not leave the others open.
    try {
      if (ds != nullptr && ds->active()) ds->Set(ui::props::kActive, false);
    } catch (...) {
    }
  }
  loaded_ = false;
}

}  // namespace screens::matching
