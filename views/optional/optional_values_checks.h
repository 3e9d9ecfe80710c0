// The field checks of the optional-field value views (validation routines
// of the per-field table): 1 valid, 0 invalid with the message posted and the
// status in the instance's pending status.
//
// OptFieldValid: instance mode 10 accepts; the location cache must load; a
// blank code is 39001; a code the location does not list is 39004 (code,
// location name) with 1020. LengthValid, DecimalsValid, AllowNullValid:
// LENGTH, DECIMALS and ALLOWNULL against TYPE (39011 "60", 39012, 39008 "9",
// 39009 "3", 39010, 39018).
#pragma once

#include <cstdint>

#include "framework/instance.h"

namespace qm::optional {

int OptFieldValid(framework::Instance& in, std::int32_t field, const std::uint8_t* value);
int LengthValid(framework::Instance& in, std::int32_t field, const std::uint8_t* value);
int DecimalsValid(framework::Instance& in, std::int32_t field, const std::uint8_t* value);
int AllowNullValid(framework::Instance& in, std::int32_t field, const std::uint8_t* value);
int AlwaysValid(framework::Instance& in, std::int32_t field, const std::uint8_t* value);

// The location's name (application string 10855 or 10856) as a message
// argument's string number.
std::int32_t LocationNameString(std::int16_t location);

}  // namespace qm::optional
