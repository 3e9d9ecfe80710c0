// A view instance: one caller's working copy of a view.
//
// Open and OpenEx create it (lifecycle.cc), Close destroys it; between them it
// is reachable only through the 32-bit handle the handle table gave it
// (handle_table.h), which is what travels in request blocks. The instance
// owns its table and cursor, its record images, field state, browse and
// composition state, listener list and revision state. One request at a time
// runs on an instance, on the caller's thread; nested requests on the same
// instance (a hook calling its own view through the runtime) save and restore
// the per-request state (request_state.h).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/compose/compose_state.h"
#include "framework/hooks.h"
#include "framework/support_state.h"
#include "framework/view_library.h"
#include "framework/view_state.h"
#include "host/core/date_time.h"
#include "host/core/mask.h"
#include "host/db/cursor.h"
#include "host/db/database.h"
#include "host/db/filter.h"
#include "host/db/record_cache.h"
#include "host/db/table.h"
#include "host/runtime/request.h"
#include "host/services/session.h"

namespace qm::framework {

// Open flags.
inline constexpr std::uint32_t kOpenReadAheadMask = 0x3F;
inline constexpr std::uint32_t kOpenServerFilter = 0x40;
inline constexpr std::uint32_t kOpenNoRevisions = 0x80;
inline constexpr std::uint32_t kOpenNoPutVerify = 0x100;
inline constexpr std::uint32_t kOpenOption200 = 0x200;
inline constexpr std::uint32_t kOpenOption400 = 0x400;
inline constexpr std::uint32_t kOpenOption800 = 0x800;
inline constexpr int kDefaultReadAhead = 8;

// Instance modes: the word callers set through pseudo field 999999997
// around their own writes (0 after Open), read by name (Instance::InMode;
// a field's value is read by FieldText and FieldInt16, routines.h).
// Other values belong to the views that use them.
inline constexpr std::int16_t kModeValuesAsGiven = 1;  // system writes taking values unchanged;
                                                       // the revision cache is off
inline constexpr std::int16_t kModeNoValidation = 3;   // validation and field-change rules off
inline constexpr std::int16_t kModeNoChecks = 6;       // as 3, and the put hooks off too
inline constexpr std::int16_t kModeSystemWriter = 10;  // no checks, roll-ups or computed fields

// Events raised to an instance's listeners (RaiseEvent), with what their
// first argument carries.
enum InstanceEvent : std::int32_t {
  kEventFieldValue = 0,          // a field's value changed (field)
  kEventFieldFlagged = 1,        // a field was flagged (field)
  kEventFieldAttributes = 2,     // a field's attributes changed (field)
  kEventKeyOrder = 11,           // the key order changed (key)
  kEventBrowse = 12,             // a browse started (its mode)
  kEventClosing = 13,            // the instance is closing
  kEventRevisionPosted = 20,     // a revision level was posted (level)
  kEventRevisionCancelled = 21,  // a level was cancelled, or its post failed (level)
  kEventPostStarting = 22,       // a post is starting (level)
  kEventRecordPosted = 24,       // the post wrote a record (1; the action)
  kEventRecordInit = 30,         // the record was initialised (operation)
  kEventRecordLoaded = 31,       // a record was read or fetched (operation)
  kEventRecordWritten = 32,      // a record was inserted or updated (operation)
  kEventDeleting = 33,           // records are about to be deleted (operation)
  kEventDeleted = 34,            // they were deleted (operation)
};

// Nesting markers of the per-request state.
inline constexpr int kNestNone = 0;
inline constexpr int kNestRequest = 1;  // came with a request block
inline constexpr int kNestOwnCode = 2;  // started by the view's own code

// State saved on entry to a request and restored on leaving it.
struct RequestState {
  bool verifying = false;     // a verification is running
  bool changed = false;       // the last put changed a value
  std::int32_t word[2] = {0, 0};
  host::Status pending = 0;   // status hooks want reported (merged after them)
  const QmRequest* request = nullptr;
  std::int32_t operation = 0; // the running operation code
  int table_index = 0;
  std::int16_t internal = 0;
  int nesting = kNestNone;
};

// One block's three images: the current record, the undo image (taken before
// a put, swapped back when it fails) and the listener snapshot.
struct BlockImages {
  std::vector<std::uint8_t> current, undo, snapshot;
};

// Put's working copies: the converted value and the record images a failed
// Put puts back. One set per Put running on the instance (a field-changed
// hook may Put again), kept so that a Put allocates nothing once they have
// grown.
struct PutScratch {
  std::vector<std::uint8_t> value;
  std::vector<std::vector<std::uint8_t>> images;
};

// A field's mask as last parsed, for the text it was parsed from: catalogue
// string `mask_string`, or (when 0) `text`. `valid` false: the text is no
// mask. `applied` is the last value Apply accepted, as it normalised it
// (empty after a new parse): applying the mask to a normalised value leaves
// it as it is, so that value needs no second application.
struct ParsedMask {
  bool filled = false;
  std::uint16_t mask_string = 0;
  std::string text;
  bool valid = false;
  host::core::Mask mask;
  std::string applied;
};

// The exposed fields as a notification looks them up: those of the first
// two blocks by block and offset, every one by field number, each with its
// place in the exposed list (events go out in that order). Built on the
// first notification; `found` is a notification's working list.
struct ExposedIndex {
  struct Entry {
    std::int32_t key;  // offset, or field number
    std::int32_t end;  // offset + size
    std::int32_t place;
  };
  bool built = false;
  std::array<std::vector<Entry>, 2> by_offset;
  std::array<std::int32_t, 2> longest{};
  std::vector<std::int32_t> other_blocks;  // places of fields of later blocks
  std::vector<Entry> by_number;
  std::vector<std::int32_t> found;
};

// A registered change listener.
struct Listener {
  QmListener callback = nullptr;
  void* user_data = nullptr;
  std::uint32_t flags = 0;  // the Notify mode with its low two bits cleared
};

// A Notify mode bit: the listener takes no field events (value, attribute,
// flag) and never refuses an event; it only follows the instance's record
// and life (the framework's own registrations with composed and subview
// slots). An instance whose listeners are all of this kind takes no
// snapshot around a request and opens no savepoint for its writes.
inline constexpr std::uint32_t kNotifyRecordsOnly = 0x40000000;

// A BlkPut word 2 bit: each field of the block runs as its own Put request
// on the instance (the form's Put and the view's put hook, the request
// state, listener snapshots and completion of a Put), in order, up to the
// first that fails; the block answers that Put's status, or the last one's.
// What the caller saves is the runtime's call for each field. Without the
// bit a BlkPut runs the view's BlkPut (hooks.h blk_put).
inline constexpr std::int32_t kBlkPutEach = 0x1;

// A composition or subview slot (filled by Compose and the subview code).
struct Slot {
  QmViewHandle pair{0, 0};  // runtime library handle, instance handle
  bool loaded = false;
  bool stub = false;  // the subview is a generated stub ("CA-GENSTUB")
  bool lazy = false;  // opened in one load-and-open call
};

// Browse state: the compiled filter bound to the key order and its walk.
struct BrowseState {
  std::string text;
  bool ascending = true;
  bool positioned = false;   // a first record of the browse was fetched
  bool restart = true;       // the next fetch starts the browse again
  bool reverse = false;      // set by FilterSelect without flag 2
  host::db::Filter filter;
  host::db::KeyFilter key_filter;
  // Server-filter mode: the stored-field filter and the key-range part as
  // SQL (empty: no condition), handed to the walk when a range starts.
  host::db::SqlClause server_where[2];
  // A Browse whose text did not compile leaves no filter: fetches answer
  // this status until the next Browse, rather than walking unfiltered.
  host::Status failed = 0;
  // The filters the instance compiled, by the shape of their texts
  // (FilterCompile); each Browse hands them on to the next, open and close
  // drop them.
  std::shared_ptr<host::db::FilterShapes> shapes;
};

// How fetches walk the records (browse_walker.h).
class BrowseWalker;

// Revision state; the non-revisioned build keeps only the changed mark.
struct RevisionState {
  bool changed = false;  // the revision level holds changes
  int levels = 0;
  bool path_open = false;
};

struct BrowsePlace;
class InstanceAccess;

// The instance's data members: the framework's own. Instance holds them as a
// private base; the framework's sources and its test programs reach them
// through its friend InstanceAccess (Own(in), views/framework/
// instance_access.h), every other source through the accessors after
// Instance, which are its friends, and through its member functions.
struct InstanceMembers {
  const ViewLibrary* library = nullptr;
  // The form the library answers with (null: the template alone): nested
  // requests of the instance (RunOwn) go through it too.
  const struct ViewForm* form = nullptr;
  std::uint32_t handle = 0;

