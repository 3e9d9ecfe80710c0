/*
 * Checks decimal values, each an unscaled integer with a number of decimals, and the packed fields
 * that store them. Most tests are tables of cases written as text: D parses the operands, FromHex
 * builds field bytes, and results are compared through ToString, which shows the scale as well as
 * the value. Outputs are loaded with kSentinel or 0xEE bytes beforehand, so that a refused
 * operation can be seen to have left them alone. Because nearly every table goes through
 * Decimal::Parse, a change in parsing can make tests of unrelated operations fail.
 */
#include "host/core/decimal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace host::core {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Parses a literal of a test case. It uses EXPECT because ASSERT returns without a value and so
// works only in void functions; a bad literal is reported and the test goes on with whatever d
// holds.
Decimal D(std::string_view text) {
  Decimal d;
  EXPECT_EQ(Decimal::Parse(text, &d), status::kOk) << text;
  return d;
}

// Takes two hex digits per byte. The test i + 1 < size drops an odd last digit and, being an
// addition, does not wrap around for empty text as size - 1 would.
Bytes FromHex(std::string_view hex) {
  Bytes b;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    b.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return b;
}

// Builds the values at the limits: 38 nines is the largest number a Decimal holds, and 2 * size -
// 1 nines the largest a packed field of that size holds.
std::string Nines(int n) { return std::string(n, '9'); }

// 4242.42, a value that none of the cases below gives as its result.
const Decimal kSentinel(424242, 2);

// A refused operation leaves its output as it was (the sentinel).
void ExpectOutcome(Status got, Status want, const Decimal& out, const std::string& result) {
  EXPECT_EQ(got, want);
  if (want == status::kOk) {
    // Comparing text makes the scale part of the result: 0.00 and 0.000 are equal as numbers but
    // differ here.
    EXPECT_EQ(out.ToString(), result);
  } else {
    EXPECT_EQ(out.unscaled(), kSentinel.unscaled());
  }
}

// ---------------------------------------------------------------------------
// Packed fields

TEST(PackedField, WritesAndReadsTheFieldShapes) {
  struct Case {
    // size is in bytes. A field holds 2 * size - 1 digits and a sign nibble, so 10 bytes with 3
    // decimals leave 16 digits before the point.
    int size, decimals;
    std::string in, hex, back;  // back: the value read again (the rounded one)
  };
  // Writing rounds half away from zero at the field's decimals, so 1.2345 becomes 1.235 and
  // -1.2345 becomes -1.235. 1.2344999 must become 1.234: rounding one digit at a time would first
  // make 1.2345 of it and then 1.235. A zero is written with the sign C even when the text had a
  // minus.
  const Case cases[] = {
      {10, 3, "1234.5", "0000000000001234500C", "1234.500"},
      {10, 3, "-0.005", "0000000000000000005D", "-0.005"},
      {10, 3, "0", "0000000000000000000C", "0.000"},
      {10, 3, "-0", "0000000000000000000C", "0.000"},
      {10, 3, "9999999999999999.999", "9999999999999999999C", "9999999999999999.999"},
      {10, 3, "-9999999999999999.999", "9999999999999999999D", "-9999999999999999.999"},
      {10, 3, "1.2345", "0000000000000001235C", "1.235"},
      {10, 3, "-1.2345", "0000000000000001235D", "-1.235"},
      {10, 3, "1.2344999", "0000000000000001234C", "1.234"},
      {8, 7, "1.2345678", "000000012345678C", "1.2345678"},
      {8, 7, "-0.00000005", "000000000000001D", "-0.0000001"},
      {8, 5, "15", "000000001500000C", "15.00000"},
      {8, 5, "8.125", "000000000812500C", "8.12500"},
      {5, 0, "20240131", "020240131C", "20240131"},
      {5, 0, "2.5", "000000003C", "3"},
      {5, 0, "-2.5", "000000003D", "-3"},
      {1, 0, "-7", "7D", "-7"},
      {19, 0, Nines(37), Nines(37) + "C", Nines(37)},
      {19, 2, "-12345678901234567890123456789012345.67",
       "1234567890123456789012345678901234567D", "-12345678901234567890123456789012345.67"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in + " as " + std::to_string(c.size) + "/" + std::to_string(c.decimals));
    // The field starts as 0xEE so that a byte the write skips, such as a leading zero, shows up in
    // the comparison.
    Bytes field(c.size, 0xEE);
    ASSERT_EQ(PackedWrite(D(c.in), c.size, c.decimals, field.data()), status::kOk);
    EXPECT_EQ(field, FromHex(c.hex));
    EXPECT_TRUE(PackedValid(field.data(), c.size));
    Decimal read;
    // The field stores digits and a sign but no scale, so the reader has to pass the same decimals
    // as the writer.
    ASSERT_EQ(PackedRead(field.data(), c.size, c.decimals, &read), status::kOk);
    EXPECT_EQ(read.ToString(), c.back);
  }
}

