// A posting run killed at its k-th write of the company (SIGKILL in a child
// process, host/testing/killed_writer.h), for k spread over the whole run,
// inside its ledger documents, at its commit and between the commit and the
// ledger posts: the company is never damaged, every batch is either
// untouched or posted whole, no generated transfer batch, error batch or
// ledger document exists without the run that made it, the ledger batches
// of a committed run are complete (posted, or left for the user to post in
// the ledger when the kill came before their post), and a new run then
// posts each batch exactly once and no ledger document twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/db/database.h"
#include "host/db/query.h"
#include "host/db/scratch_database.h"
#include "host/db/sql_access.h"
#include "host/meter/scripted_meter.h"
#include "host/testing/company.h"
#include "host/testing/killed_writer.h"
#include "batch_scripts.h"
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
constexpr const char* kLastBatch = "000006";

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

// Batch 000006: ledger entries posted with AUTOPOSTAP, AUTOPOSTAR and
// AUTOPOSTPM on: two A/P payments (one payment batch), an A/R receipt (a
// receipt batch), an A/R refund (a refund batch) and a job-related payment
// whose split gives a charge and a cost document. The applied documents and
// the split are written as an import writes them.
struct LedgerEntry {
  const char* reference;
  int type;  // ENTRYTYPE: 1 A/P, 2 A/R, 0 a plain payment with a split
  const char* payer;
  const char* document;
  int amount;  // applied; negative: a refund
};
constexpr LedgerEntry kLedgerEntries[] = {
    {"901", 1, "1000", "CP-1", 30}, {"902", 1, "1000", "CP-2", 20}, {"903", 2, "1300", "CR-1", 40},
    {"904", 2, "1300", "CR-2", -15}, {"905", 0, "", "", 100}};
constexpr int kLedgerCount = std::size(kLedgerEntries);

std::string LedgerEntries() {
  std::string s = R"(open o QM0001
read o
put o AUTOPOSTAP 1
put o AUTOPOSTAR 1
put o AUTOPOSTPM 1
update o
expect 0
post o
expect 0
open ap AP0026
open ar AR0037
)" + std::string(testing::kBankClearsLedgers);
  for (const LedgerEntry& e : kLedgerEntries) {
    if (e.type == 0) continue;
    const std::string v = e.type == 1 ? "ap" : "ar";
    s += "init " + v + "\nput " + v + (e.type == 1 ? " IDVEND " : " IDCUST ") + e.payer +
         "\nput " + v + " IDINVC " + e.document + "\nput " + v + " CNTPAYM 1\nput " + v +
         " SWPAID 0\nput " + v + " AMTDUETC 1000\nput " + v + " AMTPYMRMTC 1000\ninsert " + v +
         "\nexpect 0\n";
  }
  s += std::string(testing::kEntryViewsWithDocuments) +
       "put c BATCHID 000000\ninit c\nupdate c\nexpect 0\n";
  // What the import writes afterwards: the applied documents, the split.
  std::string rows = "open x QM0012\nput x 999999997 1\nopen y QM0011\nput y 999999997 1\n"
                     "open j QM0015\nput j 999999997 1\n";
  int n = 0;
  for (const LedgerEntry& e : kLedgerEntries) {
    char entry[8];
    std::snprintf(entry, sizeof entry, "%05d", ++n);
    const std::string amount = std::to_string(std::abs(e.amount));
    s += std::string("init h\nput h REFERENCE ") + e.reference + "\n";
    if (e.type != 0)
      s += "put h ENTRYTYPE " + std::to_string(e.type) + "\nput h MISCCODE " + e.payer +
           " noverify\n";
    s += "init d\n";
    s += e.type == 2 && e.amount > 0 ? "put d SRCECODE RC\nput d DTLAMOUNT " + amount + "\n"
                                     : "put d SRCECODE PY\nput d CREDITAMT " + amount + "\n";
    if (e.type == 0) s += "put d ACCTID 5000\n";
    s += "insert d\nexpect 0\n";
    // The detail's key put on view `v`.
    const auto key = [&](const std::string& v) {
      return "put " + v + " BATCHID 000006\nput " + v + " ENTRYNO " + entry + "\nput " + v +
             " DETAILNO 0000000200\n";
    };
    if (e.type != 0) {
      s += std::string("init s\nput s IDCUST ") + e.payer + "\nput s DOCNUMBER " + e.document +
           "\nput s APPLAMOUNT " + std::to_string(e.amount) + "\ninsert s\nexpect 0\n";
      rows += "init x\n" + key("x") + "put x DOCNUMBER " + e.document + "\nput x PAYNUMBER 1\n" +
              "put x IDCUST " + e.payer + "\nput x ENTRYTYPE " + std::to_string(e.type) +
              "\nput x APPLAMOUNT " + std::to_string(e.amount) +
              "\nput x DISCOUNT 0\ninsert x\nexpect 0\n";
    } else {
      rows += key("y") + "read y\nexpect 0\nput y SWJOB 1\nupdate y\nexpect 0\npost y\nexpect 0\n";
      // A charge row (its charge code) and a cost row: SUBDETNO, CHARGECODE,
      // EXTCOSTHM, BILLAMT.
      for (const auto& [sub, charge, cost, bill] :
           {std::array<const char*, 4>{"000001", "MILEAGE", "0", "10"},
            std::array<const char*, 4>{"000002", "\"\"", "52.5", "90"}})
        rows += "init j\n" + key("j") + "put j SUBDETNO " + sub +
                "\nput j CONTRACT C-1000\nput j FMTCONTNO C-1000\nput j PROJECT P-100\n"
                "put j CATEGORY LABOR\nput j RESOURCE ENG\nput j CHARGECODE " + charge +
                "\nput j QUANTITY 1\nput j EXTCOSTHM " + cost + "\nput j BILLAMT " + bill +
                "\nput j BILLAMTHM " + bill +
                "\nput j BILLTYPE 2\nput j TRACCTID 4000\nput j WPACCTID 5000\ninsert j\n"
                "expect 0\n";
    }
    s += "update d\nexpect 0\ninsert h\nexpect 0\npost d\nexpect 0\n";
  }
  return s + rows + "post x\nexpect 0\npost j\nexpect 0\nput c SWTOPOST 1\nupdate c\nexpect 0\n";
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

