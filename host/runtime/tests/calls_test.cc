/*
 * Runs the runtime against small test views and checks what reaches them, what comes back and
 * which handles are refused. The echo view logs every request it gets, so a test empties the log
 * with TakeLog, makes its calls and compares the records. answer_ sets the status the echo view
 * gives for an operation, which lets failures be staged. Sentinel values such as 12345, 77 and 'x'
 * show that an output was left alone. One test needs no library and drives the call frames
 * directly.
 */
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/runtime/call_frames.h"
#include "host/runtime/call_context.h"
#include "runtime_fixture.h"

namespace host::runtime {
namespace {

using testing::RuntimeTest;

// Get is how the tests read values back from the echo view: field selects what it answers, size is
// the room in buffer.
QmRequest GetRequest(std::int32_t field, void* buffer, std::int32_t size) {
  QmRequest r{};
  r.operation = QM_OP_GET;
  r.word2 = field;
  r.word3 = size;
  r.ptr[0] = buffer;
  return r;
}

TEST_F(RuntimeTest, LoadsByRotoIdOncePerLibrary) {
  LibraryHandle again = 0;
  // Nine characters: the ID, two blanks and a NUL. Load must trim the tail to find ZZ0001.
  ASSERT_EQ(Load(std::string("ZZ0001  \0", 9), sid(), &again), status::kOk);
  EXPECT_NE(again, echo_);  // each load is a handle of its own
  std::string roto;
  RegistryEntry first, second;
  ASSERT_EQ(Describe(echo_, &roto, &first), status::kOk);
  ASSERT_EQ(Describe(again, nullptr, &second), status::kOk);
  EXPECT_EQ(roto, "ZZ0001");
  EXPECT_EQ(first.library, "ECHO");
  EXPECT_EQ(first.application, "ZZ");
  // Two handles, one path: both refer to the same library.
  EXPECT_EQ(first.path, second.path);
  EXPECT_EQ(Release(again), status::kOk);
  EXPECT_EQ(Release(again), kBadHandle);

  LibraryHandle none = 12345;
  EXPECT_EQ(Load("ZZ9999", sid(), &none), kLibraryLoadFailed);
  EXPECT_EQ(Load("", sid(), &none), kLibraryLoadFailed);
  // Neither failed load may write the handle, so the starting value survives.
  EXPECT_EQ(none, 12345u);
}

TEST_F(RuntimeTest, OpenExHandsFlagsLinkAndDataTailToTheView) {
  // The NUL in the middle shows that the tail goes by its length of 4; as a C string it would end
  // after "ab".
  const char tail[] = {'a', 'b', '\0', 'c'};
  InstanceHandle instance = 0;
  ASSERT_EQ(OpenEx(echo_, sid(), 9, {0x45, nullptr, tail, sizeof tail}, &instance), status::kOk);
  ASSERT_NE(instance, 0u);
  std::vector<EchoRecord> log = TakeLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].operation, QM_OP_OPEN_EX);
  EXPECT_EQ(log[0].word2, 0x45);
  EXPECT_EQ(log[0].word3, sid());
  EXPECT_EQ(log[0].word4, 9);

  char got[8] = {};
  QmRequest get = GetRequest(kEchoTail, got, sizeof got);
  ASSERT_EQ(runtime::Run({echo_, instance}, &get), status::kOk);
  EXPECT_EQ(std::string(got, 4), std::string(tail, 4));

  // A length without data is no tail; Open has none either.
  InstanceHandle bare = 0;
  ASSERT_EQ(OpenEx(echo_, sid(), 9, {0, nullptr, nullptr, 5}, &bare), status::kOk);
  // Filled with 'x' so that an unwritten buffer can be told from one holding an empty tail.
  std::memset(got, 'x', sizeof got);
  get = GetRequest(kEchoTail, got, sizeof got);
  ASSERT_EQ(runtime::Run({echo_, bare}, &get), status::kOk);
  EXPECT_EQ(got[0], 'x');
  EXPECT_EQ(Close({echo_, instance}), status::kOk);
  EXPECT_EQ(Close({echo_, bare}), status::kOk);
}

