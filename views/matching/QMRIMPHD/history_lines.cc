// QM0066 import history lines (table QMRIMPHD): the imported statement
// lines of QMRIMP as they stood when the bank's reconciliation was posted,
// kept under their import history (BANKCODE, SEQUENCENO). The line repeats
// the imported line field for field, without IMPORTFILE (the header keeps
// it) and with ORIGCOUNT, the line's COUNTER among the imported lines.
// Composed under its header QM0065 on slot 0.
//
// A new line is dated today with COUNTER 0, under the composed header's
// bank and sequence (without one, SEQUENCENO 1). Every field takes any
// value.
#include "QMRIMPHD/layout.h"
#include "QMRIMPHH/layout.h"
#include "views/matching/shared/catalogue_fields.h"
#include "framework/routines.h"
#include "framework/slots.h"
#include "framework/view_library.h"
#include "framework/view_record.h"
#include "views/transactions/shared/record_view.h"

namespace qm::matching::history_lines {
namespace {

using namespace framework;
using host::core::FieldType;

// Describes the view almost wholly as constant tables: the record, a formula that ties field
// numbers to its rows, thirteen keys and a link to the header view, all gathered into kDefinition
// for the framework to run. The one piece of behaviour written here is RecordDefaults, hooked in
// as record_init, which fills a new record and takes its bank and sequence from the header on slot
// 0. The numbers in QMRIMPHD, the row order of kStored and the formula in Stored depend on each
// other and have to change together.
constexpr std::int32_t kFieldCount = QMRIMPHD::SWMTMERROR;
constexpr int kHeaderSlot = 0;
// Each offset is the previous offset plus the previous size: BANKCODE fills bytes 0 to 11, so
// SEQUENCENO starts at 12, and SWMTMERROR at 1113 with 2 bytes ends the record at 1115, the length
// given in kDefinition. Widening or inserting a field moves all offsets after it and that length.
// The table has 98 rows for 94 field numbers, because the four audit fields have rows but no
// numbers.
constexpr FieldRecord kStored[] = {
    {"BANKCODE", 0, 12, FieldType::kText, 0},
    {"SEQUENCENO", 12, 4, FieldType::kInt32, 0},
    {"COUNTER", 16, 4, FieldType::kInt32, 0},
    {"AUDTDATE", 20, 5, FieldType::kDate, 0},
    {"AUDTTIME", 25, 5, FieldType::kTime, 0},
    {"AUDTUSER", 30, 8, FieldType::kText, 0},
    {"AUDTORG", 38, 6, FieldType::kText, 0},
    {"REFERENCE", 44, 60, FieldType::kText, 0},
    {"DATE", 104, 5, FieldType::kDate, 0},
    {"AMOUNT", 109, 10, FieldType::kDecimal, 3},
    {"QMREF", 119, 12, FieldType::kText, 0},
    {"QMAMOUNT", 131, 10, FieldType::kDecimal, 3},
    {"STATUS", 141, 2, FieldType::kInt16, 0},
    {"UNIQUIFIER", 143, 4, FieldType::kInt32, 0},
    {"IMPSTATUS", 147, 2, FieldType::kInt16, 0},
    {"PREVSTATUS", 149, 2, FieldType::kInt16, 0},
    {"ENTRYTYPE", 151, 2, FieldType::kInt16, 0},
    {"STMTNO", 153, 4, FieldType::kInt32, 0},
    {"PREVRECAMT", 157, 10, FieldType::kDecimal, 3},
    {"SRCECODE", 167, 4, FieldType::kText, 0},
    {"ACCTID", 171, 45, FieldType::kText, 0},
    {"ACCTIDUF", 216, 45, FieldType::kText, 0},
    {"TAXCODE", 261, 2, FieldType::kText, 0},
    {"TAXTYPE", 263, 2, FieldType::kInt16, 0},
    {"SWFORBATCH", 265, 2, FieldType::kInt16, 0},
    {"TOTIMP", 267, 10, FieldType::kDecimal, 3},
    {"TOTMATCH", 277, 10, FieldType::kDecimal, 3},
    {"TOTPREV", 287, 10, FieldType::kDecimal, 3},
    {"SHOWSTATUS", 297, 1, FieldType::kText, 0},
    {"IMPORTDESC", 298, 60, FieldType::kText, 0},
    {"DFAULTCODE", 358, 12, FieldType::kText, 0},
    {"CATEGORY", 370, 12, FieldType::kText, 0},
    {"TRANSCODE", 382, 30, FieldType::kText, 0},
    {"DFAULTUNIQ", 412, 2, FieldType::kInt16, 0},
    {"DFAULTDESC", 414, 60, FieldType::kText, 0},
    {"FORMATDESC", 474, 60, FieldType::kText, 0},
    {"CATEGDESC", 534, 60, FieldType::kText, 0},
    {"ENTRYDESC", 594, 60, FieldType::kText, 0},
    {"COMPARDESC", 654, 60, FieldType::kText, 0},
    {"COMPARMETH", 714, 2, FieldType::kInt16, 0},
    {"IENTRYTYPE", 716, 2, FieldType::kInt16, 0},
    {"DISTCODE", 718, 6, FieldType::kText, 0},
    {"MISCCODE", 724, 12, FieldType::kText, 0},
    {"AUTOALLOC", 736, 2, FieldType::kInt16, 0},
    {"COMMENTS", 738, 120, FieldType::kText, 0},
    {"AUTONUMBER", 858, 2, FieldType::kInt16, 0},
    {"PREFIX", 860, 4, FieldType::kText, 0},
    {"NEXTNUMBER", 864, 8, FieldType::kText, 0},
    {"STMTAMOUNT", 872, 10, FieldType::kDecimal, 3},
    {"TAXAUTH1", 882, 12, FieldType::kText, 0},
    {"TAXAUTH2", 894, 12, FieldType::kText, 0},
    {"TAXAUTH3", 906, 12, FieldType::kText, 0},
    {"TAXAUTH4", 918, 12, FieldType::kText, 0},
    {"TAXAUTH5", 930, 12, FieldType::kText, 0},
    {"TAXCLASS1", 942, 2, FieldType::kInt16, 0},
    {"TAXCLASS2", 944, 2, FieldType::kInt16, 0},
    {"TAXCLASS3", 946, 2, FieldType::kInt16, 0},
    {"TAXCLASS4", 948, 2, FieldType::kInt16, 0},
    {"TAXCLASS5", 950, 2, FieldType::kInt16, 0},
    {"SWTAXINCL1", 952, 2, FieldType::kInt16, 0},
    {"SWTAXINCL2", 954, 2, FieldType::kInt16, 0},
    {"SWTAXINCL3", 956, 2, FieldType::kInt16, 0},
    {"SWTAXINCL4", 958, 2, FieldType::kInt16, 0},
    {"SWTAXINCL5", 960, 2, FieldType::kInt16, 0},
    {"ALLOCCOUNT", 962, 4, FieldType::kInt32, 0},
    {"TAXGROUP", 966, 12, FieldType::kText, 0},
    {"CLASSTYPE", 978, 2, FieldType::kInt16, 0},
    {"CLASSAXIS", 980, 2, FieldType::kInt16, 0},
    {"SWBTCHPOST", 982, 2, FieldType::kInt16, 0},
    {"BATCHID", 984, 6, FieldType::kText, 0},
    {"ENTRYNO", 990, 5, FieldType::kText, 0},
    {"SWPOSTTOQM", 995, 2, FieldType::kInt16, 0},
    {"VALUES", 997, 4, FieldType::kInt32, 0},
    {"PROCESSCMD", 1001, 2, FieldType::kInt16, 0},
    {"BT2GLCURHM", 1003, 3, FieldType::kText, 0},
    {"BT2GLRTTYP", 1006, 2, FieldType::kText, 0},
    {"BT2GLCURSR", 1008, 3, FieldType::kText, 0},
    {"BT2GLDATE", 1011, 5, FieldType::kDate, 0},
    {"BT2GLRATE", 1016, 8, FieldType::kDecimal, 7},
    {"BT2GLSPRD", 1024, 8, FieldType::kDecimal, 7},
    {"BT2GLOP", 1032, 2, FieldType::kInt16, 0},
    {"BT2GLDTMTH", 1034, 2, FieldType::kInt16, 0},
    {"HTAXCLASS1", 1036, 2, FieldType::kInt16, 0},
    {"HTAXCLASS2", 1038, 2, FieldType::kInt16, 0},
    {"HTAXCLASS3", 1040, 2, FieldType::kInt16, 0},
    {"HTAXCLASS4", 1042, 2, FieldType::kInt16, 0},
    {"HTAXCLASS5", 1044, 2, FieldType::kInt16, 0},
    {"PERIOD", 1046, 2, FieldType::kText, 0},
    {"FISCYR", 1048, 4, FieldType::kText, 0},
    {"ZQMTCHSEQ", 1052, 2, FieldType::kInt16, 0},
    {"ZQTRNSCODE", 1054, 30, FieldType::kText, 0},
    {"ZQCATEGORY", 1084, 12, FieldType::kText, 0},
    {"ORIGCOUNT", 1096, 4, FieldType::kInt32, 0},
    {"BANKNO", 1100, 2, FieldType::kInt16, 0},
    {"ENTRYDATE", 1102, 5, FieldType::kDate, 0},
    {"SWUSED", 1107, 2, FieldType::kInt16, 0},
    {"MTMUNIQ", 1109, 4, FieldType::kInt32, 0},
    {"SWMTMERROR", 1113, 2, FieldType::kInt16, 0},
};
// Turns a field number into its row in kStored. The audit rows sit at indexes 3 to 6, right after
// the key fields, so COUNTER (3) maps to 2 while REFERENCE (4) jumps to 7 and SWMTMERROR (94)
// lands on 97, the last row. The first value follows the number directly, 8503 for COUNTER.
constexpr FieldEntry Stored(std::int32_t n) {
  return {static_cast<std::uint16_t>(8500 + n), 0, n <= QMRIMPHD::COUNTER ? n - 1 : n + 3,
          nullptr, nullptr, 0, 0};
}
constexpr auto kFields = AllStoredFields<kFieldCount>(Stored);
constexpr auto kExposed = AllFieldNumbers<kFieldCount>();

using namespace QMRIMPHD;
// The unqualified names are field numbers, not row indexes; they resolve through the using
// directive above.
constexpr std::int32_t kKey0[] = {BANKCODE, SEQUENCENO, COUNTER};
constexpr std::int32_t kKey1[] = {BANKCODE, SEQUENCENO, REFERENCE, COUNTER};
constexpr std::int32_t kKey2[] = {BANKCODE, SEQUENCENO, DATE, REFERENCE, AMOUNT, COUNTER};
constexpr std::int32_t kKey3[] = {BANKCODE, SEQUENCENO, AMOUNT, COUNTER};
constexpr std::int32_t kKey4[] = {BANKCODE, SEQUENCENO, QMREF, COUNTER};
constexpr std::int32_t kKey5[] = {BANKCODE, SEQUENCENO, STMTNO, COUNTER};
// Leaves out SEQUENCENO, so this order runs through the lines of all of a bank's histories by
// their original counter.
constexpr std::int32_t kKey6[] = {BANKCODE, ORIGCOUNT};
// Starts with DATE rather than BANKCODE, so lines of different banks mix in this order.
constexpr std::int32_t kKey7[] = {DATE, SEQUENCENO, QMAMOUNT, COUNTER};
// TRANSCODE, like CATEGORY and PREFIX in kKey10, comes from the statement line's layout, so
// renumbering there changes these keys too.
constexpr std::int32_t kKey8[] = {BANKCODE, SEQUENCENO, TRANSCODE, COUNTER};
// Has no COUNTER at the end, so two lines of one history with the same account and date have equal
// key values.
constexpr std::int32_t kKey9[] = {BANKCODE, SEQUENCENO, ACCTID, DATE};
constexpr std::int32_t kKey10[] = {BANKCODE, SEQUENCENO, CATEGORY, PREFIX, DATE};
constexpr std::int32_t kKey11[] = {BANKCODE, SEQUENCENO, STMTNO, DATE, COUNTER};
constexpr std::int32_t kKey12[] = {BANKCODE, SEQUENCENO, MTMUNIQ};
// QM0065 selects order 0 when it deletes a history's lines and filters on the three fields of
// kKey0, so that key has to stay first. Add new keys at the end, as inserting one shifts the
// position of those after it.
constexpr KeyEntry kKeys[] = {
    {8500, 0, kKey0}, {8500, 3, kKey1}, {8500, 3, kKey2},  {8500, 3, kKey3},  {8500, 3, kKey4},
    {8500, 3, kKey5}, {8500, 3, kKey6}, {8500, 3, kKey7},  {8500, 3, kKey8},  {8500, 3, kKey9},
    {8500, 3, kKey10}, {8500, 3, kKey11}, {8500, 3, kKey12},
};
// kHeaderSlot is the index of this entry. The link runs both ways: QM0065 names this view on its
// own slot 0.
constexpr SubviewEntry kSubviews[] = {{"QM0065", 0, 0, 0, 0}};

constexpr ViewDefinition kDefinition{
    {"QMRIMPHD", 1115, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kSubviews, {}, {}};
constexpr LibraryConstants kConstants{
    "QM0066", "qmrimphd", "67A", host::core::Date{20240101}, 8500, 8500, 31, 15, 0,
    {kSlotParent, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

// COUNTER stays at 0 because no line number is worked out here; the caller has to number the
// lines. Keep the numbers from 0 up, since the header's removal of lines filters on COUNTER >= 0.
Status RecordDefaults(Instance& in) {
  transactions::FillToday(in, DATE);
  SetFieldInt32(in, COUNTER, 0);
  const QmViewHandle header = ComposedPair(in, kHeaderSlot);
  // A zero instance means that no header is composed. The early return keeps ViewRecord from being
  // built on that empty handle, and BANKCODE is left for the caller to set.
  if (header.instance == 0) {
    SetFieldInt32(in, SEQUENCENO, 1);
    return 0;
  }
  // Reads the header's fields as they stand at this moment, so the header must be on the right
  // history before a line is initialised; later moves of the header do not change this line. The
  // QMRIMPHH prefix matters, as the bare names mean this view's own fields.
  const ViewRecord h(header);
  SetFieldText(in, BANKCODE, h.Text(QMRIMPHH::BANKCODE));
  SetFieldInt32(in, SEQUENCENO, h.I32(QMRIMPHH::SEQUENCENO));
  return 0;
}

// Sets no process hook, so PROCESSCMD starts nothing here, although the record stores it.
Hooks MakeHooks() {
  Hooks h;
  h.close = CloseWithSlots;
  h.record_init = RecordDefaults;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::matching::history_lines

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::matching::history_lines::kLibrary)
