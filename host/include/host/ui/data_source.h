// The host's data source control: one view bound by roto ID, opened with a
// program name, a session and a database link when `Active` is set, and
// driven through the members screens (and the wrapper that publishes them)
// call by name.
//
// Operations run through the view client (host/client). A view status that
// is an error raises kErrViewBase + status with the operation named in the
// description; "not found" and "no more records" are not errors: the
// member answers False. What the view posts stays on the session's error
// list (the data source's client leaves the list alone), so the screen
// shows it with the error display; a text the client refused is posted
// there too. Fields are looked up once while the data source stays active:
// a get or put sends the view that one request.
//
// Events, raised on the UI thread inside the member that causes them:
//   OnKeyChanging / OnRecordChanging (eReason, pStatus by reference, pField,
//     pMultipleFields) before the operation; a handler that sets pStatus to
//     anything but 0 cancels it: the view is not called, no changed event
//     follows, and the member answers as for an operation not done.
//   OnKeyChanged / OnRecordChanged (eReason, pField, pMultipleFields) after.
//   OnActivate (bActive).
// The reason of each operation is in the table kReasons (host/ui/README.md);
// key events come only for reasons that move to another record (0, 5, 6, 9,
// 11, 13) and for a put of a field of the current key. FireOnKeyChanged and
// its three twins switch one event each off; SetFireEvents(False) all four.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/client/client.h"
#include "host/ui/control.h"

namespace host::services {
class Session;
}

namespace host::ui {

// A failed view operation raises this number plus the view's status.
inline constexpr std::int32_t kErrViewBase = -2147221504;  // 0x80040000

// Reasons of the data source's events.
enum Reason : std::int32_t {
  kReasonInit = 0,        // a new record was initialised (Init, RecordClear, RecordGenerate)
  kReasonInsert = 1,
  kReasonDelete = 2,
  kReasonUpdate = 3,
  kReasonPost = 4,        // revisions posted
  kReasonRead = 5,        // a record located by its key
  kReasonNext = 6,        // the next record (Fetch, GoNext, FilterFetch)
  kReasonField = 7,       // one field put
  kReasonCancel = 8,      // the record put back as stored (Cancel)
  kReasonPrevious = 9,    // the previous record (GoPrev)
  kReasonFields = 10,     // several fields put at once (BlkPut)
  kReasonEnd = 11,        // the first or last record (GoTop, GoBottom)
  kReasonPosition = 13,   // a record reached by number or bookmark
  kReasonProcess = 14,    // the view's Process ran
  kReasonSelection = 19,  // a new browse or selection was set
};
// Whether a changed event's reason says another record was brought into
// the data source (read, next, cancel, previous, first or last, position).
bool RecordBroughtIn(std::int32_t reason);

// One row per data-source operation: its reason and whether it moves to
// another record (key events).
struct ReasonRow {
  const char* operation;
  std::int32_t reason;
  bool key;
};
extern const std::vector<ReasonRow> kReasons;
std::int32_t ReasonOf(std::string_view operation);

// The field numbers of key `order` of an open view; empty when the view
// cannot say (*outcome, when given, holds why).
// *key_name, when given, receives the key's name.
std::vector<std::int32_t> KeyFieldNumbers(client::View& view, std::int32_t order,
                                          client::Outcome* outcome = nullptr,
                                          std::string* key_name = nullptr);

struct DSField {
  std::string name;
  std::int32_t id = 0;
  core::FieldType type = core::FieldType::kText;
  int size = 0;
  int decimals = 0;
  std::string description;  // UTF-8
  // The per-field notification switch screens set on every field after
  // activation. Stored only: every put raises its events whatever it holds.
  bool notify = false;
};

// A key of the view: its name, its number (the Order that selects it) and
// the names of its fields in segment order.
struct DSKey {
  std::string name;  // UTF-8
  std::int32_t order = 0;
  std::vector<std::string> fields;
};

class DataSource;

// The data source's field collection (Fields): the fields the view exposes,
// in the view's order. Item takes a whole number as a 1-based position and
// a text as Field does (a name, or a field number as text); a position out
// of range raises kErrNoSuchItem. Each field is one object while the data
// source stays active, whichever way it was reached.
class DSFields {
 public:
  explicit DSFields(DataSource& data_source) : ds_(&data_source) {}
  std::int32_t Count() const;
  DSField& Item(const Value& vntIndexKey) const;

