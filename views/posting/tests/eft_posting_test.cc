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

#include "views/posting/engine/eft_file.h"
#include "host/services/files.h"
#include "batch_scripts.h"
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
    std::string bound = {};   // the text the SQL's "?" stands for, as stored
  } cases[] = {
      {"a debit in the batch", {}, {"-20"},
       "expect 1000\nexpect message 38046\nexpect message 38005\n",
       "open c QM0009\nput c BATCHID 000001\nread c\nput c TOTDEBIT 5 noverify\n"
       "update c\nexpect 0\n"},
      {"an unapproved payee", {}, {"-20"},
       "expect 1000\nexpect message 38072\nexpect message 38005\n",
       R"(UPDATE "QMBTMS" SET "SWAPPROVED" = 0)"},
      {"a blank account", {}, {"-20"},
       "expect 1000\nexpect message 37353\nexpect message 38072\nexpect message 38005\n",
       R"(UPDATE "QMBTMS" SET "ACCOUNT" = ?)", std::string(30, ' ')},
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
      company.Sql(c.change, c.bound.empty() ? std::vector<host::db::SqlValue>{}
                                            : std::vector{host::db::SqlBytes(c.bound)});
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

// The control totals of each kind through a run: two payments to accounts
// 12 and 30 (0.20 and 0.10) from a bank of account 1000, the trailer's item
// 62 (and 63), the kind-6 hash at byte 37 and the kind-7 digit hash.
TEST_F(EftPosting, ControlTotalsOfEachKindThroughARun) {
  using testing::FormatLine;
  const std::vector<FormatLine> account = {{"D", 10, 38, 30}};
  const auto with = [&](std::vector<FormatLine> trailer) {
    std::vector<FormatLine> lines = account;
    lines.insert(lines.end(), trailer.begin(), trailer.end());
    return lines;
  };
  // Kind 7 with a zero seed: per entry the account's digits at 24-25 and
  // the amount's at 8, added digit-wise (12 + 30, 2 + 1).
  std::string digit_hash(32, '0');
  digit_hash[8] = '3';
  digit_hash[24] = '4';
  digit_hash[25] = '2';
  struct Case {
    int kind;
    std::vector<FormatLine> lines;
    std::string expected;  // the trailer, or for kind 6 the bytes 37 to 51
    int format_type = 1;
    std::string seed = {};
  } cases[] = {
      // 12 + 30 + the bank's 1000 (its first 11 digits); one block.
      {1, with({{"T", 10, 62, 18}, {"T", 20, 63, 6}}), "000000000000001042|000001"},
      {2, with({{"T", 10, 62, 12}, {"T", 20, 63, 6}}), "000000001042|000001"},
      // (12 + 30 + 1000) / ((200 + 100 + the batch's 300) thousandths as
      // hundredths: 6.00) = 173.67, rounded.
      {4, with({{"T", 10, 62, 16}}), "0000000000000174"},
      {5, with({{"T", 10, 62, 18}}), "000000000000000042"},
      // Fixed width: a header of 60 blanks; per entry (one detail line)
      // (3 x 12 + 8 x 2 + 7 x 2) x (3 x 4) = 792 and (3 x 30 + 8 x 2 +
      // 7 x 1) x 12 = 1356; the header's hash is 0.
      {6, {{"H", 10, 59, 60}, {"D", 10, 38, 17}}, "000000000002148", 0},
      {7, with({{"T", 10, 75, 32}}), digit_hash, 1, std::string(32, '0')},
  };
  int batch = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::string format = "KIND" + std::to_string(c.kind);
    if (batch == 0) {
      Setup({.format = format, .secure = c.kind, .seed = c.seed, .payee = {.account = "12"},
             .lines = c.lines, .format_type = c.format_type});
      std::string account = "1000";
      account.resize(30, ' ');
      company_.Sql(R"(UPDATE "QMBANK" SET "BANKACCTNO" = ?)", {host::db::SqlBytes(account)});
    } else {
      company_.Text(testing::EftFormatScript(format, c.kind, c.lines, c.format_type) +
                    "open e QM0101\nput e BANKCODE TDBANK\nread e\nput e BANKFORMAT " + format +
                    "\n" + (c.seed.empty() ? "" : "put e SEEDNO \"" + c.seed + "\"\n") +
                    "update e\nexpect 0\npost e\nexpect 0\n");
    }
    ++batch;
    company_.Text(EftBatchScript({"-0.2", "-0.1"}, "K" + std::to_string(c.kind) + "-"));
    const std::string id = "00000" + std::to_string(batch);
    std::string account = "30";
    account.resize(30, ' ');
    company_.Sql(R"(UPDATE "QMBTMS" SET "ACCOUNT" = ? WHERE "BATCHID" = ? AND "ENTRYNO" = ?)",
                 {host::db::SqlBytes(account), host::db::SqlBytes(id), host::db::SqlBytes("00002")});
    company_.Text("open p QM0095\nput p BATCHIDFR " + id + "\nput p BATCHIDTO " + id +
                  "\nprocess p\nexpect 0\n");
    const std::string content = File("YPTDBANK" + std::to_string(batch) + ".TXT");
    if (c.kind == 6) {
      ASSERT_GE(content.size(), 52u) << content;
      EXPECT_EQ(content.substr(37, 15), c.expected) << content;
    } else {
      EXPECT_NE(content.find("\r\n" + c.expected + "\r\n"), std::string::npos) << content;
    }
  }
}

