// The EFT payment file's content: the rendering of one format line (data
// item, length, offset, justification, append chains, delimiters), the
// record groups of a file, the control totals some banks check and the two
// statement descriptions of a payment.
//
// Everything here works on plain values: the format (header and lines), the
// values of the current records (Values, loaded by the writer from the
// views, eft_writer.cc), the writer state of a file (State) and an output
// (Sink). Nothing here opens a view or a file, so that the layouts are
// tested byte for byte without a company.
//
// Texts are single-byte, held and written as stored.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/date_time.h"
#include "host/core/decimal.h"
#include "host/core/status.h"
#include "host/core/text.h"

namespace qm::posting::eft {

using host::Status;
using host::core::Date;
using host::core::Decimal;
using Int128 = __int128;

inline constexpr int kItemCount = 81;
inline constexpr int kValueSize = 255;
inline constexpr int kDescriptionSize = 184;
inline constexpr int kSeedKeySize = 32;
// The item of the bank's signing seed (SEEDNO): refused in formats whose
// seed is a key (SECUREFMT 3 and 7).
inline constexpr int kSeedItem = 13;
inline constexpr int kEndOfRecordItem = 60;
// Message of a kind 7 entry whose digits are not 32 digits.
inline constexpr std::int32_t kDigitHashRefused = 38047;

enum class Kind { kText, kDate, kAmount, kShort, kLong };
struct ItemInfo {
  Kind kind = Kind::kText;
  int max = 0;
};
// The kind and maximum length of a data item (an unknown item: text of 0).
ItemInfo ItemOf(int item);

// QMYPFMTH.
struct FormatHeader {
  std::string bank_format;  // trailing blanks removed
  std::int16_t format_type = 0, delimiter = 0, amount_form = 0, secure = 0, citi = 0,
               close_file = 0;
  std::string date_mask;
};
// QMYPFMTD.
struct FormatLine {
  char group = 'D';
  std::int32_t order = 0;
  std::int16_t item = 0, length = 0, format = 0, append = 0, divider = 0, offset = 0,
               extra = 0;  // TOTHDRFTRS
  std::string own_text, date_mask;
};
struct Format {
  FormatHeader header;
  std::vector<FormatLine> lines;  // every group, FIELDCNT > 0, in key order
};

// The current records' values the items render, in the records' stored
// forms. `text` holds the text items of records by item number (items of
// the writer's state are taken from State).
struct Values {
  std::array<std::string, kItemCount> text;
  Date entry_date, processing_date, created, session_date, today;
  Decimal entry_total, misc_amount, batch_credit, batch_debit;
  std::int32_t entry_count = 0, next_sequence = 0, batch_sequence = 0;
  std::int16_t opt_format = 0, account_type = 0, bank_decimals = 2, proof_pay = 0;
  std::string payee_misc_code;  // MISCCODE of QMBTMS
  std::string seed;             // the revealed seed (kind 7); wiped by the writer
  bool recreation = false;      // POSTTYPE 3
  // QMYPBANK: REFERENCE, OPTFIELD1 and OPTFIELD2 are text items 12, 15, 16.
};

// The writer state of one file (per posting view instance).
struct State {
  bool header_pending = false, detail = false, trailer = false;
  bool writing_header = false;
  bool start_of_record = true, append_open = false, short_filler = false;
  std::string append;
  std::int32_t line_count = 0;
  std::int16_t entries_in_file = 0;
  std::int32_t entries_written = 0;
  Decimal running_total;
  std::int16_t fnb = 0;
  std::string bank_account, raw_bank_account;  // item 1 (no dashes) and as read
  std::string file_name, time_stamp, clock_text, misc_name;
  std::string my_description, beneficiary_description;
  Decimal high_value_limit = Decimal(-5000000000LL, 3);
  // Control totals.
  Int128 hash1 = 0, hash2 = 0, header_hash = 0, file_total = 0;
  std::string item62, item63;
  std::string digit_hash = std::string(32, '0');
};

// Where the records go: the host's sequential text file or a test's buffer.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual Status Write(std::string_view text) = 0;
  virtual Status EndRecord() = 0;
};

// What the rendering asks of its surroundings.
struct Hooks {
  // "HSBCSA": stores the next file sequence (3 digits) into OPTFIELD1 of the
  // EFT bank; its answer becomes the line's status.
  std::function<Status(const std::string&)> store_sequence;
  // Posts an error message (38047).
  std::function<void(std::int32_t)> error;
};

struct Context {
  const FormatHeader& format;
  Values& values;
  State& state;
  Sink& out;
  const Hooks& hooks;
};

// ---- One line (EftFieldWrite) and its parts ----
Status FieldWrite(Context& c, const FormatLine& line);
// The date by the mask (the line's, else the format's): 12 characters.
std::string DateFormat(Date date, std::string_view mask);
// |amount| with the bank's decimals by FMTAMOUNT, 20 characters at most.
std::string AmountFormat(const Decimal& amount, std::int16_t form, int length, int decimals);
std::string KeepDigits(std::string_view text, int n);

// ---- Records (EftRecordsWrite) ----
// Sets the clock text and time stamp from `now`, then writes the groups that
// are switched on. `lines` is the whole format.
Status RecordsWrite(Context& c, const Format& format, host::core::Time now);
// One call of the entry writer once the file is open: with the header
// pending, the header group (then detail on); with detail on, the entry is
// counted into the file (entries, running total, FNB state reset) and its
// detail group written; with the trailer on, the trailer group. The
// statement descriptions of the entry are built before.
Status EntryRecords(Context& c, const Format& format, host::core::Time now);

// ---- Control totals ----
void TotalsReset(State& st);
void TotalsHeader(Context& c);
// 0, or 1000 (kind 7 refused the entry: 38047 posted).
Status TotalsEntry(Context& c);
void TotalsAfterDetailLine(Context& c);
void TotalsTrailer(Context& c);
void TotalsAfterTrailer(Context& c);
// The block count of kinds 1 and 2 for `entries`.
std::int64_t BlockCount(std::int32_t entries);
// A text taken as a number: the whole number of its digits.
Int128 DigitsNumber(std::string_view text);

// ---- Statement descriptions ----
// The settings of one side (payer "my" or beneficiary) of a QMYPBANK or
// QMYPMISC record.
struct DescriptionSide {
  std::int16_t count = 0;
  std::array<std::int16_t, 3> codes{};
  std::array<std::int16_t, 2> dividers{};
  std::array<std::string, 2> own_dividers;
};
struct DescriptionRecord {
  DescriptionSide my, beneficiary;
  std::array<std::string, 3> own_texts;  // OWNSTMTDSC..3
};
// What the segments take from the entry.
struct DescriptionSources {
  std::string reference, description, misc_code, name, batch, entry, pay_detail, bank_id;
  std::array<std::string, 5> bank_options;  // OPTFIELD1..5 of QMYPBANK
  std::string bank_format;
};
std::string BuildDescription(const DescriptionRecord& record, bool beneficiary,
                             const DescriptionSources& src);
// Both descriptions of an entry: `payee` is the QMYPMISC row found (null:
// none), `eft_desc` the payee's EFTDESC.
void StatementDescriptions(const DescriptionRecord& bank, const DescriptionRecord* payee,
                           std::string_view eft_desc, const DescriptionSources& src,
                           State* st);

// ---- Small text helpers ----
// Trailing blanks removed, then right-aligned in `width`, blanks made `fill`
// (the first `width` characters when longer).
std::string RightAligned(std::string_view text, int width, char fill);

}  // namespace qm::posting::eft
