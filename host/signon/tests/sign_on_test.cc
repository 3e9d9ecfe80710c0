#include "host/signon/sign_on.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/db/company.h"
#include "host/db/stored_company_data.h"
#include "host/runtime/links.h"
#include "host/services/session.h"
#include "host/signon/company_setup.h"
#include "host/signon/messages_dir.h"
#include "host/testing/temp_dir.h"

namespace host::signon {
namespace {

namespace fs = std::filesystem;

class SignOnTest : public ::testing::Test {
 protected:

  std::string Path(const char* name = "company.db") const { return (dir_ / name).string(); }

  SignOnOptions Options(const std::string& path) const {
    SignOnOptions o;
    o.company = path;
    o.messages = QM_MESSAGES_DIR;
    o.durable = false;
    return o;
  }

  ::host::testing::TempDir dir_{"qm-signon"};
};

TEST_F(SignOnTest, NewCompanySignsOnAdminWithItsProfile) {
  CompanySetup setup;
  setup.name = "Sample Inc.";
  setup.currency = "CAD";
  ASSERT_EQ(NewCompany(Path(), setup), 0);

  std::unique_ptr<SignOn> on;
  std::string error;
  ASSERT_EQ(SignOn::Open(Options(Path()), &on, &error), 0) << error;
  services::Session& session = on->session();
  EXPECT_EQ(session.user_id(), "ADMIN");
  EXPECT_EQ(session.company_id(), "SAMINC");
  services::CompanyProfile profile;
  ASSERT_EQ(session.data().Profile(&profile), 0);
  EXPECT_EQ(profile.name, "Sample Inc.");
  EXPECT_EQ(profile.home_currency, "CAD");
  services::Currency currency;
  ASSERT_EQ(session.data().FindCurrency("CAD", &currency), 0);
  EXPECT_EQ(currency.decimals, 2);
  std::vector<services::Application> apps;
  ASSERT_EQ(session.data().Applications(&apps), 0);
  ASSERT_EQ(apps.size(), 1u);
  EXPECT_EQ(apps[0].code + apps[0].version, "QM67A");
  // Messages are formatted from the catalogue, not posted as bare numbers.
  EXPECT_EQ(session.errors().Format("QM", 714), "Batch Detail Optional Field Values");

  runtime::Link link;
  ASSERT_EQ(runtime::LinkFind(on->link(), &link), 0);
  EXPECT_EQ(link.session, session.id());
  EXPECT_EQ(link.database, &on->database());

  const std::int32_t id = session.id();
  const runtime::LinkHandle handle = on->link();
  on.reset();
  EXPECT_EQ(services::Session::Find(id), nullptr);
  EXPECT_EQ(runtime::LinkFind(handle, &link), runtime::kBadHandle);
}

TEST_F(SignOnTest, NewCompanyRefusesASetupAndCreatesNothing) {
  struct Case {
    const char* what;
    CompanySetup setup;
  } cases[] = {
      {"blank ID", {"", "", "USD", 2}},
      {"ID of 7", {"SAMINCX", "", "USD", 2}},
      {"name of 61", {"SAMINC", std::string(61, 'N'), "USD", 2}},
      {"currency of 4", {"SAMINC", "", "USDX", 2}},
      {"4 decimals", {"SAMINC", "", "USD", 4}},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(NewCompany(Path(), c.setup, &error), status::kInvalidValue) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_FALSE(fs::exists(Path())) << c.what;
  }
}

TEST_F(SignOnTest, NewCompanyLeavesWhatIsThereAlone) {
  { std::ofstream(Path()) << "notes"; }
  std::string error;
  EXPECT_EQ(NewCompany(Path(), {}, &error), status::kHostFailure);
  EXPECT_NE(error.find(Path()), std::string::npos) << error;
  std::ifstream in(Path());
  std::string content;
  std::getline(in, content);
  EXPECT_EQ(content, "notes");
}

TEST_F(SignOnTest, RefusesWhatCannotSignOn) {
  ASSERT_EQ(NewCompany(Path(), {}), 0);
  ASSERT_EQ(db::CreateCompany(Path("empty.db")), 0);
  struct Case {
    std::string company, user, messages;
    Status status;
    const char* says;
  } cases[] = {
      {Path("missing.db"), "ADMIN", QM_MESSAGES_DIR, status::kHostFailure, "missing.db"},
      {Path("empty.db"), "ADMIN", QM_MESSAGES_DIR, status::kNotFound, "no profile"},
      {Path(), "NOBODY", QM_MESSAGES_DIR, status::kNotFound, "'NOBODY' is not a user"},
      {Path(), "TOOLONGID", QM_MESSAGES_DIR, status::kInvalidValue, "TOOLONGID"},
      {Path(), "ADMIN", Path("nowhere"), status::kHostFailure, "message catalogue"},
  };
  for (const Case& c : cases) {
    SignOnOptions o = Options(c.company);
    o.user = c.user;
    o.messages = c.messages;
    std::unique_ptr<SignOn> on;
    std::string error;
    EXPECT_EQ(SignOn::Open(o, &on, &error), c.status) << c.says;
    EXPECT_EQ(on, nullptr);
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

TEST(DataDirectories, FromTheEnvironmentElseBesideTheProgram) {
  struct Case {
    const char* variable;
    Status (*find)(std::string*, std::string*);
    const char* built;  // the copy beside build/bin
  } cases[] = {{"QM_MESSAGES", FindMessagesDirectory, QM_MESSAGES_DIR},
               {"QM_RESOURCES", FindResourcesDirectory, QM_RESOURCES_DIR}};
  for (const Case& c : cases) {
    ::unsetenv(c.variable);
    std::string dir;
    ASSERT_EQ(c.find(&dir, nullptr), 0) << c.variable;
    EXPECT_TRUE(fs::equivalent(dir, c.built)) << dir;

    const std::string elsewhere = fs::temp_directory_path().string();
    ::setenv(c.variable, elsewhere.c_str(), 1);
    ASSERT_EQ(c.find(&dir, nullptr), 0) << c.variable;
    EXPECT_EQ(dir, elsewhere);
    ::setenv(c.variable, "/nonexistent/data", 1);
    std::string error;
    EXPECT_EQ(c.find(&dir, &error), status::kNotFound) << c.variable;
    EXPECT_NE(error.find("/nonexistent/data"), std::string::npos) << error;
    EXPECT_NE(error.find(c.variable), std::string::npos) << error;
    ::unsetenv(c.variable);
  }
}

}  // namespace
}  // namespace host::signon
