// Statement readers against a plain line reader: each file kind's generic
// format reads a generated file of some tens of megabytes, and the same
// bytes are split into lines by std::getline in the same run. The ratio is
// the readers' speed as a share of the line reader's.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "ratio_reporter.h"
#include "views/matching/statement_files/statement_catalogue.h"
#include "views/matching/statement_files/statement_reader.h"

namespace {

using namespace qm::matching::statements;

constexpr std::size_t kTargetBytes = 32u << 20;

// Adds whole records, numbered from 1, until the text reaches the target, so the result may pass
// it by part of a record and the tail. Each record is copied before the next call, which matters
// because the generators below return a buffer they use again.
std::string Repeat(const std::string& head, const std::string& body_of_n(int),
                   const std::string& tail) {
  std::string s = head;
  for (int n = 1; s.size() < kTargetBytes; ++n) s += body_of_n(n);
  return s + tail;
}

// Gives exactly n characters: shorter text is filled with blanks, longer text is cut.
std::string Pad(const std::string& s, std::size_t n) { return (s + std::string(n, ' ')).substr(0, n); }

// Every record is 81 bytes including CR LF, because the varying parts are padded to fixed columns.
// The reference returned is good only until the next call on the same thread.
const std::string& Fixed(int n) {
  static thread_local std::string s;
  s = "15/01/2024 " + Pad("CHQ" + std::to_string(n), 20) + " " + Pad("Payment to supplier", 30) +
      " " + Pad(std::to_string(n % 9999) + ".25", 12) + " CHQ\r\n";
  return s;
}
const std::string& Csv(int n) {
  static thread_local std::string s;
  // The description holds a comma inside quotes, so splitting at every comma would give a wrong
  // field count. The amount stands under Debit and Credit is left empty.
  s = "2024-01-15,CHQ " + std::to_string(n) + ",\"Payment, supplier " + std::to_string(n) +
      "\"," + std::to_string(n % 9999) + ".25,,CHQ\n";
  return s;
}
const std::string& Typed(int n) {
  static thread_local std::string s;
  const std::string amount = std::to_string(100000 + n % 900000);
  // The amount has six digits, from 100000 to 999999, so 12 - size can't wrap below zero: n = 1
  // gives 000000100001 and then D.
  s = "T 20240115 CHQ " + Pad("CHQ" + std::to_string(n), 20) + " " +
      std::string(12 - amount.size(), '0') + amount + "D\n";
  // Every 50th record gets an H line before it, so the reader meets a second record type
  // throughout the file.
  if (n % 50 == 0) s = "H 20240131 000042 1234567890\n" + s;
  return s;
}
// One transaction takes two lines, a 16 record and its 88 continuation, so the file has more lines
// than transactions.
const std::string& Bai2(int n) {
  static thread_local std::string s;
  s = "16,475," + std::to_string(10000 + n % 90000) + ",0,CHQ" + std::to_string(n) +
      ",,Cheque/\n88,PAID TO SUPPLIER " + std::to_string(n) + "/\n";
  return s;
}
const std::string& Ofx(int n) {
  static thread_local std::string s;
  s = "<STMTTRN>\n<TRNTYPE>CHECK\n<DTPOSTED>20240115\n<TRNAMT>-" + std::to_string(n % 9999) +
      ".25\n<FITID>" + std::to_string(n) + "\n<CHECKNUM>" + std::to_string(n) +
      "\n<NAME>Supplier " + std::to_string(n) + "\n</STMTTRN>\n";
  return s;
}
// Amounts use a decimal comma: n = 1 gives D1,25. Each :61: line is followed by its :86: line of
// details.
const std::string& Mt940(int n) {
  static thread_local std::string s;
  s = ":61:2401150115D" + std::to_string(n % 9999) + ",25NCHKINV" + std::to_string(n) +
      "//B1\n:86:/EREF/INV" + std::to_string(n) + "/NAME/SUPPLIER\n";
  return s;
}

struct Kind {
  const char* name;
  std::int16_t format;
  std::string bytes;
};

// The texts are made once, on the first call, and kept until the program ends. The benchmarks hold
// pointers to the elements, so the vector must not grow or be reordered after registration.
std::vector<Kind>& Kinds() {
  static std::vector<Kind> kinds = [] {
    std::vector<Kind> k;
    k.push_back({"fixed", 300, Repeat("DATE REFERENCE\r\n", Fixed, "")});
    k.push_back({"csv", 301, Repeat("Date,Reference,Description,Debit,Credit,Code\n", Csv, "")});
    k.push_back({"typed", 302, Repeat("", Typed, "")});
    k.push_back({"bai2", 303,
                 Repeat("01,B,C,240131,0800,1,80,1,2/\n02,C,B,1,240131,0800,USD,2/\n", Bai2,
                        "49,1,5/\n98,1,1,7/\n99,1,1,9/\n")});
    k.push_back({"ofx", 304, Repeat("OFXHEADER:100\n<OFX>\n<BANKTRANLIST>\n", Ofx,
                                     "</BANKTRANLIST>\n</OFX>\n")});
    k.push_back({"mt940", 305, Repeat(":20:STMT\n:60F:C240101EUR1,00\n", Mt940,
                                      ":62F:C240131EUR1,00\n")});
    return k;
  }();
  return kinds;
}

// Reads the catalogue from a path fixed at build time and aborts if it doesn't parse, as no reader
// could be set up without it.
StatementCatalogue LoadCatalogue() {
  std::ifstream in(QM_STATEMENT_CATALOGUE_SOURCE);
  std::ostringstream text;
  text << in.rdbuf();
  StatementCatalogue c;
  std::string error;
  if (!StatementCatalogueParse(text.str(), &c, &error)) std::abort();
  return c;
}

// The catalogue is loaded once for all kinds, and the format's rows are fetched before the loop,
// so only making the source and reading it are timed.
void BM_Read(benchmark::State& state, const Kind* kind) {
  static const StatementCatalogue catalogue = LoadCatalogue();
  StatementFormat format;
  std::vector<RecordTypeRow> rows;
  CatalogueFormatRows(catalogue, kind->format, &format, &rows);
  ReadOptions options;
  // A fixed date, later than the January 2024 dates in the generated records, keeps the input the
  // same whatever day the benchmark is run.
  options.session_date = host::core::Date{20240301};
  std::size_t lines = 0;
  for (auto _ : state) {
    BufferSource source(kind->bytes);
    const ReadResult r = ReadStatement(source, format, rows, options);
    if (!r.ok) state.SkipWithError(r.error.c_str());
    lines = r.lines.size();
    benchmark::DoNotOptimize(r.lines.data());
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kind->bytes.size()));
}

