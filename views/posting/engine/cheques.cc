// QM0095 posting: cheque and receipt numbering, print status and the
// acceptance of printed cheques (cheques.h).
#include "cheques.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "diagnostics.h"
#include "framework/message_posting.h"
#include "framework/routines.h"
#include "views/glentries/shared/gl_values.h"
#include "host/core/bytes.h"
#include "host/db/filter.h"
#include "host/services/session.h"
#include "opening.h"
#include "run_steps.h"

namespace qm::posting {

using namespace framework;
using host::db::FilterQuote;

namespace {

// The general failure status. Helpers return it when they have no more exact error to hand back,
// and CommandEnd reduces any error to it.
constexpr Status kFailed = 1000;
constexpr std::int32_t kAlignText = 38064, kAlignRegister = 38065, kVoidText = 38066,
                       kNoLocation = 38067, kNumberFull = 38063;
// Set on a view just before a write and put back to 0 right after, ahead of the status check, so
// that a failed write does not leave the view in this mode.
constexpr std::int16_t kModeAny = 10;
// The values of the kChkStatus field, which RegisterRow also stores as STATUS. The steps below
// change the field while they run: once an accepted cheque is done with, or a form turns out
// spoiled, it goes to kVoid so that the forms that follow are written as void.
constexpr std::int16_t kVoid = 0, kAlign = 1, kAccepted = 2;
constexpr std::int16_t kPrintedCheques = 4;
constexpr std::int64_t kLargestNumber = 999999999999;  // twelve digits

// Reports a failed step and gives back a status that is certain to be an error: a warning or a 0
// passed in comes back as kFailed, so a caller may return the result directly.
Status Failed(Instance& in, std::string_view what, Status s) {
  Diagnostics(in, what, s);
  return IsError(s) ? s : kFailed;
}

// The post type decides between cheques and receipts throughout: form record type C or R, register
// type 0 or 1, and whether a number is blank-padded or may carry a prefix.
bool Cheques(Instance& in) { return FieldInt16(in, kPostType) == kCheques; }

// Drops the blanks on both sides and trailing NULs; a text of blanks alone gives an empty string.
std::string LeftAligned(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return host::core::TrimmedTrailingBlanksAndNuls(text.substr(first));
}

// The message text with its arguments filled in, at most 60 characters, trailing blanks and NULs
// trimmed.
std::string Message(Instance& in, std::int32_t number, std::string_view a1 = {},
                    std::string_view a2 = {}) {
  char text[61];
  MessageFormat(in, number, a1, a2, {}, text, 60);
  return host::core::TrimmedTrailingBlanksAndNuls(std::string_view(text, 60));
}

// The digits of a NEXTNO text as a number; false when it holds anything
// else or more than twelve digits.
bool NumberOf(std::string_view text, std::int64_t* number) {
  // Blanks around the digits do not count, so "  42" gives 42 and a blank text gives 0 and true.
  // "12A" is refused because parsing stops before the end, and "-5" because it is negative.
  const std::string digits = LeftAligned(text);
  *number = 0;
  if (digits.empty()) return true;
  if (digits.size() > 12) return false;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), *number);
  return error == std::errc() && end == digits.data() + digits.size() && *number >= 0;
}

// The form location of the batch's bank: the view positioned on it.
bool FindLocation(Instance& in, const ViewRecord& form, Status* status) {
  // A false result has two meanings that callers must tell apart: with an error in `status` the
  // browse failed, without one the bank simply has no such location. On true the form view stays
  // on the row, ready to be read or updated.
  const BatchRun& b = BatchRunOf(in);
  const std::string type = Cheques(in) ? "C" : "R";
  const std::int16_t uniquifier = FieldInt16(in, kUniquifier);
  // EFT locations are left out, so the first row fetched is one of the bank's other locations for
  // this record type and uniquifier.
  const std::string filter = "BANKCODE = " + FilterQuote(b.bank.code) + " AND RECORDTYPE = " +
                             FilterQuote(type) + " AND UNIQUIFIER = " +
                             std::to_string(uniquifier) + " AND LOCATION != " +
                             FilterQuote("EFT");
  Chain s;
  s.Then([&] { return form.open() ? SvInit(form.view()) : vs::kSubviewLoad; })
      .PutText(form, "BANKCODE", b.bank.code)
      .PutText(form, "RECORDTYPE", type)
      .PutI16(form, "UNIQUIFIER", uniquifier)
      .Then([&] { return SvOrder(form.view(), 0); })
      .Then([&] { return SvBrowse(form.view(), filter.c_str(), 1); });
  *status = s.status();
  return !IsError(s.status()) && !IsError(SvFetch(form.view()));
}

