// The company profile as views read it.
//
// Views of the first generation copy their session block from a 1,428-byte
// profile image at fixed positions (1-based, as below): company ID 1-6, name
// 7-66, home currency 591-593, multicurrency indicator 594-595 (16-bit,
// host byte order, 1 on), default rate type 596-597. Texts are blank-padded;
// every other byte of the image is zero. Later views read the CompanyProfile
// itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "host/core/status.h"
#include "host/services/company_data.h"

namespace host::services {

class Session;

inline constexpr std::size_t kProfileImageSize = 1428;
using ProfileImage = std::array<std::uint8_t, kProfileImageSize>;

// A field of the image: 1-based position and width.
struct ProfileImageField {
  std::size_t position;
  std::size_t width;
};
inline constexpr ProfileImageField kProfileCompanyId{1, 6};
inline constexpr ProfileImageField kProfileName{7, 60};
inline constexpr ProfileImageField kProfileHomeCurrency{591, 3};
inline constexpr ProfileImageField kProfileMulticurrency{594, 2};
inline constexpr ProfileImageField kProfileRateType{596, 2};

ProfileImage MakeProfileImage(const CompanyProfile& profile);

// The image of the session's company profile, read afresh (the profile
// itself: session.data().Profile); the store's status on failure, *out
// untouched.
Status LoadProfileImage(const Session& session, ProfileImage* out);

}  // namespace host::services
