/*
 * Compiles a selection formula into an SQL condition and the values bound to it. CompileFormula
 * hands the text to a Compiler, which cuts it into tokens and reads them by recursive descent: Or
 * calls And, And calls Term, and Term reads the operands and has Compare write them. The SQL text
 * and its values grow side by side, so the n-th "?" has to belong to the n-th value. Field names
 * reach the SQL only after the caller's lookup has accepted them. The first error found ends the
 * compile.
 */
#include "host/report/formula.h"

#include <cctype>
#include <cstdint>
#include <limits>

namespace host::report {

namespace {

using core::FieldType;

enum class Tok { kEnd, kField, kText, kNumber, kWord, kOp, kLeft, kRight, kSemicolon, kAssign };

struct Token {
  Tok kind = Tok::kEnd;
  std::string text;   // field "TABLE.FIELD", text value, number digits, word, operator
  std::size_t at = 0;  // byte offset in the formula
};

// The cast matters: a byte above 0x7F is negative where char is signed, and isalnum is undefined
// for such a value.
bool NameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// Keywords and names compare in ASCII capitals.
std::string KeywordCase(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// A number as written: its digits without the point, and how many of them
// follow the point.
struct Number {
  std::int64_t unscaled = 0;
  int scale = 0;
};

// Reads digits with at most one point and no sign: "12.50" gives unscaled 1250 and scale 2, while
// a second point, a lone "." or a minus is refused. `out` is written on success alone.
bool ParseNumber(std::string_view text, Number* out) {
  Number n;
  bool point = false, digits = false;
  for (char c : text) {
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return false;
    digits = true;
    // Tested before the multiplication, since signed overflow is undefined: with
    // 922337203685477580 read so far a further 7 still fits, an 8 is refused.
    if (n.unscaled > (std::numeric_limits<std::int64_t>::max() - (c - '0')) / 10) return false;
    n.unscaled = n.unscaled * 10 + (c - '0');
    if (point) ++n.scale;
  }
  if (!digits) return false;
  *out = n;
  return true;
}

// Good for one Run: position, SQL and values build up in the members and Run moves the results
// out. The text and the lookup are not copied, so both must outlive it.
class Compiler {
 public:
  Compiler(std::string_view text, const FieldLookup& lookup) : s_(text), lookup_(lookup) {}

  // An optional range declaration comes first, then an optional condition. An empty formula, or a
  // declaration alone, succeeds with empty SQL, which means no restriction. Tokens left after the
  // condition are an error.
  bool Run(db::SqlClause* out, std::string* error) {
    if (!Lex()) return Fail(error);
    if (Peek().kind == Tok::kWord && KeywordCase(Peek().text) == "NUMBERVAR" && !Declaration())
      return Fail(error);
    if (Peek().kind != Tok::kEnd) {
      if (!Or()) return Fail(error);
      if (Peek().kind != Tok::kEnd) {
        Error("unexpected \"" + Peek().text + "\"", Peek().at);
        return Fail(error);
      }
    }
    out->text = std::move(sql_);
    out->params = std::move(params_);
    return true;
  }

 private:
  bool Fail(std::string* error) {
    if (error != nullptr) *error = why_;
    return false;
  }
  // Returns false so that callers can return it directly. Only the first reason given is kept;
  // `at` counts from 0 and is reported from 1.
  bool Error(std::string why, std::size_t at) {
    if (why_.empty()) why_ = why + " at character " + std::to_string(at + 1);
    return false;
  }

  // Cuts the whole formula into tokens before any parsing. The list ends with a kEnd token, so
  // Peek needs no bounds check.
  bool Lex() {
    std::size_t i = 0;
    while (i < s_.size()) {
      const char c = s_[i];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        ++i;
        continue;
      }
      Token t;
      t.at = i;
      if (c == '{') {
        const std::size_t end = s_.find('}', i);
        if (end == std::string_view::npos) return Error("an open field name", i);
        const std::string_view name = s_.substr(i + 1, end - i - 1);
        const std::size_t dot = name.find('.');
        // Exactly one point with something on both sides: {A.B} passes, {A}, {.B} and {A.B.C} do
        // not. As only letters, digits and underscores get through, nothing in a name can close
        // the quotes ReadOperand puts round it.
        bool ok = dot != std::string_view::npos && dot > 0 && dot + 1 < name.size();
        for (std::size_t k = 0; ok && k < name.size(); ++k)
          ok = k == dot || NameChar(name[k]);
        if (!ok) return Error("a field name other than {TABLE.FIELD}", i);
        t.kind = Tok::kField;
        t.text = KeywordCase(name);
        i = end + 1;
      } else if (c == '"') {
        t.kind = Tok::kText;
        std::size_t k = i + 1;
        // A doubled quote stands for one quote inside the text, a single one ends it.
        for (;; ++k) {
          if (k >= s_.size()) return Error("an open text", i);
          if (s_[k] != '"') {
            t.text += s_[k];
          } else if (k + 1 < s_.size() && s_[k + 1] == '"') {
            t.text += '"';
            ++k;
          } else {
            break;
          }
        }
        i = k + 1;
      } else if (std::isdigit(static_cast<unsigned char>(c)) != 0 ||
                 (c == '-' && i + 1 < s_.size() &&
                  std::isdigit(static_cast<unsigned char>(s_[i + 1])) != 0)) {
        t.kind = Tok::kNumber;
        std::size_t k = i + (c == '-' ? 1 : 0);
        // Further points are taken into the same token, so 1.2.3 is refused by ParseNumber as one
        // bad number. A minus belongs to the number only when a digit follows it directly.
        while (k < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[k])) != 0 || s_[k] == '.'))
          ++k;
        t.text = std::string(s_.substr(i, k - i));
        i = k;
      } else if (NameChar(c)) {
        t.kind = Tok::kWord;
        std::size_t k = i;
        while (k < s_.size() && NameChar(s_[k])) ++k;
        t.text = std::string(s_.substr(i, k - i));
        i = k;
      } else if (c == '(' || c == ')' || c == ';') {
        t.kind = c == '(' ? Tok::kLeft : c == ')' ? Tok::kRight : Tok::kSemicolon;
        t.text = std::string(1, c);
        ++i;
      } else if (c == ':' && i + 1 < s_.size() && s_[i + 1] == '=') {
        t.kind = Tok::kAssign;
        t.text = ":=";
        i += 2;
      } else if (c == '=' || c == '<' || c == '>') {
        t.kind = Tok::kOp;
        t.text = std::string(1, c);
        if (c != '=' && i + 1 < s_.size() && (s_[i + 1] == '=' || (c == '<' && s_[i + 1] == '>')))
          t.text += s_[i + 1];
        i += t.text.size();
      } else {
        return Error(std::string("unexpected \"") + c + "\"", i);
      }
      tokens_.push_back(std::move(t));
    }
    Token end;
    end.at = s_.size();
    tokens_.push_back(end);
    return true;
  }

  const Token& Peek() const { return tokens_[pos_]; }
  // Stays on the closing kEnd token however often it is called, so a formula that breaks off ends
  // in an error and not in a read past the tokens.
  Token Take() { return tokens_[pos_ < tokens_.size() - 1 ? pos_++ : pos_]; }
  bool TakeWord(std::string_view upper) {
    if (Peek().kind != Tok::kWord || KeywordCase(Peek().text) != upper) return false;
    ++pos_;
    return true;
  }
  bool Expect(Tok kind, std::string_view what) {
    if (Peek().kind == kind) {
      ++pos_;
      return true;
    }
    return Error("expected " + std::string(what), Peek().at);
  }

  // NumberVar Range NAME := n to n;
  bool Declaration() {
    // Steps over NumberVar, which Run has already recognized. "NumberVar Range R := 1 to 5;"
    // leaves R with the bounds 1 and 5; no SQL is written until InRange uses it.
    ++pos_;
    if (!TakeWord("RANGE")) return Error("expected Range", Peek().at);
    if (Peek().kind != Tok::kWord) return Error("expected a range name", Peek().at);
    range_name_ = KeywordCase(Take().text);
    if (!Expect(Tok::kAssign, ":=")) return false;
    if (!RangeBound(&range_from_)) return false;
    if (!TakeWord("TO")) return Error("expected to", Peek().at);
    if (!RangeBound(&range_to_)) return false;
    return Expect(Tok::kSemicolon, ";");
  }
  // The lexer keeps a minus in the number's text and ParseNumber refuses it, so -5 fails here.
  bool RangeBound(Number* out) {
    const Token t = Take();
    if (t.kind == Tok::kNumber && ParseNumber(t.text, out)) return true;
    return Error("expected an unsigned number", t.at);
  }

  // Or over And over Term gives AND the tighter binding. SQL binds the two the same way, so the
  // operators are copied without extra parentheses.
  bool Or() {
    if (!And()) return false;
    while (TakeWord("OR")) {
      sql_ += " OR ";
      if (!And()) return false;
    }
    return true;
  }
  bool And() {
    if (!Term()) return false;
    while (TakeWord("AND")) {
      sql_ += " AND ";
      if (!Term()) return false;
    }
    return true;
  }

  // One side of a comparison.
  struct Operand {
    enum Kind { kField, kText, kNumber } kind = kField;
    std::string column;  // "TABLE"."FIELD"
    FormulaField field;
    std::string text;
    Number number;
    bool negative = false;
    std::size_t at = 0;
  };

  // A "(" at the start of a term opens a nested condition, not a value, so a value in parentheses
  // can stand only on the right of a comparison.
  bool Term() {
    if (Peek().kind == Tok::kLeft) {
      const Nesting nested(this);
      if (!nested.ok()) return Error("parentheses nested too deeply", Peek().at);
      ++pos_;
      sql_ += '(';
      if (!Or()) return false;
      if (!Expect(Tok::kRight, ")")) return false;
      sql_ += ')';
      return true;
    }
    if (Peek().kind == Tok::kWord && KeywordCase(Peek().text) == "ISNULL") return IsNull();
    Operand left;
    if (!ReadOperand(&left)) return false;
    if (TakeWord("IN")) return InRange(left);
    if (Peek().kind != Tok::kOp) return Error("expected a comparison", Peek().at);
    std::string op = Take().text;
    Operand right;
    if (!ReadOperand(&right)) return false;
    // Compare wants the field on the left. A literal there is swapped over and the direction
    // turned with it: 5 < {T.F} becomes {T.F} > 5, while = and <> stay as they are.
    if (left.kind != Operand::kField) {
      if (right.kind != Operand::kField) return Error("a comparison without a field", left.at);
      std::swap(left, right);
      op = op == "<" ? ">" : op == ">" ? "<" : op == "<=" ? ">=" : op == ">=" ? "<=" : op;
    }
    return Compare(left, op, right);
  }

  // ISNULL({TABLE.FIELD}): the field holds no value, as a joined table's
  // field does on a row the join found nothing for.
  bool IsNull() {
    ++pos_;
    if (!Expect(Tok::kLeft, "(")) return false;
    Operand f;
    const std::size_t at = Peek().at;
    if (Peek().kind != Tok::kField) return Error("ISNULL of anything but a field", at);
    if (!ReadOperand(&f)) return false;
    if (!Expect(Tok::kRight, ")")) return false;
    sql_ += f.column + " IS NULL";
    return true;
  }

  bool ReadOperand(Operand* out) {
    const Token t = Take();
    out->at = t.at;
    switch (t.kind) {
      case Tok::kLeft: {
        // A value in parentheses, as report screens write the right side
        // of a comparison: "{T.F} = (\"A\")".
        const Nesting nested(this);
        if (!nested.ok()) return Error("parentheses nested too deeply", t.at);
        if (!ReadOperand(out)) return false;
        return Expect(Tok::kRight, ")");
      }
      case Tok::kField: {
        const std::size_t dot = t.text.find('.');
        const std::string table = t.text.substr(0, dot), field = t.text.substr(dot + 1);
        // The lookup both decides whether the field exists and fills in the type, size and
        // decimals that Compare and Bind depend on.
        if (!lookup_(table, field, &out->field))
          return Error("{" + t.text + "} is not a field of the report", t.at);
        out->kind = Operand::kField;
        out->column = "\"" + table + "\".\"" + field + "\"";
        return true;
      }
      case Tok::kText:
        out->kind = Operand::kText;
        out->text = t.text;
        return true;
      case Tok::kNumber: {
        out->kind = Operand::kNumber;
        out->negative = t.text[0] == '-';
        if (!ParseNumber(std::string_view(t.text).substr(out->negative ? 1 : 0), &out->number))
          return Error("a number other than digits", t.at);
        return true;
      }
      case Tok::kWord:
        if (KeywordCase(t.text) == "TONUMBER") {
          if (!Expect(Tok::kLeft, "(")) return false;
          const Token arg = Take();
          // ToNumber takes a text of plain digits: "0012" gives 12, while a point, a sign or an
          // empty text is refused.
          if (arg.kind != Tok::kText || arg.text.empty() ||
              arg.text.find('.') != std::string::npos || !ParseNumber(arg.text, &out->number))
            return Error("ToNumber of anything but a text of digits", arg.at);
          out->kind = Operand::kNumber;
          return Expect(Tok::kRight, ")");
        }
        return Error("unknown word \"" + t.text + "\"", t.at);
      default:
        return Error(t.kind == Tok::kEnd ? std::string("an unfinished formula")
                                         : "unexpected \"" + t.text + "\"",
                     t.at);
    }
  }

  static bool IsText(const FormulaField& f) {
    return f.type == FieldType::kText || f.type == FieldType::kBytes;
  }

  // The column compared with a number: scaled so that the bound value is a
  // whole number at the larger of the two scales.
  bool Bind(const Operand& field, const Number& n, std::string* column, bool negative = false) {
    *column = field.column;
    // A real column holds the value itself, so the number is divided down to it: 125 at scale 2 is
    // bound as 1.25.
    if (field.field.type == FieldType::kReal) {
      double v = static_cast<double>(n.unscaled);
      for (int i = 0; i < n.scale; ++i) v /= 10;
      params_.emplace_back(negative ? -v : v);
      return true;
    }
    // Decimals are stored as whole numbers at the column's scale. For a column of 3 decimals, 12.5
    // arrives as 125 at scale 1 and is multiplied twice, to 12500.
    const int decimals = field.field.type == FieldType::kDecimal ? field.field.decimals : 0;
    std::int64_t v = n.unscaled;
    for (int i = n.scale; i < decimals; ++i) {
      if (v > std::numeric_limits<std::int64_t>::max() / 10) return Error("a number too large", field.at);
      v *= 10;
    }
    // With more decimals than the column has, 0.1234 against 3 decimals compares the column times
    // 10 with 1234, so no digit is lost to rounding.
    if (n.scale > decimals) {
      // The column is scaled up instead; 10^18 is the most an integer holds.
      if (n.scale - decimals > 18) return Error("a number with too many decimals", field.at);
      std::int64_t factor = 1;
      for (int i = decimals; i < n.scale; ++i) factor *= 10;
      *column = "(" + field.column + " * " + std::to_string(factor) + ")";
    }
    params_.emplace_back(negative ? -v : v);
    return true;
  }

  bool Compare(const Operand& f, const std::string& op, const Operand& value) {
    const std::string sql_op = op == "<>" ? "<>" : op;
    // Two columns are compared as stored, so both must be texts, or both numbers of equal
    // decimals: 1.5 is 15 at one decimal and 1500 at three.
    if (value.kind == Operand::kField) {
      if (IsText(f.field) != IsText(value.field) ||
          (!IsText(f.field) && f.field.decimals != value.field.decimals))
        return Error("fields of different kinds compared", value.at);
      sql_ += f.column + " " + sql_op + " " + value.column;
      return true;
    }
    if (IsText(f.field)) {
      if (value.kind != Operand::kText) return Error("a text field against a number", value.at);
      // Brought to the field's blank-padded form: "AB " for a field of 4 bytes is bound as AB and
      // two blanks. A longer text is not cut.
      std::string bytes = value.text;
      while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
      if (bytes.size() < static_cast<std::size_t>(f.field.size))
        bytes.resize(static_cast<std::size_t>(f.field.size), ' ');
      params_.emplace_back(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
      sql_ += f.column + " " + sql_op + " ?";
      return true;
    }
    if (value.kind != Operand::kNumber) return Error("a number field against a text", value.at);
    if (f.field.type == FieldType::kBool) {
      // True is 1 or -1; only equality is asked of a switch.
      const bool is_true = value.number.unscaled != 0;
      if ((op != "=" && op != "<>") || value.number.scale != 0 ||
          value.number.unscaled > 1 || (value.negative && !is_true))
        return Error("a switch compared with anything but 0, 1 or -1", value.at);
      // Any non-zero value counts as true, so = 1, = -1 and <> 0 become "<> 0", while = 0, <> 1
      // and <> -1 become "= 0". Nothing is bound.
      sql_ += f.column + ((op == "=") == is_true ? " <> 0" : " = 0");
      return true;
    }
    std::string column;
    if (!Bind(f, value.number, &column, value.negative)) return false;
    sql_ += column + " " + sql_op + " ?";
    return true;
  }

  bool InRange(const Operand& f) {
    if (Peek().kind != Tok::kWord) return Error("expected a range name", Peek().at);
    const Token name = Take();
    if (range_name_.empty() || KeywordCase(name.text) != range_name_)
      return Error("no range " + name.text + " declared", name.at);
    if (f.kind != Operand::kField || IsText(f.field) || f.field.type == FieldType::kBool)
      return Error("a range over anything but a number field", f.at);
    std::string from, to;
    // Each bound may scale the column differently, hence two column texts. The lower bound goes
    // first, to match the order of the two marks.
    if (!Bind(f, range_from_, &from) || !Bind(f, range_to_, &to)) return false;
    sql_ += "(" + from + " >= ? AND " + to + " <= ?)";
    return true;
  }

  std::string_view s_;
  const FieldLookup& lookup_;
  std::vector<Token> tokens_;
  // Parentheses open at this point of the parse. The parse recurses once a
  // level, so a formula of thousands of "(" would run the stack out: past
  // kMaxNesting it is refused instead (no report writes more than a few).
  static constexpr int kMaxNesting = 100;
  class Nesting {
   public:
    // Counts a level until the enclosing function returns, by whatever path. ok() looks at the
    // count after that, so 100 open parentheses pass and the 101st is refused.
    explicit Nesting(Compiler* c) : c_(c) { ++c_->nesting_; }
    ~Nesting() { --c_->nesting_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;
    bool ok() const { return c_->nesting_ <= kMaxNesting; }

   private:
    Compiler* c_;
  };
  int nesting_ = 0;
  std::size_t pos_ = 0;
  std::string sql_;
  std::vector<db::SqlValue> params_;
  std::string why_;
  std::string range_name_;
  Number range_from_, range_to_;
};

}  // namespace

bool CompileFormula(std::string_view formula, const FieldLookup& lookup, db::SqlClause* out,
                    std::string* error) {
  db::SqlClause result;
  Compiler c(formula, lookup);
  // A failed compile empties `out`, so nothing of an earlier condition is left in it.
  if (!c.Run(&result, error)) {
    *out = {};
    return false;
  }
  *out = std::move(result);
  return true;
}

// Quotes a value for use inside a formula: a"b becomes "a""b", which the lexer reads back as a"b.
std::string FormulaText(std::string_view value) {
  std::string out = "\"";
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

}  // namespace host::report
