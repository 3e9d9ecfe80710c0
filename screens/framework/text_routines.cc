/*
 * Pads, splits, compares and converts text for the screens: fixed-width number keys, paths, dates
 * and times as numbers, list box rows and the quoting of SQL queries. The padding functions build
 * on RightAlign, and the query functions on ReplaceText. ConvertTildeLiterals falls back on
 * QuoteTildes when it cannot pair the marks. Dates, times and paths that do not fit are answered
 * with a fixed number or false. The list handed out by ServerList is the one changeable state kept
 * between calls.
 */
#include "text_routines.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "host/core/date_time.h"
#include "host/ui/control.h"
#include "host/ui/error.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "screen_messages.h"
#include "host/core/text.h"

namespace screens::framework {

namespace {

// Works byte by byte, so the result is as long as the input. The cast to unsigned char is needed
// because toupper is undefined for negative values, which bytes above 127 can be.
std::string Upper(std::string_view text) {
  std::string u(text);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// Position of `what` in `text` from `from`, letter case ignored.
std::size_t FindNoCase(std::string_view text, std::string_view what, std::size_t from = 0) {
  // Both copies keep their length, so the position found also holds in the text as it was passed
  // in.
  const std::string t = Upper(text), w = Upper(what);
  return t.find(w, from);
}

std::string Slashes(std::string_view path) {
  std::string p(path);
  std::replace(p.begin(), p.end(), '\\', '/');
  return p;
}

bool HasDrive(std::string_view path) {
  return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

// A date between "#" marks: yyyy-mm-dd, yyyy/mm/dd or mm/dd/yyyy.
bool IsDateText(std::string_view text) {
  int a = 0, b = 0, c = 0;
  char s1 = 0, s2 = 0, tail = 0;
  const std::string t(host::core::TrimBlanksBothEnds(text));
  // Exactly five conversions must succeed. The sixth takes any character after the last number, so
  // "2020-01-31x" gives 6 and is refused.
  if (std::sscanf(t.c_str(), "%d%c%d%c%d%c", &a, &s1, &b, &s2, &c, &tail) != 5) return false;
  if (s1 != s2 || (s1 != '-' && s1 != '/')) return false;
  // A first number above 31 can only be a year: "2020-12-31" is read as year, month, day and
  // "12/31/2020" as month, day, year. Both reach DateValid as 20201231.
  const int year = a > 31 ? a : c, month = a > 31 ? b : a, day = a > 31 ? c : b;
  return host::core::DateValid(host::core::Date{year * 10000 + month * 100 + day});
}

}  // namespace

// Surrounding blanks are dropped before measuring. "42" in width 5 becomes three blanks and "42";
// a longer text keeps its left part, "123456" in width 4 becoming "1234". A width of zero or less
// gives an empty text.
std::string RightAlign(std::string_view text, int width) {
  const std::string t(host::core::TrimBlanksBothEnds(text));
  const std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
  if (t.size() >= w) return t.substr(0, w);
  return std::string(w - t.size(), ' ') + t;
}

// Blanks inside the text turn into zeros as well as the padding: "1 2" in width 5 gives "00102".
std::string ZeroPad(std::string_view text, int width) {
  std::string r = RightAlign(text, width);
  std::replace(r.begin(), r.end(), ' ', '0');
  return r;
}

std::string PaddedNumberKey(std::string_view typed, int width) {
  // The test for empty text is needed because all_of is true for an empty range, and an empty key
  // would otherwise become a row of zeros.
  const bool digits = !typed.empty() && std::all_of(typed.begin(), typed.end(), [](unsigned char c) {
    return std::isdigit(c) != 0;
  });
  // A key that is long enough is returned here, so ZeroPad never gets to cut one off: "42" in
  // width 6 gives "000042", while "A42" stays as typed.
  if (!digits || typed.size() >= static_cast<std::size_t>(width)) return std::string(typed);
  return ZeroPad(typed, width);
}

std::string PadNumber12(std::string_view prefix, std::string_view number) {
  const std::string p(host::core::TrimBlanksBothEnds(prefix));
  if (p.empty()) return RightAlign(number, 12);
  // Prefix and number share 12 places: "AB" and "42" give "AB0000000042". A prefix of 12 or more
  // characters leaves no room, and the result is the prefix alone.
  return p + ZeroPad(number, 12 - static_cast<int>(p.size()));
}

// The zeros become blanks and are not removed, so the length stays: "00120" gives two blanks and
// "120". Blanks in front are stepped over, and a text of zeros alone ends up blank.
std::string StripLeadingZeros(std::string_view text) {
  std::string r(text);
  for (char& c : r) {
    if (c == '0')
      c = ' ';
    else if (c != ' ')
      break;
  }
  return r;
}

bool IsBlank(const host::ui::Value& value) {
  if (value.empty()) return true;
  const std::string t = value.Text();
  // One blank counts as blank, two do not.
  return t.empty() || t == " ";
}

int SplitText(std::string_view text, std::string_view delimiters, std::vector<std::string>* cells) {
  // Cell 0 is a filler that stays empty, so the parts count from 1. "a,,b" split at "," gives "a",
  // "" and "b" in cells 1 to 3 and the answer 3; an empty text gives one empty part and the answer
  // 1.
  cells->assign(1, std::string());
  std::string part;
  for (char c : text) {
    if (delimiters.find(c) != std::string_view::npos) {
      cells->push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  cells->push_back(part);
  return static_cast<int>(cells->size()) - 1;
}

int SplitText0(std::string_view text, std::string_view delimiters,
               std::vector<std::string>* cells) {
  SplitText(text, delimiters, cells);
  // Without the filler the parts count from 0, and the answer is the last index, not the number of
  // parts: 2 for "a,,b".
  cells->erase(cells->begin());
  return static_cast<int>(cells->size()) - 1;
}

// Slashes at the joint are taken off both sides and one is put back, so "C:\Data\" and "\r.txt"
// give "C:/Data/r.txt". With an empty folder the result starts with "/".
std::string JoinPath(std::string_view folder, std::string_view file) {
  std::string f = Slashes(host::core::TrimBlanksBothEnds(folder)), n = Slashes(host::core::TrimBlanksBothEnds(file));
  while (!f.empty() && f.back() == '/') f.pop_back();
  std::size_t start = 0;
  while (start < n.size() && n[start] == '/') ++start;
  return f + "/" + n.substr(start);
}

bool SplitPath(std::string_view path, std::string_view working_folder, std::string* drive,
               std::string* folder, std::string* file) {
  const std::string p = Slashes(path);
  *drive = HasDrive(p) ? p.substr(0, 1) : std::string();
  const std::size_t last = p.rfind('/');
  // Without a slash the path is a bare file name and belongs to the working folder.
  if (last == std::string::npos) {
    *folder = std::string(working_folder);
    *file = p;
    return true;
  }
  // The only slash is the first character, so there is no folder part; both outputs are emptied
  // and the answer is false.
  if (last == 0) {
    folder->clear();
    file->clear();
    return false;
  }
  *folder = p.substr(0, last);
  // "C:/a.txt" is cut to "C:", which would mean the current folder of that drive, so the slash is
  // put back to name its root.
  if (folder->size() == 2 && HasDrive(*folder)) *folder += '/';
  *file = p.substr(last + 1);
  return true;
}

std::string TabAlignedLine(std::string_view a, std::string_view b, std::string_view c,
                           std::string_view d) {
  const std::string ta(host::core::TrimBlanksBothEnds(a)), tb(host::core::TrimBlanksBothEnds(b)), tc(host::core::TrimBlanksBothEnds(c));
  // The longer the text, the fewer tabs follow it, which keeps the next column near the same
  // place: 4 characters get three tabs, 12 get two and 20 get one. An empty first text still gets
  // its three tabs, whereas an empty second or third text drops out together with its tabs.
  std::string line = ta + std::string(ta.size() <= 9 ? 3 : ta.size() <= 16 ? 2 : 1, '\t');
  if (!tb.empty()) line += tb + std::string(tb.size() <= 9 ? 3 : tb.size() <= 17 ? 2 : 1, '\t');
  if (!tc.empty()) line += tc + std::string(c.size() <= 9 ? 4 : c.size() <= 17 ? 3 : 1, '\t');
  return line + std::string(host::core::TrimBlanksBothEnds(d));
}

std::string ReplaceText(std::string_view text, std::string_view find,
                        std::string_view replacement) {
  // An empty search text is found at each position without moving on, so the loop below would
  // never end.
  if (find.empty()) return std::string(text);
  std::string out;
  std::size_t pos = 0;
  // The search goes on behind the hit in the source, not in the output, so a replacement that
  // contains the search text, such as "&&" for "&", is not replaced again.
  for (std::size_t hit; (hit = text.find(find, pos)) != std::string_view::npos;
       pos = hit + find.size())
    out.append(text.substr(pos, hit - pos)).append(replacement);
  return out.append(text.substr(pos));
}

std::string TextUpToNul(std::string_view text) {
  return std::string(text.substr(0, text.find('\0')));
}

int CountChar(std::string_view text, char c) {
  return static_cast<int>(std::count(text.begin(), text.end(), c));
}

std::string DoubleAmpersands(std::string_view text) { return " " + ReplaceText(text, "&", "&&"); }

std::string StripSeparators45(std::string_view text) {
  std::string r;
  for (char c : text)
    if (std::string_view("-/\\*.").find(c) == std::string_view::npos) r += c;
  // Measured after the separators are gone. A text still longer than 45 is returned as it came,
  // with its separators and without padding; "12-34/5" becomes "12345" and 40 blanks.
  if (r.size() > 45) return std::string(text);
  r.resize(45, ' ');
  return r;
}

std::string QuoteTildes(std::string_view text) {
  // Without tildes the single quotes in the text are already its delimiters, so they must not be
  // doubled.
  if (text.find('~') == std::string_view::npos) return std::string(text);
  // The quotes are doubled before the tildes become quotes; the other way round the new delimiters
  // would be doubled too. ~O'Neil~ becomes 'O''Neil'.
  return ReplaceText(ReplaceText(text, "'", "''"), "~", "'");
}

std::string ConvertSqlDialect(std::string_view query) {
  constexpr std::string_view kDb2 = "*@IBMDB2&*";
  if (query.substr(0, kDb2.size()) == kDb2) {
    const std::string_view rest = query.substr(kDb2.size());
    // A single word after the marker is taken as a table name and made into a query for the whole
    // table.
    if (!rest.empty() && rest.find(' ') == std::string_view::npos)
      return Upper("Select * from " + std::string(rest));
    const std::size_t where = FindNoCase(rest, " WHERE ");
    if (where == std::string::npos) return Upper(rest);
    if (rest.find('~', where) == std::string_view::npos) return Upper(rest);
    std::string out;
    bool inside = false;
    // Text between tildes keeps its letter case, as it is data to compare with; the rest goes to
    // upper case. The tildes themselves stay in the result.
    for (char c : rest) {
      if (c == '~') inside = !inside;
      out += inside || c == '~' ? c : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    for (auto [from, to] : {std::pair{" TRUE", " -1"}, {" true", " -1"}, {" FALSE", " 0"},
                            {" false", " 0"}})
      out = ReplaceText(out, from, to);
    return out;
  }
  // Date marks become a placeholder for "'", marks around no date one for "#".
  constexpr char kDateMark = '\x01', kKeptMark = '\x02';
  std::string s(query);
  for (std::size_t open = s.find('#'); open != std::string::npos;) {
    const std::size_t close = s.find('#', open + 1);
    if (close == std::string::npos) break;
    if (IsDateText(std::string_view(s).substr(open + 1, close - open - 1))) {
      s[open] = s[close] = kDateMark;
      open = s.find('#', close + 1);
    } else {
      s[open] = kKeptMark;
      // The closing mark may be the opening mark of a date, so it is tried again: in "a # b
      // #2020-01-31#" the text " b " is no date, and the second mark then pairs with the third.
      open = close;
    }
  }
  std::string out;
  for (char c : s) {
    if (c == '"') out += '\'';
    else if (c == '[' || c == ']') out += '"';
    else out += c;
  }
  out = ReplaceText(out, "DISTINCTROW", "DISTINCT");
  for (char& c : out) {
    if (c == kDateMark) c = '\'';
    else if (c == kKeptMark) c = '#';
  }
  return out;
}

std::string ConvertTildeLiterals(std::string_view query) {
  // In these statements values stand outside a WHERE part as well, so each tilde in the whole
  // query is turned into a quote.
  if (FindNoCase(query, "VALUES (") != std::string::npos ||
      FindNoCase(query, " SET ") != std::string::npos)
    return QuoteTildes(query);
  std::size_t start = std::string::npos;
  // The markers are tried in this order, so a WHERE part is preferred and tildes in front of it
  // are left alone; a query without one starts at its first tilde.
  for (std::string_view marker : {" WHERE ", "WHERE ", " ~", "~"}) {
    start = FindNoCase(query, marker);
    if (start != std::string::npos) break;
  }
  if (start == std::string::npos) return std::string(query);
  std::size_t open = query.find('~', start);
  if (open == std::string_view::npos) return std::string(query);
  // A literal counts as ended where its tilde, or a ")" after it, is followed by up to two blanks
  // and AND or OR in capitals. Searching for these and not for the next tilde lets a literal
  // contain tildes of its own.
  static const std::vector<std::string> kConnectors = [] {
    std::vector<std::string> v;
    for (const char* word : {"AND ", "OR "})
      for (const char* lead : {"~", "~ ", "~  ", ")", ") ", ")  "}) v.push_back(std::string(lead) + word);
    return v;
  }();
  std::string out(query.substr(0, open));
  out += '\'';
  for (;;) {
    std::size_t connector = std::string::npos;
    for (const std::string& c : kConnectors) {
      const std::size_t at = query.find(c, open + 1);
      // npos is the largest value, so a connector that is not found loses against one that is, and
      // the nearest one remains.
      if (at < connector) connector = at;
    }
    const std::size_t limit = connector == std::string::npos ? query.size() : connector + 1;
    // Looking backwards from the connector finds the closing tilde even when a ")" stands between
    // them. Without a connector the last tilde of the query closes the literal, so ~a~b~ becomes
    // 'a~b'.
    const std::size_t close = query.rfind('~', limit - 1);
    // The opening tilde has no partner before the limit; what was built so far is dropped and the
    // whole query converted the simple way.
    if (close == std::string_view::npos || close <= open) return QuoteTildes(query);
    out += ReplaceText(query.substr(open + 1, close - open - 1), "'", "''");
    out += '\'';
    if (connector == std::string::npos) return out + std::string(query.substr(close + 1));
    const std::size_t next = query.find('~', close + 1);
    if (next == std::string_view::npos) return out + std::string(query.substr(close + 1));
    // The connector and the next comparison are copied unchanged up to the next opening tilde, and
    // the loop goes on from there.
    out += query.substr(close + 1, next - close - 1);
    out += '\'';
    open = next;
  }
}

}  // namespace screens::framework

namespace screens::framework {

namespace {

// The date of a text "yyyy-mm-dd", "yyyy/mm/dd" or "yyyymmdd" (surrounding
// blanks allowed); false for any other text or a day that does not exist.
bool DateOfText(const std::string& text, host::core::Date* date) {
  const std::string t(host::core::TrimBlanksBothEnds(text));
  int y = 0, m = 0, d = 0;
  char s1 = 0, s2 = 0, tail = 0;
  // Eight digits are cut by position, because "%4d%c" would take the fifth digit as a separator.
  if (t.size() == 8 && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    y = std::stoi(t.substr(0, 4)), m = std::stoi(t.substr(4, 2)), d = std::stoi(t.substr(6, 2));
  } else if (std::sscanf(t.c_str(), "%4d%c%2d%c%2d%c", &y, &s1, &m, &s2, &d, &tail) != 5 ||
             s1 != s2 || (s1 != '-' && s1 != '/')) {
    return false;
  }
  *date = host::core::Date{y * 10000 + m * 100 + d};
  return host::core::DateValid(*date);
}

void FillList(host::ui::Control& box, const std::vector<std::string>& texts, bool one_based,
              bool stop_at_empty) {
  const std::size_t first = one_based ? 1 : 0;
  // Counted from 0, the last element is left out; counted from 1, element 0 is skipped and the
  // last is used. {"A","B",""} and {"","A","B"} thus both add A and B. The test for an empty
  // vector keeps size() - 1 from wrapping round.
  const std::size_t end = one_based || texts.empty() ? texts.size() : texts.size() - 1;
  for (std::size_t i = first; i < end; ++i) {
    if (stop_at_empty && texts[i].empty()) break;
    box.items().push_back(texts[i]);
  }
}

}  // namespace

std::int32_t DateToNumber(const host::ui::Value& value) {
  // Stands for a value that is empty, a Boolean or not a valid date; a real 1 January 1980 gives
  // the same number.
  constexpr std::int32_t kNotADate = 19800101;
  host::core::Date date;
  if (value.empty() || value.is_bool() || !DateOfText(value.Text(), &date)) return kNotADate;
  return date.ymd;
}

std::int32_t TimeToNumber(const host::ui::Value& value) {
  int h = 0, n = 0, s = 0;
  char c1 = 0, c2 = 0, tail = 0;
  const std::string t(host::core::TrimBlanksBothEnds(value.Text()));
  if (std::sscanf(t.c_str(), "%2d%c%2d%c%2d%c", &h, &c1, &n, &c2, &s, &tail) != 5 || c1 != ':' ||
      c2 != ':' || h < 0 || h > 23 || n < 0 || n > 59 || s < 0 || s > 59)
    return 0;
  // Hours, minutes and seconds each take two digits, followed by two zeros: 13:05:09 gives
  // 13050900. A text that is no time gives 0, the same as midnight.
  return ((h * 100 + n) * 100 + s) * 100;
}

bool CompareText(const host::ui::Value& a, const host::ui::Value& b, std::string_view op) {
  // An empty value matches nothing, not even another empty value with "=".
  if (a.empty() || b.empty()) return false;
  // Compared as text, character by character, so "10" comes before "9".
  const int c = host::core::TrimBlanksBothEnds(a.Text()).compare(host::core::TrimBlanksBothEnds(b.Text()));
  if (op == "=") return c == 0;
  if (op == "<") return c < 0;
  if (op == ">") return c > 0;
  if (op == "<=") return c <= 0;
  if (op == ">=") return c >= 0;
  return false;
}

// The first empty text ends the list, even when others follow it.
void FillListFromArray(host::ui::Control& box, const std::vector<std::string>& texts,
                       bool one_based) {
  FillList(box, texts, one_based, true);
}

// Empty texts become rows of their own, so the rows keep step with the positions in the array.
void FillListFromArrayAll(host::ui::Control& box, const std::vector<std::string>& texts,
                          bool one_based) {
  FillList(box, texts, one_based, false);
}

void AppendMsgToLabel(const MessageModule& messages, std::string* text, std::int16_t number) {
  // A text of 16 or more characters gets no message; its second to last character becomes a full
  // stop instead, and the length guarantees that this index exists.
  if (text->size() < 16) {
    std::string message;
    messages.LoadMsgText(&message, number);
    *text += message;
  } else {
    (*text)[text->size() - 2] = '.';
  }
}

int SplitMsg(const MessageModule& messages, std::int16_t number, std::string_view delimiters,
             int upper, std::vector<std::string>* cells) {
  cells->assign(static_cast<std::size_t>(std::max(upper, 0)) + 1, std::string());
  if (upper < 1) return 0;
  std::string text;
  messages.LoadMsgText(&text, number);
  int cell = 1;
  for (char c : text) {
    // Once the last cell is reached, delimiters are kept as text: "a,b,c" with an upper of 2 gives
    // "a" in cell 1 and "b,c" in cell 2. Cell 0 stays empty.
    if (cell < upper && delimiters.find(c) != std::string_view::npos) {
      ++cell;
      continue;
    }
    (*cells)[cell] += c;
  }
  return cell;
}

bool IsBlankOrZero(const host::ui::Value& value) {
  if (IsBlank(value)) return true;
  if (value.is_bool()) return !value.Bool();
  // A value that is not numeric counts as zero here, so the answer is true for it.
  return !value.is_numeric() || value.Number() == 0;
}

void SetPhoneMask(host::ui::FieldEditControl& edit, std::int16_t format) {
  // The text is read before the masks change and set again at the end, so it goes through the new
  // mask.
  const host::ui::Value text = edit.Get(host::ui::props::kText);
  edit.SetMask(" ");
  edit.SetMask(format != 0 ? kPhoneMask : "%20c");
  edit.Set(host::ui::props::kText, text);
}

bool MakePath(std::string_view path) {
  std::string p = Slashes(path);
  // The drive is dropped, so "C:\a\b" creates /a/b; a drive alone leaves nothing to create and
  // answers false.
  if (HasDrive(p)) p.erase(0, 2);
  if (p.empty()) return false;
  std::error_code error;
  std::filesystem::create_directories(p, error);
  // create_directories answers false for a folder that is already there, so the result is taken
  // from the folder's existence.
  return std::filesystem::is_directory(p, error);
}

void ClearError(host::ui::ErrorState& errors) { errors.Clear(); }

void LogErrorLine(std::string& /*line*/) {}

// Hands out a reference to one list shared by the callers, created on the first call with a single
// 0; what one caller changes the others see.
std::vector<std::int32_t>& ServerList() {
  static std::vector<std::int32_t> list(1, 0);
  return list;
}

// The list goes back to its single 0. References to the list stay good, but iterators and
// references to its elements do not.
void ResetServerList() { ServerList().assign(1, 0); }

}  // namespace screens::framework
