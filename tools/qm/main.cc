// qm: the host's command line.
//
// Each command is one row of the table below; `qm version` and `qm --version`
// show the version in one line, `qm version --libraries` the view libraries
// the runtime knows as well; `qm` alone, `qm help`, `qm --help` and `qm -h`
// show the usage. The options of
// options.h may stand before or after the command word.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "company.h"
#include "host/runtime/registry.h"
#include "integrity.h"
#include "log.h"
#include "options.h"
#include "run.h"

namespace {

// argv[0] is the command word here, so argc is 1 when nothing follows it. main also calls this for
// --version, with the same shift.
int CmdVersion(int argc, char** argv, const GlobalOptions&) {
  std::printf("qm %s (cash book QM, data version 67A)\n", QM_VERSION);
  if (argc < 2) return 0;
  if (argc > 2 || std::strcmp(argv[1], "--libraries") != 0) {
    std::fprintf(stderr, "qm version: unknown argument '%s' (only --libraries)\n", argv[1]);
    return 2;
  }
  const std::vector<host::runtime::RegistryEntry> views = host::runtime::RegistryList();
  // An empty registry is a valid answer, not a failure, so the status is 0.
  if (views.empty()) {
    std::printf("view libraries: none registered\n");
    return 0;
  }
  std::printf("view libraries:\n");
  for (const host::runtime::RegistryEntry& e : views)
    std::printf("  %s %s lib%s.so%s\n", e.roto_id.c_str(), e.application.c_str(),
                e.library.c_str(), e.layer ? " (layer)" : "");
  return 0;
}

// One command of the table. The function gets argv from its own command word on, with the global
// options already taken out. Usage indents only the first line of the usage text, so further lines
// must bring their own leading blanks.
struct Command {
  const char* name;
  const char* usage;
  int (*run)(int argc, char** argv, const GlobalOptions& options);
};

// Drives both the dispatch in main and the usage text, so a new command needs just a row here. The
// usage lists the rows in this order.
const Command kCommands[] = {
    {"version",
     "qm version [--libraries]   show the version (with --libraries, the registered view\n"
     "                             libraries as well)",
     CmdVersion},
    {"company",
     "qm company create PATH|URI [--id ID] [--name NAME] [--currency CUR]\n"
     "                             make a company database at PATH (or in the empty\n"
     "                             PostgreSQL database URI) that ADMIN can sign on to\n"
     "  qm company create PATH|URI --sample [--sample-file FILE]\n"
     "                             make the sample company at PATH (or URI)\n"
     "  qm company copy FROM TO    copy a company, whole or not at all, to an empty TO\n"
     "                             (a path or a PostgreSQL URI each)\n"
     "  qm company activate PATH|URI [--app QM|YP|ZQ]\n"
     "                             activate an application in the company (ZQ for now)",
     CmdCompany},
    {"run",
     "qm run FILE [--company PATH|URI] [--user ID] [--date YYYY-MM-DD] [--brief]\n"
     "                             run a view script (tools/qm/README.md) on a company",
     CmdRun},
    {"log",
     "qm log [--company PATH|URI]\n"
     "                             list the company's process log (posting runs)",
     CmdLog},
    {"integrity",
     "qm integrity [--company PATH|URI] [--fix]\n"
     "                             check the cash book and statement matching (and repair)",
     CmdIntegrity},
};

// Returns the status for wrong usage, so that a failing path can print and return in one
// statement. A request for help ignores that value.
int Usage() {
  std::fprintf(stderr, "usage:\n");
  for (const Command& c : kCommands) std::fprintf(stderr, "  %s\n", c.usage);
  std::fprintf(stderr, "  qm help                    show this usage (also -h, --help)\n");
  return 2;
}

bool AsksForHelp(const char* word) {
  return std::strcmp(word, "help") == 0 || std::strcmp(word, "--help") == 0 ||
         std::strcmp(word, "-h") == 0;
}

}  // namespace

int main(int argc, char** argv) {
  GlobalOptions options;
  std::string error;
  // Has to run before argv[1] is looked at, because it closes the gaps the options leave. "qm
  // --company PATH log" comes in with argc 4 and goes on with argc 2 and "log" as argv[1].
  if (!TakeGlobalOptions(&argc, argv, &options, &error)) {
    std::fprintf(stderr, "qm: %s\n", error.c_str());
    return Usage();
  }
  // Nothing to do: the usage, as a failure.
  if (argc < 2) return Usage();
  // Not a row of the table, so it needs its own test. Any words after it are handled as for
  // "version".
  if (std::strcmp(argv[1], "--version") == 0) return CmdVersion(argc - 1, argv + 1, options);
  // Names must match in full; an abbreviated command ends up as unknown below.
  for (const Command& c : kCommands)
    if (std::strcmp(argv[1], c.name) == 0) return c.run(argc - 1, argv + 1, options);
  // Help that was asked for is a success with status 0, while the same text after a mistake gives
  // 2.
  if (AsksForHelp(argv[1])) {
    Usage();
    return 0;
  }
  std::fprintf(stderr, "qm: unknown command '%s'\n", argv[1]);
  return Usage();
}
