// The activation entry points' work, shared by every activation library.
#include "activation/activation.h"

#include <cstring>
#include <vector>

#include "activation/record.h"
#include "framework/forms/process_form.h"
#include "framework/forms/single_block.h"
#include "framework/message_posting.h"
#include "framework/routines.h"
#include "framework/session_block.h"
#include "framework/session_lines.h"
#include "framework/subview_tables.h"
#include "host/db/app_register.h"
#include "host/runtime/links.h"
#include "host/runtime/runtime.h"

namespace qm::activation {
namespace {

using framework::Instance;

inline constexpr const char* kOwnSelector = "00";
inline constexpr std::int32_t kMsgVersionTooOld = 37286;
// A step that cannot reach the register (no database on the view).
inline constexpr Status kStepFailed = 1000;

ActivationState& StateOf(const ActivationLibrary& library, Instance& in) {
  return framework::SessionOf(in)->ModuleState<ActivationState>(library.owner);
}

Instance* InstanceOf(const ActivationLibrary& library, const ActivationBlock* block) {
  if (block == nullptr || block->set_up != 1) return nullptr;
  Instance* in = framework::LibraryInstance(library.view, block->view.instance);
  return in != nullptr && framework::SessionOf(*in) != nullptr && DatabaseOf(*in) != nullptr
             ? in
             : nullptr;
}

void Trace(const Activation& a, const char* line, bool always = false) {
  if (always || a.library.traces) framework::SessionTrace(a.in, line);
}

// The application's own entry: 0 and *found, 0 and not found, or the
// register's failure.
Status FindOwnEntry(Activation& a, host::db::RegisterEntry* entry, bool* found) {
  const Status s =
      host::db::RegisterFind(*DatabaseOf(a.in), a.library.app, kOwnSelector, a.library.app, entry);
  *found = s == host::status::kOk;
  return s == host::status::kNotFound ? host::status::kOk : s;
}

// The mode an entry at "67A" gives.
void SameVersion(Activation& a, bool active) {
  if (active) {
    a.state.mode = Mode::kCurrent;
    return;
  }
  a.state.version_flags = a.library.same_version_flags;
  a.state.mode = Mode::kUpgrade;
}

// The prerequisite check's rules on the register as it stands: kProceed,
// kCannotActivate or kPrerequisiteNotMet, with the mode and flags set.
std::int32_t Decide(Activation& a) {
  a.state.mode = Mode::kFirst;
  a.state.version_flags = 0;
  host::db::RegisterEntry entry;
  bool found = false;
  if (FindOwnEntry(a, &entry, &found) != 0) return kCannotActivate;
  if (!found) return kProceed;
  const std::string& version = entry.version;
  if (VersionBefore(kDataVersion, version)) return kCannotActivate;
  if (version == kDataVersion) {
    Trace(a, "activateCheckPrerequisites -1", true);
    SameVersion(a, entry.active);
    return kProceed;
  }
  Trace(a, "activateCheckPrerequisites -2");
  if (a.library.refused_up_to != nullptr && !VersionBefore(a.library.refused_up_to, version)) {
    framework::ErrPost(a.in, kMsgVersionTooOld, framework::MessageArg::Text(version));
    return kCannotActivate;
  }
  if (a.library.first_up_to != nullptr && !VersionBefore(a.library.first_up_to, version))
    return kProceed;  // a first activation over the old entry
  if (a.library.version_flag != nullptr) a.state.version_flags |= a.library.version_flag(version);
  if (a.library.extra_prerequisite != nullptr && a.library.extra_prerequisite(a) != 0)
    return kPrerequisiteNotMet;  // the mode stays a first activation
  a.state.mode = Mode::kUpgrade;
  return kProceed;
}

// Run by invoke when no prerequisite check set the mode: an entry at "67A"
// gives mode 2 or 3, another version leaves the mode undetermined (nothing
// is done); no entry fails.
Status CheckDataLevel(Activation& a) {
  Trace(a, "CheckDataLevel");
  host::db::RegisterEntry entry;
  const Status s =
      host::db::RegisterFind(*DatabaseOf(a.in), a.library.app, kOwnSelector, a.library.app, &entry);
  if (s != 0) return framework::DbFail(a.in, s);
  if (entry.version != kDataVersion) return 0;
  Trace(a, "CheckDataLevel Version same");
  SameVersion(a, entry.active);
  if (a.state.mode == Mode::kUpgrade) Trace(a, "CheckDataLevel Changed");
  return 0;
}

Status RunStep(Activation& a, Step step) { return step != nullptr ? step(a) : 0; }

// OPERAND 3 and the tables step, then OPERAND 2 and the register step,
// then what follows it; each only after the one before succeeded.
Status TablesThenRegister(Activation& a, Step tables, Step after) {
  framework::SetFieldInt16(a.in, record::OPERAND, record::kOperandTables);
  Status s = RunStep(a, tables);
  if (host::IsError(s)) return s;
  framework::SetFieldInt16(a.in, record::OPERAND, record::kOperandRegister);
  s = WriteOwnEntry(a);
  if (host::IsError(s)) return s;
  return RunStep(a, after);
}

Status RunMode(Activation& a) {
  switch (a.state.mode) {
    case Mode::kFirst:
      if (framework::FieldInt16(a.in, record::LEVEL) == 1 &&
          framework::FieldInt16(a.in, record::ACTIVE) == 1)
        return RunStep(a, a.library.refresh);  // a re-activation
      Trace(a, "Activate");
      return TablesThenRegister(a, a.library.create, a.library.after_first);
    case Mode::kUpgrade:
      Trace(a, "Upgrade -1");
      return TablesThenRegister(a, a.library.upgrade, a.library.after_upgrade);
    case Mode::kCurrent:
      return RunStep(a, a.library.refresh);
    case Mode::kUndetermined:
      break;
  }
  return 0;
}

// An activation view's Put has no field rule of its own.
Status NoRule(Instance&, std::int32_t, const std::uint8_t*, std::int32_t) { return 0; }

}  // namespace

framework::Hooks ActivationViewHooks(Status (*open)(Instance& in)) {
  framework::Hooks h;
  h.open = open;
  h.get = framework::ProcessGet;
  h.field_changed = h.field_changed_short = framework::ShortPutFieldChanged<NoRule>;
  return h;
}

bool VersionBefore(std::string_view a, std::string_view b) { return a < b; }

Status OpenHook(Instance& in, std::string_view app) {
  const Status s = framework::SessionBlockOpen(in);
  if (host::IsError(s)) return s;
  if (DatabaseOf(in) == nullptr) return framework::DbFail(in, host::status::kHostFailure);
  framework::SetFieldInt16(in, record::ACTIVE, 0);
  framework::SetFieldText(in, record::PGMID, app);
  return s;
}

std::int32_t Setup(const ActivationLibrary& library, std::int32_t link, ActivationBlock* block) {
  host::runtime::Link l;
  if (block == nullptr || host::runtime::LinkFind(link, &l) != 0) return 1;
  host::runtime::LibraryHandle handle = 0;
  if (host::runtime::Load(library.roto_id, l.session, &handle) != 0) return 1;
  host::runtime::InstanceHandle instance = 0;
  if (host::IsError(host::runtime::Open(handle, l.session, link, &instance))) {
    host::runtime::Release(handle);
    return 1;
  }
  block->set_up = 1;
  block->progress_maximum = library.progress_maximum;
  block->view = {handle, instance};
  std::memset(block->cleared, 0, sizeof block->cleared);
  if (Instance* in = InstanceOf(library, block)) StateOf(library, *in) = {};
  return 0;
}

std::int32_t CheckPrerequisites(const ActivationLibrary& library, std::int32_t link,
                                ActivationBlock* block) {
  host::runtime::Link l;
  Instance* in = InstanceOf(library, block);
  if (in == nullptr || host::runtime::LinkFind(link, &l) != 0 || l.database != DatabaseOf(*in))
    return kCannotActivate;
  Activation a{library, *in, StateOf(library, *in), block};
  return Decide(a);
}

std::int32_t Invoke(const ActivationLibrary& library, ActivationBlock* block) {
  Instance* in = InstanceOf(library, block);
  if (in == nullptr) return 1;
  Activation a{library, *in, StateOf(library, *in), block};
  Trace(a, "NewProcessInit");
  const std::vector<std::uint8_t> before = RecordImageOf(*in);
  if (host::IsError(framework::TransactionBegin(*in))) return 1;
  // The mode is decided again on the register as this transaction reads it:
  // another process may have activated the company since the check.
  Status s = 0;
  if (a.state.mode == Mode::kUndetermined) {
    s = CheckDataLevel(a);
  } else if (Decide(a) != kProceed) {
    s = kStepFailed;
  }
  if (!host::IsError(s)) {
    // What the run is about to do, for the utility's report.
    framework::SessionTrace(
        *in, std::string(kModeTrace) + std::to_string(static_cast<int>(a.state.mode)));
    s = RunMode(a);
  }
  if (!host::IsError(s)) s = framework::TransactionCommit(*in);
  if (!host::IsError(s)) return 0;
  if (framework::InTransaction(*in)) framework::TransactionRollback(*in);
  RecordImageOf(*in) = before;
  return 1;
}

std::int32_t Cleanup(const ActivationLibrary& library, ActivationBlock* block) {
  if (InstanceOf(library, block) == nullptr) return 0;
  const QmViewHandle view = block->view;
  block->view = {};
  host::runtime::Close(view);
  host::runtime::Release(view.library);
  return 0;
}

Status WriteOwnEntry(Activation& a) {
  Trace(a, "ActivateApplication");
  host::db::Database& db = *DatabaseOf(a.in);
  const char* app = a.library.app;
  host::db::RegisterEntry old;
  Status s = host::db::RegisterFind(db, app, kOwnSelector, app, &old);
  if (s == host::status::kOk) s = host::db::RegisterRemove(db, app, kOwnSelector, app);
  if (s == host::status::kNotFound) s = 0;
  if (s == 0) s = host::db::RegisterAdd(db, {app, kOwnSelector, app, kDataVersion, true});
  if (s != 0) return framework::DbFail(a.in, s);
  s = RunStep(a, a.library.after_own_entry);
  if (host::IsError(s)) return s;
  framework::SetFieldInt16(a.in, record::ACTIVE, 1);
  framework::SetFieldText(a.in, record::VERSION, kDataVersion);
  framework::SetFieldInt16(a.in, record::LEVEL, 1);
  return s;
}

}  // namespace qm::activation