// The entry's lines for its extra stubs: NODETAILS for ENTRYTYPE 0, the
// applied documents of its last detail for ENTRYTYPE 1, else none.
std::int32_t EntryLines(Instance& in, const ViewRecord& h) {
  // For ENTRYTYPE 1 each detail overwrites the count instead of adding to it: details with 3 and
  // then 7 applied documents give 7. A failed browse counts as no lines, hence no extra stubs.
  const std::int16_t type = h.I16("ENTRYTYPE");
  if (type == 0) return h.I32("NODETAILS");
  if (type != 1) return 0;
  const BatchRun& b = BatchRunOf(in);
  const ViewRecord d = SubviewRecord(in, kBatchDetail);
  std::int32_t lines = 0;
  if (IsError(SvBrowse(d.view(), EntryFilter(b).c_str(), 1))) return 0;
  while (!IsError(SvFetch(d.view()))) lines = d.I32("NOSUBDETL");
  return lines;
}

// Writes the counter into the bank (positioned by BankRead) and posts it.
Status BankCounterWrite(Instance& in, std::int32_t counter) {
  // Needs the bank view still on the record that BankRead found, as only the counter is put here.
  // The run's own counter follows after the post has succeeded, so the two agree for the next
  // form.
  const ViewRecord bank = SubviewRecord(in, kBank);
  Chain s;
  s.PutI32(bank, "UNIQUIFIER", counter).Run(SvUpdate, bank).Run(SvPost, bank);
  if (IsError(s.status())) return Failed(in, "VoidAlignTrnsHdrGen - Update QMBANK", s.status());
  RunStateOf(in).totals.uniquifier = counter;
  return 0;
}

// The batch control fields a command keeps for the current batch.
void BatchOf(Instance& in, const ViewRecord& c) {
  // The batch number goes both to the batch state, which builds the filters and rows, and to the
  // run state; the two must name the same batch. It is kept raw, with its padding, and trimmed
  // only where it goes into a text.
  BatchRun& b = BatchRunOf(in);
  RunState& st = RunStateOf(in);
  b.batch_id = c.Raw("BATCHID");
  b.source_ledger = c.Text("SRCELEDGER");
  b.batch_source = c.I16("ENTRYTYPE");
  b.batch_type = c.I16("BATCHTYPE");
  st.batch = b.batch_id;
  st.batch_type = b.batch_type;
}

// Marks the batch on which the control view now stands as having printed cheques; ForBatches must
// still be positioned on it.
Status BatchStatusPrinted(Instance& in) {
  const ViewRecord c = SubviewRecord(in, kBatchControl);
  Chain s;
  s.PutI16(c, "STATUS", kPrintedCheques).Mode(c, kModeAny).Run(SvUpdate, c);
  c.Mode(0);
  if (IsError(s.status())) return Failed(in, "BctlUpdate", s.status());
  return 0;
}

}  // namespace

// The numbering state lives in the session, so it carries over from one call to the next. Without
// a session one object per thread stands in, shared by all callers on that thread.
ChequeRun& ChequeRunOf(Instance& in) {
  if (host::services::Session* s = SessionOf(in)) return s->ModuleState<ChequeRun>("QMPOST");
  static thread_local ChequeRun no_session;
  return no_session;
}

// Always twelve characters for numbers of up to twelve digits. Cheque 42 becomes ten blanks and
// "42", whatever the prefix. Receipt 42 with prefix "RC" becomes "RC0000000042": the prefix
// replaces leading digits instead of being put in front, so the length does not grow.
std::string IssuedNumberText(std::int64_t number, std::string_view prefix, bool cheque) {
  char text[32];
  const std::string p = host::core::TrimmedTrailingBlanksAndNuls(prefix);
  if (cheque || p.empty()) {
    std::snprintf(text, sizeof text, "%12lld", static_cast<long long>(number));
    return std::string(text).substr(0, kReferenceSize);
  }
  std::snprintf(text, sizeof text, "%012lld", static_cast<long long>(number));
  std::string out = std::string(text).substr(0, kReferenceSize);
  out.replace(0, std::min(p.size(), out.size()), p.substr(0, out.size()));
  return out;
}

// The first form is the cheque itself, so only the lines beyond it count. With 10 lines per form,
// 10 lines give 9 / 10 = 0 extra forms, 11 give 1 and 25 give 2. Other styles, no lines or a
// per-form count of 0 give none, which also keeps the division from failing.
int ExtraStubCount(std::int32_t lines, std::int16_t style, std::int16_t per_form) {
  if ((style != 1 && style != 2) || per_form <= 0 || lines <= 0) return 0;
  return (lines - 1) / per_form;
}

