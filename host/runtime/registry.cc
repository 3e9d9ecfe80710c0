/*
 * Maps roto IDs to the library files that serve them, read from text files of one entry per line.
 * The first call to add, find or list loads the registry file beside this module and then those
 * named in QM_VIEW_REGISTRY; files added by call come after these. A later entry with the same ID
 * and layer mark replaces an earlier one, so the loading order decides which wins. One mutex
 * guards the map and the started flag.
 */
#include "host/runtime/registry.h"

#include <dlfcn.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <utility>
#include <vector>

#include "host/core/text.h"
#include "host/services/trace.h"
#include "roto_id.h"

namespace host::runtime {
namespace {

namespace fs = std::filesystem;

struct Registry {
  std::mutex mutex;
  bool started = false;
  // (roto ID, layer) -> entry
  std::map<std::pair<std::string, bool>, RegistryEntry> entries;
};

Registry& TheRegistry() {
  static Registry* registry = new Registry;  // never destroyed: used until exit
  return *registry;
}

bool ValidName(const std::string& text) {
  if (text.empty()) return false;
  // The cast matters because isalnum is undefined for negative values, which a plain char can hold
  // for bytes above 127.
  for (char c : text) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

// Reads one file into `out`; false with *error naming the file and line.
bool ParseFile(const std::string& path, std::vector<RegistryEntry>* out, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = "view registry " + path + ": cannot be read";
    return false;
  }
  const fs::path dir = fs::absolute(fs::path(path)).parent_path();
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    // Words split at white space, so "ZZ0001 ZZ ECHO echo.so" is a plain entry, a fifth word must
    // be exactly "layer", and a file name cannot contain blanks.
    const bool shape_ok = (w.size() == 4 || (w.size() == 5 && w[4] == "layer")) &&
                          IsRotoId(w[0]) && ValidName(w[1]) && ValidName(w[2]);
    if (!shape_ok) {
      *error = "view registry " + path + " line " + std::to_string(number) +
               ": expected ROTOID APPLICATION LIBRARY FILE [layer]";
      return false;
    }
    fs::path file(w[3]);
    // Relative names count from the registry file's own directory, not the working directory:
    // "../b/x.so" in a file under /a becomes /b/x.so.
    if (file.is_relative()) file = dir / file;
    out->push_back({w[0], w[1], w[2], file.lexically_normal().string(), w.size() == 5});
  }
  return true;
}

// Caller holds the registry's lock.
Status AddLocked(Registry& r, const std::string& path, std::string* error) {
  std::vector<RegistryEntry> entries;
  std::string reason;
  // The whole file is parsed before the map is touched, so one bad line leaves the registry as it
  // was.
  if (!ParseFile(path, &entries, &reason)) {
    if (error) *error = reason;
    return status::kHostFailure;
  }
  for (RegistryEntry& e : entries) {
    // The key takes its own copy of the ID, since the entry is moved from on the next line.
    auto key = std::make_pair(e.roto_id, e.layer);
    r.entries[key] = std::move(e);
  }
  return status::kOk;
}

void StartLocked(Registry& r) {
  if (r.started) return;
  // Set before any file is read, so the startup files are tried once even if some fail.
  r.started = true;
  std::vector<std::string> files;
  const std::string beside = DefaultRegistryPath();
  std::error_code ec;
  if (!beside.empty() && fs::exists(beside, ec)) files.push_back(beside);
  if (const char* extra = std::getenv("QM_VIEW_REGISTRY")) {
    std::string list = extra;
    // Empty parts are skipped: "a::b" gives "a", nothing at position 2, then "b". At the end of
    // the list start becomes size + 1, which ends the loop.
    for (std::size_t start = 0; start <= list.size();) {
      std::size_t end = list.find(':', start);
      if (end == std::string::npos) end = list.size();
      if (end > start) files.push_back(list.substr(start, end - start));
      start = end + 1;
    }
  }
  for (const std::string& file : files) {
    std::string error;
    // A file that fails is traced and the remaining ones still load.
    if (AddLocked(r, file, &error) != status::kOk) services::ProcessTraceSink()->Write(error);
  }
}

}  // namespace

std::string DefaultRegistryPath() {
  Dl_info info{};
  // Asks the loader which module contains this very function, so the path follows the shared
  // object or executable it was linked into.
  if (dladdr(reinterpret_cast<void*>(&DefaultRegistryPath), &info) == 0 ||
      info.dli_fname == nullptr) {
    return {};
  }
  return (fs::path(info.dli_fname).parent_path() / "views.registry").string();
}

Status AddRegistryFile(const std::string& path, std::string* error) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  StartLocked(r);
  return AddLocked(r, path, error);
}

Status RegistryFind(std::string_view roto_id, RegistryEntry* out, bool partner) {
  const std::string key(core::TrimTrailingBlanksAndNuls(roto_id));
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  StartLocked(r);
  // A layer entry hides the plain one with the same ID, except for a partner lookup, which skips
  // straight to the plain entry.
  auto it = partner ? r.entries.end() : r.entries.find({key, true});
  if (it == r.entries.end()) it = r.entries.find({key, false});
  if (it == r.entries.end()) return status::kNotFound;
  *out = it->second;
  return status::kOk;
}

}  // namespace host::runtime

namespace host::runtime {

std::vector<RegistryEntry> RegistryList() {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  StartLocked(r);
  std::vector<RegistryEntry> out;
  out.reserve(r.entries.size());
  for (const auto& [key, entry] : r.entries) out.push_back(entry);
  return out;
}

}  // namespace host::runtime
