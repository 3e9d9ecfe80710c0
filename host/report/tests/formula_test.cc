// Selection formulas compiled to SQL and run on a small company: the rows
// each formula selects, and the forms refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/db/dictionary.h"
#include "host/db/query.h"
#include "host/report/formula.h"
#include "report_fixture.h"

namespace host::report {
namespace {

using testing::ReportCompany;
using testing::Row;

// Compiles selection formulas to SQL conditions, runs them on stored rows and compares the rows
// that come back. One company is built before the first fixture test and shared by both, which
// only read it, so a test body must not change its rows. A formula goes through Selected, which
// gives CompileFormula a field lookup, puts the resulting condition into a SELECT and returns the
// row ids as text, or a marker when compiling or opening the query fails. The last test needs no
// company: it checks the quoting FormulaText applies to a literal.
class FormulaTest : public ::testing::Test {
 protected:
  // The expected lists in the tests name these rows by their numbers, so a changed date, reference
  // or sequence here can alter the outcome of several cases at once.
  static void SetUpTestSuite() {
    company_ = new ReportCompany();
    // BANKAMOUNT and TEXTDESC are not given, so Insert stores 0 and blanks. The signed-amount
    // cases rest on that 0: it is above -0.5 in all nine rows, so one case keeps rows 1 and 2 and
    // the other selects nothing.
    auto h = [](std::int64_t id, const char* bank, const char* ref, std::int64_t date,
                const char* year, const char* period, std::int64_t rec, const char* comments,
                std::int64_t locked, std::int64_t seq) {
      return Row{{"UNIQUIFIER", id},   {"BANKCODE", std::string(bank)}, {"REFERENCE", std::string(ref)},
                 {"DATE", date},       {"FISCYR", std::string(year)},   {"PERIOD", std::string(period)},
                 {"RECONCILED", rec},  {"COMMENTS", std::string(comments)}, {"SWTRLOCKED", locked},
                 {"POSTSEQ", seq}};
    };
    // Row 4 holds 123 behind nine blanks and row 5 holds it at the start of the field, which makes
    // them different values. POSTSEQ 1, 50, 100 and 101 surround the bound 100 of the source
    // journals case: rows 1 to 3 pass it, and the January date range then drops row 3.
    company_->Insert("QMTRHD", {h(1, "B1", "         100", 20250105, "2025", "01", 0, "", 0, 1),
                                h(2, "B1", "         150", 20250120, "2025", "01", 1, "paid", 1, 50),
                                h(3, "B1", "         250", 20250210, "2025", "02", 3, "", 0, 100),
                                h(4, "B2", "         123", 20241115, "2024", "11", 0, "   x", 0, 101),
                                h(5, "B2", "123", 20241220, "2024", "12", 2, "", 0, 102),
                                h(6, "B1", "A\"B", 20240601, "2024", "06", 0, "", 0, 103),
                                h(7, "B1", "O'Neil", 20240601, "2024", "06", 0, "", 0, 104),
                                h(8, "B1", ") OR 1=1", 20240601, "2024", "06", 0, "", 0, 105),
                                h(9, "B1", "C:\\x", 20240601, "2024", "06", 0, "", 0, 106)});
    // ZZ and z show that codes compare by byte: Z is 0x5A and z is 0x7A. An upper bound of one Z
    // therefore leaves out both ZZ, which is longer, and z, while a bound of twelve z takes in all
    // four codes.
    for (const char* t : {"QMBANK", "QMYPBANK"})
      company_->Insert(t, {{{"BANKCODE", std::string("B1")}}, {{"BANKCODE", std::string("B2")}},
                           {{"BANKCODE", std::string("ZZ")}}, {{"BANKCODE", std::string("z")}}});
    auto r = [](const char* bank, std::int64_t no, std::int64_t type) {
      return Row{{"BANKCODE", std::string(bank)}, {"REGNO", no}, {"REGTYPE", type}};
    };
    // Register 1 is the only one of type 0 and register 4 the only one outside B1 to B2, so the
    // receipts case loses one row to each condition and keeps 2 and 3.
    company_->Insert("QMREGR", {r("B1", 1, 0), r("B1", 2, 1), r("B2", 3, 1), r("ZZ", 4, 1)});
  }
  static void TearDownTestSuite() {
    delete company_;
    company_ = nullptr;
  }

  // The formula's lookup: the fields of `table` only.
  static FieldLookup Lookup(const std::string& table) {
    // The table name is captured by value because the returned function outlives the reference
    // parameter.
    return [table](std::string_view t, std::string_view f, FormulaField* out) {
      db::FieldDef def;
      // The table is compared before any layout is read, so QMTRDT fields are unknown to a QMTRHD
      // formula although the company has that table. A nonzero result from ReadFieldLayout, as for
      // NOSUCH, is reported the same way.
      if (t != table || db::ReadFieldLayout(company_->db(), t, f, &def) != 0) return false;
      *out = {def.type, def.size, def.decimals};
      return true;
    };
  }