// The number `sql` answers on `db` (-1: none).
std::int64_t Number(host::db::Database& db, const char* sql,
                    const std::vector<host::db::SqlValue>& params = {}) {
  host::db::QueryValue v;
  if (host::db::QueryFirstValue(db, sql, params, &v) != 0) return -1;
  const auto* n = std::get_if<std::int64_t>(&v);
  return n != nullptr ? *n : -1;
}

State Read(const std::string& path) {
  State st;
  std::unique_ptr<host::db::Database> db;
  if (host::db::Database::Open(path, &db) != 0) return st;
  const auto value = [&](const char* sql) { return Number(*db, sql); };
  // The engine's own check of the database: "ok", or its first problem.
  std::vector<std::string> problems;
  if (host::db::CheckStoreStructure(*db, &problems) == 0)
    st.integrity = problems.empty() ? "ok" : problems[0];
  st.posted = value(R"(SELECT COUNT(*) FROM "QMBCTL" WHERE "STATUS" = 3
                       AND ("ACTIVESW" || '') = 'I')");
  st.untouched = value(R"(SELECT COUNT(*) FROM "QMBCTL" WHERE "STATUS" = 0
                          AND ("ACTIVESW" || '') = 'A' AND "SWTOPOST" = 1)");
  st.posted_with_sequence = value(R"(SELECT COUNT(*) FROM "QMBCTL" WHERE "POSTSEQ" = 1)");
  st.entries_marked = value(R"(SELECT COUNT(*) FROM "QMBTHD" WHERE "SWPOSTED" = 1)");
  st.transactions = value(R"(SELECT COUNT(*) FROM "QMTRHD")");
  st.lines = value(R"(SELECT COUNT(*) FROM "QMTRDT")");
  st.audits = value(R"(SELECT COUNT(*) FROM "QMTRAU")");
  st.journal = value(R"(SELECT COUNT(*) FROM "QMPJHD")");
  st.gl_entries = value(R"(SELECT COUNT(*) FROM "QMGLEN")");
  st.errors = value(R"(SELECT COUNT(*) FROM "QMPERR")");
  st.uniquifier = Number(*db, R"(SELECT "UNIQUIFIER" FROM "QMBANK" WHERE "BANKCODE" = ?)",
                         {host::db::SqlBytes("TDBANK      ")});
  st.sequence = value(R"(SELECT "NPSTSEQN" FROM "QMOPTIO")");
  st.batches = value(R"(SELECT COUNT(*) FROM "QMBCTL")");
  st.generated = value(R"(SELECT COUNT(*) FROM "QMBCTL" WHERE "ENTRYTYPE" = 8)");
  st.error_batches = value(R"(SELECT COUNT(*) FROM "QMBCTL" WHERE "STATUS" = 0
                              AND "SWTOPOST" = 0)");
  st.headers = value(R"(SELECT COUNT(*) FROM "QMBTHD")");
  return st;
}

