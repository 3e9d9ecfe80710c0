// The store's engines mean the same: every case runs on the engine of the
// run (SQLite, or the PostgreSQL server of QM_TEST_POSTGRES), and the cases
// about a server run only there.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/db/sql_engine.h"
#include "host/db/company_address.h"
#include "host/db/scratch_database.h"
#include "host/testing/temp_dir.h"

namespace host::db::testing {
namespace {

using engine::Connection;
using engine::Result;
using engine::Statement;
using Bytes = std::vector<std::uint8_t>;

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    company_ = scratch_.CompanyName((dir_.path() / "engine.db").string());
    Open(&db_);
    const auto& d = db_->dialect();
    ASSERT_EQ(db_->Execute(std::string("CREATE TABLE t (") + d.row_id + ", k " + d.blob +
                           " NOT NULL, n " + d.integer + " NOT NULL, r " + d.real + ")" +
                           d.table_suffix + "; CREATE UNIQUE INDEX t_k ON t (k)"),
              engine::kOk)
        << db_->ErrorMessage();
  }

  void Open(std::unique_ptr<Connection>* out, std::chrono::milliseconds busy = std::chrono::seconds(30)) {
    engine::Options options;
    options.create = true;
    options.busy_timeout = busy;
    std::string error;
    ASSERT_EQ(Connection::Open(company_, options, out, &error), engine::kOk) << error;
  }

  Result Insert(Connection& c, const Bytes& k, std::int64_t n, double r = 0) {
    std::unique_ptr<Statement> st;
    if (Result p = c.Prepare("INSERT INTO t (k, n, r) VALUES (?, ?, ?)", &st); p != engine::kOk)
      return p;
    st->BindBlob(1, k.data(), k.size());
    st->BindInt64(2, n);
    st->BindDouble(3, r);
    return st->Step();
  }

  std::int64_t Count(Connection& c) {
    std::unique_ptr<Statement> st;
    EXPECT_EQ(c.Prepare("SELECT COUNT(*) FROM t", &st), engine::kOk) << c.ErrorMessage();
    EXPECT_EQ(st->Step(), engine::kRow) << c.ErrorMessage();
    return st->Int64(0);
  }

  bool OnServer() const { return EngineOf(company_) == CompanyEngine::kPostgres; }

  host::testing::TempDir dir_;
  ScratchDatabases scratch_;
  std::string company_;
  std::unique_ptr<Connection> db_;
};

TEST_F(EngineTest, BlobsKeepEveryByteAndSortAsUnsignedBytes) {
  std::vector<Bytes> keys = {{},     {0},    {0, 0}, {' '},        {'A'},  {'A', 0, 'B'},
                             {0x7f}, {0x80}, {0xff}, {0xff, 0x00}, {'A', ' '}};
  for (std::size_t i = 0; i < keys.size(); ++i)
    ASSERT_EQ(Insert(*db_, keys[i], static_cast<std::int64_t>(i)), engine::kDone)
        << db_->ErrorMessage();
  std::sort(keys.begin(), keys.end());  // unsigned bytes, a prefix first
  std::unique_ptr<Statement> st;
  ASSERT_EQ(db_->Prepare("SELECT k FROM t ORDER BY k", &st), engine::kOk);
  std::vector<Bytes> read;
  while (st->Step() == engine::kRow) {
    EXPECT_EQ(st->Type(0), engine::ColumnType::kBlob);
    const auto b = st->Bytes(0);
    read.emplace_back(b.begin(), b.end());
  }
  EXPECT_EQ(read, keys);

  // A range by a row value, as a key-ordered walk seeks.
  ASSERT_EQ(db_->Prepare("SELECT n FROM t WHERE (k, n) > (?, ?) ORDER BY k LIMIT ?", &st),
            engine::kOk);
  const Bytes from = {'A'};
  st->BindBlob(1, from.data(), from.size());
  st->BindInt64(2, 4);
  st->BindInt64(3, 2);
  std::vector<std::int64_t> after;
  while (st->Step() == engine::kRow) after.push_back(st->Int64(0));
  EXPECT_EQ(after, (std::vector<std::int64_t>{5, 10}));  // "A\0B", then "A "
}

