// The data source control: a view by roto ID, its operations and events.
#include "host/ui/data_source.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "host/core/decimal.h"
#include "host/core/status.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/services/session.h"
#include "host/ui/form.h"

namespace host::ui {
namespace {

// These answers mean that there is no record to give, not that the call failed. Call returns them
// instead of raising, and Run turns them into false for the operations that ask for that.
bool NotFound(Status s) {
  return s == status::kRecordNotFound || s == status::kNoMoreRecords || s == status::kNotFound ||
         s == status::kEndOfFetch;
}

// For text that goes to the view in a raw request, such as the filters of FilterSelect and
// FilterCount. Text that cannot be converted goes as the UTF-8 bytes it came in.
std::string ToView(const std::string& utf8) {
  std::string out;
  if (core::Utf8ToCp1252(utf8, &out) != 0) return utf8;
  return out;
}

// A name field the view filled: its text up to the first zero byte, without
// trailing blanks, in UTF-8.
std::string FieldTextUtf8(const char* buffer, std::size_t size) {
  return core::Cp1252ToUtf8(
      core::TextGet(reinterpret_cast<const std::uint8_t*>(buffer), static_cast<int>(size)));
}

}  // namespace

// Each row gives an operation's name as Run receives it, the reason its events carry, and whether
// the key events fire too. Put has false here because Run decides by the field that is put. A new
// operation that goes through Run needs a row, since RowOf answers the first row for a name it
// does not find.
const std::vector<ReasonRow> kReasons = {
    {"Init", kReasonInit, true},          {"RecordClear", kReasonInit, true},
    {"RecordGenerate", kReasonInit, true}, {"Insert", kReasonInsert, false},
    {"Delete", kReasonDelete, false},     {"Update", kReasonUpdate, false},
    {"Post", kReasonPost, false},         {"RevisionPost", kReasonPost, false},
    {"Read", kReasonRead, true},          {"ReadLock", kReasonRead, true},
    {"Fetch", kReasonNext, true},         {"FetchLock", kReasonNext, true},
    {"GoNext", kReasonNext, true},        {"FilterFetch", kReasonNext, true},
    {"Put", kReasonField, false},         {"Cancel", kReasonCancel, false},
    {"RevisionCancel", kReasonCancel, false}, {"GoPrev", kReasonPrevious, true},
    {"BlkPut", kReasonFields, false},     {"GoTop", kReasonEnd, true},
    {"GoBottom", kReasonEnd, true},       {"GoToRecordNumber", kReasonPosition, true},
    {"GoToBookMark", kReasonPosition, true}, {"GoPastBookMark", kReasonPosition, true},
    {"Process", kReasonProcess, false},
    {"InitPrimaryKeyFields", kReasonInit, true},
    {"Browse", kReasonSelection, false},  {"FilterSelect", kReasonSelection, false},
};

// True for the reasons after which the values shown come from a record that was read or restored,
// false for those that edit, clear or store the record already there.
bool RecordBroughtIn(std::int32_t reason) {
  switch (reason) {
    case kReasonRead:
    case kReasonNext:
    case kReasonCancel:
    case kReasonPrevious:
    case kReasonEnd:
    case kReasonPosition:
      return true;
    default:
      return false;
  }
}

// The names are compared exactly, case included. An unknown name gives -1, where RowOf falls back
// to the Init row.
std::int32_t ReasonOf(std::string_view operation) {
  for (const ReasonRow& r : kReasons) {
    if (operation == r.operation) return r.reason;
  }
  return -1;
}

namespace {
// The fallback is the first row, so an unlisted operation would fire the key and record events
// with kReasonInit. The reference stays valid because the table is const.
const ReasonRow& RowOf(std::string_view operation) {
  for (const ReasonRow& r : kReasons) {
    if (operation == r.operation) return r;
  }
  return kReasons.front();
}
}  // namespace

// Asks the view for one key: its name, its number of segments and their field numbers. On failure
// the list and the name are empty and the outcome tells why; nothing is raised here, so Key wraps
// this in Call. Both output pointers may be null.
std::vector<std::int32_t> KeyFieldNumbers(client::View& view, std::int32_t order,
                                          client::Outcome* outcome, std::string* key_name) {
  char key_name_buffer[33] = {};
  std::int16_t count = 0;
  std::int32_t numbers[64] = {};
  QmRequest r{};
  r.operation = QM_OP_KEY_INFO;
  r.word3 = order;
  r.ptr[0] = key_name_buffer;
  r.ptr[1] = &count;
  r.ptr[2] = numbers;
  client::Outcome o = view.Send(r);
  std::vector<std::int32_t> fields;
  // The count comes from the view as a 16-bit number. Holding it between 0 and 64 keeps the copy
  // inside the array: a negative count gives no fields, and one above 64 gives the first 64.
  if (o.ok()) fields.assign(numbers, numbers + std::clamp<int>(count, 0, 64));
  if (key_name != nullptr) *key_name = o.ok() ? FieldTextUtf8(key_name_buffer, sizeof key_name_buffer) : "";
  // Moved last, because the lines above still ask o whether the call went well.
  if (outcome != nullptr) *outcome = std::move(o);
  return fields;
}

DataSource::DataSource(Form* form, std::string name, int index, Control* container)
    : Control(form, ControlKind::kDataSource, std::move(name), index, container) {
  for (const char* p : {"ViewID", "ProgramName", "BrowseFilter", "DisplayName", "Description"}) {
    SetQuietly(p, "");
  }
  SetQuietly(props::kActive, false);
  SetQuietly(props::kOrder, 0);
  SetQuietly(props::kBrowseAscending, true);
  for (const char* p :
       {"FireOnKeyChanged", "FireOnKeyChanging", "FireOnRecordChanged", "FireOnRecordChanging"}) {
    SetQuietly(p, true);
  }
  SetQuietly("ReferentialIntegrity", 0);
  SetQuietly(props::kSystemAccess, 0);
  SetQuietly(props::kSwitch246, true);
  // Stored for the screens that set or read them; they change nothing here.
  for (const char* p : {"InstanceNotify", "InstanceReadonly", "InstanceUnvalidated",
                        "InstanceUnrevisioned", "InstanceNonheritable", "UseOpenViewInstance",
                        "UseProcessServer", "UseRecordNumbering", "UnpostedRevisions"}) {
    SetQuietly(p, false);
  }
  for (const char* p : {"InstancePrefetch", "InstanceSecurity", "Security", "ViewType",
                        "DBLinkType", "DBLinkFlag"}) {
    SetQuietly(p, 0);
  }
  for (const char* p : {"InstanceExtra", "ParentName", "PropertyFilter", "TemplateDate",
                        "TemplateVersion"}) {
    SetQuietly(p, "");
  }
  // The empty values stored here only make the properties exist. Computed answers when one of them
  // is read.
  for (const char* p : {"LastReturnCode", "RecordNumber", "RecordBookMark", "ComposeViewIDs",
                        "Exists", "Dirty"}) {
    SetQuietly(p, Value());
  }
}

// Answers the properties that are worked out at the moment they are read. The name must come in
// upper case. With a null value the caller only asks whether the property is computed, so the
// branches that could send a request to the view return before they do.
bool DataSource::Computed(std::string_view property_upper, Value* value) const {
  Value v;
  if (property_upper == "LASTRETURNCODE") {
    v = last_status_;
  } else if (property_upper == "RECORDNUMBER") {
    if (value == nullptr) return true;  // only asked whether it is computed
    v = RecordNumber();
  } else if (property_upper == "RECORDBOOKMARK") {
    if (value == nullptr) return true;  // only asked whether it is computed
    // Reading the key's fields changes nothing a screen reads back.
    v = const_cast<DataSource*>(this)->RecordBookMark();
  } else if (property_upper == "COMPOSEVIEWIDS") {
    v = ComposeViewIDs();
  } else if (property_upper == "EXISTS" || property_upper == "DIRTY") {
    if (value == nullptr) return true;  // only asked whether it is computed
    // Asking the view changes nothing a screen reads back.
    auto* self = const_cast<DataSource*>(this);
    // Both raise when the data source is not active. Exists also clears fetch_continues_, so a
    // GoNext after reading this property walks from the top to its record instead of fetching on.
    v = property_upper == "EXISTS" ? self->Exists() : self->Dirty();
  } else {
    return false;
  }
  if (value != nullptr) *value = std::move(v);
  return true;
}

// The clone gets a name of its own from a counter, "$1" then "$2" after the original's name, and
// the same container, session and link. It takes over the view, order and browse settings but
// neither the open view nor the position in the browse.
DataSource& DataSource::CloneEx(bool Activate) {
  if (form() == nullptr) Raise(kErrInvalidCall, name());
  DataSource& clone =
      form()->Make<DataSource>(name() + "$" + std::to_string(++clones_), kNoIndex, container());
  clone.SetSession(session_, link_);
  for (const char* p : {"ViewID", "ProgramName", "Order", "BrowseFilter", "BrowseAscending"}) {
    clone.SetQuietly(p, Get(p));
  }
  // Activation comes last because Activate reads ViewID and Order, and needs the session.
  if (Activate) clone.Set(props::kActive, true);
  return clone;
}

// Initialises the record but keeps the primary key's values: they are read first, the view is
// initialised, and they are put back. It makes several calls between one pair of events, which is
// why it calls Changing and ChangedEvents itself instead of using Run. The key is always that of
// order 0, whatever order is current.
void DataSource::InitPrimaryKeyFields(const Value&) {
  RequireActive("InitPrimaryKeyFields");
  const std::vector<std::string> keys = KeyFields(0);
  std::vector<std::string> values;
  // This must come before the init, which may replace the values.
  for (const auto& k : keys) values.push_back(FieldValue(k).Text());
  if (!Changing(kReasonInit, true, {})) return;
  Call("InitPrimaryKeyFields", [&] { return view_.Run(QM_OP_INIT); });
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const client::Field& f = ViewField(keys[i]);
    // Put without verification, since the fields of a key with several segments go back one at a
    // time.
    Call("InitPrimaryKeyFields", [&] { return view_.Put(f, values[i], false); });
  }
  fetch_continues_ = false;
  ChangedEvents(kReasonInit, true, {});
}

