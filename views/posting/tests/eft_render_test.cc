// The EFT payment file's content without a company: small formats of our
// own rendered into files and compared byte for byte with golden files
// (tests/golden/), the rendering rules of single lines as tables, the
// control totals and the statement descriptions.
//
// QM_UPDATE_GOLDEN=1 rewrites the golden files from what is rendered (to
// be read by eye before they are committed).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "views/posting/engine/eft_file.h"
#include "views/posting/engine/eft_render.h"
#include "host/core/text.h"
#include "host/services/files.h"
#include "host/testing/temp_dir.h"

namespace qm::posting::eft {
namespace {

namespace files = host::services::files;
using host::core::Fixed;

// Keeps the rendered bytes in memory, so a single line can be compared without a file. A record
// end becomes a visible CR LF in `out`, so one written unexpectedly would fail the comparison.
class StringSink : public Sink {
 public:
  Status Write(std::string_view text) override {
    out += text;
    return 0;
  }
  Status EndRecord() override {
    out += "\r\n";
    return 0;
  }
  std::string out;
};

// Passes each call on to the text file and hands its status back to the renderer. The pointer is
// borrowed: the file has to outlive the sink, as it does in RenderFile, where it is declared
// first.
class FileSink : public Sink {
 public:
  explicit FileSink(files::TextFile* f) : f_(f) {}
  Status Write(std::string_view text) override { return f_->Write(text); }
  Status EndRecord() override { return f_->EndRecord(); }

