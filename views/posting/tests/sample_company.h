// The sample company of the posting tests: made by `qm company create
// --sample`, set up by modules/sample/setup.qms, with the roto IDs a test
// names served by the stand-in of the transaction headers (its table
// created); view scripts run on it through the qm program.
#pragma once

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"

namespace qm::posting::testing {

using host::testing::Shell;
using host::testing::ShellQuote;

class SampleCompany {
 public:
  explicit SampleCompany(std::initializer_list<const char*> stand_ins) {
    ::unsetenv("QM_COMPANY");
    ::unsetenv("QM_VIEW_REGISTRY");
    std::string lines, tables;
    for (const char* id : stand_ins) {
      lines += std::string(id) + " QM QMSTTRHD " + QM_STAND_IN + "\n";
      // The stand-ins share one table.
      if (tables.empty()) tables = std::string("create ") + id + "\n";
    }
    std::ofstream(registry_) << lines;
    const auto made = Shell(qm_ + " company create " + ShellQuote(path_) + " --sample");
    EXPECT_EQ(made.exit, 0) << made.output;
    Script(std::string(QM_SOURCE_DIR) + "/modules/sample/setup.qms", "ADMIN");
    if (!tables.empty()) Text(tables);
  }

  // Runs the script file as `user` with the stand-ins registered; its output.
  std::string Script(const std::string& file, const std::string& user = "ADMIN",
                     int exit = 0) const {
    const auto run = Shell("QM_VIEW_REGISTRY=" + ShellQuote(registry_) + " " + qm_ + " run " +
                           ShellQuote(file) + " --company " + ShellQuote(path_) + " --user " +
                           user + " --date 2026-03-02");
    EXPECT_EQ(run.exit, exit) << file << " as " << user << "\n" << run.output;
    return run.output;
  }
  std::string Step(const std::string& name, const std::string& user = "ADMIN") const {
    return Script(std::string(QM_POSTING_SCRIPTS) + "/" + name + ".qms", user);
  }
  // `qm log`'s lines.
  std::vector<std::string> Log() const {
    const auto run = Shell(qm_ + " log --company " + ShellQuote(path_));
    EXPECT_EQ(run.exit, 0) << run.output;
    std::vector<std::string> lines;
    std::istringstream in(run.output);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  std::string Text(const std::string& text, const std::string& user = "ADMIN",
                   int exit = 0) const {
    const std::string file = (dir_ / "step.qms").string();
    std::ofstream(file) << text;
    return Script(file, user, exit);
  }
  const std::string& path() const { return path_; }

 private:
  host::testing::TempDir dir_{"qm-posting"};
  std::string path_ = (dir_ / "company.db").string();
  std::string registry_ = (dir_ / "stand-ins.registry").string();
  std::string qm_ = ShellQuote(QM_PROGRAM);
};

}  // namespace qm::posting::testing
