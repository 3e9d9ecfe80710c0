// qm company copy and qm company create on a server's database, as a user
// runs them: the sample company goes to the run's engine and back with
// every row and index, and a company made there is the sample a file gets.
// The other commands that name a company run on it wherever it is, and
// refuse what is no company on a server for what it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/db/company_address.h"
#include "host/db/database.h"
#include "host/db/scratch_database.h"
#include "host/db/sql_access.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"

namespace {

using host::testing::Shell;
using host::testing::ShellQuote;
using Result = host::testing::ShellResult;

// Every table of a company, each with its rows as text in one order, and
// every index with its definition.
struct Contents {
  std::vector<std::pair<std::string, host::db::TextRows>> tables;
  std::vector<std::pair<std::string, std::string>> indexes;
};

Contents Read(const std::string& company) {
  std::unique_ptr<host::db::Database> db;
  std::string error;
  Contents out;
  EXPECT_EQ(host::db::Database::Open(company, &db, &error), 0) << error;
  if (!db) return out;
  std::vector<host::db::SchemaEntry> schema;
  EXPECT_EQ(host::db::ReadSchema(*db, &schema), 0) << db->last_error();
  for (const host::db::SchemaEntry& e : schema) {
    if (e.type == host::db::SchemaEntry::kIndex) out.indexes.emplace_back(e.name, e.definition);
    if (e.type != host::db::SchemaEntry::kTable) continue;
    host::db::TextRows rows;
    EXPECT_EQ(host::db::QueryText(*db, "SELECT * FROM \"" + e.name + "\"", {}, &rows), 0)
        << e.name << ": " << db->last_error();
    std::sort(rows.begin(), rows.end());
    out.tables.emplace_back(e.name, std::move(rows));
  }
  return out;
}

class CompanyCopyCommand : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::unsetenv("QM_COMPANY");
    ::unsetenv("QM_VIEW_REGISTRY");
  }
  Result Qm(const std::string& arguments) {
    return Shell(ShellQuote(QM_PROGRAM) + " " + arguments);
  }
  std::string File(const std::string& name) { return (dir_.path() / name).string(); }

  host::testing::TempDir dir_{"qm-company-copy"};
  host::db::ScratchDatabases scratch_;
};

// The sample company to the run's engine (a server's database on a server
// run) and from there to a new file: every table, row and index of the new
// file is the sample's, and the progress counted every table.
TEST_F(CompanyCopyCommand, TheSampleGoesAcrossAndBackWithEveryRowAndIndex) {
  const std::string sample = File("sample.db"), back = File("back.db");
  const std::string there = scratch_.CompanyName(File("there.db"));
  const Result made = Qm("company create " + ShellQuote(sample) + " --sample");
  ASSERT_EQ(made.exit, 0) << made.output;
  const Result out = Qm("company copy " + ShellQuote(sample) + " " + ShellQuote(there));
  ASSERT_EQ(out.exit, 0) << out.output;
  EXPECT_NE(out.output.find("company copied: " + sample + " to " +
                            host::db::CompanyDisplayName(there)),
            std::string::npos)
      << out.output;
  const Result home = Qm("company copy " + ShellQuote(there) + " " + ShellQuote(back));
  ASSERT_EQ(home.exit, 0) << home.output;

  const Contents a = Read(sample), b = Read(back);
  ASSERT_GT(a.tables.size(), 100u);
  EXPECT_NE(out.output.find(": " + std::to_string(a.tables.size()) + "/" +
                            std::to_string(a.tables.size()) + " tables"),
            std::string::npos)
      << out.output;
  ASSERT_EQ(a.tables.size(), b.tables.size());
  for (std::size_t i = 0; i < a.tables.size(); ++i) {
    EXPECT_EQ(a.tables[i].first, b.tables[i].first);
    EXPECT_EQ(a.tables[i].second, b.tables[i].second) << a.tables[i].first;
  }
  EXPECT_EQ(a.indexes, b.indexes);
}

