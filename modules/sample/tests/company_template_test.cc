// Test companies made once and copied (host/testing/company_template.h):
// the maker runs once for a stamp, every copy is the company it made, a
// changed input makes a new template in place of the old one, a maker
// that fails keeps nothing, and switched off every call makes its own; the
// process log the maker left comes with each copy; test companies of one
// maker are each a copy of their own, on a server run too.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/core/status.h"
#include "host/db/process_log_file.h"
#include "host/services/lock_table.h"
#include "host/signon/company_setup.h"
#include "host/testing/company.h"
#include "host/testing/company_template.h"
#include "host/testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using host::testing::TempDir;
using host::testing::Templated;

std::string Text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The templates of the series `name` in the build's directory.
std::vector<fs::path> Templates(const std::string& name) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(fs::path(QM_BINARY_DIR) / "test-companies", ec))
    if (e.path().filename().string().rfind(name + "-", 0) == 0 && e.path().extension() == ".db")
      out.push_back(e.path());
  return out;
}

class CompanyTemplate : public ::testing::Test {
 protected:
  // The templates whatever the run's environment says.
  void SetUp() override { ::unsetenv("QM_TEST_COMPANY_TEMPLATES"); }
  ~CompanyTemplate() override {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fs::path(QM_BINARY_DIR) / "test-companies", ec))
      if (e.path().filename().string().rfind(name_, 0) == 0) fs::remove_all(e.path(), ec);
  }

  // A maker that writes `content` (a stand-in for a company) and counts
  // its runs; `fail`: it answers kInvalidValue after writing.
  host::testing::TestCompany::Maker Counting(const std::string& content, bool fail = false) {
    return [this, content, fail](const std::string& path, std::string* error) -> host::Status {
      ++runs_;
      std::ofstream(path) << content;
      if (!fail) return 0;
      *error = "refused";
      return host::status::kInvalidValue;
    };
  }

  const std::string name_ = "template-test-" + std::to_string(::getpid());
  TempDir dir_{"qm-template"};
  int runs_ = 0;
};

TEST_F(CompanyTemplate, TheMakerRunsOnceAndEveryCopyIsWhatItMade) {
  const std::string input = (dir_ / "input").string();
  std::ofstream(input) << "1";
  const auto copy = Templated(name_, Counting("company"), {input});
  std::string error;
  for (const char* name : {"a.db", "b.db", "c.db"}) {
    ASSERT_EQ(copy((dir_ / name).string(), &error), 0) << error;
    EXPECT_EQ(Text(dir_ / name), "company") << name;
  }
  EXPECT_EQ(runs_, 1);
  EXPECT_EQ(Templates(name_).size(), 1u);
}

// A maker that posted through the qm program left entries in the process
// log beside the company: every copy has them, and none has the maker's
// lock table file.
TEST_F(CompanyTemplate, TheProcessLogComesWithEveryCopyAndTheLockFileWithNone) {
  const auto copy = Templated(name_, [this](const std::string& path, std::string*) -> host::Status {
    ++runs_;
    std::ofstream(path) << "company";
    std::ofstream(host::db::ProcessLogFilePath(path)) << "entries";
    std::ofstream(host::services::LockFilePath(path)) << "locks";
    return 0;
  });
  std::string error;
  for (const char* name : {"a.db", "b.db"}) {
    const std::string path = (dir_ / name).string();
    ASSERT_EQ(copy(path, &error), 0) << error;
    EXPECT_EQ(Text(path), "company") << name;
    EXPECT_EQ(Text(host::db::ProcessLogFilePath(path)), "entries") << name;
    EXPECT_FALSE(fs::exists(host::services::LockFilePath(path))) << name;
  }
  EXPECT_EQ(runs_, 1);
}

TEST_F(CompanyTemplate, AChangedInputMakesANewTemplateInPlaceOfTheOld) {
  const std::string input = (dir_ / "input").string();
  std::ofstream(input) << "1";
  std::string error;
  ASSERT_EQ(Templated(name_, Counting("old"), {input})((dir_ / "a.db").string(), &error), 0);
  const std::vector<fs::path> before = Templates(name_);
  std::ofstream(input) << "22";  // another size: another stamp
  ASSERT_EQ(Templated(name_, Counting("new"), {input})((dir_ / "b.db").string(), &error), 0);
  EXPECT_EQ(Text(dir_ / "b.db"), "new");
  EXPECT_EQ(runs_, 2);
  const std::vector<fs::path> after = Templates(name_);
  ASSERT_EQ(after.size(), 1u);
  ASSERT_EQ(before.size(), 1u);
  EXPECT_NE(after[0], before[0]);
}

TEST_F(CompanyTemplate, AFailedMakerKeepsNothingAndTheNextCallMakesItAgain) {
  std::string error;
  EXPECT_EQ(Templated(name_, Counting("half", true))((dir_ / "a.db").string(), &error),
            host::status::kInvalidValue);
  EXPECT_EQ(error, "refused");
  EXPECT_FALSE(fs::exists(dir_ / "a.db"));
  EXPECT_TRUE(Templates(name_).empty());
  ASSERT_EQ(Templated(name_, Counting("whole"))((dir_ / "b.db").string(), &error), 0);
  EXPECT_EQ(Text(dir_ / "b.db"), "whole");
  EXPECT_EQ(runs_, 2);
}