  // Host links.
  host::services::Session* session = nullptr;
  std::int32_t session_id = 0;
  // The session of session_id as last found (SessionOf, request completion):
  // found again without a look-up while no session has ended since.
  mutable host::services::SessionCache session_cache;
  std::int16_t link = 0;
  host::db::Database* database = nullptr;
  void* listener_context = nullptr;
  std::int32_t roto_number = 0;

  // Open options.
  std::uint32_t open_flags = 0;
  int read_ahead = kDefaultReadAhead;
  bool server_filter = false;
  bool put_verify_off = false;
  bool revisions_on = false;

  // OpenEx data tail (empty for Open).
  std::vector<std::uint8_t> tail;

  // Session values read at open.
  std::string org_id;   // company ID, 6 characters
  std::string user_id;
  host::core::Date session_date;

  // Table.
  std::unique_ptr<host::db::Table> table;
  std::unique_ptr<host::db::Cursor> cursor;

  // Revisioned build (revisions.h): the record cache that holds the pending
  // records (declared after the table it reads, so that it goes first), and
  // whether the revision-cache switch lets it take the record steps.
  std::unique_ptr<host::db::RecordCache> cache;
  bool cache_switched_on = true;

  // Key state.
  int key = 0;
  int explicit_key = 0;
  int key_count = 0;
  int record_length = 0;        // stored record length (may exceed the definition's)
  int parent_link_length = 0;   // bytes of the parent link
  int parent_link_segments = 0; // all segments of key 0 but the last

