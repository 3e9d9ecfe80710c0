// Reading filter texts: tokens, the recursive-descent parser and the quoting
// routine whose output the tokenizer reads back exactly.
#include <array>
#include <cstdint>
#include <map>

#include "filter_impl.h"

namespace host::db {
namespace {

using Kind = FilterNode::Kind;

// Deep enough for any filter a view or screen builds, shallow enough that a
// hostile text cannot exhaust the stack.
constexpr int kMaxDepth = 100;

// The values one SQL statement binds in any SQLite since 3.32, so that every
// filter that compiles also runs in its SQL form (one value per condition at
// most); it also keeps that form's expression tree within SQLite's depth.
constexpr int kMaxConditions = 32766;

// The byte classes the tokenizer asks about, one table look-up each.
enum : std::uint8_t { kLetter = 1, kDigit = 2, kSpace = 4 };

// Built at compile time. A byte with no entry keeps 0, so it belongs to no class: outside a quoted
// string, a byte above 127 can neither join a name nor be skipped as a blank. "_" counts as a
// letter, so a name may begin with it.
constexpr std::array<std::uint8_t, 256> kClasses = [] {
  std::array<std::uint8_t, 256> t{};
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = kLetter;
  for (int c = 'a'; c <= 'z'; ++c) t[c] = kLetter;
  t['_'] = kLetter;
  for (int c = '0'; c <= '9'; ++c) t[c] = kDigit;
  for (int c : {' ', '\t', '\r', '\n'}) t[c] = kSpace;
  return t;
}();

// The cast matters where char is signed: byte 0xC3 would otherwise index the table at -61.
bool Is(char c, std::uint8_t classes) {
  return (kClasses[static_cast<unsigned char>(c)] & classes) != 0;
}
bool IsLetter(char c) { return Is(c, kLetter); }
bool IsDigit(char c) { return Is(c, kDigit); }
bool IsSpace(char c) { return Is(c, kSpace); }

}  // namespace

// Folds ASCII letters of `a` only, so `upper` must already be in capitals: "and" matches "AND",
// but "AND" would not match "and".
bool SameWord(std::string_view a, std::string_view upper) {
  if (a.size() != upper.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != upper[i]) return false;
  }
  return true;
}

// Turns True or False, in any case, into the number 1 or 0. Call it only where a value is due, so
// that a field may still bear such a name before an operator. `text` then points at a constant
// instead of the filter, while `pos` and `end` still mark the word as written, which messages rely
// on.
void TakeSwitchWord(Token* tok) {
  if (tok->kind != Tok::kIdent) return;
  const bool on = SameWord(tok->text, "TRUE");
  if (!on && !SameWord(tok->text, "FALSE")) return;
  tok->text = on ? "1" : "0";
  tok->kind = Tok::kNumber;
}

// `position` counts from 0 and the message from 1. `error` is written without a null test, so
// callers pass an object of their own.
Status FilterFailAt(FilterError* error, int pos, const std::string& what) {
  error->position = pos;
  error->message = what + " at character " + std::to_string(pos + 1);
  return status::kInvalidValue;
}

// Without escapes the result views the filter text and nothing is copied; with them it views
// `buffer` and holds only until that is changed.
std::string_view Token::Literal(std::string* buffer) const {
  if (!escaped) return text;
  // Only \\ and \" are escapes; any other backslash stands for itself.
  buffer->clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Steps over the backslash so that the byte after it is copied and not examined again: the
    // four bytes \\\" give \". The test must stay the same as the one in Lexer::Next that sets
    // `escaped`.
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '"')) ++i;
    *buffer += text[i];
  }
  return *buffer;
}

