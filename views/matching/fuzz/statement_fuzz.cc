// A fuzz target of the statement readers: one file kind a program (the
// generic format QM_FUZZ_FORMAT of the catalogue with its rows). The input's
// last bytes may change the format and its rows (any position, rule or
// scale a row can hold); the rest is the statement file. Seeds are the
// sample files, whose last byte (a line end) leaves the format as it is.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <vector>

#include "views/matching/statement_files/statement_catalogue.h"
#include "views/matching/statement_files/statement_reader.h"

namespace {

using namespace qm::matching::statements;

struct Base {
  StatementFormat format;
  std::vector<RecordTypeRow> rows;
};

// Parsed once per process, on the first input, and shared read-only after that. A catalogue that
// cannot be read or lacks the format traps, since fuzzing an empty format would look like success.
const Base& Loaded() {
  static const Base base = [] {
    std::ifstream in(QM_STATEMENT_CATALOGUE_SOURCE);
    std::ostringstream text;
    text << in.rdbuf();
    StatementCatalogue catalogue;
    std::string error;
    Base b;
    if (!StatementCatalogueParse(text.str(), &catalogue, &error) ||
        !CatalogueFormatRows(catalogue, QM_FUZZ_FORMAT, &b.format, &b.rows))
      __builtin_trap();
    return b;
  }();
  return base;
}

// Collects the addresses of the format's number fields, so one random index can reach any of them.
// The pointers lead into f and hold only as long as it stays in place.
std::vector<std::int16_t*> Numbers(StatementFormat& f) {
  std::vector<std::int16_t*> v = {&f.format, &f.hdrstoskip, &f.swrectypes, &f.offimprecs,
                                  &f.fmtamount, &f.formatref, &f.formattran, &f.lentrimtrn,
                                  &f.lentrimref, &f.bankno};
  for (Position* p : {&f.date, &f.amountd, &f.amountc, &f.ref, &f.desc, &f.desc1, &f.desc2,
                      &f.trans, &f.stmtno, &f.sign, &f.bankacctpos, &f.stmyear}) {
    v.push_back(&p->offset);
    v.push_back(&p->length);
  }
  return v;
}

std::vector<std::int16_t*> Numbers(RecordTypeRow& r) {
  std::vector<std::int16_t*> v = {&r.imprules, &r.formatref};
  for (Position* p : {&r.skip, &r.ref, &r.desc, &r.desc1, &r.desc2, &r.trans, &r.midref,
                      &r.middesc, &r.middsc1, &r.middsc2, &r.date, &r.amountd, &r.amountc,
                      &r.stmtno, &r.sign, &r.bankacctpos}) {
    v.push_back(&p->offset);
    v.push_back(&p->length);
  }
  return v;
}

}  // namespace

// FuzzedDataProvider takes numbers and flags from the end of the input and the remaining string
// from its front, so the settings sit behind the file's text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  // Copies, so changes made for one input do not carry over to the next and a failing input fails
  // again by itself.
  StatementFormat format = Loaded().format;
  std::vector<RecordTypeRow> rows = Loaded().rows;
  // The flag is the low bit of the last byte. A line feed is 10, an even number, so a file ending
  // in one is read with the catalogue's format.
  if (in.ConsumeBool()) {
    static const char* kMasks[] = {"DD/MM/YYYY", "YYYY/MM/DD", "YYYYMMDD", "MM/DD/YYYY",
                                   "YYMMDD", "DD-MMM-YYYY", "YYYYDDD", "////", "", "DMY"};
    static const char* kTexts[] = {"", "N/A", "16", "88", "<STMTTRN>", ":61:", "T", "H", "ZZZZZZZZZZZZZZZZZZZZ"};
    // The bounds are the last indexes of the two lists, ten masks and nine texts, and must follow
    // when a list grows.
    format.fmtdate = kMasks[in.ConsumeIntegralInRange<int>(0, 9)];
    format.trnrectype = kTexts[in.ConsumeIntegralInRange<int>(0, 8)];
    format.swchkdate = in.ConsumeBool();
    format.swamtsign = in.ConsumeBool();
    format.starttran[0] = kTexts[in.ConsumeIntegralInRange<int>(0, 8)];
    format.endtran[0] = kTexts[in.ConsumeIntegralInRange<int>(0, 8)];
    const auto numbers = Numbers(format);
    for (int n = in.ConsumeIntegralInRange<int>(0, 8); n > 0; --n)
      *numbers[in.ConsumeIntegralInRange<std::size_t>(0, numbers.size() - 1)] =
          in.ConsumeIntegral<std::int16_t>();
    // Added before the loop below collects pointers, because growing the vector may move its rows.
    if (in.ConsumeBool()) rows.push_back(RecordTypeRow{});
    for (RecordTypeRow& r : rows) {
      r.recordtype = kTexts[in.ConsumeIntegralInRange<int>(0, 8)];
      r.swnegamt = in.ConsumeBool();
      r.midreffrom = static_cast<char>(in.ConsumeIntegral<std::uint8_t>());
      const auto rn = Numbers(r);
      for (int n = in.ConsumeIntegralInRange<int>(0, 4); n > 0; --n)
        *rn[in.ConsumeIntegralInRange<std::size_t>(0, rn.size() - 1)] =
            in.ConsumeIntegral<std::int16_t>();
    }
  }
  // Has to stay the last draw, as it takes all that the settings left.
  const std::string file = in.ConsumeRemainingBytesAsString();
  BufferSource source(file);
  ReadOptions options;
  // A fixed date keeps the result dependent on the input alone. The variant comes from the input's
  // length and so uses up no bytes.
  options.session_date = host::core::Date{20240301};
  options.format79_variant = (size & 1) != 0;
  const ReadResult r = ReadStatement(source, format, rows, options);
  // What every read promises, whatever the input.
  if (!r.ok && (!r.lines.empty() || r.error.empty() || !r.notices.empty())) __builtin_trap();
  // Checked for successful reads too: the record shown stays within its limit and the line number
  // is not negative. A notice must name a real line, counted from 1.
  if (r.error_record.size() > kRecordShown || r.error_line < 0) __builtin_trap();
  for (const ReadNotice& n : r.notices)
    if (n.record.size() > kRecordShown || n.line <= 0) __builtin_trap();
  // The longest texts a line may carry: 60 characters for the reference and the description, 30
  // for the transaction code.
  for (const StatementLine& l : r.lines)
    if (l.reference.size() > 60 || l.transcode.size() > 30 || l.import_desc.size() > 60)
      __builtin_trap();
  return 0;
}
