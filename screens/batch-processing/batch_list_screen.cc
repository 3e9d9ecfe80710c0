// QM1100 Batch List: its data sources, the list with its columns, cell
// texts and toggles, the filters and the refresh rule, the button states,
// the user's preferences and the close.
#include "batch_list_screen.h"

#include <cstdlib>
#include <iterator>

#include "QMBANK/layout.h"
#include "QMBCTL/layout.h"
#include "QMBTHD/layout.h"
#include "QMOPTIO/layout.h"
#include "screens/framework/field_names.h"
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

namespace {

constexpr char kProgram[] = "QM1100";
constexpr char kList[] = "avlcQMBCTL";
constexpr char kBatchField[] = "fecQMBCTL_BATCH";
constexpr char kBankField[] = "fecQMBCTL_BANK";
constexpr char kShowAll[] = "chkShowFilter";
constexpr char kBankOnly[] = "chkBankOnly";
constexpr char kOrderOption[] = "optOrderBctl";
constexpr char kShowPostForm[] = "mnuSettings_ShowPostForm";
constexpr const char* kButtons[] = {"APP_Save_Button",  "APP_Delete_Button", "APP_New_Button",
                                    "APP_Post_Button",  "APP_Print_Button",  "APP_EFT_Button",
                                    "APP_Refresh_Button"};

// The list's columns and their headings in the screen library.
struct ColumnRow {
  const char* field;
  std::int32_t heading;
  const char* fallback;
};
constexpr ColumnRow kColumns[] = {
    {QM_FIELD(QMBCTL, BATCHID), 2000, "Batch Number"},
    {QM_FIELD(QMBCTL, BANKCODE), 2001, "Bank"},
    {QM_FIELD(QMBCTL, TEXTDESC), 2002, "Description"},
    {QM_FIELD(QMBCTL, SWTOPOST), 2003, "Ready To Post"},
    {QM_FIELD(QMBCTL, BATCHTYPE), 2004, "Batch Type"},
    {QM_FIELD(QMBCTL, STATUS), 2005, "Status"},
    {QM_FIELD(QMBCTL, CNTERROR), 2021, "No. of Errors"},
    {QM_FIELD(QMBCTL, ENTRYTYPE), 2006, "Entry Type"},
    {QM_FIELD(QMBCTL, TOTDEBIT), 2007, "Total Debit"},
    {QM_FIELD(QMBCTL, TOTCREDIT), 2008, "Total Credit"},
    {QM_FIELD(QMBCTL, CNTENTRY), 2009, "No. of Entries"},
    {QM_FIELD(QMBCTL, POSTSEQ), 2010, "Posting Seq. No."},
    {QM_FIELD(QMBCTL, DATECREATE), 2011, "Date Created"},
    {QM_FIELD(QMBCTL, DATEEDITED), 2012, "Date Last Edit"},
    {QM_FIELD(QMBCTL, SWPRINTDEP), 2013, "Deposit Batch"},
    {QM_FIELD(QMBCTL, SINGLEREF), 2014, "Single Reference"},
    {QM_FIELD(QMBCTL, SRCELEDGER), 2015, "Ledger"},
    {QM_FIELD(QMBCTL, EFTPRODATE), 2027, "EFT Process Date"},
};

// A field's column in the list, which binds kColumns in this order. The
// cell texts ask it for every shown cell: an exact match here spares the
// grid's letter-case lookup.
constexpr int ListColumn(std::string_view field) {
  for (std::size_t i = 0; i < std::size(kColumns); ++i)
    if (field == kColumns[i].field) return static_cast<int>(i) + 1;
  return 0;
}

constexpr std::int32_t kEftBatch = 2;
constexpr std::int32_t kNoBanks = 21352, kReadyToPost = 21344, kYes = 21310, kNo = 21311;

// Geometry in twips.
constexpr double kWidth = 13200, kHeight = 7200, kLeft = 120, kInner = 12960;
constexpr double kRowHeight = 300, kListTop = 900, kListHeight = 5400;
constexpr double kButtonTop = 6600, kButtonWidth = 1140, kButtonHeight = 360, kButtonGap = 90;

std::int32_t Number(const std::string& text) {
  return static_cast<std::int32_t>(std::strtol(host::core::Trimmed(text).c_str(), nullptr, 10));
}

}  // namespace

