// The report screens through the UI model with the scripted user, on the
// sample company set up by modules/sample/setup.qms: the setup list print
// screen QM4920 with the keys the setup screens send, its rights and its
// failures, and the print banks screen YP4100. Pages go into the test's
// own temporary directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sstream>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "host/db/process_log_file.h"
#include "host/db/stored_company_data.h"
#include "host/client/client.h"
#include "host/desktop/desktop_host.h"
#include "host/runtime/request.h"
#include "host/report/report.h"
#include "host/testing/company.h"
#include "host/testing/company_template.h"
#include "host/testing/language_libraries.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"
#include "host/ui/field_edit.h"
#include "host/ui/grid.h"
#include "host/ui/script.h"
#include "screens/reports/cash_book_reports_screen.h"
#include "screens/reports/cash_flow_report_screen.h"
#include "host/meter/scripted_meter.h"
#include "host/core/decimal.h"
#include "host/core/field_text.h"
#include "host/db/cursor.h"
#include "host/db/table.h"
#include "screens/reports/missing_cheques_screen.h"
#include "screens/reports/print_banks_screen.h"
#include "screens/reports/register_reports_screen.h"
#include "screens/framework/small_forms.h"
#include "screens/reconciliation/tests/reconciliation_company.h"
#include "modules/sample/testing/company_copies.h"
#include "modules/sample/sample_company.h"
#include "screens/reports/setup_list_print_screen.h"
#include "screens/reports/source_journals_screen.h"
#include "screens/framework/tests/signed_on.h"

namespace screens::reports {
namespace {

namespace ui = host::ui;
namespace desk = host::desktop;
namespace rpt = host::report;

// Wraps an argument for the shell command lines below. The text itself must hold no single quote,
// which would end the argument early.
std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// An amount the views give at three decimals ("-1234.505") as a report
// prints it in the sample's two-decimal currency ("-1,234.51").
std::string AsMoney(const std::string& amount) {
  // Worked through for "-1234.505": unscaled it is -1234505 at scale 3, the rounding gives -123451
  // cents, the digits become "1234.51", and the comma and sign make "-1,234.51". A text that is no
  // number comes back unchanged, so a failed search then shows the raw value.
  host::core::Decimal d;
  if (host::core::Decimal::Parse(amount, &d) != 0) return amount;
  auto cents = static_cast<std::int64_t>(d.unscaled());
  // Each extra decimal is dropped with rounding away from zero on a half, which is why the 5 added
  // takes the sign of the amount. The next loop widens amounts with fewer than two decimals
  // instead.
  for (int i = d.scale(); i > 2; --i) cents = (cents + (cents < 0 ? -5 : 5)) / 10;
  for (int i = d.scale(); i < 2; ++i) cents *= 10;
  const bool negative = cents < 0;
  std::string digits = std::to_string(negative ? -cents : cents);
  // Keeps at least one digit before the point: 5 cents become "005" and then "0.05".
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  std::size_t whole = digits.size() - 2;
  digits.insert(whole, ".");
  // whole is the number of digits before the point and moves left by three, so a comma goes in
  // only where more digits stand before it.
  for (; whole > 3; whole -= 3) digits.insert(whole - 3, ",");
  return (negative ? "-" : "") + digits;
}

// The key a setup screen sends, with its title T.
std::string Key(const std::string& set, const std::string& report, const std::string& field,
                const std::string& title, const std::string& width, const std::string& length,
                const std::string& range, const std::string& table, const std::string& program) {
  // The title is sent twice, as range caption and as report title, since fields 4 and 5 are
  // separate in the key. The values go in unescaped, so none of them may contain a semicolon.
  return "P_" + set + ";" + report + ";" + field + ";" + title + ";" + title + ";" + width + ";" +
         length + ";" + range + ";" + table + ";" + program;
}

// Base of the suites in this test file: it gives each test its own copy of a prepared company, a
// desktop with a scripted user and a directory for the printed pages. Derived suites add their
// data in MakeData and then use Open and one of the Print helpers. User actions are queued in
// user_ and carried out when the desktop runs its events.
class ReportScreens : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { framework::test_support::IgnoreEnvironment(); }

  // The suite's company: made once per build by MakeData on the sample
  // company's copy of the first test, then copied over each test's.
  void SetUp() override {
    rpt::SetReportFolder(std::string(QM_BINARY_DIR) + "/resources/reports");
    // The template is named after the suite, so suites with different data do not share one,
    // although they run the same SetUp.
    std::string name = std::string("reports-") +
                       ::testing::UnitTest::GetInstance()->current_test_suite()->name();
    // The names of parameterised suites contain a slash, which is replaced to keep the template's
    // name in one piece.
    std::replace(name.begin(), name.end(), '/', '-');
    const auto copy = host::testing::ProgramTemplated(
        name,
        [this](const std::string& path, std::string* error) -> host::Status {
          MakeData();
          std::error_code ec;
          // The company is taken as a template only when MakeData ran without a fatal failure and
          // left no write-ahead file. Changes still waiting in such a file would be missing from a
          // plain copy of the database, and every later test of the suite would start without
          // them.
          if (!::testing::Test::HasFatalFailure() &&
              !std::filesystem::exists(company_.path() + "-wal", ec)) {
            std::filesystem::copy_file(company_.path(), path, ec);
            // The process log lives in a file of its own beside the company, so it is copied along
            // when there is one. The error code is tested at each step, and 0 is returned only
            // when the copies succeeded.
            const std::string log = host::db::ProcessLogFilePath(company_.path());
            if (!ec && std::filesystem::exists(log, ec))
              std::filesystem::copy_file(log, host::db::ProcessLogFilePath(path), ec);
            if (!ec) return 0;
          }
          *error = "the suite's company could not be made";
          return host::status::kHostFailure;
        },
        {std::string(QM_SOURCE_DIR) + "/modules/sample",
         std::string(QM_SOURCE_DIR) + "/resources/eft"});
    std::string error;
    // Runs for the first test as well, so each test starts from the template and not from what
    // MakeData left open or behind.
    ASSERT_EQ(host::testing::CopyOver(copy, company_.path(), &error), 0) << error;
  }
  // What the suite's tests start from, put into the company: the sample
  // set up by modules/sample/setup.qms.
  virtual void MakeData() {
    // Derived suites override this and call it first, then add to what it made. The set-up runs
    // through the real program in a process of its own, and its output is shown if it fails.
    const auto setup = host::testing::Shell(
        Quoted(QM_PROGRAM) + " run " + Quoted(std::string(QM_SOURCE_DIR) + "/modules/sample/setup.qms") +
        " --company " + Quoted(company_.path()) + " --user ADMIN");
    ASSERT_EQ(setup.exit, 0) << setup.output;
  }

  template <class Screen>
  std::unique_ptr<Screen> Open(const char* deliverable, const std::string& key,
                               const std::string& user = "ADMIN",
                               ReportScreen::PrinterFactory factory = {}) {
    // One sign-on is kept for each user and used again by later calls, so the company, date and
    // meters count only at the user's first Open. A test that changes the company's profile has to
    // do so before that. Two screens that must be two sessions need two users.
    auto& sign_on = sign_ons_[user];
    if (sign_on == nullptr) {
      desk::DesktopSettings settings;
      settings.company = company_.path();
      settings.user = user;
      settings.date = session_date_;
      settings.meters = meters_;
      std::string error;
      EXPECT_EQ(desk::DesktopSignOn::Open(settings, &sign_on, &error), 0) << error;
    }
    const framework::ScreenRow& row = *framework::FindScreen(deliverable);
    auto screen = std::make_unique<Screen>(row, desktop_, libraries_);
    screen->SetSessionID(sign_on->id());
    // The key travels with the object handle, as a launching screen would attach it.
    screen->SetObjectHandle(sign_on->NewObjectHandle(row.program_id, key));
    // The screen's own object key is never what it prints.
    screen->SetObjectKey("P_2439;qmchrg;{QMBANK.BANKCODE};X;X;2000;12;true;QMBANK;QM4200");
    // Given before Show, because the screen makes its printer while it starts up. A factory
    // returning null is how the tests reach the "print engine" failure.
    if (factory) screen->set_printer_factory(std::move(factory));
    screen->Show();
    desktop_.DoEvents();
    // A screen refused at start-up may have no printer. Otherwise pages go into this test's
    // directory as files, so Files() can count them.
    if (screen->printer() != nullptr) {
      screen->printer()->SetPrintDirectory(dir_.path().string());
      screen->printer()->SetPrintDestination(rpt::kToFile);
    }
    return screen;
  }
  // File > Print, the destination dialog confirmed as it stands.
  template <class Screen>
  void Print(Screen& s) {
    // The click on the destination dialog is queued before the command, because PrintCommand waits
    // inside the modal dialog and would not return to let the test answer it. For a screen that
    // asks passwords first, use PrintAnswering.
    user_.Click("cmdOK");
    s.PrintCommand();
    desktop_.DoEvents();
  }
  // File > Print, answering the modal forms as they wait (Print runs the
  // message loop before its compute, so nothing may be queued for them
  // ahead of it): each password prompt takes the next of `passwords` ("" a
  // cancel) and its bank's name goes into *asked; the destination dialog
  // runs `at_dialog` and is confirmed.
  template <class Screen>
  void PrintAnswering(Screen& s, const std::function<void()>& at_dialog = {},
                      const std::vector<std::string>& passwords = {},
                      std::vector<std::string>* asked = nullptr) {
    std::size_t next = 0;
    bool confirmed = false;
    // The idle handler is asked whenever the desktop has nothing left to do. It returns true when
    // it queued something, so the loop goes on, and false to leave the form waiting as it is. With
    // no modal form on top there is nothing to answer.
    desktop_.set_idle([&] {
      const ui::Form* top = desktop_.top_modal();
      if (top == nullptr) return false;
      // Once the passwords are used up a further prompt is left unanswered here, so a bank asked
      // for unexpectedly is not silently passed.
      if (top->name() == "frmPW" && next < passwords.size()) {
        if (asked != nullptr) asked->push_back(top->Item("panelBankName").Get("Caption").Text());
        const std::string& typed = passwords[next++];
        user_.Type("txtPassword", typed);
        user_.Click(typed.empty() ? "APP_Close_Button" : "APP_Save_Button");
        return true;
      }
      // Confirmed once only, with at_dialog run first. At that moment the print has been computed
      // but not written, which is what the tests with two desktops make use of.
      if (top->name() != "frmPrintDestination" || confirmed) return false;
      confirmed = true;
      if (at_dialog) at_dialog();
      user_.Click("cmdOK");
      return true;
    });
    s.PrintCommand();
    desktop_.DoEvents();
    // The handler refers to local variables of this call, so it must be replaced before the
    // function returns.
    desktop_.set_idle([] { return false; });
  }
  // Flattens the message lists into one list of texts, oldest first. Tests compare back() or the
  // growth of the list, since messages of earlier steps stay in it.
  std::vector<std::string> Shown() const {
    std::vector<std::string> out;
    for (const auto& list : user_.errors_shown())
      for (const auto& m : list) out.push_back(m.text);
    return out;
  }
  // The directory gives its files in no fixed order, so the tests use the number of files and take
  // one by index only when there is exactly one.
  std::vector<std::string> Files() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path())) out.push_back(e.path());
    return out;
  }

  // The order of the members matters: the driver is built on the desktop, and the sign-ons are
  // declared after both, so they are destroyed before them. Screens are locals of the tests and go
  // earlier still.
  host::testing::TestCompany company_{SampleCompanyCopy};
  host::testing::TempDir dir_;
  host::services::LanguageLibraries libraries_ = host::testing::StrictLanguageLibraries();
  ui::Desktop desktop_;
  // An action the driver cannot carry out, such as a click on a control that is not there, fails
  // the test instead of being skipped.
  ui::ScriptedDriver user_{desktop_, [](const std::string& why) { ADD_FAILURE() << why; }};
  std::map<std::string, std::unique_ptr<desk::DesktopSignOn>> sign_ons_;
  // What the screens' sessions are opened with (none and today by default).
  host::meter::MeterFactory meters_;
  host::core::Date session_date_;
};

// Goes through the screen table and not through the classes: each row must have a factory, and
// what it makes must be a ReportScreen. A row whose factory is missing stops the test at the
// assertion, before the null pointer would be called.
TEST_F(ReportScreens, TheTableRowsMakeTheScreens) {
  for (const char* d : {"AccpacQM4920", "AccpacYP4100", "AccpacQM7100", "AccpacQM7400", "AccpacQM5300",
                        "AccpacQM5200"}) {
    const framework::ScreenRow* row = framework::FindScreen(d);
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->make, nullptr) << d;
    auto made = row->make(*row, desktop_, libraries_);
    EXPECT_NE(dynamic_cast<const ReportScreen*>(made.get()), nullptr) << d;
  }
}

// Opens the print screen with the keys the setup screens send and checks what it makes of each.
// The report name keeps the case it was sent in, as "QMZQOPTS" shows, while the list is still
// found. The caption loses its "Q/M " prefix, also when written "q/m", before "Range: " is put in
// front.
TEST_F(ReportScreens, TheSetupScreensKeysChooseListRangeAndFormula) {
  struct Case {
    std::string key, report, view, frame;
    bool range;
    std::string formula;
  };
  // The To bound is filled with "z" over the length of the view's key: 12 for banks, 4 for source
  // codes and 6 for distribution sets. The account list's formula is left empty here because it is
  // not compared.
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
    // The criteria are skipped only for a case with a range and no formula given, the account
    // list. A case without a range must have empty criteria.
    if (!c.formula.empty() || !c.range) {
      EXPECT_EQ(s->printer()->selection_criteria(), c.formula);
    }
    s->CloseUIApp();
  }
}

// A bound is user text going into a formula, so it must arrive as one string literal. The typed A"
// OR " has each of its quotes doubled and gets a pair of outer quotes, giving "A"" OR """ in the
// formula.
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

// The blocks share one company, one output directory and one list of messages. The file counts
// therefore run on from block to block, and Shown().back() is the message of the latest step.
TEST_F(ReportScreens, RightsBankSummaryFlagAndFailures) {
  {
    SCOPED_TRACE("the bank list needs the screen's right");
    // Queued before Open, because the box comes up while the screen is being shown and Open would
    // otherwise wait on it.
    user_.AnswerBox(ui::kAnswerOk);  // the shell's closed-screen box
    auto s = Open<SetupListPrintScreen>("AccpacQM4920", "P_2439;qmbank;{QMBANK.BANKCODE};T;T;2000;12;true",
                                        "CLERK");
    EXPECT_FALSE(s->UIAppIsOpen());
    ASSERT_FALSE(Shown().empty());
    EXPECT_EQ(Shown().back(), "You do not have sufficient rights to use this program.");
  }
  // The same user without the screen's right may open the bank summary, so the right is tied to
  // the list printed. "qmbsum1" loses its last character and "QMBSUM" has none to lose; both come
  // to six characters with their case kept.
  for (const auto& [name, flag] : {std::pair{"qmbsum1", "1"}, {"QMBSUM", "0"}}) {
    SCOPED_TRACE(name);
    auto s = Open<SetupListPrintScreen>(
        "AccpacQM4920", std::string("P_2439;") + name + ";{QMBANK.BANKCODE};T;T;2000;12;true",
        "CLERK");
    ASSERT_TRUE(s->UIAppIsOpen());
    EXPECT_EQ(s->key().report, std::string(name).substr(0, 6));
    Print(*s);
    // One file after the first print and two after the second: the flag is used only to tell the
    // two passes apart.
    ASSERT_EQ(Files().size(), std::string(flag) == "1" ? 1u : 2u);
  }
  {
    SCOPED_TRACE("an empty report name prints the options with no view");
    // With fields 4 and 5 empty as well, the title comes from the screen's message. No list means
    // no view to open, so the data source must stay inactive.
    auto s = Open<SetupListPrintScreen>("AccpacQM4920", "P_2438;;{};;;0;0;false");
    EXPECT_EQ(s->key().report, "qmopts");
    EXPECT_EQ(s->key().list, nullptr);
    EXPECT_FALSE(s->list_source().active());
    EXPECT_EQ(s->key().title, "Quillmark Options");
  }
  {
    SCOPED_TRACE("a report outside the lists");
    const std::size_t before = Files().size();
    // The width "x" is no number and must not stop the screen from opening. The unknown report is
    // noticed at the print, which shows an error, writes no file and leaves the screen open.
    auto s = Open<SetupListPrintScreen>("AccpacQM4920", "P_1;qmnosuch;{};T;T;x;0;false");
    Print(*s);
    EXPECT_TRUE(s->UIAppIsOpen());
    EXPECT_EQ(Files().size(), before);
    ASSERT_FALSE(Shown().empty());
    EXPECT_EQ(Shown().back().rfind("Error opening qmnosuch. ", 0), 0u) << Shown().back();
  }
  {
    SCOPED_TRACE("the report object cannot be made");
    // The factory gives no printer, and unlike the unknown report above this closes the screen at
    // start-up.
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
    // 200 source codes are enough to fill more than one page, which the test needs, since queued
    // input is passed on between pages. The codes run from S000 to S199, so finding S199 later
    // shows the print reached its end.
    for (int i = 0; i < 200; ++i) {
      char code[8];
      std::snprintf(code, sizeof code, "S%03d", i);
      ASSERT_TRUE(source.Run(QM_OP_INIT).ok() && source.Put("SRCECODE", code, true).ok() &&
                  source.Run(QM_OP_INSERT).ok())
          << code;
    }
    // The inserts are made through the view and stay pending until this post.
    ASSERT_TRUE(source.Run(QM_OP_POST).ok());
  }
  auto s = Open<SetupListPrintScreen>(
      "AccpacQM4920", Key("2441", "qmsrce", "{QMSRCE.SRCECODE}", "Q/M Source Codes", "1600", "4",
                          "true", "QMSRCE", "QM4300"));
  // The order of the queue is the test: the dialog is confirmed, then, while pages are being made,
  // the state is noted and Print and Close are pressed.
  user_.Click("cmdOK");
  // Without this flag the test could pass with the clicks arriving after the print was done, and
  // would prove nothing.
  bool printing_meanwhile = false;
  user_.Call([&] { printing_meanwhile = s->Printing(); });
  user_.Click(kPrintButton, ui::kNoIndex, s->control().window());
  user_.Click(framework::kCloseButton, ui::kNoIndex, s->control().window());
  s->PrintCommand();
  desktop_.DoEvents();
  EXPECT_TRUE(printing_meanwhile);
  EXPECT_TRUE(s->UIAppIsOpen());
  // One file shows that the second Print started nothing, and the open screen that Close was
  // ignored.
  ASSERT_EQ(Files().size(), 1u);
  const std::string text = framework::test_support::PdfText(Files()[0]);
  EXPECT_NE(text.find("S199"), std::string::npos);
  EXPECT_NE(text.find("Page 2"), std::string::npos);
}

// Checks that bank security limits the printed list, not only the screen. ADMIN sees the protected
// bank VAULT, CLERK does not, and switching the range off must not bring it back.
TEST_F(ReportScreens, TheBankListShowsTheBanksTheUserMaySee) {
  std::unique_ptr<host::db::StoredCompanyData> data;
  ASSERT_EQ(host::db::StoredCompanyData::Open(company_.path(), &data), 0);
  // Without this right CLERK could not open the bank list at all, as the test of the rights shows.
  ASSERT_EQ(data->SetRight("CLERK", "QM4920", true), 0);
  {
    // A third bank, its security on: CLERK has no security row for it.
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    std::string why;
    // Copied straight into the bank table with password security on. As CLERK gets no security row
    // for VAULT, it is a bank he may not use.
    ASSERT_TRUE(reconciliation::testing::CopyRecord(
        on->on->database(), "QMBANK",
        {{"BANKCODE", "VAULT"}, {"BANKNAME", "Vault account"}, {"SWPWACTIVE", "1"}}, &why))
        << why;
  }
  const std::string key = Key("2439", "qmbank", "{QMBANK.BANKCODE}", "Q/M Bank Accounts", "2000",
                              "12", "true", "QMBANK", "QM4200");
  // Differs from the key above only in field 8, which switches the range off.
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
    // The text is added to the failure message, so a missing bank can be told from a page that did
    // not print.
    for (const std::string& b : c.shown) EXPECT_NE(text.find(b), std::string::npos) << text;
    for (const std::string& b : c.hidden) EXPECT_EQ(text.find(b), std::string::npos) << text;
    // The range line: 12 blanks for From (the text reader keeps fewer);
    // with the range off To stays empty.
    const char* range = c.key == key ? R"(From \[ +\] To \[zzzzzzzzzzzz\])" : R"(From \[ +\] To \[\])";
    EXPECT_TRUE(std::regex_search(text, std::regex(range))) << text;
    s->CloseUIApp();
  }
}

// From above To: a report without rows. The menus carry their help topics.
// A row written straight into a company table (the reports read tables):
// the given fields, every other one blank or zero.
void WriteRow(const std::string& company, const char* table,
              const std::vector<std::pair<std::string, std::string>>& values) {
  // Writes below the views, with no checks or defaults applied. A name in the list that the table
  // does not have is passed over without a failure, so names must be spelt as in the table's
  // definition.
  auto on = host::testing::SignOnTo(company, "ADMIN");
  std::unique_ptr<host::db::Table> t;
  ASSERT_EQ(on->on->database().OpenTable(table, &t), 0) << table;
  // Starts from zero bytes, so a field for which neither conversion below works stays zero.
  std::vector<std::uint8_t> record(t->def().record_length, 0);
  for (const host::db::FieldDef& f : t->def().fields) {
    std::string value;
    // If a name is given twice, the last value counts. A field not mentioned keeps the empty text.
    for (const auto& [name, v] : values)
      if (name == f.name) value = v;
    std::vector<std::uint8_t> bytes;
    std::string why;
    // The empty text suits a character field, and a field type that refuses it is given "0"
    // instead. The same fallback applies to a given value that does not fit its field: it is
    // stored as zero, not reported.
    if (!host::core::FieldFromText({f.type, f.size, f.decimals}, value, &bytes, &why) &&
        !host::core::FieldFromText({f.type, f.size, f.decimals}, "0", &bytes, &why))
      continue;
    std::copy(bytes.begin(), bytes.end(), record.begin() + f.offset);
  }
  host::db::Cursor cursor(*t);
  ASSERT_EQ(cursor.Insert(record.data()), 0) << table;
}

