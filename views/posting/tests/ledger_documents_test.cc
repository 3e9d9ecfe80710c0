// The ledger documents a posting run writes on the sample company: A/P
// payments from A/P entries, A/R receipts and refunds from A/R entries, and
// their batches, read back through the ledger stand-ins; the batch totals,
// the posting of the created batches after the commit and the refusals.
//
// The entries are made through the batch views; their applied documents are
// then written as an import writes them (instance mode 1), the rows the
// entry's own views checked against the vendor's open documents.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "views/posting/engine/batch_posting.h"
#include "batch_scripts.h"
#include "framework/standalone_slots.h"
#include "views/framework/handle_table.h"
#include "host/client/client.h"
#include "host/testing/company.h"
#include "views/posting/engine/ledger_dispatch.h"
#include "views/posting/engine/run_steps.h"
#include "sample_company.h"
#include "write_counts.h"

namespace qm::posting {
namespace {

struct Applied {
  std::string document;
  std::string amount;
  std::string discount = "0";
  // The amount of the stored row when it differs from the one the entry
  // applied while it was saved (empty: the same).
  std::string stored;
  std::string date;  // the stored row's DATEDOC; empty: none
  std::string type;  // the stored row's DOCTYPE; empty: none
};

struct ApEntry {
  std::string reference;
  std::vector<Applied> documents;
  // A/R entries (ENTRYTYPE 2): the customer in `vendor`, the amount
  // received (negative: a refund); 0 takes the documents' sum.
  bool receivable = false;
  // In cents (0: the documents' sum); an amount in the entry's currency.
  long cents = 0;
  // False: the documents are applied while the entry is saved but not
  // stored, so that the entry reaches posting without any.
  bool stored = true;
  std::string vendor = "1000";
  std::string mode;  // ALLOCMODE; empty: the line's own
  std::string currency;  // the entry's (BT2GLCURSR); empty: the bank's
  // The currency put without its check (noverify), as converted rows may
  // hold one that the entry view refuses to a user.
  bool currency_unchecked = false;
  bool blank_customer = false;  // the stored rows without IDCUST
  std::string applied;  // the detail's RCPTDESC (Apply Document); empty: none
};

// Cents as an amount text ("-41.73").
std::string Amount(long cents) {
  char text[32];
  std::snprintf(text, sizeof text, "%s%ld.%02ld", cents < 0 ? "-" : "", std::labs(cents) / 100,
                std::labs(cents) % 100);
  return text;
}

long Cents(const std::string& amount) { return std::lround(std::stod(amount) * 100); }

// The posting error of a run whose first entry was refused (kind 16) and
// copied into error batch 000002.
constexpr const char* kFirstEntryRefused = R"(open e QM0041
browse e ""
fetch e
expect e ENTRYNO 00001
expect e ERRORNO 16
expect e NEWBATCHID 000002
fetch e
expect error
)";

class LedgerDocuments : public ::testing::Test {
 protected:
  testing::SampleCompany company_;

  void SetUp() override {
    // The bank clears A/P and A/R through its own accounts; the vendor's
    // open documents.
    // USBANK's A/R clearing account takes other currencies than CAD.
    std::string s = "open b QM0003\n";
    for (const char* bank : {"TDBANK 1200", "USBANK 7900"})
      s += "put b BANKCODE " + std::string(bank, 6) + "\nread b\nput b SWCLRACCT 1\n"
           "put b ACCTARCLR " + std::string(bank + 7) + "\nput b ACCTAPCLR 2300\n"
           "update b\nexpect 0\n";
    s += "post b\nexpect 0\nopen ap AP0026\n";
    for (const char* doc : {"INV-A1", "INV-A2", "INV-A3", "INV-A4", "Q\"D"})
      s += std::string("init ap\nput ap IDVEND 1000\nput ap IDINVC ") + Quoted(doc) +
           "\nput ap CNTPAYM 1\nput ap SWPAID 0\nput ap AMTPYMRMTC 1000\ninsert ap\nexpect 0\n";
    // The customer's.
    s += "open ar AR0037\n";
    for (const char* doc : {"RC-1", "RC-2", "RC-3", "RU-1", "RU-2", "RU-3"})
      s += std::string("init ar\nput ar IDCUST ") + (doc[1] == 'U' ? "1200" : "1300") +
           "\nput ar IDINVC " + doc +
           "\nput ar CNTPAYM 1\nput ar SWPAID 0\nput ar AMTDUETC 1000\nput ar AMTPYMRMTC 1000"
           "\ninsert ar\nexpect 0\n";
    company_.Text(s);
  }

  static std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    return out + "\"";
  }

  // The number of the batch MakeBatch made last.
  std::string batch_ = "000000";

  // A new batch of A/P or A/R entries, ready to post (the next number).
  void MakeBatch(const std::vector<ApEntry>& entries, const std::string& bank = "") {
    char number[8];
    std::snprintf(number, sizeof number, "%06d", std::stoi(batch_) + 1);
    batch_ = number;
    std::string s = std::string(testing::kEntryViewsWithDocuments) + R"(put c BATCHID 000000
init c
)";
    if (!bank.empty()) s += "put c BANKCODE " + bank + "\n";
    s += "update c\nexpect 0\n";
    std::string rows = "open x QM0012\nput x 999999997 1\n";
    int entry = 0;
    for (const ApEntry& e : entries) {
      ++entry;
      char entry_no[8];
      std::snprintf(entry_no, sizeof entry_no, "%05d", entry);
      long total = e.cents;
      if (total == 0)
        for (const Applied& a : e.documents) total += Cents(a.amount);
      s += std::string("init h\nput h ENTRYTYPE ") + (e.receivable ? "2" : "1") +
           "\nput h MISCCODE " + e.vendor + " noverify\nput h REFERENCE " +
           (e.reference.empty() ? std::string("\" \" noverify") : Quoted(e.reference)) + "\n";
      if (!e.currency.empty())
        s += "put h BT2GLCURSR " + e.currency + (e.currency_unchecked ? " noverify\n" : "\n");
      s += "init d\n";
      if (!e.mode.empty()) s += "put d ALLOCMODE " + e.mode + "\n";
      if (!e.applied.empty()) s += "put d RCPTDESC " + Quoted(e.applied) + "\n";
      if (!e.receivable)
        s += "put d SRCECODE PY\nput d CREDITAMT " + Amount(total) + "\n";
      else if (total < 0)
        s += "put d SRCECODE PY\nput d CREDITAMT " + Amount(-total) + "\n";
      else
        s += "put d SRCECODE RC\nput d DTLAMOUNT " + Amount(total) + "\n";
      s += "insert d\nexpect 0\n";
      for (const Applied& a : e.documents) {
        s += "init s\nput s IDCUST " + e.vendor + "\nput s DOCNUMBER " + Quoted(a.document) +
             "\nput s APPLAMOUNT " + a.amount + "\ninsert s\nexpect 0\n";
        if (e.stored)
          rows += "init x\nput x BATCHID " + batch_ + "\nput x ENTRYNO " + std::string(entry_no) +
                "\nput x DETAILNO 0000000200\nput x DOCNUMBER " + Quoted(a.document) +
                "\nput x PAYNUMBER 1\nput x IDCUST " + (e.blank_customer ? "\"\"" : e.vendor) +
                (a.date.empty() ? "" : "\nput x DATEDOC " + a.date) +
                (a.type.empty() ? "" : "\nput x DOCTYPE " + a.type) +
                "\nput x ENTRYTYPE " + (e.receivable ? "2" : "1") + "\nput x APPLAMOUNT " + (a.stored.empty() ? a.amount : a.stored) +
                "\nput x DISCOUNT " +
                a.discount + "\ninsert x\nexpect 0\n";
      }
      s += "update d\nexpect 0\ninsert h\nexpect 0\npost d\nexpect 0\n";
    }
    company_.Text(s + rows + "post x\nexpect 0\nput c SWTOPOST 1\nupdate c\nexpect 0\n");
  }

  // Posts `batch` (empty: the batch MakeBatch made last).
  std::string Post(const std::string& expects, std::string batch = "") {
    if (batch.empty()) batch = batch_;
    return company_.Text("open p QM0095\nput p BATCHIDFR " + batch + "\nput p BATCHIDTO " +
                         batch + "\nprocess p\n" + expects);
  }
  void Check(const std::string& script) { company_.Text(script); }
};

