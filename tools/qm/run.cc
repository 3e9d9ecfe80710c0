#include "run.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console.h"
#include "host/services/trace.h"
#include "host/signon/sign_on.h"
#include "script.h"

int CmdRun(int argc, char** argv, const GlobalOptions& options) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qm run FILE [--company PATH] [--user ID]\n");
    return 2;
  }
  const std::string file = argv[1];
  if (options.company.empty()) {
    std::fprintf(stderr, "qm run: no company: give --company PATH or set QM_COMPANY\n");
    return 2;
  }
  std::ifstream in(file, std::ios::binary);
  std::stringstream content;
  if (!in || !(content << in.rdbuf())) {
    std::fprintf(stderr, "qm run: cannot read %s\n", file.c_str());
    return 1;
  }
  std::vector<Step> steps;
  std::vector<std::string> errors;
  if (!ParseScript(content.str(), &steps, &errors)) {
    for (const std::string& e : errors) std::fprintf(stderr, "%s:%s\n", file.c_str(), e.c_str());
    return 2;
  }

  auto trace = std::make_shared<host::services::MemoryTraceSink>();
  host::signon::SignOnOptions so;
  so.company = options.company;
  so.user = options.user;
  so.trace = trace;
  std::unique_ptr<host::signon::SignOn> on;
  std::string error;
  if (host::signon::SignOn::Open(so, &on, &error) != 0) {
    std::fprintf(stderr, "qm run: %s\n", error.c_str());
    return 1;
  }
  Console console(*on, trace, stdout, stderr);
  if (!console.Run(steps, file)) return 1;
  const int n = console.operations();
  std::printf("%s: %d operation%s, all as expected\n", file.c_str(), n, n == 1 ? "" : "s");
  return 0;
}
