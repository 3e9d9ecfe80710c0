// ZQ0099 statement-matching integrity check (process view ZQINTCK, no
// stored rows): the data integrity run opens it after QM0099 and runs
// Process once; the report is the session's message list (checks.cc).
#include "ZQINTCK/checks.h"
#include "framework/forms/process_form.h"
#include "framework/view_library.h"
#include "integrity/view.h"

namespace qm::activation::ZQINTCK {
namespace {

using namespace framework;
using integrity::Plain;

constexpr auto kFields = integrity::Fields(kDescriptions);
constexpr SubviewEntry kSubviews[] = {Plain("QM0003"), Plain("QM0018"), Plain("QM0042"),
                                      Plain("QM0070"), Plain("QM0018")};
static_assert(std::size(kSubviews) == kSlotTotal);

constexpr ViewDefinition kDefinition = integrity::Definition(kTable, kFields, kSubviews);
constexpr LibraryConstants kConstants = integrity::Constants(kRotoId, "zqintck", kDescriptions);

const Hooks kHooks = integrity::Hooks(Check);
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::activation::ZQINTCK

QM_VIEW_LIBRARY_FORM_ENTRY_POINTS(qm::activation::ZQINTCK::kLibrary,
                                  qm::framework::kProcessForm)
