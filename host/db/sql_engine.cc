/*
 * Opens a company's database through the engine that EngineOf picks for its address. The reason is
 * gathered locally, so error may be null; it is written only on failure.
 */
#include "sql_engine.h"

#include "sql_engine_impl.h"

namespace host::db::engine {

Result Connection::Open(const std::string& company, const Options& options,
                        std::unique_ptr<Connection>* out, std::string* error) {
  std::string reason;
  const Result r = EngineOf(company) == CompanyEngine::kPostgres
                       ? OpenPostgres(company, options, out, &reason)
                       : OpenSqlite(company, options, out, &reason);
  if (r != kOk && error) *error = std::move(reason);
  return r;
}

}  // namespace host::db::engine
