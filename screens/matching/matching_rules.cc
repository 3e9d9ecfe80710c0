/*
 * Pure decisions of the statement matching screen, free of any view or control: splitting its key,
 * mapping list positions and formats to codes, and judging batch answers. The functions share no
 * state and can be called in any order.
 */
#include "matching_rules.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace screens::matching {

// "p_B1;STD" gives bank B1, rules template STD and an empty import file. A bare "P_" still gives a
// key, with three empty fields, which differs from nullopt.
std::optional<StatementKey> ParseStatementKey(std::string_view key) {
  // The cast is needed because toupper is undefined for negative char values.
  if (key.size() < 2 || std::toupper(static_cast<unsigned char>(key[0])) != 'P' || key[1] != '_')
    return std::nullopt;
  key.remove_prefix(2);
  StatementKey out;
  std::string* fields[] = {&out.bank, &out.rules_template, &out.import_file};
  for (std::string* field : fields) {
    const std::size_t end = key.find(';');
    *field = std::string(key.substr(0, end));
    // The last field present has no semicolon after it; the fields not reached stay empty.
    if (end == std::string_view::npos) break;
    key.remove_prefix(end + 1);
  }
  return out;
}

bool FormatNamesBank(std::int16_t format) {
  static constexpr std::int16_t kFormats[] = {2,   10,  11,  15,  16,  20,  30,  33,  34,  35,
                                              38,  52,  57,  66,  98,  115, 123, 129, 136, 145,
                                              146, 148, 150, 157, 164, 165, 186, 208, 209};
  return std::find(std::begin(kFormats), std::end(kFormats), format) != std::end(kFormats);
}

bool FormatReversesAmounts(std::int16_t format) { return format == 5 || format == 39; }

std::int16_t CreateKeyOfSort(int position) {
  switch (position) {
    case 1: return 6;
    case 2: case 3: case 4: return static_cast<std::int16_t>(position);
    case 5: return 7;
    case 6: return 8;
    default: return 0;
  }
}

std::int16_t BatchTypeOfSelection(int position) { return position == 6 ? 1 : 2; }

// There is no range check: position 1 gives 0, and position 0 would give -1.
std::int16_t StatusOfSelection(int position) { return static_cast<std::int16_t>(position - 1); }

bool BatchRunBlocked(std::int32_t status) {
  return status == kMatchingBatchRunning || status == kReversalBatchRunning ||
         status == kAdjustmentBatchRunning;
}

// Ask BatchRunBlocked first, since a status that blocks nothing also gets 21353 here.
std::int32_t BlockedRunMessage(std::int32_t status) {
  switch (status) {
    case kReversalBatchRunning: return 21355;
    case kAdjustmentBatchRunning: return 21354;
    default: return 21353;
  }
}

std::string TrimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

// Only trailing blanks are dropped, so "000000  " names no batch while "0" does.
bool NoBatchMade(std::string_view batch) {
  while (!batch.empty() && batch.back() == ' ') batch.remove_suffix(1);
  return batch.empty() || batch == "000000";
}

}  // namespace screens::matching
