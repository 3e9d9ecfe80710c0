// Verification of the record: every field, or the changed ones.
#include <array>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "compose/compose_links.h"
#include "field_checks.h"
#include "field_value.h"
#include "framework/routines.h"
#include "framework/view_traits.h"
#include "instance_access.h"

namespace qm::framework {
namespace {

// Whether the checks of a field with presentation `p` have nothing to look
// at: no presentation, no routine, and a value unchanged or valid by its
// type. No check would run, or the one that would passes and takes a
// pending status there is none of.
// The field's routine, type and attribute are given.
bool NothingToCheck(const Instance& in, const Presentation* p, Validator validate,
                    host::core::FieldType type, std::uint32_t a) {
  return p == nullptr && validate == nullptr &&
         (!(a & kAttrChanged) || (TypeAlwaysValid(type) && Own(in).request.pending == 0));
}
bool NothingToCheck(const Instance& in, std::int32_t field, const Presentation* p) {
  const ViewDefinition& d = in.def();
  return p == nullptr && NothingToCheck(in, p, d.fields[field].validate, FieldOf(d, field).type,
                                        Own(in).attributes[field]);
}

// The exposed fields whose checks can find something in a view without a
// presentation hook: a presentation, a routine, or a type whose bytes can
// be invalid (a number the tables do not define is left to the checks).
// Every other field has nothing to check while no status is pending.
const std::vector<CheckedField>& FieldsToCheck(const ViewLibrary& library) {
  if (const auto* list = library.checked_fields.get()) return *list;
  auto list = std::make_unique<std::vector<CheckedField>>();
  const ViewDefinition& d = library.definition;
  for (std::int32_t f : d.exposed) {
    if (!FieldDefined(d, f)) {
      list->push_back({f, nullptr, nullptr});
    } else if (d.fields[f].presentation != nullptr || d.fields[f].validate != nullptr ||
               !TypeAlwaysValid(FieldOf(d, f).type)) {
      list->push_back({f, &d.fields[f], &FieldOf(d, f)});
    }
  }
  return *library.checked_fields.set(std::move(list));
}

// Whether the checks of the defined field `c`, presented by `p` (its
// attribute `a`), pass, found without running them: with no status
// pending, no validation routine, a value valid by its type (asked only of
// a changed field, as the checks ask), and a list value in its list or a
// masked text as its mask last gave it. Such checks post nothing and leave
// nothing pending, which is all CheckField would do. Any other field goes
// through CheckField.
bool PassesAtOnce(Instance& in, const CheckedField& c, const Presentation* p, std::uint32_t a) {
  if (c.entry->validate != nullptr || Own(in).request.pending != 0) return false;
  const FieldRecord& f = *c.record;
  const std::uint8_t* value =
      Own(in).blocks[static_cast<std::size_t>(c.entry->block)].current.data() + f.offset;
  if ((a & kAttrChanged) && !ValueValid(f, value)) return false;
  if (IsList(p)) {
    const auto v = ListValueOf(f, value);
    return v && ListContains(*p, *v);
  }
  return IsMask(p) && MaskGave(in, c.field, p, f, value);
}

// The checks of one field, presented by `p`; answers whether they passed
// and merges every status they report into *s.
bool CheckField(Instance& in, std::int32_t field, const Presentation* p, Status* s) {
  const FieldEntry& e = in.def().fields[field];
  const FieldRecord& f = FieldOf(in.def(), field);
  const std::uint8_t* value = in.FieldPtr(field);
  bool ok = true;
  const auto check = [&](bool passed, std::int32_t message) {
    if (!passed) {
      ok = false;
      // The check's message is posted; the verification answers 1024 for it.
      if (message != 0) RefuseValue(in, message, field);
    }
    *s = TakePending(in, *s);
    return !IsError(*s);
  };
  if (IsList(p) && e.validate == nullptr) {
    const auto v = ListValueOf(f, value);
    if (!check(v && ListContains(*p, *v), msg::kNotInList)) return ok;
  }
  if (IsMask(p)) {
    // A copy to apply the mask to: on the stack for the sizes records hold.
    std::array<std::uint8_t, 256> small;
    std::vector<std::uint8_t> large;
    std::uint8_t* copy = small.data();
    if (f.size > small.size()) {
      large.resize(f.size);
      copy = large.data();
    }
    std::memcpy(copy, value, f.size);
    if (!check(MaskApply(in, field, p, f, copy), msg::kMaskMismatch)) return ok;
  }
  if ((Own(in).attributes[field] & kAttrChanged) &&
      !check(ValueValid(f, value), msg::kInvalidValue))
    return ok;
  if (e.validate != nullptr) check(e.validate(in, field, value) != 0, 0);
  return ok;
}

// The tail: SubviewLoadHook for each link key of slot 1 that needs it.
bool CheckLinks(Instance& in, bool all, Status* s) {
  bool ok = true;
  const auto& links = in.def().slot1_links;
  for (std::size_t k = 0; k < links.size() && !IsError(*s); ++k) {
    bool changed = false, suppressed = false;
    for (std::int32_t f : links[k].own_fields) {
      if (!FieldDefined(in.def(), f)) continue;
      changed = changed || (Own(in).attributes[f] & kAttrChanged);
      suppressed = suppressed || (Own(in).attributes[f] & kAttrSuppressed);
    }
    if (!all && !(changed && !suppressed)) continue;
    const int valid =
        in.hooks().subview_load != nullptr ? in.hooks().subview_load(in, 1, static_cast<int>(k)) : 1;
    ok = ok && valid != 0;
    *s = TakePending(in, *s);
  }
  return ok;
}

}  // namespace

Status VwVerify(Instance& in, bool all) {
  if (Own(in).verified || Own(in).put_verify_off) return 0;
  const bool was_verifying = Own(in).request.verifying;
  Own(in).request.verifying = true;
  Status s = 0;
  bool ok = true;
  // A check leaves no status pending (each takes it), so without a
  // presentation hook and with none pending now, the fields outside
  // FieldsToCheck have nothing to check all through.
  const auto skipped = [all](std::uint32_t a) {
    return !(a & kAttrAccessible) || (a & kAttrSuppressed) || !(all || (a & kAttrChanged));
  };
  if (in.hooks().presentation == nullptr && Own(in).request.pending == 0) {
    for (const CheckedField& c : FieldsToCheck(*Own(in).library)) {
      const std::uint32_t a = Own(in).attributes[c.field];
      if (skipped(a)) continue;
      // No presentation hook: the presentation is the definition's.
      const Presentation* p = c.record != nullptr ? c.entry->presentation : nullptr;
      const bool passes =
          c.record == nullptr ? NothingToCheck(in, c.field, p)
          : p != nullptr      ? PassesAtOnce(in, c, p, a)
                              : NothingToCheck(in, p, c.entry->validate, c.record->type, a);
      if (passes) continue;
      ok = CheckField(in, c.field, p, &s) && ok;
      if (IsError(s)) break;
    }
  } else {
    for (std::int32_t f : in.def().exposed) {
      if (skipped(Own(in).attributes[f])) continue;
      const Presentation* p = PresentationOf(in, f);
      if (NothingToCheck(in, f, p)) continue;
      ok = CheckField(in, f, p, &s) && ok;
      if (IsError(s)) break;
    }
  }
  // The first-generation Verify has no tail: no SubviewLoadHook, and slot 1
  // stays as it is.
  if (!TraitsOf(in).Uses(Variant::kVerifyWithoutTail)) {
    if (!IsError(s)) ok = CheckLinks(in, all, &s) && ok;
    SubviewCloseAfterUse(in);  // slot 1 opened for the checks on first use
  }
  Own(in).request.verifying = was_verifying;
  if (IsError(s)) return s;
  if (!ok) return vs::kVerifyFailed;
  Own(in).verified = true;
  return s;
}

}  // namespace qm::framework
