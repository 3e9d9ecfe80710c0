// QM0021 transaction applied-document adjustment (table QMTRAD) and, built
// with QM_HISTORY, QM0026 history applied-document adjustment (table
// QMHSAD): the distributions that adjusted an applied document, composed
// under the document (QM0020, in history QM0025) and numbered by SEQNO.
#ifndef QM_HISTORY
#define QM_HISTORY 0
#endif
#if QM_HISTORY
#include "QMHSAD/layout.h"
#include "QMHSSD/layout.h"
#define QM_TABLE QMHSAD
#define QM_DOCUMENT QMHSSD
#else
#include "QMTRAD/layout.h"
#include "QMTRSD/layout.h"
#define QM_TABLE QMTRAD
#define QM_DOCUMENT QMTRSD
#endif
#include "framework/forms/single_block.h"
#include "framework/perview/perview_validators.h"
#include "framework/view_library.h"
#include "views/transactions/shared/record_view.h"

namespace qm::transactions::QM_TABLE {
namespace {

using namespace framework;
namespace document = transactions::QM_DOCUMENT;

constexpr std::array<FieldEntry, kLastField + 1> MakeFields() {
  auto f = RecordFields<kLastField>(kStored, {}, kDescriptions);
  // An open adjustment names its bank: a blank one is refused with a message.
  if (!QM_HISTORY) f[BANKCODE].validate = ValidCodeNotBlankPosted;
  return f;
}
constexpr std::array<FieldEntry, kLastField + 1> kFields = MakeFields();
constexpr auto kExposed = AllFields<kLastField>();

// Slot 0 the composed document; the open adjustments also reach what their
// distributions name.
#if QM_HISTORY
constexpr SubviewEntry kSubviews[] = {Sub(document::kRotoId)};
#else
constexpr SubviewEntry kSubviews[] = {
    Sub(document::kRotoId), Sub("QM0003"), Sub("QM0067"), Sub("QM0046"), Sub("GL0001"),
    Sub("PM0021"),          Sub("PM0022"), Sub("PM0023"), Sub("PM0017"), Sub("PM0039"),
    Sub("CS0006"),          Sub("TX0001"), Sub("TX0003"),
};
#endif

constexpr ViewDefinition kDefinition{
    {kTable, kLength, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kSubviews, {}, {}};
constexpr LibraryConstants kConstants{
    kRotoId, kSourceName, "67A", host::core::Date{20240101}, kDescriptions, kDescriptions, 31, 15,
    QM_HISTORY ? 1026 : 1021, {kSlotParent, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

constexpr KeyCopy kFromDocument[] = {
    {BANKCODE, document::BANKCODE},   {REFERENCE, document::REFERENCE},
    {UNIQUIFIER, document::UNIQUIFIER}, {DETAILNO, document::DETAILNO},
    {DOCNUMBER, document::DOCNUMBER}, {PAYNUMBER, document::PAYNUMBER},
    {DOCTYPE, document::DOCTYPE},
};

Status RecordDefaults(Instance& in) {
  if (QM_HISTORY) {
    SetFieldInt32(in, UNIQUIFIER, 1);
    SetFieldText(in, DETAILNO, "0000000200");
  }
  return TakeParentKey(in, kFromDocument);
}

Hooks MakeHooks() {
  Hooks h;
  h.record_init = RecordDefaults;
  ShortPutWithoutRule(h);
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::transactions::QM_TABLE

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::transactions::QM_TABLE::kLibrary)
