// QM1500 Post Batches: the ranges and options of one posting run through
// QM0095, the run, its messages, and the screen closed afterwards.
#include <cstdlib>
#include <string>

#include "QMBANK/layout.h"
#include "QMBCTL/layout.h"
#include "QMPOST/layout.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/ui/field_edit.h"
#include "host/ui/grid.h"
#include "host/ui/names.h"
#include "posting_screens.h"
#include "screen_parts.h"
#include "screens/framework/small_forms.h"
#include "screens/framework/text_routines.h"

namespace screens::posting {

namespace ui = host::ui;
namespace QMBCTL = qm::batch::QMBCTL;
namespace QMBANK = qm::setup::QMBANK;
namespace QMPOST = qm::posting::QMPOST;
using ui::Value;

namespace {

constexpr char kPostButton[] = "APP_Post_Button";
constexpr char kBatchRange[] = "fecQMPOST_BATCHRANGE";
constexpr char kBankRange[] = "fecQMPOST_BANKRANGE";
// Index 0 is the start of a range and 1 its end, matching the index of the field controls in
// Build.
constexpr const char* kBatchFields[2] = {QM_FIELD(QMPOST, BATCHIDFR), QM_FIELD(QMPOST, BATCHIDTO)};
constexpr const char* kBankFields[2] = {QM_FIELD(QMPOST, BANKCODEFR), QM_FIELD(QMPOST, BANKCODETO)};
constexpr int kBatchWidth = 6;
constexpr char kAdjustmentPrefix[] = "P_QMADJ_";
constexpr char kAdjustmentCaption[] = "Adjustment Only";
constexpr char kNoBatches[] = "No batches found to post.";
constexpr char kBatchList[] = "avlcQMBCTL";
// The active batches the list shows, newest last.
std::string ActiveBatches() {
  // The second condition keeps rows with an empty batch number out of the list.
  return framework::TextCondition(QM_FIELD(QMBCTL, ACTIVESW), "=", "A") + " AND " +
         framework::TextCondition(QM_FIELD(QMBCTL, BATCHID), ">", "");
}
// ScreenStartUp takes the last row as the newest batch, so it depends on this order.
constexpr std::int32_t kActiveOrder = 2;
constexpr std::int32_t kNotReady = 21341, kReadyToPost = 21344, kYes = 21310, kNo = 21311;
// Stands in when an update throws but leaves the return code at 0; MakeReady only tests for a
// value other than 0.
constexpr std::int32_t kRefused = 1140;
// The list's columns and their headings in the batch list's words.
struct BatchColumn {
  const char* field;
  const char* heading;
};
constexpr BatchColumn kBatchColumns[] = {
    {QM_FIELD(QMBCTL, BATCHID), "Batch Number"}, {QM_FIELD(QMBCTL, BANKCODE), "Bank"},
    {QM_FIELD(QMBCTL, TEXTDESC), "Description"}, {QM_FIELD(QMBCTL, SWTOPOST), "Ready To Post"},
    {QM_FIELD(QMBCTL, STATUS), "Status"}, {QM_FIELD(QMBCTL, CNTENTRY), "No. of Entries"},
    {QM_FIELD(QMBCTL, TOTDEBIT), "Total Debit"}, {QM_FIELD(QMBCTL, TOTCREDIT), "Total Credit"},
};
constexpr char kInvalidKey[] = "Invalid command parameter: ";
constexpr char kWarningText[] =
    "This function will post batch entries in the range of batches selected, and update the "
    "Quillmark.";
// The batch control view's batch field, the finder's pick.
constexpr std::int32_t kBatchIdField = 1;

// Geometry in twips.
constexpr double kWidth = 10440, kLeft = 120, kInner = 10200;
constexpr double kPanelTop = 120, kPanelHeight = 720;
constexpr double kRangesTop = 960, kRangesHeight = 1290;
constexpr double kReconcileTop = 2370, kReconcileHeight = 1290;
constexpr double kBatchListTop = 3780, kBatchListHeight = 2100;
constexpr double kButtonTop = 6000, kButtonWidth = 1200, kButtonHeight = 360;
constexpr double kHeight = kButtonTop + kButtonHeight + 120;
constexpr double kRowHeight = 300, kLabelWidth = 1800, kBoxWidth = 2100;
// The start column begins at 120 + 120 = 240, and the end column at 240 + 1800 + 2100 + 240 =
// 4380.
constexpr double kFromLeft = kLeft + 120, kToLeft = kFromLeft + kLabelWidth + kBoxWidth + 240;

// A number of zeros only, such as "000000", counts as blank, as does an empty text.
bool Blank(const std::string& text) { return text.find_first_not_of(" 0") == std::string::npos; }

}  // namespace

// Splits the key the screen is opened with. "P_QMADJ_000042_BANK1" gives the adjustment kind,
// batch "000042" and bank "BANK1". An empty key, or another one starting with "P_", keeps the
// default kind; anything else is invalid.
PostKey ParsePostKey(std::string_view key) {
  PostKey k;
  if (key.empty()) return k;
  if (key.substr(0, 2) != "P_") {
    k.kind = PostKey::Kind::kInvalid;
    return k;
  }
  if (key.substr(2, 5) == "QMADJ") {
    k.kind = PostKey::Kind::kAdjustment;
    // The size check keeps substr within the text: a key that stops after "P_QMADJ" yields an
    // empty batch and bank.
    const std::string_view rest = key.size() > 8 ? key.substr(8) : std::string_view();
    k.batch = std::string(rest.substr(0, kBatchWidth));
    // One character after the six of the batch is skipped as the separator, so the bank starts at
    // position 7.
    k.bank = rest.size() > kBatchWidth + 1 ? std::string(rest.substr(kBatchWidth + 1)) : "";
  }
  return k;
}

// Turns the chosen option into the value of SWRECON. The values cross over: outside an adjustment
// kZero is 1 and kAll is 2, while for an adjustment kAll is 3 and kZero is 4.
std::int16_t ReconcileSwitch(ReconcileOption option, bool adjustment) {
  switch (option) {
    case ReconcileOption::kNone:
      return 0;
    case ReconcileOption::kZero:
      return adjustment ? 4 : 1;
    case ReconcileOption::kAll:
      return adjustment ? 3 : 2;
  }
  return 0;
}

PostBatchesScreen::PostBatchesScreen(const framework::ScreenRow& row, ui::Desktop& desktop,
                                     const host::services::LanguageLibraries& libraries)
    : NamedWindowScreen(row, desktop, libraries, "QMPOST") {
  // Has to come before Initialize, since the hooks use posting_, list_ and the named controls.
  Build();
  Initialize();
}

void PostBatchesScreen::Build() {
  ui::Form& f = control();
  set_design_size(static_cast<float>(kWidth), static_cast<float>(kHeight));
  f.Move(0, 0, kWidth, kHeight);
  posting_ = &f.Make<ui::DataSource>("dsQMPOST", ui::kNoIndex, nullptr);
  posting_->Set(ui::props::kViewID, "QM0095");

  ui::Control& panel = f.Add(ui::ControlKind::kPictureBox, "pnlMessage");
  panel.Move(kLeft, kPanelTop, kInner, kPanelHeight);
  f.Add(ui::ControlKind::kImage, "Image1", ui::kNoIndex, &panel).Move(kLeft + 60, kPanelTop + 60, 480, 480);
  f.Add(ui::ControlKind::kLabel, "lblWarning1", ui::kNoIndex, &panel)
      .Move(kLeft + 660, kPanelTop + 60, kInner - 720, 270);
  f.Add(ui::ControlKind::kLabel, "lblWarning2", ui::kNoIndex, &panel)
      .Move(kLeft + 660, kPanelTop + 330, kInner - 720, 330);

  ui::Control& ranges = f.Add(ui::ControlKind::kFrame, "frameRanges");
  ranges.Move(kLeft, kRangesTop, kInner, kRangesHeight);
  f.Add(ui::ControlKind::kLabel, "lblFrom", ui::kNoIndex, &ranges)
      .Move(kFromLeft + kLabelWidth, kRangesTop + 270, kBoxWidth, kRowHeight);
  f.Add(ui::ControlKind::kLabel, "lblTo", ui::kNoIndex, &ranges)
      .Move(kToLeft, kRangesTop + 270, kBoxWidth, kRowHeight);
  // Places the two fields of one range side by side. Only the first has a caption, so only it
  // needs the label width; the second lines up under lblTo.
  const auto range_row = [&](const char* name, const char* const fields[2], double top) {
    for (int i = 0; i < 2; ++i) {
      auto& fe = f.Make<ui::FieldEditControl>(name, i, &ranges);
      fe.Bind(posting_, fields[i]);
      fe.ShowButtons(true, false);
      if (i == 0) {
        fe.set_label_width(kLabelWidth);
        fe.Move(kFromLeft, top, kLabelWidth + kBoxWidth, kRowHeight);
      } else {
        fe.Move(kToLeft, top, kBoxWidth, kRowHeight);
      }
    }
  };
  range_row(kBatchRange, kBatchFields, kRangesTop + 570);
  range_row(kBankRange, kBankFields, kRangesTop + 900);
  for (int i = 0; i < 2; ++i) {
    auto& batch = static_cast<ui::FieldEditControl&>(f.Item(kBatchRange, i));
    batch.On(ui::events::kLostFocus, [this, i](ui::Event&) {
      // "42" reads "000042" once the field is left.
      const std::string typed = posting_->FieldValue(kBatchFields[i]).Text();
      const std::string padded = framework::ZeroPad(typed, kBatchWidth);
      // A number already six characters long is not put again, so leaving the field causes no
      // needless change.
      if (padded == typed) return;
      try {
        posting_->Put(kBatchFields[i], Value(padded), true);
      } catch (const ui::UiException&) {
        errors().Clear();
        messages().ShowErrors();
      }
    });
    batch.On(ui::events::kButtonClick, [this, i](ui::Event& e) {
      if (e.args.empty() || e.args[0].Int() != ui::kButtonFinder) return;
      // The finder lists the active batches.
      ui::Finder& finder = static_cast<ui::FieldEditControl&>(control().Item(kBatchRange, i)).finder();
      finder.ViewID = QMBCTL::kRotoId;
      // The filter, order and returned field are set on each finder click, before the finder uses
      // them.
      finder.Filter = ui::FilterEquals(QM_FIELD(QMBCTL, ACTIVESW), "A");
      finder.Order = 2;
      finder.ReturnFieldIDs = {kBatchIdField};
    });
    batch.On(ui::events::kError, [this](ui::Event&) { messages().ShowErrors(); });
    auto& bank = static_cast<ui::FieldEditControl&>(f.Item(kBankRange, i));
    bank.On(ui::events::kButtonClick, [this, i](ui::Event& e) {
      if (e.args.empty() || e.args[0].Int() != ui::kButtonFinder) return;
      static_cast<ui::FieldEditControl&>(control().Item(kBankRange, i)).finder().ViewID =
          QMBANK::kRotoId;
    });
    bank.On(ui::events::kError, [this, i](ui::Event&) { BankLeft(i); });
  }

  ui::Control& reconcile = f.Add(ui::ControlKind::kFrame, "frameReconcile");
  reconcile.Move(kLeft, kReconcileTop, kInner, kReconcileHeight);
  const char* options[] = {"optNone", "optAll", "optZero"};
  for (int i = 0; i < 3; ++i) {
    ui::Control& o = f.Add(ui::ControlKind::kOptionButton, options[i], ui::kNoIndex, &reconcile);
    // The options stand 300 twips apart, at 2670, 2970 and 3270.
    o.Move(kLeft + 240, kReconcileTop + 300 + 300.0 * i, 2700, kRowHeight);
    const bool none = i == 0;
    // Locking goes with reconciling: choosing optNone clears and disables the check box, the other
    // two enable it. A user without the lock right finds it disabled whatever is chosen.
    o.On(ui::events::kClick, [this, none](ui::Event&) {
      if (!lock_right_) return;
      if (none) control().Item("chkLock").Set(ui::props::kValue, 0);
      EnableControl(*this, "chkLock", !none);
    });
  }
  f.Item("optNone").Set(ui::props::kValue, true);
  f.Add(ui::ControlKind::kCheckBox, "chkLock", ui::kNoIndex, &reconcile)
      .Move(kLeft + 5000, kReconcileTop + 300, 3600, kRowHeight);

  BuildList();

  ui::Control& post = f.Add(ui::ControlKind::kCommandButton, kPostButton);
  post.Move(kLeft, kButtonTop, kButtonWidth, kButtonHeight);
  post.On(ui::events::kClick, [this](ui::Event&) { SaveButton(); });
  f.Item(framework::kCloseButton)
      .Move(kLeft + kInner - kButtonWidth, kButtonTop, kButtonWidth, kButtonHeight);
}

void PostBatchesScreen::BuildList() {
  ui::Form& f = control();
  batches_ = &f.Make<ui::DataSource>("dsQMBCTL", ui::kNoIndex, nullptr);
  batches_->Set(ui::props::kViewID, QMBCTL::kRotoId);
  list_ = &f.Make<ui::ViewGrid>(kBatchList, ui::kNoIndex, nullptr, ui::ControlKind::kViewList);
  list_->Move(kLeft, kBatchListTop, kInner, kBatchListHeight);
  std::vector<std::string> fields;
  for (const BatchColumn& c : kBatchColumns) fields.emplace_back(c.field);
  list_->Bind(batches_, fields);
  for (const BatchColumn& c : kBatchColumns) {
    // Nothing is typed in this list; the one change made through it is the ready switch, in
    // MakeReady.
    list_->Column(c.field).editable = false;
    list_->Column(c.field).caption = c.heading;
  }
  // Replaces the text of two columns as they are drawn: args[0] is the row, args[2] the text to
  // show and args[3] the field. The stored values stay as they are, so Ready can still read the
  // switch as a number.
  list_->On(ui::events::kCellText, [this](ui::Event& e) {
    if (e.args.size() < 4) return;
    const int row = e.args[0].Int();
    const std::string field = e.args[3].Text();
    const bool ready = Ready(row);
    if (field == QM_FIELD(QMBCTL, SWTOPOST)) {
      e.args[2] = Value(messages().GetMsg(ready ? kYes : kNo));
    } else if (field == QM_FIELD(QMBCTL, STATUS)) {
      // The ready switch wins over the stored status, so a ready batch shows the ready text
      // whatever its status says.
      e.args[2] = Value(ready ? messages().GetMsg(kReadyToPost) : StatusText(e.args[2].Text()));
    }
  });
  // A click on a batch makes it the range to post.
  list_->On(ui::events::kCellClick, [this](ui::Event& e) {
    // In adjustment mode the batch is fixed by the key, and a click must not change it.
    if (e.args.empty() || adjustment_mode()) return;
    PickBatch(e.args[0].Int());
  });
}

// Gives the view's text for a stored status number. The texts are fetched on first use and kept;
// if fetching fails the list stays empty, the stored value is shown and the next call tries again.
std::string PostBatchesScreen::StatusText(const std::string& stored) {
  if (statuses_.empty()) {
    try {
      statuses_ = batches_->Presentation(QM_FIELD(QMBCTL, STATUS)).list;
    } catch (const ui::UiException&) {
      errors().Clear();
    }
  }
  // Text that is not a number reads as 0 here and is looked up as status 0.
  const long value = std::strtol(host::core::Trimmed(stored).c_str(), nullptr, 10);
  for (const auto& [v, text] : statuses_)
    if (v == value) return text;
  return stored;
}

// Reads the switch from the list's own text, not from the data source, so a row must be read again
// after its batch changes. An empty text means not ready.
bool PostBatchesScreen::Ready(int row) const {
  const std::string& text = list_->FieldText(row, list_->ColumnOf(QM_FIELD(QMBCTL, SWTOPOST)));
  return !text.empty() && std::strtol(text.c_str(), nullptr, 10) != 0;
}

// Puts the row's batch and bank at both ends of the ranges, so a click on batch 000042 offers
// 000042 to 000042. A row without a batch number changes nothing.
void PostBatchesScreen::PickBatch(int row) {
  const std::string batch =
      host::core::Trimmed(list_->FieldText(row, list_->ColumnOf(QM_FIELD(QMBCTL, BATCHID))));
  const std::string bank =
      host::core::Trimmed(list_->FieldText(row, list_->ColumnOf(QM_FIELD(QMBCTL, BANKCODE))));
  if (batch.empty()) return;
  for (int i = 0; i < 2; ++i) {
    try {
      posting_->Put(kBatchFields[i], Value(batch), true);
      posting_->Put(kBankFields[i], Value(bank), true);
    } catch (const ui::UiException&) {
      // A refusal at one end does not stop the other end from being tried.
      errors().Clear();
    }
  }
}

void PostBatchesScreen::LoadList() {
  // Totals show three decimals in a multicurrency company and two otherwise.
  const int decimals = main().company().multicurrency ? 3 : 2;
  for (const char* amount : {QM_FIELD(QMBCTL, TOTDEBIT), QM_FIELD(QMBCTL, TOTCREDIT)})
    list_->SetColumnDecimals(list_->ColumnOf(amount), decimals);
  try {
    batches_->Set(ui::props::kOrder, kActiveOrder);
    batches_->Browse(ActiveBatches(), true);
    list_->Refresh();
  } catch (const ui::UiException&) {
    errors().Clear();
    // After a failed browse no old rows may stay on show, as they could still be clicked.
    list_->ClearRows();
  }
}

// Finds the list row of the batch to post. Rows count from 1, so 0 is free to mean that the range
// spans more than one batch or that the batch is not in the list.
int PostBatchesScreen::RangeRow() const {
  const std::string from = posting_->FieldValue(QM_FIELD(QMPOST, BATCHIDFR)).Text();
  if (from != posting_->FieldValue(QM_FIELD(QMPOST, BATCHIDTO)).Text()) return 0;
  for (int r = 1; r <= list_->RowCount(); ++r)
    if (list_->FieldText(r, list_->ColumnOf(QM_FIELD(QMBCTL, BATCHID))) == from) return r;
  return 0;
}

// Returns true when posting may go on. Only a single listed batch that is not ready leads to a
// question; a wider range or an unlisted batch passes without one.
bool PostBatchesScreen::MakeReady() {
  const int row = RangeRow();
  if (row == 0 || Ready(row)) return true;
  const std::string batch = list_->FieldText(row, list_->ColumnOf(QM_FIELD(QMBCTL, BATCHID)));
  if (messages().AskYesNo(messages().GetMsg(kNotReady, Value(batch))) != ui::kAnswerYes) return false;
  std::int32_t code = 0;
  try {
    // The data source has to stand on this row before the switch is put, or the update would reach
    // another batch.
    if (!list_->SelectRow(row)) return false;
    batches_->Put(QM_FIELD(QMBCTL, SWTOPOST), Value(1), false);
    batches_->Update();
    code = batches_->LastReturnCode();
  } catch (const ui::UiException&) {
    code = batches_->LastReturnCode() != 0 ? batches_->LastReturnCode() : kRefused;
  }
  // Read again after success and refusal alike, so the list shows what is stored and not what was
  // attempted.
  list_->ReadRow(row);
  if (code == 0) return true;
  // The view's refusal says why the batch cannot be made ready.
  messages().ShowErrors();
  return false;
}

bool PostBatchesScreen::CheckUISecurity() {
  if (!ScreenShell::CheckUISecurity()) return false;
  // Either of the two rights is enough to lock. The result is kept for the option buttons' click
  // handler.
  lock_right_ = HasSecurity("**ADMIN**") || HasSecurity("QMLOCKR");
  return true;
}

void PostBatchesScreen::InitControlStates() {
  ScreenShell::InitControlStates();
  HideItems(*this, {"mnuFile_Import", "mnuFile_Export", "mnuFile_PrintSetup", "mnuFile_Print",
                    "mnuFile_s1", "mnuFile_s2", "mnuFile_s3"});
  // The screen starts with optNone chosen, for which locking does not apply.
  EnableControl(*this, "chkLock", false);
}

void PostBatchesScreen::LocalizeUIControls() {
  const auto s = screen_resources();
  if (s == nullptr) return;
  ui::Form& f = control();
  f.Item("lblWarning1").Set(ui::props::kCaption, s->GetResString(1211));
  f.Item("lblWarning2").Set(ui::props::kCaption, std::string(kWarningText));
  f.Item("frameRanges").Set(ui::props::kCaption, s->GetResString(1212));
  f.Item("frameReconcile").Set(ui::props::kCaption, s->GetResString(1213));
  f.Item("optNone").Set(ui::props::kCaption, s->GetResString(1219));
  f.Item("optAll").Set(ui::props::kCaption, s->GetResString(1218));
  f.Item("optZero").Set(ui::props::kCaption, s->GetResString(1220));
  f.Item("chkLock").Set(ui::props::kCaption, s->GetResString(1224));
  f.Item("lblFrom").Set(ui::props::kCaption, s->GetResString(1225));
  f.Item("lblTo").Set(ui::props::kCaption, s->GetResString(1226));
  // Only index 0 gets a caption; the end fields have no room for a label.
  f.Item(kBatchRange, 0).Set(ui::props::kCaption, s->GetResString(1227));
  f.Item(kBankRange, 0).Set(ui::props::kCaption, s->GetResString(1228));
  f.Item(kPostButton).Set(ui::props::kCaption, s->GetResString(1028));
}

void PostBatchesScreen::ClearScreenCaptions() {
  ScreenShell::ClearScreenCaptions();
  for (const char* c : {"lblWarning1", "lblWarning2", "frameRanges", "frameReconcile", "optNone",
                        "optAll", "optZero", "chkLock", "lblFrom", "lblTo", kPostButton}) {
    control().Item(c).Set(ui::props::kCaption, std::string());
  }
}

void PostBatchesScreen::InitLayoutTable() {
  AnchorControl(control().Item(framework::kCloseButton), 15);
  AnchorControl(control().Item(kPostButton), 12);
  for (const char* c : {"pnlMessage", "frameRanges", "frameReconcile"}) {
    AnchorControl(control().Item(c), 2);
  }
  // Set last, once each anchored control has been registered.
  set_layout_ready(true);
}

void PostBatchesScreen::ReleaseUIGlobals() {
  // qmDoSave disables Close during some runs, and while it is disabled nothing is unloaded.
  if (!control().Item(framework::kCloseButton).Get(ui::props::kEnabled).Bool()) return;
  main().MainUnload();
}

// Prepares the run in a fixed order: posting lock, key, ranges, list and then the collected
// messages. A lock that is not passed, an invalid key or an empty list with no range each close
// the screen.
void PostBatchesScreen::ScreenStartUp() {
  if (!framework::PassPostingLock(services(), &control(), wait_pause)) {
    CloseButton();
    return;
  }
  key_ = ParsePostKey(ObjectKey);
  if (key_.kind == PostKey::Kind::kInvalid) {
    messages().ShowErrorMsg(kInvalidKey + ObjectKey);
    CloseButton();
    return;
  }
  // Catches per field, so one refused value does not keep the others from being set.
  const auto put = [this](const char* field, const Value& value) {
    try {
      posting_->Put(field, value, true);
    } catch (const ui::UiException&) {
      errors().Clear();  // the view's message is shown below
    }
  };
  if (adjustment_mode()) {
    // The one batch and its bank, fixed.
    for (int i = 0; i < 2; ++i) {
      put(kBatchFields[i], Value(key_.batch));
      put(kBankFields[i], Value(key_.bank));
      EnableControl(*this, kBatchRange, false, i);
      EnableControl(*this, kBankRange, false, i);
    }
    // The mode is known only once the key is parsed, so this caption replaces the general one
    // here.
    control().Item("optZero").Set(ui::props::kCaption, std::string(kAdjustmentCaption));
  } else {
    // The view fills the range of ready batches.
    put(QM_FIELD(QMPOST, SWGETRANGE), Value(1));
  }
  LoadList();
  // A blank start means the view found no ready batch to fill the range with. An adjustment is
  // left out because its range comes from the key.
  if (!adjustment_mode() && Blank(posting_->FieldValue(QM_FIELD(QMPOST, BATCHIDFR)).Text())) {
    // The view's own complaint gives way to the plain one.
    messages().ClearErrors();
    if (list_->RowCount() == 0) {
      messages().ShowErrorMsg(kNoBatches);
      CloseButton();
      return;
    }
    // No batch is ready: the newest batch is offered, and Post asks to
    // make it ready.
    list_->SelectRow(list_->RowCount());
    PickBatch(list_->RowCount());
  }
  messages().ShowErrors();
}

// optNone is not asked for: it is the result when neither of the other two is set.
ReconcileOption PostBatchesScreen::Chosen() const {
  if (control().Item("optAll").Get(ui::props::kValue).Bool()) return ReconcileOption::kAll;
  if (control().Item("optZero").Get(ui::props::kValue).Bool()) return ReconcileOption::kZero;
  return ReconcileOption::kNone;
}

void PostBatchesScreen::BankLeft(int index) {
  // The view refused the bank: its message, and the field cleared.
  messages().ShowErrors();
  try {
    posting_->Put(kBankFields[index], Value(std::string()), false);
  } catch (const ui::UiException&) {
    errors().Clear();
  }
}

void PostBatchesScreen::qmDoSave() {
  // One screen posts once; a second call while the run is going or after it does nothing.
  if (posted_) return;
  // A batch chosen from the list that is not ready is made ready first, or
  // nothing is posted.
  if (!adjustment_mode() && !MakeReady()) return;
  // Set only after MakeReady, so answering No there leaves the screen open for another try. From
  // here on the screen closes at the end, even if the run fails.
  posted_ = true;
  const ReconcileOption option = Chosen();
  ui::Control& close = control().Item(framework::kCloseButton);
  const bool hold_close = adjustment_mode() && option != ReconcileOption::kNone;
  if (hold_close) close.Set(ui::props::kEnabled, false);
  {
    Hourglass busy(desktop());
    try {
      // The switches must be in the view before Process, which reads them for the run. A refused
      // one throws and skips the run, and its message is shown below.
      posting_->Put(QM_FIELD(QMPOST, SWLOCKTR),
                    Value(control().Item("chkLock").Get(ui::props::kValue).Int() != 0), true);
      posting_->Put(QM_FIELD(QMPOST, SWRECON),
                    Value(ReconcileSwitch(option, adjustment_mode())), true);
      posting_->Put(QM_FIELD(QMPOST, SWADJBATCH), Value(adjustment_mode()), true);
      posting_->Process();
    } catch (const ui::UiException&) {
      // The view's messages say why; they are shown below.
      errors().Clear();
    }
    // What the run put on the session's list, its summary among them.
    messages().ShowErrors();
  }
  // Enabled before closing, because ReleaseUIGlobals returns without unloading while this button
  // is disabled.
  if (hold_close) close.Set(ui::props::kEnabled, true);
  CloseButton();
}

std::unique_ptr<host::desktop::HostedScreen> MakePostBatchesScreen(
    const framework::ScreenRow& row, ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries) {
  return std::make_unique<PostBatchesScreen>(row, desktop, libraries);
}

}  // namespace screens::posting
