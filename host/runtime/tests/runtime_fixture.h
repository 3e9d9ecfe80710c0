// What the runtime's tests share: the test registry, a signed-on session
// with its own trace, and the echo view's controls.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/runtime/runtime.h"
#include "host/services/in_memory_company_data.h"
#include "host/services/session.h"
#include "views/echo_view.h"

namespace host::runtime::testing {

// Builds the smallest company a session can be created on here: one profile and one user. The
// checks are EXPECT because gtest's ASSERT needs a function that returns void. Without a trace
// argument the session gets a null sink.
inline std::unique_ptr<services::Session> SignOn(
    std::shared_ptr<services::MemoryTraceSink> trace = nullptr) {
  auto data = std::make_shared<services::InMemoryCompanyData>();
  services::CompanyProfile profile;
  profile.company_id = "TESTCO";
  profile.name = "Test Company";
  profile.home_currency = "CAD";
  EXPECT_EQ(data->SetProfile(profile), status::kOk);
  EXPECT_EQ(data->AddUser({"ADMIN", "Administrator"}), status::kOk);
  services::SessionOptions options;
  options.user_id = "ADMIN";
  options.date = core::Date{20240215};
  options.trace = std::move(trace);
  std::unique_ptr<services::Session> session;
  EXPECT_EQ(services::Session::Create(data, options, &session), status::kOk);
  return session;
}

// A session and one loaded echo library; the echo view answers 0 and its
// log is empty at the start of each test.
class RuntimeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    ASSERT_EQ(AddRegistryFile(QM_TEST_REGISTRY, &error), status::kOk) << error;
  }

  // The order matters: the library must be loaded before Describe can give its path, and the path
  // is needed to reach the controls. If a step fails, the later members stay null, which TearDown
  // allows for.
  void SetUp() override {
    session_ = SignOn(trace_);
    ASSERT_EQ(Load("ZZ0001", session_->id(), &echo_), status::kOk)
        << ::testing::PrintToString(trace_->Lines());
    RegistryEntry entry;
    ASSERT_EQ(Describe(echo_, nullptr, &entry), status::kOk);
    // RTLD_NOLOAD only finds an image that is already loaded, so the controls act on the same
    // globals the runtime's calls reach.
    dl_ = dlopen(entry.path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(dl_, nullptr);
    answer_ = reinterpret_cast<EchoAnswerFn>(dlsym(dl_, "EchoAnswer"));
    take_log_ = reinterpret_cast<EchoTakeLogFn>(dlsym(dl_, "EchoTakeLog"));
    ASSERT_NE(answer_, nullptr);
    ASSERT_NE(take_log_, nullptr);
    // The library's answer and log are globals that may outlive a test, so both are cleared here.
    answer_(0, 0);
    TakeLog();
  }

  void TearDown() override {
    // This must come before dlclose, because the pointer leads into the library; it is null if
    // SetUp stopped early.
    if (answer_) answer_(0, 0);
    Release(echo_);
    if (dl_) dlclose(dl_);
  }

  std::int32_t sid() const { return session_->id(); }

  // The view answers how many records it had, not how many it copied, so the log is meant to stay
  // within 64 between two calls.
  std::vector<EchoRecord> TakeLog() {
    std::vector<EchoRecord> records(64);
    records.resize(take_log_(records.data(), static_cast<int>(records.size())));
    return records;
  }

  ViewHandle OpenEcho() {
    InstanceHandle instance = 0;
    EXPECT_EQ(Open(echo_, sid(), 7, &instance), status::kOk);
    // Drops the record of the open itself, so a test sees only the requests it sends.
    TakeLog();
    return {echo_, instance};
  }

  std::shared_ptr<services::MemoryTraceSink> trace_ =
      std::make_shared<services::MemoryTraceSink>();
  std::unique_ptr<services::Session> session_;
  LibraryHandle echo_ = 0;
  void* dl_ = nullptr;
  EchoAnswerFn answer_ = nullptr;
  EchoTakeLogFn take_log_ = nullptr;
};

}  // namespace host::runtime::testing
