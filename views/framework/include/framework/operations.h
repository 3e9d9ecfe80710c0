// The template handlers of the operation codes, as the dispatcher calls them.
//
// Each handler reads its arguments from the request block (request.h, word
// layout per operation in dispatch.cc's table) and answers the operation's
// status; the dispatcher does the per-request state, listener notifications
// and request completion around it. Instance-less handlers get a null
// instance. Out values are written only on success unless a handler says
// otherwise; integers written through out pointers are 32-bit unless the
// operation names another width (FieldCount, KeyCount, KeyInfo's segment
// count and TableHandles: 16-bit; FieldInfo: four 16-bit values).
#pragma once

#include "framework/instance.h"
#include "framework/view_library.h"

namespace qm::framework {

struct Call {
  const ViewLibrary& library;
  QmRequest& request;
  Instance* instance;  // null for the operations that run without one
  // The form the library answers with (null: the template alone); an
  // instance opened by this call keeps it for its own nested requests.
  const ViewForm* form = nullptr;

  Instance& in() const { return *instance; }
};

using Handler = Status (*)(Call& call);

// Which listener snapshot the dispatcher takes around an operation on an
// outermost request.
enum class Snap : std::uint8_t { kNone, kValues, kAttributes };

// One row of an operation table: the template's, or a form's replacement.
struct Operation {
  std::int32_t code;
  bool instance;  // runs on an instance (saves and restores per-request state)
  Snap snap;
  Handler handler;
};

// Instances (instance.cc).
// The frame of Open and OpenEx that every form shares: makes the instance
// for the request (library, session, link, roto number, listener context,
// data tail), lets `options` read the open flags into it, registers it so
// that its hooks reach it, and runs `steps` as the view's own code. On an
// error the instance is freed again (composition released) and the status
// answered through the database hand-back; on success the handle goes to
// the request's out slot. A null out slot answers 1081, nothing made.
struct OpenArguments {
  std::uint32_t flags = 0;
  void* context = nullptr;  // listener context
  const void* tail = nullptr;
  std::size_t tail_length = 0;
};
// Open passes none; OpenEx its word 2 flags, word 5 context and data tail.
OpenArguments OpenExArguments(const QmRequest& r);
Status OpenInstanceWith(Call& c, const OpenArguments& arguments,
                        void (*options)(Instance& in, std::uint32_t flags),
                        Status (*steps)(Instance& in, const QmRequest& r));
Status OpOpen(Call& c);
Status OpOpenEx(Call& c);
Status OpClose(Call& c);
Status OpCreate(Call& c);
Status OpDrop(Call& c);
Status OpTableHandles(Call& c);
// Field information (fields.cc).
Status OpFieldCount(Call& c);
Status OpFieldByIndex(Call& c);
Status OpFieldAttribs(Call& c);
Status OpFieldInfo(Call& c);
Status OpFieldName(Call& c);
Status OpFieldDescription(Call& c);
Status OpFieldExists(Call& c);
// Values (get_put.cc, presentation.cc).
Status OpGet(Call& c);
Status OpPut(Call& c);
Status OpBlkGet(Call& c);
Status OpBlkPut(Call& c);
Status OpPresentation(Call& c);
// Records (records.cc, record_writes.cc).
Status OpVerify(Call& c);
Status OpExists(Call& c);
Status OpDirty(Call& c);
Status OpInit(Call& c);
Status OpRecordClear(Call& c);
Status OpRecordInitEx(Call& c);
Status OpRead(Call& c);
Status OpReadLock(Call& c);
Status OpUnlock(Call& c);
Status OpInsert(Call& c);
Status OpUpdate(Call& c);
Status OpDelete(Call& c);
Status OpDeleteAll(Call& c);
Status OpProcess(Call& c);
// Revisions (revision_ops.cc, revision_list.cc; revisions_flat.cc for the
// non-revisioned build).
Status OpPost(Call& c);
Status OpCancel(Call& c);
Status OpRevisionCancel(Call& c);
Status OpRevisionPost(Call& c);
Status OpRevisionQuery(Call& c);
Status OpRevisionDirty(Call& c);
Status OpRevisionList(Call& c);
// Keys (keys.cc).
Status OpKeyCount(Call& c);
Status OpKeyInfo(Call& c);
Status OpOrder(Call& c);
// Browse, fetch and filters (browse.cc).
Status OpBrowse(Call& c);
Status OpFetch(Call& c);
Status OpFetchLock(Call& c);
Status OpFilterDelete(Call& c);
Status OpFilterFetch(Call& c);
Status OpFilterSelect(Call& c);
Status OpFilterCount(Call& c);
// Composition and listeners (compose.cc, listeners.cc).
Status OpComposeInfo(Call& c);
Status OpCompose(Call& c);
Status OpIdList(Call& c);
Status OpNotify(Call& c);
// Constants (dispatch.cc).
Status OpCapabilities(Call& c);
Status OpPermissions(Call& c);
Status OpNoOp(Call& c);

// Closes the subview slots 1 to 4 and removes the registration with the
// composed parent (compose.cc); part of every close and failed open.
void CompositionRelease(Instance& in);

}  // namespace qm::framework
