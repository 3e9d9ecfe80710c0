// Filters kept by the shape of their text (FilterShapes): a text of a kept
// shape takes the kept filter's form with its own literals converted.
//
// Why the form may be taken: the parser's work is a function of the token
// sequence and of what each literal converts to. Two texts of one shape have
// the same tokens but for their literals, so they resolve the same names to
// the same fields and build the same tree, as long as no literal changes the
// tree: a literal the field cannot take fails the compile, and one whose
// comparison holds (or fails) for every record folds its condition into a
// constant, which the AND and OR chains then drop or decide by. A shape is
// kept only when its filter has a condition for every literal (nothing
// folded), and a text is bound to it only when each of its literals converts
// to a condition again; anything else is compiled afresh, with Compile's
// answer and error. The conditions of a tree that folded nothing stand in the
// order of the literals in the text: the chains keep their parts in order
// and only splice nested chains of their own kind in place. Where the lookup
// may answer a name differently from one compile to the next, a kept shape
// serves only when the lookup answers each of its names as before: then the
// parser would resolve the same fields again.
#include <algorithm>

#include "filter_impl.h"

namespace host::db {
namespace {

using Kind = FilterNode::Kind;

// Enough for the patterns one view's callers browse it with.
constexpr std::size_t kKeptShapes = 8;

// The mark a shape's key gives each token but identifiers, which go in as
// written followed by a blank. No mark is a letter, a digit, "_" or a blank,
// so different token sequences never give one key.
char Mark(const Token& tok) {
  switch (tok.kind) {
    case Tok::kString: return '"';
    case Tok::kNumber: return '#';
    case Tok::kLParen: return '(';
    case Tok::kRParen: return ')';
    case Tok::kAnd: return '&';
    case Tok::kOr: return '|';
    case Tok::kLike: return '~';
    default: break;
  }
  switch (tok.op) {
    case FilterOp::kEq: return '=';
    case FilterOp::kNe: return '!';
    case FilterOp::kLt: return '<';
    case FilterOp::kLe: return '{';
    case FilterOp::kGt: return '>';
    default: return '}';
  }
}

template <typename F>
void EachCondition(FilterNode& n, F& f) {
  if (n.kind == Kind::kCond) f(n);
  for (FilterNode& c : n.children) EachCondition(c, f);
}

std::size_t CountConditions(const FilterNode& n) {
  std::size_t count = n.kind == Kind::kCond ? 1 : 0;
  for (const FilterNode& c : n.children) count += CountConditions(c);
  return count;
}

}  // namespace

struct FilterShapes::State {
  // A literal of the text and the comparison written before it; `word`
  // when it is True or False.
  struct Slot {
    Token token;
    FilterOp op = FilterOp::kEq;
    bool word = false;
  };
  // Where a literal stands in a kept text.
  struct Cut {
    int pos = 0;
    int end = 0;
    Tok kind = Tok::kString;
    FilterOp op = FilterOp::kEq;
  };
  struct Kept {
    std::string key;
    // The text the shape was kept from, its literals, and its names in the
    // order of their first use. `by_bytes` when no literal is True or False:
    // then a text that repeats this one's bytes around literals of the same
    // kinds has this shape (Repeats).
    std::string text;
    std::vector<Cut> cuts;
    std::vector<std::string> names;
    bool by_bytes = false;
    std::shared_ptr<const Filter::Impl> impl;
    // The filter last bound from `impl`: while nothing else holds it, the
    // next text of the shape is bound into it in place. Every bind writes
    // every condition's operator and value, so it then equals a fresh copy
    // of `impl` bound to that text.
    std::shared_ptr<Filter::Impl> spare;
    std::uint64_t used = 0;
  };
  explicit State(bool again) : ask_again(again) {}

  const bool ask_again;  // the lookup is asked for a kept shape's names each time
  std::vector<Kept> kept;
  std::uint64_t clock = 0;
  // The last text's scan (kept for the capacity): its key, its literals and
  // the names it gives, each once, in the order of their first use (the
  // order of a compiled filter's fields when nothing folded).
  std::string key;
  std::vector<Slot> slots;
  std::vector<std::string_view> names;
  std::string literal;

  // The text's key and literals; false when a token does not read (the
  // text is then compiled afresh, for its error).
  bool Scan(std::string_view text) {
    key.clear();
    slots.clear();
    names.clear();
    Lexer lexer(text);
    Token tok;
    FilterError ignored;
    Tok before = Tok::kEnd;
    FilterOp written = FilterOp::kEq;
    for (;;) {
      if (lexer.Next(&tok, &ignored) != status::kOk) return false;
      if (tok.kind == Tok::kEnd) return true;
      const bool value_due = before == Tok::kOp || before == Tok::kLike;
      const bool word = value_due && tok.kind == Tok::kIdent;
      if (value_due) TakeSwitchWord(&tok);
      if (tok.kind == Tok::kIdent) {
        key.append(tok.text);
        key += ' ';
        if (std::find(names.begin(), names.end(), tok.text) == names.end())
          names.push_back(tok.text);
      } else {
        key += Mark(tok);
      }
      if (tok.kind == Tok::kString || tok.kind == Tok::kNumber)
        slots.push_back({tok, before == Tok::kLike ? FilterOp::kLike : written, word});
      before = tok.kind;
      written = tok.op;
    }
  }

  Kept* Find() {
    for (Kept& k : kept)
      if (k.key == key) return &k;
    return nullptr;
  }

