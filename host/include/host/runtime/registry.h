// The roto registry: which library file serves a roto ID, and its
// application.
//
// The build writes the registry from each library's own declaration
// (qm_view_library in cmake/qm.cmake): build/lib/views.registry for the
// libraries that ship, build/lib/test-views.registry for test libraries.
// The file format is in host/runtime/README.md.
//
// At first use the runtime reads views.registry from the directory that
// holds the runtime library itself, then each file named in the environment
// variable QM_VIEW_REGISTRY (paths separated by ':'), then the files given
// to AddRegistryFile. A later file's line replaces an earlier line for the
// same roto ID and kind (plain or layer). A file that cannot be read or has
// a malformed line adds nothing at all; at start-up the reason goes to the
// process trace.
//
// A layered library (second generation) serves a roto ID over another
// library of the same roto ID, its partner: Find gives the layer first,
// and the partner when asked for it (or the plain library when no layer is
// registered).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/core/status.h"

namespace host::runtime {

struct RegistryEntry {
  std::string roto_id;      // e.g. "QM0403"
  std::string application;  // e.g. "QM"
  std::string library;      // e.g. "QMBTDTO"
  std::string path;         // the library file, absolute
  bool layer = false;
};

// views.registry in the directory of the runtime library (the build's lib
// directory); empty when that directory cannot be found.
std::string DefaultRegistryPath();

// Adds the entries of a registry file. 0; kHostFailure when the file cannot
// be read or a line is malformed (*error, when given, names the file and
// line); nothing is added then.
Status AddRegistryFile(const std::string& path, std::string* error = nullptr);

// The entry that serves `roto_id` (trailing blanks and zero bytes ignored).
// kNotFound when none does.
Status RegistryFind(std::string_view roto_id, RegistryEntry* out, bool partner = false);

// Every entry the runtime knows, by roto ID (a layer after its partner).
std::vector<RegistryEntry> RegistryList();

}  // namespace host::runtime