// Takes the number from NEXTNO without using it up: calling this twice gives the same number, and
// only AdvanceNumber moves it on. The result is left in the numbering state and the start number
// field.
Status NextNumber(Instance& in) {
  ChequeRun& cr = ChequeRunOf(in);
  const ViewRecord form = SubviewRecord(in, kForms);
  Status s = 0;
  std::string start;
  cr.prefix.clear();
  if (!FindLocation(in, form, &s)) {
    if (IsError(s)) return Failed(in, "NextNumber - Browse QMFORM", s);
    // A bank without a form location is reported but does not stop the posting. The number is then
    // twelve zeros, and AdvanceNumber, finding no row either, leaves it there and returns 0.
    ErrPost(in, kNoLocation,
            MessageArg::Text(host::core::TrimmedTrailingBlanksAndNuls(BatchRunOf(in).bank.code)));
    start = std::string(kReferenceSize, '0');
    SetFieldText(in, kChkStartNo, start);
    cr.issued = 0;
    cr.issued_text = start;
    cr.fresh = true;
    return 0;
  } else {
    start = host::core::TrimmedTrailingBlanksAndNuls(form.Raw("NEXTNO"));
    cr.prefix = host::core::TrimmedTrailingBlanksAndNuls(form.Raw("PREFIX"));
  }
  if (!NumberOf(start, &cr.issued)) {
    Diagnostics(in, "NextNumber - NEXTNO QMFORM", kFailed);
    ErrPost(in, kNumberFull, MessageArg::Text(start));
    return kFailed;
  }
  // The field gets NEXTNO as stored, while issued_text is the padded or prefixed form that goes
  // into the rows.
  SetFieldText(in, kChkStartNo, start);
  cr.issued_text = IssuedNumberText(cr.issued, cr.prefix, Cheques(in));
  // Tells VoidAlignCheque that the number is already in hand and need not be read again.
  cr.fresh = true;
  return 0;
}

// Uses up the current number. The flag is cleared first, so even after a failure the next form
// reads its number anew.
Status AdvanceNumber(Instance& in) {
  ChequeRun& cr = ChequeRunOf(in);
  cr.fresh = false;
  const ViewRecord form = SubviewRecord(in, kForms);
  Status s = 0;
  if (!FindLocation(in, form, &s)) return IsError(s) ? Failed(in, "AdvanceNumber", s) : 0;
  // Counts on from the stored NEXTNO, not from the number held in memory. It is written back
  // without padding: "00041" becomes "42".
  const std::string used = host::core::TrimmedTrailingBlanksAndNuls(form.Raw("NEXTNO"));
  std::int64_t number = 0;
  // The next number keeps twelve digits: one past twelve nines is refused,
  // never wrapped or cut.
  if (!NumberOf(used, &number) || number >= kLargestNumber) {
    Diagnostics(in, "AdvanceNumber - NEXTNO QMFORM", kFailed);
    ErrPost(in, kNumberFull, MessageArg::Text(used));
    return kFailed;
  }
  const std::string next = std::to_string(number + 1);
  Chain st;
  st.PutText(form, "NEXTNO", next).Run(SvUpdate, form).Run(SvPost, form);
  if (IsError(st.status())) return Failed(in, "AdvanceNumber - Update QMFORM", st.status());
  // The start number field now shows the next number; ChequeNumbersAfterInsert puts the earlier
  // one back after an accepted cheque.
  SetFieldText(in, kChkStartNo, next);
  return 0;
}

// Records one form under its type, number and bank. It takes the status from kChkStatus as it
// stands at the call, so it has to run before ExtraStubForms turns an accepted status into void.
Status RegisterRow(Instance& in) {
  const BatchRun& b = BatchRunOf(in);
  const ChequeRun& cr = ChequeRunOf(in);
  const ViewRecord r = SubviewRecord(in, kRegisters);
  const ViewRecord h = SubviewRecord(in, kBatchHeader);
  const std::int16_t status = FieldInt16(in, kChkStatus);
  Chain s;
  s.Then([&] { return r.open() ? SvInit(r.view()) : vs::kSubviewLoad; })
      .PutI16(r, "REGTYPE", Cheques(in) ? 0 : 1)
      .PutText(r, "REFERENCE", cr.issued_text)
      .PutText(r, "BANKCODE", b.bank.code);
  if (IsError(s.status())) return Failed(in, "RegisterAdd - QMREGR", s.status());
  // The read stays outside the chain because finding no row is the normal case and must not count
  // as a failure of the steps that follow.
  if (!IsError(SvRead(r.view()))) return 0;  // a row that exists is left as it is
  // The record is initialised again after the failed read, so the three key fields have to be put
  // a second time.
  s.Run(SvInit, r)
      .PutI16(r, "REGTYPE", Cheques(in) ? 0 : 1)
      .PutText(r, "REFERENCE", cr.issued_text)
      .PutText(r, "BANKCODE", b.bank.code)
      .CopyFrom(r, h, "DATE", "DATEENTRY")
      .PutText(r, "BATCHID", b.batch_id)
      .PutText(r, "ENTRYNO", b.entry_no)
      .PutI16(r, "STATUS", status)
      .PutDay(r, "DATEPRINT", SessionDateOf(in))
      .CopyFrom(r, h, "BT2GLCURSR", "SRCECURR");
  // An alignment form belongs to no payment, so its description is a message naming the batch and
  // entry, not the entry's own text.
  if (status == kAlign) {
    s.PutText(r, "TEXTDESC",
              Message(in, kAlignRegister, host::core::TrimmedTrailingBlanksAndNuls(b.batch_id), b.entry_no));
  } else {
    s.CopySame(r, h, {"TEXTDESC"});
    // Amounts are copied for an accepted form alone; void and alignment rows go in without any.
    if (status == kAccepted)
      s.CopyFrom(r, h, "TOTAMOUNT", "SRCEAMOUNT").CopySame(r, h, {"BANKAMOUNT"});
  }
  s.CopySame(r, h, {"MISCCODE", "BTCHNODEC", "MISCNODEC", "TAXGROUP"}).Run(SvInsert, r);
  if (IsError(s.status())) return Failed(in, "RegisterAdd - Insert QMREGR", s.status());
  return 0;
}

