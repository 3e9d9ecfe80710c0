// The old-layout batch views QM0900 to QM0903 and QM0910 to QM0913: the
// tables their own Create makes, and the defaults a new record gets, alone
// and composed with the view whose keys it takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "activation_test_support.h"
#include "host/client/client.h"
#include "host/runtime/subview_calls.h"
#include "host/testing/company.h"
#include "host/testing/company_template.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"

namespace qm::activation::old_batch_tests {
namespace {

using namespace qm::activation::testing;

// The fields of a new record, "NAME=value" for those asked.
std::string Values(host::client::View& v, const std::vector<std::string>& fields) {
  // Joins the fields in the order asked, each followed by one blank, so every expected string ends
  // in a blank and an empty value reads as "URLADDR= ".
  std::string out;
  for (const std::string& f : fields) {
    std::string value;
    // EXPECT rather than ASSERT, since ASSERT can't be used in a function that returns a value. A
    // failed read is reported with the field's name and the loop goes on to the next one.
    EXPECT_TRUE(v.Get(f, &value).ok()) << f;
    out += f + "=" + value + " ";
  }
  return out;
}

TEST(OldLayoutBatch, EachViewMakesItsTableAndItsNewRecord) {
  struct Case {
    const char* roto_id;
    const char* table;
    const char* length;  // record length, fields, keys
    std::vector<std::string> fields;
    // What Values must return for `fields`: same order, trailing blank included.
    const char* init;
  };
  // The defaults differ between the views even for fields of one name: BATCHID starts at 000001 in
  // QM0900, at 000000 in QM0911 and blank in QM0910.
  const Case cases[] = {
      {"QM0900", "QMBTSD", "224 23 5", {"BATCHID", "ENTRYNO", "SUBDETNO", "DOCTYPE"},
       "BATCHID=000001 ENTRYNO=00001 SUBDETNO=000001 DOCTYPE=0 "},
      {"QM0901", "QMBTAD", "349 28 2", {"BATCHID", "TRANSTYPE", "SEQNO", "COSTCLASS", "BILLTYPE"},
       "BATCHID=000001 TRANSTYPE=0 SEQNO=000000 COSTCLASS=1 BILLTYPE=1 "},
      {"QM0902", "QMBTMS", "963 27 2", {"BATCHID", "ENTRYNO", "ACCTROW", "URLADDR"},
       "BATCHID=000001 ENTRYNO=00001 ACCTROW=0 URLADDR= "},
      {"QM0903", "QMBTPJSD", "649 33 2", {"DETAILNO", "SUBDETNO", "BILLTYPE"},
       "DETAILNO=0000000200 SUBDETNO=000200 BILLTYPE=2 "},
      {"QM0910", "QMBTSD56", "234 24 5", {"BATCHID", "DETAILNO", "PJCSDDISC"},
       "BATCHID= DETAILNO= PJCSDDISC=0.000 "},
      {"QM0911", "QMBTAD56", "362 30 1", {"BATCHID", "ENTRYNO", "DETAILNO", "TRANSTYPE", "SEQNO",
                                          "COSTCLASS", "DOCLINE"},
       "BATCHID=000000 ENTRYNO=00000 DETAILNO=0000000200 TRANSTYPE=0 SEQNO=000001 COSTCLASS=1 "
       "DOCLINE=0 "},
      {"QM0912", "QMBTMS56", "973 28 1", {"BATCHID", "DETAILNO", "ACCTROW", "URLADDR"},
       "BATCHID=000000 DETAILNO=0000000200 ACCTROW=1 URLADDR= "},
      {"QM0913", "QMBTPJ56", "652 34 1", {"DETAILNO", "SUBDETNO", "BILLTYPE", "DOCLINE"},
       "DETAILNO=0000000200 SUBDETNO=000001 BILLTYPE=2 DOCLINE=0 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.roto_id);
    // A new company for each case, so no table made for one view can affect the next. The company
    // is declared before the sign-on and the view, and so is destroyed after them.
    host::testing::TestCompany company;
    auto on = host::testing::SignOnTo(company.path(), "ADMIN");
    ASSERT_EQ(on->client.Create(c.roto_id).status, 0);
    const std::string table = c.table;
    // Builds one text from the dictionary, such as "224 23 5" for QMBTSD. If host_tables has no
    // row for the table the query gives no rows, which also fails the comparison.
    EXPECT_EQ(Rows(company.path(),
                   "SELECT record_length || ' ' || (SELECT count(*) FROM host_fields WHERE "
                   "table_name = '" + table + "') || ' ' || (SELECT count(*) FROM host_keys WHERE "
                   "table_name = '" + table + "') FROM host_tables WHERE name = '" + table + "'"),
              std::vector<std::string>{c.length});
    host::client::View v;
    ASSERT_TRUE(on->client.Open(c.roto_id, &v).ok());
    // The values are read from the view straight after this call; the test inserts no record.
    ASSERT_TRUE(v.Run(QM_OP_INIT).ok());
    EXPECT_EQ(Values(v, c.fields), c.init);
  }
}

// The form of each view's definition block, as the name of its view-name
// pseudo field tells a caller: the old form ("ETAG" and the roto ID) names
// the view, the generated-stub form names "CA-GENSTUB" (a parent skips its
// key-link check), the framework's own form names nothing.
TEST(OldLayoutBatch, TheDefinitionFormsNameTheirViews) {
  const struct {
    const char* roto_id;
    const char* name;
  } cases[] = {
      {"QM0093", "QM0093"}, {"QM0900", "QM0900"}, {"QM0901", "QM0901"},
      {"QM0902", "QM0902"}, {"QM0903", "QM0903"}, {"QM0910", "QM0910"},
      {"QM0911", "QM0911"}, {"QM0912", "QM0912"}, {"QM0913", "QM0913"},
      {"QM0914", "QM0914"}, {"QM0904", "CA-GENSTUB"}, {"QM0001", ""},
  };
  // One company serves all the cases here, as each creates and opens its own view and only the
  // name is compared.
  host::testing::TestCompany company;
  auto on = host::testing::SignOnTo(company.path(), "ADMIN");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.roto_id);
    ASSERT_EQ(on->client.Create(c.roto_id).status, 0);
    host::client::View v;
    ASSERT_TRUE(on->client.Open(c.roto_id, &v).ok());
    // The name is compared as exactly ten bytes, with no terminator counted on: "CA-GENSTUB" fills
    // all ten.
    char name[10];
    char description[33];
    ASSERT_EQ(SvFieldName(v.handle(), QM_FIELD_VIEW_NAME, name, description), 0);
    std::string padded = c.name;
    // Blank-pads the expected name to the buffer's size: "QM0900" gets four blanks, and the empty
    // name becomes ten.
    padded.resize(sizeof name, ' ');
    EXPECT_EQ(std::string(name, sizeof name), padded);
  }
}

// Composed with the batch sub-detail view (QM0911, QM0913) or the batch
// entry header view (QM0912), a new record takes that view's keys.
TEST(OldLayoutBatch, ComposedANewRecordTakesTheComposedViewsKeys) {
  host::testing::TempDir dir{"qm-old-batch"};
  const std::string path = host::testing::CompanyNameFor((dir / "company.db").string());
  std::string error;
  ASSERT_EQ(host::testing::QmCreated(QM_PROGRAM, true)(path, &error), 0) << error;
  auto on = host::testing::SignOnTo(path, "ADMIN");
  struct Case {
    const char* roto_id;
    const char* parent;
    std::vector<std::pair<std::string, std::string>> parent_values;
    std::vector<std::string> fields;
    const char* init;
  };
  // Composing changes more than the keys taken. QM0911 alone starts SEQNO at 000001, here at
  // 000000; QM0913's SUBDETNO goes from 000001 to 000000; QM0912's DETAILNO goes from 0000000200
  // to blank.
  const Case cases[] = {
      {"QM0911", "QM0012",
       {{"BATCHID", "000042"}, {"ENTRYNO", "00007"}, {"DETAILNO", "0000000003"},
        {"DOCNUMBER", "INV-1"}, {"PAYNUMBER", "2"}},
       {"BATCHID", "ENTRYNO", "DETAILNO", "DOCNUMBER", "PAYNUMBER", "SEQNO", "COSTCLASS"},
       "BATCHID=000042 ENTRYNO=00007 DETAILNO=0000000003 DOCNUMBER=INV-1 PAYNUMBER=2 "
       "SEQNO=000000 COSTCLASS=1 "},
      {"QM0913", "QM0012",
       {{"BATCHID", "000042"}, {"ENTRYNO", "00007"}, {"DETAILNO", "0000000003"},
        {"DOCNUMBER", "INV-1"}, {"PAYNUMBER", "2"}},
       {"BATCHID", "DETAILNO", "DOCNUMBER", "SUBDETNO", "BILLTYPE"},
       "BATCHID=000042 DETAILNO=0000000003 DOCNUMBER=INV-1 SUBDETNO=000000 BILLTYPE=2 "},
      {"QM0912", "QM0010", {{"BATCHID", "000042"}, {"ENTRYNO", "00007"}, {"MISCCODE", "PAYEE"}},
       {"BATCHID", "ENTRYNO", "MISCCODE", "DETAILNO", "ACCTROW"},
       "BATCHID=000042 ENTRYNO=00007 MISCCODE=PAYEE DETAILNO= ACCTROW=1 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.roto_id);
    ASSERT_EQ(on->client.Create(c.roto_id).status, 0);
    // The parent is declared first, so it is destroyed after the view composed with it.
    host::client::View parent, v;
    ASSERT_TRUE(on->client.Open(c.parent, &parent).ok());
    // The parent gets its new record before the values are put, so that they are set on top of its
    // defaults.
    ASSERT_TRUE(parent.Run(QM_OP_INIT).ok());
    for (const auto& [field, value] : c.parent_values)
      ASSERT_TRUE(parent.Put(field, value, false).ok()) << field;
    ASSERT_TRUE(on->client.Open(c.roto_id, &v).ok());
    const QmViewHandle partners[] = {parent.handle()};
    // Composed before QM_OP_INIT, because the new record made there is what must pick up the
    // parent's values.
    ASSERT_TRUE(v.Compose(partners).ok());
    ASSERT_TRUE(v.Run(QM_OP_INIT).ok());
    EXPECT_EQ(Values(v, c.fields), c.init);
    // TRANSTYPE isn't among the case's fields; its raw bytes are checked instead. Composed, they
    // must be 22: "TEST" and 18 blanks, where the view alone gives 0 through Get.
    if (std::string(c.roto_id) == "QM0911") {
      std::vector<std::uint8_t> bytes;
      host::client::Field transtype;
      ASSERT_TRUE(v.FindField("TRANSTYPE", &transtype).ok());
      ASSERT_TRUE(v.GetBytes(transtype, &bytes).ok());
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "TEST" + std::string(18, ' '));
    }
  }
}

}  // namespace
}  // namespace qm::activation::old_batch_tests
