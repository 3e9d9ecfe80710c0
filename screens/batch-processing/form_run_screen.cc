// QM2300 Cheque/Receipt/Deposit Forms: the data sources, the controls, the
// start-up on the default bank, the modes and the controls that follow
// them, the range finders and the form-location lists.
#include "form_run_screen.h"

#include <iterator>

#include "form_views.h"
#include "screens/framework/defaults.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "form_list.h"
#include "host/db/filter.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "screens/framework/print.h"
#include "screens/framework/screen_sources.h"

namespace screens::batch_processing {

namespace {

using namespace qm2300;
constexpr char kMode[] = "optPrintType";
constexpr char kBankCode[] = "fecQMPRACHK_BANKCODE";
constexpr char kUnposted[] = "chkUnpostedBatches";
constexpr char kByDetail[] = "chkReceiptByDetail";
constexpr char kStyle[] = "optCheques";
constexpr char kDepositList[] = "avlcQMBANK";
constexpr char kStartNumber[] = "fecQMFORM_nxtreceipt";
constexpr char kRanges[] = "frameranges";
constexpr char kOptions[] = "frameOptions";

constexpr std::int32_t kBatchFrom = 21613, kReceiptFrom = 21614, kReferenceFrom = 21615;
constexpr std::int32_t kNoLocations = 21625, kSelectSpecification = 21609;
constexpr std::int32_t kPrintEngine = 20003;

// Two sources share the bank view: dsQMBANK carries the bank box and its name, and dsQMBANK_MAIN
// holds the bank that was loaded and feeds the deposit list. Typing in the box thus leaves the
// loaded record alone until ReadBank runs.
constexpr SourceName kSources[] = {
    {"dsQMBANK", QMBANK::kRotoId},          {"dsQMBCTL", QMBCTL::kRotoId},
    {"dsQMBTHD", QMBTHD::kRotoId},          {"dsQMBTDT", QMBTDT::kRotoId},
    {"dsQMBTMS", QMBTMS::kRotoId},          {"dsQMBANK_MAIN", QMBANK::kRotoId},
    {"dsChequesReceipts", QMFORM::kRotoId}, {"dsQMTRANS", QMTRHD::kRotoId},
    {"dsQMSRCE", QMSRCE::kRotoId},          {"dsQMPOST", "QM0095"},
};
constexpr const char* kButtons[] = {"APP_Print_Button", "APP_Align_Button"};

// The form list's captions among the messages: field, for cheques, for
// receipts.
constexpr FormCaption kFormCaptions[] = {
    {QM_FIELD(QMFORM, NEXTNO), 21631, 21632},
    {QM_FIELD(QMFORM, LINESPPAGE), 21637, 21638},
    {QM_FIELD(QMFORM, FMTFILENME), 21626, 21627},
};

// Geometry in twips.
constexpr double kWidth = 10200, kHeight = 7560, kLeft = 120, kInner = 9960, kRow = 300;
constexpr double kTypeTop = 120, kTypeHeight = 1080;
// The frames are stacked 120 apart, so a changed height moves what is below: 120 + 1080 + 120
// gives 1320 here, 1320 + 1140 + 120 gives 2580 for the options, which end at 6780, above the
// buttons at 6960.
constexpr double kRangesTop = 1320, kRangesHeight = 1140;
constexpr double kOptionsTop = 2580, kOptionsHeight = 4200;
constexpr ButtonRow kButtonRow{kLeft, kLeft + kInner, 6960, 1200, 360, 90};

}  // namespace

// Deposits get the bank condition alone, as their list shows the bank's own record. FilterLists
// applies the result to the form view or the bank view, which works because both name the field
// BANKCODE.
std::string FormLocationFilter(RunMode mode, std::string_view bank) {
  using framework::TextCondition;
  std::string f = TextCondition(QM_FIELD(QMFORM, BANKCODE), "=", Trimmed(bank));
  if (mode == RunMode::kCheques) f += " AND " + TextCondition(QM_FIELD(QMFORM, RECORDTYPE), "=", "C");
  if (mode == RunMode::kReceipts) f += " AND " + TextCondition(QM_FIELD(QMFORM, RECORDTYPE), "=", "R");
  return f;
}

FormRunScreen::FormRunScreen(const framework::ScreenRow& row, ui::Desktop& desktop,
                             const host::services::LanguageLibraries& libraries)
    : FormPrintScreen(row, desktop, libraries) {
  printer_ = std::make_unique<framework::ReportPrinter>(services());
  // Build comes before Initialize because the hooks below use the controls and dereference both
  // lists. Called from this constructor's body, a virtual hook resolves to this class's override,
  // which it would not do from a base constructor.
  Build();
  Initialize();
}

std::vector<std::string> FormRunScreen::OwnButtons() const {
  return {std::begin(kButtons), std::end(kButtons)};
}

bool FormRunScreen::Checked(const char* name) const {
  return control().Item(name).Get(ui::props::kValue).Int() != 0;
}

void FormRunScreen::Check(const char* name, bool on) {
  control().Item(name).Set(ui::props::kValue, on ? 1 : 0);
}

bool FormRunScreen::unposted() const { return Checked(kUnposted); }

// Every mode but receipts passes false for the receipt flag. The right to cancel is the one
// ScreenStartUp looked up, so it is false before start-up.
RunAnswer FormRunScreen::AskRun(bool printed, const RunNumbers& run) {
  return AskAcceptReject(services(), mode_ == RunMode::kReceipts, printed, run, may_cancel_run_,
                         &control());
}
bool FormRunScreen::by_detail() const { return Checked(kByDetail); }

void FormRunScreen::Build() {
  MakeSources(kSources, kWidth, kHeight);
  ui::Form& f = control();

  ui::Control& type = f.Add(ui::ControlKind::kFrame, "pnlType");
  type.Move(kLeft, kTypeTop, 2400, kTypeHeight);
  for (int i = 0; i < 3; ++i) {
    // The control index is also the RunMode value: ModeClicked casts it, so options and
    // enumerators must keep the same order. The rows start at 210, 530 and 850, and the last ends
    // at 1150, inside the frame's 1200.
    ui::Control& o = f.Add(ui::ControlKind::kOptionButton, kMode, i, &type);
    o.Move(kLeft + 120, kTypeTop + 90 + 320.0 * i, 2160, kRow);
    o.On(ui::events::kClick, [this](ui::Event&) { ModeClicked(); });
  }
  f.Item(kMode, 0).Set(ui::props::kValue, true);

  auto& bank = f.Make<ui::FieldEditControl>(kBankCode, ui::kNoIndex, nullptr);
  bank.Bind(&ds("dsQMBANK"), QM_FIELD(QMBANK, BANKCODE));
  bank.ShowButtons(true, false);
  bank.set_label_width(900);
  bank.Move(kLeft + 2640, kTypeTop + 90, 3000, kRow);
  bank.finder().ViewID = QMBANK::kRotoId;
  bank.On(ui::events::kError, [this](ui::Event&) {
    // A bank that does not exist: the view's message, the field cleared,
    // and nothing printed until a bank is read (the lists and numbers
    // shown were the old bank's).
    if (messages().ShowErrors() == 0) return;
    try {
      // Should this raise the record-changed event, BankTyped returns at once on the empty code
      // and reads no bank.
      ds("dsQMBANK").Put(QM_FIELD(QMBANK, BANKCODE), Value(std::string()), false);
    } catch (const ui::UiException&) {
      errors().Clear();
    }
    bank_loaded_ = false;
    // Clearing the code matters as much as the flag: BankTyped ignores a code equal to
    // loaded_bank_, so the former bank could otherwise not be typed again.
    loaded_bank_.clear();
    Arrange();
  });
  auto& name = f.Make<ui::FieldEditControl>(kBankName, ui::kNoIndex, nullptr);
  name.Bind(&ds("dsQMBANK"), QM_FIELD(QMBANK, BANKNAME));
  name.ShowButtons(false, false);
  name.set_label_width(0);
  name.Move(kLeft + 5760, kTypeTop + 90, 4200, kRow);
  name.Set(ui::props::kEnabled, false);
  ds("dsQMBANK").On(ui::events::kOnRecordChanged, [this](ui::Event& e) {
    // Only a field change counts, and the argument count is tested before either argument is read.
    // While starting_ is set, the program itself is filling the bank in.
    if (starting_ || e.args.size() < 2 || e.args[0].Int() != ui::kReasonField) return;
    if (Trimmed(e.args[1].Text()) == QM_FIELD(QMBANK, BANKCODE)) BankTyped();
  });
  ui::Control& cheques = f.Add(ui::ControlKind::kFrame, "pnlCheques");
  cheques.Move(kLeft + 2640, kTypeTop + 450, 7320, 600);
  ui::Control& unposted = f.Add(ui::ControlKind::kCheckBox, kUnposted, ui::kNoIndex, &cheques);
  unposted.Move(kLeft + 2760, kTypeTop + 600, 3400, kRow);
  unposted.Set(ui::props::kValue, 1);
  unposted.On(ui::events::kClick, [this](ui::Event&) {
    if (!starting_) Arrange();
  });
  ui::Control& detail = f.Add(ui::ControlKind::kCheckBox, kByDetail, ui::kNoIndex, &cheques);
  detail.Move(kLeft + 6300, kTypeTop + 600, 3400, kRow);
  detail.On(ui::events::kClick, [this](ui::Event&) {
    if (!starting_) Arrange();
  });
  // The option lies at the same place as the unposted check box, so Arrange shows one and hides
  // the other. Its parent is the form and not pnlCheques, because that panel is hidden in cheque
  // mode, when the option is shown.
  ui::Control& style = f.Add(ui::ControlKind::kOptionButton, kStyle, 0, nullptr);
  style.Move(kLeft + 2760, kTypeTop + 600, 2400, kRow);
  style.Set(ui::props::kVisible, false);

  ui::Control& ranges = f.Add(ui::ControlKind::kFrame, kRanges);
  ranges.Move(kLeft, kRangesTop, kInner, kRangesHeight);
  // Both pairs take the same two places, at 240 and 5220, and ShowRange decides which pair is
  // seen. The handlers keep the name pointer, which stays valid because the names are constants
  // with static lifetime.
  for (const char* boxes : {kBatches, kReferences}) {
    for (int i = 0; i < 2; ++i) {
      auto& box = f.Make<ui::FieldEditControl>(boxes, i, &ranges);
      box.set_label_width(1500);
      box.ShowButtons(true, false);
      box.Move(kLeft + 120 + i * (kInner / 2), kRangesTop + 360, kInner / 2 - 240, kRow);
      box.On(ui::events::kButtonClick,
             [this, boxes, i](ui::Event& e) { RangeFinder(boxes, i, e); });
      box.On(ui::events::kError, [this](ui::Event&) { messages().ShowErrors(); });
      // A batch or reference typed is read; one that does not exist is refused.
      box.On(ui::events::kChange, [this, boxes, i](ui::Event&) {
        // Arrange and the start-up write into these boxes too; during start-up such a write must
        // not be looked up as if typed.
        if (!starting_) RangeTyped(boxes, i);
      });
    }
  }

  ui::Control& options = f.Add(ui::ControlKind::kFrame, kOptions);
  options.Move(kLeft, kOptionsTop, kInner, kOptionsHeight);
  BuildLists();
  f.Add(ui::ControlKind::kLabel, "lblNumber", ui::kNoIndex, &options)
      .Move(kLeft + 120, kOptionsTop + kOptionsHeight - 420, 2040, kRow);
  auto& start = f.Make<ui::FieldEditControl>(kStartNumber, ui::kNoIndex, &options);
  start.Bind(&ds("dsChequesReceipts"), QM_FIELD(QMFORM, NXTRECEIPT));
  start.ShowButtons(false, false);
  start.set_label_width(0);
  start.Move(kLeft + 2220, kOptionsTop + kOptionsHeight - 420, 1800, kRow);
  // The number is for reading only; it follows NXTRECEIPT of the form source, and the next number
  // is edited in the list instead.
  start.Set(ui::props::kEnabled, false);
  AddSourceCode(options, kSourceCode, kLeft + 4200, kOptionsTop + kOptionsHeight - 420)
      .finder()
      .ViewID = QMSRCE::kRotoId;

  AddButtons(kButtons, kButtonRow);
}

void FormRunScreen::BuildLists() {
  ui::Control& options = control().Item(kOptions);
  AddFormList(options, "dsChequesReceipts");
  deposits_ = &control().Make<ui::ViewGrid>(kDepositList, ui::kNoIndex, &options, ui::ControlKind::kViewList);
  PlaceList(*deposits_, options);
  deposits_->Bind(&ds("dsQMBANK_MAIN"), {QM_FIELD(QMBANK, CNTNEXTDEP), QM_FIELD(QMBANK, DEPNOPREF),
                                         QM_FIELD(QMBANK, DEPSPEC)});
  // Both lists get the same wiring with their own number and specification fields, so both must
  // exist before this loop. The handlers capture the list pointer and the flag by value, as the
  // loop variables are gone when they run.
  for (ui::ViewGrid* list : {forms_, deposits_}) {
    const bool deposit = list == deposits_;
    WireLocationList(
        *list, messages(), deposit ? QM_FIELD(QMBANK, CNTNEXTDEP) : QM_FIELD(QMFORM, NEXTNO),
        deposit ? QM_FIELD(QMBANK, DEPSPEC) : QM_FIELD(QMFORM, FMTFILENME),
        [this, deposit] { ChooseSpecification(deposit); },
        [this, list](int row, int col, const std::string&, const std::string& value) {
          // The old cell text is compared with the new one after trimming, so leaving a cell
          // unchanged, or changing only trimmed blanks, does not mark the locations as modified.
          if (Trimmed(list->FieldText(row, col)) != Trimmed(value)) locations_modified_ = true;
        });
  }
  // The specification may be edited without a special right. The deposit number beside it depends
  // on may_edit_numbers_, which is known only at start-up, so SetUpLists sets that column.
  deposits_->Column(QM_FIELD(QMBANK, DEPSPEC)).editable = true;
}

// ---- Shell hooks

void FormRunScreen::OpenDataSources() {
  try {
    for (const auto& [name, view] : kSources) {
      if (std::string_view(name) == "dsQMPOST") continue;  // only around its commands
      framework::OpenSource(*this, ds(name), kProgram);
    }
    ComposeEntry(true);
  } catch (...) {
    // A source that fails to open must not leave the earlier ones active: all are closed, then the
    // same exception goes on to the caller.
    CloseDataSources();
    throw;
  }
}

// Naming ScreenShell explicitly passes over any check that FormPrintScreen might add in between.
bool FormRunScreen::CheckUISecurity() { return ScreenShell::CheckUISecurity(); }

void FormRunScreen::LocalizeUIControls() {
  ui::Form& f = control();
  LocalizeFileMenuItems();
  f.Item(kMode, 0).Set(ui::props::kCaption, Text(1200, "Che&ques"));
  f.Item(kMode, 1).Set(ui::props::kCaption, Text(1201, "&Receipts"));
  f.Item(kMode, 2).Set(ui::props::kCaption, Text(1202, "&Deposits"));
  f.Item(kUnposted).Set(ui::props::kCaption, Text(1204, "Use unposted batches"));
  f.Item(kByDetail).Set(ui::props::kCaption, Text(1205, "Receipts by Details"));
  f.Item(kStyle, 0).Set(ui::props::kCaption, Text(1285, "Normal"));
  f.Item(kRanges).Set(ui::props::kCaption, Text(1262, "Ranges"));
  f.Item(kOptions).Set(ui::props::kCaption, Text(1263, "Options"));
  f.Item("lblNumber").Set(ui::props::kCaption, Text(1209, "Starting document #"));
  f.Item("APP_Align_Button").Set(ui::props::kCaption, Text(1030, "&Align"));
  f.Item(kBankCode).Set(ui::props::kCaption, Text(1210, "Bank"));
  f.Item(kSourceCode).Set(ui::props::kCaption, Text(1211, "Void/Alignment Source Code"));
  for (const char* boxes : {kBatches, kReferences}) f.Item(boxes, 1).Set(ui::props::kCaption, Text(1213, "To"));
  // The lower reference box gets no caption here: its words depend on the mode, so Arrange sets
  // them.
  f.Item(kBatches, 0).Set(ui::props::kCaption, Text(1212, "Batch from"));
  CaptionPrintButton(f, template_resources().get());
}

void FormRunScreen::InitLayoutTable() {
  ui::Form& f = control();
  AnchorButtons(kButtons);
  for (const char* c : {"pnlType", "pnlCheques", kRanges}) AnchorControl(f.Item(c), 2);
  AnchorControl(f.Item(kOptions), 10);
  AnchorControl(*forms_, 10);
  AnchorControl(*deposits_, 10);
  AnchorControl(f.Item(kSourceCode), 15);
  set_layout_ready(true);
}

void FormRunScreen::CloseDataSources() {
  // This also runs after a failed open, when no run has taken a lock, so UnlockForm has to cope
  // with that.
  UnlockForm();  // the lock never outlives the screen
  DeactivateSources(kSources);
}

void FormRunScreen::ReleaseUIGlobals() {
  deposits_->ClearRows();
  FormPrintScreen::ReleaseUIGlobals();
}

// ---- Start-up and the bank

void FormRunScreen::ScreenStartUp() {
  // While this is set, the handlers for the bank field, the two check boxes and the range boxes do
  // nothing. Each way out of this method has to reset it, as the early return below does, or the
  // screen would stop reacting to input.
  starting_ = true;
  locations_modified_ = false;
  // The rights are read before the first Arrange, because SetUpLists uses may_edit_numbers_ to
  // decide which number columns can be edited.
  may_edit_numbers_ = HasSecurity("QMEDITNO");
  may_cancel_run_ = HasSecurity("QMCHKRUN");
  bank_loaded_ = false;
  Arrange();
  // The run's printer reads the session's company: made once it is open.
  printer_ = std::make_unique<framework::ReportPrinter>(services());
  if (!framework::PrintModule::PrintOk(*printer_)) {
    messages().ShowErrorMsg("", kPrintEngine);
    starting_ = false;
    CloseButton();
    return;
  }
  std::string code;
  try {
    ui::DataSource& bank = ds("dsQMBANK");
    // Command 1 lets the bank view fill in the default bank, whose code is then taken from the
    // record. If this throws, the code stays empty and the screen opens with no bank, its ranges,
    // options and print commands disabled.
    bank.Put(QM_FIELD(QMBANK, PROCESSCMD), Value(1), false);
    bank.Process();
    code = Trimmed(bank.FieldValue(QM_FIELD(QMBANK, BANKCODE)).Text());
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  if (!code.empty()) {
    bank_loaded_ = ReadBank(code);
    Arrange();
  }
  control().Item(kStyle, 0).Set(ui::props::kVisible, mode_ == RunMode::kCheques);
  deposits_->Column(QM_FIELD(QMBANK, CNTNEXTDEP)).caption = Text(1270, "Next Deposit Number");
  deposits_->Column(QM_FIELD(QMBANK, DEPNOPREF)).caption = Text(1271, "Prefix");
  deposits_->Column(QM_FIELD(QMBANK, DEPSPEC)).caption = Text(1272, "Deposit Specification");
  starting_ = false;
  messages().ShowErrors();
}

// Loads a bank by its code and returns whether it could be read; the callers store the answer in
// bank_loaded_ and call Arrange. A failure leaves loaded_bank_ empty, so typing the same code
// again makes a new attempt.
bool FormRunScreen::ReadBank(const std::string& code) {
  const int pointer = desktop().mouse_pointer;
  desktop().mouse_pointer = ui::kPointerHourglass;
  loaded_bank_.clear();
  // Reset before the read, so that the former bank's password demand does not stay behind when the
  // new bank cannot be read.
  password_required_ = false;
  ui::DataSource& main_bank = ds("dsQMBANK_MAIN");
  if (!ReadBankRecord(main_bank, Value(code), &ds("dsQMBANK"))) {
    desktop().mouse_pointer = pointer;
    return false;
  }
  loaded_bank_ = code;
  // The old value is kept because ScreenStartUp calls this with the flag already set; putting back
  // a plain false would wake the handlers in the middle of start-up.
  const bool was = starting_;
  starting_ = true;  // the bank's own read is no typing
  try {
    ds("dsQMBANK").Put(QM_FIELD(QMBANK, BANKCODE), Value(code), false);
    ds("dsQMBANK").Read();
    // The bank's own void source becomes the proposed source code. A failure here is dropped and
    // the bank still counts as loaded, since its main record has been read.
    ds("dsQMSRCE")
        .Put(QM_FIELD(QMSRCE, SRCECODE), main_bank.FieldValue(QM_FIELD(QMBANK, VDSOURCE)), false);
    ds("dsQMSRCE").Read();
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  starting_ = was;
  NoteBankPassword(main_bank);
  desktop().mouse_pointer = pointer;
  return true;
}

void FormRunScreen::BankTyped() {
  const std::string code = Trimmed(ds("dsQMBANK").FieldValue(QM_FIELD(QMBANK, BANKCODE)).Text());
  // Re-entering the loaded bank, say "CCB" over "CCB", neither reads it again nor resets the upper
  // range bound through Arrange.
  if (code.empty() || code == loaded_bank_) return;
  bank_loaded_ = ReadBank(code);
  Arrange();
  messages().ShowErrors();
}

void FormRunScreen::ModeClicked() {
  for (int i = 0; i < 3; ++i) {
    if (control().Item(kMode, i).Get(ui::props::kValue).Bool()) mode_ = static_cast<RunMode>(i);
  }
  Arrange();
}

// Brings the whole screen in line with the mode, the two check boxes and bank_loaded_; whatever
// changes one of these calls it afterwards. Cheques always use the batch range. Receipts and
// deposits use it for unposted batches, and the reference range otherwise.
void FormRunScreen::Arrange() {
  ui::Form& f = control();
  const bool cheques = mode_ == RunMode::kCheques;
  const bool batches = cheques || unposted();
  ShowRange(kBatches, batches);
  ShowRange(kReferences, !batches);
  if (batches) {
    // The upper bound goes back to its top on each call, so one typed earlier is lost when the
    // mode, a check box or the bank changes. The lower bound stays as it was.
    f.Item(kBatches, 1).Set(ui::props::kText, std::string(kTopBatch));
  } else {
    f.Item(kReferences, 1).Set(ui::props::kText, std::string(kTopReference));
  }
  if (cheques) {
    SetShown(kUnposted, false);
    // The box is cleared wherever it is hidden, because by_detail() reads the control itself: a
    // tick left from receipts would otherwise still count. Only posted receipts keep it.
    Check(kByDetail, false);
    SetShown(kByDetail, false);
    f.Item(kStyle, 0).Set(ui::props::kValue, true);
    f.Item(kStyle, 0).Set(ui::props::kVisible, true);
    SetShown("pnlCheques", false);
    f.Item(kReferences, 0).Set(ui::props::kCaption, Msg(kBatchFrom));
    SetUpLists();
    for (const char* c : {"lblNumber", kStartNumber, kSourceCode}) SetShown(c, bank_loaded_);
  } else {
    SetShown("pnlCheques", true);
    f.Item(kStyle, 0).Set(ui::props::kVisible, false);
    SetShown(kUnposted, true);
    if (unposted()) {
      SetUpLists();
      // A starting number is of use only where the run issues numbers: for cheques above, and here
      // for receipts of unposted batches, but not for deposits.
      const bool numbers = mode_ == RunMode::kReceipts && bank_loaded_;
      SetShown("lblNumber", numbers);
      SetShown(kStartNumber, numbers);
      SetShown(kSourceCode, false);
      Check(kByDetail, false);
      SetShown(kByDetail, false);
    } else {
      if (mode_ == RunMode::kReceipts) {
        f.Item(kReferences, 0).Set(ui::props::kCaption, Msg(kReceiptFrom));
        SetShown(kByDetail, true);
      } else {
        f.Item(kReferences, 0).Set(ui::props::kCaption, Msg(kReferenceFrom));
        Check(kByDetail, false);
        SetShown(kByDetail, false);
      }
      SetUpLists();
      for (const char* c : {"lblNumber", kStartNumber, kSourceCode}) SetShown(c, false);
    }
    if (mode_ == RunMode::kReceipts) {
      // Posted receipts are not numbered again, so the next number and prefix are hidden for them.
      // This follows SetUpLists, which arranges the columns of the same list.
      forms_->Column(QM_FIELD(QMFORM, NEXTNO)).visible = unposted();
      forms_->Column(QM_FIELD(QMFORM, PREFIX)).visible = unposted();
    }
    // The finder's kind: the transaction view re-bound when it changes.
    if (!unposted() && bank_loaded_) BindTransactions(TransactionFinder(mode_, by_detail(), loaded_bank_));
  }
  // The button, both menu entries and the align button go together: an entry left enabled would be
  // a way to start a run with no bank loaded.
  for (const char* c : {kRanges, kOptions, "APP_Print_Button", "mnuFile_Print", "popmnuFile_Print",
                        "APP_Align_Button"}) {
    SetEnabledFlag(c, bank_loaded_);
  }
}

// ---- The location lists

void FormRunScreen::SetUpLists() {
  messages().ClearErrors();
  // With no bank, both lists are hidden and FilterLists is not reached, so no empty bank code is
  // searched for and no message about missing locations appears.
  if (!bank_loaded_) {
    forms_->Set(ui::props::kVisible, false);
    deposits_->Set(ui::props::kVisible, false);
    return;
  }
  if (mode_ == RunMode::kDeposits) {
    forms_->Set(ui::props::kVisible, false);
    deposits_->Set(ui::props::kVisible, true);
  } else {
    const bool cheques = mode_ == RunMode::kCheques;
    deposits_->Set(ui::props::kVisible, false);
    forms_->Set(ui::props::kVisible, true);
    // Redrawing is held back while the columns change between the cheque and receipt layouts, and
    // must be turned on again below or the list would stay stale.
    forms_->Set(ui::props::kRedraw, false);
    ArrangeFormColumns(*forms_, kFormCaptions, cheques, "Check Specification",
                       [this](std::int32_t number, const char* fallback) {
                         // A column without a message number, or whose message is empty, takes the
                         // fallback caption, so no heading is left blank for want of a text.
                         std::string caption = number != 0 ? Msg(number) : std::string();
                         return caption.empty() ? std::string(fallback) : caption;
                       });
    forms_->Column(QM_FIELD(QMFORM, NEXTNO)).editable =
        may_edit_numbers_ && (cheques || unposted());
    forms_->Set(ui::props::kRedraw, true);
  }
  deposits_->Column(QM_FIELD(QMBANK, CNTNEXTDEP)).editable = may_edit_numbers_;
  FilterLists();
}

void FormRunScreen::FilterLists() {
  const std::string filter = FormLocationFilter(mode_, loaded_bank_);
  const bool deposits = mode_ == RunMode::kDeposits;
  ui::DataSource& rows = ds(deposits ? "dsQMBANK_MAIN" : "dsChequesReceipts");
  ui::ViewGrid& list = deposits ? *deposits_ : *forms_;
  bool any = false;
  try {
    rows.Browse(filter, true);
    // A first record with a blank bank code counts as none, just like a browse that throws. The
    // message naming the bank then appears and the list is emptied, so rows of the former bank do
    // not stay on view.
    any = rows.GoTop() && !Trimmed(rows.FieldValue(QM_FIELD(QMBANK, BANKCODE)).Text()).empty();
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  if (any) {
    list.Refresh();
    list.SelectRow(1);
  } else {
    list.ClearRows();
    messages().ShowErrorMsg("", kNoLocations, Value(loaded_bank_));
  }
  try {
    // The form source is told the kind of run as the mode's number: 0 for cheques, 1 for receipts,
    // 2 for deposits. This is done for deposits too, although their rows come from the bank
    // source.
    ds("dsChequesReceipts")
        .Put(QM_FIELD(QMFORM, PRINTTYPE), Value(static_cast<std::int32_t>(mode_)), false);
  } catch (const ui::UiException&) {
    errors().Clear();
  }
}

void FormRunScreen::ChooseSpecification(bool deposit) {
  ui::ViewGrid& list = deposit ? *deposits_ : *forms_;
  const char* field = deposit ? QM_FIELD(QMBANK, DEPSPEC) : QM_FIELD(QMFORM, FMTFILENME);
  const int row = list.current_row(), col = list.ColumnOf(field);
  // Rows count from 1, so an empty list, or one with no current row, ends here before a cell is
  // read.
  if (row < 1 || row > list.RowCount()) return;
  const std::string current = host::core::TrimmedBlanksBothEnds(list.FieldText(row, col));
  const std::string chosen =
      ChooseSpecificationFile(desktop(), messages(), kSelectSpecification, current, control().window());
  if (chosen.empty()) return;
  std::string stored;
  // The text to store comes back in stored and may differ from the path chosen. A cancelled choice
  // or a refused file leaves the cell and the modified flag untouched.
  if (!TakeSpecification(messages(), chosen, &stored)) return;
  list.EditCell(row, col, stored);
  // Set directly here, so choosing the same file again also marks the locations as modified,
  // unlike typing the same text into the cell.
  locations_modified_ = true;
}

std::unique_ptr<host::desktop::HostedScreen> MakeFormRunScreen(
    const framework::ScreenRow& row, ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries) {
  // The constructor both builds and initializes, so the caller receives a screen that has been
  // through both steps.
  return std::make_unique<FormRunScreen>(row, desktop, libraries);
}

}  // namespace screens::batch_processing