// A session's open instances are counted until they are closed; another
// session's are not its.
TEST_F(RuntimeTest, CountsTheInstancesASessionLeftOpen) {
  // Counts are compared with this starting value, so instances already open for the session do not
  // matter.
  const std::size_t before = OpenInstanceCount(sid());
  const ViewHandle first = OpenEcho();
  const ViewHandle second = OpenEcho();
  InstanceHandle other = 0;
  // A different session number, sid() + 1000, opened through the same library handle.
  ASSERT_EQ(Open(echo_, sid() + 1000, 7, &other), status::kOk);
  EXPECT_EQ(OpenInstanceCount(sid()), before + 2);
  ASSERT_EQ(Close(first), status::kOk);
  EXPECT_EQ(OpenInstanceCount(sid()), before + 1);
  ASSERT_EQ(Close(second), status::kOk);
  EXPECT_EQ(OpenInstanceCount(sid()), before);
  EXPECT_EQ(OpenInstanceCount(sid() + 1000), 1u);
  ASSERT_EQ(Close({echo_, other}), status::kOk);
  EXPECT_EQ(OpenInstanceCount(sid() + 1000), 0u);
}

TEST_F(RuntimeTest, StaleAndForgedHandlesNeverReachTheView) {
  ViewHandle open = OpenEcho();
  ViewHandle closed = OpenEcho();
  ASSERT_EQ(Close(closed), status::kOk);
  LibraryHandle released = 0;
  ASSERT_EQ(Load("ZZ0001", sid(), &released), status::kOk);
  ASSERT_EQ(Release(released), status::kOk);
  // Empties the log, so the check after the loop sees only what the bad pairs caused.
  TakeLog();

  // In order: an all-zero pair, no instance, an instance never given out, a library handle never
  // given out, a closed instance, and a released library handle. The fourth and sixth carry a live
  // instance, so they must fail on the library half alone.
  const ViewHandle bad[] = {
      {0, 0}, {echo_, 0}, {echo_, 0xFFFFFFFF}, {echo_ + 1000, open.instance},
      closed, {released, open.instance},
  };
  for (const ViewHandle& view : bad) {
    std::int32_t value = 0;
    QmRequest get = GetRequest(kEchoSession, &value, sizeof value);
    EXPECT_EQ(runtime::Run(view, &get), kBadHandle) << view.library << "/" << view.instance;
    EXPECT_EQ(Close(view), kBadHandle);
    EXPECT_EQ(SetComposeHandleCount(view, 1), kBadHandle);
  }
  EXPECT_EQ(runtime::Run(open, nullptr), status::kInvalidValue);
  // Every refusal, the null request included, has to happen before the view is entered.
  EXPECT_TRUE(TakeLog().empty());

  // Any live handle of the library reaches the instance.
  LibraryHandle other = 0;
  ASSERT_EQ(Load("ZZ0001", sid(), &other), status::kOk);
  std::int32_t session = 0;
  QmRequest get = GetRequest(kEchoSession, &session, sizeof session);
  EXPECT_EQ(runtime::Run({other, open.instance}, &get), status::kOk);
  EXPECT_EQ(session, sid());
  EXPECT_EQ(CloseAndRelease({other, open.instance}), status::kOk);
  // CloseAndRelease already gave up this handle, so a second release finds nothing.
  EXPECT_EQ(Release(other), kBadHandle);
}

