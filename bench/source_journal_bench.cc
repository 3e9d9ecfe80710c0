// The source journal ("qmsjnl", the formula the source journals screen
// builds) printed to PDF over 200,000 detail lines (100,000 transactions of
// 20 banks over 2024 and 2025, two lines each), beside a plain SQL join of
// the same rows written as text lines: (a) one bank and one month, (b) only
// a status filter (every reconciled line). Each side reports the growth of
// the process's peak memory during its runs (peak_MiB).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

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
using qm::bench::MemoryKiB;
using qm::bench::BankCode;
using qm::bench::Put;
using qm::bench::SetField;

// The counts fix the fixture: 20 banks of 5,000 transactions make 100,000 headers. The arithmetic
// in the constructor spreads each bank's transactions evenly over 730 days, so a change here also
// moves how many rows each filter finds.
constexpr int kBanks = 20, kPerBank = 5000, kLines = 2;  // 200,000 detail lines

// The formulas as the screen writes them: (a) the bank row B07 and the date
// row March 2025; (b) every row empty, the Reconciled box alone ticked.
const char kOneBankMonth[] =
    "NumberVar Range D := 20250301 to 20250331; ({QMTRDT.BANKCODE} >= \"B07\" AND {QMTRDT.BANKCODE} <= "
    "\"B07\") and {QMTRHD.DATE} in D and  ({QMTRHD.RECONCILED} = 0 or {QMTRHD.RECONCILED} = 1 or "
    "{QMTRHD.RECONCILED} = 2 or {QMTRHD.RECONCILED} = 3)";
// The fixture sets RECONCILED to i % 4, so this keeps a quarter of the transactions: 1,250 a bank,
// 25,000 in all, or 50,000 detail lines. The month formula above accepts all four values, so there
// only the bank and the date narrow the rows.
const char kStatusOnly[] = " ({QMTRHD.RECONCILED} = 1)";

// The company that both sides read. The order of the members matters: `out` is built from
// company.path(), and the session, declared after the company, is destroyed before it.
struct Company {
  host::testing::TestCompany company{MakeSampleCompany};
  std::unique_ptr<host::testing::SignedOn> session;
  std::string out = company.path() + ".out";

