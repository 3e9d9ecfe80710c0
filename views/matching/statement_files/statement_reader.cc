// The engine: one import run over a statement file, record by record, in
// the order of steps of docs/statement_files.md (record type, record filter,
// line fields, record-type rows, reference), for every kind.
#include "statement_reader.h"

#include <algorithm>

#include "host/core/text.h"
#include "reader_run.h"

namespace qm::matching::statements {
namespace detail {

using host::core::UpperCase1252;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// An empty text counts as blank, and so does one of blanks and zero bytes alone.
bool IsBlank(std::string_view s) { return host::core::TrimTrailingBlanksAndNuls(s).empty(); }
// Counts characters and does not measure a length: "AB  " gives 2, but "A B" gives 2 as well.
// Callers use the count as the length of a type, code or account, which holds for text without
// leading or inner blanks.
int NonBlankCount(std::string_view s) {
  return static_cast<int>(std::count_if(s.begin(), s.end(), [](char c) { return c != ' ' && c != '\0'; }));
}
std::string Padded(std::string_view s, int n) { return host::core::Fixed(s, std::max(n, 0)); }
// Positions past the end of either text compare as blanks, so "ab" equals "AB  " over 4
// characters. With n of 0 or less nothing is compared and the result is 0 (equal), so callers for
// whom an empty test must not match check the length first.
int CompareNoCase(std::string_view a, std::string_view b, int n) {
  for (int i = 0; i < n; ++i) {
    const auto ca = UpperCase1252(static_cast<std::uint8_t>(i < static_cast<int>(a.size()) ? a[i] : ' '));
    const auto cb = UpperCase1252(static_cast<std::uint8_t>(i < static_cast<int>(b.size()) ? b[i] : ' '));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return 0;
}
// Unlike CompareNoCase alone, a prefix longer than the text does not match, even if the excess is
// blanks. An empty prefix matches any text.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return prefix.size() <= text.size() &&
         CompareNoCase(text, prefix, static_cast<int>(prefix.size())) == 0;
}
std::size_t FindNoCase(std::string_view text, std::string_view what) {
  // An empty search text is never found, the opposite of std::string::find, so a blank value in a
  // row cannot match everything.
  if (what.empty() || what.size() > text.size()) return std::string::npos;
  for (std::size_t i = 0; i + what.size() <= text.size(); ++i)
    if (CompareNoCase(text.substr(i), what, static_cast<int>(what.size())) == 0) return i;
  return std::string::npos;
}
// Blanks and zeros are dropped in any mixture: " 00 120" gives "120". A text of zeros alone gives
// an empty string.
std::string StripLeadingZeros(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '0')) ++i;
  return std::string(s.substr(i));
}

std::string ShownRecord(std::string_view text) {
  // One character more than the limit is taken, so that the size after trimming tells whether
  // anything was cut. 80 characters followed by blanks are shown whole; 81 characters become the
  // first 77 and "...", 80 in all.
  std::string out(host::core::TrimmedTrailingBlanksAndNuls(text.substr(0, kRecordShown + 1)));
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  if (out.size() > kRecordShown) {
    out.resize(kRecordShown - 3);
    out += "...";
  }
  return out;
}

namespace {

// Record types are compared exactly, over the record-type length (blank
// beyond a text's end).
bool SameType(std::string_view a, std::string_view b, int n) {
  // With n of 0 the answer is true, so a caller must look at a type length of 0 before it relies
  // on a match; Process does so through its next flag.
  for (int i = 0; i < n; ++i) {
    const char ca = i < static_cast<int>(a.size()) ? a[i] : ' ';
    const char cb = i < static_cast<int>(b.size()) ? b[i] : ' ';
    if (ca != cb) return false;
  }
  return true;
}

}  // namespace

// fmt is the run's own copy: ReadStatement, Process and FilterSkips change it while the caller's
// format stays as it was.
Run::Run(ByteSource& source, const StatementFormat& format, const std::vector<RecordTypeRow>& r,
         const ReadOptions& o, LineSink line_sink)
    : fmt(format), rows(r), options(o), scanner(source, o.size_limit),
      structure(MakeStructureCheck(format.Kind())), sink(std::move(line_sink)) {}
Run::~Run() = default;

std::string Run::RecordText() const {
  if (!Delimited()) return line;
  std::string text;
  // A delimited record is put together again from its fields, with commas between them. The loop
  // ends once the text is longer than kRecordShown, as ShownRecord shows no more than that.
  for (int i = 0; i < field_count && i <= kMaxFieldIndex && text.size() <= kRecordShown; ++i) {
    if (i > 0) text += ',';
    text += fields[i];
  }
  return text;
}

void Run::Refuse(std::string reason) { RefuseAt(std::move(reason), record_line, RecordText()); }

// A non-empty error is what ends the loop in Process. A later call replaces the reason, line and
// record of an earlier one, so code that has refused should return without going on.
void Run::RefuseAt(std::string reason, int line_number, std::string_view record) {
  error = std::move(reason);
  error_line = line_number;
  error_record = ShownRecord(record);
}