TEST_F(EngineTest, NumbersComeBackExactly) {
  const std::int64_t ints[] = {0, -1, std::numeric_limits<std::int64_t>::min(),
                               std::numeric_limits<std::int64_t>::max(), 123456789012345678};
  const double reals[] = {0.1, -2.5e-300, 1e300, 4.9e-324, 1.0 / 3};
  for (int i = 0; i < 5; ++i)
    ASSERT_EQ(Insert(*db_, {static_cast<std::uint8_t>(i)}, ints[i], reals[i]), engine::kDone)
        << db_->ErrorMessage();
  std::unique_ptr<Statement> st;
  ASSERT_EQ(db_->Prepare("SELECT n, r FROM t ORDER BY k", &st), engine::kOk);
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(st->Step(), engine::kRow);
    EXPECT_EQ(st->Type(0), engine::ColumnType::kInteger);
    EXPECT_EQ(st->Int64(0), ints[i]);
    EXPECT_EQ(st->Type(1), engine::ColumnType::kReal);
    EXPECT_EQ(st->Double(1), reals[i]);
  }
  EXPECT_EQ(st->Step(), engine::kDone);
  // An integral sum is an integer on both engines (PostgreSQL's is numeric).
  ASSERT_EQ(db_->Prepare("SELECT SUM(n) FROM t WHERE n > ? AND n < ?", &st), engine::kOk);
  st->BindInt64(1, -2);
  st->BindInt64(2, 1LL << 60);
  ASSERT_EQ(st->Step(), engine::kRow);
  EXPECT_EQ(st->Type(0), engine::ColumnType::kInteger);
  EXPECT_EQ(st->Int64(0), 123456789012345677);
}

// A statement prepared again once its last owner gave it up (SQLite serves
// the one given up) runs as a new one: unbound, from its first row, over
// the table as it is now. One prepared anew (or described) refuses a table
// dropped since, as the open of a table judges it.
TEST_F(EngineTest, AStatementPreparedAgainRunsAsANewOne) {
  ASSERT_EQ(Insert(*db_, {'a'}, 1), engine::kDone);
  ASSERT_EQ(Insert(*db_, {'b'}, 2), engine::kDone);
  const std::string read = "SELECT n FROM t WHERE n >= ? ORDER BY n";
  std::unique_ptr<Statement> st;
  ASSERT_EQ(db_->Prepare(read, &st), engine::kOk);
  st->BindInt64(1, 2);
  ASSERT_EQ(st->Step(), engine::kRow);  // left on its row, bound
  st.reset();
  ASSERT_EQ(db_->Prepare(read, &st), engine::kOk);
  EXPECT_EQ(st->Step(), engine::kDone) << "unbound: n >= NULL holds for no row";
  st->Reset();
  st->BindInt64(1, 1);
  ASSERT_EQ(st->Step(), engine::kRow);
  EXPECT_EQ(st->Int64(0), 1);
  st.reset();

  const std::string all = "SELECT * FROM t";
  ASSERT_EQ(db_->Prepare(all, &st), engine::kOk);
  ASSERT_EQ(st->Step(), engine::kRow);
  EXPECT_EQ(st->ColumnCount(), 4);
  st.reset();
  ASSERT_EQ(db_->Execute(std::string("ALTER TABLE t ADD COLUMN x ") + db_->dialect().integer),
            engine::kOk)
      << db_->ErrorMessage();
  ASSERT_EQ(db_->Prepare(all, &st), engine::kOk);
  ASSERT_EQ(st->Step(), engine::kRow);
  EXPECT_EQ(st->ColumnCount(), 5);
  st.reset();

  ASSERT_EQ(db_->Execute("DROP TABLE t"), engine::kOk) << db_->ErrorMessage();
  const Result r = db_->PrepareNew(all, &st);
  EXPECT_TRUE(r != engine::kOk || st->Describe() != engine::kOk);
  st.reset();
  ASSERT_EQ(db_->Prepare(all, &st) == engine::kOk && st->Step() == engine::kRow, false);
}

