// The Clear Bank Services screen QM3200 through the UI model with the
// scripted user, on the sample company with banks of their own periods and
// Bank Services clearing dates: the range and Save, the dates defaulted,
// the marks and the partial question, a bank in use, the history switch
// reaching the clearing view, and the list's choices kept on closing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "screens/clearing/bank_services_screen.h"
#include "host/ui/field_edit.h"
#include "clearing_desk.h"

namespace screens::clearing {
namespace {

namespace ui = host::ui;
namespace rt = screens::reconciliation::testing;

// The bank's period from 1 March 2026 (the sample's fiscal year), with
// `more`.
rt::Fields Period(rt::Fields more) {
  more.insert(more.begin(), {{"DATEPDSTRT", "2026-03-01"}, {"DATEPDEND", "2026-03-31"},
                             {"CLEARBANK", "1"}});
  return more;
}

class BankServicesClear : public testing::ClearingDesk<BankServicesClearScreen> {
 protected:
  // CASH: both dates set; DUE: neither (period from 2026-03-01); LATE: a
  // clear-to date only.
  void SetUp() override {
    AddBanks({{"CASH", Period({{"CLRBSFROM", "2026-01-01"}, {"CLRBSTO", "2026-01-31"}})},
              {"DUE", Period({{"CLRBSFROM", ""}, {"CLRBSTO", ""}})},
              {"LATE", Period({{"CLRBSFROM", ""}, {"CLRBSTO", "2026-02-15"}})}},
             true);
  }