namespace {

// A report kept in `kept` while it holds fewer than kKeptReports, else in
// `spare` (so that the caller may still fill it in); `count` counts it.
ReadNotice& Report(std::vector<ReadNotice>* kept, int* count, ReadNotice* spare,
                   ReadNotice::Kind kind, std::string message, int line, std::string_view record) {
  // Counted before the limit is looked at, so the count goes on when reports are no longer kept.
  ++*count;
  // The reference returned holds only until the next report: a further one may move the vector's
  // elements or overwrite the spare. A caller that fills in more fields must do it at once.
  ReadNotice& n = kept->size() < kKeptReports ? kept->emplace_back() : (*spare = {});
  n.kind = kind;
  n.line = line;
  n.record = ShownRecord(record);
  n.message = std::move(message);
  return n;
}

}  // namespace

ReadNotice& Run::Note(ReadNotice::Kind kind, std::string message) {
  return Report(&notices, &notice_count, &spare_report, kind, std::move(message), record_line,
                RecordText());
}

void Run::RefuseLine(std::string reason) { RefuseLineAt(std::move(reason), record_line, RecordText()); }

void Run::RefuseLineAt(std::string reason, int line_number, std::string_view record) {
  // Only the first reason of a line is reported, so a line with both a bad date and a bad amount
  // counts once. ClearLine takes the mark away for the next line.
  if (line_refused) return;
  line_refused = true;
  Report(&refused_lines, &refused_count, &spare_report, ReadNotice::Kind::kUnreadableLine,
         std::move(reason), line_number, record);
}

bool Run::FormatIs(std::initializer_list<int> numbers) const {
  return std::find(numbers.begin(), numbers.end(), fmt.bankno) != numbers.end();
}

// The characters of the record at a position, without the blanks that
// pad them to the length; and the length they are padded to.
std::string_view Run::TakeView(int offset, int length, int* padded) const {
  *padded = 0;
  // A negative offset or a length of 0 or less gives an empty text that is not padded either, so
  // Take returns an empty string for it.
  if (offset < 0 || length <= 0) return {};
  std::string_view text;
  // For a delimited file the offset is the index of a field, counted from 0; otherwise it is a
  // column of the line, also from 0.
  if (Delimited()) {
    if (offset > kMaxFieldIndex) return {};
    *padded = std::min(length, kMaxField);
    text = fields[offset];
  } else {
    if (offset >= kMaxLine) return {};
    *padded = std::min(length, kMaxLine - offset);
    // The view is made first because substr on the std::string itself would return a temporary,
    // and the view kept of it would dangle. The result points into line or fields and holds only
    // until the next record is read.
    const std::string_view l = line;
    text = offset < static_cast<int>(l.size()) ? l.substr(offset) : std::string_view();
  }
  return text.substr(0, *padded);
}

// Within the limits of TakeView the result has the full length asked for, however short the record
// is: from the line "ABCDE", offset 3 and length 4 give "DE  ". Comparisons over a fixed length
// rely on this.
std::string Run::Take(int offset, int length) const {
  int padded = 0;
  const std::string_view text = TakeView(offset, length, &padded);
  return Padded(text, padded);
}

// Only trailing blanks and zero bytes go; leading blanks stay. The text is then cut to kFieldKept.
std::string Run::TakeTrimmed(int offset, int length) const {
  int padded = 0;
  std::string_view t = TakeView(offset, length, &padded);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\0')) t.remove_suffix(1);
  return std::string(t.substr(0, kFieldKept));
}

// row holds what the last applied row left. It is emptied for each record, so that a record to
// which no row applies does not build its reference from another record's positions.
void Run::ResetRowPositions() {
  row.formatref = 0;
  row.midref = row.ref = row.desc = row.middesc = row.desc1 = row.middsc1 = {};
  row.desc2.length = 0;
  row.middsc2 = {};
  row.midreffrom = row.midrefto = ' ';
}

// The date, sign_text and account_text are not cleared: a line whose record gives none of them
// goes on with the values read before. WriteLine calls this on each of its ways out.
void Run::ClearLine() {
  reference.clear();
  transcode.clear();
  ref_result.clear();
  raw_ref.clear();
  desc.clear();
  desc1.clear();
  desc2.clear();
  stmtno = 0;
  // A line's own description and amount never carry over to the next line.
  import_desc.clear();
  amount = host::core::Decimal(0, kAmountDecimals);
  // kNone means that no amount was looked at since the last line, as distinct from kUnreadable,
  // which refuses the line in WriteLine.
  amount_state = AmountState::kNone;
  line_refused = false;
}

// Compares the whole type, case included, apart from trailing blanks and zero bytes. It is not
// limited to type_len, so a row for "1" does not answer for "16".
bool Run::HasRowForType(std::string_view type) const {
  const std::string_view t = host::core::TrimTrailingBlanksAndNuls(type);
  return std::any_of(rows.begin(), rows.end(),
                     [&](const RecordTypeRow& r) { return host::core::TrimTrailingBlanksAndNuls(r.recordtype) == t; });
}

