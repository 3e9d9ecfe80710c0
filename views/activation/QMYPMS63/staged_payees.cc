// QM0914 staged payee bank details (table QMYPMS63, 977 bytes, key
// MISCCODE + BANKCODE + UNIQUIFIER): the staging table of the EFT upgrade
// (QM0105), which holds the payees in the current layout while their table
// is made afresh. A plain data view: no checks, no audit; a new record's
// UNIQUIFIER starts at 10.
#include <array>

#include "QMYPMISC/layout.h"
#include "QMYPMISC/payee_rules.h"
#include "framework/forms/single_block.h"
#include "framework/routines.h"
#include "framework/view_library.h"

namespace qm::activation::QMYPMS63 {
namespace {

using namespace framework;
namespace payee = qm::setup::QMYPMISC;

constexpr int kLastField = payee::SWDEFAULT;

// Field n is stored field n - 1 (the key) or n + 3 (past the audit stamp).
constexpr std::array<FieldEntry, kLastField + 1> MakeFields() {
  std::array<FieldEntry, kLastField + 1> f{};
  f[0] = {0, -1, 0, nullptr, nullptr, 0, 0};
  for (std::int32_t n = 1; n <= kLastField; ++n)
    f[n] = {static_cast<std::uint16_t>(3000 + n), 0, n <= payee::UNIQUIFIER ? n - 1 : n + 3,
            nullptr, nullptr, 0, 0};
  return f;
}
constexpr auto kFields = MakeFields();
constexpr std::array<std::int32_t, kLastField> MakeExposed() {
  std::array<std::int32_t, kLastField> e{};
  for (int i = 0; i < kLastField; ++i) e[i] = i + 1;
  return e;
}
constexpr auto kExposed = MakeExposed();
constexpr std::int32_t kKey0[] = {payee::MISCCODE, payee::BANKCODE, payee::UNIQUIFIER};
constexpr KeyEntry kKeys[] = {{3050, 0, kKey0}};

constexpr ViewDefinition kDefinition{{"QMYPMS63", 977, setup::eft_payees::kCurrentStored},
                                     {nullptr, 0, {}}, kFields, kExposed, kKeys, {}, {}, {}};

constexpr LibraryConstants kConstants{
    "QM0914", "qmypms63", "64A", host::core::Date{20170818}, 3000, 3000, 31, 15, 0,
    {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

// A new record's UNIQUIFIER is the start value of its traits row (10).
const Hooks kHooks = SingleBlockHooks(LastKeySegStart);
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::activation::QMYPMS63

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::activation::QMYPMS63::kLibrary)
