// Statement matching (QM0096) with the per-user import settings (QM0090)
// and the options (QM0069): the view scripts of plin/ run through the qm
// program on the sample company (each after plin/setup.qms); the bank lock
// between two processes; the marker test of command 6 and the meters of
// commands 4 and 8 through the view client; the options' upgrade of a
// table made without ENTEREDBY.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "host/db/company_address.h"
#include "host/db/database.h"
#include "host/core/text.h"
#include "host/db/query.h"
#include "host/db/sql_access.h"
#include "host/runtime/subview_calls.h"
#include "host/meter/scripted_meter.h"
#include "host/services/session.h"
#include "host/signon/sign_on.h"
#include "host/testing/company.h"
#include "host/testing/company_template.h"
#include "host/testing/killed_writer.h"
#include "host/testing/server_company.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"
#include "modules/sample/testing/company_copies.h"

namespace qm::matching {
namespace {

using host::testing::Shell;
using host::testing::ShellQuote;

std::string PlinFile(const std::string& name) {
  std::ifstream in(std::string(QM_PLIN_DIR) + "/" + name);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The sample company set up; its first script runs after plin/setup.qms
// (in the same run: the views that opens are the script's).
class MatchingCompany {
 public:
  MatchingCompany() {
    ::unsetenv("QM_COMPANY");
    ::unsetenv("QM_VIEW_REGISTRY");
    // Made once per build and copied (host/testing/company_template.h).
    std::string error;
    EXPECT_EQ(SetUpSampleCopy(QM_PROGRAM, "matching-sample")(path_, &error), 0) << error;
    set_up_ = false;
  }
  const std::string& path() const { return path_; }
  // The test's own folder, where its statement files go: a company on a
  // server lies in no folder.
  const std::filesystem::path& folder() const { return dir_.path(); }

  // Runs the script text from the plin/ folder (its templates are
  // templates/*.csv); the output, with a failure when it failed.
  std::string Script(const std::string& text) const {
    const std::string script = (dir_ / "script.qms").string();
    std::ofstream(script) << (set_up_ ? "" : PlinFile("setup.qms")) << text;
    set_up_ = true;
    const auto run = Shell("cd " + ShellQuote(QM_PLIN_DIR) + " && " + qm_ + " run " +
                           ShellQuote(script) + " --company " + ShellQuote(path_) +
                           " --user ADMIN --date 2026-03-02");
    EXPECT_EQ(run.exit, 0) << run.output;
    return run.output;
  }

 private:
  host::testing::TempDir dir_{"qm-statement-matching"};
  mutable bool set_up_ = true;
  std::string qm_ = ShellQuote(QM_PROGRAM);
  // On a server run, a database of the test server (host/testing/company.h).
  std::string path_ = host::testing::CompanyNameFor((dir_ / "company.db").string());
};

class StatementMatchingScript : public testing::TestWithParam<const char*> {};

// process: the read-only second user, the rule set check, clearing and
// line selection. settings: the bank load, the template and the user's
// settings. user_banks: the per-user rows, their selection lock, bank
// security, Process 0 and 1, and the options' upgrade run twice. banks: two
// sessions work two banks whose codes differ only in their last two
// characters. security: a bank's password before the commands that change
// data, BANKPW never handed out, WEBLOCKRSC releasing only the own lock.
// import: command 15 matching a file's lines by reference, description and
// take-over; files refused with nothing written. retrieval: command 18
// from BK0870 once, command 3 by amount, command 8 releasing a match.
// quotes: references holding a quote and a backslash matching only
// themselves; a rule set that lost its OTHER rule importing nothing.
// rates: lines of a bank in another currency take their exchange rate.
// text: the candidates of a line's text by each MATCHFLD, one range falling
// back on the other, in key order.
TEST_P(StatementMatchingScript, RunsAsExpected) {
  const MatchingCompany company;
  std::string text = PlinFile(std::string(GetParam()) + ".qms");
  if (std::string(GetParam()) == "process") text = PlinFile("lines.qms") + text;
  if (std::string(GetParam()) == "import" || std::string(GetParam()) == "retrieval" ||
      std::string(GetParam()) == "quotes" || std::string(GetParam()) == "rates" ||
      std::string(GetParam()) == "rules" || std::string(GetParam()) == "text")
    text = PlinFile("format301.qms") + text;
  company.Script(text);
}

INSTANTIATE_TEST_SUITE_P(Plin, StatementMatchingScript,
                         testing::Values("process", "settings", "user_banks", "banks", "security",
                                         "import", "retrieval", "quotes", "rates", "rules",
                                         "text"));

// A sample statement of views/matching/tests/statement_files/ imported into
// TDBANK by command 15, with a posted transaction for its first line: its
// format's rule set with an "OTHER" rule, the catalogue seeded as the
// desktop seeds it. The samples are dated 2024, before the sample company's
// fiscal years, so the test imports a copy moved to 2026.
struct ImportCase {
  const char* file;
  int format;
  const char* reference;  // the first line's reference, as the transaction holds it
  int lines;
};

class ImportsSample : public testing::TestWithParam<ImportCase> {};

// The sample's text with its years 2024 as 2026: four-digit years, and the
// six-digit dates (YYMMDD) of BAI2 and MT940.
std::string MovedToTheSampleYears(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool digit_before = i > 0 && std::isdigit(static_cast<unsigned char>(text[i - 1]));
    if (!digit_before && text.compare(i, 4, "2024") == 0) {
      out += "2026";
      i += 3;
      continue;
    }
    const bool short_date = !digit_before && i + 6 <= text.size() && text.compare(i, 2, "24") == 0 &&
                            std::all_of(text.begin() + i, text.begin() + i + 6,
                                        [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }) &&
                            (text.compare(i + 2, 2, "01") >= 0 && text.compare(i + 2, 2, "12") <= 0);
    if (short_date) {
      out += "26";
      ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

// The sample `name` moved to 2026 into `dir`: its path.
std::string MovedSample(const host::testing::TempDir& dir, const std::string& name) {
  const std::string file = (dir / name).string();
  std::ifstream in(std::string(QM_STATEMENT_SAMPLES) + "/" + name, std::ios::binary);
  std::ofstream(file, std::ios::binary)
      << MovedToTheSampleYears({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
  return file;
}

// The script that imports `file` of `format` into TDBANK, a transaction of
// -1234.56 under `reference` posted first; the import answers `answer`.
std::string SampleImportScript(const std::string& file, int format, const char* reference,
                               const char* answer) {
  const std::string f = std::to_string(format);
  std::ostringstream script;
  script << "create QM0062\nopen sf QM0049\nopen st QM0062\ncompose sf st -\ncompose st sf\n"
         << "process sf\nexpect 0\n"
         << "open sr QM0051\ninit sr\nput sr DFAULTCODE S" << f << "\nput sr BANKNO " << f
         << "\nput sr TRANSCODE DEFAULTCODE\nput sr CATEGORY OTHER\ninsert sr\nexpect 0\npost sr\n"
         << "expect 0\n"
         << "open t QM0018\nput t 999999997 10\ninit t\nput t BANKCODE TDBANK\n"
         << "put t REFERENCE \"" << reference << "\"\nput t UNIQUIFIER 1\n"
         << "put t DATE 20260115\nput t POSTSEQ 5\nput t BANKAMOUNT -1234.56\ninsert t\nexpect 0\n"
         << "open p QM0096\nput p BANKCODE TDBANK\nexpect 0\nput p DFAULTCODE S" << f
         << "\nexpect 0\nput p MATCHFLD 1\nput p IMPORTFILE \"" << file << "\""
         << "\nverify p\nexpect 0\nput p PROCESSCMD 15\nprocess p\nexpect " << answer << "\n";
  return script.str();
}

TEST_P(ImportsSample, GivesItsLinesAndMatchesItsTransaction) {
  const ImportCase& c = GetParam();
  const MatchingCompany company;
  const host::testing::TempDir dir{"qm-sample-import"};
  const std::string file = MovedSample(dir, c.file);
  company.Script(SampleImportScript(file, c.format, c.reference, "0") + "expect p IMPRECCNT " +
                 std::to_string(c.lines) + "\n");
  EXPECT_EQ(host::testing::FilterCount(company.path(), "QM0042", "BANKCODE = \"TDBANK\""), c.lines);
  EXPECT_EQ(host::testing::FilterCount(company.path(), "QM0042", "IMPSTATUS = 0"), 1);
  EXPECT_EQ(host::testing::FilterCount(company.path(), "QM0042", "IMPSTATUS = 5"), c.lines - 1);
  EXPECT_EQ(host::testing::FilterCount(company.path(), "QM0018",
                                       "BANKCODE = \"TDBANK\" AND SWPLIN = 1"),
            1);
}

// TDBANK has no statement line and no transaction marked matched.
void ExpectNothingImported(const std::string& path) {
  EXPECT_EQ(host::testing::FilterCount(path, "QM0042", "BANKCODE = \"TDBANK\""), 0);
  EXPECT_EQ(host::testing::FilterCount(path, "QM0018", "BANKCODE = \"TDBANK\" AND SWPLIN = 1"), 0);
}

// A BAI2 file cut before its trailers is refused whole: no line, no mark,
// the bank's counter as it was.
TEST(ImportsSampleRefused, ABai2FileCutBeforeItsTrailerWritesNothing) {
  const MatchingCompany company;
  const host::testing::TempDir dir{"qm-sample-import"};
  const std::string file = MovedSample(dir, "bai2_no_trailer.bai");
  company.Script(SampleImportScript(file, 303, "   CHQ000123", "1000") + "expect error\n" +
                 "read b\nexpect b PLINUNIQ 10\n");
  ExpectNothingImported(company.path());
}

// Files whose lines' dates or amounts do not read by the bank's format,
// imported through the matching view: refused whole (1000), each such line
// named with its line and text, the counts told, nothing stored and the
// bank's counter as it was.
TEST(ImportsSampleRefused, LinesWhoseDateOrAmountDoesNotReadWriteNothing) {
  const struct {
    const char* file;
    int format;
    const char* named;  // the first line refused, as the error names it
    const char* counts;
  } cases[] = {
      // the format cannot split the fields: no amount reads
      {"generic_semicolons.csv", 301, ", line 2: The amount of the line does not read",
       "3 lines read, 3 refused, 0 warned."},
      {"fixed_bad_date.txt", 300, ", line 5: The date \"30/02/2026\" of the line does not read",
       "3 lines read, 1 refused, 0 warned."},
      {"csv_bad_amount.csv", 301, ", line 3: The amount of the line does not read",
       "3 lines read, 2 refused, 0 warned."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const MatchingCompany company;
    const host::testing::TempDir dir{"qm-sample-import"};
    const std::string file = MovedSample(dir, c.file);
    const std::string output = company.Script(
        SampleImportScript(file, c.format, "   CHQ000123", "1000") +
        "expect message 39403 \"The statement file was not imported: " + c.counts + "\"\n" +
        "read b\nexpect b PLINUNIQ 10\n");
    EXPECT_NE(output.find(file + c.named), std::string::npos) << output;
    ExpectNothingImported(company.path());
  }
}

// A BAI2 file whose account trailer does not add up is imported, and the
// user is told: a warning naming the trailer's line, and the counts.
TEST(ImportsSampleWarned, ABai2TrailerThatDoesNotAddUpIsTold) {
  const MatchingCompany company;
  const host::testing::TempDir dir{"qm-sample-import"};
  const std::string file = MovedSample(dir, "bai2_trailer_off_by_one.bai");
  const std::string output = company.Script(
      SampleImportScript(file, 303, "   CHQ000123", "0") +
      "expect message 39402\n"
      "expect message 39404 \"The statement file was imported: 3 lines read, 0 refused, 1 "
      "warned.\"\nexpect p IMPRECCNT 3\n");
  EXPECT_NE(output.find("Line 9 of the statement file: The account trailer (49) does not agree"),
            std::string::npos)
      << output;
  EXPECT_EQ(host::testing::FilterCount(company.path(), "QM0042", "BANKCODE = \"TDBANK\""), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, ImportsSample,
    testing::Values(ImportCase{"generic_fixed.txt", 300, "   CHQ000123", 3},
                    ImportCase{"generic.csv", 301, "     CHQ 123", 4},
                    ImportCase{"generic_typed.txt", 302, "   CHQ000123", 2},
                    ImportCase{"generic.bai", 303, "   CHQ000123", 3},
                    ImportCase{"generic.ofx", 304, "         123", 3},
                    ImportCase{"generic.sta", 305, "    ACME LTD", 3}),
    [](const auto& info) {
      std::string name = info.param.file;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// Record-type rows (QM0062) keep one level of revisions: a skip row
// inserted is held in its view until it is posted, so an import reads it
// only once posted. The formats view (QM0049) writes at once: the import
// reads format 301 as soon as it is inserted.
//
// The statement file is named relative to the working folder (the script
// runs in plin/), on a server company as on a company file.
TEST(RecordTypeRows, AnImportReadsTheRowsOncePosted) {
  const MatchingCompany company;
  const std::filesystem::path written = company.folder() / "balances.csv";
  const std::string file = std::filesystem::relative(written, QM_PLIN_DIR).string();
  ASSERT_TRUE(std::filesystem::path(file).is_relative()) << file;
  std::ofstream(written) << "Date,Reference,Description,Debit,Credit,Code\n"
                            "2026-03-05,BAL1,Opening balance,,100.00,BAL\n"
                            "2026-03-05,C00001,Line 1,,1.00,CHQ\n"
                            "2026-03-05,BAL2,Closing balance,,101.00,BAL\n"
                            "2026-03-05,C00002,Line 2,,1.00,CHQ\n";
  company.Script(PlinFile("format301.qms") +
                 "create QM0062\nopen st QM0062\ninit st\nput st BANKNO 301\nput st CNTBANK 10\n"
                 "put st IMPRULES 0\nput st SKIPOFFSET 1\nput st SKIPLENGTH 3\n"
                 "put st SKIPVALUE BAL\ninsert st\nexpect 0\n"
                 "open p QM0096\nput p BANKCODE TDBANK\nexpect 0\nput p DFAULTCODE RS3\n"
                 "expect 0\nput p IMPORTFILE \"" + file + "\"\nput p COUNTER 0\n"
                 "put p PROCESSCMD 15\nprocess p\nexpect 0\nexpect p IMPRECCNT 4\n"
                 "post st\nexpect 0\n"
                 "put p COUNTER 0\nput p PROCESSCMD 15\nprocess p\nexpect 0\n"
                 "expect p IMPRECCNT 2\n");
  EXPECT_EQ(host::testing::FilterCount(company.path(), "QM0042", "BANKCODE = \"TDBANK\""), 6);
}

// ADMIN (or `user`) signed on with meters that open and record what they
// show.
std::unique_ptr<host::testing::SignedOn> Matcher(
    const std::string& path, std::shared_ptr<host::meter::MeterScript> meters = nullptr,
    const std::string& user = "ADMIN") {
  if (meters == nullptr) meters = std::make_shared<host::meter::MeterScript>();
  return host::testing::SignOnTo(path, user, true,
                                 host::meter::ScriptedMeterFactory(std::move(meters)));
}

bool Ok(const host::client::Outcome& o) { return o.ok(); }

// Puts `bank` into a new QM0096 of `on`: SWBKLOCKED ("failed" when the
// view does not open or refuses the bank).
std::string SelectBank(host::testing::SignedOn& on, host::client::View* view,
                       const std::string& bank) {
  std::string locked;
  if (!Ok(on.client.Open("QM0096", view)) || !Ok(view->Put("BANKCODE", bank)) ||
      !Ok(view->Get("SWBKLOCKED", &locked)))
    return "failed";
  return locked;
}

// A child process signed on to `path` that does `hold` (true when it holds
// what it took) and then waits to be killed; its pid once it holds, or -1.
pid_t HoldInAnotherProcess(const std::string& path,
                           const std::function<bool(host::testing::SignedOn&)>& hold) {
  return host::testing::HoldInAnotherProcess([&] {
    auto* on = Matcher(path).release();  // kept for the child's life
    return hold(*on);
  });
}

// TDBANK put into a QM0096 left open for the child's life (closing the
// view would free the bank).
bool HoldTdBank(host::testing::SignedOn& on) {
  auto* view = new host::client::View;
  return SelectBank(on, view, "TDBANK") == "0";
}

// Kills the holder; true when it ended by the signal.
bool KillHolder(pid_t child) { return host::testing::EndHolder(child); }

// Two processes put one bank: exactly one holds it, and killing the holder
// frees it.
TEST(StatementMatchingLock, OneProcessHoldsABankUntilItIsKilled) {
  const MatchingCompany company;
  company.Script("");
  const pid_t child = HoldInAnotherProcess(company.path(), HoldTdBank);
  ASSERT_GT(child, 0) << "the first process holds the bank";
  auto on = Matcher(company.path());
  host::client::View view;
  EXPECT_EQ(SelectBank(*on, &view, "TDBANK"), "1") << "the second sees it held";
  ASSERT_TRUE(KillHolder(child));
  std::string locked;
  EXPECT_TRUE(host::testing::FreedAfterKill([&] {
    return Ok(view.Put("BANKCODE", "TDBANK")) && Ok(view.Get("SWBKLOCKED", &locked)) &&
           locked == "0";
  }));
  EXPECT_EQ(locked, "0") << "the killed holder's lock is gone";
}

// A bank another session holds is taken with SWBKLOCKED 1 either way: with
// COUNTER 9999 without a word, else with 38385 alone.
TEST(StatementMatchingLock, ABusyBankIsSaidOnceOrNotAtAll) {
  const MatchingCompany company;
  company.Script("");
  auto holder = Matcher(company.path());
  host::client::View held;
  ASSERT_EQ(SelectBank(*holder, &held, "TDBANK"), "0");
  auto other = Matcher(company.path());
  for (const bool quiet : {true, false}) {
    SCOPED_TRACE(quiet ? "COUNTER 9999" : "COUNTER 0");
    host::client::View view;
    ASSERT_TRUE(Ok(other->client.Open("QM0096", &view)));
    ASSERT_TRUE(Ok(view.Put("COUNTER", quiet ? "9999" : "0")));
    const host::client::Outcome put = view.Put("BANKCODE", "TDBANK");
    EXPECT_TRUE(Ok(put));
    std::vector<std::int32_t> numbers;
    for (const auto& m : put.messages) numbers.push_back(m.number);
    EXPECT_EQ(numbers, quiet ? std::vector<std::int32_t>{} : std::vector<std::int32_t>{38385})
        << testing::PrintToString(host::client::OutcomeLines(put));
    std::string locked;
    ASSERT_TRUE(Ok(view.Get("SWBKLOCKED", &locked)));
    EXPECT_EQ(locked, "1");
  }
}

// Command 6 while another session generates a reversal or an adjustment
// batch: 9006 or 9007, and the lines are as they were.
TEST(StatementMatchingCommands, GenerationWaitsForAnotherGeneratorsMarker) {
  const struct {
    const char* marker;
    int status;
  } markers[] = {{"SAMLTDQMREVBTCHGEN", 9006}, {"SAMLTDQMADJBTCHGEN", 9007}};
  for (const auto& m : markers) {
    SCOPED_TRACE(m.marker);
    const MatchingCompany company;
    company.Script(PlinFile("lines.qms"));
    auto generating = Matcher(company.path());
    ASSERT_EQ(generating->on->session().locks()->Lock(m.marker), 0);
    auto on = Matcher(company.path());
    host::client::View view;
    ASSERT_EQ(SelectBank(*on, &view, "TDBANK"), "0");
    ASSERT_TRUE(Ok(view.Put("PROCESSCMD", "6")));
    EXPECT_EQ(view.Run(QM_OP_PROCESS).status, m.status);
    ASSERT_EQ(generating->on->session().locks()->Unlock(m.marker), 0);
    EXPECT_EQ(view.Run(QM_OP_PROCESS).status, 0) << "the marker is free again";
    company.Script("open l QM0042\nbrowse l \"BANKCODE = \\\"TDBANK\\\"\"\nfetch l\nexpect 0\n"
                   "expect l REFERENCE L1\nexpect l SWFORBATCH 0\n");
  }
}

// Command 3 over lines of one amount against its transactions (ties of
// dates, one already matched, one dated after most lines) and a line of
// another amount with one transaction: each line takes the nearest-dated
// open one (not after it unless SWLATRSTDT is 1), the first in key order
// among equally near ones, and a transaction once.
TEST(StatementMatchingCommands, ByAmountTakesEachTransactionOnceByNearestDate) {
  const struct {
    const char* reference;
    const char* date;
    const char* amount;
    bool matched;
  } transactions[] = {
      {"T1", "20260301", "7.00", false}, {"T2", "20260303", "7.00", false},
      {"T3", "20260303", "7.00", false}, {"T4", "20260305", "7.00", true},
      {"T5", "20260310", "7.00", false}, {"T6", "20260305", "8.00", false},
  };
  struct Line {
    const char* reference;
    const char* date;
    const char* amount;
    const char* taken[2];  // QMREF with SWLATRSTDT 0 and 1; none: IMPSTATUS stays 5
  };
  const Line lines[] = {
      {"L1", "20260305", "7.000", {"T2", "T2"}}, {"L2", "20260305", "7.000", {"T3", "T3"}},
      {"L3", "20260303", "7.000", {"T1", "T1"}}, {"L4", "20260305", "7.000", {"", "T5"}},
      {"L5", "20260311", "7.000", {"T5", ""}},   {"L6", "20260306", "8.000", {"T6", "T6"}},
  };
  for (const int later : {0, 1}) {
    SCOPED_TRACE("SWLATRSTDT " + std::to_string(later));
    std::string text = "open t QM0018\nput t 999999997 10\n";
    for (const auto& t : transactions)
      text += std::string("init t\nput t BANKCODE TDBANK\nput t REFERENCE ") + t.reference +
              "\nput t UNIQUIFIER 1\nput t DATE " + t.date + "\nput t POSTSEQ 5\n" +
              "put t NEXTAUDCNT 1\nput t BANKAMOUNT " + t.amount + "\n" +
              (t.matched ? "put t SWPLIN 1\nput t PLINUNIQ 9\nput t SWUSED 1\n" : "") +
              "insert t\nexpect 0\n";
    text += "open l QM0042\nput l 999999997 3\n";
    int counter = 600;
    for (const Line& l : lines)
      text += std::string("init l\nput l PERIOD 03\nput l FISCYR 2026\n") +
              "put l BANKCODE TDBANK\nput l DATE " + l.date + "\nput l REFERENCE " +
              l.reference + "\nput l COUNTER " + std::to_string(++counter) +
              "\nput l AMOUNT " + l.amount + "\nput l IMPSTATUS 5\ninsert l\nexpect 0\n";
    text += "open p QM0096\nput p BANKCODE TDBANK\nput p SWLATRSTDT " + std::to_string(later) +
            "\nput p PROCESSCMD 3\nprocess p\nexpect 0\n";
    const MatchingCompany company;
    company.Script(text);
    auto on = Matcher(company.path());
    host::client::View line;
    ASSERT_TRUE(Ok(on->client.Open("QM0042", &line)));
    counter = 600;
    for (const Line& l : lines) {
      SCOPED_TRACE(l.reference);
      ASSERT_TRUE(Ok(line.Put("BANKCODE", "TDBANK")) &&
                  Ok(line.Put("REFERENCE", l.reference)) &&
                  Ok(line.Put("COUNTER", std::to_string(++counter))) &&
                  Ok(line.Run(QM_OP_READ)));
      std::string status, taken;
      ASSERT_TRUE(Ok(line.Get("IMPSTATUS", &status)) && Ok(line.Get("QMREF", &taken)));
      const std::string want = l.taken[later];
      // Several of the amount: 3; the one of its amount: 2.
      EXPECT_EQ(status, want.empty() ? "5" : std::string(l.amount)[0] == '8' ? "2" : "3");
      EXPECT_EQ(host::core::Trimmed(taken), want);
    }
  }
}

// Command 4 opens a meter and leaves it open; command 8 with VALUES 1
// closes it before opening its own, so one meter is open at a time.
TEST(StatementMatchingCommands, CommandFourThenEightLeaveOneMeter) {
  const MatchingCompany company;
  company.Script("");
  auto meters = std::make_shared<host::meter::MeterScript>();
  auto on = Matcher(company.path(), meters);
  host::client::View view;
  ASSERT_EQ(SelectBank(*on, &view, "TDBANK"), "0");
  ASSERT_TRUE(Ok(view.Put("PROCESSCMD", "4")) && Ok(view.Run(QM_OP_PROCESS)));
  ASSERT_TRUE(Ok(view.Put("VALUES", "1")) && Ok(view.Put("PROCESSCMD", "8")) &&
              Ok(view.Run(QM_OP_PROCESS)));
  using Kind = host::meter::MeterEvent::Kind;
  int open = 0, most = 0, opened = 0;
  for (const auto& e : meters->events) {
    if (e.kind == Kind::kOpen) ++open, ++opened;
    if (e.kind == Kind::kClose) --open;
    most = std::max(most, open);
  }
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(most, 1);
  EXPECT_EQ(open, 0);
}

// The per-user settings view answers the framework's identifier list with
// one value, 3, as the screens that compose it expect.
TEST(StatementMatchingSettings, PerUserSettingsAnswerOneIdentifier) {
  const MatchingCompany company;
  company.Script("");
  auto on = Matcher(company.path());
  host::client::View view;
  ASSERT_TRUE(Ok(on->client.Open("QM0090", &view)));
  std::int32_t list[4] = {-1, -1, -1, -1};
  std::int32_t count = 4;
  EXPECT_EQ(SvIdList(view.handle(), 1, list, &count), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(list[0], 3);
}

// The settings template is remembered for the user under the statement
// matching program with the bank as key, in the keyed store the desktop's
// preferences use.
TEST(StatementMatchingSettings, TemplateIsRememberedPerUserAndBank) {
  const MatchingCompany company;
  company.Script("open p QM0096\nput p TEMPLATE templates/good.csv\nput p BANKCODE USBANK\n");
  auto on = Matcher(company.path());
  std::string value;
  ASSERT_EQ(on->on->session().preferences()->Read("ADMIN", "QM6200", "USBANK", &value), 0);
  EXPECT_EQ(value, "templates/good.csv");
}

// The options' upgrade adds ENTEREDBY to a history header table made
// without it, once: a second run finds it and adds nothing.
TEST(StatementMatchingOptions, UpgradeAddsAMissingFieldOnce) {
  const MatchingCompany company;
  company.Script("");
  company.Script("create QM0010\ncreate QM0028\ncreate QM0018\ncreate QM0023\n");
  {
    std::unique_ptr<host::db::Database> db;
    ASSERT_EQ(host::db::Database::Open(company.path(), &db), 0);
    host::db::TableDef def;
    ASSERT_EQ(db->DescribeTable("QMHSHD", &def), 0);
    const auto it = std::find_if(def.fields.begin(), def.fields.end(),
                                 [](const auto& f) { return f.name == "ENTEREDBY"; });
    ASSERT_NE(it, def.fields.end());
    const int size = it->size, at = it->offset;
    def.fields.erase(it);
    for (auto& f : def.fields)
      if (f.offset > at) f.offset -= size;
    def.record_length -= size;
    ASSERT_EQ(db->DropTable("QMHSHD"), 0);
    ASSERT_EQ(db->CreateTable(def), 0) << db->last_error();
  }
  company.Script("open o QM0069\nprocess o\nexpect 0\nprocess o\nexpect 0\n");
  std::unique_ptr<host::db::Database> db;
  ASSERT_EQ(host::db::Database::Open(company.path(), &db), 0);
  host::db::TableDef def;
  ASSERT_EQ(db->DescribeTable("QMHSHD", &def), 0);
  EXPECT_EQ(std::count_if(def.fields.begin(), def.fields.end(),
                          [](const auto& f) { return f.name == "ENTEREDBY"; }),
            1);
}

// TDBANK with `lines` imported lines (every tenth in a group of ten), their
// groups and `matched` transactions marked by matching, written in one
// transaction; the bank's statement totals set.
void MakeMatchedBank(const std::string& path, int lines, int matched) {
  auto on = Matcher(path);
  host::client::Client& client = on->client;
  host::client::View line, group, header, bank;
  ASSERT_TRUE(Ok(client.Open("QM0042", &line)) && Ok(client.Open("QM0070", &group)) &&
              Ok(client.Open("QM0018", &header)) && Ok(client.Open("QM0003", &bank)));
  ASSERT_EQ(on->on->database().Begin(), 0);
  ASSERT_TRUE(Ok(line.Put("999999997", "3")) && Ok(header.Put("999999997", "10")));
  char reference[16];
  for (int i = 1; i <= lines; ++i) {
    std::snprintf(reference, sizeof reference, "L%05d", i);
    const std::string group_number = i % 10 == 0 ? std::to_string(i / 100 + 1) : "0";
    ASSERT_TRUE(Ok(line.Run(QM_OP_INIT)) && Ok(line.Put("PERIOD", "03")) &&
                Ok(line.Put("FISCYR", "2026")) && Ok(line.Put("BANKCODE", "TDBANK")) &&
                Ok(line.Put("REFERENCE", reference)) &&
                Ok(line.Put("COUNTER", std::to_string(500 + i))) &&
                Ok(line.Put("DATE", "2026-03-05")) && Ok(line.Put("AMOUNT", "1.000")) &&
                Ok(line.Put("IMPSTATUS", "1")) && Ok(line.Put("MTMUNIQ", group_number)) &&
                Ok(line.Run(QM_OP_INSERT)))
        << reference;
  }
  for (int g = 1; g <= lines / 100; ++g)
    ASSERT_TRUE(Ok(group.Run(QM_OP_INIT)) && Ok(group.Put("BANKCODE", "TDBANK")) &&
                Ok(group.Put("UNIQUIFIER", std::to_string(g))) && Ok(group.Run(QM_OP_INSERT)));
  ASSERT_TRUE(Ok(group.Run(QM_OP_POST)));
  for (int i = 1; i <= matched; ++i) {
    std::snprintf(reference, sizeof reference, "T%05d", i);
    ASSERT_TRUE(Ok(header.Run(QM_OP_INIT)) && Ok(header.Put("BANKCODE", "TDBANK")) &&
                Ok(header.Put("REFERENCE", reference)) &&
                Ok(header.Put("UNIQUIFIER", std::to_string(i))) &&
                Ok(header.Put("DATE", "2026-03-05")) && Ok(header.Put("POSTSEQ", "5")) &&
                Ok(header.Put("NEXTAUDCNT", "1")) && Ok(header.Put("BANKAMOUNT", "1.00")) &&
                Ok(header.Put("SWPLIN", "1")) && Ok(header.Put("PLINUNIQ", "501")) &&
                Ok(header.Put("SWUSED", "1")) && Ok(header.Put("ZQMTMUNIQ", "1")) &&
                Ok(header.Run(QM_OP_INSERT)))
        << reference;
  }
  ASSERT_TRUE(Ok(bank.Put("BANKCODE", "TDBANK")) && Ok(bank.Run(QM_OP_READ)) &&
              Ok(bank.Put("999999997", "10")) && Ok(bank.Put("PLINIMP", std::to_string(lines))) &&
              Ok(bank.Put("PLINMATCH", std::to_string(matched))) &&
              Ok(bank.Run(QM_OP_UPDATE)) && Ok(bank.Run(QM_OP_POST)));
  ASSERT_EQ(on->on->database().Commit(), 0);
}

// What command 1 leaves of TDBANK: lines, groups, marked transactions and
// the bank's imported and matched totals (unscaled, 3 decimals).
struct Cleared {
  std::int64_t lines = -1, groups = -1, marked = -1, imported = -1, matched = -1;
  bool operator==(const Cleared&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Cleared& c) {
  return out << "{lines " << c.lines << ", groups " << c.groups << ", marked " << c.marked
             << ", imported " << c.imported << ", matched " << c.matched << "}";
}
// A query of StoredValues and the values it binds.
struct StoredQuery {
  StoredQuery(std::string text, std::vector<host::db::SqlValue> values = {})
      : sql(std::move(text)), params(std::move(values)) {}
  StoredQuery(const char* text) : sql(text) {}
  std::string sql;
  std::vector<host::db::SqlValue> params;
};
// The first value each query gives on the company (-1 when there is none
// or it is no integer).
std::vector<std::int64_t> StoredValues(const std::string& path,
                                       std::initializer_list<StoredQuery> queries) {
  std::vector<std::int64_t> out(queries.size(), -1);
  std::unique_ptr<host::db::Database> db;
  if (host::db::Database::Open(path, &db) != 0) return out;
  std::size_t i = 0;
  for (const StoredQuery& query : queries) {
    host::db::QueryValue v;
    if (host::db::QueryFirstValue(*db, query.sql, query.params, &v) == 0)
      if (const auto* n = std::get_if<std::int64_t>(&v)) out[i] = *n;
    ++i;
  }
  return out;
}
constexpr const char* kTdBank = R"( FROM "QMBANK" WHERE TRIM("BANKCODE", ' ') = 'TDBANK')";

Cleared ReadCleared(const std::string& path) {
  const std::string bank = kTdBank;
  const auto v = StoredValues(
      path, {R"(SELECT COUNT(*) FROM "QMRIMP")", R"(SELECT COUNT(*) FROM "QMRIMPMM")",
             R"(SELECT COUNT(*) FROM "QMTRHD" WHERE "SWPLIN" > 0 OR "PLINUNIQ" > 0)",
             R"(SELECT "PLINIMP")" + bank, R"(SELECT "PLINMATCH")" + bank});
  return {v[0], v[1], v[2], v[3], v[4]};
}

// `work` killed before write n of its `writes` for a spread of n, the
// company put back from `image` before each run: `read` of `path` gives
// `before` after every kill and `after` once the work finished.
template <class Read, class State>
void KillAtEachWrite(const std::string& path, const host::testing::CompanySnapshot& image,
                     int writes, const std::vector<int>& numbers,
                     const std::function<bool()>& work, Read read, const State& before,
                     const State& after) {
  for (int n : numbers) {
    SCOPED_TRACE(n);
    image.Restore();
    const auto outcome = host::testing::RunKilledAtWrite(n, work);
    ASSERT_EQ(outcome, n <= writes ? host::testing::KilledOutcome::kKilled
                                   : host::testing::KilledOutcome::kFinished);
    EXPECT_EQ(read(path), n <= writes ? before : after);
  }
}

// The same for eleven n spread over the writes, `on_server` of them on a
// server run (host::testing::SampledOnServer).
template <class Read, class State>
void KillAtWrites(const std::string& path, const host::testing::CompanySnapshot& image, int writes,
                  const std::function<bool()>& work, Read read, const State& before,
                  const State& after, std::size_t on_server = 11) {
  KillAtEachWrite(path, image, writes,
                  host::testing::SampledOnServer(
                      std::vector<int>{1, 2, 3, writes / 5, writes / 3, writes / 2,
                                       3 * writes / 4, writes - 2, writes - 1, writes, writes + 1},
                      on_server),
                  work, read, before, after);
}

// Command 1 over 1,000 lines with groups and matched transactions, killed
// before many of its writes: each time lines, groups, marks and the bank's
// totals are all cleared, or all as before.
TEST(StatementMatchingCommands, ClearingKilledAtAnyWriteClearsAllOrNothing) {
  constexpr int kLines = 1000, kMatched = 300;
  const MatchingCompany company;
  company.Script("");
  const std::string& path = company.path();
  MakeMatchedBank(path, kLines, kMatched);
  const Cleared before{kLines, kLines / 100, kMatched, kLines * 1000, kMatched * 1000};
  ASSERT_EQ(ReadCleared(path), before);
  const Cleared after{0, 0, 0, 0, 0};
  const host::testing::CompanySnapshot image(path);
  ASSERT_TRUE(image.clean());
  const auto work = [&] {
    auto on = Matcher(path);
    host::client::View view;
    return SelectBank(*on, &view, "TDBANK") == "0" && Ok(view.Put("PROCESSCMD", "1")) &&
           Ok(view.Run(QM_OP_PROCESS));
  };
  const int writes = host::testing::CountWrites(work);
  ASSERT_GT(writes, kMatched) << "a write per transaction unmarked";
  ASSERT_EQ(ReadCleared(path), after);
  KillAtWrites(path, image, writes, work, ReadCleared, before, after, 7);
}

// What an import leaves of TDBANK: lines, marked transactions, the line
// counter and the imported and matched totals (unscaled, 3 decimals).
struct Imported {
  std::int64_t lines = -1, marked = -1, counter = -1, imported = -1, matched = -1;
  // The next entry number of the CHQ lines' category (FEES), when it has one.
  std::int64_t next_number = -1;
  bool operator==(const Imported&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Imported& c) {
  return out << "{lines " << c.lines << ", marked " << c.marked << ", counter " << c.counter
             << ", imported " << c.imported << ", matched " << c.matched << ", next number "
             << c.next_number << "}";
}
// An entry number as it is stored, a text of digits after blanks (-1 when
// it is none): read as its bytes and counted here, alike on either engine.
std::int64_t StoredNumber(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  std::int64_t n = -1;
  if (first != std::string::npos)
    std::from_chars(text.data() + first, text.data() + text.size(), n);
  return n;
}

// The next entry number of category FEES (-1 when it has none).
std::int64_t FeesNextNumber(const std::string& path) {
  const auto counter = host::testing::RowsOn(
      path, R"(SELECT "NEXTNUMBER" FROM "QMZQDF" WHERE "CATEGORY" = ? AND "UNIQUIFIER" = 10)",
      {host::db::SqlBytes("FEES        ")});
  return counter.empty() ? -1 : StoredNumber(counter[0][0]);
}

Imported ReadImported(const std::string& path) {
  const std::string bank = kTdBank;
  const auto v = StoredValues(
      path, {R"(SELECT COUNT(*) FROM "QMRIMP")", R"(SELECT COUNT(*) FROM "QMTRHD" WHERE "SWPLIN" > 0)",
             R"(SELECT "PLINUNIQ")" + bank, R"(SELECT "PLINIMP")" + bank,
             R"(SELECT "PLINMATCH")" + bank});
  return {v[0], v[1], v[2], v[3], v[4], FeesNextNumber(path)};
}

// Rule set RS3 gives cheques (CHQ) the category FEES, whose default rule
// numbers its unmatched lines from F00000001.
void NumberCheques(const MatchingCompany& company) {
  company.Script(
      "open nr QM0051\ninit nr\nput nr DFAULTCODE RS3\nput nr BANKNO 301\n"
      "put nr TRANSCODE DEFAULTCODE\nput nr CATEGORY FEES\nput nr AUTONUMBER 1\n"
      "put nr PREFIX F\nput nr NEXTNUMBER 00000001\ninsert nr\nexpect 0\n"
      "init nr\nput nr DFAULTCODE RS3\nput nr BANKNO 301\nput nr CATEGORY FEES\n"
      "put nr TRANSCODE CHQ\ninsert nr\nexpect 0\npost nr\nexpect 0\n");
}

// TDBANK with format 301, rule set RS3 and `transactions` open cheques
// C00001.. of 1.00; a statement file of `lines` lines, the first
// `transactions` of them those cheques. Answers the file's path.
std::string ImportSetup(const MatchingCompany& company, int transactions, int lines) {
  company.Script(PlinFile("format301.qms"));
  std::string script = "open t QM0018\nput t 999999997 10\ninit t\nput t BANKCODE TDBANK\n"
                       "put t DATE 20260303\nput t POSTSEQ 5\nput t BANKAMOUNT 1.00\n";
  char reference[16];
  for (int i = 1; i <= transactions; ++i) {
    std::snprintf(reference, sizeof reference, "C%05d", i);
    script += "put t REFERENCE \"      " + std::string(reference) + "\"\nput t UNIQUIFIER " +
              std::to_string(i) + "\ninsert t\nexpect 0\n";
  }
  company.Script(script);
  const std::string file = (company.folder() / "statement.csv").string();
  std::ofstream out(file);
  out << "Date,Reference,Description,Debit,Credit,Code\n";
  for (int i = 1; i <= lines; ++i) {
    std::snprintf(reference, sizeof reference, "C%05d", i);
    out << "2026-03-05," << reference << ",Line " << i << ",,1.00,CHQ\n";
  }
  return file;
}

// Command 15 on `file` in a new session: its status (-1 when the bank
// could not be selected).
int Import(const std::string& path, const std::string& file,
           std::shared_ptr<host::meter::MeterScript> meters = nullptr,
           const std::string& bank = "TDBANK") {
  auto on = Matcher(path, std::move(meters));
  host::client::View view;
  if (SelectBank(*on, &view, bank) != "0" || !Ok(view.Put("DFAULTCODE", "RS3")) ||
      !Ok(view.Put("IMPORTFILE", file)) || !Ok(view.Put("COUNTER", "0")) ||
      !Ok(view.Put("PROCESSCMD", "15")))
    return -1;
  return view.Run(QM_OP_PROCESS).status;
}

// A cancel from the meter halfway: 9004, and nothing of the import kept.
TEST(StatementImport, CancelKeepsNothing) {
  const MatchingCompany company;
  company.Script("");
  const std::string file = ImportSetup(company, 20, 40);
  const Imported before = ReadImported(company.path());
  auto meters = std::make_shared<host::meter::MeterScript>();
  meters->cancel_on_refresh = 20;
  EXPECT_EQ(Import(company.path(), file, meters), 9004);
  EXPECT_EQ(ReadImported(company.path()), before);
  EXPECT_EQ(Import(company.path(), file), 0);
  const Imported after = ReadImported(company.path());
  EXPECT_EQ(after.lines, 40);
  EXPECT_EQ(after.marked, 20);
}

// An import of 1,000 lines (300 of them matching) killed before many of its
// writes: each time the lines, the marks, the line counter, the category's
// entry numbers and the bank's totals are all there, or all as before.
TEST(StatementImport, KilledAtAnyWriteKeepsAllOrNothing) {
  constexpr int kLines = 1000, kMatched = 300;
  const MatchingCompany company;
  company.Script("");
  const std::string& path = company.path();
  const std::string file = ImportSetup(company, kMatched, kLines);
  NumberCheques(company);
  const Imported before = ReadImported(path);
  ASSERT_EQ(before.lines, 0);
  ASSERT_EQ(before.next_number, 1);
  const host::testing::CompanySnapshot image(path);
  const auto work = [&] { return Import(path, file) == 0; };
  const int writes = host::testing::CountWrites(work);
  const Imported after = ReadImported(path);
  ASSERT_EQ(after.lines, kLines);
  ASSERT_EQ(after.marked, kMatched);
  ASSERT_EQ(after.counter, 10 + kLines + 1);
  // Each unmatched line drew the category's next number.
  ASSERT_EQ(after.next_number, 1 + kLines - kMatched);
  ASSERT_GT(writes, kLines) << "a write per line";
  KillAtWrites(path, image, writes, work, ReadImported, before, after, 4);
}

// The same import killed at each of its syncs (every commit, the bank's
// counter posted by the numbering included) and at random writes, and then
// by a SIGKILL at random moments of its run: each time the lines, the
// marks, the counter, the entry numbers and the bank's totals are all
// there, or all as before.
TEST(StatementImport, KilledAtEverySyncAndAtRandomKeepsAllOrNothing) {
  constexpr int kLines = 1000, kMatched = 300;
  const MatchingCompany company;
  company.Script("");
  const std::string& path = company.path();
  const std::string file = ImportSetup(company, kMatched, kLines);
  NumberCheques(company);
  const Imported before = ReadImported(path);
  const host::testing::CompanySnapshot image(path);
  const auto work = [&] { return Import(path, file) == 0; };
  const auto restore = [&] { image.Restore(); };
  // One run with its writes logged, and timed: the syncs and the writes to
  // kill at, and the span of the moments to kill at from outside.
  const auto started = std::chrono::steady_clock::now();
  const std::vector<host::testing::Write> log = host::testing::WriteLog(work);
  const auto run = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - started);
  const int writes = static_cast<int>(log.size());
  std::vector<int> syncs;
  for (int n = 1; n <= writes; ++n)
    if (log[n - 1].kind == host::db::WriteKind::kCommit) syncs.push_back(n);
  ASSERT_FALSE(syncs.empty());
  std::vector<int> numbers = host::testing::SampledOnServer(syncs, 2);
  const Imported after = ReadImported(path);
  ASSERT_EQ(after.lines, kLines);
  std::random_device seed_source;
  const unsigned seed = seed_source();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> write_number(1, writes);
  std::vector<int> anywhere(6);
  for (int& n : anywhere) n = write_number(random);
  for (int n : host::testing::SampledOnServer(anywhere, 1)) numbers.push_back(n);
  KillAtEachWrite(path, image, writes, numbers, work, ReadImported, before, after);
  // A kill from outside at a random moment: the run before, during or after.
  std::uniform_int_distribution<long> moment(0, run.count());
  std::vector<long> moments(6);
  for (long& at : moments) at = moment(random);
  for (const long at : host::testing::SampledOnServer(moments, 1)) {
    SCOPED_TRACE("killed after " + std::to_string(at) + " us");
    restore();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(work() ? 0 : 1);
    ::usleep(static_cast<useconds_t>(at));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const Imported left = ReadImported(path);
    EXPECT_TRUE(left == before || left == after) << left;
  }
}

// Two processes importing at once into two banks of one rule set, 500
// unmatched cheques each: every line draws its own entry number of the
// category, so no number is drawn twice and the counter ends at 1001.
TEST(StatementImport, TwoProcessesDrawEachEntryNumberOnce) {
  constexpr int kLines = 500;
  const MatchingCompany company;
  company.Script("");
  const std::string& path = company.path();
  const std::string td_file = ImportSetup(company, 0, kLines);
  NumberCheques(company);
  const std::string us_file =
      (company.folder() / "us_statement.csv").string();
  {
    std::ofstream out(us_file);
    out << "Date,Reference,Description,Debit,Credit,Code\n";
    for (int i = 1; i <= kLines; ++i) out << "2026-03-05,U" << i << ",Line " << i << ",,1.00,CHQ\n";
  }
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  std::vector<pid_t> children;
  for (const auto& [bank, file] : {std::pair{"TDBANK", td_file}, std::pair{"USBANK", us_file}}) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(go[1]);
      char start = 0;
      (void)!::read(go[0], &start, 1);
      ::_exit(Import(path, file, nullptr, bank) == 0 ? 0 : 1);
    }
    children.push_back(child);
  }
  ::close(go[0]);
  ::close(go[1]);  // both start together
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  std::vector<std::int64_t> v = StoredValues(path, {R"(SELECT COUNT(*) FROM "QMRIMP")"});
  std::set<std::string> drawn;
  std::int64_t low = -1, high = -1;
  for (const auto& row : host::testing::RowsOn(path, R"(SELECT "NEXTNUMBER" FROM "QMRIMP")")) {
    drawn.insert(row[0]);
    const std::int64_t n = StoredNumber(row[0]);
    low = low < 0 ? n : std::min(low, n);
    high = std::max(high, n);
  }
  v.insert(v.end(), {static_cast<std::int64_t>(drawn.size()), low, high, FeesNextNumber(path)});
  EXPECT_EQ(v, (std::vector<std::int64_t>{2 * kLines, 2 * kLines, 1, 2 * kLines, 2 * kLines + 1}));
}

// Process 1 of the rules view (the ten default rules and one rule per
// transaction code of the format) killed before many of its writes: each
// time the rule set has all its rules or none.
TEST(TransactionRulesCommands, AddDefaultCategoryKilledAtAnyWriteMakesAllOrNone) {
  constexpr int kCodes = 40;
  const MatchingCompany company;
  company.Script(PlinFile("format301.qms"));
  std::string codes = "open c QM0050\n";
  for (int i = 1; i <= kCodes; ++i)
    codes += "init c\nput c BANKNO 301\nput c TRANSCODE T" + std::to_string(i) +
             "\nput c CATEGORY " + std::to_string(i % 10) + "\ninsert c\nexpect 0\n";
  company.Script(codes);
  const std::string& path = company.path();
  const auto rules = [](const std::string& at) {
    return StoredValues(at, {{R"(SELECT COUNT(*) FROM "QMZQDF" WHERE "DFAULTCODE" = ?)",
                              {host::db::SqlBytes("NEW         ")}}})[0];
  };
  const host::testing::CompanySnapshot image(path);
  const auto work = [&] {
    auto on = host::testing::SignOnTo(path, "ADMIN");
    host::client::View view;
    return Ok(on->client.Open("QM0051", &view)) && Ok(view.Put("DFAULTCODE", "NEW")) &&
           Ok(view.Put("BANKNO", "301")) && Ok(view.Put("PROCESSCMD", "1")) &&
           Ok(view.Run(QM_OP_PROCESS));
  };
  const int writes = host::testing::CountWrites(work);
  ASSERT_EQ(rules(path), 10 + kCodes);
  ASSERT_GT(writes, 10 + kCodes) << "a write per rule";
  KillAtWrites(path, image, writes, work, rules, std::int64_t{0}, std::int64_t{10 + kCodes});
}

// A many-to-many group of TDBANK (group 1): `lines` lines of 1.000 and
// `transactions` transactions of 1.00 matched to it, with the bank's
// matched and already-reconciled totals holding them.
void MakeGroup(const std::string& path, int lines, int transactions) {
  auto on = Matcher(path);
  host::client::Client& client = on->client;
  host::client::View line, group, header, bank;
  ASSERT_TRUE(Ok(client.Open("QM0042", &line)) && Ok(client.Open("QM0070", &group)) &&
              Ok(client.Open("QM0018", &header)) && Ok(client.Open("QM0003", &bank)));
  ASSERT_EQ(on->on->database().Begin(), 0);
  ASSERT_TRUE(Ok(line.Put("999999997", "3")) && Ok(header.Put("999999997", "10")));
  char reference[16];
  for (int i = 1; i <= lines; ++i) {
    std::snprintf(reference, sizeof reference, "G%05d", i);
    ASSERT_TRUE(Ok(line.Run(QM_OP_INIT)) && Ok(line.Put("PERIOD", "03")) &&
                Ok(line.Put("FISCYR", "2026")) && Ok(line.Put("BANKCODE", "TDBANK")) &&
                Ok(line.Put("REFERENCE", reference)) &&
                Ok(line.Put("COUNTER", std::to_string(500 + i))) &&
                Ok(line.Put("DATE", "2026-03-05")) && Ok(line.Put("AMOUNT", "1.000")) &&
                Ok(line.Put("IMPSTATUS", "8")) && Ok(line.Put("MTMUNIQ", "1")) &&
                Ok(line.Put("SWUSED", "1")) && Ok(line.Run(QM_OP_INSERT)))
        << reference;
  }
  ASSERT_TRUE(Ok(group.Run(QM_OP_INIT)) && Ok(group.Put("BANKCODE", "TDBANK")) &&
              Ok(group.Put("UNIQUIFIER", "1")) && Ok(group.Put("BKAMOUNT", std::to_string(lines))) &&
              Ok(group.Run(QM_OP_INSERT)) && Ok(group.Run(QM_OP_POST)));
  for (int i = 1; i <= transactions; ++i) {
    std::snprintf(reference, sizeof reference, "T%05d", i);
    ASSERT_TRUE(Ok(header.Run(QM_OP_INIT)) && Ok(header.Put("BANKCODE", "TDBANK")) &&
                Ok(header.Put("REFERENCE", reference)) &&
                Ok(header.Put("UNIQUIFIER", std::to_string(i))) &&
                Ok(header.Put("DATE", "2026-03-05")) && Ok(header.Put("POSTSEQ", "5")) &&
                Ok(header.Put("NEXTAUDCNT", "1")) && Ok(header.Put("BANKAMOUNT", "1.00")) &&
                Ok(header.Put("SWPLIN", "1")) && Ok(header.Put("SWUSED", "1")) &&
                Ok(header.Put("ZQMTMUNIQ", "1")) && Ok(header.Run(QM_OP_INSERT)))
        << reference;
  }
  ASSERT_TRUE(Ok(bank.Put("BANKCODE", "TDBANK")) && Ok(bank.Run(QM_OP_READ)) &&
              Ok(bank.Put("999999997", "10")) &&
              Ok(bank.Put("PLINMATCH", std::to_string(lines + transactions))) &&
              Ok(bank.Put("PLINPREV", std::to_string(lines + transactions))) &&
              Ok(bank.Run(QM_OP_UPDATE)) && Ok(bank.Run(QM_OP_POST)));
  ASSERT_EQ(on->on->database().Commit(), 0);
}

// A group's release (QM0070 Delete) of 200 lines and 300 transactions
// killed before many of its writes: each time the lines, the transactions,
// the bank's totals and the group row are all released, or all as before.
TEST(StatementGroups, AReleaseKilledAtAnyWriteReleasesAllOrNothing) {
  constexpr int kLines = 200, kTransactions = 300;
  const MatchingCompany company;
  company.Script("");
  const std::string& path = company.path();
  MakeGroup(path, kLines, kTransactions);
  const std::string bank = kTdBank;
  const auto read = [&bank](const std::string& p) {
    return StoredValues(
        p, {R"(SELECT COUNT(*) FROM "QMRIMP" WHERE "MTMUNIQ" = 1)",
            R"(SELECT COUNT(*) FROM "QMTRHD" WHERE "ZQMTMUNIQ" = 1 OR "SWPLIN" > 0)",
            R"(SELECT COUNT(*) FROM "QMRIMPMM")", R"(SELECT "PLINMATCH")" + bank,
            R"(SELECT "PLINPREV")" + bank});
  };
  const std::vector<std::int64_t> before = read(path);
  ASSERT_EQ(before[0], kLines);
  ASSERT_EQ(before[1], kTransactions);
  ASSERT_EQ(before[2], 1);
  const host::testing::CompanySnapshot image(path);
  const auto work = [&] {
    auto on = Matcher(path);
    host::client::View group;
    return Ok(on->client.Open("QM0070", &group)) && Ok(group.Put("BANKCODE", "TDBANK")) &&
           Ok(group.Put("UNIQUIFIER", "1")) && Ok(group.Run(QM_OP_READ)) &&
           Ok(group.Run(QM_OP_DELETE));
  };
  const int writes = host::testing::CountWrites(work);
  const std::vector<std::int64_t> after = read(path);
  ASSERT_EQ(after[0], 0);
  ASSERT_EQ(after[1], 0);
  ASSERT_EQ(after[2], 0);
  ASSERT_LT(after[3], before[3]);
  ASSERT_GT(writes, kLines) << "a write per line";
  KillAtWrites(path, image, writes, work, read, before, after);
}

// NEXTNUMBER of each TDBANK line by its reference.
std::map<std::string, std::string> NextNumbers(const std::string& path) {
  std::map<std::string, std::string> numbers;
  auto on = Matcher(path);
  host::client::View lines;
  if (!Ok(on->client.Open("QM0042", &lines)) || !Ok(lines.Browse(R"(BANKCODE = "TDBANK")", true)))
    return numbers;
  std::string reference, number;
  while (lines.Run(QM_OP_FETCH).status == 0 && Ok(lines.Get("REFERENCE", &reference)) &&
         Ok(lines.Get("NEXTNUMBER", &number)))
    numbers[reference] = number;
  return numbers;
}

// A TDBANK line for command 9 and the NEXTNUMBER it should end with (blank:
// the one it had). and the NEXTNUMBER it should end with.
struct NumberedLine {
  const char* reference;
  const char* prefix;
  bool auto_numbered;  // AUTONUMBER 1 and SWFORBATCH 1
  const char* expected;
  const char* category = "";
  int status = 5;
};

struct RenumberCase {
  const char* name;
  std::vector<const char*> transactions;  // TDBANK's references
  std::vector<NumberedLine> lines;
  const char* category = "";  // the run's selection
  int cancel_on_refresh = 0;
  int status = 0;
};

// Command 9 on TDBANK: each prefix numbered on from its own highest
// transaction reference; lines of another status, category or with no
// prefix or no auto-numbering untouched; a cancel keeps nothing.
TEST(StatementMatchingCommands, RenumberingContinuesEachPrefix) {
  const std::vector<NumberedLine> two_prefixes = {
      {"L1", "QA", true, "00000008"},  {"L2", "QB", true, "00000042"},
      {"L3", "QA", true, "00000009"},  {"L4", "QA", false, ""},
      {"L5", "", true, ""},            {"L6", "QA", true, "", "", 1},
      {"L7", "QB", true, "00000043"},
  };
  const RenumberCase cases[] = {
      {"two prefixes", {"QA00000007", "QA00000003", "QB00000041", "QC00000900"}, two_prefixes},
      {"a bank with no lines", {"QA00000007"}, {}},
      {"a prefix holding digits", {"Q200000005"}, {{"L1", "Q2", true, "00000006"}}},
      {"no reference of the prefix", {"QB00000041"}, {{"L1", "QA", true, "00000001"}}},
      {"one category",
       {"QA00000007"},
       {{"L1", "QA", true, "00000008", "FEES"}, {"L2", "QA", true, "", "RENT"}},
       "FEES"},
      {"cancelled", {"QA00000007", "QB00000041"}, {{"L1", "QA", true, ""}, {"L2", "QB", true, ""}},
       "", 2, 9004},
  };
  for (const RenumberCase& c : cases) {
    SCOPED_TRACE(c.name);
    const MatchingCompany company;
    company.Script("");
    {
      auto on = Matcher(company.path());
      host::client::View line, header;
      ASSERT_TRUE(Ok(on->client.Open("QM0042", &line)) && Ok(on->client.Open("QM0018", &header)));
      ASSERT_TRUE(Ok(line.Put("999999997", "3")) && Ok(header.Put("999999997", "10")));
      int counter = 700;
      for (const NumberedLine& l : c.lines)
        ASSERT_TRUE(Ok(line.Run(QM_OP_INIT)) && Ok(line.Put("PERIOD", "03")) &&
                    Ok(line.Put("FISCYR", "2026")) && Ok(line.Put("BANKCODE", "TDBANK")) &&
                    Ok(line.Put("REFERENCE", l.reference)) &&
                    Ok(line.Put("COUNTER", std::to_string(++counter))) &&
                    Ok(line.Put("DATE", "2026-03-05")) && Ok(line.Put("AMOUNT", "1.000")) &&
                    Ok(line.Put("IMPSTATUS", std::to_string(l.status))) &&
                    Ok(line.Put("PREFIX", l.prefix)) && Ok(line.Put("CATEGORY", l.category)) &&
                    Ok(line.Put("AUTONUMBER", l.auto_numbered ? "1" : "0")) &&
                    Ok(line.Put("SWFORBATCH", l.auto_numbered ? "1" : "0")) &&
                    Ok(line.Run(QM_OP_INSERT)))
            << l.reference;
      int uniquifier = 900;
      for (const char* reference : c.transactions)
        ASSERT_TRUE(Ok(header.Run(QM_OP_INIT)) && Ok(header.Put("BANKCODE", "TDBANK")) &&
                    Ok(header.Put("REFERENCE", std::string(12 - std::strlen(reference), ' ') +
                                                   reference)) &&
                    Ok(header.Put("UNIQUIFIER", std::to_string(++uniquifier))) &&
                    Ok(header.Put("DATE", "2026-03-05")) && Ok(header.Put("POSTSEQ", "5")) &&
                    Ok(header.Put("BANKAMOUNT", "1.00")) && Ok(header.Run(QM_OP_INSERT)))
            << reference;
    }
    const std::map<std::string, std::string> before = NextNumbers(company.path());
    auto meters = std::make_shared<host::meter::MeterScript>();
    meters->cancel_on_refresh = c.cancel_on_refresh;
    auto on = Matcher(company.path(), meters);
    host::client::View view;
    ASSERT_EQ(SelectBank(*on, &view, "TDBANK"), "0");
    // 9 is not among PROCESSCMD's listed values: put unverified, as the screen does.
    ASSERT_TRUE(Ok(view.Put("IMPSTATUS", "5")) && Ok(view.Put("CATEGORY", c.category)) &&
                Ok(view.Put("PROCESSCMD", "9", false)));
    EXPECT_EQ(view.Run(QM_OP_PROCESS).status, c.status);
    view.Close();
    on.reset();
    std::map<std::string, std::string> after = NextNumbers(company.path());
    EXPECT_EQ(after.size(), c.lines.size());
    for (const NumberedLine& l : c.lines)
      EXPECT_EQ(after[l.reference], *l.expected == '\0' ? before.at(l.reference) : l.expected)
          << l.reference;
  }
}

// A TDBANK line selected for a batch (SWFORBATCH 1): what command 6 reads.
struct BatchLine {
  const char* reference;
  int counter;
  const char* amount = "-25.000";
  const char* puts = "";  // further "FIELD value" puts, ";"-separated
};

struct GenerationCase {
  const char* name;
  int batch_type;
  const char* category;
  std::vector<BatchLine> lines;
  int status;
  const char* invalid;       // INVALIDREC after the run
  std::int64_t batches;      // batch control rows left
  const char* description;   // the batch's TEXTDESC (when one is left)
  const char* references;    // the entries' references in entry order, ";"-separated
  const char* setup = "";    // a script run first (open documents, clearing accounts)
  int message = 0;           // a message the run posts
  const char* applied = "";  // the applications "DOCUMENT=AMOUNT" in key order, ";"-separated
  const char* details = "";  // when given: the details' DTLAMOUNT in key order, ";"-separated
};

// Distribution set SPLIT: two lines of 50.000 and 49.990, together 0.010
// short of a line of 100.000.
constexpr const char* kSplitSetup = R"(open sh QM0067
open sl QM0068
compose sh sl
compose sl sh
init sh
put sh DISTCODE SPLIT
put sh DISTDESC "Split shares"
init sl
put sl SRCECODE PY
put sl ACCTDFLT 6100
put sl DFAMOUNT 50
insert sl
init sl
put sl SRCECODE PY
put sl ACCTDFLT 6100
put sl DFAMOUNT 49.99
insert sl
insert sh
expect 0
)";

// TDBANK clears A/R and A/P through accounts of its own; vendor 1100's only
// open documents are IN-A (60.000) and IN-B (70.000).
constexpr const char* kLedgerSetup = R"(open k QM0003
put k BANKCODE TDBANK
read k
put k SWCLRACCT 1
put k ACCTARCLR 1200
put k ACCTAPCLR 2300
update k
expect 0
post k
expect 0
open a AP0026
init a
put a IDVEND 1100
put a IDINVC IN-1100-01
put a CNTPAYM 1
read a
expect 0
put a SWPAID 1
update a
expect 0
init a
put a IDVEND 1100
put a IDINVC IN-A
put a CNTPAYM 1
put a SWPAID 0
put a AMTPYMRMTC 60.000
put a TXTTRXTYPE 1
put a DATEINVC 20260201
insert a
expect 0
put a IDINVC IN-B
put a AMTPYMRMTC 70.000
put a DATEINVC 20260202
insert a
expect 0
)";

// Command 6 on TDBANK's selected lines: one batch of one entry a line, or,
// when a line stops the run, nothing at all, INVALIDREC naming the line and
// the selection's status (0) as the answer.
TEST(StatementBatchGeneration, LinesBecomeOneBatchOrNothing) {
  const char* plain = "IENTRYTYPE 0;ACCTID 6100;SRCECODE PY";
  const GenerationCase cases[] = {
      {"no line selected", 1, "", {}, 0, "0", 0, "", ""},
      {"a variance batch of a long category cut to 30", 2, "CATEGORY1234",
       {{"V1", 601, "-25.000",
         "IENTRYTYPE 0;ACCTID 6100;SRCECODE PY;IMPSTATUS 1;QMAMOUNT -20.000;CATEGORY CATEGORY1234"}},
       0, "0", 1, "Pairline Variance Batch (CATEG", "V1"},
      {"automatic numbers without and with a prefix", 1, "",
       {{"A1", 601, "-25.000", "IENTRYTYPE 0;ACCTID 6100;SRCECODE PY;AUTONUMBER 1;NEXTNUMBER 00000042"},
        {"A2", 602, "-25.000",
         "IENTRYTYPE 0;ACCTID 6100;SRCECODE PY;AUTONUMBER 1;PREFIX QA;NEXTNUMBER 00000042"}},
       0, "0", 1, "Pairline Batch", "42;QA00000042"},
      {"a line already in a batch", 1, "",
       {{"B1", 601, "-25.000", plain}, {"B2", 602, "-25.000", "IENTRYTYPE 0;ACCTID 6100;SRCECODE PY;BATCHID 000007"}},
       0, "602", 0, "", "", "", 38399},
      {"a group line without a transaction", 2, "",
       {{"G1", 601, "-25.000", "IENTRYTYPE 0;ACCTID 6100;SRCECODE PY;IMPSTATUS 8;MTMUNIQ 3"}},
       0, "601", 0, "", "", "", 38423},
      {"the third line fails", 1, "",
       {{"F1", 601, "-25.000", plain}, {"F2", 602, "-25.000", plain},
        {"F3", 603, "-25.000", "IENTRYTYPE 0;ACCTID 6100;SRCECODE PY;MTMUNIQ 3"}},
       0, "603", 0, "", ""},
      {"a payment over two invoices", 1, "",
       {{"1001", 601, "-100.000", "IENTRYTYPE 1;MISCCODE 1100;SRCECODE PY;AUTOALLOC 1"}},
       0, "0", 1, "Pairline Batch", "1001", kLedgerSetup, 0, "IN-A=60.000;IN-B=40.000"},
      {"no invoice of the amount", 1, "",
       {{"1001", 601, "-100.000", "IENTRYTYPE 1;MISCCODE 1100;SRCECODE PY;AUTOALLOC 2"}},
       0, "0", 1, "Pairline Batch", "1001", kLedgerSetup, 38402, "=100.000"},
      {"a refund line then an ordinary one", 1, "",
       {{"A REFUND CN-1300-01", 601, "-113.000",
         "IENTRYTYPE 2;MISCCODE 1300;SRCECODE RC;AUTOALLOC 3;QMREF 5001"},
        {"B PAID INV-1300-01", 602, "100.000",
         "IENTRYTYPE 2;MISCCODE 1300;SRCECODE RC;AUTOALLOC 3;QMREF 5002"}},
       0, "0", 1, "Pairline Batch", "5001;5002", kLedgerSetup, 0,
       "CN-1300-01=-113.000;INV-1300-01=100.000"},
      {"a refund whose credit note is not found", 1, "",
       {{"A PAID INV-1300-01", 601, "100.000",
         "IENTRYTYPE 2;MISCCODE 1300;SRCECODE RC;AUTOALLOC 3;QMREF 5001"},
        {"B REFUND CN-1200-09", 602, "-50.000",
         "IENTRYTYPE 2;MISCCODE 1200;SRCECODE RC;AUTOALLOC 3;QMREF 5002"}},
       0, "602", 0, "", "", kLedgerSetup, 38417},
      {"an automatic payables reference cut to 9", 1, "",
       {{"P1", 601, "-100.000",
         "IENTRYTYPE 1;MISCCODE 1100;SRCECODE PY;AUTOALLOC 0;AUTONUMBER 1;PREFIX 12;"
         "NEXTNUMBER 00000042"}},
       0, "0", 1, "Pairline Batch", "120000004", kLedgerSetup, 0, "=100.000"},
      {"a category with a quote and a backslash matches only itself", 2, "Q\"\\",
       {{"C1", 601, "-25.000", "IENTRYTYPE 0;ACCTID 6100;SRCECODE PY;IMPSTATUS 1;CATEGORY Q\"\\"},
        {"C2", 602, "-25.000", "IENTRYTYPE 0;ACCTID 6100;SRCECODE PY;IMPSTATUS 1;CATEGORY Q"}},
       0, "0", 1, "Pairline Variance Batch (Q\"\\)", "C1"},
      {"a distribution set short of the line", 1, "",
       {{"D1", 601, "100.000", "IENTRYTYPE 0;SRCECODE PY;DISTCODE SPLIT"}},
       0, "0", 1, "Pairline Batch", "D1", kSplitSetup, 38409, "", "50.000;50.000"},
  };
  for (const GenerationCase& c : cases) {
    SCOPED_TRACE(c.name);
    const MatchingCompany company;
    company.Script(c.setup);
    {
      auto on = Matcher(company.path());
      host::client::View line;
      ASSERT_TRUE(Ok(on->client.Open("QM0042", &line)) && Ok(line.Put("999999997", "3")));
      for (const BatchLine& l : c.lines) {
        ASSERT_TRUE(Ok(line.Run(QM_OP_INIT)) && Ok(line.Put("PERIOD", "03")) &&
                    Ok(line.Put("FISCYR", "2026")) && Ok(line.Put("BANKCODE", "TDBANK")) &&
                    Ok(line.Put("REFERENCE", l.reference)) &&
                    Ok(line.Put("COUNTER", std::to_string(l.counter))) &&
                    Ok(line.Put("DATE", "2026-03-05")) && Ok(line.Put("AMOUNT", l.amount)) &&
                    Ok(line.Put("IMPSTATUS", "5")) && Ok(line.Put("SWFORBATCH", "1")))
            << l.reference;
        std::string puts = l.puts;
        for (std::size_t at = 0; at < puts.size();) {
          std::size_t end = puts.find(';', at);
          if (end == std::string::npos) end = puts.size();
          const std::string put = puts.substr(at, end - at);
          const std::size_t blank = put.find(' ');
          ASSERT_TRUE(Ok(line.Put(put.substr(0, blank), put.substr(blank + 1)))) << put;
          at = end + 1;
        }
        ASSERT_TRUE(Ok(line.Run(QM_OP_INSERT))) << l.reference;
      }
    }
    auto on = Matcher(company.path());
    host::client::View view;
    ASSERT_EQ(SelectBank(*on, &view, "TDBANK"), "0");
    ASSERT_TRUE(Ok(view.Put("BATCHTYPE", std::to_string(c.batch_type))) &&
                Ok(view.Put("CATEGORY", c.category)) && Ok(view.Put("CREATEKEY", "0")) &&
                Ok(view.Put("CREATEORD", "1")) && Ok(view.Put("PROCESSCMD", "6")));
    const host::client::Outcome run = view.Run(QM_OP_PROCESS);
    EXPECT_EQ(run.status, c.status);
    if (c.message != 0) {
      EXPECT_TRUE(std::any_of(run.messages.begin(), run.messages.end(),
                              [&](const auto& m) { return m.number == c.message; }))
          << c.message;
    }
    std::string invalid;
    ASSERT_TRUE(Ok(view.Get("INVALIDREC", &invalid)));
    EXPECT_EQ(invalid, c.invalid);
    view.Close();
    on.reset();
    const auto counts = StoredValues(
        company.path(), {R"(SELECT COUNT(*) FROM "QMBCTL")", R"(SELECT COUNT(*) FROM "QMBTHD")",
                         R"(SELECT COUNT(*) FROM "QMRIMP" WHERE "SWFORBATCH" = 2)"});
    EXPECT_EQ(counts[0], c.batches);
    if (c.batches == 0) {
      EXPECT_EQ(counts[1], 0) << "no entry is left";
      EXPECT_EQ(counts[2], 0) << "no line is marked";
      continue;
    }
    // A line marked for each entry.
    EXPECT_EQ(counts[2], 1 + std::count(c.references, c.references + std::strlen(c.references), ';'));
    auto reader = Matcher(company.path());
    host::client::View control, entries;
    std::string text, references, reference;
    ASSERT_TRUE(Ok(reader->client.Open("QM0009", &control)) &&
                Ok(control.Put("BATCHID", "000001")) && Ok(control.Run(QM_OP_READ)) &&
                Ok(control.Get("TEXTDESC", &text)));
    EXPECT_EQ(text, c.description);
    ASSERT_TRUE(Ok(reader->client.Open("QM0010", &entries)) && Ok(entries.Browse("", true)));
    while (entries.Run(QM_OP_FETCH).status == 0 && Ok(entries.Get("REFERENCE", &reference)))
      references += (references.empty() ? "" : ";") + reference;
    EXPECT_EQ(references, c.references);
    host::client::View applied;
    std::string rows, document, amount;
    ASSERT_TRUE(Ok(reader->client.Open("QM0012", &applied)) && Ok(applied.Browse("", true)));
    while (applied.Run(QM_OP_FETCH).status == 0 && Ok(applied.Get("DOCNUMBER", &document)) &&
           Ok(applied.Get("APPLAMOUNT", &amount)))
      rows += (rows.empty() ? "" : ";") + document + "=" + amount;
    EXPECT_EQ(rows, c.applied);
    if (*c.details == '\0') continue;
    host::client::View details;
    std::string amounts;
    ASSERT_TRUE(Ok(reader->client.Open("QM0011", &details)) && Ok(details.Browse("", true)));
    while (details.Run(QM_OP_FETCH).status == 0 && Ok(details.Get("DTLAMOUNT", &amount)))
      amounts += (amounts.empty() ? "" : ";") + amount;
    EXPECT_EQ(amounts, c.details);
  }
}

struct PostedLineCase {
  const char* name;
  int batch_type;
  const char* puts;     // the line's puts besides the common ones, ";"-separated
  const char* recon;    // SWRECON of the posting
  const char* setup;    // a script run first
  const char* line;     // the line after posting: "FIELD=value" parts, ";"-separated
  const char* matched;  // the bank's PLINMATCH and PLINPREV after posting
  const char* group;    // group 4's QMAMOUNT, NOENTRIES, CNTQM and STATUS (blank: none)
};

// A generated batch posted through QM0095 links each entry's statement
// line: an unmatched line takes the transaction, a variance line its
// allocation number, a group line adds the entry to its group; the
// transaction takes the line's marks and its audit row the source "ZQ".
// The statement lines' storage index, which the generation's selection of
// the lines marked for a batch reads: a company made before it gets it at
// the lines' next open.
TEST(StatementBatchGeneration, ACompanyWithoutTheLinesIndexGetsItAtTheirOpen) {
  const MatchingCompany company;
  company.Script("");
  const bool server =
      host::db::EngineOf(company.path()) == host::db::CompanyEngine::kPostgres;
  const StoredQuery indexed =
      server ? R"(SELECT COUNT(*) FROM pg_indexes WHERE indexname = 'QMRIMP$i0')"
             : R"(SELECT COUNT(*) FROM sqlite_schema WHERE name = 'QMRIMP$i0')";
  const auto open_lines = [&] {
    auto on = Matcher(company.path());
    host::client::View lines;
    EXPECT_TRUE(Ok(on->client.Open("QM0042", &lines)));
  };
  open_lines();
  EXPECT_EQ(StoredValues(company.path(), {indexed})[0], 1);
  {
    std::unique_ptr<host::db::Database> db;
    ASSERT_EQ(host::db::Database::Open(company.path(), &db), 0);
    ASSERT_EQ(host::db::ExecuteSql(*db, R"(DROP INDEX "QMRIMP$i0")"), 0) << db->last_error();
  }
  EXPECT_EQ(StoredValues(company.path(), {indexed})[0], 0);
  open_lines();
  EXPECT_EQ(StoredValues(company.path(), {indexed})[0], 1);
}

TEST(StatementBatchGeneration, PostingLinksTheLines) {
  constexpr const char* kGroup = R"(open g QM0070
init g
put g BANKCODE TDBANK
put g UNIQUIFIER 4
put g BKAMOUNT -10.000
put g QMAMOUNT -8.000
insert g
expect 0
post g
expect 0
)";
  // TDBANK's statement totals start at 300.000 matched, 200.000 reconciled.
  const PostedLineCase cases[] = {
      {"an unmatched line", 1, "IMPSTATUS 5", "0", "",
       "IMPSTATUS=0;QMREF=\"      CHARGE\";UNIQUIFIER=2;STATUS=1;SWFORBATCH=3;SWBTCHPOST=1;"
       "QMAMOUNT=-12.500",
       "287.500 200.000", ""},
      {"an unmatched line reconciled as posted", 1, "IMPSTATUS 5", "2", "",
       "IMPSTATUS=4;STATUS=1;PREVRECAMT=-12.500", "287.500 187.500", ""},
      {"a variance line", 2, "IMPSTATUS 1;QMREF X1;QMAMOUNT -10.000", "0", "",
       "IMPSTATUS=6;ALLOCCOUNT=1;QMAMOUNT=-12.500;STATUS=1;SWFORBATCH=3", "300.000 200.000", ""},
      {"a group line", 2, "IMPSTATUS 8;QMREF X1;MTMUNIQ 4;SWMTMERROR 1", "0", kGroup,
       "IMPSTATUS=8;SWMTMERROR=0;SWFORBATCH=3", "298.000 200.000", "-10.000 1 1 3"},
  };
  for (const PostedLineCase& c : cases) {
    SCOPED_TRACE(c.name);
    const MatchingCompany company;
    std::string script = std::string(c.setup) +
                         "open l QM0042\nput l 999999997 3\ninit l\nput l PERIOD 03\n"
                         "put l FISCYR 2026\nput l BANKCODE TDBANK\nput l DATE 20260305\n"
                         "put l REFERENCE CHARGE\nput l COUNTER 501\nput l AMOUNT -12.500\n"
                         "put l SWFORBATCH 1\nput l IENTRYTYPE 0\nput l ACCTID 6100\n"
                         "put l SRCECODE PY\n";
    for (std::string puts = c.puts; !puts.empty();) {
      const std::size_t end = std::min(puts.find(';'), puts.size());
      script += "put l " + puts.substr(0, end) + "\n";
      puts.erase(0, end == puts.size() ? end : end + 1);
    }
    script += "insert l\nexpect 0\nopen p QM0096\nput p BANKCODE TDBANK\nput p BATCHTYPE " +
              std::to_string(c.batch_type) +
              "\nput p CREATEKEY 0\nput p CREATEORD 1\nput p PROCESSCMD 6\nprocess p\nexpect 0\n"
              "expect p BATCHID 000001\nclose p\nopen c QM0009\nput c BATCHID 000001\nread c\n"
              "put c SWTOPOST 1\nupdate c\nopen q QM0095\nput q BATCHIDFR 000001\n"
              "put q BATCHIDTO 000001\nput q SWRECON " + std::string(c.recon) +
              "\nprocess q\nexpect 0\n";
    company.Script(script);
    std::string expect = "open r QM0042\nput r BANKCODE TDBANK\nput r REFERENCE CHARGE\n"
                         "put r COUNTER 501\nread r\nexpect 0\n";
    for (std::string parts = c.line; !parts.empty();) {
      const std::size_t end = std::min(parts.find(';'), parts.size());
      std::string part = parts.substr(0, end);
      part[part.find('=')] = ' ';
      expect += "expect r " + part + "\n";
      parts.erase(0, end == parts.size() ? end : end + 1);
    }
    std::string matched = c.matched;
    matched[matched.find(' ')] = '\n';
    expect += "open k QM0003\nput k BANKCODE TDBANK\nread k\nexpect k PLINMATCH " +
              matched.substr(0, matched.find('\n')) + "\nexpect k PLINPREV " +
              matched.substr(matched.find('\n') + 1) +
              "\nopen t QM0018\nbrowse t \"BANKCODE = \\\"TDBANK\\\" AND SWPLIN = 1\"\nfetch t\n"
              "expect 0\nexpect t UNIQUIFIER 2\nexpect t PLINUNIQ 501\nexpect t SWZQSTATUS 3\n"
              "expect t SWFROMPLIN 1\n"
              "open a QM0060\nbrowse a \"BANKCODE = \\\"TDBANK\\\"\"\nfetch a\nexpect 0\n"
              "expect a RECSRCEAPP ZQ\n";
    if (*c.group != '\0') {
      std::istringstream g(c.group);
      std::string amount, entries, count, status;
      g >> amount >> entries >> count >> status;
      expect += "open g2 QM0070\nput g2 BANKCODE TDBANK\nput g2 UNIQUIFIER 4\nread g2\n"
                "expect 0\nexpect g2 QMAMOUNT " + amount + "\nexpect g2 NOENTRIES " + entries +
                "\nexpect g2 CNTQM " + count + "\nexpect g2 STATUS " + status + "\n";
    }
    company.Script(expect);
  }
}

// A generated variance entry refused by the posting (its reference blanked)
// goes into an error batch and takes its statement line along: the line
// names the error batch, and posting the corrected error entry links it.
TEST(StatementBatchGeneration, ARefusedEntryTakesItsLineIntoTheErrorBatch) {
  const MatchingCompany company;
  company.Script(R"(open l QM0042
put l 999999997 3
init l
put l PERIOD 03
put l FISCYR 2026
put l BANKCODE TDBANK
put l DATE 20260305
put l REFERENCE CHARGE
put l COUNTER 501
put l AMOUNT -12.500
put l SWFORBATCH 1
put l IENTRYTYPE 0
put l ACCTID 6100
put l SRCECODE PY
put l IMPSTATUS 1
put l QMREF X1
put l QMAMOUNT -10.000
insert l
expect 0
open p QM0096
put p BANKCODE TDBANK
put p BATCHTYPE 2
put p CREATEKEY 0
put p CREATEORD 1
put p PROCESSCMD 6
process p
expect 0
expect p BATCHID 000001
close p
open h QM0010
put h BATCHID 000001
put h ENTRYNO 00001
read h
expect 0
put h REFERENCE " " noverify
update h
expect 0
open c QM0009
put c BATCHID 000001
read c
put c SWTOPOST 1
update c
expect 0
open q QM0095
put q BATCHIDFR 000001
put q BATCHIDTO 000001
process q
expect 0
open sl QM0042
put sl BANKCODE TDBANK
put sl REFERENCE CHARGE
put sl COUNTER 501
read sl
expect 0
expect sl BATCHID 000002
expect sl IMPSTATUS 1
expect sl SWFORBATCH 2
put h BATCHID 000002
put h ENTRYNO 00001
read h
expect 0
expect h PLINCNTER 501
put h REFERENCE FIXED
update h
expect 0
put c BATCHID 000002
read c
expect 0
put c SWTOPOST 1
update c
expect 0
put q BATCHIDFR 000002
put q BATCHIDTO 000002
process q
expect 0
read sl
expect 0
expect sl IMPSTATUS 6
expect sl ALLOCCOUNT 1
expect sl SWFORBATCH 3
)");
}

// Puts of a script's view `v` from "FIELD value" parts, ";"-separated.
std::string ScriptPuts(const std::string& v, std::string parts) {
  std::string script;
  while (!parts.empty()) {
    const std::size_t end = std::min(parts.find(';'), parts.size());
    script += "put " + v + " " + parts.substr(0, end) + "\n";
    parts.erase(0, end == parts.size() ? end : end + 1);
  }
  return script;
}

// A row of TDBANK (a statement line or a transaction) for command 7.
struct ReconRow {
  const char* reference;
  int number;  // the line's COUNTER, the transaction's UNIQUIFIER
  const char* amount;
  const char* puts = "";
};

struct ReconciliationCase {
  const char* name;
  std::vector<ReconRow> lines, transactions;
  const char* group = "";  // group 4's BKAMOUNT and QMAMOUNT puts
  int message = 0;         // a message the run posts
  const char* text = "";   // a part of a plain error text the run posts
  // What is left: lines posted, links, history headers, lines and groups,
  // the bank's next history number; the transactions' RECONCILED and
  // RECONAMNT ("REFERENCE=STATUS/AMOUNT" by uniquifier, ";"-separated).
  std::vector<std::int64_t> counts;
  const char* reconciled;
  const char* setup = "";  // a script run before the command
  int status = -1;         // the run's answer, when it is checked
  // The history lines written, "COUNTER/ORIGCOUNT" in key order, when
  // they are checked.
  const char* history = "";
};

// The statement lines and transactions of TDBANK as the command left them.
std::vector<std::int64_t> ReconCounts(const std::string& path) {
  return StoredValues(
      path, {R"(SELECT COUNT(*) FROM "QMRIMP" WHERE "SWPOSTTOQM" = 1)",
             R"(SELECT COUNT(*) FROM "QMTRZQ")", R"(SELECT COUNT(*) FROM "QMRIMPHH")",
             R"(SELECT COUNT(*) FROM "QMRIMPHD")", R"(SELECT COUNT(*) FROM "QMRIMPHM")",
             std::string(R"(SELECT "ZQNHISTSEQ")") + kTdBank});
}
std::string ReconciledTransactions(const std::string& path) {
  std::unique_ptr<host::db::Database> db;
  if (host::db::Database::Open(path, &db) != 0) return "no file";
  std::string out;
  for (int uniquifier = 1; uniquifier <= 9; ++uniquifier) {
    const std::string where = R"( FROM "QMTRHD" WHERE "UNIQUIFIER" = )" + std::to_string(uniquifier);
    host::db::QueryValue status, amount;
    if (host::db::QueryFirstValue(*db, R"(SELECT "RECONCILED")" + where, {}, &status) != 0 ||
        host::db::QueryFirstValue(*db, R"(SELECT "RECONAMNT")" + where, {}, &amount) != 0)
      continue;
    const auto* s = std::get_if<std::int64_t>(&status);
    const auto* a = std::get_if<std::int64_t>(&amount);
    if (s == nullptr || a == nullptr) continue;
    out += (out.empty() ? "" : ";") + std::to_string(uniquifier) + "=" + std::to_string(*s) +
           "/" + std::to_string(*a);
  }
  return out;
}

// The history lines as numbered: "COUNTER/ORIGCOUNT", ";"-separated.
std::string HistoryLineNumbers(const std::string& path) {
  std::unique_ptr<host::db::Database> db;
  if (host::db::Database::Open(path, &db) != 0) return "no file";
  host::db::TextRows rows;
  if (host::db::QueryText(*db,
                          R"(SELECT "COUNTER", "ORIGCOUNT" FROM "QMRIMPHD")"
                          R"( ORDER BY "SEQUENCENO", "COUNTER")",
                          {}, &rows) != 0)
    return "unreadable";
  std::string out;
  for (const auto& row : rows) out += (out.empty() ? "" : ";") + row[0] + "/" + row[1];
  return out;
}

// Command 7 on TDBANK: groups in balance reconcile their transactions once,
// linked lines spread their amount, direct lines take theirs; a line whose
// transactions are gone and a failing bank update post nothing at all.
TEST(StatementReconciliationPosting, PostsAllOrNothing) {
  const char* group_line = "IMPSTATUS 8;MTMUNIQ 4;QMREF X";
  const char* group_transaction = "SWUSED 1;ZQMTMUNIQ 4";
  const ReconciliationCase cases[] = {
      {"a group of two lines and three transactions",
       {{"G1", 501, "100.000", group_line}, {"G2", 502, "50.000", group_line}},
       {{"T1", 1, "60.000", group_transaction}, {"T2", 2, "40.000", group_transaction},
        {"T3", 3, "50.000", group_transaction}},
       "BKAMOUNT 150.000;QMAMOUNT 150.000", 38395, "",
       {2, 3, 1, 2, 1, 1}, "1=1/60000;2=1/40000;3=1/50000", "", -1, "1/501;2/502"},
      {"a group out of balance beside a line that posts",
       {{"G1", 501, "100.000", group_line}, {"G2", 502, "50.000", group_line},
        {"L1", 503, "20.000", "IMPSTATUS 0;UNIQUIFIER 5"}},
       {{"T1", 1, "60.000", group_transaction}, {"T2", 2, "40.000", group_transaction},
        {"T3", 3, "40.000", group_transaction}, {"T5", 5, "20.000", "PLINUNIQ 503"}},
       "BKAMOUNT 150.000;QMAMOUNT 140.000", 38395, "Multiple Match ID 4",
       {1, 1, 1, 1, 0, 1}, "1=0/0;2=0/0;3=0/0;5=1/20000"},
      {"a linked line over two transactions",
       {{"L1", 501, "100.000", "IMPSTATUS 0;UNIQUIFIER 1;STMTAMOUNT 100.000"}},
       {{"T1", 1, "70.000", "PLINUNIQ 501"}, {"T2", 2, "20.000", "PLINUNIQ 501"}},
       "", 38395, "", {1, 1, 1, 1, 0, 1}, "1=1/70000;2=2/30000"},
      {"a direct line whose transaction has its amount already",
       {{"D1", 501, "30.000", "IMPSTATUS 7;QMREF \"          T1\";UNIQUIFIER 1"}},
       {{"T1", 1, "30.000", "RECONAMNT 30.000;ZQMTONEBAL 30.000;RECONCILED 1"}},
       "", 0, "", {1, 1, 1, 1, 0, 1}, "1=1/30000"},
      {"a direct line whose transaction was reversed",
       {{"D1", 501, "30.000", "IMPSTATUS 7;QMREF \"          T1\";UNIQUIFIER 1"}},
       {{"T1", 1, "30.000", "RECONCILED 3"}},
       "", 38396, "", {0, 0, 0, 0, 0, 0}, "1=3/0"},
      {"nothing to post", {}, {}, "", 38396, "", {0, 0, 0, 0, 0, 0}, ""},
      {"a linked line whose transaction was reversed",
       {{"L1", 501, "100.000", "IMPSTATUS 0;UNIQUIFIER 2"},
        {"L2", 502, "20.000", "IMPSTATUS 0;UNIQUIFIER 1"}},
       {{"T1", 1, "20.000", "PLINUNIQ 502"}, {"T2", 2, "100.000", "PLINUNIQ 501;RECONCILED 3"}},
       "", 0, "were reversed or cleared since they were matched: L1", {0, 0, 0, 0, 0, 0},
       "1=0/0;2=3/0", "", 1000},
      {"a bank update that fails",
       {{"L1", 501, "100.000", "IMPSTATUS 0;UNIQUIFIER 1"}},
       {{"T1", 1, "100.000", "PLINUNIQ 501"}},
       "", 38393, "", {0, 0, 0, 0, 0, 0}, "1=0/0", "fail bank", 1000},
  };
  for (const ReconciliationCase& c : cases) {
    SCOPED_TRACE(c.name);
    const MatchingCompany company;
    std::string script =
        "create QM0057\ncreate QM0065\ncreate QM0066\ncreate QM0071\n"
        "open l QM0042\nput l 999999997 3\nopen t QM0018\nput t 999999997 10\n";
    for (const ReconRow& l : c.lines)
      script += "init l\nput l PERIOD 03\nput l FISCYR 2026\nput l BANKCODE TDBANK\n"
                "put l DATE 20260305\nput l REFERENCE " + std::string(l.reference) +
                "\nput l COUNTER " + std::to_string(l.number) + "\nput l AMOUNT " + l.amount +
                "\n" + ScriptPuts("l", l.puts) + "insert l\nexpect 0\n";
    for (const ReconRow& t : c.transactions)
      script += "init t\nput t BANKCODE TDBANK\nput t REFERENCE \"          " +
                std::string(t.reference) + "\"\nput t UNIQUIFIER " + std::to_string(t.number) +
                "\nput t DATE 20260305\nput t POSTSEQ 5\nput t BANKAMOUNT " + t.amount + "\n" +
                ScriptPuts("t", t.puts) + "insert t\nexpect 0\n";
    if (*c.group != '\0')
      script += "open g QM0070\ninit g\nput g BANKCODE TDBANK\nput g UNIQUIFIER 4\n" +
                ScriptPuts("g", c.group) + "insert g\nexpect 0\npost g\nexpect 0\n";
    script += "open k QM0003\nput k BANKCODE TDBANK\nread k\nput k ZQNHISTSEQ 1\nupdate k\n"
              "expect 0\npost k\n";
    company.Script(script);
    if (std::string(c.setup) == "fail bank") {
      ASSERT_EQ(host::testing::RefuseWrites(company.path(), "fail_bank", "QMBANK", "BEFORE UPDATE",
                                            R"(NEW."PLINPREV" != OLD."PLINPREV")"),
                "");
    }
    const std::vector<std::int64_t> before = ReconCounts(company.path());
    auto on = Matcher(company.path());
    host::client::View view;
    ASSERT_EQ(SelectBank(*on, &view, "TDBANK"), "0");
    ASSERT_TRUE(Ok(view.Put("PROCESSCMD", "7")));
    const host::client::Outcome run = view.Run(QM_OP_PROCESS);
    if (c.status >= 0) {
      EXPECT_EQ(run.status, c.status);
    }
    if (c.message != 0) {
      EXPECT_TRUE(std::any_of(run.messages.begin(), run.messages.end(),
                              [&](const auto& m) { return m.number == c.message; }))
          << c.message << ": " << testing::PrintToString(host::client::OutcomeLines(run));
    }
    if (*c.text != '\0') {
      EXPECT_EQ(std::count_if(run.messages.begin(), run.messages.end(),
                              [&](const auto& m) {
                                return m.text.find(c.text) != std::string::npos;
                              }),
                1)
          << c.text;
    }
    view.Close();
    on.reset();
    std::vector<std::int64_t> counts = ReconCounts(company.path());
    counts.back() -= before.back();  // the history numbers taken
    EXPECT_EQ(counts, c.counts);
    EXPECT_EQ(ReconciledTransactions(company.path()), c.reconciled);
    if (*c.history != '\0')
      EXPECT_EQ(HistoryLineNumbers(company.path()), c.history);
  }
}

// TDBANK with `lines` statement lines L0001.. of 1.000: selected for a
// batch of plain entries (`linked` false), or matched each to its own
// transaction T0001.. (`linked` true), ready to post.
void MakeStatementLines(const MatchingCompany& company, int lines, bool linked) {
  std::string script =
      "create QM0057\ncreate QM0065\ncreate QM0066\ncreate QM0071\n"
      "open l QM0042\nput l 999999997 3\nopen t QM0018\nput t 999999997 10\n";
  char reference[16];
  for (int i = 1; i <= lines; ++i) {
    std::snprintf(reference, sizeof reference, "%04d", i);
    script += std::string("init l\nput l PERIOD 03\nput l FISCYR 2026\nput l BANKCODE TDBANK\n"
                          "put l DATE 20260305\nput l REFERENCE L") + reference +
              "\nput l COUNTER " + std::to_string(500 + i) + "\nput l AMOUNT 1.000\n" +
              (linked ? "put l IMPSTATUS 0\nput l UNIQUIFIER " + std::to_string(i) + "\n"
                      : "put l IMPSTATUS 5\nput l SWFORBATCH 1\nput l IENTRYTYPE 0\n"
                        "put l ACCTID 6100\nput l SRCECODE RC\n") +
              "insert l\nexpect 0\n";
    if (linked)
      script += std::string("init t\nput t BANKCODE TDBANK\nput t REFERENCE \"       T") +
                reference + "\"\nput t UNIQUIFIER " + std::to_string(i) +
                "\nput t DATE 20260305\nput t POSTSEQ 5\nput t BANKAMOUNT 1.000\n"
                "put t PLINUNIQ " + std::to_string(500 + i) + "\ninsert t\nexpect 0\n";
  }
  company.Script(script);
}

// Command `command` on TDBANK in a new session: true when it answered 0.
bool RunCommand(const std::string& path, const char* command) {
  auto on = Matcher(path);
  host::client::View view;
  return SelectBank(*on, &view, "TDBANK") == "0" && Ok(view.Put("BATCHTYPE", "1")) &&
         Ok(view.Put("CREATEKEY", "0")) && Ok(view.Put("CREATEORD", "1")) &&
         Ok(view.Put("PROCESSCMD", command)) && view.Run(QM_OP_PROCESS).status == 0;
}

// Command 6 over 40 lines killed before many of its writes: the batch, its
// entries and the lines' marks are all there, or none of them.
TEST(StatementBatchGeneration, KilledAtAnyWriteKeepsAllOrNothing) {
  constexpr int kLines = 40;
  const MatchingCompany company;
  company.Script("");
  MakeStatementLines(company, kLines, false);
  const std::string& path = company.path();
  const auto read = [](const std::string& p) {
    return StoredValues(p, {R"(SELECT COUNT(*) FROM "QMBCTL")", R"(SELECT COUNT(*) FROM "QMBTHD")",
                            R"(SELECT COUNT(*) FROM "QMBTDT")",
                            R"(SELECT COUNT(*) FROM "QMRIMP" WHERE "SWFORBATCH" = 2)"});
  };
  const std::vector<std::int64_t> before = read(path);
  ASSERT_EQ(before, (std::vector<std::int64_t>{0, 0, 0, 0}));
  const host::testing::CompanySnapshot image(path);
  const auto work = [&] { return RunCommand(path, "6"); };
  const int writes = host::testing::CountWrites(work);
  const std::vector<std::int64_t> after = read(path);
  ASSERT_EQ(after, (std::vector<std::int64_t>{1, kLines, kLines, kLines}));
  KillAtWrites(path, image, writes, work, read, before, after);
}

// Command 7 over 40 linked lines killed before many of its writes: the
// transactions, links, history, history number and balances all change, or
// none of them.
TEST(StatementReconciliationPosting, KilledAtAnyWriteKeepsAllOrNothing) {
  constexpr int kLines = 40;
  const MatchingCompany company;
  company.Script("");
  MakeStatementLines(company, kLines, true);
  const std::string& path = company.path();
  const auto read = [](const std::string& p) {
    const std::string bank = kTdBank;
    return StoredValues(
        p, {R"(SELECT COUNT(*) FROM "QMRIMP" WHERE "SWPOSTTOQM" = 1)",
            R"(SELECT COUNT(*) FROM "QMTRHD" WHERE "RECONCILED" = 1)",
            R"(SELECT COUNT(*) FROM "QMTRZQ")", R"(SELECT COUNT(*) FROM "QMRIMPHH")",
            R"(SELECT COUNT(*) FROM "QMRIMPHD")", R"(SELECT "ZQNHISTSEQ")" + bank,
            R"(SELECT "PLINPREV")" + bank, R"(SELECT "BALBANK")" + bank});
  };
  const std::vector<std::int64_t> before = read(path);
  const host::testing::CompanySnapshot image(path);
  const auto work = [&] { return RunCommand(path, "7"); };
  const int writes = host::testing::CountWrites(work);
  std::vector<std::int64_t> after = read(path);
  ASSERT_EQ(after[0], kLines);
  ASSERT_EQ(after[3], 1);
  ASSERT_EQ(after[6] - before[6], kLines * 1000) << "PLINPREV took the lines";
  KillAtWrites(path, image, writes, work, read, before, after);
}

// A meter that holds up the run that opens it with `caption`: it tells the
// other process through `ready` and waits for a byte on `go`.
class PausingMeter final : public host::meter::Meter {
 public:
  PausingMeter(std::string caption, int ready, int go)
      : caption_(std::move(caption)), ready_(ready), go_(go) {}
  bool Open(std::string_view caption, std::uint16_t, std::uint16_t) override {
    if (caption.substr(0, caption_.size()) == caption_) {
      char byte = 1;
      (void)!::write(ready_, &byte, 1);
      (void)!::read(go_, &byte, 1);
    }
    return true;
  }
  void Close() override {}
  void SetPosition(int) override {}
  void SetText(std::string_view) override {}
  int Refresh() override { return 0; }

 private:
  std::string caption_;
  int ready_, go_;
};

// Command 7 posts TDBANK's reconciliation in one process; while it posts
// (it gave the bank up for the posting), a second process takes the bank,
// and once the posting is committed imports a statement into it. The bank
// keeps the reconciled total the posting wrote, beside the import's own
// lines; the poster answers that it posted and that the bank was taken.
TEST(StatementReconciliationPosting, AnImportBesideThePostingKeepsTheReconciledTotal) {
  constexpr int kLines = 5, kImported = 3;
  const MatchingCompany company;
  company.Script("");
  const std::string file = ImportSetup(company, 0, kImported);
  MakeStatementLines(company, kLines, true);
  const std::string& path = company.path();
  const auto totals = [&] {
    const std::string bank = kTdBank;
    return StoredValues(path, {R"(SELECT "PLINPREV")" + bank, R"(SELECT COUNT(*) FROM "QMRIMP")",
                               R"(SELECT COUNT(*) FROM "QMRIMPHH")"});
  };
  const std::vector<std::int64_t> before = totals();
  int ready[2], go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  const pid_t poster = ::fork();
  ASSERT_GE(poster, 0);
  if (poster == 0) {
    auto on = host::testing::SignOnTo(path, "ADMIN", true, [&] {
      return std::make_unique<PausingMeter>("Posting the Reconciliation", ready[1], go[0]);
    });
    host::client::View view;
    if (SelectBank(*on, &view, "TDBANK") != "0" || !Ok(view.Put("PROCESSCMD", "7"))) ::_exit(3);
    const host::client::Outcome run = view.Run(QM_OP_PROCESS);
    const bool told = std::any_of(run.messages.begin(), run.messages.end(),
                                  [](const auto& m) { return m.number == 39405; });
    ::_exit(run.status != 0 ? 2 : told ? 0 : 1);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the posting began";
  auto on = Matcher(path);
  host::client::View view;
  EXPECT_EQ(SelectBank(*on, &view, "TDBANK"), "0") << "the posting gave the bank up";
  ASSERT_EQ(::write(go[1], &byte, 1), 1);
  int status = -1;
  ASSERT_EQ(::waitpid(poster, &status, 0), poster);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the poster posted and was told the bank was taken: " << status;
  const std::vector<std::int64_t> posted = totals();
  ASSERT_EQ(posted[0] - before[0], kLines * 1000) << "PLINPREV took the lines";
  ASSERT_EQ(posted[2], 1);
  ASSERT_TRUE(Ok(view.Put("DFAULTCODE", "RS3")) && Ok(view.Put("IMPORTFILE", file)) &&
              Ok(view.Put("COUNTER", "0")) && Ok(view.Put("PROCESSCMD", "15")));
  EXPECT_EQ(view.Run(QM_OP_PROCESS).status, 0);
  const std::vector<std::int64_t> after = totals();
  EXPECT_EQ(after[0], posted[0]) << "the import kept the reconciled total";
  EXPECT_EQ(after[1], posted[1] + kImported);
  for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
}

// ---- Several machines on one server ----
//
// Processes of their own reach the company on the test cluster over TCP,
// each signed on as from a machine of its own; what each was told comes
// back in a file, and the rows are read afterwards by SQL on the server.

// An outcome as one line: its status, then each message's number and text.
std::string Told(const host::client::Outcome& o) {
  std::string line = std::to_string(o.status);
  for (const auto& m : o.messages) line += " | " + std::to_string(m.number) + " " + m.text;
  return line;
}

void Await(int fd) {
  char byte = 0;
  (void)!::read(fd, &byte, 1);
}
void Signal(int fd, int count = 1) {
  for (int i = 0; i < count; ++i) (void)!::write(fd, "g", 1);
}

// `work` in a child process, which ends with its answer (1 when a check in
// it failed); its pid.
pid_t Machine(const std::function<int()>& work) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int answer = work();
    std::_Exit(testing::Test::HasFailure() ? 1 : answer);
  }
  return pid;
}
int Ended(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::vector<std::string> FileLines(const std::string& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Rows of `sql` on the company at `uri` (failing the test when the query
// fails); TDBANK's code is the parameter of each "?".
host::db::TextRows ServerRows(const std::string& uri, const std::string& sql) {
  std::vector<host::db::SqlValue> params;
  for (char c : sql)
    if (c == '?') params.push_back(host::db::SqlBytes("TDBANK      "));
  std::string error;
  host::db::TextRows rows = host::testing::RowsOn(uri, sql, params, &error);
  EXPECT_EQ(error, "") << sql;
  return rows;
}
std::int64_t ServerValue(const std::string& uri, const std::string& sql) {
  const host::db::TextRows rows = ServerRows(uri, sql);
  return rows.empty() || rows[0].empty() || rows[0][0].empty() ? -1 : std::stoll(rows[0][0]);
}

// TDBANK's statement totals and line counter.
struct BankTotals {
  std::int64_t imported = 0, matched = 0, previous = 0, counter = 0;
};
BankTotals TdBankTotals(const std::string& uri) {
  const host::db::TextRows rows = ServerRows(
      uri, R"(SELECT "PLINIMP", "PLINMATCH", "PLINPREV", "PLINUNIQ" FROM "QMBANK"
              WHERE "BANKCODE" = ?)");
  if (rows.size() != 1) return {-1, -1, -1, -1};
  return {std::stoll(rows[0][0]), std::stoll(rows[0][1]), std::stoll(rows[0][2]),
          std::stoll(rows[0][3])};
}

// A statement file of the CSV format 301: one CHQ credit of 2026-03-05 for
// each (reference, amount).
std::string StatementFile(const std::string& path,
                          const std::vector<std::pair<std::string, std::string>>& lines) {
  std::ofstream out(path);
  out << "Date,Reference,Description,Debit,Credit,Code\n";
  for (const auto& [reference, amount] : lines)
    out << "2026-03-05," << reference << ",Line " << reference << ",," << amount << ",CHQ\n";
  return path;
}

// Command 15 of `file` into the bank the view holds: puts and the run.
host::client::Outcome ImportInto(host::client::View& view, const std::string& file) {
  for (const auto& [field, value] : {std::pair<const char*, std::string>{"DFAULTCODE", "RS3"},
                                     {"IMPORTFILE", file},
                                     {"COUNTER", "0"},
                                     {"PROCESSCMD", "15"}})
    if (host::client::Outcome put = view.Put(field, value); !put.ok()) return put;
  return view.Run(QM_OP_PROCESS);
}

// Two importers (ADMIN and CLERK) on two machines import their statements
// into TDBANK at the same moment. Exactly one holds the bank; the other is told that the
// bank is in use, naming it, and its import is refused with nothing
// written; it takes the bank once the first is done and imports. Each
// line is there once with its amount, every cheque matched by one line,
// each unmatched line drew an entry number of its own, and the bank's
// totals and line counter moved by exactly the two statements.
TEST(SeveralMachines, TwoImportersIntoOneBank) {
  if (!host::testing::RunHasTestCluster())
    GTEST_SKIP() << "test skipped because the run is on SQLite";
  constexpr int kCheques = 10, kOthers = 10;
  const MatchingCompany company;
  company.Script("");
  ImportSetup(company, 2 * kCheques, 0);
  NumberCheques(company);
  // Importer k's statement: its cheques (C00001.., C00011..) and lines of
  // its own amounts, which match no transaction.
  // The statements lie in a folder of their own: on a server run the
  // company has no folder.
  const host::testing::TempDir statements("qm-machines");
  const std::string folder = statements.path().string();
  std::vector<std::string> files;
  host::db::TextRows expected;
  std::int64_t total = 0;
  for (int k = 0; k < 2; ++k) {
    std::vector<std::pair<std::string, std::string>> lines;
    char reference[16], amount[16];
    for (int i = 1; i <= kCheques; ++i) {
      std::snprintf(reference, sizeof reference, "C%05d", k * kCheques + i);
      lines.emplace_back(reference, "1.00");
    }
    for (int i = 1; i <= kOthers; ++i) {
      std::snprintf(reference, sizeof reference, "%c%04d", 'A' + k, i);
      std::snprintf(amount, sizeof amount, "%d.%02d", 2 + k, i);
      lines.emplace_back(reference, amount);
    }
    for (const auto& [r, a] : lines) {
      const std::int64_t thousandths = std::llround(std::stod(a) * 1000);
      total += thousandths;
      expected.push_back({r, std::to_string(thousandths), r[0] == 'C' ? "0" : "5"});
    }
    files.push_back(StatementFile(folder + "/statement" + std::to_string(k) + ".csv", lines));
  }
  std::sort(expected.begin(), expected.end());
  const host::testing::ServerCompany server(company.path());
  const std::string& uri = server.uri();
  const BankTotals before = TdBankTotals(uri);

  // Two go signals of their own: with one pipe, the first importer to be
  // ready could read the second's start and leave it waiting for good.
  int go[2], go_import[2], ready[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(go_import), 0);
  ASSERT_EQ(::pipe(ready), 0);
  std::vector<pid_t> importers;
  std::vector<std::string> reports;
  for (int k = 0; k < 2; ++k) {
    reports.push_back(folder + "/importer" + std::to_string(k));
    importers.push_back(Machine([&, k] {
      std::ofstream report(reports[k]);
      auto on = Matcher(uri, nullptr, k == 0 ? "ADMIN" : "CLERK");
      host::client::View view;
      if (!Ok(on->client.Open("QM0096", &view))) return 2;
      Await(go[0]);
      const host::client::Outcome put = view.Put("BANKCODE", "TDBANK");
      std::string locked, count;
      view.Get("SWBKLOCKED", &locked);
      report << "bank " << locked << " " << Told(put) << std::endl;
      Signal(ready[1]);
      Await(go_import[0]);
      host::client::Outcome run = ImportInto(view, files[k]);
      view.Get("IMPRECCNT", &count);
      report << "import " << count << " " << Told(run) << std::endl;
      // Refused: the bank is taken again once the other is done with it.
      for (int wait = 0; run.status != 0 && wait < 1000; ++wait) {
        ::usleep(10'000);
        if (!Ok(view.Put("BANKCODE", "TDBANK")) || !Ok(view.Get("SWBKLOCKED", &locked)) ||
            locked != "0")
          continue;
        run = ImportInto(view, files[k]);
        view.Get("IMPRECCNT", &count);
        report << "again " << count << " " << Told(run) << std::endl;
      }
      view.Close();
      return run.status == 0 ? 0 : 3;
    }));
  }
  Signal(go[1], 2);
  Await(ready[0]);
  Await(ready[0]);
  Signal(go_import[1], 2);
  for (const pid_t pid : importers) EXPECT_EQ(Ended(pid), 0);
  for (int fd : {go[0], go[1], go_import[0], go_import[1], ready[0], ready[1]}) ::close(fd);

  // One held the bank and imported at once; the other was told, naming the
  // bank, and imported afterwards.
  std::vector<std::vector<std::string>> told = {FileLines(reports[0]), FileLines(reports[1])};
  const int first = !told[0].empty() && told[0][0].starts_with("bank 0 ") ? 0 : 1;
  const std::string busy = " | 38385 Bank TDBANK is in use by another user.";
  const std::string imported =
      "20 0 | 39404 The statement file was imported: 20 lines read, 0 refused, 0 warned.";
  EXPECT_EQ(told[first], (std::vector<std::string>{"bank 0 0", "import " + imported}));
  ASSERT_GE(told[1 - first].size(), 3u) << testing::PrintToString(told);
  EXPECT_EQ(told[1 - first][0], "bank 1 0" + busy);
  EXPECT_EQ(told[1 - first][1], "import 0 1000" + busy);
  EXPECT_EQ(told[1 - first].back(), "again " + imported);

  // By SQL: every line once with its amount; each cheque matched by its
  // own line, and each other line drew an entry number of its own.
  EXPECT_EQ(ServerRows(uri, R"(SELECT TRIM(convert_from("REFERENCE", 'LATIN1')), "AMOUNT",
                                      "IMPSTATUS" FROM "QMRIMP" WHERE "BANKCODE" = ?
                               ORDER BY 1)"),
            expected);
  // The lines' counters: each its own, from past the bank's counter on; each
  // import starts one past the counter the bank holds.
  const BankTotals after = TdBankTotals(uri);
  EXPECT_EQ(ServerRows(uri, R"(SELECT COUNT(DISTINCT "COUNTER"), MIN("COUNTER"), MAX("COUNTER")
                               FROM "QMRIMP")"),
            (host::db::TextRows{{std::to_string(2 * (kCheques + kOthers)),
                                 std::to_string(before.counter + 1),
                                 std::to_string(after.counter - 1)}}));
  EXPECT_EQ(after.counter - before.counter, 2 * (kCheques + kOthers) + 2);
  EXPECT_EQ(ServerValue(uri, R"(SELECT COUNT(*) FROM "QMTRHD" WHERE "SWPLIN" > 0)"),
            2 * kCheques);
  EXPECT_EQ(ServerRows(uri, R"(SELECT COUNT(DISTINCT "NEXTNUMBER"),
                                      MIN(CAST(convert_from("NEXTNUMBER", 'LATIN1') AS INTEGER)),
                                      MAX(CAST(convert_from("NEXTNUMBER", 'LATIN1') AS INTEGER))
                               FROM "QMRIMP" WHERE "IMPSTATUS" <> 0)"),
            (host::db::TextRows{{std::to_string(2 * kOthers), "1", std::to_string(2 * kOthers)}}));
  EXPECT_EQ(ServerValue(uri, R"(SELECT CAST(convert_from("NEXTNUMBER", 'LATIN1') AS INTEGER)
                                FROM "QMZQDF" WHERE "CATEGORY" = convert_to('FEES        ', 'LATIN1')
                                AND "UNIQUIFIER" = 10)"),
            2 * kOthers + 1);
  EXPECT_EQ(after.imported - before.imported, total);
  EXPECT_EQ(after.matched - before.matched, 2 * kCheques * 1000);
  EXPECT_EQ(after.previous, before.previous);
}

// A reconciliation posting on one machine and an import on another, into
// one bank: the posting gives the bank up while it posts, the importer
// takes it and imports at once, its write meeting the posting's on the
// server. Both are done: the poster is told that the bank was taken while
// it posted; the bank keeps the posting's reconciled total and history
// beside the import's lines and imported total.
TEST(SeveralMachines, AReconciliationPostingBesideAnImport) {
  if (!host::testing::RunHasTestCluster())
    GTEST_SKIP() << "test skipped because the run is on SQLite";
  constexpr int kLines = 20, kImported = 10;
  const MatchingCompany company;
  company.Script("");
  ImportSetup(company, 0, 0);
  MakeStatementLines(company, kLines, true);
  std::vector<std::pair<std::string, std::string>> lines;
  std::int64_t total = 0;
  for (int i = 1; i <= kImported; ++i) {
    lines.emplace_back("S" + std::to_string(i), "2." + std::to_string(10 + i));
    total += 2000 + 10 * (10 + i);
  }
  // The statements lie in a folder of their own: on a server run the
  // company has no folder.
  const host::testing::TempDir statements("qm-machines");
  const std::string folder = statements.path().string();
  const std::string file = StatementFile(folder + "/import.csv", lines);
  const host::testing::ServerCompany server(company.path());
  const std::string& uri = server.uri();
  const BankTotals before = TdBankTotals(uri);
  const std::int64_t lines_before = ServerValue(uri, R"(SELECT COUNT(*) FROM "QMRIMP")");

  int ready[2], go[2], end[2];
  for (int* p : {ready, go, end}) ASSERT_EQ(::pipe(p), 0);
  const std::string poster_report = folder + "/poster", importer_report = folder + "/importer";
  const pid_t poster = Machine([&] {
    std::ofstream report(poster_report);
    auto on = host::testing::SignOnTo(uri, "ADMIN", true, [&] {
      return std::make_unique<PausingMeter>("Posting the Reconciliation", ready[1], go[0]);
    });
    host::client::View view;
    if (SelectBank(*on, &view, "TDBANK") != "0" || !Ok(view.Put("PROCESSCMD", "7"))) return 2;
    report << "post " << Told(view.Run(QM_OP_PROCESS)) << std::endl;
    return 0;
  });
  const pid_t importer = Machine([&] {
    std::ofstream report(importer_report);
    auto on = Matcher(uri);
    Await(ready[0]);  // the posting began: it gave the bank up
    host::client::View view;
    report << "bank " << SelectBank(*on, &view, "TDBANK") << std::endl;
    Signal(go[1]);
    const host::client::Outcome run = ImportInto(view, file);
    std::string count;
    view.Get("IMPRECCNT", &count);
    report << "import " << count << " " << Told(run) << std::endl;
    Await(end[0]);  // the bank held until the poster is done
    return 0;
  });
  EXPECT_EQ(Ended(poster), 0);
  Signal(end[1]);
  EXPECT_EQ(Ended(importer), 0);
  for (int* p : {ready, go, end}) ::close(p[0]), ::close(p[1]);

  EXPECT_EQ(FileLines(poster_report),
            (std::vector<std::string>{
                "post 0 | 38418 The statement import was moved to history. | 38395 The "
                "reconciliation was posted. | 38385 Bank TDBANK is in use by another user. | "
                "39405 The reconciliation of bank TDBANK was posted. Another user took the bank "
                "while it was posted: it is shown read only here."}));
  EXPECT_EQ(FileLines(importer_report),
            (std::vector<std::string>{"bank 0", "import " + std::to_string(kImported) +
                                                    " 0 | 39404 The statement file was imported: " +
                                                    std::to_string(kImported) +
                                                    " lines read, 0 refused, 0 warned."}));
  const BankTotals after = TdBankTotals(uri);
  EXPECT_EQ(after.previous - before.previous, kLines * 1000) << "the reconciled total kept";
  EXPECT_EQ(after.imported - before.imported, total);
  EXPECT_EQ(after.counter - before.counter, kImported + 1);
  EXPECT_EQ(ServerValue(uri, R"(SELECT COUNT(*) FROM "QMRIMP")"), lines_before + kImported);
  EXPECT_EQ(ServerValue(uri, R"(SELECT COUNT(*) FROM "QMRIMP" WHERE "SWPOSTTOQM" = 1)"), kLines);
  EXPECT_EQ(ServerValue(uri, R"(SELECT COUNT(*) FROM "QMTRHD" WHERE "RECONCILED" = 1)"), kLines);
  EXPECT_EQ(ServerValue(uri, R"(SELECT COUNT(*) FROM "QMRIMPHH")"), 1);
  EXPECT_EQ(ServerValue(uri, R"(SELECT COUNT(*) FROM "QMRIMPHD")"), kLines);
}

// Two sessions post one bank: the one that does not hold it is refused
// with 38385 and posts nothing.
TEST(StatementReconciliationPosting, SecondPostingOfABankIsRefused) {
  const MatchingCompany company;
  company.Script("");
  MakeStatementLines(company, 3, true);
  auto holder = Matcher(company.path());
  host::client::View held;
  ASSERT_EQ(SelectBank(*holder, &held, "TDBANK"), "0");
  auto other = Matcher(company.path());
  host::client::View view;
  ASSERT_EQ(SelectBank(*other, &view, "TDBANK"), "1");
  ASSERT_TRUE(Ok(view.Put("PROCESSCMD", "7")));
  const host::client::Outcome run = view.Run(QM_OP_PROCESS);
  EXPECT_EQ(run.status, 1000);
  EXPECT_TRUE(std::any_of(run.messages.begin(), run.messages.end(),
                          [](const auto& m) { return m.number == 38385; }));
  EXPECT_EQ(StoredValues(company.path(), {R"(SELECT COUNT(*) FROM "QMRIMPHH")"})[0], 0);
}

// Generation while another process holds the reversal, the adjustment or
// the statement batch generation marker: 9006, 9007 or 9005 and nothing
// written; once the holder is gone, the same lines become their batch.
TEST(StatementBatchGeneration, AnotherProcessGeneratingHoldsTheRunOff) {
  const struct {
    const char* marker;
    int status;
  } markers[] = {{"SAMLTDQMREVBTCHGEN", 9006}, {"SAMLTDQMADJBTCHGEN", 9007},
                 {"SAMLTDQMPLINBTCHGEN", 9005}};
  const auto read = [](const std::string& p) {
    return StoredValues(p, {R"(SELECT COUNT(*) FROM "QMBCTL")", R"(SELECT COUNT(*) FROM "QMBTHD")",
                            R"(SELECT COUNT(*) FROM "QMRIMP" WHERE "SWFORBATCH" = 2)"});
  };
  for (const auto& m : markers) {
    SCOPED_TRACE(m.marker);
    const MatchingCompany company;
    company.Script("");
    MakeStatementLines(company, 3, false);
    const std::string marker = m.marker;
    const pid_t holder = HoldInAnotherProcess(company.path(), [&](host::testing::SignedOn& on) {
      return on.on->session().locks()->Lock(marker) == 0;
    });
    ASSERT_GT(holder, 0);
    {
      auto on = Matcher(company.path());
      host::client::View view;
      ASSERT_EQ(SelectBank(*on, &view, "TDBANK"), "0");
      ASSERT_TRUE(Ok(view.Put("BATCHTYPE", "1")) && Ok(view.Put("PROCESSCMD", "6")));
      EXPECT_EQ(view.Run(QM_OP_PROCESS).status, m.status);
    }
    EXPECT_EQ(read(company.path()), (std::vector<std::int64_t>{0, 0, 0}));
    KillHolder(holder);
    EXPECT_TRUE(RunCommand(company.path(), "6"));
    EXPECT_EQ(read(company.path()), (std::vector<std::int64_t>{1, 3, 3}));
  }
}

// Two processes post one bank: while the first holds it, the second is
// refused with 38385 and posts nothing; once the first is gone it posts.
TEST(StatementReconciliationPosting, AnotherProcessHoldingTheBankRefusesThePosting) {
  const MatchingCompany company;
  company.Script("");
  MakeStatementLines(company, 3, true);
  const pid_t holder = HoldInAnotherProcess(company.path(), HoldTdBank);
  ASSERT_GT(holder, 0);
  const auto history = [&] {
    return StoredValues(company.path(), {R"(SELECT COUNT(*) FROM "QMRIMPHH")",
                                         R"(SELECT COUNT(*) FROM "QMTRZQ")"});
  };
  {
    auto on = Matcher(company.path());
    host::client::View view;
    ASSERT_EQ(SelectBank(*on, &view, "TDBANK"), "1");
    ASSERT_TRUE(Ok(view.Put("PROCESSCMD", "7")));
    const host::client::Outcome run = view.Run(QM_OP_PROCESS);
    EXPECT_EQ(run.status, 1000);
    EXPECT_TRUE(std::any_of(run.messages.begin(), run.messages.end(),
                            [](const auto& m) { return m.number == 38385; }));
  }
  EXPECT_EQ(history(), (std::vector<std::int64_t>{0, 0}));
  KillHolder(holder);
  EXPECT_TRUE(RunCommand(company.path(), "7"));
  EXPECT_EQ(history(), (std::vector<std::int64_t>{1, 3}));
}

// A bank whose code holds a quote and a backslash (a copy of TDBANK):
// command 6 makes its batch of its own selected line, command 7 posts its
// own linked line; TDBANK's lines of both kinds are left as they were.
TEST(StatementReconciliationPosting, ABankCodeWithAQuoteTakesOnlyItsOwnLines) {
  const MatchingCompany company;
  std::string script =
      "create QM0057\ncreate QM0065\ncreate QM0066\ncreate QM0071\n"
      "put b BANKCODE TDBANK\nread b\nput b 999999997 10\nput b BANKCODE \"Q\\\"B\\\\K\"\n"
      "insert b\nexpect 0\npost b\nexpect 0\n"
      "open l QM0042\nput l 999999997 3\nopen t QM0018\nput t 999999997 10\n";
  int counter = 500;
  for (const char* bank : {"TDBANK", "\"Q\\\"B\\\\K\""}) {
    const std::string n = std::to_string(++counter), m = std::to_string(++counter);
    script += std::string("init l\nput l PERIOD 03\nput l FISCYR 2026\nput l BANKCODE ") + bank +
              "\nput l DATE 20260305\nput l REFERENCE S" + n + "\nput l COUNTER " + n +
              "\nput l AMOUNT 1.000\nput l IMPSTATUS 5\nput l SWFORBATCH 1\n"
              "put l IENTRYTYPE 0\nput l ACCTID 6100\nput l SRCECODE RC\ninsert l\nexpect 0\n"
              "init l\nput l PERIOD 03\nput l FISCYR 2026\nput l BANKCODE " + bank +
              "\nput l DATE 20260305\nput l REFERENCE M" + m + "\nput l COUNTER " + m +
              "\nput l AMOUNT 2.000\nput l IMPSTATUS 0\nput l UNIQUIFIER " + m +
              "\ninsert l\nexpect 0\n"
              "init t\nput t BANKCODE " + bank + "\nput t REFERENCE \"        T" + m +
              "\"\nput t UNIQUIFIER " + m + "\nput t DATE 20260305\nput t POSTSEQ 5\n"
              "put t BANKAMOUNT 2.000\nput t PLINUNIQ " + m + "\ninsert t\nexpect 0\n";
  }
  company.Script(script);
  const std::string odd = "Q\"B\\K";
  for (const char* command : {"6", "7"}) {
    SCOPED_TRACE(command);
    auto on = Matcher(company.path());
    host::client::View view;
    ASSERT_EQ(SelectBank(*on, &view, odd), "0");
    ASSERT_TRUE(Ok(view.Put("BATCHTYPE", "1")) && Ok(view.Put("CREATEKEY", "0")) &&
                Ok(view.Put("CREATEORD", "1")) && Ok(view.Put("PROCESSCMD", command)));
    EXPECT_EQ(view.Run(QM_OP_PROCESS).status, 0);
  }
  const auto rows = [&](const char* what) {
    std::unique_ptr<host::db::Database> db;
    std::vector<std::string> out;
    if (host::db::Database::Open(company.path(), &db) != 0) return out;
    host::db::TextRows rows;
    if (host::db::QueryText(*db, what, {}, &rows) != 0) return out;
    // A row's columns one after the other: its texts and separators.
    for (const std::vector<std::string>& row : rows) {
      std::string text;
      for (const std::string& column : row) text += column;
      out.push_back(std::move(text));
    }
    return out;
  };
  EXPECT_EQ(rows(R"(SELECT TRIM("BANKCODE", ' '), '|', TRIM("REFERENCE", ' '), '|',
                    "SWFORBATCH", '|', "SWPOSTTOQM" FROM "QMRIMP" ORDER BY "COUNTER")"),
            (std::vector<std::string>{"TDBANK|S501|1|0", "TDBANK|M502|0|0",
                                      "Q\"B\\K|S503|2|0", "Q\"B\\K|M504|0|1"}));
  EXPECT_EQ(rows(R"(SELECT TRIM("BANKCODE", ' ') FROM "QMBCTL")"),
            std::vector<std::string>{"Q\"B\\K"});
  EXPECT_EQ(rows(R"(SELECT TRIM("BANKCODE", ' '), '|', "UNIQUIFIER" FROM "QMTRZQ")"),
            std::vector<std::string>{"Q\"B\\K|504"});
}

// A user without the right to lock reconciled transactions cannot ask the
// posting to lock them.
TEST(StatementReconciliationPosting, LockingNeedsTheLockRight) {
  const MatchingCompany company;
  company.Script("");
  auto on = host::testing::SignOnTo(company.path(), "CLERK", true,
                                    host::meter::ScriptedMeterFactory(
                                        std::make_shared<host::meter::MeterScript>()));
  host::client::View view;
  ASSERT_TRUE(Ok(on->client.Open("QM0096", &view)));
  const host::client::Outcome put = view.Put("SWLCKTRNS", "1");
  EXPECT_FALSE(Ok(put));
  EXPECT_TRUE(std::any_of(put.messages.begin(), put.messages.end(),
                          [](const auto& m) { return m.number == 39450; }));
  EXPECT_TRUE(Ok(view.Put("SWLCKTRNS", "0")));
}

// The sample company's statement taken to the end, as `qm run` runs the
// sample scripts: the batch made and posted, the statement imported, a
// batch generated for the bank charge and posted, the reconciliation posted
// (history, links, the bank's balances and every transaction reconciled).
TEST(StatementReconciliationPosting, SampleStatementIsReconciledEndToEnd) {
  host::testing::TempDir dir("qm-sample-reconcile");
  const std::string company = (dir / "demo.db").string();
  const std::string qm = ShellQuote(QM_PROGRAM);
  ::unsetenv("QM_COMPANY");
  ::unsetenv("QM_VIEW_REGISTRY");
  ASSERT_EQ(Shell(qm + " company create " + ShellQuote(company) + " --sample").exit, 0);
  std::string output;
  for (const char* script : {"setup", "batch", "post", "statement", "reconcile"}) {
    const auto run = Shell("cd " + ShellQuote(QM_SOURCE_DIR) + " && " + qm + " run " +
                           "modules/sample/" + script + ".qms --company " + ShellQuote(company) +
                           " --user ADMIN --brief");
    ASSERT_EQ(run.exit, 0) << script << "\n" << run.output;
    output = run.output;
  }
  for (const char* line :
       {"p.BATCHID = 000002\n", "p.INVALIDREC = 0\n", "c.TEXTDESC = Pairline Batch\n",
        "r.REFERENCE = Bank charge\nr.IMPSTATUS = 0\n", "message QM 38418:",
        "message QM 38395:", "z.REFERENCE = 1001\nz.AMOUNT = 250.000\n",
        "z.REFERENCE = Bank charge\n", "hh.SEQUENCENO = 1\nhh.PLINPREV = 162.500\n",
        "k.BALBANK = 162.500\nk.PLINPREV = 162.500\nk.ZQNHISTSEQ = 2\n",
        "t.REFERENCE =  Bank charge\nt.RECONCILED = 1\n"})
    EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
  EXPECT_EQ(output.find("RECONCILED = 0"), std::string::npos) << output;
}

}  // namespace
}  // namespace qm::matching
