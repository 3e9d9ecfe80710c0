// One record write of Insert, Update or Delete, in the build the instance
// uses, and its undo when a later step of the operation (a roll-up, a
// listener) fails, so that the record and the parent's totals never
// disagree:
// - While the record cache takes the instance's record steps (revisions.h)
//   the write changes the innermost revision level and nothing reaches the
//   table. Insert opens the revision path; Update and Delete need it open
//   (109) and act on the visible record with the current record's key 0
//   values (119 when there is none). The undo empties the level again when
//   it held nothing before, else writes the record's previous state back
//   into it (a record the level had not touched before then stays in it
//   with its old values).
// - Otherwise the write goes to the table inside a savepoint (none for a
//   write in the caller's transaction that nothing after it can take back:
//   the write is one statement and the store undoes a failing one whole);
//   Update and Delete first make the cursor stand on the record of the
//   current key (re-read with a lock unless the record was read and is
//   current) and re-position once more when the store answers 122. The undo
//   rolls the savepoint back.
// A write that fails leaves nothing written, posts the store's details and
// answers its status through the database hand-back.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/instance.h"

namespace qm::framework {

class RecordWrite {
 public:
  explicit RecordWrite(Instance& in);
  // Undoes a write that End did not keep.
  ~RecordWrite();
  RecordWrite(const RecordWrite&) = delete;
  RecordWrite& operator=(const RecordWrite&) = delete;

  // Each writes the current record; one write per object.
  Status Insert();
  Status Update();
  Status Delete();
  // Keeps (true) or undoes the write. 0, or the store's status when the
  // savepoint cannot be ended (the write is then undone).
  Status End(bool keep);

 private:
  enum class Kind { kInsert, kUpdate, kDelete };
  bool NeedsSavepoint() const;
  Status Begin();
  Status Position();
  template <typename Step>
  Status WithReposition(Step step);
  Status ReadPrevious(std::vector<std::uint8_t>* previous);
  Status Cached(Kind kind, Status written, std::vector<std::uint8_t> previous);

  Instance& in_;
  const bool cached_;  // the record cache takes the write
  const bool innermost_clean_;  // the cache's innermost level held nothing before
  bool open_ = false;  // a write waits for End
  Kind kind_ = Kind::kInsert;
  std::vector<std::uint8_t> previous_;  // the record before the cached write
};

}  // namespace qm::framework
