// EFT payment file: the control totals of SECUREFMT 1, 2, 4, 5, 6 and 7 and
// the statement descriptions of a payment (eft_render.h).
#include <algorithm>
#include <cstdio>

#include "diagnostics.h"
#include "eft_render.h"

namespace qm::posting::eft {

namespace {

constexpr Status kFailed = 1000;
// DigitsNumber takes a digit only while its number is below 10^36, so a result has at most 37
// digits and stays inside a signed 128-bit integer.
constexpr Int128 kDigitCap = static_cast<Int128>(1000000000000000000LL) * 1000000000000000000LL;

// Blanks and points pass beside digits: "12 34.5" is numeric and counts as 12345, "12-34" is not.
// A blank account passes too and adds 0.
bool NumericAccount(std::string_view account) {
  const std::string t = host::core::TrimmedTrailingBlanksAndNuls(account);
  return t.find_first_not_of("0123456789 .") == std::string::npos;
}

// `count` digits at position p (past the end: nothing).
Int128 Part(std::string_view text, std::size_t p, std::size_t count) {
  // substr throws when p lies beyond the end, hence the test. A short or mixed piece counts by its
  // digits: "1A" gives 1.
  return p < text.size() ? DigitsNumber(text.substr(p, count)) : 0;
}

// The rightmost `width` digits of a non-negative number, zero-filled.
std::string Digits(Int128 v, int width) {
  if (v < 0) v = -v;
  std::string out;
  // Runs once even for 0. With width 6, 42 becomes 000042 and 1234567 becomes 234567.
  do {
    out.insert(out.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
    v /= 10;
  } while (v > 0);
  if (out.size() > static_cast<std::size_t>(width)) return out.substr(out.size() - width);
  return std::string(width - out.size(), '0') + out;
}

// An amount as stored: its digits as a whole number of thousandths.
Int128 Thousandths(const Decimal& amount) {
  Decimal d;
  // The sign is dropped, so -12.34 adds 12340. An amount that can't be rescaled counts as 0.
  if (amount.Abs().Rescale(3, &d) != 0) return 0;
  return d.unscaled();
}

bool AllDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

Int128 DigitsNumber(std::string_view text) {
  Int128 n = 0;
  for (char ch : text)
    if (ch >= '0' && ch <= '9' && n < kDigitCap) n = n * 10 + (ch - '0');
  return n;
}

std::int64_t BlockCount(std::int32_t entries) {
  // (entries + 5) / 10 with the dividend at two decimals: the quotient's
  // whole part; the remainder of that exact division is 0, so one block more.
  const std::int64_t dividend = static_cast<std::int64_t>(entries) + 5;
  // 4 entries give 9 / 10 + 1 = 1 and 5 entries give 10 / 10 + 1 = 2.
  return dividend / 10 + 1;
}

void TotalsReset(State& st) {
  st.hash1 = st.hash2 = st.header_hash = st.file_total = 0;
  // For kinds 1 and 2 TotalsTrailer leaves item62 alone when the bank account isn't numeric, so an
  // earlier value must not remain.
  st.item62.clear();
  st.item63.clear();
  st.digit_hash.assign(32, '0');
}

// Needs st.bank_account, which EftInit sets. The header's product waits in header_hash until
// TotalsAfterTrailer adds it to file_total.
void TotalsHeader(Context& c) {
  State& st = c.state;
  const Values& v = c.values;
  st.hash1 = st.hash2 = 0;
  if (c.format.secure == 6) {
    const std::string& o1 = v.text[15];
    const std::string& o2 = v.text[16];
    const std::string& a = st.bank_account;
    // With option texts 1234 and 567 and account 12345678901, first is 24 + 168 + 48 + 280 + 540 =
    // 1060, second is 306 + 56 + 238 + 468 + 5 = 1073, and the product is 1137380.
    const Int128 first = 2 * Part(o1, 0, 2) + 3 * Part(o2, 0, 2) + 4 * Part(a, 0, 2) +
                         5 * Part(a, 4, 2) + 6 * Part(a, 8, 2);
    const Int128 second = 9 * Part(o1, 2, 2) + 8 * Part(o2, 2, 1) + 7 * Part(a, 2, 2) +
                          6 * Part(a, 6, 2) + 5 * Part(a, 10, 1);
    st.header_hash = first * second;
  }
  if (c.format.secure == 7) {
    // The running hash starts from the seed, cut or zero-filled on the right. A seed character
    // that isn't a digit stays in and makes TotalsEntry refuse the entry.
    st.digit_hash = v.seed.substr(0, std::min<std::size_t>(v.seed.size(), kSeedKeySize));
    st.digit_hash.resize(kSeedKeySize, '0');
  }
}

Status TotalsEntry(Context& c) {
  State& st = c.state;
  const Values& v = c.values;
  const std::string& account = v.text[38];
  // In kinds 1, 2, 4 and 5 an account that isn't numeric is left out without a message; in kind 4
  // its amount is left out with it.
  const bool numeric = NumericAccount(account);
  switch (c.format.secure) {
    case 1:
      if (numeric) st.hash1 += DigitsNumber(account.substr(0, 11));
      break;
    case 2:
    case 5:
      if (numeric) st.hash1 += DigitsNumber(account);
      break;
    case 4:
      if (numeric) {
        st.hash2 += DigitsNumber(account);
        st.hash1 += Thousandths(v.entry_total);
      }
      break;
    case 7: {
      // Three rows are lined up by column: text[12] and the amount fill columns 0 to 9, the
      // account 10 to 25 and the branch 26 to 31.
      const std::string a = std::string(10, '0') + RightAligned(account.substr(0, 16), 16, '0') +
                            RightAligned(v.text[41].substr(0, 6), 6, '0');
      const std::string b = RightAligned(v.text[12].substr(0, 10), 10, '0') + std::string(22, '0');
      const std::string amount =
          AmountDigits(v.entry_total, v.bank_decimals, 10) + std::string(22, '0');
      if (a.size() != 32 || b.size() != 32 || !AllDigits(a) || !AllDigits(b) ||
          !AllDigits(st.digit_hash)) {
        if (c.hooks.error) c.hooks.error(kDigitHashRefused);
        return kFailed;
      }
      // Each column is added modulo 10 with no carry to its neighbour: hash digit 7 with 0, 5 and
      // 9 gives r = 4 and the new digit 1. The order of the entries therefore doesn't change the
      // result.
      for (int i = 0; i < 32; ++i) {
        const int r = ((a[i] - '0') + (b[i] - '0') + (amount[i] - '0')) % 10;
        st.digit_hash[i] = static_cast<char>('0' + ((st.digit_hash[i] - '0') + r) % 10);
      }
      break;
    }
    default:
      break;
  }
  return 0;
}

void TotalsAfterDetailLine(Context& c) {
  if (c.format.secure != 6) return;
  State& st = c.state;
  Values& v = c.values;
  const std::string amount = AmountDigits(v.entry_total, v.bank_decimals, 11);
  const std::string code = "24";
  std::string& account = v.text[38];
  // This changes v.text[38] itself, so later readers of the account see the new form. The padding
  // guarantees 17 characters to replace: "  123 45" becomes 123045 followed by eleven zeros.
  // Characters past the 17th stay as they were.
  account = host::core::Fixed(account, std::max<std::size_t>(account.size(), 17));
  std::string zeroed = account.substr(0, 17);
  const auto first_char = zeroed.find_first_not_of(' ');
  zeroed = first_char == std::string::npos ? std::string() : zeroed.substr(first_char);
  zeroed.resize(17, ' ');
  std::replace(zeroed.begin(), zeroed.end(), ' ', '0');
  account.replace(0, 17, zeroed);
  const std::string& bank_id = v.text[39];
  const std::string& branch = v.text[41];
  const std::string& a = account;
  // Bank id, branch, account, code and amount are each cut into pairs that go to first and second
  // in turn, with a single digit where a field ends on an odd position. The fixed code adds 8 * 2
  // = 16 to first and 3 * 4 = 12 to second.
  const Int128 first = 1 * Part(bank_id, 0, 2) + 2 * Part(branch, 0, 2) + 3 * Part(a, 0, 2) +
                       4 * Part(a, 4, 2) + 5 * Part(a, 8, 2) + 6 * Part(a, 12, 2) +
                       7 * Part(a, 16, 1) + 8 * Part(code, 0, 1) + 9 * Part(amount, 0, 2) +
                       8 * Part(amount, 4, 2) + 7 * Part(amount, 8, 2);
  const Int128 second = 9 * Part(bank_id, 2, 2) + 8 * Part(branch, 2, 1) + 7 * Part(a, 2, 2) +
                        6 * Part(a, 6, 2) + 5 * Part(a, 10, 2) + 4 * Part(a, 14, 2) +
                        3 * Part(code, 1, 1) + 2 * Part(amount, 2, 2) + 1 * Part(amount, 6, 2) +
                        2 * Part(amount, 10, 1);
  st.file_total += first * second;
}

void TotalsTrailer(Context& c) {
  State& st = c.state;
  const Values& v = c.values;
  const std::int16_t kind = c.format.secure;
  if (kind == 1 || kind == 2) {
    std::string account = host::core::Fixed(st.bank_account, 30);
    account.replace(0, 11, RightAligned(account.substr(0, 11), 11, '0'));
    // The zero-filled account replaces the one in the state, so whatever reads bank_account after
    // this point sees the changed text.
    st.bank_account = account;
    if (NumericAccount(account)) {
      if (kind == 1) {
        st.hash1 += DigitsNumber(account.substr(0, 11));
        st.item62 = Digits(st.hash1, 18);
      } else {
        st.hash1 += DigitsNumber(account);
        st.item62 = Digits(st.hash1, 12);
      }
    }
    // entry_count is the batch's CNTENTRY, not a count of the entries written. This item is set
    // even when the account isn't numeric.
    st.item63 = Digits(BlockCount(v.entry_count), 6);
  }
  if (kind == 4) {
    st.hash2 += DigitsNumber(st.bank_account);
    st.hash1 += Thousandths(v.batch_credit);
    // hash 2 / (hash 1 at two decimals), rounded half away from zero to a
    // whole number; a zero divisor leaves 0.
    if (st.hash1 == 0) {
      st.hash2 = 0;
    } else {
      const Int128 scaled = st.hash2 * 100;
      // Adding half the divisor rounds, as both hashes are non-negative: hash 2 = 7 and hash 1 =
      // 200 give 700 / 200 = 3.5, computed as 1600 / 400 = 4.
      st.hash2 = (2 * scaled + st.hash1) / (2 * st.hash1);
    }
    st.item62 = Digits(st.hash2, 16);
  }
  if (kind == 5) st.item62 = Digits(st.hash1, 18);
}

void TotalsAfterTrailer(Context& c) {
  // Must come before FileClose, which hands file_total to FinishFile.
  if (c.format.secure == 6) c.state.file_total += c.state.header_hash;
}

// ---- Statement descriptions ----

namespace {

std::string Segment(const DescriptionRecord& record, bool beneficiary, int index,
                    const DescriptionSources& src) {
  // The two sides number their sources differently: code 5 is batch plus entry on the bank's own
  // side but the batch alone for the beneficiary.
  const std::int16_t code =
      beneficiary ? record.beneficiary.codes[index] : record.my.codes[index];
  const std::string batch_entry = host::core::Fixed(src.batch, 6) + host::core::Fixed(src.entry, 5);
  auto option = [&](int n) { return src.bank_options[n]; };
  if (!beneficiary) {
    switch (code) {
      case 0: return src.reference;
      case 1: return src.description;
      case 2: {
        const std::string& f = src.bank_format;
        if ((f == "STDSSVSVPRE" || f == "STDSSVSVFREE" || f == "STDSSVSFREE" ||
             f == "STDNBOLV12") &&
            src.bank_id.substr(0, 2) == "BC")
          return host::core::Fixed(src.pay_detail, 12);
        return src.misc_code;
      }
      case 3: return src.name;
      case 4: return src.batch;
      case 5: return batch_entry;
      case 6: case 7: case 8: case 9: case 10: return option(code - 6);
      default: return {};
    }
  }
  switch (code) {
    case 0: return src.reference;
    case 1: return src.description;
    case 2: return src.misc_code;
    case 3: return src.name;
    case 4: return record.own_texts[index];
    case 5: return src.batch;
    case 6: return batch_entry;
    case 7: return src.pay_detail;
    case 8: case 9: case 10: case 11: case 12: return option(code - 8);
    default: return {};
  }
}

std::string SegmentText(std::string text) {
  const auto first = text.find_first_not_of(' ');
  text = first == std::string::npos ? std::string()
                                    : host::core::TrimmedTrailingBlanksAndNuls(text.substr(first));
  // The cut follows the trimming, so a text of over 100 characters may still end in a blank.
  if (text.size() > 100) text.resize(100);
  return text;
}

std::string DividerText(const DescriptionSide& side, int index) {
  // A code outside the list, such as 5, joins the segments with nothing between them.
  switch (side.dividers[index]) {
    case 0: return " ";
    case 1: return "*";
    case 2: return "-";
    case 3: return "/";
    case 4: return "\\";
    case 6: return side.own_dividers[index].substr(0, 1);
    default: return {};
  }
}

}  // namespace

std::string BuildDescription(const DescriptionRecord& record, bool beneficiary,
                             const DescriptionSources& src) {
  const DescriptionSide& side = beneficiary ? record.beneficiary : record.my;
  // The first segment is used whatever the count is, which lets a record with count 0 still give a
  // default. An empty segment doesn't suppress its divider.
  std::string out = SegmentText(Segment(record, beneficiary, 0, src));
  if (side.count > 1)
    out += DividerText(side, 0) + SegmentText(Segment(record, beneficiary, 1, src));
  if (side.count == 3)
    out += DividerText(side, 1) + SegmentText(Segment(record, beneficiary, 2, src));
  if (out.size() > kDescriptionSize) out.resize(kDescriptionSize);
  return out;
}

void StatementDescriptions(const DescriptionRecord& bank, const DescriptionRecord* payee,
                           std::string_view eft_desc, const DescriptionSources& src,
                           State* st) {
  const std::string my_default = BuildDescription(bank, false, src);
  const std::string beneficiary_default = BuildDescription(bank, true, src);
  // A missing payee record counts as 0 on both sides, so *payee is read only when it exists. Each
  // side falls back on its own.
  const int my_count = payee != nullptr ? payee->my.count : 0;
  const int beneficiary_count = payee != nullptr ? payee->beneficiary.count : 0;
  st->my_description = my_count > 0 ? BuildDescription(*payee, false, src) : my_default;
  // eft_desc is used only when there is no payee record at all; a record with count 0 goes
  // straight to the bank's default.
  if (beneficiary_count > 0)
    st->beneficiary_description = BuildDescription(*payee, true, src);
  else if (payee == nullptr && !host::core::TrimmedTrailingBlanksAndNuls(eft_desc).empty())
    st->beneficiary_description = std::string(eft_desc.substr(0, 50));
  else
    st->beneficiary_description = beneficiary_default;
}

}  // namespace qm::posting::eft
