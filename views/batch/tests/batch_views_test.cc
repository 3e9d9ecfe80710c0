// The batch views as users drive them: the view scripts of control/ run
// through the qm program on one sample company set up by
// modules/sample/setup.qms, each as its user, some with a stand-in view
// library (doubles/) and some while this process holds a named resource
// that another session would hold (a batch generation's marker, a batch's
// lock), which the script runner alone cannot arrange.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "framework/resource_locks.h"
#include "host/client/client.h"
#include "host/core/decimal.h"
#include "host/core/status.h"
#include "host/db/company_address.h"
#include "host/db/database.h"
#include "host/db/query.h"
#include "host/db/sql_access.h"
#include "host/meter/scripted_meter.h"
#include "host/runtime/links.h"
#include "host/services/lock_table.h"
#include "host/services/session.h"
#include "host/signon/sign_on.h"
#include "host/testing/company.h"
#include "host/testing/company_template.h"
#include "host/testing/killed_writer.h"
#include "host/testing/server_company.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"
#include "views/shared/sealed_values.h"

namespace qm::batch {
namespace {

using host::testing::Shell;
using host::testing::ShellQuote;

constexpr const char* kDate = "2026-03-02";

// A sample company set up through the setup views, in a private directory:
// a copy of one made so once per build.
class SetUpCompany {
 public:
  // `eft`: the company also has the EFT application (the sample's
  // applications and YP). `rates`: dated rates the company has besides the
  // sample's (rows of its [host:rates] section). `more_rows`: further rows of
  // the sample's sections, each after its section's heading and column lines.
  explicit SetUpCompany(bool eft = false, const std::string& rates = "",
                        const std::vector<std::pair<std::string, std::string>>& more_rows = {}) {
    ::unsetenv("QM_COMPANY");
    ::unsetenv("QM_VIEW_REGISTRY");
    const std::string source_sample = std::string(QM_SOURCE_DIR) + "/modules/sample/sample.tsv";
    const std::string setup_script = std::string(QM_SOURCE_DIR) + "/modules/sample/setup.qms";
    const auto make = [&](const std::string& path, std::string* error) -> host::Status {
      std::string sample = " --sample";
      if (eft || !rates.empty() || !more_rows.empty()) {
        std::ifstream in(source_sample);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto add_after = [&text](const std::string& section, const std::string& rows) {
          const std::size_t at = text.find(section);
          EXPECT_NE(at, std::string::npos) << section;
          if (at != std::string::npos) text.insert(at + section.size(), rows);
        };
        if (eft) add_after("[host:applications]\ncode\tversion\n", "YP\t67A\n");
        if (!rates.empty())
          add_after("[host:rates]\nhome\tratetype\tsource\tdate\trate\tspread\n", rates);
        for (const auto& [section, lines] : more_rows) add_after(section, lines);
        const std::string file = (dir_ / "sample.tsv").string();
        std::ofstream(file) << text;
        sample = " --sample-file " + ShellQuote(file);
      }
      auto run = Shell(qm_ + " company create " + ShellQuote(path) + sample);
      if (run.exit == 0) run = RunOn(path, setup_script, "ADMIN");
      if (run.exit == 0) return 0;
      *error = run.output;
      return host::status::kHostFailure;
    };
    // Each variant is made once per build and copied for each test
    // (host/testing/company_template.h).
    std::string varied = rates;
    for (const auto& [section, lines] : more_rows) varied += section + lines;
    const std::string variant =
        varied.empty() ? "" : "-rates" + std::to_string(std::hash<std::string>()(varied) % 1000000);
    const std::string name = std::string("batch-setup") + (eft ? "-eft" : "") + variant;
    const std::string built_sample =
        (std::filesystem::path(QM_PROGRAM).parent_path().parent_path() / "sample").string();
    std::string error;
    EXPECT_EQ(host::testing::Templated(name, make,
                                       {QM_PROGRAM, built_sample, source_sample, setup_script})(
                  path_, &error),
              0)
        << error;
  }

  // Runs the script file as `user`, with the stand-in libraries of
  // `registry_lines` (may be empty) registered.
  host::testing::ShellResult Run(const std::string& script, const std::string& user,
                                 const std::string& registry_lines = "") const {
    return RunOn(path_, script, user, registry_lines);
  }
  host::testing::ShellResult RunOn(const std::string& path, const std::string& script,
                                   const std::string& user,
                                   const std::string& registry_lines = "") const {
    std::string environment;
    if (!registry_lines.empty()) {
      const std::string registry = (dir_ / "doubles.registry").string();
      std::ofstream(registry) << registry_lines;
      environment = "QM_VIEW_REGISTRY=" + ShellQuote(registry) + " ";
    }
    return Shell(environment + qm_ + " run " + ShellQuote(script) + " --company " +
                 ShellQuote(path) + " --user " + user + " --date " + kDate);
  }

  // Runs a script of the tests' folder ("control/numbering").
  void Step(const std::string& name, const std::string& user,
            const std::string& registry_lines = "") const {
    const auto run = Run(std::string(QM_BATCH_SCRIPTS) + "/" + name + ".qms", user,
                         registry_lines);
    EXPECT_EQ(run.exit, 0) << name << " as " << user << "\n" << run.output;
  }

  // Runs the script text as `user`.
  void Text(const std::string& text, const std::string& user = "ADMIN") const {
    const std::string script = (dir_ / "step.qms").string();
    std::ofstream(script) << text;
    const auto run = Run(script, user);
    EXPECT_EQ(run.exit, 0) << text << "\n" << run.output;
  }

  // Runs the script text as ADMIN in `count` processes at once; the output
  // of each, once all have ended.
  std::vector<std::string> AtOnce(const std::string& text, int count) const {
    const std::string script = (dir_ / "together.qms").string();
    std::ofstream(script) << text;
    std::string command;
    for (int i = 0; i < count; ++i) {
      const std::string out = (dir_ / ("together" + std::to_string(i))).string();
      command += "(" + qm_ + " run " + ShellQuote(script) + " --company " + ShellQuote(path_) +
                 " --date " + kDate + " > " + ShellQuote(out + ".out") + " 2>&1; echo $? > " +
                 ShellQuote(out + ".rc") + ") & ";
    }
    Shell(command + "wait");
    std::vector<std::string> outputs;
    for (int i = 0; i < count; ++i) {
      const std::string out = (dir_ / ("together" + std::to_string(i))).string();
      std::ifstream rc(out + ".rc"), in(out + ".out");
      int exit = -1;
      rc >> exit;
      std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_EQ(exit, 0) << output.substr(output.size() > 2000 ? output.size() - 2000 : 0);
      outputs.push_back(std::move(output));
    }
    return outputs;
  }

  const std::string& Path() const { return path_; }

  // The company file's bytes; on a server, every value of every row of its
  // tables.
  std::string FileBytes() const {
    if (host::db::EngineOf(path_) == host::db::CompanyEngine::kSqlite) {
      std::ifstream file(path_, std::ios::binary);
      return std::string((std::istreambuf_iterator<char>(file)),
                         std::istreambuf_iterator<char>());
    }
    std::string bytes;
    std::unique_ptr<host::db::Database> db;
    std::vector<host::db::SchemaEntry> schema;
    if (host::db::Database::Open(path_, &db) != 0 || host::db::ReadSchema(*db, &schema) != 0)
      return bytes;
    for (const host::db::SchemaEntry& table : schema) {
      host::db::TextRows rows;
      if (table.type != host::db::SchemaEntry::kTable ||
          host::db::QueryText(*db, "SELECT * FROM \"" + table.name + "\"", {}, &rows) != 0)
        continue;
      for (const auto& row : rows)
        for (const std::string& value : row) bytes += value + '\n';
    }
    return bytes;
  }

  // A second session of ADMIN on the company, in this process (on the
  // scripts' date when `dated`).
  std::unique_ptr<host::signon::SignOn> SignOn(bool dated = false) const {
    return AdminOn(path_, dated);
  }
  // The same on the company `company` (a path or a server's URI).
  static std::unique_ptr<host::signon::SignOn> AdminOn(const std::string& company, bool dated) {
    host::signon::SignOnOptions options;
    options.company = company;
    if (dated) host::core::MakeDate(2026, 3, 2, &options.date);
    std::unique_ptr<host::signon::SignOn> on;
    std::string error;
    EXPECT_EQ(host::signon::SignOn::Open(options, &on, &error), 0) << error;
    return on;
  }

 private:
  host::testing::TempDir dir_{"qm-batches"};
  // On a server run, a database of the test server (host/testing/company.h).
  std::string path_ = host::testing::CompanyNameFor((dir_ / "company.db").string());
  std::string qm_ = ShellQuote(QM_PROGRAM);
};

// Holds a named resource of the company for another session while it lives.
class Held {
 public:
  Held(const SetUpCompany& company, std::string_view name) : on_(company.SignOn()) {
    name_ = framework::ResourceName("SAMLTD", name);
    EXPECT_EQ(on_->session().locks()->Lock(name_), 0);
  }
  ~Held() { on_->session().locks()->Unlock(name_); }

