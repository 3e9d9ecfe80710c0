/*
 * Turns the rules screen's object key, a rule's reference prefix and the choice of template rows
 * into plain values and filter strings, keeping no state between calls. The key is cut by
 * position, each part trimmed. The filters build on one another: CategoryFilter extends
 * TemplateFilter, and the functions whose names start with And return pieces that begin with " AND
 * ", so they must follow another condition.
 */
#include "rules_templates.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "QMZQDF/layout.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "rules_names.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"

namespace screens::matching {

namespace {

constexpr std::size_t kReferenceWidth = 12;

// Positions `from` to `to` (1-based, inclusive) of the key, trimmed.
std::string Part(std::string_view key, std::size_t from, std::size_t to) {
  // A key that ends before the part gives an empty string. The check also keeps substr from
  // throwing.
  if (key.size() < from) return {};
  // For a key of 20 characters, positions 13 to 24 give substr(12, 8), the part that is there.
  const std::string_view part = key.substr(from - 1, std::min(to, key.size()) - from + 1);
  return host::core::Trimmed(std::string(part));
}

std::string Upper(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char is needed because toupper is undefined for negative values.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

RulesKey ParseRulesKey(std::string_view key) {
  RulesKey k;
  k.template_code = Part(key, 1, 12);
  k.category = Part(key, 13, 24);
  k.code = Part(key, 25, 54);
  const std::string digits = Part(key, 56, 65);
  // Nine digits always fit an int, so stoi cannot overflow. Longer or mixed text leaves the
  // uniquifier unset.
  if (!digits.empty() && digits.size() <= 9 &&
      std::all_of(digits.begin(), digits.end(),
                  [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; })) {
    k.uniquifier = std::stoi(digits);
  }
  k.history = Part(key, 67, 70) == "HIST";
  return k;
}

std::string ReferenceBound(std::string_view prefix) {
  const std::string trimmed = host::core::Trimmed(std::string(prefix));
  // Prefix "AB" gives "AB99999999", which gets two blanks in front to fill 12 characters. A longer
  // bound is left whole.
  std::string bound = trimmed.empty() ? std::string("9999999999") : trimmed + "99999999";
  if (bound.size() < kReferenceWidth) bound.insert(0, kReferenceWidth - bound.size(), ' ');
  return bound;
}

std::optional<std::string> NextNumberAfter(std::string_view reference, std::string_view prefix) {
  const std::string p = Upper(host::core::Trimmed(std::string(prefix)));
  // An empty prefix would be found at position 0 every time, and the loop below would never end.
  if (p.empty()) return std::nullopt;
  std::string rest = Upper(reference);
  if (rest.find(p) == std::string::npos) return std::nullopt;
  // Each search starts again from the front, so an occurrence formed by a removal goes too: "AABB"
  // with prefix "AB" ends up empty.
  for (std::size_t at; (at = rest.find(p)) != std::string::npos;) rest.erase(at, p.size());
  rest = host::core::Trimmed(rest);
  // The leading digits are the number; a rest without digits reads as 0.
  long long number = 0;
  for (char c : rest) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    // The cap keeps the result at eight digits, 99999999 at most, and keeps long digit runs from
    // overflowing. "inv00000041" with prefix "INV" gives "00000042".
    number = std::min(number * 10 + (c - '0'), 99999998LL);
  }
  char text[16];
  std::snprintf(text, sizeof text, "%08lld", number + 1);
  return std::string(text);
}

namespace QMZQDF = qm::matching::QMZQDF;
using framework::Condition;
using framework::TextCondition;

std::string TemplateFilter(std::string_view code) {
  return TextCondition(QM_FIELD(QMZQDF, DFAULTCODE), "=", code);
}

std::string CategoryFilter(std::string_view code, std::int16_t format, std::string_view category) {
  return TemplateFilter(code) + " AND " + Condition(QM_FIELD(QMZQDF, BANKNO), "=", format) +
         AndCategory("=", category);
}

std::string AndCategoryRows() {
  return " AND " + TextCondition(QM_FIELD(QMZQDF, TRANSCODE), "=", rules_names::kDefaultCode);
}

std::string AndRuleRows() {
  return " AND " + TextCondition(QM_FIELD(QMZQDF, TRANSCODE), "!=", rules_names::kDefaultCode);
}

std::string AndCategory(std::string_view op, std::string_view category) {
  return " AND " + TextCondition(QM_FIELD(QMZQDF, CATEGORY), op, category);
}

std::string CategoryRowsFilter(std::string_view code, std::int64_t format) {
  // Two blanks before the first two operators, as the finders have always had.
  return std::string(QM_FIELD(QMZQDF, DFAULTCODE)) + "  = " + host::db::FilterQuote(code) +
         " AND " + QM_FIELD(QMZQDF, BANKNO) + "  = " + std::to_string(format) + AndCategoryRows();
}

}  // namespace screens::matching