 private:
  DataSource* ds_;
};

// The data source's key collection (Keys): the view's keys in key order.
// Item takes a whole number as a 1-based position (Order + 1) and a text as
// a key's name compared without regard to case; no such key raises
// kErrNoSuchItem.
class DSKeys {
 public:
  explicit DSKeys(DataSource& data_source) : ds_(&data_source) {}
  std::int32_t Count() const;
  const DSKey& Item(const Value& vntIndexKey) const;

 private:
  DataSource* ds_;
};

// A field's presentation: ' ' none, 'M' a mask, 'L' a list of values.
struct DSPresentation {
  char kind = ' ';
  std::string mask;
  std::vector<std::pair<std::int16_t, std::string>> list;
};

class DataSource : public Control {
 public:
  DataSource(Form* form, std::string name, int index, Control* container);
  ~DataSource() override;

  // What the screen sets before Active: the session and database link
  // (DSSession, DBLink), besides the properties ViewID and ProgramName.
  void SetSession(services::Session* session, runtime::LinkHandle link);
  services::Session* session() const { return session_; }
  runtime::LinkHandle link() const { return link_; }
  client::View& view() { return view_; }
  // The view (the View property): none while the data source is inactive.
  client::View* ActiveView() { return active() ? &view_ : nullptr; }
  // The client the data source opened its view with (null while inactive).
  client::Client* client() const { return client_.get(); }

  // Controls showing this data source's fields: told after every changed
  // event (and at activation) to show the record again.
  class Bound {
   public:
    virtual ~Bound() = default;
    virtual void RecordShown() = 0;
    // The data source is being destroyed: forget it.
    virtual void DataSourceGone() = 0;
  };
  void AddBound(Bound* bound) { bound_.push_back(bound); }
  void RemoveBound(Bound* bound);
  bool active() const { return view_.is_open(); }

  // Records.
  void Init();
  void RecordClear();
  void RecordGenerate(bool bInsert);
  bool Read();
  bool ReadLock();
  // Insert and Delete answer False when a record-changing handler
  // cancelled them.
  bool Insert();
  void Update();
  bool Delete();
  void Post();
  void Cancel();
  void Process();
  void Verify();
  void UnLockView();
  bool Exists();
  bool Dirty();
  std::int32_t LastReturnCode() const { return last_status_; }

