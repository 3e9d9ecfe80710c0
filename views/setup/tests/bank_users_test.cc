// The bank view as different users and with stand-ins for the transaction
// header and batch control views, and runs that must post no message: what
// the script runner of scripts/ cannot reach, since it runs one user on the
// product's registry and has no check for an operation posting nothing. Each case runs view scripts of banks/ in order on one
// sample company, each as its user.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/meter/scripted_meter.h"
#include "host/runtime/request.h"
#include "host/testing/company.h"
#include "host/testing/company_template.h"
#include "host/testing/killed_writer.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"

namespace {

using host::testing::Shell;
using host::testing::ShellQuote;

struct Step {
  const char* script;  // in banks/, without ".qms"
  const char* user;
  bool quiet = false;  // no operation of the script posts a message
  bool plain = false;  // runs on the product's views alone, without the stand-in
};

// The message lines of a run's output: every indented line but the traces.
std::string MessageLines(const std::string& output) {
  std::istringstream lines(output);
  std::string messages;
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("  ") && !line.starts_with("  trace: ")) messages += line + "\n";
  return messages;
}

// Runs the steps on a fresh sample company (made once per build and
// copied; on a server run a database of its own); `registry_line` (may be empty)
// names a stand-in view library for the runs.
void RunSteps(const std::vector<Step>& steps, const std::string& registry_line) {
  ::unsetenv("QM_COMPANY");
  ::unsetenv("QM_VIEW_REGISTRY");
  host::testing::TempDir dir("qm-banks");
  std::string environment;
  if (!registry_line.empty()) {
    const std::string registry = (dir / "doubles.registry").string();
    std::ofstream(registry) << registry_line << "\n";
    environment = "QM_VIEW_REGISTRY=" + ShellQuote(registry) + " ";
  }
  const std::string company = host::testing::CompanyNameFor((dir / "company.db").string());
  const std::string qm = ShellQuote(QM_PROGRAM);
  std::string error;
  ASSERT_EQ(host::testing::QmCreated(QM_PROGRAM, true)(company, &error), 0) << error;
  for (const Step& step : steps) {
    const std::string script = std::string(QM_BANK_SCRIPTS) + "/" + step.script + ".qms";
    const auto run = Shell((step.plain ? std::string() : environment) + qm + " run " + ShellQuote(script) + " --company " +
                           ShellQuote(company) + " --user " + step.user);
    ASSERT_EQ(run.exit, 0) << step.script << " as " << step.user << "\n" << run.output;
    if (step.quiet) {
      EXPECT_EQ(MessageLines(run.output), "") << step.script;
    }
  }
}

TEST(BankSecurity, BanksFollowTheUsersSecurityRows) {
  RunSteps({{"setup_admin", "ADMIN"},
            {"clerk_without_rows", "CLERK"},
            {"admin_rows", "ADMIN"},
            {"clerk_with_rows", "CLERK"}},
           "");
}

TEST(BankDelete, TransactionsKeepTheBankAndItsFormLocations) {
  RunSteps({{"delete_with_transactions", "ADMIN"}},
           std::string("QM0018 QM QMSTTRHD ") + QM_TRANSACTIONS_DOUBLE);
}

TEST(BankTaxTracking, OpenBatchesKeepTheSwitch) {
  RunSteps({{"tax_tracking_open_batch", "ADMIN"}},
           std::string("QM0009 QM QMSTBCTL ") + QM_BATCHES_DOUBLE);
}

// The functional-currency balance query of a foreign bank with an opening
// balance sums nothing and posts nothing when the company has no
// transaction header table.
// The setup wizard's bank step never leaves a half-made bank: run before the
// source codes exist (every bank's update refused), and with a form location
// view that refuses the cheque row (the receipt row goes back with the
// bank); a later run creates each bank complete.
TEST(WizardBanks, AFailedBankLeavesNothingForTheNextRun) {
  RunSteps({{"wizard_before_codes", "ADMIN"}}, "");
  RunSteps({{"wizard_refused_locations", "ADMIN"}, {"wizard_complete", "ADMIN", false, true}},
           std::string("QM0038 QM QMSTFORM ") + QM_LOCATIONS_DOUBLE);
}

// The banks the cash book holds and how many of them have both their form
// locations (the receipt row R 2 and the cheque row C 1).
struct WizardBanksSeen {
  int banks = 0, complete = 0;
  bool operator==(const WizardBanksSeen&) const = default;
};

