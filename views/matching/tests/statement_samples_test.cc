// The sample statement files of statement_files/: each file of the
// project's generic formats reads into the lines written by hand beside it
// (FILE.lines), and each damaged file is refused with its reason and no line.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "statement_catalogue.h"
#include "statement_reader.h"

namespace qm::matching::statements {
namespace {

using host::core::Date;
using host::core::Decimal;

constexpr Date kSampleSession{20240301};

std::string Sample(const std::string& name) {
  return std::string(QM_STATEMENT_SAMPLES) + "/" + name;
}

const StatementCatalogue& Catalogue() {
  static const StatementCatalogue catalogue = [] {
    StatementCatalogue c;
    std::ifstream in(QM_STATEMENT_CATALOGUE_SOURCE);
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    EXPECT_TRUE(StatementCatalogueParse(text.str(), &c, &error)) << error;
    return c;
  }();
  return catalogue;
}

ReadResult ReadSample(const std::string& name, std::int16_t format,
                      std::uint64_t limit = kDefaultSizeLimit) {
  StatementFormat f;
  std::vector<RecordTypeRow> rows;
  EXPECT_TRUE(CatalogueFormatRows(Catalogue(), format, &f, &rows)) << format;
  ReadOptions options;
  options.session_date = kSampleSession;
  options.size_limit = limit;
  return ReadStatementFile(Sample(name), f, rows, options);
}

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream s(line);
  std::string cell;
  while (std::getline(s, cell, '\t')) cells.push_back(cell);
  while (cells.size() < 6) cells.emplace_back();
  return cells;
}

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
    EXPECT_EQ(amount.Rescale(kAmountDecimals, &l.amount), 0);
    l.reference = c[2];
    l.transcode = c[3];
    l.stmtno = std::stoi(c[4]);
    l.import_desc = c[5];
    lines.push_back(l);
  }
  return lines;
}

std::string Show(const StatementLine& l) {
  return host::core::DateDigits(l.date) + " " + l.amount.ToString() + " [" + l.reference + "] [" +
         l.transcode + "] " + std::to_string(l.stmtno) + " [" + l.import_desc + "]";
}

struct SampleCase {
  const char* file;
  std::int16_t format;
};

class ReadsSample : public testing::TestWithParam<SampleCase> {};

TEST_P(ReadsSample, IntoItsLines) {
  const auto& c = GetParam();
  const ReadResult r = ReadSample(c.file, c.format);
  ASSERT_TRUE(r.ok) << r.error;
  const auto expected = Expected(c.file);
  ASSERT_EQ(r.lines.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(Show(r.lines[i]), Show(expected[i])) << c.file << " line " << i + 1;
}

INSTANTIATE_TEST_SUITE_P(
    GenericFormats, ReadsSample,
    testing::Values(SampleCase{"generic_fixed.txt", 300}, SampleCase{"generic.csv", 301},
                    SampleCase{"generic_typed.txt", 302}, SampleCase{"generic.bai", 303},
                    SampleCase{"generic.ofx", 304}, SampleCase{"generic.sta", 305}),
    [](const auto& info) { return "Format" + std::to_string(info.param.format); });

struct RefusalCase {
  const char* file;
  std::int16_t format;
  const char* error;  // the start of the reason
};

class RefusesSample : public testing::TestWithParam<RefusalCase> {};

TEST_P(RefusesSample, WithItsReasonAndNoLine) {
  const auto& c = GetParam();
  const ReadResult r = ReadSample(c.file, c.format);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.lines.empty());
  EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << r.error;
}

INSTANTIATE_TEST_SUITE_P(
    DamagedFiles, RefusesSample,
    testing::Values(
        RefusalCase{"bai2_no_trailer.bai", 303, "The BAI2 file is incomplete"},
        RefusalCase{"ofx_open_transaction.ofx", 304, "The OFX file is incomplete"},
        RefusalCase{"ofx_bad_amount.ofx", 304, "An OFX transaction (<STMTTRN>) has no amount"},
        RefusalCase{"mt940_no_closing.sta", 305, "The MT940 file is incomplete"},
        RefusalCase{"mt940_bad_amount.sta", 305, "An MT940 transaction (:61:) has no amount"},
        RefusalCase{"zero_byte.csv", 301, "The statement file holds a zero byte"},
        RefusalCase{"header_only.csv", 301, "No records found to import."},
        RefusalCase{"no_such_file.csv", 301, "The statement file cannot be opened"},
        RefusalCase{".", 301, "The statement file is not a regular file"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(RefusesSample, AboveTheSizeLimit) {
  const ReadResult r = ReadSample("generic.csv", 301, 64);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.lines.empty());
  EXPECT_EQ(r.error.rfind("The statement file is larger than 64 bytes", 0), 0u) << r.error;
}

TEST(RefusesSample, APipe) {
  const std::string path = testing::TempDir() + "/statement_pipe";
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
  EXPECT_EQ(r.error.rfind("The statement file is not a regular file", 0), 0u) << r.error;
}

}  // namespace
}  // namespace qm::matching::statements
