// A stand-in for the clearing process view QM0092 in the test registry,
// until the retrieval and clearing views are built: a record of PROCESSCMD
// and RESULT whose Process runs the four lock commands on the caller's
// session, as views take named locks (framework/resource_locks.h): 12 takes
// "QMCLRE", 13 gives it back, 14 takes "QMPOST", 15 gives it back. A lock
// held by another session, or a release of a lock not held, answers the
// host's status (not 0); RESULT holds the command's status.
#include "framework/forms/process_form.h"
#include "framework/resource_locks.h"
#include "framework/routines.h"

namespace qm::test::clearing {
namespace {

using namespace qm::framework;
using host::core::FieldType;

constexpr std::int32_t kCommand = 1, kResult = 2;

constexpr FieldRecord kStored[] = {
    {"PROCESSCMD", 0, 2, FieldType::kInt16, 0},
    {"RESULT", 2, 4, FieldType::kInt32, 0},
};
constexpr FieldEntry kFields[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},
    {16901, 0, 0, nullptr, nullptr, 0, 0},
    {16902, 0, 1, nullptr, nullptr, 0, 0},
};
constexpr std::int32_t kExposed[] = {1, 2};
constexpr SubviewEntry kSubviews[] = {{"", 0, 0, 0, 0}};

constexpr ViewDefinition kDefinition{
    {"QMCLRE", 6, kStored}, {nullptr, 0, {}}, kFields, kExposed, {}, kSubviews, {}, {}};

constexpr LibraryConstants kConstants{
    "QM0092", "qmclre", "67A", host::core::Date{20240101}, 16900, 16900, 31, 31, 0,
    {kSlotParent, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

Status RunCommand(Instance& in) {
  std::int16_t command = 0;
  VwGet(in, kCommand, &command, sizeof command);
  Status s = 0;
  switch (command) {
    case 12: s = ResourceLock(in, "QMCLRE"); break;
    case 13: s = ResourceUnlock(in, "QMCLRE"); break;
    case 14: s = ResourceLock(in, "QMPOST"); break;
    case 15: s = ResourceUnlock(in, "QMPOST"); break;
    default: s = vs::kGeneral; break;
  }
  const std::int32_t result = s;
  VwPut(in, kResult, &result, sizeof result, false);
  return s;
}

Hooks MakeHooks() {
  Hooks h;
  h.get = ProcessGet;
  h.process = RunCommand;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::test::clearing

QM_VIEW_LIBRARY_FORM_ENTRY_POINTS(qm::test::clearing::kLibrary, qm::framework::kProcessForm)
