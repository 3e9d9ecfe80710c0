// What the statement matching screen decides without a view: its object
// key, which statement formats show which options, the editor's list
// positions turned into the process view's command fields, and the texts
// of a blocked batch run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace screens::matching {

// The object key "P_" + bank + ";" + rules template + ";" + import file
// (each field may be empty or missing; fields after the third are ignored).
// A key that does not begin with "P_" (in any letter case) names nothing:
// the screen then takes the user's default bank.
struct StatementKey {
  std::string bank, rules_template, import_file;
};
std::optional<StatementKey> ParseStatementKey(std::string_view key);

// Statement formats with a special road or special options.
inline constexpr std::int16_t kScriptFormat = 1;          // imported by an import script
inline constexpr std::int16_t kBankServicesFormat = 222;  // retrieved from Bank Services
// Formats whose statement files name the bank (BANKINFILE is shown).
bool FormatNamesBank(std::int16_t format);
// Formats whose amounts may be reversed (SWREVERSE is shown).
bool FormatReversesAmounts(std::int16_t format);

// The batch sort list's position to CREATEKEY: 1 gives 6, 2 to 4 give
// themselves, 5 gives 7, 6 gives 8, any other 0.
std::int16_t CreateKeyOfSort(int position);
// The line-selection list's position to BATCHTYPE: 6 (the lines selected
// for a batch) gives 1, any other 2.
std::int16_t BatchTypeOfSelection(int position);
// The line-selection list's position to IMPSTATUS (position - 1).
std::int16_t StatusOfSelection(int position);

// Process answers of batch generation while another generation runs.
inline constexpr std::int32_t kMatchingBatchRunning = 9005;
inline constexpr std::int32_t kReversalBatchRunning = 9006;
inline constexpr std::int32_t kAdjustmentBatchRunning = 9007;
bool BatchRunBlocked(std::int32_t status);
// The message of a blocked run: 21353 matching (also for any other code),
// 21355 reversal, 21354 adjustment.
std::int32_t BlockedRunMessage(std::int32_t status);

// The user cancelled at the view's progress meter.
inline constexpr std::int32_t kCancelledAtMeter = 9004;

// The text without its leading and trailing blanks and tabs.
std::string TrimBlanks(std::string_view text);
// A field of a view by its number, as a data source takes it.
inline std::string FieldId(std::int32_t field) { return std::to_string(field); }

// A batch number that names no batch ("" or "000000").
bool NoBatchMade(std::string_view batch);

}  // namespace screens::matching
