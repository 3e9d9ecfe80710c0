// Transfer batches through posting runs on the sample company with a third
// bank, CIBANK (CAD): the receiving banks' generated batches, their
// failure with the run, and their own posting.
#include <gtest/gtest.h>

#include <string>

#include "batch_scripts.h"

namespace qm::posting {
namespace {

using testing::Rows;

// Bank Services and cash book bank CIBANK, a copy of TDBANK.
constexpr const char* kThirdBank = R"(open k BK0001
put k BANK TDBANK
read k
put k BANK CIBANK
put k NAME "Second CAD account"
insert k
expect 0
open r BK0002
put r BANK CIBANK
put r CURN CAD
put r RATETYPE SP
put r RNDACCT 7900
insert r
expect 0
open b QM0003
put b PROCESSCMD 2
process b
init b
put b BANKCODE CIBANK
put b GLSOURCE BK
put b VDSOURCE VD
insert b
expect 0
post b
expect 0
)";

// A ready transfer batch of TDBANK: per entry its reference, receiving bank
// and the amount paid (one payment line to account 1030).
struct Transfer {
  std::string reference, to, amount;
};
std::string TransferBatch(std::initializer_list<Transfer> transfers) {
  std::string s =
      "open c QM0009\nopen h QM0010\nopen d QM0011\ncompose c h\ncompose h c d - -\n"
      "compose d h - - -\nput c BATCHID 000000\ninit c\nput c BATCHTYPE 1\nupdate c\n"
      "expect 0\n";
  for (const Transfer& t : transfers)
    s += "init h\nput h REFERENCE " + t.reference + "\nput h MISCCODE " + t.to +
         "\ninit d\nput d SRCECODE PY\nput d ACCTID 1030\nput d CREDITAMT " + t.amount +
         "\ninsert d\nexpect 0\ninsert h\nexpect 0\npost d\nexpect 0\n";
  return s + "put c SWTOPOST 1\nupdate c\nexpect 0\n";
}

// Transfers to USBANK, USBANK and CIBANK: a batch for USBANK with two
// entries and one for CIBANK, each of batch source 8, ready, described by
// 37976 with the paying batch, each line the paying line negated. A run
// failing after transfers leaves no generated batch; a later run posts the
// generated batches into the receiving banks.
TEST(TransferBatches, ATransferBatchGeneratesTheReceivingBanksBatches) {
  testing::SampleCompany company;
  company.Text(kThirdBank);
  company.Text(TransferBatch({{"T1", "USBANK", "500"}, {"T2", "USBANK", "20"},
                              {"T3", "CIBANK", "7"}}) +
               testing::PostScript("000001", "000001") + "expect 0\n");
  company.Text(Rows("QM0009", "BATCHID > \"000001\"",
                    {"BATCHID 000002;BANKCODE USBANK;BATCHTYPE 0;ENTRYTYPE 8;SWTOPOST 1;"
                     "ACTIVESW A;STATUS 0;CNTENTRY 2;TEXTDESC \"Transfer from batch 000001\"",
                     "BATCHID 000003;BANKCODE CIBANK;ENTRYTYPE 8;SWTOPOST 1;CNTENTRY 1"}) +
               Rows("QM0010", "BATCHID > \"000001\"",
                    {"BATCHID 000002;ENTRYNO 00001;REFERENCE T1;ENTRYTYPE 0;DATE 2026-03-02",
                     "BATCHID 000002;ENTRYNO 00002;REFERENCE T2",
                     "BATCHID 000003;ENTRYNO 00001;REFERENCE T3"}) +
               Rows("QM0011", "BATCHID > \"000001\"",
                    {"BATCHID 000002;ACCTID 1030;SRCECODE PY;DTLAMOUNT 500;SWCASH 0",
                     "BATCHID 000002;DTLAMOUNT 20", "BATCHID 000003;DTLAMOUNT 7"}));

  // A run that fails after a transfer (the second entry's total is not its
  // line's: 38027) leaves no generated batch and numbers none.
  company.Text(TransferBatch({{"F1", "USBANK", "5"}, {"F2", "CIBANK", "6"}}) +
               "put h ENTRYNO 00002\nread h\nput h TOTAMOUNT -9 noverify\nupdate h\n"
               "expect 0\n" + testing::PostScript("000004", "000004") +
               "expect 1000\nexpect message 38027\n");
  company.Text(Rows("QM0009", "BATCHID > \"000004\"", {}));

  // The generated batches posted into their banks.
  company.Text(testing::PostScript("000002", "000003",
                                   "put p SWGETRANGE 1\nput p BATCHIDFR 000002\n"
                                   "put p BATCHIDTO 000003\n") + "expect 0\n" +
               Rows("QM0018", "BANKCODE = \"USBANK\"",
                    {"REFERENCE \"          T1\";SRCEAMOUNT 500;BANKAMOUNT 359.71;BATCHID 000002",
                     "REFERENCE \"          T2\";SRCEAMOUNT 20"}));
  company.Text(Rows("QM0018", "BANKCODE = \"CIBANK\"", {"REFERENCE \"          T3\""}));
}

// A transfer entry's header and line optional fields go with it into the
// generated entry (values changed from the sample's defaults); the entry
// check leaves a transfer line's account to the receiving bank's line.
TEST(TransferBatches, TheGeneratedEntryTakesTheOptionalFieldsAndNoAccountCheck) {
  testing::SampleCompany company;
  company.Text(TransferBatch({{"T1", "USBANK", "500"}}) + R"(
open hv QM0404
put hv 999999997 1
init hv
put hv BATCHID 000001
put hv ENTRYNO 00001
put hv OPTFIELD REGION
put hv VALUE WEST
insert hv
expect 0
post hv
expect 0
open dv QM0403
put dv 999999997 1
init dv
put dv BATCHID 000001
put dv ENTRYNO 00001
put dv DETAILNO 0000000200
put dv OPTFIELD RATE
put dv VALUE 2.25
insert dv
expect 0
post dv
expect 0
)");
  company.Text(testing::PostScript("000001", "000001") + "expect 0\nexpect message 37965\n" +
               Rows("QM0404", "BATCHID = \"000002\"",
                    {"ENTRYNO 00001;OPTFIELD APPROVED", "ENTRYNO 00001;OPTFIELD REGION;VALUE WEST"}) +
               Rows("QM0403", "BATCHID = \"000002\"",
                    {"ENTRYNO 00001;OPTFIELD RATE;VALUE 2.25"}));

  // A line account missing from the G/L: the entry is not refused (no
  // posting-error row, no error batch); the receiving bank's line refuses
  // the account and the run fails whole.
  company.Text(TransferBatch({{"T2", "USBANK", "5"}}));
  std::string gone = "9999";
  gone.resize(45, ' ');
  company.Sql(R"(UPDATE "QMBTDT" SET "ACCTID" = ? WHERE "BATCHID" = ?)",
              {host::db::SqlBytes(gone), host::db::SqlBytes("000003")});
  company.Text(testing::PostScript("000003", "000003") +
               "expect 1000\nexpect message 37313\nexpect message 38005\n" +
               Rows("QM0041", "", {}) + Rows("QM0009", "BATCHID > \"000003\"", {}));
}

}  // namespace
}  // namespace qm::posting