// The "HSBCSA" format numbers its files 001 to 050 in the EFT bank's first
// option: a run writes the next number into its header and keeps it; a run
// that rolls back keeps none; after 050 comes 001.
TEST_F(EftPosting, TheHsbcsaSequenceAdvancesWithTheRunThatWritesIt) {
  Setup({.format = "HSBCSA", .bank_puts = "put e OPTFIELD1 049\n",
         .lines = {{"H", 10, 15, 3}, {"D", 10, 38, 30}}});
  const auto option = [&](const std::string& value) {
    company_.Text("open e QM0101\nput e BANKCODE TDBANK\nread e\nexpect e OPTFIELD1 " + value +
                  "\n");
  };
  const auto post = [&](const std::string& id, const std::string& expects) {
    company_.Text("open p QM0095\nput p BATCHIDFR " + id + "\nput p BATCHIDTO " + id +
                  "\nprocess p\n" + expects);
  };
  company_.Text(EftBatchScript({"-20"}));
  post("000001", "expect 0\n");
  EXPECT_TRUE(File("YPTDBANK1.TXT").starts_with("050\r\n")) << File("YPTDBANK1.TXT");
  option("050");
  company_.Text(EftBatchScript({"-20"}, "S") +
                "open k QM0009\nput k BATCHID 000002\nread k\nput k CNTENTRY 3 noverify\n"
                "update k\nexpect 0\n");
  post("000002", "expect 1000\nexpect message 38026\n");
  option("050");
  company_.Text(EftBatchScript({"-20"}, "T"));
  post("000003", "expect 0\n");
  EXPECT_TRUE(File("YPTDBANK3.TXT").starts_with("001\r\n")) << File("YPTDBANK3.TXT");
  option("001");
}

// SWFROMWEB: the file goes into the run's web folder when that lies inside
// the host's web-output folder (QM_EFT_WEB_FOLDER), EFTXPTPATH naming the
// bank's folder; a web folder outside it is refused (38044), nothing
// written anywhere.
TEST_F(EftPosting, AWebRunWritesIntoTheWebFolderOnlyInsideTheHostsOne) {
  Setup();
  const std::string web = company_.folder() + "/web", outside = company_.folder() + "/other";
  for (const std::string& f : {web, web + "/out", outside}) fs::create_directory(f);
  ::setenv("QM_EFT_WEB_FOLDER", web.c_str(), 1);
  company_.Text(EftBatchScript({"-20"}));
  Post("expect 1000\nexpect message 38044\n",
       "put p SWFROMWEB 1\nput p EFTWEBURL \"" + outside + "\"\n");
  Post("expect 0\nexpect message 37989\nexpect p EFTXPTFILE YPTDBANK1.TXT\n"
       "expect p EFTXPTPATH \"" + folder_ + "\"\n",
       "put p SWFROMWEB 1\nput p EFTWEBURL \"" + web + "/out\"\n");
  ::unsetenv("QM_EFT_WEB_FOLDER");
  EXPECT_TRUE(Names().empty());
  EXPECT_TRUE(fs::is_empty(outside));
  EXPECT_TRUE(fs::exists(web + "/out/YPTDBANK1.TXT"));
}

