// What the tests of the first-generation support routines share: more
// sessions on the fixture's company (with its lock file and a scripted
// meter), bare instances of the test view for routines that need nothing of
// an open view but its session, company and database, and views opened in
// this process, whose instances the tests reach.
#pragma once

#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "framework/instance.h"
#include "views/framework/handle_table.h"
#include "host/db/server_locks.h"
#include "host/meter/scripted_meter.h"
#include "host/services/lock_table.h"
#include "view_fixture.h"
#include "views/framework/instance_access.h"

namespace qm::framework::testing {

class SupportTest : public ViewTest {
 protected:
  // A session of the fixture's user on the fixture's company, sharing its
  // trace and catalogue; with the company's named locks and meters made from
  // `script` (null: no meters).
  // The clock of the sessions NewSession opens; tests move it by hand.
  host::core::FixedClock clock_{host::core::Date{20240215}, host::core::Time{12345600}};

  host::services::Session& NewSession(std::shared_ptr<host::meter::MeterScript> script = nullptr) {
    host::services::SessionOptions so;
    so.user_id = "ADMIN";
    so.date = host::core::Date{20240215};
    so.clock = &clock_;
    so.trace = trace_;
    so.catalogue = catalogue_;
    // The company's named locks: its lock file, or its server's.
    so.open_locks = [company = db_->path()](std::unique_ptr<host::services::LockOwner>* out) {
      return host::db::OpenCompanyLocks(company, out);
    };
    if (script != nullptr) so.meters = host::meter::ScriptedMeterFactory(script);
    std::unique_ptr<host::services::Session> s;
    EXPECT_EQ(host::services::Session::Create(session_->shared_data(), so, &s), 0);
    return *sessions_.emplace_back(std::move(s));
  }

  // An instance of `library` that was never opened: session, company ID,
  // database and link as Open would set them.
  Instance& Bare(const host::services::Session& session,
                 const ViewLibrary& library = tv::kLibrary) {
    Instance& in = bare_.emplace_back();
    Own(in).library = &library;
    Own(in).session_id = session.id();
    Own(in).org_id = session.company_id();
    Own(in).database = db_.get();
    Own(in).link = static_cast<std::int16_t>(link_);
    return in;
  }

  // `library` opened in this process (not through the runtime), so that its
  // instance can be reached; closed at the end of the test.
  Instance& OpenHere(const ViewLibrary& library = tv::kLibrary) {
    std::uint32_t handle = 0;
    QmRequest r{};
    r.operation = QM_OP_OPEN;
    r.word3 = sid();
    r.word4 = link_;
    r.out_instance = &handle;
    EXPECT_EQ(Dispatch(library, &r), 0);
    here_.push_back({&library, handle});
    return *HandleFind(handle);
  }
  // Closes an instance opened here; true when it was still open.
  bool CloseHere(const Instance& in) {
    const std::uint32_t handle = Own(in).handle;
    for (Opened& opened : here_)
      if (opened.handle == handle) return Close(opened);
    return false;
  }

  void TearDown() override {
    for (Opened& opened : here_) Close(opened);
    bare_.clear();
    sessions_.clear();
    ViewTest::TearDown();
  }

  std::deque<std::unique_ptr<host::services::Session>> sessions_;
  std::deque<Instance> bare_;

 private:
  struct Opened {
    const ViewLibrary* library;
    std::uint32_t handle;  // 0 once closed
  };
  static bool Close(Opened& opened) {
    if (opened.handle == 0) return false;
    QmRequest r{};
    r.operation = QM_OP_CLOSE;
    r.instance = std::exchange(opened.handle, 0);
    return Dispatch(*opened.library, &r) == 0;
  }
  std::vector<Opened> here_;
};

}  // namespace qm::framework::testing