  // Navigation over the current browse (BrowseFilter, in key order).
  void Browse(const std::string& bstrFilter, bool Ascending);
  bool Fetch();
  bool FetchLock();
  bool GoTop();
  bool GoBottom();
  bool GoNext();
  bool GoPrev();
  bool GoToRecordNumber(std::int32_t lRecordNumber);
  // The current record's number in the browse (0: not known). After
  // GoBottom it is counted when first asked for.
  std::int32_t RecordNumber() const;
  // A bookmark is the current record's key: the current Order and the
  // values of its key fields (as text). Going back to one is one keyed
  // read, wherever the record stands in the browse; a record deleted since
  // answers False (the view's not-found), never another record. A whole
  // number is taken as a record number (GoToRecordNumber). A bookmark of
  // another Order, or a text that is no bookmark, raises kErrInvalidCall.
  Value RecordBookMark();
  bool GoToBookMark(const Value& pBookMark);
  // Reads on from a bookmark's key: the record that follows it in the
  // current browse (in the browse's direction), found by a seek from the
  // key instead of a walk from the top, wherever the record stands and
  // whatever was read since: one seek for each key segment the browse
  // leaves free at most, one where the next record shares the key's
  // leading segments. `number` is the bookmark's record number in
  // the browse: RecordNumber becomes the one after it and GoNext fetches on
  // from there. A record inserted after the bookmark since is read; one
  // deleted is not. False when no record follows (the current record stays).
  // Raises as GoToBookMark for a text that is no bookmark of the Order.
  // Under an order whose key may repeat (see KeyIsUnique) the records of an
  // equal key are passed over too.
  bool GoPastBookMark(const Value& pBookMark, std::int32_t number);
  // The number of records of the current browse up to and including the
  // bookmark's key: its record number while it is there. One count; the
  // current record stays. -1 for a text that is no bookmark of the Order.
  std::int32_t CountToBookMark(const Value& pBookMark);
  // Reads back from a bookmark's key: the records before it in the current
  // browse, the nearest first, each made the current record in turn and
  // `each` called on it until it answers false or `wanted` were read; one
  // seek per key segment the browse leaves free at most, as GoPastBookMark.
  // Answers the records read. Afterwards the record number is not known
  // and GoNext walks from the top. Raises as GoPastBookMark.
  int ReadBackFrom(const Value& pBookMark, int wanted, const std::function<bool()>& each);
  void ResetRecordNumbers() { record_number_ = 0; }
  // Order and Browse in one: the filter and direction become BrowseFilter
  // and BrowseAscending.
  void FilterSelect(const std::string& bstrFilter, bool Ascending, std::int32_t lOrder,
                    std::int32_t origin);
  bool FilterFetch(bool bLock);
  // The number of records the filter selects under key order `lOrder` (a
  // key the view has; another raises kErrInvalidCall). The current record
  // and RecordNumber stay; a later GoNext walks to the next record number.
  std::int32_t FilterCount(const std::string& bstrFilter, std::int32_t lOrder);
  void FilterDelete(const std::string& bstrFilter, std::int32_t strictness);
  void TableEmpty();
  void RevisionCancel(std::int32_t level);
  void RevisionPost(std::int32_t level);
  bool RevisionExists(std::int32_t level);
  bool RevisionUnposted(std::int32_t level);

  // Fields by name or by number.
  DSField& Field(std::string_view name_or_number);
  DSFields Fields() { return DSFields(*this); }
  // The field at a 0-based position among the view's fields without the
  // audit fields (AUDTDATE, AUDTTIME, AUDTUSER, AUDTORG); a position out of
  // range raises kErrNoSuchItem.
  DSField& FieldAt(std::int32_t position);
  DSKeys Keys() { return DSKeys(*this); }
  // The field objects of several fields at once, in the order asked.
  std::vector<DSField*> BlkGetFields(const std::vector<std::string>& FieldIDs);
  Value FieldValue(std::string_view name_or_number);
  // Reads the current record's texts of several fields (an empty name: an
  // empty text) in one view call, the fields found at its first read and
  // kept for every record it reads while the data source stays open on its
  // view (a grid reading its rows).
  class LineReader {
   public:
    // The fields' texts; with `bookmark`, the current record's
    // RecordBookMark too (the browse's order as it was at the reader's
    // first bookmark), its key read in the same call.
    std::vector<std::string> Read(Value* bookmark = nullptr) const;

   private:
    friend class DataSource;
    DataSource* ds_ = nullptr;
    std::vector<std::string> names_;
    mutable bool found_ = false, keys_found_ = false;
    // The fields read (the names' and, once a bookmark was asked for, the
    // key's after them) and where each name's text comes from (-1: none).
    mutable std::vector<const client::Field*> fields_;
    mutable std::vector<int> of_name_;
    mutable std::size_t key_at_ = 0;
    mutable std::int32_t order_ = 0;
    mutable std::vector<std::string> texts_;
  };
  LineReader Reader(const std::vector<std::string>& names);
  // Reads that are the data source's own business (a grid reading its
  // rows): no events while it lasts, and the controls bound to the data
  // source told once when it ends (if a record was brought in) instead of
  // at every record read. Events are on again afterwards.
  class QuietReads {
   public:
    explicit QuietReads(DataSource& data_source);
    ~QuietReads();
    QuietReads(const QuietReads&) = delete;
    QuietReads& operator=(const QuietReads&) = delete;