// False means the end of the file as well as a failure of the scanner; Process tells them apart
// afterwards by scanner.Failed().
bool Run::ReadRecord() {
  ResetRowPositions();
  mt940_line = {};
  scanner.ClearLineEnded();
  if (Delimited()) {
    std::string field;
    bool got = scanner.ReadField(&field, true);
    // At the end of the file the fields and line keep the last record's
    // (its structure check may name it).
    if (!scanner.Failed().empty() || !got) return false;
    record_line = scanner.RecordLine();
    // Without this a record with fewer fields than the one before would still show the earlier
    // record's last fields.
    for (auto& f : fields) f.clear();
    int index = 0, count = 0;
    for (;;) {
      fields[index].swap(field);
      ++count;
      // The index stays at the last slot once it is reached, so each field beyond it replaces the
      // one stored there. count goes on, but field_count is held to the number of slots.
      if (index < kMaxFieldIndex) ++index;
      field_count = std::min(count, kMaxFieldIndex + 1);
      if (scanner.LineEnded()) return true;
      got = scanner.ReadField(&field, false);
      if (!scanner.Failed().empty()) return false;
      if (!got) break;
    }
    // At the end of the file a record of one field is not a record.
    return count >= 2;
  }
  scanner.ReadLine(&line, ofx_line_mode);
  record_line = scanner.RecordLine();
  return scanner.Failed().empty() && !scanner.AtEnd();
}

// Closes the transaction before this record, if one is pending, and so has to run before any field
// of the new record is read. It returns false only when it has refused the file; a record to be
// passed over returns true with type_len 0.
bool Run::RecordTypeStep() {
  // OFX tags differ in length, so the full kTypeSize is taken for them. For the other kinds the
  // format's own record type gives the length: "16" gives 2, ":61:" gives 4.
  type_len = Is(FileKind::kOfx) ? kTypeSize : std::min(NonBlankCount(fmt.trnrectype), kTypeSize);
  cur_type = Take(fmt.offimprecs, type_len);
  if (Is(FileKind::kOfx) && !ofx::FindTag(*this)) type_len = 0;
  if (type_len == 0) return true;
  if (Is(FileKind::kMt940) && cur_type[0] != ':') {
    type_len = 0;  // a text line continuing ":86:" is passed over
    return true;
  }
  // Without a row for the continuation type Process writes each line as soon as its record is
  // read, so there is nothing to close here.
  if (!has_continuation) return true;
  // A continuation record belongs to the pending transaction and must not close it. In a run of
  // transaction, continuation, transaction it is the third record that writes the first line.
  if (Is(FileKind::kBai2) && SameType(cur_type, bai2::kContinuation, 2)) return true;
  if (Is(FileKind::kMt940) && SameType(cur_type, ":86:", 4)) return true;
  if (Is(FileKind::kOfx)) {
    // In OFX only the closing tag ends a transaction; the other tags add to it.
    if (host::core::TrimmedTrailingBlanksAndNuls(cur_type) != "</STMTTRN>") return true;
    // Set here even if no record before made the transaction pending, so that a block without an
    // amount reaches the check below and is refused.
    pending = true;
  }
  if (!pending) return true;
  if (Is(FileKind::kOfx)) {
    if (amount_state != AmountState::kRead) {
      // The amount's own record when it did not read, else this one.
      const std::string reason = "An OFX transaction (<STMTTRN>) has no amount that reads.";
      if (amount_state == AmountState::kUnreadable)
        RefuseAt(reason, amount_line, amount_record);
      else
        Refuse(reason);
      return false;
    }
    ofx::ComposeReference(*this);
  }
  WriteLine();
  prev_type = fmt.trnrectype.substr(0, type_len);
  return true;
}

// Returns true for a record to be passed over. The order matters: the code is read first because
// the rows that skip by code compare it.
bool Run::FilterSkips() {
  // If no test applied to a record, filter_active stays false and later records return here at
  // once. This happens only for a single layout with no skip rows, account or date check, since
  // the other kinds set it again each time.
  if (!filter_active) return false;
  filter_active = false;
  if (!rows.empty()) {
    // For BAI2 and MT940 the code is read only from the transaction record itself; another record
    // type would overwrite the pending transaction's code with unrelated text.
    const bool takes_code = !(Is(FileKind::kBai2) && !SameType(cur_type, "16", 2)) &&
                            !(Is(FileKind::kMt940) && !SameType(cur_type, ":61:", 4));
    if (takes_code) ReadCode(fmt.trans, fmt.lentrimtrn);
    for (const RecordTypeRow& r : rows) {
      if (r.imprules == static_cast<std::int16_t>(RowRule::kSkipByValue)) {
        filter_active = true;
        // A row without a window tests nothing (it would skip every record).
        if (r.skip.Present() &&
            CompareNoCase(Take(r.skip.offset, r.skip.length), r.skipvalue, r.skip.length) == 0)
          return true;
      } else if (r.imprules == static_cast<std::int16_t>(RowRule::kSkipByCode)) {
        filter_active = true;
        // The comparison is no longer than the format's code: a row with "NTRF" and a code length
        // of 3 is compared as "NTR". A blank row code gives 0 and is passed over, as it would
        // match every record.
        const int n = std::min(NonBlankCount(r.transcode), static_cast<int>(fmt.trans.length));
        if (n > 0 && CompareNoCase(transcode, r.transcode, n) == 0) return true;
      }
    }
  }
  if (Kind() != FileKind::kSingleLayout) {
    filter_active = true;
    // An OFX type is compared over the length of the tag just found; for the other kinds the
    // format's record type gives the length again.
    type_len = Is(FileKind::kOfx)
                   ? static_cast<int>(host::core::TrimmedTrailingBlanksAndNuls(cur_type).size())
                   : std::min(NonBlankCount(fmt.trnrectype), kTypeSize);
    if (!SameType(cur_type, fmt.trnrectype, type_len) && !HasRowForType(cur_type)) return true;
    // A continuation without a pending transaction has no line to add to, for example after a
    // transaction that was itself skipped.
    if (Is(FileKind::kBai2) && SameType(cur_type, bai2::kContinuation, 2) && !pending) return true;
  }
  if (fmt.bankacctpos.Present() && !IsBlank(fmt.bankacct)) {
    filter_active = true;
    const int n = fmt.bankacctpos.length;
    // Both sides are padded, so an account "123" at a position of length 6 is compared as "123
    // ".
    if (Padded(fmt.bankacct, std::min(n, kMaxField)) != Take(fmt.bankacctpos.offset, n)) return true;
  }
  if (fmt.swchkdate && fmt.date.Present()) {
    filter_active = true;
    if (fmt.date.length > kTypeSize) fmt.date.length = kTypeSize;
    // A record whose date does not read is passed over here, before LineFields could refuse it as
    // a line. This is how the date check lets headings and totals between the lines go by.
    if (!ReadDate(Take(fmt.date.offset, fmt.date.length), fmt.date.length)) return true;
  }
  return false;
}

