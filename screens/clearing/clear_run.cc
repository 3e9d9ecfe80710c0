// The Clear screen's run: confirmed, then one run of the clearing view
// (command 3), each chosen bank cleared under its own lock (10, 0, 11),
// the audit lists (1), and the run's end (4), under a progress meter.
#include <string>

#include "QMBANK/layout.h"
#include "QMCLRE/layout.h"
#include "bank_range.h"
#include "clear_screen.h"
#include "screens/framework/field_names.h"
#include "screens/framework/small_forms.h"

namespace screens::clearing {

namespace ui = host::ui;
namespace QMBANK = qm::setup::QMBANK;
namespace QMCLRE = qm::transactions::QMCLRE;
namespace core = host::core;
using ui::Value;

namespace {

constexpr std::int32_t kCommandClearBank = 0, kCommandAuditLists = 1, kCommandStartRun = 3,
                       kCommandEndRun = 4;
constexpr std::int32_t kMsgClearingError = 22502, kMsgDateInPeriod = 22505,
                       kMsgNotAllBanks = 22512, kMsgBackup = 22518;
// DATEHIST's days before the period start when the bank gives none.
constexpr std::int64_t kDefaultHistoryDays = 999;

// PROCESSCMD `command` run on the clearing view: true when it answered 0.
bool Command(ui::DataSource& clearing, std::int32_t command) {
  // Only PROCESSCMD changes here; the run works on the same record that holds the screen's range,
  // switches and numbers.
  clearing.Put(QM_FIELD(QMCLRE, PROCESSCMD), Value(command), true);
  clearing.Process();
  return clearing.LastReturnCode() == 0;
}

}  // namespace

// Counts the listed and the marked banks, asks up to two questions that both default to No, then
// runs RunClear inside the progress meter.
void ClearScreen::qmDoSave() {
  auto& m = messages();
  const ListRefresh refresh(*list_);
  if (m.AskYesNo(m.GetMsg(kMsgBackup), {}, ui::kBoxDefaultButton2) != ui::kAnswerYes) return;
  ui::DataSource& banks = ds("dsQMBANK");
  int listed = 0, marked = 0;
  try {
    for (bool at = banks.GoTop(); at; at = banks.GoNext()) {
      ++listed;
      if (banks.FieldValue(QM_FIELD(QMBANK, CLEARBANK)).Int() == 1) ++marked;
    }
  } catch (const ui::UiException&) {
    errors().Clear();
    return;
  }
  // With 5 banks listed and 2 marked the user is asked again; with 5 or 0 marked the run goes on
  // without this question.
  if (marked > 0 && marked < listed &&
      m.AskYesNo(m.GetMsg(kMsgNotAllBanks), {}, ui::kBoxDefaultButton2) != ui::kAnswerYes)
    return;
  framework::ProgressForm meter(services(), 1);
  meter.UIProcess = [&](const std::string&, framework::ProgressForm& gauge) {
    gauge.fGaugeShow(0, UIName());
    RunClear();
    gauge.fGaugeFinish();
    gauge.fGaugeClose();
  };
  // Set before Show, because RunClear, called through the meter's UIProcess, reads it to decide
  // whether to walk the banks.
  run_marked_ = marked;
  meter.Show(&control());
  m.ShowErrors();
  // Waits for posting again and puts the range back to the first and last bank.
  InitBankRange();
}

// Once command 3 has started the run, command 4 ends it whatever happens
// between: a run left open would keep its counts for the next one.
void ClearScreen::RunClear() {
  ui::DataSource& clearing = ds("dsQMCLRE");
  bool started = false;
  try {
    Command(clearing, kCommandStartRun);
    started = true;
    if (after_run_start) after_run_start();
    // Without a marked bank the run still does the audit lists. ReadBanks reports its own clearing
    // errors and returns 0, so command 1 follows those too.
    banks_cleared_ = run_marked_ > 0 ? ReadBanks() : 0;
    Command(clearing, kCommandAuditLists);
  } catch (const ui::UiException&) {
    errors().Clear();
  } catch (const std::exception&) {
  }
  // If command 3 threw, there is no run to end.
  if (!started) return;
  try {
    Command(clearing, kCommandEndRun);
  } catch (const ui::UiException&) {
    errors().Clear();
  }
}

// Returns the number of banks cleared, or 0 after a failure even when earlier banks went through.
// The bank and its lock flag live outside the try so that the handler can unlock.
int ClearScreen::ReadBanks() {
  ui::DataSource& banks = ds("dsQMBANK");
  ui::DataSource& clearing = ds("dsQMCLRE");
  auto& m = messages();
  int cleared = 0;
  std::string bank;
  bool locked = false;
  try {
    for (bool at = banks.GoTop(); at; at = banks.GoNext()) {
      const bool clear_bank = banks.FieldValue(QM_FIELD(QMBANK, CLEARBANK)).Int() == 1;
      const bool clear_history = banks.FieldValue(QM_FIELD(QMBANK, CLEARHIST)).Int() == 1;
      if (!clear_bank && !clear_history) continue;
      bank = host::core::TrimmedTrailingBlanksAndNuls(banks.FieldValue(QM_FIELD(QMBANK, BANKCODE)).Text());
      const Value until = banks.FieldValue(QM_FIELD(QMBANK, DATEUNTIL)),
                  start = banks.FieldValue(QM_FIELD(QMBANK, DATEPDSTRT));
      // The clear-until date must lie before the period start: 20240331 passes for a start of
      // 20240401, 20240401 does not. Yes skips this bank, any other answer ends the walk.
      if (!(DateOf(until) < DateOf(start))) {
        if (m.AskYesNo(m.GetMsg(kMsgDateInPeriod, Value(bank)), {}, ui::kBoxDefaultButton2) !=
            ui::kAnswerYes)
          break;
        continue;
      }
      if (!LockBank(clearing, bank, m)) {
        if (!ClearRemainingBanks(m, bank)) break;
        continue;
      }
      locked = true;
      // A count of 30 with a start of 20240401 gives 20240302; zero or less takes the default
      // count.
      const std::int64_t days = banks.FieldValue(QM_FIELD(QMBANK, HISTTBDAYS)).Int();
      const core::Date history =
          DaysBefore(DateOf(start), days > 0 ? days : kDefaultHistoryDays);
      // Filled only after LockBank, which uses the same data source. Both switches are written as
      // 0 or 1 so that the former bank's choice does not carry over.
      clearing.Put(QM_FIELD(QMCLRE, CLEARBANK), Value(clear_bank ? 1 : 0), true);
      clearing.Put(QM_FIELD(QMCLRE, BANKCODE), Value(bank), true);
      clearing.Put(QM_FIELD(QMCLRE, DATEUNTIL), until, true);
      clearing.Put(QM_FIELD(QMCLRE, DATEPDSTRT), start, true);
      clearing.Put(QM_FIELD(QMCLRE, DATEHIST), Value(DateText(history)), true);
      clearing.Put(QM_FIELD(QMCLRE, PROCESSCMD), Value(kCommandClearBank), true);
      clearing.Put(QM_FIELD(QMCLRE, CLEARHIST), Value(clear_history ? 1 : 0), true);
      clearing.Put(QM_FIELD(QMCLRE, DATEHUNTIL), banks.FieldValue(QM_FIELD(QMBANK, DATEHUNTIL)),
                   true);
      clearing.Process();
      // Read before UnlockBank, which works through the same data source.
      const bool done = clearing.LastReturnCode() == 0;
      UnlockBank(clearing, bank);
      locked = false;
      if (!done) {
        // The first bank that fails ends the walk; the banks after it are not tried.
        m.ShowErrorMsg("", kMsgClearingError, Value(std::string()));
        return 0;
      }
      ++cleared;
    }
  } catch (const ui::UiException& e) {
    // Unlocked before the message, so the bank is not held while the user reads it.
    if (locked) UnlockBank(clearing, bank);
    errors().Clear();
    m.ShowErrorMsg("", kMsgClearingError, Value(e.error().description));
    return 0;
  }
  return cleared;
}

}  // namespace screens::clearing
