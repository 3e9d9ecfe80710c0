// The tables an activation makes: the creation loop of a first activation
// and the routine an upgrade uses for one missing table.
//
// Both make a table from its view's definition with the view loaded but not
// opened (framework/subview_tables.h). A table that exists with its
// definition's very layout is kept with its rows; one with another layout
// fails with message 37280 naming the table's view.
#pragma once

#include <cstdint>
#include <span>

#include "activation/activation.h"

namespace qm::activation {

// Messages of the table routines.
inline constexpr std::int32_t kMsgCreatingTables = 37266;  // progress title
inline constexpr std::int32_t kMsgTableCreated = 37270;    // log line, the view's description
inline constexpr std::int32_t kMsgTableNotCreated = 37280; // the view's roto ID
inline constexpr std::int32_t kMsgCreatedLine = 37420;     // the formatted 37270 as its argument

// A table view of a library, in creation order, with the message that
// describes it in the log line.
struct TableView {
  const char* roto_id;
  std::int32_t description;
};

// The creation loop: the activation view's own instance mode 6, progress
// (title 37266, value 0), then for each view in order: load it, raise the
// progress by one (by two once past 38), Create its table and write the log
// line. The first failure stops the loop and is answered (37280 posted for
// a table that cannot be made). After the last view `last_progress` is shown
// (none when it is negative); progress is closed either way.
Status CreateTables(Activation& a, std::span<const TableView> views, int last_progress);

// Results of CreateMissingTable.
inline constexpr int kTableNotCreated = 0;
inline constexpr int kTableCreated = 1;
inline constexpr int kTableThere = 2;

// Makes the table of `view` when it is missing: kTableThere when the view
// opens (or fails to open for another reason than a missing table),
// kTableCreated after the log line 37420 and a progress step (`log` false:
// no log line), kTableNotCreated when Create failed (37280 posted).
int CreateMissingTable(Activation& a, const TableView& view, bool log = true);

}  // namespace qm::activation
