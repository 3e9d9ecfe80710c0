/*
 * Builds filter text by plain joining; the number and text forms turn their value into a literal
 * first and end in the same Condition.
 */
#include "filter_texts.h"

#include "host/db/filter.h"

namespace screens::framework {

std::string Condition(std::string_view field, std::string_view op, std::string_view literal) {
  std::string text(field);
  text += ' ';
  text += op;
  text += ' ';
  text += literal;
  return text;
}

std::string Condition(std::string_view field, std::string_view op, std::int64_t number) {
  return Condition(field, op, std::to_string(number));
}

std::string TextCondition(std::string_view field, std::string_view op, std::string_view value) {
  return Condition(field, op, host::db::FilterQuote(value));
}

// Both ends belong to the range: "A" to "C" gives >= "A" AND <= "C", with no brackets around it.
std::string TextRange(std::string_view field, std::string_view from, std::string_view to) {
  return TextCondition(field, ">=", from) + " AND " + TextCondition(field, "<=", to);
}

}  // namespace screens::framework
