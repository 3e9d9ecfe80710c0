#include "company.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "host/db/company.h"

int CmdCompany(int argc, char** argv) {
  if (argc != 3 || std::strcmp(argv[1], "create") != 0) {
    std::fprintf(stderr, "usage: qm company create PATH\n");
    return 2;
  }
  std::string error;
  if (host::db::CreateCompany(argv[2], &error) != 0) {
    std::fprintf(stderr, "qm: %s\n", error.c_str());
    return 1;
  }
  std::printf("company database created: %s\n", argv[2]);
  return 0;
}