namespace {

// Reads an optional minus and the digits up to the first other character: "12A" gives 12, "-7"
// gives -7, and a text without leading digits gives 0.
std::int32_t ReadNumber(std::string_view text) {
  const std::string t = host::core::TrimmedBlanksAndTrailingNuls(text);
  std::int64_t v = 0;
  std::size_t i = 0;
  const bool negative = i < t.size() && t[i] == '-';
  if (negative) ++i;
  // The loop stops once the value reaches the 32-bit maximum, so the 64-bit value cannot overflow:
  // "9999999999" is read and then cut to 2147483647.
  for (; i < t.size() && IsDigit(t[i]) && v < 0x7fffffff; ++i) v = v * 10 + (t[i] - '0');
  v = std::min<std::int64_t>(v, 0x7fffffff);
  return static_cast<std::int32_t>(negative ? -v : v);
}

}  // namespace

void Run::LineFields() {
  if (fmt.date.Present()) {
    const int n = std::min<int>(fmt.date.length, kTypeSize);
    LineDate(Take(fmt.date.offset, n), n);
  }
  if (fmt.sign.Present()) sign_text = Take(fmt.sign.offset, std::min<int>(fmt.sign.length, kCodeSize));
  if (fmt.trans.Present())
    ReadCode(fmt.trans, fmt.lentrimtrn);
  else if (IsBlank(transcode))
    transcode = "OTHER";
  if (fmt.amountd.Present()) {
    ReadAmount(fmt.amountd, fmt.amountc);
    if (Is(FileKind::kMt940)) {
      // A short type gives the code only the characters it has.
      Position code = fmt.trans;
      if (mt940_line.placed && !mt940_line.full_type)
        code = {static_cast<std::int16_t>(mt940_line.code),
                static_cast<std::int16_t>(std::min<int>(fmt.trans.length, mt940_line.code_length))};
      ReadCode(code, fmt.lentrimtrn);
    }
  }
  // This refuses the whole file at once, whereas an unreadable amount of the other kinds refuses
  // the line in WriteLine and the read goes on. An amount that is absent counts here too.
  if (Is(FileKind::kMt940) && amount_state != AmountState::kRead) {
    Refuse("An MT940 transaction (:61:) has no amount that reads.");
    return;
  }
  if (fmt.stmtno.Present()) stmtno = ReadNumber(Take(fmt.stmtno.offset, fmt.stmtno.length));
}

void Run::ApplyRows() {
  // A BAI2 continuation keeps both flags of its transaction, so that ApplyRowPositions can see
  // that a code row has already given the reference and leave it alone.
  if (!(Is(FileKind::kBai2) && SameType(cur_type, bai2::kContinuation, 2))) {
    ref_done = false;
    ref_from_code = false;
  }
  applying_rows = true;
  // The default row is only remembered in the loop and applied after it, so its place among the
  // rows does not matter. If there are several, the last one counts.
  const RecordTypeRow* default_row = nullptr;
  bool stopped = false;
  const bool variant79 = FormatIs({79}) && options.format79_variant;
  for (const RecordTypeRow& stored : rows) {
    // Rows that cannot apply to this record are passed over unloaded.
    const auto rule = static_cast<RowRule>(stored.imprules);
    if (rule == RowRule::kSkipByValue || rule == RowRule::kSkipByCode) continue;
    if (rule == RowRule::kRecordTypePositions &&
        (Kind() == FileKind::kSingleLayout || !SameType(cur_type, stored.recordtype, type_len)))
      continue;
    // Worked on as a copy, since the positions are shifted and filled in below and the stored rows
    // serve the next record as well.
    row = stored;
    if (variant79 && row.ref.offset > 0) --row.ref.offset;
    if (row.imprules == static_cast<std::int16_t>(RowRule::kRecordTypePositions) &&
        Kind() != FileKind::kSingleLayout && SameType(cur_type, row.recordtype, type_len)) {
      // The first row for this record type ends the search; neither later rows nor the default row
      // are applied.
      ApplyRowPositions();
      stopped = true;
      break;
    }
    // A row without a reference position borrows the format's. ApplyValueRow therefore sees a
    // reference whenever the format has one, and then stops the rows.
    if (row.ref.offset == 0 && row.ref.length == 0) row.ref = fmt.ref;
    switch (static_cast<RowRule>(row.imprules)) {
      case RowRule::kCodeRow:
        ApplyCodeRow();
        break;
      case RowRule::kDefaultRow:
        default_row = &stored;
        break;
      case RowRule::kValueRow:
        ApplyValueRow(&stopped);
        break;
      case RowRule::kReferenceCodeRow:
        if (host::core::TrimmedTrailingBlanksAndNuls(row.transcode) == "N/A") ApplyReferenceCodeRow();
        break;
      default:
        break;
    }
    if (stopped) break;
    if (!error.empty()) return;
  }
  if (!stopped && default_row != nullptr) {
    RecordTypeRow def = *default_row;
    if (variant79) {
      if (def.ref.offset > 0) {
        --def.ref.offset;
        def.ref.length = kReferenceSize;
      }
      if (def.desc.offset > 0) def.desc = {};
    }
    ApplyDefaultRow(def);
  }
  applying_rows = false;
}

