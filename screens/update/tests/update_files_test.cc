// The update download's files without a server: the revisions of "qm.ini",
// the address rewrites, FileNameOfPath, the log's records and the history
// rows they show as.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "host/testing/temp_dir.h"
#include "screens/update/update_files.h"

namespace screens::update {
namespace {

// The temporary stream closes at the end of the statement, so the text is on disk before the
// caller reads it. Binary mode keeps "\n" and "\r\n" as given, and opening truncates, so one path
// serves the cases in turn.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Both values come back six characters wide. A character that is no digit becomes a space in its
// place, so "12A3" gives "12 3" and two spaces; "1234567" is cut to five digits and gets one
// space. A missing ProductUpdate reads as "0", a missing Hotfix as blanks.
TEST(InstalledRevisions, ValuesAreCutPaddedAndKeptToDigits) {
  struct Case {
    const char* ini;
    const char* product_update;
    const char* hotfix;
  };
  const Case cases[] = {
      {"[General]\nProductUpdate=12A3\nHotfix=7\n", "12 3  ", "7     "},
      {"[General]\nProductUpdate=1234567\nHotfix=0042\n", "12345 ", "0042  "},
      {"[General]\nHotfix=3\n", "0     ", "3     "},
      {"[General]\nProductUpdate=5\n", "5     ", "      "},
      {"[general]\r\n productupdate = \"88\" \r\nHOTFIX=x9\r\n", "88    ", " 9    "},
      // A key of another section is not the key.
      {"[Other]\nProductUpdate=9\nHotfix=9\n[General]\n", "0     ", "      "},
      {"", "0     ", "      "},
  };
  host::testing::TempDir dir;
  const std::string path = (dir / "qm.ini").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    WriteFile(path, c.ini);
    const InstalledRevisions r = ReadInstalledRevisions(path);
    EXPECT_EQ(r.product_update, c.product_update);
    EXPECT_EQ(r.hotfix, c.hotfix);
  }
  const InstalledRevisions none = ReadInstalledRevisions((dir / "missing.ini").string());
  EXPECT_EQ(none.product_update, "0     ");
  EXPECT_EQ(none.hotfix, "      ");
}

// The match ignores capitals and leaves the rest of the address as spelled. It is not tied to the
// end: in the last case the folder "a.ini" is rewritten too.
TEST(UpdateAddress, ReportsSettingsAndLibrariesAreAskedForUnderTheirStoredNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://u.example/qm/settings.ini", "https://u.example/qm/settings.txt"},
      {"https://u.example/qm/QMCHK.RPT", "https://u.example/qm/QMCHK.txt"},
      {"https://u.example/qm/QM4100.DLL", "https://u.example/qm/QM4100.dl_"},
      {"https://u.example/qm/qm4100.Dll", "https://u.example/qm/qm4100.dl_"},
      {"https://u.example/qm/readme.pdf", "https://u.example/qm/readme.pdf"},
      {"https://u.example/a.ini/b.rpt", "https://u.example/a.txt/b.txt"},
  };
  for (const auto& [from, to] : cases) EXPECT_EQ(UpdateAddress(from), to) << from;
}

// Both "\" and "/" separate parts. A path ending in a separator has no name, and neither has the
// drive form "C:x".
TEST(FileNameOfPath, TheLastPartInCapitals) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Sage\\QM67A\\qmchk.rpt", "QMCHK.RPT"},
      {"/srv/sage/QM67A/Reports/qm4100.dll", "QM4100.DLL"},
      {"plain.txt", "PLAIN.TXT"},
      {"C:x", ""},
      {"dir/", ""},
      {"", ""},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(FileNameOfPath(path), name) << path;
}

