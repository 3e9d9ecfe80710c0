// The update check's rules without a server: which lists are read and why
// the others are refused, and which offered files are new against the
// installed revisions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/testing/temp_dir.h"
#include "signing_key.h"
#include "screens/update/update_check.h"

namespace screens::update {
namespace {

// Has the 64 digits of a SHA-256 digest, so it passes as well formed; no file is fetched here to
// compare it with.
const std::string kHash(64, 'a');

// One line of ten tab-separated fields: the word "file", install type, install process 1, product
// update 13, hotfix 2, size, digest, date, destination and address. The defaults make a valid
// line, so a test can spoil one field at a time.
std::string FileLine(const std::string& type, const std::string& destination,
                     const std::string& address = "https://updates.test/qm/qmchk.txt",
                     const std::string& size = "25000", const std::string& hash = kHash) {
  return "file\t" + type + "\t1\t13\t2\t" + size + "\t" + hash + "\t2026-03-01\t" + destination +
         "\t" + address + "\n";
}

class UpdateList : public ::testing::Test {
 protected:
  // Must stay above the keys: members are built in this order, and each key writes its public half
  // into this folder as it is made.
  host::testing::TempDir dir_{"qm-update-list"};
  testing::SigningKey key_{(dir_.path() / "product.pem").string()};
  testing::SigningKey other_{(dir_.path() / "other.pem").string()};
  testing::SigningKey ec_{(dir_.path() / "ec.pem").string(), "EC"};
};

TEST_F(UpdateList, AListSignedWithTheProductsKeyIsRead) {
  // The extra "\n" leaves an empty line between the two file lines, so this also shows that an
  // empty line is skipped and not refused.
  const std::string body = std::string(kListHeader) + "\n" + FileLine("1", "Reports/qmchk.rpt") +
                           "\n" + FileLine("2", "Programs/QM4100.DLL");
  // The same body is signed with each key and checked against that key's own public file, so both
  // Ed25519 and P-256 signatures must be accepted.
  for (const testing::SigningKey* key : {&key_, &ec_}) {
    std::vector<OfferedFile> files;
    std::string why;
    // Asserted, as is the count below, because the checks that follow index into `files`.
    ASSERT_TRUE(ReadUpdateList(key->Signed(body), key->path(), &files, &why)) << why;
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].install_type, 1);
    EXPECT_EQ(files[0].update_revision, 13);
    EXPECT_EQ(files[0].hotfix_revision, 2);
    EXPECT_EQ(files[0].size, 25000);
    EXPECT_EQ(files[0].sha256, kHash);
    EXPECT_EQ(files[0].destination, "Reports/qmchk.rpt");
    EXPECT_EQ(files[1].destination, "Programs/QM4100.DLL");
  }
}

