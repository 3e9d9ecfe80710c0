// The statement readers case by case: file syntax, dates, amounts,
// references, special formats and format rows that make no sense, each a
// table of small files written here with the lines they must read into.
#include <cstring>

#include <gtest/gtest.h>

#include "views/matching/statement_files/statement_catalogue.h"
#include "views/matching/statement_files/statement_reader.h"
#include "views/matching/statement_files/statement_syntax.h"

namespace qm::matching::statements {
namespace {

using host::core::Date;
using host::core::Decimal;

// A fixed session date passed to the reads and format checks here, so that none of them is given
// the day on which the tests run.
constexpr Date kSession{20240301};

// "NAME=value|NAME=value" as catalogue cells.
CatalogueCells Cells(std::string_view text) {
  // Splits at "|" and then at the first "=", so a value may hold "=" but not "|". A cell needs its
  // "=": without one, npos + 1 wraps to 0 and the whole cell becomes both name and value.
  CatalogueCells cells;
  while (!text.empty()) {
    const std::size_t bar = text.find('|');
    const std::string_view cell = text.substr(0, bar);
    const std::size_t eq = cell.find('=');
    cells.emplace(std::string(cell.substr(0, eq)), std::string(cell.substr(eq + 1)));
    // After the last cell the text is set empty, which ends the loop. A trailing "|" also leaves
    // an empty text and so adds no empty cell.
    text = bar == std::string_view::npos ? std::string_view() : text.substr(bar + 1);
  }
  return cells;
}

StatementFormat Format(std::int16_t number, std::string_view text) {
  return FormatFromCells(number, Cells(text));
}

// Rows are numbered 10, 20, 30 in the order given, since the number comes from the size before the
// row is added. Tests that depend on which row comes first rely on the order of the list.
std::vector<RecordTypeRow> Rows(std::int16_t number, std::initializer_list<const char*> texts) {
  std::vector<RecordTypeRow> rows;
  for (const char* s : texts)
    rows.push_back(RowFromCells(number, static_cast<std::int32_t>(10 * (rows.size() + 1)), Cells(s)));
  return rows;
}

// Reads a text held in memory from start to end. The format goes in unchanged by reference; what
// the read changes in it, such as a detected date mask, is found in format_after of the result.
ReadResult Read(const StatementFormat& f, const std::vector<RecordTypeRow>& rows,
                std::string_view text, bool variant79 = false) {
  BufferSource source(text);
  ReadOptions options;
  options.session_date = kSession;
  options.format79_variant = variant79;
  return ReadStatement(source, f, rows, options);
}

// Brings the amount to two decimals before it is compared as text, so that "1234" and "1234.00" in
// a file both compare as "1234.00".
std::string Amount(const StatementLine& l) {
  Decimal d;
  l.amount.Rescale(2, &d);
  return d.ToString();
}

// ----- file syntax -----

std::vector<std::vector<std::string>> Records(std::string_view text, bool bai2 = false) {
  // Groups fields into records the way a reader of the scanner has to: clear the line-end flag,
  // read a field, then look at the flag to see whether that field closed the record.
  BufferSource source(text);
  StatementScanner scanner(source, kDefaultSizeLimit);
  scanner.SetBai2Records(bai2);
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> fields;
  std::string field;
  for (;;) {
    // The flag must speak of the field about to be read. Left set from the field before, it would
    // close the next record after its first field.
    scanner.ClearLineEnded();
    // The second argument is true while no field of the record has been read, which tells the
    // scanner that it stands at the start of a record.
    const bool got = scanner.ReadField(&field, fields.empty());
    if (got) fields.push_back(field);
    // The end of the text closes a record as a line end does, so "next,line" without a line break
    // is still kept. The test for an empty list avoids adding a record without fields when the
    // text ends right after a line break.
    if (!got || scanner.LineEnded()) {
      if (!fields.empty()) records.push_back(fields);
      fields.clear();
      if (!got) return records;
    }
  }
}

TEST(StatementSyntax, DelimitedFields) {
  // A doubled quote is no escape here. In the "He said" case the field closes at the first inner
  // quote, the second quote of the pair is used up where a separator would stand, and the rest is
  // read as a field of its own that keeps its three closing quotes. Blanks are trimmed on the left
  // of a field but kept on its right.
  struct Case {
    const char* text;
    std::vector<std::vector<std::string>> records;
  } cases[] = {
      {"a,\"b,c\",d\n", {{"a", "b,c", "d"}}},                    // a quoted comma
      {"\"He said \"\"hi\"\"\",x\n", {{"He said ", "hi\"\"\"", "x"}}},  // ends at the first quote
      {"it's\tok\r\nnext,line", {{"its", "ok"}, {"next", "line"}}},  // apostrophes, tab, CRLF
      {"a,\tb\n", {{"a", "", "b"}}},                          // comma and tab: two separators
      {"\r\n\r\na,b\n\n", {{"a", "b"}}},                        // blank lines before a record
      {"a,,c,\n", {{"a", "", "c", ""}}},
      {"  lead,trail  \n", {{"lead", "trail  "}}},              // left-trimmed only
  };
  for (const Case& c : cases) EXPECT_EQ(Records(c.text), c.records) << c.text;
}

TEST(StatementSyntax, LongFieldsAndLinesAreCut) {
  // An overlong field loses what is beyond kFieldKept: the next field is "y", not the remaining x
  // characters. Lines behave differently, as the second half of the test shows.
  const std::string field(300, 'x');
  const auto records = Records(field + ",y\n");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0][0], std::string(kFieldKept, 'x'));
  EXPECT_EQ(records[0][1], "y");

  // Five characters more than a line can hold, so the cut leaves exactly "zzzzz". Nothing of an
  // overlong line is lost; it is only split.
  const std::string text = std::string(kMaxLine + 5, 'z') + "\nnext\n";
  BufferSource source(text);
  StatementScanner scanner(source, kDefaultSizeLimit);
  std::string line;
  scanner.ReadLine(&line, false);
  EXPECT_EQ(line.size(), static_cast<std::size_t>(kMaxLine));
  scanner.ReadLine(&line, false);
  EXPECT_EQ(line, "zzzzz");  // the rest of the long line is the next line
  scanner.ReadLine(&line, false);
  EXPECT_EQ(line, "next");
}

// The lines of a text, each followed by "@" and the line it starts on when
// `numbered`.
std::vector<std::string> Lines(std::string_view text, bool ofx_line_mode, bool numbered = false) {
  BufferSource source(text);
  StatementScanner scanner(source, kDefaultSizeLimit);
  std::vector<std::string> lines;
  std::string line;
  // The end is tested after a read, not before. A last line without a line break still comes out,
  // because AtEnd() turns true with the read that finds no further line.
  for (scanner.ReadLine(&line, ofx_line_mode); !scanner.AtEnd();
       scanner.ReadLine(&line, ofx_line_mode))
    lines.push_back(numbered ? line + "@" + std::to_string(scanner.RecordLine()) : line);
  return lines;
}

TEST(StatementSyntax, OfxLineModeStartsALineAtEachTag) {
  // A closing tag starts a line just as an opening one does, and the blanks before the first tag
  // are dropped. One physical line therefore gives three.
  EXPECT_EQ(Lines("  <NAME>Shop</NAME><MEMO>x\n", true),
            (std::vector<std::string>{"<NAME>Shop", "</NAME>", "<MEMO>x"}));
}

