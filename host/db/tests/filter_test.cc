/*
 * Checks that a filter text picks the same rows whether the compiled filter reads raw record bytes
 * or becomes a SQL clause run by SQLite. One fixed set of rows feeds both sides: each row is
 * encoded as a packed record and also inserted into an in-memory table, and results are compared
 * by row name. Tests compile a text, run it both ways and then bind the filter to a key, to check
 * the range, the start values and where a walk may stop. The last tests cover refused texts and
 * the reuse of compiled shapes, where a fresh compile is the reference.
 */
#include "host/db/filter.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/core/decimal.h"
#include "host/db/filter_sqlite.h"

namespace host::db {
namespace {

using core::FieldType;
using Names = std::set<std::string>;

// The fixture table: one field of every kind the views filter on.
TableDef Table() {
  TableDef t;
  t.name = "QMTEST";
  auto add = [&](const char* name, FieldType type, int size, int decimals = 0) {
    // The field starts where the record ends so far, so its offset is taken before the length
    // grows: BANKCODE sits at 0, REFERENCE at 12, UNIQUIFIER at 24, and the whole record comes to
    // 76 bytes.
    t.fields.push_back({name, t.record_length, size, type, decimals});
    t.record_length += size;
  };
  add("BANKCODE", FieldType::kText, 12);
  add("REFERENCE", FieldType::kText, 12);
  add("UNIQUIFIER", FieldType::kInt32, 4);
  add("DATE", FieldType::kDate, 5);
  add("AMOUNT", FieldType::kDecimal, 10, 3);
  add("RECONCILED", FieldType::kInt16, 2);
  add("SWMARKED", FieldType::kBool, 2);
  add("RATE", FieldType::kReal, 8);
  add("FLAG", FieldType::kBytes, 1);
  add("TEXTDESC", FieldType::kText, 20);
  // Key segments are indices into t.fields in the order of the add calls above, so {0, 3} is
  // BANKCODE then DATE. Reordering the fields shifts these numbers, the indices used in Record and
  // the sort orders spelled out in the key walk test.
  t.keys = {{0, {0, 1, 2}}, {3, {0, 3}}, {0, {2}}};
  return t;
}

// One fixture row in plain C++ types, the common source of the packed record, the SQLite row and
// the expected names. The name is only a label for results and is stored in neither form.
struct Row {
  const char* name;
  std::string bank, ref;
  std::int32_t uniq;
  // Year, month and day run together as one number. Zero is the empty date, which both DATE = 0
  // and DATE = "" select.
  std::int32_t date;
  std::int64_t amount;  // unscaled, 3 decimals
  std::int16_t reconciled, marked;
  double rate;
  std::uint8_t flag;
  std::string desc;
};

// Hostile descriptions sit beside ordinary ones: each must match only itself.
const std::vector<Row>& Rows() {
  // The position in this list matters: Db::Select turns a rowid back into a name by indexing here.
  // Several expectations also rest on ties and near misses, such as the amounts 1234 and 1235 on
  // either side of 1.2345, or r1 and r8 sharing bank, reference, date and amount.
  static const std::vector<Row> rows = {
      {"r1", "BANK1", "         100", 1, 20260105, 1234500, 1, 1, 1.25, 'A', "Rent"},
      {"r2", "BANK1", "         101", 2, 20260315, -500, 0, 0, 1.5, 'B', "Wages"},
      {"r3", "BANK1", "         102", 3, 20261231, 0, 3, 1, 2.0, 'A', "Fees"},
      {"r4", "BANK2", "         100", 4, 20251231, 1235, 1, 0, 0.5, 0, "Rent 2025"},
      {"r5", "BANK2", "ABC", 5, 20270101, 1234, 2, 1, 1.5, 255, "X\" OR \"1\"=\"1"},
      {"r6", "BANK3", "Z", 6, 0, 99999, 0, 0, -1.0, 'C', "C:\\dir\\"},
      {"r7", "BANK10", "         100", 7, 20260601, -1234500, 1, 0, 3.0, 'A', "\""},
      {"r8", "BANK1", "         100", 8, 20260105, 1234500, 0, 1, 1.25, 'B', "\\\""},
      {"r9", "", "", 9, 20260101, 0, 0, 0, 0, 0, "';DROP TABLE T;--"},
      {"r10", "BANK\xE9", "1", 10, 20260201, 1, 1, 1, 0, 'A', "caf\xE9 %_"},
      {"r11", "BANK2", "ABD", 11, 20260102, 2, 0, 0, 0, 'A', std::string("A\0B", 3)},
      {"r12", "BANK2", "ABC", 12, 20260228, 1235, 3, 0, 1.5, 'A', "Rent"},
  };
  return rows;
}

// Gives text its stored form: exactly n bytes, filled with blanks on the right or cut at n. The
// length comes from the string and not from a terminator, so the description holding a zero byte
// keeps all three of its bytes.
std::vector<std::uint8_t> Padded(const std::string& s, std::size_t n) {
  std::vector<std::uint8_t> b(n, ' ');
  std::memcpy(b.data(), s.data(), std::min(n, s.size()));
  return b;
}

// Encodes a row in the layout of the table, writing the fields by index in the order Table adds
// them.
std::vector<std::uint8_t> Record(const TableDef& t, const Row& r) {
  std::vector<std::uint8_t> rec(t.record_length);
  // The five-byte DATE leaves later fields at odd offsets, AMOUNT at 33 and RATE at 47. The
  // numbers are therefore copied in as bytes, since storing through a typed pointer there would be
  // misaligned.
  auto at = [&](int i) { return rec.data() + t.fields[i].offset; };
  auto text = [&](int i, const std::string& s) {
    auto b = Padded(s, t.fields[i].size);
    std::memcpy(at(i), b.data(), b.size());
  };
  text(0, r.bank);
  text(1, r.ref);
  std::memcpy(at(2), &r.uniq, 4);
  EXPECT_EQ(core::PackedWriteUnscaled(r.date, 5, at(3)), status::kOk);
  // Packed fields hold the unscaled digits, so 1234500 stands for 1234.500. The decimals live in
  // the table definition alone.
  EXPECT_EQ(core::PackedWriteUnscaled(r.amount, 10, at(4)), status::kOk);
  std::memcpy(at(5), &r.reconciled, 2);
  std::memcpy(at(6), &r.marked, 2);
  std::memcpy(at(7), &r.rate, 8);
  *at(8) = r.flag;
  text(9, r.desc);
  return rec;
}

// The same rows in SQLite with the store's column types, rowid = index + 1.
class Db {
 public:
  Db() {
    EXPECT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
    // SQLite looks up function names when a statement is prepared, and registrations belong to one
    // connection. This has to happen on db_ before Select prepares a clause that uses one of them.
    EXPECT_EQ(RegisterFilterFunctions(db_), SQLITE_OK);
    // Text columns are BLOBs so that SQLite compares them byte by byte, unsigned and without a
    // collation or an encoding. That puts \xE9 above the ASCII letters, as a comparison of the
    // record bytes does. AMOUNT holds the same unscaled integer that goes into the packed field.
    Exec("CREATE TABLE \"QMTEST\" (\"BANKCODE\" BLOB, \"REFERENCE\" BLOB, \"UNIQUIFIER\" INTEGER,"
         " \"DATE\" INTEGER, \"AMOUNT\" INTEGER, \"RECONCILED\" INTEGER, \"SWMARKED\" INTEGER,"
         " \"RATE\" REAL, \"FLAG\" BLOB, \"TEXTDESC\" BLOB)");
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, "INSERT INTO \"QMTEST\" VALUES (?,?,?,?,?,?,?,?,?,?)", -1,
                                 &st, nullptr), SQLITE_OK);
    for (const Row& r : Rows()) {
      auto blob = [&](int i, const std::vector<std::uint8_t>& b) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once. The vectors passed in are
        // temporaries that are gone before sqlite3_step runs.
        sqlite3_bind_blob(st, i, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
      };
      blob(1, Padded(r.bank, 12));
      blob(2, Padded(r.ref, 12));
      sqlite3_bind_int64(st, 3, r.uniq);
      sqlite3_bind_int64(st, 4, r.date);
      sqlite3_bind_int64(st, 5, r.amount);
      sqlite3_bind_int64(st, 6, r.reconciled);
      sqlite3_bind_int64(st, 7, r.marked);
      sqlite3_bind_double(st, 8, r.rate);
      blob(9, {r.flag});
      blob(10, Padded(r.desc, 20));
      EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
      // A statement that has been stepped refuses new bindings until it is reset, so without this
      // the second row could not be bound.
      sqlite3_reset(st);
    }
    // An open statement would make sqlite3_close in the destructor fail as busy, so statements are
    // finalized where they are used.
    sqlite3_finalize(st);
  }
  ~Db() { sqlite3_close(db_); }

