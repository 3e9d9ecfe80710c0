// ViewAccess: opening with the open-instance options, moving along the
// browse by record number and bookmark, the revision levels that exist, the
// user's rights on the view, field attributes and clones.
#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "host/runtime/request.h"
#include "view_access.h"
#include "host/core/text.h"

namespace screens::framework {

namespace ui = host::ui;
namespace client = host::client;

namespace {

// The views' open flags the open-instance options give (host/desktop/README.md).
constexpr std::int32_t kReadAheadMask = 0x3F;
// This flag and those below lie above the six bits of kReadAheadMask, so they can be combined with
// a read-ahead count without changing it.
constexpr std::int32_t kNoRevisions = 0x80;
constexpr std::int32_t kNoPutVerification = 0x100;
constexpr std::int32_t kRawPut = 0x200;
constexpr std::int32_t kNoncascading = 0x400;
constexpr std::int32_t kSubviewsInherit = 0x800;
// The instance word the open-instance figure reads, named by its number as
// the client takes a field word.
const std::string& InstanceWord() {
  // Made on the first call and kept until the program ends, so the reference stays valid for
  // callers.
  static const std::string word = std::to_string(QM_FIELD_INSTANCE_WORD);
  return word;
}
// The view's permission bits that are the user's rights of the same value.
constexpr std::int32_t kViewPermissions = kUserCanAdd | kUserCanModify | kUserCanDelete | kUserCanView;
// Any one of these brings kUserCanPost with it in UserSecurity.
constexpr std::int32_t kWriteRights = kUserCanAdd | kUserCanModify | kUserCanDelete;
constexpr int kNameSize = 10;
constexpr int kDescriptionSize = 256;
// As read below, byte 0 holds the kind of presentation and bytes 3 and 4 the length of the mask.
constexpr int kPresentationSummary = 5;

// The default options give 0x800. Prefetch 10 with Unrevisioned gives 0x0A + 0x80 + 0x800 = 0x88A.
// ReadOnly is no flag and travels in its own member.
client::OpenOptions ToOpenOptions(const OpenInstanceOptions& o) {
  client::OpenOptions options;
  // Without the clamp a large count would spill into the flags: 128 is 0x80, which would turn
  // revisions off. 100 becomes 63, and a negative count 0.
  std::int32_t flags = std::clamp<std::int32_t>(o.Prefetch, 0, kReadAheadMask);
  if (o.Unrevisioned) flags |= kNoRevisions;
  if (o.Unvalidated) flags |= kNoPutVerification;
  if (o.RawPut) flags |= kRawPut;
  if (o.Noncascading) flags |= kNoncascading;
  // The sense is reversed here: the option forbids what the flag allows, so the flag is set by
  // default.
  if (!o.Nonheritable) flags |= kSubviewsInherit;
  options.flags = flags;
  options.read_only = o.ReadOnly;
  return options;
}

}  // namespace

// Opens first, then reads the figure from the opened view. `figure` is written only after a
// successful read, so the caller should set it beforehand.
std::int16_t ViewAccess::xApiViewOpenInstance(std::string_view view_id,
                                              std::string_view application_id,
                                              std::int32_t* figure,
                                              const OpenInstanceOptions& options) {
  constexpr std::string_view kLabel = "xApiViewOpenInstance";
  const std::int16_t answer = OpenEntry(view_id, application_id, ToOpenOptions(options), kLabel);
  ViewTable::Entry* e = answer != 0 ? Current() : nullptr;
  if (e == nullptr || options.Prefetch == 0 || figure == nullptr) return answer;
  std::string word;
  const client::Outcome o = Call([&] { return e->view->Get(InstanceWord(), &word); });
  // The view is open even though its instance word could not be read, so the open's answer still
  // goes back; the failure shows only in the recorded failure.
  if (!o.ok()) return Fail(kLabel, "The view answered " + std::to_string(o.status) + ".", o.status), answer;
  *figure = ui::Value(word).Int();
  return answer;
}

// Reaches a record number by browsing again from the start and counting fetches, so the cost grows
// with the number. For record 3 it browses and fetches three times. When 5 is asked for and the
// browse holds 3, record_number_ ends at 3 and the answer is False.
bool ViewAccess::Walk(std::int32_t number, std::string_view label, bool* failed) {
  // Assumed failed until the loop has run, so the early returns need not set it.
  if (failed != nullptr) *failed = true;
  ViewTable::Entry* e = Current();
  if (e == nullptr) return Fail(label, "No view is open.");
  // Cleared before the browse, so a failing browse does not leave the old number standing.
  record_number_ = 0;
  if (!Answered(Call([&] { return e->view->Browse(browse_filter_, browse_ascending_); }), label))
    return false;
  // Fetched answers False at the end of the browse as well as after a failure, so the failure
  // record is noted here for comparison after the loop.
  const std::int32_t before = failure_number_;
  const std::string before_label = failure_label_;
  while (record_number_ < number && Fetched(QM_OP_FETCH, label)) ++record_number_;
  if (failed != nullptr)
    *failed = failure_label_ != before_label || failure_number_ != before;
  return number > 0 && record_number_ == number;
}

bool ViewAccess::MoveFirst() { return Walk(1, "MoveFirst"); }

// The target is meant to be out of reach, so Walk's own answer is ignored and the count decides.
// With 7 records the eighth fetch ends the walk and record_number_ is 7. The whole browse is read,
// which takes time on a large view.
bool ViewAccess::MoveLast() {
  bool failed = false;
  Walk(INT32_MAX, "MoveLast", &failed);
  // The walk ends past the last record; the view stands on it.
  return record_number_ > 0 && !failed;
}

// On the first record, or on none, it answers False without moving the view or recording a
// failure. From record 5 it browses again and fetches four records.
bool ViewAccess::MovePrev() {
  if (record_number_ <= 1) return false;
  return Walk(record_number_ - 1, "MovePrev");
}

// A number below 1 is refused before the browse is touched, but one past the end is found out only
// by walking there, which loses the old position.
bool ViewAccess::GoToRecordNumber(std::int32_t number) {
  if (number < 1) return false;
  return Walk(number, "GoToRecordNumber");
}

// Only the flag changes; Walk counts whether it is on or off.
void ViewAccess::UseRecordNumbering(bool on) { record_numbering_ = on; }

std::int32_t ViewAccess::GetCurrentRecordNumber() {
  if (!record_numbering_) UseRecordNumbering(true);
  if (Current() == nullptr) return Fail("GetCurrentRecordNumber", "No view is open."), 0;
  return record_number_;
}

// The bookmark is a position, not a key, so it holds only while the filter, the direction and the
// records stay the same: once a record is inserted ahead of it, bookmark 4 leads to the record
// that was third.
ui::Value ViewAccess::GetRecordBookMark() {
  if (Current() == nullptr) return Fail("GetRecordBookMark", "No view is open."), ui::Value();
  if (record_number_ < 1)
    return Fail("GetRecordBookMark", "The view stands on no record of its browse."), ui::Value();
  return ui::Value(record_number_);
}

bool ViewAccess::GoToBookMark(const ui::Value& bookmark) {
  if (bookmark.Int() < 1) return false;
  return Walk(bookmark.Int(), "GoToBookMark");
}

// The count and the browse must start again together, or record_number_ would no longer match the
// record the view stands on.
bool ViewAccess::ResetRecordNumbers() {
  ViewTable::Entry* e = Current();
  if (e == nullptr) return Fail("ResetRecordNumbers", "No view is open.");
  record_number_ = 0;
  return Answered(Call([&] { return e->view->Browse(browse_filter_, browse_ascending_); }),
                  "ResetRecordNumbers");
}

bool ViewAccess::xApiRevisionExists(std::int32_t level) {
  return RevisionDirty(level, "xApiRevisionExists");
}

// Permissions 11 (add, modify, view) become 27 with the right to post. On a read-only view the
// same 11 is cut to 8, and as this happens before the write rights are tested, no right to post is
// added.
std::int32_t ViewAccess::UserSecurity() {
  std::int32_t permissions = 0;
  QmRequest r{};
  r.operation = QM_OP_PERMISSIONS;
  r.ptr[0] = &permissions;
  if (!SendOp("UserSecurity", r)) return 0;
  std::int32_t rights = permissions & kViewPermissions;
  if (Current()->view->read_only()) rights &= kUserCanView;
  if ((rights & kWriteRights) != 0) rights |= kUserCanPost;
  return rights;
}

// The lookup can succeed for a field without a shape. Such a field is refused too, because callers
// take type, size and decimals from the shape.
bool ViewAccess::FieldOf(std::string_view field, client::Field* out, std::string_view label) {
  ViewTable::Entry* e = Current();
  if (e == nullptr) return Fail(label, "No view is open.");
  const client::Outcome o = e->view->FindField(field, out);
  if (!o.ok()) return Fail(label, o.refused.empty() ? "The view has no such field." : o.refused);
  if (!out->shaped) return Fail(label, "The view has no field " + std::string(field) + ".");
  return true;
}

std::int16_t ViewAccess::xApiViewGetFieldType(std::string_view field) {
  client::Field f;
  return FieldOf(field, &f, "xApiViewGetFieldType") ? static_cast<std::int16_t>(f.shape.type) : 0;
}

std::int32_t ViewAccess::xApiViewGetFieldSize(std::string_view field) {
  client::Field f;
  return FieldOf(field, &f, "xApiViewGetFieldSize") ? f.shape.size : 0;
}

std::string ViewAccess::xApiViewGetFieldName(std::string_view field) {
  client::Field f;
  return FieldOf(field, &f, "xApiViewGetFieldNamee") ? f.name : std::string();
}

// The number is given as text, so a failure, the empty string, cannot be mistaken for a field
// number.
std::string ViewAccess::xApiViewGetFieldOrd(std::string_view field) {
  client::Field f;
  return FieldOf(field, &f, "xApiViewGetFieldOrd") ? std::to_string(f.number) : std::string();
}

// Everything is gathered in locals and `out` is filled only at the end, so a failure leaves it as
// it was.
bool ViewAccess::ViewFieldAttributes(std::int16_t index, FieldAttributes* out) {
  constexpr std::string_view kLabel = "ViewFieldAttributes";
  ViewTable::Entry* e = Current();
  if (e == nullptr) return Fail(kLabel, "No view is open.");
  const auto& fields = e->view->Fields();
  if (index < 0 || static_cast<std::size_t>(index) >= fields.size())
    return Fail(kLabel, "The view has no field at " + std::to_string(index) + ".");
  client::Field f;
  // `index` is a position in the view's field list; the requests below need the field's own
  // number, which may differ.
  if (!FieldOf(std::to_string(fields[index].second), &f, kLabel)) return false;

  std::uint32_t attributes = 0;
  QmRequest a{};
  a.operation = QM_OP_FIELD_ATTRIBS;
  a.word2 = f.number;
  a.ptr[0] = &attributes;
  if (!SendOp(kLabel, a)) return false;
  // One byte more than the name's size, zeroed, so a name of full length still ends in a NUL.
  std::array<char, kNameSize + 1> name{};
  std::array<char, kDescriptionSize> description{};
  QmRequest d{};
  d.operation = QM_OP_FIELD_DESCRIPTION;
  d.word2 = f.number;
  d.word3 = kDescriptionSize;
  d.ptr[0] = name.data();
  d.ptr[1] = description.data();
  if (!SendOp(kLabel, d)) return false;
  std::string text;
  if (!Answered(Call([&] { return e->view->Get(f, &text); }), kLabel)) return false;

  // The presentation: its kind from the summary, then a mask's text. A
  // field the view presents nothing for (or will not present) has none.
  std::string mask;
  std::int32_t style = kStyleNone;
  // Sent directly and not through SendOp, since a refusal is an ordinary answer here and must not
  // be recorded as a failure. The first call passes only the summary, the second only the mask.
  const auto present = [&](char* mask, std::int32_t size, char* summary) {
    QmRequest p{};
    p.operation = QM_OP_PRESENTATION;
    p.word2 = f.number;
    p.word3 = size;
    p.ptr[0] = mask;
    p.ptr[3] = summary;
    return e->view->Send(p).ok();
  };
  std::array<char, kPresentationSummary> summary{};
  if (present(nullptr, kPresentationSummary, summary.data())) {
    if (summary[0] == 'L') style = kStyleList;
    if (summary[0] == 'M') {
      style = kStyleMask;
      std::int16_t length = 0;
      // Copied bytewise because offset 3 is not aligned for a 16-bit read.
      std::memcpy(&length, summary.data() + 3, sizeof length);
      // A length of zero or less is raised to 1, so there is a byte to write to and the cast
      // cannot turn a negative length into a huge size.
      std::string buffer(static_cast<std::size_t>(std::max<std::int16_t>(length, 1)), '\0');
      if (present(buffer.data(), static_cast<std::int32_t>(buffer.size()), nullptr))
        mask = buffer.c_str();
    }
  }

  out->attributes = static_cast<std::int32_t>(attributes);
  out->Description = host::core::TrimBlanksAndNulsBothEnds(std::string(description.data(), strnlen(description.data(), description.size())));
  out->Name = host::core::TrimBlanksAndNulsBothEnds(std::string(name.data(), strnlen(name.data(), kNameSize)));
  out->precision = f.shape.decimals;
  out->PresentationMask = host::core::TrimBlanksAndNulsBothEnds(mask);
  out->size = f.shape.size;
  out->style = style;
  out->type = static_cast<std::int32_t>(f.shape.type);
  out->Value = ui::Value(text);
  out->ViewName = host::core::TrimBlanksAndNulsBothEnds(e->roto_id);
  return true;
}

// Opened with the entry's own options, so it behaves like the original. Sharing the link lets the
// clone outlive the entry. As it has no entry, ViewCompose cannot find it and ViewTable::Clear
// does not close it; its owner must let it go.
std::unique_ptr<ClonedView> ViewAccess::xApiViewClone() {
  ViewTable::Entry* e = Current();
  if (e == nullptr) return Fail("xApiViewClone", "No view is open."), nullptr;
  auto clone = std::make_unique<ClonedView>();
  clone->link = e->link;
  const client::Outcome o =
      Call([&] { return clone->link->client.Open(e->roto_id, &clone->view, e->options); });
  if (!o.ok()) {
    Fail("xApiViewClone", "View " + e->roto_id + " could not be cloned.", o.status);
    return nullptr;
  }
  return clone;
}

}  // namespace screens::framework