TEST(StatementSyntax, OfxCdataIsTheElementsText) {
  // The section's markers vanish and its text joins the tag before it. Inside the section "<"
  // starts no new line, so "a<b" stays whole, and the CR LF becomes one blank. A section that
  // follows a line break, like the one holding "x", becomes a line of its own.
  EXPECT_EQ(
      Lines("<NAME><![CDATA[EFTPOS 123]]></NAME>\n<MEMO><![CDATA[a<b\r\nc]]>\n<![CDATA[x]]><NAME>y\n",
            true),
      (std::vector<std::string>{"<NAME>EFTPOS 123", "</NAME>", "<MEMO>a<b c", "x", "<NAME>y"}));
  // An unclosed section runs to the end of the file.
  EXPECT_EQ(Lines("<NAME><![CDATA[open\n<MEMO>", true),
            (std::vector<std::string>{"<NAME>open <MEMO>"}));
}

TEST(StatementSyntax, Bai2RecordsAfterASlashOnOneLine) {
  using Fields = std::vector<std::string>;
  // Three physical lines that hold seven records. The "/" stays with the last field of its record,
  // as in "5/" and "7/", and the blanks after it are dropped. "2024/16,X/" has a "/" followed by a
  // record code and a comma but no blank between them, so the record goes on until "X/  88,".
  const std::string text =
      "16,142,2500,Z,,,TRANSFER PPD/ 16,142,500,Z,,,TRANSFER PPD/\n"
      "16,195,1,0,,,A/B 12/03,2024/16,X/  88,MORE/\n"
      "49,3001,5/ 98,3001,1,7/   99,3001,1,9/\n";
  EXPECT_EQ(Records(text, true),
            (std::vector<Fields>{
                {"16", "142", "2500", "Z", "", "", "TRANSFER PPD/"},
                {"16", "142", "500", "Z", "", "", "TRANSFER PPD/"},
                // a "/" not followed by blanks, a record code and a comma is text
                {"16", "195", "1", "0", "", "", "A/B 12/03", "2024/16", "X/"},
                {"88", "MORE/"},
                {"49", "3001", "5/"},
                {"98", "3001", "1", "7/"},
                {"99", "3001", "1", "9/"}}));
  // Other kinds of file keep a line one record.
  EXPECT_EQ(Records(text, false).size(), 3u);
}

TEST(StatementSyntax, LinesAreCountedForEachRecord) {
  // LF, CR LF and CR each end a line; blank lines count.
  EXPECT_EQ(Lines("a\nb\r\n\r\nc\rd\n\n\ne", false, true),
            (std::vector<std::string>{"a@1", "b@2", "c@4", "d@5", "e@8"}));
  // A tag later in an OFX line starts on that line.
  EXPECT_EQ(Lines("<A>1<B>2\r\n<C>3", true, true),
            (std::vector<std::string>{"<A>1@1", "<B>2@1", "<C>3@2"}));
}

TEST(StatementRecords, ASingleFieldRecordAtTheEndIsNoRecord) {
  // With FORMAT=1 an offset is the number of a field counted from 0, and the length limits the
  // characters taken from it. Here field 0 is the reference and field 1 the amount.
  const auto f = Format(301, "FORMAT=1|OFFREF=0|LENREF=20|OFFAMOUNTD=1|LENAMOUNTD=10");
  // The lone "C" neither gives a line nor is refused for its missing amount: the read is still ok
  // and holds the two lines before it.
  const auto r = Read(f, {}, "A,1.00\nB,2.00\nC");
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.lines.size(), 2u);
  EXPECT_EQ(r.lines[1].reference, "B");
}

TEST(StatementRecords, ARecordOfMoreThan91FieldsKeepsItsLastInField90) {
  std::string text = "R";
  // This makes 96 fields, "R" as field 0 and the numbers 1 to 95 after it. Fields beyond number 90
  // overwrite field 90, so it ends up with "95" instead of "90".
  for (int i = 1; i <= 95; ++i) text += "," + std::to_string(i);
  const auto f = Format(301, "FORMAT=1|OFFREF=90|LENREF=20");
  const auto r = Read(f, {}, text + "\n");
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_EQ(r.lines[0].reference, "95");
}

// ----- dates -----

struct DateCase {
  const char* mask;
  const char* text;
  std::int32_t date;  // 0: does not read (the line is refused)
  // The mask in format_after once the read is done. It differs from the first mask where detection
  // or rotation moved on to another one.
  const char* mask_after;
};

TEST(StatementDates, MasksRotationAndDetection) {
  // Years read from 1951 to 2098. A two-digit year up to 80 falls in the 2000s and 81 in the
  // 1900s: "800115" is 2080, "810115" is 1981. Under a four-digit mask, "01/15/20" is taken as a
  // short year because "20" is below "50", and the mask becomes MM/DD/YY. Day 032 of 2024 is the
  // 31 days of January plus one, 1 February; day 366 fails for 2023, which has 365 days.
  const DateCase cases[] = {
      {"DD/MM/YYYY", "15/01/2024", 20240115, "DD/MM/YYYY"},
      {"YYYY.MM.DD", "1950.01.15", 0, "YYYY.MM.DD"},     // 1950 never reads
      {"YYYY.MM.DD", "2099.01.15", 0, "YYYY.MM.DD"},     // nor 2099
      {"YYYY.MM.DD", "1951.01.15", 19510115, "YYYY.MM.DD"},
      {"YYYYMMDD", "19500115", 0, "MM/DD/YYYY"},         // a rotating mask rotates
      {"YYYYMMDD", "20240115", 20240115, "YYYYMMDD"},
      {"MM/DD/YYYY", "01/15/20", 20200115, "MM/DD/YY"},
      {"MM/DD/YYYY", "01/15/99", 0, "MM/DD/YYYY"},       // "99" is not below "50"
      {"MM/DD/YYYY", "01/15/2024", 20240115, "MM/DD/YYYY"},
      {"DD-MM-YYYY", "2024-01-15", 20240115, "YYYY-MM-DD"},  // detection's own pair
      {"YYMMDD", "800115", 20800115, "YYMMDD"},
      {"YYMMDD", "810115", 19810115, "YYMMDD"},
      {"DD-MMM-YYYY", "15-jan-2024", 20240115, "DD-MMM-YYYY"},  // month names ignore case
      {"DD-MMM-YYYY", "15-XYZ-2024", 0, "DD-MMM-YYYY"},
      {"YYYYDDD", "2024032", 20240201, "YYYYDDD"},       // day of the year
      {"YYYYDDD", "2023366", 0, "YYYYDDD"},
      {"DD/MM/YYYY", "1/5/2024", 20240501, "DD/MM/YYYY"},  // free form
      {"DD/MM/YYYY", "31/02/2024", 0, "DD/MM/YYYY"},
      {"////", "15/01/2024", 0, "////"},                 // a mask without letters
  };
  for (const DateCase& c : cases) {
    // LENDATE is the length of the mask, so the whole mask can be matched, and a shorter text such
    // as "1/5/2024" still fits in the window.
    const auto f = Format(301, "FORMAT=1|OFFDATE=0|LENDATE=" + std::to_string(strlen(c.mask)) +
                                   "|FMTDATE=" + c.mask);
    const auto r = Read(f, {}, std::string(c.text) + ",x\n");
    // Checked before the refused cases branch off, because a failed date can move the mask as
    // well: "19500115" is refused and still leaves MM/DD/YYYY behind.
    EXPECT_EQ(r.format_after.fmtdate, c.mask_after) << c.mask << " " << c.text;
    if (c.date == 0) {
      EXPECT_FALSE(r.ok) << c.text;
      EXPECT_TRUE(r.lines.empty()) << c.text;
      EXPECT_EQ(r.refused_count, 1) << c.text;
      continue;
    }
    ASSERT_TRUE(r.ok) << c.text;
    ASSERT_EQ(r.lines.size(), 1u) << c.text;
    EXPECT_EQ(r.lines[0].date.ymd, c.date) << c.mask << " " << c.text;
  }
}

