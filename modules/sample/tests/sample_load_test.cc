// Loading view sections through the runtime, and the whole sample load into
// a company, on the test view QT0403 (tests only: test-views.registry).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "host/db/company.h"
#include "host/runtime/registry.h"
#include "host/testing/company.h"
#include "host/testing/temp_dir.h"
#include "modules/sample/sample_company.h"
#include "modules/sample/sample_views.h"

namespace {

namespace fs = std::filesystem;
using host::client::View;
using host::testing::SignedOn;
using host::testing::TestCompany;

constexpr const char* kProfile =
    "[host:profile]\nid\tname\tcurrency\nSAMTST\tTest\tCAD\n";
// Two records of the test view; the second puts no VALUE, so it keeps the
// one RecordInit gives.
constexpr const char* kRecords =
    "# test view records\n"
    "[QT0403]\n"
    "BATCHID\tENTRYNO\tDETAILNO\tOPTFIELD\tVALUE\tLENGTH\n"
    "000001\t00001\t0000000100\tWIDTH\thello world\t12\n"
    "000001\t00001\t0000000200\tCOLOR\t\t3\n";

SampleFile ParseLoadFile(const std::string& text) {
  SampleFile file;
  std::vector<std::string> errors;
  EXPECT_TRUE(ParseSampleFile("s.tsv", text, &file, &errors)) << ::testing::PrintToString(errors);
  return file;
}

class SampleLoad : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, so the test view is registered before a company
  // is made.
  static void SetUpTestSuite() {
    ASSERT_EQ(host::runtime::AddRegistryFile(QM_TEST_REGISTRY), 0);
    ::unsetenv("QM_MESSAGES");
  }

  // Both records of kRecords, read back through the view.
  void ExpectRecords(host::client::Client& client) {
    // An ASSERT that fails in this helper leaves only the helper; the calling test goes on.
    View v;
    ASSERT_TRUE(client.Open("QT0403", &v).ok());
    const struct {
      const char* detail;
      const char* optfield;
      const char* value;
      const char* length;
    } records[] = {{"0000000100", "WIDTH", "hello world", "12"}, {"0000000200", "COLOR", "", "3"}};
    for (const auto& r : records) {
      // Each record starts from a fresh INIT, so what the previous READ left in the view cannot
      // pass for this record's values.
      ASSERT_TRUE(v.Run(QM_OP_INIT).ok());
      // Only the first element spells out std::pair: the list's type is deduced from it, and the
      // bare braces after it convert to that type.
      for (const auto& [field, text] : {std::pair{"BATCHID", "000001"}, {"ENTRYNO", "00001"},
                                         {"DETAILNO", r.detail}, {"OPTFIELD", r.optfield}})
        ASSERT_TRUE(v.Put(field, text).ok()) << field;
      ASSERT_EQ(v.Run(QM_OP_READ).status, 0) << r.detail;
      std::string value, length;
      EXPECT_TRUE(v.Get("VALUE", &value).ok());
      EXPECT_EQ(value, r.value);
      EXPECT_TRUE(v.Get("LENGTH", &length).ok());
      EXPECT_EQ(length, r.length);
    }
  }

  // The fixture is built anew for each test, so each one gets its own directory.
  host::testing::TempDir dir_{"qm-sample-load"};
};

TEST_F(SampleLoad, InsertsEachRowThroughTheView) {
  const TestCompany company;
  // Declared after the company, so it is destroyed first and the session ends before the company
  // goes away.
  const std::unique_ptr<SignedOn> on = company.SignOn();
  std::vector<std::string> ticks;
  const SampleTick tick = [&](const std::string& id) { ticks.push_back(id); };
  std::string error;
  // The table has to exist before rows are inserted into it, so this call comes before
  // LoadViewSections.
  ASSERT_TRUE(CreateViewTables(on->client, {"QT0403"}, tick, &error)) << error;
  ASSERT_TRUE(LoadViewSections(on->client, ParseLoadFile(kRecords), tick, &error)) << error;
  EXPECT_EQ(ticks, (std::vector<std::string>{"QT0403", "QT0403", "QT0403"}));
  ExpectRecords(on->client);
}

