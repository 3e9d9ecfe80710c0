#include "company.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "host/core/text.h"
#include "host/signon/company_setup.h"

namespace {

int CreateUsage() {
  std::fprintf(stderr, "usage: qm company create PATH [--id ID] [--name NAME] [--currency CUR]\n");
  return 2;
}

}  // namespace

int CmdCompany(int argc, char** argv, const GlobalOptions&) {
  if (argc < 3 || std::strcmp(argv[1], "create") != 0) return CreateUsage();
  host::signon::CompanySetup setup;
  std::string path;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    std::string* value = arg == "--id" ? &setup.id
                         : arg == "--name" ? &setup.name
                         : arg == "--currency" ? &setup.currency
                                               : nullptr;
    if (value != nullptr) {
      if (++i == argc) return CreateUsage();
      *value = argv[i];
    } else if (path.empty() && arg.rfind("--", 0) != 0) {
      path = arg;
    } else {
      return CreateUsage();
    }
  }
  if (path.empty()) return CreateUsage();
  std::string name;
  if (host::core::Utf8ToCp1252(setup.name, &name) != 0) {
    std::fprintf(stderr, "qm: the name is not valid UTF-8\n");
    return 1;
  }
  setup.name = name;
  std::string error;
  if (host::signon::NewCompany(path, setup, &error) != 0) {
    std::fprintf(stderr, "qm: %s\n", error.c_str());
    return 1;
  }
  std::printf("company database created: %s (company %s, user ADMIN)\n", path.c_str(),
              setup.id.c_str());
  return 0;
}