TEST(StatementDates, DetectionRunsOnceInEachRead) {
  // Detection belongs to one read: a second read of the same format
  // detects again, whatever the first read did.
  const auto f = Format(301, "FORMAT=1|OFFDATE=0|LENDATE=10|FMTDATE=MM/DD/YYYY");
  for (int run = 0; run < 2; ++run) {
    // The first line switches the mask to MM/DD/YY, and the second line is then read by the
    // switched mask.
    const auto r = Read(f, {}, "01/15/20,x\n01/16/20,y\n");
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[0].date.ymd, 20200115);
    EXPECT_EQ(r.lines[1].date.ymd, 20200116);
  }
  // Detection works on the read's own copy of the format. If it wrote into the caller's, the
  // second run would start from MM/DD/YY and prove nothing.
  EXPECT_EQ(f.fmtdate, "MM/DD/YYYY");
}

TEST(StatementDates, ATypedFileKeepsTheLastDateForTheNextLine) {
  // Lines that begin with "T" are the transactions, and the format gives no place for a date in
  // them. The date comes from the "H" line by its row, at character 2 for 8 characters, and stays
  // in force for both transactions that follow.
  const auto f = Format(302, "SWRECTYPES=1|TRNRECTYPE=T|FMTDATE=YYYYMMDD|OFFREF=2|LENREF=5");
  const auto rows = Rows(302, {"RECORDTYPE=H|IMPRULES=6|OFFDATE=2|LENDATE=8"});
  const auto r = Read(f, rows, "H 20240110\nT one\nT two\n");
  ASSERT_EQ(r.lines.size(), 2u);
  EXPECT_EQ(r.lines[0].date.ymd, 20240110);
  EXPECT_EQ(r.lines[1].date.ymd, 20240110);
}

// ----- amounts -----

struct AmountCase {
  // The number matters as well as the cells: formats 5, 125 and 137 have amount rules of their
  // own, tried in the last cases of the table.
  std::int16_t format;
  const char* cells;  // added to a delimited layout: amount 0, code 1, sign 2, credit 3
  const char* record;
  const char* amount;
};

TEST(StatementAmounts, Cases) {
  // Plain cases first: brackets or a trailing "-" make an amount negative, and FMTAMOUNT=1 puts
  // two decimals into "12345", giving 123.45. With a credit column set, an amount in the debit
  // column turns negative, and one that is negative already stays so. A zero or blank debit gives
  // way to the credit, but a debit that is not a number refuses the line even when the credit
  // reads. Blank in both columns refuses it too.
  const AmountCase cases[] = {
      {301, "", "(45.00),X", "-45.00"},
      {301, "", "1,234.56,X", "1.00"},  // the comma separates fields
      {301, "", "\"1,234.56\",X", "1234.56"},
      {301, "", "45.00-,X", "-45.00"},
      {301, "|FMTAMOUNT=1", "12345,X", "123.45"},
      // amounts that are no number of the format refuse their line: never
      // cleaned into other digits
      {301, "", "1.2.3,X", nullptr},
      {301, "", "1e308,X", nullptr},
      {301, "", "0x10,X", nullptr},
      {301, "", "12-34,X", nullptr},
      {301, "", "$5.00,X", nullptr},
      {301, "", ",X", nullptr},  // blank
      {301, "", "12345678901234567.00,X", nullptr},  // beyond AMOUNT's digits
      {301, "", "\" +1,234.50 \",X", "1234.50"},
      {301, "|OFFAMOUNTC=3|LENAMOUNTC=20", ",X,,", nullptr},
      {301, "|OFFAMOUNTC=3|LENAMOUNTC=20", "abc,X,,10.00", nullptr},
      {301, "|OFFAMOUNTC=3|LENAMOUNTC=20", ",X,,1e3", nullptr},
      {301, "|OFFAMOUNTC=3|LENAMOUNTC=20", "0.00,X,,2.50", "2.50"},
      {301, "|OFFAMOUNTC=3|LENAMOUNTC=20", "0.00,X,,", "0.00"},
      {301, "|OFFAMOUNTC=3|LENAMOUNTC=20", ",X,,10.00", "10.00"},
      {301, "|OFFAMOUNTC=3|LENAMOUNTC=20", "5.00,X,,", "-5.00"},
      {301, "|OFFAMOUNTC=3|LENAMOUNTC=20", "-5.00,X,,", "-5.00"},
      {301, "|OFFSIGN=2|LENSIGN=2|CREDITSIGN=DR", "5.00,X,dR", "-5.00"},
      {301, "|OFFSIGN=2|LENSIGN=2|CREDITSIGN=DR", "5.00,X,CR", "5.00"},
      {301, "|STARTTRAN1=400|ENDTRAN1=699", "5.00,500", "-5.00"},
      {301, "|STARTTRAN1=400|ENDTRAN1=699|STARTTRAN2=400|ENDTRAN2=499", "5.00,450", "5.00"},
      {301, "|STARTTRAN1=400|ENDTRAN1=699|STARTTRAN2=400|ENDTRAN2=499", "5.00,550", "-5.00"},
      {301, "|STARTTRAN1=aba|ENDTRAN1=abz", "5.00,ABC", "-5.00"},  // ranges ignore case
      {301, "|STARTTRAN1=699|ENDTRAN1=400", "5.00,500", "5.00"},   // start above end
      {301, "|SWAMTSIGN=TRUE", "5.00,X", "-5.00"},
      {125, "", "5.00,201", "-5.00"},
      {125, "", "5.00,199", "5.00"},
      {5, "|OFFSIGN=2|LENSIGN=1", "000000012345,X,J", "-123451.00"},
      {5, "|OFFSIGN=2|LENSIGN=1", "000000012345,X,{", "123450.00"},
      {5, "|OFFSIGN=2|LENSIGN=1", "000000012345,X,}", "-123450.00"},
      {137, "|OFFSIGN=2|LENSIGN=1", "12,X,C", "123.00"},
  };
  // Code ranges work in pairs: a code in the first range turns the amount negative, and one that
  // is also in the second stays positive. With 400 to 699 and 400 to 499, 550 gives -5.00 and 450
  // gives 5.00. In formats 5 and 137 the sign character carries both the sign and one more last
  // digit: "J" is a negative 1, so 12345 becomes -123451, and "C" is a positive 3, so 12 becomes
  // 123.
  for (const AmountCase& c : cases) {
    // The extra cells bring their own leading "|", so an empty string leaves the basic layout as
    // it is.
    const auto f = Format(c.format, std::string("FORMAT=1|OFFAMOUNTD=0|LENAMOUNTD=20|OFFTRANS=1|"
                                                 "LENTRANS=3") + c.cells);
    const auto r = Read(f, {}, std::string(c.record) + "\n");
    if (c.amount == nullptr) {
      EXPECT_FALSE(r.ok) << c.record;
      EXPECT_TRUE(r.lines.empty()) << c.record;
      EXPECT_EQ(r.refused_count, 1) << c.record;
      EXPECT_EQ(r.error_line, 1) << c.record;
      // One reason covers the blank, the malformed and the too long amount alike; the record and
      // its line number tell them apart.
      EXPECT_EQ(r.reason, "The amount of the line does not read by the format.") << c.record;
      continue;
    }
    ASSERT_EQ(r.lines.size(), 1u) << c.record;
    EXPECT_EQ(Amount(r.lines[0]), c.amount) << c.format << " " << c.cells << " " << c.record;
  }
}

