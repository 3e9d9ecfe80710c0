// The process log: entries written by one connection are read by another at
// once, kept at the record's widths and stamped by the clock; a file that
// cannot be written is refused, not a crash. The log's own cases run on the
// engine of the run (a log file, or a table of a database on the server of
// QM_TEST_POSTGRES); the file's on SQLite.
#include "host/db/process_log_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "host/db/company_address.h"
#include "host/db/scratch_database.h"
#include "store_fixture.h"

namespace host::db::testing {
namespace {

using services::ProcessLogRecord;
using services::ProcessLogState;

TEST(ProcessLog, EntriesAreCommittedAtOnceAndReadByAnotherConnection) {
  const TempCompany file;
  ScratchDatabases scratch;
  const std::string company = scratch.CompanyName(file.path());
  const std::string path = ProcessLogFilePath(company);
  EXPECT_EQ(path, EngineOf(company) == CompanyEngine::kSqlite ? file.path() + ".log" : company);
  std::vector<ProcessLogEntry> entries;
  ASSERT_EQ(ReadProcessLog(path, &entries), 0);  // no file yet: no entry
  EXPECT_TRUE(entries.empty());

  const core::FixedClock clock(core::Date{20260302}, core::Time{9304512});
  FileProcessLog first(path, &clock), second(path, &clock);
  std::int32_t a = 0, b = 0;
  ASSERT_EQ(first.Add(ProcessLogRecord{"Posting batches started.", "SAMLTD", "QMPOST", 200, 200},
                      &a), 0) << first.last_error();
  ASSERT_EQ(second.Add(ProcessLogRecord{"other", "SAMLTDXX", "QMCLRE"}, &b), 0);
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(first.UpdateText(a, std::string(250, 'x')), 0);
  EXPECT_EQ(second.End(a, ProcessLogState::kCompletedWithErrors), 0);  // any connection
  EXPECT_EQ(first.End(b, ProcessLogState::kRunning), status::kInvalidValue);
  EXPECT_EQ(first.UpdateText(b + 7, "none"), status::kNotFound);
  EXPECT_EQ(first.End(b + 7, ProcessLogState::kCompleted), status::kNotFound);

  ASSERT_EQ(ReadProcessLog(path, &entries), 0);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].number, a);
  EXPECT_EQ(entries[0].date, core::Date{20260302});
  EXPECT_EQ(entries[0].time, core::Time{9304512});
  EXPECT_EQ(entries[0].record.text, std::string(199, 'x'));
  EXPECT_EQ(entries[0].record.key, "SAMLTD");
  EXPECT_EQ(entries[0].record.program, "QMPOST  ");
  EXPECT_EQ(entries[0].record.value1, 200);
  EXPECT_EQ(entries[0].state, ProcessLogState::kCompletedWithErrors);
  EXPECT_EQ(entries[1].record.key, "SAMLTD");  // cut to 6
  EXPECT_EQ(entries[1].record.text, "other" + std::string(194, ' '));
  EXPECT_EQ(entries[1].state, ProcessLogState::kRunning);
}

// An entry is active while the log (the session) that added it lives and
// has not ended it; a log that goes without ending it (a killed run) leaves
// it running but not active. The company's named locks carry the activity.
TEST(ProcessLog, AnEntryIsActiveWhileItsLogLivesAndHasNotEndedIt) {
  const TempCompany file;
  ScratchDatabases scratch;
  const std::string locks = scratch.CompanyName(file.path());
  const std::string path = ProcessLogFilePath(locks);
  FileProcessLog watcher(path, nullptr, locks);
  std::int32_t ended = 0, left = 0;
  {
    FileProcessLog run(path, nullptr, locks);
    ASSERT_EQ(run.Add(ProcessLogRecord{"check", "SAMLTD", "QMINTCK"}, &ended), 0);
    ASSERT_EQ(run.Add(ProcessLogRecord{"check", "SAMLTD", "QMINTCK"}, &left), 0);
    EXPECT_TRUE(watcher.Active(ended));
    EXPECT_TRUE(run.Active(left));  // its own
    ASSERT_EQ(run.End(ended, ProcessLogState::kCompleted), 0);
    EXPECT_FALSE(watcher.Active(ended));
    EXPECT_TRUE(watcher.Active(left));
  }
  EXPECT_FALSE(watcher.Active(left));
  EXPECT_FALSE(watcher.Active(left + 5));
  std::vector<services::ProcessLogListing> listed;
  ASSERT_EQ(watcher.List(&listed), 0);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[1].number, left);
  EXPECT_EQ(listed[1].state, ProcessLogState::kRunning);
  EXPECT_EQ(listed[1].record.program, "QMINTCK ");
}

TEST(ProcessLogFile, AFileThatCannotBeWrittenIsRefused) {
  const TempCompany company;
  FileProcessLog log(company.dir() + "/no/such/folder/company.db.log");
  std::int32_t entry = 0;
  EXPECT_EQ(log.Add(ProcessLogRecord{"text", "SAMLTD", "QMPOST"}, &entry), status::kHostFailure);
  EXPECT_NE(log.last_error().find("cannot be opened"), std::string::npos) << log.last_error();
  EXPECT_EQ(log.UpdateText(1, "x"), status::kHostFailure);
  std::vector<ProcessLogEntry> entries;
  std::string error;
  const std::string not_a_log = company.path();  // a company database holds no log table
  EXPECT_EQ(ReadProcessLog(not_a_log, &entries, &error), status::kHostFailure);
  EXPECT_NE(error.find("cannot be read"), std::string::npos);
}

// The log is its company's: shared as the company file is (its bits, not
// the umask's), and a company made again at a deleted one's path starts
// with an empty log.
TEST(ProcessLogFile, TheLogBelongsToItsCompany) {
  const TempCompany company;
  const std::string log_path = ProcessLogFilePath(company.path());
  ASSERT_EQ(::chmod(company.path().c_str(), 0640), 0);
  {
    FileProcessLog log(log_path);
    std::int32_t entry = 0;
    ASSERT_EQ(log.Add(ProcessLogRecord{"old", "SAMLTD", "QMPOST"}, &entry), 0) << log.last_error();
  }
  struct stat st {};
  ASSERT_EQ(::stat(log_path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  std::filesystem::remove(company.path());
  std::string error;
  ASSERT_EQ(CreateCompany(company.path(), &error), 0) << error;
  std::vector<ProcessLogEntry> entries;
  ASSERT_EQ(ReadProcessLog(log_path, &entries), 0);
  EXPECT_TRUE(entries.empty());
  EXPECT_FALSE(std::filesystem::exists(log_path + "-wal"));
}

}  // namespace
}  // namespace host::db::testing