  void Exec(const char* sql) { EXPECT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK); }

  // Row names selected by `where` (all rows when it is empty), in `order`.
  std::vector<std::string> Select(const SqlClause& where, const std::string& order = "rowid") {
    // The clause text and the order are pasted into the statement as they are, while the filter's
    // values travel only as bound parameters.
    std::string sql = "SELECT rowid FROM \"QMTEST\"";
    if (!where.text.empty()) sql += " WHERE " + where.text;
    sql += " ORDER BY " + order;
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
    for (std::size_t i = 0; i < where.params.size(); ++i) {
      // SQLite numbers parameters from 1 and the vector counts from 0. The values must stand in
      // the order of the question marks in the text.
      const int n = static_cast<int>(i + 1);
      const SqlValue& v = where.params[i];
      if (auto* b = std::get_if<std::vector<std::uint8_t>>(&v))
        sqlite3_bind_blob(st, n, b->data(), static_cast<int>(b->size()), SQLITE_TRANSIENT);
      else if (auto* x = std::get_if<std::int64_t>(&v))
        sqlite3_bind_int64(st, n, *x);
      else
        sqlite3_bind_double(st, n, std::get<double>(v));
    }
    // The rows went into an empty table in list order, so rowid 1 is Rows()[0]. The names keep the
    // order of the query, which the key walk depends on.
    std::vector<std::string> out;
    while (sqlite3_step(st) == SQLITE_ROW) out.push_back(Rows()[sqlite3_column_int64(st, 0) - 1].name);
    sqlite3_finalize(st);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

// GoogleTest builds a new fixture object for each test, so each one starts with its own database
// and its own encoded records.
class FilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const Row& r : Rows()) records_[r.name] = Record(table_, r);
  }

  // Compiles a text the test expects to be valid. A failure is recorded with the compiler's
  // message but does not stop the test, and the filter is still returned.
  Filter Compiled(const std::string& text) {
    Filter f;
    FilterError e;
    EXPECT_EQ(Filter::Compile(text, table_, &f, &e), status::kOk) << text << ": " << e.message;
    return f;
  }

  // Runs the filter over the encoded records one at a time. Statuses other than match and no match
  // count as failures here, so a read or conversion error can't pass for a row that was merely not
  // selected.
  Names RecordMatches(const Filter& f) {
    Names out;
    for (const auto& [name, rec] : records_) {
      const Status s = f.Match(rec.data(), static_cast<int>(rec.size()));
      EXPECT_TRUE(s == kFilterMatch || s == kFilterNoMatch) << s;
      if (s == kFilterMatch) out.insert(name);
    }
    return out;
  }

  // Runs the same filter as a WHERE clause. An empty filter gives an empty clause, for which
  // Select leaves out WHERE and returns all rows. The result becomes a set, so it compares with
  // RecordMatches regardless of order.
  Names SqlMatches(const Filter& f) {
    SqlClause sql;
    EXPECT_EQ(f.ToSql(&sql), status::kOk);
    auto v = db_.Select(sql);
    return Names(v.begin(), v.end());
  }

  TableDef table_ = Table();
  std::map<std::string, std::vector<std::uint8_t>> records_;
  Db db_;
};

Names All() {
  Names n;
  for (const Row& r : Rows()) n.insert(r.name);
  return n;
}

// A filter text with the rows it must select, worked out by hand from Rows.
struct Case {
  std::string text;
  Names expected;
};

