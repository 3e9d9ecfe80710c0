// QM2400 Cheques/Receipts: the key, the data sources, the controls, the
// start-up on the entry of the key, the form-location list and the
// receipt or deposit choice.
#include "cheque_screen.h"

#include <charconv>
#include <cstdlib>
#include <iterator>

#include "form_views.h"
#include "host/core/text.h"
#include "screens/framework/defaults.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "host/db/filter.h"
#include "host/report/formula.h"
#include "host/report/report.h"
#include "host/ui/common_dialog.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "screens/framework/screen_sources.h"
#include "screens/framework/small_forms.h"
#include "screens/framework/text_routines.h"

namespace screens::batch_processing {

namespace {

using namespace qm2400;
constexpr char kOption[] = "optPrint";
constexpr char kOptionsFrame[] = "frameChequeOptions";
constexpr char kNextNumber[] = "fecQMFORM_NXTRECEIPT";
constexpr char kAmount[] = "fecQMBTHD_BTCHAMOUNT";
constexpr char kPayee[] = "fecQMBTMS_NAME";
constexpr char kEntryNumber[] = "fecQMBTHD_ENTRYNO";
// Preference key for the choice between receipt and deposit: CloseUIApp writes "1" for a deposit
// and "0" for a receipt, and ScreenStartUp reads it back.
constexpr char kReceiptChoice[] = "QMPRCHK_RC";

constexpr std::int32_t kWordCheque = 21716, kWordReceipt = 21717, kWordDeposit = 21719;
constexpr std::int32_t kNumberMark = 20021, kOptions = 21713, kRefundQualifier = 20468;
constexpr std::int32_t kBatchTablesFailed = 21734, kFormTablesFailed = 21739, kNoForms = 21708;
constexpr std::int32_t kNoBank = 21707, kSelectSpecification = 21714;

// The form list's captions in the screen's library: field, for cheques, for
// receipts.
constexpr FormCaption kFormCaptions[] = {
    {QM_FIELD(QMFORM, LOCATION), 1220, 1220},   {QM_FIELD(QMFORM, TEXTDESC), 1221, 1221},
    {QM_FIELD(QMFORM, NEXTNO), 1222, 1227},     {QM_FIELD(QMFORM, PREFIX), 1230, 1230},
    {QM_FIELD(QMFORM, REPSTYLE), 1223, 1223},   {QM_FIELD(QMFORM, REPFORMAT), 1224, 1224},
    {QM_FIELD(QMFORM, LINESPPAGE), 1225, 1228}, {QM_FIELD(QMFORM, FMTFILENME), 1226, 1229},
};

// The entry's shown fields: control, data source, field, caption.
struct InfoField {
  const char* control;
  const char* source;
  const char* field;
  // Number of the caption text; 0 makes LocalizeUIControls skip the field, as for the next number,
  // whose caption is the separate lblChequeNumber.
  std::int32_t caption;
  const char* fallback;
};
// The order is the layout: Build puts the first four in the left column and the next four in the
// right. The next number must stay eighth, because lblChequeNumber is placed at the fourth row of
// the right column.
constexpr InfoField kInfo[] = {
    {"fecQMBANK_BANKNAME", "dsQMBANK", QM_FIELD(QMBANK, BANKNAME), 1240, "Bank"},
    {"fecQMBTHD_BATCHID", "dsQMBTHD", QM_FIELD(QMBTHD, BATCHID), 1241, "Batch Number"},
    {kEntryNumber, "dsQMBTHD", QM_FIELD(QMBTHD, ENTRYNO), 1242, "Entry Number"},
    {"fecQMBTHD_DATE", "dsQMBTHD", QM_FIELD(QMBTHD, DATE), 1243, "Date"},
    {"fecQMBTHD_TEXTDESC", "dsQMBTHD", QM_FIELD(QMBTHD, TEXTDESC), 1244, "Description"},
    {kPayee, "dsQMBTMS", QM_FIELD(QMBTMS, NAME), 1245, "Payee"},
    {kAmount, "dsQMBTHD", QM_FIELD(QMBTHD, TOTAMOUNT), 1246, "Amount"},
    {kNextNumber, "dsQMFORM", QM_FIELD(QMFORM, NXTRECEIPT), 0, ""},
};

// Every source the screen creates and later deactivates. QMPOST is not opened with the others in
// OpenDataSources; RunChequePostView opens it for one call and closes it afterwards.
constexpr SourceName kSources[] = {
    {"dsQMFORM", QMFORM::kRotoId}, {"dsQMBANK", QMBANK::kRotoId}, {"dsQMBCTL", QMBCTL::kRotoId},
    {"dsQMBTHD", QMBTHD::kRotoId},
    {"dsQMBTMS", QMBTMS::kRotoId}, {"dsQMSRCE", QMSRCE::kRotoId}, {"dsQMPOST", "QM0095"},
};

constexpr const char* kButtons[] = {"APP_Print_Button", "App_Align_Button"};

// Geometry in twips.
constexpr double kWidth = 9600, kHeight = 6600, kLeft = 120, kInner = 9360, kRow = 300;
// Each frame starts 120 twips below the end of the one above: 120 + 540 + 120 = 780 and 780 + 1740
// + 120 = 2640. A changed height therefore means moving the tops that follow.
constexpr double kTypeTop = 120, kTypeHeight = 540;
constexpr double kInfoTop = 780, kInfoHeight = 1740;
constexpr double kOptionsTop = 2640, kOptionsHeight = 3240;
constexpr ButtonRow kButtonRow{kLeft, kLeft + kInner, 6000, 1200, 360, 90};

// Reads the leading digits in base 10, so "3 " gives 3 and text without a number gives 0. The copy
// into a string supplies the terminating null that strtol needs and a string_view may lack.
std::int32_t Number(std::string_view text) {
  return static_cast<std::int32_t>(std::strtol(std::string(Trimmed(text)).c_str(), nullptr, 10));
}

}  // namespace

ChequePrintKey ParseChequePrintKey(std::string_view key) {
  ChequePrintKey k;
  if (key.size() < 2 || ui::Upper(key.substr(0, 2)) != "P_") return k;
  std::vector<std::string> cells;
  framework::SplitText(key.substr(2), ";", &cells);
  // A short key yields empty cells here instead of an index past the end.
  const auto cell = [&](std::size_t i) { return i < cells.size() ? cells[i] : std::string(); };
  k.given = true;
  k.batch = cell(1);
  k.entry = cell(2);
  // The amount is written with "." whatever the locale.
  const std::string amount = Trimmed(cell(3));
  double value = 0;
  // The number must fill the whole cell: "12,5" stops at the comma and leaves the amount at its
  // initial value. This matters because the sign of the amount selects the document for the rest
  // of the screen.
  const auto [end, ec] = std::from_chars(amount.data(), amount.data() + amount.size(), value);
  if (ec == std::errc() && end == amount.data() + amount.size()) k.amount = value;
  const std::string flag = Trimmed(cell(4));
  long refund = 0;
  const auto [fend, fec] = std::from_chars(flag.data(), flag.data() + flag.size(), refund);
  // A refund needs the whole cell to parse to 1; empty text, "1x" or 2 leave it false.
  k.refund = fec == std::errc() && fend == flag.data() + flag.size() && refund == 1;
  return k;
}

// Cheques and receipts lock per location, so "MAIN" gives "CHQMAIN" or "RCTMAIN" and the two do
// not block each other. Deposits have no location and share one name. LockForm keeps the name it
// locked with, so the release still matches after the row or the option has changed.
std::string FormLockName(DocumentKind kind, std::string_view location) {
  const std::string where = Trimmed(location);
  switch (kind) {
    case DocumentKind::kCheque: return "CHQ" + where;
    case DocumentKind::kReceipt: return "RCT" + where;
    case DocumentKind::kDeposit: return "Deposit";
  }
  return {};
}

// Start of the refusal message in LockForm, which appends its in-use text: a word "Receipt" and
// location "MAIN" give "Receipt (MAIN)". A deposit shows the word alone, since its lock covers no
// single location.
std::string FormLockDisplay(DocumentKind kind, std::string_view location, std::string_view word) {
  if (kind == DocumentKind::kDeposit) return std::string(word);
  return std::string(word) + " (" + Trimmed(location) + ")";
}

// Builds the record selection for the report. An alignment replaces the real batch and entry with
// 999999 and 99999, the same numbers DocumentPrint puts in the range parameters; the two places
// must agree.
std::string SpecificationSelection(PrintKind print, DocumentKind kind, std::string_view batch,
                                   std::string_view entry, std::int16_t style,
                                   std::int16_t lines) {
  const bool alignment = print == PrintKind::kAlignment;
  using framework::Condition;
  using host::report::FormulaText;
  std::string s = Condition(QM_REPORT_FIELD(QMBTHD, BATCHID), "=",
                            FormulaText(alignment ? std::string_view("999999") : batch));
  // A deposit slip covers the whole batch, so it stops at the batch condition.
  if (kind == DocumentKind::kDeposit) return s;
  s += " AND " + Condition(QM_REPORT_FIELD(QMBTHD, ENTRYNO), "=",
                           FormulaText(alignment ? std::string_view("99999") : entry));
  // An alignment on a form with a non-zero style is cut to one page of detail lines. The limit is
  // padded to ten digits because it is compared as text: 12 becomes "0000000012", whereas a bare
  // "9" would sort after "10". A line count of 0 counts as 1.
  if (alignment && style != 0) {
    s += " AND " + Condition(QM_REPORT_FIELD(QMBTDT, DETAILNO), "<=",
                             FormulaText(framework::ZeroPad(std::to_string(lines == 0 ? 1 : lines), 10)));
  }
  return s;
}

// Posting type for the check made before printing. The amount separates two receipt cases: above
// zero gives 4, while exactly zero, which kind() also treats as a receipt, gives 2.
std::int16_t DuplicateCheckType(DocumentKind kind, double amount) {
  switch (kind) {
    case DocumentKind::kCheque: return 2;
    case DocumentKind::kReceipt: return amount > 0 ? 4 : 2;
    case DocumentKind::kDeposit: return 5;
  }
  return 0;
}

// Posting type for recording the printed document. Deposits do not get this far, because
// DocumentPrint returns before ChequeUpdates for them, so everything but a cheque can share 4.
std::int16_t UpdateType(DocumentKind kind) { return kind == DocumentKind::kCheque ? 2 : 4; }

// ---- The screen

ChequeScreen::ChequeScreen(const framework::ScreenRow& row, ui::Desktop& desktop,
                           const host::services::LanguageLibraries& libraries)
    : FormPrintScreen(row, desktop, libraries) {
  // The sources and controls must exist first, since the shell hooks and the start-up code look
  // them up by name.
  Build();
  Initialize();
}

ChequeScreen::~ChequeScreen() = default;

std::vector<std::string> ChequeScreen::OwnButtons() const {
  return {std::begin(kButtons), std::end(kButtons)};
}

// Worked out at each call from the key and the current option, so a click takes effect at once. A
// negative amount is a cheque whatever the options say; zero counts with the receipts and
// deposits.
DocumentKind ChequeScreen::kind() const {
  if (key_.amount < 0) return DocumentKind::kCheque;
  return deposit_chosen_ ? DocumentKind::kDeposit : DocumentKind::kReceipt;
}

// A failed read gives an empty Value and drops the error, so callers such as kind-dependent
// captions or parameters need no handler of their own. The cast is there because the error list is
// cleared from a const method.
Value ChequeScreen::Field(const char* source, const char* field) const {
  try {
    return ds(source).FieldValue(field);
  } catch (const ui::UiException&) {
    const_cast<ChequeScreen*>(this)->errors().Clear();
    return {};
  }
}

std::string ChequeScreen::Trim(const char* source, const char* field) const {
  return Trimmed(Field(source, field).Text());
}

void ChequeScreen::Build() {
  // The sources come before the controls, because the field controls below bind to them as they
  // are made.
  MakeSources(kSources, kWidth, kHeight);
  ui::Form& f = control();

  ui::Control& type = f.Add(ui::ControlKind::kFrame, "pnlType");
  type.Move(kLeft, kTypeTop, kInner, kTypeHeight);
  // Index 0 is the receipt and index 1 the deposit; ShowByKind, ScreenStartUp and OptionClicked
  // rely on this order.
  for (int i = 0; i < 2; ++i) {
    ui::Control& o = f.Add(ui::ControlKind::kOptionButton, kOption, i, &type);
    o.Move(kLeft + 240 + 2400.0 * i, kTypeTop + 150, 2200, kRow);
    o.On(ui::events::kClick, [this](ui::Event&) { OptionClicked(); });
  }
  // Lies on the same spot as the first option. ShowByKind shows either this label or the options,
  // so they do not overlap on screen.
  f.Add(ui::ControlKind::kLabel, "lblOptCheque", ui::kNoIndex, &type)
      .Move(kLeft + 240, kTypeTop + 150, 6000, kRow);

  ui::Control& info = f.Add(ui::ControlKind::kFrame, "pnlInfo");
  info.Move(kLeft, kInfoTop, kInner, kInfoHeight);
  int at = 0;
  // The integer division picks the column and the remainder the row. The payee, at index 5, lands
  // in column 1, row 1: x = 120 + 120 + 4680 = 4920 and y = 780 + 180 + 360 = 1320.
  for (const InfoField& i : kInfo) {
    auto& fe = f.Make<ui::FieldEditControl>(i.control, ui::kNoIndex, &info);
    fe.Bind(&ds(i.source), i.field);
    fe.ShowButtons(false, false);
    fe.set_label_width(1500);
    fe.Set(ui::props::kEnabled, false);
    // Two columns of four.
    const double x = kLeft + 120 + (at / 4) * (kInner / 2);
    fe.Move(x, kInfoTop + 180 + 360.0 * (at % 4), kInner / 2 - 240, kRow);
    ++at;
  }
  // Fills the 1500 twips kept for the label of the eighth field. Its text is set at run time,
  // because it names a cheque, receipt or deposit number.
  f.Add(ui::ControlKind::kLabel, "lblChequeNumber", ui::kNoIndex, &info)
      .Move(kLeft + 120 + kInner / 2, kInfoTop + 180 + 360.0 * 3, 1500, kRow);

  ui::Control& options = f.Add(ui::ControlKind::kFrame, kOptionsFrame);
  options.Move(kLeft, kOptionsTop, kInner, kOptionsHeight);
  // Needs the options frame to be in the form already, as it fetches the frame by name.
  BuildForms();
  auto& source = AddSourceCode(options, kSourceCode, kLeft + 120, kOptionsTop + kOptionsHeight - 420);
  source.On(ui::events::kButtonClick, [this](ui::Event& e) {
    // Other buttons of the field are left to their own handling; the finder is pointed at the
    // source-code view just when it is asked for.
    if (e.args.empty() || e.args[0].Int() != ui::kButtonFinder) return;
    static_cast<ui::FieldEditControl&>(control().Item(kSourceCode)).finder().ViewID =
        QMSRCE::kRotoId;
  });
  f.Add(ui::ControlKind::kLabel, "lblDepSpec", ui::kNoIndex, &options)
      .Move(kLeft + 120, kOptionsTop + 300, 2400, kRow);
  ui::Control& spec = f.Add(ui::ControlKind::kTextBox, kDepositSpec, ui::kNoIndex, &options);
  spec.Move(kLeft + 2640, kOptionsTop + 300, 4800, kRow);
  // Typed in capitals; trimmed and checked when it loses the focus.
  spec.On(ui::events::kLostFocus, [this](ui::Event&) {
    ui::Control& c = control().Item(kDepositSpec);
    const std::string typed = ui::Upper(host::core::TrimmedBlanksBothEnds(c.Get(ui::props::kText).Text()));
    std::string stored;
    // A refused name blanks the box, while an accepted one goes back in its trimmed, upper-case
    // form. An empty box is a valid state and is not checked.
    if (!typed.empty() && !TakeSpecification(messages(), typed, &stored)) stored.clear();
    c.Set(ui::props::kText, stored.empty() && !typed.empty() ? std::string() : typed);
  });
  ui::Control& browse = f.Add(ui::ControlKind::kCommandButton, "APP_DepSpec_Button", ui::kNoIndex, &options);
  browse.Move(kLeft + 7560, kOptionsTop + 300, 1200, kRow);
  // The handler uses printer_, which ScreenStartUp creates, so it relies on the start-up having
  // run.
  browse.On(ui::events::kClick, [this](ui::Event&) {
    if (framework::PrintModule::PrintOk(*printer_)) BrowseSpecification(true);
  });

  AddButtons(kButtons, kButtonRow);
}

void ChequeScreen::BuildForms() {
  // The list must be added first; the column settings and the wiring below work on forms_.
  AddFormList(control().Item(kOptionsFrame), "dsQMFORM");
  for (const char* ro : {QM_FIELD(QMFORM, LOCATION), QM_FIELD(QMFORM, TEXTDESC)})
    forms_->Column(ro).editable = false;
  // Only digits reach the next number: other keys are swallowed, and a
  // pasted or typed text keeps its digits alone.
  WireLocationList(
      *forms_, messages(), QM_FIELD(QMFORM, NEXTNO), QM_FIELD(QMFORM, FMTFILENME),
      [this] { BrowseSpecification(false); },
      [this](int, int, const std::string& field, const std::string& value) {
        // An edited style counts at once, before the record itself changes, so a print started
        // right after the edit uses the new value.
        if (field != QM_FIELD(QMFORM, REPSTYLE)) return;
        report_style_ = static_cast<std::int16_t>(Number(value));
        advice_only_ = report_style_ > 2;
      });
  ds("dsQMFORM").On(ui::events::kOnRecordChanged, [this](ui::Event& e) {
    if (e.args.empty()) return;
    // The reason filters the event: the cached style is reloaded when a record is brought in or
    // the end is reached, and other changes leave it alone.
    const std::int32_t reason = e.args[0].Int();
    if (ui::RecordBroughtIn(reason) || reason == ui::kReasonEnd) FormRowChanged();
  });
}

// Keeps the cached style in step with the current location. A style above 2 prints advices only,
// and ChequeUpdates then skips the posting view.
void ChequeScreen::FormRowChanged() {
  report_style_ = static_cast<std::int16_t>(Field("dsQMFORM", QM_FIELD(QMFORM, REPSTYLE)).Int());
  advice_only_ = report_style_ > 2;
}

// ---- Shell hooks

void ChequeScreen::OpenDataSources() {
  try {
    ui::DataSource& forms = ds("dsQMFORM");
    forms.Set(ui::props::kProgramName, std::string(kProgram));
    // The program name and session are given before the source is made active, since activation
    // opens the view with them.
    forms.SetSession(&UISession()->session(), company_link()->handle());
    forms.Set(ui::props::kActive, true);
    for (const char* name : {"dsQMBANK", "dsQMBCTL", "dsQMBTHD", "dsQMBTMS", "dsQMSRCE"}) {
      framework::OpenSource(*this, ds(name), kProgram);
    }
    // The entry without its lines: a cheque names only its header.
    ComposeEntry(false);
  } catch (...) {
    // One failed opening closes them all, and the exception then goes on to the caller, so the
    // screen is not left with half its sources open.
    CloseDataSources();
    throw;
  }
}

void ChequeScreen::InitControlStates() {
  FormPrintScreen::InitControlStates();
  // The deposit controls start hidden; OptionClicked shows them when a deposit is chosen.
  for (const char* item : {"lblDepSpec", kDepositSpec, "APP_DepSpec_Button"}) SetShown(item, false);
}

// Some captions set here are provisional: for receipts and deposits OptionClicked replaces the one
// on the options frame, and a refund gets a suffix on the cheque label in ScreenStartUp.
void ChequeScreen::LocalizeUIControls() {
  ui::Form& f = control();
  LocalizeFileMenuItems();
  f.Item(kOption, 0).Set(ui::props::kCaption, Text(1200, "Receipt"));
  f.Item(kOption, 1).Set(ui::props::kCaption, Text(1202, "Deposit"));
  f.Item("lblOptCheque").Set(ui::props::kCaption, Text(1201, "Cheque"));
  f.Item(kOptionsFrame).Set(ui::props::kCaption, Text(1213, "Cheque Options"));
  f.Item("lblDepSpec").Set(ui::props::kCaption, Text(1206, "Deposit Specification"));
  f.Item("APP_DepSpec_Button").Set(ui::props::kCaption, Text(1207, "&Browse..."));
  f.Item("App_Align_Button").Set(ui::props::kCaption, Text(1208, "&Align"));
  f.Item(kSourceCode).Set(ui::props::kCaption, Text(1209, "Void/Alignment Source Code"));
  for (const InfoField& i : kInfo)
    if (i.caption != 0) f.Item(i.control).Set(ui::props::kCaption, Text(i.caption, i.fallback));
  CaptionPrintButton(f, template_resources().get());
}

void ChequeScreen::InitLayoutTable() {
  ui::Form& f = control();
  AnchorButtons(kButtons);
  AnchorControl(f.Item("pnlType"), 2);
  AnchorControl(f.Item("pnlInfo"), 2);
  AnchorControl(*forms_, 10);
  AnchorControl(f.Item(kSourceCode), 10);
  AnchorControl(f.Item(kOptionsFrame), 10);
  set_layout_ready(true);
}

void ChequeScreen::CloseDataSources() {
  // A lock still held goes before its view does.
  if (form_locked_) UnlockForm();
  DeactivateSources(kSources);
}

void ChequeScreen::CloseUIApp() {
  // The lock is released while its source is still open. UnlockForm clears form_locked_, so the
  // same test in CloseDataSources then does nothing.
  if (form_locked_) UnlockForm();
  // The receipt choice is kept for the next receipt.
  if (user_mode() && UIAppIsOpen() && key_.amount >= 0 && UISession() != nullptr) {
    // Failing to store the preference must not keep the screen from closing.
    try {
      UISession()->WriteUserPreference(kProgram, kReceiptChoice, deposit_chosen_ ? "1" : "0");
    } catch (...) {
      errors().Clear();
    }
  }
  ScreenShell::CloseUIApp();
}

// ---- Start-up

void ChequeScreen::ScreenStartUp() {
  // Setting the option values below may raise clicks, which would re-read the form list half-way
  // through the start-up. They are held off, and OptionClicked is called once at the end with the
  // final choice.
  suspend_option_clicks_ = true;
  printer_ = std::make_unique<framework::ReportPrinter>(services());
  // The sign of the amount steers everything after this, from the word and the columns to the
  // visible controls, so the key is parsed first.
  key_ = ParseChequePrintKey(ObjectKey);
  deposit_chosen_ = false;
  word_ = Msg(key_.amount < 0 ? kWordCheque : kWordReceipt);
  forms_->Set(ui::props::kRedraw, false);
  const bool cheque = key_.amount < 0;
  // The next number can be edited only by a user holding this right.
  forms_->Column(QM_FIELD(QMFORM, NEXTNO)).editable = HasSecurity("QMEDITNO");
  ArrangeFormColumns(*forms_, kFormCaptions, cheque, "Cheque Specification",
                     [this](std::int32_t number, const char* fallback) {
                       return Text(number, fallback);
                     });
  forms_->Set(ui::props::kRedraw, true);
  if (key_.refund) {
    // Extends the caption already localized, so it has to follow LocalizeUIControls.
    ui::Control& label = control().Item("lblOptCheque");
    label.Set(ui::props::kCaption, label.Get(ui::props::kCaption).Text() + " (" +
                                       Msg(kRefundQualifier) + ")");
  }
  control().Item("lblChequeNumber").Set(ui::props::kCaption, word_ + " " + Msg(kNumberMark));
  // Print refuses to run while this is false. LoadEntry also sets deposit_allowed_, which
  // ShowByKind reads next, and finds the batch whose bank code SelectForms needs.
  loaded_ = LoadEntry();
  if (loaded_) {
    ShowByKind();
    // Lists the cheque forms first; for a receipt, OptionClicked lists again with the receipt
    // forms. The answer is false when the browse fails, not when the list is empty.
    if (!SelectForms(false)) {
      messages().ShowErrorMsg("", kNoForms, Value(word_));
    } else {
      ReadBank();
    }
  } else {
    // No entry: the receipt layout, nothing to print from.
    SetShown("lblOptCheque", false);
    SetShown(kSourceCode, false);
  }
  if (key_.amount >= 0 && UISession() != nullptr) {
    std::string value;
    // A stored value other than "0" or "1", or a failed read, leaves the choice made by
    // ShowByKind. Both options are set so that they cannot disagree.
    if (UISession()->ReadUserPreference(kProgram, kReceiptChoice, &value) == 0 &&
        (value == "0" || value == "1")) {
      control().Item(kOption, value == "1" ? 1 : 0).Set(ui::props::kValue, true);
      control().Item(kOption, value == "1" ? 0 : 1).Set(ui::props::kValue, false);
    }
  }
  suspend_option_clicks_ = false;
  if (key_.amount >= 0) OptionClicked();
  for (const char* c : {"pnlType", "pnlInfo", kOptionsFrame}) SetShown(c, true);
  messages().ShowErrors();
}

// The answer depends on the entry header. A missing entry returns false without a message, while
// an exception from the views is shown with its text.
bool ChequeScreen::LoadEntry() {
  if (!key_.given) return false;
  try {
    ui::DataSource& batch = ds("dsQMBCTL");
    batch.FilterSelect(framework::TextCondition(QM_FIELD(QMBCTL, BATCHID), "=", key_.batch) +
                           " AND " + framework::TextCondition(QM_FIELD(QMBCTL, ACTIVESW), "=", "A"),
                       true, 2, 1);
    // No active batch found is not an end in itself: deposit_allowed_ keeps its value and the
    // header read below decides.
    if (batch.FilterFetch(false))
      deposit_allowed_ = batch.FieldValue(QM_FIELD(QMBCTL, SWPRINTDEP)).Int() != 0;
    ui::DataSource& header = ds("dsQMBTHD");
    // Clears the record before the entry number is put, so the read goes by this key and not by
    // leftovers of an earlier one.
    header.Init();
    header.Put(QM_FIELD(QMBTHD, ENTRYNO), Value(key_.entry), false);
    if (!header.Read()) {
      errors().Clear();
      return false;
    }
    // Stands on the first record, from which the payee field is shown.
    ds("dsQMBTMS").Init();
    ds("dsQMBTMS").GoTop();
    return true;
  } catch (const ui::UiException& e) {
    errors().Clear();
    messages().ShowErrorMsg("", kBatchTablesFailed, Value(std::string(e.what())));
    return false;
  }
}

// Must follow LoadEntry, because deposit_allowed_ decides whether the deposit option is enabled
// and which option is preselected.
void ChequeScreen::ShowByKind() {
  const bool cheque = key_.amount < 0;
  SetShown("lblOptCheque", cheque);
  SetShown(kSourceCode, cheque);
  for (int i = 0; i < 2; ++i) control().Item(kOption, i).Set(ui::props::kVisible, !cheque);
  if (cheque) return;
  control().Item(kOption, 0).Set(ui::props::kEnabled, true);
  control().Item(kOption, 1).Set(ui::props::kEnabled, deposit_allowed_);
  control().Item(kOption, deposit_allowed_ ? 1 : 0).Set(ui::props::kValue, true);
  control().Item(kOption, deposit_allowed_ ? 0 : 1).Set(ui::props::kValue, false);
  SetShown("lblDepSpec", deposit_allowed_);
}

// Browses the locations of the batch's bank, record type "R" for receipts and "C" for cheques. It
// also serves as the refresh after a recorded document or a refused lock, when the next numbers
// may have moved; the selection then returns to the first row.
bool ChequeScreen::SelectForms(bool receipts) {
  try {
    ui::DataSource& forms = ds("dsQMFORM");
    forms.Set(ui::props::kOrder, 0);
    forms.Browse(
        framework::TextCondition(QM_FIELD(QMFORM, BANKCODE), "=",
                                 Trim("dsQMBCTL", QM_FIELD(QMBCTL, BANKCODE))) +
            " AND " + framework::TextCondition(QM_FIELD(QMFORM, RECORDTYPE), "=", receipts ? "R" : "C"),
        true);
    forms_->Set(ui::props::kRedraw, false);
    forms_->Refresh();
    forms_->Set(ui::props::kRedraw, true);
    if (forms_->RowCount() > 0) forms_->SelectRow(1);
    // Called directly because an empty list selects no row, and the cached style would otherwise
    // depend on an event.
    FormRowChanged();
    return true;
  } catch (const ui::UiException& e) {
    errors().Clear();
    // Redrawing may have been switched off when the exception came; without this the list would
    // stay frozen.
    forms_->Set(ui::props::kRedraw, true);
    messages().ShowErrorMsg("", kFormTablesFailed, Value(std::string(e.what())));
    return false;
  }
}

void ChequeScreen::ReadBank() {
  ui::DataSource& bank = ds("dsQMBANK");
  // Without a bank record the fields, the password note and the entry's reference are all left as
  // they were.
  if (!ReadBankRecord(bank, Field("dsQMBCTL", QM_FIELD(QMBCTL, BANKCODE)))) {
    messages().ShowErrorMsg("", kNoBank);
    return;
  }
  control()
      .Item(kDepositSpec)
      .Set(ui::props::kText, Trimmed(bank.FieldValue(QM_FIELD(QMBANK, DEPSPEC)).Text()));
  // A source code the view refuses is not fatal: the bank's code is still shown in the control
  // below.
  try {
    ds("dsQMSRCE")
        .Put(QM_FIELD(QMSRCE, SRCECODE), bank.FieldValue(QM_FIELD(QMBANK, VDSOURCE)), false);
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  control()
      .Item(kSourceCode)
      .Set(ui::props::kText, Trimmed(bank.FieldValue(QM_FIELD(QMBANK, VDSOURCE)).Text()));
  NoteBankPassword(bank);
  // Kept for DocumentPrint, which asks before a receipt overwrites a reference that is not empty.
  entry_reference_ = Trim("dsQMBTHD", QM_FIELD(QMBTHD, REFERENCE));
}

void ChequeScreen::OptionClicked() {
  // Cheques have no options, and clicks raised during start-up are ignored.
  if (suspend_option_clicks_ || key_.amount < 0) return;
  ui::Form& f = control();
  const bool receipt = f.Item(kOption, 0).Get(ui::props::kValue).Bool();
  const bool deposit = f.Item(kOption, 1).Get(ui::props::kValue).Bool();
  // Must be set before the rest, as kind() reads it; the receipt option wins if both are on.
  deposit_chosen_ = !receipt && deposit;
  try {
    if (receipt) {
      ds("dsQMFORM").Put(QM_FIELD(QMFORM, PRINTTYPE), Value(1), false);
    } else if (deposit) {
      // The deposit number goes into the field that otherwise shows the next receipt, so one
      // control serves both. It is built from the batch's deposit prefix and number.
      ds("dsQMFORM").Put(QM_FIELD(QMFORM, NXTRECEIPT),
                         Value(framework::PadNumber12(Trim("dsQMBCTL", QM_FIELD(QMBCTL, DEPPREF)),
                                                      Trim("dsQMBCTL", QM_FIELD(QMBCTL, DEPNO)))),
                         false);
    } else {
      ds("dsQMFORM").Put(QM_FIELD(QMFORM, PRINTTYPE), Value(0), false);
    }
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  SetShown(kNextNumber, true);
  if (receipt) {
    // Skipped without a loaded entry, since the filter takes its bank code from the batch.
    if (loaded_) SelectForms(true);
    word_ = Msg(kWordReceipt);
    f.Item("lblChequeNumber").Set(ui::props::kCaption, word_ + " " + Msg(kNumberMark));
    SetShown(kPayee, true);
    f.Item(kOptionsFrame).Set(ui::props::kCaption, word_ + Msg(kOptions));
    // Binds the amount back to the entry's total, which an earlier deposit choice had replaced
    // with the batch's.
    static_cast<ui::FieldEditControl&>(f.Item(kAmount))
        .Bind(&ds("dsQMBTHD"), QM_FIELD(QMBTHD, TOTAMOUNT));
    for (const char* c : {"lblDepSpec", kDepositSpec, "APP_DepSpec_Button"}) SetShown(c, false);
    SetShown(kFormList, true);
    SetShown(kEntryNumber, true);
    return;
  }
  SetShown(kPayee, false);
  word_ = Msg(kWordDeposit);
  f.Item("lblChequeNumber").Set(ui::props::kCaption, word_ + " " + Msg(kNumberMark));
  // The amount of a deposit slip is the batch's deposit total.
  static_cast<ui::FieldEditControl&>(f.Item(kAmount))
      .Bind(&ds("dsQMBCTL"), QM_FIELD(QMBCTL, TOTDEBIT));
  f.Item(kOptionsFrame).Set(ui::props::kCaption, word_ + Msg(kOptions));
  // A deposit takes its specification from the text box, as SpecificationFile shows, so the
  // location list has no part in it.
  SetShown(kFormList, false);
  SetShown(kEntryNumber, false);
  for (const char* c : {"lblDepSpec", kDepositSpec, "APP_DepSpec_Button"}) SetShown(c, true);
}

void ChequeScreen::BrowseSpecification(bool deposit) {
  std::string current;
  // The row is taken before the dialogue opens, so the chosen file goes back to the row it was
  // asked for.
  const int row = forms_->current_row(), col = forms_->ColumnOf(QM_FIELD(QMFORM, FMTFILENME));
  if (deposit) {
    current = control().Item(kDepositSpec).Get(ui::props::kText).Text();
  } else {
    // Rows count from 1; with no current row there is no cell to fill.
    if (row < 1 || row > forms_->RowCount()) return;
    current = forms_->FieldText(row, col);
  }
  current = host::core::TrimmedBlanksBothEnds(current);
  const std::string chosen = ChooseSpecificationFile(desktop(), messages(), kSelectSpecification,
                                                     current, control().window());
  // A cancelled dialogue, or the same name in another case, changes nothing and so does not mark
  // the record as edited.
  if (chosen.empty() || ui::Upper(chosen) == ui::Upper(current)) return;
  std::string stored;
  // A refused file leaves the old name in place.
  if (!TakeSpecification(messages(), chosen, &stored)) return;
  if (deposit) {
    control().Item(kDepositSpec).Set(ui::props::kText, stored);
  } else {
    forms_->EditCell(row, col, stored);
  }
}

std::unique_ptr<host::desktop::HostedScreen> MakeChequeScreen(
    const framework::ScreenRow& row, ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries) {
  return std::make_unique<ChequeScreen>(row, desktop, libraries);
}

}  // namespace screens::batch_processing
