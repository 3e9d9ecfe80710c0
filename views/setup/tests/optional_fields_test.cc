// The optional-field setup views with stand-ins for the views of later
// parts (batch detail and header values, imported line values, batch
// control), and the location header's application lock held by another
// session: what the script runner of scripts/ cannot reach, since it runs
// on the product's registry in one session. Each case runs view scripts of
// optional_fields/ in order on one sample company.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "framework/status_rules.h"
#include "host/core/text.h"
#include "host/db/database.h"
#include "host/db/table.h"
#include "host/runtime/runtime.h"
#include "host/runtime/subview_calls.h"
#include "host/services/lock_table.h"
#include "host/services/session.h"
#include "host/testing/company.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"
#include "modules/sample/testing/company_copies.h"
#include "modules/sample/sample_company.h"

namespace {

using host::testing::Shell;
using host::testing::ShellQuote;

class OptionalFields : public ::testing::Test {
 protected:
  void SetUp() override {
    ::unsetenv("QM_COMPANY");
    ::unsetenv("QM_VIEW_REGISTRY");
    sample_ = std::make_unique<host::testing::TestCompany>(SampleCompanyCopy);
    company_ = sample_->path();
    const std::string registry = (dir_ / "doubles.registry").string();
    std::ofstream(registry) << "QM0403 QM QMSTOFV3 " << QM_VALUES3 << "\n"
                            << "QM0404 QM QMSTOFV4 " << QM_VALUES4 << "\n"
                            << "QM0407 QM QMSTOFV7 " << QM_VALUES7 << "\n"
                            << "QM0408 QM QMSTOFV8 " << QM_VALUES8 << "\n"
                            << "QM0009 QM QMSTBCTL " << QM_BATCHES << "\n";
    environment_ = "QM_VIEW_REGISTRY=" + ShellQuote(registry) + " ";
  }

  // Runs optional_fields/<name>.qms; true when every line went as expected.
  void Run(const std::string& name) {
    const std::string script = std::string(QM_SCRIPTS) + "/" + name + ".qms";
    const auto run = Shell(environment_ + qm_ + " run " + ShellQuote(script) + " --company " +
                           ShellQuote(company_));
    EXPECT_EQ(run.exit, 0) << name << "\n" << run.output;
  }