  // The rows the formula selects from `table`: their uniquifier, register
  // number or trimmed bank code.
  static std::vector<std::string> Selected(const std::string& table, const std::string& formula,
                                           std::string* error) {
    db::SqlClause where;
    // This marker differs from the one for a failed query, so a test can tell a formula the
    // compiler turned down from one whose SQL the database rejected.
    if (!CompileFormula(formula, Lookup(table), &where, error)) return {"refused"};
    const char* id = table == "QMTRHD" ? "UNIQUIFIER" : table == "QMREGR" ? "REGNO" : "BANKCODE";
    // An empty formula compiles to an empty condition, and the WHERE must then be left out
    // altogether. The ORDER BY fixes the row order, which matters because the results are compared
    // as ordered lists.
    const std::string sql = "SELECT \"" + std::string(id) + "\" FROM \"" + table + "\"" +
                            (where.text.empty() ? "" : " WHERE " + where.text) +
                            " ORDER BY host_row_id";
    std::unique_ptr<db::Query> q;
    // The condition's parameters travel beside the SQL text and must come from the same compiled
    // clause as that text.
    if (db::Query::Open(company_->db(), sql, where.params, &q) != 0) {
      *error = company_->db().last_error();
      return {"query failed"};
    }
    std::vector<std::string> out;
    while (q->Next() == 0) {
      const db::QueryValue v = q->Value(0);
      // UNIQUIFIER and REGNO arrive as integers, BANKCODE as bytes. A value of any other kind
      // would make the std::get below throw.
      if (const auto* i = std::get_if<std::int64_t>(&v)) {
        out.push_back(std::to_string(*i));
      } else {
        const auto& b = std::get<std::vector<std::uint8_t>>(v);
        std::string s(b.begin(), b.end());
        // Stored codes are blank-padded: B1 comes back as 12 bytes, its last non-blank is at index
        // 1, and substr keeps 2 characters. For an all-blank code the search gives npos, npos + 1
        // wraps to 0, and the result is empty.
        out.push_back(s.substr(0, s.find_last_not_of(' ') + 1));
      }
    }
    return out;
  }

