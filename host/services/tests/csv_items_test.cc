// The comma-separated item reader: typed items read one at a time, each
// refusal leaving what was read before; files that are no regular file.
#include "host/services/csv_items.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <vector>
#include <string>

#include "host/testing/temp_dir.h"

namespace host::services::csv {
namespace {

std::string Write(const host::testing::TempDir& dir, const std::string& bytes) {
  const std::string path = (dir.path() / "items.csv").string();
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// One step: a text of `width` (0: a number) and what it answers.
struct Step {
  std::size_t width;
  Status status;
  std::string text;
  std::int32_t number = 0;
};

struct Case {
  const char* name;
  std::string bytes;
  std::vector<Step> steps;
};

TEST(CsvItemFile, ReadsTypedItemsAndRefusesWhatDoesNotFit) {
  const Case cases[] = {
      {"quoted texts with doubled quotes, bare numbers, records across lines",
       "\"RECONCILE\",\"say \"\"hi\"\", ok\",-12\r\n  7 ,\"\"\n\"last\"",
       {{9, 0, "RECONCILE"}, {20, 0, "say \"hi\", ok"}, {0, 0, "", -12}, {0, 0, "", 7},
        {5, 0, ""}, {4, 0, "last"}, {4, kItemMissing, ""}}},
      {"a text longer than its width (trailing blanks do not count)",
       "\"ABCD\",\"AB  \",next", {{3, kItemTooLong, ""}, {2, 0, "AB"}, {4, 0, "next"}}},
      {"a number that is none, too big or empty",
       "1x,99999999999,,5", {{0, kItemNoNumber, ""}, {0, kItemNoNumber, ""},
                             {0, kItemNoNumber, ""}, {0, 0, "", 5}}},
      {"an unclosed quote ends the file", "\"open, never closed",
       {{40, 0, "open, never closed"}, {1, kItemMissing, ""}}},
      {"an empty file", "", {{4, kItemMissing, ""}, {0, kItemMissing, ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::testing::TempDir dir("qm-csv-items");
    ItemFile file;
    ASSERT_EQ(file.Open(Write(dir, c.bytes)), 0);
    for (const Step& s : c.steps) {
      if (s.width > 0) {
        std::string text = "unchanged";
        EXPECT_EQ(file.ReadText(s.width, &text), s.status);
        EXPECT_EQ(text, s.status == 0 ? s.text : "unchanged");
      } else {
        std::int32_t n = 42;
        EXPECT_EQ(file.ReadNumber(&n), s.status);
        EXPECT_EQ(n, s.status == 0 ? s.number : 42);
      }
    }
  }
}

// A folder, a pipe and a missing path are refused; a link to a file reads
// as the file.
TEST(CsvItemFile, OpensOnlyRegularFiles) {
  host::testing::TempDir dir("qm-csv-items");
  const std::string file = Write(dir, "\"A\"");
  const std::string fifo = (dir.path() / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string link = (dir.path() / "link.csv").string();
  ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
  ItemFile f;
  EXPECT_EQ(f.Open(dir.path().string()), status::kInvalidValue);
  EXPECT_EQ(f.Open(fifo), status::kInvalidValue);
  EXPECT_EQ(f.Open((dir.path() / "missing.csv").string()), status::kNotFound);
  ASSERT_EQ(f.Open(link), 0);
  std::string text;
  EXPECT_EQ(f.ReadText(1, &text), 0);
  EXPECT_EQ(text, "A");
}

}  // namespace
}  // namespace host::services::csv
