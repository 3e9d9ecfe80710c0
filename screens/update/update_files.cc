/*
 * Reads and writes the small files behind the updates: the installed revisions in the settings
 * file, and the download log with the rows its history shows. A log record goes out through
 * LogLine and AppendLogRecord as one line of comma-separated values in code page 1252.
 * LoadDownloadHistory takes the way back, converting each line to UTF-8, splitting it with
 * SplitLine, checking it in ParseLogLine and turning it into display text in HistoryRowOf. Writer
 * and reader share one order of values and one way of quoting, so a change to either needs the
 * same change in the other. No state is kept between calls.
 */
#include "update_files.h"

#include <sys/stat.h>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <fstream>

#include "host/core/text.h"

namespace screens::update {

namespace {

constexpr std::size_t kRevisionWidth = 6;
// The value read is cut to the width less one (the read's terminating zero).
constexpr std::size_t kRevisionChars = kRevisionWidth - 1;

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // The carriage return goes too, so lines ending in CR LF read like those ending in LF.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

// The value of `key` in section `section` of the settings text; false when
// the key is not there.
bool ProfileValue(const std::string& text, std::string_view section, std::string_view key,
                  std::string* value) {
  // Section and key match in any letter case, and the first match in the file wins.
  const std::string want_section = Lower(section), want_key = Lower(key);
  bool in_section = false;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string_view line = TrimBlanks(std::string_view(text).substr(at, end - at));
    at = end + 1;
    if (!line.empty() && line.front() == '[') {
      const std::size_t close = line.find(']');
      // A header without its "]" counts as no section, so the keys below it are passed over until
      // the next header.
      in_section = close != std::string_view::npos &&
                   Lower(TrimBlanks(line.substr(1, close - 1))) == want_section;
      continue;
    }
    if (!in_section) continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    if (Lower(TrimBlanks(line.substr(0, equals))) != want_key) continue;
    std::string_view v = TrimBlanks(line.substr(equals + 1));
    // One enclosing pair of quotes is taken off; blanks inside it stay.
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    *value = std::string(v);
    return true;
  }
  return false;
}

// Makes exactly six characters of whatever the file holds: cut to five, filled up with blanks,
// then every non-digit made a blank. "12345678" gives "12345" and one blank; "1a2" gives "1 2" and
// three.
std::string RevisionField(const std::string& text, const char* key, const char* missing) {
  std::string value;
  if (!ProfileValue(text, "General", key, &value)) value = missing;
  value = value.substr(0, std::min(value.size(), kRevisionChars));
  value.resize(kRevisionWidth, ' ');
  for (char& c : value)
    if (c < '0' || c > '9') c = ' ';
  return value;
}

// `n` (0 to 9999) in `digits` places with leading zeros.
std::string Digits(int n, int digits) {
  std::string out(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0 && n > 0; --i, n /= 10) out[static_cast<std::size_t>(i)] = static_cast<char>('0' + n % 10);
  return out;
}
std::string Two(int n) { return Digits(n, 2); }
std::string Four(int n) { return Digits(n, 4); }

// A zero time is written as the day 1899-12-30, which ParseDateValue turns back into zeros. A year
// of 0 writes the time alone, and midnight writes the date alone, as in "#2024-05-01#".
std::string DateValue(const LogTime& t) {
  if (t.zero()) return "#1899-12-30#";
  const std::string date = Four(t.year) + "-" + Two(t.month) + "-" + Two(t.day);
  const std::string time = Two(t.hour) + ":" + Two(t.minute) + ":" + Two(t.second);
  if (t.year == 0) return "#" + time + "#";
  if (t.hour == 0 && t.minute == 0 && t.second == 0) return "#" + date + "#";
  return "#" + date + " " + time + "#";
}

std::string TextValue(std::string_view text) {
  std::string out = "\"";
  // A quote inside the text is doubled, so that SplitLine can tell it from the closing one.
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// Takes exactly `digits` digits with no sign or blank: "07" is a valid hour, "7" is not.
bool Number(std::string_view text, int digits, int* out) {
  if (static_cast<int>(text.size()) != digits) return false;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  *out = n;
  return true;
}

bool ParseTime(std::string_view text, LogTime* t) {
  return text.size() == 8 && text[2] == ':' && text[5] == ':' && Number(text.substr(0, 2), 2, &t->hour) &&
         Number(text.substr(3, 2), 2, &t->minute) && Number(text.substr(6, 2), 2, &t->second) &&
         t->hour < 24 && t->minute < 60 && t->second < 60;
}
bool ParseDate(std::string_view text, LogTime* t) {
  return text.size() == 10 && (text[4] == '-' || text[4] == '/') && text[7] == text[4] &&
         Number(text.substr(0, 4), 4, &t->year) && Number(text.substr(5, 2), 2, &t->month) &&
         Number(text.substr(8, 2), 2, &t->day) && t->month >= 1 && t->month <= 12 &&
         t->day >= 1 && t->day <= 31;
}
// A date value without its "#"s.
bool ParseDateValue(std::string_view text, LogTime* out) {
  LogTime t;
  bool ok = false;
  // The length picks the form: 19 characters are date and time, 10 a date, anything else must be a
  // time. *out is written only when the whole value was read.
  if (text.size() == 19 && text[10] == ' ') {
    ok = ParseDate(text.substr(0, 10), &t) && ParseTime(text.substr(11), &t);
  } else if (text.size() == 10) {
    ok = ParseDate(text, &t);
  } else {
    ok = ParseTime(text, &t);
  }
  if (!ok) return false;
  if (t.year == 1899 && t.month == 12 && t.day == 30) t.year = t.month = t.day = 0;
  *out = t;
  return true;
}

// One value of a line: its text and how it was written.
enum class ValueKind { kText, kDate, kBare };
struct Value {
  ValueKind kind;
  std::string text;
};

// Each pass reads one value, then needs a comma or the end of the line. A comma at the very end
// adds an empty value, and an empty line gives a single one, so the caller must check the count.
bool SplitLine(std::string_view line, std::vector<Value>* out) {
  std::size_t i = 0;
  while (true) {
    Value v{ValueKind::kBare, {}};
    if (i < line.size() && line[i] == '"') {
      v.kind = ValueKind::kText;
      for (++i;; ++i) {
        if (i >= line.size()) return false;
        if (line[i] == '"') {
          if (i + 1 < line.size() && line[i + 1] == '"') {
            v.text += '"';
            ++i;
            continue;
          }
          ++i;
          break;
        }
        v.text += line[i];
      }
    } else if (i < line.size() && line[i] == '#') {
      v.kind = ValueKind::kDate;
      const std::size_t close = line.find('#', i + 1);
      if (close == std::string_view::npos) return false;
      v.text = std::string(line.substr(i + 1, close - i - 1));
      i = close + 1;
    } else {
      const std::size_t comma = std::min(line.find(',', i), line.size());
      v.text = std::string(TrimBlanks(line.substr(i, comma - i)));
      i = comma;
    }
    out->push_back(std::move(v));
    if (i >= line.size()) return true;
    // Anything but a comma after a closing quote or "#" refuses the line, as in "a"b.
    if (line[i] != ',') return false;
    ++i;
  }
}

bool ParseInteger(const std::string& text, std::int64_t* out) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *out);
  // The number must fill the whole text, so "12x" is refused, as is a value too large for 64 bits.
  return error == std::errc() && end == text.data() + text.size();
}