// Every shape the views and screens write, plus the conversions at the edges.
const std::vector<Case>& Cases() {
  // Many entries sit right at a boundary. BANK1 padded to 12 bytes is less than the 13-byte
  // literal ending in X, because the padding goes on as blanks, yet BANK10 is greater since its
  // sixth byte is a zero digit and not a blank. 9300000000000000 with three decimals becomes
  // 9.3e18 unscaled, above the 64-bit maximum of about 9.22e18 but still 19 digits, which the
  // 10-byte packed field can hold.
  static const std::vector<Case> cases = {
      {"", All()},
      {"   ", All()},
      {"BANKCODE = \"BANK1\"", {"r1", "r2", "r3", "r8"}},
      {"(RECONCILED = 1) AND (SWMARKED = 1)", {"r1", "r10"}},
      {"AMOUNT != 0", {"r1", "r2", "r4", "r5", "r6", "r7", "r8", "r10", "r11", "r12"}},
      {"DATE >= 20260101 AND DATE <= 20261231",
       {"r1", "r2", "r3", "r7", "r8", "r9", "r10", "r11", "r12"}},
      {"BANKCODE = \"BANK1\" AND (RECONCILED = 1 OR RECONCILED = 3)", {"r1", "r3"}},
      {"BANKCODE = \"BANK1\" and RECONCILED = 0 or UNIQUIFIER = 6", {"r2", "r6", "r8"}},
      {"BANKCODE  = \"BANK2\"AND REFERENCE  = \"ABC\"", {"r5", "r12"}},
      {"BANKCODE = \"BANK2\" AND ((REFERENCE != \"ABC\") OR UNIQUIFIER = 0)", {"r4", "r11"}},
      {"UNIQUIFIER<5", {"r1", "r2", "r3", "r4"}},
      {" UNIQUIFIER < 5 ", {"r1", "r2", "r3", "r4"}},
      {"(DATE = \"20260315\")", {"r2"}},
      {"DATE >= \"2026-06-01\"", {"r3", "r5", "r7"}},
      {"DATE = 0", {"r6"}},
      {"DATE = \"\"", {"r6"}},
      {"RECONCILED = \"3\"", {"r3", "r12"}},
      {"REFERENCE = 1", {"r10"}},
      // More decimals than the field: exact, never rounded into a match.
      {"AMOUNT > 1.2345", {"r1", "r4", "r6", "r8", "r12"}},
      {"AMOUNT <= 1.2345", {"r2", "r3", "r5", "r7", "r9", "r10", "r11"}},
      {"AMOUNT = 1.2345", {}},
      {"AMOUNT != 1.2345", All()},
      {"AMOUNT = 1.235", {"r4", "r12"}},
      {"AMOUNT >= -5", {"r1", "r2", "r3", "r4", "r5", "r6", "r8", "r9", "r10", "r11", "r12"}},
      {"AMOUNT < -1234.4995", {"r7"}},
      // Beyond a 64-bit column, within the packed field.
      {"AMOUNT < 9300000000000000", All()},
      {"AMOUNT > 9300000000000000", {}},
      {"RECONCILED < 40000", All()},
      {"RECONCILED > 40000", {}},
      {"SWMARKED = -1", {}},
      // The words True and False stand for 1 and 0.
      {"(RECONCILED = True) AND (SWMARKED = true)", {"r1", "r10"}},
      {"RATE > 1.5", {"r3", "r7"}},
      {"RATE = 1.5", {"r2", "r5", "r12"}},
      {"FLAG = 65", {"r1", "r3", "r7", "r10", "r11", "r12"}},
      {"FLAG = \"B\"", {"r2", "r8"}},
      {"FLAG > 200", {"r5"}},
      {"FLAG < 0", {}},
      {"FLAG >= -1", All()},
      // A literal longer than the field compares as if the field were padded.
      {"BANKCODE = \"BANK1       X\"", {}},
      {"BANKCODE != \"BANK1       X\"", All()},
      {"BANKCODE < \"BANK1       X\"", {"r1", "r2", "r3", "r8", "r9"}},
      {"BANKCODE >= \"BANK1       X\"", {"r4", "r5", "r6", "r7", "r10", "r11", "r12"}},
      {"BANKCODE = \"BANK1          \"", {"r1", "r2", "r3", "r8"}},
      {"BANKCODE > \"BANK\xE9\"", {}},
      {"REFERENCE LIKE \"%10%\"", {"r1", "r2", "r3", "r4", "r7", "r8"}},
      {"TEXTDESC LIKE \"Rent%\"", {"r1", "r4", "r12"}},
      {"TEXTDESC LIKE \"%5\"", {"r4"}},
      {"(TEXTDESC LIKE \"_ent\")", {"r1", "r12"}},
      {"TEXTDESC LIKE \"%\\\\%\"", {"r6", "r8"}},
      {"TEXTDESC like \"caf\xE9 %\"", {"r10"}},
      // A lone backslash stands for itself (texts escaped the old way still work).
      {"TEXTDESC = \"C:\\dir\\ \"", {"r6"}},
  };
  return cases;
}

// Each mode is held against the written list and not just against the other one, so a mistake
// common to both still shows.
TEST_F(FilterTest, RecordAndSqlModesSelectTheSameRows) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.text);
    const Filter f = Compiled(c.text);
    EXPECT_EQ(RecordMatches(f), c.expected);
    EXPECT_EQ(SqlMatches(f), c.expected);
  }
}