void Run::ApplyCodeRow() {
  if (Is(FileKind::kBai2) && !SameType(cur_type, bai2::kTransaction, 2)) return;
  // The row's code is a prefix: "NTR" takes the code "NTRF" too. A blank row code is an empty
  // prefix and takes any code.
  bool applies = fmt.trans.offset >= 0 && fmt.trans.length >= 1 &&
                 StartsWithNoCase(transcode, host::core::TrimmedTrailingBlanksAndNuls(row.transcode));
  // An "N/A" row serves as a fallback: it applies only while no earlier row has given a reference.
  if (!applies && !ref_done && host::core::TrimmedTrailingBlanksAndNuls(row.transcode) == "N/A")
    applies = true;
  if (!applies) return;
  ReadRowTexts();
  ref_done = ref_from_code = BuildReference();
}

// The format's own reference is tried first, and the texts of the row are read only if that gives
// nothing. row is set even when a reference is already there.
void Run::ApplyDefaultRow(RecordTypeRow def) {
  row = def;
  if (ref_done) return;
  if (fmt.ref.Present()) {
    // ReferenceByFormat runs with applying_rows false, the same state as when Process calls it
    // after the rows; the flag is put back for BuildReference.
    applying_rows = false;
    ReferenceByFormat();
    applying_rows = true;
    ref_done = !IsBlank(ref_result) && ref_result[0] != '\0';
  }
  if (!ref_done) {
    ReadRowTexts();
    ref_done = BuildReference();
  }
}

// The result tells whether the row matched. stop is set only when the row also brings a reference;
// otherwise the rows go on, and a later one can still replace the code.
bool Run::ApplyValueRow(bool* stop) {
  const std::string text = Take(row.skip.offset, row.skip.length);
  if (IsBlank(text) && IsBlank(transcode)) {
    transcode = "OTHER";
    return false;
  }
  const std::string value = host::core::TrimmedTrailingBlanksAndNuls(row.skipvalue);
  // An empty value is no test: it would match every record.
  if (value.empty() || FindNoCase(std::string_view(text).substr(0, kCodeSize), value) == std::string::npos)
    return false;
  transcode = host::core::TrimmedTrailingBlanksAndNuls(row.transcode);
  const bool has_reference = !transcode.empty() && (row.ref.offset != 0 || row.ref.length != 0);
  if (transcode.empty()) transcode = "OTHER";
  if (!has_reference) {
    if (row.swnegamt) amount = amount.Negate();
    return true;
  }
  ReadRowTexts();
  ref_done = BuildReference();
  if (row.swnegamt) amount = amount.Negate();
  RowDate(row.date);
  *stop = true;
  return true;
}

// A row's date: formats 5 and 39 keep it as the statement header's date
// (their line dates hold no year), the others read it as the line's.
void Run::RowDate(Position p) {
  if (!p.Present()) return;
  if (FormatIs({5, 39})) {
    header_date = Take(p.offset, p.length);
  } else {
    const int n = std::min<int>(p.length, kTypeSize);
    LineDate(Take(p.offset, n), n);
  }
}

// A line's date: one that does not read refuses the line, since no line is
// taken with a date the bank did not write.
void Run::LineDate(const std::string& text, int length) {
  if (ReadDate(text, length)) return;
  RefuseLine("The date \"" + ShownRecord(text) + "\" of the line does not read by the format.");
}

