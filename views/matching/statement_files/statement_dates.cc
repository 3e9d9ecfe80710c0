// Dates of statement lines: the format's mask (FMTDATE), its rotation when
// a four-digit year does not read, the run's one-time format detection,
// month names, days of the year and free-form dates.
#include <algorithm>
#include <array>

#include "reader_run.h"

namespace qm::matching::statements::detail {
namespace {

using host::core::Date;

struct Run_ {
  int pos = -1;
  int width = 0;
};

// The first run of `letter` (either case) in the mask's first `limit`
// characters.
Run_ LetterRun(std::string_view mask, char letter, int limit) {
  Run_ r;
  const int n = std::min<int>(static_cast<int>(mask.size()), limit);
  for (int i = 0; i < n; ++i) {
    const char c = static_cast<char>(mask[i] & ~0x20);
    if (c == letter) {
      if (r.pos < 0) r.pos = i;
      ++r.width;
    } else if (r.pos >= 0) {
      break;
    }
  }
  return r;
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), IsDigit);
}

int Number(std::string_view s) {
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

std::string_view At(std::string_view text, int pos, int width) {
  if (pos < 0 || pos >= static_cast<int>(text.size())) return {};
  return text.substr(pos, width);
}

// The year test: four digits from 1951 to 2098, or two digits (00-80 are
// 2000-2080, 81-99 are 1981-1999).
bool ReadYear(std::string_view text, int pos, int width, int* year) {
  const std::string_view y = At(text, pos, width);
  if (static_cast<int>(y.size()) != width || !AllDigits(y)) return false;
  if (width == 4) {
    if (y <= "1950" || y >= "2099") return false;
    *year = Number(y);
    return true;
  }
  if (width == 2) {
    const int v = Number(y);
    *year = v <= 80 ? 2000 + v : 1900 + v;
    return true;
  }
  return false;
}

// One rotation of a mask whose four-digit year did not read; false when the
// mask does not rotate.
bool Rotate(std::string* mask, std::int16_t* lendate, std::string_view year_text, int ypos,
            bool detection) {
  const std::string m = Upper(host::core::TrimmedTrailingBlanksAndNuls(*mask));
  if (m == "DD/MM/YYYY") {
    *mask = "YYYY/MM/DD";
  } else if (m == "YYYY/MM/DD") {
    *mask = "DD/MM/YYYY";
  } else if (m == "YYYYMMDD") {
    *mask = "MM/DD/YYYY";
    *lendate = 10;
  } else if (m == "MM/DD/YYYY") {
    if (!(Padded(At(year_text, ypos, 2), 2) < "50")) return false;
    *mask = "MM/DD/YY";
    *lendate = 8;
  } else if (detection && m == "DD-MM-YYYY") {
    *mask = "YYYY-MM-DD";
  } else if (detection && m == "YYYY-MM-DD") {
    *mask = "MM-DD-YYYY";
  } else {
    return false;
  }
  return true;
}

constexpr int kTries = 5;

// The three parts of a free-form date: digits, blanks and "." stay in the
// current part, any other character moves on to the next (at most 4
// characters a part).
std::array<std::string, 3> FreeFormParts(std::string_view text) {
  std::array<std::string, 3> parts;
  int part = 0;
  for (char c : text) {
    if (IsDigit(c) || c == ' ' || c == '\0' || c == '.') {
      if (parts[part].size() < 4) parts[part].push_back(c);
    } else if (part < 2) {
      ++part;
    }
  }
  return parts;
}

// Which part of a free-form date holds the mask's letter: the letter
// standing first takes part 0, the last part 2; -1 when the mask lacks one.
int PartOf(std::string_view mask, int limit, char letter) {
  const int d = LetterRun(mask, 'D', limit).pos, m = LetterRun(mask, 'M', limit).pos,
            y = LetterRun(mask, 'Y', limit).pos;
  if (d < 0 || m < 0 || y < 0) return -1;
  const int pos = letter == 'D' ? d : letter == 'M' ? m : y;
  return (pos > d) + (pos > m) + (pos > y);
}

// Rotates the mask until its year reads (at most kTries tests); answers
// whether it read. A free-form text is tested on its year part.
bool YearWithRotation(std::string* mask, std::int16_t* lendate, std::string_view text, int length,
                      bool free_form, int part_limit, bool rotate, bool detection, int* year) {
  for (int attempt = 0; attempt < kTries; ++attempt) {
    const Run_ y = LetterRun(*mask, 'Y', std::max(length, 0));
    std::string year_text(text);
    int pos = y.pos;
    if (free_form) {
      const int part = PartOf(*mask, part_limit, 'Y');
      if (part < 0) return false;
      year_text = host::core::TrimmedBlanksAndTrailingNuls(FreeFormParts(text)[part]);
      pos = 0;
    }
    if (ReadYear(year_text, pos, y.width, year)) return true;
    if (y.width != 4 || !rotate || !Rotate(mask, lendate, year_text, pos, detection)) return false;
  }
  return false;
}

constexpr const char* kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                   "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

int ReadSmall(std::string_view s) {
  const std::string t = host::core::TrimmedBlanksAndTrailingNuls(s);
  if (t.empty() || t.size() > 4 || !AllDigits(t)) return -1;
  return Number(t);
}

}  // namespace

void Run::SetDateFromParts() {
  Date d;
  date = host::core::MakeDate(year, month, day, &d) == 0 ? d : Date{};
}

