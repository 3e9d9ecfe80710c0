// Batch Entry's detail grid through the UI model on the sample company set
// up by modules/sample/setup.qms: lines typed into the blank row and saved,
// the grid's rules by column, the line-event guard after a failed line
// load, the tax controls by the bank's tax tracking and the authorities of
// the entry's tax group, and the optional-field and PO source forms.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "batch_entry_desk.h"
#include "screens/batch-entry/batch_entry_screen.h"
#include "host/client/client.h"
#include "host/runtime/request.h"
#include "host/testing/company.h"
#include "host/ui/field_edit.h"
#include "host/ui/grid.h"
#include "host/ui/script.h"
#include "screens/batch-entry/tax_class_editor.h"

namespace screens::batch_entry {
namespace {

namespace ui = host::ui;
using host::testing::ShellQuote;

class BatchEntryLines : public test_desk::BatchEntryDesk<BatchEntryLines> {
 public:
  static void MakeCompany(const std::string& company) {
    ASSERT_EQ(Qm("company create " + ShellQuote(company) + " --sample"), "");
    ASSERT_EQ(Run(company, Sample("setup.qms")), "");
    // Tax groups of one and of three authorities beside ONT's two.
    std::string groups = "open g TX0003\n";
    for (const char* type : {"1", "2"}) {
      groups += std::string("init g\nput g GROUPID GSTONLY\nput g TTYPE ") + type +
                "\nput g SRCECURN CAD\nput g AUTHORITY1 GST\nput g RATETYPE SP\ninsert g\n"
                "init g\nput g GROUPID THREE\nput g TTYPE " + type +
                "\nput g SRCECURN CAD\nput g AUTHORITY1 GST\nput g AUTHORITY2 PST\n"
                "put g AUTHORITY3 GST\nput g RATETYPE SP\ninsert g\n";
    }
    ASSERT_EQ(RunText(company, groups), "");
    // For the Tax form: groups with a gap after the first authority, of
    // PST alone, and reporting in US dollars.
    std::string more = "open g TX0003\n";
    const char* groups_more[][4] = {{"GAP", "CAD", "GST", "PST"},
                                    {"PSTONLY", "CAD", "PST", ""},
                                    {"USDREP", "USD", "GST", ""}};
    for (const char* type : {"1", "2"}) {
      for (const auto& g : groups_more) {
        more += std::string("init g\nput g GROUPID ") + g[0] + "\nput g TTYPE " + type +
                "\nput g SRCECURN " + g[1] + "\nput g AUTHORITY1 " + g[2] + "\n" +
                (*g[3] != 0 ? std::string("put g AUTHORITY3 ") + g[3] + "\n" : std::string()) +
                "put g RATETYPE SP\ninsert g\n";
      }
    }
    ASSERT_EQ(RunText(company, more), "");
  }