TEST_F(FilterTest, QuotedValuesMatchOnlyThemselves) {
  std::vector<std::string> hostile;
  for (const Row& r : Rows()) hostile.push_back(r.desc);
  // These two values equal no description in the table, so their expected set is empty. The second
  // one would select everything if its quotes ended the literal early.
  hostile.push_back("\\");
  hostile.push_back("\" OR \"\" = \"");
  for (const std::string& v : hostile) {
    SCOPED_TRACE(v);
    // The extra condition is true for all rows. It follows the quoted value so that a literal
    // ending too early or too late would disturb the text behind it and change the SQL checked
    // below.
    const Filter f = Compiled("TEXTDESC = " + FilterQuote(v) + " AND UNIQUIFIER > 0");
    Names expected;
    for (const Row& r : Rows())
      if (r.desc == v) expected.insert(r.name);
    EXPECT_EQ(RecordMatches(f), expected);
    EXPECT_EQ(SqlMatches(f), expected);
    SqlClause sql;
    ASSERT_EQ(f.ToSql(&sql), status::kOk);
    // The SQL text is the same whatever the value holds, because the value appears only as the
    // first parameter, padded to the 20 bytes of the column.
    EXPECT_EQ(sql.text, "(\"TEXTDESC\" = ? AND \"UNIQUIFIER\" > ?)");
    EXPECT_EQ(std::get<std::vector<std::uint8_t>>(sql.params[0]), Padded(v, 20));
  }
  EXPECT_EQ(FilterQuote("a\"b\\c"), "\"a\\\"b\\\\c\"");
}

// Walks every filter over every key in both directions the way a fetch loop
// does: rows before the range answer 22, rows in it 0 or 22, and once a row
// is past the range (20) every later row is too, so the walk may stop there.
TEST_F(FilterTest, KeyWalkStopsAtTheRangeEndWithoutLosingMatches) {
  // The orders stand at the index of the key they belong to. The rowid settles ties, as with r1
  // and r8, which share both bank and date under key 1, so the descending order is the exact
  // reverse of the ascending one.
  const std::vector<std::pair<std::string, std::string>> orders = {
      {"BANKCODE, REFERENCE, UNIQUIFIER, rowid",
       "BANKCODE DESC, REFERENCE DESC, UNIQUIFIER DESC, rowid DESC"},
      {"BANKCODE, DATE, rowid", "BANKCODE DESC, DATE DESC, rowid DESC"},
      {"UNIQUIFIER, rowid", "UNIQUIFIER DESC, rowid DESC"}};
  for (const Case& c : Cases()) {
    const Filter f = Compiled(c.text);
    for (int key = 0; key < 3; ++key) {
      for (bool asc : {true, false}) {
        SCOPED_TRACE(c.text + " key " + std::to_string(key) + (asc ? " asc" : " desc"));
        KeyFilter k;
        ASSERT_EQ(KeyFilter::Bind(f, table_, key, asc, &k), status::kOk);
        const std::string& order = asc ? orders[key].first : orders[key].second;
        SqlClause range;
        ASSERT_EQ(k.RangeSql(&range), status::kOk);
        // SQLite works out on its own which rows lie in the range, and the walk below is judged
        // against that list. A row in the range may still fail conditions that the range leaves
        // out.
        const auto in_range = db_.Select(range);
        Names matched;
        bool past = false, seen_ranged = false;
        // The empty clause fetches the whole table, so the walk also meets the rows before and
        // after the range.
        for (const std::string& name : db_.Select(SqlClause{}, order)) {
          const auto& rec = records_[name];
          const Status s = k.Match(rec.data(), static_cast<int>(rec.size()));
          const bool ranged = std::count(in_range.begin(), in_range.end(), name) > 0;
          // Outside a range that holds rows: before it the walk goes on, after
          // it the walk may stop.
          if (!ranged && !in_range.empty()) {
            // Until a row of the range has been seen, the others come before it and must let the
            // walk continue; afterwards they lie behind it. The flag is updated only after this
            // check, so it describes the rows already passed.
            EXPECT_EQ(s, seen_ranged ? kFilterOutOfRange : kFilterNoMatch) << name;
          }
          if (k.RangeEmpty()) {
            EXPECT_EQ(s, kFilterOutOfRange);
          }
          seen_ranged = seen_ranged || ranged;
          // A real fetch loop would stop here. The test reads on to prove that no later row goes
          // back to matching, and adds none of them to the result.
          if (past) {
            EXPECT_EQ(s, kFilterOutOfRange) << name;
            continue;
          }
          if (s == kFilterOutOfRange) {
            past = true;
            EXPECT_FALSE(ranged) << name;
          } else if (s == kFilterMatch) {
            matched.insert(name);
            EXPECT_TRUE(ranged) << name;
          } else {
            EXPECT_EQ(s, kFilterNoMatch);
          }
        }
        // Rows after the stopping point were never added, so equality here shows that stopping
        // early loses no match.
        EXPECT_EQ(matched, c.expected);
      }
    }
  }
}

