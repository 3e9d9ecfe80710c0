// The transfer to G/L batches beyond what one view script shows: the
// drill-down link, and Create G/L Batch beside another session that holds
// the posting lock or the options counter.
#include "views/glentries/shared/gl_transfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "QMGLTR/layout.h"
#include "framework/resource_locks.h"
#include "host/db/database.h"
#include "host/db/process_log_file.h"
#include "host/meter/scripted_meter.h"
#include "host/services/session.h"
#include "modules/sample/testing/company_copies.h"
#include "host/testing/company.h"
#include "host/testing/layout_check.h"

namespace qm::glentries {
namespace {

using host::client::View;

TEST(GLTDrillDownLink, LengthsThenSequenceBatchAndEntry) {
  struct Case {
    std::int32_t sequence;
    const char* batch;
    const char* entry;
    const char* digits;
  };
  for (const Case& c : {Case{123, "000045", "00007", "321234500007"},
                        Case{1, "000001", "00001", "111100001"},
                        Case{1234567, "123456", "99999", "76123456712345699999"}})
    EXPECT_EQ(GLTDrillDownLink(c.sequence, c.batch, c.entry), c.digits) << c.sequence;
}

// The transfer's two fields as its layout.h numbers them, against the
// names the running view gives.
TEST(GLTransferLayout, EveryConstantNamesItsField) {
  constexpr host::testing::LayoutField kFields[] = {QM_LAYOUT_FIELD(QMGLTR, SWCREATEGL),
                                                    QM_LAYOUT_FIELD(QMGLTR, THRPOSTSEQ)};
  ::unsetenv("QM_VIEW_REGISTRY");
  const host::testing::TestCompany company(SampleCompanyCopy);
  const auto session = company.SignOn();
  EXPECT_EQ(host::testing::LayoutMismatches(session->client, kFields), std::vector<std::string>{});
}

bool Posted(const host::client::Outcome& o, std::int32_t number) {
  return std::any_of(o.messages.begin(), o.messages.end(),
                     [&](const auto& m) { return m.number == number; });
}

// A sign-on whose meters open (a test company's sign-on opens none, and
// Create G/L Batch needs one).
std::unique_ptr<host::testing::SignedOn> MeteredSignOn(const host::testing::TestCompany& company) {
  auto trace = std::make_shared<host::services::MemoryTraceSink>();
  host::signon::SignOnOptions options;
  options.company = company.path();
  options.trace = trace;
  options.meters =
      host::meter::ScriptedMeterFactory(std::make_shared<host::meter::MeterScript>());
  std::unique_ptr<host::signon::SignOn> on;
  std::string error;
  if (host::signon::SignOn::Open(options, &on, &error) != 0) throw std::runtime_error(error);
  host::client::Client client(on->session(), on->link(), trace);
  return std::unique_ptr<host::testing::SignedOn>(
      new host::testing::SignedOn{trace, std::move(on), std::move(client)});
}

// A company with one untransferred sequence (5) of one entry, and a second
// session that holds what a posting run or a numbering would.
class CreateGLBatchBeside : public ::testing::Test {
 protected:
  explicit CreateGLBatchBeside(const host::signon::CompanySetup& setup = {})
      : company_(ActivatedCompanyCopyOf(setup)) {}

