// Bank security and options beyond what one view script run as ADMIN can
// show: the password verifier (what BANKPW keeps and how a typed password
// is checked against it), the rules of bank visibility and of the amount
// limits as tables, the row a bank security script leaves in the company
// database (read by SQL: the verifier, never the password), the
// options checks in the instance modes that switch them off, and a default
// bank hidden from a user (scripts run as ADMIN, then as CLERK).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "QMBNKSEC/layout.h"
#include "views/shared/bank_access.h"
#include "host/runtime/call_frames.h"  // host/runtime internal: a view's call frame
#include "framework/definition.h"
#include "host/db/database.h"
#include "host/db/query.h"
#include "host/runtime/subview_calls.h"
#include "host/services/password_verifier.h"
#include "host/testing/company.h"
#include "host/testing/shell.h"
#include "modules/sample/testing/company_copies.h"
#include "modules/sample/sample_company.h"

namespace qm::setup {
namespace {

using host::services::InVerifierForm;
using host::services::kVerifierSize;
using host::services::MakeVerifier;
using host::services::Verifier;
using host::services::VerifierBlank;
using host::services::VerifierMatches;

// Few iterations: these cases test the format and the comparison, not the
// cost of the hash.
constexpr std::uint32_t kFast = 1000;

Verifier Made(std::string_view password) {
  Verifier v{};
  EXPECT_TRUE(MakeVerifier(password, &v, kFast));
  return v;
}

TEST(PasswordVerifier, MatchesThePasswordInAnyCaseAndNothingElse) {
  const Verifier v = Made("Secret1");
  EXPECT_TRUE(InVerifierForm(v.data(), kVerifierSize));
  struct Case {
    std::string_view typed;
    bool matches;
  };
  for (const Case& c : {Case{"Secret1", true}, Case{"SECRET1", true}, Case{"secret1", true},
                        Case{"Secret1   ", true}, Case{std::string_view("Secret1\0\0", 9), true},
                        Case{"Secret", false}, Case{"Secret12", false}, Case{" Secret1", false},
                        Case{"", false}})
    EXPECT_EQ(VerifierMatches(v.data(), kVerifierSize, c.typed), c.matches) << c.typed;
}

TEST(PasswordVerifier, KeepsNoPasswordAndSaltsEachVerifier) {
  const Verifier a = Made("HUNTER22");
  const Verifier b = Made("HUNTER22");
  EXPECT_NE(a, b);
  const std::string bytes(a.begin(), a.end());
  EXPECT_EQ(bytes.find("HUNTER22"), std::string::npos);
  EXPECT_TRUE(VerifierMatches(b.data(), kVerifierSize, "hunter22"));
}

TEST(PasswordVerifier, ValuesNotInVerifierFormNeverMatch) {
  // A password older data kept in the clear, a damaged tag, a verifier cut
  // short and one whose iteration count is damaged.
  std::vector<std::uint8_t> clear(kVerifierSize, ' ');
  std::copy_n("SECRET", 6, clear.begin());
  EXPECT_FALSE(VerifierMatches(clear.data(), kVerifierSize, "SECRET"));
  Verifier tag = Made("SECRET");
  tag[1] = 'X';
  EXPECT_FALSE(VerifierMatches(tag.data(), kVerifierSize, "SECRET"));
  const Verifier whole = Made("SECRET");
  EXPECT_FALSE(VerifierMatches(whole.data(), kVerifierSize - 1, "SECRET"));
  Verifier count = whole;
  count[4] = count[5] = count[6] = count[7] = 0;
  EXPECT_FALSE(VerifierMatches(count.data(), kVerifierSize, "SECRET"));
}

TEST(PasswordVerifier, BlankIsAllBlanksOrAllZeros) {
  const std::vector<std::uint8_t> blanks(kVerifierSize, ' '), zeros(kVerifierSize, 0);
  std::vector<std::uint8_t> one = blanks;
  one[63] = 'A';
  EXPECT_TRUE(VerifierBlank(blanks.data(), kVerifierSize));
  EXPECT_TRUE(VerifierBlank(zeros.data(), kVerifierSize));
  EXPECT_FALSE(VerifierBlank(one.data(), kVerifierSize));
}

TEST(BankSecurityRules, WhoSeesABank) {
  struct Case {
    std::string_view user;
    bool security, uses_password, has_row, visible;
  };
  for (const Case& c : {
           Case{"CLERK", true, true, false, false},   // the one hidden case
           Case{"CLERK", true, true, true, true},     // a row opens it
           Case{"CLERK", true, false, false, true},   // no password: open to all
           Case{"CLERK", false, true, false, true},   // security off: open to all
           Case{"ADMIN", true, true, false, true},    // ADMIN sees every bank
           Case{"ADMIN   ", true, true, false, true}, // as the 8-character field holds it
           Case{"ADMINX", true, true, false, false},
       })
    EXPECT_EQ(BankVisible(c.user, c.security, c.uses_password, c.has_row), c.visible)
        << c.user << " " << c.security << c.uses_password << c.has_row;
}

TEST(BankSecurityRules, AmountLimitPairs) {
  struct Case {
    host::core::Int128 min, max;
    bool accepted;
  };
  // Unscaled amounts (3 decimals): 100000 is 100.000.
  for (const Case& c : {
           Case{100000, 50000, false}, Case{-100000, -50000, false}, Case{100000, -50000, false},
           Case{-50000, -100000, true}, Case{100000, 0, true}, Case{0, -5000, true},
           Case{-100000, 100000, true}, Case{50000, 100000, true}, Case{100500, 100500, true},
           Case{0, 0, true},
       })
    EXPECT_EQ(LimitsAccepted(c.min, c.max), c.accepted)
        << static_cast<long long>(c.min) << " " << static_cast<long long>(c.max);
}

// A sample company, for the cases below.
class SampleCompany : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::unsetenv("QM_COMPANY");
    ::unsetenv("QM_VIEW_REGISTRY");
  }
  host::testing::TestCompany company_{SampleCompanyCopy};
  const std::string db_ = company_.path();
  const std::string qm_ = host::testing::ShellQuote(QM_PROGRAM);
};

