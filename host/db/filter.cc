// A compiled filter: the record test and the SQL translation.
#include "filter_impl.h"

namespace host::db {
namespace {

using Kind = FilterNode::Kind;

std::shared_ptr<const Filter::Impl> EmptyImpl() {
  static const auto empty = std::make_shared<const Filter::Impl>();
  return empty;
}

void AppendNodeSql(const Filter::Impl& impl, const FilterNode& n, SqlClause* out) {
  switch (n.kind) {
    case Kind::kTrue: out->text += "1"; return;
    case Kind::kFalse: out->text += "0"; return;
    case Kind::kCond: AppendCondSql(impl.fields[n.field], n.op, n.value, out); return;
    default: break;
  }
  out->text += "(";
  for (std::size_t i = 0; i < n.children.size(); ++i) {
    if (i) out->text += n.kind == Kind::kAnd ? " AND " : " OR ";
    AppendNodeSql(impl, n.children[i], out);
  }
  out->text += ")";
}

}  // namespace

Status ReaderSource::Bytes(int field, const std::uint8_t** out) {
  std::uint8_t* p = scratch_.data() + impl_.scratch_offset[field];
  if (!loaded_[field]) {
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
  if (!empty()) AppendNodeSql(*impl_, impl_->root, &sql);
  *out = std::move(sql);
  return status::kOk;
}

}  // namespace host::db