void Run::ApplyReferenceCodeRow() {
  const int len = std::min<int>(row.ref.length, kCodeSize);
  const int midlen = std::min<int>(row.midref.length, kCodeSize);
  std::string t = TakeTrimmed(row.ref.offset, len);
  if (row.midref.offset >= 0 && midlen >= 1)
    t = row.midref.offset < static_cast<int>(t.size()) ? t.substr(row.midref.offset, midlen) : "";
  const auto blank = [](char c) { return c == ' ' || c == '\0'; };
  // The start character takes precedence: if it is given, the end character is not looked at. From
  // "REF/NTRF" a start of '/' gives "NTRF", and an end of '/' alone gives "REF". A character that
  // is not found leaves the text whole.
  if (!blank(row.midreffrom)) {
    const std::size_t p = t.find(row.midreffrom);
    if (p != std::string::npos) t = t.substr(p + 1);
  } else if (!blank(row.midrefto)) {
    const std::size_t p = t.find(row.midrefto);
    if (p != std::string::npos) t = t.substr(0, p);
  }
  transcode = host::core::TrimmedBlanksAndTrailingNuls(t).substr(0, kCodeSize);
  if (transcode.empty()) transcode = "OTHER";
}

namespace {

// The sum is made as an int and held to the 16-bit range: 32760 shifted by 10 gives 32767, where a
// plain cast would give a negative offset.
std::int16_t Shifted(std::int16_t offset, int by) {
  return static_cast<std::int16_t>(std::clamp(offset + by, -32768, 32767));
}

}  // namespace

void Run::ApplyRowPositions() {
  RecordTypeRow& w = row;
  // The row's OFX positions are counted from the tag, so the tag's place in the line is added:
  // offset 8 with the tag at 4 reads from 12. Only the run's copy of the row is moved.
  if (Is(FileKind::kOfx) && ofx_tag_pos > 0)
    for (Position* p : {&w.sign, &w.stmtno, &w.trans, &w.amountd, &w.date, &w.ref, &w.bankacctpos,
                        &w.desc, &w.desc1})
      p->offset = Shifted(p->offset, ofx_tag_pos);
  if (w.sign.Present()) sign_text = Take(w.sign.offset, std::min<int>(w.sign.length, kCodeSize));
  if (w.stmtno.Present()) stmtno = ReadNumber(Take(w.stmtno.offset, w.stmtno.length));
  ReadCode(w.trans, fmt.lentrimtrn);
  ReadAmount(w.amountd, w.amountc);
  RowDate(w.date);
  // A BAI2 continuation does not replace a reference that a code row built from the transaction
  // record.
  if (w.ref.Present() &&
      !(Is(FileKind::kBai2) && SameType(cur_type, bai2::kContinuation, 2) && ref_from_code)) {
    ReadRowTexts();
    ref_done = BuildReference();
  }
  if (w.bankacctpos.Present()) account_text = Take(w.bankacctpos.offset, w.bankacctpos.length);
  if (Is(FileKind::kOfx) && (w.desc.Present() || w.desc1.Present())) ReadRowTexts();
}

void Run::ReferenceByFormat() {
  // On a record other than the transaction the reference and description are left as they are; the
  // position is meant for the transaction record and would read unrelated text here.
  if ((Is(FileKind::kBai2) || Is(FileKind::kMt940)) &&
      !SameType(cur_type, fmt.trnrectype, type_len))
    return;
  import_desc.clear();
  if (FormatIs({79}) && !options.format79_variant) import_desc = TakeTrimmed(4, kReferenceSize);
  if (fmt.ref.Present()) {
    // Format 118 shortens the text just taken (shortening what the previous
    // record left would change nothing of this line).
    raw_ref = TakeTrimmed(fmt.ref.offset, fmt.ref.length);
    if (FormatIs({118})) raw_ref = ShortenReference118(raw_ref);
    ref_result = raw_ref;
    // The reference ends at the first slash: "ABC//XYZ" gives "ABC". Without a slash find returns
    // npos and the whole text stays.
    if (Is(FileKind::kMt940)) ref_result = ref_result.substr(0, ref_result.find('/'));
  }
  ref_result = FormatReference(ref_result, fmt.ref.length);
}

void Run::WriteLine() {
  // No line is taken with an amount the file gives that does not read (nor
  // with a date that does not read, LineDate).
  if (amount_state == AmountState::kUnreadable)
    RefuseLineAt("The amount of the line does not read by the format.", amount_line,
                 amount_record);
  // A refused line still counts in lines_read and line_count, so the numbers given to later lines
  // from line_count do not shift.
  if (line_refused) {
    ++lines_read;
    ClearLine();
    pending = false;
    ++line_count;
    return;
  }
  // Built from the run's state, which may come from several records. The order below matters: the
  // fallback reference for format 117 takes the code before Keyword117 changes it, and the sign
  // for format 125 is settled before the amount is copied.
  StatementLine l;
  if (!IsBlank(ref_result) && ref_result[0] != '\0')
    l.reference = host::core::TrimmedTrailingBlanksAndNuls(ref_result.substr(0, kReferenceSize));
  else if (FormatIs({117}))
    l.reference = host::core::TrimmedTrailingBlanksAndNuls(transcode.substr(0, kReferenceSize));
  else
    l.reference = "00000000";
  // A zero line of format 181 is dropped; the line is still cleared, so
  // nothing of it reaches the next line.
  if (FormatIs({181}) && amount.IsZero()) {
    ClearLine();
    pending = false;
    return;
  }
  if (FormatIs({117})) transcode = Keyword117(transcode);
  if (FormatIs({138})) import_desc = TakeTrimmed(11, kReferenceSize);
  l.transcode = host::core::TrimmedTrailingBlanksAndNuls(transcode.substr(0, kCodeSize));
  // These formats number the lines themselves when the file gives no number: the first line gets
  // 1, as line_count is raised only at the end.
  if (stmtno == 0 && FormatIs({2, 6, 7, 12, 45})) stmtno = line_count + 1;
  // The first three characters of the code decide the sign: "195" leaves the amount, "201" turns
  // it. A code that does not begin with digits reads as 0 and leaves it.
  if (FormatIs({125}) && ReadNumber(transcode.substr(0, 3)) >= 200) amount = amount.Negate();
  l.import_desc = host::core::TrimmedTrailingBlanksAndNuls(import_desc.substr(0, kReferenceSize));
  l.date = date;
  l.amount = amount;
  l.stmtno = stmtno;
  ++lines_read;
  // Once a line is refused the file is, so later lines are only counted.
  if (refused_count == 0) {
    if (!sink)
      out.push_back(std::move(l));
    else if (!sink(l))
      stopped = true;
  }
  ClearLine();
  pending = false;
  ++line_count;
}

