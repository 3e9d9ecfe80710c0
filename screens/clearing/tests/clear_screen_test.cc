// The Clear screen QM3100 through the UI model with the scripted user, on
// the sample company with banks of their own periods and day counts: its
// start-up under the clearing and posting locks, the proposals of the bank
// list, the list's switches and dates, tab 1's numbers, and the run on the
// real clearing view.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <tuple>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "screens/clearing/clear_screen.h"
#include "host/ui/field_edit.h"
#include "clearing_desk.h"

namespace screens::clearing {
namespace {

namespace ui = host::ui;
namespace rt = screens::reconciliation::testing;

// Banks by code order: their period starts and day counts (empty: none).
struct BankRow {
  const char* code;
  const char* start;
  const char* days;          // HISTDAYS
  const char* history_days;  // HISTTBDAYS
};
constexpr BankRow kBanks[] = {
    {"B1989", "1989-03-01", "0", "0"},
    {"B2000", "2000-06-01", "9999", "9999"},
    {"B2024", "2024-01-01", "365", "730"},
    {"NOHIST", "2024-03-01", "30", "0"},
    {"Q\"B", "2024-03-01", "30", "0"},
};

class ClearScreenTest : public testing::ClearingDesk<ClearScreen> {
 protected:
  void SetUp() override {
    std::vector<std::pair<std::string, rt::Fields>> banks;
    for (const BankRow& b : kBanks)
      banks.push_back({b.code, {{"DATEPDSTRT", b.start}, {"HISTDAYS", b.days},
                                {"HISTTBDAYS", b.history_days}}});
    AddBanks(banks);
  }

  // The screen on a desktop of its own (`desk` names another desktop of
  // the same user).
  std::unique_ptr<ClearScreen> Open(const std::string& desk = {}, bool expect_open = true) {
    return OpenScreen("AccpacQM3100", desk, expect_open, [this](ClearScreen& s) {
      s.wait_pause = [this] {
        if (on_wait) on_wait();
      };
    });
  }

  void Type(ClearScreen& s, const std::string& control, const std::string& text) {
    user_.Type(control, text, ui::kNoIndex, s.control().window());
    desktop_.DoEvents();
  }
  std::vector<std::string> ShownMessages() const {
    std::vector<std::string> out;
    for (const auto& list : user_.errors_shown())
      for (const auto& m : list) out.push_back(m.text);
    return out;
  }
  bool MessageShown(const std::string& part) const {
    for (const std::string& m : ShownMessages())
      if (m.find(part) != std::string::npos) return true;
    return false;
  }