 protected:
  ui::ViewGrid& Grid(BatchEntryScreen& s) {
    return static_cast<ui::ViewGrid&>(s.control().Item("avlcQMBTDT"));
  }
  // Types into a cell of the grid by its column's field.
  void TypeCell(BatchEntryScreen& s, int row, const char* field, const std::string& text) {
    user_.Cell("avlcQMBTDT", ui::CellAction::kType, row, Grid(s).ColumnOf(field), text,
               s.control().window());
    desktop_.DoEvents();
  }
  void ClickCell(BatchEntryScreen& s, int row, const char* field) {
    user_.Cell("avlcQMBTDT", ui::CellAction::kClick, row, Grid(s).ColumnOf(field), "",
               s.control().window());
    desktop_.DoEvents();
  }
  // The space bar on the current cell.
  void Space(BatchEntryScreen& s) {
    user_.Key(ui::kKeySpace, 0, "avlcQMBTDT", s.control().window());
    desktop_.DoEvents();
  }
  // A line typed into the blank row: each (field, text) in turn.
  void TypeLine(BatchEntryScreen& s,
                const std::vector<std::pair<const char*, std::string>>& cells) {
    const int row = Grid(s).blank_row();
    ASSERT_GT(row, 0);
    for (const auto& [field, text] : cells) TypeCell(s, row, field, text);
  }
  // A line typed and stored, as when the user leaves its row.
  void StoreLine(BatchEntryScreen& s,
                 const std::vector<std::pair<const char*, std::string>>& cells) {
    TypeLine(s, cells);
    const std::size_t unhandled = desktop_.unhandled().size();
    user_.Call([&] { Grid(s).SaveNewRow(); });
    desktop_.DoEvents();
    if (desktop_.unhandled().size() != unhandled) {
      const std::size_t errors = user_.errors_shown().size();
      s.messages().ShowErrors();
      ADD_FAILURE() << desktop_.unhandled().back().description
                    << ::testing::PrintToString(Shown(user_.boxes_asked().size(), errors));
    }
  }
  std::string Cell(BatchEntryScreen& s, int row, const char* field) {
    return Grid(s).CellText(row, Grid(s).ColumnOf(field));
  }
  // A new batch of the default bank, its number.
  std::string NewBatch() {
    EXPECT_EQ(RunText(company_, "open c QM0009\nput c BATCHID 000000\ninit c\n"
                                "put c TEXTDESC Receipts\nupdate c\n"),
              "");
    return "000001";
  }
  // TDBANK tracks tax with the tax group given.
  void TrackTax(const std::string& group) {
    ASSERT_EQ(RunText(company_, "open b QM0003\nput b BANKCODE TDBANK\nread b\n"
                                "put b SWTAXTRACK 1\nput b TAXGROUP " +
                                    group + "\nupdate b\npost b\n"),
              "");
  }
  // The stored lines of an entry, each a field -> text map, in key order.
  std::vector<std::map<std::string, std::string>> StoredLines(
      const std::string& batch, const std::string& entry, const std::vector<const char*>& fields) {
    std::vector<std::map<std::string, std::string>> lines;
    auto on = host::testing::SignOnTo(company_, "ADMIN");
    host::client::View v;
    if (!on->client.Open("QM0011", &v).ok()) return lines;
    v.Browse("BATCHID = \"" + batch + "\" AND ENTRYNO = \"" + entry + "\"", true);
    while (v.Run(QM_OP_FETCH).ok()) {
      std::map<std::string, std::string> line;
      for (const char* f : fields) v.Get(f, &line[f]);
      lines.push_back(line);
    }
    return lines;
  }
  BatchEntryScreen* OpenBatch(Desk& d, const std::string& batch) {
    BatchEntryScreen* s = Open(d, "P_QMBCTL" + batch);
    EXPECT_NE(s, nullptr);
    return s;
  }
};

// A three-line receipt typed into the blank rows is stored as the grid
// showed it; Quick Mode carries the source, description and comments of a
// line to the next.
TEST_F(BatchEntryLines, AReceiptOfThreeLinesIsStoredAsTheGridShowedIt) {
  const std::string batch = NewBatch();
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = OpenBatch(d, batch);
  ASSERT_NE(s, nullptr);
  s->state().QuickMode = true;
  Type(*s, "fecQMBTHD_MISCCODE", "1000");
  Type(*s, "fecQMBTHD_TEXTDESC", "Monthly receipts");
  TypeLine(*s, {{"SRCECODE", "RC"},
                {"ACCTID", "4000"},
                {"TEXTDESC", "Counter sales"},
                {"COMMENTS", "Till 1"},
                {"DEBITAMT", "100.25"}});
  // The next lines take the line before's source, description and comments.
  TypeLine(*s, {{"ACCTID", "6000"}, {"QUANTITY", "2.5"}, {"DEBITAMT", "40.5"}});
  TypeLine(*s, {{"ACCTID", "4000"}, {"DEBITAMT", "9.25"}});
  ui::ViewGrid& grid = Grid(*s);
  for (int row = 2; row <= 3; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(Cell(*s, row, "SRCECODE"), "RC");
    EXPECT_EQ(Cell(*s, row, "TEXTDESC"), "Counter sales");
    EXPECT_EQ(Cell(*s, row, "COMMENTS"), "Till 1");
  }
  const std::size_t errors = user_.errors_shown().size();
  Click(*s, framework::kSaveButton);
  EXPECT_EQ(Shown(user_.boxes_asked().size(), errors), std::vector<std::string>{});
  ASSERT_TRUE(s->state().EntrySaved);

  const std::vector<const char*> fields = {"SRCECODE", "ACCTID",   "TEXTDESC",
                                           "COMMENTS", "DEBITAMT", "QUANTITY"};
  const auto stored = StoredLines(batch, "00001", fields);
  ASSERT_EQ(stored.size(), 3u);
  ASSERT_EQ(grid.RowCount(), 4);  // the lines and the blank row
  for (int row = 1; row <= 3; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(Cell(*s, row, "DETAILNO"), std::to_string(row));
    for (const char* f : {"SRCECODE", "ACCTID", "TEXTDESC", "COMMENTS"}) {
      EXPECT_EQ(Cell(*s, row, f), host::core::TrimmedBlanksBothEnds(stored[row - 1].at(f))) << f;
    }
    // Amounts in the entry currency's decimals (CAD: 2).
    EXPECT_EQ(Cell(*s, row, "DEBITAMT"), FormatDecimals(stored[row - 1].at("DEBITAMT"), 2));
  }
  EXPECT_EQ(Cell(*s, 1, "DEBITAMT"), "100.25");
  EXPECT_EQ(Cell(*s, 2, "QUANTITY").substr(0, 3), "2.5");
  EXPECT_EQ(ui::Value(Cell(*s, 2, "QUANTITY")).Number(),
            ui::Value(stored[1].at("QUANTITY")).Number());
  // The header's total is the lines' sum, as the screen shows it.
  auto on = host::testing::SignOnTo(company_, "ADMIN");
  host::client::View h;
  ASSERT_TRUE(on->client.Open("QM0010", &h).ok());
  h.Put("BATCHID", batch);
  h.Put("ENTRYNO", "00001");
  ASSERT_TRUE(h.Run(QM_OP_READ).ok());
  std::string total;
  h.Get("TOTAMOUNT", &total);
  EXPECT_DOUBLE_EQ(ui::Value(total).Number(), 150.0);
  EXPECT_DOUBLE_EQ(
      ui::Value(s->control().Item("fecQMBTHD_TOTAMOUNT").Get(ui::props::kText).Text()).Number(),
      150.0);
  EXPECT_DOUBLE_EQ(s->EntryTotal(), 150.0);
  s->CloseUIApp();
}

// What each column of a line takes, and what a click or the space bar does.
TEST_F(BatchEntryLines, TheGridsRulesByColumn) {
  TrackTax("GSTONLY");
  const std::string batch = NewBatch();
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = OpenBatch(d, batch);
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(s->state().TaxColumnsShown);
  Type(*s, "fecQMBTHD_MISCCODE", "1000");
  Type(*s, "fecQMBTHD_TAXGROUP", "GSTONLY");
  StoreLine(*s, {{"SRCECODE", "RC"}, {"ACCTID", "4000"}, {"DEBITAMT", "100"}});
  StoreLine(*s, {{"SRCECODE", "RC"}, {"ACCTID", "6000"}, {"QUANTITY", "2"}, {"DEBITAMT", "20"}});
  ui::ViewGrid& grid = Grid(*s);
  ASSERT_EQ(grid.RowCount(), 3);
  ui::DataSource& line = s->ds("dsQMBTDT");

  // A click and the space bar toggle Tax Inclusive; typing there is
  // refused.
  ASSERT_TRUE(grid.Column("SWTAXINCL1").visible);
  const std::string before = Cell(*s, 1, "SWTAXINCL1");
  ClickCell(*s, 1, "SWTAXINCL1");
  EXPECT_NE(Cell(*s, 1, "SWTAXINCL1"), before);
  Space(*s);
  EXPECT_EQ(Cell(*s, 1, "SWTAXINCL1"), before);
  const std::size_t refused = desktop_.refused().size();
  TypeCell(*s, 1, "SWTAXINCL1", "1");
  EXPECT_GT(desktop_.refused().size(), refused);
  EXPECT_EQ(Cell(*s, 1, "SWTAXINCL1"), before);

  // Manual tax 2 leaves the switch as it is.
  ClickCell(*s, 1, "SWTAXINCL1");
  line.Put("SWMANLTX", ui::Value(2), false);
  const std::string manual = line.FieldValue("SWTAXINCL1").Text();
  ClickCell(*s, 1, "SWTAXINCL1");
  EXPECT_EQ(line.FieldValue("SWTAXINCL1").Text(), manual);
  line.Put("SWMANLTX", ui::Value(0), false);

  // Which cells take typing, by the line and the entry's state.
  struct Case {
    const char* what;
    int row;
    const char* field;
    bool takes;
  };
  auto takes = [&](int row, const char* field) {
    ClickCell(*s, row, field);
    const int edits = grid.edit_count();
    user_.Cell("avlcQMBTDT", ui::CellAction::kDblClick, row, grid.ColumnOf(field), "",
               s->control().window());
    desktop_.DoEvents();
    return grid.edit_count() > edits;
  };
  grid.Column("GLAMOUNT").visible = true;  // shown for a foreign entry
  const Case unsaved[] = {
      {"quantity of an account without quantities", 1, "QUANTITY", false},
      {"quantity of an account with quantities", 2, "QUANTITY", true},
      {"GL amount of an entry not yet saved", 1, "GLAMOUNT", false},
      {"the job switch", 1, "SWJOB", false},
  };
  grid.Column("QUANTITY").visible = true;
  for (const Case& c : unsaved) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(takes(c.row, c.field), c.takes);
  }
  Click(*s, framework::kSaveButton);
  ASSERT_EQ(s->state().EntryMode, kSavedEntry);
  grid.Column("GLAMOUNT").visible = true;
  grid.Column("QUANTITY").visible = true;
  TypeCell(*s, 1, "DEBITAMT", "101");
  ASSERT_TRUE(s->control().Item(framework::kSaveButton).EffectiveEnabled());
  EXPECT_FALSE(takes(1, "GLAMOUNT")) << "a changed entry";
  const std::size_t boxes = user_.boxes_asked().size(), errors = user_.errors_shown().size();
  ClickCell(*s, 1, "GLAMOUNT");
  EXPECT_EQ(Shown(boxes, errors),
            std::vector<std::string>{
                "You cannot edit the GL amount field until the entry has been saved."});
  Click(*s, framework::kSaveButton);
  grid.Column("GLAMOUNT").visible = true;
  EXPECT_TRUE(takes(1, "GLAMOUNT")) << "a saved, unchanged entry";

