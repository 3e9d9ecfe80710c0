// QM0902 batch miscellaneous payee details in the 5.5 layout (library QMBTMS55, table QMBTMS):
// an old-layout batch view (old_batch/old_batch.h).
#include "old_batch/old_batch.h"
#include "framework/view_library.h"

namespace qm::activation::old_batch::QMBTMS55 {
namespace {

using namespace framework;

// Describes a plain view on one table whose records hold a name, address and contact details under
// a batch and entry number. It has no subviews, so a new record takes its defaults from the
// standalone list alone. Names are turned into field numbers at compile time for the keys, and at
// run time for the defaults.
constexpr FieldRecord kStored[] = {
    T("BATCHID", 0, 6), T("ENTRYNO", 6, 5), QM_OLD_BATCH_AUDIT(11), T("MISCCODE", 35, 12),
    T("NAME", 47, 60), T("ADDRESS1", 107, 60), T("ADDRESS2", 167, 60), T("ADDRESS3", 227, 60),
    T("ADDRESS4", 287, 60), T("POSTCODE", 347, 20), T("PHONE1", 367, 30), T("PHONE2", 397, 30),
    T("FAXNUMBER", 427, 30), T("CONTACT", 457, 60), T("COMMENTS", 517, 120), B("SWKEEPTOT", 637),
    I4("ACCTROW", 639), T("ACCTNAME", 643, 50), T("ACCTNO", 693, 30), T("CITY", 723, 30),
    T("STATE", 753, 30), T("COUNTRY", 783, 30), T("EMAILADDR", 813, 50), T("URLADDR", 863, 100),
};
constexpr auto kFields = Fields(kStored);
// Entry 0 of kFields is a placeholder, hence the minus one: 27 stored records less 4 audit fields
// leave 23, exposed as 1 to 23.
constexpr auto kExposed = Exposed<kFields.size() - 1>();
constexpr std::int32_t kKey0[] = {
    No(kStored, "BATCHID"), No(kStored, "ENTRYNO"),
};
// Extends the first key by MISCCODE, giving fields {1, 2, 3}.
constexpr std::int32_t kKey1[] = {
    No(kStored, "BATCHID"), No(kStored, "ENTRYNO"), No(kStored, "MISCCODE"),
};
constexpr KeyEntry kKeys[] = {{0, 0, kKey0}, {0, 0, kKey1}};

constexpr ViewDefinition kDefinition{
    {"QMBTMS", 963, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, {}, {}, {}};
// Number picks the write by field type and size: SWKEEPTOT takes 2 bytes and goes in as a 16-bit
// value, ACCTROW takes 4 and goes in as a 32-bit one.
constexpr Default kAlone[] = {
    Text("BATCHID", "000001"), Text("ENTRYNO", "00001"), Number("SWKEEPTOT", 0),
    Number("ACCTROW", 0),
};
constexpr InitDefaults kDefaults{nullptr, {}, kAlone, {}};

constexpr LibraryConstants kConstants{
    "QM0902", "qmbtms55", "56A", host::core::Date{20170818}, 0, 0, 31, 15, 0,
    {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

const Hooks kHooks = OldBatchHooks<kDefaults>();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::activation::old_batch::QMBTMS55

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::activation::old_batch::QMBTMS55::kLibrary)
