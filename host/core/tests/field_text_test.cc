/*
 * Stores typed text in a field's bytes with FieldFromText and reads it back with FieldToText,
 * tying accepted spellings to the form they are shown in. Input the field cannot hold must be
 * refused with a message, and the caller's bytes stay as they were. Stored bytes that form no
 * value, and control characters in text, must come out in a visible form.
 */
#include "host/core/field_text.h"

#include <gtest/gtest.h>

#include "host/core/text.h"

namespace {

using host::core::FieldFromText;
using host::core::FieldShape;
using host::core::FieldToText;
using host::core::FieldType;
using host::core::Printable;

constexpr FieldShape kText6{FieldType::kText, 6, 0};
constexpr FieldShape kMoney{FieldType::kDecimal, 10, 3};
constexpr FieldShape kDate{FieldType::kDate, 5, 0};
constexpr FieldShape kTime{FieldType::kTime, 5, 0};
constexpr FieldShape kInt16{FieldType::kInt16, 2, 0};
constexpr FieldShape kInt32{FieldType::kInt32, 4, 0};
constexpr FieldShape kBool{FieldType::kBool, 2, 0};
constexpr FieldShape kReal{FieldType::kReal, 8, 0};
constexpr FieldShape kByte{FieldType::kBytes, 1, 0};
constexpr FieldShape kBytes3{FieldType::kBytes, 3, 0};

// What a value reads back as after it was stored.
TEST(FieldText, ValuesRoundTripByType) {
  // given and shown differ where a type takes several spellings: 20240229 gains its dashes, No
  // becomes 0, and 0A0B is filled up on the right with a zero byte.
  struct Case {
    FieldShape f;
    const char* given;
    const char* shown;
  } cases[] = {
      {kText6, "AB", "AB"},
      {kText6, "Café", "Café"},
      {kText6, "", ""},
      {kMoney, "12.5", "12.500"},
      {kMoney, "-0.001", "-0.001"},
      {kMoney, "1.2300", "1.230"},  // trailing zeros are no extra decimals
      {kDate, "2024-02-29", "2024-02-29"},
      {kDate, "20240229", "2024-02-29"},
      {kDate, "", ""},
      {kTime, "13:45:07", "13:45:07"},
      {kTime, "13450799", "13450799"},
      {kInt16, "-32768", "-32768"},
      {kInt32, "2147483647", "2147483647"},
      {kBool, "true", "1"},
      {kBool, "No", "0"},
      {kReal, "0.1", "0.1"},
      {kByte, "255", "255"},
      {kBytes3, "0A0B", "0A0B00"},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> v;
    std::string error;
    ASSERT_TRUE(FieldFromText(c.f, c.given, &v, &error)) << c.given << ": " << error;
    // FieldToText gets a bare pointer, so a vector shorter than the field must stop the test
    // before the next line reads past its end.
    ASSERT_EQ(v.size(), static_cast<std::size_t>(c.f.size));
    EXPECT_EQ(FieldToText(c.f, v.data()), c.shown) << c.given;
  }
}

// Many cases lie one step past a limit: 32768 for 16 bits, 256 for one byte, a fourth decimal in
// 1.0005. Two packed bytes hold three digits and a sign, so 1000 does not fit.
TEST(FieldText, RefusesWhatTheFieldCannotHold) {
  struct Case {
    FieldShape f;
    const char* given;
  } cases[] = {
      {kText6, "SEVEN77"},        {kMoney, "1.0005"},        {kMoney, "abc"},
      {kMoney, "1e3"},            {{FieldType::kDecimal, 2, 0}, "1000"},
      {kDate, "2023-02-29"},      {kDate, "29.02.2024"},     {kTime, "24:00:00"},
      {kInt16, "32768"},          {kInt16, "1.5"},           {kInt32, "2147483648"},
      {kBool, "2"},               {kReal, "inf"},            {kByte, "256"},
      {kBytes3, "0A0B0C0D"},      {kBytes3, "XY"},           {kText6, "\xff"},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> v{1, 2, 3};
    std::string error;
    EXPECT_FALSE(FieldFromText(c.f, c.given, &v, &error)) << c.given;
    EXPECT_FALSE(error.empty()) << c.given;
    EXPECT_EQ(v, (std::vector<std::uint8_t>{1, 2, 3})) << c.given;  // untouched
  }
}

// A packed zero ends in a sign half byte, so zeroed memory is no number. It is shown as a question
// mark and two hex digits per byte: ten zeros for the date, twenty for the amount.
TEST(FieldText, StoredValuesThatAreNoValuesAreShownAsBytes) {
  const std::uint8_t zeros[10] = {};
  EXPECT_EQ(FieldToText(kDate, zeros), "?0000000000");
  EXPECT_EQ(FieldToText(kMoney, zeros), "?00000000000000000000");
}

TEST(FieldText, ControlCharactersCannotReachTheTerminal) {
  EXPECT_EQ(Printable("a\x1b[2Jb\n\x9d"), "a\\x1B[2Jb\\x0A\\x9D");
  EXPECT_EQ(Printable("Caf\xe9"), "Café");
}

}  // namespace
