/*
 * Decides, before a row is written under a batch or into the batch row, whether the batch still
 * accepts it, and answers a refusal with a posted message and vs::kGeneral. The checks let system
 * writes through first, then read the stored row through a cursor kept per instance, look at its
 * status and activity, and last test the batch lock. An entry's save can mark its batch as already
 * asked in state shared through the session, which makes the record and row checks return early
 * while the mark lives. The insert wrapper adds a comparison of entry numbers and leaves the final
 * word on a taken number to the entry header.
 */
#include "batch_writes.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "QMBCTL/layout.h"
#include "QMBTHD/layout.h"
#include "framework/message_posting.h"
#include "framework/resource_locks.h"
#include "framework/routines.h"
#include "framework/system_run.h"
#include "framework/view_record.h"
#include "host/services/session.h"
#include "host/db/cursor.h"
#include "host/db/database.h"
#include "host/db/table.h"
#include "host/db/store_status.h"
#include "host/runtime/subview_calls.h"

namespace qm::batch {

using namespace framework;

namespace {

constexpr const char* kBatchTable = "QMBCTL";
constexpr std::int32_t kClosedBatch = 35683, kBatchInUse = 35684, kClosedBatchRow = 35688,
                       kBatchRowInUse = 35689;
constexpr std::int32_t kBatchActiveField = 3, kBatchStatusField = 10;  // QM0009
constexpr std::int16_t kStatusDeleted = 2, kStatusPosted = 3, kStatusPartial = 4,
                       kStatusPosting = 5;

// The batch table opened once per instance on its connection, with the
// offsets of the fields a write reads.
struct BatchTable {
  // The connection the cursor was opened on; OpenBatchTable compares it with the instance's
  // current one to decide whether to reopen.
  host::db::Database* database = nullptr;
  std::unique_ptr<host::db::Table> table;
  // Declared after the table it runs on, so it is destroyed first.
  std::unique_ptr<host::db::Cursor> cursor;
  // One buffer for both directions: the key goes in, and the read row comes back over it.
  std::vector<std::uint8_t> record;
  // These point into the open table's definition, so they are looked up again after each
  // reopening.
  const host::db::FieldDef *batch_id = nullptr, *status = nullptr, *active = nullptr,
                           *entries = nullptr, *next_entry = nullptr;
};

const host::db::FieldDef* Named(const host::db::TableDef& def, std::string_view name) {
  for (const host::db::FieldDef& f : def.fields)
    if (f.name == name) return &f;
  return nullptr;
}

Status OpenBatchTable(Instance& in, BatchTable* t) {
  if (t->cursor != nullptr && t->database == DatabaseOf(in)) return 0;
  // The cursor is released before the table it was built on.
  t->cursor.reset();
  t->table.reset();
  if (DatabaseOf(in) == nullptr) return vs::kGeneral;
  const Status s = DatabaseOf(in)->OpenTable(kBatchTable, &t->table);
  if (s != 0) return s;
  const host::db::TableDef& def = t->table->def();
  t->batch_id = Named(def, "BATCHID");
  t->status = Named(def, "STATUS");
  t->active = Named(def, "ACTIVESW");
  t->entries = Named(def, "CNTENTRY");
  t->next_entry = Named(def, "NEXTENTRY");
  if (t->batch_id == nullptr || t->status == nullptr || t->active == nullptr ||
      t->entries == nullptr || t->next_entry == nullptr) {
    // With the cursor still null, the next call tries the whole opening again instead of using a
    // half-filled state.
    t->table.reset();
    return vs::kGeneral;
  }
  t->cursor = std::make_unique<host::db::Cursor>(*t->table);
  t->record.assign(def.record_length, 0);
  t->database = DatabaseOf(in);
  return 0;
}

template <class T>
T Stored(const std::vector<std::uint8_t>& record, const host::db::FieldDef* f) {
  // Copied bytewise because a field's offset need not be aligned for T. T must match the stored
  // width, as its size alone decides how much is read.
  T value{};
  std::memcpy(&value, record.data() + f->offset, sizeof value);
  return value;
}

const char* StatusName(std::int16_t status) {
  switch (status) {
    case kStatusDeleted: return "Deleted";
    case kStatusPosted: return "Posted";
    case kStatusPartial: return "Partially Posted";
    case kStatusPosting: return "Posting in Progress";
    default: return "";
  }
}

}  // namespace

Status ReadStoredBatch(Instance& in, std::string_view batch_id, StoredBatch* out) {
  *out = StoredBatch{};
  BatchTable& t = FormStateOf<BatchTable>(in);
  Status s = OpenBatchTable(in, &t);
  // A company without batches (no batch table) has no batch to refuse.
  if (s == 1041) return 0;
  if (s != 0) return s;
  // The buffer still holds the row of the previous read, so it is cleared before the new key goes
  // in.
  std::fill(t.record.begin(), t.record.end(), 0);
  std::uint8_t* key = t.record.data() + t.batch_id->offset;
  // The key is padded with blanks to the field's width, and a longer id is cut to it.
  std::memset(key, ' ', t.batch_id->size);
  std::memcpy(key, batch_id.data(),
              std::min<std::size_t>(batch_id.size(), static_cast<std::size_t>(t.batch_id->size)));
  s = t.cursor->Read(0, t.record.data());
  // No such row is a success with found left false, which callers take as nothing to refuse.
  if (s == 119) return 0;
  if (s != 0) return s;
  out->found = true;
  out->status = Stored<std::int16_t>(t.record, t.status);
  out->active = t.record[t.active->offset] != 'I';
  out->entries = Stored<std::int32_t>(t.record, t.entries);
  out->next_entry = Stored<std::int32_t>(t.record, t.next_entry);
  return 0;
}

bool Closed(const StoredBatch& batch) {
  // The range test relies on the closed statuses being the consecutive values 2 to 5. Status 4 is
  // closed even when active, status 1 only when inactive, and a row that was not found is never
  // closed.
  return batch.found && ((batch.status >= kStatusDeleted && batch.status <= kStatusPosting) ||
                         !batch.active);
}

bool ClosedAsHeld(QmViewHandle batch) {
  if (batch.instance == 0) return false;
  const framework::ViewRecord row(batch);
  StoredBatch held;
  // Closed answers false for a row not found, so the held row has to be marked as found.
  held.found = true;
  held.status = row.I16(kBatchStatusField);
  held.active = row.Text(kBatchActiveField) != "I";
  return Closed(held);
}

namespace {

// The batch whose entry is being saved, asked once by the entry's save.
struct AskedBatch {
  std::string batch_id;
  // Counts the nested BatchAsked scopes; the outer scopes' batch ids are kept in those objects,
  // not here.
  int depth = 0;
};

AskedBatch* AskedOf(const Instance& in) {
  host::services::Session* session = framework::SessionOf(in);
  return session != nullptr ? &session->ModuleState<AskedBatch>("QMBATCH") : nullptr;
}

// True while an entry's save of batch `batch_id` writes what it asked for.
bool Asked(const Instance& in, std::string_view batch_id) {
  const AskedBatch* asked = AskedOf(in);
  // The ids are compared as text, so a writer must pass the id spelled as the scope received it.
  return asked != nullptr && asked->depth > 0 && asked->batch_id == batch_id;
}

}  // namespace

BatchAsked::BatchAsked(const Instance& in, std::string_view batch_id) {
  AskedBatch* asked = AskedOf(in);
  // Without a session state_ stays null, and the destructor then has nothing to undo.
  if (asked == nullptr) return;
  state_ = asked;
  // The outer scope's id is kept for nesting: with 000001 outside and 000002 inside, only 000002
  // counts as asked until the inner scope ends. Scopes must therefore end in the reverse order of
  // their creation.
  kept_ = asked->batch_id;
  asked->batch_id = std::string(batch_id);
  ++asked->depth;
}

BatchAsked::~BatchAsked() {
  if (state_ == nullptr) return;
  // The state belongs to the session, so the session must outlive this object.
  auto* asked = static_cast<AskedBatch*>(state_);
  --asked->depth;
  asked->batch_id = kept_;
}

bool SystemWrite(const Instance& in) {
  return in.InMode(kModeSystemWriter) || framework::InSystemRun(in);
}

Status BatchTakesWrites(Instance& in, std::string_view batch_id, std::string_view entry_no,
                        StoredBatch* stored) {
  StoredBatch own;
  StoredBatch& b = stored != nullptr ? *stored : own;
  // Cleared even for a system write, so the caller then sees found false and EntryNumberTaken
  // answers false.
  b = StoredBatch{};
  if (SystemWrite(in)) return 0;
  Status s = ReadStoredBatch(in, batch_id, &b);
  if (s != 0) return s;
  if (!b.found) return 0;
  const std::string id(batch_id), entry(entry_no);
  // Tested before the lock, so a closed batch is reported by its status even while another session
  // holds it.
  if (Closed(b)) {
    // An inactive row of another status is on its way to Posted.
    const std::int16_t shown = b.status >= kStatusDeleted ? b.status : kStatusPosted;
    ErrPost(in, kClosedBatch, MessageArg::Text(id), MessageArg::Text(StatusName(shown)),
            MessageArg::Text(entry));
    return vs::kGeneral;
  }
  if (ResourceTest(in, id) != 0) {
    ErrPost(in, kBatchInUse, MessageArg::Text(id), MessageArg::Text(entry));
    return vs::kGeneral;
  }
  return 0;
}

Status BatchRowTakesWrites(Instance& in, std::string_view batch_id) {
  // The null test has to come before transaction_depth is called on the connection.
  if (SystemWrite(in) || DatabaseOf(in) == nullptr || DatabaseOf(in)->transaction_depth() == 0 ||
      Asked(in, batch_id))
    return 0;
  StoredBatch b;
  Status s = ReadStoredBatch(in, batch_id, &b);
  if (s != 0) return s;
  if (!b.found) return 0;
  const std::string id(batch_id);
  if (Closed(b)) {
    // A status below 2 gets here only through an inactive row and is shown as Posted; 5 keeps its
    // own name.
    const std::int16_t shown = b.status >= kStatusDeleted ? b.status : kStatusPosted;
    ErrPost(in, kClosedBatchRow, MessageArg::Text(id), MessageArg::Text(StatusName(shown)));
    return vs::kGeneral;
  }
  if (ResourceTest(in, id) != 0) {
    ErrPost(in, kBatchRowInUse, MessageArg::Text(id));
    return vs::kGeneral;
  }
  return 0;
}

Status RecordBatchTakesWrites(Instance& in) {
  // The already-asked mark is honoured here and not in BatchTakesWrites, so a direct call of that
  // one still asks inside a BatchAsked scope.
  if (SystemWrite(in) || Asked(in, FieldText(in, 1))) return 0;
  return BatchTakesWrites(in, FieldText(in, 1), FieldText(in, 2));
}

bool EntryNumberTaken(QmViewHandle batch, std::string_view entry_no, const StoredBatch& stored) {
  if (batch.instance == 0 || !stored.found) return false;
  const std::int32_t entry = std::atoi(std::string(entry_no).c_str());
  std::int32_t offered = 0;
  SvGet(batch, QMBCTL::NEXTENTRY, &offered, sizeof offered);
  // Both bounds are needed. If this session read NEXTENTRY 1 and the stored row now says 2, entry
  // 1 is taken (1 < 2 and 1 >= 1). If it had read 3, entry 1 was there already and is merely being
  // changed (1 >= 3 fails).
  return entry < stored.next_entry && entry >= offered;
}

namespace {

// The header asked whether its entry is new and its number taken (then it
// refuses, 35685, and gives up the entry's pending rows): only it knows
// whether its entry is new (an entry of its own saved since the batch was
// read looks the same from here), and only it holds the entry's other
// pending rows.
Status AskHeader(QmViewHandle header) {
  std::int16_t command = 0;
  SvGet(header, QMBTHD::PROCESSCMD, &command, sizeof command);
  Status asked = framework::ViewRecord(header).PutI16(QMBTHD::PROCESSCMD, kNumberTakenCommand);
  if (!IsError(asked)) asked = SvProcess(header);
  // Put back even after a refusal, or the header's next Process would run the number question
  // again. The status of this put is dropped so that the header's answer is returned.
  framework::ViewRecord(header).PutI16(QMBTHD::PROCESSCMD, command);
  return asked;
}

}  // namespace

QmViewHandle BatchOfHeader(QmViewHandle header) {
  std::int32_t library = 0, instance = 0;
  SvGet(header, QMBTHD::QMBCTLRVH, &library, sizeof library);
  SvGet(header, QMBTHD::QMBCTLVW, &instance, sizeof instance);
  // The handle travels in signed 32-bit fields; an instance of 0 means no batch, which
  // EntryNumberTaken tests for.
  return {static_cast<std::uint32_t>(library), static_cast<std::uint32_t>(instance)};
}

Status EntryRowInsert(Instance& in, QmViewHandle header, Status (*insert)(Instance&)) {
  // Without a header there is nobody to ask about the number, so only the batch question remains;
  // for a system or already asked write that question returns 0 at once.
  if (SystemWrite(in) || Asked(in, FieldText(in, 1)) || header.instance == 0) {
    const Status g = RecordBatchTakesWrites(in);
    return IsError(g) ? g : insert(in);
  }
  StoredBatch stored;
  const std::string entry_no = FieldText(in, 2);
  const Status g = BatchTakesWrites(in, FieldText(in, 1), entry_no, &stored);
  if (IsError(g)) return g;
  if (EntryNumberTaken(BatchOfHeader(header), entry_no, stored))
    if (const Status asked = AskHeader(header); IsError(asked)) return asked;
  host::services::Session* session = SessionOf(in);
  // The count before the insert marks where the store's own messages will begin.
  const std::size_t before = session != nullptr ? session->errors().messages().size() : 0;
  const Status s = insert(in);
  if (s != host::db::kDuplicateKey || session == nullptr) return s;
  // The other entry was saved after the look above: the store's refusal
  // (naming the table) gives way to the header's, when it refuses.
  host::services::ErrorList& errors = session->errors();
  const std::size_t refused = errors.messages().size();
  const Status asked = AskHeader(header);
  if (!IsError(asked)) return s;
  // Copied before the list is cut. With 2 messages before the insert, 1 from the store and 1 from
  // the header, the fourth is copied, the list is cut back to 2, and the header's message is
  // appended as the third.
  const std::vector<host::services::PostedMessage> told(errors.messages().begin() + refused,
                                                         errors.messages().end());
  errors.DropSince(before);
  for (const host::services::PostedMessage& m : told) errors.Append(m);
  return asked;
}

}  // namespace qm::batch
