// The sample statement files of statement_files/: each file of the
// project's generic formats reads into the lines written by hand beside it
// (FILE.lines), MT940 statements reconcile with their balances, and each
// damaged file is refused with its reason, its line and no line read.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "views/matching/statement_files/statement_catalogue.h"
#include "views/matching/statement_files/statement_reader.h"

namespace qm::matching::statements {
namespace {

using host::core::Date;
using host::core::Decimal;

// Sends each sample through the same path: ReadSample looks up the format's rows in the one shared
// Catalogue(), adds the fixed session date and calls the reader. Expected turns the hand-written
// ".lines" file into the same line type through Split, and Show renders both sides as text for the
// comparison. The MT940 tests also scan the raw file themselves with Statements and Balance, so
// the reader's amounts are checked against figures it did not produce. Refusals go through
// ReadSample too, except the pipe, which lies outside the sample directory.
constexpr Date kSampleSession{20240301};

// The refusal tests also use this path as the expected start of the error message. The name "."
// leads to the sample directory itself, which one refusal case relies on.
std::string Sample(const std::string& name) {
  return std::string(QM_STATEMENT_SAMPLES) + "/" + name;
}

// Built on the first call and shared by the tests of the process after that. A parse failure is
// therefore reported only in the test that calls first; later tests get the same object without a
// second report.
const StatementCatalogue& Catalogue() {
  static const StatementCatalogue catalogue = [] {
    StatementCatalogue c;
    // If the source cannot be opened, nothing is copied and the parser is handed an empty text.
    std::ifstream in(QM_STATEMENT_CATALOGUE_SOURCE);
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    EXPECT_TRUE(StatementCatalogueParse(text.str(), &c, &error)) << error;
    return c;
  }();
  return catalogue;
}

// Uses EXPECT rather than ASSERT because ASSERT needs a function returning void. With an unknown
// format the failure is recorded and the read still runs, on whatever rows the lookup left.
ReadResult ReadSample(const std::string& name, std::int16_t format,
                      std::uint64_t limit = kDefaultSizeLimit) {
  StatementFormat f;
  std::vector<RecordTypeRow> rows;
  EXPECT_TRUE(CatalogueFormatRows(Catalogue(), format, &f, &rows)) << format;
  ReadOptions options;
  // The same date on each run, whatever the day, so the expected lines can be fixed files.
  options.session_date = kSampleSession;
  options.size_limit = limit;
  return ReadStatementFile(Sample(name), f, rows, options);
}

// std::getline yields no cell after a final tab, so a line whose last column is empty comes out
// one cell short. Padding to six lets Expected index c[0] to c[5] without checking.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream s(line);
  std::string cell;
  while (std::getline(s, cell, '\t')) cells.push_back(cell);
  while (cells.size() < 6) cells.emplace_back();
  return cells;
}

// Reads the columns in the order date, amount, reference, transcode, statement number and
// description, skipping empty lines and lines starting with "#". The fifth cell must begin with a
// number, since std::stoi throws otherwise.
std::vector<StatementLine> Expected(const std::string& name) {
  std::vector<StatementLine> lines;
  std::ifstream in(Sample(name + ".lines"));
  EXPECT_TRUE(in) << name;
  std::string text;
  while (std::getline(in, text)) {
    if (text.empty() || text[0] == '#') continue;
    const auto c = Split(text);
    StatementLine l;
    EXPECT_EQ(host::core::DateParse(c[0], &l.date), 0) << c[0];
    Decimal amount;
    EXPECT_EQ(Decimal::Parse(c[1], &amount), 0) << c[1];
    // Show prints the amount through ToString, so the scale must be the one the reader uses;
    // otherwise equal values could differ as text.
    EXPECT_EQ(amount.Rescale(kAmountDecimals, &l.amount), 0);
    l.reference = c[2];
    l.transcode = c[3];
    l.stmtno = std::stoi(c[4]);
    l.import_desc = c[5];
    lines.push_back(l);
  }
  return lines;
}

// Comparing one text instead of six fields makes a failure print both lines whole. The brackets
// make empty texts and stray blanks visible. A field added to StatementLine is not compared until
// it is added here.
std::string Show(const StatementLine& l) {
  return host::core::DateDigits(l.date) + " " + l.amount.ToString() + " [" + l.reference + "] [" +
         l.transcode + "] " + std::to_string(l.stmtno) + " [" + l.import_desc + "]";
}

struct SampleCase {
  const char* file;
  // The format's number in the catalogue, as CatalogueFormatRows takes it.
  std::int16_t format;
};

class ReadsSample : public testing::TestWithParam<SampleCase> {};

TEST_P(ReadsSample, IntoItsLines) {
  const auto& c = GetParam();
  const ReadResult r = ReadSample(c.file, c.format);
  ASSERT_TRUE(r.ok) << r.error;
  const auto expected = Expected(c.file);
  // Must be an ASSERT: the loop indexes both vectors by the same i.
  ASSERT_EQ(r.lines.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(Show(r.lines[i]), Show(expected[i])) << c.file << " line " << i + 1;
  // Nothing else is reported: BAI2 trailers agree with their records.
  EXPECT_TRUE(r.notices.empty());
  EXPECT_EQ(r.notice_count, 0);
  EXPECT_EQ(r.refused_count, 0);
  EXPECT_EQ(r.lines_read, static_cast<int>(expected.size()));
}

INSTANTIATE_TEST_SUITE_P(
    GenericFormats, ReadsSample,
    testing::Values(SampleCase{"generic_fixed.txt", 300}, SampleCase{"generic.csv", 301},
                    SampleCase{"generic_typed.txt", 302}, SampleCase{"generic.bai", 303},
                    SampleCase{"generic.ofx", 304}, SampleCase{"generic.sta", 305},
                    // several records on a line, "/" in texts, "88" continuations
                    SampleCase{"bai2_records_on_one_line.bai", 303},
                    // names in CDATA sections, amounts with a decimal comma
                    SampleCase{"ofx_cdata.ofx", 304}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in a parameter's name, so
      // "generic.csv" becomes "generic_csv". Names must stay distinct after the replacement. The
      // cast keeps std::isalnum defined for characters above 127.
      std::string name = info.param.file;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// A source that hands out one byte a read: every look ahead (a BAI2 record
// after a "/", a CDATA section) crosses the end of what was read.
class OneByteSource final : public ByteSource {
 public:
  explicit OneByteSource(std::string bytes) : bytes_(std::move(bytes)) {}
  std::size_t Read(std::uint8_t* out, std::size_t size) override {
    // Zero marks the end of the input. It is also returned for a size of 0, where there is no room
    // to write even one byte.
    if (at_ >= bytes_.size() || size == 0) return 0;
    *out = static_cast<std::uint8_t>(bytes_[at_++]);
    return 1;
  }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

// Calls ReadStatement on a source, where ReadSample goes through the file path, and expects the
// same ".lines" content. A difference here points to a reader that depends on how the bytes are
// divided into reads.
TEST(ReadsSample, TheSameWhenTheBytesComeOneByOne) {
  for (const SampleCase& c : {SampleCase{"bai2_records_on_one_line.bai", 303},
                              SampleCase{"ofx_cdata.ofx", 304},
                              SampleCase{"generic.sta", 305}}) {
    // Binary mode keeps line ends as they stand in the file on platforms that would translate
    // them.
    std::ifstream in(Sample(c.file), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    StatementFormat f;
    std::vector<RecordTypeRow> rows;
    ASSERT_TRUE(CatalogueFormatRows(Catalogue(), c.format, &f, &rows));
    ReadOptions options;
    options.session_date = kSampleSession;
    OneByteSource source(bytes.str());
    const ReadResult r = ReadStatement(source, f, rows, options);
    ASSERT_TRUE(r.ok) << c.file << ": " << r.error;
    const auto expected = Expected(c.file);
    ASSERT_EQ(r.lines.size(), expected.size()) << c.file;
    for (std::size_t i = 0; i < expected.size(); ++i)
      EXPECT_EQ(Show(r.lines[i]), Show(expected[i])) << c.file << " line " << i + 1;
  }
}

// A trailer that disagrees is a notice, not a refusal: the read succeeds and returns as many lines
// as generic.bai holds. The record "49,874706,6/" states a total of 874706, which agrees, and 6
// records where 7 were read, so only the count differs.
TEST(ReadsSample, ReportsAnAccountTrailerThatDoesNotAddUp) {
  const ReadResult r = ReadSample("bai2_trailer_off_by_one.bai", 303);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.lines.size(), Expected("generic.bai").size());
  ASSERT_EQ(r.notices.size(), 1u);
  const ReadNotice& n = r.notices[0];
  EXPECT_EQ(n.kind, ReadNotice::Kind::kTrailerDiffers);
  EXPECT_EQ(n.line, 9);
  EXPECT_EQ(n.record, "49,874706,6/");
  EXPECT_EQ(n.stated_count, 6);
  EXPECT_EQ(n.read_count, 7);
  EXPECT_EQ(n.stated_total, 874706);
  EXPECT_EQ(n.read_total, 874706);
  EXPECT_NE(n.message.find("record count is 6, 7 records were read"), std::string::npos)
      << n.message;
}

// The balances of an MT940 file, statement by statement: opening, closing
// and the number of statement lines between them.
struct Mt940Statement {
  // The closing balance keeps its default value until a ":62" line sets it.
  Decimal opening, closing;
  std::size_t lines = 0;
};

// The search starts at 1 to pass the leading colon, so the tag's second colon is found and the
// text after it kept. In "C240101EUR1000,00" the mark takes position 0, the date 1 to 6 and the
// currency 7 to 9, hence the amount at 10. A "D" mark makes the balance negative.
Decimal Balance(const std::string& tag_line) {
  // ":60F:C240101EUR1000,00": mark, date, currency, amount
  const std::string text = tag_line.substr(tag_line.find(':', 1) + 1);
  std::string amount = text.substr(10);
  std::replace(amount.begin(), amount.end(), ',', '.');
  Decimal d, scaled;
  EXPECT_EQ(Decimal::Parse(amount, &d), 0) << tag_line;
  EXPECT_EQ(d.Rescale(kAmountDecimals, &scaled), 0);
  return text[0] == 'D' ? scaled.Negate() : scaled;
}

// A ":60" line opens a statement, and the ":61:" and ":62" lines after it belong to the last one
// opened. The file must therefore have a ":60" line before either, since back() on an empty vector
// is undefined.
std::vector<Mt940Statement> Statements(const std::string& name) {
  std::vector<Mt940Statement> statements;
  std::ifstream in(Sample(name));
  std::string line;
  while (std::getline(in, line)) {
    // The prefix stops before the letter, so both ":60F:" and ":60M:" open a statement. Calling
    // rfind with position 0 tests only the start of the line.
    if (line.rfind(":60", 0) == 0) statements.push_back({Balance(line), {}, 0});
    if (line.rfind(":61:", 0) == 0) ++statements.back().lines;
    if (line.rfind(":62", 0) == 0) statements.back().closing = Balance(line);
  }
  return statements;
}

class ReconcilesSample : public testing::TestWithParam<const char*> {};

TEST_P(ReconcilesSample, OpeningBalancePlusItsLinesIsTheClosingBalance) {
  const ReadResult r = ReadSample(GetParam(), 305);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(r.notices.empty());
  const auto statements = Statements(GetParam());
  ASSERT_EQ(statements.size(), 2u);
  // Runs on across the statements: the reader returns the lines of the whole file in one vector,
  // and each statement takes up where the one before it stopped.
  std::size_t next = 0;
  for (const Mt940Statement& s : statements) {
    Decimal balance = s.opening;
    for (std::size_t i = 0; i < s.lines; ++i, ++next) {
      // Stops before indexing past the end when the file has more ":61:" lines than the reader
      // returned.
      ASSERT_LT(next, r.lines.size());
      ASSERT_EQ(balance.Add(r.lines[next].amount, &balance), 0);
    }
    EXPECT_EQ(balance.ToString(), s.closing.ToString()) << GetParam() << " statement ending "
                                                        << next;
  }
  // Catches lines the reader returned beyond those counted in the file.
  EXPECT_EQ(next, r.lines.size());
}

INSTANTIATE_TEST_SUITE_P(Mt940, ReconcilesSample,
                         testing::Values("mt940_reversals.sta", "mt940_no_entry_date.sta"),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// Statement lines whose transaction type is short, padded with blanks, set
// off from the amount by a blank or missing, as banks write them: each file
// reads every line, its amounts adding up to the closing balance, each code
// the type's characters after its letter ("OTHER" when it has none).
struct TypeVariantCase {
  const char* file;
  std::size_t lines;
  // Compared as text with ToString, so it needs the trailing zeros: "150.000", not "150".
  const char* sum;
  std::vector<std::string> codes, references;
};

class ReadsMt940TypeVariant : public testing::TestWithParam<TypeVariantCase> {};

TEST_P(ReadsMt940TypeVariant, EveryLineWithItsSum) {
  const auto& c = GetParam();
  const ReadResult r = ReadSample(c.file, 305);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(r.notices.empty());
  ASSERT_EQ(r.lines.size(), c.lines);
  // Starts from zero at the amounts' scale, which gives the sum the decimals the expected text is
  // written with.
  Decimal sum(0, kAmountDecimals);
  std::vector<std::string> codes, references;
  for (const StatementLine& l : r.lines) {
    ASSERT_EQ(sum.Add(l.amount, &sum), 0);
    codes.push_back(l.transcode);
    references.push_back(l.reference);
  }
  EXPECT_EQ(sum.ToString(), c.sum);
  EXPECT_EQ(codes, c.codes);
  EXPECT_EQ(references, c.references);
  // A second check, independent of the hand-written sum: the file's own opening balance plus the
  // sum must give its closing balance.
  const auto statements = Statements(c.file);
  ASSERT_EQ(statements.size(), 1u);
  Decimal closing;
  ASSERT_EQ(statements[0].opening.Add(sum, &closing), 0);
  EXPECT_EQ(closing.ToString(), statements[0].closing.ToString());
}

INSTANTIATE_TEST_SUITE_P(
    Mt940, ReadsMt940TypeVariant,
    testing::Values(
        // "S" and three blanks
        TypeVariantCase{"mt940_type_padded.sta", 2, "150.000", {"OTHER", "OTHER"},
                        {"Card payment", "00000000"}},
        // "N" and the bank's reference at once
        TypeVariantCase{"mt940_type_then_slashes.sta", 2, "150.500", {"OTHER", "OTHER"},
                        {"00000000", "ACME LTD"}},
        // "NIT" and a blank
        TypeVariantCase{"mt940_type_short.sta", 2, "27.500", {"IT", "IT"}, {"NONREF", "ORDER-9"}},
        // a blank between the amount and the type
        TypeVariantCase{"mt940_type_set_off.sta", 2, "299.010", {"RTI", "CHG"}, {"REF77", "FEES"}},
        // no type at all
        TypeVariantCase{"mt940_type_missing.sta", 3, "20.250", {"OTHER", "OTHER", "OTHER"},
                        {"Standing order", "00000000", "00000000"}}),
    [](const auto& info) {
      std::string name = info.param.file;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

struct RefusalCase {
  const char* file;
  std::int16_t format;
  const char* error;  // the start of the reason
  int line;           // the line named (0: the file as a whole)
  const char* record; // the record shown
};

class RefusesSample : public testing::TestWithParam<RefusalCase> {};

// The reason is compared by its start, so detail may follow it, while line and record must match
// exactly. The full error must begin with the path. For cases with an empty record the last check
// holds by itself, as an empty text is found in any string.
TEST_P(RefusesSample, WithItsReasonWhereAndNoLine) {
  const auto& c = GetParam();
  const ReadResult r = ReadSample(c.file, c.format);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.lines.empty());
  EXPECT_EQ(r.reason.rfind(c.error, 0), 0u) << r.reason;
  EXPECT_EQ(r.error_line, c.line) << r.error;
  EXPECT_EQ(r.error_record, c.record) << r.error;
  // The message names the file, the line and the record.
  EXPECT_EQ(r.error.rfind(Sample(c.file), 0), 0u) << r.error;
  if (c.line > 0) {
    EXPECT_NE(r.error.find(", line " + std::to_string(c.line) + ": "), std::string::npos)
        << r.error;
  }
  EXPECT_NE(r.error.find(c.record), std::string::npos) << r.error;
}

INSTANTIATE_TEST_SUITE_P(
    DamagedFiles, RefusesSample,
    testing::Values(
        RefusalCase{"bai2_no_trailer.bai", 303, "The BAI2 file is incomplete", 10,
                    "98,1234567,1,7/"},
        RefusalCase{"ofx_open_transaction.ofx", 304, "The OFX file is incomplete", 24,
                    "<STMTTRN>"},
        RefusalCase{"ofx_bad_amount.ofx", 304, "An OFX transaction (<STMTTRN>) has no amount", 19,
                    "<TRNAMT>two fifty"},
        RefusalCase{"mt940_no_closing.sta", 305, "The MT940 file is incomplete", 9,
                    ":61:2401170117D12,50NCHGNONREF"},
        RefusalCase{"mt940_bad_amount.sta", 305, "An MT940 transaction (:61:) has no amount", 8,
                    ":61:2401160116CXX,XXNTRFORDER-9//B124"},
        RefusalCase{"mt940_bad_mark.sta", 305,
                    "An MT940 transaction (:61:) has no debit or credit mark", 8,
                    ":61:2401160116X2500,00NTRFORDER-9//B124"},
        // cut inside a record
        RefusalCase{"mt940_cut.sta", 305, "An MT940 transaction (:61:) has no value date", 9,
                    ":61:24011"},
        // files of another kind or layout
        RefusalCase{"generic_fixed.txt", 302, "No record of the file is of a type the format reads",
                    1, "DATE       REFERENCE            DESCRIPTION                          AMOUNT CODE"},
        RefusalCase{"generic.csv", 305, "No record of the file is of a type the format reads", 1,
                    "Date,Reference,Description,Debit,Credit,Code"},
        RefusalCase{"generic.sta", 304, "No record of the file is of a type the format reads", 1,
                    "{1:F01BANKBEBBAXXX0000000000}{2:I940BANKBEBBXXXXN}{4:"},
        // lines whose date or amount does not read by the format: a file
        // the format cannot split, a day February does not have, amounts
        // that are no numbers
        RefusalCase{"generic_semicolons.csv", 301,
                    "The amount of the line does not read by the format.", 2,
                    "2024-01-15;CHQ 123;Payment Acme Ltd;1234.56;;CHQ"},
        RefusalCase{"fixed_bad_date.txt", 300, "The date \"30/02/2024\" of the line does not read", 5,
                    "30/02/2024                      Charges for January                 (45.00)"},
        RefusalCase{"csv_bad_amount.csv", 301, "The amount of the line does not read by the format.",
                    3, "2024-01-16,DEP-9,Deposit,,1e308,DEP"},
        RefusalCase{"zero_byte.csv", 301, "The statement file holds a zero byte", 2, ""},
        RefusalCase{"header_only.csv", 301, "No records found to import.", 0, ""},
        RefusalCase{"no_such_file.csv", 301, "The statement file cannot be opened", 0, ""},
        RefusalCase{".", 301, "The statement file is not a regular file", 0, ""}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// The limit given to ReadSample appears in the reason, so the test also shows that the option
// reaches the reader.
TEST(RefusesSample, AboveTheSizeLimit) {
  const ReadResult r = ReadSample("generic.csv", 301, 64);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.lines.empty());
  EXPECT_EQ(r.reason.rfind("The statement file is larger than 64 bytes", 0), 0u) << r.error;
}

// Nothing ever writes to the pipe. A plain open for reading would wait for a writer, so a reader
// that opened it before checking its kind would hang here instead of failing.
TEST(RefusesSample, APipe) {
  const std::string path = testing::TempDir() + "/statement_pipe";
  // mkfifo fails if the path exists, as it would after a run that was cut short.
  std::remove(path.c_str());
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  StatementFormat f;
  std::vector<RecordTypeRow> rows;
  ASSERT_TRUE(CatalogueFormatRows(Catalogue(), 301, &f, &rows));
  ReadOptions options;
  options.session_date = kSampleSession;
  const ReadResult r = ReadStatementFile(path, f, rows, options);
  std::remove(path.c_str());
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.reason.rfind("The statement file is not a regular file", 0), 0u) << r.error;
}

}  // namespace
}  // namespace qm::matching::statements