DataSource::~DataSource() {
  // The loop walks a copy, because a control that answers by calling RemoveBound would otherwise
  // change the vector under the loop.
  for (Bound* b : std::vector<Bound*>(bound_)) b->DataSourceGone();
  // The view closes as it goes (before the client it was opened with); what
  // that close posts is dropped, and the session's list is left as it was.
}

// Only stores the two. Activate builds the client from them, so they must be set before the data
// source is activated, and a view already open goes on with the client it has.
void DataSource::SetSession(services::Session* session, runtime::LinkHandle link) {
  session_ = session;
  link_ = link;
}

// Reacts to a property that was set: Active opens or closes the view, Order is sent to it. An
// order set while inactive is only stored, and Activate sends it later.
void DataSource::Changed(std::string_view property_upper) {
  if (property_upper == "ACTIVE") {
    if (Get(props::kActive).Bool()) {
      Activate();
    } else {
      Deactivate();
    }
  } else if (property_upper == "ORDER" && active()) {
    // The browse under the old order cannot be fetched on, so the next GoNext walks from the top
    // in the new order.
    fetch_continues_ = false;
    QmRequest r{};
    r.operation = QM_OP_ORDER;
    r.word3 = Get(props::kOrder).Int();
    Call("Order", [&] { return view_.Send(r); });
  }
}

// Opens the view, sends the order, lets the bound controls show the record and fires the event
// last, so a handler finds the data source ready to use. A second call while active does nothing.
void DataSource::Activate() {
  if (active()) return;
  if (session_ == nullptr) {
    SetQuietly(props::kActive, false);
    Raise(kErrInvalidCall, name(), "The data source has no session");
  }
  // The client leaves the session's error list alone: what the view posts
  // stays there, after what the screen has not shown yet.
  client_ = std::make_unique<client::Client>(*session_, link_, nullptr,
                                             client::ErrorListUse::kKeep);
  try {
    Call("Active", [&] { return client_->Open(Get(props::kViewID).Text(), &view_, name()); });
  } catch (const UiException&) {
    // The property was already set to true when this runs. It is set back so that it does not
    // claim an open view, and the exception goes on to the caller.
    SetQuietly(props::kActive, false);
    throw;
  }
  record_number_ = 0;
  fetch_continues_ = false;
  // The view is open by now, so Changed sends the order instead of only keeping it. Order 0, the
  // default, is not sent.
  if (const std::int32_t order = Get(props::kOrder).Int(); order != 0) Changed("ORDER");
  for (Bound* b : bound_) b->RecordShown();
  Fire(events::kOnActivate, {true});
}

// Closes the view and forgets what was learned from it, since ViewID may name another view at the
// next activation. References and pointers from Field, ViewField and Key end here, and so do line
// readers that have resolved their fields.
void DataSource::Deactivate() {
  if (!active()) return;
  Call("Active", [&] { return view_.Close(); });
  fields_.clear();
  view_fields_.clear();
  field_words_.clear();
  keys_.clear();
  // -1 stands for not asked yet, which differs from 0, a view without keys.
  key_count_ = -1;
  composed_.clear();
  Fire(events::kOnActivate, {false});
}

void DataSource::RequireActive(const char* operation) const {
  if (!active()) {
    Raise(kErrInvalidCall, name(), std::string(operation) + ": the data source is not active");
  }
}

// The one place where a view's answer becomes an exception. Success and the answers of NotFound
// are returned; any other status raises with kErrViewBase plus the status. After it a caller has
// only to tell found from not found. A call that never reached the view has its refusal posted to
// the session's errors here.
client::Outcome DataSource::Call(const char* operation,
                                 const std::function<client::Outcome()>& call) {
  // The call's messages are already on the session's list after what the
  // screen has not shown yet (the client leaves the list alone).
  client::Outcome o = call();
  if (session_ != nullptr && !o.reached()) {
    session_->errors().PostText(services::kPriorityError, o.refused);
  }
  // Stored before anything is raised, so LastReturnCode also tells the status of a call that
  // failed.
  last_status_ = o.status;
  if (o.reached() && (!host::IsError(o.status) || NotFound(o.status))) return o;
  std::string what = std::string(operation) + ": view " + Get(props::kViewID).Text() + " answered " +
                     std::to_string(o.status);
  if (!o.reached()) what = std::string(operation) + ": " + o.refused;
  Raise(kErrViewBase + o.status, name(), std::move(what));
}

// Fires the events before an operation and returns false when a handler refuses it. The second
// argument goes out as 0, and a handler refuses by setting it to another value. The key event
// comes first, and when it refuses, the record event is not fired. With events turned off nothing
// can refuse.
bool DataSource::Changing(std::int32_t reason, bool key, const std::string& field) {
  if (!fire_events_) return true;
  if (key && Get(props::kFireOnKeyChanging).Bool() &&
      Fire(events::kOnKeyChanging, {reason, 0, field, field}).args[1].Int() != 0) {
    return false;
  }
  if (Get(props::kFireOnRecordChanging).Bool() &&
      Fire(events::kOnRecordChanging, {reason, 0, field, field}).args[1].Int() != 0) {
    return false;
  }
  return true;
}

void DataSource::RemoveBound(Bound* bound) {
  bound_.erase(std::remove(bound_.begin(), bound_.end(), bound), bound_.end());
}

// Follows an operation that was done. The bound controls are refreshed first, so an event handler
// sees them with the new record, and they are refreshed even when events are turned off.
void DataSource::ChangedEvents(std::int32_t reason, bool key, const std::string& field) {
  if (quiet_reads_ > 0) {
    // During quiet reads only the need for a refresh is kept. However many records are read, the
    // controls are shown once, when the outermost QuietReads ends.
    shown_held_ = true;
  } else {
    for (Bound* b : bound_) b->RecordShown();
  }
  if (!fire_events_) return;
  if (key && Get(props::kFireOnKeyChanged).Bool()) Fire(events::kOnKeyChanged, {reason, field, field});
  if (Get(props::kFireOnRecordChanged).Bool()) Fire(events::kOnRecordChanged, {reason, field, field});
}

// Tells whether the field belongs to the key of the current order. Names are compared exactly, so
// the caller passes the view's own spelling, as Put does with f.name.
bool DataSource::IsKeyField(const std::string& field) {
  // A view without keys (a process view) has no key fields: its key 0
  // cannot be asked for.
  if (field.empty() || KeyCount() == 0) return false;
  const auto keys = KeyFields();
  return std::find(keys.begin(), keys.end(), field) != keys.end();
}

