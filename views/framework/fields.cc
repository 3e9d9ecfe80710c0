// Field information: count, by index, attributes, type, names, descriptions.
#include <cstring>
#include <string>

#include "field_checks.h"
#include "framework/operations.h"
#include "framework/routines.h"
#include "framework/view_traits.h"
#include "instance_access.h"

namespace qm::framework {
namespace {

// Name and description as FieldName writes them: 10 characters of name and
// 32 characters of description (loaded into 33 bytes, copied as 32).
// The name of the view-name pseudo field: its definition form's marker.
const char* ViewNameOf(const Instance& in) {
  switch (TraitsOf(in).definition) {
    case DefinitionForm::kGeneratedStub: return "CA-GENSTUB";
    case DefinitionForm::kOld: return in.constants().roto_id;
    case DefinitionForm::kTemplate: break;
  }
  // The template form has no marker of its own and answers an empty name.
  return "";
}

// The pseudo field has no entry in the definition, so its name and description come from the
// library's constants. Any other number must have passed FieldDefined before this call, because it
// indexes the fields directly. Either output may be null and is then skipped.
void WriteNameAndDescription(Instance& in, std::int32_t field, void* name, void* description) {
  const bool view = field == kFieldViewName;
  if (name != nullptr)
    CopyPadded(view ? ViewNameOf(in) : FieldOf(in.def(), field).name, static_cast<char*>(name),
               kFieldNameSize);
  if (description != nullptr) {
    char text[33];
    LoadString(in, view ? in.constants().description_string : in.def().fields[field].description,
               text, sizeof text);
    // The caller's area takes exactly 32 bytes, with no terminator after them.
    std::memcpy(description, text, 32);
  }
}

}  // namespace

Status OpFieldCount(Call& c) {
  // Counts the exposed fields only, which is also the highest index OpFieldByIndex accepts.
  return WriteOut(c.request.ptr[0], static_cast<std::int16_t>(ExposedCount(c.in().def())));
}

Status OpFieldByIndex(Call& c) {
  Instance& in = c.in();
  const QmRequest& r = c.request;
  const std::int32_t index = r.word3;
  if (index < 1 || index > ExposedCount(in.def())) {
    PostViewMessage(in, msg::kBadIndex, MessageArg::Number(index));
    return vs::kBadIndex;
  }
  // Indexes start at 1: with 12 exposed fields, 1 to 12 read exposed[0] to exposed[11], while 0
  // and 13 are refused above.
  const std::int32_t field = in.def().exposed[index - 1];
  if (r.ptr[0] != nullptr)
    CopyPadded(FieldOf(in.def(), field).name, static_cast<char*>(r.ptr[0]), kFieldNameSize);
  return r.ptr[1] != nullptr ? WriteOut(r.ptr[1], field) : 0;
}

Status OpFieldAttribs(Call& c) {
  Instance& in = c.in();
  const std::int32_t field = c.request.word2;
  if (!FieldDefined(in.def(), field)) return BadField(in, field, vs::kBadField);
  std::uint32_t a = Own(in).attributes[field];
  // A key segment is reported as accessible and editable whatever its own bits say. Only the local
  // copy changes, so AccessCheck still decides by the stored attributes.
  if (a & kAttrKeySegment) a |= kAttrAccessible | kAttrEditable;
  const Status s = WriteOut(c.request.ptr[0], a);
  // A failed write is answered first; TakePending is asked only once the attributes are written.
  return s != 0 ? s : TakePending(in, 0);
}

// The answer for views without a field_info hook. On a refusal `out` is left unfilled, so callers
// must test the status before reading it.
Status VwFieldInfo(Instance& in, std::int32_t field, FieldInfoOut* out) {
  if (!FieldDefined(in.def(), field)) return BadField(in, field, vs::kBadField);
  const FieldRecord& f = FieldOf(in.def(), field);
  out->type = static_cast<std::int16_t>(f.type);
  out->size = static_cast<std::int16_t>(f.size);
  out->decimals = static_cast<std::int16_t>(f.decimals);
  out->reserved = 0;
  return 0;
}

Status OpFieldInfo(Call& c) {
  Instance& in = c.in();
  if (c.request.ptr[0] == nullptr) return vs::kBufferSize;
  FieldInfoOut info;
  // A hook replaces VwFieldInfo entirely, its check of the field number included.
  const Status s = in.hooks().field_info != nullptr
                       ? in.hooks().field_info(in, c.request.word2, &info)
                       : VwFieldInfo(in, c.request.word2, &info);
  // The result is built in a local and copied only without an error, so a refused request leaves
  // the caller's buffer as it was.
  if (!IsError(s)) std::memcpy(c.request.ptr[0], &info, sizeof info);
  return s;
}

Status OpFieldName(Call& c) {
  Instance& in = c.in();
  const std::int32_t field = c.request.word2;
  // The view-name pseudo field is let through ahead of the FieldDefined test.
  if (field != kFieldViewName && !FieldDefined(in.def(), field))
    return BadField(in, field, vs::kBadField);
  WriteNameAndDescription(in, field, c.request.ptr[0], c.request.ptr[1]);
  return 0;
}

Status OpFieldDescription(Call& c) {
  Instance& in = c.in();
  const QmRequest& r = c.request;
  const std::int32_t field = r.word2;
  if (!FieldDefined(in.def(), field)) return BadField(in, field, vs::kBadField);
  if (r.ptr[0] != nullptr)
    CopyPadded(FieldOf(in.def(), field).name, static_cast<char*>(r.ptr[0]), kFieldNameSize);
  // The description goes straight into the caller's buffer with word 3 as its room, where
  // OpFieldName writes a fixed 32 bytes.
  LoadString(in, in.def().fields[field].description, static_cast<char*>(r.ptr[1]), r.word3);
  return 0;
}

// An undefined number is an ordinary answer of 0 here: no message is posted and no error status
// given.
Status OpFieldExists(Call& c) {
  return WriteOut(c.request.ptr[0],
                  static_cast<std::int32_t>(FieldDefined(c.in().def(), c.request.word2)));
}

}  // namespace qm::framework
