// The revisioned build's record cache, its switch, the revision path and the
// walk of fetches over the cache.
#include "revisions/revisions.h"

#include <memory>
#include <string>
#include <vector>

#include "framework/browse/browse_walker.h"
#include "framework/routines.h"
#include "framework/view_traits.h"
#include "views/framework/handle_table.h"
#include "views/framework/instance_access.h"

namespace qm::framework {
namespace {


// Fetches over the record cache: pending records merged with the table's.
// Pending records belong to this instance alone until Post. A locked read
// or fetch locks the stored record through the table's cursor, as a view
// without revisions does: another session's locked read of it is refused
// until this instance unlocks it (or reads another record locked, or
// closes).
class CacheWalker final : public BrowseWalker {
 public:
  explicit CacheWalker(Instance& in) : in_(in) {}

  Status Read(int key, std::uint8_t* record, bool lock) override {
    if (lock) {
      const Status s = LockStored(key, record);
      if (s != 0) return s;
    }
    return Placed(Own(in_).cache->Read(key, record));
  }
  Status First(int key, int fixed, std::uint8_t* record, bool lock) override {
    return Locked(Placed(Own(in_).cache->First(key, fixed, record)), record, lock);
  }
  Status Last(int key, int fixed, std::uint8_t* record, bool lock) override {
    return Locked(Placed(Own(in_).cache->Last(key, fixed, record)), record, lock);
  }
  Status FirstFromBound(int key, int fixed, std::uint8_t* record, bool lock) override {
    return Locked(Placed(Own(in_).cache->FirstFromBound(key, fixed, record)), record, lock);
  }
  Status LastFromBound(int key, int fixed, std::uint8_t* record, bool lock) override {
    return Locked(Placed(Own(in_).cache->LastFromBound(key, fixed, record)), record, lock);
  }
  Status FirstInRange(int key, int fixed, std::uint8_t* record, bool lock) override {
    return Locked(Placed(Own(in_).cache->FirstInRange(key, fixed, record)), record, lock);
  }
  Status LastInRange(int key, int fixed, std::uint8_t* record, bool lock) override {
    return Locked(Placed(Own(in_).cache->LastInRange(key, fixed, record)), record, lock);
  }
  Status Next(std::uint8_t* record, bool lock) override {
    return lost_ ? Found() : Locked(Own(in_).cache->Next(record), record, lock);
  }
  Status Previous(std::uint8_t* record, bool lock) override {
    return lost_ ? Found() : Locked(Own(in_).cache->Previous(record), record, lock);
  }
  Status SetServerFilter(const host::db::Filter& stored, const host::db::SqlClause&,
                         int read_ahead) override {
    Own(in_).cache->SetReadAhead(read_ahead);
    return Own(in_).cache->SetFilter(stored);
  }

  void Lose() { lost_ = true; }

 private:
  // Locks the stored row with `record`'s key `key` (a copy is read, so the
  // record keeps what the cache holds). A record that is only pending here
  // has no stored row to lock.
  Status LockStored(int key, const std::uint8_t* record) {
    std::vector<std::uint8_t> stored(record, record + Own(in_).table->def().record_length);
    const Status s = Own(in_).cursor->Read(key, stored.data(), true);
    return s == host::status::kNotFound ? 0 : s;
  }
  // The record a locked fetch found, locked by its primary key.
  Status Locked(Status found, const std::uint8_t* record, bool lock) {
    return found == 0 && lock ? LockStored(0, record) : found;
  }
  Status Placed(Status s) {
    if (s == 0) lost_ = false;
    return s;
  }
  // Once: no place to step from, so the fetch finds it again.
  Status Found() {
    lost_ = false;
    return host::status::kCursorLost;
  }

