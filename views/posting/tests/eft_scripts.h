// The EFT setup and batches of the tests that post EFT batches on a sample
// company with the EFT application: a small delimited format of our own,
// the EFT bank TDBANK and payee 1000 with its EFT bank record.
#pragma once

#include <string>
#include <vector>

namespace qm::posting::testing {

struct Payee {
  std::string account = "222", bank = "Default Bank";
};

// A line of a format: its record group ("H", "D", "T"), order, item and
// length.
struct FormatLine {
  std::string group;
  int order, item, length;
};

struct EftSetup {
  std::string folder;            // XPRTPATH
  std::string format = "TESTFMT";
  std::string text;              // TEXTDESC of the EFT bank
  std::string extension = "TXT";
  int secure = 0;                // SECUREFMT
  std::string seed;              // SEEDNO ("" none)
  std::string bank_puts;         // more puts on the EFT bank ("put e ...")
  Payee payee;
  // The batch in the header; the payee's name, account and amount per
  // entry; count and total in the trailer.
  std::vector<FormatLine> lines = {{"H", 10, 30, 6},  {"D", 10, 37, 20}, {"D", 20, 38, 30},
                                   {"D", 30, 24, 15}, {"T", 10, 34, 6},  {"T", 20, 32, 15}};
  int format_type = 1;  // FORMATTYPE: 0 fixed width, 1 delimited by "|"
};

// The format `format` of `lines`.
inline std::string EftFormatScript(const std::string& format, int secure,
                                   const std::vector<FormatLine>& lines, int format_type = 1) {
  std::string s = "open f QM0106\ninit f\nput f BANKFORMAT " + format + "\nput f FORMATTYPE " +
                  std::to_string(format_type) + "\n" +
                  (format_type == 1 ? "put f FORMATDELM 3\n" : "") + "put f SECUREFMT " +
                  std::to_string(secure) + "\ninsert f\nexpect 0\nopen l QM0107\n";
  for (const FormatLine& l : lines)
    s += "init l\nput l BANKFORMAT " + format + "\nput l FIELDTYPE " + l.group +
         "\nput l FIELDCNT " + std::to_string(l.order) + "\nput l FIELDDATA " +
         std::to_string(l.item) + "\nput l FIELDLEN " + std::to_string(l.length) +
         "\ninsert l\nexpect 0\n";
  return s + "post l\nexpect 0\nclose f\nclose l\n";
}

// A small delimited format of our own ("|"), the EFT bank and the payee.
inline std::string EftSetupScript(const EftSetup& e) {
  std::string s = EftFormatScript(e.format, e.secure, e.lines, e.format_type);
  s += "open e QM0101\ninit e\nput e BANKCODE TDBANK\nput e XPRTPATH \"" + e.folder +
       "\"\nput e FILEEXT \"" + e.extension + "\"\nput e BANKFORMAT " + e.format + "\n";
  if (!e.text.empty()) s += "put e TEXTDESC \"" + e.text + "\"\n";
  if (!e.seed.empty()) s += "put e SEEDNO \"" + e.seed + "\"\n";
  s += e.bank_puts;
  s += "insert e\nexpect 0\npost e\nexpect 0\n"
       "open y QM0102\ninit y\nput y MISCCODE 1000\nput y BANKCODE TDBANK\nput y UNIQUIFIER 1\n"
       "put y BANKNAME \"" + e.payee.bank + "\"\nput y ACCOUNT \"" + e.payee.account +
       "\"\nput y SWDEFAULT 1\ninsert y\nexpect 0\npost y\nexpect 0\n";
  return s;
}

// An EFT batch of payments (negative amounts) to payee 1000, references
// `prefix` + 1, 2, ... (a reference posted before refuses its entry).
inline std::string EftBatchScript(const std::vector<std::string>& amounts,
                                  const std::string& prefix = "R") {
  // Each amount is a payment: "-20" pays 20.
  std::string s =
      "open c QM0009\nopen h QM0010\nopen d QM0011\nopen v QM0404\nopen p QM0014\n"
      "compose c h\ncompose h c d p v\ncompose d h - - -\ncompose v h\ncompose p h\n"
      "put c BATCHID 000000\ninit c\nput c BATCHTYPE 2\nupdate c\nexpect 0\n";
  int n = 0;
  for (const std::string& amount : amounts) {
    ++n;
    s += "init h\nput h REFERENCE " + prefix + std::to_string(n) +
         "\nput h MISCCODE 1000 noverify\nput h TEXTDESC \"Supplies\"\ninit d\n";
    s += "put d SRCECODE PY\nput d ACCTID 4000\nput d CREDITAMT " + amount.substr(1) + "\n";
    s += "insert d\nexpect 0\ninit p\n";
    s += "insert p\nexpect 0\ninsert h\nexpect 0\npost d\nexpect 0\n";
  }
  s += "put c SWTOPOST 1\nupdate c\nexpect 0\n";
  return s;
}

}  // namespace qm::posting::testing
