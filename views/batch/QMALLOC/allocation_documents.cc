// QM0047 and QM0048: the allocation modes of a detail line (one document
// typed by the user; a receipt or payment against a document number) and the
// A/P view's warnings for a document on hold or applied beyond its amount.
#include <cstring>
#include <functional>
#include <string>

#include "allocation.h"
#include "framework/message_posting.h"
#include "framework/routines.h"
#include "host/core/bytes.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/runtime/runtime.h"
#include "host/runtime/subview_calls.h"
#include "framework/view_record.h"
#include "framework/slots.h"
#include "modules/ap_layout.h"
#include "modules/qm_layout.h"

namespace qm::batch::allocation {

using namespace framework;
using host::db::FilterQuote;

namespace {

namespace AP0025 = host::modules::AP0025;  // the A/P documents
namespace QM0017 = host::modules::QM0017;  // the open documents of both ledgers
// ValidAgainstNumber merges this status into the pending one when other lines already use up the
// whole document, because its own return value can only accept or refuse the field.
constexpr Status kFullyApplied = 1000;
// The applied documents' key 4: batch and entry.
constexpr std::int32_t kEntryOrder = 4;

// A view of another module opened for one question and closed again.
class Opened {
 public:
  // A failed open resets the handle to zero. That makes ok() false and tells the destructor there
  // is nothing to close.
  Opened(Instance& in, const char* roto) {
    if (IsError(OpenViewBeside(in, roto, &view_))) view_ = {};
  }
  // Closing here covers each early return in PayablesWarnings and ValidAgainstNumber, so neither
  // has to release the view itself.
  ~Opened() {
    if (view_.instance != 0) host::runtime::CloseAndRelease(view_);
  }
  // A copy would hold the same handle, and the view would be closed twice.
  Opened(const Opened&) = delete;
  Opened& operator=(const Opened&) = delete;
  QmViewHandle view() const { return view_; }
  bool ok() const { return view_.instance != 0; }