// The common path of the operations with events: check that the view is open, ask the handlers,
// call the view, then refresh and report. False means refused by a handler or, with found_answer,
// no record; the caller cannot tell which. Failures raise out of Call. The position in the browse
// is left to the callers, since each operation affects it differently.
bool DataSource::Run(const char* operation, const std::string& field,
                     const std::function<client::Outcome()>& call, bool found_answer) {
  RequireActive(operation);
  const ReasonRow& row = RowOf(operation);
  // For Put the table cannot know the answer: putting a field of the current key fires the key
  // events as well, putting another field only the record events.
  const bool key = row.key || (row.reason == kReasonField && IsKeyField(field));
  if (!Changing(row.reason, key, field)) return false;
  const client::Outcome o = Call(operation, call);
  if (NotFound(o.status)) {
    // Returns before ChangedEvents, so the controls keep what they show and no event claims
    // another record. Without found_answer a not-found answer counts as done.
    if (found_answer) return false;
  }
  ChangedEvents(row.reason, key, field);
  return true;
}

// For calls whose failure is an ordinary answer, such as looking up a word that may not be a
// field. Only the messages posted since the mark are dropped; earlier ones, which the screen may
// still have to show, stay.
client::Outcome DataSource::Quiet(const std::function<client::Outcome()>& call) {
  if (client_ == nullptr) return call();
  const std::size_t mark = client_->Mark();
  client::Outcome o = call();
  client_->DropSince(mark);
  return o;
}

// Covers the requests that need no more than two numbers and two pointers. KeyFieldNumbers and
// Presentation use further pointers and fill a request of their own.
client::Outcome DataSource::Send(std::int32_t operation, std::int32_t word2, std::int32_t word3,
                                 void* p0, void* p1) {
  QmRequest r{};
  r.operation = operation;
  r.word2 = word2;
  r.word3 = word3;
  r.ptr[0] = p0;
  r.ptr[1] = p1;
  return view_.Send(r);
}

// Afterwards there is no place in the browse: with number 0 and no fetch to continue, the next
// GoNext walks to record 1.
void DataSource::Init() {
  Run("Init", {}, [&] { return view_.Run(QM_OP_INIT); });
  record_number_ = 0;
  fetch_continues_ = false;
}

// The record number is kept, unlike in Init. From record 5, the next GoNext walks to record 6.
void DataSource::RecordClear() {
  Run("RecordClear", {}, [&] { return view_.Run(QM_OP_RECORD_CLEAR); });
  fetch_continues_ = false;
}

// Sends the same view operation as Init and fires the same reason, but keeps the record number.
// With bInsert the new record is inserted at once, with the events of Insert as well.
void DataSource::RecordGenerate(bool bInsert) {
  Run("RecordGenerate", {}, [&] { return view_.Run(QM_OP_INIT); });
  fetch_continues_ = false;
  if (bInsert) Insert();
}

// Reads the record whose key stands in the key fields; false when there is none. The flag is
// cleared before the call, so it is right even when Run raises.
bool DataSource::Read() {
  fetch_continues_ = false;
  return Run("Read", {}, [&] { return view_.Run(QM_OP_READ); }, true);
}

bool DataSource::ReadLock() {
  fetch_continues_ = false;
  return Run("ReadLock", {}, [&] { return view_.Run(QM_OP_READ_LOCK); }, true);
}

// False only when a handler refused. A failed insert raises, so the result need not be checked for
// errors.
bool DataSource::Insert() { return Run("Insert", {}, [&] { return view_.Run(QM_OP_INSERT); }); }
void DataSource::Update() { Run("Update", {}, [&] { return view_.Run(QM_OP_UPDATE); }); }
bool DataSource::Delete() {
  const bool done = Run("Delete", {}, [&] { return view_.Run(QM_OP_DELETE); });
  fetch_continues_ = false;
  return done;
}
void DataSource::Post() { Run("Post", {}, [&] { return view_.Run(QM_OP_POST); }); }
void DataSource::Cancel() { Run("Cancel", {}, [&] { return view_.Run(QM_OP_CANCEL); }); }
void DataSource::Process() { Run("Process", {}, [&] { return view_.Run(QM_OP_PROCESS); }); }

// Goes through Call and not Run: no events fire and no handler can refuse it.
void DataSource::Verify() {
  RequireActive("Verify");
  Call("Verify", [&] { return view_.Run(QM_OP_VERIFY); });
}

void DataSource::UnLockView() {
  RequireActive("UnLockView");
  Call("UnLockView", [&] { return view_.Run(QM_OP_UNLOCK); });
}

bool DataSource::Exists() {
  RequireActive("Exists");
  std::int32_t found = 0;
  // A not-found answer does not raise, and found then stays 0, so it reads as false.
  Call("Exists", [&] { return Send(QM_OP_EXISTS, 0, 0, &found); });
  fetch_continues_ = false;
  return found != 0;
}

// Unlike Exists it leaves fetch_continues_ alone, so asking between two GoNext calls does not make
// the second walk from the top.
bool DataSource::Dirty() {
  RequireActive("Dirty");
  std::int32_t dirty = 0;
  Call("Dirty", [&] { return Send(QM_OP_DIRTY, 0, 0, &dirty); });
  return dirty != 0;
}

// Sets the browse that Walk, the moves and the counts repeat later from the two properties. No
// record is fetched yet: the number is 0 and Fetch gives the first record.
void DataSource::Browse(const std::string& bstrFilter, bool Ascending) {
  SetQuietly(props::kBrowseFilter, bstrFilter);
  SetQuietly(props::kBrowseAscending, Ascending);
  Run("Browse", {}, [&] { return view_.Browse(bstrFilter, Ascending); });
  record_number_ = 0;
  fetch_continues_ = true;
  read_on_level_ = -1;
}

// Reaches a record by its number: it starts the browse again and fetches that many times, so the
// cost grows with the number. It runs inside Run's call and neither raises nor fires events
// itself. If the browse ends early, record_number_ tells how many records there were: asked for 5
// of 3 records, the fourth fetch is not found and the number stays 3.
client::Outcome DataSource::Walk(std::int32_t to) {
  client::Outcome o = view_.Browse(Get(props::kBrowseFilter).Text(), Get(props::kBrowseAscending).Bool());
  if (!o.ok()) return o;
  record_number_ = 0;
  fetch_continues_ = true;
  read_on_level_ = -1;
  for (std::int32_t i = 0; i < to; ++i) {
    o = view_.Run(QM_OP_FETCH);
    if (!o.ok() || NotFound(o.status)) return o;
    ++record_number_;
  }
  return o;
}

// One plain fetch from the view. If the browse was broken off, the view starts at the top and so
// does the count: at record 5, after a key field was put, Fetch gives record 1, where GoNext would
// walk to record 6.
bool DataSource::Fetch() {
  if (!fetch_continues_) record_number_ = 0;
  const bool moved = Run("Fetch", {}, [&] { return view_.Run(QM_OP_FETCH); }, true);
  if (moved) ++record_number_;
  fetch_continues_ = true;
  return moved;
}

bool DataSource::FetchLock() {
  if (!fetch_continues_) record_number_ = 0;
  const bool moved = Run("FetchLock", {}, [&] { return view_.Run(QM_OP_FETCH_LOCK); }, true);
  if (moved) ++record_number_;
  fetch_continues_ = true;
  return moved;
}

// An empty browse gives false, since the walk's first fetch finds nothing.
bool DataSource::GoTop() { return Run("GoTop", {}, [&] { return Walk(1); }, true); }

std::int32_t DataSource::RecordNumber() const {
  // Counting changes nothing a screen reads back.
  return const_cast<DataSource*>(this)->KnownNumber();
}

// GoBottom's short way does not know the number of the record it finds. It leaves a marker, and
// the count is made here when somebody asks: the last record's number is the number of records in
// the browse. The count clears fetch_continues_.
std::int32_t DataSource::KnownNumber() {
  if (record_number_ == kCountedWhenAsked) {
    // Cleared first, so that a count that raises leaves an unknown number behind and not the
    // marker.
    record_number_ = 0;
    record_number_ =
        FilterCount(Get(props::kBrowseFilter).Text(), Get(props::kOrder).Int());
  }
  return record_number_;
}

