// Named resource locks of a company, as one session holds them.
//
// A company's locks live in its lock file (LockFilePath: the database path
// followed by ".locks"), or for a company on a database server in the
// server's own locks (OnSpace; host/db/server_locks.h), where everything
// below holds with the server in the kernel's place. Every session, in this
// process or another, that opens the same file sees the same locks: a
// LockOwner is one session's hold on them. Nothing is ever written to the file; it only carries the kernel's
// byte-range locks (open-file-description locks). Each LockOwner opens the
// file itself, so two sessions of one process exclude each other exactly as
// two processes do, and the kernel frees a process's locks when it dies.
//
// Names are byte strings compared without their trailing blanks: "QMPOST"
// and "QMPOST  " are one lock, while zero bytes, leading blanks and every
// other byte count. The 20-character form in which views build their names
// is the caller's business; this table takes whatever bytes it is given
// (record locks pass longer names of their own).
//
// Each name is mapped to one byte of the file by a 64-bit hash reduced to 62
// bits. Two different names that fall on the same byte exclude each other;
// for k names held at once the chance of that is about k*k / 2^63, which the
// table accepts rather than keeping a name registry in the file. The hash is
// part of the file's format: every program that shares a company must map
// names the same way.
//
// A lock held by another session is refused at once (status::kLockBusy);
// only Wait retries, with a pause and a bound. A session's locks are counted:
// taking a name it already holds succeeds and needs one more release. The
// owner's destructor releases everything it holds.
//
// Application locks (ApplicationLock) live in a byte range that no name can
// reach, so no resource name can collide with them.
//
// Record locks (LockRecord, names made by RecordLockName) live in a third
// range: the table's name picks a block of 2^36 bytes and the rowid the byte
// within it, so the records of one table that a session locks in rowid order
// lie side by side and the kernel keeps them as one range. The kernel walks
// every range held on the file for each lock it grants, so a transaction
// that locks thousands of neighbouring rows stays linear; rows scattered
// far apart each cost a range as before. Two tables whose names fall on the
// same block share it: the same rowid of both excludes itself, which the
// table accepts (about one pair in 2^25). A rowid beyond the block, or a
// name not made by RecordLockName, falls on a hashed byte of the range.
//
// A LockOwner is used by one thread at a time; different owners may be used
// from different threads. A failed call leaves the owner's holds as they were.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/core/status.h"

namespace host::services {

// The lock file of the company whose database is at `database_path`.
std::string LockFilePath(std::string_view database_path);

// The name of the record lock of row `rowid` of `table`: a byte no resource
// name contains, the table name, a zero byte and the rowid (8 bytes, most
// significant first).
std::string RecordLockName(std::string_view table, std::int64_t rowid);

// How Wait retries a refused lock. The default waits up to 30 s, trying every
// 25 ms.
struct LockWait {
  std::chrono::milliseconds pause{25};
  std::chrono::milliseconds limit{30000};
  // Called after each refused try, before the pause; answering false stops
  // the wait with status::kCancelled (a caller refreshes its meter here and
  // passes on the user's cancel).
  std::function<bool()> on_refused;
};

// Answers of ApplicationLock.
inline constexpr int kAppLockDone = 0;      // taken or released
inline constexpr int kAppLockBusy = 1;      // held by another session
inline constexpr int kAppLockFailed = 2;    // bad request, release of a lock
                                            // not held, or the host failed

// Where one session's locks are kept: the bytes of a lock file
// (LockOwner::Open), or another space of exclusive and shared locks on keys
// of 63 bits that the session holds until it frees them or ends (a company
// on a database server keeps them there: host/db/server_locks.h).
class LockSpace {
 public:
  enum class Mode { kFree, kShared, kExclusive };
  virtual ~LockSpace() = default;
  // Sets this session's lock on the keys [offset, offset + length) to
  // `mode` without waiting; a lock the session holds on a key is converted,
  // never stacked. Length 0 (only with kFree): every key from offset on.
  // kOk, kLockBusy (another session holds a key), or kHostFailure.
  virtual Status Set(Mode mode, std::int64_t offset, std::int64_t length) = 0;
  // kOk when no other session holds the key in any mode, kLockBusy when one
  // does, kHostFailure when the space cannot be asked.
  virtual Status Test(std::int64_t offset) const = 0;
  // The same for the key of a record lock, which sessions hold only
  // exclusively: a space may answer it in a way that sees exclusive holds
  // alone (the server's: a shared try-lock given back at once), as long as
  // it never leaves a record's taker refused for good (LockRecord retries
  // a refusal this test then finds free).
  virtual Status TestRecord(std::int64_t offset) const { return Test(offset); }
};

class LockOwner {
 public:
  // Opens the lock file at `lock_file` (created, mode 0660 less the umask,
  // when missing) for a new session. kHostFailure when it cannot be opened;
  // *out is then left unchanged.
  static Status Open(const std::string& lock_file, std::unique_ptr<LockOwner>* out);
  // A session whose locks live in `space` (freed with it).
  static std::unique_ptr<LockOwner> OnSpace(std::unique_ptr<LockSpace> space);

