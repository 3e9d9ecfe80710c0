// The tables an activation makes from its table views' definitions.
#include "activation/tables.h"

#include "activation/progress.h"
#include "framework/message_posting.h"
#include "framework/routines.h"
#include "framework/subview_tables.h"
#include "host/runtime/runtime.h"

namespace qm::activation {
namespace {

// Opening a view whose table does not exist answers this.
inline constexpr Status kTableNotFound = 1041;
// Past this value the loop raises the progress by two a table.
inline constexpr int kDoubleStepsAfter = 38;

std::string Description(Activation& a, const TableView& view) {
  return FormatMessage(a, kMsgTableCreated, kLogMessageSize,
                       FormatMessage(a, view.description, kLogMessageSize));
}

Status Create(Activation& a, const TableView& view) {
  const Status s = framework::SubviewTableCreate(a.in, view.roto_id);
  if (!host::IsError(s)) return s;
  framework::DbFail(a.in, s);
  framework::ErrPost(a.in, kMsgTableNotCreated, framework::MessageArg::Text(view.roto_id));
  return s;
}

}  // namespace

Status CreateTables(Activation& a, std::span<const TableView> views, int last_progress) {
  framework::Instance& in = a.in;
  in.mode = framework::kModeNoChecks;
  ProgressOpen(a, kMsgCreatingTables);
  ProgressShow(a, 0);
  Status s = 0;
  for (const TableView& view : views) {
    s = framework::SubviewLoad(in, view.roto_id);
    if (host::IsError(s)) {
      framework::ErrPost(in, kMsgTableNotCreated, framework::MessageArg::Text(view.roto_id));
      break;
    }
    const int p = a.state.progress;
    ProgressShow(a, p + (p > kDoubleStepsAfter ? 2 : 1));
    s = Create(a, view);
    if (host::IsError(s)) break;
    LogLine(a, kMsgTableCreated, Description(a, view));
  }
  if (!host::IsError(s) && last_progress >= 0) ProgressShow(a, last_progress);
  ProgressClose(a);
  return host::IsError(s) ? s : 0;
}

int CreateMissingTable(Activation& a, const TableView& view, bool log) {
  host::runtime::ViewHandle opened{};
  const Status s = host::runtime::LoadAndOpen(view.roto_id, a.in.session_id, a.in.link, {},
                                              &opened);
  if (s != kTableNotFound) {
    if (!host::IsError(s)) host::runtime::CloseAndRelease(opened);
    return kTableThere;
  }
  framework::SessionOf(a.in)->errors().Clear();
  if (host::IsError(Create(a, view))) return kTableNotCreated;
  if (log) UpgradeMessage(a, kMsgCreatedLine, Description(a, view));
  ProgressStep(a);
  return kTableCreated;
}

}  // namespace qm::activation
