// The language libraries in strict mode, for tests of screens and of the
// framework that reads them: a string asked for and missing fails the
// running test, so every number asked for has a text in its library.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "host/services/language_libraries.h"

namespace host::testing {

inline services::Localizer::MissingStringHandler FailOnMissingString() {
  return [](std::string_view library, std::int32_t id) {
    ADD_FAILURE() << "language library " << library << " has no string " << id;
  };
}

// The root of the shipped libraries: resources/ of the source tree
// (QM_SOURCE_DIR, which CTest sets).
inline std::string ShippedResourcesRoot() {
  const char* source = std::getenv("QM_SOURCE_DIR");
  if (source == nullptr) ADD_FAILURE() << "QM_SOURCE_DIR is not set (run through CTest)";
  return std::string(source == nullptr ? "." : source) + "/resources";
}

// The libraries under `root` (the shipped ones by default) in strict mode.
inline services::LanguageLibraries StrictLanguageLibraries(
    std::string root = ShippedResourcesRoot()) {
  services::LanguageLibraries libraries(std::move(root));
  libraries.SetMissingStringHandler(FailOnMissingString());
  return libraries;
}

}  // namespace host::testing
