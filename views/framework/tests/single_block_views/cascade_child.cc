// The cascaded subview of the single-block test view: a process view that
// records the revision events it receives and refuses RevisionPost on demand.
#include "framework/forms/process_form.h"
#include "framework/routines.h"
#include "single_block_views/single_block_views.h"

namespace qm::framework::singleblock {
namespace {

using host::core::FieldType;

constexpr FieldRecord kStored[] = {{"DUMMY", 0, 2, FieldType::kInt16, 0}};
constexpr FieldEntry kFields[] = {{0, -1, 0, nullptr, nullptr, 0, 0},
                                  {16921, 0, 0, nullptr, nullptr, 0, 0}};
constexpr std::int32_t kExposed[] = {1};

constexpr ViewDefinition kDefinition{
    {"QTCASC", 2, kStored}, {nullptr, 0, {}}, kFields, kExposed, {}, {}, {}, {}};

constexpr LibraryConstants kConstants{
    kChildRotoId, "qtcasc", "56A", host::core::Date{20240101}, 16920, 16920, 31, 31, 0,
    {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

// Logs the event before choosing the answer, so a refused event still shows in the log. The log is
// the session's module state under kLogOwner, the same object the tests read and set.
Status Record(Call& c) {
  host::services::Session* session = SessionOf(c.in());
  // Without a session there is no log to write to or take a refusal from, so the event succeeds.
  if (session == nullptr) return 0;
  FormsLog& log = session->ModuleState<FormsLog>(kLogOwner);
  log.revisions.emplace_back(c.request.operation, c.request.word3);
  // A post answers with refuse_post itself, whatever its level; 0 lets it through.
  if (c.request.operation == QM_OP_REVISION_POST) return log.refuse_post;
  // Only a cancel at the chosen level fails: with refuse_cancel_level 2, a cancel with word3 2
  // answers 1000 and one with 3 answers 0.
  return c.request.word3 == log.refuse_cancel_level ? 1000 : 0;
}

// Both events share one handler, which tells them apart by the request's operation.
constexpr FormOperation kRevisionOperations[] = {
    {QM_OP_REVISION_POST, true, FormSnap::kNone, Record},
    {QM_OP_REVISION_CANCEL, true, FormSnap::kNone, Record},
};
const ViewForm kChildForm{kRevisionOperations, nullptr, &kProcessForm};

Hooks MakeHooks() {
  Hooks h;
  h.get = ProcessGet;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::framework::singleblock

QM_VIEW_LIBRARY_FORM_ENTRY_POINTS(qm::framework::singleblock::kLibrary,
                                  qm::framework::singleblock::kChildForm)
