// qm: the host's command line.
//
// Each command is one row of the table below; `qm` alone, `qm version` and
// `qm --version` show the version and the view libraries the runtime knows;
// `qm help` and `qm --help` show the usage. The options of
// options.h may stand before or after the command word.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "company.h"
#include "host/runtime/registry.h"
#include "log.h"
#include "options.h"
#include "run.h"

namespace {

int CmdVersion(int, char**, const GlobalOptions&) {
  std::printf("qm %s (cash book QM, data version 67A)\n", QM_VERSION);
  const std::vector<host::runtime::RegistryEntry> views = host::runtime::RegistryList();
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

struct Command {
  const char* name;
  const char* usage;
  int (*run)(int argc, char** argv, const GlobalOptions& options);
};

const Command kCommands[] = {
    {"version", "qm version                 show the version and the registered view libraries",
     CmdVersion},
    {"company",
     "qm company create PATH [--id ID] [--name NAME] [--currency CUR]\n"
     "                             make a company database at PATH that ADMIN can sign on to\n"
     "  qm company create PATH --sample [--sample-file FILE]\n"
     "                             make the sample company at PATH",
     CmdCompany},
    {"run",
     "qm run FILE [--company PATH] [--user ID] [--date YYYY-MM-DD]\n"
     "                             run a view script (tools/qm/README.md) on a company",
     CmdRun},
    {"log", "qm log [--company PATH]     list the company's process log (posting runs)", CmdLog},
};

int Usage() {
  std::fprintf(stderr, "usage:\n");
  for (const Command& c : kCommands) std::fprintf(stderr, "  %s\n", c.usage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  GlobalOptions options;
  std::string error;
  if (!TakeGlobalOptions(&argc, argv, &options, &error)) {
    std::fprintf(stderr, "qm: %s\n", error.c_str());
    return Usage();
  }
  if (argc < 2 || std::strcmp(argv[1], "--version") == 0) return CmdVersion(argc, argv, options);
  for (const Command& c : kCommands)
    if (std::strcmp(argv[1], c.name) == 0) return c.run(argc - 1, argv + 1, options);
  if (std::strcmp(argv[1], "help") == 0 || std::strcmp(argv[1], "--help") == 0) {
    Usage();
    return 0;
  }
  std::fprintf(stderr, "qm: unknown command '%s'\n", argv[1]);
  return Usage();
}