std::string SlashDate(const LogTime& t) {
  return Four(t.year) + "/" + Two(t.month) + "/" + Two(t.day);
}
std::string ClockTime(const LogTime& t) {
  return Two(t.hour) + ":" + Two(t.minute) + ":" + Two(t.second);
}

// The day a date counts from; earlier ones are no file date.
bool Before2000(const LogTime& t) { return t.year < 2000; }

// The new file date as the check set it: shown as a date when it reads as
// one, else as written.
std::string NewFileDateText(const std::string& text) {
  LogTime t;
  const std::string_view v = TrimBlanks(text);
  // Only the first ten characters are tested: "2024-05-01 10:00" shows as "2024/05/01", without
  // its time.
  if (v.size() >= 10 && ParseDate(v.substr(0, 10), &t)) return SlashDate(t);
  return text;
}

}  // namespace

// A file that cannot be opened leaves the text empty and so reads like one without the keys:
// product update 0 and a blank hotfix.
InstalledRevisions ReadInstalledRevisions(const std::string& path) {
  std::string text;
  if (std::ifstream in(path, std::ios::binary); in) {
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return {RevisionField(text, "ProductUpdate", "0     "), RevisionField(text, "Hotfix", "      ")};
}

std::string UpdateAddress(std::string_view address) {
  struct Rewrite {
    const char* from;
    const char* to;
  };
  static constexpr Rewrite kRewrites[] = {{".rpt", ".txt"}, {".ini", ".txt"}, {".dll", ".dl_"}};
  std::string out(address);
  for (const Rewrite& r : kRewrites) {
    const std::string from = r.from;
    // The search runs on a lower-case copy and the change is made in the original, so "QMCHK.RPT"
    // becomes "QMCHK.txt". Positions agree because each ending is replaced by one of the same
    // length.
    for (std::size_t at = 0; (at = Lower(out).find(from, at)) != std::string::npos;) {
      out.replace(at, from.size(), r.to);
      at += from.size();
    }
  }
  return out;
}

std::string FileNameOfPath(std::string_view path) {
  // Capitals as the log's code page has them (accented letters too); a
  // path that is no UTF-8 gets ASCII capitals.
  std::string text;
  if (host::core::Utf8ToCp1252(path, &text) == host::status::kOk) {
    for (char& c : text)
      c = static_cast<char>(host::core::UpperCase1252(static_cast<std::uint8_t>(c)));
    text = host::core::Cp1252ToUtf8(text);
  } else {
    for (char c : path) text += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  // A colon anywhere is taken as a sign of a drive, and the first three characters go:
  // "C:\QM\A.RPT" becomes "QM\A.RPT", whose last part is "A.RPT". A text of three characters or
  // fewer becomes empty.
  if (text.find(':') != std::string::npos) text = text.size() > 3 ? text.substr(3) : std::string();
  const std::size_t last = text.find_last_of("\\/");
  return last == std::string::npos ? text : text.substr(last + 1);
}

LogTime LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&now, &tm);
  // The C library counts years from 1900 and months from 0.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

bool FileTime(const std::string& path, LogTime* out) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  std::tm tm{};
  ::localtime_r(&st.st_mtime, &tm);
  *out = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
  return true;
}