// Select with three applied documents: one payment in a new payment batch,
// three applied lines, three posting-journal rows; the payment carries the
// cheque number, the note naming the entry and the drill-down link, and the
// batch counts it.
TEST_F(LedgerDocuments, ASelectPaymentWithThreeDocuments) {
  MakeBatch({{.reference = "123",
                .documents = {{"INV-A1", "10"}, {"INV-A2", "20", "1"}, {"Q\"D", "30"}}}});
  Post("expect 0\nexpect message 37965\n");
  Check(R"(open b AP0030
browse b ""
fetch b
expect b PAYMTYPE PY
expect b CNTBTCH 1
expect b CNTENTR 1
expect b AMTENTR 60
expect b BATCHSTAT 1
expect b SRCEAPPL QM
expect b IDBANK TDBANK
fetch b
expect error
open t AP0031
browse t ""
fetch t
expect t CNTENTR 1
expect t IDVEND 1000
expect t AMTRMIT 60
expect t IDRMIT 000000000123
expect t RMITTYPE 1
expect t IDINVCMTCH ""
expect t TEXTNOTE "Cash book batch 000001 entry 00001"
expect t SRCEAPPL QM
expect t DRILSRCTY 1
expect t DRILDWNLK 111100001
expect t OPERATION 2
fetch t
expect error
open l AP0033
browse l ""
fetch l
expect l CNTLINE 1
expect l IDINVC INV-A1
expect l AMTPAYM 10
expect l DOCTYPE 2
fetch l
expect l CNTLINE 2
expect l IDINVC INV-A2
expect l AMTDISC 1
fetch l
expect l IDINVC "Q\"D"
fetch l
expect error
open j QM0030
browse j ""
fetch j
expect j DOCNUMBER INV-A1
expect j APPLAMOUNT 10
fetch j
expect j DOCNUMBER INV-A2
expect j DISCOUNT 1
fetch j
expect j DOCNUMBER "Q\"D"
fetch j
expect error
open d QM0019
browse d ""
fetch d
expect d ARAPBATCH 1
expect d ARAPENTRY 1
)");
}

// Two A/P entries of one bank and currency share a payment batch; the batch
// counts and totals both. With AUTOPOSTAP 1 the batch is posted after the
// commit.
TEST_F(LedgerDocuments, TwoPaymentsShareABatchPostedAfterTheCommit) {
  Check("open o QM0001\nread o\nput o AUTOPOSTAP 1\nupdate o\nexpect 0\npost o\n");
  MakeBatch({{.reference = "201", .documents = {{"INV-A1", "15"}}},
               {.reference = "202", .documents = {{"INV-A2", "25"}}}});
  Post("expect 0\nexpect message 37965\n");
  Check(R"(open b AP0030
browse b ""
fetch b
expect b CNTENTR 2
expect b AMTENTR 40
expect b BATCHSTAT 3
fetch b
expect error
open t AP0031
browse t ""
fetch t
expect t CNTENTR 1
expect t AMTRMIT 15
fetch t
expect t CNTENTR 2
expect t AMTRMIT 25
)");
}

