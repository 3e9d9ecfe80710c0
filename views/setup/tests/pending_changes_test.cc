// The setup views hold what they write until Post: on the sample company, a
// record inserted by one instance is not seen by a second instance (nor by
// another session) before its Post, Cancel discards it, and Post writes it,
// with no warning in the trace. The records each view needs first (a source
// code for a bank, a bank for its security row ...) are written and posted
// before.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/testing/company.h"
#include "modules/sample/testing/company_copies.h"
#include "modules/sample/sample_company.h"

namespace qm::setup {
namespace {

using host::client::Outcome;
using host::client::View;

// A field and the text put into it; "!process" runs Process instead.
using Step = std::pair<std::string_view, std::string_view>;

struct Record {
  std::string_view roto_id;
  std::vector<Step> steps;
};

struct Case {
  const char* name;
  std::vector<std::string_view> tables;  // created first (the sample lacks them)
  std::vector<Record> before;            // inserted and posted first
  Record record;                         // held until Post
  std::vector<std::string_view> key;     // the fields of `record` that find it
  bool made_by_activation = false;       // the company's record is deleted first
};

const Record kSourceVd{"QM0004", {{"SRCECODE", "VD"}, {"SRCEDESC", "Voids"}}};
const Record kSourceAp{"QM0004", {{"SRCECODE", "AP"}, {"SRCEDESC", "Payments"}}};
const Record kSourceAr{"QM0004", {{"SRCECODE", "AR"}, {"SRCEDESC", "Receipts"}}};
const Record kBank{"QM0003",
                   {{"PROCESSCMD", "2"}, {"!process", ""}, {"BANKCODE", "TDBANK"},
                    {"GLSOURCE", "BK"}, {"VDSOURCE", "VD"}}};
const Record kMiscCode{"QM0005", {{"MISCCODE", "1000"}}};

const Case kCases[] = {
    {"options",
     {},
     {kSourceVd, kSourceAp, kSourceAr, kBank},
     {"QM0001", {{"DEFBANK", "TDBANK"}, {"HISTDAYS", "365"}}},
     {"OPTIONID"},
     true},
    {"bank", {}, {kSourceVd}, kBank, {"BANKCODE"}},
    {"source_code", {}, {}, {"QM0004", {{"SRCECODE", "ZZ"}, {"SRCEDESC", "Test"}}}, {"SRCECODE"}},
    {"misc_code", {}, {}, kMiscCode, {"MISCCODE"}},
    {"misc_code_bank",
     {},
     {kMiscCode},
     {"QM0008", {{"MISCCODE", "1000"}, {"BANKNAME", "First bank"}}},
     {"MISCCODE", "LINENO"}},
    {"bank_security",
     {},
     {kSourceVd, kBank},
     {"QM0031", {{"BANKCODE", "TDBANK"}, {"USERID", "CLERK"}, {"MAXAMTFC", "5000"}}},
     {"BANKCODE", "USERID"}},
    {"posting_error",
     {},
     {},
     {"QM0041", {{"POSTSEQ", "7"}, {"POSTENTRY", "1"}, {"ERRDESC", "Inactive"}}},
     {"POSTSEQ", "POSTENTRY"}},
    {"gl_account",
     {"QM0046"},
     {},
     {"QM0046", {{"ACCTID", "1020"}, {"TEXTDESC", "Bank"}}},
     {"ACCTID"}},
    {"eft_bank",
     {"QM0106"},
     {kSourceVd, kBank, {"QM0106", {{"BANKFORMAT", "PLAIN"}}}},
     {"QM0101",
      {{"BANKCODE", "TDBANK"}, {"XPRTPATH", "/tmp"}, {"FILEEXT", "eft"}, {"BANKFORMAT", "PLAIN"}}},
     {"BANKCODE"}},
    {"eft_audit",
     {},
     {},
     {"QM0104", {{"MISCCODE", "1000"}, {"BANKCODE", "TDBANK"}, {"UNIQUIFIER", "1"}}},
     {"MISCCODE", "BANKCODE", "USERID", "DATE", "UNIQUIFIER"}},
    {"eft_format_line",
     {"QM0107"},
     {},
     {"QM0107", {{"BANKFORMAT", "PLAIN"}, {"FIELDTYPE", "D"}, {"FIELDDATA", "24"}}},
     {"BANKFORMAT", "FIELDTYPE", "FIELDCNT"}},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The status and what the call posted, for a failure's text.
std::string Told(const Outcome& o) {
  std::string text = std::to_string(o.status);
  for (const std::string& line : host::client::OutcomeLines(o)) text += "\n  " + line;
  return text;
}

// Initialises `v`, runs the record's steps and inserts it.
Outcome Write(View& v, const Record& r) {
  Outcome o = v.Run(QM_OP_INIT);
  for (const auto& [field, text] : r.steps) {
    if (!o.ok()) return o;
    o = field == "!process" ? v.Run(QM_OP_PROCESS) : v.Put(field, text);
  }
  return o.ok() ? v.Run(QM_OP_INSERT) : o;
}

class PendingChanges : public ::testing::TestWithParam<Case> {
 protected:
  using Key = std::vector<std::pair<std::string_view, std::string>>;
  // The key fields of the record `v` stands on.
  static Key KeyOf(View& v, const std::vector<std::string_view>& fields) {
    Key key;
    for (std::string_view f : fields) v.Get(f, &key.emplace_back(f, std::string()).second);
    return key;
  }
  // Reads the record of `key` in `v`.
  static host::Status Read(View& v, const Key& key) {
    v.Run(QM_OP_INIT);
    for (const auto& [field, text] : key) v.Put(field, text, false);
    return v.Run(QM_OP_READ).status;
  }
};

TEST_P(PendingChanges, InsertWaitsForPostAndCancelDiscardsIt) {
  ::unsetenv("QM_VIEW_REGISTRY");
  const Case& c = GetParam();
  const host::testing::TestCompany company(SampleCompanyCopy);
  auto admin = company.SignOn();
  for (std::string_view t : c.tables) ASSERT_TRUE(admin->client.Create(t).ok()) << t;
  for (const Record& r : c.before) {
    View v;
    ASSERT_TRUE(admin->client.Open(r.roto_id, &v).ok());
    ASSERT_TRUE(Write(v, r).ok()) << r.roto_id;
    ASSERT_TRUE(v.Run(QM_OP_POST).ok()) << r.roto_id;
  }
  View writer, probe;
  ASSERT_TRUE(admin->client.Open(c.record.roto_id, &writer).ok());
  ASSERT_TRUE(admin->client.Open(c.record.roto_id, &probe).ok());
  if (c.made_by_activation)
    ASSERT_TRUE(writer.Run(QM_OP_INIT).ok() && writer.Run(QM_OP_READ).ok() &&
                writer.Run(QM_OP_DELETE).ok() && writer.Run(QM_OP_POST).ok());
  admin->trace->Clear();

  const Outcome inserted = Write(writer, c.record);
  ASSERT_TRUE(inserted.ok()) << Told(inserted);
  const Key key = KeyOf(writer, c.key);
  EXPECT_EQ(Read(writer, key), 0) << "the writer sees its own record";
  EXPECT_NE(Read(probe, key), 0) << "a second instance sees nothing before Post";
  ASSERT_TRUE(writer.Run(QM_OP_CANCEL).ok());
  EXPECT_NE(Read(writer, key), 0) << "Cancel discards the insert";

  ASSERT_TRUE(Write(writer, c.record).ok());
  ASSERT_TRUE(writer.Run(QM_OP_POST).ok());
  EXPECT_EQ(Read(probe, key), 0) << "Post writes it";
  for (const std::string& line : admin->trace->Lines())
    EXPECT_EQ(line.find("WARNING"), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(SetupViews, PendingChanges, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A delete waits for Post with the rows that go with it: the form locations
// of a bank, the bank rows of a miscellaneous code. Cancel keeps them all;
// Post removes them all.
TEST(HeldDelete, TheRowsThatGoWithARecordWaitForItsPost) {
  ::unsetenv("QM_VIEW_REGISTRY");
  struct Dependent {
    const char* name;
    std::vector<Record> before;  // the record, then what depends on it
    Record record;               // its key, to read and delete it
    Record dependent;            // the dependent's key, to read it
  } const cases[] = {
      {"bank and its form location",
       {kSourceVd, kBank,
        {"QM0038",
         {{"BANKCODE", "TDBANK"}, {"RECORDTYPE", "C"}, {"UNIQUIFIER", "1"}, {"LOCATION", "MAIN"}}}},
       {"QM0003", {{"BANKCODE", "TDBANK"}}},
       {"QM0038", {{"BANKCODE", "TDBANK"}, {"RECORDTYPE", "C"}, {"UNIQUIFIER", "1"}}}},
      {"miscellaneous code and its bank row",
       {kMiscCode, {"QM0008", {{"MISCCODE", "1000"}, {"BANKNAME", "First bank"}}}},
       kMiscCode,
       {"QM0008", {{"MISCCODE", "1000"}, {"LINENO", "1"}}}},
  };
  for (const Dependent& c : cases) {
    const host::testing::TestCompany company(SampleCompanyCopy);
    auto admin = company.SignOn();
    for (const Record& r : c.before) {
      View v;
      ASSERT_TRUE(admin->client.Open(r.roto_id, &v).ok());
      ASSERT_TRUE(Write(v, r).ok() && v.Run(QM_OP_POST).ok()) << c.name << " " << r.roto_id;
    }
    View owner, dependent;
    ASSERT_TRUE(admin->client.Open(c.record.roto_id, &owner).ok());
    ASSERT_TRUE(admin->client.Open(c.dependent.roto_id, &dependent).ok());
    const auto read = [](View& v, const Record& key) {
      v.Run(QM_OP_INIT);
      for (const auto& [field, text] : key.steps) v.Put(field, text, false);
      return v.Run(QM_OP_READ).status;
    };
    for (const int operation : {QM_OP_CANCEL, QM_OP_POST}) {
      ASSERT_EQ(read(owner, c.record), 0) << c.name;
      ASSERT_TRUE(owner.Run(QM_OP_DELETE).ok()) << c.name;
      EXPECT_EQ(read(dependent, c.dependent), 0) << c.name << ": kept until the Post";
      ASSERT_TRUE(owner.Run(operation).ok()) << c.name;
      const bool gone = operation == QM_OP_POST;
      EXPECT_EQ(read(dependent, c.dependent) != 0, gone) << c.name << " after " << operation;
      EXPECT_EQ(read(owner, c.record) != 0, gone) << c.name << " after " << operation;
    }
  }
}

// A bank Insert that is refused leaves the options as they were: the default
// tax group a new bank gives them (when they have none) changes only with a
// bank that is inserted, and is written at the bank's Post.
TEST(BankInsert, OnlyAnInsertedBankChangesTheOptions) {
  ::unsetenv("QM_VIEW_REGISTRY");
  struct Refusal {
    const char* name;
    std::vector<std::pair<Step, bool>> steps;  // a put and whether it is verified
    bool refused = true;
  } const refusals[] = {
      {"inserted",
       {{{"BANKCODE", "USBANK"}, true}, {{"GLSOURCE", "BK"}, true}, {{"VDSOURCE", "VD"}, true}},
       false},
      {"blank void source code", {{{"BANKCODE", "USBANK"}, true}, {{"GLSOURCE", "BK"}, true}}},
      {"duplicate key",
       {{{"BANKCODE", "TDBANK"}, true}, {{"GLSOURCE", "BK"}, true}, {{"VDSOURCE", "VD"}, true}}},
      {"refused verification",
       {{{"BANKCODE", "USBANK"}, true}, {{"GLSOURCE", "BK"}, true}, {{"VDSOURCE", "XX"}, false}}},
  };
  for (const Refusal& r : refusals) {
    const host::testing::TestCompany company(SampleCompanyCopy);
    auto admin = company.SignOn();
    for (const Record& before : {kSourceVd, kSourceAp, kSourceAr, kBank}) {
      View v;
      ASSERT_TRUE(admin->client.Open(before.roto_id, &v).ok());
      ASSERT_TRUE(Write(v, before).ok() && v.Run(QM_OP_POST).ok()) << before.roto_id;
    }
    // The options record the activation made.
    View options;
    ASSERT_TRUE(admin->client.Open("QM0001", &options).ok());
    ASSERT_TRUE(options.Run(QM_OP_INIT).ok() && options.Run(QM_OP_READ).ok() &&
                options.Put("DEFBANK", "TDBANK").ok() && options.Run(QM_OP_UPDATE).ok());
    ASSERT_TRUE(options.Run(QM_OP_POST).ok());

    View bank;
    ASSERT_TRUE(admin->client.Open("QM0003", &bank).ok());
    bank.Run(QM_OP_INIT);
    bank.Put("PROCESSCMD", "2");
    bank.Run(QM_OP_PROCESS);
    ASSERT_TRUE(bank.Run(QM_OP_INIT).ok());
    for (const auto& [step, verified] : r.steps)
      ASSERT_TRUE(bank.Put(step.first, step.second, verified).ok()) << r.name << step.first;
    ASSERT_TRUE(bank.Put("SWTAXTRACK", "1").ok()) << r.name;
    ASSERT_TRUE(bank.Put("TAXGROUP", "ONT").ok()) << r.name;
    EXPECT_EQ(host::client::IsError(bank.Run(QM_OP_INSERT).status), r.refused) << r.name;
    EXPECT_TRUE(bank.Run(QM_OP_POST).ok()) << r.name;

    View fresh;
    ASSERT_TRUE(admin->client.Open("QM0001", &fresh).ok());
    fresh.Run(QM_OP_INIT);
    ASSERT_EQ(fresh.Run(QM_OP_READ).status, 0) << r.name;
    std::string group, default_bank;
    fresh.Get("DFTAXGROUP", &group);
    fresh.Get("DEFBANK", &default_bank);
    EXPECT_EQ(group, r.refused ? "" : "ONT") << r.name;
    EXPECT_EQ(default_bank, "TDBANK") << r.name;
  }
}

}  // namespace
}  // namespace qm::setup