  void SetUp() override {
    // The module stand-ins' tables; activation made the cash book's.
    for (const char* roto : {"BK0001", "CS0012", "GL0001", "GL0002", "GL0005", "GL0006",
                             "GL0008", "GL0010", "GL0030", "GL0401", "GL0402"})
      ASSERT_EQ(client().Create(roto).status, 0) << roto;
    // The options record activation made, with the next posting sequence
    // past 5 and consolidation by date.
    View o, c, e;
    ASSERT_EQ(client().Open("QM0001", &o).status, 0);
    o.Put("999999997", "10");
    o.Run(QM_OP_INIT);
    o.Put("OPTIONID", "QM01");
    ASSERT_EQ(o.Run(QM_OP_READ).status, 0);
    o.Put("NPSTSEQN", "6", false);
    o.Put("CONSOLDATE", "1", false);
    ASSERT_EQ(o.Run(QM_OP_UPDATE).status, 0);
    ASSERT_EQ(o.Run(QM_OP_POST).status, 0);
    ASSERT_EQ(client().Open("QM0034", &c).status, 0);
    ASSERT_EQ(client().Open("QM0036", &e).status, 0);
    const QmViewHandle entries[] = {e.handle()};
    const QmViewHandle control[] = {c.handle(), QmViewHandle{}};
    c.Compose(entries);
    e.Compose(control);
    c.Run(QM_OP_INIT);
    c.Put("BSEQUENCE", "5");
    ASSERT_EQ(c.Run(QM_OP_INSERT).status, 0);
    e.Run(QM_OP_INIT);
    e.Put("BANK", "TDBANK");
    ASSERT_EQ(e.Run(QM_OP_INSERT).status, 0);
    host::services::CompanyProfile profile;
    ASSERT_EQ(client().session().data().Profile(&profile), 0);
    company_id_ = profile.company_id;
  }

  host::client::Client& client() { return session_->client; }

  host::client::Outcome CreateGLBatch() {
    View t;
    EXPECT_EQ(client().Open("QM0091", &t).status, 0);
    t.Put("SWCREATEGL", "1");
    t.Put("THRPOSTSEQ", "5");
    return t.Run(QM_OP_PROCESS);
  }

  // Nothing written: no G/L batch, the sequence neither consolidated nor
  // transferred.
  void ExpectNothingWritten() {
    View b, c;
    ASSERT_EQ(client().Open("GL0008", &b).status, 0);
    b.Browse("", true);
    EXPECT_EQ(b.Run(QM_OP_FETCH).status, 1021);
    ASSERT_EQ(client().Open("QM0034", &c).status, 0);
    c.Put("BSEQUENCE", "5");
    ASSERT_EQ(c.Run(QM_OP_READ).status, 0);
    std::string consolidated, transferred;
    c.Get("SWGLCONSL", &consolidated);
    c.Get("SWPOSTGL", &transferred);
    EXPECT_EQ(consolidated, "0");
    EXPECT_EQ(transferred, "0");
  }