// Reads one token from `end_` on. A failure leaves `end_` where it was, and at the end of the text
// each further call gives the end token again. Tokens view the text, which must outlive them.
Status Lexer::Next(Token* tok, FilterError* error) {
  const int n = static_cast<int>(text_.size());
  int i = end_;
  while (i < n && IsSpace(text_[i])) ++i;
  *tok = Token{};
  tok->pos = i;
  if (i >= n) {
    tok->end = end_ = n;
    return status::kOk;
  }
  const char c = text_[i];
  if (c == '(' || c == ')') {
    tok->kind = c == '(' ? Tok::kLParen : Tok::kRParen;
    ++i;
  } else if (c == '"') {
    tok->kind = Tok::kString;
    // `text` leaves the quotes out, while `pos` and `end` take them in.
    const int first = i + 1;
    for (++i;; ++i) {
      if (i >= n) return FilterFailAt(error, tok->pos, "unterminated text");
      if (text_[i] == '"') break;
      if (text_[i] == '\\' && i + 1 < n && (text_[i + 1] == '\\' || text_[i + 1] == '"')) {
        tok->escaped = true;
        ++i;
      }
    }
    tok->text = text_.substr(first, i - first);
    ++i;
  } else if (c == '=' || c == '<' || c == '>' || c == '!') {
    tok->kind = Tok::kOp;
    const bool eq_next = i + 1 < n && text_[i + 1] == '=';
    if (c == '!' && !eq_next) return FilterFailAt(error, i, "unexpected \"!\"");
    tok->op = c == '=' ? FilterOp::kEq
            : c == '!' ? FilterOp::kNe
            : c == '<' ? (eq_next ? FilterOp::kLe : FilterOp::kLt)
                       : (eq_next ? FilterOp::kGe : FilterOp::kGt);
    // "=" takes one byte even before another "=", so "A == 1" gives two operators and the parser
    // then finds no value after the first.
    i += (c != '=' && eq_next) ? 2 : 1;
  } else if (IsDigit(c) || c == '.' || c == '-' || c == '+') {
    tok->kind = Tok::kNumber;
    int j = i;
    if (c == '-' || c == '+') ++j;
    int digits = 0;
    while (j < n && IsDigit(text_[j])) ++j, ++digits;
    if (j < n && text_[j] == '.') ++j;
    while (j < n && IsDigit(text_[j])) ++j, ++digits;
    // Digits count on both sides of the point: "5." and ".5" pass, "-" and "." do not. A letter or
    // second point right after the number is refused, so "1e5" and "1.2.3" fail here instead of
    // splitting into two tokens.
    if (digits == 0 || (j < n && (IsLetter(text_[j]) || text_[j] == '.')))
      return FilterFailAt(error, i, "malformed number");
    tok->text = text_.substr(i, j - i);
    i = j;
  } else if (IsLetter(c)) {
    int j = i;
    while (j < n && Is(text_[j], kLetter | kDigit)) ++j;
    tok->text = text_.substr(i, j - i);
    tok->kind = Tok::kIdent;
    // The keywords are two to four letters long.
    if (j - i <= 4)
      tok->kind = SameWord(tok->text, "AND")    ? Tok::kAnd
                  : SameWord(tok->text, "OR")   ? Tok::kOr
                  : SameWord(tok->text, "LIKE") ? Tok::kLike
                                                : Tok::kIdent;
    i = j;
  } else {
    return FilterFailAt(error, i, "unexpected \"" + std::string(1, c) + "\"");
  }
  tok->end = end_ = i;
  return status::kOk;
}

namespace {

// Works with one token of look-ahead: each parse method starts with `tok_` on its first token and,
// on success, leaves it on the first token after its part. `fields_` is moved out at the end, so a
// parser serves one text.
class Parser {
 public:
  Parser(std::string_view text, const FilterLookup& lookup)
      : text_(text), lexer_(text), lookup_(lookup) {}

  // A text that is empty or all blanks gives a filter that holds for every record. Errors gather
  // in `error_`, so only this method has to allow for a null `error`.
  Status Run(Filter::Impl* impl, FilterError* error) {
    Status s = Next();
    if (s == status::kOk) {
      if (tok_.kind == Tok::kEnd) {
        impl->root.kind = Kind::kTrue;
      } else {
        s = ParseOr(0, &impl->root);
        // A complete filter may be followed by leftovers, as in "A = 1 )", which the chains leave
        // unread.
        if (s == status::kOk && tok_.kind != Tok::kEnd) s = Fail(tok_.pos, "unexpected " + Shown());
      }
    }
    if (s != status::kOk) {
      if (error) *error = error_;
      return s;
    }
    impl->fields = std::move(fields_);
    return status::kOk;
  }

 private:
  Status Fail(int pos, const std::string& what) { return FilterFailAt(&error_, pos, what); }

  // The current token as the text has it, shortened for a message.
  std::string Shown() const {
    if (tok_.kind == Tok::kEnd) return "end of filter";
    // Cut from the source and not from `tok_.text`, so quotes, escapes and a word such as True
    // appear as written.
    std::string_view s = text_.substr(tok_.pos, tok_.end - tok_.pos);
    if (s.size() > 24) return "\"" + std::string(s.substr(0, 24)) + "...\"";
    return "\"" + std::string(s) + "\"";
  }

  Status Next() { return lexer_.Next(&tok_, &error_); }

