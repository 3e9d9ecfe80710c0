// QM0065 import history headers (table QMRIMPHH): one row per posted
// reconciliation of a bank's import (BANKCODE, SEQUENCENO), with the
// import's settings, dates and the bank's totals as the posting stored
// them. Its lines are QMRIMPHD rows, composed on slot 0.
//
// A new header dates PLINDATEFR, PLINDATETO, DATE and STMTDATE today,
// takes SEQUENCENO 1 and STATUS 0. Process 1 removes the header's lines
// and, once none is left, marks the header STATUS 1.
#include <string>

#include "QMRIMPHD/layout.h"
#include "QMRIMPHH/layout.h"
#include "views/matching/shared/catalogue_fields.h"
#include "framework/message_posting.h"
#include "framework/routines.h"
#include "framework/slots.h"
#include "framework/view_library.h"
#include "framework/view_record.h"
#include "host/db/filter.h"
#include "host/runtime/subview_calls.h"
#include "views/transactions/shared/record_view.h"

namespace qm::matching::import_history {
namespace {

using namespace framework;
using host::core::FieldType;
namespace lines = QMRIMPHD;

constexpr std::int32_t kFieldCount = QMRIMPHH::PROCESSCMD;
constexpr int kLinesSlot = 0;
constexpr FieldRecord kStored[] = {
    {"BANKCODE", 0, 12, FieldType::kText, 0},
    {"SEQUENCENO", 12, 4, FieldType::kInt32, 0},
    {"AUDTDATE", 16, 5, FieldType::kDate, 0},
    {"AUDTTIME", 21, 5, FieldType::kTime, 0},
    {"AUDTUSER", 26, 8, FieldType::kText, 0},
    {"AUDTORG", 34, 6, FieldType::kText, 0},
    {"STMTNO", 40, 4, FieldType::kInt32, 0},
    {"PLINDATEFR", 44, 5, FieldType::kDate, 0},
    {"PLINDATETO", 49, 5, FieldType::kDate, 0},
    {"TEMPLATE", 54, 250, FieldType::kText, 0},
    {"FORMAT", 304, 2, FieldType::kInt16, 0},
    {"DFAULTCODE", 306, 12, FieldType::kText, 0},
    {"DFAULTDESC", 318, 60, FieldType::kText, 0},
    {"BANKNO", 378, 2, FieldType::kInt16, 0},
    {"SWAMOUNTS", 380, 2, FieldType::kInt16, 0},
    {"SWCLEAR", 382, 2, FieldType::kInt16, 0},
    {"SWUNRECON", 384, 2, FieldType::kInt16, 0},
    {"SWPURGE", 386, 2, FieldType::kInt16, 0},
    {"SWREVERSE", 388, 2, FieldType::kInt16, 0},
    {"BANKINFILE", 390, 50, FieldType::kText, 0},
    {"IMPORTFILE", 440, 250, FieldType::kText, 0},
    {"REMARKS", 690, 250, FieldType::kText, 0},
    {"DATE", 940, 5, FieldType::kDate, 0},
    {"FMTNAME", 945, 50, FieldType::kText, 0},
    {"STMTDATE", 995, 5, FieldType::kDate, 0},
    {"CUTOFFDATE", 1000, 5, FieldType::kDate, 0},
    {"LSTSTMTDTE", 1005, 5, FieldType::kDate, 0},
    {"BALRUNBANK", 1010, 10, FieldType::kDecimal, 3},
    {"PLINIMP", 1020, 10, FieldType::kDecimal, 3},
    {"PLINMATCH", 1030, 10, FieldType::kDecimal, 3},
    {"PLINPREV", 1040, 10, FieldType::kDecimal, 3},
    {"BALRUNCURR", 1050, 10, FieldType::kDecimal, 3},
    {"STATUS", 1060, 2, FieldType::kInt16, 0},
    {"PROCESSCMD", 1062, 2, FieldType::kInt16, 0},
};
constexpr FieldEntry Stored(std::int32_t n) {
  return {static_cast<std::uint16_t>(8440 + n), 0, n <= QMRIMPHH::SEQUENCENO ? n - 1 : n + 3,
          nullptr, nullptr, 0, 0};
}
constexpr auto kFields = AllStoredFields<kFieldCount>(Stored);
constexpr auto kExposed = AllFieldNumbers<kFieldCount>();
constexpr std::int32_t kKey0[] = {QMRIMPHH::BANKCODE, QMRIMPHH::SEQUENCENO};
constexpr std::int32_t kKey1[] = {QMRIMPHH::SEQUENCENO, QMRIMPHH::BANKCODE};
constexpr std::int32_t kKey2[] = {QMRIMPHH::STMTDATE, QMRIMPHH::BANKCODE};
constexpr std::int32_t kKey3[] = {QMRIMPHH::LSTSTMTDTE, QMRIMPHH::BANKCODE};
constexpr KeyEntry kKeys[] = {{8440, 0, kKey0}, {8440, 3, kKey1}, {8440, 3, kKey2}, {8440, 3, kKey3}};
constexpr SubviewEntry kSubviews[] = {{"QM0066", 0, 0, 0, 0}};

constexpr ViewDefinition kDefinition{
    {"QMRIMPHH", 1064, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kSubviews, {}, {}};
constexpr LibraryConstants kConstants{
    "QM0065", "qmrimphh", "67A", host::core::Date{20240101}, 8440, 8440, 31, 15, 32,
    {2, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

Status RecordDefaults(Instance& in) {
  for (std::int32_t f : {QMRIMPHH::PLINDATEFR, QMRIMPHH::PLINDATETO, QMRIMPHH::DATE,
                         QMRIMPHH::STMTDATE})
    transactions::FillToday(in, f);
  SetFieldInt32(in, QMRIMPHH::SEQUENCENO, 1);
  SetFieldInt16(in, QMRIMPHH::STATUS, 0);
  return 0;
}

// The composed lines view, else the stand-alone one of the same slot.
bool LinesView(Instance& in, QmViewHandle* out) {
  *out = ComposedPair(in, kLinesSlot);
  return out->instance != 0 || SlotView(in, kLinesSlot, out);
}

// Command 1: the header's lines deleted in key order 0; with none left the
// header gets STATUS 1 through its own update.
Status RemoveLines(Instance& in) {
  QmViewHandle v;
  if (!LinesView(in, &v)) {
    ErrPost(in, 10000);
    return vs::kGeneral;
  }
  const std::string filter =
      "BANKCODE = " + host::db::FilterQuote(FieldText(in, QMRIMPHH::BANKCODE)) +
      " AND SEQUENCENO = " + std::to_string(FieldInt32(in, QMRIMPHH::SEQUENCENO)) +
      " AND COUNTER >= 0";
  Status s = SvOrder(v, 0);
  if (!IsError(s)) s = SvBrowse(v, filter.c_str(), 1);
  while (!IsError(s) && SvFetch(v) == 0) s = SvDelete(v);
  if (IsError(s)) {
    ErrPost(in, 10000);
    return vs::kGeneral;
  }
  if (!IsError(SvBrowse(v, filter.c_str(), 1)) && SvFetch(v) == 0) return 0;
  SetFieldInt16(in, QMRIMPHH::STATUS, 1);
  return RunOwnOperation(in, QM_OP_UPDATE);
}

Status Process(Instance& in) {
  return FieldInt16(in, QMRIMPHH::PROCESSCMD) == 1 ? RemoveLines(in) : 0;
}

Hooks MakeHooks() {
  Hooks h;
  h.close = CloseWithSlots;
  h.record_init = RecordDefaults;
  h.process = Process;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::matching::import_history

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::matching::import_history::kLibrary)