TEST(PackedField, RefusesDigitsBeyondTheFieldAndLeavesItUntouched) {
  struct Case {
    int size, decimals;
    std::string in;
    Status want;
  };
  // Ten bytes hold 19 digits: 19 nines fit and 10^19 does not. With 3 decimals 10^16 already needs
  // 20 digits. 10^20 at 18 decimals would be 10^38, a 39-digit number. A size of 0 or 20 bytes, or
  // 19 decimals, is a wrong shape and not an overflow, whatever the value.
  const Case cases[] = {
      {10, 0, Nines(19), status::kOk},
      {10, 0, "1" + std::string(19, '0'), status::kOverflow},
      {10, 0, "-1" + std::string(19, '0'), status::kOverflow},
      {10, 3, "10000000000000000", status::kOverflow},
      // Rounding to the field's decimals adds the digit that no longer fits.
      {10, 3, "9999999999999999.9995", status::kOverflow},
      {5, 0, "999999999", status::kOk},
      {5, 0, "1000000000", status::kOverflow},
      {1, 0, "10", status::kOverflow},
      {19, 0, "1" + std::string(37, '0'), status::kOverflow},
      // Raising to the field's decimals needs more than 38 digits.
      {19, 18, "1" + std::string(20, '0'), status::kOverflow},
      {0, 0, "1", status::kInvalidValue},
      {20, 0, "1", status::kInvalidValue},
      {10, 19, "1", status::kInvalidValue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in + " as " + std::to_string(c.size) + "/" + std::to_string(c.decimals));
    // The buffer is 20 bytes in every case, whatever the size passed, so there is real memory
    // behind the refused sizes too, and a refusal is checked beyond the end of the field as well.
    Bytes field(20, 0xEE);
    EXPECT_EQ(PackedWrite(D(c.in), c.size, c.decimals, field.data()), c.want);
    if (c.want != status::kOk) {
      EXPECT_EQ(field, Bytes(20, 0xEE));
    }
  }
}

TEST(PackedField, ReadsEverySignNibbleAndRefusesBadNibbles) {
  struct Case {
    std::string hex;
    Status want;
    std::string text;
  };
  // A, C, E and F mean plus, B and D mean minus, and a digit in the sign position is refused, as
  // is a sign nibble in a digit position. The long fields put the bad nibble at the front, in the
  // middle and near the end, because the digits are checked a word at a time and a bad one must be
  // noticed in whichever word it falls.
  const Case cases[] = {
      {"123C", status::kOk, "123"},   {"123A", status::kOk, "123"},
      {"123E", status::kOk, "123"},   {"123F", status::kOk, "123"},
      {"123D", status::kOk, "-123"},  {"123B", status::kOk, "-123"},
      {"000D", status::kOk, "0"},  // negative zero is zero
      {"0000", status::kInvalidValue, ""},  // zero bytes are not the zero value
      {"1239", status::kInvalidValue, ""},  {"1A3C", status::kInvalidValue, ""},
      {"F23C", status::kInvalidValue, ""},  {"12FC", status::kInvalidValue, ""},
      {"00000000A0000000000C", status::kInvalidValue, ""},
      {"0000000000000000000B0C", status::kInvalidValue, ""},
      {"C000000000000000000000000000000000000C", status::kInvalidValue, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hex);
    const Bytes field = FromHex(c.hex);
    const int size = static_cast<int>(field.size());
    Decimal read = kSentinel;
    EXPECT_EQ(PackedRead(field.data(), size, 0, &read), c.want);
    // PackedValid must accept exactly the fields that PackedRead accepts, so that callers can use
    // it as a check before reading.
    EXPECT_EQ(PackedValid(field.data(), size), c.want == status::kOk);
    if (c.want == status::kOk) {
      EXPECT_EQ(read.ToString(), c.text);
    } else {
      EXPECT_EQ(read.unscaled(), kSentinel.unscaled());
    }
  }
}

