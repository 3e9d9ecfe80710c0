// TX0011: tax audit headers (table TXAUDH), one per tax authority of a
// posted entry of a bank that tracks tax. The posting run composes it with
// TX0012 (the header's details).
//
// The header key (field 1) is generated: RecordInitEx gives the record the
// key after the highest stored one (1 for the first), so that a caller puts
// 0, generates, fills the header, inserts its details under the key and
// inserts the header last. A header generated and never inserted uses no
// number.
#include <cstring>
#include <vector>

#include "framework/routines.h"
#include "modules/module_view.h"

namespace host::modules::tx {
namespace {

constexpr std::int32_t kHeaderKey = 1;

constexpr ModuleField kFields[] = {
    {kHeaderKey, "AUDITKEY", kInt32, 4}, {2, "AUTHORITY", kText, 12},
    {3, "CLASSTYPE", kInt16, 2},         {4, "FISCYEAR", kText, 4},
    {5, "FISCPERIOD", kInt16, 2},        {6, "PARTYCODE", kText, 12},
    {7, "DOCDATE", kDate, 5},            {8, "SRCEAPP", kText, 2},
    {9, "GLSOURCE", kText, 2},           {10, "DOCREF", kText, 22},
    {12, "TAXCLASS", kInt16, 2},         {15, "DOCDESC", kText, 60},
    {16, "SWMULTICUR", kInt16, 2},       {17, "FUNCCUR", kText, 3},
    {18, "RATETYPE", kText, 2},          {19, "SRCECUR", kText, 3},
    {20, "RATEDATE", kDate, 5},          {21, "RATE", kDecimal, 8, 7},
    {22, "ENTRYDESC", kText, 60},        {23, "SRCEDEC", kInt16, 2},
    {24, "DOCAMT", kDecimal, 10, 3},     {25, "DOCAMTHC", kDecimal, 10, 3},
    {26, "SWRECOV", kInt16, 2},          {27, "SWEXPENSED", kInt16, 2},
    {28, "RATERECOV", kDecimal, 8, 5},   {29, "RECOVHC", kDecimal, 10, 3},
    {30, "RECOVTC", kDecimal, 10, 3},    {31, "RPTCUR", kText, 3},
    {33, "RPTRATETYP", kText, 2},        {34, "RPTRATEDT", kDate, 5},
    {35, "RPTRATE", kDecimal, 8, 7},     {36, "RPTRATEOP", kInt16, 2},
    {37, "RPTRATEOP2", kInt16, 2},       {38, "RECOVTAX", kDecimal, 10, 3},
};
constexpr std::int32_t kKey0[] = {kHeaderKey};
constexpr ModuleKey kKeys[] = {kKey0};
constexpr const char* kPartners[] = {"TX0012"};

// RecordInitEx: the key after the highest stored one.
Status NewKey(qm::framework::Instance& in) {
  if (OperationOf(in) != QM_OP_RECORD_INIT_EX) return 0;
  std::vector<std::uint8_t> last(RecordImageOf(in).size());
  std::int32_t next = 1;
  if (CursorOf(in)->Last(0, 0, last.data()) == 0) {
    std::int32_t highest = 0;
    std::memcpy(&highest, last.data(), sizeof highest);
    next = highest + 1;
  }
  return qm::framework::VwPut(in, kHeaderKey, &next, sizeof next, false);
}

const ModuleView kView({.roto_id = "TX0011", .table = "TXAUDH", .fields = kFields, .keys = kKeys,
                        .partners = kPartners},
                       Hooks{.record_init = NewKey});

}  // namespace
}  // namespace host::modules::tx

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::tx::kView)
