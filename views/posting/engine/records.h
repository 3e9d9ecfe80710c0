// Records of other views by field name, for the batch posting: the entry
// writers copy a few hundred fields between the batch views, the
// transactions and the posting journal under the same names, so they name
// fields rather than number them.
//
// A FieldNames table is read from a view once (its exposed fields with
// their shapes) and kept for the run; a Rec pairs it with an open view.
// Values go in and come out in the forms the records hold: texts
// blank-padded to the field's size, packed decimals and dates, 16- and
// 32-bit integers. A name the view does not have answers vs::kInvalidField
// (puts) or an empty value (gets): a layout that lost a field is a failure
// of the writer, never a silently shifted value.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>

#include "framework/status_rules.h"
#include "host/core/date_time.h"
#include "host/core/decimal.h"
#include "host/core/status.h"
#include "host/runtime/subview_calls.h"

namespace qm::posting {

struct FieldShape {
  std::int32_t id = 0;
  std::int16_t type = 0, size = 0, decimals = 0;
};

// Puts and writes in order, stopping at the first failure: `s << a << b`
// keeps the first error status.
struct Steps {
  host::Status s = 0;
  Steps& operator<<(host::Status next) {
    if (!framework::IsError(s)) s = next;
    return *this;
  }
  bool failed() const { return framework::IsError(s); }
};

class FieldNames {
 public:
  // Reads the exposed fields of `view` (FieldCount, FieldByIndex, FieldInfo).
  explicit FieldNames(QmViewHandle view);
  // The field's shape; id 0 when the view has no field of that name.
  FieldShape Find(std::string_view name) const;

 private:
  // Looked up by a name's view: a writer names hundreds of fields per
  // entry, none of them copied into a string to be found.
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const {
      return std::hash<std::string_view>{}(name);
    }
  };
  std::unordered_map<std::string, FieldShape, NameHash, std::equal_to<>> by_name_;
};

class Rec {
 public:
  Rec() = default;
  Rec(QmViewHandle view, const FieldNames* names) : view_(view), names_(names) {}

  QmViewHandle view() const { return view_; }
  bool open() const { return view_.instance != 0 && names_ != nullptr; }
  FieldShape Shape(std::string_view name) const;
  bool Has(std::string_view name) const { return Shape(name).id != 0; }

  // The field's text as stored (blank-padded to its size).
  std::string Raw(std::string_view name) const;
  // Without trailing blanks.
  std::string Text(std::string_view name) const;
  std::int16_t I16(std::string_view name) const;
  std::int32_t I32(std::string_view name) const;
  host::core::Decimal Dec(std::string_view name) const;
  host::core::Date Day(std::string_view name) const;

  host::Status PutText(std::string_view name, std::string_view text, bool verify = false) const;
  host::Status PutI16(std::string_view name, std::int16_t value, bool verify = false) const;
  host::Status PutI32(std::string_view name, std::int32_t value, bool verify = false) const;
  host::Status PutDec(std::string_view name, const host::core::Decimal& value) const;
  host::Status PutDay(std::string_view name, host::core::Date value) const;
  // The instance mode (the framework's pseudo field).
  host::Status Mode(std::int16_t mode) const;

  // `to` of this record takes the value of `from` of `source` as stored
  // (texts re-padded to this field's size; other types must agree in size).
  host::Status CopyFrom(const Rec& source, std::string_view from, std::string_view to,
                        bool verify = false) const;
  // The same-named fields, in order; stops at the first failure.
  host::Status CopySame(const Rec& source, std::initializer_list<std::string_view> names,
                        bool verify = false) const;
  // Fields `prefix`1..5`suffix` (e.g. "TXAMT", "RC" gives TXAMT1RC..).
  host::Status CopyNumbered(const Rec& source, std::string_view prefix, std::string_view suffix,
                            bool verify = false) const;

 private:
  QmViewHandle view_{};
  const FieldNames* names_ = nullptr;
};

}  // namespace qm::posting