std::string KilobytesText(std::int64_t bytes) {
  std::int64_t whole = bytes / 1000;
  const std::int64_t rest = bytes % 1000;
  // Rounds to the nearest thousand, an exact half to the even number: 1500 and 2500 both give 2,
  // 2501 gives 3.
  if (rest > 500 || (rest == 500 && whole % 2 != 0)) ++whole;
  return std::to_string(whole);
}

std::string LogLine(const LogRecord& r) {
  return DateValue(r.written) + "," + TextValue(r.destination) + "," + TextValue(r.kind) + "," +
         TextValue(r.install_process) + "," + DateValue(r.original_date) + "," +
         TextValue(r.new_file_date) + "," + DateValue(r.start) + "," + DateValue(r.finish) + "," +
         std::to_string(r.update_revision) + "," + std::to_string(r.hotfix_revision) + "," +
         TextValue(r.size_kb);
}

bool ParseLogLine(std::string_view line, LogRecord* out) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::vector<Value> v;
  // The count is checked before the helpers below index into the values by position.
  if (!SplitLine(line, &v) || v.size() != kHistoryColumnCount) return false;
  LogRecord r;
  const auto date = [&](int i, LogTime* t) {
    return v[i].kind == ValueKind::kDate && ParseDateValue(v[i].text, t);
  };
  const auto text = [&](int i, std::string* s) {
    // Text may be quoted or bare; only a value written between "#"s is refused.
    if (v[i].kind == ValueKind::kDate) return false;
    *s = v[i].text;
    return true;
  };
  if (!date(0, &r.written) || !text(1, &r.destination) || !text(2, &r.kind) ||
      !text(3, &r.install_process) || !date(4, &r.original_date) ||
      !text(5, &r.new_file_date) || !date(6, &r.start) || !date(7, &r.finish) ||
      v[8].kind != ValueKind::kBare || !ParseInteger(v[8].text, &r.update_revision) ||
      v[9].kind != ValueKind::kBare || !ParseInteger(v[9].text, &r.hotfix_revision) ||
      !text(10, &r.size_kb)) {
    return false;
  }
  *out = std::move(r);
  return true;
}

