// The engines' constructors behind Connection::Open (internal to host/db).
#pragma once

#include <memory>
#include <string>

#include "sql_engine.h"

namespace host::db::engine {

Result OpenSqlite(const std::string& path, const Options& options,
                  std::unique_ptr<Connection>* out, std::string* error);
Result OpenPostgres(const std::string& uri, const Options& options,
                    std::unique_ptr<Connection>* out, std::string* error);

}  // namespace host::db::engine
