/*
 * Serves browse calls from a list of records held in memory and sorted by key 0. Read, First and
 * Last scan the list for a match, and Stand copies the row found to the caller and notes its index
 * in at_, from which Next and Previous step. BlankRecord and RefuseWrite stand apart from the
 * walker and touch none of its state.
 */
#include "rows_walker.h"

#include <algorithm>
#include <cstring>

#include "framework/routines.h"

namespace host::modules::cs {
namespace {
namespace st = host::status;
}  // namespace

Record BlankRecord(const host::db::TableDef& def) {
  // The bytes start as zero, and any that no field covers stay so.
  Record r(static_cast<std::size_t>(def.record_length));
  for (const host::db::FieldDef& f : def.fields) host::core::FieldBlank(f.shape(), r.data() + f.offset);
  return r;
}

RowsWalker::RowsWalker(const host::db::TableDef& def, std::vector<Record> rows)
    : def_(def), rows_(std::move(rows)) {
  // Without a key every comparison is equal, and the stable sort then keeps the rows in the order
  // given.
  const std::size_t all = def_.keys.empty() ? 0 : def_.keys[0].segments.size();
  std::stable_sort(rows_.begin(), rows_.end(), [&](const Record& a, const Record& b) {
    return Compare(a.data(), b.data(), all) < 0;
  });
}

int RowsWalker::Compare(const std::uint8_t* a, const std::uint8_t* b, std::size_t segments) const {
  if (def_.keys.empty()) return 0;
  const std::vector<int>& seg = def_.keys[0].segments;
  for (std::size_t i = 0; i < segments && i < seg.size(); ++i) {
    const host::db::FieldDef& f = def_.fields[static_cast<std::size_t>(seg[i])];
    if (int c = host::core::FieldCompare(f.shape(), a + f.offset, b + f.offset); c != 0) return c;
  }
  return 0;
}

// The one place that moves the position; `record` must have room for the whole row.
host::Status RowsWalker::Stand(std::size_t at, std::uint8_t* record) {
  at_ = at;
  std::memcpy(record, rows_[at].data(), rows_[at].size());
  return 0;
}

host::Status RowsWalker::Read(int, std::uint8_t* record, bool) {
  const std::size_t all = def_.keys.empty() ? 0 : def_.keys[0].segments.size();
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (Compare(rows_[i].data(), record, all) == 0) return Stand(i, record);
  return st::kNotFound;
}

host::Status RowsWalker::First(int, int fixed, std::uint8_t* record, bool) {
  // Only the first `fixed` segments count, so with 0 the first row matches whatever `record`
  // holds.
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (Compare(rows_[i].data(), record, static_cast<std::size_t>(fixed)) == 0) return Stand(i, record);
  return st::kEndOfFetch;
}

host::Status RowsWalker::Last(int, int fixed, std::uint8_t* record, bool) {
  // The test comes before the decrement, so the unsigned index stops at 0 without wrapping.
  for (std::size_t i = rows_.size(); i-- > 0;)
    if (Compare(rows_[i].data(), record, static_cast<std::size_t>(fixed)) == 0) return Stand(i, record);
  return st::kEndOfFetch;
}

host::Status RowsWalker::Next(std::uint8_t* record, bool) {
  // This test has to come first: kNone + 1 wraps to 0 and would pass for a position before the
  // first row.
  if (at_ == kNone) return st::kCursorLost;
  if (at_ + 1 >= rows_.size()) return st::kEndOfFetch;
  return Stand(at_ + 1, record);
}

host::Status RowsWalker::Previous(std::uint8_t* record, bool) {
  if (at_ == kNone) return st::kCursorLost;
  if (at_ == 0) return st::kEndOfFetch;
  return Stand(at_ - 1, record);
}

host::Status RefuseWrite(qm::framework::Instance& in) {
  qm::framework::PostMessage(qm::framework::SessionOf(in), qm::framework::msg::kUnsupported,
                             qm::framework::MessageArg::Text(in.constants().roto_id),
                             qm::framework::OperationArg(OperationOf(in)));
  return qm::framework::vs::kUnsupported;
}

}  // namespace host::modules::cs