// The baseline includes copying the text into the stream, which happens in every iteration. Only
// the line count is kept.
void BM_Lines(benchmark::State& state, const Kind* kind) {
  for (auto _ : state) {
    std::istringstream in(kind->bytes);
    std::string line;
    std::size_t lines = 0;
    while (std::getline(in, line)) ++lines;
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kind->bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Kinds() generates all the texts here, before anything is timed. Reader and line splitter are
  // registered in pairs, so each pair runs one after the other.
  for (const Kind& k : Kinds()) {
    benchmark::RegisterBenchmark((std::string("BM_Read_") + k.name).c_str(), BM_Read, &k)
        ->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark((std::string("BM_Lines_") + k.name).c_str(), BM_Lines, &k)
        ->Unit(benchmark::kMillisecond)->Iterations(3);
  }
  qm::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Time ratio line reader / reader is the reader's speed as a share.
  for (const Kind& k : Kinds()) {
    const std::string label = std::string(k.name) + ": reader speed / line reader speed";
    // Both sides handle the same bytes, so the times can stand in for speeds: 20 ms for the lines
    // and 100 ms for the reader would give 0.2. The run above must be finished first, since the
    // reporter collects the times.
    reporter.PrintRatio(label.c_str(), std::string("BM_Lines_") + k.name,
                        std::string("BM_Read_") + k.name);
  }
  benchmark::Shutdown();
  return 0;
}
