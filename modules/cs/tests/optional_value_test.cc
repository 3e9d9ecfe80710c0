// Text <-> typed value of the seven optional-field types: what is accepted,
// the canonical text it becomes, and what is refused.
#include "modules/cs/optional_value.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/core/date_time.h"
#include "host/core/decimal.h"

namespace host::modules::cs {
namespace {

// One conversion: `text` is read under `shape` and must come back as `canonical`.
struct Case {
  ValueShape shape;
  const char* text;
  const char* canonical;  // null: refused
};

constexpr ValueShape kText5{kTypeText, 5, 0};
constexpr ValueShape kText60{kTypeText, 60, 0};
// The members are type, length and decimals. Length is 0 from here on because only a text's length
// is checked.
constexpr ValueShape kAmount{kTypeAmount, 0, 3};
constexpr ValueShape kNumber2{kTypeNumber, 0, 2};
constexpr ValueShape kNumber0{kTypeNumber, 0, 0};
constexpr ValueShape kInteger{kTypeInteger, 0, 0};
constexpr ValueShape kYesNo{kTypeYesNo, 0, 0};
constexpr ValueShape kDate{kTypeDate, 0, 0};
constexpr ValueShape kTime{kTypeTime, 0, 0};

// The amount 9999999999999999.999 has 16 + 3 = 19 digits, the most the packed field takes. The two
// integers at the ends of the 32-bit range are accepted, and 2147483648, one further, is refused.
const Case kCases[] = {
    // Text: trailing blanks are padding, leading ones are kept; LENGTH bounds it.
    {kText5, "ABC  ", "ABC"},
    {kText5, " AB", " AB"},
    {kText5, "ABCDE", "ABCDE"},
    {kText5, "ABCDEF", nullptr},
    {kText60, "", ""},
    {{kTypeText, 0, 0}, "free text of any length up to sixty", "free text of any length up to sixty"},
    {{77, 20, 0}, "unknown type", "unknown type"},  // kept as text
    // Amounts: three decimals always; more decimals are refused, not rounded.
    {kAmount, "12.5", "12.500"},
    {kAmount, " -0.125 ", "-0.125"},
    {kAmount, "", "0.000"},
    {kAmount, "1.2345", nullptr},
    {kAmount, "1.20000", "1.200"},  // trailing zeros lose nothing
    {kAmount, "12a", nullptr},
    {kAmount, "9999999999999999.999", "9999999999999999.999"},
    {kAmount, "10000000000000000", nullptr},  // 20 digits at 3 decimals
    // Numbers: DECIMALS places.
    {kNumber2, "3.1", "3.10"},
    {kNumber2, "3.141", nullptr},
    {kNumber0, "42", "42"},
    {kNumber0, "4.2", nullptr},
    {{kTypeNumber, 0, 10}, "1", nullptr},  // more than 9 decimals
    {{kTypeNumber, 0, 9}, "0.123456789", "0.123456789"},
    // Integers within 32 bits.
    {kInteger, "+17", "17"},
    {kInteger, "-2147483648", "-2147483648"},
    {kInteger, "2147483647", "2147483647"},
    {kInteger, "2147483648", nullptr},
    {kInteger, "1.0", nullptr},
    {kInteger, "-", nullptr},
    {kInteger, "", "0"},
    // Yes/no.
    {kYesNo, "yes", "1"},
    {kYesNo, "Y", "1"},
    {kYesNo, "true", "1"},
    {kYesNo, "0", "0"},
    {kYesNo, "No", "0"},
    {kYesNo, "", "0"},
    {kYesNo, "2", nullptr},
    {kYesNo, "maybe", nullptr},
    // Dates: digits or display form; the empty date is a blank text.
    {kDate, "20250131", "20250131"},
    {kDate, "2025-01-31", "20250131"},
    {kDate, "", ""},
    {kDate, "20250230", nullptr},
    {kDate, "31/01/2025", nullptr},
    // Times.
    {kTime, "13:45:30", "13453000"},
    {kTime, "13453012", "13453012"},
    {kTime, "", "00000000"},
    {kTime, "25:00:00", nullptr},
};

std::string Describe(const Case& c) {
  // `text` is set in every case and can be appended directly; `canonical` may be null and is left
  // out.
  return "type " + std::to_string(c.shape.type) + " length " + std::to_string(c.shape.length) +
         " decimals " + std::to_string(c.shape.decimals) + " text \"" + c.text + "\"";
}

TEST(OptionalValue, ConvertsTextToTypedAndBackToItsCanonicalText) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(Describe(c));
    // A single 0xEE byte is a size no typed field has, so any write to the output shows in the
    // comparison below.
    std::vector<std::uint8_t> typed{0xEE};
    const Status s = TextToTyped(c.shape, c.text, &typed);
    if (c.canonical == nullptr) {
      EXPECT_EQ(s, status::kInvalidValue);
      EXPECT_EQ(typed, std::vector<std::uint8_t>{0xEE}) << "a refused text leaves the output";
      continue;
    }
    ASSERT_EQ(s, 0);
    // TypedToText refuses any other size, so a wrong one is reported here first.
    ASSERT_EQ(static_cast<int>(typed.size()), TypedSize(TypedSlot(c.shape.type)));
    std::string text;
    ASSERT_EQ(TypedToText(c.shape, typed.data(), static_cast<int>(typed.size()), &text), 0);
    EXPECT_EQ(text, c.canonical);
    // The canonical text is a fixed point: it converts to the same value.
    std::vector<std::uint8_t> again;
    // The bytes are compared, not the texts: "12.5" becomes "12.500", and both must pack to the
    // same field.
    ASSERT_EQ(TextToTyped(c.shape, text, &again), 0);
    EXPECT_EQ(again, typed);
  }
}

