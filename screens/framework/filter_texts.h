// Conditions of a view's filter text with the field named through its
// layout: Condition(QM_FIELD(QMRIMP, IMPSTATUS), "=", 5) is "IMPSTATUS = 5",
// TextCondition(QM_FIELD(QMRIMP, BANKCODE), "=", bank) is BANKCODE = "..."
// with the value quoted by FilterQuote, so a value typed by the user can
// neither end its literal nor add a condition. The screens join the
// conditions with " AND " / " OR " and brackets as each filter needs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace screens::framework {

// "FIELD op literal"; the literal as it stands (a number, True or False, an
// amount already in plain decimal, or a text already quoted).
std::string Condition(std::string_view field, std::string_view op, std::string_view literal);
std::string Condition(std::string_view field, std::string_view op, std::int64_t number);
// "FIELD op "value"", the value through host::db::FilterQuote.
std::string TextCondition(std::string_view field, std::string_view op, std::string_view value);
// "FIELD >= "from" AND FIELD <= "to"", each value through FilterQuote.
std::string TextRange(std::string_view field, std::string_view from, std::string_view to);

}  // namespace screens::framework
