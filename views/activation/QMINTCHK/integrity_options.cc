// QM0093 integrity-check options (table QMINTCHK): which checks of the
// cash book integrity check run, which may repair, and the range of banks
// the transaction, history and balance checks cover. The check reads
// record 0. A single-block table view whose own behaviour is the defaults
// of a new record: every check but the bank balances and the posted
// batches, and no repair.
#include <array>

#include "QMINTCHK/layout.h"
#include "framework/forms/single_block.h"
#include "framework/routines.h"
#include "framework/view_library.h"

namespace qm::activation::QMINTCHK {
namespace {

using namespace framework;
using host::core::FieldType;

constexpr FieldRecord kStored[] = {
    {"RECID", 0, 2, FieldType::kInt16, 0},       {"AUDTDATE", 2, 5, FieldType::kDate, 0},
    {"AUDTTIME", 7, 5, FieldType::kTime, 0},     {"AUDTUSER", 12, 8, FieldType::kText, 0},
    {"AUDTORG", 20, 6, FieldType::kText, 0},     {"CHKBATCH", 26, 2, FieldType::kBool, 0},
    {"FIXBATCH", 28, 2, FieldType::kBool, 0},    {"CHKTRANS", 30, 2, FieldType::kBool, 0},
    {"FIXTRANS", 32, 2, FieldType::kBool, 0},    {"CHKHIST", 34, 2, FieldType::kBool, 0},
    {"FIXHIST", 36, 2, FieldType::kBool, 0},     {"CHKOPTION", 38, 2, FieldType::kBool, 0},
    {"FIXOPTION", 40, 2, FieldType::kBool, 0},   {"CHKORPHAN", 42, 2, FieldType::kBool, 0},
    {"FIXORPHAN", 44, 2, FieldType::kBool, 0},   {"CHKPOSTBT", 46, 2, FieldType::kBool, 0},
    {"FIXPOSTBT", 48, 2, FieldType::kBool, 0},   {"BANKCODEFR", 50, 12, FieldType::kText, 0},
    {"BANKCODETO", 62, 12, FieldType::kText, 0}, {"CHKBALS", 74, 2, FieldType::kBool, 0},
    {"FIXBALS", 76, 2, FieldType::kBool, 0},
};

// Field n is stored field n - 1 (RECID) or n + 3 (past the audit stamp),
// described by string kDescriptions + n.
inline constexpr std::uint16_t kDescriptions = 9300;
constexpr std::array<FieldEntry, kLastField + 1> MakeFields() {
  std::array<FieldEntry, kLastField + 1> f{};
  f[0] = {0, -1, 0, nullptr, nullptr, 0, 0};
  for (std::int32_t n = 1; n <= kLastField; ++n)
    f[n] = {static_cast<std::uint16_t>(kDescriptions + n), 0, n == RECID ? 0 : n + 3, nullptr,
            nullptr, 0, 0};
  return f;
}
constexpr auto kFields = MakeFields();
constexpr std::int32_t kExposed[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
constexpr std::int32_t kKey0[] = {RECID};
constexpr KeyEntry kKeys[] = {{kDescriptions + 20, 0, kKey0}};

constexpr ViewDefinition kDefinition{
    {kTable, 78, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, {}, {}, {}};

constexpr LibraryConstants kConstants{
    kRotoId, "qmintchk", "67A", host::core::Date{20240101}, kDescriptions, kDescriptions, 31, 15,
    0, {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

Status RecordDefaults(Instance& in) {
  for (std::int32_t f : {CHKBATCH, CHKTRANS, CHKHIST, CHKOPTION, CHKORPHAN})
    SetFieldInt16(in, f, 1);
  for (std::int32_t f : {FIXBATCH, FIXTRANS, FIXHIST, FIXOPTION, FIXORPHAN, CHKPOSTBT, FIXPOSTBT})
    SetFieldInt16(in, f, 0);
  return 0;
}

const Hooks kHooks = SingleBlockHooks(RecordDefaults);
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::activation::QMINTCHK

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::activation::QMINTCHK::kLibrary)