// Each A/P payment header is inserted once, already holding what the run
// gives it after its lines (cheque number, cleared, session, operation), and
// its batch counts and totals it as before.
TEST_F(LedgerDocuments, EachPaymentHeaderIsWrittenOnce) {
  MakeBatch({{.reference = "211", .documents = {{"INV-A1", "15"}, {"INV-A2", "5"}}},
             {.reference = "212", .documents = {{"INV-A3", "25"}}}});
  int status = -1;
  const testing::WriteCounts counts =
      testing::PostCountingWrites(company_.path(), batch_, {}, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ((counts.at({host::db::WriteKind::kInsert, "APTCR"})), 2);
  EXPECT_FALSE(counts.contains({host::db::WriteKind::kRewrite, "APTCR"}));
  Check(testing::Rows("AP0030", "", {"CNTBTCH 1;CNTENTR 2;AMTENTR 45"}) +
        testing::Rows("AP0031", "",
                      {"CNTENTR 1;AMTRMIT 20;AMTCOUNTD 20;IDRMIT 000000000211;SWPRINTED 0;"
                       "SWCHKCLRD 1;CODESESS ADM;OPERATION 2;SRCEAPPL QM;DRILSRCTY 1",
                       "CNTENTR 2;AMTRMIT 25;AMTCOUNTD 25;IDRMIT 000000000212;SWPRINTED 0;"
                       "SWCHKCLRD 1;CODESESS ADM;OPERATION 2;SRCEAPPL QM;DRILSRCTY 1"}));
}

// Each A/P payment and A/R receipt takes the entry header's optional fields
// (REGION and APPROVED on every entry) that its ledger's setup takes at the
// document's location, and none of the others, at every entry: a field left
// out once is left out for the rest of the run, a field taken is taken each
// time. What a run found left out does not outlast it: the second run, its
// setups changed, gives A/P the field the first left out, and A/R none of
// the entry's fields.
TEST_F(LedgerDocuments, EachDocumentTakesTheHeaderOptionalFieldsItsLedgerTakes) {
  const auto setup = [&](const char* view, const char* field, const char* op) {
    // One script's views by name: each setup step its own.
    const std::string v = std::string("s") + view + field + op;
    return "open " + v + " " + view + "\ninit " + v + "\nput " + v + " LOCATION 4\nput " + v +
           " OPTFIELD " + field +
           (std::string(op) == "delete" ? "\nread " + v + "\nexpect 0\ndelete " + v + "\nexpect 0\n"
                                        : "\ninsert " + v + "\nexpect 0\n");
  };
  const auto batch = [&](int first) {
    const std::string r = std::to_string(first);
    MakeBatch({{.reference = r + "1", .documents = {{"INV-A" + std::to_string(first / 10), "15"}}},
               {.reference = r + "2", .documents = {{"RC-" + std::to_string(first / 10), "40"}},
                .receivable = true, .vendor = "1300"},
               {.reference = r + "3", .documents = {{"INV-A" + std::to_string(first / 10 + 2), "25"}}},
               {.reference = r + "4", .documents = {{"RC-" + std::to_string(first / 10 + 1), "60"}},
                .receivable = true, .vendor = "1300"}});
    Post("expect 0\nexpect message 37965\n");
  };
  Check(setup("AP0500", "REGION", "insert") + setup("AR0500", "APPROVED", "insert"));
  batch(10);
  Check(testing::Rows("AP0406", "", {"OPTFIELD REGION;VALUE EAST", "OPTFIELD REGION;VALUE EAST"}) +
        testing::Rows("AR0406", "",
                      {"OPTFIELD APPROVED;VALUE 0", "OPTFIELD APPROVED;VALUE 0"}));
  Check(setup("AP0500", "REGION", "delete") + setup("AP0500", "APPROVED", "insert") +
        setup("AR0500", "APPROVED", "delete") + setup("AR0500", "DUEDATE", "insert"));
  batch(20);
  Check(testing::Rows("AP0406", "",
                      {"OPTFIELD REGION;VALUE EAST", "OPTFIELD REGION;VALUE EAST",
                       "OPTFIELD APPROVED;VALUE 0", "OPTFIELD APPROVED;VALUE 0"}) +
        testing::Rows("AR0406", "",
                      {"OPTFIELD APPROVED;VALUE 0", "OPTFIELD APPROVED;VALUE 0"}));
}

// The payment batch is set up at each entry but written only when that
// changed it: the second entry of a batch without deposit slips finds it set
// up already, so the batch is rewritten by the setup once and, after the
// batch loop, once with the count and total of all its payments; with
// deposit slips each entry's reference changes the description, which is
// written each time. Each applied document is marked
// posted once; its batch detail, which the marks leave as it was, is not
// rewritten.
TEST_F(LedgerDocuments, APaymentBatchAndDetailLeftUnchangedAreNotRewritten) {
  struct Case {
    bool deposit_slips;
    const char *first, *second;  // the documents paid
    int rewrites;
    const char* description;
  } cases[] = {{false, "INV-A1", "INV-A2", 2, "Office Supplies Ltd."},
               {true, "INV-A3", "INV-A4", 3, "Office Supplies Ltd. -          222"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deposit_slips);
    company_.Sql(R"(DELETE FROM "APBTA")");
    MakeBatch({{.reference = "221", .documents = {{c.first, "15"}}},
               {.reference = "222", .documents = {{c.second, "5"}}}});
    if (c.deposit_slips) company_.Sql(R"(UPDATE "QMBCTL" SET "SWPRINTDEP" = 1)");
    int status = -1;
    testing::WriteCounts counts =
        testing::PostCountingWrites(company_.path(), batch_, {}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ((counts[{host::db::WriteKind::kInsert, "APBTA"}]), 1);
    EXPECT_EQ((counts[{host::db::WriteKind::kRewrite, "APBTA"}]), c.rewrites);
    EXPECT_EQ((counts[{host::db::WriteKind::kRewrite, "QMBTSD"}]), 2);
    EXPECT_EQ((counts[{host::db::WriteKind::kRewrite, "QMBTDT"}]), 0);
    Check(testing::Rows("AP0030", "",
                        {std::string("CNTENTR 2;AMTENTR 20;SRCEAPPL QM;IDBANK TDBANK;BATCHDESC \"") +
                         c.description + "\""}) +
          testing::Rows("QM0012", "BATCHID = \"" + batch_ + "\"",
                        {std::string("SWPOSTED 1;DOCNUMBER ") + c.first,
                         std::string("SWPOSTED 1;DOCNUMBER ") + c.second}));
  }
}

// An A/P entry without applied documents is refused (38048, kind 16) and
// writes no payment; the other entry of the batch is paid.
TEST_F(LedgerDocuments, AnApEntryWithoutDocumentsIsRefused) {
  MakeBatch({{.reference = "301", .documents = {{"INV-A4", "8"}}, .stored = false},
               {.reference = "302", .documents = {{"INV-A3", "5"}}}});
  // The entry is refused (38048) and copied into an error batch (000002);
  // the other entry is paid.
  Post("expect 0\nexpect message 38048\nexpect message 37969\n");
  Check(std::string(kFirstEntryRefused) + R"(open t AP0031
browse t ""
fetch t
expect t IDRMIT 000000000302
fetch t
expect error
open b AP0030
browse b ""
fetch b
expect b CNTENTR 1
expect b AMTENTR 5
open h QM0010
put h BATCHID 000002
put h ENTRYNO 00001
read h
expect 0
expect h REFERENCE 301
)");
}

// The applied documents of a posted entry: with the bank keeping
// allocations (KEEPALLOC 1) each becomes a transaction applied document under
// the entry's transaction line; without (KEEPALLOC 0) none is written. Either
// way the batch's applied documents are marked posted.
TEST_F(LedgerDocuments, APostedEntryMarksItsDocumentsAndKeepsThemAsTheBankSays) {
  MakeBatch({{.reference = "401", .documents = {{"INV-A1", "10"}, {"INV-A2", "20", "1"}}}});
  Post("expect 0\nexpect message 37965\n");
  Check(R"(open b QM0003
put b BANKCODE TDBANK
read b
put b KEEPALLOC 0
update b
expect 0
post b
expect 0
)");
  MakeBatch({{.reference = "402", .documents = {{"INV-A3", "5"}}}});
  Post("expect 0\nexpect message 37965\n");
  Check(testing::Rows("QM0020", "",
                      {"REFERENCE \"         401\";DOCNUMBER INV-A1;PAYNUMBER 1;APPLAMOUNT 10;"
                       "DISCOUNT 0;CUSTID 1000",
                       "REFERENCE \"         401\";DOCNUMBER INV-A2;APPLAMOUNT 20;DISCOUNT 1"}) +
        testing::Rows("QM0012", "",
                      {"BATCHID 000001;DOCNUMBER INV-A1;SWPOSTED 1",
                       "BATCHID 000001;DOCNUMBER INV-A2;SWPOSTED 1",
                       "BATCHID 000002;DOCNUMBER INV-A3;SWPOSTED 1"}));
}

// An allocating entry refused (a blank reference) is copied into an error
// batch with its applied documents, and its own are marked posted; the
// corrected copy then posts with them.
TEST_F(LedgerDocuments, AnErrorBatchCopyKeepsTheAppliedDocuments) {
  MakeBatch({{.reference = "", .documents = {{"INV-A1", "10"}, {"INV-A2", "20", "1"}}}});
  Post("expect 0\nexpect message 37965\nexpect message 37969\n");
  Check(testing::Rows("QM0012", "",
                      {"BATCHID 000001;DOCNUMBER INV-A1;SWPOSTED 1",
                       "BATCHID 000001;DOCNUMBER INV-A2;SWPOSTED 1",
                       "BATCHID 000002;ENTRYNO 00001;DOCNUMBER INV-A1;PAYNUMBER 1;IDCUST 1000;"
                       "APPLAMOUNT 10;DISCOUNT 0;SWPOSTED 0",
                       "BATCHID 000002;ENTRYNO 00001;DOCNUMBER INV-A2;APPLAMOUNT 20;DISCOUNT 1;"
                       "SWPOSTED 0"}) +
        testing::Rows("QM0020", "", {}));
  // Corrected through the entry's composed views, as the entry screen does.
  Check(R"(open c QM0009
open h QM0010
open d QM0011
open s QM0012
compose c h
compose h c d - -
compose d h s - -
compose s d - -
put c BATCHID 000002
read c
expect 0
put h BATCHID 000002
put h ENTRYNO 00001
read h
expect 0
browse d ""
fetch d
expect 0
put h REFERENCE 403
update h
expect 0
put c SWTOPOST 1
update c
expect 0
)");
  Post("expect 0\nexpect message 37965\n", "000002");
  Check(testing::Rows("QM0020", "",
                      {"REFERENCE \"         403\";DOCNUMBER INV-A1;APPLAMOUNT 10",
                       "REFERENCE \"         403\";DOCNUMBER INV-A2;APPLAMOUNT 20;DISCOUNT 1"}) +
        testing::Rows("QM0012", "BATCHID = \"000002\"",
                      {"DOCNUMBER INV-A1;SWPOSTED 1", "DOCNUMBER INV-A2;SWPOSTED 1"}));
}

// A/R receipts: Select with two documents, a receipt line per document;
// Unapplied Cash, one line of type 5 with the line's amount. Both in one
// receipt batch of the bank.
TEST_F(LedgerDocuments, ReceiptsOfSelectAndUnappliedCashShareABatch) {
  MakeBatch({{.reference = "401",
              .documents = {{"RC-1", "40"}, {"RC-2", "60"}},
              .receivable = true,
              .vendor = "1300"},
             {.reference = "402", .receivable = true, .cents = 2500, .vendor = "1300", .mode = "2"}});
  Post("expect 0\nexpect message 37965\n");
  Check(R"(open b AR0041
browse b ""
fetch b
expect b CODEPYMTYP CA
expect b CNTENTR 2
expect b AMTENTR 125
expect b SRCEAPPL QM
fetch b
expect error
open r AR0042
browse r ""
fetch r
expect r CNTITEM 1
expect r IDCUST 1300
expect r RMITTYPE 1
expect r AMTRMIT 100
expect r TXTRMITREF "Cash book batch 000001 entry 00001"
expect r DRILDWNLK 111100001
fetch r
expect r CNTITEM 2
expect r RMITTYPE 3
expect r AMTRMIT 25
fetch r
expect error
open l AR0044
browse l ""
fetch l
expect l CNTITEM 1
expect l IDINVC RC-1
expect l AMTPAYM 40
fetch l
expect l IDINVC RC-2
fetch l
expect l CNTITEM 2
expect l TRANSTYPE 5
expect l AMTPAYM 25
fetch l
expect error
open j QM0030
browse j ""
fetch j
expect j DOCNUMBER RC-1
fetch j
expect j DOCNUMBER RC-2
fetch j
expect j ENTRYNO 00002
expect j DOCNUMBER ""
expect j APPLAMOUNT 0
fetch j
expect error
open d QM0019
browse d ""
fetch d
expect d ARAPBATCH 1
expect d ARAPENTRY 1
fetch d
expect d ARAPBATCH 1
expect d ARAPENTRY 2
)");
}

// A negative amount on an A/R entry is a refund in a refund batch: its
// description ends "(From QM)", its cheque number is the last nine digits
// of a twelve-digit reference.
TEST_F(LedgerDocuments, ANegativeReceiptIsARefundInARefundBatch) {
  MakeBatch({{.reference = "123456789012",
              .documents = {{"RC-3", "-30"}},
              .receivable = true,
              .vendor = "1300"}});
  Post("expect 0\nexpect message 37965\n");
  Check(R"qms(open b AR0140
browse b ""
fetch b
expect b CNTBTCH 1
expect b SRCEAPPL QM
open f AR0141
browse f ""
fetch f
expect f CNTITEM 1
expect f IDCUST 1300
expect f IDCHECK 456789012
expect f TEXTDESC "Maple Construction West(From QM)"
expect f IDREF 123456789012
expect f AMTRFND 30
open l AR0142
browse l ""
fetch l
expect l IDINVC RC-3
expect l AMTRFND 30
open a AR0041
browse a ""
fetch a
expect error
)qms");
}

// The totals check before the commit: in a multicurrency company it
// compares the entry counts only, so a payment whose documents (45) fall
// short of its line (50) posts; a batch that counts a payment twice (a
// storage trigger standing in for a faulty ledger) gives 38030; without
// multicurrency the amount is compared too (38031). A failing check rolls
// the whole run back: no payment, no payment batch, the batch still ready.
TEST_F(LedgerDocuments, TheTotalsCheckComparesTheCreatedBatches) {
  const std::string& path = company_.path();
  struct Case {
    const char* name;
    std::string document;
    std::function<void()> change;  // made to the company before the batch is posted
    const char* expects;
  } cases[] = {
      {"multicurrency: counts only", "INV-A1", nullptr, "expect 0\nexpect message 37965\n"},
      {"a batch counting twice", "INV-A2",
       [&] {
         EXPECT_EQ(host::testing::WriteOnWrites(
                       path, "twice", "APTCR", "AFTER INSERT",
                       R"(UPDATE "APBTA" SET "CNTENTR" = "CNTENTR" + 1 )"
                       R"(WHERE "PAYMTYPE" = NEW."BTCHTYPE" AND "CNTBTCH" = NEW."CNTBTCH")"),
                   "");
       },
       "expect error\nexpect message 38030\n"},
      {"amounts compared", "INV-A3",
       [&] {
         EXPECT_EQ(host::testing::RemoveRefusal(path, "twice", "APTCR"), "");
         company_.Sql("UPDATE host_company SET multicurrency = 0");
       },
       "expect error\nexpect message 38031\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeBatch({{.reference = std::string("50") + c.document.back(),
                .documents = {{c.document, "50", "0", "45"}}}});
    if (c.change) c.change();
    Post(c.expects);
  }
  // Only the first run's payment and batch are kept.
  Check(R"(open b AP0030
browse b ""
fetch b
expect b CNTBTCH 1
expect b CNTENTR 1
expect b AMTENTR 45
fetch b
expect error
open t AP0031
browse t ""
fetch t
expect t CNTBTCH 1
fetch t
expect error
open c QM0009
put c BATCHID 000002
read c
expect c SWTOPOST 1
put c BATCHID 000003
read c
expect c SWTOPOST 1
)");
}