// Writes one form that pays nothing: a transaction header, at most one detail line, the bank
// counter and the register row, then moves the number on. Only status kVoid makes a void cheque;
// any other status is treated as an alignment form.
Status VoidAlignCheque(Instance& in) {
  BatchRun& b = BatchRunOf(in);
  ChequeRun& cr = ChequeRunOf(in);
  RunState& st = RunStateOf(in);
  // A number just read by NextNumber is reused. After a form AdvanceNumber has cleared the flag,
  // so calls in a loop each take a new number.
  if (!cr.fresh && IsError(NextNumber(in))) return kFailed;
  const bool void_cheque = FieldInt16(in, kChkStatus) == kVoid;
  const ViewRecord tr = SubviewRecord(in, kTrHeader);
  const ViewRecord td = SubviewRecord(in, kTrDetail);
  const ViewRecord h = SubviewRecord(in, kBatchHeader);
  const ViewRecord c = SubviewRecord(in, kBatchControl);
  const ViewRecord d = SubviewRecord(in, kBatchDetail);
  // The counter is the bank's, or the run's when the run is ahead of it
  // (accepted cheques not yet written back).
  std::int32_t counter = 0;
  if (IsError(BankRead(in, b.bank.code, &counter))) return kFailed;
  // With the bank at 40 and the run at 42 this form gets 43. The value is part of the key by which
  // transaction headers are read, next to bank and reference.
  counter = std::max(counter, st.totals.uniquifier) + 1;
  const std::string text =
      void_cheque ? Message(in, kVoidText, host::core::TrimmedTrailingBlanksAndNuls(b.batch_id), b.entry_no)
                  : Message(in, kAlignText);
  Chain s;
  s.Run(SvInit, tr)
      .PutText(tr, "BANKCODE", b.bank.code)
      .PutText(tr, "REFERENCE", cr.issued_text)
      .PutI32(tr, "UNIQUIFIER", counter)
      .PutText(tr, "UNFMTREF", LeftAligned(cr.issued_text))
      .PutText(tr, "TEXTDESC", text)
      .PutText(tr, "RECONDESC", "");
  // A void cheque is written as already reconciled, in the session's period and on its date, so
  // nothing remains to be cleared. An alignment form stays unreconciled, with period "00".
  if (void_cheque)
    s.PutI16(tr, "RECONCILED", 1)
        .PutText(tr, "PDRECON", SessionPeriod(in))
        .PutDay(tr, "DATERECON", SessionDateOf(in))
        .PutText(tr, "RECCOMMENT", "");
  else
    s.PutI16(tr, "RECONCILED", 0).PutText(tr, "PDRECON", "00");
  s.PutText(tr, "PERIOD", "00")
      .PutI32(tr, "POSTSEQ", 0)
      .PutI32(tr, "POSTENTRY", 0)
      .PutI16(tr, "SWCHQPRN", 1)
      .CopyFrom(tr, h, "CHARGECODE", "BKCHRGCODE")
      .CopySame(tr, h, {"DISTCODE", "MISCCODE"})
      .PutText(tr, "BATCHID", b.batch_id)
      .PutText(tr, "ENTRYNO", b.entry_no)
      .CopySame(tr, c, {"SRCELEDGER", "ENTRYTYPE", "BATCHTYPE"})
      .PutI16(tr, "SWMARKED", 0)
      .CopySame(tr, h,
                {"CLASSTYPE", "CLASSAXIS", "DATALEVEL", "BTCHNODEC", "MISCNODEC", "TAXGROUP",
                 "CUSTCHQNO"})
      .PutI16(tr, "INTERTYPE", 0)
      .CopySame(tr, h, {"FISCYR", "SERIAL"})
      .PutText(tr, "USERID", SessionUser(in))
      .PutI16(tr, "SWPLIN", 0)
      .PutI16(tr, "SWDEPBTCH", 0);
  if (IsError(s.status())) return Failed(in, "VoidAlignTrnsHdrGen - QMTRHD", s.status());
  // Its line, when the entry has one: the void account, no amounts.
  Chain l;
  // A chain of its own, so that an entry without details, or a browse that fails, skips the line
  // and still gets its header. Errors count only once the line is being filled.
  l.Then([&] { return SvBrowse(d.view(), EntryFilter(b).c_str(), 1); });
  if (!IsError(l.status()) && !IsError(SvFetch(d.view()))) {
    std::string description;
    // The lookup serves the description alone; its status does not hold up the line.
    FindGLAcctRecord(in, cr.void_account, &description);
    l.Then([&] { return SvRecordInitEx(td.view(), 0); })
        .PutText(td, "SRCECODE", void_cheque ? cr.void_source : FieldText(in, kChkSource))
        .PutText(td, "ACCTID", cr.void_account)
        .PutText(td, "ACCTDESC", description)
        .PutText(td, "TEXTDESC",
                 void_cheque
                     ? Message(in, kVoidText, host::core::TrimmedTrailingBlanksAndNuls(d.Raw("BATCHID")),
                               d.Raw("ENTRYNO"))
                     : Message(in, kAlignText))
        .CopySame(td, h, {"TAXGROUP"})
        .CopySame(td, d, {"TAXCODE"})
        .Run(SvInsert, td);
    if (IsError(l.status())) return Failed(in, "Trans Detail Add - QMTRDT", l.status());
  }
  // The line is inserted into the detail view first, then the header goes in, and only after that
  // are the lines posted.
  s.Mode(tr, kModeAny).Run(SvInsert, tr);
  tr.Mode(0);
  if (IsError(s.status())) return Failed(in, "VoidAlignTrnsHdrGen - Insert QMTRHD", s.status());
  s.Run(SvPost, td);
  if (IsError(s.status())) return Failed(in, "VoidAlignTrnsHdrGen - Post QMTRDT", s.status());
  // The bank has the counter before the next form is begun, because that form works out its own
  // from the bank and the run.
  if (IsError(BankCounterWrite(in, counter)) || IsError(RegisterRow(in)) ||
      IsError(AdvanceNumber(in)))
    return kFailed;
  // The bank was updated above, so it is read again to leave the view and the bank values kept in
  // memory on the current record.
  return BankRead(in, b.bank.code, nullptr);
}

