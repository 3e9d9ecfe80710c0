/*
 * Exercises a session from sign-on to its end against the sample company. Tests fill in
 * SessionOptions, let Session::Create hand back the session through a pointer, and then use its
 * values, module state, trace, locks, meters or process log. Resetting that pointer is the
 * sign-off: the session's ID is no longer found, caches stop answering it and its named locks come
 * free. Sessions also meet outside themselves, in the process trace sink and in a lock file, so
 * the order of setting these up and signing on matters.
 */
#include "host/services/session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/meter/scripted_meter.h"

#include "sample_company.h"

namespace host::services {
namespace {

using testing::D;
using testing::Options;
using testing::SampleCompany;
using testing::SignOn;

TEST(Session, SignsOnWithTheCompanysValues) {
  core::FixedClock clock(D(20240320), core::Time{});
  // The user ID comes back without its padding blanks, and the empty date makes the session take
  // the date from the clock, which therefore has to outlive the call to Create.
  SessionOptions options = Options("CLERK   ", core::Date{});
  options.clock = &clock;
  std::unique_ptr<Session> session;
  ASSERT_EQ(Session::Create(SampleCompany(), options, &session), status::kOk);
  EXPECT_EQ(session->user_id(), "CLERK");
  EXPECT_EQ(session->company_id(), "SAMLTD");
  EXPECT_EQ(session->date(), D(20240320));  // today by the clock
  EXPECT_EQ(session->language(), "ENG");
  EXPECT_TRUE(session->application_security());
  EXPECT_TRUE(session->errors().empty());
}

// Each row but the last spoils one value: an ID that is empty or nine characters long, a language
// that is not three letters, or February 30. The last is well formed but names no user, hence
// kNotFound. A refusal must leave the pointer null.
TEST(Session, RefusesWhatCannotSignOn) {
  struct Case {
    const char* user;
    const char* language;
    std::int32_t date;
    Status status;
  } cases[] = {
      {"", "ENG", 20240101, status::kInvalidValue},
      {"ABCDEFGHI", "ENG", 20240101, status::kInvalidValue},
      {"ADMIN", "ENGL", 20240101, status::kInvalidValue},
      {"ADMIN", "", 20240101, status::kInvalidValue},
      {"ADMIN", "ENG", 20240230, status::kInvalidValue},
      {"NOBODY", "ENG", 20240101, status::kNotFound},
  };
  for (const Case& c : cases) {
    SessionOptions options = Options(c.user, D(c.date));
    options.language = c.language;
    std::unique_ptr<Session> session;
    EXPECT_EQ(Session::Create(SampleCompany(), options, &session), c.status) << c.user;
    EXPECT_EQ(session, nullptr);
  }
  // Without a profile there is no company to sign on to, so even ADMIN is not found.
  std::unique_ptr<Session> session;
  EXPECT_EQ(Session::Create(std::make_shared<InMemoryCompanyData>(), Options(), &session),
            status::kNotFound);  // no profile
}

TEST(Session, IdsFindLiveSessionsOnly) {
  auto data = SampleCompany();
  auto first = SignOn(data);
  auto second = SignOn(data, "CLERK");
  EXPECT_GT(first->id(), 0);
  EXPECT_NE(first->id(), second->id());
  EXPECT_EQ(Session::Find(first->id()), first.get());
  EXPECT_EQ(Session::Find(second->id()), second.get());
  // The ID is copied first because the pointer is null after the reset, and the check needs the
  // number of a session that has ended.
  const std::int32_t id = first->id();
  first.reset();
  EXPECT_EQ(Session::Find(id), nullptr);
  EXPECT_EQ(Session::Find(0), nullptr);
}

// A cache answers a session exactly as Find does: another session ending
// makes it look again, its own session ending leaves nothing, and an ID it
// did not keep is found anew.
TEST(Session, CacheAnswersAsFindDoes) {
  auto data = SampleCompany();
  auto first = SignOn(data);
  auto second = SignOn(data, "CLERK");
  const std::int32_t id = first->id();
  SessionCache cache;
  EXPECT_EQ(cache.Get(0), nullptr);
  EXPECT_EQ(cache.Get(id), first.get());
  // The second look-up of the same ID may be answered from what the cache kept, and must give the
  // same session.
  EXPECT_EQ(cache.Get(id), first.get());
  EXPECT_EQ(cache.Get(second->id()), second.get());
  second.reset();
  EXPECT_EQ(cache.Get(id), first.get());
  // The copy is made while the session is live, so it may carry the same kept pointer; both must
  // notice the end of the session rather than hand out a dangling one.
  SessionCache copy = cache;
  first.reset();
  EXPECT_EQ(cache.Get(id), nullptr);
  EXPECT_EQ(copy.Get(id), nullptr);
  auto third = SignOn(data);
  EXPECT_EQ(cache.Get(third->id()), third.get());
  EXPECT_EQ(cache.Get(id), nullptr);
}

struct RunState {
  int batches = 0;
};

// State is found by session and owner name together and starts as a fresh RunState on first use,
// so an unused pair reads 0 batches. Dropping QMPOST resets that owner only; QMADJ keeps its 1.
TEST(Session, ModuleStateBelongsToOneSessionAndOwner) {
  auto data = SampleCompany();
  auto a = SignOn(data);
  auto b = SignOn(data, "CLERK");
  a->ModuleState<RunState>("QMPOST").batches = 3;
  EXPECT_EQ(a->ModuleState<RunState>("QMPOST").batches, 3);
  EXPECT_EQ(b->ModuleState<RunState>("QMPOST").batches, 0);
  EXPECT_EQ(a->ModuleState<RunState>("QMADJ").batches, 0);
  a->ModuleState<RunState>("QMADJ").batches = 1;
  a->DropModuleState("QMPOST");
  EXPECT_EQ(a->ModuleState<RunState>("QMPOST").batches, 0);
  EXPECT_EQ(a->ModuleState<RunState>("QMADJ").batches, 1);
  // An owner name too long for the key buffer of the look-up.
  const std::string long_owner(200, 'X');
  a->ModuleState<RunState>(long_owner).batches = 7;
  EXPECT_EQ(a->ModuleState<RunState>(long_owner).batches, 7);
  // One character shorter than the name above, so a key cut to a common length would wrongly find
  // the 7.
  EXPECT_EQ(a->ModuleState<RunState>(std::string(199, 'X')).batches, 0);
}

TEST(Session, TracesToItsOwnSinkOrTheProcessSink) {
  auto process_sink = std::make_shared<MemoryTraceSink>();
  SetProcessTraceSink(process_sink);
  auto own_sink = std::make_shared<MemoryTraceSink>();
  SessionOptions options = Options();
  options.trace = own_sink;
  std::unique_ptr<Session> traced;
  ASSERT_EQ(Session::Create(SampleCompany(), options, &traced), status::kOk);
  // Signs on after the process sink was set, since a session without a sink of its own takes the
  // process sink at that moment.
  auto plain = SignOn(SampleCompany());

  traced->Trace("Locking Resource: ");
  plain->Trace("In DO_PROCESSETC");
  // Null puts a discarding sink back for sessions signed on later. The plain session still shares
  // the old one, so its next line arrives there.
  SetProcessTraceSink(nullptr);
  plain->Trace("kept by the sink the session took at sign-on");

  EXPECT_EQ(own_sink->Lines(), std::vector<std::string>{"Locking Resource: "});
  EXPECT_EQ(process_sink->Lines(),
            (std::vector<std::string>{"In DO_PROCESSETC",
                                      "kept by the sink the session took at sign-on"}));
}

// The two sessions have separate company data and share only the lock file, so that file is what
// makes the second one wait. A held name is answered at once with kLockBusy.
TEST(Session, SessionsOfOneCompanyShareNamedLocksAndFreeThemAtTheEnd) {
  const std::string lock_file =
      (std::filesystem::path(::testing::TempDir()) / "session_locks.locks").string();
  SessionOptions options = Options("CLERK", D(20240320));
  options.lock_file = lock_file;
  std::unique_ptr<Session> first, second;
  ASSERT_EQ(Session::Create(SampleCompany(), options, &first), status::kOk);
  ASSERT_EQ(Session::Create(SampleCompany(), options, &second), status::kOk);

  ASSERT_EQ(first->locks()->Lock("SAMLTDQMPOST"), status::kOk);
  EXPECT_EQ(second->locks()->Lock("SAMLTDQMPOST"), status::kLockBusy);
  first.reset();  // signing off frees what the session held
  EXPECT_EQ(second->locks()->Lock("SAMLTDQMPOST"), status::kOk);
}

// Both are optional, so a caller has to check for null before using a lock or a meter.
TEST(Session, WithoutLockFileOrMetersOffersNeither) {
  std::unique_ptr<Session> session;
  ASSERT_EQ(Session::Create(SampleCompany(), Options("CLERK", D(20240320)), &session),
            status::kOk);
  EXPECT_EQ(session->locks(), nullptr);
  EXPECT_EQ(session->NewMeter(), nullptr);
}

TEST(Session, OpensMetersThroughItsFactory) {
  auto script = std::make_shared<meter::MeterScript>();
  SessionOptions options = Options("CLERK", D(20240320));
  // The factory captures the shared pointer by value, which keeps the script alive for as long as
  // the session may open meters.
  options.meters = [script] { return std::make_unique<meter::ScriptedMeter>(script); };
  std::unique_ptr<Session> session;
  ASSERT_EQ(Session::Create(SampleCompany(), options, &session), status::kOk);
  std::unique_ptr<meter::Meter> m = session->NewMeter();
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->Open("Posting", 0, 0));
}

// Follows one entry from Add through UpdateText to End, writing through the session and reading
// the stored result from the log object they share.
TEST(ProcessLog, EntriesKeepTheirFixedWidthsAndEnd) {
  auto log = std::make_shared<MemoryProcessLog>();
  SessionOptions options = Options();
  options.process_log = log;
  std::unique_ptr<Session> session;
  ASSERT_EQ(Session::Create(SampleCompany(), options, &session), status::kOk);

  std::int32_t entry = 0;
  ASSERT_EQ(session->process_log().Add({"Posting started", "SAMLTD", "QMPOST", 200, 200}, &entry),
            status::kOk);
  EXPECT_EQ(entry, 1);
  // Longer than the field on purpose: of the 250 characters 199 are kept, and they replace the
  // first text entirely.
  ASSERT_EQ(session->process_log().UpdateText(entry, std::string(250, 'x')), status::kOk);
  ASSERT_EQ(session->process_log().End(entry, ProcessLogState::kCompletedWithErrors), status::kOk);

  auto entries = log->Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].record.text, std::string(199, 'x'));
  EXPECT_EQ(entries[0].record.key, "SAMLTD");
  // The program name is padded with blanks to eight characters, while the key above is stored
  // without padding.
  EXPECT_EQ(entries[0].record.program, "QMPOST  ");
  EXPECT_EQ(entries[0].record.value1, 200);
  EXPECT_EQ(entries[0].record.value2, 200);
  EXPECT_EQ(entries[0].state, ProcessLogState::kCompletedWithErrors);

  // Entry numbers start at 1 and only one entry was added, so neither 2 nor 0 exists. An entry
  // cannot be ended as still running.
  EXPECT_EQ(log->UpdateText(2, "x"), status::kNotFound);
  EXPECT_EQ(log->End(0, ProcessLogState::kCompleted), status::kNotFound);
  EXPECT_EQ(log->End(entry, ProcessLogState::kRunning), status::kInvalidValue);
}

}  // namespace
}  // namespace host::services
