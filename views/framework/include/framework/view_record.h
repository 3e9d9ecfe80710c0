// Another view's record, as a view's own code writes and reads it: the
// record of a view open on one of the caller's slots, its fields named by
// their number (the constants of the other view's layout.h) or by their
// name, its values in the forms records hold.
//
// Values go in and come out as the records hold them: texts blank-padded to
// the field's size (and cut to it), packed decimals and dates, 16- and
// 32-bit integers. A field's type and size come from the other view
// (FieldInfo); a ViewFields table reads them once per instance, so that a
// writer naming hundreds of fields per record asks for each only once.
//
// A field the view does not have answers vs::kBadField (puts) or an empty
// value (gets): a layout that lost a field is a failure of the writer,
// never a silently shifted value. Every call answers the other view's
// status after the host's hand-back and changes nothing of the caller.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/core/date_time.h"
#include "host/core/decimal.h"
#include "host/core/status.h"
#include "host/runtime/request.h"

namespace qm::framework {

using host::Status;

// A field of another view: its number, type, size and decimals (id 0: the
// view has no such field).
struct FieldShape {
  std::int32_t id = 0;
  std::int16_t type = 0, size = 0, decimals = 0;
};

// A field named by its number or by its name. Names are the exposed names
// of the other view (FieldByIndex), at most ten characters.
class FieldKey {
 public:
  constexpr FieldKey(std::int32_t id) : id_(id) {}  // NOLINT: a field number is a key
  constexpr FieldKey(std::string_view name) : name_(name) {}  // NOLINT
  constexpr FieldKey(const char* name) : name_(name) {}  // NOLINT
  FieldKey(const std::string& name) : name_(name) {}  // NOLINT

  bool by_name() const { return id_ == 0; }
  std::int32_t id() const { return id_; }
  std::string_view name() const { return name_; }

 private:
  std::int32_t id_ = 0;
  std::string_view name_;
};

// The exposed fields of one open view, read from it once: by name at the
// first look-up by name (FieldCount, FieldByIndex, FieldInfo of every
// field), by number at each field's first look-up (its FieldInfo). Keep one
// per instance for as long as the instance is open.
class ViewFields {
 public:
  explicit ViewFields(QmViewHandle view) : view_(view) {}
  ViewFields(const ViewFields&) = delete;
  ViewFields& operator=(const ViewFields&) = delete;

  QmViewHandle view() const { return view_; }
  // The field's shape; id 0 when the view has no field of that name or
  // number.
  FieldShape Find(std::string_view name) const;
  FieldShape Find(std::int32_t id) const {
    // A number asked before answers from the table at once.
    const auto at = static_cast<std::size_t>(id);
    if (id > 0 && at < known_.size() && known_[at] != 0) return by_id_[at];
    return FindById(id);
  }

 private:
  void ReadNames() const;
  FieldShape FindById(std::int32_t id) const;

  // Looked up by a name's view: a writer names hundreds of fields per
  // record, none of them copied into a string to be found.
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const {
      return std::hash<std::string_view>{}(name);
    }
  };
  // The names last found, by where their text lies: a writer names the
  // same fields by the same texts (literals, or a list it keeps) record
  // after record, and a hit costs a compare instead of a hash. The text is
  // compared too, so a name at an address another name used is still
  // found for what it says. Made at the first look-up by name.
  static constexpr std::size_t kRememberedLength = 16;
  static constexpr std::size_t kRemembered = 256;
  struct Remembered {
    const char* at = nullptr;
    std::uint32_t size = 0;
    char text[kRememberedLength] = {};
    FieldShape shape;
  };
  FieldShape FindByName(std::string_view name) const;

  QmViewHandle view_;
  mutable std::unique_ptr<std::array<Remembered, kRemembered>> remembered_;
  mutable bool names_read_ = false;
  mutable std::unordered_map<std::string, FieldShape, NameHash, std::equal_to<>> by_name_;
  // By number, for the numbers below kDirect; the rest asks each time.
  static constexpr std::int32_t kDirect = 1024;
  mutable std::vector<FieldShape> by_id_;
  mutable std::vector<std::uint8_t> known_;
};