// Voids the further forms an entry needs for its stubs. With 25 lines and 10 to a form the cheque
// fills three forms, of which two are voided here. Alignment forms have no stubs.
Status ExtraStubForms(Instance& in) {
  const std::int16_t status = FieldInt16(in, kChkStatus);
  if (status == kAlign) return 0;
  if (status == kAccepted) {
    // The accepted cheque took the run's counter: the bank has it first.
    std::int32_t counter = 0;
    const BatchRun& b = BatchRunOf(in);
    // VoidAlignCheque ends by reading the bank again and counts on from there, so the larger of
    // the two counters is stored and never a lower one.
    if (IsError(BankRead(in, b.bank.code, &counter)) ||
        IsError(BankCounterWrite(in, std::max(counter, RunStateOf(in).totals.uniquifier))))
      return kFailed;
    // The extra forms must come out as void, not accepted. The field stays void on return even
    // when there are no stubs; a caller that still needs the accepted status has to restore it.
    const std::int16_t none = kVoid;
    host::core::StoreAt(none, in.FieldPtr(kChkStatus));
  }
  const ViewRecord h = SubviewRecord(in, kBatchHeader);
  const int stubs =
      ExtraStubCount(EntryLines(in, h), FieldInt16(in, kChkStyle), FieldInt16(in, kChkLines));
  // Stops at the first form that fails; the forms before it have already been written within the
  // same run.
  for (int i = 0; i < stubs; ++i)
    if (const Status s = VoidAlignCheque(in); IsError(s)) return s;
  return 0;
}

// Decides whether an entry gets the next cheque number. Entries already printed and those with a
// total above zero are passed over before any number is read.
ChequeSelection ChequeEntryCheck(Instance& in, const ViewRecord& h) {
  BatchRun& b = BatchRunOf(in);
  ChequeRun& cr = ChequeRunOf(in);
  cr.selected = cr.accepted = false;
  b.printed_cheque = false;
  if (h.I16("SWCHQPRN") == 1) return ChequeSelection::kNotSelected;
  if (h.Dec("TOTAMOUNT").Sign() > 0) return ChequeSelection::kNotSelected;
  if (FieldInt16(in, kSwGetRange) != 1) {
    // Both sides are trimmed, so differences in padding do not keep the wanted entry from
    // matching.
    if (host::core::TrimmedTrailingBlanksAndNuls(h.Raw("ENTRYNO")) !=
        host::core::TrimmedTrailingBlanksAndNuls(FieldText(in, kEntryNo)))
      return ChequeSelection::kNotSelected;
    if (IsError(NextNumber(in))) return ChequeSelection::kFailed;
  } else {
    if (IsError(NextNumber(in))) return ChequeSelection::kFailed;
    // With last good number 105 and end number 110, cheque 104 is selected, 107 is written as void
    // and its entry passed over, and for 111 nothing is written at all.
    if (cr.issued > FieldInt32(in, kChkEndNo)) return ChequeSelection::kNotSelected;
    if (cr.issued > FieldInt32(in, kChkLastVal)) {
      // The form was spoiled, and so are those after it.
      const std::int16_t none = kVoid;
      host::core::StoreAt(none, in.FieldPtr(kChkStatus));
      // Voiding also moves NEXTNO on, so the next entry is checked against the following number.
      if (IsError(VoidAlignCheque(in)) || IsError(ExtraStubForms(in)))
        return ChequeSelection::kFailed;
      return ChequeSelection::kNotSelected;
    }
  }
  cr.selected = true;
  // The cheque number becomes the entry's reference.
  b.entry_ref = cr.issued_text;
  return ChequeSelection::kSelected;
}

