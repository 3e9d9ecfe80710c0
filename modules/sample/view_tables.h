// The build's list of the view tables (views/activation/list/
// view_table_list.h: the file and its check) as the sample loader and the
// build step use it: listing the tables through each view's Create, and
// making a new company's tables from the list.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/client/client.h"
#include "host/db/database.h"
#include "host/db/table_def.h"
#include "host/runtime/registry.h"
#include "sample_views.h"
#include "views/activation/list/view_table_list.h"

// Views whose tables only older data or an upgrade holds, and a new company
// never: the old-layout batch views (QM0900 to QM0903, QM0910 to QM0913),
// the EFT payees in their 6.2 layout and their staging table (QM0904,
// QM0914). Neither the list nor a new company makes them.
bool UpgradeOnlyView(std::string_view roto_id);

// Create through each view of `roto_ids` on the client's company (an empty
// one), each in a transaction rolled back after its tables are noted, so
// that every view's list holds each table its Create makes, also one an
// earlier view made; and fingerprints every registry entry.
bool ListViewTables(host::client::Client& client, host::db::Database& db,
                    const std::vector<std::string>& roto_ids, ViewTables* out,
                    std::string* error);

// Whether `tables` stands for exactly the views `roto_ids` of `registry`
// (RegistryList) as their files are now.
bool ViewTablesCurrent(const ViewTables& tables,
                       const std::vector<host::runtime::RegistryEntry>& registry,
                       const std::vector<std::string>& roto_ids);

// The tables of `roto_ids` from views.tables when it matches the registry
// as it is now and names a maker for each of them that makes tables
// (kMade, `tick` called for each roto ID); kNotListed, nothing made, when
// it does not: Create through the views then (CreateViewTables); kFailed
// with *error when the store refused. A view the list names no tables for
// is one whose Create made none. `present` (may be null) names tables the
// caller made already from this same list (under the one ViewTablesHold):
// they are left out, not read back from the dictionary to be compared with
// the list they came from.
enum class ListedTables { kMade, kNotListed, kFailed };
ListedTables CreateListedViewTables(host::db::Database& db,
                                    const std::vector<std::string>& roto_ids,
                                    const SampleTick& tick, std::string* error,
                                    const std::set<std::string>* present = nullptr);