// A ledger batch refusing its set-up (its update refused, a storage trigger
// standing in) fails the run (38023, after the entry's 38018): the run
// rolls back whole, leaving no payment batch, payment or line, and the cash
// book batch stays ready to post.
TEST_F(LedgerDocuments, ARefusedBatchSetUpFailsTheRun) {
  MakeBatch({{.reference = "941", .documents = {{"INV-A1", "10"}}},
             {.reference = "942", .documents = {{"INV-A2", "20"}}}});
  EXPECT_EQ(host::testing::RefuseWrites(company_.path(), "refuse", "APBTA", "BEFORE UPDATE"), "");
  Post("expect error\nexpect message 38023\nexpect message 38018\n");
  EXPECT_EQ(host::testing::RemoveRefusal(company_.path(), "refuse", "APBTA"), "");
  Check(testing::Rows("AP0030", "", {}) + testing::Rows("AP0031", "", {}) +
        testing::Rows("AP0033", "", {}) + testing::Rows("QM0018", "", {}) +
        testing::Rows("QM0009", "", {"BATCHID 000001;SWTOPOST 1;STATUS 0"}));
}

// After the commit the created batches are posted in the ledgers the
// options name. A ledger's post failing (A/P's posting view refusing)
// gives 38049 and stops there: the cash book batch stays posted, the run
// completes with errors, the payment batch stays ready to post and the
// receipt batch after it open, for the user to post in the ledgers. With
// AUTOPOSTAP 0 and AUTOPOSTAR 1 the receipt and refund batches only are
// posted.
TEST_F(LedgerDocuments, TheCreatedBatchesArePostedAsTheOptionsAsk) {
  company_.Register("AP0040", "AP", QM_REFUSING_PROCESS);
  Check("create AP0040\n");
  struct Case {
    const char* name;
    const char* options;  // AUTOPOSTAP, AUTOPOSTAR
    std::vector<ApEntry> entries;
    const char* expects;
    const char* states;  // of the ledger batches after the run
    bool with_errors;
  } cases[] = {
      {"A/P's post refused", "put o AUTOPOSTAP 1\nput o AUTOPOSTAR 1\n",
       {{.reference = "601", .documents = {{"INV-A1", "15"}}},
        {.reference = "602", .documents = {{"RC-1", "40"}}, .receivable = true, .vendor = "1300"}},
       "expect 0\nexpect message 38049\n",
       "open c QM0009\nput c BATCHID 000001\nread c\nexpect c STATUS 3\n"
       "open b AP0030\nput b PAYMTYPE PY\nput b CNTBTCH 1\nread b\nexpect b BATCHSTAT 7\n"
       "open r AR0041\nput r CODEPYMTYP CA\nput r CNTBTCH 1\nread r\nexpect r BATCHSTAT 1\n",
       true},
      {"A/R only", "put o AUTOPOSTAP 0\nput o AUTOPOSTAR 1\n",
       {{.reference = "611", .documents = {{"INV-A2", "15"}}},
        {.reference = "612", .documents = {{"RC-2", "40"}}, .receivable = true, .vendor = "1300"},
        {.reference = "613", .documents = {{"RC-3", "-30"}}, .receivable = true, .vendor = "1300"}},
       "expect 0\nexpect message 37965\n",
       "open b AP0030\nput b PAYMTYPE PY\nput b CNTBTCH 2\nread b\nexpect b BATCHSTAT 1\n"
       "open r AR0041\nput r CODEPYMTYP CA\nput r CNTBTCH 2\nread r\nexpect r BATCHSTAT 3\n"
       "open f AR0140\nput f CNTBTCH 1\nread f\nexpect f BATCHSTAT 3\n",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Check(std::string("open o QM0001\nread o\n") + c.options + "update o\nexpect 0\npost o\n");
    MakeBatch(c.entries);
    Post(c.expects);
    Check(c.states);
    const std::vector<std::string> log = company_.Log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().find("\tcompleted with errors\t") != std::string::npos, c.with_errors)
        << log.back();
    EXPECT_TRUE(company_.PostingLockFree());
  }
}

