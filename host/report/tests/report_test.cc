// Reports printed to PDF from their definitions over a small company: the
// text pdftotext reads back, a picture of a fixed form, bank security,
// definitions that do not load, and files that appear only complete.
#include <gtest/gtest.h>

#include <regex>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/report/report.h"
#include "report_fixture.h"

namespace host::report {
namespace {

namespace fs = std::filesystem;
using testing::ReportCompany;
using testing::Row;

std::string Shell(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  ::pclose(p);
  return out;
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::vector<std::string> Files(const fs::path& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

const char* const kLongText = "alpha bravo charlie delta echo foxtrot golf hotel india kilo";

class ReportTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    SetReportFolder(std::string(QM_REPORT_TEST_DEFINITIONS));
  }
  static void TearDownTestSuite() { SetReportFolder(""); }

  void SetUp() override {
    out_ = company_.dir() + "/out";
    company_.Insert("QMBANK", {{{"BANKCODE", std::string("B1")}, {"NAME", std::string("Caf\xE9 <b>Bank</b>")}},
                               {{"BANKCODE", std::string("B2")}, {"NAME", std::string("Second")}},
                               {{"BANKCODE", std::string("B3")}, {"NAME", std::string("Third")}}});
    std::vector<Row> rows;
    // B1: three rows, the second with the long text; B2: enough for a second
    // page; B3: one row.
    auto row = [&](const char* bank, std::int64_t id, std::int64_t amount, const std::string& text,
                 std::int64_t status = 0) {
      char ref[16];
      std::snprintf(ref, sizeof ref, "R%s-%03lld", bank, static_cast<long long>(id));
      rows.push_back(Row{{"BANKCODE", std::string(bank)}, {"UNIQUIFIER", id},
                         {"REFERENCE", std::string(ref)}, {"DATE", std::int64_t{20250100 + id % 28 + 1}},
                         {"FISCYR", std::string("2025")}, {"BANKAMOUNT", amount}, {"TEXTDESC", text},
                         {"RECONCILED", status}});
    };
    row("B1", 1, 100500, "first");
    row("B1", 2, -20250, kLongText);
    row("B1", 3, 7000, "third \xE9t\xE9 <b>");
    for (std::int64_t i = 1; i <= 70; ++i) row("B2", i, 1000 * i, "row");
    row("B3", 1, 5, "last", 3);
    row("B3", 2, 0, "unnamed", 7);
    company_.Insert("QMTRHD", rows);
    company_.Insert("QMTRDT", {{{"BANKCODE", std::string("B1")}, {"UNIQUIFIER", std::int64_t{2}},
                                {"DETAILNO", std::int64_t{1}}, {"TEXTDESC", std::string("split one")},
                                {"AMOUNT", std::int64_t{-20000}}},
                               {{"BANKCODE", std::string("B1")}, {"UNIQUIFIER", std::int64_t{2}},
                                {"DETAILNO", std::int64_t{2}}, {"TEXTDESC", std::string("split two")},
                                {"AMOUNT", std::int64_t{-250}}}});
  }

  // Opens the report on the company, sets the parameters and formula, and
  // prints; the file's path, or empty with *error.
  std::string Print(const std::string& id, const std::vector<std::pair<std::string, std::string>>& params,
                    const std::string& formula, std::string* error, bool restricted = false,
                    std::vector<std::string> banks = {}) {
    std::unique_ptr<Report> r = Report::Select(id, "Menu", "QM9999", error);
    if (!r) return {};
    if (!r->Attach(&company_.db(), error)) return {};
    for (const auto& [n, v] : params) EXPECT_TRUE(r->SetParameter(n, v)) << n;
    if (!r->SetSelection(formula, error)) return {};
    r->SetBankAccess(restricted, std::move(banks));
    r->settings.directory = out_;
    if (!r->Print(error)) return {};
    pages_ = r->pages();
    return r->output();
  }
  std::string Text(const std::string& path) { return Shell("pdftotext -layout '" + path + "' -"); }

  ReportCompany company_;
  std::string out_;
  int pages_ = 0;
};

TEST_F(ReportTest, GroupsTotalsRunningSumPagesAndSwitchedChildLines) {
  for (const char* detail : {"1", "0"}) {
    std::string error;
    const std::string pdf = Print("QMZTEST", {{"USERNAME", "User: CLERK"}, {"SHOWDETAIL", detail},
                                              {"OPENINGBALANCE", "1000.000"}, {"GROUPBY", "Bank"}},
                                  "", &error);
    ASSERT_FALSE(pdf.empty()) << error;
    const std::string text = Text(pdf);
    EXPECT_EQ(Count(text, "RB1-002"), 1u) << text;
    for (int i = 1; i <= 70; ++i) {
      char ref[16];
      std::snprintf(ref, sizeof ref, "RB2-%03d", i);
      EXPECT_EQ(Count(text, ref), 1u) << ref;
    }
    EXPECT_GE(pages_, 2);
    EXPECT_NE(text.find("Page 2"), std::string::npos);
    EXPECT_EQ(Count(text, "User: CLERK"), static_cast<std::size_t>(pages_));
    // Group totals and the report's: B1 87.250, B2 the sum of 1..70 units,
    // B3 0.005; opening balance 1000 plus everything at the end.
    EXPECT_NE(text.find("87.250"), std::string::npos);
    EXPECT_NE(text.find("2,485.000"), std::string::npos);
    EXPECT_NE(text.find("0.005"), std::string::npos);
    EXPECT_NE(text.find("2,572.255"), std::string::npos);  // 87.250 + 2485 + 0.005
    EXPECT_NE(text.find("3,572.255"), std::string::npos);  // the running sum's last value
    // Records' Windows-1252 and markup characters come out as text.
    EXPECT_NE(text.find("Caf\xC3\xA9 <b>Bank</b>"), std::string::npos);
    EXPECT_NE(text.find("\xC3\xA9t\xC3\xA9 <b>"), std::string::npos);
    // The long text wraps inside its column and is there whole, in order.
    std::size_t at = 0;
    for (const char* word : {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf",
                             "hotel", "india", "kilo"}) {
      at = text.find(word, at);
      EXPECT_NE(at, std::string::npos) << word;
    }
    EXPECT_EQ(text.find(kLongText), std::string::npos) << "not wrapped";
    // A status shows by its name; one outside the names as its number.
    EXPECT_EQ(Count(text, "Reversed"), 1u);
    EXPECT_EQ(Count(text, "Reconciled"), 0u);
    EXPECT_GE(Count(text, "Open"), 73u);
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(RB3-002 .* 7 )"))) << text;
    EXPECT_EQ(Count(text, "split one"), detail[0] == '1' ? 1u : 0u);
    EXPECT_EQ(Count(text, "-20.000"), detail[0] == '1' ? 1u : 0u);
  }
}

// Groups inside groups: each level opens its header when its value or an
// outer one changes, and closes with its own sums (innermost first); a
// footer shown by a "True" parameter; an inner group whose parameter names
// no field is left out. The page header holds a field, blank on the first
// page (it is drawn before any row is read).
TEST_F(ReportTest, NestedGroupsEachTotalTheirOwnRows) {
  // Lines of the text, trailing blanks gone, in order.
  const auto lines = [](const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
      std::string squeezed;
      for (char c : l)
        if (c != ' ' || (!squeezed.empty() && squeezed.back() != ' ')) squeezed += c;
      while (!squeezed.empty() && squeezed.back() == ' ') squeezed.pop_back();
      if (squeezed.find("total") != std::string::npos || squeezed.rfind("Outer", 0) == 0 ||
          squeezed.rfind("Inner", 0) == 0)
        out.push_back(squeezed);
    }
    return out;
  };
  struct Case {
    const char *outer, *inner, *totals;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"Year", "Bank", "True",
       {"Outer 2025", "Inner B1", "Inner total B1 87.250", "Inner B2", "Inner total B2 2,485.000",
        "Inner B3", "Inner total B3 0.005", "Outer total 2025 2,572.255", "Report total 2,572.255"}},
      {"Year", "Bank", "False",
       {"Outer 2025", "Inner B1", "Inner B2", "Inner B3", "Outer total 2025 2,572.255",
        "Report total 2,572.255"}},
      // B3's two statuses: 0.005 under 3, nothing under 7.
      {"Bank", "Status", "True",
       {"Outer B1", "Inner 0", "Inner total 0 87.250", "Outer total B1 87.250", "Outer B2",
        "Inner 0", "Inner total 0 2,485.000", "Outer total B2 2,485.000", "Outer B3", "Inner 3",
        "Inner total 3 0.005", "Inner 7", "Inner total 7 0.000", "Outer total B3 0.005",
        "Report total 2,572.255"}},
      {"Bank", "None", "True",
       {"Outer B1", "Outer total B1 87.250", "Outer B2", "Outer total B2 2,485.000", "Outer B3",
        "Outer total B3 0.005", "Report total 2,572.255"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.outer) + " " + c.inner + " " + c.totals);
    std::string error;
    const std::string pdf =
        Print("qmznested", {{"OUTER", c.outer}, {"INNER", c.inner}, {"TOTALS2?", c.totals}}, "", &error);
    ASSERT_FALSE(pdf.empty()) << error;
    EXPECT_EQ(lines(Text(pdf)), c.expected);
  }
}