bool Run::ReadDate(std::string text, int length) {
  date = options.session_date;
  if (FormatIs({5, 39})) {
    text = Padded(header_date, 4) + Padded(text, 4);
    length = 8;
  }
  if (FormatIs({152})) {
    if (!text.empty() && IsDigit(text[0])) {
      fmt.date.length = 10;
    } else {
      std::string t;
      for (char c : text.substr(0, 12))
        if (c != ',' && c != ' ') t.push_back(c);
      t = t.substr(0, 9);
      if (NonBlankCount(t) == 8) {
        const auto d = std::find_if(t.begin(), t.end(), IsDigit);
        t.insert(d, '0');
      }
      text = t;
      length = static_cast<int>(text.size());
    }
  }
  length = std::max(length, 0);
  text = Padded(text, length);
  const bool rotate = !fmt.swchkdate;
  const bool statement_year = fmt.stmyear.length > 0;
  bool free_form = false;
  if (!statement_year && NonBlankCount(text) < length) {
    free_form = text[0] != ' ' &&
                std::any_of(text.begin(), text.end(),
                            [](char c) { return !IsDigit(c) && c != ' ' && c != '.' && c != '\0'; }) &&
                Upper(fmt.fmtdate).find("MMM") == std::string::npos;
    if (!free_form) {
      const std::string t = host::core::TrimmedTrailingBlanksAndNuls(text);
      text = std::string(length - t.size(), '0') + t;
    }
  }
  const int part_limit = fmt.date.length > 0 ? fmt.date.length : length;
  if (detect_dates) {
    // Once a read: the first date may correct the mask the format gives
    // (the year test of the read itself, with one more pair of rotations).
    detect_dates = false;
    int ignored = 0;
    if (!statement_year)
      YearWithRotation(&fmt.fmtdate, &fmt.date.length, text, length, free_form, part_limit,
                       rotate, true, &ignored);
  }
  if (free_form) {
    if (!ReadFreeFormDate(text)) {
      date = options.session_date;
      return false;
    }
    return true;
  }
  int y = 0;
  if (statement_year) {
    if (!ReadYear(Take(fmt.stmyear.offset, fmt.stmyear.length), 0, fmt.stmyear.length, &y))
      return false;
  } else if (!YearWithRotation(&fmt.fmtdate, &fmt.date.length, text, length, false, part_limit,
                               rotate, false, &y)) {
    return false;
  }
  const std::string m = Upper(fmt.fmtdate);
  const Run_ mr = LetterRun(m, 'M', length);
  int mo = 0;
  if (mr.width == 1 || mr.width == 2) {
    mo = ReadSmall(At(text, mr.pos, mr.width));
    if (mo < 1 || mo > 12) return false;
  } else if (mr.width == 3) {
    const std::string_view name = At(text, mr.pos, 3);
    const auto it = std::find_if(std::begin(kMonths), std::end(kMonths),
                                 [&](const char* n) { return CompareNoCase(name, n, 3) == 0; });
    if (it == std::end(kMonths)) return false;
    mo = static_cast<int>(it - std::begin(kMonths)) + 1;
  } else if (mr.width != 0) {
    return false;
  }
  const Run_ dr = LetterRun(m, 'D', length);
  if (dr.width == 1 || dr.width == 2) {
    const int d = ReadSmall(At(text, dr.pos, dr.width));
    Date out;
    if (d < 1 || d > 31 || host::core::MakeDate(y, mo, d, &out) != 0) return false;
    year = y, month = mo, day = d;
  } else if (dr.width == 3 && mo == 0) {
    const int n = ReadSmall(At(text, dr.pos, 3));
    Date jan1, out;
    if (n < 1 || host::core::MakeDate(y, 1, 1, &jan1) != 0 ||
        host::core::DateAddDays(jan1, n - 1, &out) != 0 || out.year() != y)
      return false;
    year = out.year(), month = out.month(), day = out.day();
  } else {
    return false;
  }
  SetDateFromParts();
  if (date.IsEmpty()) date = options.session_date;
  return true;
}

bool Run::ReadFreeFormDate(std::string_view text) {
  const auto parts = FreeFormParts(text);
  const std::string mask = Upper(fmt.fmtdate);
  const int limit = fmt.date.length > 0 ? fmt.date.length : static_cast<int>(text.size());
  const int dp = PartOf(mask, limit, 'D'), mp = PartOf(mask, limit, 'M'),
            yp = PartOf(mask, limit, 'Y');
  if (dp < 0) return false;
  const int width = LetterRun(mask, 'Y', limit).width;
  const int d = ReadSmall(parts[dp].substr(0, 2));
  const int m = ReadSmall(parts[mp].substr(0, 2));
  // A year has as many digits as the mask has "Y" letters: "99" is no
  // four-digit year (it would be the year 99).
  const std::string year_part = host::core::TrimmedBlanksAndTrailingNuls(parts[yp].substr(0, width));
  int y = static_cast<int>(year_part.size()) == width ? ReadSmall(year_part) : -1;
  if (d < 0 || m < 0 || y < 0) return false;
  if (width == 2) y += 2000;
  Date out;
  if (host::core::MakeDate(y, m, d, &out) != 0) return false;
  year = y, month = m, day = d;
  date = out;
  return true;
}

}  // namespace qm::matching::statements::detail