// A re-creation with SWRECON 1 refreshes each entry's payee row from the
// payee's EFT bank record first: a changed account reaches the row and
// the file; without it the file keeps the account posted.
TEST_F(EftPosting, ReCreationRefreshesThePayeesWhenAsked) {
  Setup();
  company_.Text(EftBatchScript({"-20"}));
  Post("expect 0\n");
  company_.Text("open y QM0102\nput y MISCCODE 1000\nput y BANKCODE TDBANK\nput y UNIQUIFIER 1\n"
                "read y\nexpect 0\nput y ACCOUNT 333\nupdate y\nexpect 0\npost y\nexpect 0\n");
  const std::string recreate =
      "open p QM0095\nput p POSTTYPE 3\nput p BANKCODEFR TDBANK\nput p BATCHIDFR 000001\n";
  fs::remove(folder_ + "/YPTDBANK1.TXT");
  company_.Text(recreate + "process p\nexpect 0\n");
  EXPECT_NE(File("YPTDBANK1.TXT").find("|222|"), std::string::npos) << File("YPTDBANK1.TXT");
  fs::remove(folder_ + "/YPTDBANK1.TXT");
  company_.Text(recreate + "put p SWRECON 1\nprocess p\nexpect 0\n" +
                testing::Rows("QM0014", "", {"ACCOUNT 333"}));
  EXPECT_NE(File("YPTDBANK1.TXT").find("|333|"), std::string::npos) << File("YPTDBANK1.TXT");
}

// Field 74 is the payee's name as its miscellaneous code holds it, though a
// vendor of the same number (1000) has a name of its own.
TEST_F(EftPosting, ThePayeesNameComesFromItsMiscellaneousCode) {
  Setup({.lines = {{"D", 10, 74, 30}, {"D", 20, 24, 15}}});
  company_.Text("open m QM0005\nput m MISCCODE 1000\nread m\nexpect 0\n"
                "put m MISCNAME \"Payee by its code\"\nupdate m\nexpect 0\npost m\nexpect 0\n");
  company_.Text(EftBatchScript({"-20"}));
  Post("expect 0\nexpect message 37989\n");
  EXPECT_NE(File("YPTDBANK1.TXT").find("Payee by its code|20.00"), std::string::npos)
      << File("YPTDBANK1.TXT");
}

// Re-creation refused or empty: the "BANKMANDIRI" format is not re-created
// (38079); a batch whose entries are all inter-company writes no file and
// answers 0.
TEST_F(EftPosting, ReCreationOfBankMandiriOrOfInterCompanyEntriesWritesNothing) {
  const std::string recreate =
      "open p QM0095\nput p POSTTYPE 3\nput p BANKCODEFR TDBANK\nput p BATCHIDFR 000001\n"
      "process p\n";
  {
    testing::SampleCompany company({}, true);
    const std::string folder = company.folder() + "/bank";
    fs::create_directory(folder);
    company.Text(EftSetupScript({.folder = folder, .format = "BANKMANDIRI"}) +
                 EftBatchScript({"-20"}));
    company.Text(testing::PostScript("000001", "000001") + "expect 0\n");
    fs::remove(folder + "/YPTDBANK1.TXT");
    company.Text(recreate + "expect 1000\nexpect message 38079\n");
    EXPECT_TRUE(fs::is_empty(folder));
  }
  Setup();
  company_.Text(EftBatchScript({"-20", "-5"}));
  Post("expect 0\n");
  fs::remove(folder_ + "/YPTDBANK1.TXT");
  company_.Sql(R"(UPDATE "QMBTHD" SET "SWINTERCO" = 1)");
  company_.Text(recreate + "expect 0\n");
  EXPECT_TRUE(Names().empty());
}

// A record longer than the file service's 1,024 characters is an EFT
// error: the run fails whole, no file and no temporary are left.
TEST_F(EftPosting, ARecordPastTheLimitFailsTheRun) {
  // Five fillers of 250 (a value's most): 1,250 characters.
  Setup({.lines = {{"D", 10, 59, 250}, {"D", 20, 59, 250}, {"D", 30, 59, 250},
                   {"D", 40, 59, 250}, {"D", 50, 59, 250}},
         .format_type = 0});
  company_.Text(EftBatchScript({"-20"}));
  Post("expect 1000\nexpect message 38005\n");
  EXPECT_TRUE(Names().empty());
  company_.Text("open c QM0009\nput c BATCHID 000001\nread c\nexpect c STATUS 0\n");
}

}  // namespace
}  // namespace qm::posting