// The statement matching tables, which the sample company does not make.
void CreateMatchingTables(const std::string& company, const std::filesystem::path& scratch) {
  const std::string script = (scratch / "tables.qms").string();
  // The stream is a temporary, so the file is written and closed at the end of this statement,
  // before the program below reads it.
  std::ofstream(script) << "create QM0090\ncreate QM0069\n";
  const auto run = host::testing::Shell(Quoted(QM_PROGRAM) + " run " + Quoted(script) +
                                        " --company " + Quoted(company) + " --user ADMIN");
  ASSERT_EQ(run.exit, 0) << run.output;
}

// Launched with the bank codes screen's print key: the default range, which
// lists the EFT bank; From above To: a report without rows. The menus carry
// their help topics.
TEST_F(ReportScreens, PrintBanksFromTheBankCodesKeyEmptyRangeAndHelpTopics) {
  // The report reads this table, which the sample leaves without a row for the bank, so the first
  // print would otherwise list nothing.
  WriteRow(company_.path(), "QMYPBANK", {{"BANKCODE", "TDBANK"}, {"BANKFORMAT", "PLAIN"}});
  auto s = Open<PrintBanksScreen>("AccpacYP4100",
                                  "P_85;ypprbank;{YPBankAccounts.BankCode};Y/P Bank Setup;"
                                  "Y/P Bank Setup;TDBANK;12;true;QMBANK;YP1100");
  ASSERT_TRUE(s->UIAppIsOpen());
  // Field 6 of the key says TDBANK, yet the boxes open on the widest range: the key does not
  // narrow it.
  EXPECT_EQ(s->From(), "");
  EXPECT_EQ(s->To(), "ZZZZZZZZZZZZ");
  Print(*s);
  EXPECT_NE(framework::test_support::PdfText(s->printer()->ReportOutputText()).find("TDBANK"),
            std::string::npos);
  // The menu items, those of the pop-up menu among them, must name the help topic that belongs to
  // their action: Print is 120 in both menus and Export 111 in both.
  for (const auto& [item, topic] : {std::pair<const char*, int>{"mnuFile_Print", 120},
                                    {"mnuFile_PrintSetup", 130}, {"mnuFile_Import", 110},
                                    {"mnuFile_Export", 111}, {"popmnuFile_Print", 120},
                                    {"popmnuFile_Export", 111}}) {
    EXPECT_EQ(s->control().Item(item).Get("HelpContextID").Int(), topic) << item;
  }
  // "X" to "B" is a reversed range. It is neither refused nor swapped: the formula carries it as
  // typed and the printed range line repeats it, but no row can satisfy it.
  user_.Type("fecYPBANK_BANKCODE", "X", 0, s->control().window());
  user_.Type("fecYPBANK_BANKCODE", "B", 1, s->control().window());
  desktop_.DoEvents();
  Print(*s);
  EXPECT_EQ(s->printer()->selection_criteria(),
            "{QMYPBANK.BANKCODE} >= \"X\" AND {QMYPBANK.BANKCODE} <= \"B\"");
  const std::string text = framework::test_support::PdfText(s->printer()->ReportOutputText());
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(From \[X *\] To \[B *\])"))) << text;
  EXPECT_EQ(text.find("TDBANK"), std::string::npos) << text;
}

// The key here is not in the form of a print key at all. The screen must still open, and on the
// same defaults as with a real key.
TEST_F(ReportScreens, PrintBanksDefaultRangeAndAKeyIgnored) {
  auto s = Open<PrintBanksScreen>("AccpacYP4100", "P_YPBANK;TDBANK");
  ASSERT_TRUE(s->UIAppIsOpen());
  EXPECT_EQ(s->From(), "");
  EXPECT_EQ(s->To(), "ZZZZZZZZZZZZ");
  Print(*s);
  // An empty From stays in the formula as an empty literal, which each bank code is at or above,
  // so the condition needs no special form.
  EXPECT_EQ(s->printer()->selection_criteria(),
            "{QMYPBANK.BANKCODE} >= \"\" AND {QMYPBANK.BANKCODE} <= \"ZZZZZZZZZZZZ\"");
  const std::string text = framework::test_support::PdfText(s->printer()->ReportOutputText());
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(From \[ +\] To \[ZZZZZZZZZZZZ\])"))) << text;
  // The frame follows the screen's width less 9000 twips, never below zero.
  s->control().Move(0, 0, 15000, 2085);
  s->Resize();
  EXPECT_EQ(s->control().Item("frameRanges").Width(), 6000);
  // 8000 less 9000 would be negative, so the frame keeps the 6000 it got from the resize before
  // (15000 - 9000).
  s->control().Move(0, 0, 8000, 2085);
  s->Resize();
  EXPECT_EQ(s->control().Item("frameRanges").Width(), 6000);
}

// Each list prints its table's records: a record the sample (or the test)
// holds shows in the printed text.
// A row in each setup list the sample leaves empty, the matching tables and
// the EFT application (its lists print).
void WriteListRows(const std::string& company, const std::filesystem::path& scratch) {
  {
    // The EFT application must be active in the company for its lists to print.
    std::unique_ptr<host::db::StoredCompanyData> data;
    ASSERT_EQ(host::db::StoredCompanyData::Open(company, &data), 0);
    ASSERT_EQ(data->SetApplication({"YP", "67A"}), 0);
  }
  // Made before the rows are written, since the matching options list prints what creating these
  // tables puts in.
  CreateMatchingTables(company, scratch);
  WriteRow(company, "QMACCT", {{"ACCTID", "1020"}, {"TEXTDESC", "Bank - TD operating"}});
  WriteRow(company, "QMDISTH", {{"DISTCODE", "OFFICE"}, {"DISTDESC", "Office costs"}});
  // A distribution set has a heading and its lines in two tables. This line belongs to the heading
  // above by its DISTCODE, and "Stationery" shows the report joins them.
  WriteRow(company, "QMDISTD",
           {{"DISTCODE", "OFFICE"}, {"CNTLINE", "1"}, {"SRCECODE", "RC"}, {"DFLTDESC", "Stationery"}});
  WriteRow(company, "QMYPMISC",
           {{"MISCCODE", "1000"}, {"BANKCODE", "TDBANK"}, {"UNIQUIFIER", "1"},
            {"BANKNAME", "Harbour Savings"}, {"BRANCH", "Main St."}});
}

