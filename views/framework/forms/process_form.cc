#include "framework/forms/process_form.h"

#include <cstring>
#include <string>
#include <vector>

#include "views/framework/field_checks.h"
#include "views/framework/field_value.h"
#include "framework/operations.h"
#include "framework/routines.h"
#include "framework/view_traits.h"
#include "views/framework/instance_access.h"
#include "views/framework/lifecycle.h"
#include "views/framework/pseudo_fields.h"

namespace qm::framework {
namespace {

using msg::kNameRead, msg::kNameFetch, msg::kNameFetchLock;
constexpr int kEtagFieldSize = 30;

// ---- Open ----

Status ProcessOpenSteps(Instance& in, const QmRequest& r) {
  if (Status s = OpenBindSession(in, r.word3, r.word4); s != 0) return s;
  Own(in).record_length = in.def().stored.length;
  OpenFieldState(in, 1);
  return OpenInitSteps(in);
}

// A process view has nothing to revise and no table to read ahead from.
void ProcessOptions(Instance& in, std::uint32_t flags) {
  Own(in).open_flags = flags;
  Own(in).put_verify_off = (flags & kOpenNoPutVerify) != 0;
  Own(in).revisions_on = false;  // whatever the flags ask
  Own(in).read_ahead = 0;
}

Status OpOpenProcess(Call& c) { return OpenInstanceWith(c, {}, ProcessOptions, ProcessOpenSteps); }

Status OpOpenExProcess(Call& c) {
  return OpenInstanceWith(c, OpenExArguments(c.request), ProcessOptions, ProcessOpenSteps);
}

// ---- Put ----

// The caller's value converted to the field's type and size before the
// view's PutHook sees it, so that every process view's hook works on the
// field's own form whatever the caller passed; the hook's status is the
// answer. Pseudo fields, numbers the view does not define and the views
// that carry a Put of their own get the caller's value as it came.
Status OpPutProcess(Call& c) {
  const QmRequest& r = c.request;
  Instance& in = c.in();
  const std::int32_t field = r.word2;
  const bool verify = r.word4 != 0;
  const ViewTraits& traits = TraitsOf(in);
  if (IsPseudoField(field) || !FieldDefined(in.def(), field) ||
      (traits.IsProcessView() && traits.process.put == ProcessPut::kOwn))
    return PutField(in, field, r.ptr[0], r.word3, verify);
  if (r.word3 < 0 || (r.word3 > 0 && r.ptr[0] == nullptr)) return vs::kBufferSize;
  // A refused field is reported as such before its value is looked at.
  if (Status a = AccessCheck(in, field, true)) return a;
  const FieldRecord& f = FieldOf(in.def(), field);
  std::vector<std::uint8_t> value(f.size);
  if (!ConvertForPut(f, r.ptr[0], r.word3, value.data()))
    return RefuseValue(in, msg::kInvalidValue, field);
  return PutField(in, field, value.data(), f.size, verify);
}

// ---- Records ----

Status OpReadProcess(Call& c) {
  Instance& in = c.in();
  if (Status p = PermissionCheck(in, kPermissionRead, kNameRead)) return p;
  Status s = RaiseEvent(in, kEventRecordLoaded, Own(in).request.operation, 0);
  CleanRecord(in);
  Own(in).exists = Own(in).positioned = true;
  Own(in).verified = false;
  return s;
}

Status OpExistsProcess(Call& c) {
  Instance& in = c.in();
  if (c.request.ptr[0] == nullptr) return vs::kBufferSize;
  Own(in).exists = true;
  return WriteOut(c.request.ptr[0], std::int32_t{1});
}

// The hook inside a transaction of its own; the row step writes nothing.
Status WriteStep(Instance& in, std::int32_t permission, std::int32_t name,
                 Status (*hook)(Instance&)) {
  if (Status p = PermissionCheck(in, permission, name)) return p;
  Status s = TransactionBegin(in);
  if (IsError(s)) return s;
  if (hook != nullptr) s = Merge(s, HandBack(Own(in).request.operation, hook(in)));
  s = Merge(s, IsError(s) ? TransactionRollback(in) : TransactionCommit(in));
  if (!IsError(s)) CleanRecord(in);
  return s;
}

Status OpInsertProcess(Call& c) {
  return WriteStep(c.in(), kPermissionInsert, 32720 + QM_OP_INSERT, c.in().hooks().insert);
}
Status OpUpdateProcess(Call& c) {
  return WriteStep(c.in(), kPermissionUpdate, 32720 + QM_OP_UPDATE, c.in().hooks().update);
}
Status OpDeleteProcess(Call& c) {
  return WriteStep(c.in(), kPermissionDelete, 32720 + QM_OP_DELETE, c.in().hooks().remove);
}

Status DeleteAllEvents(Instance& in) {
  Status s = RaiseEvent(in, kEventDeleting, QM_OP_DELETE_ALL, 0);
  return IsError(s) ? s : Merge(s, RaiseEvent(in, kEventDeleted, QM_OP_DELETE_ALL, 0));
}

Status OpDeleteAllProcess(Call& c) {
  Instance& in = c.in();
  if (Status p = PermissionCheck(in, kPermissionDelete, msg::kNameDeleteAll)) return p;
  Status s = TransactionBegin(in);
  if (IsError(s)) return s;
  s = Merge(s, DeleteAllEvents(in));
  return Merge(s, IsError(s) ? TransactionRollback(in) : TransactionCommit(in));
}

// ---- Keys ----

Status BadProcessKey(Instance& in, std::int32_t key) {
  PostViewMessage(in, msg::kBadKey, MessageArg::Number(key));
  return vs::kBadKey;
}

Status OpOrderProcess(Call& c) {
  return c.request.word3 == 0 ? 0 : BadProcessKey(c.in(), c.request.word3);
}
Status OpKeyCountProcess(Call& c) { return WriteOut(c.request.ptr[0], std::int16_t{0}); }
Status OpKeyInfoProcess(Call& c) { return BadProcessKey(c.in(), c.request.word3); }
Status OpTableHandlesProcess(Call& c) { return c.request.word3 < 0 ? vs::kBufferSize : 0; }

// ---- Browse ----

Status KeepBrowse(Instance& in, const char* filter, bool ascending) {
  Own(in).browse.text = filter != nullptr ? filter : "";
  Own(in).browse.ascending = ascending;
  Own(in).browse.restart = true;
  Own(in).browse.positioned = false;
  return 0;
}

Status OpBrowseProcess(Call& c) {
  return KeepBrowse(c.in(), static_cast<const char*>(c.request.ptr[0]), c.request.word4 != 0);
}
Status OpFilterSelectProcess(Call& c) {
  return KeepBrowse(c.in(), static_cast<const char*>(c.request.ptr[0]),
                    (c.request.word2 & 1) != 0);
}

Status NoRows(Instance& in, std::int32_t name) {
  if (Status p = PermissionCheck(in, kPermissionRead, name)) return p;
  return vs::kEndOfFetch;
}
Status OpFetchProcess(Call& c) { return NoRows(c.in(), kNameFetch); }
Status OpFetchLockProcess(Call& c) { return NoRows(c.in(), kNameFetchLock); }
Status OpFilterFetchProcess(Call& c) { return NoRows(c.in(), msg::kNameFilterFetch); }
Status OpFilterDeleteProcess(Call& c) {
  return PermissionCheck(c.in(), kPermissionDelete, 32720 + QM_OP_DELETE);
}
// No rows match any filter (the template's count would ask a table).
Status OpFilterCountProcess(Call& c) {
  if (c.request.ptr[1] == nullptr) return vs::kBufferSize;
  return WriteOut(c.request.ptr[1], std::int32_t{0});
}
// A process view holds no record locks: nothing to release.
Status OpUnlockProcess(Call&) { return 0; }

// ---- identifyEntry: no tables ----

std::int16_t IdentifyProcess(const ViewLibrary& library, QmIdentify* b) {
  switch (b->selector) {
    case 5: {
      if (b->second == nullptr) return vs::kBufferSize;
      const std::int16_t none = 0;
      std::memcpy(b->second, &none, sizeof none);
      return 0;
    }
    case 6:
      return b->size < 0 ? vs::kBufferSize : 0;
    default:
      return Identify(library, b);
  }
}

using S = FormSnap;
// A process view stores no rows: Create and Drop have no table to make or
// remove, and answer 0 (a company builder creates the table of every library
// it knows, process views included).
Status OpNoTableProcess(Call&) { return 0; }

constexpr FormOperation kProcessOperations[] = {
    {QM_OP_CREATE, false, S::kNone, OpNoTableProcess},
    {QM_OP_DROP, false, S::kNone, OpNoTableProcess},
    {QM_OP_OPEN, false, S::kNone, OpOpenProcess},
    {QM_OP_OPEN_EX, false, S::kNone, OpOpenExProcess},
    {QM_OP_PUT, true, S::kValues, OpPutProcess},
    {QM_OP_READ, true, S::kAttributes, OpReadProcess},
    {QM_OP_READ_LOCK, true, S::kAttributes, OpReadProcess},
    {QM_OP_EXISTS, true, S::kNone, OpExistsProcess},
    {QM_OP_INSERT, true, S::kValues, OpInsertProcess},
    {QM_OP_UPDATE, true, S::kValues, OpUpdateProcess},
    {QM_OP_DELETE, true, S::kNone, OpDeleteProcess},
    {QM_OP_DELETE_ALL, true, S::kNone, OpDeleteAllProcess},
    {QM_OP_ORDER, true, S::kAttributes, OpOrderProcess},
    {QM_OP_KEY_COUNT, true, S::kNone, OpKeyCountProcess},
    {QM_OP_KEY_INFO, true, S::kNone, OpKeyInfoProcess},
    {QM_OP_TABLE_HANDLES, true, S::kNone, OpTableHandlesProcess},
    {QM_OP_BROWSE, true, S::kNone, OpBrowseProcess},
    {QM_OP_FILTER_SELECT, true, S::kAttributes, OpFilterSelectProcess},
    {QM_OP_FETCH, true, S::kAttributes, OpFetchProcess},
    {QM_OP_FETCH_LOCK, true, S::kAttributes, OpFetchLockProcess},
    {QM_OP_FILTER_FETCH, true, S::kAttributes, OpFilterFetchProcess},
    {QM_OP_FILTER_DELETE, true, S::kNone, OpFilterDeleteProcess},
    {QM_OP_FILTER_COUNT, true, S::kNone, OpFilterCountProcess},
    {QM_OP_UNLOCK, true, S::kNone, OpUnlockProcess},
};

}  // namespace

const ViewForm kProcessForm{kProcessOperations, IdentifyProcess};

std::string ProcessEtag(const Instance& in, host::core::Date date, host::core::Time time) {
  // Both digit forms are 8 characters, zero-filled: the ETAG's first 16.
  std::string etag = host::core::DateDigits(date) + host::core::TimeDigits(time);
  std::string user = Own(in).user_id, org = Own(in).org_id;
  user.resize(8, ' ');
  org.resize(6, ' ');
  return etag + user + org;
}

Status ProcessGet(Instance& in, std::int32_t field, void* buffer, std::int32_t size) {
  if (field != kFieldEtag) return VwGet(in, field, buffer, size);
  if (size != kEtagFieldSize || buffer == nullptr) {
    PostViewMessage(in, msg::kBufferSize, MessageArg::Text("ETAG"));
    return vs::kBufferSize;
  }
  // The session's clock, so that a session opened on a fixed clock (tests,
  // replays) stamps its records with that clock's time.
  const host::services::Session* session = host::services::Session::Find(Own(in).session_id);
  const host::core::Clock& clock =
      session != nullptr ? session->clock() : host::core::SystemClock();
  const std::string etag = ProcessEtag(in, clock.Today(), clock.Now());
  std::memcpy(buffer, etag.data(), kEtagFieldSize);
  return 0;
}

}  // namespace qm::framework
