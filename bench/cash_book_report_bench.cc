// The cash book of one bank for one month printed to PDF from its
// definition ("qmqmrs", with the selection formula the cash book reports
// screen builds), among 200,000 transaction headers of 20 banks over two
// years, beside a plain SQL select of the same rows written as text lines.
// Before the runs the query plan of the report's selection is printed: the
// bank and date key (QMTRHD key 2) must serve it, not a walk of the bank's
// references or of the table.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "screens/reports/cash_book_selection.h"
#include "cash_book_setup.h"
#include "host/core/field_text.h"
#include "host/db/cursor.h"
#include "host/db/database.h"
#include "host/db/dictionary.h"
#include "host/db/query.h"
#include "host/db/table.h"
#include "host/report/formula.h"
#include "host/report/report.h"
#include "host/testing/company.h"
#include "query_lines.h"
#include "ratio_reporter.h"
#include "modules/sample/sample_company.h"

namespace {

namespace fs = std::filesystem;
using qm::bench::Check;
using qm::bench::BankCode;
using qm::bench::Put;
using qm::bench::SetField;

constexpr int kBanks = 20, kPerBank = 10000;  // 200,000 headers over 2024 and 2025

// The upper reference is twelve z's, which sorts after the blank-padded numbers the constructor
// writes, so the reference range shuts out none of them. The dates are whole numbers in the form
// yyyymmdd.
screens::reports::CashBookChoices March2025() {
  screens::reports::CashBookChoices c;
  c.bank = BankCode(7);
  c.reference_to = "zzzzzzzzzzzz";
  c.date_from = {20250301};
  c.date_to = {20250331};
  return c;
}

// One signed-on company that both benchmarks use. `out` serves twice: as the folder the PDF is
// printed to and, with ".txt" added, as the name of the plain side's text file. `session` is
// declared after `company`, so it is destroyed first, while the company still exists.
struct Company {
  host::testing::TestCompany company{MakeSampleCompany};
  std::unique_ptr<host::testing::SignedOn> session;
  std::string out = company.path() + ".out";
  std::string formula = screens::reports::CashBookFormula(March2025(), false);

  Company() {
    session = host::testing::SignOnTo(company.path(), "ADMIN", false);
    host::client::Client& client = session->client;
    qm::bench::SetUpCashBook(client, {"PY", "VD", "AR", "AP"});
    // One header written through the view, as posting leaves it; the rest
    // are copies of its record through the table store.
    host::client::View transactions;
    Check(client.Open("QM0018", &transactions).ok(), "open transactions");
    Put(transactions, "999999997", "10");
    Check(transactions.Run(QM_OP_INIT).ok(), "transaction init");
    for (auto [field, value] : {std::pair<const char*, const char*>{"BANKCODE", "TDBANK"},
                                {"REFERENCE", "T"}, {"UNIQUIFIER", "1"}, {"DATE", "2024-01-01"},
                                {"POSTSEQ", "1"}, {"NEXTAUDCNT", "1"}, {"TEXTDESC", "Payment"}})
      Put(transactions, field, value);
    Check(transactions.Run(QM_OP_INSERT).ok(), "transaction insert");
    host::db::Database& db = session->on->database();
    std::unique_ptr<host::db::Table> headers;
    Check(db.OpenTable("QMTRHD", &headers) == 0, "open QMTRHD");
    const host::db::TableDef& def = headers->def();
    // The record is filled once from the template and then reused for every insert. Fields the
    // loop does not set, such as POSTSEQ and NEXTAUDCNT, keep the template's values in all the
    // copies.
    std::vector<std::uint8_t> record(def.record_length);
    host::db::Cursor cursor(*headers);
    Check(cursor.First(0, 0, record.data()) == 0, "the template header");
    // The template goes once its bytes are in `record`, so the TDBANK row does not add to the
    // 200,000 generated ones.
    Check(cursor.Delete() == 0, "template deleted");
    // One transaction holds all the inserts, so there is a single commit instead of one for each
    // header.
    Check(db.Begin() == 0, "begin");
    for (int b = 1; b <= kBanks; ++b) {
      for (int i = 0; i < kPerBank; ++i) {
        // Spreads 10,000 headers over days 0 to 729, about 14 a day. Days 425 to 454 fall in March
        // 2025, which are i = 5822 to 6232, or 411 headers for each bank.
        const int day = i * 730 / kPerBank;  // two years, in order
        const int year = 2024 + day / 365, in_year = day % 365;
        // Months are blocks of 30 days, with the days left over at the end of the year held in
        // month 12. The day stays within 1 to 28, so it is valid in February too. For i = 9999,
        // day is 729 and in_year 364, which gives 2025-12-05. The last two days of a block wrap to
        // the 1st and 2nd, so dates do not strictly rise with i.
        const int month = std::min(12, in_year / 30 + 1), dom = in_year % 30 % 28 + 1;
        char date[16], reference[16], period[4];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", year, month, dom);
        // Right-aligned in twelve places, so that text order is also number order: 2 sorts before
        // 10.
        std::snprintf(reference, sizeof reference, "%12d", i + 1);
        std::snprintf(period, sizeof period, "%02d", month);
        SetField(def, record, "BANKCODE", BankCode(b));
        SetField(def, record, "REFERENCE", reference);
        SetField(def, record, "UNIQUIFIER", std::to_string(i + 1));
        SetField(def, record, "DATE", date);
        SetField(def, record, "FISCYR", std::to_string(year));
        SetField(def, record, "PERIOD", period);
        // Scatters whole amounts from -90000 to 109999 in a repeatable way: i = 0 gives -90000.00
        // and i = 1 gives -82081.00. The product stays below 80 million, well within an int.
        SetField(def, record, "BANKAMOUNT", std::to_string((i * 7919) % 200000 - 90000) + ".00");
        SetField(def, record, "TEXTDESC", "Payment to supplier number " + std::to_string(i));
        Check(cursor.Insert(record.data()) == 0, "header insert");
      }
    }
    Check(db.Commit() == 0, "commit");
    host::report::SetReportFolder(std::string(QM_BINARY_DIR) + "/resources/reports");
  }

