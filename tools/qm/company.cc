#include "company.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "activate.h"
#include "host/core/text.h"
#include "host/db/company.h"
#include "host/signon/company_setup.h"
#include "sample_company.h"

namespace {

int CreateUsage() {
  std::fprintf(stderr,
               "usage: qm company create PATH [--id ID] [--name NAME] [--currency CUR]\n"
               "       qm company create PATH --sample [--sample-file FILE]\n"
               "       qm company activate PATH [--app QM|YP|ZQ]\n");
  return 2;
}

int CreateSample(const std::string& path, std::string sample_file) {
  std::string error;
  if (sample_file.empty() && !FindSampleFile(&sample_file, &error)) {
    std::fprintf(stderr, "qm: %s\n", error.c_str());
    return 1;
  }
  SampleFile file;
  std::vector<std::string> errors;
  if (!ReadSampleFile(sample_file, &file, &errors)) {
    for (const std::string& e : errors) std::fprintf(stderr, "qm: %s\n", e.c_str());
    return 1;
  }
  // A company holds the tables of the libraries that ship (views.registry
  // beside the runtime), never those of test libraries another registry
  // file may name.
  ::unsetenv("QM_VIEW_REGISTRY");
  SampleLoadOptions options;
  options.tables = RegisteredRotoIds();
  if (NewSampleCompany(path, file, options, &error) != 0) {
    std::fprintf(stderr, "qm: %s\n", error.c_str());
    return 1;
  }
  std::printf("company database created: %s (sample company from %s: %zu view tables, %zu records)\n",
              path.c_str(), sample_file.c_str(), options.tables.size(), file.RowCount());
  return 0;
}

}  // namespace

int CmdCompany(int argc, char** argv, const GlobalOptions&) {
  if (argc >= 2 && std::strcmp(argv[1], "activate") == 0) return CmdCompanyActivate(argc, argv);
  if (argc < 3 || std::strcmp(argv[1], "create") != 0) return CreateUsage();
  host::signon::CompanySetup setup;
  std::string path, sample_file;
  bool sample = false, profile_given = false;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    std::string* value = arg == "--id" ? &setup.id
                         : arg == "--name" ? &setup.name
                         : arg == "--currency" ? &setup.currency
                         : arg == "--sample-file" ? &sample_file
                                                  : nullptr;
    if (value != nullptr) {
      if (++i == argc) return CreateUsage();
      *value = argv[i];
      profile_given |= value != &sample_file;
    } else if (arg == "--sample") {
      sample = true;
    } else if (path.empty() && arg.rfind("--", 0) != 0) {
      path = arg;
    } else {
      return CreateUsage();
    }
  }
  if (path.empty()) return CreateUsage();
  if (!sample_file.empty()) sample = true;
  if (sample && profile_given) {
    std::fprintf(stderr, "qm: the sample's profile gives the company's ID, name and currency\n");
    return CreateUsage();
  }
  if (sample) return CreateSample(path, sample_file);
  std::string name;
  if (host::core::Utf8ToCp1252(setup.name, &name) != 0) {
    std::fprintf(stderr, "qm: the name is not valid UTF-8\n");
    return 1;
  }
  setup.name = name;
  // The company is built beside the path, its cash book, EFT and statement
  // matching activated there, and moved into place only when all of it is
  // done: a create that fails or is killed leaves nothing at the path.
  setup.cash_book_entry = false;
  std::string error;
  std::unique_ptr<host::db::CompanyBuild> build;
  const bool made =
      host::db::CompanyBuild::Begin(path, &build, &error) == 0 &&
      host::signon::SetUpCompany(build->file(), setup, &error) == 0;
  if (!made) {
    std::fprintf(stderr, "qm: %s\n", error.c_str());
    return 1;
  }
  for (const char* app : {"QM", "YP", "ZQ"})
    if (ActivateQuietly(build->file(), path, app) != 0) return 1;
  if (build->Finish(&error) != 0) {
    std::fprintf(stderr, "qm: %s\n", error.c_str());
    return 1;
  }
  std::printf("company database created: %s (company %s, user ADMIN)\n", path.c_str(),
              setup.id.c_str());
  return 0;
}
