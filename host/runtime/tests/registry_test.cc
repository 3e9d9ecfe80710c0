/*
 * Checks how registry files are parsed and searched, and how a layer and its partner share one
 * roto ID. Each test writes small files into a temporary directory, adds them with AddRegistryFile
 * and looks the entries up with RegistryFind. Entries are not tied to a test object, so the tests
 * keep to different roto IDs. The echo library's path, taken from the test registry, serves where
 * a line must name a library that really loads.
 */
#include "host/runtime/registry.h"

#include <filesystem>
#include <fstream>

#include "host/testing/temp_dir.h"
#include "runtime_fixture.h"

namespace host::runtime {
namespace {

namespace fs = std::filesystem;

class RegistryTest : public testing::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    // An ASSERT in the base SetUp returns from that function only, so without this check the
    // set-up would go on with a half-built fixture.
    if (HasFatalFailure()) return;
    dir_ = std::make_unique<::host::testing::TempDir>("qm-registry");
    RegistryEntry echo;
    ASSERT_EQ(RegistryFind("ZZ0001", &echo), status::kOk);
    echo_path_ = echo.path;
  }
  void TearDown() override {
    dir_.reset();
    RuntimeTest::TearDown();
  }

  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (*dir_ / name).string();
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the path is returned.
    std::ofstream(path) << text;
    return path;
  }

  std::unique_ptr<::host::testing::TempDir> dir_;
  std::string echo_path_;
};

TEST_F(RegistryTest, ReadsLinesWithPathsBesideTheFile) {
  std::string error;
  ASSERT_EQ(AddRegistryFile(Write("a.registry",
                                  "# views of the test\n"
                                  "\n"
                                  "ZZ0101 ZZ ONE sub/libONE.so   # trailing comment\n"
                                  "ZZ0102 YP TWO " + echo_path_ + "\n"),
                            &error),
            status::kOk)
      << error;
  RegistryEntry e;
  // The trailing blank is deliberate: a padded ID must find the same entry as "ZZ0101".
  ASSERT_EQ(RegistryFind("ZZ0101 ", &e), status::kOk);
  EXPECT_EQ(e.library, "ONE");
  EXPECT_EQ(e.application, "ZZ");
  EXPECT_EQ(e.path, (*dir_ / "sub/libONE.so").string());
  EXPECT_FALSE(e.layer);
  ASSERT_EQ(RegistryFind("ZZ0102", &e), status::kOk);
  EXPECT_EQ(e.path, echo_path_);
  EXPECT_EQ(RegistryFind("ZZ0103", &e), status::kNotFound);

  // A later file replaces an earlier line for the same roto ID.
  ASSERT_EQ(AddRegistryFile(Write("b.registry", "ZZ0101 ZZ ONEBIS libONEBIS.so\n")), status::kOk);
  ASSERT_EQ(RegistryFind("ZZ0101", &e), status::kOk);
  EXPECT_EQ(e.library, "ONEBIS");
}

TEST_F(RegistryTest, AMalformedFileAddsNothing) {
  const char* bad_lines[] = {
      "ZZ011 ZZ X libX.so",           "zz0111 ZZ X libX.so",       "ZZ0111 ZZ X",
      "ZZ0111 ZZ X libX.so partner",  "ZZ0111 ZZ X libX.so layer 2", "ZZ0111 Z-Z X libX.so",
  };
  for (const char* bad : bad_lines) {
    std::string error;
    const std::string path =
        Write("bad.registry", std::string("ZZ0110 ZZ GOOD libGOOD.so\n") + bad + "\n");
    EXPECT_EQ(AddRegistryFile(path, &error), status::kHostFailure) << bad;
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    RegistryEntry e;
    EXPECT_EQ(RegistryFind("ZZ0110", &e), status::kNotFound) << bad;
  }
  std::string error;
  EXPECT_EQ(AddRegistryFile((*dir_ / "missing.registry").string(), &error), status::kHostFailure);
  EXPECT_NE(error.find("missing.registry"), std::string::npos);
}

TEST_F(RegistryTest, ALayerStandsOnItsPartnerOfTheSameRotoId) {
  ASSERT_EQ(AddRegistryFile(Write("layer.registry",
                                  "ZZ0120 ZZ ECHO " + echo_path_ + "\n"
                                  "ZZ0120 ZZ LAYER liblayer.so layer\n")),
            status::kOk);
  // Both lines carry ZZ0120; a plain lookup gives the one marked as layer, and the partner flag
  // gives the one beneath it.
  RegistryEntry e;
  ASSERT_EQ(RegistryFind("ZZ0120", &e), status::kOk);
  EXPECT_EQ(e.library, "LAYER");
  EXPECT_TRUE(e.layer);
  ASSERT_EQ(RegistryFind("ZZ0120", &e, /*partner=*/true), status::kOk);
  EXPECT_EQ(e.library, "ECHO");

  LibraryHandle partner = 0;
  // The partner's line points at the echo library, so this load succeeds even though the layer's
  // own file does not exist.
  ASSERT_EQ(Load("ZZ0120", sid(), &partner, /*partner=*/true), status::kOk);
  std::string roto;
  ASSERT_EQ(Describe(partner, &roto, &e), status::kOk);
  EXPECT_EQ(roto, "ZZ0120");
  EXPECT_EQ(e.library, "ECHO");
  Release(partner);

  // The layer's file is missing: it does not load, and the trace says why.
  LibraryHandle layer = 0;
  EXPECT_EQ(Load("ZZ0120", sid(), &layer), kLibraryLoadFailed);
  ASSERT_FALSE(trace_->Lines().empty());
  EXPECT_NE(trace_->Lines().back().find("LAYER"), std::string::npos);
}

}  // namespace
}  // namespace host::runtime