// Puts the number into the header twice, padded as REFERENCE and without leading blanks as
// UNFMTREF. Needs a number from NextNumber; the status goes back unreported.
Status ChequeHeaderInit(Instance& in, const ViewRecord& tr) {
  const ChequeRun& cr = ChequeRunOf(in);
  Chain s;
  s.PutText(tr, "REFERENCE", cr.issued_text)
      .PutText(tr, "UNFMTREF", LeftAligned(cr.issued_text))
      .PutI32(tr, "POSTSEQ", -1)
      .PutI32(tr, "POSTENTRY", 0)
      .PutI16(tr, "SWCHQPRN", 1);
  return s.status();
}

// Finishes an accepted cheque and must be called while the header view is still on the row just
// inserted. The stubs written here reuse that view, the status field and the numbering state, so
// what is needed later is saved first and restored at the end.
Status ChequeNumbersAfterInsert(Instance& in) {
  ChequeRun& cr = ChequeRunOf(in);
  const BatchRun& b = BatchRunOf(in);
  const ViewRecord tr = SubviewRecord(in, kTrHeader);
  const std::string reference = tr.Raw("REFERENCE");
  const std::int32_t uniquifier = tr.I32("UNIQUIFIER");
  const std::string start = FieldText(in, kChkStartNo);
  // Each stub overwrites issued_text with its own number; ChequeEntryMark needs the number of the
  // cheque itself.
  cr.accepted_reference = cr.issued_text;
  // The cheque's lines go in with it, before the stubs write lines of
  // their own.
  Status s = SvPost(SubviewPair(in, kTrDetail));
  if (IsError(s)) return Failed(in, "TrnsHdrAdd - Post QMTRDT", s);
  // The register row comes first, while the status is still accepted and the number is the
  // cheque's. The number then moves on so that the first stub does not take it again.
  if (IsError(RegisterRow(in)) || IsError(AdvanceNumber(in)) || IsError(ExtraStubForms(in)))
    return kFailed;
  SetFieldText(in, kChkStartNo, start);
  Chain r;
  // Brings the header view back to the cheque's row by its full key, since a stub leaves it on the
  // stub's row.
  r.Run(SvInit, tr)
      .Then([&] { return SvOrder(tr.view(), 0); })
      .PutText(tr, "BANKCODE", b.bank.code)
      .PutText(tr, "REFERENCE", reference)
      .PutI32(tr, "UNIQUIFIER", uniquifier)
      .Run(SvRead, tr);
  if (IsError(r.status())) return Failed(in, "TrnsHdrAdd - Read QMTRHD", r.status());
  // ExtraStubForms left the status void, and ChequeEntryMark would then skip the entry.
  const std::int16_t accepted = kAccepted;
  host::core::StoreAt(accepted, in.FieldPtr(kChkStatus));
  cr.accepted = true;
  return 0;
}

// Marks the batch entry as printed, but only if it was selected, its cheque went through
// ChequeNumbersAfterInsert and the status is not void; otherwise it returns 0 and leaves the entry
// alone.
Status ChequeEntryMark(Instance& in, const ViewRecord& h) {
  const ChequeRun& cr = ChequeRunOf(in);
  if (!cr.selected || !cr.accepted || FieldInt16(in, kChkStatus) == kVoid) return 0;
  Chain s;
  s.PutI16(h, "SWCHQPRN", 1)
      .PutText(h, "REFERENCE", cr.accepted_reference)
      .PutDay(h, "DATECHQPRN", SessionDateOf(in))
      .Mode(h, kModeAny)
      .Run(SvUpdate, h);
  h.Mode(0);
  if (IsError(s.status())) return Failed(in, "BtchRead - Update QMBTHD", s.status());
  return 0;
}

// Adds the batch total to the bank's balance and stores the counter. BankRead comes first, so the
// sum starts from the current balance, and the larger counter wins: bank 43 and run 41 leave 43.
Status ChequeBankUpdate(Instance& in, std::string_view bank_code) {
  const RunTotals& t = RunStateOf(in).totals;
  std::int32_t counter = 0;
  if (IsError(BankRead(in, bank_code, &counter))) return kFailed;
  const ViewRecord bank = SubviewRecord(in, kBank);
  Chain s;
  s.PutDec(bank, "BALCURRENT", SumOf(bank.Dec("BALCURRENT"), t.batch))
      .PutI32(bank, "UNIQUIFIER", std::max(counter, t.uniquifier))
      .Run(SvUpdate, bank)
      .Run(SvPost, bank);
  if (IsError(s.status())) return Failed(in, "UpdateBank - QMBANK", s.status());
  return 0;
}

// ---- The commands ----

