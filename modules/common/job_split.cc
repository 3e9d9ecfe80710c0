// The split of an applied line over its document's job lines (job_split.h).
#include "modules/job_split.h"

#include <cstring>
#include <string>
#include <vector>

#include "framework/definition.h"
#include "framework/routines.h"
#include "framework/standalone_slots.h"
#include "host/core/bytes.h"
#include "host/core/field_type.h"
#include "host/db/filter.h"
#include "host/runtime/subview_calls.h"
#include "modules/ledger_documents.h"

namespace host::modules::ledger {

using qm::framework::IsError;

namespace {

constexpr std::int16_t kJobLine = 51;

// A size of 0 stands for a field whose description could not be read; the text helpers test for
// it.
struct Shape {
  std::int16_t type = 0, size = 0, decimals = 0;
};
Shape ShapeOf(QmViewHandle v, std::int32_t field) {
  std::int16_t info[4] = {};
  if (IsError(SvFieldInfo(v, field, info))) return {};
  return {info[0], info[1], info[2]};
}

// Returns the text at the field's full width with its trailing blanks, or an empty string when the
// field cannot be read.
std::string TextOf(QmViewHandle v, std::int32_t field) {
  const Shape f = ShapeOf(v, field);
  std::string out(f.size > 0 ? f.size : 0, ' ');
  if (f.size <= 0 || IsError(SvGet(v, field, out.data(), f.size))) return {};
  return out;
}

// Reads a packed decimal or a two-byte integer, since job lines hold both kinds: in AR0200 the
// line number is a decimal and the cost type an integer. A field of another shape leaves the
// result at its initial value.
core::Decimal DecimalIn(QmViewHandle v, std::int32_t field) {
  const Shape f = ShapeOf(v, field);
  core::Decimal d;
  if (f.type == static_cast<std::int16_t>(core::FieldType::kDecimal)) {
    std::vector<std::uint8_t> buffer(f.size);
    if (!IsError(SvGet(v, field, buffer.data(), f.size)))
      core::PackedRead(buffer.data(), f.size, f.decimals, &d);
  } else if (f.size == 2) {
    std::int16_t n = 0;
    SvGet(v, field, &n, sizeof n);
    d = core::Decimal::FromInt(n);
  }
  return d;
}

// Source and target fields may differ in width, so the text is padded with blanks or cut to the
// size of the target.
Status PutText(QmViewHandle v, std::int32_t field, const std::string& text) {
  const Shape f = ShapeOf(v, field);
  if (f.size <= 0) return 1000;
  std::string value = text;
  value.resize(f.size, ' ');
  return SvPut(v, field, value.data(), f.size, 0);
}

// A target that is not a decimal gets the value rounded to a whole number as two bytes, which is
// how the line type is written to an integer field. A value that cannot be packed into a decimal
// field gives 1000.
Status PutDecimal(QmViewHandle v, std::int32_t field, const core::Decimal& value) {
  const Shape f = ShapeOf(v, field);
  if (f.type != static_cast<std::int16_t>(core::FieldType::kDecimal)) {
    core::Decimal whole;
    value.Round(0, &whole);
    const auto n = static_cast<std::int16_t>(whole.unscaled());
    return SvPut(v, field, &n, sizeof n, 0);
  }
  std::vector<std::uint8_t> buffer(f.size);
  if (core::PackedWrite(value, f.size, f.decimals, buffer.data()) != 0) return 1000;
  return SvPut(v, field, buffer.data(), f.size, 0);
}

std::string OwnText(Instance& in, std::int32_t field) {
  const auto& f = qm::framework::FieldOf(in.def(), field);
  return std::string(reinterpret_cast<const char*>(in.FieldPtr(field)), f.size);
}

// One job line copied out of its view, so that the browse is finished and the total due is known
// before the first detail line is inserted.
struct JobLine {
  std::string contract, project, category, resource;
  core::Decimal line, cost_class, due;
};

// `part` of `total` in the proportion `due` / `all`, to three places.
core::Decimal Share(const core::Decimal& total, const core::Decimal& due, const core::Decimal& all) {
  // Multiplying before dividing leaves a single rounding: 100 shared by a due of 1 out of 3 gives
  // 100 / 3 = 33.333.
  core::Decimal product, share;
  total.Mul(due, &product);
  product.Div(all, 3, &share);
  return share;
}

}  // namespace

// Turns each job line of the applied document into one inserted detail line, with amount and
// discount shared by the amounts due, then puts the totals shared out in the caller's own record.
// Unless the switch field holds 1 it returns 0 and changes nothing.
Status SplitOverJobLines(Instance& in, const JobSplit& split) {
  std::int16_t on = 0;
  std::memcpy(&on, in.FieldPtr(split.switch_field), sizeof on);
  if (on != 1) return 0;
  namespace sa = qm::framework::standalone;
  Status s = sa::SubviewEnsureOpen(in, split.job_lines_slot);
  if (IsError(s)) return s;
  const QmViewHandle jobs = sa::SubviewPair(in, split.job_lines_slot);
  const QmViewHandle lines = ComposedPair(in, split.lines_slot);
  if (jobs.instance == 0 || lines.instance == 0) return 1000;
  // The test is for a due other than zero, so lines with a negative due take part as well.
  const std::string filter = std::string(split.job_vendor) + " = " +
                             db::FilterQuote(OwnText(in, split.vendor)) + " AND " +
                             split.job_document + " = " +
                             db::FilterQuote(OwnText(in, split.document)) + " AND " +
                             split.job_due + " != 0";
  std::vector<JobLine> found;
  core::Decimal all;
  s = SvBrowse(jobs, filter.c_str(), 1);
  while (!IsError(s) && SvFetch(jobs) == 0) {
    const JobLineFields& f = split.job;
    found.push_back({TextOf(jobs, f.contract), TextOf(jobs, f.project), TextOf(jobs, f.category),
                     TextOf(jobs, f.resource), DecimalIn(jobs, f.line),
                     DecimalIn(jobs, f.cost_class), DecimalIn(jobs, f.due)});
    all.Add(found.back().due, &all);
  }
  if (IsError(s)) return s;
  const core::Decimal amount = DecimalOf(in, split.amount), discount = DecimalOf(in, split.discount);
  core::Decimal amount_left = amount, discount_left = discount;
  // Shares divide by the total due, so a total of zero skips the loop: dues of 50 and -50 insert
  // no lines, as does a document without job lines.
  for (std::size_t i = 0; i < found.size() && !all.IsZero(); ++i) {
    const JobLine& j = found[i];
    const bool last = i + 1 == found.size();
    // The last line takes whatever is left, so rounding never loses a fraction: 100 over three
    // equal dues gives 33.333, 33.333 and 33.334. The discount is shared the same way.
    const core::Decimal a = last ? amount_left : Share(amount, j.due, all);
    const core::Decimal d = last ? discount_left : Share(discount, j.due, all);
    amount_left.Sub(a, &amount_left);
    discount_left.Sub(d, &discount_left);
    const JobCostLineFields& o = split.out;
    // The record is cleared and initialised for each line, so that no value of the previous job
    // line carries over into the next.
    s = SvRecordClear(lines);
    if (!IsError(s)) s = SvRecordInitEx(lines, 0);
    if (!IsError(s)) s = PutDecimal(lines, o.line_type, core::Decimal::FromInt(kJobLine));
    if (!IsError(s)) s = PutText(lines, o.contract, j.contract);
    if (!IsError(s)) s = PutText(lines, o.project, j.project);
    if (!IsError(s)) s = PutText(lines, o.category, j.category);
    if (!IsError(s)) s = PutText(lines, o.resource, j.resource);
    if (!IsError(s)) s = PutDecimal(lines, o.cost_class, j.cost_class);
    if (!IsError(s)) s = PutDecimal(lines, o.doc_line, j.line);
    if (!IsError(s)) s = PutDecimal(lines, o.discount, d);
    if (!IsError(s)) s = PutDecimal(lines, o.amount, a);
    if (!IsError(s)) s = SvInsert(lines);
    if (IsError(s)) return s;
  }
  core::Decimal split_amount, split_discount;
  // What was shared out is the original less the remainder: the full amount once the last line is
  // written, or 0 when the loop was skipped.
  amount.Sub(amount_left, &split_amount);
  discount.Sub(discount_left, &split_discount);
  s = ledger::PutDecimal(in, split.job_amount, split_amount);
  if (!IsError(s)) s = ledger::PutDecimal(in, split.job_discount, split_discount);
  return s;
}

}  // namespace host::modules::ledger
