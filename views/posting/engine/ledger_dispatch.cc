// QM0095 posting: the dispatch of the ledger documents, the ledger batches
// they go into, the totals check before the commit and the posting of the
// created batches after it (ledger_dispatch.h).
#include "ledger_dispatch.h"

#include <cstring>

#include "batch_posting.h"
#include "diagnostics.h"
#include "framework/message_posting.h"
#include "framework/messages.h"
#include "framework/standalone_slots.h"
#include "views/glentries/shared/gl_transfer.h"
#include "views/glentries/shared/gl_values.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "job_cost.h"
#include "modules/ap_layout.h"
#include "modules/ar_layout.h"
#include "opening.h"
#include "run_steps.h"

namespace qm::posting {

using namespace framework;
using host::core::Date;
using host::core::Decimal;

namespace {

constexpr Status kFailed = 1000;
constexpr std::int32_t kDefaultDescription = 37977, kDocumentRefused = 38018,
                       kSetUpFailed = 38023, kNoDocuments = 38048, kPostFailed = 38049,
                       kTooManyKeys = 38050, kCheckFailed = 38032;
constexpr std::int16_t kReadyToPost = 7;
// The first two are compared with the header's ENTRYTYPE, the third with the detail's ALLOCMODE,
// so the three are not one series of values.
constexpr std::int16_t kApEntry = 1, kArEntry = 2, kApplyDocument = 3;

// The ledger batch views, named by their layouts.
// apbta::kModeTotalsHeld: the documents add to the batch's record and the
// run writes the batch (the same mode in AR0041).
namespace apbta = ::host::modules::AP0030;
namespace arbta = ::host::modules::AR0041;
namespace arrfb {
namespace layout = ::host::modules::AR0140;
constexpr std::int32_t kNumber = layout::CNTBTCH, kDate = layout::DATEBTCH,
                       kDescription = layout::BATCHDESC, kSwitch4 = layout::BATCHTYPE,
                       kStatus = layout::BATCHSTAT, kSessionDate = layout::DATESESS,
                       kSource = layout::SRCEAPPL;
}  // namespace arrfb

// Leading blanks go before the width is applied, so "  1042" keeps its digits at the front of the
// field. A text of blanks alone has no first character to start from; it is taken as empty,
// because substr at npos would throw.
std::string LeftAligned(std::string_view text, std::size_t width) {
  const auto first = text.find_first_not_of(' ');
  return host::core::Fixed(
      first == std::string_view::npos ? std::string_view{} : text.substr(first), width);
}

// A batch number as the run keeps it: the number as text (7 at most).
std::string NumberText(const Decimal& n) {
  // The unscaled value is the number without its decimal point, so the decimals have to go first:
  // 42.000 would otherwise read as 42000 rather than 42.
  Decimal whole;
  n.Round(0, &whole);
  return std::to_string(static_cast<long long>(whole.unscaled()));
}

// Turns the kept text back into a number. A blank text, meaning no batch yet, gives 0, and
// CheckPostedTotals passes over rows numbered 0.
long long NumberOf(std::string_view text) {
  const std::string t = host::core::TrimmedTrailingBlanksAndNuls(text);
  return t.empty() ? 0 : std::atoll(t.c_str());
}

}  // namespace

// The block name is the prefix of both field names: "BK2GL" compares BK2GLCURSR with BK2GLCURHM.
bool ForeignBlock(const ViewRecord& h, std::string_view block) {
  const std::string b(block);
  return h.Text(b + "CURSR") != h.Text(b + "CURHM");
}

// The values are placed by position, in the order Currencies declares its members. All six are
// strings, so a changed order would still compile and mix up the currencies.
Currencies CurrenciesOf(const ViewRecord& h) {
  return {h.Text("BK2GLCURSR"), h.Text("BK2GLCURHM"), h.Text("BT2GLCURSR"),
          h.Text("BT2GLCURHM"), h.Text("MS2GLCURSR"), h.Text("MS2GLCURHM")};
}

ViewRecord LedgerReader(Instance& in, int slot) {
  // The instance is tested again after the open, because an open that answers no error may still
  // leave the slot without a view. A failure is not remembered: the next call tries again and
  // posts its diagnostic again. Callers test open() on the record they get.
  if (SubviewPair(in, slot).instance == 0) {
    const Status s = standalone::SubviewEnsureOpen(in, slot);
    if (IsError(s) || SubviewPair(in, slot).instance == 0) {
      Diagnostics(in, SlotCaption(slot), IsError(s) ? s : vs::kSubviewLoad);
      return ViewRecord();
    }
  }
  return SubviewRecord(in, slot);
}

bool BatchAdjustmentsHeld(Instance& in) {
  const BatchRun& b = BatchRunOf(in);
  LedgerRun& l = BatchRunOf(in).ledgers;
  // The answer is kept under the batch id and looked for again when the id changes. An answer of
  // held that came from a failed look is kept in the same way, so the documents of that batch go
  // on browsing for themselves.
  if (l.adjustments_batch != b.batch_id) {
    const ViewRecord ad = LedgerReader(in, kLedgerAdjustments);
    const std::string filter = "BATCHID = " + host::db::FilterQuote(b.batch_id);
    // A reader that cannot look answers held: the documents browse theirs.
    l.batch_adjustments = !ad.open() || IsError(SvBrowse(ad.view(), filter.c_str(), 1)) ||
                          !IsError(SvFetch(ad.view()));
    l.adjustments_batch = b.batch_id;
  }
  return l.batch_adjustments;
}

Status ledger_documents::Failed(Instance& in, std::string_view what, Status s) {
  // The caller's status is kept as it is, even when it is no error, while the diagnostic then
  // shows kFailed. SubledgerDocumentDispatch puts the kept status into its refusal message, so a
  // writer should report through here before it answers kFailed.
  BatchRunOf(in).ledgers.last_status = s;
  Diagnostics(in, what, IsError(s) ? s : kFailed);
  return kFailed;
}

std::string ledger_documents::BankChoiceText(Instance& in, std::string_view choice_field,
                                             std::string_view ledger) {
  BatchRun& b = BatchRunOf(in);
  const ViewRecord bank = SubviewRecord(in, kBank);
  // The source points at the batch run's own ledger entry and detail, so the text is composed from
  // what they hold at the time of the call.
  glentries::GLTextSource source{&b.gl_entry, &b.gl_detail, b.bank.code,
                                 RunStateOf(in).options.npstseqn};
  return glentries::GLTextCompose(bank.I16(choice_field), false, 60, ledger, source);
}

bool ledger_documents::JobCostLinesNeeded(Instance& in, const ViewRecord& sd) {
  return JobCostActive(in) && sd.I16("SWJOB") == 1;
}

void ledger_documents::Close(Instance& in, Chain& s, const ViewRecord& document,
                             const ClosingFields& f) {
  // The document is verified while the marker is still in its match text; blanking comes after. A
  // match text that is no longer the marker was filled by someone else and stays.
  s.Run(SvVerify, document);
  if (document.Text(f.match) == kMarker) s.PutText(document, f.match, std::string(22, ' '), true);
  const BatchRun& b = BatchRunOf(in);
  Decimal link;
  // The link is composed as text from npstseqn, the batch id and the entry number, and becomes a
  // decimal because the ledger field is put as one.
  Decimal::Parse(
      glentries::GLTDrillDownLink(RunStateOf(in).options.npstseqn, b.batch_id, b.entry_no), &link);
  s.PutText(document, f.source, "QM")
      .PutI16(document, f.drill_type, 1)
      .PutDec(document, f.drill_link, link);
}

Status LedgerAdjustmentLines(Instance& in, const ViewRecord& sd, int slot, std::int32_t message,
                             std::string_view diagnostic) {
  // Without adjustment rows in the batch the document costs no browse and the answer is 0, as it
  // is for a document that has no lines of its own.
  if (!BatchAdjustmentsHeld(in)) return 0;
  // Sequence, amount and account of an adjustment line, alike in both ledgers.
  constexpr std::int32_t kSequence = 5, kAmount = 7, kAccount = 9;
  BatchRun& b = BatchRunOf(in);
  const ViewRecord ad = LedgerReader(in, kLedgerAdjustments);
  const ViewRecord adj = SubviewRecord(in, slot);
  // Document and payment number together pick the rows, so two payments of one document within the
  // entry each get their own adjustment lines.
  const std::string filter = EntryFilter(b) + " AND DOCNUMBER = " +
                             host::db::FilterQuote(sd.Raw("DOCNUMBER")) +
                             " AND PAYNUMBER = " + std::to_string(sd.I32("PAYNUMBER"));
  Chain s;
  s.Then([&] { return ad.open() ? SvBrowse(ad.view(), filter.c_str(), 1) : vs::kSubviewLoad; });
  bool first = true;
  while (!IsError(s.status()) && !IsError(SvFetch(ad.view()))) {
    // The line view is started once per document, at its first adjustment row. A document without
    // such rows leaves the view untouched, and later rows are inserted after the first without
    // starting over.
    if (first) s.PutI32(adj, kSequence, 0).Run(SvInit, adj);
    first = false;
    s.Run(SvRecordClear, adj)
        .Then([&] { return SvRecordInitEx(adj.view(), 0); })
        .PutText(adj, kAccount, ad.Raw("ACCTID"))
        .PutDec(adj, kAmount, ad.Dec("DISTAMOUNT"))
        .Run(SvInsert, adj);
  }
  // The fetch that ends the loop is not part of the chain, so running out of rows is no failure.
  // What the chain holds here is an error of the browse or of a line's write.
  if (!IsError(s.status())) return 0;
  b.ledgers.last_status = s.status();
  Diagnostics(in, diagnostic, s.status());
  ErrPost(in, message, MessageArg::Text(host::core::TrimmedTrailingBlanksAndNuls(b.ledgers.current_batch)),
          MessageArg::Text(StatusText(s.status())));
  return 1000;
}

// Copies the entry's optional fields to one ledger document. A field must pass two setups, the
// general one with its switch for this ledger and the ledger's own at the target's location; one
// that passes neither or just one is skipped without an error. A failed write of an accepted field
// ends the copy and is answered to the caller.
Status LedgerOptionalFields(Instance& in, const LedgerFieldTarget& t) {
  BatchRun& b = BatchRunOf(in);
  const ViewRecord values = LedgerReader(in, kLedgerHeaderValues);
  const ViewRecord setup = SubviewRecord(in, kOptFieldSetup);
  const ViewRecord ledger_setup = SubviewRecord(in, t.ledger_setup);
  const ViewRecord opt = SubviewRecord(in, t.target);
  if (!values.open()) return vs::kSubviewLoad;
  // This set belongs to the run state and not to the batch run, so what one document learned about
  // a field spares the later documents the setup reads.
  std::set<std::string, std::less<>>& left_out = RunStateOf(in).ledger_fields_left_out;
  if (LedgerFieldsAllLeftOut(in, t.ledger, t.location)) return 0;
  Status s = SvBrowse(values.view(), EntryFilter(b).c_str(), 1);
  while (!IsError(s) && !IsError(SvFetch(values.view()))) {
    const std::string field = values.Raw("OPTFIELD");
    const std::string key = LedgerFieldKey(t.ledger, t.location, field);
    if (left_out.contains(key)) continue;
    // The order matters: each read needs the key fields put just before it, and the switch can be
    // tested once the setup row is read. Location 0 is used for the general setup, the target's
    // location for the ledger's. A failed step counts as not taken, and the key is remembered for
    // the rest of the run.
    if (IsError(SvInit(setup.view())) || IsError(setup.PutI16("LOCATION", 0)) ||
        IsError(setup.PutText("OPTFIELD", field)) || IsError(SvRead(setup.view())) ||
        setup.I16(t.setup_switch) == 0 || IsError(SvInit(ledger_setup.view())) ||
        IsError(ledger_setup.PutI16(1, t.location)) || IsError(ledger_setup.PutText(2, field)) ||
        IsError(SvRead(ledger_setup.view()))) {
      left_out.insert(key);
      continue;
    }
    if (IsError(SvRecordInitEx(opt.view(), 0))) continue;
    Chain w;
    w.PutText(opt, t.first, field);
    // The read decides between update and insert. When it finds no row, the field name is put
    // again before the value and type, so that the insert has its key whatever the read left in
    // the record.
    const bool present = !IsError(w.status()) && !IsError(SvRead(opt.view()));
    if (!present) w.PutText(opt, t.first, field);
    w.PutText(opt, t.first + 1, values.Raw("VALUE"))
        .PutI16(opt, t.first + 2, values.I16("TYPE"))
        .Then([&] { return present ? SvUpdate(opt.view()) : SvInsert(opt.view()); });
    if (IsError(w.status())) {
      Diagnostics(in, t.diagnostic, w.status());
      return w.status();
    }
  }
  return 0;
}

// ---- The batch of an entry ----

void LedgerBatchGet(Instance& in, const ViewRecord& h, const ViewRecord& d) {
  const RunState& st = RunStateOf(in);
  BatchRun& b = BatchRunOf(in);
  LedgerRun& l = b.ledgers;
  const std::int16_t type = h.I16("ENTRYTYPE");
  // For cheque posting and other entry types the key and batch number of the previous entry stay
  // as they were; SubledgerDocumentDispatch leaves on the same test and does not use them.
  if (st.post_type == kCheques || (type != kApEntry && type != kArEntry)) return;
  // The kind separates refunds from receipts, since a refund goes into a batch of another view.
  // The sign of the detail passed in decides: -25.00 on a receipt entry gives "CHK", 25.00 gives
  // "AR ".
  std::string key = type == kApEntry ? "AP " : d.Dec("DTLAMOUNT").Sign() < 0 ? "CHK" : "AR ";
  key += host::core::Fixed(b.bank.code, kBankCodeSize);
  // Payments are split by currency, the bank's when the bank is foreign and the entry's otherwise:
  // a home-currency bank paying in USD and in EUR gets two batches. Receipts put three NULs here,
  // so a bank's receipts share one batch whatever their currency.
  if (type == kApEntry)
    key += host::core::Fixed(ForeignBlock(h, "BK2GL") ? h.Text("BK2GLCURSR") : h.Text("BT2GLCURSR"),
                             3);
  else
    key += std::string(3, '\0');
  // Seven blanks tell LedgerBatchSetUp to create a batch. It adds a key just when this search
  // found none, so a key stands in the list once.
  l.current_batch.assign(7, ' ');
  for (const auto& [k, number] : l.keys)
    if (k == key) l.current_batch = number;
  // Kept even when no batch was found: LedgerBatchSetUp files the new number under it.
  l.key = key;
}

void LedgerBatchRowAdd(Instance& in, CreatedBatch row) {
  // The table grows as the run needs: every created batch and document is
  // checked and posted, however many the run writes.
  BatchRunOf(in).ledgers.created.push_back(std::move(row));
}

namespace {

// The failure path of the batch set-up: the run fails.
Status SetUpFailed(Instance& in, Status s) {
  // The flag marks the whole run as failed, beyond the refusal of this entry. The message names
  // the ledger batch, which is blank when the failure came before a number was drawn.
  RunStateOf(in).run_failed = true;
  Diagnostics(in, "XApiPostGetBtchID", s);
  ErrPost(in, kSetUpFailed, MessageArg::Text(BatchRunOf(in).ledgers.current_batch),
          MessageArg::Text(StatusText(s)));
  return kFailed;
}

// The batch description: the dispatch's text, the default when blank, the
// entry's reference added for a batch that prints deposit slips.
std::string BatchDescription(Instance& in, const ViewRecord& c, std::string_view reference) {
  std::string text = host::core::TrimmedTrailingBlanksAndNuls(BatchRunOf(in).ledgers.description);
  if (text.empty()) {
    // The message is given 30 of the 31 bytes, so the last one stays NUL. Unused bytes are NUL too
    // and are trimmed with the trailing blanks.
    char buffer[31] = {};
    MessageFormat(in, kDefaultDescription, {}, {}, {}, buffer, 30);
    text = host::core::TrimmedTrailingBlanksAndNuls(std::string(buffer, 30));
  }
  const std::string ref = host::core::TrimmedTrailingBlanksAndNuls(reference);
  // "Deposit" with reference "1042" becomes "Deposit - 1042", and a text that already contains the
  // reference is left alone. A blank reference is found in every text, so no bare dash is added.
  if (c.I16("SWPRINTDEP") == 1 && text.find(ref) == std::string::npos)
    text += " - " + ref;
  return host::core::Fixed(text, 60);
}

// The currency block of a receipt or payment batch.
Status BatchCurrency(const ViewRecord& r, const ViewRecord& h, std::int32_t currency,
                     std::int32_t override_field, std::int32_t rate_date, std::int32_t rate_type,
                     std::int32_t rate_op, std::int32_t rate) {
  const std::string bk = h.Text("BK2GLCURSR"), bk_home = h.Text("BK2GLCURHM"),
                    bt = h.Text("BT2GLCURSR"), bt_home = h.Text("BT2GLCURHM");
  Chain s;
  // With home currency CAD, the entry's currency and rate are written for a USD entry on a USD
  // bank and for a USD entry on a CAD bank. A EUR or CAD entry on a USD bank, or a CAD entry on a
  // CAD bank, takes the other branch: the batch just gets the bank's currency if it has another,
  // and its rate fields are not touched.
  if ((bt == bk && bk != bk_home) || (bt != bt_home && bk == bk_home)) {
    s.PutText(r, currency, bt)
        .PutI16(r, override_field, 1)
        .PutDay(r, rate_date, h.Day("BT2GLDATE"))
        .PutText(r, rate_type, h.Text("BT2GLRTTYP"))
        .PutI16(r, rate_op, h.I16("BT2GLOP"))
        .PutDec(r, rate, h.Dec("BT2GLRATE"), true);
  } else if (r.Text(currency) != bk) {
    s.PutText(r, currency, bk);
  }
  return s.status();
}

}  // namespace

// Works in two steps: a blank current batch is first created and entered in the run's tables, then
// the batch, new or old, is read and its header filled for this entry. It relies on LedgerBatchGet
// for the key and on the dispatch for the refund flag and description.
Status LedgerBatchSetUp(Instance& in, const ViewRecord& h, const ViewRecord& d) {
  BatchRun& b = BatchRunOf(in);
  LedgerRun& l = b.ledgers;
  const bool ap = h.I16("ENTRYTYPE") == kApEntry;
  const ViewRecord batch = SubviewRecord(in, ap ? kAP0030 : l.refund ? kAR0140 : kAR0041);
  if (!batch.open()) return SetUpFailed(in, vs::kSubviewLoad);
  const char* type = ap ? "PY" : "CA";
  if (host::core::TrimmedTrailingBlanksAndNuls(l.current_batch).empty()) {
    // Tested before a number is drawn, so a key over the limit leaves no ledger batch behind.
    // Entries whose key is already held go on as before.
    if (l.keys.size() >= kLedgerKeyLimit) {
      ErrPost(in, kTooManyKeys);
      return SetUpFailed(in, kFailed);
    }
    Chain s;
    std::string kind;
    if (l.refund) {
      s.PutI32(batch, arrfb::kNumber, 0).Then([&] { return SvRecordInitEx(batch.view(), 0); });
      // The number is kept as soon as the view has given it, before the insert, so that a failure
      // of a later step can name the batch.
      if (!IsError(s.status())) l.current_batch = NumberText(batch.Dec(arrfb::kNumber));
      s.PutText(batch, arrfb::kSource, "QM").Run(SvInsert, batch);
      kind = "ARRF";
    } else {
      // The batch type is put before the number because both identify the batch. The batch number
      // 0 is replaced by the view during SvInit, and is read back from the record. The apbta field
      // numbers serve both ledgers here; where arbta is named, the receipt layout's own number is
      // used.
      s.PutText(batch, apbta::PAYMTYPE, type, true)
          .PutI32(batch, apbta::CNTBTCH, 0)
          .Run(SvInit, batch);
      if (!IsError(s.status())) l.current_batch = NumberText(batch.Dec(apbta::CNTBTCH));
      s.PutText(batch, ap ? apbta::SRCEAPPL : arbta::SRCEAPPL, "QM");
      kind = ap ? "PY  " : "CA  ";
    }
    if (IsError(s.status())) return SetUpFailed(in, s.status());
    // Row and key are added together once the batch exists: the row collects the totals, the key
    // lets later entries find the batch.
    LedgerBatchRowAdd(in, {.kind = kind, .number = NumberOf(l.current_batch)});
    l.keys.emplace_back(l.key, l.current_batch);
  }
  const Decimal number = Decimal::FromInt(NumberOf(l.current_batch));
  const ViewRecord c = SubviewRecord(in, kBatchControl);
  const std::string description = BatchDescription(in, c, b.entry_ref);
  Chain s;
  if (l.refund) {
    s.PutDec(batch, arrfb::kNumber, number, true);
    if (IsError(s.status())) return SetUpFailed(in, s.status());
    // A refund batch that cannot be read is left as it is and answered with 0, so the document
    // writer goes on and meets the state of the batch itself.
    if (IsError(SvRead(batch.view()))) return 0;
    s.PutDay(batch, arrfb::kDate, h.Day("DATE"), true)
        .PutText(batch, arrfb::kDescription, description, true)
        .PutI16(batch, arrfb::kSwitch4, 1, true)
        .PutI16(batch, arrfb::kStatus, 1, true)
        .PutText(batch, arrfb::kSource, "QM", true)
        .PutDay(batch, arrfb::kSessionDate, SessionDateOf(in), true);
  } else {
    s.PutDec(batch, apbta::CNTBTCH, number).PutText(batch, apbta::PAYMTYPE, type, true);
    if (IsError(s.status())) return SetUpFailed(in, s.status());
    // Read, the batch holds the totals its documents add for the run to
    // write once (LedgerBatchTotalsWrite); unread, the document's own read
    // of it fails as before.
    if (IsError(SvRead(batch.view()))) {
      // The view may still be in the totals-held mode of an earlier batch. Back in mode 0,
      // HeldTotalsAdd finds nothing held and adds nothing to the run's table.
      batch.Mode(0);
      return 0;
    }
    s.Mode(batch, apbta::kModeTotalsHeld);
    s.PutText(batch, apbta::BATCHDESC, description, true)
        .PutDay(batch, apbta::DATEBTCH, SessionDateOf(in), true)
        .PutText(batch, apbta::IDBANK, b.bank.code.substr(0, 8), ap)
        .PutText(batch, ap ? apbta::SRCEAPPL : arbta::SRCEAPPL, "QM");
    if (ap)
      s.Then([&] {
        return BatchCurrency(batch, h, apbta::CODECURN, apbta::SWRATEOVRD, apbta::RATEDATE,
                             apbta::RATETYPE, apbta::RATEOP, apbta::RATEEXCHHC);
      });
    else
      s.Then([&] {
        return BatchCurrency(batch, h, arbta::CODECURN, arbta::SWRATEOVRD, arbta::RATEDATE,
                             arbta::RATETYPE, arbta::RATEOP, arbta::RATEEXCHHC);
      });
  }
  // Set up as for an earlier entry, the batch is not written again (its
  // Update would rewrite it unchanged).
  s.Then([&] { return UpdateIfChanged(batch); });
  if (IsError(s.status())) return SetUpFailed(in, s.status());
  (void)d;
  return 0;
}

namespace {

// The receipt or payment batch of the run's table, by kind and number.
CreatedBatch* CreatedRow(LedgerRun& l, std::string_view kind, long long number) {
  // The number alone does not identify a row, because payments and receipts are numbered by
  // different views: both may have a batch 12. Kinds are four characters long, hence the
  // comparison by prefix.
  for (CreatedBatch& row : l.created)
    if (row.number == number && row.kind.starts_with(kind)) return &row;
  return nullptr;
}

// What the document just posted added to the batch's record (`count` and
// `total` before it) into the run's table, while the batch holds its totals.
void HeldTotalsAdd(Instance& in, const ViewRecord& batch, std::string_view kind,
                   std::int32_t count, const Decimal& total) {
  std::int16_t mode = 0;
  if (SvGet(batch.view(), kFieldMode, &mode, sizeof mode) != 0 ||
      mode != apbta::kModeTotalsHeld)
    return;
  LedgerRun& l = BatchRunOf(in).ledgers;
  CreatedBatch* row = CreatedRow(l, kind, NumberOf(l.current_batch));
  if (row == nullptr) return;
  Decimal added;
  // The difference is what the one document added. A batch at 3 documents and 500.00 before, and 4
  // and 620.00 after, adds 1 and 120.00 to the row.
  batch.Dec(apbta::AMTENTR).Sub(total, &added);
  row->held_count += batch.I32(apbta::CNTENTR) - count;
  row->held_amount = SumOf(row->held_amount, added);
}

}  // namespace

// Writes each batch's held additions in one update. It has to run before CheckPostedTotals, which
// reads the batches back and compares them with the run's own figures.
Status LedgerBatchTotalsWrite(Instance& in) {
  for (CreatedBatch& row : BatchRunOf(in).ledgers.created) {
    const bool receipts = row.kind.starts_with("CA");
    if ((!receipts && !row.kind.starts_with("PY")) ||
        (row.held_count == 0 && row.held_amount.IsZero()))
      continue;
    const ViewRecord batch = SubviewRecord(in, receipts ? kAR0041 : kAP0030);
    Chain s;
    // The batch is read anew and the held figures are added to what it stores. The arguments that
    // read the count and total are evaluated after SvRead, since C++17 orders the calls of a
    // chain; moved ahead of the read, they would take the figures of another batch.
    s.Then([&] { return batch.open() ? 0 : vs::kSubviewLoad; })
        .PutText(batch, apbta::PAYMTYPE, receipts ? "CA" : "PY")
        .PutDec(batch, apbta::CNTBTCH, Decimal::FromInt(row.number))
        .Run(SvRead, batch)
        .PutI32(batch, apbta::CNTENTR, batch.I32(apbta::CNTENTR) + row.held_count)
        .PutDec(batch, apbta::AMTENTR, SumOf(batch.Dec(apbta::AMTENTR), row.held_amount))
        .Run(SvUpdate, batch);
    if (IsError(s.status())) {
      Diagnostics(in, receipts ? "LedgerBatchTotalsWrite - Update ARBTA"
                               : "LedgerBatchTotalsWrite - Update APBTA",
                  s.status());
      return kFailed;
    }
    // Emptied after a good update, so a second call passes over the row instead of adding its
    // figures twice.
    row.held_count = 0;
    row.held_amount = Decimal();
  }
  return 0;
}

void LedgerBatchTotalAdd(Instance& in, std::string_view kind, const ViewRecord& h,
                         const ViewRecord& d) {
  LedgerRun& l = BatchRunOf(in).ledgers;
  Decimal amount;
  // Applying a document counts as a document but moves no money, so its amount stays zero.
  if (d.I16("ALLOCMODE") != kApplyDocument) {
    // A foreign bank's batch is totalled in bank currency, the amount and its five taxes;
    // otherwise the detail amount and its tax are taken.
    if (ForeignBlock(h, "BK2GL")) {
      amount = d.Dec("BKAMOUNT");
      for (int n = 1; n <= 5; ++n) amount = SumOf(amount, d.Dec("BKTAXAMT" + std::to_string(n)));
    } else {
      amount = SumOf(d.Dec("DTLAMOUNT"), d.Dec("TAXAMOUNT"));
    }
  }
  const long long number = NumberOf(l.current_batch);
  for (CreatedBatch& row : l.created) {
    if (row.number != number || !row.kind.starts_with(kind)) continue;
    // The sign is dropped after the sum, not per part: a refund of -100.00 with tax -13.00 adds
    // 113.00. This figure comes from the entry's detail, independently of the ledger's own total,
    // which is what gives CheckPostedTotals something to compare.
    row.amount = SumOf(row.amount, amount.Abs());
    ++row.count;
    return;
  }
}

// ---- The dispatch ----

Status SubledgerDocumentDispatch(Instance& in, const ViewRecord& h, const ViewRecord& d) {
  const RunState& st = RunStateOf(in);
  BatchRun& b = BatchRunOf(in);
  LedgerRun& l = b.ledgers;
  const std::int16_t type = h.I16("ENTRYTYPE");
  if (st.post_type == kCheques || (type != kApEntry && type != kArEntry)) return 0;
  const ViewRecord sd = LedgerReader(in, kLedgerSubDetails);
  if (!sd.open()) return kFailed;
  // The documents applied under this detail: a second allocating detail
  // of the entry has documents of its own.
  Status s = SvBrowse(sd.view(), DetailFilter(b, d.Raw("DETAILNO")).c_str(), 1);
  // The fetch also leaves the view standing at the first document, where the writers go on when
  // at_first_document is set.
  const bool documents = !IsError(s) && !IsError(SvFetch(sd.view()));
  if (!documents && type == kApEntry) {
    ErrPost(in, kNoDocuments);
    return kFailed;
  }
  // An entry without applied documents (Unapplied Cash) writes its journal
  // row from a blank document, not from the previous entry's last one.
  if (!documents) SvRecordClear(sd.view());
  const std::string reference = LeftAligned(b.entry_ref, kReferenceSize);
  std::string description = h.Text("TEXTDESC");
  if (host::core::TrimmedTrailingBlanksAndNuls(description).empty()) description = b.entry_desc;
  description = host::core::Fixed(description, 30);
  l.description = description;
  // Set before LedgerBatchSetUp, which chooses the batch view by it.
  l.refund = type == kArEntry && d.Dec("DTLAMOUNT").Sign() < 0;
  l.at_first_document = documents;
  // Cleared so that the refusal message below cannot carry the status of an earlier entry.
  l.last_status = 0;
  s = LedgerBatchSetUp(in, h, d);
  if (!IsError(s)) {
    const ViewRecord batch = SubviewRecord(in, type == kApEntry ? kAP0030 : kAR0041);
    // Taken after the set-up, which has read the batch, and before the writer changes it. For a
    // refund these come from the receipt view and go unused, as HeldTotalsAdd is not called.
    const std::int32_t count = batch.I32(apbta::CNTENTR);
    const Decimal total = batch.Dec(apbta::AMTENTR);
    if (type == kApEntry)
      s = ApPaymentPost(in, h, d, description, reference);
    else
      s = ArDocumentPost(in, h, d, description, reference);
    if (!IsError(s)) {
      if (!l.refund) HeldTotalsAdd(in, batch, type == kApEntry ? "PY" : "CA", count, total);
      return 0;
    }
  }
  // The journal rows the document still held go with it.
  if (SubviewPair(in, kPjSubDetail).instance != 0) SvCancel(SubviewPair(in, kPjSubDetail));
  ErrPost(in, kDocumentRefused, MessageArg::Text(StatusText(l.last_status)));
  return kFailed;
}

// ---- Before the commit: the totals check ----

Status CheckPostedTotals(Instance& in) {
  const RunState& st = RunStateOf(in);
  const SessionBlock& apps = SessionBlockOf(in);
  // The check needs both ledgers active; with one of them missing, nothing is compared.
  if (apps.app_ap == 0 || apps.app_ar == 0 || st.post_type == kCheques) return 0;
  const bool counts_only = apps.multicurrency == 1;
  bool differs = false;
  for (const CreatedBatch& row : BatchRunOf(in).ledgers.created) {
    if (row.number == 0) continue;
    if (row.kind == "ARRF" || row.kind.starts_with("PC") || row.kind.starts_with("PM")) continue;
    const bool receipts = row.kind.starts_with("CA"), payments = row.kind.starts_with("PY");
    const ViewRecord batch = SubviewRecord(in, receipts ? kAR0041 : kAP0030);
    Chain s;
    // A row of a kind not handled here fails the check instead of being passed over.
    if (!receipts && !payments) s.Then([&] { return vs::kGeneral; });
    s.Then([&] { return batch.open() ? 0 : vs::kSubviewLoad; })
        .PutText(batch, apbta::PAYMTYPE, receipts ? "CA" : "PY")
        .PutDec(batch, apbta::CNTBTCH, Decimal::FromInt(row.number))
        .Run(SvRead, batch);
    if (IsError(s.status())) {
      Diagnostics(in, "XApiCheckPostedTotals", s.status());
      ErrPost(in, kCheckFailed);
      return kFailed;
    }
    const std::string number = std::to_string(row.number);
    // The amount is compared when the counts agree, so a batch gets at most one message. A
    // difference does not end the loop: the remaining batches are still checked and reported,
    // whereas a batch that cannot be read ends it at once.
    if (batch.I32(apbta::CNTENTR) != row.count) {
      ErrPost(in, receipts ? 38028 : 38030, MessageArg::Text(number));
      differs = true;
    } else if (!counts_only && Compare(batch.Dec(apbta::AMTENTR), row.amount) != 0) {
      ErrPost(in, receipts ? 38029 : 38031, MessageArg::Text(number));
      differs = true;
    }
  }
  return differs ? kFailed : 0;
}

// ---- After the commit: the created batches posted ----

Status SubledgerBatchesPost(Instance& in) {
  const RunState& st = RunStateOf(in);
  const SessionBlock& apps = SessionBlockOf(in);
  const RunOptions& o = st.options;
  if (st.post_type == kCheques) return 0;
  if (o.autopostar == 0 && o.autopostap == 0 && o.autopostpm == 0) return 0;
  if (apps.app_ar == 0 && apps.app_ap == 0 && apps.app_pm == 0) return 0;
  std::vector<int> opened;
  Status s = 0;
  // The first failure stays in `s` and turns the later opens into no-ops. A slot is listed when it
  // is open, even if it was open before, and the listed slots are closed at the end.
  const auto open = [&](int slot) {
    if (!IsError(s)) s = standalone::SubviewEnsureOpen(in, slot);
    if (!IsError(s) && SubviewPair(in, slot).instance == 0) s = vs::kSubviewLoad;
    if (!IsError(s)) opened.push_back(slot);
  };
  if (apps.app_ap != 0) open(kAP0040);
  if (apps.app_ar != 0) {
    open(kAR0049);
    open(kAR0150);
  }
  if (apps.app_pm != 0) open(kPM0900);
  const bool ar = o.autopostar == 1 && apps.app_ar != 0, ap = o.autopostap == 1 && apps.app_ap != 0,
             pm = o.autopostpm == 1 && apps.app_pm != 0;
  for (const CreatedBatch& row : BatchRunOf(in).ledgers.created) {
    // The first batch that fails stops the posting of those after it; the ones already posted are
    // not undone here.
    if (IsError(s)) break;
    const Decimal number = Decimal::FromInt(row.number);
    // Each row starts a fresh chain. A row whose ledger is not to be posted adds no step, so its
    // status is no error and the loop goes on.
    Chain p;
    if ((row.kind.starts_with("CA") && ar) || (row.kind.starts_with("PY") && ap)) {
      const bool receipts = row.kind.starts_with("CA");
      const ViewRecord batch = SubviewRecord(in, receipts ? kAR0041 : kAP0030);
      const ViewRecord post = SubviewRecord(in, receipts ? kAR0049 : kAP0040);
      const char* type = receipts ? "CA" : "PY";
      // The batch is read and updated to ready before the posting view is started, since that view
      // works from the stored batch. The same number goes into both number fields, so the call
      // concerns this one batch.
      p.PutText(batch, apbta::PAYMTYPE, type, true)
          .PutDec(batch, apbta::CNTBTCH, number)
          .Run(SvRead, batch)
          .PutI16(batch, apbta::BATCHSTAT, kReadyToPost)
          .Run(SvUpdate, batch)
          .PutText(post, 1, type)
          .PutI16(post, 2, 0)
          .PutDec(post, 3, number)
          .PutDec(post, 4, number)
          .Run(SvProcess, post);
    } else if (row.kind == "ARRF" && ar) {
      const ViewRecord batch = SubviewRecord(in, kAR0140), post = SubviewRecord(in, kAR0150);
      p.PutDec(batch, arrfb::kNumber, number)
          .Run(SvRead, batch)
          .PutI16(batch, arrfb::kStatus, kReadyToPost)
          .Run(SvUpdate, batch)
          .PutI16(post, 1, 0)
          .PutDec(post, 2, number)
          .PutDec(post, 3, number)
          .Run(SvProcess, post);
    } else if (row.kind.starts_with("PM") && pm) {
      const ViewRecord post = SubviewRecord(in, kPM0900);
      p.Run(SvInit, post)
          .PutText(post, 3, row.document)
          .PutText(post, 4, row.document)
          .PutI16(post, 1, row.transaction)
          .PutI16(post, 5, 1)
          .PutI16(post, 6, 1)
          .Run(SvProcess, post);
    }
    s = p.status();
  }
  // Reached after a failure too, so the posting views do not stay open.
  for (int slot : opened) standalone::SubviewClose(in, slot);
  if (IsError(s)) {
    ErrPost(in, kPostFailed, MessageArg::Text(std::to_string(s)));
    Diagnostics(in, "XApiPostInACCPAC", s);
    return kFailed;
  }
  return 0;
}

}  // namespace qm::posting
