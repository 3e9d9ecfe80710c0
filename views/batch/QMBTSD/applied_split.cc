// QM0012 applied documents: the project split of a job-related document.
// Command 0 removes it (the document's job-cost lines and adjustments go);
// command 1 makes it from the document's job lines in A/P or A/R: each job
// line gets a job-cost sub-detail (QM0016) with its share of the applied
// amount and discount, in proportion to the lines' amounts due or in order.
#include <string>
#include <vector>

#include "QMBTPJ/layout.h"
#include "applied_document.h"
#include "framework/routines.h"
#include "host/core/bytes.h"
#include "host/db/filter.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"
#include "framework/slots.h"
#include "modules/ap_layout.h"
#include "modules/ar_layout.h"

namespace qm::batch::applied {

using namespace framework;
using host::core::Decimal;
using host::core::DifferenceOf;
using host::core::SumOf;

namespace {

// The job-cost sub-detail's fields (QM0016) the split puts and reads.
namespace job = qm::batch::QMBTPJSD;
// The job lines' fields (AR0200, AP0200): the line number, the contract,
// project, category and resource, the cost type and the amount due.
namespace line {
namespace ar = ::host::modules::AR0200;
namespace ap = ::host::modules::AP0200;
// The two ledgers number the fields alike up to the amount due.
inline constexpr std::int32_t kLineNo = ar::CNTLINE, kContract = ar::CONTRACT,
                              kProject = ar::PROJECT, kCategory = ar::CATEGORY,
                              kResource = ar::RESOURCE, kType = ar::COSTCLASS,
                              kArAmountDue = ar::AMTDUETC, kApAmountDue = ap::AMTDUETC;
static_assert(ap::CNTLINE == kLineNo && ap::CONTRACT == kContract && ap::PROJECT == kProject &&
              ap::CATEGORY == kCategory && ap::RESOURCE == kResource && ap::COSTCLASS == kType);
}

std::string RowDocumentFilter(Instance& in) {
  return DocumentFilter(FieldText(in, BATCHID), FieldText(in, ENTRYNO),
                        FieldText(in, DETAILNO), FieldText(in, DOCNUMBER),
                        FieldInt16(in, PAYNUMBER));
}

Status PutMode(QmViewHandle view, std::int16_t mode) {
  return SvPut(view, kFieldMode, &mode, sizeof mode, 0);
}

// One job line as the split reads it.
struct JobLine {
  Decimal due;
  std::int16_t type = 0;
  std::string contract, project, category, resource;
  std::uint8_t line_no[3]{};
};

Decimal Round(const Decimal& d, int decimals) {
  Decimal r;
  d.Round(decimals, &r);
  Decimal out;
  r.Rescale(3, &out);
  return out;
}

Status PutJobLine(QmViewHandle jc, const JobLine& l, const Decimal& amount,
                  const Decimal& discount) {
  Status s = SvRecordInitEx(jc, 0);
  if (!IsError(s)) s = framework::ViewRecord(jc).PutDec(job::APPLAMOUNT, amount, true);
  if (!IsError(s)) s = framework::ViewRecord(jc).PutDec(job::DISCOUNT, discount, true);
  if (!IsError(s)) s = framework::ViewRecord(jc).PutI16(job::TYPE, l.type);
  if (!IsError(s)) {
    std::uint8_t text[16];
    std::fill(std::begin(text), std::end(text), ' ');
    std::copy(l.contract.begin(), l.contract.begin() + std::min<std::size_t>(16, l.contract.size()), text);
    s = SvPut(jc, job::FMTCONTNO, text, 16, 1);
  }
  if (!IsError(s)) s = framework::ViewRecord(jc).PutText(job::PROJECT, l.project);
  if (!IsError(s)) s = framework::ViewRecord(jc).PutText(job::CATEGORY, l.category);
  if (!IsError(s)) s = framework::ViewRecord(jc).PutText(job::RESOURCE, l.resource);
  if (!IsError(s)) s = SvPut(jc, job::DOCLINE, l.line_no, 3, 0);
  if (!IsError(s)) s = SvInsert(jc);
  return s;
}

// Takes an excess `x` off the job-cost lines of the document, the last one
// first when it is large enough, else from the first line on: lines not
// larger than what is left are emptied until one larger is met, which is
// reduced by the rest.
Status TakeExcess(Instance& in, QmViewHandle jc, Decimal x) {
  Status s = SvRead(jc);
  if (IsError(s)) return s;
  Decimal last = framework::ViewRecord(jc).Dec(job::APPLAMOUNT);
  if (Compare(x.Abs(), last.Abs()) <= 0) {
    // The put before the update (as two arguments of one call their order
    // would be the compiler's).
    s = framework::ViewRecord(jc).PutDec(job::APPLAMOUNT, DifferenceOf(last, x), false);
    return IsError(s) ? s : SvUpdate(jc);
  }
  s = SvInit(jc);
  if (!IsError(s)) s = SvBrowse(jc, RowDocumentFilter(in).c_str(), 1);
  while (!IsError(s) && SvFetch(jc) == 0) {
    const Decimal a = framework::ViewRecord(jc).Dec(job::APPLAMOUNT);
    if (a.IsZero()) continue;
    if (Compare(a.Abs(), x.Abs()) <= 0) {
      s = framework::ViewRecord(jc).PutDec(job::APPLAMOUNT, Decimal(0, 3), false);
      if (!IsError(s)) s = SvUpdate(jc);
      x = DifferenceOf(x, a);
      continue;
    }
    s = framework::ViewRecord(jc).PutDec(job::APPLAMOUNT, DifferenceOf(a, x), false);
    return IsError(s) ? s : SvUpdate(jc);
  }
  return s;
}

// PJCSDAMT and PJCSDDISC: the document's job-cost lines' amounts and
// discounts.
Status SplitTotals(Instance& in, QmViewHandle jc) {
  Decimal amounts(0, 3), discounts(0, 3);
  Status s = SvInit(jc);
  if (!IsError(s)) s = SvBrowse(jc, RowDocumentFilter(in).c_str(), 1);
  while (!IsError(s) && SvFetch(jc) == 0) {
    amounts = SumOf(amounts, framework::ViewRecord(jc).Dec(job::APPLAMOUNT));
    discounts = SumOf(discounts, framework::ViewRecord(jc).Dec(job::DISCOUNT));
  }
  if (IsError(s)) return s;
  SetAmount(in, PJCSDAMT, amounts);
  SetAmount(in, PJCSDDISC, discounts);
  // What the lines leave of the applied amount and discount is what is not
  // yet split: nothing once the split took all of it.
  SetAmount(in, PJCUNAPAMT, DifferenceOf(Amount(in, APPLAMOUNT), amounts));
  SetAmount(in, PJCUNAPDSC, DifferenceOf(Amount(in, DISCOUNT), discounts));
  return 0;
}

}  // namespace

Status RemoveProjectSplit(Instance& in) {
  const std::string filter = RowDocumentFilter(in);
  Status s = 0;
  if (const QmViewHandle jc = framework::ComposedPair(in, kJobCost); jc.instance != 0)
    s = DeleteRows(jc, filter);
  if (const QmViewHandle adj = framework::ComposedPair(in, kAdjustments);
      adj.instance != 0 && !IsError(s))
    s = DeleteRows(adj, filter);
  SetAmount(in, PJCSDAMT, Decimal(0, 3));
  SetAmount(in, PJCUNAPAMT, Decimal(0, 3));
  SetAmount(in, PJCUNAPDSC, Decimal(0, 3));
  return s;
}

Status SplitToProjects(Instance& in) {
  if (in.InMode(kModeSystemWriter)) return 0;
  const AppliedState& st = StateOf(in);
  const Decimal applied = Amount(in, APPLAMOUNT), discount = Amount(in, DISCOUNT);
  SetAmount(in, PJCUNAPAMT, applied);
  SetAmount(in, PJCUNAPDSC, discount);
  const QmViewHandle jc = framework::ComposedPair(in, kJobCost);
  if ((st.alloc_mode != kAllocNone && st.alloc_mode != kAllocAll) || jc.instance == 0) return 0;
  SetFieldInt16(in, ENTRYTYPE, st.line_entry_type);
  int decimals = 2;
  if (st.header.instance != 0)
    decimals = framework::ViewRecord(st.header).I16(header::BTCHNODEC);

  // The document's job lines with an amount still due.
  const bool receivable = RowEntryType(in) == kArRow;
  QmViewHandle lines_view;
  if (!framework::SlotView(in, receivable ? kArJobLines : kApJobLines, &lines_view)) return 1000;
  using host::db::FilterQuote;
  const std::string filter = std::string("(") + (receivable ? "IDCUST" : "IDVEND") + " = " +
                             FilterQuote(FieldText(in, IDCUST)) + ") AND (IDINVC = " +
                             FilterQuote(FieldText(in, DOCNUMBER)) + ") AND (AMTDUETC != 0)";
  std::vector<JobLine> lines;
  Decimal total(0, 3);
  int positive = 0, other = 0;
  Status s = SvBrowse(lines_view, filter.c_str(), 1);
  while (!IsError(s) && SvFetch(lines_view) == 0) {
    JobLine l;
    l.due =
        framework::ViewRecord(lines_view).Dec(receivable ? line::kArAmountDue : line::kApAmountDue);
    l.type = framework::ViewRecord(lines_view).I16(line::kType);
    l.contract = framework::ViewRecord(lines_view).Text(line::kContract);
    l.project = framework::ViewRecord(lines_view).Text(line::kProject);
    l.category = framework::ViewRecord(lines_view).Text(line::kCategory);
    l.resource = framework::ViewRecord(lines_view).Text(line::kResource);
    SvGet(lines_view, line::kLineNo, l.line_no, 3);
    total = SumOf(total, l.due);
    (l.due.Sign() > 0 ? positive : other)++;
    lines.push_back(std::move(l));
  }
  if (IsError(s)) return s;

  s = PutMode(jc, kModeValuesAsGiven);
  Decimal rest = applied, rest_discount = discount, shares(0, 3), discount_shares(0, 3);
  for (std::size_t i = 0; i < lines.size() && !IsError(s); ++i) {
    const JobLine& l = lines[i];
    if (i > 0 && l.due == applied) SetFieldInt16(in, APPLYMETH, 0);
    Decimal amount(0, 3), share_discount(0, 3);
    if (positive == other) {
      if (l.due.Sign() <= 0) {
        amount = l.due;
        share_discount = rest_discount;
        rest_discount = Decimal(0, 3);
      } else {
        amount = DifferenceOf(l.due, DifferenceOf(total, applied));
        share_discount = discount;
      }
    } else if (FieldInt16(in, APPLYMETH) != 0) {
      amount = Compare(l.due, rest) < 0 ? l.due : rest;
      rest = DifferenceOf(rest, amount);
      share_discount = rest_discount;
      rest_discount = Decimal(0, 3);
    } else {
      if (total == applied) {
        amount = l.due;
      } else {
        Decimal ratio, product;
        l.due.Div(total, 7, &ratio);
        ratio.Mul(applied, &product);
        amount = Round(product, decimals);
        if (Compare(amount.Abs(), l.due.Abs()) > 0) amount = l.due;
      }
      if (!discount.IsZero()) {
        Decimal ratio, product;
        l.due.Div(total, 7, &ratio);
        ratio.Mul(discount, &product);
        share_discount = Round(product, decimals);
      }
      shares = SumOf(shares, amount);
      discount_shares = SumOf(discount_shares, share_discount);
    }
    s = PutJobLine(jc, l, amount, share_discount);
  }

  // The proportional shares are rounded: the last line takes the difference.
  if (!IsError(s) && !shares.IsZero() && FieldInt16(in, APPLYMETH) == 0) {
    if (!(shares == applied)) {
      const Decimal difference = DifferenceOf(applied, shares);
      if (difference.Sign() > 0 ? applied.Sign() > 0 : applied.Sign() < 0) {
        s = SvRead(jc);
        if (!IsError(s))
          s = framework::ViewRecord(jc).PutDec(
              job::APPLAMOUNT, SumOf(framework::ViewRecord(jc).Dec(job::APPLAMOUNT), difference),
              false);
        if (!IsError(s)) s = SvUpdate(jc);
      } else {
        s = TakeExcess(in, jc, difference.Negate());
      }
    }
    if (!IsError(s) && !(discount_shares == discount)) {
      s = SvRead(jc);
      if (!IsError(s))
        s = framework::ViewRecord(jc).PutDec(job::DISCOUNT,
                                             SumOf(framework::ViewRecord(jc).Dec(job::DISCOUNT),
                                                   DifferenceOf(discount, discount_shares)),
                                             false);
      if (!IsError(s)) s = SvUpdate(jc);
    }
    if (!IsError(s)) s = SvRevisionPost(jc, 2);
  }
  // The job-cost view leaves mode 1 on every way out.
  PutMode(jc, 0);
  // Its roll-up is off in mode 1: the split totals and what is not yet
  // split are taken from the lines written. A split left out of PJCSDAMT
  // would be removed again by the next Verify of a line in allocation mode
  // 1; an applied amount left as not yet split would be refused (35705) by
  // the next Verify of a line that applies documents.
  return Merge(s, SplitTotals(in, jc));
}

}  // namespace qm::batch::applied
