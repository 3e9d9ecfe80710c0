// A register of 10,000 transactions printed to PDF from its definition,
// beside the same query's rows written as plain text lines: the cost of
// laying out and drawing pages over reading and writing the rows. The rows
// are written untimed; the process's peak memory is reported after the
// PDF runs (counter "peak_kb").
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "host/db/query.h"
#include "host/report/report.h"
#include "query_lines.h"
#include "ratio_reporter.h"
#include "host/report/tests/report_fixture.h"

namespace {

namespace fs = std::filesystem;
using host::report::testing::ReportCompany;
using host::report::testing::Row;

// Both benchmarks go through Shared(), whose first call writes the definition and inserts this
// many rows before any timed loop starts. After that each side only reads the table: one lays it
// out as pages, the other writes lines.
constexpr int kRows = 10000;

// The five fields shown here are the ones BM_RegisterAsTextLines selects. A field added to one
// side only would make the ratio compare different data.
const char* const kRegister = R"({
  "table": "QMTRHD",
  "sort": ["QMTRHD.DATE", "QMTRHD.REFERENCE"],
  "group": {"field": "QMTRHD.BANKCODE"},
  "totals": ["QMTRHD.BANKAMOUNT"],
  "page_header": {"height": 24, "items": [
    {"text": "Transaction register", "font": "Helvetica-Bold", "size": 12},
    {"page": "Page ", "x": 440, "width": 100, "align": "right"}]},
  "group_header": {"height": 14, "items": [{"field": "QMTRHD.BANKCODE", "font": "Helvetica-Bold"}]},
  "detail": {"height": 11, "items": [
    {"field": "QMTRHD.REFERENCE", "x": 0, "width": 70},
    {"field": "QMTRHD.DATE", "x": 75, "width": 60},
    {"field": "QMTRHD.TEXTDESC", "x": 140, "width": 200},
    {"field": "QMTRHD.BANKAMOUNT", "x": 400, "width": 90, "align": "right"}]},
  "group_footer": {"height": 14, "items": [
    {"total": "QMTRHD.BANKAMOUNT", "x": 400, "width": 90, "align": "right"}]}
})";

// Members are built in the order declared, so company must stay first: folder and out take their
// paths from its directory.
struct Setup {
  ReportCompany company;
  std::string folder = company.dir() + "/reports";
  std::string out = company.dir() + "/out";
  Setup() {
    fs::create_directories(folder + "/ENG");
    // The stream is a temporary that closes at the end of the statement, so the definition is
    // fully on disk before a Select reads it.
    std::ofstream(folder + "/ENG/qmzreg.rpt") << kRegister;
    std::vector<Row> rows;
    for (int i = 0; i < kRows; ++i) {
      char ref[16];
      // Zero padding makes text order follow number order: 42 becomes 000000000042. Twelve digits
      // and the terminator fit the 16 bytes.
      std::snprintf(ref, sizeof ref, "%012d", i);
      // The values depend on i alone, so each run prints the same register. Dates stay within 1 to
      // 28 January 2025, and amounts run from -300000 to 699999: row 1 gets 7919 - 300000 =
      // -292081.
      rows.push_back(Row{{"BANKCODE", std::string(i % 3 == 0 ? "B1" : i % 3 == 1 ? "B2" : "B3")},
                         {"UNIQUIFIER", std::int64_t{i}}, {"REFERENCE", std::string(ref)},
                         {"DATE", std::int64_t{20250101 + i % 28}},
                         {"BANKAMOUNT", std::int64_t{(i * 7919) % 1000000 - 300000}},
                         {"TEXTDESC", std::string("Payment to supplier number ") + std::to_string(i)}});
    }
    company.Insert("QMTRHD", rows);
    host::report::SetReportFolder(folder);
  }
};

Setup& Shared() {
  static Setup s;
  return s;
}

void BM_RegisterToPdf(benchmark::State& state) {
  Setup& s = Shared();
  int pages = 0;
  for (auto _ : state) {
    std::string error;
    auto r = host::report::Report::Select("qmzreg", "", "", &error);
    if (!r || !r->Attach(&s.company.db(), &error)) state.SkipWithError(error.c_str());
    r->settings.directory = s.out;
    if (!r->Print(&error)) state.SkipWithError(error.c_str());
    pages = r->pages();
    // Deleting the finished PDF is kept out of the measured time.
    state.PauseTiming();
    fs::remove(r->output());
    state.ResumeTiming();
  }
  // ru_maxrss is the high-water mark since the process began, so it also covers the setup and any
  // benchmark run earlier.
  rusage use{};
  ::getrusage(RUSAGE_SELF, &use);
  state.counters["pages"] = pages;
  state.counters["peak_kb"] = static_cast<double>(use.ru_maxrss);
}

void BM_RegisterAsTextLines(benchmark::State& state) {
  Setup& s = Shared();
  const std::string sql =
      "SELECT \"QMTRHD\".\"BANKCODE\", \"QMTRHD\".\"REFERENCE\", \"QMTRHD\".\"DATE\", "
      "\"QMTRHD\".\"TEXTDESC\", \"QMTRHD\".\"BANKAMOUNT\" FROM \"QMTRHD\" ORDER BY "
      "\"QMTRHD\".\"BANKCODE\", \"QMTRHD\".\"DATE\", \"QMTRHD\".\"REFERENCE\", \"QMTRHD\".\"host_row_id\"";
  for (auto _ : state) {
    // The query is opened anew in each iteration, so preparing it counts in the time.
    std::unique_ptr<host::db::Query> q;
    host::db::Query::Open(s.company.db(), sql, {}, &q);
    qm::bench::WriteQueryLines(*q, s.company.dir() + "/lines.txt");
  }
}

BENCHMARK(BM_RegisterAsTextLines)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RegisterToPdf)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  // The names repeat the functions registered above, so renaming one means changing it here too.
  return qm::bench::RunWithRatios(argc, argv,
                                  {{"PDF / plain text lines", "BM_RegisterToPdf", "BM_RegisterAsTextLines"}});
}
