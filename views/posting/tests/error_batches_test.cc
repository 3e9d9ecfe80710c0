// Error batches through posting runs on the sample company: the entries a
// run refused, copied into a batch of their own that can be corrected and
// posted.
#include <gtest/gtest.h>

#include <string>

#include "batch_scripts.h"

namespace qm::posting {
namespace {

using testing::Rows;

// A ready batch of `bank` with one receipt line per entry; an entry's
// `extra` lines go onto its header before it is saved.
struct Receipt {
  std::string reference, amount, extra;
};
std::string ReceiptBatch(const std::string& bank, std::initializer_list<Receipt> receipts) {
  std::string s =
      "open c QM0009\nopen h QM0010\nopen d QM0011\ncompose c h\ncompose h c d - -\n"
      "compose d h - - -\nput c BATCHID 000000\ninit c\nput c BANKCODE " + bank +
      "\nupdate c\nexpect 0\n";
  for (const Receipt& r : receipts)
    s += "init h\n" +
         (r.reference.empty() ? std::string("put h REFERENCE \" \" noverify\n")
                              : "put h REFERENCE " + r.reference + "\n") +
         r.extra + "init d\nput d SRCECODE RC\nput d ACCTID 4000\nput d DTLAMOUNT " + r.amount +
         "\ninsert d\nexpect 0\ninsert h\nexpect 0\npost d\nexpect 0\n";
  return s + "put c SWTOPOST 1\nupdate c\nexpect 0\n";
}

std::string Bank(const std::string& bank, int inactive) {
  return "open k BK0001\nput k BANK " + bank + "\nread k\nput k INACTIVE " +
         std::to_string(inactive) + "\nupdate k\nexpect 0\n";
}

// Two entries refused for their blank references: one error batch of the
// bank with entries 00001 and 00002, their lines and card number,
// open and not ready, described by 37957; the rows name it; the refused
// entries stay in their batch, marked posted.
TEST(ErrorBatches, TheRefusedEntriesOfABatchGoIntoOneErrorBatch) {
  testing::SampleCompany company;
  company.Text(ReceiptBatch("TDBANK",
                            {{"", "20",
                              "put h MISCCODE 1000 noverify\n"
                              "put h XCCNUMBER 4111111111111111\n"},
                             {"OK1", "30", ""},
                             {"", "40", ""}}) +
               testing::PostScript("000001", "000001") +
               "expect 0\nexpect message 37965\nexpect message 37970\n");
  company.Text(Rows("QM0009", "BATCHID = \"000002\"",
                    {"BANKCODE TDBANK;STATUS 0;SWTOPOST 0;ACTIVESW A;CNTENTRY 2;NEXTENTRY 3;"
                     "BATCHTYPE 0;TEXTDESC \"Errors 000002, posting      1\""}) +
               Rows("QM0010", "BATCHID = \"000002\"",
                    {"ENTRYNO 00001;TOTAMOUNT 20;SWPOSTED 0;MISCCODE 1000;"
                     "XCCNUMBER 4111111111111111",
                     "ENTRYNO 00002;TOTAMOUNT 40;SWPOSTED 0"}) +
               Rows("QM0011", "BATCHID = \"000002\"",
                    {"ENTRYNO 00001;ACCTID 4000;DTLAMOUNT 20", "ENTRYNO 00002;DTLAMOUNT 40"}));
  company.Text(Rows("QM0041", "",
                    {"ENTRYNO 00001;NEWBATCHID 000002", "ENTRYNO 00003;NEWBATCHID 000002"}) +
               Rows("QM0010", "BATCHID = \"000001\"",
                    {"SWPOSTED 1", "SWPOSTED 1", "SWPOSTED 1"}));
}

// A refused entry with a payee row, header and line optional fields (one
// of each changed from its default) and a job-cost line: the error entry
// takes each of them as they were; the source keeps its own.
TEST(ErrorBatches, ARefusedEntryTakesItsPayeeOptionalFieldsAndJobLines) {
  testing::SampleCompany company;
  company.Text(R"(open c QM0009
open h QM0010
open d QM0011
open v QM0404
open m QM0014
open o QM0403
compose c h
compose h c d m v
compose d h - - o
compose v h
compose m h
compose o d
put c BATCHID 000000
init c
update c
expect 0
init h
put h REFERENCE " " noverify
put h MISCCODE 1000 noverify
init d
put d SRCECODE PY
put d ACCTID 5000
put d CREDITAMT 20
insert d
expect 0
init m
put m NAME "Acme Supplies"
insert m
expect 0
insert h
expect 0
post d
expect 0
put c SWTOPOST 1
update c
expect 0
open hv QM0404
put hv 999999997 1
put hv BATCHID 000001
put hv ENTRYNO 00001
put hv OPTFIELD REGION
read hv
expect 0
put hv VALUE WEST
update hv
expect 0
post hv
expect 0
open dv QM0403
put dv 999999997 1
put dv BATCHID 000001
put dv ENTRYNO 00001
put dv DETAILNO 0000000200
put dv OPTFIELD RATE
read dv
expect 0
put dv VALUE 2.25
update dv
expect 0
post dv
expect 0
open y QM0011
put y 999999997 1
put y BATCHID 000001
put y ENTRYNO 00001
put y DETAILNO 0000000200
read y
expect 0
put y SWJOB 1
update y
expect 0
post y
expect 0
open j QM0015
put j 999999997 1
init j
put j BATCHID 000001
put j ENTRYNO 00001
put j DETAILNO 0000000200
put j SUBDETNO 000001
put j CONTRACT C-1000
put j FMTCONTNO C-1000
put j PROJECT P-100
put j CATEGORY LABOR
put j RESOURCE ENG
put j QUANTITY 1
put j EXTCOSTHM 20
put j TRACCTID 4000
put j WPACCTID 5000
insert j
expect 0
post j
expect 0
)" + testing::PostScript("000001", "000001") + "expect 0\nexpect message 37969\n");
  company.Text(Rows("QM0014", "",
                    {"BATCHID 000001;ENTRYNO 00001;MISCCODE 1000",
                     "BATCHID 000002;ENTRYNO 00001;MISCCODE 1000;NAME \"Office Supplies Ltd.\""}) +
               Rows("QM0404", "BATCHID = \"000002\"",
                    {"OPTFIELD APPROVED;VALUE 0", "OPTFIELD REGION;VALUE WEST"}) +
               Rows("QM0403", "",
                    {"BATCHID 000001;OPTFIELD RATE;VALUE 2.25",
                     "BATCHID 000002;ENTRYNO 00001;DETAILNO 0000000200;OPTFIELD RATE;"
                     "VALUE 2.25"}) +
               Rows("QM0011", "BATCHID = \"000002\"", {"SWJOB 1;CREDITAMT 20"}) +
               Rows("QM0015", "",
                    {"BATCHID 000001",
                     "BATCHID 000002;ENTRYNO 00001;DETAILNO 0000000200;SUBDETNO 000001;"
                     "CONTRACT C-1000;PROJECT P-100;CATEGORY LABOR;RESOURCE ENG;QUANTITY 1;"
                     "EXTCOSTHM 20"}));
}

// A run with a batch refused whole (its bank inactive), a batch with one
// refused entry and a batch skipped with 37988: the first error batch holds
// every entry of its batch, the second only the refused entry, and 37988
// stays on the list. Corrected and posted, every refused entry has one
// transaction and no accepted entry a second one.
TEST(ErrorBatches, EachRowCopiesItsOwnEntriesAndTheRunsMessagesStay) {
  testing::SampleCompany company;
  company.Text(ReceiptBatch("USBANK", {{"U1", "10", ""}, {"U2", "11", ""}}));
  company.Text(ReceiptBatch("TDBANK", {{"", "20", ""}, {"T2", "21", ""}, {"T3", "22", ""}}));
  company.Text(ReceiptBatch("TDBANK", {{"S1", "30", ""}}) + Bank("USBANK", 1));
  // Only printed batches post: 000003 is not.
  company.Text(
      "open o QM0001\nread o\nput o FRCBTCHLST 1\nupdate o\nexpect 0\npost o\nexpect 0\n"
      "open c QM0009\nput c 999999997 10\nput c BATCHID 000002\nread c\nput c STATUS 1\n"
      "update c\nexpect 0\n" +
      testing::PostScript("000001", "000003", "put p SWGETRANGE 1\nput p BATCHIDFR 000001\n"
                                              "put p BATCHIDTO 000003\n") +
      "expect 0\nexpect message 37988 \"Batch 000003 must be printed before it is posted.\"\n");
  company.Text(Rows("QM0010", "BATCHID >= \"000004\"",
                    {"BATCHID 000004;ENTRYNO 00001;REFERENCE U1",
                     "BATCHID 000004;ENTRYNO 00002;REFERENCE U2",
                     "BATCHID 000005;ENTRYNO 00001;TOTAMOUNT 20"}) +
               Rows("QM0009", "BATCHID >= \"000004\"",
                    {"BANKCODE USBANK;CNTENTRY 2", "BANKCODE TDBANK;CNTENTRY 1"}));

  company.Text(Bank("USBANK", 0) +
               "open o QM0001\nread o\nput o FRCBTCHLST 0\nupdate o\nexpect 0\npost o\n"
               "open h QM0010\nput h BATCHID 000005\nput h ENTRYNO 00001\nread h\n"
               "put h REFERENCE T1\nupdate h\nexpect 0\n"
               "open c QM0009\nput c BATCHID 000004\nread c\nput c SWTOPOST 1\nupdate c\n"
               "expect 0\nput c BATCHID 000005\nread c\nput c SWTOPOST 1\nupdate c\nexpect 0\n" +
               testing::PostScript("000004", "000005", "put p SWGETRANGE 1\nput p BATCHIDFR 000004\n"
                                                       "put p BATCHIDTO 000005\n") +
               "expect 0\nexpect message 37966\n");
  company.Text(Rows("QM0018", "BANKCODE = \"TDBANK\"",
                    {"REFERENCE \"          T1\";SRCEAMOUNT 20;BATCHID 000005",
                     "REFERENCE \"          T2\"", "REFERENCE \"          T3\""}));
  company.Text(Rows("QM0018", "BANKCODE = \"USBANK\"",
                    {"REFERENCE \"          U1\";BATCHID 000004", "REFERENCE \"          U2\""}));
}

}  // namespace
}  // namespace qm::posting