// Views opened in this process for one signed-on user; closed before the
// sign-on ends.
class Views {
 public:
  explicit Views(const host::testing::TestCompany& company) : session_(company.SignOn()) {}
  host::client::View& Open(std::string_view roto_id) {
    host::client::View& v = open_.emplace_back();
    EXPECT_TRUE(session_->client.Open(roto_id, &v).ok()) << roto_id;
    return v;
  }

 private:
  std::unique_ptr<host::testing::SignedOn> session_;
  std::deque<host::client::View> open_;
};

// The view's status; every put below must reach the view.
host::Status Sent(const host::client::Outcome& o) {
  EXPECT_TRUE(o.reached()) << o.refused;
  return o.status;
}

host::Status PutMode(host::client::View& v, std::int16_t mode) {
  return Sent(v.Put(std::to_string(framework::kFieldMode), std::to_string(mode), false));
}

host::Status PutDays(host::client::View& v, std::int32_t days) {
  return Sent(v.Put("12", std::to_string(days)));  // HISTDAYS, verified
}

host::Status PutText(host::client::View& v, std::int32_t field, std::string_view text) {
  return Sent(v.Put(std::to_string(field), text));
}

// The options checks are off in instance modes 3, 6 and 10 and back in 0.
TEST_F(SampleCompany, OptionsChecksAreOffInModes3_6And10) {
  Views views(company_);
  host::client::View& options = views.Open("QM0001");
  ASSERT_EQ(options.Run(QM_OP_INIT).status, 0);
  for (const std::int16_t mode : {3, 6, 10}) {
    ASSERT_EQ(PutMode(options, mode), 0);
    EXPECT_EQ(PutDays(options, 10000), 0) << mode;
    EXPECT_EQ(PutText(options, 1, "QM02"), 0) << mode;
    EXPECT_EQ(PutText(options, 4, "NOBANK"), 0) << mode;
  }
  ASSERT_EQ(PutMode(options, 0), 0);
  EXPECT_NE(PutDays(options, 10000), 0);
  EXPECT_NE(PutText(options, 1, "QM03"), 0);
}

// The options view refuses a default bank that the bank view hides from the
// user (37364), and accepts the one a security row opens to it.
TEST_F(SampleCompany, OptionsRefuseABankHiddenFromTheUser) {
  const std::string dir = QM_OPTIONS_USERS;
  const auto admin =
      host::testing::Shell(qm_ + " run " + host::testing::ShellQuote(dir + "/setup_admin.qms") +
                           " --company " + host::testing::ShellQuote(db_));
  ASSERT_EQ(admin.exit, 0) << admin.output;
  const auto clerk = host::testing::Shell(
      qm_ + " run " + host::testing::ShellQuote(dir + "/clerk_default_bank.qms") + " --company " +
      host::testing::ShellQuote(db_) + " --user CLERK");
  EXPECT_EQ(clerk.exit, 0) << clerk.output;
}

