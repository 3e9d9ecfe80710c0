// EFT batches posted through QM0095 on a sample company with the EFT
// application: the payment file delivered into the bank's folder after the
// commit, and nothing delivered when the run fails; the entry checks; the
// signed file; the re-creation (POSTTYPE 3).
#include <gtest/gtest.h>
#include <openssl/hmac.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "eft_file.h"
#include "host/services/files.h"
#include "eft_scripts.h"
#include "sample_company.h"

namespace qm::posting {
namespace {

namespace fs = std::filesystem;

using testing::EftBatchScript;
using testing::EftSetup;
using testing::EftSetupScript;

class EftPosting : public ::testing::Test {
 protected:
  testing::SampleCompany company_{{}, true};
  std::string folder_ = company_.folder() + "/bank";

  void SetUp() override { fs::create_directory(folder_); }
  void Setup(EftSetup e = {}) {
    if (e.folder.empty()) e.folder = folder_;
    company_.Text(EftSetupScript(e));
  }
  std::string Post(const std::string& expects, const std::string& puts = "") {
    return company_.Text("open p QM0095\nput p BATCHIDFR 000001\nput p BATCHIDTO 000001\n" +
                         puts + "process p\n" + expects);
  }
  std::string File(const std::string& name) const {
    std::string content;
    host::services::files::ReadAll(folder_ + "/" + name, &content);
    return content;
  }
  // The names in the bank's folder.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder_)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(EftPosting, ThePaymentFileAppearsWholeAfterTheCommit) {
  Setup();
  company_.Text(EftBatchScript({"-20", "-1234.5"}));
  Post("expect 0\nexpect message 37989\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"YPTDBANK1.TXT"});
  const std::string content = File("YPTDBANK1.TXT");
  EXPECT_NE(content.find("000001\r\n"), std::string::npos) << content;
  EXPECT_NE(content.find("|222|20.00\r\n"), std::string::npos) << content;
  EXPECT_NE(content.find("|222|1234.50\r\n"), std::string::npos) << content;
  EXPECT_NE(content.find("2|1254.50\r\n"), std::string::npos) << content;
  EXPECT_EQ(content.back(), '\n');
  struct stat st {};
  ASSERT_EQ(::stat((folder_ + "/YPTDBANK1.TXT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0077, 0u);
  company_.Text("open c QM0009\nput c BATCHID 000001\nread c\nexpect c STATUS 3\n");
}

// Failures of the writer fail the run: nothing posted, no file, no
// temporary left, an earlier file of the name untouched.
TEST_F(EftPosting, RefusalsDeliverNothing) {
  struct Case {
    std::string what;
    EftSetup setup;
    std::vector<std::string> amounts;
    std::string expects;
    std::string change = {};  // a change of the batch before the run (SQL when it
                              // starts with UPDATE, else a view script)
  } cases[] = {
      {"a debit in the batch", {}, {"-20"},
       "expect 1000\nexpect message 38046\nexpect message 38005\n",
       "open c QM0009\nput c BATCHID 000001\nread c\nput c TOTDEBIT 5 noverify\n"
       "update c\nexpect 0\n"},
      {"an unapproved payee", {}, {"-20"},
       "expect 1000\nexpect message 38072\nexpect message 38005\n",
       "UPDATE QMBTMS SET SWAPPROVED = 0"},
      {"a blank account", {}, {"-20"},
       "expect 1000\nexpect message 37353\nexpect message 38072\nexpect message 38005\n",
       "UPDATE QMBTMS SET ACCOUNT = CAST(printf('%30s', '') AS BLOB)"},
      {"a name part with a path", {.format = "AFRICANBANK", .text = "../x"}, {"-20"},
       "expect 1000\nexpect message 38044\nexpect message 38005\n"},
      {"a signed format without a seed", {.secure = 3}, {"-20"},
       "expect 1000\nexpect message 38077\nexpect message 38005\n"},
  };
  for (const Case& c : cases) {
    testing::SampleCompany company({}, true);
    const std::string folder = company.folder() + "/bank";
    fs::create_directory(folder);
    std::ofstream(folder + "/YPTDBANK1.TXT") << "earlier";
    EftSetup setup = c.setup;
    setup.folder = folder;
    company.Text(EftSetupScript(setup));
    company.Text(EftBatchScript(c.amounts));
    if (c.change.starts_with("UPDATE"))
      company.Sql(c.change);
    else if (!c.change.empty())
      company.Text(c.change);
    company.Text("open p QM0095\nput p BATCHIDFR 000001\nput p BATCHIDTO 000001\nprocess p\n" +
                 c.expects);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"YPTDBANK1.TXT"}) << c.what;
    std::string content;
    host::services::files::ReadAll(folder + "/YPTDBANK1.TXT", &content);
    EXPECT_EQ(content, "earlier") << c.what;
    company.Text("open c QM0009\nput c BATCHID 000001\nread c\nexpect c STATUS 0\n");
  }
}

// A run that fails after the batch's file was finished delivers nothing.
TEST_F(EftPosting, ARunRolledBackAfterTheFileWasFinishedLeavesNoFile) {
  Setup();
  company_.Text(EftBatchScript({"-20"}));
  company_.Text(
      "open c QM0009\nput c BATCHID 000001\nread c\nput c CNTENTRY 3 noverify\nupdate c\n"
      "expect 0\n");
  Post("expect 1000\nexpect message 38026\n");
  EXPECT_TRUE(Names().empty());
}

TEST_F(EftPosting, ASignedFileCarriesTheHmacOfItsBytesAndTheSeedLeaksNowhere) {
  const std::string seed = "Sesame-Seed-0123456789-abcdefghij";
  Setup({.secure = 3, .seed = seed});
  company_.Text(EftBatchScript({"-20"}));
  const std::string out = Post("expect 0\n");
  EXPECT_EQ(Names(), (std::vector<std::string>{"YPTDBANK1.TXT", "YPTDBANK1.TXT.sig"}));
  const std::string content = File("YPTDBANK1.TXT");
  ASSERT_FALSE(content.empty());
  EXPECT_EQ(content.back(), ' ');
  unsigned char mac[32];
  unsigned int length = 0;
  const std::string key = seed.substr(0, 32);
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
       reinterpret_cast<const unsigned char*>(content.data()), content.size(), mac, &length);
  std::string hex;
  char two[3];
  for (unsigned int i = 0; i < length; ++i) {
    std::snprintf(two, sizeof two, "%02x", mac[i]);
    hex += two;
  }
  EXPECT_EQ(File("YPTDBANK1.TXT.sig"), hex);
  // Neither the output, the log nor the company file show the seed.
  EXPECT_EQ(out.find("Sesame"), std::string::npos);
  for (const std::string& line : company_.Log()) EXPECT_EQ(line.find("Sesame"), std::string::npos);
  EXPECT_EQ(content.find("Sesame"), std::string::npos);
}

TEST_F(EftPosting, ReCreationWritesTheSameBytesAgain) {
  Setup();
  company_.Text(EftBatchScript({"-20", "-7.25"}));
  // Not posted yet: no posted EFT batch of that number.
  const std::string recreate =
      "open p QM0095\nput p POSTTYPE 3\nput p BANKCODEFR TDBANK\nput p BATCHIDFR 000001\n"
      "process p\n";
  company_.Text(recreate + "expect error\nexpect message 38071\n");
  Post("expect 0\n");
  const std::string first = File("YPTDBANK1.TXT");
  ASSERT_FALSE(first.empty());
  fs::remove(folder_ + "/YPTDBANK1.TXT");
  company_.Text(recreate + "expect 0\nexpect message 37989\nexpect p EFTXPTFILE YPTDBANK1.TXT\n");
  EXPECT_EQ(File("YPTDBANK1.TXT"), first);
  company_.Text(recreate + "expect 0\n");
  EXPECT_EQ(File("YPTDBANK1.TXT"), first);
  EXPECT_EQ(Names(), std::vector<std::string>{"YPTDBANK1.TXT"});
}

}  // namespace
}  // namespace qm::posting
