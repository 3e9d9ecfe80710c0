// The state of one import run and the steps the engine and the kinds share.
// Private to the statement readers.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/text.h"
#include "statement_reader.h"
#include "statement_syntax.h"

namespace qm::matching::statements::detail {

inline constexpr int kMaxFieldIndex = 90;
inline constexpr int kReferenceSize = 60;
inline constexpr int kCodeSize = 30;
inline constexpr int kTypeSize = 20;
inline constexpr int kTextSize = 255;

// Text helpers: Windows-1252 bytes; comparisons that ignore case use one
// rule (host::core::UpperCase1252) everywhere.
bool IsBlank(std::string_view s);
int NonBlankCount(std::string_view s);
std::string Padded(std::string_view s, int n);  // cut or blank-padded to n
// The first n characters of a and b, blank-padded, compared ignoring case.
int CompareNoCase(std::string_view a, std::string_view b, int n);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
std::size_t FindNoCase(std::string_view text, std::string_view what);
std::string StripLeadingZeros(std::string_view s);
bool IsDigit(char c);
// A record's text as errors and notices show it (kRecordShown).
std::string ShownRecord(std::string_view text);

enum class AmountState { kNone, kRead, kUnreadable };

class StructureCheck;

struct Run {
  Run(ByteSource& source, const StatementFormat& format, const std::vector<RecordTypeRow>& rows,
      const ReadOptions& options, LineSink sink = nullptr);
  ~Run();

  // ----- the record -----
  std::string line;                       // fixed-width record
  std::array<std::string, kMaxFieldIndex + 1> fields;  // delimited record
  // The text of `length` characters at `offset` of the record (a field
  // number of a delimited record): blank-padded, never beyond the record's
  // buffer (4000 characters, a field 255); empty for a position outside it.
  std::string Take(int offset, int length) const;
  std::string_view TakeView(int offset, int length, int* padded) const;
  // The same with trailing blanks cut (at most 254 characters).
  std::string TakeTrimmed(int offset, int length) const;
  // The record as read: the line, or the fields joined by commas.
  std::string RecordText() const;
  bool Delimited() const { return fmt.Delimited(); }
  FileKind Kind() const { return fmt.Kind(); }
  bool Is(FileKind k) const { return fmt.Kind() == k; }
  bool FormatIs(std::initializer_list<int> numbers) const;

  // ----- the run -----
  StatementFormat fmt;  // the run's copy
  const std::vector<RecordTypeRow>& rows;
  ReadOptions options;
  StatementScanner scanner;
  std::unique_ptr<StructureCheck> structure;
  RecordTypeRow row;  // the row being applied
  bool detect_dates = true;  // format detection on the run's first date
  bool ofx_line_mode = false;
  std::int16_t saved_offimprecs = 0;
  int line_count = 0;
  LineSink sink;  // null: the lines are kept in `out`
  bool stopped = false;  // the sink stopped the read
  std::vector<StatementLine> out;
  std::vector<ReadNotice> notices;
  int notice_count = 0;
  std::vector<ReadNotice> refused_lines;
  int refused_count = 0;
  ReadNotice spare_report;  // a report beyond those kept: filled and dropped
  int lines_read = 0;
  std::string error;  // set: the file is refused
  int error_line = 0;
  std::string error_record;
  // Refuses the file for the record being read, or for another one.
  void Refuse(std::string reason);
  void RefuseAt(std::string reason, int line, std::string_view record);
  // Reports the record being read to the caller.
  ReadNotice& Note(ReadNotice::Kind kind, std::string message);
  // Refuses the line being built (once), for the record being read or for
  // another one; the read goes on.
  void RefuseLine(std::string reason);
  void RefuseLineAt(std::string reason, int line, std::string_view record);

