// Batches the posting tests make through the batch views and the runs that
// post them, as view scripts run by the qm program on the sample company
// (sample_company.h).
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sample_company.h"

namespace qm::posting::testing {

// An entry of a batch the tests make: one receipt line (a negative amount
// is a payment line).
struct Entry {
  std::string reference;  // "" leaves it blank
  std::string amount;
  std::string description = "Sale";
  std::string account = "4000";
  std::string payee;  // MISCCODE, "" for none
  std::string date;   // DATE (YYYY-MM-DD), "" for the session date
};

struct Batch {
  std::vector<Entry> entries;
  bool deposit = false;
  std::string prefix;        // DEPPREF
  std::string bank;          // empty: the default bank
  bool ready = true;         // SWTOPOST 1
};

// A word of a view script: quoted, its quotes and backslashes escaped.
inline std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The script that makes `batch` as the next batch.
inline std::string BatchScript(const Batch& batch) {
  std::string s =
      "open c QM0009\nopen h QM0010\nopen d QM0011\n"
      "compose c h\ncompose h c d - -\ncompose d h - - -\n"
      "put c BATCHID 000000\ninit c\n";
  if (!batch.bank.empty()) s += "put c BANKCODE " + batch.bank + "\n";
  if (batch.deposit) s += "put c SWPRINTDEP 1\n";
  if (!batch.prefix.empty()) s += "put c DEPPREF " + batch.prefix + "\n";
  s += "update c\nexpect 0\n";
  for (const Entry& e : batch.entries) {
    s += "init h\n";
    s += e.reference.empty() ? "put h REFERENCE \" \" noverify\n"
                             : "put h REFERENCE " + Quoted(e.reference) + "\n";
    s += "put h TEXTDESC " + Quoted(e.description) + "\n";
    if (!e.payee.empty()) s += "put h MISCCODE " + Quoted(e.payee) + "\n";
    if (!e.date.empty()) s += "put h DATE " + e.date + "\n";
    s += "init d\n";
    if (e.amount[0] == '-')
      s += "put d SRCECODE PY\nput d ACCTID " + e.account + "\nput d CREDITAMT " +
           e.amount.substr(1) + "\n";
    else
      s += "put d SRCECODE RC\nput d ACCTID " + e.account + "\nput d DTLAMOUNT " + e.amount +
           "\n";
    s += "insert d\nexpect 0\ninsert h\nexpect 0\npost d\nexpect 0\n";
  }
  if (batch.ready) s += "put c SWTOPOST 1\nupdate c\nexpect 0\n";
  return s;
}

// The script of a run over batches `from` to `to` with `puts` on QMPOST.
inline std::string PostScript(const std::string& from, const std::string& to,
                       const std::string& puts = "") {
  return "open p QM0095\nput p BATCHIDFR " + from + "\nput p BATCHIDTO " + to + "\n" + puts +
         "process p\n";
}

// TDBANK clears A/R and A/P through accounts of its own (1200, 2300), as
// ledger entries need.
inline constexpr const char* kBankClearsLedgers = R"(open b QM0003
put b BANKCODE TDBANK
read b
put b SWCLRACCT 1
put b ACCTARCLR 1200
put b ACCTAPCLR 2300
update b
expect 0
post b
expect 0
)";

// The entry views of a batch opened and composed with the applied
// documents under each detail (c control, h header, d detail, v header
// optional fields, p payee, s applied documents).
inline constexpr const char* kEntryViewsWithDocuments = R"(open c QM0009
open h QM0010
open d QM0011
open v QM0404
open p QM0014
open s QM0012
compose c h
compose h c d p v
compose d h s - -
compose v h
compose p h
compose s d - -
)";

// What a run that rolled back leaves: batch 000001 as it was, ready, and
// no transaction, journal or new posting sequence.
inline constexpr const char* kNothingPosted = R"(open c QM0009
put c BATCHID 000001
read c
expect c STATUS 0
expect c ACTIVESW A
expect c SWTOPOST 1
expect c POSTSEQ 0
open t QM0018
browse t ""
fetch t
expect error
open j QM0028
browse j ""
fetch j
expect error
open o QM0001
read o
expect o NPSTSEQN 1
)";

// A script reading the rows of `view` under `filter` in key order: each of
// `rows` is one fetched row's expectations, "FIELD value" parts separated
// by ";"; no row follows the last.
inline std::string Rows(const std::string& view, const std::string& filter,
                        std::initializer_list<std::string> rows) {
  const std::string v = "v" + view;
  std::string s = "open " + v + " " + view + "\nbrowse " + v + " " + Quoted(filter) + "\n";
  for (const std::string& row : rows) {
    s += "fetch " + v + "\nexpect 0\n";
    std::size_t at = 0;
    while (at < row.size()) {
      std::size_t end = row.find(';', at);
      if (end == std::string::npos) end = row.size();
      s += "expect " + v + " " + row.substr(at, end - at) + "\n";
      at = end + 1;
    }
  }
  return s + "fetch " + v + "\nexpect error\n";
}

class BatchPosting : public ::testing::Test {
 protected:
  SampleCompany company_;

  void Make(const Batch& batch) { company_.Text(BatchScript(batch)); }
  // A run and the expectations of its answer and messages.
  std::string Post(const std::string& from, const std::string& to, const std::string& puts,
                   const std::string& expects) {
    return company_.Text(PostScript(from, to, puts) + expects);
  }
  void Check(const std::string& script) { company_.Text(script); }
};

}  // namespace qm::posting::testing