// A pair that reached its view a moment ago no longer does once its
// instance is closed or the library handle it names is released; pairs run
// in turn each reach their own instance and session.
TEST_F(RuntimeTest, HandlesThatWentStaleAfterUseNeverReachTheView) {
  auto session_of = [](ViewHandle view, std::int32_t* session) {
    QmRequest get = GetRequest(kEchoSession, session, sizeof *session);
    return runtime::Run(view, &get);
  };
  const ViewHandle mine = OpenEcho();
  InstanceHandle theirs = 0;
  ASSERT_EQ(Open(echo_, sid() + 1000, 7, &theirs), status::kOk);
  LibraryHandle other = 0;
  ASSERT_EQ(Load("ZZ0001", sid(), &other), status::kOk);
  // Taking the three pairs in turn makes each call follow one for a different pair, and the second
  // round repeats them once all have been resolved. A pair remembered from the call before would
  // show the wrong session.
  for (int round = 0; round < 2; ++round) {
    std::int32_t session = 0;
    ASSERT_EQ(session_of(mine, &session), status::kOk);
    EXPECT_EQ(session, sid());
    ASSERT_EQ(session_of({echo_, theirs}, &session), status::kOk);
    EXPECT_EQ(session, sid() + 1000);
    ASSERT_EQ(session_of({other, theirs}, &session), status::kOk);
    EXPECT_EQ(session, sid() + 1000);
  }
  ASSERT_EQ(Release(other), status::kOk);
  std::int32_t session = 0;
  // The instance is still open; only the library handle in this pair is gone. The next line
  // reaches the same instance through echo_.
  EXPECT_EQ(session_of({other, theirs}, &session), kBadHandle);
  EXPECT_EQ(session_of({echo_, theirs}, &session), status::kOk);
  ASSERT_EQ(Close({echo_, theirs}), status::kOk);
  EXPECT_EQ(session_of({echo_, theirs}, &session), kBadHandle);
  // Closing one instance must not disturb another in the same library.
  EXPECT_EQ(session_of(mine, &session), status::kOk);
  ASSERT_EQ(Close(mine), status::kOk);
  EXPECT_EQ(session_of(mine, &session), kBadHandle);
}

TEST_F(RuntimeTest, FailedOpenGivesNoInstance) {
  // From here the echo view refuses Open with 1000, which must come back unchanged.
  answer_(QM_OP_OPEN, 1000);
  InstanceHandle instance = 77;
  EXPECT_EQ(Open(echo_, sid(), 1, &instance), 1000);
  EXPECT_EQ(instance, 77u);
  answer_(QM_OP_OPEN_EX, 1000);
  ViewHandle view{5, 5};
  // The library loads but its view refuses to open. The next call fails earlier, at the load; the
  // pair keeps its 5 through both.
  EXPECT_EQ(LoadAndOpen("ZZ0001", sid(), 1, {}, &view), 1000);
  EXPECT_EQ(LoadAndOpen("ZZ9999", sid(), 1, {}, &view), kLibraryLoadFailed);
  EXPECT_EQ(view.library, 5u);
  QmRequest open{};
  open.operation = QM_OP_OPEN;
  // A raw Open needs out_instance set in the block; without it the runtime refuses the request.
  EXPECT_EQ(runtime::Run({echo_, 0}, &open), status::kInvalidValue);  // no out slot
}

TEST_F(RuntimeTest, ComposeReadsTheCountAnnouncedForIt) {
  ViewHandle a = OpenEcho();
  ViewHandle b = OpenEcho();
  QmViewHandle partners[3] = {};
  // Runs one Compose and returns the count the view saw. -99 marks a log without exactly one
  // record, so it cannot be mistaken for -1, the answer when nothing was announced.
  auto compose = [&](ViewHandle view) {
    QmRequest r{};
    r.operation = QM_OP_COMPOSE;
    r.ptr[0] = partners;
    EXPECT_EQ(runtime::Run(view, &r), status::kOk);
    std::vector<EchoRecord> log = TakeLog();
    return log.size() == 1 ? log[0].compose_count : -99;
  };
  ASSERT_EQ(SetComposeHandleCount(a, 3), status::kOk);
  // The Compose on b must neither see the 3 meant for a nor use it up, as the next line shows.
  EXPECT_EQ(compose(b), -1);  // announced for another view
  EXPECT_EQ(compose(a), 3);
  EXPECT_EQ(compose(a), -1);  // serves one Compose

  ASSERT_EQ(SetComposeHandleCount(a, 2), status::kOk);
  std::int32_t seen = -99;
  std::thread([&] { seen = compose(a); }).join();
  EXPECT_EQ(seen, -1);  // the announcement belongs to its thread
  // The Compose on the other thread did not use up the 2 announced here.
  EXPECT_EQ(compose(a), 2);
  EXPECT_EQ(ComposeHandleCount(), -1);
  Close(a);
  Close(b);
}

