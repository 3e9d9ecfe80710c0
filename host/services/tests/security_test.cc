/*
 * Checks who may do what in a company, and which applications count as active in it. The rights
 * tests change a fresh sample company first and then sign on, asking through the session with
 * HasRight or directly at the data with UserRight. The application tests compare the stored
 * versions with kDataVersion, and the last one tries writes that the data must refuse.
 */
#include "host/services/security.h"

#include <gtest/gtest.h>

#include "host/services/applications.h"
#include "sample_company.h"

namespace host::services {
namespace {

using testing::SampleCompany;
using testing::SignOn;

// With application security off even VIEWER, who was granted nothing, holds each right asked for.
// Each row gets its own company because it rewrites the profile.
TEST(Rights, AdminHoldsEveryRightOthersOnlyWhatWasGranted) {
  struct Case {
    const char* user;
    const char* resource;
    bool security_on;
    bool granted;
  } cases[] = {
      {"ADMIN", "QMTOPOST", true, true},    {"ADMIN", "ANYTHING", true, true},
      {"CLERK", "QMBTCHES", true, true},    {"CLERK", "QMTOPOST", true, false},
      {"CLERK   ", "QM1200  ", true, true},  // blank-padded fields
      {"VIEWER", "QMBTCHES", true, false},  {"VIEWER", "QMBTCHES", false, true},
      {"VIEWER", "YPALLOW", false, true},
  };
  for (const Case& c : cases) {
    auto data = SampleCompany();
    CompanyProfile profile;
    ASSERT_EQ(data->Profile(&profile), status::kOk);
    profile.application_security = c.security_on;
    ASSERT_EQ(data->SetProfile(profile), status::kOk);
    auto session = SignOn(data, c.user);
    // Starts as the opposite of the expected answer, so a call that returns kOk without setting it
    // fails the row.
    bool granted = !c.granted;
    EXPECT_EQ(HasRight(*session, c.resource, &granted), status::kOk);
    EXPECT_EQ(granted, c.granted) << c.user << " " << c.resource;
  }
}

TEST(Rights, UnknownUserIsNotFound) {
  auto data = SampleCompany();
  User user;
  EXPECT_EQ(data->FindUser("NOBODY", &user), status::kNotFound);
  bool granted = true;
  EXPECT_EQ(data->UserRight("NOBODY", "QMBTCHES", &granted), status::kNotFound);
  EXPECT_TRUE(granted);  // untouched
  EXPECT_EQ(data->SetRight("NOBODY", "QMBTCHES", true), status::kNotFound);
}

TEST(Rights, RevokedRightIsRefused) {
  auto data = SampleCompany();
  ASSERT_EQ(data->SetRight("CLERK", "QMBTCHES", false), status::kOk);
  auto session = SignOn(data, "CLERK");
  bool granted = true;
  EXPECT_EQ(HasRight(*session, "QMBTCHES", &granted), status::kOk);
  EXPECT_FALSE(granted);
}

// The sample versions lie on both sides of the one asked for: AR at 66A is too old for either
// match, CP at 68A passes only kAtLeast, and PM was never set up.
TEST(Applications, ActiveAtTheVersionAsked) {
  struct Case {
    const char* code;
    VersionMatch match;
    bool active;
  } cases[] = {
      {"GL", VersionMatch::kExact, true},    {"AR", VersionMatch::kExact, false},
      {"AR", VersionMatch::kAtLeast, false}, {"CP", VersionMatch::kExact, false},
      {"CP", VersionMatch::kAtLeast, true},  {"PM", VersionMatch::kExact, false},
      {"YP", VersionMatch::kExact, true},
  };
  auto session = SignOn(SampleCompany());
  for (const Case& c : cases) {
    bool active = !c.active;
    EXPECT_EQ(ApplicationActive(*session, c.code, kDataVersion, c.match, &active), status::kOk);
    EXPECT_EQ(active, c.active) << c.code;
  }
}

// The codes are one character too long, as GLX is beside GL; a user ID of blanks alone is refused
// as well.
TEST(Applications, WritesRefuseCodesWiderThanTheirFields) {
  InMemoryCompanyData data;
  EXPECT_EQ(data.SetApplication({"GLX", "67A"}), status::kInvalidValue);
  EXPECT_EQ(data.SetApplication({"GL", "67AB"}), status::kInvalidValue);
  EXPECT_EQ(data.AddUser({"TOOLONGID", ""}), status::kInvalidValue);
  EXPECT_EQ(data.AddUser({"  ", ""}), status::kInvalidValue);
}

}  // namespace
}  // namespace host::services
