// The sample file's shape and its [host:...] sections, written to company
// data in memory.
#include "modules/sample/sample_file.h"

#include <gtest/gtest.h>

#include "host/services/in_memory_company_data.h"
#include "modules/sample/sample_host.h"

namespace {

namespace svc = host::services;

// A text that does not parse is recorded as a failure, but the helper still returns, because
// ASSERT_TRUE cannot be used in a function that returns a value. The name s.tsv is the prefix the
// expected messages below begin with.
SampleFile Parse(const std::string& text) {
  SampleFile file;
  std::vector<std::string> errors;
  EXPECT_TRUE(ParseSampleFile("s.tsv", text, &file, &errors)) << ::testing::PrintToString(errors);
  return file;
}

TEST(SampleFile, ReadsSectionsColumnsAndRowsWithTheirLines) {
  // Comment and blank lines count too: the first section line is 3, its columns 4 and its row 5;
  // the second section line is 8, its columns 9 and its rows 10 and 11.
  const SampleFile f = Parse(
      "# comment\n"
      "\n"
      "[host:users]\r\n"
      "id\tname\r\n"
      "ADMIN\tAdministrator\r\n"
      "# between rows\n"
      "   \t \n"
      "[QT0403]\n"
      "BATCHID\tVALUE\tLENGTH\n"
      "000001\t\n"          // fewer values than columns: the rest empty
      "000002\t#x\t5");     // no line end at the end; '#' inside a row is a value
  // ASSERT ends the test here, since reading sections[1] below would run out of range if a section
  // were missing.
  ASSERT_EQ(f.sections.size(), 2u);
  const SampleSection& host = f.sections[0];
  EXPECT_TRUE(host.host);
  EXPECT_EQ(host.name, "users");
  EXPECT_EQ(host.line, 3);
  EXPECT_EQ(host.header_line, 4);
  // The carriage returns of the CRLF lines must be gone, or the last name would still carry one.
  EXPECT_EQ(host.columns, (std::vector<std::string>{"id", "name"}));
  ASSERT_EQ(host.rows.size(), 1u);
  EXPECT_EQ(host.rows[0].line, 5);
  EXPECT_EQ(host.rows[0].values, (std::vector<std::string>{"ADMIN", "Administrator"}));
  const SampleSection& view = f.sections[1];
  EXPECT_FALSE(view.host);
  EXPECT_EQ(view.name, "QT0403");
  ASSERT_EQ(view.rows.size(), 2u);
  EXPECT_EQ(view.rows[0].values, (std::vector<std::string>{"000001", "", ""}));
  EXPECT_EQ(view.rows[1].line, 11);
  EXPECT_EQ(view.rows[1].values, (std::vector<std::string>{"000002", "#x", "5"}));
  EXPECT_EQ(f.RowCount(), 3u);
}

// The whole error list is compared, so a message too many fails as well as one too few. The
// columns A, empty, A give two messages for one line, so checking goes on past the first fault. A
// section without a column line is named by its own line, 1, while the [host:users] section after
// it has columns but no rows and is no fault.
TEST(SampleFile, NamesEveryFaultyLine) {
  struct Case {
    const char* text;
    std::vector<std::string> errors;
  } cases[] = {
      {"A\tB\n[QT0403]\nA\n", {"s.tsv:1: a row before the first section line"}},
      {"[QT0403\nA\n", {"s.tsv:1: a section line is [ROTOID] or [host:NAME]"}},
      {"[host:]\nA\n", {"s.tsv:1: a section line is [ROTOID] or [host:NAME]"}},
      {"[QT0403]\nA\tB\n1\t2\t3\n1\t2\n", {"s.tsv:3: 3 values for 2 columns"}},
      {"[QT0403]\nA\t\tA\n", {"s.tsv:2: an empty column name", "s.tsv:2: column A is named twice"}},
      {"[QT0403]\n# only comments\n[host:users]\nid\tname\n",
       {"s.tsv:1: the section has no column line"}},
  };
  for (const Case& c : cases) {
    SampleFile file;
    std::vector<std::string> errors;
    EXPECT_FALSE(ParseSampleFile("s.tsv", c.text, &file, &errors)) << c.text;
    EXPECT_EQ(errors, c.errors) << c.text;
  }
}

// No line was reached, so the message carries the path alone, without a line number.
TEST(SampleFile, AFileThatCannotBeReadIsNamed) {
  SampleFile file;
  std::vector<std::string> errors;
  EXPECT_FALSE(ReadSampleFile("/nonexistent/sample.tsv", &file, &errors));
  EXPECT_EQ(errors, std::vector<std::string>{"/nonexistent/sample.tsv: cannot read the sample file"});
}

// The text stops at the column line of [host:fiscal], so the rows of FiscalYearRows can be
// appended directly; a new section must not go after it here. The profile heads its first column
// ID where the other texts write id. Each hex pair is one accented letter in UTF-8.
const std::string kHost =
    "[host:profile]\n"
    "ID\tname\tcurrency\tmulticurrency\tratetype\tsecurity\n"
    "SAMTST\tSoci\xC3\xA9t\xC3\xA9 Test\tCAD\t1\tSP\t1\n"
    "[host:currencies]\n"
    "code\tdescription\tdecimals\n"
    "CAD\tCanadian Dollar\t2\n"
    "USD\tUS Dollar\t2\n"
    "[host:ratetypes]\n"
    "code\tdescription\n"
    "SP\tSpot\n"
    "[host:ratetables]\n"
    "home\tratetype\tsource\toperation\tmatching\n"
    "CAD\tSP\tUSD\t1\t3\n"
    "[host:rates]\n"
    "home\tratetype\tsource\tdate\trate\n"
    "CAD\tSP\tUSD\t2025-01-01\t1.35\n"
    "[host:users]\n"
    "id\tname\n"
    "CLERK\tCash Clerk\n"
    "[host:rights]\n"
    "user\tresource\tgranted\n"
    "CLERK\tQMTOPOST\t\n"
    "CLERK\tQMBTCHES\t0\n"
    "[host:fiscal]\n"
    "year\tperiod\tstart\tend\tlocked\n";

// Twelve monthly periods of `year`, the first locked for G/L and the cash book.
std::string FiscalYearRows(int year) {
  // For 2025 the first row is 2025, 1, 2025-01-01, 2025-01-31 and "GL, QM", joined by tabs; later
  // months end in an empty value. February gets 28 days, which fits 2025 and 2026, the years used
  // here.
  std::string rows;
  for (int m = 1; m <= 12; ++m) {
    const std::string y = std::to_string(year), mm = (m < 10 ? "0" : "") + std::to_string(m);
    const int last = m == 2 ? 28 : (m == 4 || m == 6 || m == 9 || m == 11) ? 30 : 31;
    rows += y + "\t" + std::to_string(m) + "\t" + y + "-" + mm + "-01\t" + y + "-" + mm + "-" +
            std::to_string(last) + "\t" + (m == 1 ? "GL, QM" : "") + "\n";
  }
  return rows;
}

TEST(SampleHost, WritesEverySectionToTheCompanyData) {
  const SampleFile f = Parse(kHost + FiscalYearRows(2025) + FiscalYearRows(2026));
  svc::InMemoryCompanyData data;
  std::string error;
  ASSERT_TRUE(ApplyHostSections(f, data, &error)) << error;

  svc::CompanyProfile p;
  ASSERT_EQ(data.Profile(&p), 0);
  EXPECT_EQ(p.company_id, "SAMTST");
  EXPECT_EQ(p.name, "Soci\xE9t\xE9 Test");  // stored as Windows-1252
  EXPECT_TRUE(p.multicurrency);
  EXPECT_TRUE(p.application_security);
  EXPECT_EQ(p.fiscal_periods, 12);
  svc::DatedRate r;
  // The only rate is dated 2025-01-01, so 15 March 2025 finds it by looking back. The text 1.35
  // comes out with seven decimals.
  ASSERT_EQ(data.FindDatedRate("CAD", "SP", "USD", {20250315}, svc::RateSearch::kOnOrBefore, &r), 0);
  EXPECT_EQ(r.rate.ToString(), "1.3500000");
  // Starting from false, the first right must set this to true and the second must set it back, so
  // a call that left it untouched would fail a check.
  bool granted = false;
  ASSERT_EQ(data.UserRight("CLERK", "QMTOPOST", &granted), 0);
  EXPECT_TRUE(granted);  // a blank optional value takes its default
  ASSERT_EQ(data.UserRight("CLERK", "QMBTCHES", &granted), 0);
  EXPECT_FALSE(granted);
  svc::FiscalYear y;
  ASSERT_EQ(data.FindFiscalYear(2025, &y), 0);
  ASSERT_EQ(y.periods.size(), 12u);
  // The single value "GL, QM" is split at the comma, and the space after it is not part of the
  // name.
  EXPECT_EQ(y.periods[0].locked_for, (std::set<std::string>{"GL", "QM"}));
  EXPECT_TRUE(y.periods[1].locked_for.empty());
  EXPECT_EQ(y.periods[11].end.ymd, 20251231);
  ASSERT_EQ(data.FindFiscalYear(2026, &y), 0);

  // The setup is read from the parsed file, not from the company data filled above.
  host::signon::CompanySetup setup;
  ASSERT_TRUE(SampleCompanySetup(f, &setup, &error)) << error;
  EXPECT_EQ(setup.id, "SAMTST");
  EXPECT_EQ(setup.currency, "CAD");
  EXPECT_EQ(setup.currency_decimals, 2);
}

TEST(SampleHost, StopsAtTheFirstFaultWithItsLine) {
  const std::string profile = "[host:profile]\nid\tname\tcurrency\nSAMTST\tTest\tCAD\n";
  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      {"[host:vendors]\nid\n", "s.tsv:1: no host section is named vendors"},
      {"[host:users]\nid\tname\tcolour\n", "s.tsv:2: [host:users] has no column colour"},
      {"[host:users]\nid\n", "s.tsv:2: [host:users] needs a column name"},
      {"[host:users]\nid\tname\n\tNobody\n", "s.tsv:3: [host:users] id: needs a value"},
      {"[host:currencies]\ncode\tdescription\tdecimals\nEUR\tEuro\t4\n",
       "s.tsv:3: [host:currencies] decimals: '4' is not a whole number from 0 to 3"},
      {"[host:currencies]\ncode\tdescription\tdecimals\nEURO\tEuro\t2\n",
       "s.tsv:3: currency EURO holds a value the company cannot keep (status 30001)"},
      {profile + "[host:rates]\nhome\tratetype\tsource\tdate\trate\nCAD\tSP\tUSD\t2025-02-30\t1\n",
       "s.tsv:6: [host:rates] date: '2025-02-30' is not a date (YYYY-MM-DD)"},
      {profile + "[host:ratetables]\nhome\tratetype\tsource\toperation\tmatching\n"
                 "CAD\tSP\tUSD\t1\t1\n",
       "s.tsv:6: rate table USD SP names something the company does not have (status 119)"},
      {"[host:fiscal]\nyear\tperiod\tstart\tend\n2025\t2\t2025-01-01\t2025-12-31\n",
       "s.tsv:3: period 2 of 2025 out of order (periods run 1, 2, 3 ...)"},
      {"[host:fiscal]\nyear\tperiod\tstart\tend\n2025\t1\t2025-01-01\t2025-06-30\n"
       "2025\t2\t2025-08-01\t2025-12-31\n",
       "s.tsv:3: fiscal year 2025 is refused (status 30001)"},
      {profile + "SAMTS2\tTwo\tCAD\n", "s.tsv:1: [host:profile] holds exactly one row"},
  };
  for (const Case& c : cases) {
    // Each text must parse: these faults lie in names and values, which the parser lets through. A
    // new store for each case keeps rows of one case out of the next.
    const SampleFile f = Parse(c.text);
    svc::InMemoryCompanyData data;
    std::string error;
    EXPECT_FALSE(ApplyHostSections(f, data, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(SampleHost, TheSetupNeedsAProfileRow) {
  const SampleFile f = Parse("[host:users]\nid\tname\nCLERK\tClerk\n");
  host::signon::CompanySetup setup;
  std::string error;
  EXPECT_FALSE(SampleCompanySetup(f, &setup, &error));
  EXPECT_EQ(error, "s.tsv: the file holds no [host:profile] section of one row");
}

}  // namespace
