#include "host/signon/messages_dir.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace host::signon {

namespace {

// One data directory a program reads: the variable that names it, its name
// beside bin/ and its place in the source tree.
struct DataDirectory {
  const char* variable;
  const char* beside_bin;
  const char* in_source;
  const char* what;
};

Status FindDataDirectory(const DataDirectory& data, std::string* out, std::string* error) {
  std::error_code ec;
  if (const char* env = std::getenv(data.variable); env != nullptr && *env != '\0') {
    if (std::filesystem::is_directory(env, ec)) {
      *out = env;
      return status::kOk;
    }
    if (error) *error = std::string(data.variable) + " names no directory: " + env;
    return status::kNotFound;
  }
  // The build (and an installation) puts the directory beside bin/; a
  // program run from a build directory at the top of a checkout also finds
  // the source tree's.
  const std::string program = ProgramDirectory();
  std::string looked;
  if (!program.empty()) {
    const std::filesystem::path base(program);
    for (const std::filesystem::path& candidate :
         {base / ".." / data.beside_bin, base / ".." / ".." / data.in_source}) {
      const std::filesystem::path dir = candidate.lexically_normal();
      if (std::filesystem::is_directory(dir, ec)) {
        *out = dir.string();
        return status::kOk;
      }
      looked += (looked.empty() ? "" : ", ") + dir.string();
    }
  }
  if (error)
    *error = std::string("no ") + data.what + " directory: set " + data.variable +
             " (looked for " +
             (looked.empty() ? std::string("the program's own directory") : looked) + ")";
  return status::kNotFound;
}

}  // namespace

std::string ProgramDirectory() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

Status FindMessagesDirectory(std::string* out, std::string* error) {
  return FindDataDirectory({"QM_MESSAGES", "messages", "host/messages", "message catalogue"}, out,
                           error);
}

Status FindResourcesDirectory(std::string* out, std::string* error) {
  return FindDataDirectory({"QM_RESOURCES", "resources", "resources", "language library"}, out,
                           error);
}

}  // namespace host::signon
