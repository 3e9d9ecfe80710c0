/*
 * Runs two integrity views over one company and turns the messages they post into report lines and
 * an exit status. CmdIntegrity signs on, sets the run parameter, then opens each row of kCheckers
 * in turn and runs its Process. The report does not come from the outcomes of these calls but from
 * a listener on the session's error list, which prints each message and adds up what stays
 * unrepaired. The listener must therefore be set before the first view opens, and the messages
 * delivered before the total is read.
 */
#include "integrity.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "host/client/client.h"
#include "host/core/text.h"
#include "host/db/company.h"
#include "host/db/company_address.h"
#include "host/runtime/request.h"
#include "host/services/session.h"
#include "host/signon/sign_on.h"

namespace qm_integrity {

constexpr int kClean = 0, kRemain = 1, kUsage = 2, kNotRun = 3;

// The two checks, in the order they run, and the summary messages each
// ends its checks with: one carrying errors found and fixed, one errors
// found alone.
struct Checker {
  const char* roto_id;
  const char* application;
  std::int32_t found_and_fixed, found_only;
};
constexpr Checker kCheckers[] = {{"QM0099", "QM", 37680, 37609},
                                 {"ZQ0099", "ZQ", 37603, 37604}};

int IntegrityUsage() {
  std::fprintf(stderr, "usage: qm integrity [--company PATH|URI] [--fix]\n");
  return kUsage;
}

// Text that does not start with a number counts as 0.
long Count(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }

}  // namespace qm_integrity

int CmdIntegrity(int argc, char** argv, const GlobalOptions& options) {
  using namespace qm_integrity;
  bool fix = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--fix") == 0 && !fix)
      fix = true;
    else
      return IntegrityUsage();
  }
  if (options.company.empty()) {
    std::fprintf(stderr, "qm integrity: no company (give --company PATH|URI or set QM_COMPANY)\n");
    return kUsage;
  }
  // Messages name a URI without its password.
  const std::string shown = host::db::CompanyDisplayName(options.company);
  std::string file, error;
  if (host::db::OpenableCompanyFile(options.company, &file, &error) != 0) {
    std::fprintf(stderr, "qm integrity: %s\n", error.c_str());
    return kNotRun;
  }
  host::signon::SignOnOptions so;
  so.company = file;
  so.user = options.user;
  std::unique_ptr<host::signon::SignOn> on;
  if (host::signon::SignOn::Open(so, &on, &error) != 0) {
    std::fprintf(stderr, "qm integrity: %s: %s\n", shown.c_str(), error.c_str());
    return kNotRun;
  }
  host::services::Session& session = on->session();
  // Set in both cases, so that a run without --fix states "no" explicitly.
  session.set_run_parameter(kIntegrityFixParameter, fix ? "yes" : "no");
  long remaining = 0;
  session.errors().set_listener([&](const host::services::PostedMessage& m) {
    std::printf("%d\t%s\t%d\t%s\n", m.priority, m.application.c_str(), m.number,
                host::core::Cp1252ToUtf8(m.text).c_str());
    std::fflush(stdout);
    for (const Checker& c : kCheckers) {
      // A summary number counts only together with its application, so the same number posted by
      // another one does not change the total.
      if (m.application != c.application) continue;
      // The first argument is the number found, the second the number fixed: 7 and 5 add 2 to the
      // total. A found_only message has nothing fixed to subtract.
      if (m.number == c.found_and_fixed) remaining += Count(m.args[0]) - Count(m.args[1]);
      if (m.number == c.found_only) remaining += Count(m.args[0]);
    }
  });
  host::client::Client client(session, on->link(), nullptr, host::client::ErrorListUse::kKeep);
  bool completed = true;
  for (const Checker& c : kCheckers) {
    host::client::View view;
    host::client::Outcome o = client.Open(c.roto_id, &view);
    // Delivered before the outcome is tested, so that messages explaining a refused open are still
    // printed.
    session.errors().Deliver();
    if (!o.ok()) {
      std::fprintf(stderr, "qm integrity: %s: the view %s cannot be opened\n",
                   shown.c_str(), c.roto_id);
      completed = false;
      // Goes on to the other check, whose report is still of use, while the run as a whole counts
      // as not completed.
      continue;
    }
    o = view.Run(QM_OP_PROCESS);
    session.errors().Deliver();
    if (!o.ok()) {
      std::fprintf(stderr, "qm integrity: %s: %s could not complete its run\n",
                   shown.c_str(), c.roto_id);
      completed = false;
    }
  }
  // Comes before the count: if the first check leaves 5 errors and the second cannot open, the
  // status is 3, not 1.
  if (!completed) return kNotRun;
  return remaining > 0 ? kRemain : kClean;
}
