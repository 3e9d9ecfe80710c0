#include "log.h"

#include <cstdio>
#include <string>
#include <vector>

#include "host/core/text.h"
#include "host/db/company.h"
#include "host/db/company_address.h"
#include "host/db/process_log_file.h"

namespace {

// A running entry whose run is gone (its process was killed, or died)
// never ends: it is shown as what it is.
const char* StateName(host::services::ProcessLogState state, bool active) {
  switch (state) {
    case host::services::ProcessLogState::kRunning:
      return active ? "running" : "ended without finishing";
    case host::services::ProcessLogState::kCompleted: return "completed";
    case host::services::ProcessLogState::kCompletedWithErrors: return "completed with errors";
  }
  return "?";
}

}  // namespace

int CmdLog(int argc, char**, const GlobalOptions& options) {
  if (argc != 1) {
    std::fprintf(stderr, "usage: qm log [--company PATH|URI]\n");
    return 2;
  }
  if (options.company.empty()) {
    std::fprintf(stderr, "qm log: no company (give --company PATH|URI or set QM_COMPANY)\n");
    return 2;
  }
  std::vector<host::db::ProcessLogEntry> entries;
  std::string error, company;
  // The log lies beside the company file's own name (see CompanyFilePath),
  // or in the company's database on a server; a name that holds no company
  // has no log to show.
  if (host::db::OpenableCompanyFile(options.company, &company, &error) != 0 ||
      host::db::ReadProcessLog(host::db::ProcessLogFilePath(company), &entries, &error) != 0) {
    std::fprintf(stderr, "qm log: %s\n", error.c_str());
    return 1;
  }
  // The activity test of the log itself: an entry's run holds a named lock
  // of the company while it lives.
  host::db::FileProcessLog log(host::db::ProcessLogFilePath(company), nullptr, company);
  for (const host::db::ProcessLogEntry& e : entries)
    std::printf(
        "%d\t%s %s\t%s\t%s\t%s\t%s\n", e.number, host::core::DateDisplay(e.date).c_str(),
        host::core::TimeDisplay(e.time).c_str(),
        host::core::Cp1252ToUtf8(host::core::TrimTrailingBlanks(e.record.program)).c_str(),
        host::core::Cp1252ToUtf8(host::core::TrimTrailingBlanks(e.record.key)).c_str(),
        StateName(e.state, e.state != host::services::ProcessLogState::kRunning || log.Active(e.number)),
        host::core::Cp1252ToUtf8(host::core::TrimTrailingBlanks(e.record.text)).c_str());
  return 0;
}
