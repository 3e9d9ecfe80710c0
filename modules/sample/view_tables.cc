/*
 * Records which tables each view's Create makes, and later makes a company's tables straight from
 * that record. ListViewTables fills a ViewTables by running the views one at a time and undoing
 * each, then adds fingerprints of the registry entries. CreateListedViewTables works from the
 * current list and answers kNotListed before it touches the store, so the caller can still create
 * through the views.
 */
#include "view_tables.h"

#include <algorithm>
#include <set>
#include <utility>

#include "host/db/dictionary.h"
#include "sample_views.h"

namespace {

// Roto IDs of `entries` whose tables a new company holds, sorted and once
// each.
std::set<std::string> RotoIds(const std::vector<ViewTablesEntry>& entries) {
  std::set<std::string> ids;
  for (const ViewTablesEntry& e : entries)
    if (!UpgradeOnlyView(e.roto_id)) ids.insert(e.roto_id);
  return ids;
}

}  // namespace

bool UpgradeOnlyView(std::string_view roto_id) {
  constexpr std::string_view kViews[] = {"QM0900", "QM0901", "QM0902", "QM0903", "QM0904",
                                         "QM0910", "QM0911", "QM0912", "QM0913", "QM0914"};
  for (std::string_view v : kViews)
    if (roto_id == v) return true;
  return false;
}

bool ListViewTables(host::client::Client& client, host::db::Database& db,
                    const std::vector<std::string>& roto_ids, ViewTables* out,
                    std::string* error) {
  // Filled locally and moved to *out at the end, so a failure leaves *out as it was.
  ViewTables list;
  std::vector<std::string> before;
  // The comma expression stores the message first and then returns false. These names are read
  // once for all views, which holds because each round is rolled back.
  if (host::db::ListLayouts(db, &before) != 0) return *error = db.last_error(), false;
  for (const std::string& id : roto_ids) {
    // Each view's Create starts from the empty company and is undone once
    // its tables are noted.
    if (db.Begin() != 0) return *error = db.last_error(), false;
    std::vector<std::string> after;
    bool made = CreateViewTables(client, {id}, {}, error);
    if (made && host::db::ListLayouts(db, &after) != 0) made = (*error = db.last_error(), false);
    for (std::size_t i = 0; made && i < after.size(); ++i) {
      // binary_search needs `before` in ascending order. A name found there was in the company
      // beforehand and is not credited to this view.
      if (std::binary_search(before.begin(), before.end(), after[i])) continue;
      host::db::TableDef def;
      if (db.DescribeTable(after[i], &def) != 0 || db.ReadStorageIndexes(&def) != 0) {
        made = (*error = db.last_error(), false);
        break;
      }
      list.tables.push_back(std::move(def));
      // makers[i] names the view that made tables[i], so the two lists must grow together.
      list.makers.push_back(id);
    }
    // The rollback runs even after a failure; its own error is stored only when nothing failed
    // earlier, so the first message survives.
    if (db.Rollback() != 0 && made) made = (*error = db.last_error(), false);
    if (!made) return false;
  }
  if (!FingerprintEntries(host::runtime::RegistryList(), &list.entries, error)) return false;
  *out = std::move(list);
  return true;
}

bool ViewTablesCurrent(const ViewTables& tables,
                       const std::vector<host::runtime::RegistryEntry>& registry,
                       const std::vector<std::string>& roto_ids) {
  // Comparing sets ignores the order and repeats of roto_ids. An upgrade-only ID among them makes
  // the answer false, since RotoIds drops it from the other side.
  return ViewTablesMatchRegistry(tables, registry) &&
         RotoIds(tables.entries) == std::set<std::string>(roto_ids.begin(), roto_ids.end());
}

ListedTables CreateListedViewTables(host::db::Database& db,
                                    const std::vector<std::string>& roto_ids,
                                    const SampleTick& tick, std::string* error,
                                    const std::set<std::string>* present) {
  // Holding the shared pointer keeps the list alive for the reference taken below.
  const std::shared_ptr<const ViewTables> current = CurrentViewTables();
  if (current == nullptr || current->makers.empty() || current->makers.front().empty())
    return ListedTables::kNotListed;
  const ViewTables& list = *current;
  const std::set<std::string> listed = RotoIds(list.entries);
  std::vector<host::db::TableDef> tables, made;
  for (const std::string& id : roto_ids) {
    if (!listed.count(id)) return ListedTables::kNotListed;
    if (TablesMadeBy(list, id, &made))
      for (host::db::TableDef& t : made)
        if (present == nullptr || !present->count(t.name)) tables.push_back(std::move(t));
  }
  // One call creates all the tables, after every ID has been checked, so an unlisted ID leaves
  // nothing half made.
  if (db.CreateTables(tables) != 0) {
    *error = "creating the view tables listed in " + ViewTablesPath() + ": " + db.last_error();
    return ListedTables::kFailed;
  }
  // Views without tables are ticked too, once the tables exist.
  if (tick)
    for (const std::string& id : roto_ids) tick(id);
  return ListedTables::kMade;
}