// A bank in another currency (USBANK, USD) takes receipts in two
// currencies into one receipt batch; a refund in CAD of two USD documents
// converts each document to CAD and the last line takes the difference, so
// that the lines sum to the detail amount. (The entry view refuses that CAD
// to a user, 35627, the customer's currency being USD: the refund's
// currency is put as converted rows may hold it.)
TEST_F(LedgerDocuments, AForeignBanksReceiptsShareABatchAndARefundSumsToItsLine) {
  MakeBatch({{.reference = "701", .documents = {{"RU-1", "40"}}, .receivable = true,
              .vendor = "1200"},
             {.reference = "702", .documents = {{"RC-1", "50"}}, .receivable = true,
              .vendor = "1300", .currency = "CAD"},
             {.reference = "703", .documents = {{"RU-2", "-10.01"}, {"RU-3", "-20.01"}},
              .receivable = true, .cents = -4173, .vendor = "1200", .currency = "CAD",
              .currency_unchecked = true}},
            "USBANK");
  Post("expect 0\nexpect message 37965\n");
  // The receipts: USD from the USD customer; the CAD customer's 50 CAD as
  // 35.97 USD at 1.39. The refund: 30.02 USD; its lines 10.01 and 20.01 USD
  // at 1.39 are 13.91 and 27.81 CAD, the last taking the 0.01 left to the
  // line's 41.73 CAD.
  Check(R"(open b AR0041
browse b ""
fetch b
expect b CNTENTR 2
expect b AMTENTR 75.97
expect b CODECURN USD
fetch b
expect error
open r AR0042
browse r ""
fetch r
expect r AMTRMIT 40
expect r RATEEXCHTC 1.39
fetch r
expect r AMTRMIT 35.97
expect r AMTRMITBC 50
fetch r
expect error
open f AR0141
browse f ""
fetch f
expect f AMTRFND 30.02
open l AR0142
browse l ""
fetch l
expect l IDINVC RU-2
expect l AMTRFND 13.91
fetch l
expect l IDINVC RU-3
expect l AMTRFND 27.82
fetch l
expect error
)");
}