// Packs digit strings nibble by nibble and checks both directions against the
// word-at-a-time conversions, over every size and every digit position.
TEST(PackedField, AgreesWithNibbleByNibblePacking) {
  // The fixed seed gives the same digits on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  for (int size = 1; size <= kMaxPackedSize; ++size) {
    for (int round = 0; round < 60; ++round) {
      std::string digits(2 * size - 1, '0');
      for (char& ch : digits) ch = static_cast<char>('0' + rng() % 10);
      // Every third round zeroes a prefix of random length, from nothing up to the whole string.
      // Purely random digits would hardly ever give small values or zero in the larger fields.
      if (round % 3 == 0) std::fill_n(digits.begin(), rng() % (digits.size() + 1), '0');
      const bool negative = round % 2 == 1;
      // The bytes must start at zero because the digits and the sign are or-ed into them.
      Bytes want(size);
      // Digit i goes to byte i / 2, into the high nibble when i is even. The number of digits is
      // odd, so the last one takes a high nibble and leaves the low one for the sign: size 2 with
      // digits 123 gives 12 30, and the sign makes it 12 3C.
      for (int i = 0; i < 2 * size - 1; ++i)
        want[i / 2] |= static_cast<std::uint8_t>((digits[i] - '0') << (i % 2 == 0 ? 4 : 0));
      const Decimal value = D((negative ? "-" : "") + digits);
      // The drawn digits may all be zero, and a zero is packed with C even in a negative round.
      want[size - 1] |= (negative && !value.IsZero()) ? 0x0D : 0x0C;

      SCOPED_TRACE(std::to_string(size) + ": " + value.ToString());
      Bytes field(size);
      ASSERT_EQ(PackedWriteUnscaled(value.unscaled(), size, field.data()), status::kOk);
      EXPECT_EQ(field, want);
      // Starts at 1 so that a read of a zero field passes only if it really stores the 0.
      Int128 read = 1;
      ASSERT_EQ(PackedReadUnscaled(want.data(), size, &read), status::kOk);
      EXPECT_TRUE(read == value.unscaled());
    }
  }
}

// PackedCopy answers as PackedRead then PackedWrite into the same shape, and
// PackedCanonical holds exactly when that leaves the bytes as they were; the
// same bytes compare equal whatever they hold.
TEST(PackedField, CopiesAsReadAndWriteWould) {
  struct Case {
    std::string hex;
    int decimals;
    bool canonical;
  };
  const Case cases[] = {
      {"123C", 0, true},   {"123D", 2, true},   {"000C", 0, true},
      {"000D", 0, false},  // negative zero is written with C
      {"123A", 0, false},  {"123B", 0, false},  {"123E", 1, false},  {"123F", 0, false},
      {"0000", 0, false},  {"1A3C", 0, false},  {"12FC", 0, false},  {"1239", 0, false},
      {"5C", 0, true},     {"0D", 0, false},    {"9D", 0, true},
      {"0000000000000000000C", 3, true},        {"0000000000000000000D", 3, false},
      {"9999999999999999999D", 3, true},        {"00000000A0000000000C", 3, false},
      {"0000000000000000100C", 3, true},        {"0000000000000000100E", 3, false},
      {"1234567890123456789012345678901234567C", 5, true},
      {"0000000000000000000000000000000000000D", 5, false},
      {"1234567890123456789012345678901234567B", 5, false},
      {"123C", -1, true},  {"123C", kMaxScale + 1, true},  // decimals refused by the read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hex + " decimals " + std::to_string(c.decimals));
    const Bytes field = FromHex(c.hex);
    const int size = static_cast<int>(field.size());
    // Both outputs start alike, so when the read fails and want is never written, the comparison
    // below demands that PackedCopy left got untouched too.
    Bytes want(size, 0xEE), got(size, 0xEE);
    Decimal d;
    // The expected status is that of the first step to fail: the write runs only after a good
    // read.
    Status want_status = PackedRead(field.data(), size, c.decimals, &d);
    if (want_status == status::kOk) want_status = PackedWrite(d, size, c.decimals, want.data());
    EXPECT_EQ(PackedCopy(field.data(), size, c.decimals, got.data()), want_status);
    EXPECT_EQ(got, want);
    EXPECT_EQ(PackedCanonical(field.data(), size), c.canonical);
    // With decimals out of range the read fails whatever the bytes are, while PackedCanonical
    // looks only at the bytes and takes no decimals. The equivalence therefore holds only inside
    // 0..kMaxScale.
    if (c.decimals >= 0 && c.decimals <= kMaxScale) {
      EXPECT_EQ(c.canonical, want_status == status::kOk && want == field);
    }
    EXPECT_EQ(PackedCompare(field.data(), size, c.decimals, field.data(), size, c.decimals), 0);
    // Source and destination may be the same field: a good copy rewrites it in its standard form,
    // such as 123A to 123C, and a refused one leaves it as it was.
    Bytes in_place = field;
    EXPECT_EQ(PackedCopy(in_place.data(), size, c.decimals, in_place.data()), want_status);
    EXPECT_EQ(in_place, want_status == status::kOk ? want : field);
  }
  // Sizes 0 and 20 lie just outside the 1 to 19 bytes a field may have.
  EXPECT_FALSE(PackedCanonical(FromHex("0C").data(), 0));
  EXPECT_FALSE(PackedCanonical(Bytes(20, 0).data(), 20));
}

