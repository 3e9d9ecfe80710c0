// The form tables: every view the system lists for a form or routine, and
// the shape of each process view.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "framework/forms/form_tables.h"

namespace qm::framework {
namespace {

using R = SingleBlockRoutine;

TEST(FormTablesTest, ViewsGetTheFormsListed) {
  // Process views: shape, command field and Put form.
  struct ProcessCase {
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
    const ProcessViewEntry* e = ProcessViewOf(c.roto);
    ASSERT_NE(e, nullptr) << c.roto;
    EXPECT_STREQ(e->table, c.table);
    EXPECT_EQ(e->fields, c.fields) << c.roto;
    EXPECT_EQ(e->record_length, c.length) << c.roto;
    EXPECT_EQ(e->commands[0].field, c.command) << c.roto;
    EXPECT_EQ(e->put, c.put) << c.roto;
  }
  EXPECT_EQ(ProcessViewOf("QM0020"), nullptr);
  EXPECT_STREQ(ProcessViewOf("QM0094")->commands[1].name, "COMMAND");
  std::set<std::string> rotos;
  for (const ProcessViewEntry& e : ProcessViews()) {
    EXPECT_TRUE(rotos.insert(e.roto_id).second) << e.roto_id;
    for (const CommandField& f : e.commands) EXPECT_LE(f.field, e.fields) << e.roto_id;
  }
  EXPECT_EQ(rotos.size(), 16u);

  // Single-block routines: members and non-members.
  struct RoutineCase {
    const char* view;
    R routine;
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
    EXPECT_EQ(CarriesSingleBlock(c.view, c.routine), c.carries)
        << c.view << " " << static_cast<int>(c.routine);
  EXPECT_EQ(SingleBlockTable().size(), static_cast<std::size_t>(kSingleBlockRoutineCount));
  EXPECT_STREQ(SingleBlockRotoIdOf("QMTRSD"), "QM0020");
  EXPECT_STREQ(SingleBlockRotoIdOf("QMDISTH"), "QM0067");
  EXPECT_EQ(SingleBlockRotoIdOf("QMGLEN"), nullptr);
  EXPECT_TRUE(CascadeSlotZero("QM0501"));
  EXPECT_FALSE(CascadeSlotZero("QM0020"));
}

}  // namespace
}  // namespace qm::framework