bool DataSource::GoBottom() {
  // Under a key whose values are unique the last record is the first of
  // the browse the other way: one fetch, its number counted when asked.
  // Another key (its equal values in no order the other way gives back)
  // and a view without keys walk to the end.
  const std::int32_t order = Get(props::kOrder).Int();
  // KeyCount is asked first, because KeyIsUnique may ask the view for keys it does not have.
  if (KeyCount() > 0 && KeyIsUnique(order)) {
    return Run("GoBottom", {}, [&] {
      client::Outcome o = view_.Browse(Get(props::kBrowseFilter).Text(),
                                       !Get(props::kBrowseAscending).Bool());
      if (!o.ok()) return o;
      o = view_.Run(QM_OP_FETCH);
      record_number_ = o.ok() && !NotFound(o.status) ? kCountedWhenAsked : 0;
      fetch_continues_ = false;
      read_on_level_ = -1;
      if (!o.ok() || NotFound(o.status)) return o;
      // The browse forward again, the last record staying current: the
      // view's next fetch starts at the top, as after a walk to the end.
      const client::Outcome again = view_.Browse(Get(props::kBrowseFilter).Text(),
                                                 Get(props::kBrowseAscending).Bool());
      // The fetch decides the answer, so its outcome is returned when the forward browse was set
      // again. Only a failure of that browse takes its place.
      return again.ok() ? o : again;
    }, true);
  }
  return Run("GoBottom", {}, [&] {
    // No browse is expected to reach this number, so the walk runs until a fetch finds nothing.
    client::Outcome o = Walk(INT32_MAX);
    // A failure is passed on as it is. With a number of 0 the browse is empty, and the not-found
    // answer makes GoBottom return false.
    if (!NotFound(o.status) || record_number_ == 0) return o;
    // The walk ended past the last record; the view stands on it.
    fetch_continues_ = false;
    // The end of the walk is the aim here and not a miss. In a browse of 3 records the fourth
    // fetch is not found, the number is 3, and status 0 lets Run fire the events and return true.
    o.status = 0;
    return o;
  }, true);
}

// Goes on with one fetch while the view's browse stands at the record shown, and otherwise walks
// from the top to the next number. Right after Browse the number is 0, so the first GoNext takes
// the walk, to record 1.
bool DataSource::GoNext() {
  if (fetch_continues_ && record_number_ > 0) {
    const bool moved = Run("GoNext", {}, [&] {
      client::Outcome o = view_.Run(QM_OP_FETCH);
      // A browse read on past a key ends with its level: the records after
      // it lie in the levels above (SeekPast), from the record shown.
      // Where the record shown is the browse's last there are none: a
      // seek the other way says so, where the levels above could each walk
      // every record of a browse its view bounds itself (a composed view's
      // records of one header) to find none.
      if (NotFound(o.status) && read_on_level_ > FirstFreeSegment()) {
        std::vector<std::string> values;
        // The values are taken before LastOfBrowse, which moves the view to the browse's last
        // record. SeekPast then starts from these values and not from where the view stands.
        for (const std::string& f : KeyFields()) values.push_back(FieldValue(f).Text());
        if (!LastOfBrowse(values)) o = SeekPast(values, read_on_level_ - 1);
      }
      return o;
    }, true);
    // Past the end the view's next fetch would start again at the top.
    if (moved) ++record_number_;
    else fetch_continues_ = false;
    return moved;
  }
  // After GoBottom this counts first: in a browse of 12 records it walks to 13, finds none and
  // returns false.
  const std::int32_t to = KnownNumber() + 1;
  return Run("GoNext", {}, [&] { return Walk(to); }, true);
}

// Walks from the top to the number before. At the first record, or with no known position, it
// returns false without a call to the view and without events.
bool DataSource::GoPrev() {
  if (KnownNumber() <= 1) return false;
  // The member can be read directly here, because KnownNumber has already replaced a marker by the
  // real number.
  const std::int32_t to = record_number_ - 1;
  return Run("GoPrev", {}, [&] { return Walk(to); }, true);
}

// Records are numbered from 1. A smaller number is answered with false before any event, and a
// number past the end gives false after the walk.
bool DataSource::GoToRecordNumber(std::int32_t lRecordNumber) {
  if (lRecordNumber < 1) return false;
  return Run("GoToRecordNumber", {}, [&] { return Walk(lRecordNumber); }, true);
}

namespace {
// A bookmark's text: the order, then each key value as its length in bytes,
// a colon and the value, so any character of a value survives.
std::string EncodeBookMark(std::int32_t order, std::span<const std::string> values) {
  // Order 0 with the values 1200 and AB gives "0;4:12002:AB". The digits that touch are no
  // problem, as each length says where its value ends.
  std::string text = std::to_string(order) + ";";
  for (const std::string& v : values) text += std::to_string(v.size()) + ":" + v;
  return text;
}

// The reverse of EncodeBookMark; false for text of another form. The values may be partly filled
// when it fails, so they count only after true. Text without values after the semicolon is
// accepted, and the callers compare the count with the key's.
bool DecodeBookMark(const std::string& text, std::int32_t* order,
                    std::vector<std::string>* values) {
  const std::size_t semi = text.find(';');
  // At most nine digits, so the order is at most 999999999 and fits 32 bits. The lengths below
  // have the same limit.
  if (semi == std::string::npos || semi == 0 || semi > 9) return false;
  *order = 0;
  for (std::size_t i = 0; i < semi; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    *order = *order * 10 + (text[i] - '0');
  }
  for (std::size_t at = semi + 1; at < text.size();) {
    const std::size_t colon = text.find(':', at);
    if (colon == std::string::npos || colon == at || colon - at > 9) return false;
    std::size_t length = 0;
    for (std::size_t i = at; i < colon; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      length = length * 10 + static_cast<std::size_t>(text[i] - '0');
    }
    // Tested before the value is cut out, so a length that points past the end of the text is
    // refused and not silently shortened.
    if (length > text.size() - colon - 1) return false;
    values->push_back(text.substr(colon + 1, length));
    at = colon + 1 + length;
  }
  return true;
}
}  // namespace

// The bookmark is the current record's key under the current order, read from the view at this
// moment. It holds no record number, so records added before it do not disturb it.
Value DataSource::RecordBookMark() {
  RequireActive("RecordBookMark");
  std::vector<std::string> values;
  for (const std::string& f : KeyFields()) values.push_back(FieldValue(f).Text());
  return EncodeBookMark(Get(props::kOrder).Int(), values);
}

// A value that is not text is taken as a record number. A text must be a bookmark of the current
// order with one value for each key segment, or it raises; a record that is gone only gives false.
bool DataSource::GoToBookMark(const Value& pBookMark) {
  if (!pBookMark.is_text()) return GoToRecordNumber(pBookMark.Int());
  RequireActive("GoToBookMark");
  std::int32_t order = 0;
  std::vector<std::string> values;
  const std::vector<std::string> keys = KeyFields();
  if (!DecodeBookMark(pBookMark.Text(), &order, &values) || values.size() != keys.size()) {
    Raise(kErrInvalidCall, name(), "GoToBookMark: not a bookmark");
  }
  if (order != Get(props::kOrder).Int()) {
    Raise(kErrInvalidCall, name(), "GoToBookMark: a bookmark of another order");
  }
  // Resolved before Run, so a field that cannot be found raises before any handler was asked.
  std::vector<const client::Field*> fields;
  for (const std::string& k : keys) fields.push_back(&ViewField(k));
  // The key is put unverified and read: one keyed read, wherever the record
  // stands in the browse.
  const bool found = Run("GoToBookMark", {}, [&] {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      client::Outcome o = view_.Put(*fields[i], values[i], false);
      if (!o.ok()) return o;
    }
    return view_.Run(QM_OP_READ);
  }, true);
  // Where the record stands in the browse is not known after a keyed read.
  record_number_ = 0;
  fetch_continues_ = false;
  read_on_level_ = -1;
  return found;
}

// Tells how many leading key segments the filter holds to one value each. With a key of three
// segments and a filter that fixes the first, the result is 1. The last answer is kept with its
// filter and order, because the moves ask for it again and again.
int DataSource::FixedKeySegments(const std::string& filter, std::int32_t order) {
  if (order == fixed_order_ && filter == fixed_filter_) return fixed_segments_;
  // The filter is compiled as the view compiles it and bound to the key:
  // the segments it fixes are the ones every record of the browse shares.
  // A filter that does not compile here fixes none (the condition on the
  // key is then complete, only slower).
  std::vector<int> segments;
  for (const std::string& k : KeyFields(order)) segments.push_back(ViewField(k).number);
  const db::FilterLookup lookup = [this](std::string_view word, db::FilterField* out) {
    client::Field f;
    // A word that is not a field only makes the compile fail, so the messages of this look-up are
    // dropped.
    if (!Quiet([&] { return view_.FindField(word, &f); }).ok()) return false;
    out->id = f.number;
    out->shape = f.shape;
    return true;
  };
  db::Filter compiled;
  db::KeyFilter bound;
  int fixed = 0;
  if (db::Filter::Compile(filter, lookup, &compiled) == 0 &&
      db::KeyFilter::Bind(compiled, segments, Get(props::kBrowseAscending).Bool(), &bound) == 0) {
    fixed = bound.FixedSegments();
  }
  fixed_filter_ = filter;
  fixed_order_ = order;
  fixed_segments_ = fixed;
  return fixed;
}

