// Copying a company between engines: rows with their row ids and keys go
// across whole, a refused or failed copy leaves the target as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "host/db/company_address.h"
#include "host/db/company_copy.h"
#include "host/db/sql_access.h"
#include "host/db/store_status.h"
#include "store_fixture.h"

namespace host::db::testing {
namespace {

namespace fs = std::filesystem;

class CompanyCopyTest : public StoreTest {
 protected:
  // The company of the fixture with the sample table and `records` in it,
  // every connection to it closed.
  void Fill(const std::vector<Record>& records) {
    MakeSample();
    Insert(records);
    table_.reset();
    db_.reset();
  }

  Status Copy(const std::string& from, const std::string& to, std::string* error,
              std::vector<int>* done = nullptr) {
    CopyCounts counts;
    return CopyCompany(
        from, to, [&](int n, int total) { if (done) done->push_back(n * 1000 + total); },
        &counts, error);
  }

  TextRows Rows(const std::string& company, const std::string& sql) {
    std::unique_ptr<Database> db;
    std::string error;
    EXPECT_EQ(Database::Open(company, &db, &error), 0) << error;
    TextRows rows;
    if (db) {
      EXPECT_EQ(QueryText(*db, sql, {}, &rows), 0) << db->last_error();
    }
    return rows;
  }

  ScratchDatabases scratch_;
};

// The company goes to a file and from there to a company on the run's
// engine (a server's database on a server run): the rows keep their row
// ids, the keys still refuse a repeat, and rows inserted after the copy
// are numbered after the copied ones (a server numbers them by a sequence
// the copy must move on).
TEST_F(CompanyCopyTest, RowsKeepTheirIdsAndKeysAndNewRowsFollowThem) {
  MakeSample();
  Insert({Sample("B1", "R1", 1), Sample("B1", "R2", 2), Sample("B2", "R3", 3)});
  {
    Cursor c(*table_);
    Record r = Sample("B1", "R1", 1);
    ASSERT_EQ(c.Read(0, r.data()), 0) << db_->last_error();
    ASSERT_EQ(c.Delete(), 0) << db_->last_error();
  }
  table_.reset();
  db_.reset();
  const std::string file = dir_ + "/copy.db";
  const std::string again = scratch_.CompanyName(dir_ + "/again.db");
  std::string error;
  std::vector<int> done;
  ASSERT_EQ(Copy(path_, file, &error, &done), 0) << error;
  ASSERT_FALSE(done.empty());
  EXPECT_EQ(done.back() / 1000, done.back() % 1000);  // every table reported done
  ASSERT_EQ(Copy(file, again, &error), 0) << error;

  const std::string ids = "SELECT host_row_id, \"REFERENCE\" FROM \"QMTEST\" ORDER BY 1";
  EXPECT_EQ(Rows(again, ids), Rows(path_, ids));
  std::unique_ptr<Database> db;
  ASSERT_EQ(Database::Open(again, &db, &error), 0) << error;
  std::unique_ptr<Table> table;
  ASSERT_EQ(db->OpenTable(SampleDef(), &table, true), 0) << db->last_error();
  Cursor c(*table);
  EXPECT_EQ(c.Insert(Sample("B2", "R3", 3).data()), kDuplicateKey);
  ASSERT_EQ(c.Insert(Sample("B3", "R4", 4).data()), 0) << db->last_error();
  ASSERT_EQ(c.Insert(Sample("B3", "R5", 5).data()), 0) << db->last_error();
  TextRows rows;
  ASSERT_EQ(QueryText(*db, ids, {}, &rows), 0) << db->last_error();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"2", "R2          "}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{"3", "R3          "}));
  EXPECT_GT(std::stoll(rows[2][0]), 3);  // after the copied rows (and distinct: ORDER BY)
  EXPECT_EQ(rows[2][1], "R4          ");
  EXPECT_EQ(rows[3][1], "R5          ");
}

