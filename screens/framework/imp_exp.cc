// Typed fixed-width and comma-separated record files.
#include "imp_exp.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <strings.h>

#include "host/core/text.h"
#include "host/services/csv_items.h"

namespace screens::framework {
namespace {

// Fixed-width sizes in bytes, fitted to each type's longest text. Int is a sign and 5 digits (6),
// Lng a sign and 10 digits (11), Cur "-922337203685477.5808" (21), Dbl a three-digit negative
// exponent as in "-1.000000000000000E-300" (23). A changed width no longer reads files written
// before.
constexpr int kWidthBool = 1;
constexpr int kWidthByte = 3;
constexpr int kWidthInt = 6;
constexpr int kWidthLng = 11;
constexpr int kWidthCur = 21;
constexpr int kWidthDbl = 23;
constexpr int kWidthDte = 12;

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool LineBreak(int c) { return c == '\r' || c == '\n'; }

// Pads on the left; a text that is too long keeps its first `width` characters and loses its end.
std::string Right(const std::string& text, std::size_t width) {
  if (text.size() >= width) return text.substr(0, width);
  return std::string(width - text.size(), ' ') + text;
}

// The text as a number when the whole (trimmed) text is one.
bool Numeric(const std::string& text, double* out) {
  const std::string t(host::core::TrimBlanksBothEnds(text));
  if (t.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const double d = std::strtod(t.c_str(), &end);
  // strtod stops at the first character it can't use, so "12abc" fails the end test. It also
  // accepts "inf" and "nan", which isfinite turns away.
  if (end != t.c_str() + t.size() || errno == ERANGE || !std::isfinite(d)) return false;
  *out = d;
  return true;
}

double NumberOrZero(const std::string& text) {
  double d = 0;
  return Numeric(text, &d) ? d : 0;
}

// An integer of the type's range from the field; 0 when out of range.
template <typename T>
T IntegerOrZero(const std::string& field) {
  // In the default rounding mode halves go to the even neighbour: "2.5" gives 2 and "3.5" gives 4.
  // The range is tested before the cast because casting a double outside T's range is undefined.
  const double d = std::nearbyint(NumberOrZero(field));
  return d >= std::numeric_limits<T>::min() && d <= std::numeric_limits<T>::max()
             ? static_cast<T>(d)
             : T{0};
}

// "1.500000000000000E00", "-2.000000000000000E-03": the exponent's sign
// only when negative, at least two digits.
std::string Scientific(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15E", value);
  std::string s(buf);
  const auto e = s.find('E');
  if (e != std::string::npos && e + 1 < s.size() && s[e + 1] == '+') s.erase(e + 1, 1);
  return s;
}

// Sign mark, integer part (at least one digit), "." and `places` decimals.
std::string Fixed(double value, int places, bool blank_for_positive) {
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", places, std::fabs(value));
  // The sign is decided on the rounded digits, so -0.001 with 2 places gives "0.00" and not
  // "-0.00".
  const bool negative = value < 0 && std::string(buf).find_first_not_of("0.") != std::string::npos;
  return std::string(negative ? "-" : (blank_for_positive ? " " : "")) + buf;
}

std::string CurrencyText(Currency c, bool blank_for_positive) {
  const bool negative = c.scaled < 0;
  // Negated as unsigned because the magnitude of the lowest 64-bit value doesn't fit the signed
  // type. A scaled -15000 becomes 15000 and prints as "-1.5000".
  const unsigned long long a =
      negative ? 0ULL - static_cast<unsigned long long>(c.scaled) : static_cast<unsigned long long>(c.scaled);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%llu.%04llu", a / 10000, a % 10000);
  return std::string(negative ? "-" : (blank_for_positive ? " " : "")) + buf;
}

std::string SignedInteger(long long v) { return (v < 0 ? "" : " ") + std::to_string(v); }

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// A label for the caller, not a system handle. The first call gives 1, the 511th gives 511 and the
// 512th gives 1 again, even if an earlier file still carries that number.
int FreeFileNumber() {
  static std::atomic<int> next{0};
  return next.fetch_add(1) % 511 + 1;
}

// The number the platform reports for a file that cannot be opened.
std::int32_t OpenError(int error, const std::string& path) {
  // ENOENT covers both a missing file and a missing folder, so the parent folder is looked up to
  // tell 76 from 53. A bare file name has no parent part and gives 53.
  if (error == ENOENT) {
    const auto parent = std::filesystem::path(path).parent_path();
    std::error_code ec;
    if (!parent.empty() && !std::filesystem::is_directory(parent, ec)) return 76;
    return 53;
  }
  return 75;
}

}  // namespace

clsQMImpExp::clsQMImpExp(const host::core::Clock& clock) : clock_(clock) {}

clsQMImpExp::~clsQMImpExp() { xpCloseFile(); }

double clsQMImpExp::FileLength() const {
  if (file_ == nullptr) return 0;
  const long here = std::ftell(file_);
  std::fseek(file_, 0, SEEK_END);
  const long length = std::ftell(file_);
  // The seek to the end moves the one position that reads share, so it must be put back before
  // returning.
  std::fseek(file_, here, SEEK_SET);
  return static_cast<double>(length);
}

bool clsQMImpExp::EndOfFile() const {
  if (file_ == nullptr) return true;
  // A comma-separated import has already taken one byte ahead. With the last byte still waiting in
  // ahead_, ftell equals the file length, so only the look-ahead can tell the end.
  if (aType == xfCSV && Mode == xaImport) return ahead_ == EOF;
  return static_cast<double>(std::ftell(file_)) >= FileLength();
}

double clsQMImpExp::xpLoc() const {
  return file_ == nullptr ? 0 : static_cast<double>(std::ftell(file_));
}

std::string clsQMImpExp::fmtDate2Xp(host::core::Date dte) const {
  // Dates before 30 December 1899 fall in the format's second section.
  if (dte.IsEmpty()) return "30 Dec, 1899";
  // ymd is year × 10000 + month × 100 + day, so comparing the integers compares the dates. The
  // validity test also keeps the month index below within kMonths.
  if (dte.ymd < 18991230 || !host::core::DateValid(dte)) return "01 Jan, 1980";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d %s, %04d", dte.day(), kMonths[dte.month() - 1], dte.year());
  return buf;
}

host::core::Date clsQMImpExp::fmtXp2Date(const std::string& dte) const {
  int day = 0, year = 0;
  char month[4] = {};
  char tail = 0;
  const std::string t(host::core::TrimBlanksBothEnds(dte));
  // The trailing %c catches anything after the year: "05 Mar, 2021" fills three values and gives
  // 20210305, while "05 Mar, 2021x" fills four and falls through to today's date.
  if (std::sscanf(t.c_str(), "%2d %3s, %4d%c", &day, month, &year, &tail) == 3) {
    for (int m = 0; m < 12; ++m) {
      if (strncasecmp(month, kMonths[m], 3) != 0) continue;
      const host::core::Date d{year * 10000 + (m + 1) * 100 + day};
      if (day > 0 && year > 0 && host::core::DateValid(d)) return d;
    }
  }
  return clock_.Today();
}

// Closes the file open before, so one instance can be reused. ErrorNum is set only on failure and
// otherwise keeps its old value, so callers go by the result.
bool clsQMImpExp::xpOpenFile(const std::string& filename, std::int16_t aMode,
                             std::int16_t FileType, std::int16_t Method, std::int32_t& ErrorNum,
                             bool CRFlag) {
  xpCloseFile();
  Mode = aMode;
  aType = FileType;
  CROn = CRFlag;
  const std::string path(host::core::TrimBlanksBothEnds(filename));
  handle = FreeFileNumber();
  errno = 0;
  if (Mode == xaExport) {
    // For fixed width, Method combines the file option with the record options, so the bit is
    // tested; for comma-separated files the whole value must equal xoFileNew.
    const bool replace = aType == xfText ? (Method & xoFileNew) != 0 : Method == xoFileNew;
    std::error_code ec;
    if (replace) std::filesystem::remove(path, ec);
    // A fixed-width export takes CROn from Method and overrides CRFlag. xoRecNL wins over xoRecSL,
    // and giving neither also ends records with CR LF; 10 (xoFileNew and xoRecSL) replaces the
    // file and writes no line breaks.
    if (aType == xfText) CROn = (Method & xoRecNL) != 0 ? true : (Method & xoRecSL) == 0;
    file_ = std::fopen(path.c_str(), "ab");
  } else {
    file_ = std::fopen(path.c_str(), "rb");
    ahead_ = EOF;
    // ReadCsv and EndOfFile expect the look-ahead to be filled before the first field is read.
    // This byte bypasses Next, so running_ starts at 1 below to count it.
    if (file_ != nullptr && aType == xfCSV) ahead_ = std::fgetc(file_);
  }
  if (file_ == nullptr) {
    ErrorNum = OpenError(errno, path);
    handle = 0;
    return false;
  }
  EOR = true;
  BytesRead = 0;
  RecordLength = 0;
  running_ = ahead_ != EOF ? 1 : 0;
  return true;
}

// Can be called again with nothing open, as xpOpenFile and the destructor do. Mode, aType and the
// counters keep their values.
void clsQMImpExp::xpCloseFile() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  ahead_ = EOF;
  handle = 0;
}

void clsQMImpExp::Write(const std::string& field) {
  if (file_ == nullptr || Mode != xaExport) return;
  const std::string out = aType == xfCSV && !EOR ? "," + field : field;
  // EOR is cleared only after a complete write, so when the first field of a record fails the next
  // one still goes out without a comma.
  if (std::fwrite(out.data(), 1, out.size(), file_) == out.size()) EOR = false;
}

void clsQMImpExp::xpEStr(const std::string& value, std::int32_t length) {
  Write(aType == xfCSV ? Quoted(value)
                       : host::core::Fixed(value, static_cast<std::size_t>(std::max(length, 0))));
}

void clsQMImpExp::xpEBool(bool value) { Write(value ? "1" : "0"); }

void clsQMImpExp::xpEInt(std::int16_t value) {
  Write(aType == xfCSV ? std::to_string(value) : host::core::Fixed(SignedInteger(value), kWidthInt));
}

void clsQMImpExp::xpELng(std::int32_t value) {
  Write(aType == xfCSV ? std::to_string(value) : host::core::Fixed(SignedInteger(value), kWidthLng));
}

void clsQMImpExp::xpECur(Currency value) {
  Write(aType == xfCSV ? CurrencyText(value, false) : Right(CurrencyText(value, true), kWidthCur));
}

void clsQMImpExp::xpEDbl(double value) {
  Write(aType == xfCSV ? Scientific(value) : host::core::Fixed(Scientific(value), kWidthDbl));
}

void clsQMImpExp::xpEDte(host::core::Date value) {
  Write(aType == xfCSV ? Quoted(fmtDate2Xp(value)) : Right(fmtDate2Xp(value), kWidthDte));
}

void clsQMImpExp::xpEFixed(double value, std::int32_t digits, std::int32_t places) {
  places = std::max(places, 0);
  const std::string text = Fixed(value, places, aType != xfCSV);
  // The width is the digits, the decimals, one place for the sign and one for the point: 5 digits
  // and 2 places make 9, and -12.5 becomes "-12.50" after three blanks.
  Write(aType == xfCSV ? text : Right(text, static_cast<std::size_t>(digits + places + 2)));
}

void clsQMImpExp::xpEEOR() {
  if (file_ == nullptr || Mode != xaExport) return;
  if (aType == xfCSV || CROn) std::fwrite("\r\n", 1, 2, file_);
  // Set even when no line break is written; it is what keeps the comma off the next record's first
  // field.
  EOR = true;
}

// Counts the byte in running_, from which BytesRead and RecordLength are derived, so reading past
// it would upset both.
int clsQMImpExp::Next() {
  const int c = std::fgetc(file_);
  if (c != EOF) ++running_;
  return c;
}

// Takes the whole run of CR and LF, so blank lines between records vanish instead of giving empty
// records.
void clsQMImpExp::SkipLineBreaks() {
  while (LineBreak(ahead_)) ahead_ = Next();
  // The look-ahead already belongs to the next record.
  const double next = ahead_ != EOF ? 1 : 0;
  // With "a,b", CR, LF, "c" the count is 6 once "c" is the look-ahead. RecordLength becomes 5,
  // line break included, and the new record starts at 1.
  RecordLength = running_ - next;
  running_ = next;
  EOR = true;
}

bool clsQMImpExp::ReadFixed(int width, std::string* field, std::int32_t* length) {
  const double before = running_;
  std::string text;
  if (width < 2) {
    // One byte can't be probed as a CR LF pair, so line breaks are skipped singly until a data
    // byte or the end comes.
    int c = Next();
    while (LineBreak(c)) c = Next();
    if (c != EOF) text += static_cast<char>(c);
  } else {
    // Line breaks are never consumed when a record ends, so the next field finds them here. For
    // width 6, a CR LF pair is dropped and 6 more bytes are read; any other pair is the field's
    // start and 4 more follow.
    const int a = Next();
    const int b = a == EOF ? EOF : Next();
    int more = 0;
    if (a == '\r' && b == '\n') {
      more = width;  // the end of the previous record
    } else {
      if (a != EOF) text += static_cast<char>(a);
      if (b != EOF) text += static_cast<char>(b);
      if (b != EOF) more = width - 2;
      // The caller of xpMStr sees this: a length of 10 comes back as 8 when no line break stood
      // before the field, and as 10 when one did.
      if (length != nullptr) *length -= 2;
    }
    for (int i = 0; i < more; ++i) {
      const int c = Next();
      if (c == EOF) break;
      text += static_cast<char>(c);
    }
  }
  // Includes a line break that was skipped: a field of width 6 that starts a new record counts 8.
  BytesRead = running_ - before;
  *field = host::core::TrimBlanksBothEnds(text);
  EOR = false;
  return true;
}

bool clsQMImpExp::ReadCsv(std::string* field) {
  const double before = running_;
  std::string text;
  const bool record_ends = host::services::csv::ScanItem(&ahead_, [this] { return Next(); }, &text);
  EOR = false;
  if (record_ends) SkipLineBreaks();
  BytesRead = running_ - before;
  *field = host::core::TrimBlanksBothEnds(text);
  return true;
}

bool clsQMImpExp::ReadField(int width, std::string* field, std::int32_t* length) {
  // Cleared before any test, so a failed read leaves empty text, which the typed readers turn into
  // 0, false or, for a date, today.
  field->clear();
  if (file_ == nullptr || Mode != xaImport) return false;
  if (EndOfFile()) {
    BytesRead = 0;
    return false;
  }
  return aType == xfCSV ? ReadCsv(field) : ReadFixed(width, field, length);
}

bool clsQMImpExp::xpMStr(std::string& Dest, std::int32_t& length) {
  std::string field;
  const bool more = ReadField(length, &field, &length);
  // In a comma-separated file the length is only an upper limit, applied after trimming; 0 or less
  // means no limit.
  if (aType == xfCSV && length > 0 && field.size() > static_cast<std::size_t>(length)) {
    field.resize(static_cast<std::size_t>(length));
  }
  Dest = field;
  return more;
}

bool clsQMImpExp::xpMBool(bool& Dest) {
  std::string field;
  const bool more = ReadField(kWidthBool, &field);
  // Any number but 0 is true; a word such as "True" is no number and reads as false.
  Dest = NumberOrZero(field) != 0;
  return more;
}

bool clsQMImpExp::xpMByte(std::int16_t& Dest) {
  std::string field;
  const bool more = ReadField(kWidthByte, &field);
  Dest = IntegerOrZero<std::int16_t>(field);
  return more;
}

bool clsQMImpExp::xpMInt(std::int16_t& Dest) {
  std::string field;
  const bool more = ReadField(kWidthInt, &field);
  Dest = IntegerOrZero<std::int16_t>(field);
  return more;
}

bool clsQMImpExp::xpMLng(std::int32_t& Dest) {
  std::string field;
  const bool more = ReadField(kWidthLng, &field);
  Dest = IntegerOrZero<std::int32_t>(field);
  return more;
}

bool clsQMImpExp::xpMCur(Currency& Dest) {
  std::string field;
  const bool more = ReadField(kWidthCur, &field);
  const double d = NumberOrZero(field) * 10000;
  // The limit lies just below the 64-bit maximum of about 9.22e18, so llround can't overflow;
  // larger amounts become 0. "1.5" is stored as 15000.
  Dest.scaled = std::fabs(d) < 9.2e18 ? std::llround(d) : 0;
  return more;
}

bool clsQMImpExp::xpMDbl(double& Dest) {
  std::string field;
  const bool more = ReadField(kWidthDbl, &field);
  Dest = NumberOrZero(field);
  return more;
}

bool clsQMImpExp::xpMDte(host::core::Date& Dest) {
  std::string field;
  const bool more = ReadField(kWidthDte, &field);
  Dest = fmtXp2Date(field);
  return more;
}

bool clsQMImpExp::xpMEOR(std::string& Dest) {
  Dest.clear();
  if (file_ == nullptr || Mode != xaImport) return false;
  // Taken before the reading below moves the position, so the last record still answers true.
  const bool more = !EndOfFile();
  if (aType == xfCSV) {
    int c = Next();
    while (c != EOF && !LineBreak(c)) {
      Dest += static_cast<char>(c);
      c = Next();
    }
    ahead_ = c;
    SkipLineBreaks();
  } else if (CROn) {
    int c = Next();
    while (LineBreak(c)) c = Next();
    while (c != EOF && !LineBreak(c)) {
      Dest += static_cast<char>(c);
      c = Next();
    }
    // The line break goes back so that the next ReadFixed finds CR LF as its first two bytes, and
    // the count steps back with it.
    if (c != EOF) std::ungetc(c, file_), --running_;
    EOR = true;
  }
  return more;
}

}  // namespace screens::framework