ListFilter BatchListFilter(bool show_inactive, bool bank_only, std::string_view bank) {
  const std::string bank_part = "BANKCODE = " + host::db::FilterQuote(bank);
  if (show_inactive) {
    return bank_only ? ListFilter{"BATCHID > \"\" AND " + bank_part, 6}
                     : ListFilter{"BATCHID > \"\"", 0};
  }
  return bank_only ? ListFilter{"ACTIVESW = \"A\" AND BATCHID > \"\" AND " + bank_part, 5}
                   : ListFilter{"ACTIVESW = \"A\" AND BATCHID > \"\"", 2};
}

bool ToggleDeposit(std::int32_t deposit, std::int32_t single_reference, std::int32_t* new_deposit) {
  if (single_reference != 0) return false;
  *new_deposit = std::abs(deposit) == 1 ? 0 : 1;
  return true;
}

bool ToggleSingleReference(std::int32_t deposit, std::int32_t single_reference,
                           std::int32_t* new_deposit, std::int32_t* new_single) {
  const bool deposit_on = std::abs(deposit) == 1, single_on = std::abs(single_reference) == 1;
  if (deposit_on != single_on) return false;
  *new_deposit = *new_single = deposit_on ? 0 : 1;
  return true;
}

std::string BatchRangeKey(std::string_view batch) {
  const std::string b(batch);
  return framework::ObjectKey("P_{batch};{batch};1", {{"batch", b}});
}

std::string PostingJournalKey(std::int64_t sequence, bool errors) {
  const std::string s = std::to_string(sequence);
  return framework::ObjectKey(errors ? "P_E_{sequence};{sequence};1" : "P_{batch};{batch};1",
                              {{"sequence", s}, {"batch", s}});
}

BatchListScreen::BatchListScreen(const framework::ScreenRow& row, ui::Desktop& desktop,
                                 const host::services::LanguageLibraries& libraries)
    : ScreenShell(row, desktop, libraries) {
  Build();
  Initialize();
}

ui::DataSource& BatchListScreen::ds(const char* name) const {
  return static_cast<ui::DataSource&>(control().Item(name));
}

std::vector<std::string> BatchListScreen::OwnButtons() const {
  return {std::begin(kButtons), std::end(kButtons)};
}