TEST_F(EngineTest, AFailedStatementFailsAloneInsideATransaction) {
  ASSERT_EQ(db_->BeginWrite(), engine::kOk) << db_->ErrorMessage();
  EXPECT_EQ(Insert(*db_, {'a'}, 1), engine::kDone);
  EXPECT_EQ(Insert(*db_, {'a'}, 2), engine::kUnique);
  EXPECT_EQ(Insert(*db_, {'b'}, 3), engine::kDone) << db_->ErrorMessage();
  // A statement that names a missing table, read or write, is refused (at
  // Prepare, Describe or its first step) and ends nothing either.
  for (const char* sql : {"SELECT * FROM nosuch WHERE a = ?", "DELETE FROM nosuch WHERE a = ?"}) {
    SCOPED_TRACE(sql);
    std::unique_ptr<engine::Statement> st;
    engine::Result r = db_->Prepare(sql, &st);
    if (r == engine::kOk) {
      st->BindInt64(1, 1);
      r = st->Step();
    }
    EXPECT_EQ(r, engine::kError);
    EXPECT_TRUE(db_->InTransaction());
  }
  EXPECT_EQ(Insert(*db_, {'c'}, 5), engine::kDone) << db_->ErrorMessage();
  EXPECT_TRUE(db_->InTransaction());
  ASSERT_EQ(db_->Commit(), engine::kOk) << db_->ErrorMessage();
  EXPECT_EQ(Count(*db_), 3);
  // Outside a transaction too: the refused row leaves nothing.
  EXPECT_EQ(Insert(*db_, {'b'}, 4), engine::kUnique);
  EXPECT_EQ(Count(*db_), 3);
}

