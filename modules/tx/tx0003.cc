// TX0003: Tax Services tax groups, one per group code and class type (1
// sales, 2 purchases). A group names up to five authorities in order (fields
// 5 to 9; the first blank one ends the list) and, per authority n, a switch
// (9 + n), a second switch (16 + n) and, when that is set, a reference (21 + n)
// that the detail line hands to the tax calculation; the entry header takes
// the reporting currency (4) and rate type (27).
#include "modules/module_view.h"

namespace host::modules::tx {
namespace {

constexpr ModuleField kFields[] = {
    {1, "GROUPID", kText, 12},     {2, "TTYPE", kInt16, 2},      {3, "DESC", kText, 60},
    {4, "SRCECURN", kText, 3},     {5, "AUTHORITY1", kText, 12}, {6, "AUTHORITY2", kText, 12},
    {7, "AUTHORITY3", kText, 12},  {8, "AUTHORITY4", kText, 12}, {9, "AUTHORITY5", kText, 12},
    {10, "SWAUTH1", kInt16, 2},    {11, "SWAUTH2", kInt16, 2},   {12, "SWAUTH3", kInt16, 2},
    {13, "SWAUTH4", kInt16, 2},    {14, "SWAUTH5", kInt16, 2},   {17, "SWSECOND1", kInt16, 2},
    {18, "SWSECOND2", kInt16, 2},  {19, "SWSECOND3", kInt16, 2}, {20, "SWSECOND4", kInt16, 2},
    {21, "SWSECOND5", kInt16, 2},  {22, "AUTHREF1", kText, 12},  {23, "AUTHREF2", kText, 12},
    {24, "AUTHREF3", kText, 12},   {25, "AUTHREF4", kText, 12},  {26, "AUTHREF5", kText, 12},
    {27, "RATETYPE", kText, 2},
};
constexpr std::int32_t kKey0[] = {1, 2};
constexpr ModuleKey kKeys[] = {kKey0};

const ModuleView kView({"TX0003", "TXGRP", kFields, kKeys});

}  // namespace
}  // namespace host::modules::tx

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::tx::kView)