WizardBanksSeen SeeBanks(const std::string& company) {
  auto on = host::testing::SignOnTo(company, "ADMIN");
  host::client::View banks, locations;
  WizardBanksSeen seen;
  if (!on->client.Open("QM0003", &banks).ok() || !on->client.Open("QM0038", &locations).ok() ||
      !banks.Browse("", true).ok())
    return {-1, -1};
  while (banks.Run(QM_OP_FETCH).status == 0) {
    std::string code;
    banks.Get("BANKCODE", &code);
    ++seen.banks;
    int rows = 0;
    for (const auto& [type, uniquifier] : {std::pair{"R", "2"}, std::pair{"C", "1"}}) {
      locations.Run(QM_OP_INIT);
      locations.Put("BANKCODE", code, false);
      locations.Put("RECORDTYPE", type, false);
      locations.Put("UNIQUIFIER", uniquifier, false);
      rows += locations.Run(QM_OP_READ).status == 0 ? 1 : 0;
    }
    seen.complete += rows == 2 ? 1 : 0;
  }
  banks.Close();
  locations.Close();
  return seen;
}

// The wizard's bank step killed before any of its writes never leaves a
// bank without its form locations, and the next run makes every bank whole.
TEST(WizardBanks, KilledAtAnyWriteLeavesNoBankWithoutItsFormLocations) {
  ::unsetenv("QM_COMPANY");
  ::unsetenv("QM_VIEW_REGISTRY");
  host::testing::TempDir dir("qm-wizard-kill");
  const std::string company = host::testing::CompanyNameFor((dir / "company.db").string());
  // The sample company with the wizard's codes step run, made once per
  // build and copied.
  static const host::testing::TestCompany::Maker make = host::testing::ProgramTemplated(
      "wizard-kill",
      [](const std::string& path, std::string* why) -> host::Status {
        host::testing::TempDir scripts("qm-wizard-kill");
        const std::string codes = (scripts / "codes.qms").string();
        std::ofstream(codes) << "open w QM0097\nput w PROCESSCMD 0\nprocess w\nexpect 0\n";
        const std::string qm = ShellQuote(QM_PROGRAM);
        auto run = Shell(qm + " company create " + ShellQuote(path) + " --sample");
        if (run.exit == 0)
          run = Shell(qm + " run " + ShellQuote(codes) + " --company " + ShellQuote(path));
        *why = run.output;
        return run.exit == 0 ? 0 : host::status::kHostFailure;
      },
      {QM_PROGRAM});
  std::string error;
  ASSERT_EQ(make(company, &error), 0) << error;
  ASSERT_EQ(SeeBanks(company), (WizardBanksSeen{0, 0}));
  const host::testing::CompanySnapshot before(company);
  ASSERT_TRUE(before.clean());
  const auto work = [&] {
    auto on = host::testing::SignOnTo(
        company, "ADMIN", true,
        host::meter::ScriptedMeterFactory(std::make_shared<host::meter::MeterScript>()));
    host::client::View wizard;
    const bool ok = on->client.Open("QM0097", &wizard).ok() &&
                    wizard.Put("PROCESSCMD", "1").ok() && wizard.Run(QM_OP_PROCESS).ok();
    wizard.Close();
    return ok;
  };
  const int writes = host::testing::CountWrites(work);
  const WizardBanksSeen all = SeeBanks(company);
  ASSERT_GT(all.banks, 1);
  ASSERT_EQ(all.complete, all.banks);
  ASSERT_GE(writes, 4 * all.banks) << "two form locations, the bank and a commit a bank";
  std::vector<int> points;
  for (int n = 1; n <= writes; ++n) points.push_back(n);
  for (const int n : host::testing::SampledOnServer(points, 3)) {
    SCOPED_TRACE(n);
    before.Restore();
    ASSERT_EQ(host::testing::RunKilledAtWrite(n, work), host::testing::KilledOutcome::kKilled);
    const WizardBanksSeen seen = SeeBanks(company);
    EXPECT_EQ(seen.complete, seen.banks);
    EXPECT_LT(seen.banks, all.banks);
    // The run after the interruption completes what was missing.
    ASSERT_TRUE(work());
    EXPECT_EQ(SeeBanks(company), all);
  }
}

TEST(BankBalances, NoTransactionTableSumsNothingQuietly) {
  RunSteps({{"foreign_opening_balance", "ADMIN", true}}, "");
}

}  // namespace
