// QM0102 payee bank details (table QMYPMISC): for each miscellaneous code and
// paying cash book bank, the payee's bank details an EFT payment needs and
// the payee's own choice of statement descriptions (a count of 0 takes the
// EFT bank's parts, copied into the record).
//
// Its checks and audit are payee_rules.h's, which the 6.2 layout's view
// (QM0904) shares.
#include "QMYPMISC/layout.h"
#include "QMYPMISC/payee_rules.h"
#include "framework/view_library.h"

namespace qm::setup::eft_payees {
namespace {

using namespace framework;

constexpr auto kFields = PayeeFields<false>();
constexpr std::int32_t kExposed[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                     15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28,
                                     29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41};
constexpr std::int32_t kKey0[] = {QMYPMISC::MISCCODE, QMYPMISC::BANKCODE, QMYPMISC::UNIQUIFIER};
constexpr KeyEntry kKeys[] = {{3050, 0, kKey0}};
constexpr SubviewEntry kSubviews[] = {{"QM0003", 0, 0, 0, 0}, {"QM0101", 0, 0, 0, 0},
                                      {"QM0104", 0, 0, 0, 0}, {"QM0031", 0, 0, 0, 0},
                                      {"QM0001", 0, 0, 0, 0}};

constexpr ViewDefinition kDefinition{
    {"QMYPMISC", 977, kCurrentStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kSubviews, {}, {}};

constexpr LibraryConstants kConstants{
    "QM0102", "qmypmisc", "67A", host::core::Date{20240101}, 3000, 3000, 31, 15, 0,
    {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

const Hooks kHooks = PayeeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::setup::eft_payees

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::setup::eft_payees::kLibrary)
