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
  const std::string program = ProgramDirectory();
  const std::filesystem::path tree =
      program.empty() ? std::filesystem::path()
                      : (std::filesystem::path(program) / ".." / ".." / "host" / "messages")
                            .lexically_normal();
  if (!tree.empty() && std::filesystem::is_directory(tree, ec)) {
    *out = tree.string();
    return status::kOk;
  }
  if (error)
    *error = "no message catalogue directory: set QM_MESSAGES (looked for " +
             (tree.empty() ? std::string("the program's own directory") : tree.string()) + ")";
  return status::kNotFound;
}

}  // namespace host::signon
