// Posting runs beside each other and beside a session making batches: two
// processes post every ready batch in a loop while a third makes new ready
// batches. At the end every batch is posted once, each run that posted has
// its own posting sequence, and the transactions are the entries.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "batch_scripts.h"
#include "host/db/database.h"
#include "host/db/query.h"
#include "sample_company.h"

namespace qm::posting {
namespace {

using host::testing::Shell;
using host::testing::ShellQuote;

constexpr int kMade = 6, kMadeEntries = 3;
// A poster stops once the batches are made, or after this many runs. It
// pauses between runs, as a user starting posting again does: back-to-back
// runs of two posters keep the company's write lock taken so often that the
// batch maker, under a loaded machine, waited past the 30-second busy limit
// (30011) instead of meeting the runs.
constexpr int kPosterRuns = 40;

// The first value `sql` answers, its "?" bound to `text`'s bytes when
// given (a stored text is compared as the bytes it is kept as, on either
// engine).
std::int64_t Value(host::db::Database& db, const char* sql, const char* text = nullptr) {
  std::vector<host::db::SqlValue> params;
  if (text != nullptr)
    params.emplace_back(std::vector<std::uint8_t>(text, text + std::char_traits<char>::length(text)));
  host::db::QueryValue v;
  if (host::db::QueryFirstValue(db, sql, params, &v) != 0) return -1;
  const auto* n = std::get_if<std::int64_t>(&v);
  return n != nullptr ? *n : -1;
}

TEST(PostingRace, TwoPostersAndABatchMakerPostEveryBatchOnce) {
  const testing::SampleCompany company;
  // Each batch made by a script of its own, so that runs fall between them.
  std::string maker;
  for (int n = 1; n <= kMade; ++n) {
    testing::Batch batch;
    for (int e = 1; e <= kMadeEntries; ++e)
      batch.entries.push_back({"M" + std::to_string(n) + "-" + std::to_string(e),
                               std::to_string(n * 10 + e)});
    const std::string file =
        company.Write("make" + std::to_string(n) + ".qms", testing::BatchScript(batch));
    maker += company.Command(file) + " >> " + ShellQuote(company.folder() + "/maker.out") +
             " 2>&1 || echo maker-failed; ";
  }
  const std::string made = ShellQuote(company.folder() + "/made");
  const std::string post = company.Command(
      company.Write("post.qms", "open p QM0095\nput p SWGETRANGE 1\nprocess p\n"));
  const auto poster = [&](int k) {
    return "(n=0; while [ ! -e " + made + " ] && [ $n -lt " + std::to_string(kPosterRuns) +
           " ]; do " + post + " >> " + ShellQuote(company.folder() + "/poster" +
                                                  std::to_string(k) + ".out") +
           " 2>&1; n=$((n+1)); sleep 0.2; done) & ";
  };
  const auto race = Shell("(" + maker + "touch " + made + ") & " + poster(1) + poster(2) +
                          "wait");
  EXPECT_EQ(race.output.find("maker-failed"), std::string::npos)
      << race.output << Shell("cat " + ShellQuote(company.folder() + "/maker.out")).output;
  // What is left after the race: one more run.
  Shell(post);

  std::unique_ptr<host::db::Database> db;
  ASSERT_EQ(host::db::Database::Open(company.path(), &db), 0);
  EXPECT_EQ(Value(*db, R"(SELECT COUNT(*) FROM "QMBCTL")"), kMade);
  EXPECT_EQ(Value(*db, R"(SELECT COUNT(*) FROM "QMBCTL" WHERE "STATUS" = 3
                          AND "ACTIVESW" = ? AND "POSTSEQ" > 0)", "I"),
            kMade);
  // One transaction per entry, each under its batch's sequence.
  EXPECT_EQ(Value(*db, R"(SELECT COUNT(*) FROM "QMTRHD")"), kMade * kMadeEntries);
  EXPECT_EQ(Value(*db, R"(SELECT COUNT(*) FROM
                          (SELECT DISTINCT "BATCHID", "ENTRYNO" FROM "QMTRHD") AS d)"),
            kMade * kMadeEntries);
  EXPECT_EQ(Value(*db, R"(SELECT COUNT(*) FROM "QMTRHD" t JOIN "QMBCTL" c
                          ON c."BATCHID" = t."BATCHID"
                          WHERE t."POSTSEQ" = c."POSTSEQ")"),
            kMade * kMadeEntries);
  EXPECT_EQ(Value(*db, R"(SELECT COUNT(*) FROM "QMPJHD")"), kMade * kMadeEntries);
  EXPECT_EQ(Value(*db, R"(SELECT COUNT(*) FROM "QMPERR")"), 0);
  // Each run that posted took a sequence of its own: the sequences used are
  // those the options gave out, each one control row of G/L entries.
  const std::int64_t used =
      Value(*db, R"(SELECT COUNT(DISTINCT "POSTSEQ") FROM "QMBCTL")");
  EXPECT_EQ(Value(*db, R"(SELECT "NPSTSEQN" FROM "QMOPTIO")"), used + 1);
  EXPECT_EQ(Value(*db, R"(SELECT COUNT(*) FROM "QMGLCO")"), used);
  EXPECT_EQ(Value(*db, R"(SELECT MAX("POSTSEQ") FROM "QMBCTL")"), used);
  EXPECT_EQ(Value(*db, R"(SELECT "UNIQUIFIER" FROM "QMBANK" WHERE "BANKCODE" = ?)",
                  "TDBANK      "),
            1 + kMade * kMadeEntries);
  EXPECT_TRUE(company.PostingLockFree());
}

}  // namespace
}  // namespace qm::posting
