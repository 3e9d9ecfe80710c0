// Another view's record (view_record.h).
#include "framework/view_record.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/definition.h"
#include "framework/instance.h"
#include "framework/slots.h"
#include "framework/standalone_slots.h"
#include "framework/status_rules.h"
#include "host/core/field_type.h"
#include "host/core/text.h"
#include "host/runtime/subview_calls.h"

namespace qm::framework {

using host::core::Date;
using host::core::Decimal;
using host::core::FieldType;

namespace {

// Room for one name as SvFieldByIndex writes it. ReadNames measures at most kFieldNameSize
// characters of it, so that constant must not be larger than this one.
constexpr int kFieldNameBuffer = 16;

bool IsType(const FieldShape& f, FieldType t) { return f.type == static_cast<std::int16_t>(t); }
bool IsNumber(const FieldShape& f) {
  return IsType(f, FieldType::kDecimal) || IsType(f, FieldType::kInt16) ||
         IsType(f, FieldType::kInt32);
}
// Counts kBool, which IsNumber does not: Dec reads such a field through I32Of, while Text gives
// its trimmed bytes.
bool IsInteger(const FieldShape& f) {
  return IsType(f, FieldType::kInt16) || IsType(f, FieldType::kInt32) ||
         IsType(f, FieldType::kBool);
}

// Asks the view for type, size and decimals. A refusal, or a size of 0 or below, gives the empty
// shape with id 0, which the callers test as "no such field". A shape with an id therefore has a
// positive size and can size a buffer.
FieldShape AskShape(QmViewHandle view, std::int32_t id) {
  std::array<std::int16_t, 4> info{};
  if (IsError(SvFieldInfo(view, id, info.data())) || info[1] <= 0) return {};
  return {id, info[0], info[1], info[2]};
}

// Room for one field's value: on the stack for the sizes records hold,
// on the heap beyond them.
class ValueBuffer {
 public:
  explicit ValueBuffer(std::size_t size, std::uint8_t fill = 0) {
    // The size must be settled before data() is called, because data() picks the heap as soon as
    // large_ holds anything. 256 bytes still fit on the stack; 257 go to the heap.
    if (size > small_.size()) large_.resize(size);
    std::memset(data(), fill, size);
  }
  std::uint8_t* data() { return large_.empty() ? small_.data() : large_.data(); }

