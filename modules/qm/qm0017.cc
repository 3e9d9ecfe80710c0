// QM0017: the open-document view QMBTOB that the allocation views browse,
// one row per unpaid payment schedule of a posted A/P or A/R document,
// computed from the ledgers' own views (open_documents.h): nothing of it is
// stored, and its table stays empty. Insert, Update and Delete are refused
// (103, message 32710): documents change in their ledger only.
//
// Key 0: ENTRYTYPE (1 A/P, 2 A/R), payer, document, payment number; key 1:
// ENTRYTYPE, national account, payer, document, payment number. A caller
// selects a payer's documents with a browse such as
//   ENTRYTYPE = 2 AND IDCUST = "1100" AND TXTTRXTYPE = 1
// (a national account's with IDNATACCT in key 1); IDINVC and TXTTRXTYPE,
// like every field, may be tested.
//
// The same source, built with QM_PARTNER_LEDGER (and its roto ID, table and
// payer name), is the partner beneath an allocation layer: the open
// documents of that ledger alone (QM0047 A/R, QM0048 A/P; CMakeLists.txt),
// streamed from the ledger view (partner_walk.h). Besides QM0017's
// fields it carries the ledger fields the Apply Amounts form lists and
// filters (SWPAID, AMTPYMRMTC, AMTDSCRMTC, AMTDUETC, IDORDRNBR, the PO
// number again as IDCUSTPO or IDPONBR, IDSHIPNBR), under the ledger's names.
// Its keys are the ledger view's keys, number for number (no ENTRYTYPE:
// every row has the ledger's): A/R key 0 payer, document, payment; 1
// national account first; 2 sales order; 3 customer PO; 4 due date; 5
// document type; 6 balance; 7 document first; 8 document date; 9 shipment;
// 10 SWPAID and payer; 11 SWPAID and national account. A/P: 0 payer; 1
// document first; 2 sales order; 3 PO number; 4 due date; 5 balance; 6
// document type; 7 document date; 8 discount date; 9 SWPAID and payer. The
// A/P partner names its payer IDVEND, the ledger's own name, so that the A/P
// layer's own IDCUST does not hide it in a browse filter.
#include "framework/messages.h"
#include "framework/routines.h"
#include "framework/status_rules.h"
#include "modules/module_view.h"
#include "partner_walk.h"
#include "open_documents.h"

#ifndef QM_PARTNER_LEDGER
#define QM_PARTNER_ROTO_ID "QM0017"
#define QM_PARTNER_TABLE "QMBTOB"
#define QM_PARTNER_LEDGER 0
#define QM_PARTNER_PAYER "IDCUST"
#endif

