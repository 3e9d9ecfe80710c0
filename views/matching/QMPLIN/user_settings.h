// QM0096 statement matching: the bank's settings template file, the user's
// import settings per bank (rows of QM0090) and the rule set's default rule
// and statement format.
#pragma once

#include <string>

#include "framework/instance.h"
#include "framework/view_record.h"

namespace qm::matching::QMPLIN {

using framework::Instance;
using framework::Status;

// The program under which the settings template is remembered per user
// and bank (the statement matching screen's program ID).
inline constexpr const char* kTemplateProgram = "QM6200";

// The rule of category "OTHER" of rule set `code` (rules view, key order
// 1): true when there is one (*out then holds it, when given).
bool OtherRule(Instance& in, const std::string& code, framework::ViewRecord* out);

// DFAULTDESC and BANKNO from the rule set's "OTHER" rule, then FMTNAME and
// FORMAT from its statement format: 0, or 1000 when the rule or the format
// is missing (what was copied before stays).
Status DefaultRuleAndFormat(Instance& in);

// The record's settings into the user's row of the bank (updated, or
// inserted without the row's checks); 0 when the settings view is not
// open. Answers the update's or insert's status.
Status SaveSettings(Instance& in);

// TEMPLATE kept for the user and the bank in the session's keyed store
// (program QM6200, the bank code as key).
void RememberTemplate(Instance& in);

// Reads the settings template file TEMPLATE into the record (nothing with
// BATCHTYPE 3, a blank path or no regular file). An item that cannot be
// read posts 38351 and ends the reading with what was read kept; a file of
// another header or version ends it silently. A complete file gives the
// user a settings row for the bank when the user has none.
Status ReadTemplate(Instance& in);

}  // namespace qm::matching::QMPLIN
