// Get, Put, BlkGet and BlkPut with their template defaults.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "compose/compose_links.h"
#include "field_checks.h"
#include "field_value.h"
#include "framework/operations.h"
#include "framework/routines.h"
#include "framework/view_traits.h"
#include "host/core/bytes.h"
#include "host/core/date_time.h"
#include "host/core/decimal.h"
#include "host/core/text.h"
#include "instance_access.h"
#include "pseudo_fields.h"
#include "revisions/revisions.h"

namespace qm::framework {
namespace {

// What a failed Put puts back: the record state (dirty, verified, exists,
// positioned, the field's attribute), always, and what of the record the
// Put's steps may have changed. Storing the new value changes the field
// alone: its old bytes are kept here. The blocks' whole images (in the
// Put's scratch) are copied only before a step that may change more: the
// field's validation routine, the link put, a parent-link change, a push
// into the subview, and a field-changed hook that may act (a short one,
// Hooks::field_changed_short, does nothing for a Put that stored no change;
// an inert one, Hooks::field_changed_inert, changes nothing at all, nor one
// for the fields other than Hooks::field_changed_acts_on). An
// image copied after the field was stored gets the field's old bytes back,
// so that every image holds the record as the Put found it.
class PutUndo {
 public:
  PutUndo(const Instance& in, std::int32_t field, PutScratch& scratch)
      : images_(scratch.images),
        field_(field),
        attribute_(Own(in).attributes[field]),
        dirty_(Own(in).dirty),
        verified_(Own(in).verified),
        exists_(Own(in).exists),
        positioned_(Own(in).positioned) {}
  // Keeps the field's bytes, at `held`, before the Put stores its value
  // there; a field longer than the room kept for it copies the images.
  void KeepField(const Instance& in, const std::uint8_t* held, std::int32_t size) {
    if (taken_ || kept_) return;
    if (static_cast<std::size_t>(size) > field_bytes_.size()) return Take(in);
    std::memcpy(field_bytes_.data(), held, static_cast<std::size_t>(size));
    kept_size_ = size;
    kept_ = true;
  }
  // Keeps the record as the Put found it: called before a step that may
  // change more than the field.
  void Take(const Instance& in) {
    if (taken_) return;
    taken_ = true;
    images_.resize(Own(in).blocks.size());
    for (std::size_t b = 0; b < images_.size(); ++b) images_[b] = Own(in).blocks[b].current;
    if (kept_) {
      const ViewDefinition& d = in.def();
      std::memcpy(images_[static_cast<std::size_t>(d.fields[field_].block)].data() +
                      FieldOf(d, field_).offset,
                  field_bytes_.data(), static_cast<std::size_t>(kept_size_));
    }
  }
  void Restore(Instance& in) const {
    if (taken_)
      for (std::size_t b = 0; b < images_.size(); ++b) Own(in).blocks[b].current = images_[b];
    else if (kept_)
      std::memcpy(in.FieldPtr(field_), field_bytes_.data(), static_cast<std::size_t>(kept_size_));
    Own(in).attributes[field_] = attribute_;
    Own(in).dirty = dirty_;
    Own(in).verified = verified_;
    Own(in).exists = exists_;
    Own(in).positioned = positioned_;
  }

 private:
  std::vector<std::vector<std::uint8_t>>& images_;
  std::int32_t field_;
  std::uint32_t attribute_ = 0;
  bool dirty_, verified_, exists_, positioned_;
  bool taken_ = false;
  bool kept_ = false;
  std::int32_t kept_size_ = 0;
  std::array<std::uint8_t, 256> field_bytes_;  // the field's old bytes, when kept_
};

// The working copies of the Put now running on the instance, for as long
// as it runs; a nested Put on the same instance takes the next set.
class ScratchUse {
 public:
  explicit ScratchUse(Instance& in) : in_(in) {
    // Most Puts run at depth 0: the first set, without the deque's size
    // and index.
    if (Own(in).put_depth == 0) {
      if (Own(in).put_scratch.empty()) Own(in).put_scratch.emplace_back();
      scratch_ = &Own(in).put_scratch.front();
    } else {
      const auto depth = static_cast<std::size_t>(Own(in).put_depth);
      if (Own(in).put_scratch.size() <= depth) Own(in).put_scratch.emplace_back();
      scratch_ = &Own(in).put_scratch[depth];
    }
    ++Own(in).put_depth;
  }
  ~ScratchUse() { --Own(in_).put_depth; }
  ScratchUse(const ScratchUse&) = delete;
  ScratchUse& operator=(const ScratchUse&) = delete;
  PutScratch& get() const { return *scratch_; }