  // The quantity shows GLQTYDEC decimals.
  const int qty_decimals = s->ds("dsQMBTHD").FieldValue("GLQTYDEC").Int();
  TypeCell(*s, 2, "QUANTITY", "3");
  const std::string qty = Cell(*s, 2, "QUANTITY");
  SCOPED_TRACE(qty);
  const auto point = qty.find('.');
  EXPECT_EQ(point == std::string::npos ? 0 : static_cast<int>(qty.size() - point - 1),
            qty_decimals);

  // The optional-fields column: "No" for a line without values, "Yes" once
  // one is added on the line's optional-field form (the column's button).
  ClickCell(*s, 1, "ACCTID");
  EXPECT_EQ(Cell(*s, 1, "PROCESSCMD"), "No");
  user_.Cell("avlcQMBTDT", ui::CellAction::kButton, 1, grid.ColumnOf("PROCESSCMD"), "",
             s->control().window());
  user_.Call([&] {
    ui::Form* form = desktop_.top_modal();
    ASSERT_NE(form, nullptr);
    ui::DataSource& values = s->ds("dsQMBTDTO");
    values.Init();
    EXPECT_TRUE(values.Put("OPTFIELD", ui::Value("VISITS")));
    EXPECT_TRUE(values.Put("VALUE", ui::Value("5")));
    EXPECT_TRUE(values.Insert());
    form->Unload();
  });
  desktop_.DoEvents();
  EXPECT_EQ(Cell(*s, 1, "PROCESSCMD"), "Yes");
  s->CloseUIApp();
}

// What the view refuses in the grid is shown from the session's errors and
// keeps the user's typing: an unknown account, and a line without an
// account left for another row (it stays the new row, nothing written).
TEST_F(BatchEntryLines, RefusedTypingAndARefusedLineAreShown) {
  const std::string batch = NewBatch();
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = OpenBatch(d, batch);
  ASSERT_NE(s, nullptr);
  Type(*s, "fecQMBTHD_MISCCODE", "1000");
  StoreLine(*s, {{"SRCECODE", "RC"}, {"ACCTID", "4000"}, {"DEBITAMT", "100"}});
  ui::ViewGrid& grid = Grid(*s);
  const int blank = grid.blank_row();
  std::size_t errors = user_.errors_shown().size();
  TypeLine(*s, {{"SRCECODE", "RC"}, {"ACCTID", "9999"}});
  EXPECT_GT(user_.errors_shown().size(), errors) << "the unknown account";
  EXPECT_EQ(Cell(*s, blank, "ACCTID"), "9999");
  TypeCell(*s, blank, "DEBITAMT", "50");
  errors = user_.errors_shown().size();
  ClickCell(*s, 1, "ACCTID");
  EXPECT_GT(user_.errors_shown().size(), errors) << "the refused line";
  EXPECT_EQ(grid.new_row(), blank);
  EXPECT_EQ(grid.current_row(), blank);
  s->CloseUIApp();
}

// A line typed into the blank row and deleted before it was stored is gone
// whole: the entry saves with the lines stored before it, after a save
// refused for the half-typed line. The blank-source refusal names the field.
TEST_F(BatchEntryLines, AHalfTypedLineDeletedIsNotSavedWithTheEntry) {
  const std::string batch = NewBatch();
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = OpenBatch(d, batch);
  ASSERT_NE(s, nullptr);
  Type(*s, "fecQMBTHD_MISCCODE", "1000");
  StoreLine(*s, {{"SRCECODE", "RC"}, {"ACCTID", "4000"}, {"DEBITAMT", "100"}});
  ui::ViewGrid& grid = Grid(*s);
  const int blank = grid.blank_row();
  TypeLine(*s, {{"ACCTID", "4000"}, {"DEBITAMT", "5"}});
  ASSERT_EQ(grid.new_row(), blank);
  std::size_t boxes = user_.boxes_asked().size();
  std::size_t errors = user_.errors_shown().size();
  Click(*s, framework::kSaveButton);
  EXPECT_FALSE(s->state().EntrySaved);
  EXPECT_TRUE(Has(Shown(boxes, errors), "A source code is required (field 4)."))
      << ::testing::PrintToString(Shown(boxes, errors));

  ClickCell(*s, blank, "ACCTID");
  user_.Key(ui::kKeyDelete, 0, "avlcQMBTDT", s->control().window());
  desktop_.DoEvents();
  EXPECT_EQ(grid.new_row(), 0);
  EXPECT_EQ(grid.RowCount(), 2);  // the stored line and the blank row
  boxes = user_.boxes_asked().size();
  errors = user_.errors_shown().size();
  Click(*s, framework::kSaveButton);
  EXPECT_EQ(Shown(boxes, errors), std::vector<std::string>{});
  EXPECT_TRUE(s->state().EntrySaved);
  const auto stored = StoredLines(batch, "00001", {"SRCECODE", "DEBITAMT"});
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(host::core::TrimmedBlanksBothEnds(stored[0].at("SRCECODE")), "RC");
  EXPECT_EQ(ui::Value(stored[0].at("DEBITAMT")).Number(), 100.0);
  s->CloseUIApp();
}

// 26816 on a job line's amount: Yes keeps the old amount and the job flag,
// No takes the new amount and clears the flag.
TEST_F(BatchEntryLines, ChangingAJobLinesAmountAsksFirst) {
  const std::string batch = NewBatch();
  struct Case {
    int answer;
    const char* amount;
    bool job;
  };
  const Case cases[] = {{ui::kAnswerYes, "100.00", true}, {ui::kAnswerNo, "80.00", false}};
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = OpenBatch(d, batch);
  ASSERT_NE(s, nullptr);
  Type(*s, "fecQMBTHD_MISCCODE", "1000");
  StoreLine(*s, {{"SRCECODE", "RC"}, {"ACCTID", "4000"}, {"DEBITAMT", "100"}});
  ui::DataSource& line = s->ds("dsQMBTDT");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    ClickCell(*s, 1, "DEBITAMT");
    ASSERT_TRUE(line.Put("SWJOB", ui::Value(1), false));
    line.Update();
    const std::size_t boxes = user_.boxes_asked().size();
    user_.AnswerBox(c.answer);
    TypeCell(*s, 1, "DEBITAMT", "80");
    ASSERT_EQ(user_.boxes_asked().size(), boxes + 1);
    EXPECT_EQ(user_.boxes_asked()[boxes].prompt.substr(0, 40),
              "This detail line has been allocated to o");
    EXPECT_EQ(Cell(*s, 1, "DEBITAMT"), c.amount);
    EXPECT_EQ(line.FieldValue("SWJOB").Int() != 0, c.job);
    // Back to the first amount for the next case.
    line.Put("SWJOB", ui::Value(0), false);
    TypeCell(*s, 1, "DEBITAMT", "100");
  }
  s->CloseUIApp();
}

