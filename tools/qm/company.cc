#include "company.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "activate.h"
#include "host/core/text.h"
#include "host/db/company.h"
#include "host/db/company_address.h"
#include "host/db/company_copy.h"
#include "host/signon/company_setup.h"
#include "modules/sample/sample_company.h"

namespace {

int CreateUsage() {
  std::fprintf(stderr,
               "usage: qm company create PATH|URI [--id ID] [--name NAME] [--currency CUR]\n"
               "       qm company create PATH|URI --sample [--sample-file FILE]\n"
               "       qm company copy FROM TO\n"
               "       qm company activate PATH|URI [--app QM|YP|ZQ]\n");
  return 2;
}

// A copy with its progress on stderr (tables done / all), and its counts on
// stdout when `report`.
int Copy(const std::string& from, const std::string& to, bool report) {
  const std::string from_name = host::db::CompanyDisplayName(from);
  const std::string to_name = host::db::CompanyDisplayName(to);
  const bool terminal = ::isatty(STDERR_FILENO) != 0;
  const auto progress = [&](int done, int total) {
    // A terminal sees one line that counts up; a log one line per tenth.
    if (terminal || done == total || done % ((total + 9) / 10) == 0)
      std::fprintf(stderr, "%scopying %s to %s: %d/%d tables%s", terminal ? "\r" : "",
                   from_name.c_str(), to_name.c_str(), done, total,
                   terminal && done < total ? "" : "\n");
  };
  host::db::CopyCounts counts;
  std::string error;
  if (host::db::CopyCompany(from, to, progress, &counts, &error) != 0) {
    if (terminal) std::fprintf(stderr, "\n");
    std::fprintf(stderr, "qm: %s\n", error.c_str());
    return 1;
  }
  if (report)
    std::printf("company copied: %s to %s (%d tables, %lld rows, counted on both sides)\n",
                from_name.c_str(), to_name.c_str(), counts.tables,
                static_cast<long long>(counts.rows));
  return 0;
}

int CmdCopy(int argc, char** argv) {
  if (argc != 4 || argv[2][0] == '-' || argv[3][0] == '-') return CreateUsage();
  return Copy(argv[2], argv[3], true);
}

// A private folder for a company built before it is copied to a server.
class ScratchFolder {
 public:
  bool Make(std::string* error) {
    const char* tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/qm-company-XXXXXX";
    if (::mkdtemp(name.data()) == nullptr) {
      *error = "cannot make a temporary folder (" + std::string(std::strerror(errno)) + ")";
      return false;
    }
    folder_ = name;
    return true;
  }
  ~ScratchFolder() {
    std::error_code ec;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
  }
  std::string File() const { return folder_ + "/company.db"; }

 private:
  std::string folder_;
};

// Builds the sample company at `path`; when `to` is another name (a server's
// database), copies it there.
int CreateSample(const std::string& path, const std::string& to, std::string sample_file) {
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
  if (to != path && Copy(path, to, false) != 0) return 1;
  std::printf("company database created: %s (sample company from %s: %zu view tables, %zu records)\n",
              host::db::CompanyDisplayName(to).c_str(), sample_file.c_str(), options.tables.size(), file.RowCount());
  return 0;
}

}  // namespace

int CmdCompany(int argc, char** argv, const GlobalOptions&) {
  if (argc >= 2 && std::strcmp(argv[1], "activate") == 0) return CmdCompanyActivate(argc, argv);
  if (argc >= 2 && std::strcmp(argv[1], "copy") == 0) return CmdCopy(argc, argv);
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
  // A company on a server is built in a temporary file as a file's is, then
  // copied there: the same company, whole or not at all.
  const std::string shown = host::db::CompanyDisplayName(path);
  const bool server = host::db::EngineOf(path) == host::db::CompanyEngine::kPostgres;
  ScratchFolder scratch;
  std::string error;
  if (server && !scratch.Make(&error)) {
    std::fprintf(stderr, "qm: %s: %s\n", shown.c_str(), error.c_str());
    return 1;
  }
  const std::string built = server ? scratch.File() : path;
  if (sample) return CreateSample(built, path, sample_file);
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
  std::unique_ptr<host::db::CompanyBuild> build;
  const bool made =
      host::db::CompanyBuild::Begin(built, &build, &error) == 0 &&
      host::signon::SetUpCompany(build->file(), setup, &error) == 0;
  if (!made) {
    std::fprintf(stderr, "qm: %s\n", error.c_str());
    return 1;
  }
  for (const char* app : {"QM", "YP", "ZQ"})
    if (ActivateQuietly(build->file(), shown, app) != 0) return 1;
  if (build->Finish(&error) != 0) {
    std::fprintf(stderr, "qm: %s\n", error.c_str());
    return 1;
  }
  if (server && Copy(built, path, false) != 0) return 1;
  std::printf("company database created: %s (company %s, user ADMIN)\n", shown.c_str(),
              setup.id.c_str());
  return 0;
}
