// The reversal dialog of the Bank Reconciliation screen through the UI
// model with the scripted user, on the sample company set up and its
// transactions posted by the reversal view's own script (TDBANK, period
// March 2026): one entry with its reason and question, a range with its
// bounds, Go and its choices, and a reversal refused while an adjustment
// batch is generated.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/services/lock_table.h"
#include "host/testing/company.h"
#include "host/testing/shell.h"
#include "reconciliation_fixture.h"

namespace screens::reconciliation {
namespace {

namespace ui = host::ui;
using host::testing::Shell;
using host::testing::ShellQuote;
using testing::AnswerAfter;
using testing::Step;
using testing::Tap;
using testing::Then;
using testing::Typed;

constexpr char kAdjustmentMarker[] = "SAMLTDQMADJBTCHGEN";

class Reversals : public testing::ReconciliationDialogs {
 protected:
  Reversals() { session_date_ = host::core::Date{20260302}; }
  void MakeCompanyData() override {
    for (const char* script : {"/modules/sample/setup.qms",
                               "/views/transactions/tests/reversal/posted.qms"}) {
      const auto run = Shell(ShellQuote(QM_PROGRAM) + " run " +
                             ShellQuote(std::string(QM_SOURCE_DIR) + script) + " --company " +
                             ShellQuote(company_.path()) + " --date 2026-03-02 --user ADMIN");
      ASSERT_EQ(run.exit, 0) << script << "\n" << run.output;
    }
  }
  // Reverse... of the pop-up menu on the row of `reference`, then the steps.
  void Reverse(ReconciliationScreen& s, const std::string& reference, const std::vector<Step>& steps) {
    user_.Cell("avlcQMTRHD", ui::CellAction::kRightClick, RowOf(s, reference), 1, {},
               s.control().window());
    Dialog(s, "GE_Reverse", steps);
  }
  ui::Control& On(const char* control, int index) {
    ui::Form& f = *desktop_.top_modal();
    return index == ui::kNoIndex ? f.Item(control) : f.Item(control, index);
  }
  // A field of the dialog's reversal record as the view holds it.
  std::string Held(const char* field) {
    std::string text;
    dynamic_cast<ui::DataSource&>(On("dsQMTRANR", ui::kNoIndex)).view().Get(field, &text);
    return text;
  }
  std::string Box(const char* control, int index = ui::kNoIndex) {
    return On(control, index).Get(ui::props::kText).Text();
  }
  bool Usable(const char* control, int index = ui::kNoIndex) {
    const ui::Control& c = On(control, index);
    return c.EffectiveEnabled() && c.EffectiveVisible();
  }
  bool Visible(const char* control) {
    return desktop_.top_modal()->Item(control).EffectiveVisible();
  }
  std::string Status(ReconciliationScreen& s, const std::string& reference) {
    const int row = RowOf(s, reference);
    return row == 0 ? "-" : s.grid().CellText(row, s.grid().ColumnOf("RECONCILED"));
  }
  std::string CurrentReference(ReconciliationScreen& s) {
    std::string r = s.grid().CellText(s.grid().current_row(), s.grid().ColumnOf("REFERENCE"));
    return host::core::TrimmedBlanksBothEnds(r);
  }
};

// One entry: the reason proposed, an empty reason keeps Reverse off, a
// reason allows it; the question names the entry; the report is 22389; the
// grid shows it reversed and stays on it.
TEST_F(Reversals, OneEntryIsReversedWithItsReason) {
  auto s = OpenBankNamed("TDBANK");
  user_.AnswerBox(ui::kAnswerYes);
  const auto shown = Shown().size();
  const auto asked = user_.boxes_asked().size();
  std::string caption;
  bool list_hidden = false, range_hidden = false, off_without_reason = false, on_with_reason = false;
  Reverse(*s, "R200",
         {Then([&] {
            caption = desktop_.top_modal()->Get(ui::props::kCaption).Text();
            list_hidden = !Visible("avlcQMTRANR_SELECT") && !Visible("frameToggleReverse") &&
                          !Visible("fecQMTRANR_TOTREV");
            range_hidden = !Visible("fecQMTRANR_REFFROM") && !Visible("cmdGo");
          }),
          Typed("fecQMTRANR_REASON", 0, ""),
          Then([&] { off_without_reason = !Usable("App_Reverse_Button"); }),
          Typed("fecQMTRANR_REASON", 0, "Posted twice"),
          Then([&] { on_with_reason = Usable("App_Reverse_Button"); }),
          Tap("App_Reverse_Button")});
  EXPECT_EQ(caption, "Reverse Entry - TD operating account ");
  EXPECT_TRUE(list_hidden);
  EXPECT_TRUE(range_hidden);
  EXPECT_TRUE(off_without_reason);
  EXPECT_TRUE(on_with_reason);
  EXPECT_EQ(AskedSince(asked),
            std::vector<std::string>{"Are you sure you want to reverse Reference/Cheque R200?"});
  // The view refuses the empty reason.
  EXPECT_EQ(ShownSince(shown), (std::vector<std::string>{"Enter a reason for the reversal.",
                                                         "Successfully reversed 1 entry."}));
  EXPECT_EQ(desktop_.top_modal(), nullptr);
  EXPECT_EQ(Status(*s, "R200"), "R");
  EXPECT_EQ(CurrentReference(*s), "R200");
  EXPECT_EQ(user_.unused_answers(), 0u);
  s->CloseUIApp();
}

// A range: the bounds proposed, a typed number right-aligned in 12, Go
// with nothing found proposing the whole range again (a bank without
// entries); then the two deposits of a range chosen and reversed, each
// receipt an entry.
TEST_F(Reversals, ARangeIsChosenAndReversed) {
  {
    auto s = OpenBankNamed("USBANK");
    std::vector<std::string> bounds;
    bool switch_fixed = false;
    Dialog(*s, "QM2_RANGEREV",
           {Then([&] {
              bounds = {Held("REFFROM"), Held("REFTO"), Box("fecQMTRANR_DATEFM", 0),
                        Box("fecQMTRANR_DATETO", 1)};
              switch_fixed = !On("fecQMTRANR_SWRANGE", ui::kNoIndex).Get(ui::props::kEnabled).Bool();
            }),
            Typed("fecQMTRANR_REFFROM", ui::kNoIndex, "45"),
            Typed("fecQMTRANR_REFTO", ui::kNoIndex, "ZZZZZZZZZZZZ"),
            Then([&] { bounds.push_back(Held("REFFROM")); }),
            Typed("fecQMTRANR_REFFROM", ui::kNoIndex, ""),
            Tap("cmdGo"),
            Then([&] {
              bounds.push_back(Held("REFFROM"));
              bounds.push_back(Held("REFTO"));
            }),
            Tap("APP_Close_Button")});
    // (The view gives a reference of blanks as an empty text.)
    EXPECT_EQ(bounds, (std::vector<std::string>{"", "ZZZZZZZZZZZZ", "2026-03-01", "2026-03-31",
                                                "          45", "", "ZZZZZZZZZZZZ"}));
    EXPECT_TRUE(switch_fixed);
    s->CloseUIApp();
  }
  auto s = OpenBankNamed("TDBANK");
  user_.AnswerBox(ui::kAnswerYes);
  const auto shown = Shown().size();
  const auto asked = user_.boxes_asked().size();
  bool off_before_choice = false, on_after_choice = false;
  int found = -1;
  Dialog(*s, "QM2_RANGEREV",
         {Typed("fecQMTRANR_REFFROM", ui::kNoIndex, "DA0000000001"),
          Typed("fecQMTRANR_REFTO", ui::kNoIndex, "DB0000000002"),
          Tap("cmdGo"),
          Typed("fecQMTRANR_REASON", 0, "Returned"),
          Then([&] {
            found = dynamic_cast<ui::ViewGrid&>(On("avlcQMTRANR_SELECT", ui::kNoIndex)).RowCount();
            off_before_choice = !Usable("App_Reverse_Button");
          }),
          Tap("optToggleReverse", 0),
          Then([&] { on_after_choice = Usable("App_Reverse_Button"); }),
          Tap("App_Reverse_Button")});
  EXPECT_EQ(found, 2);
  EXPECT_TRUE(off_before_choice);
  EXPECT_TRUE(on_after_choice);
  EXPECT_EQ(AskedSince(asked),
            std::vector<std::string>{"Are you sure you want to reverse the selected range?"});
  EXPECT_EQ(ShownSince(shown), std::vector<std::string>{"Successfully reversed 5 entries. "});
  for (const char* r : {"DA0000000001", "DB0000000002"}) EXPECT_EQ(Status(*s, r), "R") << r;
  EXPECT_EQ(user_.unused_answers(), 0u);
  s->CloseUIApp();
}

// A reversal date before the transaction or outside the fiscal calendar:
// the view's message, nothing reversed, the dialog stays.
TEST_F(Reversals, ARefusedReversalDateReversesNothing) {
  for (const char* date : {"2026-02-01", "2031-01-15"}) {
    SCOPED_TRACE(date);
    auto s = OpenBankNamed("TDBANK");
    const auto shown = Shown().size();
    std::string open, held;
    Reverse(*s, "R100",
            {Typed("fecQMTRANR_REVDATE", ui::kNoIndex, date),
             Typed("fecQMTRANR_REASON", 0, "Cheque returned"),
             Then([&] {
               open = desktop_.top_modal()->name();
               held = Held("REVDATE");
             }),
             Tap("APP_Close_Button")});
    EXPECT_EQ(open, "frmRvse");
    EXPECT_NE(held, date);
    EXPECT_GT(Shown().size(), shown);
    EXPECT_EQ(Status(*s, "R100"), "");
    s->CloseUIApp();
  }
}

// While an adjustment batch is generated the reversal is refused with
// 21354; Retry, once it is done, reverses and reports once.
TEST_F(Reversals, AGenerationRunningIsWaitedForWithRetry) {
  auto s = OpenBankNamed("TDBANK");
  auto adjusting = host::testing::SignOnTo(company_.path(), "ADMIN");
  ASSERT_EQ(adjusting->on->session().locks()->Lock(kAdjustmentMarker), 0);
  const std::string busy = "An adjustment batch is being generated. Please wait until it is complete.";
  const std::string question = "Are you sure you want to reverse Reference/Cheque R100?";
  for (int answer : {ui::kAnswerYes, ui::kAnswerRetry, ui::kAnswerYes}) user_.AnswerBox(answer);
  const auto shown = Shown().size();
  const auto asked = user_.boxes_asked().size();
  {
    AnswerAfter release(desktop_, user_, busy,
                        [&] { adjusting->on->session().locks()->Unlock(kAdjustmentMarker); });
    Reverse(*s, "R100",
            {Typed("fecQMTRANR_REASON", 0, "Cheque returned"), Tap("App_Reverse_Button")});
  }
  EXPECT_EQ(AskedSince(asked), (std::vector<std::string>{question, busy, question}));
  EXPECT_EQ(ShownSince(shown), std::vector<std::string>{"Successfully reversed 1 entry."});
  EXPECT_EQ(Status(*s, "R100"), "R");
  EXPECT_EQ(user_.unused_answers(), 0u);
  s->CloseUIApp();
}

}  // namespace
}  // namespace screens::reconciliation
