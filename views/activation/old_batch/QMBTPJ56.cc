// QM0913 batch job-cost sub-details in the 5.6 layout (library QMBTPJ56, table QMBTPJ56):
// an old-layout batch view (old_batch/old_batch.h).
#include "old_batch/old_batch.h"
#include "framework/view_library.h"

namespace qm::activation::old_batch::QMBTPJ56 {
namespace {

using namespace framework;

// Describes a one-table view that can run alone or under a composed parent. SUBDETNO follows
// DOCNUMBER and PAYNUMBER, so the first five fields line up one to one with parent fields 1 to 5
// and only the sixth is the view's own. The shared init fills the key fields from the composed or
// the standalone list, then the amounts from the common list. DOCLINE closes the record at 649 and
// makes its length 652.
constexpr FieldRecord kStored[] = {
    T("BATCHID", 0, 6), T("ENTRYNO", 6, 5), T("DETAILNO", 11, 10), T("DOCNUMBER", 21, 22),
    I2("PAYNUMBER", 43), T("SUBDETNO", 45, 6), QM_OLD_BATCH_AUDIT(51), A("APPLAMOUNT", 75),
    A("DISCOUNT", 85), T("CONTRACT", 95, 16), T("PROJECT", 111, 16), T("CATEGORY", 127, 16),
    T("RESOURCE", 143, 24), T("CHARGECODE", 167, 16), A("TOTAMOUNT", 183), A("TOTDISC", 193),
    I2("TYPE", 203), A("QUANTITY", 205), T("ITEMNO", 215, 16), T("UNITOFMEAS", 231, 10),
    A("UNITCOST", 241), A("EXTCOST", 251), A("TOTCOST", 261), T("COMMENTS", 271, 250),
    T("TRACCTID", 521, 45), T("WPACCTID", 566, 45), I2("BILLTYPE", 611), A("BILLRATE", 613),
    A("BILLAMT", 623), T("FMTCONTNO", 633, 16), Line("DOCLINE", 649),
};
constexpr auto kFields = Fields(kStored);
constexpr auto kExposed = Exposed<kFields.size() - 1>();
// Follows the stored order, giving fields 1 to 6 with SUBDETNO last.
constexpr std::int32_t kKey0[] = {
    No(kStored, "BATCHID"), No(kStored, "ENTRYNO"), No(kStored, "DETAILNO"),
    No(kStored, "DOCNUMBER"), No(kStored, "PAYNUMBER"), No(kStored, "SUBDETNO"),
};
constexpr KeyEntry kKeys[] = {{0, 0, kKey0}};
// The composed view (slot 0) whose fields give the keys of a new record.
constexpr SubviewEntry kSubviews[] = {{"QM0012", 0, 0, 0, 0}};

constexpr ViewDefinition kDefinition{
    {"QMBTPJ56", 652, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kSubviews, {}, {}};
// Needs a live parent in slot 0. PAYNUMBER is copied as its 2 stored bytes, so its parent field
// must also be a 16-bit integer. SUBDETNO is set to 000000 here, against 000001 in the standalone
// list.
constexpr Default kComposed[] = {
    FromParent("BATCHID", 1), FromParent("ENTRYNO", 2), FromParent("DETAILNO", 3),
    FromParent("DOCNUMBER", 4), FromParent("PAYNUMBER", 5), Text("SUBDETNO", "000000"),
};
// DOCNUMBER is absent, so without a parent this key field gets no default.
constexpr Default kAlone[] = {
    Text("BATCHID", "000000"), Text("ENTRYNO", "00000"), Text("DETAILNO", "0000000200"),
    Text("SUBDETNO", "000001"), Number("PAYNUMBER", 0),
};
// Kept apart from the key defaults so that both cases share one set of starting values.
constexpr Default kAlways[] = {
    Number("BILLTYPE", 2), Number("APPLAMOUNT", 0), Number("DISCOUNT", 0), Number("QUANTITY", 0),
    Number("UNITCOST", 0), Number("EXTCOST", 0), Number("BILLRATE", 0), Number("BILLAMT", 0),
    Number("DOCLINE", 0),
};
constexpr InitDefaults kDefaults{nullptr, kComposed, kAlone, kAlways};

constexpr LibraryConstants kConstants{
    "QM0913", "qmbtpj56", "56A", host::core::Date{20170818}, 0, 0, 31, 15, 0,
    {kSlotParent, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

const Hooks kHooks = OldBatchHooks<kDefaults>();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::activation::old_batch::QMBTPJ56

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::activation::old_batch::QMBTPJ56::kLibrary)
