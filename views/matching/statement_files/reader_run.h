// The state of one import run and the steps the engine and the kinds share.
// Private to the statement readers.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
std::string TrimRight(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string Trim(std::string_view s);
bool IsBlank(std::string_view s);
int NonBlankCount(std::string_view s);
std::string Padded(std::string_view s, int n);  // cut or blank-padded to n
// The first n characters of a and b, blank-padded, compared ignoring case.
int CompareNoCase(std::string_view a, std::string_view b, int n);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
std::size_t FindNoCase(std::string_view text, std::string_view what);
std::string StripLeadingZeros(std::string_view s);
bool IsDigit(char c);

enum class AmountState { kNone, kRead, kUnreadable };

class StructureCheck;

struct Run {
  Run(ByteSource& source, const StatementFormat& format, const std::vector<RecordTypeRow>& rows,
      const ReadOptions& options);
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
  std::vector<StatementLine> out;
  std::string error;  // set: the file is refused

  // ----- the line state -----
  std::string raw_ref, desc, desc1, desc2, ref_result, transcode, sign_text, account_text;
  std::string reference, import_desc;  // REFERENCE, IMPORTDESC
  int year = 0, month = 0, day = 0;
  host::core::Date date;
  host::core::Decimal amount;
  std::int32_t stmtno = 0;
  AmountState amount_state = AmountState::kNone;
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

// Each kind's structure: what a complete file of the kind ends with.
class StructureCheck {
 public:
  virtual ~StructureCheck() = default;
  // Called with every record as read (before any other step).
  virtual void Record(const Run&) {}
  // Empty when the file was complete, else why it is refused.
  virtual std::string AtEnd(const Run&) const { return {}; }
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
