// A roto ID served by a test build of its view library while the object
// lives: the screens' tests of a view that refuses its writes.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "host/runtime/registry.h"

namespace screens::framework::test_support {

// Serves `roto_id` from the library at `path` (a test build) until the
// object goes, then as before. `file` is the registry file written.
class ServedAs {
 public:
  ServedAs(const std::string& file, const char* roto_id, const char* library, const char* path)
      : file_(file) {
    EXPECT_EQ(host::runtime::RegistryFind(roto_id, &entry_), 0) << roto_id;
    std::ofstream(file_) << roto_id << " QM " << library << ' ' << path << '\n';
    EXPECT_EQ(host::runtime::AddRegistryFile(file_), 0) << roto_id;
  }
  ~ServedAs() {
    std::ofstream(file_) << entry_.roto_id << ' ' << entry_.application << ' ' << entry_.library
                         << ' ' << entry_.path << '\n';
    host::runtime::AddRegistryFile(file_);
  }
  ServedAs(const ServedAs&) = delete;
  ServedAs& operator=(const ServedAs&) = delete;

 private:
  std::string file_;
  host::runtime::RegistryEntry entry_;
};

}  // namespace screens::framework::test_support
