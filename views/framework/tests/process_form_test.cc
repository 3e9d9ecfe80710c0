// The process-view form, through the runtime, on the test process view.
#include <algorithm>
#include <cstring>
#include <tuple>
#include <string>

#include "framework/forms/process_form.h"
#include "process_view/process_view.h"
#include "support_fixture.h"
#include "views/framework/instance_access.h"

namespace qm::framework::testing {
namespace {

namespace pv = processview;

// Drives the process form through the runtime: tests send requests to an open process view, then
// check the status, the field values and the messages left in the session. SetUp opens a session,
// a link, the library and the view in that order, on top of what SupportTest holds, and TearDown
// undoes the last three in reverse. Tests that write rows look for them through a separate view,
// and script_ lets them make the progress meter cancel or refuse.
class ProcessFormTest : public SupportTest {
 protected:
  void SetUp() override {
    SupportTest::SetUp();
    if (HasFatalFailure()) return;
    session_ = &NewSession(script_);
    ASSERT_EQ(host::runtime::LinkOpen(session_->id(), db_.get(), &process_link_), 0);
    ASSERT_EQ(host::runtime::Load(pv::kRotoId, session_->id(), &process_library_), 0);
    host::runtime::InstanceHandle instance = 0;
    ASSERT_EQ(host::runtime::Open(process_library_, session_->id(), process_link_, &instance), 0);
    view_ = {process_library_, instance};
  }
  // The view goes before its library, and both before the link it was opened on; SupportTest comes
  // last because that link was opened on its db_.
  void TearDown() override {
    host::runtime::Close(view_);
    host::runtime::Release(process_library_);
    host::runtime::LinkClose(process_link_);
    SupportTest::TearDown();
  }

  Status Put32(std::int32_t field, std::int32_t value) { return Put(view_, field, &value, 4); }
  std::int32_t Get32(std::int32_t field) {
    std::int32_t v = 0;
    EXPECT_EQ(Get(view_, field, &v, 4), 0);
    return v;
  }
  Status Run(std::int16_t command) {
    EXPECT_EQ(Put16(view_, pv::kCommand, command), 0);
    return Do(view_, QM_OP_PROCESS);
  }
  // Reading also clears the session's list, so each call returns just the messages posted since
  // the previous one.
  std::vector<std::int32_t> Messages() {
    std::vector<std::int32_t> numbers;
    for (const auto& m : session_->errors().messages()) numbers.push_back(m.number);
    session_->errors().Clear();
    return numbers;
  }
  // Rows the runs wrote into the test view: Read of the first one's key.
  bool FirstRowStored() {
    // F1 is the text InsertRows puts in field 4 of its first row; later rows are not looked at.
    QmViewHandle rows = OpenView();
    PutRecord(rows, "F1", "X");
    return Do(rows, QM_OP_READ) == 0;
  }

