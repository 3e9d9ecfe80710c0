// The files of the product update download, without UI: the revisions read
// from "qm.ini", the address a file is fetched from, the download log
// "QMUPDATE.LOG" (one record a line) and the rows of the download history.
//
// Log records: 11 values separated by ","; texts in double quotes (a
// double quote inside doubled), numbers bare, dates between "#" as
// "yyyy-mm-dd hh:mm:ss" ("yyyy-mm-dd" or "hh:mm:ss" when the other part is
// zero). The zero date is written "#1899-12-30#". The file is
// Windows-1252: texts are converted from UTF-8 on the way in and back on
// the way out. None of these routines raises.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace screens::update {

// The two installed revisions, each six characters (see ReadInstalledRevisions).
struct InstalledRevisions {
  std::string product_update;
  std::string hotfix;
};
// The keys ProductUpdate and Hotfix of section "General" of the settings
// file at `path`: at most 5 characters of a value, blank-padded to 6, every
// character that is no digit a blank; a missing key (or file) gives "0" and
// five blanks for ProductUpdate, six blanks for Hotfix. Section and key
// names compare without regard to case; a value in double quotes loses them.
InstalledRevisions ReadInstalledRevisions(const std::string& path);

// The address a file is requested at: ".rpt" and ".ini" become ".txt" and
// ".dll" becomes ".dl_", in any letter case, wherever they stand.
std::string UpdateAddress(std::string_view address);

// The path's file name in upper case: after a ":" the first three
// characters go; then what follows the last "\" or "/", or the whole text.
std::string FileNameOfPath(std::string_view path);

// A date and time of the log; all zero is the zero date.
struct LogTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  bool zero() const { return year == 0 && hour == 0 && minute == 0 && second == 0; }
  bool operator==(const LogTime&) const = default;
};
// The local time now, and a file's last-modified time (false when there is
// no file).
LogTime LocalNow();
bool FileTime(const std::string& path, LogTime* out);

// The status words of value 3 for the records that are no download.
inline constexpr char kCancelled[] = "Cancelled";
inline constexpr char kSizeError[] = "File Size Error";
inline constexpr char kError[] = "Error";
inline constexpr char kComplete[] = "Complete";

// One record of the log, its 11 values in order.
struct LogRecord {
  LogTime written;             // 1
  std::string destination;     // 2 (empty in a completion record)
  std::string kind;            // 3 install type, or a status word
  std::string install_process; // 4
  LogTime original_date;       // 5
  std::string new_file_date;   // 6
  LogTime start;               // 7
  LogTime finish;              // 8
  std::int64_t update_revision = 0;  // 9
  std::int64_t hotfix_revision = 0;  // 10
  std::string size_kb;         // 11
};

// Bytes as whole kilobytes of 1000, halves to the even neighbour.
std::string KilobytesText(std::int64_t bytes);

// The record's line (without the line break), in UTF-8; the file takes its
// Windows-1252 form (AppendLogRecord).
std::string LogLine(const LogRecord& record);
// A line of the log (UTF-8, without its line break) back into a record;
// false for a line that is not 11 values of their kinds.
bool ParseLogLine(std::string_view line, LogRecord* out);
// Opens the log for appending (made when missing), writes the record's line
// and closes it; false when the file cannot be written.
bool AppendLogRecord(const std::string& log_path, const LogRecord& record);

// The columns of the history list, in order.
inline constexpr const char* kHistoryColumns[] = {
    "Program",         "Download Path",      "Revision",      "Install Type",
    "Install Process", "Size(kb)",           "Date Downloaded", "Original File Date",
    "New File Date",   "Start",              "Finish"};
inline constexpr int kHistoryColumnCount = 11;
using HistoryRow = std::vector<std::string>;  // kHistoryColumnCount texts

// What the history list shows of a record.
HistoryRow HistoryRowOf(const LogRecord& record);
// Every record of the log that can be read, as rows (none when there is no
// log); lines that cannot be read are skipped.
std::vector<HistoryRow> LoadDownloadHistory(const std::string& log_path);

}  // namespace screens::update