 private:
  std::unique_ptr<host::signon::SignOn> on_;
  std::string name_;
};

TEST(BatchControl, NumbersFieldsDepositsAndPeriodDates) {
  for (const char* script :
       {"control/numbering", "control/rules", "control/deposit", "control/period_dates"}) {
    const SetUpCompany company;
    company.Step(script, "ADMIN");
  }
}

TEST(BatchControl, AUserWithoutTheRightSeesOnlyHisOwnBatches) {
  const SetUpCompany company;
  company.Step("control/admin_batch", "ADMIN");
  company.Step("control/clerk_batches", "CLERK");
}

// A bank the user may not use (a password bank without the user's security
// row): its refusal is said once, where the bank is put, and the details
// that every Init and read fill from it never call it missing.
TEST(BatchControl, ABankTheUserMayNotUseIsRefusedOnceAndNeverSaidMissing) {
  const SetUpCompany company;
  company.Text("open b QM0003\nput b BANKCODE USBANK\nread b\nput b SWPWACTIVE 1\n"
               "update b\npost b\nexpect 0\n");
  auto on = host::testing::SignOnTo(company.Path(), "CLERK");
  host::client::View c;
  ASSERT_TRUE(on->client.Open("QM0009", &c).ok());
  ASSERT_TRUE(c.Run(QM_OP_INIT).ok());
  const auto count = [](const host::client::Outcome& o, std::int32_t number) {
    int n = 0;
    for (const auto& m : o.messages) n += m.number == number ? 1 : 0;
    return n;
  };
  struct Case {
    const char* what;
    bool verify;
    int refused;  // 37364 posted
  };
  for (const Case& k : {Case{"checked put", true, 1}, Case{"unchecked put", false, 0}}) {
    SCOPED_TRACE(k.what);
    const host::client::Outcome put = c.Put("BANKCODE", "USBANK", k.verify);
    EXPECT_EQ(count(put, 37364), k.refused) << ::testing::PrintToString(host::client::OutcomeLines(put));
    EXPECT_EQ(count(put, 37320), 0) << ::testing::PrintToString(host::client::OutcomeLines(put));
    EXPECT_EQ(count(put, 37363), 0);
    const host::client::Outcome init = c.Run(QM_OP_INIT);
    EXPECT_EQ(count(init, 37320) + count(init, 37364), 0);
  }
}

// While another session generates batches, no batch is numbered and the
// options stay as they were.
TEST(BatchControl, NoNumberWhileAGenerationRuns) {
  const SetUpCompany company;
  for (const auto& marker : {framework::kMarkerMatchedLines, framework::kMarkerAdjustments,
                             framework::kMarkerReversal}) {
    const Held held(company, marker.name);
    company.Text("open o QM0001\nread o\nput o NBTCHNUM 7\nupdate o\n"
                 "open c QM0009\nput c BATCHID 000000\ninit c\nexpect " +
                 std::to_string(marker.refused) +
                 "\nread o\nexpect o NBTCHNUM 7\n"
                 "put c BATCHID 000007\nread c\nexpect 1020\n");
  }
}

// Two processes creating batches at once on one company never receive the
// same number, and the options count every number given.
TEST(BatchControl, TwoProcessesNeverShareABatchNumber) {
  constexpr int kEach = 200;
  const SetUpCompany company;
  std::string script = "open c QM0009\n";
  for (int i = 0; i < kEach; ++i) script += "put c BATCHID 000000\ninit c\nexpect 0\nget c BATCHID\n";
  std::set<std::string> numbers;
  int given = 0;
  std::string others;  // the errors the runs reported, shown when a number is missing
  for (const std::string& output : company.AtOnce(script, 2)) {
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
      if (line.starts_with("c.BATCHID = ")) {
        numbers.insert(line.substr(12));
        ++given;
      } else if ((line.find("error") != std::string::npos ||
                  line.find("expected") != std::string::npos) &&
                 others.size() < 4000) {
        others += line + "\n";
      }
  }
  EXPECT_EQ(given, 2 * kEach) << others;
  EXPECT_EQ(numbers.size(), static_cast<std::size_t>(2 * kEach));
  std::string last = std::to_string(2 * kEach);
  last.insert(0, 6 - last.size(), '0');
  company.Text("open o QM0001\nread o\nexpect o NBTCHNUM " + std::to_string(2 * kEach + 1) +
               "\nopen c QM0009\nput c BATCHID " + last + "\nread c\nexpect 0\n");
}

TEST(BatchControl, DeletionGoesWholeOrNotAtAll) {
  const SetUpCompany company;
  company.Step("control/delete_entries", "ADMIN",
               std::string("QM0010 QM QMSTBTHD ") + QM_ENTRY_HEADER_DOUBLE + "\n");
  // A batch another session holds is refused at once and keeps its row.
  company.Text("open c QM0009\nput c BATCHID 000000\ninit c\nexpect c BATCHID 000002\n");
  const Held held(company, "000002");
  company.Text("open c QM0009\nput c BATCHID 000002\nread c\nput c PROCESSCMD 1\n"
               "process c\nexpect 1000\nexpect message 35566\nread c\n"
               "expect c ACTIVESW A\nexpect c STATUS 0\n");
}

// The entry header: totals, entry numbers, references, refusals, a batch
// deleted with its entries, its payee row, and a statement line freed (stand-ins for the
// statement views).
TEST(EntryHeader, TotalsNumbersReferencesAndRefusals) {
  for (const char* script :
       {"entries/totals", "entries/references", "entries/refusals", "entries/batch_delete",
        "entries/payee", "entries/bank_change", "entries/save_checks"}) {
    const SetUpCompany company;
    company.Step(script, "ADMIN");
  }
  const SetUpCompany company;
  company.Step("entries/statement_line", "ADMIN");
}

// The checks of an entry's fields and what a put changes: references (with
// the duplicate search over stand-ins for the transaction and history
// headers), entry types, rates and switches; the rate blocks and the amounts
// in four currencies; the look-ups of the code that fill the payee row; the
// tax of a read entry's lines recalculated; the currencies an entry and its
// bank take.
TEST(EntryHeader, FieldChecksRulesAndCurrencies) {
  for (const char* script : {"entries/checks", "entries/duplicates", "entries/currency",
        "entries/currency_checks", "entries/lookups",
        "entries/tax_group", "entries/tax_classes", "entries/read_entry"}) {
    const SetUpCompany company;
    company.Step(script, "ADMIN",
                 std::string("QM0018 QM QMSTTRHD ") + QM_TRANSACTIONS_DOUBLE +
                     "\nQM0023 QM QMSTHSHD " + QM_HISTORY_DOUBLE + "\n");
  }
}

// An entry amount whose conversion the functional amount cannot hold is
// refused by the field's name, the functional amount as it was: the entry's
// own amount writer once dropped such a value without a word.
TEST(EntryHeader, AConversionThatDoesNotFitIsRefusedByTheFieldsName) {
  const SetUpCompany company;
  company.Step("entries/amount_overflow", "ADMIN");
}

// A typed rate outside the spread of the block's own table rate warns.
TEST(EntryHeader, ARateOutsideTheSpreadWarns) {
  const SetUpCompany company(false, "CAD\tSP\tUSD\t2026-03-01\t1.4000000\t0.0500000\n");
  company.Step("entries/spread", "ADMIN");
}

// With the detail view composed: a distribution set expanded into the
// entry's lines (and a set that does not exist refused, adding none), the
// code put into the line on screen, and the checks that read the entry's
// first line (35618, 35613); the document checks of A/R and A/P entries
// at a save against the open documents and the other unposted applied rows.
TEST(EntryHeader, DistributionSetsAndFirstLineChecks) {
  for (const char* script :
       {"entries/distribution", "entries/first_line_checks", "entries/document_checks"}) {
    const SetUpCompany company;
    company.Step(script, "ADMIN");
  }
}

// A multicurrency entry's rounding difference goes into its last line.
TEST(EntryHeader, RoundingGoesIntoTheLastLine) {
  const SetUpCompany company;
  company.Step("entries/rounding", "ADMIN");
}

// Card numbers: read back as put, never readable in the company file.
TEST(EntryHeader, CardNumbersAreSealedAtRest) {
  const SetUpCompany company;
  company.Step("entries/cards", "ADMIN");
  const std::string bytes = company.FileBytes();
  ASSERT_FALSE(bytes.empty());
  for (const char* number : {"4111222233334444", "5500666677778888", "4999000011112222"})
    EXPECT_EQ(bytes.find(number), std::string::npos) << number;
  EXPECT_NE(bytes.find("VISA"), std::string::npos);  // the file is the one written
  if (host::db::EngineOf(company.Path()) == host::db::CompanyEngine::kSqlite) return;
  // A server company's machine without its key file (not yet copied there)
  // is refused by the file's name, and makes no key of its own: values it
  // sealed could not be opened on the other machines.
  const std::string key = setup::sealed::KeyFilePath(company.Path());
  ASSERT_TRUE(std::filesystem::remove(key)) << key;
  const auto run = company.Run(std::string(QM_BATCH_SCRIPTS) + "/entries/cards_no_key.qms",
                               "ADMIN");
  EXPECT_EQ(run.exit, 0) << run.output;
  EXPECT_NE(run.output.find("the company's key file " + key + " is missing"), std::string::npos)
      << run.output;
  EXPECT_FALSE(std::filesystem::exists(key));
}

// The user's amount limits for the bank (signed: positive receipts, negative
// payments; zero no limit) refuse an entry's functional amount on save; the
// user ADMIN has none.
TEST(EntryHeader, AmountLimitsOfTheUsersBank) {
  struct Case {
    const char* minimum;
    const char* maximum;
    const char* amount;
    int refused;  // the message, 0 when saved
  };
  const Case cases[] = {
      {"0", "400", "500", 35671},    {"0", "400", "400", 0},
      {"100", "0", "50", 35670},     {"100", "0", "150", 0},
      {"-50", "-100", "-75", 0},     {"-50", "-100", "-20", 35670},
      {"-50", "-100", "-150", 35671}, {"-50", "-100", "10", 35677},
      // A negative minimum with a positive maximum allows the range between.
      {"-300", "400", "-200", 0},    {"-300", "400", "100", 0},
      {"-300", "400", "-350", 35677}, {"-300", "400", "450", 35671},
  };
  const SetUpCompany company;
  company.Text("open b QM0003\nput b BANKCODE TDBANK\nread b\nput b SWPWACTIVE 1\n"
               "update b\npost b\n");
  const std::string batch =
      "open c QM0009\nopen h QM0010\nopen v QM0404\nopen p QM0014\ncompose c h\n"
      "compose h c - p v\ncompose v h\ncompose p h\nput c BATCHID 000000\ninit c\n";
  for (const Case& c : cases) {
    company.Text(std::string("open k QM0031\nput k BANKCODE TDBANK\nput k USERID CLERK\n"
                             "read k\nput k MINAMTFC ") + c.minimum + "\nput k MAXAMTFC " +
                 c.maximum + "\nupdate k\nexpect 0\npost k\n");
    const std::string entry = std::string("init h\nput h NODETAILS 1 noverify\n"
                                          "put h TOTAMOUNT ") + c.amount + "\ninsert h\n";
    const std::string outcome =
        c.refused == 0 ? "expect 0\nexpect c CNTENTRY 1\n"
                       : "expect 1000\nexpect message " + std::to_string(c.refused) +
                             "\nexpect c CNTENTRY 0\n";
    company.Text(batch + entry + outcome, "CLERK");
    company.Text(batch + entry + "expect 0\n");
  }
}

// A batch whose type becomes EFT while it has entries gives them their EFT
// defaults again at its update (the EFT application active).
TEST(BatchControl, AnEftBatchTypeGivesItsEntriesTheirEftDefaults) {
  const SetUpCompany company(true);
  company.Step("entries/eft_batch_type", "ADMIN",
               std::string("QM0106 YP QMSTFMTH ") + QM_FORMATS_DOUBLE + "\n");
}

// Detail lines: numbering, the source code's defaults, the sides of the
// signed amount, the roll-up into the entry header and through it into the
// batch; the allocation line of A/P and A/R entries; the tax of a line over
// the entry's authorities and the excluded tax in the header's totals; the
// amounts in four currencies and the commands over the entry; what a line
// refuses, leaving the entry's totals as they were; the line's default
// optional-field values; the tax of the header's entry recalculated when
// its class type changes.
TEST(DetailLines, DefaultsRollUpsAllocationAndTax) {
  for (const char* script : {"lines/lines", "lines/allocation", "lines/tax", "lines/currency",
                             "lines/refusals", "lines/optional", "lines/entry_tax",
                             "lines/children", "lines/reporting"}) {
    const SetUpCompany company;
    company.Step(script, "ADMIN");
  }
}


// A new entry of a USBANK batch with its detail, payee and optional-field
// views composed.
constexpr char kUsBankEntryWithLines[] = R"(open c QM0009
open h QM0010
open d QM0011
open v QM0404
open p QM0014
compose c h
compose h c d p v
compose d h - - -
compose v h
compose p h
put c BATCHID 000000
init c
put c BANKCODE USBANK
init h
)";

// A functional amount typed on a G/L line of an entry whose rate type
// divides (DV: CAD = USD / rate): the entry takes the rate that divides its
// total into the new functional total, rounded to 7 decimals, so that the
// lines recomputed at it come back to that total.
TEST(DetailLines, AFunctionalAmountGivesTheRateByTheTablesOperation) {
  const SetUpCompany company(
      false, "CAD\tDV\tUSD\t2026-01-01\t0.8000000\t0\n",
      {{"[host:ratetypes]\ncode\tdescription\n", "DV\tDivided rate\n"},
       {"[host:ratetables]\nhome\tratetype\tsource\toperation\tmatching\n", "CAD\tDV\tUSD\t2\t3\n"}});
  company.Text(std::string(kUsBankEntryWithLines) + R"(put h BT2GLRTTYP DV
expect h BT2GLRATE 0.8
init d
put d SRCECODE PY
put d ACCTID 5000
put d DTLAMOUNT 100
expect d GLAMOUNT 125
insert d
expect 0
expect h FUNCAMOUNT 125
put d GLAMOUNT 150
expect 0
expect h FUNCAMOUNT 150
expect h BT2GLRATE 0.6666667
expect h CHARGECODE 99
put d PROCESSCMD 2
process d
expect 0
expect d GLAMOUNT 150
)");
}
// The rate derived from a functional amount is tested against the spread of
// the entry's table rate as a typed rate is: outside it the entry warns
// (35633) and keeps the rate; inside it, or with no spread, nothing is said.
// Both operations: DV divides (table rate 0.8), the bank's rate type SP
// multiplies (1.4 from 2026-03-01).
TEST(DetailLines, ADerivedRateIsTestedAgainstTheTablesSpread) {
  struct Case {
    const char* what;
    const char* rates;  // extra rate rows of the company
    const char* rate_type;
    const char* line, *functional;  // the line's amount, then the functional amount typed
    const char* rate;
    bool warns;
  };
  const Case cases[] = {
      {"divide, outside", "CAD\tDV\tUSD\t2026-01-01\t0.8000000\t0.0500000\n", "DV", "100", "150",
       "0.6666667", true},
      {"divide, inside", "CAD\tDV\tUSD\t2026-01-01\t0.8000000\t0.0500000\n", "DV", "100", "126",
       "0.7936508", false},
      {"divide, no spread", "CAD\tDV\tUSD\t2026-01-01\t0.8000000\t0\n", "DV", "100", "150",
       "0.6666667", false},
      {"multiply, outside", "CAD\tSP\tUSD\t2026-03-01\t1.4000000\t0.0500000\n", "", "100", "150",
       "1.5", true},
      {"multiply, inside", "CAD\tSP\tUSD\t2026-03-01\t1.4000000\t0.0500000\n", "", "100", "142",
       "1.42", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SetUpCompany company(
        false, c.rates,
        {{"[host:ratetypes]\ncode\tdescription\n", "DV\tDivided rate\n"},
         {"[host:ratetables]\nhome\tratetype\tsource\toperation\tmatching\n", "CAD\tDV\tUSD\t2\t3\n"}});
    std::string script = kUsBankEntryWithLines;
    if (*c.rate_type != 0) script += std::string("put h BT2GLRTTYP ") + c.rate_type + "\n";
    script += std::string("init d\nput d SRCECODE PY\nput d ACCTID 5000\nput d DTLAMOUNT ") + c.line +
              "\ninsert d\nexpect 0\nexpect no message\nput d GLAMOUNT " + c.functional +
              "\nexpect 0\n" + (c.warns ? "expect message 35633\n" : "expect no message\n") +
              "expect h FUNCAMOUNT " + c.functional + "\nexpect h BT2GLRATE " + c.rate +
              // The entry keeps the table's spread beside the derived rate.
              "\nexpect h BT2GLSPRD " + (std::string(c.what).find("no spread") != std::string::npos ? "0" : "0.05") +
              "\n";
    company.Text(script);
  }
}

// Detail lines driven in this process, through the view client: values a
// script cannot put, and long random sequences.
class Lines {
 public:
  explicit Lines(const SetUpCompany& company) : Lines(company.Path()) {}
  // On the company `company` (a path or a server's URI).
  explicit Lines(const std::string& company)
      : on_(SetUpCompany::AdminOn(company, true)), client_(on_->session(), on_->link()) {}

  host::client::View Open(const char* roto_id) {
    host::client::View v;
    EXPECT_EQ(client_.Open(roto_id, &v).status, 0) << roto_id;
    return v;
  }
  static void Compose(host::client::View& v, std::initializer_list<const host::client::View*> with) {
    std::vector<QmViewHandle> partners;
    for (const host::client::View* p : with)
      partners.push_back(p != nullptr ? p->handle() : QmViewHandle{});
    EXPECT_EQ(v.Compose(partners).status, 0) << v.name();
  }
  host::runtime::LinkHandle link() const { return on_->link(); }
  host::db::Database& database() const { return on_->database(); }

 private:
  std::unique_ptr<host::signon::SignOn> on_;
  host::client::Client client_;
};

host::core::Decimal Dec(const std::string& text) {
  host::core::Decimal d;
  EXPECT_EQ(host::core::Decimal::Parse(text, &d), 0) << text;
  return d;
}
host::core::Decimal Value(host::client::View& v, const char* field) {
  std::string text;
  EXPECT_EQ(v.Get(field, &text).status, 0) << field;
  return Dec(text);
}
host::Status Put(host::client::View& v, const char* field, const std::string& text) {
  return v.Put(field, text).status;
}
host::core::Decimal Rounded(const host::core::Decimal& d, int decimals = 2) {
  host::core::Decimal r;
  EXPECT_EQ(d.Round(decimals, &r), 0);
  return r;
}
host::core::Decimal Times(const host::core::Decimal& a, const char* b) {
  host::core::Decimal r;
  EXPECT_EQ(a.Mul(Dec(b), &r), 0);
  return r;
}
host::core::Decimal Plus(const host::core::Decimal& a, const host::core::Decimal& b) {
  host::core::Decimal r;
  EXPECT_EQ(a.Add(b, &r), 0);
  return r;
}
int Difference(const host::core::Decimal& a, const host::core::Decimal& b) {
  host::core::Decimal d;
  EXPECT_EQ(a.Sub(b, &d), 0);
  return d.Sign();
}
#define EXPECT_AMOUNT(view, field, expected) \
  EXPECT_EQ(Difference(Value(view, field), expected), 0) \
      << field << " " << Value(view, field).ToString() << " expected " << (expected).ToString()

// The batch views composed as the entry screen composes them, the line's
// optional values with them, and the optional-field setup: a line's
// default optional fields inside one transaction.
class OptionalLines {
 public:
  explicit OptionalLines(const SetUpCompany& company) : lines_(company) {
    Lines::Compose(c, {&h});
    Lines::Compose(h, {&c, &d, &p, &v});
    Lines::Compose(d, {&h, nullptr, nullptr, &w});
    Lines::Compose(w, {&d});
    Lines::Compose(v, {&h});
    Lines::Compose(p, {&h});
    Lines::Compose(location, {&setup});
    Lines::Compose(setup, {&location});
    EXPECT_EQ(database().Begin(), 0);
    EXPECT_EQ(Put(c, "BATCHID", "000000"), 0);
    EXPECT_EQ(c.Run(QM_OP_INIT).status, 0);
    EXPECT_EQ(h.Run(QM_OP_INIT).status, 0);
  }
  host::db::Database& database() const { return lines_.database(); }
  // A new line of the entry, inserted (its DETAILNO).
  std::string InsertLine() {
    std::string detail;
    EXPECT_EQ(d.Run(QM_OP_INIT).status, 0);
    EXPECT_EQ(Put(d, "SRCECODE", "RC"), 0);
    EXPECT_EQ(Put(d, "ACCTID", "4000"), 0);
    EXPECT_EQ(Put(d, "DTLAMOUNT", "100"), 0);
    EXPECT_EQ(d.Run(QM_OP_INSERT).status, 0);
    EXPECT_EQ(d.Get("DETAILNO", &detail).status, 0);
    return detail;
  }
  // VISITS (default 1) becomes one of the detail location's automatic fields.
  void MakeVisitsAutomatic() {
    EXPECT_EQ(Put(location, "LOCATION", "1"), 0);
    EXPECT_EQ(location.Run(QM_OP_READ).status, 0);
    EXPECT_EQ(setup.Run(QM_OP_INIT).status, 0);
    EXPECT_EQ(Put(setup, "LOCATION", "1"), 0);
    EXPECT_EQ(Put(setup, "OPTFIELD", "VISITS"), 0);
    EXPECT_EQ(setup.Run(QM_OP_READ).status, 0);
    EXPECT_EQ(Put(setup, "INITFLAG", "1"), 0);
    EXPECT_EQ(setup.Run(QM_OP_UPDATE).status, 0);
    EXPECT_EQ(location.Run(QM_OP_UPDATE).status, 0);
    EXPECT_EQ(setup.Run(QM_OP_POST).status, 0);
  }
  // The stored value rows of a line, field by field.
  std::map<std::string, std::string> ValuesOf(const std::string& detail) {
    std::map<std::string, std::string> values;
    const std::string filter = "BATCHID = \"000001\" AND DETAILNO = \"" + detail + "\"";
    EXPECT_EQ(rows.Browse(filter, true).status, 0);
    while (rows.Run(QM_OP_FETCH).status == 0) {
      std::string field, value;
      rows.Get("OPTFIELD", &field);
      rows.Get("VALUE", &value);
      values[field] = value;
    }
    return values;
  }

 private:
  Lines lines_;

 public:
  host::client::View c = lines_.Open("QM0009"), h = lines_.Open("QM0010"),
                     d = lines_.Open("QM0011"), v = lines_.Open("QM0404"),
                     p = lines_.Open("QM0014"), w = lines_.Open("QM0403"),
                     location = lines_.Open("QM0501"), setup = lines_.Open("QM0500"),
                     rows = lines_.Open("QM0403");
};

// Inside one transaction a line's default optional fields follow the setup
// as it stands at each insert: a field the detail location makes automatic
// after one line was written is the next line's (the setup rows the line
// view keeps between lines go stale with the change).
TEST(DetailLines, DefaultOptionalFieldsFollowASetupChangedInTheTransaction) {
  const SetUpCompany company;
  OptionalLines lines(company);
  lines.InsertLine();
  ASSERT_EQ(lines.d.Run(QM_OP_POST).status, 0);
  EXPECT_EQ(lines.ValuesOf("0000000200"), (std::map<std::string, std::string>{{"RATE", "1.50"}}));
  lines.MakeVisitsAutomatic();
  lines.InsertLine();
  ASSERT_EQ(lines.d.Run(QM_OP_POST).status, 0);
  EXPECT_EQ(lines.ValuesOf("0000000400"),
            (std::map<std::string, std::string>{{"RATE", "1.50"}, {"VISITS", "1"}}));
  EXPECT_EQ(lines.database().Commit(), 0);
}

// A line's Process with command 0 right after its insert completes the
// line's default optional fields again: a value row deleted in between, or
// a field the setup made automatic in between, is there after it as the
// insert alone would have made it; with nothing in between the rows stay
// as the insert left them.
TEST(DetailLines, DefaultOptionalFieldsAfterTheInsertFollowWhatChangedSince) {
  struct Case {
    const char* what;
    bool delete_rate, visits_automatic;
    std::map<std::string, std::string> expected;
  };
  const Case cases[] = {
      {"nothing between", false, false, {{"RATE", "1.50"}}},
      {"the rate's row deleted", true, false, {{"RATE", "1.50"}}},
      {"visits made automatic", false, true, {{"RATE", "1.50"}, {"VISITS", "1"}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const SetUpCompany company;
    OptionalLines lines(company);
    const std::string detail = lines.InsertLine();
    host::client::View& w = lines.w;
    if (k.delete_rate) {
      std::string entry;
      ASSERT_EQ(lines.d.Get("ENTRYNO", &entry).status, 0);
      ASSERT_EQ(Put(w, "BATCHID", "000001"), 0);
      ASSERT_EQ(Put(w, "ENTRYNO", entry), 0);
      ASSERT_EQ(Put(w, "DETAILNO", detail), 0);
      ASSERT_EQ(Put(w, "OPTFIELD", "RATE"), 0);
      ASSERT_EQ(w.Run(QM_OP_READ).status, 0);
      ASSERT_EQ(w.Run(QM_OP_DELETE).status, 0);
    }
    if (k.visits_automatic) lines.MakeVisitsAutomatic();
    ASSERT_EQ(Put(lines.d, "PROCESSCMD", "0"), 0);
    ASSERT_EQ(lines.d.Run(QM_OP_PROCESS).status, 0);
    ASSERT_EQ(lines.d.Run(QM_OP_POST).status, 0);
    ASSERT_EQ(w.Run(QM_OP_POST).status, 0);
    EXPECT_EQ(lines.ValuesOf(detail), k.expected);
    EXPECT_EQ(lines.database().Commit(), 0);
  }
}

// A yes/no switch of a line takes 0 and 1 only: 2, which no script can put,
// is refused with 37304 naming the field.
TEST(DetailLines, ACashSwitchOtherThanZeroOrOneIsRefused) {
  const SetUpCompany company;
  Lines lines(company);
  host::client::View d = lines.Open("QM0011");
  ASSERT_EQ(d.Run(QM_OP_INIT).status, 0);
  host::client::Field field;
  ASSERT_EQ(d.FindField("SWCASH", &field).status, 0);
  for (const std::int16_t value : {2, -1, 1}) {
    std::int16_t v = value;
    QmRequest put{};
    put.operation = QM_OP_PUT;
    put.word2 = field.number;
    put.word3 = sizeof v;
    put.word4 = 1;
    put.ptr[0] = &v;
    const host::client::Outcome out = d.Send(put);
    if (value == 1) {
      EXPECT_EQ(out.status, 0);
      continue;
    }
    EXPECT_EQ(out.status, 1140) << value;
    ASSERT_EQ(out.messages.size(), 1u) << value;
    EXPECT_EQ(out.messages[0].number, 37304);
  }
}

// One entry in US dollars (USBANK, 1.39 to CAD on the scripts' date) with a
// bank that tracks tax (GST 5 % and PST 8 % on top of each amount): after
// any sequence of line inserts, updates and deletes, each followed by the
// entry's save and the lines' post, the entry's totals are the sums of its
// lines (amount and tax on top), the batch's are the entry's, every line's
// functional amount is its own amount at the rate, to the cent, but for the
// rounding difference each save of the entry gives its last line then (the
// lines' functional amounts add up to the entry's less its excluded tax),
// and the lines read back from the table are those the sequence left.
TEST(DetailLines, TotalsAgreeAfterAnyOrderOfWrites) {
  const SetUpCompany company;
  company.Text("open b QM0003\nput b BANKCODE USBANK\nread b\nput b SWTAXTRACK 1\n"
               "put b TAXGROUP ONT\nupdate b\nexpect 0\npost b\n");
  Lines lines(company);
  host::client::View c = lines.Open("QM0009"), h = lines.Open("QM0010"),
                     d = lines.Open("QM0011"), p = lines.Open("QM0014"),
                     v = lines.Open("QM0404"), r = lines.Open("QM0011");
  Lines::Compose(c, {&h});
  Lines::Compose(h, {&c, &d, &p, &v});
  Lines::Compose(d, {&h, nullptr, nullptr, nullptr});
  Lines::Compose(p, {&h});
  Lines::Compose(v, {&h});
  ASSERT_EQ(Put(c, "BATCHID", "000000"), 0);
  ASSERT_EQ(c.Run(QM_OP_INIT).status, 0);
  ASSERT_EQ(Put(c, "BANKCODE", "USBANK"), 0);
  ASSERT_EQ(h.Run(QM_OP_INIT).status, 0);
  std::string currency;
  ASSERT_EQ(h.Get("BT2GLCURSR", &currency).status, 0);
  ASSERT_EQ(currency, "USD");

  std::mt19937 random(20261217);
  std::map<std::string, host::core::Decimal> model;  // line number -> amount
  std::map<std::string, host::core::Decimal> functional;  // line number -> GLAMOUNT
  bool entry_saved = false;
  const auto amount = [&] {
    const int cents = std::uniform_int_distribution<int>(-250000, 250000)(random);
    return host::core::Decimal(cents == 0 ? 1 : cents, 2);
  };
  const auto write_line = [&](const host::core::Decimal& a) {
    ASSERT_EQ(Put(d, "SRCECODE", "PY"), 0);
    ASSERT_EQ(Put(d, "ACCTID", "5000"), 0);
    ASSERT_EQ(Put(d, "DTLAMOUNT", a.ToString()), 0);
  };
  const auto read_line = [&](const std::string& number) {
    ASSERT_EQ(Put(d, "DETAILNO", number), 0);
    ASSERT_EQ(d.Run(QM_OP_READ).status, 0) << number;
  };
  for (int step = 0; step < 60; ++step) {
    const int choice = model.empty() ? 0 : std::uniform_int_distribution<int>(0, 5)(random);
    if (choice <= 2) {  // a new line
      ASSERT_EQ(d.Run(QM_OP_INIT).status, 0);
      std::string number;
      d.Get("DETAILNO", &number);
      // The entry's last line plus 200 (a deleted last line's number comes
      // again).
      const int next_line = model.empty() ? 200 : std::stoi(model.rbegin()->first) + 200;
      std::string expected = std::to_string(next_line);
      ASSERT_EQ(number, std::string(10 - expected.size(), '0') + expected);
      const host::core::Decimal a = amount();
      write_line(a);
      ASSERT_EQ(d.Run(QM_OP_INSERT).status, 0);
      model[number] = a;
      functional[number] = Rounded(Times(a, "1.39"));
    } else {
      auto it = model.begin();
      std::advance(it, std::uniform_int_distribution<int>(0, model.size() - 1)(random));
      read_line(it->first);
      if (choice <= 4) {  // another amount, perhaps on the other side
        const host::core::Decimal a = amount();
        ASSERT_EQ(Put(d, "DTLAMOUNT", a.ToString()), 0);
        ASSERT_EQ(d.Run(QM_OP_UPDATE).status, 0);
        it->second = a;
        functional[it->first] = Rounded(Times(a, "1.39"));
      } else if (model.size() > 1) {
        ASSERT_EQ(d.Run(QM_OP_DELETE).status, 0);
        functional.erase(it->first);
        model.erase(it);
      }
    }
    ASSERT_EQ(h.Run(entry_saved ? QM_OP_UPDATE : QM_OP_INSERT).status, 0) << step;
    entry_saved = true;
    ASSERT_EQ(d.Run(QM_OP_POST).status, 0);
    // The save gave the last line what the lines missed of the entry.
    host::core::Decimal missed = Plus(Value(h, "FUNCAMOUNT"), Value(h, "TXEXCLHC").Negate());
    for (const auto& [number, gl] : functional) missed = Plus(missed, gl.Negate());
    functional.rbegin()->second = Plus(functional.rbegin()->second, missed);

    host::core::Decimal debit(0, 2), credit(0, 2), tax(0, 2);
    for (const auto& [number, a] : model) {
      const host::core::Decimal line_tax =
          Plus(Rounded(Times(a, "0.05")), Rounded(Times(a, "0.08")));
      tax = Plus(tax, line_tax);
      const host::core::Decimal side = Plus(a, line_tax);
      if (a.Sign() > 0) debit = Plus(debit, side);
      else credit = Plus(credit, side.Abs());
    }
    const host::core::Decimal total = Plus(debit, credit.Negate());
    EXPECT_AMOUNT(h, "HDRDEBIT", debit);
    EXPECT_AMOUNT(h, "HDRCREDIT", credit);
    EXPECT_AMOUNT(h, "TOTAMOUNT", total);
    EXPECT_AMOUNT(h, "TOTTAX", tax);
    EXPECT_AMOUNT(h, "TXEXCLTC", tax);
    EXPECT_AMOUNT(h, "FUNCAMOUNT", Rounded(Times(total, "1.39")));
    EXPECT_AMOUNT(c, "TOTDEBIT", total.Sign() > 0 ? total : host::core::Decimal(0, 2));
    EXPECT_AMOUNT(c, "TOTCREDIT", total.Sign() < 0 ? total.Abs() : host::core::Decimal(0, 2));
    std::string count;
    h.Get("NODETAILS", &count);
    EXPECT_EQ(count, std::to_string(model.size())) << step;
    if (HasFailure()) break;
  }
  // The lines as stored, through another instance.
  ASSERT_EQ(r.Browse("BATCHID = \"000001\"", true).status, 0);
  std::size_t seen = 0;
  for (; r.Run(QM_OP_FETCH).status == 0; ++seen) {
    std::string number;
    r.Get("DETAILNO", &number);
    ASSERT_TRUE(model.count(number)) << number;
    const host::core::Decimal a = model[number];
    EXPECT_AMOUNT(r, "DTLAMOUNT", a);
    EXPECT_AMOUNT(r, "GLAMOUNT", functional[number]);
    EXPECT_AMOUNT(r, "BKAMOUNT", a);
    EXPECT_AMOUNT(r, "AMTTAX2", Rounded(Times(a, "0.08")));
    EXPECT_AMOUNT(r, "GLTAXAMT2", Rounded(Times(Rounded(Times(a, "0.08")), "1.39")));
  }
  EXPECT_EQ(seen, model.size());
}

// Applied documents of an allocation line: the line's keys, the roll-up
// into the line, the open-document check at RevisionPost (a paid document,
// another customer's, a number with quotes) and the empty row that posts
// nothing and leaves nothing pending but lets the level post; a stand-alone
// instance's Post that writes its update; the split of a job-related document
// to projects (QM0016); job-cost lines of a detail line (QM0015) and the
// project checks and account of a document's adjustments (QM0013).
TEST(AppliedDocuments, RollUpsAndTheOpenDocumentCheck) {
  for (const char* script : {"applied/documents", "applied/projects", "applied/job_lines",
                             "applied/adjustments"}) {
    const SetUpCompany company;
    company.Step(script, "ADMIN");
  }
}

// The payee of an EFT entry, with the EFT format header view's stand-in;
// then its approval, which the view refuses to a user without YPAPPROVE
// and takes from one who holds it.
TEST(MiscellaneousPayee, EftEntriesTakeTheDefaultPayeeBank) {
  const SetUpCompany company;
  company.Step("entries/eft_payee", "ADMIN",
               std::string("QM0106 YP QMSTFMTH ") + QM_FORMATS_DOUBLE + "\n");
  company.Text("open p QM0014\ninit p\nput p BATCHID 000001\nput p ENTRYNO 00009\n"
               "put p DETAILNO 0000000200\nput p MISCCODE 2000\ninsert p\nexpect 0\npost p\n"
               "expect 0\n");
  company.Step("entries/eft_approval", "CLERK");
  company.Text("open p QM0014\nput p BATCHID 000001\nput p ENTRYNO 00009\n"
               "put p DETAILNO 0000000200\nread p\nput p SWAPPROVED 1\nexpect 0\n"
               "update p\nexpect 0\npost p\nexpect 0\nread p\nexpect p SWAPPROVED 1\n");
}

// An entry as the entry screen composes its views (batch control, entry
// header, detail line, optional values, payee, applied documents; the
// document adjustments too when given), begun for `payer` as an entry of
// `type` (1 A/P, 2 A/R) in a new batch, its allocation line initialised.
struct EntryViews {
  host::client::View c, h, d, v, p, s;

  EntryViews(Lines& lines, const char* type, const char* payer,
             host::client::View* adjustments = nullptr) {
    c = lines.Open("QM0009");
    h = lines.Open("QM0010");
    d = lines.Open("QM0011");
    v = lines.Open("QM0404");
    p = lines.Open("QM0014");
    s = lines.Open("QM0012");
    if (adjustments != nullptr) *adjustments = lines.Open("QM0013");
    Lines::Compose(c, {&h});
    Lines::Compose(h, {&c, &d, &p, &v});
    Lines::Compose(d, {&h, &s, nullptr, nullptr});
    Lines::Compose(v, {&h});
    Lines::Compose(p, {&h});
    Lines::Compose(s, {&d, adjustments, nullptr});
    if (adjustments != nullptr) Lines::Compose(*adjustments, {&s});
    EXPECT_EQ(Put(c, "BATCHID", "000000"), 0);
    EXPECT_EQ(c.Run(QM_OP_INIT).status, 0);
    EXPECT_EQ(h.Run(QM_OP_INIT).status, 0);
    EXPECT_EQ(Put(h, "ENTRYTYPE", type), 0);
    EXPECT_EQ(h.Put("MISCCODE", payer, false).status, 0);
    EXPECT_EQ(d.Run(QM_OP_INIT).status, 0);
  }
};

// Document adjustments of an applied document, driven in this process: the
// entry header's handles go from the detail line into the adjustments view
// (a script cannot carry a value from one view to another).
class Adjustments {
 public:
  // An entry of `type` (1 A/P, 2 A/R) for `payer`, its allocation line and
  // an applied document of `doc_type`, with the adjustments composed and
  // given `remaining` to distribute.
  Adjustments(const SetUpCompany& company, const char* type, const char* payer,
              const char* doc_type, const char* remaining)
      : lines_(company), e_(lines_, type, payer, &a_) {
    host::client::View& s_ = e_.s;
    EXPECT_EQ(s_.Run(QM_OP_INIT).status, 0);
    EXPECT_EQ(Put(s_, "IDCUST", payer), 0);
    EXPECT_EQ(Put(s_, "DOCNUMBER", "DOC-1"), 0);
    EXPECT_EQ(Put(s_, "DOCTYPE", doc_type), 0);
    EXPECT_EQ(Put(s_, "APPLAMOUNT", "500"), 0);
    EXPECT_EQ(a_.Run(QM_OP_INIT).status, 0);
    for (const char* field : {"QMBTHDRVH", "QMBTHDVW"}) {
      std::string handle;
      EXPECT_EQ(e_.d.Get(field, &handle).status, 0);
      EXPECT_EQ(Put(a_, field, handle), 0);
    }
    EXPECT_EQ(a_.Run(QM_OP_PROCESS).status, 0);
    EXPECT_EQ(Put(a_, "AMTREMAIN", remaining), 0);
  }

  host::client::View& a() { return a_; }
  host::client::View& s() { return e_.s; }

  // A new row of `amount` to account 4000: the put's status (and the message it posted in
  // *message, 0 for none), then the insert's when the put passed.
  host::Status Row(const char* amount, std::int32_t* message = nullptr) {
    EXPECT_EQ(a_.Run(QM_OP_INIT).status, 0);
    const host::client::Outcome put = a_.Put("DISTAMOUNT", amount);
    if (message != nullptr) *message = put.messages.empty() ? 0 : put.messages.back().number;
    if (host::client::IsError(put.status)) return put.status;
    EXPECT_EQ(Put(a_, "ACCTID", "4000"), 0);
    return a_.Run(QM_OP_INSERT).status;
  }

 private:
  Lines lines_;
  host::client::View a_;  // opened by e_, before it
  EntryViews e_;
};

// On a receipt the rows stay within what remains to distribute: 60 and 40
// of 100 leave nothing, a further amount is refused (35752). An Insert that
// fails leaves the amount check on for the next row. A deleted row gives
// its amount back; a changed row gives its old amount back first.
TEST(DocumentAdjustments, ReceiptRowsStayWithinTheRemainingAmount) {
  const SetUpCompany company;
  Adjustments adj(company, "2", "1200", "1", "100");
  host::client::View& a = adj.a();
  EXPECT_EQ(adj.Row("60"), 0);
  EXPECT_AMOUNT(a, "AMTREMAIN", Dec("40"));
  std::string first;
  EXPECT_EQ(a.Get("SEQNO", &first).status, 0);
  EXPECT_EQ(first, "000200");
  std::string document;  // a new row belongs to the composed document
  EXPECT_EQ(a.Get("DOCNUMBER", &document).status, 0);
  EXPECT_EQ(document, "DOC-1");
  EXPECT_EQ(adj.Row("40"), 0);
  EXPECT_AMOUNT(a, "AMTREMAIN", Dec("0"));
  EXPECT_AMOUNT(adj.s(), "ADJAMOUNT", Dec("100"));
  std::int32_t message = 0;
  EXPECT_EQ(adj.Row("1", &message), 1140);
  EXPECT_EQ(message, 35752);
  // A row under the first row's number is refused at Insert; the next
  // amount is checked all the same.
  EXPECT_EQ(a.Run(QM_OP_INIT).status, 0);
  EXPECT_EQ(Put(a, "SEQNO", first), 0);
  EXPECT_TRUE(host::client::IsError(a.Run(QM_OP_INSERT).status));
  const host::client::Outcome after = a.Put("DISTAMOUNT", "5");
  EXPECT_EQ(after.status, 1140);
  ASSERT_FALSE(after.messages.empty());
  EXPECT_EQ(after.messages.back().number, 35752);
  // The 40 deleted, 60 becomes 70: 30 remain.
  EXPECT_EQ(Put(a, "SEQNO", "000400"), 0);
  EXPECT_EQ(a.Run(QM_OP_READ).status, 0);
  EXPECT_EQ(a.Run(QM_OP_DELETE).status, 0);
  EXPECT_AMOUNT(a, "AMTREMAIN", Dec("40"));
  EXPECT_EQ(Put(a, "SEQNO", first), 0);
  EXPECT_EQ(a.Run(QM_OP_READ).status, 0);
  EXPECT_EQ(Put(a, "DISTAMOUNT", "70"), 0);
  EXPECT_AMOUNT(a, "AMTREMAIN", Dec("30"));
  EXPECT_EQ(a.Run(QM_OP_UPDATE).status, 0);
  EXPECT_AMOUNT(adj.s(), "ADJAMOUNT", Dec("70"));
}

// On a payment, an adjustment of a document other than an invoice or debit
// note is stored negative; deleting it gives its amount back to what
// remains and takes it out of the document's adjustment.
TEST(DocumentAdjustments, PaymentRowsAreNegativeAndADeleteGivesBack) {
  const SetUpCompany company;
  Adjustments adj(company, "1", "1200", "2", "100");
  host::client::View& a = adj.a();
  EXPECT_EQ(adj.Row("25"), 0);
  EXPECT_AMOUNT(a, "DISTAMOUNT", Dec("-25"));
  EXPECT_AMOUNT(a, "AMTREMAIN", Dec("75"));
  EXPECT_AMOUNT(adj.s(), "ADJAMOUNT", Dec("-25"));
  EXPECT_EQ(a.Run(QM_OP_DELETE).status, 0);
  EXPECT_AMOUNT(a, "AMTREMAIN", Dec("100"));
  EXPECT_AMOUNT(adj.s(), "ADJAMOUNT", Dec("0"));
  EXPECT_EQ(Put(a, "AMTREMAIN", "0"), 0);
  std::int32_t message = 0;
  EXPECT_EQ(adj.Row("25", &message), 1140);
  EXPECT_EQ(message, 35752);
}

// ---- Bank adjustments (QM0059) ----

// A new row's defaults, the put rules and field checks and the bank's
// working balance following a row's updates; the load from the transaction
// headers with select, deselect and reverse; the adjustment batch read back
// through the batch views, a generation that fails, an empty one and the
// clear.
TEST(BankAdjustments, RowsLoadGenerationAndClear) {
  {
    const SetUpCompany company;
    company.Step("adjust/rows", "ADMIN");
  }
  const SetUpCompany company;
  for (const char* script : {"adjust/load", "adjust/pick", "adjust/generate"})
    company.Step(script, "ADMIN");
}

// Command 6's optional fields of a row, changed by the user, in the
// adjustment batch's line and entry.
TEST(BankAdjustments, OptionalFieldsGoIntoTheBatch) {
  const SetUpCompany company;
  for (const char* script : {"adjust/load", "adjust/pick", "adjust/optional"})
    company.Step(script, "ADMIN");
}

// The picked rows of adjust/pick with the source code the second lacks.
void ReadyToGenerate(const SetUpCompany& company) {
  company.Step("adjust/load", "ADMIN");
  company.Step("adjust/pick", "ADMIN");
  company.Text("open r QM0059\nput r BANKCODE TDBANK\nput r REFERENCE T2\nput r COUNTER 2\n"
               "read r\nput r SRCECODE PY\nupdate r\nexpect 0\n");
}

// Nothing of a generation is written: no batch, the rows still picked and
// the bank's working balance as it was.
constexpr const char* kNothingGenerated =
    "open c QM0009\nput c BATCHID 000001\nread c\nexpect 1020\n"
    "open r QM0059\nput r BANKCODE TDBANK\nput r REFERENCE T1\nput r COUNTER 1\nread r\n"
    "expect r SWFORBATCH 1\nexpect r BATCHID 000000\n"
    "open b QM0003\nput b BANKCODE TDBANK\nread b\nexpect b WRKBANKBAL 0\n";

// While another session holds a batch-generation marker the generation is
// refused with the marker's code and writes nothing; in web mode the code
// goes to INVALIDREC and the command answers 0.
TEST(BankAdjustments, AGenerationWhileAnotherRunsIsRefused) {
  const SetUpCompany company;
  ReadyToGenerate(company);
  for (const auto& marker : {framework::kMarkerMatchedLines, framework::kMarkerAdjustments,
                             framework::kMarkerReversal}) {
    SCOPED_TRACE(marker.name);
    const Held held(company, marker.name);
    const std::string code = std::to_string(marker.refused);
    company.Text("open a QM0059\ninit a\nput a BANKCODE TDBANK\nput a PROCESSCMD 5\n"
                 "process a\nexpect " + code + "\n" + kNothingGenerated);
    company.Text("open a QM0059\ninit a\nput a BANKCODE TDBANK\nput a DFAULTDESC FROMWEB\n"
                 "put a PROCESSCMD 5\nprocess a\nexpect 0\nexpect a INVALIDREC " + code + "\n" +
                 kNothingGenerated);
  }
  // Free again: the batch is generated.
  company.Text("open a QM0059\ninit a\nput a BANKCODE TDBANK\nput a PROCESSCMD 5\n"
               "process a\nexpect 0\nopen c QM0009\nput c BATCHID 000001\nread c\n"
               "expect c CNTENTRY 2\n");
}

// The adjustments of a bank other than the user's default bank (TDBANK):
// the rows of adjust/load and adjust/pick made for USBANK instead become a
// batch of USBANK.
TEST(BankAdjustments, TheBatchTakesTheRowsBank) {
  const SetUpCompany company;
  for (const char* script : {"adjust/load", "adjust/pick"}) {
    std::ifstream in(std::string(QM_BATCH_SCRIPTS) + "/" + script + ".qms");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::size_t at = text.find("TDBANK"); at != std::string::npos;
         at = text.find("TDBANK", at))
      text.replace(at, 6, "USBANK");
    company.Text(text);
  }
  company.Text("open r QM0059\nput r BANKCODE USBANK\nput r REFERENCE T2\nput r COUNTER 2\n"
               "read r\nput r SRCECODE PY\nupdate r\nexpect 0\n"
               "open a QM0059\ninit a\nput a BANKCODE USBANK\nput a PROCESSCMD 5\n"
               "process a\nexpect 0\nopen c QM0009\nput c BATCHID 000001\nread c\nexpect 0\n"
               "expect c BANKCODE USBANK\nexpect c CNTENTRY 2\n");
}

// A generated adjustment batch posted by a posting run: posted, and each
// row of its entries marked by the run.
TEST(BankAdjustments, TheAdjustmentBatchPosts) {
  const SetUpCompany company;
  ReadyToGenerate(company);
  company.Step("adjust/post", "ADMIN");
}

// Whether the outcome carries message `number`.
bool Posted(const host::client::Outcome& o, std::int32_t number) {
  for (const auto& m : o.messages)
    if (m.number == number) return true;
  return false;
}

// A run the user cancels (at the meter's second refresh) answers 9004 and
// leaves nothing of it; without a meter, commands 1, 2 and 5 answer 1000
// with 37343 and change nothing.
TEST(BankAdjustments, ACancelledRunOrOneWithoutMeterWritesNothing) {
  const SetUpCompany company;
  ReadyToGenerate(company);
  const auto run = [&](host::testing::SignedOn& on, const char* command) {
    host::client::View view;
    EXPECT_TRUE(on.client.Open("QM0059", &view).ok());
    EXPECT_TRUE(view.Put("BANKCODE", "TDBANK").ok());
    EXPECT_TRUE(view.Put("PROCESSCMD", command).ok());
    return view.Run(QM_OP_PROCESS);
  };
  {
    auto script = std::make_shared<host::meter::MeterScript>();
    script->cancel_on_refresh = 2;
    auto on = host::testing::SignOnTo(company.Path(), "ADMIN", true,
                                      host::meter::ScriptedMeterFactory(script));
    EXPECT_EQ(run(*on, "5").status, 9004);
  }
  company.Text(kNothingGenerated);
  {
    auto on = host::testing::SignOnTo(company.Path(), "ADMIN");
    for (const char* command : {"1", "2", "5"}) {
      SCOPED_TRACE(command);
      const auto outcome = run(*on, command);
      EXPECT_EQ(outcome.status, 1000);
      EXPECT_TRUE(Posted(outcome, 37343));
    }
  }
  company.Text(kNothingGenerated);
  // The rows cleared, a load cancelled at its second row loads none.
  company.Text("open a QM0059\ninit a\nput a BANKCODE TDBANK\nput a PROCESSCMD 2\nprocess a\n"
               "expect 0\n");
  {
    auto script = std::make_shared<host::meter::MeterScript>();
    script->cancel_on_refresh = 2;
    auto on = host::testing::SignOnTo(company.Path(), "ADMIN", true,
                                      host::meter::ScriptedMeterFactory(script));
    EXPECT_EQ(run(*on, "1").status, 9004);
  }
  company.Text("open r QM0059\nbrowse r \"\"\nfetch r\nexpect error\n");
}

// A bank the user may not use (a password bank without the user's security
// row) is refused by the row, and the commands refuse the row's bank that
// was not taken.
TEST(BankAdjustments, ABankTheUserMayNotUseIsRefused) {
  const SetUpCompany company;
  company.Text("open b QM0003\nput b BANKCODE USBANK\nread b\nput b SWPWACTIVE 1\n"
               "update b\npost b\nexpect 0\n");
  company.Text("open a QM0059\ninit a\nput a BANKCODE USBANK\nexpect error\n"
               "expect message 38320\nput a BANKCODE USBANK noverify\nexpect 9001\n"
               "put a PROCESSCMD 5\nprocess a\nexpect 1000\n"
               "expect message 38320\nput a PROCESSCMD 1\nprocess a\nexpect 1000\n"
               "expect message 38320\n",
               "CLERK");
}

// What a generation left in the company file: batches, entries, detail
// lines, rows in a batch, and the options' next batch number.
struct Generated {
  std::int64_t batches = -1, entries = -1, lines = -1, rows = -1, next_batch = -1;
  bool operator==(const Generated&) const = default;
};
Generated ReadGenerated(const std::string& path) {
  Generated g;
  std::unique_ptr<host::db::Database> db;
  if (host::db::Database::Open(path, &db) != 0) return g;
  const auto value = [&](const char* sql) -> std::int64_t {
    host::db::QueryValue v;
    if (host::db::QueryFirstValue(*db, sql, {}, &v) != 0) return -1;
    const auto* n = std::get_if<std::int64_t>(&v);
    return n != nullptr ? *n : -1;
  };
  g.batches = value(R"(SELECT COUNT(*) FROM "QMBCTL")");
  g.entries = value(R"(SELECT COUNT(*) FROM "QMBTHD")");
  g.lines = value(R"(SELECT COUNT(*) FROM "QMBTDT")");
  g.rows = value(R"(SELECT COUNT(*) FROM "QMADJ" WHERE "SWFORBATCH" = 2)");
  g.next_batch = value(R"(SELECT "NBTCHNUM" FROM "QMOPTIO")");
  return g;
}

// A generation killed before any of its writes leaves the whole batch with
// every row marked, or nothing at all.
TEST(BankAdjustments, AGenerationKilledHalfWayLeavesNothing) {
  const SetUpCompany company;
  ReadyToGenerate(company);
  const std::string path = company.Path();
  const Generated none{0, 0, 0, 0, 1}, all{1, 2, 2, 2, 2};
  ASSERT_EQ(ReadGenerated(path), none);
  const std::string before = company.FileBytes();
  ASSERT_FALSE(std::filesystem::exists(path + "-wal") &&
               std::filesystem::file_size(path + "-wal") > 0);
  const auto restore = [&] {
    std::filesystem::remove(path + "-wal");
    std::filesystem::remove(path + "-shm");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << before;
  };
  const auto work = [&] {
    auto on = host::testing::SignOnTo(
        path, "ADMIN", true,
        host::meter::ScriptedMeterFactory(std::make_shared<host::meter::MeterScript>()));
    host::client::View view;
    return on->client.Open("QM0059", &view).ok() && view.Put("BANKCODE", "TDBANK").ok() &&
           view.Put("PROCESSCMD", "5").ok() && view.Run(QM_OP_PROCESS).ok();
  };
  const int writes = host::testing::CountWrites(work);
  ASSERT_GT(writes, 6) << "the batch, two entries, two lines, two rows, the commit";
  ASSERT_EQ(ReadGenerated(path), all);
  for (int n : {1, 2, writes / 3, writes / 2, 2 * writes / 3, writes - 1, writes, writes + 1}) {
    SCOPED_TRACE(n);
    restore();
    const auto outcome = host::testing::RunKilledAtWrite(n, work);
    ASSERT_EQ(outcome, n <= writes ? host::testing::KilledOutcome::kKilled
                                   : host::testing::KilledOutcome::kFinished);
    EXPECT_EQ(ReadGenerated(path), n <= writes ? none : all);
  }
}

// ---- The allocation work views (QM0047 receipts, QM0048 payments) ----

// Rows of another view put through the client, one "FIELD=VALUE" list a row;
// each row inserted (and the view posted when `post`; as a system writer,
// instance mode 10, without checks, when `system_writer`).
void InsertRows(Lines& lines, const char* roto_id, std::initializer_list<std::vector<std::string>> rows,
                bool post = false, bool system_writer = false) {
  host::client::View v = lines.Open(roto_id);
  if (system_writer) ASSERT_EQ(v.Put("999999997", "10").status, 0);
  for (const std::vector<std::string>& row : rows) {
    ASSERT_EQ(v.Run(QM_OP_INIT).status, 0) << roto_id;
    for (const std::string& pair : row) {
      const std::size_t eq = pair.find('=');
      ASSERT_EQ(v.Put(pair.substr(0, eq), pair.substr(eq + 1), !system_writer).status, 0)
          << roto_id << " " << pair;
    }
    ASSERT_EQ(v.Run(QM_OP_INSERT).status, 0) << roto_id;
  }
  if (!post) return;
  // The applied documents hold their rows at two levels: level 2 first.
  if (std::string(roto_id) == "QM0012") {
    QmRequest level{};
    level.operation = QM_OP_REVISION_POST;
    level.word3 = 2;
    ASSERT_EQ(v.Send(level).status, 0) << roto_id;
  }
  ASSERT_EQ(v.Run(QM_OP_POST).status, 0) << roto_id;
}

// An entry of `type` (1 A/P, 2 A/R) for `payer` with its allocation line of
// `amount` (a receipt's debit, a payment's credit), and the allocation view
// `roto_id` attached to that line through the handles a screen puts.
class Allocation {
 public:
  Allocation(Lines& lines, const char* roto_id, const char* type, const char* payer,
             const char* amount, bool unnumbered = false)
      : e_(lines, type, payer) {
    EXPECT_EQ(Put(e_.d, std::string(type) == "1" ? "CREDITAMT" : "DTLAMOUNT", amount), 0);
    if (unnumbered) EXPECT_EQ(e_.d.Put("DETAILNO", "0000000000", false).status, 0);
    w_ = lines.Open(roto_id);
    Attach(true);
  }

  // Process with the screen's handles (or, `attach` false, without the
  // sub-detail view's: the view lets go).
  host::client::Outcome Attach(bool attach) {
    const auto pair = [&](const char* library, const char* instance, const host::client::View& v,
                          bool give) {
      EXPECT_EQ(Put(w_, library, give ? std::to_string(v.handle().library) : "0"), 0);
      EXPECT_EQ(Put(w_, instance, give ? std::to_string(v.handle().instance) : "0"), 0);
    };
    pair("QMBTHDRVH", "QMBTHDVW", e_.h, true);
    pair("QMBTDTRVH", "QMBTDTVW", e_.d, true);
    pair("QMBTSDRVH", "QMBTSDVW", e_.s, attach);
    return w_.Run(QM_OP_PROCESS);
  }

  // Browses the payer's open documents to `document`: the fetch's status.
  host::Status Row(const std::string& payer_field, const char* payer, const char* document) {
    const std::string filter = payer_field + " = \"" + payer + "\" AND IDINVC = \"" + document + "\"";
    EXPECT_EQ(w_.Browse(filter, true).status, 0) << filter;
    return w_.Run(QM_OP_FETCH).status;
  }

  host::client::View& w() { return w_; }
  host::client::View& d() { return e_.d; }
  host::client::View& s() { return e_.s; }

 private:
  EntryViews e_;
  host::client::View w_;
};

std::int32_t ViewNumber(const char* roto) {
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(roto[0]) << 24) |
                                   (static_cast<std::uint32_t>(roto[1]) << 16) |
                                   static_cast<std::uint32_t>(std::stoi(roto + 2)));
}

// Attaching repairs a line numbered "0000000000" to the first line's number
// and registers the view as a work view on its link until it lets go (or
// closes).
TEST(ReceiptAllocation, AttachNumbersTheLineAndRegistersAWorkView) {
  const SetUpCompany company;
  Lines lines(company);
  std::vector<std::int32_t> views;
  {
    Allocation alloc(lines, "QM0047", "2", "1100", "60", true);
    // The open document's 21 fields, then the view's own 40 by their IDs.
    const auto& fields = alloc.w().Fields();
    ASSERT_EQ(fields.size(), 61u);
    EXPECT_EQ(fields[21].first, "BATCHID");
    EXPECT_EQ(fields[21].second, ('Q' << 24) | ('M' << 16) | 1);
    std::string number;
    ASSERT_EQ(alloc.d().Get("DETAILNO", &number).status, 0);
    EXPECT_EQ(number, "0000000200");
    ASSERT_EQ(alloc.w().Get("DETAILNO", &number).status, 0);
    EXPECT_EQ(number, "0000000200");
    ASSERT_EQ(host::runtime::LinkWorkViews(lines.link(), &views), 0);
    EXPECT_EQ(views, std::vector<std::int32_t>{ViewNumber("QM0047")});
    // Attached again: still one registration; let go: none.
    EXPECT_EQ(alloc.Attach(true).status, 0);
    ASSERT_EQ(host::runtime::LinkWorkViews(lines.link(), &views), 0);
    EXPECT_EQ(views.size(), 1u);
    EXPECT_EQ(alloc.Attach(false).status, 0);
    ASSERT_EQ(host::runtime::LinkWorkViews(lines.link(), &views), 0);
    EXPECT_TRUE(views.empty());
    EXPECT_EQ(alloc.Attach(true).status, 0);
  }
  ASSERT_EQ(host::runtime::LinkWorkViews(lines.link(), &views), 0);
  EXPECT_TRUE(views.empty());  // the close took it away
}

// The allocation view counts the documents it fetches: its partner streams
// them from the ledger and stores none, so a filter the ledger view takes
// whole is counted by the ledger view (its unpaid documents, a paid one
// left out as the fetch leaves it), and one naming a field of the
// partner's own (AMTDUE) by a walk as the fetch does (a list pages by that
// count).
TEST(ReceiptAllocation, CountsTheDocumentsItFetches) {
  const SetUpCompany company;
  Lines lines(company);
  InsertRows(lines, "AR0037",
             {{"IDCUST=1100", "IDINVC=C-100", "CNTPAYM=1", "IDNATACCT=1100", "TXTTRXTYPE=1",
               "AMTDUETC=100", "AMTPYMRMTC=100", "DATEINVC=2026-02-01"},
              {"IDCUST=1100", "IDINVC=C-200", "CNTPAYM=1", "IDNATACCT=1100", "TXTTRXTYPE=1",
               "AMTDUETC=200", "AMTPYMRMTC=200", "DATEINVC=2026-02-02"},
              {"IDCUST=1100", "IDINVC=C-300", "CNTPAYM=1", "IDNATACCT=1100", "TXTTRXTYPE=1",
               "AMTDUETC=300", "AMTPYMRMTC=300", "DATEINVC=2026-02-03"},
              {"IDCUST=1100", "IDINVC=C-400", "CNTPAYM=1", "IDNATACCT=1100", "TXTTRXTYPE=1",
               "AMTDUETC=400", "AMTPYMRMTC=0", "SWPAID=1", "DATEINVC=2026-02-04"}});
  Allocation alloc(lines, "QM0047", "2", "1100", "60");
  host::client::View& w = alloc.w();
  for (const char* filter : {"IDCUST = \"1100\"", "IDCUST = \"1100\" AND IDINVC >= \"C-200\"",
                             "IDCUST = \"9999\"", "IDCUST = \"1100\" AND IDINVC = \"C-400\"",
                             "IDCUST = \"1100\" AND AMTDUE > 150"}) {
    std::string text = filter;
    std::int32_t count = -1;
    QmRequest r{};
    r.operation = QM_OP_FILTER_COUNT;
    r.ptr[0] = text.data();
    r.ptr[1] = &count;
    ASSERT_FALSE(host::IsError(w.Send(r).status)) << filter;
    ASSERT_EQ(w.Browse(filter, true).status, 0) << filter;
    int fetched = 0;
    while (w.Run(QM_OP_FETCH).status == 0) ++fetched;
    EXPECT_EQ(count, fetched) << filter;
  }
}

// A receipt line of 60 against the customer's open documents: automatic
// application applies what the line has left, a put of 0 takes the
// application back (its sub-detail deleted, its amount out of the running
// total), a discount beyond the terms that leaves the document open is
// taken with word, and what a check refuses leaves the row, the line and
// its sub-details as they were.
TEST(ReceiptAllocation, ApplyAutomaticallyByHandAndRefuse) {
  const SetUpCompany company;
  Lines lines(company);
  InsertRows(lines, "AR0037",
             {{"IDCUST=1100", "IDINVC=T-100", "CNTPAYM=1", "IDNATACCT=1100", "TXTTRXTYPE=1",
               "AMTDUETC=100", "AMTPYMRMTC=100", "DATEINVC=2026-02-01"},
              {"IDCUST=1100", "IDINVC=T-200", "CNTPAYM=1", "IDNATACCT=1100", "TXTTRXTYPE=1",
               "AMTDUETC=200", "AMTPYMRMTC=200", "AMTDSCRMTC=10", "DATEDISC=2026-12-31"}});
  Allocation alloc(lines, "QM0047", "2", "1100", "60");
  host::client::View& w = alloc.w();
  host::client::View& d = alloc.d();
  ASSERT_EQ(alloc.Row("IDCUST", "1100", "T-100"), 0);
  EXPECT_AMOUNT(w, "AMTREMAIN", Dec("100"));
  EXPECT_AMOUNT(w, "APPLAMOUNT", Dec("0"));

  // SWAPPLY 1: 60 of the 100, 40 left, one sub-detail of 60 in the line.
  ASSERT_EQ(Put(w, "SWAPPLY", "1"), 0);
  EXPECT_AMOUNT(w, "APPLAMOUNT", Dec("60"));
  EXPECT_AMOUNT(w, "AMTREMAIN", Dec("40"));
  EXPECT_AMOUNT(w, "TOTAPAMT", Dec("60"));
  EXPECT_AMOUNT(d, "TOTAPPLAMT", Dec("60"));
  EXPECT_EQ(Value(d, "NOSUBDETL"), Dec("1"));
  // Fetched again, the row shows the line's application.
  ASSERT_EQ(alloc.Row("IDCUST", "1100", "T-100"), 0);
  EXPECT_AMOUNT(w, "APPLAMOUNT", Dec("60"));
  std::string apply;
  ASSERT_EQ(w.Get("SWAPPLY", &apply).status, 0);
  EXPECT_EQ(apply, "1");

  // Refused: more than is open on the document (37907), more than the line
  // has left (37905); each leaves everything as it was.
  struct Refusal {
    const char* field;
    const char* value;
    std::int32_t message;
  };
  for (const Refusal& r : {Refusal{"APPLAMOUNT", "150", 37907}, Refusal{"APPLAMOUNT", "80", 37905},
                           Refusal{"APPLAMOUNT", "-10", 37906}, Refusal{"DISCOUNT", "-1", 37908},
                           Refusal{"DISCOUNT", "45", 37910}}) {
    const host::client::Outcome out = w.Put(r.field, r.value);
    EXPECT_TRUE(host::client::IsError(out.status)) << r.field << " " << r.value;
    ASSERT_FALSE(out.messages.empty()) << r.field << " " << r.value;
    EXPECT_EQ(out.messages.back().number, r.message) << r.field << " " << r.value;
    EXPECT_AMOUNT(w, "APPLAMOUNT", Dec("60"));
    EXPECT_AMOUNT(w, "DISCOUNT", Dec("0"));
    EXPECT_AMOUNT(w, "TOTAPAMT", Dec("60"));
    EXPECT_AMOUNT(d, "TOTAPPLAMT", Dec("60"));
    EXPECT_AMOUNT(d, "TOTAPPLDSC", Dec("0"));
    EXPECT_EQ(Value(d, "NOSUBDETL"), Dec("1"));
  }

  // APPLAMOUNT 0: the sub-detail goes, and its 60 out of the running total.
  ASSERT_EQ(Put(w, "APPLAMOUNT", "0"), 0);
  EXPECT_AMOUNT(w, "TOTAPAMT", Dec("0"));
  EXPECT_AMOUNT(d, "TOTAPPLAMT", Dec("0"));
  EXPECT_EQ(Value(d, "NOSUBDETL"), Dec("0"));
  ASSERT_EQ(w.Get("SWAPPLY", &apply).status, 0);
  EXPECT_EQ(apply, "0");

  // A discount of 15 where the terms give 10: 200 - 50 - 15 stays open, so
  // it is taken, with 37909.
  ASSERT_EQ(alloc.Row("IDCUST", "1100", "T-200"), 0);
  ASSERT_EQ(Put(w, "APPLAMOUNT", "50"), 0);
  const host::client::Outcome discount = w.Put("DISCOUNT", "15");
  EXPECT_FALSE(host::client::IsError(discount.status));
  ASSERT_FALSE(discount.messages.empty());
  EXPECT_EQ(discount.messages.back().number, 37909);
  EXPECT_AMOUNT(w, "DISCOUNT", Dec("15"));
  EXPECT_AMOUNT(w, "AMTREMAIN", Dec("135"));
  EXPECT_AMOUNT(w, "TOTAPDISC", Dec("15"));
  EXPECT_AMOUNT(d, "TOTAPPLDSC", Dec("15"));
  EXPECT_AMOUNT(alloc.s(), "DISCOUNT", Dec("15"));
}

// Another entry's unposted application of a job-related document shows as
// pending; a sub-detail the applied-document view then refuses (its pending
// adjustment on a job-related document, 35708) answers the put with that
// view's status, and the row, the line and the running totals stay as they
// were.
TEST(ReceiptAllocation, ARefusedSubDetailAnswersThePut) {
  const SetUpCompany company;
  Lines lines(company);
  InsertRows(lines, "QM0012",
             {{"BATCHID=000009", "ENTRYNO=00001", "DETAILNO=0000000200",
               "DOCNUMBER=INV-1100-01", "PAYNUMBER=1", "IDCUST=1100", "ENTRYTYPE=2",
               "APPLAMOUNT=5", "ADJAMOUNT=10", "SWJOB=1"}},
             true, true);
  Allocation alloc(lines, "QM0047", "2", "1100", "60");
  host::client::View& w = alloc.w();
  ASSERT_EQ(alloc.Row("IDCUST", "1100", "INV-1100-01"), 0);
  EXPECT_AMOUNT(w, "PENDAMOUNT", Dec("5"));
  EXPECT_AMOUNT(w, "PNDADJAMT", Dec("10"));
  EXPECT_AMOUNT(w, "AMTREMAIN", Dec("2245"));
  std::string apply;
  ASSERT_EQ(w.Get("SWAPPLY", &apply).status, 0);
  EXPECT_EQ(apply, "2");
  const host::client::Outcome out = w.Put("APPLAMOUNT", "50");
  EXPECT_TRUE(host::client::IsError(out.status));
  bool refused = false;
  for (const auto& m : out.messages) refused = refused || m.number == 35708;
  EXPECT_TRUE(refused);
  EXPECT_AMOUNT(w, "APPLAMOUNT", Dec("0"));
  ASSERT_EQ(w.Get("SWAPPLY", &apply).status, 0);
  EXPECT_EQ(apply, "2");
  EXPECT_AMOUNT(w, "TOTAPAMT", Dec("0"));
  EXPECT_AMOUNT(alloc.d(), "TOTAPPLAMT", Dec("0"));
  EXPECT_EQ(Value(alloc.d(), "NOSUBDETL"), Dec("0"));
}

// Allocation mode 1 (one document typed by the user): choosing it gives the
// line one sub-detail of the line's whole amount for the row's document; a
// new document replaces it; another mode takes it away again.
TEST(ReceiptAllocation, OneTypedDocumentTakesTheWholeLine) {
  const SetUpCompany company;
  Lines lines(company);
  Allocation alloc(lines, "QM0047", "2", "1100", "60");
  host::client::View& w = alloc.w();
  host::client::View& d = alloc.d();
  host::client::View& s = alloc.s();
  ASSERT_EQ(Put(w, "DOCNUMBER", "INV-1100-02"), 0);
  ASSERT_EQ(Put(w, "ALLOCMODE", "1"), 0);
  std::string text;
  ASSERT_EQ(d.Get("ALLOCMODE", &text).status, 0);
  EXPECT_EQ(text, "1");
  EXPECT_AMOUNT(d, "TOTAPPLAMT", Dec("60"));
  EXPECT_EQ(Value(d, "NOSUBDETL"), Dec("1"));
  EXPECT_AMOUNT(w, "TOTAPAMT", Dec("60"));
  ASSERT_EQ(s.Get("DOCNUMBER", &text).status, 0);
  EXPECT_EQ(text, "INV-1100-02");
  ASSERT_EQ(Put(w, "DOCNUMBER", "INV-1100-01"), 0);
  ASSERT_EQ(s.Get("DOCNUMBER", &text).status, 0);
  EXPECT_EQ(text, "INV-1100-01");
  EXPECT_AMOUNT(s, "APPLAMOUNT", Dec("60"));
  EXPECT_AMOUNT(d, "TOTAPPLAMT", Dec("60"));
  EXPECT_EQ(Value(d, "NOSUBDETL"), Dec("1"));
  ASSERT_EQ(Put(w, "ALLOCMODE", "0"), 0);
  EXPECT_AMOUNT(d, "TOTAPPLAMT", Dec("0"));
  EXPECT_EQ(Value(d, "NOSUBDETL"), Dec("0"));
  EXPECT_AMOUNT(w, "TOTAPAMT", Dec("0"));
}

// A payment line of 600 against the vendor's open documents: a document on
// hold is applied with warning 16205; an amount beyond the document's own
// amount (put as another view puts a value it has checked) is lowered to it
// with warning 16221.
TEST(PayablesAllocation, HeldAndOverAppliedDocumentsWarn) {
  const SetUpCompany company;
  Lines lines(company);
  {
    Allocation held(lines, "QM0048", "1", "1100", "600");
    host::client::View& w = held.w();
    ASSERT_EQ(held.Row("IDVEND", "1100", "IN-1100-01"), 0);
    EXPECT_AMOUNT(w, "AMTREMAIN", Dec("1260"));
    const host::client::Outcome out = w.Put("APPLAMOUNT", "100");
    EXPECT_FALSE(host::client::IsError(out.status));
    ASSERT_FALSE(out.messages.empty());
    EXPECT_EQ(out.messages.front().number, 16205);
    EXPECT_AMOUNT(w, "APPLAMOUNT", Dec("100"));
    EXPECT_AMOUNT(held.d(), "TOTAPPLAMT", Dec("100"));
    EXPECT_AMOUNT(held.s(), "APPLAMOUNT", Dec("100"));
  }
  Allocation over(lines, "QM0048", "1", "1200", "600");
  host::client::View& w = over.w();
  ASSERT_EQ(over.Row("IDVEND", "1200", "IN-1200-01"), 0);
  std::string vendor;
  ASSERT_EQ(w.Get("IDCUST", &vendor).status, 0);
  EXPECT_EQ(vendor, "1200");
  // Checked, 520 of a document with 500 open is refused (37907) ...
  const host::client::Outcome checked = w.Put("APPLAMOUNT", "520");
  EXPECT_TRUE(host::client::IsError(checked.status));
  ASSERT_FALSE(checked.messages.empty());
  EXPECT_EQ(checked.messages.back().number, 37907);
  // ... taken unchecked, it is lowered to the document's 500.
  const host::client::Outcome out = w.Put("APPLAMOUNT", "520", false);
  EXPECT_FALSE(host::client::IsError(out.status));
  ASSERT_FALSE(out.messages.empty());
  EXPECT_EQ(out.messages.back().number, 16221);
  EXPECT_AMOUNT(w, "APPLAMOUNT", Dec("500"));
  EXPECT_AMOUNT(over.s(), "APPLAMOUNT", Dec("500"));
  EXPECT_AMOUNT(over.d(), "TOTAPPLAMT", Dec("500"));
}

// A payment against a document number (allocation mode 3): the document's
// amount due becomes the line's amount, less what other unposted payments
// against the number apply; a document they pay in full is refused (37929),
// a number that is no open document too (37926).
TEST(PayablesAllocation, PaymentsAgainstADocumentNumber) {
  const SetUpCompany company;
  Lines lines(company);
  InsertRows(lines, "AP0026",
             {{"IDVEND=1200", "IDINVC=DN-1", "CNTPAYM=1", "TXTTRXTYPE=10", "AMTDUETC=300",
               "AMTPYMRMTC=300"},
              {"IDVEND=1200", "IDINVC=DN-2", "CNTPAYM=1", "TXTTRXTYPE=10", "AMTDUETC=300",
               "AMTPYMRMTC=300"},
              {"IDVEND=1200", "IDINVC=DN-3", "CNTPAYM=1", "TXTTRXTYPE=10", "AMTDUETC=300",
               "AMTPYMRMTC=300"}});
  // Another batch pays DN-1 in full and 100 of DN-3, unposted.
  InsertRows(lines, "QM0011",
             {{"BATCHID=000009", "ENTRYNO=00001", "DETAILNO=0000000200", "ALLOCMODE=3",
               "ENTRYTYPE=1", "RCPTDESC=DN-1"},
              {"BATCHID=000009", "ENTRYNO=00002", "DETAILNO=0000000200", "ALLOCMODE=3",
               "ENTRYTYPE=1", "RCPTDESC=DN-3"}},
             true, true);
  InsertRows(lines, "QM0012",
             {{"BATCHID=000009", "ENTRYNO=00001", "DETAILNO=0000000200", "DOCNUMBER=DN-1",
               "PAYNUMBER=1", "IDCUST=1200", "ENTRYTYPE=1", "APPLAMOUNT=300"},
              {"BATCHID=000009", "ENTRYNO=00002", "DETAILNO=0000000200", "DOCNUMBER=DN-3",
               "PAYNUMBER=1", "IDCUST=1200", "ENTRYTYPE=1", "APPLAMOUNT=100"}},
             true, true);
  Allocation alloc(lines, "QM0048", "1", "1200", "50");
  host::client::View& w = alloc.w();
  ASSERT_EQ(alloc.d().Put("ALLOCMODE", "3", false).status, 0);
  struct Case {
    const char* number;
    std::int32_t message;  // refused with; 0 accepted
    const char* line_amount;
  };
  for (const Case& c : {Case{"DN-1", 37929, "-50"}, Case{"DN-X", 37926, "-50"},
                        Case{"DN-2", 0, "-300"}, Case{"DN-3", 37928, "-200"}}) {
    const host::client::Outcome out = w.Put("DOCNUMBER", c.number);
    if (c.message == 37929 || c.message == 37926) {
      EXPECT_TRUE(host::client::IsError(out.status)) << c.number;
      ASSERT_FALSE(out.messages.empty()) << c.number;
      EXPECT_EQ(out.messages.back().number, c.message) << c.number;
    } else {
      EXPECT_FALSE(host::client::IsError(out.status)) << c.number;
      if (c.message != 0) {
        ASSERT_FALSE(out.messages.empty()) << c.number;
        EXPECT_EQ(out.messages.back().number, c.message) << c.number;
      }
    }
    EXPECT_AMOUNT(alloc.d(), "DTLAMOUNT", Dec(c.line_amount));
  }
}


// ---- Several users on one batch ----
//
// Session A works in this process through the view client, as the entry
// screen does; session B is another process (a view script through qm)
// that posts, deletes or changes the batch between A's read and A's save.

// A script that adds a receipt of `amount` (one line, account 4000) to the
// stored batch `batch` as the entry screen composes its views.
std::string ReceiptScript(const std::string& batch, const std::string& amount) {
  return "open c QM0009\nopen h QM0010\nopen d QM0011\nopen v QM0404\nopen p QM0014\n"
         "compose c h\ncompose h c d p v\ncompose d h - - -\ncompose v h\ncompose p h\n"
         "put c BATCHID " + batch + "\nread c\nexpect 0\ninit h\n"
         "put h MISCCODE 1000 noverify\nput h TEXTDESC \"Receipt " + amount + "\"\n"
         "init d\nput d SRCECODE RC\nput d ACCTID 4000\nput d DTLAMOUNT " + amount +
         "\ninsert d\nexpect 0\ninit p\nput p NAME \"Acme Supplies\"\ninsert p\n"
         "insert h\nexpect 0\npost d\nexpect 0\n";
}

constexpr const char* kNewBatch = "open n QM0009\nput n BATCHID 000000\ninit n\nexpect 0\n";
constexpr const char* kPostBatch =
    "open c QM0009\nput c BATCHID 000001\nread c\nput c SWTOPOST 1\nupdate c\nexpect 0\n"
    "open p QM0095\nput p BATCHIDFR 000001\nput p BATCHIDTO 000001\nprocess p\nexpect 0\n";

// Session A: the entry screen's views on batch 000001, read before another
// session acts on it. The session is made first and goes last: a view must
// not outlive the session it was opened in.
class EntryScreen {
  Lines lines_;