TEST(PackedField, ZeroValueAndLimits) {
  Bytes field(10, 0xEE);
  // A zero field needs its sign nibble: bytes that are all 0x00 are refused by the readers, so
  // clearing the memory is no substitute for PackedZero.
  PackedZero(field.data(), 10);
  EXPECT_EQ(field, FromHex("0000000000000000000C"));
  EXPECT_TRUE(PackedValid(field.data(), 10));
  EXPECT_EQ(PackedMaxUnscaled(1), 9);
  EXPECT_TRUE(PackedMaxUnscaled(10) == D(Nines(19)).unscaled());
  EXPECT_TRUE(PackedMaxUnscaled(19) == D(Nines(37)).unscaled());
  // A size no field can have answers 0 and reports no error, so a caller cannot tell the two apart
  // by anything but the size.
  EXPECT_EQ(PackedMaxUnscaled(0), 0);
  EXPECT_EQ(PackedMaxUnscaled(20), 0);
}

TEST(PackedField, ComparesNumericallyAcrossShapes) {
  struct Case {
    std::string a;
    int size_a, dec_a;
    std::string b;
    int size_b, dec_b;
    int want;
  };
  // The scales differ in most rows, so comparing raw digits would go wrong: 2 is stored as 2 and
  // 1.99999 as 199999. A field with bad digits counts as zero, equal to 0 and greater than -1.
  const Case cases[] = {
      {"1.5", 10, 3, "1.5", 8, 7, 0},      {"-1", 10, 3, "0.001", 10, 3, -1},
      {"2", 5, 0, "1.99999", 8, 5, 1},     {"-2", 5, 0, "-1.99999", 8, 5, -1},
      {"0", 10, 3, "-0.0000001", 8, 7, 1}, {"bad", 2, 0, "0", 10, 3, 0},
      {"bad", 2, 0, "-1", 10, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " vs " + c.b);
    Bytes a(c.size_a), b(c.size_b);
    if (c.a == "bad") {
      // The A is a digit nibble above 9. These two bytes match the size of 2 given in the rows
      // marked bad.
      a = FromHex("1A3C");
    } else {
      ASSERT_EQ(PackedWrite(D(c.a), c.size_a, c.dec_a, a.data()), status::kOk);
    }
    ASSERT_EQ(PackedWrite(D(c.b), c.size_b, c.dec_b, b.data()), status::kOk);
    EXPECT_EQ(PackedCompare(a.data(), c.size_a, c.dec_a, b.data(), c.size_b, c.dec_b), c.want);
    // Swapping the operands must flip the sign of the answer, which also covers a bad field on the
    // right-hand side.
    EXPECT_EQ(PackedCompare(b.data(), c.size_b, c.dec_b, a.data(), c.size_a, c.dec_a), -c.want);
  }
}

// ---------------------------------------------------------------------------
// Arithmetic