namespace host::modules::qm {
namespace {

namespace fw = ::qm::framework;

constexpr ModuleField kFields[] = {
    {kEntryType, "ENTRYTYPE", kInt16, 2},
    {kPayer, QM_PARTNER_PAYER, kText, 12},
    {kNationalAccount, "IDNATACCT", kText, 12},
    {kDocument, "IDINVC", kText, 22},
    {kPayment, "CNTPAYM", kInt16, 2},
    {kDocumentType, "TXTTRXTYPE", kInt16, 2},
    {kDocumentDate, "DATEINVC", kDate, 5},
    {kDueDate, "DATEDUE", kDate, 5},
    {kDiscountDate, "DATEDISC", kDate, 5},
    {kAmountDue, "AMTDUE", kDecimal, 10, 3},
    {kDiscountAvailable, "AMTDISC", kDecimal, 10, 3},
    {kSkip, "SWSKIP", kBool, 2},
    {kJob, "SWJOB", kBool, 2},
    {kPoNumber, "PONUMBER", kText, 22},
#if QM_PARTNER_LEDGER != 0
    {kSwPaid, "SWPAID", kInt16, 2},
    {kDocumentBalance, "AMTPYMRMTC", kDecimal, 10, 3},
    {kMaxDiscount, "AMTDSCRMTC", kDecimal, 10, 3},
    {kDocumentAmount, "AMTDUETC", kDecimal, 10, 3},
    {kOrderNumber, "IDORDRNBR", kText, 22},
    {kCustomerPo, QM_PARTNER_LEDGER == 2 ? "IDCUSTPO" : "IDPONBR", kText, 22},
    {kShipment, "IDSHIPNBR", kText, 22},
#endif
};

#if QM_PARTNER_LEDGER == 0
constexpr std::int32_t kKey0[] = {kEntryType, kPayer, kDocument, kPayment};
constexpr std::int32_t kKeyNational[] = {kEntryType, kNationalAccount, kPayer, kDocument,
                                         kPayment};
constexpr ModuleKey kKeys[] = {kKey0, kKeyNational};

Status Open(fw::Instance& in) {
  UseWalker(in, std::make_shared<OpenDocumentWalker>(in, 0));
  return 0;
}
#else
// A key of the ledger's led by `first`: then payer, document, payment.
#define QM_LEDGER_KEY(name, first) \
  constexpr std::int32_t name[] = {first, kPayer, kDocument, kPayment}
constexpr std::int32_t kKey0[] = {kPayer, kDocument, kPayment};
constexpr std::int32_t kKeyDocument[] = {kDocument, kPayer, kPayment};
QM_LEDGER_KEY(kKeyOrder, kOrderNumber);
QM_LEDGER_KEY(kKeyDue, kDueDate);
QM_LEDGER_KEY(kKeyType, kDocumentType);
QM_LEDGER_KEY(kKeyBalance, kDocumentBalance);
QM_LEDGER_KEY(kKeyDate, kDocumentDate);
QM_LEDGER_KEY(kKeyUnpaid, kSwPaid);
#if QM_PARTNER_LEDGER == 2
constexpr std::int32_t kKeyNational[] = {kNationalAccount, kPayer, kDocument, kPayment};
QM_LEDGER_KEY(kKeyPo, kCustomerPo);
QM_LEDGER_KEY(kKeyShipment, kShipment);
constexpr std::int32_t kKeyUnpaidNational[] = {kSwPaid, kNationalAccount, kPayer, kDocument,
                                               kPayment};
// AR0037's keys 0 to 11.
constexpr ModuleKey kKeys[] = {kKey0,    kKeyNational, kKeyOrder,    kKeyPo,
                               kKeyDue,  kKeyType,     kKeyBalance,  kKeyDocument,
                               kKeyDate, kKeyShipment, kKeyUnpaid,   kKeyUnpaidNational};
// The ledger's field behind each partner field, by partner field number.
constexpr std::int32_t kSource[] = {0, 0, 1, 7, 2, 3, 23, 24, 5, 4, 16, 13, 0, 26, 18,
                                    6, 16, 13, 14, 17, 18, 27};
constexpr const char* kShared[] = {"IDCUST",     "IDNATACCT",  "IDINVC",   "CNTPAYM",
                                   "TXTTRXTYPE", "DATEINVC",   "DATEDUE",  "DATEDISC",
                                   "SWJOB",      "SWPAID",     "AMTPYMRMTC", "AMTDSCRMTC",
                                   "AMTDUETC",   "IDORDRNBR",  "IDCUSTPO", "IDSHIPNBR"};
constexpr LedgerDocumentWalker::Ledger kLedger{2, "AR0037", kSource, kShared};
#else
QM_LEDGER_KEY(kKeyPo, kPoNumber);
QM_LEDGER_KEY(kKeyDiscount, kDiscountDate);
// AP0026's keys 0 to 9.
constexpr ModuleKey kKeys[] = {kKey0,       kKeyDocument, kKeyOrder, kKeyPo,   kKeyDue,
                               kKeyBalance, kKeyType,     kKeyDate,  kKeyDiscount, kKeyUnpaid};
constexpr std::int32_t kSource[] = {0, 0, 1, 0, 2, 3, 23, 24, 5, 4, 16, 13, 0, 31, 18,
                                    6, 16, 13, 14, 17, 18, 0};
constexpr const char* kShared[] = {"IDVEND",   "IDINVC",     "CNTPAYM",    "TXTTRXTYPE",
                                   "DATEINVC", "DATEDUE",    "DATEDISC",   "SWJOB",
                                   "SWPAID",   "AMTPYMRMTC", "AMTDSCRMTC", "AMTDUETC",
                                   "IDORDRNBR", "PONUMBER"};
constexpr LedgerDocumentWalker::Ledger kLedger{1, "AP0026", kSource, kShared};
#endif
#undef QM_LEDGER_KEY
static_assert(std::size(kSource) == kPartnerFieldCount + 1);

Status Open(fw::Instance& in) {
  UseWalker(in, std::make_shared<LedgerDocumentWalker>(in, kLedger));
  return 0;
}
#endif

Status Refuse(fw::Instance& in) {
  fw::PostViewMessage(in, fw::msg::kUnsupported, fw::OperationArg(OperationOf(in)));
  return fw::vs::kUnsupported;
}

const ModuleView kView({QM_PARTNER_ROTO_ID, QM_PARTNER_TABLE, kFields, kKeys},
                       Hooks{.open = Open, .insert = Refuse, .update = Refuse, .remove = Refuse});

}  // namespace
}  // namespace host::modules::qm

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::qm::kView)
