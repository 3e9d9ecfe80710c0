#include "browse/browse_fetch.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "browse/browse_filter.h"
#include "compose/compose_links.h"
#include "framework/browse/browse_walker.h"
#include "framework/compose/compose_routines.h"
#include "framework/routines.h"
#include "host/core/field_type.h"
#include "views/framework/instance_access.h"

namespace qm::framework {
namespace {

using host::db::kFilterMatch;
using host::db::kFilterNoMatch;
using host::db::kFilterOutOfRange;
namespace st = host::status;

// Leading key-0 segments that stay fixed while a parent is linked in
// primary order: the walk never leaves the parent's records. Only the
// segments the parent's key gives are fixed: when the parent's key is
// shorter than the parent link (a detail line of three segments above
// applied documents whose link is four), the segments after it are the
// child's own, and fixing them at the values the record happens to hold
// would hide every child of the parent. A view that keeps no parent link
// but whose key begins with its parent's key keeps that key: a detail
// composed under its header walks that header's lines alone.
int FetchKeepCount(const Instance& in) {
  if (!ParentLinked(in) || Own(in).key != 0) return 0;
  const Composition& c = Own(in).composition;
  return std::max(std::min(Own(in).parent_link_segments, static_cast<int>(c.parent_fields.size())),
                  static_cast<int>(c.header_fields.size()));
}

// The candidates of one fetch, read into the instance's current record.
class RangeWalk {
 public:
  // `on_record`: the instance stands on a record (its undo image).
  RangeWalk(Instance& in, BrowseState& b, bool lock, bool on_record)
      : in_(in),
        b_(b),
        lock_(lock),
        on_record_(on_record),
        walker_(WalkerOf(in)),
        first_(b.restart || !b.positioned) {}

  // True while the next candidate is the first of the range.
  bool starting() const { return first_; }
  // True once a record came back: the table position is no longer the
  // record's the instance was on.
  bool moved() const { return moved_; }

  // The linked parent's key from `record` (its leading key-0 segments): the
  // walk of a store without a filter runs on past the range that chose its
  // start, so a candidate of another parent ends the range here.
  void KeepParent(const std::vector<std::uint8_t>& record) {
    if (FetchKeepCount(in_) > 0) parent_ = record;
  }

  // 0 with the next candidate in the record, 121 at the end, or a failure.
  Status Next() {
    for (;;) {
      const Status s = Step();
      if (s != 0) return s;
      if (!WithinParent()) return st::kEndOfFetch;
      moved_ = true;
      if (skip_through_.empty()) return 0;
      const int c = Own(in_).table->CompareKeys(Own(in_).key, record(), skip_through_.data());
      if (b_.ascending ? c > 0 : c < 0) {
        skip_through_.clear();
        return 0;
      }
    }
  }

 private:
  std::uint8_t* record() { return Own(in_).blocks[0].current.data(); }

  bool WithinParent() {
    if (parent_.empty()) return true;
    const host::db::TableDef& def = Own(in_).table->def();
    const std::vector<int>& segments = def.keys[0].segments;
    const int keep = std::min(FetchKeepCount(in_), static_cast<int>(segments.size()));
    for (int i = 0; i < keep; ++i) {
      const host::db::FieldDef& f = def.fields[segments[i]];
      if (host::core::FieldCompare(f.shape(), record() + f.offset, parent_.data() + f.offset) != 0)
        return false;
    }
    return true;
  }

