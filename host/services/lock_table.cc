#include "host/services/lock_table.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <utility>

#include "host/core/text.h"

namespace host::services {
namespace {

// Names fall on bytes [0, 2^62), application locks on [2^62, 2^62 + 2^61),
// record locks on [2^62 + 2^61, 2^63): disjoint ranges, so no lock of one
// kind can ever reach another kind's.
constexpr std::uint64_t kNameRange = std::uint64_t{1} << 62;
constexpr std::uint64_t kApplicationRange = std::uint64_t{1} << 61;
constexpr std::uint64_t kRecordStart = kNameRange + kApplicationRange;
constexpr std::uint64_t kRecordRange = std::uint64_t{1} << 61;
// A table's block of record bytes: 2^36 rowids, 2^25 blocks.
constexpr int kRowidBits = 36;
constexpr std::uint64_t kRowidLimit = std::uint64_t{1} << kRowidBits;

// Keys of held_ start with the space they belong to.
constexpr char kNameSpace = 'N';
constexpr char kApplicationSpace = 'A';
constexpr char kRecordSpace = 'R';

// RecordLockName's first byte and the size of the rowid after the zero byte.
constexpr char kRecordMark = '\x01';
constexpr std::size_t kRowidBytes = 8;

// FNV-1a over the bytes, then the splitmix64 finaliser so that every bit of
// the result depends on every byte. Fixed here because every process that
// shares a lock file must compute it the same way (std::hash is not).
std::uint64_t StableHash(std::string_view bytes) {
  std::uint64_t h = 0xcbf29ce484222325u;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3u;
  }
  h ^= h >> 30;
  h *= 0xbf58476d1ce4e5b9u;
  h ^= h >> 27;
  h *= 0x94d049bb133111ebu;
  h ^= h >> 31;
  return h;
}

// A lock file's bytes, locked by open-file-description locks (the kernel
// frees them when the description goes, with its process at the latest).
class FileLockSpace final : public LockSpace {
 public:
  explicit FileLockSpace(int fd) : fd_(fd), opened_by_(getpid()) {}
  ~FileLockSpace() override {
    // A child made by fork() shares the open file description and with it
    // the parent's locks: only the opening process unlocks. It does so
    // explicitly because closing frees the locks only once no child holds
    // the description any more.
    if (getpid() == opened_by_) Set(Mode::kFree, 0, 0);
    close(fd_);
  }
  Status Set(Mode mode, std::int64_t offset, std::int64_t length) override {
    struct flock fl = {};
    fl.l_type = mode == Mode::kExclusive ? F_WRLCK : mode == Mode::kShared ? F_RDLCK : F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    fl.l_len = length;
    fl.l_pid = 0;  // required for open-file-description locks
    if (fcntl(fd_, F_OFD_SETLK, &fl) == 0) return status::kOk;
    if (errno == EAGAIN || errno == EACCES) return status::kLockBusy;
    return status::kHostFailure;
  }
  Status Test(std::int64_t offset) const override {
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = 1;
    fl.l_pid = 0;  // required for open-file-description locks
    if (fcntl(fd_, F_OFD_GETLK, &fl) != 0) return status::kHostFailure;
    return fl.l_type == F_UNLCK ? status::kOk : status::kLockBusy;
  }

 private:
  int fd_;
  int opened_by_;  // the process that opened fd_
};

constexpr LockSpace::Mode kExclusive = LockSpace::Mode::kExclusive;
constexpr LockSpace::Mode kShared = LockSpace::Mode::kShared;
constexpr LockSpace::Mode kFree = LockSpace::Mode::kFree;

// The byte of a record lock: the table's block and the rowid's place in it.
std::int64_t RecordByte(std::string_view name) {
  const std::size_t size = name.size();
  if (size >= kRowidBytes + 2 && name[0] == kRecordMark && name[size - kRowidBytes - 1] == '\0') {
    std::uint64_t rowid = 0;
    for (unsigned char c : name.substr(size - kRowidBytes)) rowid = rowid << 8 | c;
    if (rowid < kRowidLimit) {
      const std::string_view table = name.substr(1, size - kRowidBytes - 2);
      const std::uint64_t block = StableHash(table) % (kRecordRange >> kRowidBits);
      return static_cast<std::int64_t>(kRecordStart + (block << kRowidBits) + rowid);
    }
  }
  return static_cast<std::int64_t>(kRecordStart + StableHash(name) % kRecordRange);
}

}  // namespace

