// QM0095 posting: the diagnostics and text helpers as a table, and the view
// as users drive it (the view scripts of scripts/ run through the qm
// program on a set-up sample company, sample_company.h).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "views/posting/engine/diagnostics.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"
#include "sample_company.h"

namespace qm::posting {
namespace {

using host::core::Date;
using host::core::Decimal;
using host::testing::Shell;
using host::testing::ShellQuote;

TEST(Diagnostics, TextOfTheRoutineBatchAndEntry) {
  const std::string long_routine = "TrnsHdrUpdate - Update QMTRHD and a long tail of words";
  struct Case {
    std::string routine;
    Status status;
    std::string batch, entry, text;
  } cases[] = {
      // Status 0 keeps a long text; every other status cuts it to 40.
      {long_routine, 0, "      ", "     ", long_routine},
      {long_routine, 1020, "      ", "     ", long_routine.substr(0, 40)},
      // Inside a batch the batch and entry follow; outside none.
      {"GetBank", 9001, "000012", "00003", "GetBank Batch:000012-00003"},
      {"GetBank", 9001, "000012", "     ", "GetBank Batch:000012-     "},
      // The posting-sequence form.
      {"UpdateCompany - QMOPTIO", 1000, "42", "SEQER",
       "UpdateCompany - QMOPTIO Posting Sequence: 42       "},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DiagnosticText(c.routine, c.status, c.batch, c.entry), c.text) << c.routine;
  EXPECT_EQ(StatusText(1020), "1020");
  EXPECT_EQ(StatusText(7), "   7");
  EXPECT_EQ(StatusText(-1), "  -1");
}

TEST(TextHelpers, DigitsDatesAndMonths) {
  Decimal amount, cents;
  ASSERT_EQ(Decimal::Parse("-1234567.891", &amount), 0);
  ASSERT_EQ(Decimal::Parse("0.05", &cents), 0);
  struct Case {
    Decimal amount;
    int decimals, width;
    std::string digits;
  } cases[] = {
      {amount, 2, 12, "000123456789"},  // rounded, sign and point dropped
      {amount, 3, 20, "00000000001234567891"},
      {amount, 0, 4, "4568"},           // the width keeps the last digits
      {cents, 2, 6, "000005"},
      {Decimal{}, 2, 5, "00000"},
      {cents, 2, 25, std::string(18, '0') + "05"},  // at most 20
  };
  for (const Case& c : cases)
    EXPECT_EQ(AmountDigits(c.amount, c.decimals, c.width), c.digits) << c.digits;
  const Decimal list[] = {Decimal::FromInt(2), cents};
  EXPECT_EQ(DecimalSum(Decimal::FromInt(1), list).ToString(), "3.05");
  EXPECT_EQ(TimeDigits(9, 5, 0, 7), "09050007");
  EXPECT_EQ(DayFirstDateDigits(Date{20260302}), "02032026");
  const char* months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  for (int m = 1; m <= 12; ++m) EXPECT_EQ(MonthName(m), months[m - 1]);
  EXPECT_EQ(MonthName(0), "");
  EXPECT_EQ(MonthName(13), "");
  EXPECT_EQ(CountText(12), "    12");
}

// The sample company on the shipped libraries alone.
class SampleCompany : public testing::SampleCompany {
 public:
  SampleCompany() : testing::SampleCompany({}) {}
};

TEST(PostingView, PutsRangesAndCommandsThatChangeNothing) {
  const SampleCompany company;
  company.Step("range_and_puts");
  company.Step("ready_range");
}

// Three runs, each with its process-log entry ended "completed" with what it
// posted; a user without the right adds none.
TEST(PostingRun, AnEmptyRangeCommitsAndPostsNothing) {
  const SampleCompany company;
  EXPECT_TRUE(company.Log().empty());
  company.Step("empty_run");
  company.Step("clerk_refused", "CLERK");
  const std::vector<std::string> log = company.Log();
  ASSERT_EQ(log.size(), 3u);
  for (std::size_t i = 0; i < log.size(); ++i) {
    EXPECT_TRUE(log[i].starts_with(std::to_string(i + 1) + "\t")) << log[i];
    EXPECT_TRUE(log[i].ends_with("\tQMPOST\tSAMLTD\tcompleted\tNo batch was posted."))
        << log[i];
  }
}

// A step of the run that fails before anything is written: a view that
// does not open or compose (a double registered under its roto ID), the
// options record missing. Each run answers 1000 with its messages, ends its
// log entry "completed with errors" with the text that names the failure,
// and leaves "QMPOST" free and the posting sequence as it was.
struct FailedRun {
  const char* what;
  const char* roto_id;  // the view refused (none: the options record is deleted)
  const char* app;
  const char* library;
  const char* expects;  // the expect lines after the run's Process
  const char* log_text;  // what the log entry's text holds
};
const FailedRun kFailedRuns[] = {
    {"posting errors do not open", "QM0041", "QM", QM_REFUSING_OPEN,
     "expect 1000\n"
     "expect message 37953 \"Opening Posting Error\"\n"
     "expect message 38010 \"Posting Error could not be opened: nothing was posted.\"\n",
     "The posting views could not be opened."},
    {"tax authorities do not open", "TX0002", "TX", QM_REFUSING_OPEN,
     "expect 1000\nexpect no message\n", "The posting views could not be opened."},
    {"A/R views do not compose", "AR0041", "AR", QM_REFUSING_COMPOSE,
     "expect 1000\nexpect message 38019\n", "The posting views could not be opened."},
    {"tax tracking does not compose", "TX0011", "TX", QM_REFUSING_COMPOSE,
     "expect 1000\nexpect message 38070\n", "The posting views could not be opened."},
    {"no options record", nullptr, nullptr, nullptr, "expect 1000\n",
     "Read Company - Read QMOPTIO"},
};

TEST(PostingRun, AStepThatFailsBeforeTheTransactionWritesNothing) {
  for (const FailedRun& c : kFailedRuns) {
    SCOPED_TRACE(c.what);
    const SampleCompany company;
    if (c.roto_id != nullptr) {
      company.Register(c.roto_id, c.app, c.library);
      company.Text(std::string("create ") + c.roto_id + "\n");  // the double's table
    } else {
      company.Sql(R"(DELETE FROM "QMOPTIO")");
    }
    company.Text(std::string("open p QM0095\nput p POSTTYPE 1\nprocess p\n") + c.expects);
    const std::vector<std::string> log = company.Log();
    ASSERT_EQ(log.size(), 1u);
    const std::string state = "\tQMPOST\tSAMLTD\tcompleted with errors\t";
    const std::size_t text = log[0].find(state);
    ASSERT_NE(text, std::string::npos) << log[0];
    EXPECT_NE(log[0].find(c.log_text, text + state.size()), std::string::npos) << log[0];
    EXPECT_TRUE(company.PostingLockFree());
  }
}

}  // namespace
}  // namespace qm::posting