// Anything not verified, not of this product, or naming an unsafe place is
// refused whole with its reason.
TEST_F(UpdateList, WhatCannotBeVerifiedOrReadIsRefusedWithItsReason) {
  const std::string head = std::string(kListHeader) + "\n";
  const std::string good = head + FileLine("1", "Reports/qmchk.rpt");
  const std::string signed_good = key_.Signed(good);
  std::string altered = signed_good;
  // Turns the size 25000 into 95000. The line still reads as valid, so only the signature can give
  // the change away.
  altered[altered.find("25000")] = '9';
  struct Case {
    const char* what;
    std::string text;
    std::string key;
    // A fragment to be found in the reason, not its whole text.
    const char* why;
  };
  const std::string missing_key = (dir_.path() / "none.pem").string();
  // Unlike missing_key this file exists and can be opened but holds no PEM key; both must give the
  // same reason.
  const std::string not_a_key = (dir_.path() / "not-a-key.pem").string();
  {
    std::FILE* f = std::fopen(not_a_key.c_str(), "w");
    std::fputs("not a key\n", f);
    std::fclose(f);
  }
  const Case cases[] = {
      {"no signature", good, key_.path(), "carries no signature"},
      {"altered after signing", altered, key_.path(), "does not match"},
      {"another key's signature", other_.Signed(good), key_.path(), "does not match"},
      {"text after the signature", signed_good + "file\n", key_.path(), "carries no signature"},
      {"signature not base64", good + "signature\t!!!!\n", key_.path(), "does not match"},
      {"no key file", signed_good, missing_key, "signing key cannot be read"},
      {"a key file that is no key", signed_good, not_a_key, "signing key cannot be read"},
      {"another product", key_.Signed("YP67A updates 1\n" + FileLine("1", "a")), key_.path(),
       "not a list of updates"},
      {"a parent folder", key_.Signed(head + FileLine("1", "../qm.ini")), key_.path(), "Line 2"},
      {"an absolute path", key_.Signed(head + FileLine("1", "/etc/x")), key_.path(), "Line 2"},
      {"a backslash", key_.Signed(head + FileLine("1", "a\\..\\b")), key_.path(), "Line 2"},
      {"plain http", key_.Signed(head + FileLine("1", "a", "http://u.test/a")), key_.path(),
       "Line 2"},
      {"size zero", key_.Signed(head + FileLine("1", "a", "https://u.test/a", "0")), key_.path(),
       "Line 2"},
      {"size not a number",
       key_.Signed(head + FileLine("1", "a", "https://u.test/a", "12k")), key_.path(), "Line 2"},
      {"a short digest",
       key_.Signed(head + FileLine("1", "a", "https://u.test/a", "1", "abc")), key_.path(),
       "Line 2"},
      {"an unknown line", key_.Signed(good + "run\tsetup.exe\n"), key_.path(), "Line 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts with one entry, so the emptiness check below proves that a refusal clears the
    // caller's list and does not merely leave it alone.
    std::vector<OfferedFile> files{OfferedFile{}};
    std::string why;
    EXPECT_FALSE(ReadUpdateList(c.text, c.key, &files, &why));
    EXPECT_TRUE(files.empty());
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
}

// Product updates are cumulative: only the highest offered above the
// installed one. Hotfixes go with the product update the machine will
// have; of the installed one only those above the installed hotfix.
TEST(NewUpdateFiles, AreTheHighestProductUpdateAndItsHotfixes) {
  // Sets just the fields that tell the cases apart; `dest` serves as the label the results are
  // compared by.
  auto file = [](std::int16_t type, std::int32_t update, std::int32_t hotfix, const char* dest) {
    OfferedFile f;
    f.install_type = type;
    f.update_revision = update;
    f.hotfix_revision = hotfix;
    f.destination = dest;
    return f;
  };
  // Types 1 and 3 are both treated as product updates here and type 2 as a hotfix, so "other13" is
  // expected wherever "pu13" is.
  const std::vector<OfferedFile> offered = {
      file(1, 12, 0, "pu12"), file(1, 13, 0, "pu13"), file(3, 13, 0, "other13"),
      file(2, 12, 1, "hf12.1"), file(2, 12, 2, "hf12.2"), file(2, 13, 1, "hf13.1")};
  struct Case {
    // Revisions are passed as six characters padded with blanks; an all-blank hotfix means that
    // none is installed.
    const char* product_update;
    const char* hotfix;
    std::vector<std::string> wanted;
  };
  // With 12 and hotfix 1 installed, 13 is the highest update above 12, so both files of 13 and
  // hf13.1 are wanted. hf12.2 is not, although it is above hotfix 1, because the machine will be
  // at 13. With 13 installed no update is left and hf13.1 counts only while hotfix 1 is missing.
  // With 14 installed, nothing offered applies.
  const Case cases[] = {
      {"0     ", "      ", {"pu13", "other13", "hf13.1"}},
      {"12    ", "1     ", {"pu13", "other13", "hf13.1"}},
      {"13    ", "      ", {"hf13.1"}},
      {"13    ", "1     ", {}},
      {"14    ", "      ", {}},
      // "12 3  " is what "12A3" reads as: revision 12.
      {"12 3  ", "      ", {"pu13", "other13", "hf13.1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.product_update) + "/" + c.hotfix);
    std::vector<std::string> got;
    for (const OfferedFile& f : NewFiles(offered, {c.product_update, c.hotfix}))
      got.push_back(f.destination);
    // Compares the order too: the chosen files keep the order in which they were offered.
    EXPECT_EQ(got, c.wanted);
  }
  // Without a newer product update the installed one's later hotfixes.
  const std::vector<OfferedFile> hotfixes = {file(2, 12, 1, "hf12.1"), file(2, 12, 2, "hf12.2")};
  std::vector<std::string> got;
  for (const OfferedFile& f : NewFiles(hotfixes, {"12    ", "1     "})) got.push_back(f.destination);
  // No product update is offered, so the machine stays at 12; hf12.1 equals the installed hotfix
  // and drops out, while hf12.2 lies above it.
  EXPECT_EQ(got, (std::vector<std::string>{"hf12.2"}));
}

// Checks how offered files turn into requests: the relative destination is joined to the product
// folder and the file name is its last part.
TEST(NewUpdateFiles, BecomeDownloadsIntoTheProductFolder) {
  std::vector<OfferedFile> files(3);
  files[0].destination = "Reports/qmchk.rpt";
  // Process 2 marks an automatic install, and only such files are numbered in the
  // automatic-install list. The first and third files have it, so they get positions 0 and 1, and
  // the file between them uses up none.
  files[0].install_process = 2;
  files[1].destination = "a.txt";
  files[1].install_process = 1;
  files[2].destination = "Programs/QM4100.DLL";
  files[2].install_process = 2;
  files[2].sha256 = kHash;
  const auto r = DownloadRequests(files, "/p/QM67A");
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].destination, "/p/QM67A/Reports/qmchk.rpt");
  EXPECT_EQ(r[0].file_name, "qmchk.rpt");
  EXPECT_EQ(r[0].list_position, 0);
  EXPECT_EQ(r[2].list_position, 1);
  EXPECT_EQ(r[2].sha256, kHash);
  // Only the final request carries the mark, whatever its install process, since it is what adds
  // the completion record to the log.
  EXPECT_FALSE(r[0].last_file);
  EXPECT_FALSE(r[1].last_file);
  EXPECT_TRUE(r[2].last_file);
}

}  // namespace
}  // namespace screens::update