TEST(StatementAmounts, Mt940AmountMovesTheCodeAndReference) {
  // The entry date "0115" puts the mark at character 14 and the amount at 15. "1234,56" takes 15
  // to 21 and the type letter N stands at 22, so the code starts at 23 whatever OFFTRANS says. The
  // reference follows the code and ends before "//".
  const auto f = Format(305, "SWRECTYPES=4|TRNRECTYPE=:61:|OFFSIGN=14|LENSIGN=2|OFFAMOUNTD=15|"
                             "LENAMOUNTD=20|OFFTRANS=0|LENTRANS=3|LENREF=16");
  const auto r = Read(f, {}, ":61:2401150115C1234,56NTRFABC//X\n:62F:C240131EUR1,00\n");
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_EQ(Amount(r.lines[0]), "1234.56");
  EXPECT_EQ(r.lines[0].transcode, "TRF");
  EXPECT_EQ(r.lines[0].reference, "ABC");
  EXPECT_EQ(r.format_after.trans.offset, 23);
}

// A transaction of the generic OFX layout with the amount text given.
ReadResult ReadOfxAmount(const std::string& amount) {
  const auto f = Format(304, "SWRECTYPES=3|TRNRECTYPE=<STMTTRN>");
  const auto rows = Rows(304, {"RECORDTYPE=<TRNAMT>|IMPRULES=6|OFFAMOUNTD=8|LENAMOUNTD=20"});
  return Read(f, rows, "<OFX>\n<STMTTRN>\n<TRNAMT>" + amount + "\n</STMTTRN>\n</OFX>\n");
}

TEST(StatementAmounts, OfxDecimalPointOrComma) {
  struct Case {
    const char* text;
    const char* amount;  // nullptr: does not read
  } cases[] = {
      {"-530.86", "-530.86"}, {"-530,86", "-530.86"}, {"1234,5", "1234.50"},
      {"-200,00", "-200.00"}, {"+45,10", "45.10"},    {"1234", "1234.00"},
      {"-7", "-7.00"},        {",5", "0.50"},
      {"1.234,56", nullptr},  // both: no thousands separators in OFX
      {"1,234.56", nullptr},  {"1,234,56", nullptr}, {"12,", "12.00"},
  };
  // A single point or comma is the decimal mark, wherever it stands: ",5" is 0.50 and "12," is
  // 12.00. A second mark of either kind refuses the amount, so "1,234.56" is not guessed at.
  for (const Case& c : cases) {
    const ReadResult r = ReadOfxAmount(c.text);
    if (c.amount == nullptr) {
      EXPECT_FALSE(r.ok) << c.text;
      EXPECT_TRUE(r.lines.empty()) << c.text;
      EXPECT_EQ(r.error_line, 3) << c.text;
      EXPECT_EQ(r.error_record, std::string("<TRNAMT>") + c.text);
      continue;
    }
    ASSERT_TRUE(r.ok) << c.text << ": " << r.error;
    ASSERT_EQ(r.lines.size(), 1u) << c.text;
    EXPECT_EQ(Amount(r.lines[0]), c.amount) << c.text;
  }
}

TEST(StatementAmounts, CommasStayDroppedOutsideOfx) {
  // The cleaning of other kinds keeps digits, "-" and "." alone.
  const auto f = Format(300, "OFFAMOUNTD=0|LENAMOUNTD=12");
  const auto r = Read(f, {}, "1,234.56\n");
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_EQ(Amount(r.lines[0]), "1234.56");
}

// ----- MT940 statement lines -----

const StatementFormat& Mt940Format() {
  // Built at the first call and kept until the program ends, so the reference handed out stays
  // valid. The offsets suit a line with an entry date; the cases below also read lines without
  // one, where the mark stands four characters earlier.
  static const StatementFormat f = Format(
      305, "SWRECTYPES=4|TRNRECTYPE=:61:|FMTDATE=YYMMDD|OFFDATE=4|LENDATE=6|OFFSIGN=14|"
           "LENSIGN=2|OFFAMOUNTD=15|LENAMOUNTD=20|OFFTRANS=0|LENTRANS=3|LENREF=16");
  return f;
}

std::string Mt940(const std::string& line) {
  return ":20:STMT\n:60F:C240101EUR0,\n" + line + "\n:62F:C240131EUR0,\n";
}

