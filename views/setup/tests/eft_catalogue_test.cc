// The EFT format catalogue: the file that ships (the rows it must hold, as
// a table), the parser's refusals, code matching, and seeding from other
// catalogue files named by QM_EFT_CATALOGUE (scripts cannot set the
// environment).
#include "views/setup/shared/eft_catalogue.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "host/testing/company.h"
#include "host/testing/company_template.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"

namespace qm::setup::eft {
namespace {

using host::testing::Shell;
using host::testing::ShellQuote;

TEST(EftCatalogue, ShippedFileHoldsTheGivenFormatsAndLines) {
  std::ifstream file(QM_EFT_CATALOGUE_SOURCE);
  std::stringstream text;
  text << file.rdbuf();
  Catalogue c;
  std::string error;
  ASSERT_TRUE(CatalogueParse(text.str(), &c, &error)) << error;
  // Asserted rather than expected, because the loop below indexes both rows and would read past
  // the end of a shorter catalogue.
  ASSERT_EQ(c.formats.size(), 2u);
  struct Format {
    const char* code;
    const char* desc;
    const char* seed;
    const char* shown;
  };
  const Format formats[] = {{"STDLESOTHO", "Standard Lesotho Bank", "0", "D"},
                            {"NETBUSSEC", "Nedbank", "-1", "H"}};
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(c.formats[i][0], formats[i].code);
    EXPECT_EQ(c.formats[i][1], formats[i].desc);
    // Cells count from 0 after the row's F or L. These two are compared as text, so the file must
    // spell the seed exactly "0" or "-1".
    EXPECT_EQ(c.formats[i][12], formats[i].seed);
    EXPECT_EQ(c.formats[i][13], formats[i].shown);
  }
  // Cells 4 and 5 of each line, in file order: swapping two unequal lines in the shipped file
  // fails here.
  const int lines[][2] = {{49, 35}, {38, 15}, {41, 6}, {24, 15}, {50, 35}};
  ASSERT_EQ(c.lines.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(c.lines[i][0], "STDLESOTHO");
    EXPECT_EQ(c.lines[i][1], "D");
    EXPECT_EQ(CellNumber(c.lines[i][4]), lines[i][0]) << i;
    EXPECT_EQ(CellNumber(c.lines[i][5]), lines[i][1]) << i;
  }
}

TEST(EftCatalogue, ParseRefusesRowsItDoesNotUnderstand) {
  struct Case {
    const char* text;
    const char* error;  // empty: accepted
  };
  // A comment, a blank line and a CR before the newline are accepted. In the third case "A" and
  // the numbers 1 to 15 make 16 cells, one over the limit.
  const Case cases[] = {
      {"# comment\n\nF\tA\r\nL\tA\tD\n", ""},
      {"X\tA\n", "line 1: a row starts with F (format) or L (line)"},
      {"F\tA\nL\tA\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\n",
       "line 2: more than 15 cells"},
      {"L\t\xff\n", "line 1: cell 0 is not UTF-8"},
  };
  for (const Case& k : cases) {
    Catalogue c;
    std::string error;
    EXPECT_EQ(CatalogueParse(k.text, &c, &error), *k.error == '\0') << k.text;
    EXPECT_EQ(error, k.error) << k.text;
    // The 15-cell case has a good F row before the bad one, so this also shows that a refusal
    // drops the rows already read.
    if (*k.error != '\0') {
      EXPECT_TRUE(c.formats.empty() && c.lines.empty()) << k.text;
    }
  }
}

TEST(EftCatalogue, CodesMatchOnTwelveCharactersIgnoringCase) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  // STANBICTANZDM has 13 characters and loses its M, while STANBICTANZF differs at the twelfth,
  // which still counts. Trailing blanks do not.
  const Case cases[] = {
      {"STANBICTANZDM", "STANBICTANZD", true}, {"stanbictanzd", "STANBICTANZD  ", true},
      {"STANBICTANZD", "STANBICTANZF", false}, {"STDBEFT", "STDBEST", false},
      {"HSBCA", "HSBC", false},
  };
  for (const Case& k : cases) EXPECT_EQ(SameCode(k.a, k.b), k.same) << k.a << " " << k.b;
  EXPECT_EQ(StoredCode("ABSABUSSINT1X"), "ABSABUSSINT1");
  EXPECT_EQ(CellNumber("-1"), -1);
  EXPECT_EQ(CellNumber(""), 0);
}

// Runs `script` on a fresh company (on a server run a database of its own)
// with QM_EFT_CATALOGUE set to `catalogue`.
host::testing::ShellResult RunWithCatalogue(const std::string& catalogue,
                                            const std::string& script) {
  ::unsetenv("QM_COMPANY");
  // Lives until the function returns, so the directory outlasts both the creation of the company
  // and the run on it.
  host::testing::TempDir dir("qm-eft-catalogue");
  const std::string company = host::testing::CompanyNameFor((dir / "company.db").string());
  const std::string qm = ShellQuote(QM_PROGRAM);
  std::string error;
  // A failed creation comes back as exit 1 with its error as the output, so the callers' check of
  // the exit prints the cause.
  if (host::testing::QmCreated(QM_PROGRAM)(company, &error) != 0) return {1, error};
  // The variable is set as a prefix of the command, so it reaches this one run and leaves the
  // test's own environment alone.
  return Shell("QM_EFT_CATALOGUE=" + ShellQuote(catalogue) + " " + qm + " run " +
               ShellQuote(script) + " --company " + ShellQuote(company));
}

TEST(EftCatalogue, LongCodesAreCutAndKeepTheirLines) {
  const auto run = RunWithCatalogue(QM_EFT_TEST_DIR "/long_codes.tsv",
                                    QM_EFT_TEST_DIR "/long_codes.qms");
  EXPECT_EQ(run.exit, 0) << run.output;
}

TEST(EftCatalogue, AnUnreadableCatalogueSeedsNothing) {
  host::testing::TempDir dir("qm-eft-bad");
  const std::string bad = (dir / "bad.tsv").string();
  // The good row comes first, so reading GOODBANK later tells whether rows before the broken one
  // were seeded. The unnamed stream closes at the end of the statement, which puts the file on
  // disk before the run.
  std::ofstream(bad) << "F\tGOODBANK\n?\tbroken row\n";
  const std::string script = (dir / "seed.qms").string();
  // Process must answer 1000 with message 37390, and the read of GOODBANK must then answer 1020.
  std::ofstream(script) << "create QM0106\ncreate QM0107\nopen h QM0106\n"
                           "put h PROCESSCMD 0\nprocess h\nexpect 1000\nexpect message 37390\n"
                           "init h\nput h BANKFORMAT GOODBANK\nread h\nexpect 1020\n";
  const auto run = RunWithCatalogue(bad, script);
  EXPECT_EQ(run.exit, 0) << run.output;
  // A path where no file was written must give the same status and message as the broken file.
  const auto missing = RunWithCatalogue((dir / "none.tsv").string(), script);
  EXPECT_EQ(missing.exit, 0) << missing.output;
}

}  // namespace
}  // namespace qm::setup::eft
