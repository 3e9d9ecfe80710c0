// The pre-setup program's steps: the folders, the four support-file copies
// (the first under the version test), and the start of the main setup
// program "setupqm.exe" of the distribution's "installtools" folder.
//
// It has no window: each panel's text is a status line on the status
// stream; failures go to the error stream. The main setup is started
// directly (posix_spawn), never through a shell; its four values are its
// four arguments.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace qmsetup {

struct Folders {
  std::string setup;    // with one trailing "/"
  std::string system;   // with one trailing "/"
  std::string windows;  // with one trailing "/"
  std::string source;   // setup + the "installtools" folder found + "/"
};

// A folder with exactly one trailing "/" ("/" stays "/").
std::string WithSlash(std::string_view folder);
// The folder of a program's file, with its trailing "/".
std::string FolderOfProgram(std::string_view program_path);
// The name of the "installtools" folder inside `setup` as it is spelled
// there (any letter case); "installtools" when there is none.
std::string InstallToolsName(const std::string& setup);
Folders FindFolders(const std::string& program_path, const std::string& system,
                    const std::string& windows);

// The version reference of the support library.
inline constexpr char kReferenceVersion[] = "6.0.84.50";
// "0" with every digit of the text appended, a digit in the first place
// replacing the "0".
std::string ReduceToDigits(std::string_view text);
// Whether an installed version text is older than the reference: both cut
// to 4 characters, reduced to digits and compared as texts. kNoData is
// never older.
bool OlderThan(const std::string& version, std::string_view reference, std::size_t length = 4);
// The version test of an installed file: a missing file is older.
bool InstalledFileOlder(const std::string& path, std::ostream& errors);

// Copies `source` into `target_folder` under its own name, overwriting, with
// the target's read-only mark cleared before and after. False (reported)
// on failure.
bool CopySupportFile(const std::string& source, const std::string& target_folder,
                     std::ostream& errors);

// The main setup's program and its four values.
struct MainSetup {
  std::string program;
  std::vector<std::string> arguments;
};
MainSetup MainSetupCommand(const Folders& folders);
// Starts it without a shell and without waiting; false (reported) when it
// could not be started.
bool StartMainSetup(const MainSetup& setup, std::ostream& errors);

// The whole run; the exit status: 0, or 1 when a copy or the start failed
// (the run goes on past a failed copy).
int RunPreSetup(const Folders& folders, std::ostream& status, std::ostream& errors);

}  // namespace qmsetup