  // The kept shape whose text this one repeats, with the text's literals
  // and names set as a scan sets them; null when none is repeated.
  Kept* Repeated(std::string_view text) {
    for (Kept& k : kept)
      if (k.by_bytes && Repeats(k, text)) return &k;
    return nullptr;
  }

  // True when `text` holds the kept text's bytes around its literals and,
  // where each literal stood, one literal token of the same kind. The
  // tokenizer then reads the same tokens from both but for the literals:
  // a literal follows an operator (or LIKE, a string) in any text that
  // compiled, and no token reads on into a literal's first byte there, nor
  // from a literal into the bytes after it.
  bool Repeats(const Kept& k, std::string_view text) {
    slots.clear();
    const std::string_view was = k.text;
    std::size_t at = 0, was_at = 0;
    for (const Cut& cut : k.cuts) {
      const std::size_t run = static_cast<std::size_t>(cut.pos) - was_at;
      if (text.substr(at, run) != was.substr(was_at, run)) return false;
      at += run;
      Lexer lexer(text, static_cast<int>(at));
      Token tok;
      FilterError ignored;
      if (lexer.Next(&tok, &ignored) != status::kOk || tok.kind != cut.kind ||
          tok.pos != static_cast<int>(at))
        return false;
      slots.push_back({tok, cut.op, false});
      at = static_cast<std::size_t>(tok.end);
      was_at = static_cast<std::size_t>(cut.end);
    }
    if (text.substr(at) != was.substr(was_at)) return false;
    names.assign(k.names.begin(), k.names.end());
    return true;
  }

  // True when the lookup answers each name of the text as it did for `form`.
  bool SameFields(const Filter::Impl& form, const FilterLookup& lookup) const {
    if (names.size() != form.fields.size()) return false;
    for (std::size_t i = 0; i < names.size(); ++i) {
      FilterField now;
      const FilterField& was = form.fields[i];
      if (!lookup(names[i], &now) || now.id != was.id || now.shape.type != was.shape.type ||
          now.shape.size != was.shape.size || now.shape.decimals != was.shape.decimals ||
          now.offset != was.offset || now.column != was.column)
        return false;
    }
    return true;
  }

  // Keeps `impl` for the text's shape: in `slot` (the shape's entry) when
  // given, else in a free entry or the one used longest ago, under the
  // text's scan.
  void Keep(Kept* slot, std::string_view text, std::shared_ptr<const Filter::Impl> impl) {
    if (slot == nullptr) {
      if (kept.size() < kKeptShapes)
        slot = &kept.emplace_back();
      else
        slot = &*std::min_element(kept.begin(), kept.end(),
                                  [](const Kept& a, const Kept& b) { return a.used < b.used; });
      slot->key = key;
      slot->text = text;
      slot->cuts.clear();
      slot->by_bytes = true;
      for (const Slot& literal : slots) {
        const Token& t = literal.token;
        slot->cuts.push_back({t.pos, t.end, t.kind, literal.op});
        if (literal.word) slot->by_bytes = false;
      }
      slot->names.assign(names.begin(), names.end());
    }
    slot->impl = std::move(impl);
    slot->spare.reset();
    slot->used = ++clock;
  }

  // The kept form with this text's literals; null when a literal fails or
  // folds (the text's own tree differs then).
  std::shared_ptr<const Filter::Impl> Bind(Kept& kept) {
    if (kept.spare == nullptr || kept.spare.use_count() != 1)
      kept.spare = std::make_shared<Filter::Impl>(*kept.impl);
    Filter::Impl* impl = kept.spare.get();
    std::size_t next = 0;
    bool bound = true;
    auto bind = [&](FilterNode& n) {
      if (!bound) return;
      const Slot& slot = slots[next++];
      FilterOp op = slot.op;
      FilterValue& v = n.value;
      v.kind = FilterValue::Kind::kBytes;
      v.bytes.clear();
      v.integer = 0;
      v.real = 0;
      Kind constant = Kind::kCond;
      std::string why;
      bound = ConvertLiteral(impl->fields[n.field], slot.token.Literal(&literal),
                             slot.token.kind == Tok::kString, &op, &v, &constant,
                             &why) == status::kOk &&
              constant == Kind::kCond;
      n.op = op;
    };
    EachCondition(impl->root, bind);
    if (!bound) return nullptr;
    return kept.spare;
  }
};

FilterShapes::FilterShapes(bool ask_again) : state_(std::make_unique<State>(ask_again)) {}
FilterShapes::~FilterShapes() = default;

Status FilterShapes::Compile(std::string_view text, const FilterLookup& lookup, Filter* out,
                             FilterError* error) {
  State& st = *state_;
  State::Kept* kept = st.Repeated(text);
  if (kept == nullptr) {
    // A text without literals is empty or does not compile: nothing to keep.
    if (!st.Scan(text) || st.slots.empty()) return Filter::Compile(text, lookup, out, error);
    kept = st.Find();
  }
  if (kept != nullptr && (!st.ask_again || st.SameFields(*kept->impl, lookup))) {
    if (auto impl = st.Bind(*kept)) {
      kept->used = ++st.clock;
      *out = Filter(std::move(impl));
      return status::kOk;
    }
    return Filter::Compile(text, lookup, out, error);
  }
  Filter fresh;
  if (Status s = Filter::Compile(text, lookup, &fresh, error); s != status::kOk) return s;
  if (CountConditions(fresh.impl_->root) == st.slots.size()) st.Keep(kept, text, fresh.impl_);
  *out = std::move(fresh);
  return status::kOk;
}

}  // namespace host::db