// What the company holds of the ledger documents and batches the run makes.
struct Ledger {
  std::int64_t payments = -1, receipts = -1, refunds = -1, charges = -1, costs = -1,
               batches = -1, complete = -1, posted = -1, unposted = -1, with_lines = -1,
               stray_lines = -1;
  bool operator==(const Ledger&) const = default;
};

// Amounts are stored in thousandths; a batch is complete when its count and
// total are those of the documents under it (a refund batch, which keeps
// neither, when it holds its refund). Posted: batches of status 3 and
// job-cost documents of POSTSTAT 1; unposted: batches open or ready (1, 7)
// and job-cost documents of POSTSTAT 0. With lines: the documents that have
// lines; stray lines: lines without their document.
Ledger ReadLedger(const std::string& path) {
  Ledger l;
  std::unique_ptr<host::db::Database> db;
  if (host::db::Database::Open(path, &db) != 0) return l;
  const auto value = [&](const char* sql) { return Number(*db, sql); };
  l.payments = value(R"(SELECT COUNT(*) FROM "APTCR")");
  l.receipts = value(R"(SELECT COUNT(*) FROM "ARTCR")");
  l.refunds = value(R"(SELECT COUNT(*) FROM "ARRFH")");
  l.charges = value(R"(SELECT COUNT(*) FROM "PMCHRGH")");
  l.costs = value(R"(SELECT COUNT(*) FROM "PMCEH")");
  l.batches = value(R"(SELECT (SELECT COUNT(*) FROM "APBTA") + (SELECT COUNT(*) FROM "ARBTA")
                              + (SELECT COUNT(*) FROM "ARRBTA"))");
  l.complete = value(R"(SELECT
      (SELECT COUNT(*) FROM "APBTA" b WHERE
         "CNTENTR" = (SELECT COUNT(*) FROM "APTCR" t WHERE t."CNTBTCH" = b."CNTBTCH"
                      AND (t."BTCHTYPE" || '') = (b."PAYMTYPE" || ''))
         AND "AMTENTR" = (SELECT COALESCE(SUM(ABS(t."AMTRMIT")), 0) FROM "APTCR" t
                          WHERE t."CNTBTCH" = b."CNTBTCH"
                          AND (t."BTCHTYPE" || '') = (b."PAYMTYPE" || '')))
    + (SELECT COUNT(*) FROM "ARBTA" b WHERE
         "CNTENTR" = (SELECT COUNT(*) FROM "ARTCR" t WHERE t."CNTBTCH" = b."CNTBTCH"
                      AND (t."CODEPYMTYP" || '') = (b."CODEPYMTYP" || ''))
         AND "AMTENTR" = (SELECT COALESCE(SUM(ABS(t."AMTRMIT")), 0) FROM "ARTCR" t
                          WHERE t."CNTBTCH" = b."CNTBTCH"
                          AND (t."CODEPYMTYP" || '') = (b."CODEPYMTYP" || '')))
    + (SELECT COUNT(*) FROM "ARRBTA" b WHERE EXISTS (SELECT 1 FROM "ARRFH" f
                                                     WHERE f."CNTBTCH" = b."CNTBTCH")))");
  l.posted = value(R"(SELECT (SELECT COUNT(*) FROM "APBTA" WHERE "BATCHSTAT" = 3)
                           + (SELECT COUNT(*) FROM "ARBTA" WHERE "BATCHSTAT" = 3)
                           + (SELECT COUNT(*) FROM "ARRBTA" WHERE "BATCHSTAT" = 3)
                           + (SELECT COUNT(*) FROM "PMCHRGH" WHERE "POSTSTAT" = 1)
                           + (SELECT COUNT(*) FROM "PMCEH" WHERE "POSTSTAT" = 1))");
  l.unposted = value(R"(SELECT (SELECT COUNT(*) FROM "APBTA" WHERE "BATCHSTAT" IN (1, 7))
                             + (SELECT COUNT(*) FROM "ARBTA" WHERE "BATCHSTAT" IN (1, 7))
                             + (SELECT COUNT(*) FROM "ARRBTA" WHERE "BATCHSTAT" IN (1, 7))
                             + (SELECT COUNT(*) FROM "PMCHRGH" WHERE "POSTSTAT" = 0)
                             + (SELECT COUNT(*) FROM "PMCEH" WHERE "POSTSTAT" = 0))");
  // Each document and its lines: payments, receipts, refunds, charges, costs.
  static constexpr const char* kPairs[][3] = {
      {"APTCR", "APTCP", R"((l."BATCHTYPE" || '') = (d."BTCHTYPE" || '')
                            AND l."CNTBTCH" = d."CNTBTCH" AND l."CNTRMIT" = d."CNTENTR")"},
      {"ARTCR", "ARTCP", R"((l."CODEPAYM" || '') = (d."CODEPYMTYP" || '')
                            AND l."CNTBTCH" = d."CNTBTCH" AND l."CNTITEM" = d."CNTITEM")"},
      {"ARRFH", "ARRFD", R"(l."CNTBTCH" = d."CNTBTCH" AND l."CNTITEM" = d."CNTITEM")"},
      {"PMCHRGH", "PMCHRGD", R"(l."CHRGUNIQ" = d."CHRGUNIQ")"},
      {"PMCEH", "PMCED", R"(l."CEUNIQ" = d."CEUNIQ")"}};
  l.with_lines = l.stray_lines = 0;
  for (const auto& [document, line, match] : kPairs) {
    const std::string exists = std::string(" EXISTS (SELECT 1 FROM \"") + document + "\" d, \"" +
                               line + "\" l WHERE " + match + " AND ";
    const std::int64_t with = value(("SELECT COUNT(*) FROM \"" + std::string(document) + "\" o" +
                                     " WHERE" + exists + "d.host_row_id = o.host_row_id)").c_str());
    const std::int64_t stray = value(("SELECT COUNT(*) FROM \"" + std::string(line) + "\" o" +
                                      " WHERE NOT" + exists + "l.host_row_id = o.host_row_id)").c_str());
    l.with_lines = with < 0 || l.with_lines < 0 ? -1 : l.with_lines + with;
    l.stray_lines = stray < 0 || l.stray_lines < 0 ? -1 : l.stray_lines + stray;
  }
  return l;
}

