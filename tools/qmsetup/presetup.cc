/*
 * Brings the support files up to date and launches the main setup. FindFolders prepares the folder
 * names, and RunPreSetup then copies the support library if the installed one is missing or older,
 * copies three more files without a test, and spawns the setup program. Paths are joined by plain
 * concatenation, so the folders must carry the trailing slash that WithSlash gives them. A failed
 * step is reported and remembered for the exit status, but does not stop the later ones.
 */
#include "presetup.h"

#include <spawn.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "pe_version.h"

extern char** environ;

namespace qmsetup {

namespace fs = std::filesystem;

namespace {

constexpr char kInstallTools[] = "installtools";
constexpr char kSupportLibrary[] = "VB6STKIT.DLL";
constexpr const char* kAlwaysCopied[] = {"setup.lst", "st6unst.000", "st6unst.exe"};
// A copied file is a plain file: readable by all, writable by its owner
// (no read-only mark).
constexpr fs::perms kPlainFile = fs::perms::owner_read | fs::perms::owner_write |
                                 fs::perms::group_read | fs::perms::others_read;
// A version resource lies in a library of a few megabytes; nothing larger
// is read whole.
constexpr std::uintmax_t kMaxLibrary = 256u << 20;

constexpr char kAnalysing[] =
    "Quaystep(tm) is analysing your system to make sure that all your Windows files are up to "
    "date...";

// Errors are dropped here: if the target stays unwritable, the copy that follows reports it.
void ClearReadOnly(const fs::path& path) {
  std::error_code ec;
  if (fs::exists(path, ec)) fs::permissions(path, kPlainFile, fs::perm_options::replace, ec);
}

}  // namespace

std::string WithSlash(std::string_view folder) {
  std::string f(folder);
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  // An empty name becomes "/", while "/a//" becomes "/a/".
  if (f.empty() || f.back() != '/') f += '/';
  return f;
}

std::string FolderOfProgram(std::string_view program_path) {
  const fs::path p(program_path);
  return WithSlash(p.has_parent_path() ? p.parent_path().string() : std::string("."));
}

std::string InstallToolsName(const std::string& setup) {
  std::error_code ec;
  // A folder that cannot be opened gives an empty walk, so the default name is returned.
  for (const auto& entry : fs::directory_iterator(setup, ec)) {
    const std::string name = entry.path().filename().string();
    // Equal length also keeps the index below inside kInstallTools.
    if (name.size() != std::strlen(kInstallTools)) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i)
      same = std::tolower(static_cast<unsigned char>(name[i])) == kInstallTools[i];
    if (same && entry.is_directory(ec)) return name;
  }
  return kInstallTools;
}

Folders FindFolders(const std::string& program_path, const std::string& system,
                    const std::string& windows) {
  Folders f;
  f.setup = FolderOfProgram(program_path);
  f.system = WithSlash(system);
  f.windows = WithSlash(windows);
  f.source = f.setup + InstallToolsName(f.setup) + "/";
  return f;
}

std::string ReduceToDigits(std::string_view text) {
  std::string out = "0";
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') continue;
    // This tests the place in the text, not the first digit found: "6.0." gives "60", but ".60"
    // gives "060".
    if (i == 0) {
      out = std::string(1, text[i]);
    } else {
      out += text[i];
    }
  }
  return out;
}

bool OlderThan(const std::string& version, std::string_view reference, std::size_t length) {
  // Must come before the reduction: kNoData has no digits, so it would become "0" and count as
  // older. The other fixed texts do just that, and their files are replaced.
  if (version == kNoData) return false;
  const std::string mine = ReduceToDigits(std::string_view(version).substr(0, length));
  const std::string theirs = ReduceToDigits(reference.substr(0, length));
  return mine < theirs;
}

bool InstalledFileOlder(const std::string& path, std::ostream& errors) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return true;
  const std::uintmax_t size = fs::file_size(path, ec);
  std::ifstream in(path, std::ios::binary);
  // The size is checked before the buffer is allocated. An unreadable file answers false, so it is
  // left in place.
  if (ec || !in || size > kMaxLibrary) {
    errors << "Cannot read the version of " << path << "\n";
    return false;
  }
  std::string bytes(static_cast<std::size_t>(size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!in) {
    errors << "Cannot read the version of " << path << "\n";
    return false;
  }
  return OlderThan(ProductVersion(bytes), kReferenceVersion);
}

bool CopySupportFile(const std::string& source, const std::string& target_folder,
                     std::ostream& errors) {
  const fs::path target = fs::path(target_folder) / fs::path(source).filename();
  // A read-only target would refuse to be opened for overwriting.
  ClearReadOnly(target);
  std::error_code ec;
  if (!fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec)) {
    errors << "Cannot copy file " << source << " to " << target.string() << ": "
           << (ec ? ec.message() : std::string("not copied")) << "\n";
    return false;
  }
  // The copy can take over a read-only mode from the source, so the mode is set again.
  ClearReadOnly(target);
  return true;
}

MainSetup MainSetupCommand(const Folders& folders) {
  // The setup folder without its trailing "/" (the root's own goes too),
  // so that the joins below put exactly one between.
  std::string setup = folders.setup;
  if (!setup.empty() && setup.back() == '/') setup.pop_back();
  // The source ends in "/", so parent_path only drops that slash and filename yields the folder's
  // name as spelled on disk.
  const std::string tools = setup + "/" + fs::path(folders.source).parent_path().filename().string();
  return {tools + "/setupqm.exe",
          {tools + "/", folders.windows + "ST6UNST.000", folders.windows + "st6unst.exe", ""}};
}

bool StartMainSetup(const MainSetup& setup, std::ostream& errors) {
  std::vector<std::string> words{setup.program};
  words.insert(words.end(), setup.arguments.begin(), setup.arguments.end());
  std::vector<char*> argv;
  // These pointers refer into the strings of words, which must not change or go away before the
  // spawn.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn returns its error number instead of setting errno, and takes the path as given
  // without searching PATH.
  const int error = ::posix_spawn(&pid, setup.program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (error != 0) {
    errors << "Cannot start " << setup.program << ": " << std::strerror(error) << "\n";
    return false;
  }
  return true;
}

int RunPreSetup(const Folders& folders, std::ostream& status, std::ostream& errors) {
  status << kAnalysing << std::endl;
  bool ok = true;
  if (InstalledFileOlder(folders.system + kSupportLibrary, errors))
    ok = CopySupportFile(folders.source + kSupportLibrary, folders.system, errors) && ok;
  // The call stands left of "&& ok" so that each file is still copied after an earlier failure.
  for (const char* file : kAlwaysCopied)
    ok = CopySupportFile(folders.source + file, folders.windows, errors) && ok;
  const MainSetup setup = MainSetupCommand(folders);
  ok = StartMainSetup(setup, errors) && ok;
  return ok ? 0 : 1;
}

}  // namespace qmsetup