TEST_F(ReportTest, BankSecurityLimitsTheRowsWhateverTheFormula) {
  const struct {
    const char* what;
    bool restricted;
    std::vector<std::string> banks;
    std::vector<bool> shown;  // B1, B2, B3
  } cases[] = {
      {"security off", false, {}, {true, true, true}},
      {"CLERK may use two banks", true, {"B1", "B3"}, {true, false, true}},
      {"no bank", true, {}, {false, false, false}},
  };
  for (const auto& c : cases) {
    std::string error;
    const std::string pdf = Print("qmztest", {{"GROUPBY", "Bank"}},
                                  "{QMTRHD.BANKCODE} >= \"\" AND {QMTRHD.BANKCODE} <= \"zzzzzzzzzzzz\"",
                                  &error, c.restricted, c.banks);
    ASSERT_FALSE(pdf.empty()) << c.what << ": " << error;
    const std::string text = Text(pdf);
    EXPECT_EQ(text.find("RB1-001") != std::string::npos, c.shown[0]) << c.what;
    EXPECT_EQ(text.find("RB2-001") != std::string::npos, c.shown[1]) << c.what;
    EXPECT_EQ(text.find("RB3-001") != std::string::npos, c.shown[2]) << c.what;
  }
}

// A filter of the definition holds while its parameter has its value; a
// band's item with a "y" draws on a line of its own under the band's top.
TEST_F(ReportTest, ParameterFiltersAndBandsOfSeveralLines) {
  const struct {
    const char* showall;
    bool second_shown;
  } cases[] = {{"0", false}, {"1", true}, {"", true}};
  for (const auto& c : cases) {
    std::string error;
    const std::string pdf = Print("qmzfilter", {{"SHOWALL", c.showall}}, "", &error);
    ASSERT_FALSE(pdf.empty()) << c.showall << ": " << error;
    const std::string text = Text(pdf);
    EXPECT_NE(text.find("B1"), std::string::npos) << c.showall;
    EXPECT_EQ(text.find("Second") != std::string::npos, c.second_shown) << c.showall;
    const std::size_t one = text.find("Heading one"), two = text.find("Heading two");
    ASSERT_NE(two, std::string::npos) << text;
    EXPECT_NE(text.find('\n', one), std::string::npos);
    EXPECT_LT(text.find('\n', one), two) << text;
  }
}

