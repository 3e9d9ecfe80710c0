// Typed record files: each field type written and read back in both
// layouts, and the edge cases of opening, appending and reading bad text.
#include "screens/framework/imp_exp.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "host/testing/temp_dir.h"

namespace {

using namespace screens::framework;
using host::core::Date;

// Binary mode keeps each \r\n as two bytes, so the tests can compare line breaks exactly. A file
// that cannot be opened gives an empty string, the same as an empty file.
std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces what the file held. The stream is a temporary, so it is closed, and its bytes written
// out, before the caller opens the path again.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class ImpExp : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // For opens that should succeed: a nonzero error number fails the test here without stopping it,
  // so callers wrap the result in ASSERT_TRUE. Tests of failing opens call xpOpenFile directly.
  bool Open(clsQMImpExp& f, const std::string& path, std::int16_t mode, std::int16_t type,
            std::int16_t method = xoFileNew) {
    std::int32_t error = 0;
    const bool ok = f.xpOpenFile(path, mode, type, method, error, true);
    EXPECT_EQ(error, 0);
    return ok;
  }
  // Today is fixed at 17 Dec 2026, the date an unreadable date field is expected to fall back to.
  host::core::FixedClock clock_{Date{20261217}, {}};
  host::testing::TempDir dir_{"qm-impexp"};
};

// The expected bytes include the padding, since the width is part of the layout: 6 characters for
// an int, 11 for a long, 21 for a currency, 23 for a double. Currency holds ten-thousandths, so
// -12345678 is written as -1234.5678. xpEFixed takes whole and decimal digits and fills their sum
// plus two: 5 and 2 give 9 characters, 3 and 0 give 5.
TEST_F(ImpExp, FixedWidthEncodings) {
  const struct {
    const char* what;
    std::function<void(clsQMImpExp&)> write;
    const char* bytes;
  } cases[] = {
      {"int 42", [](clsQMImpExp& f) { f.xpEInt(42); }, " 42   "},
      {"int -42", [](clsQMImpExp& f) { f.xpEInt(-42); }, "-42   "},
      {"long -7", [](clsQMImpExp& f) { f.xpELng(-7); }, "-7         "},
      {"text cut", [](clsQMImpExp& f) { f.xpEStr("ABCDEFG", 4); }, "ABCD"},
      {"text padded", [](clsQMImpExp& f) { f.xpEStr("AB", 4); }, "AB  "},
      {"bool", [](clsQMImpExp& f) { f.xpEBool(true); }, "1"},
      {"currency", [](clsQMImpExp& f) { f.xpECur({-12345678}); }, "           -1234.5678"},
      {"currency 0", [](clsQMImpExp& f) { f.xpECur({5}); }, "               0.0005"},
      {"double", [](clsQMImpExp& f) { f.xpEDbl(1.5); }, "1.500000000000000E00   "},
      {"double small", [](clsQMImpExp& f) { f.xpEDbl(-0.002); }, "-2.000000000000000E-03 "},
      {"date", [](clsQMImpExp& f) { f.xpEDte(Date{20200305}); }, "05 Mar, 2020"},
      {"fixed 5.2", [](clsQMImpExp& f) { f.xpEFixed(-3.14159, 5, 2); }, "    -3.14"},
      {"fixed 3.0", [](clsQMImpExp& f) { f.xpEFixed(7, 3, 0); }, "    7"},
  };
  for (const auto& c : cases) {
    clsQMImpExp f(clock_);
    const std::string path = Path("fixed.txt");
    // xoFileNew makes each row start from an empty file, although all rows share one path.
    ASSERT_TRUE(Open(f, path, xaExport, xfText, xoFileNew | xoRecSL));
    c.write(f);
    // The file is closed before Contents reads it through a second stream.
    f.xpCloseFile();
    EXPECT_EQ(Contents(path), c.bytes) << c.what;
  }
}

// Every type written as one record in each layout and read back.
TEST_F(ImpExp, RecordsRoundTripInBothLayouts) {
  for (std::int16_t type : {xfText, xfCSV}) {
    const std::string path = Path(type == xfCSV ? "r.csv" : "r.txt");
    clsQMImpExp out(clock_);
    ASSERT_TRUE(Open(out, path, xaExport, type));
    for (int record = 0; record < 2; ++record) {
      // The quotes and the comma would split or end a CSV field if written bare. In the
      // fixed-width layout the 19 characters are padded to 24.
      out.xpEStr("He said \"hi\", \"bye\"", 24);
      out.xpEBool(record == 1);
      out.xpEInt(static_cast<std::int16_t>(-42 + record));
      out.xpELng(123456789);
      out.xpECur({-99990001});
      out.xpEDbl(6.25e-7);
      out.xpEDte(Date{20201231});
      out.xpEEOR();
    }
    out.xpCloseFile();
    if (type == xfCSV) {
      // 19 characters, four doubled quotes, two enclosing quotes and the comma make 26.
      EXPECT_EQ(Contents(path).substr(0, 26), "\"He said \"\"hi\"\", \"\"bye\"\"\",");
    }

    clsQMImpExp in(clock_);
    ASSERT_TRUE(Open(in, path, xaImport, type));
    // Fields must be read in the order they were written. No xpMEOR is called between records, so
    // the second pass matches only if the reads get past the line break themselves.
    for (int record = 0; record < 2; ++record) {
      std::string text;
      // Must equal the width given to xpEStr, or every later fixed-width field would shift. It is
      // set anew for each record because xpMStr lowers it.
      std::int32_t length = 24;
      bool flag = false;
      std::int16_t i16 = 0;
      std::int32_t i32 = 0;
      Currency cur;
      double dbl = 0;
      Date date;
      EXPECT_TRUE(in.xpMStr(text, length));
      EXPECT_TRUE(in.xpMBool(flag));
      EXPECT_TRUE(in.xpMInt(i16));
      EXPECT_TRUE(in.xpMLng(i32));
      EXPECT_TRUE(in.xpMCur(cur));
      EXPECT_TRUE(in.xpMDbl(dbl));
      EXPECT_TRUE(in.xpMDte(date));
      EXPECT_EQ(text, "He said \"hi\", \"bye\"") << type;
      EXPECT_EQ(flag, record == 1);
      EXPECT_EQ(i16, -42 + record);
      EXPECT_EQ(i32, 123456789);
      EXPECT_EQ(cur.scaled, -99990001);
      EXPECT_DOUBLE_EQ(dbl, 6.25e-7);
      EXPECT_EQ(date, Date{20201231});
    }
    if (type == xfCSV) {
      EXPECT_TRUE(in.EndOfFile());
    }
    // A fixed-width file still holds the last record's line break.
    std::string rest = "x";
    std::int32_t length = 5;
    in.xpMStr(rest, length);
    EXPECT_EQ(rest, "");
    // Reset because the read before may have lowered it; now nothing is left and the read must
    // report failure.
    length = 5;
    EXPECT_FALSE(in.xpMStr(rest, length));
  }
}