// Checks the report definitions against real records: for each list, texts known to be in its
// tables must come out on the page. The texts of a case are searched one after the other, each
// from where the one before was found, so they must also stand in that order.
TEST_F(ReportScreens, EachListPrintsItsRecords) {
  host::testing::TempDir scratch;
  WriteListRows(company_.path(), scratch.path());
  // The statement-matching options record ZQ01 is the one the activation
  // made.
  struct Case {
    std::string key;
    std::vector<std::string> shown;
  };
  // Each case gives a print key and the texts expected. The "qmypmisc" list takes a range on
  // QMMISC but prints the EFT details as well, so its texts come from both tables.
  const Case cases[] = {
      {Key("2438", "qmopts", "{}", "Q/M Options", "0", "0", "false", " ", "QM4100"), {"TDBANK", "365"}},
      {Key("2439", "qmbsum1", "{QMBANK.BANKCODE}", "Q/M Bank Accounts", "2000", "12", "true",
           "QMBANK", "QM4200"),
       {"TDBANK", "USBANK"}},
      {Key("2439", "qmbsum", "{QMBANK.BANKCODE}", "Q/M Bank Accounts", "2000", "12", "true",
           "QMBANK", "QM4200"),
       {"TDBANK", "USBANK"}},
      {Key("2439", "qmchrg", "{QMBANK.BANKCODE}", "Q/M Bank Accounts", "2000", "12", "true",
           "QMBANK", "QM4200"),
       {"TDBANK", "USBANK"}},
      {Key("2442", "qmdist", "{QMDISTH.DISTCODE}", "Q/M Distribution Sets", "2000", "6", "true",
           "QMDIST", "QM4400"),
       {"OFFICE", "Office costs", "Stationery"}},
      {Key("2443", "qmmisc", "{QMMISC.MISCCODE}", "Q/M Miscellaneous Codes", "2000", "12", "true",
           "QMMISC", "QM4500"),
       {"1000", "Office Supplies Ltd."}},
      {Key("2443", "qmypmisc", "{QMMISC.MISCCODE}", "Q/M Miscellaneous Codes", "2000", "12",
           "true", "QMMISC", "QM4500"),
       {"EFT Bank", "Branch", "1000", "Office Supplies Ltd.", "Harbour Savings", "Main St."}},
      {Key("2444", "qmacct", "{QMACCT.ACCTID}", "Q/M General Ledger Accounts", "2000", "12", "true",
           "QMACCT", "QM4930"),
       {"1020", "Bank - TD operating"}},
      {Key("2438", "QMZQOPTS", "{}", "Q/M Pairline(c) Options", "0", "0", "false", " ", "QM6208"),
       {"ZQ01"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    auto s = Open<SetupListPrintScreen>("AccpacQM4920", c.key);
    ASSERT_TRUE(s->UIAppIsOpen());
    Print(*s);
    const std::string text = framework::test_support::PdfText(s->printer()->ReportOutputText());
    std::size_t at = 0;
    for (const std::string& shown : c.shown) {
      at = text.find(shown, at);
      EXPECT_NE(at, std::string::npos) << shown << "\n" << text;
      // After a miss the position is no longer usable, so the remaining texts of the case are left
      // out instead of failing one after another.
      if (at == std::string::npos) break;
    }
    s->CloseUIApp();
  }
}

// The bank summary leaves out the banks Bank Services has inactive unless
// its key asks for them (its bank codes are shorter than the cash book's).
TEST_F(ReportScreens, TheBankSummaryLeavesOutInactiveBanksUnlessAsked) {
  {
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    host::client::View bank;
    // The inactive mark is set in Bank Services' own record through its view; the cash book's bank
    // record is left alone. The report therefore has to look across to the other table by bank
    // code.
    ASSERT_TRUE(on->client.Open("BK0001", &bank).ok());
    ASSERT_TRUE(bank.Put("BANK", "USBANK").ok() && bank.Run(QM_OP_READ).ok());
    ASSERT_TRUE(bank.Put("INACTIVE", "1").ok() && bank.Run(QM_OP_UPDATE).ok());
  }
  for (const auto& [report, inactive_shown] : {std::pair{"qmbsum", false}, {"qmbsum1", true}}) {
    SCOPED_TRACE(report);
    auto s = Open<SetupListPrintScreen>(
        "AccpacQM4920", Key("2439", report, "{QMBANK.BANKCODE}", "Q/M Bank Accounts", "2000", "12",
                            "true", "QMBANK", "QM4200"));
    Print(*s);
    const std::string text = framework::test_support::PdfText(s->printer()->ReportOutputText());
    EXPECT_NE(text.find("TDBANK"), std::string::npos) << text;
    // The same comparison serves both keys: USBANK must be missing for "qmbsum" and present for
    // "qmbsum1". TDBANK is checked first, so an empty page cannot pass as "left out".
    EXPECT_EQ(text.find("USBANK") != std::string::npos, inactive_shown) << text;
    s->CloseUIApp();
  }
}

// The statement import settings list only the current user's rows,
// whatever the key's range field says.
TEST_F(ReportScreens, TheImportSettingsListOnlyTheCurrentUsersRows) {
  host::testing::TempDir scratch;
  CreateMatchingTables(company_.path(), scratch.path());
  // One row for each of two users, alike but for USERID, so that only the user condition can keep
  // them apart.
  for (const char* user : {"ADMIN", "CLERK"}) {
    WriteRow(company_.path(), "QMZQMUL",
             {{"USERID", user}, {"BANKCODE", "TDBANK"}, {"UNIQUIFIER", "1"}});
  }
  std::unique_ptr<host::db::StoredCompanyData> data;
  ASSERT_EQ(host::db::StoredCompanyData::Open(company_.path(), &data), 0);
  ASSERT_EQ(data->SetRight("CLERK", "QM4920", true), 0);
  // The key is sent with the range off and on. The formula expected is the same either way, so
  // neither the range flag nor the bounds may add to it or replace it.
  for (const char* range : {"false", "true"}) {
    // Each user is tried with the other as the one who must not show. Printing as one user only
    // would not tell "the current user" from "the first row".
    for (const auto& [user, other] : {std::pair<const char*, const char*>{"ADMIN", "CLERK"},
                                      {"CLERK", "ADMIN"}}) {
      SCOPED_TRACE(std::string(user) + " " + range);
      auto s = Open<SetupListPrintScreen>(
          "AccpacQM4920",
          Key("2438", "QMZQMUL", "{QMZQMUL.USERID}", "Q/M Pairline(c)", "2000", "8", range,
              "QMZQMUL", "QM6200"),
          user);
      ASSERT_TRUE(s->UIAppIsOpen());
      Print(*s);
      // The user comes from the session, as the key names only the field USERID and no value.
      EXPECT_EQ(s->printer()->selection_criteria(), std::string("{QMZQMUL.USERID} = \"") + user + "\"");
      const std::string text = framework::test_support::PdfText(s->printer()->ReportOutputText());
      EXPECT_NE(text.find(std::string(user) + " ") , std::string::npos) << text;
      EXPECT_NE(text.find("TDBANK"), std::string::npos) << text;
      // The other user's row is not there (the heading names the user).
      EXPECT_EQ(text.find(other), std::string::npos) << text;
      s->CloseUIApp();
    }
  }
}

// ---- The cash book reports screen QM7100

namespace rt = reconciliation::testing;

// Rewrites one stored field of the bank's record, or deletes the record, as
// another desktop would.
void ChangeBank(const std::string& company, const std::string& code, const std::string& field,
                const std::string& value, bool erase = false) {
  // Works through a session of its own, so a screen open at the time does not know of the change
  // until it reads the record again.
  auto on = host::testing::SignOnTo(company, "ADMIN");
  std::unique_ptr<host::db::Table> t;
  ASSERT_EQ(on->on->database().OpenTable("QMBANK", &t), 0);
  host::db::Cursor cursor(*t);
  // The bank code stands at the start of the record and is the key. The buffer is filled with
  // blanks first, because the stored code is padded with blanks and a zero after it would not
  // match.
  std::vector<std::uint8_t> record(t->def().record_length, ' ');
  std::copy(code.begin(), code.end(), record.begin());
  ASSERT_EQ(cursor.Read(0, record.data(), true), 0) << code;
  if (erase) {
    ASSERT_EQ(cursor.Delete(), 0);
    return;
  }
  // The field's name is not checked, so it must be one of the table's.
  const host::db::FieldDef& f = t->def().fields[static_cast<std::size_t>(t->def().FieldIndex(field))];
  std::vector<std::uint8_t> bytes;
  std::string why;
  ASSERT_TRUE(host::core::FieldFromText({f.type, f.size, f.decimals}, value, &bytes, &why)) << why;
  // Only the bytes of this one field change; the rest of the record goes back as it was read.
  std::copy(bytes.begin(), bytes.end(), record.begin() + f.offset);
  ASSERT_EQ(cursor.Rewrite(record.data()), 0);
}

// The sample company with its batch posted, and SAVINGS: period March 2024,
// opening balance 1000, running opening -50, running current 125.50, five
// transactions; CHEQUE: only reconciled and reversed ones; PROTECT: the
// clerk's password.
class CashBookReports : public ReportScreens {
 protected:
  // Extends the sample by its posted batch and by banks whose balances and entries are chosen so
  // that the tests can work out each expected amount by hand. The suites for missing cheques,
  // registers and source journals build on this data in turn.
  void MakeData() override {
    ReportScreens::MakeData();
    // In this order: the first script makes the batch that the second one posts.
    for (const char* script : {"batch.qms", "post.qms"}) {
      const auto run = host::testing::Shell(Quoted(QM_PROGRAM) + " run " +
                                            Quoted(std::string(QM_SOURCE_DIR) + "/modules/sample/" + script) +
                                            " --company " + Quoted(company_.path()) + " --user ADMIN");
      ASSERT_EQ(run.exit, 0) << run.output;
    }
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    auto& db = on->on->database();
    std::string why;
    // The balances are set by hand and need not agree with the entries below. That lets a test see
    // from the amount whether it came from the bank's running balances or from the entries.
    ASSERT_TRUE(rt::CopyRecord(db, "QMBANK", rt::MarchBank("SAVINGS", {{"BALOPENING", "1000.00"},
                                                                        {"BALRUNOPEN", "-50.00"},
                                                                        {"BALRUNCURR", "125.50"},
                                                                        {"AMTOVRDRFT", "500.00"}}),
                                &why)) << why;
    ASSERT_TRUE(rt::CopyRecord(db, "QMBANK", rt::MarchBank("CHEQUE"), &why)) << why;
    ASSERT_TRUE(rt::CopyRecord(db, "QMBANK", rt::MarchBank("PROTECT", {{"SWPWACTIVE", "1"}}), &why)) << why;
    // References right-aligned, as posting stores them.
    const auto R = [](const std::string& r) { return std::string(12 - r.size(), ' ') + r; };
    const auto period = [](const char* y, const char* p, rt::Fields more = {}) {
      rt::Fields f = {{"FISCYR", y}, {"PERIOD", p}};
      f.insert(f.end(), more.begin(), more.end());
      return f;
    };
    // Each entry gives bank, reference, uniquifier, date, amount, reconciliation status,
    // reconciled amount and further fields. Status 1 is reconciled and 3 reversed. A001 is dated
    // in February, before the bank's period, to count in an opening balance. The quote in A"05 is
    // there to test quoting, and A003 alone has a comment.
    ASSERT_TRUE(rt::WriteEntries(
        *on,
        {{"SAVINGS", R("A001"), 1, "2024-02-20", "100.00", 0, "0", period("2024", "02")},
         {"SAVINGS", R("A002"), 2, "2024-03-01", "200.00", 1, "200.00", period("2024", "03")},
         {"SAVINGS", R("A003"), 3, "2024-03-05", "-30.00", 0, "0", period("2024", "03", {{"COMMENTS", "Checked"}})},
         {"SAVINGS", R("A004"), 4, "2024-03-10", "40.00", 3, "40.00", period("2024", "03")},
         {"SAVINGS", R("A\"05"), 5, "2024-03-15", "5.50", 0, "0", period("2024", "03", {{"SWTRLOCKED", "1"}})},
         {"CHEQUE", R("C001"), 1, "2024-03-02", "10.00", 1, "10.00", period("2024", "03")},
         {"CHEQUE", R("C002"), 2, "2024-03-03", "20.00", 3, "20.00", period("2024", "03")},
         {"PROTECT", R("P001"), 1, "2024-03-02", "10.00", 0, "0", period("2024", "03")}},
        &why))
        << why;
    host::client::View k;
    ASSERT_TRUE(on->client.Open("QM0031", &k).ok());
    // Gives CLERK a security row for PROTECT with a password. He may use the bank, but has to
    // enter the password when he prints.
    ASSERT_TRUE(k.Run(QM_OP_INIT).ok() && k.Put("BANKCODE", "PROTECT").ok() && k.Put("USERID", "CLERK").ok() &&
                k.Put("USEPW", "1").ok() && k.Put("BANKPW", rt::kClerkPasswordHex).ok() &&
                k.Run(QM_OP_INSERT).ok() && k.Run(QM_OP_POST).ok());
    std::unique_ptr<host::db::StoredCompanyData> data;
    ASSERT_EQ(host::db::StoredCompanyData::Open(company_.path(), &data), 0);
    ASSERT_EQ(data->SetRight("CLERK", "QM7100", true), 0);
  }

  std::unique_ptr<CashBookReportsScreen> OpenBook(const std::string& key, const std::string& user = "ADMIN") {
    return Open<CashBookReportsScreen>("AccpacQM7100", key, user);
  }
  // Print as the bookkeeper does: File > Print, the destination confirmed.
  void PrintBook(CashBookReportsScreen& s) { Print(s); }
  // Index 0 is the From date and 1 the To date.
  std::string Dated(CashBookReportsScreen& s, int index) {
    return s.control().Item("lDate", index).Get("Value").Text();
  }

 public:
  // What the cases of a table do to the screen.
  const std::string& company_path() const { return company_.path(); }
  // Public, with the helpers around it, because the lambdas in the case tables call them on a
  // CashBookReports reference, from where protected members could not be reached. Each helper runs
  // the desktop's events, so its effect is there when it returns.
  void Type(CashBookReportsScreen& s, const char* control, const std::string& text, int index = ui::kNoIndex) {
    user_.Type(control, text, index, s.control().window());
    desktop_.DoEvents();
  }
  void Click(CashBookReportsScreen& s, const char* control, int index = ui::kNoIndex) {
    user_.Click(control, index, s.control().window());
    desktop_.DoEvents();
  }
  void Pick(CashBookReportsScreen& s, const char* list, int item) {
    user_.Cell(list, ui::CellAction::kClick, item, 0, {}, s.control().window());
    desktop_.DoEvents();
  }
 protected:
  bool Visible(CashBookReportsScreen& s, const char* name, int index = ui::kNoIndex) {
    return (index == ui::kNoIndex ? s.control().Item(name) : s.control().Item(name, index)).EffectiveVisible();
  }
  // Reads what the screen noted as given to the report. "(not set)" stands for a parameter that
  // was left out, which the tests tell apart from one set to an empty text.
  std::string Param(CashBookReportsScreen& s, const std::string& name) {
    for (const auto& [n, v] : s.parameters_set())
      if (n == name) return v;
    return "(not set)";
  }
  // The rows of the view that the filter selects.
  std::vector<std::string> Selected(const std::string& filter) {
    // Uses a new ADMIN session, so the result depends on the filter alone and not on the state of
    // the screen under test.
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    host::client::View v;
    EXPECT_TRUE(on->client.Open("QM0018", &v).ok());
    std::vector<std::string> out;
    EXPECT_TRUE(v.Browse(filter, true).ok()) << filter;
    while (v.Run(QM_OP_FETCH).ok()) {
      std::string r;
      v.Get("REFERENCE", &r);
      // The stored alignment is cut off and the list sorted afterwards, so cases can name the
      // references plainly and in any order.
      out.push_back(host::core::Trimmed(r.substr(r.find_first_not_of(' '))));
    }
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST(CashBookChoices, ChooseReportByTypeRangeSequenceAndDetails) {
  struct Case {
    bool reconciliation, balance_only, by_date, details;
    const char* report;
  };
  // The balance-only choice overrides the other two in both groups. Otherwise the sequence picks
  // the report and, for the cash book, the details flag picks between the two forms of it.
  const Case cases[] = {
      {false, true, false, true, "qmqmbl"},  {false, false, false, false, "qmqmrs"},
      {false, false, false, true, "qmqmrf"}, {false, false, true, false, "qmqmds"},
      {false, false, true, true, "qmqmdt"},  {true, true, true, false, "qmrcbl"},
      {true, false, false, false, "qmrcrf"}, {true, false, true, false, "qmrcdt"},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(ChooseCashBookReport(c.reconciliation, c.balance_only, c.by_date, c.details), c.report)
        << c.reconciliation << c.balance_only << c.by_date << c.details;
}

// The filter and the formula of a table of choices, character for
// character, and the rows the filter selects on the company.
TEST_F(CashBookReports, FilterAndFormulaOfEachShapeSelectTheirRows) {
  // The widest choice the cases start from: SAVINGS, January to March 2024, all references. Each
  // case changes only what it is about.
  CashBookChoices base;
  base.bank = "SAVINGS";
  base.reference_to = "zzzzzzzzzzzz";
  base.date_from = {20240101};
  base.date_to = {20240331};
  struct Case {
    const char* what;
    std::function<void(CashBookChoices&)> change;
    std::string filter, formula;
    std::vector<std::string> rows;
  };
  // The condition on references is the same in most cases, once in the view's syntax and once in
  // the report's.
  const std::string refs = " AND REFERENCE >= \"            \" AND REFERENCE <= \"zzzzzzzzzzzz\"";
  const std::string frefs =
      "({QMTRHD.BANKCODE} = \"SAVINGS\" AND {QMTRHD.REFERENCE} >= \"            \" AND "
      "{QMTRHD.REFERENCE} <= \"zzzzzzzzzzzz\")";
  const std::string fdates = " AND ({QMTRHD.DATE} >= ToNumber(\"20240101\") AND {QMTRHD.DATE} <= ToNumber(\"20240331\"))";
  // Periods are compared as a year and a period, so a span is cut into the first year from its
  // period to 12, the whole years between and the last year from 01. From 2024/11 to 2025/02 there
  // is no year between and that part is left out. A reversed span still gives its first and last
  // part: 2024 from period 03 selects four rows, but not A001 of period 02.
  const Case cases[] = {
      {"cash book", [](CashBookChoices&) {},
       "BANKCODE = \"SAVINGS\" AND DATE >= 20240101 AND DATE <= 20240331" + refs,
       frefs + fdates + " AND ({QMTRHD.RECONCILED} <> 3)", {"A001", "A002", "A003", "A004", "A\"05"}},
      {"reconciliation from 1980", [](CashBookChoices& c) { c.reconciliation = true; c.reversals = true; },
       "BANKCODE = \"SAVINGS\" AND DATE >= 19800101 AND DATE <= 20240331" + refs +
           " AND RECONCILED != 1 AND RECONCILED != 3",
       frefs + " AND ({QMTRHD.DATE} >= ToNumber(\"19800101\") AND {QMTRHD.DATE} <= ToNumber(\"20240331\"))"
               " AND ({QMTRHD.RECONCILED} <> 1)",
       {"A001", "A003", "A\"05"}},
      {"2024/11 to 2025/02", [](CashBookChoices& c) { c.use_period = true; c.year_from = 2024; c.period_from = 11; c.year_to = 2025; c.period_to = 2; },
       "BANKCODE = \"SAVINGS\" AND DATE >= 20240101 AND DATE <= 20240331" + refs +
           " AND ((FISCYR = \"2024\" AND PERIOD >= \"11\" AND PERIOD <= \"12\") OR "
           "(FISCYR = \"2025\" AND PERIOD >= \"01\" AND PERIOD <= \"02\"))",
       frefs + fdates + " AND (({QMTRHD.FISCYR} = \"2024\" AND {QMTRHD.PERIOD} >= \"11\" AND {QMTRHD.PERIOD} <= \"12\") OR "
                        "({QMTRHD.FISCYR} = \"2025\" AND {QMTRHD.PERIOD} >= \"01\" AND {QMTRHD.PERIOD} <= \"02\"))"
                        " AND ({QMTRHD.RECONCILED} <> 3)",
       {}},
      {"2023 to 2025", [](CashBookChoices& c) { c.use_period = true; c.year_from = 2023; c.period_from = 5; c.year_to = 2025; c.period_to = 1; },
       "BANKCODE = \"SAVINGS\" AND DATE >= 20240101 AND DATE <= 20240331" + refs +
           " AND ((FISCYR = \"2023\" AND PERIOD >= \"05\" AND PERIOD <= \"12\") OR "
           "(FISCYR > \"2023\" AND FISCYR < \"2025\") OR (FISCYR = \"2025\" AND PERIOD >= \"01\" AND PERIOD <= \"01\"))",
       frefs + fdates + " AND (({QMTRHD.FISCYR} = \"2023\" AND {QMTRHD.PERIOD} >= \"05\" AND {QMTRHD.PERIOD} <= \"12\") OR "
                        "({QMTRHD.FISCYR} > \"2023\" AND {QMTRHD.FISCYR} < \"2025\") OR "
                        "({QMTRHD.FISCYR} = \"2025\" AND {QMTRHD.PERIOD} >= \"01\" AND {QMTRHD.PERIOD} <= \"01\"))"
                        " AND ({QMTRHD.RECONCILED} <> 3)",
       {"A001", "A002", "A003", "A004", "A\"05"}},
      {"a To year before the From year", [](CashBookChoices& c) { c.use_period = true; c.year_from = 2024; c.period_from = 3; c.year_to = 2023; c.period_to = 2; },
       "BANKCODE = \"SAVINGS\" AND DATE >= 20240101 AND DATE <= 20240331" + refs +
           " AND ((FISCYR = \"2024\" AND PERIOD >= \"03\" AND PERIOD <= \"12\") OR "
           "(FISCYR > \"2024\" AND FISCYR < \"2023\") OR (FISCYR = \"2023\" AND PERIOD >= \"01\" AND PERIOD <= \"02\"))",
       frefs + fdates + " AND (({QMTRHD.FISCYR} = \"2024\" AND {QMTRHD.PERIOD} >= \"03\" AND {QMTRHD.PERIOD} <= \"12\") OR "
                        "({QMTRHD.FISCYR} > \"2024\" AND {QMTRHD.FISCYR} < \"2023\") OR "
                        "({QMTRHD.FISCYR} = \"2023\" AND {QMTRHD.PERIOD} >= \"01\" AND {QMTRHD.PERIOD} <= \"02\"))"
                        " AND ({QMTRHD.RECONCILED} <> 3)",
       {"A002", "A003", "A004", "A\"05"}},
      {"a reference holding a double quote", [](CashBookChoices& c) { c.reference_from = c.reference_to = "A\"05"; c.comments_only = c.locked_only = true; c.reversals = true; },
       "BANKCODE = \"SAVINGS\" AND DATE >= 20240101 AND DATE <= 20240331"
       " AND REFERENCE >= \"        A\\\"05\" AND REFERENCE <= \"        A\\\"05\"",
       "({QMTRHD.BANKCODE} = \"SAVINGS\" AND {QMTRHD.REFERENCE} >= \"        A\"\"05\" AND "
       "{QMTRHD.REFERENCE} <= \"        A\"\"05\")" + fdates +
           " AND {QMTRHD.COMMENTS} > \"\" AND {QMTRHD.SWTRLOCKED} <> 0",
       {"A\"05"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A copy for each case, so changes do not add up. The filter is also run against the company,
    // which shows that the view accepts it, beyond the texts being equal. A quote is written \"
    // for the view and "" for the report.
    CashBookChoices choices = base;
    c.change(choices);
    EXPECT_EQ(CashBookFilter(choices), c.filter);
    EXPECT_EQ(CashBookFormula(choices, false), c.formula);
    std::vector<std::string> rows = c.rows;
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(Selected(c.filter), rows);
  }
  // With the second argument true only the bank is selected, as the balance-only reports use it.
  EXPECT_EQ(CashBookFormula(base, true), "{QMBANK.BANKCODE} = \"SAVINGS\"");
}

// The opening balance: the bank's running balances when the range starts
// (ends) at the bank's period, else its opening balance and the amounts
// dated before the range, as the transaction view sums them.
TEST_F(CashBookReports, OpeningBalanceFromTheBanksBalancesOrTheView) {
  struct Case {
    const char* what;
    bool reconciliation, use_period;
    std::string from, to, opening;
    bool view_run;
  };
  // SAVINGS is in March 2024. From the 1st takes the running opening balance of -50.00, and To the
  // 31st on the reconciliation takes the running current 125.50. One day off, the view adds up
  // instead: 1000 + 100 + 200 = 1300 before the 2nd, and with -30 and +40 it is 1310 up to the
  // 10th.
  const Case cases[] = {
      {"From the period start", false, false, "2024-03-01", "2024-03-31", "-50.000", false},
      {"From the period start, Use Period", false, true, "2024-03-01", "2024-03-31", "-50.000", false},
      {"reconciliation To the period end", true, false, "2024-03-01", "2024-03-31", "125.500", false},
      {"From one day after the start", false, false, "2024-03-02", "2024-03-31", "1300.000", true},
      {"reconciliation To inside the period", true, false, "2024-03-01", "2024-03-10", "1310.000", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = OpenBook("P_SAVINGS");
    ASSERT_TRUE(s->UIAppIsOpen());
    // The report type is chosen before the dates are typed, so the typed dates are the ones that
    // stand.
    if (c.reconciliation) Pick(*s, "lReport", 1);
    Type(*s, "lDate", c.from, 0);
    Type(*s, "lDate", c.to, 1);
    if (c.use_period) Click(*s, "chkPeriod");
    PrintBook(*s);
    EXPECT_EQ(s->opening_balance(), c.opening);
    // Tells which of the two ways was taken. The amount alone would not show it if both happened
    // to agree.
    EXPECT_EQ(s->balance_view_run(), c.view_run);
    EXPECT_EQ(Param(*s, "OPENINGBALANCE"), c.opening);
    EXPECT_EQ(Param(*s, "ODLIMIT"), "500.000");
    EXPECT_EQ(Param(*s, "BANKRANGE"), "Bank Code [SAVINGS]");
    s->CloseUIApp();
  }
}

// The report chosen, the range lines and the existence test on the screen.
TEST_F(CashBookReports, ReportTypeSequenceDetailsAndRangesChooseTheReport) {
  struct Case {
    const char* what;
    std::string bank;
    std::function<void(CashBookReports&, CashBookReportsScreen&)> choose;
    std::string report;
    std::map<std::string, std::string> params;  // "(not set)" for one left out
  };
  // An empty From is printed as the twelve blanks it is stored as.
  const std::string blank_refs = "Reference Number  From [            ] To [zzzzzzzzzzzz]";
  // A range with nothing to list falls back to the balance-only report. What counts as nothing
  // depends on the type: CHEQUE's entries are reconciled or reversed, so the reconciliation has
  // none while the cash book has two. Limiting to commented entries does not cause the fallback:
  // A003, dated the 5th, falls out of a range from the 6th, and the full report prints without
  // rows.
  const Case cases[] = {
      {"the defaults", "SAVINGS", [](auto&, auto&) {}, "qmqmrf",
       {{"HEADEROPT", "1"}, {"DETAILOPT", "1"}, {"DETAILTAX", "1"}, {"MCON", "0"},
        {"RANGEFROMTO0", blank_refs}, {"RANGEFROMTO1", "Date From [2024-03-01] To [2024-03-31]"},
        {"RANGEFROMTO2", "(not set)"}}},
      {"Print Details off", "SAVINGS", [](auto& t, auto& s) { t.Click(s, "chkDetails"); }, "qmqmrs",
       {{"HEADEROPT", "(not set)"}, {"DETAILOPT", "(not set)"}, {"DETAILTAX", "(not set)"}}},
      {"by date, an include box off", "SAVINGS",
       [](auto& t, auto& s) { t.Pick(s, "lSequence", 1); t.Click(s, "chkIncludeDetailTax"); }, "qmqmdt",
       {{"DETAILTAX", "0"}, {"RANGEFROMTO0", "Date From [2024-03-01] To [2024-03-31]"},
        {"RANGEFROMTO1", blank_refs}}},
      {"by date, no details", "SAVINGS",
       [](auto& t, auto& s) { t.Pick(s, "lSequence", 1); t.Click(s, "chkDetails"); }, "qmqmds", {}},
      {"reconciliation from 1980", "SAVINGS", [](auto& t, auto& s) { t.Pick(s, "lReport", 1); }, "qmrcrf",
       {{"HEADEROPT", "(not set)"}, {"RANGEFROMTO1", "Date From [1980-01-01] To [2024-03-31]"}}},
      {"reconciliation by date", "SAVINGS",
       [](auto& t, auto& s) { t.Pick(s, "lReport", 1); t.Pick(s, "lSequence", 1); }, "qmrcdt",
       {{"RANGEFROMTO0", "Date From [1980-01-01] To [2024-03-31]"}}},
      {"Use Period", "SAVINGS", [](auto& t, auto& s) { t.Click(s, "chkPeriod"); }, "qmqmrf",
       {{"RANGEFROMTO2", "Fiscal Period From [03 - 2024] To [03 - 2024]"}}},
      {"no transaction in range", "SAVINGS",
       [](auto& t, auto& s) { t.Type(s, "lDate", "2025-01-01", 0); t.Type(s, "lDate", "2025-01-31", 1); },
       "qmqmbl", {}},
      {"only reconciled and reversed: the reconciliation's balance", "CHEQUE",
       [](auto& t, auto& s) { t.Pick(s, "lReport", 1); }, "qmrcbl", {}},
      {"only reconciled and reversed: the cash book lists them", "CHEQUE", [](auto&, auto&) {}, "qmqmrf", {}},
      {"Commented Entries Only, none commented in range", "SAVINGS",
       [](auto& t, auto& s) {
         t.Click(s, "chkDetails");
         t.Click(s, "chkCommentsOnly");
         t.Type(s, "lDate", "2024-03-06", 0);
       },
       "qmqmrs", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = OpenBook("P_" + c.bank);
    ASSERT_TRUE(s->UIAppIsOpen());
    c.choose(*this, *s);
    // Taken after the choices and before the print, so exactly one new file is expected from each
    // case.
    const std::size_t before = Files().size();
    PrintBook(*s);
    EXPECT_EQ(s->report_name(), c.report);
    EXPECT_EQ(Files().size(), before + 1);
    for (const auto& [name, value] : c.params) EXPECT_EQ(Param(*s, name), value) << name;
    // The balance-only reports print from the bank's record, so no transaction condition may be
    // left in their criteria.
    if (c.report == "qmqmbl" || c.report == "qmrcbl") {
      EXPECT_EQ(s->printer()->selection_criteria(), "{QMBANK.BANKCODE} = \"" + c.bank + "\"");
    }
    if (std::string(c.what).rfind("Commented", 0) == 0) {
      // The full report, with no rows.
      const std::string text = framework::test_support::PdfText(s->printer()->ReportOutputText());
      EXPECT_EQ(text.find("A00"), std::string::npos) << text;
      EXPECT_NE(text.find("Closing Balance"), std::string::npos) << text;
    }
    s->CloseUIApp();
  }
}

// The reconciliation proves itself: the reconciled balance at the statement
// date plus the outstanding deposits less the outstanding cheques is the
// book balance. RECON opened at 1,000.00; R001 +500.00 and R002 -120.00
// reconciled; R003 +300.00, R004 -80.25 and R005 -45.50 outstanding; R006
// +60.00 (outstanding) and R007 -10.00 (reconciled) after the statement date
// of 2024-03-25. Book: 1,554.25; reconciled: 1,380.00 (1,370.00 less the
// -10.00 reconciled later); 1,380.00 + 300.00 - 125.75 = 1,554.25.
TEST_F(CashBookReports, TheReconciliationProvesToTheBookBalance) {
  {
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    std::string why;
    // The balances are those the bank would have after all seven entries, except BALRUNBANK, which
    // is set 5.00 below the 1,380.00 its entries come to. The second print uses that to show a
    // difference.
    ASSERT_TRUE(rt::CopyRecord(on->on->database(), "QMBANK",
                               rt::MarchBank("RECON", {{"BALOPENING", "1000.00"}, {"BALCURRENT", "1604.25"},
                                                       {"BALBANK", "1370.00"}, {"BALRUNCURR", "1554.25"},
                                                       {"BALRUNBANK", "1375.00"}}),
                               &why))
        << why;
    const auto R = [](const std::string& r) { return std::string(12 - r.size(), ' ') + r; };
    const rt::Fields march = {{"FISCYR", "2024"}, {"PERIOD", "03"}};
    const rt::Fields april = {{"FISCYR", "2024"}, {"PERIOD", "04"}};
    // R006 and R007 lie after the statement date. One is outstanding and one reconciled, so the
    // proof fails if either side forgets to take later entries out.
    ASSERT_TRUE(rt::WriteEntries(*on,
                                 {{"RECON", R("R001"), 1, "2024-03-02", "500.00", 1, "500.00", march},
                                  {"RECON", R("R002"), 2, "2024-03-04", "-120.00", 1, "-120.00", march},
                                  {"RECON", R("R003"), 3, "2024-03-10", "300.00", 0, "0", march},
                                  {"RECON", R("R004"), 4, "2024-03-12", "-80.25", 0, "0", march},
                                  {"RECON", R("R005"), 5, "2024-03-20", "-45.50", 0, "0", march},
                                  {"RECON", R("R006"), 6, "2024-04-05", "60.00", 0, "0", april},
                                  {"RECON", R("R007"), 7, "2024-04-06", "-10.00", 1, "-10.00", april}},
                                 &why))
        << why;
  }
  const auto lines = [](const std::string& text) {
    std::string out;
    // A new page begins with a form feed and not a line break. Replacing it lets the patterns
    // below end in a line break also for the last line of a page.
    for (char c : text) out += c == '\f' ? '\n' : c;
    return out;
  };
  auto s = OpenBook("P_RECON");
  ASSERT_TRUE(s->UIAppIsOpen());
  Pick(*s, "lReport", 1);
  Type(*s, "lDate", "2024-03-25", 1);
  PrintBook(*s);
  ASSERT_EQ(s->report_name(), "qmrcrf");
  EXPECT_EQ(Param(*s, "OPENINGBALANCE"), "1554.250");
  // The bank's reconciled balance is 1,370.00 now. R007, reconciled but dated after the statement,
  // is taken out again: 1,370.00 + 10.00 = 1,380.00.
  EXPECT_EQ(Param(*s, "STATEMENTBALANCE"), "1380.000");
  const std::string text = lines(framework::test_support::PdfText(s->printer()->ReportOutputText()));
  framework::test_support::KeepPdfPicture(s->printer()->ReportOutputText(), "reconciliation");
  // The outstanding items in their columns, nothing reconciled or later.
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(R003 +2024-03-10 .* 300\.00\n)"))) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(R004 +2024-03-12 .* 80\.25\n)"))) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(R005 +2024-03-20 .* 45\.50\n)"))) << text;
  for (const char* gone : {"R001", "R002", "R006", "R007"}) EXPECT_EQ(text.find(gone), std::string::npos) << gone;
  // Each pattern is searched only in the text after the match before it, so the lines of the proof
  // must stand in this order.
  std::size_t at = 0;
  for (const char* shown : {"Statement \\(reconciled\\) balance +1,380\\.00", "Add: outstanding deposits +300\\.00",
                            "Less: outstanding cheques +125\\.75", "Adjusted statement balance +1,554\\.25",
                            "Book balance +1,554\\.25", "Difference +0\\.00"}) {
    std::smatch m;
    const std::string rest = text.substr(at);
    ASSERT_TRUE(std::regex_search(rest, m, std::regex(shown))) << shown << "\n" << text;
    at += static_cast<std::size_t>(m.position(0) + m.length(0));
  }
  // At the period's end the bank's running balances count; a running
  // reconciled balance 5.00 short of its transactions shows as the
  // difference.
  Type(*s, "lDate", "2024-03-31", 1);
  // The dated form of the report is checked with the same figures, its date column now first.
  Pick(*s, "lSequence", 1);
  PrintBook(*s);
  ASSERT_EQ(s->report_name(), "qmrcdt");
  const std::string end = lines(framework::test_support::PdfText(s->printer()->ReportOutputText()));
  EXPECT_TRUE(std::regex_search(end, std::regex(R"(2024-03-10 +R003 .* 300\.00\n)"))) << end;
  EXPECT_TRUE(std::regex_search(end, std::regex(R"(Statement \(reconciled\) balance +1,375\.00)"))) << end;
  EXPECT_TRUE(std::regex_search(end, std::regex(R"(Book balance +1,554\.25)"))) << end;
  // 1,375.00 + 300.00 - 125.75 = 1,549.25, which is 5.00 below the book balance of 1,554.25.
  EXPECT_TRUE(std::regex_search(end, std::regex(R"(Difference +-5\.00)"))) << end;
  s->CloseUIApp();
}

// Follows one screen through a run of clicks, so each step starts from the state the one before
// left. The lower-case "p_" in front of the bank code shows that the prefix is recognised in
// either case.
TEST_F(CashBookReports, TheKeyTheReportTypeAndPrintDetailsRuleTheControls) {
  auto s = OpenBook("p_SAVINGS");
  ASSERT_TRUE(s->UIAppIsOpen());
  EXPECT_EQ(s->control().Item("fecQMPRBOOK_BANKCODE").Get("Text").Text(), "SAVINGS");
  EXPECT_TRUE(s->control().Item(kPrintButton).EffectiveEnabled());
  // The dates and the period come from the bank's own record, not from the session's date.
  EXPECT_EQ(Dated(*s, 0), "2024-03-01");
  EXPECT_EQ(Dated(*s, 1), "2024-03-31");
  EXPECT_EQ(s->control().Item("lTrnsPeriod", 0).Get("Period").Int(), 3);
  EXPECT_FALSE(Visible(*s, "panelrange", 2));
  EXPECT_FALSE(Visible(*s, "chkCommentsOnly"));
  for (const char* box : {"chkIncludeHeaderOptFields", "chkIncludeDetailOptFields", "chkIncludeDetailTax"})
    EXPECT_TRUE(Visible(*s, box)) << box;
  Click(*s, "chkPeriod");
  EXPECT_TRUE(Visible(*s, "panelrange", 2));
  // Dates first: the date panel moves to the top of the ranges.
  const double top = s->control().Item("panelrange", 0).Top();
  Pick(*s, "lSequence", 1);
  // The panels change places and the boxes move with them. The tab order has to follow, which the
  // TabIndex of the first date shows.
  EXPECT_EQ(s->control().Item("panelrange", 1).Top(), top);
  EXPECT_GT(s->control().Item("fecQMPRBOOK_REF", 0).Top(), s->control().Item("lDate", 0).Top());
  EXPECT_EQ(s->control().Item("lDate", 0).Get("TabIndex").Int(), 6);

  // The comments filter and the three include boxes exclude each other: without details there is
  // nothing for the boxes to include, and with details the filter is not offered.
  Click(*s, "chkDetails");
  EXPECT_TRUE(Visible(*s, "chkCommentsOnly"));
  for (const char* box : {"chkIncludeHeaderOptFields", "chkIncludeDetailOptFields", "chkIncludeDetailTax"})
    EXPECT_FALSE(Visible(*s, box)) << box;
  // Going to the reconciliation and back ticks Print Details again, although it was off before.
  // The box is reset by the change of type and not remembered.
  Pick(*s, "lReport", 1);
  EXPECT_FALSE(Visible(*s, "chkDetails"));
  EXPECT_FALSE(Visible(*s, "frameCurrency"));
  EXPECT_EQ(s->control().Item("chkDetails").Get("Value").Int(), 0);
  Pick(*s, "lReport", 0);
  EXPECT_TRUE(Visible(*s, "chkDetails"));
  EXPECT_EQ(s->control().Item("chkDetails").Get("Value").Int(), 1);
  EXPECT_FALSE(Visible(*s, "chkCommentsOnly"));

  // Another bank typed: its period comes with it.
  Type(*s, "fecQMPRBOOK_BANKCODE", "TDBANK");
  // SAVINGS and TDBANK are in different periods, so the From date must change when the bank does.
  EXPECT_NE(Dated(*s, 0), "2024-03-01");
}

// A bank with a password asks it at every print; another letter case
// passes; Cancel prints nothing and shows nothing.
TEST_F(CashBookReports, APasswordIsAskedAtEveryPrint) {
  // The last case types the right password and then cancels: it is the button that decides, not
  // the text.
  struct Case {
    const char* typed;
    bool cancel, printed;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"sECRET7", false, true, {}},
      {"Secret8", false, false, {"Invalid Password."}},
      {"Secret7", true, false, {}},
  };
  auto s = OpenBook("P_PROTECT", "CLERK");
  ASSERT_TRUE(s->UIAppIsOpen());
  // All cases run twice on the same open screen. A password accepted in the first round must be
  // asked for again in the second.
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.typed);
      const std::size_t files = Files().size(), shown = Shown().size();
      user_.Type("txtPassword", c.typed);
      user_.Click(c.cancel ? "APP_Close_Button" : "APP_Save_Button");
      // The destination dialog is answered when it waits.
      bool confirmed = false;
      // Clicks the destination dialog only when the desktop is idle. After a refused password the
      // dialog never comes, the handler is not asked, and confirmed stays false.
      desktop_.set_idle([&] {
        if (confirmed) return false;
        confirmed = true;
        user_.Click("cmdOK");
        return true;
      });
      s->PrintCommand();
      desktop_.DoEvents();
      desktop_.set_idle([] { return false; });
      EXPECT_EQ(confirmed, c.printed);
      EXPECT_EQ(Files().size(), files + (c.printed ? 1 : 0));
      const auto all = Shown();
      // Only the messages added by this case are compared, since the driver keeps those of the
      // earlier ones.
      EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(shown), all.end()), c.shown);
    }
  }
  EXPECT_EQ(user_.unused_answers(), 0u);
}

