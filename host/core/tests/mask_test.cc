/*
 * Parses masks made of literal characters and % items, then passes values through them. Apply
 * checks a value and brings it into its normal stored form, Format adds the literals for display,
 * and Strip takes them out again and normalizes what remains. A refused call must leave its
 * output, or the mask it was to replace, as it was.
 */
#include "host/core/mask.h"

#include <gtest/gtest.h>

#include <string>

namespace host::core {
namespace {

using namespace std::string_literals;

// The items store 3 + 3 + 14 = 20 characters. The two parentheses, the blank and the dash are
// shown but not stored, which makes 24 on display.
const char kPhone[] = "(%-3d) %-3d-%-14d";

// Uses EXPECT_EQ because ASSERT_EQ cannot be used in a function that returns a value. After a
// failed parse the test goes on with whatever m holds.
Mask Parsed(const std::string& text) {
  Mask m;
  EXPECT_EQ(Mask::Parse(text, &m), status::kOk) << text;
  return m;
}

TEST(MaskTest, ParseWidths) {
  struct Case {
    const char* mask;
    int stored, display;
  };
  // A doubled percent sign is one literal, so %%%3d stores 3 and displays 4. An item without a
  // width takes one character, and in %0d the 0 is the fill flag, not a width.
  const Case cases[] = {
      {"%-12c", 12, 12}, {kPhone, 20, 24}, {"%%%3d", 3, 4}, {"%c", 1, 1},
      {"%06d", 6, 6},    {"%0d", 1, 1},    {"", 0, 0},      {"%-250C", 250, 250},
  };
  for (const Case& c : cases) {
    Mask m = Parsed(c.mask);
    EXPECT_EQ(m.stored_width(), c.stored) << c.mask;
    EXPECT_EQ(m.display_width(), c.display) << c.mask;
  }
}

TEST(MaskTest, ParseRefusesMalformedMasks) {
  // Zero fill goes with d but not with c, nor together with the minus sign. A control character
  // among the literals, here a tab, is refused as well.
  const std::string cases[] = {"%", "%-", "%12", "%q", "%-3z", "%0c", "%-06d",
                               "%10000c", "a\tb", "%-0c"};
  for (const std::string& bad : cases) {
    // Starts from a valid mask of width 4, so a Parse that changed its target before failing would
    // show.
    Mask m = Parsed("%-4X");
    EXPECT_EQ(Mask::Parse(bad, &m), status::kInvalidValue) << bad;
    EXPECT_EQ(m.stored_width(), 4) << bad;
  }
}

TEST(MaskTest, Apply) {
  struct Case {
    const char* mask;
    std::string stored;
    Status status;
    std::string result;
  };
  // Each item is trimmed and aligned within its own width, left with a minus sign and right
  // without. In the second phone value the parts 555, blank 23 and blank 4567 become 555, 23 blank
  // and 4567, so one blank stays in the middle. In a three-character field %-6d loses nothing but
  // padding, while %6d would push the digits of 123 past the end.
  const Case cases[] = {
      {"%-8X", "  bank1 ", status::kOk, "BANK1   "},
      {"%-8X", "ba nk   ", status::kInvalidValue, ""},
      {"%-8X", "bank-1  ", status::kInvalidValue, ""},
      {"%-8x", "Bank1   ", status::kOk, "Bank1   "},
      {"%-5A", "ab\xE9-1", status::kOk, "AB\xC9-1"},
      {"%-12c", "  Ref 1     ", status::kOk, "Ref 1       "},
      {"%-12C", "/home/Eft", status::kOk, "/home/Eft"},
      {"%-4c", "a\x01" "b ", status::kInvalidValue, ""},
      {"%06d", "123   ", status::kOk, "000123"},
      {"%06d", "      ", status::kOk, "      "},  // an empty value stays empty
      {"%06d", "12a   ", status::kInvalidValue, ""},
      {"%6d", "  12  ", status::kOk, "    12"},
      {"%-4d", "12 3", status::kInvalidValue, ""},
      {"%-4d", "\0\0" "12"s, status::kOk, "12  "},
      // The field may be longer than the mask, but holds nothing past it.
      {"%-3X", "ab      ", status::kOk, "AB      "},
      {"%-3X", "abcd    ", status::kInvalidValue, ""},
      // A field shorter than the mask must still take the whole value.
      {"%-6d", "123", status::kOk, "123"},
      {"%6d", "123", status::kInvalidValue, ""},
      {kPhone, "5551234567          ", status::kOk, "5551234567          "},
      {kPhone, "555 23 4567         ", status::kOk, "55523 4567          "},
      {kPhone, "55512345x7          ", status::kInvalidValue, ""},
      // Runs of eight characters and more, upper-cased and checked a word at a
      // time: only a to z change, bytes past ASCII through the code page.
      {"%-12A", "opt00123 ab ", status::kOk, "OPT00123 AB "},
      {"%-10A", "`az{@AZ[~_", status::kOk, "`AZ{@AZ[~_"},
      {"%-12A", "caf\xE9 au lait", status::kOk, "CAF\xC9 AU LAIT"},
      {"%-12A", "abcdefg\x7Fhij ", status::kInvalidValue, ""},
      {"%-12c", "abc\x1F" "efghij  ", status::kInvalidValue, ""},
      {"%-12C", "ABCDEFGH\x01   ", status::kInvalidValue, ""},
      {"%-12c", "\x80\x9F\xFF" "abcdefgh ", status::kOk, "\x80\x9F\xFF" "abcdefgh "},
  };
  for (const Case& c : cases) {
    Mask m = Parsed(c.mask);
    std::string out = "untouched";
    EXPECT_EQ(m.Apply(c.stored, &out), c.status) << c.mask << " [" << c.stored << "]";
    EXPECT_EQ(out, c.status == status::kOk ? c.result : "untouched") << c.mask;
    EXPECT_EQ(m.Check(c.stored), c.status == status::kOk) << c.mask;
    // Into the value's own bytes: the result, or the bytes as they were.
    std::string in_place = c.stored;
    // This form gets no output size, so the result has to be exactly as long as the value, as it
    // is in the accepted rows above.
    EXPECT_EQ(m.Apply(in_place, in_place.data()), c.status) << c.mask << " [" << c.stored << "]";
    EXPECT_EQ(in_place, c.status == status::kOk ? c.result : c.stored) << c.mask;
  }
}

TEST(MaskTest, FormatAndStrip) {
  struct Case {
    const char* mask;
    std::string stored, display;
  };
  const Case cases[] = {
      {kPhone, "5551234567          ", "(555) 123-4567          "},
      {kPhone, "                    ", "(   )    -              "},
      {"%06d", "000042", "000042"},
      {"%%%-3X", "AB ", "%AB "},
      {"%-4c", "ab  ", "ab  "},
  };
  for (const Case& c : cases) {
    Mask m = Parsed(c.mask);
    std::string display, stored;
    // Strip works on what Format produced, so the test must stop here when Format fails.
    ASSERT_EQ(m.Format(c.stored, &display), status::kOk) << c.mask;
    EXPECT_EQ(display, c.display);
    ASSERT_EQ(m.Strip(display, &stored), status::kOk) << c.mask;
    EXPECT_EQ(stored, c.stored);
  }
}

TEST(MaskTest, StripTakesShortOrSparseDisplayTexts) {
  // Positions past the end of a short display text count as blanks: (555 gives three digits and
  // seventeen blanks. Strip also normalizes, which turns 42 into 000042.
  Mask phone = Parsed(kPhone);
  std::string stored;
  ASSERT_EQ(phone.Strip("(555) 123-4567", &stored), status::kOk);
  EXPECT_EQ(stored, "5551234567          ");
  ASSERT_EQ(phone.Strip("", &stored), status::kOk);
  EXPECT_EQ(stored, std::string(20, ' '));
  ASSERT_EQ(phone.Strip("(555", &stored), status::kOk);
  EXPECT_EQ(stored, "555                 ");
  ASSERT_EQ(Parsed("%06d").Strip("42", &stored), status::kOk);
  EXPECT_EQ(stored, "000042");
}

TEST(MaskTest, RefusalsLeaveTheOutputAlone) {
  Mask phone = Parsed(kPhone);
  const std::string bad_display[] = {
      "(555)-123-4567",                  // a literal position holding another character
      "(555) 123-4567           extra",  // text past the display width
      "(5a5) 123-4567",                  // not a digit
  };
  for (const std::string& d : bad_display) {
    std::string out = "untouched";
    EXPECT_EQ(phone.Strip(d, &out), status::kInvalidValue) << d;
    EXPECT_EQ(out, "untouched");
  }
  std::string out = "untouched";
  // The x falls in the second group, which takes digits. Format checks the stored value too and
  // does not merely insert literals.
  EXPECT_EQ(phone.Format("555x", &out), status::kInvalidValue);
  EXPECT_EQ(out, "untouched");
}

}  // namespace
}  // namespace host::core
