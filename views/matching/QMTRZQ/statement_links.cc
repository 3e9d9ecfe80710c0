// QM0057 links of transaction headers to statement lines (table QMTRZQ)
// and, built from this source with QM_HISTORY_LINKS, QM0058 the same links
// of history headers (table QMHSZQ, without ZQMTCHSEQ, ZQTRNSCODE and
// ZQCATEGORY). A link keeps the statement line a transaction was reconciled
// with and the rule that applied; key 0 is BANKCODE, UNIQUIFIER (the
// header's) and COUNTER (the line's).
//
// Every field takes any value. A TRANSCODE put into a transaction link
// takes its description from the bank transaction codes of the line's
// format (QMZQTC by BANKNO and TRANSCODE); a code the catalogue lacks, or
// no catalogue view, leaves TRANSDESC as it was.
#include <span>
#include <string>

#include "views/matching/shared/catalogue_fields.h"
#include "framework/routines.h"
#include "framework/slots.h"
#include "framework/view_library.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"
#include "QMHSZQ/layout.h"
#include "QMTRZQ/layout.h"
#include "QMZQTC/layout.h"

namespace qm::matching::statement_links {
namespace {

using namespace framework;
using host::core::FieldType;

// The transaction links' record; the history links' is its first 31
// fields (the 27 numbered and the four audit fields).
constexpr FieldRecord kLinkRecord[] = {
    {"BANKCODE", 0, 12, FieldType::kText, 0},
    {"UNIQUIFIER", 12, 4, FieldType::kInt32, 0},
    {"COUNTER", 16, 4, FieldType::kInt32, 0},
    {"AUDTDATE", 20, 5, FieldType::kDate, 0},
    {"AUDTTIME", 25, 5, FieldType::kTime, 0},
    {"AUDTUSER", 30, 8, FieldType::kText, 0},
    {"AUDTORG", 38, 6, FieldType::kText, 0},
    {"REFERENCE", 44, 60, FieldType::kText, 0},
    {"DATE", 104, 5, FieldType::kDate, 0},
    {"AMOUNT", 109, 10, FieldType::kDecimal, 3},
    {"TRANSCODE", 119, 30, FieldType::kText, 0},
    {"TRANSDESC", 149, 120, FieldType::kText, 0},
    {"STMTNO", 269, 4, FieldType::kInt32, 0},
    {"CATEGORY", 273, 12, FieldType::kText, 0},
    {"COMPMETH", 285, 2, FieldType::kInt16, 0},
    {"ENTRYTYPE", 287, 2, FieldType::kInt16, 0},
    {"DISTCODE", 289, 6, FieldType::kText, 0},
    {"AUTOALLOC", 295, 2, FieldType::kInt16, 0},
    {"AUTONUMB", 297, 2, FieldType::kInt16, 0},
    {"PREFIX", 299, 4, FieldType::kText, 0},
    {"NEXTNUMB", 303, 8, FieldType::kText, 0},
    {"ALLOCCNT", 311, 4, FieldType::kInt32, 0},
    {"DFAULTCODE", 315, 12, FieldType::kText, 0},
    {"IMPFILE", 327, 250, FieldType::kText, 0},
    {"QMREF", 577, 12, FieldType::kText, 0},
    {"MISCCODE", 589, 12, FieldType::kText, 0},
    {"SRCECODE", 601, 4, FieldType::kText, 0},
    {"ACCTID", 605, 45, FieldType::kText, 0},
    {"BANKNO", 650, 2, FieldType::kInt16, 0},
    {"BANKAMOUNT", 652, 10, FieldType::kDecimal, 3},
    {"COMPARDESC", 662, 60, FieldType::kText, 0},
    {"ZQMTCHSEQ", 722, 2, FieldType::kInt16, 0},
    {"ZQTRNSCODE", 724, 30, FieldType::kText, 0},
    {"ZQCATEGORY", 754, 12, FieldType::kText, 0},
};
#if QM_HISTORY_LINKS
namespace link = QMHSZQ;
constexpr std::int32_t kFieldCount = link::COMPARDESC;
constexpr std::uint16_t kLength = 722, kBase = 8850;
constexpr std::span<const FieldRecord> kStored(kLinkRecord, kFieldCount + 4);
constexpr SubviewEntry kSubviews[] = {{"QM0023", 0, 0, 0, 0}};
constexpr const char* kSource = "qmhszq";
#else
namespace link = QMTRZQ;
constexpr std::int32_t kFieldCount = link::ZQCATEGORY;
constexpr std::uint16_t kLength = 766, kBase = 8800;
constexpr std::span<const FieldRecord> kStored(kLinkRecord);
constexpr SubviewEntry kSubviews[] = {{"QM0018", 0, 0, 0, 0}, {"QM0050", 0, 0, 0, 0}};
constexpr const char* kSource = "qmtrzq";
constexpr int kCodesSlot = 1;
#endif

constexpr FieldEntry Stored(std::int32_t n) {
  return {static_cast<std::uint16_t>(kBase + n), 0, n <= link::COUNTER ? n - 1 : n + 3, nullptr,
          nullptr, 0, 0};
}
constexpr auto kFields = AllStoredFields<kFieldCount>(Stored);
constexpr auto kExposed = AllFieldNumbers<kFieldCount>();
constexpr std::int32_t kKey0[] = {link::BANKCODE, link::UNIQUIFIER, link::COUNTER};
constexpr std::int32_t kKey1[] = {link::BANKCODE, link::COUNTER};
constexpr std::int32_t kKey2[] = {link::BANKCODE, link::DATE, link::UNIQUIFIER};
constexpr std::int32_t kKey3[] = {link::BANKCODE, link::QMREF, link::COUNTER};
constexpr KeyEntry kKeys[] = {
    {kBase, 0, kKey0}, {kBase, 3, kKey1}, {kBase, 3, kKey2}, {kBase, 3, kKey3}};

constexpr ViewDefinition kDefinition{
    {link::kTable, kLength, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kSubviews,
    {}, {}};
constexpr LibraryConstants kConstants{
    link::kRotoId, kSource, "67A", host::core::Date{20240101}, kBase, kBase, 31, 15, 0,
    {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

Hooks MakeHooks();

#if !QM_HISTORY_LINKS
// The code's description from the catalogue of the link's format.
Status FieldChanged(Instance& in, std::int32_t field, const std::uint8_t*, std::int32_t) {
  if (field != link::TRANSCODE) return 0;
  QmViewHandle v;
  if (!SlotView(in, kCodesSlot, &v)) return 0;
  const ViewRecord codes(v);
  Status s = SvInit(v);
  if (!IsError(s)) s = codes.PutI16(QMZQTC::BANKNO, FieldInt16(in, link::BANKNO));
  if (!IsError(s)) s = codes.PutText(QMZQTC::TRANSCODE, FieldText(in, link::TRANSCODE));
  if (!IsError(s) && SvRead(v) == 0)
    SetFieldText(in, link::TRANSDESC, codes.Text(QMZQTC::DESC));
  return 0;
}
#endif

Hooks MakeHooks() {
  Hooks h;
  h.close = CloseWithSlots;
#if !QM_HISTORY_LINKS
  h.field_changed = FieldChanged;
#endif
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::matching::statement_links

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::matching::statement_links::kLibrary)
