/*
 * Signs on to a company file, loads the activation entries of one application, runs them and turns
 * their answers into messages and an exit status. The command line and the quiet call both look
 * the application up in kApplications and end in Activate, which does the work in a fixed order:
 * sign-on, loading, running, judging the answers. While the entries run they report through
 * OnProgress, whose context is a Progress on Activate's stack. The trace sink given to the sign-on
 * is read back at the end to word the closing line.
 */
#include "activate.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "activation/activation.h"
#include "activation/entries.h"
#include "activation/record.h"
#include "host/client/client.h"
#include "host/db/app_register.h"
#include "host/db/company_address.h"
#include "host/meter/console_meter.h"
#include "host/runtime/registry.h"
#include "host/runtime/runtime.h"
#include "host/services/session.h"
#include "host/services/trace.h"
#include "host/signon/sign_on.h"

namespace {

namespace act = qm::activation;

using act::Application;
using act::kApplications;

int Usage() {
  std::fprintf(stderr, "usage: qm company activate PATH|URI [--app QM|YP|ZQ]\n");
  return 2;
}

// The callback of the activation block: progress on the meter, log lines
// on stdout.
struct Progress {
  // Stays null in a quiet run, which is how OnProgress knows to draw nothing.
  std::unique_ptr<host::meter::Meter> meter;
  int maximum = 100;
  bool quiet = false;  // no log lines
};

void OnProgress(void* context, std::int32_t value, const char* text) {
  auto* p = static_cast<Progress*>(context);
  // This value marks a call that carries a log line instead of a position, so it is tested before
  // any scaling.
  if (value == act::kLogLineValue) {
    if (text != nullptr && !p->quiet) std::printf("%s\n", text);
    return;
  }
  // A maximum of zero would divide by zero below.
  if (p->meter == nullptr || p->maximum <= 0) return;
  // Multiplying first keeps the fraction: 3 of 12 gives 300 / 12 = 25, while 3 / 12 would already
  // be 0.
  p->meter->SetPosition(value * 100 / p->maximum);
  p->meter->Refresh();
}

void PrintMessages(const host::services::Session& session) {
  // The session's messages are put in an Outcome only so that OutcomeLines formats them as it does
  // for the console.
  host::client::Outcome o;
  o.messages = session.errors().messages();
  for (const std::string& line : host::client::OutcomeLines(o))
    std::fprintf(stderr, "%s\n", line.c_str());
}

// The mode invoke decided, from its trace line; 0 when none was written.
int ModeOf(const host::services::MemoryTraceSink& trace) {
  int mode = 0;
  const std::string_view prefix = act::kModeTrace;
  // There is no early exit, so the last line that begins with the prefix decides; atoi reads the
  // digits right after it.
  for (const std::string& line : trace.Lines())
    if (line.rfind(prefix, 0) == 0) mode = std::atoi(line.c_str() + prefix.size());
  return mode;
}

// The activation record's ACTIVE, VERSION and LEVEL as the view holds them.
std::string RecordText(const QmViewHandle& view) {
  // Sends one GET: word2 names the field, word3 gives the buffer's size and ptr[0] the buffer. The
  // callers ignore the status, so a buffer the view leaves untouched prints as the zero or blanks
  // it started with.
  auto get = [&](std::int32_t field, void* buffer, std::int32_t size) {
    QmRequest r{};
    r.operation = QM_OP_GET;
    r.word2 = field;
    r.word3 = size;
    r.ptr[0] = buffer;
    return host::runtime::Run(view, &r);
  };
  std::int16_t active = 0, level = 0;
  // Three characters without a terminator, hence the explicit length where the string is built.
  char version[3] = {' ', ' ', ' '};
  get(act::record::ACTIVE, &active, sizeof active);
  get(act::record::VERSION, version, sizeof version);
  get(act::record::LEVEL, &level, sizeof level);
  return "ACTIVE " + std::to_string(active) + ", VERSION " + std::string(version, 3) +
         ", LEVEL " + std::to_string(level);
}

const char* ModeText(int mode) {
  switch (mode) {
    case 1: return "first activation";
    case 2: return "upgraded";
    case 3: return "already at 67A and active: nothing to do";
    default: return "not at 67A: nothing done";
  }
}

// Activates `application` in the company file `file`, which messages call
// `path`; `quiet`: no meter, no log lines and no closing line.
int Activate(const std::string& file, const std::string& path, const Application& application,
             bool quiet = false) {
  // Shared with the sign-on's options, and kept here so that ModeOf can read the lines after the
  // run.
  auto trace = std::make_shared<host::services::MemoryTraceSink>();
  host::signon::SignOnOptions so;
  so.company = file;
  so.trace = trace;
  std::unique_ptr<host::signon::SignOn> on;
  std::string error;
  if (host::signon::SignOn::Open(so, &on, &error) != 0) {
    std::fprintf(stderr, "qm: %s\n", error.c_str());
    return 1;
  }
  act::Entries e;
  if (!act::LoadEntries(application.roto_id, &e, &error)) {
    std::fprintf(stderr, "qm: %s\n", error.c_str());
    return 1;
  }
  const std::int32_t link = on->link();
  Progress progress;
  progress.quiet = quiet;
  act::ActivationBlock block;
  block.progress = OnProgress;
  block.context = &progress;
  std::string record;
  // The first callback takes the block's maximum before it opens a meter, so that OnProgress
  // scales by the activation's own range. The second closes the meter and reads the record through
  // block.view there, not after RunEntries has returned.
  const act::RunAnswers answers = act::RunEntries(
      e, link, &block,
      [&] {
        progress.maximum = block.progress_maximum;
        if (!quiet) progress.meter = host::meter::ConsoleMeterFactory()();
        if (progress.meter != nullptr)
          progress.meter->Open(std::string("Activating ") + application.app, 0, 0);
      },
      [&] {
        if (progress.meter != nullptr) progress.meter->Close();
        record = RecordText(block.view);
      });
  // The answers are judged in order: set_up first, then check, then result, each with its own
  // message and status 1.
  if (!answers.set_up) {
    PrintMessages(on->session());
    std::fprintf(stderr, "qm: %s: the activation view %s could not be opened\n", path.c_str(),
                 application.roto_id);
    return 1;
  }
  const std::int32_t check = answers.check;
  // Quietly, the messages of a run that went through are left out.
  if (!quiet || check != act::kProceed || answers.result != 0) PrintMessages(on->session());
  if (check == act::kCannotActivate) {
    // The register entry is read only to word the refusal. Versions compare as text, so 68A counts
    // as newer than 67A.
    host::db::RegisterEntry entry;
    const bool found =
        host::db::RegisterFind(on->database(), application.app, "00", application.app, &entry) == 0;
    std::fprintf(stderr, "qm: %s: %s cannot be activated by this version (%s); nothing was "
                 "changed\n", path.c_str(), application.app,
                 found ? ("its data is at version " + entry.version +
                          (entry.version > act::kDataVersion ? ", newer than 67A" : ""))
                             .c_str()
                       : "its register entry cannot be read");
    return 1;
  }
  if (check == act::kPrerequisiteNotMet) {
    std::fprintf(stderr, "qm: %s: a prerequisite of %s is not met; nothing was changed\n",
                 path.c_str(), application.app);
    return 1;
  }
  if (answers.result != 0) {
    std::fprintf(stderr, "qm: %s: the activation of %s failed; nothing was changed\n",
                 path.c_str(), application.app);
    return 1;
  }
  if (quiet) return 0;
  std::printf("%s activated in %s: %s (%s)\n", application.app, path.c_str(),
              ModeText(ModeOf(*trace)), record.c_str());
  return 0;
}

}  // namespace

