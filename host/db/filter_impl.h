// The compiled form of a filter, shared by the parser, the record test, the
// key-range analysis and the SQL translation. Internal to host_filter.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/decimal.h"
#include "host/db/filter.h"

namespace host::db {

enum class FilterOp { kEq, kNe, kLt, kLe, kGt, kGe, kLike };

// A literal after conversion to the type of its field.
struct FilterValue {
  enum class Kind { kBytes, kInt, kReal };
  Kind kind = Kind::kBytes;
  std::vector<std::uint8_t> bytes;  // kBytes: exactly the field's size; LIKE: the pattern
  core::Int128 integer = 0;         // kInt: unscaled at the field's decimals
  double real = 0;                  // kReal
};

struct FilterNode {
  enum class Kind { kTrue, kFalse, kAnd, kOr, kCond };
  Kind kind = Kind::kTrue;
  std::vector<FilterNode> children;  // kAnd, kOr: two or more, none constant
  int field = -1;                    // kCond: index in Filter::Impl::fields
  FilterOp op = FilterOp::kEq;
  FilterValue value;
};

struct Filter::Impl {
  std::vector<FilterField> fields;
  std::vector<int> scratch_offset;  // where a FilterReader puts each field
  int scratch_size = 0;
  int extent = 0;  // bytes of a stored record that the fields cover
  bool stored_only = true;
  FilterNode root;
};

// Gives the bytes of a field (by index in Impl::fields) of the record under
// test, reading each field at most once.
class FieldSource {
 public:
  virtual ~FieldSource() = default;
  virtual Status Bytes(int field, const std::uint8_t** out) = 0;
};

class RecordSource final : public FieldSource {
 public:
  RecordSource(const Filter::Impl& impl, const std::uint8_t* record)
      : impl_(impl), record_(record) {}
  Status Bytes(int field, const std::uint8_t** out) override {
    *out = record_ + impl_.fields[field].offset;
    return status::kOk;
  }

 private:
  const Filter::Impl& impl_;
  const std::uint8_t* record_;
};

class ReaderSource final : public FieldSource {
 public:
  ReaderSource(const Filter::Impl& impl, const FilterReader& read);
  Status Bytes(int field, const std::uint8_t** out) override;

 private:
  // The fields read, and which are: in the source itself for the filters
  // views write (a record test then allocates nothing), else on the heap.
  static constexpr int kInlineBytes = 256;
  static constexpr int kInlineFields = 16;

  const Filter::Impl& impl_;
  const FilterReader& read_;
  std::uint8_t* scratch_;
  char* loaded_;
  std::uint8_t inline_scratch_[kInlineBytes];
  char inline_loaded_[kInlineFields];
  std::vector<std::uint8_t> heap_scratch_;
  std::vector<char> heap_loaded_;
};

// kOk when a stored record of `length` bytes holds every field; else kInvalidValue.
Status CheckRecord(const Filter::Impl& impl, int length);

// Converts the literal of `field op literal` (quoted: the unescaped text) to
// the field's type. The comparison may be rewritten to an equivalent one
// (*op changes) or found constant (*constant becomes kTrue or kFalse, else it
// stays kCond). kInvalidValue with *why set when the field cannot take it.
Status ConvertLiteral(const FilterField& field, std::string_view literal, bool quoted,
                      FilterOp* op, FilterValue* value, FilterNode::Kind* constant,
                      std::string* why);

// <0, 0, >0 as the field's bytes compare to the value (not for LIKE).
int CompareField(const FilterField& field, const std::uint8_t* p, const FilterValue& v);
// <0, 0, >0 between two values converted for the same field.
int CompareValues(const FilterValue& a, const FilterValue& b);
bool OpHolds(FilterOp op, int cmp);
// Tests one condition node against the field's bytes.
bool CondHolds(const FilterField& field, const FilterNode& cond, const std::uint8_t* p);

// The value in the field's record form (size bytes).
std::vector<std::uint8_t> EncodeValue(const FilterField& field, const FilterValue& v);

// The parameter a comparison binds (*out, and kCond answered), or the
// constant it folds to when the value lies outside what a column can hold.
FilterNode::Kind BoundValue(FilterOp op, const FilterValue& v, SqlValue* out);

// Appends `"COLUMN" op ?` (or a constant when the value lies outside what a
// column can hold) and its parameter.
void AppendCondSql(const FilterField& field, FilterOp op, const FilterValue& v, SqlClause* out);

// Appends `"COLUMN" IN (?, ...)` (NOT IN when `negated`) and its parameters.
void AppendInSql(const FilterField& field, bool negated, std::span<const SqlValue> values,
                 SqlClause* out);

// Evaluates a node; false with *st set when a field could not be read.
bool EvalNode(const Filter::Impl& impl, const FilterNode& node, FieldSource& src, Status* st);

// The tokens of a filter text. The parser and the shape scan (FilterShapes)
// read a text through the one tokenizer, so both see the same tokens.
enum class Tok { kEnd, kIdent, kString, kNumber, kOp, kLParen, kRParen, kAnd, kOr, kLike };

struct Token {
  Tok kind = Tok::kEnd;
  int pos = 0;
  int end = 0;
  // An identifier or a number as written; a string's bytes between its
  // quotes, escapes still in when `escaped`.
  std::string_view text;
  bool escaped = false;
  FilterOp op = FilterOp::kEq;

  // The literal's value: a string unescaped (into *buffer when it has
  // escapes), a number as written.
  std::string_view Literal(std::string* buffer) const;
};

// True when `a` is the keyword `upper` in any letter case.
bool SameWord(std::string_view a, std::string_view upper);

// The words True and False (any letter case) stand for the switches' values
// 1 and 0 where a value is due: such a token becomes the number.
void TakeSwitchWord(Token* tok);

class Lexer {
 public:
  // Reads `text` from byte `from` on.
  explicit Lexer(std::string_view text, int from = 0) : text_(text), end_(from) {}
  // The next token into *tok. kInvalidValue for a text no token can start
  // or end (an unterminated string, a malformed number, a stray character),
  // with *error saying where.
  Status Next(Token* tok, FilterError* error);
  std::string_view text() const { return text_; }

 private:
  std::string_view text_;
  int end_ = 0;
};

// Sets *error to `what` at `pos` (the message says the character) and
// answers kInvalidValue.
Status FilterFailAt(FilterError* error, int pos, const std::string& what);

}  // namespace host::db