// In each case Print ends with a message and no file. The Print button stays enabled where the
// user can correct the input, and is disabled when the bank itself is gone.
TEST_F(CashBookReports, BadInputPrintsNothing) {
  struct Case {
    const char* what;
    std::function<void(CashBookReports&, CashBookReportsScreen&)> change;
    std::string shown;
    bool print_enabled;
  };
  // Clearing the text goes through Set and not through typing. The dates of the reconciliation are
  // checked against the same From as the cash book's, although its report starts in 1980. The
  // deletion is made by another session after the screen has read the bank.
  const Case cases[] = {
      // The bank view refuses a blank code; the field's text cleared.
      {"blank bank", [](auto&, auto& s) { s.control().Item("fecQMPRBOOK_BANKCODE").Set("Text", std::string()); },
       "Bank Code cannot be blank.", true},
      {"To before From", [](auto& t, auto& s) { t.Type(s, "lDate", "2024-02-01", 1); },
       "The [From Date] must be equal to or earlier than the [To Date].", true},
      {"To before From on the reconciliation report",
       [](auto& t, auto& s) {
         t.Pick(s, "lReport", 1);
         t.Type(s, "lDate", "2024-02-01", 1);
       },
       "The [From Date] must be equal to or earlier than the [To Date].", true},
      {"bank deleted elsewhere",
       [](auto& t, auto&) { ChangeBank(t.company_path(), "CHEQUE", "", "", true); },
       "Bank account CHEQUE does not exist. Use the Bank Account Maintenance function to add the "
       "necessary bank accounts.",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = OpenBook("P_CHEQUE");
    ASSERT_TRUE(s->UIAppIsOpen());
    c.change(*this, *s);
    const std::size_t files = Files().size();
    s->PrintCommand();
    desktop_.DoEvents();
    EXPECT_EQ(Files().size(), files);
    ASSERT_FALSE(Shown().empty());
    EXPECT_EQ(Shown().back(), c.shown);
    EXPECT_EQ(s->control().Item(kPrintButton).EffectiveEnabled(), c.print_enabled);
    s->CloseUIApp();
  }
}

// Print reads the bank again: what another desktop posted since the screen
// opened is in the opening balance, and the dates stay as the user set them.
TEST_F(CashBookReports, APostingSinceOpeningIsInTheOpeningBalance) {
  auto s = OpenBook("P_SAVINGS");
  ASSERT_TRUE(s->UIAppIsOpen());
  Type(*s, "lDate", "2024-03-20", 1);
  // Made while the screen is open, so the 75.25 can only reach the print if the record is read
  // again. The To date was moved first, because that reading must not put the period's dates back.
  ChangeBank(company_.path(), "SAVINGS", "BALRUNOPEN", "75.25");
  PrintBook(*s);
  EXPECT_EQ(s->opening_balance(), "75.250");
  EXPECT_EQ(Dated(*s, 0), "2024-03-01");
  EXPECT_EQ(Dated(*s, 1), "2024-03-20");
}

// The screen must not open while another session has the cash book for posting; it waits on a form
// the user can close. The screen is made by hand here, because Open calls Show itself and
// wait_pause has to be set before that.
TEST_F(CashBookReports, AnotherDesktopPostingHoldsTheScreenUntilItsWaitingFormCloses) {
  auto poster = host::testing::SignOnTo(company_.path(), "ADMIN");
  host::client::View clearing;
  ASSERT_TRUE(poster->client.Open("QM0092", &clearing).ok());
  ASSERT_TRUE(clearing.Put("PROCESSCMD", "14").ok() && clearing.Run(QM_OP_PROCESS).ok());
  desk::DesktopSettings settings;
  settings.company = company_.path();
  settings.user = "ADMIN";
  std::unique_ptr<desk::DesktopSignOn> sign_on;
  std::string error;
  ASSERT_EQ(desk::DesktopSignOn::Open(settings, &sign_on, &error), 0) << error;
  const framework::ScreenRow& row = *framework::FindScreen("AccpacQM7100");
  CashBookReportsScreen s(row, desktop_, libraries_);
  s.SetSessionID(sign_on->id());
  s.SetObjectHandle(sign_on->NewObjectHandle(row.program_id, "P_SAVINGS"));
  int passes = 0;
  // Called by the screen each time round its wait. The form is closed on the second pass, which
  // shows that the screen really waits more than once and also keeps the test from waiting for
  // ever.
  s.wait_pause = [&] {
    if (++passes == 2) user_.Click("APP_Close_Button");  // on the waiting form
  };
  s.Show();
  desktop_.DoEvents();
  EXPECT_GE(passes, 2);
  EXPECT_FALSE(s.UIAppIsOpen());
  // Ends what was started above, on the same session, which has to stay open until then.
  ASSERT_TRUE(clearing.Put("PROCESSCMD", "15").ok() && clearing.Run(QM_OP_PROCESS).ok());
}

// Five transactions as PDF: the opening, running and closing balances are
// the view's; the sample's posted batch shows its receipt and payment.
TEST_F(CashBookReports, ThePrintShowsTheViewsBalances) {
  auto s = OpenBook("P_SAVINGS");
  ASSERT_TRUE(s->UIAppIsOpen());
  // Starting before A001 brings all five entries into the print and leaves just the bank's opening
  // 1000.00 as the opening balance. Reversed entries are ticked so that A004 shows too.
  Type(*s, "lDate", "2024-02-01", 0);
  Click(*s, "chkReversals");
  PrintBook(*s);
  ASSERT_EQ(s->report_name(), "qmqmrf");
  // The view's balance of every transaction up to the To date.
  std::string closing;
  {
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    host::client::View v;
    ASSERT_TRUE(on->client.Open("QM0018", &v).ok());
    for (auto [f, value] : {std::pair<const char*, const char*>{"WKBANKCODE", "SAVINGS"},
                            {"WKDATEFROM", "2024-03-31"}, {"WKBALTYPE", "2"}, {"PROCESSCMD", "3"}})
      ASSERT_TRUE(v.Put(f, value).ok()) << f;
    ASSERT_TRUE(v.Run(QM_OP_PROCESS).ok());
    v.Get("WKAMTBF", &closing);
  }
  // The view gives the movements without the bank's opening balance: 100 + 200 - 30 + 40 + 5.50 =
  // 315.50. With the 1000.00 in front this is the closing balance expected in print.
  EXPECT_EQ(closing, "315.500");
  const std::string text = framework::test_support::PdfText(s->printer()->ReportOutputText());
  std::size_t at = text.find("Opening Balance");
  ASSERT_NE(at, std::string::npos) << text;
  // By reference: A"05 sorts before A001.
  for (const char* shown : {"1,000.00", "A\"05", "1,005.50", "A001", "1,105.50", "A002", "Reconciled",
                            "1,305.50", "A003", "1,275.50", "A004", "Reversed", "1,315.50",
                            "Closing Balance", "1,315.50", "Overdraft Limit", "500.00"}) {
    at = text.find(shown, at);
    ASSERT_NE(at, std::string::npos) << shown << "\n" << text;
  }

  auto sample = OpenBook("P_TDBANK");
  Type(*sample, "lDate", "2000-01-01", 0);
  Type(*sample, "lDate", "2099-12-31", 1);
  PrintBook(*sample);
  const std::string book = framework::test_support::PdfText(sample->printer()->ReportOutputText());
  const std::string opening = sample->opening_balance();
  host::core::Decimal o, closed;
  ASSERT_EQ(host::core::Decimal::Parse(opening, &o), 0) << opening;
  // The sample's batch holds a receipt of 250.00 and a payment of 75.50, so the closing balance is
  // the opening one plus 174.50. The opening is taken from the screen, because it depends on the
  // sample.
  closed = host::core::SumOf(o, host::core::Decimal(174500, 3));
  for (const std::string& shown : {std::string("Opening Balance"), AsMoney(opening), std::string("250.00"),
                                   std::string("-75.50"), std::string("Closing Balance"), AsMoney(closed.ToString())})
    EXPECT_NE(book.find(shown), std::string::npos) << shown << "\n" << book;
}

// Every report definition the product ships, printed over the sample with
// its batch posted (and a row in each setup list), its parameters holding
// long range lines: no two words of a page overlap (pdftotext's boxes).
TEST_F(CashBookReports, NoDefinitionOverprintsItsTexts) {
  host::testing::TempDir scratch;
  WriteListRows(company_.path(), scratch.path());
  auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
  const std::filesystem::path folder = std::string(QM_BINARY_DIR) + "/resources/reports/ENG";
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  // Guards against a wrong folder: with no definitions found the loop would run through nothing
  // and the test would pass.
  ASSERT_GT(names.size(), 30u);
  // A parameter's value as a screen sets it, long where it is a range.
  const auto value = [](const std::string& name) -> std::string {
    // The longest text a range parameter is likely to get, since overlaps appear when a value is
    // wider than the space left for it.
    if (name.rfind("RANGE", 0) == 0) return "Bank Code  From [AAAAAAAAAAAA] To [ZZZZZZZZZZZZ]";
    if (name == "USERNAME") return "User: ADMIN";
    if (name == "SYSTEMDATE") return "2026-03-02";
    if (name == "SYSTEMTIME") return "09:15 AM";
    if (name == "GROUPSELECT1") return "Bank Code";
    if (name == "TOTALSELECT1") return "Total for Bank Code:";
    if (name == "BANKRANGE") return "Bank Code [TDBANK]";
    if (name.find("BALANCE") != std::string::npos || name == "ODLIMIT") return "-1234567.890";
    // Parameters not named above are switches or counts, for which a plain number will do.
    return "1";
  };
  const std::regex word(R"rx(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)rx");
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    std::string error;
    auto r = rpt::Report::Select("QMSPECS[" + name + ".rpt]", "Menu", "QM9999", &error);
    ASSERT_NE(r, nullptr) << error;
    ASSERT_TRUE(r->HasLayout());
    ASSERT_TRUE(r->Attach(&on->on->database(), &error)) << error;
    // Each parameter the definition declares gets a value, so no part of the layout is left blank
    // for want of one.
    for (const std::string& p : r->definition().parameters) r->SetParameter(p, value(p));
    r->settings.directory = dir_.path().string();
    ASSERT_TRUE(r->Print(&error)) << error;
    framework::test_support::KeepPdfPicture(r->output(), "definition-" + name);
    // With -bbox pdftotext writes each word with the corners of its box, and the pages as elements
    // around them.
    const std::string xml = host::testing::Shell("pdftotext -bbox '" + r->output() + "' -").output;
    std::size_t page_at = 0;
    int page = 0;
    while ((page_at = xml.find("<page ", page_at)) != std::string::npos) {
      ++page;
      // If the closing tag were missing, the search would give the largest number; the smaller of
      // the two keeps the cut inside the text.
      const std::size_t page_end = std::min(xml.find("</page>", page_at), xml.size());
      struct Box {
        double x0, y0, x1, y1;
        std::string text;
      };
      std::vector<Box> boxes;
      const std::string body = xml.substr(page_at, page_end - page_at);
      for (auto it = std::sregex_iterator(body.begin(), body.end(), word); it != std::sregex_iterator(); ++it)
        boxes.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4]),
                         (*it)[5]});
      // Compares each pair of words on the page once. Two boxes overlap only if they do so both
      // across and down; more than half a point is needed in each direction, so words that merely
      // touch are let through.
      for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
          const Box& a = boxes[i];
          const Box& b = boxes[j];
          const bool across = std::min(a.x1, b.x1) - std::max(a.x0, b.x0) > 0.5;
          const bool down = std::min(a.y1, b.y1) - std::max(a.y0, b.y0) > 0.5;
          EXPECT_FALSE(across && down) << "page " << page << ": \"" << a.text << "\" (" << a.x0 << ", " << a.y0
                                       << ") over \"" << b.text << "\" (" << b.x0 << ", " << b.y0 << ")";
        }
      page_at = page_end;
    }
    EXPECT_GT(page, 0);
  }
}

// The reference finder lists the chosen bank's transactions only; the pick
// goes into the box without the stored alignment.
TEST_F(CashBookReports, TheReferenceFinderListsTheBanksTransactions) {
  auto s = OpenBook("P_SAVINGS");
  ASSERT_TRUE(s->UIAppIsOpen());
  // The three actions are queued together: opening the finder is modal, so the row and the Select
  // button have to be waiting when it comes up.
  user_.Button("fecQMPRBOOK_REF", ui::kButtonFinder, 1, s->control().window());
  user_.Cell("lstRows", ui::CellAction::kClick, 1);
  user_.Click("cmdSelect");
  desktop_.DoEvents();
  auto& box = static_cast<ui::FieldEditControl&>(s->control().Item("fecQMPRBOOK_REF", 1));
  EXPECT_EQ(box.finder().Filter, "BANKCODE = \"SAVINGS\"");
  EXPECT_EQ(box.finder().rows().size(), 5u);
  // Five rows in order of reference put A"05 first and A001 second, at index 1. The stored value
  // has eight blanks in front, which must not reach the box.
  EXPECT_EQ(box.Get("Text").Text(), "A001");
  EXPECT_EQ(user_.unused_answers(), 0u);
}

// ---- The cash-flow report screen QM7400

// The sample company with its batch posted on 2026-03-10 (TDBANK: a receipt
// of 250.00 on 4000, a payment of 75.50 on 6100) and a receipt of 40.00 of
// USBANK on 4000 dated 2026-04-15; no bank ticked. CLERK holds the screen's
// right; his security row is for TDBANK.
class CashFlowReports : public ReportScreens {
 protected:
  void SetUp() override {
    // Set before the base prepares the company, so each session opened by Open gets them. The
    // fixed date is the day the sample's batch is posted on below, which keeps the periods
    // proposed independent of the day the test runs.
    meters_ = host::meter::ScriptedMeterFactory(std::make_shared<host::meter::MeterScript>());
    session_date_ = host::core::Date{20260310};
    ReportScreens::SetUp();
  }
  void MakeData() override {
    ReportScreens::MakeData();
    for (const char* script : {"batch.qms", "post.qms"}) {
      const auto run = host::testing::Shell(
          Quoted(QM_PROGRAM) + " run " + Quoted(std::string(QM_SOURCE_DIR) + "/modules/sample/" + script) +
          " --company " + Quoted(company_.path()) + " --date 2026-03-10 --user ADMIN");
      ASSERT_EQ(run.exit, 0) << run.output;
    }
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    std::string why;
    ASSERT_TRUE(rt::WriteEntries(*on, {{"USBANK", "U001", 1, "2026-04-15", "40.00"}}, &why)) << why;
    host::client::View line;
    // The entry written above gets its detail line here. The projection is by account, so without
    // it USBANK would add nothing to account 4000.
    ASSERT_TRUE(on->client.Open("QM0019", &line).ok() && line.Put("999999997", "10").ok());
    for (auto [field, value] : {std::pair<const char*, const char*>{"BANKCODE", "USBANK"},
                                {"REFERENCE", "U001"}, {"UNIQUIFIER", "1"}, {"DETAILNO", "0000000001"},
                                {"ACCTID", "4000"}, {"SRCECODE", "RC"}, {"ACCTDESC", "US receipt"},
                                {"AMOUNT", "40.00"}, {"GLAMOUNT", "40.00"}})
      ASSERT_TRUE(line.Put(field, value).ok()) << field;
    ASSERT_TRUE(line.Run(QM_OP_INSERT).ok() && line.Run(QM_OP_POST).ok());
    // Both ticks are cleared, so a test sees only those it sets.
    SetTicks("00");
    std::unique_ptr<host::db::StoredCompanyData> data;
    ASSERT_EQ(host::db::StoredCompanyData::Open(company_.path(), &data), 0);
    ASSERT_EQ(data->SetRight("CLERK", "QM7400", true), 0);
  }