// Deleting a stored line asks 20412 (No keeps it); the allocation line of a
// vendor entry is never deleted alone.
TEST_F(BatchEntryLines, DeletingALineAsksAndTheAllocationLineStays) {
  const std::string batch = NewBatch();
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = OpenBatch(d, batch);
  ASSERT_NE(s, nullptr);
  Type(*s, "fecQMBTHD_MISCCODE", "1000");
  StoreLine(*s, {{"SRCECODE", "RC"}, {"ACCTID", "4000"}, {"DEBITAMT", "100"}});
  StoreLine(*s, {{"SRCECODE", "RC"}, {"ACCTID", "4000"}, {"DEBITAMT", "5"}});
  ui::ViewGrid& grid = Grid(*s);
  auto del = [&](int row) {
    ClickCell(*s, row, "ACCTID");
    user_.Key(ui::kKeyDelete, 0, "avlcQMBTDT", s->control().window());
    desktop_.DoEvents();
  };
  std::size_t boxes = user_.boxes_asked().size();
  user_.AnswerBox(ui::kAnswerNo);
  del(2);
  ASSERT_EQ(user_.boxes_asked().size(), boxes + 1);
  EXPECT_EQ(user_.boxes_asked()[boxes].prompt, "Are you sure you want to delete this detail line?");
  EXPECT_EQ(grid.RowCount(), 3);
  user_.AnswerBox(ui::kAnswerYes);
  del(2);
  EXPECT_EQ(grid.RowCount(), 2);

  // The first line made the entry's allocation line: refused with the
  // entry type's text, the line read again.
  ClickCell(*s, 1, "ACCTID");
  ui::DataSource& line = s->ds("dsQMBTDT");
  ASSERT_TRUE(line.Put("SWALLOCATE", ui::Value(1), false));
  line.Update();
  const std::size_t errors = user_.errors_shown().size();
  boxes = user_.boxes_asked().size();
  del(1);
  EXPECT_EQ(grid.RowCount(), 2);
  const std::string type = host::core::TrimmedBlanksBothEnds(
      s->control().Item("fecQMBTHD_ENTRYTYPE").Get(ui::props::kText).Text());
  EXPECT_TRUE(Has(Shown(boxes, errors), "You cannot delete the detail of an " + type +
                                            " entry. Delete the entire entry."))
      << ::testing::PrintToString(Shown(boxes, errors));
  s->CloseUIApp();
}

