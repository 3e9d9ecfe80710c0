#include "host/services/session.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "host/core/text.h"
#include "key_text.h"

namespace host::services {

using internal::KeyFits;

namespace {

// Live sessions by ID. IDs count up from 1 and skip any still in use when
// they wrap, so an ID never names two live sessions.
struct Registry {
  std::mutex mutex;
  std::unordered_map<std::int32_t, Session*> sessions;
  std::int32_t last_id = 0;
};

// The last session this thread found, valid while no session has left the
// registry since: every request looks up its session, most often the same
// one, and need not take the registry's lock for it.
struct LastFound {
  std::int32_t id = 0;
  Session* session = nullptr;
  std::uint64_t generation = 0;
};
thread_local LastFound last_found;

Registry& Sessions() {
  static Registry registry;
  return registry;
}

std::int32_t Register(Session* session) {
  Registry& r = Sessions();
  std::lock_guard lock(r.mutex);
  do {
    r.last_id = r.last_id == std::numeric_limits<std::int32_t>::max() ? 1 : r.last_id + 1;
  } while (r.sessions.count(r.last_id) != 0);
  r.sessions[r.last_id] = session;
  return r.last_id;
}

}  // namespace

Status Session::Create(std::shared_ptr<const CompanyData> data, const SessionOptions& options,
                       std::unique_ptr<Session>* out) {
  if (!data || !KeyFits(options.user_id, kUserIdWidth) ||
      !KeyFits(options.language, kLanguageWidth) || !core::DateValid(options.date)) {
    return status::kInvalidValue;
  }
  CompanyProfile profile;
  Status s = data->Profile(&profile);
  if (s != status::kOk) return s;
  User user;
  s = data->FindUser(options.user_id, &user);
  if (s != status::kOk) return s;

  std::unique_ptr<LockOwner> locks;
  if (options.open_locks) {
    s = options.open_locks(&locks);
    if (s != status::kOk) return s;
  } else if (!options.lock_file.empty()) {
    s = LockOwner::Open(options.lock_file, &locks);
    if (s != status::kOk) return s;
  }

  std::unique_ptr<Session> session(new Session());
  session->locks_ = std::move(locks);
  session->meters_ = options.meters;
  session->user_id_ = core::TrimTrailingBlanksAndNuls(options.user_id);
  session->company_id_ = core::TrimTrailingBlanksAndNuls(profile.company_id);
  session->date_ = options.date;
  session->clock_ = options.clock;
  if (session->date_.IsEmpty()) {
    session->date_ = (options.clock ? *options.clock : core::SystemClock()).Today();
  }
  session->language_ = core::TrimTrailingBlanksAndNuls(options.language);
  session->application_security_ = profile.application_security;
  session->data_ = std::move(data);
  session->catalogue_ = options.catalogue;
  session->trace_ = options.trace ? options.trace : ProcessTraceSink();
  session->process_log_ = options.process_log ? options.process_log : ProcessWideLog();
  session->errors_ = ErrorList(options.catalogue, session->language_);
  session->id_ = Register(session.get());
  *out = std::move(session);
  return status::kOk;
}

// Bumped under the registry's mutex whenever a session leaves it; constant
// initialised, so that it is good before any session exists.
constinit std::atomic<std::uint64_t> Session::departures_{1};

Session* Session::Find(std::int32_t id) {
  if (last_found.session != nullptr && last_found.id == id &&
      last_found.generation == Departures())
    return last_found.session;
  Registry& r = Sessions();
  std::lock_guard lock(r.mutex);
  auto it = r.sessions.find(id);
  if (it == r.sessions.end()) return nullptr;
  // Only sessions found are kept: a new session may take an ID not found.
  last_found = {id, it->second, departures_.load(std::memory_order_relaxed)};
  return it->second;
}

Session* SessionCache::Refill(std::int32_t id) {
  // The count read first: a session that leaves while Find runs leaves a
  // newer count, and the kept pointer is not answered again.
  const std::uint64_t generation = Session::Departures();
  Session* found = Session::Find(id);
  if (found != nullptr) {
    id_ = id;
    session_ = found;
    generation_ = generation;
  }
  return found;
}

Session::~Session() {
  Registry& r = Sessions();
  std::lock_guard lock(r.mutex);
  r.sessions.erase(id_);
  departures_.fetch_add(1, std::memory_order_release);
}

Status Session::AppString(std::string_view application, std::int32_t number,
                          std::string* out) const {
  if (!catalogue_) return status::kNotFound;
  return catalogue_->Find(application, language_, number, out);
}

std::string Session::StateKey(std::string_view owner, std::string_view type) {
  std::string key(owner);
  key.push_back('\0');
  key.append(type);
  return key;
}

std::shared_ptr<void>& Session::StateSlot(std::string_view owner, std::string_view type) {
  char key[128];
  const std::size_t size = owner.size() + 1 + type.size();
  if (size <= sizeof key) {
    std::memcpy(key, owner.data(), owner.size());
    key[owner.size()] = '\0';
    std::memcpy(key + owner.size() + 1, type.data(), type.size());
    if (auto it = module_state_.find(std::string_view(key, size)); it != module_state_.end())
      return it->second;
  }
  return module_state_[StateKey(owner, type)];
}

void Session::DropModuleState(std::string_view owner) {
  std::string prefix(owner);
  prefix.push_back('\0');
  auto it = module_state_.lower_bound(prefix);
  while (it != module_state_.end() && it->first.compare(0, prefix.size(), prefix) == 0) {
    it = module_state_.erase(it);
  }
}

}  // namespace host::services