TEST_F(EngineTest, SavepointsRollBackTheirOwnWorkOnly) {
  ASSERT_EQ(db_->BeginWrite(), engine::kOk);
  ASSERT_EQ(Insert(*db_, {'a'}, 1), engine::kDone);
  ASSERT_EQ(db_->Savepoint("qm_tx2"), engine::kOk);
  ASSERT_EQ(Insert(*db_, {'b'}, 2), engine::kDone);
  ASSERT_EQ(db_->RollbackTo("qm_tx2"), engine::kOk);
  ASSERT_EQ(db_->Release("qm_tx2"), engine::kOk);
  ASSERT_EQ(db_->Savepoint("qm_tx2"), engine::kOk);
  ASSERT_EQ(Insert(*db_, {'c'}, 3), engine::kDone);
  ASSERT_EQ(db_->Release("qm_tx2"), engine::kOk);
  ASSERT_EQ(db_->Commit(), engine::kOk);
  EXPECT_EQ(Count(*db_), 2);

  ASSERT_EQ(db_->BeginWrite(), engine::kOk);
  ASSERT_EQ(Insert(*db_, {'d'}, 4), engine::kDone);
  ASSERT_EQ(db_->Rollback(), engine::kOk);
  EXPECT_FALSE(db_->InTransaction());
  EXPECT_EQ(Count(*db_), 2);

  // A level's first statement fails alone: the level stays open, holds
  // what follows and can still be rolled back to, one level or two deep.
  ASSERT_EQ(db_->BeginWrite(), engine::kOk);
  ASSERT_EQ(db_->Savepoint("qm_tx2"), engine::kOk);
  EXPECT_EQ(Insert(*db_, {'a'}, 5), engine::kUnique);
  ASSERT_EQ(Insert(*db_, {'d'}, 6), engine::kDone) << db_->ErrorMessage();
  ASSERT_EQ(db_->RollbackTo("qm_tx2"), engine::kOk) << db_->ErrorMessage();
  ASSERT_EQ(Insert(*db_, {'e'}, 7), engine::kDone) << db_->ErrorMessage();
  ASSERT_EQ(db_->Release("qm_tx2"), engine::kOk);
  ASSERT_EQ(db_->Savepoint("qm_tx2"), engine::kOk);
  ASSERT_EQ(db_->Savepoint("qm_tx3"), engine::kOk);
  EXPECT_EQ(Insert(*db_, {'e'}, 8), engine::kUnique);
  ASSERT_EQ(db_->Release("qm_tx3"), engine::kOk);
  ASSERT_EQ(Insert(*db_, {'f'}, 9), engine::kDone) << db_->ErrorMessage();
  ASSERT_EQ(db_->Savepoint("qm_tx3"), engine::kOk);
  EXPECT_EQ(Insert(*db_, {'f'}, 10), engine::kUnique);
  ASSERT_EQ(db_->RollbackTo("qm_tx2"), engine::kOk) << db_->ErrorMessage();
  ASSERT_EQ(Insert(*db_, {'g'}, 11), engine::kDone) << db_->ErrorMessage();
  ASSERT_EQ(db_->Release("qm_tx2"), engine::kOk);
  ASSERT_EQ(db_->Commit(), engine::kOk) << db_->ErrorMessage();
  std::unique_ptr<Statement> st;
  ASSERT_EQ(db_->Prepare("SELECT n FROM t ORDER BY k", &st), engine::kOk);
  std::vector<std::int64_t> kept;
  while (st->Step() == engine::kRow) kept.push_back(st->Int64(0));
  EXPECT_EQ(kept, (std::vector<std::int64_t>{1, 3, 7, 11}));
}

TEST_F(EngineTest, OneWriterAtATime) {
  std::unique_ptr<Connection> other;
  Open(&other, std::chrono::milliseconds(100));
  ASSERT_EQ(db_->BeginWrite(), engine::kOk);
  ASSERT_EQ(Insert(*db_, {'a'}, 1), engine::kDone);
  // A second writer waits out its busy wait and is refused, in a transaction
  // of its own and with a single write; its reads go on meanwhile and see
  // only what is committed.
  EXPECT_EQ(other->BeginWrite(), engine::kBusy);
  EXPECT_FALSE(other->InTransaction());
  EXPECT_EQ(Insert(*other, {'b'}, 2), engine::kBusy);
  EXPECT_EQ(Count(*other), 0);
  ASSERT_EQ(db_->Commit(), engine::kOk);
  ASSERT_EQ(other->BeginWrite(), engine::kOk) << other->ErrorMessage();
  EXPECT_EQ(Insert(*other, {'b'}, 2), engine::kDone);
  ASSERT_EQ(other->Commit(), engine::kOk);
  EXPECT_EQ(Count(*db_), 2);
}