// Frames nest past the ones a thread holds in place: each level still sees
// its own session and operation, and every level unwinds to the one before.
TEST(CallFrames, NestDeeperThanTheFramesHeldInPlace) {
  // Goes well beyond the frames held in place: with kHeld at 4 this would be 11 levels.
  constexpr std::uint32_t kDepth = Frames::kHeld * 2 + 3;
  std::vector<std::unique_ptr<CallScope>> scopes;
  EXPECT_EQ(CurrentSession(), 0);
  EXPECT_FALSE(CalledByView());
  for (std::uint32_t level = 0; level < kDepth; ++level) {
    // Every third level has no session of its own: the enclosing one shows.
    const std::int32_t session = level % 3 == 2 ? 0 : static_cast<std::int32_t>(level + 1);
    const std::int32_t operation = level % 2 == 0 ? QM_OP_COMPOSE : QM_OP_GET;
    // Each scope is allocated on its own, so the vector can grow without moving the live ones.
    scopes.push_back(std::make_unique<CallScope>(operation, session, static_cast<std::int32_t>(level)));
    SCOPED_TRACE(level);
    // Level 2 passes session 0, so level 1's session shows, which is 2 and thus equal to the level
    // number. Levels 3 and 4 show their own, 4 and 5.
    EXPECT_EQ(CurrentSession(), session != 0 ? session : static_cast<std::int32_t>(level));
    // The outermost call comes from the host; from level 1 on there is an enclosing call.
    EXPECT_EQ(CalledByView(), level >= 1);
    // The third argument shows only while the innermost operation is Compose; under a Get it reads
    // -1 even with a Compose further out.
    EXPECT_EQ(ComposeHandleCount(), operation == QM_OP_COMPOSE ? static_cast<std::int32_t>(level) : -1);
  }
  std::int32_t other_thread = -1;
  std::thread([&] { other_thread = CurrentSession(); }).join();
  EXPECT_EQ(other_thread, 0);  // the frames belong to their thread
  while (!scopes.empty()) {
    // Scopes have to end innermost first, so they are popped one by one rather than left to the
    // vector's destructor.
    scopes.pop_back();
    // Index of the scope that is innermost after the pop, or -1 once none is left.
    const auto level = static_cast<std::int32_t>(scopes.size()) - 1;
    SCOPED_TRACE(level);
    if (level < 0) break;
    EXPECT_EQ(CurrentSession(), level % 3 == 2 ? level : level + 1);
    EXPECT_EQ(ComposeHandleCount(), level % 2 == 0 ? level : -1);
  }
  EXPECT_EQ(CurrentSession(), 0);
  EXPECT_FALSE(CalledByView());
  EXPECT_EQ(ComposeHandleCount(), -1);
}

TEST_F(RuntimeTest, IdentificationQueries) {
  char version[3] = {'4', '1', 'A'};
  std::uint8_t date[5] = {};
  ASSERT_EQ(VersionQuery(echo_, sid(), version, date), status::kOk);
  // The library's answer replaces the offered 41A.
  EXPECT_EQ(std::string(version, 3), "56A");
  core::Date answered;
  ASSERT_EQ(core::DateRead(date, &answered), status::kOk);
  // The five date bytes decode to 23 October 2008, which shows they were copied back along with
  // the version.
  EXPECT_EQ(answered.ymd, 20081023);
  char protocol[3] = {};
  EXPECT_EQ(ProtocolVersion(echo_, sid(), protocol), status::kOk);
  EXPECT_EQ(std::string(protocol, 3), "56A");
  std::int16_t count = 0;
  EXPECT_EQ(TableCount(echo_, sid(), &count), status::kOk);
  EXPECT_EQ(count, 2);

  // Each name takes 8 characters, padded with blanks. 16 bytes hold both names; 15 and 8 hold just
  // the first and still answer 0; 7 hold none and give 1081.
  struct Case {
    std::int32_t size;
    Status status;
    const char* names;
  } cases[] = {{16, 0, "ECHO    ECHOLOG "}, {15, 0, "ECHO    "}, {8, 0, "ECHO    "},
               {7, 1081, ""}};
  for (const Case& c : cases) {
    char names[16] = {};
    EXPECT_EQ(TableNames(echo_, sid(), names, c.size), c.status) << c.size;
    // Compares only as many characters as expected, so for size 7 the status is the real check.
    EXPECT_EQ(std::string(names, std::strlen(c.names)), c.names) << c.size;
  }

  // A library without answers leaves the offer as it was.
  LibraryHandle relay = 0;
  ASSERT_EQ(Load("ZZ0002", sid(), &relay), status::kOk);
  char offer[3] = {'4', '1', 'A'};
  std::uint8_t zero[5] = {};
  // The relay library gives kNoAnswer, and the offered version must survive it.
  EXPECT_EQ(VersionQuery(relay, sid(), offer, zero), kNoAnswer);
  EXPECT_EQ(std::string(offer, 3), "41A");
  EXPECT_EQ(VersionQuery(relay + 999, sid(), offer, zero), kBadHandle);
  Release(relay);
}