namespace {
// A key value as a filter literal: texts, byte strings, dates and times
// quoted, a one-byte number and the other numbers as they read.
std::string KeyLiteral(const client::Field& f, const std::string& value) {
  const core::FieldType t = f.shape.type;
  const bool quoted = t == core::FieldType::kText ||
                      (t == core::FieldType::kBytes && f.shape.size != 1) ||
                      t == core::FieldType::kDate || t == core::FieldType::kTime;
  return quoted ? db::FilterQuote(value) : value;
}

// The browse's filter and a condition on the key, both to hold.
std::string BothHold(const std::string& browse, const std::string& condition) {
  // The parentheses keep an OR inside the browse together: A = 1 OR B = 2 with C > 3 becomes (A =
  // 1 OR B = 2) AND C > 3. A browse of nothing but blanks is left out, as empty parentheses would
  // be no condition. The condition gets none, so its top level may hold only ANDs.
  return browse.find_first_not_of(' ') == std::string::npos ? condition
                                                            : "(" + browse + ") AND " + condition;
}
}  // namespace

// The strict check for the moves that start from a bookmark: a text, at least one value, as many
// values as the key has segments, and the current order. It does not raise, so GoPastBookMark can
// raise while CountToBookMark answers -1.
bool DataSource::DecodeOwnBookMark(const Value& bookmark, std::vector<std::string>* values) {
  std::int32_t order = 0;
  return bookmark.is_text() && DecodeBookMark(bookmark.Text(), &order, values) &&
         !values->empty() && values->size() == KeyFields().size() &&
         order == Get(props::kOrder).Int();
}

// The index, from 0, of the first key segment the filter leaves open. It is held to the last
// segment, so SeekPast always has one to compare: a filter that fixes all 3 segments gives min(3,
// 2), which is 2.
int DataSource::FirstFreeSegment() {
  const int fixed = FixedKeySegments(Get(props::kBrowseFilter).Text(), Get(props::kOrder).Int());
  return std::min(fixed, static_cast<int>(KeyFields().size()) - 1);
}

// Fetches the first record of the browse the other way and compares its key. False also stands for
// not known, after a failure or under a key with equal values, and GoNext then tries the levels,
// which is slower but complete. The view's browse and current record are changed by this.
bool DataSource::LastOfBrowse(const std::vector<std::string>& values) {
  if (!KeyIsUnique(Get(props::kOrder).Int())) return false;
  const client::Outcome o = view_.Browse(Get(props::kBrowseFilter).Text(),
                                         !Get(props::kBrowseAscending).Bool());
  if (!o.ok()) return false;
  const client::Outcome last = view_.Run(QM_OP_FETCH);
  if (!last.ok() || NotFound(last.status)) return false;
  const std::vector<std::string> keys = KeyFields();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (FieldValue(keys[i]).Text() != values[i]) return false;
  }
  return true;
}

// For the key values 10, 5, 2 with no segment fixed, ascending, the levels are: first = 10, second
// = 5, third > 2; then first = 10, second > 5; then first > 10. The level passed must not be below
// FirstFreeSegment, or no browse is made; the callers test that.
client::Outcome DataSource::SeekPast(const std::vector<std::string>& values, int level,
                                     bool backward) {
  // The records after a key are, in key order, those that share its
  // segments up to the last and follow it there, then those that share
  // one segment fewer and follow it in the segment after, and so on up to
  // the first segment the browse leaves free. Each level is one browse whose
  // equalities and bound the view takes for its range: one seek. The first
  // level that holds a record is read on; GoNext goes on to the next level
  // when it ends (read_on_level_).
  const std::vector<std::string> keys = KeyFields();
  const std::string browse = Get(props::kBrowseFilter).Text();
  // Backward turns the browse's own direction round: an ascending browse read backward compares
  // with < and runs descending, so the nearest record before the key comes first.
  const bool ascending = Get(props::kBrowseAscending).Bool() != backward;
  const int first = FirstFreeSegment();
  client::Outcome o;
  for (int at = level; at >= first; --at) {
    std::string condition;
    // Starts at the first free segment, because the browse's own filter already holds the ones
    // before it.
    for (int i = first; i <= at; ++i) {
      const client::Field& f = ViewField(keys[i]);
      if (i > first) condition += " AND ";
      condition += f.name + (i < at ? " = " : ascending ? " > " : " < ") + KeyLiteral(f, values[i]);
    }
    o = view_.Browse(BothHold(browse, condition), ascending);
    if (!o.ok()) return o;
    o = view_.Run(QM_OP_FETCH);
    // A record or a failure ends the search here, and only a level without records leads to the
    // next one up. After a failure there is no level to read on.
    if (!NotFound(o.status)) {
      read_on_level_ = o.ok() ? at : -1;
      return o;
    }
  }
  read_on_level_ = -1;
  return o;
}

// Moves to the first record after the bookmark with a few seeks instead of a walk. The bookmarked
// record itself need not exist any more, as only its key values are compared.
bool DataSource::GoPastBookMark(const Value& pBookMark, std::int32_t number) {
  RequireActive("GoPastBookMark");
  std::vector<std::string> values;
  if (!DecodeOwnBookMark(pBookMark, &values)) {
    Raise(kErrInvalidCall, name(), "GoPastBookMark: not a bookmark of the current order");
  }
  // The data source's own browse stays as it was: the next walk from the
  // top browses it again.
  const int last = static_cast<int>(values.size()) - 1;
  const bool found =
      Run("GoPastBookMark", {}, [&] { return SeekPast(values, last); }, true);
  // The caller gives the bookmark's number and it is not counted here: 40 makes this record 41. A
  // negative number counts as 0, so the result is at least 1, which GoNext needs to fetch on
  // instead of walking.
  record_number_ = found ? std::max(number, 0) + 1 : 0;
  fetch_continues_ = found;
  if (!found) read_on_level_ = -1;
  return found;
}

// Reads up to wanted records before the bookmark, the nearest first, and calls each while the view
// stands on one. A false from each stops the reading, and that record is counted too. It uses Call
// and not Run, so no events fire for the records passed.
int DataSource::ReadBackFrom(const Value& pBookMark, int wanted,
                             const std::function<bool()>& each) {
  RequireActive("ReadBackFrom");
  std::vector<std::string> values;
  if (!DecodeOwnBookMark(pBookMark, &values)) {
    Raise(kErrInvalidCall, name(), "ReadBackFrom: not a bookmark of the current order");
  }
  // The levels of GoPastBookMark the other way: the browse ends with a
  // level, the records before it lie in the levels above, from the record
  // read last.
  int read = 0;
  const int first = FirstFreeSegment();
  client::Outcome o = Call("ReadBackFrom", [&] {
    return SeekPast(values, static_cast<int>(values.size()) - 1, true);
  });
  while (o.ok() && !NotFound(o.status) && read < wanted) {
    ++read;
    // The number is tested before the next fetch, so no record is read beyond those wanted.
    if (!each() || read >= wanted) break;
    o = Call("ReadBackFrom", [&] {
      client::Outcome next = view_.Run(QM_OP_FETCH);
      if (NotFound(next.status) && read_on_level_ > first) {
        std::vector<std::string> at;
        for (const std::string& f : KeyFields()) at.push_back(FieldValue(f).Text());
        next = SeekPast(at, read_on_level_ - 1, true);
      }
      return next;
    });
  }
  // The view is left in a backward browse of a narrower filter, so the position is given up and
  // the next GoNext sets the own browse again.
  record_number_ = 0;
  fetch_continues_ = false;
  read_on_level_ = -1;
  return read;
}

