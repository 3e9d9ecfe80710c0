// QM0910 batch sub-details in the 5.6 layout (library QMBTSD56, table QMBTSD56):
// an old-layout batch view (old_batch/old_batch.h).
#include "old_batch/old_batch.h"
#include "framework/view_library.h"

namespace qm::activation::old_batch::QMBTSD56 {
namespace {

using namespace framework;

// Describes a one-table view with five keys and no defaults for a new record. DETAILNO, at offset
// 11, moves the fields behind it by 10 bytes and one number, which the keys follow because they
// are looked up by name. It has no subviews, and its init hook therefore leaves the record
// untouched.
constexpr FieldRecord kStored[] = {
    T("BATCHID", 0, 6), T("ENTRYNO", 6, 5), T("DETAILNO", 11, 10), T("DOCNUMBER", 21, 22),
    I2("PAYNUMBER", 43), QM_OLD_BATCH_AUDIT(45), T("SUBDETNO", 69, 6), I2("DOCTYPE", 75),
    A("APPLAMOUNT", 77), A("DISCOUNT", 87), D("DATEDOC", 97), T("IDCUST", 102, 12),
    T("PONUMBER", 114, 22), T("NATCUSTID", 136, 12), T("ADJREF", 148, 22), T("ADJDESC", 170, 30),
    A("ADJAMOUNT", 200), B("SWJOB", 210), B("SWPOSTED", 212), A("PJCSDAMT", 214),
    A("PJCSDDISC", 224),
};
constexpr auto kFields = Fields(kStored);
constexpr auto kExposed = Exposed<kFields.size() - 1>();
constexpr std::int32_t kKey0[] = {
    No(kStored, "BATCHID"), No(kStored, "ENTRYNO"), No(kStored, "DETAILNO"),
    No(kStored, "DOCNUMBER"), No(kStored, "PAYNUMBER"),
};
// DETAILNO is left out, so the key resolves to {1, 2, 11, 4, 5}; of the five keys only the first
// contains it.
constexpr std::int32_t kKey1[] = {
    No(kStored, "BATCHID"), No(kStored, "ENTRYNO"), No(kStored, "IDCUST"),
    No(kStored, "DOCNUMBER"), No(kStored, "PAYNUMBER"),
};
constexpr std::int32_t kKey2[] = {
    No(kStored, "DOCNUMBER"), No(kStored, "PAYNUMBER"), No(kStored, "IDCUST"),
    No(kStored, "BATCHID"), No(kStored, "ENTRYNO"),
};
// SWPOSTED is field 18 here, and PAYNUMBER comes last: {18, 4, 11, 1, 2, 5}.
constexpr std::int32_t kKey3[] = {
    No(kStored, "SWPOSTED"), No(kStored, "DOCNUMBER"), No(kStored, "IDCUST"),
    No(kStored, "BATCHID"), No(kStored, "ENTRYNO"), No(kStored, "PAYNUMBER"),
};
constexpr std::int32_t kKey4[] = {
    No(kStored, "BATCHID"), No(kStored, "ENTRYNO"),
};
constexpr KeyEntry kKeys[] = {{0, 0, kKey0}, {0, 0, kKey1}, {0, 3, kKey2}, {0, 3, kKey3}, {0, 3, kKey4}};

constexpr ViewDefinition kDefinition{
    {"QMBTSD56", 234, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, {}, {}, {}};
// With no trace text and three empty lists, OldBatchInit sets no field and returns 0. The object
// is still needed, because the hook template takes it by reference as its argument.
constexpr InitDefaults kDefaults{nullptr, {}, {}, {}};

constexpr LibraryConstants kConstants{
    "QM0910", "qmbtsd56", "56A", host::core::Date{20170818}, 0, 0, 31, 15, 0,
    {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

const Hooks kHooks = OldBatchHooks<kDefaults>();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::activation::old_batch::QMBTSD56

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::activation::old_batch::QMBTSD56::kLibrary)
