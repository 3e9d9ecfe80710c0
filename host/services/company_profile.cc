/*
 * Lays a company profile out as a fixed-position image, starting from zeroed bytes and copying
 * each text in at its field's width. The image is built from a profile fetched through the
 * session, and the caller's copy changes only when that fetch succeeds.
 */
#include "host/services/company_profile.h"

#include <cstring>
#include <string_view>

#include "host/services/session.h"
#include "host/core/text.h"

namespace host::services {

namespace {

void PutText(ProfileImage* image, ProfileImageField field, std::string_view text) {
  std::string padded = core::Fixed(core::TrimTrailingBlanksAndNuls(text), field.width);
  // Positions count from 1, so a field at position 1 starts at byte 0.
  std::memcpy(image->data() + field.position - 1, padded.data(), field.width);
}

}  // namespace

ProfileImage MakeProfileImage(const CompanyProfile& profile) {
  ProfileImage image{};
  PutText(&image, kProfileCompanyId, profile.company_id);
  PutText(&image, kProfileName, profile.name);
  PutText(&image, kProfileHomeCurrency, profile.home_currency);
  const std::int16_t multicurrency = profile.multicurrency ? 1 : 0;
  // The flag goes in as a two-byte integer in the machine's own byte order.
  std::memcpy(image.data() + kProfileMulticurrency.position - 1, &multicurrency,
              sizeof multicurrency);
  PutText(&image, kProfileRateType, profile.default_rate_type);
  return image;
}

Status LoadProfileImage(const Session& session, ProfileImage* out) {
  CompanyProfile profile;
  Status s = session.data().Profile(&profile);
  if (s == status::kOk) *out = MakeProfileImage(profile);
  return s;
}

}  // namespace host::services
