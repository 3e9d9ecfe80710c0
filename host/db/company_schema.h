// The host's own tables of a company database and the marks in the file
// header that identify one.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace host::db {

// SQLite's application_id of a company database: "QMCB".
inline constexpr std::uint32_t kCompanyApplicationId = 0x514D4342;
// user_version: the layout of the host's own tables. A program opens files
// up to its own version and refuses newer ones.
inline constexpr std::uint32_t kCompanySchemaVersion = 1;

// CREATE statements of the host's tables, in order.
std::span<const std::string_view> CompanySchema();

}  // namespace host::db
