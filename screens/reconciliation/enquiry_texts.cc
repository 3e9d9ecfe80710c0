/*
 * Turns texts into small results and back: the object key into a kind and a bank, the search row
 * into a filter, and a chosen transaction into one preference value that is split again later. The
 * functions share no state and need no order of calls. The writer and the reader of the selection
 * must agree on its ending, a blank and one digit.
 */
#include "enquiry_texts.h"

#include "grid_filter.h"

namespace screens::reconciliation {

namespace {

// The text without every occurrence of `prefix` (in any letter case when
// `any_case`).
std::string Without(std::string_view text, std::string_view prefix, bool any_case) {
  // The match runs on the folded copy while the output is taken from the text itself, so
  // "qmplinAb" gives "Ab" with its case kept. The prefix must not be empty, or the index would
  // stop moving.
  const std::string folded = any_case ? UpperCased(text) : std::string(text);
  const std::string wanted = any_case ? UpperCased(prefix) : std::string(prefix);
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (folded.compare(i, wanted.size(), wanted) == 0) {
      i += wanted.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

constexpr std::string_view kSelectionPrefix = "QMPLIN";
constexpr std::string_view kBankPrefix = "P_BANKZQ_";

}  // namespace

EnquiryKey ParseEnquiryKey(std::string_view key) {
  if (key.empty()) return {EnquiryKeyKind::kDefaultBank, {}};
  if (key.size() >= kSelectionPrefix.size() &&
      UpperCased(key.substr(0, kSelectionPrefix.size())) == kSelectionPrefix) {
    return {EnquiryKeyKind::kSelection, Without(key, kSelectionPrefix, true)};
  }
  if (key.substr(0, kBankPrefix.size()) == kBankPrefix) {
    return {EnquiryKeyKind::kBank, Without(key, kBankPrefix, false)};
  }
  return {EnquiryKeyKind::kNone, {}};
}

std::optional<EnquiryFilter> BuildEnquiryFilter(std::string_view bank_code, int field, int op,
                                                std::string_view value) {
  EnquiryFilter filter;
  filter.text = InsertBankCode(BankPlaceholderCondition(), bank_code);
  // An empty reference narrows nothing: every row of the bank, in the
  // order the rows had.
  if (field == kSearchReference && host::core::TrimmedBlanksBothEnds(value).empty()) return filter;
  const auto condition = QuickSearchCondition(field, op, value);
  if (!condition) return std::nullopt;
  // The bank's condition also stands alone for an empty reference, so the text appended here has
  // to bring its own joining operator.
  filter.text += condition->text;
  filter.order = condition->order;
  return filter;
}

std::string EnquirySelectionValue(std::string_view reference, EnquiryGrid grid) {
  return std::string(reference) + " " + std::to_string(static_cast<int>(grid));
}

EnquirySelection ParseEnquirySelection(std::string_view value) {
  // Three characters are the least that fit: one of reference, the blank and the digit. "AB 1"
  // gives the reference "AB" and kGridTop.
  if (value.size() < 3) return {};
  const char digit = value.back();
  EnquirySelection out;
  out.reference = std::string(value.substr(0, value.size() - 2));
  if (host::core::TrimmedBlanksBothEnds(out.reference).empty() || (digit != '1' && digit != '2')) return {};
  out.grid = digit == '1' ? kGridTop : kGridBottom;
  return out;
}

}  // namespace screens::reconciliation