  std::unique_ptr<BankServicesClearScreen> Open() {
    return OpenScreen("AccpacQM3200", {}, true);
  }
  void Range(BankServicesClearScreen& s, const std::string& from, const std::string& to) {
    user_.Type("fecQMBSZQ_RANGE", from, 0, s.control().window());
    user_.Type("fecQMBSZQ_RANGE", to, 1, s.control().window());
    desktop_.DoEvents();
  }
  // Each Process of the Bank Services clearing view: bank, dates, history.
  static std::vector<std::string>* Record(BankServicesClearScreen& s) {
    auto* sent = new std::vector<std::string>;
    ui::DataSource& clear = s.ds("dsQMRECBS");
    clear.Listen(ui::events::kOnRecordChanging, [&clear, sent](ui::Event& e) {
      if (e.args.empty() || e.args[0].Int() != 14) return;
      sent->push_back(host::core::TrimmedTrailingBlanksAndNuls(clear.FieldValue("BANKCODE").Text()) + " " +
                      clear.FieldValue("CLRFMDATE").Text() + " " +
                      clear.FieldValue("CLRTODATE").Text() + " " +
                      clear.FieldValue("SWCLRFMHST").Text());
    });
    return sent;
  }
};

// Loading the range: a bank without a clear-to date gets the day before its
// period, one without a clear-from date shows and keeps 1 January 1980; a
// range without banks disables Save (and nothing else), a wider one
// enables it again.
TEST_F(BankServicesClear, TheRangeDefaultsDatesAndEnablesSave) {
  auto s = Open();
  EXPECT_EQ(s->control().Item("frameRange").Get(ui::props::kCaption).Text(), "Bank Range to Clear");
  EXPECT_EQ(s->control().Item("optClearType", 1).Get(ui::props::kCaption).Text(),
            "Clear From History");
  EXPECT_EQ(s->control().Item(framework::kSaveButton).Get(ui::props::kCaption).Text(), "C&lear");
  for (int i = 0; i < 2; ++i) {
    auto& fe = static_cast<ui::FieldEditControl&>(s->control().Item("fecQMBSZQ_RANGE", i));
    EXPECT_TRUE(fe.finder_button() && !fe.new_button()) << i;
  }
  struct Case {
    const char* bank;
    const char* from;
    const char* to;
  };
  for (const Case& c : {Case{"CASH", "2026-01-01", "2026-01-31"},
                        Case{"DUE", "1980-01-01", "2026-02-28"},
                        Case{"LATE", "1980-01-01", "2026-02-15"}}) {
    SCOPED_TRACE(c.bank);
    EXPECT_EQ(Shown(*s, c.bank, "CLRBSFROM"), c.from);
    EXPECT_EQ(Shown(*s, c.bank, "CLRBSTO"), c.to);
    EXPECT_EQ(Stored(c.bank, "CLRBSFROM"), c.from);
    EXPECT_EQ(Stored(c.bank, "CLRBSTO"), c.to);
  }
  EXPECT_TRUE(Usable(*s, framework::kSaveButton));
  Range(*s, "LATE", "DUE");
  EXPECT_EQ(s->list().RowCount(), 0);
  EXPECT_FALSE(Usable(*s, framework::kSaveButton));
  EXPECT_TRUE(Usable(*s, framework::kCloseButton));
  EXPECT_TRUE(s->control().Item("fecQMBSZQ_RANGE", 0).EffectiveEnabled());
  Range(*s, "CASH", "LATE");
  EXPECT_EQ(s->list().RowCount(), 3);
  EXPECT_TRUE(Usable(*s, framework::kSaveButton));
  s->CloseUIApp();
}

// The run over CASH, DUE and LATE by case: the marks, the partial
// question, a bank in use, the history switch; what reached the view.
TEST_F(BankServicesClear, TheRunClearsTheMarkedBanks) {
  struct Case {
    const char* name;
    std::function<void(BankServicesClearScreen&)> prepare;
    std::vector<int> answers;
    std::vector<std::string> sent;
  };
  const int yes = ui::kAnswerYes, no = ui::kAnswerNo;
  std::unique_ptr<host::testing::SignedOn> other;
  host::client::View held;
  const std::vector<Case> cases = {
      {"all marked: no question", nullptr, {},
       {"CASH 2026-01-01 2026-01-31 0", "DUE 1980-01-01 2026-02-28 0",
        "LATE 1980-01-01 2026-02-15 0"}},
      {"one unmarked: 22512, No runs nothing",
       [&](BankServicesClearScreen& s) { Cell(s, ui::CellAction::kClick, "DUE", "CLEARBANK"); },
       {no}, {}},
      {"one unmarked: 22512, Yes clears the others",
       [&](BankServicesClearScreen& s) { Cell(s, ui::CellAction::kClick, "DUE", "CLEARBANK"); },
       {yes},
       {"CASH 2026-01-01 2026-01-31 0", "LATE 1980-01-01 2026-02-15 0"}},
      {"a key before the click keeps the mark; history chosen",
       [&](BankServicesClearScreen& s) {
         user_.Key('X', 0, "avlcQMBSZQ", s.control().window());
         desktop_.DoEvents();
         Cell(s, ui::CellAction::kClick, "DUE", "CLEARBANK");
         Click(s, "optClearType", 1);
       },
       {},
       {"CASH 2026-01-01 2026-01-31 1", "DUE 1980-01-01 2026-02-28 1",
        "LATE 1980-01-01 2026-02-15 1"}},
      {"a bank in use: Yes skips it",
       [&](BankServicesClearScreen&) { HoldBank("DUE", &other, &held); },
       {yes},
       {"CASH 2026-01-01 2026-01-31 0", "LATE 1980-01-01 2026-02-15 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = Open();
    Range(*s, "CASH", "LATE");
    if (c.prepare) c.prepare(*s);
    std::unique_ptr<std::vector<std::string>> sent(Record(*s));
    const std::size_t asked = user_.boxes_asked().size();
    for (int a : c.answers) user_.AnswerBox(a);
    Click(*s, framework::kSaveButton);
    EXPECT_EQ(*sent, c.sent);
    // The view's result text of each bank cleared is shown.
    if (!c.sent.empty()) {
      ASSERT_FALSE(user_.errors_shown().empty());
      std::string shown;
      for (const auto& m : user_.errors_shown().back()) shown += m.text + "\n";
      for (const std::string& request : c.sent)
        EXPECT_NE(shown.find("for bank " + request.substr(0, request.find(' '))), std::string::npos)
            << shown;
    }
    EXPECT_EQ(user_.unused_answers(), 0u);
    EXPECT_EQ(user_.boxes_asked().size() - asked, c.answers.size());
    // Every bank is free again: this session can take each one.
    for (const char* bank : {"CASH", "LATE"}) {
      auto probe = host::testing::SignOnTo(company_.path(), "ADMIN");
      host::client::View v;  // closed before its session ends
      ASSERT_TRUE(probe->client.Open("QM0092", &v).ok());
      EXPECT_TRUE(v.Put("BANKCODE", bank).ok() && v.Put("PROCESSCMD", "10").ok() &&
                  v.Run(QM_OP_PROCESS).ok())
          << bank;
    }
    // The marks go back as they were for the next case.
    if (RowOf(*s, "DUE") != 0 && Shown(*s, "DUE", "CLEARBANK") != "Yes")
      Cell(*s, ui::CellAction::kClick, "DUE", "CLEARBANK");
    s->CloseUIApp();
    if (held.is_open()) {
      held.Close();
      other.reset();
    }
  }
}

// A cancel at the clearing view's meter: the run stops with the cancelled
// bank's text, the bank is free again and no later bank is sent.
TEST_F(BankServicesClear, ACancelAtTheMeterStopsTheRun) {
  {
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    host::client::View h, l, t, d;
    ASSERT_TRUE(on->client.Open("BK0845", &h).ok() && on->client.Open("BK0840", &l).ok() &&
                on->client.Open("QM0018", &t).ok() && on->client.Open("QM0019", &d).ok());
    for (host::client::View* v : {&h, &l, &t, &d}) ASSERT_TRUE(v->Put("999999997", "10").ok());
    const auto insert = [](host::client::View& v, const rt::Fields& puts) {
      ASSERT_TRUE(v.Run(QM_OP_INIT).ok());
      for (const auto& [field, value] : puts) ASSERT_TRUE(v.Put(field, value).ok()) << field;
      ASSERT_TRUE(v.Run(QM_OP_INSERT).ok());
    };
    // A Bank Services receipt of CASH and the reconciled cash book line
    // that carries its serial.
    insert(h, {{"BANK", "CASH"}, {"SERIAL", "1"}, {"TRANSTYPE", "2"}, {"AMOUNT", "10.00"},
               {"STATUS", "3"}});
    insert(l, {{"BANK", "CASH"}, {"SERIAL", "1"}, {"LINE", "1"}, {"TRANSTYPE", "3"},
               {"DATEREMIT", "2026-01-15"}, {"SRCEAMT", "10.00"}, {"FUNCAMT", "10.00"}});
    insert(t, {{"BANKCODE", "CASH"}, {"REFERENCE", "R1"}, {"UNIQUIFIER", "1"},
               {"DATE", "2026-01-15"}, {"RECONCILED", "1"}, {"DATERECON", "2026-01-15"},
               {"RECONAMNT", "10.00"}, {"NODETAILS", "1"}});
    insert(d, {{"BANKCODE", "CASH"}, {"REFERENCE", "R1"}, {"UNIQUIFIER", "1"},
               {"DETAILNO", "0000000001"}, {"AMOUNT", "10.00"}, {"INTERTYPE", "2"},
               {"SERIAL", "1"}});
    for (host::client::View* v : {&h, &l, &t, &d}) ASSERT_TRUE(v->Run(QM_OP_POST).ok());
  }
  auto script = std::make_shared<host::meter::MeterScript>();
  script->cancel_on_refresh = 1;
  auto s = OpenScreen("AccpacQM3200", "cancel", true, {},
                      host::meter::ScriptedMeterFactory(script));
  Range(*s, "CASH", "LATE");
  std::unique_ptr<std::vector<std::string>> sent(Record(*s));
  Click(*s, framework::kSaveButton);
  EXPECT_EQ(*sent, std::vector<std::string>{"CASH 2026-01-01 2026-01-31 0"});
  ASSERT_FALSE(user_.errors_shown().empty());
  std::string shown;
  for (const auto& m : user_.errors_shown().back()) shown += m.text + "\n";
  EXPECT_NE(shown.find("Clearing process cancelled by user on bank: CASH"), std::string::npos)
      << shown;
  std::unique_ptr<host::testing::SignedOn> other;
  host::client::View held;
  HoldBank("CASH", &other, &held);  // free again
  s->CloseUIApp();
}

// Closing keeps the marks and dates changed in the list.
TEST_F(BankServicesClear, CloseKeepsTheListsChoices) {
  auto s = Open();
  Cell(*s, ui::CellAction::kClick, "CASH", "CLEARBANK");
  Cell(*s, ui::CellAction::kType, "LATE", "CLRBSTO", "2026-02-20");
  s->CloseUIApp();
  EXPECT_EQ(Stored("CASH", "CLEARBANK"), "0");
  EXPECT_EQ(Stored("LATE", "CLRBSTO"), "2026-02-20");
}

}  // namespace
}  // namespace screens::clearing