// A typed password checks against the row's verifier through the bank
// view's internal mode, inside a view's call only; a plain Get still answers
// blanks afterwards.
TEST_F(SampleCompany, TypedPasswordChecksAgainstTheRow) {
  namespace f = QMBNKSEC;
  Views views(company_);
  host::client::View& view = views.Open("QM0031");
  const QmViewHandle security = view.handle();
  ASSERT_EQ(SvInit(security), 0);
  ASSERT_EQ(PutText(view, f::BANKCODE, "TDBANK"), 0);
  ASSERT_EQ(PutText(view, f::USERID, "CLERK"), 0);
  ASSERT_EQ(SvPut(security, f::BANKPW, "Open Sesame", 11, 1), 0);
  ASSERT_EQ(SvInsert(security), 0);
  // Called from outside every view (as a script or screen would): mode 9008
  // hands out no verifier, so no password checks.
  EXPECT_FALSE(BankPasswordCheck(security, "TDBANK", "CLERK", "OPEN SESAME"));
  {
    // The routine is the views' own: it runs inside a view's runtime call,
    // which this frame stands for.
    host::runtime::CallScope in_a_view(QM_OP_PROCESS, 0, -1);
    EXPECT_TRUE(BankPasswordCheck(security, "TDBANK", "CLERK", "OPEN SESAME"));
    EXPECT_TRUE(BankPasswordCheck(security, "TDBANK", "CLERK", "open sesame"));
    EXPECT_FALSE(BankPasswordCheck(security, "TDBANK", "CLERK", "open"));
    EXPECT_FALSE(BankPasswordCheck(security, "TDBANK", "ADMIN", "OPEN SESAME"));
    EXPECT_FALSE(BankPasswordCheck(security, "USBANK", "CLERK", "OPEN SESAME"));
  }
  ASSERT_EQ(PutText(view, f::BANKCODE, "TDBANK"), 0);
  ASSERT_EQ(PutText(view, f::USERID, "CLERK"), 0);
  ASSERT_EQ(SvRead(security), 0);
  std::vector<std::uint8_t> got(kVerifierSize, 0);
  ASSERT_EQ(SvGet(security, f::BANKPW, got.data(), kVerifierSize), 0);
  EXPECT_TRUE(std::all_of(got.begin(), got.end(), [](std::uint8_t c) { return c == ' '; }));
  BankSecurityRow row;
  ASSERT_EQ(BankSecurityRead(security, "TDBANK", "CLERK", &row), 0);
  EXPECT_TRUE(row.found);
  ASSERT_EQ(BankSecurityRead(security, "TDBANK", "NOBODY", &row), 0);
  EXPECT_FALSE(row.found);
}

// The stored BANKPW of the one row bank_security_password.qms writes.
std::vector<std::uint8_t> StoredPassword(const std::string& db) {
  std::vector<std::uint8_t> out;
  std::unique_ptr<host::db::Database> h;
  host::db::QueryValue value;
  if (host::db::Database::Open(db, &h) == 0 &&
      host::db::QueryFirstValue(*h, R"(SELECT "BANKPW" FROM "QMBNKSEC")", {}, &value) == 0) {
    if (const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&value)) out = *bytes;
    if (const auto* text = std::get_if<std::string>(&value)) out.assign(text->begin(), text->end());
  }
  return out;
}

TEST_F(SampleCompany, StoresTheVerifierOfThePasswordPut) {
  const auto run = host::testing::Shell(qm_ + " run " + host::testing::ShellQuote(QM_SCRIPT) +
                                        " --company " + host::testing::ShellQuote(db_));
  ASSERT_EQ(run.exit, 0) << run.output;
  // The script puts "secret", shows that a Get answers blanks, then puts
  // the blanks back and updates the row: the verifier still stands.
  const std::vector<std::uint8_t> stored = StoredPassword(db_);
  ASSERT_EQ(stored.size(), static_cast<std::size_t>(kVerifierSize));
  const std::string bytes(stored.begin(), stored.end());
  EXPECT_EQ(bytes.find("secret"), std::string::npos);
  EXPECT_TRUE(VerifierMatches(stored.data(), kVerifierSize, "SECRET"));
  EXPECT_FALSE(VerifierMatches(stored.data(), kVerifierSize, "SECRETS"));
}

}  // namespace
}  // namespace qm::setup
