/*
 * Lets the user pick a range of banks, mark some of them in a list and clear their bank services
 * data. A change to either end of the range leads to LoadBankRange, which filters the bank source
 * and fills in missing dates. The Clear button's qmDoSave counts the marks, asks when some banks
 * are left out, and hands over to ReadBanks, which locks each marked bank, runs bsClear on it and
 * unlocks it. The list and these walks share the dsQMBANK source, so a walk moves the record under
 * the list, which must be refreshed afterwards. The started_ flag holds loading back until both
 * ends of the range have their first values.
 */
#include "bank_services_screen.h"

#include <utility>

#include "QMBANK/layout.h"
#include "QMCLRE/layout.h"
#include "QMRECBS/layout.h"
#include "bank_range.h"
#include "screens/framework/field_names.h"
#include "host/ui/field_edit.h"
#include "screens/framework/resource_locks.h"

namespace screens::clearing {

namespace ui = host::ui;
namespace QMBANK = qm::setup::QMBANK;
namespace QMCLRE = qm::transactions::QMCLRE;
namespace QMRECBS = qm::activation::QMRECBS;
namespace core = host::core;
using framework::kSaveButton;
using ui::Value;

namespace {

// Geometry in twips (design size 8490 x 5970).
constexpr double kBsFormWidth = 8490, kBsFormHeight = 5970;
constexpr double kBsLeft = 120, kBsWidth = kBsFormWidth - 240;
constexpr double kBsRangeTop = 120, kBsRangeHeight = 1080;
// The positions stack downwards: the list starts at 120 + 1080 + 120 = 1320 and the buttons at
// 1320 + 3900 + 240 = 5460. The buttons end at 5820, inside the form height of 5970, so a taller
// list needs a taller form.
constexpr double kBsListTop = kBsRangeTop + kBsRangeHeight + 120, kBsListHeight = 3900;
constexpr double kBsButtonTop = kBsListTop + kBsListHeight + 240, kBsButtonWidth = 1200,
                 kBsButtonHeight = 360;
constexpr double kBsRowHeight = 300;

// One list column. The typed flag becomes the column's editable property; the CLEARBANK column has
// it false because a click flips that switch instead of text being typed.
struct BsColumnRow {
  const char* field;
  const char* caption;
  double width;
  bool typed;
};
constexpr BsColumnRow kBsColumns[] = {
    {QM_FIELD(QMBANK, CLEARBANK), "Clear", 45, false},
    {QM_FIELD(QMBANK, BANKCODE), "Bank Code", 100, false},
    {QM_FIELD(QMBANK, BANKNAME), "Bank Name", 175, false},
    {QM_FIELD(QMBANK, CLRBSFROM), "Clear From", 100, true},
    {QM_FIELD(QMBANK, CLRBSTO), "Clear To", 100, true},
};
// Turns the widths of the table above into the list's units. They add up to 520, so the columns
// take 7800 of the list's 8250.
constexpr double kBsColumnScale = 15;

constexpr std::int32_t kBsCommandClear = 1;
constexpr std::int32_t kBsMsgClearingError = 22502, kBsMsgNotAllBanks = 22512,
                       kBsMsgBankTableUnread = 22513;
// The clear-from date a bank without one shows and keeps.
constexpr core::Date kBsEarliestFrom{19800101};

// The range's two records: From on the range data source, To on its twin.
constexpr const char* kBsRangeSources[] = {"dsQMBANK_RANGE", "dsQMBANK_RANGETO"};

}  // namespace

BankServicesClearScreen::BankServicesClearScreen(const framework::ScreenRow& row,
                                                 ui::Desktop& desktop,
                                                 const host::services::LanguageLibraries& libraries)
    : ClearingScreen(row, desktop, libraries) {
  Build();
  Initialize();
}

void BankServicesClearScreen::Build() {
  ui::Form& f = control();
  for (const char* p : {ui::props::kWidth, ui::props::kScaleWidth}) f.Set(p, kBsFormWidth);
  for (const char* p : {ui::props::kHeight, ui::props::kScaleHeight}) f.Set(p, kBsFormHeight);
  AddDataSources({{"dsQMRECBS", QMRECBS::kScreenRotoId},
                  {"dsQMBANK", QMBANK::kRotoId},
                  {kBsRangeSources[0], QMBANK::kRotoId},
                  {kBsRangeSources[1], QMBANK::kRotoId},
                  {"dsQMCLRE", QMCLRE::kRotoId}});
  ui::Control& range = f.Add(ui::ControlKind::kFrame, "frameRange");
  range.Move(kBsLeft, kBsRangeTop, kBsWidth, kBsRangeHeight);
  // One pass builds a range end and an option button together, though the two are unrelated: index
  // 0 is From and the first clear type, index 1 is To and the history type. The From label starts
  // at 270 and the To label at 3070.
  for (int i = 0; i < 2; ++i) {
    const double x = kBsLeft + 150 + i * 2800;
    f.Add(ui::ControlKind::kLabel, i == 0 ? "lblFrom" : "lblTo", ui::kNoIndex, &range)
        .Move(x, kBsRangeTop + 300, 500, kBsRowHeight);
    auto& fe = f.Make<ui::FieldEditControl>("fecQMBSZQ_RANGE", i, &range);
    fe.Bind(&ds(kBsRangeSources[i]), QM_FIELD(QMBANK, BANKCODE));
    fe.ShowButtons(true, false);  // a range names banks, it makes none
    fe.set_label_width(0);
    fe.Move(x + 500, kBsRangeTop + 270, 2200, kBsRowHeight);
    fe.On(ui::events::kError, [this](ui::Event&) { messages().ShowErrors(); });
    // Only a field change of the bank code reloads the list; other record events of the range
    // source are ignored. Focus then moves to the list, ready for marking.
    ds(kBsRangeSources[i]).On(ui::events::kOnRecordChanged, [this](ui::Event& e) {
      if (e.args.size() < 2 || e.args[0].Int() != ui::kReasonField ||
          e.args[1].Text() != QM_FIELD(QMBANK, BANKCODE))
        return;
      LoadBankRange();
      control().SetFocus(*list_);
    });
    ui::Control& option = f.Add(ui::ControlKind::kOptionButton, "optClearType", i, &range);
    option.Move(kBsLeft + 5650, kBsRangeTop + 240 + i * 360, 2350, kBsRowHeight);
    option.Set(ui::props::kValue, i == 0);
    // The choice is kept here and read only when bsClear fills in the process view, so it can
    // change up to the run without reloading the list.
    option.On(ui::events::kClick, [this, i](ui::Event&) { from_history_ = i == 1; });
  }
  f.Add(ui::ControlKind::kPeriodPicker, "lPeriod").Move(kBsLeft, kBsButtonTop, 1, 1);

  list_ = &f.Make<ui::ViewGrid>("avlcQMBSZQ", ui::kNoIndex, nullptr);
  list_->Move(kBsLeft, kBsListTop, kBsWidth, kBsListHeight);
  std::vector<std::string> fields;
  for (const BsColumnRow& c : kBsColumns) fields.emplace_back(c.field);
  list_->Bind(&ds("dsQMBANK"), fields);
  list_->On(ui::events::kCellText, [](ui::Event& e) { ShowSwitch(e); });
  // A key other than space arms no_toggle_, and the next click event on the CLEARBANK cell then
  // clears the flag without flipping the switch. Space leaves the flag alone, so it can still
  // toggle.
  list_->On(ui::events::kKeyPress, [this](ui::Event& e) {
    if (!e.args.empty() && e.args[0].Int() != ui::kKeySpace) no_toggle_ = true;
  });
  list_->On(ui::events::kCellClick, [this](ui::Event& e) {
    if (e.args.size() < 3 || e.args[2].Text() != QM_FIELD(QMBANK, CLEARBANK)) return;
    const bool toggle = !no_toggle_;
    no_toggle_ = false;
    if (!toggle) return;
    try {
      ToggleSwitch(ds("dsQMBANK"), QM_FIELD(QMBANK, CLEARBANK));
    } catch (const ui::UiException&) {
      messages().ShowErrors();
    }
    // Reads the row back after a failed toggle too, so the cell shows what the record holds.
    list_->ReadRow(e.args[0].Int());
  });

  ui::Control& save = f.Add(ui::ControlKind::kCommandButton, kSaveButton);
  save.Move(kBsLeft, kBsButtonTop, kBsButtonWidth, kBsButtonHeight);
  f.Item(framework::kCloseButton)
      .Move(kBsLeft + kBsWidth - kBsButtonWidth, kBsButtonTop, kBsButtonWidth, kBsButtonHeight);
}

// ---- Hooks

void BankServicesClearScreen::StartUIApp() {
  if (!SharedStart()) return;
  InitBankServicesClear();
}

void BankServicesClearScreen::InitControlStates() {
  ScreenShell::InitControlStates();
  HideFileItems();
  // The period picker is built at 1 by 1 twip and hidden here; the lookup may find nothing, hence
  // the null check.
  if (framework::ACCPACControl* w = UIAppControls().Find("lPeriod"); w != nullptr)
    w->SetUIVisibleFlag(false);
}

void BankServicesClearScreen::LocalizeUIControls() {
  // Each row pairs a control name and index with a text number and its English caption. The index
  // decides which Item lookup is used, so a control without one must carry kNoIndex. The print
  // menu items take the Clear button's caption.
  const std::pair<std::pair<const char*, int>, std::pair<std::int32_t, const char*>> own[] = {
      {{"frameRange", ui::kNoIndex}, {1208, "Bank Range to Clear"}},
      {{"lblFrom", ui::kNoIndex}, {1202, "From"}},
      {{"lblTo", ui::kNoIndex}, {1203, "To"}},
      {{"optClearType", 0}, {1217, "Clear From Quillmark"}},
      {{"optClearType", 1}, {1218, "Clear From History"}},
      {{kSaveButton, ui::kNoIndex}, {1205, "C&lear"}},
      {{"mnuFile_Print", ui::kNoIndex}, {1205, "C&lear"}},
      {{"popmnuFile_Print", ui::kNoIndex}, {1205, "C&lear"}},
  };
  for (const auto& [at, text] : own) {
    ui::Control& c = at.second == ui::kNoIndex ? control().Item(at.first)
                                               : control().Item(at.first, at.second);
    c.Set(ui::props::kCaption, Text(text.first, text.second));
  }
  LocalizeFileItems();
}

void BankServicesClearScreen::InitLayoutTable() {
  // Keeps the controls from being anchored a second time when this hook runs again.
  if (layout_ready()) return;
  for (const auto& [name, flags] : {std::pair{framework::kCloseButton, 15},
                                    std::pair{"frameRange", 2}, std::pair{"avlcQMBSZQ", 10},
                                    std::pair{kSaveButton, 12}})
    AnchorControl(control().Item(name), flags);
  set_layout_ready(true);
}

// The marks and dates changed in the list are kept in the bank records
// before the screen's views go.
void BankServicesClearScreen::CloseDataSources() {
  try {
    ui::DataSource& banks = ds("dsQMBANK");
    // Posting must come before the Deactivate below, while the source is still active. An error is
    // shown but does not stop the sources from being closed.
    if (banks.active()) banks.Post();
  } catch (const ui::UiException&) {
    messages().ShowErrors();
  }
  Deactivate({"dsQMRECBS", "dsQMBANK", kBsRangeSources[0], kBsRangeSources[1], "dsQMCLRE"});
}

// ---- The range and the list

void BankServicesClearScreen::InitBankServicesClear() {
  for (const BsColumnRow& c : kBsColumns) {
    ui::GridColumn& column = list_->Column(c.field);
    column.caption = c.caption;
    column.width = c.width * kBsColumnScale;
    column.editable = c.typed;
  }
  list_->Set(ui::props::kAllowAdd, false);
  try {
    ui::DataSource& banks = ds("dsQMBANK");
    banks.Browse("", true);
    // The first and last bank of the table become the starting range. With no banks both moves
    // fail and the two ends are left as they were.
    if (banks.GoTop())
      ds(kBsRangeSources[0])
          .Put(QM_FIELD(QMBANK, BANKCODE), banks.FieldValue(QM_FIELD(QMBANK, BANKCODE)), true);
    if (banks.GoBottom())
      ds(kBsRangeSources[1])
          .Put(QM_FIELD(QMBANK, BANKCODE), banks.FieldValue(QM_FIELD(QMBANK, BANKCODE)), true);
  } catch (const ui::UiException& e) {
    messages().PutErrorMsg(e.error().description);
  }
  messages().ShowErrors();
  // Set only after both ends are in place, so record events raised by the puts above cannot load a
  // half-filled range. The single load follows here.
  started_ = true;
  LoadBankRange();
  control().SetFocus(control().Item("fecQMBSZQ_RANGE", 0));
}

std::string BankServicesClearScreen::RangeCode(int index) {
  return host::core::TrimmedTrailingBlanksAndNuls(
      ds(kBsRangeSources[index]).FieldValue(QM_FIELD(QMBANK, BANKCODE)).Text());
}

void BankServicesClearScreen::LoadBankRange() {
  if (!started_) return;
  const std::string from = RangeCode(0), to = RangeCode(1);
  // Leaves the list alone when neither end changed, for instance when a code is entered again. The
  // comparison is exact, so a change of letter case does reload.
  if (from == last_from_ && to == last_to_) return;
  last_from_ = from;
  last_to_ = to;
  ui::DataSource& banks = ds("dsQMBANK");
  // Drawing stays off while the walk moves the list's own source through every bank. It is turned
  // on again after the catch, so a failed read does not leave the list frozen.
  list_->Set(ui::props::kRedraw, false);
  try {
    banks.Set(ui::props::kOrder, 0);
    banks.Browse(BankRangeFilter(from, to), true);
    // A bank without a clear-to date gets the day before its period; one
    // without a clear-from date gets (and shows) 1 January 1980.
    bool any = false;
    for (bool at = banks.GoTop(); at; at = banks.GoNext()) {
      any = true;
      bool changed = false;
      // With a period starting on 2024-03-01, an empty clear-to date becomes 2024-02-29. A date
      // already present is kept, so what the user typed survives a reload.
      if (DateOf(banks.FieldValue(QM_FIELD(QMBANK, CLRBSTO))).IsEmpty()) {
        const core::Date start = DateOf(banks.FieldValue(QM_FIELD(QMBANK, DATEPDSTRT)));
        banks.Put(QM_FIELD(QMBANK, CLRBSTO), Value(DateText(DaysBefore(start, 1))), true);
        changed = true;
      }
      if (DateOf(banks.FieldValue(QM_FIELD(QMBANK, CLRBSFROM))).IsEmpty()) {
        banks.Put(QM_FIELD(QMBANK, CLRBSFROM), Value(DateText(kBsEarliestFrom)), true);
        changed = true;
      }
      // Banks that already had both dates are not written. The others are updated and posted
      // before the walk moves on.
      if (changed) {
        banks.Update();
        banks.Post();
      }
    }
    // With no bank in the range there is nothing to clear, so the button is disabled until a range
    // with banks is loaded.
    control().Item(kSaveButton).Set(ui::props::kEnabled, any);
  } catch (const ui::UiException& e) {
    messages().ShowInfoMsg("", kBsMsgBankTableUnread, Value(e.error().description));
  }
  list_->Set(ui::props::kRedraw, true);
  list_->Refresh();
}

// ---- The run

void BankServicesClearScreen::qmDoSave() {
  ui::DataSource& banks = ds("dsQMBANK");
  auto& m = messages();
  // Declared ahead of the walks so that its destructor refreshes the list on every way out,
  // including the No answer below.
  const ListRefresh refresh(*list_);
  int listed = 0, marked = 0;
  try {
    for (bool at = banks.GoTop(); at; at = banks.GoNext()) {
      ++listed;
      bool mark = true;  // a switch that cannot be read counts as marked
      // The inner try confines a failed read to its own bank, and the count goes on. Of 5 banks
      // with 3 marked and 1 unreadable, marked is 4, and the question is still asked because 4 is
      // less than 5.
      try {
        mark = banks.FieldValue(QM_FIELD(QMBANK, CLEARBANK)).Int() == 1;
      } catch (const ui::UiException&) {
      }
      if (mark) ++marked;
    }
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  // Asked whenever at least one listed bank is unmarked, including when none is marked. If all are
  // marked, or the list is empty, the run starts without a question.
  if (marked < listed &&
      m.AskYesNo(m.GetMsg(kBsMsgNotAllBanks), {}, ui::kBoxDefaultButton2) != ui::kAnswerYes)
    return;
  ReadBanks();
  m.ShowErrors();
}

void BankServicesClearScreen::ReadBanks() {
  ui::DataSource& banks = ds("dsQMBANK");
  ui::DataSource& clearing = ds("dsQMCLRE");
  auto& m = messages();
  results_.clear();
  // Result texts are held back during the walk and queued at its end, or ahead of the error
  // message when the run fails, so banks already cleared are still reported. Emptying results_
  // keeps a text from being queued twice.
  const auto place_results = [&] {
    for (const std::string& text : results_) m.PutInfoMsg(text);
    results_.clear();
  };
  // Lives outside the try so the catch can still release the bank being worked on. While it is
  // empty no marked bank has been reached, and nothing is unlocked.
  std::string bank;
  try {
    for (bool at = banks.GoTop(); at; at = banks.GoNext()) {
      if (banks.FieldValue(QM_FIELD(QMBANK, CLEARBANK)).Int() != 1) continue;
      bank = host::core::TrimmedTrailingBlanksAndNuls(banks.FieldValue(QM_FIELD(QMBANK, BANKCODE)).Text());
      // Both dates are taken from the bank record before the lock and the clearing, and handed to
      // bsClear as they stand.
      const Value from = banks.FieldValue(QM_FIELD(QMBANK, CLRBSFROM)),
                  to = banks.FieldValue(QM_FIELD(QMBANK, CLRBSTO));
      // No clearing happens without the lock. A refused bank is skipped if the user agrees to go
      // on; otherwise the break ends the walk, and the results so far are still placed.
      if (!LockBank(clearing, bank, m)) {
        if (!ClearRemainingBanks(m, bank)) break;
        continue;
      }
      // A failed bank ends the whole run: it is released, the error is shown and the banks after
      // it are not tried.
      if (!bsClear(bank, from, to)) {
        place_results();
        UnlockBank(clearing, bank);
        m.ShowErrorMsg("", kBsMsgClearingError, Value(std::string()));
        return;
      }
      UnlockBank(clearing, bank);
      // Cancelling is not a failure for bsClear, so it is checked separately, after the unlock,
      // and the cancelled bank does not stay locked. The break still leads to the results being
      // placed.
      if (ds("dsQMRECBS").FieldValue(QM_FIELD(QMRECBS, SWCANCLED)).Int() != 0) {
        m.PutErrorMsg("Clearing process cancelled by user on bank: " + bank);
        break;
      }
    }
  } catch (const ui::UiException& e) {
    place_results();
    if (!bank.empty()) UnlockBank(clearing, bank);
    m.ShowErrorMsg("", kBsMsgClearingError, Value(e.error().description));
    return;
  }
  place_results();
}

// One bank cleared in Bank Services; its result text kept.
bool BankServicesClearScreen::bsClear(const std::string& bank, const Value& from, const Value& to) {
  ui::DataSource& clear = ds("dsQMRECBS");
  try {
    // The bank, dates and source switch must all be in the record before Process, which acts on
    // what the record then holds. The same record serves every bank in the run, so each field is
    // set anew each time.
    clear.Put(QM_FIELD(QMRECBS, BANKCODE), Value(bank), true);
    clear.Put(QM_FIELD(QMRECBS, CLRFMDATE), from, true);
    clear.Put(QM_FIELD(QMRECBS, CLRTODATE), to, true);
    clear.Put(QM_FIELD(QMRECBS, SWCLRFMHST), Value(from_history_ ? 1 : 0), true);
    clear.Put(QM_FIELD(QMRECBS, PROCESSCMD), Value(kBsCommandClear), true);
    clear.Process();
    const std::string text =
        host::core::TrimmedTrailingBlanksAndNuls(clear.FieldValue(QM_FIELD(QMRECBS, MESSAGE)).Text());
    // A clearing without a message still counts as done; it just adds no line to the results.
    if (!text.empty()) results_.push_back(text);
    return true;
  } catch (const ui::UiException&) {
    errors().Clear();
    messages().ShowErrors();
    return false;
  }
}

// The factory of the Clear Bank Services screen's row in the screen table.
std::unique_ptr<host::desktop::HostedScreen> MakeBankServicesClearScreen(
    const framework::ScreenRow& row, ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries) {
  return std::make_unique<BankServicesClearScreen>(row, desktop, libraries);
}

}  // namespace screens::clearing
