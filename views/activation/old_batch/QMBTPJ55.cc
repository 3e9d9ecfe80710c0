// QM0903 batch job-cost sub-details in the 5.5 layout (library QMBTPJ55, table QMBTPJSD):
// an old-layout batch view (old_batch/old_batch.h).
#include "old_batch/old_batch.h"
#include "framework/view_library.h"

namespace qm::activation::old_batch::QMBTPJ55 {
namespace {

using namespace framework;

// Describes a plain view on one table with two keys, one by batch position and one by contract. It
// has no subviews, so the shared init uses the standalone list for each new record. SUBDETNO comes
// before DOCNUMBER both in the record and in the first key, so parent-style numbering from another
// layout does not carry over.
constexpr FieldRecord kStored[] = {
    T("BATCHID", 0, 6), T("ENTRYNO", 6, 5), T("DETAILNO", 11, 10), T("SUBDETNO", 21, 6),
    T("DOCNUMBER", 27, 22), I2("PAYNUMBER", 49), QM_OLD_BATCH_AUDIT(51), A("APPLAMOUNT", 75),
    A("DISCOUNT", 85), T("CONTRACT", 95, 16), T("PROJECT", 111, 16), T("CATEGORY", 127, 16),
    T("RESOURCE", 143, 24), T("CHARGECODE", 167, 16), A("TOTAMOUNT", 183), A("TOTDISC", 193),
    I2("TYPE", 203), A("QUANTITY", 205), T("ITEMNO", 215, 16), T("UNITOFMEAS", 231, 10),
    A("UNITCOST", 241), A("EXTCOST", 251), A("TOTCOST", 261), T("COMMENTS", 271, 250),
    T("TRACCTID", 521, 45), T("WPACCTID", 566, 45), I2("BILLTYPE", 611), A("BILLRATE", 613),
    A("BILLAMT", 623), T("FMTCONTNO", 633, 16),
};
constexpr auto kFields = Fields(kStored);
constexpr auto kExposed = Exposed<kFields.size() - 1>();
// The names resolve to fields 1 to 6 in order. A misspelt name would still compile, because No
// returns 0 when it finds no match.
constexpr std::int32_t kKey0[] = {
    No(kStored, "BATCHID"), No(kStored, "ENTRYNO"), No(kStored, "DETAILNO"),
    No(kStored, "SUBDETNO"), No(kStored, "DOCNUMBER"), No(kStored, "PAYNUMBER"),
};
// Resolves to fields {9, 10, 11, 12}, as the four audit records before CONTRACT are skipped.
constexpr std::int32_t kKey1[] = {
    No(kStored, "CONTRACT"), No(kStored, "PROJECT"), No(kStored, "CATEGORY"),
    No(kStored, "RESOURCE"),
};
constexpr KeyEntry kKeys[] = {{0, 0, kKey0}, {0, 3, kKey1}};

constexpr ViewDefinition kDefinition{
    {"QMBTPJSD", 649, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, {}, {}, {}};
// TOTAMOUNT, TOTDISC, TYPE and TOTCOST get no default here, and neither does the key field
// DOCNUMBER.
constexpr Default kAlone[] = {
    Text("BATCHID", "000001"), Text("ENTRYNO", "00001"), Text("DETAILNO", "0000000200"),
    Text("SUBDETNO", "000200"), Number("PAYNUMBER", 0), Number("BILLTYPE", 2),
    Number("APPLAMOUNT", 0), Number("DISCOUNT", 0), Number("QUANTITY", 0), Number("UNITCOST", 0),
    Number("EXTCOST", 0), Number("BILLRATE", 0), Number("BILLAMT", 0),
};
constexpr InitDefaults kDefaults{nullptr, {}, kAlone, {}};

constexpr LibraryConstants kConstants{
    "QM0903", "qmbtpj55", "56A", host::core::Date{20170818}, 0, 0, 31, 15, 0,
    {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

// Defined ahead of kLibrary, which takes it: objects in one file that need run-time initialisation
// are set up in order of definition.
const Hooks kHooks = OldBatchHooks<kDefaults>();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::activation::old_batch::QMBTPJ55

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::activation::old_batch::QMBTPJ55::kLibrary)
