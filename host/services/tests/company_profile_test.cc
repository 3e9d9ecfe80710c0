/*
 * Checks the fixed-layout byte image of a company profile, both loaded through a signed-on session
 * and built directly from a profile. TextAt and IndicatorAt turn the one-based field positions
 * into byte offsets, so each expectation reads the raw bytes and not the profile they came from.
 */
#include "host/services/company_profile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sample_company.h"

namespace host::services {
namespace {

using testing::SampleCompany;
using testing::SignOn;

std::string TextAt(const ProfileImage& image, ProfileImageField field) {
  return std::string(reinterpret_cast<const char*>(image.data()) + field.position - 1,
                     field.width);
}

std::int16_t IndicatorAt(const ProfileImage& image) {
  std::int16_t v = 0;
  // Copied bytewise, since the field need not be aligned for a 16-bit read.
  std::memcpy(&v, image.data() + kProfileMulticurrency.position - 1, sizeof v);
  return v;
}

TEST(CompanyProfileImage, FieldsSitAtTheirPositionsAndTheRestIsZero) {
  auto session = SignOn(SampleCompany());
  ProfileImage image;
  ASSERT_EQ(LoadProfileImage(*session, &image), status::kOk);

  EXPECT_EQ(image.size(), 1428u);
  EXPECT_EQ(TextAt(image, kProfileCompanyId), "SAMLTD");
  // The name has 19 characters, so 41 blanks fill its 60.
  EXPECT_EQ(TextAt(image, kProfileName), "Sample Company Ltd." + std::string(41, ' '));
  EXPECT_EQ(TextAt(image, kProfileHomeCurrency), "CAD");
  EXPECT_EQ(IndicatorAt(image), 1);
  EXPECT_EQ(TextAt(image, kProfileRateType), "SP");
  // Byte 590 precedes the currency and 598 follows the rate type.
  EXPECT_EQ(image[67 - 1], 0);
  EXPECT_EQ(image[590 - 1], 0);
  EXPECT_EQ(image[598 - 1], 0);
  EXPECT_EQ(image[1428 - 1], 0);
}

TEST(CompanyProfileImage, ShortFieldsArePaddedAndSingleCurrencyIsZero) {
  CompanyProfile profile;
  profile.company_id = "AB";
  profile.home_currency = "USD";
  profile.multicurrency = false;
  ProfileImage image = MakeProfileImage(profile);
  EXPECT_EQ(TextAt(image, kProfileCompanyId), "AB    ");
  // A text the profile leaves empty becomes blanks, unlike the gaps between fields, which hold
  // zero bytes.
  EXPECT_EQ(TextAt(image, kProfileName), std::string(60, ' '));
  EXPECT_EQ(IndicatorAt(image), 0);
  EXPECT_EQ(TextAt(image, kProfileRateType), "  ");
}

TEST(CompanyProfileImage, MissingProfileIsNotFound) {
  // Asked directly, without a session, because signing on reads the profile too and would fail
  // first.
  InMemoryCompanyData empty;
  CompanyProfile profile;
  EXPECT_EQ(empty.Profile(&profile), status::kNotFound);
}

}  // namespace
}  // namespace host::services
