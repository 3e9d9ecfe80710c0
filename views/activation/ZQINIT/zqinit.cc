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
#include "framework/routines.h"
#include "framework/view_library.h"

namespace qm::activation::ZQINIT {
namespace {

using namespace framework;

constexpr ViewDefinition kDefinition = Definition(kTable);
constexpr LibraryConstants kConstants = Constants(kRotoId, "zqinit", 534);

Status Open(Instance& in) { return OpenHook(in, kApplication); }
const Hooks kHooks = ActivationViewHooks(Open);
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