// An entry refused inside its receipt (the ledger refusing its second
// applied line, a storage trigger standing in) leaves nothing of what its
// writers did: no receipt line, journal row, transaction, receipt batch or
// batch total; the next entry's receipt opens the receipt batch. The entry
// goes to error batch 000002, which, posted once the ledger takes the line,
// posts it once.
TEST_F(LedgerDocuments, AnEntryRefusedInsideItsReceiptLeavesNothingOfIt) {
  EXPECT_EQ(host::testing::RefuseWrites(company_.path(), "refuse", "ARTCP", "BEFORE INSERT",
                                        R"((NEW."IDINVC" || '') LIKE 'RC-2%')"),
            "");
  MakeBatch({{.reference = "801", .documents = {{"RC-1", "40"}, {"RC-2", "60"}},
              .receivable = true, .vendor = "1300"},
             {.reference = "802", .documents = {{"RC-3", "25"}}, .receivable = true,
              .vendor = "1300"}});
  Post("expect 0\nexpect message 38018\nexpect message 37969\n");
  Check(std::string(kFirstEntryRefused) + R"(open b AR0041
browse b ""
fetch b
expect b CNTBTCH 1
expect b CNTENTR 1
expect b AMTENTR 25
fetch b
expect error
open r AR0042
browse r ""
fetch r
expect r CNTITEM 1
expect r AMTRMIT 25
fetch r
expect error
open l AR0044
browse l ""
fetch l
expect l IDINVC RC-3
fetch l
expect error
open j QM0030
browse j ""
fetch j
expect j DOCNUMBER RC-3
fetch j
expect error
open t QM0018
browse t ""
fetch t
expect t REFERENCE "         802"
fetch t
expect error
)");
  // Posted from its error batch once the ledger takes the line: once, with
  // both lines.
  EXPECT_EQ(host::testing::RemoveRefusal(company_.path(), "refuse", "ARTCP"), "");
  Check("open c QM0009\nput c BATCHID 000002\nread c\nput c SWTOPOST 1\nupdate c\nexpect 0\n");
  batch_ = "000002";
  Post("expect 0\nexpect message 37965\n");
  Check(R"(open r AR0042
browse r ""
fetch r
fetch r
expect r CNTBTCH 2
expect r AMTRMIT 100
fetch r
expect error
open l AR0044
browse l ""
fetch l
fetch l
expect l IDINVC RC-1
fetch l
expect l IDINVC RC-2
fetch l
expect error
open t QM0018
browse t ""
fetch t
expect t REFERENCE "         801"
fetch t
expect t REFERENCE "         802"
fetch t
expect error
)");
}

// TDBANK, kept in the home currency, takes USD too (a multicurrency bank);
// vendor 1200 (USD) has an open document.
constexpr const char* kTdbankTakesUsd = R"(open k BK0001
put k BANK TDBANK
read k
put k MULTICUR 1
update k
expect 0
open r BK0002
init r
put r BANK TDBANK
put r CURN USD
put r RATETYPE SP
put r RNDACCT 7900
insert r
expect 0
open ap AP0026
init ap
put ap IDVEND 1200
put ap IDINVC IN-U1
put ap CNTPAYM 1
put ap SWPAID 0
put ap AMTPYMRMTC 1000
insert ap
expect 0
)";

// Payment batches are found by bank and currency: on a bank kept in the
// home currency that takes USD too, two CAD entries share a payment batch
// and a USD entry gets a second. A payment in the bank's home currency puts
// no rate block; the USD payment puts the vendor's and the entry's. Each
// adjustment row of an applied document gives one adjustment line.
TEST_F(LedgerDocuments, PaymentBatchesByBankAndCurrency) {
  Check(kTdbankTakesUsd);
  MakeBatch({{.reference = "901", .documents = {{"INV-A1", "15"}}},
             {.reference = "902", .documents = {{"INV-A2", "25"}}},
             {.reference = "903", .documents = {{"IN-U1", "30"}}, .vendor = "1200",
              .currency = "USD"}});
  std::string adjustments = "open a QM0013\nput a 999999997 1\n";
  for (const char* row : {"1 6100 2", "2 5000 -1"}) {
    const std::string r = row;
    adjustments += "init a\nput a BATCHID 000001\nput a ENTRYNO 00001\n"
                   "put a DETAILNO 0000000200\nput a DOCNUMBER INV-A1\nput a PAYNUMBER 1\n"
                   "put a SEQNO " + r.substr(0, 1) + "\nput a ACCTID " + r.substr(2, 4) +
                   "\nput a DISTAMOUNT " + r.substr(7) + "\ninsert a\nexpect 0\n";
  }
  Check(adjustments + "post a\nexpect 0\n");
  Post("expect 0\nexpect message 37965\n");
  Check(testing::Rows("AP0030", "",
                      {"CNTBTCH 1;CODECURN CAD;CNTENTR 2;AMTENTR 40",
                       "CNTBTCH 2;CODECURN USD;CNTENTR 1;AMTENTR 30"}) +
        testing::Rows("AP0031", "",
                      {"CNTBTCH 1;CNTENTR 1;IDRMIT 000000000901;SWRATETC 0;RATEEXCHTC 0;"
                       "SWRATEBC 0;RATEEXCHBC 0;RATETYPEBC \"\"",
                       "CNTBTCH 1;CNTENTR 2;IDRMIT 000000000902;SWRATETC 0;SWRATEBC 0",
                       "CNTBTCH 2;CNTENTR 1;IDVEND 1200;IDRMIT 000000000903;SWRATETC 1;"
                       "RATETYPETC SP;SWRATEBC 1;RATETYPEBC SP"}) +
        testing::Rows("AP0034", "",
                      {"CNTBTCH 1;CNTRMIT 1;IDACCT 6100;AMTDIST 2",
                       "CNTBTCH 1;CNTRMIT 1;IDACCT 5000;AMTDIST -1"}));
}

