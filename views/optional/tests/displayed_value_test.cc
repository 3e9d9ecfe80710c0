// How messages show an optional-field value from its canonical text.
#include <gtest/gtest.h>

#include "views/optional/shared/optional_fields.h"

namespace qm::optional {
namespace {

TEST(DisplayedValue, DatesAndTimesAreSpelledOutOtherTypesKeepTheirText) {
  struct Case {
    std::int16_t type;
    const char* canonical;
    const char* shown;
  } const cases[] = {
      {kTypeDate, "20261231    ", "2026-12-31"},
      {kTypeDate, "", ""},  // an empty date stays empty
      {kTypeTime, "13450700", "13:45:07"},
      {kTypeTime, "134507", "13:45:07"},
      {kTypeNumber, "1.50  ", "1.50"},
      {kTypeAmount, "-25000.000", "-25000.000"},
      {kTypeText, "a'b\\\"c   ", "a'b\\\"c"},
      {kTypeText, "20261231", "20261231"},  // only a date is read as one
  };
  for (const Case& c : cases)
    EXPECT_EQ(DisplayedValue(c.type, c.canonical), c.shown) << c.type << " " << c.canonical;
}

}  // namespace
}  // namespace qm::optional
