// AR0024: A/R customers. Read by customer number when an A/R entry names
// its payer; the entry copies the name, address, contact, phones, e-mail,
// web site, currency, rate type and registration number. A customer is the
// head of a national account when its field 4 (IDNATACCT) is its own number;
// the starting-customer finder browses the members of a national account.
// A customer whose active switch (field 5) is 0 is refused by the calling
// entry, not by this view.
#include "modules/module_view.h"

namespace host::modules::ar {
namespace {

constexpr ModuleField kFields[] = {
    {1, "IDCUST", kText, 12},      {4, "IDNATACCT", kText, 12},
    {5, "SWACTV", kInt16, 2},      {14, "NAMECUST", kText, 60},
    {15, "TEXTSTRE1", kText, 60},  {16, "TEXTSTRE2", kText, 60},
    {17, "TEXTSTRE3", kText, 60},  {18, "TEXTSTRE4", kText, 60},
    {19, "NAMECITY", kText, 30},   {20, "CODESTTE", kText, 30},
    {21, "CODEPSTL", kText, 20},   {22, "CODECTRY", kText, 30},
    {23, "NAMECTAC", kText, 60},   {24, "TEXTPHON1", kText, 30},
    {25, "TEXTPHON2", kText, 30},  {32, "CODECURN", kText, 3},
    {37, "IDRATETYPE", kText, 2},  {129, "EMAIL2", kText, 50},
    {130, "WEBSITE", kText, 100},  {174, "BRN", kText, 30},
};
constexpr std::int32_t kKey0[] = {1};
constexpr std::int32_t kKeyNational[] = {4, 1};
constexpr ModuleKey kKeys[] = {kKey0, kKeyNational};

const ModuleView kView({"AR0024", "ARCUS", kFields, kKeys});

}  // namespace
}  // namespace host::modules::ar

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::ar::kView)
