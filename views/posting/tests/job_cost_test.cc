// The job-cost documents and lines a posting run writes on the sample
// company, where Project and Job Costing is active: the charge and cost
// documents of job-related details (read back through the PM stand-ins),
// their posting after the commit, the rollback that takes them away, and a
// company without Project and Job Costing, whose run writes none.
//
// The job-cost splits are written as an import writes them (instance mode
// 1) after the batch was made through the batch views.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "batch_scripts.h"

namespace qm::posting {
namespace {

using testing::Batch;
using testing::Entry;
using testing::Quoted;
using testing::Rows;

// A row of a detail's job-cost split (contract C-1000, project P-100).
struct JobRow {
  std::string charge;  // CHARGECODE; "" for a cost row
  std::string category = "LABOR";
  std::string resource = "ENG";
  std::string quantity = "1";
  std::string cost = "0";  // EXTCOSTHM
  std::string bill = "0";  // BILLAMT and BILLAMTHM
  std::string bill_type = "2";
  std::string comments;
};

// The bank clears A/P and A/R through its own accounts; the views of a
// ledger entry with its applied documents, composed.
const std::string kEntryViews =
    std::string(testing::kBankClearsLedgers) + testing::kEntryViewsWithDocuments;

class JobCost : public testing::BatchPosting {
 protected:
  // The detail of entry `entry` (one detail each) becomes job related with
  // the split `rows` (QM0011 open as y, QM0015 as x, both in mode 1).
  static std::string SplitScript(int entry, const std::vector<JobRow>& rows) {
    char entry_no[8];
    std::snprintf(entry_no, sizeof entry_no, "%05d", entry);
    const std::string key =
        "put y BATCHID 000001\nput y ENTRYNO " + std::string(entry_no) + "\n";
    std::string s = key + "put y DETAILNO 0000000200\nread y\nexpect 0\nput y SWJOB 1\n"
                          "update y\nexpect 0\npost y\nexpect 0\n";
    int n = 0;
    for (const JobRow& r : rows) {
      char sub[8];
      std::snprintf(sub, sizeof sub, "%06d", ++n);
      s += "init x\nput x BATCHID 000001\nput x ENTRYNO " + std::string(entry_no) +
           "\nput x DETAILNO 0000000200\nput x SUBDETNO " + sub +
           "\nput x CONTRACT C-1000\nput x FMTCONTNO C-1000\nput x PROJECT P-100\n"
           "put x CATEGORY " + r.category + "\nput x RESOURCE " + Quoted(r.resource) +
           "\nput x CHARGECODE " + Quoted(r.charge) + "\nput x QUANTITY " + r.quantity +
           "\nput x EXTCOSTHM " + r.cost + "\nput x BILLAMT " + r.bill +
           "\nput x BILLAMTHM " + r.bill + "\nput x BILLTYPE " + r.bill_type +
           "\nput x TRACCTID 4000\nput x WPACCTID 5000\nput x COMMENTS " +
           Quoted(r.comments) + "\ninsert x\nexpect 0\n";
    }
    return s + "post x\nexpect 0\n";
  }