void BatchListScreen::Build() {
  ui::Form& f = control();
  set_design_size(static_cast<float>(kWidth), static_cast<float>(kHeight));
  f.Move(0, 0, kWidth, kHeight);
  for (const auto& [name, view] :
       {std::pair{"dsQMOPTIO", QMOPTIO::kRotoId}, std::pair{"dsQMBCTL", QMBCTL::kRotoId},
        std::pair{"dsQMBCTLSearch", QMBCTL::kRotoId}, std::pair{"dsQMBANK", QMBANK::kRotoId},
        std::pair{"dsQMBCTL_MU", QMBCTL::kRotoId}, std::pair{"dsQMPOST", "QM0095"},
        std::pair{"dsQMBTHD", QMBTHD::kRotoId}}) {
    f.Make<ui::DataSource>(name, ui::kNoIndex, nullptr).Set(ui::props::kViewID, std::string(view));
  }

  auto& batch = f.Make<ui::FieldEditControl>(kBatchField, ui::kNoIndex, nullptr);
  batch.Bind(&ds("dsQMBCTL"), QM_FIELD(QMBCTL, BATCHID));
  batch.ShowButtons(true, false);
  batch.set_label_width(1500);
  batch.Move(kLeft, 120, 3300, kRowHeight);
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
    if (messages().ShowErrors() == 0) return;
    try {
      ds("dsQMBANK").Put(QM_FIELD(QMBANK, BANKCODE), Value(std::string()), false);
    } catch (const ui::UiException&) {
      errors().Clear();
    }
  });

  ui::Control& all = f.Add(ui::ControlKind::kCheckBox, kShowAll);
  all.Move(kLeft + 6600, 120, 3300, kRowHeight);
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
  for (int i = 0; i < 2; ++i) {
    ui::Control& o = f.Add(ui::ControlKind::kOptionButton, kOrderOption, i, &toggle);
    o.Move(kLeft + 10100, 120 + 300.0 * i, 2600, kRowHeight);
    o.On(ui::events::kClick, [this](ui::Event&) {
      if (!loading_) LoadList();
    });
  }
  f.Item(kOrderOption, 0).Set(ui::props::kValue, true);

  BuildList();

  double x = kLeft;
  for (const char* name : kButtons) {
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
    show_post_form_ = !item.Get(ui::props::kChecked).Bool();
    item.Set(ui::props::kChecked, show_post_form_);
    if (UISession() != nullptr)
      UISession()->WriteUserPreference(kProgram, "SHOWPOSTFORM", show_post_form_ ? "1" : "0");
  });

  ds("dsQMBCTL").On(ui::events::kOnRecordChanged, [this](ui::Event& e) {
    if (loading_ || e.args.empty()) return;
    const std::int32_t reason = e.args[0].Int();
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
  list_->Set(ui::props::kVisible, false);
  std::vector<std::string> fields;
  for (const ColumnRow& c : kColumns) fields.emplace_back(c.field);
  list_->Bind(&ds("dsQMBCTL"), fields);
  for (const ColumnRow& c : kColumns) list_->Column(c.field).editable = false;
  // Only the description of an open batch is typed into, in place.
  list_->Column(QM_FIELD(QMBCTL, TEXTDESC)).editable = true;
  list_->On(ui::events::kCellText, [this](ui::Event& e) { CellText(e); });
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
    for (const char* name : {"dsQMOPTIO", "dsQMBCTL", "dsQMBCTLSearch", "dsQMBANK", "dsQMBCTL_MU"}) {
      ui::DataSource& d = ds(name);
      framework::OpenSource(*this, d, kProgram);
      for (std::int32_t i = 1, n = d.Fields().Count(); i <= n; ++i)
        d.Fields().Item(Value(i)).notify = true;
    }
    ds("dsQMOPTIO").GoTop();
  } catch (...) {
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
  for (const char* b : {"APP_Save_Button", "APP_Delete_Button", "APP_Post_Button", "APP_Print_Button"})
    Enable(b, false);
  SetShown("APP_EFT_Button", false);
  SetShown("frameToggleBanks", false);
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
  loading_ = true;
  ui::DataSource& banks = ds("dsQMBANK");
  bool any_bank = false;
  try {
    any_bank = banks.GoTop();
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  if (!any_bank) {
    messages().ShowErrorMsg("", kNoBanks);
    CloseButton();
    return;
  }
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
  ReadPreferences();
  list_->Set(ui::props::kRedraw, false);
  for (const ColumnRow& c : kColumns) list_->Column(c.field).caption = Text(c.heading, c.fallback);
  list_->Column(QM_FIELD(QMBCTL, EFTPRODATE)).visible = eft;
  const int decimals = main().company().multicurrency ? 3 : 2;
  for (const char* amount : {QM_FIELD(QMBCTL, TOTDEBIT), QM_FIELD(QMBCTL, TOTCREDIT)})
    list_->SetColumnDecimals(list_->ColumnOf(amount), decimals);
  // The bank offered to the user.
  try {
    banks.Put(QM_FIELD(QMBANK, PROCESSCMD), Value(1), false);
    banks.Process();
    default_bank_ = host::core::Trimmed(banks.FieldValue(QM_FIELD(QMBANK, BANKCODE)).Text());
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  if (saved_bank_.empty()) saved_bank_ = default_bank_;
  try {
    if (!saved_bank_.empty()) {
      banks.Put(QM_FIELD(QMBANK, BANKCODE), Value(saved_bank_), false);
      banks.Read();
      batches().Put(QM_FIELD(QMBCTL, NEWBANK), Value(saved_bank_), false);
      control().Item(kBankOnly).Set(ui::props::kValue, saved_bank_only_ ? 1 : 0);
    } else {
      control().Item(kBankOnly).Set(ui::props::kValue, 0);
    }
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  LoadList();
  if (!UIAppIsOpen()) return;
  Enable("APP_New_Button", true);
  Enable("APP_Delete_Button", true);
  Enable("APP_EFT_Button", false);
  SetShown("APP_Post_Button", RightTo("QMPSTBL"));
  list_->Set(ui::props::kVisible, true);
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
    value.clear();
    return session->ReadUserPreference(kProgram, key, &value) == 0;
  };
  control().Item(kShowAll).Set(ui::props::kValue, read("SHOWPOSTED") && value == "1" ? 1 : 0);
  saved_bank_only_ = read("SHOWTHISBANK") && value == "1";
  if (saved_bank_only_ && read("THISBANK") && !host::core::Trimmed(value).empty())
    saved_bank_ = host::core::Trimmed(value);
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
  bank.resize(12, ' ');
  session->WriteUserPreference(kProgram, "THISBANK", bank);
  session->WriteUserPreference(kProgram, "QMBCTL_ORDER", Ascending() ? "True" : "False");
}

void BatchListScreen::CloseUIApp() {
  if (user_mode() && UIAppIsOpen()) {
    try {
      WritePreferences();
    } catch (...) {
      errors().Clear();
    }
  }
  ScreenShell::CloseUIApp();
}

// ---- Loading

bool BatchListScreen::GoNewest() {
  try {
    return Ascending() ? batches().GoBottom() : batches().GoTop();
  } catch (const ui::UiException&) {
    errors().Clear();
    return false;
  }
}

void BatchListScreen::LoadList() {
  const bool was_loading = loading_;
  loading_ = true;
  list_->Set(ui::props::kRedraw, false);
  try {
    const ListFilter lf = BatchListFilter(Checked(kShowAll), Checked(kBankOnly), BankField());
    // The browse the list reads its rows from.
    batches().Set(ui::props::kOrder, lf.key);
    batches().Browse(lf.filter, Ascending());
    const bool any = GoNewest();
    // A posting run must not be under way while the list reads.
    if (!framework::PassPostingLock(services(), &control(), wait_pause)) {
      loading_ = was_loading;
      CloseButton();
      return;
    }
    if (!any) {
      list_->ClearRows();
    } else if (Ascending()) {
      // The newest batch is the last: the list opens on its last page,
      // read from the end, not on every batch before it, and shows it
      // before the batches are counted (the count numbers them when idle).
      list_->RefreshAtEndCountedLater();
      list_->Set(ui::props::kRedraw, true);
    } else {
      list_->Refresh();
      const Value mark = batches().RecordBookMark();
      list_->Set(ui::props::kRedraw, true);
      list_->GoToBookMark(mark);
    }
  } catch (const ui::UiException& e) {
    errors().Clear();
    messages().ShowErrorMsg(e.what());
  }
  list_->Set(ui::props::kRedraw, true);
  loading_ = was_loading;
  if (!loading_) ButtonStates();
}

void BatchListScreen::RefreshList() {
  const std::int32_t status = Batch(QM_FIELD(QMBCTL, STATUS)).Int();
  const std::string bank = host::core::Trimmed(Batch(QM_FIELD(QMBCTL, BANKCODE)).Text());
  const std::string batch = Batch(QM_FIELD(QMBCTL, BATCHID)).Text();
  LoadList();
  if (!UIAppIsOpen() || batch.empty()) return;
  const bool still_listed = (Checked(kShowAll) || (status != kDeletedBatch && status != kPostedBatch)) &&
                            (!Checked(kBankOnly) || BankField() == bank);
  if (!still_listed) return;  // the load left the newest batch current
  SelectListed(batch);
}

void BatchListScreen::ReloadKeeping() {
  const std::string batch = Batch(QM_FIELD(QMBCTL, BATCHID)).Text();
  const bool was = loading_;
  loading_ = true;
  LoadList();
  loading_ = was;
  if (UIAppIsOpen() && !batch.empty()) SelectListed(batch);
  if (!loading_) ButtonStates();
}

void BatchListScreen::SelectListed(const std::string& batch) {
  ui::DataSource& b = batches();
  if (list_->Empty()) return;
  if (host::core::Trimmed(Batch(QM_FIELD(QMBCTL, BATCHID)).Text()) == host::core::Trimmed(batch)) return;
  Value mark;
  b.SetFireEvents(false);
  try {
    const Value current = b.RecordBookMark();
    b.Put(QM_FIELD(QMBCTL, BATCHID), Value(batch), false);
    // Only a batch the list's filter takes has a row: a bookmark of any
    // other would be placed among the rows by its key.
    const bool listed = b.Read() &&
                        (Checked(kShowAll) || Batch(QM_FIELD(QMBCTL, ACTIVESW)).Text() == "A") &&
                        (!Checked(kBankOnly) ||
                         host::core::Trimmed(Batch(QM_FIELD(QMBCTL, BANKCODE)).Text()) == BankField());
    if (listed) mark = b.RecordBookMark();
    b.GoToBookMark(current);
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  b.SetFireEvents(true);
  if (!mark.empty()) list_->GoToBookMark(mark);
}

// ---- Events

void BatchListScreen::ButtonStates() {
  if (loading_) return;
  if (BankField().empty()) {
    try {
      const std::string bank = host::core::Trimmed(Batch(QM_FIELD(QMBCTL, BANKCODE)).Text());
      if (!bank.empty()) {
        loading_ = true;
        ds("dsQMBANK").Put(QM_FIELD(QMBANK, BANKCODE), Value(bank), false);
        loading_ = false;
      }
    } catch (const ui::UiException&) {
      loading_ = false;
      errors().Clear();
    }
    return;
  }
  Enable("APP_EFT_Button", false);
  const std::int32_t status = Batch(QM_FIELD(QMBCTL, STATUS)).Int();
  if (status == kOpenBatch || status == kPrintedBatch || status == kPartlyPostedBatch) {
    for (const char* b : {"APP_Save_Button", "APP_Print_Button", "APP_Post_Button"}) Enable(b, true);
    Enable("APP_Delete_Button", Batch(QM_FIELD(QMBCTL, SWTOPOST)).Int() == 0);
  } else if (status == kDeletedBatch) {
    for (const char* b : {"APP_Save_Button", "APP_Print_Button", "APP_Delete_Button", "APP_Post_Button"})
      Enable(b, false);
  } else {
    Enable("APP_Save_Button", true);
    Enable("APP_Print_Button", true);
    Enable("APP_Delete_Button", false);
    Enable("APP_Post_Button", false);
    Enable("APP_EFT_Button", status == kPostedBatch &&
                                 Batch(QM_FIELD(QMBCTL, BATCHTYPE)).Int() == kEftBatch &&
                                 main().applications().yp);
  }
}

void BatchListScreen::CellText(ui::Event& e) {
  if (e.args.size() < 4) return;
  const int row = e.args[0].Int();
  // The list binds kColumns in order: a cell's column names its field, so
  // each cell is told by its number without comparing names.
  const int col = e.args[1].Int();
  const auto stored = [&](int column) { return Number(list_->FieldText(row, column)); };
  const auto presented = [&](const char* f, std::int32_t value) {
    auto known = presentations_.find(f);
    if (known == presentations_.end()) {
      try {
        known = presentations_.emplace(f, batches().Presentation(f)).first;
      } catch (const ui::UiException&) {
        errors().Clear();
        return std::to_string(value);
      }
    }
    for (const auto& [v, text] : known->second.list)
      if (v == value) return text;
    return std::to_string(value);
  };
  constexpr int kStatus = ListColumn(QM_FIELD(QMBCTL, STATUS));
  constexpr int kBatchType = ListColumn(QM_FIELD(QMBCTL, BATCHTYPE));
  constexpr int kEntryType = ListColumn(QM_FIELD(QMBCTL, ENTRYTYPE));
  constexpr int kToPost = ListColumn(QM_FIELD(QMBCTL, SWTOPOST));
  constexpr int kDeposit = ListColumn(QM_FIELD(QMBCTL, SWPRINTDEP));
  constexpr int kSingleRef = ListColumn(QM_FIELD(QMBCTL, SINGLEREF));
  constexpr int kPostSeq = ListColumn(QM_FIELD(QMBCTL, POSTSEQ));
  switch (col) {
    case kStatus: {
      const std::int32_t status = stored(kStatus);
      e.args[2] = Value(status != kDeletedBatch && status != kPostedBatch && stored(kToPost) != 0
                            ? messages().GetMsg(kReadyToPost)
                            : presented(QM_FIELD(QMBCTL, STATUS), status));
      break;
    }
    case kBatchType:
      e.args[2] = Value(presented(QM_FIELD(QMBCTL, BATCHTYPE), stored(kBatchType)));
      break;
    case kEntryType:
      e.args[2] = Value(presented(QM_FIELD(QMBCTL, ENTRYTYPE), stored(kEntryType)));
      break;
    case kToPost: {
      const std::int32_t status = stored(kStatus);
      e.args[2] = Value(status == kDeletedBatch || status == kPostedBatch ? std::string()
                        : stored(kToPost) != 0                             ? yes_
                                                                           : no_);
      break;
    }
    case kDeposit:
      e.args[2] = Value(stored(kSingleRef) != 1 && std::abs(stored(kDeposit)) == 1 ? yes_ : no_);
      break;
    case kSingleRef:
      e.args[2] = Value(stored(kSingleRef) != 0 ? yes_ : no_);
      break;
    case kPostSeq:
      e.args[2] = Value(std::to_string(Number(e.args[2].Text())));
      break;
    default:
      break;
  }
}

void BatchListScreen::CellActivated(int row, const std::string& field) {
  if (!list_->SelectRow(row)) return;
  const std::int32_t status = Batch(QM_FIELD(QMBCTL, STATUS)).Int();
  if (status == kDeletedBatch) return;
  if (field == QM_FIELD(QMBCTL, SWTOPOST)) {
    if (status != kPostedBatch) ToggleReady();
    return;
  }
  const bool editable = Batch(QM_FIELD(QMBCTL, SWTOPOST)).Int() == 0 && status == kOpenBatch;
  if (field == QM_FIELD(QMBCTL, SWPRINTDEP)) {
    std::int32_t deposit = 0;
    if (editable && Batch(QM_FIELD(QMBCTL, TOTCREDIT)).Number() == 0 &&
        ToggleDeposit(Batch(QM_FIELD(QMBCTL, SWPRINTDEP)).Int(),
                      Batch(QM_FIELD(QMBCTL, SINGLEREF)).Int(), &deposit)) {
      PutSwitches({{QM_FIELD(QMBCTL, SWPRINTDEP), deposit}});
    }
    return;
  }
  if (field == QM_FIELD(QMBCTL, SINGLEREF)) {
    std::int32_t deposit = 0, single = 0;
    if (editable &&
        ToggleSingleReference(Batch(QM_FIELD(QMBCTL, SWPRINTDEP)).Int(),
                              Batch(QM_FIELD(QMBCTL, SINGLEREF)).Int(), &deposit, &single)) {
      PutSwitches({{QM_FIELD(QMBCTL, SINGLEREF), single}, {QM_FIELD(QMBCTL, SWPRINTDEP), deposit}});
    }
    return;
  }
  if (field == QM_FIELD(QMBCTL, POSTSEQ)) {
    if (Batch(QM_FIELD(QMBCTL, POSTSEQ)).Int() > 0) PrintJournal(false);
    return;
  }
  if (field == QM_FIELD(QMBCTL, CNTERROR)) {
    PrintJournal(true);
    return;
  }
  if (field == QM_FIELD(QMBCTL, TEXTDESC) && editable) return;  // typed in place
  OpenBatch();
}

void BatchListScreen::ToggleReady() {
  PutSwitches({{QM_FIELD(QMBCTL, SWTOPOST), Batch(QM_FIELD(QMBCTL, SWTOPOST)).Int() == 1 ? 0 : 1}});
}

void BatchListScreen::PutSwitches(const std::vector<std::pair<const char*, std::int32_t>>& values) {
  // Stored at once; a value the view refuses is put back as it is stored,
  // so the list never shows a change it did not keep.
  ui::DataSource& b = batches();
  const int row = list_->current_row();
  bool stored = false;
  try {
    for (const auto& [field, value] : values) b.Put(field, Value(value), true);
    b.Update();
    stored = b.LastReturnCode() == 0;
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  if (!stored) {
    try {
      b.Read();
    } catch (const ui::UiException&) {
      errors().Clear();
    }
  }
  list_->ReadRow(row);
}

void BatchListScreen::BatchTyped() {
  ui::DataSource& b = batches();
  bool found = false;
  try {
    found = b.Read();
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  if (!found) {
    messages().ShowErrors();
    return;
  }
  const Value mark = b.RecordBookMark();
  if (!list_->GoToBookMark(mark)) ReloadKeeping();
  ButtonStates();
}

void BatchListScreen::BankChanged() {
  try {
    batches().Put(QM_FIELD(QMBCTL, NEWBANK), Value(BankField()), false);
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  if (Checked(kBankOnly)) RefreshList();
}

bool BatchListScreen::RightTo(const char* program) {
  return HasSecurity("**ADMIN**") || HasSecurity(program);
}

void BatchListScreen::Launch(const char* program, const std::string& key, bool store_key) {
  if (store_key) ObjectKey = key;
  std::string handle, code_base, target;
  main().LaunchUI(program, key, control().window(), &handle, &code_base, &target);
}

void BatchListScreen::qmDoSave() {
  if (OpenBatch()) ReloadKeeping();
}

void BatchListScreen::DoPrint() {
  Launch("QM2100", ObjectKey, false);
  desktop().mouse_pointer = ui::kPointerDefault;
}

std::unique_ptr<host::desktop::HostedScreen> MakeBatchListScreen(
    const framework::ScreenRow& row, ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries) {
  return std::make_unique<BatchListScreen>(row, desktop, libraries);
}

}  // namespace screens::batch_processing
