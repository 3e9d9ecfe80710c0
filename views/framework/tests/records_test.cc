// Record operations of the non-revisioned build: the round trip through the
// table, a duplicate insert, a missing key, transactions and Post.
#include <string>

#include "framework/operations.h"
#include "framework/routines.h"
#include "views/framework/handle_table.h"
#include "view_fixture.h"
#include "views/framework/instance_access.h"

namespace qm::framework::testing {
namespace {

// Tests reach the view in two ways. Handles from OpenView go through the runtime and show the
// statuses a caller sees, while OpenHere gives the Instance itself, for calling framework routines
// directly or touching a field's bytes.
class RecordsTest : public ViewTest {
 protected:
  // The test view opened in this process (not through the runtime), for
  // what only the framework's side can reach.
  Instance& OpenHere() {
    // Call this at most once per test: here_ holds a single handle, so a second open would
    // overwrite the one that TearDown closes.
    QmRequest r{};
    r.operation = QM_OP_OPEN;
    r.word3 = sid();
    r.word4 = link_;
    r.out_instance = &here_;
    EXPECT_EQ(Dispatch(tv::kLibrary, &r), 0);
    return *HandleFind(here_);
  }
  void TearDown() override {
    // Zero means OpenHere was not used. The close comes before the base TearDown because the
    // instance was opened on the fixture's session and link.
    if (here_ != 0) {
      QmRequest r{};
      r.operation = QM_OP_CLOSE;
      r.instance = here_;
      Dispatch(tv::kLibrary, &r);
    }
    ViewTest::TearDown();
  }
  std::int32_t Dirty(QmViewHandle v) {
    // Starts at -1 so that a request which answers 0 without writing the flag cannot pass for
    // clean (0) or dirty (1).
    std::int32_t dirty = -1;
    QmRequest r{};
    r.operation = QM_OP_DIRTY;
    r.ptr[0] = &dirty;
    EXPECT_EQ(Send(v, r), 0);
    return dirty;
  }
  std::uint32_t here_ = 0;
};

TEST_F(RecordsTest, InsertReadUpdateDelete) {
  const QmViewHandle v = OpenView();
  PutRecord(v, "COLOR", "RED");
  EXPECT_EQ(Dirty(v), 1);
  ASSERT_EQ(Do(v, QM_OP_INSERT), 0);
  EXPECT_EQ(Dirty(v), 0);
  ASSERT_EQ(Do(v, QM_OP_INIT), 0);
  EXPECT_EQ(GetText(v, tv::kOptField, 12), "");
  EXPECT_EQ(Get16(v, tv::kType), 1);  // the list's first value
  // The key is put again with a blank value, so the RED that follows can only have come from the
  // table.
  PutRecord(v, "COLOR", "");
  ASSERT_EQ(Do(v, QM_OP_READ), 0);
  EXPECT_EQ(GetText(v, tv::kValue, 60), "RED");
  ASSERT_EQ(PutText(v, tv::kValue, "GREEN"), 0);
  ASSERT_EQ(Do(v, QM_OP_UPDATE), 0);
  // Without this read GREEN would only be what the test put into the view. Had the update written
  // nothing, the read would bring RED back.
  ASSERT_EQ(Do(v, QM_OP_READ), 0);
  EXPECT_EQ(GetText(v, tv::kValue, 60), "GREEN");
  ASSERT_EQ(Do(v, QM_OP_DELETE), 0);
  EXPECT_EQ(Do(v, QM_OP_READ), 1020);
}

TEST_F(RecordsTest, InsertOfAnExistingKeyAnswersTheStoreAndStaysDirty) {
  const QmViewHandle v = OpenView();
  PutRecord(v, "COLOR", "RED");
  ASSERT_EQ(Do(v, QM_OP_INSERT), 0);
  // Same key with another value: the refused insert must leave both the dirty flag and BLUE in the
  // view, so the caller still has its record.
  PutRecord(v, "COLOR", "BLUE");
  EXPECT_EQ(Do(v, QM_OP_INSERT), host::db::kDuplicateKey);
  EXPECT_EQ(Dirty(v), 1);
  EXPECT_EQ(GetText(v, tv::kValue, 60), "BLUE");
}

// Inside the caller's transaction a failed write leaves nothing of itself
// and keeps the transaction's earlier writes: a write the store refuses
// (a key taken), and a write the store made that a listener then refuses
// (event 32 or 34), which must be taken back alone.
TEST_F(RecordsTest, AFailedWriteInATransactionLeavesItsEarlierWritesAndNothingOfItself) {
  enum class Step { kInsertTakenKey, kUpdateToTakenKey, kInsert, kUpdate, kDelete };
  struct Case {
    const char* name;
    Step step;
    std::int32_t refused_event;  // a listener refuses it; 0: no listener
    Status expected;
  };
  const Case cases[] = {
      {"insert of a taken key", Step::kInsertTakenKey, 0, host::db::kDuplicateKey},
      {"update onto a taken key", Step::kUpdateToTakenKey, 0, host::db::kDuplicateKey},
      {"insert a listener refuses", Step::kInsert, 32, 1000},
      {"update a listener refuses", Step::kUpdate, 32, 1000},
      {"delete a listener refuses", Step::kDelete, 34, 1000},
  };
  const QmViewHandle reader = OpenView();
  // Blanks the value before reading, so the text returned is the stored one. A failed read gives
  // its status instead, such as "status 1020" for a missing key.
  auto value_of = [&](const std::string& optfield) {
    PutRecord(reader, optfield, "");
    const Status s = Do(reader, QM_OP_READ);
    return s == 0 ? GetText(reader, tv::kValue, 60) : "status " + std::to_string(s);
  };
  // Stored before any transaction begins. Each case must leave it as "stored", which also lets the
  // next case start from the same row.
  PutRecord(reader, "STORED", "stored");
  ASSERT_EQ(Do(reader, QM_OP_INSERT), 0);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new key per case, EARLIER1 to EARLIER5, because each case commits its row and a repeated
    // key would make the next insert fail.
    const std::string earlier = "EARLIER" + std::to_string(++n);
    const QmViewHandle v = OpenView();
    ASSERT_EQ(db_->Begin(), 0);
    PutRecord(v, earlier, "earlier");
    ASSERT_EQ(Do(v, QM_OP_INSERT), 0);
    // The listener is attached only after the earlier insert; attached sooner, its refusal of
    // event 32 could hit that insert instead of the step under test.
    if (c.refused_event != 0) {
      Recorder& refusing = Listen(v);
      refusing.fail_event = c.refused_event;
      refusing.answer = 1000;
    }
    switch (c.step) {
      case Step::kInsertTakenKey:
        PutRecord(v, "STORED", "taken");
        EXPECT_EQ(Do(v, QM_OP_INSERT), c.expected);
        break;
      case Step::kInsert:
        PutRecord(v, "NEW", "refused");
        EXPECT_EQ(Do(v, QM_OP_INSERT), c.expected);
        break;
      case Step::kUpdateToTakenKey:
      case Step::kUpdate:
        PutRecord(v, "STORED", "");
        ASSERT_EQ(Do(v, QM_OP_READ), 0);
        // Moves STORED onto the key inserted earlier in this same transaction, so the store
        // refuses it. The plain update keeps its key, gets past the store and is refused by the
        // listener.
        if (c.step == Step::kUpdateToTakenKey) ASSERT_EQ(PutText(v, tv::kOptField, earlier), 0);
        ASSERT_EQ(PutText(v, tv::kValue, "changed"), 0);
        EXPECT_EQ(Do(v, QM_OP_UPDATE), c.expected);
        break;
      case Step::kDelete:
        PutRecord(v, "STORED", "");
        ASSERT_EQ(Do(v, QM_OP_READ), 0);
        EXPECT_EQ(Do(v, QM_OP_DELETE), c.expected);
        break;
    }
    // Committing, not rolling back, is what makes the check work: anything the failed write left
    // in the transaction would now be in the table.
    ASSERT_EQ(db_->Commit(), 0);
    EXPECT_EQ(value_of(earlier), "earlier");
    EXPECT_EQ(value_of("STORED"), "stored");
    EXPECT_EQ(value_of("NEW"), "status 1020");
  }
}

TEST_F(RecordsTest, ReadOfAMissingKeyIs119AtTheViewAnd1020ThroughTheRuntime) {
  const QmViewHandle v = OpenView();
  PutRecord(v, "NONE", "");
  EXPECT_EQ(Do(v, QM_OP_READ), 1020);
  EXPECT_TRUE(TakeMessages().empty());
  Instance& in = OpenHere();
  QmRequest r{};
  r.operation = QM_OP_READ;
  Call call{tv::kLibrary, r, &in};
  // Set to true first, so the false checked below shows that OpRead itself cleared it.
  Own(in).exists = true;
  EXPECT_EQ(OpRead(call), 119);
  EXPECT_FALSE(Own(in).exists);
}

TEST_F(RecordsTest, TransactionsNestTenDeep) {
  Instance& in = OpenHere();
  for (int i = 0; i < 10; ++i) ASSERT_EQ(TransactionBegin(in), 0) << i;
  // The eleventh begin is refused and not counted: ten commits then bring the depth back to zero,
  // where a rollback answers 227.
  EXPECT_EQ(TransactionBegin(in), 114);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(TransactionCommit(in), 0) << i;
  EXPECT_EQ(TransactionRollback(in), 227);
}

TEST_F(RecordsTest, PostWithoutRevisionsOnlyWarnsInTheTrace) {
  const QmViewHandle v = OpenView();
  // Drops what opening the view may have traced, since the lines are compared as a whole.
  trace_->Clear();
  EXPECT_EQ(Do(v, QM_OP_POST), 0);
  EXPECT_EQ(trace_->Lines(),
            std::vector<std::string>{
                "WARNING: qmfwtestPost is no longer supported on non-revisioned views."});
}

TEST_F(RecordsTest, RecordInitModesOutsideTheInitialisingOnesChangeNothing) {
  const QmViewHandle v = OpenView();
  ASSERT_EQ(PutText(v, tv::kValue, "KEPT"), 0);
  QmRequest r{};
  r.operation = QM_OP_RECORD_INIT_EX;
  r.word2 = 3;  // mode 2: initialises like Init
  EXPECT_EQ(Send(v, r), 0);
  EXPECT_EQ(GetText(v, tv::kValue, 60), "");
  Instance& in = OpenHere();
  // Writes the field's bytes directly, without a put. Only four bytes are copied, with no
  // terminator, so the check below reads exactly four.
  std::memcpy(in.FieldPtr(tv::kValue), "KEPT", 4);
  EXPECT_EQ(RecordInit(in, 0x18), 0);  // bits 0x30 = 0x10: nothing happens
  EXPECT_EQ(std::string(reinterpret_cast<char*>(in.FieldPtr(tv::kValue)), 4), "KEPT");
}

}  // namespace
}  // namespace qm::framework::testing
