// The pre-setup program: the digit reduction and version test, the copies,
// the main setup's command, and whole runs of the program from a
// distribution folder the test lays out, with a recording program in the
// main setup's place.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"
#include "pe_file.h"
#include "tools/qmsetup/pe_version.h"
#include "tools/qmsetup/presetup.h"

namespace qmsetup {
namespace {

namespace fs = std::filesystem;

void Put(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(PreSetup, DigitsReduceAndCompareAsTexts) {
  const std::pair<const char*, const char*> digits[] = {
      {"6.0.", "60"}, {"5.01", "501"}, {"6.00", "600"}, {"abc", "0"}, {".5", "05"}, {"", "0"}};
  for (const auto& [text, reduced] : digits) EXPECT_EQ(ReduceToDigits(text), reduced) << text;
  const std::pair<const char*, bool> older[] = {
      {"6.0.81.69", false}, {"6.0.99.1", false}, {"5.01.4", true}, {"6.00.8", false},
      {"10.0", true},  // "100" sorts before "60": compared as written
      {kNoData, false}, {kVersionError, true}, {kNoVersionInfo, true}};
  for (const auto& [version, is_older] : older)
    EXPECT_EQ(OlderThan(version, kReferenceVersion), is_older) << version;
}

// The version test on files the test writes.
TEST(PreSetup, TheInstalledLibraryIsOlderAsItsVersionSays) {
  host::testing::TempDir dir;
  struct Case {
    const char* what;
    bool write;
    testing::PeSpec spec;
    bool older;
  };
  testing::PeSpec v6, v501, v600, none;
  v6.product_version = "6.0.81.69";
  v501.product_version = "5.01.0001";
  v600.product_version = "6.00.8169";
  none.version_resource = false;
  const Case cases[] = {{"6.0.x", true, v6, false},   {"5.01", true, v501, true},
                        {"6.00", true, v600, false},  {"no version resource", true, none, false},
                        {"missing", false, {}, true}};
  for (const Case& c : cases) {
    const fs::path path = dir / (std::string(c.what) + ".dll");
    if (c.write) Put(path, testing::PeFile(c.spec));
    std::ostringstream errors;
    EXPECT_EQ(InstalledFileOlder(path.string(), errors), c.older) << c.what;
    EXPECT_EQ(errors.str(), "") << c.what;
  }
}

TEST(PreSetup, TheMainSetupsCommandFromAFolderOrTheRoot) {
  const MainSetup in_folder = MainSetupCommand({"/media/cd/", "/sys32/", "/win/", "/media/cd/InstallTools/"});
  EXPECT_EQ(in_folder.program, "/media/cd/InstallTools/setupqm.exe");
  EXPECT_EQ(in_folder.arguments,
            (std::vector<std::string>{"/media/cd/InstallTools/", "/win/ST6UNST.000",
                                      "/win/st6unst.exe", ""}));
  const MainSetup at_root = MainSetupCommand({"/", "/sys32/", "/win/", "/installtools/"});
  EXPECT_EQ(at_root.program, "/installtools/setupqm.exe");
  EXPECT_EQ(at_root.arguments.front(), "/installtools/");
  EXPECT_EQ(WithSlash("/"), "/");
  EXPECT_EQ(WithSlash("/win//"), "/win/");
  EXPECT_EQ(FolderOfProgram("/qmsetup"), "/");
}

// A distribution folder with the program, its support files and a
// recording program as the main setup; the system and Windows folders.
class PreSetupRun : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dist_);
    fs::copy_file(QMSETUP_PROGRAM, dist_ / "qmsetup");
    const fs::path tools = dist_ / "InstallTools";
    Put(tools / "VB6STKIT.DLL", testing::PeFile({}));
    for (const char* f : {"setup.lst", "st6unst.000", "st6unst.exe"}) Put(tools / f, f);
    // The recording program writes its arguments, one a line, then moves
    // the record into place so that a reader never sees half of it.
    Put(tools / "setupqm.exe",
        "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > '" + (dir_ / "record.tmp").string() +
            "'\nmv '" + (dir_ / "record.tmp").string() + "' '" + record_.string() + "'\n");
    fs::permissions(tools / "setupqm.exe", fs::perms::owner_all);
    fs::create_directories(system_);
    fs::create_directories(windows_);
  }

