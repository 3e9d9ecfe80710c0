// Retrieval on request (QM0063) through the runtime on the sample company:
// posted payables payment batches and receivables receipt and refund
// batches of the stand-ins, with their Bank Services lines, brought into
// cash book batches; what cannot come in is listed in the audit (QM0053).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "host/db/database.h"
#include "host/db/query.h"
#include "host/meter/scripted_meter.h"
#include "host/testing/company.h"
#include "host/testing/killed_writer.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"
#include "outcomes.h"
#include "sample_company.h"

namespace qm::transactions::retrieval_cases {
namespace {

using host::testing::Shell;
using host::testing::ShellQuote;

using outcomes::Done;
using outcomes::Posted;

// One field put: name and text.
using Puts = std::vector<std::pair<std::string, std::string>>;

// The sample company, with the rows the cases need.
class RetrievalCompany : public testing::SampleCompany {
 public:
  RetrievalCompany() : SampleCompany("qm-retrieval") {}
  // Inserts one row of `roto` with the fields put (no verification).
  void Insert(const std::string& roto, const Puts& puts, bool update = false) const {
    Seeder(*this).Insert(roto, puts, update);
  }
  // Rows inserted through one signed-on session.
  class Seeder {
   public:
    explicit Seeder(const RetrievalCompany& company) : on_(company.SignOn()) {}
    void Insert(const std::string& roto, const Puts& puts, bool update = false) {
      host::client::View& v = views_[roto];
      if (!v.is_open()) ASSERT_TRUE(Done(on_->client.Open(roto, &v)));
      ASSERT_TRUE(Done(v.Run(QM_OP_INIT))) << roto;
      for (const auto& [field, text] : puts)
        ASSERT_TRUE(Done(v.Put(field, text, false))) << field;
      ASSERT_TRUE(Done(v.Run(update ? QM_OP_UPDATE : QM_OP_INSERT))) << roto;
    }
    // Writes what a revisioned view of `roto` keeps pending.
    void Post(const std::string& roto) {
      ASSERT_TRUE(Done(views_.at(roto).Run(QM_OP_POST))) << roto;
    }

