// QM0501 optional-field locations (table QMOFH): one header row per location
// of optional fields (0 header level, 1 detail level) whose VALUES counts the
// location's setup rows. The setup screen edits a location as this header
// composed with its detail QM0500, which keeps VALUES by its roll-up; so a
// header row changes only while the detail is composed (39021, 1024).
//
// Every change is made under the company's application lock of "QM", taken
// just before the write and released just after it: another session that
// holds it refuses the change (39017) and nothing changes.
// A location leaves only when command 3 of QM0502 finds none of its setup
// rows' fields in use.
#include <string>

#include "QMOFCMD/layout.h"
#include "QMOFD/layout.h"
#include "QMOFH/layout.h"
#include "framework/slots.h"
#include "framework/compose/compose_routines.h"
#include "framework/forms/single_block.h"
#include "framework/message_posting.h"
#include "framework/messages.h"
#include "framework/routines.h"
#include "framework/status_rules.h"
#include "host/core/bytes.h"
#include "host/runtime/subview_calls.h"
#include "host/services/lock_table.h"
#include "host/services/session.h"
#include "views/optional/shared/optional_field_tables.h"
#include "views/setup/shared/optional_field_text.h"
#include "views/setup/shared/setup_view.h"
#include "framework/view_record.h"

namespace qm::setup::optional_field_locations {
namespace {

using namespace framework;

enum Slot : int { kDetail, kCommands };

constexpr std::int16_t kLocations[] = {0, 1};
constexpr std::uint16_t kLocationStrings[] = {10855, 10856};
constexpr Presentation kLocationList{'L', 2, 0, nullptr, kLocations, kLocationStrings};
constexpr FieldEntry kFields[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},
    {10101, 0, 0, nullptr, &kLocationList, 0, 0},
    {10102, 0, 5, nullptr, nullptr, 0, 0x10},
};
constexpr std::int32_t kExposed[] = {QMOFH::LOCATION, QMOFH::VALUES};
constexpr std::int32_t kKey0[] = {QMOFH::LOCATION};
constexpr KeyEntry kKeys[] = {{1010, 0, kKey0}};
constexpr SubviewEntry kSubviews[] = {{"QM0500", 0, 0, 0, 0}, {"QM0502", 0x40, 0, 0, 0}};

constexpr ViewDefinition kDefinition{
    {"QMOFH", optional::kLocationsRecordLength, optional::kLocationsStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kSubviews, {}, {}};
constexpr LibraryConstants kConstants{
    "QM0501", "qmofho", "67A", host::core::Date{20240101}, 10100, 10100, 31, 15, 0,
    {1, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

constexpr std::string_view kApplication = "QM";
constexpr int kTake = 1, kRelease = 0;

std::int16_t Location(Instance& in) { return FieldInt16(in, QMOFH::LOCATION); }

// A system writer (instance mode 10) writes the header alone and sets
// VALUES itself.
bool Composed(Instance& in, const char* what) {
  if (framework::ComposedPair(in, kDetail).instance != 0 || in.InMode(framework::kModeSystemWriter))
    return true;
  InternalError(in, __LINE__,
                std::string("Must be composed to its detail for record ") + what + ".");
  return false;
}

// The host's application lock of the company; a session without locks
// cannot take it.
int AppLock(Instance& in, int request) {
  host::services::Session* session = SessionOf(in);
  if (session == nullptr || session->locks() == nullptr) return host::services::kAppLockFailed;
  return session->locks()->ApplicationLock(OrgIdOf(in), kApplication, request);
}

// A write of the header row between taking and releasing the lock.
Status Locked(Instance& in, const char* what, Status (*write)(Instance&)) {
#ifdef QM_LOCATION_WRITES_REFUSED
  // The refusing build the setup screen's tests serve as QM0501: every
  // write of a location is refused, told on the session's list.
  framework::PostHostError(SessionOf(in), std::string("This build of the optional-field locations refuses every ") + what + ".");
  return 1000;
#endif
  if (!Composed(in, what)) return vs::kVerifyFailed;
  switch (AppLock(in, kTake)) {
    case host::services::kAppLockDone: break;
    case host::services::kAppLockBusy: ErrPost(in, 39017); return vs::kGeneral;
    default: ErrPost(in, 39027); return vs::kGeneral;
  }
  const Status s = write(in);
  if (AppLock(in, kRelease) != host::services::kAppLockDone) {
    ErrPost(in, 39028);
    return vs::kGeneral;
  }
  return s;
}

Status Insert(Instance& in) { return Locked(in, "insertion", SbInsert); }
Status Update(Instance& in) { return Locked(in, "update", SbUpdate); }
Status Delete(Instance& in) { return Locked(in, "deletion", VwDelete); }

// Before a location goes: every setup row of it must pass command 3 of
// QM0502 (the location is not in use).
Status PreDelete(Instance& in) {
  if (framework::ComposedPair(in, kDetail).instance == 0) {
    InternalError(in, __LINE__, "Must be composed to its details for record deletion.");
    return vs::kVerifyFailed;
  }
  if (IsError(SubviewEnsureOpen(in, kCommands))) return vs::kSubviewLoad;
  const QmViewHandle detail = framework::ComposedPair(in, kDetail);
  const QmViewHandle cmd = framework::ComposedPair(in, kCommands);
  const std::int16_t location = Location(in);
  const std::string filter = "LOCATION = " + std::to_string(location);
  Status s = SvInit(detail);
  if (!IsError(s)) s = SvBrowse(detail, filter.c_str(), 1);
  Status answer = 0;
  while (!IsError(s) && answer == 0) {
    s = SvFetch(detail);
    if (IsError(s)) break;
    framework::ViewRecord(cmd).PutText(QMOFCMD::OPTFIELD,
                                       framework::ViewRecord(detail).Text(QMOFD::OPTFIELD));
    framework::ViewRecord(cmd).PutI16(QMOFCMD::LOCATION, location);
    Status c = framework::ViewRecord(cmd).PutI16(QMOFCMD::PROCESSCMD, 3);
    if (!IsError(c)) c = framework::ViewRecord(cmd).PutI16(QMOFCMD::LOCATION, location);
    if (!IsError(c)) c = SvProcess(cmd);
    if (IsError(c)) answer = vs::kVerifyFailed;
  }
  SubviewClose(in, kCommands);
  return answer;
}

Hooks MakeHooks() {
  Hooks h = SingleBlockHooks(nullptr);
  h.calc_fields = SbRowLoaded;
  h.insert = Insert;
  h.update = Update;
  h.remove = Delete;
  h.pre_delete = PreDelete;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::setup::optional_field_locations

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::setup::optional_field_locations::kLibrary)