  std::unique_ptr<CashFlowReportScreen> OpenFlow(const std::string& user = "ADMIN") {
    return Open<CashFlowReportScreen>("AccpacQM7400", "", user);
  }
  // The ticks of TDBANK and USBANK as stored, "1" or "0" each.
  std::string Ticks() {
    // Reads the table through another session, which shows what is stored and not what the
    // screen's grid holds.
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    std::unique_ptr<host::db::Table> t;
    EXPECT_EQ(on->on->database().OpenTable("QMBANK", &t), 0);
    std::string out;
    for (const std::string code : {"TDBANK", "USBANK"}) {
      host::db::Cursor cursor(*t);
      std::vector<std::uint8_t> record(t->def().record_length, ' ');
      std::copy(code.begin(), code.end(), record.begin());
      EXPECT_EQ(cursor.Read(0, record.data(), false), 0) << code;
      const host::db::FieldDef& f = t->def().fields[static_cast<std::size_t>(t->def().FieldIndex("SWCASHACCT"))];
      out += host::core::FieldToText({f.type, f.size, f.decimals}, record.data() + f.offset);
    }
    return out;
  }
  void SetTicks(const std::string& ticks) {
    // The first character belongs to TDBANK and the second to USBANK, as in Ticks(): "01" ticks
    // only USBANK.
    ChangeBank(company_.path(), "TDBANK", "SWCASHACCT", ticks.substr(0, 1));
    ChangeBank(company_.path(), "USBANK", "SWCASHACCT", ticks.substr(1, 1));
  }
  // Every row of QM0037 through the view client: "type account: amounts of
  // the first `periods` columns", '*' after a budget.
  std::vector<std::string> Rows(int periods) {
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    host::client::View rows;
    std::vector<std::string> out;
    EXPECT_TRUE(on->client.Open("QM0037", &rows).ok() && rows.Browse("", true).ok());
    // Gives texts such as "1 4000: 250.000 0.000": record type 1, account 4000 and two period
    // columns. The star of a budget amount lets one comparison cover both the amount and where it
    // came from.
    while (rows.Run(QM_OP_FETCH).status == 0) {
      std::string type, account, text;
      rows.Get("RECORDTYPE", &type);
      rows.Get("ACCTID", &account);
      text = type + " " + host::core::Trimmed(account) + ":";
      for (int n = 1; n <= periods; ++n) {
        std::string amount, budget;
        rows.Get("AMOUNT" + std::to_string(n), &amount);
        rows.Get("SWBUDGET" + std::to_string(n), &budget);
        text += " " + amount + (budget == "1" ? "*" : "");
      }
      out.push_back(text);
    }
    return out;
  }
  void PrintFlow(CashFlowReportScreen& s, const std::function<void()>& at_dialog = {},
                 const std::vector<std::string>& passwords = {},
                 std::vector<std::string>* asked = nullptr) {
    PrintAnswering(s, at_dialog, passwords, asked);
  }
  void Choose(CashFlowReportScreen& s, const std::string& year_period, int periods) {
    user_.Type("fecQMPRNT_YEARPERIOD", year_period, ui::kNoIndex, s.control().window());
    // The list counts from 0, so three periods are its item 2.
    user_.Cell("fecQMPRNT_NOPERIODS", ui::CellAction::kClick, periods - 1, 0, {}, s.control().window());
    desktop_.DoEvents();
  }
  void Pick(CashFlowReportScreen& s, const char* list, int item) {
    user_.Cell(list, ui::CellAction::kClick, item, 0, {}, s.control().window());
    desktop_.DoEvents();
  }
  void ClickCell(CashFlowReportScreen& s, int row) {
    // Column 1 holds the tick. The rows count from 1 here, in the grid's order.
    user_.Cell("avlcQMBANK_SELECT", ui::CellAction::kClick, row, 1, {}, s.control().window());
    desktop_.DoEvents();
  }
  std::string Param(CashFlowReportScreen& s, const std::string& name) {
    for (const auto& [n, v] : s.parameters_set())
      if (n == name) return v;
    return "(not set)";
  }
  bool Visible(CashFlowReportScreen& s, const char* name, int index = ui::kNoIndex) {
    return (index == ui::kNoIndex ? s.control().Item(name) : s.control().Item(name, index)).EffectiveVisible();
  }
  std::string Caption(CashFlowReportScreen& s, const char* name) {
    return s.control().Item(name).Get("Caption").Text();
  }
  std::string RangeHost(CashFlowReportScreen& s) {
    return s.control().Item("dsQMPRFLOW").Get("ViewID").Text();
  }
  std::string Bound(CashFlowReportScreen& s, int index) {
    return s.control().Item("fecQMPRFLOW_RANGE", index).Get("Text").Text();
  }
  ui::FieldEditControl& RangeBox(CashFlowReportScreen& s, int index) {
    return static_cast<ui::FieldEditControl&>(s.control().Item("fecQMPRFLOW_RANGE", index));
  }
  // Changes the company's profile for the sessions opened after it.
  void SetProfile(const std::function<void(host::services::CompanyProfile&)>& change) {
    std::unique_ptr<host::db::StoredCompanyData> data;
    ASSERT_EQ(host::db::StoredCompanyData::Open(company_.path(), &data), 0);
    host::services::CompanyProfile p;
    // The whole profile is read, changed and written back, so the settings a test does not name
    // stay as they were.
    ASSERT_EQ(data->Profile(&p), 0);
    change(p);
    ASSERT_EQ(data->SetProfile(p), 0);
  }
  // Both banks password-protected, CLERK given both with the password.
  void ProtectBothForClerk() {
    ChangeBank(company_.path(), "TDBANK", "SWPWACTIVE", "1");
    ChangeBank(company_.path(), "USBANK", "SWPWACTIVE", "1");
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    host::client::View k;
    ASSERT_TRUE(on->client.Open("QM0031", &k).ok());
    // CLERK already has a security row for TDBANK, which is read and changed. For USBANK he has
    // none, so that one is inserted. The post at the end completes both.
    ASSERT_TRUE(k.Put("BANKCODE", "TDBANK").ok() && k.Put("USERID", "CLERK").ok() && k.Run(QM_OP_READ).ok() &&
                k.Put("USEPW", "1").ok() && k.Put("BANKPW", rt::kClerkPasswordHex).ok() &&
                k.Run(QM_OP_UPDATE).ok());
    ASSERT_TRUE(k.Run(QM_OP_INIT).ok() && k.Put("BANKCODE", "USBANK").ok() && k.Put("USERID", "CLERK").ok() &&
                k.Put("USEPW", "1").ok() && k.Put("BANKPW", rt::kClerkPasswordHex).ok() &&
                k.Run(QM_OP_INSERT).ok() && k.Run(QM_OP_POST).ok());
  }
};

// The screen needs its right; a print still running at start-up (the
// report object cannot be made) closes it with 20003.
TEST_F(CashFlowReports, RightAndPrintEngine) {
  {
    std::unique_ptr<host::db::StoredCompanyData> data;
    ASSERT_EQ(host::db::StoredCompanyData::Open(company_.path(), &data), 0);
    // The fixture gives CLERK this right, so it has to be taken away again for the refusal.
    ASSERT_EQ(data->SetRight("CLERK", "QM7400", false), 0);
    user_.AnswerBox(ui::kAnswerOk);  // the shell's closed-screen box
    auto s = OpenFlow("CLERK");
    EXPECT_FALSE(s->UIAppIsOpen());
    ASSERT_FALSE(Shown().empty());
    EXPECT_EQ(Shown().back(), "You do not have sufficient rights to use this program.");
  }
  // ADMIN has the right, so what closes the screen here can only be the missing printer.
  auto s = Open<CashFlowReportScreen>("AccpacQM7400", "", "ADMIN",
                                      [](const framework::ScreenServices&) { return nullptr; });
  EXPECT_FALSE(s->UIAppIsOpen());
  ASSERT_FALSE(Shown().empty());
  EXPECT_EQ(Shown().back(), "Error opening print engine.");
}

// Three periods from March 2026: the report gets PD1 to PD3 only, each with
// the dates the view worked out, and the period line says so.
TEST_F(CashFlowReports, ThreePeriodsGiveTheirDatesOnly) {
  auto s = OpenFlow();
  ASSERT_TRUE(s->UIAppIsOpen());
  ClickCell(*s, 1);
  EXPECT_EQ(Ticks(), "10");
  Choose(*s, "2026-03", 3);
  // Counted before the print, so that one more file shows the report was written once.
  const std::size_t files = Files().size();
  PrintFlow(*s);
  EXPECT_TRUE(s->computed());
  EXPECT_EQ(Files().size(), files + 1);
  EXPECT_EQ(Param(*s, "PD1"), " Period 2026-03-01 to 2026-03-31");
  EXPECT_EQ(Param(*s, "PD2"), " Period 2026-04-01 to 2026-04-30");
  EXPECT_EQ(Param(*s, "PD3"), " Period 2026-05-01 to 2026-05-31");
  // Only the periods asked for are passed. A fourth heading would show a column the projection did
  // not compute.
  EXPECT_EQ(Param(*s, "PD4"), "(not set)");
  EXPECT_EQ(Param(*s, "COLTO"), "3");
  EXPECT_EQ(Param(*s, "STARTINGYEAR"), "Year Selected: 2026");
  EXPECT_EQ(Param(*s, "STARTINGPERIOD"), "Starting Period: 3 for 3 Periods.");
  EXPECT_EQ(Param(*s, "MCON"), "1");
  // The account range opens at its widest, 45 blanks to 45 "z", and is passed at full length.
  EXPECT_EQ(Param(*s, "RANGEFROMTO0"),
            "G/L Accounts From [" + std::string(45, ' ') + "] To [" + std::string(45, 'z') + "]");
  EXPECT_EQ(Ticks(), "10");
}

// The arrangement chooses the range's caption, host view, finder and
// defaults; source codes switch budgets off for good.
TEST_F(CashFlowReports, TheSortSequenceRulesTheRange) {
  auto s = OpenFlow();
  ASSERT_TRUE(s->UIAppIsOpen());
  EXPECT_EQ(Caption(*s, "lblSourceRange"), "Account Range");
  EXPECT_EQ(RangeHost(*s), "GL0001");
  // The opening bound is filled with small letters. After a change of arrangement the same bound
  // comes back in capitals, as checked further down.
  EXPECT_EQ(Bound(*s, 1), std::string(45, 'z'));
  EXPECT_FALSE(Visible(*s, "fecQMPRNT_SEGDESC"));
  EXPECT_FALSE(Visible(*s, "fecQMPRNT_STRTBUDGET"));
  user_.Click("fecQMPRNT_SWBUDGETS", ui::kNoIndex, s->control().window());
  desktop_.DoEvents();
  EXPECT_TRUE(Visible(*s, "fecQMPRNT_STRTBUDGET"));
  EXPECT_TRUE(Visible(*s, "fecQMPRNT_BUDGETSET"));

  // By source code the projection has no budgets, so the three budget controls must go together.
  Pick(*s, "fecQMPRNT_SORTSEQ", 1);
  EXPECT_EQ(Caption(*s, "lblSourceRange"), "Source Range");
  EXPECT_EQ(RangeHost(*s), "QM0004");
  EXPECT_EQ(Bound(*s, 0), "");
  EXPECT_EQ(Bound(*s, 1), "ZZZZ");
  EXPECT_FALSE(Visible(*s, "fecQMPRNT_SWBUDGETS"));
  EXPECT_FALSE(Visible(*s, "fecQMPRNT_STRTBUDGET"));
  EXPECT_FALSE(Visible(*s, "fecQMPRNT_BUDGETSET"));
  user_.Button("fecQMPRFLOW_RANGE", ui::kButtonFinder, 0, s->control().window());
  // The finder is opened only so that its settings can be looked at; cancelling leaves the bound
  // alone.
  user_.Click("cmdCancel");
  desktop_.DoEvents();
  EXPECT_EQ(RangeBox(*s, 0).finder().DisplayFieldIDs, (std::vector<std::int32_t>{1, 2, 3, 4, 6, 7}));
  EXPECT_EQ(RangeBox(*s, 0).finder().ViewID, "QM0004");

  Pick(*s, "fecQMPRNT_SORTSEQ", 0);
  EXPECT_EQ(Caption(*s, "lblSourceRange"), "Account Range");
  EXPECT_EQ(RangeHost(*s), "GL0001");
  EXPECT_EQ(Bound(*s, 1), std::string(45, 'Z'));
  EXPECT_TRUE(Visible(*s, "fecQMPRNT_SWBUDGETS"));
  // Going back to accounts shows the budget box again but unticked, so its two dependent fields
  // stay hidden.
  EXPECT_EQ(s->control().Item("fecQMPRNT_SWBUDGETS").Get("Value").Int(), 0) << "budgets stay off";
  EXPECT_FALSE(Visible(*s, "fecQMPRNT_STRTBUDGET"));

  // The segment "000001" ranges over the formatted accounts.
  Pick(*s, "fecQMPRNT_SORTSEQ", 2);
  EXPECT_TRUE(Visible(*s, "fecQMPRNT_SEGDESC"));
  EXPECT_EQ(s->control().Item("fecQMPRNT_SEGDESC").Get("Text").Text(), "Account");
  EXPECT_EQ(RangeHost(*s), "GL0001");
  EXPECT_EQ(Bound(*s, 1), std::string(45, 'Z'));
  user_.Button("fecQMPRFLOW_RANGE", ui::kButtonFinder, 1, s->control().window());
  user_.Cell("lstRows", ui::CellAction::kClick, 0);
  user_.Click("cmdSelect");
  desktop_.DoEvents();
  // In the segment arrangement the finder shows other columns and returns the formatted account,
  // field 21, instead of the first field shown.
  EXPECT_EQ(RangeBox(*s, 1).finder().DisplayFieldIDs, (std::vector<std::int32_t>{22, 21, 3}));
  EXPECT_EQ(RangeBox(*s, 1).finder().ReturnFieldIDs, (std::vector<std::int32_t>{21}));
  EXPECT_EQ(RangeBox(*s, 1).finder().Filter, "");
  EXPECT_EQ(Bound(*s, 1), "1020");

  // Another segment, picked by its name: its values, filtered by it.
  user_.Button("fecQMPRNT_SEGDESC", ui::kButtonFinder, ui::kNoIndex, s->control().window());
  user_.Cell("lstRows", ui::CellAction::kClick, 1);
  user_.Click("cmdSelect");
  desktop_.DoEvents();
  EXPECT_EQ(s->control().Item("fecQMPRNT_SEGDESC").Get("Text").Text(), "Region");
  // A segment other than the account has its values in another view. The bound shrinks to the
  // length of a segment value, 14, instead of 45.
  EXPECT_EQ(RangeHost(*s), "GL0021");
  EXPECT_EQ(Bound(*s, 1), std::string(14, 'Z'));
  user_.Button("fecQMPRFLOW_RANGE", ui::kButtonFinder, 0, s->control().window());
  user_.Cell("lstRows", ui::CellAction::kClick, 1);
  user_.Click("cmdSelect");
  desktop_.DoEvents();
  // That view holds the values of all segments, so the finder is limited to the chosen one; the
  // two rows are those of Region.
  EXPECT_EQ(RangeBox(*s, 0).finder().Filter, "IDSEG = \"000002\"");
  EXPECT_EQ(RangeBox(*s, 0).finder().rows().size(), 2u);
  EXPECT_EQ(Bound(*s, 0), "WEST");
  // Typed back to the account segment by its name.
  user_.Type("fecQMPRNT_SEGDESC", "Account", ui::kNoIndex, s->control().window());
  desktop_.DoEvents();
  // Typing the name must do the same as picking it: view and bounds go back to the accounts.
  EXPECT_EQ(RangeHost(*s), "GL0001");
  EXPECT_EQ(Bound(*s, 1), std::string(45, 'Z'));
  EXPECT_EQ(user_.unused_answers(), 0u);
}

// A tick is the bank record's: it survives closing the screen, unless the
// first bank is ticked, which start-up takes as "clear them all". The space
// bar flips a tick; a letter, Insert or Delete does nothing.
TEST_F(CashFlowReports, TicksStayInTheBanksAndTheSpaceBarFlipsThem) {
  {
    auto s = OpenFlow();
    ASSERT_TRUE(s->UIAppIsOpen());
    auto& grid = static_cast<ui::ViewGrid&>(s->control().Item("avlcQMBANK_SELECT"));
    // The grid shows the two sample banks, TDBANK in row 1 and USBANK in row 2.
    ASSERT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.CellText(2, 1), "No");
    ClickCell(*s, 2);
    // Stored at once, while the screen is still open, and therefore still there for the next
    // screen.
    EXPECT_EQ(Ticks(), "01");
    EXPECT_EQ(grid.CellText(2, 1), "Yes");
    s->CloseUIApp();
  }
  {
    auto s = OpenFlow();
    auto& grid = static_cast<ui::ViewGrid&>(s->control().Item("avlcQMBANK_SELECT"));
    EXPECT_EQ(Ticks(), "01");
    EXPECT_EQ(grid.CellText(2, 1), "Yes");
    ClickCell(*s, 2);
    EXPECT_EQ(Ticks(), "00");
    // The space bar on USBANK's tick, then keys that flip nothing.
    for (int key : {ui::kKeySpace, int{'A'}, ui::kKeyInsert, ui::kKeyDelete}) {
      user_.Key(key, 0, "avlcQMBANK_SELECT", s->control().window());
      desktop_.DoEvents();
      EXPECT_EQ(Ticks(), "01") << key;
    }
    // Insert and Delete must not add or remove a bank either; the grid only offers ticks.
    EXPECT_EQ(grid.RowCount(), 2);
    ClickCell(*s, 1);
    // Leaves the first bank ticked on closing, which is the state the next start-up takes as a
    // reason to clear.
    EXPECT_EQ(Ticks(), "11");
    s->CloseUIApp();
  }
  auto s = OpenFlow();
  EXPECT_EQ(Ticks(), "00") << "the first bank ticked: start-up clears every tick";
  EXPECT_TRUE(s->control().Item("optToggle", 1).Get("Value").Bool());
  // All On and All Off.
  user_.Click("optToggle", 0, s->control().window());
  desktop_.DoEvents();
  // All On and All Off write every bank the user sees, not only the row the cursor is on.
  EXPECT_EQ(Ticks(), "11");
  user_.Click("optToggle", 1, s->control().window());
  desktop_.DoEvents();
  EXPECT_EQ(Ticks(), "00");
}