TEST(StatementMt940, StatementLinesByTheirGrammar) {
  // After the date comes a mark, C or D, with an R before it for a reversal, which turns the sign:
  // "RC204,88" is -204.88 and "RD100," is 100.00. A further letter before the digits is a funds
  // code and changes nothing, so the R in "DR15,20" is no reversal.
  struct Case {
    const char* line;
    const char* amount;
    int date;
    const char* code;
    const char* reference;
  } cases[] = {
      {":61:170914D233,15NMSC", "-233.15", 20170914, "MSC", "00000000"},
      {":61:1709140914D233,15NMSC", "-233.15", 20170914, "MSC", "00000000"},
      {":61:100722D3,03NTRFNONREF", "-3.03", 20100722, "TRF", "NONREF"},
      {":61:2401150115C1234,56NTRFABC//X", "1234.56", 20240115, "TRF", "ABC"},
      {":61:240115C1234,56NTRFABC//X", "1234.56", 20240115, "TRF", "ABC"},
      // reversals: of a credit a debit, of a debit a credit
      {":61:240115RC204,88NCHGREV1", "-204.88", 20240115, "CHG", "REV1"},
      {":61:2401150115RD100,NCHGREV2", "100.00", 20240115, "CHG", "REV2"},
      // a funds code after the mark
      {":61:240115DR15,20NCHGFEES", "-15.20", 20240115, "CHG", "FEES"},
      {":61:2401150115CD7,NINTX", "7.00", 20240115, "INT", "X"},
      {":61:240115RCD9,99NMSCY", "-9.99", 20240115, "MSC", "Y"},
      // amounts without decimals, without a comma
      {":61:240115C100NTRFZ", "100.00", 20240115, "TRF", "Z"},
      // a type of a letter and three digits
      {":61:240115D5,S103REF", "-5.00", 20240115, "103", "REF"},
      // types short, padded, set off by a blank or missing: the code is what
      // the type gives after its letter
      {":61:240115C5,00", "5.00", 20240115, "OTHER", "00000000"},
      {":61:240115C5,00N1", "5.00", 20240115, "1", "00000000"},
      {":61:240115C5,00N1 X", "5.00", 20240115, "1", "X"},
      {":61:240115C5,00S   ABC//1", "5.00", 20240115, "OTHER", "ABC"},
      {":61:240115C5,00N//B1", "5.00", 20240115, "OTHER", "00000000"},
      {":61:240115C5,00NIT REF", "5.00", 20240115, "IT", "REF"},
      {":61:240115C5,00 NRTIREF", "5.00", 20240115, "RTI", "REF"},
      {":61:240115C5,00  NTRFREF", "5.00", 20240115, "TRF", "REF"},
      {":61:240115C5,00//B1", "5.00", 20240115, "OTHER", "00000000"},
      {":61:240115C5,00 ABC", "5.00", 20240115, "BC", "00000000"},
  };
  // The type is one letter and up to three characters after it. " ABC" therefore gives "BC", as
  // the A is taken for the letter, and "N1 X" gives code "1" and reference "X". Where no code is
  // left it becomes "OTHER", and a missing reference becomes "00000000". Text after "//" goes into
  // neither.
  for (const Case& c : cases) {
    const ReadResult r = Read(Mt940Format(), {}, Mt940(c.line));
    ASSERT_TRUE(r.ok) << c.line << ": " << r.error;
    ASSERT_EQ(r.lines.size(), 1u) << c.line;
    EXPECT_EQ(Amount(r.lines[0]), c.amount) << c.line;
    EXPECT_EQ(r.lines[0].date.ymd, c.date) << c.line;
    EXPECT_EQ(r.lines[0].transcode, c.code) << c.line;
    EXPECT_EQ(r.lines[0].reference, c.reference) << c.line;
  }
}

TEST(StatementMt940, LinesThatDoNotFitAreRefusedWithLineAndText) {
  // The parts are checked from left to right and the first that does not fit gives the reason.
  // "24011D" has five digits where the date needs six, and a lone "R" needs a C or D after it. An
  // amount must begin with a digit and have at most 15 characters with its comma;
  // "1234567890123,45" has 16.
  struct Case {
    const char* line;
    const char* reason;  // what does not fit
  } cases[] = {
      {":61:24011D5,00NTRF", "has no value date"},
      {":61:240115X5,00NTRF", "has no debit or credit mark"},
      {":61:240115R5,00NTRF", "has no debit or credit mark"},
      {":61:240115C,50NTRF", "has no amount that reads"},
      {":61:240115CXX,XXNTRF", "has no amount that reads"},
      {":61:240115C1234567890123,45NTRF", "has no amount that reads"},  // over 15
      {":61:", "has no value date"},
  };
  for (const Case& c : cases) {
    const ReadResult r = Read(Mt940Format(), {}, Mt940(c.line));
    EXPECT_FALSE(r.ok) << c.line;
    EXPECT_TRUE(r.lines.empty()) << c.line;
    // rfind with position 0 matches at the very start or not at all, so this checks how the reason
    // begins and leaves its ending open.
    EXPECT_EQ(r.reason.rfind(std::string("An MT940 transaction (:61:) ") + c.reason, 0), 0u)
        << c.line << ": " << r.reason;
    EXPECT_EQ(r.error_line, 3) << c.line;
    EXPECT_EQ(r.error_record, c.line);
    // The full message is put together from the line number, the reason and the record, so those
    // three must agree with it to the character.
    EXPECT_EQ(r.error, "line 3: " + r.reason + " Record: \"" + c.line + "\"");
  }
}

// ----- dates that do not read -----

// A line whose date does not read is refused, named with its line and
// text; the read goes on, so that every such line is named, and the file
// gives no line at all.
TEST(StatementDates, UnreadableDatesRefuseTheirLines) {
  struct Case {
    std::int16_t format;
    const char* cells;
    std::vector<RecordTypeRow> rows;
    std::string text;
    std::vector<int> lines_refused;
    // Refused lines count as read. The first case has four records, of which the second, with
    // month 13, and the fourth, with a blank date, are refused, and the count is still 4.
    int lines_read;
  } cases[] = {
      {301, "FORMAT=1|OFFDATE=0|LENDATE=10|FMTDATE=YYYY-MM-DD|OFFREF=1|LENREF=9|OFFAMOUNTD=2|LENAMOUNTD=9", {},
       "2024-01-15,a,1\n2024-13-01,b,1\n2024-01-16,c,1\n,d,1\n", {2, 4}, 4},
      {305, "", {}, Mt940(":61:241315D1,NMSCA\n:61:240115D1,NMSCB"), {3}, 2},
      {304, "SWRECTYPES=3|TRNRECTYPE=<STMTTRN>|FMTDATE=YYYYMMDD",
       Rows(304, {"RECORDTYPE=<TRNAMT>|IMPRULES=6|OFFAMOUNTD=8|LENAMOUNTD=20",
                  "RECORDTYPE=<DTPOSTED>|IMPRULES=6|OFFDATE=10|LENDATE=8"}),
       "<STMTTRN>\n<DTPOSTED>20241399\n<TRNAMT>1\n</STMTTRN>\n", {2}, 1},
  };
  for (const Case& c : cases) {
    // Format 305 uses the shared MT940 layout, so the empty cells of that case are not looked at.
    const auto f = c.format == 305 ? Mt940Format() : Format(c.format, c.cells);
    const ReadResult r = Read(f, c.rows, c.text);
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_TRUE(r.lines.empty()) << c.text;
    // Refused lines are reported in refused_lines; none of them shows up among the notices.
    EXPECT_TRUE(r.notices.empty()) << c.text;
    std::vector<int> refused;
    for (const ReadNotice& n : r.refused_lines) {
      EXPECT_EQ(n.kind, ReadNotice::Kind::kUnreadableLine);
      EXPECT_FALSE(n.record.empty());
      EXPECT_NE(n.message.find("does not read by the format"), std::string::npos) << n.message;
      refused.push_back(n.line);
    }
    EXPECT_EQ(refused, c.lines_refused) << c.text;
    EXPECT_EQ(r.refused_count, static_cast<int>(c.lines_refused.size()));
    EXPECT_EQ(r.lines_read, c.lines_read) << c.text;
    // ASSERT, because front() on an empty list is undefined and is called next.
    ASSERT_FALSE(c.lines_refused.empty());
    EXPECT_EQ(r.error_line, c.lines_refused.front());
    EXPECT_EQ(r.error.rfind("line " + std::to_string(r.error_line) + ": " + r.reason, 0), 0u)
        << r.error;
  }
}

