// Every library that handles optional fields carries its own field block
// exports: the fourteen value views and the optional-field setup view.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

namespace {

TEST(BlockExports, EachOptionalFieldLibraryExportsTheEightRoutines) {
  const char* const libraries[] = {QM_LIB_QMOFD, QM_LIB_QMBTDTO, QM_LIB_QMADJHO};
  const char* const names[] = {"BLOCKLIB_pBegin",     "BLOCKLIB_Field",  "BLOCKLIB_errDoGet",
                               "BLOCKLIB_errDoPut",   "BLOCKLIB_pReplicate", "BLOCKLIB_Cancel",
                               "BLOCKLIB_SuppressCancel", "BLOCKLIB_Separate"};
  for (const char* path : libraries) {
    void* handle = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << path << ": " << ::dlerror();
    for (const char* name : names) EXPECT_NE(::dlsym(handle, name), nullptr) << path << " " << name;
    ::dlclose(handle);
  }
}

}  // namespace
