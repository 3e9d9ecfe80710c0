// qmsetup: the pre-setup program. Puts the runtime support files of the
// distribution's "installtools" folder in place and starts its main setup.
//
//   qmsetup --system-folder DIR --windows-folder DIR
//
// The setup folder is the folder of this program's own file.
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "presetup.h"

namespace {

constexpr char kUsage[] = "usage: qmsetup --system-folder DIR --windows-folder DIR\n";

}  // namespace

int main(int argc, char** argv) {
  std::string system, windows;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    std::string* into = word == "--system-folder" ? &system : word == "--windows-folder" ? &windows
                                                                                        : nullptr;
    if (into == nullptr || i + 1 >= argc) {
      std::cerr << kUsage;
      return 2;
    }
    *into = argv[++i];
  }
  if (system.empty() || windows.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) {
    std::cerr << "qmsetup: cannot find its own folder: " << ec.message() << "\n";
    return 2;
  }
  return qmsetup::RunPreSetup(qmsetup::FindFolders(self.string(), system, windows), std::cout,
                              std::cerr);
}
