#include "framework/resource_locks.h"

#include <algorithm>

#include "framework/meters.h"
#include "framework/routines.h"
#include "host/runtime/completion.h"
#include "instance_access.h"

namespace qm::framework {
namespace {

constexpr std::size_t kCompanyIdSize = 6;
constexpr std::int32_t kStringNumbering = 38308;         // "Batch Numbering"
constexpr std::int32_t kStringWaitingNumbering = 38309;  // "Waiting for another user ..."

// The first `size` characters of `text`, blank-padded.
std::string PaddedLockName(std::string_view text, std::size_t size, char fill) {
  std::string out(text.substr(0, std::min(size, text.size())));
  out.resize(size, fill);
  return out;
}

host::services::LockOwner* LocksOf(const Instance& in) {
  host::services::Session* session = SessionOf(in);
  return session != nullptr ? session->locks() : nullptr;
}

// The resource as it counts, without the company ID every name begins with
// and without trailing blanks and zero bytes.
std::string_view Shown(std::string_view resource) {
  resource.remove_prefix(std::min(resource.size(), kCompanyIdSize));
  while (!resource.empty() && (resource.back() == ' ' || resource.back() == '\0'))
    resource.remove_suffix(1);
  return resource;
}

// The options counter wait that gave up: no caller asked for a bound, so
// this routine says why the counter was not advanced. A lock refused at
// once (ResourceLock, ResourceTest) is only its status: the caller says
// what the refusal means, or says nothing.
void PostWaitGivenUp(Instance& in, std::string_view resource, Status s) {
  if (s != host::status::kLockTimeout) return;
  PostHostError(SessionOf(in), "the resource lock \"" + std::string(Shown(resource)) +
                                   "\" is held by another session; the wait for it was given up");
}

// Takes or gives back the company's resource `name` and traces it, whatever
// the host answers.
Status Named(Instance& in, std::string_view name,
             Status (host::services::LockOwner::*call)(std::string_view), std::string_view trace) {
  const std::string resource = ResourceName(Own(in).org_id, name);
  host::services::LockOwner* locks = LocksOf(in);
  const Status s = locks != nullptr ? (locks->*call)(resource) : host::status::kHostFailure;
  host::runtime::Trace(trace, Own(in).session_id);
  host::runtime::Trace(resource, Own(in).session_id);
  return s;
}

Status MarkerStatus(Status lock, const GenerationMarker& marker) {
  return lock == 0 ? 0 : marker.refused;
}

}  // namespace

std::string ResourceName(std::string_view company_id, std::string_view name) {
  name = name.substr(0, std::min(name.find('\0'), name.size()));
  std::string out = PaddedLockName(company_id, kCompanyIdSize, ' ');
  out.append(name.substr(0, std::min(name.size(), kResourceNameSize - kCompanyIdSize)));
  return out;
}

Status ResourceLock(Instance& in, std::string_view name) {
  return Named(in, name, &host::services::LockOwner::Lock, "Locking Resource: ");
}

Status ResourceUnlock(Instance& in, std::string_view name) {
  return Named(in, name, &host::services::LockOwner::Unlock, "Unlocking Resource: ");
}

Status ResourceTest(Instance& in, std::string_view name) {
  // Only asks whether another session holds the name: taking it and giving
  // it back would make two sessions testing at the same moment refuse each
  // other (two numberers of batches, each seeing the other's test as a
  // generation running). Traced as the lock and release it stands for.
  const std::string resource = ResourceName(Own(in).org_id, name);
  host::services::LockOwner* locks = LocksOf(in);
  const Status s = locks != nullptr ? locks->Test(resource) : host::status::kHostFailure;
  host::runtime::Trace("Locking Resource: ", Own(in).session_id);
  host::runtime::Trace(resource, Own(in).session_id);
  if (s == 0) {
    host::runtime::Trace("Unlocking Resource: ", Own(in).session_id);
    host::runtime::Trace(resource, Own(in).session_id);
  }
  return s;
}

Status MarkerTest(Instance& in, const GenerationMarker& marker) {
  return MarkerStatus(ResourceTest(in, marker.name), marker);
}

Status MarkerTake(Instance& in, const GenerationMarker& marker) {
  return MarkerStatus(ResourceLock(in, marker.name), marker);
}

std::string OptionsCounterName(std::string_view company_id) {
  return PaddedLockName(PaddedLockName(company_id, kCompanyIdSize, ' ') + "QM_OPTIONS",
                        kResourceNameSize, '\0');
}

Status OptionsCounterUpdate(Instance& in, const std::function<Status()>& update,
                            const OptionsWait& wait) {
  host::services::LockOwner* locks = LocksOf(in);
  if (locks == nullptr) return host::status::kHostFailure;
  const std::string name = OptionsCounterName(Own(in).org_id);
  // The company's write lock comes first, the counter's second, as for a
  // run that already writes (posting advances its sequence under the
  // counter's lock inside its transaction): a numbering that held the
  // counter's lock while it waited for the write lock would wait on such a
  // run while the run waited on it, until both gave up.
  if (Own(in).database != nullptr) {
    if (const Status begun = TransactionBegin(in); IsError(begun)) return begun;
  }
  const auto end = [&in](Status s) {
    if (Own(in).database == nullptr) return s;
    const Status ended = IsError(s) ? TransactionRollback(in) : TransactionCommit(in);
    return IsError(s) ? s : ended;
  };
  host::services::LockWait lock_wait = wait.lock;
  if (wait.meter && MeterOpen(in, kStringNumbering) != 0) {
    MeterMsg(in, kStringWaitingNumbering);
    // The numbering does not stop on a cancel: its meter opened with flags
    // 0, so the refresh only keeps the meter alive.
    lock_wait.on_refused = [&in, caller = wait.lock.on_refused] {
      if (Own(in).support.meter != nullptr) Own(in).support.meter->Refresh();
      return caller ? caller() : true;
    };
  }
  const Status waited = locks->Wait(name, lock_wait);
  if (wait.meter) MeterClose(in);
  PostWaitGivenUp(in, name, waited);
  if (waited != 0) return end(waited);
  const Status s = update();
  locks->Unlock(name);
  return end(s);
}

}  // namespace qm::framework