// Items of a counted column show while the definition's count parameter
// reaches their column; a count that is no number shows none of them.
TEST_F(ReportTest, CountedColumnsShowUpToTheirParameter) {
  const struct {
    const char* count;
    int shown;  // columns shown
  } cases[] = {{"2", 2}, {"3", 3}, {"0", 0}, {"", 0}, {"2x", 0}, {"13", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    std::string error;
    const std::string pdf = Print("qmzcolumns", {{"COLTO", c.count}}, "", &error);
    ASSERT_FALSE(pdf.empty()) << error;
    const std::string text = Text(pdf);
    EXPECT_NE(text.find("B1"), std::string::npos) << text;
    EXPECT_EQ(text.find("HeadA") != std::string::npos, c.shown >= 1) << text;
    EXPECT_EQ(text.find("Second") != std::string::npos, c.shown >= 1) << text;
    EXPECT_EQ(text.find("HeadB") != std::string::npos, c.shown >= 2) << text;
    EXPECT_EQ(Count(text, "cellB"), c.shown >= 2 ? 3u : 0u) << text;
    EXPECT_EQ(Count(text, "cellC"), c.shown >= 3 ? 3u : 0u) << text;
  }
}

TEST_F(ReportTest, AFixedFieldInksOnlyItsBoxAndNothingLeavesTheMargins) {
  std::string error;
  const std::string pdf = Print("QMSPECS[qmzcheq.rpt]", {}, "{QMTRHD.UNIQUIFIER} = 1 AND {QMTRHD.BANKCODE} = \"B1\"", &error);
  ASSERT_FALSE(pdf.empty()) << error;
  const std::string base = out_ + "/cheque";
  Shell("pdftoppm -gray -r 72 -f 1 -l 1 -singlefile '" + pdf + "' '" + base + "'");
  // The picture, kept with the test results for a look.
  const char* results = std::getenv("QM_BINARY_DIR");
  Shell("pdftoppm -png -r 72 -f 1 -l 1 -singlefile '" + pdf + "' '" +
        (results != nullptr ? std::string(results) + "/Testing" : ::testing::TempDir()) +
        "/report-cheque'");
  std::ifstream in(base + ".pgm", std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maxval = 0;
  in >> magic >> width >> height >> maxval;
  in.get();
  ASSERT_EQ(magic, "P5");
  ASSERT_EQ(width, 612);
  ASSERT_EQ(height, 792);
  std::vector<unsigned char> px(static_cast<std::size_t>(width * height));
  in.read(reinterpret_cast<char*>(px.data()), static_cast<std::streamsize>(px.size()));
  auto ink = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += px[static_cast<std::size_t>(y * width + x)] < 128 ? 1 : 0;
    return n;
  };
  // The amount's box: 120 points from x 436, 40 high from the top margin.
  EXPECT_GT(ink(436, 36, 556, 76), 20);
  EXPECT_EQ(ink(36, 36, 436, 76), 0);   // beside it
  EXPECT_EQ(ink(0, 0, 612, 36), 0);     // the margins
  EXPECT_EQ(ink(0, 756, 612, 792), 0);
  EXPECT_EQ(ink(0, 0, 36, 792), 0);
  EXPECT_EQ(ink(576, 0, 612, 792), 0);
}

// ISNULL holds for a joined table's field on a row the join found nothing
// for; a signed bound is compared as below zero.
TEST_F(ReportTest, IsNullOverAJoinAndSignedBounds) {
  company_.Insert("QMTRHD", {{{"BANKCODE", std::string("B9")}, {"UNIQUIFIER", std::int64_t{1}},
                              {"REFERENCE", std::string("RB9-001")}, {"BANKAMOUNT", std::int64_t{-5}}}});
  const struct {
    const char* formula;
    std::vector<const char*> shown, not_shown;
  } cases[] = {
      {"ISNULL({QMBANK.NAME})", {"RB9-001"}, {"RB1-001", "RB3-001"}},
      {"(ISNULL({QMBANK.NAME}) OR ({QMTRHD.RECONCILED} <> -1)) AND {QMTRHD.BANKAMOUNT} < -0.020",
       {"RB1-002"}, {"RB9-001", "RB1-001"}},
      {"{QMTRHD.BANKAMOUNT} < 0 AND {QMTRHD.BANKAMOUNT} >= -0.005", {"RB9-001"}, {"RB1-002"}},
  };
  for (const auto& c : cases) {
    std::string error;
    const std::string pdf = Print("qmztest", {{"GROUPBY", "Bank"}}, c.formula, &error);
    ASSERT_FALSE(pdf.empty()) << c.formula << ": " << error;
    const std::string text = Text(pdf);
    for (const char* ref : c.shown) EXPECT_EQ(Count(text, ref), 1u) << c.formula << " " << ref;
    for (const char* ref : c.not_shown) EXPECT_EQ(Count(text, ref), 0u) << c.formula << " " << ref;
  }
}

TEST_F(ReportTest, BadDefinitionsAndRefusedFormulasPrintNothing) {
  const struct {
    const char* id;
    const char* formula;
    const char* error;
  } cases[] = {
      {"qmzbroken", "", "qmzbroken.rpt, line 5: not a report definition"},
      {"QMZNOFIELD", "", "The company's table QMTRHD has no field NOSUCH."},
      {"QMNOREPORT", "", "There is no report QMNOREPORT."},
      {"../reports/ENG/qmztest", "", "There is no report ../reports/ENG/qmztest."},
      {"qmztest", "{QMTRHD.BANKCODE} = \"B1\" OR ISBLANK({QMTRHD.COMMENTS})", "unknown word"},
      {"qmztest", "{QMTRDT.BANKCODE} = \"B1\"", "is not a field of the report"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(Print(c.id, {}, c.formula, &error), "") << c.id;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.id << ": " << error;
  }
  EXPECT_TRUE(Files(out_).empty());
}

// A heading's company items read the company's profile when the print
// starts: the address on one line without its blank parts, a label only
// before a value, nothing at all while the company has no profile.
TEST_F(ReportTest, CompanyItemsShowTheProfileAndNothingForABlank) {
  std::string error;
  std::string pdf = Print("qmzcompany", {}, "", &error);
  ASSERT_FALSE(pdf.empty()) << error;
  std::string text = Text(pdf);
  EXPECT_EQ(Count(text, "Phone"), 0u) << text;
  EXPECT_EQ(Count(text, "RB1-002"), 1u) << text;

  const char* sql =
      "INSERT INTO host_company (one, company_id, name, home_currency, multicurrency, default_rate_type, "
      "fiscal_periods, locked_period_action, application_security, address1, address3, city, state, "
      "postal_code, country, phone, fax, contact) VALUES (1, 'SAMLTD', 'Sample <b>Ltd', 'CAD', 0, 'SP', "
      "12, 0, 0, '1 Bay St  ', 'Floor 2', 'Toronto', '', 'M5J 2N8', 'Canada', '416-555-0100', '', 'Ann')";
  EXPECT_EQ(db::ExecuteSql(company_.db(), sql), 0) << company_.db().last_error();
  pdf = Print("qmzcompany", {}, "", &error);
  ASSERT_FALSE(pdf.empty()) << error;
  text = Text(pdf);
  // On every page.
  EXPECT_EQ(Count(text, "Sample <b>Ltd"), static_cast<std::size_t>(pages_)) << text;
  EXPECT_EQ(Count(text, "1 Bay St, Floor 2, Toronto M5J 2N8, Canada"), static_cast<std::size_t>(pages_));
  EXPECT_TRUE(std::regex_search(text, std::regex("Phone 416-555-0100 +City Toronto"))) << text;
  EXPECT_EQ(Count(text, "Fax"), 0u) << text;

  const std::pair<const char*, const char*> bad[] = {
      {"qmzbadco", "a company item showing \"EMAIL\", which the company has not"},
      {"qmzlabel", "a label on an item that is not the company's"}};
  for (const auto& [id, said] : bad) {
    EXPECT_EQ(Print(id, {}, "", &error), "") << id;
    EXPECT_NE(error.find(said), std::string::npos) << id << ": " << error;
  }
}

TEST_F(ReportTest, AFailedWriteLeavesNoFileAndEarlierOnesStay) {
  std::string error;
  const std::string first = Print("qmztest", {{"GROUPBY", "Bank"}}, "", &error);
  ASSERT_FALSE(first.empty()) << error;
  const auto before = Files(out_);
  FailNextWriteForTesting();
  EXPECT_EQ(Print("qmztest", {{"GROUPBY", "Bank"}}, "", &error), "");
  EXPECT_EQ(Files(out_), before);
  // A declared report prints its parameters on one page, never over a name
  // in use.
  ASSERT_TRUE(Declare({"QMZDECL", "QMZDECL.RPT", {"USERNAME"}, false, true}));
  const std::string declared = Print("QMZDECL", {{"USERNAME", "User: <b>\xE9"}}, "{X.Y} = \"a\"", &error);
  ASSERT_FALSE(declared.empty()) << error;
  EXPECT_EQ(pages_, 1);
  const std::string text = Text(declared);
  EXPECT_NE(text.find("User: <b>\xC3\xA9"), std::string::npos) << text;
  EXPECT_NE(text.find("{X.Y} = \"a\""), std::string::npos) << text;
}

TEST_F(ReportTest, AKilledPrintLeavesNoFileUnderAReportName) {
  std::string error;
  const std::string first = Print("qmztest", {{"GROUPBY", "Bank"}}, "", &error);
  ASSERT_FALSE(first.empty()) << error;
  const std::string first_bytes = Shell("cat '" + first + "'");
  std::vector<Row> many;
  for (std::int64_t i = 100; i < 3000; ++i)
    many.push_back(Row{{"BANKCODE", std::string("B2")}, {"UNIQUIFIER", i}, {"TEXTDESC", std::string("bulk")}});
  company_.Insert("QMTRHD", many);
  int pipe_fd[2];
  ASSERT_EQ(::pipe(pipe_fd), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipe_fd[0]);
    company_.Open();  // a connection of the child's own
    std::unique_ptr<Report> r = Report::Select("qmztest", "", "", nullptr);
    std::string e;
    if (!r || !r->Attach(&company_.db(), &e)) ::_exit(2);
    r->SetParameter("GROUPBY", "Bank");
    r->settings.directory = out_;
    r->on_page = [&](int pages) {
      if (pages == 20) {
        const char c = 'x';
        (void)!::write(pipe_fd[1], &c, 1);
        ::pause();  // killed here, mid-print
      }
      return true;
    };
    r->Print(&e);
    ::_exit(3);
  }
  ::close(pipe_fd[1]);
  char c = 0;
  ASSERT_EQ(::read(pipe_fd[0], &c, 1), 1);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(pipe_fd[0]);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(Files(out_), std::vector<std::string>{fs::path(first).filename().string()});
  EXPECT_EQ(Shell("cat '" + first + "'"), first_bytes);
}

// Amounts print at the functional currency's decimals (rounded half away
// from zero) with their thousands grouped, a switch as Yes or No, a text
// cut to its column; signed totals, a sum of totals and parameters, a line
// of zero left out, an empty selection said in the body, and a row kept on
// one page with its lines.
class MoneyReport : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    std::vector<Row> rows;
    const auto add = [&](std::int64_t id, std::int64_t amount, const std::string& text, std::int64_t locked) {
      rows.push_back(Row{{"BANKCODE", std::string("B4")}, {"UNIQUIFIER", id},
                         {"REFERENCE", "M" + std::to_string(id)}, {"BANKAMOUNT", amount},
                         {"TEXTDESC", text}, {"SWTRLOCKED", locked}});
    };
    add(1, 1234567895, kLongText, 1);
    add(2, -1234005, "cheque", 0);
    for (std::int64_t id = 3; id <= 12; ++id) add(id, 0, "filler", 0);
    add(13, 5000, "split", 0);
    company_.Insert("QMTRHD", rows);
    std::vector<Row> lines = {{{"BANKCODE", std::string("B4")}, {"UNIQUIFIER", std::int64_t{1}},
                               {"DETAILNO", std::int64_t{1}}, {"TEXTDESC", std::string("zero line")},
                               {"AMOUNT", std::int64_t{0}}},
                              {{"BANKCODE", std::string("B4")}, {"UNIQUIFIER", std::int64_t{1}},
                               {"DETAILNO", std::int64_t{2}}, {"TEXTDESC", std::string("kept line")},
                               {"AMOUNT", std::int64_t{5000}}}};
    for (std::int64_t n = 1; n <= 6; ++n)
      lines.push_back({{"BANKCODE", std::string("B4")}, {"UNIQUIFIER", std::int64_t{13}},
                       {"DETAILNO", n}, {"TEXTDESC", "part " + std::to_string(n)},
                       {"AMOUNT", std::int64_t{1000}}});
    company_.Insert("QMTRDT", lines);
  }
  void Currency(int decimals) {
    const std::string sql =
        "INSERT INTO host_company (one, company_id, name, home_currency, multicurrency, default_rate_type, "
        "fiscal_periods, locked_period_action, application_security) VALUES "
        "(1, 'SAMLTD', 'Sample', 'CAD', 0, 'SP', 12, 0, 0);"
        "INSERT INTO host_currencies VALUES ('CAD', 'Canadian Dollar', " + std::to_string(decimals) + ");";
    EXPECT_EQ(db::ExecuteSql(company_.db(), sql), 0) << company_.db().last_error();
  }
  std::string Money(const std::string& formula, const std::string& book) {
    std::string error;
    const std::string pdf = Print("qmzmoney", {{"STATEMENT", "1000"}, {"BOOK", book}, {"SWITCHED", "abc"}},
                                  formula, &error);
    EXPECT_FALSE(pdf.empty()) << error;
    return pdf.empty() ? std::string() : Text(pdf);
  }
};