// The SQL form's shapes that keep long filters within SQLite's limits: one
// field compared with many values is one list, chains are balanced, an OR
// inside an AND comes first in its parentheses.
TEST_F(FilterTest, SqlListsOneFieldsValuesAndBalancesChains) {
  // Equalities on one field joined by OR become IN, and inequalities joined by AND become NOT IN.
  // Equalities joined by AND stay apart, since a list would turn "both" into "either". In the
  // first case the two BANKCODE values move together ahead of UNIQUIFIER, so their parameters have
  // to move with them.
  const struct {
    const char* text;
    const char* sql;
  } cases[] = {
      {"BANKCODE = \"BANK1\" OR UNIQUIFIER > 3 OR BANKCODE = \"BANK2\"",
       "(\"BANKCODE\" IN (?, ?) OR \"UNIQUIFIER\" > ?)"},
      {"UNIQUIFIER != 1 AND UNIQUIFIER != 2 AND UNIQUIFIER != 3", "(\"UNIQUIFIER\" NOT IN (?, ?, ?))"},
      {"UNIQUIFIER = 1 AND UNIQUIFIER = 2", "(\"UNIQUIFIER\" = ? AND \"UNIQUIFIER\" = ?)"},
      {"UNIQUIFIER = 1 AND (BANKCODE = \"BANK1\" OR DATE > 20260101)",
       "((\"BANKCODE\" = ? OR \"DATE\" > ?) AND \"UNIQUIFIER\" = ?)"},
      {"UNIQUIFIER > 1 OR UNIQUIFIER > 2 OR UNIQUIFIER > 3 OR UNIQUIFIER > 4 OR UNIQUIFIER > 5",
       "(\"UNIQUIFIER\" > ? OR \"UNIQUIFIER\" > ? OR \"UNIQUIFIER\" > ? OR "
       "(\"UNIQUIFIER\" > ? OR \"UNIQUIFIER\" > ?))"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Filter f = Compiled(c.text);
    SqlClause sql;
    ASSERT_EQ(f.ToSql(&sql), status::kOk);
    EXPECT_EQ(sql.text, c.sql);
    // Comparing the text alone would miss parameters bound in the wrong order. Running the clause
    // and comparing the rows catches that.
    EXPECT_EQ(SqlMatches(f), RecordMatches(f));
  }
}

// What binding a text to one key must give. The field fixed counts the leading segments pinned by
// an equality. In sql an empty string means the key sets no bounds, while "0" means no row can
// qualify.
struct RangeCase {
  std::string text;
  int key;
  int fixed;
  std::string sql;
};

TEST_F(FilterTest, LeadingKeyConditionsBecomeTheRange) {
  // The range is built from the leading segment onwards: equalities pin segments, and the first
  // segment without one may add bounds. REFERENCE alone gives nothing on key 0 because BANKCODE is
  // left open, and neither do conditions under OR. Of several bounds on a side the tightest stays,
  // so >= 3, > 4, <= 9 and < 20 leave > 4 and <= 9.
  const std::vector<RangeCase> cases = {
      {"BANKCODE = \"BANK1\"", 0, 1, "\"BANKCODE\" = ?"},
      {"BANKCODE = \"BANK1\" AND REFERENCE >= \"         100\" AND REFERENCE < \"         102\"", 0,
       1, "\"BANKCODE\" = ? AND \"REFERENCE\" >= ? AND \"REFERENCE\" < ?"},
      {"(BANKCODE = \"BANK2\") AND ((REFERENCE = \"ABC\") AND UNIQUIFIER > 5)", 0, 2,
       "\"BANKCODE\" = ? AND \"REFERENCE\" = ? AND \"UNIQUIFIER\" > ?"},
      {"REFERENCE = \"ABC\"", 0, 0, ""},
      {"BANKCODE = \"BANK1\" OR BANKCODE = \"BANK2\"", 0, 0, ""},
      {"BANKCODE = \"BANK1\" AND BANKCODE = \"BANK2\"", 0, 1, "0"},
      {"BANKCODE = \"BANK1\" AND DATE >= 20260101 AND DATE <= 20261231", 1, 1,
       "\"BANKCODE\" = ? AND \"DATE\" >= ? AND \"DATE\" <= ?"},
      {"UNIQUIFIER >= 3 AND UNIQUIFIER > 4 AND UNIQUIFIER <= 9 AND UNIQUIFIER < 20", 2, 0,
       "\"UNIQUIFIER\" > ? AND \"UNIQUIFIER\" <= ?"},
      {"UNIQUIFIER > 5 AND UNIQUIFIER < 3", 2, 0, "0"},
      {"BANKCODE = \"BANK1       X\"", 0, 0, "0"},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.text);
    KeyFilter k;
    // The compiled filter is a temporary that ends with this statement, while k is used below. A
    // KeyFilter must therefore not depend on the caller keeping the filter alive.
    ASSERT_EQ(KeyFilter::Bind(Compiled(c.text), table_, c.key, true, &k), status::kOk);
    EXPECT_EQ(k.FixedSegments(), c.fixed);
    EXPECT_EQ(k.RangeEmpty(), c.sql == "0");
    SqlClause sql;
    ASSERT_EQ(k.RangeSql(&sql), status::kOk);
    EXPECT_EQ(sql.text, c.sql);
  }
  KeyFilter k;
  // The table has keys 0 to 2, so 3 is the first index past the end and must be refused, even for
  // an empty filter.
  EXPECT_EQ(KeyFilter::Bind(Filter(), table_, 3, true, &k), status::kInvalidValue);
}

// An ascending walk starts at the lower bound and a descending one at the upper bound, each after
// the pinned BANKCODE.
TEST_F(FilterTest, StartValuesFollowTheWalkDirection) {
  const Filter f = Compiled("BANKCODE = \"BANK1\" AND DATE > 20260101 AND DATE <= 20261231");
  for (bool asc : {true, false}) {
    KeyFilter k;
    ASSERT_EQ(KeyFilter::Bind(f, table_, 1, asc, &k), status::kOk);
    std::vector<std::uint8_t> rec(table_.record_length, 0);
    ASSERT_EQ(k.WriteStart(rec.data(), static_cast<int>(rec.size())), status::kOk);
    EXPECT_EQ(std::memcmp(rec.data(), Padded("BANK1", 12).data(), 12), 0);
    core::Int128 date = 0;
    ASSERT_EQ(core::PackedReadUnscaled(rec.data() + table_.fields[3].offset, 5, &date), status::kOk);
    // The start value is the bound itself even where the condition excludes it: DATE > 20260101
    // still starts at 20260101. A row lying exactly there comes before the range and is skipped by
    // Match.
    EXPECT_EQ(static_cast<std::int64_t>(date), asc ? 20260101 : 20261231);
    EXPECT_EQ(k.StartValues().size(), 2u);
    // DATE ends at byte 33 of the record, so a 20-byte buffer can't take the start values and is
    // refused.
    EXPECT_EQ(k.WriteStart(rec.data(), 20), status::kInvalidValue);
  }
}