TEST(DecimalArithmetic, AddSubMulDiv) {
  const std::string max38 = Nines(38);
  struct Case {
    char op;
    std::string a, b;
    Status want;
    std::string result;
    int scale = 0;  // Div only
    Rounding mode = Rounding::kHalfAwayFromZero;
  };
  // Add and Sub keep the larger scale, so 1.5 + -1.50 is 0.00. Mul adds the scales, 3 + 7 = 10 for
  // an amount times a rate, but stops at 18: 0.000000000000000005 * 0.1 has 19 decimals and is
  // rounded to 18. Div rounds to the scale it is given: 123.45 / 0.1 = 1234.5 becomes 1235 at
  // scale 0. Adding 0.1 to 38 nines overflows, since one more decimal would make 39 digits.
  const Case cases[] = {
      // Amounts (3 decimals), rates (7), tax rates (5), dates (0).
      {'+', "1.250", "2.125", status::kOk, "3.375"},
      {'+', "1.5", "-1.50", status::kOk, "0.00"},
      {'-', "0.001", "0.002", status::kOk, "-0.001"},
      {'-', "-5.000", "-5.000", status::kOk, "0.000"},
      {'+', "100.000", "1.2345678", status::kOk, "101.2345678"},
      {'-', "20240131", "1", status::kOk, "20240130"},
      {'*', "100.000", "1.2345678", status::kOk, "123.4567800000"},
      {'*', "19.99", "8.25000", status::kOk, "164.9175000"},
      {'*', "-2.500", "2", status::kOk, "-5.000"},
      {'*', "-2.500", "-0.0000000", status::kOk, "0.0000000000"},
      {'*', "9999999999999999.999", "99999999.9999999", status::kOk,
       "999999999999998999900000.0000000001"},
      {'*', Nines(19), Nines(19), status::kOk, "99999999999999999980000000000000000001"},
      {'/', "2", "3", status::kOk, "0.667", 3},
      {'/', "-2", "3", status::kOk, "-0.667", 3},
      {'/', "2", "-3", status::kOk, "-0.667", 3},
      {'/', "2", "3", status::kOk, "0.666", 3, Rounding::kTruncate},
      {'/', "1", "8", status::kOk, "0.13", 2},
      {'/', "-1", "8", status::kOk, "-0.13", 2},
      {'/', "1", "8", status::kOk, "0.12", 2, Rounding::kTruncate},
      {'/', "100.000", "1.2345678", status::kOk, "81.000", 3},
      {'/', "1", "7", status::kOk, "0.142857142857142857", 18},
      {'/', "123.45", "0.1", status::kOk, "1235", 0},
      {'/', "1", "0.000", status::kDivideByZero, "", 3},
      // Scale reduction of a product rounds half away from zero.
      {'*', "0.000000000000000005", "0.1", status::kOk, "0.000000000000000001"},
      {'*', "-0.000000000000000005", "0.1", status::kOk, "-0.000000000000000001"},
      {'*', "0.000000000000000004", "0.1", status::kOk, "0.000000000000000000"},
      // Intermediates beyond 128 bits that come back within 38 digits.
      {'*', "10.000000000000000001", "10.000000000000000001", status::kOk,
       "100.000000000000000020"},
      {'*', "-1234567890.123456789012345678", "98765.432109876543210987", status::kOk,
       "-121932631137021.795226184224841038"},
      {'/', "12345678901234567892", "-3.000000000000000000", status::kOk,
       "-4115226300411522630.666666666666666667", 18},
      {'/', "123456789012345678901234567890", "9876543210987654321.123456789012345678",
       status::kOk, "12499999886.093750001392578127", 18},
      // Results beyond 38 digits are refused.
      {'+', max38, "0", status::kOk, max38},
      {'+', max38, "1", status::kOverflow, ""},
      {'-', "-" + max38, "1", status::kOverflow, ""},
      {'+', max38, "0.1", status::kOverflow, ""},
      {'*', Nines(20), Nines(19), status::kOverflow, ""},
      {'*', "12345678901234567890.5", "12345678901234567890.5", status::kOverflow, ""},
      {'/', max38, "0.5", status::kOverflow, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.op) + " " + c.a + " " + c.b);
    const Decimal a = D(c.a), b = D(c.b);
    // Reset for each case, so that a refusal is not judged against the result of the case before
    // it.
    Decimal out = kSentinel;
    Status s = status::kOk;
    switch (c.op) {
      case '+': s = a.Add(b, &out); break;
      case '-': s = a.Sub(b, &out); break;
      case '*': s = a.Mul(b, &out); break;
      case '/': s = a.Div(b, c.scale, &out, c.mode); break;
    }
    ExpectOutcome(s, c.want, out, c.result);
  }
}

