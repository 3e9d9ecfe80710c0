// The bank view as different users and with stand-ins for the transaction
// header and batch control views, and runs that must post no message: what
// the script runner of scripts/ cannot reach, since it runs one user on the
// product's registry and has no check for an operation posting nothing. Each case runs view scripts of banks/ in order on one
// sample company, each as its user.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

// Runs the steps on a fresh sample company; `registry_line` (may be empty)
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
  const std::string company = (dir / "company.db").string();
  const std::string qm = ShellQuote(QM_PROGRAM);
  const auto made = Shell(qm + " company create " + ShellQuote(company) + " --sample");
  ASSERT_EQ(made.exit, 0) << made.output;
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

TEST(BankBalances, NoTransactionTableSumsNothingQuietly) {
  RunSteps({{"foreign_opening_balance", "ADMIN", true}}, "");
}

}  // namespace
