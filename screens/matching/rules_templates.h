// What the rules templates screen QM6203 decides without a view: its object
// key (`RulesKey`), the reference bound and the next number of Reset
// Reference Numbers, and the filters on a template's rows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace screens::matching {

// The rules screen's object key, read by position (1-based): template 1-12,
// category 13-24, bank transaction code 25-54, rule uniquifier 56-65 and
// "HIST" at 67-70 for a read-only viewer. A short key gives the parts that
// it holds; a uniquifier without digits gives none.
struct RulesKey {
  std::string template_code, category, code;
  std::optional<std::int32_t> uniquifier;
  bool history = false;
};
RulesKey ParseRulesKey(std::string_view key);

// The upper bound of the references a prefix numbers: "9999999999"
// without a prefix, otherwise the prefix followed by "99999999", each
// trimmed and right-aligned in 12 characters.
std::string ReferenceBound(std::string_view prefix);

// The next number after `reference` for a rule with `prefix`: every
// occurrence of the prefix (letter case ignored) removed, the rest read as
// a whole number, plus one, eight zero-padded digits. Nothing when the rule
// has no prefix or the reference does not hold it.
std::optional<std::string> NextNumberAfter(std::string_view reference, std::string_view prefix);

// The first number of a rule that numbers its entries.
inline constexpr char kFirstNumber[] = "00000001";

// The rows of a template, each code and category through FilterQuote.
std::string TemplateFilter(std::string_view code);
std::string CategoryFilter(std::string_view code, std::int16_t format, std::string_view category);
// The rows of a template and statement format that name its categories
// (transaction code DEFAULTCODE), as the category finders list them.
std::string CategoryRowsFilter(std::string_view code, std::int64_t format);
// " AND TRANSCODE = "DEFAULTCODE"": only the rows that name a category (a
// template's own row is its row in OTHER); AndRuleRows: only the rules.
std::string AndCategoryRows();
std::string AndRuleRows();
// " AND CATEGORY op "category"".
std::string AndCategory(std::string_view op, std::string_view category);

}  // namespace screens::matching
