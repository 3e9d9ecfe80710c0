// The one-call wrappers against the echo test view, through the runtime.
#include "host/runtime/subview_calls.h"

#include <functional>

#include "runtime_fixture.h"

namespace {

using host::Status;

using host::runtime::testing::RuntimeTest;

class SubviewCallsTest : public RuntimeTest {};

// Distinct addresses that stand for each pointer word.
char b5, b6, b7, b8;
// For the operations in the table the echo view only records these pointers and never reads or
// writes through them, so one byte behind each is enough.
void* const P5 = &b5;
void* const P6 = &b6;
void* const P7 = &b7;
void* const P8 = &b8;

// Only its address matters: the echo view logs the pointer and does not call it.
std::int16_t Listener(void*, std::int32_t, std::int32_t, std::intptr_t, std::intptr_t, void*,
                      void*) {
  return 0;
}

// Runs each wrapper in the table once and compares the request the echo view logged with the words
// expected. One instance serves all rows, because the view drops an instance only on close; even
// the Delete and Drop rows leave it open. Open, Close, Get and the general request are not in the
// table and are covered by the tests below.
TEST_F(SubviewCallsTest, EachWrapperSendsItsOperationAndWords) {
  QmViewHandle view = OpenEcho();
  const void* fn = reinterpret_cast<const void*>(&Listener);
  // Pointers a row leaves out are null by aggregate initialization, so the comparison also proves
  // that a wrapper sends nothing in pointer words it does not use.
  struct Case {
    const char* name;
    std::function<Status()> call;
    std::int32_t operation, word2, word3, word4;
    const void* ptr[4];
  };
  const char* filter = "A = 1";
  // After the call, a row gives the operation, words 2 to 4 and the pointers. Arguments do not
  // always travel in the order of the call, which is what the rows pin down. SvPut(view, 4, P5, 6,
  // 1) sends 4, 6 and 1 in words 2, 3 and 4, but SvFilterSelect(view, 1, filter, 3) sends its last
  // argument, 3, in word 2 and the 1 in word 3. A new wrapper needs a row here with values that
  // differ from each other, or a swap would go unnoticed.
  const Case cases[] = {
      {"ComposeInfo", [&] { return SvComposeInfo(view, P5, P6); }, 2, 0, 0, 0, {P5, P6}},
      {"Compose", [&] { return SvCompose(view, static_cast<QmViewHandle*>(P5)); }, 3, 0, 0, 0, {P5}},
      {"FieldCount", [&] { return SvFieldCount(view, P5); }, 4, 0, 0, 0, {P5}},
      {"FieldByIndex", [&] { return SvFieldByIndex(view, 3, P5, P6); }, 5, 0, 3, 0, {P5, P6}},
      {"FieldAttribs", [&] { return SvFieldAttribs(view, 4, P5); }, 6, 4, 0, 0, {P5}},
      {"FieldInfo", [&] { return SvFieldInfo(view, 4, P5); }, 7, 4, 0, 0, {P5}},
      {"Put", [&] { return SvPut(view, 4, P5, 6, 1); }, 9, 4, 6, 1, {P5}},
      {"Verify", [&] { return SvVerify(view); }, 10, 0, 0, 0, {}},
      {"Exists", [&] { return SvExists(view, P5); }, 11, 0, 0, 0, {P5}},
      {"Dirty", [&] { return SvDirty(view, P5); }, 12, 0, 0, 0, {P5}},
      {"Init", [&] { return SvInit(view); }, 13, 0, 0, 0, {}},
      {"Read", [&] { return SvRead(view); }, 14, 0, 0, 0, {}},
      {"Insert", [&] { return SvInsert(view); }, 15, 0, 0, 0, {}},
      {"Update", [&] { return SvUpdate(view); }, 16, 0, 0, 0, {}},
      {"Delete", [&] { return SvDelete(view); }, 17, 0, 0, 0, {}},
      {"Browse", [&] { return SvBrowse(view, filter, 1); }, 18, 0, 0, 1, {filter}},
      {"Fetch", [&] { return SvFetch(view); }, 19, 0, 0, 0, {}},
      {"Capabilities", [&] { return SvCapabilities(view, 5, 6, P5); }, 20, 0, 5, 6, {P5}},
      {"Order", [&] { return SvOrder(view, 2); }, 21, 0, 2, 0, {}},
      {"KeyCount", [&] { return SvKeyCount(view, P5); }, 22, 0, 0, 0, {P5}},
      {"KeyInfo", [&] { return SvKeyInfo(view, 1, P5, P6, P7); }, 23, 0, 1, 0, {P5, P6, P7}},
      {"FieldName", [&] { return SvFieldName(view, 4, P5, P6); }, 24, 4, 0, 0, {P5, P6}},
      {"Post", [&] { return SvPost(view); }, 25, 0, 0, 0, {}},
      {"Cancel", [&] { return SvCancel(view); }, 26, 0, 0, 0, {}},
      {"Presentation", [&] { return SvPresentation(view, 4, P5, P6, P7, P8, 60); }, 27, 4, 60, 0,
       {P5, P6, P7, P8}},
      {"Create", [&] { return SvCreate(view, 11, 12); }, 28, 0, 11, 12, {}},
      {"BlkGet", [&] { return SvBlkGet(view, 3, P5, P6, P7); }, 29, 0, 3, 0, {P5, P6, P7}},
      {"BlkPut", [&] { return SvBlkPut(view, 3, P5, P6, P7, 1); }, 30, 0, 3, 1, {P5, P6, P7}},
      {"Process", [&] { return SvProcess(view); }, 31, 0, 0, 0, {}},
      {"Drop", [&] { return SvDrop(view, 11, 12); }, 32, 0, 11, 12, {}},
      {"FetchLock", [&] { return SvFetchLock(view); }, 33, 0, 0, 0, {}},
      {"ReadLock", [&] { return SvReadLock(view); }, 34, 0, 0, 0, {}},
      {"Unlock", [&] { return SvUnlock(view); }, 35, 0, 0, 0, {}},
      {"Notify", [&] { return SvNotify(view, &Listener, P6, 1); }, -10001, 1, 0, 0, {fn, P6}},
      {"Permissions", [&] { return SvPermissions(view, P5); }, -10002, 0, 0, 0, {P5}},
      {"IdList", [&] { return SvIdList(view, 1, P5, P6); }, -10003, 1, 0, 0, {P5, P6}},
      {"FilterDelete", [&] { return SvFilterDelete(view, filter, 2); }, -10050, 2, 0, 0,
       {filter}},
      {"FilterFetch", [&] { return SvFilterFetch(view, 1); }, -10051, 1, 0, 0, {}},
      {"FilterSelect", [&] { return SvFilterSelect(view, 1, filter, 3); }, -10052, 3, 1, 0,
       {filter}},
      {"FilterCount", [&] { return SvFilterCount(view, filter, 2, P6); }, -10053, 2, 0, 0,
       {filter, P6}},
      {"RevisionCancel", [&] { return SvRevisionCancel(view, 1); }, -10100, 0, 1, 0, {}},
      {"RevisionPost", [&] { return SvRevisionPost(view, 1); }, -10101, 0, 1, 0, {}},
      {"RevisionDirty", [&] { return SvRevisionDirty(view, 1, P5); }, -10103, 0, 1, 0, {P5}},
      {"RevisionList", [&] { return SvRevisionList(view, P5, P6, 3, 2); }, -10104, 2, 3, 0,
       {P5, P6}},
      {"DeleteAll", [&] { return SvDeleteAll(view); }, -10150, 0, 0, 0, {}},
      {"RecordClear", [&] { return SvRecordClear(view); }, -10200, 0, 0, 0, {}},
      {"RecordInitEx", [&] { return SvRecordInitEx(view, 2); }, -10201, 2, 0, 0, {}},
      {"FieldDescription", [&] { return SvFieldDescription(view, 4, P5, P6, 60); }, -10250, 4, 60,
       0, {P5, P6}},
      {"FieldExists", [&] { return SvFieldExists(view, 4, P5); }, -10251, 4, 0, 0, {P5}},
  };
  for (const Case& c : cases) {
    // The status is set for this row's operation only. A wrapper that sent another operation would
    // get 0 back and fail the next check, before the log is even looked at. -20 is used because
    // RequestComplete passes it through unchanged, unlike 119 or 121.
    answer_(c.operation, -20);
    EXPECT_EQ(c.call(), -20) << c.name;  // the view's status comes back as it was
    std::vector<EchoRecord> log = TakeLog();
    // Exactly one record shows that the wrapper makes a single request; the ASSERT also protects
    // the access to log[0].
    ASSERT_EQ(log.size(), 1u) << c.name;
    const EchoRecord& r = log[0];
    EXPECT_EQ(r.operation, c.operation) << c.name;
    EXPECT_EQ(r.word2, c.word2) << c.name;
    EXPECT_EQ(r.word3, c.word3) << c.name;
    EXPECT_EQ(r.word4, c.word4) << c.name;
    // The pointers are reported as words 5 to 8, so a mismatch in ptr[2] reads as word 7.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(r.ptr[i], c.ptr[i]) << c.name << " word " << 5 + i;
  }
  answer_(0, 0);
  EXPECT_EQ(SvClose(view), 0);
}

// Follows the handle pair through its life: the caller supplies the library, a successful open
// fills in the instance, and after the close that pair is refused.
TEST_F(SubviewCallsTest, OpenFillsThePairAndCloseSpendsIt) {
  QmViewHandle view{echo_, 0};
  ASSERT_EQ(SvOpen(&view, sid(), 3), 0);
  ASSERT_NE(view.instance, 0u);
  QmViewHandle ex{echo_, 0};
  const char data[] = "tail";
  // The length 4 leaves out the terminating zero of data, so the view stores exactly the four
  // letters.
  ASSERT_EQ(SvOpenEx(&ex, nullptr, sid(), 3, 0x80, data, 4), 0);
  char got[4] = {};
  EXPECT_EQ(SvGet(ex, kEchoTail, got, sizeof got), 0);
  // Get copies raw bytes without a terminator, so the string is built with an explicit length.
  EXPECT_EQ(std::string(got, 4), "tail");

  EXPECT_EQ(SvClose(view), 0);
  // The refusal is the runtime's kBadHandle, not the 1000 the echo view itself gives for an
  // instance it does not know.
  EXPECT_EQ(SvRead(view), host::runtime::kBadHandle);
  EXPECT_EQ(SvOpen(nullptr, sid(), 3), host::status::kInvalidValue);

  // 1000 counts as an error in the echo view, so it creates no instance and writes no number; the
  // pair must still hold 0 afterwards.
  answer_(QM_OP_OPEN, 1000);
  QmViewHandle refused{echo_, 0};
  EXPECT_EQ(SvOpen(&refused, sid(), 3), 1000);
  EXPECT_EQ(refused.instance, 0u);
  answer_(0, 0);
  EXPECT_EQ(SvClose(ex), 0);
}

TEST_F(SubviewCallsTest, RequestPassesAnyOperationWithTheWordsGiven) {
  QmViewHandle view = OpenEcho();
  // Value initialization zeroes the whole request, so only the words set below carry anything.
  QmRequest request{};
  request.operation = QM_OP_NO_OP;
  request.instance = 0xDEAD;  // replaced by the pair's instance
  request.word2 = 1;
  request.word3 = 2;
  request.word4 = 3;
  request.ptr[3] = P8;
  answer_(QM_OP_NO_OP, host::status::kNotFound);
  // The view answers kNotFound, and RequestComplete turns it into kRecordNotFound on the way out,
  // so the general call gets the same mapping as a read.
  EXPECT_EQ(SvRequest(view, request), host::status::kRecordNotFound);
  std::vector<EchoRecord> log = TakeLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].operation, QM_OP_NO_OP);
  EXPECT_EQ(log[0].instance, view.instance);
  // Folds three words into one check: 1, 2 and 3 in the right places give 100 + 20 + 3 = 123, and
  // any swap gives another number.
  EXPECT_EQ(log[0].word2 * 100 + log[0].word3 * 10 + log[0].word4, 123);
  EXPECT_EQ(log[0].ptr[3], P8);
  answer_(0, 0);
  SvClose(view);
}

}  // namespace
