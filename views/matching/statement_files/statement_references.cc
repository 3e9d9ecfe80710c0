// References of statement lines: the raw texts a row points at, the
// reference built from them, and reference formatting by the format's or
// the row's scale.
#include <algorithm>

#include "reader_run.h"

namespace qm::matching::statements::detail {
namespace {

std::string DigitsOnly(std::string_view s) {
  std::string out;
  for (char c : s)
    if (IsDigit(c)) out.push_back(c);
  return out;
}

// A leading run also keeps one blank: "  A  B" gives " A B".
std::string CollapseBlanks(std::string_view s) {
  std::string out;
  for (char c : s)
    if (!(c == ' ' && !out.empty() && out.back() == ' ')) out.push_back(c);
  return out;
}

// The last n characters. A scale that keeps nothing is no scale: n of 0 or
// less leaves the text as it is.
std::string KeepLast(std::string_view s, int n) {
  const std::string t = host::core::TrimmedTrailingBlanksAndNuls(s);
  if (n <= 0 || static_cast<int>(t.size()) <= n) return t;
  return t.substr(t.size() - n);
}

// Only text made of digits and blanks loses its last character: "12345" gives "1234", while
// "12A45" comes back merely trimmed.
std::string DropCheckDigit(std::string_view s) {
  std::string t = host::core::TrimmedTrailingBlanksAndNuls(s);
  const bool digits = !t.empty() && std::all_of(t.begin(), t.end(),
                                                [](char c) { return c == ' ' || IsDigit(c); });
  if (digits) t.pop_back();
  return t;
}

bool BlankChar(char c) { return c == ' ' || c == '\0'; }

// The window (offset, length) of a text when it lies within 60 characters.
std::string Window(std::string t, Position w) {
  // A window reaching past 60 is ignored, not clipped: offset 50 with length 20 returns the whole
  // text. One that fits but starts past the text's end gives an empty string.
  if (w.offset >= 0 && w.length > 0 && w.offset + w.length <= 60)
    t = w.offset < static_cast<int>(t.size()) ? t.substr(w.offset, w.length) : "";
  return t;
}

}  // namespace

// One scale is applied, chosen by the format's code while applying_rows is false and by the row's
// code otherwise. The two sets of codes differ: 5 keeps the last characters for a format but
// collapses blanks for a row, where 6 keeps the last characters. A code without a case changes
// nothing, and blank text returns before any step.
std::string Run::FormatReference(std::string text, int length) const {
  if (IsBlank(text)) return text;
  std::string t(host::core::TrimLeadingBlanks(text));
  // This must come before the scales, so that the blanks it makes are collapsed with the others:
  // "A//B" ends as "A B" under code 4.
  if (Is(FileKind::kBai2)) std::replace(t.begin(), t.end(), '/', ' ');
  if (!applying_rows) {
    switch (fmt.formatref) {
      case 1: t = StripLeadingZeros(t); break;
      case 3: t = StripLeadingZeros(DigitsOnly(t)); break;
      case 4: t = StripLeadingZeros(CollapseBlanks(t)); break;
      case 5: t = KeepLast(t, fmt.lentrimref); break;
      case 6: t = DropCheckDigit(StripLeadingZeros(t)); break;
      default: break;
    }
  } else {
    switch (row.formatref) {
      case 1: t = StripLeadingZeros(t); break;
      case 3: t = StripLeadingZeros(DigitsOnly(t)); break;
      case 4:
      case 5: t = StripLeadingZeros(CollapseBlanks(t)); break;
      case 6: t = KeepLast(t, fmt.lentrimref); break;
      default: break;
    }
    // Format code 7 works on top of the row's scale and only in this branch; in the switch on the
    // format's code it falls to the default.
    if (fmt.formatref == 7) t = DropCheckDigit(t);
  }
  if (Is(FileKind::kMt940)) mt940::FormatTail(&t);
  if (Is(FileKind::kOfx)) ofx::FormatTail(&t);
  // A length of 0 or less sets no limit of its own; kTextSize still applies.
  if (length > 0 && static_cast<int>(t.size()) > length) t.resize(length);
  if (t.size() > static_cast<std::size_t>(kTextSize)) t.resize(kTextSize);
  return t;
}

void Run::ReadRowTexts() {
  // OFX collects the tags of one transaction until its line is written.
  if (!Is(FileKind::kOfx)) {
    raw_ref.clear();
    desc.clear();
    desc1.clear();
    desc2.clear();
  }
  // An absent position reads nothing: its text stays empty, or for OFX keeps what an earlier call
  // collected.
  if (row.ref.Present()) {
    if (Is(FileKind::kMt940) && host::core::TrimmedTrailingBlanksAndNuls(cur_type) == ":86:")
      raw_ref = mt940::Reference86(*this);
    else
      raw_ref = FormatReference(TakeTrimmed(row.ref.offset, row.ref.length), row.ref.length);
  }
  const std::pair<Position, std::string*> texts[] = {
      {row.desc, &desc}, {row.desc1, &desc1}, {row.desc2, &desc2}};
  for (const auto& [p, text] : texts)
    if (p.Present()) *text = FormatReference(TakeTrimmed(p.offset, p.length), p.length);
}

// Works on the texts ReadRowTexts left: raw_ref is tried first, then the descriptions fill up or
// replace it. The result goes to ref_result.
bool Run::BuildReference() {
  const bool bai2 = Is(FileKind::kBai2);
  const bool cur88 = bai2 && host::core::TrimmedTrailingBlanksAndNuls(cur_type) == bai2::kContinuation;
  const bool prev88 = bai2 && host::core::TrimmedTrailingBlanksAndNuls(prev_type) == bai2::kContinuation;
  const bool joining = cur88 && prev88;
  // Copied now because ref_result is overwritten below, before the join needs it.
  const std::string kept = joining ? ref_result : std::string();
  // A continuation counts only directly after a transaction record or another continuation;
  // otherwise ref_result stays untouched.
  if (cur88 && !prev88 && host::core::TrimmedTrailingBlanksAndNuls(prev_type) != bai2::kTransaction)
    return false;
  if (FormatIs({118})) raw_ref = ShortenReference118(raw_ref);
  std::string added;
  if (!raw_ref.empty()) {
    std::string t = Window(host::core::TrimmedBlanksAndTrailingNuls(raw_ref), row.midref);
    if (!BlankChar(row.midreffrom)) {
      // The text is cut after the first midreffrom, then before the first midrefto in what
      // remains: with ':' and '/', "INV:123/9" becomes "123/9", then "123". A mark that is not
      // found cuts nothing.
      const std::size_t p = t.find(row.midreffrom);
      if (p != std::string::npos) t = t.substr(p + 1);
    }
    if (!BlankChar(row.midrefto)) {
      // A lone character other than the end mark is dropped, except on a BAI2 continuation, where
      // it may still extend the reference.
      if (host::core::TrimmedBlanksAndTrailingNuls(t).size() == 1 &&
          host::core::TrimmedBlanksAndTrailingNuls(t)[0] != row.midrefto && !cur88) {
        t.clear();
      } else {
        const std::size_t p = t.find(row.midrefto);
        if (p != std::string::npos) t = t.substr(0, p);
      }
    }
    added = t.substr(0, kReferenceSize);
    ref_result = added;
    // Under row code 5 the first text that formats to something non-blank wins: raw_ref here, then
    // desc, desc1 and desc2 below.
    if (row.formatref == 5) {
      ref_result = FormatReference(ref_result, kReferenceSize);
      if (!IsBlank(ref_result)) return true;
    }
  }
  // Consecutive continuations extend the earlier reference: "INV 12" and "34" join as "INV 12 34"
  // before formatting. The descriptions are not consulted on this path.
  if (joining && !(row.formatref == 5 && !raw_ref.empty())) {
    std::string joined = host::core::TrimmedTrailingBlanksAndNuls(kept);
    if (!IsBlank(added)) joined += " " + host::core::TrimmedBlanksAndTrailingNuls(added);
    ref_result = FormatReference(joined.substr(0, kReferenceSize), kReferenceSize);
    return !IsBlank(ref_result);
  }
  const std::pair<std::string*, Position> texts[] = {
      {&desc, row.middesc}, {&desc1, row.middsc1}, {&desc2, row.middsc2}};
  std::string d[3];
  for (int i = 0; i < 3; ++i) {
    if (IsBlank(*texts[i].first)) continue;
    d[i] = Window(host::core::TrimmedBlanksAndTrailingNuls(*texts[i].first), texts[i].second);
    if (row.formatref == 5) {
      const std::string f = FormatReference(d[i], kReferenceSize);
      if (!IsBlank(f)) {
        ref_result = f;
        return true;
      }
    }
  }
  if (!Is(FileKind::kOfx)) {
    std::string joined = d[0];
    if (!d[0].empty()) joined += ' ';
    joined += d[1];
    if (!d[2].empty()) joined += ' ' + d[2];
    joined = host::core::TrimmedTrailingBlanksAndNuls(joined);
    // A reference already at full size gains nothing. The separating blank counts towards
    // kReferenceSize even when ref_result was empty and FormatReference then trims it.
    if (!joined.empty() && host::core::TrimmedTrailingBlanksAndNuls(ref_result).size() < kReferenceSize)
      ref_result =
          (host::core::TrimmedTrailingBlanksAndNuls(ref_result) + ' ' + joined).substr(0, kReferenceSize);
  }
  ref_result = FormatReference(ref_result, kReferenceSize);
  return !IsBlank(ref_result) && ref_result[0] != '\0';
}

}  // namespace qm::matching::statements::detail
