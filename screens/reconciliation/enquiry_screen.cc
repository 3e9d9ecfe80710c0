/*
 * Builds the enquiry's window, opens its data sources and carries a bank from its typed or passed
 * code to a listed set of transactions. The constructor creates the controls and then starts the
 * shell, whose hooks localize them and run InitEnquiry. That applies the object key and calls
 * LoadBank, which reads the bank, checks password and posting, and ends in the first search.
 * Events from the bank field and its data source lead back to LoadBank through BankCodeLeft. The
 * flags loading_ and blanking_ keep these events from loading twice or reporting an emptied code
 * as an error.
 */
#include "enquiry_screen.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "QMBANK/layout.h"
#include "QMHSDT/layout.h"
#include "QMHSHD/layout.h"
#include "QMTRHD/layout.h"
#include "screens/framework/defaults.h"
#include "screens/framework/field_names.h"
#include "grid_filter.h"
#include "host/ui/field_edit.h"
#include "host/ui/layout.h"
#include "host/ui/names.h"
#include "screens/framework/resource_locks.h"
#include "screens/framework/small_forms.h"

namespace screens::reconciliation {

namespace ui = host::ui;
namespace QMBANK = qm::setup::QMBANK;
namespace QMHSDT = qm::transactions::QMHSDT;
namespace trhd = qm::transactions::QMTRHD;
namespace hshd = qm::transactions::QMHSHD;
using ui::Value;

namespace {

// Geometry in twips.
constexpr double kEnquiryWidth = 11445, kEnquiryHeight = 7680;
constexpr double kEnquiryMargin = 120, kEnquiryRow = 300;
// The search frames end at 540 + 660 = 1200, which leaves 60 above the current list's frame,
// placed at 1260 by BuildLists. Changing the height means moving that frame too.
constexpr double kEnquirySearchTop = 540, kEnquirySearchHeight = 660;
constexpr double kEnquirySearchWidth = 7500;
constexpr double kEnquiryButtonWidth = 1260, kEnquiryButtonHeight = 360;

// The data sources, opened in this order.
constexpr std::pair<const char*, const char*> kEnquirySources[] = {
    {"dsQMTRHD", trhd::kRotoId},
    {"dsQMHSHD", hshd::kRotoId},
    {"dsQMBANK", QMBANK::kRotoId},
    {"dsQMBANKZQ_SEARCH", trhd::kRotoId},
    // Composed under the history headers: their details and optional fields.
    {"dsQMHSDT", QMHSDT::kRotoId},
    {"dsQMHSHDO", "QM0516"},
};

}  // namespace

EnquiryScreen::EnquiryScreen(const framework::ScreenRow& row, ui::Desktop& desktop,
                             const host::services::LanguageLibraries& libraries)
    : ScreenShell(row, desktop, libraries) {
  // The hooks and InitEnquiry find controls by name and use the list pointers, so all of them must
  // have been created before Initialize starts the screen.
  Build();
  Initialize();
}

// Valid once BuildLists has set the pointer; there is no check for null.
ui::ViewGrid& EnquiryScreen::current_list() const { return *current_; }
ui::ViewGrid& EnquiryScreen::history_list() const { return *history_; }

std::string EnquiryScreen::Text(std::int32_t number, const char* fallback) const {
  return framework::ScreenLibraryText(*this, number, fallback);
}

// The order matters: data sources come first because the fields and lists are bound to them, then
// the controls, then WireLists, which needs the lists, and LayoutLists last, which looks up the
// frames and all four buttons.
void EnquiryScreen::Build() {
  ui::Form& f = control();
  f.Move(0, 0, kEnquiryWidth, kEnquiryHeight);
  f.Set(ui::props::kScaleWidth, kEnquiryWidth);
  f.Set(ui::props::kScaleHeight, kEnquiryHeight);
  // The sources are only created and given their views here; OpenDataSources opens them later.
  for (const auto& [name, view] : kEnquirySources) {
    f.Make<ui::DataSource>(name, ui::kNoIndex, nullptr).Set(ui::props::kViewID, std::string(view));
  }
  // The bank.
  auto& code = f.Make<ui::FieldEditControl>("fecQMBANK_BANKCODE", ui::kNoIndex, nullptr);
  code.Move(kEnquiryMargin, kEnquiryMargin, 3600, kEnquiryRow);
  code.set_label_width(1200);
  code.Bind(&ds("dsQMBANK"), QM_FIELD(QMBANK, BANKCODE));
  code.ShowButtons(true, false);
  code.finder().ViewID = QMBANK::kRotoId;
  // Leaving the field with a typed code (the model commits a typed code
  // as the field is left) starts the bank change.
  code.On(ui::events::kChange, [this](ui::Event&) { BankCodeLeft(); });
  // An error on the bank code has two causes, told apart by blanking_, which the record-changing
  // handler below sets just before the view judges the new code. A typed code that is refused gets
  // its message shown; an emptied field does not.
  code.On(ui::events::kError, [this](ui::Event&) {
    if (!blanking_) {
      messages().ShowErrors();
      return;
    }
    // The bank view takes no empty code: the field is emptied all the
    // same, and the screen has no bank.
    blanking_ = false;
    // The view's refusal is dropped unseen, the box is emptied by hand, and BankCodeLeft then puts
    // the screen into its state without a bank.
    messages().ClearErrors();
    control().Item("fecQMBANK_BANKCODE").Set(ui::props::kText, std::string());
    BankCodeLeft();
  });
  auto& name = f.Make<ui::FieldEditControl>("fecQMBANK_BANKNAME", ui::kNoIndex, nullptr);
  name.Move(kEnquiryMargin + 3720, kEnquiryMargin, 5400, kEnquiryRow);
  name.Bind(&ds("dsQMBANK"), QM_FIELD(QMBANK, BANKNAME));
  name.ShowButtons(false, false);
  name.Set(ui::props::kEnabled, false);
  ds("dsQMBANK").On(ui::events::kOnRecordChanging, [this](ui::Event& e) {
    // Only a change of the bank code field counts; other changes leave blanking_ as it was. The
    // size check covers slot 2, which holds the field's name.
    if (e.args.size() < 3 || e.args[0].Int() != ui::kReasonField ||
        e.args[2].Text() != QM_FIELD(QMBANK, BANKCODE))
      return;
    blanking_ =
        host::core::TrimmedBlanksBothEnds(control().Item("fecQMBANK_BANKCODE").Get(ui::props::kText).Text())
            .empty();
  });
  // This fires as well when LoadBank itself reads the bank. BankCodeLeft then returns at once
  // because loading_ is set, so no second load starts.
  ds("dsQMBANK").On(ui::events::kOnRecordChanged, [this](ui::Event& e) {
    if (!e.args.empty() && ui::RecordBroughtIn(e.args[0].Int())) BankRecordRead();
  });

  BuildSearchRow();
  BuildLists();

  // The close button is already on the form and is looked up, while the others are added. The name
  // is compared as a string because comparing the pointers would not compare the text. All buttons
  // start at the same spot, and LayoutLists spreads them out.
  auto button = [&](const char* name) -> ui::Control& {
    ui::Control& b = name == std::string(framework::kCloseButton)
                         ? f.Item(name)
                         : f.Add(ui::ControlKind::kCommandButton, name);
    b.Move(kEnquiryMargin, kEnquiryHeight - kEnquiryButtonHeight - 105, kEnquiryButtonWidth, kEnquiryButtonHeight);
    return b;
  };
  button("APP_Select_Button").On(ui::events::kClick, [this](ui::Event&) { Select(); });
  button("App_Details_Button").On(ui::events::kClick, [this](ui::Event&) { ShowDetails(false); });
  button("APP_Clear_Button").On(ui::events::kClick, [this](ui::Event&) { ClearLists(); });
  button(framework::kCloseButton);
  WireLists();
  LayoutLists();
}

// Lays out the search row and the Include History box, both at y = 540 + 240 = 780. The value box
// starts at 3240 and is at most 3000 wide (for descriptions), so it ends at 6240, short of the Go
// button at 6780.
void EnquiryScreen::BuildSearchRow() {
  ui::Form& f = control();
  ui::Control& frame = f.Add(ui::ControlKind::kFrame, "frameSearch");
  frame.Move(kEnquiryMargin, kEnquirySearchTop, kEnquirySearchWidth, kEnquirySearchHeight);
  const double y = kEnquirySearchTop + 240;
  f.Add(ui::ControlKind::kComboBox, "lSearchField", ui::kNoIndex, &frame)
      .Move(kEnquiryMargin + 120, y, 1560, kEnquiryRow);
  f.Add(ui::ControlKind::kComboBox, "lOperator", ui::kNoIndex, &frame)
      .Move(kEnquiryMargin + 1800, y, 1200, kEnquiryRow);
  auto& value = f.Make<ui::FieldEditControl>("fecQMTRHD_SEARCH", ui::kNoIndex, &frame);
  value.Move(kEnquiryMargin + 3120, y, 2000, kEnquiryRow);
  // The box is bound to a source of its own over the transaction view, so typing a value does not
  // disturb the record the current list stands on.
  value.Bind(&ds("dsQMBANKZQ_SEARCH"), QM_FIELD(trhd, REFERENCE));
  value.ShowButtons(true, false);
  // A value the view refuses (a date or amount that does not parse) is
  // put back; what the view said shows.
  value.On(ui::events::kError, [this](ui::Event&) {
    messages().ShowErrors();
    control().Item("fecQMTRHD_SEARCH").Set(ui::props::kText, std::string());
  });
  f.Add(ui::ControlKind::kCommandButton, "cmdGo", ui::kNoIndex, &frame)
      .Move(kEnquiryMargin + kEnquirySearchWidth - 840, y - 15, 720, kEnquiryRow + 30);
  // Both events refit the value box. They differ in the flag: a change puts the unformatted
  // reference in front of the finder's columns for a reference search, a click does not.
  f.Item("lSearchField").On(ui::events::kClick, [this](ui::Event&) { SearchFieldChosen(false); });
  f.Item("lSearchField").On(ui::events::kChange, [this](ui::Event&) { SearchFieldChosen(true); });
  f.Item("cmdGo").On(ui::events::kClick, [this](ui::Event&) { Search(); });

  // Include History.
  const double left = kEnquiryMargin + kEnquirySearchWidth + 120;
  ui::Control& history = f.Add(ui::ControlKind::kFrame, "frameIncludeHistory");
  // With left at 120 + 7500 + 120 = 7740, the frame takes 11445 - 7740 - 110 = 3595 of the
  // remaining width.
  history.Move(left, kEnquirySearchTop, kEnquiryWidth - left - 110, kEnquirySearchHeight);
  ui::Control& check = f.Add(ui::ControlKind::kCheckBox, "chkIncludeHistory", ui::kNoIndex, &history);
  check.Move(left + 120, y, 300, kEnquiryRow);
  check.On(ui::events::kClick, [this](ui::Event&) {
    SetIncludeHistory(control().Item("chkIncludeHistory").Get(ui::props::kValue).Int() == 1);
  });
  auto& picked = f.Make<ui::FieldEditControl>("fecQMHSHD_SEARCH", ui::kNoIndex, &history);
  picked.Move(left + 480, y, 2000, kEnquiryRow);
  picked.Bind(&ds("dsQMBANKZQ_SEARCH"), QM_FIELD(trhd, REFERENCE));
  picked.ShowButtons(true, false);
  picked.finder().ViewID = hshd::kRotoId;
  picked.On(ui::events::kError, [this](ui::Event&) { messages().ShowErrors(); });
  for (const char* name : {"fecQMTRHD_SEARCH", "fecQMHSHD_SEARCH"}) {
    // The name is captured by value; it points to a string literal, so it stays valid after the
    // loop. One handler thus serves both boxes, and buttons other than the finder are ignored.
    f.Item(name).On(ui::events::kButtonClick, [this, name](ui::Event& e) {
      if (!e.args.empty() && e.args[0].Int() == ui::kButtonFinder) FinderOpening(name, e);
    });
  }
}

// ---- Hooks

void EnquiryScreen::OpenDataSources() {
  try {
    ScreenShell::OpenDataSources();
    // A history header's details and optional fields follow it.
    ui::DataSource &headers = ds("dsQMHSHD"), &details = ds("dsQMHSDT"),
                   &fields = ds("dsQMHSHDO");
    // Composing needs the views open, hence after the shell's own opening. The links go both ways:
    // the headers know details and optional fields, and each of these knows the headers.
    headers.Compose({&details, &fields});
    details.Compose({&headers});
    fields.Compose({&headers});
    // Rows are looked at, never added or deleted.
    for (ui::ViewGrid* list : {current_, history_}) {
      list->Set(ui::props::kAllowAdd, false);
      list->Set(ui::props::kReadOnly, true);
      // Drawing stays off until Search has filled a list and turns it on, so no half-filled list
      // is shown.
      list->Set(ui::props::kRedraw, false);
    }
  } catch (...) {
    // A failure at either stage, opening or composing, is cleaned up here and then passed on, so
    // the caller still learns that the screen did not open.
    CleanUpFailedOpen();
    throw;
  }
}

void EnquiryScreen::CloseDataSources() {
  for (const char* name :
       {"dsQMTRHD", "dsQMBANK", "dsQMBANKZQ_SEARCH", "dsQMHSHD", "dsQMHSDT", "dsQMHSHDO"}) {
    ui::DataSource& d = ds(name);
    // Sources that are not active are skipped, so this also works when only some of them had been
    // opened.
    if (d.active()) d.Set(ui::props::kActive, false);
  }
}

void EnquiryScreen::ReleaseUIGlobals() {
  // An error while unloading is swallowed so that the resets below still run; otherwise the bank,
  // key and marker of this use would remain set.
  try {
    main().MainUnload();
  } catch (...) {
  }
  key_ = EnquiryKey{};
  last_bank_.clear();
  bank_code_.clear();
  bank_name_.clear();
  currency_.clear();
  selection_bank_.clear();
  password_active_ = false;
  sort_marker_ = 0;
}

void EnquiryScreen::InitControlStates() {
  // The shell sets its states first, so the ones below have the last word. Select starts hidden
  // and appears only once the bank asked for by the object key is loaded.
  ScreenShell::InitControlStates();
  for (const char* c : {"mnuFile_Export", "popmnuFile_Export", "mnuFile_Import",
                        "popmnuFile_Import", "mnuFile_s3", "popmnuFile_s3", "APP_Select_Button"}) {
    SetShown(c, false);
  }
  Enable("APP_Clear_Button", false);
}

void EnquiryScreen::InitLayoutTable() {
  // The history frame and its list are absent from this table; LayoutLists gives them their place,
  // which depends on whether history is included.
  const std::pair<const char*, std::int32_t> anchors[] = {
      {framework::kCloseButton, 15}, {"APP_Clear_Button", 15},  {"frameIncludeHistory", 2},
      {"frameCurrent", 10},          {"avlcQMTRHD", 10},        {"APP_Select_Button", 12},
      {"App_Details_Button", 12}};
  for (const auto& [name, flags] : anchors) AnchorControl(control().Item(name), flags);
  set_layout_ready(true);
}

void EnquiryScreen::StartUIApp() {
  // Outside user mode the shell's start is skipped.
  if (user_mode()) ScreenShell::StartUIApp();
}

void EnquiryScreen::ScreenStartUp() { InitEnquiry(); }

void EnquiryScreen::LocalizeUIControls() {
  const std::pair<const char*, std::pair<std::int32_t, const char*>> own[] = {
      {"frameSearch", {2228, "Search Using"}},
      {"frameIncludeHistory", {2229, "Include History"}},
      {"frameCurrent", {2230, "Current Transactions"}},
      {"frameHistory", {2231, "History Transactions"}},
      {"APP_Select_Button", {2520, "Select"}},
      {"App_Details_Button", {2522, "&Details"}},
      {"APP_Clear_Button", {2523, "C&lear"}},
  };
  for (const auto& [name, text] : own) {
    control().Item(name).Set(ui::props::kCaption, Text(text.first, text.second));
  }
  control().Item("cmdGo").Set(ui::props::kCaption, Text(2524, "&Go"));
  control().Item("fecQMBANK_BANKCODE").Set(ui::props::kCaption, Text(2525, "Bank Code"));
  LocalizeFileMenuItems();
  // Opened by the statement matching editor to pick a transaction, the
  // screen says so in its title.
  if (row().has(framework::kTitleFromKey) && ParseEnquiryKey(ObjectKey).kind == EnquiryKeyKind::kSelection)
    set_ui_name("Q/M Pairline Enquiry");
}

void EnquiryScreen::ClearScreenCaptions() { ClearFileMenuItemCaptions(); }

void EnquiryScreen::DoPrint() {
  try {
    std::string handle, code_base, target;
    // The print screen receives the same object key this one was opened with. The three strings
    // are results that LaunchUI asks for and that are not used afterwards.
    main().LaunchUI("QM7100", ObjectKey, control().window(), &handle, &code_base, &target);
  } catch (const ui::UiException&) {
    ShellOnError(Epilogue::kStandard);
  }
}

// ---- Start-up

void EnquiryScreen::InitEnquiry() {
  // Sets the starting state and then loads the bank. The search row is filled while still
  // disabled, the object key is applied next because it may supply the bank code, and LoadBank
  // comes after it to read that code. Without a code, LoadBank just clears the lists.
  ui::Form& f = control();
  SetColumnCaptions();
  ui::Control& fields = f.Item("lSearchField");
  fields.items() = SplitList(Text(22701, "Reference,Date,Description,Amount"));
  fields.Set(ui::props::kListIndex, 0);
  fields.Set(ui::props::kText, fields.items().front());
  // The operator list has not been filled yet, so this call leaves it alone: an empty list has
  // neither three entries nor more than three.
  SearchFieldChosen(false);
  Enable("mnuFile_Print", false);
  Enable("popmnuFile_Print", false);
  ui::Control& ops = f.Item("lOperator");
  // All four operators fit, because the search starts on the reference, a text field. Search
  // passes on the position, so the order must not be changed on its own.
  ops.items() = {"=", ">=", "<=", Text(2232, "Contains")};
  ops.Set(ui::props::kListIndex, 0);
  ops.Set(ui::props::kText, ops.items().front());
  EnableSearchControls(false);
  // Repeated with the flag set, so the reference finder starts with the unformatted reference as
  // its first column.
  SearchFieldChosen(true);
  SetShown("frameHistory", false);
  Enable("fecQMHSHD_SEARCH", false);
  LayoutLists();
  ApplyObjectKey();
  LoadBank();
  try {
    f.SetFocus(f.Item("fecQMTRHD_SEARCH"));
  } catch (const ui::UiException&) {
    errors().Clear();  // disabled while no bank is loaded
  }
}

void EnquiryScreen::ApplyObjectKey() {
  // Turns the object key into a bank code in the box; LoadBank, called next, does the loading. If
  // something fails, the error is dropped and the box keeps what it held.
  key_ = ParseEnquiryKey(ObjectKey);
  selection_bank_.clear();
  ui::DataSource& bank = ds("dsQMBANK");
  try {
    switch (key_.kind) {
      case EnquiryKeyKind::kSelection:
        SetShown("frameIncludeHistory", false);
        [[fallthrough]];
      case EnquiryKeyKind::kBank:
        // Remembered for both kinds of key, since a selection falls through to here after hiding
        // Include History. OnSelectionBank compares against it later to decide whether Select may
        // be used.
        selection_bank_ = key_.bank;
        control()
            .Item("fecQMBANK_BANKCODE")
            .Set(ui::props::kText, host::core::TrimmedBlanksBothEnds(key_.bank));
        break;
      case EnquiryKeyKind::kDefaultBank: {
        // The view finds the default bank when processed with command 1. The command is put back
        // to 0 before the bank code is read, so a later Process does not repeat it.
        bank.Put(QM_FIELD(QMBANK, PROCESSCMD), Value(1), true);
        bank.Process();
        bank.Put(QM_FIELD(QMBANK, PROCESSCMD), Value(0), true);
        control()
            .Item("fecQMBANK_BANKCODE")
            .Set(ui::props::kText,
                 host::core::TrimmedBlanksBothEnds(bank.FieldValue(QM_FIELD(QMBANK, BANKCODE)).Text()));
        // For the default bank the bank reference column is hidden. Bind and captions are
        // unaffected, so its value can still be read.
        current_list().Column(QM_FIELD(trhd, PLINREF)).visible = false;
        PlaceDetails();
        break;
      }
      case EnquiryKeyKind::kNone:
        break;
    }
  } catch (const ui::UiException&) {
    errors().Clear();
  }
}

// ---- The bank

void EnquiryScreen::BankCodeLeft() {
  // LoadBank changes the box and the bank record itself, and those events end up here. Without
  // this check it would be entered again from within.
  if (loading_) return;
  const std::string typed =
      host::core::TrimmedBlanksBothEnds(control().Item("fecQMBANK_BANKCODE").Get(ui::props::kText).Text());
  if (typed.empty()) {
    current_list().ClearRows();
    Enable("mnuFile_Print", false);
    Enable("popmnuFile_Print", false);
    Enable("APP_Clear_Button", false);
    SetShown("APP_Select_Button", false);
    PlaceDetails();
    Enable("App_Details_Button", false);
    return;
  }
  // Case is ignored, so leaving the field with "main" while "MAIN" is loaded does not load the
  // bank again.
  if (UpperCased(typed) != UpperCased(last_bank_)) LoadBank();
}

bool EnquiryScreen::OnSelectionBank() {
  // True when the bank in the data source is the one the object key asked for, compared without
  // padding or case. No bank asked for, or a failed read, counts as no, which keeps Select hidden.
  if (host::core::TrimmedBlanksBothEnds(selection_bank_).empty()) return false;
  try {
    return UpperCased(host::core::TrimmedBlanksBothEnds(
               ds("dsQMBANK").FieldValue(QM_FIELD(QMBANK, BANKCODE)).Text())) ==
           UpperCased(host::core::TrimmedBlanksBothEnds(selection_bank_));
  } catch (const ui::UiException&) {
    errors().Clear();
    return false;
  }
}

// Select is shown or hidden by bank first, as PlaceDetails goes by its visibility. Both buttons
// are then disabled until a search finds rows. BankCodeLeft comes last and loads the bank if its
// code is a new one.
void EnquiryScreen::BankRecordRead() {
  SetShown("APP_Select_Button", OnSelectionBank());
  PlaceDetails();
  Enable("APP_Select_Button", false);
  Enable("App_Details_Button", false);
  BankCodeLeft();
}

void EnquiryScreen::PlaceDetails() {
  ui::Control& details = control().Item("App_Details_Button");
  const ui::Control& select = control().Item("APP_Select_Button");
  // With Select shown at 120 and 1260 wide, Details starts at 120 + 1260 + 75 = 1455. With Select
  // hidden it moves to the frame's left edge, so no gap remains.
  const double left = select.EffectiveVisible() ? select.Left() + select.Width() + 75
                                                : control().Item("frameCurrent").Left();
  details.Move(left, details.Top(), details.Width(), details.Height());
}

void EnquiryScreen::LoadBank() {
  ui::Control& code_box = control().Item("fecQMBANK_BANKCODE");
  const std::string code = host::core::TrimmedBlanksBothEnds(code_box.Get(ui::props::kText).Text());
  code_box.Set(ui::props::kText, code);
  if (code.empty()) {
    ClearLists();
    return;
  }
  ++banks_loaded_;
  // Set before anything below touches the record or the box, and cleared on each return path. A
  // new early return must clear it too, or BankCodeLeft would ignore later codes.
  loading_ = true;
  ClearLists();
  last_bank_ = code;
  bank_code_ = code;
  // Padded to twelve characters: "MAIN" gets eight blanks. The filter, the details key and the
  // lock name are all built from this form.
  bank_code_.resize(12, ' ');
  bank_name_.clear();
  currency_.clear();
  password_active_ = false;
  // The marker is stored per bank, so it is read after last_bank_ is set, and before
  // SetColumnCaptions stars the column.
  ReadSortMarker();
  RefreshBank();
  // The password is asked for only when security is on and the bank has one active, which
  // RefreshBank has just found out. If it is not given, the code stays in the box but the search
  // row is disabled and the lists are empty.
  if (main().applications().security_on && password_active_ &&
      !framework::BankPasswordGiven(services(), ds("dsQMBANK"),
                                    host::core::TrimmedBlanksBothEnds(bank_name_))) {
    ClearLists();
    EnableSearchControls(false);
    loading_ = false;
    return;
  }
  // When the posting check does not let the bank through, the screen goes back to having no bank.
  // An error in clearing the record is dropped, since the box and the codes are reset in any case.
  if (!framework::PassBankPosting(services(), PostingLockName(bank_code_), &control(), wait_pause)) {
    try {
      ds("dsQMBANK").Init();
    } catch (const ui::UiException&) {
      errors().Clear();
    }
    code_box.Set(ui::props::kText, std::string());
    // Forgetting the code lets the same bank be typed again: BankCodeLeft then sees a changed code
    // and makes a new attempt.
    last_bank_.clear();
    bank_code_.clear();
    ClearLists();
    EnableSearchControls(false);
    Enable("mnuFile_Print", false);
    Enable("popmnuFile_Print", false);
    loading_ = false;
    return;
  }
  SetColumnCaptions();
  // Shows the messages RefreshBank collected on the way, after the password and posting checks
  // have been passed.
  messages().ShowErrors();
  Enable("mnuFile_Print", !code.empty());
  Enable("popmnuFile_Print", !code.empty());
  EnableSearchControls(true);
  loading_ = false;
  // The bank's transactions are listed at once, as the empty search finds
  // them (every row of the bank); the search row narrows them afterwards.
  Search();
}

void EnquiryScreen::RefreshBank() {
  if (!UIAppIsOpen()) return;
  ui::DataSource& bank = ds("dsQMBANK");
  // Each step has its own catch, so a field that cannot be read costs a message but does not stop
  // the fields after it from being read.
  auto step = [&](const std::function<void()>& read) {
    try {
      read();
    } catch (const ui::UiException&) {
      errors().Clear();
      messages().PutErrorMsg("", 22400, Value(""));
    }
  };
  step([&] {
    // The code is put only when the record stands on another bank; the Read that follows refreshes
    // it either way. A Read that finds nothing raises the same message as an error.
    if (host::core::TrimmedBlanksBothEnds(bank.FieldValue(QM_FIELD(QMBANK, BANKCODE)).Text()) != last_bank_) {
      bank.Put(QM_FIELD(QMBANK, BANKCODE), Value(last_bank_), true);
    }
    if (!bank.Read()) messages().PutErrorMsg("", 22400, Value(""));
  });
  step([&] {
    bank_code_ = bank.FieldValue(QM_FIELD(QMBANK, BANKCODE)).Text();
    // A blank code from the view falls back to the typed one, so bank_code_ is not blank for the
    // searches that follow.
    if (host::core::TrimmedBlanksBothEnds(bank_code_).empty()) bank_code_ = last_bank_;
    bank_code_.resize(12, ' ');
  });
  step([&] { bank_name_ = bank.FieldValue(QM_FIELD(QMBANK, BANKNAME)).Text(); });
  step([&] { password_active_ = bank.FieldValue(QM_FIELD(QMBANK, SWPWACTIVE)).Int() != 0; });
  step([&] {
    currency_ = host::core::TrimmedBlanksBothEnds(bank.FieldValue(QM_FIELD(QMBANK, CODECURN)).Text());
  });
  // SearchFieldChosen hands this to the value box when amounts are searched.
  step([&] { bank_decimals_ = bank.FieldValue(QM_FIELD(QMBANK, BANKNODEC)).Int(); });
}

void EnquiryScreen::ReadSortMarker() {
  std::string saved;
  // The preference is looked up by program and bank. Without a session, or with a nonzero result
  // from the read, there is no saved order and no column is marked.
  if (UISession() == nullptr ||
      UISession()->ReadUserPreference(row().program_id, last_bank_, &saved) != 0) {
    sort_marker_ = 0;
    return;
  }
  if (const auto marker = SortKeyFromPreference(saved)) sort_marker_ = *marker;
}

void EnquiryScreen::EnableSearchControls(bool enabled) {
  for (const char* c :
       {"lSearchField", "lOperator", "fecQMTRHD_SEARCH", "cmdGo", "frameSearch", "frameHistory"}) {
    Enable(c, enabled);
  }
  // When the screen was opened with an object key, Include History is left as it is here; for a
  // selection, ApplyObjectKey hides it altogether.
  if (ObjectKey.empty()) Enable("frameIncludeHistory", enabled);
}

// The factory of the screen's row in the screen table.
std::unique_ptr<host::desktop::HostedScreen> MakeEnquiryScreen(
    const framework::ScreenRow& row, ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries) {
  return std::make_unique<EnquiryScreen>(row, desktop, libraries);
}

}  // namespace screens::reconciliation