// A target that holds anything is refused by its name, and stays as it was:
// a company file, a file of another kind, a server's database with a table.
TEST_F(CompanyCopyTest, ATargetThatIsNotEmptyIsRefusedAndKept) {
  Fill({Sample("B1", "R1", 1)});
  const std::string text = dir_ + "/notes.txt";
  std::ofstream(text) << "not a company";
  std::vector<std::string> targets = {path_, text};
  if (!TestServerUri().empty()) {
    const std::string held = scratch_.NewDatabase();
    std::string error;
    ASSERT_EQ(CreateCompany(held, &error), 0) << error;
    targets.push_back(held);
  }
  const std::string from = dir_ + "/from.db";
  std::string error;
  ASSERT_EQ(Copy(path_, from, &error), 0) << error;
  for (const std::string& to : targets) {
    SCOPED_TRACE(CompanyDisplayName(to));
    const TextRows before = to == text ? TextRows{} : Rows(to, "SELECT count(*) FROM host_tables");
    EXPECT_EQ(Copy(from, to, &error), status::kHostFailure);
    EXPECT_NE(error.find(CompanyDisplayName(to)), std::string::npos) << error;
    EXPECT_NE(error.find("nothing changed"), std::string::npos) << error;
    if (to != text) {
      EXPECT_EQ(Rows(to, "SELECT count(*) FROM host_tables"), before);
    }
  }
  std::stringstream kept;
  kept << std::ifstream(text).rdbuf();
  EXPECT_EQ(kept.str(), "not a company");
}

// A copy that fails midway (a row that repeats a unique key of its table,
// injected into the source behind its index's back) is rolled back whole:
// no file at a path, no build left beside it, a server's database still
// empty (a company can be made in it).
TEST_F(CompanyCopyTest, ACopyFailingMidwayLeavesTheTargetEmpty) {
  Fill({Sample("B1", "R1", 1), Sample("B1", "R2", 2)});
  {
    std::unique_ptr<Database> db = OpenDb();
    ASSERT_EQ(ExecuteSql(*db, "DROP INDEX \"QMTEST$k0\""), 0) << db->last_error();
    ASSERT_EQ(ExecuteSql(*db,
                         "INSERT INTO \"QMTEST\" (\"BANKCODE\", \"REFERENCE\", \"UNIQUIFIER\", "
                         "\"DATE\", \"AMOUNT\", \"SWFLAG\", \"RATE\", \"CODE\", \"INITFLAG\") "
                         "SELECT \"BANKCODE\", \"REFERENCE\", \"UNIQUIFIER\", \"DATE\", "
                         "\"AMOUNT\", \"SWFLAG\", \"RATE\", \"CODE\", \"INITFLAG\" FROM \"QMTEST\" "
                         "WHERE \"REFERENCE\" = ?",
                         {SqlBytes("R1          ")}),
              0)
        << db->last_error();
  }
  const std::string file = dir_ + "/target.db";
  std::vector<std::string> targets = {file};
  if (!TestServerUri().empty()) targets.push_back(scratch_.NewDatabase());
  for (const std::string& to : targets) {
    SCOPED_TRACE(CompanyDisplayName(to));
    std::string error;
    std::vector<int> done;
    EXPECT_EQ(Copy(path_, to, &error, &done), status::kHostFailure);
    EXPECT_NE(error.find(CompanyDisplayName(to)), std::string::npos) << error;
    EXPECT_NE(error.find("QMTEST"), std::string::npos) << error;
    EXPECT_NE(error.find("nothing copied"), std::string::npos) << error;
    ASSERT_FALSE(done.empty());  // the host's tables went across first
    EXPECT_LT(done.back() / 1000, done.back() % 1000);
  }
  EXPECT_FALSE(fs::exists(file));
  for (const auto& e : fs::directory_iterator(dir_))
    EXPECT_EQ(e.path().filename().string().find("target.db"), std::string::npos) << e.path();
  if (targets.size() > 1) {
    std::string error;
    EXPECT_EQ(CreateCompany(targets[1], &error), 0) << error;
  }
}

}  // namespace
}  // namespace host::db::testing
