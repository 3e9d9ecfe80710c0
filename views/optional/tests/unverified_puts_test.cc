// What a qm run script cannot send to the value views: puts without
// verification and block puts. The location setup is made by
// fixtures/location_setup.qms through qm; the view is then driven through
// the runtime in this process.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/core/text.h"
#include "host/db/database.h"
#include "host/runtime/call_context.h"
#include "host/runtime/registry.h"
#include "host/runtime/links.h"
#include "host/runtime/runtime.h"
#include "host/services/in_memory_company_data.h"
#include "host/services/session.h"
#include "host/testing/company.h"
#include "host/testing/company_template.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"

namespace {

using host::Status;
using host::testing::Shell;
using host::testing::ShellQuote;

// QM0404's fields.
constexpr std::int32_t kBatchId = 1, kEntryNo = 2, kOptField = 3, kValue = 4, kType = 5,
                       kLength = 6, kValidate = 9;

// Makes a company with the qm program, then opens QM0404 on it in this process. Each test has its
// own directory, database, session and view, so messages and field values do not carry over to the
// next one; what is added to the process's registry does.
class UnverifiedPuts : public ::testing::Test {
 protected:
  void SetUp() override {
    ::unsetenv("QM_COMPANY");
    dir_ = std::make_unique<host::testing::TempDir>("qm-optional-puts");
    const std::string registry = (*dir_ / "doubles.registry").string();
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // qm process reads it.
    std::ofstream(registry) << QM_REGISTRY_LINES;
    const std::string company = host::testing::CompanyNameFor((*dir_ / "company.db").string());
    const std::string qm = ShellQuote(QM_PROGRAM);
    std::string error;
    ASSERT_EQ(host::testing::QmCreated(QM_PROGRAM)(company, &error), 0) << error;
    // The setup script runs in a process of its own, which has ended before this one opens the
    // same database.
    const auto run = Shell("QM_VIEW_REGISTRY=" + ShellQuote(registry) + " " + qm + " run " +
                           ShellQuote(QM_SETUP_SCRIPT) + " --company " + ShellQuote(company));
    ASSERT_EQ(run.exit, 0) << run.output;

    // The registry outlives a single fixture, so the static adds the shipped file once, however
    // many tests run.
    static const bool registered = [&] {
      return host::runtime::AddRegistryFile(QM_SHIP_REGISTRY, &error) == 0;
    }();
    ASSERT_TRUE(registered) << error;
    auto catalogue = std::make_shared<host::services::MessageCatalogue>();
    ASSERT_EQ(host::services::MessageCatalogue::LoadDirectory(QM_MESSAGES_DIR, catalogue.get(),
                                                              &error),
              0)
        << error;
    host::db::DatabaseOptions options;
    // The database goes away with its directory, so it need not survive a crash.
    options.durable = false;
    ASSERT_EQ(host::db::Database::Open(company, &db_, nullptr, options), 0);
    auto data = std::make_shared<host::services::InMemoryCompanyData>();
    host::services::CompanyProfile profile;
    profile.company_id = "SAMINC";
    profile.name = "Sample";
    profile.home_currency = "USD";
    ASSERT_EQ(data->SetProfile(profile), 0);
    ASSERT_EQ(data->AddUser({"ADMIN", "Administrator"}), 0);
    host::services::SessionOptions so;
    so.user_id = "ADMIN";
    so.date = host::core::Date{20240215};
    so.catalogue = catalogue;
    ASSERT_EQ(host::services::Session::Create(data, so, &session_), 0);
    // The order is fixed by the handles: the link takes the session, and the instance takes the
    // library, the session and the link.
    ASSERT_EQ(host::runtime::LinkOpen(session_->id(), db_.get(), &link_), 0);
    ASSERT_EQ(host::runtime::Load("QM0404", session_->id(), &library_), 0);
    host::runtime::InstanceHandle instance = 0;
    ASSERT_EQ(host::runtime::Open(library_, session_->id(), link_, &instance), 0);
    view_ = {library_, instance};
    // These are the leading key fields; the tests then put only OPTFIELD and the value.
    ASSERT_EQ(PutText(kBatchId, "000001", false), 0);
    ASSERT_EQ(PutText(kEntryNo, "00001", false), 0);
  }

  // Also runs when an ASSERT in SetUp stopped early, hence the checks for 0. The view goes before
  // its library and link, these before the session and the database, and the directory holding the
  // database file last.
  void TearDown() override {
    if (view_.instance != 0) host::runtime::Close(view_);
    if (library_ != 0) host::runtime::Release(library_);
    if (link_ != 0) host::runtime::LinkClose(link_);
    session_.reset();
    db_.reset();
    dir_.reset();
  }

