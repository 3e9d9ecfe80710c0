/*
 * Runs the per-type operations on raw field bytes: blanking, comparing, testing for zero, and
 * adding to or subtracting from an accumulator. Small builders turn a C++ value into the bytes a
 * field stores, and tables pair those bytes with a shape and the expected outcome. The operations
 * get bare pointers, so the vectors in a row must be as long as the shape's size. Arithmetic that
 * fails must leave the accumulator unchanged.
 */
#include "host/core/field_type.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>
#include <vector>

#include "host/core/decimal.h"

namespace host::core {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Keeps embedded zero bytes, but a bare literal would end at the first one. Such cases therefore
// build the std::string with an explicit length.
Bytes Txt(const std::string& s) { return Bytes(s.begin(), s.end()); }
// Copies the object's own bytes, so numbers come out in the machine's byte order.
template <typename T>
Bytes Raw(T v) {
  Bytes b(sizeof v);
  std::memcpy(b.data(), &v, sizeof v);
  return b;
}
// The parameter type fixes the width: a plain literal handed to Raw would be an int and give four
// bytes instead of two.
Bytes I16(std::int16_t v) { return Raw(v); }
Bytes I32(std::int32_t v) { return Raw(v); }
Bytes Dbl(double v) { return Raw(v); }
// The value is given without its decimal point: for a shape with three decimals, 1500 means 1.500.
// A failed write is recorded as a test failure, but the bytes are still returned.
Bytes Packed(Int128 unscaled, int size) {
  Bytes b(size);
  EXPECT_EQ(PackedWriteUnscaled(unscaled, size, b.data()), status::kOk);
  return b;
}

const FieldShape kText4{FieldType::kText, 4, 0};
const FieldShape kByte1{FieldType::kBytes, 1, 0};
const FieldShape kBytes3{FieldType::kBytes, 3, 0};
const FieldShape kDate{FieldType::kDate, 5, 0};
const FieldShape kTime{FieldType::kTime, 5, 0};
const FieldShape kReal{FieldType::kReal, 8, 0};
const FieldShape kAmount{FieldType::kDecimal, 10, 3};
const FieldShape kRate{FieldType::kDecimal, 8, 7};
const FieldShape kInt16{FieldType::kInt16, 2, 0};
const FieldShape kInt32{FieldType::kInt32, 4, 0};
const FieldShape kBool{FieldType::kBool, 2, 0};

TEST(FieldTypeTest, ValidTypes) {
  // Goes past both ends of the range: 1 to 9 are types, while -1, 0, 10 and 11 are not.
  for (int t = -1; t <= 11; ++t) EXPECT_EQ(FieldTypeValid(t), t >= 1 && t <= 9) << t;
}

TEST(FieldTypeTest, Blank) {
  // The last half byte of a packed number is its sign, C for plus, so a blank date or time is not
  // the same as zeroed memory.
  const Bytes packed_zero = {0, 0, 0, 0, 0x0C};
  struct Case {
    FieldShape shape;
    Bytes blank;
  };
  const Case cases[] = {
      {kText4, Txt("    ")}, {kBytes3, Bytes(3, 0)}, {kDate, packed_zero},
      {kTime, packed_zero},  {kReal, Bytes(8, 0)},   {kAmount, Packed(0, 10)},
      {kInt16, Bytes(2, 0)}, {kInt32, Bytes(4, 0)},  {kBool, Bytes(2, 0)},
  };
  for (const Case& c : cases) {
    // No expected blank contains 0x77, so a byte that FieldBlank left out would show.
    Bytes b(c.shape.size, 0x77);
    FieldBlank(c.shape, b.data());
    EXPECT_EQ(b, c.blank) << static_cast<int>(c.shape.type);
  }
  // Type 10 is outside the valid range, and for such a type nothing may be written.
  Bytes untouched(4, 0x77);
  FieldBlank(FieldShape{static_cast<FieldType>(10), 4, 0}, untouched.data());
  EXPECT_EQ(untouched, Bytes(4, 0x77));
}

// Reduces a compare result to -1, 0 or 1, because the tables fix its direction and not its size.
// For -7 this gives 0 - 1 = -1.
int Sign(int v) { return (v > 0) - (v < 0); }

TEST(FieldTypeTest, Compare) {
  struct Case {
    FieldShape shape;
    Bytes a, b;
    int sign;
  };
  // Text ends at a zero byte and continues as blanks, so the X in the second case does not count.
  // Text and byte fields compare unsigned: 0x80 ranks above 0x01, and in the three-byte case 0xFF
  // against 0x7F decides before the third byte matters.
  const Case cases[] = {
      {kText4, Txt("AB  "), Txt(std::string("AB\0 ", 4)), 0},
      {kText4, Txt(std::string("AB\0X", 4)), Txt("AB  "), 0},
      {kText4, Txt("AB  "), Txt("AC  "), -1},
      {kText4, Txt("\xE9   "), Txt("z   "), 1},  // unsigned bytes
      {kText4, Txt(std::string("AB\0 ", 4)), Txt("AB C"), -1},
      {kByte1, Bytes{0x80}, Bytes{0x01}, 1},
      {kBytes3, Bytes{1, 0xFF, 0}, Bytes{1, 0x7F, 9}, 1},
      {kDate, Packed(20240101, 5), Packed(20231231, 5), 1},
      {kTime, Packed(1, 5), Packed(0, 5), 1},
      {kReal, Dbl(-0.5), Dbl(0.25), -1},
      {kReal, Dbl(0.0), Dbl(-0.0), 0},
      {kAmount, Packed(1000, 10), Packed(999, 10), 1},
      {kAmount, Packed(-5, 10), Packed(1, 10), -1},
      {kRate, Packed(10000000, 8), Packed(10000000, 8), 0},
      {kInt16, I16(-1), I16(1), -1},
      {kInt32, I32(-70000), I32(5), -1},
      {kBool, I16(1), I16(0), 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sign(FieldCompare(c.shape, c.a.data(), c.b.data())), c.sign)
        << static_cast<int>(c.shape.type);
    // Swapping the sides must flip the sign. This catches a compare that treats them differently,
    // for example one that honours a zero byte on the left side alone.
    EXPECT_EQ(Sign(FieldCompare(c.shape, c.b.data(), c.a.data())), -c.sign)
        << static_cast<int>(c.shape.type);
  }
}

TEST(FieldTypeTest, IsZero) {
  struct Case {
    FieldShape shape;
    Bytes value;
    bool zero;
  };
  // Zero depends on the type. Text and the three-byte field need the digit 0 in each position, so
  // leading blanks do not pass, while the one-byte field is a binary number. Dates, times and
  // booleans never count as zero here, even when they hold it. 65536 has two zero bytes at one
  // end, which would fool a test of 16 bits.
  const Case cases[] = {
      {kText4, Txt("0000"), true},     {kText4, Txt("0010"), false},
      {kText4, Txt("   0"), false},    {kByte1, Bytes{0}, true},
      {kByte1, Bytes{1}, false},       {kBytes3, Txt("000"), true},
      {kReal, Dbl(-0.0), true},        {kReal, Dbl(1e-300), false},
      {kAmount, Packed(0, 10), true},  {kAmount, Packed(-1, 10), false},
      {kInt16, I16(0), true},          {kInt16, I16(-1), false},
      {kInt32, I32(0), true},          {kInt32, I32(65536), false},
      {kDate, Packed(0, 5), false},    {kTime, Packed(0, 5), false},
      {kBool, I16(0), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FieldIsZero(c.shape, c.value.data()), c.zero) << static_cast<int>(c.shape.type);
  }
}

TEST(FieldTypeTest, RollUpArithmetic) {
  // Nineteen nines fit in ten packed bytes, which is beyond a signed 64-bit integer. One step past
  // this value on either side must overflow.
  const Int128 max_amount = PackedMaxUnscaled(10);
  struct Case {
    FieldShape shape;
    bool subtract;
    Bytes acc, v;
    Status status;
    Bytes result;  // the accumulator afterwards; unchanged on failure
  };
  // Text and three-byte fields calculate on decimal digits and keep leading zeros: 120 - 021 gives
  // 099. A blank or zeroed accumulator counts as zero. A result below zero is kInvalidValue in
  // text but kOverflow in the one-byte field. 2000000000 + 147483647 lands exactly on the 32-bit
  // maximum, and one more overflows.
  const Case cases[] = {
      {kText4, false, Txt("0099"), Txt("0001"), status::kOk, Txt("0100")},
      {kText4, true, Txt("0100"), Txt("0001"), status::kOk, Txt("0099")},
      {kText4, false, Txt("    "), Txt("0042"), status::kOk, Txt("0042")},
      {kText4, false, Txt("9999"), Txt("0001"), status::kOverflow, {}},
      {kText4, true, Txt("0001"), Txt("0002"), status::kInvalidValue, {}},
      {kText4, false, Txt("00A1"), Txt("0001"), status::kInvalidValue, {}},
      {kText4, false, Txt("0001"), Txt("-001"), status::kInvalidValue, {}},
      {kByte1, false, Bytes{200}, Bytes{55}, status::kOk, Bytes{255}},
      {kByte1, false, Bytes{200}, Bytes{56}, status::kOverflow, {}},
      {kByte1, true, Bytes{5}, Bytes{6}, status::kOverflow, {}},
      {kBytes3, false, Bytes(3, 0), Txt("123"), status::kOk, Txt("123")},
      {kBytes3, true, Txt("120"), Txt("021"), status::kOk, Txt("099")},
      {kReal, false, Dbl(1.5), Dbl(2.25), status::kOk, Dbl(3.75)},
      {kReal, true, Dbl(1.5), Dbl(2.25), status::kOk, Dbl(-0.75)},
      {kReal, false, Dbl(DBL_MAX), Dbl(DBL_MAX), status::kOverflow, {}},
      {kAmount, false, Packed(1500, 10), Packed(2250, 10), status::kOk, Packed(3750, 10)},
      {kAmount, true, Packed(1500, 10), Packed(2250, 10), status::kOk, Packed(-750, 10)},
      {kAmount, false, Packed(max_amount, 10), Packed(1, 10), status::kOverflow, {}},
      {kAmount, true, Packed(-max_amount, 10), Packed(1, 10), status::kOverflow, {}},
      {kRate, false, Packed(5, 8), Packed(7, 8), status::kOk, Packed(12, 8)},
      {kInt16, false, I16(32767), I16(1), status::kOverflow, {}},
      {kInt16, true, I16(-32768), I16(1), status::kOverflow, {}},
      {kInt16, true, I16(5), I16(7), status::kOk, I16(-2)},
      {kInt32, false, I32(2000000000), I32(147483647), status::kOk, I32(2147483647)},
      {kInt32, false, I32(2147483647), I32(1), status::kOverflow, {}},
      {kDate, false, Packed(20240101, 5), Packed(1, 5), status::kInvalidValue, {}},
      {kTime, true, Packed(1, 5), Packed(1, 5), status::kInvalidValue, {}},
      {kBool, false, I16(0), I16(1), status::kInvalidValue, {}},
  };
  for (const Case& c : cases) {
    // Works on a copy, because the original accumulator is the expected value in the failing rows,
    // whose result is left empty.
    Bytes acc = c.acc;
    Status s = c.subtract ? FieldSub(c.shape, acc.data(), c.v.data())
                          : FieldAdd(c.shape, acc.data(), c.v.data());
    EXPECT_EQ(s, c.status) << static_cast<int>(c.shape.type) << (c.subtract ? " sub" : " add");
    // Bytes can be compared exactly even for doubles, since 3.75 and -0.75 have exact binary
    // forms.
    EXPECT_EQ(acc, c.status == status::kOk ? c.result : c.acc)
        << static_cast<int>(c.shape.type) << (c.subtract ? " sub" : " add");
  }
}

}  // namespace
}  // namespace host::core
