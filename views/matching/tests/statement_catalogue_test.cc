// The statement catalogue file: what it holds, and that a file that is not
// understood is refused whole, naming the line and the reason.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "views/matching/statement_files/statement_catalogue.h"

namespace qm::matching::statements {
namespace {

// A parse failure is recorded with EXPECT and does not end the test, so the caller still gets
// whatever the catalogue holds then. Callers have to check sizes before they index into it.
StatementCatalogue Shipped() {
  std::ifstream in(QM_STATEMENT_CATALOGUE_SOURCE);
  std::ostringstream text;
  text << in.rdbuf();
  StatementCatalogue c;
  std::string error;
  EXPECT_TRUE(StatementCatalogueParse(text.str(), &c, &error)) << error;
  return c;
}

TEST(StatementCatalogue, HoldsTheFormatListAndTheGenericFormats) {
  const StatementCatalogue c = Shipped();
  // ASSERT, because the loop below indexes formats[0] to formats[225]; a shorter list has to end
  // the test here.
  ASSERT_GE(c.formats.size(), 226u);
  // A format's place in the list equals its number for 0 to 225, so the numbers have no gap there
  // and formats[3] is format 3.
  for (int n = 0; n <= 225; ++n) {
    EXPECT_EQ(c.formats[n].bankno, n);
    EXPECT_FALSE(CellText(c.formats[n].cells, "FMTNAME").empty()) << n;
  }
  EXPECT_EQ(CellText(c.formats[0].cells, "FMTNAME"), "Null");
  EXPECT_EQ(CellText(c.formats[3].cells, "BANKNAME"), "Nedbank");
  // One generic format of each kind above 225, each with codes.
  std::vector<int> kinds;
  for (const auto& f : c.formats)
    if (f.bankno > 225) kinds.push_back(CellNumber(f.cells, "SWRECTYPES"));
  // The vectors are compared in order, so the six formats above 225 must also stand in the file in
  // this order of kinds.
  EXPECT_EQ(kinds, (std::vector<int>{0, 0, 1, 2, 3, 4}));
  const auto count = [&](auto& list, int n) {
    return std::count_if(list.begin(), list.end(), [&](const auto& x) { return x.bankno == n; });
  };
  EXPECT_EQ(count(c.codes, 1), 10);
  EXPECT_EQ(count(c.rows, 2), 4);
  EXPECT_EQ(count(c.rows, 188), 6);
  StatementFormat f;
  std::vector<RecordTypeRow> rows;
  ASSERT_TRUE(CatalogueFormatRows(c, 2, &f, &rows));
  EXPECT_EQ(f.Kind(), FileKind::kBai2);
  EXPECT_EQ(f.trnrectype, "16");
  EXPECT_EQ(rows[3].recordtype, "88");
  EXPECT_EQ(rows[3].cntbank, 40);
}

TEST(StatementCatalogue, RefusesAFileItDoesNotUnderstand) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"F\t1\tFMTNAME=a\nX\t1\n", "line 2: unknown row kind \"X\""},
      {"F\t1\tNOSUCH=1\n", "line 1: unknown field NOSUCH"},
      {"F\t1\tFMTNAME\n", "line 1: cell \"FMTNAME\" is not NAME=value"},
      {"F\t1\tOFFREF=abc\n", "line 1: OFFREF is not a number from -32768 to 32767"},
      {"F\t1\tOFFREF=40000\n", "line 1: OFFREF is not a number from -32768 to 32767"},
      {"F\t1\tSWAMTSIGN=yes\n", "line 1: SWAMTSIGN is not TRUE or FALSE"},
      {"F\t1\tCREDITSIGN=ABC\n", "line 1: CREDITSIGN is longer than 2"},
      {"F\t2\n# c\nF\t1\n", "line 3: format 1 is given twice or out of order"},
      {"F\t-1\n", "line 1: the format number is not a number from 0 to 32767"},
      {"F\t1\nR\t2\tIMPRULES=6\n", "line 2: record-type row of format 2, which is not the format defined last"},
      {"F\t1\nC\t1\t\tx\t1\n", "line 2: the code is empty, longer than 30 or not UTF-8"},
      {"F\t1\nC\t1\tA\tx\t100\n", "line 2: the category is not a number from 0 to 99"},
      {"F\t1\tFMTNAME=a\tFMTNAME=b\n", "line 1: FMTNAME is given twice"},
  };
  for (const Case& c : cases) {
    StatementCatalogue out;
    // Starting with one format in the output shows that a refused parse empties it, even when the
    // fault is on the first line.
    out.formats.push_back({});
    std::string error;
    EXPECT_FALSE(StatementCatalogueParse(c.text, &out, &error)) << c.text;
    EXPECT_EQ(error, c.error);
    EXPECT_TRUE(out.formats.empty() && out.rows.empty() && out.codes.empty());
  }
}

}  // namespace
}  // namespace qm::matching::statements