namespace {

// Each record goes through the structure check, the type step, the filter, the line fields, the
// rows and the reference, in that order. Each step uses what the one before left in the run, such
// as cur_type, type_len and transcode.
void Process(Run& r) {
  r.ClearLine();
  r.year = r.options.session_date.year();
  r.month = r.options.session_date.month();
  r.day = r.options.session_date.day();
  // Lines take the session date until a date is read from the file.
  r.date = r.options.session_date;
  if (!IsBlank(r.options.bank_in_file))
    r.fmt.bankacct = host::core::TrimmedTrailingBlanksAndNuls(r.options.bank_in_file.substr(0, 30));
  r.ofx_line_mode = r.Is(FileKind::kOfx);
  r.saved_offimprecs = r.fmt.offimprecs;
  const bool typed = r.Kind() != FileKind::kSingleLayout;
  // A single layout has no record types, so it counts as recognised from the start and is not
  // refused for an unknown type.
  r.recognised = !typed;
  bool any_record = false;
  while (r.error.empty() && !r.stopped && r.ReadRecord()) {
    if (!any_record) {
      any_record = true;
      r.first_line = r.record_line;
      r.first_record = r.RecordText();
    }
    // The check sees each record, including those the type step or the filter passes over, so it
    // can judge the structure of the whole file.
    r.structure->Record(r);
    if (!r.error.empty()) break;
    bool next = false;
    if (typed) {
      if (!r.RecordTypeStep()) break;
      // The type is taken again because the type step may have changed the length. It must be
      // taken before the OFX offset is put back on the next line.
      r.cur_type = host::core::TrimmedTrailingBlanksAndNuls(r.Take(r.fmt.offimprecs, r.type_len));
      if (r.Is(FileKind::kOfx)) r.fmt.offimprecs = r.saved_offimprecs;
      next = r.type_len == 0;
      if (!next && !r.recognised)
        r.recognised = SameType(r.cur_type, r.fmt.trnrectype, r.type_len) ||
                       r.HasRowForType(r.cur_type) || r.structure->Recognises(r);
    }
    const bool is_trn = !typed || SameType(r.cur_type, r.fmt.trnrectype, r.type_len);
    // An MT940 statement line is read by its grammar, whether or not it
    // holds the optional entry date.
    if (!next && is_trn && r.Is(FileKind::kMt940) && r.cur_type == ":61:" &&
        !mt940::PlaceStatementLine(r))
      break;
    if (!next && !r.FilterSkips()) {
      if (is_trn) r.LineFields();
      if (!r.error.empty()) break;
      r.ApplyRows();
      if (IsBlank(r.transcode)) r.transcode = "OTHER";
      // The format's own reference position is the last resort, used only if no row gave a
      // reference.
      if (!r.ref_done) r.ReferenceByFormat();
      // Two cases give no line: a typed record that is not a transaction, whose fields only serve
      // later lines, and a transaction of another account. The accounts are compared over the
      // length of the one read: "1234" matches a format account "123456", and a blank one matches
      // any.
      next = (r.Is(FileKind::kTypedRecords) && !is_trn) ||
             (typed && is_trn && !IsBlank(r.fmt.bankacct) &&
              Padded(r.fmt.bankacct, NonBlankCount(r.account_text)) !=
                  Padded(r.account_text, NonBlankCount(r.account_text)));
      const bool multi = r.Is(FileKind::kBai2) || r.Is(FileKind::kOfx) || r.Is(FileKind::kMt940);
      if (!next && multi) {
        // The line is not written yet, since continuation records may still add to it. The next
        // record that closes it, or the end of the file, writes it.
        if (is_trn && r.has_continuation) r.pending = true;
        next = !is_trn || r.has_continuation;
      }
      if (!next) {
        r.WriteLine();
        r.cur_type.clear();
        r.prev_type.clear();
        if (r.Is(FileKind::kTypedRecords)) records::AfterWrite(r);
      }
    }
    if (r.Is(FileKind::kBai2)) r.prev_type = r.cur_type.substr(0, 2);
    if (r.Is(FileKind::kMt940)) r.prev_type = r.cur_type.substr(0, 4);
  }
  // A scanner failure ends the loop just as the end of the file does, and only becomes a refusal
  // here.
  if (r.error.empty() && !r.scanner.Failed().empty())
    r.RefuseAt(r.scanner.Failed(), r.scanner.FailedLine(), {});
  // A file none of whose records is of a type the format reads is a file of
  // another kind or layout, not a statement without lines.
  if (r.error.empty() && any_record && !r.recognised)
    r.RefuseAt("No record of the file is of a type the format reads: it is not a file of this "
               "format.",
               r.first_line, r.first_record);
  // The end check comes before the last pending line is written, so a file it refuses does not
  // hand that line out.
  if (r.error.empty()) r.structure->AtEnd(r);
  // A complete file closes its last transaction.
  if (r.error.empty() && !r.stopped && r.pending) {
    if (r.Is(FileKind::kOfx)) ofx::ComposeReference(r);
    r.WriteLine();
  }
}

}  // namespace
}  // namespace detail

