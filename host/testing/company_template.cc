#include "host/testing/company_template.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "host/core/date_time.h"
#include "host/core/status.h"
#include "host/db/company_address.h"
#include "host/db/process_log_file.h"
#include "host/runtime/registry.h"
#include "host/testing/shell.h"
#include "server_databases.h"

namespace host::testing {
namespace {

namespace fs = std::filesystem;

std::string Hex(std::uint64_t value, int digits) {
  char text[17];
  std::snprintf(text, sizeof text, "%0*llx", digits, static_cast<unsigned long long>(value));
  return text;
}

std::uint64_t Digest(std::string_view text) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h;
}

// "name size mtime;" of the file, or of each file of the directory in name
// order; "name -;" when there is nothing.
void AddStamp(const fs::path& path, std::string* text) {
  std::error_code ec;
  std::vector<fs::path> files;
  if (fs::is_directory(path, ec)) {
    for (const fs::directory_entry& e : fs::directory_iterator(path, ec))
      if (e.is_regular_file(ec)) files.push_back(e.path());
    std::sort(files.begin(), files.end());
  } else {
    files.push_back(path);
  }
  for (const fs::path& f : files) {
    struct stat st {};
    *text += f.string();
    if (::stat(f.c_str(), &st) == 0)
      *text += " " + std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
               std::to_string(st.st_mtim.tv_nsec) + ";";
    else
      *text += " -;";
  }
}

// Whether `file` is a file of the template series `prefix`: the prefix, a
// dash, sixteen hex digits and a dot (the template, its part files and the
// maker's build directories beside them).
bool OfSeries(const std::string& file, const std::string& prefix) {
  if (file.size() < prefix.size() + 18 || file.compare(0, prefix.size(), prefix) != 0 ||
      file[prefix.size()] != '-' || file[prefix.size() + 17] != '.')
    return false;
  return std::all_of(file.begin() + prefix.size() + 1, file.begin() + prefix.size() + 17,
                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// Holds an exclusive lock of the file while alive.
class FileLock {
 public:
  explicit FileLock(const fs::path& file)
      : fd_(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_;
};

// The template file `made` at the URI `path` (a database CompanyNameFor
// made): the server keeps a template database of it, filled the first time
// (under the caller's lock of the series), and `path`'s database is made
// again as a copy of that, which costs the server far less than copying
// the company's tables and rows each time.
Status ServerCopyOf(const std::string& made, const std::string& path, std::string* error) {
  const std::string name = "qm_template_" + Hex(Digest(made), 16);
  try {
    std::string why;
    if (!db::TemplateDatabase(name, [&](const std::string& uri) {
          return CopyToServer(made, uri, &why) == 0;
        })) {
      if (error != nullptr) *error = why;
      return status::kHostFailure;
    }
    ProcessDatabases().CopyOfTemplate(path, name);
  } catch (const std::exception& e) {
    if (error != nullptr) *error = e.what();
    return status::kHostFailure;
  }
  return 0;
}

// Where the templates of series `name` for `inputs` are kept (false: they
// are switched off or have no folder): the folder, the series' prefix and
// the template file of the stamp.
struct Place {
  fs::path dir;
  std::string prefix, file;
  fs::path made;
};
bool PlaceOf(const std::string& name, const std::vector<std::string>& inputs, Place* place) {
  if (const char* off = std::getenv("QM_TEST_COMPANY_TEMPLATES");
      off != nullptr && std::string_view(off) == "off")
    return false;
  const fs::path binary = QM_TEST_BINARY_DIR;
  place->dir = binary / "test-companies";
  std::error_code ec;
  fs::create_directories(place->dir, ec);
  if (ec) return false;
  // The view libraries the process's registry serves (its files and the
  // ones a test added): a series of its own, so that programs of other
  // registries do not make each other's templates again.
  std::string registry;
  for (const runtime::RegistryEntry& e : runtime::RegistryList())
    registry += e.roto_id + " " + e.path + (e.layer ? " layer;" : ";");
  place->prefix = name + "-" + Hex(Digest(registry), 8);
  std::string stamp;
  AddStamp(binary / "lib", &stamp);
  for (const std::string& input : inputs) AddStamp(input, &stamp);
  stamp += ";" + std::to_string(core::SystemClock().Today().ymd);
  place->file = place->prefix + "-" + Hex(Digest(stamp), 16) + ".db";
  place->made = place->dir / place->file;
  return true;
}

Status CopyOf(const std::string& name, const TestCompany::Maker& make,
              const std::vector<std::string>& inputs, const std::string& path,
              std::string* error) {
  Place place;
  if (!PlaceOf(name, inputs, &place)) return MakeCompanyAt(make, path, error);
  const fs::path& dir = place.dir;
  const std::string& prefix = place.prefix;
  const std::string& file = place.file;
  const fs::path& made = place.made;
  std::error_code ec;

  FileLock lock(dir / (prefix + ".lock"));
  if (!lock.held()) return MakeCompanyAt(make, path, error);
  if (!fs::exists(made, ec)) {
    // Nobody makes one meanwhile: what is left of this series is stale.
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec))
      if (OfSeries(e.path().filename().string(), prefix)) fs::remove_all(e.path(), ec);
    const fs::path part = dir / (file + ".part-" + std::to_string(::getpid()));
    if (Status s = make(part.string(), error)) {
      fs::remove_all(part, ec);
      return s;
    }
    // The maker closed every connection: nothing of the company may be
    // left in a write-ahead log beside it, or the copies would miss it.
    if (fs::exists(part.string() + "-wal", ec)) {
      if (error != nullptr) *error = "the template " + part.string() + " has a write-ahead log";
      fs::remove_all(part, ec);
      return status::kHostFailure;
    }
    // The process log beside the part (a maker that ran a posting through
    // the qm program leaves its entries there) travels with the template.
    const fs::path part_log = db::ProcessLogFilePath(part.string());
    if (fs::exists(part_log, ec)) {
      fs::rename(part_log, db::ProcessLogFilePath(made.string()), ec);
      if (ec) {
        if (error != nullptr)
          *error = "cannot name the template's process log: " + ec.message();
        fs::remove_all(part, ec);
        return status::kHostFailure;
      }
    }
    fs::rename(part, made, ec);
    if (ec) {
      if (error != nullptr)
        *error = "cannot name the template " + made.string() + ": " + ec.message();
      fs::remove_all(part, ec);
      return status::kHostFailure;
    }
    // What the maker's sessions left beside the part (the lock table file)
    // belongs to no copy.
    const std::string beside = part.filename().string();
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec))
      if (e.path().filename().string().rfind(beside, 0) == 0) fs::remove_all(e.path(), ec);
  }
  if (db::EngineOf(path) == db::CompanyEngine::kPostgres)
    return ServerCopyOf(made.string(), path, error);
  fs::copy_file(made, path, ec);
  if (ec) {
    if (error != nullptr) *error = "cannot copy " + made.string() + ": " + ec.message();
    return status::kHostFailure;
  }
  const fs::path made_log = db::ProcessLogFilePath(made.string());
  if (fs::exists(made_log, ec)) {
    fs::copy_file(made_log, db::ProcessLogFilePath(path), ec);
    if (ec) {
      if (error != nullptr) *error = "cannot copy " + made_log.string() + ": " + ec.message();
      return status::kHostFailure;
    }
  }
  return 0;
}