  // Releases every lock this session holds.
  ~LockOwner();
  LockOwner(const LockOwner&) = delete;
  LockOwner& operator=(const LockOwner&) = delete;

  // Takes `name` for this session: kOk (also when already held, counted),
  // kLockBusy when another session holds it, kHostFailure on an I/O error.
  Status Lock(std::string_view name);
  // Takes `name` shared: granted while no other session holds it
  // exclusively (any number of sessions may hold it shared), and it keeps
  // every other session's Lock out. Counted with the session's own holds of
  // the name; a session holding it shared that then Locks it asks for the
  // exclusive hold (kLockBusy while another session shares it). kOk,
  // kLockBusy or kHostFailure.
  Status LockShared(std::string_view name);

  // Gives back one count of `name`; the lock is freed with the last one,
  // or, while a hold is open (HoldReleases), when the hold ends. kLockNotHeld
  // when this session does not hold it.
  Status Unlock(std::string_view name);
  // The same, freeing the lock with the last count even while a hold is
  // open: for a name taken only to test whether another session holds it,
  // which guarded nothing.
  Status UnlockNow(std::string_view name);

  // Whether another session holds `name`, without taking it: kOk when it
  // is free or this session holds it, kLockBusy when another does,
  // kHostFailure on an I/O error. Two sessions testing one name at the same
  // moment never refuse each other, as taking and giving it back would.
  Status Test(std::string_view name) const;

  // Record locks, by names made with RecordLockName, exclusive, counted
  // and apart from resource names (a resource of the same bytes is another
  // lock); released at once, never kept by a hold (the store keeps them to
  // the end of its transaction itself). kOk, kLockBusy or kHostFailure.
  Status LockRecord(std::string_view name);
  // Gives back one count of each record lock named; the ones whose last
  // count goes are freed together, neighbouring bytes in one call.
  // kLockNotHeld when one of them is not held (the others are still given
  // back).
  Status UnlockRecords(const std::vector<std::string>& names);
  // Whether another session holds the record lock, as Test.
  Status TestRecord(std::string_view name) const;

  // Holds: while the session's database transaction is open (the store
  // opens a hold with its outermost level and ends it with the commit or
  // rollback), a name whose last count is given back stays locked until the
  // hold ends. What the session wrote under the lock (a number taken from a
  // counter, a batch posted) is then final, committed or rolled back, before
  // another session can take the name and read it. A name given back during
  // the hold and taken again by the session is simply held again. Holds
  // nest; the outermost EndHold frees every name whose count fell to 0.
  void HoldReleases();
  void EndHold();

  // Lock, retried while another session holds the name, pausing between
  // tries, until it is granted (kOk), `wait.limit` has passed
  // (kLockTimeout), `wait.on_refused` answers false (kCancelled) or an error
  // other than busy occurs (returned at once).
  Status Wait(std::string_view name, const LockWait& wait = {});

  // The application lock of a company: request 1 takes it, request 0
  // releases one count. Answers kAppLockDone, kAppLockBusy or kAppLockFailed.
  // Company ID and application are compared without trailing blanks.
  int ApplicationLock(std::string_view company_id, std::string_view application, int request);

 private:
  struct Held {
    int count = 0;  // 0: given back during a hold, freed when it ends
    std::int64_t offset = 0;
    bool shared = false;  // held only shared so far
  };

  // The names this session holds on one byte (more than one only when
  // names collide), and how many of them exclusively.
  struct ByteUse {
    int names = 0;
    int exclusive = 0;
  };
  using HeldMap = std::unordered_map<std::string, Held>;

  explicit LockOwner(std::unique_ptr<LockSpace> space);
  Status Take(std::string key, std::int64_t offset, bool shared = false);
  Status Release(const std::string& key, bool now = false);
  Status Free(HeldMap::iterator it);
  // Forgets the name at `it`; answers true when no name of this session is
  // left on its byte (the byte's kernel lock is then the caller's to free).
  bool Forget(HeldMap::iterator it);
  Status TestByte(std::int64_t offset) const;

  std::unique_ptr<LockSpace> space_;
  HeldMap held_;
  std::unordered_map<std::int64_t, ByteUse> bytes_;
  int holds_ = 0;
};

}  // namespace host::services
