// Transaction codes and amounts of a statement line.
#include <algorithm>

#include "host/core/text.h"
#include "reader_run.h"

namespace qm::matching::statements::detail {
namespace {

using host::core::Decimal;
using host::core::Int128;

// Integer digits an amount may have: AMOUNT holds 19 digits, 3 of them
// decimals.
constexpr int kMaxIntegerDigits = 16;
constexpr int kMaxDigits = 30;

// A cleaned amount text ("-", "." and digits) as a decimal: digits with at
// most one ".", one "-" at the start or at the end. Anything else, or no
// digit at all, does not read.
bool ParseAmount(std::string_view text, Decimal* out) {
  std::string t = host::core::TrimmedTrailingBlanksAndNuls(text);
  bool negative = false;
  if (!t.empty() && t.front() == '-') {
    negative = true;
    t.erase(0, 1);
  } else if (!t.empty() && t.back() == '-') {
    negative = true;
    t.pop_back();
  }
  Int128 unscaled = 0;
  int digits = 0, integer_digits = 0, scale = 0;
  bool dot = false;
  for (char c : t) {
    if (c == '.') {
      if (dot) return false;
      dot = true;
      continue;
    }
    if (!IsDigit(c)) return false;
    if (unscaled == 0 && c == '0' && !dot) {
      ++digits;
      continue;
    }
    if (++digits > kMaxDigits + 64) return false;
    if (dot) {
      if (scale >= kMaxDigits) continue;  // beyond any precision kept
      ++scale;
    } else if (++integer_digits > kMaxIntegerDigits) {
      return false;
    }
    unscaled = unscaled * 10 + (c - '0');
  }
  if (digits == 0) return false;
  Decimal v(negative ? -unscaled : unscaled, scale);
  return v.Rescale(kAmountDecimals, out) == 0;
}

// The digit an overpunched sign character stands for.
int OverpunchDigit(char c) {
  if (c >= 'A' && c <= 'I') return c - 'A' + 1;
  if (c >= 'J' && c <= 'R') return c - 'J' + 1;
  if (c == '{' || c == '}') return 0;
  return -1;
}

bool OverpunchNegative(char c) { return (c >= 'J' && c <= 'R') || c == '}'; }

// An amount text cleaned to digits, "-" and ".": the blanks, grouping
// commas, parentheses and "+" a bank writes around a number are dropped.
// Any other character (a letter, "1e308", "0x10") makes it no number of
// the format, which is refused rather than read as other digits: false.
bool Clean(std::string_view text, std::string* out) {
  out->clear();
  for (char c : text) {
    if (IsDigit(c) || c == '-' || c == '.') out->push_back(c);
    else if (c == '\0') break;
    else if (c != ' ' && c != ',' && c != '(' && c != ')' && c != '+') return false;
  }
  return true;
}

std::string RightJustifiedZeros(std::string_view code, int length) {
  std::string t = host::core::TrimmedTrailingBlanksAndNuls(code);
  if (static_cast<int>(t.size()) < length) t.insert(0, length - t.size(), ' ');
  for (char& c : t)
    if (c == ' ') c = '0';
    else break;
  return t;
}

}  // namespace

void Run::ReadCode(Position p, std::int16_t trim) {
  if (p.offset <= 0 && p.length <= 0) return;
  const int length = std::min<int>(p.length, kCodeSize);
  std::string code;
  if (FormatIs({51}))
    code = Take(p.offset, length + 1).substr(std::min(1, length + 1));
  else
    code = Take(p.offset, length);
  if (code.size() > 2 && FormatIs({51})) code.resize(2);
  switch (fmt.formattran) {
    case 1:
      code = std::string(host::core::TrimLeadingBlanks(code));
      break;
    case 2:
      if (host::core::TrimmedTrailingBlanksAndNuls(code) != "000000") code = StripLeadingZeros(code);
      break;
    case 3:
      code = RightJustifiedZeros(code, length);
      break;
    case 4: {
      const int n = std::clamp<int>(trim, 0, kCodeSize);
      const std::string t = host::core::TrimmedBlanksAndTrailingNuls(code);
      if (NonBlankCount(code) < length - n) {
        code = RightJustifiedZeros(Padded(t, n), n);
      } else {
        const std::string all = host::core::TrimmedTrailingBlanksAndNuls(code);
        code = all.size() > static_cast<std::size_t>(n) ? all.substr(all.size() - n) : all;
      }
      break;
    }
    case 5:
      if (!fmt.endtran[2].empty()) code = code.substr(0, code.find(fmt.endtran[2][0]));
      break;
    default:
      break;
  }
  if (Is(FileKind::kOfx)) ofx::CleanCode(&code);
  transcode = host::core::TrimmedTrailingBlanksAndNuls(code);
  if (transcode.empty()) transcode = "OTHER";
}

void Run::ReadAmount(Position debit, Position credit) {
  if (debit.offset <= 0 && debit.length <= 0) return;
  std::string text =
      host::core::TrimmedTrailingBlanksAndNuls(Take(debit.offset, std::min<int>(debit.length, kCodeSize)));
  const bool mt940 = Is(FileKind::kMt940);
  if (mt940) {
    std::replace(text.begin(), text.end(), ',', '.');
    if (FormatIs({216})) text = text.substr(0, text.find('N'));
  }
  // OFX amounts carry no thousands separators, and the standard lets a
  // comma be the decimal separator: a comma without a point is one, and an
  // amount with both, or with two commas, cannot be read.
  bool ofx_unreadable = false;
  if (ofx_line_mode) {
    const auto commas = std::count(text.begin(), text.end(), ',');
    if (commas == 1 && text.find('.') == std::string::npos)
      std::replace(text.begin(), text.end(), ',', '.');
    else if (commas > 0)
      ofx_unreadable = true;
  }
  const bool parenthesis = text.find('(') != std::string::npos;
  std::string cleaned;
  bool number = true;
  if (mt940) {
    int first = 0, kept = 0;
    cleaned = mt940::CleanAmount(text, &first, &kept);
    // The transaction type follows the amount and one type letter, the
    // reference follows the type; on a line placed by its grammar the type
    // stands where the grammar found it.
    const int code = mt940_line.placed ? mt940_line.code : debit.offset + first + kept + 1;
    fmt.trans.offset = static_cast<std::int16_t>(std::clamp(code, -32768, 32767));
    const int reference = mt940_line.placed && !mt940_line.full_type
                              ? mt940_line.reference
                              : fmt.trans.offset + fmt.trans.length;
    fmt.ref.offset = static_cast<std::int16_t>(std::clamp(reference, -32768, 32767));
  } else {
    number = Clean(text, &cleaned);
  }
  const bool overpunch = FormatIs({5, 39, 137});
  if (overpunch && !sign_text.empty()) {
    const int digit = OverpunchDigit(sign_text[0]);
    if (digit >= 0) cleaned.push_back(static_cast<char>('0' + digit));
  }
  Decimal value;
  bool readable = number && !ofx_unreadable && ParseAmount(cleaned, &value);
  amount = readable ? value : Decimal(0, kAmountDecimals);
  if (parenthesis) amount = amount.Negate();
  if (credit.offset >= 0 && credit.length > 0) {
    // A debit cell that is blank or zero leaves the amount to the credit
    // cell; one that holds no number, or a credit cell that holds none,
    // leaves the line without an amount.
    const bool debit_blank = number && !ofx_unreadable && cleaned.empty();
    if (amount.IsZero() && (readable || debit_blank)) {
      Decimal c;
      std::string credit_text;
      const bool credit_number =
          Clean(Take(credit.offset, std::min<int>(credit.length, kCodeSize)), &credit_text);
      if (credit_number && ParseAmount(credit_text, &c)) {
        amount = c;
        readable = true;
      } else if (!credit_number || !credit_text.empty()) {
        readable = false;
      }
    } else if (fmt.sign.length == 0 && (cleaned.empty() || cleaned[0] != '-')) {
      amount = amount.Negate();  // the debit column holds payments
    }
  }
  if (fmt.fmtamount == 1 && !amount.IsZero()) {
    Decimal divided;
    if (amount.Div(Decimal::FromInt(100), kAmountDecimals, &divided) == 0) amount = divided;
  }
  const auto make_negative = [&] { amount = amount.Abs().Negate(); };
  if (overpunch) {
    if (!sign_text.empty() && OverpunchNegative(sign_text[0])) make_negative();
  } else if (mt940) {
    // "D" is a debit; "RC", the reversal of a credit, is a debit too (and
    // "RD", the reversal of a debit, a credit).
    if ((!sign_text.empty() && sign_text[0] == 'D') ||
        host::core::TrimmedTrailingBlanksAndNuls(sign_text) == "RC")
      make_negative();
  } else if (fmt.sign.length > 0 && !sign_text.empty()) {
    std::string s = sign_text;
    s[0] = static_cast<char>(host::core::UpperCase1252(static_cast<std::uint8_t>(s[0])));
    const int n = std::min<int>(fmt.sign.length, kCodeSize);
    if (Padded(s, n) == Padded(fmt.creditsign, n)) make_negative();
  }
  // Each range that holds the code negates once: a code in two
  // overlapping ranges stays as it was.
  const int n = fmt.trans.length > 0 ? std::min<int>(fmt.trans.length, kCodeSize) : kCodeSize;
  for (int i = 0; i < 3; ++i) {
    if (IsBlank(fmt.starttran[i])) continue;
    if (CompareNoCase(transcode, fmt.starttran[i], n) >= 0 &&
        CompareNoCase(transcode, fmt.endtran[i], n) <= 0)
      amount = amount.Negate();
  }
  if (fmt.swamtsign) amount = amount.Negate();
  amount_state = readable ? AmountState::kRead : AmountState::kUnreadable;
  if (!readable) {
    amount_line = record_line;
    amount_record = RecordText();
  }
}

}  // namespace qm::matching::statements::detail