   private:
    DataSource& ds_;
  };
  // Put with verification (or without): raises reason 7 with the field.
  // False when a handler cancelled it.
  bool Put(std::string_view name_or_number, const Value& value, bool verify = true);
  // Several fields at once: reason 10 with the first field.
  void BlkPut(const std::vector<std::string>& FieldIDs, const std::vector<Value>& pValues,
              bool Verify);
  std::vector<Value> BlkGet(const std::vector<std::string>& FieldIDs);
  DSPresentation Presentation(std::string_view name_or_number);
  // An amount field's value as display text with a currency's decimals
  // (rounded half away from zero, or filled with zeros): a leading minus,
  // no grouping ("-1234.57"). A field that is not a decimal one, or a
  // currency the company does not have, raises kErrInvalidCall.
  std::string FormatAmount(std::string_view name_or_number, std::string_view currency);
  // The names of the fields of key `order` (the current Order when -1).
  std::vector<std::string> KeyFields(std::int32_t order = -1);
  // Key `order` (0-based) with its name and fields.
  const DSKey& Key(std::int32_t order);
  std::int32_t KeyCount();
  // True when key `order`'s values identify one record: key 0, or a key
  // holding every field of key 0. Another key may repeat its values.
  bool KeyIsUnique(std::int32_t order);

  // Composition with partners in slot order (null for an empty slot).
  void Compose(const std::vector<DataSource*>& partners);
  std::string ComposeViewIDs() const;
  // The same view IDs one to a slot (an empty text for an empty slot).
  std::vector<std::string> ComposeViewIDsArray() const;
  // The roto IDs of the view's composition slots, in slot order: what
  // Compose's partners are expected to be (empty for a view that composes
  // with none).
  std::vector<std::string> CompositeNames();
  DataSource* GetComposedView(const std::string& bstrName) const;

  // Lookups: the value of a target view's field found by this view's
  // fields; empty when the target has no such record.
  std::int32_t RegisterLookup(const std::vector<std::string>& SourceFields,
                              const std::string& TargetViewID, std::int32_t TargetViewOrder,
                              const std::vector<std::string>& TargetFields,
                              const std::string& TargetLookupField);
  Value GetLookupValue(std::int32_t Cookie);
  // The same lookup by values given in the source fields' order instead of
  // the current record's (a grid's row that is not the current record).
  Value GetLookupValueOf(std::int32_t Cookie, const std::vector<std::string>& keys);
  void UnregisterLookup(std::int32_t Cookie);

  void SetFireEvents(bool FireEvents) { fire_events_ = FireEvents; }

  // A new data source on the same form (named NAME$n) with the same view,
  // session, link and program name; CloneEx activates it when asked.
  DataSource& Clone() { return CloneEx(false); }
  DataSource& CloneEx(bool Activate);
  // Init that keeps the values of the primary key's fields (reason 0).
  void InitPrimaryKeyFields(const Value& Bookmark);
  // The instance flags and prefetch count are stored; the lookup is the
  // same as RegisterLookup's.
  std::int32_t RegisterLookupInstance(const std::vector<std::string>& SourceFields,
                                      const std::string& TargetViewID,
                                      std::int32_t TargetViewOrder,
                                      const std::vector<std::string>& TargetFields,
                                      const std::string& TargetLookupField) {
    return RegisterLookup(SourceFields, TargetViewID, TargetViewOrder, TargetFields,
                          TargetLookupField);
  }
  // The property filter is not kept apart here: nothing to reload.
  bool ReloadPropertyFilter() { return true; }

 protected:
  void Changed(std::string_view property_upper) override;
  // LastReturnCode, RecordNumber, RecordBookMark and ComposeViewIDs read
  // what the data source holds now; Exists and Dirty ask the view.
  bool Computed(std::string_view property_upper, Value* value) const override;

