// QT7100: an activation of two table views for the tests of the activation
// protocol (tests only). Its first activation creates the tables of QM0072
// and QM0065 with the creation loop, then steps the progress from 95, 96,
// 99 and 200, makes the table of QM0070 with the one-table routine, and
// fails on purpose when QM_ACTIVATION_TEST_FAIL is set.
#include <cstdint>
#include <cstdlib>

#include "activation/activation.h"
#include "activation/progress.h"
#include "activation/record.h"
#include "activation/tables.h"
#include "framework/forms/process_form.h"
#include "framework/message_posting.h"
#include "framework/view_library.h"

namespace qm::activation::test {
namespace {

using namespace framework;
using namespace record;

constexpr ViewDefinition kDefinition = Definition("QTINIT");
constexpr LibraryConstants kConstants = Constants("QT7100", "qtinit", 534);

Status Open(Instance& in) { return OpenHook(in, "QT"); }
const Hooks kHooks = ActivationViewHooks(Open);
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

constexpr TableView kTables[] = {{"QM0072", 844}, {"QM0065", 990}};

Status Create(Activation& a) { return CreateTables(a, kTables, 100); }

Status AfterFirst(Activation& a) {
  for (int from : {95, 96, 99, 200}) {
    ProgressSet(a, from);
    ProgressStep(a);
  }
  if (CreateMissingTable(a, {"QM0070", 940}) == kTableNotCreated) return 1000;
  if (std::getenv("QM_ACTIVATION_TEST_FAIL") != nullptr) {
    ErrPost(a.in, 37277, MessageArg::Text("QT"));
    return 1000;
  }
  return 0;
}

const ActivationLibrary kActivation{
    .view = kLibrary,
    .roto_id = "QT7100",
    .app = "QT",
    .owner = "QTINIT",
    .progress_maximum = 100,
    .step_ceiling = 96,
    .traces = true,
    .refused_up_to = "55A",
    .create = Create,
    .after_first = AfterFirst,
};

}  // namespace
}  // namespace qm::activation::test

QM_VIEW_LIBRARY_FORM_ENTRY_POINTS(qm::activation::test::kLibrary, qm::framework::kProcessForm)
QM_ACTIVATION_EXPORTS(qm::activation::test::kActivation)