// Company security on: the ticked banks whose password security is on ask
// their passwords in the grid's order; the first refusal stops and nothing
// is computed.
TEST_F(CashFlowReports, TickedProtectedBanksAskTheirPasswordsInOrder) {
  ProtectBothForClerk();
  struct Case {
    const char* what;
    std::string ticks;
    std::vector<std::string> typed;  // "" cancels
    std::vector<std::string> asked;
    bool computed;
  };
  // Both banks are protected. A refusal at the first must keep the second from being asked, and a
  // refusal at the second must still stop the compute after the first was accepted. A bank that is
  // not ticked is not asked for.
  const Case cases[] = {
      {"both right", "11", {"Secret7", "sECRET7"}, {"TD operating account", "US dollar account"}, true},
      {"the first wrong", "11", {"Secret8"}, {"TD operating account"}, false},
      {"the second cancelled", "11", {"Secret7", ""}, {"TD operating account", "US dollar account"}, false},
      {"only the ticked one", "01", {"Secret7"}, {"US dollar account"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = OpenFlow("CLERK");
    ASSERT_TRUE(s->UIAppIsOpen());
    SetTicks(c.ticks);  // the first bank ticked before start-up would clear them all
    // The two banks have different currencies, and a projection in bank currency would be refused
    // for a reason this test is not about.
    Pick(*s, "fecQMPRNT_CURROPT", 0);  // two currencies: home currency
    std::vector<std::string> asked;
    const std::size_t files = Files().size();
    PrintFlow(*s, {}, c.typed, &asked);
    EXPECT_EQ(asked, c.asked);
    // False after a refusal shows that the print stopped before the view was run, and not merely
    // before the page was written.
    EXPECT_EQ(s->computed(), c.computed);
    EXPECT_EQ(Files().size(), files + (c.computed ? 1 : 0));
    if (c.typed.front() == "Secret8") EXPECT_EQ(Shown().back(), "Invalid Password.");
    EXPECT_EQ(user_.unused_answers(), 0u);
    s->CloseUIApp();
  }
}

// The banks keep their password marks, but the company's security switch is off, so the marks must
// have no effect and CLERK can tick both banks.
TEST_F(CashFlowReports, WithSecurityOffNoPasswordIsAsked) {
  ProtectBothForClerk();
  // Done before CLERK's first screen: his session is opened once and reads the profile then.
  SetProfile([](host::services::CompanyProfile& p) { p.application_security = false; });
  auto s = OpenFlow("CLERK");
  ASSERT_TRUE(s->UIAppIsOpen());
  ClickCell(*s, 1);
  ClickCell(*s, 2);
  Pick(*s, "fecQMPRNT_CURROPT", 0);
  const std::size_t files = Files().size();
  PrintFlow(*s);
  EXPECT_TRUE(s->computed());
  EXPECT_EQ(Files().size(), files + 1);
  EXPECT_EQ(user_.unused_answers(), 0u);
}

// Without the G/L the accounts are the cash book's own (QM0046, its finder
// columns on both boxes) and there is no segment arrangement.
TEST_F(CashFlowReports, WithoutTheGLTheAccountsAreTheCashBooks) {
  {
    std::unique_ptr<host::db::StoredCompanyData> data;
    ASSERT_EQ(host::db::StoredCompanyData::Open(company_.path(), &data), 0);
    ASSERT_EQ(data->SetApplication({"GL", "68A"}), 0);
  }
  auto s = OpenFlow();
  ASSERT_TRUE(s->UIAppIsOpen());
  EXPECT_EQ(RangeHost(*s), "QM0046");
  // With the G/L active there is a third arrangement, by segment. Segments belong to the G/L, so
  // only accounts and source codes are left.
  EXPECT_EQ(s->control().Item("fecQMPRNT_SORTSEQ").items().size(), 2u);
  EXPECT_FALSE(static_cast<ui::DataSource&>(s->control().Item("dsGLABK")).active());
  // The two boxes have finders of their own, and both have to be switched to the cash book's
  // accounts.
  for (int i = 0; i < 2; ++i) {
    user_.Button("fecQMPRFLOW_RANGE", ui::kButtonFinder, i, s->control().window());
    user_.Click("cmdCancel");
    desktop_.DoEvents();
    EXPECT_EQ(RangeBox(*s, i).finder().DisplayFieldIDs, (std::vector<std::int32_t>{1, 2, 3, 5})) << i;
    EXPECT_EQ(RangeBox(*s, i).finder().ViewID, "QM0046") << i;
  }
  EXPECT_EQ(user_.unused_answers(), 0u);
}

// A company without multicurrency: no currency column or frame, MCON "0".
TEST_F(CashFlowReports, NotMulticurrencyHidesTheCurrency) {
  SetProfile([](host::services::CompanyProfile& p) { p.multicurrency = false; });
  auto s = OpenFlow();
  ASSERT_TRUE(s->UIAppIsOpen());
  auto& grid = static_cast<ui::ViewGrid&>(s->control().Item("avlcQMBANK_SELECT"));
  // The column is hidden and its width is 0 as well, so it takes up no space in the grid.
  EXPECT_FALSE(grid.Column("CODECURN").visible);
  EXPECT_EQ(grid.Column("CODECURN").width, 0);
  EXPECT_EQ(grid.Column("SWCASHACCT").caption, "Select");
  EXPECT_FALSE(Visible(*s, "frameCurrency"));
  ClickCell(*s, 1);
  PrintFlow(*s);
  EXPECT_EQ(Param(*s, "MCON"), "0");
}

// The view's refusals: its messages, nothing printed, the ticks kept.
TEST_F(CashFlowReports, TheViewsRefusalsPrintNothing) {
  struct Case {
    const char* what;
    std::string ticks, shown;
  };
  const Case cases[] = {
      {"no bank ticked", "00", "No bank is selected for the cash-flow projection."},
      {"two currencies in bank currency", "11",
       "Bank USBANK is not in the currency of the other selected banks; a projection in bank currency "
       "needs banks of one currency."},
  };
  // One screen serves both cases, which also shows that it can be used again after a refusal.
  auto s = OpenFlow();
  ASSERT_TRUE(s->UIAppIsOpen());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetTicks(c.ticks);
    const std::size_t files = Files().size();
    s->PrintCommand();
    desktop_.DoEvents();
    // The compute was started and the view refused it, so this is true here although nothing was
    // printed. After a refused password it is false.
    EXPECT_TRUE(s->computed());
    EXPECT_EQ(Files().size(), files);
    ASSERT_FALSE(Shown().empty());
    EXPECT_EQ(Shown().back(), c.shown);
    EXPECT_EQ(Ticks(), c.ticks);
    // The form is disabled while it works, and a refusal must not leave it so.
    EXPECT_TRUE(s->control().Get("Enabled").Bool());
  }
}

// A print cancelled at its destination dialog prints nothing and says so
// (20002); the screen is enabled again and a print after it runs.
TEST_F(CashFlowReports, ACancelledPrintShowsTheFailure) {
  auto s = OpenFlow();
  ASSERT_TRUE(s->UIAppIsOpen());
  ClickCell(*s, 1);
  bool cancelled = false;
  // Cancels the first time the desktop is idle, when the destination dialog is waiting, and does
  // nothing after that.
  desktop_.set_idle([&] {
    if (cancelled) return false;
    cancelled = true;
    user_.Click("cmdCancel");
    return true;
  });
  const std::size_t files = Files().size();
  s->PrintCommand();
  desktop_.DoEvents();
  desktop_.set_idle([] { return false; });
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(Files().size(), files);
  ASSERT_FALSE(Shown().empty());
  // The brackets hold the report engine's own error text, which is empty after a cancel.
  EXPECT_EQ(Shown().back(), "Error printing report. ()");
  EXPECT_TRUE(s->control().Get("Enabled").Bool());
  PrintFlow(*s);
  EXPECT_EQ(Files().size(), files + 1);
}

// CLERK may use TDBANK only (USBANK is password-protected and he has no row
// for it): All On ticks his bank, leaves the other's tick as it was, and the
// projection counts only his bank's transactions.
TEST_F(CashFlowReports, AClerkProjectsOnlyTheBanksHeMayUse) {
  // With password security on and no row for CLERK, USBANK drops out of what he may use.
  ChangeBank(company_.path(), "USBANK", "SWPWACTIVE", "1");
  for (const std::string before : {"00", "01"}) {
    SCOPED_TRACE(before);
    SetTicks(before);
    auto s = OpenFlow("CLERK");
    ASSERT_TRUE(s->UIAppIsOpen());
    auto& grid = static_cast<ui::ViewGrid&>(s->control().Item("avlcQMBANK_SELECT"));
    EXPECT_EQ(grid.RowCount(), 1);
    user_.Click("optToggle", 0, s->control().window());
    desktop_.DoEvents();
    // All On writes only the banks in his grid. The second character is whatever it was before, so
    // his All On neither ticks nor clears a bank he cannot see.
    EXPECT_EQ(Ticks(), "1" + before.substr(1));
    Choose(*s, "2026-03", 2);
    PrintFlow(*s);
    ASSERT_TRUE(s->computed());
    const std::vector<std::string> rows = Rows(2);
    // The second column is April, where USBANK has its receipt of 40.00. The zero there proves the
    // bank is left out even when its tick is set.
    EXPECT_NE(std::find(rows.begin(), rows.end(), "1 4000: 250.000 0.000"), rows.end())
        << ::testing::PrintToString(rows);
    EXPECT_EQ(Ticks(), "1" + before.substr(1));
    s->CloseUIApp();
  }
}

// Two desktops: while the first waits at its destination dialog after its
// compute, the second's Print, and any other compute, is refused with the
// view's message; the first prints the rows of its own run.
TEST_F(CashFlowReports, ASecondDesktopCannotReplaceTheProjectionBeingPrinted) {
  // Two users are needed, because Open gives the same user the same session again.
  auto first = OpenFlow();
  auto second = OpenFlow("CLERK");
  ASSERT_TRUE(first->UIAppIsOpen() && second->UIAppIsOpen());
  ClickCell(*first, 1);
  Choose(*first, "2026-03", 3);
  std::vector<std::string> at_dialog;
  host::client::Outcome other;
  const std::size_t files = Files().size();
  // The first screen stands at its destination dialog with its rows computed but not printed.
  // Inside the callback the second screen tries to print and a plain view client tries to compute;
  // both would overwrite the rows if they were let through.
  PrintFlow(*first, [&] {
    at_dialog = Rows(3);
    second->PrintCommand();
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN", true, meters_);
    host::client::View v;
    if (on->client.Open("QM0056", &v).ok() && v.Put("PROCESSCMD", "1").ok()) other = v.Run(QM_OP_PROCESS);
  });
  EXPECT_EQ(Files().size(), files + 1);
  EXPECT_FALSE(second->computed());
  const std::string busy = "Another user is computing the cash-flow projection. Try again when it has finished.";
  EXPECT_NE(std::find(Shown().begin(), Shown().end(), busy), Shown().end()) << ::testing::PrintToString(Shown());
  // The client goes around the screens, so this shows that the view itself does the refusing.
  EXPECT_EQ(other.status, 1000);
  // Compares the rows after the print with those at the dialog: nothing replaced them in between.
  EXPECT_EQ(Rows(3), at_dialog);
  // Once the first is done, the second computes.
  PrintFlow(*second);
  EXPECT_TRUE(second->computed());
  EXPECT_EQ(user_.unused_answers(), 0u);
}

// The printed projection: its period headings and its totals are the rows
// the view wrote, as the view client reads them.
TEST_F(CashFlowReports, ThePrintShowsTheViewsRows) {
  auto s = OpenFlow();
  ASSERT_TRUE(s->UIAppIsOpen());
  ClickCell(*s, 1);
  Choose(*s, "2026-03", 3);
  user_.Click("fecQMPRNT_SWBUDGETS", ui::kNoIndex, s->control().window());
  // Budget set 1 is to be used from the third item of the list on, so the print mixes actual
  // amounts with budget ones.
  user_.Type("fecQMPRNT_BUDGETSET", "1", ui::kNoIndex, s->control().window());
  Pick(*s, "fecQMPRNT_STRTBUDGET", 2);
  // Typed with blanks around the number, which must not become part of the account.
  user_.Type("fecQMPRFLOW_RANGE", " 1000 ", 0, s->control().window());
  user_.Type("fecQMPRFLOW_RANGE", "6999  ", 1, s->control().window());
  PrintFlow(*s);
  ASSERT_TRUE(s->computed());
  // The range reaches the view trimmed.
  auto& record = static_cast<ui::DataSource&>(s->control().Item("dsQMPRNT"));
  EXPECT_EQ(host::core::Trimmed(record.FieldValue("ACCTIDFR").Text()), "1000");
  EXPECT_EQ(host::core::Trimmed(record.FieldValue("ACCTIDTO").Text()), "6999");
  const std::string pdf = s->printer()->ReportOutputText();
  const std::string text = framework::test_support::PdfText(pdf);
  const char* results = std::getenv("QM_BINARY_DIR");
  host::testing::Shell("pdftoppm -png -r 60 -f 1 -l 1 -singlefile '" + pdf + "' '" +
                       (results != nullptr ? std::string(results) + "/Testing" : ::testing::TempDir()) +
                       "/report-cashflow'");
  for (const char* date : {"2026-03-01", "2026-03-31", "2026-05-31"})
    EXPECT_NE(text.find(date), std::string::npos) << date << "\n" << text;
  EXPECT_EQ(text.find("2026-06-01"), std::string::npos) << text;
  const std::vector<std::string> rows = Rows(3);
  // Five lines of totals and one account each for inflows and outflows.
  ASSERT_EQ(rows.size(), 7u) << ::testing::PrintToString(rows);
  // The first character of a row is its record type. The totals have one row for each type, while
  // types 1 and 3 are the accounts and are found by type and account together.
  const std::pair<const char*, const char*> labels[] = {
      {"0 ", "Opening Balance"}, {"2 ", "Total Inflows"}, {"4 ", "Total Outflows"},
      {"5 ", "Net Cash Flow"},   {"6 ", "Closing Balance"}, {"1 4000", "4000"}, {"3 6100", "6100"}};
  for (const auto& [prefix, label] : labels) {
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const std::string& r) { return r.rfind(prefix, 0) == 0; });
    ASSERT_NE(row, rows.end()) << prefix;
    std::size_t at = text.find(label);
    ASSERT_NE(at, std::string::npos) << label << "\n" << text;
    const std::size_t eol = text.find('\n', at);
    std::istringstream amounts(row->substr(row->find(':') + 1));
    for (std::string amount; amounts >> amount;) {
      const bool budget = amount.back() == '*';
      if (budget) amount.pop_back();
      // The amounts are searched one after the other from the label on, and each must lie before
      // the end of that line. A right amount in another line, or in the wrong order, does not
      // count. A budget amount is printed with a "B" behind it.
      at = text.find(AsMoney(amount) + (budget ? "B" : ""), at);
      EXPECT_LT(at, eol) << label << " " << amount << "\n" << text;
    }
  }
}

// ---- The missing cheques report screen QM5300

// The cash book fixture (PROTECT with the clerk's password) and cheques 100,
// 101 and 104 of TDBANK, 200 and 203 of USBANK; the clerk may print it.
class MissingChequesReport : public CashBookReports {
 protected:
  void MakeData() override {
    CashBookReports::MakeData();
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    const auto R = [](const std::string& r) { return std::string(12 - r.size(), ' ') + r; };
    std::string why;
    // The gaps are 102 and 103 for TDBANK and 201 and 202 for USBANK. Different numbers for the
    // two banks let a test see at once whose gaps a print shows.
    ASSERT_TRUE(rt::WriteEntries(*on,
                                 {{"TDBANK", R("100"), 1, "2024-03-01", "-10.00"},
                                  {"TDBANK", R("101"), 2, "2024-03-02", "-11.00"},
                                  {"TDBANK", R("104"), 3, "2024-03-03", "-14.00"},
                                  {"USBANK", R("200"), 1, "2024-03-01", "-20.00"},
                                  {"USBANK", R("203"), 2, "2024-03-02", "-23.00"}},
                                 &why))
        << why;
    std::unique_ptr<host::db::StoredCompanyData> data;
    ASSERT_EQ(host::db::StoredCompanyData::Open(company_.path(), &data), 0);
    ASSERT_EQ(data->SetRight("CLERK", "QM5300", true), 0);
  }
  std::unique_ptr<MissingChequesScreen> OpenMissing(const std::string& user = "ADMIN") {
    return Open<MissingChequesScreen>("AccpacQM5300", "", user);
  }
  void Type(MissingChequesScreen& s, const char* control, const std::string& text, int index = ui::kNoIndex) {
    user_.Type(control, text, index, s.control().window());
    desktop_.DoEvents();
  }
  void Range(MissingChequesScreen& s, const std::string& from, const std::string& to) {
    // From is typed before To, each with its events run, so the screen handles the boxes one by
    // one.
    Type(s, "fecQMPRMCHK_REF", from, 0);
    Type(s, "fecQMPRMCHK_REF", to, 1);
  }
  std::string Box(MissingChequesScreen& s, const char* name, int index = ui::kNoIndex) {
    return (index == ui::kNoIndex ? s.control().Item(name) : s.control().Item(name, index))
        .Get("Text").Text();
  }
  std::string Param(MissingChequesScreen& s, const std::string& name) {
    for (const auto& [n, v] : s.parameters_set())
      if (n == name) return v;
    return "(not set)";
  }
  // The rows of the missing cheques table: "BANK number".
  std::vector<std::string> Table() {
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    host::client::View v;
    // Reads the work table the report prints from, so a test can check what was prepared apart
    // from what was printed.
    std::vector<std::string> out;
    EXPECT_TRUE(on->client.Open("QM0040", &v).ok() && v.Browse("", true).ok());
    while (v.Run(QM_OP_FETCH).status == 0) {
      std::string bank, number;
      v.Get("BANKCODE", &bank);
      v.Get("REFERENCE", &number);
      out.push_back(host::core::Trimmed(bank) + " " + number.substr(number.find_first_not_of(' ')));
    }
    return out;
  }
};

// The screen proposes a range from the numbers in use, so the user can print straight away. The
// test also goes through a bank that does not exist and a change of bank, to show when the
// proposal is replaced and when it is kept.
TEST_F(MissingChequesReport, OpeningProposesTheDefaultBankAndTheRange) {
  auto s = OpenMissing();
  ASSERT_TRUE(s->UIAppIsOpen());
  EXPECT_EQ(host::core::Trimmed(Box(*s, "fecQMPRMCHK_BANKCODE")), "TDBANK") << ::testing::PrintToString(Shown());
  // The numbers the bank has issued: its lowest and highest numeric
  // references (the sample's receipt 1001 and payment 1002 among them).
  EXPECT_EQ(Box(*s, "fecQMPRMCHK_REF", 0), "100");
  EXPECT_EQ(Box(*s, "fecQMPRMCHK_REF", 1), "1002");
  EXPECT_TRUE(s->control().Item("frameRanges").Get("Enabled").Bool());
  EXPECT_EQ(s->control().Item("frameRanges").Get("Caption").Text(), "Range");
  EXPECT_EQ(s->control().Item("fecQMTRHD_WKSWHIST").Get("Caption").Text(), "Include History");
  // A bank that does not exist: the view's error; the box and the range
  // frame stay as they were.
  Type(*s, "fecQMPRMCHK_BANKCODE", "NOSUCH");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Bank NOSUCH does not exist."}));
  // The box goes back to the last good bank; the range belongs to that bank and stays usable.
  EXPECT_EQ(Box(*s, "fecQMPRMCHK_BANKCODE"), "TDBANK");
  EXPECT_TRUE(s->control().Item("frameRanges").Get("Enabled").Bool());
  // Print over the proposed range, as it opens: the gaps below the bank's
  // highest cheque are listed.
  const std::size_t files = Files().size();
  PrintAnswering(*s);
  EXPECT_TRUE(s->prepared());
  EXPECT_EQ(Files().size(), files + 1) << ::testing::PrintToString(Shown());
  const std::vector<std::string> table = Table();
  ASSERT_FALSE(table.empty());
  // 100 to 1002 less the five numbers carried.
  EXPECT_EQ(table.size(), 898u);
  // 100 and 101 are in use, so 102 is the first gap. At the upper end 1001 and 1002 are the
  // sample's own entries, so 1000 is the last.
  EXPECT_EQ(table.front(), "TDBANK 102");
  EXPECT_EQ(table.back(), "TDBANK 1000");
  for (const char* number : {"TDBANK 100", "TDBANK 101", "TDBANK 104", "TDBANK 1001", "TDBANK 999999"})
    EXPECT_EQ(std::find(table.begin(), table.end(), number), table.end()) << number;
  Type(*s, "fecQMPRMCHK_BANKCODE", "USBANK");
  EXPECT_TRUE(s->control().Item("frameRanges").Get("Enabled").Bool());
  EXPECT_EQ(Box(*s, "fecQMPRMCHK_REF", 0), "200");
  EXPECT_EQ(Box(*s, "fecQMPRMCHK_REF", 1), "203");
  EXPECT_EQ(s->control().Item("fecQMPRMCHK_BANKNAME").Get("Text").Text().empty(), false);
}

// The range reaches the view right-aligned in 12; the To box shows what the
// view left in WKREFTO; the print lists the numbers no transaction carries,
// under the bank line and the reference range.
TEST_F(MissingChequesReport, TheGapsOfTheRangeArePrinted) {
  auto s = OpenMissing();
  ASSERT_TRUE(s->UIAppIsOpen());
  // To lies beyond the last cheque, 104. Only numbers up to the highest one found in the range can
  // be missing, so 105 to 120 must not be listed.
  Range(*s, "100", "120");
  PrintAnswering(*s);
  EXPECT_TRUE(s->prepared());
  EXPECT_EQ(s->prepared_from(), "         100");
  EXPECT_EQ(s->prepared_to(), "         120");
  auto& rows = static_cast<ui::DataSource&>(s->control().Item("dsQMTRHD"));
  // The view may change the upper bound while it prepares. The box is compared with the view's
  // field and not with the text typed.
  EXPECT_EQ(Box(*s, "fecQMPRMCHK_REF", 1), host::core::Trimmed(rows.FieldValue("WKREFTO").Text()));
  // Numbers above the highest found are not missing.
  EXPECT_EQ(Table(), (std::vector<std::string>{"TDBANK 102", "TDBANK 103"}));

  const std::size_t files = Files().size();
  // Printed again with To on the last cheque itself, so that the page's range line and its rows
  // can be checked against plain numbers.
  Range(*s, "100", "104");
  PrintAnswering(*s);
  ASSERT_EQ(Files().size(), files + 1);
  EXPECT_EQ(Param(*s, "RANGEFROMTO").rfind("Bank to Process [TDBANK]  -  ", 0), 0u) << Param(*s, "RANGEFROMTO");
  const std::string text = framework::test_support::PdfText(s->printer()->ReportOutputText());
  const char* results = std::getenv("QM_BINARY_DIR");
  host::testing::Shell("pdftoppm -png -r 60 -f 1 -l 1 -singlefile '" + s->printer()->ReportOutputText() +
                       "' '" + (results != nullptr ? std::string(results) + "/Testing" : ::testing::TempDir()) +
                       "/report-missing-cheques'");
  EXPECT_NE(text.find("Missing Cheques"), std::string::npos) << text;
  // pdftotext shows the bank line's runs of blanks as one.
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(Bank to Process \[TDBANK\] +- +TD operating account\])"))) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(Reference +From \[ +100\] To \[ +104\])"))) << text;
  for (const char* number : {"102", "103"})
    EXPECT_TRUE(std::regex_search(text, std::regex(std::string(R"(TDBANK +)") + number + "\n"))) << number << "\n" << text;
  for (const char* number : {"100\n", "101\n", "104\n"})
    EXPECT_FALSE(std::regex_search(text, std::regex(std::string(R"(TDBANK +)") + number))) << number << "\n" << text;
}

TEST_F(MissingChequesReport, BadInputPreparesNothing) {
  struct Case {
    const char *bank, *from, *to;
    std::string shown;
  };
  // Letters, a blank inside, an empty To and a minus sign are each refused. An empty From is not
  // among them: it is tried at the end of the test and taken as 1.
  const Case cases[] = {
      {"TDBANK", "12A", "999999", "The start and end ranges must be numeric. Printing cancelled."},
      {"TDBANK", "1", "99 9", "The start and end ranges must be numeric. Printing cancelled."},
      {"TDBANK", "5", "", "The start and end ranges must be numeric. Printing cancelled."},
      {"TDBANK", "-1", "9", "The start and end ranges must be numeric. Printing cancelled."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + "-" + c.to);
    auto s = OpenMissing();
    ASSERT_TRUE(s->UIAppIsOpen());
    Range(*s, c.from, c.to);
    const std::size_t files = Files().size();
    s->PrintCommand();
    desktop_.DoEvents();
    // Nothing prepared means that the table shared by all users was not touched for input that
    // could not be printed.
    EXPECT_FALSE(s->prepared());
    EXPECT_EQ(Files().size(), files);
    ASSERT_FALSE(Shown().empty());
    EXPECT_EQ(Shown().back(), c.shown);
    s->CloseUIApp();
  }
  // A blank bank.
  auto s = OpenMissing();
  s->control().Item("fecQMPRMCHK_BANKCODE").Set("Text", std::string());
  s->PrintCommand();
  desktop_.DoEvents();
  EXPECT_FALSE(s->prepared());
  EXPECT_EQ(Shown().back(), "Bank code cannot be blank.");
  // A blank From is taken as 1.
  Type(*s, "fecQMPRMCHK_BANKCODE", "TDBANK");
  Range(*s, "", "104");
  PrintAnswering(*s);
  // The 1 is also written back into the box, so the user sees the range that was used.
  EXPECT_EQ(s->prepared_from(), "           1");
  EXPECT_EQ(Box(*s, "fecQMPRMCHK_REF", 0), "1");
  // 1 to 104 are 104 numbers, less the three in use.
  EXPECT_EQ(Table().size(), 101u);  // 1 to 99, 102 and 103
}

// A bank under password security asks its password before anything is
// prepared; a refused or cancelled one prepares and prints nothing. A bank
// without it asks nothing.
TEST_F(MissingChequesReport, APasswordBankAsksBeforeAnythingIsPrepared) {
  struct Case {
    const char* bank;
    std::vector<std::string> passwords;
    bool printed;
  };
  const Case cases[] = {
      {"PROTECT", {"Secret8"}, false},
      {"PROTECT", {""}, false},
      {"PROTECT", {"Secret7"}, true},
      {"TDBANK", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bank) + " " + ::testing::PrintToString(c.passwords));
    auto s = OpenMissing("CLERK");
    ASSERT_TRUE(s->UIAppIsOpen());
    Type(*s, "fecQMPRMCHK_BANKCODE", c.bank);
    // Typed after the bank, since a change of bank puts its own proposal into the boxes.
    Range(*s, "1", "10");
    const std::size_t files = Files().size();
    std::vector<std::string> asked;
    PrintAnswering(*s, {}, c.passwords, &asked);
    // One prompt for each password given and none for TDBANK; a prompt more or less than expected
    // shows up here.
    EXPECT_EQ(asked.size(), c.passwords.size());
    EXPECT_EQ(s->prepared(), c.printed);
    EXPECT_EQ(Files().size(), files + (c.printed ? 1 : 0));
    s->CloseUIApp();
  }
  EXPECT_EQ(user_.unused_answers(), 0u);
}