  Instance& in_;
  bool lost_ = false;
};

void WalkThroughCache(Instance& in, bool on) {
  Own(in).cache_switched_on = on;
  if (on)
    Own(in).walker = std::make_shared<CacheWalker>(in);
  else
    Own(in).walker.reset();  // the table cursor's walk (WalkerOf)
}

}  // namespace

Status RevisionsOpen(Instance& in) {
  Own(in).cache.reset();
  Own(in).cache_switched_on = true;
  if (!Own(in).revisions_on) return 0;
  const Status s = host::db::RecordCache::Open(
      *Own(in).table, LibraryRevisionLevels(*Own(in).library), &Own(in).cache);
  if (s != 0) return DbFail(in, s);
  WalkThroughCache(in, true);
  return 0;
}

void RevisionsRelease(Instance& in) {
  Own(in).walker.reset();
  Own(in).cache.reset();
}

bool RevisionsTakeSteps(const Instance& in) {
  return Own(in).revisions_on && Own(in).cache != nullptr && Own(in).cache_switched_on;
}

int RevisionLevels(const Instance& in) {
  return Own(in).cache != nullptr ? Own(in).cache->levels() : 0;
}

void RevisionSwitchApply(Instance& in, std::int32_t field, std::int16_t mode_before) {
  if (Own(in).cache == nullptr) return;
  bool on = Own(in).cache_switched_on;
  const bool system = in.InMode(kModeValuesAsGiven);
  if (field == kFieldRevisionCache && Own(in).revision_cache != 0 && !system) on = true;
  if (field == kFieldMode && system != (mode_before == kModeValuesAsGiven))
    on = !system && Own(in).revision_cache != 0;
  if (on == Own(in).cache_switched_on) return;
  WalkThroughCache(in, on);
  // The record steps change source: the next fetch starts again, and an
  // update finds its record by key.
  Own(in).browse.restart = true;
  Own(in).positioned = false;
}

bool RevisionsPending(const Instance& in, int level) {
  return Own(in).cache != nullptr && Own(in).cache->Dirty(level);
}

void RevisionPathOpen(Instance& in) {
  if (RevisionsTakeSteps(in)) Own(in).revision.path_open = true;
}

Status RevisionPathCheck(Instance& in) {
  if (!RevisionsTakeSteps(in) || Own(in).revision.path_open) return 0;
  PostHostError(SessionOf(in), std::string(in.constants().source_name) +
                                   ": record cache: no revision level is open for the record "
                                   "(read or fetch it first)");
  return DbHandBack(in, vs::kNoRevision);
}

Status RevisionFetchPath(Instance& in, const BrowseState& b) {
  if (!b.restart && b.positioned) return RevisionPathCheck(in);
  RevisionPathOpen(in);
  return 0;
}

void RevisionWalkLost(Instance& in) {
  if (auto* walker = dynamic_cast<CacheWalker*>(Own(in).walker.get())) walker->Lose();
}

bool NumberFromCache(Instance& in, std::int64_t step, Status* s) {
  if (!Own(in).revisions_on || Own(in).cache == nullptr) return false;
  *s = Own(in).cache->NextLineNumber(Own(in).blocks[0].current.data(), step);
  return true;
}

Status KeyVisible(Instance& in, const std::uint8_t* record, bool* found) {
  if (!RevisionsTakeSteps(in)) return Own(in).cursor->Exists(0, record, found);
  return Own(in).cache->Exists(0, record, found);
}

namespace {

// The instance of `view` whose rows a stamp can follow, or null.
Instance* StampedInstance(QmViewHandle view) {
  Instance* in = view.instance != 0 ? HandleFind(view.instance) : nullptr;
  if (in == nullptr || Own(*in).database == nullptr || Own(*in).table == nullptr ||
      !Own(*in).database->WriteHeld())
    return nullptr;
  return in;
}

}  // namespace

bool RowsStampOf(QmViewHandle view, RowsStamp* out) {
  Instance* in = StampedInstance(view);
  if (in == nullptr) return false;
  host::db::Database& db = *Own(*in).database;
  out->handle = view.instance;
  out->cache_steps = RevisionsTakeSteps(*in);
  out->cache_changes = Own(*in).cache != nullptr ? Own(*in).cache->changes() : 0;
  out->hold = db.hold_serial();
  out->table = db.StampOf(Own(*in).table->row_writes());
  return true;
}

bool RowsStillAsStamped(QmViewHandle view, RowsStamp* stamp) {
  Instance* in = view.instance == stamp->handle ? StampedInstance(view) : nullptr;
  if (in == nullptr) return false;
  host::db::Database& db = *Own(*in).database;
  if (RevisionsTakeSteps(*in) != stamp->cache_steps || db.hold_serial() != stamp->hold ||
      (Own(*in).cache != nullptr ? Own(*in).cache->changes() : 0) != stamp->cache_changes)
    return false;
  // Any row write of the table since counts, wherever it fell.
  return db.StillGood(Own(*in).table->row_writes(), &stamp->table,
                      [](std::int64_t) { return true; });
}

Status RecordExists(Instance& in, bool* found) {
  const std::uint8_t* record = Own(in).blocks[0].current.data();
  if (!RevisionsTakeSteps(in)) return Own(in).cursor->Exists(Own(in).key, record, found);
  RevisionPathOpen(in);
  return Own(in).cache->Exists(Own(in).key, record, found);
}

}  // namespace qm::framework