 private:
  QmViewHandle view_{};
};

// Builds one condition from the shape's document types. With the types 3, 5, 10 and 11 of QM0047
// it gives "(TXTTRXTYPE = 3 OR TXTTRXTYPE = 5 OR TXTTRXTYPE = 10 OR TXTTRXTYPE = 11)".
std::string TypesFilter() {
  std::string out;
  for (std::int16_t t : kShape.number_types)
    out += (out.empty() ? "" : " OR ") + std::string("TXTTRXTYPE = ") + std::to_string(t);
  // The parentheses are needed because the caller appends this after AND conditions. Without them
  // the second and later types would match whatever the entry type and document number were.
  return "(" + out + ")";
}

// What other unposted lines of the company, receipts or payments against
// `number` too, apply to it (through the view's own detail and sub-detail
// views): the total of their sub-details not yet posted.
Decimal AppliedByOtherLines(Instance& in, const std::string& number) {
  AllocationState& st = StateOf(in);
  Decimal total = Zero();
  // Without both scan views the total stays zero, and the caller then works with the whole amount
  // due.
  if (st.other_detail.instance == 0 || st.other_sub.instance == 0) return total;
  const std::string lines = "ALLOCMODE = 3 AND ENTRYTYPE = " + std::to_string(kShape.entry_type) +
                            " AND RCPTDESC = " + FilterQuote(number);
  if (IsError(SvOrder(st.other_detail, 0)) ||
      IsError(SvBrowse(st.other_detail, lines.c_str(), 1)))
    return total;
  while (SvFetch(st.other_detail) == 0) {
    const std::string batch = framework::ViewRecord(st.other_detail).Text(detail::BATCHID);
    const std::string entry = framework::ViewRecord(st.other_detail).Text(detail::ENTRYNO);
    // Only the attached line itself is left out, so all three keys must agree. Another line of the
    // same entry that names the same document still counts.
    if (batch == st.batch && entry == st.entry &&
        framework::ViewRecord(st.other_detail).Text(detail::DETAILNO) == st.detail_no)
      continue;
    const std::string rows = "BATCHID = " + FilterQuote(batch) + " AND ENTRYNO = " +
                             FilterQuote(entry) + " AND SWPOSTED = 0";
    if (IsError(SvOrder(st.other_sub, 0)) || IsError(SvBrowse(st.other_sub, rows.c_str(), 1)))
      continue;
    while (SvFetch(st.other_sub) == 0)
      total = SumOf(total, framework::ViewRecord(st.other_sub).Dec(sub::APPLAMOUNT));
  }
  return total;
}

// Runs `each` on every sub-detail of the attached line (in key order 4,
// batch and entry: the parent link holds key order 0 to the current
// document), then puts the sub-detail view back in key order 0.
Status WalkLineRows(Instance& in, const std::function<Status()>& each) {
  // The callback takes no arguments and works on the current row of st.sub, which has been fetched
  // with a lock, so it may read or delete it. The first error from the browse or the callback ends
  // the walk.
  AllocationState& st = StateOf(in);
  const QmViewHandle sd = st.sub;
  const std::string rows = "BATCHID = " + FilterQuote(st.batch) + " AND ENTRYNO = " +
                           FilterQuote(st.entry) + " AND DETAILNO = " + FilterQuote(st.detail_no);
  Status s = SvOrder(sd, kEntryOrder);
  if (!IsError(s)) s = SvBrowse(sd, rows.c_str(), 1);
  while (!IsError(s) && SvFetchLock(sd) == 0) s = Merge(s, each());
  // Key order 0 is restored even after a failed walk, since the caller and the parent link go on
  // using this same view.
  const Status order = SvOrder(sd, 0);
  // An error from the walk takes precedence over the result of restoring the order.
  return IsError(s) ? s : Merge(s, order);
}

// Message text for an amount, cut to its first 15 characters.
std::string AmountText(const Decimal& d) {
  std::string text = d.ToString();
  return text.size() > 15 ? text.substr(0, 15) : text;
}

}  // namespace

// Returns 0 on each path: a document that cannot be opened or read gives no warnings, and a
// problem that is found is only warned about. Beyond the warnings, it may lower the applied amount
// in the record.
Status PayablesWarnings(Instance& in) {
  AllocationState& st = StateOf(in);
  Opened documents(in, "AP0025");
  if (!documents.ok()) return 0;
  const QmViewHandle ap = documents.view();
  if (IsError(SvInit(ap)) ||
      IsError(framework::ViewRecord(ap).PutText(AP0025::IDVEND, st.doc_payer)) ||
      IsError(framework::ViewRecord(ap).PutText(AP0025::IDINVC, st.document)) || SvRead(ap) != 0)
    return 0;
  if (framework::ViewRecord(ap).I16(AP0025::SWHOLD) == 1)
    WarningPost(in, 16205, MessageArg::Text(st.document), MessageArg::Text(st.doc_payer));
  // The comparison ignores signs, so negative amounts are limited too. With a document of 100 and
  // 120 applied, the warning names 100 and the applied amount becomes 100; with 80 applied nothing
  // changes.
  const Decimal amount = framework::ViewRecord(ap).Dec(AP0025::AMTINVCTC);
  if (amount.Abs() < Amount(in, kApplAmount).Abs()) {
    WarningPost(in, 16221, MessageArg::Text(st.document), MessageArg::Text(AmountText(amount)));
    SetAmount(in, kApplAmount, amount);
    // Set after the applied amount has been lowered, so that anything RemainingOf takes from the
    // record is already the new figure.
    SetAmount(in, kShape.amt_remain, RemainingOf(in, false));
  }
  return 0;
}

// Deletes the line's sub-details, corrects the running totals, stores the new mode and resets the
// line's unapplied total. For kOneDocument it then inserts a single row for the full amount; the
// other modes end with no rows.
Status AllocationModeChanged(Instance& in, std::int16_t mode) {
  AllocationState& st = StateOf(in);
  const QmViewHandle line = st.detail, sd = st.sub;
  // The line starts again without applications: what they applied goes out
  // of the running totals as their rows go.
  Decimal applied = Zero(), discount = Zero();
  Status s = WalkLineRows(in, [&] {
    applied = SumOf(applied, framework::ViewRecord(sd).Dec(sub::APPLAMOUNT));
    discount = SumOf(discount, framework::ViewRecord(sd).Dec(sub::DISCOUNT));
    return SvDelete(sd);
  });
  // The totals are adjusted only after the whole walk has succeeded; on an error they keep their
  // former values.
  if (IsError(s)) return s;
  st.total_applied = DifferenceOf(st.total_applied, applied);
  st.total_discount = DifferenceOf(st.total_discount, discount);
  // Only the applied amount returns to the unapplied total, not the discount. Deleting rows with
  // 80 applied and 5 discount lowers total_applied by 80 and total_discount by 5, and raises
  // total_unapplied by 80.
  st.total_unapplied = SumOf(st.total_unapplied, applied);
  if (Status s = framework::ViewRecord(line).PutI16(detail::ALLOCMODE, mode); IsError(s)) return s;
  // With the cancel switch on, the deletions are posted before any new row is inserted.
  if (FieldInt16(in, kShape.sw_cancel) == 1)
    if (Status s = PostSubDetails(in); IsError(s)) return s;
  if (Status s = framework::ViewRecord(line).PutDec(
          detail::TOTUNAPPL, framework::ViewRecord(line).Dec(detail::MISCAMOUNT), false);
      IsError(s))
    return s;
  if (mode != kOneDocument) return 0;
  // One document typed by the user: the line's single sub-detail, for the
  // whole amount of the line.
  const std::uint8_t* date = nullptr;
  std::uint8_t header_date[host::core::kDateTimeSize] = {};
  // If the header's date cannot be read, the pointer stays null. The row is then inserted without
  // setting DATEDOC, and the record's document date is left as it was.
  if (!IsError(SvGet(st.header, entry::DATE, header_date, sizeof header_date))) date = header_date;
  s = SvInit(sd);
  // Each step runs only while no earlier one has failed. The first error therefore skips the
  // remaining fields and the insert, and is what gets returned.
  const auto put = [&](auto step) {
    if (!IsError(s)) s = step();
  };
  const Decimal amount = framework::ViewRecord(line).Dec(detail::MISCAMOUNT);
  put([&] {
    return framework::ViewRecord(sd).PutText(applied_row::DOCNUMBER,
                                             FieldText(in, kShape.doc_number));
  });
  put([&] { return framework::ViewRecord(sd).PutText(sub::SUBDETNO, "000001"); });
  put([&] { return framework::ViewRecord(sd).PutText(applied_row::IDCUST, st.payer); });
  put([&] {
    return framework::ViewRecord(sd).PutI16(applied_row::DOCTYPE, FieldInt16(in, kShape.doc_type));
  });
  put([&] { return framework::ViewRecord(sd).PutDec(sub::APPLAMOUNT, amount, false); });
  put([&] { return date != nullptr ? SvPut(sd, sub::DATEDOC, date, sizeof header_date, 0) : 0; });
  put([&] {
    return framework::ViewRecord(sd).PutI16(applied_row::SWJOB, FieldInt16(in, kShape.sw_job_pp));
  });
  put([&] { return framework::ViewRecord(sd).PutI16(applied_row::ENTRYTYPE, kShape.entry_type); });
  put([&] { return SvInsert(sd); });
  if (IsError(s)) return s;
  // Copied only once the insert has succeeded. ReplaceOneDocument later takes the row's date from
  // this field.
  if (date != nullptr) std::memcpy(in.FieldPtr(kShape.doc_date), date, sizeof header_date);
  // The new row uses up the whole line: for a line of 100, total_applied rises by 100 and
  // total_unapplied falls by 100.
  st.total_applied = SumOf(st.total_applied, amount);
  st.total_unapplied = DifferenceOf(st.total_unapplied, amount);
  return s;
}

// Swaps the line's document by deleting its row and inserting another with the number, type, date
// and job switch now in the record. Amount and discount are carried over, so the running totals
// need no change.
Status ReplaceOneDocument(Instance& in) {
  AllocationState& st = StateOf(in);
  const QmViewHandle sd = st.sub;
  // The row keeps the deleted row's other fields.
  bool found = false;
  Decimal applied = Zero(), discount = Zero();
  std::string payer, national;
  Status s = WalkLineRows(in, [&] {
    // Only the first row is taken and deleted; the walk passes over later ones without touching
    // them.
    if (found) return Status{0};
    found = true;
    applied = framework::ViewRecord(sd).Dec(sub::APPLAMOUNT);
    discount = framework::ViewRecord(sd).Dec(sub::DISCOUNT);
    payer = framework::ViewRecord(sd).Text(applied_row::IDCUST);
    national = framework::ViewRecord(sd).Text(sub::NATCUSTID);
    return SvDelete(sd);
  });
  if (IsError(s)) return s;
  if (!found) return 0;  // no document yet: the mode's change made none
  // The deletion is posted before the replacement row, numbered 000001, is inserted.
  if (IsError(s = PostSubDetails(in))) return s;
  s = SvInit(sd);
  const auto put = [&](auto step) {
    if (!IsError(s)) s = step();
  };
  put([&] {
    return framework::ViewRecord(sd).PutText(applied_row::DOCNUMBER,
                                             FieldText(in, kShape.doc_number));
  });
  put([&] { return framework::ViewRecord(sd).PutText(sub::SUBDETNO, "000001"); });
  // The customer comes from the deleted row, not from st.payer, so a row that named another
  // customer keeps it.
  put([&] { return framework::ViewRecord(sd).PutText(applied_row::IDCUST, payer); });
  put([&] { return framework::ViewRecord(sd).PutText(sub::NATCUSTID, national); });
  put([&] {
    return framework::ViewRecord(sd).PutI16(applied_row::DOCTYPE, FieldInt16(in, kShape.doc_type));
  });
  put([&] { return SvPut(sd, sub::DATEDOC, in.FieldPtr(kShape.doc_date), host::core::kDateTimeSize, 0); });
  put([&] {
    return framework::ViewRecord(sd).PutI16(applied_row::SWJOB, FieldInt16(in, kShape.sw_job_pp));
  });
  put([&] { return framework::ViewRecord(sd).PutDec(sub::APPLAMOUNT, applied, false); });
  put([&] { return framework::ViewRecord(sd).PutDec(sub::DISCOUNT, discount, false); });
  put([&] { return framework::ViewRecord(sd).PutI16(applied_row::ENTRYTYPE, kShape.entry_type); });
  put([&] { return SvInsert(sd); });
  return s;
}

// A result of 1 accepts the typed number and 0 refuses it. Accepting after the checks also writes
// the line's amount, so this is more than a test. The number is accepted unchecked when the view
// is not attached, in the three modes listed, or when the line is not allocated against a number.
int ValidAgainstNumber(Instance& in, std::int32_t, const std::uint8_t* value) {
  AllocationState& st = StateOf(in);
  if (!st.active || st.detail.instance == 0 || in.InMode(kModeNoValidation) ||
      in.InMode(kModeNoChecks) || in.InMode(kModeSystemWriter) ||
      framework::ViewRecord(st.detail).I16(detail::ALLOCMODE) != kAgainstNumber)
    return 1;
  const std::string number = host::core::TextGet(value, 22);
  Opened documents(in, "QM0017");
  if (!documents.ok()) return 0;
  const QmViewHandle ob = documents.view();
  const std::string filter = "ENTRYTYPE = " + std::to_string(kShape.entry_type) +
                             " AND IDINVC = " + FilterQuote(number) + " AND " + TypesFilter();
  // Only the first open document that matches is looked at.
  if (IsError(SvBrowse(ob, filter.c_str(), 1)) || SvFetch(ob) != 0)
    return Refuse(in, nullptr, 0, "ValidDocNumber", kShape.no_document, {number});
  if (framework::ViewRecord(ob).I16(QM0017::SWSKIP) == 1)
    return Refuse(in, nullptr, 0, "ValidDocNumber", kShape.document_skipped, {number});
  const Decimal due = framework::ViewRecord(ob).Dec(QM0017::AMTDUE);
  Decimal amount = due;
  const Decimal others = AppliedByOtherLines(in, number);
  if (!others.IsZero()) {
    // Equal amounts count as fully applied. With 100 due, 30 applied elsewhere leaves 70 for this
    // line, while 100 or more refuses the number. Comparing without signs lets negative documents
    // work alike: -100 due with -30 applied leaves -70.
    if (!(others.Abs() < due.Abs())) {
      ErrPost(in, kShape.fully_applied, MessageArg::Text(number));
      framework::PendingOf(in) = Merge(framework::PendingOf(in), kFullyApplied);
      return 0;
    }
    amount = DifferenceOf(due, others);
    MessagePost(in, kShape.amount_remaining, MessageArg::Text(number),
                MessageArg::Text(AmountText(amount)));
  }
  // The line pays or receives that amount: a payment's line is a credit.
  framework::ViewRecord(st.detail).PutDec(line::DTLAMOUNT,
                                          kShape.payables ? amount.Negate() : amount, false);
  return 1;
}

}  // namespace qm::batch::allocation