std::string RecordLockName(std::string_view table, std::int64_t rowid) {
  std::string name(1, kRecordMark);
  name += table;
  name += '\0';
  for (int shift = 56; shift >= 0; shift -= 8)
    name += static_cast<char>((static_cast<std::uint64_t>(rowid) >> shift) & 0xff);
  return name;
}

std::string LockFilePath(std::string_view database_path) {
  return std::string(database_path) + ".locks";
}

Status LockOwner::Open(const std::string& lock_file, std::unique_ptr<LockOwner>* out) {
  // O_CLOEXEC: a program started from this process must not inherit the
  // description and with it this session's locks.
  int fd = open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0660);
  if (fd < 0) return status::kHostFailure;
  out->reset(new LockOwner(std::make_unique<FileLockSpace>(fd)));
  return status::kOk;
}

std::unique_ptr<LockOwner> LockOwner::OnSpace(std::unique_ptr<LockSpace> space) {
  return std::unique_ptr<LockOwner>(new LockOwner(std::move(space)));
}

LockOwner::LockOwner(std::unique_ptr<LockSpace> space) : space_(std::move(space)) {}

LockOwner::~LockOwner() = default;

Status LockOwner::Take(std::string key, std::int64_t offset, bool shared) {
  // Another name this session holds exclusively on the same byte (a hash
  // collision): the kernel's lock is already exclusive and must stay so.
  ByteUse& byte = bytes_[offset];
  const bool exclusive_on_byte = byte.exclusive > 0;
  auto it = held_.find(key);
  if (it != held_.end()) {
    if (it->second.shared && !shared) {
      // Shared so far, exclusive asked: the byte's lock is converted.
      if (!exclusive_on_byte) {
        Status s = space_->Set(kExclusive, offset, 1);
        if (s != status::kOk) return s;
      }
      it->second.shared = false;
      ++byte.exclusive;
    }
    ++it->second.count;  // also a name given back during a hold: never freed
    return status::kOk;
  }
  // A byte already locked by this session for another name (a hash
  // collision) is granted again by the kernel; Release keeps it until the
  // last name on it is gone. A shared take never weakens an exclusive lock
  // this session has on the byte.
  if (!shared || !exclusive_on_byte) {
    Status s = space_->Set(shared ? kShared : kExclusive, offset, 1);
    if (s != status::kOk) {
      if (byte.names == 0) bytes_.erase(offset);
      return s;
    }
  }
  held_.emplace(std::move(key), Held{1, offset, shared});
  ++byte.names;
  if (!shared) ++byte.exclusive;
  return status::kOk;
}

Status LockOwner::Release(const std::string& key, bool now) {
  auto it = held_.find(key);
  if (it == held_.end() || it->second.count == 0) return status::kLockNotHeld;
  if (it->second.count > 1 || (holds_ > 0 && !now)) {
    --it->second.count;
    return status::kOk;
  }
  return Free(it);
}

bool LockOwner::Forget(HeldMap::iterator it) {
  auto byte = bytes_.find(it->second.offset);
  --byte->second.names;
  if (!it->second.shared) --byte->second.exclusive;
  held_.erase(it);
  if (byte->second.names > 0) return false;
  bytes_.erase(byte);
  return true;
}

// Frees the name's byte unless another name held by this session lies on
// it (a hash collision), and forgets the name.
Status LockOwner::Free(HeldMap::iterator it) {
  const std::int64_t offset = it->second.offset;
  const ByteUse& byte = bytes_.at(offset);
  const bool others = byte.names > 1;
  const bool others_exclusive = byte.exclusive - (it->second.shared ? 0 : 1) > 0;
  // The byte stays locked as strongly as the names left on it need.
  if (!others || (!it->second.shared && !others_exclusive)) {
    Status s = space_->Set(others ? kShared : kFree, offset, 1);
    if (s != status::kOk) return s;
  }
  Forget(it);
  return status::kOk;
}

Status LockOwner::TestByte(std::int64_t offset) const { return space_->Test(offset); }