// Gives the bookmark's record number in the browse, or -1 for a value that is not a bookmark of
// the current order. With two free segments A and B at 3 and 7, ascending, the condition is A <= 3
// AND (A < 3 OR (B <= 7)).
std::int32_t DataSource::CountToBookMark(const Value& pBookMark) {
  RequireActive("CountToBookMark");
  std::vector<std::string> values;
  if (!DecodeOwnBookMark(pBookMark, &values)) return -1;
  // The records up to and including the key, in the browse's direction:
  //   K <= v AND (K < v OR (<the same from the next segment>)), the last
  //   segment K <= v (>= and > descending), the first free segment's bound
  //   ANDed at the top where the count takes it for its range.
  const std::vector<std::string> keys = KeyFields();
  const bool ascending = Get(props::kBrowseAscending).Bool();
  const char* wide = ascending ? " <= " : " >= ";
  const char* strict = ascending ? " < " : " > ";
  std::string condition, closing;
  for (int i = FirstFreeSegment(); i < static_cast<int>(keys.size()); ++i) {
    const client::Field& f = ViewField(keys[i]);
    const std::string value = KeyLiteral(f, values[i]);
    if (i + 1 == static_cast<int>(keys.size())) {
      condition += f.name + wide + value;
    } else {
      condition += f.name + wide + value + " AND (" + f.name + strict + value + " OR (";
      // Each segment but the last opens two parentheses, and they are gathered here to be closed
      // after the last one.
      closing += "))";
    }
  }
  return FilterCount(BothHold(Get(props::kBrowseFilter).Text(), condition + closing),
                     Get(props::kOrder).Int());
}

void DataSource::FilterSelect(const std::string& bstrFilter, bool Ascending, std::int32_t lOrder,
                              std::int32_t origin) {
  std::string filter = ToView(bstrFilter);
  // Flags: 1 ascending; 2 keeps the browse forward (origin 0: from the start).
  const std::int32_t flags = (Ascending ? 1 : 0) | (origin == 0 ? 2 : 0);
  Run("FilterSelect", {}, [&] { return Send(QM_OP_FILTER_SELECT, flags, lOrder, filter.data()); });
  // The request has already given the view its order, so the property is only brought in line with
  // it.
  SetQuietly(props::kOrder, lOrder);
  // The selection is the browse from now on: GoTop, GoNext, GoBottom and
  // the counts walk it, not the browse set before.
  SetQuietly(props::kBrowseFilter, bstrFilter);
  SetQuietly(props::kBrowseAscending, Ascending);
  record_number_ = 0;
  fetch_continues_ = true;
  read_on_level_ = -1;
}

// The fetch that belongs to FilterSelect, which sets the number to 0; the first record found is
// number 1. At the end the number stays at the last record.
bool DataSource::FilterFetch(bool bLock) {
  const bool moved =
      Run("FilterFetch", {}, [&] { return Send(QM_OP_FILTER_FETCH, bLock ? 1 : 0); }, true);
  if (moved) ++record_number_;
  return moved;
}

// Counts the records a filter selects, under the given key. Orders run from 0 to KeyCount() - 1,
// so a view without keys raises even for order 0.
std::int32_t DataSource::FilterCount(const std::string& bstrFilter, std::int32_t lOrder) {
  RequireActive("FilterCount");
  if (lOrder < 0 || lOrder >= KeyCount()) {
    Raise(kErrInvalidCall, name(), "FilterCount: no key order " + std::to_string(lOrder));
  }
  std::string filter = ToView(bstrFilter);
  std::int32_t count = 0;
  Call("FilterCount", [&] { return Send(QM_OP_FILTER_COUNT, 0, lOrder, filter.data(), &count); });
  // The view starts its browse again after a count: the next GoNext walks
  // to the next record number instead of fetching on.
  fetch_continues_ = false;
  return count;
}

// Deletes through Call, so no handler is asked and no control is refreshed. The strictness goes to
// the view as it is.
void DataSource::FilterDelete(const std::string& bstrFilter, std::int32_t strictness) {
  RequireActive("FilterDelete");
  std::string filter = ToView(bstrFilter);
  Call("FilterDelete", [&] { return Send(QM_OP_FILTER_DELETE, strictness, 0, filter.data()); });
  fetch_continues_ = false;
}

// Like FilterDelete it fires no events, so a screen that wants to ask the user must do it before
// the call.
void DataSource::TableEmpty() {
  RequireActive("TableEmpty");
  Call("TableEmpty", [&] { return view_.Run(QM_OP_DELETE_ALL); });
  fetch_continues_ = false;
}

// The level goes to the view unchanged. The reason is the one of Cancel, so handlers treat both
// alike; RevisionPost does the same with Post.
void DataSource::RevisionCancel(std::int32_t level) {
  Run("RevisionCancel", {}, [&] { return Send(QM_OP_REVISION_CANCEL, 0, level); });
}

void DataSource::RevisionPost(std::int32_t level) {
  Run("RevisionPost", {}, [&] { return Send(QM_OP_REVISION_POST, 0, level); });
}

bool DataSource::RevisionExists(std::int32_t level) { return RevisionUnposted(level); }

bool DataSource::RevisionUnposted(std::int32_t level) {
  RequireActive("RevisionUnposted");
  std::int32_t dirty = 0;
  Call("RevisionUnposted", [&] { return Send(QM_OP_REVISION_DIRTY, 0, level, &dirty); });
  return dirty != 0;
}

// Finds a field by name or by its number as text. Words lead to a field number and the number to
// one DSField, so every spelling gives the same object. The reference holds until Deactivate.
// Callers keep such references while more fields are added, so both field maps must leave their
// elements in place as they grow.
DSField& DataSource::Field(std::string_view name_or_number) {
  RequireActive("Fields");
  // Asked for every cell a grid reads: a name already in upper case is
  // found without a copy.
  if (auto it = field_words_.find(name_or_number); it != field_words_.end())
    return fields_[it->second];
  const std::string word = Upper(name_or_number);
  if (auto it = field_words_.find(word); it != field_words_.end()) return fields_[it->second];
  client::Field f;
  Call("Fields", [&] { return view_.FindField(word, &f); });
  // Stored before the test below, so that another word for a known field is found without asking
  // the view the next time.
  field_words_[word] = f.number;
  if (auto it = fields_.find(f.number); it != fields_.end()) return it->second;
  view_fields_[f.number] = f;
  DSField& field = fields_[f.number];
  field.name = f.name;
  field.id = f.number;
  field.type = f.shape.type;
  field.size = f.shape.size;
  field.decimals = f.shape.decimals;
  // A field first asked for by number is from now on found by its name too, without a call.
  if (!f.name.empty()) field_words_[Upper(f.name)] = f.number;
  // A field without a description keeps the empty text.
  std::string description;
  if (Quiet([&] { return view_.Describe(f.number, &description); }).ok())
    field.description = std::move(description);
  return field;
}

std::vector<DSField*> DataSource::BlkGetFields(const std::vector<std::string>& FieldIDs) {
  std::vector<DSField*> fields;
  for (const auto& id : FieldIDs) fields.push_back(&Field(id));
  return fields;
}

std::int32_t DSFields::Count() const {
  ds_->RequireActive("Fields");
  return static_cast<std::int32_t>(ds_->view_.Fields().size());
}

// A text and a number mean different things: the text "3" is looked up as a field name or field
// number, while the number 3 is the third field of the view's list, counted from 1. An empty value
// is no item.
DSField& DSFields::Item(const Value& vntIndexKey) const {
  if (vntIndexKey.is_text()) return ds_->Field(vntIndexKey.Text());
  ds_->RequireActive("Fields");
  const auto& exposed = ds_->view_.Fields();
  const std::int32_t position = vntIndexKey.Int();
  if (vntIndexKey.empty() || position < 1 || position > static_cast<std::int32_t>(exposed.size())) {
    Raise(kErrNoSuchItem, ds_->name(), "Fields: no item " + vntIndexKey.Text());
  }
  return ds_->Field(std::to_string(exposed[position - 1].second));
}

// Counts from 0 and passes over the audit fields, unlike Item. If the list is ID, AUDTDATE, NAME,
// position 1 is NAME. A negative position, or one past the end, raises.
DSField& DataSource::FieldAt(std::int32_t position) {
  RequireActive("Fields");
  static constexpr std::string_view kAudit[] = {"AUDTDATE", "AUDTTIME", "AUDTUSER", "AUDTORG"};
  std::int32_t at = 0;
  for (const auto& [field_name, number] : view_.Fields()) {
    if (std::find(std::begin(kAudit), std::end(kAudit), Upper(field_name)) != std::end(kAudit)) {
      continue;
    }
    if (at++ == position) return Field(std::to_string(number));
  }
  Raise(kErrNoSuchItem, name(), "Fields: no field at " + std::to_string(position));
}

std::int32_t DataSource::KeyCount() {
  RequireActive("Keys");
  if (key_count_ < 0) {
    std::int16_t count = 0;
    Call("Keys", [&] { return Send(QM_OP_KEY_COUNT, 0, 0, &count); });
    // A negative answer becomes 0, since a negative key_count_ means not asked and would send the
    // request each time.
    key_count_ = std::max<std::int32_t>(count, 0);
  }
  return key_count_;
}

