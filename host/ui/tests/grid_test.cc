// The grid over a test table view (grid_view/grid_view.h) of a new
// company: columns by field, the editing events, keys, new and deleted
// lines, scrolling and what reaching a row costs, driven by the scripted
// user.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "grid_view/grid_view.h"
#include "host/db/database.h"
#include "host/db/stored_company_data.h"
#include "host/runtime/links.h"
#include "host/runtime/registry.h"
#include "host/services/session.h"
#include "host/signon/company_setup.h"
#include "host/testing/company.h"
#include "host/db/filter.h"
#include "host/ui/field_edit.h"
#include "host/ui/grid.h"
#include "host/ui/script.h"

namespace {

using namespace host::ui;

std::string Code(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%06d", n);
  return text;
}

class LineGrid : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::unsetenv("QM_COMPANY");
    ::unsetenv("QM_VIEW_REGISTRY");
    std::string error;
    ASSERT_EQ(host::runtime::AddRegistryFile(QM_GRID_VIEW_REGISTRY, &error), 0) << error;
  }

  void SetUp() override {
    const host::client::Outcome made = session_->client.Create(gridview::kRotoId);
    ASSERT_TRUE(made.ok()) << made.status << made.refused;
    lines_.Set(props::kViewID, gridview::kRotoId);
    lines_.Set(props::kProgramName, "QM1000");
    lines_.SetSession(&session(), session_->client.link());
    lines_.Set(props::kActive, true);
    for (const char* e : {events::kOnRecordChanging}) {
      lines_.On(e, [this](Event& ev) {
        changing_.push_back(ev.args[0].Int());
        if (ev.args[0].Int() == cancel_reason_) ev.args[1] = 1;
      });
    }
    grid_.Bind(&lines_, {"CODE", "NAME", "FLAG"});
    grid_.Move(0, 0, 6000, 3000);
    form_.Show();
  }

  host::services::Session& session() { return session_->client.session(); }
  std::map<std::string, int>& loads() {
    return session().ModuleState<gridview::LoadLog>(gridview::kLogOwner).loads;
  }

  // Rows first to first + n - 1: CODE 000001 ..., NAME "Line n", FLAG 0.
  // The rows are written in one transaction on the session's link: one
  // commit instead of one per row.
  void AddRows(int n, int first = 1) {
    host::client::View v;
    ASSERT_TRUE(session_->client.Open(gridview::kRotoId, &v).ok());
    host::runtime::Link link;
    ASSERT_EQ(host::runtime::LinkFind(session_->client.link(), &link), 0);
    ASSERT_EQ(link.database->Begin(), 0);
    for (int i = first; i < first + n; ++i) {
      ASSERT_TRUE(v.Run(QM_OP_INIT).ok());
      ASSERT_TRUE(v.Put("CODE", Code(i)).ok());
      ASSERT_TRUE(v.Put("NAME", "Line " + std::to_string(i)).ok());
      ASSERT_TRUE(v.Run(QM_OP_INSERT).ok());
    }
    ASSERT_EQ(link.database->Commit(), 0);
    lines_.Browse("", true);
    grid_.Refresh();
    changing_.clear();
  }

  // The grid as the last snapshot carries it.
  ControlSnapshot Shown() {
    desktop_.Publish();
    const auto s = desktop_.snapshot();
    for (const ControlSnapshot& c : s->controls) {
      if (c.name == "grdLines") return c;
    }
    ADD_FAILURE() << "no grid in the snapshot";
    return {};
  }

  // The reasons of the changing events since the last call.
  std::vector<std::int32_t> Reasons() {
    std::vector<std::int32_t> r;
    r.swap(changing_);
    return r;
  }

  // A new company in USD with CAD beside it: the currencies the amounts
  // are shown in. The view's table is made in SetUp.
  static host::Status MakeCompany(const std::string& path, std::string* error) {
    if (host::Status s = host::signon::NewCompany(path, {}, error)) return s;
    std::unique_ptr<host::db::StoredCompanyData> data;
    if (host::Status s = host::db::StoredCompanyData::Open(path, &data, error)) return s;
    return data->AddCurrency({"CAD", "Canadian Dollar", 2});
  }

  host::testing::TestCompany company_{MakeCompany};
  std::unique_ptr<host::testing::SignedOn> session_ = company_.SignOn();
  Desktop desktop_;
  ScriptedDriver user_{desktop_, [](const std::string& why) { ADD_FAILURE() << why; }};
  Form& form_ = desktop_.NewForm("frmLines");
  DataSource& lines_ = form_.Make<DataSource>("dsLines", kNoIndex, nullptr);
  ViewGrid& grid_ = form_.Make<ViewGrid>("grdLines", kNoIndex, nullptr);
  std::vector<std::int32_t> changing_;
  std::int32_t cancel_reason_ = -1;
};