 public:
  explicit EntryScreen(const SetUpCompany& company) : EntryScreen(company.Path()) {}
  // On the company `company` (a path or a server's URI).
  explicit EntryScreen(const std::string& company) : lines_(company) {
    c = lines_.Open("QM0009");
    h = lines_.Open("QM0010");
    d = lines_.Open("QM0011");
    v = lines_.Open("QM0404");
    p = lines_.Open("QM0014");
    Lines::Compose(c, {&h});
    Lines::Compose(h, {&c, &d, &p, &v});
    Lines::Compose(d, {&h, nullptr, nullptr, nullptr});
    Lines::Compose(v, {&h});
    Lines::Compose(p, {&h});
    EXPECT_EQ(Put(c, "BATCHID", "000001"), 0);
    EXPECT_EQ(c.Run(QM_OP_READ).status, 0);
  }

  // A new receipt of `amount` with its line and payee, before its save: the
  // first refused step's outcome, else the last one's.
  host::client::Outcome Enter(const char* amount) {
    host::client::Outcome o = h.Run(QM_OP_INIT);
    for (const auto& step : std::initializer_list<std::function<host::client::Outcome()>>{
             [&] { return h.Put("MISCCODE", "1000", false); },
             [&] { return h.Put("REFERENCE", std::string("R") + amount); },
             [&] { return d.Run(QM_OP_INIT); }, [&] { return d.Put("SRCECODE", "RC"); },
             [&] { return d.Put("ACCTID", "4000"); },
             [&] { return d.Put("DTLAMOUNT", amount); }, [&] { return d.Run(QM_OP_INSERT); },
             [&] { return p.Run(QM_OP_INIT); }, [&] { return p.Put("NAME", "Acme Supplies"); },
             [&] { return p.Run(QM_OP_INSERT); }}) {
      if (!o.ok()) return o;
      o = step();
    }
    return o;
  }
  // The entry entered, saved: the first refused step's outcome, else the
  // save's.
  host::client::Outcome Receipt(const char* amount) {
    const host::client::Outcome o = Enter(amount);
    return o.ok() ? h.Run(QM_OP_INSERT) : o;
  }

