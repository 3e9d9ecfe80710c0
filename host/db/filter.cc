// A compiled filter: the record test and the SQL translation.
#include <cstring>
#include <map>
#include <span>

#include "filter_impl.h"

namespace host::db {
namespace {

using Kind = FilterNode::Kind;

std::shared_ptr<const Filter::Impl> EmptyImpl() {
  static const auto empty = std::make_shared<const Filter::Impl>();
  return empty;
}

// The SQL form stays within SQLite's limits whatever the filter's length:
// an expression tree at most 1000 deep, and a parser stack that holds about
// 90 open parentheses, but only 30 where an operator waits before each.
// SQLite reads a chain "a OR b OR c ..." as a tree as deep as the chain is
// long, so a node's parts are written as a balanced tree instead (depth
// log2 n); parts comparing one field with = under an OR, or with != under an
// AND, become one IN (NOT IN) list; compound parts come first, so that
// their parentheses open before any operator waits and they sit on the
// shortest path; only an OR inside an AND needs parentheses of its own.
struct SqlPart {
  const FilterNode* node;
  std::vector<SqlValue> values;  // two or more: an IN list of the node's field
};

void AppendNodeSql(const Filter::Impl& impl, const FilterNode& n, SqlClause* out);

void AppendPartSql(const Filter::Impl& impl, const SqlPart& part, Kind parent, SqlClause* out) {
  if (part.values.size() > 1) {
    AppendInSql(impl.fields[part.node->field], parent == Kind::kAnd, part.values, out);
    return;
  }
  const bool parens = parent == Kind::kAnd && part.node->kind == Kind::kOr;
  if (parens) out->text += "(";
  AppendNodeSql(impl, *part.node, out);
  if (parens) out->text += ")";
}

void AppendBalancedSql(const Filter::Impl& impl, std::span<const SqlPart> parts, Kind kind,
                       SqlClause* out) {
  if (parts.size() == 1) return AppendPartSql(impl, parts[0], kind, out);
  // Left-associative: the left half needs no parentheses, the right half does.
  const std::size_t left = (parts.size() + 1) / 2;
  AppendBalancedSql(impl, parts.first(left), kind, out);
  out->text += kind == Kind::kAnd ? " AND " : " OR ";
  const bool group = parts.size() - left > 1;
  if (group) out->text += "(";
  AppendBalancedSql(impl, parts.subspan(left), kind, out);
  if (group) out->text += ")";
}

void AppendNodeSql(const Filter::Impl& impl, const FilterNode& n, SqlClause* out) {
  switch (n.kind) {
    case Kind::kTrue: out->text += "1"; return;
    case Kind::kFalse: out->text += "0"; return;
    case Kind::kCond: AppendCondSql(impl.fields[n.field], n.op, n.value, out); return;
    default: break;
  }
  const auto compound = [](const FilterNode& c) {
    return c.kind == Kind::kAnd || c.kind == Kind::kOr;
  };
  const FilterOp listed = n.kind == Kind::kOr ? FilterOp::kEq : FilterOp::kNe;
  std::vector<SqlPart> parts;
  parts.reserve(n.children.size());
  for (const FilterNode& c : n.children)
    if (compound(c)) parts.push_back({&c, {}});
  std::map<int, std::size_t> list_of;  // field -> its part
  for (const FilterNode& c : n.children) {
    if (compound(c)) continue;
    SqlValue v;
    if (c.kind != Kind::kCond || c.op != listed || BoundValue(c.op, c.value, &v) != Kind::kCond) {
      parts.push_back({&c, {}});
      continue;
    }
    const auto [it, fresh] = list_of.try_emplace(c.field, parts.size());
    if (fresh) parts.push_back({&c, {}});
    parts[it->second].values.push_back(std::move(v));
  }
  AppendBalancedSql(impl, parts, n.kind, out);
}

}  // namespace

ReaderSource::ReaderSource(const Filter::Impl& impl, const FilterReader& read)
    : impl_(impl), read_(read), scratch_(inline_scratch_), loaded_(inline_loaded_) {
  if (impl.scratch_size > kInlineBytes) {
    heap_scratch_.resize(impl.scratch_size);
    scratch_ = heap_scratch_.data();
  }
  const std::size_t fields = impl.fields.size();
  if (fields > kInlineFields) {
    heap_loaded_.resize(fields);
    loaded_ = heap_loaded_.data();
  } else {
    std::memset(inline_loaded_, 0, fields);
  }
}

Status ReaderSource::Bytes(int field, const std::uint8_t** out) {
  std::uint8_t* p = scratch_ + impl_.scratch_offset[field];
  if (!loaded_[field]) {
    // A reader that fills less than the field leaves zeros, as in a fresh
    // buffer.
    std::memset(p, 0, impl_.fields[field].shape.size);
    if (Status s = read_(impl_.fields[field], p); s != status::kOk) return s;
    loaded_[field] = 1;
  }
  *out = p;
  return status::kOk;
}

Status CheckRecord(const Filter::Impl& impl, int length) {
  return impl.stored_only && impl.extent <= length ? status::kOk : status::kInvalidValue;
}

bool EvalNode(const Filter::Impl& impl, const FilterNode& n, FieldSource& src, Status* st) {
  switch (n.kind) {
    case Kind::kTrue: return true;
    case Kind::kFalse: return false;
    case Kind::kCond: {
      const std::uint8_t* p = nullptr;
      if ((*st = src.Bytes(n.field, &p)) != status::kOk) return false;
      return CondHolds(impl.fields[n.field], n, p);
    }
    default: break;
  }
  const bool is_and = n.kind == Kind::kAnd;
  for (const auto& c : n.children) {
    const bool v = EvalNode(impl, c, src, st);
    if (*st != status::kOk) return false;
    if (v != is_and) return v;  // the first false of an AND, the first true of an OR
  }
  return is_and;
}

Filter::Filter() : impl_(EmptyImpl()) {}

bool Filter::empty() const { return impl_->root.kind == Kind::kTrue; }
bool Filter::StoredOnly() const { return impl_->stored_only; }
const std::vector<FilterField>& Filter::fields() const { return impl_->fields; }

Status Filter::Match(const FilterReader& read) const {
  ReaderSource src(*impl_, read);
  Status st = status::kOk;
  const bool ok = EvalNode(*impl_, impl_->root, src, &st);
  if (st != status::kOk) return st;
  return ok ? kFilterMatch : kFilterNoMatch;
}

Status Filter::Match(const std::uint8_t* record, int length) const {
  if (Status s = CheckRecord(*impl_, length); s != status::kOk) return s;
  RecordSource src(*impl_, record);
  Status st = status::kOk;
  return EvalNode(*impl_, impl_->root, src, &st) ? kFilterMatch : kFilterNoMatch;
}

Status Filter::ToSql(SqlClause* out) const {
  if (!impl_->stored_only) return status::kInvalidValue;
  SqlClause sql;
  if (!empty()) {
    // Parenthesised whole, so that a caller may join it to more conditions.
    const bool compound = impl_->root.kind == Kind::kAnd || impl_->root.kind == Kind::kOr;
    if (compound) sql.text += "(";
    AppendNodeSql(*impl_, impl_->root, &sql);
    if (compound) sql.text += ")";
  }
  *out = std::move(sql);
  return status::kOk;
}

}  // namespace host::db
