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
// documents of that ledger alone (QM0047 A/R, QM0048 A/P; CMakeLists.txt).
// Its keys have no ENTRYTYPE, since every row has the ledger's: key 0 payer,
// document, payment; key 1 national account, payer, document, payment. The
// A/P partner names its payer IDVEND, the ledger's own name, so that the A/P
// layer's own IDCUST does not hide it in a browse filter.
#include "framework/messages.h"
#include "framework/routines.h"
#include "framework/status_rules.h"
#include "modules/module_view.h"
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
};
#if QM_PARTNER_LEDGER == 0
constexpr std::int32_t kKey0[] = {kEntryType, kPayer, kDocument, kPayment};
constexpr std::int32_t kKeyNational[] = {kEntryType, kNationalAccount, kPayer, kDocument,
                                         kPayment};
#else
constexpr std::int32_t kKey0[] = {kPayer, kDocument, kPayment};
constexpr std::int32_t kKeyNational[] = {kNationalAccount, kPayer, kDocument, kPayment};
#endif
constexpr ModuleKey kKeys[] = {kKey0, kKeyNational};

Status Open(fw::Instance& in) {
  in.walker = std::make_shared<OpenDocumentWalker>(in, QM_PARTNER_LEDGER);
  return 0;
}

Status Refuse(fw::Instance& in) {
  fw::PostViewMessage(in, fw::msg::kUnsupported, fw::OperationArg(in.request.operation));
  return fw::vs::kUnsupported;
}

const ModuleView kView({QM_PARTNER_ROTO_ID, QM_PARTNER_TABLE, kFields, kKeys},
                       Hooks{.open = Open, .insert = Refuse, .update = Refuse, .remove = Refuse});

}  // namespace
}  // namespace host::modules::qm

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::qm::kView)