int ActivateQuietly(const std::string& file, const std::string& path, std::string_view app) {
  // Names must match exactly, letter case included; an unknown one answers 1 here, not the usage
  // status 2.
  for (const Application& a : kApplications)
    if (app == a.app) return Activate(file, path, a, true);
  std::fprintf(stderr, "qm: no activation of %.*s\n",
               static_cast<int>(app.size()), app.data());
  return 1;
}

int CmdCompanyActivate(int argc, char** argv) {
  std::string path, app = "QM";
  bool app_given = false;
  // Starts at 2 because argv[1] is the word "activate". One bare argument is the path; a second
  // one, an unknown option or a repeated --app is wrong usage.
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--app" || arg.rfind("--app=", 0) == 0) {
      if (app_given) return Usage();
      app_given = true;
      if (arg == "--app") {
        if (++i == argc) return Usage();
        app = argv[i];
      } else {
        // Skips the six characters of "--app=", so "--app=ZQ" gives "ZQ".
        app = arg.substr(6);
      }
    } else if (path.empty() && arg.rfind("--", 0) != 0) {
      path = arg;
    } else {
      return Usage();
    }
  }
  if (path.empty()) return Usage();
  // The path itself is opened; its display name serves the messages only.
  for (const Application& a : kApplications)
    if (app == a.app) return Activate(path, host::db::CompanyDisplayName(path), a);
  std::fprintf(stderr, "qm: unknown application '%s' (QM, YP or ZQ)\n", app.c_str());
  return Usage();
}
