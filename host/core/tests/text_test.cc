/*
 * Fixes the rules for text in fixed-size fields: it is cut or padded with blanks when put, ends at
 * the first zero byte when read, and compares as if blanks followed its end. Other tables cover
 * upper-casing, conversion between Windows-1252 and UTF-8, and the trim functions, which do not
 * treat a zero byte as the end. A conversion that fails must leave both of its outputs alone.
 */
#include "host/core/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host::core {
namespace {

using namespace std::string_literals;

// Filled with # beforehand, so a byte that TextPut failed to write would show in the result.
std::string Field(const std::string& value, int size) {
  std::string f(size, '#');
  TextPut(value, reinterpret_cast<std::uint8_t*>(f.data()), size);
  return f;
}

std::string Get(const std::string& field) {
  return TextGet(reinterpret_cast<const std::uint8_t*>(field.data()),
                 static_cast<int>(field.size()));
}

TEST(TextTest, PutPadsAndCuts) {
  EXPECT_EQ(Field("ABC", 6), "ABC   ");
  EXPECT_EQ(Field("ABCDEFGH", 4), "ABCD");
  // The zero byte ends the value: CD is not stored, and blanks fill the remaining three bytes.
  EXPECT_EQ(Field("AB\0CD"s, 5), "AB   ");
  EXPECT_EQ(Field("", 3), "   ");
}

TEST(TextTest, GetDropsTrailingBlanks) {
  EXPECT_EQ(Get("AB  "), "AB");
  EXPECT_EQ(Get("  A "), "  A");
  EXPECT_EQ(Get("AB\0XY"s), "AB");
  // The cut at the zero byte comes before the trimming, so the blank in front of it goes too.
  EXPECT_EQ(Get("A \0  "s), "A");
  EXPECT_EQ(Get("    "), "");
  EXPECT_EQ(Get(""), "");
}

TEST(TextTest, CompareRule) {
  struct Case {
    std::string a, b;
    int result;  // the difference of the first differing bytes
  };
  // The end of a text counts as a blank, not as the lowest value: against 0x01 the result is 32 -
  // 1 = 31, so a shorter text can rank higher. Where both texts go on with blanks, the next byte
  // decides, as in the case with C.
  const std::vector<Case> cases = {
      {"AB  ", "AB\0 "s, 0},
      {"AB\0X"s, "AB  ", 0},  // nothing after a zero byte counts
      {"AB", "AB  ", 0},
      {"", "   ", 0},
      {"A", "C", -2},
      {"\xE9", "z", 0xE9 - 'z'},  // unsigned
      {"AB\0 "s, "AB C", ' ' - 'C'},
      {"AB ", "AB\x01", ' ' - 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextCompare(c.a, c.b), c.result) << c.a << " / " << c.b;
    EXPECT_EQ(TextCompare(c.b, c.a), -c.result) << c.b << " / " << c.a;
  }
  std::string a = "AB  ", b = "AB\0\0"s;
  EXPECT_EQ(TextCompare(reinterpret_cast<const std::uint8_t*>(a.data()),
                        reinterpret_cast<const std::uint8_t*>(b.data()), 4),
            0);
  // The same rule for fields longer than a word, each case after a common
  // start of each length up to a word's and more, blank-padded to the field.
  const auto bytes = [](const std::string& s) {
    return reinterpret_cast<const std::uint8_t*>(s.data());
  };
  // The pointer form looks at eight bytes at a time. Common starts of 0 to 10 characters move the
  // deciding byte through a whole word and into the next.
  for (const Case& c : cases)
    for (std::size_t start = 0; start <= 10; ++start) {
      std::string x = std::string(start, 'P') + c.a, y = std::string(start, 'P') + c.b;
      // The added blanks do not change the expected result, since they either stand for the end of
      // a text or follow a zero byte.
      x.resize(24, ' ');
      y.resize(24, ' ');
      EXPECT_EQ(TextCompare(bytes(x), bytes(y), 24), c.result) << start << ": " << x << " / " << y;
      EXPECT_EQ(TextCompare(bytes(y), bytes(x), 24), -c.result) << start << ": " << y << " / " << x;
    }
}

TEST(TextTest, UpperCase) {
  // Accented letters lie 0x20 apart like the ASCII ones, but 0xF7 in their midst is the division
  // sign and stays. The capital of 0xFF is at 0x9F, and 0xDF and 0xB5 have no capital in this code
  // page.
  const std::pair<std::uint8_t, std::uint8_t> cases[] = {
      {'a', 'A'},   {'z', 'Z'},   {'A', 'A'},   {'1', '1'},   {0xE9, 0xC9}, {0xE0, 0xC0},
      {0xFE, 0xDE}, {0xF7, 0xF7}, {0xFF, 0x9F}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E},
      {0xDF, 0xDF}, {0xB5, 0xB5},
  };
  for (auto [in, out] : cases) EXPECT_EQ(UpperCase1252(in), out) << int(in);
}

