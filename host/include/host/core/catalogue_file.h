// Catalogue files shipped beside the programs (the EFT format catalogue,
// the statement catalogue): where a library finds its catalogue, and
// reading it whole. The parsing and the wording of errors stay with each
// catalogue.
#pragma once

#include <string>
#include <string_view>

namespace host::core {

// The catalogue file a library reads: the file named by the environment
// variable `env_name` when it is set and not empty; else
// `folder`/catalogue.tsv in the directory above the one holding the library
// that contains `anchor` (a function of that library: build/lib/x.so finds
// build/FOLDER/catalogue.tsv) when that file exists; else `source_path`, the
// catalogue of the source tree.
std::string CatalogueFilePath(const char* env_name, const void* anchor, std::string_view folder,
                              std::string_view source_path);

// Reads the whole file at `path` into `text`; false when it cannot be
// opened.
bool ReadCatalogueFile(const std::string& path, std::string* text);

}  // namespace host::core