// Asked from the view once for each order and kept until Deactivate. The key is built completely
// before it is stored, so a call that raises leaves no half-filled entry.
const DSKey& DataSource::Key(std::int32_t order) {
  RequireActive("Keys");
  if (auto it = keys_.find(order); it != keys_.end()) return it->second;
  DSKey key;
  key.order = order;
  std::vector<std::int32_t> numbers;
  Call("Keys", [&] {
    client::Outcome o;
    numbers = KeyFieldNumbers(view_, order, &o, &key.name);
    return o;
  });
  // The names come through Field, so they have the same spelling as DSField::name. The exact
  // comparisons in IsKeyField and KeyIsUnique depend on that.
  for (std::int32_t n : numbers) key.fields.push_back(Field(std::to_string(n)).name);
  return keys_[order] = std::move(key);
}

// Key 0 identifies a record, so another key is unique when it contains all of key 0's fields. With
// key 0 on A and B, a key on C, A, B is unique and one on C, A is not.
bool DataSource::KeyIsUnique(std::int32_t order) {
  if (order == 0) return true;
  // This reference is still used after Key(0), which may add an entry, so keys_ must keep its
  // elements in place as it grows.
  const std::vector<std::string>& fields = Key(order).fields;
  for (const std::string& f : Key(0).fields) {
    if (std::find(fields.begin(), fields.end(), f) == fields.end()) return false;
  }
  return true;
}

std::int32_t DSKeys::Count() const { return ds_->KeyCount(); }

// A text is compared with the key names without regard to case, and a number counts from 1: item 3
// is the key of order 2. A name may load one key after another until it matches.
const DSKey& DSKeys::Item(const Value& vntIndexKey) const {
  const std::int32_t count = ds_->KeyCount();
  if (vntIndexKey.is_text()) {
    const std::string wanted = Upper(vntIndexKey.Text());
    for (std::int32_t k = 0; k < count; ++k) {
      const DSKey& key = ds_->Key(k);
      if (Upper(key.name) == wanted) return key;
    }
  } else if (!vntIndexKey.empty() && vntIndexKey.Int() >= 1 && vntIndexKey.Int() <= count) {
    return ds_->Key(vntIndexKey.Int() - 1);
  }
  Raise(kErrNoSuchItem, ds_->name(), "Keys: no item " + vntIndexKey.Text());
}

const client::Field& DataSource::ViewField(std::string_view name_or_number) {
  // Field enters a new field in both maps under the same number, so the entry is there once Field
  // has returned.
  return view_fields_.at(Field(name_or_number).id);
}

// The value is asked from the view each time and comes as text whatever the field's type, which
// lets bookmarks and key conditions use it directly.
Value DataSource::FieldValue(std::string_view name_or_number) {
  const client::Field& f = ViewField(name_or_number);
  std::string text;
  Call("Fields", [&] { return view_.Get(f, &text); });
  return Value(text);
}

// Nothing is looked up yet. The first Read resolves the names, so a wrong name raises there. The
// reader points to this data source and must not outlive it.
DataSource::LineReader DataSource::Reader(const std::vector<std::string>& names) {
  LineReader reader;
  reader.ds_ = this;
  reader.names_ = names;
  return reader;
}

// Reads one line of a list with a single request to the view. The named fields stand first in
// fields_ and the key's fields after them from key_at_. With the names A, empty, B and a key of
// one field, of_name_ is 0, -1, 1 and key_at_ is 2, so 2 fields are read without a bookmark and 3
// with one.
std::vector<std::string> DataSource::LineReader::Read(Value* bookmark) const {
  if (!found_) {
    for (const std::string& name : names_) {
      of_name_.push_back(name.empty() ? -1 : static_cast<int>(fields_.size()));
      if (!name.empty()) fields_.push_back(&ds_->ViewField(name));
    }
    key_at_ = fields_.size();
    found_ = true;
  }
  if (bookmark != nullptr && !keys_found_) {
    ds_->RequireActive("RecordBookMark");
    // The order and its key fields are taken once, at the first bookmark. A reader used after the
    // order was changed still makes bookmarks of the old order, so a new one is needed then.
    order_ = ds_->Get(props::kOrder).Int();
    for (const std::string& f : ds_->KeyFields(order_)) fields_.push_back(&ds_->ViewField(f));
    keys_found_ = true;
  }
  // The key's fields are read only for a bookmark.
  const std::size_t count = bookmark != nullptr ? fields_.size() : key_at_;
  if (count > 0) {
    ds_->Call("Fields", [&] {
      return ds_->view_.Get(std::span<const client::Field* const>(fields_.data(), count), &texts_);
    });
  }
  // An empty name keeps its place as an empty text, so the line's positions match the names asked
  // for.
  std::vector<std::string> line(names_.size());
  for (std::size_t i = 0; i < names_.size(); ++i) {
    if (of_name_[i] >= 0) line[i] = texts_[static_cast<std::size_t>(of_name_[i])];
  }
  if (bookmark != nullptr) {
    *bookmark = EncodeBookMark(
        order_, std::span<const std::string>(texts_.data() + key_at_, count - key_at_));
  }
  return line;
}

// While such an object lives, records can be read without events and without refreshing the
// controls. The counter allows nesting, as when a quiet read calls something that reads quietly
// too.
DataSource::QuietReads::QuietReads(DataSource& data_source) : ds_(data_source) {
  ds_.SetFireEvents(false);
  ++ds_.quiet_reads_;
}

DataSource::QuietReads::~QuietReads() {
  // Only the outermost of nested quiet reads turns the events on again.
  if (--ds_.quiet_reads_ > 0) return;
  ds_.SetFireEvents(true);
  if (!ds_.shown_held_) return;
  // Cleared before the controls are shown, so the held refresh is made once.
  ds_.shown_held_ = false;
  for (Bound* b : ds_.bound_) {
    // Caught for each control on its own: one that fails does not keep the others from being
    // shown, and the exception does not leave the destructor.
    try {
      b->RecordShown();
    } catch (const UiException&) {
      // A control that cannot show the record keeps what it showed.
    }
  }
}

// The events carry the view's name for the field, even when the caller gave its number or another
// spelling. False means that a handler refused; a value the view does not accept raises.
bool DataSource::Put(std::string_view name_or_number, const Value& value, bool verify) {
  const client::Field& f = ViewField(name_or_number);
  const std::string text = value.Text();
  const bool done = Run("Put", f.name, [&] { return view_.Put(f, text, verify); });
  if (IsKeyField(f.name)) fetch_continues_ = false;  // the browse starts again
  return done;
}

// Puts several values with one pair of events, which name the first field and carry no key event
// even when a key field is among them. The two lists are matched by position. A value that is
// refused raises at once, and the values put before it stay in the record.
void DataSource::BlkPut(const std::vector<std::string>& FieldIDs,
                        const std::vector<Value>& pValues, bool Verify) {
  RequireActive("BlkPut");
  if (FieldIDs.size() != pValues.size()) Raise(kErrInvalidCall, name(), "BlkPut: counts differ");
  std::vector<const client::Field*> fields;
  for (const auto& id : FieldIDs) fields.push_back(&ViewField(id));
  const std::string first = fields.empty() ? std::string() : fields.front()->name;
  if (!Changing(kReasonFields, false, first)) return;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::string text = pValues[i].Text();
    Call("BlkPut", [&] { return view_.Put(*fields[i], text, Verify); });
  }
  fetch_continues_ = false;
  ChangedEvents(kReasonFields, false, first);
}

std::vector<Value> DataSource::BlkGet(const std::vector<std::string>& FieldIDs) {
  std::vector<Value> values;
  for (const auto& id : FieldIDs) values.push_back(FieldValue(id));
  return values;
}