// A file of many lines that do not read: every one is counted, the first
// kKeptReports are kept in file order.
TEST(StatementDates, ManyRefusedLinesAreCountedAndTheFirstKept) {
  const auto f = Format(301, "FORMAT=1|OFFDATE=0|LENDATE=10|FMTDATE=YYYY-MM-DD|OFFAMOUNTD=1|"
                             "LENAMOUNTD=9");
  std::string text;
  // 30 February exists in no year, so all 150 lines are refused. That is more than are kept, which
  // separates the full count from the kept list.
  for (int i = 0; i < 150; ++i) text += "2024-02-30,1\n";
  const ReadResult r = Read(f, {}, text);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.refused_count, 150);
  EXPECT_EQ(r.lines_read, 150);
  ASSERT_EQ(r.refused_lines.size(), kKeptReports);
  EXPECT_EQ(r.refused_lines.front().line, 1);
  EXPECT_EQ(r.refused_lines.back().line, static_cast<int>(kKeptReports));
}

// Given a sink, the lines go to it as they are read; a refused line stops
// the handing out (the caller undoes what it took), a sink answering false
// stops the read.
TEST(StatementSink, TakesTheLinesAsTheyAreRead) {
  const auto f = Format(301, "FORMAT=1|OFFDATE=0|LENDATE=10|FMTDATE=YYYY-MM-DD|OFFREF=1|LENREF=9|"
                             "OFFAMOUNTD=2|LENAMOUNTD=9");
  const std::string good = "2024-01-15,a,1\n2024-01-16,b,2\n2024-01-17,c,3\n";
  std::vector<std::string> taken;
  // Answering true asks for the next line. Only the reference is noted, which is enough to show
  // which lines came and in what order.
  const LineSink all = [&](const StatementLine& l) {
    taken.push_back(l.reference);
    return true;
  };
  BufferSource source(good);
  ReadOptions options;
  options.session_date = kSession;
  ReadResult r = ReadStatement(source, f, {}, options, all);
  EXPECT_TRUE(r.ok) << r.error;
  // Lines handed to a sink are not collected in the result as well; lines_read is what tells how
  // many there were.
  EXPECT_TRUE(r.lines.empty());
  EXPECT_EQ(r.lines_read, 3);
  EXPECT_EQ(taken, (std::vector<std::string>{"a", "b", "c"}));

  taken.clear();
  const std::string bad = "2024-01-15,a,1\n2024-01-16,b,x\n2024-01-17,c,3\n2024-02-30,d,4\n";
  BufferSource bad_source(bad);
  r = ReadStatement(bad_source, f, {}, options, all);
  EXPECT_FALSE(r.ok);
  // "c" reads well but comes after a refusal and so is not handed out. The read itself goes on to
  // the end, which is how it finds the second refusal and counts four lines.
  EXPECT_EQ(taken, (std::vector<std::string>{"a"}));
  EXPECT_EQ(r.refused_count, 2);
  EXPECT_EQ(r.lines_read, 4);

  taken.clear();
  const LineSink two = [&](const StatementLine& l) {
    taken.push_back(l.reference);
    // False comes with the second line, after it has been noted. The line at which a sink stops
    // has therefore been taken already, and "c" is not offered.
    return taken.size() < 2;
  };
  BufferSource stopped_source(good);
  r = ReadStatement(stopped_source, f, {}, options, two);
  // A stop by the sink is not ok, but it is told from a refused file by the stopped flag and the
  // empty error text.
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.stopped);
  EXPECT_TRUE(r.error.empty());
  EXPECT_EQ(taken, (std::vector<std::string>{"a", "b"}));
}

// ----- references and the kinds -----

TEST(StatementReferences, OfxComposition) {
  // The offsets are the lengths of the tags, such as 9 for "<TRNTYPE>" and 10 for "<CHECKNUM>", so
  // each window starts at the element's text. The memo goes to the reference, the check number to
  // the first extra description and the name to the description.
  const auto rows = Rows(304, {"RECORDTYPE=<TRNTYPE>|IMPRULES=6|OFFTRANS=9|LENTRANS=20",
                               "RECORDTYPE=<TRNAMT>|IMPRULES=6|OFFAMOUNTD=8|LENAMOUNTD=20",
                               "RECORDTYPE=<MEMO>|IMPRULES=6|OFFREF=6|LENREF=60",
                               "RECORDTYPE=<CHECKNUM>|IMPRULES=6|OFFDESC1=10|LENDESC1=30",
                               "RECORDTYPE=<NAME>|IMPRULES=6|OFFDESC=6|LENDESC=60"});
  struct Case {
    std::int16_t format;
    const char* tags;
    const char* reference;
    const char* code;
    const char* import_desc;
  } cases[] = {
      {304, "<TRNTYPE>OTHER\n<NAME>Corner shop\n", "Corner shop", "OTHER", ""},
      {304, "<TRNTYPE>OTHER\n<MEMO>Paid IN123456 ok\n<NAME>Shop\n", "IN123456", "INVOICE",
       "Paid IN123456 ok"},
      {304, "<TRNTYPE>OTHER\n<MEMO>Paid IN12345 ok M54321\n", "M54321", "DEPOSIT",
       "Paid IN12345 ok M54321"},
      {304, "<TRNTYPE>OTHER\n<MEMO>nothing here\n", "nothing here", "OTHER", ""},
      {304, "<TRNTYPE>DEBIT\n<CHECKNUM>0077\n<NAME>Shop\n", "77", "DEBIT", ""},
      {304, "<TRNTYPE>[CX]\n<MEMO>x\n", "x", "CX", ""},
      {188, "<TRNTYPE>DEBIT\n<CHECKNUM>0077\n<NAME>Shop\n", "77 Shop", "DEBIT", ""},
      {188, "<TRNTYPE>DEBIT\n<MEMO>memo\n<NAME>Shop\n", "Shop", "DEBIT", ""},
  };
  // In format 304 "IN" with six digits in the memo becomes the reference with code INVOICE, and
  // "M" with five digits does so with code DEPOSIT; the whole memo then moves to import_desc.
  // "IN12345" is one digit short and is passed over. Otherwise the memo serves as the reference,
  // or the name if there is no memo. A check number loses its leading zeros, and format 188 joins
  // the name to it: "77 Shop".
  for (const Case& c : cases) {
    const auto f = Format(c.format, "SWRECTYPES=3|TRNRECTYPE=<STMTTRN>");
    const auto r = Read(f, rows, std::string("<STMTTRN>\n<TRNAMT>1.00\n") + c.tags + "</STMTTRN>\n");
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.lines.size(), 1u) << c.tags;
    EXPECT_EQ(r.lines[0].reference, c.reference) << c.tags;
    EXPECT_EQ(r.lines[0].transcode, c.code) << c.tags;
    EXPECT_EQ(r.lines[0].import_desc, c.import_desc) << c.tags;
  }
}