  // The first record of the range: its start values go into the record,
  // then the walk takes the first (last) record with the fixed segments.
  Status Start() {
    first_ = false;
    b_.positioned = true;
    const host::db::KeyFilter& range = b_.key_filter;
    if (range.RangeEmpty()) return st::kEndOfFetch;
    // Start values that cannot be written (a segment the FieldInfo hook
    // shapes unlike its stored form) fix nothing: the walk then starts
    // further back, and the range test still holds every candidate to it.
    const bool started = range.WriteStart(record(), Own(in_).record_length) == 0;
    const int segments = static_cast<int>(Own(in_).table->def().keys[Own(in_).key].segments.size());
    const int fixed =
        std::min(std::max(started ? range.FixedSegments() : 0, FetchKeepCount(in_)), segments);
    // A bound on the segment after the fixed ones (REFERENCE < X of a
    // bank's rows walked downwards): the walk starts at the bound, so the
    // rows past it are never read.
    const bool bounded = started && fixed == range.FixedSegments() && fixed < segments &&
                         static_cast<int>(range.StartValues().size()) > fixed;
    if (Own(in_).server_filter) {
      const host::db::Filter stored = b_.filter.StoredOnly() ? b_.filter : host::db::Filter();
      if (Status s = walker_.SetServerFilter(stored, ServerWhere(b_), Own(in_).read_ahead); s != 0)
        return s;
    }
    if (bounded)
      return b_.ascending ? walker_.FirstFromBound(Own(in_).key, fixed, record(), lock_)
                          : walker_.LastFromBound(Own(in_).key, fixed, record(), lock_);
    // Kept to the parent's records, or to segments the filter fixes by
    // equality (conditions ANDed at its top level, which no record past them
    // matches), the walk ends at the first record past the fixed segments
    // before anything else looks at it: the walker need not read it.
    const bool kept_to_parent = !parent_.empty() && fixed <= FetchKeepCount(in_);
    const bool kept_by_filter = started && fixed > 0 && fixed <= range.FixedSegments();
    if (!Own(in_).server_filter && (kept_to_parent || kept_by_filter))
      return b_.ascending ? walker_.FirstInRange(Own(in_).key, fixed, record(), lock_)
                          : walker_.LastInRange(Own(in_).key, fixed, record(), lock_);
    return b_.ascending ? walker_.First(Own(in_).key, fixed, record(), lock_)
                        : walker_.Last(Own(in_).key, fixed, record(), lock_);
  }

  Status Step() {
    if (first_) return Start();
    const Status s = b_.ascending ? walker_.Next(record(), lock_) : walker_.Previous(record(), lock_);
    return s == st::kCursorLost && !lost_ ? Reposition() : s;
  }

  // The walk has no position to go on from: stand on the record the
  // instance was on again (the undo image holds it), or, when it is gone,
  // walk the range again from its start past the keys up to its key.
  // Without such a record the range starts again.
  Status Reposition() {
    lost_ = true;
    first_ = !on_record_;
    if (first_) return Step();
    const std::vector<std::uint8_t>& before = Own(in_).blocks[0].undo;
    std::vector<std::uint8_t> at = before;
    const Status s = walker_.Read(Own(in_).key, at.data(), false);
    if (s == st::kNotFound) {
      skip_through_ = before;
      first_ = true;
    } else if (s != 0) {
      return s;
    }
    return Step();
  }

