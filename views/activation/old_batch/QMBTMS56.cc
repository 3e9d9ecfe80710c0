// QM0912 batch miscellaneous payee details in the 5.6 layout (library QMBTMS56, table QMBTMS56):
// an old-layout batch view (old_batch/old_batch.h).
#include "old_batch/old_batch.h"
#include "framework/view_library.h"

namespace qm::activation::old_batch::QMBTMS56 {
namespace {

using namespace framework;

// Describes a one-table view that can take the start of a new record from a composed parent,
// QM0010. DETAILNO lies ahead of the audit stamp, so each field from the stamp on begins 10 bytes
// into the record after DETAILNO's own start at 11 plus whatever precedes it, ending at 973. The
// shared init picks the composed or the standalone list and then adds the common one.
constexpr FieldRecord kStored[] = {
    T("BATCHID", 0, 6), T("ENTRYNO", 6, 5), T("DETAILNO", 11, 10), QM_OLD_BATCH_AUDIT(21),
    T("MISCCODE", 45, 12), T("NAME", 57, 60), T("ADDRESS1", 117, 60), T("ADDRESS2", 177, 60),
    T("ADDRESS3", 237, 60), T("ADDRESS4", 297, 60), T("POSTCODE", 357, 20), T("PHONE1", 377, 30),
    T("PHONE2", 407, 30), T("FAXNUMBER", 437, 30), T("CONTACT", 467, 60), T("COMMENTS", 527, 120),
    B("SWKEEPTOT", 647), I4("ACCTROW", 649), T("ACCTNAME", 653, 50), T("ACCTNO", 703, 30),
    T("CITY", 733, 30), T("STATE", 763, 30), T("COUNTRY", 793, 30), T("EMAILADDR", 823, 50),
    T("URLADDR", 873, 100),
};
constexpr auto kFields = Fields(kStored);
constexpr auto kExposed = Exposed<kFields.size() - 1>();
constexpr std::int32_t kKey0[] = {
    No(kStored, "BATCHID"), No(kStored, "ENTRYNO"), No(kStored, "DETAILNO"),
};
constexpr KeyEntry kKeys[] = {{0, 0, kKey0}};
// The composed view (slot 0) whose fields give the keys of a new record.
constexpr SubviewEntry kSubviews[] = {{"QM0010", 0, 0, 0, 0}};

constexpr ViewDefinition kDefinition{
    {"QMBTMS56", 973, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kSubviews, {}, {}};
// The number is the field's position in the parent: MISCCODE is field 4 here but is read from
// parent field 9, as 12 raw bytes. A parent value that cannot be read leaves the field as it was.
// DETAILNO is given a value only by the standalone list.
constexpr Default kComposed[] = {
    FromParent("BATCHID", 1), FromParent("ENTRYNO", 2), FromParent("MISCCODE", 9),
};
constexpr Default kAlone[] = {
    Text("BATCHID", "000000"), Text("ENTRYNO", "00000"), Text("DETAILNO", "0000000200"),
};
// Runs with or without a parent, after the chosen list.
constexpr Default kAlways[] = {
    Number("SWKEEPTOT", 0), Number("ACCTROW", 1),
};
constexpr InitDefaults kDefaults{nullptr, kComposed, kAlone, kAlways};

constexpr LibraryConstants kConstants{
    "QM0912", "qmbtms56", "56A", host::core::Date{20170818}, 0, 0, 31, 15, 0,
    {kSlotParent, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

const Hooks kHooks = OldBatchHooks<kDefaults>();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::activation::old_batch::QMBTMS56

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::activation::old_batch::QMBTMS56::kLibrary)
