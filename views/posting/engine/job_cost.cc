// QM0095 posting: the job-cost lines of the applied documents of A/P
// payments and A/R receipts, the split taken from the ledger, and the
// charge and cost documents of job-related details (job_cost.h).
#include "job_cost.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "batch_posting.h"
#include "diagnostics.h"
#include "framework/message_posting.h"
#include "views/glentries/shared/gl_values.h"
#include "host/db/filter.h"
#include "modules/ap_layout.h"
#include "modules/ar_layout.h"
#include "modules/pm_layout.h"

namespace qm::posting {

using namespace framework;
using host::core::Decimal;
using host::db::FilterQuote;

namespace {

// Carries the job-cost split of an applied document between the batch, the A/P or A/R adjustment
// lines and the posting journal, and turns job-related details into charge and cost documents.
// Split rows the batch already holds are written as ledger lines under the applied line; without
// them the ledger splits the line itself and the result is stored back as split rows. Both
// directions hand each split row to PostJrnlMoveSD, whose journal rows JobCostJournalPost later
// writes. The views keep a current record between calls, so the applied line, detail and
// sub-detail must already be positioned when these functions run.
constexpr Status kFailed = 1000;
// An ALLOCMODE of 1 selects the prepay handling below, where a job-cost line carries no document
// line number. Mode 10 is set on a view before particular writes and goes back to 0 afterwards.
constexpr std::int16_t kPrepay = 1, kModeAny = 10;
constexpr std::int32_t kDocumentRefused = 38018, kLinesFailed = 38020;
// The line type of a job-cost line and of a job-cost adjustment line.
constexpr std::int16_t kJobLine = 51, kJobAdjustment = 81;

// Adjustment and job-cost line views (AP0034 APTCU, AR0045 ARTCU).
namespace aptcu {
namespace layout = ::host::modules::AP0034;
constexpr std::int32_t kLineType = layout::LINETYPE, kAmount = layout::AMTDIST,
                       kAccount = layout::IDACCT, kContract = layout::CONTRACT,
                       kProject = layout::PROJECT, kCategory = layout::CATEGORY,
                       kResource = layout::RESOURCE, kTransaction = layout::TRANSNBR,
                       kType = layout::COSTCLASS, kBillType = layout::BILLTYPE,
                       kDiscount = layout::AMTDISC, kApplied = layout::AMTPAYM,
                       kItem = layout::ITEMNO, kUnit = layout::UNITMEAS,
                       kDocLine = layout::DOCLINE;
}  // namespace aptcu
namespace artcu {
namespace layout = ::host::modules::AR0045;
constexpr std::int32_t kLineType = layout::LINETYPE, kAmount = layout::AMTDIST,
                       kAccount = layout::IDACCT, kContract = layout::CONTRACT,
                       kProject = layout::PROJECT, kCategory = layout::CATEGORY,
                       kResource = layout::RESOURCE, kTransaction = layout::TRANSNBR,
                       kType = layout::COSTCLASS, kDiscount = layout::AMTDISC,
                       kApplied = layout::AMTPAYM, kItem = layout::ITEMNO,
                       kUnit = layout::UNITMEAS, kDocLine = layout::DOCLINE;
}  // namespace artcu
// The applied line (AP0033 APTCP, AR0044 ARTCP): the split switch and the
// job-cost amount and discount the split leaves.
namespace aptcp = ::host::modules::AP0033;
namespace artcp = ::host::modules::AR0044;
constexpr std::int32_t kSplit = aptcp::SWSPLIT, kJobAmount = aptcp::AMTPAYMJC,
                       kJobDiscount = aptcp::AMTDISCJC;
// SplitTaken sets the switch and reads the two amounts through the A/P numbers for both ledgers,
// so the build must stop if the A/R layout ever numbers them differently.
static_assert(artcp::SWSPLIT == kSplit && artcp::AMTPAYMJC == kJobAmount &&
              artcp::AMTDISCJC == kJobDiscount);
// The applied line's key (the same numbers in both ledgers), named in the
// filter of its adjustment lines.
constexpr std::int32_t kLineKey[] = {aptcp::BATCHTYPE, aptcp::CNTBTCH, aptcp::CNTRMIT,
                                     aptcp::CNTLINE};
// LinesOf reads an A/R line's key through the A/P numbers, so a renumbered layout must fail here
// and not build a filter over the wrong fields.
static_assert(artcp::CODEPAYM == kLineKey[0] && artcp::CNTBTCH == kLineKey[1] &&
              artcp::CNTITEM == kLineKey[2] && artcp::CNTLINE == kLineKey[3]);

// Job-cost transactions (PM0111 PMTRAN).
namespace pmtran {
namespace layout = ::host::modules::PM0111;
// TransactionOf tests these fields on each fetched row; they are not part of its browse filter.
constexpr std::int32_t kNumber = layout::TRANSNBR, kDocument = layout::DOCNUM,
                       kSource = layout::SOURCE, kKind = layout::TRANSKIND;
}  // namespace pmtran

// The charge (PM0054, lines PM0055) and cost (PM0420, lines PM0422)
// documents.
namespace doc {
// Field numbers that the charge and cost headers have in common, which lets DocumentDone read
// either header. The command field is also put on each charge line.
constexpr std::int32_t kUnique = 1, kNumber = 2, kDate = 3, kYear = 4, kPeriod = 5,
                       kReference = 6, kDescription = 7, kCommand = 1001;
}  // namespace doc
// Stored as the transaction of the created-batch row, so the two kinds of document can be told
// apart there.
constexpr std::int16_t kCharges = 5, kCosts = 7;

// ---- Shared ----

// The filter of the job-cost split of applied document `sd` of detail `d`
// (the document left out when its number is blank).
std::string SplitFilter(const BatchRun& b, const ViewRecord& d, const ViewRecord& sd) {
  std::string filter = DetailFilter(b, d.Raw("DETAILNO"));
  // With a blank number the filter still names the detail and the payment number, so it matches
  // the split rows under that pair whatever document they carry.
  if (!host::core::TrimmedTrailingBlanksAndNuls(sd.Raw("DOCNUMBER")).empty())
    filter += " AND DOCNUMBER = " + FilterQuote(sd.Raw("DOCNUMBER"));
  // The payment number is numeric and goes in bare, while the text values are quoted: payment 2
  // gives PAYNUMBER = 2.
  return filter + " AND PAYNUMBER = " + std::to_string(sd.I32("PAYNUMBER"));
}

// The adjustment rows of applied document `sd`.
std::string AdjustmentFilter(const BatchRun& b, const ViewRecord& sd) {
  // Unlike SplitFilter, this starts from the entry and names no detail number, and it keeps the
  // document condition even when the number is blank.
  return EntryFilter(b) + " AND DOCNUMBER = " + FilterQuote(sd.Raw("DOCNUMBER")) +
         " AND PAYNUMBER = " + std::to_string(sd.I32("PAYNUMBER"));
}

// The adjustment lines of the applied line `line` (the stand-ins do not
// limit a composed view's browse to its parent: its key is named; the
// lines take the line's key under their own names).
std::string LinesOf(const ViewRecord& line, const ViewRecord& lines) {
  // Builds the condition by looking up each key field's name in the lines view and taking its
  // value from the applied line. The applied line must therefore be the current record, with its
  // key filled in.
  std::string filter;
  for (std::int32_t field : kLineKey) {
    char name[16] = {};
    std::int32_t id = 0;
    // Field indexes start at 1. The scan stops when the wanted field number turns up or when the
    // view has no further field, and the test below tells the two apart.
    for (std::int32_t i = 1; id != field && SvFieldByIndex(lines.view(), i, name, &id) == 0; ++i) {
    }
    // An empty result means the key could not be named in full. The caller has to treat it as an
    // error, because browsing with an empty filter would not be limited to this line.
    if (id != field) return {};
    // The length is bounded by the buffer in case the name fills it without a terminator, and
    // padding blanks are dropped so the filter holds the bare field name.
    std::string n(name, strnlen(name, sizeof name));
    while (!n.empty() && n.back() == ' ') n.pop_back();
    // The numeric key parts are whole numbers held as decimals. Rounding to no decimal places
    // makes the unscaled value the number itself, so 42.00 is written as 42; field 1 is text and
    // is quoted instead.
    Decimal whole;
    line.Dec(field).Round(0, &whole);
    const std::string value = field == 1 ? FilterQuote(line.Text(field))
                                         : std::to_string(static_cast<long long>(whole.unscaled()));
    filter += (filter.empty() ? "" : " AND ") + n + " = " + value;
  }
  return filter;
}

// The number of the job-cost transaction of an adjustment row: the last
// PMTRAN row of its contract, project and category (and resource, for
// receipts) that came from the adjusted document with the expected kind;
// 0 when none matches.
std::int32_t TransactionOf(Instance& in, const ViewRecord& ad, bool with_resource,
                           std::int16_t kind) {
  // A closed view, a failed browse and a search without a match all give 0. Callers then leave the
  // transaction field of their line as it is and carry on.
  const ViewRecord tran = SubviewRecord(in, kPM0111);
  if (!tran.open()) return 0;
  std::string filter = "CONTRACT = " + FilterQuote(ad.Raw("CONTRACT")) +
                       " AND PROJECT = " + FilterQuote(ad.Raw("PROJECT")) +
                       " AND CATEGORY = " + FilterQuote(ad.Raw("CATEGORY"));
  // The receipts' adjustment lines ask for this narrower match; the payments' lines match on
  // contract, project and category alone.
  if (with_resource) filter += " AND RESOURCE = " + FilterQuote(ad.Raw("RESOURCE"));
  std::int32_t found = 0;
  if (IsError(SvInit(tran.view())) || IsError(SvBrowse(tran.view(), filter.c_str(), 1))) return 0;
  // Trailing padding is removed before the comparison, since a blank-filled number would differ
  // from the same number without its padding.
  const std::string document = host::core::TrimmedTrailingBlanksAndNuls(ad.Raw("DOCNUMBER"));
  while (!IsError(SvFetch(tran.view()))) {
    // Every match overwrites the one before, so the last in browse order wins, not the highest
    // number. If transactions 20 and then 14 both match, the result is 14.
    if (tran.Text(pmtran::kDocument) == document && tran.I16(pmtran::kSource) == 1 &&
        tran.I16(pmtran::kKind) == kind)
      found = tran.I32(pmtran::kNumber);
  }
  return found;
}

}  // namespace

// A nonzero app_pm in the session block means that job costing is active.
bool JobCostActive(const Instance& in) { return SessionBlockOf(in).app_pm != 0; }

// ---- The posting journal's job-cost rows ----

namespace {

// PostJrnlMoveSD: a QMPJJC row of a job-cost split row under the current
// journal detail.
Status PostJrnlMoveSD(Instance& in, const ViewRecord& row) {
  // A cheque run, or a run without the job-cost journal view, writes no row here and reports
  // success, so the ledger lines that called this still go through.
  if (RunStateOf(in).post_type == kCheques) return 0;
  BatchRun& b = BatchRunOf(in);
  const ViewRecord jc = SubviewRecord(in, kPjJobCost);
  if (!jc.open()) return 0;
  Chain s;
  // A new journal row is generated before any field is put, as generating later would replace the
  // values already placed in it.
  s.Then([&] { return SvRecordInitEx(jc.view(), 2); });
  if (IsError(s.status())) {
    Diagnostics(in, "PostJrnlMoveSD - Generate", s.status());
    return s.status();
  }
  s.PutText(jc, "BATCHID", b.batch_id).PutText(jc, "ENTRYNO", b.entry_no);
  // Entries of type 0 have no applied document to name, so their journal rows leave the document
  // and payment numbers at what the generated record holds.
  if (SubviewRecord(in, kBatchHeader).I16("ENTRYTYPE") != 0)
    s.CopySame(jc, row, {"DOCNUMBER", "PAYNUMBER"});
  // Fields are copied by name, so the row may be a stored split row or the one SplitTaken has just
  // inserted. The journal detail is updated after the insert, while it is still the current parent
  // of the new row.
  s.CopySame(jc, row,
             {"APPLAMOUNT", "DISCOUNT", "CONTRACT", "PROJECT", "CATEGORY", "RESOURCE", "CHARGECODE",
              "QUANTITY", "UNITCOST", "EXTCOST", "COMMENTS", "TRACCTID", "WPACCTID", "BILLTYPE",
              "BILLRATE", "BILLAMT", "FMTCONTNO"})
      .Run(SvInsert, jc)
      .Then([&] { return UpdateIfChanged(SubviewRecord(in, kPjDetail)); });
  if (IsError(s.status())) Diagnostics(in, "PostJrnlMoveSD - Insert QMPJJC", s.status());
  return s.status();
}

}  // namespace

// Writes the rows that PostJrnlMoveSD inserted. The second revision level is merged first and the
// view posted after it; in the other order the rows still held at that level would miss the post.
Status JobCostJournalPost(Instance& in) {
  const QmViewHandle jc = SubviewPair(in, kPjJobCost);
  if (RunStateOf(in).post_type == kCheques || jc.instance == 0) return 0;
  Status s = SvRevisionPost(jc, 2);
  if (!IsError(s)) s = SvPost(jc);
  if (IsError(s)) Diagnostics(in, "PostJrnlMoveSD - Post QMPJJC", s);
  return s;
}

// ---- Job-cost lines of applied documents ----

bool JobCostSplitHeld(Instance& in, const ViewRecord& d, const ViewRecord& sd) {
  // Answers whether the batch already holds at least one split row for the document. A closed view
  // or a failed browse counts as no split, which sends ArAppliedJobCost to the ledger for one.
  const ViewRecord split = LedgerReader(in, kLedgerJobSubDetails);
  if (!split.open()) return false;
  const std::string filter = SplitFilter(BatchRunOf(in), d, sd);
  return !IsError(SvBrowse(split.view(), filter.c_str(), 1)) && !IsError(SvFetch(split.view()));
}

namespace {

// The rows of the split in order, each handed to `line`; `none` when there
// is no row.
template <typename Line>
Status SplitRows(Instance& in, const ViewRecord& d, const ViewRecord& sd, bool* none, Line line) {
  // A closed view returns before `none` is set, so callers start it as true. The status has to be
  // looked at first, since `none` is also true when the browse itself failed.
  const ViewRecord split = LedgerReader(in, kLedgerJobSubDetails);
  if (!split.open()) return vs::kSubviewLoad;
  const std::string filter = SplitFilter(BatchRunOf(in), d, sd);
  Status s = SvInit(split.view());
  if (!IsError(s)) s = SvBrowse(split.view(), filter.c_str(), 1);
  *none = true;
  // A fetch that finds nothing more ends the loop without becoming an error, whereas an error from
  // `line` stops it and is returned.
  while (!IsError(s) && !IsError(SvFetch(split.view()))) {
    *none = false;
    // The callback gets the view itself, not a copy of the row, so it must not move `split` to
    // another record.
    s = line(split);
  }
  return s;
}

// Keeps the status for the run, writes the diagnostic and posts message 38020 with the current
// ledger batch. The answer is 1000 whatever `s` is, so a status of 0 still fails the step.
Status ApLinesFailed(Instance& in, Status s) {
  BatchRun& b = BatchRunOf(in);
  b.ledgers.last_status = s;
  Diagnostics(in, "XApiPJCPostAP - APTCU", s);
  ErrPost(in, kLinesFailed,
          MessageArg::Text(host::core::TrimmedTrailingBlanksAndNuls(b.ledgers.current_batch)),
          MessageArg::Text(StatusText(s)));
  return kFailed;
}

}  // namespace

// Writes one A/P line per split row under the current applied line and journals each row once its
// line is in. `lines` returns how many were inserted.
Status ApJobCostLines(Instance& in, const ViewRecord& d, const ViewRecord& sd,
                      std::int32_t* lines) {
  const ViewRecord u = SubviewRecord(in, kAP0034);
  // Read once here because the allocation mode belongs to the detail and holds for every row of
  // the split.
  const bool prepay = d.I16("ALLOCMODE") == kPrepay;
  *lines = 0;
  bool none = true;
  const Status s = SplitRows(in, d, sd, &none, [&](const ViewRecord& row) -> Status {
    Chain w;
    w.Run(SvRecordClear, u)
        .Then([&] { return SvRecordInitEx(u.view(), 0); })
        .PutI16(u, aptcu::kLineType, kJobLine)
        .PutText(u, aptcu::kContract, row.Raw("FMTCONTNO"), true)
        .PutText(u, aptcu::kProject, row.Raw("PROJECT"), true)
        .PutText(u, aptcu::kCategory, row.Raw("CATEGORY"), true)
        .PutText(u, aptcu::kResource, row.Raw("RESOURCE"));
    // An allocation to an existing document names the document line it pays. A prepayment has no
    // such line, so it gives the cost and billing types itself, with the view in mode 10 while
    // they are put and inserted.
    if (!prepay)
      w.PutDec(u, aptcu::kDocLine, row.Dec("DOCLINE"), true);
    else
      w.Mode(u, kModeAny)
          .PutI16(u, aptcu::kType, row.I16("TYPE"), true)
          .PutI16(u, aptcu::kBillType, row.I16("BILLTYPE"));
    // The amounts follow the contract, project, category and resource, so the view already knows
    // the job when it receives them.
    w.PutDec(u, aptcu::kDiscount, row.Dec("DISCOUNT"), true)
        .PutDec(u, aptcu::kApplied, row.Dec("APPLAMOUNT"), true)
        .Run(SvInsert, u);
    if (IsError(w.status())) return w.status();
    // Counted as soon as the insert succeeds, so the number covers a line whose journal row fails
    // afterwards.
    ++*lines;
    // The mode goes back to 0 after a prepayment line, so later users of this shared slot get the
    // view's ordinary behaviour.
    if (prepay) w.Mode(u, 0);
    // The detail of a journal failure has been reported by PostJrnlMoveSD; the plain 1000 returned
    // here then reaches ApLinesFailed as the status.
    if (IsError(PostJrnlMoveSD(in, row))) return kFailed;
    return w.status();
  });
  if (IsError(s)) return ApLinesFailed(in, s);
  // A job-related document without a single split row is refused. No call failed in this case, so
  // the recorded status is 0 although the function answers 1000.
  if (none) return ApLinesFailed(in, 0);
  return 0;
}

// The receipts' counterpart of ApJobCostLines: the cost type is put for prepayments and
// allocations alike, the view's mode is left alone, and a failure is recorded and logged without a
// posted message.
Status ArJobCostLines(Instance& in, const ViewRecord& d, const ViewRecord& sd) {
  const ViewRecord u = SubviewRecord(in, kAR0045);
  const bool prepay = d.I16("ALLOCMODE") == kPrepay;
  bool none = true;
  Status s = SplitRows(in, d, sd, &none, [&](const ViewRecord& row) -> Status {
    Chain w;
    w.Run(SvRecordClear, u)
        .Then([&] { return SvRecordInitEx(u.view(), 0); })
        .PutI16(u, artcu::kLineType, kJobLine, true)
        .PutDec(u, artcu::kApplied, row.Dec("APPLAMOUNT"), true)
        .PutDec(u, artcu::kDiscount, row.Dec("DISCOUNT"), true)
        .PutText(u, artcu::kContract, row.Raw("FMTCONTNO"), true)
        .PutText(u, artcu::kProject, row.Raw("PROJECT"), true)
        .PutText(u, artcu::kCategory, row.Raw("CATEGORY"), true)
        .PutI16(u, artcu::kType, row.I16("TYPE"), true)
        .PutText(u, artcu::kResource, row.Raw("RESOURCE"), true);
    // As with payments, the document line is named when there is an existing document to allocate
    // to.
    if (!prepay) w.PutDec(u, artcu::kDocLine, row.Dec("DOCLINE"), true);
    w.Run(SvInsert, u);
    if (IsError(w.status())) return w.status();
    return IsError(PostJrnlMoveSD(in, row)) ? kFailed : 0;
  });
  // An empty split becomes 1000 when nothing else went wrong; a real error keeps its own status,
  // so the diagnostic shows the cause.
  if (none && !IsError(s)) s = kFailed;
  if (IsError(s)) {
    BatchRunOf(in).ledgers.last_status = s;
    Diagnostics(in, "XApiPJCPostAR - ARTCU", s);
    return kFailed;
  }
  return 0;
}

namespace {

// The job-cost adjustment lines of applied document `sd`: for each of its
// adjustment rows a cleared and generated line of `lines`, filled by `fill`
// with the number of the row's job-cost transaction, and inserted; 0, or
// 1000 after the diagnostic.
template <typename Fill>
Status JobAdjustmentLines(Instance& in, const ViewRecord& sd, int lines, const char* diagnostic,
                          Fill fill) {
  // One chain serves every row, so a failing step of any row ends the loop and is reported once. A
  // document without adjustment rows writes nothing and succeeds.
  const ViewRecord ad = LedgerReader(in, kLedgerAdjustments);
  const ViewRecord u = SubviewRecord(in, lines);
  const std::string filter = AdjustmentFilter(BatchRunOf(in), sd);
  Chain s;
  s.Then([&] { return ad.open() ? SvInit(ad.view()) : vs::kSubviewLoad; }).Then([&] {
    return SvBrowse(ad.view(), filter.c_str(), 1);
  });
  // The line is cleared and generated anew for each row; otherwise a value that `fill` leaves out,
  // such as a transaction number that was not found, could carry over from the row before.
  while (!IsError(s.status()) && !IsError(SvFetch(ad.view())))
    s.Run(SvRecordClear, u)
        .Then([&] { return SvRecordInitEx(u.view(), 0); })
        .Then([&] { return fill(u, ad); })
        .Run(SvInsert, u);
  if (IsError(s.status())) {
    BatchRunOf(in).ledgers.last_status = s.status();
    Diagnostics(in, diagnostic, s.status());
    return kFailed;
  }
  return 0;
}

}  // namespace

// The account and amount of each adjustment row go to an A/P line together with its job. The
// transaction being adjusted is looked up without regard to the resource.
Status ApJobCostAdjustments(Instance& in, const ViewRecord& sd) {
  return JobAdjustmentLines(
      in, sd, kAP0034, "XApiPJCPostAPadj APTCU", [&](const ViewRecord& u, const ViewRecord& ad) {
        Chain s;
        s.PutText(u, aptcu::kAccount, ad.Raw("ACCTID"), true)
            .PutDec(u, aptcu::kAmount, ad.Dec("DISTAMOUNT"), true)
            .PutText(u, aptcu::kContract, ad.Raw("CONTRACT"), true)
            .PutText(u, aptcu::kProject, ad.Raw("PROJECT"), true)
            .PutText(u, aptcu::kCategory, ad.Raw("CATEGORY"), true)
            .PutText(u, aptcu::kResource, ad.Raw("RESOURCE"), true);
        // A debit (or zero) adjusts the document's transaction of kind 1, a
        // credit its transaction of kind 2.
        const std::int16_t expected = ad.Dec("DISTAMOUNT").Sign() > 0 ? 2 : 1;
        // A distribution amount of 25.00 looks for kind 2, while -25.00 and 0.00 look for kind 1.
        // When nothing matches, the line is inserted without a transaction number.
        if (const std::int32_t t = TransactionOf(in, ad, false, expected); t != 0)
          s.PutI32(u, aptcu::kTransaction, t, true);
        return s.status();
      });
}

// Receipts mark the line with type 81 and name the document line. They look for a transaction of
// kind 2 whatever the sign of the amount, and the resource has to match as well.
Status ArJobCostAdjustments(Instance& in, const ViewRecord& sd) {
  return JobAdjustmentLines(
      in, sd, kAR0045, "XApiPJCPostARadj - ARTCU", [&](const ViewRecord& u, const ViewRecord& ad) {
        Chain s;
        s.PutI16(u, artcu::kLineType, kJobAdjustment)
            .PutDec(u, artcu::kAmount, ad.Dec("DISTAMOUNT"), true)
            .PutText(u, artcu::kContract, ad.Raw("CONTRACT"))
            .PutText(u, artcu::kProject, ad.Raw("PROJECT"))
            .PutText(u, artcu::kCategory, ad.Raw("CATEGORY"), true)
            .PutI16(u, artcu::kType, ad.I16("COSTCLASS"))
            .PutDec(u, artcu::kDocLine, ad.Dec("DOCLINE"), true);
        // The resource: a warning fails too.
        if (!IsError(s.status())) {
          // The put is made outside the chain so that its exact status can be seen. A warning is
          // turned into 1000, because the chain's error test would let it pass.
          const Status r = u.PutText(artcu::kResource, ad.Raw("RESOURCE"), true);
          if (r != 0) s.Then([&] { return r == host::status::kWarning ? kFailed : r; });
        }
        s.PutText(u, artcu::kAccount, ad.Raw("ACCTID"));
        if (const std::int32_t t = TransactionOf(in, ad, true, 2); t != 0)
          s.PutI32(u, artcu::kTransaction, t, true);
        return s.status();
      });
}

// ---- The split taken from the ledger ----

namespace {

// The adjustment-line fields a split row takes (the A/P and A/R numbers).
struct SplitSource {
  // line_slot is the applied line and lines_slot its adjustment lines. The remaining members are
  // field numbers in the lines view, which lets SplitTaken serve both ledgers with one body.
  int line_slot, lines_slot;
  std::int32_t applied, discount, type, contract, project, category, resource, doc_line, item,
      unit;
};
constexpr SplitSource kApSplit{kAP0033, kAP0034, aptcu::kApplied, aptcu::kDiscount,
                               aptcu::kType, aptcu::kContract, aptcu::kProject,
                               aptcu::kCategory, aptcu::kResource, aptcu::kDocLine,
                               aptcu::kItem, aptcu::kUnit};
constexpr SplitSource kArSplit{kAR0044, kAR0045, artcu::kApplied, artcu::kDiscount,
                               artcu::kType, artcu::kContract, artcu::kProject,
                               artcu::kCategory, artcu::kResource, artcu::kDocLine,
                               artcu::kItem, artcu::kUnit};

// Has the ledger split the current applied line, stores the resulting lines as split rows of the
// sub-detail, and records the split totals. The order matters: the lines and the totals exist only
// after the process call.
Status SplitTaken(Instance& in, const ViewRecord& d, const ViewRecord& sd, const SplitSource& f) {
  BatchRun& b = BatchRunOf(in);
  const ViewRecord line = SubviewRecord(in, f.line_slot), u = SubviewRecord(in, f.lines_slot);
  const ViewRecord split = LedgerReader(in, kLedgerJobSubDetails);
  if (!split.open()) return vs::kSubviewLoad;
  // 1. The ledger splits the line over the document's job lines.
  Status s = line.PutI16(kSplit, 1);
  if (!IsError(s)) s = SvProcess(line.view());
  if (IsError(s)) return s;
  // 2. Each job-cost line it wrote becomes a split row of the document.
  const std::string filter = LinesOf(line, u);
  // Without a complete key the browse below could pick up lines of other applied lines and store
  // them under this document.
  if (filter.empty()) return vs::kBadField;
  s = SvInit(u.view());
  if (!IsError(s)) s = SvBrowse(u.view(), filter.c_str(), 1);
  while (!IsError(s) && !IsError(SvFetch(u.view()))) {
    // Lines of another type, such as an adjustment line of type 81, belong to the same applied
    // line but are not part of its split.
    if (u.I16(aptcu::kLineType) != kJobLine) continue;
    Chain w;
    // Each ledger line gets a freshly generated split row keyed to the current entry, detail,
    // document and payment. FMTCONTNO and CONTRACT are both filled from the ledger line's one
    // contract field.
    w.Mode(split, kModeAny)
        .Then([&] { return SvRecordInitEx(split.view(), 0); })
        .PutText(split, "BATCHID", b.batch_id)
        .PutText(split, "ENTRYNO", b.entry_no)
        .PutText(split, "DETAILNO", d.Raw("DETAILNO"))
        .PutText(split, "DOCNUMBER", sd.Raw("DOCNUMBER"))
        .PutI16(split, "PAYNUMBER", sd.I16("PAYNUMBER"))
        .PutText(split, "SUBDETNO", "000000")
        .PutDec(split, "APPLAMOUNT", u.Dec(f.applied))
        .PutDec(split, "DISCOUNT", u.Dec(f.discount))
        .PutI16(split, "TYPE", u.I16(f.type))
        .PutText(split, "FMTCONTNO", u.Text(f.contract), true)
        .PutText(split, "CONTRACT", u.Text(f.contract))
        .PutText(split, "PROJECT", u.Text(f.project))
        .PutText(split, "CATEGORY", u.Text(f.category))
        .PutText(split, "RESOURCE", u.Text(f.resource))
        .PutDec(split, "DOCLINE", u.Dec(f.doc_line))
        .PutText(split, "ITEMNO", u.Text(f.item))
        .PutText(split, "UNITOFMEAS", u.Text(f.unit))
        .Run(SvInsert, split);
    if (IsError(w.status())) return w.status();
    // The row just inserted is still current in `split`, so it serves as the journal's source. It
    // has to be used before the next pass generates a new record over it.
    if (IsError(PostJrnlMoveSD(in, split))) return kFailed;
  }
  // The mode is given back before the post, which writes the split rows inserted in the loop.
  s = split.Mode(0);
  if (!IsError(s)) s = SvPost(split.view());
  if (IsError(s)) return s;
  // 3. What the ledger split into the sub-detail.
  Chain w;
  // The totals come from the applied line as the ledger left it, not from adding up the rows.
  // After the update the second revision level is merged and the view posted, so the totals are
  // stored at once.
  w.Mode(sd, kModeAny)
      .PutDec(sd, "PJCSDAMT", line.Dec(kJobAmount))
      .PutDec(sd, "PJCSDDISC", line.Dec(kJobDiscount))
      .Run(SvUpdate, sd)
      .Mode(sd, 0)
      .Then([&] { return SvRevisionPost(sd.view(), 2); })
      .Run(SvPost, sd);
  if (IsError(w.status())) Diagnostics(in, "APPJCUpdateQMBTPJSD - Update QMBTSD", w.status());
  return w.status();
}

}  // namespace

Status ApJobCostSplitTaken(Instance& in, const ViewRecord& d, const ViewRecord& sd) {
  return SplitTaken(in, d, sd, kApSplit);
}

Status ArJobCostSplitTaken(Instance& in, const ViewRecord& d, const ViewRecord& sd) {
  return SplitTaken(in, d, sd, kArSplit);
}

// Settles the job-cost part of one applied receipt. A stored split is sent to the ledger with its
// adjustments; without one, the ledger's own split is taken into the batch.
Status ArAppliedJobCost(Instance& in, const ViewRecord& d, const ViewRecord& sd) {
  Chain s;
  if (!JobCostSplitHeld(in, d, sd)) {
    s.Then([&] { return ArJobCostSplitTaken(in, d, sd); });
  } else {
    // Both functions have recorded their status and diagnostic by the time they fail, so returning
    // here avoids reporting the same failure twice.
    if (IsError(ArJobCostLines(in, d, sd)) || IsError(ArJobCostAdjustments(in, sd))) return kFailed;
    const ViewRecord line = SubviewRecord(in, kAR0044);
    // With a stored split the ledger was not asked to work out the totals, so the line takes them
    // from the sub-detail: an applied 100.00 with a discount of 2.00 is put as those two amounts.
    s.PutDec(line, kJobAmount, sd.Dec("APPLAMOUNT")).PutDec(line, kJobDiscount, sd.Dec("DISCOUNT"));
  }
  if (!IsError(s.status())) return 0;
  BatchRunOf(in).ledgers.last_status = s.status();
  Diagnostics(in, "XApiPostAR", s.status());
  return kFailed;
}

// ---- Charge and cost documents of a detail ----

namespace {

// The optional fields of a job-cost document or line: where they come from,
// the PM location, the target view and its field numbers.
struct OptionalFieldTarget {
  // Also decides the filter: header values are selected by entry, detail values by entry and
  // detail number.
  int source_slot;         // kLedgerHeaderValues or kLedgerDetailValues
  std::int16_t location;   // PM0500 location
  int target_slot;
  // Field numbers in the target view for the optional field's name, its value and its type. The
  // two header targets use 2, 3 and 4, the two line targets 3, 4 and 5.
  std::int32_t field, value, type;
  bool read_first;         // generate and Read: update a present row
  bool any_warning_fails;  // cost lines: a warning fails too
  const char* diagnostic;
};
// Headers may already hold a row for an optional field, so they read before they write. Charge
// lines go straight to an insert.
constexpr OptionalFieldTarget kChargeHeader{kLedgerHeaderValues, 140, kPM0524, 2, 3, 4, true,
                                            false, "PJCPostCOSTDtlOptFields - PMCHGHO"};
constexpr OptionalFieldTarget kChargeLine{kLedgerDetailValues, 141, kPM0523, 3, 4, 5, false,
                                          false, "PJCPostCOSTDtlOptFields - PMCHGDO"};
constexpr OptionalFieldTarget kCostHeader{kLedgerHeaderValues, 182, kPM0421, 2, 3, 4, true,
                                          false, "PJCPostCOSTDtlOptFields - PMCEHO"};
// The one target where a warning stops the copy, in keeping with Costs, which refuses a line on
// any nonzero status.
constexpr OptionalFieldTarget kCostLine{kLedgerDetailValues, 183, kPM0423, 3, 4, 5, true, true,
                                        "PJCPostCOSTDtlOptFields - PMCEDO"};

// With the flag set, any status other than 0 is a failure; without it, warnings pass.
bool WriteFailed(Status s, bool any_warning_fails) {
  return any_warning_fails ? s != 0 : IsError(s);
}

// The optional fields of the entry header (QMBTHDO) or of the detail
// (QMBTDTO) that Project and Job Costing takes at the location: the status
// of the last write (0 when there was none).
Status OptionalFields(Instance& in, const ViewRecord& d, const OptionalFieldTarget& t) {
  const BatchRun& b = BatchRunOf(in);
  const ViewRecord values = LedgerReader(in, t.source_slot);
  const ViewRecord setup = SubviewRecord(in, kPM0500), opt = SubviewRecord(in, t.target_slot);
  if (!values.open()) return vs::kSubviewLoad;
  // A detail's values are its own: every detail's would give a line the
  // same optional field twice.
  std::string filter = EntryFilter(b);
  if (t.source_slot == kLedgerDetailValues)
    filter += " AND DETAILNO = " + FilterQuote(d.Raw("DETAILNO"));
  Status last = 0;
  Status s = SvBrowse(values.view(), filter.c_str(), 1);
  while (!IsError(s) && !IsError(SvFetch(values.view()))) {
    const std::string field = values.Raw("OPTFIELD");
    // The setup row is keyed by location and field name. A field that is not set up there is
    // passed over without an error, and the remaining fields are still copied.
    if (IsError(SvInit(setup.view())) || IsError(setup.PutI16(1, t.location)) ||
        IsError(setup.PutText(2, field)) || IsError(SvRead(setup.view())))
      continue;
    // Targets that do not read first start from a cleared record, so nothing of the previous
    // optional field stays in it.
    if (!t.read_first && IsError(SvRecordClear(opt.view()))) continue;
    if (IsError(SvRecordInitEx(opt.view(), 0))) continue;
    Chain w;
    bool present = false;
    if (t.read_first) {
      w.PutText(opt, t.field, field);
      // The read is kept out of the chain, since a missing row is an expected answer here and must
      // not block the insert that follows.
      present = !IsError(w.status()) && !IsError(SvRead(opt.view()));
      if (!present) w.PutText(opt, t.field, field);
    } else {
      w.PutText(opt, t.field, field, true);
    }
    // Value and type are put after the read, because reading an existing row would replace them
    // with the stored ones.
    w.PutText(opt, t.value, values.Raw("VALUE")).PutI16(opt, t.type, values.I16("TYPE"));
    if (IsError(w.status())) {
      last = w.status();
    } else {
      // A row found by the read is updated; inserting it again would clash with its key.
      last = present ? SvUpdate(opt.view()) : SvInsert(opt.view());
    }
    // A tolerated warning lets the loop go on, and the next write replaces it in `last`, so what
    // returns is the outcome of the final write and not the worst one.
    if (WriteFailed(last, t.any_warning_fails)) {
      Diagnostics(in, t.diagnostic, last);
      return last;
    }
  }
  return last;
}

// The rows of the detail's job-cost split (QMBTPJDT).
Status DetailRows(Instance& in, const ViewRecord& d, ViewRecord* rows) {
  *rows = LedgerReader(in, kLedgerJobDetails);
  // `rows` is handed back positioned before the first row, ready to fetch. Charges and Costs each
  // start this browse afresh and test the charge code in opposite ways, so a row belongs to one
  // document kind and not to both.
  if (!rows->open()) return vs::kSubviewLoad;
  const std::string filter =
      DetailFilter(BatchRunOf(in), d.Raw("DETAILNO"));
  const Status s = SvInit(rows->view());
  return IsError(s) ? s : SvBrowse(rows->view(), filter.c_str(), 1);
}

// The document's header fields and its row in the created-batch table.
Status DocumentDone(Instance& in, const ViewRecord& header, std::int16_t transaction) {
  // Called after the header's insert, so the unique and document numbers are read from the record
  // as the insert left it. The document number is brought to 16 characters for the row.
  CreatedBatch row{.kind = "PM  ",
                   .number = header.I32(doc::kUnique),
                   .document = host::core::Fixed(header.Text(doc::kNumber), 16),
                   .transaction = transaction};
  LedgerBatchRowAdd(in, std::move(row));
  return 0;
}

std::int16_t PeriodOf(const ViewRecord& h) {
  // The period is stored as text: "07" gives 7, and text that does not start with a number gives
  // 0.
  return static_cast<std::int16_t>(
      std::atoi(host::core::TrimmedTrailingBlanksAndNuls(h.Raw("PERIOD")).c_str()));
}

// A refused charge posts message 38018 to the user besides the diagnostic; CostsFailed writes the
// diagnostic alone.
Status ChargesFailed(Instance& in, Status s) {
  Diagnostics(in, "XApiPJCPostQMCharges", s);
  ErrPost(in, kDocumentRefused, MessageArg::Text(StatusText(s)));
  return kFailed;
}

// XApiPJCPostQMCharges: the rows with a charge code as one charge.
Status Charges(Instance& in, const ViewRecord& h, const ViewRecord& d,
               const std::string& description, const std::string& reference) {
  const ViewRecord charge = SubviewRecord(in, kPM0054), line = SubviewRecord(in, kPM0055);
  Chain s;
  // Both views are tested before the first put, and a missing one is reported through the same
  // path as any other refused charge.
  s.Then([&] { return charge.open() && line.open() ? 0 : vs::kSubviewLoad; })
      .PutI32(charge, doc::kUnique, 0)
      .Run(SvInit, charge);
  if (IsError(s.status())) return ChargesFailed(in, s.status());
  ViewRecord rows;
  s.Then([&] { return DetailRows(in, d, &rows); });
  if (IsError(s.status())) return ChargesFailed(in, s.status());
  bool generated = false;
  while (!IsError(s.status()) && !IsError(SvFetch(rows.view()))) {
    // Rows without a charge code are left to Costs.
    if (host::core::TrimmedTrailingBlanksAndNuls(rows.Raw("CHARGECODE")).empty()) continue;
    // The header is generated with the first row that qualifies, so a detail without charge codes
    // creates no charge.
    if (!generated)
      s.Run(SvRecordClear, charge).Then([&] { return SvRecordInitEx(charge.view(), 0); });
    generated = true;
    // Contract, project, category and resource are put before the charge code and the billing
    // fields, going from the job down to what is charged to it.
    s.Run(SvRecordClear, line)
        .Then([&] { return SvRecordInitEx(line.view(), 0); })
        .PutText(line, 5, rows.Raw("CONTRACT"), true)
        .PutText(line, 4, rows.Raw("FMTCONTNO"), true)
        .PutText(line, 6, rows.Raw("PROJECT"), true)
        .PutText(line, 7, rows.Raw("CATEGORY"), true)
        .PutText(line, 8, rows.Raw("RESOURCE"), true)
        .PutText(line, 9, rows.Raw("CHARGECODE"), true)
        .PutI16(line, 16, rows.I16("BILLTYPE"), true)
        .PutText(line, 15, rows.Raw("COMMENTS"), true)
        .PutI16(line, doc::kCommand, 10);
    // A zero billing amount is not put, which leaves the amount the line view holds for itself.
    if (!rows.Dec("BILLAMT").IsZero()) s.PutDec(line, 17, rows.Dec("BILLAMT"), true);
    // The optional fields are written while the new line is current, before its insert.
    s.Then([&] { return OptionalFields(in, d, kChargeLine); }).Run(SvInsert, line);
  }
  if (IsError(s.status())) return ChargesFailed(in, s.status());
  // No qualifying row means no document, and that is a success.
  if (!generated) return 0;
  // The header's own fields are filled in once all lines are in, and its insert completes the
  // charge. Year and period come from the entry header, so the charge falls in the entry's fiscal
  // period.
  s.PutDay(charge, doc::kDate, h.Day("DATE"))
      .PutText(charge, doc::kYear, h.Raw("FISCYR"))
      .PutI16(charge, doc::kPeriod, PeriodOf(h))
      .PutText(charge, doc::kReference, reference)
      .PutText(charge, doc::kDescription, description)
      .PutI16(charge, 11, 10)
      .PutI16(charge, 12, 0)
      .PutI16(charge, 13, 1)
      .PutI16(charge, doc::kCommand, 0)
      .Then([&] { return OptionalFields(in, d, kChargeHeader); })
      .Run(SvInsert, charge);
  if (IsError(s.status())) return ChargesFailed(in, s.status());
  return DocumentDone(in, charge, kCharges);
}

Status CostsFailed(Instance& in, Status s) {
  Diagnostics(in, "XApiPJCPostQMCosts", s);
  return kFailed;
}

// XApiPJCPostQMCosts: the rows without a charge code as one cost document.
Status Costs(Instance& in, const ViewRecord& h, const ViewRecord& d, const std::string& description,
             const std::string& reference) {
  // Works as Charges does on the rows it leaves over, with a stricter test on each line: any
  // nonzero status from the optional fields or the insert refuses the document.
  const ViewRecord cost = SubviewRecord(in, kPM0420), line = SubviewRecord(in, kPM0422);
  if (!cost.open() || !line.open()) return CostsFailed(in, vs::kSubviewLoad);
  ViewRecord rows;
  if (const Status s = DetailRows(in, d, &rows); IsError(s)) return CostsFailed(in, s);
  Chain s;
  bool generated = false;
  while (!IsError(s.status()) && !IsError(SvFetch(rows.view()))) {
    if (!host::core::TrimmedTrailingBlanksAndNuls(rows.Raw("CHARGECODE")).empty()) continue;
    // Generated once, with the first cost row. The unique number is set to 0 after the clear and
    // before the new document is generated.
    if (!generated)
      s.Run(SvRecordClear, cost).PutI32(cost, doc::kUnique, 0).Then([&] {
        return SvRecordInitEx(cost.view(), 0);
      });
    generated = true;
    // Quantity and home-currency cost change sign on the way to job costing: 3 units costing
    // 120.00 go in as -3 and -120.00.
    s.Run(SvRecordClear, line)
        .Run(SvInit, line)
        .Then([&] { return SvRecordInitEx(line.view(), 0); })
        .PutText(line, 6, rows.Raw("CONTRACT"), true)
        .PutText(line, 5, rows.Raw("FMTCONTNO"), true)
        .PutText(line, 7, rows.Raw("PROJECT"), true)
        .PutText(line, 8, rows.Raw("CATEGORY"), true)
        .PutText(line, 9, rows.Raw("RESOURCE"), true)
        .PutDec(line, 13, rows.Dec("QUANTITY").Negate(), true)
        .PutI16(line, 37, rows.I16("BILLTYPE"), true)
        .PutText(line, 41, h.Raw("BT2GLCURSR"), true)
        .PutDec(line, 19, rows.Dec("EXTCOSTHM").Negate(), true);
    // The billing amount is put for billing type 2 alone and, unlike the cost, keeps its sign.
    if (rows.I16("BILLTYPE") == 2) s.PutDec(line, 38, rows.Dec("BILLAMTHM"), true);
    s.PutText(line, 33, rows.Raw("TRACCTID"))
        .PutText(line, 36, rows.Raw("WPACCTID"))
        .PutText(line, 32, rows.Raw("COMMENTS"))
        .PutText(line, 12, description);
    // Leaves before the optional fields, so nothing more is written for a line whose own fields
    // were refused.
    if (IsError(s.status())) break;
    // Here a warning of the optional fields or the insert fails too.
    Status w = OptionalFields(in, d, kCostLine);
    // The line is inserted only when its optional fields gave exactly 0.
    if (w == 0) w = SvInsert(line.view());
    // A warning is replaced by 1000, since the chain would not count it as an error and the loop
    // would go on to the next row.
    if (w != 0) s.Then([&] { return IsError(w) ? w : kFailed; });
  }
  if (IsError(s.status())) return CostsFailed(in, s.status());
  if (!generated) return 0;
  // The header takes the entry's description, while each line above took the description chosen
  // for the detail.
  s.PutText(cost, doc::kReference, reference, true)
      .PutDay(cost, doc::kDate, h.Day("DATE"), true)
      .PutText(cost, doc::kYear, h.Raw("FISCYR"), true)
      .PutI16(cost, doc::kPeriod, PeriodOf(h), true)
      .PutText(cost, doc::kReference, reference, true)
      .PutText(cost, doc::kDescription, h.Raw("TEXTDESC"), true)
      .PutI16(cost, 19, 10, true)
      .PutI16(cost, 20, 0, true)
      .PutI16(cost, 21, 1, true)
      .PutI16(cost, doc::kCommand, 0, true)
      .Then([&] { return OptionalFields(in, d, kCostHeader); })
      .Run(SvInsert, cost);
  if (IsError(s.status())) return CostsFailed(in, s.status());
  return DocumentDone(in, cost, kCosts);
}

}  // namespace

// Creates up to two documents for a detail: one charge for its rows with a charge code and one
// cost document for the others. Cheque runs create neither.
Status JobCostDocumentsPost(Instance& in, const ViewRecord& h, const ViewRecord& d) {
  if (RunStateOf(in).post_type == kCheques) return 0;
  const BatchRun& b = BatchRunOf(in);
  // Leading blanks are removed before the reference is brought to its fixed size, so "  CHQ12"
  // starts at C. An all-blank reference becomes an empty one instead of an invalid substring
  // position.
  const auto first = b.entry_ref.find_first_not_of(' ');
  const std::string reference = host::core::Fixed(
      first == std::string::npos ? std::string() : b.entry_ref.substr(first), kReferenceSize);
  // The detail's own text comes first; a blank one falls back to the entry's. Trailing blanks and
  // NULs go before the result is brought to 60 characters.
  std::string description = d.Text("TEXTDESC");
  if (host::core::TrimmedTrailingBlanksAndNuls(description).empty()) description = h.Text("TEXTDESC");
  description = host::core::Fixed(host::core::TrimmedTrailingBlanksAndNuls(description), 60);
  // Charges are written before costs, and a refused charge means no cost document is attempted. A
  // failure in the costs can therefore leave a charge already inserted, which the caller has to
  // deal with.
  if (IsError(Charges(in, h, d, description, reference))) return kFailed;
  if (IsError(Costs(in, h, d, description, reference))) return kFailed;
  return 0;
}

}  // namespace qm::posting
