// Form location locks between users: the cheque, receipt and deposit screens
// of two signed-on sessions lock a form stock or a batch through QM0038's
// Process; the second session is refused while the first holds the name.
// Only the first 14 characters of RESTOLOCK count (the company ID takes the
// first 6 of the 20-character lock name).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "host/runtime/runtime.h"
#include "host/runtime/subview_calls.h"
#include "host/services/session.h"
#include "host/signon/sign_on.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"

namespace qm::setup {
namespace {

constexpr std::int32_t kProcessCmd = 14, kResToLock = 15, kBatchId = 16;

// One signed-on session with QM0038 open.
class Screen {
 public:
  explicit Screen(const std::string& company) {
    host::signon::SignOnOptions o;
    o.company = company;
    EXPECT_EQ(host::signon::SignOn::Open(o, &on_), 0);
    EXPECT_EQ(host::runtime::LoadAndOpen("QM0038", on_->session().id(), on_->link(), {}, &view_),
              0);
  }
  ~Screen() { host::runtime::CloseAndRelease(view_); }

  // Runs command `command` on the resource `name` (RESTOLOCK, or BATCHID for
  // commands 3 and 4).
  host::Status Run(std::int16_t command, std::string_view name) {
    const bool batch = command == 3 || command == 4;
    std::string padded(name);
    padded.resize(batch ? 6 : 20, ' ');
    EXPECT_EQ(SvPut(view_, batch ? kBatchId : kResToLock, padded.data(),
                               static_cast<std::int32_t>(padded.size()), 0),
              0);
    EXPECT_EQ(SvPut(view_, kProcessCmd, &command, sizeof command, 0), 0);
    return SvProcess(view_);
  }

 private:
  std::unique_ptr<host::signon::SignOn> on_;
  QmViewHandle view_{};
};

TEST(FormLocationLocks, OneSessionsLockIsRefusedToAnother) {
  host::testing::TempDir dir("qm-form-locks");
  const std::string company = (dir / "company.db").string();
  const auto made = host::testing::Shell(host::testing::ShellQuote(QM_PROGRAM) + " company create " +
                                         host::testing::ShellQuote(company) + " --sample");
  ASSERT_EQ(made.exit, 0) << made.output;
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

}  // namespace
}  // namespace qm::setup
