/*
 * Checks how a view's own status becomes the one its caller sees, how the last one is remembered
 * for each session, and where trace lines go. The session test runs two echo instances on two
 * sessions side by side, so a code stored under the wrong session shows up in the other's check.
 * It relies on the echo view handing its answer and its instance's session to RequestComplete.
 */
#include "host/runtime/completion.h"

#include "runtime_fixture.h"

namespace host::runtime {
namespace {

using testing::RuntimeTest;

TEST(RequestComplete, MapsTheStoresNotFoundAndEndOfFetchOnly) {
  const struct {
    Status given, returned;
  } cases[] = {{119, 1020}, {121, 1021}, {0, 0},       {10, 10},
               {-20, -20},  {122, 122},  {1020, 1020}, {1000, 1000}};
  for (const auto& c : cases) EXPECT_EQ(RequestComplete(QM_OP_READ, c.given), c.returned);
}

TEST_F(RuntimeTest, LastReturnCodeIsKeptPerSession) {
  auto other = testing::SignOn();
  LibraryHandle other_echo = 0;
  ASSERT_EQ(Load("ZZ0001", other->id(), &other_echo), status::kOk);
  InstanceHandle mine = 0, theirs = 0;
  ASSERT_EQ(Open(echo_, sid(), 1, &mine), status::kOk);
  ASSERT_EQ(Open(other_echo, other->id(), 1, &theirs), status::kOk);
  QmRequest read{};
  read.operation = QM_OP_READ;

  answer_(QM_OP_READ, status::kNotFound);
  EXPECT_EQ(runtime::Run({echo_, mine}, &read), status::kRecordNotFound);
  answer_(QM_OP_READ, status::kEndOfFetch);
  EXPECT_EQ(runtime::Run({other_echo, theirs}, &read), status::kNoMoreRecords);
  EXPECT_EQ(LastReturnCode(sid()), status::kRecordNotFound);
  EXPECT_EQ(LastReturnCode(other->id()), status::kNoMoreRecords);

  // With the answer back at 0, Close succeeds and overwrites this session's code, while the other
  // session's code must stay.
  answer_(0, 0);
  EXPECT_EQ(Close({echo_, mine}), status::kOk);
  EXPECT_EQ(LastReturnCode(sid()), status::kOk);
  EXPECT_EQ(LastReturnCode(other->id()), status::kNoMoreRecords);
  EXPECT_EQ(CloseAndRelease({other_echo, theirs}), status::kOk);
  // The ID is copied because the session object is gone after the reset.
  const std::int32_t ended = other->id();
  other.reset();
  EXPECT_EQ(LastReturnCode(ended), status::kOk);
}

TEST_F(RuntimeTest, TraceGoesToTheSessionElseTheProcessSink) {
  auto process = std::make_shared<services::MemoryTraceSink>();
  services::SetProcessTraceSink(process);
  Trace("mine", sid());
  Trace("nobody's");
  Trace("ended session", 0x7FFFFFFF);
  // The process sink outlives a test, so it is taken down here.
  services::SetProcessTraceSink(nullptr);
  EXPECT_EQ(trace_->Lines(), std::vector<std::string>{"mine"});
  EXPECT_EQ(process->Lines(), (std::vector<std::string>{"nobody's", "ended session"}));
}

}  // namespace
}  // namespace host::runtime
