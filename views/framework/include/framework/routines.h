// The template routines a view's hooks may call: the defaults of the hooks
// (Vw*), record initialisation, events, statuses and transactions.
//
// Every routine works on an open instance on the caller's thread, answers a
// 16-bit view status and throws nothing. A routine that fails says below what
// it leaves unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <functional>
#include <cstring>

#include "framework/instance.h"
#include "framework/messages.h"
#include "framework/status_rules.h"
#include "host/core/date_time.h"
#include "host/core/decimal.h"

namespace qm::framework {

// ---- Statuses and messages ----

// The host's status hand-back after an operation (with its code) and after a
// database call; both answer the status to go on with.
Status HandBack(std::int32_t operation, Status status);
Status DbHandBack(const Instance& in, Status status);
// Merges the pending status into `status` and clears it.
Status TakePending(Instance& in, Status status);
// The session of the instance, or null once it has ended.
host::services::Session* SessionOf(const Instance& in);
// Whether the session's user holds the security right `right` (false once
// the session has ended or the right cannot be read).
bool UserGranted(const Instance& in, std::string_view right);
// Posts a template message (first argument the view's name string).
void PostViewMessage(const Instance& in, std::int32_t number, const MessageArg& arg2 = {},
                     const MessageArg& arg3 = {});
// Loads an application string into `size` bytes, terminated and zero-filled
// (a string the catalogue lacks is empty; nothing for size 0).
void LoadString(const Instance& in, std::int32_t id, char* out, int size);
// The name string of an operation as a message argument.
MessageArg OperationArg(std::int32_t operation);
// Posts the table store's last error and answers `status` through the
// database hand-back (results 0 and 32766 pass without a message).
Status DbFail(Instance& in, Status status);
// Whether the instance's company has the table `name` (false without a
// database); asks the store's dictionary and posts nothing.
bool TableExists(const Instance& in, std::string_view name);
// Makes sure the stored table of the instance's view has key `key` of its
// definition, adding it to a table made before the definition had it (the
// keys before it stored as defined). 0 when it is stored or was added, and
// when the table does not exist (opening it says so); else the store's
// status, with its last error posted.
Status StoredKeyEnsure(Instance& in, int key);
// The instance's record as it was read from its table (the stored layout,
// block 0), when that is provably the stored row now: read through the
// table's cursor inside the present write hold, the cursor still on it, and
// the row not written since (host::db::Cursor::StoredAsRead). Null when
// only a fresh read can tell (a view walking its record cache among them).
const std::uint8_t* StoredRecordAsRead(const Instance& in);
// Checks a permission bit of the Permissions mask: 0, or message 32708 with
// the name string and 1060.
Status PermissionCheck(Instance& in, std::int32_t bit, std::int32_t name_string);
// The bits of the Permissions mask.
inline constexpr std::int32_t kPermissionInsert = 1, kPermissionUpdate = 2, kPermissionDelete = 4,
                              kPermissionRead = 8;

// Writes an operation's out value; a null out pointer answers 1081.
template <typename T>
Status WriteOut(void* out, T value) {
  if (out == nullptr) return vs::kBufferSize;
  std::memcpy(out, &value, sizeof value);
  return 0;
}

// ---- Events ----

// Calls every registered listener in registration order; each result goes
// through the hand-back with the running operation and is merged (0 when no
// listener is registered).
// Deletes a set of records in one transaction: discards pending revisions,
// raises event 33, runs `remove`, raises event 34, commits (or rolls back on
// any error) and leaves the record blank and the browse restarted.
Status DeleteSet(Instance& in, std::int32_t operation, const std::function<Status()>& remove);
Status RaiseEvent(Instance& in, std::int32_t event, std::intptr_t arg1, std::intptr_t arg2);
// Marks a field for the flagged-field notification: mark 1 reports an
// attribute change (event 2), mark 2 flags the field (event 1).
void MarkField(Instance& in, std::int32_t field, std::uint8_t mark);

// ---- Fields ----

Status VwFieldInfo(Instance& in, std::int32_t field, FieldInfoOut* out);
Status VwGet(Instance& in, std::int32_t field, void* buffer, std::int32_t size);
Status VwPut(Instance& in, std::int32_t field, const void* buffer, std::int32_t size, bool verify);
Status VwBlkPutLoop(Instance& in, std::int32_t count, const std::int32_t* fields,
                    const std::int32_t* sizes, const std::uint8_t* buffer, bool verify);
// A field of the record as its text (trailing blanks dropped) and as a
// 16-bit or 32-bit integer: what a hook reads of its own record.
std::string FieldText(Instance& in, std::int32_t field);
std::int16_t FieldInt16(Instance& in, std::int32_t field);
std::int32_t FieldInt32(Instance& in, std::int32_t field);
host::core::Decimal FieldDecimal(Instance& in, std::int32_t field);  // zero when unreadable
host::core::Date FieldDate(Instance& in, std::int32_t field);        // {} when unreadable
// The writers that go with them: the value straight into the record as it
// holds it (no checks, no events, the dirty mark unchanged), what a hook
// sets of its own record. A text is blank-padded to the field's size and
// cut to it; a decimal is packed to the field's size and decimals. A
// decimal that does not fit leaves the field as it was, posts "invalid
// value" naming the field and the value, and answers vs::kGeneral: the one
// writer of a view's own decimal fields, so no caller drops a value unsaid.
void SetFieldText(Instance& in, std::int32_t field, std::string_view text);
void SetFieldInt16(Instance& in, std::int32_t field, std::int16_t value);
void SetFieldInt32(Instance& in, std::int32_t field, std::int32_t value);
Status SetFieldDecimal(Instance& in, std::int32_t field, const host::core::Decimal& value);
void SetFieldDate(Instance& in, std::int32_t field, host::core::Date value);
void SetFieldTime(Instance& in, std::int32_t field, host::core::Time value);
// The field's presentation through the presentation hook (null: none).
// Inline: Put, Verify and record initialisation ask it for field after field.
inline const Presentation* PresentationOf(Instance& in, std::int32_t field) {
  if (in.hooks().presentation != nullptr) return in.hooks().presentation(in, field);
  return FieldDefined(in.def(), field) ? in.def().fields[field].presentation : nullptr;
}
// The same for a field known to be defined, whose entry is `e`.
inline const Presentation* PresentationOf(Instance& in, std::int32_t field, const FieldEntry& e) {
  if (in.hooks().presentation != nullptr) return in.hooks().presentation(in, field);
  return e.presentation;
}
// The text of a mask presentation: its application string, or its own text
// when it names none (empty when neither is there).
std::string MaskTextOf(const Instance& in, const Presentation& p);
// A mask presentation "%-<length>c" that limits a text field to `length`
// characters, for a view's presentation hook. It lives until the next call
// on the same thread: the template reads it at once.
const Presentation* TextLengthMask(int length);
// The hooks with their defaults.
Status GetField(Instance& in, std::int32_t field, void* buffer, std::int32_t size);
Status PutField(Instance& in, std::int32_t field, const void* buffer, std::int32_t size,
                bool verify);

// ---- Records ----

// Record initialisation with a mode (Init 1, RecordClear 8, Open 24 then 40,
// a parent-link key change 8). A mode whose bits 0x30 are 0x10 does nothing.
// A hook error stops it and is answered; the record keeps what was done.
// A view with its own initialisation form runs that instead (perview_init.h).
Status RecordInit(Instance& in, int mode);
// The steps every initialisation form shares (perview_init.h):
// blanking (the parent link kept in primary order), list defaults and
// RecordInitHook through the hand-back, answered; and the closing steps:
// event 30 merged into `s`, a clean record, no record or browse position.
Status RecordInitBlank(Instance& in);
Status RecordInitFinish(Instance& in, Status s);
// Dirty off and the changed attribute bit cleared on every exposed field.
void CleanRecord(Instance& in);
// What Read and Fetch do once a record is loaded and its CalcFieldsHook has
// run (its status in *s): the per-view step of a loaded record; the exposed
// fields pushed to the linked subviews; the roll-up values saved; event 31
// with the running operation; a clean, unverified record the instance is
// positioned on. Every status is merged into *s. False when the per-view
// step failed: nothing after it was done.
bool RecordLoaded(Instance& in, Status* s);
// Full (all) or changed-fields verification; 1024 when a check failed with
// no error status.
Status VwVerify(Instance& in, bool all);
Status VwInsert(Instance& in);
Status VwUpdate(Instance& in);
Status VwDelete(Instance& in);

// ---- Roll-ups (composed child into its parent) ----

Status VwRollup(Instance& in, std::int32_t parent_field, std::int32_t operation,
                std::int32_t own_field, const std::uint8_t* old_value,
                const std::uint8_t* new_value);
// Every roll-up pair with operation 15, 16 or 17; nothing without a parent.
Status RollupAll(Instance& in, std::int32_t operation);
// The undo of RollupAll after a failed record step.
Status RollupBack(Instance& in, std::int32_t operation);
// Copies the roll-up fields into the roll-up buffer.
void RollupSave(Instance& in);
// True when a record step rolls something up (a linked parent and pairs).
bool RollupsApply(const Instance& in);

// ---- Host transactions (nested, at most 10 per instance) ----

// Begin: 0, or 114 for an eleventh level. Commit, Rollback: 0, or 227 at
// depth 0; a commit or rollback that fails leaves depth 0.
Status TransactionBegin(Instance& in);
Status TransactionCommit(Instance& in);
Status TransactionRollback(Instance& in);

// ---- Revisions ----

// True while the instance's record steps are held in its record cache until
// Post (the revisioned build, revisions on and the cache switched on).
bool RevisionsTakeSteps(const Instance& in);
// Whether a record with the key 0 values of *record is visible to the
// instance: its own pending records over the table's while the cache takes
// its steps, else the table's. Moves no walk.
Status KeyVisible(Instance& in, const std::uint8_t* record, bool* found);

// Where the records another view shows by key stand: what its reads would
// find is what they found at the stamp while RowsStillAsStamped holds. The
// view must be an instance of this process over a table, its connection
// holding the write lock (no other connection can write the file); then
// its pending records (the record cache's changes), the cache switch, the
// table's row writes of the connection, a rollback and the end of the
// write transaction all count. False from RowsStampOf: no stamp is known.
struct RowsStamp {
  std::uint32_t handle = 0;
  bool cache_steps = false;
  std::uint64_t cache_changes = 0, hold = 0;
  host::db::Database::WriteStamp table;
};
bool RowsStampOf(QmViewHandle view, RowsStamp* out);
// True when nothing of the above changed since *stamp was taken (it then
// takes the present table stamp).
bool RowsStillAsStamped(QmViewHandle view, RowsStamp* stamp);

// In key order 0: the last segment of key 0 of the new record becomes the
// view's start value (its traits row's `key_start`: 1 unless the view
// numbers from another start) in its type: a text the zeros ending in its
// digits, a number the number. Answers 0.
Status LastKeySegStart(Instance& in);

// Numbers a new line from the instance's record cache: the last key 0
// segment of the record becomes that of the last record the instance sees
// under the same leading segments (its pending records included) plus
// `step` (the cache's NextLineNumber, its status in *s). False without a
// cache (the non-revisioned build, revisions off): nothing done.
bool NumberFromCache(Instance& in, std::int64_t step, Status* s);

// ---- Requests on the own instance ----

// Runs a request on this instance as a nested request (the request's
// instance is set to this one): per-request state is saved and restored and
// no listener is notified. Answers what the operation answers.
Status RunOwn(Instance& in, QmRequest& request);

}  // namespace qm::framework