// What `derive` makes of the copy `base` puts at `path` (a server database
// CompanyNameFor made), kept as a template database of the server: the
// first time `base` and `derive` run at `path` (under a lock of the series)
// and the server copies the result; `path` is then made again as a copy of
// that, which spares the server a copy of every row of the company.
Status ServerDerivedOf(const std::string& name, const std::vector<std::string>& inputs,
                       const TestCompany::Maker& base, const TestCompany::Maker& derive,
                       const std::string& path, std::string* error) {
  Place place;
  if (!PlaceOf(name, inputs, &place)) {
    if (Status s = base(path, error)) return s;
    return derive(path, error);
  }
  const std::string key = "qm_template_" + Hex(Digest(place.made.string() + " derived"), 16);
  try {
    FileLock lock(place.dir / (place.prefix + ".server.lock"));
    if (!db::HasTemplateDatabase(key)) {
      if (Status s = base(path, error)) return s;
      if (Status s = derive(path, error)) return s;
      db::TemplateDatabaseOf(key, path);
    }
    ProcessDatabases().CopyOfTemplate(path, key);
  } catch (const std::exception& e) {
    if (error != nullptr) *error = e.what();
    return status::kHostFailure;
  }
  return 0;
}

}  // namespace

TestCompany::Maker Templated(std::string name, TestCompany::Maker make,
                             std::vector<std::string> inputs) {
  return ServerMaker{[name = std::move(name), make = std::move(make),
                      inputs = std::move(inputs)](const std::string& path, std::string* error) {
    return CopyOf(name, make, inputs, path, error);
  }};
}

TestCompany::Maker ProgramTemplated(std::string name, TestCompany::Maker make,
                                    std::vector<std::string> inputs) {
  std::error_code ec;
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  // A program that cannot be named cannot tell a stale template: it makes
  // its company each time.
  if (ec) return make;
  name += "-" + program.filename().string();
  inputs.push_back(program.string());
  return Templated(std::move(name), std::move(make), std::move(inputs));
}

TestCompany::Maker ProgramDerived(std::string name, TestCompany::Maker base,
                                  TestCompany::Maker derive, std::vector<std::string> inputs) {
  const TestCompany::Maker both = [base, derive](const std::string& path, std::string* error) {
    if (Status s = base(path, error)) return s;
    return derive(path, error);
  };
  std::error_code ec;
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return both;
  name += "-" + program.filename().string();
  inputs.push_back(program.string());
  const TestCompany::Maker file = Templated(name, both, inputs);
  return ServerMaker{[=](const std::string& path, std::string* error) {
    if (db::EngineOf(path) != db::CompanyEngine::kPostgres) return file(path, error);
    return ServerDerivedOf(name, inputs, base, derive, path, error);
  }};
}

TestCompany::Maker QmCreated(const std::string& qm, bool sample) {
  const TestCompany::Maker make = [qm, sample](const std::string& path, std::string* error) {
    const ShellResult made = Shell(ShellQuote(qm) + " company create " + ShellQuote(path) +
                                   (sample ? " --sample" : ""));
    if (made.exit == 0) return Status{0};
    *error = made.output;
    return status::kHostFailure;
  };
  return Templated(sample ? "qm-create-sample" : "qm-create", make,
                   {qm, QM_TEST_BINARY_DIR "/sample"});
}

Status CopyOver(const TestCompany::Maker& copy, const std::string& path, std::string* error) {
  const std::string made = path + ".made";
  if (const Status s = copy(made, error); s != 0) return s;
  std::error_code ec;
  fs::rename(made, path, ec);
  const std::string log = db::ProcessLogFilePath(made);
  if (!ec && fs::exists(log, ec)) fs::rename(log, db::ProcessLogFilePath(path), ec);
  if (!ec) return 0;
  if (error != nullptr) *error = "cannot put the copy in place of " + path + ": " + ec.message();
  return status::kHostFailure;
}

}  // namespace host::testing