TEST_F(ImpExp, NonNumericReadsZeroAndANonDateReadsToday) {
  const std::string path = Path("bad.csv");
  // Three bad fields: letters for a number, a day February does not have, and text for a flag. The
  // quotes keep the comma inside the date from ending its field.
  WriteFile(path, "abc,\"31 Feb, 2020\",x1\r\n");
  clsQMImpExp in(clock_);
  ASSERT_TRUE(Open(in, path, xaImport, xfCSV));
  // The number and the flag start at values other than the expected ones, so a read that left them
  // untouched would fail the test.
  std::int32_t number = 7;
  Date date;
  bool flag = true;
  in.xpMLng(number);
  in.xpMDte(date);
  in.xpMBool(flag);
  EXPECT_EQ(number, 0);
  EXPECT_EQ(date, Date{20261217});
  EXPECT_FALSE(flag);
  EXPECT_TRUE(in.EOR);
  // The count takes in the quotes, the commas and the line break: 3 + 1 + 14 + 1 + 2 + 2 = 23.
  EXPECT_EQ(in.RecordLength, 23);
}

TEST_F(ImpExp, NewReplacesAndAppAppendsAFixedWidthFile) {
  const std::string path = Path("log.txt");
  WriteFile(path, "OLD");
  clsQMImpExp f(clock_);
  // xoFileNew must drop the OLD already in the file, and xoRecNL makes xpEEOR end the record with
  // \r\n.
  ASSERT_TRUE(Open(f, path, xaExport, xfText, xoFileNew | xoRecNL));
  EXPECT_TRUE(f.CROn);
  f.xpEStr("A", 1);
  f.xpEEOR();
  f.xpCloseFile();
  f.xpCloseFile();  // twice: harmless
  EXPECT_EQ(f.handle, 0);
  // The same object is opened again after closing. With xoRecSL, xpEEOR adds no line break, so the
  // file ends right after B.
  ASSERT_TRUE(Open(f, path, xaExport, xfText, xoFileApp | xoRecSL));
  EXPECT_FALSE(f.CROn);
  f.xpEStr("B", 1);
  f.xpEEOR();
  f.xpCloseFile();
  EXPECT_EQ(Contents(path), "A\r\nB");
}

TEST_F(ImpExp, APathThatCannotBeOpenedAnswersItsErrorNumber) {
  // Expected numbers: 53 for a missing file to import, 76 for a missing directory in the path, 75
  // when the path is itself a directory.
  const struct {
    std::string path;
    std::int16_t mode;
    std::int32_t error;
  } cases[] = {{Path("missing.txt"), xaImport, 53},
               {Path("no/such/dir/out.txt"), xaExport, 76},
               {dir_.path().string(), xaExport, 75}};
  for (const auto& c : cases) {
    clsQMImpExp f(clock_);
    std::int32_t error = 0;
    EXPECT_FALSE(f.xpOpenFile(c.path, c.mode, xfText, xoFileApp, error, true)) << c.path;
    EXPECT_EQ(error, c.error) << c.path;
    EXPECT_EQ(f.handle, 0);
  }
}

TEST_F(ImpExp, DatesBeforeTheBaseAndFixedWidthRecordSkipping) {
  clsQMImpExp f(clock_);
  // A date before 1 Jan 1980 is written as that day.
  EXPECT_EQ(f.fmtDate2Xp(Date{18500101}), "01 Jan, 1980");
  EXPECT_EQ(f.fmtDate2Xp(Date{20200305}), "05 Mar, 2020");
  // The month name is matched whatever its case.
  EXPECT_EQ(f.fmtXp2Date("05 mar, 2020"), Date{20200305});

  const std::string path = Path("two.txt");
  WriteFile(path, "AB\r\nCD\r\n");
  ASSERT_TRUE(Open(f, path, xaImport, xfText));
  std::string field, rest;
  std::int32_t length = 2;
  EXPECT_TRUE(f.xpMStr(field, length));
  EXPECT_EQ(field, "AB");
  EXPECT_EQ(length, 0);  // lowered by the two characters read first
  // The read position is just before the first line break, yet the expected rest is CD, not an
  // empty string: the call passes that break and returns the next record without its own.
  EXPECT_TRUE(f.xpMEOR(rest));
  EXPECT_EQ(rest, "CD");
}

}  // namespace
