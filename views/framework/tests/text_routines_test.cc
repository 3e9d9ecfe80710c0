/*
 * Checks the fixed-length text routines against literal fields, comparing bytes rather than C
 * strings so that embedded NULs count. Two tables drive the routines that rewrite a field and
 * those that return an int about it, calling each with a pointer and a length. The copy, number
 * and slice tests call their routines directly. Copies go into a buffer of known filler, and
 * slices come from a record without zero bytes, so what was written or cleared is visible.
 */
#include "views/framework/text_routines.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace qm::framework {
namespace {

using namespace std::string_literals;

// size() counts embedded NULs, so a field of three NULs has length 3, where strlen would give 0.
int Len(const std::string& s) { return static_cast<int>(s.size()); }

// Each routine that rewrites a field in place, with the field before and
// after. Every case runs on a copy with guard bytes on both sides, so a
// routine that touches anything outside its field fails.
TEST(TextRoutinesTest, InPlaceRoutines) {
  using Routine = std::function<void(char*, int)>;
  const Routine right = TextRightAlign, zero_fill = RightAlignZeroFill, left = LeftAlign,
                zeros = ZerosToBlanks;
  // The status is checked inside the wrapper because Routine returns nothing; it must be 0 for an
  // empty field too.
  const Routine spaces = [](char* t, int n) { EXPECT_EQ(SpacesToZeros(t, n), 0); };
  const Routine slash = [](char* t, int n) { CharReplace(t, n, '-', '/'); };
  struct Case {
    const char* name;
    Routine routine;
    std::string before, after;
  };
  // The s suffix keeps the NULs; a plain literal would end at the first one. "\0\0" "12" is split
  // because "\012" would be read as one octal escape.
  const Case cases[] = {
      {"TextRightAlign", right, "AB   ", "   AB"},
      {"TextRightAlign", right, "     ", "     "},
      {"TextRightAlign", right, "\0\0\0"s, "   "},
      {"TextRightAlign", right, " A\0B \0"s, "   A\0B"s},
      {"TextRightAlign", right, "ABC", "ABC"},
      {"RightAlignZeroFill", zero_fill, "123   ", "000123"},
      {"RightAlignZeroFill", zero_fill, "12 3  ", "001203"},
      {"LeftAlign", left, "  AB ", "AB   "},
      {"LeftAlign", left, "\0 A B"s, "A B  "},
      {"LeftAlign", left, " \0 \0 "s, "     "},
      {"ZerosToBlanks", zeros, "000120", "120   "},
      {"ZerosToBlanks", zeros, "000000", "      "},
      {"ZerosToBlanks", zeros, "  0012", "12    "},
      {"ZerosToBlanks", zeros, "A00", "A00"},
      {"ZerosToBlanks", zeros, "0A0", "A0 "},
      {"ZerosToBlanks", zeros, "\0\0" "12"s, "\0\0" "12"s},
      {"SpacesToZeros", spaces, "1 2 ", "1020"},
      {"CharReplace", slash, "a-b-c", "a/b/c"},
  };
  for (const Case& c : cases) {
    std::string buf = "<<" + c.before + ">>";
    c.routine(buf.data() + 2, Len(c.before));
    EXPECT_EQ(buf, "<<" + c.after + ">>") << c.name << " [" << c.before << "]";
    c.routine(buf.data() + 2, 0);  // an empty field changes nothing
    EXPECT_EQ(buf, "<<" + c.after + ">>") << c.name;
  }
}

TEST(TextRoutinesTest, Predicates) {
  struct Case {
    const char* name;
    std::function<int(const char*, int)> routine;
    std::string text;
    int result;
  };
  // The blank tests differ on NULs: five of them are blank to TextIsBlank but not to FieldIsBlank.
  // HasNonNumeric stops at a NUL, so the '-' after it goes unseen, while CountNonBlank goes past
  // it and counts a, b and c.
  const Case cases[] = {
      {"TextIsBlank", TextIsBlank, "\0\0\0\0\0"s, 1},
      {"TextIsBlank", TextIsBlank, "  ", 1},
      {"TextIsBlank", TextIsBlank, " a", 0},
      {"TextIsBlank", TextIsBlank, "", 1},
      {"FieldIsBlank", FieldIsBlank, "\0\0\0\0\0"s, 0},
      {"FieldIsBlank", FieldIsBlank, "     ", 1},
      {"FieldIsBlank", FieldIsBlank, "", 1},
      {"HasNonNumeric", HasNonNumeric, "12.5 0", 0},
      {"HasNonNumeric", HasNonNumeric, "12-5", 1},
      {"HasNonNumeric", HasNonNumeric, "12\0-"s, 0},
      {"HasNonNumeric", HasNonNumeric, "1A", 1},
      {"CountNonBlank", CountNonBlank, "a b\0c"s, 3},
      {"CountNonBlank", CountNonBlank, "\0  "s, 0},
      {"StrLenMax500", StrLenMax500, "abc\0def"s, 3},
      {"StrLenMax500", StrLenMax500, "abcdef", 6},
      {"StrLenMax500", StrLenMax500, std::string(600, 'x'), 500},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.routine(c.text.data(), Len(c.text)), c.result) << c.name << " [" << c.text << "]";
  }
  // A length below 500 is the limit itself: 4 of the 6 characters.
  EXPECT_EQ(StrLenMax500("abcdef", 4), 4);
}

TEST(TextRoutinesTest, Copies) {
  std::string dest(8, '#');
  // The count leaves out the terminator, so 3 writes four bytes.
  StrCopyN(dest.data(), 3, "hello");
  EXPECT_EQ(dest, "hel\0####"s);
  dest.assign(8, '#');
  // Copying ends with the source, and the rest is not zero-filled as strncpy would do.
  StrCopyN(dest.data(), 5, "hi");
  EXPECT_EQ(dest, "hi\0#####"s);
  dest.assign(8, '#');
  // A NUL in the source does not stop this copy: five bytes go over, then a terminator at index 5.
  StrCopyZ(dest.data(), 5, "ab\0cdef");
  EXPECT_EQ(dest, "ab\0cd\0##"s);
}

TEST(TextRoutinesTest, FmtNumber) {
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "0"}, {42, "42"}, {-7, "-7"}, {99999, "99999"}, {123456, "123456"}, {-12345, "-12345"},
  };
  for (auto [n, text] : cases) EXPECT_EQ(FmtNumber(n), text);
}

TEST(TextRoutinesTest, SliceStatic) {
  std::string record(300, '\0');
  // Values run from 1 to 250 and repeat, so a zero in a slice can only be fill.
  for (int i = 0; i < 300; ++i) record[i] = static_cast<char>(i % 250 + 1);

  auto full = SliceStatic(record.data(), 10, 256);
  ASSERT_TRUE(full.has_value());
  EXPECT_EQ((*full)[0], 11);
  EXPECT_EQ((*full)[255], record[265]);  // the last byte is data, no terminator

  // Offset 4 gives the bytes 5, 6 and 7; the remainder of the 256 is zero.
  auto part = SliceStatic(record.data(), 4, 3);
  ASSERT_TRUE(part.has_value());
  EXPECT_EQ((*part)[2], 7);
  EXPECT_EQ((*part)[3], 0);
  EXPECT_EQ((*part)[255], 0);

  // The record has 300 bytes, so 257 is refused for exceeding the slice's size, not the record's.
  EXPECT_FALSE(SliceStatic(record.data(), 0, 257).has_value());
  EXPECT_FALSE(SliceStatic(record.data(), 0, -1).has_value());
}

}  // namespace
}  // namespace qm::framework