  // Batch 000001 of payment entries of 100 (their detail descriptions
  // "Site work 1" ...), one per split, each detail job related with its
  // split.
  void MakeJobBatch(const std::vector<std::vector<JobRow>>& splits) {
    Batch batch;
    for (std::size_t i = 0; i < splits.size(); ++i)
      batch.entries.push_back({.reference = "R" + std::to_string(i + 1),
                               .amount = "-100",
                               .description = "Site work " + std::to_string(i + 1),
                               .account = "5000"});
    Make(batch);
    std::string s = "open y QM0011\nput y 999999997 1\nopen x QM0015\nput x 999999997 1\n";
    for (std::size_t i = 0; i < splits.size(); ++i)
      s += SplitScript(static_cast<int>(i) + 1, splits[i]);
    Check(s);
  }
};

// Rows all with charge codes give one charge with a line per row and no
// cost document; rows without give only a cost document, its quantity and
// home-currency cost negated and a bill amount only for bill type 2; both
// kinds give one of each. With AUTOPOSTPM 1 every document is posted in
// Project and Job Costing after the commit. The posting journal holds each
// split row under its detail's journal line.
TEST_F(JobCost, ChargesAndCostsByTheRowsChargeCodes) {
  Check("open o QM0001\nread o\nput o AUTOPOSTPM 1\nupdate o\nexpect 0\npost o\n");
  MakeJobBatch({
      // Entry 1: charges only.
      {{.charge = "MILEAGE", .quantity = "2", .bill = "50", .comments = "Km to site"},
       {.charge = "MILEAGE", .quantity = "1", .bill = "0"}},
      // Entry 2: costs only; the second is not billable.
      {{.quantity = "3", .cost = "157.5", .bill = "285"},
       {.category = "EXPENSE", .resource = "", .quantity = "1.25", .cost = "12.34",
        .bill = "20", .bill_type = "1"}},
      // Entry 3: both kinds.
      {{.quantity = "4", .cost = "210", .bill = "380"},
       {.charge = "MILEAGE", .quantity = "5", .bill = "125"}},
  });
  Post("000001", "000001", "", "expect 0\nexpect message 37965\n");
  Check(Rows("PM0054", "",
             {"CHRGUNIQ 1;DOCNUM CH000001;REFERENCE R1;DESC \"Site work 1\";POSTSTAT 1;"
              "SETTING11 10;SETTING13 1",
              "CHRGUNIQ 2;DOCNUM CH000002;REFERENCE R3;DESC \"Site work 3\";POSTSTAT 1"}) +
        Rows("PM0055", "",
             {"CHRGUNIQ 1;LINENUM 1;CHARGECODE MILEAGE;CONTRACT C-1000;PROJECT P-100;"
              "BILLAMT 50;COMMENTS \"Km to site\";PROCESSCMD 10",
              "CHRGUNIQ 1;LINENUM 2;BILLAMT 0", "CHRGUNIQ 2;LINENUM 1;BILLAMT 125"}) +
        Rows("PM0420", "",
             {"CEUNIQ 1;DOCNUM CE000001;REFERENCE R2;POSTSTAT 1;SETTING19 10;SETTING21 1",
              "CEUNIQ 2;DOCNUM CE000002;REFERENCE R3;POSTSTAT 1"}) +
        Rows("PM0422", "",
             {"CEUNIQ 1;LINENUM 1;CATEGORY LABOR;RESOURCE ENG;QUANTITY -3;EXTCOSTHM -157.5;"
              "BILLTYPE 2;BILLAMTHM 285;CURRENCY CAD;DESC \"Site work 2\";WPACCTID 5000",
              "CEUNIQ 1;LINENUM 2;CATEGORY EXPENSE;QUANTITY -1.25;EXTCOSTHM -12.34;"
              "BILLTYPE 1;BILLAMTHM 0",
              "CEUNIQ 2;LINENUM 1;QUANTITY -4;EXTCOSTHM -210;BILLAMTHM 380"}) +
        // The posting journal takes every split row under its detail's line,
        // as the split holds it.
        Rows("QM0032", "",
             {"POSTENTRY 1;POSTDETAIL 1;POSTSUBDET 1;BATCHID 000001;ENTRYNO 00001;"
              "DOCNUMBER \"\";CHARGECODE MILEAGE;CONTRACT C-1000;FMTCONTNO C-1000;"
              "PROJECT P-100;CATEGORY LABOR;RESOURCE ENG;QUANTITY 2;BILLAMT 50;BILLAMTHM 50;"
              "COMMENTS \"Km to site\";TRACCTID 4000;WPACCTID 5000;BILLTYPE 2",
              "POSTENTRY 1;POSTSUBDET 2;QUANTITY 1;BILLAMT 0",
              "POSTENTRY 2;POSTSUBDET 1;ENTRYNO 00002;CHARGECODE \"\";QUANTITY 3;"
              "EXTCOSTHM 157.5;BILLAMTHM 285",
              "POSTENTRY 2;POSTSUBDET 2;CATEGORY EXPENSE;RESOURCE \"\";QUANTITY 1.25;"
              "EXTCOSTHM 12.34;BILLTYPE 1",
              "POSTENTRY 3;POSTSUBDET 1;ENTRYNO 00003;EXTCOSTHM 210",
              "POSTENTRY 3;POSTSUBDET 2;CHARGECODE MILEAGE;QUANTITY 5;BILLAMT 125"}) +
        Rows("QM0029", "", {"POSTENTRY 1;SWJOB 1", "POSTENTRY 2", "POSTENTRY 3"}));
}

// A run that rolls back takes the job-cost documents it wrote with it: the
// transaction header written after the entry's details fails (a storage
// trigger standing in for a failing write) and fails the run.
TEST_F(JobCost, ARollbackLeavesNoJobCostDocument) {
  MakeJobBatch({{{.charge = "MILEAGE", .bill = "10"}, {.cost = "52.5"}}});
  EXPECT_EQ(host::testing::RefuseWrites(company_.path(), "refuse", "QMTRHD", "BEFORE INSERT"), "");
  Post("000001", "000001", "", "expect error\n");
  EXPECT_EQ(host::testing::RemoveRefusal(company_.path(), "refuse", "QMTRHD"), "");
  Check(Rows("PM0054", "", {}) + Rows("PM0055", "", {}) + Rows("PM0420", "", {}) +
        Rows("PM0422", "", {}) + testing::kNothingPosted);
}

// Without Project and Job Costing the job-related detail posts as any other
// and no job-cost document or journal job-cost row is written.
TEST_F(JobCost, WithoutProjectAndJobCostingNoDocument) {
  MakeJobBatch({{{.charge = "MILEAGE", .bill = "10"}, {.cost = "52.5"}}});
  company_.Sql("UPDATE host_register SET active = 0 WHERE app_id = 'PM'");
  Post("000001", "000001", "", "expect 0\nexpect message 37965\n");
  Check(Rows("PM0054", "", {}) + Rows("PM0420", "", {}) + Rows("QM0032", "", {}) +
        Rows("QM0019", "", {"SWJOB 1;SRCEAMOUNT -100"}));
}

// A ledger view refusing a write refuses the entry and leaves nothing of
// its job-cost documents (storage triggers stand in for the refusals):
// entry 1's charge refused at its header, after its line was written
// (38018); entry 2's at its second line (38018); entry 3's cost line, after
// its charge was written (the cost writer posts no message of its own).
// The three go to error batch 000002; entry 4's charge and cost are written.
TEST_F(JobCost, ARefusedJobCostWriteRefusesItsEntryWhole) {
  const JobRow charge{.charge = "MILEAGE", .bill = "10"}, cost{.cost = "52.5"};
  JobRow refused_charge = charge, refused_cost = cost;
  refused_charge.comments = refused_cost.comments = "refuse";
  MakeJobBatch({{charge, cost}, {charge, refused_charge}, {charge, refused_cost}, {charge, cost}});
  // (x || '') LIKE: the stored bytes as text on SQLite, whose LIKE never
  // matches a BLOB; on the server they stay bytes, which LIKE takes.
  const std::string& path = company_.path();
  EXPECT_EQ(host::testing::RefuseWrites(path, "r1", "PMCHRGH", "BEFORE INSERT",
                                        R"((NEW."DESC" || '') LIKE 'Site work 1 %')"),
            "");
  EXPECT_EQ(host::testing::RefuseWrites(path, "r2", "PMCHRGD", "BEFORE INSERT",
                                        R"((NEW."COMMENTS" || '') LIKE 'refuse %')"),
            "");
  EXPECT_EQ(host::testing::RefuseWrites(path, "r3", "PMCED", "BEFORE INSERT",
                                        R"((NEW."COMMENTS" || '') LIKE 'refuse %')"),
            "");
  Post("000001", "000001", "",
       "expect 0\nexpect message 38018\nexpect message 38018\nexpect message 37970\n");
  Check(Rows("PM0054", "", {"REFERENCE R4"}) + Rows("PM0055", "", {"BILLAMT 10"}) +
        Rows("PM0420", "", {"REFERENCE R4"}) + Rows("PM0422", "", {"EXTCOSTHM -52.5"}) +
        Rows("QM0041", "",
             {"ENTRYNO 00001;ERRORNO 16;NEWBATCHID 000002", "ENTRYNO 00002;ERRORNO 16",
              "ENTRYNO 00003;ERRORNO 16"}) +
        Rows("QM0018", "", {"REFERENCE \"          R4\""}));
}

// The optional fields of the charge and cost documents: the entry header's
// values go onto each document's header and the detail's onto each of its
// lines, those that Project and Job Costing sets up at the document's
// location (PM0500; the others are left out). A header field the ledger
// already put with the new charge is updated, not inserted twice.
TEST_F(JobCost, OptionalFieldsAsProjectAndJobCostingSetsThemUp) {
  MakeJobBatch({{{.charge = "MILEAGE", .bill = "10"}, {.cost = "52.5"}}});
  std::string s = "open v QM0404\nput v 999999997 1\nopen w QM0403\nput w 999999997 1\n";
  for (const char* value : {"REGION WEST", "APPROVED 1"}) {
    const std::string v = value;
    s += "init v\nput v BATCHID 000001\nput v ENTRYNO 00001\nput v OPTFIELD " +
         v.substr(0, v.find(' ')) + "\nput v VALUE " + v.substr(v.find(' ') + 1) +
         "\ninsert v\nexpect 0\n";
  }
  for (const char* value : {"PROJAMT 25000", "RATE 2.25"}) {
    const std::string v = value;
    s += "init w\nput w BATCHID 000001\nput w ENTRYNO 00001\nput w DETAILNO 0000000200\n"
         "put w OPTFIELD " + v.substr(0, v.find(' ')) + "\nput w VALUE " +
         v.substr(v.find(' ') + 1) + "\ninsert w\nexpect 0\n";
  }
  s += "post v\nexpect 0\npost w\nexpect 0\nopen o PM0500\n";
  // Charge header 140, charge line 141, cost header 182, cost line 183.
  for (const char* setup : {"140 REGION", "141 PROJAMT", "182 REGION", "182 APPROVED",
                            "183 PROJAMT", "183 RATE"}) {
    const std::string v = setup;
    s += "init o\nput o LOCATION " + v.substr(0, 3) + "\nput o OPTFIELD " + v.substr(4) +
         "\ninsert o\nexpect 0\n";
  }
  // The charge the run writes is charge 1: the ledger put REGION with it.
  s += "open g PM0524\ninit g\nput g CHRGUNIQ 1\nput g OPTFIELD REGION\nput g VALUE NORTH\n"
       "insert g\nexpect 0\n";
  Check(s);
  Post("000001", "000001", "", "expect 0\nexpect message 37965\n");
  Check(Rows("PM0054", "", {"CHRGUNIQ 1"}) +
        Rows("PM0524", "", {"CHRGUNIQ 1;OPTFIELD REGION;VALUE WEST"}) +
        Rows("PM0523", "", {"CHRGUNIQ 1;LINENUM 1;OPTFIELD PROJAMT;VALUE 25000.000"}) +
        Rows("PM0421", "",
             {"CEUNIQ 1;OPTFIELD APPROVED;VALUE 1", "CEUNIQ 1;OPTFIELD REGION;VALUE WEST"}) +
        Rows("PM0423", "",
             {"CEUNIQ 1;LINENUM 1;OPTFIELD PROJAMT;VALUE 25000.000",
              "CEUNIQ 1;LINENUM 1;OPTFIELD RATE;VALUE 2.25"}));
}

// A ledger entry with one job-related applied document: an A/P payment of
// 113 of vendor 1000's IN-1000-01 (job lines of 800 and 330 due, AP0200) or
// an A/R receipt of 226 of customer 1100's INV-1100-01 (1500 and 760 due,
// AR0200).
struct LedgerCase {
  const char* name;
  bool receivable;
  const char* batch;
  const char* reference;
  const char* payer;
  const char* document;
  const char* other;  // the document the entry is saved applying
  const char* amount;
  const char* line;        // the applied-line view
  const char* job_lines;   // the adjustment-line view
  const char* split[2];    // the two shares of the job lines
  const char* mode = "0";  // ALLOCMODE
};
constexpr LedgerCase kPayment{"A/P payment", false, "000001", "501", "1000", "IN-1000-01",
                              "IN-1000-02", "113", "AP0033", "AP0034", {"80", "33"}};
constexpr LedgerCase kReceipt{"A/R receipt", true, "000002", "601", "1100", "INV-1100-01",
                              "INV-1100-02", "226", "AR0044", "AR0045", {"150", "76"}};

// The entry of case `c` in the next batch (its number c.batch). The entry
// is saved applying the case's other document (what the entry's own checks
// need); the applied document it posts is written as an import writes it,
// with `rows` after it.
class JobCostPayments : public JobCost {
 protected:
  void MakeEntry(const LedgerCase& c, const std::string& rows = "") {
    const std::string type = c.receivable ? "2" : "1";
    Check(kEntryViews + "put c BATCHID 000000\ninit c\nupdate c\nexpect 0\ninit h\n"
          "put h ENTRYTYPE " + type + "\nput h MISCCODE " + c.payer +
          " noverify\nput h REFERENCE " + c.reference + "\ninit d\nput d ALLOCMODE " + c.mode +
          "\n" +
          (c.receivable ? "put d SRCECODE RC\nput d DTLAMOUNT " : "put d SRCECODE PY\nput d CREDITAMT ") +
          c.amount + "\ninsert d\nexpect 0\ninit s\nput s IDCUST " + c.payer +
          "\nput s DOCNUMBER " + c.other + "\nput s APPLAMOUNT " + c.amount +
          "\ninsert s\nexpect 0\nupdate d\nexpect 0\ninsert h\nexpect 0\npost d\nexpect 0\n"
          "open x QM0012\nput x 999999997 1\ninit x\nput x BATCHID " + c.batch +
          "\nput x ENTRYNO 00001\nput x DETAILNO 0000000200\nput x DOCNUMBER " + c.document +
          "\nput x PAYNUMBER 1\nput x IDCUST " + c.payer + "\nput x ENTRYTYPE " + type +
          "\nput x APPLAMOUNT " + c.amount + "\nput x DISCOUNT 0\nput x SWJOB 1\ninsert x\n"
          "expect 0\npost x\nexpect 0\n" + rows + "put c SWTOPOST 1\nupdate c\nexpect 0\n");
  }
};

// Without a split in the cash book the ledger splits the applied line over
// the document's job lines: two job-cost lines, taken back into the cash
// book's split (QMBTPJSD) with the applied amount (PJCSDAMT) and into the
// posting journal's job-cost rows. Payments and receipts alike.
TEST_F(JobCostPayments, TheLedgersSplitIsTakenBack) {
  for (const LedgerCase& c : {kPayment, kReceipt}) {
    SCOPED_TRACE(c.name);
    MakeEntry(c);
    Post(c.batch, c.batch, "", "expect 0\nexpect message 37965\n");
    const std::string document = std::string("DOCNUMBER ") + c.document;
    const std::string of_batch = std::string("BATCHID = \"") + c.batch + "\"";
    Check(Rows(c.line, "", {std::string("IDINVC ") + c.document + ";AMTPAYM " + c.amount +
                                ";AMTPAYMJC " + c.amount}) +
          Rows(c.job_lines, "",
               {std::string("CNTSEQ 1;LINETYPE 51;CONTRACT C-1000;PROJECT P-100;"
                            "CATEGORY LABOR;RESOURCE ENG;DOCLINE 1;AMTPAYM ") + c.split[0],
                std::string("CNTSEQ 2;LINETYPE 51;DOCLINE 2;AMTPAYM ") + c.split[1]}) +
          Rows("QM0016", of_batch,
               {document + ";CONTRACT C-1000;FMTCONTNO C-1000;RESOURCE ENG;DOCLINE 1;"
                           "APPLAMOUNT " + c.split[0],
                document + ";DOCLINE 2;APPLAMOUNT " + c.split[1]}) +
          Rows("QM0012", of_batch + " AND DOCNUMBER = \"" + c.document + "\"",
               {std::string("PJCSDAMT ") + c.amount}) +
          Rows("QM0032", of_batch,
               {document + ";CONTRACT C-1000;APPLAMOUNT " + c.split[0],
                document + ";APPLAMOUNT " + c.split[1]}));
  }
}

// A Prepay payment of a job-related prepayment without a split in the cash
// book has no job-cost line to write: 38020, the payment refused (38018) and
// none written.
TEST_F(JobCostPayments, APrepayWithoutASplitIsRefused) {
  LedgerCase prepay = kPayment;
  prepay.document = "PP-1";
  prepay.other = "PP-1";
  prepay.mode = "1";
  MakeEntry(prepay);
  Post("000001", "000001", "",
       "expect error\nexpect message 38020\nexpect message 38018\n");
  Check(Rows("AP0031", "", {}) + Rows("AP0034", "", {}));
}

// The cash book's split of case `c`'s document as an import writes it: a
// LABOR/ENG row of `labor` on the document's line 1 and an EXPENSE row of
// `expense` on its line 2 (written with `mode`, a Prepay document's too);
// a job-related adjustment row of -5 (LABOR/ENG, cost class 1, line 1); and
// the job-cost transactions of C-1000/P-100/LABOR, each "number document
// resource source kind".
std::string CashBookSplit(const LedgerCase& c, const std::string& labor,
                          const std::string& expense,
                          std::initializer_list<const char*> transactions) {
  std::string rows = "open y QM0016\nput y 999999997 1\n";
  for (const std::string& r : {"000001 " + labor + " LABOR ENG 1",
                               "000002 " + expense + " EXPENSE \"\" 2"}) {
    std::istringstream in(r);
    std::string sub, amount, category, resource, line;
    in >> sub >> amount >> category >> resource >> line;
    rows += "init y\nput y BATCHID " + std::string(c.batch) +
            "\nput y ENTRYNO 00001\nput y DETAILNO 0000000200\n"
            "put y DOCNUMBER " + testing::Quoted(c.document) + "\nput y PAYNUMBER 1\n"
            "put y SUBDETNO " + sub +
            "\nput y APPLAMOUNT " + amount + "\nput y CONTRACT C-1000\nput y FMTCONTNO C-1000\n"
            "put y PROJECT P-100\nput y CATEGORY " + category + "\nput y RESOURCE " + resource +
            "\nput y DOCLINE " + line + "\ninsert y\nexpect 0\n";
  }
  rows += "post y\nexpect 0\nopen a QM0013\nput a 999999997 1\ninit a\nput a BATCHID " +
          std::string(c.batch) + "\nput a ENTRYNO 00001\nput a DETAILNO 0000000200\n"
          "put a DOCNUMBER " + testing::Quoted(c.document) + R"(
put a PAYNUMBER 1
put a SEQNO 1
put a DISTAMOUNT -5
put a ACCTID 5000
put a CONTRACT C-1000
put a PROJECT P-100
put a CATEGORY LABOR
put a RESOURCE ENG
put a COSTCLASS 1
put a DOCLINE 1
insert a
expect 0
post a
expect 0
open t PM0111
)";
  for (const char* t : transactions) {
    std::istringstream in(t);
    std::string number, document, resource, source, kind;
    in >> number >> document >> resource >> source >> kind;
    rows += "init t\nput t CONTRACT C-1000\nput t PROJECT P-100\nput t CATEGORY LABOR\n"
            "put t RESOURCE " + resource + "\nput t TRANSNBR " + number + "\nput t DOCNUM " +
            document + "\nput t SOURCE " + source + "\nput t TRANSKIND " + kind +
            "\ninsert t\nexpect 0\n";
  }
  return rows;
}

// The cash book's split gives the job-cost lines, and a job-related
// adjustment row a job-cost adjustment line numbered by the document's
// job-cost transaction: of two matching transactions the second. A
// payment's adjustment takes the transaction of the kind its sign names (a
// credit: 1) whatever its resource; a receipt's (type 81, with the row's
// cost class and document line too) one of its resource crediting it (kind
// 2), one of another resource or source not taken.
TEST_F(JobCostPayments, TheCashBooksSplitAndAdjustments) {
  struct Case {
    const LedgerCase& ledger;
    const char* amounts[2];
    std::initializer_list<const char*> transactions;
    std::string expects;
  } cases[] = {
      {kPayment, {"100", "13"},
       {"7 IN-1000-01 ENG 1 1", "8 IN-1000-01 ENG 1 1", "9 IN-1000-01 ENG 1 2",
        "10 IN-1000-02 ENG 1 1"},
       Rows("AP0033", "", {"IDINVC IN-1000-01;AMTPAYM 113;AMTPAYMJC 113"}) +
           Rows("AP0034", "",
                {"CNTSEQ 1;LINETYPE 51;CATEGORY LABOR;AMTPAYM 100;DOCLINE 1",
                 "CNTSEQ 2;LINETYPE 51;CATEGORY EXPENSE;AMTPAYM 13;DOCLINE 2",
                 "CNTSEQ 3;AMTDIST -5;IDACCT 5000;CATEGORY LABOR;TRANSNBR 8"})},
      {kReceipt, {"200", "26"},
       {"17 INV-1100-01 ENG 1 1", "19 INV-1100-01 ENG 1 2", "21 INV-1100-01 ENG 1 2",
        "22 INV-1100-01 SUPER 1 2", "23 INV-1100-01 ENG 2 2", "24 INV-1100-02 ENG 1 2"},
       Rows("AR0044", "", {"IDINVC INV-1100-01;AMTPAYM 226;AMTPAYMJC 226"}) +
           Rows("AR0045", "",
                {"CNTSEQ 1;LINETYPE 51;CATEGORY LABOR;RESOURCE ENG;AMTPAYM 200;DOCLINE 1",
                 "CNTSEQ 2;LINETYPE 51;CATEGORY EXPENSE;AMTPAYM 26;DOCLINE 2",
                 "CNTSEQ 3;LINETYPE 81;AMTDIST -5;IDACCT 5000;CONTRACT C-1000;"
                 "PROJECT P-100;CATEGORY LABOR;RESOURCE ENG;COSTCLASS 1;DOCLINE 1;"
                 "TRANSNBR 21"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ledger.name);
    MakeEntry(c.ledger, CashBookSplit(c.ledger, c.amounts[0], c.amounts[1], c.transactions));
    Post(c.ledger.batch, c.ledger.batch, "", "expect 0\nexpect message 37965\n");
    const std::string of_batch = std::string("BATCHID = \"") + c.ledger.batch + "\"";
    const std::vector<std::string> split = {std::string("APPLAMOUNT ") + c.amounts[0],
                                            std::string("APPLAMOUNT ") + c.amounts[1]};
    Check(c.expects + Rows("QM0016", of_batch, {split[0], split[1]}) +
          Rows("QM0032", of_batch, {split[0], split[1]}));
  }
}

// Contracts and projects with quotes and backslashes reach the job-cost
// transaction lookup quoted: the payment's job-cost adjustment line takes
// the transaction of its own contract and project, not that of the
// contract and project the backslashes dropped would name.
TEST_F(JobCostPayments, ContractsAndProjectsWithQuotesMatchOnlyThemselves) {
  MakeEntry(kPayment, CashBookSplit(kPayment, "100", "13",
                                    {"31 IN-1000-01 ENG 1 1", "32 IN-1000-01 ENG 1 1"}));
  // Contract and project as stored: blank-padded to 16, bound as bytes.
  const auto code = [](std::string text) {
    text.resize(16, ' ');
    return host::db::SqlBytes(text);
  };
  company_.Sql(R"(UPDATE "QMBTAD" SET "CONTRACT" = ?, "PROJECT" = ?)",
               {code(R"(C"\1000)"), code(R"(P\"100)")});
  company_.Sql(R"(UPDATE "PMTRAN" SET "CONTRACT" = ?, "PROJECT" = ? WHERE "TRANSNBR" = 31)",
               {code(R"(C"\1000)"), code(R"(P\"100)")});
  company_.Sql(R"(UPDATE "PMTRAN" SET "CONTRACT" = ?, "PROJECT" = ? WHERE "TRANSNBR" = 32)",
               {code(R"(C"1000)"), code(R"(P"100)")});
  Post("000001", "000001", "", "expect 0\nexpect message 37965\n");
  Check(Rows("AP0034", "",
             {"CNTSEQ 1;LINETYPE 51", "CNTSEQ 2;LINETYPE 51",
              "CNTSEQ 3;AMTDIST -5;CONTRACT " + Quoted("C\"\\1000") + ";PROJECT " +
                  Quoted("P\\\"100") + ";TRANSNBR 31"}));
}

// Prepay documents with the cash book's split: each split row gives a
// job-cost line without a document line, no job-cost adjustment line is
// written, and the document is marked job related. An A/P prepayment whose
// document number is blank sends every split row of its detail and payment
// number, whatever document they name. An A/R prepayment's line counts its
// job-cost lines as 1.
TEST_F(JobCostPayments, PrepayDocumentsWithTheCashBooksSplit) {
  LedgerCase payment = kPayment;
  payment.document = "\"\"";
  payment.other = "PP-1";
  payment.mode = "1";
  LedgerCase split = kPayment;
  split.document = "PP-9";
  struct Case {
    const char* name;
    LedgerCase entry, split;
    const char* amounts[2];
    const char* sql;  // run after the entry was made
    std::string expects;
  } cases[] = {
      {"A/P, blank document", payment, split, {"100", "13"}, "",
       Rows("AP0031", "", {"SWJOB 1;RMITTYPE 2"}) +
           Rows("AP0033", "", {"LINETYPE 57;IDPPAYDOC \"\";CNTJOBLINE 3;AMTPAYMJC 113"}) +
           Rows("AP0034", "",
                {"CNTSEQ 1;LINETYPE 51;CATEGORY LABOR;AMTPAYM 100;DOCLINE 0",
                 "CNTSEQ 2;LINETYPE 51;CATEGORY EXPENSE;AMTPAYM 13;DOCLINE 0"}) +
           Rows("QM0032", "BATCHID = \"000001\"",
                {"DOCNUMBER PP-9;APPLAMOUNT 100", "DOCNUMBER PP-9;APPLAMOUNT 13"})},
      {"A/R", kReceipt, kReceipt, {"200", "26"},
       "UPDATE \"QMBTDT\" SET \"ALLOCMODE\" = 1 WHERE (\"BATCHID\" || '') LIKE '000002%'",
       Rows("AR0042", "", {"SWJOB 1;RMITTYPE 2"}) +
           Rows("AR0044", "", {"IDPPAYDOC INV-1100-01;CNTJOBLINE 1;AMTPAYM 226"}) +
           Rows("AR0045", "",
                {"CNTSEQ 1;LINETYPE 51;CATEGORY LABOR;AMTPAYM 200;DOCLINE 0",
                 "CNTSEQ 2;LINETYPE 51;CATEGORY EXPENSE;AMTPAYM 26;DOCLINE 0"}) +
           Rows("QM0032", "BATCHID = \"000002\"", {"APPLAMOUNT 200", "APPLAMOUNT 26"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeEntry(c.entry, CashBookSplit(c.split, c.amounts[0], c.amounts[1], {}));
    if (*c.sql != '\0') company_.Sql(c.sql);
    Post(c.entry.batch, c.entry.batch, "", "expect 0\nexpect message 37965\n");
    Check(c.expects);
  }
}

}  // namespace
}  // namespace qm::posting
