/*
 * Picks the path of a catalogue.tsv and reads a file whole into a string. An environment variable
 * wins, then a file found near the module that holds anchor, then source_path.
 */
#include "host/core/catalogue_file.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace host::core {

std::string CatalogueFilePath(const char* env_name, const void* anchor, std::string_view folder,
                              std::string_view source_path) {
  namespace fs = std::filesystem;
  // An empty variable counts as unset; a named path is returned without checking that it exists.
  if (const char* named = std::getenv(env_name); named != nullptr && *named != '\0') return named;
  Dl_info info{};
  if (dladdr(anchor, &info) != 0 && info.dli_fname != nullptr) {
    // /opt/q/lib/a.so with folder "etc" gives /opt/q/etc/catalogue.tsv.
    const fs::path beside =
        fs::path(info.dli_fname).parent_path().parent_path() / folder / "catalogue.tsv";
    std::error_code ec;
    if (fs::exists(beside, ec)) return beside.lexically_normal().string();
  }
  return std::string(source_path);
}

bool ReadCatalogueFile(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  *text = std::move(all).str();
  return true;
}

}  // namespace host::core
