// Copying a company between engines: an SQLite file to a PostgreSQL
// database and back (or file to file, server to server).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "host/core/status.h"

namespace host::db {

// What a copy moved: the host's own tables and the view tables, and their
// rows.
struct CopyCounts {
  int tables = 0;
  std::int64_t rows = 0;
};

// Called after each table copied: tables done, tables in all.
using CopyProgress = std::function<void(int done, int total)>;

// Copies the company `from` (a path or a URI, opened as Database::Open
// opens it) to `to`, whole or not at all. `to` must be empty: no file at a
// path (the copy is built beside it and moved into place, as CreateCompany
// builds), a database without any table on a server. Every table of the
// store goes across with its keys as the store defines them (the host's
// tables from their schema, each view table from its stored layout in the
// dictionary) and every row with it, in one write transaction on `to`,
// read from one snapshot of `from`. Before that transaction commits, every
// table's rows are counted on both sides; a count that differs rolls it
// back. The process log (a file beside a company file, a table of a
// server's) is not copied: it belongs to the runs of the company it logs.
//
// 0 with *counts filled; kHostFailure with *error naming the company it
// concerns (as CompanyDisplayName shows it, never a password) and saying
// that nothing was copied: `to` is then as it was.
Status CopyCompany(const std::string& from, const std::string& to, const CopyProgress& progress,
                   CopyCounts* counts, std::string* error = nullptr);

}  // namespace host::db