// The getters of a record of another view, over the record's field shapes
// (its Shape) and the values it fetches (FetchValue: a Get of the view, or
// a value read before): ViewRecord and RecordRead answer alike.
template <class Record>
class FieldGetters {
 public:
  // The field's text as stored (blank-padded to its size; blank when the
  // Get fails).
  std::string Raw(FieldKey field) const;
  // Without trailing blanks; a number field (decimal or integer) as its
  // digits.
  std::string Text(FieldKey field) const;
  // 0 when the Get fails or the field is not of that size; I32 also reads
  // a 16-bit field.
  std::int16_t I16(FieldKey field) const;
  std::int32_t I32(FieldKey field) const;
  // A decimal field, or an integer field as a whole number; zero when the
  // Get fails.
  host::core::Decimal Dec(FieldKey field) const;
  host::core::Date Day(FieldKey field) const;
};

// The record of another open view. Light to copy: a view pair and the
// fields table it shares (none: every look-up asks the view, and fields go
// by number only).
class ViewRecord : public FieldGetters<ViewRecord> {
 public:
  ViewRecord() = default;
  explicit ViewRecord(QmViewHandle view, const ViewFields* fields = nullptr)
      : view_(view), fields_(fields) {}

  QmViewHandle view() const { return view_; }
  bool open() const { return view_.instance != 0; }
  FieldShape Shape(FieldKey field) const;
  bool Has(FieldKey field) const { return Shape(field).id != 0; }
  // A Get of field `f` into `out` (`size` bytes).
  Status FetchValue(const FieldShape& f, void* out, std::int32_t size) const;

  // Integers go in the field's width (a 32-bit value into a 16-bit field is
  // narrowed, a 16-bit value widened); an integer into a decimal field
  // goes in as a decimal. A decimal into a text field goes in as its whole
  // digits zero-filled to the field's width; into an integer field as its
  // rounded whole value.
  Status PutText(FieldKey field, std::string_view text, bool verify = false) const;
  Status PutI16(FieldKey field, std::int16_t value, bool verify = false) const;
  Status PutI32(FieldKey field, std::int32_t value, bool verify = false) const;
  Status PutDec(FieldKey field, const host::core::Decimal& value, bool verify = false) const;
  Status PutDay(FieldKey field, host::core::Date value, bool verify = false) const;
  // The instance mode (the framework's pseudo field, instance.h kMode...).
  Status Mode(std::int16_t mode, bool verify = false) const;

  // `to` of this record takes the value of `from` of `source` as stored
  // (texts re-padded to this field's size; decimals of another size or
  // scale converted; other types must agree in size).
  Status CopyFrom(const ViewRecord& source, FieldKey from, FieldKey to,
                  bool verify = false) const;
  // The same-named fields, in order; stops at the first failure.
  Status CopySame(const ViewRecord& source, std::initializer_list<std::string_view> names,
                  bool verify = false) const;
  // Fields `prefix`1..5`suffix` (e.g. "TXAMT", "RC" gives TXAMT1RC..).
  Status CopyNumbered(const ViewRecord& source, std::string_view prefix,
                      std::string_view suffix, bool verify = false) const;
  // `to` of this record takes the value `value` (s.size bytes, with room for
  // d.size) that field `s` of another view held, as CopyFrom puts it.
  Status PutCopied(FieldShape s, FieldShape d, std::uint8_t* value, bool verify) const;

 private:
  friend class RecordFill;
  // Each Put as its value goes to the view: `sink(id, bytes, size, verify)`
  // sends it (or keeps it for a block) and answers its status; a value
  // refused before any request answers that refusal without the sink.
  template <class Sink>
  Status EncodeText(FieldKey field, std::string_view text, bool verify, Sink& sink) const;
  template <class Sink>
  Status EncodeI16(FieldKey field, std::int16_t value, bool verify, Sink& sink) const;
  template <class Sink>
  Status EncodeI32(FieldKey field, std::int32_t value, bool verify, Sink& sink) const;
  template <class Sink>
  Status EncodeDec(FieldKey field, const host::core::Decimal& value, bool verify, Sink& sink) const;
  template <class Sink>
  Status EncodeDay(FieldKey field, host::core::Date value, bool verify, Sink& sink) const;
  template <class Sink>
  Status EncodeCopied(FieldShape s, FieldShape d, std::uint8_t* value, bool verify,
                      Sink& sink) const;

  QmViewHandle view_{};
  const ViewFields* fields_ = nullptr;
};