TEST(DecimalArithmetic, RescaleAndRound) {
  struct Case {
    std::string in;
    bool round;  // Round(n) keeps the scale; Rescale(n) changes it
    int n;
    Rounding mode;
    Status want;
    std::string result;
  };
  constexpr auto kHalf = Rounding::kHalfAwayFromZero;
  constexpr auto kTrunc = Rounding::kTruncate;
  // 37 nines followed by .9 shows the difference between the two. Rescale to 0 gives 10^37, which
  // has 38 digits and fits. Round to 0 has to keep the one decimal, which makes 39 digits and
  // overflows. Rounding to more decimals than the value has leaves it unchanged, and truncation
  // goes toward zero, so -1.2345 becomes -1.234.
  const Case cases[] = {
      {"1.2345", false, 3, kHalf, status::kOk, "1.235"},
      {"-1.2345", false, 3, kHalf, status::kOk, "-1.235"},
      {"-1.2345", false, 3, kTrunc, status::kOk, "-1.234"},
      {"1.5", false, 0, kHalf, status::kOk, "2"},
      {"-1.5", false, 0, kHalf, status::kOk, "-2"},
      {"2.4999999", false, 0, kHalf, status::kOk, "2"},
      {"1.5", false, 3, kHalf, status::kOk, "1.500"},
      {"123.456", false, 18, kHalf, status::kOk, "123.456000000000000000"},
      {Nines(37) + ".9", false, 0, kHalf, status::kOk, "1" + std::string(37, '0')},
      {Nines(21), false, 18, kHalf, status::kOverflow, ""},
      {"1", false, 19, kHalf, status::kInvalidValue, ""},
      {"1", false, -1, kHalf, status::kInvalidValue, ""},
      {"1.2345678", true, 2, kHalf, status::kOk, "1.2300000"},
      {"9.995", true, 2, kHalf, status::kOk, "10.000"},
      {"-9.995", true, 2, kHalf, status::kOk, "-10.000"},
      {"-9.995", true, 2, kTrunc, status::kOk, "-9.990"},
      {"1.25", true, 5, kHalf, status::kOk, "1.25"},
      {Nines(37) + ".9", true, 0, kHalf, status::kOverflow, ""},
      {"1", true, 19, kHalf, status::kInvalidValue, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in + (c.round ? " round " : " rescale ") + std::to_string(c.n));
    const Decimal in = D(c.in);
    Decimal out = kSentinel;
    const Status s = c.round ? in.Round(c.n, &out, c.mode) : in.Rescale(c.n, &out, c.mode);
    ExpectOutcome(s, c.want, out, c.result);
  }
}

TEST(DecimalArithmetic, ResultMayBeItsOwnOperand) {
  Decimal a = D("1.250");
  // Here a is the object, the operand and the output at once, so Add must be done reading before
  // it writes. 1.250 doubles to 2.500, and the multiplication then gives 5.000.
  ASSERT_EQ(a.Add(a, &a), status::kOk);
  ASSERT_EQ(a.Mul(D("2"), &a), status::kOk);
  EXPECT_EQ(a.ToString(), "5.000");
}

TEST(DecimalCompare, NumericRegardlessOfScale) {
  struct Case {
    std::string a, b;
    int want;
  };
  // Values are brought to a common scale before comparing. The last two rows cannot be: 38 nines
  // at 18 decimals would need 56 digits, so the overflow itself has to decide, and for negative
  // values it decides the other way.
  const Case cases[] = {
      {"1.5", "1.50", 0},
      {"-1.5", "1.5", -1},
      {"0", "-0.000", 0},
      {"0.001", "0.0009", 1},
      {"-2", "-10.5", 1},
      {"20240131", "20240131.0000001", -1},
      // Bringing the 38-digit value to 18 decimals overflows: it is the larger.
      {Nines(38), "1.000000000000000000", 1},
      {"-" + Nines(38), "-1.000000000000000000", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " vs " + c.b);
    EXPECT_EQ(Compare(D(c.a), D(c.b)), c.want);
    EXPECT_EQ(Compare(D(c.b), D(c.a)), -c.want);
    // The operators must agree with Compare, so values of different scale such as 1.5 and 1.50 are
    // equal under == too.
    EXPECT_EQ(D(c.a) == D(c.b), c.want == 0);
    EXPECT_EQ(D(c.a) < D(c.b), c.want < 0);
  }
}

// ---------------------------------------------------------------------------
// Text and number conversions