  // Signs on, sets up the cash book, then fills headers and details straight through table cursors
  // in one transaction. The source codes of the detail lines, PY and VD, are among those given to
  // the setup.
  Company() {
    session = host::testing::SignOnTo(company.path(), "ADMIN", false);
    qm::bench::SetUpCashBook(session->client, {"PY", "VD", "AR", "AP"});
    host::db::Database& db = session->on->database();
    std::unique_ptr<host::db::Table> headers, details;
    Check(db.OpenTable("QMTRHD", &headers) == 0, "open QMTRHD");
    Check(db.OpenTable("QMTRDT", &details) == 0, "open QMTRDT");
    const host::db::TableDef& hd = headers->def();
    const host::db::TableDef& dd = details->def();
    std::vector<std::uint8_t> h(hd.record_length), d(dd.record_length);
    host::db::Cursor hc(*headers), dc(*details);
    Check(db.Begin() == 0, "begin");
    for (int b = 1; b <= kBanks; ++b) {
      for (int i = 0; i < kPerBank; ++i) {
        // Maps i to a day from 0 to 729: i = 0 gives 0 and i = 4999 gives 3649270 / 5000 = 729.
        // Several transactions share a day.
        const int day = i * 730 / kPerBank;
        const int year = 2024 + day / 365, in_year = day % 365;
        // Months are blocks of 30 days, and the last days of the year are held in December:
        // in_year 364 gives 13, cut to 12. The day stays within 1 to 28, so it is valid in
        // February too: in_year 29 gives 29 % 28 + 1 = 2. March 2025 is days 425 to 454, which is
        // i from 2911 to 3116, or 206 transactions in each bank.
        const int month = std::min(12, in_year / 30 + 1), dom = in_year % 30 % 28 + 1;
        char date[16], reference[16], period[4];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", year, month, dom);
        // Right-aligned in 12 characters, so that text order is also number order. Each bank uses
        // the same references again, which is why the join needs the bank code as well.
        std::snprintf(reference, sizeof reference, "%12d", i + 1);
        std::snprintf(period, sizeof period, "%02d", month);
        // The buffer serves every row, so it is cleared first; otherwise a field not set below
        // would keep the previous row's bytes.
        std::fill(h.begin(), h.end(), 0);
        SetField(hd, h, "BANKCODE", BankCode(b));
        SetField(hd, h, "REFERENCE", reference);
        SetField(hd, h, "UNIQUIFIER", std::to_string(i + 1));
        SetField(hd, h, "DATE", date);
        SetField(hd, h, "FISCYR", std::to_string(year));
        SetField(hd, h, "PERIOD", period);
        SetField(hd, h, "BATCHID", "000001");
        SetField(hd, h, "POSTSEQ", std::to_string(1 + i / 100));
        SetField(hd, h, "RECONCILED", std::to_string(i % 4));
        Check(hc.Insert(h.data()) == 0, "header insert");
        for (int l = 1; l <= kLines; ++l) {
          std::fill(d.begin(), d.end(), 0);
          // Bank code, reference and uniquifier repeat the header's values exactly; the join in
          // AsTextLines finds the header by these three.
          SetField(dd, d, "BANKCODE", BankCode(b));
          SetField(dd, d, "REFERENCE", reference);
          SetField(dd, d, "UNIQUIFIER", std::to_string(i + 1));
          SetField(dd, d, "DETAILNO", std::to_string(l));
          SetField(dd, d, "SRCECODE", l == 1 ? "PY" : "VD");
          SetField(dd, d, "ACCTID", "6100");
          SetField(dd, d, "TEXTDESC", "Payment to supplier number " + std::to_string(i));
          // Gives a spread of whole amounts from -90000 to 109999, of both signs: i = 0 and l = 1
          // give 1 - 90000, written as -89999.000.
          SetField(dd, d, "AMOUNT", std::to_string((i * 7919 + l) % 200000 - 90000) + ".000");
          Check(dc.Insert(d.data()) == 0, "detail insert");
        }
      }
    }
    Check(db.Commit() == 0, "commit");
    host::report::SetReportFolder(std::string(QM_BINARY_DIR) + "/resources/reports");
  }

  // Turns a report formula into an SQL condition and its parameters, so the plain join can filter
  // by the formula the report is given. The lookup takes each field's type, size and decimals from
  // the company's dictionary, and returns false for a field whose layout can't be read.
  host::db::SqlClause Where(const char* formula) {
    host::db::Database& db = session->on->database();
    host::db::SqlClause where;
    std::string why;
    const auto lookup = [&](std::string_view table, std::string_view field, host::report::FormulaField* f) {
      host::db::FieldDef d;
      if (host::db::ReadFieldLayout(db, std::string(table), std::string(field), &d) != 0) return false;
      *f = {d.type, d.size, d.decimals};
      return true;
    };
    Check(host::report::CompileFormula(formula, lookup, &where, &why), why.c_str());
    return where;
  }
};

// Built on the first call and shared by all four benchmarks. Both callers ask for it before their
// timed loop, so filling the tables is not in any timing.
Company& Shared() {
  static Company c;
  return c;
}

// Times the whole report, from selecting it to the written PDF, anew in each iteration. The memory
// figure is the peak over all iterations less the resident size before the first.
void ToPdf(benchmark::State& state, const char* formula) {
  Company& c = Shared();
  const long start = MemoryKiB("VmRSS:");
  // Writing 5 here makes Linux reset the peak resident size (VmHWM) to the current one. Without it
  // the peak of the fixture's build or of an earlier benchmark would be counted.
  std::ofstream("/proc/self/clear_refs") << "5";
  int pages = 0;
  for (auto _ : state) {
    std::string error;
    auto r = host::report::Report::Select("qmsjnl", "", "QM7300", &error);
    if (!r || !r->Attach(&c.session->on->database(), &error)) state.SkipWithError(error.c_str());
    r->SetParameter("GROUPSELECT1", "Bank Code");
    r->SetParameter("TOTALSELECT1", "Total for Bank Code:");
    r->SetParameter("RANGEFROMTO5", "Reconciled Status: Reconciled. ");
    if (!r->SetSelection(formula, &error)) state.SkipWithError(error.c_str());
    r->settings.directory = c.out;
    if (!r->Print(&error)) state.SkipWithError(error.c_str());
    pages = r->pages();
    // Deleting the PDF is kept out of the time; the page count has been read by then.
    state.PauseTiming();
    fs::remove(r->output());
    state.ResumeTiming();
  }
  state.counters["pages"] = pages;
  state.counters["peak_MiB"] = static_cast<double>(MemoryKiB("VmHWM:") - start) / 1024;
}

