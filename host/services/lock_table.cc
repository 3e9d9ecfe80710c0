#include "host/services/lock_table.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <utility>

namespace host::services {
namespace {

// Names fall on bytes [0, 2^62), application locks on [2^62, 2^62 + 2^61):
// disjoint ranges, so no name can ever reach an application lock.
constexpr std::uint64_t kNameRange = std::uint64_t{1} << 62;
constexpr std::uint64_t kApplicationRange = std::uint64_t{1} << 61;

// Keys of held_ start with the space they belong to.
constexpr char kNameSpace = 'N';
constexpr char kApplicationSpace = 'A';

std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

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

// Sets (F_WRLCK exclusive, F_RDLCK shared) or clears (F_UNLCK) the lock on `length` bytes at `offset`
// (length 0: to the end of the file) without waiting.
Status SetLock(int fd, short type, std::int64_t offset, std::int64_t length) {
  struct flock fl = {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = offset;
  fl.l_len = length;
  fl.l_pid = 0;  // required for open-file-description locks
  if (fcntl(fd, F_OFD_SETLK, &fl) == 0) return status::kOk;
  if (errno == EAGAIN || errno == EACCES) return status::kLockBusy;
  return status::kHostFailure;
}

}  // namespace

std::string LockFilePath(std::string_view database_path) {
  return std::string(database_path) + ".locks";
}

Status LockOwner::Open(const std::string& lock_file, std::unique_ptr<LockOwner>* out) {
  // O_CLOEXEC: a program started from this process must not inherit the
  // description and with it this session's locks.
  int fd = open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0660);
  if (fd < 0) return status::kHostFailure;
  out->reset(new LockOwner(fd));
  return status::kOk;
}

LockOwner::LockOwner(int fd) : fd_(fd), opened_by_(getpid()) {}

LockOwner::~LockOwner() {
  // A child made by fork() shares the open file description and with it the
  // parent's locks: only the opening process unlocks. It does so explicitly
  // because closing frees the locks only once no child holds the
  // description any more.
  if (getpid() == opened_by_) SetLock(fd_, F_UNLCK, 0, 0);
  close(fd_);
}

Status LockOwner::Take(std::string key, std::int64_t offset, bool shared) {
  // Another name this session holds exclusively on the same byte (a hash
  // collision): the kernel's lock is already exclusive and must stay so.
  auto exclusive_on_byte = [&] {
    for (const auto& [other_key, other] : held_)
      if (other.offset == offset && other_key != key && !other.shared) return true;
    return false;
  };
  auto it = held_.find(key);
  if (it != held_.end()) {
    if (it->second.shared && !shared) {
      // Shared so far, exclusive asked: the byte's lock is converted.
      if (!exclusive_on_byte()) {
        Status s = SetLock(fd_, F_WRLCK, offset, 1);
        if (s != status::kOk) return s;
      }
      it->second.shared = false;
    }
    ++it->second.count;  // also a name given back during a hold: never freed
    return status::kOk;
  }
  // A byte already locked by this session for another name (a hash
  // collision) is granted again by the kernel; Release keeps it until the
  // last name on it is gone. A shared take never weakens an exclusive lock
  // this session has on the byte.
  if (!shared || !exclusive_on_byte()) {
    Status s = SetLock(fd_, shared ? F_RDLCK : F_WRLCK, offset, 1);
    if (s != status::kOk) return s;
  }
  held_.emplace(std::move(key), Held{1, offset, shared});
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

// Frees the name's byte unless another name held by this session lies on
// it (a hash collision), and forgets the name.
Status LockOwner::Free(std::unordered_map<std::string, Held>::iterator it) {
  const std::string& key = it->first;
  std::int64_t offset = it->second.offset;
  bool others = false, others_exclusive = false;
  for (const auto& [other_key, other] : held_) {
    if (other.offset == offset && other_key != key) {
      others = true;
      others_exclusive = others_exclusive || !other.shared;
    }
  }
  // The byte stays locked as strongly as the names left on it need.
  if (!others || (!it->second.shared && !others_exclusive)) {
    Status s = SetLock(fd_, others ? F_RDLCK : F_UNLCK, offset, 1);
    if (s != status::kOk) return s;
  }
  held_.erase(it);
  return status::kOk;
}

Status LockOwner::Lock(std::string_view name) {
  name = TrimRight(name);
  return Take(kNameSpace + std::string(name), StableHash(name) % kNameRange);
}

Status LockOwner::Test(std::string_view name) const {
  name = TrimRight(name);
  if (held_.contains(kNameSpace + std::string(name))) return status::kOk;
  struct flock fl = {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(StableHash(name) % kNameRange);
  fl.l_len = 1;
  fl.l_pid = 0;  // required for open-file-description locks
  if (fcntl(fd_, F_OFD_GETLK, &fl) != 0) return status::kHostFailure;
  return fl.l_type == F_UNLCK ? status::kOk : status::kLockBusy;
}

Status LockOwner::LockShared(std::string_view name) {
  name = TrimRight(name);
  return Take(kNameSpace + std::string(name), StableHash(name) % kNameRange, true);
}

Status LockOwner::Unlock(std::string_view name) {
  return Release(kNameSpace + std::string(TrimRight(name)));
}

Status LockOwner::UnlockNow(std::string_view name) {
  return Release(kNameSpace + std::string(TrimRight(name)), true);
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
  company_id = TrimRight(company_id);
  application = TrimRight(application);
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