// A kilobyte is 1000 bytes here. An exact half goes to the even neighbour: 1500 is 1.5 and gives
// 2, 2500 is 2.5 and also gives 2, while 2501 gives 3.
TEST(LogRecords, KilobytesRoundHalvesToEven) {
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "0"}, {499, "0"}, {500, "0"}, {501, "1"}, {1500, "2"}, {2500, "2"}, {2501, "3"},
      {123456789, "123457"}};
  for (const auto& [bytes, kb] : cases) EXPECT_EQ(KilobytesText(bytes), kb) << bytes;
}

// The base record that the tests copy and then change in a few fields. The expected line and
// history rows spell out its values, so a change here must be carried into them.
LogRecord Download() {
  LogRecord r;
  r.written = {2026, 3, 4, 10, 11, 12};
  r.destination = "/srv/QM67A/Reports/qmchk.rpt";
  r.kind = "1";
  r.install_process = "1";
  r.original_date = {2025, 1, 2, 3, 4, 5};
  r.new_file_date = "2026-03-01";
  r.start = {2026, 3, 4, 10, 11, 0};
  r.finish = {2026, 3, 4, 10, 11, 11};
  r.update_revision = 12;
  r.hotfix_revision = 3;
  r.size_kb = "42";
  return r;
}

// A path holding a quote and a comma, zero dates and negative numbers come
// back as written; the line is exactly the documented form.
TEST(LogRecords, RecordsRoundTripThroughTheirLine) {
  LogRecord r = Download();
  r.destination = "/srv/QM67A/a \"quoted\", name/x.rpt";
  // A zero date is written as the bare day 1899-12-30, without a time, and must read back as zero.
  r.original_date = {};
  r.update_revision = -1;
  const std::string line = LogLine(r);
  EXPECT_EQ(line,
            "#2026-03-04 10:11:12#,\"/srv/QM67A/a \"\"quoted\"\", name/x.rpt\",\"1\",\"1\","
            "#1899-12-30#,\"2026-03-01\",#2026-03-04 10:11:00#,#2026-03-04 10:11:11#,-1,3,\"42\"");
  LogRecord back;
  ASSERT_TRUE(ParseLogLine(line, &back));
  EXPECT_EQ(back.destination, r.destination);
  EXPECT_TRUE(back.original_date.zero());
  EXPECT_EQ(back.written, r.written);
  EXPECT_EQ(back.finish, r.finish);
  EXPECT_EQ(back.update_revision, -1);
  EXPECT_EQ(back.size_kb, "42");
  // A line taken from a CRLF file up to its "\n" still ends in "\r", which must not spoil the
  // record.
  EXPECT_TRUE(ParseLogLine(line + "\r", &back));
}

TEST(LogRecords, MalformedLinesAreRefused) {
  const std::string good = LogLine(Download());
  // The first comma ends the first date, so good.substr(good.find(',')) is a good record without
  // its first value; the last three lines differ from a good one in that value alone.
  const std::string bad[] = {
      "",
      "garbage",
      good.substr(0, good.size() - 5),                       // cut inside a text
      good + ",\"12\"",                                        // 12 values
      "\"2026-03-04\"" + good.substr(good.find(',')),         // a text where a date belongs
      "#2026-13-04 10:11:12#" + good.substr(good.find(',')),  // no such month
      "#2026-03-04 10:11:12" + good.substr(good.find(',')),   // no closing #
  };
  for (const std::string& line : bad) {
    LogRecord r;
    EXPECT_FALSE(ParseLogLine(line, &r)) << line;
  }
}