// A copy put over a company that is there already replaces it, process
// log and all, and leaves nothing beside it.
TEST_F(CompanyTemplate, ACopyOverACompanyReplacesItAndBringsItsProcessLog) {
  const auto copy = Templated(name_, [](const std::string& path, std::string*) -> host::Status {
    std::ofstream(path) << "template";
    std::ofstream(host::db::ProcessLogFilePath(path)) << "entries";
    return 0;
  });
  const std::string path = (dir_ / "company.db").string();
  std::ofstream(path) << "the test's own";
  std::string error;
  ASSERT_EQ(host::testing::CopyOver(copy, path, &error), 0) << error;
  EXPECT_EQ(Text(path), "template");
  EXPECT_EQ(Text(host::db::ProcessLogFilePath(path)), "entries");
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(dir_.path())) files.push_back(e.path().filename());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"company.db", "company.db.log"}));
}

// A maker of the program's own code has a series of that program's name.
TEST_F(CompanyTemplate, AProgramsOwnMakerRunsOnceInASeriesOfThatProgram) {
  const auto copy = host::testing::ProgramTemplated(name_, Counting("company"));
  std::string error;
  for (const char* name : {"a.db", "b.db"}) {
    ASSERT_EQ(copy((dir_ / name).string(), &error), 0) << error;
    EXPECT_EQ(Text(dir_ / name), "company") << name;
  }
  EXPECT_EQ(runs_, 1);
  EXPECT_EQ(Templates(name_ + "-qm_sample_tests").size(), 1u);
}

// A derived company: the base's copy changed once for the series, every
// copy then the derived one.
TEST_F(CompanyTemplate, ADerivedCompanyIsDerivedOnce) {
  int derived = 0;
  const auto copy = host::testing::ProgramDerived(
      name_ + "-derived", Templated(name_ + "-base", Counting("base")),
      [&derived](const std::string& path, std::string*) -> host::Status {
        ++derived;
        std::ofstream(path, std::ios::app) << "+derived";
        return 0;
      });
  std::string error;
  for (const char* name : {"a.db", "b.db"}) {
    ASSERT_EQ(copy((dir_ / name).string(), &error), 0) << error;
    EXPECT_EQ(Text(dir_ / name), "base+derived") << name;
  }
  EXPECT_EQ(runs_, 1);
  EXPECT_EQ(derived, 1);
}

// Test companies of one templated maker: the maker runs once, and each
// company is its own, on a server run a copy of the template database the
// server keeps: a table one of them gains is in no other, nor in a copy
// made after it. Switched off, the maker runs for each company (on a server
// into an empty database made for it then).
TEST_F(CompanyTemplate, EachTestCompanyIsACopyOfItsOwn) {
  const auto copy = Templated(name_, [this](const std::string& path, std::string* error) {
    ++runs_;
    return host::signon::NewCompany(path, {}, error);
  });
  const std::string count = R"(SELECT COUNT(*) FROM "host_register")";
  const host::testing::TestCompany a(copy), b(copy);
  ASSERT_EQ(host::testing::ExecuteOn(a.path(), R"(CREATE TABLE "leak_check" ("n" INTEGER))"), "");
  ASSERT_EQ(host::testing::ExecuteOn(a.path(), R"(INSERT INTO "leak_check" VALUES (1))"), "");
  const host::testing::TestCompany c(copy);
  for (const host::testing::TestCompany* other : {&b, &c}) {
    std::string error;
    EXPECT_TRUE(host::testing::RowsOn(other->path(), R"(SELECT "n" FROM "leak_check")", {}, &error)
                    .empty());
    EXPECT_NE(error, "");
    EXPECT_EQ(host::testing::RowsOn(other->path(), count), host::testing::RowsOn(a.path(), count));
  }
  EXPECT_EQ(runs_, 1);
  ::setenv("QM_TEST_COMPANY_TEMPLATES", "off", 1);
  const host::testing::TestCompany d(copy);
  ::unsetenv("QM_TEST_COMPANY_TEMPLATES");
  EXPECT_EQ(runs_, 2);
  EXPECT_EQ(host::testing::RowsOn(d.path(), count), host::testing::RowsOn(a.path(), count));
  EXPECT_NE(d.path(), a.path());
}

// Switched off, the maker runs at every call and nothing is kept.
TEST_F(CompanyTemplate, SwitchedOffTheMakerRunsEachTime) {
  ::setenv("QM_TEST_COMPANY_TEMPLATES", "off", 1);
  const auto copy = Templated(name_, Counting("company"));
  std::string error;
  ASSERT_EQ(copy((dir_ / "a.db").string(), &error), 0) << error;
  ASSERT_EQ(copy((dir_ / "b.db").string(), &error), 0) << error;
  ::unsetenv("QM_TEST_COMPANY_TEMPLATES");
  EXPECT_EQ(Text(dir_ / "b.db"), "company");
  EXPECT_EQ(runs_, 2);
  EXPECT_TRUE(Templates(name_).empty());
}

}  // namespace
