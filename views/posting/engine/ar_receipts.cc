// QM0095 posting: the A/R receipt (XApiPostAR) or refund (XApiPostARRefund)
// of an allocating detail of an A/R entry, with their lines, adjustment
// lines and optional fields (ledger_dispatch.h).
#include <cstdio>

#include "batch_posting.h"
#include "diagnostics.h"
#include "framework/message_posting.h"
#include "framework/meters.h"
#include "framework/routines.h"
#include "views/glentries/shared/gl_transfer.h"
#include "views/glentries/shared/gl_values.h"
#include "host/db/filter.h"
#include "host/services/company_data.h"
#include "host/services/currency_converter.h"
#include "host/services/session.h"
#include "job_cost.h"
#include "modules/ar_layout.h"

namespace qm::posting {

using namespace framework;

namespace {

using namespace ledger_documents;
// Message numbers: 38021 goes to LedgerAdjustmentLines for a receipt's adjustment lines, and 38023
// is posted for a refused refund with the batch number and the status text.
constexpr std::int32_t kAdjustmentsFailed = 38021, kRefundFailed = 38023;

// Receipt header (AR0042), applied line (AR0044), adjustment line (AR0045).
namespace tcr {
namespace layout = ::host::modules::AR0042;
constexpr std::int32_t kEntry = layout::CNTITEM, kCheque = layout::IDRMIT,
                       kCustomer = layout::IDCUST, kDate = layout::DATERMIT,
                       kDescription = layout::TEXTRMIT, kNote = layout::TXTRMITREF,
                       kAmount = layout::AMTRMIT, kBankAmount = layout::AMTRMITBC,
                       kCustomerRate = layout::RATEEXCHTC, kCustomerRateSet = layout::SWRATETC,
                       kBankRateType = layout::RATETYPEBC, kBankRate = layout::RATEEXCHBC,
                       kKind = layout::RMITTYPE, kDocType = layout::DOCTYPE,
                       kPrepayDocument = layout::IDINVCMTCH, kYear = layout::FISCYR,
                       kPeriod = layout::FISCPER, kPayor = layout::TEXTPAYOR,
                       kCustomerRateDate = layout::RATEDATETC,
                       kCustomerRateType = layout::RATETYPETC, kBankRateDate = layout::RATEDATEBC,
                       kAdjustment = layout::AMTADJENT, kHomeAmount = layout::AMTRMITHC,
                       kMatch = layout::IDMATCH, kBankRateOp = layout::RATEOPBC,
                       kCustomerRateOp = layout::RATEOPTC, kJob = layout::SWJOB,
                       kCommand = layout::PROCESSCMD, kSource = layout::SRCEAPPL,
                       kDrillApp = layout::DRILLAPP, kDrillType = layout::DRILSRCTY,
                       kDrillLink = layout::DRILDWNLK, kHomeAdjustment = layout::AMTADJHC,
                       kEnteredBy = layout::ENTEREDBY;
}  // namespace tcr
namespace tcp = ::host::modules::AR0044;
// Refund header (AR0141) and line (AR0142).
namespace rfh {
namespace layout = ::host::modules::AR0141;
constexpr std::int32_t kNumber = layout::CNTITEM, kDescription = layout::TEXTDESC,
                       kYear = layout::FISCYR, kPeriod = layout::FISCPER,
                       kCustomer = layout::IDCUST, kReference = layout::IDREF,
                       kAmount = layout::AMTRFND, kCurrency = layout::CODECURNTC,
                       kRateType = layout::RATETYPETC, kRateDate = layout::RATEDATETC,
                       kRate = layout::RATEEXCHTC, kRateOp = layout::RATEOPTC,
                       kRateSet = layout::SWRATETC, kDate = layout::DATERFND,
                       kBusinessDate = layout::DATEBUS, kSource = layout::SRCEAPPL,
                       kMulticurrency = layout::SWMULTICUR, kBank = layout::IDBANK,
                       kCheque = layout::IDCHECK, kBankCurrency = layout::CODECURNBC,
                       kBankRateType = layout::RATETYPEBC, kBankRateDate = layout::RATEDATEBC,
                       kBankRate = layout::RATEEXCHBC, kBankRateOp = layout::RATEOPBC,
                       kBankRateSet = layout::SWRATEBC, kHomeAmount = layout::AMTRFNDHC,
                       kCommand = layout::PROCESSCMD;
}  // namespace rfh
namespace rfd {
namespace layout = ::host::modules::AR0142;
constexpr std::int32_t kDocument = layout::IDINVC, kPayment = layout::CNTPAYM,
                       kTransType = layout::TRANSTYPE, kAmount = layout::AMTRFND,
                       kJob = layout::SWJOB, kDocDate = layout::DATEDOC,
                       kCustomer = layout::IDCUST, kCommand = layout::PROCESSCMD;
}  // namespace rfd

// Joins a rate block's prefix to a field suffix, so "MS2GL" and "CURSR" read MS2GLCURSR. The same
// code can then serve whichever rate block the currencies select.
std::string Text(const ViewRecord& r, std::string_view block, std::string_view field) {
  return r.Text(std::string(block) + std::string(field));
}

// The receipt's rates: the customer's rate block when the customer's
// currency is foreign, and the bank's (ReceiptPost puts them after the
// receipt's date, texts and period).
Status ReceiptRates(const ViewRecord& r, const ViewRecord& h, const Currencies& c) {
  Chain s;
  // With all four currencies equal there is nothing to convert, so no rate field is put and the
  // receipt keeps what its earlier steps left there.
  if (c.entry == c.customer && c.entry == c.bank && c.entry == c.entry_home) return 0;
  // The rate switch is put first and again after the rate, so it ends at 1 whatever the puts
  // between do to it. Only the date is put under kModeAny; the mode goes back to 0 before the
  // type, operation and rate.
  if (c.CustomerForeign())
    s.PutI16(r, tcr::kCustomerRateSet, 1, true)
        .Mode(r, kModeAny)
        .PutDay(r, tcr::kCustomerRateDate, h.Day("MS2GLDATE"), true)
        .Mode(r, 0)
        .PutText(r, tcr::kCustomerRateType, h.Text("MS2GLRTTYP"), true)
        .PutI16(r, tcr::kCustomerRateOp, h.I16("MS2GLOP"), true)
        .PutDec(r, tcr::kCustomerRate, h.Dec("MS2GLRATE"), true)
        .PutI16(r, tcr::kCustomerRateSet, 1, true);
  // The bank's rate comes from the BT2GL block when the entry's currency differs from the
  // customer's or the bank is not foreign. The other branch, with entry and customer alike and a
  // foreign bank, reads BK2GL instead. An entry in EUR for a USD customer takes BT2GL; entry and
  // customer in USD with a foreign EUR bank take BK2GL.
  if (c.entry != c.customer || !c.BankForeign()) {
    const bool foreign = c.EntryForeign() || c.BankForeign();
    if (foreign) s.Mode(r, kModeAny);
    s.PutDay(r, tcr::kBankRateDate, h.Day("BT2GLDATE"), true);
    if (foreign) s.Mode(r, 0);
    s.PutText(r, tcr::kBankRateType, h.Text("BT2GLRTTYP"), true)
        .PutI16(r, tcr::kBankRateOp, h.I16("BT2GLOP"), true)
        .PutDec(r, tcr::kBankRate, h.Dec("BT2GLRATE"), true);
  } else {
    // The homes compared with the homes: compared with the source
    // currencies the customer's date could never be taken here.
    const bool bank_date = c.bank != c.customer || c.bank != c.entry ||
                           c.bank_home != c.entry_home || c.bank_home != c.customer_home;
    // The customer's date is taken only when bank, customer and entry share one currency and the
    // three homes agree. Even then the type, operation and rate come from BK2GL; just the date
    // changes its source.
    s.Mode(r, kModeAny)
        .PutDay(r, tcr::kBankRateDate, h.Day(bank_date ? "BK2GLDATE" : "MS2GLDATE"), true)
        .Mode(r, 0)
        .PutText(r, tcr::kBankRateType, h.Text("BK2GLRTTYP"), true)
        .PutI16(r, tcr::kBankRateOp, h.I16("BK2GLOP"), true)
        .PutDec(r, tcr::kBankRate, h.Dec("BK2GLRATE"), true);
  }
  return s.status();
}

// The receipt's amount: the detail's bank, entry or miscellaneous amount,
// chosen by the bank's, the entry's and the customer's currencies.
Decimal ReceiptAmount(const ViewRecord& d, const Currencies& c) {
  // The order of these tests matters, as each relies on the ones before it having failed. Past the
  // second test the bank is foreign, and past the fourth exactly one of entry and customer is.
  // With home USD and bank EUR, an entry in EUR for a USD customer gives DTLAMOUNT, while an entry
  // in USD for a EUR customer falls through to MISCAMOUNT.
  if (!c.BankForeign() && !c.EntryForeign()) return d.Dec("BKAMOUNT");
  if (!c.BankForeign()) return d.Dec("DTLAMOUNT");
  if (c.EntryForeign() && c.CustomerForeign()) return d.Dec("BKAMOUNT");
  if (!c.EntryForeign() && !c.CustomerForeign()) return d.Dec("BKAMOUNT");
  if (c.bank == c.entry && c.customer != c.entry) return d.Dec("DTLAMOUNT");
  return d.Dec("MISCAMOUNT");
}

// Builds the receipt around a header record that is filled first but inserted last: lines,
// adjustments, job cost lines and optional fields are written in between. It reads the sub-detail
// view where the caller's browse left it and does not browse again, so that position must be on
// the detail's first document. The run's ledger batch and entry numbers are set only after
// everything has succeeded.
Status ReceiptPost(Instance& in, const ViewRecord& h, const ViewRecord& d) {
  BatchRun& b = BatchRunOf(in);
  const ViewRecord r = SubviewRecord(in, kAR0042), line = SubviewRecord(in, kAR0044);
  const ViewRecord sd = LedgerReader(in, kLedgerSubDetails);
  if (!r.open() || !line.open() || !sd.open()) return Failed(in, "XApiPostAR", vs::kSubviewLoad);
  // ALLOCMODE steers the whole method: the receipt's kind, where its match and cheque number come
  // from, whether amounts are put, and which lines are written.
  const std::int16_t mode = d.I16("ALLOCMODE");
  const Currencies c = CurrenciesOf(h);
  const std::string customer = h.Raw("MISCCODE");

  // 1 and 2. A new receipt of its kind.
  Chain s;
  // The kind is ALLOCMODE plus one, so mode 1 gives RMITTYPE 2. Customer and kind must be in place
  // before SvProcess runs with command 0; the remaining header fields are put after it.
  s.Run(SvRecordClear, r)
      .Then([&] { return SvRecordInitEx(r.view(), 0); })
      .PutText(r, tcr::kSource, "QM", true)
      .PutText(r, tcr::kCustomer, customer, true)
      .PutI16(r, tcr::kKind, static_cast<std::int16_t>(mode + 1), true)
      .PutI16(r, tcr::kCommand, 0)
      .Run(SvProcess, r);
  // A prepayment's document type is the sub-detail's plus 2, so DOCTYPE 1 becomes 3. The line
  // written further down uses the same sum, and the two must stay in step.
  if (mode == kPrepay) {
    s.PutI16(r, tcr::kDocType, static_cast<std::int16_t>(sd.I16("DOCTYPE") + 2), true)
        .PutText(r, tcr::kMatch, kMarker, true)
        .PutText(r, tcr::kPrepayDocument, sd.Raw("DOCNUMBER"), true);
  } else if (mode == kApplyDocument) {
    // Here the match comes from the detail, the first 22 characters of RCPTDESC, where the other
    // modes put kMarker. The cheque number likewise comes from the detail and not from the entry
    // header.
    s.PutI16(r, tcr::kDocType, 1, true)
        .PutText(r, tcr::kMatch, d.Raw("RCPTDESC").substr(0, 22), true);
  } else {
    s.PutI16(r, tcr::kDocType, 1, true).PutText(r, tcr::kMatch, kMarker, true);
  }
  // 3. The cheque number, date, texts and period.
  s.PutText(r, tcr::kCheque,
            mode == kApplyDocument ? d.Raw("ACCTTAXUF").substr(0, 24) : h.Raw("CUSTCHQNO"), true);
  // The first try puts the date directly on the record, outside the chain, so its refusal does not
  // fail the receipt. The date is then put again without the last argument, and only that second
  // result counts.
  if (!IsError(s.status()) && IsError(r.PutDay(tcr::kDate, h.Day("DATE"), true)))
    s.PutDay(r, tcr::kDate, h.Day("DATE"));
  // Year and period are put under kModeAny, and the mode returns to 0 before the payor, so the
  // later fields are put under the normal mode.
  s.PutText(r, tcr::kDescription, BankChoiceText(in, "SENDARDESC", "AR"), true)
      .Mode(r, kModeAny)
      .PutText(r, tcr::kYear, h.Raw("FISCYR"), true)
      .PutText(r, tcr::kPeriod, h.Raw("PERIOD"), true)
      .Mode(r, 0)
      .PutText(r, tcr::kPayor, BankChoiceText(in, "SENDARPAY", "AR"), true)
      .PutText(r, tcr::kEnteredBy, h.Raw("ENTEREDBY"));
  // 4 and 5. Rates, the note naming the entry.
  s.Then([&] { return ReceiptRates(r, h, c); });
  // The buffer starts as NULs and the text is limited to 60 characters. All 60 are taken into the
  // string, and the trim then drops the unused tail.
  char note[kMessageFormatSize] = {};
  MessageFormat(in, 37979, b.batch_id, b.entry_no, {}, note, 60);
  s.PutText(r, tcr::kNote, host::core::TrimmedTrailingBlanksAndNuls(std::string(note, 60)), true);
  // 6. The amounts.
  if (mode != kApplyDocument) {
    // An applied document gets no amounts here. For the rest, take home USD, entry and customer in
    // USD and bank EUR: the amount is BKAMOUNT, and both conditions below also hold, so bank and
    // home amounts start as DTLAMOUNT. Step 11 compares those two again after the insert.
    s.PutDec(r, tcr::kAmount, ReceiptAmount(d, c), true);
    if (!c.EntryForeign() && c.entry != c.bank)
      s.PutDec(r, tcr::kBankAmount, d.Dec("DTLAMOUNT"), true);
    if (c.entry == c.customer && c.customer == c.bank_home && c.BankForeign())
      s.PutDec(r, tcr::kHomeAmount, d.Dec("DTLAMOUNT"));
  }
  if (IsError(s.status())) return Failed(in, "XApiPostAR", s.status());

  // 7. The lines.
  bool wrote_line = false;
  // Adds the journal detail for a line just inserted and remembers that the receipt has a line.
  // The adjustment total in step 8 is put only if this has run.
  const auto journal = [&]() {
    wrote_line = true;
    return PostJrnlSbDtlAdd(in);
  };
  if (mode == kSelect || mode == kApplyDocument) {
    // The loop below handles the current sub-detail before it fetches the next one. With no first
    // document it does not run at all, and the receipt goes on without lines.
    s.Then([&] { return SvOrder(line.view(), 0); });
    // The detail's documents from the first, where the dispatch's browse stands.
    for (bool more = b.ledgers.at_first_document; more && !IsError(s.status());
         more = !IsError(SvFetch(sd.view()))) {
      char meter[128];
      std::snprintf(meter, sizeof meter, "%s %s %s %s", b.batch_id.c_str(), b.entry_no.c_str(),
                    d.Raw("DETAILNO").c_str(), sd.Text("DOCNUMBER").c_str());
      MeterText(in, 37961, meter);
      s.Run(SvRecordClear, line).Then([&] { return SvRecordInitEx(line.view(), 0); });
      if (!IsError(s.status())) {
        // The fill lives in the run state and is used again for each line, so it must be reset
        // onto the cleared line record before any field is added.
        RecordFill& f = RunStateOf(in).fills.ledger_line;
        f.Reset(line);
        f.I16(tcp::DOCTYPE, 1, true);
        const std::string customer_of = sd.Raw("IDCUST");
        // A sub-detail may name its own customer. A blank one is not put, so it cannot overwrite
        // what the line already holds. When a customer is put, the document type is put once more
        // after it, so that it still ends at 1.
        if (!host::core::TrimmedTrailingBlanksAndNuls(customer_of).empty())
          f.Text(tcp::IDCUST, customer_of, true).I16(tcp::DOCTYPE, 1, true);
        f.Text(tcp::IDINVC, sd.Raw("DOCNUMBER"))
            .I16(tcp::CNTPAYM, sd.I16("PAYNUMBER"))
            .Dec(tcp::AMTPAYM, sd.Dec("APPLAMOUNT"), true)
            .Dec(tcp::AMTDISC, sd.Dec("DISCOUNT"))
            .Text(tcp::ADJREF, sd.Raw("ADJREF"), true)
            .Text(tcp::ADJDESC, sd.Raw("ADJDESC"), true);
        s.Then([&] { return f.Put(); });
      }
      // The status is checked before the adjustment and job cost lines, which are written outside
      // the chain and would otherwise run for a line that had already failed.
      if (IsError(s.status())) return Failed(in, "XApiPostAR", s.status());
      // Adjustment lines are for documents with SWJOB 0; for the others JobCostLinesNeeded
      // decides. Both kinds are written before their applied line is inserted, and the journal
      // detail is added only once that insert has succeeded.
      if (sd.I16("SWJOB") == 0 &&
          IsError(LedgerAdjustmentLines(in, sd, kAR0045, kAdjustmentsFailed, "XApiPostARadj")))
        return kFailed;
      if (JobCostLinesNeeded(in, sd) && IsError(ArAppliedJobCost(in, d, sd))) return kFailed;
      s.Run(SvInsert, line);
      if (IsError(s.status())) return Failed(in, "XApiPostAR", s.status());
      if (IsError(journal())) return kFailed;
    }
  } else if (mode == kPrepay) {
    // A prepayment has a single line, made from the sub-detail that is current on entry, so there
    // is no loop. Document and transaction type both take the header's DOCTYPE plus 2.
    const auto type = static_cast<std::int16_t>(sd.I16("DOCTYPE") + 2);
    s.Run(SvRecordClear, line)
        .Then([&] { return SvRecordInitEx(line.view(), 0); })
        .PutText(line, tcp::IDPPAYDOC, sd.Raw("DOCNUMBER"), true)
        .PutI16(line, tcp::DOCTYPE, type, true)
        .PutI16(line, tcp::TRANSTYPE, type, true)
        .PutDec(line, tcp::AMTPAYM, sd.Dec("APPLAMOUNT"), true);
    if (sd.I16("SWJOB") == 1) {
      // The header's job switch must be 1 before the job cost lines are written. It is put again
      // after the journals, together with the line's CNTJOBLINE.
      s.PutI16(r, tcr::kJob, 1);
      if (IsError(s.status())) return Failed(in, "XApiPostAR", s.status());
      if (JobCostLinesNeeded(in, sd) && IsError(ArJobCostLines(in, d, sd))) return kFailed;
    }
    s.Run(SvInsert, line);
    if (IsError(s.status())) return Failed(in, "XApiPostAR", s.status());
    if (IsError(journal())) return kFailed;
    // The rate dates are put again after the line. For a foreign bank with entry and customer
    // alike, BT2GLDATE now replaces the BK2GLDATE or MS2GLDATE that ReceiptRates put.
    if (c.entry != c.customer || c.entry != c.bank || c.entry != c.entry_home) {
      if (c.CustomerForeign()) s.PutDay(r, tcr::kCustomerRateDate, h.Day("MS2GLDATE"), true);
      if (c.entry == c.customer && c.BankForeign())
        s.PutDay(r, tcr::kBankRateDate, h.Day("BT2GLDATE"), true);
    }
  } else if (mode == kUnapplied) {
    // Unapplied money names no document: one line of transaction type 5 carries the whole
    // MISCAMOUNT, and the sub-details are not read.
    s.Run(SvRecordClear, line)
        .Then([&] { return SvRecordInitEx(line.view(), 0); })
        .PutI16(line, tcp::DOCTYPE, 1, true)
        .PutI16(line, tcp::TRANSTYPE, 5, true)
        .PutDec(line, tcp::AMTPAYM, d.Dec("MISCAMOUNT"), true)
        .Run(SvInsert, line);
    if (IsError(s.status())) return Failed(in, "XApiPostAR", s.status());
    if (IsError(journal())) return kFailed;
  }
  // The journals collected line by line are posted once, after the last line and before the
  // receipt header is inserted. A failure in either stops the receipt there.
  if (const Status j = PostJrnlSbDtlPost(in); IsError(j)) return Failed(in, "XApiPostAR", j);
  if (const Status j = JobCostJournalPost(in); IsError(j)) return Failed(in, "XApiPostAR", j);
  // 8 and 9.
  if (mode == kSelect && !c.EntryForeign() && c.entry != c.bank && wrote_line)
    s.PutDec(r, tcr::kAdjustment, SumOf(d.Dec("DTLAMOUNT"), d.Dec("TAXAMOUNT")), true);
  if (mode != kPrepay) {
    s.PutI16(r, tcr::kJob, 0);
  } else if (sd.I16("SWJOB") == 1) {
    // The prepayment line was inserted earlier and is still the current record, so SvUpdate
    // changes that line. Moving or clearing the line view before this point would update the wrong
    // record.
    s.PutI16(r, tcr::kJob, 1, true).PutI16(line, tcp::CNTJOBLINE, 1).Run(SvUpdate, line);
  }
  if (IsError(s.status())) return Failed(in, "XApiPostAR", s.status());
  // 10. Optional fields, then the receipt.
  if (const Status o = LedgerOptionalFields(
          in, {"AR", "SWAR", kAR0500, kAR0406, 4, 4, "XApiPostAROptionalFields - ARTCRO"});
      IsError(o))
    return Failed(in, "XApiPostAR", o);
  Close(in, s, r, {tcr::kMatch, tcr::kDrillApp, tcr::kDrillType, tcr::kDrillLink});
  // The header goes in only now, with its lines and optional fields in place. SvPost is then
  // called on the optional field view, not on the header's own, and only after the insert.
  s.Run(SvInsert, r)
      .Then([&] { return SvPost(SubviewRecord(in, kAR0406).view()); });
  // 11. A bank in a foreign currency, the customer's and the entry's one.
  if (c.bank_home == c.entry_home && c.entry_home == c.customer_home && c.BankForeign() &&
      c.entry == c.customer) {
    // The amounts are compared as they stand after the insert. Where the bank amount differs from
    // MISCAMOUNT, or the home amount from GLAMOUNT, the detail's figure replaces it, its
    // adjustment is set to zero, and the receipt is updated; a receipt that already agrees is left
    // alone.
    if (Compare(r.Dec(tcr::kBankAmount), d.Dec("MISCAMOUNT")) != 0)
      s.PutDec(r, tcr::kBankAmount, d.Dec("MISCAMOUNT").Abs())
          .PutDec(r, tcr::kAdjustment, Decimal())
          .Run(SvUpdate, r);
    if (Compare(r.Dec(tcr::kHomeAmount), d.Dec("GLAMOUNT")) != 0)
      s.PutDec(r, tcr::kHomeAmount, d.Dec("GLAMOUNT").Abs())
          .PutDec(r, tcr::kHomeAdjustment, Decimal())
          .Run(SvUpdate, r);
  }
  if (IsError(s.status())) return Failed(in, "XApiPostAR", s.status());
  // 12. The receipt's entry number for the transaction.
  b.ledger_batch = host::core::TrimmedTrailingBlanksAndNuls(b.ledgers.current_batch);
  // The entry number is read after insert and post, so a failed receipt leaves the run's previous
  // number untouched.
  b.ledger_entry = r.Text(tcr::kEntry);
  LedgerBatchTotalAdd(in, "CA", h, d);
  return 0;
}

}  // namespace

// Trims both ends, cuts the text to 51 characters and adds the nine of "(From QM)", so the result
// never exceeds 60. A blank text gives the suffix alone.
std::string RefundDescription(std::string_view composed) {
  std::string text = host::core::TrimmedTrailingBlanksAndNuls(composed);
  const auto first = text.find_first_not_of(' ');
  text = first == std::string::npos ? std::string() : text.substr(first);
  if (text.size() > 51) text.resize(51);
  return text + "(From QM)";
}

// Keeps the end of a long reference: "123456789012" gives "456789012" and "1234567890" gives
// "234567890". A trimmed reference of nine characters or fewer comes back unchanged, and a blank
// one comes back empty.
std::string RefundChequeDigits(std::string_view reference) {
  std::string r = host::core::TrimmedTrailingBlanksAndNuls(reference);
  const auto first = r.find_first_not_of(' ');
  r = first == std::string::npos ? std::string() : r.substr(first);
  if (r.size() <= 9) return r;
  // Right-aligned in twelve, the last nine.
  if (r.size() < 12) r = std::string(12 - r.size(), ' ') + r;
  return r.substr(r.size() - 9);
}

namespace {

// Fills the refund header, inserts one line per sub-detail, then puts the amounts and optional
// fields and inserts the header last. Unlike ReceiptPost it browses the sub-details itself, once
// to count them and once to write the lines, so it does not depend on the caller's position. Each
// failing exit goes through the refused lambda.
Status RefundPost(Instance& in, const ViewRecord& h, const ViewRecord& d,
                  std::string_view reference) {
  BatchRun& b = BatchRunOf(in);
  const ViewRecord f = SubviewRecord(in, kAR0141), line = SubviewRecord(in, kAR0142);
  const ViewRecord batch = SubviewRecord(in, kAR0140);
  const ViewRecord sd = LedgerReader(in, kLedgerSubDetails);
  // Records the failing step, then posts 38023 with the current batch and the status text. The
  // caller gets kFailed whatever the status was.
  const auto refused = [&](std::string_view what, Status s) {
    Failed(in, what, s);
    ErrPost(in, kRefundFailed,
            MessageArg::Text(host::core::TrimmedTrailingBlanksAndNuls(b.ledgers.current_batch)),
            MessageArg::Text(StatusText(s)));
    return kFailed;
  };
  if (!f.open() || !line.open() || !sd.open()) return refused("XApiPostARRefund ARRFH", vs::kSubviewLoad);
  const Currencies c = CurrenciesOf(h);
  const std::string customer = h.Raw("MISCCODE");
  // Names the header block that supplies the bank side's currency, date, type, rate and operation:
  // BT2GL when entry and customer differ in currency, otherwise the customer's own MS2GL.
  const std::string today_block = c.entry != c.customer ? "BT2GL" : "MS2GL";

  // 1 to 7. The header.
  Chain s;
  // The customer must be put before SvProcess, and the batch record is read before the year and
  // period go in. The customer rate switch starts at 0 here and is raised below only for foreign
  // currencies.
  s.Run(SvRecordClear, f)
      .PutI32(f, 1, 0)
      .Then([&] { return SvRecordInitEx(f.view(), 0); })
      .PutText(f, rfh::kDescription,
               RefundDescription(BankChoiceText(in, "SENDARDESC", "AR")), true)
      .PutText(f, rfh::kCustomer, customer, true)
      .PutI16(f, rfh::kCommand, 0)
      .Run(SvProcess, f)
      .Run(SvRead, batch)
      .Mode(f, kModeAny)
      .PutText(f, rfh::kYear, h.Raw("FISCYR"), true)
      .PutText(f, rfh::kPeriod, h.Raw("PERIOD"), true)
      .Mode(f, 0)
      .PutText(f, rfh::kSource, "QM", true)
      .PutText(f, rfh::kReference, reference, true)
      .PutI16(f, rfh::kRateSet, 0, true);
  if (c.CustomerForeign())
    s.PutI16(f, rfh::kRateSet, 1, true)
        .PutText(f, rfh::kCurrency, c.customer, true)
        .PutDay(f, rfh::kRateDate, h.Day("MS2GLDATE"), true)
        .PutText(f, rfh::kRateType, h.Text("MS2GLRTTYP"), true)
        .PutDec(f, rfh::kRate, h.Dec("MS2GLRATE"), true)
        .PutI16(f, rfh::kRateOp, h.I16("MS2GLOP"), true);
  // The bank rate switch is put up to four times, and the last put wins. It starts at 0, becomes 1
  // when the rate is not 1, and 1 again when customer or bank is foreign; a home-currency entry
  // then sets it back to 0. So a home entry on a foreign bank ends with this switch at 0, but with
  // the customer rate switch and the multicurrency flag at 1.
  s.PutI16(f, rfh::kBankRateSet, 0, true);
  const std::string& block = today_block;
  const Decimal rate = h.Dec(block + "RATE");
  s.PutText(f, rfh::kBank, b.bank.code.substr(0, 8), true)
      .PutI16(f, rfh::kBankRateSet, Compare(rate, Decimal::FromInt(1)) != 0 ? 1 : 0, true)
      .PutText(f, rfh::kBankCurrency, Text(h, block, "CURSR"), true)
      .PutDay(f, rfh::kBankRateDate, h.Day(block + "DATE"), true)
      .PutText(f, rfh::kBankRateType, Text(h, block, "RTTYP"), true)
      .PutDec(f, rfh::kBankRate, rate, true)
      .PutI16(f, rfh::kBankRateOp, h.I16(block + "OP"), true)
      .PutText(f, rfh::kBank, b.bank.code.substr(0, 8), true);
  if (c.CustomerForeign() || c.BankForeign())
    s.PutI16(f, rfh::kBankRateSet, 1, true)
        .PutI16(f, rfh::kRateSet, 1, true)
        .PutI16(f, rfh::kMulticurrency, 1, true);
  if (!c.EntryForeign()) s.PutI16(f, rfh::kBankRateSet, 0, true);
  Decimal cheque;
  Decimal::Parse(RefundChequeDigits(reference), &cheque);
  // Both refund dates are the session's date, whereas a receipt takes the entry's DATE.
  s.PutDay(f, rfh::kDate, SessionDateOf(in), true)
      .PutDay(f, rfh::kBusinessDate, SessionDateOf(in), true)
      .PutDec(f, rfh::kCheque, cheque, true);
  if (IsError(s.status())) return refused("XApiPostARRefund ARRFH", s.status());

  // 8 and 9. The lines, the last taking the converted amounts' difference.
  std::int32_t documents = 0;
  // The documents are counted in a pass of their own, because the amount of the first line already
  // depends on whether more follow.
  const std::string filter = DetailFilter(b, d.Raw("DETAILNO"));
  for (Status browse = SvBrowse(sd.view(), filter.c_str(), 1);
       !IsError(browse) && !IsError(SvFetch(sd.view()));)
    ++documents;
  const host::services::Session* session = SessionOf(in);
  Decimal sum;
  // Converts between a block's currency and the customer's home currency, at the rate and
  // operation stored in the entry header. MS2GL goes from the customer's currency to functional;
  // any other block goes from functional to that block's currency. Without a session it fails.
  const auto convert = [&](const Decimal& amount, std::string_view from, Decimal* out) -> Status {
    host::services::CurrencyConverter converter;
    const std::string functional = c.customer_home;
    if (session == nullptr ||
        host::services::CurrencyConverter::Create(*session, Text(h, from, "CURSR"), functional,
                                                  h.Day(std::string(from) + "DATE"), &converter) != 0)
      return kFailed;
    converter.SetRateType(Text(h, from, "RTTYP"));
    converter.ForceRate(h.Dec(std::string(from) + "RATE"),
                        static_cast<host::services::RateOperation>(h.I16(std::string(from) + "OP")));
    return from == "MS2GL" ? converter.ToFunctional(amount, out) : converter.ToSource(amount, out);
  };
  Status browse = SvBrowse(sd.view(), filter.c_str(), 1);
  while (!IsError(s.status()) && !IsError(browse) && !IsError(SvFetch(sd.view()))) {
    char meter[128];
    std::snprintf(meter, sizeof meter, "%s %s %s %s", b.batch_id.c_str(), b.entry_no.c_str(),
                  d.Raw("DETAILNO").c_str(), sd.Text("DOCNUMBER").c_str());
    MeterText(in, 37961, meter);
    Decimal amount;
    // With one currency the applied amount is used as it is. A single document in another currency
    // takes the detail's whole DTLAMOUNT, so no conversion can put it off by a cent. Only several
    // documents are converted, and only they add to the sum used for the difference below.
    if (c.entry == c.customer) {
      amount = sd.Dec("APPLAMOUNT").Abs();
    } else if (documents < 2) {
      amount = d.Dec("DTLAMOUNT").Abs();
    } else {
      Decimal functional;
      if (IsError(convert(sd.Dec("APPLAMOUNT"), "MS2GL", &functional)))
        return refused("XApiPostARRefund ARRFD", kFailed);
      amount = functional;
      // The functional amount is already the entry's when the entry is in home currency, so the
      // second conversion is needed only for a foreign entry.
      if (c.EntryForeign() && IsError(convert(functional, "BT2GL", &amount)))
        return refused("XApiPostARRefund ARRFD", kFailed);
      amount = amount.Abs();
      sum = SumOf(sum, amount);
    }
    const bool job = sd.I16("SWJOB") == 1;
    s.Run(SvRecordClear, line)
        .Then([&] { return SvRecordInitEx(line.view(), 0); })
        .PutText(line, rfd::kCustomer, customer, true)
        .PutText(line, rfd::kDocument, sd.Raw("DOCNUMBER"), true)
        .PutDec(line, rfd::kAmount, amount, true)
        .PutI16(line, rfd::kTransType, 2, true)
        .PutI16(line, rfd::kPayment, 1, true);
    if (job) s.PutI16(line, rfd::kJob, 1, true);
    // The command depends on the job switch, 1 for a job document and 0 otherwise, so the switch
    // is put before SvProcess. The document date is put after it, just ahead of the insert.
    s.PutI16(line, rfd::kCommand, job ? 1 : 0)
        .Run(SvProcess, line)
        .PutDay(line, rfd::kDocDate, sd.Day("DATEDOC"), true)
        .Run(SvInsert, line);
  }
  if (IsError(s.status())) return refused("XApiPostARRefund ARRFD", s.status());
  // Lines converted one by one may not add up to the detail. Three lines of 33.33 against a
  // DTLAMOUNT of 100.00 leave 0.01, and the last line becomes 33.34. The line record still holds
  // the last insert, so SvUpdate changes that line.
  if (c.entry != c.customer && documents > 1) {
    Decimal target, total;
    d.Dec("DTLAMOUNT").Abs().Round(2, &target);
    sum.Round(2, &total);
    Decimal difference;
    target.Sub(total, &difference);
    if (!difference.IsZero())
      s.PutDec(line, rfd::kAmount, SumOf(line.Dec(rfd::kAmount), difference), true)
          .Run(SvUpdate, line);
    if (IsError(s.status())) return refused("XApiPostARRefund ARRFD", s.status());
  }
  // 10 to 12. The amount, optional fields, the refund.
  Decimal amount = d.Dec("MISCAMOUNT");
  // This choice differs from ReceiptAmount: with bank, entry and customer all foreign a refund
  // takes GLAMOUNT, where a receipt takes BKAMOUNT. MISCAMOUNT remains for the mixes not tested
  // here, such as a foreign bank with a home-currency entry.
  if (!c.BankForeign() && !c.EntryForeign())
    amount = d.Dec("BKAMOUNT");
  else if (!c.BankForeign() && c.EntryForeign() && c.CustomerForeign())
    amount = d.Dec("DTLAMOUNT");
  else if (c.BankForeign() && c.EntryForeign() && c.CustomerForeign())
    amount = d.Dec("GLAMOUNT");
  // Refund and home amount get the same figure, without its sign.
  s.PutDec(f, rfh::kAmount, amount.Abs()).PutDec(f, rfh::kHomeAmount, amount.Abs());
  if (IsError(s.status())) return refused("XApiPostARRefund ARRFH", s.status());
  if (const Status o = LedgerOptionalFields(
          in, {"AR", "SWAR", kAR0500, kAR0143, 3, 7, "XApiPostAROptionalFields - ARRFHO"});
      IsError(o))
    return refused("XApiPostARRefund ARRFH", o);
  // The number whole (ARAPENTRY holds nine digits): cut to four, refund
  // 10000 of a batch would name refund 1000.
  b.ledger_entry = f.Text(rfh::kNumber);
  // The header is inserted under kModeAny, and the mode is back at 0 before the post. The run's
  // batch number is set only after both have succeeded.
  s.Mode(f, kModeAny).Run(SvInsert, f).Mode(f, 0).Then([&] {
    return SvPost(SubviewRecord(in, kAR0143).view());
  });
  if (IsError(s.status())) return refused("XApiPostARRefund ARRFH", s.status());
  b.ledger_batch = host::core::TrimmedTrailingBlanksAndNuls(b.ledgers.current_batch);
  LedgerBatchTotalAdd(in, "ARRF", h, d);
  return 0;
}

}  // namespace

// Chooses refund or receipt by the flag in the run's ledger state. Only a refund uses the
// reference, for its reference field and cheque number; a receipt takes its cheque number from the
// entry or the detail.
Status ArDocumentPost(Instance& in, const ViewRecord& h, const ViewRecord& d, std::string_view,
                      std::string_view reference) {
  if (BatchRunOf(in).ledgers.refund) return RefundPost(in, h, d, reference);
  return ReceiptPost(in, h, d);
}

}  // namespace qm::posting