// Two desktops on two banks: while the first waits at its destination
// dialog, the second's Print is told to wait and prepares nothing; run
// after, each lists its own bank's gaps.
TEST_F(MissingChequesReport, ASecondDesktopWaitsForTheFirstsPrint) {
  // Two users, so the screens have separate sessions. Both are opened and filled in before the
  // first prints, which leaves only the Print command of the second inside the callback.
  auto first = OpenMissing("CLERK");
  auto second = OpenMissing();
  ASSERT_TRUE(first->UIAppIsOpen() && second->UIAppIsOpen());
  Type(*second, "fecQMPRMCHK_BANKCODE", "USBANK");
  Range(*first, "100", "104");
  Range(*second, "200", "203");
  std::vector<std::string> at_dialog;
  PrintAnswering(*first, [&] {
    at_dialog = Table();
    second->PrintCommand();
    desktop_.DoEvents();
  });
  EXPECT_TRUE(first->prepared());
  EXPECT_FALSE(second->prepared());
  // Read after the second screen's attempt had its chance only in part: the rows were noted just
  // before it, and the printed text below shows they were still the first screen's afterwards.
  EXPECT_EQ(at_dialog, (std::vector<std::string>{"TDBANK 102", "TDBANK 103"}));
  const std::string busy = "Another user is printing the missing cheques report. Try again when it has finished.";
  EXPECT_NE(std::find(Shown().begin(), Shown().end(), busy), Shown().end()) << ::testing::PrintToString(Shown());
  const std::string first_text = framework::test_support::PdfText(first->printer()->ReportOutputText());
  EXPECT_NE(first_text.find("102"), std::string::npos) << first_text;
  // Had the second print gone through, the shared table would hold USBANK's numbers and they would
  // show here.
  EXPECT_EQ(first_text.find("USBANK"), std::string::npos) << first_text;

  PrintAnswering(*second);
  EXPECT_TRUE(second->prepared());
  const std::string second_text = framework::test_support::PdfText(second->printer()->ReportOutputText());
  for (const char* number : {"201", "202"})
    EXPECT_TRUE(std::regex_search(second_text, std::regex(std::string(R"(USBANK +)") + number))) << second_text;
  EXPECT_EQ(second_text.find("TDBANK"), std::string::npos) << second_text;
  EXPECT_EQ(user_.unused_answers(), 0u);
}

// ---- The register reports screen QM5200

// The cash book fixture's banks (CHEQUE, PROTECT with the clerk's password,
// SAVINGS, TDBANK, USBANK), SAVINGS and USBANK under password security
// without a row for the clerk (so he sees TDBANK only among SAVINGS to
// USBANK); a cheque and a receipt of each of SAVINGS, TDBANK, USBANK and
// PROTECT in the register, a retrieval audit row each.
class RegisterReports : public CashBookReports {
 protected:
  void SetUp() override {
    // The clearing view shows its progress on the session's meter.
    meters_ = host::meter::ScriptedMeterFactory(std::make_shared<host::meter::MeterScript>());
    CashBookReports::SetUp();
  }
  void MakeData() override {
    CashBookReports::MakeData();
    // Neither bank gets a row for CLERK, so both become banks he may not use, while ADMIN still
    // sees them.
    for (const char* bank : {"SAVINGS", "USBANK"}) ChangeBank(company_.path(), bank, "SWPWACTIVE", "1");
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    // Inserts one record through its view and posts it at once. The fields are put in the order
    // given, after the record is initialised.
    const auto insert = [&](const char* roto, const std::vector<std::pair<std::string, std::string>>& puts) {
      host::client::View v;
      ASSERT_TRUE(on->client.Open(roto, &v).ok()) << roto;
      ASSERT_TRUE(v.Put("999999997", "10", false).ok());
      ASSERT_TRUE(v.Run(QM_OP_INIT).ok());
      for (const auto& [field, text] : puts) ASSERT_TRUE(v.Put(field, text, false).ok()) << field;
      ASSERT_TRUE(v.Run(QM_OP_INSERT).ok()) << roto;
      ASSERT_TRUE(v.Run(QM_OP_POST).ok()) << roto;
    };
    for (const char* bank : {"PROTECT", "SAVINGS", "TDBANK", "USBANK"}) {
      // The reference is made of the type and the bank, such as "0TDBANK", so a test can read both
      // from the list of printed rows. Cheques are 10.00 and receipts 20.00, so a total shows
      // which kind and how many rows went into it.
      for (const char* type : {"0", "1"})
        insert("QM0043", {{"REGTYPE", type}, {"REFERENCE", std::string(type) + bank}, {"BANKCODE", bank},
                          {"BANKAMOUNT", type == std::string("0") ? "10.00" : "20.00"},
                          {"TEXTDESC", std::string("Row of ") + bank}});
      insert("QM0053", {{"BANKCODE", bank}, {"UNIQUIFIER", "1"}, {"REFERENCE", bank}});
    }
    std::unique_ptr<host::db::StoredCompanyData> data;
    ASSERT_EQ(host::db::StoredCompanyData::Open(company_.path(), &data), 0);
    ASSERT_EQ(data->SetRight("CLERK", "QM5200", true), 0);
  }
  std::unique_ptr<RegisterReportsScreen> OpenRegisters(const std::string& user = "ADMIN") {
    return Open<RegisterReportsScreen>("AccpacQM5200", "", user);
  }
  void Choose(RegisterReportsScreen& s, int option, const std::string& from, const std::string& to) {
    // The register is chosen before the range is typed, so the bounds stand as given here when the
    // print starts.
    user_.Click("optRegisterType", option, s.control().window());
    user_.Type("fecQMPRREG_RANGE", from, 0, s.control().window());
    user_.Type("fecQMPRREG_RANGE", to, 1, s.control().window());
    desktop_.DoEvents();
  }
  // The rows of `roto` marked printed: "BANK reference".
  std::vector<std::string> Printed(const char* roto) {
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    host::client::View v;
    std::vector<std::string> out;
    // The view is filtered on the printed mark, so the list grows with each register that settles.
    EXPECT_TRUE(on->client.Open(roto, &v).ok() && v.Browse("SWPRINTED = 1", true).ok());
    while (v.Run(QM_OP_FETCH).status == 0) {
      std::string bank, reference;
      v.Get("BANKCODE", &bank);
      v.Get("REFERENCE", &reference);
      out.push_back(host::core::Trimmed(bank) + " " + host::core::Trimmed(reference));
    }
    std::sort(out.begin(), out.end());
    return out;
  }
};

// Each register's report, formula and settling, character for character
// (the rows marked printed so far after each case); From after To selects
// nothing and marks nothing.
// The cheque register names the payee the entry was written to; a range
// without rows says so in its body.
TEST_F(RegisterReports, TheChequeRegisterNamesThePayeeAndAnEmptyRangeSaysSo) {
  {
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    host::client::View v;
    ASSERT_TRUE(on->client.Open("QM0043", &v).ok());
    ASSERT_TRUE(v.Put("999999997", "10", false).ok() && v.Run(QM_OP_INIT).ok());
    // An entry like the sample's payment 1002. Batch, entry and code are given because the payee's
    // name is looked up through them and not stored in the register's row.
    for (const auto& [field, text] : std::vector<std::pair<std::string, std::string>>{
             {"REGTYPE", "0"}, {"REFERENCE", "1002"}, {"BANKCODE", "TDBANK"}, {"BATCHID", "000001"},
             {"ENTRYNO", "00002"}, {"MISCCODE", "1000"}, {"BANKAMOUNT", "-75.50"}, {"TEXTDESC", "Office rent"}})
      ASSERT_TRUE(v.Put(field, text, false).ok()) << field;
    ASSERT_TRUE(v.Run(QM_OP_INSERT).ok() && v.Run(QM_OP_POST).ok());
  }
  auto s = OpenRegisters();
  ASSERT_TRUE(s->UIAppIsOpen());
  Choose(*s, 0, "TDBANK", "TDBANK");
  PrintAnswering(*s);
  const std::string text = framework::test_support::PdfText(s->printer()->ReportOutputText());
  framework::test_support::KeepPdfPicture(s->printer()->ReportOutputText(), "cheque-register");
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(TDBANK +1002 +\S+ +Acme Supplies +Office rent +-75\.50)"))) << text;
  // 0TDBANK was written (by the view's defaults) for entry 00001 of the
  // same batch, whose payee is Acme Supplies too.
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(TDBANK +0TDBANK +\S+ +Acme Supplies +Row of TDBANK +10\.00)")))
      << text;
  // The two rows of the bank are 10.00 and -75.50, together -65.50.
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(Total +-65\.50)"))) << text;
  s->CloseUIApp();
  auto e = OpenRegisters();
  // No bank code lies between "A" and "B". Option 1 is the receipts register, so the line printed
  // names receipts.
  Choose(*e, 1, "A", "B");
  PrintAnswering(*e);
  const std::string none = framework::test_support::PdfText(e->printer()->ReportOutputText());
  EXPECT_NE(none.find("No receipts in the range"), std::string::npos) << none;
  e->CloseUIApp();
}

