/*
 * Opens and closes the view behind one subview-list entry. OpenEntry settles the database link and
 * flags, takes either the one-call lazy path or the plain path of load, version query and open,
 * then asks the opened view whether it is a stub. A link opened on the way is noted in OpenedView,
 * so that Failed can give it back; OpenPlain releases its library itself when the open fails.
 * CloseEntry undoes a successful open.
 */
#include "compose/compose_open.h"

#include <cstring>

#include "framework/routines.h"
#include "host/runtime/runtime.h"
#include "host/runtime/subview_calls.h"
#include "views/framework/instance_access.h"

namespace qm::framework {
namespace {

constexpr std::int32_t kLoadFailed = 32709;    // with the roto ID
constexpr std::int32_t kOpenRefused = 32711;   // the subview answered 101
constexpr std::int32_t kOpenMismatch = 32712;  // the subview answered 102
constexpr std::uint32_t kInheritedFlags = 0xF7C0;
constexpr char kOldestOpenEx[] = "42A";
constexpr char kStubName[] = "CA-GENSTUB";

// The database link the view opens on: the instance's, or a new one of the
// same session when the entry asks for a link of its own.
Status LinkFor(Instance& in, const SubviewEntry& e, OpenedView* out, std::int32_t* link) {
  *link = static_cast<std::uint16_t>(Own(in).link);
  if (e.own_link == 0) return 0;
  host::runtime::LinkHandle own = 0;
  const Status s = host::runtime::LinkOpen(Own(in).session_id, Own(in).database, &own);
  if (s != 0) return s;
  // Noted at once, so that Failed closes this link when a later step of the open fails.
  out->own_link = own;
  *link = own;
  return 0;
}

// Statuses other than these three are returned without a message. The link is closed before *out
// is emptied, since its handle is kept there.
Status Failed(Instance& in, const SubviewEntry& e, OpenedView* out, Status s) {
  const std::int32_t message = s == host::runtime::kLibraryLoadFailed ? kLoadFailed
                               : s == 101                            ? kOpenRefused
                               : s == 102                            ? kOpenMismatch
                                                                     : 0;
  if (message != 0) PostViewMessage(in, message, MessageArg::Text(e.roto_id));
  if (out->own_link != 0) host::runtime::LinkClose(out->own_link);
  *out = OpenedView{};
  return s;
}

// True when the library takes OpenEx.
Status Extended(const Instance& in, host::runtime::LibraryHandle library, bool* extended) {
  // A library that does not answer leaves the offered 41A in place, which sorts below 42A and so
  // selects Open, unless data has already set extended.
  char version[3] = {'4', '1', 'A'};
  std::uint8_t date[5] = {};
  const Status s = host::runtime::VersionQuery(library, Own(in).session_id, version, date);
  if (s != 0 && s != host::status::kWarning && s != host::runtime::kNoAnswer) return s;
  *extended = *extended || std::memcmp(version, kOldestOpenEx, 3) >= 0;
  return 0;
}

// A view that will not give its name counts as no stub, so this check cannot make an open fail.
bool IsStub(QmViewHandle pair) {
  char name[kFieldNameSize] = {};
  char description[33] = {};
  return !IsError(SvFieldName(pair, kFieldViewName, name, description)) &&
         std::memcmp(name, kStubName, kFieldNameSize) == 0;
}

Status OpenLazy(Instance& in, const SubviewEntry& e, std::uint32_t flags, std::int32_t link,
                const void* data, std::size_t length, QmViewHandle* pair) {
  host::runtime::OpenArgs args;
  args.flags = static_cast<std::int32_t>(flags);
  args.data = data;
  args.length = data != nullptr ? length : 0;
  return HandBack(QM_OP_OPEN_EX,
                  host::runtime::LoadAndOpen(e.roto_id, Own(in).session_id, link, args, pair));
}

Status OpenPlain(Instance& in, const SubviewEntry& e, std::uint32_t flags, std::int32_t link,
                 const void* data, std::size_t length, QmViewHandle* pair) {
  host::runtime::LibraryHandle library = 0;
  if (host::runtime::Load(e.roto_id, Own(in).session_id, &library) != 0)
    return host::runtime::kLibraryLoadFailed;
  // SvOpen is passed neither flags nor data, so data forces OpenEx whatever the version, and an
  // older library opened without data gets no flags.
  bool extended = data != nullptr && length > 0;
  Status s = Extended(in, library, &extended);
  QmViewHandle opened{library, 0};
  if (s == 0) {
    s = extended ? SvOpenEx(&opened, nullptr, Own(in).session_id, link,
                            static_cast<std::int32_t>(flags), data, length)
                 : SvOpen(&opened, Own(in).session_id, link);
  }
  // The pair is handed out only on success; until then the library handle is this function's to
  // release.
  if (IsError(s)) {
    host::runtime::Release(library);
    return s;
  }
  *pair = opened;
  return s;
}

}  // namespace

// The mask leaves out 0x800 itself: open flags 0x8C1 are passed on as 0x0C0.
std::uint32_t InheritedFlags(const Instance& in) {
  return (Own(in).open_flags & kOpenOption800) != 0 ? Own(in).open_flags & kInheritedFlags : 0;
}

Status OpenEntry(Instance& in, const SubviewEntry& e, bool lazy, std::uint32_t flags,
                 const void* data, std::size_t length, OpenedView* out) {
  *out = OpenedView{};
  std::int32_t link = 0;
  if (const Status s = LinkFor(in, e, out, &link)) return Failed(in, e, out, s);
  flags |= e.open_flags;
  QmViewHandle pair{0, 0};
  const Status s = lazy ? OpenLazy(in, e, flags, link, data, length, &pair)
                        : OpenPlain(in, e, flags, link, data, length, &pair);
  if (IsError(s)) return Failed(in, e, out, s);
  out->pair = pair;
  out->stub = IsStub(pair);
  return s;
}

// A plain view holds a library handle of its own, so closing the view and
// releasing the library is one runtime call for both kinds.
void CloseEntry(OpenedView& view) {
  // The view may be running on its own link, so the link is closed last.
  HandBack(QM_OP_CLOSE, host::runtime::CloseAndRelease(view.pair));
  if (view.own_link != 0) host::runtime::LinkClose(view.own_link);
  view = OpenedView{};
}

}  // namespace qm::framework