  Status PutText(std::int32_t field, const std::string& text, bool verify) {
    QmRequest r{};
    r.operation = QM_OP_PUT;
    r.word2 = field;
    // The size is that of the text, not of the field: "COLOR" is sent as 5 bytes.
    r.word3 = static_cast<std::int32_t>(text.size());
    r.word4 = verify;
    r.ptr[0] = const_cast<char*>(text.data());
    return host::runtime::Run(view_, &r);
  }
  std::vector<std::uint8_t> Get(std::int32_t field, int size) {
    std::vector<std::uint8_t> out(size);
    QmRequest r{};
    r.operation = QM_OP_GET;
    r.word2 = field;
    r.word3 = size;
    r.ptr[0] = out.data();
    // EXPECT, because ASSERT cannot be used in a function that returns a value; after a failure
    // the caller still gets a buffer of the size it asked for.
    EXPECT_EQ(host::runtime::Run(view_, &r), 0);
    return out;
  }
  std::int16_t Get16(std::int32_t field) {
    std::int16_t v;
    // The vector from Get lives until the end of this statement, so its bytes are copied within
    // it.
    std::memcpy(&v, Get(field, 2).data(), 2);
    return v;
  }
  // Searches all the session's messages and clears none, so it cannot tell which call posted the
  // number.
  bool Posted(std::int32_t number) {
    for (const auto& e : session_->errors().messages())
      if (e.number == number) return true;
    return false;
  }

