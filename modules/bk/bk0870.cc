// BK0870: Bank Services statement entries (table BKSTMT), the lines Bank
// Services holds from a bank's statements, keyed by bank (1) and entry
// number (2). Statement matching reads them by role: date 5, transaction
// code 6, reference 8 and its alternative 9, amount 10, home and source
// currencies 12 and 17 with the rate type 16, debit/credit 25 (1 a
// debit), and the retrieval marker 30 it writes back, so that an entry is
// retrieved once. A plain record view otherwise.
#include "modules/bk_layout.h"
#include "modules/module_view.h"

namespace host::modules::bk {
namespace {

namespace f = BK0870;

constexpr ModuleField kFields[] = {
    {f::BANK, "BANK", kText, 8},          {f::ENTRYNO, "ENTRYNO", kInt32, 4},
    {f::ENTRYDATE, "ENTRYDATE", kDate, 5}, {f::TRANSCODE, "TRANSCODE", kText, 6},
    {f::REFERENCE, "REFERENCE", kText, 60}, {f::ALTREF, "ALTREF", kText, 60},
    {f::AMOUNT, "AMOUNT", kDecimal, 10},  {f::HOMECUR, "HOMECUR", kText, 3},
    {f::RATETYPE, "RATETYPE", kText, 2},  {f::SOURCECUR, "SOURCECUR", kText, 3},
    {f::DRCR, "DRCR", kInt16, 2},         {f::RETRIEVED, "RETRIEVED", kText, 30},
};
constexpr std::int32_t kKey0[] = {f::BANK, f::ENTRYNO};
constexpr ModuleKey kKeys[] = {kKey0};

const ModuleView kView({.roto_id = f::kRotoId, .table = f::kTable, .fields = kFields,
                        .keys = kKeys});

}  // namespace
}  // namespace host::modules::bk

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::bk::kView)