TEST(StatementReferences, FormattingScales) {
  // Scale 1 drops leading zeros, and 3 keeps digits alone before doing so: "AB-0012-3" becomes
  // 00123, then 123. Scale 4 also shrinks runs of blanks to one. Scale 5 keeps the last LENTRIMREF
  // characters, and 6 drops the last digit where the text is all digits, so "0012345" gives 1234
  // but "00123A5" keeps its 5.
  struct Case {
    const char* cells;
    const char* text;
    const char* reference;
  } cases[] = {
      {"FORMATREF=1", "000123A", "123A"},
      {"FORMATREF=3", "AB-0012-3", "123"},
      {"FORMATREF=4", "00 A   B  C", "A B C"},
      {"FORMATREF=5|LENTRIMREF=4", "INV-98765", "8765"},
      {"FORMATREF=5", "INV-98765", "INV-98765"},  // nothing to keep: unchanged
      {"FORMATREF=6", "0012345", "1234"},         // check digit dropped
      {"FORMATREF=6", "00123A5", "123A5"},
      {"FORMATREF=0", "", "00000000"},
  };
  for (const Case& c : cases) {
    const auto f = Format(301, std::string("FORMAT=1|OFFREF=0|LENREF=30|") + c.cells);
    const auto r = Read(f, {}, std::string(c.text) + ",x\n");
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0].reference, c.reference) << c.cells << " " << c.text;
  }
}

TEST(StatementRows, SkipCodeValueAndReferenceCodeRows) {
  // Field 0 is the reference, 1 the code and 2 the amount. Field 3 is named by the rows alone, so
  // it has an effect just where one of them applies.
  const auto f = Format(301, "FORMAT=1|OFFREF=0|LENREF=30|OFFTRANS=1|LENTRANS=10|"
                             "OFFAMOUNTD=2|LENAMOUNTD=10");
  const auto rows = Rows(301, {
      "IMPRULES=0|SKIPOFFSET=0|SKIPLENGTH=7|SKIPVALUE=opening",  // skip values ignore case
      "IMPRULES=1|TRANSCODE=BAL",
      "IMPRULES=0|SKIPOFFSET=0|SKIPLENGTH=0|SKIPVALUE=",         // no window: tests nothing
      "IMPRULES=4|SKIPOFFSET=3|SKIPLENGTH=30|SKIPVALUE=salary|TRANSCODE=SAL|SWNEGAMT=TRUE",
      "IMPRULES=2|TRANSCODE=chq|OFFREF=3|LENREF=30",
  });
  const auto r = Read(f, rows,
                      "OPENING BALANCE,X,1.00\n"
                      "ref1,BALANCE,2.00\n"
                      "ref2,TRF,3.00,monthly SALARY\n"
                      "ref3,CHQ77,4.00,cheque text\n"
                      "ref4,DEP,5.00\n");
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.lines.size(), 3u);
  EXPECT_EQ(r.lines[0].transcode, "SAL");
  EXPECT_EQ(r.lines[0].reference, "ref2");
  EXPECT_EQ(Amount(r.lines[0]), "-3.00");
  EXPECT_EQ(r.lines[1].reference, "cheque text");  // the code row's reference
  EXPECT_EQ(r.lines[1].transcode, "CHQ77");
  EXPECT_EQ(r.lines[2].reference, "ref4");

  // A row of this kind takes the code out of the reference text, from after the "#": "PAY#FEE"
  // gives "FEE". Without the mark the whole text becomes the code.
  const auto code_from_ref = Rows(301, {"IMPRULES=5|OFFREF=0|LENREF=30|MIDREFFROM=#"});
  const auto r2 = Read(f, code_from_ref, "PAY#FEE,X,1.00\nno mark,X,1.00\n");
  ASSERT_EQ(r2.lines.size(), 2u);
  EXPECT_EQ(r2.lines[0].transcode, "FEE");
  EXPECT_EQ(r2.lines[1].transcode, "no mark");
}

// ----- special formats -----

TEST(StatementSpecialFormats, Cases) {
  struct Case {
    std::int16_t format;
    const char* cells;
    const char* text;
    // The four parts are joined into one string so that a single comparison covers them all.
    // "OTHER" stands for a line without a code and 0 for one without a statement number.
    std::vector<std::string> references;  // "reference|code|stmtno|import description"
  } cases[] = {
      // The keywords are tested in order on the code as each test left it.
      {117, "OFFTRANS=1|LENTRANS=30", ",ATM DEPOSIT FEE\n,MONTHLY FEE\n,CHECK 12\n",
       {"ATM DEPOSIT FEE|DEPOSIT|0|", "MONTHLY FEE|FEE|0|", "CHECK 12|CHECK|0|"}},
      {118, "OFFREF=0|LENREF=60", "INTERNET TRANSFER FROM 123,x\nCHEQUE 5,x\nA*********B,x\n",
       {"FROM 123|OTHER|0|", "CHEQUE 5|OTHER|0|", "A*B|OTHER|0|"}},
      {45, "OFFREF=0|LENREF=10", "a,x\nb,x\n", {"a|OTHER|1|", "b|OTHER|2|"}},
      {51, "OFFREF=0|LENREF=10|OFFTRANS=1|LENTRANS=2", "r,XAB\n", {"r|AB|0|"}},
      {138, "OFFREF=0|LENREF=10", "r,1,2,3,4,5,6,7,8,9,10,eleventh\n", {"r|OTHER|0|eleventh"}},
      {79, "OFFREF=0|LENREF=10", "r,1,2,3,fourth\n", {"r|OTHER|0|fourth"}},
  };
  for (const Case& c : cases) {
    const auto f = Format(c.format, std::string("FORMAT=1|") + c.cells);
    const auto r = Read(f, {}, c.text);
    ASSERT_TRUE(r.ok) << r.error;
    std::vector<std::string> got;
    for (const auto& l : r.lines)
      got.push_back(l.reference + "|" + l.transcode + "|" + std::to_string(l.stmtno) + "|" +
                    l.import_desc);
    EXPECT_EQ(got, c.references) << c.format;
  }
}

TEST(StatementSpecialFormats, Format181DropsZeroLines) {
  const auto f = Format(181, "FORMAT=1|OFFREF=0|LENREF=10|OFFAMOUNTD=1|LENAMOUNTD=10");
  // The zero line is left out quietly and not refused. Format 301 keeps such a line with the
  // amount 0.00, as one of the amount cases shows.
  const auto r = Read(f, {}, "a,1.00\nb,0.00\nc,2.00\n");
  ASSERT_EQ(r.lines.size(), 2u);
  EXPECT_EQ(r.lines[1].reference, "c");
}

TEST(StatementSpecialFormats, Format152MonthNames) {
  const auto f = Format(152, "FORMAT=1|OFFDATE=0|LENDATE=12|FMTDATE=MMMDDYYYY");
  // The dates are quoted because they hold a comma, which would otherwise split them into two
  // fields. LENDATE=12 is just enough for "Feb 15, 2024". The mask has no separators and asks for
  // two day digits, yet "Jan 5, 2024" reads as well.
  const auto r = Read(f, {}, "\"Jan 5, 2024\",x\n\"Feb 15, 2024\",y\n");
  ASSERT_EQ(r.lines.size(), 2u);
  EXPECT_EQ(r.lines[0].date.ymd, 20240105);
  EXPECT_EQ(r.lines[1].date.ymd, 20240215);
}

// ----- format rows that make no sense -----

