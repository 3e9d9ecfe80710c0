// A chain of puts and writes on other views that stops at its first failure.
//
//   Chain c;
//   c.PutText(line, dt::ACCOUNT, account).PutI16(line, dt::KIND, kind)
//    .Run(SvInsert, line);
//   if (c.failed()) Report(c.field(), c.status());
//
// Each step runs only while no earlier step failed (an error status:
// positive and not 10); once one failed, later steps do nothing and
// evaluate nothing but their arguments, so no put or write follows a failed
// one. The chain keeps the status of the last step that ran: the first
// failure, or the last step's status (a warning included) when none failed,
// and the field of the put that failed (0 and no name for any other step).
//
// A step that is not a put of a ViewRecord is a callable answering a status
// (Then), an operation on a record's view (Run), or a status already had
// (Check: a condition that writes nothing).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "framework/view_record.h"
#include "host/core/status.h"

namespace qm::framework {

class Chain {
 public:
  Chain() = default;

  bool failed() const { return host::IsError(status_); }
  Status status() const { return status_; }
  // The field of the put that failed: its number when it was named by
  // number (or its name's number was found), its name when it was named by
  // name; 0 and empty when the failure was another step's.
  std::int32_t field() const { return field_; }
  const std::string& field_name() const { return field_name_; }

  // Runs `step` (a callable answering a Status) unless the chain failed.
  template <class Step>
  Chain& Then(Step&& step) {
    if (!failed()) Take(std::forward<Step>(step)());
    return *this;
  }
  // A status already had, as a step: a condition that writes nothing.
  Chain& Check(Status s) {
    if (!failed()) Take(s);
    return *this;
  }
  // An operation on the record's view (SvInit, SvRead, SvInsert, ...).
  Chain& Run(Status (*op)(QmViewHandle), const ViewRecord& r) {
    if (!failed()) Take(op(r.view()));
    return *this;
  }

  Chain& PutText(const ViewRecord& r, FieldKey f, std::string_view text, bool verify = false) {
    if (!failed()) TakePut(r.PutText(f, text, verify), r, f);
    return *this;
  }
  Chain& PutI16(const ViewRecord& r, FieldKey f, std::int16_t value, bool verify = false) {
    if (!failed()) TakePut(r.PutI16(f, value, verify), r, f);
    return *this;
  }
  Chain& PutI32(const ViewRecord& r, FieldKey f, std::int32_t value, bool verify = false) {
    if (!failed()) TakePut(r.PutI32(f, value, verify), r, f);
    return *this;
  }
  Chain& PutDec(const ViewRecord& r, FieldKey f, const host::core::Decimal& value,
                bool verify = false) {
    if (!failed()) TakePut(r.PutDec(f, value, verify), r, f);
    return *this;
  }
  Chain& PutDay(const ViewRecord& r, FieldKey f, host::core::Date value, bool verify = false) {
    if (!failed()) TakePut(r.PutDay(f, value, verify), r, f);
    return *this;
  }
  Chain& Mode(const ViewRecord& r, std::int16_t mode, bool verify = false) {
    if (!failed()) Take(r.Mode(mode, verify));
    return *this;
  }
  // `to` of `r` takes `from` of `source` (ViewRecord::CopyFrom); a failure
  // names the field written.
  Chain& CopyFrom(const ViewRecord& r, const ViewRecord& source, FieldKey from, FieldKey to,
                  bool verify = false) {
    if (!failed()) TakePut(r.CopyFrom(source, from, to, verify), r, to);
    return *this;
  }
  // The same-named fields of `source`, in order; a failure names its field.
  Chain& CopySame(const ViewRecord& r, const ViewRecord& source,
                  std::initializer_list<std::string_view> names, bool verify = false) {
    if (failed()) return *this;
    for (std::string_view n : names) {
      CopyFrom(r, source, n, n, verify);
      if (failed()) return *this;
    }
    Take(0);
    return *this;
  }

 private:
  void Take(Status s) { status_ = s; }
  void TakePut(Status s, const ViewRecord& r, FieldKey f) {
    status_ = s;
    if (!failed()) return;
    field_name_.assign(f.name());
    field_ = f.by_name() ? r.Shape(f).id : f.id();
  }

  Status status_ = 0;
  std::int32_t field_ = 0;
  std::string field_name_;
};

}  // namespace qm::framework
