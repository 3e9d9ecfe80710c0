// The lifecycle of an instance: Open, OpenEx, Close, Create, Drop and
// TableHandles, and the open steps every form shares.
#include <cstring>

#include "framework/operations.h"
#include "framework/routines.h"
#include "framework/view_traits.h"
#include "handle_table.h"
#include "host/runtime/completion.h"
#include "host/runtime/links.h"
#include "host/runtime/runtime_status.h"
#include "instance_access.h"
#include "lifecycle.h"
#include "revisions/revisions.h"

namespace qm::framework {
namespace {

constexpr int kOpenMode = 24;      // before OpenHook: does nothing in the template
constexpr int kOpenInitMode = 40;  // after OpenHook

void SetOpenOptions(Instance& in, std::uint32_t flags, bool revisioned) {
  Own(in).open_flags = flags;
  Own(in).read_ahead = static_cast<int>(flags & kOpenReadAheadMask);
  if (Own(in).read_ahead == 0) Own(in).read_ahead = kDefaultReadAhead;
  // The store reports no server-filter tables of its own; the flag asks for it.
  Own(in).server_filter = (flags & kOpenServerFilter) != 0;
  Own(in).put_verify_off = !Own(in).server_filter && (flags & kOpenNoPutVerify) != 0;
  Own(in).revisions_on = revisioned && !Own(in).server_filter && (flags & kOpenNoRevisions) == 0;
}

void ComputeParentLink(Instance& in) {
  const ViewDefinition& d = in.def();
  Own(in).parent_link_segments = 0;
  Own(in).parent_link_length = 0;
  if (d.keys.empty() || d.keys[0].fields.empty()) return;
  const auto& key0 = d.keys[0].fields;
  // All segments but the last, unless the view's open form says otherwise.
  Own(in).parent_link_segments =
      TraitsOf(in).ParentLinkSegments(static_cast<int>(key0.size()));
  for (int i = 0; i < Own(in).parent_link_segments; ++i)
    if (FieldDefined(d, key0[i])) Own(in).parent_link_length += FieldOf(d, key0[i]).size;
}

Status TableOpen(Instance& in) {
  Status s = Own(in).database->OpenTable(TableDefOf(in.def()), &Own(in).table);
  if (s != 0) {
    // A stored layout smaller than the definition, or another name or key 0.
    PostHostError(SessionOf(in), Own(in).database->last_error());
    return s;
  }
  Own(in).cursor = std::make_unique<host::db::Cursor>(*Own(in).table);
  Own(in).record_length = Own(in).table->def().record_length;
  Own(in).key_count = static_cast<int>(Own(in).table->def().keys.size());
  return 0;
}

// The template's field state beyond the shared one: the fields linked to a
// key of slot 1 and the segments of key order 0.
void TemplateFieldState(Instance& in) {
  const ViewDefinition& d = in.def();
  // The first-generation attribute initialisation marks no field as linked
  // to a key of slot 1.
  const bool links = !TraitsOf(in).Uses(Variant::kAttributesWithoutLinks);
  for (std::size_t k = 0; links && k < d.slot1_links.size(); ++k) {
    const auto& own = d.slot1_links[k].own_fields;
    for (std::size_t i = 0; i < own.size(); ++i)
      if (FieldDefined(d, own[i])) Own(in).link_position[own[i]] = static_cast<std::int8_t>(i);
  }
  // Key order 0: its segments are current-key segments and primary-key segments.
  Own(in).key = Own(in).explicit_key = 0;
  if (!d.keys.empty())
    for (std::int32_t f : d.keys[0].fields)
      if (FieldDefined(d, f)) Own(in).attributes[f] |= kAttrKeySegment | kAttrPrimaryKey;
}

// What an open does once the instance is registered: bind the session and
// link, prepare and open the table, the field state, the revisions, the
// browse state, then the record's initialisation around the view's own open
// hook.
Status OpenSteps(Instance& in, const QmRequest& r) {
  Status s = OpenBindSession(in, r.word3, r.word4);
  if (s != 0) return s;
  if (in.hooks().table_prepare != nullptr && IsError(s = in.hooks().table_prepare(in))) return s;
  if ((s = TableOpen(in)) != 0) return s;
  OpenFieldState(in, BlockCount(in.def()));
  TemplateFieldState(in);
  Own(in).revision = RevisionState{};
  if ((s = RevisionsOpen(in)) != 0) return s;
  Own(in).browse = BrowseState{};
  return OpenInitSteps(in);
}

// The template's options: the open flags as the template reads them, the
// roto ID's number and the parent link.
void TemplateOptions(Instance& in, std::uint32_t flags) {
  const ViewLibrary& library = *Own(in).library;
  // The view's open form may never turn revisions on (view_traits.h).
  SetOpenOptions(in, flags, LibraryRevisioned(library) && TraitsOf(library).RevisionsHonoured());
  ComputeParentLink(in);
}

// The link's database for Create and Drop, or a status.
Status LinkDatabase(const QmRequest& r, host::db::Database** db) {
  host::runtime::Link link;
  Status s = host::runtime::LinkFind(r.word4, &link);
  if (s != 0) return s;
  *db = link.database;
  return 0;
}

Status TableDone(const QmRequest& r, host::db::Database* db, Status s) {
  if (s != 0) PostHostError(host::services::Session::Find(r.word3), db->last_error());
  return host::runtime::DatabaseHandBack(r.word4, s);
}

}  // namespace

std::int32_t RotoNumber(const char* roto) {
  std::uint32_t n = 0;
  if (roto == nullptr || std::strlen(roto) < 6) return 0;
  n = (static_cast<std::uint32_t>(static_cast<unsigned char>(roto[0])) << 24) |
      (static_cast<std::uint32_t>(static_cast<unsigned char>(roto[1])) << 16);
  std::uint32_t digits = 0;
  for (int i = 2; i < 6; ++i) {
    if (roto[i] < '0' || roto[i] > '9') return static_cast<std::int32_t>(n);
    digits = digits * 10 + static_cast<std::uint32_t>(roto[i] - '0');
  }
  return static_cast<std::int32_t>(n | digits);
}

Status StoredKeyEnsure(Instance& in, int key) {
  const host::db::TableDef def = TableDefOf(in.def());
  if (Own(in).database == nullptr || key < 0 || key >= static_cast<int>(def.keys.size()))
    return host::status::kInvalidValue;
  host::db::TableDef stored;
  Status s = Own(in).database->DescribeTable(def.name, &stored);
  if (s == host::db::kTableNotFound) return 0;
  if (s == 0 && static_cast<int>(stored.keys.size()) > key) return 0;
  if (s == 0) s = Own(in).database->AddKey(def.name, key, def.keys[key]);
  if (!host::DbSucceeded(s)) PostHostError(SessionOf(in), Own(in).database->last_error());
  return s;
}

const std::uint8_t* StoredRecordAsRead(const Instance& in) {
  if (RevisionsTakeSteps(in) || Own(in).cursor == nullptr || Own(in).table == nullptr ||
      !Own(in).exists || !Own(in).positioned)
    return nullptr;
  const std::uint8_t* stored = Own(in).cursor->StoredAsRead();
  if (stored == nullptr ||
      Own(in).table->CompareKeys(0, stored, Own(in).blocks[0].current.data()) != 0)
    return nullptr;
  return stored;
}

void OpenFieldState(Instance& in, int block_count) {
  const ViewDefinition& d = in.def();
  Own(in).blocks.resize(static_cast<std::size_t>(block_count));
  for (int b = 0; b < block_count; ++b) {
    const std::size_t length = b == 0 ? static_cast<std::size_t>(Own(in).record_length)
                                      : Block(d, b).length;
    Own(in).blocks[b].current.assign(length, 0);
    Own(in).blocks[b].undo.assign(length, 0);
    Own(in).blocks[b].snapshot.assign(length, 0);
  }
  const std::size_t n = d.fields.size();
  Own(in).attributes.assign(n, 0);
  Own(in).attribute_snapshot.assign(n, 0);
  Own(in).change_marks.assign(n, 0);
  Own(in).link_position.assign(n, -1);
  for (std::size_t f = 1; f < n; ++f)
    if (FieldDefined(d, static_cast<std::int32_t>(f)))
      Own(in).attributes[f] = d.fields[f].attributes ^ 6;
}

Status OpenBindSession(Instance& in, std::int32_t session_id, std::int32_t link_handle) {
  host::services::Session* session = host::services::Session::Find(session_id);
  host::runtime::Link link;
  Status s = host::runtime::LinkFind(link_handle, &link);
  if (session == nullptr || s != 0) return s != 0 ? s : host::runtime::kBadHandle;
  Own(in).database = link.database;
  Own(in).org_id = session->company_id();
  Own(in).user_id = session->user_id();
  Own(in).session_date = session->date();
  return 0;
}

Status OpenInitSteps(Instance& in) {
  Status s = RecordInit(in, kOpenMode);
  if (IsError(s)) return s;
  // The open forms without OpenHook go straight on (view_traits.h).
  if (in.hooks().open != nullptr && TraitsOf(in).OpenHookRuns()) {
    s = Merge(s, in.hooks().open(in));
    if (IsError(s)) return s;
  }
  return Merge(s, RecordInit(in, kOpenInitMode));
}

Status OpenInstanceWith(Call& c, const OpenArguments& a,
                        void (*options)(Instance& in, std::uint32_t flags),
                        Status (*steps)(Instance& in, const QmRequest& r)) {
  QmRequest& r = c.request;
  if (r.out_instance == nullptr) return vs::kBufferSize;
  auto owned = std::make_unique<Instance>();
  Instance& in = *owned;
  Own(in).library = &c.library;
  Own(in).form = c.form;
  Own(in).session_id = r.word3;
  Own(in).link = static_cast<std::int16_t>(r.word4);
  Own(in).listener_context = a.context;
  Own(in).roto_number = RotoNumber(c.library.constants.roto_id);
  options(in, a.flags);
  if (a.tail != nullptr && a.tail_length > 0) {
    const auto* p = static_cast<const std::uint8_t*>(a.tail);
    Own(in).tail.assign(p, p + a.tail_length);
  }
  // Registered before the hooks run, so that they may reach their own instance.
  const std::uint32_t handle = HandleAdd(std::move(owned));
  Own(in).request.operation = r.operation;
  Own(in).request.nesting = kNestOwnCode;
  Status s = steps(in, r);
  Own(in).request = RequestState{};
  if (IsError(s)) {
    CompositionRelease(in);
    HandleRemove(handle);
    return host::runtime::DatabaseHandBack(r.word4, s);
  }
  *r.out_instance = handle;
  return s;
}

OpenArguments OpenExArguments(const QmRequest& r) {
  return {static_cast<std::uint32_t>(r.word2), r.ptr[0], r.tail, r.tail_length};
}

Status OpOpen(Call& c) { return OpenInstanceWith(c, {}, TemplateOptions, OpenSteps); }

Status OpOpenEx(Call& c) {
  return OpenInstanceWith(c, OpenExArguments(c.request), TemplateOptions, OpenSteps);
}

Status OpClose(Call& c) {
  Instance& in = c.in();
  return in.hooks().close != nullptr ? in.hooks().close(in) : TemplateClose(in);
}

Status TemplateClose(Instance& in) {
  RaiseEvent(in, kEventClosing, 0, 0);
  Own(in).listeners.clear();
  CompositionRelease(in);
  Own(in).browse = BrowseState{};
  Own(in).rollup_buffer.clear();
  RevisionsRelease(in);
  Own(in).cursor.reset();
  Own(in).table.reset();
  HandleRemove(Own(in).handle);  // the instance is gone from here on
  return 0;
}

Status OpCreate(Call& c) {
  host::db::Database* db = nullptr;
  Status s = LinkDatabase(c.request, &db);
  if (s != 0) return host::runtime::DatabaseHandBack(c.request.word4, s);
  return TableDone(c.request, db, db->CreateTable(TableDefOf(c.library.definition)));
}

Status OpDrop(Call& c) {
  host::db::Database* db = nullptr;
  Status s = LinkDatabase(c.request, &db);
  if (s != 0) return host::runtime::DatabaseHandBack(c.request.word4, s);
  return TableDone(c.request, db, db->DropTable(c.library.definition.stored.table_name));
}

// The store has no 16-bit table handles; the instance's one table is
// answered as table 1.
Status OpTableHandles(Call& c) {
  const QmRequest& r = c.request;
  if (r.word3 < 0 || (r.word3 > 0 && r.ptr[0] == nullptr)) return vs::kBufferSize;
  if (r.word3 >= 1) {
    const std::int16_t one = 1;
    std::memcpy(r.ptr[0], &one, sizeof one);
  }
  return 0;
}

}  // namespace qm::framework