TEST(TextTest, ToUtf8) {
  EXPECT_EQ(Cp1252ToUtf8("caf\xE9"), "caf\u00E9");
  EXPECT_EQ(Cp1252ToUtf8("\x80 5"), "\u20AC 5");
  EXPECT_EQ(Cp1252ToUtf8("\x9F"), "\u0178");
  // A zero byte is converted like any other character here and does not end the text.
  EXPECT_EQ(Cp1252ToUtf8("a\0b"s), "a\0b"s);
}

TEST(TextTest, EveryByteRoundTrips) {
  std::string all;
  // b is an int because an eight-bit counter would wrap to 0 and never reach 256.
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  std::string back;
  // No count can be -1, so a 0 afterwards must have been written by the call.
  int replaced = -1;
  ASSERT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all), &back, &replaced), status::kOk);
  EXPECT_EQ(back, all);
  EXPECT_EQ(replaced, 0);
}

TEST(TextTest, FromUtf8ReplacesWhatHasNoForm) {
  struct Case {
    std::string utf8, cp1252;
    int replaced;
  };
  // Replacements are counted per character, not per byte: the four bytes of U+1F600 give one
  // question mark. U+0080 has no form because byte 0x80 is taken by the euro sign.
  const Case cases[] = {
      {"\u20ACuro", "\x80uro", 0},
      {"\u00C9t\u00E9", "\xC9t\xE9", 0},
      {"\u65E5\u672C", "??", 2},
      {"a\U0001F600b", "a?b", 1},
      {"\u0080", "?", 1},  // a C1 control that Windows-1252 does not carry
  };
  for (const Case& c : cases) {
    std::string out;
    int replaced = -1;
    ASSERT_EQ(Utf8ToCp1252(c.utf8, &out, &replaced), status::kOk) << c.utf8;
    EXPECT_EQ(out, c.cp1252);
    EXPECT_EQ(replaced, c.replaced);
  }
}

TEST(TextTest, FromUtf8RefusesMalformedInput) {
  // Overlong means more bytes than needed: C0 AF would decode to 0x2F, which fits in one. ED A0 80
  // decodes to U+D800, and F4 90 80 80 to 0x110000, one past the last code point.
  const std::string cases[] = {
      "\xC3",              // sequence cut short
      "\xC3(",             // bad continuation byte
      "\x80",              // continuation byte without a lead
      "\xC0\xAF",          // overlong
      "\xE0\x80\xAF",      // overlong
      "\xED\xA0\x80",      // surrogate
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\xFF",
  };
  for (const std::string& bad : cases) {
    std::string out = "kept";
    int replaced = 7;
    // The leading ok decodes without trouble, so output written along the way instead of at the
    // end would be noticed.
    EXPECT_EQ(Utf8ToCp1252("ok" + bad, &out, &replaced), status::kInvalidValue);
    EXPECT_EQ(out, "kept");
    EXPECT_EQ(replaced, 7);
  }
}

}  // namespace
}  // namespace host::core