TEST(CompanyAddressTest, NamesAndTheirDisplay) {
  struct Case {
    const char* name;
    CompanyEngine engine;
    const char* shown;
  };
  const Case cases[] = {
      {"build/demo.db", CompanyEngine::kSqlite, "build/demo.db"},
      {"postgresql://db.example/co", CompanyEngine::kPostgres, "postgresql://db.example/co"},
      {"POSTGRES://clerk@db/co", CompanyEngine::kPostgres, "POSTGRES://clerk@db/co"},
      {"postgresql://clerk:s3cret@db:5433/co?sslmode=require", CompanyEngine::kPostgres,
       "postgresql://clerk:***@db:5433/co?sslmode=require"},
      {"postgresql:///co?host=/run/pg&password=s3cret&user=clerk", CompanyEngine::kPostgres,
       "postgresql:///co?host=/run/pg&password=***&user=clerk"},
      {"postgresql://a:b@c@host/co", CompanyEngine::kPostgres, "postgresql://a:***@host/co"},
      {"./postgresql://x", CompanyEngine::kSqlite, "./postgresql://x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EngineOf(c.name), c.engine) << c.name;
    EXPECT_EQ(CompanyDisplayName(c.name), c.shown) << c.name;
  }
  EXPECT_EQ(WithDatabase("postgresql:///postgres?host=/tmp/x&user=qm", "co"),
            "postgresql:///co?host=/tmp/x&user=qm");
  EXPECT_EQ(WithDatabase("postgresql://h:5432", "co"), "postgresql://h:5432/co");
  // A server company's name for the files a machine keeps of it: host,
  // port and database, never the password; a URI libpq cannot read has none.
  for (const auto& [uri, name] : std::initializer_list<std::pair<const char*, const char*>>{
           {"postgresql://clerk:s3cret@db.example:5433/books?sslmode=require",
            "db.example-5433-books"},
           {"postgresql:///co?host=/run/pg&port=6000&password=s3cret", "_run_pg-6000-co"},
           {"postgresql://h:5432/a%2F..%2Fb", "h-5432-a_.._b"},
           {"postgresql://[::1", ""}})
    EXPECT_EQ(CompanyServerName(uri), name) << uri;
}

// ---- A company on a server. ----

TEST_F(EngineTest, AServerThatCannotBeReachedIsNamedWithoutItsPassword) {
  if (!OnServer()) GTEST_SKIP() << "test skipped because the run is on SQLite";
  std::unique_ptr<Connection> c;
  std::string error;
  EXPECT_EQ(Connection::Open("postgresql://clerk:s3cret@127.0.0.1:1/co?connect_timeout=2", {},
                             &c, &error),
            engine::kLost);
  EXPECT_FALSE(c);
  EXPECT_NE(error.find("cannot reach the company database postgresql://clerk:***@127.0.0.1:1/co"),
            std::string::npos)
      << error;
  EXPECT_EQ(error.find("s3cret"), std::string::npos) << error;
}

// Over TCP the test cluster asks for the role's password, which only its
// libpq password file holds; it offers no TLS.
TEST_F(EngineTest, CredentialsComeAsLibpqReadsThemAndTlsWhenTheUriRequiresIt) {
  if (!OnServer() || TestServerTcpUri().empty())
    GTEST_SKIP() << "test skipped because the run has no test cluster";
  const std::string tcp = WithDatabase(TestServerTcpUri(), scratch_.names().back());
  struct Case {
    const char* what;
    std::string password_file, suffix;
    bool opens;
    const char* why;
  };
  const Case cases[] = {
      {"password file", TestServerPasswordFile(), "", true, ""},
      {"no password", dir_.path().string() + "/none", "", false, "no password supplied"},
      {"TLS preferred, not offered", TestServerPasswordFile(), "?sslmode=prefer", true, ""},
      {"TLS required", TestServerPasswordFile(), "?sslmode=require", false, "SSL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setenv("PGPASSFILE", c.password_file.c_str(), 1);
    std::unique_ptr<Connection> conn;
    std::string error;
    const Result r = Connection::Open(tcp + c.suffix, {}, &conn, &error);
    if (c.opens) {
      EXPECT_EQ(r, engine::kOk) << error;
      if (conn) {
        EXPECT_EQ(Count(*conn), 0);
      }
    } else {
      EXPECT_NE(r, engine::kOk);
      EXPECT_NE(error.find("cannot reach the company database " + tcp), std::string::npos) << error;
      EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
  }
  unsetenv("PGPASSFILE");
}

TEST_F(EngineTest, ALostConnectionAnswersLostAndLeavesNothingWritten) {
  if (!OnServer()) GTEST_SKIP() << "test skipped because the run is on SQLite";
  std::unique_ptr<Statement> st;
  ASSERT_EQ(db_->Prepare("SELECT pg_backend_pid()", &st), engine::kOk);
  ASSERT_EQ(st->Step(), engine::kRow);
  const std::int64_t pid = st->Int64(0);
  st.reset();
  ASSERT_EQ(db_->BeginWrite(), engine::kOk);
  ASSERT_EQ(Insert(*db_, {'a'}, 1), engine::kDone);

  std::unique_ptr<Connection> admin;
  Open(&admin);
  ASSERT_EQ(admin->Prepare("SELECT pg_terminate_backend(CAST(? AS INTEGER))", &st), engine::kOk);
  st->BindInt64(1, pid);
  ASSERT_EQ(st->Step(), engine::kRow) << admin->ErrorMessage();
  st.reset();

  EXPECT_EQ(Insert(*db_, {'b'}, 2), engine::kLost);
  EXPECT_EQ(db_->ErrorMessage(), "the connection to the company database was lost");
  EXPECT_EQ(db_->Commit(), engine::kLost);
  EXPECT_FALSE(db_->InTransaction());
  EXPECT_EQ(Count(*admin), 0);
}

TEST_F(EngineTest, ARoleWithoutRightsIsRefusedAsSuch) {
  if (!OnServer()) GTEST_SKIP() << "test skipped because the run is on SQLite";
  ASSERT_EQ(db_->Execute("DROP ROLE IF EXISTS qm_test_lowly; CREATE ROLE qm_test_lowly LOGIN"),
            engine::kOk)
      << db_->ErrorMessage();
  std::string uri = company_;
  const std::size_t user = uri.find("user=");
  ASSERT_NE(user, std::string::npos);
  uri = uri.substr(0, user) + "user=qm_test_lowly" +
        uri.substr(std::min(uri.find('&', user), uri.size()));
  std::unique_ptr<Connection> lowly;
  std::string error;
  ASSERT_EQ(Connection::Open(uri, {}, &lowly, &error), engine::kOk) << error;
  EXPECT_EQ(Insert(*lowly, {'a'}, 1), engine::kRights);
  EXPECT_NE(lowly->ErrorMessage().find("permission denied"), std::string::npos)
      << lowly->ErrorMessage();
  lowly.reset();
  EXPECT_EQ(db_->Execute("DROP ROLE qm_test_lowly"), engine::kOk) << db_->ErrorMessage();
}

// Five processes on the server over TCP, as bookkeepers on five machines:
// each takes the next number from a counter row and writes an entry under
// it, in a write transaction of its own. A sixth is killed in the middle of
// its transaction. Every number is taken once, none is lost, the killed
// one's row and counter change are rolled back, and the totals are exact.
TEST_F(EngineTest, ProcessesOnSeveralConnectionsTakeEveryNumberOnce) {
  if (!OnServer() || TestServerTcpUri().empty())
    GTEST_SKIP() << "test skipped because the run has no test cluster";
  const std::string tcp = WithDatabase(TestServerTcpUri(), scratch_.names().back());
  const auto& d = db_->dialect();
  ASSERT_EQ(db_->Execute(std::string("CREATE TABLE counter (one ") + d.integer +
                         " PRIMARY KEY, next " + d.integer + " NOT NULL)" + d.table_suffix +
                         "; INSERT INTO counter VALUES (1, 1)"),
            engine::kOk)
      << db_->ErrorMessage();
  setenv("PGPASSFILE", TestServerPasswordFile().c_str(), 1);
  constexpr int kProcesses = 5, kEntries = 40;

  // One entry: read the counter, write the row, move the counter on.
  auto take = [](Connection& c, std::int64_t amount) -> bool {
    if (c.BeginWrite() != engine::kOk) return false;
    std::unique_ptr<Statement> st;
    if (c.Prepare("SELECT next FROM counter WHERE one = 1", &st) != engine::kOk ||
        st->Step() != engine::kRow)
      return false;
    const std::int64_t number = st->Int64(0);
    st.reset();
    const std::string key = "E" + std::to_string(number);
    if (c.Prepare("INSERT INTO t (k, n) VALUES (?, ?)", &st) != engine::kOk) return false;
    st->BindBlob(1, key.data(), key.size());
    st->BindInt64(2, amount);
    if (st->Step() != engine::kDone) return false;
    if (c.Prepare("UPDATE counter SET next = ? WHERE one = 1", &st) != engine::kOk) return false;
    st->BindInt64(1, number + 1);
    if (st->Step() != engine::kDone) return false;
    st.reset();
    return c.Commit() == engine::kOk;
  };
  auto child = [&](const std::function<int(Connection&)>& body) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    std::unique_ptr<Connection> c;
    std::string error;
    engine::Options options;
    options.busy_timeout = std::chrono::seconds(20);
    if (Connection::Open(tcp, options, &c, &error) != engine::kOk) _exit(100);
    _exit(body(*c));
  };

  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  // The one killed: it holds the write lock with a row written when killed.
  const pid_t killed = child([&](Connection& c) {
    std::unique_ptr<Statement> st;
    if (c.BeginWrite() != engine::kOk || c.Prepare("INSERT INTO t (k, n) VALUES (?, ?)", &st) != 0)
      return 1;
    st->BindBlob(1, "killed", 6);
    st->BindInt64(2, 1000000);
    if (st->Step() != engine::kDone) return 1;
    const char ok = 1;
    if (write(ready[1], &ok, 1) != 1) return 1;
    for (;;) pause();
  });
  ASSERT_GT(killed, 0);
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  std::vector<pid_t> clerks;
  for (int p = 0; p < kProcesses; ++p)
    clerks.push_back(child([&, p](Connection& c) {
      for (int i = 0; i < kEntries; ++i)
        if (!take(c, (p + 1) * 100 + i)) return 2;
      return 0;
    }));
  // The clerks wait on the killed one's write lock until the server sees
  // its connection drop.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_EQ(kill(killed, SIGKILL), 0);
  ASSERT_EQ(waitpid(killed, nullptr, 0), killed);
  close(ready[0]);
  close(ready[1]);
  for (const pid_t pid : clerks) {
    int wstatus = 0;
    ASSERT_EQ(waitpid(pid, &wstatus, 0), pid);
    EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0) << "status " << wstatus;
  }
  unsetenv("PGPASSFILE");

  constexpr int kAll = kProcesses * kEntries;
  std::unique_ptr<Statement> st;
  ASSERT_EQ(db_->Prepare("SELECT next FROM counter", &st), engine::kOk);
  ASSERT_EQ(st->Step(), engine::kRow);
  EXPECT_EQ(st->Int64(0), kAll + 1);
  ASSERT_EQ(db_->Prepare("SELECT k FROM t", &st), engine::kOk);
  std::vector<std::string> keys;
  while (st->Step() == engine::kRow) keys.emplace_back(st->Text(0));
  std::vector<std::string> expected;
  for (int n = 1; n <= kAll; ++n) expected.push_back("E" + std::to_string(n));
  std::sort(keys.begin(), keys.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(keys, expected);  // no number twice, none lost, no "killed"
  // sum over p of kEntries * (p + 1) * 100 + (0 + ... + kEntries - 1)
  std::int64_t total = 0;
  for (int p = 0; p < kProcesses; ++p)
    for (int i = 0; i < kEntries; ++i) total += (p + 1) * 100 + i;
  ASSERT_EQ(db_->Prepare("SELECT SUM(n), COUNT(*) FROM t", &st), engine::kOk);
  ASSERT_EQ(st->Step(), engine::kRow);
  EXPECT_EQ(st->Int64(0), total);
  EXPECT_EQ(st->Int64(1), kAll);
}

}  // namespace
}  // namespace host::db::testing