Status LockOwner::LockRecord(std::string_view name) {
  const std::string key = kRecordSpace + std::string(name);
  const std::int64_t offset = RecordByte(name);
  // A space may test a record's key by holding it shared for a moment
  // (LockSpace::TestRecord): a refusal that the test then finds free came
  // from such a moment, or from a holder that has let go since, and the
  // take is tried again. A key another session holds stays refused.
  constexpr int kTries = 8;
  for (int tries = 1;; ++tries) {
    const Status s = Take(key, offset);
    if (s != status::kLockBusy || tries == kTries) return s;
    if (space_->TestRecord(offset) != status::kOk) return s;
  }
}

Status LockOwner::TestRecord(std::string_view name) const {
  if (held_.contains(kRecordSpace + std::string(name))) return status::kOk;
  return space_->TestRecord(RecordByte(name));
}

Status LockOwner::UnlockRecords(const std::vector<std::string>& names) {
  Status result = status::kOk;
  std::vector<std::int64_t> freed;
  for (const std::string& name : names) {
    auto it = held_.find(kRecordSpace + name);
    if (it == held_.end() || it->second.count == 0) {
      result = status::kLockNotHeld;
    } else if (--it->second.count == 0) {
      const std::int64_t offset = it->second.offset;
      const ByteUse& byte = bytes_.at(offset);
      if (byte.names == 1) {
        freed.push_back(offset);
        Forget(it);
      } else if (Status s = Free(it); s != status::kOk) {
        ++it->second.count;
        result = s;
      }
    }
  }
  // Neighbouring bytes go in one call, in order: unlocking single bytes out
  // of the middle of a range would split it into a range per byte.
  std::sort(freed.begin(), freed.end());
  for (std::size_t first = 0; first < freed.size();) {
    std::size_t last = first;
    while (last + 1 < freed.size() && freed[last + 1] == freed[last] + 1) ++last;
    if (Status s = space_->Set(kFree, freed[first], freed[last] - freed[first] + 1);
        s != status::kOk)
      result = s;
    first = last + 1;
  }
  return result;
}

Status LockOwner::Lock(std::string_view name) {
  name = host::core::TrimTrailingBlanks(name);
  return Take(kNameSpace + std::string(name), StableHash(name) % kNameRange);
}

Status LockOwner::Test(std::string_view name) const {
  name = host::core::TrimTrailingBlanks(name);
  if (held_.contains(kNameSpace + std::string(name))) return status::kOk;
  return TestByte(StableHash(name) % kNameRange);
}

Status LockOwner::LockShared(std::string_view name) {
  name = host::core::TrimTrailingBlanks(name);
  return Take(kNameSpace + std::string(name), StableHash(name) % kNameRange, true);
}

Status LockOwner::Unlock(std::string_view name) {
  return Release(kNameSpace + std::string(host::core::TrimTrailingBlanks(name)));
}

Status LockOwner::UnlockNow(std::string_view name) {
  return Release(kNameSpace + std::string(host::core::TrimTrailingBlanks(name)), true);
}

void LockOwner::HoldReleases() { ++holds_; }

void LockOwner::EndHold() {
  if (holds_ == 0 || --holds_ > 0) return;
  for (auto it = held_.begin(); it != held_.end();) {
    auto next = std::next(it);
    if (it->second.count == 0) Free(it);
    it = next;
  }
}

Status LockOwner::Wait(std::string_view name, const LockWait& wait) {
  auto deadline = std::chrono::steady_clock::now() + wait.limit;
  for (;;) {
    Status s = Lock(name);
    if (s != status::kLockBusy) return s;
    if (std::chrono::steady_clock::now() >= deadline) return status::kLockTimeout;
    if (wait.on_refused && !wait.on_refused()) return status::kCancelled;
    std::this_thread::sleep_for(wait.pause);
  }
}

int LockOwner::ApplicationLock(std::string_view company_id, std::string_view application,
                               int request) {
  company_id = host::core::TrimTrailingBlanks(company_id);
  application = host::core::TrimTrailingBlanks(application);
  // The company's length first, so that no two (company, application) pairs
  // give the same bytes.
  std::string id = std::to_string(company_id.size()) + ':' + std::string(company_id) +
                   std::string(application);
  std::string key = kApplicationSpace + id;
  Status s;
  if (request == 1) {
    s = Take(std::move(key), kNameRange + StableHash(id) % kApplicationRange);
  } else if (request == 0) {
    s = Release(key, true);
  } else {
    return kAppLockFailed;
  }
  if (s == status::kOk) return kAppLockDone;
  if (s == status::kLockBusy) return kAppLockBusy;
  return kAppLockFailed;
}

}  // namespace host::services
