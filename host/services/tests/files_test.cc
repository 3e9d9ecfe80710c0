/*
 * Checks text-file writing and the path helpers against real files in a temporary directory. A
 * TextFile is created, takes pieces through Write, ends a record with EndRecord and finishes with
 * Close or Abort. The tests then read the bytes back, because separators, line ends and the
 * closing byte show only on disk.
 */
#include "host/services/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "host/testing/temp_dir.h"

namespace host::services::files {
namespace {

TEST(TextFile, RecordsEndInCrLfAndCloseAppendsByte26) {
  host::testing::TempDir dir("qm-files");
  const std::string path = (dir.path() / "out.txt").string();
  TextFile f;
  ASSERT_EQ(f.Create(path, TextKind::kContinuous), 0);
  // Continuous pieces join with nothing between them, so AB and C make one record.
  EXPECT_EQ(f.Write("AB"), 0);
  EXPECT_EQ(f.Write("C"), 0);
  EXPECT_EQ(f.EndRecord(), 0);
  EXPECT_EQ(f.Write("D"), 0);
  EXPECT_EQ(f.EndRecord(), 0);
  EXPECT_EQ(f.Close(), 0);
  std::string text;
  ASSERT_TRUE(ReadAll(path, &text));
  EXPECT_EQ(text, std::string("ABC\r\nD\r\n\x1a"));
  // Owner only.
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(TextFile, CsvFieldsAreSeparatedAndQuotedOnlyWhenNeeded) {
  host::testing::TempDir dir("qm-files");
  const std::string path = (dir.path() / "out.csv").string();
  TextFile f;
  ASSERT_EQ(f.Create(path, TextKind::kCsv), 0);
  // The comma and the quotes force quoting. The empty last field adds only its separator, so the
  // record ends in a bare comma.
  for (const char* field : {"plain", "a,b", "say \"hi\"", ""}) EXPECT_EQ(f.Write(field), 0);
  EXPECT_EQ(f.EndRecord(), 0);
  // Separators start afresh with the record: no comma precedes its first field.
  EXPECT_EQ(f.Write("next"), 0);
  EXPECT_EQ(f.EndRecord(), 0);
  EXPECT_EQ(f.Close(), 0);
  std::string text;
  ASSERT_TRUE(ReadAll(path, &text));
  EXPECT_EQ(text, std::string("plain,\"a,b\",\"say \"\"hi\"\"\",\r\nnext\r\n\x1a"));
}

TEST(TextFile, NeverOpensAnExistingPathAndRefusesALongRecord) {
  host::testing::TempDir dir("qm-files");
  const std::string path = (dir.path() / "old.txt").string();
  std::ofstream(path) << "old";
  TextFile f;
  EXPECT_EQ(f.Create(path, TextKind::kContinuous), status::kHostFailure);
  const std::string link = (dir.path() / "link.txt").string();
  ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
  // A link counts as an existing path, so its target is not written through.
  EXPECT_EQ(f.Create(link, TextKind::kContinuous), status::kHostFailure);
  std::string text;
  ASSERT_TRUE(ReadAll(path, &text));
  EXPECT_EQ(text, "old");

  const std::string fresh = (dir.path() / "new.txt").string();
  // Caps a record at 8 bytes. The ninth is refused, but the 8 already taken stay and can be ended
  // as a record, after which the count starts again.
  ASSERT_EQ(f.Create(fresh, TextKind::kContinuous, 8), 0);
  EXPECT_EQ(f.Write("12345678"), 0);
  EXPECT_EQ(f.Write("9"), kRecordTooLong);
  EXPECT_EQ(f.EndRecord(), 0);
  EXPECT_EQ(f.Write("9"), 0);
  // Abort keeps what was written and adds neither a line end nor byte 26.
  EXPECT_EQ(f.Abort(), 0);
  ASSERT_TRUE(ReadAll(fresh, &text));
  EXPECT_EQ(text, "12345678\r\n9");
}

TEST(Files, PatchJoinExistsDelete) {
  host::testing::TempDir dir("qm-files");
  std::string path;
  EXPECT_EQ(PathJoin("  ", "a.txt", &path), status::kInvalidValue);
  EXPECT_EQ(PathJoin(dir.path().string(), " ", &path), status::kInvalidValue);
  ASSERT_EQ(PathJoin(dir.path().string() + "/", "a.txt", &path), 0);
  EXPECT_EQ(path, (dir.path() / "a.txt").string());
  EXPECT_FALSE(FileExists(path));
  std::ofstream(path) << "hello\x1a";
  EXPECT_TRUE(FileExists(path));
  // Offsets count from zero: 5 is the byte 26 after hello. Offset 6 equals the file's size and is
  // refused, so a patch cannot lengthen the file.
  EXPECT_EQ(Patch(path, 5, " "), 0);
  EXPECT_EQ(Patch(path, 6, "x"), status::kInvalidValue);
  std::string text;
  ASSERT_TRUE(ReadAll(path, &text));
  EXPECT_EQ(text, "hello ");
  EXPECT_EQ(Truncate(path, 4), 0);
  ASSERT_TRUE(ReadAll(path, &text));
  EXPECT_EQ(text, "hell");
  EXPECT_EQ(FileDelete(path), 0);
  EXPECT_FALSE(FileExists(path));
  // Deleting a path that is already gone succeeds.
  EXPECT_EQ(FileDelete(path), 0);
}

}  // namespace
}  // namespace host::services::files
