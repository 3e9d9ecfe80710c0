// What the benchmarks that drive the cash book's views share: a setup step
// that fails stops the program at once (a benchmark of a half-made company
// measures nothing), the sample company's cash book bank TDBANK with the
// options naming it, the set-up company made once, and its file kept so that
// every timed round starts from it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "host/client/client.h"
#include "host/core/date_time.h"
#include "host/core/field_text.h"
#include "host/db/table.h"
#include "host/meter/scripted_meter.h"
#include "host/testing/company.h"
#include "host/testing/shell.h"
#include "host/runtime/request.h"

namespace qm::bench {

inline void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "benchmark setup: %s failed\n", what);
    std::abort();
  }
}

// The same for a view call: its status, refusal and messages are printed.
inline void Check(const host::client::Outcome& o, const char* what) {
  if (o.ok()) return;
  std::fprintf(stderr, "benchmark setup: %s: status %d %s\n", what, o.status, o.refused.c_str());
  for (const std::string& line : host::client::OutcomeLines(o))
    std::fprintf(stderr, "  %s\n", line.c_str());
  std::abort();
}

inline void Put(host::client::View& view, const char* field, const std::string& value,
                bool verify = true) {
  Check(view.Put(field, value, verify).ok(), field);
}

// The source codes `codes` (the bank's void code VD among them, and the
// ledgers' codes the options name), the bank TDBANK made from the Bank
// Services bank, then `bank_more` on the bank view after its insert, and the
// options with TDBANK as default bank. The setup views hold their inserts
// until Post.
inline void SetUpCashBook(host::client::Client& client, std::initializer_list<const char*> codes,
                          const std::function<void(host::client::View& bank)>& bank_more = {}) {
  host::client::View source, bank, options;
  Check(client.Open("QM0004", &source).ok(), "open source codes");
  for (const char* code : codes) {
    Check(source.Run(QM_OP_INIT).ok(), "source code init");
    Put(source, "SRCECODE", code);
    Check(source.Run(QM_OP_INSERT).ok(), "source code insert");
  }
  Check(source.Run(QM_OP_POST).ok(), "source code post");
  Check(client.Open("QM0003", &bank).ok(), "open bank");
  Put(bank, "PROCESSCMD", "2");
  Check(bank.Run(QM_OP_PROCESS).ok() && bank.Run(QM_OP_INIT).ok(), "bank init");
  Put(bank, "BANKCODE", "TDBANK");
  Put(bank, "GLSOURCE", "BK");
  Put(bank, "VDSOURCE", "VD");
  Check(bank.Run(QM_OP_INSERT).ok() && bank.Run(QM_OP_POST).ok(), "bank insert");
  if (bank_more) bank_more(bank);
  // The options record is one row: activating the cash book on the sample
  // company already wrote it, a bare company has none yet.
  Check(client.Open("QM0001", &options).ok() && options.Run(QM_OP_INIT).ok(), "options");
  const bool stored = options.Run(QM_OP_READ).ok();
  Put(options, "DEFBANK", "TDBANK");
  Check(options.Run(stored ? QM_OP_UPDATE : QM_OP_INSERT), "options write");
  Check(options.Run(QM_OP_POST), "options post");
}

// `user` signed on to the company at `path` on `date` (empty: today), with
// progress meters that open and record what they show: the commands the
// benchmarks run need one.
inline std::unique_ptr<host::testing::SignedOn> SignOnWithMeters(const std::string& path,
                                                                bool durable,
                                                                host::core::Date date = {},
                                                                const std::string& user = "ADMIN") {
  return host::testing::SignOnTo(
      path, user, durable,
      host::meter::ScriptedMeterFactory(std::make_shared<host::meter::MeterScript>()), date);
}

// A new sample company at `path`, set up by modules/sample/setup.qms
// through the qm program `qm` (sources under `source_dir`) on its date.
inline void CreateSetUpCompany(const std::string& qm, const std::string& source_dir,
                               const std::string& path) {
  using host::testing::ShellQuote;
  Check(host::testing::Shell(ShellQuote(qm) + " company create " + ShellQuote(path) +
                             " --sample").exit == 0,
        "company create");
  Check(host::testing::Shell(ShellQuote(qm) + " run " +
                             ShellQuote(source_dir + "/modules/sample/setup.qms") +
                             " --company " + ShellQuote(path) +
                             " --user ADMIN --date 2026-03-02").exit == 0,
        "setup.qms");
}

// A company file kept as its bytes once its untimed setup is done, so that
// each timed round starts from the same file.
class SavedFile {
 public:
  void Save(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The file as saved, without the journal files a run left beside it.
  void Restore(const std::string& path) const {
    for (const char* tail : {"-wal", "-shm"}) std::filesystem::remove(path + tail);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes_;
  }

 private:
  std::string bytes_;
};

// The one company a benchmark program builds, made at its first use (a run
// filtered to benchmarks that need none builds none).
template <typename Company>
Company& TheCompany() {
  static std::unique_ptr<Company> company;
  if (company == nullptr) company = std::make_unique<Company>();
  return *company;
}

// A bank code of the generated banks: "B01", "B02", ...
inline std::string BankCode(int b) {
  char code[8];
  std::snprintf(code, sizeof code, "B%02d", b);
  return code;
}

// A stored field of a record buffer set from its text form.
inline void SetField(const host::db::TableDef& def, std::vector<std::uint8_t>& record, const char* field,
                     const std::string& text) {
  const host::db::FieldDef& f = def.fields[static_cast<std::size_t>(def.FieldIndex(field))];
  std::vector<std::uint8_t> bytes;
  std::string why;
  Check(host::core::FieldFromText({f.type, f.size, f.decimals}, text, &bytes, &why), field);
  std::memcpy(record.data() + f.offset, bytes.data(), bytes.size());
}

// A line of /proc/self/status in KiB ("VmRSS:", "VmHWM:").
inline long MemoryKiB(const char* which) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(which, 0) == 0) return std::atol(line.c_str() + std::strlen(which) + 1);
  return 0;
}

}  // namespace qm::bench
