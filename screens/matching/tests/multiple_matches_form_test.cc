// The Multiple Matches form frmMTM through the UI model with the scripted
// user, on a group made in the matching editor: its totals and columns,
// the variance line chosen, the reference of the variance line, a group
// of zero, read-only use, and the editor opening it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/matching/matching_rules.h"
#include "screens/matching/multiple_matches_form.h"
#include "statement_matching_desk.h"

namespace screens::matching {
namespace {

using namespace testing;

class MultipleMatches : public MatchingEditorTest {
 protected:
  void SetUp() override {
    MatchingEditorTest::SetUp();
    UseCompany("posted.db");
  }
  // generic.csv's lines; group 5 made of the lines `lines` and the
  // transactions `transactions` (by reference) in the editor.
  std::unique_ptr<StatementMatchingScreen> Group(std::initializer_list<const char*> lines,
                                                 std::initializer_list<const char*> transactions) {
    auto s = GroupReadyBank();
    WithEditor(*s, [&](MatchingEditor& e) {
      // Choosing this mode asks a question, which the queued Yes answers; both inputs run in
      // DoEvents.
      user_.Click("OptMode", 1, e.form().window());
      user_.Click("APP_Yes_Button");
      desktop_.DoEvents();
      // Each line is looked up again by its reference, so it does not matter if a click changes
      // the rows. A reference the grid lacks is passed over without a failure here and shows only
      // in the row counts or totals a test checks.
      for (const char* reference : lines) {
        ui::ViewGrid& g = e.lines();
        for (int row = 1; row <= g.RowCount(); ++row) {
          if (TrimBlanks(g.FieldText(row, g.ColumnOf("REFERENCE"))) != reference) continue;
          user_.Cell("avlcQMRIMP", ui::CellAction::kClick, row, g.ColumnOf("SWUSED"), {},
                     e.form().window());
          desktop_.DoEvents();
          break;
        }
      }
      for (const char* reference : transactions) {
        ui::ViewGrid& g = e.transactions();
        for (int row = 1; row <= g.RowCount(); ++row) {
          // Trimmed before comparing, since cash book references are stored with leading blanks:
          // the script that takes 1002 out of its group has to spell them.
          if (TrimBlanks(g.FieldText(row, g.ColumnOf("REFERENCE"))) != reference) continue;
          user_.Cell("avlcQMTRHD", ui::CellAction::kClick, row, 1, {}, e.form().window());
          desktop_.DoEvents();
          break;
        }
      }
    });
    return s;
  }
  // The form over group `group`, shown without waiting.
  void WithForm(StatementMatchingScreen& s, std::int32_t group, bool read_only,
                const std::function<void(MultipleMatchesForm&)>& body) {
    // The form lives only for this call, so the body must not keep it. If Load fails, the
    // assertion leaves just this helper: the body is skipped and the calling test goes on.
    MultipleMatchesForm f(s, read_only);
    ASSERT_TRUE(f.Load());
    // The order matters: the group number tells FetchMTM what to read, and the totals belong to
    // the group fetched.
    f.CurrentMTMUniquifier = group;
    f.FetchMTM(true);
    f.ShowGroupTotals();
    f.form().Show(false, &s.control());
    body(f);
  }
  // Signs on afresh, so the value is the stored one and not what the form's own view holds.
  // "(none)" comes back when the line is not found, which keeps that apart from a blank field.
  std::string LineOf(const std::string& reference, const char* field) {
    auto on = host::testing::SignOnTo(path_, "ADMIN");
    host::client::View v;
    std::string text = "(none)";
    if (on->client.Open("QM0042", &v).ok() &&
        v.Browse("BANKCODE = \"TDBANK\" AND REFERENCE = \"" + reference + "\"", true).ok() &&
        v.Run(QM_OP_FETCH).ok())
      v.Get(field, &text);
    return TrimBlanks(text);
  }
  static std::string Caption(MultipleMatchesForm& f, const char* label) {
    return f.form().Item(label).Get(ui::props::kCaption).Text();
  }
  static bool Shown(MultipleMatchesForm& f, const char* label) {
    return f.form().Item(label).Get(ui::props::kVisible).Bool();
  }
  // Rows count from 1, so 0 means the reference is not in the grid.
  int Row(ui::ViewGrid& g, const std::string& reference) {
    for (int row = 1; row <= g.RowCount(); ++row)
      if (TrimBlanks(g.FieldText(row, g.ColumnOf("REFERENCE"))) == reference) return row;
    return 0;
  }
  // The column is found by its field, so the tests do not depend on the grid's column order. The
  // events run before this returns, so a check of the stored line may follow at once.
  void FormCell(MultipleMatchesForm& f, ui::CellAction action, int row, const char* field,
                const std::string& text = {}) {
    user_.Cell("avlcQMRIMP", action, row, f.lines().ColumnOf(field), text, f.form().window());
    desktop_.DoEvents();
  }
};

TEST_F(MultipleMatches, TheVarianceLineAndItsReference) {
  auto s = Group({"00042", "DEP-9"}, {"1001"});
  WithForm(*s, 5, false, [&](MultipleMatchesForm& f) {
    ASSERT_EQ(f.lines().RowCount(), 2);
    ASSERT_EQ(f.transactions().RowCount(), 1);
    // 174.50 + 2,500.00 against 250.00.
    EXPECT_EQ(Caption(f, "lblStatementTotal"), "2,674.50");
    EXPECT_EQ(Caption(f, "lblQuillmarkTotal"), "250.00");
    EXPECT_TRUE(Shown(f, "lblVarianceAmount"));
    EXPECT_EQ(Caption(f, "lblVarianceAmount"), "2,424.50");
    EXPECT_EQ(f.form().Item("lblVarianceAmount").Get(ui::props::kForeColor).Int(), kCellBlack);
    EXPECT_TRUE(f.lines().Column("SWMTMERROR").visible);
    // Which of the two lines carries the flag is not fixed here: the test asks the stored line and
    // names the other after it.
    const std::string flagged = LineOf("00042", "SWMTMERROR") == "1" ? "00042" : "DEP-9";
    const std::string other = flagged == "00042" ? "DEP-9" : "00042";
    ASSERT_EQ(LineOf(other, "SWMTMERROR"), "0");
    {
      SCOPED_TRACE("the variance line's reference: only the group's transactions");
      // Errors are counted, not read: typing 1002, a transaction outside group 5, must add at
      // least one.
      const auto before = user_.errors_shown().size();
      FormCell(f, ui::CellAction::kType, Row(f.lines(), flagged), "QMREF", "1002");
      EXPECT_GT(user_.errors_shown().size(), before);
      EXPECT_EQ(LineOf(flagged, "QMREF"), "");
      FormCell(f, ui::CellAction::kType, Row(f.lines(), flagged), "QMREF", "1001");
      EXPECT_EQ(LineOf(flagged, "QMREF"), "1001");
      EXPECT_TRUE(f.DataChanged);
      // The other line's reference is not typed.
      FormCell(f, ui::CellAction::kType, Row(f.lines(), other), "QMREF", "1001");
      EXPECT_EQ(LineOf(other, "QMREF"), "");
    }
    {
      SCOPED_TRACE("a new variance line takes the reference; exactly one line keeps the flag");
      // Builds on the block before, which left 1001 on the flagged line. One click on the other
      // line moves flag and reference together and leaves SWFORBATCH set there.
      FormCell(f, ui::CellAction::kClick, Row(f.lines(), other), "SWMTMERROR");
      EXPECT_EQ(LineOf(other, "SWMTMERROR"), "1");
      EXPECT_EQ(LineOf(other, "SWFORBATCH"), "1");
      EXPECT_EQ(LineOf(other, "QMREF"), "1001");
      EXPECT_EQ(LineOf(flagged, "SWMTMERROR"), "0");
      EXPECT_EQ(LineOf(flagged, "QMREF"), "");
    }
  });
  {
    SCOPED_TRACE("read only: a click changes nothing");
    const std::string before = LineOf("00042", "SWMTMERROR");
    WithForm(*s, 5, true, [&](MultipleMatchesForm& f) {
      FormCell(f, ui::CellAction::kClick, Row(f.lines(), "00042"), "SWMTMERROR");
    });
    EXPECT_EQ(LineOf("00042", "SWMTMERROR"), before);
  }
  {
    SCOPED_TRACE("group 0: two empty grids");
    WithForm(*s, 0, false, [&](MultipleMatchesForm& f) {
      EXPECT_TRUE(f.lines().Empty());
      EXPECT_TRUE(f.transactions().Empty());
    });
  }
}

TEST_F(MultipleMatches, EqualTotalsHideTheVarianceAndANegativeOneIsRed) {
  auto s = Group({"00042"}, {"1001", "1002"});
  WithForm(*s, 5, false, [&](MultipleMatchesForm& f) {
    EXPECT_EQ(Caption(f, "lblStatementTotal"), "174.50");
    EXPECT_FALSE(Shown(f, "lblVarianceAmount"));
    EXPECT_FALSE(Shown(f, "lblVariance_cap"));
    EXPECT_FALSE(f.lines().Column("SWMTMERROR").visible);
    EXPECT_EQ(f.transactions().CellText(Row(f.transactions(), "1002"),
                                        f.transactions().ColumnOf("BANKAMOUNT")),
              "-75.50");
    EXPECT_EQ(f.transactions().Format(Row(f.transactions(), "1002"),
                                      f.transactions().ColumnOf("BANKAMOUNT")).fore,
              kCellRed);
  });
  // One transaction out: the group's cash book total above its lines'.
  Script("open t QM0018\nbrowse t \"REFERENCE = \\\"        1002\\\"\"\nfetch t\nput t ZQMTMUNIQ 0\n"
         "put t SWUSED 0\nupdate t\nexpect 0\nopen g QM0070\nput g BANKCODE TDBANK\nput g UNIQUIFIER 5\n"
         "read g\nput g QMAMOUNT 250\nupdate g\nexpect 0\npost g\nexpect 0\n");
  // The script changed stored records, so a new form is built over the group. With 1002 gone the
  // cash book side is 250.00, and 174.50 - 250.00 gives -75.50: the variance and the flag column
  // come back.
  WithForm(*s, 5, false, [&](MultipleMatchesForm& f) {
    EXPECT_TRUE(Shown(f, "lblVarianceAmount"));
    EXPECT_EQ(Caption(f, "lblVarianceAmount"), "-75.50");
    EXPECT_EQ(f.form().Item("lblVarianceAmount").Get(ui::props::kForeColor).Int(), kCellRed);
    EXPECT_TRUE(f.lines().Column("SWMTMERROR").visible);
  });
}

// The editor opens the form from a line's group number and takes back
// the group it was left on.
TEST_F(MultipleMatches, TheEditorOpensItOnTheLinesGroup) {
  auto s = Group({"00042"}, {"1001"});
  WithEditor(*s, [&](MatchingEditor& e) {
    ASSERT_TRUE(loaded_);
    ui::ViewGrid& g = e.lines();
    int row = 0;
    for (int r = 1; r <= g.RowCount(); ++r)
      if (TrimBlanks(g.FieldText(r, g.ColumnOf("REFERENCE"))) == "00042") row = r;
    // Stops here if the line is missing, as row 0 is no line to click.
    ASSERT_NE(row, 0);
    std::string shown;
    int lines = -1;
    // The click, the look at the form and the Close are queued before DoEvents. The form opens
    // modally, so its inputs have to be waiting already; the test gets control back only after the
    // form has closed.
    user_.Cell("avlcQMRIMP", ui::CellAction::kClick, row, g.ColumnOf("MTMUNIQ"), {}, e.form().window());
    user_.Call([&] {
      ui::Form* f = desktop_.top_modal();
      // With no form open, the name and the count keep their starting values, so the checks below
      // fail instead of the test crashing.
      if (f == nullptr) return;
      shown = f->name();
      lines = dynamic_cast<ui::ViewGrid&>(f->Item("avlcQMRIMP")).RowCount();
    });
    user_.Click("APP_Close_Button");
    desktop_.DoEvents();
    EXPECT_EQ(shown, "frmMTM");
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(e.multiple_match_group(), 5);
  });
}

// The editor shown modally (as the desktop shows it): the group grid's
// number opens the form over it, on top of the modal stack.
TEST_F(MultipleMatches, TheGroupGridOpensItOverTheModalEditor) {
  // A statement line alone makes the group; the form opens without a transaction in it.
  auto s = Group({"00042"}, {});
  std::string top;
  std::size_t depth = 0;
  s->show_editor = nullptr;  // the desktop's own: the editor shown modally
  user_.Click("APP_Plin_Button", ui::kNoIndex, s->control().window());
  // From here the inputs name no window, since the editor opens only once the queue runs.
  user_.Click("OptMode", 1);
  user_.Cell("avlcQMRIMPMM", ui::CellAction::kClick, 1, 1);
  user_.Call([&] {
    if (desktop_.top_modal() != nullptr) top = desktop_.top_modal()->name();
    depth = desktop_.modal_stack().size();
  });
  // The first Close shuts the form on top, the second the editor under it. Both must be queued, or
  // DoEvents would wait on an open modal window.
  user_.Click("APP_Close_Button");
  user_.Click("APP_Close_Button");
  desktop_.DoEvents();
  EXPECT_EQ(top, "frmMTM");
  EXPECT_EQ(depth, 2u);
}

}  // namespace
}  // namespace screens::matching