  std::function<void()> on_wait;
};

// ---- The range's texts

// The same range in other letters or with trailing blanks is the same;
// a range not loaded yet never is; quotes and backslashes stay values.
TEST(ClearingRange, RangesCompareWithoutCaseAndQuoteTheirCodes) {
  struct Case {
    const char *from, *to, *last_from, *last_to;
    bool same;
  };
  for (const Case& c : {Case{"b1989", "tdbank", "B1989", "TDBANK", true},
                        Case{"B1989  ", "TDBANK", "B1989", "TDBANK  ", true},
                        Case{"B1989", "TDBANK", "", "", false},
                        Case{"B1989", "USBANK", "B1989", "TDBANK", false}}) {
    SCOPED_TRACE(std::string(c.from) + ".." + c.to);
    EXPECT_EQ(SameRange(c.from, c.to, c.last_from, c.last_to), c.same);
  }
  EXPECT_EQ(BankRangeFilter("A\"B", "C\\D"),
            "(BANKCODE >= \"A\\\"B\" AND BANKCODE <= \"C\\\\D\")");
}

// ---- Start-up

// One clearing at a time: while another desktop's screen holds the
// clearing lock the screen says so and closes; a posting run holding
// "QMPOST" shows the waiting form, whose Close closes the screen.
TEST_F(ClearScreenTest, StartUpWaitsForTheClearingAndPostingLocks) {
  {
    auto holder = Open("holder");
    auto refused = Open({}, false);
    EXPECT_TRUE(MessageShown("This function is being used by another user."));
    holder->CloseUIApp();
    auto again = Open();
    again->CloseUIApp();
  }
  {
    auto poster = host::testing::SignOnTo(company_.path(), "ADMIN");
    host::client::View v;
    ASSERT_TRUE(poster->client.Open("QM0092", &v).ok());
    ASSERT_TRUE(v.Put("PROCESSCMD", "14").ok() && v.Run(QM_OP_PROCESS).ok());
    int passes = 0;
    on_wait = [&] {
      if (++passes == 1) user_.Click("APP_Close_Button");  // on the waiting form
    };
    auto s = Open({}, false);
    EXPECT_GE(passes, 1);
    on_wait = nullptr;
    // Its clearing lock went with it.
    ASSERT_TRUE(v.Put("PROCESSCMD", "12").ok());
    EXPECT_TRUE(v.Run(QM_OP_PROCESS).ok());
    ASSERT_TRUE(v.Put("PROCESSCMD", "13").ok());
    EXPECT_TRUE(v.Run(QM_OP_PROCESS).ok());
  }
}

// A desktop process holding the screen killed outright: its session and
// locks go with it, and another desktop opens the screen at once.
TEST_F(ClearScreenTest, AKilledHolderLeavesTheScreenFree) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    auto s = Open("child");
    const char ok = s->UIAppIsOpen() ? '1' : '0';
    (void)!::write(ready[1], &ok, 1);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(ok, '1');
  Open({}, false)->CloseUIApp();  // held by the child
  ASSERT_EQ(::kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  auto s = Open();
  s->CloseUIApp();
}

// ---- The bank list

// Each bank of the full range is proposed for clearing with its dates from
// its period start and day counts, written into its record.
TEST_F(ClearScreenTest, BanksAreProposedByTheirPeriodAndDayCounts) {
  struct Case {
    const char* bank;
    const char* until;
    const char* history_until;
  };
  auto s = Open();
  for (const Case& c : {Case{"B2024", "2023-12-31", "2022-01-01"},
                        Case{"B2000", "1990-01-01", "1990-01-01"},
                        Case{"B1989", "1989-02-28", "1989-02-28"}}) {
    SCOPED_TRACE(c.bank);
    EXPECT_EQ(Shown(*s, c.bank, "DATEUNTIL"), c.until);
    EXPECT_EQ(Shown(*s, c.bank, "DATEHUNTIL"), c.history_until);
    EXPECT_EQ(Stored(c.bank, "DATEUNTIL"), c.until);
    EXPECT_EQ(Stored(c.bank, "DATEHUNTIL"), c.history_until);
    EXPECT_EQ(Stored(c.bank, "CLEARBANK"), "1");
    EXPECT_EQ(Stored(c.bank, "CLEARHIST"), "0");
  }
  EXPECT_EQ(Shown(*s, "B2024", "DATEPDSTRT"), "2024-01-01");
  EXPECT_EQ(s->control().Item("frameRange").Get(ui::props::kCaption).Text(), "Bank Range to Clear");
  EXPECT_EQ(s->list().Column("DATEHUNTIL").caption, "Clear History Until Date");
  EXPECT_EQ(s->control().Item("SSTab1").items(),
            (std::vector<std::string>{"Transactions and History", "Audit Lists And Batches"}));
  EXPECT_TRUE(Usable(*s, framework::kSaveButton));
  // The warning stands out; the range and the numbers make nothing new.
  EXPECT_TRUE(s->control().Item("lblWarning2").font()->bold);
  for (const char* box : {"fecQMCLRE_BANKFROM", "fecQMCLRE_BANKTO", "fecQMCLRE_THRPJNLSEQ",
                          "fecQMCLRE_THRPERRSEQ", "fecQMCLRE_THRBATCHID"}) {
    auto& fe = static_cast<ui::FieldEditControl&>(s->control().Item(box));
    EXPECT_TRUE(fe.finder_button() && !fe.new_button()) << box;
  }
  s->CloseUIApp();
}

// The range: the same banks in other letters do not reload the list (a
// date changed in the list stays); a range without banks disables Clear,
// and a range with banks enables it again; a code holding a quote selects
// only itself.
TEST_F(ClearScreenTest, TheRangeReloadsOnlyForOtherBanks) {
  auto s = Open();
  Cell(*s, ui::CellAction::kType, "B2024", "DATEUNTIL", "2023-06-30");
  ASSERT_EQ(Shown(*s, "B2024", "DATEUNTIL"), "2023-06-30");
  Type(*s, "fecQMCLRE_BANKFROM", "b1989");
  EXPECT_EQ(Shown(*s, "B2024", "DATEUNTIL"), "2023-06-30");
  Type(*s, "fecQMCLRE_BANKFROM", "TDBANK");
  Type(*s, "fecQMCLRE_BANKTO", "B2000");
  EXPECT_EQ(s->list().RowCount(), 0);
  EXPECT_FALSE(Usable(*s, framework::kSaveButton));
  Type(*s, "fecQMCLRE_BANKFROM", "B2000");
  Type(*s, "fecQMCLRE_BANKTO", "B2024");
  EXPECT_EQ(s->list().RowCount(), 2);
  EXPECT_TRUE(Usable(*s, framework::kSaveButton));
  // Reloaded: the proposal again.
  EXPECT_EQ(Shown(*s, "B2024", "DATEUNTIL"), "2023-12-31");
  // A code holding a quote selects only itself.
  Type(*s, "fecQMCLRE_BANKFROM", "Q\"B");
  Type(*s, "fecQMCLRE_BANKTO", "Q\"B");
  ASSERT_EQ(s->list().RowCount(), 1);
  EXPECT_EQ(RowOf(*s, "Q\"B"), 1);
  s->CloseUIApp();
}

// A click toggles a switch, and a key other than the space bar before the
// click keeps it; a date cell emptied gets its date back.
TEST_F(ClearScreenTest, SwitchesToggleByClickAndEmptiedDatesComeBack) {
  auto s = Open();
  for (const char* field : {"CLEARBANK", "CLEARHIST"}) {
    SCOPED_TRACE(field);
    const std::string before = Shown(*s, "B2000", field);
    Cell(*s, ui::CellAction::kClick, "B2000", field);
    const std::string toggled = Shown(*s, "B2000", field);
    EXPECT_NE(toggled, before);
    EXPECT_EQ(Stored("B2000", field), before == "Yes" ? "0" : "1");
    user_.Key('A', 0, "avlcQMCLRE", s->control().window());
    desktop_.DoEvents();
    Cell(*s, ui::CellAction::kClick, "B2000", field);
    EXPECT_EQ(Shown(*s, "B2000", field), toggled);
    Cell(*s, ui::CellAction::kClick, "B2000", field);
    EXPECT_EQ(Shown(*s, "B2000", field), before);
  }
  for (const char* field : {"DATEUNTIL", "DATEHUNTIL"}) {
    SCOPED_TRACE(field);
    const std::string before = Shown(*s, "B2024", field);
    Cell(*s, ui::CellAction::kType, "B2024", field, "");
    EXPECT_EQ(Shown(*s, "B2024", field), before);
    EXPECT_EQ(Stored("B2024", field), before);
  }
  s->CloseUIApp();
}

// Tab 1: without a posting journal, error or finished batch the number
// shows 0 (or "000000") and the switch is disabled; the register switches
// follow theirs.
TEST_F(ClearScreenTest, AuditListSwitchesOfferTheLastNumbers) {
  auto s = Open();
  user_.Cell("SSTab1", ui::CellAction::kClick, 1, 0, {}, s->control().window());
  desktop_.DoEvents();
  EXPECT_FALSE(Usable(*s, "avlcQMCLRE"));
  EXPECT_EQ(s->control().Item("fecQMCLRE_CLEARPJNL").Get(ui::props::kCaption).Text(),
            "Clear Posting Journals Through Sequence");
  for (const auto& [clear, number, none] :
       {std::tuple{"CLEARPJNL", "THRPJNLSEQ", "0"}, std::tuple{"CLEARPERR", "THRPERRSEQ", "0"},
        std::tuple{"CLEARBATCH", "THRBATCHID", "000000"}}) {
    SCOPED_TRACE(clear);
    Click(*s, std::string("fecQMCLRE_") + clear);
    EXPECT_EQ(s->ds("dsQMCLRE").FieldValue(number).Text(), none);
    EXPECT_FALSE(Usable(*s, std::string("fecQMCLRE_") + clear));
    EXPECT_FALSE(Usable(*s, std::string("fecQMCLRE_") + number));
  }
  EXPECT_FALSE(Usable(*s, "fecQMCLRE_CLEARCHQ"));
  Click(*s, "fecQMCLRE_CLEARREG");
  EXPECT_TRUE(Usable(*s, "fecQMCLRE_CLEARCHQ"));
  Click(*s, "fecQMCLRE_CLEARCHQ");
  Click(*s, "fecQMCLRE_CLEARREG");
  EXPECT_FALSE(Usable(*s, "fecQMCLRE_CLEARCHQ"));
  EXPECT_EQ(s->ds("dsQMCLRE").FieldValue("CLEARCHQ").Int(), 0);
  s->CloseUIApp();
}

// ---- The run

// What the screen sent to the clearing view, one text per Process: the
// command, and for a bank its code; for command 0 also CLEARBANK,
// CLEARHIST and DATEHIST.
std::vector<std::string>* Record(ClearScreen& s) {
  auto* sent = new std::vector<std::string>;
  ui::DataSource& clearing = s.ds("dsQMCLRE");
  clearing.Listen(ui::events::kOnRecordChanging, [&clearing, sent](ui::Event& e) {
    if (e.args.empty() || e.args[0].Int() != 14) return;
    const std::string command = clearing.FieldValue("PROCESSCMD").Text();
    std::string text = command;
    if (command == "0" || command == "10" || command == "11")
      text += " " + host::core::TrimmedTrailingBlanksAndNuls(clearing.FieldValue("BANKCODE").Text());
    if (command == "0")
      text += " " + clearing.FieldValue("CLEARBANK").Text() + " " +
              clearing.FieldValue("CLEARHIST").Text() + " " +
              clearing.FieldValue("DATEHIST").Text();
    sent->push_back(text);
  });
  return sent;
}

// The run over B2000, B2024 and NOHIST as each case prepares the list and
// answers the questions: what reached the view, in order, and which
// questions were asked.
TEST_F(ClearScreenTest, TheRunSendsEachChosenBankUnderItsLock) {
  struct Case {
    const char* name;
    std::function<void(ClearScreen&)> prepare;
    std::vector<int> answers;  // after the backup warning's Yes
    std::vector<std::string> sent;
    bool partial_asked;
  };
  const int yes = ui::kAnswerYes, no = ui::kAnswerNo;
  const std::vector<std::string> all = {
      "3",         "10 B2000", "0 B2000 1 0 1973-01-15", "11 B2000", "10 B2024",
      "0 B2024 1 0 2022-01-01", "11 B2024", "10 NOHIST", "0 NOHIST 1 0 2021-06-06",
      "11 NOHIST", "1",        "4"};
  std::unique_ptr<host::testing::SignedOn> other;
  host::client::View held;
  const std::vector<Case> cases = {
      {"all ticked: no partial question", nullptr, {}, all, false},
      {"no Clear switch: no bank, the run and the lists still",
       [&](ClearScreen& s) {
         for (const char* bank : {"B2000", "B2024", "NOHIST"})
           Cell(s, ui::CellAction::kClick, bank, "CLEARBANK");
         Cell(s, ui::CellAction::kClick, "B2024", "CLEARHIST");
       },
       {},
       {"3", "1", "4"},
       false},
      {"history only beside a Clear row",
       [&](ClearScreen& s) {
         Cell(s, ui::CellAction::kClick, "B2000", "CLEARBANK");
         Cell(s, ui::CellAction::kClick, "B2000", "CLEARHIST");
         Cell(s, ui::CellAction::kClick, "NOHIST", "CLEARBANK");
       },
       {yes},
       {"3", "10 B2000", "0 B2000 0 1 1973-01-15", "11 B2000", "10 B2024",
        "0 B2024 1 0 2022-01-01", "11 B2024", "1", "4"},
       true},
      {"a date at the period start asks; Yes passes over the bank",
       [&](ClearScreen& s) { Cell(s, ui::CellAction::kType, "B2024", "DATEUNTIL", "2024-01-01"); },
       {yes},
       {"3", "10 B2000", "0 B2000 1 0 1973-01-15", "11 B2000", "10 NOHIST",
        "0 NOHIST 1 0 2021-06-06", "11 NOHIST", "1", "4"},
       false},
      {"a date at the period start asks; No stops the banks",
       [&](ClearScreen& s) { Cell(s, ui::CellAction::kType, "B2024", "DATEUNTIL", "2024-01-01"); },
       {no},
       {"3", "10 B2000", "0 B2000 1 0 1973-01-15", "11 B2000", "1", "4"},
       false},
      {"a bank held elsewhere asks; Yes passes over it",
       [&](ClearScreen&) { HoldBank("B2024", &other, &held); },
       {yes},
       {"3", "10 B2000", "0 B2000 1 0 1973-01-15", "11 B2000", "10 B2024", "10 NOHIST",
        "0 NOHIST 1 0 2021-06-06", "11 NOHIST", "1", "4"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = Open();
    Type(*s, "fecQMCLRE_BANKFROM", "B2000");
    Type(*s, "fecQMCLRE_BANKTO", "NOHIST");
    ASSERT_EQ(s->list().RowCount(), 3);
    if (c.prepare) c.prepare(*s);
    std::unique_ptr<std::vector<std::string>> sent(Record(*s));
    const std::size_t asked = user_.boxes_asked().size();
    user_.AnswerBox(yes);
    for (int a : c.answers) user_.AnswerBox(a);
    Click(*s, framework::kSaveButton);
    EXPECT_EQ(*sent, c.sent);
    EXPECT_EQ(user_.unused_answers(), 0u);
    bool partial = false;
    for (std::size_t i = asked; i < user_.boxes_asked().size(); ++i)
      partial |= user_.boxes_asked()[i].prompt.find("Not all banks") != std::string::npos;
    EXPECT_EQ(partial, c.partial_asked);
    s->CloseUIApp();
    if (held.is_open()) {
      held.Close();
      other.reset();
    }
  }
}

// Declining the backup warning or the partial question clears nothing.
TEST_F(ClearScreenTest, DecliningAQuestionRunsNothing) {
  for (const std::vector<int>& answers :
       {std::vector<int>{ui::kAnswerNo}, std::vector<int>{ui::kAnswerYes, ui::kAnswerNo}}) {
    SCOPED_TRACE(answers.size());
    auto s = Open();
    Cell(*s, ui::CellAction::kClick, "B2000", "CLEARBANK");
    std::unique_ptr<std::vector<std::string>> sent(Record(*s));
    for (int a : answers) user_.AnswerBox(a);
    Click(*s, framework::kSaveButton);
    EXPECT_TRUE(sent->empty());
    EXPECT_EQ(user_.unused_answers(), 0u);
    s->CloseUIApp();
  }
}

// On the real clearing view: B2024's reconciled transaction cannot move
// (its history already holds that key), so the view's refusal shows 22502,
// no later bank is cleared, the lists are still cleared and the run ended.
// Over the full range NOHIST's transaction then moves to history, and the
// list keeps the switches and dates used.
TEST_F(ClearScreenTest, TheRunMovesTransactionsAndStopsAtARefusal) {
  {
    std::string why;
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    ASSERT_TRUE(rt::WriteEntries(*on,
                                 {{"B2024", "T2", 2, "2023-06-01", "20.00", 1, "20.00"},
                                  {"NOHIST", "T3", 3, "2024-01-15", "30.00", 1, "30.00"}},
                                 &why))
        << why;
    ASSERT_TRUE(rt::WriteEntries(*on, {{"B2024", "T2", 2, "2023-06-01", "20.00", 1, "20.00"}},
                                 &why, "QM0023"))
        << why;
  }
  const auto rows = [&](const char* view, const char* bank) {
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    host::client::View v;
    EXPECT_TRUE(on->client.Open(view, &v).ok());
    int n = 0;
    v.Browse(std::string("BANKCODE = \"") + bank + "\"", true);
    while (v.Run(QM_OP_FETCH).ok()) ++n;
    return n;
  };
  auto s = Open();
  Type(*s, "fecQMCLRE_BANKFROM", "B2000");
  Type(*s, "fecQMCLRE_BANKTO", "NOHIST");
  std::unique_ptr<std::vector<std::string>> sent(Record(*s));
  user_.AnswerBox(ui::kAnswerYes);
  Click(*s, framework::kSaveButton);
  EXPECT_EQ(*sent, (std::vector<std::string>{"3", "10 B2000", "0 B2000 1 0 1973-01-15",
                                             "11 B2000", "10 B2024", "0 B2024 1 0 2022-01-01",
                                             "11 B2024", "1", "4"}));
  EXPECT_TRUE(MessageShown("Error while clearing transactions."));
  EXPECT_EQ(rows("QM0018", "B2024"), 1);
  EXPECT_EQ(rows("QM0018", "NOHIST"), 1);
  s->CloseUIApp();

  auto again = Open();
  for (const char* bank : {"B1989", "B2000", "B2024", "TDBANK"})
    Cell(*again, ui::CellAction::kClick, bank, "CLEARBANK");
  Cell(*again, ui::CellAction::kType, "NOHIST", "DATEUNTIL", "2024-02-28");
  user_.AnswerBox(ui::kAnswerYes);
  user_.AnswerBox(ui::kAnswerYes);  // not all banks
  Click(*again, framework::kSaveButton);
  EXPECT_EQ(rows("QM0018", "NOHIST"), 0);
  EXPECT_EQ(rows("QM0023", "NOHIST"), 1);
  EXPECT_EQ(Shown(*again, "NOHIST", "DATEUNTIL"), "2024-02-28");
  EXPECT_EQ(Shown(*again, "NOHIST", "CLEARBANK"), "Yes");
  EXPECT_EQ(Shown(*again, "B2000", "CLEARBANK"), "No");
  again->CloseUIApp();
}

// A failure after the run's start still ends the run.
TEST_F(ClearScreenTest, AFailureAfterTheStartStillEndsTheRun) {
  auto s = Open();
  std::unique_ptr<std::vector<std::string>> sent(Record(*s));
  s->after_run_start = [] { ui::Raise(5, "test", "injected"); };
  user_.AnswerBox(ui::kAnswerYes);
  Click(*s, framework::kSaveButton);
  EXPECT_EQ(*sent, (std::vector<std::string>{"3", "4"}));
  s->CloseUIApp();
}

}  // namespace
}  // namespace screens::clearing
