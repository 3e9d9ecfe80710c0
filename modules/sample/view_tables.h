// The tables the views of the registry make at Create, listed once by the
// build (qm_view_tables writes views.tables beside views.registry), so that
// a new company gets every view's table without loading each view library
// to ask it: loading the hundred and fifty libraries costs more than making
// their tables.
//
// The list stands for the views only while nothing it was made from has
// changed: it names every registry entry with its library file's size and
// modification time, and ViewTablesCurrent answers false as soon as the
// registry or a file differs. The views' own Create runs then.
//
// The file, one item per line (names are letters, digits and _):
//   entry ROTOID plain|layer FILE SIZE MTIME_NS   a registry entry; FILE is
//                                                 relative to the list's
//                                                 directory when inside it
//   table NAME RECORD_LENGTH                      then its fields and keys:
//   field NAME OFFSET SIZE TYPE DECIMALS
//   key FLAGS POSITION...                         positions in the fields
// Lines starting with # are comments.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/client/client.h"
#include "host/db/database.h"
#include "host/db/table_def.h"
#include "host/runtime/registry.h"
#include "sample_views.h"

// Views whose tables only older data or an upgrade holds, and a new company
// never: the old-layout batch views (QM0900 to QM0903, QM0910 to QM0913),
// the EFT payees in their 6.2 layout and their staging table (QM0904,
// QM0914). Neither the list nor a new company makes them.
bool UpgradeOnlyView(std::string_view roto_id);

struct ViewTablesEntry {
  std::string roto_id;
  bool layer = false;
  std::string path;  // absolute
  std::uintmax_t size = 0;
  std::int64_t mtime_ns = 0;

  bool operator==(const ViewTablesEntry&) const = default;
};

struct ViewTables {
  std::vector<ViewTablesEntry> entries;
  std::vector<host::db::TableDef> tables;
};

// views.tables beside the runtime's own views.registry; empty when that
// has no place.
std::string ViewTablesPath();

// The entries with their files' sizes and times; false with *error naming
// a file that cannot be read.
bool FingerprintEntries(const std::vector<host::runtime::RegistryEntry>& entries,
                        std::vector<ViewTablesEntry>* out, std::string* error);

// Create through each view of `roto_ids` on the client's company (an empty
// one), noting the tables each made, and fingerprints every registry entry.
bool ListViewTables(host::client::Client& client, host::db::Database& db,
                    const std::vector<std::string>& roto_ids, ViewTables* out,
                    std::string* error);

bool WriteViewTables(const std::string& path, const ViewTables& tables, std::string* error);
// False with *error naming the file and line of the first malformed line.
bool ReadViewTables(const std::string& path, ViewTables* out, std::string* error);

// Whether `tables` stands for exactly the views `roto_ids` of `registry`
// (RegistryList) as their files are now.
bool ViewTablesCurrent(const ViewTables& tables,
                       const std::vector<host::runtime::RegistryEntry>& registry,
                       const std::vector<std::string>& roto_ids);

// The tables of `roto_ids` from views.tables when it stands for exactly
// those views as they are now (kMade, `tick` called for each roto ID);
// kNotListed, nothing made, when it does not: Create through the views
// then (CreateViewTables); kFailed with *error when the store refused.
enum class ListedTables { kMade, kNotListed, kFailed };
ListedTables CreateListedViewTables(host::db::Database& db,
                                    const std::vector<std::string>& roto_ids,
                                    const SampleTick& tick, std::string* error);
