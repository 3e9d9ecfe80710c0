// Printing a report from a screen: clsPrint and QMPRINT on the report
// interface of host/report, on a desktop signed on to the sample company
// with a fixed clock; pages go into the test's own temporary directory.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/desktop/session_manager.h"
#include "host/report/report.h"
#include "host/services/session.h"
#include "host/testing/company.h"
#include "host/testing/language_libraries.h"
#include "host/testing/temp_dir.h"
#include "host/ui/script.h"
#include "screens/framework/screen_messages.h"
#include "screens/framework/print.h"
#include "modules/sample/testing/company_copies.h"
#include "modules/sample/sample_company.h"
#include "signed_on.h"
#include "screens/framework/screen_services.h"

namespace screens::framework {
namespace {

namespace ui = host::ui;
namespace desk = host::desktop;
namespace rpt = host::report;

// The parameters DeclareReport gives a test report. SetStdReportParams, SetCompanyParams and
// SetRangeParam look for names from this list, and SetStdReportParams shows a box for one the
// report lacks, so a name dropped here can bring up boxes that no test has scripted.
const std::vector<std::string> kStandard = {
    "USERNAME", "SYSTEMDATE", "SYSTEMTIME", "MCON",    "ADDR1", "ADDR2",   "ADDR3",
    "ADDR4",    "POSTAL",     "STATE",      "CITY",    "COUNTRY", "PHONE", "FAX",
    "CONTACT",  "RANGEFROMTOBANK"};

// Binary mode keeps the bytes as written, so two pages can be compared exactly. A file that cannot
// be opened gives an empty string, not a failure; callers have to check the content, as the
// "%PDF-" test does.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each test gets its own company copy, desktop, session and printer. SetUp fills services_
// completely before the printer is built from it, and TearDown gives the link back before it
// closes the session that opened it.
class PrintTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test_support::IgnoreEnvironment(); }

  void SetUp() override {
    // A fatal assertion inside a helper returns only from the helper. Without this wrapper SetUp
    // would go on and dereference a null session_.
    ASSERT_NO_FATAL_FAILURE(
        test_support::SignOnWithSession(company_.path(), manager_, &sign_on_, &session_));
    link_ = session_->OpenDBLink(1, 0);
    host::services::LibraryName module;
    host::services::ModuleLibraryName("QM", "ENG", &module);
    messages_.Attach(&desktop_, &session_->Errors(), manager_.MessageResources("", module.name));
    services_.desktop = &desktop_;
    services_.session = session_.get();
    services_.company_link = link_.get();
    services_.messages = &messages_;
    printer_ = std::make_unique<ReportPrinter>(services_);
    printer_->SetPrintDirectory(dir_.path().string());
  }
  void TearDown() override {
    link_.reset();
    session_->Close();
  }

  // The texts the session's error list holds now.
  std::vector<std::string> Pending() const {
    // The list is read, not emptied: texts stay until a test clears the list or a print shows
    // them.
    std::vector<std::string> out;
    for (const auto& m : session_->Errors().messages()) out.push_back(m.text);
    return out;
  }
  // A report of the ID with the standard parameters except `without`.
  static void DeclareReport(const std::string& id, const std::string& without = {},
                            bool prompt = false, bool selection = true) {
    // With the default empty `without` nothing is left out, since no standard name is empty. Each
    // test declares IDs of its own, so no two tests rely on different declarations of one report.
    std::vector<std::string> params;
    for (const std::string& p : kStandard)
      if (p != without) params.push_back(p);
    // The file name is the ID with ".RPT" added, and that is the name the missing parameter
    // message shows.
    ASSERT_TRUE(rpt::Declare({id, id + ".RPT", params, prompt, selection}));
  }
  // Works only between OpenReport and PrintReport: after a print report() is null. A missing
  // parameter fails the test but still returns an empty string, so the checks after it run.
  std::string Param(const char* name) {
    std::string v;
    EXPECT_TRUE(printer_->report()->Parameter(name, &v)) << name;
    return v;
  }

