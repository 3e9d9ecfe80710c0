// Libraries a test loads by roto ID beside its fixture's own: each loaded
// once per call and released by ReleaseAll, which a fixture calls after the
// test's views are closed.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/runtime/runtime.h"

namespace qm::framework::testing {

class LoadedLibraries {
 public:
  host::runtime::LibraryHandle Load(const std::string& roto_id, std::int32_t session) {
    host::runtime::LibraryHandle library = 0;
    EXPECT_EQ(host::runtime::Load(roto_id, session, &library), 0) << roto_id;
    libraries_.push_back(library);
    return library;
  }
  void ReleaseAll() {
    for (host::runtime::LibraryHandle l : libraries_) host::runtime::Release(l);
    libraries_.clear();
  }

 private:
  std::vector<host::runtime::LibraryHandle> libraries_;
};

}  // namespace qm::framework::testing