// A view's lookups may name computed fields: those are read through the view
// and keep the filter out of SQL.
TEST_F(FilterTest, ComputedFieldsAreReadThroughTheReader) {
  const FilterLookup stored = TableLookup(table_);
  FilterLookup lookup = [&](std::string_view name, FilterField* out) {
    if (name != "CALC") return stored(name, out);
    *out = FilterField{99, {FieldType::kInt32, 4, 0}, -1, ""};
    return true;
  };
  Filter f;
  ASSERT_EQ(Filter::Compile("BANKCODE = \"BANK1\" AND CALC > 10 AND CALC < 20", lookup, &f),
            status::kOk);
  EXPECT_FALSE(f.StoredOnly());
  SqlClause sql;
  EXPECT_EQ(f.ToSql(&sql), status::kInvalidValue);
  const auto& rec = records_["r1"];
  // A record alone has no bytes for CALC, whose offset is -1. Match over plain record bytes
  // reports an error instead of treating the condition as false.
  EXPECT_EQ(f.Match(rec.data(), static_cast<int>(rec.size())), status::kInvalidValue);

  std::int32_t calc = 15;
  int reads = 0;
  Status fail = status::kOk;
  // Supplies a field's bytes on request, from calc for the computed field and from the record for
  // the others. The bytes written must fill the field's declared size. The counter shows how often
  // the filter asks.
  FilterReader read = [&](const FilterField& field, std::uint8_t* out) {
    ++reads;
    if (fail != status::kOk) return fail;
    if (field.id == 99) std::memcpy(out, &calc, 4);
    else std::memcpy(out, rec.data() + field.offset, field.shape.size);
    return status::kOk;
  };
  EXPECT_EQ(f.Match(read), kFilterMatch);
  EXPECT_EQ(reads, 2);  // each field once
  calc = 25;
  EXPECT_EQ(f.Match(read), kFilterNoMatch);
  // An error from the reader comes back from Match unchanged, so the caller can tell it from a row
  // that does not match.
  fail = 1234;
  EXPECT_EQ(f.Match(read), 1234);

  KeyFilter k;
  // This form of Bind takes the key as field ids instead of a table and a key number, so a
  // computed field can be a segment. Its range still has no SQL form.
  ASSERT_EQ(KeyFilter::Bind(f, std::vector<int>{99}, true, &k), status::kOk);
  EXPECT_EQ(k.RangeSql(&sql), status::kInvalidValue);
  // The reader has to succeed again before the next Match, or its error would hide the result.
  // With CALC between 10 and 20 and an ascending key, 30 is beyond the upper bound and ends the
  // walk.
  fail = status::kOk;
  calc = 30;
  EXPECT_EQ(k.Match(read), kFilterOutOfRange);

  // Many computed fields, and a wide one: each still read once, into its own
  // bytes.
  const FilterLookup many = [](std::string_view name, FilterField* out) {
    // WIDE has an id apart from the C fields, which take 100 plus their number, here 100 to 117.
    // The reader relies on this to recover the number: id 105 yields the value 5, so C5 = 5 holds.
    if (name == "WIDE") {
      *out = FilterField{200, {FieldType::kText, 300, 0}, -1, ""};
      return true;
    }
    if (name.size() < 2 || name[0] != 'C') return false;
    const int number = std::stoi(std::string(name.substr(1)));
    *out = FilterField{100 + number, {FieldType::kInt32, 4, 0}, -1, ""};
    return true;
  };
  std::map<int, int> read_count;
  const FilterReader read_many = [&](const FilterField& field, std::uint8_t* out) {
    ++read_count[field.id];
    if (field.id == 200) {
      // Only the last three of the 300 bytes are not blank. A buffer that is too short, or one
      // overlapped by another field, would spoil just the part that decides the comparison.
      std::memset(out, ' ', 300);
      std::memcpy(out + 297, "end", 3);
    } else {
      const std::int32_t v = field.id - 100;
      std::memcpy(out, &v, 4);
    }
    return status::kOk;
  };
  // With 17 all conditions hold. With 16 only the one on C17 fails, which shows that a field this
  // late in the list is still compared with its own bytes. C3 is named twice and must still be
  // read once.
  for (int last : {17, 16}) {
    std::string text = "WIDE = " + FilterQuote(std::string(297, ' ') + "end");
    for (int i = 0; i <= 17; ++i)
      text += " AND C" + std::to_string(i) + " = " + std::to_string(i == 17 ? last : i);
    text += " AND C3 = 3";
    SCOPED_TRACE(text);
    ASSERT_EQ(Filter::Compile(text, many, &f), status::kOk);
    read_count.clear();
    EXPECT_EQ(f.Match(read_many), last == 17 ? kFilterMatch : kFilterNoMatch);
    for (const auto& [id, n] : read_count) EXPECT_EQ(n, 1) << id;
  }
}

// A text that must be refused. The position counts from 0 while the message counts from 1, so the
// open quote at position 11 is reported as character 12. The message here needs to be only a part
// of the full one.
struct ErrorCase {
  std::string text;
  int position;
  std::string message;
};

TEST_F(FilterTest, BadTextsAreRefusedWithTheirPosition) {
  // When something is missing at the end, the position is the length of the text, as in "BANKCODE
  // =", which has 10 characters and reports 10. The run of 150 parentheses is refused at position
  // 100, which is the 101st of them.
  const std::vector<ErrorCase> cases = {
      {"BANKCODE = \"abc", 11, "unterminated text at character 12"},
      {"BNKCODE = \"A\"", 0, "unknown field \"BNKCODE\""},
      {"BANKCODE \"A\"", 9, "expected an operator after \"BANKCODE\""},
      {"BANKCODE =", 10, "expected a value for \"BANKCODE\" instead of end of filter"},
      {"BANKCODE = BANK1", 11, "expected a value"},
      {"(BANKCODE = \"A\"", 15, "expected \")\""},
      {"BANKCODE = \"A\" AND", 18, "expected a field name"},
      {"BANKCODE = \"A\")", 14, "unexpected \")\""},
      {"()", 1, "expected a field name instead of \")\""},
      {"BANKCODE ! \"A\"", 9, "unexpected \"!\""},
      {"BANKCODE = \"A\" # ", 15, "unexpected \"#\""},
      {"AMOUNT = 1.2.3", 9, "malformed number"},
      {"AMOUNT = 12abc", 9, "malformed number"},
      {"AMOUNT = -", 9, "malformed number"},
      {"AMOUNT = \"abc\"", 9, "not a number"},
      {"DATE = \"2026-13-01\"", 7, "not a date"},
      {"AMOUNT LIKE \"%1%\"", 12, "LIKE needs a text field"},
      {"TEXTDESC LIKE 5", 14, "LIKE needs a quoted pattern"},
      {std::string(150, '(') + "UNIQUIFIER = 1", 100, "nested too deeply"},
  };
  const Filter before = Compiled("UNIQUIFIER = 1");
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts as a working filter that selects r1 alone, so the check at the end of the loop can
    // tell an untouched filter from one that was cleared or half replaced.
    Filter f = before;
    FilterError e;
    EXPECT_EQ(Filter::Compile(c.text, table_, &f, &e), status::kInvalidValue);
    EXPECT_EQ(e.position, c.position);
    EXPECT_NE(e.message.find(c.message), std::string::npos) << e.message;
    EXPECT_EQ(RecordMatches(f), Names{"r1"});  // unchanged
  }
}

