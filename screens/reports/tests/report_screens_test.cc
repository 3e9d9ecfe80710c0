// The report screens through the UI model with the scripted user, on the
// sample company set up by modules/sample/setup.qms: the setup list print
// screen QM4920 with the keys the setup screens send, its rights and its
// failures, and the print banks screen YP4100. Pages go into the test's
// own temporary directory.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "host/db/stored_company_data.h"
#include "host/client/client.h"
#include "host/desktop/desktop_host.h"
#include "host/runtime/request.h"
#include "host/report/report.h"
#include "host/testing/company.h"
#include "host/testing/language_libraries.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"
#include "host/ui/script.h"
#include "print_banks_screen.h"
#include "reconciliation_company.h"
#include "sample_company.h"
#include "setup_list_print_screen.h"
#include "signed_on.h"

namespace screens::reports {
namespace {

namespace ui = host::ui;
namespace desk = host::desktop;
namespace rpt = host::report;

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// The key a setup screen sends, with its title T.
std::string Key(const std::string& set, const std::string& report, const std::string& field,
                const std::string& title, const std::string& width, const std::string& length,
                const std::string& range, const std::string& table, const std::string& program) {
  return "P_" + set + ";" + report + ";" + field + ";" + title + ";" + title + ";" + width + ";" +
         length + ";" + range + ";" + table + ";" + program;
}

class ReportScreens : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { framework::test_support::IgnoreEnvironment(); }

  void SetUp() override {
    rpt::SetReportFolder(std::string(QM_BINARY_DIR) + "/resources/reports");
    const auto setup = host::testing::Shell(
        Quoted(QM_PROGRAM) + " run " + Quoted(std::string(QM_SOURCE_DIR) + "/modules/sample/setup.qms") +
        " --company " + Quoted(company_.path()) + " --user ADMIN");
    ASSERT_EQ(setup.exit, 0) << setup.output;
  }

  template <class Screen>
  std::unique_ptr<Screen> Open(const char* deliverable, const std::string& key,
                               const std::string& user = "ADMIN",
                               ReportScreen::PrinterFactory factory = {}) {
    auto& sign_on = sign_ons_[user];
    if (sign_on == nullptr) {
      desk::DesktopSettings settings;
      settings.company = company_.path();
      settings.user = user;
      std::string error;
      EXPECT_EQ(desk::DesktopSignOn::Open(settings, &sign_on, &error), 0) << error;
    }
    const framework::ScreenRow& row = *framework::FindScreen(deliverable);
    auto screen = std::make_unique<Screen>(row, desktop_, libraries_);
    screen->SetSessionID(sign_on->id());
    screen->SetObjectHandle(sign_on->NewObjectHandle(row.program_id, key));
    // The screen's own object key is never what it prints.
    screen->SetObjectKey("P_2439;qmchrg;{QMBANK.BANKCODE};X;X;2000;12;true;QMBANK;QM4200");
    if (factory) screen->set_printer_factory(std::move(factory));
    screen->Show();
    desktop_.DoEvents();
    if (screen->printer() != nullptr) {
      screen->printer()->SetPrintDirectory(dir_.path().string());
      screen->printer()->SetPrintDestination(rpt::kToFile);
    }
    return screen;
  }
  // File > Print, the destination dialog confirmed as it stands.
  template <class Screen>
  void Print(Screen& s) {
    user_.Click("cmdOK");
    s.PrintCommand();
    desktop_.DoEvents();
  }
  std::vector<std::string> Shown() const {
    std::vector<std::string> out;
    for (const auto& list : user_.errors_shown())
      for (const auto& m : list) out.push_back(m.text);
    return out;
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path())) out.push_back(e.path());
    return out;
  }

  host::testing::TestCompany company_{MakeSampleCompany};
  host::testing::TempDir dir_;
  host::services::LanguageLibraries libraries_ = host::testing::StrictLanguageLibraries();
  ui::Desktop desktop_;
  ui::ScriptedDriver user_{desktop_, [](const std::string& why) { ADD_FAILURE() << why; }};
  std::map<std::string, std::unique_ptr<desk::DesktopSignOn>> sign_ons_;
};

