// BK0840: Bank Services transaction details (table BKTRAND): one row per line
// of a bank transaction, keyed by bank, serial and line. The cash book's
// reversal finds the line a ledger document made through key 6 (bank,
// remittance ID, remittance date): the kind (5), the source and functional
// amounts (18, 19), the serial (2) and the line number (3). Retrieval reads
// a line's document by role: source application, status, reference, dates,
// source batch and entry, document number, payor, rates, payee and texts
// (field numbers in modules/bk_layout.h).
//
// The Bank Services clearing walks a transaction's lines by key 0 (bank,
// serial) and marks each reconciled: its status (35) and date (39), written
// in view mode 10 only.
#include "modules/bk_layout.h"
#include "modules/module_view.h"

namespace host::modules::bk {
namespace {

namespace f = BK0840;

constexpr ModuleField kFields[] = {
    {f::BANK, "BANK", kText, 8},            {f::SERIAL, "SERIAL", kInt32, 4},
    {f::LINE, "LINE", kInt32, 4},           {f::SRCEAPP, "SRCEAPP", kText, 2},
    {f::TRANSTYPE, "TRANSTYPE", kInt16, 2}, {f::STATUS, "STATUS", kInt16, 2},
    {f::REFERENCE, "REFERENCE", kText, 24}, {f::IDREMIT, "IDREMIT", kText, 24},
    {f::DATEREMIT, "DATEREMIT", kDate, 5},  {f::DATEFISC, "DATEFISC", kDate, 5},
    {f::BTCHNBR, "BTCHNBR", kDecimal, 5},   {f::ENTRYNBR, "ENTRYNBR", kDecimal, 4},
    {f::SRCENUMBER, "SRCENUMBER", kDecimal, 10}, {f::SRCEDOCNUM, "SRCEDOCNUM", kText, 22},
    {f::PAYORID, "PAYORID", kText, 12},
    {f::SRCEAMT, "SRCEAMT", kDecimal, 10, 3}, {f::FUNCAMT, "FUNCAMT", kDecimal, 10, 3},
    {f::RATETYPE, "RATETYPE", kText, 2},    {f::SRCECURN, "SRCECURN", kText, 3},
    {f::RATEDATE, "RATEDATE", kDate, 5},    {f::RATE, "RATE", kDecimal, 8, 7},
    {f::RATESPREAD, "RATESPREAD", kDecimal, 8, 7}, {f::RATEOP, "RATEOP", kInt16, 2},
    {f::PAYEECODE, "PAYEECODE", kText, 12}, {f::TEXTDESC, "TEXTDESC", kText, 60},
    {f::COMMENT, "COMMENT", kText, 60},     {f::TEXTPAYOR, "TEXTPAYOR", kText, 60},
    {f::PAYEENAME, "PAYEENAME", kText, 60},
    // Reconciliation of the line.
    {f::RECSTATUS, "RECSTATUS", kInt16, 2}, {f::RECDATE, "RECDATE", kDate, 5},
};
constexpr std::int32_t kKey0[] = {f::BANK, f::SERIAL, f::LINE};
// Key 6 orders the lines of one remittance; serial and line close it so that
// it stays unique. Keys 1 to 5 are Bank Services' own orders, which the cash
// book never uses: they repeat key 0 so that key 6 keeps its number.
constexpr std::int32_t kKey6[] = {f::BANK, f::IDREMIT, f::DATEREMIT, f::SERIAL, f::LINE};
constexpr ModuleKey kKeys[] = {kKey0, kKey0, kKey0, kKey0, kKey0, kKey0, kKey6};

constexpr std::int32_t kLineReconciliation[] = {f::RECSTATUS, f::RECDATE};
constexpr std::int16_t kLineReconciliationModes[] = {10};

Status PutLine(qm::framework::Instance& in, std::int32_t field, const void* buffer,
               std::int32_t size, bool verify) {
  return PutInModes(in, field, buffer, size, verify, kLineReconciliation,
                    kLineReconciliationModes);
}

const ModuleView kView({.roto_id = f::kRotoId, .table = f::kTable, .fields = kFields,
                        .keys = kKeys},
                       Hooks{.put = PutLine});

}  // namespace
}  // namespace host::modules::bk

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::bk::kView)