  host::client::View c, h, d, v, p;
};

// Whether the outcome carries message `number` with `text` in it; the
// messages of an outcome, to show.
bool Posted(const host::client::Outcome& o, std::int32_t number, const std::string& text) {
  for (const auto& m : o.messages)
    if (m.number == number && m.text.find(text) != std::string::npos) return true;
  return false;
}
std::string Messages(const host::client::Outcome& o) {
  std::string all;
  for (const auto& m : o.messages) all += std::to_string(m.number) + " " + m.text + "\n";
  return all;
}

// What the company stores of batch 000001: its counters and totals, its
// entries and lines, and its transactions, one text to compare.
std::string StoredBatch(const SetUpCompany& company) {
  std::unique_ptr<host::db::Database> db;
  EXPECT_EQ(host::db::Database::Open(company.Path(), &db), 0);
  std::string out;
  for (const char* sql :
       {R"(SELECT "STATUS", "CNTENTRY", "NEXTENTRY", "TOTDEBIT", "TOTCREDIT" FROM "QMBCTL")",
        R"(SELECT "ENTRYNO", "TOTAMOUNT", "NODETAILS", "SWPOSTED" FROM "QMBTHD" ORDER BY 1)",
        R"(SELECT "ENTRYNO", "DETAILNO", "DTLAMOUNT" FROM "QMBTDT" ORDER BY 1, 2)",
        R"(SELECT COUNT(*), SUM("BANKAMOUNT") FROM "QMTRHD")",
        R"(SELECT COUNT(*) FROM "QMTRDT")"}) {
    std::unique_ptr<host::db::Query> q;
    EXPECT_EQ(host::db::Query::Open(*db, sql, {}, &q), 0) << sql << db->last_error();
    while (q != nullptr && q->Next() == 0) {
      for (int col = 0; col < q->columns(); ++col) {
        const host::db::QueryValue value = q->Value(col);
        if (const auto* n = std::get_if<std::int64_t>(&value))
          out += std::to_string(*n);
        else if (const auto* t = std::get_if<std::string>(&value))
          out += *t;
        else if (const auto* b = std::get_if<std::vector<std::uint8_t>>(&value))
          out += std::string(b->begin(), b->end());
        out += " ";
      }
      out += "\n";
    }
    out += "--\n";
  }
  return out;
}

// A batch posted while a clerk keeps it open takes no entry from him, and
// none of its posted lines changes: each is refused naming the batch and
// its status; the lines he had entered before are given up, not written by
// a later post. The batch, its entries and its transactions stay as posted.
TEST(SeveralUsers, APostedBatchTakesNoEntryAndKeepsItsLines) {
  const SetUpCompany company;
  company.Text(std::string(kNewBatch) + ReceiptScript("000001", "250"));
  EntryScreen a(company);
  ASSERT_TRUE(a.Enter("30").ok());
  company.Text(kPostBatch);
  const std::string posted = StoredBatch(company);
  EXPECT_NE(posted.find("3 1 2 250000 0"), std::string::npos) << posted;

  const host::client::Outcome saved = a.h.Run(QM_OP_INSERT);
  EXPECT_EQ(saved.status, 1000) << Messages(saved);
  EXPECT_TRUE(Posted(saved, 35683, "Batch 000001 is Posted: entry 00002")) << Messages(saved);
  a.d.Run(QM_OP_POST);
  a.p.Run(QM_OP_POST);
  EXPECT_EQ(StoredBatch(company), posted);

  const host::client::Outcome added = a.Receipt("40");
  EXPECT_EQ(added.status, 1000) << Messages(added);
  EXPECT_TRUE(Posted(added, 35683, "Batch 000001 is Posted")) << Messages(added);

  EXPECT_EQ(Put(a.h, "ENTRYNO", "00001"), 0);
  EXPECT_EQ(a.h.Run(QM_OP_READ).status, 0);
  EXPECT_EQ(a.d.Browse("", true).status, 0);
  EXPECT_EQ(a.d.Run(QM_OP_FETCH).status, 0);
  const host::client::Outcome put = a.d.Put("DTLAMOUNT", "999");
  const host::client::Outcome changed = put.ok() ? a.d.Run(QM_OP_UPDATE) : put;
  EXPECT_EQ(changed.status, 1000) << Messages(changed);
  EXPECT_TRUE(Posted(changed, 35683, "entry 00001")) << Messages(changed);
  a.d.Run(QM_OP_POST);
  EXPECT_EQ(StoredBatch(company), posted);
}

// The optional-field values of a posted batch's entries and lines stay as
// posted: a change or a delete of one is refused as the entry's own would
// be, naming the batch, and the stored values do not move.
TEST(SeveralUsers, APostedBatchKeepsItsOptionalFieldValues) {
  const SetUpCompany company;
  company.Text(std::string(kNewBatch) + ReceiptScript("000001", "250"));
  company.Text(kPostBatch);
  const auto values = [&company] {
    std::unique_ptr<host::db::Database> db;
    EXPECT_EQ(host::db::Database::Open(company.Path(), &db), 0);
    std::string out;
    for (const char* sql : {R"(SELECT CAST("BATCHID" || "OPTFIELD" AS TEXT), CAST("VALUE" AS TEXT) FROM "QMBTHDO" ORDER BY 1)",
                            R"(SELECT CAST("BATCHID" || "OPTFIELD" AS TEXT), CAST("VALUE" AS TEXT) FROM "QMBTDTO" ORDER BY 1)"}) {
      std::unique_ptr<host::db::Query> q;
      EXPECT_EQ(host::db::Query::Open(*db, sql, {}, &q), 0) << sql << db->last_error();
      while (q != nullptr && q->Next() == 0)
        out += std::get<std::string>(q->Value(0)) + "=" + std::get<std::string>(q->Value(1)) + " ";
      out += "| ";
    }
    return out;
  };
  const std::string posted = values();
  Lines lines(company);
  // The entry's own values are changed and deleted; its line, which has
  // none, is given one.
  struct Case {
    const char* roto_id;
    int operation;
  };
  for (const Case& c : {Case{"QM0404", QM_OP_UPDATE}, Case{"QM0404", QM_OP_DELETE},
                        Case{"QM0403", QM_OP_INSERT}}) {
    SCOPED_TRACE(std::string(c.roto_id) + " " + std::to_string(c.operation));
    host::client::View v = lines.Open(c.roto_id);
    if (c.operation == QM_OP_INSERT) {
      ASSERT_EQ(v.Run(QM_OP_INIT).status, 0);
      for (const auto& [field, text] : {std::pair{"BATCHID", "000001"}, {"ENTRYNO", "00001"},
                                        {"DETAILNO", "1"}, {"OPTFIELD", "RATE"}})
        EXPECT_TRUE(v.Put(field, text, false).ok()) << field;
    } else {
      ASSERT_EQ(v.Browse("BATCHID = \"000001\"", true).status, 0);
      ASSERT_EQ(v.Run(QM_OP_FETCH).status, 0) << posted;
    }
    if (c.operation != QM_OP_DELETE) v.Put("VALUE", "2", false);
    const host::client::Outcome o = v.Run(c.operation);
    EXPECT_EQ(o.status, 1000) << Messages(o);
    EXPECT_TRUE(Posted(o, 35683, "Batch 000001 is Posted")) << Messages(o);
    v.Run(QM_OP_POST);
  }
  EXPECT_EQ(values(), posted);
}

// A deleted batch takes no entry; a batch whose lock another session holds
// (its entry screen, a posting run) takes none either, with a message that
// names the batch. Neither leaves anything stored.
TEST(SeveralUsers, ADeletedOrHeldBatchTakesNoEntry) {
  const SetUpCompany company;
  company.Text(std::string(kNewBatch) + ReceiptScript("000001", "250"));
  EntryScreen a(company);
  {
    const Held held(company, "000001");
    const host::client::Outcome added = a.Receipt("40");
    EXPECT_EQ(added.status, 1000) << Messages(added);
    EXPECT_TRUE(Posted(added, 35684, "Batch 000001 is in use by another user"))
        << Messages(added);
    a.d.Run(QM_OP_CANCEL);
    a.p.Run(QM_OP_CANCEL);
  }
  company.Text("open c QM0009\nput c BATCHID 000001\nread c\nput c PROCESSCMD 1\n"
               "process c\nexpect 0\n");
  const std::string deleted = StoredBatch(company);
  EXPECT_NE(deleted.find("2 0 2 0 0"), std::string::npos) << deleted;
  const host::client::Outcome added = a.Receipt("40");
  EXPECT_EQ(added.status, 1000) << Messages(added);
  EXPECT_TRUE(Posted(added, 35683, "Batch 000001 is Deleted")) << Messages(added);
  a.d.Run(QM_OP_POST);
  a.p.Run(QM_OP_POST);
  EXPECT_EQ(StoredBatch(company), deleted);
}

// Another session changes the batch row between this session's read and
// its save: the save is refused, naming the batch and the entry, and
// nothing of the entry is stored (header, line, payee, counters). The next
// attempt starts from the batch as stored and is saved.
TEST(SeveralUsers, ABatchChangedBeforeTheSaveStoresNothingOfTheEntry) {
  const SetUpCompany company;
  company.Text(kNewBatch);
  EntryScreen a(company);
  ASSERT_TRUE(a.Enter("25").ok());
  company.Text("open c QM0009\nput c BATCHID 000001\nread c\n"
               "put c TEXTDESC \"Changed by another user\"\nupdate c\nexpect 0\n");
  const std::string before = StoredBatch(company);
  const host::client::Outcome saved = a.h.Run(QM_OP_INSERT);
  EXPECT_NE(saved.status, 0) << Messages(saved);
  EXPECT_TRUE(Posted(saved, 35686, "Batch 000001 was changed by another user")) << Messages(saved);
  a.d.Run(QM_OP_POST);
  a.p.Run(QM_OP_POST);
  EXPECT_EQ(StoredBatch(company), before);
  {
    std::unique_ptr<host::db::Database> db;
    ASSERT_EQ(host::db::Database::Open(company.Path(), &db), 0);
    host::db::QueryValue payees;
    EXPECT_EQ(host::db::QueryFirstValue(*db, R"(SELECT COUNT(*) FROM "QMBTMS")", {}, &payees), 0);
    EXPECT_EQ(std::get<std::int64_t>(payees), 0);
  }
  const host::client::Outcome again = a.Receipt("25");
  EXPECT_EQ(again.status, 0) << Messages(again);
  EXPECT_NE(StoredBatch(company).find("0 1 2 25000 0"), std::string::npos) << StoredBatch(company);
}

// Two sessions add an entry each to one open batch: the one that saves
// second had been shown the number the first took; its save is refused
// with a message naming the entry and the batch, its lines are given up
// (never written into the other's entry), and its next entry takes the
// next free number. Every entry's line agrees with its header and the batch
// counts what it stores.
TEST(SeveralUsers, TwoSessionsAddingToOneBatchNeverShareAnEntry) {
  const SetUpCompany company;
  company.Text(kNewBatch);
  EntryScreen a(company);
  ASSERT_TRUE(a.Enter("5").ok());
  company.Text(ReceiptScript("000001", "12"));
  const host::client::Outcome clash = a.h.Run(QM_OP_INSERT);
  EXPECT_EQ(clash.status, 1000) << Messages(clash);
  EXPECT_TRUE(Posted(clash, 35685, "Another user added entry 00001 to batch 000001"))
      << Messages(clash);
  EXPECT_EQ(a.d.Run(QM_OP_POST).status, 0);
  const host::client::Outcome next = a.Receipt("5");
  EXPECT_EQ(next.status, 0) << Messages(next);
  EXPECT_EQ(a.d.Run(QM_OP_POST).status, 0);
  EXPECT_EQ(StoredBatch(company),
            "0 2 3 17000 0 \n--\n"
            "00001 12000 1 0 \n00002 5000 1 0 \n--\n"
            "00001 0000000200 12000 \n00002 0000000200 5000 \n--\n"
            "0  \n--\n0 \n--\n");
}

// The other session saves its entry under the number this session's new
// entry shows while this one is still entering the entry's rows: the next
// row (its line, or its payee after its line) is refused as the entry's
// save would be, with 35685 and not the store's key check naming a table;
// the rows entered are given up, never written into the other's entry, and
// the next entry takes the next free number.
TEST(SeveralUsers, ARowEnteredUnderANumberAnotherSavedIsRefusedWithTheEntry) {
  const SetUpCompany company;
  company.Text(kNewBatch);
  EntryScreen a(company);
  const auto line = [&a] {
    host::client::Outcome o = a.d.Run(QM_OP_INIT);
    if (o.ok()) o = a.d.Put("SRCECODE", "RC");
    if (o.ok()) o = a.d.Put("ACCTID", "4000");
    if (o.ok()) o = a.d.Put("DTLAMOUNT", "5");
    return o.ok() ? a.d.Run(QM_OP_INSERT) : o;
  };
  const auto payee = [&a] {
    host::client::Outcome o = a.p.Run(QM_OP_INIT);
    if (o.ok()) o = a.p.Put("NAME", "Acme Supplies");
    return o.ok() ? a.p.Run(QM_OP_INSERT) : o;
  };
  const struct {
    const char* refused_row;
    const char* theirs;  // the other session's amount
    const char* entry;
  } cases[] = {{"line", "12", "00001"}, {"payee", "7", "00003"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refused_row);
    ASSERT_TRUE(a.h.Run(QM_OP_INIT).ok());
    ASSERT_TRUE(a.h.Put("MISCCODE", "1000", false).ok());
    const bool at_payee = std::string(c.refused_row) == "payee";
    if (at_payee) ASSERT_TRUE(line().ok()) << Messages(line());
    company.Text(ReceiptScript("000001", c.theirs));
    const host::client::Outcome refused = at_payee ? payee() : line();
    EXPECT_EQ(refused.status, 1000) << Messages(refused);
    EXPECT_TRUE(Posted(refused, 35685,
                       std::string("Another user added entry ") + c.entry + " to batch 000001"))
        << Messages(refused);
    EXPECT_EQ(Messages(refused).find("a record with this key"), std::string::npos)
        << Messages(refused);
    // Nothing of the refused entry is left pending to be written later.
    EXPECT_EQ(a.d.Run(QM_OP_POST).status, 0);
    EXPECT_EQ(a.p.Run(QM_OP_POST).status, 0);
    const host::client::Outcome next = a.Receipt("5");
    EXPECT_EQ(next.status, 0) << Messages(next);
    EXPECT_EQ(a.d.Run(QM_OP_POST).status, 0);
  }
  EXPECT_EQ(StoredBatch(company),
            "0 4 5 29000 0 \n--\n"
            "00001 12000 1 0 \n00002 5000 1 0 \n00003 7000 1 0 \n00004 5000 1 0 \n--\n"
            "00001 0000000200 12000 \n00002 0000000200 5000 \n00003 0000000200 7000 \n"
            "00004 0000000200 5000 \n--\n"
            "0  \n--\n0 \n--\n");
  EXPECT_EQ(host::testing::RowsOn(company.Path(), R"(SELECT COUNT(*) FROM "QMBTMS")"),
            (host::db::TextRows{{"4"}}));
}


// The sample road (set up, a batch entered, posted), then the batch read
// again while the entry screen's entry view holds one of its entries: the
// read puts the batch's bank into that entry, which must start no write
// there. The read and a browse answer the batch as stored, posted or
// partially posted; a save into it is still refused, naming the batch, and nothing
// stored moves. Partially Posted is put through the batch control, as its
// status rules allow.
TEST(BatchControl, AClosedBatchIsReadAgainWhateverItsEntryViewHolds) {
  const std::string sample = std::string(QM_SOURCE_DIR) + "/modules/sample/";
  struct Case {
    const char* name;
    const char* closing;  // after batch.qms: post.qms, or a script text
    const char* status;
    const char* status_name;
  } cases[] = {
      {"posted", nullptr, "3", "Posted"},
      {"partially posted",
       "open c QM0009\nput c BATCHID 000001\nread c\nput c STATUS 4\nupdate c\nexpect 0\n", "4",
       "Partially Posted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SetUpCompany company;
    const auto run = company.Run(sample + "batch.qms", "ADMIN");
    ASSERT_EQ(run.exit, 0) << run.output;
    if (c.closing == nullptr) {
      const auto posted = company.Run(sample + "post.qms", "ADMIN");
      ASSERT_EQ(posted.exit, 0) << posted.output;
    } else {
      company.Text(c.closing);
    }
    const std::string closed = StoredBatch(company);
    const std::string views =
        "open b QM0009\nopen h QM0010\nopen d QM0011\nopen v QM0404\nopen p QM0014\n"
        "compose b h\ncompose h b d p v\ncompose d h - - -\ncompose v h\ncompose p h\n";
    company.Text(views + "put h BATCHID 000001\nput h ENTRYNO 00001\nread h\nexpect 0\n"
                 "put b BATCHID 000001\nread b\nexpect 0\nexpect b STATUS " + c.status +
                 "\nbrowse b \"\"\nfetch b\nexpect 0\nexpect b STATUS " + c.status +
                 "\nread b\nexpect 0\n");
    EXPECT_EQ(StoredBatch(company), closed);
    // Only a save into the closed batch is refused.
    company.Text(views + "put b BATCHID 000001\nread b\nexpect 0\n"
                 "put h BATCHID 000001\nput h ENTRYNO 00001\nread h\nexpect 0\n"
                 "browse d \"\"\nfetch d\nexpect 0\nput d DTLAMOUNT 999\nupdate d\nexpect 1000\n"
                 "expect message 35683 \"Batch 000001 is " + c.status_name +
                 ": entry 00001 cannot be added, changed or deleted.\"\n"
                 "init h\nput h MISCCODE 1000 noverify\ninit d\nput d SRCECODE RC\n"
                 "put d ACCTID 4000\nput d DTLAMOUNT 5\ninsert d\nexpect 1000\n"
                 "expect message 35683 \"Batch 000001 is " + c.status_name +
                 ": entry 00003 cannot be added, changed or deleted.\"\n");
    EXPECT_EQ(StoredBatch(company), closed);
  }
}

// ---- The stress run (long; CI does not run it) ----
//
//   build/bin/qm_batch_views_test --gtest_also_run_disabled_tests \
//     --gtest_filter='SeveralUsers.DISABLED_FourClerksAndAPostingRun'
//
// Four processes add 100 receipts each to one batch, each through the
// entry screen's views, taking a refused save (a number another clerk took,
// the batch changed or held meanwhile) as a user does: starting the entry
// again. A fifth process readies and posts the batch while they work; a
// clerk stops when the batch is posted. Afterwards every stored entry is
// counted by the batch, each holds its own one line, each posted entry has
// its transaction and G/L entry, and the file is sound.
constexpr int kClerks = 4, kEachClerk = 100;

// What a clerk was told: the entries saved (entry number and amount, as
// the entry header answered them) and each refused save (its status and
// messages, "STATUS NUMBER TEXT | NUMBER TEXT ...").
struct ClerkReport {
  std::vector<std::pair<std::string, std::string>> saved;
  std::vector<std::string> refusals;
};

// One clerk's run in a child process on `company` (a path or a server's
// URI): up to `entries` receipts, each through the entry screen's views,
// taking a refused save (a number another clerk took, the batch changed or
// held meanwhile) as a user does, starting the entry again; he stops when
// the batch is posted. What he was told goes to `out`, a line each:
// "saved ENTRYNO AMOUNT" or "refused ...".
[[noreturn]] void ClerkRun(const std::string& company, int clerk, int entries,
                           const std::string& out) {
  std::ofstream report(out);
  {
    EntryScreen a(company);
    bool closed = false;
    for (int k = 0; k < entries && !closed; ++k) {
      // Amounts tell whose entry a line is: clerk 2's eleventh is 2011.
      const std::string amount = std::to_string(clerk * 1000 + k + 1);
      for (int attempt = 0; attempt < 200; ++attempt) {
        host::client::Outcome o = a.Receipt(amount.c_str());
        std::string entry;
        if (o.ok() && a.h.Get("ENTRYNO", &entry).ok()) o = a.d.Run(QM_OP_POST);
        if (o.ok()) {
          report << "saved " << entry << " " << amount << std::endl;
          break;
        }
        report << "refused " << o.status;
        for (const auto& m : o.messages) report << " | " << m.number << " " << m.text;
        report << std::endl;
        a.d.Run(QM_OP_CANCEL);
        a.p.Run(QM_OP_CANCEL);
        if (Posted(o, 35683)) {
          closed = true;
          break;
        }
        // A batch held (by the posting run) is tried again after a pause, as
        // a user would.
        if (Posted(o, 35684)) ::usleep(5'000);
        a.c.Run(QM_OP_READ);
      }
    }
  }
  report.close();
  std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
}

// Starts ClerkRun for clerks 1 to kClerks in child processes; their
// reports once all have ended, each ending 0.
std::vector<ClerkReport> Clerks(const std::string& company, int entries,
                                const std::function<void()>& meanwhile) {
  std::vector<pid_t> clerks;
  std::vector<std::string> outs;
  const host::testing::TempDir dir("qm-clerks");
  for (int clerk = 1; clerk <= kClerks; ++clerk) {
    outs.push_back((dir / ("clerk" + std::to_string(clerk))).string());
    const pid_t pid = ::fork();
    EXPECT_GE(pid, 0);
    if (pid == 0) ClerkRun(company, clerk, entries, outs.back());
    clerks.push_back(pid);
  }
  meanwhile();
  for (const pid_t pid : clerks) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
  std::vector<ClerkReport> reports;
  for (const std::string& out : outs) {
    ClerkReport r;
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      std::string kind, entry, amount;
      words >> kind;
      if (kind == "saved" && words >> entry >> amount)
        r.saved.emplace_back(entry, amount);
      else
        r.refusals.push_back(line.substr(std::min(line.size(), kind.size() + 1)));
    }
    reports.push_back(std::move(r));
  }
  return reports;
}

TEST(SeveralUsers, DISABLED_FourClerksAndAPostingRun) {
  const SetUpCompany company;
  company.Text(kNewBatch);
  // The supervisor readies and posts the batch once the clerks are under
  // way; a ready switch refused because a clerk's entry changed the batch
  // row meanwhile is put again on the batch read afresh.
  const auto reports = Clerks(company.Path(), kEachClerk, [&] {
    ::usleep(500'000);
    const std::string post = company.Path() + ".post.qms";
    std::ofstream(post) << kPostBatch;
    int tries = 0;
    while (company.Run(post, "ADMIN").exit != 0 && ++tries < 100) ::usleep(50'000);
    EXPECT_LT(tries, 100);
  });
  int saved = 0, refused = 0;
  for (const ClerkReport& r : reports) {
    saved += static_cast<int>(r.saved.size());
    refused += static_cast<int>(r.refusals.size());
  }
  std::cout << "entries saved " << saved << " of " << kClerks * kEachClerk << ", saves refused "
            << refused << "\n";
  std::unique_ptr<host::db::Database> db;
  ASSERT_EQ(host::db::Database::Open(company.Path(), &db), 0);
  const auto value = [&](const char* sql) {
    host::db::QueryValue v;
    EXPECT_EQ(host::db::QueryFirstValue(*db, sql, {}, &v), 0) << sql;
    if (const auto* n = std::get_if<std::int64_t>(&v)) return *n;
    // The integrity check's one row: "ok" counts as 1.
    if (const auto* t = std::get_if<std::string>(&v)) return std::int64_t{*t == "ok" ? 1 : -1};
    return std::int64_t{-1};
  };
  const std::int64_t entries = value(R"(SELECT COUNT(*) FROM "QMBTHD")");
  EXPECT_EQ(entries, saved);
  EXPECT_EQ(value(R"(SELECT "CNTENTRY" FROM "QMBCTL")"), entries);
  EXPECT_EQ(value(R"(SELECT "TOTDEBIT" FROM "QMBCTL")"),
            value(R"(SELECT COALESCE(SUM("TOTAMOUNT"), 0) FROM "QMBTHD")"));
  EXPECT_EQ(value(R"(SELECT "STATUS" FROM "QMBCTL")"), 3);
  // Each entry holds one line, its own: same amount, and no line without
  // its entry.
  EXPECT_EQ(value(R"(SELECT COUNT(*) FROM "QMBTDT")"), entries);
  EXPECT_EQ(value(R"(SELECT COUNT(*) FROM "QMBTHD" h JOIN "QMBTDT" d
                     ON CAST(d."BATCHID" AS TEXT) = CAST(h."BATCHID" AS TEXT)
                     AND CAST(d."ENTRYNO" AS TEXT) = CAST(h."ENTRYNO" AS TEXT)
                     WHERE d."DTLAMOUNT" = h."TOTAMOUNT" AND h."NODETAILS" = 1)"),
            entries);
  // Every entry was posted with its transaction and G/L entry.
  EXPECT_EQ(value(R"(SELECT COUNT(*) FROM "QMBTHD" WHERE "SWPOSTED" = 1)"), entries);
  EXPECT_EQ(value(R"(SELECT COUNT(*) FROM "QMBTHD" h JOIN "QMTRHD" t
                     ON CAST(t."BATCHID" AS TEXT) = CAST(h."BATCHID" AS TEXT)
                     AND CAST(t."ENTRYNO" AS TEXT) = CAST(h."ENTRYNO" AS TEXT)
                     WHERE t."BANKAMOUNT" = h."TOTAMOUNT")"),
            entries);
  EXPECT_EQ(value(R"(SELECT COUNT(*) FROM "QMTRHD")"), entries);
  EXPECT_EQ(value(R"(SELECT COUNT(*) FROM "QMGLEN")"), entries);
  EXPECT_EQ(value(R"(SELECT COUNT(*) FROM "QMPERR")"), 0);
  EXPECT_EQ(value("SELECT * FROM pragma_integrity_check"), 1);
}

// ---- Several machines on one server ----
//
// Four clerks, each a process of his own that reaches the test cluster over
// TCP and signs on as on a machine of his own, add receipts to one batch
// while a fifth readies the batch and posts it (qm run, tried again while a
// clerk's save changed the batch under it). Afterwards, by SQL on the
// server: the entries are exactly those the clerks were told they saved,
// numbered 1 to n with no number twice, each with its own one line and
// amount; every refused save was told with a message naming the batch; the
// batch is posted, its counts and totals those of its entries, and each
// entry has its transaction. Besides the batch's own refusals two are the
// store's, naming only a table: a line or payee of an entry whose number
// another clerk saved meanwhile (30030), and the poster's ready switch put
// while a clerk's save moved the batch row (30031).
constexpr int kMachineEntries = 25;

TEST(SeveralMachines, FourClerksAndAPosterOnOneServer) {
  if (!host::testing::RunHasTestCluster())
    GTEST_SKIP() << "test skipped because the run is on SQLite";
  const SetUpCompany file;
  file.Text(kNewBatch);
  const host::testing::ServerCompany server(file.Path());
  const std::string& uri = server.uri();
  const auto rows = [&](const char* sql) {
    std::string error;
    const host::db::TextRows out = host::testing::RowsOn(uri, sql, {}, &error);
    EXPECT_EQ(error, "") << sql;
    return out;
  };
  std::vector<std::string> poster_refusals;
  const auto reports = Clerks(uri, kMachineEntries, [&] {
    // The poster starts once the clerks have saved a few entries between
    // them, so that it readies and posts the batch while they work.
    for (int wait = 0; wait < 600; ++wait) {
      const auto n = rows(R"(SELECT COUNT(*) FROM "QMBTHD")");
      if (!n.empty() && std::stoi(n[0][0]) >= kClerks * kMachineEntries / 3) break;
      ::usleep(20'000);
    }
    // The script lies in a folder of its own: on a server run the company
    // has no folder.
    const host::testing::TempDir scripts("qm-poster");
    const std::string post = (scripts / "post.qms").string();
    std::ofstream(post) << kPostBatch;
    for (int tries = 0; tries < 100; ++tries) {
      const auto run = file.RunOn(uri, post, "ADMIN");
      if (run.exit == 0) return;
      poster_refusals.push_back(run.output);
      ::usleep(20'000);
    }
    ADD_FAILURE() << "the batch was never posted";
  });

  // What the clerks were told: every entry number once, and every refusal
  // with the rule that refused it, naming the batch; a line or payee of a
  // new entry whose number another clerk saved meanwhile is refused as the
  // entry's save would be (35685), never by the store's key check.
  std::map<std::string, std::string> told;  // entry number: amount
  std::map<std::string, int> refusals;      // by message
  for (const ClerkReport& r : reports) {
    for (const auto& [entry, amount] : r.saved)
      EXPECT_TRUE(told.emplace(entry, amount).second) << "entry " << entry << " told twice";
    for (const std::string& refusal : r.refusals) {
      std::string kind = "?";
      for (const char* number : {"35683", "35684", "35685", "35686"})
        if (refusal.find(std::string("| ") + number + " ") != std::string::npos) kind = number;
      if (kind != "?") EXPECT_NE(refusal.find("atch 000001"), std::string::npos) << refusal;
      EXPECT_NE(kind, "?") << refusal;
      ++refusals[kind];
    }
  }
  // The poster's ready switch, refused when a clerk's save moved the batch
  // row between its read and its update: the store's check, naming the
  // batch control's table.
  for (const std::string& output : poster_refusals)
    EXPECT_NE(output.find("update c -> 30031\n  error: the record of QMBCTL was changed by "
                          "another user since it was read"),
              std::string::npos)
        << output;
  std::cout << told.size() << " entries saved of " << kClerks * kMachineEntries
            << "; saves refused:";
  for (const auto& [kind, count] : refusals) std::cout << " " << kind << " x" << count;
  std::cout << "; posting runs refused: " << poster_refusals.size() << "\n";
  ASSERT_FALSE(told.empty());

  // The entries stored: those told, numbered 00001 to n, each with one line
  // of its own amount and reference, all posted.
  const std::string n = std::to_string(told.size());
  std::int64_t total = 0;
  host::db::TextRows expected;
  int number = 0;
  for (const auto& [entry, amount] : told) {
    char want[8];
    std::snprintf(want, sizeof want, "%05d", ++number);
    EXPECT_EQ(entry, want) << "the entry numbers run from 00001 without a gap";
    total += std::stoll(amount) * 1000;
    expected.push_back({entry, std::to_string(std::stoll(amount) * 1000), "1", "1",
                        "R" + amount});
  }
  EXPECT_EQ(rows(R"(SELECT "ENTRYNO", "TOTAMOUNT", "NODETAILS", "SWPOSTED", TRIM(CAST(
                        convert_from("REFERENCE", 'LATIN1') AS TEXT)) FROM "QMBTHD"
                    ORDER BY "ENTRYNO")"),
            expected);
  EXPECT_EQ(rows(R"(SELECT COUNT(*) FROM "QMBTDT" d JOIN "QMBTHD" h
                    ON d."BATCHID" = h."BATCHID" AND d."ENTRYNO" = h."ENTRYNO"
                    WHERE d."DTLAMOUNT" = h."TOTAMOUNT")"),
            (host::db::TextRows{{n}}));
  EXPECT_EQ(rows(R"(SELECT COUNT(*) FROM "QMBTDT")"), (host::db::TextRows{{n}}));
  // The batch: posted, counting its entries, its totals their sum.
  EXPECT_EQ(rows(R"(SELECT "STATUS", "CNTENTRY", "NEXTENTRY", "TOTDEBIT", "TOTCREDIT"
                    FROM "QMBCTL")"),
            (host::db::TextRows{{"3", n, std::to_string(told.size() + 1), std::to_string(total),
                                 "0"}}));
  EXPECT_EQ(rows(R"(SELECT SUM("TOTAMOUNT") FROM "QMBTHD")"),
            (host::db::TextRows{{std::to_string(total)}}));
  // Each entry its transaction of its amount, and its G/L entry.
  EXPECT_EQ(rows(R"(SELECT COUNT(*), SUM(t."BANKAMOUNT") FROM "QMTRHD" t JOIN "QMBTHD" h
                    ON t."BATCHID" = h."BATCHID" AND t."ENTRYNO" = h."ENTRYNO"
                    WHERE t."BANKAMOUNT" = h."TOTAMOUNT")"),
            (host::db::TextRows{{n, std::to_string(total)}}));
  EXPECT_EQ(rows(R"(SELECT COUNT(*) FROM "QMTRHD")"), (host::db::TextRows{{n}}));
  EXPECT_EQ(rows(R"(SELECT COUNT(*) FROM "QMGLEN")"), (host::db::TextRows{{n}}));
  EXPECT_EQ(rows(R"(SELECT COUNT(*) FROM "QMPERR")"), (host::db::TextRows{{"0"}}));
}

// A locked read or fetch of a view kept in the record cache (the banks, the
// miscellaneous codes) locks the record as the other views do: another
// session's locked read of it answers 30010 until this one unlocks it; a
// plain read is never refused.
TEST(SeveralUsers, ALockedReadOfARevisionedViewLocksTheRecord) {
  const SetUpCompany company;
  Lines lines(company);
  struct Case {
    const char* roto_id;
    const char* key;
    const char* value;
  };
  for (const Case& c : {Case{"QM0003", "BANKCODE", "TDBANK"}, Case{"QM0005", "MISCCODE", "1000"}}) {
    for (const bool fetched : {false, true}) {
      SCOPED_TRACE(std::string(c.roto_id) + (fetched ? " fetched" : " read"));
      host::client::View mine = lines.Open(c.roto_id);
      if (fetched) {
        ASSERT_EQ(mine.Browse(std::string(c.key) + " = \"" + c.value + "\"", true).status, 0);
        ASSERT_EQ(mine.Run(QM_OP_FETCH_LOCK).status, 0);
      } else {
        ASSERT_EQ(Put(mine, c.key, c.value), 0);
        ASSERT_EQ(mine.Run(QM_OP_READ_LOCK).status, 0);
      }
      const std::string theirs = std::string("open o ") + c.roto_id + "\nput o " + c.key + " " +
                                 c.value + "\nread o\nexpect 0\nreadlock o\nexpect 30010\n";
      company.Text(theirs);
      ASSERT_EQ(mine.Run(QM_OP_UNLOCK).status, 0);
      company.Text(std::string("open o ") + c.roto_id + "\nput o " + c.key + " " + c.value +
                   "\nreadlock o\nexpect 0\n");
    }
  }
}

}  // namespace
}  // namespace qm::batch
