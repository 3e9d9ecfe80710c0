// What the framework's tests share: a fresh company database with the test
// view's table, a signed-on session with its own trace, a database link, and
// requests sent to the test view either through the runtime (as every
// caller sends them) or straight to the framework compiled into this test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/view_library.h"
#include "host/core/text.h"
#include "host/db/company.h"
#include "host/db/database.h"
#include "host/runtime/runtime.h"
#include "host/services/in_memory_company_data.h"
#include "host/services/session.h"
#include "host/testing/company.h"
#include "host/testing/temp_dir.h"
#include "listener_recorder.h"
#include "test_view/test_view.h"

namespace qm::framework::testing {

using host::Status;
namespace tv = testview;

class ViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    ASSERT_EQ(host::runtime::AddRegistryFile(QM_TEST_REGISTRY, &error), 0) << error;
    auto catalogue = std::make_shared<host::services::MessageCatalogue>();
    ASSERT_EQ(host::services::MessageCatalogue::LoadDirectory(QM_MESSAGES_DIR, catalogue.get(),
                                                              &error),
              0)
        << error;
    catalogue_ = catalogue;
  }

  void SetUp() override {
    dir_ = std::make_unique<::host::testing::TempDir>("qmfw");
    // On a server run, a database of the test server (host/testing/company.h).
    company_ = host::testing::CompanyNameFor((*dir_ / "company.db").string());
    ASSERT_EQ(host::db::CreateCompany(company_), 0);
    host::db::DatabaseOptions options;
    options.durable = false;
    ASSERT_EQ(host::db::Database::Open(company_, &db_, nullptr, options), 0);
    ASSERT_NO_FATAL_FAILURE(SignOn({"ADMIN", "Administrator"}, trace_, &session_));
    ASSERT_EQ(host::runtime::LinkOpen(session_->id(), db_.get(), &link_), 0);
    ASSERT_EQ(host::runtime::Load(tv::kRotoId, session_->id(), &library_), 0)
        << ::testing::PrintToString(trace_->Lines());
    CreateTable();
  }

  void TearDown() override {
    for (QmViewHandle v : open_) host::runtime::Close(v);
    host::runtime::Release(library_);
    host::runtime::LinkClose(link_);
    session_.reset();
    db_.reset();
    dir_.reset();
  }

  std::int32_t sid() const { return session_->id(); }

  // A session of `user` on a company of its own, dated 2024-02-15, tracing
  // into `trace` (null: the process sink).
  void SignOn(const host::services::User& user, std::shared_ptr<host::services::TraceSink> trace,
              std::unique_ptr<host::services::Session>* out) {
    auto data = std::make_shared<host::services::InMemoryCompanyData>();
    host::services::CompanyProfile profile;
    profile.company_id = "SAMLTD";
    profile.name = "Sample";
    profile.home_currency = "CAD";
    ASSERT_EQ(data->SetProfile(profile), 0);
    ASSERT_EQ(data->AddUser(user), 0);
    host::services::SessionOptions so;
    so.user_id = user.id;
    so.date = host::core::Date{20240215};
    so.trace = std::move(trace);
    so.catalogue = catalogue_;
    ASSERT_EQ(host::services::Session::Create(data, so, out), 0);
  }

  // Creates the view's table (Create, operation 28).
  void CreateTable() {
    QmRequest r{};
    r.operation = QM_OP_CREATE;
    r.word3 = sid();
    r.word4 = link_;
    ASSERT_EQ(host::runtime::Run({library_, 0}, &r), 0);
  }

  // Opens the test view through the runtime; closed at the end of the test.
  QmViewHandle OpenView() {
    host::runtime::InstanceHandle instance = 0;
    EXPECT_EQ(host::runtime::Open(library_, sid(), link_, &instance), 0);
    open_.push_back({library_, instance});
    session_->errors().Clear();
    return open_.back();
  }

  // A listener registered with the view; it lives as long as the test's
  // views, which notify it when they close.
  Recorder& Listen(QmViewHandle v) {
    Recorder& r = recorders_.emplace_back();
    EXPECT_EQ(Send(v, r.Notify()), 0);
    return r;
  }

  // One request through the runtime.
  Status Send(QmViewHandle view, QmRequest r) { return host::runtime::Run(view, &r); }

  Status Put(QmViewHandle v, std::int32_t field, const void* value, std::int32_t size,
             bool verify = false) {
    QmRequest r{};
    r.operation = QM_OP_PUT;
    r.word2 = field;
    r.word3 = size;
    r.word4 = verify;
    r.ptr[0] = const_cast<void*>(value);
    return Send(v, r);
  }
  Status PutText(QmViewHandle v, std::int32_t field, const std::string& text, bool verify = false) {
    return Put(v, field, text.data(), static_cast<std::int32_t>(text.size()), verify);
  }
  Status Put16(QmViewHandle v, std::int32_t field, std::int16_t value, bool verify = false) {
    return Put(v, field, &value, sizeof value, verify);
  }
  Status Get(QmViewHandle v, std::int32_t field, void* buffer, std::int32_t size) {
    QmRequest r{};
    r.operation = QM_OP_GET;
    r.word2 = field;
    r.word3 = size;
    r.ptr[0] = buffer;
    return Send(v, r);
  }
  std::string GetText(QmViewHandle v, std::int32_t field, int size) {
    std::vector<std::uint8_t> buffer(size);
    EXPECT_EQ(Get(v, field, buffer.data(), size), 0);
    return host::core::TextGet(buffer.data(), size);
  }
  std::int16_t Get16(QmViewHandle v, std::int32_t field) {
    std::int16_t value = 0;
    EXPECT_EQ(Get(v, field, &value, sizeof value), 0);
    return value;
  }
  // An operation that takes nothing but the instance (Init, Read, Insert ...).
  Status Do(QmViewHandle v, std::int32_t operation) {
    QmRequest r{};
    r.operation = operation;
    return Send(v, r);
  }
  // Puts a record's key and value.
  void PutRecord(QmViewHandle v, const std::string& optfield, const std::string& value) {
    ASSERT_EQ(PutText(v, tv::kBatchId, "000001"), 0);
    ASSERT_EQ(PutText(v, tv::kEntryNo, "00001"), 0);
    ASSERT_EQ(PutText(v, tv::kDetailNo, "0000000200"), 0);
    ASSERT_EQ(PutText(v, tv::kOptField, optfield), 0);
    ASSERT_EQ(PutText(v, tv::kValue, value), 0);
  }

  // The message numbers the session's error list holds, and clears it.
  std::vector<std::int32_t> TakeMessages() {
    std::vector<std::int32_t> numbers;
    for (const auto& m : session_->errors().messages()) numbers.push_back(m.number);
    session_->errors().Clear();
    return numbers;
  }

  static inline std::shared_ptr<const host::services::MessageCatalogue> catalogue_;
  std::unique_ptr<::host::testing::TempDir> dir_;
  std::string company_;  // the company's path or URI
  std::unique_ptr<host::db::Database> db_;
  std::shared_ptr<host::services::MemoryTraceSink> trace_ =
      std::make_shared<host::services::MemoryTraceSink>();
  std::unique_ptr<host::services::Session> session_;
  host::runtime::LinkHandle link_ = 0;
  host::runtime::LibraryHandle library_ = 0;
  std::deque<Recorder> recorders_;  // declared before open_: outlives the views
  std::vector<QmViewHandle> open_;
};

}  // namespace qm::framework::testing