  host::testing::TestCompany company_;
  std::unique_ptr<host::testing::SignedOn> session_ = MeteredSignOn(company_);
  std::unique_ptr<host::testing::SignedOn> other_ = company_.SignOn();
  std::string company_id_;
};

TEST_F(CreateGLBatchBeside, APostingRunRefusesItAtOnce) {
  host::services::LockOwner* locks = other_->client.session().locks();
  ASSERT_NE(locks, nullptr);
  const std::string name = framework::ResourceName(company_id_, "QMPOST");
  ASSERT_EQ(locks->Lock(name), 0);
  const host::client::Outcome o = CreateGLBatch();
  EXPECT_EQ(o.status, 1000);
  EXPECT_TRUE(Posted(o, 38052));
  ExpectNothingWritten();
  locks->Unlock(name);
}

TEST_F(CreateGLBatchBeside, AHeldOptionsCounterFailsTheConsolidation) {
  host::services::LockOwner* locks = other_->client.session().locks();
  ASSERT_NE(locks, nullptr);
  const std::string name = framework::OptionsCounterName(company_id_);
  ASSERT_EQ(locks->Lock(name), 0);
  const host::client::Outcome o = CreateGLBatch();
  EXPECT_EQ(o.status, 1000);
  ExpectNothingWritten();
  locks->Unlock(name);
  // Once the counter is free the same run goes through.
  const host::client::Outcome again = CreateGLBatch();
  EXPECT_EQ(again.status, 0);
  EXPECT_TRUE(Posted(again, 37400));
}

std::vector<host::db::ProcessLogEntry> Log(const host::testing::TestCompany& company) {
  std::vector<host::db::ProcessLogEntry> entries;
  std::string error;
  EXPECT_EQ(host::db::ReadProcessLog(host::db::ProcessLogFilePath(company.path()), &entries,
                                     &error), 0) << error;
  return entries;
}

// Each run has a process-log entry of its own ("QMGLTR"): a run that
// transfers ends it completed; a run whose posting-journal views cannot be
// opened and composed answers 1000, writes nothing and leaves the
// diagnostic "ComposeQMPjnlViews" in its entry, ended with errors.
TEST_F(CreateGLBatchBeside, EachRunLeavesItsProcessLogEntry) {
  {
    std::unique_ptr<host::db::Database> db;
    ASSERT_EQ(host::db::Database::Open(company_.path(), &db), 0);
    host::db::TableDef values;
    ASSERT_EQ(db->DescribeTable("QMPJDTO", &values), 0);
    ASSERT_EQ(db->DropTable("QMPJDTO"), 0);
    const host::client::Outcome refused = CreateGLBatch();
    EXPECT_EQ(refused.status, 1000);
    ExpectNothingWritten();
    ASSERT_EQ(db->CreateTable(values), 0);
  }
  const host::client::Outcome done = CreateGLBatch();
  EXPECT_EQ(done.status, 0);
  const std::vector<host::db::ProcessLogEntry> log = Log(company_);
  ASSERT_EQ(log.size(), 2u);
  for (const auto& entry : log) EXPECT_EQ(Trimmed(entry.record.program), "QMGLTR");
  EXPECT_EQ(log[0].state, host::services::ProcessLogState::kCompletedWithErrors);
  EXPECT_NE(log[0].record.text.find("ComposeQMPjnlViews"), std::string::npos)
      << log[0].record.text;
  EXPECT_EQ(log[1].state, host::services::ProcessLogState::kCompleted);
}

// The consolidated rows carry the functional currency's decimals as the
// host's currency table has them (none for the yen): the consolidated line
// hands them to its journal line (GL0010 SCURNDEC).
class CreateGLBatchInYen : public CreateGLBatchBeside {
 protected:
  CreateGLBatchInYen() : CreateGLBatchBeside({.currency = "JPY", .currency_decimals = 0}) {}
};

TEST_F(CreateGLBatchInYen, TheConsolidatedLinesTakeTheFunctionalCurrencysDecimals) {
  // A line of 100 under the sequence's entry.
  View c, e, d;
  ASSERT_EQ(client().Open("QM0034", &c).status, 0);
  ASSERT_EQ(client().Open("QM0036", &e).status, 0);
  ASSERT_EQ(client().Open("QM0035", &d).status, 0);
  const QmViewHandle for_control[] = {e.handle()};
  const QmViewHandle for_entry[] = {c.handle(), d.handle()};
  const QmViewHandle for_line[] = {e.handle()};
  c.Compose(for_control);
  e.Compose(for_entry);
  d.Compose(for_line);
  c.Put("BSEQUENCE", "5");
  ASSERT_EQ(c.Run(QM_OP_READ).status, 0);
  e.Put("BSEQUENCE", "5");
  e.Put("ESEQUENCE", "1");
  ASSERT_EQ(e.Run(QM_OP_READ).status, 0);
  QmRequest generate{};
  generate.operation = -10201;
  generate.word2 = 2;
  ASSERT_EQ(d.Send(generate).status, 0);
  d.Put("ACCOUNT", "4000");
  d.Put("BANK", "TDBANK");
  d.Put("TRANSAMT", "100");
  ASSERT_EQ(d.Run(QM_OP_INSERT).status, 0);
  ASSERT_EQ(d.Run(QM_OP_POST).status, 0);

  const host::client::Outcome o = CreateGLBatch();
  EXPECT_EQ(o.status, 0);
  EXPECT_TRUE(Posted(o, 37400));
  View j;
  ASSERT_EQ(client().Open("GL0010", &j).status, 0);
  j.Browse("", true);
  ASSERT_EQ(j.Run(QM_OP_FETCH).status, 0);
  std::string account, decimals;
  j.Get("ACCTID", &account);
  j.Get("SCURNDEC", &decimals);
  EXPECT_EQ(account, "4000");
  EXPECT_EQ(decimals, "0");
}

}  // namespace
}  // namespace qm::glentries