TEST_F(SampleLoad, ARefusalNamesTheFileLineAndTheViewsMessages) {
  struct Case {
    std::string rows;
    std::string error;
  } cases[] = {
      // The view refuses a field that does not exist, with its message.
      {"[QT0403]\nBATCHID\t0\n000001\tx\n",
       "s.tsv:3: put QT0403 0 \"x\" answered 1142\n  error QM 32702: "},
      // The text cannot be a value of the field.
      {"[QT0403]\nBATCHID\tLENGTH\n000001\tten\n", "s.tsv:3: 'ten' for QT0403.LENGTH: "},
      {"[QT0403]\nBATCHID\tCOLOUR\n000001\tred\n",
       "s.tsv:3: view QT0403 has no field named COLOUR"},
      // The same key twice: the second insert is refused.
      {"[QT0403]\nBATCHID\n000009\n000009\n", "s.tsv:4: insert QT0403 answered "},
      {"[ZZ9999]\nA\n1\n", "s.tsv:1: no view library serves ZZ9999"},
  };
  for (const Case& c : cases) {
    // Each case gets its own company, so a row inserted before one refusal cannot become a
    // duplicate key in the next case.
    const TestCompany company;
    const std::unique_ptr<SignedOn> on = company.SignOn();
    std::string error;
    ASSERT_TRUE(CreateViewTables(on->client, {"QT0403"}, {}, &error)) << error;
    EXPECT_FALSE(LoadViewSections(on->client, ParseLoadFile(c.rows), {}, &error)) << c.rows;
    EXPECT_EQ(error.substr(0, c.error.size()), c.error) << error;
  }
}

TEST_F(SampleLoad, NewSampleCompanyIsWholeOrAbsent) {
  SampleLoadOptions options;
  options.tables = {"QT0403"};
  // The factory hands out a null meter.
  options.meters = [] { return std::unique_ptr<host::meter::Meter>(); };
  const SampleFile file = ParseLoadFile(std::string(kProfile) + kRecords);
  // The maker captures file and options by reference; both are declared before the company and so
  // outlive it.
  const TestCompany good([&](const std::string& path, std::string* error) {
    return NewSampleCompany(path, file, options, error);
  });
  // The temporary session lives until the end of the full expression, so the client stays valid
  // throughout the call.
  ExpectRecords(good.SignOn()->client);
  std::string error;
  // The same path is used a second time, now with a company in it, and must be refused.
  EXPECT_NE(NewSampleCompany(good.path(), file, options, &error), 0);
  EXPECT_EQ(error, good.path() + ": already holds a company; nothing changed");

  // The third row repeats a key: nothing of the first two may remain.
  const std::string bad = (dir_ / "bad.db").string();
  const std::string refused = std::string(kProfile) + kRecords +
                              "000001\t00001\t0000000100\tWIDTH\tagain\t1\n";
  EXPECT_NE(NewSampleCompany(bad, ParseLoadFile(refused), options, &error), 0);
  EXPECT_EQ(error.rfind("s.tsv:9: insert QT0403 answered ", 0), 0u) << error;
  // The search is for names that begin with "bad", not just bad.db, so a side file left next to
  // the database fails the test too.
  for (const auto& e : fs::directory_iterator(dir_.path()))
    EXPECT_NE(e.path().filename().string().rfind("bad", 0), 0u) << e.path() << " was left";
}

TEST_F(SampleLoad, AFileThatIsWrongMakesNothing) {
  SampleLoadOptions options;
  const std::string path = (dir_ / "c.db").string();
  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      {kRecords, "s.tsv: the file holds no [host:profile] section of one row"},
      {std::string(kProfile) + "[host:users]\nid\tname\nCLERK\n",
       "s.tsv:6: [host:users] name: needs a value"},
      {std::string(kProfile) + "[QT9999]\nA\n", "s.tsv:4: no view library serves QT9999"},
  };
  // All cases share one path, so each must leave it empty: a file left by one case would change
  // what the next one meets.
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(NewSampleCompany(path, ParseLoadFile(c.text), options, &error),
              host::status::kInvalidValue);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(host::db::ProbeCompanyFile(path), host::db::CompanyFile::kMissing);
  }
}

}  // namespace