  host::testing::TempDir dir_{"qm-optional-fields"};
  std::unique_ptr<host::testing::TestCompany> sample_;
  std::string company_;
  std::string environment_;
  const std::string qm_ = ShellQuote(QM_PROGRAM);
};

TEST_F(OptionalFields, BatchesBlockOnlyWhileLive) {
  Run("doubles_create");
  Run("batches_in_use");
}

TEST_F(OptionalFields, ImportedLinesKeepValuesFieldsAndLocations) {
  Run("doubles_create");
  Run("imported_lines_in_use");
}

TEST_F(OptionalFields, HostileValuesMatchOnlyThemselves) {
  Run("doubles_create");
  Run("hostile_values");
}

TEST_F(OptionalFields, ALocationHeldByAnotherSessionIsRefused) {
  std::unique_ptr<host::services::LockOwner> other;
  ASSERT_EQ(host::services::LockOwner::Open(host::services::LockFilePath(company_), &other), 0);
  ASSERT_EQ(other->ApplicationLock("SAMLTD", "QM", 1), host::services::kAppLockDone);
  Run("location_locked");
  ASSERT_EQ(other->ApplicationLock("SAMLTD", "QM", 0), host::services::kAppLockDone);
  Run("location_free");
}

// FilterDelete of the setup rows: only the whole table goes, and the
// composed header's count follows (the script runner has no FilterDelete).
TEST_F(OptionalFields, FilterDeleteTakesAllRowsOrNone) {
  const std::unique_ptr<host::testing::SignedOn> on = sample_->SignOn();
  host::client::View header_view, rows_view;
  ASSERT_EQ(on->client.Open("QM0501", &header_view).status, 0);
  ASSERT_EQ(on->client.Open("QM0500", &rows_view).status, 0);
  const QmViewHandle header = header_view.handle(), rows = rows_view.handle();
  ASSERT_EQ(header_view.Compose(std::vector{rows}).status, 0);
  ASSERT_EQ(rows_view.Compose(std::vector{header}).status, 0);
  const std::int16_t location = 0;
  ASSERT_EQ(SvPut(header, 1, &location, sizeof location, 0), 0);
  ASSERT_EQ(SvRead(header), 0);
  auto values = [&] {
    std::int32_t v = -1;
    EXPECT_EQ(SvGet(header, 2, &v, sizeof v), 0);
    return v;
  };
  auto stored = [&] {
    std::int32_t n = -1;
    SvFilterCount(rows, "", 0, &n);  // a warning when the store counted
    return n;
  };
  EXPECT_EQ(values(), 3);
  EXPECT_EQ(stored(), 7);
  EXPECT_EQ(SvFilterDelete(rows, "LOCATION = 0", 0), 1000);
  EXPECT_EQ(stored(), 7);
  EXPECT_EQ(SvFilterDelete(rows, "", 0), 0);
  EXPECT_EQ(values(), 0);
  EXPECT_EQ(stored(), 0);
}

// A command outside 0 to 3 (which a verified Put refuses by the command
// list) answers 1000 when put without verification.
TEST_F(OptionalFields, AnUnknownCommandIsRefused) {
  const std::unique_ptr<host::testing::SignedOn> on = sample_->SignOn();
  host::client::View commands;
  ASSERT_EQ(on->client.Open("QM0502", &commands).status, 0);
  for (const std::int16_t command : {4, -1}) {
    ASSERT_EQ(SvPut(commands.handle(), 1, &command, sizeof command, 0), 0);
    EXPECT_EQ(SvProcess(commands.handle()), 1000) << command;
  }
}

// Whether the session's trace holds the line.
bool Traces(const host::testing::SignedOn& t, const std::string& line) {
  const auto lines = t.trace->Lines();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool TableExists(const host::testing::SignedOn& t, const char* name) {
  std::unique_ptr<host::db::Table> table;
  return t.on->database().OpenTable(name, &table) == 0;
}

// The descriptions a setup instance meets (its field's, its default's) are
// read once and written to the trace when it closes.
TEST_F(OptionalFields, CloseDumpsTheDescriptionsMet) {
  const std::unique_ptr<host::testing::SignedOn> on = sample_->SignOn();
  const host::testing::SignedOn& t = *on;
  QmViewHandle rows{};
  ASSERT_EQ(host::runtime::LoadAndOpen("QM0500", t.on->session().id(), t.on->link(), {}, &rows), 0);
  const std::int16_t location = 0;
  const std::string code = host::core::Fixed("REGION", 12);
  ASSERT_EQ(SvPut(rows, 1, &location, sizeof location, 0), 0);
  ASSERT_EQ(SvPut(rows, 2, code.data(), 12, 0), 0);
  ASSERT_EQ(SvRead(rows), 0);
  ASSERT_EQ(SvVerify(rows), 0);
  char description[60];
  for (const std::int32_t field : {31, 32, 31, 32})
    ASSERT_EQ(SvGet(rows, field, description, sizeof description), 0);
  EXPECT_EQ(std::string(description, 60), host::core::Fixed("Eastern region", 60));
  host::runtime::CloseAndRelease(rows);
  EXPECT_TRUE(Traces(t, "*** Optional field cache dump ***"));
  EXPECT_TRUE(Traces(t, "    *** OPTFIELD = '" + code + "', FDESC = '" +
                            host::core::Fixed("Sales region", 60) + "'"));
  EXPECT_TRUE(Traces(t, "        VALUE = '" + host::core::Fixed("EAST", 60) + "', VDESC = '" +
                            host::core::Fixed("Eastern region", 60) + "'"));
}

// Create makes the table and opens the view on it once; when the view
// cannot be opened (here: no session) a table it made is taken back, while
// a table that was there before stays with its rows.
TEST_F(OptionalFields, CreateKeepsOnlyATableTheViewCanOpen) {
  const std::unique_ptr<host::testing::SignedOn> on = sample_->SignOn();
  const host::testing::SignedOn& t = *on;
  const std::int32_t session = t.on->session().id();
  QmViewHandle library{};
  ASSERT_EQ(host::runtime::Load("QM0500", session, &library.library), 0);
  auto rows = [&] {
    std::unique_ptr<host::db::Table> table;
    std::int64_t n = -1;
    if (t.on->database().OpenTable("QMOFD", &table) == 0) table->Count(&n);
    return n;
  };
  ASSERT_EQ(rows(), 7);
  EXPECT_TRUE(qm::framework::IsError(SvCreate(library, 0, t.on->link())));
  EXPECT_EQ(rows(), 7);
  ASSERT_EQ(SvDrop(library, session, t.on->link()), 0);
  EXPECT_TRUE(qm::framework::IsError(SvCreate(library, 0, t.on->link())));
  EXPECT_FALSE(TableExists(t, "QMOFD"));
  EXPECT_FALSE(Traces(t, "*** Optional field cache dump ***"));
  EXPECT_EQ(SvCreate(library, session, t.on->link()), 0);
  EXPECT_EQ(rows(), 0);
  EXPECT_TRUE(Traces(t, "*** Optional field cache dump ***"));
  host::runtime::Release(library.library);
}

}  // namespace