  // Record images per block and field state per field number.
  std::vector<BlockImages> blocks;
  std::vector<std::uint32_t> attributes;
  std::vector<std::uint32_t> attribute_snapshot;
  std::vector<std::uint8_t> change_marks;  // 1 attribute change to report, 2 flagged
  int flagged_count = 0;
  std::vector<std::int8_t> link_position;  // position among slot 1's link segments, or -1
  // Put's working copies by depth of Puts running, and the masks of the
  // fields by field number (grown on first use).
  std::deque<PutScratch> put_scratch;
  int put_depth = 0;
  std::vector<ParsedMask> masks;

  // Record state.
  bool dirty = false;
  bool verified = false;
  bool exists = false;
  bool positioned = false;

  BrowseState browse;
  // Browse: the walk behind every fetch; null until the first fetch, which
  // puts the table cursor's walker here. The revisioned build puts its
  // record cache's walker here instead (browse_walker.h).
  std::shared_ptr<BrowseWalker> walker;
  std::array<Slot, kSlotCount> slots;
  std::vector<std::uint8_t> rollup_buffer;  // empty: no parent linked
  // Composition beside the slots: registrations, own links, parent link,
  // slot 1's field links, roll-up progress (compose_state.h).
  Composition composition;
  std::vector<Listener> listeners;          // in registration order
  ExposedIndex exposed_index;
  RevisionState revision;

  // Host transactions opened by this instance.
  int transaction_depth = 0;

  RequestState request;

  int init_mode = 0;  // the mode of the record initialisation running or last run

  // First-generation support: progress meter, stand-alone subview slots and
  // the session block (support_state.h).
  SupportState support;

  // Per-view forms (perview_routines.h): a record was read or fetched since
  // the last initialisation, insert or delete; the insert of the views that
  // compose their children refuses a new record while children are composed.
  bool record_loaded = false;

  // Second-generation layer: the partner and the relays (layer/layer_state.h);
  // null for every other view.
  std::shared_ptr<struct LayerState> layer;

  // Pseudo-field words.
  std::int16_t revision_cache = 1;
  std::int32_t instance_word = 1;
  std::int16_t mode = 0;