  // Joins the operands of one AND or OR chain, dropping the constants that
  // cannot change its result and folding the ones that decide it.
  static void Combine(Kind kind, std::vector<FilterNode> parts, FilterNode* out) {
    // With A a 16-bit integer, "A < 40000" is true for every record, so "A < 40000 AND B = 1"
    // leaves B = 1 alone. Under OR the same constant decides the whole chain.
    const Kind decides = kind == Kind::kAnd ? Kind::kFalse : Kind::kTrue;
    const Kind neutral = kind == Kind::kAnd ? Kind::kTrue : Kind::kFalse;
    std::vector<FilterNode> kept;
    for (auto& p : parts) {
      if (p.kind == decides) {
        *out = FilterNode{};
        out->kind = decides;
        return;
      }
      if (p.kind == neutral) continue;
      if (p.kind == kind) {
        // One level of splicing is enough, since a nested chain was flattened when it was
        // combined. Order is kept, and FilterShapes relies on it to pair literals with conditions.
        for (auto& c : p.children) kept.push_back(std::move(c));
      } else {
        kept.push_back(std::move(p));
      }
    }
    *out = FilterNode{};
    // All parts were neutral: an AND of them is true, an OR is false.
    if (kept.empty()) {
      out->kind = neutral;
    } else if (kept.size() == 1) {
      *out = std::move(kept.front());
    } else {
      out->kind = kind;
      out->children = std::move(kept);
    }
  }

  // An OR chain takes AND chains as its operands, so "a OR b AND c" reads as a OR (b AND c).
  // Operands are read in a loop, so only parentheses deepen the recursion.
  Status ParseChain(int depth, Kind kind, FilterNode* out) {
    const Tok joiner = kind == Kind::kOr ? Tok::kOr : Tok::kAnd;
    std::vector<FilterNode> parts(1);
    Status s = kind == Kind::kOr ? ParseChain(depth, Kind::kAnd, &parts.back())
                                 : ParsePrimary(depth, &parts.back());
    while (s == status::kOk && tok_.kind == joiner) {
      s = Next();
      if (s != status::kOk) break;
      parts.emplace_back();
      s = kind == Kind::kOr ? ParseChain(depth, Kind::kAnd, &parts.back())
                            : ParsePrimary(depth, &parts.back());
    }
    if (s == status::kOk) Combine(kind, std::move(parts), out);
    return s;
  }

  Status ParseOr(int depth, FilterNode* out) { return ParseChain(depth, Kind::kOr, out); }

  Status ParsePrimary(int depth, FilterNode* out) {
    if (tok_.kind == Tok::kLParen) {
      // The outermost parenthesis is met at depth 0, so 100 nested ones pass and the 101st fails.
      if (depth >= kMaxDepth) return Fail(tok_.pos, "filter nested too deeply");
      Status s = Next();
      if (s == status::kOk) s = ParseOr(depth + 1, out);
      if (s != status::kOk) return s;
      if (tok_.kind != Tok::kRParen) return Fail(tok_.pos, "expected \")\" instead of " + Shown());
      return Next();
    }
    return ParseCondition(out);
  }

  Status ParseCondition(FilterNode* out) {
    if (tok_.kind != Tok::kIdent) return Fail(tok_.pos, "expected a field name instead of " + Shown());
    // Counted before any folding, so conditions that later vanish count too.
    if (++conditions_ > kMaxConditions)
      return Fail(tok_.pos, "a filter holds at most " + std::to_string(kMaxConditions) + " conditions");
    // A copy, because Next overwrites `tok_` while later messages still need the name.
    const Token name = tok_;
    int field = -1;
    if (Status s = Resolve(name, &field); s != status::kOk) return s;
    if (Status s = Next(); s != status::kOk) return s;
    if (tok_.kind != Tok::kOp && tok_.kind != Tok::kLike)
      return Fail(tok_.pos, "expected an operator after \"" + std::string(name.text) +
                                "\" instead of " + Shown());
    FilterOp op = tok_.kind == Tok::kLike ? FilterOp::kLike : tok_.op;
    if (Status s = Next(); s != status::kOk) return s;
    TakeSwitchWord(&tok_);
    if (tok_.kind != Tok::kString && tok_.kind != Tok::kNumber)
      return Fail(tok_.pos, "expected a value for \"" + std::string(name.text) +
                                "\" instead of " + Shown());
    FilterNode node;
    node.kind = Kind::kCond;
    node.field = field;
    std::string why;
    Kind constant = Kind::kCond;
    // The conversion may change `op` as well as the value: on an integer field "> 2.5" becomes ">=
    // 3", and "= 2.5" comes back as the constant false.
    if (ConvertLiteral(fields_[field], tok_.Literal(&literal_), tok_.kind == Tok::kString, &op,
                       &node.value, &constant, &why) != status::kOk)
      return Fail(tok_.pos, Shown() + " for \"" + std::string(name.text) + "\": " + why);
    node.op = op;
    if (constant != Kind::kCond) {
      node = FilterNode{};
      node.kind = constant;
    }
    *out = std::move(node);
    return Next();
  }

