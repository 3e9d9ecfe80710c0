// The round trip of an optional-field value through CS0012.
#include "value_round_trip.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "framework/routines.h"
#include "host/core/bytes.h"
#include "host/runtime/subview_calls.h"
#include "modules/cs_layout.h"
#include "optional_fields.h"

namespace qm::optional {
namespace {

using framework::Instance;
using framework::IsError;

namespace CS0012 = host::modules::CS0012;

std::int32_t SizeOf(Instance& in, std::int32_t field) {
  return framework::FieldOf(in.def(), field).size;
}

// CS0012's number of the typed field in use (its VALINDEX).
host::Status TypedFieldOfCS(QmViewHandle cs, std::int32_t* k) {
  // This number counts in CS0012's fields, unlike ValueFields::index, which counts in the view's
  // own; the two must not be swapped.
  return SvGet(cs, CS0012::VALINDEX, k, sizeof *k);
}

void ShapeOf(Instance& in, const ValueFields& f, std::int16_t shape[3]) {
  shape[0] = framework::FieldInt16(in, f.type);
  shape[1] = framework::FieldInt16(in, f.length);
  shape[2] = framework::FieldInt16(in, f.decimals);
}

// The instance's kept conversions when the bytes can be kept (a buffer of
// `size` bytes), else null.
KnownConversions* Kept(const ValueFields& f, const void* given, std::int32_t size) {
  // A negative size would turn into a huge length in Find and Keep, and a null pointer can only
  // stand for zero bytes; such input bypasses the kept conversions.
  return f.known != nullptr && size >= 0 && (size == 0 || given != nullptr) ? f.known : nullptr;
}

// The conversion `way` of the bytes, if the instance keeps it; `*kept` gets
// where to keep a new one (null: nowhere) and `shape` the value's shape.
const std::vector<std::uint8_t>* KnownAs(Instance& in, const ValueFields& f,
                                         KnownConversions::Way way, const void* given,
                                         std::int32_t size, std::int16_t shape[3],
                                         KnownConversions** kept) {
  ShapeOf(in, f, shape);
  *kept = Kept(f, given, size);
  return *kept != nullptr ? (*kept)->Find(way, shape, given, size) : nullptr;
}

}  // namespace

// The result points into entries_, so it holds only until the next Keep, which may reallocate the
// vector or overwrite the entry; the callers copy it at once.
const std::vector<std::uint8_t>* KnownConversions::Find(Way way, const std::int16_t shape[3],
                                                        const void* given,
                                                        std::int32_t size) const {
  // With the explicit length, zero bytes inside a typed value are compared too, and the same text
  // with other trailing blanks counts as different bytes.
  const std::string_view bytes(static_cast<const char*>(given), static_cast<std::size_t>(size));
  for (const Entry& e : entries_)
    if (e.way == way && std::equal(shape, shape + 3, e.shape) && e.given == bytes) return &e.made;
  return nullptr;
}

// Does not look for an equal entry, so it belongs after a Find that missed; otherwise a duplicate
// takes up a slot.
void KnownConversions::Keep(Way way, const std::int16_t shape[3], const void* given,
                            std::int32_t size, std::vector<std::uint8_t> made) {
  Entry e{way,
          {shape[0], shape[1], shape[2]},
          std::string(static_cast<const char*>(given), static_cast<std::size_t>(size)),
          std::move(made)};
  if (entries_.size() < kKept) {
    entries_.push_back(std::move(e));
    return;
  }
  // With 16 entries in, next_ walks round the slots: the 17th conversion replaces slot 0, the 18th
  // slot 1, and after slot 15 comes 0 again. A hit in Find does not postpone an entry's
  // replacement.
  entries_[next_] = std::move(e);
  next_ = (next_ + 1) % kKept;
}

std::int32_t TypedFieldShown(Instance& in, const ValueFields& f) {
  // The position is negative for a type outside the seven. With first_typed 10, position 2 gives
  // field 12.
  const int position = TypePosition(framework::FieldInt16(in, f.type));
  const std::int32_t index = position < 0 ? 0 : f.first_typed + position;
  // Written for 0 as well, so that no index of an earlier type stays in the record.
  host::core::StoreAt(index, in.FieldPtr(f.index));
  return index;
}

std::int32_t TypedFieldIndex(Instance& in, const ValueFields& f) {
  const std::int32_t index = TypedFieldShown(in, f);
  if (index == 0) InternalError(in, __LINE__, "CalculateTypeFieldIndex: Invalid field type.");
  return index;
}

void BlankTypedFields(Instance& in, const ValueFields& f, std::int32_t keep) {
  // With first_typed 10 this covers fields 10 to 16, each blanked by its own declared shape.
  for (std::int32_t t = f.first_typed; t < f.first_typed + 7; ++t)
    if (t != keep) host::core::FieldBlank(framework::FieldOf(in.def(), t).shape(), in.FieldPtr(t));
}

host::Status PutValueShape(Instance& in, const ValueFields& f, QmViewHandle cs) {
  // An empty handle is refused before any call, with kGeneral; a put that fails returns its own
  // status under the same message.
  if (cs.instance == 0) {
    InternalError(in, __LINE__, "PutTypeCSOPTFD viewBlkPut failed.");
    return framework::vs::kGeneral;
  }
  const std::int32_t fields[] = {CS0012::TYPE, CS0012::LENGTH, CS0012::DECIMALS};
  const std::int32_t sizes[] = {2, 2, 2};
  // The three 16-bit values lie back to back as one block, so their order and the sizes of 2 must
  // match the field list.
  const std::int16_t values[] = {framework::FieldInt16(in, f.type),
                                 framework::FieldInt16(in, f.length),
                                 framework::FieldInt16(in, f.decimals)};
  const host::Status s = SvBlkPut(cs, 3, fields, sizes, values, 0);
  if (IsError(s)) InternalError(in, __LINE__, "PutTypeCSOPTFD viewBlkPut failed.");
  return s;
}

host::Status TextToTypedValue(Instance& in, const ValueFields& f, QmViewHandle cs,
                              const void* text, std::int32_t size,
                              std::vector<std::uint8_t>* typed) {
  const std::int32_t index = TypedFieldIndex(in, f);
  if (index == 0) return framework::vs::kGeneral;
  using Way = KnownConversions::Way;
  std::int16_t shape[3];
  KnownConversions* kept = nullptr;
  // A hit makes no call to CS0012, which may then still hold another value's shape; a caller that
  // needs the shape there has to put it itself.
  if (const auto* known = KnownAs(in, f, Way::kToTyped, text, size, shape, &kept)) {
    *typed = *known;
    return 0;
  }
  host::Status s = PutValueShape(in, f, cs);
  if (IsError(s)) return s;
  if (s = SvPut(cs, CS0012::VALIN, text, size, 0); IsError(s)) return s;
  std::int32_t k = 0;
  if (s = TypedFieldOfCS(cs, &k); IsError(s)) return s;
  // The buffer takes the size of the view's typed field, while the bytes come from CS0012's field
  // k.
  std::vector<std::uint8_t> out(SizeOf(in, index));
  if (s = SvGet(cs, k, out.data(), static_cast<std::int32_t>(out.size())); IsError(s)) return s;
  // Keep receives a copy of out, so it has to come before the move.
  if (kept != nullptr) kept->Keep(Way::kToTyped, shape, text, size, out);
  *typed = std::move(out);
  return 0;
}

// Runs the other way round: the shape first, then VALINDEX to learn which field takes the bytes,
// then the typed bytes, and VALUE is read last.
host::Status TypedValueToText(Instance& in, const ValueFields& f, QmViewHandle cs,
                              const void* typed, std::int32_t size, std::string* text) {
  if (TypedFieldIndex(in, f) == 0) return framework::vs::kGeneral;
  using Way = KnownConversions::Way;
  std::int16_t shape[3];
  KnownConversions* kept = nullptr;
  if (const auto* known = KnownAs(in, f, Way::kToText, typed, size, shape, &kept)) {
    text->assign(known->begin(), known->end());
    return 0;
  }
  host::Status s = PutValueShape(in, f, cs);
  if (IsError(s)) return s;
  std::int32_t k = 0;
  if (s = TypedFieldOfCS(cs, &k); IsError(s)) return s;
  if (s = SvPut(cs, k, typed, size, 0); IsError(s)) return s;
  char out[kValueSize];
  if (s = SvGet(cs, CS0012::VALUE, out, kValueSize); IsError(s)) return s;
  if (kept != nullptr) kept->Keep(Way::kToText, shape, typed, size, {out, out + kValueSize});
  text->assign(out, kValueSize);
  return 0;
}

host::Status ValueToTyped(Instance& in, const ValueFields& f, QmViewHandle cs) {
  std::vector<std::uint8_t> typed;
  const host::Status s = TextToTypedValue(in, f, cs, in.FieldPtr(f.value), kValueSize, &typed);
  if (IsError(s)) return s;
  // TextToTypedValue has stored the index through TypedFieldIndex, on a hit too, so it can be read
  // back here. The typed fields change only from this point, after the conversion succeeded.
  const std::int32_t index = FieldInt32(in, f.index);
  std::memcpy(in.FieldPtr(index), typed.data(), typed.size());
  BlankTypedFields(in, f, index);
  return 0;
}

host::Status PutTypedKey(Instance& in, const ValueFields& f, QmViewHandle cs, bool verify) {
  std::int32_t k = 0;
  if (const host::Status s = TypedFieldOfCS(cs, &k); IsError(s)) {
    InternalError(in, __LINE__, "_PutCmpKeyCSOPTFD viewGet failed.");
    return s;
  }
  const std::int32_t index = TypedFieldIndex(in, f);
  if (index == 0) return framework::vs::kGeneral;
  return SvPut(cs, k, in.FieldPtr(index), SizeOf(in, index), verify);
}

host::Status ShowValue(Instance& in, const ValueFields& f, QmViewHandle cs) {
  // The quiet lookup comes first so that a type outside the seven does not reach ValueToTyped,
  // which would post the internal error.
  if (TypedFieldShown(in, f) != 0) return ValueToTyped(in, f, cs);
  BlankTypedFields(in, f, 0);
  return 0;
}

host::Status ValueToText(Instance& in, const ValueFields& f, QmViewHandle cs, std::string* text) {
  // The index is worked out afresh from TYPE, and rewritten, rather than taken from the record's
  // index field.
  const std::int32_t index = TypedFieldIndex(in, f);
  if (index == 0) return framework::vs::kGeneral;
  return TypedValueToText(in, f, cs, in.FieldPtr(index), SizeOf(in, index), text);
}

}  // namespace qm::optional
