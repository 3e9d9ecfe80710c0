// Rules of single formats of the catalogue that no format field expresses
// (the rest sit where the step they change is: docs/statement_files.md).
#include "reader_run.h"

namespace qm::matching::statements::detail {

// Format 118: long bank wordings shortened, so that the reference keeps
// what tells lines apart.
std::string ShortenReference118(std::string_view raw) {
  std::string t(raw);
  if (t.rfind("CHEQUE", 0) == 0) return t;
  if (t.find("*********") != std::string::npos) {
    std::string collapsed;
    for (char c : t)
      if (!(c == '*' && !collapsed.empty() && collapsed.back() == '*')) collapsed.push_back(c);
    t = collapsed;
  }
  static constexpr std::pair<const char*, const char*> kShort[] = {
      {"INSTANT TELLER DEPOSIT", "INSTANT DEP"}, {"INTERNET TRANSFER FROM", "FROM"},
      {"MISCELLANEOUS PAYMENT", "MISC.PMT"},     {"DEBIT MEMO SETTLEMENT", "DR MEMO SETTL"},
      {"AMERICAN EXPRESS", "AMEX"},              {"INTERNET BILL PMT", "INT BILL PMT"},
  };
  for (const auto& [long_form, short_form] : kShort) {
    const std::string_view l = long_form;
    if (t.compare(0, l.size(), l) == 0) return short_form + t.substr(l.size());
  }
  return t;
}

// Format 117: the code becomes the last of these keywords that occurs in
// it, each tested on the code as the previous test left it.
std::string Keyword117(std::string_view code) {
  std::string c(code);
  for (const char* k : {"DEPOSIT", "CHECK", "TRANSFER", "INTEREST", "FEE", "XFER"})
    if (FindNoCase(c, k) != std::string::npos) c = k;
  return c;
}

}  // namespace qm::matching::statements::detail