 private:
  Instance& in_;
  PutScratch* scratch_;
};

// A text field whose value moves as bytes (kFieldTakesBytes): its bytes are
// stored and compared as they are.
bool TakesBytes(const FieldRecord& f, const FieldEntry& e) {
  return f.type == host::core::FieldType::kText && (e.flags & kFieldTakesBytes) != 0;
}

// The first checks of a Put: the caller's value converted into `temp`, its
// mask applied, then (when validating) the value or its list checked.
Status ConvertAndCheck(Instance& in, std::int32_t field, const FieldEntry& e, const FieldRecord& f,
                       const void* buffer, std::int32_t size, bool validate, bool takes_bytes,
                       std::uint8_t* temp) {
  const Presentation* p = PresentationOf(in, field, e);
  if (takes_bytes)
    BytesForPut(f, buffer, size, temp);
  else if (!ConvertForPut(f, buffer, size, temp))
    return RefuseValue(in, msg::kInvalidValue, field);
  const bool mask_ok = p == nullptr || MaskApply(in, field, p, f, temp);
  if (!mask_ok && !Own(in).put_verify_off && validate)
    return RefuseValue(in, msg::kMaskMismatch, field);
  if (!validate) return 0;
  if (!IsList(p) || e.validate != nullptr) {
    if (!ValueValid(f, temp)) return RefuseValue(in, msg::kInvalidValue, field);
  } else {
    const auto v = ListValueOf(f, temp);
    if (!v || !ListContains(*p, *v)) return RefuseValue(in, msg::kNotInList, field);
  }
  return 0;
}

// A changed value goes into the record at `held` (after the field's own
// check and the key links). The first-generation Put (`plain`) has no
// parent link to follow and pushes into no subview. The undo keeps the
// field's old bytes, or the whole record before a parent-link change or a
// push into the subview, which may change more of it.
Status StoreChanged(Instance& in, std::int32_t field, const FieldRecord& f, std::uint8_t* held,
                    const std::uint8_t* temp, bool link_done, bool plain, PutUndo* undo) {
  // Another parent: its pending records are not this one's.
  const bool new_parent =
      !plain && IsParentLinkField(in, field) && ParentLinked(in) && Own(in).key == 0;
  if (undo != nullptr) {
    if (new_parent || (!link_done && SubviewPushesField(in, field)))
      undo->Take(in);
    else
      undo->KeepField(in, held, f.size);
  }
  Own(in).request.changed = true;
  std::memcpy(held, temp, f.size);
  Status s = 0;
  if (new_parent) s = RevisionParentLinkChanged(in);
  Own(in).attributes[field] |= kAttrChanged;
  Own(in).verified = false;
  Own(in).dirty = true;
  if (Own(in).attributes[field] & kAttrKeySegment) {
    Own(in).exists = Own(in).positioned = false;
    Own(in).browse.positioned = false;
    Own(in).browse.restart = true;
  }
  if (!link_done && !plain) s = Merge(s, HandBack(QM_OP_PUT, SubviewPushField(in, field)));
  return s;
}

Status CheckBuffer(const void* buffer, std::int32_t size) {
  return size < 0 || (size > 0 && buffer == nullptr) ? vs::kBufferSize : 0;
}

}  // namespace

Status VwGet(Instance& in, std::int32_t field, void* buffer, std::int32_t size) {
  const bool pseudo = IsPseudoField(field);
  const ViewDefinition& d = in.def();
  if (!pseudo && !FieldDefined(d, field)) return BadField(in, field, vs::kGeneral);
  if (Status s = CheckBuffer(buffer, size)) return s;
  if (pseudo) return PseudoGet(in, field, buffer, size);
  Status s = HandBack(QM_OP_GET, 0);
  if (IsError(s) || IsError(s = TakePending(in, s))) return s;
  if (Status a = AccessCheck(in, field, false)) return a;
  if (size == 0) return s;  // nothing to copy
  const FieldRecord& f = FieldOf(d, field);
  const std::uint8_t* held =
      Own(in).blocks[static_cast<std::size_t>(d.fields[field].block)].current.data() + f.offset;
  auto* out = static_cast<std::uint8_t*>(buffer);
  if (f.type == host::core::FieldType::kDecimal) {
    const int n = std::min<int>(size, f.size);
    // The caller's buffer holds the field's shape: the value as read and
    // written again, which a canonical field already is.
    if (n == f.size)
      return host::core::PackedCopy(held, f.size, f.decimals, out) != 0 ? vs::kBufferSize : s;
    host::core::Decimal value;
    if (host::core::PackedRead(held, f.size, f.decimals, &value) != 0 ||
        host::core::PackedWrite(value, n, f.decimals, out) != 0)
      return vs::kBufferSize;  // the value does not fit the caller's buffer
    return s;
  }
  // A buffer longer than the field is blank past the field's value.
  if (size > f.size) host::core::FieldBlank({f.type, size, f.decimals}, out);
  std::memcpy(out, held, std::min<int>(size, f.size));
  return s;
}

Status VwPut(Instance& in, std::int32_t field, const void* buffer, std::int32_t size, bool verify) {
  Own(in).request.changed = false;
  const bool pseudo = IsPseudoField(field);
  const ViewDefinition& d = in.def();
  if (!pseudo && !FieldDefined(d, field)) return BadField(in, field, vs::kBadField);
  if (Status s = CheckBuffer(buffer, size)) return s;
  if (pseudo) return PseudoPut(in, field, buffer, size);
  const FieldEntry& e = d.fields[field];
  const bool validate = verify || (e.flags & kFieldAlwaysValidate) != 0;
  Status s = TakePending(in, 0);
  if (IsError(s)) return s;
  if (Status a = AccessCheck(in, field, true)) return a;
  const FieldRecord& f = FieldOf(d, field);
  const ScratchUse scratch(in);
  std::vector<std::uint8_t>& temp = scratch.get().value;
  // The field's size at least; the room is kept from Put to Put. Not
  // cleared: the conversion writes every byte of the field's size, or
  // refuses the value, which is then not read.
  if (temp.size() < f.size) temp.resize(f.size);
  const bool takes_bytes = TakesBytes(f, e);
  if (Status c = ConvertAndCheck(in, field, e, f, buffer, size, validate, takes_bytes, temp.data()))
    return c;
  // The first-generation Put keeps no undo image: a value that passed
  // validation stays in the record when the field-changed hook refuses it.
  const bool plain = TraitsOf(in).Uses(Variant::kPutWithoutUndo);
  // Not a std::optional: that would zero the field's room at every Put.
  PutUndo kept(in, field, scratch.get());
  PutUndo* const undo = plain ? nullptr : &kept;
  bool link_done = false;
  if (validate && !Own(in).put_verify_off && !(Own(in).attributes[field] & kAttrSuppressed)) {
    if (e.validate != nullptr) {
      if (undo) undo->Take(in);
      const int valid = e.validate(in, field, temp.data());
      // The status the routine reported comes first; 1140 only stands for it.
      s = Merge(TakePending(in, s), valid ? 0 : vs::kInvalidValue);
    }
    if (!IsError(s) && !plain && Own(in).link_position[field] >= 0) {
      undo->Take(in);
      s = Merge(s, SubviewLinkPut(in, field, temp.data()));
      link_done = true;
    }
  }
  // The field's place, found after the steps above (a validation routine
  // or the link put may have moved the record's storage).
  std::uint8_t* held = Own(in).blocks[static_cast<std::size_t>(e.block)].current.data() + f.offset;
  // The same bytes are the same value for every type but a real (a NaN
  // equals nothing), so most unchanged values need no typed compare.
  bool differs;
  if (takes_bytes)
    differs = std::memcmp(temp.data(), held, f.size) != 0;
  else if (f.type != host::core::FieldType::kReal && std::memcmp(temp.data(), held, f.size) == 0)
    differs = false;
  else
    differs = host::core::FieldCompare(f.shape(), temp.data(), held) != 0;
  if (!IsError(s) && differs)
    s = Merge(s, StoreChanged(in, field, f, held, temp.data(), link_done, plain, undo));
  const Hooks& hooks = in.hooks();
  if (!IsError(s) && hooks.field_changed != nullptr) {
    if (undo && !hooks.FieldChangedIsInertFor(field) &&
        (Own(in).request.changed || !hooks.FieldChangedIsShort()))
      undo->Take(in);
    s = Merge(s, HandBack(QM_OP_PUT, hooks.field_changed(in, field, temp.data(), f.size)));
  }
  if (IsError(s) && undo) undo->Restore(in);
  return s;
}

Status GetField(Instance& in, std::int32_t field, void* buffer, std::int32_t size) {
  return in.hooks().get != nullptr ? in.hooks().get(in, field, buffer, size)
                                   : VwGet(in, field, buffer, size);
}

Status PutField(Instance& in, std::int32_t field, const void* buffer, std::int32_t size,
                bool verify) {
  return in.hooks().put != nullptr ? in.hooks().put(in, field, buffer, size, verify)
                                   : VwPut(in, field, buffer, size, verify);
}

Status VwBlkPutLoop(Instance& in, std::int32_t count, const std::int32_t* fields,
                    const std::int32_t* sizes, const std::uint8_t* buffer, bool verify) {
  Status s = 0;
  std::size_t at = 0;
  for (std::int32_t i = 0; i < count && !IsError(s); ++i) {
    s = Merge(s, PutField(in, fields[i], buffer + at, sizes[i], verify));
    at += static_cast<std::size_t>(std::max(0, sizes[i]));
  }
  return s;
}

Status OpGet(Call& c) {
  const QmRequest& r = c.request;
  return GetField(c.in(), r.word2, r.ptr[0], r.word3);
}

Status OpPut(Call& c) {
  const QmRequest& r = c.request;
  return PutField(c.in(), r.word2, r.ptr[0], r.word3, r.word4 != 0);
}

namespace {

// The lists of BlkGet and BlkPut: count fields, count sizes, one buffer.
Status CheckLists(const QmRequest& r) {
  if (r.word3 < 0) return vs::kBufferSize;
  if (r.word3 == 0) return 0;
  if (r.ptr[0] == nullptr || r.ptr[1] == nullptr || r.ptr[2] == nullptr) return vs::kBufferSize;
  const auto* sizes = static_cast<const std::int32_t*>(r.ptr[1]);
  for (std::int32_t i = 0; i < r.word3; ++i)
    if (sizes[i] < 0) return vs::kBufferSize;
  return 0;
}

}  // namespace

Status OpBlkGet(Call& c) {
  const QmRequest& r = c.request;
  if (Status s = CheckLists(r)) return s;
  const auto* fields = static_cast<const std::int32_t*>(r.ptr[0]);
  const auto* sizes = static_cast<const std::int32_t*>(r.ptr[1]);
  auto* buffer = static_cast<std::uint8_t*>(r.ptr[2]);
  Status s = 0;
  std::size_t at = 0;
  for (std::int32_t i = 0; i < r.word3 && !IsError(s); ++i) {
    s = Merge(s, GetField(c.in(), fields[i], buffer + at, sizes[i]));
    at += static_cast<std::size_t>(sizes[i]);
  }
  return s;
}

Status OpBlkPut(Call& c) {
  const QmRequest& r = c.request;
  if (Status s = CheckLists(r)) return s;
  Instance& in = c.in();
  const auto* fields = static_cast<const std::int32_t*>(r.ptr[0]);
  const auto* sizes = static_cast<const std::int32_t*>(r.ptr[1]);
  const auto* buffer = static_cast<const std::uint8_t*>(r.ptr[2]);
  const bool verify = r.word4 != 0;
  return in.hooks().blk_put != nullptr
             ? in.hooks().blk_put(in, r.word3, fields, sizes, buffer, verify)
             : VwBlkPutLoop(in, r.word3, fields, sizes, buffer, verify);
}

std::string FieldText(Instance& in, std::int32_t field) {
  return host::core::TextGet(in.FieldPtr(field), FieldOf(in.def(), field).size);
}

std::int16_t FieldInt16(Instance& in, std::int32_t field) {
  return host::core::LoadAt<std::int16_t>(in.FieldPtr(field));
}

std::int32_t FieldInt32(Instance& in, std::int32_t field) {
  return host::core::LoadAt<std::int32_t>(in.FieldPtr(field));
}

host::core::Decimal FieldDecimal(Instance& in, std::int32_t field) {
  const FieldRecord& f = FieldOf(in.def(), field);
  host::core::Decimal out;
  if (host::core::PackedRead(in.FieldPtr(field), f.size, f.decimals, &out) != 0)
    return host::core::Decimal();
  return out;
}

host::core::Date FieldDate(Instance& in, std::int32_t field) {
  host::core::Date out{};
  if (host::core::DateRead(in.FieldPtr(field), &out) != 0) return host::core::Date{};
  return out;
}

void SetFieldText(Instance& in, std::int32_t field, std::string_view text) {
  const auto size = static_cast<std::size_t>(FieldOf(in.def(), field).size);
  std::uint8_t* p = in.FieldPtr(field);
  std::memset(p, ' ', size);
  std::memcpy(p, text.data(), std::min(text.size(), size));
}

void SetFieldInt16(Instance& in, std::int32_t field, std::int16_t value) {
  host::core::StoreAt(value, in.FieldPtr(field));
}

void SetFieldInt32(Instance& in, std::int32_t field, std::int32_t value) {
  host::core::StoreAt(value, in.FieldPtr(field));
}

Status SetFieldDecimal(Instance& in, std::int32_t field, const host::core::Decimal& value) {
  const FieldRecord& f = FieldOf(in.def(), field);
  if (host::core::PackedWrite(value, f.size, f.decimals, in.FieldPtr(field)) == 0) return 0;
  // A value the field cannot hold (a conversion at a large rate, a sum past
  // the field's digits): the step that computed it is refused, by the
  // field's name, rather than the field left stale without a word.
  PostViewMessage(in, msg::kInvalidValue, MessageArg::Text(std::string(f.name) + " " + value.ToString()));
  return vs::kGeneral;
}

void SetFieldDate(Instance& in, std::int32_t field, host::core::Date value) {
  host::core::DateWrite(value, in.FieldPtr(field));
}

void SetFieldTime(Instance& in, std::int32_t field, host::core::Time value) {
  host::core::TimeWrite(value, in.FieldPtr(field));
}

}  // namespace qm::framework