// Asks twice: the first answer tells the kind, the number of entries and the length of the text,
// and the second fills buffers of that size. M gives a mask and L a list of values with their
// texts; for anything else the kind is a blank and the rest stays empty.
DSPresentation DataSource::Presentation(std::string_view name_or_number) {
  const DSField& f = Field(name_or_number);
  DSPresentation p;
  char summary[5] = {};
  QmRequest r{};
  r.operation = QM_OP_PRESENTATION;
  r.word2 = f.id;
  r.word3 = sizeof summary;
  r.ptr[3] = summary;
  Call("Presentation", [&] { return view_.Send(r); });
  p.kind = summary[0] == 'M' || summary[0] == 'L' ? summary[0] : ' ';
  std::int16_t count = 0, length = 0;
  // The two numbers start at bytes 1 and 3, where a 16-bit number is not aligned, so they are
  // copied out and not read through a pointer.
  std::memcpy(&count, summary + 1, 2);
  std::memcpy(&length, summary + 3, 2);
  if (p.kind == ' ' || length <= 0) return p;
  // One byte more than the length, so the text ends in a zero even when the view fills all of it.
  std::vector<char> text(static_cast<std::size_t>(length) + 1, '\0');
  std::vector<std::int16_t> values(static_cast<std::size_t>(count) + 1, 0);
  std::int16_t got = 0;
  r.word3 = length;
  // The two kinds use different places in the request: a mask's text goes to the first pointer,
  // while a list has its values at the second and its texts at the fourth.
  r.ptr[0] = p.kind == 'M' ? text.data() : nullptr;
  r.ptr[1] = p.kind == 'L' ? values.data() : nullptr;
  r.ptr[2] = &got;
  r.ptr[3] = p.kind == 'L' ? text.data() : nullptr;
  Call("Presentation", [&] { return view_.Send(r); });
  if (p.kind == 'M') {
    p.mask = core::Cp1252ToUtf8(text.data());
    return p;
  }
  const char* t = text.data();
  for (std::int16_t i = 0; i < got; ++i) {
    p.list.emplace_back(values[i], core::Cp1252ToUtf8(t));
    // The texts lie one behind the other, each ended by a zero byte. After "Open" the pointer
    // moves 4 + 1 = 5 bytes to the next one.
    t += std::strlen(t) + 1;
  }
  return p;
}

// Gives the field's amount with the number of decimals the currency has. It raises for a field
// that is not decimal, for a currency the session does not find or when there is no session, and
// for an amount that cannot be brought to those decimals.
std::string DataSource::FormatAmount(std::string_view name_or_number,
                                     std::string_view currency) {
  const DSField& f = Field(name_or_number);
  if (f.type != core::FieldType::kDecimal) {
    Raise(kErrInvalidCall, name(), "FormatAmount: " + f.name + " is not an amount field");
  }
  services::Currency found;
  if (session_ == nullptr || session_->data().FindCurrency(currency, &found) != 0) {
    Raise(kErrInvalidCall, name(), "FormatAmount: no currency " + std::string(currency));
  }
  core::Decimal amount;
  core::Decimal shown;
  if (core::Decimal::Parse(FieldValue(f.name).Text(), &amount) != 0 ||
      amount.Rescale(found.decimals, &shown) != 0) {
    Raise(kErrInvalidCall, name(), "FormatAmount: " + f.name + " holds no amount");
  }
  return shown.ToString();
}

// A negative order stands for the current one. The list is a copy, so it stays good when the keys
// are forgotten.
std::vector<std::string> DataSource::KeyFields(std::int32_t order) {
  if (order < 0) order = Get(props::kOrder).Int();
  return Key(order).fields;
}

// The partners' order matters to the view, so one that is null or not active keeps its place with
// an empty handle. composed_ is set only after the view accepted them. It holds plain pointers, so
// the partners must live until the next Compose or Deactivate.
void DataSource::Compose(const std::vector<DataSource*>& partners) {
  RequireActive("Compose");
  std::vector<QmViewHandle> handles;
  for (DataSource* p : partners) {
    handles.push_back(p != nullptr && p->active() ? p->view_.handle() : QmViewHandle{});
  }
  Call("Compose", [&] { return view_.Compose(handles); });
  composed_ = partners;
}

std::string DataSource::ComposeViewIDs() const {
  std::string ids;
  for (const DataSource* p : composed_) {
    if (!ids.empty()) ids += ",";
    if (p != nullptr) ids += p->Get(props::kViewID).Text();
  }
  return ids;
}

// Has one entry for each partner, with an empty text for a null one, so the positions match the
// list given to Compose.
std::vector<std::string> DataSource::ComposeViewIDsArray() const {
  std::vector<std::string> ids;
  for (const DataSource* p : composed_) ids.push_back(p != nullptr ? p->Get(props::kViewID).Text() : "");
  return ids;
}

std::vector<std::string> DataSource::CompositeNames() {
  RequireActive("CompositeNames");
  // Asked twice: the size of the list in bytes, then the list and its count.
  std::int16_t answer = 0;
  Call("CompositeNames", [&] { return Send(QM_OP_COMPOSE_INFO, 0, 0, nullptr, &answer); });
  const std::int16_t bytes = answer;
  std::vector<std::string> names;
  if (bytes <= 0) return names;
  std::vector<char> buffer(static_cast<std::size_t>(bytes), '\0');
  Call("CompositeNames", [&] { return Send(QM_OP_COMPOSE_INFO, 0, 0, buffer.data(), &answer); });
  // The second answer is the number of names. One larger than the list's bytes would make the
  // width below 0, so it gives no names.
  if (answer <= 0 || answer > bytes) return names;
  // The names have equal width: 96 bytes for 3 names make 32 each, and the blanks at the end are
  // cut off afterwards.
  const std::size_t entry = static_cast<std::size_t>(bytes / answer);
  for (std::int16_t i = 0; i < answer; ++i) names.push_back(FieldTextUtf8(buffer.data() + i * entry, entry));
  return names;
}

// View IDs are compared without regard to case. If two partners have the same view, the first is
// returned; with no match the answer is null.
DataSource* DataSource::GetComposedView(const std::string& bstrName) const {
  for (DataSource* p : composed_) {
    if (p != nullptr && Upper(p->Get(props::kViewID).Text()) == Upper(bstrName)) return p;
  }
  return nullptr;
}

// Only keeps the description; the target view is opened when a value is asked for. The field lists
// are paired by position and may not be empty. The number returned stays valid until
// UnregisterLookup, also across a Deactivate.
std::int32_t DataSource::RegisterLookup(const std::vector<std::string>& SourceFields,
                                        const std::string& TargetViewID,
                                        std::int32_t TargetViewOrder,
                                        const std::vector<std::string>& TargetFields,
                                        const std::string& TargetLookupField) {
  RequireActive("RegisterLookup");
  if (SourceFields.size() != TargetFields.size() || SourceFields.empty()) {
    Raise(kErrInvalidCall, name(), "RegisterLookup: the field lists differ");
  }
  const std::int32_t cookie = next_cookie_++;
  lookups_[cookie] = {SourceFields, TargetViewID, TargetViewOrder, TargetFields, TargetLookupField};
  return cookie;
}

// Takes the key values from the record current at this moment, so the same lookup follows the data
// source from record to record.
Value DataSource::GetLookupValue(std::int32_t Cookie) {
  auto it = lookups_.find(Cookie);
  if (it == lookups_.end()) Raise(kErrInvalidCall, name(), "GetLookupValue: no such lookup");
  std::vector<std::string> keys;
  for (const auto& s : it->second.source) keys.push_back(FieldValue(s).Text());
  return GetLookupValueOf(Cookie, keys);
}

// Opens the target view, sets its order, puts the key values in the order they were registered and
// reads. A step that fails, or a record that is not there, gives an empty value. An unknown lookup
// or a wrong number of keys raises. The steps do not go through Call, so LastReturnCode keeps the
// status of the screen's own last operation.
Value DataSource::GetLookupValueOf(std::int32_t Cookie, const std::vector<std::string>& keys) {
  auto it = lookups_.find(Cookie);
  if (it == lookups_.end()) Raise(kErrInvalidCall, name(), "GetLookupValue: no such lookup");
  const Lookup& l = it->second;
  if (keys.size() != l.target.size()) Raise(kErrInvalidCall, name(), "GetLookupValue: the key count differs");
  // The lookup's own messages are not the screen's.
  Value answer;
  client::View target;
  Quiet([&] {
    client::Outcome o = client_->Open(l.view_id, &target);
    if (!o.ok()) return o;
    QmRequest order{};
    order.operation = QM_OP_ORDER;
    order.word3 = l.order;
    if (!(o = target.Send(order)).ok()) return o;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (!(o = target.Put(l.target[i], keys[i], false)).ok()) return o;
    }
    std::string text;
    // Only status 0 counts as found here; a not-found answer leaves the value empty.
    if ((o = target.Run(QM_OP_READ)).status == 0 && (o = target.Get(l.field, &text)).ok()) {
      answer = text;
    }
    target.Close();
    return o;
  });
  return answer;
}

void DataSource::UnregisterLookup(std::int32_t Cookie) { lookups_.erase(Cookie); }

}  // namespace host::ui
