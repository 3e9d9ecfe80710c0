// The host's own tables of a company database and the marks in the file
// header that identify one.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "host/core/status.h"
#include "sql_engine.h"

namespace host::db {

// SQLite's application_id of a company database: "QMCB".
inline constexpr std::uint32_t kCompanyApplicationId = 0x514D4342;
// user_version: the layout of the host's own tables. A program opens files
// up to its own version, brings an older one up to it (UpgradeCompanySchema) and
// refuses newer ones.
inline constexpr std::uint32_t kCompanySchemaVersion = 2;

// CREATE statements of the host's tables, in order, in SQLite's words.
std::span<const std::string_view> CompanySchema();
// A statement of CompanySchema or SchemaUpgrade in the words of `dialect`.
std::string SchemaStatement(std::string_view ddl, const engine::Dialect& dialect);
// The layout version the company's database holds (Dialect::read_schema_version).
engine::Result ReadSchemaVersion(engine::Connection& c, int* version);
// The statements that bring a file of layout `from` to the next layout
// (empty for the present one).
std::span<const std::string_view> SchemaUpgrade(std::uint32_t from);
// Brings the open file of an older layout up to this program's, one layout
// at a time, in one write transaction: another connection upgrading the
// same file at once waits, then finds it done. A failed step leaves the
// file as it was. Answers the engine's result.
engine::Result UpgradeCompanySchema(engine::Connection& c);

// Connects to the database `uri` on a server and checks that it holds no
// table, index or sequence: kHostFailure with *error naming it (as
// CompanyDisplayName shows it) otherwise, or when it cannot be reached.
Status OpenEmptyServerDatabase(const std::string& uri, std::unique_ptr<engine::Connection>* out,
                               std::string* error);
// What keeps the company on a server that `c` is connected to (named `name`,
// as CompanyDisplayName shows it) from being opened, judged by reading its
// layout version (ReadSchemaVersion answered `read`, with `version`): a
// database without the host's tables is no company, a role that may not
// read them is refused as such, a newer layout is not opened. Empty when it
// opens (an older layout is brought up to date by the opener).
std::string ServerCompanyProblem(const std::string& name, engine::Connection& c,
                                 engine::Result read, int version);
// Connects to the company `uri` on a server and judges it as above:
// kHostFailure with *error naming it when it cannot be reached or is no
// company this program opens.
Status CheckServerCompany(const std::string& uri, std::string* error);
// The host's tables, the filter's functions and the layout version in a
// server's empty database; the caller holds the transaction they go in.
engine::Result WriteServerSchema(engine::Connection& c);

}  // namespace host::db