// Whether a batch holds adjustment rows is a question of each batch: in one
// run, a batch without any and then one with an adjustment row of its
// document, the second's payment gets its adjustment line.
TEST_F(LedgerDocuments, AdjustmentRowsAreLookedForInEachBatchOfARun) {
  MakeBatch({{.reference = "921", .documents = {{"INV-A1", "15"}}}});
  MakeBatch({{.reference = "922", .documents = {{"INV-A2", "25"}}}});
  Check("open a QM0013\nput a 999999997 1\ninit a\nput a BATCHID 000002\n"
        "put a ENTRYNO 00001\nput a DETAILNO 0000000200\nput a DOCNUMBER INV-A2\n"
        "put a PAYNUMBER 1\nput a SEQNO 1\nput a ACCTID 6100\nput a DISTAMOUNT 3\n"
        "insert a\nexpect 0\npost a\nexpect 0\n");
  Check("open p QM0095\nput p BATCHIDFR 000001\nput p BATCHIDTO 000002\n"
        "put p SWGETRANGE 1\nprocess p\n"
        "expect 0\n");
  Check(testing::Rows("AP0031", "",
                      {"CNTBTCH 1;CNTENTR 1;IDRMIT 000000000921",
                       "CNTBTCH 1;CNTENTR 2;IDRMIT 000000000922"}) +
        testing::Rows("AP0034", "", {"CNTBTCH 1;CNTRMIT 2;IDACCT 6100;AMTDIST 3"}));
}

// Document numbers with quotes and backslashes reach the ledger writers'
// filters quoted: each applied line of a Select payment takes its own
// document's adjustment row and no other's (Q"D, Q\"D and B\ are
// distinct only once a filter escapes them).
TEST_F(LedgerDocuments, DocumentNumbersWithQuotesAndBackslashesMatchOnlyThemselves) {
  const std::string documents[] = {"Q\"D", "Q\\\"D", "B\\"};
  std::string s = "open ap AP0026\n";
  for (const std::string& d : {documents[1], documents[2]})
    s += "init ap\nput ap IDVEND 1000\nput ap IDINVC " + Quoted(d) +
         "\nput ap CNTPAYM 1\nput ap SWPAID 0\nput ap AMTPYMRMTC 1000\ninsert ap\nexpect 0\n";
  Check(s);
  MakeBatch({{.reference = "931",
              .documents = {{documents[0], "10"}, {documents[1], "20"}, {documents[2], "30"}}}});
  std::string adjustments = "open a QM0013\nput a 999999997 1\n";
  for (int n = 0; n < 3; ++n)
    adjustments += "init a\nput a BATCHID 000001\nput a ENTRYNO 00001\n"
                   "put a DETAILNO 0000000200\nput a DOCNUMBER " + Quoted(documents[n]) +
                   "\nput a PAYNUMBER 1\nput a SEQNO 1\nput a ACCTID 6100\nput a DISTAMOUNT " +
                   std::to_string(n + 1) + "\ninsert a\nexpect 0\n";
  Check(adjustments + "post a\nexpect 0\n");
  Post("expect 0\nexpect message 37965\n");
  // The lines in the documents' key order: B\, Q"D, Q\"D.
  Check(testing::Rows("AP0033", "",
                      {"CNTLINE 1;AMTPAYM 30;IDINVC " + Quoted(documents[2]),
                       "CNTLINE 2;AMTPAYM 10;IDINVC " + Quoted(documents[0]),
                       "CNTLINE 3;AMTPAYM 20;IDINVC " + Quoted(documents[1])}) +
        testing::Rows("AP0034", "",
                      {"CNTLINE 1;AMTDIST 3", "CNTLINE 2;AMTDIST 1", "CNTLINE 3;AMTDIST 2"}));
}

// The machine's local date, YYYY-MM-DD.
std::string LocalDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

// Prepay: the payment's prepayment is the first applied document's, dated
// the document's date or, without one, the session date, its type the
// document's + 2. A Prepay receipt's line carries the document's type + 2
// in both its type fields.
TEST_F(LedgerDocuments, PrepaymentsTakeTheFirstDocument) {
  // A document without a date takes the machine's local date when the batch
  // is made; the payment is checked against it after the run.
  const std::string made_on = LocalDate();
  MakeBatch({{.reference = "911",
              .documents = {{"PP-1", "20"}, {"PP-2", "5"}},
              .mode = "1"},
             {.reference = "912",
              .documents = {{.document = "PP-3", .amount = "7", .date = "2026-02-16",
                             .type = "1"}},
              .mode = "1"},
             {.reference = "913",
              .documents = {{.document = "RC-1", .amount = "12", .type = "1"}},
              .receivable = true,
              .vendor = "1300"}});
  // The receipt is made a Prepay one as an import writes it.
  company_.Sql(R"(UPDATE "QMBTDT" SET "ALLOCMODE" = 1 WHERE ("ENTRYNO" || '') LIKE '00003%')");
  Post("expect 0\nexpect message 37965\n");
  const std::string today = LocalDate();
  // Made before midnight and posted after it, the document's date is either.
  if (today != made_on)
    GTEST_SKIP() << "test skipped because the batch was made on " << made_on << " and posted on " << today;
  Check(testing::Rows("AP0031", "",
                      {"CNTENTR 1;RMITTYPE 2;IDPPAYDOC PP-1;DOCTYPE 2;AMTPPAY 25;DATEPPAY " +
                           today,
                       "CNTENTR 2;RMITTYPE 2;IDPPAYDOC PP-3;DOCTYPE 3;DATEPPAY 2026-02-16"}) +
        testing::Rows("AP0033", "",
                      {"CNTRMIT 1;LINETYPE 57;IDPPAYDOC PP-1;DOCTYPE 2;DATEDOC " + today,
                       "CNTRMIT 2;LINETYPE 57;IDPPAYDOC PP-3;DOCTYPE 3;DATEDOC 2026-02-16"}) +
        testing::Rows("AR0042", "", {"RMITTYPE 2;DOCTYPE 3;IDINVCMTCH RC-1;IDMATCH \"\""}) +
        testing::Rows("AR0044", "", {"IDPPAYDOC RC-1;DOCTYPE 3;TRANSTYPE 3;AMTPAYM 12"}));
}