  // The order of these members matters: manager_ is built from libraries_, desktop_ from clock_
  // and user_ from desktop_, so each must stand after what it uses.
  host::testing::TestCompany company_{SampleCompanyCopy};
  host::testing::TempDir dir_;
  host::services::LanguageLibraries libraries_ = host::testing::StrictLanguageLibraries();
  // The time is hours, minutes, seconds and hundredths: 14050000 is 14:05:00.00, which the reports
  // show as "02:05 PM".
  host::core::FixedClock clock_{host::core::Date{20260315}, host::core::Time{14050000}};
  ui::Desktop desktop_{clock_};
  ui::ScriptedDriver user_{desktop_, [](const std::string& why) { ADD_FAILURE() << why; }};
  std::unique_ptr<desk::DesktopSignOn> sign_on_;
  desk::SessionManager manager_{libraries_};
  std::unique_ptr<desk::UiSession> session_;
  std::unique_ptr<desk::DbLink> link_;
  MessageModule messages_;
  ScreenServices services_;
  std::unique_ptr<ReportPrinter> printer_;
};

TEST_F(PrintTest, TheStandardCompanyAndRangeParametersAndTheSelectionArePrinted) {
  DeclareReport("QMZQPRT1");
  ASSERT_TRUE(printer_->OpenReport("QMZQPRT1", "Bank List", "QM4200"));
  EXPECT_EQ(printer_->PrintStatus(), ReportPrinter::kIdle);
  PrintModule::SetStdReportParams(*printer_, services_, "unused", true, "QMZQPRT1", "ADMIN");
  // Filled by hand instead of read from the company, so the expected texts are known here.
  CompanyProfileRecord company;
  company.address[0] = "100 Harbour Street";
  company.city = "Vancouver";
  company.contact = "Jane Baker";
  PrintModule::SetCompanyParams(*printer_, company);
  std::string prefix = "Bank";
  PrintModule::SetRangeParam(*printer_, services_, ui::Value(""), ui::Value(""), 6, &prefix,
                             "Bank");
  EXPECT_EQ(prefix, "Bank ");  // in the caller's variable too
  printer_->SetSelectionCriteria("{QMBANK.BANKCODE} = \"A<B&C\"");
  EXPECT_EQ(Param("USERNAME"), "User: ADMIN");
  EXPECT_EQ(Param("SYSTEMDATE"), host::core::DateDisplay(session_->session().date()));
  EXPECT_EQ(Param("SYSTEMTIME"), "02:05 PM");
  EXPECT_EQ(Param("MCON"), "1");
  EXPECT_EQ(Param("ADDR1"), "100 Harbour Street");
  EXPECT_EQ(Param("CITY"), "Vancouver");
  EXPECT_EQ(Param("CONTACT"), "Jane Baker");
  // Both ends of the range are empty: the "from" end is padded to the width 6 given above, while
  // the "to" end stays empty.
  EXPECT_EQ(Param("RANGEFROMTOBANK"), "Bank From [      ] To []");

  printer_->SetPrintDestination(rpt::kToFile);
  ASSERT_TRUE(printer_->PrintReport("QMZQPRT1", {}, {}, nullptr));
  EXPECT_EQ(printer_->PrintStatus(), ReportPrinter::kIdle);  // no report ready any more
  EXPECT_EQ(printer_->report(), nullptr);
  EXPECT_EQ(printer_->viewer(), nullptr);  // a file is not viewed
  // Kept in memory so that the file can be compared with it after the second print.
  const std::string page = ReadFile(printer_->ReportOutputText());
  // rfind with position 0 can match only at the start, so this asks whether the path begins with
  // the print directory.
  EXPECT_EQ(printer_->ReportOutputText().rfind(dir_.path().string(), 0), 0u);
  EXPECT_EQ(page.rfind("%PDF-", 0), 0u);
  const std::string text = test_support::PdfText(printer_->ReportOutputText());
  EXPECT_NE(text.find("CITY"), std::string::npos) << text;
  EXPECT_NE(text.find("Vancouver"), std::string::npos) << text;
  // Values are text on the page, never markup.
  EXPECT_NE(text.find("{QMBANK.BANKCODE} = \"A<B&C\""), std::string::npos) << text;
  EXPECT_TRUE(Pending().empty());
  EXPECT_TRUE(user_.boxes_asked().empty());
  // A second print never overwrites the first page.
  const std::string first = printer_->ReportOutputText();
  // The print used up the open report, so it has to be opened again before another print.
  ASSERT_TRUE(printer_->OpenReport("QMZQPRT1", "Bank List", "QM4200"));
  ASSERT_TRUE(printer_->PrintReport("QMZQPRT1"));
  EXPECT_NE(printer_->ReportOutputText(), first);
  EXPECT_EQ(ReadFile(first), page);
}