  host::testing::ShellResult Run() {
    return host::testing::Shell(host::testing::ShellQuote((dist_ / "qmsetup").string()) +
                                " --system-folder " + host::testing::ShellQuote(system_.string()) +
                                " --windows-folder " + host::testing::ShellQuote(windows_.string()));
  }
  // The record of the main setup's arguments, once it has run (bounded).
  std::string Record() {
    for (int i = 0; i < 1000 && !fs::exists(record_); ++i) ::usleep(10000);
    return Read(record_);
  }

  host::testing::TempDir dir_;
  const fs::path dist_ = dir_ / "dist";
  const fs::path system_ = dir_ / "system";
  const fs::path windows_ = dir_ / "windows";
  const fs::path record_ = dir_ / "record";
};

TEST_F(PreSetupRun, CopiesTheSupportFilesAndStartsTheMainSetup) {
  // A read-only copy of an older setup.lst is overwritten and left writable.
  Put(windows_ / "setup.lst", "old");
  fs::permissions(windows_ / "setup.lst", fs::perms::owner_read | fs::perms::group_read);
  // An installed library of the reference version is not replaced.
  testing::PeSpec installed;
  installed.product_version = "6.0.84.50";
  Put(system_ / "VB6STKIT.DLL", testing::PeFile(installed) + "mine");
  const auto run = Run();
  EXPECT_EQ(run.exit, 0) << run.output;
  EXPECT_NE(run.output.find("Quaystep(tm) is analysing your system"), std::string::npos);
  EXPECT_EQ(Read(windows_ / "setup.lst"), "setup.lst");
  EXPECT_NE(fs::status(windows_ / "setup.lst").permissions() & fs::perms::owner_write,
            fs::perms::none);
  EXPECT_EQ(Read(windows_ / "st6unst.000"), "st6unst.000");
  EXPECT_EQ(Read(windows_ / "st6unst.exe"), "st6unst.exe");
  EXPECT_EQ(Read(system_ / "VB6STKIT.DLL"), testing::PeFile(installed) + "mine");
  const std::string w = windows_.string();
  EXPECT_EQ(Record(), "[" + (dist_ / "InstallTools").string() + "/]\n[" + w + "/ST6UNST.000]\n[" +
                          w + "/st6unst.exe]\n[]\n");
}

// A missing library is copied; a missing support file is reported and the
// exit is not 0, but the run goes on to the other files and the start.
TEST_F(PreSetupRun, AFailedCopyIsReportedAndTheRunGoesOn) {
  fs::remove(dist_ / "InstallTools" / "st6unst.000");
  const auto run = Run();
  EXPECT_NE(run.exit, 0);
  EXPECT_NE(run.output.find("Cannot copy file " + (dist_ / "InstallTools" / "st6unst.000").string()),
            std::string::npos)
      << run.output;
  EXPECT_EQ(Read(system_ / "VB6STKIT.DLL"), testing::PeFile({}));
  EXPECT_EQ(Read(windows_ / "st6unst.exe"), "st6unst.exe");
  EXPECT_FALSE(Record().empty());
}

TEST_F(PreSetupRun, AMainSetupThatCannotStartIsReported) {
  fs::remove(dist_ / "InstallTools" / "setupqm.exe");
  const auto run = Run();
  EXPECT_NE(run.exit, 0);
  EXPECT_NE(run.output.find("Cannot start " + (dist_ / "InstallTools" / "setupqm.exe").string()),
            std::string::npos)
      << run.output;
  EXPECT_EQ(Read(windows_ / "setup.lst"), "setup.lst");
}

}  // namespace
}  // namespace qmsetup
