// The upgrade ladder of QM0100 through `qm company activate`: companies at
// "63A", "62A", "61A" and "56A", derived from a new one by taking out the
// tables, fields and keys that each version lacks, are brought to the
// dictionary of a new company, with the values existing rows receive and
// the conversions of their data; the refusals, a failure midway and kills
// at the writes of a 56A upgrade change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/db/database.h"
#include "host/db/sql_access.h"
#include "host/db/table_def.h"
#include "host/signon/company_setup.h"
#include "host/testing/company.h"
#include "host/testing/company_template.h"
#include "host/testing/killed_writer.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"
#include "old_company.h"
#include "qminit_test_support.h"

namespace qm::activation::qminit_upgrade_tests {
namespace {

using namespace qm::activation::testing;

// ---- Old companies ----

// A company whose cash book data is at `version`, in that version's
// layouts, its register entries at that version; the old distribution
// codes' table there (empty) before "63A".
// Made once per build and copied (OlderCompany).
struct OldCompany : OlderCompany {
  explicit OldCompany(const std::string& version, void (*adjust)(const std::string&) = nullptr)
      : OlderCompany("qm-upgrade", Activated(), version, Derive) {
    if (adjust != nullptr) adjust(path());
  }

 private:
  // A new company whose cash book was activated, made once per build.
  static const host::testing::TestCompany::Maker& Activated() {
    static const host::testing::TestCompany::Maker made = host::testing::ProgramTemplated(
        "qm-upgrade-activated", [](const std::string& path, std::string* error) {
          if (host::Status s = host::signon::NewCompany(path, {}, error)) return s;
          std::string why =
              host::testing::ExecuteOn(path, "DELETE FROM host_register WHERE app_id = 'QM'");
          if (why.empty()) {
            const auto r = ActivateQm(path);
            if (r.exit == 0) return host::Status{0};
            why = r.output;
          }
          *error = why;
          return host::status::kHostFailure;
        });
    return made;
  }

  static host::Status Derive(const std::string& version, const std::string& path,
                             std::string* error) {
    const auto failed = [&](const std::string& why) {
      *error = why;
      return host::status::kHostFailure;
    };
    {
      auto on = host::testing::SignOnTo(path, "ADMIN");
      const std::string why = MakeOldVersion(on->on->database(), version);
      if (!why.empty()) return failed(why);
      std::vector<const char*> ids;
      if (version < "63A") ids.push_back("QM0033");
      // The common services' optional fields and the Bank Services banks,
      // which the cash book's views open with themselves.
      ids.insert(ids.end(), {"CS0012", "BK0001"});
      for (const char* id : ids)
        if (on->client.Create(id).status != 0) return failed(std::string(id) + " not created");
    }
    const std::string why = host::testing::ExecuteOn(
        path, "UPDATE host_register SET version = '" + version + "' WHERE program_id = 'QM'");
    return why.empty() ? host::Status{0} : failed(why);
  }
};

// The dictionary of the company's cash book tables (the common services'
// optional fields aside).
std::vector<std::string> CashBook(const std::string& path) {
  auto rows = Dictionary(path);
  std::erase_if(rows, [](const std::string& row) {
    return row.find(" CSOPTFD ") != std::string::npos || row.find(" BKACCT ") != std::string::npos;
  });
  return rows;
}

std::string One(const std::string& path, const std::string& sql) {
  const auto r = Rows(path, sql);
  return r.empty() ? "<none>" : r[0];
}

std::string Hex(const std::string& text) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) out += {digits[c >> 4], digits[c & 15]};
  return out;
}

// The values of the rows of `sql` in hex, separated by blanks, row after
// row: "<none>" when there is none.
std::string HexOf(const std::string& path, const std::string& sql,
                  const std::vector<host::db::SqlValue>& params = {}) {
  const auto rows = Found(path, sql, params);
  if (rows.empty()) return "<none>";
  std::string out;
  for (const auto& row : rows)
    for (const std::string& value : row) out += (out.empty() ? "" : " ") + Hex(value);
  return out;
}

// ---- The upgrade of each version ----