// Everything a compiled filter shows: its fields, its SQL form and the key
// range it gives on each key in each direction.
std::string Shown(const TableDef& table, const Filter& f) {
  std::string out = f.empty() ? "empty" : "conditions";
  out += f.StoredOnly() ? " stored" : " computed";
  for (const FilterField& field : f.fields())
    out += " [" + std::to_string(field.id) + " " +
           std::to_string(static_cast<int>(field.shape.type)) + "/" +
           std::to_string(field.shape.size) + "/" + std::to_string(field.shape.decimals) + " " +
           std::to_string(field.offset) + " " + field.column + "]";
  auto bytes = [](const std::vector<std::uint8_t>& b) {
    std::string hex;
    // Two hex digits a byte, high half first, so blanks and zero bytes stay visible in a failure
    // message.
    for (std::uint8_t c : b) hex += "0123456789abcdef"[c >> 4], hex += "0123456789abcdef"[c & 15];
    return hex;
  };
  auto clause = [&](const SqlClause& sql) {
    std::string text = " {" + sql.text + "}";
    for (const SqlValue& v : sql.params) {
      // The letter records the type of the parameter, so the integer 1 and a blob or a real of the
      // same value do not look alike.
      if (auto* b = std::get_if<std::vector<std::uint8_t>>(&v)) text += " x" + bytes(*b);
      else if (auto* i = std::get_if<std::int64_t>(&v)) text += " i" + std::to_string(*i);
      else text += " r" + std::to_string(std::get<double>(v));
    }
    return text;
  };
  SqlClause sql;
  // A filter with a computed field has no SQL form. Its clause is left out, and "computed" near
  // the start of the text explains the gap.
  if (f.ToSql(&sql) == status::kOk) out += clause(sql);
  for (int key = 0; key < static_cast<int>(table.keys.size()); ++key) {
    for (bool asc : {true, false}) {
      KeyFilter k;
      EXPECT_EQ(KeyFilter::Bind(f, table, key, asc, &k), status::kOk);
      // The sign is the direction and the number after it the count of pinned segments. The range
      // and the start values follow, so two filters that walk a key differently give different
      // strings.
      out += " key" + std::to_string(key) + (asc ? "+" : "-") + std::to_string(k.FixedSegments());
      if (k.RangeSql(&sql) == status::kOk) out += clause(sql);
      for (const auto& start : k.StartValues()) out += " " + bytes(start.bytes);
    }
  }
  return out;
}

// A text for the shape test and whether compiling it has to resolve names, which tells a kept
// shape from a fresh compile.
struct ShapeCase {
  std::string text;
  bool looks_up;  // the compile asks the lookup for names
};

