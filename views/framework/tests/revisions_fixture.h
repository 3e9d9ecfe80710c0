// What the revision tests share: the revisioned test views (one and two
// levels) opened through the runtime beside the plain test view, a second
// session on the same company (another connection, as another user's
// process would have) that reads the table through the plain view, and one
// helper per record step.
//
// Records are named by OPTFIELD under parent key P1 (batch "000001", entry
// "00001", detail "0000000200") unless a test names another parent.
#pragma once

#include <string>
#include <vector>

#include "revisioned_view/revisioned_view.h"
#include "view_fixture.h"

namespace qm::framework::testing {

namespace rv = revisionedview;

inline const std::string kP1 = "000001000010000000200";  // the 21-byte parent key
inline const std::string kP2 = "000002000010000000400";

class RevisionsTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(host::runtime::Load(rv::kOneLevelRotoId, sid(), &one_level_), 0);
    ASSERT_EQ(host::runtime::Load(rv::kTwoLevelRotoId, sid(), &two_levels_), 0);
    OpenOtherSession();
  }

  void TearDown() override {
    host::runtime::Close(other_view_);
    host::runtime::Release(other_library_);
    host::runtime::LinkClose(other_link_);
    other_session_.reset();
    other_db_.reset();
    ViewTest::TearDown();  // closes the views of this session
    host::runtime::Release(one_level_);
    host::runtime::Release(two_levels_);
    for (host::runtime::LibraryHandle l : libraries_) host::runtime::Release(l);
  }

  // Another library, released after the test's views are closed.
  host::runtime::LibraryHandle LoadLibrary(const char* roto_id) {
    host::runtime::LibraryHandle library = 0;
    EXPECT_EQ(host::runtime::Load(roto_id, sid(), &library), 0);
    libraries_.push_back(library);
    return library;
  }

  // A revisioned view (OpenEx with `flags`); closed at the end of the test.
  QmViewHandle OpenRevisioned(int levels, std::int32_t flags = 0) {
    host::runtime::InstanceHandle instance = 0;
    host::runtime::OpenArgs args;
    args.flags = flags;
    const host::runtime::LibraryHandle library = levels == 2 ? two_levels_ : one_level_;
    EXPECT_EQ(host::runtime::OpenEx(library, sid(), link_, args, &instance), 0);
    open_.push_back({library, instance});
    return open_.back();
  }

  // The record `opt` under `parent` with `value` put into the view.
  void PutKey(QmViewHandle v, const std::string& opt, const std::string& parent = kP1) {
    ASSERT_EQ(PutText(v, tv::kBatchId, parent.substr(0, 6)), 0);
    ASSERT_EQ(PutText(v, tv::kEntryNo, parent.substr(6, 5)), 0);
    ASSERT_EQ(PutText(v, tv::kDetailNo, parent.substr(11, 10)), 0);
    ASSERT_EQ(PutText(v, tv::kOptField, opt), 0);
  }
  Status Insert(QmViewHandle v, const std::string& opt, const std::string& value,
                const std::string& parent = kP1) {
    EXPECT_EQ(Do(v, QM_OP_INIT), 0);
    PutKey(v, opt, parent);
    EXPECT_EQ(PutText(v, tv::kValue, value), 0);
    return Do(v, QM_OP_INSERT);
  }
  // Reads `opt` and gives its VALUE, or "status N" when the read fails.
  std::string ValueOf(QmViewHandle v, const std::string& opt, const std::string& parent = kP1) {
    PutKey(v, opt, parent);
    const Status s = Do(v, QM_OP_READ);
    return s == 0 ? GetText(v, tv::kValue, 60) : "status " + std::to_string(s);
  }
  std::int32_t Exists(QmViewHandle v, const std::string& opt) {
    PutKey(v, opt);
    std::int32_t found = -1;
    QmRequest r{};
    r.operation = QM_OP_EXISTS;
    r.ptr[0] = &found;
    EXPECT_EQ(Send(v, r), 0);
    return found;
  }
  // Browses the whole table and fetches to the end: "OPTFIELD=VALUE" each.
  std::vector<std::string> FetchAll(QmViewHandle v, bool ascending) {
    QmRequest b{};
    b.operation = QM_OP_BROWSE;
    b.word4 = ascending;
    EXPECT_EQ(Send(v, b), 0);
    std::vector<std::string> records;
    Status s;
    while ((s = Do(v, QM_OP_FETCH)) == 0 && records.size() < 100)
      records.push_back(GetText(v, tv::kOptField, 12) + "=" + GetText(v, tv::kValue, 60));
    EXPECT_EQ(s, host::status::kNoMoreRecords);
    return records;
  }
  // Operations that take a revision level in word 3.
  Status AtLevel(QmViewHandle v, std::int32_t operation, std::int32_t level) {
    QmRequest r{};
    r.operation = operation;
    r.word3 = level;
    return Send(v, r);
  }
  std::int32_t RevisionDirty(QmViewHandle v, std::int32_t level) {
    std::int32_t dirty = -1;
    QmRequest r{};
    r.operation = QM_OP_REVISION_DIRTY;
    r.word3 = level;
    r.ptr[0] = &dirty;
    EXPECT_EQ(Send(v, r), 0);
    return dirty;
  }
  // What the other session sees in the table.
  std::string StoredValueOf(const std::string& opt, const std::string& parent = kP1) {
    return ValueOf(other_view_, opt, parent);
  }

  // The trace lines of the revision event hook.
  std::vector<std::string> RevisionEvents() {
    std::vector<std::string> lines;
    for (const std::string& line : trace_->Lines())
      if (line.rfind("revision event", 0) == 0) lines.push_back(line);
    return lines;
  }

  host::runtime::LibraryHandle one_level_ = 0, two_levels_ = 0;
  std::vector<host::runtime::LibraryHandle> libraries_;

 private:
  void OpenOtherSession() {
    ASSERT_EQ(host::db::Database::Open(company_, &other_db_), 0);
    ASSERT_NO_FATAL_FAILURE(SignOn({"CLERK", "Clerk"}, nullptr, &other_session_));
    ASSERT_EQ(host::runtime::LinkOpen(other_session_->id(), other_db_.get(), &other_link_), 0);
    ASSERT_EQ(host::runtime::Load(tv::kRotoId, other_session_->id(), &other_library_), 0);
    host::runtime::InstanceHandle instance = 0;
    ASSERT_EQ(host::runtime::Open(other_library_, other_session_->id(), other_link_, &instance),
              0);
    other_view_ = {other_library_, instance};
  }

  std::unique_ptr<host::db::Database> other_db_;
  std::unique_ptr<host::services::Session> other_session_;
  host::runtime::LinkHandle other_link_ = 0;
  host::runtime::LibraryHandle other_library_ = 0;

 protected:
  QmViewHandle other_view_{0, 0};
};

}  // namespace qm::framework::testing