// Field pairs of two views named once and resolved at the first copy
// between two open views (again when either record is another view's):
// a writer copying dozens of fields per record asks for no name again and
// reads the source's values in one request. Keep one per run (not shared
// between sessions).
class CopyMap {
 public:
  CopyMap() = default;
  // Pairs (source name, target name), or the same names on both sides.
  explicit CopyMap(std::vector<std::pair<std::string, std::string>> names);
  static CopyMap Same(const std::vector<std::string>& names);

  // `to` takes each named field of `from` in order, as ViewRecord::CopyFrom
  // takes them one by one (each put its own request, with its checks);
  // stops at the first failure and answers it. The source's values are read
  // before the first put: `from` must be another view than `to` (the same
  // view is copied field by field).
  Status Copy(const ViewRecord& to, const ViewRecord& from, bool verify = false);

 private:
  friend class RecordFill;
  void Resolve(const ViewRecord& to, const ViewRecord& from);
  // Resolved for this pair (again when either is another view's).
  void ResolveFor(const ViewRecord& to, const ViewRecord& from);

  std::vector<std::pair<std::string, std::string>> names_;
  QmViewHandle from_view_{0, 0}, to_view_{0, 0};
  bool resolved_ = false;
  // Up to the first field either view lacks (bad_ names its place).
  std::vector<FieldShape> from_, to_;
  std::size_t bad_ = 0;
  std::vector<std::int32_t> ids_, sizes_;
  std::vector<std::uint8_t> read_, values_;
};

// Fields of another open view read whole: Read asks for the fields listed
// in one BlkGet, and the getters then answer as the ViewRecord getters of
// the same names would have answered at that moment, from the values read.
// A field not listed (and every field when the read failed) is asked of the
// view as ViewRecord asks it. Read again after the view's record changes.
// The search among the fields read is linear: a few dozen fields at most.
class RecordRead : public FieldGetters<RecordRead> {
 public:
  void Read(const ViewRecord& from, std::initializer_list<FieldKey> fields);
  void Read(const ViewRecord& from, const std::vector<std::string>& names);
  const ViewRecord& record() const { return from_; }
  FieldShape Shape(FieldKey field) const { return from_.Shape(field); }
  // The value read of `f` when it was read in that size, else a Get.
  Status FetchValue(const FieldShape& f, void* out, std::int32_t size) const;

 private:
  // Whether the fields of `keys` are those of the last read of the same
  // view, so that their shapes and places stand (the list kept in keys_).
  template <class Keys>
  bool SameList(const ViewRecord& from, const Keys& keys);
  void Begin(const ViewRecord& from);
  // Room for the lists of `fields` fields, so that Add does not grow them.
  void Reserve(std::size_t fields);
  void Add(FieldKey field);
  void Finish();

  ViewRecord from_;
  bool read_ = false;
  // The list last read, as given: the names of a list by name are kept
  // with it (a name's view could point at a text that is gone).
  std::vector<std::int32_t> key_ids_;
  std::vector<std::string> key_names_;
  std::vector<std::int32_t> ids_, sizes_;
  std::vector<std::size_t> at_;
  std::vector<std::uint8_t> values_;
  // Where the search for a field read begins: after the one found last
  // (getters mostly ask in the order read).
  mutable std::size_t next_ = 0;
};

// A whole set of field values for one open view, put in one request: each
// value goes in as the ViewRecord put of the same name would put it (its
// conversion, the view's Put with every check and put hook, in the order
// added), and the first that fails ends the fill with that Put's answer,
// nothing after it put. What it saves is the requests: every value goes to
// the view in one BlkPut whose fields each run as their own Put there
// (kBlkPutEach), and the values copied from another view are read in one
// BlkGet per view before the first put. A source must therefore be a view
// the target's puts do not change (another view's record: a batch row
// copied into a transaction row); a value copied from the target itself is
// read where it stands in the order, after the puts before it. When a
// source's BlkGet fails, the fill runs one request at a time instead, so
// that the failure answered is the one field-by-field calls answer.
//
// Keep one per writer and Reset it for each record: its lists keep their
// room from record to record.
class RecordFill {
 public:
  RecordFill() = default;
  explicit RecordFill(const ViewRecord& to) { Reset(to); }

  // Empties the fill for a record of `to`.
  void Reset(const ViewRecord& to);
  const ViewRecord& target() const { return to_; }
  bool empty() const { return steps_.empty(); }

