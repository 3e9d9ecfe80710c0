// EFT payment file: the rendering of a format line and the record groups
// (eft_render.h).
#include "eft_render.h"

#include <algorithm>
#include <cstdio>

#include "diagnostics.h"
#include "host/core/mask.h"
#include "host/core/text.h"

namespace qm::posting::eft {

namespace {

constexpr Status kFailed = 1000;

// Reads kMax without a range check, so outside callers must come through ItemOf, which answers
// items beyond 0 to 80 before the table is touched.
ItemInfo Info(int item) {
  static constexpr std::int16_t kMax[kItemCount] = {
      30, 30, 50, 3,  30, 30, 30, 50, 50, 50,  120, 60, 60, 50, 2,  50, 50,  50,  50, 50, 30,
      60, 12, 5,  10, 10, 3,  3,  2,  4,  6,   5,   10, 10, 4,  60, 12, 60,  30,  12, 50, 20,
      2,  75, 50, 60, 60, 60, 30, 184, 184, 5, 5,  5,  5,  5,  5,  5,  8,   255, 1,  2,  18,
      6,  5,  6,  30, 30, 120, 4, 26, 60, 10, 22, 60, 32, 30, 20, 30, 30,  10};
  ItemInfo info{Kind::kText, kMax[item]};
  switch (item) {
    case 23: case 51: case 52: case 53: case 54: case 55: case 56: case 57:
      info.kind = Kind::kDate;
      break;
    case 24: case 25: case 32: case 33:
      info.kind = Kind::kAmount;
      break;
    case 14: case 42: case 61: case 65:
      info.kind = Kind::kShort;
      break;
    case 34: case 69:
      info.kind = Kind::kLong;
      break;
    default:
      break;
  }
  return info;
}

std::string_view Delimiter(std::int16_t code) {
  switch (code) {
    case 1: return "#";
    case 2: return "[tab]";  // five characters, as the banks of this code read them
    case 3: return "|";
    case 4: return ";";
    case 5: return "\t";
    default: return ",";
  }
}

std::string_view Divider(std::int16_t code) {
  switch (code) {
    case 1: return ",";
    case 2: return " ";
    case 3: return "*";
    case 4: return "-";
    case 5: return "/";
    case 6: return ".";
    default: return {};
  }
}

// Length without trailing blanks (and NULs) within the first n characters,
// at most 254.
int TrimmedLength(std::string_view text, int n) {
  int len = std::min<int>(n, static_cast<int>(text.size()));
  while (len > 0 && (text[len - 1] == ' ' || text[len - 1] == '\0')) --len;
  // The cap means that a value filling all 255 bytes of the buffer still measures 254.
  return std::min(len, 254);
}

// Keeps the size of the text, as the value buffer must stay kValueSize long: "  42" becomes "42
// ". Only blanks are moved; a leading NUL stops the shift.
std::string LeftAligned(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  std::string out = first == std::string_view::npos ? std::string() : std::string(text.substr(first));
  out.resize(text.size(), ' ');
  return out;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Puts `text` at the start of the value buffer (blanks after it).
void SetValue(std::string* value, std::string_view text) {
  // The refill keeps the buffer at exactly kValueSize bytes, which FieldWrite relies on when it
  // views the first n of them. `text` must not point into *value, because this line overwrites it
  // before the copy.
  value->assign(kValueSize, ' ');
  value->replace(0, std::min<std::size_t>(text.size(), kValueSize),
                 text.substr(0, kValueSize));
}

// The slice of a source: L of 0 blank, L below M the L characters from O,
// else the M - O characters from O; past the end blanks.
std::string Slice(std::string_view source, int length, int max, int offset) {
  if (length <= 0) return {};
  // With M 50 and O 5, L 10 takes 10 characters, while L 50 takes the remaining 45. In the first
  // case the offset does not shorten the count.
  const int count = length < max ? length : max - offset;
  if (count <= 0 || offset < 0) return {};
  std::string out;
  // substr throws when the offset lies past the end, so a short source skips it and the resize
  // supplies the blanks.
  if (static_cast<std::size_t>(offset) < source.size())
    out = std::string(source.substr(offset, static_cast<std::size_t>(count)));
  out.resize(static_cast<std::size_t>(count), ' ');
  return out;
}

// The source text of a text item.
std::string SourceText(const Context& c, int item, const FormatLine& line) {
  const State& st = c.state;
  switch (item) {
    case 1: return st.bank_account;
    case 35: return line.own_text;
    case 49: return st.my_description;
    case 50: return st.beneficiary_description;
    case 58: return st.time_stamp;
    case 59: return std::string(kValueSize, ' ');
    case 62: return st.item62;
    case 63: return st.item63;
    case 70: return st.file_name;
    case 72: return st.clock_text;
    case 74: return st.misc_name;
    case 75: return st.digit_hash;
    // The range test guards the array, since RenderText may have replaced the line's item number.
    default: return item >= 0 && item < kItemCount ? c.values.text[item] : std::string();
  }
}

// "HSBCSA": the next file sequence, 1 to 50 then 1 again.
Status NextSequence(Context& c, std::string* value) {
  const std::string first = host::core::Fixed(c.values.text[15], 3).substr(0, 3);
  long number = 0;
  bool numeric = first.find_first_not_of("0123456789 .") == std::string::npos;
  if (numeric) number = static_cast<long>(DigitsNumber(first.substr(0, first.find('.'))));
  // The stored text "049" gives "050"; "050", a blank or anything not numeric counts as 0 and
  // gives "001".
  if (number >= 50 || number <= 0) number = 0;
  char text[8];
  std::snprintf(text, sizeof text, "%03ld", number + 1);
  *value = text;
  // The record in memory is updated as well as the stored one, so the next call continues from
  // this number even without a hook.
  c.values.text[15] = host::core::Fixed(text, 50);
  return c.hooks.store_sequence ? c.hooks.store_sequence(text) : Status{0};
}

// A text item's value: first the item some formats take in its place (by
// the Citibank option, a blank bank account, the beneficiary's details),
// then the value itself (a format's fixed text, the file sequence, or the
// item's source text sliced by the line's offset and lengths), then the
// corrections some formats make to the value and its length.
Status RenderText(Context& c, const FormatLine& line, int* item, int* length, int* max,
                  std::string* value) {
  const Values& v = c.values;
  State& st = c.state;
  const std::string& code = c.format.bank_format;
  const int offset = line.offset;
  Status s = 0;
  // A substituted item number goes back to FieldWrite, whose later item tests see it. The kind
  // and, unless set here, the maximum stay those of the line's own item: item 19 shown as item 50
  // is still held to 50 characters, not 184.
  int& I = *item;
  if (c.format.citi == 3 && v.opt_format == 0 && I == 19) {
    const char first = v.text[19].empty() ? ' ' : v.text[19][0];
    if (first == '0') I = 21;
    if (first == '1') I = 22;
    if (first == '2') I = 50;
    if (first == '3') I = 37;
  }
  // Item 66 brings its own width of 30, replacing both the line's length and the maximum of item
  // 44.
  if (code == "NEDINBULKCSV" && I == 44 && StartsWith(v.text[39], "2")) {
    I = 66;
    *length = *max = 30;
  }
  // The test reads the account as it was read from the record, not the form without dashes that
  // item 1 prints. It comes after the substitutions above, so it sees their result.
  if ((I == 0 || I == 1) && host::core::TrimmedTrailingBlanksAndNuls(st.raw_bank_account).empty()) I = 7;
  const std::string branch = v.text[41];
  // The default limit is negative, so an entry is of high value when its total is further below
  // zero than the limit.
  const bool high_value = v.entry_total < st.high_value_limit;
  // Item 38 skips the slicing, so the line's offset has no effect on it.
  if (I == 38) {
    SetValue(value, host::core::Fixed(v.text[38], static_cast<std::size_t>(*max)));
  } else if (I == 64) {
    // The word sets the output length in place of the line's, so even a fixed-width column gets
    // exactly 4 or 5 characters.
    const bool proof = v.proof_pay == 1;
    SetValue(value, proof ? "TRUE" : "FALSE");
    *length = proof ? 4 : 5;
  } else if (code == "STCHARTSBV25" && I == 41 && offset == 5 && high_value) {
    // Only the part of item 41 from its sixth character on is replaced. The same part of text 41,
    // when it starts with TT, BT or RTGS, makes item 39 take text 43 below even for entries that
    // are not of high value.
    SetValue(value, "RTGS");
  } else if (code == "STCHARTSBV25" && I == 39 &&
             (high_value || (branch.size() > 5 && (StartsWith(branch.substr(5), "TT") ||
                                                   StartsWith(branch.substr(5), "BT") ||
                                                   StartsWith(branch.substr(5), "RTGS"))))) {
    SetValue(value, host::core::Fixed(v.text[43], 17));
  } else if (code == "STCHARTSBV25" && I == 43) {
    SetValue(value, "");
  } else if (code == "HSBCSA" && I == 15) {
    std::string sequence;
    // Rendering the item advances the sequence and stores it, so this branch has a lasting effect
    // beyond the output. A failed store becomes the status of the line, though the new number is
    // still written.
    s = NextSequence(c, &sequence);
    SetValue(value, sequence);
  } else {
    SetValue(value, Slice(SourceText(c, I, line), *length, *max, offset));
  }
  const bool bc = StartsWith(v.text[39], "BC");
  if ((code == "STDSSVSVPRE" || code == "STDSSVSFREE" || code == "STDNBOLV12") && I == 36 && bc) {
    SetValue(value, host::core::Fixed(v.text[43], 15));
    *length = *max = 15;
    // The flag outlives this call: the next item 59 rendered, on whatever line, shrinks to a
    // single blank and clears it. The order of the format's lines therefore matters.
    st.short_filler = true;
  }
  if (I == 59 && st.short_filler) {
    st.short_filler = false;
    *length = *max = 1;
  }
  if (code == "STDSSVSVFREE" && I == 36) {
    SetValue(value,
             bc ? host::core::Fixed(v.text[43], 16) : host::core::Fixed(v.payee_misc_code, 12));
    *length = *max = 16;
  }
  // The start of text 41 overrides the sliced value when it is one of these three codes; otherwise
  // the value stands.
  if (I == 27)
    for (const char* prefix : {"TZS", "ZAR", "MYR"})
      if (StartsWith(branch, prefix)) SetValue(value, prefix);
  return s;
}

Date ItemDate(const Context& c, int item) {
  const Values& v = c.values;
  switch (item) {
    case 23: return v.entry_date;
    case 51: return v.today;
    case 52: return v.session_date;
    case 53: return v.processing_date;
    case 54: return v.created;
    case 55: return std::max(v.processing_date, v.session_date);
    // Unlike items 55 and 57, this one falls back on the entry date, not the session date, when
    // the processing date is not the later one.
    case 56: return v.session_date < v.processing_date ? v.processing_date : v.entry_date;
    case 57: return std::max(v.entry_date, v.session_date);
    default: return {};
  }
}

// Justification by FLDFORMAT: the new output length, or 0 for none.
int Justify(Context& c, std::string* value, int n, int max, int length, std::int16_t format) {
  // In a delimited file most justifications shorten the field to its text; in a fixed-width file
  // the column keeps its width, which the answer 0 tells the caller.
  const bool delimited = c.format.format_type > 0;
  const int l = std::clamp(length, 0, kValueSize);
  auto trimmed_within = [&](int within) { return TrimmedLength(*value, within); };
  switch (format) {
    case 1:
      *value = LeftAligned(*value);
      return delimited ? trimmed_within(n) : 0;
    case 2: {
      std::string text = LeftAligned(*value);
      // Leading zeros are turned into blanks and the text is shifted again, so "000123" becomes
      // "123" with three blanks behind it. Zeros further on are kept.
      std::size_t zeros = 0;
      while (zeros < text.size() && text[zeros] == '0') ++zeros;
      *value = LeftAligned(std::string(zeros, ' ') + text.substr(zeros));
      return delimited ? trimmed_within(n) : 0;
    }
    case 3:
      SetValue(value, RightAligned(value->substr(0, l), l, ' '));
      return 0;
    case 4:
    case 12: {
      std::string text = format == 4 ? RightAligned(value->substr(0, l), l, ' ')
                                     : LeftAligned(value->substr(0, l));
      // Blanks inside the text become zeros too. With length 6, "12 3" gives "001203" under format
      // 4 and "120300" under format 12.
      std::replace(text.begin(), text.end(), ' ', '0');
      SetValue(value, text);
      // The field is now filled to l, so this length is returned for delimited files as well,
      // where the caller had cut it to the text.
      return trimmed_within(l);
    }
    case 5:
      SetValue(value, KeepDigits(*value, l));
      return delimited ? trimmed_within(n) : 0;
    case 6: {
      State& st = c.state;
      const int width = std::clamp(n, 0, kValueSize);
      const std::string zeros(static_cast<std::size_t>(width), '0');
      const std::string aligned = RightAligned(value->substr(0, std::max(max, 0)), width, '0');
      if (st.fnb == 0) {
        // The first format 6 line of an entry decides for the rest. If the value is longer than
        // this column, zeros go here and the later format 6 lines carry the value; if it fits, it
        // goes here and the later ones get zeros. EntryRecords resets the choice for each entry.
        const bool long_one = TrimmedLength(*value, max) > n;
        SetValue(value, long_one ? zeros : aligned);
        st.fnb = long_one ? 1 : 2;
      } else {
        SetValue(value, st.fnb == 1 ? aligned : zeros);
      }
      return 0;
    }
    case 8:
      *value = LeftAligned(*value);
      // Unlike format 1, the trimmed length applies to fixed-width files too, so the column
      // shrinks to its text.
      return trimmed_within(n);
    case 10: {
      host::core::Mask mask;
      std::string applied;
      const int width = std::clamp(n, 0, 250);
      // If the mask cannot be parsed or applied, the value stays as it was and no error is
      // reported. The input is cut to 250 characters to match the mask's width.
      if (host::core::Mask::Parse("%-250A", &mask) == 0 &&
          mask.Apply(value->substr(0, static_cast<std::size_t>(width)), &applied) == 0)
        value->replace(0, applied.size(), applied);
      return 0;
    }
    // Formats 7 and 9 have no case here because FieldWrite deals with them itself.
    default:
      return 0;
  }
}

std::string NumberText(long long number, int width, bool zeros) {
  if (width <= 0) return {};
  char text[48];
  std::snprintf(text, sizeof text, zeros ? "%0*lld" : "%*lld", width, number);
  // A number with more digits than the width keeps its leading ones: 12345 in width 3 gives "123".
  return std::string(text).substr(0, static_cast<std::size_t>(width));
}

}  // namespace

ItemInfo ItemOf(int item) {
  if (item < 0 || item >= kItemCount) return {Kind::kText, 0};
  return Info(item);
}

std::string RightAligned(std::string_view text, int width, char fill) {
  if (width <= 0) return {};
  std::string t = host::core::TrimmedTrailingBlanksAndNuls(text);
  // A text that fills the width returns before the fill step, so its inner blanks survive. A
  // shorter one has them replaced: "1 2" in width 5 with '0' gives "00102".
  if (t.size() >= static_cast<std::size_t>(width)) return t.substr(0, width);
  std::string out = std::string(width - t.size(), ' ') + t;
  if (fill != ' ') std::replace(out.begin(), out.end(), ' ', fill);
  return out;
}

// n limits both the characters scanned and the size of the answer: "12-34 5" with n 7 gives
// "12345" and two blanks.
std::string KeepDigits(std::string_view text, int n) {
  if (n <= 0) return {};
  std::string digits;
  for (int i = 0; i < n && i < static_cast<int>(text.size()); ++i)
    if (text[i] >= '0' && text[i] <= '9') digits += text[i];
  // Without a single digit the answer is NULs, not blanks; TrimmedLength treats both as empty.
  if (digits.empty()) return std::string(static_cast<std::size_t>(n), '\0');
  digits.resize(static_cast<std::size_t>(n), ' ');
  return digits;
}

std::string DateFormat(Date date, std::string_view mask) {
  std::string out = host::core::Fixed(mask, 12);
  const int used = static_cast<int>(host::core::TrimmedTrailingBlanksAndNuls(out).size());
  auto find = [&](char letter, int* count) {
    int first = -1;
    *count = 0;
    for (int i = 0; i < used; ++i)
      if (out[i] == letter) {
        if (first < 0) first = i;
        ++*count;
      }
    return first;
  };
  int years = 0, months = 0, days = 0;
  // All three positions are found before anything is placed, since a month name written into the
  // result could itself hold the letters searched for.
  const int y = find('Y', &years), m = find('M', &months), d = find('D', &days);
  auto place = [&](int at, const std::string& text) {
    if (at < 0) return;
    // The text is laid down from the first letter whatever the number of letters, so a mask with a
    // single M has the character after it overwritten by the second digit. The bound keeps the
    // result at 12 characters.
    for (std::size_t i = 0; i < text.size() && at + i < out.size(); ++i) out[at + i] = text[i];
  };
  char text[16];
  if (y >= 0) {
    std::snprintf(text, sizeof text, "%04d", date.year() % 10000);
    // Only exactly two Y's give the short year, 2024 as "24"; any other number of them writes four
    // digits.
    place(y, years == 2 ? std::string(text + 2) : std::string(text));
  }
  if (m >= 0) {
    std::snprintf(text, sizeof text, "%02d", date.month() % 100);
    place(m, months == 3 ? std::string(MonthName(date.month())) : std::string(text));
  }
  if (d >= 0) {
    std::snprintf(text, sizeof text, "%02d", date.day() % 100);
    place(d, text);
  }
  return out;
}

std::string AmountFormat(const Decimal& amount, std::int16_t form, int length, int decimals) {
  Decimal rounded;
  // The sign is dropped here, and an amount that cannot be rescaled is shown as zero.
  if (amount.Abs().Rescale(std::clamp(decimals, 0, 6), &rounded) != 0) rounded = Decimal();
  // Our conversion never groups thousands: "," is removed where present.
  std::string text = rounded.ToString();
  auto remove = [&](char ch) { text.erase(std::remove(text.begin(), text.end(), ch), text.end()); };
  // The forms 1 to 7 act as three bits: 1 fills with zeros on the left, 2 drops commas, 4 drops
  // the decimal point. For 1234.50 and length 10, form 5 gives "0000123450".
  if (form == 2 || form == 3 || form == 6 || form == 7) remove(',');
  if (form == 4 || form == 5 || form == 6 || form == 7) remove('.');
  if (form == 1 || form == 3 || form == 5 || form == 7)
    text = RightAligned(text, std::min(length, 20), '0');
  return text.substr(0, 20);
}

Status FieldWrite(Context& c, const FormatLine& line) {
  State& st = c.state;
  const FormatHeader& f = c.format;
  int item = line.item;
  int length = std::clamp<int>(line.length, 0, kValueSize);
  const int offset = line.offset;
  // This returns before the delimiter step, so no delimiter trails the record, and the next item
  // starts a new one without a delimiter in front.
  if (item == kEndOfRecordItem) {
    const Status s = c.out.EndRecord();
    ++st.line_count;
    st.start_of_record = true;
    return s;
  }
  Status s = 0;
  // The delimiter goes before an item, not after it. While an append chain is open none is
  // written, so that the chained pieces form one field.
  if (st.start_of_record)
    st.start_of_record = false;
  else if (f.format_type == 1 && !st.append_open)
    s = host::StatusMerge(s, c.out.Write(Delimiter(f.delimiter)));
  // By now the delimiter is out, so a delimited record keeps an empty field in this place.
  if (item == 62 && f.secure == 3) return s;

  std::string value(kValueSize, ' ');
  const ItemInfo info = ItemOf(item);
  int max = info.max;
  std::int16_t format = line.format;
  switch (info.kind) {
    case Kind::kText:
      s = host::StatusMerge(s, RenderText(c, line, &item, &length, &max, &value));
      break;
    case Kind::kDate: {
      const std::string mask =
          host::core::TrimmedTrailingBlanksAndNuls(line.date_mask).empty() ? f.date_mask : line.date_mask;
      std::string text = DateFormat(ItemDate(c, item), mask);
      // For a date of "05032024", offset 4 and length 4 give "2024". A length of 5 or more is cut
      // to 5 less the offset.
      if (offset > 0) text = Slice(text, length, 5, offset);
      SetValue(&value, text);
      // The date's own length: a delimited date is written whole.
      max = TrimmedLength(text, static_cast<int>(text.size()));
      break;
    }
    case Kind::kAmount: {
      const Values& v = c.values;
      Decimal amount = item == 24 ? v.entry_total
                       : item == 25 ? v.misc_amount
                       : item == 32 ? v.batch_credit
                                    : v.batch_debit;
      // Outside the header, the total of the entries actually written wins over the batch's
      // figure: after entries of 100 and 50 in a batch of 200, the trailer shows 150.
      if (item == 32 && !st.writing_header && Compare(st.running_total, v.batch_credit) != 0)
        amount = st.running_total;
      max = length;
      SetValue(&value, AmountFormat(amount, f.amount_form, length, v.bank_decimals));
      // Amounts do not pass through Justify, so formats 3 and 8 are handled here.
      if (format == 3) SetValue(&value, RightAligned(value.substr(0, length), length, ' '));
      if (format == 8) length = TrimmedLength(value, kValueSize);
      break;
    }
    case Kind::kLong: {
      const Values& v = c.values;
      max = length;
      long long number = 0;
      if (item == 34) {
        // The header is written before any entry is counted, so it has to take the batch's count;
        // later lines report what has been written.
        number = (st.writing_header || st.entries_written == v.entry_count) ? v.entry_count
                                                                            : st.entries_written;
        // This replaces the count above, in the header too: with extra 2 and 10 entries written
        // the number is 22.
        if (f.citi == 2) number = line.extra + 2LL * st.entries_written;
      } else {
        number = v.recreation ? v.batch_sequence : v.next_sequence;
      }
      // Format 7 means one more than the number, then zero filling as in format 4.
      if (format == 7) {
        ++number;
        format = 4;
      }
      if (format == 0) {
        std::string text = NumberText(number, length, false);
        if (f.format_type > 0) {
          // A delimited number loses its padding, and length and maximum shrink with it so that
          // the output length below matches the digits.
          text = LeftAligned(text);
          length = TrimmedLength(text, static_cast<int>(text.size()));
          max = length;
        }
        SetValue(&value, text);
      } else {
        SetValue(&value, NumberText(number, length, true));
      }
      break;
    }
    case Kind::kShort: {
      const Values& v = c.values;
      max = length;
      // The two casts read a stored 16-bit value as unsigned, so -1 prints as 65535. For item 65,
      // line_count is the number of the record being written, since it starts at 1 and rises after
      // each record ends.
      long long number = item == 65   ? line.extra + st.line_count
                         : item == 61 ? line.extra + st.entries_in_file
                         : item == 14 ? static_cast<std::uint16_t>(v.opt_format)
                                      : static_cast<std::uint16_t>(v.account_type);
      if (format == 7) {
        ++number;
        format = 4;
      }
      if (f.bank_format == "FNBOBEACBPRE" && item == 42) {
        // Enough zeros at the start of text 38 or 41 give 0; otherwise the account type is raised
        // by one, so that type 0 is written as 1.
        number = (StartsWith(v.text[38], "00000000000") || StartsWith(v.text[41], "000000"))
                     ? 0
                     : v.account_type + 1;
        format = 4;
      }
      std::string text = NumberText(number, length, true);
      // With length 3, 7 becomes "7" and 0 becomes blank; format 4 fills the zeros in again
      // through Justify. A field of length 1 skips this so that its "0" survives.
      if (length > 1) {
        std::size_t zeros = 0;
        while (zeros < text.size() && text[zeros] == '0') ++zeros;
        text = LeftAligned(std::string(zeros, ' ') + text.substr(zeros));
      }
      SetValue(&value, text);
      break;
    }
  }

  // The output length.
  int n = 0;
  if (f.format_type > 0) {
    // Delimited fields end at their last character unless format 9 asks for the full length.
    // Fixed-width fields take the line's length, or the item's maximum when that is 0.
    n = std::min(TrimmedLength(value, offset > 0 ? length : max), length);
    if (format == 9) n = length;
  } else {
    n = length > 0 ? length : max;
  }
  n = std::clamp(n, 0, kValueSize);
  if (f.citi == 1 && (item == 1 || item == 7 || item == 38)) {
    // These items ignore the line's length and skip Justify: the text is held to 11 to 13
    // characters, so "123456789" goes out as "00123456789".
    n = std::min(TrimmedLength(value, max), 13);
    if (n < 11) {
      n = 11;
      SetValue(&value, RightAligned(value.substr(0, max), 11, '0'));
    }
  } else if (info.kind != Kind::kDate && info.kind != Kind::kAmount) {
    const int justified = Justify(c, &value, n, max, length, format);
    if (justified > 0) n = justified;
    if (f.bank_format == "NCBJAMRTGS" && info.kind == Kind::kText) {
      // Capitals take up extra room in this format. With length 35, a text of 30 with 8 capitals
      // would need 38, so it is cut to 22.
      const int capitals = static_cast<int>(
          std::count_if(value.begin(), value.begin() + n, [](char ch) { return ch >= 'A' && ch <= 'Z'; }));
      if (n + capitals > length) n -= capitals;
    }
  }
  n = std::clamp(n, 0, kValueSize);

  const std::string_view shown(value.data(), static_cast<std::size_t>(n));
  // Chained pieces are held back until a line without append closes the chain: "INV" with divider
  // 4, then "0042", goes out as one field, "INV-0042". The divider is added even after an empty
  // piece.
  if (line.append != 0) {
    st.append += shown;
    st.append += Divider(line.divider);
    if (st.append.size() > kValueSize) st.append.resize(kValueSize);
    st.append_open = true;
    return s;
  }
  if (st.append_open) {
    st.append += shown;
    if (st.append.size() > kValueSize) st.append.resize(kValueSize);
    // Trimming the whole chain also removes a blank divider left at the end when the last piece is
    // empty.
    std::string chain = host::core::TrimmedTrailingBlanksAndNuls(st.append);
    if (chain.size() > 254) chain.resize(254);
    st.append.clear();
    st.append_open = false;
    return host::StatusMerge(s, c.out.Write(chain));
  }
  return host::StatusMerge(s, c.out.Write(shown));
}

Status RecordsWrite(Context& c, const Format& format, host::core::Time now) {
  State& st = c.state;
  char clock[16];
  // The hour stays on the 24-hour clock with the suffix added, as in "14:05:09PM".
  std::snprintf(clock, sizeof clock, "%02d:%02d:%02d%s", now.hour(), now.minute(), now.second(),
                now.hour() < 12 ? "AM" : "PM");
  st.clock_text = clock;
  st.time_stamp = TimeDigits(static_cast<std::int16_t>(now.hour()),
                             static_cast<std::int16_t>(now.minute()),
                             static_cast<std::int16_t>(now.second()),
                             static_cast<std::int16_t>(now.hundredth()));
  st.start_of_record = true;
  st.append.clear();
  st.append_open = false;
  Status s = 0;
  auto group = [&](char which, bool after_each_detail) {
    bool any = false;
    st.append.clear();
    st.append_open = false;
    for (const FormatLine& line : format.lines) {
      if (line.group != which || line.order <= 0) continue;
      any = true;
      // A failing line does not stop the group; its status is merged and the remaining lines are
      // still written.
      s = host::StatusMerge(s, FieldWrite(c, line));
      if (after_each_detail) TotalsAfterDetailLine(c);
    }
    return any;
  };
  auto end_record = [&] {
    s = host::StatusMerge(s, c.out.EndRecord());
    ++st.line_count;
    st.start_of_record = true;
    st.append.clear();
    st.append_open = false;
  };
  if (st.header_pending) {
    TotalsHeader(c);
    st.line_count = 1;
    // While this is set, items 32 and 34 show the batch's own figures instead of the running ones.
    st.writing_header = true;
    const bool any = group('H', false);
    st.writing_header = false;
    // A format without header lines writes no header record, so the first detail record keeps
    // number 1. The detail and trailer parts do not make this test.
    if (any) {
      s = host::StatusMerge(s, c.out.EndRecord());
      ++st.line_count;
      st.start_of_record = true;
    }
    st.append.clear();
    st.append_open = false;
  }
  if (st.detail) {
    // The totals come before the detail lines, so a refused entry returns with none of its lines
    // written.
    if (const Status t = TotalsEntry(c); t != 0) return t;
    group('D', c.format.secure == 6);
    end_record();
  }
  if (st.trailer) {
    TotalsTrailer(c);
    group('T', false);
    // With secure 3 the trailer's record is left unended, so no end of record follows its last
    // item.
    if (c.format.secure != 3) end_record();
    if (c.format.secure == 6) TotalsAfterTrailer(c);
  }
  return s;
}

Status EntryRecords(Context& c, const Format& format, host::core::Time now) {
  State& st = c.state;
  if (st.header_pending) {
    const bool detail = st.detail, trailer = st.trailer;
    // Both switches are turned off so that the first RecordsWrite call writes the header alone,
    // then restored for the second.
    st.detail = st.trailer = false;
    const Status s = RecordsWrite(c, format, now);
    st.detail = detail;
    st.trailer = trailer;
    // A warning or a negative status lets the entry go on. Any other failure returns with
    // header_pending still set, so the next call tries the header again.
    if (s > 0 && s != host::status::kWarning) return s;
    st.header_pending = false;
    // Once the header is out, details are switched on unless this call is for the trailer.
    st.detail = !st.trailer;
  }
  if (st.detail) {
    // Counting comes before the rendering so that items 34 and 61 include the current entry.
    ++st.entries_in_file;
    ++st.entries_written;
    Decimal total;
    // If the addition fails, the running total keeps its previous value.
    if (st.running_total.Add(c.values.entry_total.Abs(), &total) == 0) st.running_total = total;
    st.fnb = 0;
  }
  return RecordsWrite(c, format, now);
}

}  // namespace qm::posting::eft