TEST_F(PrintTest, AMissingParameterIsShownAndTheOthersAreStillSet) {
  DeclareReport("QMZQPRT2", "MCON");
  ASSERT_TRUE(printer_->OpenReport("QMZQPRT2", "", "QM4200"));
  // Queued before the call, because the box is answered while the setter is still running.
  user_.AnswerBox(ui::kAnswerOk);
  PrintModule::SetStdReportParams(*printer_, services_, "", false, "QMZQPRT2", "CLERK");
  ASSERT_EQ(user_.boxes_asked().size(), 1u);
  EXPECT_EQ(user_.boxes_asked()[0].prompt, "Couldn't find parameter: MCON in report QMZQPRT2.RPT");
  EXPECT_EQ(user_.boxes_asked()[0].style, ui::kBoxOk);
  EXPECT_EQ(user_.boxes_asked()[0].title, kProductTitle);
  // These two values show that the setter went on with the other parameters in spite of the
  // missing one.
  EXPECT_EQ(Param("USERNAME"), "User: CLERK");
  EXPECT_EQ(Param("SYSTEMTIME"), "02:05 PM");
  // The raw setter says nothing.
  printer_->SetReportParamRaw("NOSUCH", "x");
  EXPECT_EQ(user_.boxes_asked().size(), 1u);
}

TEST_F(PrintTest, FailuresGoIntoTheSessionsErrorList) {
  struct Case {
    const char* what;
    std::function<void()> run;
    std::vector<std::string> pending;
  };
  DeclareReport("QMZQPRT3", "", true);  // asks for a destination
  DeclareReport("QMZQPRT4", "", false, false);  // takes no selection
  // The cases share one printer and run in this order; only the last opens a report successfully,
  // so the "not open" cases before it find none.
  const Case cases[] = {
      {"print without open",
       [this] { EXPECT_FALSE(printer_->PrintReport("QMZQPRT3")); },
       {"Report not open. [QMZQPRT3]"}},
      {"no such report",
       [this] { EXPECT_FALSE(printer_->OpenReport("QMNONE", "", "QM4200")); },
       {"Error opening QMNONE. There is no report QMNONE."}},
      {"destination cancelled, then print",
       [this] {
         user_.Click("cmdCancel");
         EXPECT_FALSE(printer_->OpenReport("QMZQPRT3", "", "QM4200"));
         // The cancelled open records nothing itself: the single text expected comes from this
         // print.
         EXPECT_FALSE(printer_->PrintReport("QMZQPRT3"));
       },
       {"Report not open. [QMZQPRT3]"}},
      {"selection refused",
       [this] {
         // A failed ASSERT leaves only the lambda; the comparison of the pending texts in the loop
         // then fails as well.
         ASSERT_TRUE(printer_->OpenReport("QMZQPRT4", "", "QM4200"));
         printer_->SetSelectionCriteria("x");
       },
       {"Error setting report selection criteria. "}},
  };
  for (const Case& c : cases) {
    // Without this, texts of the case before would be counted in the next.
    session_->Errors().Clear();
    c.run();
    EXPECT_EQ(Pending(), c.pending) << c.what;
    // A failure must not leave the printer marked as busy; during a running print PrintOk answers
    // false.
    EXPECT_TRUE(PrintModule::PrintOk(*printer_)) << c.what;
    EXPECT_TRUE(PrintModule::PrintDone(*printer_)) << c.what;
  }
  EXPECT_EQ(user_.dialogs_asked().size(), 0u);
}