  RecordFill& Text(FieldKey field, std::string_view text, bool verify = false);
  RecordFill& I16(FieldKey field, std::int16_t value, bool verify = false);
  RecordFill& I32(FieldKey field, std::int32_t value, bool verify = false);
  RecordFill& Dec(FieldKey field, const host::core::Decimal& value, bool verify = false);
  RecordFill& Day(FieldKey field, host::core::Date value, bool verify = false);
  // `to` takes `from` of `source`, as ViewRecord::CopyFrom.
  RecordFill& Copy(const ViewRecord& source, FieldKey from, FieldKey to, bool verify = false);
  // The same-named fields of `source`, in order.
  RecordFill& Same(const ViewRecord& source, std::initializer_list<std::string_view> names,
                   bool verify = false);
  // `to` takes `value` (from.size bytes), the value field `from` of another
  // view held when it was read, as Copy puts a value it reads.
  RecordFill& Held(FieldShape from, const std::uint8_t* value, FieldKey to, bool verify = false);
  // The fields of `map` from `source`, as its Copy would copy them, by the
  // names it resolved once for this pair of views.
  RecordFill& Map(CopyMap& map, const ViewRecord& source, bool verify = false);

  // Puts what was added, in order, and empties the fill. Answers the first
  // failure, or the status of the last put (0 for an empty fill).
  Status Put();

 private:
  enum class Kind : std::uint8_t { kValue, kCopy, kRefused };
  struct Step {
    Kind kind = Kind::kValue;
    bool verify = false;
    Status refused = 0;       // kRefused: the refusal
    std::int32_t id = 0;      // kValue: the field put
    std::int32_t size = 0;    // kValue: the value's size
    std::size_t at = 0;       // kValue: the value in values_; kCopy: the read value in read_
    int source = -1;          // kCopy: the source in sources_ (-1: the target itself)
    FieldShape from, to;      // kCopy
  };
  struct Source {
    ViewRecord record;
    std::vector<std::int32_t> ids, sizes;
    std::size_t length = 0;  // the sizes' sum
    std::size_t at = 0;      // its values in read_
  };
  // The sink that keeps a put for the block.
  struct Keep;

  RecordFill& Add(Status refused);
  void AddCopy(const ViewRecord& source, FieldShape from, FieldShape to, bool verify);
  // The copies of `count` fields of one source, pairs from[i] to to[i].
  void AddCopies(const ViewRecord& source, const FieldShape* from, const FieldShape* to,
                 std::size_t count, bool verify);
  bool ReadSources();
  Status PutOneByOne();
  Status Flush(Status last);

  ViewRecord to_;
  std::vector<Step> steps_;
  // The values put, the first values_used_ bytes of values_ (its room
  // kept from record to record), and the values read from the sources.
  std::vector<std::uint8_t> values_, read_;
  std::size_t values_used_ = 0;
  std::vector<Source> sources_;
  std::size_t sources_used_ = 0;
  // The block being gathered.
  std::vector<std::int32_t> block_ids_, block_sizes_;
  // The block's values, its first block_used_ bytes: the room is kept from
  // block to block, each value copied into it in place.
  std::vector<std::uint8_t> block_;
  std::size_t block_used_ = 0;
  bool block_verify_ = false;
};

// The fields tables of the views a writer holds by their pairs, each read
// once: Of gives the record of a view with its table (an empty record for
// an empty pair). Keep it as long as the views stay open.
class FieldTables {
 public:
  FieldTables() = default;
  // A copy holds no tables: it reads its own at its first use (records
  // taken from the copied object stay that object's).
  FieldTables(const FieldTables&) {}
  FieldTables& operator=(const FieldTables&) {
    tables_.clear();
    return *this;
  }
  FieldTables(FieldTables&&) = default;
  FieldTables& operator=(FieldTables&&) = default;

  ViewRecord Of(QmViewHandle view);

 private:
  std::vector<std::unique_ptr<ViewFields>> tables_;
};

// The record of the view on one of the instance's slots, with a fields
// table kept for the slot while the same view stays open on it (an empty
// record when the slot is not open; opens nothing): a stand-alone slot
// (standalone_slots.h) or a composed one (slots.h ComposedPair).
struct Instance;
ViewRecord SubviewRecord(Instance& in, int slot);
ViewRecord ComposedRecord(Instance& in, int slot);

}  // namespace qm::framework