TEST_F(MoneyReport, AmountsAtTheCurrencysDecimalsGroupedAndSummed) {
  Currency(2);
  const std::string text = Money("{QMTRHD.BANKCODE} = \"B4\"", "1234338.89");
  // The amount and its deposit column, the cheque turned positive.
  EXPECT_EQ(Count(text, "1,234,567.90"), 2u) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(M2 +cheque +No +-1,234\.01 +1,234\.01\n)"))) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(M1 +alpha[^\n]* Yes +1,234,567\.90 +1,234,567\.90\n)")))
      << text;
  EXPECT_EQ(text.find("charlie"), std::string::npos) << "cut to its column\n" << text;
  EXPECT_EQ(text.find("1234567"), std::string::npos) << text;
  // Statement 1,000 + in - out - book = 0.00; a parameter that is no
  // number shows as it is.
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(In +1,234,572\.90\n)"))) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(Out +1,234\.01\n)"))) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(Difference +0\.00 +1,234,338\.89 +abc)"))) << text;
  EXPECT_NE(text.find("kept line"), std::string::npos) << text;
  EXPECT_EQ(text.find("zero line"), std::string::npos) << text;
  // The filler rows fill page 1; M13 and its six lines do not fit under
  // them and go together to page 2.
  const std::string first = text.substr(0, text.find('\f'));
  const std::string second = text.substr(text.find('\f'));
  EXPECT_NE(first.find("M12"), std::string::npos) << text;
  EXPECT_NE(second.find("M13"), std::string::npos) << text;
  for (int n = 1; n <= 6; ++n) EXPECT_NE(second.find("part " + std::to_string(n)), std::string::npos) << n;

  const std::string none = Money("{QMTRHD.BANKCODE} = \"B9\"", "1000");
  EXPECT_NE(none.find("No transactions in the selection"), std::string::npos) << none;
  EXPECT_TRUE(std::regex_search(none, std::regex(R"(Difference +0\.00 +1,000\.00)"))) << none;
}

TEST_F(MoneyReport, WithoutACurrencyAmountsKeepTheirDecimals) {
  const std::string text = Money("{QMTRHD.BANKCODE} = \"B4\"", "0");
  EXPECT_NE(text.find("1,234,567.895"), std::string::npos) << text;
  EXPECT_NE(text.find("-1,234.005"), std::string::npos) << text;
  Currency(0);
  const std::string whole = Money("{QMTRHD.BANKCODE} = \"B4\"", "0");
  EXPECT_NE(whole.find("1,234,568 "), std::string::npos) << whole;
  EXPECT_NE(whole.find("-1,234 "), std::string::npos) << whole;
}

}  // namespace
}  // namespace host::report
