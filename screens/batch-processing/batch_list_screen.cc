// QM1100 Batch List: its data sources, the list with its columns, the
// filters, the start-up, the user's preferences and the close (the list's
// loading, cell texts, toggles and button states are in
// batch_list_rows.cc).
#include "batch_list_screen.h"

#include "batch_list_layout.h"

#include <cstdlib>
#include <iterator>

#include "QMBANK/layout.h"
#include "QMBCTL/layout.h"
#include "QMBTHD/layout.h"
#include "QMOPTIO/layout.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "host/db/filter.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "screens/framework/screen_sources.h"
#include "screens/framework/small_forms.h"
#include "screens/framework/text_routines.h"

namespace screens::batch_processing {

namespace ui = host::ui;
namespace QMBANK = qm::setup::QMBANK;
namespace QMBCTL = qm::batch::QMBCTL;
namespace QMBTHD = qm::batch::QMBTHD;
namespace QMOPTIO = qm::setup::QMOPTIO;
using ui::Value;


// Pairs the filter text with the order key to browse it in. Inactive batches included gives key 0,
// or 6 for one bank; active batches alone give key 2, or 5 for one bank. LoadList uses both parts,
// and SelectListed repeats the same conditions for a single batch.
ListFilter BatchListFilter(bool show_inactive, bool bank_only, std::string_view bank) {
  using framework::TextCondition;
  const std::string bank_part = TextCondition(QM_FIELD(QMBCTL, BANKCODE), "=", bank);
  const std::string any = TextCondition(QM_FIELD(QMBCTL, BATCHID), ">", "");
  if (show_inactive)
    return bank_only ? ListFilter{any + " AND " + bank_part, 6} : ListFilter{any, 0};
  const std::string active = TextCondition(QM_FIELD(QMBCTL, ACTIVESW), "=", "A") + " AND " + any;
  return bank_only ? ListFilter{active + " AND " + bank_part, 5} : ListFilter{active, 2};
}

// Works out the new deposit switch without storing it: 0 becomes 1, while 1 and -1 become 0. It
// refuses, leaving the output untouched, while the single reference is on.
bool ToggleDeposit(std::int32_t deposit, std::int32_t single_reference, std::int32_t* new_deposit) {
  if (single_reference != 0) return false;
  *new_deposit = std::abs(deposit) == 1 ? 0 : 1;
  return true;
}

// Flips both switches together and so needs them equal beforehand: 0 and 0 become 1 and 1, and -1
// and 1 become 0 and 0. Deposit 1 with single reference 0 is refused and the outputs stay
// untouched.
bool ToggleSingleReference(std::int32_t deposit, std::int32_t single_reference,
                           std::int32_t* new_deposit, std::int32_t* new_single) {
  const bool deposit_on = std::abs(deposit) == 1, single_on = std::abs(single_reference) == 1;
  if (deposit_on != single_on) return false;
  *new_deposit = *new_single = deposit_on ? 0 : 1;
  return true;
}

// Uses the batch as both ends of the range: 000123 gives "P_000123;000123;1".
std::string BatchRangeKey(std::string_view batch) {
  const std::string b(batch);
  return framework::ObjectKey("P_{batch};{batch};1", {{"batch", b}});
}

// Sequence 45 gives "P_E_45;45;1" for the errors and "P_45;45;1" for the journal. The journal's
// pattern calls its placeholder batch, so the sequence is supplied under both names.
std::string PostingJournalKey(std::int64_t sequence, bool errors) {
  const std::string s = std::to_string(sequence);
  return framework::ObjectKey(errors ? "P_E_{sequence};{sequence};1" : "P_{batch};{batch};1",
                              {{"sequence", s}, {"batch", s}});
}

BatchListScreen::BatchListScreen(const framework::ScreenRow& row, ui::Desktop& desktop,
                                 const host::services::LanguageLibraries& libraries)
    : ScreenShell(row, desktop, libraries) {
  // Build comes first because the other methods look up controls and data sources by name and use
  // list_, which it sets.
  Build();
  Initialize();
}

std::vector<std::string> BatchListScreen::OwnButtons() const {
  return {std::begin(kButtons), std::end(kButtons)};
}

void BatchListScreen::Build() {
  ui::Form& f = control();
  set_design_size(static_cast<float>(kWidth), static_cast<float>(kHeight));
  f.Move(0, 0, kWidth, kHeight);
  // The sources get their views here but are not opened yet. Three of them share the batch view so
  // that each keeps its own position: one feeds the list, one looks up a status and one releases a
  // lock.
  for (const auto& [name, view] :
       {std::pair{"dsQMOPTIO", QMOPTIO::kRotoId}, std::pair{"dsQMBCTL", QMBCTL::kRotoId},
        std::pair{"dsQMBCTLSearch", QMBCTL::kRotoId}, std::pair{"dsQMBANK", QMBANK::kRotoId},
        std::pair{"dsQMBCTL_MU", QMBCTL::kRotoId}, std::pair{"dsQMPOST", "QM0095"},
        std::pair{"dsQMBTHD", QMBTHD::kRotoId}}) {
    f.Make<ui::DataSource>(name, ui::kNoIndex, nullptr).Set(ui::props::kViewID, std::string(view));
  }

  auto& batch = f.Make<ui::FieldEditControl>(kBatchField, ui::kNoIndex, nullptr);
  // A number typed here reaches the source as a field change, and the record handler below passes
  // it to BatchTyped.
  batch.Bind(&ds("dsQMBCTL"), QM_FIELD(QMBCTL, BATCHID));
  batch.ShowButtons(true, false);
  batch.set_label_width(1500);
  batch.Move(kLeft, 120, 3300, kRowHeight);
  // The finder is set up at the click, so its filter follows the show-all box as it stands then.
  batch.On(ui::events::kButtonClick, [this](ui::Event& e) {
    if (e.args.empty() || e.args[0].Int() != ui::kButtonFinder) return;
    ui::Finder& finder = static_cast<ui::FieldEditControl&>(control().Item(kBatchField)).finder();
    finder.ViewID = QMBCTL::kRotoId;
    finder.Filter =
        Checked(kShowAll) ? std::string() : ui::FilterEquals(QM_FIELD(QMBCTL, ACTIVESW), "A");
  });
  batch.On(ui::events::kError, [this](ui::Event&) { messages().ShowErrors(); });

  auto& bank = f.Make<ui::FieldEditControl>(kBankField, ui::kNoIndex, nullptr);
  bank.Bind(&ds("dsQMBANK"), QM_FIELD(QMBANK, BANKCODE));
  bank.ShowButtons(true, false);
  bank.set_label_width(900);
  bank.Move(kLeft + 3600, 120, 2700, kRowHeight);
  bank.On(ui::events::kButtonClick, [this](ui::Event& e) {
    if (e.args.empty() || e.args[0].Int() != ui::kButtonFinder) return;
    static_cast<ui::FieldEditControl&>(control().Item(kBankField)).finder().ViewID =
        QMBANK::kRotoId;
  });
  // A bank that does not exist: its message, and the field cleared.
  bank.On(ui::events::kError, [this](ui::Event&) {
    // No message shown means nothing was wrong with the bank, and the field is left alone.
    if (messages().ShowErrors() == 0) return;
    try {
      ds("dsQMBANK").Put(QM_FIELD(QMBANK, BANKCODE), Value(std::string()), false);
    } catch (const ui::UiException&) {
      errors().Clear();
    }
  });

  ui::Control& all = f.Add(ui::ControlKind::kCheckBox, kShowAll);
  all.Move(kLeft + 6600, 120, 3300, kRowHeight);
  // This box goes to the newest batch, while the bank box below tries to keep the current one.
  // Both do nothing during a load, when start-up itself sets them.
  all.On(ui::events::kClick, [this](ui::Event&) {
    if (!loading_) LoadList();
  });
  ui::Control& only = f.Add(ui::ControlKind::kCheckBox, kBankOnly);
  only.Move(kLeft + 6600, 480, 3300, kRowHeight);
  only.On(ui::events::kClick, [this](ui::Event&) {
    if (!loading_) RefreshList();
  });
  // The direction comes from the saved preference: its frame stays hidden.
  ui::Control& toggle = f.Add(ui::ControlKind::kFrame, "frameToggleBanks");
  toggle.Move(kLeft + 10000, 60, 2800, 720);
  toggle.Set(ui::props::kVisible, false);
  // Button 0 is ascending and button 1 descending. Ascending() reads button 0, so the pair must be
  // set as opposites.
  for (int i = 0; i < 2; ++i) {
    ui::Control& o = f.Add(ui::ControlKind::kOptionButton, kOrderOption, i, &toggle);
    o.Move(kLeft + 10100, 120 + 300.0 * i, 2600, kRowHeight);
    o.On(ui::events::kClick, [this](ui::Event&) {
      if (!loading_) LoadList();
    });
  }
  // Ascending holds unless ReadPreferences finds a saved direction.
  f.Item(kOrderOption, 0).Set(ui::props::kValue, true);

  BuildList();

  double x = kLeft;
  for (const char* name : kButtons) {
    // Refresh is the last name in kButtons and is placed apart, beside Close. The others run from
    // the left in steps of 1230: 120, 1350, 2580 and so on. A button added after Refresh in the
    // table would not be made here.
    if (std::string_view(name) == "APP_Refresh_Button") break;
    ui::Control& b = f.Add(ui::ControlKind::kCommandButton, name);
    b.Move(x, kButtonTop, kButtonWidth, kButtonHeight);
    x += kButtonWidth + kButtonGap;
  }
  ui::Control& refresh = f.Add(ui::ControlKind::kCommandButton, "APP_Refresh_Button");
  refresh.Move(kLeft + kInner - 2 * kButtonWidth - kButtonGap, kButtonTop, kButtonWidth,
               kButtonHeight);
  f.Item(framework::kCloseButton)
      .Move(kLeft + kInner - kButtonWidth, kButtonTop, kButtonWidth, kButtonHeight);
  // Clicks do nothing until the screen is open in user mode. Messages an action leaves waiting are
  // shown once it ends, so an action may put errors without showing them, as RecreateEft does for
  // a blank batch.
  const auto on_click = [this](const char* name, std::function<void()> run) {
    control().Item(name).On(ui::events::kClick, [this, run = std::move(run)](ui::Event&) {
      if (!user_mode() || !UIAppIsOpen()) return;
      run();
      messages().ShowErrors();
    });
  };
  control().Item("APP_Save_Button").On(ui::events::kClick, [this](ui::Event&) { SaveButton(); });
  on_click("APP_New_Button", [this] { NewBatch(); });
  on_click("APP_Delete_Button", [this] { DeleteBatch(); });
  on_click("APP_Post_Button", [this] { PostBatch(); });
  on_click("APP_Print_Button", [this] { PrintBatch(); });
  on_click("APP_EFT_Button", [this] { RecreateEft(); });
  on_click("APP_Refresh_Button", [this] { RefreshList(); });

  ui::Control& settings = f.Add(ui::ControlKind::kMenu, "mnuSettings");
  settings.Set(ui::props::kCaption, std::string("&Settings"));
  ui::Control& post_form = f.Add(ui::ControlKind::kMenu, kShowPostForm, ui::kNoIndex, &settings);
  post_form.Set(ui::props::kCaption, std::string("&Show Post Form"));
  post_form.On(ui::events::kClick, [this](ui::Event&) {
    ui::Control& item = control().Item(kShowPostForm);
    // The flag decides whether PostBatch opens Post Batches or posts directly. It is saved at the
    // click, because WritePreferences does not store it at the close.
    show_post_form_ = !item.Get(ui::props::kChecked).Bool();
    item.Set(ui::props::kChecked, show_post_form_);
    if (UISession() != nullptr)
      UISession()->WriteUserPreference(kProgram, "SHOWPOSTFORM", show_post_form_ ? "1" : "0");
  });

  ds("dsQMBCTL").On(ui::events::kOnRecordChanged, [this](ui::Event& e) {
    // The program's own moves and puts during a load are not the user's, so they must not start
    // another load or set the buttons.
    if (loading_ || e.args.empty()) return;
    const std::int32_t reason = e.args[0].Int();
    // A changed field matters just when it is the batch number. Reasons other than a field change
    // refresh the buttons when a record was brought in or updated.
    if (reason == ui::kReasonField) {
      if (e.args.size() >= 2 && host::core::Trimmed(e.args[1].Text()) == QM_FIELD(QMBCTL, BATCHID))
        BatchTyped();
      return;
    }
    if (ui::RecordBroughtIn(reason) || reason == ui::kReasonUpdate) ButtonStates();
  });
  ds("dsQMBANK").On(ui::events::kOnRecordChanged, [this](ui::Event& e) {
    if (loading_ || e.args.size() < 2 || e.args[0].Int() != ui::kReasonField) return;
    if (host::core::Trimmed(e.args[1].Text()) == QM_FIELD(QMBANK, BANKCODE)) BankChanged();
  });
}

void BatchListScreen::BuildList() {
  list_ = &control().Make<ui::ViewGrid>(kList, ui::kNoIndex, nullptr);
  list_->Move(kLeft, kListTop, kInner, kListHeight);
  // Hidden until ScreenStartUp has filled it.
  list_->Set(ui::props::kVisible, false);
  std::vector<std::string> fields;
  for (const ColumnRow& c : kColumns) fields.emplace_back(c.field);
  // The binding must follow the order of kColumns, because ListColumn takes a field's place in
  // that table as its column number and CellText relies on it.
  list_->Bind(&ds("dsQMBCTL"), fields);
  for (const ColumnRow& c : kColumns) list_->Column(c.field).editable = false;
  // Only the description of an open batch is typed into, in place.
  list_->Column(QM_FIELD(QMBCTL, TEXTDESC)).editable = true;
  list_->On(ui::events::kCellText, [this](ui::Event& e) { CellText(e); });
  // The column setting above opens the description for editing in all rows; this handler then
  // refuses it row by row. True in the third argument refuses the edit, for a batch that is not
  // open or is marked Ready To Post.
  list_->On(ui::events::kCanEdit, [this](ui::Event& e) {
    if (e.args.size() < 4 || e.args[3].Text() != QM_FIELD(QMBCTL, TEXTDESC)) return;
    const int row = e.args[0].Int();
    const bool open =
        Number(list_->FieldText(row, list_->ColumnOf(QM_FIELD(QMBCTL, STATUS)))) == kOpenBatch &&
        Number(list_->FieldText(row, list_->ColumnOf(QM_FIELD(QMBCTL, SWTOPOST)))) != 1;
    if (!open) e.args[2] = Value(true);
  });
  // A click on a switch column toggles it (the space bar too); a double
  // click on any other cell runs its action.
  list_->On(ui::events::kCellClick, [this](ui::Event& e) {
    if (e.args.size() < 3) return;
    const std::string field = e.args[2].Text();
    if (field == QM_FIELD(QMBCTL, SWTOPOST) || field == QM_FIELD(QMBCTL, SWPRINTDEP) ||
        field == QM_FIELD(QMBCTL, SINGLEREF)) {
      CellActivated(e.args[0].Int(), field);
      messages().ShowErrors();
    }
  });
  list_->On(ui::events::kDblClick, [this](ui::Event& e) {
    if (e.args.size() < 3) return;
    const std::string field = e.args[2].Text();
    // The switch columns are left out because a click already toggles them, and a double click
    // would toggle them once more.
    if (field == QM_FIELD(QMBCTL, SWTOPOST) || field == QM_FIELD(QMBCTL, SWPRINTDEP) ||
        field == QM_FIELD(QMBCTL, SINGLEREF))
      return;
    CellActivated(e.args[0].Int(), field);
    messages().ShowErrors();
  });
}

std::string BatchListScreen::Text(std::int32_t number, const char* fallback) const {
  return framework::ScreenLibraryText(*this, number, fallback);
}

bool BatchListScreen::Checked(const char* name) const {
  // Any nonzero value counts as ticked.
  return control().Item(name).Get(ui::props::kValue).Int() != 0;
}

bool BatchListScreen::Ascending() const {
  return control().Item(kOrderOption, 0).Get(ui::props::kValue).Bool();
}

std::string BatchListScreen::BankField() const {
  return host::core::Trimmed(control().Item(kBankField).Get(ui::props::kText).Text());
}

void BatchListScreen::Enable(const char* name, bool enabled) { SetEnabledFlag(name, enabled); }

void BatchListScreen::OpenDataSources() {
  try {
    if (UISession() != nullptr) UISession()->RegisterSessionWindow(control().window(), "QMBCTL");
    // The posting and entry header sources are not in this list: RunPosting and HasEntries open
    // them when needed.
    for (const char* name : {"dsQMOPTIO", "dsQMBCTL", "dsQMBCTLSearch", "dsQMBANK", "dsQMBCTL_MU"}) {
      ui::DataSource& d = ds(name);
      framework::OpenSource(*this, d, kProgram);
      // The fields are numbered from 1. Each is set to notify, since the record handlers set in
      // Build act on changes of single fields.
      for (std::int32_t i = 1, n = d.Fields().Count(); i <= n; ++i)
        d.Fields().Item(Value(i)).notify = true;
    }
    // NewBatch reads its confirm option from this record, so the source must stand on it
    // beforehand.
    ds("dsQMOPTIO").GoTop();
  } catch (...) {
    // A failure part of the way closes what was opened before the error goes on to the caller.
    CloseDataSources();
    throw;
  }
}

bool BatchListScreen::CheckUISecurity() { return ScreenShell::CheckUISecurity(); }

void BatchListScreen::InitControlStates() {
  ScreenShell::InitControlStates();
  for (const char* item : {"mnuFile_Import", "mnuFile_Export", "mnuFile_s3", "mnuFile_PrintSetup",
                           "popmnuFile_Import", "popmnuFile_Export", "popmnuFile_s3",
                           "popmnuFile_PrintSetup"}) {
    SetShown(item, false);
  }
  // Off until a batch is current; ButtonStates then sets them from its status.
  for (const char* b : {"APP_Save_Button", "APP_Delete_Button", "APP_Post_Button", "APP_Print_Button"})
    Enable(b, false);
  SetShown("APP_EFT_Button", false);
  SetShown("frameToggleBanks", false);
  // Hidden buttons still hold the direction: their values are read by Ascending and saved at the
  // close.
  for (int i = 0; i < 2; ++i) control().Item(kOrderOption, i).Set(ui::props::kVisible, false);
}

void BatchListScreen::LocalizeUIControls() {
  ui::Form& f = control();
  LocalizeFileMenuItems();
  f.Item(kShowAll).Set(ui::props::kCaption, Text(1201, "Show Posted and Deleted Batches"));
  f.Item(kBankOnly).Set(ui::props::kCaption, Text(2023, "Show This Bank Only"));
  f.Item(kOrderOption, 0).Set(ui::props::kCaption, Text(2025, "Ascending"));
  f.Item(kOrderOption, 1).Set(ui::props::kCaption, Text(2026, "Descending"));
  f.Item(kBatchField).Set(ui::props::kCaption, Text(2000, "Batch Number"));
  f.Item(kBankField).Set(ui::props::kCaption, Text(2001, "Bank"));
  f.Item("APP_Save_Button").Set(ui::props::kCaption, Text(1028, "&Open..."));
  f.Item("APP_New_Button").Set(ui::props::kCaption, Text(1030, "&New"));
  f.Item("APP_Post_Button").Set(ui::props::kCaption, Text(1029, "Pos&t"));
  f.Item("APP_EFT_Button").Set(ui::props::kCaption, Text(1031, "&Generate"));
  f.Item("APP_Refresh_Button").Set(ui::props::kCaption, Text(1032, "&Refresh"));
  const auto t = template_resources();
  // Delete and Print take their captions from the shared template library, whose numbering is
  // separate: 1029 is Post in the screen's library and Print in this one. A missing library or an
  // empty string gives the fallback.
  const auto tmpl = [&](std::int32_t n, const char* fallback) {
    const std::string s = t != nullptr ? t->GetResString(n) : std::string();
    return s.empty() ? std::string(fallback) : s;
  };
  f.Item("APP_Delete_Button").Set(ui::props::kCaption, tmpl(1027, "&Delete"));
  f.Item("APP_Print_Button").Set(ui::props::kCaption, tmpl(1029, "&Print"));
}

void BatchListScreen::ClearScreenCaptions() {
  ScreenShell::ClearScreenCaptions();
  ClearFileMenuItemCaptions();
  for (const char* c : {kShowAll, kBankOnly}) control().Item(c).Set(ui::props::kCaption, std::string());
}

void BatchListScreen::InitLayoutTable() {
  AnchorControl(control().Item(framework::kCloseButton), 15);
  AnchorControl(control().Item("APP_Refresh_Button"), 15);
  for (const char* b : {"APP_Save_Button", "APP_Delete_Button", "APP_New_Button", "APP_Post_Button",
                        "APP_Print_Button", "APP_EFT_Button"}) {
    AnchorControl(control().Item(b), 12);
  }
  AnchorControl(*list_, 10);
  set_layout_ready(true);
}

void BatchListScreen::CloseDataSources() {
  // Also names the two sources opened on demand, in case one was left active after a failure.
  // OpenDataSources calls this when some sources are not open yet.
  for (const char* name : {"dsQMOPTIO", "dsQMBCTL", "dsQMBCTLSearch", "dsQMBANK", "dsQMBCTL_MU",
                           "dsQMPOST", "dsQMBTHD"}) {
    framework::DeactivateQuietly(*this, name);
  }
}

void BatchListScreen::ReleaseUIGlobals() {
  list_->ClearRows();
  main().MainUnload();
}

// ---- Start-up

void BatchListScreen::ScreenStartUp() {
  // Stays on until the list is loaded, so that the values set below do not start loads of their
  // own.
  loading_ = true;
  ui::DataSource& banks = ds("dsQMBANK");
  bool any_bank = false;
  try {
    any_bank = banks.GoTop();
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  // The screen cannot work without a bank, so it shows the message and closes. A failed read of
  // the banks ends here too.
  if (!any_bank) {
    messages().ShowErrorMsg("", kNoBanks);
    CloseButton();
    return;
  }
  // Fetched once and kept, because CellText needs them for many cells.
  yes_ = messages().GetMsg(kYes);
  no_ = messages().GetMsg(kNo);
  if (yes_.empty()) yes_ = "Yes";
  if (no_.empty()) no_ = "No";
  const bool eft = main().applications().yp;
  SetShown("APP_EFT_Button", eft);
  // "P_" + a batch number puts it into the batch field; the positioning
  // below replaces it with the newest batch.
  if (ObjectKey.rfind("P_", 0) == 0) {
    try {
      batches().Put(QM_FIELD(QMBCTL, BATCHID), Value(ObjectKey.substr(2)), false);
    } catch (const ui::UiException&) {
      errors().Clear();
    }
  }
  // Must come before LoadList, which takes its filter and direction from the controls set here.
  ReadPreferences();
  list_->Set(ui::props::kRedraw, false);
  for (const ColumnRow& c : kColumns) list_->Column(c.field).caption = Text(c.heading, c.fallback);
  list_->Column(QM_FIELD(QMBCTL, EFTPRODATE)).visible = eft;
  // Amounts show three decimals in a multicurrency company and two otherwise.
  const int decimals = main().company().multicurrency ? 3 : 2;
  for (const char* amount : {QM_FIELD(QMBCTL, TOTDEBIT), QM_FIELD(QMBCTL, TOTCREDIT)})
    list_->SetColumnDecimals(list_->ColumnOf(amount), decimals);
  // The bank offered to the user.
  try {
    // After this command the bank code in the source is taken as the default bank.
    banks.Put(QM_FIELD(QMBANK, PROCESSCMD), Value(1), false);
    banks.Process();
    default_bank_ = host::core::Trimmed(banks.FieldValue(QM_FIELD(QMBANK, BANKCODE)).Text());
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  // A bank saved by the user wins over the default.
  if (saved_bank_.empty()) saved_bank_ = default_bank_;
  try {
    if (!saved_bank_.empty()) {
      banks.Put(QM_FIELD(QMBANK, BANKCODE), Value(saved_bank_), false);
      banks.Read();
      // BankChanged does this when the user picks a bank, but loading_ keeps it from running here,
      // so the value is put directly.
      batches().Put(QM_FIELD(QMBCTL, NEWBANK), Value(saved_bank_), false);
      control().Item(kBankOnly).Set(ui::props::kValue, saved_bank_only_ ? 1 : 0);
    } else {
      // With no bank to filter on, the saved choice to show one bank is dropped.
      control().Item(kBankOnly).Set(ui::props::kValue, 0);
    }
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  LoadList();
  // LoadList closes the screen when it cannot pass the posting lock, and nothing further may be
  // set up then.
  if (!UIAppIsOpen()) return;
  Enable("APP_New_Button", true);
  Enable("APP_Delete_Button", true);
  Enable("APP_EFT_Button", false);
  // Without this right the Post button is not shown at all. PostBatch makes a further check before
  // it opens Post Batches.
  SetShown("APP_Post_Button", RightTo("QMPSTBL"));
  list_->Set(ui::props::kVisible, true);
  // Cleared before ButtonStates, which returns at once while it is set.
  loading_ = false;
  ButtonStates();
  list_->Set(ui::props::kRedraw, true);
  messages().ShowErrors();
}

void BatchListScreen::ReadPreferences() {
  host::desktop::UiSession* session = UISession();
  if (session == nullptr) return;
  std::string value;
  const auto read = [&](const char* key) {
    // Cleared first, so that a failed read cannot leave the text of the preference read before it.
    value.clear();
    return session->ReadUserPreference(kProgram, key, &value) == 0;
  };
  control().Item(kShowAll).Set(ui::props::kValue, read("SHOWPOSTED") && value == "1" ? 1 : 0);
  saved_bank_only_ = read("SHOWTHISBANK") && value == "1";
  // The saved bank is used just when the list was limited to one bank; otherwise ScreenStartUp
  // falls back on the default bank. The trim takes off the padding WritePreferences adds.
  if (saved_bank_only_ && read("THISBANK") && !host::core::Trimmed(value).empty())
    saved_bank_ = host::core::Trimmed(value);
  // With no saved order the buttons keep the ascending default from Build. Any saved text other
  // than "True" means descending.
  if (read("QMBCTL_ORDER")) {
    const bool ascending = value == "True";
    control().Item(kOrderOption, 0).Set(ui::props::kValue, ascending);
    control().Item(kOrderOption, 1).Set(ui::props::kValue, !ascending);
  }
  show_post_form_ = read("SHOWPOSTFORM") && value == "1";
  control().Item(kShowPostForm).Set(ui::props::kChecked, show_post_form_);
  // "0" none, "1" all, any other value zero-amount transactions.
  reconcile_option_ = !read("RECONOPT") ? 0 : value == "0" ? 0 : value == "1" ? 2 : 1;
}

void BatchListScreen::WritePreferences() {
  host::desktop::UiSession* session = UISession();
  if (session == nullptr) return;
  session->WriteUserPreference(kProgram, "SHOWPOSTED", Checked(kShowAll) ? "1" : "0");
  session->WriteUserPreference(kProgram, "SHOWTHISBANK", Checked(kBankOnly) ? "1" : "0");
  std::string bank = BankField();
  // Stored at a fixed width of 12: "CCB" gets nine spaces, and a longer code would be cut.
  bank.resize(12, ' ');
  session->WriteUserPreference(kProgram, "THISBANK", bank);
  session->WriteUserPreference(kProgram, "QMBCTL_ORDER", Ascending() ? "True" : "False");
}

void BatchListScreen::CloseUIApp() {
  // The preferences are read from the controls, so they are written before the shell closes the
  // screen. A failure to write them does not stop the close.
  if (user_mode() && UIAppIsOpen()) {
    try {
      WritePreferences();
    } catch (...) {
      errors().Clear();
    }
  }
  ScreenShell::CloseUIApp();
}

}  // namespace screens::batch_processing
