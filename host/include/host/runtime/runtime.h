// The view runtime: loads view libraries by roto ID and carries requests to
// their rotoEntry, so that a screen, a tool or one view can run operations
// on another view (it stands for the platform's view runtime).
//
// Handles. A library handle is what Load gives: one reference to a loaded
// library, a 32-bit ID from the runtime's handle table (never a pointer).
// Each Load gives a new handle; Release spends it. An instance handle is
// the 32-bit value that the library's Open put in the out slot (the library
// keeps its own instance table). A pair (library, instance) addresses an
// open view; any live handle of the same library may be paired with the
// instance. IDs are not reused while the process runs, so a stale handle
// never names something else: a stale, forged or empty handle is answered
// with kBadHandle and the library is not called.
//
// Libraries are loaded once per process (dlopen, RTLD_NOW | RTLD_LOCAL) and
// counted: a library stays loaded while a handle of it or an instance
// opened through the runtime lives. Its code is never unmapped (a session
// may still hold state objects whose destructors live in it, and another
// view may still hold a listener that points into it).
//
// Statuses: every call answers a host::Status; an operation's status is the
// library's own (already passed through RequestComplete by the library). A
// failing call leaves its out values untouched. Nothing is thrown.
//
// Threads: every call may be made from any thread; the tables are locked,
// and no lock is held while a library runs, so a view may call the runtime
// again from inside a request (nested calls). One view instance serves one
// request at a time: that is the caller's to keep.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/core/status.h"
#include "host/runtime/call_context.h"
#include "host/runtime/completion.h"
#include "host/runtime/links.h"
#include "host/runtime/registry.h"
#include "host/runtime/request.h"
#include "host/runtime/runtime_status.h"

namespace host::runtime {

using LibraryHandle = std::uint32_t;
using InstanceHandle = std::uint32_t;
using ViewHandle = QmViewHandle;

// ---- Libraries ----------------------------------------------------------

// Loads the library that serves `roto_id` (trailing blanks and zero bytes
// ignored) and gives a new library handle. `session` only says whose trace
// receives a load failure (0: the process sink). `partner`: the library
// that a layered library of the same roto ID stands on (see registry.h);
// without one, kLibraryLoadFailed. kHostFailure when every handle is in use.
Status Load(std::string_view roto_id, std::int32_t session, LibraryHandle* out,
            bool partner = false);
// Spends the handle. Instances opened through it stay open and reachable
// through any other handle of their library. kBadHandle when not live.
Status Release(LibraryHandle library);

// ---- Opening and closing ------------------------------------------------

// What OpenEx hands to the new instance beside session and link.
struct OpenArgs {
  std::int32_t flags = 0;
  void* listener_context = nullptr;
  const void* data = nullptr;  // the data tail, copied by the view
  std::size_t length = 0;
};

// Open (operation 0) on the library: *instance receives the new instance
// when the status is not an error (0, 10 or negative).
Status Open(LibraryHandle library, std::int32_t session, std::int32_t link,
            InstanceHandle* instance);
// OpenEx (operation -10000) with flags, listener context and data tail.
Status OpenEx(LibraryHandle library, std::int32_t session, std::int32_t link, const OpenArgs& args,
              InstanceHandle* instance);
// Close (operation 1). The pair is spent whatever the view answers.
Status Close(ViewHandle view);

// Load and OpenEx in one call; on failure nothing stays loaded and *out is
// untouched. kLibraryLoadFailed when the roto ID has no library.
Status LoadAndOpen(std::string_view roto_id, std::int32_t session, std::int32_t link,
                   const OpenArgs& args, ViewHandle* out);
// Close and Release in one call; both run. The close status, unless it is
// 0 and the release fails.
Status CloseAndRelease(ViewHandle view);

// ---- Operations ---------------------------------------------------------

// Runs any operation on the view: request->instance is set from the pair.
// For the operations without an instance (Open, ComposeInfo, Capabilities,
// Create, Drop, OpenEx) only the library handle counts; Open and OpenEx
// need request->out_instance and are tracked as by Open; Close spends the
// pair as by Close. kInvalidValue for a null request or an Open without an
// out slot.
Status Run(ViewHandle view, QmRequest* request);

// ---- Identification (the library's identifyEntry) -----------------------

// Any selector. The block's buffers are the caller's.
Status Identify(LibraryHandle library, QmIdentify* block);
// Version query: `version` (3 characters) and `date` (a 5-byte host date)
// hold what the caller offers and receive the library's answer; when the
// library has none (kNoAnswer or any other status) they keep the offer.
Status VersionQuery(LibraryHandle library, std::int32_t session, char version[3],
                    std::uint8_t date[5]);
// The protocol version (3 characters), same rule.
Status ProtocolVersion(LibraryHandle library, std::int32_t session, char version[3]);
// The number of tables of the library's view.
Status TableCount(LibraryHandle library, std::int32_t session, std::int16_t* count);
// The 8-character table names one after another, as many as fit in `size`
// bytes; the library answers 1081 for fewer than 8.
Status TableNames(LibraryHandle library, std::int32_t session, char* buffer, std::int32_t size);

// What the runtime knows of a handle: the roto ID it was loaded by and the
// registry entry of its library. kBadHandle when not live.
Status Describe(LibraryHandle library, std::string* roto_id, RegistryEntry* entry);

// The number of instances opened through the runtime for `session` and not
// closed yet (subviews a view opened included): what a caller checks to
// know that an operation left nothing open.
std::size_t OpenInstanceCount(std::int32_t session);

}  // namespace host::runtime
