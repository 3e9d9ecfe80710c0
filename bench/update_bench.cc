// The product update download beside plain file reads, in the same run:
// a 100 MB file downloaded from the HTTPS server on 127.0.0.1 into the
// product folder (DownloadUpdateFile: the temporary file, the size check,
// the rename, the log records) against reading the same 100 MB from a file
// in the same blocks; and the history of 100,000 log records
// (LoadDownloadHistory: each line parsed into its row) against reading the
// log's lines.
//
// Untimed: the test certificates, the server streaming the body, the file
// of the same size, the log. The download's rounds report their peak
// memory (the growth of the process's high-water mark): a body streamed to
// disk holds no whole file.
//
// QM_UPDATE_BENCH_MB sets the size (100 unless set), QM_UPDATE_BENCH_RECORDS
// the log's records (100,000 unless set).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "cash_book_setup.h"
#include "screens/update/download.h"
#include "host/testing/temp_dir.h"
#include "screens/update/tests/https_server.h"
#include "ratio_reporter.h"
#include "screens/update/update_files.h"

namespace {

namespace fs = std::filesystem;
using screens::update::DownloadRequest;
using screens::update::DownloadSettings;

constexpr int kRounds = 5;

std::size_t EnvSize(const char* name, std::size_t fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && std::atol(v) > 0 ? static_cast<std::size_t>(std::atol(v)) : fallback;
}

struct QuietSite : screens::update::DownloadSite {
  void BlockReceived() override {}
  bool CancelConfirmed() override { return false; }
  void ShowError(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
};

struct Fixture {
  Fixture() {
    ::setenv("no_proxy", "127.0.0.1,localhost", 1);
    fs::create_directories(product);
    server.Stream("/big.bin", bytes);
    // The same bytes the server streams, as a file.
    const std::string chunk(64 * 1024, 'x');
    std::ofstream out(plain_file, std::ios::binary);
    for (std::size_t n = 0; n < bytes; n += chunk.size())
      out.write(chunk.data(), static_cast<std::streamsize>(std::min(chunk.size(), bytes - n)));
    screens::update::LogRecord r;
    r.written = r.start = r.finish = {2026, 3, 4, 10, 11, 12};
    r.original_date = {2025, 1, 2, 3, 4, 5};
    r.kind = r.install_process = "1";
    r.new_file_date = "2026-03-01";
    r.size_kb = "42";
    std::ofstream log(log_path, std::ios::binary);
    for (std::size_t i = 0; i < records; ++i) {
      r.destination = "/srv/QM67A/Reports/file" + std::to_string(i) + ".rpt";
      log << screens::update::LogLine(r) << "\r\n";
    }
  }
  host::testing::TempDir dir{"qm-update-bench"};
  screens::update::testing::TestCertificates certs{dir.path().string()};
  screens::update::testing::HttpsServer server{certs};
  const fs::path product = dir / "QM67A";
  const std::size_t bytes = EnvSize("QM_UPDATE_BENCH_MB", 100) * 1000 * 1000;
  const std::size_t records = EnvSize("QM_UPDATE_BENCH_RECORDS", 100000);
  const fs::path plain_file = dir / "plain.bin";
  const fs::path log_path = dir / "history.log";
};

Fixture& F() {
  static Fixture f;
  return f;
}

class PeakMemory {
 public:
  PeakMemory() {
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    start_ = qm::bench::MemoryKiB("VmRSS:");
  }
  void Report(benchmark::State& state) const {
    state.counters["peak_MiB"] =
        static_cast<double>(qm::bench::MemoryKiB("VmHWM:") - start_) / 1024;
  }

 private:
  long start_ = 0;
};

void Download(benchmark::State& state) {
  Fixture& f = F();
  DownloadRequest r;
  r.address = f.server.Url("/big.bin");
  r.destination = (f.product / "big.bin").string();
  r.file_name = "big.bin";
  r.install_type = r.install_process = 1;
  r.expected_size = static_cast<std::int32_t>(f.bytes);
  QuietSite site;
  for (auto _ : state) {
    const PeakMemory peak;
    if (!screens::update::DownloadUpdateFile({f.product.string(), f.certs.ca}, r, site, nullptr))
      state.SkipWithError("the download failed");
    peak.Report(state);
  }
}

void ReadFile(benchmark::State& state) {
  Fixture& f = F();
  std::vector<char> block(screens::update::kFileBlock);
  for (auto _ : state) {
    const PeakMemory peak;
    std::FILE* in = std::fopen(f.plain_file.c_str(), "rb");
    std::size_t total = 0;
    for (std::size_t n; (n = std::fread(block.data(), 1, block.size(), in)) > 0;) total += n;
    std::fclose(in);
    benchmark::DoNotOptimize(total);
    peak.Report(state);
  }
}

void History(benchmark::State& state) {
  Fixture& f = F();
  for (auto _ : state) {
    const auto rows = screens::update::LoadDownloadHistory(f.log_path.string());
    if (rows.size() != f.records) state.SkipWithError("records lost");
    benchmark::DoNotOptimize(rows.data());
  }
}

void LogLines(benchmark::State& state) {
  Fixture& f = F();
  for (auto _ : state) {
    std::ifstream in(f.log_path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    benchmark::DoNotOptimize(lines.data());
  }
}

}  // namespace

int main(int argc, char** argv) {
  qm::bench::RegisterRounds("BM_Download", Download, "BM_ReadFile", ReadFile, kRounds);
  qm::bench::RegisterRounds("BM_History", History, "BM_LogLines", LogLines, kRounds);
  return qm::bench::RunWithRatios(
      argc, argv,
      {{"download / file read", "BM_Download", "BM_ReadFile", kRounds},
       {"history / log lines", "BM_History", "BM_LogLines", kRounds}});
}