// The rows each case starts from: a bank, an options record, a
// miscellaneous code, an open and a posted batch with a payee each, two
// transactions and a history transaction, three old distribution rows.
void AddRows(const std::string& path, const std::string& version) {
  InsertRow(path, "QMBANK", {{"BANKCODE", "B1"}});
  Sql(path, "DELETE FROM \"QMOPTIO\"");
  InsertRow(path, "QMOPTIO");
  InsertRow(path, "QMMISC", {{"MISCCODE", "M1"}, {"COMMENTS", std::string(40, 'c')},
                             {"URLADDR", "www.example.com"}});
  InsertRow(path, "QMBCTL", {{"BATCHID", "000001"}, {"STATUS", "1"}});
  InsertRow(path, "QMBCTL", {{"BATCHID", "000002"}, {"STATUS", "3"}});
  for (const char* batch : {"000001", "000002"})
    InsertRow(path, "QMBTMS", {{"BATCHID", batch}, {"ENTRYNO", "1"}, {"DETAILNO", "1"},
                               {"COMMENTS", "paid by"}, {"URLADDR", "url"}});
  InsertRow(path, "QMTRHD", {{"BANKCODE", "B1"}, {"REFERENCE", "  123"}, {"UNIQUIFIER", "1"}});
  InsertRow(path, "QMTRHD", {{"BANKCODE", "B1"}, {"REFERENCE", ""}, {"UNIQUIFIER", "2"}});
  InsertRow(path, "QMHSHD", {{"BANKCODE", "B1"}, {"REFERENCE", " 77"}, {"UNIQUIFIER", "1"}});
  if (version >= "63A") return;
  InsertRow(path, "QMDIST", {{"DISTCODE", "A"}, {"UNIQUIFIER", "1"}, {"DISTDESC", "Rent"}});
  InsertRow(path, "QMDIST", {{"DISTCODE", "A"}, {"UNIQUIFIER", "2"}, {"DISTDESC", "Rent"}});
  InsertRow(path, "QMDIST", {{"DISTCODE", "B"}, {"UNIQUIFIER", "1"}, {"DISTDESC", "Fees"}});
}