// The bytes are read with the host's own readers and not with TypedToText, so a mistake made alike
// in both directions cannot cancel itself out.
TEST(OptionalValue, TypedFormsAreTheFieldForms) {
  std::vector<std::uint8_t> typed;
  ASSERT_EQ(TextToTyped(kNumber2, "-12.34", &typed), 0);
  core::Decimal d;
  // The 2 repeats the decimals of kNumber2, which the reader has to be told.
  ASSERT_EQ(core::PackedRead(typed.data(), kPackedValueSize, 2, &d), 0);
  EXPECT_EQ(d.ToString(), "-12.34");

  ASSERT_EQ(TextToTyped(kInteger, "-7", &typed), 0);
  std::int32_t i;
  std::memcpy(&i, typed.data(), sizeof i);
  EXPECT_EQ(i, -7);

  // 2024 is a leap year, so 29 February is a real day here.
  ASSERT_EQ(TextToTyped(kDate, "2024-02-29", &typed), 0);
  core::Date date;
  ASSERT_EQ(core::DateRead(typed.data(), &date), 0);
  EXPECT_EQ(date.ymd, 20240229);
}

TEST(OptionalValue, RefusesTypedValuesTheShapeCannotHold) {
  // The text is set once and compared after the last call, so that one check covers every refusal
  // in between.
  std::string text = "kept";
  std::vector<std::uint8_t> long_text;
  // The field is made under the 60-character shape and then read under kText5, where its six
  // characters are one too many.
  ASSERT_EQ(TextToTyped(kText60, "ABCDEF", &long_text), 0);
  EXPECT_EQ(TypedToText(kText5, long_text.data(), 60, &text), status::kInvalidValue);
  // Read in either byte order, these two bytes are neither 0 nor 1.
  const std::uint8_t bad_bool[2] = {2, 0};
  EXPECT_EQ(TypedToText(kYesNo, bad_bool, 2, &text), status::kInvalidValue);
  // The nibble F is no decimal digit.
  const std::uint8_t bad_packed[10] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(TypedToText(kAmount, bad_packed, 10, &text), status::kInvalidValue);
  std::uint8_t no_day[5];
  // Packing the bare number gets 30 February into the field; TextToTyped would refuse that date as
  // text.
  ASSERT_EQ(core::PackedWriteUnscaled(20250230, 5, no_day), 0);
  EXPECT_EQ(TypedToText(kDate, no_day, 5, &text), status::kInvalidValue);
  EXPECT_EQ(TypedToText(kDate, no_day, 4, &text), status::kInvalidValue) << "wrong size";
  EXPECT_EQ(text, "kept");
}

TEST(OptionalValue, TypesUseTheirTypedFieldsAndUnknownTypesText) {
  // The codes 0 and 2 belong to none of the seven types and must fall back to slot 0, text.
  const struct {
    int type, slot;
  } kSlots[] = {{kTypeText, 0}, {kTypeAmount, 1}, {kTypeNumber, 2}, {kTypeInteger, 3},
                {kTypeYesNo, 4}, {kTypeDate, 5},  {kTypeTime, 6},   {0, 0},  {2, 0}};
  for (const auto& c : kSlots) EXPECT_EQ(TypedSlot(c.type), c.slot) << c.type;
}

}  // namespace
}  // namespace host::modules::cs