  // Shared with the session made in SetUp, so a test can change the meter's behaviour between two
  // runs of the same view.
  std::shared_ptr<host::meter::MeterScript> script_ =
      std::make_shared<host::meter::MeterScript>();
  host::services::Session* session_ = nullptr;
  host::runtime::LinkHandle process_link_ = 0;
  host::runtime::LibraryHandle process_library_ = 0;
  QmViewHandle view_{};
};

TEST_F(ProcessFormTest, HasNoKeysAndRefusesEveryOrderButZero) {
  std::int16_t keys = -1;
  QmRequest r{};
  r.operation = QM_OP_KEY_COUNT;
  r.ptr[0] = &keys;
  EXPECT_EQ(Send(view_, r), 0);
  EXPECT_EQ(keys, 0);
  for (auto [operation, key, status] : {std::tuple{QM_OP_ORDER, 0, 0}, {QM_OP_ORDER, 1, 1121},
                                        {QM_OP_KEY_INFO, 0, 1121}}) {
    QmRequest o{};
    o.operation = operation;
    o.word3 = key;
    EXPECT_EQ(Send(view_, o), status) << operation << " " << key;
    EXPECT_EQ(Messages(), status == 0 ? std::vector<std::int32_t>{}
                                      : std::vector<std::int32_t>{32700});
  }
}

TEST_F(ProcessFormTest, RecordStepsSucceedWithoutTouchingTheDatabase) {
  ASSERT_EQ(Put32(pv::kParam1, 7), 0);
  EXPECT_EQ(Do(view_, QM_OP_INSERT), 0);
  EXPECT_EQ(Do(view_, QM_OP_READ), 0);
  EXPECT_EQ(Get32(pv::kParam1), 7);  // Read leaves the values put
  std::int32_t exists = 0;
  QmRequest e{};
  e.operation = QM_OP_EXISTS;
  e.ptr[0] = &exists;
  EXPECT_EQ(Send(view_, e), 0);
  EXPECT_EQ(exists, 1);
  EXPECT_EQ(Do(view_, QM_OP_FETCH), 1021);  // fetch loops end at once
  QmRequest h{};
  h.operation = QM_OP_TABLE_HANDLES;
  h.word3 = 1;
  // Starts at -1, so the check below holds both when the form leaves the handle alone and when it
  // writes -1.
  std::int16_t handle = -1;
  h.ptr[0] = &handle;
  EXPECT_EQ(Send(view_, h), 0);
  EXPECT_EQ(handle, -1);
  std::uint8_t tail[4];
  EXPECT_EQ(Get(view_, kFieldRecordTail, tail, 0), 0);
  // identifyEntry: no tables.
  std::int16_t tables = -1;
  QmIdentify count{5, sid(), 0, nullptr, &tables};
  EXPECT_EQ(host::runtime::Identify(process_library_, &count), 0);
  EXPECT_EQ(tables, 0);
  QmIdentify names{6, sid(), -1, nullptr, nullptr};
  EXPECT_EQ(host::runtime::Identify(process_library_, &names), 1081);
  // Create and Drop have no table to make or remove (a company builder
  // creates the table of every library, process views included).
  for (const std::int32_t op : {QM_OP_CREATE, QM_OP_DROP}) {
    QmRequest c{};
    c.operation = op;
    c.word3 = sid();
    c.word4 = process_link_;
    EXPECT_EQ(Send({process_library_, 0}, c), 0) << op;
  }
}

TEST_F(ProcessFormTest, PutHandsTheHookTheValueConvertedToTheField) {
  struct Case {
    const char* name;
    std::int32_t field;
    std::vector<std::uint8_t> value;
    Status status;
    std::int32_t hook_size;  // the size the PutHook was handed
  };
  const std::int16_t five = 5;
  const std::int32_t minus_one = -1;
  const auto bytes = [](const auto& v) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
    return std::vector<std::uint8_t>(p, p + sizeof v);
  };
  // The hook logs before it decides, so the refused put appears in the log too. Field 9 has no
  // definition to convert to, so its two bytes arrive as they came, whereas the 16-bit 5 for
  // PARAM1 arrives as four bytes.
  const Case cases[] = {
      {"a 32-bit field given 16 bits", pv::kParam1, bytes(five), 0, 4},
      {"the hook's refusal is the answer", pv::kParam2, bytes(minus_one), pv::kRefusedByHook, 4},
      {"a number the view does not define", 9, bytes(five), 1142, 2},
  };
  for (const Case& c : cases) {
    auto& log = session_->ModuleState<pv::PutLog>(pv::kPutLogOwner);
    // The log lives in the session, not in the view, and would otherwise carry over from the case
    // before.
    log.puts.clear();
    EXPECT_EQ(Put(view_, c.field, c.value.data(), static_cast<std::int32_t>(c.value.size())),
              c.status)
        << c.name;
    using Puts = std::vector<std::pair<std::int32_t, std::int32_t>>;
    EXPECT_EQ(log.puts, (Puts{{c.field, c.hook_size}})) << c.name;
  }
  EXPECT_EQ(Get32(pv::kParam1), 5);
  EXPECT_EQ(Get32(pv::kParam2), 0);
}

TEST_F(ProcessFormTest, EtagIsClockUserAndOrganisation) {
  char etag[30];
  ASSERT_EQ(Get(view_, kFieldEtag, etag, 30), 0);
  // Thirty bytes: 8 for the date, 8 for the time, the user padded to 8 and the 6 of the
  // organisation.
  EXPECT_EQ(std::string(etag, 30), "2024021512345600ADMIN   SAMLTD");  // the session's clock
  clock_.Set(host::core::Date{20240216}, host::core::Time{9000000});
  ASSERT_EQ(Get(view_, kFieldEtag, etag, 30), 0);
  // The same open view answers with the new time, so the etag is built at each Get; 9000000 gains
  // a leading zero to fill its 8 digits.
  EXPECT_EQ(std::string(etag, 16), "2024021609000000");
  EXPECT_EQ(Get(view_, kFieldEtag, etag, 29), 1081);
  EXPECT_EQ(Messages(), std::vector<std::int32_t>{32718});
  Instance in;
  Own(in).user_id = "ADMIN";
  Own(in).org_id = "SAMLTD";
  EXPECT_EQ(ProcessEtag(in, host::core::Date{20240215}, host::core::Time{12345600}),
            "2024021512345600ADMIN   SAMLTD");
  EXPECT_NE(ProcessEtag(in, host::core::Date{20240215}, host::core::Time{12345700}),
            ProcessEtag(in, host::core::Date{20240215}, host::core::Time{12345600}));
}

TEST_F(ProcessFormTest, ProcessRunsTheCommandAndReportsChangedFields) {
  Recorder& listener = Listen(view_);
  ASSERT_EQ(Put32(pv::kParam1, 2), 0);
  ASSERT_EQ(Put32(pv::kParam2, 40), 0);
  // Drops the events of the two puts, so that the match below can come only from the run, where 2
  // + 40 changes RESULT.
  listener.events.clear();
  EXPECT_EQ(Run(1), 0);
  EXPECT_EQ(Get32(pv::kResult), 42);
  EXPECT_TRUE(std::any_of(listener.events.begin(), listener.events.end(),
                          [](const Event& e) { return e.event == 0 && e.arg1 == pv::kResult; }));
}

TEST_F(ProcessFormTest, NestedRequestsOfTheViewGoThroughItsForm) {
  // A value the run must overwrite: command 3 stores the status of its nested Read in RESULT.
  ASSERT_EQ(Put32(pv::kResult, -1), 0);
  EXPECT_EQ(Run(3), 0);
  EXPECT_EQ(Get32(pv::kResult), 0);  // the form's Read, not the template's table read
}

TEST_F(ProcessFormTest, CommandOutOfRangeAnswers1000AndWritesNothing) {
  ASSERT_EQ(Put32(pv::kParam1, 3), 0);
  EXPECT_EQ(Run(7), 1000);
  EXPECT_EQ(Messages(), std::vector<std::int32_t>{32716});
  EXPECT_EQ(Get32(pv::kResult), 0);
  EXPECT_FALSE(FirstRowStored());
}

TEST_F(ProcessFormTest, MeterRuns) {
  ASSERT_EQ(Put32(pv::kParam1, 3), 0);
  // The user cancels at the second step: the first row is rolled back.
  script_->cancel_on_refresh = 2;
  // InsertRows inserts a row before it reports the step, so F2 is already in when the cancel
  // comes; the rollback takes both rows.
  EXPECT_EQ(Run(2), 9004);
  EXPECT_FALSE(FirstRowStored());
  // A meter that does not open: the run does not start.
  script_->cancel_on_refresh = 0;
  script_->refuse_open = true;
  // The refusal is told by the message alone: InsertRows returns 0 before it opens the subview or
  // a transaction.
  EXPECT_EQ(Run(2), 0);
  EXPECT_EQ(Messages(), std::vector<std::int32_t>{pv::kMeterRefused});
  EXPECT_FALSE(FirstRowStored());
  // A run to its end stores its rows.
  script_->refuse_open = false;
  EXPECT_EQ(Run(2), 0);
  // PARAM1 still holds 3 from the top of the test, and RESULT gets that count only once the commit
  // has succeeded.
  EXPECT_EQ(Get32(pv::kResult), 3);
  EXPECT_TRUE(FirstRowStored());
}

}  // namespace
}  // namespace qm::framework::testing