  Instance& in_;
  BrowseState& b_;
  const bool lock_;
  const bool on_record_;
  BrowseWalker& walker_;
  bool first_;
  bool moved_ = false;
  bool lost_ = false;
  std::vector<std::uint8_t> skip_through_;
  std::vector<std::uint8_t> parent_;
};

// The next candidate that matches: 0 (with the CalcFieldsHook warnings in
// *warnings), 121 at the end of the range, or what ended the walk.
Status NextMatch(Instance& in, BrowseState& b, RangeWalk& walk, bool skip_same_key,
                 Status* warnings) {
  const host::db::FilterReader read = RecordReader(in);
  for (;;) {
    const Status s = walk.Next();
    if (s == st::kEndOfFetch) return DbHandBack(in, s);
    if (s != 0) return DbIsError(s) ? DbFail(in, s) : s;
    if (skip_same_key && Own(in).table->CompareKeys(0, Own(in).blocks[0].current.data(),
                                                    Own(in).blocks[0].undo.data()) == 0)
      continue;
    Status calc = 0;
    if (in.hooks().calc_fields != nullptr) {
      calc = HandBack(Own(in).request.operation, in.hooks().calc_fields(in));
      if (IsError(calc)) return calc;
    }
    const Status m = b.key_filter.Match(read);
    if (m == kFilterMatch) {
      *warnings = calc;
      return 0;
    }
    if (m == kFilterNoMatch) continue;
    // Past the range: a filter has one range, so the walk is over.
    if (m == kFilterOutOfRange) return DbHandBack(in, st::kEndOfFetch);
    return FilterFail(in, m, "the filter could not test a record");
  }
}

void SwapUndo(Instance& in) {
  for (BlockImages& i : Own(in).blocks) std::swap(i.current, i.undo);
}

// Takes the undo image; a walk that starts its range first takes the
// composed parent's key into the record, so that it stays on the parent's
// records. A failure puts the record back.
Status Prepare(Instance& in, const RangeWalk& walk) {
  for (BlockImages& i : Own(in).blocks) i.undo = i.current;
  Status s = 0;
  if (walk.starting()) {
    s = ParentKeyRead(in);
    if (!IsError(s)) s = Merge(s, HeaderKeyRead(in));
  }
  if (IsError(s)) SwapUndo(in);
  return s;
}

// Puts the record before the walk back, and the table position on it, so
// that an Update or Delete that follows works on that record and not on the
// last candidate the walk read. A unique key is read again in the browse's
// order, so the browse goes on from there; otherwise key 0 finds the record
// and the browse starts again.
void PutBack(Instance& in, BrowseState& b, const RangeWalk& walk, bool was_on_record) {
  SwapUndo(in);
  if (!walk.moved() || !was_on_record) return;
  const bool unique = Own(in).table->def().keys[Own(in).key].unique();
  std::vector<std::uint8_t> at = Own(in).blocks[0].current;
  if (WalkerOf(in).Read(unique ? Own(in).key : 0, at.data(), false) != 0)
    Own(in).positioned = false;
  if (!unique) b.restart = true;
}

Status Fetched(Instance& in, BrowseState& b, Status s) {
  b.positioned = true;
  b.restart = false;
  if (!RecordLoaded(in, &s)) return s;
  Own(in).exists = true;
  b.reverse = false;
  return s;
}

}  // namespace

Status FetchLoop(Instance& in, BrowseState& b, int mode) {
  const bool was_on_record = Own(in).positioned;
  RangeWalk walk(in, b, (mode & kFetchLock) != 0, was_on_record);
  if (Status p = Prepare(in, walk); IsError(p)) return p;
  walk.KeepParent(Own(in).blocks[0].current);
  Status warnings = 0;
  // A filtered fetch goes on from the record the instance stands on, so it
  // never gives that record again; a reversed one starts the range afresh
  // and may.
  const bool skip_same_key =
      (mode & (kFetchFiltered | kFetchReverse)) == kFetchFiltered && was_on_record;
  const Status s = NextMatch(in, b, walk, skip_same_key, &warnings);
  if (s == 0) return Fetched(in, b, warnings);
  CleanRecord(in);
  PutBack(in, b, walk, was_on_record);
  if (s == st::kEndOfFetch) b.restart = true;
  return s;
}

Status CountByWalk(Instance& in, BrowseState& b, std::int64_t* count) {
  const bool was_on_record = Own(in).positioned;
  RangeWalk walk(in, b, false, was_on_record);
  if (Status p = Prepare(in, walk); IsError(p)) return p;
  walk.KeepParent(Own(in).blocks[0].current);
  std::int64_t n = 0;
  Status warnings = 0, s;
  while ((s = NextMatch(in, b, walk, false, &warnings)) == 0) ++n;
  PutBack(in, b, walk, was_on_record);
  if (s != st::kEndOfFetch) return s;
  *count = n;
  return 0;
}

}  // namespace qm::framework
