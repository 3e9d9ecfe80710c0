// The line-numbering test view's tables and hooks.
#include "perview_view/perview_view.h"

#include <cstring>

#include "framework/perview/perview_validators.h"
#include "framework/routines.h"

namespace qm::framework::perviewview {
namespace {

using host::core::FieldType;

// Describes a small test view as linked tables and hands them, with two hooks, to the framework
// through kLibrary. A field number picks its row in kFields, and that row's third value picks the
// column in kStored. RecordInit writes straight into the record bytes, while CalcFields touches
// only the instance word.
constexpr FieldRecord kStored[] = {
    {"BATCHID", 0, 6, FieldType::kText, 0},   {"LINENO", 6, 8, FieldType::kText, 0},
    {"AUDTDATE", 14, 5, FieldType::kDate, 0}, {"AUDTTIME", 19, 5, FieldType::kTime, 0},
    {"AUDTUSER", 24, 8, FieldType::kText, 0}, {"AUDTORG", 32, 6, FieldType::kText, 0},
    {"CODE", 38, 12, FieldType::kText, 0},    {"REASON", 50, 60, FieldType::kText, 0},
};

// Row 0 is a placeholder so that field numbers start at 1. CODE, field 3, points at kStored index
// 6 (offset 38, 12 bytes), because the four audit columns before it have no field here.
constexpr FieldEntry kFields[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},
    {17001, 0, 0, nullptr, nullptr, 0, 0},
    {17002, 0, 1, nullptr, nullptr, 0, 0},
    {17003, 0, 6, ValidCodeNotBlankPosted, nullptr, 0, 0},
    {17004, 0, 7, ValidReason, nullptr, 0, 0},
};
constexpr std::int32_t kExposed[] = {kBatchId, kLineNo, kCode, kReason};
constexpr std::int32_t kKey0[] = {kBatchId, kLineNo};
constexpr std::int32_t kKey1[] = {kCode, kBatchId, kLineNo};
constexpr KeyEntry kKeys[] = {{17010, 0, kKey0}, {17011, 0, kKey1}};

constexpr ViewDefinition kDefinition{
    {"QMFWLN", 110, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, {}, {}, {},
};
constexpr LibraryConstants kConstants{
    kRotoId, "qmfwlnum", "60A", host::core::Date{20081023}, 17000, 17000, 31, 31, 256,
    {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone},
};

// size must be the field's stored width and at least 7; a larger one would blank bytes of the next
// field.
void PutDefault(Instance& in, std::int32_t field, int size) {
  std::uint8_t* p = in.FieldPtr(field);
  std::memset(p, ' ', size);
  std::memcpy(p, "DEFAULT", 7);
}

Status RecordInit(Instance& in) {
  PutDefault(in, kCode, 12);
  PutDefault(in, kReason, 60);
  return 0;
}

Status CalcFields(Instance& in) {
  ++InstanceWordOf(in);
  return 0;
}

const Hooks kHooks = [] {
  Hooks h;
  h.record_init = RecordInit;
  h.calc_fields = CalcFields;
  return h;
}();

}  // namespace

const ViewLibrary kLibrary{kDefinition, kConstants, kHooks, true, 1};

}  // namespace qm::framework::perviewview