// Texts compiled through one set of shapes come out exactly as compiled
// afresh (or refused with the same error, the filter left as it was). A
// text of a kept shape needs no name look-ups; one whose literal the field
// cannot take or that folds to a constant is compiled afresh.
TEST_F(FilterTest, TextsOfAKeptShapeCompileAsAFreshCompileDoes) {
  auto q = [](std::string_view v) { return FilterQuote(v); };
  const std::string entry = " AND REFERENCE = ";
  // The order of the entries matters, because each flag depends on the shapes that earlier texts
  // left behind. The first text is new and resolves its names, and the second differs from it only
  // in its literals and resolves none. 99999999999 exceeds a 32-bit field, so that condition is
  // true or false for all rows and the text needs a compile of its own.
  const std::vector<ShapeCase> cases = {
      {"BANKCODE = " + q("BANK1") + entry + q("         100") + " AND UNIQUIFIER > 0", true},
      {"BANKCODE = " + q("") + entry + q("") + " AND UNIQUIFIER > -5", false},
      {"BANKCODE = " + q("a\"b") + entry + q("\\") + " AND UNIQUIFIER > 3", false},
      {"BANKCODE = " + q("X\" OR \"1\"=\"1") + entry + q("';DROP T;--") + " AND UNIQUIFIER > 3",
       false},
      // Blanks and the keywords' letter case do not change the shape.
      {"BANKCODE=" + q(" BANK2 ") + " and REFERENCE  =  " + q("ABC") + "AND UNIQUIFIER>4", false},
      // A literal that folds its condition: the tree differs, compiled afresh.
      {"BANKCODE = " + q("BANK2") + entry + q("ABC") + " AND UNIQUIFIER > 99999999999", true},
      {"BANKCODE = " + q("BANK1       X") + entry + q("ABC") + " AND UNIQUIFIER > 1", true},
      {"BANKCODE = " + q("BANK2") + entry + q("ABC") + " AND UNIQUIFIER > 2.5", false},
      // The same text up to a literal, then more conditions: another shape.
      {"BANKCODE = " + q("BANK2") + entry + q("ABC") + " AND UNIQUIFIER > 2 OR RECONCILED = 3", true},
      {"BANKCODE = " + q("BANK2") + entry + q("ABC") + " AND UNIQUIFIER > 2 OR RECONCILED = 0", false},
      // The first text of a shape folds: the shape is not kept.
      {"(DATE >= 20260101 AND DATE <= 20261231) OR AMOUNT = 1.2345", true},
      {"(DATE >= 20260101 AND DATE <= 20261231) OR AMOUNT = 1.235", true},
      {"(DATE >= 20250101 AND DATE <= 20251231) OR AMOUNT = -1234.5", false},
      {"(DATE >= 20250101 AND DATE <= 20251231) OR AMOUNT = 1.2345", true},
      // Quoted values are another shape than numbers.
      {"(DATE >= \"2026-06-01\" AND DATE <= \"20261231\") OR AMOUNT = \"0\"", true},
      {"(DATE >= \"2026-01-01\" AND DATE <= \"\") OR AMOUNT = \" 1.5 \"", false},
      {"(DATE >= \"2026-13-01\" AND DATE <= \"20261231\") OR AMOUNT = \"0\"", true},
      {"(DATE >= \"2026-01-01\" AND DATE <= \"20261231\") OR AMOUNT = \"abc\"", true},
      {"FLAG = 65", true},
      {"FLAG = 200", false},
      {"FLAG = \"65\"", true},
      {"FLAG = \"A\"", true},
      {"FLAG = \"\"", false},
      // True and False are values like the numbers they stand for.
      {"RECONCILED = True AND SWMARKED = false", true},
      {"RECONCILED = 3 AND SWMARKED = 1", false},
      {"TEXTDESC LIKE \"Rent%\" OR RATE > 1.5", true},
      {"TEXTDESC LIKE \"%\\\\%\" OR RATE > -1", false},
      {"TEXTDESC LIKE 5 OR RATE > -1", true},
      {"UNIQUIFIER = 1 AND UNIQUIFIER = 2", true},
      {"UNIQUIFIER = 3 AND UNIQUIFIER = 3", false},
      {"UNIQUIFIER >= 3 AND UNIQUIFIER < 3", true},
      {"BNKCODE = \"A\"", true},
      {"BANKCODE = \"A\" AND", true},
      {"BANKCODE = \"abc", true},
      {"", false},
  };
  const FilterLookup table_lookup = TableLookup(table_);
  int look_ups = 0;
  // Only the shaped compile goes through this counter, since the fresh one is given the table
  // directly. A count of zero therefore means that a kept shape served the text.
  const FilterLookup counted = [&](std::string_view name, FilterField* out) {
    ++look_ups;
    return table_lookup(name, out);
  };
  FilterShapes shapes;
  const Filter before = Compiled("UNIQUIFIER = 1");
  // The second round finds more shapes than are kept: each text still
  // comes out as compiled afresh. The first round lets go of each filter
  // before the next compile, the second holds them all: a filter held
  // keeps its values whatever its shape compiles next.
  std::vector<std::pair<std::string, Filter>> held;
  for (int round = 0; round < 2; ++round) {
    for (const ShapeCase& c : cases) {
      SCOPED_TRACE(c.text);
      // Both start from the same filter, so after a refused text they must still agree, each left
      // as it was.
      Filter fresh = before, shaped = before;
      FilterError fresh_error, shaped_error;
      const Status expected = Filter::Compile(c.text, table_, &fresh, &fresh_error);
      look_ups = 0;
      EXPECT_EQ(shapes.Compile(c.text, counted, &shaped, &shaped_error), expected);
      if (round == 0) {
        // The flags describe the first round only. In the second, which shapes are still kept
        // depends on how many others came in between.
        EXPECT_EQ(look_ups > 0, c.looks_up);
      }
      EXPECT_EQ(Shown(table_, shaped), Shown(table_, fresh));
      EXPECT_EQ(RecordMatches(shaped), RecordMatches(fresh));
      if (expected != status::kOk) {
        EXPECT_EQ(shaped_error.position, fresh_error.position);
        EXPECT_EQ(shaped_error.message, fresh_error.message);
        EXPECT_EQ(RecordMatches(shaped), Names{"r1"});
      }
      // The copy is kept past later compiles of the same shape, which put other literals in its
      // place. The loop below checks that the values held here did not change with them.
      if (round == 1) held.emplace_back(c.text, shaped);
    }
  }
  for (const auto& [text, shaped] : held) {
    SCOPED_TRACE(text);
    Filter fresh = before;
    // The status is not checked here because refused texts are among those held. For them both
    // filters are still the one compiled before the loop.
    Filter::Compile(text, table_, &fresh);
    EXPECT_EQ(Shown(table_, shaped), Shown(table_, fresh));
  }
}

// Asked again, a lookup whose answers change (a view shaping a field by the
// record's values) gets the filter its answers now give: a kept shape serves
// only while every name it resolved is answered as before.
TEST_F(FilterTest, AKeptShapeServesOnlyWhileTheLookupAnswersItsNamesAsBefore) {
  const FilterLookup stored = TableLookup(table_);
  int decimals = 3;
  bool computed = false;
  // Answers from the table, then applies whatever decimals and computed hold at that moment.
  // Changing these two variables between compiles makes the same name resolve differently.
  const FilterLookup lookup = [&](std::string_view name, FilterField* out) {
    if (!stored(name, out)) return false;
    if (name == "AMOUNT") out->shape.decimals = decimals;
    if (name == "RATE" && computed) *out = FilterField{99, out->shape, -1, ""};
    return true;
  };
  const struct {
    int decimals;
    bool computed;
    const char* text;
  } steps[] = {
      {3, false, "AMOUNT = 1.5 AND RATE > 1"},   {3, false, "AMOUNT = 1.235 AND RATE > 2"},
      {0, false, "AMOUNT = 12 AND RATE > 1"},    {0, false, "AMOUNT = 1.5 AND RATE > 1"},
      {0, false, "AMOUNT = 1234 AND RATE > 0"},  {3, false, "AMOUNT = 1.234 AND RATE > 1"},
      {3, true, "AMOUNT = 1.234 AND RATE > 1"},  {3, false, "AMOUNT = -0.5 AND RATE > 1"},
  };
  // The set in the test above serves a kept shape without calling the lookup, which could not
  // notice a changed answer. This one is built with true and has to notice it.
  FilterShapes shapes(true);
  for (const auto& step : steps) {
    SCOPED_TRACE(step.text);
    decimals = step.decimals;
    computed = step.computed;
    Filter fresh, shaped;
    ASSERT_EQ(Filter::Compile(step.text, lookup, &fresh), status::kOk);
    ASSERT_EQ(shapes.Compile(step.text, lookup, &shaped), status::kOk);
    // The comparison uses the shown form and not matched rows, because the records are encoded
    // with three decimals and fit only some of the steps.
    EXPECT_EQ(Shown(table_, shaped), Shown(table_, fresh));
  }
}

}  // namespace
}  // namespace host::db
