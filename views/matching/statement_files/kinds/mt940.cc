// MT940 files: lines typed by a leading ":TAG:"; ":61:" is a transaction,
// ":86:" continues it, and every statement closes with a ":62F:" or
// ":62M:" balance.
#include <algorithm>

#include "views/matching/statement_files/reader_run.h"

namespace qm::matching::statements::detail {
namespace {

class Mt940Structure final : public StructureCheck {
 public:
  void Record(Run& r) override {
    const std::string_view l = r.line;
    if (l.rfind(":61:", 0) == 0) {
      open_ = true;
      open_line_ = r.record_line;
      open_record_.assign(l);
    }
    if (l.rfind(":62F:", 0) == 0 || l.rfind(":62M:", 0) == 0) open_ = false;
  }
  void AtEnd(Run& r) const override {
    if (!open_) return;
    r.RefuseAt("The MT940 file is incomplete: its last statement has no closing balance (:62F:) "
               "after its last transaction (:61:).",
               open_line_, open_record_);
  }
  // Every statement of an MT940 file begins with its reference (":20:").
  bool Recognises(const Run& r) const override { return r.cur_type == ":20:"; }

 private:
  bool open_ = false;
  int open_line_ = 0;
  std::string open_record_;
};

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsAlnum(char c) { return IsUpper(c) || IsDigit(c) || (c >= 'a' && c <= 'z'); }

// Where the parts of a statement line stand:
//   ":61:" value date YYMMDD, [entry date MMDD], mark D, C, RD or RC,
//   [funds code letter], amount (digits, decimal comma), [blanks], type (a
//   letter and three characters), reference.
// Banks write the type short, padded with blanks or not at all ("S   ",
// "N//", "NIT "): the type is what the line has, and the reference begins
// after it and the blanks that pad it to its four characters.
struct StatementLineParts {
  int value_date = 0, mark = 0, mark_length = 0, amount = 0, amount_length = 0;
  int type = 0, type_length = 0, reference = 0;
};

// Amounts have at most 15 characters, the decimal comma included.
constexpr int kMaxAmountLength = 15;
constexpr int kTypeLength = 4;

// Empty when the line fits, else the part that does not.
std::string ParseStatementLine(std::string_view l, int at, StatementLineParts* p) {
  const auto digits = [&](int from, int n) {
    if (from + n > static_cast<int>(l.size())) return false;
    for (int i = from; i < from + n; ++i)
      if (!IsDigit(l[i])) return false;
    return true;
  };
  const auto char_at = [&](int i) { return i < static_cast<int>(l.size()) ? l[i] : '\0'; };
  if (at < 0 || !digits(at, 6)) return "has no value date (YYMMDD).";
  p->value_date = at;
  at += 6;
  if (digits(at, 4)) at += 4;  // the entry date
  p->mark = at;
  if (char_at(at) == 'R' && (char_at(at + 1) == 'C' || char_at(at + 1) == 'D'))
    p->mark_length = 2;
  else if (char_at(at) == 'C' || char_at(at) == 'D')
    p->mark_length = 1;
  else
    return "has no debit or credit mark (D, C, RD or RC).";
  at += p->mark_length;
  if (IsUpper(char_at(at))) ++at;  // the funds code
  p->amount = at;
  while (IsDigit(char_at(at))) ++at;
  if (at > p->amount && char_at(at) == ',') {
    ++at;
    while (IsDigit(char_at(at))) ++at;
  }
  p->amount_length = at - p->amount;
  if (p->amount_length == 0 || p->amount_length > kMaxAmountLength)
    return "has no amount that reads.";
  while (char_at(at) == ' ') ++at;
  p->type = at;
  if (IsUpper(char_at(at))) {
    p->type_length = 1;
    while (p->type_length < kTypeLength && IsAlnum(char_at(at + p->type_length))) ++p->type_length;
  }
  p->reference = at + p->type_length;
  while (p->reference < at + kTypeLength && char_at(p->reference) == ' ') ++p->reference;
  return {};
}

}  // namespace

std::unique_ptr<StructureCheck> MakeMt940Structure() { return std::make_unique<Mt940Structure>(); }

namespace mt940 {

// The format's date, sign and amount positions (those it has) move to
// where the grammar puts them; on a line with the entry date they are the
// generic format's fixed positions. The code and the reference follow the
// amount as the amount reading places them.
bool PlaceStatementLine(Run& r) {
  if (r.Delimited()) return true;
  StatementLineParts p;
  const std::string why = ParseStatementLine(r.line, r.fmt.offimprecs + 4, &p);
  if (!why.empty()) {
    r.Refuse("An MT940 transaction (:61:) " + why);
    return false;
  }
  const auto at = [](int offset, int length) {
    return Position{static_cast<std::int16_t>(offset), static_cast<std::int16_t>(length)};
  };
  if (r.fmt.date.Present()) r.fmt.date = at(p.value_date, 6);
  if (r.fmt.sign.Present()) r.fmt.sign = at(p.mark, p.mark_length);
  if (r.fmt.amountd.Present()) r.fmt.amountd = at(p.amount, p.amount_length);
  Run::Mt940Line& placed = r.mt940_line;
  placed.placed = true;
  placed.full_type = p.type_length == kTypeLength;
  // The code is the type after its letter; a line without a type has none.
  placed.code = p.type + (p.type_length > 0 ? 1 : 0);
  placed.code_length = std::max(p.type_length - 1, 0);
  placed.reference = p.reference;
  return true;
}

std::string CleanAmount(std::string_view text, int* first, int* kept) {
  std::string out;
  bool dot = false;
  *first = 0;
  for (int i = 0; i < static_cast<int>(text.size()); ++i) {
    const char c = text[i];
    if (IsDigit(c) || c == '-' || c == '.') {
      if (out.empty()) *first = i;
      out.push_back(c);
      if (c == '.') dot = true;
    } else if (dot) {
      break;
    }
  }
  *kept = static_cast<int>(out.size());
  return out;
}

// The reference of a ":86:" record: with the row's offset 4 the text after
// up to four "/", with offset 5 the text between the fifth "/" and the next.
std::string Reference86(const Run& r) {
  std::string ref = r.TakeTrimmed(r.row.ref.offset, r.row.ref.length);
  const int steps = r.row.ref.offset == 4 ? 4 : r.row.ref.offset == 5 ? 5 : 0;
  for (int i = 0; i < steps; ++i) {
    const std::size_t slash = ref.find('/');
    if (slash == std::string::npos) break;
    ref = ref.substr(slash + 1);
  }
  if (steps == 5) ref = ref.substr(0, ref.find('/'));
  return ref;
}

void FormatTail(std::string* text) {
  if (text->find("CASH CHQ:") == std::string::npos) return;
  *text = StripLeadingZeros(text->size() > 9 ? text->substr(9, 9) : std::string());
}

}  // namespace mt940
}  // namespace qm::matching::statements::detail