Status BankRead(Instance& in, std::string_view code, std::int32_t* counter) {
  // Positions the bank view and refreshes the bank values in memory. It has to run before any
  // write to the bank; `counter` may be null when the caller does not need it.
  BatchRun& b = BatchRunOf(in);
  ChequeRun& cr = ChequeRunOf(in);
  const ViewRecord bank = SubviewRecord(in, kBank);
  Chain s;
  s.Then([&] { return bank.open() ? SvInit(bank.view()) : vs::kSubviewLoad; })
      .PutText(bank, "BANKCODE", code)
      .Run(SvRead, bank);
  if (IsError(s.status())) return Failed(in, "GetBank", s.status());
  // Callers pass this very string as `code`, so `code` must not be used after the assignment.
  b.bank.code = bank.Raw("BANKCODE");
  cr.void_source = bank.Raw("VDSOURCE");
  cr.void_account = bank.Raw("ACCTVD");
  cr.dup_cheques = bank.I16("SWDUPCHECK");
  cr.dup_receipts = bank.I16("SWDUPRCPT");
  b.bank.dup_check = cr.dup_cheques;
  if (counter != nullptr) *counter = bank.I32("UNIQUIFIER");
  return 0;
}

// Starts a command from empty state. The post type is put back after the reset because the reset
// wipes it. On failure the views are closed here, so the caller returns at once and does not call
// CommandEnd.
Status CommandBegin(Instance& in) {
  RunState& st = RunStateOf(in);
  st = RunState{};
  st.post_type = FieldInt16(in, kPostType);
  BatchRunOf(in) = BatchRun{};
  ChequeRunOf(in) = ChequeRun{};
  if (IsError(OpenPostingViews(in, st.post_type))) {
    ClosePostingViews(in);
    return kFailed;
  }
  return 0;
}

// Runs after success and failure alike: closes the views and blanks the batch and entry numbers to
// their full width.
Status CommandEnd(Instance& in, Status s) {
  ClosePostingViews(in);
  RunState& st = RunStateOf(in);
  st.batch.assign(kBatchIdSize, ' ');
  st.entry.assign(kEntryNoSize, ' ');
  return IsError(s) ? kFailed : 0;
}

namespace {

// The batches of a command, each handed to `each` positioned on QMBCTL:
// the range (SWGETRANGE non-zero) or the single batch. 1000 when the
// single batch does not exist or `each` failed.
template <class Each>
Status ForBatches(Instance& in, Each each) {
  const ViewRecord c = SubviewRecord(in, kBatchControl);
  // The bounds are padded to field width, so they compare as the stored keys do.
  const std::string from = host::core::Fixed(FieldText(in, kBatchIdFr), kBatchIdSize);
  const std::string to = host::core::Fixed(FieldText(in, kBatchIdTo), kBatchIdSize);
  const std::string bank_from = FieldText(in, kBankCodeFr);
  std::string filter;
  const bool range = FieldInt16(in, kSwGetRange) != 0;
  if (range) {
    filter = "BATCHID >= " + FilterQuote(from) + " AND BATCHID <= " + FilterQuote(to) +
             " AND BANKCODE >= " + FilterQuote(host::core::Fixed(bank_from, kBankCodeSize)) +
             " AND BANKCODE <= " +
             FilterQuote(host::core::Fixed(FieldText(in, kBankCodeTo), kBankCodeSize)) +
             " AND SWTOPOST != 0 AND ACTIVESW = " + FilterQuote("A") +
             " AND SRCELEDGER = " + FilterQuote("QM");
  } else if (from != to) {
    // Two different bounds without the range switch do not mean a range: the upper bound is not
    // used, and the first batch from the lower one on that meets the filter is taken. From 5, with
    // no batch 5, this may be batch 7.
    filter = "BATCHID >= " + FilterQuote(from) +
             " AND BANKCODE = " + FilterQuote(host::core::Fixed(bank_from, kBankCodeSize)) +
             " AND ACTIVESW = " + FilterQuote("A") + " AND SWMULTLOCK = 0";
    if (Cheques(in)) filter += " AND SWPRINTDEP = 0";
  } else {
    filter = "BATCHID = " + FilterQuote(from);
    if (!host::core::TrimmedTrailingBlanksAndNuls(bank_from).empty())
      filter += " AND BANKCODE = " + FilterQuote(host::core::Fixed(bank_from, kBankCodeSize));
  }
  Chain s;
  s.Then([&] { return c.open() ? SvInit(c.view()) : vs::kSubviewLoad; })
      .Then([&] { return SvOrder(c.view(), 0); })
      .Then([&] { return SvBrowse(c.view(), filter.c_str(), 1); });
  if (IsError(s.status())) return Failed(in, "BatchesPost - Browse QMBCTL", s.status());
  int batches = 0;
  while (!IsError(SvFetch(c.view()))) {
    ++batches;
    // The batch values and its bank have to be in place before `each`, whose filters and rows are
    // built from them.
    BatchOf(in, c);
    if (IsError(BankRead(in, c.Raw("BANKCODE"), nullptr))) return kFailed;
    if (IsError(each(c))) return kFailed;
    if (!range) break;
  }
  // A range that matches no batch is not an error; a single batch that is not there is.
  if (!range && batches == 0) return Failed(in, "BatchesPost - Read QMBCTL", kFailed);
  return 0;
}

// The entries of the current batch, each handed to `each` positioned on
// QMBTHD: all of them, or with a single batch the record's ENTRYNO (when
// it is given; 1000 when it does not exist). `each` answers false to stop.
template <class Each>
Status ForEntries(Instance& in, Each each) {
  BatchRun& b = BatchRunOf(in);
  RunState& st = RunStateOf(in);
  const ViewRecord h = SubviewRecord(in, kBatchHeader);
  std::string filter = "BATCHID = " + FilterQuote(b.batch_id);
  const std::string entry = host::core::TrimmedTrailingBlanksAndNuls(FieldText(in, kEntryNo));
  // Outside a range, cheques are handled one entry at a time even when the entry number is blank,
  // and a blank number that matches no row then fails. Receipts with a blank number take all
  // entries of the batch.
  const bool single = FieldInt16(in, kSwGetRange) == 0 && (Cheques(in) || !entry.empty());
  if (single) filter += " AND ENTRYNO = " + FilterQuote(host::core::Fixed(entry, kEntryNoSize));
  Chain s;
  s.Run(SvInit, h).PutText(h, "ENTRYNO", "00001").Then([&] {
    return SvBrowse(h.view(), filter.c_str(), 1);
  });
  if (IsError(s.status())) return Failed(in, "BtchRead - Browse QMBTHD", s.status());
  int entries = 0;
  while (!IsError(SvFetch(h.view()))) {
    ++entries;
    // The entry number is set before `each`, since EntryFilter and the rows written depend on it.
    b.entry_no = h.Raw("ENTRYNO");
    st.entry = b.entry_no;
    bool go_on = true;
    if (IsError(each(h, &go_on))) return kFailed;
    if (!go_on) break;
  }
  if (single && entries == 0) return Failed(in, "BtchRead - Read QMBTHD", kFailed);
  return 0;
}

}  // namespace

