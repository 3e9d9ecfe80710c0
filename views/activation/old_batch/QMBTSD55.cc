// QM0900 batch sub-details in the 5.5 layout (library QMBTSD55, table QMBTSD):
// an old-layout batch view (old_batch/old_batch.h).
#include "old_batch/old_batch.h"
#include "framework/view_library.h"

namespace qm::activation::old_batch::QMBTSD55 {
namespace {

using namespace framework;

// Describes a plain view on one table that can be read in five orders. The keys are lists of field
// numbers found by name in the layout, so adding a stored field renumbers them without edits here,
// while offsets and record length must be changed by hand. New records take the standalone
// defaults, since there is no parent view. SUBDETNO is stored but belongs to no key.
constexpr FieldRecord kStored[] = {
    T("BATCHID", 0, 6), T("ENTRYNO", 6, 5), T("DOCNUMBER", 11, 22), I2("PAYNUMBER", 33),
    QM_OLD_BATCH_AUDIT(35), T("SUBDETNO", 59, 6), I2("DOCTYPE", 65), A("APPLAMOUNT", 67),
    A("DISCOUNT", 77), D("DATEDOC", 87), T("IDCUST", 92, 12), T("PONUMBER", 104, 22),
    T("NATCUSTID", 126, 12), T("ADJREF", 138, 22), T("ADJDESC", 160, 30), A("ADJAMOUNT", 190),
    B("SWJOB", 200), B("SWPOSTED", 202), A("PJCSDAMT", 204), A("PJCSDDISC", 214),
};
constexpr auto kFields = Fields(kStored);
constexpr auto kExposed = Exposed<kFields.size() - 1>();
constexpr std::int32_t kKey0[] = {
    No(kStored, "BATCHID"), No(kStored, "ENTRYNO"), No(kStored, "DOCNUMBER"),
    No(kStored, "PAYNUMBER"),
};
// Puts IDCUST between the entry and the document, giving fields {1, 2, 10, 3, 4}.
constexpr std::int32_t kKey1[] = {
    No(kStored, "BATCHID"), No(kStored, "ENTRYNO"), No(kStored, "IDCUST"),
    No(kStored, "DOCNUMBER"), No(kStored, "PAYNUMBER"),
};
constexpr std::int32_t kKey2[] = {
    No(kStored, "DOCNUMBER"), No(kStored, "PAYNUMBER"), No(kStored, "IDCUST"),
    No(kStored, "BATCHID"), No(kStored, "ENTRYNO"),
};
// Leads with SWPOSTED, which groups records by that switch before document and customer: {17, 3,
// 10, 1, 2, 4}.
constexpr std::int32_t kKey3[] = {
    No(kStored, "SWPOSTED"), No(kStored, "DOCNUMBER"), No(kStored, "IDCUST"),
    No(kStored, "BATCHID"), No(kStored, "ENTRYNO"), No(kStored, "PAYNUMBER"),
};
constexpr std::int32_t kKey4[] = {
    No(kStored, "BATCHID"), No(kStored, "ENTRYNO"),
};
constexpr KeyEntry kKeys[] = {{0, 0, kKey0}, {0, 0, kKey1}, {0, 3, kKey2}, {0, 3, kKey3}, {0, 3, kKey4}};

constexpr ViewDefinition kDefinition{
    {"QMBTSD", 224, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, {}, {}, {}};
// SWJOB and SWPOSTED are 2-byte switches written as 16-bit integers, while the amounts are written
// as decimals. DATEDOC is filled only when the instance has a session to give the date.
constexpr Default kAlone[] = {
    Text("BATCHID", "000001"), Text("ENTRYNO", "00001"), Text("SUBDETNO", "000001"),
    Number("PAYNUMBER", 0), Number("DOCTYPE", 0), Number("SWJOB", 0), Number("SWPOSTED", 0),
    Number("APPLAMOUNT", 0), Number("DISCOUNT", 0), Number("ADJAMOUNT", 0), Today("DATEDOC"),
};
constexpr InitDefaults kDefaults{nullptr, {}, kAlone, {}};

constexpr LibraryConstants kConstants{
    "QM0900", "qmbtsd55", "56A", host::core::Date{20170818}, 0, 0, 31, 15, 0,
    {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

const Hooks kHooks = OldBatchHooks<kDefaults>();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::activation::old_batch::QMBTSD55

// Stands outside the namespaces, so the library object is named in full.
QM_VIEW_LIBRARY_ENTRY_POINTS(qm::activation::old_batch::QMBTSD55::kLibrary)