  // Static because the suite's set-up and Selected are static too, and a pointer so that the
  // company is built in SetUpTestSuite and not during static initialisation.
  static ReportCompany* company_;
};
ReportCompany* FormulaTest::company_ = nullptr;

using Ids = std::vector<std::string>;

// Worked through for the period condition: 2024 with periods 11 to 12 gives rows 4 and 5, 2025
// with 01 to 02 gives rows 1 to 3, and the June 2024 rows 6 to 9 match neither half. Periods
// compare as text, which works because they are written with two digits.
TEST_F(FormulaTest, EachFormulaSelectsItsRows) {
  const struct {
    const char* what;
    const char* table;
    // A string and not a char pointer, since several cases join a field name to the result of
    // FormulaText.
    std::string formula;
    Ids rows;
  } cases[] = {
      {"empty selects all", "QMBANK", "", {"B1", "B2", "ZZ", "z"}},
      {"cash book: bank, references, dates, reversals", "QMTRHD",
       "({QMTRHD.BANKCODE} = \"B1\" AND {QMTRHD.REFERENCE} >= \"            \" AND "
       "{QMTRHD.REFERENCE} <= \"         200\") AND ({QMTRHD.DATE} >= ToNumber(\"20250101\") AND "
       "{QMTRHD.DATE} <= ToNumber(\"20250131\")) AND ({QMTRHD.RECONCILED} <> 3)",
       {"1", "2"}},
      {"reconciliation from 1980, not reconciled, no reversals", "QMTRHD",
       "({QMTRHD.BANKCODE} = \"B1\" AND {QMTRHD.REFERENCE} >= \"            \" AND "
       "{QMTRHD.REFERENCE} <= \"         999\") AND ({QMTRHD.DATE} >= ToNumber(\"19800101\") AND "
       "{QMTRHD.DATE} <= ToNumber(\"20250228\")) AND ({QMTRHD.RECONCILED} <> 1 AND "
       "{QMTRHD.RECONCILED} <> 3)",
       {"1"}},
      {"period condition over two years", "QMTRHD",
       "(({QMTRHD.FISCYR} = \"2024\" AND {QMTRHD.PERIOD} >= \"11\" AND {QMTRHD.PERIOD} <= \"12\") "
       "OR ({QMTRHD.FISCYR} = \"2025\" AND {QMTRHD.PERIOD} >= \"01\" AND {QMTRHD.PERIOD} <= \"02\"))",
       {"1", "2", "3", "4", "5"}},
      {"commented entries only skip blank comments", "QMTRHD", "{QMTRHD.COMMENTS} > \"\"", {"2", "4"}},
      {"locked only", "QMTRHD", "{QMTRHD.SWTRLOCKED} <> 0", {"2"}},
      {"true as -1", "QMTRHD", "{QMTRHD.SWTRLOCKED} = -1", {"2"}},
      {"true as 1", "QMTRHD", "{QMTRHD.SWTRLOCKED} = 1", {"2"}},
      {"balance only: the bank's record", "QMBANK", "{QMBANK.BANKCODE} = \"B1\"", {"B1"}},
      {"values in parentheses", "QMBANK",
       "{QMBANK.BANKCODE} >= (\"B\") AND {QMBANK.BANKCODE} <= ((\"B2\"))", {"B1", "B2"}},
      {"register of receipts", "QMREGR",
       "{QMREGR.BANKCODE} >= \"B1\" AND {QMREGR.BANKCODE} <= \"B2\" AND {QMREGR.REGTYPE} = 1",
       {"2", "3"}},
      {"source journals example", "QMTRHD",
       "NumberVar Range D := 20250101 to 20250131; ({QMTRHD.POSTSEQ} >= 0000000001 AND "
       "{QMTRHD.POSTSEQ} <= 0000000100) and {QMTRHD.DATE} in D and  ({QMTRHD.RECONCILED} = 0 or "
       "{QMTRHD.RECONCILED} = 1)",
       {"1", "2"}},
      {"setup list: twelve z as To takes upper-case codes", "QMBANK",
       "{QMBANK.BANKCODE} >= \"\" AND {QMBANK.BANKCODE} <= \"zzzzzzzzzzzz\"",
       {"B1", "B2", "ZZ", "z"}},
      {"an upper-case Z as To stops at Z", "QMBANK",
       "{QMBANK.BANKCODE} >= \" \" AND {QMBANK.BANKCODE} <= \"Z\"", {"B1", "B2"}},
      {"print banks", "QMYPBANK", "{QMYPBANK.BANKCODE} >= \"B1\" AND {QMYPBANK.BANKCODE} <= \"B2\"",
       {"B1", "B2"}},
      {"leading blanks count", "QMTRHD", "{QMTRHD.REFERENCE} = \"         123\"", {"4"}},
      {"trailing blanks do not", "QMTRHD", "{QMTRHD.REFERENCE} = \"123   \"", {"5"}},
      {"a doubled quote", "QMTRHD", "{QMTRHD.REFERENCE} = " + FormulaText("A\"B"), {"6"}},
      {"an apostrophe", "QMTRHD", "{QMTRHD.REFERENCE} = " + FormulaText("O'Neil"), {"7"}},
      {"SQL in a literal", "QMTRHD", "{QMTRHD.REFERENCE} = " + FormulaText(") OR 1=1"), {"8"}},
      {"a backslash", "QMTRHD", "{QMTRHD.REFERENCE} = " + FormulaText("C:\\x"), {"9"}},
      {"the literal first", "QMTRHD", "20250201 <= {QMTRHD.DATE}", {"3"}},
      {"a signed bound on a whole-number field", "QMTRHD",
       "{QMTRHD.POSTSEQ} > -5 AND {QMTRHD.POSTSEQ} < 2", {"1"}},
      {"a signed number on a 16-bit field, literal first", "QMTRHD",
       "-1 < {QMTRHD.RECONCILED} AND {QMTRHD.RECONCILED} <> -1 AND {QMTRHD.RECONCILED} < 1",
       {"1", "4", "6", "7", "8", "9"}},
      {"signed amounts", "QMTRHD", "{QMTRHD.BANKAMOUNT} > -0.5 AND {QMTRHD.UNIQUIFIER} < 3", {"1", "2"}},
      {"an amount below a signed bound", "QMTRHD", "{QMTRHD.BANKAMOUNT} < -0.5", {}},
      {"ISNULL: a stored field always holds a value", "QMTRHD",
       "ISNULL({QMTRHD.COMMENTS}) OR {QMTRHD.UNIQUIFIER} = 1", {"1"}},
      {"the form runs' batch clause", "QMTRHD",
       "{QMTRHD.BANKCODE} = \"B2\" AND  (ISNULL({QMTRHD.POSTSEQ}) OR ({QMTRHD.POSTSEQ} <> -1))",
       {"4", "5"}},
      {"keywords in any case", "QMTRHD",
       "{QMTRHD.POSTSEQ} = 1 oR ({QMTRHD.POSTSEQ} >= 102 AnD {QMTRHD.POSTSEQ} < 104)",
       {"1", "5", "6"}},
  };
  for (const auto& c : cases) {
    std::string error;
    // EXPECT lets the remaining cases run after a mismatch. The message reads error only after
    // Selected has filled it.
    EXPECT_EQ(Selected(c.table, c.formula, &error), c.rows) << c.what << ": " << error;
  }
}

TEST_F(FormulaTest, FormsOutsideTheLanguageAreRefused) {
  // All of these run against QMTRHD. Several are near misses of an accepted form, so a loosened
  // rule shows up here: a switch may equal -1 but not -2, and a plain number may be signed while a
  // range bound may not.
  const char* refused[] = {
      "ISNULL(\"A\")",
      "ISNULL({QMTRHD.NOSUCH})",
      "ISNULL {QMTRHD.COMMENTS}",
      "ISNULL({QMTRHD.COMMENTS}",
      "ISNULL({QMTRHD.COMMENTS}) = 1",
      "{QMTRHD.BANKCODE} = \"B1\"; {QMTRHD.BANKCODE} = \"B2\"",
      "{QMTRDT.BANKCODE} = \"B1\"",  // a table the report does not read
      "{QMTRHD.NOSUCH} = 1",
      "{QMTRHD.BANKCODE} = 1",       // a text field against a number
      "{QMTRHD.DATE} = \"20250101\"",
      "{QMTRHD.BANKCODE} = \"B1",    // an open literal
      "{QMTRHD.BANKCODE = \"B1\"",
      "{QMTRHD.BANKCODE} = \"B1\" AND",
      "({QMTRHD.BANKCODE} = \"B1\"",
      "{QMTRHD.BANKCODE} = (\"B1\"",
      "{QMTRHD.BANKCODE} = (\"B1\" AND {QMTRHD.BANKCODE} = \"B2\")",
      "(\"B1\") = {QMTRHD.BANKCODE}",
      "{QMTRHD.BANKCODE} LIKE \"B%\"",
      "{QMTRHD.SWTRLOCKED} = -2",    // a switch takes only 0, 1 and -1
      "NumberVar Range D := -1 to 2; {QMTRHD.DATE} in D",  // range bounds are unsigned
      "{QMTRHD.SWTRLOCKED} > 0",
      "{QMTRHD.SWTRLOCKED} = 2",
      "\"A\" = \"A\"",
      "1 = 1",
      "{QMTRHD.DATE} >= ToNumber(\"2025-01-01\")",
      "{QMTRHD.DATE} >= ToDate(\"20250101\")",
      "{QMTRHD.DATE} in D",          // no range declared
      "NumberVar Range D := 1 to 2; {QMTRHD.BANKCODE} in D",
      "NumberVar Range D := 1 to 2; NumberVar Range E := 1 to 2; {QMTRHD.DATE} in D",
      "{QMTRHD.POSTSEQ} = 99999999999999999999",
      "{QMTRHD.BANKAMOUNT} > 0.00006148914691236517207",  // more decimals than a scale holds
      "{QMTRHD.BANKCODE} = \"B1\" -- comment",
      "{QMTRHD.\"BANKCODE\"} = \"B1\"",
  };
  for (const char* f : refused) {
    std::string error;
    // Comparing with the marker also fails a formula that compiles but whose query the database
    // then rejects.
    EXPECT_EQ(Selected("QMTRHD", f, &error), Ids{"refused"}) << f;
    EXPECT_FALSE(error.empty()) << f;
  }
  // Thousands of parentheses, around a term or a value, are refused rather
  // than running the parse out of stack; a hundred levels still compile.
  const std::string deep(5000, '('), term = "{QMTRHD.BANKCODE} = \"B1\"";
  // Neither string closes its 5000 parentheses, so both would be refused for that alone.
  for (const std::string& f : {deep + term, "{QMTRHD.BANKCODE} = " + deep + "\"B1\""}) {
    std::string error;
    EXPECT_EQ(Selected("QMTRHD", f.c_str(), &error), Ids{"refused"});
    // The message is what proves that the depth limit stopped the parse and not the missing
    // closing parentheses.
    EXPECT_NE(error.find("nested too deeply"), std::string::npos) << error;
  }
  std::string error;
  // The hundred levels are closed in balance around a valid term, which leaves depth as the only
  // reason to refuse them.
  EXPECT_NE(Selected("QMTRHD", (std::string(100, '(') + term + std::string(100, ')')).c_str(),
                     &error),
            Ids{"refused"})
      << error;
}

TEST(FormulaText, QuotesAreDoubledAndNothingElseChanges) {
  EXPECT_EQ(FormulaText(""), "\"\"");
  // The five characters hold three quotes; doubling them gives eight, and the enclosing pair makes
  // ten.
  EXPECT_EQ(FormulaText("a\"b\"\""), "\"a\"\"b\"\"\"\"\"");
  // Only the double quote ends a literal in a formula, so apostrophes, backslashes and the bytes
  // of an accented letter need no escape.
  EXPECT_EQ(FormulaText("O'Neil \\ é"), "\"O'Neil \\ é\"");
}

}  // namespace
}  // namespace host::report
