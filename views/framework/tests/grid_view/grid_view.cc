// The grids' test table view: a single-block table whose row-loaded step
// counts the loads of each record.
#include "grid_view/grid_view.h"

#include "framework/forms/single_block.h"
#include "framework/routines.h"
#include "framework/view_library.h"

namespace host::ui::gridview {
namespace {

using host::core::FieldType;
using qm::framework::Instance;

// Builds one view library from constant tables and a set of hooks, and exports it through the
// entry point macro. Insert and update go straight to the single-block form's routines, while a
// loaded row passes through CountLoad first. The tally lives in the session's module state rather
// than in the instance, so it is shared by the instances of one session.
constexpr std::int32_t kCode = 1;

constexpr qm::framework::FieldRecord kStored[] = {
    {"CODE", 0, 8, FieldType::kText, 0},       {"AUDTDATE", 8, 5, FieldType::kDate, 0},
    {"AUDTTIME", 13, 5, FieldType::kTime, 0},  {"AUDTUSER", 18, 8, FieldType::kText, 0},
    {"AUDTORG", 26, 6, FieldType::kText, 0},   {"NAME", 32, 20, FieldType::kText, 0},
    {"FLAG", 52, 2, FieldType::kInt16, 0},
};
// The third number is a position in kStored: 0 is CODE, 5 is NAME, 6 is FLAG; the audit columns at
// 1 to 4 have no entry. Entry 0 is a placeholder, so field numbers start at 1.
constexpr qm::framework::FieldEntry kFields[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},
    {16911, 0, 0, nullptr, nullptr, 0, 0},
    {16912, 0, 5, nullptr, nullptr, 0, 0},
    {16914, 0, 6, nullptr, nullptr, 0, 0},
};
constexpr std::int32_t kExposed[] = {1, 2, 3};
constexpr std::int32_t kKey0[] = {kCode};
constexpr qm::framework::KeyEntry kKeys[] = {{1015, 0, kKey0}};

constexpr qm::framework::ViewDefinition kDefinition{
    {"QTUIGR", 54, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, {}, {}, {}};

constexpr qm::framework::LibraryConstants kConstants{
    kRotoId, "qtuigr", "56A", host::core::Date{20240101}, 16910, 16910, 31, 15, 0,
    {qm::framework::kSlotNone, qm::framework::kSlotNone, qm::framework::kSlotNone,
     qm::framework::kSlotNone, qm::framework::kSlotNone}};

// Counts the load and runs the form's own row-loaded step.
host::Status CountLoad(Instance& in) {
  if (host::services::Session* s = qm::framework::SessionOf(in)) {
    const std::string code = qm::framework::FieldText(in, kCode);
    // A blank code is not counted, but the form's step still runs and gives the result.
    if (!code.empty()) ++s->ModuleState<LoadLog>(kLogOwner).loads[code];
  }
  return qm::framework::SbRowLoaded(in);
}

qm::framework::Hooks MakeHooks() {
  qm::framework::Hooks h;
  h.insert = qm::framework::SbInsert;
  h.update = qm::framework::SbUpdate;
  h.calc_fields = CountLoad;
  return h;
}
// Must stay above kLibrary, which is initialised from it: objects in one file are initialised in
// order of definition.
const qm::framework::Hooks kHooks = MakeHooks();
const qm::framework::ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace host::ui::gridview

QM_VIEW_LIBRARY_ENTRY_POINTS(host::ui::gridview::kLibrary)
