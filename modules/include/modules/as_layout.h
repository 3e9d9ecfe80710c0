// The field numbers of the Administrative Services stand-in views (as/), one namespace a
// view: what the cash book's views, screens and tests call them by. The stand-ins declare
// the same numbers (modules/module_view.h), and a test checks each constant against the
// name the running view gives its number.
#pragma once

#include <cstdint>

namespace host::modules {

// AS0003 the users of the system (table ASUSERS).
namespace AS0003 {
inline constexpr const char* kRotoId = "AS0003";
inline constexpr const char* kTable = "ASUSERS";
inline constexpr std::int32_t USERNAME = 1;
inline constexpr std::int32_t USERID = 2;
}  // namespace AS0003

}  // namespace host::modules