// The formula is compiled and the statement put together once, before the loop, while ToPdf sets
// its selection in every iteration. The timed part is opening the query and writing its rows.
void AsTextLines(benchmark::State& state, const char* formula) {
  Company& c = Shared();
  const host::db::SqlClause where = c.Where(formula);
  // The values of the condition are not in the text: they go to Query::Open as where.params.
  // Though this is a LEFT JOIN, a detail without a header would drop out, since both formulas test
  // header fields.
  const std::string sql =
      "SELECT \"QMTRDT\".\"BANKCODE\", \"QMTRDT\".\"REFERENCE\", \"QMTRHD\".\"DATE\", \"QMTRHD\".\"PERIOD\", "
      "\"QMTRHD\".\"BATCHID\", \"QMTRHD\".\"POSTSEQ\", \"QMTRDT\".\"SRCECODE\", \"QMTRDT\".\"ACCTID\", "
      "\"QMTRDT\".\"TEXTDESC\", \"QMTRDT\".\"AMOUNT\" FROM \"QMTRDT\" LEFT JOIN \"QMTRHD\" ON "
      "\"QMTRHD\".\"BANKCODE\" = \"QMTRDT\".\"BANKCODE\" AND \"QMTRHD\".\"REFERENCE\" = \"QMTRDT\".\"REFERENCE\" "
      "AND \"QMTRHD\".\"UNIQUIFIER\" = \"QMTRDT\".\"UNIQUIFIER\" WHERE " +
      where.text + " ORDER BY \"QMTRDT\".\"BANKCODE\", \"QMTRHD\".\"DATE\", \"QMTRDT\".\"REFERENCE\"";
  const long start = MemoryKiB("VmRSS:");
  std::ofstream("/proc/self/clear_refs") << "5";
  int rows = 0;
  for (auto _ : state) {
    std::unique_ptr<host::db::Query> q;
    Check(host::db::Query::Open(c.session->on->database(), sql, where.params, &q) == 0, "join");
    rows = qm::bench::WriteQueryLines(*q, c.out + ".txt");
  }
  state.counters["rows"] = rows;
  state.counters["peak_MiB"] = static_cast<double>(MemoryKiB("VmHWM:") - start) / 1024;
}

void BM_OneBankMonthToPdf(benchmark::State& s) { ToPdf(s, kOneBankMonth); }
void BM_OneBankMonthAsText(benchmark::State& s) { AsTextLines(s, kOneBankMonth); }
void BM_StatusOnlyToPdf(benchmark::State& s) { ToPdf(s, kStatusOnly); }
void BM_StatusOnlyAsText(benchmark::State& s) { AsTextLines(s, kStatusOnly); }

BENCHMARK(BM_OneBankMonthAsText)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_OneBankMonthToPdf)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StatusOnlyAsText)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StatusOnlyToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// Each entry is a label, the benchmark to compare and the one it is compared with. The names are
// plain strings, so renaming a BM_ function means changing them here as well.
int main(int argc, char** argv) {
  return qm::bench::RunWithRatios(
      argc, argv,
      {{"(a) bank and month: PDF / text", "BM_OneBankMonthToPdf", "BM_OneBankMonthAsText"},
       {"(b) status only: PDF / text", "BM_StatusOnlyToPdf", "BM_StatusOnlyAsText"}});
}
