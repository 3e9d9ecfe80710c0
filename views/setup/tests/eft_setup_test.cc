// The EFT setup views through the qm program: the scripts of eft/ on a
// fresh sample company each, with a stand-in for the format header view
// (the product's registry may not serve one yet), and the signing seed as
// it is stored: sealed with the company's key file, never in the company
// file, and opened only by the writer's call.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "views/setup/QMYPBANK/eft_seed.h"
#include "host/db/database.h"
#include "host/testing/company.h"
#include "host/testing/company_template.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using host::testing::Shell;
using host::testing::ShellQuote;

// Makes a sample company in `dir` (on a server run a database of its own)
// and runs the script on it; *made (when given): the company's name.
void RunScript(const fs::path& dir, const std::string& name, std::string* made = nullptr) {
  ::unsetenv("QM_COMPANY");
  const std::string registry = (dir / "doubles.registry").string();
  std::ofstream(registry) << "QM0106 YP QMSTFMTH " << QM_FORMATS_DOUBLE << "\n";
  const std::string company = host::testing::CompanyNameFor((dir / "company.db").string());
  if (made != nullptr) *made = company;
  const std::string qm = ShellQuote(QM_PROGRAM);
  ::unsetenv("QM_VIEW_REGISTRY");
  std::string error;
  ASSERT_EQ(host::testing::QmCreated(QM_PROGRAM, true)(company, &error), 0) << error;
  const std::string script = std::string(QM_EFT_SCRIPTS) + "/" + name + ".qms";
  const auto run = Shell("QM_VIEW_REGISTRY=" + ShellQuote(registry) + " " + qm + " run " +
                         ShellQuote(script) + " --company " + ShellQuote(company));
  ASSERT_EQ(run.exit, 0) << run.output;
}

std::vector<std::string> Scripts() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(QM_EFT_SCRIPTS))
    if (e.path().extension() == ".qms") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

class EftScript : public ::testing::TestWithParam<std::string> {};

TEST_P(EftScript, RunsAsItsExpectLinesSay) {
  host::testing::TempDir dir("qm-eft");
  RunScript(dir.path(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Eft, EftScript, ::testing::ValuesIn(Scripts()),
                         [](const auto& info) { return info.param; });

std::string FileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(EftSeed, IsSealedAtRestAndOpenedOnlyByTheWriter) {
  host::testing::TempDir dir("qm-eft-seed");
  std::string company;
  RunScript(dir.path(), "seed", &company);
  // Neither in the company's file nor, on a server, in any row of its
  // database (which do hold the bank).
  const std::string stored = host::testing::StoredBytes(company);
  ASSERT_NE(stored.find("TDBANK"), std::string::npos);
  EXPECT_EQ(stored.find("Sesame-Seed"), std::string::npos);
  constexpr std::string_view kSeed = "Sesame-Seed-0123456789-abcdefghij";
  const std::string key_file = qm::setup::eft_seed::KeyFilePath(company);
  struct stat st {};
  ASSERT_EQ(::stat(key_file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600);

  std::unique_ptr<host::db::Database> db;
  ASSERT_EQ(host::db::Database::Open(company, &db), 0);
  std::string seed;
  // Putting the mask back kept the seed; a bank without one has none.
  ASSERT_EQ(qm::setup::eft_seed::Reveal(*db, "TDBANK", &seed), 0);
  EXPECT_EQ(seed, kSeed);
  EXPECT_EQ(qm::setup::eft_seed::Reveal(*db, "USBANK", &seed), host::status::kNotFound);

  // Another key does not open it, and a key file of another size is refused.
  std::ofstream(key_file, std::ios::binary | std::ios::trunc) << std::string(32, 'k');
  EXPECT_EQ(qm::setup::eft_seed::Reveal(*db, "TDBANK", &seed), host::status::kHostFailure);
  // A key file that is short or empty (as a kill during its writing once
  // left it) is refused by name, and never replaced.
  for (const std::string bytes : {"short", ""}) {
    std::ofstream(key_file, std::ios::binary | std::ios::trunc) << bytes;
    EXPECT_EQ(qm::setup::eft_seed::Store(*db, "USBANK", "x"), host::status::kHostFailure);
    EXPECT_NE(db->last_error().find(key_file), std::string::npos) << db->last_error();
    EXPECT_EQ(FileBytes(key_file), bytes);
  }
  // The key file was written whole through a temporary file: none is left.
  for (const auto& e : fs::directory_iterator(fs::path(key_file).parent_path()))
    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

}  // namespace