 private:
  struct Lookup {
    std::vector<std::string> source;
    std::string view_id;
    std::int32_t order = 0;
    std::vector<std::string> target;
    std::string field;
  };

  void Activate();
  void Deactivate();
  void RequireActive(const char* operation) const;
  // A field of the current key (none in a view without keys).
  bool IsKeyField(const std::string& field);
  // Raises the changing events; false when a handler cancelled.
  bool Changing(std::int32_t reason, bool key, const std::string& field);
  void ChangedEvents(std::int32_t reason, bool key, const std::string& field);
  // The view's field behind Field (looked up once while active).
  const client::Field& ViewField(std::string_view name_or_number);
  // Runs a view call, its messages left on the session's error list; raises
  // on an error status. Answers the status.
  client::Outcome Call(const char* operation, const std::function<client::Outcome()>& call);
  // The generic shape of an operation: events around one view call.
  bool Run(const char* operation, const std::string& field,
           const std::function<client::Outcome()>& call, bool found_answer = false);
  // Runs a client call that is the data source's own business: what it
  // posts is dropped from the session's error list.
  client::Outcome Quiet(const std::function<client::Outcome()>& call);
  client::Outcome Walk(std::int32_t to);  // fetches from the start to record `to`
  // A bookmark's key values; false when the text is no bookmark of the
  // current Order.
  bool DecodeOwnBookMark(const Value& bookmark, std::vector<std::string>* values);
  // The first key segment the browse leaves free (below the last segment).
  int FirstFreeSegment();
  // Browses and fetches the first record after the key `values` in the
  // browse's direction, from key segment `level` up (see GoPastBookMark).
  // `backward`: the records before the key instead (ReadBackFrom).
  // Whether the record of key `values` is the browse's last in its
  // direction under a unique key: the browse the other way, its first
  // record's key compared (one seek). The view's browse is that one after.
  bool LastOfBrowse(const std::vector<std::string>& values);
  client::Outcome SeekPast(const std::vector<std::string>& values, int level,
                           bool backward = false);
  // The record number, counted where GoBottom left it to be counted.
  std::int32_t KnownNumber();
  // How many leading segments of the current key the browse filter fixes
  // by equality (0 when it cannot tell): kept per filter and order.
  int FixedKeySegments(const std::string& filter, std::int32_t order);
  client::Outcome Send(std::int32_t operation, std::int32_t word2 = 0, std::int32_t word3 = 0,
                       void* p0 = nullptr, void* p1 = nullptr);

  services::Session* session_ = nullptr;
  runtime::LinkHandle link_ = 0;
  std::unique_ptr<client::Client> client_;
  client::View view_;
  friend class DSFields;
  std::map<std::int32_t, DSField> fields_;  // by field number: one object per field
  std::map<std::int32_t, client::Field> view_fields_;  // the client's field of each, by number
  std::map<std::string, std::int32_t, std::less<>> field_words_;  // upper-case word to number
  std::map<std::int32_t, DSKey> keys_;  // by order
  std::int32_t key_count_ = -1;  // not asked yet
  std::vector<DataSource*> composed_;
  std::vector<Bound*> bound_;
  std::map<std::int32_t, Lookup> lookups_;
  std::int32_t next_cookie_ = 1;
  int clones_ = 0;
  std::int32_t last_status_ = 0;
  // The current record's number; kCountedWhenAsked after GoBottom.
  static constexpr std::int32_t kCountedWhenAsked = -1;
  std::int32_t record_number_ = 0;
  bool fetch_continues_ = false;  // the view's browse stands after record_number_
  // The key segment the view's browse is bounded on after GoPastBookMark
  // (-1: the data source's own browse).
  int read_on_level_ = -1;
  // FixedKeySegments' last answer and the filter and order it was for.
  std::string fixed_filter_;
  std::int32_t fixed_order_ = -1;
  int fixed_segments_ = 0;
  bool fire_events_ = true;
  // QuietReads in force, and whether a record was shown meanwhile.
  int quiet_reads_ = 0;
  bool shown_held_ = false;
};

}  // namespace host::ui