 private:
  std::array<std::uint8_t, 256> small_;
  std::vector<std::uint8_t> large_;
};

std::int32_t Verify(bool verify) { return verify ? 1 : 0; }

// Whether copying a value of shape `s` into a field of shape `d` writes into
// the value's buffer: a text copied into a longer text is padded in place,
// past the source's own bytes. Every other copy only reads the value.
bool CopyPads(const FieldShape& s, const FieldShape& d) {
  return IsType(d, FieldType::kText) && d.size > s.size;
}

// Both halves must agree: the same instance number under another library is another view.
bool SameView(QmViewHandle a, QmViewHandle b) {
  return a.library == b.library && a.instance == b.instance;
}

}  // namespace

// ---- ViewFields ----

void ViewFields::ReadNames() const {
  // Set before the view is asked, so a refused count is not asked for again; names then find the
  // empty shape.
  names_read_ = true;
  std::int32_t count = 0;
  if (IsError(SvFieldCount(view_, &count))) return;
  // The view numbers its fields from 1. A field it cannot tell is passed over and the rest are
  // still read.
  for (std::int32_t i = 1; i <= count; ++i) {
    char name[kFieldNameBuffer] = {};
    std::int32_t id = 0;
    if (IsError(SvFieldByIndex(view_, i, name, &id))) continue;
    const FieldShape f = Find(id);
    if (f.id == 0) continue;
    // Names are stored without their padding, so FindByName must be given the name unpadded.
    by_name_.emplace(host::core::Trimmed(std::string_view(name, strnlen(name, kFieldNameSize))),
                     f);
  }
}

FieldShape ViewFields::FindByName(std::string_view name) const {
  if (!names_read_) ReadNames();
  const auto it = by_name_.find(name);
  return it == by_name_.end() ? FieldShape{} : it->second;
}

FieldShape ViewFields::Find(std::string_view name) const {
  // A longer name would not fit the text kept in a remembered place, so it goes to the name table
  // each time.
  if (name.size() > kRememberedLength) return FindByName(name);
  if (!remembered_) remembered_ = std::make_unique<std::array<Remembered, kRemembered>>();
  // Two places per address (a pair), the one used last kept first.
  const auto where = reinterpret_cast<std::uintptr_t>(name.data()) + name.size();
  // The shift leaves the top 24 bits of the product; the remainder picks a pair and the factor 2
  // its first place. Remainder 3, for example, means places 6 and 7.
  const std::size_t pair = ((where * 0x9E3779B97F4A7C15u) >> 40) % (kRemembered / 2) * 2;
  Remembered* r = &(*remembered_)[pair];
  // Address and length alone do not identify a name, since a buffer can be filled again:
  // CopyNumbered builds its five names in one string, often at one address and of one length. The
  // characters are therefore compared too.
  const auto same = [&](const Remembered& e) {
    return e.at == name.data() && e.size == name.size() &&
           std::memcmp(e.text, name.data(), name.size()) == 0;
  };
  if (same(r[0])) return r[0].shape;
  if (same(r[1])) {
    std::swap(r[0], r[1]);
    return r[0].shape;
  }
  // The less recently used name of the pair is dropped. The move must come before r[0] is
  // overwritten. A name the view lacks is remembered as well, with its empty shape.
  r[1] = r[0];
  r[0].shape = FindByName(name);
  r[0].at = name.data();
  r[0].size = static_cast<std::uint32_t>(name.size());
  std::memcpy(r[0].text, name.data(), name.size());
  return r[0].shape;
}

FieldShape ViewFields::FindById(std::int32_t id) const {
  // Numbers outside 1 to kDirect - 1 are asked of the view each time, which bounds how far the
  // table indexed by number can grow.
  if (id <= 0 || id >= kDirect) return AskShape(view_, id);
  const auto at = static_cast<std::size_t>(id);
  if (at >= by_id_.size()) {
    by_id_.resize(at + 1);
    known_.resize(at + 1, 0);
  }
  // known_ marks that the view was asked, not that it has the field: an empty shape is kept too
  // and not asked for again. Place 0 stays unused.
  if (known_[at] == 0) {
    by_id_[at] = AskShape(view_, id);
    known_[at] = 1;
  }
  return by_id_[at];
}

// ---- ViewRecord ----

FieldShape ViewRecord::Shape(FieldKey field) const {
  // Names can be resolved through a fields table alone, so a record without one has no named
  // fields. By number it still works, at the cost of a request to the view for each shape.
  if (field.by_name()) return fields_ == nullptr ? FieldShape{} : fields_->Find(field.name());
  return fields_ == nullptr ? AskShape(view_, field.id()) : fields_->Find(field.id());
}

namespace {

// The getters' readings of a field of shape `f`, its value asked of
// `fetch.FetchValue(f, out, size)` (a Get of the view, or a copy read before).
template <class Fetch>
std::string RawOf(const FieldShape& f, const Fetch& fetch) {
  if (f.id == 0) return {};
  std::string out(f.size, ' ');
  // The result has the field's full width whenever the field exists: a failed fetch gives blanks,
  // not the empty text that stands for a missing field. A new string is built so that nothing the
  // fetch left in `out` shows.
  if (IsError(fetch.FetchValue(f, out.data(), f.size))) return std::string(f.size, ' ');
  std::replace(out.begin(), out.end(), '\0', ' ');
  return out;
}

// The size must be exactly 2. A missing field, another size and a failed fetch all read as 0, so
// the caller cannot tell them from a stored zero.
template <class Fetch>
std::int16_t I16Of(const FieldShape& f, const Fetch& fetch) {
  std::int16_t v = 0;
  if (f.id == 0 || f.size != 2 || IsError(fetch.FetchValue(f, &v, sizeof v))) return 0;
  return v;
}

template <class Fetch>
std::int32_t I32Of(const FieldShape& f, const Fetch& fetch) {
  if (f.id == 0) return 0;
  // A two-byte value is widened with its sign, so -5 stays -5. Sizes other than 2 and 4 read as 0.
  if (f.size == 2) return I16Of(f, fetch);
  std::int32_t v = 0;
  if (f.size != 4 || IsError(fetch.FetchValue(f, &v, sizeof v))) return 0;
  return v;
}

template <class Fetch>
Decimal DecOf(const FieldShape& f, const Fetch& fetch) {
  if (f.id == 0) return Decimal();
  // Integers go by their binary value and packed decimals through PackedRead with the field's
  // decimals. A field of another type gives a default Decimal without being fetched.
  if (IsInteger(f)) return Decimal::FromInt(I32Of(f, fetch));
  Decimal out;
  if (!IsType(f, FieldType::kDecimal)) return out;
  ValueBuffer buffer(f.size);
  if (IsError(fetch.FetchValue(f, buffer.data(), f.size))) return out;
  if (host::core::PackedRead(buffer.data(), f.size, f.decimals, &out) != 0) return Decimal();
  return out;
}

// A number goes through DecOf, so one that cannot be read gives the digits of a default Decimal
// and not an empty text. Other fields lose their padding.
template <class Fetch>
std::string TextOf(const FieldShape& f, const Fetch& fetch) {
  if (f.id == 0) return {};
  // A number field (a document's entry number) as its digits.
  if (IsNumber(f)) return DecOf(f, fetch).ToString();
  return host::core::Trimmed(RawOf(f, fetch));
}

template <class Fetch>
Date DayOf(const FieldShape& f, const Fetch& fetch) {
  Date out{};
  std::uint8_t buffer[5] = {};
  // The test is on the size, not the type: a date is read from exactly five bytes, and a field of
  // another size gives the empty date.
  if (f.id == 0 || f.size != 5 || IsError(fetch.FetchValue(f, buffer, 5))) return out;
  host::core::DateRead(buffer, &out);
  return out;
}

}  // namespace

// One request to the view per value. RecordRead has a FetchValue of the same form that answers
// from its block, which lets the readings above serve both.
Status ViewRecord::FetchValue(const FieldShape& f, void* out, std::int32_t size) const {
  return SvGet(view_, f.id, out, size);
}

// The getters are written once for both record kinds: the cast reaches the deriving class, which
// supplies Shape and FetchValue. FieldGetters<Record> must therefore be a base of that same
// Record, or the cast is invalid.
template <class Record>
std::string FieldGetters<Record>::Raw(FieldKey field) const {
  const Record& r = static_cast<const Record&>(*this);
  return RawOf(r.Shape(field), r);
}
template <class Record>
std::string FieldGetters<Record>::Text(FieldKey field) const {
  const Record& r = static_cast<const Record&>(*this);
  return TextOf(r.Shape(field), r);
}
template <class Record>
std::int16_t FieldGetters<Record>::I16(FieldKey field) const {
  const Record& r = static_cast<const Record&>(*this);
  return I16Of(r.Shape(field), r);
}
template <class Record>
std::int32_t FieldGetters<Record>::I32(FieldKey field) const {
  const Record& r = static_cast<const Record&>(*this);
  return I32Of(r.Shape(field), r);
}
template <class Record>
Decimal FieldGetters<Record>::Dec(FieldKey field) const {
  const Record& r = static_cast<const Record&>(*this);
  return DecOf(r.Shape(field), r);
}
template <class Record>
Date FieldGetters<Record>::Day(FieldKey field) const {
  const Record& r = static_cast<const Record&>(*this);
  return DayOf(r.Shape(field), r);
}

// The getters' bodies are in this source, so each record type that uses them needs its
// instantiation here, or its calls do not link.
template class FieldGetters<ViewRecord>;
template class FieldGetters<RecordRead>;

// ---- Record reads ----

void RecordRead::Begin(const ViewRecord& from) {
  from_ = from;
  read_ = false;
  ids_.clear();
  sizes_.clear();
  at_.clear();
  values_.clear();
}

void RecordRead::Reserve(std::size_t fields) {
  ids_.reserve(fields);
  sizes_.reserve(fields);
  at_.reserve(fields);
}

void RecordRead::Add(FieldKey field) {
  const FieldShape f = from_.Shape(field);
  // A field the view lacks takes no place in the block, so it cannot make the whole block read
  // fail.
  if (f.id == 0 || f.size <= 0) return;
  ids_.push_back(f.id);
  sizes_.push_back(f.size);
  // The offset is the end of what was added before: sizes 2, 5 and 4 give offsets 0, 2 and 7 in a
  // buffer of 11 bytes, the order in which the block read delivers them.
  at_.push_back(values_.size());
  values_.resize(values_.size() + static_cast<std::size_t>(f.size));
}

void RecordRead::Finish() {
  // An empty list counts as read without a request. After a refused block read_ is false, and
  // FetchValue asks the view for each value instead.
  read_ = ids_.empty() ||
          !IsError(SvBlkGet(from_.view(), static_cast<std::int32_t>(ids_.size()), ids_.data(),
                            sizes_.data(), values_.data()));
}

// Compares the keys as the caller gave them, before any shape is looked up. It must run before
// Begin, which replaces the from_ it compares with. When the lists differ it stores the new keys
// and answers false, so that Read builds the block again.
template <class Keys>
bool RecordRead::SameList(const ViewRecord& from, const Keys& keys) {
  bool same = SameView(from_.view(), from.view()) && key_ids_.size() == keys.size();
  std::size_t i = 0;
  for (auto it = keys.begin(); same && it != keys.end(); ++it, ++i) {
    const FieldKey k(*it);
    // A key by name is held as id 0 with its text, a key by number as its id with an empty text.
    // The equal sizes tested above keep i within both lists.
    same = k.by_name() ? key_ids_[i] == 0 && key_names_[i] == k.name() : key_ids_[i] == k.id();
  }
  if (same) return true;
  key_ids_.clear();
  key_names_.clear();
  key_ids_.reserve(keys.size());
  key_names_.reserve(keys.size());
  for (const auto& key : keys) {
    const FieldKey k(key);
    key_ids_.push_back(k.id());
    // The name is copied, because the characters behind the caller's key may be gone by the next
    // Read.
    key_names_.emplace_back(k.by_name() ? k.name() : std::string_view());
  }
  return false;
}

// The same list of the same view again keeps the fields' shapes and places
// and reads their values only.
void RecordRead::Read(const ViewRecord& from, std::initializer_list<FieldKey> fields) {
  if (!SameList(from, fields)) {
    Begin(from);
    Reserve(fields.size());
    for (const FieldKey k : fields) Add(k);
  } else {
    // The view is the same, but the caller's record may carry another fields table, so the new
    // record is taken over.
    from_ = from;
  }
  Finish();
}

void RecordRead::Read(const ViewRecord& from, const std::vector<std::string>& names) {
  if (!SameList(from, names)) {
    Begin(from);
    Reserve(names.size());
    for (const std::string& n : names) Add(n);
  } else {
    from_ = from;
  }
  Finish();
}

Status RecordRead::FetchValue(const FieldShape& f, void* out, std::int32_t size) const {
  if (read_) {
    const std::size_t n = ids_.size();
    // The search starts behind the last hit, so values asked for in the order they were added are
    // found at the first try. With three fields and next_ at 2 the order is 2, 0, 1. A next_ left
    // at the end, or beyond a list that is now shorter, starts at 0.
    std::size_t i = next_ < n ? next_ : 0;
    for (std::size_t tried = 0; tried < n; ++tried, i = i + 1 < n ? i + 1 : 0) {
      if (ids_[i] != f.id) continue;
      // The copy serves the size it was read with. For another size the view itself is asked, as
      // it is for a field outside the list.
      if (sizes_[i] != size) break;
      std::memcpy(out, values_.data() + at_[i], static_cast<std::size_t>(size));
      next_ = i + 1;
      return 0;
    }
  }
  return from_.FetchValue(f, out, size);
}

// ---- Puts ----

namespace {

// The sink of a ViewRecord put: its request at once.
struct SendTo {
  QmViewHandle view;
  Status operator()(std::int32_t id, const void* bytes, std::int32_t size, bool verify) const {
    return SvPut(view, id, bytes, size, Verify(verify));
  }
};

}  // namespace

// The Encode functions turn a value into the field's stored bytes and hand them to `sink`, which
// sends or keeps them. Direct puts and fills thus share one set of conversions. The bytes can lie
// in a local buffer, so a sink must be done with them when it returns.
template <class Sink>
Status ViewRecord::EncodeText(FieldKey field, std::string_view text, bool verify,
                              Sink& sink) const {
  const FieldShape f = Shape(field);
  if (f.id == 0) return vs::kBadField;
  ValueBuffer buffer(f.size);
  host::core::TextPut(text, buffer.data(), f.size);
  return sink(f.id, buffer.data(), f.size, verify);
}

// Integers and dates by number go to the view even when it tells no shape:
// the view's own Put answers for a field it lacks.
template <class Sink>
Status ViewRecord::EncodeI16(FieldKey field, std::int16_t value, bool verify, Sink& sink) const {
  const FieldShape f = Shape(field);
  if (f.id == 0 && field.by_name()) return vs::kBadField;
  // Must come before the size test: a packed decimal can be four bytes long too, and would
  // otherwise receive a binary integer.
  if (IsType(f, FieldType::kDecimal)) return EncodeDec(field, Decimal::FromInt(value), verify, sink);
  if (f.size == 4) return EncodeI32(field, value, verify, sink);
  return sink(f.id != 0 ? f.id : field.id(), &value, sizeof value, verify);
}

template <class Sink>
Status ViewRecord::EncodeI32(FieldKey field, std::int32_t value, bool verify, Sink& sink) const {
  const FieldShape f = Shape(field);
  if (f.id == 0 && field.by_name()) return vs::kBadField;
  const std::int32_t id = f.id != 0 ? f.id : field.id();
  if (IsType(f, FieldType::kDecimal)) return EncodeDec(field, Decimal::FromInt(value), verify, sink);
  if (f.size == 2) {
    // A two-byte field takes the low 16 bits, so a value arrives unchanged when it lies between
    // -32768 and 32767.
    const auto narrow = static_cast<std::int16_t>(value);
    return sink(id, &narrow, sizeof narrow, verify);
  }
  return sink(id, &value, sizeof value, verify);
}

// Goes by the target's type: digits for a text, a whole number for other fields that are not
// decimal, packed bytes for a decimal. EncodeI32 calls back here for decimals alone, and decimals
// are not passed on to it, so the two cannot call each other endlessly.
template <class Sink>
Status ViewRecord::EncodeDec(FieldKey field, const Decimal& value, bool verify, Sink& sink) const {
  const FieldShape f = Shape(field);
  if (f.id == 0) return vs::kBadField;
  if (IsType(f, FieldType::kText)) {
    // A number into a text field (a batch number): its digits, zero-filled
    // to the field's width as batch numbers are written.
    Decimal whole;
    value.Round(0, &whole);
    // The sign is dropped: -42 into a text of six characters gives "000042". Digits longer than
    // the field get no zeros and go to EncodeText as they are.
    std::string digits = whole.Abs().ToString();
    if (digits.size() < static_cast<std::size_t>(f.size))
      digits.insert(0, static_cast<std::size_t>(f.size) - digits.size(), '0');
    return EncodeText(field, digits, verify, sink);
  }
  if (!IsType(f, FieldType::kDecimal)) {
    Decimal whole;
    value.Round(0, &whole);
    // After rounding to no decimals the unscaled number is the value itself. EncodeI32 then
    // chooses between two and four bytes.
    return EncodeI32(field, static_cast<std::int32_t>(whole.unscaled()), verify, sink);
  }
  ValueBuffer buffer(f.size);
  // A value PackedWrite cannot store is refused before the sink sees anything.
  if (host::core::PackedWrite(value, f.size, f.decimals, buffer.data()) != 0)
    return vs::kInvalidValue;
  return sink(f.id, buffer.data(), f.size, verify);
}

template <class Sink>
Status ViewRecord::EncodeDay(FieldKey field, Date value, bool verify, Sink& sink) const {
  const FieldShape f = Shape(field);
  // An unknown field is refused by name but passed on by number; a known one must be five bytes
  // long.
  if (f.id == 0 ? field.by_name() : f.size != 5) return vs::kBadField;
  std::uint8_t buffer[5] = {};
  host::core::DateWrite(value, buffer);
  return sink(f.id != 0 ? f.id : field.id(), buffer, sizeof buffer, verify);
}

// `value` holds the s.size bytes of the source and may be written to. Where CopyPads holds it must
// have room for d.size bytes, which callers provide by sizing for the larger of the two.
template <class Sink>
Status ViewRecord::EncodeCopied(FieldShape s, FieldShape d, std::uint8_t* value, bool verify,
                                Sink& sink) const {
  // A text takes the source's bytes whatever their type: three bytes into five get two blanks,
  // eight into five lose the last three.
  if (IsType(d, FieldType::kText)) {
    // A shorter source is padded with blanks to this field's size.
    if (CopyPads(s, d)) std::memset(value + s.size, ' ', d.size - s.size);
    return sink(d.id, value, d.size, verify);
  }
  // Decimals equal in size and decimals skip the conversion and go in byte for byte, with the
  // caller's verify flag.
  if (IsType(d, FieldType::kDecimal) && (s.size != d.size || s.decimals != d.decimals)) {
    Decimal converted;
    if (host::core::PackedRead(value, s.size, s.decimals, &converted) != 0)
      return vs::kInvalidValue;
    // Converted, it goes in as PutDec puts a decimal (unverified).
    return EncodeDec(d.id, converted, false, sink);
  }
  // The types left have no conversion, so their sizes must agree.
  if (s.size != d.size) return vs::kBadField;
  return sink(d.id, value, d.size, verify);
}

// Each Put is the Encode of the same kind with a sink that sends at once. The answer is the view's
// status or the refusal found while encoding.
Status ViewRecord::PutText(FieldKey field, std::string_view text, bool verify) const {
  SendTo send{view_};
  return EncodeText(field, text, verify, send);
}

Status ViewRecord::PutI16(FieldKey field, std::int16_t value, bool verify) const {
  SendTo send{view_};
  return EncodeI16(field, value, verify, send);
}

Status ViewRecord::PutI32(FieldKey field, std::int32_t value, bool verify) const {
  SendTo send{view_};
  return EncodeI32(field, value, verify, send);
}

Status ViewRecord::PutDec(FieldKey field, const Decimal& value, bool verify) const {
  SendTo send{view_};
  return EncodeDec(field, value, verify, send);
}

Status ViewRecord::PutDay(FieldKey field, Date value, bool verify) const {
  SendTo send{view_};
  return EncodeDay(field, value, verify, send);
}

Status ViewRecord::Mode(std::int16_t mode, bool verify) const {
  return SvPut(view_, kFieldMode, &mode, sizeof mode, Verify(verify));
}

Status ViewRecord::CopyFrom(const ViewRecord& source, FieldKey from, FieldKey to,
                            bool verify) const {
  const FieldShape s = source.Shape(from), d = Shape(to);
  // Both fields are resolved before the source is read, so a bad name on either side costs no read
  // and changes nothing.
  if (s.id == 0 || d.id == 0) return vs::kBadField;
  ValueBuffer buffer(std::max(s.size, d.size));
  const Status st = SvGet(source.view_, s.id, buffer.data(), s.size);
  if (IsError(st)) return st;
  return PutCopied(s, d, buffer.data(), verify);
}

Status ViewRecord::PutCopied(FieldShape s, FieldShape d, std::uint8_t* value,
                             bool verify) const {
  SendTo send{view_};
  return EncodeCopied(s, d, value, verify, send);
}

Status ViewRecord::CopySame(const ViewRecord& source,
                            std::initializer_list<std::string_view> names, bool verify) const {
  // Stops at the first error. The fields copied before it keep their new values; nothing is taken
  // back.
  for (std::string_view n : names) {
    const Status s = CopyFrom(source, n, n, verify);
    if (IsError(s)) return s;
  }
  return 0;
}

Status ViewRecord::CopyNumbered(const ViewRecord& source, std::string_view prefix,
                                std::string_view suffix, bool verify) const {
  std::string name;
  // Prefix "AMT" and an empty suffix, for example, copy AMT1 to AMT5, each to the same name in
  // this view.
  for (int n = 1; n <= 5; ++n) {
    name.assign(prefix).append(std::to_string(n)).append(suffix);
    const Status s = CopyFrom(source, name, name, verify);
    if (IsError(s)) return s;
  }
  return 0;
}

// ---- Copy maps ----

CopyMap::CopyMap(std::vector<std::pair<std::string, std::string>> names)
    : names_(std::move(names)) {}

CopyMap CopyMap::Same(const std::vector<std::string>& names) {
  std::vector<std::pair<std::string, std::string>> pairs;
  pairs.reserve(names.size());
  for (const std::string& n : names) pairs.emplace_back(n, n);
  return CopyMap(std::move(pairs));
}

void CopyMap::Resolve(const ViewRecord& to, const ViewRecord& from) {
  from_view_ = from.view();
  to_view_ = to.view();
  resolved_ = true;
  from_.clear();
  to_.clear();
  ids_.clear();
  sizes_.clear();
  std::size_t room = 0;
  // The size of the list means that no pair is bad. Otherwise bad_ is the first pair with an
  // unknown field, and the lists hold just the pairs before it, which are still copied before the
  // refusal is answered.
  bad_ = names_.size();
  for (std::size_t i = 0; i < names_.size(); ++i) {
    const FieldShape s = from.Shape(names_[i].first), d = to.Shape(names_[i].second);
    if (s.id == 0 || d.id == 0) {
      bad_ = i;
      break;
    }
    from_.push_back(s);
    to_.push_back(d);
    ids_.push_back(s.id);
    sizes_.push_back(s.size);
    // Each value with room for its target's size (a text padded in place).
    room += static_cast<std::size_t>(std::max(s.size, d.size));
  }
  values_.assign(room, 0);
}

void CopyMap::ResolveFor(const ViewRecord& to, const ViewRecord& from) {
  // Shapes and places are kept from one copy to the next and looked up again when either view
  // changes.
  if (!resolved_ || !SameView(from_view_, from.view()) || !SameView(to_view_, to.view()))
    Resolve(to, from);
}

Status CopyMap::Copy(const ViewRecord& to, const ViewRecord& from, bool verify) {
  // Within one view a pair can read what an earlier one wrote: with A to B and then B to C, C must
  // end up with A's value. A block read at the start would give it the old B.
  if (SameView(to.view(), from.view())) {
    for (const auto& [f, t] : names_)
      if (const Status s = to.CopyFrom(from, f, t, verify); IsError(s)) return s;
    return 0;
  }
  ResolveFor(to, from);
  // The values side by side as BlkGet gives them, then each moved to its
  // place with room for its target's size.
  const auto count = static_cast<std::int32_t>(ids_.size());
  std::size_t packed = 0;
  for (const std::int32_t n : sizes_) packed += static_cast<std::size_t>(n);
  read_.resize(packed);
  // No put has been sent at this point, so starting again at the first pair repeats nothing.
  if (count > 0 && IsError(SvBlkGet(from.view(), count, ids_.data(), sizes_.data(), read_.data()))) {
    // A value the source refuses: field by field, so the failure is the
    // one the copy answers one at a time.
    for (const auto& [f, t] : names_)
      if (const Status s = to.CopyFrom(from, f, t, verify); IsError(s)) return s;
    return 0;
  }
  // `at` walks the packed values and `place` the roomier copies: sources of 3 and 2 bytes for
  // targets of 5 and 2 are read at 0 and 3 and placed at 0 and 5.
  std::size_t at = 0, place = 0;
  for (std::size_t i = 0; i < from_.size(); ++i) {
    std::uint8_t* value = values_.data() + place;
    std::memset(value, 0, static_cast<std::size_t>(std::max(from_[i].size, to_[i].size)));
    std::memcpy(value, read_.data() + at, static_cast<std::size_t>(from_[i].size));
    at += static_cast<std::size_t>(from_[i].size);
    place += static_cast<std::size_t>(std::max(from_[i].size, to_[i].size));
    if (const Status s = to.PutCopied(from_[i], to_[i], value, verify); IsError(s)) return s;
  }
  return bad_ < names_.size() ? vs::kBadField : 0;
}

// ---- Record fills ----

// A value kept for the fill, as the put the same-named ViewRecord call
// would send.
struct RecordFill::Keep {
  RecordFill& fill;
  Status operator()(std::int32_t id, const void* bytes, std::int32_t size, bool verify) const {
    Step st;
    st.kind = Kind::kValue;
    st.verify = verify;
    st.id = id;
    st.size = size;
    // An offset and not a pointer, because values_ can move when a later step makes it grow.
    st.at = fill.values_used_;
    const auto n = static_cast<std::size_t>(size);
    std::vector<std::uint8_t>& room = fill.values_;
    // values_used_ marks the filled part, so the vector's size is its room. It at least doubles:
    // 100 bytes with 90 used and 20 more to come grow to 200.
    if (fill.values_used_ + n > room.size())
      room.resize(std::max(2 * room.size(), fill.values_used_ + n));
    std::memcpy(room.data() + fill.values_used_, bytes, n);
    fill.values_used_ += n;
    fill.steps_.push_back(st);
    return 0;
  }
};

void RecordFill::Reset(const ViewRecord& to) {
  to_ = to;
  steps_.clear();
  values_used_ = 0;
  // Entries beyond sources_used_ hold nothing from the last fill. The used ones are emptied but
  // not removed, so the next fill reuses their memory.
  for (std::size_t i = 0; i < sources_used_; ++i) {
    sources_[i].ids.clear();
    sources_[i].sizes.clear();
  }
  sources_used_ = 0;
  block_ids_.clear();
  block_sizes_.clear();
  block_used_ = 0;
}

// A refusal is kept as a step, so Put answers it in its turn: the puts before it go out, the steps
// after it do not. This lets the calls be chained without testing each one.
RecordFill& RecordFill::Add(Status refused) {
  Step st;
  st.kind = Kind::kRefused;
  st.refused = refused;
  steps_.push_back(st);
  return *this;
}

RecordFill& RecordFill::Text(FieldKey field, std::string_view text, bool verify) {
  Keep keep{*this};
  // The value is encoded now and its bytes kept, so the caller's text need not live until Put. The
  // other calls that take a value work the same way.
  if (const Status s = to_.EncodeText(field, text, verify, keep); IsError(s)) Add(s);
  return *this;
}

RecordFill& RecordFill::I16(FieldKey field, std::int16_t value, bool verify) {
  Keep keep{*this};
  if (const Status s = to_.EncodeI16(field, value, verify, keep); IsError(s)) Add(s);
  return *this;
}

RecordFill& RecordFill::I32(FieldKey field, std::int32_t value, bool verify) {
  Keep keep{*this};
  if (const Status s = to_.EncodeI32(field, value, verify, keep); IsError(s)) Add(s);
  return *this;
}

RecordFill& RecordFill::Dec(FieldKey field, const Decimal& value, bool verify) {
  Keep keep{*this};
  if (const Status s = to_.EncodeDec(field, value, verify, keep); IsError(s)) Add(s);
  return *this;
}

RecordFill& RecordFill::Day(FieldKey field, Date value, bool verify) {
  Keep keep{*this};
  if (const Status s = to_.EncodeDay(field, value, verify, keep); IsError(s)) Add(s);
  return *this;
}

// The fields are resolved now, but the value is read in Put, so a change made to the source in
// between is seen. Held, in contrast, takes its bytes at the call.
RecordFill& RecordFill::Copy(const ViewRecord& source, FieldKey from, FieldKey to, bool verify) {
  const FieldShape s = source.Shape(from), d = to_.Shape(to);
  if (s.id == 0 || d.id == 0) return Add(vs::kBadField);
  AddCopy(source, s, d, verify);
  return *this;
}

RecordFill& RecordFill::Held(FieldShape from, const std::uint8_t* value, FieldKey to,
                             bool verify) {
  const FieldShape d = to_.Shape(to);
  if (from.id == 0 || d.id == 0) return Add(vs::kBadField);
  // The caller's bytes are read-only and need not reach beyond from.size, while EncodeCopied can
  // pad in place; hence a copy with room for the larger field.
  ValueBuffer buffer(std::max(from.size, d.size));
  std::memcpy(buffer.data(), value, static_cast<std::size_t>(from.size));
  Keep keep{*this};
  if (const Status s = to_.EncodeCopied(from, d, buffer.data(), verify, keep); IsError(s)) Add(s);
  return *this;
}

RecordFill& RecordFill::Map(CopyMap& map, const ViewRecord& source, bool verify) {
  if (SameView(source.view(), to_.view())) {
    // Within one view each copy sees the ones before it, read in place.
    for (const auto& [f, t] : map.names_) Copy(source, f, t, verify);
    return *this;
  }
  map.ResolveFor(to_, source);
  AddCopies(source, map.from_.data(), map.to_.data(), map.from_.size(), verify);
  // Comes after the copies, so the pairs before the bad one are still put.
  if (map.bad_ < map.names_.size()) Add(vs::kBadField);
  return *this;
}

void RecordFill::AddCopy(const ViewRecord& source, FieldShape s, FieldShape d, bool verify) {
  AddCopies(source, &s, &d, 1, verify);
}

void RecordFill::AddCopies(const ViewRecord& source, const FieldShape* from, const FieldShape* to,
                           std::size_t count, bool verify) {
  Step st;
  st.kind = Kind::kCopy;
  st.verify = verify;
  Source* src = nullptr;
  // The target itself is not entered as a source: its values must be read between the puts, not at
  // the start. Its steps keep a negative source number, by which Put tells them apart.
  if (!SameView(source.view(), to_.view())) {
    std::size_t k = 0;
    while (k < sources_used_ && !SameView(sources_[k].record.view(), source.view())) ++k;
    if (k == sources_used_) {
      if (sources_.size() == k) sources_.emplace_back();
      sources_[k].record = source;
      sources_[k].ids.clear();
      sources_[k].sizes.clear();
      sources_[k].length = 0;
      ++sources_used_;
    }
    src = &sources_[k];
    st.source = static_cast<int>(k);
  }
  for (std::size_t i = 0; i < count; ++i) {
    st.from = from[i];
    st.to = to[i];
    if (src != nullptr) {
      // The offset counts within this source's own block; ReadSources settles later where that
      // block starts. With blocks of 7 and 4 bytes, offset 2 of the second is byte 9 of read_.
      st.at = src->length;
      src->ids.push_back(from[i].id);
      src->sizes.push_back(from[i].size);
      src->length += static_cast<std::size_t>(from[i].size);
    }
    steps_.push_back(st);
  }
}

RecordFill& RecordFill::Same(const ViewRecord& source,
                             std::initializer_list<std::string_view> names, bool verify) {
  for (const std::string_view n : names) Copy(source, n, n, verify);
  return *this;
}

// Every other view's values in one BlkGet each, side by side in read_.
bool RecordFill::ReadSources() {
  std::size_t room = 0;
  for (std::size_t k = 0; k < sources_used_; ++k) {
    sources_[k].at = room;
    room += sources_[k].length;
  }
  // The starts are fixed and the buffer sized before the first read, so the pointers handed to the
  // views stay valid.
  read_.resize(room);
  for (std::size_t k = 0; k < sources_used_; ++k) {
    const Source& src = sources_[k];
    // One refused block gives up the whole read. Put calls this before it sends anything, so the
    // step-by-step way can start at the first step.
    if (IsError(SvBlkGet(src.record.view(), static_cast<std::int32_t>(src.ids.size()),
                         src.ids.data(), src.sizes.data(), read_.data() + src.at)))
      return false;
  }
  return true;
}

// The fill as one request per step: field-by-field calls exactly.
Status RecordFill::PutOneByOne() {
  Status last = 0;
  for (const Step& st : steps_) {
    if (st.kind == Kind::kRefused) return st.refused;
    if (st.kind == Kind::kValue) {
      last = SvPut(to_.view(), st.id, values_.data() + st.at, st.size, Verify(st.verify));
    } else {
      // A negative number means the target. Each value is read when its step is reached, so it
      // reflects the puts before it.
      const ViewRecord& source = st.source < 0 ? to_ : sources_[st.source].record;
      ValueBuffer buffer(std::max(st.from.size, st.to.size));
      last = SvGet(source.view(), st.from.id, buffer.data(), st.from.size);
      if (!IsError(last)) last = to_.PutCopied(st.from, st.to, buffer.data(), st.verify);
    }
    if (IsError(last)) return last;
  }
  return last;
}

// The block gathered so far, sent; `last` when there is none.
Status RecordFill::Flush(Status last) {
  // Passing the status through lets the callers flush at any point without testing for an empty
  // block first.
  if (block_ids_.empty()) return last;
  QmRequest r{};
  r.operation = QM_OP_BLK_PUT;
  r.word2 = kBlkPutEach;
  r.word3 = static_cast<std::int32_t>(block_ids_.size());
  r.word4 = Verify(block_verify_);
  r.ptr[0] = block_ids_.data();
  r.ptr[1] = block_sizes_.data();
  r.ptr[2] = block_.data();
  const Status s = SvRequest(to_.view(), r);
  // The block is emptied even when the request failed, so its values are not sent a second time.
  block_ids_.clear();
  block_sizes_.clear();
  block_used_ = 0;
  return s;
}

Status RecordFill::Put() {
  // Runs on every return, after a failure too: the fill is then empty and can gather new values
  // for the same target.
  struct Emptied {
    RecordFill& fill;
    ~Emptied() { fill.Reset(fill.to_); }
  } emptied{*this};
  if (steps_.empty()) return 0;
  if (!ReadSources()) return PutOneByOne();
  Status last = 0;
  // Tells apart the two errors an encoding can return: an earlier block that failed while being
  // sent from append, and a refusal of the current value.
  bool sent_failed = false;
  // Into the block; a value with another verify flag than the block's
  // sends the block first.
  const auto append = [&](std::int32_t id, const void* bytes, std::int32_t size, bool verify) {
    // A request carries one flag for all its values, so flags true, true, false, true make three
    // blocks. The flag can change within one map, since a converted decimal goes in unverified.
    if (!block_ids_.empty() && verify != block_verify_) {
      last = Flush(last);
      if (IsError(last)) {
        sent_failed = true;
        return last;
      }
    }
    block_verify_ = verify;
    block_ids_.push_back(id);
    block_sizes_.push_back(size);
    const auto n = static_cast<std::size_t>(size);
    if (block_used_ + n > block_.size()) block_.resize(std::max(2 * block_.size(), block_used_ + n));
    std::memcpy(block_.data() + block_used_, bytes, n);
    block_used_ += n;
    return Status{0};
  };
  for (const Step& st : steps_) {
    if (st.kind == Kind::kRefused) {
      // What was gathered before the refusal is sent first, and an error from that block is
      // answered in place of the refusal.
      last = Flush(last);
      return IsError(last) ? last : st.refused;
    }
    if (st.kind == Kind::kValue) {
      // The bytes were encoded when the step was kept, so an error here comes from sending the
      // earlier block and is returned as it is.
      if (const Status s = append(st.id, values_.data() + st.at, st.size, st.verify); IsError(s))
        return s;
      continue;
    }
    Status c;
    if (st.source >= 0 && !CopyPads(st.from, st.to)) {
      // Taken from where the sources were read: the value has its own bytes
      // there, and a copy that pads nothing leaves them as they are.
      c = to_.EncodeCopied(st.from, st.to, read_.data() + sources_[st.source].at + st.at,
                           st.verify, append);
    } else {
      ValueBuffer buffer(std::max(st.from.size, st.to.size));
      if (st.source < 0) {
        // From the target itself: read after the puts before it.
        last = Flush(last);
        if (IsError(last)) return last;
        const Status g = SvGet(to_.view(), st.from.id, buffer.data(), st.from.size);
        if (IsError(g)) return g;
      } else {
        std::memcpy(buffer.data(), read_.data() + sources_[st.source].at + st.at,
                    static_cast<std::size_t>(st.from.size));
      }
      c = to_.EncodeCopied(st.from, st.to, buffer.data(), st.verify, append);
    }
    if (IsError(c)) {
      // If sending failed, its status is the answer. If the value was refused, it is not in the
      // block, which holds earlier steps alone; these are still sent, as separate puts would have
      // been.
      if (sent_failed) return c;
      last = Flush(last);
      return IsError(last) ? last : c;
    }
  }
  return Flush(last);
}

// ---- Tables by pair ----

ViewRecord FieldTables::Of(QmViewHandle view) {
  // Instance 0 means no view and gives an empty record, for which no table is kept.
  if (view.instance == 0) return ViewRecord();
  for (const auto& t : tables_)
    if (t->view().library == view.library && t->view().instance == view.instance)
      return ViewRecord(view, t.get());
  // The tables are held by pointer, so the address given to a record stays valid while the list
  // grows.
  tables_.push_back(std::make_unique<ViewFields>(view));
  return ViewRecord(view, tables_.back().get());
}

// ---- Slot records ----

namespace {

// The fields tables of an instance's slots of one form, each for the view
// pair it was read from: a slot opened again on another view reads its
// table again.
struct SlotFieldTables {
  struct Entry {
    QmViewHandle pair{0, 0};
    std::unique_ptr<ViewFields> fields;
  };
  std::vector<Entry> standalone, composed;
};

ViewRecord TableRecord(std::vector<SlotFieldTables::Entry>& tables, int slot, QmViewHandle pair) {
  if (pair.instance == 0 || slot < 0) return ViewRecord();
  if (static_cast<std::size_t>(slot) >= tables.size()) tables.resize(slot + 1);
  SlotFieldTables::Entry& e = tables[slot];
  // On another pair the old table is destroyed, so a record obtained earlier for this slot must
  // not be used once the slot has been opened on another view and asked for again.
  if (!e.fields || e.pair.library != pair.library || e.pair.instance != pair.instance) {
    e.pair = pair;
    e.fields = std::make_unique<ViewFields>(pair);
  }
  return ViewRecord(pair, e.fields.get());
}

}  // namespace

ViewRecord SubviewRecord(Instance& in, int slot) {
  // Standalone and composed slots have separate lists, because the same slot number can stand for
  // a different view in each.
  return TableRecord(FormStateOf<SlotFieldTables>(in).standalone, slot,
                     standalone::SubviewPair(in, slot));
}

ViewRecord ComposedRecord(Instance& in, int slot) {
  // The range is tested before ComposedPair is asked; outside it the record is empty.
  if (slot < 0 || slot >= kSlotCount) return ViewRecord();
  return TableRecord(FormStateOf<SlotFieldTables>(in).composed, slot, ComposedPair(in, slot));
}

}  // namespace qm::framework
