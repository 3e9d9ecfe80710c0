#include "host/signon/messages_dir.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace host::signon {

std::string ProgramDirectory() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

Status FindMessagesDirectory(std::string* out, std::string* error) {
  std::error_code ec;
  if (const char* env = std::getenv("QM_MESSAGES"); env != nullptr && *env != '\0') {
    if (std::filesystem::is_directory(env, ec)) {
      *out = env;
      return status::kOk;
    }
    if (error) *error = std::string("QM_MESSAGES names no directory: ") + env;
    return status::kNotFound;
  }
  // The build (and an installation) puts the catalogue beside bin/ as
  // messages/; a program run from a build directory at the top of a checkout
  // also finds the source tree's.
  const std::string program = ProgramDirectory();
  std::string looked;
  if (!program.empty()) {
    const std::filesystem::path base(program);
    for (const std::filesystem::path& candidate :
         {base / ".." / "messages", base / ".." / ".." / "host" / "messages"}) {
      const std::filesystem::path dir = candidate.lexically_normal();
      if (std::filesystem::is_directory(dir, ec)) {
        *out = dir.string();
        return status::kOk;
      }
      looked += (looked.empty() ? "" : ", ") + dir.string();
    }
  }
  if (error)
    *error = "no message catalogue directory: set QM_MESSAGES (looked for " +
             (looked.empty() ? std::string("the program's own directory") : looked) + ")";
  return status::kNotFound;
}

}  // namespace host::signon