   private:
    std::unique_ptr<host::testing::SignedOn> on_;
    std::map<std::string, host::client::View> views_;
  };
  // A posted A/P payment batch `batch` of `bank` from application `app`
  // with one payment per vendor, each with its Bank Services line (serial
  // 100 + entry) unless `without_line` names the entry; the line of entry
  // `unknown_rate` names a rate type that does not exist.
  void PaymentBatch(int batch, const std::string& bank, const std::vector<std::string>& amounts,
                    const std::string& app = "AP", int without_line = 0,
                    int unknown_rate = 0) const {
    const std::string n = std::to_string(batch);
    Seeder seed(*this);
    seed.Insert("AP0030", {{"PAYMTYPE", "PY"}, {"CNTBTCH", n}, {"IDBANK", bank}, {"BATCHSTAT", "3"},
                      {"SRCEAPPL", app}, {"CODECURN", "CAD"}, {"DATEBTCH", "2026-03-01"}},
           true);
    for (std::size_t i = 0; i < amounts.size(); ++i) {
      const std::string e = std::to_string(i + 1), vendor = "V" + e;
      seed.Insert("AP0031", {{"BTCHTYPE", "PY"}, {"CNTBTCH", n}, {"CNTENTR", e}, {"IDRMIT", "CHQ" + e},
                        {"IDVEND", vendor}, {"DOCNBR", "PY" + n + "-" + e},
                        {"DATERMIT", "2026-03-01"}, {"AMTRMIT", amounts[i]}});
      if (static_cast<int>(i + 1) == without_line) continue;
      seed.Insert("BK0840", {{"BANK", bank}, {"SERIAL", std::to_string(batch * 1000 + i + 1)},
                        {"LINE", "1"}, {"SRCEAPP", "AP"}, {"STATUS", "3"},
                        {"REFERENCE", "CHQ" + e}, {"IDREMIT", "CHQ" + e}, {"PAYORID", vendor},
                        {"SRCEDOCNUM", "PY" + n + "-" + e}, {"DATEREMIT", "2026-03-01"},
                        {"SRCEAMT", amounts[i]}, {"TEXTPAYOR", "Vendor " + e},
                        {"TEXTDESC", "Payment " + e},
                        {"RATETYPE", static_cast<int>(i + 1) == unknown_rate ? "ZZ" : "SP"},
                        {"SRCECURN", "CAD"},
                        {"RATE", "1"}});
    }
  }
  // A posted A/R receipt batch with one receipt of reference `reference`.
  void ReceiptBatch(int batch, const std::string& bank, const std::string& reference,
                    const std::string& rate_type = "SP") const {
    const std::string n = std::to_string(batch);
    Insert("AR0041", {{"CODEPYMTYP", "CA"}, {"CNTBTCH", n}, {"IDBANK", bank}, {"BATCHSTAT", "3"},
                      {"SRCEAPPL", "AR"}, {"CODECURN", "CAD"}, {"DATEBTCH", "2026-03-01"},
                      {"DEPOSITNBR", "7"}},
           true);
    Insert("AR0042", {{"CODEPYMTYP", "CA"}, {"CNTBTCH", n}, {"CNTITEM", "1"},
                      {"IDRMIT", reference}, {"IDCUST", "1100"}, {"AMTRMIT", "40"}});
    Insert("BK0840", {{"BANK", bank}, {"SERIAL", std::to_string(batch * 100 + 1)}, {"LINE", "1"},
                      {"SRCEAPP", "AR"}, {"TRANSTYPE", "2"}, {"STATUS", "3"},
                      {"REFERENCE", reference}, {"BTCHNBR", n}, {"ENTRYNBR", "1"},
                      {"DATEREMIT", "2026-03-01"}, {"SRCEAMT", "40"},
                      {"TEXTPAYOR", "Customer 1100"}, {"SRCECURN", "CAD"},
                      {"RATETYPE", rate_type}, {"RATE", "1"}});
  }
};

// Runs QM0063 over a ledger and ranges.
host::client::Outcome Retrieve(const RetrievalCompany& company, const std::string& ledger,
                               const std::string& bank_from, const std::string& bank_to,
                               const std::string& from, const std::string& to,
                               bool refunds = false) {
  auto on = company.SignOn();
  host::client::View v;
  auto opened = on->client.Open("QM0063", &v);
  if (!opened.ok()) return opened;
  for (const auto& [field, text] : Puts{{"SRCEAPP", ledger}, {"BANKCODEFR", bank_from},
                                        {"BANKCODETO", bank_to}, {"BTCHNBRFR", from},
                                        {"BTCHNBRTO", to}, {"ARREFUND", refunds ? "1" : "0"}})
    if (auto put = v.Put(field, text); !put.ok()) return put;
  return v.Run(QM_OP_PROCESS);
}

constexpr const char* kRetrievedEntries =
    "SELECT COUNT(*) FROM \"QMBTHD\" h JOIN \"QMBCTL\" c ON c.\"BATCHID\" = h.\"BATCHID\" WHERE c.\"ENTRYTYPE\" = 1";

// Three payments come in as one batch of three entries, each with its
// detail line; a second run over the same ranges brings nothing.
TEST(RetrievalOnRequest, PaymentsComeInOnceAsOneBatch) {
  const RetrievalCompany company;
  company.PaymentBatch(5, "TDBANK", {"10", "20", "30.50"});
  const auto first = Retrieve(company, "AP", "TDBANK", "TDBANK", "1", "9");
  ASSERT_TRUE(Done(first));
  EXPECT_EQ(company.Texts("SELECT \"SRCELEDGER\", '|', \"ENTRYTYPE\", '|', "
                          "CAST(\"ADJAMOUNT\" AS TEXT) FROM \"QMBCTL\" WHERE \"ENTRYTYPE\" = 1"),
            std::vector<std::string>{"AP|1|5000"});  // amounts unscaled, 3 places
  EXPECT_EQ(company.Texts("SELECT TRIM(\"ARAPBATCH\", ' '), '-', TRIM(\"ARAPENTRY\", ' '), '|', "
                          "TRIM(\"REFERENCE\", ' '), '|', \"SERIAL\" FROM \"QMBTHD\" ORDER BY \"ENTRYNO\""),
            (std::vector<std::string>{"5-1|CHQ1|5001", "5-2|CHQ2|5002", "5-3|CHQ3|5003"}));
  EXPECT_EQ(company.Texts("SELECT CAST(\"DTLAMOUNT\" AS TEXT) FROM \"QMBTDT\" ORDER BY \"ENTRYNO\""),
            (std::vector<std::string>{"-10000", "-20000", "-30500"}));
  // Each payment's line carries a quantity of one (3 places, unscaled).
  EXPECT_EQ(company.Texts("SELECT CAST(\"QUANTITY\" AS TEXT) FROM \"QMBTDT\" ORDER BY \"ENTRYNO\""),
            (std::vector<std::string>{"1000", "1000", "1000"}));
  EXPECT_EQ(company.Count("SELECT COUNT(*) FROM \"QMBTDT\" WHERE \"TAXTYPE\" != 0"), 0);
  EXPECT_EQ(company.Texts("SELECT \"CNTENTRY\", '|', CAST(\"TOTCREDIT\" AS TEXT) FROM \"QMBCTL\""),
            std::vector<std::string>{"3|60500"});

  const auto second = Retrieve(company, "AP", "TDBANK", "TDBANK", "1", "9");
  ASSERT_TRUE(Done(second));
  EXPECT_TRUE(Posted(second, 38313));
  EXPECT_EQ(company.Count(kRetrievedEntries), 3);
  EXPECT_EQ(company.Count("SELECT COUNT(*) FROM \"QMRTRV\""), 0);
}

// Documents of a bank other than the user's default bank (TDBANK) come
// into a batch of their own bank.
TEST(RetrievalOnRequest, ABatchTakesTheBankOfItsDocuments) {
  const RetrievalCompany company;
  company.PaymentBatch(5, "USBANK", {"10"});
  company.ReceiptBatch(6, "USBANK", "R-1");
  ASSERT_TRUE(Done(Retrieve(company, "AP", "USBANK", "USBANK", "5", "5")));
  ASSERT_TRUE(Done(Retrieve(company, "AR", "USBANK", "USBANK", "6", "6")));
  EXPECT_EQ(company.Texts("SELECT TRIM(\"BANKCODE\", ' '), '|', TRIM(\"SRCELEDGER\", ' '), '|', \"CNTENTRY\" "
                          "FROM \"QMBCTL\" ORDER BY \"BATCHID\""),
            (std::vector<std::string>{"USBANK|AP|1", "USBANK|AR|1"}));
}

// A receipt comes in once: a second run over the same ranges finds it in
// the batch the first made.
TEST(RetrievalOnRequest, AReceiptComesInOnce) {
  const RetrievalCompany company;
  company.ReceiptBatch(6, "TDBANK", "R-1");
  ASSERT_TRUE(Done(Retrieve(company, "AR", "TDBANK", "TDBANK", "6", "6")));
  const auto second = Retrieve(company, "AR", "TDBANK", "TDBANK", "6", "6");
  ASSERT_TRUE(Done(second));
  EXPECT_TRUE(Posted(second, 38313));
  EXPECT_EQ(company.Count(kRetrievedEntries), 1);
}

// Batches the cash book made itself stay out; a payment Bank Services does
// not hold gives audit code 12 and no entry; the audit numbers go on from
// the bank's last row.
TEST(RetrievalOnRequest, OwnBatchesStayOutAndMissingLinesAreAudited) {
  const RetrievalCompany company;
  company.PaymentBatch(3, "TDBANK", {"15"}, "QM");
  company.PaymentBatch(4, "TDBANK", {"25", "35"}, "AP", 2);
  company.Insert("QM0053", {{"BANKCODE", "TDBANK"}, {"UNIQUIFIER", "41"},
                            {"DATERTRV", "2026-02-01"}, {"RECTYPE", "1"}, {"STATUS", "12"}});
  const auto run = Retrieve(company, "AP", "TDBANK", "TDBANK", "1", "9");
  ASSERT_TRUE(Done(run));
  EXPECT_TRUE(Posted(run, 38306));
  EXPECT_EQ(company.Texts("SELECT TRIM(\"ARAPBATCH\", ' '), '-', TRIM(\"ARAPENTRY\", ' ') FROM \"QMBTHD\""),
            std::vector<std::string>{"4-1"});
  EXPECT_EQ(company.Texts("SELECT \"UNIQUIFIER\", '|', \"STATUS\", '|', TRIM(\"SOURCEAPPL\", ' '), '|' "
                          ", TRIM(\"ARAPBATCH\", ' '), '-', TRIM(\"ARAPENTRY\", ' ') FROM \"QMRTRV\" "
                          "WHERE \"UNIQUIFIER\" > 41"),
            std::vector<std::string>{"42|12|AP|4-2"});
}

// A receipt reference of 13 characters is shortened to 12: its leading
// zeros dropped, then right-aligned with zeros; the cheque number keeps the
// rest of the reference.
TEST(RetrievalOnRequest, LongReceiptReferencesAreShortened) {
  const RetrievalCompany company;
  company.ReceiptBatch(6, "TDBANK", "0012345 67890");
  ASSERT_TRUE(Done(Retrieve(company, "AR", "TDBANK", "TDBANK", "6", "6")));
  EXPECT_EQ(company.Texts("SELECT \"REFERENCE\", '|', TRIM(\"CUSTCHQNO\", ' '), '|', \"CLASSTYPE\" "
                          "FROM \"QMBTHD\""),
            std::vector<std::string>{"012345067890|0123450678900|1"});
}

// A document the batch views refuse (a rate type that does not exist):
// its audit row with the code and the view's error fields, and nothing of
// it in the batches, not even the batch it had begun.
TEST(RetrievalOnRequest, ARefusedDocumentLeavesOnlyItsAuditRow) {
  const RetrievalCompany company;
  company.ReceiptBatch(6, "TDBANK", "R-1", "ZZ");
  const auto run = Retrieve(company, "AR", "TDBANK", "TDBANK", "6", "6");
  ASSERT_TRUE(Done(run));
  EXPECT_FALSE(Posted(run, 38307));
  EXPECT_EQ(company.Count("SELECT COUNT(*) FROM \"QMBCTL\""), 0);
  EXPECT_EQ(company.Count("SELECT COUNT(*) FROM \"QMBTHD\""), 0);
  EXPECT_EQ(company.Count("SELECT COUNT(*) FROM \"QMBTDT\""), 0);
  const auto rows = company.Texts(
      "SELECT \"STATUS\", '|', TRIM(\"QMERRVIEW\", ' '), '|', TRIM(\"ARAPBATCH\", ' '), '-', "
      "TRIM(\"ARAPENTRY\", ' '), '|', \"SERIAL\", '|', TRIM(\"REFERENCE\", ' '), '|', "
      "CASE WHEN \"QMERRNUM\" != 0 OR TRIM(\"QMERRDESC\", ' ') != '' THEN 1 ELSE 0 END FROM \"QMRTRV\"");
  EXPECT_EQ(rows, std::vector<std::string>{"6|QMBTHD|6-1|601|R-1|1"});
}

// A refused document between two kept ones: the batch counts and totals
// the kept two and numbers them on without a gap, and the refused one has
// its audit row.
TEST(RetrievalOnRequest, ARefusedDocumentInTheMiddleLeavesTheBatchWithTheOthers) {
  const RetrievalCompany company;
  company.PaymentBatch(5, "TDBANK", {"10", "20", "30.50"}, "AP", 0, 2);
  ASSERT_TRUE(Done(Retrieve(company, "AP", "TDBANK", "TDBANK", "5", "5")));
  EXPECT_EQ(company.Texts("SELECT \"CNTENTRY\", '|', \"NEXTENTRY\", '|', CAST(\"TOTCREDIT\" AS TEXT), "
                          "'|', CAST(\"TOTDEBIT\" AS TEXT) FROM \"QMBCTL\""),
            std::vector<std::string>{"2|3|40500|0"});
  EXPECT_EQ(company.Texts("SELECT \"ENTRYNO\", '|', TRIM(\"ARAPENTRY\", ' ') FROM \"QMBTHD\" "
                          "ORDER BY \"ENTRYNO\""),
            (std::vector<std::string>{"00001|1", "00002|3"}));
  EXPECT_EQ(company.Texts("SELECT \"STATUS\", '|', TRIM(\"ARAPENTRY\", ' ') FROM \"QMRTRV\""),
            std::vector<std::string>{"6|2"});
}

// Two source batches in one run: each comes into a batch of its own that
// counts and totals its own documents, the first batch's row complete
// although the second then took the batch record.
TEST(RetrievalOnRequest, EachSourceBatchOfARunCountsItsOwnDocuments) {
  const RetrievalCompany company;
  company.PaymentBatch(5, "TDBANK", {"10", "20"});
  company.PaymentBatch(6, "TDBANK", {"1", "2", "3"});
  ASSERT_TRUE(Done(Retrieve(company, "AP", "TDBANK", "TDBANK", "5", "6")));
  EXPECT_EQ(company.Texts("SELECT CAST(\"ADJAMOUNT\" AS TEXT), '|', \"CNTENTRY\", '|', \"NEXTENTRY\", "
                          "'|', CAST(\"TOTCREDIT\" AS TEXT) FROM \"QMBCTL\" ORDER BY \"BATCHID\""),
            (std::vector<std::string>{"5000|2|3|30000", "6000|3|4|6000"}));
}

// A source batch whose bank the cash book lacks ends the run with 1000.
TEST(RetrievalOnRequest, AMissingBankEndsTheRun) {
  const RetrievalCompany company;
  company.PaymentBatch(7, "NOBANK", {"10"});
  const auto run = Retrieve(company, "AP", "A", "Z", "1", "9");
  EXPECT_EQ(run.status, 1000);
  EXPECT_EQ(company.Count(kRetrievedEntries), 0);
}

// Ranges are values, never filter text: quotes and backslashes match only
// themselves; reversed ranges and other ledgers bring nothing and write
// nothing.
TEST(RetrievalOnRequest, BadRangesAndLedgersBringNothing) {
  const RetrievalCompany company;
  company.PaymentBatch(8, "TDBANK", {"10"});
  struct Case {
    const char* ledger;
    const char* bank_from;
    const char* bank_to;
    const char* from;
    const char* to;
  };
  for (const Case& c : {Case{"AP", "TDBANK\"", "TDBANK\"", "1", "9"},
                        Case{"AP", "TD\\BANK", "TD\\BANK", "1", "9"},
                        Case{"AP", "A", "Z", "9", "1"}, Case{"AP", "Z", "A", "1", "9"},
                        Case{"GL", "A", "Z", "1", "9"}, Case{"", "A", "Z", "1", "9"}}) {
    SCOPED_TRACE(std::string(c.ledger) + " " + c.bank_from + " " + c.bank_to);
    EXPECT_TRUE(Done(Retrieve(company, c.ledger, c.bank_from, c.bank_to, c.from, c.to)));
    EXPECT_EQ(company.Count("SELECT COUNT(*) FROM \"QMBCTL\" WHERE \"ENTRYTYPE\" = 1"), 0);
    EXPECT_EQ(company.Count("SELECT COUNT(*) FROM \"QMRTRV\""), 0);
  }
}

// A run over 200 payments killed at many of its writes: every entry left
// is whole (its one detail line), and the next run completes the batch
// without a duplicate.
TEST(RetrievalOnRequest, AKilledRunLeavesWholeEntriesAndTheNextRunCompletes) {
  const RetrievalCompany company;
  const std::string& path = company.path();
  company.PaymentBatch(9, "TDBANK", std::vector<std::string>(200, "12.5"));
  const host::testing::CompanySnapshot snapshot(path);
  ASSERT_TRUE(snapshot.clean());
  const auto work = [&]() -> bool {
    return Retrieve(company, "AP", "TDBANK", "TDBANK", "9", "9").ok();
  };
  const int writes = host::testing::CountWrites(work);
  ASSERT_GT(writes, 400);
  const char* entries = "SELECT COUNT(*) FROM \"QMBTHD\"";
  const char* documents = "SELECT COUNT(DISTINCT \"ARAPENTRY\") FROM \"QMBTHD\"";
  const char* unlined =
      "SELECT COUNT(*) FROM \"QMBTHD\" h WHERE (SELECT COUNT(*) FROM \"QMBTDT\" d WHERE "
      "d.\"BATCHID\" = h.\"BATCHID\" AND d.\"ENTRYNO\" = h.\"ENTRYNO\") != 1";
  for (int n : host::testing::SampledOnServer(
           std::vector<int>{2, writes / 7, writes / 3, writes / 2, 4 * writes / 5, writes - 1},
           3)) {
    SCOPED_TRACE(n);
    snapshot.Restore();
    host::testing::RunKilledAtWrite(n, work);
    EXPECT_EQ(company.Count(unlined), 0);
    const std::int64_t left = company.Count(entries);
    EXPECT_EQ(left, company.Count(documents));
    // Half way through, the run had kept some documents and not others.
    if (n == writes / 2) EXPECT_TRUE(left > 0 && left < 200) << left;
    ASSERT_TRUE(work());
    EXPECT_EQ(company.Count(entries), 200);
    EXPECT_EQ(company.Count(documents), 200);
    EXPECT_EQ(company.Count(unlined), 0);
  }
}

// ---- Retrieval while a ledger batch posts (QM0052 over BK0840) ----

// The options record "QM01" with the fields put, posted (the options view
// keeps an update pending until its Post) and read back from the store.
void SetOptions(const RetrievalCompany& company, const Puts& puts) {
  {
    auto on = company.SignOn();
    host::client::View o;
    ASSERT_TRUE(Done(on->client.Open("QM0001", &o)));
    ASSERT_TRUE(Done(o.Put("OPTIONID", "QM01", false)));
    ASSERT_TRUE(Done(o.Run(QM_OP_READ)));
    for (const auto& [field, text] : puts) ASSERT_TRUE(Done(o.Put(field, text, false))) << field;
    ASSERT_TRUE(Done(o.Run(QM_OP_UPDATE)));
    ASSERT_TRUE(Done(o.Run(QM_OP_POST)));
  }
  for (const auto& [field, text] : puts)
    ASSERT_EQ(company.Texts("SELECT \"" + field + "\" FROM \"QMOPTIO\" WHERE TRIM(\"OPTIONID\", ' ') = 'QM01'"),
              std::vector<std::string>{text})
        << field;
}

// A ready A/P payment batch (status 7) of TDBANK, each payment with its
// rate type, not yet in Bank Services.
void ReadyPayments(const RetrievalCompany& company, int batch,
                   const std::vector<std::string>& rate_types, const std::string& app = "AP") {
  const std::string n = std::to_string(batch);
  RetrievalCompany::Seeder seed(company);
  seed.Insert("AP0030", {{"PAYMTYPE", "PY"}, {"CNTBTCH", n}, {"IDBANK", "TDBANK"},
                         {"BATCHSTAT", "7"}, {"SRCEAPPL", app}, {"CODECURN", "CAD"}},
              true);
  for (std::size_t i = 0; i < rate_types.size(); ++i) {
    const std::string e = std::to_string(i + 1);
    seed.Insert("AP0031", {{"BTCHTYPE", "PY"}, {"CNTBTCH", n}, {"CNTENTR", e},
                           {"IDRMIT", "C" + n + "-" + e}, {"IDVEND", "1000"},
                           {"DOCNBR", "PY" + n + "-" + e}, {"DATERMIT", "2026-03-01"},
                           {"AMTRMIT", std::to_string(10 * (i + 1))},
                           {"TEXTRMIT", "Payment " + e}, {"RATETYPETC", rate_types[i]}});
  }
}

// Posts ledger batches through their posting view.
host::client::Outcome PostLedger(const RetrievalCompany& company, const std::string& roto,
                                 const Puts& puts) {
  auto on = company.SignOn();
  host::client::View v;
  if (auto opened = on->client.Open(roto, &v); !opened.ok()) return opened;
  for (const auto& [field, text] : puts)
    if (auto put = v.Put(field, text, false); !put.ok()) return put;
  return v.Run(QM_OP_PROCESS);
}

constexpr const char* kEntriesOfBatches =
    "SELECT c.\"BATCHID\", '|', c.\"SWTOPOST\", '|', COUNT(h.\"ENTRYNO\") FROM \"QMBCTL\" c "
    "LEFT JOIN \"QMBTHD\" h ON h.\"BATCHID\" = c.\"BATCHID\" GROUP BY c.\"BATCHID\", c.\"SWTOPOST\" ORDER BY c.\"BATCHID\"";

// Posting a payment batch of three writes their Bank Services lines, and
// the layer brings them into one cash book batch with its count and total;
// the ledger batch ends posted.
TEST(RetrievalWhilePosting, APayablesBatchComesInAsItPosts) {
  const RetrievalCompany company;
  SetOptions(company, {{"SWRETRVAP", "1"}, {"SWAPREADY", "1"}});
  ReadyPayments(company, 11, {"SP", "SP", "SP"});
  ASSERT_TRUE(Done(PostLedger(company, "AP0040",
                              {{"BATCHTYPE", "PY"}, {"BATCHFROM", "11"}, {"BATCHTO", "11"}})));
  EXPECT_EQ(company.Count("SELECT \"BATCHSTAT\" FROM \"APBTA\" WHERE \"CNTBTCH\" = 11"), 3);
  EXPECT_EQ(company.Count("SELECT COUNT(*) FROM \"BKTRAND\" WHERE \"STATUS\" = 3"), 3);
  // Marked ready to post, as the options ask.
  EXPECT_EQ(company.Texts(kEntriesOfBatches), std::vector<std::string>{"000001|1|3"});
  EXPECT_EQ(company.Texts("SELECT \"CNTENTRY\", '|', CAST(\"TOTCREDIT\" AS TEXT) FROM \"QMBCTL\""),
            std::vector<std::string>{"3|60000"});
  EXPECT_EQ(company.Texts("SELECT TRIM(\"ARAPBATCH\", ' '), '-', TRIM(\"ARAPENTRY\", ' '), '|', "
                          "CAST(\"TOTAMOUNT\" AS TEXT) FROM \"QMBTHD\" ORDER BY \"ENTRYNO\""),
            (std::vector<std::string>{"11-1|-10000", "11-2|-20000", "11-3|-30000"}));
  EXPECT_EQ(company.Texts("SELECT CAST(\"QUANTITY\" AS TEXT) FROM \"QMBTDT\" ORDER BY \"ENTRYNO\""),
            (std::vector<std::string>{"1000", "1000", "1000"}));
}

// A refund batch likewise, its refunds inserted in Bank Services already
// posted.
TEST(RetrievalWhilePosting, ARefundBatchComesInAsItPosts) {
  const RetrievalCompany company;
  SetOptions(company, {{"SWRETRVAR", "1"}});
  {
    RetrievalCompany::Seeder seed(company);
    seed.Insert("AR0140", {{"CNTBTCH", "12"}, {"BATCHSTAT", "7"}, {"SRCEAPPL", "AR"}});
    for (const char* e : {"1", "2"})
      seed.Insert("AR0141", {{"CNTBTCH", "12"}, {"CNTITEM", e}, {"IDBANK", "TDBANK"},
                             {"IDCUST", "1100"}, {"DOCNBR", std::string("RF12-") + e},
                             {"AMTRFND", "5"}, {"DATERFND", "2026-03-01"},
                             {"CODECURNTC", "CAD"}, {"RATETYPETC", "SP"},
                             {"TEXTDESC", "Refund"}});
  }
  ASSERT_TRUE(Done(PostLedger(company, "AR0150", {{"BATCHFROM", "12"}, {"BATCHTO", "12"}})));
  EXPECT_EQ(company.Count("SELECT \"BATCHSTAT\" FROM \"ARRBTA\" WHERE \"CNTBTCH\" = 12"), 3);
  EXPECT_EQ(company.Texts(kEntriesOfBatches), std::vector<std::string>{"000001|0|2"});
  EXPECT_EQ(company.Texts("SELECT TRIM(\"REFERENCE\", ' '), '|', \"CLASSTYPE\" FROM \"QMBTHD\" "
                          "ORDER BY \"ENTRYNO\""),
            (std::vector<std::string>{"RF12-1|2", "RF12-2|2"}));
}

// A document the batch views refuse in the layer, between two they take:
// the ledger post answers as it would have and the batch is posted with
// every Bank Services line; the refused document has its audit row and no
// entry, the next one comes into the same cash book batch under the next
// entry number, and no entry is left without its detail line.
TEST(RetrievalWhilePosting, AFailureInTheLayerLeavesThePostAlone) {
  const RetrievalCompany company;
  SetOptions(company, {{"SWRETRVAP", "1"}, {"SWAPREADY", "1"}});
  ReadyPayments(company, 13, {"SP", "ZZ", "SP"});
  const auto post =
      PostLedger(company, "AP0040", {{"BATCHTYPE", "PY"}, {"BATCHFROM", "13"}, {"BATCHTO", "13"}});
  EXPECT_EQ(post.status, 0);
  EXPECT_EQ(company.Count("SELECT \"BATCHSTAT\" FROM \"APBTA\" WHERE \"CNTBTCH\" = 13"), 3);
  EXPECT_EQ(company.Count("SELECT COUNT(*) FROM \"BKTRAND\" WHERE \"STATUS\" = 3"), 3);
  EXPECT_EQ(company.Texts("SELECT \"ENTRYNO\", '|', TRIM(\"ARAPENTRY\", ' '), '|', "
                          "CAST(\"TOTAMOUNT\" AS TEXT) FROM \"QMBTHD\" ORDER BY \"ENTRYNO\""),
            (std::vector<std::string>{"00001|1|-10000", "00002|3|-30000"}));
  EXPECT_EQ(company.Count("SELECT COUNT(*) FROM \"QMBTDT\""), 2);
  EXPECT_EQ(company.Texts(kEntriesOfBatches), std::vector<std::string>{"000001|1|2"});
  EXPECT_EQ(company.Texts("SELECT \"CNTENTRY\", '|', \"NEXTENTRY\", '|', "
                          "CAST(\"TOTCREDIT\" AS TEXT) FROM \"QMBCTL\""),
            std::vector<std::string>{"2|3|40000"});
  EXPECT_EQ(company.Texts("SELECT \"STATUS\", '|', TRIM(\"SOURCEAPPL\", ' '), '|', TRIM(\"ARAPENTRY\", ' ') "
                          ", '|', TRIM(\"QMERRVIEW\", ' ') FROM \"QMRTRV\""),
            std::vector<std::string>{"6|AP|2|QMBTHD"});
}

// With SWAPEFTBTH and SWAPPNDEFT, the payments of a posting batch join the
// bank's open A/P EFT batch instead of a batch of their own; another bank's
// EFT batch and a closed one are passed over (EFT turned off: the banks have
// no EFT settings).
TEST(RetrievalWhilePosting, PaymentsJoinTheBanksOpenEftBatch) {
  const RetrievalCompany company;
  // The EFT application turned off: the banks' EFT batches need no EFT
  // settings of theirs.
  ASSERT_EQ(host::testing::SetApplicationActive(company.path(), "YP", false), 0);
  SetOptions(company, {{"SWRETRVAP", "1"}, {"SWAPEFTBTH", "1"}, {"SWAPPNDEFT", "1"}});
  {
    RetrievalCompany::Seeder seed(company);
    for (const auto& [id, bank, active] : std::vector<std::tuple<const char*, const char*, const char*>>{
             {"000003", "TDBANK", "D"}, {"000004", "USBANK", "A"}, {"000005", "TDBANK", "A"}})
      seed.Insert("QM0009", {{"BATCHID", id}, {"BANKCODE", bank}, {"BATCHTYPE", "2"},
                             {"SRCELEDGER", "AP"}, {"ACTIVESW", active}, {"STATUS", "0"},
                             {"TEXTDESC", "EFT payments"}});
  }
  ReadyPayments(company, 16, {"SP", "SP"});
  ASSERT_TRUE(Done(PostLedger(company, "AP0040",
                              {{"BATCHTYPE", "PY"}, {"BATCHFROM", "16"}, {"BATCHTO", "16"}})));
  EXPECT_EQ(company.Texts(kEntriesOfBatches),
            (std::vector<std::string>{"000003|0|0", "000004|0|0", "000005|0|2"}));
  EXPECT_EQ(company.Texts("SELECT \"BATCHID\", '|', TRIM(\"TEXTDESC\", ' '), '|', \"CNTENTRY\" "
                          "FROM \"QMBCTL\" ORDER BY \"BATCHID\""),
            (std::vector<std::string>{"000003|EFT payments|0", "000004|EFT payments|0",
                                      "000005|EFT payments|2"}));
  EXPECT_EQ(company.Texts("SELECT TRIM(\"ARAPBATCH\", ' '), '-', TRIM(\"ARAPENTRY\", ' ') FROM \"QMBTHD\" "
                          "ORDER BY \"ENTRYNO\""),
            (std::vector<std::string>{"16-1", "16-2"}));
}

// A payment batch the cash book made itself ("QM") is not brought in: the
// cash book's own transaction detail of each payment takes the Bank
// Services line's serial and line number.
TEST(RetrievalWhilePosting, TheCashBooksOwnPaymentsAreLinkedNotRetrieved) {
  const RetrievalCompany company;
  SetOptions(company, {{"SWRETRVAP", "1"}});
  ReadyPayments(company, 21, {"SP", "SP"}, "QM");
  {
    RetrievalCompany::Seeder seed(company);
    for (const char* e : {"1", "2"}) {
      const std::string ref = std::string("C21-") + e, u = std::string("7") + e;
      seed.Insert("QM0018", {{"BANKCODE", "TDBANK"}, {"REFERENCE", ref}, {"UNIQUIFIER", u},
                             {"DATE", "2026-03-01"}, {"BANKAMOUNT", "-10.00"}});
      seed.Insert("QM0019", {{"BANKCODE", "TDBANK"}, {"REFERENCE", ref}, {"UNIQUIFIER", u},
                             {"DETAILNO", "0000000001"}, {"AMOUNT", "-10.00"},
                             {"ARAPBATCH", "21"}, {"ARAPENTRY", e}, {"SWBTCHSRCE", "1"}});
    }
    seed.Post("QM0019");
  }
  ASSERT_EQ(company.Count("SELECT COUNT(*) FROM \"QMTRDT\" WHERE \"SERIAL\" = 0 AND \"BKLINENO\" = 0"), 2);
  ASSERT_TRUE(Done(PostLedger(company, "AP0040",
                              {{"BATCHTYPE", "PY"}, {"BATCHFROM", "21"}, {"BATCHTO", "21"}})));
  EXPECT_EQ(company.Count("SELECT COUNT(*) FROM \"QMBCTL\""), 0);
  EXPECT_EQ(company.Count("SELECT COUNT(*) FROM \"QMRTRV\""), 0);
  EXPECT_EQ(company.Texts("SELECT TRIM(d.\"ARAPENTRY\", ' '), '|', CASE WHEN d.\"SERIAL\" = b.\"SERIAL\" THEN 1 ELSE 0 END, '|', "
                          "CASE WHEN d.\"BKLINENO\" = b.\"LINE\" THEN 1 ELSE 0 END FROM \"QMTRDT\" d JOIN \"BKTRAND\" b ON "
                          "TRIM(b.\"IDREMIT\", ' ') = 'C21-' || TRIM(d.\"ARAPENTRY\", ' ') ORDER BY d.\"ARAPENTRY\""),
            (std::vector<std::string>{"1|1|1", "2|1|1"}));
  EXPECT_EQ(company.Count("SELECT COUNT(*) FROM \"QMTRDT\" WHERE \"SERIAL\" = 0"), 0);
}

// A receipt reference of 13 characters, as each engine shortens it: the
// ledger's post (QM0052) keeps characters 4 to 9 without their leading
// zeros, "-" and the last five; a request (QM0063) drops leading zeros
// and lets the thirteenth overwrite the twelfth.
TEST(RetrievalWhilePosting, ALongReceiptReferenceIsShortenedByTheLayersRule) {
  const RetrievalCompany company;
  SetOptions(company, {{"SWRETRVAR", "1"}});
  {
    RetrievalCompany::Seeder seed(company);
    seed.Insert("AR0041", {{"CODEPYMTYP", "CA"}, {"CNTBTCH", "14"}, {"IDBANK", "TDBANK"},
                           {"BATCHSTAT", "7"}, {"SRCEAPPL", "AR"}, {"CODECURN", "CAD"},
                           {"DATEBTCH", "2026-03-01"}},
                true);
    seed.Insert("AR0042", {{"CODEPYMTYP", "CA"}, {"CNTBTCH", "14"}, {"CNTITEM", "1"},
                           {"IDRMIT", "RCP0001234567"}, {"IDCUST", "1100"}, {"AMTRMIT", "40"},
                           {"DATERMIT", "2026-03-01"}, {"RATETYPETC", "SP"}});
  }
  ASSERT_TRUE(Done(PostLedger(company, "AR0049",
                              {{"BATCHTYPE", "CA"}, {"BATCHFROM", "14"}, {"BATCHTO", "14"}})));
  EXPECT_EQ(company.Texts("SELECT TRIM(\"REFERENCE\", ' '), '|', TRIM(\"CUSTCHQNO\", ' '), '|', \"CLASSTYPE\" "
                          "FROM \"QMBTHD\""),
            std::vector<std::string>{"123-34567|123-34567   7|1"});
  company.ReceiptBatch(15, "TDBANK", "RCP0001234567");
  ASSERT_TRUE(Done(Retrieve(company, "AR", "TDBANK", "TDBANK", "15", "15")));
  EXPECT_EQ(company.Texts("SELECT TRIM(\"REFERENCE\", ' ') FROM \"QMBTHD\" WHERE TRIM(\"ARAPBATCH\", ' ') = '15'"),
            std::vector<std::string>{"RCP000123457"});
}

// The sample company's two payroll cheques, posted through the payroll
// stand-in, come in through the layer as their Bank Services lines are
// written: one batch of the payroll ledger (ready to post, as the options
// ask) with an entry per cheque, its reference, employee, period and date,
// and a detail line under the payroll source code for the cheque's amount
// paid out. A range of another bank posts nothing; a second post finds no
// entered cheque and brings nothing again.
TEST(RetrievalWhilePosting, PayrollChequesComeInAsTheyPost) {
  const RetrievalCompany company;
  SetOptions(company, {{"SWAPREADY", "1"}});
  ASSERT_TRUE(Done(PostLedger(company, "CP0051", {{"BANKFROM", "USBANK"}, {"BANKTO", "USBANK"}})));
  EXPECT_EQ(company.Count("SELECT COUNT(*) FROM \"BKTRAND\""), 0);
  EXPECT_EQ(company.Count("SELECT COUNT(*) FROM \"CPCHQ\" WHERE \"STATUS\" = 1"), 2);
  for (int run = 0; run < 2; ++run)
    ASSERT_TRUE(
        Done(PostLedger(company, "CP0051", {{"BANKFROM", "TDBANK"}, {"BANKTO", "TDBANK"}})));
  EXPECT_EQ(company.Texts("SELECT TRIM(c.\"CHECKNUM\", ' '), '|', c.\"STATUS\", '|', b.\"STATUS\", '|' "
                          ", TRIM(b.\"SRCEAPP\", ' ') FROM \"CPCHQ\" c JOIN \"BKTRAND\" b ON b.\"SERIAL\" = "
                          "c.\"BKSERIAL\" AND TRIM(b.\"BANK\", ' ') = TRIM(c.\"IDBANK\", ' ') ORDER BY c.\"CHECKNUM\""),
            (std::vector<std::string>{"PR-000501|3|3|CP", "PR-000502|3|3|CP"}));
  EXPECT_EQ(company.Texts(kEntriesOfBatches), std::vector<std::string>{"000001|1|2"});
  EXPECT_EQ(company.Texts("SELECT TRIM(\"BANKCODE\", ' '), '|', TRIM(\"SRCELEDGER\", ' '), '|', \"ENTRYTYPE\" "
                          ", '|', TRIM(\"TEXTDESC\", ' '), '|', \"CNTENTRY\", '|', "
                          "CAST(\"TOTCREDIT\" AS TEXT) FROM \"QMBCTL\""),
            std::vector<std::string>{"TDBANK|CP|1|CP payments batch|2|3954250"});
  EXPECT_EQ(company.Texts("SELECT TRIM(\"REFERENCE\", ' '), '|', TRIM(\"TEXTDESC\", ' '), '|', \"PERIOD\", "
                          "'|', \"FISCYR\", '|', \"DATE\", '|', \"CLASSTYPE\", '|', "
                          "TRIM(\"MISCCODE\", ' '), '|', CAST(\"TOTAMOUNT\" AS TEXT) FROM \"QMBTHD\" "
                          "ORDER BY \"ENTRYNO\""),
            (std::vector<std::string>{"PR-000501|Jane Porter|03|2026|20260313|2||-1850250",
                                      "PR-000502|Omar Haddad|03|2026|20260313|2||-2104000"}));
  EXPECT_EQ(company.Texts("SELECT TRIM(d.\"SRCECODE\", ' '), '|', CASE WHEN TRIM(d.\"ACCTID\", ' ') = TRIM(k.\"ACCTID\", ' ') THEN 1 ELSE 0 END "
                          ", '|', CAST(d.\"DTLAMOUNT\" AS TEXT) FROM \"QMBTDT\" d JOIN \"QMBANK\" k ON "
                          "TRIM(k.\"BANKCODE\", ' ') = 'TDBANK' ORDER BY d.\"ENTRYNO\""),
            (std::vector<std::string>{"PR|1|-1850250", "PR|1|-2104000"}));
  EXPECT_EQ(company.Texts("SELECT TRIM(\"SRCEDESC\", ' ') FROM \"QMSRCE\" WHERE TRIM(\"SRCECODE\", ' ') = 'PR'"),
            std::vector<std::string>{"Payroll"});
  EXPECT_EQ(company.Count("SELECT COUNT(*) FROM \"QMRTRV\""), 0);
}

}  // namespace
}  // namespace qm::transactions::retrieval_cases