TEST_F(RuntimeTest, OnlyTheEntryPointsAndExplicitExportsAreVisible) {
  // Looks names up in the echo library itself: both entry points and one explicit export must be
  // found, while an unexported function and the declaration object must not.
  EXPECT_NE(dlsym(dl_, "rotoEntry"), nullptr);
  EXPECT_NE(dlsym(dl_, "identifyEntry"), nullptr);
  EXPECT_NE(dlsym(dl_, "EchoDeclaration"), nullptr);
  EXPECT_EQ(dlsym(dl_, "EchoNotExported"), nullptr);
  EXPECT_EQ(dlsym(dl_, "qm_library_declaration"), nullptr);

  // The build compiled the registry's declaration into the library.
  auto declaration = reinterpret_cast<EchoDeclarationFn>(dlsym(dl_, "EchoDeclaration"));
  ASSERT_NE(declaration, nullptr);
  const QmLibraryDeclaration* d = declaration();
  EXPECT_STREQ(d->library, "ECHO");
  EXPECT_STREQ(d->application, "ZZ");
  EXPECT_STREQ(d->roto_ids[0], "ZZ0001");
  // The list of roto IDs ends with a null pointer.
  EXPECT_EQ(d->roto_ids[1], nullptr);
}

TEST_F(RuntimeTest, OneViewRunsAnotherThroughTheRuntime) {
  ViewHandle relay{};
  ASSERT_EQ(LoadAndOpen("ZZ0002", sid(), 4, {}, &relay), status::kOk);
  QmRequest process{};
  process.operation = QM_OP_PROCESS;

  answer_(QM_OP_READ, status::kNotFound);  // the echo view has no record
  EXPECT_EQ(runtime::Run(relay, &process), status::kOk);
  std::vector<EchoRecord> log = TakeLog();
  // Running the relay's Process makes it open, read and close an echo view: three records, all
  // from the inner view.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].operation, QM_OP_OPEN_EX);
  // Session and link 4 were given to the relay, which passes both on to the view it opens.
  EXPECT_EQ(log[0].word3, sid());
  EXPECT_EQ(log[0].word4, 4);
  EXPECT_EQ(log[1].operation, QM_OP_READ);
  // The current session is also visible inside the nested call.
  EXPECT_EQ(log[1].current_session, sid());
  EXPECT_EQ(log[2].operation, QM_OP_CLOSE);
  // The echo view completed 1020 first; the relay's own answer is the last.
  EXPECT_EQ(LastReturnCode(sid()), status::kOk);

  answer_(0, 0);
  // With kNotFound no longer set for the read, the relay's Process ends in kError, and the
  // session's last return code follows it.
  EXPECT_EQ(runtime::Run(relay, &process), status::kError);
  EXPECT_EQ(LastReturnCode(sid()), status::kError);
  EXPECT_EQ(CloseAndRelease(relay), status::kOk);
}

}  // namespace
}  // namespace host::runtime
