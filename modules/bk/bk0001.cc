// BK0001: Bank Services banks (table BKACCT). The cash book reads a bank by
// its code (the first 8 characters of its own bank codes), browses all banks
// when the setup wizard copies them, and reads the address in one block.
// It relies on the multicurrency switch (17), the currency (18), the
// inactive switch and date (19, 20), the bank account number (21, 22
// characters: the wizard reads 22, the bank view keeps 30) and the two G/L
// accounts (23 the bank account, 24 the second account that the wizard uses
// for voids and clearing).
//
// The Bank Services clearing marks a reconciliation in progress (27, 28,
// 33, 34: written in view mode 10 only) and corrects the balance (35).
#include "modules/bk_layout.h"
#include "modules/module_view.h"

namespace host::modules::bk {
namespace {

namespace f = BK0001;

constexpr ModuleField kFields[] = {
    {1, "BANK", kText, 8},         {2, "NAME", kText, 60},
    {3, "ADDR1", kText, 60},       {4, "ADDR2", kText, 60},
    {5, "ADDR3", kText, 60},       {6, "ADDR4", kText, 60},
    {7, "CITY", kText, 30},        {8, "STATE", kText, 30},
    {9, "COUNTRY", kText, 30},     {10, "POSTAL", kText, 20},
    {11, "CONTACT", kText, 30},    {14, "PHONE", kText, 30},
    {15, "FAX", kText, 30},        {17, "MULTICUR", kBool, 2},
    {18, "CURNSTMT", kText, 3},    {19, "INACTIVE", kBool, 2},
    {20, "INACTDATE", kDate, 5},   {21, "BKACCT", kText, 22},
    {23, "IDACCT", kText, 45},     {24, "IDACCTWO", kText, 45},
    // The reconciliation in progress.
    {f::RECYEAR, "RECYEAR", kText, 4},       {f::RECPERIOD, "RECPERIOD", kInt16, 2},
    {f::RECSTARTED, "RECSTARTED", kDate, 5}, {f::RECRUNDATE, "RECRUNDATE", kDate, 5},
    {f::RECBALANCE, "RECBALANCE", kDecimal, 10, 3},
};
constexpr std::int32_t kKey0[] = {1};
constexpr ModuleKey kKeys[] = {kKey0};

constexpr std::int32_t kReconciliationFields[] = {f::RECYEAR, f::RECPERIOD, f::RECSTARTED,
                                                  f::RECRUNDATE};
constexpr std::int16_t kReconciliationModes[] = {10};

Status PutBank(qm::framework::Instance& in, std::int32_t field, const void* buffer,
               std::int32_t size, bool verify) {
  return PutInModes(in, field, buffer, size, verify, kReconciliationFields,
                    kReconciliationModes);
}

const ModuleView kView({"BK0001", "BKACCT", kFields, kKeys}, Hooks{.put = PutBank});

}  // namespace
}  // namespace host::modules::bk

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::bk::kView)