TEST_F(ReportScreens, TheTableRowsMakeTheScreens) {
  for (const char* d : {"AccpacQM4920", "AccpacYP4100"}) {
    const framework::ScreenRow* row = framework::FindScreen(d);
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->make, nullptr) << d;
    auto made = row->make(*row, desktop_, libraries_);
    EXPECT_NE(dynamic_cast<const ReportScreen*>(made.get()), nullptr) << d;
  }
}

TEST_F(ReportScreens, TheSetupScreensKeysChooseListRangeAndFormula) {
  struct Case {
    std::string key, report, view, frame;
    bool range;
    std::string formula;
  };
  const Case cases[] = {
      {Key("2439", "qmbank", "{QMBANK.BANKCODE}", "Q/M Bank Accounts", "2000", "12", "true",
           "QMBANK", "QM4200"),
       "qmbank", "QM0003", "Range: Bank Accounts", true,
       "{QMBANK.BANKCODE} >= \"\" AND {QMBANK.BANKCODE} <= \"zzzzzzzzzzzz\""},
      {Key("2441", "qmsrce", "{QMSRCE.SRCECODE}", "Q/M Source Codes", "1600", "4", "true", "QMSRCE",
           "QM4300"),
       "qmsrce", "QM0004", "Range: Source Codes", true,
       "{QMSRCE.SRCECODE} >= \"\" AND {QMSRCE.SRCECODE} <= \"zzzz\""},
      {Key("2442", "qmdist", "{QMDISTH.DISTCODE}", "q/m Distribution Sets", "2000", "6", "true",
           "QMDIST", "QM4400"),
       "qmdist", "QM0067", "Range: Distribution Sets", true,
       "{QMDISTH.DISTCODE} >= \"\" AND {QMDISTH.DISTCODE} <= \"zzzzzz\""},
      {Key("2443", "qmmisc", "{QMMISC.MISCCODE}", "Q/M Miscellaneous Codes", "2000", "12", "true",
           "QMMISC", "QM4500"),
       "qmmisc", "QM0005", "Range: Miscellaneous Codes", true,
       "{QMMISC.MISCCODE} >= \"\" AND {QMMISC.MISCCODE} <= \"zzzzzzzzzzzz\""},
      {Key("2444", "qmacct", "{QMACCT.ACCTID}", "Q/M General Ledger Accounts", "2000", "12", "true",
           "QMACCT", "QM4930"),
       "qmacct", "QM0046", "Range: General Ledger Accounts", true, ""},
      {Key("2438", "qmopts", "{}", "Q/M Options", "0", "0", "false", " ", "QM4100"), "qmopts",
       "QM0001", "", false, ""},
      {Key("2438", "QMZQOPTS", "{}", "Q/M Pairline(c) Options", "0", "0", "false", " ", "QM6208"),
       "QMZQOPTS", "QM0069", "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    auto s = Open<SetupListPrintScreen>("AccpacQM4920", c.key);
    ASSERT_TRUE(s->UIAppIsOpen());
    EXPECT_EQ(s->key().report, c.report);
    ASSERT_NE(s->key().list, nullptr);
    EXPECT_EQ(s->key().list->view, c.view);
    EXPECT_EQ(s->control().Item("frameRanges").Get("Visible").Bool(), c.range);
    if (c.range) {
      EXPECT_EQ(s->control().Item("frameRanges").Get("Caption").Text(), c.frame);
    } else {
      // The buttons moved up to where the frame began, the form shortened.
      EXPECT_EQ(s->control().Item(kPrintButton).Top(), 270);
      EXPECT_EQ(s->control().Item(framework::kCloseButton).Top(), 270);
      EXPECT_EQ(s->control().Height(), 730);
    }
    Print(*s);
    EXPECT_TRUE(s->UIAppIsOpen());
    if (!c.formula.empty() || !c.range) EXPECT_EQ(s->printer()->selection_criteria(), c.formula);
    s->CloseUIApp();
  }
}

TEST_F(ReportScreens, TypedBoundsReachTheFormulaOnlyAsLiterals) {
  auto s = Open<SetupListPrintScreen>(
      "AccpacQM4920", Key("2441", "qmsrce", "{QMSRCE.SRCECODE}", "Q/M Source Codes", "1600", "4",
                          "true", "QMSRCE", "QM4300"));
  user_.Type("fecQMPROPT_RANGE", "A\" OR \"", 0, s->control().window());
  desktop_.DoEvents();
  Print(*s);
  EXPECT_EQ(s->printer()->selection_criteria(),
            "{QMSRCE.SRCECODE} >= \"A\"\" OR \"\"\" AND {QMSRCE.SRCECODE} <= \"zzzz\"");
}

TEST_F(ReportScreens, RightsBankSummaryFlagAndFailures) {
  {
    SCOPED_TRACE("the bank list needs the screen's right");
    user_.AnswerBox(ui::kAnswerOk);  // the shell's closed-screen box
    auto s = Open<SetupListPrintScreen>("AccpacQM4920", "P_2439;qmbank;{QMBANK.BANKCODE};T;T;2000;12;true",
                                        "CLERK");
    EXPECT_FALSE(s->UIAppIsOpen());
    ASSERT_FALSE(Shown().empty());
    EXPECT_EQ(Shown().back(), "You do not have sufficient rights to use this program.");
  }
  for (const auto& [name, flag] : {std::pair{"qmbsum1", "1"}, {"QMBSUM", "0"}}) {
    SCOPED_TRACE(name);
    auto s = Open<SetupListPrintScreen>(
        "AccpacQM4920", std::string("P_2439;") + name + ";{QMBANK.BANKCODE};T;T;2000;12;true",
        "CLERK");
    ASSERT_TRUE(s->UIAppIsOpen());
    EXPECT_EQ(s->key().report, std::string(name).substr(0, 6));
    Print(*s);
    ASSERT_EQ(Files().size(), std::string(flag) == "1" ? 1u : 2u);
  }
  {
    SCOPED_TRACE("an empty report name prints the options with no view");
    auto s = Open<SetupListPrintScreen>("AccpacQM4920", "P_2438;;{};;;0;0;false");
    EXPECT_EQ(s->key().report, "qmopts");
    EXPECT_EQ(s->key().list, nullptr);
    EXPECT_FALSE(s->list_source().active());
    EXPECT_EQ(s->key().title, "Quillmark Options");
  }
  {
    SCOPED_TRACE("a report outside the lists");
    const std::size_t before = Files().size();
    auto s = Open<SetupListPrintScreen>("AccpacQM4920", "P_1;qmnosuch;{};T;T;x;0;false");
    Print(*s);
    EXPECT_TRUE(s->UIAppIsOpen());
    EXPECT_EQ(Files().size(), before);
    ASSERT_FALSE(Shown().empty());
    EXPECT_EQ(Shown().back().rfind("Error opening qmnosuch. ", 0), 0u) << Shown().back();
  }
  {
    SCOPED_TRACE("the report object cannot be made");
    auto s = Open<SetupListPrintScreen>(
        "AccpacQM4920", "P_2438;qmopts;{};T;T;0;0;false", "ADMIN",
        [](const framework::ScreenServices&) { return nullptr; });
    EXPECT_FALSE(s->UIAppIsOpen());
    EXPECT_EQ(Shown().back(), "Error opening print engine.");
  }
}

// Print and Close pressed while a print of several pages runs (the print
// passes the queued input between pages) do nothing.
TEST_F(ReportScreens, PrintAndCloseDuringAPrintDoNothing) {
  {
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    host::client::View source;
    ASSERT_TRUE(on->client.Open("QM0004", &source).ok());
    for (int i = 0; i < 200; ++i) {
      char code[8];
      std::snprintf(code, sizeof code, "S%03d", i);
      ASSERT_TRUE(source.Run(QM_OP_INIT).ok() && source.Put("SRCECODE", code, true).ok() &&
                  source.Run(QM_OP_INSERT).ok())
          << code;
    }
    ASSERT_TRUE(source.Run(QM_OP_POST).ok());
  }
  auto s = Open<SetupListPrintScreen>(
      "AccpacQM4920", Key("2441", "qmsrce", "{QMSRCE.SRCECODE}", "Q/M Source Codes", "1600", "4",
                          "true", "QMSRCE", "QM4300"));
  user_.Click("cmdOK");
  bool printing_meanwhile = false;
  user_.Call([&] { printing_meanwhile = s->Printing(); });
  user_.Click(kPrintButton, ui::kNoIndex, s->control().window());
  user_.Click(framework::kCloseButton, ui::kNoIndex, s->control().window());
  s->PrintCommand();
  desktop_.DoEvents();
  EXPECT_TRUE(printing_meanwhile);
  EXPECT_TRUE(s->UIAppIsOpen());
  ASSERT_EQ(Files().size(), 1u);
  const std::string text = framework::test_support::PdfText(Files()[0]);
  EXPECT_NE(text.find("S199"), std::string::npos);
  EXPECT_NE(text.find("Page 2"), std::string::npos);
}

TEST_F(ReportScreens, TheBankListShowsTheBanksTheUserMaySee) {
  std::unique_ptr<host::db::StoredCompanyData> data;
  ASSERT_EQ(host::db::StoredCompanyData::Open(company_.path(), &data), 0);
  ASSERT_EQ(data->SetRight("CLERK", "QM4920", true), 0);
  {
    // A third bank, its security on: CLERK has no security row for it.
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    std::string why;
    ASSERT_TRUE(reconciliation::testing::CopyRecord(
        on->on->database(), "QMBANK",
        {{"BANKCODE", "VAULT"}, {"BANKNAME", "Vault account"}, {"SWPWACTIVE", "1"}}, &why))
        << why;
  }
  const std::string key = Key("2439", "qmbank", "{QMBANK.BANKCODE}", "Q/M Bank Accounts", "2000",
                              "12", "true", "QMBANK", "QM4200");
  const std::string off = Key("2439", "qmbank", "{QMBANK.BANKCODE}", "Q/M Bank Accounts", "2000",
                              "12", "false", "QMBANK", "QM4200");
  struct Case {
    std::string user, key;
    std::vector<std::string> shown, hidden;
  };
  const Case cases[] = {{"ADMIN", key, {"TDBANK", "USBANK", "VAULT"}, {}},
                        {"CLERK", key, {"TDBANK", "USBANK"}, {"VAULT"}},
                        {"CLERK", off, {"TDBANK", "USBANK"}, {"VAULT"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user + " " + c.key);
    auto s = Open<SetupListPrintScreen>("AccpacQM4920", c.key, c.user);
    ASSERT_TRUE(s->UIAppIsOpen());
    Print(*s);
    const std::string text = framework::test_support::PdfText(s->printer()->ReportOutputText());
    for (const std::string& b : c.shown) EXPECT_NE(text.find(b), std::string::npos) << text;
    for (const std::string& b : c.hidden) EXPECT_EQ(text.find(b), std::string::npos) << text;
    // The range line: 12 blanks for From (the text reader keeps fewer);
    // with the range off To stays empty.
    const char* range = c.key == key ? R"(From \[ +\] To \[zzzzzzzzzzzz\])" : R"(From \[ +\] To \[\])";
    EXPECT_TRUE(std::regex_search(text, std::regex(range))) << text;
    s->CloseUIApp();
  }
}

TEST_F(ReportScreens, PrintBanksDefaultRangeAndAKeyIgnored) {
  auto s = Open<PrintBanksScreen>("AccpacYP4100", "P_YPBANK;TDBANK");
  ASSERT_TRUE(s->UIAppIsOpen());
  EXPECT_EQ(s->From(), "");
  EXPECT_EQ(s->To(), "ZZZZZZZZZZZZ");
  Print(*s);
  EXPECT_EQ(s->printer()->selection_criteria(),
            "{QMYPBANK.BANKCODE} >= \"\" AND {QMYPBANK.BANKCODE} <= \"ZZZZZZZZZZZZ\"");
  const std::string text = framework::test_support::PdfText(s->printer()->ReportOutputText());
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(From \[ +\] To \[ZZZZZZZZZZZZ\])"))) << text;
  // The frame follows the screen's width less 9000 twips, never below zero.
  s->control().Move(0, 0, 15000, 2085);
  s->Resize();
  EXPECT_EQ(s->control().Item("frameRanges").Width(), 6000);
  s->control().Move(0, 0, 8000, 2085);
  s->Resize();
  EXPECT_EQ(s->control().Item("frameRanges").Width(), 6000);
}

}  // namespace
}  // namespace screens::reports