// The four cases run on one company, each with a new screen, and the marks add up: a case lists
// the rows marked so far in its table, so their order matters.
TEST_F(RegisterReports, EachRegisterPrintsItsFormulaAndSettlesItsRange) {
  struct Case {
    int option;
    const char *from, *to;
    const char* report;
    std::string formula;
    const char* table;
    std::vector<std::string> printed;
  };
  // The retrieval register has its own table and no register type in its formula. The last case
  // runs from USBANK back to TDBANK: it prints and counts as settled, yet no row lies in the
  // range, so the marks are those of the second case.
  const Case cases[] = {
      {0, "TDBANK", "USBANK", "qmregc",
       "{QMREGR.BANKCODE} >= \"TDBANK\" AND {QMREGR.BANKCODE} <= \"USBANK\" AND {QMREGR.REGTYPE} = 0",
       "QM0043", {"TDBANK 0TDBANK", "USBANK 0USBANK"}},
      {1, "TDBANK", "TDBANK", "qmregr",
       "{QMREGR.BANKCODE} >= \"TDBANK\" AND {QMREGR.BANKCODE} <= \"TDBANK\" AND {QMREGR.REGTYPE} = 1",
       "QM0043", {"TDBANK 0TDBANK", "TDBANK 1TDBANK", "USBANK 0USBANK"}},
      {3, "SAVINGS", "TDBANK", "qmregt",
       "{QMRTRV.BANKCODE} >= \"SAVINGS\" AND {QMRTRV.BANKCODE} <= \"TDBANK\"", "QM0053",
       {"SAVINGS SAVINGS", "TDBANK TDBANK"}},
      {0, "USBANK", "TDBANK", "qmregc",
       "{QMREGR.BANKCODE} >= \"USBANK\" AND {QMREGR.BANKCODE} <= \"TDBANK\" AND {QMREGR.REGTYPE} = 0",
       "QM0043", {"TDBANK 0TDBANK", "TDBANK 1TDBANK", "USBANK 0USBANK"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report + std::string(" ") + c.from + "-" + c.to);
    auto s = OpenRegisters();
    ASSERT_TRUE(s->UIAppIsOpen());
    Choose(*s, c.option, c.from, c.to);
    const std::size_t files = Files().size();
    PrintAnswering(*s);
    EXPECT_EQ(Files().size(), files + 1);
    EXPECT_EQ(s->printer()->selection_criteria(), c.formula);
    // Settled means the step after the print was done, also when it had no row to mark.
    EXPECT_TRUE(s->settled()) << ::testing::PrintToString(Shown());
    EXPECT_EQ(Printed(c.table), c.printed);
    s->CloseUIApp();
  }
}

// Shows the proposal for the range and which registers are offered. The first and last bank by
// code are CHEQUE and USBANK. Switching the application off must hide its option while the one
// after it keeps its place and caption.
TEST_F(RegisterReports, StartUpProposesTheFirstAndLastBankAndNoEftWithoutYarrowpay) {
  // The sample's EFT application turned off.
  ASSERT_EQ(host::testing::SetApplicationActive(company_.path(), "YP", false), 0);
  auto s = OpenRegisters();
  ASSERT_TRUE(s->UIAppIsOpen());
  EXPECT_EQ(s->control().Item("fecQMPRREG_RANGE", 0).Get("Text").Text(), "CHEQUE");
  EXPECT_EQ(s->control().Item("fecQMPRREG_RANGE", 1).Get("Text").Text(), "USBANK");
  EXPECT_FALSE(s->control().Item("optRegisterType", 2).Get("Visible").Bool());
  EXPECT_EQ(s->control().Item("optRegisterType", 3).Get("Caption").Text(), "Retrieve Errors");
  EXPECT_EQ(s->control().Item("frameRegister").Get("Caption").Text(), "Register to Print");
}

// The clerk sees PROTECT (his password) and TDBANK, not SAVINGS or USBANK.
// Over PROTECT to USBANK, PROTECT asks its password first (a wrong one
// prints and settles nothing); the formula lists exactly his two banks and
// only their rows are marked printed. Over SAVINGS to USBANK (one bank of
// three his, none under password) the range stands, the engine keeps the
// print to his banks and only TDBANK's receipt is marked. A print cancelled
// at its destination settles nothing and leaves no file.
TEST_F(RegisterReports, TheClerkPrintsAndSettlesOnlyHisBanks) {
  auto s = OpenRegisters("CLERK");
  ASSERT_TRUE(s->UIAppIsOpen());
  Choose(*s, 0, "PROTECT", "USBANK");
  std::size_t files = Files().size();
  std::vector<std::string> asked;
  // A wrong password first: one prompt, no file, nothing settled and no row marked. The same
  // screen is then used again with the right one.
  PrintAnswering(*s, {}, {"Secret8"}, &asked);
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(Files().size(), files);
  EXPECT_FALSE(s->settled());
  EXPECT_EQ(Printed("QM0043"), std::vector<std::string>{});
  PrintAnswering(*s, {}, {"Secret7"});
  EXPECT_EQ(Files().size(), files + 1);
  // The range covers banks CLERK may not use, so his own banks are listed one by one instead of
  // the bounds.
  EXPECT_EQ(s->printer()->selection_criteria(),
            "({QMREGR.BANKCODE} = \"PROTECT\" OR {QMREGR.BANKCODE} = \"TDBANK\") AND {QMREGR.REGTYPE} = 0");
  EXPECT_EQ(Printed("QM0043"), (std::vector<std::string>{"PROTECT 0PROTECT", "TDBANK 0TDBANK"}));
  const std::string text = framework::test_support::PdfText(s->printer()->ReportOutputText());
  // 20.00 is the total of his two cheques at 10.00 each. The 30.00 looked for below would mean
  // that a third bank's cheque had been added.
  for (const char* shown : {"Cheque Register", "Banks", "Row of PROTECT", "Row of TDBANK", "Total", "20.00"})
    EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
  for (const char* hidden : {"Row of SAVINGS", "Row of USBANK", "30.00"})
    EXPECT_EQ(text.find(hidden), std::string::npos) << hidden << "\n" << text;

  Choose(*s, 1, "SAVINGS", "USBANK");
  PrintAnswering(*s);
  // Here the formula keeps the bounds as typed. That the other banks stay out is seen from the
  // marks: TDBANK's receipt is the only new one.
  EXPECT_EQ(s->printer()->selection_criteria(),
            "{QMREGR.BANKCODE} >= \"SAVINGS\" AND {QMREGR.BANKCODE} <= \"USBANK\" AND {QMREGR.REGTYPE} = 1");
  EXPECT_EQ(Printed("QM0043"),
            (std::vector<std::string>{"PROTECT 0PROTECT", "TDBANK 0TDBANK", "TDBANK 1TDBANK"}));

  // Cancelled at the destination dialog.
  Choose(*s, 3, "PROTECT", "TDBANK");
  files = Files().size();
  // PROTECT is in the range, so the password has to be given before the destination dialog appears
  // and can be cancelled. PrintAnswering confirms that dialog, so this handler is written out.
  desktop_.set_idle([&] {
    const ui::Form* top = desktop_.top_modal();
    if (top == nullptr) return false;
    if (top->name() == "frmPW") {
      user_.Type("txtPassword", "Secret7");
      user_.Click("APP_Save_Button");
      return true;
    }
    if (top->name() != "frmPrintDestination") return false;
    user_.Click("cmdCancel");
    return true;
  });
  s->PrintCommand();
  desktop_.DoEvents();
  desktop_.set_idle([] { return false; });
  EXPECT_EQ(Files().size(), files);
  EXPECT_FALSE(s->settled());
  // The register was computed and asked for, but rows may be marked only once they are on paper or
  // in a file.
  EXPECT_EQ(Printed("QM0053"), std::vector<std::string>{});
  EXPECT_EQ(user_.unused_answers(), 0u);
}

// With Yarrowpay active the EFT bank audit is offered; after its print, No
// to 23215 keeps the audit rows, Yes deletes only the range's, and for the
// clerk only his banks' (PROTECT and TDBANK of PROTECT to USBANK).
TEST_F(RegisterReports, TheEftAuditIsClearedOnlyOnYesAndOnlyForItsRange) {
  {
    std::unique_ptr<host::db::StoredCompanyData> data;
    ASSERT_EQ(host::db::StoredCompanyData::Open(company_.path(), &data), 0);
    ASSERT_EQ(data->SetApplication({"YP", "67A"}), 0);
  }
  {
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    host::client::View v;
    ASSERT_TRUE(on->client.Open("QM0104", &v).ok());
    // One audit row for each bank, alike apart from the bank, so what is left after a deletion
    // names the banks that were spared.
    for (const char* bank : {"PROTECT", "SAVINGS", "TDBANK", "USBANK"}) {
      ASSERT_TRUE(v.Run(QM_OP_INIT).ok());
      for (const auto& [field, text] : std::vector<std::pair<std::string, std::string>>{
               {"MISCCODE", "1000"}, {"BANKCODE", bank}, {"USERID", "ADMIN"}, {"DATE", "2026-03-01"},
               {"UNIQUIFIER", "1"}, {"EFTDESC", std::string("Audit of ") + bank}})
        ASSERT_TRUE(v.Put(field, text, false).ok()) << field;
      ASSERT_TRUE(v.Run(QM_OP_INSERT).ok()) << bank;
    }
    ASSERT_TRUE(v.Run(QM_OP_POST).ok());
  }
  // Sorted bank codes of the audit rows still there, read anew at each call.
  const auto audit = [&] {
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    host::client::View v;
    std::vector<std::string> out;
    EXPECT_TRUE(on->client.Open("QM0104", &v).ok() && v.Browse("", true).ok());
    while (v.Run(QM_OP_FETCH).status == 0) {
      std::string bank;
      v.Get("BANKCODE", &bank);
      out.push_back(host::core::Trimmed(bank));
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  {
    auto clerk = OpenRegisters("CLERK");
    ASSERT_TRUE(clerk->UIAppIsOpen());
    Choose(*clerk, 2, "PROTECT", "USBANK");
    // Queued ahead of the print: the question comes after the report is written, when the test is
    // still inside the print call.
    user_.AnswerBox(ui::kAnswerYes);
    PrintAnswering(*clerk, {}, {"Secret7"});
    EXPECT_TRUE(clerk->settled()) << ::testing::PrintToString(Shown());
    // CLERK's range ran from PROTECT to USBANK, but the rows of the two banks he may not use have
    // survived his Yes.
    EXPECT_EQ(audit(), (std::vector<std::string>{"SAVINGS", "USBANK"}));
    clerk->CloseUIApp();
  }
  auto s = OpenRegisters();
  ASSERT_TRUE(s->UIAppIsOpen());
  EXPECT_TRUE(s->control().Item("optRegisterType", 2).Get("Visible").Bool());
  Choose(*s, 2, "SAVINGS", "TDBANK");
  user_.AnswerBox(ui::kAnswerNo);
  PrintAnswering(*s);
  EXPECT_EQ(s->printer()->selection_criteria(),
            "{QMYPAUDT.BANKCODE} >= \"SAVINGS\" AND {QMYPAUDT.BANKCODE} <= \"TDBANK\"");
  const std::string text = framework::test_support::PdfText(s->printer()->ReportOutputText());
  for (const char* shown : {"EFT Bank Audit", "Audit of SAVINGS"})
    EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
  EXPECT_EQ(text.find("Audit of USBANK"), std::string::npos) << text;
  // A No leaves the screen unsettled, and the rows can be printed again, as the next print does.
  EXPECT_FALSE(s->settled());
  EXPECT_EQ(audit(), (std::vector<std::string>{"SAVINGS", "USBANK"}));
  user_.AnswerBox(ui::kAnswerYes);
  PrintAnswering(*s);
  EXPECT_TRUE(s->settled()) << ::testing::PrintToString(Shown());
  // TDBANK's row was already deleted by the clerk's run, so SAVINGS is the only one this Yes
  // removes.
  EXPECT_EQ(audit(), (std::vector<std::string>{"USBANK"}));
  EXPECT_EQ(user_.unused_answers(), 0u);
}

// The source journals screen (QM7300) over the cash book fixture, with a
// detail line under some of its transactions.
class SourceJournals : public CashBookReports {
 protected:
  void MakeData() override {
    CashBookReports::MakeData();
    auto on = host::testing::SignOnTo(company_.path(), "ADMIN");
    auto& db = on->on->database();
    const auto R = [](const std::string& r) { return std::string(12 - r.size(), ' ') + r; };
    struct Line {
      const char *bank, *reference;
      int uniquifier, detail;
      const char *source, *amount, *text;
    };
    // The amounts of a transaction's lines add up to it: A001 is 60.00 + 40.00. A004 and A"05 get
    // no lines and cannot appear in the journal. C002 is reversed, which lets the status boxes be
    // tested, and the quotes in A002's text serve the test of the formula.
    const Line lines[] = {{"SAVINGS", "A001", 1, 1, "DEP", "60.00", "Deposit part one"},
                          {"SAVINGS", "A001", 1, 2, "DEP", "40.00", "Deposit part two"},
                          {"SAVINGS", "A002", 2, 1, "CHQ", "200.00", "Cheque \"two\""},
                          {"SAVINGS", "A003", 3, 1, "DEP", "-30.00", "Refund"},
                          {"CHEQUE", "C001", 1, 1, "DEP", "10.00", "Cheque bank one"},
                          {"CHEQUE", "C002", 2, 1, "CHQ", "20.00", "Cheque bank two"}};
    std::string why;
    for (const Line& l : lines)
      ASSERT_TRUE(rt::CopyRecord(db, "QMTRDT",
                                 {{"BANKCODE", l.bank},
                                  {"REFERENCE", R(l.reference)},
                                  {"UNIQUIFIER", std::to_string(l.uniquifier)},
                                  {"DETAILNO", std::to_string(l.detail)},
                                  {"SRCECODE", l.source},
                                  {"AMOUNT", l.amount},
                                  {"TEXTDESC", l.text}},
                                 &why))
          << why;
  }
  std::unique_ptr<SourceJournalsScreen> OpenJournals(const std::string& user = "ADMIN") {
    return Open<SourceJournalsScreen>("AccpacQM7300", "", user);
  }
  // Types into a range box and leaves it (Tab).
  void Enter(SourceJournalsScreen& s, const char* box, int row, const std::string& text) {
    user_.Type(box, text, row, s.control().window());
    // The rules for a range box run when it loses the focus, so a text typed without this Tab
    // would stay as it was typed.
    user_.Key(ui::kKeyTab);
    desktop_.DoEvents();
  }
  std::string Box(SourceJournalsScreen& s, const char* box, int row) {
    return s.control().Item(box, row).Get("Text").Text();
  }
  // The messages shown, information messages included.
  std::vector<std::string> Boxes() const { return Shown(); }
  // As in the other suites, a parameter never given to the report is told apart from one given as
  // an empty text.
  std::string Param(SourceJournalsScreen& s, const std::string& name) {
    for (const auto& [n, v] : s.parameters_set())
      if (n == name) return v;
    return "(not set)";
  }
  void AllNone(SourceJournalsScreen& s) {
    // Through the screen's own ChooseRange, so each row is also hidden and its range freed for
    // another.
    for (int r = 0; r < kJournalRows; ++r) s.ChooseRange(r, kNoRange);
  }
};

TEST_F(SourceJournals, OpeningGivesTheRowsTheirFirstRanges) {
  auto s = OpenJournals();
  ASSERT_TRUE(s->UIAppIsOpen());
  const int first[] = {0, 8, 4, 2, 1};
  for (int r = 0; r < kJournalRows; ++r) EXPECT_EQ(s->RangeOf(r), first[r]) << r;
  EXPECT_EQ(s->control().Item("lRange", 1).items().size(), 12u);
  EXPECT_EQ(s->control().Item("lRange", 1).items().back(), "<None>");
  EXPECT_EQ(Box(*s, "fecQMPRSJNL_FROM", 2), "01");
  EXPECT_EQ(Box(*s, "fecQMPRSJNL_TO", 2), "13");
  EXPECT_EQ(Box(*s, "fecQMPRSJNL_FROM", 0), "");
  // An entry without defaults opens with an empty From and a To filled over its length, here
  // twelve.
  EXPECT_EQ(Box(*s, "fecQMPRSJNL_TO", 0), std::string(12, 'Z'));
  EXPECT_EQ(s->control().Item("lDate", 0).Get("Value").Text(), host::core::DateDisplay(host::core::Date{19800101}));
  EXPECT_EQ(s->control().Item("lDate", 1).Get("Value").Text(), host::core::DateDisplay(host::core::Date{29991231}));
  EXPECT_EQ(s->control().Item("frameStatus").Get("Caption").Text(), "Reconciled Status");
  EXPECT_EQ(s->control().Item("chkStatus", 1).Get("Caption").Text(), "Reconciled");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(s->control().Item("chkStatus", i).Get("Value").Int(), 1);
}

// Each row's finder lists its entry's view with the entry's columns and
// types the picked value into the box; entries without a finder show no
// button.
TEST_F(SourceJournals, EachRowsFinderListsItsEntrysView) {
  auto s = OpenJournals();
  ASSERT_TRUE(s->UIAppIsOpen());
  struct Case {
    int row, entry;
    const char* source;  // the row's data source's view
    bool finder;
    std::vector<std::int32_t> columns;
  };
  // Entries 4 and 10 have a view but no finder, so only the data source is checked for them. Entry
  // 9 is expected on the G/L's account view, because the sample has the G/L active. Row 1 is used
  // again for most cases, which also tests changing a row's view.
  const Case cases[] = {
      {0, 0, "QM0003", true, {1, 2, 14, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 59}},
      {1, 8, "QM0004", true, {1, 2, 3, 4, 6, 7}},
      {1, 5, "QM0018", true, {11, 5, 1, 2, 4, 16}},
      {1, 9, "GL0001", true, {1, 3, 6, 4}},
      {1, 7, "QM0005", true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {1, 4, "QM0018", false, {}},
      {1, 10, "QM0019", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    s->ChooseRange(c.row, c.entry);
    // Checked first, as a refused choice would leave the row empty and the checks on its view
    // would mislead.
    ASSERT_EQ(s->RangeOf(c.row), c.entry);
    auto& box = static_cast<ui::FieldEditControl&>(s->control().Item("fecQMPRSJNL_TO", c.row));
    const std::string source = "dsQMPRSJNL_RANGE" + std::to_string(c.row);
    EXPECT_EQ(static_cast<ui::DataSource&>(s->control().Item(source)).Get("ViewID").Text(), c.source);
    if (!c.finder) continue;
    user_.Button("fecQMPRSJNL_TO", ui::kButtonFinder, c.row, s->control().window());
    // Cancelled, because only the finder's settings are of interest here; the pick itself is
    // tested at the end.
    user_.Click("cmdCancel");
    desktop_.DoEvents();
    EXPECT_EQ(box.finder().ViewID, c.source);
    EXPECT_EQ(box.finder().DisplayFieldIDs, c.columns);
  }
  // A bank picked in row 0's finder goes into its From box.
  user_.Button("fecQMPRSJNL_FROM", ui::kButtonFinder, 0, s->control().window());
  user_.Cell("lstRows", ui::CellAction::kClick, 1);
  user_.Click("cmdSelect");
  desktop_.DoEvents();
  // The banks come in order of their code, CHEQUE before PROTECT, so index 1 is PROTECT.
  EXPECT_EQ(Box(*s, "fecQMPRSJNL_FROM", 0), "PROTECT");
  EXPECT_EQ(user_.unused_answers(), 0u);
}

// A range another row holds moves to the row chosen, except the primary
// range of row 0, which no other row may take.
TEST_F(SourceJournals, ARangeIsHeldByOneRowAndTheFirstRowKeepsItsOwn) {
  const std::string primary = "The range you have selected has already been selected as the primary range.";
  struct Case {
    int row, entry;
    std::vector<int> after;  // the rows' entries afterwards
    bool refused;
  };
  // The rows open with 0, 8, 4, 2 and 1. In the refused case row 2 ends up empty: it loses the
  // Period it had and does not get Bank Code. In the others the row that had the range becomes
  // empty and the rest keep theirs.
  const Case cases[] = {
      {2, 0, {0, 8, kNoRange, 2, 1}, true},            // row 0's Bank Code
      {0, 2, {2, 8, 4, kNoRange, 1}, false},           // row 3's Date: row 3 empties
      {4, 2, {0, 8, 4, kNoRange, 2}, false},           // the Date moves to row 4
      {1, 4, {0, 4, kNoRange, 2, 1}, false},           // row 2's Period
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + " takes " + std::to_string(c.entry));
    // Each case gets a new screen, so it starts from the opening ranges.
    auto s = OpenJournals();
    const std::size_t boxes = Boxes().size();
    s->ChooseRange(c.row, c.entry);
    for (int r = 0; r < kJournalRows; ++r) EXPECT_EQ(s->RangeOf(r), c.after[static_cast<std::size_t>(r)]) << r;
    const std::vector<std::string> shown = Boxes();
    if (c.refused) {
      ASSERT_EQ(shown.size(), boxes + 1);
      EXPECT_EQ(shown.back(), primary);
    } else {
      // Taking a range from a row other than the first is done without a message.
      EXPECT_EQ(shown.size(), boxes);
    }
    s->CloseUIApp();
  }
  // Only one row holds the Date range: the pickers serve it alone.
  auto s = OpenJournals();
  s->ChooseRange(0, 2);
  // Date is now row 0's, so this second choice is refused and row 4 is emptied.
  s->ChooseRange(4, 2);
  int dates = 0;
  // Counts the rows that hold the Date range, by adding up comparisons that are 0 or 1.
  for (int r = 0; r < kJournalRows; ++r) dates += s->RangeOf(r) == 2;
  EXPECT_EQ(dates, 1);
  EXPECT_EQ(s->RangeOf(0), 2);
  EXPECT_EQ(s->RangeOf(4), kNoRange);
}

// Types one value into a box, leaves it, and compares the text stored and the message shown. Each
// case works on row 1, whose range is changed to the one under test; the other bound stands at its
// default.
TEST_F(SourceJournals, RangeBoxesArePaddedAlignedAndKeptInTheirLimits) {
  const std::string not_valid = "The range you have entered is not a valid range. You may only enter values from "
                                "'01' to '13'.";
  const std::string above = "The 'from' range is greater than the 'to' range.";
  struct Case {
    int entry;
    const char* box;
    std::string typed, stored, shown;
  };
  // Posting sequences are padded to 10, batch numbers to 6 and periods to 2, while references are
  // aligned with blanks. A period of "14" gives different messages in the two boxes: as To it is
  // over the limit, as From it is first of all greater than the To of "13".
  const Case cases[] = {
      {6, "fecQMPRSJNL_FROM", "5", "0000000005", ""},
      {6, "fecQMPRSJNL_TO", "100", "0000000100", ""},
      {1, "fecQMPRSJNL_FROM", "123", "         123", ""},
      {4, "fecQMPRSJNL_FROM", "1", "01", ""},
      {4, "fecQMPRSJNL_TO", "14", "13", not_valid},
      {4, "fecQMPRSJNL_FROM", "14", "01", above},
      {5, "fecQMPRSJNL_FROM", "42", "000042", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.entry) + " " + c.box + " " + c.typed);
    auto s = OpenJournals();
    s->ChooseRange(1, c.entry);
    const std::size_t boxes = Boxes().size();
    Enter(*s, c.box, 1, c.typed);
    EXPECT_EQ(Box(*s, c.box, 1), c.stored);
    if (c.shown.empty()) {
      EXPECT_EQ(Boxes().size(), boxes);
    } else {
      ASSERT_EQ(Boxes().size(), boxes + 1);
      EXPECT_EQ(Boxes().back(), c.shown);
    }
    s->CloseUIApp();
  }
  // A reference shows without its blanks while edited.
  auto s = OpenJournals();
  // Row 4 opens with the Reference range, so no choice is needed here.
  Enter(*s, "fecQMPRSJNL_FROM", 4, "123");
  EXPECT_EQ(Box(*s, "fecQMPRSJNL_FROM", 4), "         123");
  user_.Type("fecQMPRSJNL_FROM", "123", 4, s->control().window());
  desktop_.DoEvents();
  // Typed but not left: the box has the focus, so the blanks were taken off on entering and are
  // not yet put back.
  EXPECT_EQ(Box(*s, "fecQMPRSJNL_FROM", 4), "123");
}

// Clearing three of the four boxes is allowed without a message. Clearing the last one would leave
// the formula without a status, so it is ticked again and the user is told why.
TEST_F(SourceJournals, TheLastStatusBoxStaysTicked) {
  auto s = OpenJournals();
  for (int i = 0; i < 3; ++i) {
    user_.Click("chkStatus", i, s->control().window());
    desktop_.DoEvents();
    EXPECT_EQ(s->control().Item("chkStatus", i).Get("Value").Int(), 0) << i;
  }
  const std::size_t boxes = Boxes().size();
  user_.Click("chkStatus", 3, s->control().window());
  desktop_.DoEvents();
  EXPECT_EQ(s->control().Item("chkStatus", 3).Get("Value").Int(), 1);
  ASSERT_EQ(Boxes().size(), boxes + 1);
  EXPECT_EQ(Boxes().back(), "At least one Reconciled Status option must be selected.");
}

// The formula character for character: the worked example, the rows all
// empty, and values quoted for the formula.
TEST_F(SourceJournals, TheSelectionFormula) {
  auto s = OpenJournals();
  AllNone(*s);
  Print(*s);
  // With no row in use the formula is the status part alone; its leading blank is the one that
  // otherwise separates it from the conditions before it.
  EXPECT_EQ(s->formula(), " ({QMTRHD.RECONCILED} = 0 or {QMTRHD.RECONCILED} = 1 or {QMTRHD.RECONCILED} = 2 or "
                          "{QMTRHD.RECONCILED} = 3)");
  EXPECT_EQ(Param(*s, "RANGEFROMTO5"),
            "Reconciled Status: Open, Reconciled, Reconciled In Error, Reversed. ");
  EXPECT_EQ(Param(*s, "GROUPSELECT1"), "");
  // The worked example.
  s->ChooseRange(0, 6);
  // "1" and "100" are padded to ten digits on leaving the boxes, and the formula carries them like
  // that, without quotes.
  Enter(*s, "fecQMPRSJNL_FROM", 0, "1");
  Enter(*s, "fecQMPRSJNL_TO", 0, "100");
  s->ChooseRange(3, 2);
  s->control().Item("lDate", 0).Set("Value", host::core::DateDisplay(host::core::Date{20240301}));
  s->control().Item("lDate", 1).Set("Value", host::core::DateDisplay(host::core::Date{20240331}));
  // The boxes for statuses 2 and 3 are cleared and stay so for the rest of the test, which is why
  // the later formulas name only 0 and 1.
  for (int i = 2; i < 4; ++i) {
    user_.Click("chkStatus", i, s->control().window());
    desktop_.DoEvents();
  }
  Print(*s);
  // The Date row is the fourth, yet the declaration of its range D stands in front of everything,
  // while its condition follows that of the first row.
  EXPECT_EQ(s->formula(),
            "NumberVar Range D := 20240301 to 20240331; ({QMTRHD.POSTSEQ} >= 0000000001 AND {QMTRHD.POSTSEQ} <= "
            "0000000100) and {QMTRHD.DATE} in D and  ({QMTRHD.RECONCILED} = 0 or {QMTRHD.RECONCILED} = 1)");
  EXPECT_EQ(Param(*s, "RANGEFROMTO5"), "Reconciled Status: Open, Reconciled. ");
  EXPECT_EQ(Param(*s, "GROUPSELECT1"), "Posting Sequence");
  // Group and total names count the rows from 1, so number 4 is row 3 with the Date. The range
  // lines count from 0.
  EXPECT_EQ(Param(*s, "TOTALSELECT4"), "Total for Date:");
  EXPECT_EQ(Param(*s, "GROUPSELECT2"), "");
  EXPECT_EQ(Param(*s, "RANGEFROMTO0"), "Posting Sequence  From [0000000001] To [0000000100]");
  // A text range: quoted, a double quote doubled.
  AllNone(*s);
  s->ChooseRange(0, 3);
  Enter(*s, "fecQMPRSJNL_FROM", 0, "Cheque \"two\"");
  Enter(*s, "fecQMPRSJNL_TO", 0, "Cheque \"two\"");
  Print(*s);
  EXPECT_EQ(s->formula(), "({QMTRDT.TEXTDESC} >= \"Cheque \"\"two\"\"\" AND {QMTRDT.TEXTDESC} <= \"Cheque "
                          "\"\"two\"\"\") and  ({QMTRHD.RECONCILED} = 0 or {QMTRHD.RECONCILED} = 1)");
  // A posting sequence that is no number never reaches the formula.
  s->ChooseRange(0, 6);
  // Set puts the text in without the box being left, so it gets past the rules for leaving a box.
  // What refuses it is the digit check of the print itself.
  s->control().Item("fecQMPRSJNL_FROM", 0).Set("Text", std::string("5 OR 1=1"));
  const std::string before = s->formula();
  const std::size_t files = Files().size();
  s->PrintCommand();
  desktop_.DoEvents();
  // The formula is only replaced once a print has passed its checks, so the old one must still be
  // there, and no file was written.
  EXPECT_EQ(s->formula(), before);
  EXPECT_EQ(Files().size(), files);
}

// The print: grouped by the first row's range with a total a group and the
// report's total, under the ranges and the status line.
TEST_F(SourceJournals, TheJournalIsPrintedGroupedAndTotalled) {
  auto s = OpenJournals();
  AllNone(*s);
  s->ChooseRange(0, 0);
  Enter(*s, "fecQMPRSJNL_FROM", 0, "CHEQUE");
  Enter(*s, "fecQMPRSJNL_TO", 0, "SAVINGS");
  s->ChooseRange(1, 8);
  // Box 0 belongs to the second row, as the first has none. It therefore appears as "TOTALS2?",
  // the number of the row counted from 1.
  s->control().Item("chkRTot", 0).Set("Value", 1);
  for (int i = 2; i < 4; ++i) {
    user_.Click("chkStatus", i, s->control().window());
    desktop_.DoEvents();
  }
  const std::size_t files = Files().size();
  Print(*s);
  ASSERT_EQ(Files().size(), files + 1) << ::testing::PrintToString(Shown());
  EXPECT_EQ(Param(*s, "TOTALS2?"), "True");
  EXPECT_EQ(Param(*s, "TOTALS3?"), "False");
  const std::string text = framework::test_support::PdfText(s->printer()->ReportOutputText());
  const char* results = std::getenv("QM_BINARY_DIR");
  host::testing::Shell("pdftoppm -png -r 60 -f 1 -l 1 -singlefile '" + s->printer()->ReportOutputText() + "' '" +
                       (results != nullptr ? std::string(results) + "/Testing" : ::testing::TempDir()) +
                       "/report-source-journals'");
  EXPECT_NE(text.find("Source Journals"), std::string::npos) << text;
  EXPECT_NE(text.find("Reconciled Status: Open, Reconciled."), std::string::npos) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(Bank Code +From \[CHEQUE\] To \[SAVINGS\])"))) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(Bank Code +CHEQUE)"))) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(Bank Code +SAVINGS)"))) << text;
  // CHEQUE's C001 (reconciled) and C002 (reversed: left out); SAVINGS'
  // A001 (two lines), A002 (reconciled) and A003.
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(Total for Bank Code: +CHEQUE +10\.00)"))) << text;
  // 60.00 + 40.00 + 200.00 - 30.00 = 270.00 for SAVINGS. With CHEQUE's 10.00 the report comes to
  // 280.00; the 20.00 of the reversed C002 would show in either total.
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(Total for Bank Code: +SAVINGS +270\.00)"))) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(Report Total: +280\.00)"))) << text;
  EXPECT_EQ(text.find("Cheque bank two"), std::string::npos) << text;
  EXPECT_EQ(text.find("TDBANK"), std::string::npos) << text;
  EXPECT_NE(text.find("Deposit part two"), std::string::npos) << text;
  // The second row's range (Source Code) groups inside the first's, with
  // its totals (its Print Total box is ticked): SAVINGS' CHQ and DEP.
  EXPECT_TRUE(std::regex_search(
      text, std::regex(R"(Bank Code +SAVINGS\s+Source Code +CHQ\s+SAVINGS +A002[^\n]*\n\s*)"
                       R"(Total for Source Code: +CHQ +200\.00\s+Source Code +DEP)")))
      << text;
  // DEP in SAVINGS is 60.00 + 40.00 - 30.00 = 70.00. Its total must come directly before the
  // bank's, which shows the inner group closing before the outer one.
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(Total for Source Code: +DEP +70\.00\s+)"
                                                 R"(Total for Bank Code: +SAVINGS +270\.00)")))
      << text;
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(Total for Source Code: +DEP +10\.00)"))) << text;
  // Without its total the inner grouping only orders the lines: no
  // heading above each of them.
  s->control().Item("chkRTot", 0).Set("Value", 0);
  // The same screen prints again with only the total box changed, so any difference between the
  // two texts comes from that box. The bank's total must not change.
  Print(*s);
  const std::string plain = framework::test_support::PdfText(s->printer()->ReportOutputText());
  EXPECT_FALSE(std::regex_search(plain, std::regex(R"(\n *Source Code +(CHQ|DEP))"))) << plain;
  EXPECT_EQ(plain.find("Total for Source Code"), std::string::npos) << plain;
  EXPECT_TRUE(std::regex_search(plain, std::regex(R"(Bank Code +SAVINGS\s+SAVINGS +A002)"))) << plain;
  EXPECT_TRUE(std::regex_search(plain, std::regex(R"(Total for Bank Code: +SAVINGS +270\.00)"))) << plain;
}

// With bank security on, the banks the user may use limit the formula, and
// a password bank the selection can reach asks its password first.
TEST_F(SourceJournals, BankSecurityLimitsTheSelectionAndAsksPasswords) {
  std::unique_ptr<host::db::StoredCompanyData> data;
  ASSERT_EQ(host::db::StoredCompanyData::Open(company_path(), &data), 0);
  // CLERK does not have the right to this screen from the fixture, so it is given before he opens
  // it.
  ASSERT_EQ(data->SetRight("CLERK", "QM7300", true), 0);
  auto s = OpenJournals("CLERK");
  ASSERT_TRUE(s->UIAppIsOpen()) << ::testing::PrintToString(Shown());
  // Without a bank range the print can reach every bank CLERK may use, PROTECT among them.
  AllNone(*s);
  std::vector<std::string> asked;
  const std::size_t files = Files().size();
  PrintAnswering(*s, {}, {""}, &asked);
  EXPECT_EQ(asked, (std::vector<std::string>{"PROTECT account"}));
  // Neither the cancel nor the wrong password after it may leave a file, and only the wrong
  // password shows a message.
  EXPECT_EQ(Files().size(), files);
  PrintAnswering(*s, {}, {"wrong"}, &asked);
  EXPECT_EQ(Files().size(), files);
  EXPECT_EQ(Shown().back(), "Invalid Password.");
  // A bank range without the password bank asks nothing.
  s->ChooseRange(0, 0);
  Enter(*s, "fecQMPRSJNL_FROM", 0, "SAVINGS");
  Enter(*s, "fecQMPRSJNL_TO", 0, "SAVINGS");
  asked.clear();
  PrintAnswering(*s, {}, {}, &asked);
  EXPECT_TRUE(asked.empty());
  // A search backwards from position 0 can only match at the very start, so this tests how the
  // formula begins. What follows, the limit to his banks and the statuses, is left open.
  EXPECT_EQ(s->formula().rfind("({QMTRDT.BANKCODE} >= \"SAVINGS\" AND {QMTRDT.BANKCODE} <= \"SAVINGS\") and ", 0), 0u)
      << s->formula();
}

}  // namespace
}  // namespace screens::reports