// qm company create on a server's database builds the company as a file's
// is and copies it there: copied back, the plain company and the sample
// hold the tables and rows a file of theirs holds. Messages name the
// database without a password given in its URI.
TEST_F(CompanyCopyCommand, CreateOnAServerMakesTheCompanyAFileGets) {
  if (host::db::TestServerUri().empty())
    GTEST_SKIP() << "test skipped because the run is on SQLite";
  // The test cluster's password, in the URI as a careless user might give it.
  std::ifstream pass(host::db::TestServerPasswordFile());
  std::string line;
  std::getline(pass, line);
  const std::string password = line.substr(line.rfind(':') + 1);
  ASSERT_FALSE(password.empty());
  std::string tcp = host::db::TestServerTcpUri();
  tcp.replace(tcp.find("qm@"), 3, "qm:" + password + "@");

  for (const bool sample : {false, true}) {
    SCOPED_TRACE(sample ? "--sample" : "plain");
    const std::string mode = sample ? " --sample" : "";
    const std::string file = File(sample ? "sample.db" : "plain.db");
    scratch_.NewDatabase();
    const std::string server = host::db::WithDatabase(tcp, scratch_.names().back());
    const Result local = Qm("company create " + ShellQuote(file) + mode);
    ASSERT_EQ(local.exit, 0) << local.output;
    const Result remote = Qm("company create " + ShellQuote(server) + mode);
    ASSERT_EQ(remote.exit, 0) << remote.output;
    EXPECT_EQ(remote.output.find(password), std::string::npos) << remote.output;
    EXPECT_NE(remote.output.find("company database created: " +
                                 host::db::CompanyDisplayName(server)),
              std::string::npos)
        << remote.output;
    const Result again = Qm("company create " + ShellQuote(server) + mode);
    EXPECT_EQ(again.exit, 1) << again.output;
    EXPECT_NE(again.output.find("not empty"), std::string::npos) << again.output;
    EXPECT_EQ(again.output.find(password), std::string::npos) << again.output;

    const std::string back = File(sample ? "sample-back.db" : "plain-back.db");
    const Result home = Qm("company copy " + ShellQuote(server) + " " + ShellQuote(back));
    ASSERT_EQ(home.exit, 0) << home.output;
    const Contents a = Read(file), b = Read(back);
    ASSERT_EQ(a.tables.size(), b.tables.size());
    EXPECT_EQ(a.indexes, b.indexes);
    for (std::size_t i = 0; i < a.tables.size(); ++i)
      EXPECT_EQ(a.tables[i].second.size(), b.tables[i].second.size()) << a.tables[i].first;
  }
}

// The sample company on the run's engine, its batch posted by the sample's
// scripts: qm log lists the posting run's entry, qm integrity finds nothing
// to repair.
TEST_F(CompanyCopyCommand, TheLogAndTheIntegrityCheckReadTheCompanyWhereverItIs) {
  const std::string company = scratch_.CompanyName(File("company.db"));
  const Result made = Qm("company create " + ShellQuote(company) + " --sample");
  ASSERT_EQ(made.exit, 0) << made.output;
  for (const char* script : {"setup.qms", "batch.qms", "post.qms"}) {
    const Result r = Qm("run " + ShellQuote(std::string(QM_SAMPLE_DIR) + "/" + script) +
                        " --brief --company " + ShellQuote(company));
    ASSERT_EQ(r.exit, 0) << script << "\n" << r.output;
  }
  const Result log = Qm("log --company " + ShellQuote(company));
  EXPECT_EQ(log.exit, 0) << log.output;
  EXPECT_NE(log.output.find(
                "\tQMPOST\tSAMLTD\tcompleted\t1 batch was posted with posting sequence 1."),
            std::string::npos)
      << log.output;
  const Result check = Qm("integrity --company " + ShellQuote(company));
  EXPECT_EQ(check.exit, 0) << check.output;
  EXPECT_NE(check.output.find("QM\t37609\tErrors found: 0 (Checking history)."),
            std::string::npos)
      << check.output;
  EXPECT_NE(check.output.find("ZQ\t37604\tErrors found: 0 (Statement lines)."),
            std::string::npos)
      << check.output;
}

// Every command that names a company refuses what is no company on a
// server with the server's reason, naming it without the password its URI
// carries: a server that cannot be reached, an empty database, a role
// without rights on the company's tables.
TEST_F(CompanyCopyCommand, WhatIsNoCompanyOnAServerIsRefusedByEveryCommand) {
  if (host::db::TestServerUri().empty())
    GTEST_SKIP() << "test skipped because the run is on SQLite";
  const std::string company = scratch_.NewDatabase();
  const Result made = Qm("company create " + ShellQuote(company));
  ASSERT_EQ(made.exit, 0) << made.output;
  host::db::ScratchRole role;
  const std::vector<host::db::NoCompany> cases = host::db::NoCompanies(scratch_, role, company);
  if (cases.empty()) GTEST_SKIP() << "test skipped because the server's URI names no user=";
  const std::string script = std::string(QM_SAMPLE_DIR) + "/show.qms";
  const struct {
    std::string arguments;
    int exit;
  } commands[] = {{"log --company ", 1},
                  {"integrity --company ", 3},
                  {"run " + ShellQuote(script) + " --company ", 1},
                  {"company activate ", 1}};
  for (const auto& c : cases) {
    for (const auto& command : commands) {
      SCOPED_TRACE(command.arguments + host::db::CompanyDisplayName(c.uri));
      const Result r = Qm(command.arguments + ShellQuote(c.uri));
      EXPECT_EQ(r.exit, command.exit) << r.output;
      EXPECT_NE(r.output.find(c.reason), std::string::npos) << r.output;
      EXPECT_NE(r.output.find(host::db::CompanyDisplayName(c.uri)), std::string::npos)
          << r.output;
      EXPECT_EQ(r.output.find(host::db::kNoCompanyPassword), std::string::npos) << r.output;
    }
  }
}

}  // namespace