TEST(StatementBadFormats, ReadNothingOutsideARecord) {
  // Offsets and lengths at the ends of the 16-bit range, negative ones, windows that start just
  // below 4000 with a length reaching past it, and a record kind of 77. An offset and a length of
  // 32767 each add up to more than 16 bits can hold.
  const char* formats[] = {
      "FORMAT=0|OFFREF=-5|LENREF=32767|OFFAMOUNTD=32767|LENAMOUNTD=32767|OFFDATE=-1|LENDATE=8",
      "FORMAT=1|OFFREF=32767|LENREF=32767|OFFAMOUNTD=-32768|LENAMOUNTD=5|OFFTRANS=91|LENTRANS=9",
      "FORMAT=0|OFFREF=3999|LENREF=32767|OFFAMOUNTD=3990|LENAMOUNTD=30|OFFSTMTNO=3998|LENSTMTNO=9",
      "FORMAT=0|SWRECTYPES=1|OFFIMPRECS=32767|TRNRECTYPE=ABCDEFGHIJKLMNOPQRST",
      "FORMAT=1|SWRECTYPES=2|OFFIMPRECS=-3|TRNRECTYPE=16",
      "FORMAT=0|SWRECTYPES=3|OFFIMPRECS=-100|TRNRECTYPE=<STMTTRN>",
      "FORMAT=0|SWRECTYPES=4|OFFIMPRECS=4000|TRNRECTYPE=:61:",
      "FORMAT=0|SWRECTYPES=77",
      "FORMAT=1|FORMATTRAN=4|LENTRIMTRN=-7|OFFTRANS=0|LENTRANS=30|FORMATREF=5|LENTRIMREF=-1|"
      "OFFREF=0|LENREF=60",
  };
  // The same kind of extreme values in the rows: negative starts, windows of 32767 characters, a
  // middle part that begins beyond its text, and a code row with an empty code.
  const auto rows = Rows(301, {
      "IMPRULES=6|RECORDTYPE=16|OFFREF=-9|LENREF=32767|OFFAMOUNTD=32000|LENAMOUNTD=32000",
      "IMPRULES=4|SKIPOFFSET=-1|SKIPLENGTH=32767|SKIPVALUE=x|TRANSCODE=Y|OFFREF=32767|LENREF=1",
      "IMPRULES=5|TRANSCODE=N/A|OFFREF=0|LENREF=32767|MIDREFOFF=32767|MIDREFLEN=32767",
      "IMPRULES=3|OFFREF=1|LENREF=60|MIDREFOFF=-4|MIDREFLEN=99|OFFDESC=2|LENDESC=32767|"
      "MIDDESCOFF=59|MIDDESCLEN=1",
      "IMPRULES=2|TRANSCODE=|OFFREF=0|LENREF=0",
  });
  const std::string text = "16,abc,1.00,def\n" + std::string(5000, 'q') + "\n:61:x\n<STMTTRN>\n";
  for (const char* text : formats) {
    const auto r = Read(Format(301, text), rows, text);
    // Whether the read is ok and how many lines it gives is left open. What is fixed is the size
    // of the lines that do come out: 60 characters for a reference and 30 for a code, however long
    // a window the cells ask for.
    for (const auto& l : r.lines) {
      EXPECT_LE(l.reference.size(), 60u) << text;
      EXPECT_LE(l.transcode.size(), 30u) << text;
    }
  }
}

}  // namespace
}  // namespace qm::matching::statements

namespace qm::matching::statements {
namespace {

// ----- the format check before an import -----

struct FormatCheckCase {
  const char* name;
  std::int16_t number;
  const char* cells;
  const char* text;
  // Two separate answers: a file can fit format 79 with or without the variant, as the last two
  // cases show.
  bool fits, variant;
};

TEST(StatementFormatCheck, FitsByValueDateOrText) {
  // CHKFMTSKIP lines are passed over first, then the type decides: 0 compares the text at an
  // offset with a value, 1 asks for a date by FMTDATE, 2 looks for the text anywhere from there
  // on. An unknown type, or a file that ends too early, does not fit. For type 0 the offset is a
  // field in a delimited file, "Reference" cut to "Ref", and a character in a fixed-width one,
  // where "HDR" starts at 4.
  const FormatCheckCase cases[] = {
      {"value of a field", 301, "FORMAT=1|CHKFMTTYPE=0|CHKFMTOFST=1|CHKFMTLEN=3|CHKFMTVALD=Ref",
       "Date,Reference\n2024-01-15,1\n", true, false},
      {"value differs", 301, "FORMAT=1|CHKFMTTYPE=0|CHKFMTOFST=1|CHKFMTLEN=3|CHKFMTVALD=Amt",
       "Date,Reference\n", false, false},
      {"value after skipped lines", 301,
       "FORMAT=1|CHKFMTSKIP=1|CHKFMTTYPE=0|CHKFMTLEN=4|CHKFMTVALD=2024",
       "Date,Reference\n2024-01-15,1\n", true, false},
      {"skipped past the end", 301, "FORMAT=1|CHKFMTSKIP=3|CHKFMTTYPE=0|CHKFMTLEN=1",
       "Date\n", false, false},
      {"fixed width value at an offset", 17, "FORMAT=0|CHKFMTTYPE=0|CHKFMTOFST=4|CHKFMTLEN=3|CHKFMTVALD=HDR",
       "0001HDR 2024\n", true, false},
      {"a date", 301, "FORMAT=1|FMTDATE=YYYY-MM-DD|CHKFMTSKIP=1|CHKFMTTYPE=1|CHKFMTLEN=10",
       "Date\n2024-01-15,1\n", true, false},
      {"not a date", 301, "FORMAT=1|FMTDATE=YYYY-MM-DD|CHKFMTSKIP=1|CHKFMTTYPE=1|CHKFMTLEN=10",
       "Date\n2024-13-45,1\n", false, false},
      {"text anywhere", 301, "FORMAT=1|CHKFMTTYPE=2|CHKFMTLEN=5|CHKFMTVALD=ACME!",
       "a\nb\nxx ACME! yy\n", true, false},
      {"text nowhere: the end of the file fails", 301,
       "FORMAT=1|CHKFMTTYPE=2|CHKFMTLEN=5|CHKFMTVALD=ACME!", "a\nb\n", false, false},
      {"no such check type", 301, "FORMAT=1|CHKFMTTYPE=7", "a\n", false, false},
      {"format 79 variant", 79, "FORMAT=1|CHKFMTTYPE=0|CHKFMTLEN=1|CHKFMTVALD=H",
       "H,1,2,3,4,5,000000123\n", true, true},
      {"format 79 without it", 79, "FORMAT=1|CHKFMTTYPE=0|CHKFMTLEN=1|CHKFMTVALD=H",
       "H,1,2,3,4,5,100000123\n", true, false},
  };
  for (const FormatCheckCase& c : cases) {
    // The checks below do not end the test when they fail, so the case's name is attached to their
    // messages to tell which one it was.
    SCOPED_TRACE(c.name);
    BufferSource source(c.text);
    ReadOptions options;
    options.session_date = kSession;
    const FormatCheck got = CheckStatementFormat(source, Format(c.number, c.cells), options);
    EXPECT_EQ(got.fits, c.fits);
    // The two format 79 texts differ just in the first digit of field 6, "000000123" against
    // "100000123", and that alone decides the variant.
    EXPECT_EQ(got.format79_variant, c.variant);
  }
}

}  // namespace
}  // namespace qm::matching::statements