  // Gives each distinct name one index into `fields_`, so the lookup is asked once however often
  // the name recurs. An empty lookup function knows no field.
  Status Resolve(const Token& name, int* field) {
    if (auto it = by_name_.find(name.text); it != by_name_.end()) {
      *field = it->second;
      return status::kOk;
    }
    FilterField f;
    if (!lookup_ || !lookup_(name.text, &f)) return Fail(name.pos, "unknown field \"" + std::string(name.text) + "\"");
    *field = static_cast<int>(fields_.size());
    fields_.push_back(std::move(f));
    by_name_.emplace(std::string(name.text), *field);
    return status::kOk;
  }

  std::string_view text_;
  Lexer lexer_;
  const FilterLookup& lookup_;
  Token tok_;
  std::string literal_;  // a string literal unescaped
  FilterError error_;
  int conditions_ = 0;
  std::vector<FilterField> fields_;
  // The transparent comparator lets a string_view be looked up without building a string.
  std::map<std::string, int, std::less<>> by_name_;
};

// Keeps only the fields that conditions surviving the folding still name.
void DropUnusedFields(Filter::Impl* impl) {
  // -1 marks a field not yet met. If only B survives of fields A and B, its index goes from 1 to
  // 0.
  std::vector<int> remap(impl->fields.size(), -1);
  std::vector<FilterField> kept;
  auto visit = [&](auto&& self, FilterNode& n) -> void {
    for (auto& c : n.children) self(self, c);
    if (n.kind != Kind::kCond) return;
    if (remap[n.field] < 0) {
      remap[n.field] = static_cast<int>(kept.size());
      kept.push_back(impl->fields[n.field]);
    }
    n.field = remap[n.field];
  };
  visit(visit, impl->root);
  impl->fields = std::move(kept);
}

}  // namespace

// `out` is written only on success.
Status Filter::Compile(std::string_view text, const FilterLookup& lookup, Filter* out,
                       FilterError* error) {
  auto impl = std::make_shared<Impl>();
  Parser parser(text, lookup);
  if (Status s = parser.Run(impl.get(), error); s != status::kOk) return s;
  // Must come before the loop below, so that folded-away fields take no scratch space and do not
  // widen `extent`.
  DropUnusedFields(impl.get());
  for (const auto& f : impl->fields) {
    // Running sum: fields of 4 and 10 bytes get offsets 0 and 4, and a total of 14.
    impl->scratch_offset.push_back(impl->scratch_size);
    impl->scratch_size += f.shape.size;
    if (f.stored())
      impl->extent = std::max(impl->extent, f.offset + f.shape.size);
    else
      impl->stored_only = false;
  }
  *out = Filter(std::move(impl));
  return status::kOk;
}

Status Filter::Compile(std::string_view text, const TableDef& table, Filter* out,
                       FilterError* error) {
  // The temporary lookup lives until the call returns, which covers the parser's reference to it.
  return Compile(text, TableLookup(table), out, error);
}

FilterLookup TableLookup(const TableDef& table) {
  // A copy shared by all copies of the lookup, so it may outlive `table` and does not see later
  // changes to it.
  auto fields = std::make_shared<std::vector<FieldDef>>(table.fields);
  return [fields](std::string_view name, FilterField* out) {
    for (std::size_t i = 0; i < fields->size(); ++i) {
      const FieldDef& f = (*fields)[i];
      // Names match by exact case, unlike the keywords.
      if (f.name != name) continue;
      out->id = static_cast<int>(i);
      out->shape = f.shape();
      out->offset = f.offset;
      out->column = f.name;
      return true;
    }
    return false;
  };
}

// Backslashes are escaped as well as quotes; otherwise a value ending in one would swallow the
// closing quote.
std::string FilterQuote(std::string_view value) {
  std::string out;
  out.reserve(value.size() + 2);
  out += '"';
  // The runs between the bytes that need a backslash go in whole.
  std::size_t from = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' && value[i] != '"') continue;
    out.append(value.data() + from, i - from);
    out += '\\';
    // The next run starts at the special byte itself, which thus follows its backslash: a"b
    // becomes "a\"b".
    from = i;
  }
  out.append(value.data() + from, value.size() - from);
  out += '"';
  return out;
}

}  // namespace host::db