 private:
  files::TextFile* f_;
};

// Builds a format line from positional numbers; what is left out is zero. Mind the order of the
// last four: `Line('D', 1, 0, 4, 0, 0, 0, 3)` is item 0 in length 4 from offset 3, not divider 3.
// The values are narrowed to 16 bits.
FormatLine Line(char group, int order, int item, int length, int format = 0, int append = 0,
                int divider = 0, int offset = 0) {
  FormatLine l;
  l.group = group;
  l.order = order;
  l.item = static_cast<std::int16_t>(item);
  l.length = static_cast<std::int16_t>(length);
  l.format = static_cast<std::int16_t>(format);
  l.append = static_cast<std::int16_t>(append);
  l.divider = static_cast<std::int16_t>(divider);
  l.offset = static_cast<std::int16_t>(offset);
  return l;
}

// EXPECT and not ASSERT, because the fatal gtest macros only compile in functions returning void.
// After a parse error the test is marked failed but runs on with `d`.
Decimal Amount(const std::string& text) {
  Decimal d;
  EXPECT_EQ(Decimal::Parse(text, &d), 0) << text;
  return d;
}

// The branch stands last and has a default, so four values in braces make a payment and a fifth
// replaces the branch, as "777" does in the test of kind seven.
struct Payment {
  std::string name, account, amount, reference, branch = "250655";
};

// The index into `text` is the item number given to Line, so `text[30]` is what item 30 renders.
// The processing date is a day later than the other two dates, so output that takes the wrong one
// shows. Expected strings throughout the tests depend on these values.
Values BaseValues() {
  Values v;
  v.text[0] = Fixed("62-001-234", 30);
  v.text[2] = Fixed("First National", 50);
  v.text[11] = Fixed("SAMPLE LTD", 60);
  v.text[30] = "000042";
  v.session_date = Date{20200611};
  v.today = Date{20200611};
  v.processing_date = Date{20200612};
  v.bank_decimals = 2;
  v.next_sequence = 7;
  return v;
}

// Overwrites only what changes from payment to payment and leaves the rest of the values standing.
// The amount keeps its sign.
void LoadPayment(Values* v, const Payment& p, int entry) {
  v->text[37] = Fixed(p.name, 60);
  v->text[38] = Fixed(p.account, 30);
  v->text[41] = Fixed(p.branch, 20);
  v->text[22] = Fixed(p.reference, 12);
  char number[16];
  // The remainder keeps the number at five digits: entry 7 gives "00007", entry 100001 gives
  // "00001".
  std::snprintf(number, sizeof number, "%05d", entry % 100000);
  v->text[31] = number;
  v->entry_total = Amount(p.amount);
}

// Renders a whole file as the writer does (header at the first entry, a
// detail group per entry, the trailer), through the host's text file, and
// finishes it.
std::string RenderFile(const Format& format, std::vector<Payment> payments,
                       Values v = BaseValues()) {
  host::testing::TempDir dir("qm-eft");
  const std::string path = (dir.path() / "out.txt").string();
  files::TextFile file;
  // The kind is fixed when the file is created: format type 2 opens it as CSV, the other types as
  // continuous text.
  EXPECT_EQ(file.Create(path, format.header.format_type == 2 ? files::TextKind::kCsv
                                                             : files::TextKind::kContinuous),
            0);
  FileSink sink(&file);
  State st;
  // The state holds the bank account in two forms: the raw one with its dashes, and the digits
  // 62001234, the number that the hash of kind four counts in.
  st.raw_bank_account = v.text[0];
  st.bank_account = Fixed("62001234", 30);
  TotalsReset(st);
  st.header_pending = true;
  Hooks hooks;
  // The context must see later changes of `v` and `st`: the totals, each payment and the switch to
  // the trailer are all filled in after this line.
  Context c{format.header, v, st, sink, hooks};
  Decimal credit;
  // Payments are negative, so their absolute values are added: -1234.50 and -20 give 1254.50. This
  // needs a pass of its own before rendering, so that the batch total and count are already known
  // when the header is written.
  for (const Payment& p : payments) {
    Decimal sum;
    EXPECT_EQ(credit.Add(Amount(p.amount).Abs(), &sum), 0);
    credit = sum;
  }
  v.batch_credit = credit;
  v.entry_count = static_cast<std::int32_t>(payments.size());
  int entry = 0;
  for (const Payment& p : payments) {
    // Entries count from 1. The payment has to be loaded before EntryRecords, which reads it
    // through the context.
    LoadPayment(&v, p, ++entry);
    EXPECT_EQ(EntryRecords(c, format, host::core::Time{13450700}), 0);
  }
  // The trailer is one more EntryRecords call, after the last payment and with the detail switched
  // off. `v` still holds the last payment's values then.
  st.detail = false;
  st.trailer = true;
  EXPECT_EQ(EntryRecords(c, format, host::core::Time{13450700}), 0);
  EXPECT_EQ(file.Close(), 0);
  // FinishFile gets the path and not the open file, so the file is closed first. The content is
  // read only afterwards and so includes whatever finishing changes.
  EXPECT_EQ(FinishFile(path, format.header, st.file_total), 0);
  std::string content;
  EXPECT_TRUE(files::ReadAll(path, &content));
  return content;
}

// Compares byte for byte, or with the update switch writes the golden file and returns without
// comparing, so such a run proves nothing about the content. A golden file that can't be read ends
// this function only; the calling test goes on.
void ExpectGolden(const std::string& name, const std::string& content) {
  const std::string path = std::string(QM_POSTING_GOLDEN) + "/" + name;
  const char* update = std::getenv("QM_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    // Binary mode keeps the CR LF record ends exactly as rendered.
    std::ofstream(path, std::ios::binary) << content;
    return;
  }
  std::string golden;
  ASSERT_TRUE(files::ReadAll(path, &golden)) << path;
  EXPECT_EQ(content, golden) << name;
}

// The names carry a comma and double quotes, which matter to the CSV and delimited formats. One
// account starts with zeros that must not get lost, and one amount has no decimals.
const std::vector<Payment> kPayments = {
    {"Acme Supplies, Inc.", "12345678", "-1234.50", "CHQ1"},
    {"Zed \"Z\" Traders", "009876543210", "-20", "CHQ2"},
};

// Covers the three record groups in fixed columns. Amount form 7 writes no decimal point: in
// length 11, 1234.5 becomes 00000123450.
Format FixedWidth() {
  Format f;
  f.header.format_type = 0;
  f.header.amount_form = 7;
  f.header.date_mask = "YYYYMMDD";
  FormatLine own = Line('H', 10, 35, 3);
  own.own_text = "HDR";
  f.lines = {own,
             Line('H', 20, 30, 6),
             Line('H', 30, 52, 8),
             Line('H', 40, 22, 0),  // length 0: the item's maximum in blanks
             Line('D', 10, 37, 10),
             Line('D', 20, 38, 35),  // longer than the item: padded
             Line('D', 30, 24, 11),
             Line('D', 40, 31, 5),
             Line('T', 10, 34, 4, 4),
             Line('T', 20, 32, 12)};
  return f;
}

// The argument is the header's delimiter number, not a character. The append flag on items 38 and
// 41 joins them with item 22 into one field, so the first payment gives 12345678-250655/CHQ1 with
// no delimiter inside.
Format Delimited(std::int16_t delimiter) {
  Format f;
  f.header.format_type = 1;
  f.header.delimiter = delimiter;
  f.header.amount_form = 0;
  f.header.date_mask = "DD-MMM-YY";
  f.lines = {Line('H', 10, 2, 50),
             Line('H', 20, 53, 9),
             Line('D', 10, 37, 60),
             Line('D', 20, 38, 30, 0, 1, 4),  // chain: account "-" branch "/" reference
             Line('D', 30, 41, 20, 0, 1, 5),
             Line('D', 40, 22, 12),
             Line('D', 50, 24, 15),
             Line('T', 10, 34, 6, 0),
             Line('T', 20, 32, 15)};
  return f;
}

TEST(EftGolden, FixedWidth) { ExpectGolden("eft_fixed.txt", RenderFile(FixedWidth(), kPayments)); }

TEST(EftGolden, FixedWidthWithoutTheLastRecordEnd) {
  Format f = FixedWidth();
  // Value 3 drops the CR LF of the last record and nothing else: putting it back must give exactly
  // the file rendered without this setting.
  f.header.close_file = 3;
  const std::string content = RenderFile(f, kPayments);
  ExpectGolden("eft_fixed_close3.txt", content);
  EXPECT_NE(content.substr(content.size() - 2), "\r\n");
  EXPECT_EQ(content + "\r\n", RenderFile(FixedWidth(), kPayments));
}

// The three files share lines and payments and differ only in the delimiter number: 3 is a bar, 2
// the literal text "[tab]" and 5 a real tab character.
TEST(EftGolden, DelimitedByBarTabTextAndTab) {
  ExpectGolden("eft_delimited_bar.txt", RenderFile(Delimited(3), kPayments));
  ExpectGolden("eft_delimited_tabtext.txt", RenderFile(Delimited(2), kPayments));
  ExpectGolden("eft_delimited_tab.txt", RenderFile(Delimited(5), kPayments));
}

TEST(EftGolden, CsvKind) {
  Format f = Delimited(0);
  f.header.format_type = 2;
  ExpectGolden("eft_csv.txt", RenderFile(f, kPayments));
}

// ---- Single lines ----

struct LineCase {
  std::string what;
  FormatHeader header;
  FormatLine line;
  std::string expected;
};

// The values come in as a copy, so nothing a line changes in them reaches the next call. The state
// comes by pointer, so a caller can let it carry over from one line to the next.
std::string RenderLine(const FormatHeader& header, const FormatLine& line, Values v, State* st) {
  StringSink sink;
  Hooks hooks;
  Context c{header, v, *st, sink, hooks};
  EXPECT_EQ(FieldWrite(c, line), 0);
  return sink.out;
}

TEST(EftLine, DatesAmountsNumbersAndTheCitiRule) {
  FormatHeader fixed;
  FormatHeader delimited;
  delimited.format_type = 1;
  FormatHeader amounts7;
  amounts7.amount_form = 7;
  FormatHeader citi;
  citi.citi = 1;
  // Puts the date mask on the line itself; the headers used with it have none set here.
  auto dated = [](const char* mask, int length) {
    FormatLine l = Line('D', 1, 52, static_cast<std::int16_t>(length));
    l.date_mask = mask;
    return l;
  };
  // The two variants are copied from `v` after its changes, so each differs from it in a single
  // value: a 15-digit account, or account type 0.
  Values v = BaseValues();
  v.entry_total = Amount("-1234.5");
  v.account_type = 5;
  v.text[38] = Fixed("12345678", 30);
  Values v15 = v;
  v15.text[38] = Fixed("123456789012345", 30);
  Values v0 = v;
  v0.account_type = 0;
  struct Case {
    std::string what;
    const FormatHeader* header;
    FormatLine line;
    const Values* values;
    std::string expected;
  } cases[] = {
      {"DD-MMM-YY", &delimited, dated("DD-MMM-YY", 9), &v, "11-JUN-20"},
      {"YYYYMMDD", &delimited, dated("YYYYMMDD", 8), &v, "20200611"},
      {"three Y write four digits", &delimited, dated("DDMMYYY", 9), &v, "11062020"},
      {"1234.5 form 7 length 11", &amounts7, Line('D', 1, 24, 11), &v, "00000123450"},
      {"short 5 in two", &fixed, Line('D', 1, 42, 2), &v, "5 "},
      {"short 0 in two", &fixed, Line('D', 1, 42, 2), &v0, "  "},
      {"short 5 in two, format 4", &fixed, Line('D', 1, 42, 2, 4), &v, "05"},
      {"short 5 in two, format 7 adds one", &fixed, Line('D', 1, 42, 2, 7), &v, "06"},
      {"citi 8 digits to 11", &citi, Line('D', 1, 38, 30), &v, "00012345678"},
      {"citi 15 cut to 13", &citi, Line('D', 1, 38, 30), &v15, "1234567890123"},
      {"long right-aligned with blanks", &fixed, Line('D', 1, 69, 4), &v, "   7"},
      {"long delimited left-aligned", &delimited, Line('D', 1, 69, 4), &v, "7"},
      {"long with zeros", &fixed, Line('D', 1, 69, 4, 4), &v, "0007"},
      {"slice from offset 3", &fixed, Line('D', 1, 0, 4, 0, 0, 0, 3), &v, "001-"},
      {"keep digits", &fixed, Line('D', 1, 0, 12, 5), &v, "62001234    "},
      {"mask upper-cases", &fixed, Line('D', 1, 2, 14, 10), &v, "FIRST NATIONAL"},
  };
  for (const Case& c : cases) {
    State st;
    // Item 0 is rendered with the raw account set here, as in RenderFile. Offset 3 and length 4 of
    // "62-001-234" give "001-".
    st.raw_bank_account = c.values->text[0];
    EXPECT_EQ(RenderLine(*c.header, c.line, *c.values, &st), c.expected) << c.what;
  }
}

// Five lines make three fields, since the three address items are chained. Within the chain
// divider 2 is a blank and divider 4 a dash. The delimiter stands between fields, with none at the
// start or the end.
TEST(EftLine, DelimitersAndChains) {
  FormatHeader f;
  f.format_type = 1;
  Values v = BaseValues();
  v.text[45] = Fixed("1 Main St", 60);
  v.text[46] = Fixed("Suite 4", 60);
  v.text[47] = Fixed("Gaborone", 60);
  struct Case {
    std::int16_t delimiter;
    std::string expected;
  } cases[] = {{0, "000042,1 Main St Suite 4-Gaborone,First"},
               {1, "000042#1 Main St Suite 4-Gaborone#First"},
               {2, "000042[tab]1 Main St Suite 4-Gaborone[tab]First"},
               {3, "000042|1 Main St Suite 4-Gaborone|First"},
               {4, "000042;1 Main St Suite 4-Gaborone;First"},
               {5, "000042\t1 Main St Suite 4-Gaborone\tFirst"}};
  for (const Case& c : cases) {
    f.delimiter = c.delimiter;
    State st;
    StringSink sink;
    Hooks hooks;
    Context ctx{f, v, st, sink, hooks};
    // All five lines share one context and state, because whether a delimiter or a divider is due
    // depends on the line before. Length 5 cuts "First National" to "First".
    for (const FormatLine& l : {Line('D', 1, 30, 6), Line('D', 2, 45, 60, 0, 1, 2),
                                Line('D', 3, 46, 60, 0, 1, 4), Line('D', 4, 47, 60),
                                Line('D', 5, 2, 5)})
      EXPECT_EQ(FieldWrite(ctx, l), 0);
    EXPECT_EQ(sink.out, c.expected) << c.delimiter;
  }
}

TEST(EftLine, HsbcSequenceRunsFromOneToFiftyAndAgain) {
  FormatHeader f;
  f.bank_format = "HSBCSA";
  f.format_type = 1;
  Values v = BaseValues();
  v.text[15] = Fixed("", 50);
  std::string stored;
  Hooks hooks;
  // Receives each new number for storing; it must be the same text that goes into the file.
  hooks.store_sequence = [&](const std::string& s) {
    stored = s;
    return Status{0};
  };
  std::vector<std::string> seen;
  // State and sink are new in each round while the values and hooks stay, so the count can't live
  // in the state. Fifty-two rounds go two past the wrap: index 49 is "050", index 50 is "001"
  // again.
  for (int i = 0; i < 52; ++i) {
    State st;
    StringSink sink;
    Context c{f, v, st, sink, hooks};
    EXPECT_EQ(FieldWrite(c, Line('H', 1, 15, 3)), 0);
    EXPECT_EQ(stored, sink.out);
    seen.push_back(sink.out);
  }
  EXPECT_EQ(seen[0], "001");
  EXPECT_EQ(seen[49], "050");
  EXPECT_EQ(seen[50], "001");
  EXPECT_EQ(seen[51], "002");
}

TEST(EftLine, TheTwoFieldAccountRule) {
  FormatHeader f;
  struct Case {
    std::string account, first, second;
  } cases[] = {
      // Fits the short field: written there, the long one zeros.
      {"12345", "0000012345", "00000000000000000000"},
      // Too long for the short field: zeros there, the long one holds it.
      {"123456789012", "0000000000", "00000000123456789012"},
  };
  for (const Case& c : cases) {
    Values v = BaseValues();
    v.text[38] = Fixed(c.account, 30);
    State st;
    // The short field must be rendered first and both calls must get the same state, which is what
    // carries over from one to the other. Account 12345 fits in 10, so the 20 places of the second
    // field are zeros.
    EXPECT_EQ(RenderLine(f, Line('D', 1, 38, 10, 6), v, &st), c.first) << c.account;
    EXPECT_EQ(RenderLine(f, Line('D', 2, 38, 20, 6), v, &st), c.second) << c.account;
  }
}

// ---- Control totals ----

TEST(EftTotals, KindFiveSumsTheAccounts) {
  Format f;
  f.header.secure = 5;
  f.lines = {Line('D', 1, 38, 30), Line('T', 1, 62, 18)};
  // Accounts 12 and 30 add up to 42, which the trailer writes in 18 digits; the amounts play no
  // part in it.
  const std::string content = RenderFile(f, {{"A", "12", "-1", "R1"}, {"B", "30", "-2", "R2"}});
  EXPECT_NE(content.find("000000000000000042"), std::string::npos) << content;
}

TEST(EftTotals, KindSevenWithAZeroSeedIsTheDigitwiseSum) {
  Format f;
  f.header.secure = 7;
  f.lines = {Line('D', 1, 38, 30), Line('T', 1, 75, 32)};
  Values v = BaseValues();
  v.seed = std::string(32, '0');
  v.text[12] = Fixed("1234567899", 60);
  const std::string content = RenderFile(f, {{"A", "5555", "-9.99", "R1", "777"}}, v);
  // A: ten zeros, the account in 16, the branch in 6; B: the bank's
  // reference in 10 and 22 zeros; C: the amount in 10 and 22 zeros.
  const std::string a = std::string(10, '0') + "0000000000005555" + "000777";
  const std::string b = "1234567899" + std::string(22, '0');
  const std::string c = "0000000999" + std::string(22, '0');
  std::string sum;
  // Each column is added modulo 10 without a carry. In the first ten digits 1234567899 and
  // 0000000999 give 1234567788: 8 + 9 leaves 7 and the digit to its left is untouched.
  for (int i = 0; i < 32; ++i) sum += static_cast<char>('0' + (a[i] - '0' + b[i] - '0' + c[i] - '0') % 10);
  EXPECT_NE(content.find(sum), std::string::npos) << content << "\n" << sum;
}

TEST(EftTotals, KindSixAddsTheProductPerDetailLineAndWritesAtByte37) {
  Format f;
  f.header.secure = 6;
  // The header has to reach past the place where the hash is written: 15 digits from byte 37 end
  // at byte 52, inside these 60.
  FormatLine filler = Line('H', 1, 59, 60);
  f.lines = {filler, Line('D', 1, 38, 17), Line('D', 2, 38, 17), Line('D', 3, 38, 17),
             Line('T', 1, 59, 10)};
  Values v = BaseValues();
  v.text[15] = Fixed("1234", 50);
  v.text[16] = Fixed("567", 50);
  v.text[39] = Fixed("6320", 12);
  const std::string content = RenderFile(f, {{"A", "1234567", "-100.00", "R1", "250655"}}, v);
  // Header hash: A x B over OPTFIELD1, OPTFIELD2 and the account 62001234.
  // (item 1 is "62001234": two digits at 8 and one at 10 are past its end).
  const long long a = 2 * 12 + 3 * 56 + 4 * 62 + 5 * 12 + 6 * 0;
  // The digits go in pairs alternately to `a` and `b`: 12 and 34, 56 and 7, 62 and 00, 12 and 34.
  // The weighted sums are 500 and 566, so the header's part is 283000.
  const long long b = 9 * 34 + 8 * 7 + 7 * 0 + 6 * 34 + 5 * 0;
  // The entry: account 1234567 left-aligned, blanks to zeros in 17
  // (12345670000000000), amount 00000010000, code 24.
  const long long c1 = 1 * 63 + 2 * 25 + 3 * 12 + 4 * 56 + 5 * 0 + 6 * 0 + 7 * 0 + 8 * 2 +
                       9 * 0 + 8 * 0 + 7 * 0;
  const long long d1 = 9 * 20 + 8 * 0 + 7 * 34 + 6 * 70 + 5 * 0 + 4 * 0 + 3 * 4 + 2 * 0 +
                       1 * 10 + 2 * 0;
  char expected[32];
  // With `c1` 389 and `d1` 860 a detail line adds 334540. The entry has three of them, so the
  // result is 283000 + 1003620 = 1286620, written as 000000001286620.
  std::snprintf(expected, sizeof expected, "%015lld", a * b + 3 * c1 * d1);
  EXPECT_EQ(content.substr(37, 15), expected);
}

TEST(EftTotals, BlockCountAndKindFour) {
  // The pairs sit on the edges: the count steps up from 4 to 5 entries and from 14 to 15, and a
  // batch without entries still counts one block.
  for (auto [entries, blocks] : {std::pair{0, 1}, {4, 1}, {5, 2}, {14, 2}, {15, 3}})
    EXPECT_EQ(BlockCount(entries), blocks) << entries;
  Format f;
  f.header.secure = 4;
  f.lines = {Line('D', 1, 38, 30), Line('T', 1, 62, 16)};
  // hash 2: accounts 100 + 200 + the bank account 62001234; hash 1:
  // thousandths 1000 + 2000, then + TOTCREDIT 3000: 6000, read as 60.00;
  // 62001534 / 60 = 1033358.9, rounded half away from zero.
  const std::string content = RenderFile(f, {{"A", "100", "-1", "R1"}, {"B", "200", "-2", "R2"}});
  EXPECT_NE(content.find("0000000001033359"), std::string::npos) << content;
}

// ---- Statement descriptions ----

TEST(EftDescriptions, DefaultsSegmentsAndDividers) {
  DescriptionSources src;
  src.reference = "        1001";
  src.description = "Rent for June";
  src.misc_code = "LANDLORD";
  src.name = "Ms Landlord";
  src.batch = "000042";
  src.entry = "00003";
  DescriptionRecord bank;
  // A record is the number of segments, their codes, the dividers and the divider texts. Here code
  // 0 is the reference without its leading blanks, divider 3 a slash and code 4 the batch:
  // 1001/000042.
  bank.my = {2, {0, 4, 0}, {3, 0}, {}};
  bank.beneficiary = {1, {3, 0, 0}, {}, {}};
  State st;
  // No payee settings, blank EFTDESC: both bank-level defaults.
  StatementDescriptions(bank, nullptr, "   ", src, &st);
  EXPECT_EQ(st.my_description, "1001/000042");
  EXPECT_EQ(st.beneficiary_description, "Ms Landlord");
  // No payee settings, an EFTDESC: the beneficiary takes it.
  StatementDescriptions(bank, nullptr, "Thank you", src, &st);
  EXPECT_EQ(st.beneficiary_description, "Thank you");
  // Three segments with dividers 2 and 6; a code outside the list adds
  // only its divider.
  DescriptionRecord payee;
  // Divider 6 takes its text from the last list, at its own position, hence "#" from the second
  // place. The numbers aren't those of a format line: here 2 is a dash, there it is a blank.
  payee.my = {3, {1, 2, 6}, {2, 6}, {"", "#"}};
  // The beneficiary has its own code list: 4 is the first own text, trimmed, where `my` has the
  // batch, and 6 is batch and entry together. Code 99 adds nothing, so "*" and "/" end up side by
  // side.
  payee.beneficiary = {3, {4, 99, 6}, {1, 3}, {}};
  payee.own_texts = {"  Own text  ", "", ""};
  src.bank_options[0] = "Option one    ";
  StatementDescriptions(bank, &payee, "Thank you", src, &st);
  EXPECT_EQ(st.my_description, "Rent for June-LANDLORD#Option one");
  EXPECT_EQ(st.beneficiary_description, "Own text*/00004200003");
}

// ---- The file ----

TEST(EftFile, NamesAndFolders) {
  NameParts p;
  p.bank_code = "FNB01";
  p.batch_id = "000042";
  p.extension = "TXT";
  // The bank code is followed by the batch number without its leading zeros, 000042 becoming 42,
  // and then by the extension.
  EXPECT_EQ(FileName(p), "YPFNB0142.TXT");
  // The last literal is split because `b` is a hex digit and would otherwise be read as part of
  // the escape.
  for (const char* bad : {"../x", "a/b", "a\\b", ".", "..", "", "a\x1a" "b"})
    EXPECT_FALSE(PlainFileName(bad)) << bad;
  EXPECT_TRUE(PlainFileName("YPFNB0142.TXT"));
  std::string resolved;
  EXPECT_FALSE(ResolveFolder("   ", &resolved));
  EXPECT_FALSE(ResolveFolder("C:\\EFT", &resolved));
  host::testing::TempDir dir("qm-eft");
  EXPECT_TRUE(ResolveFolder(dir.path().string(), &resolved));
  ::unsetenv("QM_EFT_WEB_FOLDER");
  // With the variable unset no folder counts as inside the web folder. The unset lasts for the
  // rest of the test process.
  EXPECT_FALSE(InsideWebFolder(dir.path().string()));
}

// The keys are 20, 4 and 131 bytes long. The last is longer than the 64-byte block of SHA-256 and
// so covers the branch that hashes the key first.
TEST(EftFile, Rfc4231Vectors) {
  struct Case {
    std::string key, data, mac;
  } cases[] = {
      {std::string(20, '\x0b'), "Hi There",
       "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"Jefe", "what do ya want for nothing?",
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
  };
  for (const Case& c : cases) {
    std::string hex;
    ASSERT_TRUE(HmacSha256Hex(c.key, c.data, &hex));
    EXPECT_EQ(hex, c.mac);
  }
}

TEST(EftFile, AByte26InATextStaysAndSecureThreeEndsInABlank) {
  Format f;
  // The text of five bytes is filled with seven blanks to 12. Without 'H' lines the file starts
  // straight with the detail, yet an empty record still follows it.
  f.lines = {Line('D', 1, 37, 12)};
  const std::vector<Payment> payee = {{"Ab\x1a" "cd", "1", "-1", "R"}};
  EXPECT_EQ(RenderFile(f, payee), std::string("Ab\x1a" "cd       \r\n\r\n"));
  // In a signed file the single blank takes the place of that empty record, and the trailer line
  // added below leaves no trace.
  f.header.secure = 3;
  f.lines.push_back(Line('T', 1, 62, 18));  // never written in a signed file
  EXPECT_EQ(RenderFile(f, payee), std::string("Ab\x1a" "cd       \r\n "));
}

}  // namespace
}  // namespace qm::posting::eft
