// QM0099 cash book integrity check (process view QMINTCK, no stored rows):
// the data integrity run opens it and runs Process once; the report is the
// session's message list (checks.cc). The record carries nothing.
#include "QMINTCK/checks.h"
#include "framework/forms/process_form.h"
#include "framework/view_library.h"
#include "integrity/view.h"

namespace qm::activation::QMINTCK {
namespace {

using namespace framework;
using integrity::Plain;

constexpr auto kFields = integrity::Fields(kDescriptions);
constexpr SubviewEntry kSubviews[] = {
    Plain("QM0001"), Plain("QM0003"), Plain("QM0005"), Plain("QM0008"), Plain("QM0009"),
    Plain("QM0010"), Plain("QM0011"), Plain("QM0012"), Plain("QM0016"), Plain("QM0014"),
    Plain("QM0018"), Plain("QM0019"), Plain("QM0020"), Plain("QM0023"), Plain("QM0024"),
    Plain("QM0025"), Plain("QM0028"), Plain("QM0029"), Plain("QM0030"), Plain("QM0041"),
    Plain("QM0034"), Plain("QM0035"), Plain("QM0036"), Plain("QM0042"), Plain("QM0031"),
    Plain("QM0093"), Plain("QM0044"), Plain("QM0013"), Plain("QM0015"), Plain("QM0049"),
    Plain("QM0050"), Plain("QM0051"), Plain("QM0403"), Plain("QM0404"), Plain("QM0513"),
    Plain("QM0514"), Plain("QM0515"), Plain("QM0516"), Plain("QM0517"), Plain("QM0518"),
    Plain("QM0501"), Plain("QM0500"), Plain("BK0001"), Plain("BK0002"), Plain("CS0120"),
    Plain("QM0003"), Plain("QM0011")};
static_assert(std::size(kSubviews) == kSlotTotal);

constexpr ViewDefinition kDefinition = integrity::Definition(kTable, kFields, kSubviews);
constexpr LibraryConstants kConstants = integrity::Constants(kRotoId, "qmintck", kDescriptions);

const Hooks kHooks = integrity::Hooks(Check);
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::activation::QMINTCK

QM_VIEW_LIBRARY_FORM_ENTRY_POINTS(qm::activation::QMINTCK::kLibrary,
                                  qm::framework::kProcessForm)