TEST_F(PrintTest, TheDestinationChosenIsKeptAndAPreviewIsViewed) {
  DeclareReport("QMZQPRT5", "", true);
  // The user chooses Preview in the destination dialog.
  user_.Click("optDestination", 2);
  user_.Click("cmdOK");
  ASSERT_TRUE(printer_->OpenReport("QMZQPRT5", "", "QM4200"));
  EXPECT_EQ(printer_->PrintDestination(), rpt::kToPreview);
  PrintModule::SetStdReportParams(*printer_, services_, "", false, "QMZQPRT5", "ADMIN");
  // Put in after the open and before the print, so it is the print that has to show it.
  messages_.PutErrorMsg("A pending warning.");
  ASSERT_TRUE(printer_->PrintReport("QMZQPRT5"));
  ASSERT_NE(printer_->viewer(), nullptr);
  EXPECT_EQ(printer_->viewer()->Item("lblFile").Get("Caption").Text(),
            printer_->ReportOutputText());
  EXPECT_EQ(printer_->viewer()->Item("lblPages").Get("Caption").Text(), "Pages: 1");
  EXPECT_NE(test_support::PdfText(printer_->ReportOutputText()).find("User: ADMIN"), std::string::npos);
  // The session's pending errors were shown at the print.
  ASSERT_EQ(user_.errors_shown().size(), 1u);
  EXPECT_EQ(user_.errors_shown()[0][0].text, "A pending warning.");
  // The next open asks again, starting from the destination kept.
  user_.Click("cmdOK");
  ASSERT_TRUE(printer_->OpenReport("QMZQPRT5", "", "QM4200"));
  // Only OK was clicked this time and no option chosen, so Preview can come only from the
  // destination kept.
  EXPECT_EQ(printer_->report()->settings.destination, rpt::kToPreview);
}

TEST_F(PrintTest, APrintAskedForMeanwhileDoesNothingAndAFailedWriteLeavesNoFile) {
  DeclareReport("QMZQPRT6");
  ASSERT_TRUE(printer_->OpenReport("QMZQPRT6", "", "QM4200"));
  printer_->SetPrintDestination(rpt::kToFile);
  // The user's second Print arrives while the first one passes the message
  // loop between pages.
  bool second = true, ok_meanwhile = true;
  ui::Input click;
  click.kind = ui::Input::Kind::kCall;
  // Captures the locals by reference, so it has to run before the test ends; the print below takes
  // it from the message queue.
  click.call = [&] {
    ok_meanwhile = PrintModule::PrintOk(*printer_);
    second = printer_->PrintReport("QMZQPRT6");
  };
  desktop_.Post(click);
  ASSERT_TRUE(printer_->PrintReport("QMZQPRT6"));
  EXPECT_FALSE(ok_meanwhile);
  EXPECT_FALSE(second);
  // The refused second print is silent: it leaves no text in the error list.
  EXPECT_TRUE(Pending().empty());
  // The directory is listed in no fixed order. Comparing lists works here because exactly one file
  // is expected.
  const auto files = [this] {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
      out.push_back(e.path().filename().string());
    return out;
  };
  const std::vector<std::string> before = files();
  // One file only: the print asked for meanwhile wrote none.
  ASSERT_EQ(before.size(), 1u);

  ASSERT_TRUE(printer_->OpenReport("QMZQPRT6", "", "QM4200"));
  // Set after the open, so that the write of the next print is the one that fails.
  rpt::FailNextWriteForTesting();
  EXPECT_FALSE(printer_->PrintReport("QMZQPRT6"));
  EXPECT_EQ(Pending(), std::vector<std::string>{"Error printing QMZQPRT6. The report could not be "
                                                "written in " + dir_.path().string() + "."});
  // The same single file as before: the failed print left no partial page behind.
  EXPECT_EQ(files(), before);
}

TEST(ReportBaseName, DriveFoldersAndTheRptEnding) {
  // The folders go, then the ending, and the rest is put in capitals:
  // "C:\\Reports\\qm\\qmzqbk.rpt" becomes "qmzqbk.rpt", then "QMZQBK". The ending is matched in
  // either letter case, and a doubled one goes entirely, so "a.rpt.rpt" gives "A"; a name without
  // it is kept whole.
  const struct {
    const char* path;
    const char* base;
  } cases[] = {
      {"C:\\Reports\\qm\\qmzqbk.rpt", "QMZQBK"},
      {"/srv/reports/QMZQTC.RPT", "QMZQTC"},
      {"qmzqbk.rpt", "QMZQBK"},
      {"C:qmzqbk", "MZQBK"},  // a ":" without a separator: the first three go
      {"reports/a.rpt.rpt", "A"},
      {"reports/cheque", "CHEQUE"},
  };
  for (const auto& c : cases) EXPECT_EQ(PrintModule::ReportBaseName(c.path), c.base) << c.path;
}

}  // namespace
}  // namespace screens::framework
