// The sample company of the posting tests: made by `qm company create
// --sample`, set up by modules/sample/setup.qms, with the roto IDs a test
// names served by the stand-in of the transaction headers (its table
// created), made once per build for each set of roto IDs and copied
// (host/testing/company_template.h); view scripts run on it through the qm
// program. A test may
// serve a roto ID from a double of its own afterwards (Register) and look
// at the company file and its locks.
#pragma once


#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/resource_locks.h"
#include "host/db/server_locks.h"
#include "host/services/lock_table.h"
#include "host/testing/company.h"
#include "host/testing/company_template.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"

namespace qm::posting::testing {

using host::testing::Shell;
using host::testing::ShellQuote;

class SampleCompany {
 public:
  // `eft`: the EFT application (YP) stays active, as the sample activates
  // it; without, it is turned off afterwards (its tables stay, with the
  // format catalogue).
  explicit SampleCompany(std::initializer_list<const char*> stand_ins = {}, bool eft = false) {
    ::unsetenv("QM_COMPANY");
    ::unsetenv("QM_VIEW_REGISTRY");
    std::string lines, tables, name = eft ? "posting-sample-eft" : "posting-sample";
    for (const char* id : stand_ins) {
      lines += std::string(id) + " QM QMSTTRHD " + QM_STAND_IN + "\n";
      // The stand-ins share one table.
      if (tables.empty()) tables = std::string("create ") + id + "\n";
      name += std::string("-") + id;
    }
    std::ofstream(registry_) << lines;
    // Made once per build for each set of stand-ins, then copied.
    const auto make = [this, eft, tables](const std::string& path, std::string* error) {
      std::string failed;
      const auto made = Shell(qm_ + " company create " + ShellQuote(path) + " --sample");
      if (made.exit != 0) failed = made.output;
      if (failed.empty() && !eft && host::testing::SetApplicationActive(path, "YP", false) != 0)
        failed = "the EFT application of " + path + " cannot be turned off";
      for (const std::string& file :
           {std::string(QM_SOURCE_DIR) + "/modules/sample/setup.qms",
            tables.empty() ? std::string() : Write("tables.qms", tables)}) {
        if (!failed.empty() || file.empty()) continue;
        const auto run = Shell(Command(file, "ADMIN", path));
        if (run.exit != 0) failed = file + "\n" + run.output;
      }
      if (failed.empty()) return host::Status{0};
      *error = failed;
      return host::Status{host::status::kHostFailure};
    };
    std::string error;
    EXPECT_EQ(host::testing::ProgramTemplated(name, make,
                                       {QM_PROGRAM, QM_STAND_IN,
                                        std::string(QM_SOURCE_DIR) + "/modules/sample"})(
                  path_, &error),
              0)
        << error;
  }

  // Serves `roto_id` (of application `app`) from the library file `library`
  // (lib<NAME>.so) in the runs from now on: the company was set up without
  // it.
  void Register(const std::string& roto_id, const std::string& app,
                const std::string& library) const {
    std::string name = std::filesystem::path(library).stem().string();
    if (name.starts_with("lib")) name.erase(0, 3);
    std::ofstream(registry_, std::ios::app) << roto_id << ' ' << app << ' ' << name << ' '
                                            << library << '\n';
  }

  // The shell command that runs the script file as `user` with the
  // stand-ins registered.
  std::string Command(const std::string& file, const std::string& user = "ADMIN") const {
    return Command(file, user, path_);
  }
  // The same on the company at `company`.
  std::string Command(const std::string& file, const std::string& user,
                      const std::string& company) const {
    return "QM_VIEW_REGISTRY=" + ShellQuote(registry_) + " " + qm_ + " run " +
           ShellQuote(file) + " --company " + ShellQuote(company) + " --user " + user +
           " --date 2026-03-02";
  }
  host::testing::ShellResult Run(const std::string& file, const std::string& user) const {
    return Shell(Command(file, user));
  }
  // The same, expecting it to end with `exit`; its output.
  std::string Script(const std::string& file, const std::string& user = "ADMIN",
                     int exit = 0) const {
    const auto run = Run(file, user);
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
  // Writes `text` into the file `name` of the company's folder; its path.
  std::string Write(const std::string& name, const std::string& text) const {
    const std::string file = (dir_ / name).string();
    std::ofstream(file) << text;
    return file;
  }
  std::string Text(const std::string& text, const std::string& user = "ADMIN",
                   int exit = 0) const {
    return Script(Write("step.qms", text), user, exit);
  }
  // Runs `sql` on the company file itself (what no view would do).
  void Sql(const std::string& sql, const std::vector<host::db::SqlValue>& params = {}) const {
    EXPECT_EQ(host::testing::ExecuteOn(path_, sql, params), "");
  }
  // True when another session may take "QMPOST" now (and gives it back).
  bool PostingLockFree() const {
    std::unique_ptr<host::services::LockOwner> other;
    EXPECT_EQ(host::db::OpenCompanyLocks(path_, &other), 0);
    const std::string name = framework::ResourceName("SAMLTD", "QMPOST");
    if (other->Lock(name) != 0) return false;
    other->Unlock(name);
    return true;
  }
  const std::string& path() const { return path_; }
  std::string folder() const { return dir_.path().string(); }

 private:
  host::testing::TempDir dir_{"qm-posting"};
  // On a server run, a database of the test server (host/testing/company.h).
  std::string path_ = host::testing::CompanyNameFor((dir_ / "company.db").string());
  std::string registry_ = (dir_ / "stand-ins.registry").string();
  std::string qm_ = ShellQuote(QM_PROGRAM);
};

}  // namespace qm::posting::testing
