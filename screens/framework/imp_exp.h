// clsQMImpExp: files of records made of typed fields, fixed width or
// comma-separated, written and read one field at a time. A class without
// UI for programs outside the screens (host macros); one instance handles
// one open file at a time.
//
// Fixed width: each type has its width (text: the length given); "left" and
// "right" say where the text sits, the rest blanks; a longer text is cut.
// Comma-separated: a field after the first of its record is preceded by
// ","; texts and dates are quoted with inner quotes doubled. Records end
// with CR LF (a fixed-width file only when CROn).
//
// Every member traps its own errors: a failed write writes nothing, a
// failed read leaves a zero or empty value, and only xpOpenFile reports an
// error number (53 file not found, 75 path or file access error, 76 path
// not found). Reads answer True when the file was not at its end before.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "host/core/date_time.h"

namespace screens::framework {

enum ExportAction : std::int16_t { xaImport = 0, xaExport = 1 };
enum ExportFormats : std::int16_t { xfText = 0, xfCSV = 1 };
enum ExportOptions : std::int16_t {
  xoFileAsk = 0,
  xoFileApp = 1,
  xoFileNew = 2,
  xoRecNL = 4,
  xoRecSL = 8
};

// The currency type: a 64-bit fixed-point number with 4 decimals.
struct Currency {
  std::int64_t scaled = 0;  // value × 10000
};

class clsQMImpExp {
 public:
  // `clock`: today's date for a date text that names no date.
  explicit clsQMImpExp(const host::core::Clock& clock = host::core::SystemClock());
  ~clsQMImpExp();
  clsQMImpExp(const clsQMImpExp&) = delete;
  clsQMImpExp& operator=(const clsQMImpExp&) = delete;

  std::int32_t handle = 0;
  std::int16_t Mode = xaImport;
  std::int16_t aType = xfText;
  bool CROn = false;
  bool EOR = true;
  std::string CurCh;
  double BytesRead = 0;
  double RecordLength = 0;

  double FileLength() const;
  bool EndOfFile() const;
  double xpLoc() const;

  // "dd mmm, yyyy"; a date before 30 December 1899 writes "01 Jan, 1980".
  std::string fmtDate2Xp(host::core::Date dte) const;
  // The date a text names, or today's date when it names none.
  host::core::Date fmtXp2Date(const std::string& dte) const;

  bool xpOpenFile(const std::string& filename, std::int16_t aMode, std::int16_t FileType,
                  std::int16_t Method, std::int32_t& ErrorNum, bool CRFlag);
  void xpCloseFile();

  void xpEStr(const std::string& value, std::int32_t length);
  void xpEBool(bool value);
  void xpEInt(std::int16_t value);
  void xpELng(std::int32_t value);
  void xpECur(Currency value);
  void xpEDbl(double value);
  void xpEDte(host::core::Date value);
  void xpEFixed(double value, std::int32_t digits, std::int32_t places);
  void xpEEOR();

  bool xpMStr(std::string& Dest, std::int32_t& length);
  bool xpMBool(bool& Dest);
  bool xpMByte(std::int16_t& Dest);
  bool xpMInt(std::int16_t& Dest);
  bool xpMLng(std::int32_t& Dest);
  bool xpMCur(Currency& Dest);
  bool xpMDbl(double& Dest);
  bool xpMDte(host::core::Date& Dest);
  bool xpMEOR(std::string& Dest);

 private:
  void Write(const std::string& field);
  // One field's text (trimmed); false when the file was at its end.
  bool ReadField(int width, std::string* field, std::int32_t* length = nullptr);
  bool ReadFixed(int width, std::string* field, std::int32_t* length);
  bool ReadCsv(std::string* field);
  int Next();  // the next byte, or EOF
  void SkipLineBreaks();

  const host::core::Clock& clock_;
  std::FILE* file_ = nullptr;
  int ahead_ = EOF;  // a comma-separated file's look-ahead
  double running_ = 0;
};

}  // namespace screens::framework