  // The state of the forms the view uses (FormStateOf) and the view's own
  // state (ViewStateOf), view_state.h: declared last, so that they are freed
  // first, while everything else of the instance is still there.
  FormStates form_states;
  ViewState view_state;
};

struct Instance : private InstanceMembers {
  const ViewDefinition& def() const { return library->definition; }
  const Hooks& hooks() const { return library->hooks; }
  const LibraryConstants& constants() const { return library->constants; }

  // The bytes of a defined field in the current record (FieldDefined holds).
  std::uint8_t* FieldPtr(std::int32_t field) {
    const FieldEntry& e = def().fields[field];
    return blocks[static_cast<std::size_t>(e.block)].current.data() + FieldOf(def(), field).offset;
  }
  // The same in another image of its block.
  std::uint8_t* FieldPtrIn(std::int32_t field, std::vector<std::uint8_t> BlockImages::*image);
  // True while the instance is in instance mode `m` (kMode...).
  bool InMode(std::int16_t m) const { return mode == m; }

  // The framework's own way to the data members.
  friend class InstanceAccess;
  // The accessors of the view-writing kit (below, and in the headers named).
  friend host::db::Database* DatabaseOf(const Instance& in);
  friend std::vector<std::uint8_t>& RecordImageOf(Instance& in, int block);
  friend const std::vector<std::uint8_t>& RecordImageOf(const Instance& in, int block);
  friend int InitModeOf(const Instance& in);
  friend SessionBlock& SessionBlockOf(Instance& in);
  friend const SessionBlock& SessionBlockOf(const Instance& in);
  friend std::int32_t OperationOf(const Instance& in);
  friend bool Verifying(const Instance& in);
  friend bool PutChanged(const Instance& in);
  friend std::int32_t SessionIdOf(const Instance& in);
  friend std::int16_t LinkOf(const Instance& in);
  friend std::int32_t RotoNumberOf(const Instance& in);
  friend std::uint32_t HandleOf(const Instance& in);
  friend const std::string& OrgIdOf(const Instance& in);
  friend const std::string& UserIdOf(const Instance& in);
  friend const host::core::Date& SessionDateOf(const Instance& in);
  friend QmViewHandle ComposedPair(const Instance& in, int slot);
  friend host::db::Cursor* CursorOf(const Instance& in);
  friend host::db::Table* TableOf(const Instance& in);
  friend host::db::RecordCache* RecordCacheOf(const Instance& in);
  friend int KeyOf(const Instance& in);
  friend int RecordLengthOf(const Instance& in);
  friend bool ParentLinked(const Instance& in);
  friend int ParentLinkSegments(const Instance& in);
  friend bool InTransaction(const Instance& in);
  friend std::int16_t& InstanceModeOf(Instance& in);
  friend std::int16_t InstanceModeOf(const Instance& in);
  friend std::int32_t& InstanceWordOf(Instance& in);
  friend bool& DirtyMark(Instance& in);
  friend bool DirtyMark(const Instance& in);
  friend bool& ExistsMark(Instance& in);
  friend bool ExistsMark(const Instance& in);
  friend bool& PositionedMark(Instance& in);
  friend bool PositionedMark(const Instance& in);
  friend bool& RecordLoadedMark(Instance& in);
  friend bool RecordLoadedMark(const Instance& in);
  friend std::vector<std::uint8_t>& RollupImageOf(Instance& in);
  friend std::uint32_t& AttributesOf(Instance& in, std::int32_t field);
  friend void StartOwnBrowse(Instance& in, bool ascending);
  friend bool TakeBrowseRestart(Instance& in);
  friend bool BrowseAscending(const Instance& in);
  friend void RestartBrowse(Instance& in);
  friend const std::string& BrowseTextOf(const Instance& in);
  friend void OwnRecordFetched(Instance& in);
  friend BrowsePlace BrowsePlaceOf(const Instance& in);
  friend void PutBackKeyOrder(Instance& in, const BrowsePlace& place);
  friend void PutBackBrowse(Instance& in, const BrowsePlace& place);
  friend std::size_t ListenerCount(const Instance& in);
  friend bool HasFieldListeners(const Instance& in);
  template <class T>
  friend T& ViewStateOf(Instance& in);
  template <class T>
  friend T& FormStateOf(Instance& in);
  friend Status& PendingOf(Instance& in);                                          // slots.h
  friend void UseWalker(Instance& in, std::shared_ptr<BrowseWalker> walker);      // browse_walker.h
};

// True in the instance modes in which a view checks no value and defaults
// nothing: the two that switch validation off and the system writers'.
inline bool ChecksOff(const Instance& in) {
  return in.InMode(kModeNoValidation) || in.InMode(kModeNoChecks) ||
         in.InMode(kModeSystemWriter);
}

// The database of the instance's company (null when it has none).
inline host::db::Database* DatabaseOf(const Instance& in) { return in.database; }

// The current record image of block `block` (0: the stored record).
inline std::vector<std::uint8_t>& RecordImageOf(Instance& in, int block = 0) {
  return in.blocks[static_cast<std::size_t>(block)].current;
}
inline const std::vector<std::uint8_t>& RecordImageOf(const Instance& in, int block = 0) {
  return in.blocks[static_cast<std::size_t>(block)].current;
}

// The mode of the record initialisation running or last run.
inline int InitModeOf(const Instance& in) { return in.init_mode; }

// The instance's session block (support_state.h), filled by its OpenHook.
inline SessionBlock& SessionBlockOf(Instance& in) { return in.support.session_block; }
inline const SessionBlock& SessionBlockOf(const Instance& in) {
  return in.support.session_block;
}

// The running request's operation code, whether a verification is running
// and whether its last put changed a value (RequestState).
inline std::int32_t OperationOf(const Instance& in) { return in.request.operation; }
inline bool Verifying(const Instance& in) { return in.request.verifying; }
inline bool PutChanged(const Instance& in) { return in.request.changed; }

// The instance's session ID, its link and the roto number it runs as (what
// the runtime's trace and work-view calls take).
inline std::int32_t SessionIdOf(const Instance& in) { return in.session_id; }
inline std::int16_t LinkOf(const Instance& in) { return in.link; }
inline std::int32_t RotoNumberOf(const Instance& in) { return in.roto_number; }
// The instance's handle (what request blocks carry).
inline std::uint32_t HandleOf(const Instance& in) { return in.handle; }

// The company ID and the user ID read at open.
inline const std::string& OrgIdOf(const Instance& in) { return in.org_id; }
inline const std::string& UserIdOf(const Instance& in) { return in.user_id; }

// The session date read at open.
inline const host::core::Date& SessionDateOf(const Instance& in) { return in.session_date; }

// The pair of the view composed on slot `slot` (0 to kSlotCount - 1; empty
// when it holds none).
inline QmViewHandle ComposedPair(const Instance& in, int slot) { return in.slots[slot].pair; }
// The table's cursor (null before the table is open).
inline host::db::Cursor* CursorOf(const Instance& in) { return in.cursor.get(); }

// The instance's table (null before it is open).
inline host::db::Table* TableOf(const Instance& in) { return in.table.get(); }
// The revisioned build's record cache of pending records (null without one).
inline host::db::RecordCache* RecordCacheOf(const Instance& in) { return in.cache.get(); }

// The key order in force and the stored record's length (which may exceed
// the definition's).
inline int KeyOf(const Instance& in) { return in.key; }
inline int RecordLengthOf(const Instance& in) { return in.record_length; }

// True while a parent is composed in slot 0 and linked by its key; and how
// many segments of key 0 that link holds.
inline bool ParentLinked(const Instance& in) { return in.composition.parent_linked; }
inline int ParentLinkSegments(const Instance& in) { return in.parent_link_segments; }

// True while a host transaction this instance opened is still open.
inline bool InTransaction(const Instance& in) { return in.transaction_depth > 0; }

// The instance mode word (kMode...), which callers set around their own
// writes and put back after them.
inline std::int16_t& InstanceModeOf(Instance& in) { return in.mode; }
inline std::int16_t InstanceModeOf(const Instance& in) { return in.mode; }
// The instance word (pseudo field 999999998; 1 after Open).
inline std::int32_t& InstanceWordOf(Instance& in) { return in.instance_word; }
// The record's state marks: it holds changes not yet written (dirty), and it
// was read from the table or written to it (exists). Views that undo a step
// of their own put them back.
inline bool& DirtyMark(Instance& in) { return in.dirty; }
inline bool DirtyMark(const Instance& in) { return in.dirty; }
inline bool& ExistsMark(Instance& in) { return in.exists; }
inline bool ExistsMark(const Instance& in) { return in.exists; }
// The record stands on a row of the walk (positioned), and was read or
// fetched since the last initialisation, insert or delete (record loaded).
inline bool& PositionedMark(Instance& in) { return in.positioned; }
inline bool PositionedMark(const Instance& in) { return in.positioned; }
inline bool& RecordLoadedMark(Instance& in) { return in.record_loaded; }
inline bool RecordLoadedMark(const Instance& in) { return in.record_loaded; }

// The roll-up fields' values as last read, written or initialised, in pair
// order (empty: no parent linked). A view that steps away from its record
// keeps them with the record images and puts them back.
inline std::vector<std::uint8_t>& RollupImageOf(Instance& in) { return in.rollup_buffer; }

// A view whose fetches walk rows of its own (not through the browse walker)
// keeps the browse state through these: a browse starts with no filter in
// the order asked; a fetch asks whether it starts the walk again (answered
// once), in which order it walks, and marks the row it fetched.
inline void StartOwnBrowse(Instance& in, bool ascending) {
  in.browse.text.clear();
  in.browse.ascending = ascending;
  in.browse.restart = true;
  in.browse.positioned = false;
}
inline bool TakeBrowseRestart(Instance& in) {
  const bool restart = in.browse.restart;
  in.browse.restart = false;
  return restart;
}
inline bool BrowseAscending(const Instance& in) { return in.browse.ascending; }
// The fetched row is the record: it exists, the instance and the browse
// stand on it, and it is not verified.
inline void OwnRecordFetched(Instance& in) {
  in.exists = in.positioned = in.browse.positioned = true;
  in.verified = false;
}

// The next fetch starts the browse again (after a view changed the rows
// under it, or ran a walk of its own through the instance).
inline void RestartBrowse(Instance& in) { in.browse.restart = true; }
// The filter text of the browse under way.
inline const std::string& BrowseTextOf(const Instance& in) { return in.browse.text; }

// The key order and browse of an instance, kept by a view that runs a walk
// of its own through the instance: the key order goes back before it reads
// its record again, the browse after (its next fetch starts it again).
struct BrowsePlace {
  int key = 0;
  BrowseState browse;
};
inline BrowsePlace BrowsePlaceOf(const Instance& in) { return {in.key, in.browse}; }
inline void PutBackKeyOrder(Instance& in, const BrowsePlace& place) { in.key = place.key; }
inline void PutBackBrowse(Instance& in, const BrowsePlace& place) {
  in.browse = place.browse;
  in.browse.restart = true;
}

// The attribute bits of field `field` (kAttr...).
inline std::uint32_t& AttributesOf(Instance& in, std::int32_t field) {
  return in.attributes[static_cast<std::size_t>(field)];
}

// The view's own state of the instance (view_state.h), made T{} on first use.
template <class T>
T& ViewStateOf(Instance& in) {
  return in.view_state.template Get<T>();
}

// The state of type T a form keeps of the instance, made T{} on first use.
template <class T>
T& FormStateOf(Instance& in) {
  return in.form_states.template Get<T>();
}

// How many listeners are registered on the instance.
inline std::size_t ListenerCount(const Instance& in) { return in.listeners.size(); }

// True when one of the instance's listeners may want field events or refuse
// an event (one registered without kNotifyRecordsOnly). Inline: every
// request that may change values asks.
inline bool HasFieldListeners(const Instance& in) {
  for (const Listener& l : in.listeners)
    if ((l.flags & kNotifyRecordsOnly) == 0) return true;
  return false;
}

// Loads and opens view `roto_id` on the instance's session and link, with no
// open arguments (a view of the caller's own, not one of its slots); on
// failure *out is untouched.
Status OpenViewBeside(const Instance& in, std::string_view roto_id, QmViewHandle* out);

// Frees everything the instance holds and the instance itself: what every
// CloseHook ends with. Notifies listeners with kEventClosing first. Answers 0.
Status TemplateClose(Instance& in);

}  // namespace qm::framework
