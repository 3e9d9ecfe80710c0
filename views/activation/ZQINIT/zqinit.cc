// ZQ0100 statement matching activation (process view ZQINIT, no table): the
// activation utility drives it through the activation entry points
// (activation/activation.h). It creates no tables and has no upgrade steps:
// a first activation and an upgrade both write the own register entry "ZQ"
// at "67A". A stored version of "53A" or older is activated afresh; an
// entry at "67A" that is active leaves nothing to do.
#include <cstdint>

#include "ZQINIT/layout.h"
#include "activation/activation.h"
#include "framework/forms/process_form.h"
#include "framework/forms/single_block.h"
#include "framework/routines.h"
#include "framework/view_library.h"

namespace qm::activation::ZQINIT {
namespace {

using namespace framework;

// Field n is stored field n - 1 (the record has no audit fields).
constexpr auto kFields = StoredFieldsInOrder<kLastField>(kDescriptions);
constexpr auto kExposed = ExposedInOrder<kLastField>();

constexpr ViewDefinition kDefinition{
    {kTable, kLength, kStored}, {nullptr, 0, {}}, kFields, kExposed, {}, {}, {}, {}};
constexpr LibraryConstants kConstants{
    kRotoId, "zqinit", "65A", host::core::Date{20170818}, kViewDescription, kViewDescription,
    31, 31, 0, {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

Status NoRule(Instance&, std::int32_t, const std::uint8_t*, std::int32_t) { return 0; }
Status Open(Instance& in) { return OpenHook(in, kApplication); }

Hooks MakeHooks() {
  Hooks h;
  h.open = Open;
  h.get = ProcessGet;
  h.field_changed = ShortPutFieldChanged<NoRule>;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

const ActivationLibrary kActivation{
    .view = kLibrary,
    .roto_id = kRotoId,
    .app = kApplication,
    .owner = "ZQINIT",
    .progress_maximum = 100,
    .step_ceiling = 96,
    .first_up_to = "53A",
};

}  // namespace
}  // namespace qm::activation::ZQINIT

QM_VIEW_LIBRARY_FORM_ENTRY_POINTS(qm::activation::ZQINIT::kLibrary, qm::framework::kProcessForm)
QM_ACTIVATION_EXPORTS(qm::activation::ZQINIT::kActivation)