// A new line met while the new entry is prepared leaves the guard for the
// line load; when that load fails the guard is still cleared, and the grid
// goes on reacting to the next line.
TEST_F(BatchEntryLines, AFailedLineLoadLeavesTheGridReacting) {
  const std::string batch = NewBatch();
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = OpenBatch(d, batch);
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(s->control().Item("fecQMBCTL_BANKCODE").Get(ui::props::kEnabled).Bool());
  // The lines query of the next new entry fails.
  s->ds("dsQMBTDT_Search").Set(ui::props::kActive, false);
  const std::size_t errors = user_.errors_shown().size();
  s->NewEntry();
  EXPECT_GT(user_.errors_shown().size(), errors) << "the failed query is shown";
  EXPECT_FALSE(s->LineGuard());
  Type(*s, "fecQMBTHD_MISCCODE", "1000");
  TypeLine(*s, {{"SRCECODE", "RC"}, {"ACCTID", "4000"}, {"DEBITAMT", "100"}});
  ASSERT_TRUE(Grid(*s).SaveNewRow());
  // The insert's reaction: the bank can no longer change.
  EXPECT_FALSE(s->control().Item("fecQMBCTL_BANKCODE").Get(ui::props::kEnabled).Bool());
  s->CloseUIApp();
}

// The tax controls by the bank's tracking and the group's authorities.
TEST_F(BatchEntryLines, TaxShowsByTheBankAndTheAuthorities) {
  struct Case {
    const char* group;  // "" for a bank without tax tracking
    bool tax_controls;
    bool line_tax_columns;  // class, included, manual, tax amount
    bool allocated_tax;
  };
  const Case cases[] = {
      {"", false, false, false},
      {"GSTONLY", true, true, false},
      {"ONT", true, false, true},
      {"THREE", true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    SetUp();  // a fresh copy of the company for each case
    if (*c.group != 0) TrackTax(c.group);
    const std::string batch = NewBatch();
    Desk d = SignOn("ADMIN");
    BatchEntryScreen* s = OpenBatch(d, batch);
    ASSERT_NE(s, nullptr);
    Type(*s, "fecQMBTHD_MISCCODE", "1000");
    if (*c.group != 0) {
      Type(*s, "fecQMBTHD_TAXGROUP", c.group);
      s->SetupTaxColumns();
    }
    for (const char* control :
         {"fecQMBTHD_TAXGROUP", "fecQMBTHD_CLASSTYPE", "APP_Tax_Button", "fecQMBTHD_TOTTAX",
          "lblTaxTotal"}) {
      EXPECT_EQ(s->control().Item(control).EffectiveVisible(), c.tax_controls) << control;
    }
    ui::ViewGrid& grid = Grid(*s);
    for (const char* field : {"TAXCLASS1", "SWTAXINCL1", "SWMANLTX", "AMTTAX1"}) {
      EXPECT_EQ(grid.Column(field).visible, c.line_tax_columns) << field;
    }
    EXPECT_EQ(grid.Column("TOTTAX").visible, c.allocated_tax);
    EXPECT_EQ(grid.Column("TCAMTINCTX").visible, c.tax_controls);
    s->CloseUIApp();
  }
}

// The Tax form by the entry's tax group: a row per authority up to the
// first blank one in both grids, the reporting tab only for another
// reporting currency, the entry class's warning, a refused included switch
// and a batch that may only be looked at.
TEST_F(BatchEntryLines, TheTaxFormByTheEntrysAuthorities) {
  struct Case {
    const char* group;
    int rows;
    int tabs;
    bool refused_included;  // the first authority may not be included
  };
  const Case cases[] = {
      {"THREE", 3, 2, false},
      {"GAP", 1, 2, false},
      {"USDREP", 1, 3, false},
      {"PSTONLY", 1, 2, true},
  };
  const std::string entry_class = "fecgridQMBTDT_Tax_HeaderClass";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    SetUp();
    TrackTax(c.group);
    if (c.refused_included) {
      // Tax may not include PST.
      ASSERT_EQ(RunText(company_, "open a TX0002\nput a AUTHORITY PST\nread a\n"
                                  "put a INCLUDABLE 0\nupdate a\n"),
                "");
    }
    const std::string batch = NewBatch();
    Desk d = SignOn("ADMIN");
    BatchEntryScreen* s = OpenBatch(d, batch);
    ASSERT_NE(s, nullptr);
    Type(*s, "fecQMBTHD_MISCCODE", "1000");
    Type(*s, "fecQMBTHD_TAXGROUP", c.group);
    StoreLine(*s, {{"SRCECODE", "RC"}, {"ACCTID", "4000"}, {"DEBITAMT", "100"}});
    ClickCell(*s, 1, "ACCTID");
    std::size_t errors = 0;
    user_.Click("APP_Tax_Button", ui::kNoIndex, s->control().window());
    user_.Call([&] {
      ui::Form* f = desktop_.top_modal();
      ASSERT_NE(f, nullptr);
      ASSERT_EQ(f->name(), "frmTax");
      EXPECT_EQ(f->Item("tabDetail").Get(ui::props::kTabs).Int(), c.tabs);
      for (const char* grid : {"gridQMBTDT_Tax_Detail", "gridQMBTDT_Tax_Header"}) {
        for (int row = 1; row <= 5; ++row) {
          EXPECT_EQ(f->Item(std::string("lbl") + grid + "Authority", row).Get(ui::props::kVisible).Bool(),
                    row <= c.rows)
              << grid << " " << row;
        }
      }
      EXPECT_EQ(f->Item("lblgridQMBTDT_Tax_DetailReporting", 0).Get(ui::props::kVisible).Bool(),
                c.tabs == 3);
      // Manual tax off: the line's base and amount take no typing.
      EXPECT_FALSE(f->Item("fecgridQMBTDT_Tax_DetailBase", 1).Get(ui::props::kEnabled).Bool());
      EXPECT_TRUE(s->ds("dsQMBTDT").FieldValue("SWNOTAXVAL").Int() != 0);
      const std::string included = "lblgridQMBTDT_Tax_DetailIncluded";
      ASSERT_EQ(f->Item(included, 1).Get(ui::props::kCaption).Text(), "No");
      errors = user_.errors_shown().size();
      f->Item(included, 1).Click();
      EXPECT_EQ(f->Item(included, 1).Get(ui::props::kCaption).Text(),
                c.refused_included ? "No" : "Yes");
      EXPECT_EQ(user_.errors_shown().size() > errors, c.refused_included);
      // Another entry class on an entry with lines warns.
      auto& cls = static_cast<ui::FieldEditControl&>(f->Item(entry_class, 1));
      errors = user_.errors_shown().size();
      cls.Type(cls.Get(ui::props::kText).Text() == "1" ? "2" : "1");
      f->Item(framework::kCloseButton).Click();
    });
    desktop_.DoEvents();
    EXPECT_EQ(desktop_.top_modal(), nullptr);
    if (!c.refused_included) {
      EXPECT_TRUE(Has(Shown(user_.boxes_asked().size(), errors), s->messages().GetMsg(26830)))
          << ::testing::PrintToString(Shown(user_.boxes_asked().size(), errors));
    }
    EXPECT_EQ(s->ds("dsQMBTDT").FieldValue("SWNOTAXVAL").Int(), 0);
    EXPECT_FALSE(s->state().TaxFormLoaded);

    // Looked at only (as a posted or Ready To Post batch is): nothing
    // takes typing and a click changes nothing.
    if (c.rows == 3) {
      s->state().BatchReadyToPost = true;
      user_.Click("APP_Tax_Button", ui::kNoIndex, s->control().window());
      user_.Call([&] {
        ui::Form* f = desktop_.top_modal();
        ASSERT_NE(f, nullptr);
        EXPECT_FALSE(f->Item("frameDetailTax").Get(ui::props::kEnabled).Bool());
        EXPECT_FALSE(f->Item(entry_class, 1).Get(ui::props::kEnabled).Bool());
        EXPECT_FALSE(f->Item("fecQMBTDT_SWMANLTAX").Get(ui::props::kEnabled).Bool());
        const std::string included = "lblgridQMBTDT_Tax_DetailIncluded";
        const std::string before = f->Item(included, 1).Get(ui::props::kCaption).Text();
        f->Item(included, 1).Click();
        EXPECT_EQ(f->Item(included, 1).Get(ui::props::kCaption).Text(), before);
        f->Item(framework::kCloseButton).Click();
      });
      desktop_.DoEvents();
      s->state().BatchReadyToPost = false;
    }
    s->CloseUIApp();
  }
}