  std::unique_ptr<host::testing::TempDir> dir_;
  std::unique_ptr<host::db::Database> db_;
  std::unique_ptr<host::services::Session> session_;
  host::runtime::LinkHandle link_ = 0;
  host::runtime::LibraryHandle library_ = 0;
  QmViewHandle view_{0, 0};
};

// A text value is presented with the mask "%-<LENGTH>c" of its optional field
// (screens limit the input with it); a number shows no mask.
TEST_F(UnverifiedPuts, TextValuesArePresentedWithTheirFieldsLength) {
  auto mask_of = [&](std::int32_t field) {
    char mask[32] = {};
    QmRequest r{};
    r.operation = QM_OP_PRESENTATION;
    r.word2 = field;
    r.word3 = sizeof mask;
    r.ptr[0] = mask;
    const Status s = host::runtime::Run(view_, &r);
    // A failure comes back as text such as "status 1020", so that the failed comparison shows the
    // status.
    return s == 0 ? std::string(mask) : "status " + std::to_string(s);
  };
  constexpr std::int32_t kValIfText = 21;
  ASSERT_EQ(PutText(kOptField, "COLOR", false), 0);
  EXPECT_EQ(mask_of(kValue), "%-10c");
  EXPECT_EQ(mask_of(kValIfText), "%-10c");
  ASSERT_EQ(PutText(kOptField, "NOSUCH", false), 0);  // a free text of 60
  EXPECT_EQ(mask_of(kValue), "%-60c");
  ASSERT_EQ(PutText(kOptField, "QTY", false), 0);
  // The preceding free text had this mask; it must not remain once the field is a number.
  EXPECT_NE(mask_of(kValue), "%-60c");
}

// A code the location does not list: free text without verification, 39004
// and 1020 with it.
TEST_F(UnverifiedPuts, UnlistedCodeIsFreeTextOnlyWithoutVerification) {
  // COLOR comes first so that the 60 read further down is a visible change from its 10.
  ASSERT_EQ(PutText(kOptField, "COLOR", false), 0);
  EXPECT_EQ(Get16(kLength), 10);
  EXPECT_EQ(PutText(kOptField, "NOSUCH", false), 0);
  EXPECT_EQ(Get16(kType), 1);
  EXPECT_EQ(Get16(kLength), 60);
  EXPECT_EQ(Get16(kValidate), 0);
  EXPECT_EQ(PutText(kOptField, "OTHER", true), 1020);
  EXPECT_TRUE(Posted(39004));
}

// VALUE listed before OPTFIELD in a block is put after it, so it converts
// with the new field's type (a number of 2 decimals).
TEST_F(UnverifiedPuts, BlockPutConvertsTheValueWithTheNewFieldsType) {
  // The record starts with a text field; a value converted under that type would stay "2.5"
  // instead of becoming "2.50".
  ASSERT_EQ(PutText(kOptField, "COLOR", false), 0);
  // The values follow each other without gaps in the order of the field list: VALUE in bytes 0 to
  // 59, OPTFIELD in 60 to 71, both blank-padded.
  char block[60 + 12];
  std::memset(block, ' ', sizeof block);
  std::memcpy(block, "2.5", 3);
  std::memcpy(block + 60, "QTY", 3);
  const std::int32_t fields[] = {kValue, kOptField};
  const std::int32_t sizes[] = {60, 12};
  QmRequest r{};
  r.operation = QM_OP_BLK_PUT;
  r.word3 = 2;
  r.word4 = 0;
  r.ptr[0] = const_cast<std::int32_t*>(fields);
  r.ptr[1] = const_cast<std::int32_t*>(sizes);
  r.ptr[2] = block;
  ASSERT_EQ(host::runtime::Run(view_, &r), 0);
  EXPECT_EQ(Get16(kType), 6);
  EXPECT_EQ(host::core::TextGet(Get(kValue, 60).data(), 60), "2.50");
}

// The rules value views hand their runtime handle to a composed rules view
// (QM0051) when they initialise a record, into both of their two fields; a
// rules view they are not composed with gets nothing.
TEST_F(UnverifiedPuts, RulesValueViewsHandTheirHandleToTheComposedRule) {
  static const bool registered = [&] {
    const std::string registry = (*dir_ / "rules.registry").string();
    std::ofstream(registry) << "QM0051 QM QMOVTRUL " << QM_RULES_DOUBLE << "\n";
    return host::runtime::AddRegistryFile(registry) == 0;
  }();
  ASSERT_TRUE(registered);
  // Takes the request by value, so that a call can pass one built in place and the runtime still
  // gets an address.
  auto run = [](QmViewHandle view, QmRequest r) { return host::runtime::Run(view, &r); };
  auto open = [&](const char* roto_id, QmViewHandle* view) {
    ASSERT_EQ(host::runtime::Load(roto_id, session_->id(), &view->library), 0) << roto_id;
    // CREATE is sent while the handle's instance is still 0; the instance is opened after it.
    ASSERT_EQ(run(*view, {.operation = QM_OP_CREATE, .word3 = session_->id(), .word4 = link_}), 0);
    ASSERT_EQ(host::runtime::Open(view->library, session_->id(), link_, &view->instance), 0);
  };
  auto handle = [&](QmViewHandle view, std::int32_t field) {
    // Starting at -1 keeps a result that was not written from passing for the expected 0.
    std::int32_t h = -1;
    QmRequest r{.operation = QM_OP_GET, .word2 = field, .word3 = sizeof h};
    r.ptr[0] = &h;
    EXPECT_EQ(run(view, r), 0);
    return h;
  };
  struct Case {
    const char* roto_id;
    std::int32_t fields[2];
    std::int32_t others[2];
  } const cases[] = {{"QM0406", {65, 66}, {67, 68}}, {"QM0405", {67, 68}, {65, 66}}};
  for (const Case& c : cases) {
    // A new rule for each case, so that handles stored in the case before are not seen. Only
    // values is composed with it.
    QmViewHandle rule{}, values{}, alone{};
    open("QM0051", &rule);
    open(c.roto_id, &values);
    open(c.roto_id, &alone);
    // The count matches the single handle that ptr[0] of the compose request points to.
    ASSERT_EQ(host::runtime::SetComposeHandleCount(values, 1), 0);
    QmRequest compose{.operation = QM_OP_COMPOSE};
    compose.ptr[0] = &rule;
    ASSERT_EQ(run(values, compose), 0);
    // The view that is not composed initialises first, so the four zeros checked next show that it
    // handed nothing over; only then does values write its handle.
    ASSERT_EQ(run(alone, {.operation = QM_OP_INIT}), 0);
    for (std::int32_t f : {65, 66, 67, 68}) EXPECT_EQ(handle(rule, f), 0) << c.roto_id << f;
    ASSERT_EQ(run(values, {.operation = QM_OP_INIT}), 0);
    for (std::int32_t f : c.fields)
      EXPECT_EQ(handle(rule, f), static_cast<std::int32_t>(values.instance)) << c.roto_id << f;
    for (std::int32_t f : c.others) EXPECT_EQ(handle(rule, f), 0) << c.roto_id << f;
    // The rule is closed last, after the view composed with it.
    for (QmViewHandle v : {alone, values, rule}) host::runtime::CloseAndRelease(v);
  }
}

}  // namespace
