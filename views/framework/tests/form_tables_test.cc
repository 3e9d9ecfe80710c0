// The whole-view forms in the traits rows: every view the system lists for a
// form or routine, and the shape of each process view.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "framework/view_traits.h"

namespace qm::framework {
namespace {

using R = SingleBlockRoutine;

// The row of the view whose table is `table`, or null.
const ViewTraits* RowOfTable(std::string_view table) {
  // The null test must come first, because comparing a string_view with a null pointer is
  // undefined. The first match wins if two rows share a table.
  for (const ViewTraits& row : TraitsRows())
    if (row.table != nullptr && table == row.table) return &row;
  return nullptr;
}

// Named samples pin the values of single rows, then sweeps over all rows check the rules that hold
// for every process view and every routine.
TEST(FormTablesTest, ViewsGetTheFormsListed) {
  // Process views: shape, command field and Put form.
  struct ProcessCase {
    // Process cases are looked up by roto ID, with the table name as a cross-check; the routine
    // cases further down go by table name.
    const char* roto;
    const char* table;
    std::int32_t fields, length, command;
    ProcessPut put;
  };
  for (const ProcessCase& c : {
           ProcessCase{"QM0095", "QMPOST", 38, 717, 10, ProcessPut::kWithoutUndo},
           ProcessCase{"QM0056", "QMPRBK", 97, 897, 97, ProcessPut::kShort},
           ProcessCase{"QM0094", "QMBANKZQ", 46, 417, 32, ProcessPut::kWithoutUndo},
           ProcessCase{"ZQ0100", "ZQINIT", 9, 19, 1, ProcessPut::kShort},
           ProcessCase{"QM0063", "QMCKRTRV", 10, 61, 0, ProcessPut::kShort},
           ProcessCase{"QM0502", "QMOFCMD", 4, 76, 1, ProcessPut::kOwn},
       }) {
    const ViewTraits& row = TraitsOf(c.roto);
    // Stops the test here, since the shape compared below has meaning only for a process view.
    ASSERT_TRUE(row.IsProcessView()) << c.roto;
    EXPECT_STREQ(row.table, c.table);
    const ProcessShape& e = row.process;
    EXPECT_EQ(e.fields, c.fields) << c.roto;
    EXPECT_EQ(e.record_length, c.length) << c.roto;
    // The expected field can be 0, as for QM0063, and can be the last field, as for QM0056 with
    // command 97 of 97 fields.
    EXPECT_EQ(e.commands[0].field, c.command) << c.roto;
    EXPECT_EQ(e.put, c.put) << c.roto;
  }
  EXPECT_FALSE(TraitsOf("QM0020").IsProcessView());
  // A view can have more than one command: QM0094 names its second one COMMAND.
  EXPECT_STREQ(TraitsOf("QM0094").process.commands[1].name, "COMMAND");
  std::set<std::string> rotos;
  for (const ViewTraits& row : TraitsRows()) {
    if (!row.IsProcessView()) continue;
    // insert() reports false for a roto ID already in the set, so two process rows with the same
    // ID fail here, and the total below counts distinct views.
    EXPECT_TRUE(rotos.insert(row.roto_id).second) << row.roto_id;
    // Checks the unused entries too; a field of 0 passes the limit.
    for (const CommandField& f : row.process.commands)
      EXPECT_LE(f.field, row.process.fields) << row.roto_id;
  }
  EXPECT_EQ(rotos.size(), 16u);

  // Single-block routines: members and non-members.
  struct RoutineCase {
    const char* view;
    R routine;
    // The false cases matter as much as the true ones: QMHSDT carries kUpdate but neither
    // kShortPut nor kInsert, so a row that claimed every routine would fail.
    bool carries;
  };
  for (const RoutineCase& c : {
           RoutineCase{"QMACCT", R::kClose, true},     {"QMTRDT", R::kClose, false},
           RoutineCase{"QMCFLW", R::kShortPut, true},  {"QMHSDT", R::kShortPut, false},
           RoutineCase{"QMHSDT", R::kUpdate, true},    {"QMHSDT", R::kInsert, false},
           RoutineCase{"QMDISTH", R::kInsert, true},   {"QMTRHD", R::kReadCascade, false},
           RoutineCase{"QMHSJC", R::kKeyChange, true}, {"QMPJJC", R::kComposeParent, true},
           RoutineCase{"QMHSSD", R::kSubDetailInit, true}, {"QMBCTL", R::kAttributesAtOpen, true},
           RoutineCase{"QMTRSD", R::kRevisionList, true},  {"QMOFH", R::kOpen, false},
       })
  {
    const ViewTraits* row = RowOfTable(c.view);
    // Must be an ASSERT, because the next check dereferences the row.
    ASSERT_NE(row, nullptr) << c.view;
    EXPECT_EQ(row->CarriesSingleBlock(c.routine), c.carries)
        << c.view << " " << static_cast<int>(c.routine);
  }
  // Every routine is carried by some view.
  for (int r = 0; r < kSingleBlockRoutineCount; ++r) {
    // Routine numbers run from 0 to kSingleBlockRoutineCount - 1. A routine added to the enum and
    // the count fails here until some row carries it.
    const auto routine = static_cast<R>(r);
    const auto rows = TraitsRows();
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const ViewTraits& row) {
      return row.CarriesSingleBlock(routine);
    })) << r;
  }
  // Ties table names to roto IDs, so a row whose table was swapped with another's is noticed.
  EXPECT_STREQ(RowOfTable("QMTRSD")->roto_id, "QM0020");
  EXPECT_STREQ(RowOfTable("QMDISTH")->roto_id, "QM0067");
  EXPECT_STREQ(RowOfTable("QMGLEN")->roto_id, "QM0036");
  EXPECT_TRUE(TraitsOf("QM0501").cascade_slot_zero);
  EXPECT_FALSE(TraitsOf("QM0020").cascade_slot_zero);
}

}  // namespace
}  // namespace qm::framework
