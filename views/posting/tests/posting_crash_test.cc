// A posting run killed at its k-th write of the company (SIGKILL in a child
// process, host/testing/killed_writer.h), for k spread over the whole run,
// its commit and what follows it: the company is never damaged, every
// batch is either untouched or posted whole, no generated transfer batch or
// error batch exists without the run that made it, and a new run then posts
// each batch exactly once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "host/db/database.h"
#include "host/db/query.h"
#include "host/meter/scripted_meter.h"
#include "host/testing/company.h"
#include "host/testing/killed_writer.h"
#include "eft_scripts.h"
#include "sample_company.h"

namespace qm::posting {
namespace {

namespace fs = std::filesystem;

constexpr int kBatches = 3, kEntries = 50;
// Beside the receipts: a transfer batch of kTransfers entries to USBANK and
// a batch of kMixed receipts of which the second has no reference (refused,
// copied into an error batch).
constexpr int kTransfers = 3, kMixed = 3;
// The batches the runs post; the generated batches come after them.
constexpr const char* kLastBatch = "000005";

// Batch `n` of kEntries receipts of one line each, ready to post.
std::string BatchOfReceipts(int n) {
  std::string s =
      "open c QM0009\nopen h QM0010\nopen d QM0011\ncompose c h\ncompose h c d - -\n"
      "compose d h - - -\nput c BATCHID 000000\ninit c\nupdate c\nexpect 0\n";
  for (int e = 1; e <= kEntries; ++e) {
    s += "init h\nput h REFERENCE B" + std::to_string(n) + "E" + std::to_string(e) +
         "\ninit d\nput d SRCECODE RC\nput d ACCTID 4000\nput d DTLAMOUNT " +
         std::to_string(e) + "\ninsert d\nexpect 0\ninsert h\nexpect 0\npost d\nexpect 0\n";
  }
  return s + "put c SWTOPOST 1\nupdate c\nexpect 0\n";
}

// The transfer batch and the batch with a refused entry.
std::string TransfersAndARefusal() {
  std::string s =
      "open c QM0009\nopen h QM0010\nopen d QM0011\ncompose c h\ncompose h c d - -\n"
      "compose d h - - -\nput c BATCHID 000000\ninit c\nput c BATCHTYPE 1\nupdate c\n"
      "expect 0\n";
  for (int e = 1; e <= kTransfers; ++e)
    s += "init h\nput h REFERENCE X" + std::to_string(e) +
         "\nput h MISCCODE USBANK\ninit d\nput d SRCECODE PY\nput d ACCTID 1030\n"
         "put d CREDITAMT " + std::to_string(e) +
         "\ninsert d\nexpect 0\ninsert h\nexpect 0\npost d\nexpect 0\n";
  s += "put c SWTOPOST 1\nupdate c\nexpect 0\nput c BATCHID 000000\ninit c\nupdate c\n"
       "expect 0\n";
  for (int e = 1; e <= kMixed; ++e)
    s += std::string("init h\n") +
         (e == 2 ? "put h REFERENCE \" \" noverify\n" : "put h REFERENCE M" + std::to_string(e) + "\n") +
         "init d\nput d SRCECODE RC\nput d ACCTID 4000\nput d DTLAMOUNT 5\ninsert d\n"
         "expect 0\ninsert h\nexpect 0\npost d\nexpect 0\n";
  return s + "put c SWTOPOST 1\nupdate c\nexpect 0\n";
}

// A run over every ready batch in a session of its own: true when it
// answered 0.
bool PostReady(const std::string& path) {
  auto on = host::testing::SignOnTo(
      path, "ADMIN", true,
      host::meter::ScriptedMeterFactory(std::make_shared<host::meter::MeterScript>()));
  if (on == nullptr) return false;
  host::client::View run;
  if (!on->client.Open("QM0095", &run).ok()) return false;
  run.Put("SWGETRANGE", "1");  // the range of ready batches (none: 1000)
  run.Put("BATCHIDTO", kLastBatch);  // not the generated batches
  const bool done = run.Run(QM_OP_PROCESS).status == 0;
  run.Close();
  return done;
}

// What the company holds of the run.
struct State {
  std::int64_t posted = -1, untouched = -1, transactions = -1, lines = -1, audits = -1,
               journal = -1, gl_entries = -1, errors = -1, uniquifier = -1, sequence = -1,
               posted_with_sequence = -1, entries_marked = -1, batches = -1, generated = -1,
               error_batches = -1, headers = -1;
  std::string integrity;
  bool operator==(const State&) const = default;
};

State Read(const std::string& path) {
  State st;
  std::unique_ptr<host::db::Database> db;
  if (host::db::Database::Open(path, &db) != 0) return st;
  const auto value = [&](const char* sql) -> std::int64_t {
    host::db::QueryValue v;
    if (host::db::QueryFirstValue(*db, sql, {}, &v) != 0) return -1;
    const auto* n = std::get_if<std::int64_t>(&v);
    return n != nullptr ? *n : -1;
  };
  host::db::QueryValue check;
  if (host::db::QueryFirstValue(*db, "SELECT * FROM pragma_integrity_check", {}, &check) == 0)
    if (const auto* text = std::get_if<std::string>(&check)) st.integrity = *text;
  st.posted = value(R"(SELECT COUNT(*) FROM "QMBCTL" WHERE "STATUS" = 3
                       AND CAST("ACTIVESW" AS TEXT) = 'I')");
  st.untouched = value(R"(SELECT COUNT(*) FROM "QMBCTL" WHERE "STATUS" = 0
                          AND CAST("ACTIVESW" AS TEXT) = 'A' AND "SWTOPOST" = 1)");
  st.posted_with_sequence = value(R"(SELECT COUNT(*) FROM "QMBCTL" WHERE "POSTSEQ" = 1)");
  st.entries_marked = value(R"(SELECT COUNT(*) FROM "QMBTHD" WHERE "SWPOSTED" = 1)");
  st.transactions = value(R"(SELECT COUNT(*) FROM "QMTRHD")");
  st.lines = value(R"(SELECT COUNT(*) FROM "QMTRDT")");
  st.audits = value(R"(SELECT COUNT(*) FROM "QMTRAU")");
  st.journal = value(R"(SELECT COUNT(*) FROM "QMPJHD")");
  st.gl_entries = value(R"(SELECT COUNT(*) FROM "QMGLEN")");
  st.errors = value(R"(SELECT COUNT(*) FROM "QMPERR")");
  st.uniquifier = value(R"(SELECT "UNIQUIFIER" FROM "QMBANK"
                           WHERE CAST("BANKCODE" AS TEXT) = 'TDBANK      ')");
  st.sequence = value(R"(SELECT "NPSTSEQN" FROM "QMOPTIO")");
  st.batches = value(R"(SELECT COUNT(*) FROM "QMBCTL")");
  st.generated = value(R"(SELECT COUNT(*) FROM "QMBCTL" WHERE "ENTRYTYPE" = 8)");
  st.error_batches = value(R"(SELECT COUNT(*) FROM "QMBCTL" WHERE "STATUS" = 0
                              AND "SWTOPOST" = 0)");
  st.headers = value(R"(SELECT COUNT(*) FROM "QMBTHD")");
  return st;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PostingCrash, ARunKilledAtAnyWritePostsEveryBatchWholeOrNotAtAll) {
  const testing::SampleCompany company;
  for (int n = 1; n <= kBatches; ++n) company.Text(BatchOfReceipts(n));
  company.Text(TransfersAndARefusal());
  const std::string& path = company.path();
  const State before = Read(path);
  // Every entry posted but the refused one.
  constexpr std::int64_t kAll = kBatches * kEntries + kTransfers + kMixed - 1;
  const State none = before;
  State all = before;
  all.posted = all.posted_with_sequence = kBatches + 2;
  all.untouched = 1;  // the generated batch, ready to post
  all.entries_marked = kAll + 1;
  all.transactions = all.lines = all.audits = all.journal = all.gl_entries = kAll;
  all.errors = 1;
  all.uniquifier = before.uniquifier + kAll;
  all.sequence = before.sequence + 1;
  all.batches = before.batches + 2;
  all.generated = all.error_batches = 1;
  all.headers = before.headers + kTransfers + 1;
  ASSERT_EQ(before.integrity, "ok");
  ASSERT_EQ(before.untouched, kBatches + 2);
  ASSERT_EQ(before.generated, 0);
  ASSERT_EQ(before.transactions, 0);

  const std::string saved = Slurp(path);
  const auto restore = [&] {
    for (const char* tail : {"-wal", "-shm"}) fs::remove(path + tail);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << saved;
  };
  const auto work = [&] { return PostReady(path); };
  const int writes = host::testing::CountWrites(work);
  ASSERT_GT(writes, 5 * kAll) << "a header, line, audit row, journal and G/L entry each";
  ASSERT_EQ(Read(path), all);
  // The last tenth holds the transfer batch, the refused entry's batch and
  // the error-batch copy.
  for (int k : {1, 2, writes / 10, writes / 4, writes / 2, 3 * writes / 4, 9 * writes / 10,
                19 * writes / 20, writes - 12, writes - 6, writes - 3, writes - 2, writes - 1,
                writes, writes + 1}) {
    SCOPED_TRACE(k);
    restore();
    const auto outcome = host::testing::RunKilledAtWrite(k, work);
    ASSERT_EQ(outcome, k <= writes ? host::testing::KilledOutcome::kKilled
                                   : host::testing::KilledOutcome::kFinished);
    const State after = Read(path);
    EXPECT_EQ(after.integrity, "ok");
    EXPECT_TRUE(after == none || after == all);
    // "QMPOST" and the batch locks died with the run: a new run posts what
    // is left, each batch once.
    PostReady(path);
    EXPECT_EQ(Read(path), all);
  }
}

// An EFT batch posted with a signed file, the run killed at each change of
// a file (the temporary's creation and writes, the end-of-file patch, the
// signature's, the renames) and at its commit: each final name holds the
// earlier file or the whole new one, never part of one, and the new file
// only when the run committed.
TEST(PostingCrash, AKilledEftRunLeavesTheEarlierFileOrTheWholeNewOne) {
  const testing::SampleCompany company({}, true);
  const std::string folder = company.folder() + "/bank";
  fs::create_directory(folder);
  company.Text(testing::EftSetupScript(
                   {.folder = folder, .secure = 3, .seed = "Crash-Seed-0123456789-abcdefghijk"}) +
               testing::EftBatchScript({"-20", "-7.25", "-3"}));
  const std::string& path = company.path();
  const std::string file = folder + "/YPTDBANK1.TXT", sig = file + ".sig";
  const std::string saved = Slurp(path);
  const auto restore = [&] {
    for (const char* tail : {"-wal", "-shm"}) fs::remove(path + tail);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << saved;
    for (const auto& e : fs::directory_iterator(folder)) fs::remove(e.path());
    std::ofstream(file) << "earlier";
    std::ofstream(sig) << "old";
  };
  const auto work = [&] { return PostReady(path); };
  restore();
  const std::vector<int> file_writes = host::testing::WritesOfKind(work, host::db::WriteKind::kFile);
  // The temporary's creation and its block, the patch, the signature's two, the renames.
  ASSERT_GE(file_writes.size(), 7u);
  const std::string whole = Slurp(file), whole_sig = Slurp(sig);
  ASSERT_NE(whole, "earlier");
  ASSERT_EQ(whole_sig.size(), 64u);
  restore();
  const std::vector<int> commits = host::testing::WritesOfKind(work, host::db::WriteKind::kCommit);
  ASSERT_FALSE(commits.empty());
  std::vector<int> points = file_writes;
  points.push_back(commits.back());
  for (int k : points) {
    SCOPED_TRACE(k);
    restore();
    ASSERT_EQ(host::testing::RunKilledAtWrite(k, work), host::testing::KilledOutcome::kKilled);
    const std::string content = Slurp(file), signature = Slurp(sig);
    EXPECT_TRUE(content == "earlier" || content == whole) << content;
    EXPECT_TRUE(signature == "old" || signature == whole_sig) << signature;
    if (content == whole) EXPECT_EQ(Read(path).posted, 1);
  }
}

}  // namespace
}  // namespace qm::posting