TEST(TextTest, TrimmedAndFixed) {
  struct Case {
    std::string_view text;
    std::size_t size;
    std::string trimmed, fixed;
  };
  // size matters to Fixed alone, which cuts or pads by length. Unlike TextPut, it does not stop at
  // a zero byte.
  const Case cases[] = {
      {"AB  ", 3, "AB", "AB "}, {"  AB", 6, "  AB", "  AB  "}, {"ABCDEF", 4, "ABCDEF", "ABCD"},
      {"", 2, "", "  "},        {"   ", 0, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::core::Trimmed(c.text), c.trimmed) << c.text;
    EXPECT_EQ(host::core::Fixed(c.text, c.size), c.fixed) << c.text;
  }
}

// Each trim names what it takes away; a table shows where the meanings part.
TEST(TextTest, TrimFamilyTakesWhatItsNameSays) {
  struct Case {
    std::string_view text, trailing, both_ends, trailing_nuls, both_ends_nuls, leading,
        both_ends_trailing_nuls;
  };
  using namespace std::string_view_literals;
  // In the second row a trim of blanks stops at the last zero byte, while a trim of both takes the
  // whole mixed tail. A leading zero byte goes only when both are trimmed at both ends. In the row
  // of blanks and zero bytes the last column is empty because the tail is trimmed first and takes
  // everything. Tabs are never trimmed.
  const Case cases[] = {
      {"  AB  "sv, "  AB"sv, "AB"sv, "  AB"sv, "AB"sv, "AB  "sv, "AB"sv},
      {"AB \0 \0 "sv, "AB \0 \0"sv, "AB \0 \0"sv, "AB"sv, "AB"sv, "AB \0 \0 "sv, "AB"sv},
      {"\0 AB"sv, "\0 AB"sv, "\0 AB"sv, "\0 AB"sv, "AB"sv, "\0 AB"sv, "\0 AB"sv},
      {"A B"sv, "A B"sv, "A B"sv, "A B"sv, "A B"sv, "A B"sv, "A B"sv},
      {"\tAB\t"sv, "\tAB\t"sv, "\tAB\t"sv, "\tAB\t"sv, "\tAB\t"sv, "\tAB\t"sv, "\tAB\t"sv},
      {"   "sv, ""sv, ""sv, ""sv, ""sv, ""sv, ""sv},
      {" \0 \0 "sv, " \0 \0"sv, "\0 \0"sv, ""sv, ""sv, "\0 \0 "sv, ""sv},
      {""sv, ""sv, ""sv, ""sv, ""sv, ""sv, ""sv},
  };
  for (const Case& c : cases) {
    const std::string shown(c.text);
    EXPECT_EQ(host::core::TrimTrailingBlanks(c.text), c.trailing) << shown;
    EXPECT_EQ(host::core::TrimBlanksBothEnds(c.text), c.both_ends) << shown;
    EXPECT_EQ(host::core::TrimTrailingBlanksAndNuls(c.text), c.trailing_nuls) << shown;
    EXPECT_EQ(host::core::TrimBlanksAndNulsBothEnds(c.text), c.both_ends_nuls) << shown;
    EXPECT_EQ(host::core::TrimLeadingBlanks(c.text), c.leading) << shown;
    EXPECT_EQ(host::core::TrimBlanksAndTrailingNuls(c.text), c.both_ends_trailing_nuls) << shown;
    // These return strings of their own, which stay valid after the text is gone, while the views
    // above point into it. Both forms must agree.
    EXPECT_EQ(host::core::TrimmedBlanksBothEnds(c.text), c.both_ends) << shown;
    EXPECT_EQ(host::core::TrimmedTrailingBlanksAndNuls(c.text), c.trailing_nuls) << shown;
    EXPECT_EQ(host::core::TrimmedBlanksAndTrailingNuls(c.text), c.both_ends_trailing_nuls) << shown;
  }
}