// The class finder's filter keeps a code holding a quote one quoted value.
TEST(BatchEntryTaxClassFinder, FiltersOneAuthorityAndAxisWithItsCodeQuoted) {
  struct Case {
    const char* authority;
    std::int16_t axis;
    const char* filter;
  };
  const Case cases[] = {
      {"GST", kItemClassAxis, "AUTHORITY = \"GST\" AND CLASSTYPE = 2 AND CLASSAXIS = 2"},
      {"GST", kPayeeClassAxis, "AUTHORITY = \"GST\" AND CLASSTYPE = 2 AND CLASSAXIS = 1"},
      {"A\"B", kItemClassAxis, "AUTHORITY = \"A\\\"B\" AND CLASSTYPE = 2 AND CLASSAXIS = 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.authority);
    EXPECT_EQ(TaxClassFilter(c.authority, 2, c.axis), c.filter);
    TaxClassCellEditor editor;
    EXPECT_FALSE(editor.Open(0, "x"));
    ASSERT_TRUE(editor.Open(1, " 1"));
    EXPECT_TRUE(editor.finder_button());
    EXPECT_EQ(editor.mask(), "%2d");
    host::ui::Finder finder;
    editor.PrepareFinder(finder, c.authority, 2, 1, c.axis);
    EXPECT_EQ(finder.ViewID, "TX0001");
    EXPECT_EQ(finder.Filter, c.filter);
    ASSERT_EQ(finder.InitKeyValue.size(), 4u);
    EXPECT_EQ(finder.InitKeyValue[3].Text(), " 1");
  }
}

// Removing a required optional field is refused and the value read back;
// Cancel on "Select PO Number From" falls back to the A/P documents.
TEST_F(BatchEntryLines, RequiredOptionalFieldsAndThePoSource) {
  // The sample's header fields: REGION is required (and given by default).
  const std::string batch = NewBatch();
  Desk d = SignOn("ADMIN");
  BatchEntryScreen* s = OpenBatch(d, batch);
  ASSERT_NE(s, nullptr);
  Type(*s, "fecQMBTHD_MISCCODE", "1000");
  TypeLine(*s, {{"SRCECODE", "RC"}, {"ACCTID", "4000"}, {"DEBITAMT", "100"}});
  Click(*s, framework::kSaveButton);
  ASSERT_TRUE(s->state().EntrySaved);

  // The Optional button: the entry's fields; Delete on REGION's row.
  ui::DataSource& values = s->ds("dsQMBTHDO");
  bool had_row = false;
  std::size_t errors = user_.errors_shown().size();
  user_.Click("APP_Optional_Button", ui::kNoIndex, s->control().window());
  user_.Call([&] {
    ui::Form* form = desktop_.top_modal();
    ASSERT_NE(form, nullptr);
    auto& grid = static_cast<ui::ViewGrid&>(form->Item("ofcGrid"));
    for (int row = 1; row < grid.RowCount(); ++row) {
      if (host::core::TrimmedBlanksBothEnds(grid.FieldText(row, 1)) == "REGION") {
        had_row = true;
        grid.SelectRow(row);
        grid.DeleteRow(row);
        EXPECT_EQ(grid.RowCount() > row, true);
      }
    }
    form->Unload();
  });
  desktop_.DoEvents();
  EXPECT_TRUE(had_row) << "the entry's REGION row";
  if (had_row) {
    EXPECT_TRUE(Has(Shown(user_.boxes_asked().size(), errors),
                    "Optional Field REGION is required as defined in Q/M Optional Fields."));
    EXPECT_EQ(host::core::TrimmedBlanksBothEnds(values.FieldValue("OPTFIELD").Text()), "REGION");
  }

  // "Select PO Number From": OK keeps the choice, Cancel puts 1.
  ui::DataSource& sub = s->ds("dsQMBTSD");
  struct Case {
    const char* button;
    std::int32_t answer;
  };
  for (const Case& c : {Case{"APP_Cancel_Button", 1}, Case{"APP_Ok_Button", 0}}) {
    SCOPED_TRACE(c.button);
    sub.Put("SELECTFROM", ui::Value(0), false);
    user_.Call([&] {
      ui::Form* form = desktop_.top_modal();
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(form->Get(ui::props::kCaption).Text(), "Select PO Number From");
      user_.Click(c.button, ui::kNoIndex, form->window());
    });
    EXPECT_EQ(s->SelectPoSource(), c.answer);
  }
  s->CloseUIApp();
}

}  // namespace
}  // namespace screens::batch_entry