// Apply Document: the payment names the detail's document (RCPTDESC) as
// the one it matches; when the applied document has no customer (IDCUST)
// the match is left to the ledger: the marker put for it is blanked before
// the insert. No applied line is written.
TEST_F(LedgerDocuments, ApplyDocumentLeavesTheMatchToTheLedgerWithoutACustomer) {
  MakeBatch({{.reference = "921", .documents = {{"INV-A1", "10"}}, .mode = "3",
              .applied = "PY-77"},
             {.reference = "922", .documents = {{"INV-A2", "10"}}, .mode = "3",
              .blank_customer = true, .applied = "PY-78"}});
  Post("expect 0\nexpect message 37965\n");
  Check(testing::Rows("AP0031", "",
                      {"CNTENTR 1;RMITTYPE 3;DOCTYPE 1;IDINVCMTCH PY-77",
                       "CNTENTR 2;RMITTYPE 3;IDINVCMTCH \"\""}) +
        testing::Rows("AP0033", "", {}));
}

// A QM0095 instance of a session of this process on `company`, whose run
// state a test sets up and whose steps it calls.
struct PostingHere {
  std::unique_ptr<host::testing::SignedOn> on;
  host::client::View post;
  framework::Instance* in = nullptr;

  explicit PostingHere(const testing::SampleCompany& company)
      : on(host::testing::SignOnTo(company.path(), "ADMIN", /*durable=*/false)) {
    EXPECT_TRUE(on->client.Open("QM0095", &post).ok());
    in = framework::HandleFind(post.handle().instance);
  }
  std::vector<std::int32_t> Messages() {
    std::vector<std::int32_t> numbers;
    for (const auto& m : on->client.session().errors().messages()) numbers.push_back(m.number);
    on->client.session().errors().Clear();
    return numbers;
  }
};

// The created-batch table keeps every document a run wrote, however many:
// 1,001 charges, each recorded as the charge writer records it, are all
// posted in Project and Job Costing after the commit.
TEST(LedgerRunHere, EveryOneOf1001JobCostDocumentsIsPosted) {
  constexpr int kDocuments = 1001;
  const testing::SampleCompany company;
  PostingHere here(company);
  ASSERT_NE(here.in, nullptr);
  framework::Instance& in = *here.in;
  host::client::View charges;
  ASSERT_TRUE(here.on->client.Open("PM0054", &charges).ok());
  BatchRunOf(in).ledgers = LedgerRun{};
  for (int n = 1; n <= kDocuments; ++n) {
    ASSERT_TRUE(charges.Run(QM_OP_INIT).ok());
    ASSERT_TRUE(charges.Run(QM_OP_INSERT).ok());
    std::string document;
    ASSERT_TRUE(charges.Get("DOCNUM", &document).ok());
    document.resize(16, ' ');
    LedgerBatchRowAdd(in, {.kind = "PM  ", .number = n, .document = document, .transaction = 5});
  }
  RunState& st = RunStateOf(in);
  st = RunState{};
  st.post_type = 1;
  st.options.autopostpm = 1;
  EXPECT_EQ(SubledgerBatchesPost(in), 0);
  EXPECT_EQ(here.Messages(), std::vector<std::int32_t>{});
  int posted = 0;
  ASSERT_TRUE(charges.Browse("", true).ok());
  for (std::string state; charges.Run(QM_OP_FETCH).status == 0; ++posted) {
    ASSERT_TRUE(charges.Get("POSTSTAT", &state).ok());
    ASSERT_EQ(state, "1") << "document " << posted + 1;
  }
  EXPECT_EQ(posted, kDocuments);
}

// A run holds the ledger batches of 49 distinct keys: the entry that needs
// the 49th still gets a new batch; the one that needs a 50th is refused with
// 38050 and fails the run through the batch set-up (38023), and no batch is
// made for it.
TEST(LedgerRunHere, TheFiftiethLedgerBatchKeyFailsTheRun) {
  const testing::SampleCompany company;
  PostingHere here(company);
  ASSERT_NE(here.in, nullptr);
  framework::Instance& in = *here.in;
  ASSERT_EQ(framework::standalone::SubviewEnsureOpen(in, kAR0041), 0);
  struct Case {
    std::size_t held;  // keys the run holds already
    Status answer;
    std::vector<std::int32_t> messages;
  } cases[] = {{kLedgerKeyLimit - 1, 0, {}}, {kLedgerKeyLimit, 1000, {38050, 38023}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held);
    RunState& st = RunStateOf(in);
    st = RunState{};
    st.post_type = 1;
    LedgerRun& l = BatchRunOf(in).ledgers;
    l = LedgerRun{};
    for (std::size_t k = 0; k < c.held; ++k)
      l.keys.emplace_back("AR BANK" + std::to_string(k), std::to_string(900 + k));
    l.key = "AR NEWBANK";
    l.current_batch.assign(7, ' ');
    // An A/R receipt's batch (the entry and detail as read: no entry type).
    EXPECT_EQ(LedgerBatchSetUp(in, ViewRecord(), ViewRecord()), c.answer);
    EXPECT_EQ(here.Messages(), c.messages);
    EXPECT_EQ(st.run_failed, c.answer != 0);
    EXPECT_EQ(l.keys.size(), kLedgerKeyLimit);
    EXPECT_EQ(l.created.size(), c.answer == 0 ? 1u : 0u);
  }
}

TEST(RefundCheque, TheReferencesLastNineDigits) {
  struct Case {
    std::string reference, digits;
  } cases[] = {
      {"123456789012", "456789012"}, {"1234567890  ", "234567890"}, {"  12345", "12345"},
      {"123456789", "123456789"},
  };
  for (const Case& c : cases) EXPECT_EQ(RefundChequeDigits(c.reference), c.digits) << c.reference;
}

TEST(RefundDescription, EndsFromQmWithinSixty) {
  const std::string long_text(58, 'x');
  struct Case {
    std::string composed, description;
  } cases[] = {
      {"  Maple Construction  ", "Maple Construction(From QM)"},
      {"", "(From QM)"},
      {long_text, std::string(51, 'x') + "(From QM)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RefundDescription(c.composed), c.description) << c.composed;
    EXPECT_LE(RefundDescription(c.composed).size(), 60u);
  }
}

}  // namespace
}  // namespace qm::posting
