// What the lines of a distribution code (QM0033) and of a distribution set
// (QM0068) share: the check of a line's default account and of its 0/1
// switches, and the source code's defaults copied into a line.
//
// Each answers as a validation routine or a field-changed rule does and
// changes nothing of the caller's record but the fields it names.
#pragma once

#include <cstdint>

#include "views/shared/account_check.h"
#include "framework/instance.h"

namespace qm::setup {

// The line's fields the source code's defaults go into; the twenty tax
// class and included fields follow `first_class` in the order of the source
// code's (PUTXCLASS1 to SATXINCL5).
struct DistributionLineFields {
  std::int32_t description, account, amount, comments, first_class;
};

// A blank account posts 37342; any other must be a G/L account the company
// has (asked for its description only: activity, currencies and ledgers
// are not checked).
int ValidDistributionAccount(framework::Instance& in, const AccountCheckSlots& slots,
                             const std::uint8_t* value);

// A value above 1 posts 37304 (the field's description, the value).
int ValidZeroOrOne(framework::Instance& in, std::int32_t field, const std::uint8_t* value);

// The source code in the line's SRCECODE (`code`) read through stand-alone
// slot `source_slot` (QM0004, closed again): its description, account and
// comments replace the line's when not blank, its amount and its twenty
// class fields always. A blank code does nothing (0); a code that cannot be
// read answers 1000.
framework::Status TakeSourceDefaults(framework::Instance& in, int source_slot,
                                     const std::string& code,
                                     const DistributionLineFields& fields);

}  // namespace qm::setup