bool AppendLogRecord(const std::string& log_path, const LogRecord& record) {
  std::string line;
  // Converted before the file is opened, so a record that cannot be written in the code page
  // leaves the log untouched.
  if (host::core::Utf8ToCp1252(LogLine(record), &line) != host::status::kOk) return false;
  std::FILE* f = std::fopen(log_path.c_str(), "ab");
  if (f == nullptr) return false;
  line += "\r\n";
  const bool written = std::fwrite(line.data(), 1, line.size(), f) == line.size();
  // Closing comes first in the condition, so the file is closed even after a short write. It also
  // reports data that failed only when flushed.
  return std::fclose(f) == 0 && written;
}

HistoryRow HistoryRowOf(const LogRecord& r) {
  HistoryRow row(kHistoryColumnCount);
  // These are cell positions in the displayed row, whose order differs from that of the values in
  // the log line.
  enum Column { kProgram, kPath, kRevision, kType, kProcess, kSize, kDate, kOriginal, kNew, kStart, kFinish };
  const std::string written = SlashDate(r.written) + " " + ClockTime(r.written);
  // An error is recognized by a part of the kind and tested first. Errors, cancels and completions
  // fill only a few cells; the others stay empty.
  if (r.kind.find(kError) != std::string::npos) {
    row[kProgram] = r.kind;
    row[kPath] = r.destination;
    row[kDate] = written;
  } else if (r.kind == kCancelled) {
    row[kProgram] = "Download Cancelled by User";
    row[kDate] = written;
  } else if (r.kind == kComplete) {
    row[kProgram] = "Download Completed Successfully";
    row[kDate] = written;
  } else {
    row[kProgram] = FileNameOfPath(r.destination);
    const std::size_t last = r.destination.find_last_of("\\/");
    row[kPath] = last == std::string::npos ? std::string() : r.destination.substr(0, last + 1);
    // The kind is text here: "1" shows the product update's revision, "2" the hotfix's, and any
    // other kind leaves the cell empty.
    row[kRevision] = r.kind == "1"   ? std::to_string(r.update_revision)
                     : r.kind == "2" ? std::to_string(r.hotfix_revision)
                                     : std::string();
    row[kType] = r.kind == "1" ? "Product Update" : r.kind == "2" ? "Hotfix" : "Other";
    row[kProcess] = r.install_process == "1"   ? "Manual"
                    : r.install_process == "2" ? "Automatic"
                                               : "No Install";
    row[kSize] = r.size_kb;
    row[kDate] = SlashDate(r.written);
    // A zero date falls before 2000 as well, so a record without an original date shows an empty
    // cell.
    row[kOriginal] = Before2000(r.original_date) ? std::string() : SlashDate(r.original_date);
    row[kNew] = NewFileDateText(r.new_file_date);
    row[kStart] = ClockTime(r.start);
    row[kFinish] = ClockTime(r.finish);
  }
  return row;
}

std::vector<HistoryRow> LoadDownloadHistory(const std::string& log_path) {
  std::vector<HistoryRow> rows;
  std::ifstream in(log_path, std::ios::binary);
  if (!in) return rows;
  std::string line;
  while (std::getline(in, line)) {
    LogRecord record;
    // A line that does not parse is passed over and the rest are still listed. The CR that getline
    // leaves is dropped by ParseLogLine.
    if (ParseLogLine(host::core::Cp1252ToUtf8(line), &record)) rows.push_back(HistoryRowOf(record));
  }
  return rows;
}

}  // namespace screens::update
