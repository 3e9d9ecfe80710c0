// Company files: creation, refusal of foreign or damaged files, survival of
// a killed process, and the application register.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "host/db/company_schema.h"
#include "host/db/app_register.h"
#include "host/db/company_address.h"
#include "host/db/sql_engine.h"
#include "host/db/store_status.h"
#include "host/testing/killed_writer.h"
#include "store_fixture.h"

namespace host::db::testing {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void Spit(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> Files(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class CompanyTest : public StoreTest {};

TEST_F(CompanyTest, CreateRefusesAnythingAlreadyThere) {
  db_.reset();
  const std::string company = Slurp(path_);
  std::string error;
  EXPECT_EQ(CreateCompany(path_, &error), status::kHostFailure);
  EXPECT_NE(error.find(path_), std::string::npos);
  EXPECT_EQ(Slurp(path_), company);

  const std::string other = dir_ + "/notes.txt";
  Spit(other, "not a company");
  EXPECT_EQ(CreateCompany(other, &error), status::kHostFailure);
  EXPECT_EQ(Slurp(other), "not a company");
}

// A build is written with SQLite's rollback journal; the finished company
// is in WAL mode (header bytes 18 and 19 are 2), holds what the build wrote,
// and nothing of the build is left beside it.
TEST_F(CompanyTest, AFinishedBuildIsAWalCompanyWithWhatItWasGiven) {
  const std::string target = dir_ + "/built.db";
  std::unique_ptr<CompanyBuild> build;
  std::string error;
  ASSERT_EQ(CompanyBuild::Begin(target, &build, &error), status::kOk) << error;
  {
    std::unique_ptr<Database> db;
    ASSERT_EQ(Database::Open(build->file(), &db, &error), status::kOk) << error;
    ASSERT_EQ(db->CreateTable(SampleDef()), status::kOk) << db->last_error();
  }
  ASSERT_EQ(build->Finish(&error), status::kOk) << error;
  build.reset();
  const std::string header = Slurp(target).substr(0, 20);
  EXPECT_EQ(header[18], 2);
  EXPECT_EQ(header[19], 2);
  std::unique_ptr<Database> db;
  ASSERT_EQ(Database::Open(target, &db, &error), status::kOk) << error;
  TableDef stored;
  EXPECT_EQ(db->DescribeTable("QMTEST", &stored), status::kOk);
  db.reset();
  for (const std::string& name : Files(dir_)) {
    EXPECT_NE(name, "built.db-journal");
    EXPECT_EQ(name.find("built.db.qm-new-"), std::string::npos) << name;
  }
}

TEST_F(CompanyTest, ForeignDamagedOrMissingFilesAreRefusedUntouched) {
  db_.reset();
  std::string damaged = Slurp(path_);
  for (std::size_t i = 100; i < damaged.size(); ++i) damaged[i] = '\x5A';
  sqlite3* foreign_db = nullptr;
  ASSERT_EQ(sqlite3_open((dir_ + "/foreign.db").c_str(), &foreign_db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(foreign_db,
                         "PRAGMA journal_mode=WAL; CREATE TABLE t(x); INSERT INTO t VALUES (1)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(foreign_db);
  std::string newer = Slurp(path_);
  newer[63] = 99;  // user_version

  struct Case {
    const char* name;
    std::string bytes;  // empty name: leave absent
    bool write;
  } cases[] = {
      {"missing.db", "", false},
      {"empty.db", "", true},
      {"text.db", "hello, not a database at all; hello, not a database at all; hello, "
                  "not a database at all; hello", true},
      {"foreign.db", "", false},
      {"damaged.db", damaged, true},
      {"newer.db", newer, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_ + "/" + c.name;
    if (c.write) Spit(path, c.bytes);
    const std::vector<std::string> before = Files(dir_);
    const std::string bytes = Slurp(path);
    std::unique_ptr<Database> db;
    std::string error;
    EXPECT_EQ(Database::Open(path, &db, &error), status::kHostFailure);
    EXPECT_EQ(db, nullptr);
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(Files(dir_), before);  // no journal, WAL or lock file appeared
    EXPECT_EQ(Slurp(path), bytes);
  }
}

// On a server: a company is made only in an empty database, and a database
// that holds none is not opened as one; neither refusal changes anything.
TEST_F(CompanyTest, OnAServerACompanyIsMadeInAnEmptyDatabaseOnly) {
  if (EngineOf(path_) != CompanyEngine::kPostgres)
    GTEST_SKIP() << "test skipped because the run is on SQLite";
  MakeSample();
  Insert({Sample("B1", "R1", 1)});
  table_.reset();
  db_.reset();
  std::string error;
  EXPECT_EQ(CreateCompany(path_, &error), status::kHostFailure);
  EXPECT_NE(error.find("not empty"), std::string::npos) << error;
  db_ = OpenDb();
  ASSERT_EQ(db_->OpenTable(SampleDef(), &table_), 0) << db_->last_error();
  EXPECT_EQ(Count(), 1);

  ScratchDatabases scratch;
  const std::string empty = scratch.NewDatabase();
  std::unique_ptr<Database> none;
  EXPECT_EQ(Database::Open(empty, &none, &error), status::kHostFailure);
  EXPECT_NE(error.find("not a company database"), std::string::npos) << error;
  EXPECT_EQ(CreateCompany(empty, &error), 0) << error;
  EXPECT_EQ(Database::Open(empty, &none, &error), 0) << error;
}

// A server that cannot be reached is named in every refusal, never with its
// password: at the open, at the create and at a file build (which a server
// company is not made by).
TEST_F(CompanyTest, AServerThatCannotBeReachedIsNamedWithoutItsPassword) {
  for (const char* uri : {"postgresql://clerk:s3cret@127.0.0.1:1/co",
                          "postgres:///co?host=/nowhere&password=s3cret"}) {
    SCOPED_TRACE(uri);
    std::unique_ptr<Database> db;
    std::unique_ptr<CompanyBuild> build;
    std::string errors[3];
    EXPECT_EQ(Database::Open(uri, &db, &errors[0]), status::kHostFailure);
    EXPECT_EQ(CreateCompany(uri, &errors[1]), status::kHostFailure);
    EXPECT_EQ(CompanyBuild::Begin(uri, &build, &errors[2]), status::kHostFailure);
    for (const std::string& error : errors) {
      EXPECT_NE(error.find(CompanyDisplayName(uri)), std::string::npos) << error;
      EXPECT_EQ(error.find("s3cret"), std::string::npos) << error;
    }
    EXPECT_NE(errors[0].find("cannot reach"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("cannot reach"), std::string::npos) << errors[1];
  }
}

// What is no company on a server is refused by every opener (the check
// each runs first, and the store's open) with the server's reason, named
// without the password its URI carries: a server that cannot be reached,
// a database without a company, a role without rights on the company's
// tables. Nothing is made in the empty database.
TEST_F(CompanyTest, OnAServerWhatIsNoCompanyIsRefusedForWhatItIs) {
  if (EngineOf(path_) != CompanyEngine::kPostgres)
    GTEST_SKIP() << "test skipped because the run is on SQLite";
  ScratchDatabases scratch;
  ScratchRole role;
  const std::vector<NoCompany> cases = NoCompanies(scratch, role, path_);
  if (cases.empty()) GTEST_SKIP() << "test skipped because the server's URI names no user=";
  for (const auto& c : cases) {
    SCOPED_TRACE(CompanyDisplayName(c.uri));
    std::string errors[2], real = "unchanged";
    std::unique_ptr<Database> db;
    EXPECT_EQ(OpenableCompanyFile(c.uri, &real, &errors[0]), status::kHostFailure);
    EXPECT_EQ(real, "unchanged");
    EXPECT_EQ(Database::Open(c.uri, &db, &errors[1]), status::kHostFailure);
    EXPECT_EQ(db, nullptr);
    for (const std::string& error : errors) {
      EXPECT_NE(error.find(c.reason), std::string::npos) << error;
      EXPECT_NE(error.find(CompanyDisplayName(c.uri)), std::string::npos) << error;
      EXPECT_EQ(error.find(kNoCompanyPassword), std::string::npos) << error;
    }
  }
  std::unique_ptr<engine::Connection> empty;
  std::string error;
  EXPECT_EQ(OpenEmptyServerDatabase(cases[1].uri, &empty, &error), status::kOk) << error;
  // The company itself passes the check, named by its URI.
  std::string real;
  EXPECT_EQ(OpenableCompanyFile(path_, &real, &error), status::kOk) << error;
  EXPECT_EQ(real, path_);
}

// Whether another process sees a lock of this process on the company
// file's shared range, where SQLite's connections hold their shared locks
// (a write lock asked for there would be refused).
bool OthersSeeOurSharedLock(const std::string& path) {
  const pid_t child = ::fork();
  if (child == 0) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    struct flock l {};
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    l.l_start = 0x40000002;  // SQLite's shared range: 510 bytes after the pending byte + 1
    l.l_len = 510;
    const bool seen = fd >= 0 && ::fcntl(fd, F_GETLK, &l) == 0 && l.l_type != F_UNLCK;
    ::_exit(seen ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Probing a company file beside an open connection of the same process
// leaves that connection's shared lock in place: a plain open and close of
// the file dropped it, so another process closing its last connection took
// the file as unused and removed the write-ahead log under this one.
TEST_F(CompanyTest, AProbeBesideAnOpenConnectionLeavesItsLocks) {
  ASSERT_TRUE(OthersSeeOurSharedLock(path_));
  EXPECT_EQ(ProbeCompanyFile(path_), CompanyFile::kCompany);
  EXPECT_TRUE(OthersSeeOurSharedLock(path_));
  std::unique_ptr<Database> second;
  std::string error;
  ASSERT_EQ(Database::Open(path_, &second, &error), 0) << error;
  second.reset();
  EXPECT_TRUE(OthersSeeOurSharedLock(path_));
}

// A process killed inside a transaction leaves the file as of its last
// outer commit.
TEST_F(CompanyTest, KilledWriterLeavesOnlyCommittedWork) {
  MakeSample();
  Insert({Sample("B1", "COMMITTED", 1)});
  table_.reset();
  db_.reset();

  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    std::unique_ptr<Database> db;
    std::unique_ptr<Table> t;
    // The child uses the durable default, as a real session does.
    if (Database::Open(path_, &db) != 0 || db->OpenTable(SampleDef(), &t) != 0) ::_exit(2);
    Cursor c(*t);
    if (db->Begin() != 0) ::_exit(3);
    for (int i = 0; i < 500; ++i)
      if (c.Insert(Sample("B2", "PENDING", i).data()) != 0) ::_exit(4);
    if (db->Begin() != 0 || c.Insert(Sample("B3", "INNER", 1).data()) != 0 || db->Commit() != 0)
      ::_exit(5);
    (void)!::write(ready[1], "x", 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char x = 0;
  ASSERT_EQ(::read(ready[0], &x, 1), 1) << "the child failed before its transaction";
  ::close(ready[0]);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));

  db_ = OpenDb();
  ASSERT_NE(db_, nullptr);
  ASSERT_EQ(db_->OpenTable(SampleDef(), &table_), 0);
  EXPECT_EQ(Count(), 1);
  Cursor c(*table_);
  Record r = Sample("B1", "COMMITTED", 1);
  EXPECT_EQ(c.Read(0, r.data()), 0);
  EXPECT_EQ(db_->Begin(), 0);  // the dead writer's lock is gone
  EXPECT_EQ(db_->Commit(), 0);
}

// A writer killed just before any one of its changes (each insert and
// rewrite, and the commit) leaves all of its transaction or none of it.
TEST_F(CompanyTest, WriterKilledAtAnyWriteLeavesAllOrNothing) {
  MakeSample();
  Insert({Sample("B1", "COMMITTED", 1)});
  table_.reset();
  db_.reset();
  constexpr int kRows = 20;
  const auto work = [this] {
    std::unique_ptr<Database> db;
    std::unique_ptr<Table> t;
    if (Database::Open(path_, &db) != 0 || db->OpenTable(SampleDef(), &t) != 0) return false;
    Cursor c(*t);
    Record r = Sample("B1", "COMMITTED", 1);
    if (db->Begin() != 0 || c.Read(0, r.data()) != 0) return false;
    PutInt(r, SampleDef(), kFlag, 7);
    if (c.Rewrite(r.data()) != 0) return false;
    for (int i = 0; i < kRows; ++i)
      if (c.Insert(Sample("B2", "NEW", i).data()) != 0) return false;
    return db->Commit() == 0;
  };
  // Every run starts from the company as it is now.
  const std::string before = Slurp(path_);
  const auto restore = [&] {
    fs::remove(path_ + "-wal");
    fs::remove(path_ + "-shm");
    Spit(path_, before);
  };
  const int writes = host::testing::CountWrites(work);
  ASSERT_EQ(writes, kRows + 2);  // the rewrite, the inserts, the commit
  const std::int64_t old_flag = GetInt(Sample("B1", "COMMITTED", 1), SampleDef(), kFlag);
  // Only the last run (one write past the work's) runs to its end.
  for (int n = 1; n <= writes + 1; ++n) {
    SCOPED_TRACE(n);
    restore();
    const auto outcome = host::testing::RunKilledAtWrite(n, work);
    ASSERT_EQ(outcome, n <= writes ? host::testing::KilledOutcome::kKilled
                                   : host::testing::KilledOutcome::kFinished);
    db_ = OpenDb();
    ASSERT_NE(db_, nullptr);
    ASSERT_EQ(db_->OpenTable(SampleDef(), &table_), 0);
    Cursor c(*table_);
    Record r = Sample("B1", "COMMITTED", 1);
    ASSERT_EQ(c.Read(0, r.data()), 0);
    const bool all = n == writes + 1;
    EXPECT_EQ(Count(), all ? kRows + 1 : 1);
    EXPECT_EQ(GetInt(r, SampleDef(), kFlag), all ? 7 : old_flag);
    table_.reset();
    db_.reset();
  }
}

TEST_F(CompanyTest, ApplicationRegister) {
  ASSERT_EQ(RegisterAdd(*db_, {"QM", "00", "QM", "67A", true}), 0);
  ASSERT_EQ(RegisterAdd(*db_, {"BK", "11", "QM", "67A", true}), 0);
  EXPECT_EQ(RegisterAdd(*db_, {"QM", "00", "QM", "66A", false}), kDuplicateKey);
  RegisterEntry e;
  ASSERT_EQ(RegisterFind(*db_, "QM", "00", "QM  ", &e), 0);  // trailing blanks ignored
  EXPECT_EQ(e.version, "67A");
  EXPECT_TRUE(e.active);
  EXPECT_EQ(RegisterFind(*db_, "AP", "11", "QM", &e), status::kNotFound);
  std::vector<RegisterEntry> all;
  ASSERT_EQ(RegisterList(*db_, &all), 0);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].app_id, "BK");
  ASSERT_EQ(RegisterRemove(*db_, "BK", "11", "QM"), 0);
  EXPECT_EQ(RegisterRemove(*db_, "BK", "11", "QM"), status::kNotFound);
}

// A Database closed while another of the process is open on the company
// gives its connection to the next one (the schema SQLite read stays
// read); nothing of the session that used it before goes with it.
class KeptConnectionTest : public StoreTest {
 protected:
  // Runs `change` on a Database of a child process of its own.
  static void InAnotherProcess(const std::string& path,
                               const std::function<bool(Database&)>& change) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::unique_ptr<Database> db;
      DatabaseOptions o;
      o.durable = false;
      ::_exit(Database::Open(path, &db, nullptr, o) == 0 && change(*db) ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
};

TEST_F(KeptConnectionTest, TheNextDatabaseGetsNoTransactionLockOrRecordOfTheLast) {
  MakeSample();
  Insert({Sample("B1", "KEPT", 1, 20260115, 100)});
  const TableDef def = SampleDef();
  sqlite3* handle = nullptr;
  {
    std::unique_ptr<Database> a = OpenDb();
    handle = a->handle();
    std::unique_ptr<Table> t;
    ASSERT_EQ(a->OpenTable(def, &t), 0);
    Cursor c(*t);
    Record r = Sample("B1", "KEPT", 1);
    ASSERT_EQ(c.Read(0, r.data(), true), 0);  // read, cached and locked
    ASSERT_EQ(a->Begin(), 0);
    ASSERT_EQ(c.Insert(Sample("B2", "PENDING", 1).data()), 0);
    ASSERT_EQ(a->LockRecord("QMTEST named"), 0);
    // Closed with its transaction open, the record and the name locked.
  }
  // Another session changes the record read.
  {
    Cursor c(*table_);
    Record r = Sample("B1", "KEPT", 1);
    ASSERT_EQ(c.Read(0, r.data(), true), 0) << "the lock went with its session";
    PutInt(r, def, kAmount, 200);
    ASSERT_EQ(c.Rewrite(r.data()), 0);
  }
  EXPECT_EQ(db_->LockRecord("QMTEST named"), 0);
  db_->UnlockRecord("QMTEST named");

  std::unique_ptr<Database> b = OpenDb();
  ASSERT_EQ(b->handle(), handle) << "the connection was not kept";
  EXPECT_EQ(b->transaction_depth(), 0);
  EXPECT_FALSE(b->connection().InTransaction());
  std::unique_ptr<Table> t;
  ASSERT_EQ(b->OpenTable(def, &t), 0);
  std::int64_t n = 0;
  ASSERT_EQ(t->Count(&n), 0);
  EXPECT_EQ(n, 1) << "the insert of the transaction left open stayed";
  Cursor c(*t);
  Record r = Sample("B1", "KEPT", 1);
  ASSERT_EQ(c.Read(0, r.data()), 0);
  EXPECT_EQ(GetInt(r, def, kAmount), 200);
  // Its own locks and transactions work as a new connection's.
  ASSERT_EQ(b->LockRecord("QMTEST named"), 0);
  EXPECT_EQ(db_->LockRecord("QMTEST named"), status::kLockBusy);
  EXPECT_EQ(b->Begin(), 0);
  EXPECT_EQ(b->Commit(), 0);
}

TEST_F(KeptConnectionTest, WhatAnotherProcessChangesInTheSchemaIsSeen) {
  std::unique_ptr<Database> a = OpenDb();
  sqlite3* handle = a->handle();
  a.reset();
  // A table made and the layout version raised elsewhere: the kept
  // connection sees the table, and an open is refused as one of a file made
  // by a newer program.
  InAnotherProcess(path_, [](Database& db) { return db.CreateTable(SampleDef()) == 0; });
  a = OpenDb();
  ASSERT_EQ(a->handle(), handle) << "the connection was not kept";
  std::unique_ptr<Table> t;
  EXPECT_EQ(a->OpenTable(SampleDef(), &t), 0) << a->last_error();
  t.reset();
  a.reset();
  InAnotherProcess(path_, [](Database& db) {
    return db.connection().Execute("PRAGMA user_version = " +
                                   std::to_string(kCompanySchemaVersion + 1)) == engine::kOk;
  });
  std::unique_ptr<Database> newer;
  std::string error;
  EXPECT_NE(Database::Open(path_, &newer, &error), 0);
  EXPECT_NE(error.find("newer"), std::string::npos) << error;
}

// The layouts a connection read stay with it, and with the next Database
// it serves, only while nothing could have changed them: the next open sees
// the dictionary changed by another process, by another connection of this
// process or by the connection itself past the store, and a table made
// anew elsewhere.
TEST_F(KeptConnectionTest, TheNextOpenSeesALayoutChangedSinceItWasRead) {
  MakeSample();
  table_.reset();
  const auto record_length = [](int n) {
    return "UPDATE host_tables SET record_length = " + std::to_string(n) +
           " WHERE name = 'QMTEST'";
  };
  TableDef wider = SampleDef();
  wider.fields.push_back({"EXTRA", 58, 2, core::FieldType::kInt16, 0});
  wider.record_length = 60;
  enum Where { kAnotherProcess, kAnotherConnection, kItself };
  const struct {
    const char* what;
    Where where;
    std::function<bool(Database&)> change;
    int record_length;
    std::size_t fields;
  } cases[] = {
      {"another process's dictionary change", kAnotherProcess,
       [&](Database& db) { return db.connection().Execute(record_length(64)) == engine::kOk; },
       64, 9},
      {"another connection's dictionary change", kAnotherConnection,
       [&](Database& db) { return db.connection().Execute(record_length(62)) == engine::kOk; },
       62, 9},
      {"its own change past the store", kItself,
       [&](Database& db) { return db.connection().Execute(record_length(66)) == engine::kOk; },
       66, 9},
      {"the table made anew by another process", kAnotherProcess,
       [&](Database& db) {
         return db.DropTable("QMTEST") == 0 && db.CreateTable(wider) == 0;
       },
       60, 10},
      // Its SQL table gone, the dictionary as it was: the open is refused.
      {"its own table dropped past the store", kItself,
       [&](Database& db) {
         return db.connection().Execute("DROP TABLE \"QMTEST\"") == engine::kOk;
       },
       0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<Database> a = OpenDb();
    std::unique_ptr<Table> t;
    ASSERT_EQ(a->OpenTable("QMTEST", &t), 0) << a->last_error();
    t.reset();
    if (c.where == kItself) {
      ASSERT_TRUE(c.change(*a));
    } else {
      a.reset();
      if (c.where == kAnotherProcess) InAnotherProcess(path_, c.change);
      if (c.where == kAnotherConnection) ASSERT_TRUE(c.change(*db_));
      a = OpenDb();
    }
    if (c.record_length == 0) {
      EXPECT_NE(a->OpenTable("QMTEST", &t), 0);
      continue;
    }
    ASSERT_EQ(a->OpenTable("QMTEST", &t), 0) << a->last_error();
    EXPECT_EQ(t->def().record_length, c.record_length);
    EXPECT_EQ(t->def().fields.size(), c.fields);
    t.reset();
    TableDef described;
    ASSERT_EQ(a->DescribeTable("QMTEST", &described), 0);
    EXPECT_EQ(described.record_length, c.record_length);
  }
}

TEST_F(KeptConnectionTest, TheLastDatabaseClosedClosesTheKeptOnes) {
  std::unique_ptr<Database> a = OpenDb();
  a.reset();  // kept: db_ is open
  table_.reset();
  db_.reset();
  // SQLite's last connection of the file takes its log back into it.
  EXPECT_FALSE(fs::exists(path_ + "-wal"));
  EXPECT_FALSE(fs::exists(path_ + "-shm"));
}

}  // namespace
}  // namespace host::db::testing
