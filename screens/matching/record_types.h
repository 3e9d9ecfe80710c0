// The record types of a statement import format (QM0062 rows with CNTBANK
// above 0): which settings each import rule (IMPRULES 0 to 6) leaves to the
// user, in the list and in the Details dialog frmQMZqdt.
#pragma once

#include <cstdint>
#include <string_view>

namespace screens::matching {

// Whether the list refuses typing into `field` of a row with this rule (a
// rule outside 0 to 6 refuses nothing).
bool ListRefuses(std::int32_t rule, std::string_view field);

// What the Details dialog switches for a rule: on, off, or left as it was.
enum class Switch { kLeave, kOn, kOff };
struct DialogRule {
  Switch types, record_type, trans_code, negate, skip, reference, other;
};
// The dialog's switches for a rule; every member kLeave outside 0 to 6.
DialogRule DialogRuleOf(std::int32_t rule);

}  // namespace screens::matching
