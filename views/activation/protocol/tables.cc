// The tables an activation makes from its table views' definitions.
#include "activation/tables.h"

#include <vector>

#include "activation/progress.h"
#include "framework/message_posting.h"
#include "framework/routines.h"
#include "framework/subview_tables.h"
#include "host/runtime/runtime.h"
#include "views/activation/list/view_table_list.h"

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

// 37280 for the view whose table could not be made, after the store's
// reason.
Status NotCreated(Activation& a, const TableView& view, Status s) {
  framework::DbFail(a.in, s);
  framework::ErrPost(a.in, kMsgTableNotCreated, framework::MessageArg::Text(view.roto_id));
  return s;
}

Status Create(Activation& a, const TableView& view) {
  const Status s = framework::SubviewTableCreate(a.in, view.roto_id);
  return host::IsError(s) ? NotCreated(a, view, s) : s;
}

}  // namespace

Status CreateTables(Activation& a, std::span<const TableView> views, int last_progress) {
  framework::Instance& in = a.in;
  InstanceModeOf(in) = framework::kModeNoChecks;
  ProgressOpen(a, kMsgCreatingTables);
  ProgressShow(a, 0);
  // The build's list serves while it matches the registry: each view's
  // tables come from it without its library being loaded. When it names
  // tables for every view, they are made in one store call (each schema
  // change makes SQLite read the whole schema again); should that fail,
  // the views are gone through one by one, so that the one in the way is
  // named.
  const std::shared_ptr<const ViewTables> list =
      DatabaseOf(in) != nullptr ? CurrentViewTables() : nullptr;
  const ViewTables* listed = list.get();
  std::vector<std::vector<host::db::TableDef>> tables(views.size());
  std::vector<bool> from_list(views.size(), false);
  bool all_listed = listed != nullptr;
  for (std::size_t i = 0; listed != nullptr && i < views.size(); ++i) {
    from_list[i] = TablesMadeBy(*listed, views[i].roto_id, &tables[i]);
    all_listed = all_listed && from_list[i];
  }
  bool made = false;
  if (all_listed) {
    std::vector<host::db::TableDef> every;
    for (const auto& t : tables) every.insert(every.end(), t.begin(), t.end());
    made = DatabaseOf(in)->CreateTables(every) == 0;
  }
  Status s = 0;
  for (std::size_t i = 0; i < views.size(); ++i) {
    const TableView& view = views[i];
    if (!from_list[i]) s = framework::SubviewLoad(in, view.roto_id);
    if (host::IsError(s)) {
      framework::ErrPost(in, kMsgTableNotCreated, framework::MessageArg::Text(view.roto_id));
      break;
    }
    const int p = a.state.progress;
    ProgressShow(a, p + (p > kDoubleStepsAfter ? 2 : 1));
    if (made) {
      // Made with the others above.
    } else if (from_list[i]) {
      s = DatabaseOf(in)->CreateTables(tables[i]);
      if (s != 0) s = NotCreated(a, view, s);
    } else {
      s = Create(a, view);
    }
    if (host::IsError(s)) break;
    LogLine(a, kMsgTableCreated, Description(a, view));
  }
  if (!host::IsError(s) && last_progress >= 0) ProgressShow(a, last_progress);
  ProgressClose(a);
  return host::IsError(s) ? s : 0;
}

int CreateMissingTable(Activation& a, const TableView& view, bool log) {
  host::runtime::ViewHandle opened{};
  const Status s = OpenViewBeside(a.in, view.roto_id, &opened);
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
