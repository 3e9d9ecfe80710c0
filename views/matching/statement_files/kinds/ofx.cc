// OFX files: read as lines that each begin with a tag; a "<STMTTRN>" opens
// a transaction, its tags ("<TRNAMT>", "<NAME>" ...) are collected until
// "</STMTTRN>" writes it.
#include <algorithm>
#include <cctype>

#include "views/matching/statement_files/reader_run.h"

namespace qm::matching::statements::detail {
namespace {

// Tells whether a file stops inside a transaction, and cuts tags, codes and reference texts out of
// its lines. The check carries one flag and the opening line from record to record, so Record must
// see the records in file order before AtEnd reads the result. The other functions keep no state
// and work on the run or string passed in. FindTag settles a record's type, and ComposeReference
// relies on the code and descriptions already gathered in the run.
class OfxStructure final : public StructureCheck {
 public:
  void Record(Run& r) override {
    const std::string_view l = r.line;
    if (StartsWithNoCase(l, "<STMTTRN>")) {
      open_ = true;
      open_line_ = r.record_line;
    }
    if (StartsWithNoCase(l, "</STMTTRN>")) open_ = false;
  }
  void AtEnd(Run& r) const override {
    if (!open_) return;
    r.RefuseAt("The OFX file is incomplete: it ends inside a transaction (<STMTTRN> without "
               "</STMTTRN>).",
               open_line_, "<STMTTRN>");
  }
  // Every OFX file's content is one "<OFX>" element.
  bool Recognises(const Run& r) const override { return StartsWithNoCase(r.cur_type, "<OFX>"); }

 private:
  bool open_ = false;
  int open_line_ = 0;
};

// "IN" and six digits, else "M" and five digits: an invoice or a deposit
// number in the reference.
bool NumberAfter(const std::string& text, const char* prefix, int digits, std::string* out) {
  // Only the first occurrence of the prefix is tried, and digits beyond the count are left off:
  // "IN1234567" gives "IN123456".
  const std::size_t at = text.find(prefix);
  if (at == std::string::npos) return false;
  const std::size_t start = at + std::char_traits<char>::length(prefix);
  if (start + digits > text.size()) return false;
  for (int i = 0; i < digits; ++i)
    if (!IsDigit(text[start + i])) return false;
  *out = text.substr(at, start + digits - at);
  return true;
}

}  // namespace

std::unique_ptr<StructureCheck> MakeOfxStructure() { return std::make_unique<OfxStructure>(); }

namespace ofx {

bool FindTag(Run& r) {
  const std::string& t = r.cur_type;
  const std::size_t open = t.find('<');
  if (open == std::string::npos) return false;
  const std::size_t nul = t.find('\0');
  const std::size_t close = t.find('>', open);
  // A NUL before the ">" means the tag is not whole; the run is then left unchanged.
  if (close == std::string::npos || (nul != std::string::npos && nul < close)) return false;
  r.cur_type = t.substr(open, close - open + 1);
  r.type_len = static_cast<int>(r.cur_type.size());
  r.ofx_tag_pos = static_cast<int>(open);
  // Offsets count from the tag, so an indented line moves the base: with "  <NAME>" it grows by 2
  // and the type becomes "<NAME>".
  if (open > 0) r.fmt.offimprecs = static_cast<std::int16_t>(r.fmt.offimprecs + open);
  return true;
}

void ComposeReference(Run& r) {
  const auto replace_with_invoice_or_deposit = [&] {
    const std::string before = r.ref_result.substr(0, kReferenceSize);
    std::string number;
    if (NumberAfter(before, "IN", 6, &number)) {
      r.transcode = "INVOICE";
    } else if (NumberAfter(before, "M", 5, &number)) {
      r.transcode = "DEPOSIT";
    } else {
      return;
    }
    // The full wording is kept here because the number replaces it in the reference.
    r.import_desc = before;
    r.ref_result = number;
  };
  if (r.FormatIs({188})) {
    if (!IsBlank(r.desc1))
      r.ref_result = r.desc1;
    else if (!IsBlank(r.desc))
      r.ref_result.clear();
    // At most 58 characters leave room for the blank and one character of desc within the 60.
    if (!IsBlank(r.desc) &&
        host::core::TrimmedTrailingBlanksAndNuls(r.ref_result).size() < kReferenceSize - 1)
      r.ref_result = (host::core::TrimmedTrailingBlanksAndNuls(r.ref_result) + " " +
                      host::core::TrimmedBlanksAndTrailingNuls(r.desc))
                         .substr(0, kReferenceSize);
    r.ref_result = host::core::TrimmedBlanksAndTrailingNuls(r.ref_result);
    return;
  }
  // A code of "OTHER" skips desc1, so a reference already read is kept and searched for a number.
  if (!StartsWithNoCase(r.transcode, "OTHER") && !IsBlank(r.desc1)) {
    r.ref_result = r.desc1;
  } else if (IsBlank(r.ref_result) && !IsBlank(r.desc)) {
    r.ref_result = r.desc;
  } else {
    replace_with_invoice_or_deposit();
  }
}

// "[DEBIT]</TRNTYPE>" becomes "DEBIT"; when nothing remains, Run::ReadCode puts "OTHER".
void CleanCode(std::string* code) {
  std::string c = code->substr(0, code->find('<'));
  std::replace(c.begin(), c.end(), '[', ' ');
  std::replace(c.begin(), c.end(), ']', ' ');
  *code = host::core::TrimmedBlanksAndTrailingNuls(c);
}

void FormatTail(std::string* text) {
  *text = StripLeadingZeros(text->substr(0, text->find('<')));
}

}  // namespace ofx

}  // namespace qm::matching::statements::detail
