// QM0911 batch additional details in the 5.6 layout (library QMBTAD56, table QMBTAD56):
// an old-layout batch view (old_batch/old_batch.h).
#include "old_batch/old_batch.h"
#include "framework/view_library.h"

namespace qm::activation::old_batch::QMBTAD56 {
namespace {

using namespace framework;

// Describes a one-table view that can also run under a composed parent view. DETAILNO sits third
// in the record, in the field numbering and in the key. On a new record the shared init takes
// either the composed or the standalone list, depending on whether slot 0 holds a parent, and then
// applies the common list. The parent field numbers in the composed list refer to QM0012, not to
// this layout.
constexpr FieldRecord kStored[] = {
    T("BATCHID", 0, 6), T("ENTRYNO", 6, 5), T("DETAILNO", 11, 10), T("DOCNUMBER", 21, 22),
    I2("PAYNUMBER", 43), T("TRANSTYPE", 45, 22), T("SEQNO", 67, 6), QM_OLD_BATCH_AUDIT(73),
    T("DISTCODE", 97, 6), A("DISTAMOUNT", 103), T("ACCTID", 113, 45), T("ACCTIDUF", 158, 45),
    T("CONTRACT", 203, 16), T("PROJECT", 219, 16), T("CATEGORY", 235, 16), T("RESOURCE", 251, 24),
    I2("COSTCLASS", 275), I2("BILLTYPE", 277), T("ITEMNO", 279, 16), T("UNITOFMEAS", 295, 10),
    A("QUANTITY", 305), A("COST", 315), D("DATEBILL", 325), A("BILLRATE", 330),
    T("BILLCUR", 340, 3), T("FMTCONTNO", 343, 16), Line("DOCLINE", 359),
};
constexpr auto kFields = Fields(kStored);
constexpr auto kExposed = Exposed<kFields.size() - 1>();
constexpr std::int32_t kKey0[] = {
    No(kStored, "BATCHID"), No(kStored, "ENTRYNO"), No(kStored, "DETAILNO"),
    No(kStored, "DOCNUMBER"), No(kStored, "PAYNUMBER"), No(kStored, "TRANSTYPE"),
    No(kStored, "SEQNO"),
};
constexpr KeyEntry kKeys[] = {{0, 0, kKey0}};
// The composed view (slot 0) whose fields give the keys of a new record.
constexpr SubviewEntry kSubviews[] = {{"QM0012", 0, 0, 0, 0}};

constexpr ViewDefinition kDefinition{
    {"QMBTAD56", 362, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kSubviews, {}, {}};
// The five parent values are copied as raw bytes at this view's own field sizes (6, 5, 10, 22 and
// 2), so the parent's fields must match in type and width. SEQNO starts at 000000 here but at
// 000001 without a parent.
constexpr Default kComposed[] = {
    FromParent("BATCHID", 1), FromParent("ENTRYNO", 2), FromParent("DETAILNO", 3),
    FromParent("DOCNUMBER", 4), FromParent("PAYNUMBER", 5),
    Text("TRANSTYPE", "TEST                  "), Text("SEQNO", "000000"),
};
constexpr Default kAlone[] = {
    Text("BATCHID", "000000"), Text("ENTRYNO", "00000"), Text("DETAILNO", "0000000200"),
    Number("PAYNUMBER", 0), Text("TRANSTYPE", "0                     "), Text("SEQNO", "000001"),
};
// Applied after either list above, so a field named in both would end with the value given here.
// DOCLINE is a 3-byte decimal and is set as a decimal, not as an integer.
constexpr Default kAlways[] = {
    Number("COSTCLASS", 1), Number("BILLTYPE", 1), Number("QUANTITY", 0), Number("COST", 0),
    Number("BILLRATE", 0), Number("DOCLINE", 0), Today("DATEBILL"),
};
constexpr InitDefaults kDefaults{"InitNonBlankFields - QMbtad", kComposed, kAlone, kAlways};

// The parent slot comes first to agree with the single entry of kSubviews, the slot the init
// routine asks for.
constexpr LibraryConstants kConstants{
    "QM0911", "qmbtad56", "56A", host::core::Date{20170818}, 0, 0, 31, 15, 0,
    {kSlotParent, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

const Hooks kHooks = OldBatchHooks<kDefaults>();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::activation::old_batch::QMBTAD56

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::activation::old_batch::QMBTAD56::kLibrary)
