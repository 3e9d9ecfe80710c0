// Form location locks between users: the cheque, receipt and deposit screens
// of two signed-on sessions lock a form stock or a batch through QM0038's
// Process; the second session is refused while the first holds the name.
// Only the first 14 characters of RESTOLOCK count (the company ID takes the
// first 6 of the 20-character lock name).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "QMFORM/layout.h"
#include "host/db/stored_company_data.h"
#include "host/testing/company.h"
#include "modules/sample/testing/company_copies.h"
#include "modules/sample/sample_company.h"

namespace qm::setup {
namespace {

// One signed-on session with QM0038 open.
class Screen {
 public:
  explicit Screen(const host::testing::TestCompany& company) : session_(company.SignOn()) {
    EXPECT_TRUE(session_->client.Open("QM0038", &view_).ok());
  }

  // Runs command `command` on the resource `name` (RESTOLOCK, or BATCHID for
  // commands 3 and 4).
  host::Status Run(std::int16_t command, std::string_view name) {
    const bool batch = command == 3 || command == 4;
    EXPECT_TRUE(
        view_.Put(std::to_string(batch ? QMFORM::BATCHID : QMFORM::RESTOLOCK), name, false).ok());
    EXPECT_TRUE(view_.Put(std::to_string(QMFORM::PROCESSCMD), std::to_string(command), false).ok());
    return view_.Run(QM_OP_PROCESS).status;
  }

 private:
  std::unique_ptr<host::testing::SignedOn> session_;
  host::client::View view_;  // closed before the sign-on ends
};

TEST(FormLocationLocks, OneSessionsLockIsRefusedToAnother) {
  ::unsetenv("QM_VIEW_REGISTRY");
  const host::testing::TestCompany company(SampleCompanyCopy);
  Screen first(company), second(company);
  struct Step {
    Screen* screen;
    std::int16_t command;
    std::string_view name;
    host::Status expected;
  } const steps[] = {
      {&first, 1, "CHQMAIN", 0},
      {&second, 1, "CHQMAIN", 1000},
      {&second, 1, "RCTMAIN", 0},            // another stock is free
      {&first, 2, "CHQMAIN", 0},
      {&second, 1, "CHQMAIN", 0},            // free again once released
      {&first, 2, "NOTHELD", 0},             // releasing what nobody holds answers 0
      {&first, 1, "CHQLOCATION-AB", 0},      // 14 characters count ...
      {&second, 1, "CHQLOCATION-ABCDEF", 1000},  // ... the rest do not
      {&first, 3, "000007", 0},
      {&second, 3, "000007", 1000},
      {&first, 4, "000007", 0},
      {&second, 3, "000007", 0},
  };
  for (const Step& s : steps)
    EXPECT_EQ(s.screen->Run(s.command, s.name), s.expected)
        << (s.screen == &first ? "first " : "second ") << s.command << " " << s.name;
}

// The next number is typed only with the right "QMEDITNO": a put of NEXTNO
// from a user without it is refused whatever client sends it, and the
// number stays as stored.
TEST(FormLocationNumbers, TheNextNumberNeedsItsRight) {
  ::unsetenv("QM_VIEW_REGISTRY");
  const host::testing::TestCompany company(SampleCompanyCopy);
  {
    std::unique_ptr<host::db::StoredCompanyData> data;
    ASSERT_EQ(host::db::StoredCompanyData::Open(company.path(), &data), 0);
    ASSERT_EQ(data->SetRight("CLERK", "QMEDITNO", false), 0);
  }
  {
    auto on = company.SignOn("ADMIN");
    host::client::View v;
    ASSERT_TRUE(on->client.Open("QM0038", &v).ok());
    ASSERT_TRUE(v.Run(QM_OP_INIT).ok() && v.Put("BANKCODE", "TDBANK").ok() &&
                v.Put("RECORDTYPE", "C").ok() && v.Put("UNIQUIFIER", "1").ok() &&
                v.Put("LOCATION", "MAIN").ok() && v.Put("NEXTNO", "1001").ok() &&
                v.Run(QM_OP_INSERT).ok());
    v.Close();
  }
  const auto put_next = [&](const std::string& user, const char* next, std::string* stored) {
    auto on = company.SignOn(user);
    host::client::View v;
    EXPECT_TRUE(on->client.Open("QM0038", &v).ok());
    EXPECT_TRUE(v.Put("BANKCODE", "TDBANK").ok() && v.Put("RECORDTYPE", "C").ok() &&
                v.Put("UNIQUIFIER", "1").ok() && v.Run(QM_OP_READ).ok());
    const host::Status put = v.Put("NEXTNO", next).status;
    if (put == 0) {
      EXPECT_TRUE(v.Run(QM_OP_UPDATE).ok());
    }
    EXPECT_TRUE(v.Run(QM_OP_READ).ok());
    v.Get("NEXTNO", stored);
    v.Close();
    return put;
  };
  std::string stored;
  EXPECT_NE(put_next("CLERK", "5000", &stored), 0);
  EXPECT_EQ(stored, "1001");
  {
    std::unique_ptr<host::db::StoredCompanyData> data;
    ASSERT_EQ(host::db::StoredCompanyData::Open(company.path(), &data), 0);
    ASSERT_EQ(data->SetRight("CLERK", "QMEDITNO", true), 0);
  }
  EXPECT_EQ(put_next("CLERK", "5000", &stored), 0);
  EXPECT_EQ(stored, "5000");
  EXPECT_EQ(put_next("ADMIN", "1001", &stored), 0);
  EXPECT_EQ(stored, "1001");
}

}  // namespace
}  // namespace qm::setup