TEST(DecimalText, ParsesAndFormats) {
  struct Case {
    std::string in, out;
  };
  // The scale is the number of digits written after the point, so trailing zeros are kept and 5.
  // has scale 0. Leading zeros are dropped, which is why 000 before 38 nines still fits. Negative
  // zero loses its sign.
  const Case cases[] = {
      {"0", "0"},
      {"-1234.500", "-1234.500"},
      {"  +12.5  ", "12.5"},
      {"-0.00", "0.00"},
      {".5", "0.5"},
      {"-.05", "-0.05"},
      {"5.", "5"},
      {"0001.20", "1.20"},
      {"0.000000000000000001", "0.000000000000000001"},
      {Nines(38), Nines(38)},
      {"-" + Nines(20) + "." + Nines(18), "-" + Nines(20) + "." + Nines(18)},
      {"000" + Nines(38), Nines(38)},  // leading zeros are not digits of the value
      {"12345678901234567890123", "12345678901234567890123"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(D(c.in).ToString(), c.out);
  }
}

TEST(DecimalText, RefusesMalformedText) {
  // Blanks around a number are trimmed, but a tab is not. Too many digits are an invalid value
  // here and not an overflow as in arithmetic, and a 19th decimal is refused instead of rounded
  // away.
  const std::string bad[] = {
      "",   " ",   "-",   ".",     "1.2.3", "1,5",          "12a", "- 5",
      "1e5", "--1", "+-1", "1 2", "\t1",  Nines(39),
      "0.0000000000000000001",  // more decimals than a value holds
  };
  for (const std::string& text : bad) {
    // The brackets make empty and blank texts visible in a failure message.
    SCOPED_TRACE(testing::Message() << "[" << text << "]");
    Decimal out = kSentinel;
    ExpectOutcome(Decimal::Parse(text, &out), status::kInvalidValue, out, "");
  }
}

TEST(DecimalText, IntegersAndDoubles) {
  // The magnitude of INT64_MIN is one more than INT64_MAX, so it cannot be negated within 64 bits
  // on the way to text.
  EXPECT_EQ(Decimal::FromInt(INT64_MIN).ToString(), "-9223372036854775808");
  struct Case {
    std::string in;
    Status want;
    std::int64_t value;
  };
  // A fraction of zeros is dropped, but any other fraction is refused and not rounded.
  // 9223372036854775808 is INT64_MAX + 1 and so the first value to overflow.
  const Case cases[] = {
      {"12.000", status::kOk, 12},
      {"-7", status::kOk, -7},
      {"-9223372036854775808", status::kOk, INT64_MIN},
      {"9223372036854775807.0", status::kOk, INT64_MAX},
      {"12.5", status::kInvalidValue, 0},
      {"9223372036854775808", status::kOverflow, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    std::int64_t v = 99;
    EXPECT_EQ(D(c.in).ToInt64(&v), c.want);
    EXPECT_EQ(v, c.want == status::kOk ? c.value : 99);
  }
  // EXPECT_DOUBLE_EQ allows a few units in the last place, which matters for 1.2345678, a value
  // with no exact binary form.
  EXPECT_DOUBLE_EQ(D("-1234.5").ToDouble(), -1234.5);
  EXPECT_DOUBLE_EQ(D("1.2345678").ToDouble(), 1.2345678);
}

// A sum keeps the larger scale; one that does not fit answers zero and
// keeps the first failure in the caller's status.
TEST(DecimalSums, SumOfAndDifferenceOfKeepTheFirstFailure) {
  // The variable does not hide the namespace of the same name: before :: the compiler looks only
  // for namespaces and types, so status::kOverflow below still works.
  Status status = 0;
  EXPECT_EQ(SumOf(D("1.5"), D("2.25"), &status).ToString(), "3.75");
  EXPECT_EQ(DifferenceOf(D("1.5"), D("2.25"), &status).ToString(), "-0.75");
  // Successful calls leave the status alone, so a caller can chain several sums and test it once
  // at the end.
  EXPECT_EQ(status, 0);
  const Decimal huge = D("99999999999999999999999999999999999999");  // 38 digits
  EXPECT_TRUE(SumOf(huge, huge, &status).IsZero());
  EXPECT_EQ(status, status::kOverflow);
  EXPECT_TRUE(DifferenceOf(huge.Negate(), huge, &status).IsZero());
  EXPECT_EQ(status, status::kOverflow);
  EXPECT_EQ(SumOf(D("1"), D("2")).ToString(), "3");  // no status asked for
}

}  // namespace
}  // namespace host::core