TEST(QmUpgrade, EachVersionReachesTheNewCompanysDictionary) {
  struct Case {
    const char* version;
    std::string bank;        // SWDUPRCPT ZQNHISTSEQ ZQMTMUNIQ SWCLRACCT PLINUNIQ
    std::string options;     // SWRETRVOE SWRETRVAR SWRETRVAP PLINVERNO EFTVERNO
    bool converted;          // registration numbers, distribution sets
    std::string references;  // UNFMTREF of the two transactions and the history row, hex
  };
  // Rows of a version that had a text field hold it as written (blanks);
  // a field an upgrade adds holds zero bytes unless a conversion fills it.
  const std::string blank12 = Hex(std::string(12, ' '));
  const std::string blanks = blank12 + " " + blank12 + " " + blank12;
  const Case cases[] = {
      {"63A", "0 0 0 0 0", "0 0 0 0 0", false, blanks},
      {"62A", "1 1 1 0 0", "0 0 0 0 0", true, blanks},
      {"61A", "1 1 1 0 0", "0 0 0 1 1", true, blanks},
      // A blank reference: the view takes 12 blanks as the value the field
      // holds already (texts compare without trailing blanks and zero
      // bytes), so its zero bytes stay.
      {"56A", "1 1 1 1 10", "1 1 1 1 1", true,
       Hex("123" + std::string(9, ' ')) + " " + std::string(24, '0') + " " +
           Hex("77" + std::string(10, ' '))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    OldCompany old(c.version);
    const std::string& path = old.path();
    AddRows(path, c.version);
    const auto r = ActivateQm(path);
    ASSERT_EQ(r.exit, 0) << r.output;
    EXPECT_EQ(Register(path), kActivated);
    EXPECT_EQ(CashBook(path), Expected());
    EXPECT_EQ(One(path, "SELECT \"SWDUPRCPT\", \"ZQNHISTSEQ\", \"ZQMTMUNIQ\", \"SWCLRACCT\", "
                        "\"PLINUNIQ\" FROM \"QMBANK\""),
              c.bank);
    EXPECT_EQ(One(path, "SELECT \"SWRETRVOE\", \"SWRETRVAR\", \"SWRETRVAP\", \"PLINVERNO\", "
                        "\"EFTVERNO\" FROM \"QMOPTIO\""),
              c.options);
    EXPECT_EQ(HexOf(path, "SELECT r FROM (SELECT \"UNFMTREF\" r, 0 t, \"UNIQUIFIER\" u FROM "
                          "\"QMTRHD\" UNION ALL SELECT \"UNFMTREF\", 1, \"UNIQUIFIER\" FROM "
                          "\"QMHSHD\") refs ORDER BY t, u"),
              c.references);
    // Registration numbers: the first 30 characters of the comments and
    // of the address; a posted batch's payee keeps the zero bytes it got.
    const std::string zeros30(60, '0'), blank30 = Hex(std::string(30, ' '));
    EXPECT_EQ(HexOf(path, "SELECT \"IDN\", \"BRN\" FROM \"QMMISC\""),
              c.converted ? Hex(std::string(30, 'c')) + " " +
                                Hex("www.example.com" + std::string(15, ' '))
                          : blank30 + " " + blank30);
    EXPECT_EQ(HexOf(path, "SELECT \"IDN\", \"BRN\" FROM \"QMBTMS\" WHERE \"BATCHID\" = ?",
                    {host::db::SqlBytes("000002")}),
              c.converted ? zeros30 + " " + zeros30 : blank30 + " " + blank30);
    EXPECT_EQ(HexOf(path, "SELECT \"BRN\" FROM \"QMBTMS\" WHERE \"BATCHID\" = ?",
                    {host::db::SqlBytes("000001")}),
              c.converted ? Hex("url" + std::string(27, ' ')) : blank30);
    // Three old distribution rows: two sets, of two lines and of one.
    EXPECT_EQ(TableCount(path, "QMDIST"), "none");
    EXPECT_EQ(TableCount(path, "QMDISTH"), c.converted ? "2" : "0");
    const std::vector<std::string> lines =
        c.converted ? std::vector<std::string>{"2", "1"} : std::vector<std::string>{};
    EXPECT_EQ(Rows(path, "SELECT count(*) FROM \"QMDISTD\" GROUP BY \"DISTCODE\" ORDER BY "
                         "\"DISTCODE\""),
              lines);
    EXPECT_EQ(TableCount(path, "QMZQOPTI"), "1");
    // The upgrade's log lines name what it did.
    EXPECT_EQ(r.output.find("Converting Miscellaneous Table") != std::string::npos, c.converted)
        << r.output;
  }
}

// A 61A bank table whose PLINUNIQ ends at offset 600: the 61A fields go
// behind it, PLINDATEFR at 600 and PLINDATETO at 605.
void ShortBanks(const std::string& path) {
  auto on = host::testing::SignOnTo(path, "ADMIN");
  host::db::Database& db = on->on->database();
  using host::core::FieldType;
  const host::db::TableDef banks{"QMBANK",
                                 600,
                                 {{"BANKCODE", 0, 12, FieldType::kText, 0},
                                  {"FILLER", 12, 584, FieldType::kText, 0},
                                  {"PLINUNIQ", 596, 4, FieldType::kInt32, 0}},
                                 {{0, {0}}}};
  ASSERT_EQ(db.DropTable("QMBANK"), 0);
  ASSERT_EQ(db.CreateTable(banks), 0);
}

// The current keys of the transaction headers in a 62A company (rule T2
// then has nothing to do), and the three keys of the G/L details in a 56A
// one (rule G1 neither).
void CurrentHeaderKeys(const std::string& path) {
  auto on = host::testing::SignOnTo(path, "ADMIN");
  host::db::Database& db = on->on->database();
  host::db::TableDef def;
  ASSERT_EQ(db.DescribeTable("QMTRHD", &def), 0);
  def.keys[13].segments = {def.FieldIndex("BANKCODE"), def.FieldIndex("SWUSED"),
                           def.FieldIndex("REVUNIQ")};
  def.keys[14].segments = {def.FieldIndex("BANKCODE"), def.FieldIndex("ZQUNIQORIG")};
  ASSERT_EQ(db.DropTable("QMTRHD"), 0);
  ASSERT_EQ(db.CreateTable(def), 0);
}
void ThreeGlKeys(const std::string& path) {
  auto on = host::testing::SignOnTo(path, "ADMIN");
  host::db::Database& db = on->on->database();
  host::db::TableDef def;
  ASSERT_EQ(db.DescribeTable("QMGLDT", &def), 0);
  def.keys.push_back({3, {def.FieldIndex("BANK"), def.FieldIndex("ACCOUNT")}});
  ASSERT_EQ(db.DropTable("QMGLDT"), 0);
  ASSERT_EQ(db.CreateTable(def), 0);
}

// Each key of `table` as "KEY FIELD,FIELD..." in key order.
std::vector<std::string> Keys(const std::string& path, const std::string& table) {
  std::vector<std::string> keys;
  std::string key;
  for (const auto& segment : Found(path, "SELECT key_no, field_name FROM host_key_segments "
                                         "WHERE table_name = '" + table + "' ORDER BY key_no, "
                                         "position")) {
    if (key != segment[0]) {
      key = segment[0];
      keys.push_back(key + " " + segment[1]);
    } else {
      keys.back() += "," + segment[1];
    }
  }
  return keys;
}

TEST(QmUpgrade, EdgesOfTheListsAndKeyRules) {
  {
    SCOPED_TRACE("61A-13 behind a PLINUNIQ that ends at 600");
    OldCompany old("61A", ShortBanks);
    ASSERT_EQ(ActivateQm(old.path()).exit, 0);
    EXPECT_EQ(Rows(old.path(), "SELECT name || ' ' || \"offset\" FROM host_fields WHERE table_name = "
                               "'QMBANK' AND name IN ('PLINDATEFR', 'PLINDATETO') ORDER BY "
                               "position"),
              (std::vector<std::string>{"PLINDATEFR 600", "PLINDATETO 605"}));
  }
  {
    SCOPED_TRACE("T2 with key 13 of 3 segments and key 14 of 2: no change");
    OldCompany old("62A", CurrentHeaderKeys);
    const auto before = Keys(old.path(), "QMTRHD");
    ASSERT_EQ(ActivateQm(old.path()).exit, 0);
    EXPECT_EQ(Keys(old.path(), "QMTRHD"), before);
  }
  {
    SCOPED_TRACE("G1 on a G/L detail table of 3 keys: no change");
    OldCompany old("56A", ThreeGlKeys);
    const auto before = Keys(old.path(), "QMGLDT");
    const auto r = ActivateQm(old.path());
    ASSERT_EQ(r.exit, 0) << r.output;
    EXPECT_EQ(Keys(old.path(), "QMGLDT"), before);
  }
}

// A statement format kept from before "62A" is replaced by the built-in
// formats, with their record types.
TEST(QmUpgrade, StatementFormatsAreRebuiltWhenTheyHoldRows) {
  OldCompany old("61A");
  InsertRow(old.path(), "QMZQBK", {{"BANKNO", "999"}, {"FMTNAME", "Kept from 6.1"}});
  const auto r = ActivateQm(old.path());
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_NE(r.output.find("Replacing the formats by the built-in ones"), std::string::npos)
      << r.output;
  EXPECT_EQ(One(old.path(), "SELECT count(*) FROM \"QMZQBK\" WHERE \"BANKNO\" = 999"), "0");
  EXPECT_NE(TableCount(old.path(), "QMZQBK"), "0");
  EXPECT_NE(TableCount(old.path(), "QMZQBKDT"), "0");
  EXPECT_EQ(CashBook(old.path()), Expected());
}

// ---- Refusals and failures ----

// Everything an upgrade may change: the dictionary, the rows of the cash
// book's tables, the register (read over one connection).
std::vector<std::string> State(const std::string& path) {
  auto state = Dictionary(path);
  std::unique_ptr<host::db::Database> db;
  EXPECT_EQ(host::db::Database::Open(path, &db), 0);
  if (db == nullptr) return state;
  const auto collect = [&](const std::string& sql, std::vector<std::string>* out) {
    const auto rows = Rows(*db, sql);
    out->insert(out->end(), rows.begin(), rows.end());
  };
  std::vector<std::string> tables;
  collect("SELECT name FROM host_tables WHERE name LIKE 'QM%' ORDER BY name", &tables);
  for (const std::string& table : tables) {
    state.push_back("rows of " + table);
    collect("SELECT * FROM \"" + table + "\" ORDER BY 1", &state);
  }
  collect("SELECT * FROM host_register ORDER BY 1, 2, 3", &state);
  return state;
}

TEST(QmUpgrade, RefusedOrFailedChangesNothing) {
  {
    SCOPED_TRACE("62A with imported statement lines: 37274");
    OldCompany old("62A");
    InsertRow(old.path(), "QMRIMP", {{"BANKCODE", "B1"}});
    const auto before = State(old.path());
    const auto r = ActivateQm(old.path());
    EXPECT_EQ(r.exit, 1) << r.output;
    EXPECT_NE(r.output.find("imported statement lines must be processed"), std::string::npos);
    EXPECT_EQ(State(old.path()), before);
  }
  {
    SCOPED_TRACE("62A whose history key 12 is refused: 37278, nothing changed");
    OldCompany old("62A");
    AddRows(old.path(), "62A");
    ASSERT_EQ(host::testing::RefuseWrites(old.path(), "refuse_key", "host_keys", "BEFORE INSERT",
                                          "NEW.table_name = 'QMHSHD' AND NEW.key_no = 12"),
              "");
    const auto before = State(old.path());
    const auto r = ActivateQm(old.path());
    EXPECT_EQ(r.exit, 1) << r.output;
    EXPECT_NE(r.output.find("The History Header Table could not be rebuilt."), std::string::npos)
        << r.output;
    EXPECT_EQ(State(old.path()), before);
  }
  {
    SCOPED_TRACE("56A failing midway (the reversals' table refused): nothing changed");
    OldCompany old("56A");
    AddRows(old.path(), "56A");
    ASSERT_EQ(host::testing::RefuseWrites(old.path(), "refuse_reversals", "host_tables",
                                          "BEFORE INSERT", "NEW.name = 'QMTRANR'"),
              "");
    const auto before = State(old.path());
    const auto r = ActivateQm(old.path());
    EXPECT_EQ(r.exit, 1) << r.output;
    EXPECT_NE(r.output.find("Table Reversals Table could not be updated"), std::string::npos)
        << r.output;
    EXPECT_EQ(State(old.path()), before);
    ASSERT_EQ(host::testing::RemoveRefusal(old.path(), "refuse_reversals", "host_tables"), "");
    ASSERT_EQ(ActivateQm(old.path()).exit, 0);
    EXPECT_EQ(CashBook(old.path()), Expected());
  }
}

// Killed at writes spread over a 56A upgrade (its restructures, the new
// tables, the converted rows, the register, the commit): the company holds
// all of it or none of it, and the next run completes.
TEST(QmUpgrade, KilledAtItsWritesLeavesAllOrNothing) {
  std::vector<int> at;
  {
    OldCompany counted("56A");
    AddRows(counted.path(), "56A");
    const auto log = host::testing::WriteLog(
        [&] { return Activate(counted.path(), "QM0100").invoke == 0; });
    ASSERT_FALSE(log.empty());
    // The first write of each kind (a restructure or a table made, a row
    // converted, a register entry), one halfway, the commit.
    std::vector<host::db::WriteKind> seen;
    for (std::size_t i = 0; i < log.size(); ++i)
      if (std::find(seen.begin(), seen.end(), log[i].kind) == seen.end()) {
        seen.push_back(log[i].kind);
        at.push_back(static_cast<int>(i) + 1);
      }
    at.push_back(static_cast<int>(log.size() / 2));
    at.push_back(static_cast<int>(log.size()));
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
  }
  // On a server a sample of them, the first and the commit among them.
  for (int n : host::testing::SampledOnServer(at, 3)) {
    SCOPED_TRACE(n);
    OldCompany fresh("56A");
    AddRows(fresh.path(), "56A");
    const auto before = State(fresh.path());
    const auto outcome = host::testing::RunKilledAtWrite(
        n, [&] { return Activate(fresh.path(), "QM0100").invoke == 0; });
    EXPECT_EQ(outcome, host::testing::KilledOutcome::kKilled);
    if (One(fresh.path(), "SELECT version FROM host_register WHERE app_id = 'QM'") == "56A") {
      EXPECT_EQ(State(fresh.path()), before);
    } else {
      EXPECT_EQ(Register(fresh.path()), kActivated);
      EXPECT_EQ(CashBook(fresh.path()), Expected());
    }
    EXPECT_EQ(Activate(fresh.path(), "QM0100").invoke, 0);
    EXPECT_EQ(Register(fresh.path()), kActivated);
    EXPECT_EQ(CashBook(fresh.path()), Expected());
  }
}

}  // namespace
}  // namespace qm::activation::qminit_upgrade_tests