// The rows of every table of the company. A run killed before its commit
// leaves each table as it was; one killed after it leaves each as the whole
// run does, for the ledger posts after the commit change states only: no
// document or line is missing or there twice.
using RowCounts = std::map<std::string, std::int64_t>;

RowCounts CountRows(const std::string& path) {
  RowCounts rows;
  std::unique_ptr<host::db::Database> db;
  if (host::db::Database::Open(path, &db) != 0) return rows;
  std::vector<host::db::SchemaEntry> schema;
  if (host::db::ReadSchema(*db, &schema) != 0) return rows;
  for (const host::db::SchemaEntry& e : schema) {
    const std::string& t = e.name;
    if (e.type != host::db::SchemaEntry::kTable || t.starts_with("sqlite")) continue;
    // Bank Services lines are written by each ledger post, in its own
    // transaction after the run's commit (the ledger's own outcome). The
    // process log of a server company (beside a company file, not in it)
    // logs each run as it starts, in a transaction of its own.
    if (t == "BKTRAND" || t == "process_log") continue;
    rows[t] = Number(*db, ("SELECT COUNT(*) FROM \"" + t + "\"").c_str());
  }
  return rows;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The company with the batches to post, the first run's writes and the
// states the checks compare, made once for a test case.
struct Prepared {
  testing::SampleCompany company;
  std::optional<host::testing::CompanySnapshot> saved;  // the company before any run
  std::vector<host::testing::Write> log;
  int commit = 0;     // the number of the run's commit
  State none, all;
  Ledger posted;      // every ledger batch and job-cost document posted
  RowCounts rows_none, rows_all;
};

constexpr Ledger kNoLedger{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Every entry posted but the refused one.
constexpr std::int64_t kAll = kBatches * kEntries + kTransfers + kMixed - 1 + kLedgerCount;

void Prepare(Prepared& p) {
  for (int n = 1; n <= kBatches; ++n) p.company.Text(BatchOfReceipts(n));
  p.company.Text(TransfersAndARefusal());
  p.company.Text(LedgerEntries());
  const std::string& path = p.company.path();
  const State before = Read(path);
  p.none = p.all = before;
  State& all = p.all;
  all.posted = all.posted_with_sequence = kBatches + 3;
  all.untouched = 1;  // the generated batch, ready to post
  all.entries_marked = kAll + 1;
  all.transactions = all.lines = all.audits = all.journal = all.gl_entries = kAll;
  all.errors = 1;
  all.uniquifier = before.uniquifier + kAll;
  all.sequence = before.sequence + 1;
  all.batches = before.batches + 2;
  all.generated = all.error_batches = 1;
  all.headers = before.headers + kTransfers + 1;
  // Two payments in one batch, a receipt, a refund, a charge and a cost.
  p.posted = {.payments = 2, .receipts = 1, .refunds = 1, .charges = 1, .costs = 1,
              .batches = 3, .complete = 3, .posted = 5, .unposted = 0, .with_lines = 6,
              .stray_lines = 0};
  ASSERT_EQ(before.integrity, "ok");
  ASSERT_EQ(before.untouched, kBatches + 3);
  ASSERT_EQ(before.generated, 0);
  ASSERT_EQ(before.transactions, 0);
  ASSERT_EQ(ReadLedger(path), kNoLedger);
  p.saved.emplace(path);
  p.rows_none = CountRows(path);
  ASSERT_FALSE(p.rows_none.empty());
  p.log = host::testing::WriteLog([&] { return PostReady(path); });
  ASSERT_GT(p.log.size(), 5u * kAll) << "a header, line, audit row, journal and G/L entry each";
  ASSERT_EQ(Read(path), all);
  ASSERT_EQ(ReadLedger(path), p.posted);
  p.rows_all = CountRows(path);
  // The run's own commit is the first; each ledger post after it commits
  // on its own.
  const auto first_commit =
      std::find_if(p.log.begin(), p.log.end(),
                   [](const host::testing::Write& w) { return w.kind == host::db::WriteKind::kCommit; });
  ASSERT_NE(first_commit, p.log.end());
  p.commit = static_cast<int>(first_commit - p.log.begin()) + 1;
  ASSERT_LT(p.commit, static_cast<int>(p.log.size()));
}

// The write numbers a run is killed at, in increasing order: spread over
// the run up to its commit (the last tenth holds the transfer batch, the
// refused entry's batch and the error-batch copy); inside the ledger
// documents: a payment batch made, a payment's line written before its
// header, the batch counting a payment, a receipt, a refund's line, a cost
// document after the charge; the commit; after it the ledger posts, each a
// transaction of its own (a batch marked ready, then posted; a job-cost
// document posted): killed before the first, with the payment batch ready,
// with it posted, with all but the last document posted; the last write
// (the last post's commit) and one past it.
std::vector<int> KillPoints(const Prepared& p) {
  const int c = p.commit, writes = static_cast<int>(p.log.size());
  std::vector<int> k = {1,      2,     c / 10, c / 4,  c / 2, 3 * c / 4, 9 * c / 10,
                        19 * c / 20, c - 12, c - 6, c - 3, c - 2, c - 1, c,
                        writes, writes + 1};
  const auto first = [&](const char* table) {
    const auto at = std::find_if(p.log.begin(), p.log.begin() + c,
                                 [&](const host::testing::Write& w) { return w.table == table; });
    EXPECT_NE(at, p.log.begin() + c) << table;
    return static_cast<int>(at - p.log.begin()) + 1;
  };
  for (int n : {first("APBTA"), first("APTCP"), first("APTCR") + 1, first("ARTCR"),
                first("ARRFD"), first("PMCEH")})
    k.push_back(n);
  // The posts' writes after the commit (each followed by its commit).
  std::vector<int> posts;
  for (int n = c + 1; n <= writes; ++n)
    if (p.log[n - 1].kind != host::db::WriteKind::kCommit) posts.push_back(n);
  EXPECT_GE(posts.size(), 4u);
  if (posts.size() < 4) return k;
  // On a server run, where each point costs a run on the server beside the
  // part's own set-up, one point a part: a payment's line inside the ledger
  // documents, the commit, the first ledger post after it.
  if (!host::db::TestServerUri().empty()) return {first("APTCP"), c, posts[0]};
  k.insert(k.end(), {posts[0], posts[1], posts[2], posts.back()});
  std::sort(k.begin(), k.end());
  k.erase(std::unique(k.begin(), k.end()), k.end());
  return k;
}

// Kill points are dealt round robin to kParts test cases that run side by
// side (each makes its own company).
constexpr int kParts = 3;

class PostingCrashParts : public ::testing::TestWithParam<int> {};

TEST_P(PostingCrashParts, ARunKilledAtAnyWritePostsEveryBatchWholeOrNotAtAll) {
  Prepared p;
  ASSERT_NO_FATAL_FAILURE(Prepare(p));
  const std::string& path = p.company.path();
  const auto work = [&] { return PostReady(path); };
  const int writes = static_cast<int>(p.log.size());
  const std::vector<int> points = KillPoints(p);
  std::int64_t last_posted = 0;
  for (std::size_t i = GetParam(); i < points.size(); i += kParts) {
    const int k = points[i];
    SCOPED_TRACE(k);
    p.saved->Restore();
    const auto outcome = host::testing::RunKilledAtWrite(k, work);
    ASSERT_EQ(outcome, k <= writes ? host::testing::KilledOutcome::kKilled
                                   : host::testing::KilledOutcome::kFinished);
    const State after = Read(path);
    const Ledger ledger = ReadLedger(path);
    EXPECT_EQ(after.integrity, "ok");
    EXPECT_EQ(CountRows(path), k <= p.commit ? p.rows_none : p.rows_all);
    if (k <= p.commit) {
      // Killed before the commit: nothing of the run, no ledger document
      // or batch.
      EXPECT_EQ(after, p.none);
      EXPECT_EQ(ledger, kNoLedger);
    } else {
      // Committed: the cash book posted whole, every ledger document there
      // once, every ledger batch complete, posted or left unposted for the
      // user to post in the ledger; the posts already made stay made.
      EXPECT_EQ(after, p.all);
      Ledger expected = p.posted;
      expected.posted = ledger.posted;
      expected.unposted = p.posted.posted - ledger.posted;
      EXPECT_EQ(ledger, expected);
      EXPECT_GE(ledger.posted, last_posted);
      if (k == p.commit + 1) {
        EXPECT_EQ(ledger.posted, 0);
      }
      if (k > writes) {
        EXPECT_EQ(ledger.posted, p.posted.posted);
      }
      last_posted = ledger.posted;
    }
    // "QMPOST" and the batch locks died with the run: a new run posts what
    // is left, each batch once, and makes or posts no ledger document of a
    // committed run again.
    PostReady(path);
    EXPECT_EQ(Read(path), p.all);
    EXPECT_EQ(ReadLedger(path), k <= p.commit ? p.posted : ledger);
    EXPECT_EQ(CountRows(path), p.rows_all);
  }
}

INSTANTIATE_TEST_SUITE_P(Kills, PostingCrashParts, ::testing::Range(0, kParts));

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
  const host::testing::CompanySnapshot saved(path);
  const auto restore = [&] {
    saved.Restore();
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
