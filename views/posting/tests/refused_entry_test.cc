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
namespace refused_entry {

using testing::Rows;

// An A/P detail paying `amount` of `document` (the first detail of an A/P
// entry takes the bank's A/P clearing account by itself; a further one is
// given it).
std::string ApDetail(const std::string& document, const std::string& amount, bool first) {
  return std::string("init d\nput d SRCECODE PY\n") +
         (first ? "" : "put d ACCTID 2300\nput d SWALLOCATE 1\n") + "put d CREDITAMT " +
         amount + "\ninsert d\nexpect 0\ninit s\nput s IDCUST 1000\nput s DOCNUMBER " +
         document + "\nput s APPLAMOUNT " + amount + "\ninsert s\nexpect 0\nupdate d\nexpect 0\n";
}

std::string ApEntry(const std::string& reference, const std::string& details) {
  return "init h\nput h ENTRYTYPE 1\nput h MISCCODE 1000 noverify\nput h REFERENCE " +
         reference + "\n" + details + "insert h\nexpect 0\npost d\nexpect 0\n";
}

// The applied document of detail `detail` of entry `entry` as an import
// stores it.
std::string AppliedRow(const std::string& entry, const std::string& detail,
                       const std::string& document, const std::string& amount) {
  return "init x\nput x BATCHID 000001\nput x ENTRYNO " + entry + "\nput x DETAILNO " + detail +
         "\nput x DOCNUMBER " + document +
         "\nput x PAYNUMBER 1\nput x IDCUST 1000\nput x ENTRYTYPE 1\nput x APPLAMOUNT " + amount +
         "\nput x DISCOUNT 0\ninsert x\nexpect 0\n";
}

std::string Post(const std::string& batch) {
  return "open p QM0095\nput p BATCHIDFR " + batch + "\nput p BATCHIDTO " + batch +
         "\nprocess p\n";
}

TEST(RefusedEntry, AnEntryRefusedAtItsSecondDetailLeavesNothingOfItsFirst) {
  testing::SampleCompany company;
  std::string s = std::string(testing::kBankClearsLedgers) + "open ap AP0026\n";
  for (const char* document : {"INV-A1", "INV-A2", "INV-A3"})
    s += std::string("init ap\nput ap IDVEND 1000\nput ap IDINVC ") + document +
         "\nput ap CNTPAYM 1\nput ap SWPAID 0\nput ap AMTPYMRMTC 1000\ninsert ap\nexpect 0\n";
  // Entry 301 pays INV-A1; entry 302 pays INV-A2 by its first detail and
  // INV-A3 by its second.
  s += std::string(testing::kEntryViewsWithDocuments) +
       "put c BATCHID 000000\ninit c\nupdate c\nexpect 0\n" +
       ApEntry("301", ApDetail("INV-A1", "15", true)) +
       ApEntry("302", ApDetail("INV-A2", "20", true) + ApDetail("INV-A3", "10", false)) +
       Rows("QM0011", "", {"DETAILNO 0000000200", "DETAILNO 0000000200", "DETAILNO 0000000400"}) +
       "open x QM0012\nput x 999999997 1\n" + AppliedRow("00001", "0000000200", "INV-A1", "15") +
       AppliedRow("00002", "0000000200", "INV-A2", "20") +
       AppliedRow("00002", "0000000400", "INV-A3", "10") +
       "post x\nexpect 0\nput c SWTOPOST 1\nupdate c\nexpect 0\n";
  company.Text(s);
  // The ledger refuses a second payment naming the same cash book entry.
  company.Sql(
      "CREATE TRIGGER refuse BEFORE INSERT ON APTCR WHEN EXISTS (SELECT 1 FROM APTCR t WHERE "
      "CAST(t.TEXTNOTE AS TEXT) = CAST(NEW.TEXTNOTE AS TEXT)) BEGIN SELECT RAISE(ABORT, "
      "'refused'); END;");
  company.Text(Post("000001") + "expect 0\nexpect message 38018\nexpect message 37969\n");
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
  company.Sql("DROP TRIGGER refuse;");
  company.Text("open c QM0009\nput c BATCHID 000002\nread c\nput c SWTOPOST 1\nupdate c\n"
               "expect 0\n" + Post("000002") + "expect 0\nexpect message 37965\n");
  company.Text(
      Rows("QM0018", "", {"REFERENCE \"         301\"", "REFERENCE \"         302\""}) +
      Rows("QM0019", "", {"ARAPENTRY 1", "ARAPBATCH 2", "ARAPBATCH 2"}) +
      Rows("AP0031", "", {"CNTBTCH 1;AMTRMIT 15", "CNTBTCH 2;AMTRMIT 20", "CNTBTCH 2;AMTRMIT 10"}) +
      Rows("AP0033", "CNTBTCH = 2", {"CNTRMIT 1;IDINVC INV-A2", "CNTRMIT 2;IDINVC INV-A3"}) +
      Rows("AP0030", "CNTBTCH = 2", {"CNTENTR 2;AMTENTR 30"}));
}

}  // namespace refused_entry
}  // namespace qm::posting
