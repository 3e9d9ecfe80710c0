/*
 * Checks rate lookup, the spread test, currency conversion and the derivation of a rate, mostly on
 * the data of a sample company with CAD as the home currency. Home currency, rate type and source
 * currency lead to a rate table; its matching rule picks a dated rate and its operation says
 * whether to multiply or divide by it. A converter applies this to one pair of currencies on one
 * date, unless a rate is forced on it, and rounds to the decimals of the currency it converts
 * into. It has to be created before it can convert, and keeps its rate type and forced rate until
 * it is reset.
 */
#include "host/services/rates.h"

#include <gtest/gtest.h>

#include "host/services/currency_converter.h"
#include "sample_company.h"

namespace host::services {
namespace {

using testing::D;
using testing::Dec;
using testing::SampleCompany;
using testing::SignOn;

// Nearest counts in the table's direction only. USD on 31 January 2024 takes the rate of 1
// January, although the next one starts a day later, and JPY on 2 March takes that of 15 March,
// although 1 March is closer. A date with no rate on the permitted side is not found; the other
// side is not tried.
TEST(Rates, DateMatchingPicksTheTablesRate) {
  struct Case {
    const char* type;
    const char* source;
    std::int32_t date;
    Status status;
    std::int32_t rate_date;
    const char* rate;
  } cases[] = {
      // earlier: that date, else the nearest earlier one
      {"SP", "USD", 20240101, status::kOk, 20240101, "1.35"},
      {"SP", "USD", 20240131, status::kOk, 20240101, "1.35"},
      {"SP", "USD", 20240201, status::kOk, 20240201, "1.36"},
      {"SP", "USD", 20251231, status::kOk, 20240201, "1.36"},
      {"SP", "USD", 20231231, status::kNotFound, 0, ""},
      // later: that date, else the nearest later one
      {"SP", "JPY", 20240101, status::kOk, 20240301, "110"},
      {"SP", "JPY", 20240302, status::kOk, 20240315, "111"},
      {"SP", "JPY", 20240315, status::kOk, 20240315, "111"},
      {"SP", "JPY", 20240316, status::kNotFound, 0, ""},
      // exact: that date only
      {"AV", "USD", 20240131, status::kOk, 20240131, "1.355"},
      {"AV", "USD", 20240130, status::kNotFound, 0, ""},
      {"AV", "USD", 20240201, status::kNotFound, 0, ""},
      // a table without rates
      {"SP", "BHD", 20240101, status::kNotFound, 0, ""},
  };
  auto data = SampleCompany();
  for (const Case& c : cases) {
    FoundRate found;
    // A marker date that no case expects, so that a miss can be seen to leave the result alone.
    found.rate_date = D(1);
    EXPECT_EQ(LookupRate(*data, "CAD", c.type, c.source, D(c.date), &found), c.status)
        << c.type << c.source << c.date;
    if (c.status != status::kOk) {
      EXPECT_EQ(found.rate_date, D(1));  // untouched
      continue;
    }
    EXPECT_EQ(found.rate_date, D(c.rate_date)) << c.type << c.source << c.date;
    EXPECT_EQ(found.rate, Dec(c.rate)) << c.type << c.source << c.date;
  }
}

// Besides the rate, the answer carries what a caller needs to apply and check it: the operation
// and matching of the table and the spread stored with the rate. A trailing blank in the home
// currency finds the same table, and the rate comes back at the fixed rate scale even when fewer
// decimals were given.
TEST(Rates, LookupAnswersTheTablesRules) {
  auto data = SampleCompany();
  FoundRate found;
  ASSERT_EQ(LookupRate(*data, "CAD", "SP", "JPY", D(20240301), &found), status::kOk);
  EXPECT_EQ(found.operation, RateOperation::kDivide);
  EXPECT_EQ(found.matching, DateMatching::kLater);
  ASSERT_EQ(LookupRate(*data, "CAD ", "SP", "USD", D(20240101), &found), status::kOk);
  EXPECT_EQ(found.spread, Dec("0.01"));
  EXPECT_EQ(found.rate.scale(), kRateDecimals);
}

TEST(Rates, UnknownCodesAreNotFound) {
  auto data = SampleCompany();
  Currency currency;
  RateType rate_type;
  FoundRate found;
  EXPECT_EQ(data->FindCurrency("EUR", &currency), status::kNotFound);
  EXPECT_EQ(data->FindCurrency("", &currency), status::kNotFound);
  EXPECT_EQ(data->FindRateType("ZZ", &rate_type), status::kNotFound);
  EXPECT_EQ(LookupRate(*data, "CAD", "SP", "EUR", D(20240101), &found), status::kNotFound);
  EXPECT_EQ(LookupRate(*data, "CAD", "ZZ", "USD", D(20240101), &found), status::kNotFound);
  EXPECT_EQ(LookupRate(*data, "EUR", "SP", "USD", D(20240101), &found), status::kNotFound);
  // The table exists here, so the empty date alone is at fault; it is an invalid value, not a rate
  // that could not be found.
  EXPECT_EQ(LookupRate(*data, "CAD", "SP", "USD", core::Date{}, &found), status::kInvalidValue);
  ASSERT_EQ(data->FindCurrency("JPY", &currency), status::kOk);
  EXPECT_EQ(currency.decimals, 0);
}

TEST(Rates, RateTablesReferOnlyToKnownCodesAndHoldPositiveRates) {
  auto data = SampleCompany();
  EXPECT_EQ(data->AddRateTable({"CAD", "SP", "EUR", RateOperation::kMultiply,
                                DateMatching::kExact}),
            status::kNotFound);
  EXPECT_EQ(data->AddRateTable({"CAD", "ZZ", "USD", RateOperation::kMultiply,
                                DateMatching::kExact}),
            status::kNotFound);
  // Currency and rate type are both known here. What is absent is a table joining them, and a rate
  // can only be added to an existing table.
  EXPECT_EQ(data->AddRate("CAD", "AV", "JPY", {D(20240101), Dec("1"), Dec("0")}),
            status::kNotFound);
  // The last value is positive but lies below half of the seventh decimal, so a rate of seven
  // decimals could hold it only as zero.
  for (const char* rate : {"0", "-1.2", "0.00000001"}) {
    EXPECT_EQ(data->AddRate("CAD", "SP", "USD", {D(20240105), Dec(rate), Dec("0")}),
              status::kInvalidValue)
        << rate;
  }
  EXPECT_EQ(data->AddCurrency({"EUR", "Euro", 4}), status::kInvalidValue);
}

// Both ends of the spread are inside: 1.35 with a spread of 0.01 admits 1.34 to 1.36, while
// 1.3399999 and 1.3601 are out. A spread of zero does not switch the test off; it admits the
// table's rate alone.
TEST(Rates, SpreadTest) {
  struct Case {
    const char* rate;
    const char* spread;
    bool within;
  } cases[] = {
      {"1.35", "0.01", true},   {"1.36", "0.01", true},       {"1.34", "0.01", true},
      {"1.3601", "0.01", false}, {"1.3399999", "0.01", false}, {"1.35", "0", true},
      {"1.3500001", "0", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RateWithinSpread(Dec(c.rate), Dec("1.35"), Dec(c.spread)), c.within)
        << c.rate << " +/- " << c.spread;
  }
}

class Converter : public ::testing::Test {
 protected:
  // Declared before the session because members are initialised in this order and SignOn needs the
  // data.
  std::shared_ptr<InMemoryCompanyData> data_ = SampleCompany();
  std::unique_ptr<Session> session_ = SignOn(data_);
};

// The way back starts from the rounded functional amount, so a round trip need not return the
// amount it began with: 12.345 USD becomes 16.67 CAD and then 12.35 USD.
TEST_F(Converter, ConvertsBothWaysRoundingHalfAwayFromZero) {
  struct Case {
    const char* source;
    std::int32_t date;
    const char* source_amount;
    const char* functional;  // source_amount converted
    const char* back;        // `functional` converted back
  } cases[] = {
      // USD * 1.35 (earlier match)
      {"USD", 20240115, "100.00", "135.00", "100.00"},
      {"USD", 20240115, "0.10", "0.14", "0.10"},        // 0.135 half -> 0.14; 0.1037 -> 0.10
      {"USD", 20240115, "-0.10", "-0.14", "-0.10"},     // half away from zero
      {"USD", 20240115, "0.03", "0.04", "0.03"},        // 0.0405 -> 0.04; 0.0296 -> 0.03
      {"USD", 20240115, "12.345", "16.67", "12.35"},    // 16.66575 -> 16.67; 12.348148 -> 12.35
      // JPY / 110 (later match), JPY has no decimals
      {"JPY", 20240301, "1000", "9.09", "1000"},        // 9.0909 -> 9.09; 999.9 -> 1000
      {"JPY", 20240301, "55", "0.50", "55"},            // 0.5 exactly
      {"JPY", 20240301, "-165", "-1.50", "-165"},
  };
  for (const Case& c : cases) {
    CurrencyConverter converter;
    ASSERT_EQ(CurrencyConverter::Create(*session_, c.source, "CAD", D(c.date), &converter),
              status::kOk);
    core::Decimal functional, back;
    ASSERT_EQ(converter.ToFunctional(Dec(c.source_amount), &functional), status::kOk);
    EXPECT_EQ(functional, Dec(c.functional)) << c.source << " " << c.source_amount;
    // The scale is checked apart from the value, since the amount has to carry CAD's two decimals
    // even when fewer would do.
    EXPECT_EQ(functional.scale(), 2);
    // Going back applies the inverse of the table's operation: USD is divided by 1.35 here, and
    // JPY, which its table divides, is multiplied by 110.
    ASSERT_EQ(converter.ToSource(functional, &back), status::kOk);
    EXPECT_EQ(back, Dec(c.back)) << c.source << " " << c.functional;
  }
}

// The currency converted into sets the decimals, not the amount given: 1.05 has two, yet the yen
// come out with none.
TEST_F(Converter, JpyAmountsRoundToWholeYen) {
  CurrencyConverter converter;
  ASSERT_EQ(CurrencyConverter::Create(*session_, "JPY", "CAD", D(20240301), &converter),
            status::kOk);
  core::Decimal yen;
  ASSERT_EQ(converter.ToSource(Dec("1.05"), &yen), status::kOk);  // 115.5 -> 116
  EXPECT_EQ(yen, Dec("116"));
  EXPECT_EQ(yen.scale(), 0);
}

TEST_F(Converter, ForcedRateAndRateTypeAndReset) {
  CurrencyConverter converter;
  // On this date the two rate types differ: SP reaches back to 1.35 of 1 January, AV has its own
  // rate of 1.355 for the day.
  ASSERT_EQ(CurrencyConverter::Create(*session_, "USD", "CAD", D(20240131), &converter),
            status::kOk);
  EXPECT_EQ(converter.rate_type(), "SP");
  core::Decimal out;
  ASSERT_EQ(converter.SetRateType("AV"), status::kOk);
  ASSERT_EQ(converter.ToFunctional(Dec("100"), &out), status::kOk);
  EXPECT_EQ(out, Dec("135.50"));

  // A forced rate replaces the looked-up one together with its operation. With 2 and divide, 100
  // USD give 50 CAD, and 50 CAD are multiplied back to 100 USD.
  ASSERT_EQ(converter.ForceRate(Dec("2"), RateOperation::kDivide), status::kOk);
  ASSERT_EQ(converter.ToFunctional(Dec("100"), &out), status::kOk);
  EXPECT_EQ(out, Dec("50.00"));
  ASSERT_EQ(converter.ToSource(Dec("50"), &out), status::kOk);
  EXPECT_EQ(out, Dec("100.00"));

  // Reset drops both the forced rate and the chosen rate type, even for the same currencies and
  // date, so the result is again 135.00 by SP.
  ASSERT_EQ(converter.Reset("USD", "CAD", D(20240131)), status::kOk);
  EXPECT_EQ(converter.rate_type(), "SP");
  ASSERT_EQ(converter.ToFunctional(Dec("100"), &out), status::kOk);
  EXPECT_EQ(out, Dec("135.00"));
}

TEST_F(Converter, FailuresLeaveTheConverterAsItWas) {
  CurrencyConverter converter;
  EXPECT_EQ(CurrencyConverter::Create(*session_, "EUR", "CAD", D(20240131), &converter),
            status::kNotFound);
  EXPECT_EQ(CurrencyConverter::Create(*session_, "USD", "CAD", core::Date{}, &converter),
            status::kInvalidValue);
  core::Decimal out = Dec("7");
  // The failed creations above left the converter without currencies, so it refuses to convert.
  EXPECT_EQ(converter.ToFunctional(Dec("1"), &out), status::kInvalidValue);  // never created

  ASSERT_EQ(CurrencyConverter::Create(*session_, "USD", "CAD", D(20240131), &converter),
            status::kOk);
  EXPECT_EQ(converter.SetRateType("ZZ"), status::kNotFound);
  EXPECT_EQ(converter.rate_type(), "SP");
  EXPECT_EQ(converter.ForceRate(Dec("0"), RateOperation::kMultiply), status::kInvalidValue);
  EXPECT_EQ(converter.ForceRate(Dec("1"), static_cast<RateOperation>(3)), status::kInvalidValue);
  EXPECT_EQ(converter.Reset("USD", "EUR", D(20240131)), status::kNotFound);
  // One conversion vouches for all the refused calls above: still USD to CAD by SP at 1.35, with
  // no forced rate.
  ASSERT_EQ(converter.ToFunctional(Dec("100"), &out), status::kOk);
  EXPECT_EQ(out, Dec("135.00"));

  // No rate on or before the date and none forced.
  ASSERT_EQ(converter.Reset("USD", "CAD", D(20231201)), status::kOk);
  // Reset accepts a date before the first rate. The lack of a rate only shows at the conversion,
  // which must not write to the result.
  out = Dec("7");
  EXPECT_EQ(converter.ToFunctional(Dec("100"), &out), status::kNotFound);
  EXPECT_EQ(out, Dec("7"));
}

TEST_F(Converter, SameCurrencyPassesAtOne) {
  CurrencyConverter converter;
  ASSERT_EQ(CurrencyConverter::Create(*session_, "CAD", "CAD", D(20240131), &converter),
            status::kOk);
  // Forcing a rate is accepted but has no effect between equal currencies. The amount is only
  // rounded, 12.345 to 12.35, where a factor of 3 would have given 37.04.
  ASSERT_EQ(converter.ForceRate(Dec("3"), RateOperation::kMultiply), status::kOk);
  core::Decimal out;
  ASSERT_EQ(converter.ToFunctional(Dec("12.345"), &out), status::kOk);
  EXPECT_EQ(out, Dec("12.35"));
}


// The rate that turns a source amount into a functional one: by the
// table's operation, rounded to 7 decimals; amounts that no positive rate
// joins, and rates too large for the field, are refused and leave the rate.
TEST(DeriveRate, ByTheOperationRoundedToSevenDecimals) {
  // For multiply the rate is functional over source, 160 / 100 = 1.6; for divide it is source over
  // functional, 100 / 160 = 0.625. Two negative amounts give a positive rate, while opposite signs
  // or a zero on either side give none. In the last two cases the quotient is 0.00000000001, which
  // rounds to zero, and 100000000000, which overflows.
  struct Case {
    const char* source;
    const char* functional;
    RateOperation operation;
    Status status;
    const char* rate;  // the rate written ("" when untouched)
  };
  const Case cases[] = {
      {"100.000", "160.000", RateOperation::kMultiply, status::kOk, "1.6000000"},
      {"100.000", "160.000", RateOperation::kDivide, status::kOk, "0.6250000"},
      {"-100.000", "-139.000", RateOperation::kMultiply, status::kOk, "1.3900000"},
      // 1/3 and 2/3: half away from zero at the seventh decimal.
      {"300.000", "100.000", RateOperation::kMultiply, status::kOk, "0.3333333"},
      {"300.000", "200.000", RateOperation::kMultiply, status::kOk, "0.6666667"},
      {"200.000", "300.000", RateOperation::kDivide, status::kOk, "0.6666667"},
      {"0.000", "10.000", RateOperation::kMultiply, status::kInvalidValue, ""},
      {"10.000", "0.000", RateOperation::kDivide, status::kInvalidValue, ""},
      {"10.000", "-10.000", RateOperation::kMultiply, status::kInvalidValue, ""},
      {"10.000", "10.000", static_cast<RateOperation>(3), status::kInvalidValue, ""},
      // Below half of the seventh decimal: no rate.
      {"100000000.000", "0.001", RateOperation::kMultiply, status::kInvalidValue, ""},
      {"0.001", "100000000.000", RateOperation::kMultiply, status::kOverflow, ""},
  };
  for (const Case& c : cases) {
    core::Decimal rate = Dec("9.9999999");
    EXPECT_EQ(DeriveRate(Dec(c.source), Dec(c.functional), c.operation, &rate), c.status)
        << c.source << " " << c.functional;
    // Comparing the written form also checks the scale: 1.6 has to come back with all seven
    // decimals, and a refused call has to leave the starting value.
    EXPECT_EQ(rate.ToString(), *c.rate != '\0' ? c.rate : "9.9999999")
        << c.source << " " << c.functional;
  }
}
}  // namespace
}  // namespace host::services