  // The WHERE the report's formula compiles to, over the table's columns.
  host::db::SqlClause Where() {
    host::db::Database& db = session->on->database();
    host::db::SqlClause where;
    std::string why;
    // Gives the formula compiler each field's type, size and decimals from the company's own
    // dictionary. A field that cannot be read returns false and leaves `f` untouched.
    const auto lookup = [&](std::string_view table, std::string_view field,
                            host::report::FormulaField* f) {
      host::db::FieldDef d;
      if (host::db::ReadFieldLayout(db, std::string(table), std::string(field), &d) != 0) return false;
      *f = {d.type, d.size, d.decimals};
      return true;
    };
    Check(host::report::CompileFormula(formula, lookup, &where, &why), "formula");
    return where;
  }
};

// Built on the first call, which PrintPlan makes before the benchmarks run, so the slow load is
// outside their timings and both sides read the same rows.
Company& Shared() {
  static Company c;
  return c;
}

// Ends at WHERE so that the compiled clause can be appended. The plan and the plain select share
// it, which keeps the printed plan about the same columns.
constexpr char kColumns[] =
    "SELECT \"QMTRHD\".\"REFERENCE\", \"QMTRHD\".\"DATE\", \"QMTRHD\".\"TEXTDESC\", "
    "\"QMTRHD\".\"RECONCILED\", \"QMTRHD\".\"BANKAMOUNT\" FROM \"QMTRHD\" WHERE ";

void PrintPlan() {
  Company& c = Shared();
  const host::db::SqlClause where = c.Where();
  sqlite3* db = nullptr;
  // A second, read-only connection straight to SQLite. It sees the headers because the constructor
  // has committed them.
  Check(sqlite3_open_v2(c.company.path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK,
        "open the company file");
  const std::string sql = std::string("EXPLAIN QUERY PLAN ") + kColumns + where.text;
  sqlite3_stmt* st = nullptr;
  Check(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK, "query plan");
  // SQLite numbers parameters from 1, so params[0] is bound as 1. A value is a blob, an integer
  // or, failing both, a double; another kind added to the variant would make std::get throw.
  for (std::size_t i = 0; i < where.params.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    if (const auto* b = std::get_if<std::vector<std::uint8_t>>(&where.params[i]))
      sqlite3_bind_blob(st, n, b->data(), static_cast<int>(b->size()), SQLITE_TRANSIENT);
    else if (const auto* v = std::get_if<std::int64_t>(&where.params[i]))
      sqlite3_bind_int64(st, n, *v);
    else
      sqlite3_bind_double(st, n, std::get<double>(where.params[i]));
  }
  std::fprintf(stderr, "selection: %s\n", c.formula.c_str());
  // Column 3 of EXPLAIN QUERY PLAN is the readable detail text.
  while (sqlite3_step(st) == SQLITE_ROW)
    std::fprintf(stderr, "plan: %s\n", reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
  // The statement must be finalized first, since sqlite3_close refuses to close a connection that
  // still has one.
  sqlite3_finalize(st);
  sqlite3_close(db);
}

// The time covers the whole path from selecting the definition to the finished PDF, with only the
// removal of the output left out.
void BM_MonthOfOneBankToPdf(benchmark::State& state) {
  Company& c = Shared();
  int pages = 0;
  for (auto _ : state) {
    std::string error;
    auto r = host::report::Report::Select("qmqmrs", "", "QM7100", &error);
    if (!r || !r->Attach(&c.session->on->database(), &error)) state.SkipWithError(error.c_str());
    r->SetParameter("OPENINGBALANCE", "1000.000");
    // This text does not follow March2025(); choosing another bank there means changing it here
    // too.
    r->SetParameter("BANKRANGE", "Bank Code [B07]");
    if (!r->SetSelection(c.formula, &error)) state.SkipWithError(error.c_str());
    r->settings.directory = c.out;
    if (!r->Print(&error)) state.SkipWithError(error.c_str());
    pages = r->pages();
    state.PauseTiming();
    fs::remove(r->output());
    state.ResumeTiming();
  }
  state.counters["pages"] = pages;
}

// The formula is compiled once, before the timing, while opening the query, reading the rows and
// writing the text file are timed in each iteration.
void BM_SameRowsAsTextLines(benchmark::State& state) {
  Company& c = Shared();
  const host::db::SqlClause where = c.Where();
  const std::string sql = kColumns + where.text + " ORDER BY \"QMTRHD\".\"REFERENCE\", \"QMTRHD\".\"DATE\"";
  int rows = 0;
  for (auto _ : state) {
    std::unique_ptr<host::db::Query> q;
    host::db::Query::Open(c.session->on->database(), sql, where.params, &q);
    rows = qm::bench::WriteQueryLines(*q, c.out + ".txt");
  }
  state.counters["rows"] = rows;
}

BENCHMARK(BM_SameRowsAsTextLines)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_MonthOfOneBankToPdf)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  PrintPlan();
  // The two names must match the registered benchmarks, the PDF side first as the ratio's label
  // has it.
  return qm::bench::RunWithRatios(
      argc, argv, {{"PDF / plain text lines", "BM_MonthOfOneBankToPdf", "BM_SameRowsAsTextLines"}});
}
