// The ledger documents of entries with several paying details: each
// detail's document applies the documents of its own detail.
//
// An A/P entry of two details refused at its second: the ledger refuses
// the second detail's payment (a storage trigger standing in for a faulty
// ledger). The entry gives back everything its first detail wrote (its
// payment and applied line, journal row, transaction and its details, G/L
// lines) and the payment batch keeps the totals of the entries before it;
// the entry goes to an error batch, which, posted once the ledger takes the
// payment, posts it once.
#include <gtest/gtest.h>

#include <string>

#include "batch_scripts.h"
#include "sample_company.h"

namespace qm::posting {
namespace detail_documents {

using testing::PostScript;
using testing::Rows;

// The party of a ledger entry: its ENTRYTYPE, code and the bank's clearing
// account.
struct Party {
  const char* type;
  const char* code;
  const char* clearing;
};
constexpr Party kVendor{"1", "1000", "2300"}, kCustomer{"2", "1300", "1200"};

// A detail applying `amount` of `document` (negative: an A/R refund). The
// first detail of a ledger entry takes the bank's clearing account by
// itself; a further one is given it.
std::string Detail(const Party& p, const std::string& document, const std::string& amount,
                   bool first) {
  std::string s = "init d\n";
  if (!first) s += std::string("put d ACCTID ") + p.clearing + "\nput d SWALLOCATE 1\n";
  if (*p.type == '2' && amount[0] != '-')
    s += "put d SRCECODE RC\nput d DTLAMOUNT " + amount + "\n";
  else
    s += "put d SRCECODE PY\nput d CREDITAMT " + (amount[0] == '-' ? amount.substr(1) : amount) +
         "\n";
  return s + "insert d\nexpect 0\ninit s\nput s IDCUST " + p.code + "\nput s DOCNUMBER " +
         document + "\nput s APPLAMOUNT " + amount + "\ninsert s\nexpect 0\nupdate d\nexpect 0\n";
}

std::string Entry(const Party& p, const std::string& reference, const std::string& details) {
  return std::string("init h\nput h ENTRYTYPE ") + p.type + "\nput h MISCCODE " + p.code +
         " noverify\nput h REFERENCE " + reference + "\n" + details +
         "insert h\nexpect 0\npost d\nexpect 0\n";
}

// The applied document of detail `detail` of entry `entry` of batch
// 000001 as an import stores it.
std::string AppliedRow(const Party& p, const std::string& entry, const std::string& detail,
                       const std::string& document, const std::string& amount) {
  return "init x\nput x BATCHID 000001\nput x ENTRYNO " + entry + "\nput x DETAILNO " + detail +
         "\nput x DOCNUMBER " + document + "\nput x PAYNUMBER 1\nput x IDCUST " + p.code +
         "\nput x ENTRYTYPE " + p.type + "\nput x APPLAMOUNT " + amount +
         "\nput x DISCOUNT 0\ninsert x\nexpect 0\n";
}

// The batch of `entries` and their applied documents `rows`, ready to post.
std::string BatchOf(const std::string& entries, const std::string& rows) {
  return std::string(testing::kEntryViewsWithDocuments) +
         "put c BATCHID 000000\ninit c\nupdate c\nexpect 0\n" + entries +
         "open x QM0012\nput x 999999997 1\n" + rows +
         "post x\nexpect 0\nput c SWTOPOST 1\nupdate c\nexpect 0\n";
}

// The open documents `documents` of `view` (AP0026 or AR0037), field
// `party` the party's code.
std::string OpenDocuments(const char* view, const char* party, const Party& p,
                          std::initializer_list<const char*> documents) {
  std::string s = std::string("open o ") + view + "\n";
  for (const char* document : documents)
    s += std::string("init o\nput o ") + party + " " + p.code + "\nput o IDINVC " + document +
         "\nput o CNTPAYM 1\nput o SWPAID 0\nput o AMTDUETC 1000\nput o AMTPYMRMTC 1000\n"
         "insert o\nexpect 0\n";
  return s;
}

TEST(RefusedEntry, AnEntryRefusedAtItsSecondDetailLeavesNothingOfItsFirst) {
  testing::SampleCompany company;
  // Entry 301 pays INV-A1; entry 302 pays INV-A2 by its first detail and
  // INV-A3 by its second.
  company.Text(
      std::string(testing::kBankClearsLedgers) +
      OpenDocuments("AP0026", "IDVEND", kVendor, {"INV-A1", "INV-A2", "INV-A3"}) +
      BatchOf(Entry(kVendor, "301", Detail(kVendor, "INV-A1", "15", true)) +
                  Entry(kVendor, "302", Detail(kVendor, "INV-A2", "20", true) +
                                            Detail(kVendor, "INV-A3", "10", false)) +
                  Rows("QM0011", "",
                       {"DETAILNO 0000000200", "DETAILNO 0000000200", "DETAILNO 0000000400"}),
              AppliedRow(kVendor, "00001", "0000000200", "INV-A1", "15") +
                  AppliedRow(kVendor, "00002", "0000000200", "INV-A2", "20") +
                  AppliedRow(kVendor, "00002", "0000000400", "INV-A3", "10")));
  // The ledger refuses a second payment naming the same cash book entry.
  EXPECT_EQ(host::testing::RefuseWrites(
                company.path(), "refuse", "APTCR", "BEFORE INSERT",
                R"(EXISTS (SELECT 1 FROM "APTCR" t WHERE t."TEXTNOTE" = NEW."TEXTNOTE"))"),
            "");
  company.Text(PostScript("000001", "000001") + "expect 0\nexpect message 38018\nexpect message 37969\n");
  // Entry 301's alone: its payment, applied line and journal rows, its
  // transaction of one detail, its G/L entry of two lines; the payment
  // batch counts and totals it only.
  company.Text(
      Rows("AP0030", "", {"CNTBTCH 1;CNTENTR 1;AMTENTR 15"}) +
      Rows("AP0031", "", {"CNTBTCH 1;AMTRMIT 15"}) + Rows("AP0033", "", {"IDINVC INV-A1"}) +
      Rows("QM0029", "", {"ENTRYNO 00001"}) + Rows("QM0030", "", {"DOCNUMBER INV-A1"}) +
      Rows("QM0018", "", {"REFERENCE \"         301\""}) + Rows("QM0019", "", {"ARAPENTRY 1"}) +
      Rows("QM0036", "", {"ESEQUENCE 1"}) + Rows("QM0035", "", {"TRANSAMT 15", "TRANSAMT -15"}) +
      Rows("QM0041", "", {"ENTRYNO 00002;ERRORNO 16;NEWBATCHID 000002"}));
  // Posted from its error batch once the ledger takes the payment: once,
  // a payment for each detail in a new payment batch, each applying the
  // document of its own detail.
  EXPECT_EQ(host::testing::RemoveRefusal(company.path(), "refuse", "APTCR"), "");
  company.Text("open c QM0009\nput c BATCHID 000002\nread c\nput c SWTOPOST 1\nupdate c\n"
               "expect 0\n" + PostScript("000002", "000002") + "expect 0\nexpect message 37965\n");
  company.Text(
      Rows("QM0018", "", {"REFERENCE \"         301\"", "REFERENCE \"         302\""}) +
      Rows("QM0019", "", {"ARAPENTRY 1", "ARAPBATCH 2", "ARAPBATCH 2"}) +
      Rows("AP0031", "", {"CNTBTCH 1;AMTRMIT 15", "CNTBTCH 2;AMTRMIT 20", "CNTBTCH 2;AMTRMIT 10"}) +
      Rows("AP0033", "CNTBTCH = 2", {"CNTRMIT 1;IDINVC INV-A2", "CNTRMIT 2;IDINVC INV-A3"}) +
      Rows("AP0030", "CNTBTCH = 2", {"CNTENTR 2;AMTENTR 30"}));
}

// An A/R entry receiving by two details and one refunding by two: a
// receipt for each detail and a refund for each, each with its own
// detail's document only.
TEST(DetailDocuments, EachDetailsReceiptOrRefundTakesItsOwnDocument) {
  testing::SampleCompany company;
  company.Text(
      std::string(testing::kBankClearsLedgers) +
      OpenDocuments("AR0037", "IDCUST", kCustomer, {"RC-1", "RC-2", "RC-3", "RC-4"}) +
      BatchOf(Entry(kCustomer, "401", Detail(kCustomer, "RC-1", "40", true) +
                                          Detail(kCustomer, "RC-2", "25", false)) +
                  Entry(kCustomer, "402", Detail(kCustomer, "RC-3", "-15", true) +
                                              Detail(kCustomer, "RC-4", "-5", false)),
              AppliedRow(kCustomer, "00001", "0000000200", "RC-1", "40") +
                  AppliedRow(kCustomer, "00001", "0000000400", "RC-2", "25") +
                  AppliedRow(kCustomer, "00002", "0000000200", "RC-3", "-15") +
                  AppliedRow(kCustomer, "00002", "0000000400", "RC-4", "-5")));
  company.Text(PostScript("000001", "000001") + "expect 0\nexpect message 37965\n");
  company.Text(Rows("AR0042", "", {"AMTRMIT 40", "AMTRMIT 25"}) +
               Rows("AR0044", "", {"IDINVC RC-1", "IDINVC RC-2"}) +
               Rows("AR0141", "", {"AMTRFND 15", "AMTRFND 5"}) +
               Rows("AR0142", "", {"IDINVC RC-3;AMTRFND 15", "IDINVC RC-4;AMTRFND 5"}));
}

}  // namespace detail_documents
}  // namespace qm::posting