  // ----- where the record stands in the file -----
  int record_line = 0;   // the line it starts on
  int field_count = 0;   // fields of a delimited record
  bool recognised = false;  // some record was of a type the format reads
  int first_line = 0;    // the first record read, named when none is recognised
  std::string first_record;
  int amount_line = 0;   // the record of an amount that did not read
  std::string amount_record;
  // An MT940 statement line placed by its grammar (the record being read):
  // where the code of its transaction type stands and how many characters
  // the line gives it, and where its reference begins. A line whose type
  // has all four characters keeps the format's code length and the
  // reference after it.
  struct Mt940Line {
    bool placed = false, full_type = true;
    int code = 0, code_length = 0, reference = 0;
  } mt940_line;

  // ----- the line state -----
  std::string raw_ref, desc, desc1, desc2, ref_result, transcode, sign_text, account_text;
  std::string reference, import_desc;  // REFERENCE, IMPORTDESC
  int year = 0, month = 0, day = 0;
  host::core::Date date;
  host::core::Decimal amount;
  std::int32_t stmtno = 0;
  AmountState amount_state = AmountState::kNone;
  bool line_refused = false;  // the line being built is refused
  std::string cur_type, prev_type, header_date;
  int type_len = 0;
  int ofx_tag_pos = 0;
  bool ref_done = false, ref_from_code = false, applying_rows = false, pending = false;
  bool has_continuation = false, filter_active = true;

  // ----- steps (docs/statement_files.md) -----
  bool ReadRecord();          // false at the end of the file (or a refusal)
  void ResetRowPositions();
  void ClearLine();
  bool RecordTypeStep();      // false: a pending line could not be written
  bool FilterSkips();
  void LineFields();
  void ApplyRows();
  void ReferenceByFormat();
  void WriteLine();
  bool HasRowForType(std::string_view type) const;

  // items
  void ReadCode(Position p, std::int16_t trim);
  void ReadAmount(Position debit, Position credit);
  bool ReadDate(std::string text, int length);
  void LineDate(const std::string& text, int length);  // ReadDate; the line refused when it fails
  bool ReadFreeFormDate(std::string_view text);
  void SetDateFromParts();
  void ReadRowTexts();
  bool BuildReference();
  std::string FormatReference(std::string text, int length) const;
  void ApplyRowPositions();
  void RowDate(Position p);
  bool ApplyValueRow(bool* stop);
  void ApplyCodeRow();
  void ApplyDefaultRow(RecordTypeRow def);
  void ApplyReferenceCodeRow();
};

// Each kind's structure: what a complete file of the kind ends with, and
// what its records say about the others (BAI2 trailers).
class StructureCheck {
 public:
  virtual ~StructureCheck() = default;
  // Called with every record as read (before any other step).
  virtual void Record(Run&) {}
  // At the end of a file read without refusal: refuses it (Run::RefuseAt)
  // when it is incomplete.
  virtual void AtEnd(Run&) const {}
  // Whether the record being read is one that only a file of this kind
  // holds (a file of the kind without transactions still has it).
  virtual bool Recognises(const Run&) const { return false; }
};

// Special formats of the catalogue (special_formats.cc).
std::string ShortenReference118(std::string_view raw);
std::string Keyword117(std::string_view code);

// kinds/
std::unique_ptr<StructureCheck> MakeStructureCheck(FileKind kind);
namespace ofx {
bool FindTag(Run& r);                 // the record-type step's tag search
void ComposeReference(Run& r);        // at "</STMTTRN>"
void CleanCode(std::string* code);
void FormatTail(std::string* text);
}  // namespace ofx
namespace mt940 {
// Cleans an amount text; answers the position of the first kept character
// and the number kept.
std::string CleanAmount(std::string_view text, int* first, int* kept);
// A statement line (":61:") by its grammar: moves the run's date, sign and
// amount positions to where this line has them. False, with the file
// refused, when the line does not fit.
bool PlaceStatementLine(Run& r);
std::string Reference86(const Run& r);
void FormatTail(std::string* text);
}  // namespace mt940
namespace bai2 {
inline constexpr const char* kContinuation = "88";
inline constexpr const char* kTransaction = "16";
bool IsContinuation(const Run& r);
}  // namespace bai2
namespace records {
void AfterWrite(Run& r);  // typed records: the next line starts from the last date read
}  // namespace records

}  // namespace qm::matching::statements::detail
