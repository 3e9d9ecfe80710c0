// QM0901 batch additional details in the 5.5 layout (library QMBTAD55, table QMBTAD):
// an old-layout batch view (old_batch/old_batch.h).
#include "old_batch/old_batch.h"
#include "framework/view_library.h"

namespace qm::activation::old_batch::QMBTAD55 {
namespace {

using namespace framework;

// Describes a plain view on one table as constant data, with no routine of its own. The record
// layout comes first because field numbers, keys and defaults are all looked up in it by name. The
// hooks bind the defaults to the shared init routine, and the library object joins definition,
// constants and hooks for the entry points. Offsets run without gaps, so a changed width moves
// each later offset and the record length: FMTCONTNO at 333 plus 16 gives 349.
constexpr FieldRecord kStored[] = {
    T("BATCHID", 0, 6), T("ENTRYNO", 6, 5), T("DOCNUMBER", 11, 22), I2("PAYNUMBER", 33),
    T("TRANSTYPE", 35, 22), T("SEQNO", 57, 6), QM_OLD_BATCH_AUDIT(63), T("DISTCODE", 87, 6),
    A("DISTAMOUNT", 93), T("ACCTID", 103, 45), T("ACCTIDUF", 148, 45), T("CONTRACT", 193, 16),
    T("PROJECT", 209, 16), T("CATEGORY", 225, 16), T("RESOURCE", 241, 24), I2("COSTCLASS", 265),
    I2("BILLTYPE", 267), T("ITEMNO", 269, 16), T("UNITOFMEAS", 285, 10), A("QUANTITY", 295),
    A("COST", 305), D("DATEBILL", 315), A("BILLRATE", 320), T("BILLCUR", 330, 3),
    T("FMTCONTNO", 333, 16),
};
constexpr auto kFields = Fields(kStored);
constexpr auto kExposed = Exposed<kFields.size() - 1>();
constexpr std::int32_t kKey0[] = {
    No(kStored, "BATCHID"), No(kStored, "ENTRYNO"), No(kStored, "DOCNUMBER"),
    No(kStored, "PAYNUMBER"), No(kStored, "TRANSTYPE"), No(kStored, "SEQNO"),
};
// Audit fields are not counted, so CONTRACT is field 11 although it is the 15th stored record, and
// this key is {11, 12, 13, 14}.
constexpr std::int32_t kKey1[] = {
    No(kStored, "CONTRACT"), No(kStored, "PROJECT"), No(kStored, "CATEGORY"),
    No(kStored, "RESOURCE"),
};
constexpr KeyEntry kKeys[] = {{0, 0, kKey0}, {0, 3, kKey1}};

constexpr ViewDefinition kDefinition{
    {"QMBTAD", 349, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, {}, {}, {}};
// With no composed list this one is applied in every case. DOCNUMBER is the one key field it
// leaves without a default.
constexpr Default kAlone[] = {
    Text("BATCHID", "000001"), Text("ENTRYNO", "00001"),
    Text("TRANSTYPE", "0                     "), Text("SEQNO", "000000"), Number("PAYNUMBER", 0),
    Number("COSTCLASS", 1), Number("BILLTYPE", 1), Number("QUANTITY", 0), Number("COST", 0),
    Number("BILLRATE", 0), Today("DATEBILL"),
};
constexpr InitDefaults kDefaults{nullptr, {}, kAlone, {}};

constexpr LibraryConstants kConstants{
    "QM0901", "qmbtad55", "56A", host::core::Date{20170818}, 0, 0, 31, 15, 0,
    {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

const Hooks kHooks = OldBatchHooks<kDefaults>();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::activation::old_batch::QMBTAD55

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::activation::old_batch::QMBTAD55::kLibrary)