// The kind picks the layout. Kind "1" shows the update revision, 12, kind "2" the hotfix revision,
// 3, and an unknown number none. Kinds that are messages put their text in the first column and
// the full time of writing in the seventh.
TEST(History, EachKindOfRecordShowsItsColumns) {
  const LogRecord download = Download();
  LogRecord hotfix = Download();
  hotfix.kind = "2";
  hotfix.install_process = "2";
  LogRecord other = Download();
  other.kind = "7";
  other.install_process = "9";
  LogRecord replaced_1999 = Download();
  replaced_1999.original_date = {1999, 5, 1, 0, 0, 0};
  // The destination stays set here, yet the expected row leaves it out; the size and error rows
  // show it whole, not split into name and folder.
  LogRecord cancelled = Download();
  cancelled.kind = kCancelled;
  LogRecord size = Download();
  size.kind = kSizeError;
  LogRecord error = Download();
  // kError is only the start of the kind; the message follows with nothing between, hence
  // "ErrorCouldn't" in the row.
  error.kind = std::string(kError) + "Couldn't connect to server";
  LogRecord complete = Download();
  complete.kind = kComplete;
  complete.destination.clear();
  struct Case {
    const LogRecord* record;
    HistoryRow row;
  };
  const Case cases[] = {
      {&download,
       {"QMCHK.RPT", "/srv/QM67A/Reports/", "12", "Product Update", "Manual", "42", "2026/03/04",
        "2025/01/02", "2026/03/01", "10:11:00", "10:11:11"}},
      {&hotfix,
       {"QMCHK.RPT", "/srv/QM67A/Reports/", "3", "Hotfix", "Automatic", "42", "2026/03/04",
        "2025/01/02", "2026/03/01", "10:11:00", "10:11:11"}},
      {&other,
       {"QMCHK.RPT", "/srv/QM67A/Reports/", "", "Other", "No Install", "42", "2026/03/04",
        "2025/01/02", "2026/03/01", "10:11:00", "10:11:11"}},
      {&replaced_1999,
       {"QMCHK.RPT", "/srv/QM67A/Reports/", "12", "Product Update", "Manual", "42", "2026/03/04",
        "", "2026/03/01", "10:11:00", "10:11:11"}},
      {&cancelled,
       {"Download Cancelled by User", "", "", "", "", "", "2026/03/04 10:11:12", "", "", "", ""}},
      {&size,
       {"File Size Error", "/srv/QM67A/Reports/qmchk.rpt", "", "", "", "", "2026/03/04 10:11:12", "",
        "", "", ""}},
      {&error,
       {"ErrorCouldn't connect to server", "/srv/QM67A/Reports/qmchk.rpt", "", "", "", "",
        "2026/03/04 10:11:12", "", "", "", ""}},
      {&complete,
       {"Download Completed Successfully", "", "", "", "", "", "2026/03/04 10:11:12", "", "", "",
        ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record->kind);
    LogRecord back;
    // Going through the log line first tests the rows on what a stored log gives back.
    ASSERT_TRUE(ParseLogLine(LogLine(*c.record), &back));
    EXPECT_EQ(HistoryRowOf(back), c.row);
  }
}

// The log is Windows-1252 on disk; unreadable lines between good ones are
// skipped; no log is an empty history.
TEST(History, TheLogIsReadInItsCodePageSkippingBadLines) {
  host::testing::TempDir dir;
  const std::string log = (dir / "QMUPDATE.LOG").string();
  EXPECT_TRUE(LoadDownloadHistory(log).empty());
  LogRecord r = Download();
  r.destination = "/srv/QM67A/Rapports/\xC3\xA9t\xC3\xA9.rpt";  // "été" in UTF-8
  ASSERT_TRUE(AppendLogRecord(log, r));
  { std::ofstream(log, std::ios::app | std::ios::binary) << "not a record\r\n"; }
  ASSERT_TRUE(AppendLogRecord(log, Download()));
  // The raw bytes are read because the history alone would not show the encoding on disk: "é" must
  // be the single byte E9, not C3 A9.
  std::ifstream in(log, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(bytes.find("/Rapports/\xE9t\xE9.rpt"), std::string::npos);
  const std::vector<HistoryRow> rows = LoadDownloadHistory(log);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0], "\xC3\x89T\xC3\x89.RPT");
  EXPECT_EQ(rows[0][1], "/srv/QM67A/Rapports/");
  EXPECT_EQ(rows[1][0], "QMCHK.RPT");
}

}  // namespace
}  // namespace screens::update
