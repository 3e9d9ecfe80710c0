#include "record_write.h"

#include "framework/routines.h"
#include "instance_access.h"
#include "revisions/revisions.h"

namespace qm::framework {

RecordWrite::RecordWrite(Instance& in)
    : in_(in),
      cached_(RevisionsTakeSteps(in)),
      innermost_clean_(cached_ && !Own(in).cache->Dirty(Own(in).cache->levels())) {}

RecordWrite::~RecordWrite() { End(false); }

Status RecordWrite::Insert() {
  const std::uint8_t* record = Own(in_).blocks[0].current.data();
  if (cached_) {
    RevisionPathOpen(in_);
    const Status written = Own(in_).cache->Insert(record);
    return Cached(Kind::kInsert, written, Own(in_).blocks[0].current);
  }
  if (Status b = Begin()) return b;
  const Status w = Own(in_).cursor->Insert(record);
  return DbIsError(w) ? DbFail(in_, w) : 0;
}

Status RecordWrite::Update() {
  const std::uint8_t* record = Own(in_).blocks[0].current.data();
  if (cached_) {
    std::vector<std::uint8_t> previous;
    if (Status p = RevisionPathCheck(in_)) return p;
    if (Status r = ReadPrevious(&previous)) return r;
    const Status written = Own(in_).cache->Update(record);
    return Cached(Kind::kUpdate, written, std::move(previous));
  }
  if (Status b = Begin()) return b;
  if (Status p = Position()) return p;
  return WithReposition([&] { return Own(in_).cursor->Rewrite(record); });
}

Status RecordWrite::Delete() {
  if (cached_) {
    std::vector<std::uint8_t> previous;
    if (Status p = RevisionPathCheck(in_)) return p;
    if (Status r = ReadPrevious(&previous)) return r;
    const Status written = Own(in_).cache->Delete(previous.data());
    return Cached(Kind::kDelete, written, std::move(previous));
  }
  if (Status b = Begin()) return b;
  if (Status p = Position()) return p;
  return WithReposition([&] { return Own(in_).cursor->Delete(); });
}

Status RecordWrite::End(bool keep) {
  if (!open_) return 0;
  open_ = false;
  if (cached_) {
    host::db::RecordCache& cache = *Own(in_).cache;
    // A level that held nothing before holds nothing again. Otherwise the
    // record's previous state is written back, which the cache accepts as it
    // held that state a moment ago; a record the level had not touched is
    // then left there unchanged, which Post writes as it is.
    if (!keep && innermost_clean_) {
      cache.Cancel(cache.levels());
      return 0;
    }
    if (!keep && kind_ == Kind::kInsert) cache.Delete(previous_.data());
    if (!keep && kind_ == Kind::kUpdate) cache.Update(previous_.data());
    if (!keep && kind_ == Kind::kDelete) cache.Insert(previous_.data());
    return 0;
  }
  const Status s = keep ? Own(in_).database->Commit() : Own(in_).database->Rollback();
  return DbIsError(s) ? DbFail(in_, s) : 0;
}

// Inside the caller's transaction a write that nothing after it can take
// back (no roll-up into a parent, no listener to refuse its event) opens no
// savepoint: it is one statement, which the store undoes whole when it
// fails, so a failed write still leaves nothing of itself and the
// transaction's earlier writes stay. Outside a transaction the savepoint is
// the write's own transaction.
bool RecordWrite::NeedsSavepoint() const {
  return Own(in_).database->transaction_depth() == 0 || HasFieldListeners(in_) || RollupsApply(in_);
}

Status RecordWrite::Begin() {
  if (!NeedsSavepoint()) return 0;
  const Status s = Own(in_).database->Begin();
  if (DbIsError(s)) return DbFail(in_, s);
  open_ = true;
  return 0;
}

// Makes the cursor stand on the record of the current key, unless the
// record was read and is current: re-read by key with a lock into a scratch
// image, so that the values the caller put stay as they are.
Status RecordWrite::Position() {
  if (Own(in_).exists && Own(in_).positioned) return 0;
  const Status check = Own(in_).cursor->Check();
  if (check == 0 || check == 124 || check == host::status::kDbOk) return 0;
  std::vector<std::uint8_t> scratch = Own(in_).blocks[0].current;
  const Status s = Own(in_).cursor->Read(Own(in_).key, scratch.data(), true);
  return s == 0 ? 0 : DbFail(in_, s);
}

// A rewrite or delete that lost the cursor re-positions by key once more.
template <typename Step>
Status RecordWrite::WithReposition(Step step) {
  Status s = step();
  if (s == host::status::kCursorLost) {
    std::vector<std::uint8_t> scratch = Own(in_).blocks[0].current;
    s = Own(in_).cursor->Read(Own(in_).key, scratch.data(), true);
    if (s == 0) s = step();
  }
  return s == 0 ? 0 : DbFail(in_, s);
}

// The record the write acts on, as the cache shows it: found by key 0, the
// record's identity (the current key may have fields the caller changed).
// A peek, not a read: the cache compares the stored row at Post with the one
// the view read, not with one read again now. The write makes the record the
// cache's position; in another key order the next fetch finds its place
// again by the record it stood on.
Status RecordWrite::ReadPrevious(std::vector<std::uint8_t>* previous) {
  *previous = Own(in_).blocks[0].current;
  const Status s = Own(in_).cache->Peek(previous->data());
  if (Own(in_).key != 0) RevisionWalkLost(in_);
  return s == 0 ? 0 : DbFail(in_, s);
}

Status RecordWrite::Cached(Kind kind, Status written, std::vector<std::uint8_t> previous) {
  if (written != 0) return DbFail(in_, written);
  kind_ = kind;
  previous_ = std::move(previous);
  open_ = true;
  return 0;
}

}  // namespace qm::framework
