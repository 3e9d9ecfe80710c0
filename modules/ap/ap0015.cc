// AP0015: A/P vendors. Read by vendor number when an A/P entry names its
// payee; the entry copies the name, address, contact, phones, e-mail, web
// site, currency, rate type and registration number. A vendor whose active
// switch (field 4) is 0 is refused by the calling entry, not by this view.
#include "modules/module_view.h"

namespace host::modules::ap {
namespace {

constexpr ModuleField kFields[] = {
    {1, "VENDORID", kText, 12},    {4, "SWACTV", kInt16, 2},
    {10, "VENDNAME", kText, 60},   {11, "TEXTSTRE1", kText, 60},
    {12, "TEXTSTRE2", kText, 60},  {13, "TEXTSTRE3", kText, 60},
    {14, "TEXTSTRE4", kText, 60},  {15, "NAMECITY", kText, 30},
    {16, "CODESTTE", kText, 30},   {17, "CODEPSTL", kText, 20},
    {18, "CODECTRY", kText, 30},   {19, "NAMECTAC", kText, 60},
    {20, "TEXTPHON1", kText, 30},  {21, "TEXTPHON2", kText, 30},
    {24, "CURNCODE", kText, 3},    {25, "RATETYPE", kText, 2},
    {122, "EMAIL1", kText, 50},    {123, "WEBSITE", kText, 100},
    {142, "BRN", kText, 30},
};
constexpr std::int32_t kKey0[] = {1};
constexpr std::int32_t kKeyName[] = {10, 1};
constexpr ModuleKey kKeys[] = {kKey0, kKeyName};

const ModuleView kView({"AP0015", "APVEN", kFields, kKeys});

}  // namespace
}  // namespace host::modules::ap

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::ap::kView)
