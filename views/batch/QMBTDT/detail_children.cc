// QM0011 detail lines: what a line does to its children, the applied
// documents of an A/P or A/R line (QM0012, slot 1) and the job-cost lines
// of a project line (QM0015, slot 2): the documents go when the line's
// payee changes or its entry's rates are recalculated (they were applied
// in the old payee's documents or amounts), the job-cost lines go when the
// line stops being a project line, and a project line's unapplied amount
// (TOTUNAPPL) is what its job-cost lines have not yet taken.
#include <string>

#include "QMBTPJ/layout.h"
#include "detail_line.h"
#include "framework/message_posting.h"
#include "framework/routines.h"
#include "host/core/bytes.h"
#include "host/db/filter.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"
#include "framework/slots.h"

namespace qm::batch::line {

using namespace framework;

namespace {

constexpr std::int32_t kProjectLinesExist = 35657;
constexpr std::int16_t kSubDetailEntryKey = 4;  // QM0012: BATCHID, ENTRYNO

// The job-cost line (QM0015) whose number and extended cost in the
// functional currency the unapplied-amount check reads and settles.
namespace job_line = QMBTPJDT;

bool ProjectCosting(const Instance& in) { return framework::SessionBlockOf(in).app_pm != 0; }

// The amount less the taxes included in it: what a project line splits.
Decimal NetOfIncludedTax(Instance& in) {
  Decimal net = Amount(in, DTLAMOUNT);
  for (int n = 0; n < kAuthorities; ++n)
    if (FieldInt16(in, SWTAXINCL1 + n) != 0) net.Sub(Amount(in, AMTTAX1 + n), &net);
  return net;
}

Status PutMode(QmViewHandle view, std::int16_t mode) {
  return SvPut(view, kFieldMode, &mode, sizeof mode, 0);
}

// In a company whose entry currency is not the functional one, the job-cost
// lines' functional costs are rounded apart: the last line takes the
// difference to the line's functional amount (as a system writer, so that
// nothing rolls up twice).
Status SettleFunctional(Instance& in, QmViewHandle jc, const Decimal& costs,
                        const std::string& last) {
  const Decimal functional = Amount(in, GLAMOUNT);
  Decimal difference;
  functional.Abs().Sub(costs, &difference);
  if (difference.IsZero() || last.empty()) return 0;
  Status s = framework::ViewRecord(jc).PutText(job_line::SUBDETNO, last);
  if (!IsError(s)) s = SvRead(jc);
  if (IsError(s)) return s;
  Decimal settled;
  framework::ViewRecord(jc).Dec(job_line::EXTCOSTHM).Abs().Add(difference, &settled);
  if (functional.Sign() < 0) settled = settled.Negate();
  s = PutMode(jc, kModeSystemWriter);
  if (!IsError(s)) s = framework::ViewRecord(jc).PutDec(job_line::EXTCOSTHM, settled, false);
  if (!IsError(s)) s = SvUpdate(jc);
  PutMode(jc, 0);
  return s;
}

}  // namespace

std::string LineFilter(Instance& in) {
  using host::db::FilterQuote;
  return "BATCHID = " + FilterQuote(FieldText(in, BATCHID)) +
         " AND ENTRYNO = " + FilterQuote(FieldText(in, ENTRYNO)) +
         " AND DETAILNO = " + FilterQuote(FieldText(in, DETAILNO));
}

Status DeleteSubDetails(Instance& in) {
  const QmViewHandle sub = framework::ComposedPair(in, kSubDetails);
  const std::int16_t type = FieldInt16(in, ENTRYTYPE);
  if (sub.instance == 0 || (type != kApEntry && type != kArEntry) || StateOf(in).sw_posted == 1)
    return 0;
  const std::string filter = LineFilter(in);
  // In key 0 the view's parent link keeps a browse to the documents with
  // the number of its current record: the entry's key (4) reaches every
  // document of the line.
  Status s = 0;
  while (!IsError(s = SvInit(sub)) && !IsError(s = SvOrder(sub, kSubDetailEntryKey)) &&
         !IsError(s = SvBrowse(sub, filter.c_str(), 1)) && SvFetch(sub) == 0) {
    s = SvDelete(sub);
    if (IsError(s)) break;
    if (FieldInt16(in, ALLOCMODE) == 1) SetFieldInt32(in, NOSUBDETL, 0);
    // A line not yet saved has nothing stored to update.
    if (ExistsMark(in) && IsError(s = Update(in))) break;
  }
  const Status order = SvOrder(sub, 0);
  return IsError(s) ? s : IsError(order) ? order : 0;
}

Status ProjectLine(Instance& in) {
  if (!ProjectCosting(in)) return 0;
  const LineState& st = StateOf(in);
  const bool import = in.InMode(kModeValuesAsGiven);
  Status s = 0;
  if (FieldInt16(in, SWJOB) != 1) {
    if (const QmViewHandle jc = framework::ComposedPair(in, kJobCost); jc.instance != 0 && !import)
      s = DeleteRows(jc, LineFilter(in));
    SetAmount(in, TOTUNAPPL, NetOfIncludedTax(in));
    return s;
  }
  SetAmount(in, TOTUNAPPL, NetOfIncludedTax(in));
  if (import) return 0;
  // A reversal distributes nothing again; otherwise what the line's
  // job-cost lines already took is not left to distribute.
  if (st.batch_source == kReversals) {
    ZeroAmount(in, TOTUNAPPL);
    return 0;
  }
  Decimal unapplied;
  Amount(in, TOTUNAPPL).Sub(Amount(in, PJCCOST), &unapplied);
  SetAmount(in, TOTUNAPPL, unapplied);
  return ExistsMark(in) ? Update(in) : 0;
}

int ValidTotUnappl(Instance& in, std::int32_t field, const std::uint8_t* value) {
  const QmViewHandle jc = framework::ComposedPair(in, kJobCost);
  if (FieldInt16(in, SWJOB) != 1 || jc.instance == 0 || !ProjectCosting(in)) return 1;
  const FieldRecord& f = FieldOf(in.def(), field);
  auto* writable = const_cast<std::uint8_t*>(value);
  if (in.InMode(kModeValuesAsGiven) || in.InMode(kModeSystemWriter) ||
      StateOf(in).batch_source == kReversals) {
    host::core::PackedWrite(Decimal(0, f.decimals), f.size, f.decimals, writable);
    return 1;
  }
  Decimal unapplied(0, f.decimals);
  host::core::PackedRead(value, f.size, f.decimals, &unapplied);
  Decimal costs(0, kAmountDecimals);
  std::string last;
  Status s = SvInit(jc);
  if (!IsError(s)) s = SvBrowse(jc, LineFilter(in).c_str(), 1);
  while (!IsError(s) && SvFetch(jc) == 0) {
    last = framework::ViewRecord(jc).Text(job_line::SUBDETNO);
    costs.Add(framework::ViewRecord(jc).Dec(job_line::EXTCOSTHM).Abs(), &costs);
  }
  if (last.empty()) return 1;
  if (!unapplied.IsZero()) {
    const QmViewHandle header = HeaderOf(in);
    const std::string reference =
        header.instance != 0 ? framework::ViewRecord(header).Text(hdr::REFERENCE) : "";
    return Refuse(in, nullptr, 0, "", kProjectLinesExist, {reference});
  }
  const std::string& source = StateOf(in).source_currency;
  if (Multicurrency(in) && !source.empty() && source != Functional(in))
    framework::PendingOf(in) =
        Merge(framework::PendingOf(in), SettleFunctional(in, jc, costs, last));
  return 1;
}

}  // namespace qm::batch::line