// Voids or aligns forms for the chosen entries without posting them. In a range it takes unprinted
// entries with a total below zero; a single entry is taken as it is.
Status ChequeNumbering(Instance& in) {
  if (IsError(CommandBegin(in))) return kFailed;
  const bool range = FieldInt16(in, kSwGetRange) != 0;
  bool stop = false;
  const Status s = ForBatches(in, [&](const ViewRecord&) -> Status {
    // `go_on` ends only the entries of one batch; this flag makes the batches still to be fetched
    // pass without effect.
    if (stop) return 0;
    return ForEntries(in, [&](const ViewRecord& h, bool* go_on) -> Status {
      if (range && (h.I16("SWCHQPRN") != 0 || h.Dec("TOTAMOUNT").Sign() >= 0)) return 0;
      // Forces NEXTNO to be read again for this entry's bank and not taken from an earlier form.
      ChequeRunOf(in).fresh = false;
      if (IsError(VoidAlignCheque(in)) || IsError(ExtraStubForms(in))) return kFailed;
      // A run whose last good number is known spoiled one cheque only.
      if (range && FieldInt32(in, kChkLastVal) != 0) *go_on = false, stop = true;
      return 0;
    });
  });
  return CommandEnd(in, s);
}

// Settles the print status after a run of forms, for unprinted entries with a total above zero.
// Each uses up one number and gets a register row, whether its form was accepted or not.
Status PrintStatusByBatch(Instance& in) {
  if (IsError(CommandBegin(in))) return kFailed;
  ChequeRun& cr = ChequeRunOf(in);
  const Status s = ForBatches(in, [&](const ViewRecord&) -> Status {
    bool printed = false;
    const Status e = ForEntries(in, [&](const ViewRecord& h, bool*) -> Status {
      if (h.I16("SWCHQPRN") != 0 || h.Dec("TOTAMOUNT").Sign() <= 0) return 0;
      if (IsError(NextNumber(in))) return kFailed;
      if (FieldInt16(in, kChkStatus) == kAccepted) {
        // With last good number 105, the entry that gets 105 is marked as printed and the one that
        // gets 106 is void. The field then stays void, so the entries after it, in later batches
        // too, are registered as void.
        if (FieldInt32(in, kChkLastVal) < cr.issued) {
          // This form and those after it were spoiled.
          const std::int16_t none = kVoid;
          host::core::StoreAt(none, in.FieldPtr(kChkStatus));
        } else {
          Chain m;
          m.PutI16(h, "SWCHQPRN", 1)
              .PutText(h, "REFERENCE", cr.issued_text)
              .PutDay(h, "DATECHQPRN", SessionDateOf(in))
              .Mode(h, kModeAny)
              .Run(SvUpdate, h);
          h.Mode(0);
          if (IsError(m.status())) return Failed(in, "BtchRead - Update QMBTHD", m.status());
          printed = true;
        }
      }
      return IsError(RegisterRow(in)) || IsError(AdvanceNumber(in)) ? kFailed : 0;
    });
    if (IsError(e)) return e;
    // The batch status changes only if at least one of its entries was marked; a batch whose forms
    // were all void keeps its status.
    return printed ? BatchStatusPrinted(in) : 0;
  });
  return CommandEnd(in, s);
}

}  // namespace qm::posting