// Captions, hidden and read-only columns reach the snapshot; typing into a
// read-only or hidden column, or a cell out of range, is refused by the
// model and puts nothing.
TEST_F(LineGrid, ColumnsAreCaptionedHiddenAndLockedByField) {
  AddRows(2);
  grid_.Column("name").caption = "Description";
  grid_.Column("NAME").width = 2400;
  grid_.Column("FLAG").visible = false;
  grid_.Column("CODE").editable = false;
  EXPECT_EQ(grid_.ColumnOf("flag"), 3);
  EXPECT_THROW(grid_.Column("NOSUCH"), UiException);

  const ControlSnapshot c = Shown();
  EXPECT_EQ(c.captions, (std::vector<std::string>{"CODE", "Description", "FLAG"}));
  EXPECT_EQ(c.hidden, (std::vector<bool>{false, false, true}));
  EXPECT_EQ(c.read_only, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(c.widths, (std::vector<double>{0, 2400, 0}));

  const struct {
    const char* what;
    int row, col;
    const char* why;
  } refused[] = {
      {"read-only column", 1, 1, "column is read-only"},
      {"hidden column", 1, 3, "column is hidden"},
      {"row 0", 0, 2, "no such cell"},
      {"row past the last", 3, 2, "no such cell"},
      {"column past the last", 1, 4, "no such cell"},
  };
  for (const auto& r : refused) {
    const std::size_t before = desktop_.refused().size();
    user_.Cell("grdLines", CellAction::kType, r.row, r.col, "X");
    desktop_.DoEvents();
    ASSERT_EQ(desktop_.refused().size(), before + 1) << r.what;
    EXPECT_EQ(desktop_.refused().back().why, r.why) << r.what;
  }
  EXPECT_TRUE(Reasons().empty());
  EXPECT_EQ(grid_.FieldText(1, 1), Code(1));
  EXPECT_EQ(grid_.FieldText(1, 3), "0");
}

// CanEdit and ValueChanging decide what is put: a cancel puts nothing and
// leaves the cell; the text ValueChanging leaves is the one put.
TEST_F(LineGrid, EditingEventsDecideWhatIsPut) {
  AddRows(2);
  const struct {
    const char* what;
    std::function<void(Event&)> can_edit, changing;
    const char* shown;
    int puts;
  } cases[] = {
      {"no handlers", {}, {}, "Typed", 1},
      {"CanEdit cancels", [](Event& e) { e.args[2] = true; }, {}, "Line 2", 0},
      {"ValueChanging cancels", {}, [](Event& e) { e.args[4] = true; }, "Line 2", 0},
      {"ValueChanging puts the previous text back",
       {},
       [this](Event& e) { e.args[3] = grid_.FieldText(e.args[0].Int(), e.args[1].Int()); },
       "Line 2", 1},
      {"ValueChanging changes the text", {}, [](Event& e) { e.args[3] = e.args[3].Text() + "!"; },
       "Typed!", 1},
  };
  for (const auto& c : cases) {
    grid_.On(events::kCanEdit, [](Event&) {});
    grid_.On(events::kValueChanging, [](Event&) {});
    grid_.EditCell(2, 2, "Line 2");
    Reasons();
    if (c.can_edit) grid_.On(events::kCanEdit, c.can_edit);
    if (c.changing) grid_.On(events::kValueChanging, c.changing);
    user_.Cell("grdLines", CellAction::kType, 2, 2, "Typed");
    desktop_.DoEvents();
    const auto reasons = Reasons();
    EXPECT_EQ(std::count(reasons.begin(), reasons.end(), kReasonField), c.puts) << c.what;
    EXPECT_EQ(grid_.FieldText(2, 2), c.shown) << c.what;
    // What the cell shows is what the view holds.
    ASSERT_TRUE(lines_.GoToBookMark(lines_.RecordBookMark()));
    EXPECT_EQ(lines_.FieldValue("NAME").Text(), c.shown) << c.what;
  }
}

// A KeyPress handler on the current cell toggles the flag on the space bar;
// a key it sets to 0 is swallowed (the Delete key deletes nothing).
TEST_F(LineGrid, KeyPressOnTheCurrentCell) {
  AddRows(3);
  std::vector<int> keys;
  grid_.On(events::kKeyPress, [&](Event& e) {
    keys.push_back(e.args[0].Int());
    if (e.args[0].Int() == kKeySpace) {
      const int row = grid_.current_row();
      grid_.EditCell(row, 3, grid_.FieldText(row, 3) == "0" ? "1" : "0");
      e.args[0] = 0;
    } else if (e.args[0].Int() == kKeyDelete) {
      e.args[0] = 0;
    }
  });
  user_.Cell("grdLines", CellAction::kClick, 2, 3);
  user_.Key(kKeySpace, 0, "grdLines");
  desktop_.DoEvents();
  EXPECT_EQ(grid_.FieldText(2, 3), "1");
  user_.Key(kKeySpace, 0, "grdLines");
  user_.Key(kKeyDelete, 0, "grdLines");
  desktop_.DoEvents();
  EXPECT_EQ(grid_.FieldText(2, 3), "0");
  EXPECT_EQ(grid_.RowCount(), 3);
  EXPECT_EQ(keys, (std::vector<int>{kKeySpace, kKeySpace, kKeyDelete}));
}

// The space bar acts as a click on the current cell unless a KeyPress
// handler swallows it; on the blank row it does nothing.
TEST_F(LineGrid, TheSpaceBarClicksTheCurrentCellWhereNoHandlerTakesIt) {
  AddRows(3);
  grid_.Set(props::kAllowAdd, true);
  std::vector<std::string> clicks;
  grid_.On(events::kCellClick, [&](Event& e) {
    clicks.push_back(e.args[0].Text() + " " + e.args[1].Text() + " " + e.args[2].Text());
  });
  bool swallow = false;
  grid_.On(events::kKeyPress, [&](Event& e) {
    if (swallow) e.args[0] = 0;
  });
  const struct {
    const char* what;
    int row, col;  // the cell clicked before the key
    bool swallow;
    std::vector<std::string> clicks;
  } cases[] = {
      {"handler leaves the key", 2, 3, false, {"2 3 FLAG"}},
      {"another cell", 1, 2, false, {"1 2 NAME"}},
      {"handler swallows the key", 2, 3, true, {}},
      {"blank row", 4, 2, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    user_.Cell("grdLines", CellAction::kClick, c.row, c.col);
    desktop_.DoEvents();
    clicks.clear();
    swallow = c.swallow;
    user_.Key(kKeySpace, 0, "grdLines");
    desktop_.DoEvents();
    EXPECT_EQ(clicks, c.clicks);
  }
}

// With AllowAdd a blank row follows the last: typing into it starts a new
// record (reason 0) that is inserted (reason 1) when the row is left.
// The Insert key starts one too; the Delete key drops a new row unsaved.
TEST_F(LineGrid, TheBlankRowTakesANewLine) {
  AddRows(2);
  grid_.Set(props::kAllowAdd, true);
  EXPECT_EQ(grid_.RowCount(), 3);
  EXPECT_EQ(Shown().blank_row, 3);
  user_.Cell("grdLines", CellAction::kType, 3, 1, Code(7));
  user_.Cell("grdLines", CellAction::kType, 3, 2, "Seventh");
  user_.Cell("grdLines", CellAction::kClick, 1, 1);
  desktop_.DoEvents();
  std::vector<std::int32_t> moves;
  for (std::int32_t r : Reasons()) {
    if (r == kReasonInit || r == kReasonInsert) moves.push_back(r);
  }
  EXPECT_EQ(moves, (std::vector<std::int32_t>{kReasonInit, kReasonInsert}));
  ASSERT_EQ(grid_.RowCount(), 4);
  EXPECT_EQ(grid_.FieldText(3, 1), Code(7));
  EXPECT_EQ(grid_.FieldText(3, 2), "Seventh");
  EXPECT_EQ(grid_.current_row(), 1);

  // The Insert key starts a new row; Delete drops it again, nothing stored.
  user_.Key(kKeyInsert, 0, "grdLines");
  desktop_.DoEvents();
  EXPECT_EQ(grid_.new_row(), 4);
  EXPECT_EQ(grid_.RowCount(), 5);
  user_.Key(kKeyDelete, 0, "grdLines");
  desktop_.DoEvents();
  EXPECT_EQ(grid_.new_row(), 0);
  EXPECT_EQ(grid_.RowCount(), 4);
}

// The Delete key deletes the current row's record through the data
// source: a record-changing handler that cancels it keeps the row.
TEST_F(LineGrid, TheDeleteKeyGoesThroughTheDataSource) {
  AddRows(3);
  for (const bool cancel : {true, false}) {
    cancel_reason_ = cancel ? kReasonDelete : -1;
    user_.Cell("grdLines", CellAction::kClick, 2, 1);
    user_.Key(kKeyDelete, 0, "grdLines");
    desktop_.DoEvents();
    EXPECT_EQ(grid_.RowCount(), cancel ? 3 : 2) << cancel;
    EXPECT_EQ(grid_.FieldText(2, 1), cancel ? Code(2) : Code(3)) << cancel;
  }
}

// A read-only list deletes nothing on the Delete key: the record stays.
TEST_F(LineGrid, AReadOnlyListKeepsItsRowsOnTheDeleteKey) {
  AddRows(3);
  grid_.Set(props::kReadOnly, true);
  user_.Cell("grdLines", CellAction::kClick, 2, 1);
  user_.Key(kKeyDelete, 0, "grdLines");
  desktop_.DoEvents();
  EXPECT_EQ(grid_.RowCount(), 3);
  EXPECT_EQ(grid_.FieldText(2, 1), Code(2));
}

// A put the view refuses keeps the typing in the cell, raises Error and
// leaves the view's message on the session's error list; nothing is saved.
TEST_F(LineGrid, ARefusedPutKeepsTheTyping) {
  AddRows(2);
  int errors = 0;
  grid_.On(events::kError, [&](Event&) { ++errors; });
  session().errors().Clear();
  user_.Cell("grdLines", CellAction::kType, 1, 3, "not a number");
  desktop_.DoEvents();
  EXPECT_EQ(grid_.FieldText(1, 3), "not a number");
  EXPECT_EQ(errors, 1);
  EXPECT_FALSE(session().errors().empty());
  const auto reasons = Reasons();
  EXPECT_EQ(std::count(reasons.begin(), reasons.end(), kReasonUpdate), 0);
}

// The keyboard's editing: a cell opened as such (no DblClick), Tab across
// to the next cell that takes typing (on into the next row), Enter down the
// column (across on the line being added); a request that finds no cell
// still counts, naming none, so the page knows it was answered.
TEST_F(LineGrid, TheKeyboardOpensAndMovesTheEditor) {
  AddRows(2);
  grid_.Set(props::kAllowAdd, true);
  grid_.Column("CODE").editable = false;
  int dbl = 0;
  grid_.On(events::kDblClick, [&](Event&) { ++dbl; });
  bool refuse_flag = false;
  grid_.On(events::kCanEdit, [&](Event& e) {
    if (refuse_flag && e.args[3].Text() == "FLAG") e.args[2] = true;
  });
  struct Case {
    const char* what;
    CellAction action;
    int row, col;
    bool flag_refused;
    int edit_row, edit_col;  // 0: none
  };
  const Case cases[] = {
      {"a cell opened", CellAction::kEdit, 2, 2, false, 2, 2},
      {"a read-only cell refused", CellAction::kEdit, 1, 1, false, 0, 0},
      {"across in the row", CellAction::kEditAcross, 1, 2, false, 1, 3},
      {"across past a refused cell to the next row", CellAction::kEditAcross, 1, 2, true, 2, 2},
      {"across from the row's end to the next row", CellAction::kEditAcross, 1, 3, false, 2, 2},
      {"down the column", CellAction::kEditDown, 1, 3, false, 2, 3},
      {"down from the last row to the blank row", CellAction::kEditDown, 2, 2, false, 3, 2},
      {"down on the blank row goes across", CellAction::kEditDown, 3, 2, false, 3, 3},
      {"nothing down a refused column", CellAction::kEditDown, 1, 3, true, 0, 0},
  };
  for (const Case& c : cases) {
    refuse_flag = c.flag_refused;
    const int before = grid_.edit_count();
    user_.Cell("grdLines", c.action, c.row, c.col);
    desktop_.DoEvents();
    EXPECT_EQ(grid_.edit_count(), before + 1) << c.what;
    const ControlSnapshot shown = Shown();
    EXPECT_EQ(shown.edit_row, c.edit_row) << c.what;
    EXPECT_EQ(shown.edit_col, c.edit_col) << c.what;
    if (c.edit_row != 0) EXPECT_EQ(grid_.current_row(), c.edit_row) << c.what;
  }
  EXPECT_EQ(dbl, 0);
}

// Typing with a move: the put first, then the next cell opens; a value the
// field refuses keeps its cell in editing with the typed text and is said
// in the column's heading and words, never by data source or field; a new
// line typed to its end is saved when the move leaves it.
TEST_F(LineGrid, TypingWithAMoveOpensTheNextCellOrKeepsARefusedOne) {
  AddRows(2);
  grid_.Set(props::kAllowAdd, true);
  grid_.Column("FLAG").caption = "Flag";
  int errors = 0;
  grid_.On(events::kError, [&](Event&) { ++errors; });
  session().errors().Clear();

  user_.Cell("grdLines", CellAction::kTypeAcross, 1, 2, "Renamed");
  desktop_.DoEvents();
  EXPECT_EQ(grid_.FieldText(1, 2), "Renamed");
  EXPECT_EQ(Shown().edit_col, 3);

  user_.Cell("grdLines", CellAction::kTypeDown, 1, 3, "abc");
  desktop_.DoEvents();
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(grid_.FieldText(1, 3), "abc");
  ControlSnapshot shown = Shown();
  EXPECT_EQ(shown.edit_row, 1);
  EXPECT_EQ(shown.edit_col, 3);
  ASSERT_FALSE(session().errors().empty());
  const std::string said = session().errors().messages().back().text;
  EXPECT_EQ(said, "Flag: abc is not a whole number from -32768 to 32767");
  EXPECT_EQ(form_.errors().current().description, said);
  session().errors().Clear();

  // A refused value is shown as typed, not in the column's format (here
  // the screen's words for a flag), until Escape gives the record's back.
  grid_.On(events::kCellText, [](Event& e) {
    if (e.args[3].Text() == "FLAG") e.args[2] = "flag " + e.args[2].Text();
  });
  grid_.Refresh();
  const std::string stored_flag = Shown().cells[0][2];
  EXPECT_EQ(stored_flag.rfind("flag ", 0), 0u) << stored_flag;
  user_.Cell("grdLines", CellAction::kTypeDown, 1, 3, "1.5");
  desktop_.DoEvents();
  EXPECT_EQ(errors, 2);
  EXPECT_EQ(Shown().cells[0][2], "1.5");
  user_.Cell("grdLines", CellAction::kRestore, 1, 3);
  desktop_.DoEvents();
  EXPECT_EQ(Shown().cells[0][2], stored_flag);
  session().errors().Clear();

  // A new line: its code, Tab, its name, Tab, its flag and Enter; Enter at
  // the line's end saves it and opens the next blank row's first cell.
  user_.Cell("grdLines", CellAction::kTypeAcross, 3, 1, Code(7));
  desktop_.DoEvents();
  EXPECT_EQ(grid_.new_row(), 3);
  EXPECT_EQ(Shown().edit_col, 2);
  user_.Cell("grdLines", CellAction::kTypeAcross, 3, 2, "Seventh");
  user_.Cell("grdLines", CellAction::kTypeDown, 3, 3, "5");
  desktop_.DoEvents();
  EXPECT_EQ(grid_.new_row(), 0);
  EXPECT_EQ(grid_.RowCount(), 4);
  shown = Shown();
  EXPECT_EQ(shown.edit_row, 4);
  EXPECT_EQ(shown.edit_col, 1);
  EXPECT_EQ(grid_.FieldText(3, 3), "5");
  EXPECT_EQ(errors, 2);
}

// A refused value in the screen's words: the caption, the text, the rule.
TEST(FieldRefuses, SaysTheRuleInTheCaptionsWords) {
  using host::core::FieldType;
  const struct {
    host::core::FieldShape shape;
    const char* text;
    const char* said;
  } cases[] = {
      {{FieldType::kDecimal, 10, 2}, "0.00250", "Payment Amount: 0.00250 has more than 2 decimals"},
      {{FieldType::kDecimal, 10, 2}, "2,50", "Payment Amount: 2,50 is not a number"},
      {{FieldType::kDecimal, 2, 2}, "123456", "Payment Amount: 123456 is too large for the field"},
      {{FieldType::kText, 4, 0}, "ABCDE", "Payment Amount: ABCDE has more than 4 characters"},
      {{FieldType::kDate, 5, 0}, "31.12.2024", "Payment Amount: 31.12.2024 is not a date (YYYY-MM-DD or YYYYMMDD)"},
      {{FieldType::kDecimal, 10, 2}, "250", ""},
      {{FieldType::kText, 4, 0}, "ABCD", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FieldRefuses("Payment Amount", c.shape, c.text), c.said) << c.text;
  }
}

// TopRow: the snapshot carries kMaxSnapshotRows rows from it; a scroll
// outside 1..Rows is refused; selecting a row keeps it in view. A grid
// that is disabled, hidden or under a modal form takes no keys, scrolls or
// cells.
TEST_F(LineGrid, ScrollingMovesTheRowsTheSnapshotCarries) {
  AddRows(250);
  user_.Scroll("grdLines", 101);
  desktop_.DoEvents();
  ControlSnapshot c = Shown();
  EXPECT_EQ(c.top_row, 101);
  ASSERT_EQ(c.cells.size(), 100u);
  EXPECT_EQ(c.cells.front().front(), Code(101));
  EXPECT_EQ(c.cells.back().front(), Code(200));
  EXPECT_EQ(c.rows, 250);

  for (int top : {0, 251, -3}) {
    const std::size_t before = desktop_.refused().size();
    user_.Scroll("grdLines", top);
    desktop_.DoEvents();
    ASSERT_EQ(desktop_.refused().size(), before + 1) << top;
    EXPECT_EQ(desktop_.refused().back().why, "no such row") << top;
  }
  EXPECT_EQ(grid_.top_row(), 101);

  user_.Scroll("grdLines", 250);
  desktop_.DoEvents();
  EXPECT_EQ(Shown().cells.size(), 1u);
  user_.Cell("grdLines", CellAction::kClick, 30, 1);
  desktop_.DoEvents();
  EXPECT_EQ(grid_.top_row(), 30);
  grid_.SelectRow(240);
  EXPECT_EQ(grid_.top_row(), 141);

  Form& modal = desktop_.NewForm("frmModal");
  const struct {
    const char* what;
    std::function<void(bool)> set;
    const char* why;
  } states[] = {
      {"disabled", [&](bool on) { grid_.Set(props::kEnabled, !on); }, "control is disabled"},
      {"hidden", [&](bool on) { grid_.Set(props::kVisible, !on); }, "control is hidden"},
      {"under a modal form",
       [&](bool on) {
         if (on) {
           desktop_.BeginModal(modal);
         } else {
           desktop_.EndModal(modal);
         }
       },
       "not on the top modal form"},
  };
  for (const auto& s : states) {
    s.set(true);
    const std::size_t before = desktop_.refused().size();
    Input scroll;
    scroll.kind = Input::Kind::kScroll;
    scroll.form = form_.window();
    scroll.control = "grdLines";
    scroll.row = 1;
    desktop_.Post(scroll);
    Input key = scroll;
    key.kind = Input::Kind::kKey;
    key.key = kKeyDelete;
    desktop_.Post(key);
    Input cell = scroll;
    cell.kind = Input::Kind::kCell;
    cell.action = CellAction::kType;
    cell.col = 2;
    cell.text = "X";
    desktop_.Post(cell);
    desktop_.DoEvents();
    EXPECT_EQ(desktop_.refused().size(), before + 3) << s.what;
    EXPECT_EQ(desktop_.refused().back().why, s.why) << s.what;
    s.set(false);
  }
  EXPECT_EQ(grid_.top_row(), 141);
  EXPECT_EQ(grid_.RowCount(), 250);
  EXPECT_EQ(grid_.FieldText(1, 2), "Line 1");
}

// With Redraw off the grid raises no cell events and reads no rows; one
// refresh runs when it is switched on.
TEST_F(LineGrid, RedrawOffDefersTheRefresh) {
  AddRows(3);
  int cell_texts = 0;
  grid_.On(events::kCellText, [&](Event&) { ++cell_texts; });
  Shown();
  EXPECT_EQ(cell_texts, 9);
  grid_.Set(props::kRedraw, false);
  AddRows(5, 4);  // its refresh waits
  loads().clear();
  cell_texts = 0;
  EXPECT_EQ(Shown().cells.size(), 3u);
  EXPECT_EQ(grid_.RowCount(), 3);
  EXPECT_EQ(cell_texts, 0);
  EXPECT_TRUE(loads().empty());
  grid_.Set(props::kRedraw, true);
  EXPECT_EQ(grid_.RowCount(), 8);
  EXPECT_EQ(loads().size(), 8u);
  EXPECT_EQ(Shown().cells.size(), 8u);
}

// Reaching a row is one keyed read wherever it stands: each row keeps its
// record's bookmark from the load. A row whose record another user deleted
// answers not found and the rows are read again, never another record.
TEST_F(LineGrid, ReachingARowCostsTheSameWhereverItIs) {
  AddRows(10000);
  loads().clear();
  ASSERT_TRUE(grid_.SelectRow(9000));
  EXPECT_EQ(lines_.FieldValue("CODE").Text(), Code(9000));
  for (int row = 1; row <= 10000; ++row) ASSERT_TRUE(grid_.SelectRow(row)) << row;
  EXPECT_EQ(lines_.FieldValue("CODE").Text(), Code(10000));
  int most = 0;
  for (const auto& [code, n] : loads()) most = std::max(most, n);
  EXPECT_EQ(loads().size(), 10000u);
  EXPECT_LE(most, 3);

  host::client::View other;
  ASSERT_TRUE(session_->client.Open(gridview::kRotoId, &other).ok());
  ASSERT_TRUE(other.Put("CODE", Code(5)).ok());
  ASSERT_TRUE(other.Run(QM_OP_READ).ok());
  ASSERT_TRUE(other.Run(QM_OP_DELETE).ok());
  EXPECT_FALSE(grid_.SelectRow(5));
  EXPECT_EQ(grid_.RowCount(), 9999);
  EXPECT_EQ(grid_.current_row(), 0);
  ASSERT_TRUE(grid_.SelectRow(5));
  EXPECT_EQ(lines_.FieldValue("CODE").Text(), Code(6));
}

// The column's finder: BeforeFinder points it at a view and filter (or
// cancels it); the row picked is typed into the current row's cell.
TEST_F(LineGrid, TheColumnFinderTakesItsViewFromBeforeFinder) {
  AddRows(3);
  bool cancel = true;
  grid_.On(events::kBeforeFinder, [&](Event& e) {
    e.args[1] = gridview::kRotoId;
    e.args[2] = FilterEquals("CODE", Code(3));
    e.args[3] = cancel;
  });
  grid_.Column("NAME").finder.ReturnFieldIDs = {1};
  user_.Cell("grdLines", CellAction::kClick, 1, 2);
  user_.Button("grdLines", kButtonFinder);
  desktop_.DoEvents();
  EXPECT_EQ(grid_.FieldText(1, 2), "Line 1");
  cancel = false;
  user_.Button("grdLines", kButtonFinder);
  user_.Cell("lstRows", CellAction::kClick, 0);
  user_.Click("cmdSelect");
  desktop_.DoEvents();
  EXPECT_EQ(grid_.Column("NAME").finder.rows().size(), 1u);
  EXPECT_EQ(grid_.FieldText(1, 2), Code(3));
}

// Each gesture raises the grid's event with the row, the column and the
// column's field where the screens read it: clicks, the double click, the
// cell button, a right-button press, keys and the edited cell.
TEST_F(LineGrid, GesturesRaiseTheirEventsWithTheColumnsField) {
  AddRows(3);
  grid_.SetCellButton(3, "", 1);
  std::vector<std::string> raised;
  for (const char* name : {events::kCellClick, events::kDblClick, events::kCellButtonClick,
                           events::kMouseDown, events::kKeyPress, events::kCellEdited}) {
    grid_.On(name, [&raised, name](Event& e) {
      std::string line = name;
      for (const Value& v : e.args) line += " " + v.Text();
      raised.push_back(line);
    });
  }
  struct Case {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> raised;
  };
  const Case cases[] = {
      {"click", [&] { user_.Cell("grdLines", CellAction::kClick, 2, 2); },
       {"CellClick 2 2 NAME"}},
      {"double click", [&] { user_.Cell("grdLines", CellAction::kDblClick, 3, 2); },
       {"DblClick 3 2 NAME"}},
      {"cell button", [&] { user_.Cell("grdLines", CellAction::kButton, 1, 3); },
       {"CellButtonClick 1 3 FLAG"}},
      {"right click on a row", [&] { user_.Cell("grdLines", CellAction::kRightClick, 2, 1); },
       {"MouseDown 2 0 1 2"}},
      {"space bar on the current cell", [&] { user_.Key(kKeySpace, 0, "grdLines"); },
       {"KeyPress 32 0 1 CODE", "CellClick 2 1 CODE"}},
      {"typed cell", [&] { user_.Cell("grdLines", CellAction::kType, 2, 2, "Typed"); },
       {"CellEdited 2 2 NAME Typed"}},
  };
  for (const Case& c : cases) {
    raised.clear();
    c.act();
    desktop_.DoEvents();
    EXPECT_EQ(raised, c.raised) << c.what;
  }
  // The right-button press selected its row first.
  EXPECT_EQ(grid_.current_row(), 2);
  // Presses the model refuses: a column without a button, a cell outside
  // the list, a list disabled or hidden.
  const struct {
    const char* what;
    CellAction action;
    int row, col;
    std::function<void(bool)> set;
    const char* why;
  } refused[] = {
      {"button on a column without one", CellAction::kButton, 1, 2, {}, "column has no cell button"},
      {"button past the last row", CellAction::kButton, 4, 3, {}, "no such cell"},
      {"right click past the last column", CellAction::kRightClick, 1, 4, {}, "no such cell"},
      {"button on a disabled list", CellAction::kButton, 1, 3,
       [&](bool on) { grid_.Set(props::kEnabled, !on); }, "control is disabled"},
      {"right click on a hidden list", CellAction::kRightClick, 1, 1,
       [&](bool on) { grid_.Set(props::kVisible, !on); }, "control is hidden"},
  };
  for (const auto& r : refused) {
    if (r.set) r.set(true);
    raised.clear();
    const std::size_t before = desktop_.refused().size();
    user_.Cell("grdLines", r.action, r.row, r.col);
    desktop_.DoEvents();
    ASSERT_EQ(desktop_.refused().size(), before + 1) << r.what;
    EXPECT_EQ(desktop_.refused().back().why, r.why) << r.what;
    EXPECT_TRUE(raised.empty()) << r.what;
    if (r.set) r.set(false);
  }
}

// A double click raises DblClick first and then puts the cell into editing
// only where it takes typing; setting Col does the same for the current
// row. A read-only list refuses typing and writes nothing.
TEST_F(LineGrid, EditingStartsOnlyWhereTheCellTakesTyping) {
  AddRows(2);
  bool refuse = false;
  std::vector<int> order;  // 1 DblClick, 2 CanEdit
  grid_.On(events::kCanEdit, [&](Event& e) {
    EXPECT_EQ(e.args[3].Text(), "NAME");
    order.push_back(2);
    e.args[2] = refuse;
  });
  grid_.On(events::kDblClick, [&](Event&) { order.push_back(1); });
  struct Case {
    const char* what;
    bool read_only_list, read_only_column, can_edit_refuses;
    bool edits;
  };
  const Case cases[] = {
      {"editable cell", false, false, false, true},
      {"CanEdit refuses", false, false, true, false},
      {"read-only column", false, true, false, false},
      {"read-only list", true, false, false, false},
  };
  for (const Case& c : cases) {
    grid_.Set(props::kReadOnly, c.read_only_list);
    grid_.Column("NAME").editable = !c.read_only_column;
    refuse = c.can_edit_refuses;
    order.clear();
    const int before = grid_.edit_count();
    user_.Cell("grdLines", CellAction::kDblClick, 2, 2);
    desktop_.DoEvents();
    ASSERT_FALSE(order.empty()) << c.what;
    EXPECT_EQ(order.front(), 1) << c.what;  // the grid's event before editing
    EXPECT_EQ(grid_.edit_count(), before + (c.edits ? 1 : 0)) << c.what;
    desktop_.Publish();
    const ControlSnapshot shown = Shown();
    EXPECT_EQ(shown.read_only[1], c.read_only_list || c.read_only_column) << c.what;
    if (c.edits) {
      EXPECT_EQ(shown.edit_row, 2);
      EXPECT_EQ(shown.edit_col, 2);
      EXPECT_EQ(shown.edit_count, grid_.edit_count());
    }
    // The screen puts the current column into editing through Col.
    const int by_col = grid_.edit_count();
    grid_.Set(props::kCol, 2);
    EXPECT_EQ(grid_.edit_count(), by_col + (c.edits ? 1 : 0)) << c.what;

    // Typing: refused by the model in a read-only list, and nothing put
    // when the screen types through the grid itself.
    Reasons();
    const std::size_t refused_before = desktop_.refused().size();
    user_.Cell("grdLines", CellAction::kType, 2, 2, "Typed");
    desktop_.DoEvents();
    grid_.EditCell(1, 2, "Typed too");
    const auto reasons = Reasons();
    const bool puts = c.edits;
    EXPECT_EQ(std::count(reasons.begin(), reasons.end(), kReasonField), puts ? 2 : 0) << c.what;
    EXPECT_EQ(std::count(reasons.begin(), reasons.end(), kReasonUpdate), puts ? 2 : 0) << c.what;
    if (c.read_only_list) {
      ASSERT_EQ(desktop_.refused().size(), refused_before + 1);
      EXPECT_EQ(desktop_.refused().back().why, "list is read-only");
    }
    grid_.EditCell(2, 2, "Line 2");
    grid_.EditCell(1, 2, "Line 1");
  }
  grid_.Set(props::kReadOnly, false);
  EXPECT_THROW(grid_.Set(props::kCol, 4), UiException);
}

// The current cell's control: made when the current cell is drawn, once
// per cell, with CellControl (row, col, field); it holds the cell's text
// until the handler gives it a field or a value, a currency and a Refresh,
// and only then does the snapshot carry it. A blank row's cell, a hidden
// column's and one holding refused typing get none; the rows read again
// make it anew.
TEST_F(LineGrid, TheCurrentCellsControlTakesAFieldAndACurrency) {
  grid_.Bind(&lines_, {"CODE", "NAME", "FLAG", "customAMOUNT"});
  grid_.Column("customAMOUNT").computed = true;
  grid_.Set(props::kAllowAdd, true);
  AddRows(3);
  // What the handler gives the control of the computed column: a value, a
  // currency; of NAME: another field of the row, a currency or none.
  std::string amount, currency, bind;
  std::vector<std::string> made;
  grid_.On(events::kCellControl, [&](Event& e) {
    made.push_back(e.args[0].Text() + " " + e.args[1].Text() + " " + e.args[2].Text());
    CellControl& cell = grid_.cell_control();
    EXPECT_EQ(cell.row(), e.args[0].Int());
    EXPECT_EQ(cell.col(), e.args[1].Int());
    EXPECT_FALSE(cell.refreshed());
    if (e.args[2].Text() == "customAMOUNT") {
      cell.SetAmount(amount);
    } else if (e.args[2].Text() == "NAME" && !bind.empty()) {
      cell.Bind(bind);
    } else {
      return;  // the cell's text, not refreshed
    }
    cell.set_currency(currency);
    cell.Refresh();
  });
  struct Case {
    const char* what;
    int row, col;
    std::string amount, currency, bind;
    const char* made;  // the event raised, "" for none
    const char* text;  // what the control shows
    int decimals;
    bool carried;  // in the snapshot
  };
  const Case cases[] = {
      {"a computed amount in CAD", 2, 4, "1234.565", "CAD", "", "2 4 customAMOUNT", "1234.57", 2, true},
      {"the same cell drawn again", 2, 4, "9", "USD", "", "", "1234.57", 2, true},
      {"negative, half away from zero", 3, 4, "-0.005", "USD", "", "3 4 customAMOUNT", "-0.01", 2, true},
      {"no currency: as given", 1, 4, "12.3456", "", "", "1 4 customAMOUNT", "12.3456", -1, true},
      {"a field of the row, no currency", 1, 2, "", "", "CODE", "1 2 NAME", "000001", -1, true},
      {"not answered: the cell's text", 2, 1, "", "", "", "2 1 CODE", "000002", -1, false},
      {"the blank row", 4, 2, "", "", "", "", "", -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    amount = c.amount;
    currency = c.currency;
    bind = c.bind;
    made.clear();
    user_.Cell("grdLines", CellAction::kClick, c.row, c.col);
    desktop_.DoEvents();
    const ControlSnapshot shown = Shown();
    EXPECT_EQ(made, std::vector<std::string>(*c.made ? 1 : 0, c.made));
    const CellControl& cell = grid_.cell_control();
    EXPECT_EQ(cell.row(), c.row == grid_.blank_row() ? 0 : c.row);
    EXPECT_EQ(cell.text(), c.text);
    EXPECT_EQ(cell.decimals(), c.decimals);
    EXPECT_EQ(shown.control_row, c.carried ? c.row : 0);
    EXPECT_EQ(shown.control_col, c.carried ? c.col : 0);
    EXPECT_EQ(shown.control_text, c.carried ? c.text : "");
  }
  // A currency on a field that holds no amount, or one the company lacks,
  // is refused; the control keeps its text and is not carried.
  for (const auto& [field, code] : std::vector<std::pair<std::string, std::string>>{
           {"NAME", "CAD"}, {"", "XXX"}}) {
    grid_.Cell(CellAction::kClick, 1, 1, {});
    Shown();
    CellControl& cell = grid_.cell_control();
    if (field.empty()) cell.SetAmount("5");
    else cell.Bind(field);
    cell.set_currency(code);
    EXPECT_THROW(cell.Refresh(), UiException) << field << " " << code;
    EXPECT_EQ(cell.text(), "000001");
    EXPECT_EQ(Shown().control_row, 0);
  }
  // Editing starts from the control: the snapshot names it at the cell in
  // editing. A value the field refuses keeps its cell in editing with no
  // control; the rows read again drop it.
  bind = "CODE";
  currency.clear();
  user_.Cell("grdLines", CellAction::kDblClick, 3, 2);
  desktop_.DoEvents();
  ControlSnapshot shown = Shown();
  EXPECT_EQ(shown.edit_row, 3);
  EXPECT_EQ(shown.control_row, 3);
  EXPECT_EQ(shown.control_col, 2);
  EXPECT_EQ(shown.control_text, "000003");
  user_.Cell("grdLines", CellAction::kClick, 2, 3);
  user_.Cell("grdLines", CellAction::kTypeAcross, 2, 3, "x");
  desktop_.DoEvents();
  EXPECT_EQ(Shown().control_row, 0);
  EXPECT_EQ(grid_.cell_control().row(), 0);
  grid_.Refresh();
  EXPECT_EQ(grid_.cell_control().row(), 0);
  EXPECT_EQ(Shown().control_row, 0);
}

// The list's bookmark member: a bookmark the data source gave at row
// 40,000 of 50,000 is reached again with one read; one no row holds
// changes nothing. ClearRows empties the list without a read; the data
// source counts a filter's records under a key order.
TEST_F(LineGrid, BookmarksCountsAndClearing) {
  AddRows(50000);
  ASSERT_TRUE(grid_.SelectRow(40000));
  const Value mark = lines_.RecordBookMark();
  ASSERT_TRUE(grid_.SelectRow(7));
  loads().clear();
  ASSERT_TRUE(grid_.GoToBookMark(mark));
  EXPECT_EQ(grid_.current_row(), 40000);
  EXPECT_EQ(lines_.FieldValue("CODE").Text(), Code(40000));
  EXPECT_EQ(loads().size(), 1u);
  EXPECT_EQ(loads()[Code(40000)], 1);
  loads().clear();
  EXPECT_FALSE(grid_.GoToBookMark(Value("not a bookmark")));
  EXPECT_EQ(grid_.current_row(), 40000);
  EXPECT_TRUE(loads().empty());

  struct Count {
    std::string filter;
    std::int32_t order;
    std::int32_t count;
  };
  const Count counts[] = {
      {"", 0, 50000},
      {"CODE <= " + host::db::FilterQuote(Code(40000)), 0, 40000},
      {"NAME = " + host::db::FilterQuote("Line 7"), 0, 1},
      {"NAME = " + host::db::FilterQuote("none"), 0, 0},
  };
  for (const Count& c : counts) {
    EXPECT_EQ(lines_.FilterCount(c.filter, c.order), c.count) << c.filter;
  }
  // The current record stays.
  EXPECT_EQ(lines_.FieldValue("CODE").Text(), Code(40000));

  EXPECT_FALSE(grid_.Empty());
  loads().clear();
  grid_.ClearRows();
  EXPECT_TRUE(grid_.Empty());
  EXPECT_EQ(grid_.RowCount(), 0);
  EXPECT_EQ(grid_.current_row(), 0);
  EXPECT_TRUE(loads().empty());
  EXPECT_FALSE(grid_.GoToBookMark(mark));
}

// Reading on from a bookmark's key: under each order and filter, from each
// record of the browse, wherever the data source stood before (a keyed
// read of another record), the record after it is read with one load and
// the walk fetches on from there; the count up to a bookmark is its record
// number. Key 1 (FLAG, then CODE) has the condition span two segments
// unless the filter fixes FLAG; the descending browses read on downwards.
TEST_F(LineGrid, ReadingOnFromABookmarkSeeksPastItsKey) {
  {
    host::client::View v;
    ASSERT_TRUE(session_->client.Open(gridview::kRotoId, &v).ok());
    for (int i = 1; i <= 30; ++i) {
      ASSERT_TRUE(v.Run(QM_OP_INIT).ok());
      ASSERT_TRUE(v.Put("CODE", Code(i)).ok());
      ASSERT_TRUE(v.Put("NAME", "Line " + std::to_string(i)).ok());
      ASSERT_TRUE(v.Put("FLAG", std::to_string(i % 3)).ok());
      ASSERT_TRUE(v.Run(QM_OP_INSERT).ok());
    }
  }
  const struct {
    std::int32_t order;
    std::string filter;
    bool ascending;
    int records;
  } cases[] = {
      {0, "", true, 30},
      {0, "", false, 30},
      {0, "CODE >= " + host::db::FilterQuote(Code(10)), true, 21},
      {0, "NAME != " + host::db::FilterQuote("Line 12"), true, 29},
      {1, "", true, 30},
      {1, "", false, 30},
      {1, "FLAG = 1", true, 10},
      {1, "FLAG = 2", false, 10},
      {1, "FLAG >= 1 AND CODE < " + host::db::FilterQuote(Code(20)), true, 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.order) + " " + c.filter + (c.ascending ? " up" : " down"));
    lines_.Set(props::kOrder, c.order);
    lines_.Browse(c.filter, c.ascending);
    std::vector<std::string> codes;
    std::vector<Value> marks;
    for (bool more = lines_.GoTop(); more; more = lines_.GoNext()) {
      codes.push_back(lines_.FieldValue("CODE").Text());
      marks.push_back(lines_.RecordBookMark());
    }
    ASSERT_EQ(static_cast<int>(codes.size()), c.records);
    for (std::size_t k = 0; k < codes.size(); ++k) {
      const int number = static_cast<int>(k) + 1;
      EXPECT_EQ(lines_.CountToBookMark(marks[k]), number) << codes[k];
      ASSERT_TRUE(lines_.GoToBookMark(marks[codes.size() - 1 - k]));
      loads().clear();
      if (k + 1 == codes.size()) {
        EXPECT_FALSE(lines_.GoPastBookMark(marks[k], number));
        continue;
      }
      ASSERT_TRUE(lines_.GoPastBookMark(marks[k], number)) << codes[k];
      EXPECT_EQ(lines_.FieldValue("CODE").Text(), codes[k + 1]);
      EXPECT_EQ(lines_.RecordNumber(), number + 1);
      // The seek reads from the bookmark's key on, never from the top: under
      // key 0 the bookmark's record, the next and one read ahead; under key
      // 1, where the bookmark ends its FLAG, at most that FLAG's records
      // (ten) and the next FLAG's first.
      EXPECT_LE(loads().size(), c.order == 0 ? 3u : 12u) << codes[k];
      EXPECT_LE(loads()[codes[k + 1]], 2) << codes[k];
      if (k + 2 < codes.size()) {
        ASSERT_TRUE(lines_.GoNext());
        EXPECT_EQ(lines_.FieldValue("CODE").Text(), codes[k + 2]);
      }
    }
  }
  // Reading on past the browse's last record under key 1 ends there; a
  // record another user added after it since (a FLAG above) is read on to.
  lines_.Set(props::kOrder, 1);
  lines_.Browse("", true);
  std::vector<Value> marks;
  for (bool more = lines_.GoTop(); more; more = lines_.GoNext())
    marks.push_back(lines_.RecordBookMark());
  ASSERT_EQ(marks.size(), 30u);
  ASSERT_TRUE(lines_.GoPastBookMark(marks[28], 29));
  EXPECT_EQ(lines_.FieldValue("CODE").Text(), Code(29));
  EXPECT_FALSE(lines_.GoNext());
  {
    host::client::View v;
    ASSERT_TRUE(session_->client.Open(gridview::kRotoId, &v).ok());
    ASSERT_TRUE(v.Run(QM_OP_INIT).ok());
    ASSERT_TRUE(v.Put("CODE", Code(31)).ok());
    ASSERT_TRUE(v.Put("FLAG", "3").ok());
    ASSERT_TRUE(v.Run(QM_OP_INSERT).ok());
  }
  ASSERT_TRUE(lines_.GoPastBookMark(marks[28], 29));
  ASSERT_TRUE(lines_.GoNext());
  EXPECT_EQ(lines_.FieldValue("CODE").Text(), Code(31));

  lines_.Set(props::kOrder, 0);
  lines_.Browse("", true);
  ASSERT_TRUE(lines_.GoTop());
  EXPECT_EQ(lines_.CountToBookMark(Value("not a bookmark")), -1);
  EXPECT_THROW(lines_.GoPastBookMark(Value("not a bookmark"), 1), UiException);
  const struct {
    std::int32_t order;
    bool unique;
  } keys[] = {{0, true}, {1, true}, {2, false}};
  for (const auto& k : keys) EXPECT_EQ(lines_.KeyIsUnique(k.order), k.unique) << k.order;
}

// A grid opens by reading its first page, not every row, and counts the
// rest; scrolling to the end reads each further row once, and selecting a
// row far on reads on to it from the last row read. Under a key whose
// values repeat the browse is read whole (there is no key to read on from).
TEST_F(LineGrid, OpeningAndScrollingReadTheRowsShown) {
  AddRows(10000);
  EXPECT_EQ(grid_.RowCount(), 10000);
  EXPECT_LE(loads().size(), 110u);
  EXPECT_EQ(Shown().cells.back().front(), Code(100));
  for (int top = 101; top <= 10000; top += 100) {
    user_.Scroll("grdLines", top);
    desktop_.DoEvents();
    ASSERT_EQ(Shown().cells.front().front(), Code(top));
  }
  EXPECT_EQ(Shown().cells.back().front(), Code(10000));
  EXPECT_EQ(loads().size(), 10000u);
  int most = 0;
  for (const auto& [code, n] : loads()) most = std::max(most, n);
  EXPECT_LE(most, 2);

  grid_.Refresh();
  loads().clear();
  ASSERT_TRUE(grid_.SelectRow(7000));
  EXPECT_EQ(lines_.FieldValue("CODE").Text(), Code(7000));
  // Rows 101 to 7300 (the row and three pages), read on from row 100.
  EXPECT_LE(loads().size(), 7300u - 100u + 1u);
  EXPECT_GE(loads().size(), 6700u);
  ASSERT_TRUE(grid_.SelectRow(9500));
  ASSERT_TRUE(grid_.SelectRow(2));
  EXPECT_EQ(lines_.FieldValue("CODE").Text(), Code(2));

  lines_.Set(props::kOrder, 2);
  lines_.Browse("", true);
  loads().clear();
  grid_.Refresh();
  EXPECT_EQ(loads().size(), 10000u);
  EXPECT_EQ(grid_.RowCount(), 10000);
}

// The grid reads its rows without events, and a control bound to the same
// data source is told once the reads end: it shows the record the data
// source stands on afterwards (the last row read, or the row selected).
TEST_F(LineGrid, AControlOnTheGridsDataSourceShowsItsRecordOnceTheRowsAreRead) {
  auto& code = form_.Make<FieldEditControl>("fecCODE", kNoIndex, nullptr);
  code.Bind(&lines_, "CODE");
  const auto shown = [&] { return code.Get(props::kText).Text(); };
  AddRows(300);
  EXPECT_EQ(shown(), Code(100));
  ASSERT_TRUE(grid_.ScrollTo(201));
  EXPECT_EQ(shown(), Code(300));
  ASSERT_TRUE(grid_.SelectRow(5));
  EXPECT_EQ(shown(), Code(5));
  grid_.RefreshAtEnd();
  EXPECT_EQ(grid_.current_row(), 300);
  EXPECT_EQ(shown(), Code(300));
  ASSERT_TRUE(grid_.ScrollTo(1));
  EXPECT_EQ(shown(), Code(300));
  EXPECT_EQ(lines_.FieldValue("CODE").Text(), Code(300));
}

// The first page shows before the browse is counted: the snapshot carries
// the rows read and says more follow; the count comes when the desktop is
// idle (or when code asks for it) and the snapshot then shows it. A browse
// read to its end within the first page needs no count.
TEST_F(LineGrid, TheFirstPageShowsBeforeTheCount) {
  AddRows(1000);
  ControlSnapshot first = Shown();
  EXPECT_TRUE(first.counting);
  EXPECT_EQ(first.rows, 100);
  EXPECT_EQ(first.cells.size(), 100u);
  EXPECT_EQ(first.cells.back().front(), Code(100));
  desktop_.DoEvents();
  ControlSnapshot counted = Shown();
  EXPECT_FALSE(counted.counting);
  EXPECT_EQ(counted.rows, 1000);

  grid_.Refresh();
  EXPECT_TRUE(grid_.counting());
  EXPECT_EQ(grid_.Get(props::kRows).Int(), 1000);
  EXPECT_FALSE(grid_.counting());
  grid_.Refresh();
  EXPECT_EQ(grid_.RowCount(), 1000);
  EXPECT_FALSE(Shown().counting);

  lines_.Browse("CODE <= " + host::db::FilterQuote(Code(40)), true);
  grid_.Refresh();
  EXPECT_FALSE(grid_.counting());
  EXPECT_EQ(Shown().rows, 40);
}

// A grid that takes new lines (AllowAdd) shows its first page before the
// count too: its blank row follows rows not yet counted, so the snapshot
// names none until the count, which comes when the desktop is idle once
// the form has started (a screen's open sequence runs DoEvents on its way).
// A page read to the browse's end knows its blank row at once.
TEST_F(LineGrid, TheBlankRowWaitsForTheCount) {
  AddRows(1000);
  grid_.Set(props::kAllowAdd, true);
  {
    const Desktop::Start start(desktop_, form_);
    grid_.Refresh();
    desktop_.DoEvents();
    EXPECT_TRUE(grid_.counting()) << "counted while the form was starting";
  }
  const ControlSnapshot first = Shown();
  EXPECT_TRUE(first.counting);
  EXPECT_EQ(first.blank_row, 0);
  EXPECT_EQ(first.cells.size(), 100u);
  EXPECT_TRUE(grid_.counting());
  desktop_.DoEvents();
  const ControlSnapshot counted = Shown();
  EXPECT_FALSE(counted.counting);
  EXPECT_EQ(counted.blank_row, 1001);

  lines_.Browse("CODE <= " + host::db::FilterQuote(Code(40)), true);
  grid_.Refresh();
  const ControlSnapshot whole = Shown();
  EXPECT_FALSE(whole.counting);
  EXPECT_EQ(whole.blank_row, 41);
  EXPECT_EQ(whole.cells.size(), 41u);
}

// A list that opens on a record far on (its last, as a list of batches
// opens on the newest): GoBottom is one fetch the other way, and selecting
// the record reads its page back and on from its key, not every row before
// it. Scrolling up reads back a few pages at a time, each row once; a row
// further back than that reads the rows again from the top.
TEST_F(LineGrid, ARecordFarOnIsReadWithItsPageAlone) {
  AddRows(5000);
  loads().clear();
  ASSERT_TRUE(lines_.GoBottom());
  EXPECT_EQ(lines_.FieldValue("CODE").Text(), Code(5000));
  EXPECT_LE(loads().size(), 2u);
  const Value last = lines_.RecordBookMark();
  EXPECT_EQ(lines_.RecordNumber(), 5000);
  ASSERT_TRUE(lines_.GoBottom());
  ASSERT_TRUE(lines_.GoPrev());
  EXPECT_EQ(lines_.FieldValue("CODE").Text(), Code(4999));
  // After the last record a fetch starts at the top, as after a walk.
  ASSERT_TRUE(lines_.GoBottom());
  ASSERT_TRUE(lines_.Fetch());
  EXPECT_EQ(lines_.FieldValue("CODE").Text(), Code(1));

  loads().clear();
  ASSERT_TRUE(grid_.GoToBookMark(last));
  EXPECT_EQ(grid_.current_row(), 5000);
  EXPECT_EQ(lines_.FieldValue("CODE").Text(), Code(5000));
  EXPECT_LE(loads().size(), 110u);
  ControlSnapshot shown = Shown();
  EXPECT_EQ(shown.rows, 5000);
  EXPECT_EQ(shown.top_row, 4901);
  EXPECT_EQ(shown.cells.front().front(), Code(4901));
  EXPECT_EQ(shown.cells.back().front(), Code(5000));
  for (int top = 4801; top >= 3001; top -= 100) {
    user_.Scroll("grdLines", top);
    desktop_.DoEvents();
    ASSERT_EQ(Shown().cells.front().front(), Code(top));
    ASSERT_EQ(Shown().cells.back().front(), Code(top + 99));
  }
  // Each row read once or twice; the current row's record is read again
  // after each read back, as the data source stays on it.
  int most = 0;
  for (const auto& [code, n] : loads()) {
    if (code != Code(5000)) most = std::max(most, n);
  }
  EXPECT_LE(most, 2);
  EXPECT_LE(loads().size(), 2400u);
  EXPECT_EQ(lines_.FieldValue("CODE").Text(), Code(5000));

  // A record in the middle, then the top: read again from the top.
  ASSERT_TRUE(lines_.GoToRecordNumber(2000));
  ASSERT_TRUE(grid_.GoToBookMark(lines_.RecordBookMark()));
  EXPECT_EQ(grid_.current_row(), 2000);
  EXPECT_EQ(grid_.FieldText(2050, 1), Code(2050));
  EXPECT_EQ(grid_.FieldText(1950, 1), Code(1950));
  EXPECT_EQ(grid_.FieldText(1, 1), Code(1));
  EXPECT_EQ(grid_.FieldText(4321, 1), Code(4321));
  EXPECT_EQ(grid_.RowCount(), 5000);

  // Records removed before the rows read: the page read back shows the
  // records there are, in order, up to the rows read; reaching the top
  // reads the rows again from there, numbering the records there are.
  ASSERT_TRUE(grid_.GoToBookMark(last));
  host::client::View other;
  ASSERT_TRUE(session_->client.Open(gridview::kRotoId, &other).ok());
  for (int gone : {4850, 4851}) {
    ASSERT_TRUE(other.Put("CODE", Code(gone)).ok());
    ASSERT_TRUE(other.Run(QM_OP_READ).ok());
    ASSERT_TRUE(other.Run(QM_OP_DELETE).ok());
  }
  ASSERT_TRUE(grid_.ScrollTo(4801));
  const std::vector<std::vector<std::string>> page = Shown().cells;
  ASSERT_EQ(page.size(), 100u);
  EXPECT_EQ(page.back().front(), Code(4900));
  for (std::size_t i = 1; i < page.size(); ++i) {
    EXPECT_LT(page[i - 1].front(), page[i].front());
    EXPECT_NE(page[i].front(), Code(4850));
    EXPECT_NE(page[i].front(), Code(4851));
  }
  ASSERT_TRUE(grid_.ScrollTo(1));
  EXPECT_EQ(grid_.FieldText(1, 1), Code(1));
  EXPECT_EQ(grid_.FieldText(4850, 1), Code(4852));
  ASSERT_TRUE(grid_.ScrollTo(4901));
  EXPECT_EQ(grid_.RowCount(), 4998);
}

// A list that opens on its last record reads that page from the end: one
// count numbers it, the last record is one fetch the other way and the page
// before it is read back from its key, so the rows before are not read and
// no count is left for the idle desktop. The last row is current (its
// record the data source's, RowChanged raised); scrolling up reads back from
// there, and a record another user added shows once the rows are read
// again. Off while Redraw is off, it runs when Redraw comes back on; under a
// key that repeats its values the browse is read whole and its last row
// selected. An empty browse selects nothing.
TEST_F(LineGrid, OpeningOnTheLastRowReadsItsPageFromTheEnd) {
  AddRows(5000);
  std::vector<int> changed;
  grid_.On(events::kRowChanged, [&](Event& e) { changed.push_back(e.args[0].Int()); });
  grid_.Set(props::kRedraw, false);
  grid_.RefreshAtEnd();
  loads().clear();
  grid_.Set(props::kRedraw, true);
  EXPECT_FALSE(grid_.counting());
  EXPECT_LE(loads().size(), 101u);
  EXPECT_EQ(loads().count(Code(1)), 0u);
  EXPECT_EQ(loads().count(Code(4900)), 0u);
  EXPECT_EQ(changed, std::vector<int>{5000});
  EXPECT_EQ(grid_.current_row(), 5000);
  EXPECT_EQ(lines_.FieldValue("CODE").Text(), Code(5000));
  ControlSnapshot shown = Shown();
  EXPECT_FALSE(shown.counting);
  EXPECT_EQ(shown.rows, 5000);
  EXPECT_EQ(shown.row, 5000);
  EXPECT_EQ(shown.top_row, 4901);
  ASSERT_EQ(shown.cells.size(), 100u);
  EXPECT_EQ(shown.cells.front().front(), Code(4901));
  EXPECT_EQ(shown.cells.back().front(), Code(5000));
  EXPECT_EQ(loads().size(), 100u);

  user_.Scroll("grdLines", 4801);
  desktop_.DoEvents();
  EXPECT_EQ(Shown().cells.front().front(), Code(4801));
  EXPECT_EQ(Shown().cells.back().front(), Code(4900));
  EXPECT_EQ(grid_.FieldText(1, 1), Code(1));
  EXPECT_EQ(grid_.RowCount(), 5000);

  host::client::View other;
  ASSERT_TRUE(session_->client.Open(gridview::kRotoId, &other).ok());
  ASSERT_TRUE(other.Run(QM_OP_INIT).ok());
  ASSERT_TRUE(other.Put("CODE", Code(5001)).ok());
  ASSERT_TRUE(other.Run(QM_OP_INSERT).ok());
  grid_.RefreshAtEnd();
  EXPECT_EQ(grid_.RowCount(), 5001);
  EXPECT_EQ(grid_.current_row(), 5001);
  EXPECT_EQ(grid_.FieldText(5000, 1), Code(5000));
  EXPECT_EQ(lines_.FieldValue("CODE").Text(), Code(5001));

  lines_.Browse("CODE <= " + host::db::FilterQuote(Code(40)), true);
  grid_.RefreshAtEnd();
  EXPECT_EQ(grid_.RowCount(), 40);
  EXPECT_EQ(grid_.current_row(), 40);
  EXPECT_EQ(grid_.FieldText(1, 1), Code(1));

  lines_.Set(props::kOrder, 2);
  lines_.Browse("", true);
  loads().clear();
  grid_.RefreshAtEnd();
  EXPECT_EQ(loads().size(), 5001u);
  EXPECT_EQ(grid_.RowCount(), 5001);
  EXPECT_EQ(grid_.current_row(), 5001);

  lines_.Set(props::kOrder, 0);
  lines_.Browse("CODE > " + host::db::FilterQuote(Code(9000)), true);
  changed.clear();
  grid_.RefreshAtEnd();
  EXPECT_EQ(grid_.RowCount(), 0);
  EXPECT_EQ(grid_.current_row(), 0);
  EXPECT_TRUE(changed.empty());
}

// A list that opens on its last page without the count shows that page at
// once, whatever the browse holds: the page read from the end, numbered from
// 1 and marked as counting. The idle desktop's count numbers it as it is:
// the rows, the place and the current row move with their records. A click
// the page aimed at a row of the snapshot from before the count reaches
// that row's record by its new number; a click on the new snapshot is taken
// as it is; scrolling back to the top leaves the selected row's record the
// data source's. A browse shorter than a page is every record and counts
// nothing.
TEST_F(LineGrid, OpeningOnTheLastPageBeforeItsCountKeepsWhatTheUserAimedAt) {
  AddRows(5000);
  std::vector<int> changed;
  grid_.On(events::kRowChanged, [&](Event& e) { changed.push_back(e.args[0].Int()); });
  loads().clear();
  grid_.RefreshAtEndCountedLater();
  EXPECT_LE(loads().size(), 101u);
  EXPECT_EQ(loads().count(Code(4900)), 0u);
  EXPECT_TRUE(grid_.counting());
  EXPECT_EQ(lines_.FieldValue("CODE").Text(), Code(5000));
  const ControlSnapshot before = Shown();
  const std::uint64_t seen = desktop_.snapshot()->revision;
  EXPECT_TRUE(before.counting);
  EXPECT_EQ(before.rows, 100);
  EXPECT_EQ(before.row, 100);
  EXPECT_EQ(before.top_row, 1);
  ASSERT_EQ(before.cells.size(), 100u);
  EXPECT_EQ(before.cells.front().front(), Code(4901));
  EXPECT_EQ(before.cells.back().front(), Code(5000));

  desktop_.DoEvents();  // idle: the count numbers the page
  const ControlSnapshot after = Shown();
  EXPECT_FALSE(after.counting);
  EXPECT_EQ(after.rows, 5000);
  EXPECT_EQ(after.row, 5000);
  EXPECT_EQ(after.top_row, 4901);
  EXPECT_EQ(after.cells.front().front(), Code(4901));

  // Aimed at row 10 of the snapshot before the count: Code(4910).
  Input stale;
  stale.kind = Input::Kind::kCell;
  stale.control = "grdLines";
  stale.action = CellAction::kClick;
  stale.row = 10;
  stale.col = 1;
  stale.revision = seen;
  desktop_.Post(stale);
  desktop_.DoEvents();
  EXPECT_EQ(grid_.current_row(), 4910);
  EXPECT_EQ(lines_.FieldValue("CODE").Text(), Code(4910));
  stale.row = 4950;
  stale.revision = desktop_.snapshot()->revision;
  desktop_.Post(stale);
  desktop_.DoEvents();
  EXPECT_EQ(grid_.current_row(), 4950);
  EXPECT_EQ(lines_.FieldValue("CODE").Text(), Code(4950));
  EXPECT_EQ(changed.back(), 4950);
  // Scrolled to the top, far from the rows read: the selected row's record
  // stays the data source's (what the screen's buttons act on).
  ASSERT_TRUE(grid_.ScrollTo(1));
  EXPECT_EQ(grid_.current_row(), 4950);
  EXPECT_EQ(lines_.FieldValue("CODE").Text(), Code(4950));
  ASSERT_TRUE(grid_.ScrollTo(2501));  // on from the top, the selected row still not read
  EXPECT_EQ(lines_.FieldValue("CODE").Text(), Code(4950));
  EXPECT_EQ(Shown().cells.front().front(), Code(2501));
  EXPECT_EQ(grid_.FieldText(1, 1), Code(1));

  lines_.Browse("CODE <= " + host::db::FilterQuote(Code(40)), true);
  grid_.RefreshAtEndCountedLater();
  EXPECT_FALSE(grid_.counting());
  EXPECT_EQ(Shown().rows, 40);
  EXPECT_EQ(grid_.current_row(), 40);
}

// Rows another user adds, changes or removes beyond the rows read show when their
// page is read; the user's place (top row, current row and its record)
// and what was typed stay. A browse that gives fewer rows than it counted
// shows the rows there are.
TEST_F(LineGrid, RowsChangedUnderTheGridShowOnTheirPage) {
  AddRows(1000);
  user_.Scroll("grdLines", 101);
  user_.Cell("grdLines", CellAction::kType, 120, 2, "Typed here");
  desktop_.DoEvents();
  ASSERT_EQ(grid_.FieldText(120, 2), "Typed here");

  host::client::View other;
  ASSERT_TRUE(session_->client.Open(gridview::kRotoId, &other).ok());
  ASSERT_TRUE(other.Run(QM_OP_INIT).ok());
  ASSERT_TRUE(other.Put("CODE", Code(600) + "A").ok());
  ASSERT_TRUE(other.Put("NAME", "Added").ok());
  ASSERT_TRUE(other.Run(QM_OP_INSERT).ok());
  ASSERT_TRUE(other.Put("CODE", Code(650)).ok());
  ASSERT_TRUE(other.Run(QM_OP_READ).ok());
  ASSERT_TRUE(other.Put("NAME", "Changed").ok());
  ASSERT_TRUE(other.Run(QM_OP_UPDATE).ok());
  for (int gone : {700, 995, 996, 997, 998, 999, 1000}) {
    ASSERT_TRUE(other.Put("CODE", Code(gone)).ok());
    ASSERT_TRUE(other.Run(QM_OP_READ).ok());
    ASSERT_TRUE(other.Run(QM_OP_DELETE).ok());
  }

  ASSERT_TRUE(grid_.ScrollTo(501));
  EXPECT_EQ(grid_.FieldText(600, 1), Code(600));
  EXPECT_EQ(grid_.FieldText(601, 1), Code(600) + "A");
  EXPECT_EQ(grid_.FieldText(601, 2), "Added");
  EXPECT_EQ(grid_.FieldText(651, 2), "Changed");
  EXPECT_EQ(grid_.FieldText(701, 1), Code(701));
  EXPECT_EQ(grid_.top_row(), 501);
  EXPECT_EQ(grid_.current_row(), 120);
  EXPECT_EQ(grid_.FieldText(120, 2), "Typed here");
  EXPECT_EQ(lines_.FieldValue("CODE").Text(), Code(120));

  user_.Scroll("grdLines", 901);
  desktop_.DoEvents();
  const ControlSnapshot shown = Shown();
  EXPECT_EQ(shown.rows, 994);
  EXPECT_EQ(shown.cells.back().front(), Code(994));
  EXPECT_EQ(grid_.RowCount(), 994);
  EXPECT_EQ(grid_.current_row(), 120);
  EXPECT_EQ(lines_.FieldValue("CODE").Text(), Code(120));

  // A new row takes the rows' end, every row read first; what is typed into
  // it stays while the grid scrolls.
  grid_.Refresh();
  grid_.Set(props::kAllowAdd, true);
  user_.Cell("grdLines", CellAction::kType, grid_.blank_row(), 1, Code(5000));
  desktop_.DoEvents();
  EXPECT_EQ(grid_.new_row(), 995);
  user_.Scroll("grdLines", 1);
  user_.Scroll("grdLines", 950);
  desktop_.DoEvents();
  EXPECT_EQ(grid_.FieldText(995, 1), Code(5000));
  EXPECT_EQ(lines_.FieldValue("CODE").Text(), Code(5000));
}

// The data source's switches and members as the screens use them, and
// what an inactive one answers: the framework's error, never a crash.
TEST_F(LineGrid, StoredSwitchesAndMembersOfAnInactiveDataSource) {
  EXPECT_TRUE(lines_.Get(props::kSwitch246).Bool());
  lines_.Set(props::kSwitch246, false);
  lines_.Set(props::kSystemAccess, 1);
  EXPECT_FALSE(lines_.Get(props::kSwitch246).Bool());
  EXPECT_EQ(lines_.Get(props::kSystemAccess).Int(), 1);
  EXPECT_FALSE(grid_.Get(props::kSwitch73).Bool());
  grid_.Set(props::kSwitch73, true);
  EXPECT_TRUE(grid_.Get(props::kSwitch73).Bool());

  EXPECT_THROW(lines_.FilterCount("", 7), UiException);  // no such key order
  DataSource& idle = form_.Make<DataSource>("dsIdle", kNoIndex, nullptr);
  idle.Set(props::kViewID, gridview::kRotoId);
  const struct {
    const char* what;
    std::function<void()> call;
  } calls[] = {
      {"FilterCount", [&] { idle.FilterCount("", 0); }},
      {"FieldAt", [&] { idle.FieldAt(0); }},
      {"GoToBookMark", [&] { idle.GoToBookMark(Value("x")); }},
  };
  for (const auto& c : calls) {
    try {
      c.call();
      ADD_FAILURE() << c.what << " raised nothing";
    } catch (const UiException& e) {
      EXPECT_EQ(e.error().number, kErrInvalidCall) << c.what;
    }
  }
  // A list over it reads nothing and answers False.
  ViewGrid& list = form_.Make<ViewGrid>("grdIdle", kNoIndex, nullptr);
  list.Bind(&idle, {"CODE"});
  list.Refresh();
  EXPECT_TRUE(list.Empty());
  EXPECT_FALSE(list.GoToBookMark(Value("x")));
}

// The finder opening: BeforeFinder names the column's field, and what the
// handler gives the finder (view, filter, initial key) is what it opens
// with, titled by the column's heading; a cancel keeps it shut.
TEST_F(LineGrid, TheFinderOpensWithWhatTheHandlerGave) {
  AddRows(5);
  grid_.Column("NAME").caption = "Line name";
  std::string title;
  std::vector<std::string> fields;
  bool cancel = false;
  grid_.On(events::kBeforeFinder, [&](Event& e) {
    fields.push_back(e.args[4].Text());
    e.args[1] = gridview::kRotoId;
    e.args[2] = "CODE >= " + host::db::FilterQuote(Code(2));
    e.args[3] = cancel;
    Finder& f = grid_.Column(e.args[4].Text()).finder;
    f.DisplayFieldIDs = {1, 2};
    f.ReturnFieldIDs = {2};
    f.InitKeyType = 1;
    f.InitKeyValue = {Value(Code(4))};
    f.Order = 0;
  });
  user_.Cell("grdLines", CellAction::kClick, 1, 2);
  for (const bool c : {true, false}) {
    cancel = c;
    user_.Button("grdLines", kButtonFinder);
    if (!c) {
      user_.Call([&] { title = desktop_.top_modal()->Get("Caption").Text(); });
      user_.Click("cmdCancel");
    }
    desktop_.DoEvents();
  }
  const Finder& finder = grid_.Column("NAME").finder;
  EXPECT_EQ(title, "Line name");
  EXPECT_TRUE(finder.Caption.empty());  // the heading lent, not kept
  EXPECT_EQ(fields, (std::vector<std::string>{"NAME", "NAME"}));
  ASSERT_EQ(finder.rows().size(), 4u);  // the filter's rows: 2 to 5
  EXPECT_EQ(finder.rows().front(), Code(2) + " | Line 2");
  EXPECT_EQ(finder.start_row(), 2);  // the initial key's row
  EXPECT_EQ(grid_.FieldText(1, 2), "Line 1");  // cancelled: nothing typed
}

}  // namespace
