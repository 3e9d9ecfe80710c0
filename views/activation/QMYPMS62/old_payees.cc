// QM0904 payee bank details in the 6.2 layout (table QMYPMISC, 971 bytes,
// key MISCCODE + BANKCODE, no UNIQUIFIER and no SWDEFAULT): the view the EFT
// upgrade (QM0105) reads an older company's payees through before it
// rebuilds them in the current layout. Its checks and audit are the
// current view's (QMYPMISC/payee_rules.h), none of which run in instance
// mode 6, the mode the upgrade reads in. A new record's BANKCODE starts at
// 1000 (its last key segment, as text zeros ending in the digits).
#include <cstring>

#include "QMYPMISC/layout.h"
#include "QMYPMISC/payee_rules.h"
#include "framework/routines.h"
#include "framework/view_library.h"

namespace qm::activation::QMYPMS62 {
namespace {

using namespace framework;
using host::core::FieldType;
namespace rules = qm::setup::eft_payees;

constexpr FieldRecord kStored[] = {
    {"MISCCODE", 0, 12, FieldType::kText, 0}, {"BANKCODE", 12, 12, FieldType::kText, 0},
    {"AUDTDATE", 24, 5, FieldType::kDate, 0}, {"AUDTTIME", 29, 5, FieldType::kTime, 0},
    {"AUDTUSER", 34, 8, FieldType::kText, 0}, {"AUDTORG", 42, 6, FieldType::kText, 0},
    {"EFTDESC", 48, 50, FieldType::kText, 0}, {"BANKNAME", 98, 50, FieldType::kText, 0},
    {"ACCOUNT", 148, 30, FieldType::kText, 0}, {"BRANCH", 178, 20, FieldType::kText, 0},
    {"ACCTYPE", 198, 2, FieldType::kInt16, 0}, {"BANKID", 200, 12, FieldType::kText, 0},
    {"COVERTYPE", 212, 2, FieldType::kInt16, 0}, {"COVERINFO", 214, 75, FieldType::kText, 0},
    {"BENCODE", 289, 16, FieldType::kText, 0}, {"EITYPE", 305, 2, FieldType::kInt16, 0},
    {"PAYDETL", 307, 75, FieldType::kText, 0}, {"BOPCATG", 382, 3, FieldType::kText, 0},
    {"BOPREF", 385, 24, FieldType::kText, 0}, {"BOPDESC", 409, 150, FieldType::kText, 0},
    {"SWIFTCTY", 559, 2, FieldType::kText, 0}, {"ADDINFO1", 561, 100, FieldType::kText, 0},
    {"ADDINFO2", 661, 100, FieldType::kText, 0}, {"SWAPPROVED", 761, 2, FieldType::kBool, 0},
    {"MYSTMTDESC", 763, 2, FieldType::kInt16, 0}, {"BENSTMTDSC", 765, 2, FieldType::kInt16, 0},
    {"OWNSTMTDSC", 767, 60, FieldType::kText, 0}, {"MYSTMTDSC2", 827, 2, FieldType::kInt16, 0},
    {"BENSTMTDS2", 829, 2, FieldType::kInt16, 0}, {"OWNSTMTDS2", 831, 60, FieldType::kText, 0},
    {"MYSTMTDSC3", 891, 2, FieldType::kInt16, 0}, {"BENSTMTDS3", 893, 2, FieldType::kInt16, 0},
    {"OWNSTMTDS3", 895, 60, FieldType::kText, 0}, {"MYDIVIDER1", 955, 2, FieldType::kInt16, 0},
    {"MYOWNDIV1", 957, 1, FieldType::kText, 0}, {"BENDIVIDR1", 958, 2, FieldType::kInt16, 0},
    {"BOWNDIVID1", 960, 1, FieldType::kText, 0}, {"MYDIVIDER2", 961, 2, FieldType::kInt16, 0},
    {"MYOWNDIV2", 963, 1, FieldType::kText, 0}, {"BENDIVIDR2", 964, 2, FieldType::kInt16, 0},
    {"BOWNDIVID2", 966, 1, FieldType::kText, 0}, {"MYNOLISTS", 967, 2, FieldType::kInt16, 0},
    {"BENNOLISTS", 969, 2, FieldType::kInt16, 0},};
static_assert(sizeof kStored / sizeof kStored[0] == 43);

constexpr auto kFields = rules::PayeeFields<true>();
constexpr std::int32_t kExposed[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                     14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
                                     27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39};
constexpr std::int32_t kKey0[] = {setup::QMYPMISC::MISCCODE, setup::QMYPMISC::BANKCODE};
constexpr KeyEntry kKeys[] = {{3050, 0, kKey0}};
constexpr SubviewEntry kSubviews[] = {{"QM0003", 0, 0, 0, 0}, {"QM0101", 0, 0, 0, 0},
                                      {"QM0104", 0, 0, 0, 0}, {"QM0031", 0, 0, 0, 0},
                                      {"QM0001", 0, 0, 0, 0}};

constexpr ViewDefinition kDefinition{{"QMYPMISC", rules::kOldLength, kStored},
                                     {nullptr, 0, {}}, kFields, kExposed, kKeys, kSubviews,
                                     {}, {}};

constexpr LibraryConstants kConstants{
    "QM0904", "qmypms62", "64A", host::core::Date{20170818}, 3000, 3000, 31, 15, 0,
    {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

// The last key segment of a new record, BANKCODE, is the start value of
// the traits row (1000) as zeros ending in its digits.
Hooks MakeHooks() {
  Hooks h = rules::PayeeHooks();
  h.record_init = LastKeySegStart;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::activation::QMYPMS62

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::activation::QMYPMS62::kLibrary)
