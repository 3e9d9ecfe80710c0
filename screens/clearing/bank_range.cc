/*
 * Builds the filter for a range of bank codes, compares two such ranges, and locks or releases a
 * bank through the clearing process view. LockBank and UnlockBank share BankCommand, which puts
 * the code, then the command, and then processes; a caller that got true from LockBank owes the
 * matching UnlockBank. The remaining helpers keep no state: they show and flip a switch column,
 * ask whether to go on past a busy bank, and carry dates between view text, day numbers and back.
 */
#include "bank_range.h"

#include <algorithm>
#include <cctype>

#include "QMBANK/layout.h"
#include "QMCLRE/layout.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/services/error_list.h"
#include "host/ui/dialogs.h"

namespace screens::clearing {

namespace ui = host::ui;
namespace QMBANK = qm::setup::QMBANK;
namespace QMCLRE = qm::transactions::QMCLRE;
namespace core = host::core;

namespace {
constexpr std::int32_t kCommandLockBank = 10, kCommandUnlockBank = 11;

std::string Upper(std::string_view text) {
  // Padding goes first, so a blank-padded code equals its bare form. The unsigned char parameter
  // below keeps toupper within its defined range for bytes above 127.
  std::string out = host::core::TrimmedTrailingBlanksAndNuls(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return out;
}

// PROCESSCMD `command` for BANKCODE `bank`: true when Process answered 0.
bool BankCommand(ui::DataSource& clearing, const std::string& bank, std::int32_t command) {
  try {
    clearing.Put(QM_FIELD(QMCLRE, BANKCODE), ui::Value(bank), true);
    clearing.Put(QM_FIELD(QMCLRE, PROCESSCMD), ui::Value(command), true);
    clearing.Process();
    return clearing.LastReturnCode() == 0;
  } catch (const ui::UiException&) {
    // A thrown view error and a nonzero return code reach the caller as the same answer.
    return false;
  }
}
}  // namespace

std::string BankRangeFilter(std::string_view from, std::string_view to) {
  return "(" +
         framework::TextRange(QM_FIELD(QMBANK, BANKCODE), host::core::TrimmedTrailingBlanksAndNuls(from),
                              host::core::TrimmedTrailingBlanksAndNuls(to)) +
         ")";
}

bool SameRange(std::string_view from, std::string_view to, std::string_view last_from,
               std::string_view last_to) {
  // An empty remembered end means there is no earlier range to compare with, so even two empty
  // ranges count as different.
  if (host::core::TrimmedTrailingBlanksAndNuls(last_from).empty() ||
      host::core::TrimmedTrailingBlanksAndNuls(last_to).empty())
    return false;
  return Upper(from) == Upper(last_from) && Upper(to) == Upper(last_to);
}

bool LockBank(ui::DataSource& clearing, const std::string& bank,
              framework::MessageModule& messages) {
  host::services::ErrorList* list = messages.error_list();
  // Marks where the refusal's own messages will begin, so entries already on the list survive.
  const std::size_t before = list != nullptr ? list->messages().size() : 0;
  const bool held = BankCommand(clearing, bank, kCommandLockBank);
  // Only what the refusal added goes.
  if (!held && list != nullptr) list->DropSince(before);
  return held;
}

void UnlockBank(ui::DataSource& clearing, const std::string& bank) {
  BankCommand(clearing, bank, kCommandUnlockBank);
}

void ShowSwitch(ui::Event& e) {
  if (e.args.size() < 4) return;
  // The event carries the column's field name in args[3] and the text to show in args[2], which is
  // replaced in place.
  const std::string field = e.args[3].Text();
  if (field != QM_FIELD(QMBANK, CLEARBANK) && field != QM_FIELD(QMBANK, CLEARHIST)) return;
  e.args[2] = ui::Value(host::core::TrimmedTrailingBlanksAndNuls(e.args[2].Text()) == "1" ? "Yes" : "No");
}

void ToggleSwitch(ui::DataSource& banks, const std::string& field) {
  banks.Put(field, ui::Value(banks.FieldValue(field).Int() == 1 ? 0 : 1), true);
  banks.Update();
}

bool ClearRemainingBanks(framework::MessageModule& messages, std::string_view bank) {
  const std::string prompt = "Cannot clear bank " + host::core::TrimmedTrailingBlanksAndNuls(bank) +
                             " as it is in use. Clear remaining banks?";
  return messages.AskYesNo(prompt, {}, ui::kBoxDefaultButton2) == ui::kAnswerYes;
}

core::Date DateOf(const ui::Value& value) {
  core::Date d;
  // Text that does not parse gives the empty date, so callers need only test IsEmpty.
  if (core::DateParse(value.Text(), &d) != 0) return core::Date{};
  return d;
}

core::Date DaysBefore(core::Date date, std::int64_t days) {
  // Going through day numbers borrows across months and years: 1 March 2023 less 1 day is 28
  // February 2023.
  return core::DateFromDays(core::DateToDays(date) - days);
}

std::string DateText(core::Date date) { return core::DateDisplay(date); }


}  // namespace screens::clearing
