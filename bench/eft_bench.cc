// Writing an EFT payment file of N payments (100, 1,000, 10,000) as the
// posting run's writer does, beside plain stdio writing the same bytes.
//
// Ours (timed): a temporary beside the final name, the header, a detail
// group per payment and the trailer rendered through the host's text file
// (a delimited format of a batch number, each payee's name, account and
// amount, and the count and total), the end-of-file treatment, the
// HMAC-SHA256 signature in its sidecar and the delivery (flush and rename
// of both). Plain (timed): fopen, fwrite of the finished file's bytes and
// of the signature's, fflush, fsync, fclose and the same renames. Untimed:
// the payments are made and the files of the last iteration removed.
//
// At the end the run prints the ratio of the two times per N.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "views/posting/engine/eft_file.h"
#include "views/posting/engine/eft_render.h"
#include "host/core/text.h"
#include "host/services/files.h"
#include "host/testing/temp_dir.h"
#include "ratio_reporter.h"

namespace {

namespace eft = qm::posting::eft;
namespace files = host::services::files;
namespace fs = std::filesystem;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "eft_bench: %s failed\n", what);
    std::abort();
  }
}

class FileSink : public eft::Sink {
 public:
  explicit FileSink(files::TextFile* f) : f_(f) {}
  eft::Status Write(std::string_view text) override { return f_->Write(text); }
  eft::Status EndRecord() override { return f_->EndRecord(); }

 private:
  files::TextFile* f_;
};

eft::FormatLine Line(char group, int order, int item, int length) {
  eft::FormatLine l;
  l.group = group;
  l.order = order;
  l.item = static_cast<std::int16_t>(item);
  l.length = static_cast<std::int16_t>(length);
  return l;
}

eft::Format DelimitedFormat() {
  eft::Format f;
  f.header.bank_format = "BENCHFMT";
  f.header.format_type = 1;
  f.header.delimiter = 3;
  f.header.secure = 3;
  f.lines = {Line('H', 10, 30, 6),  Line('D', 10, 37, 20), Line('D', 20, 38, 30),
             Line('D', 30, 24, 15), Line('T', 10, 34, 6),  Line('T', 20, 32, 15)};
  return f;
}

struct Payment {
  std::string name, account;
  eft::Decimal amount;
};

std::vector<Payment> Payments(int n) {
  std::vector<Payment> out;
  for (int i = 0; i < n; ++i) {
    eft::Decimal amount;
    Check(eft::Decimal::Parse("-" + std::to_string(1 + i % 5000) + ".25", &amount) == 0,
          "amount");
    out.push_back({"Payee number " + std::to_string(i), std::to_string(100000 + i), amount});
  }
  return out;
}

const std::string kKey(eft::kSeedKeySize, 'k');

// The writer's path: render into a temporary, finish, sign, deliver.
void WriteOurs(const std::string& folder, const std::vector<Payment>& payments) {
  const eft::Format format = DelimitedFormat();
  const std::string final_path = folder + "/YPBENCH1.TXT";
  files::TextFile file;
  std::string temporary;
  Check(eft::CreateTemporary(final_path, files::TextKind::kContinuous, &file, &temporary) == 0,
        "temporary");
  FileSink sink(&file);
  eft::Values v;
  v.text[30] = "000001";
  v.bank_decimals = 2;
  v.entry_count = static_cast<std::int32_t>(payments.size());
  eft::State st;
  eft::TotalsReset(st);
  st.header_pending = true;
  eft::Hooks hooks;
  eft::Context c{format.header, v, st, sink, hooks};
  const host::core::Time now{13450700};
  eft::Decimal credit;
  for (const Payment& p : payments) {
    eft::Decimal sum;
    credit.Add(p.amount.Abs(), &sum);
    credit = sum;
  }
  v.batch_credit = credit;
  for (const Payment& p : payments) {
    v.text[37] = host::core::Fixed(p.name, 60);
    v.text[38] = host::core::Fixed(p.account, 30);
    v.entry_total = p.amount;
    Check(eft::EntryRecords(c, format, now) == 0, "entry");
  }
  st.detail = false;
  st.trailer = true;
  Check(eft::EntryRecords(c, format, now) == 0, "trailer");
  Check(file.Close() == 0, "close");
  Check(eft::FinishFile(temporary, format.header, st.file_total) == 0, "finish");
  std::string sig_temporary;
  Check(eft::SignFile(temporary, kKey, final_path + ".sig", &sig_temporary) == 0, "sign");
  std::vector<eft::Pending> pending = {{sig_temporary, final_path + ".sig", 1},
                                       {temporary, final_path, 1}};
  Check(eft::Deliver(pending, nullptr) == 0, "deliver");
}

void WriteAll(const std::string& path, const std::string& bytes) {
  const std::string part = path + ".part";
  std::FILE* f = std::fopen(part.c_str(), "wb");
  Check(f != nullptr, "fopen");
  Check(std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size(), "fwrite");
  Check(std::fflush(f) == 0 && ::fsync(fileno(f)) == 0, "fsync");
  std::fclose(f);
  Check(std::rename(part.c_str(), path.c_str()) == 0, "rename");
}

void BM_EftFileOurs(benchmark::State& state) {
  const auto payments = Payments(static_cast<int>(state.range(0)));
  host::testing::TempDir dir("qm-eft-bench");
  for (auto _ : state) {
    WriteOurs(dir.path().string(), payments);
    state.PauseTiming();
    for (const auto& e : fs::directory_iterator(dir.path())) fs::remove(e.path());
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_EftFilePlain(benchmark::State& state) {
  const auto payments = Payments(static_cast<int>(state.range(0)));
  host::testing::TempDir dir("qm-eft-bench");
  // The bytes ours writes, taken from one run of it.
  WriteOurs(dir.path().string(), payments);
  const std::string path = (dir.path() / "YPBENCH1.TXT").string();
  std::string bytes, sig;
  Check(files::ReadAll(path, &bytes) && files::ReadAll(path + ".sig", &sig), "read");
  for (const auto& e : fs::directory_iterator(dir.path())) fs::remove(e.path());
  for (auto _ : state) {
    WriteAll(path + ".sig", sig);
    WriteAll(path, bytes);
    state.PauseTiming();
    for (const auto& e : fs::directory_iterator(dir.path())) fs::remove(e.path());
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

int main(int argc, char** argv) {
  // Registered by name per N: the ratios pair the runs by name.
  for (const int n : {100, 1000, 10000}) {
    benchmark::RegisterBenchmark(("EftFileOurs/" + std::to_string(n)).c_str(), BM_EftFileOurs)
        ->Arg(n)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("EftFilePlain/" + std::to_string(n)).c_str(), BM_EftFilePlain)
        ->Arg(n)->Unit(benchmark::kMillisecond);
  }
  return qm::bench::RunWithRatios(
      argc, argv,
      {{"EFT file of 100, ours / plain", "EftFileOurs/100", "EftFilePlain/100"},
       {"EFT file of 1000, ours / plain", "EftFileOurs/1000", "EftFilePlain/1000"},
       {"EFT file of 10000, ours / plain", "EftFileOurs/10000", "EftFilePlain/10000"}});
}