namespace {

// A refusal as the user reads it: "FILE, line N: reason Record: "text"".
void Refused(const std::string& file, std::string reason, int line, std::string record,
             ReadResult* result) {
  std::string where = file;
  if (line > 0) where += (where.empty() ? "line " : ", line ") + std::to_string(line);
  // Put together before reason and record are moved into the result below.
  result->error = where.empty() ? reason : where + ": " + reason;
  if (!record.empty()) result->error += " Record: \"" + record + "\"";
  result->reason = std::move(reason);
  result->error_line = line;
  result->error_record = std::move(record);
}

}  // namespace

ReadResult ReadStatement(ByteSource& source, const StatementFormat& format,
                         const std::vector<RecordTypeRow>& rows, const ReadOptions& options,
                         const LineSink& sink) {
  using namespace detail;
  Run r(source, format, rows, options, sink);
  // The format as loaded for a run: a blank transaction record type is
  // "N/A"; the reference and code are cut to the sizes of their fields.
  if (IsBlank(r.fmt.trnrectype.substr(0, 3))) r.fmt.trnrectype = "N/A";
  r.fmt.ref.length = std::min<std::int16_t>(r.fmt.ref.length, kReferenceSize);
  r.fmt.trans.length = std::min<std::int16_t>(r.fmt.trans.length, kCodeSize);
  ReadResult result;
  // Set before the header lines are skipped, so that the scanner is in the right mode from its
  // first read.
  r.scanner.SetBai2Records(r.Is(FileKind::kBai2));
  // Headers are skipped as plain lines even in a delimited file, and before Process starts, so the
  // structure check does not see them. A file that ends among them is refused.
  for (int i = 0; i < r.fmt.hdrstoskip; ++i) {
    r.scanner.ReadLine(&r.line, false);
    if (!r.scanner.Failed().empty()) {
      r.RefuseAt(r.scanner.Failed(), r.scanner.FailedLine(), {});
      break;
    }
    if (r.scanner.AtEnd()) {
      r.error = "No records found to import.";
      break;
    }
  }
  if (r.error.empty()) {
    if (r.FormatIs({79}) && options.format79_variant) --r.fmt.trans.offset;
    // The record type's switch, 2 to 4, picks the continuation in this order. The condition below
    // keeps other kinds from indexing outside the table, so a new kind with continuations needs
    // its place in both.
    static constexpr const char* kContinuations[] = {"88", "<TRNAMT>", ":86:"};
    if (r.Is(FileKind::kBai2) || r.Is(FileKind::kOfx) || r.Is(FileKind::kMt940))
      r.has_continuation = r.HasRowForType(kContinuations[r.fmt.swrectypes - 2]);
    Process(r);
  }
  // The format copy and the counts are handed back before any refusal is looked at, so the caller
  // has them for a refused or stopped read too.
  result.format_after = r.fmt;
  result.lines_read = r.lines_read;
  result.refused_count = r.refused_count;
  result.refused_lines = std::move(r.refused_lines);
  // An error that ended the read takes precedence over refused lines. The first refused line is
  // always among those kept, so front() is valid whenever the count is above 0; it is read from
  // result, as the vector has just been moved there.
  if (r.error.empty() && !r.stopped && r.refused_count > 0) {
    const ReadNotice& first = result.refused_lines.front();
    r.RefuseAt(first.message, first.line, first.record);
  }
  if (!r.error.empty()) {
    Refused(options.file_name, r.error, r.error_line, r.error_record, &result);
    return result;
  }
  // A read stopped by the sink is neither ok nor an error, and its notices are not handed over.
  if (r.stopped) {
    result.stopped = true;
    return result;
  }
  result.ok = true;
  result.lines = std::move(r.out);
  result.notices = std::move(r.notices);
  result.notice_count = r.notice_count;
  return result;
}

ReadResult ReadStatementFile(const std::string& path, const StatementFormat& format,
                             const std::vector<RecordTypeRow>& rows, const ReadOptions& options,
                             const LineSink& sink) {
  // The options are copied only to name the path in messages; a name the caller gave is kept.
  ReadOptions named = options;
  if (named.file_name.empty()) named.file_name = path;
  std::string error;
  const auto source = OpenFileSource(path, named.size_limit, &error);
  if (!source) {
    ReadResult result;
    Refused(named.file_name, error, 0, {}, &result);
    result.format_after = format;
    return result;
  }
  return ReadStatement(*source, format, rows, named, sink);
}

}  // namespace qm::matching::statements
