// The tax class check that the setup views share: a class number typed for
// one tax authority must be 1 to 10 and one of the authority's classes in
// Tax Services (TX0001, read by authority, class type, axis and class).
//
// Answers 1 when the class may be used; 0 after posting 37387 (the number;
// not 1 to 10, with status 1000 put into the pending status) or 37386 (the
// number and the authority; TX0001 lacks it). A TX0001 that cannot be opened
// answers 0 with message 38235. Nothing of the caller's record changes.
// `axis` is the class axis asked (the items' by default); `report` false
// answers 0 for a class the authority lacks without posting 37386.
#pragma once

#include <cstdint>
#include <string_view>

#include "framework/instance.h"

namespace qm::setup {

// The class axis of the classes a line's items take.
inline constexpr std::int16_t kItemAxis = 2;

int CheckTaxClass(framework::Instance& in, int tx0001_slot, std::string_view authority,
                  std::int16_t class_type, std::int16_t tax_class,
                  std::int16_t axis = kItemAxis, bool report = true);

}  // namespace qm::setup
