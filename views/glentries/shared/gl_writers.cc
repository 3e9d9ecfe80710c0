// The QM G/L entry writers of a posting run (gl_writers.h).
#include "gl_writers.h"

#include <cstdio>
#include <cstdlib>

#include "QMGLCO/layout.h"
#include "QMGLDT/layout.h"
#include "QMGLEN/layout.h"
#include "framework/chain.h"
#include "framework/status_rules.h"
#include "framework/view_record.h"

namespace qm::glentries {
namespace {

using framework::Chain;
using framework::IsError;
using framework::RecordFill;
using framework::ViewRecord;
namespace co = QMGLCO;
namespace en = QMGLEN;
namespace dt = QMGLDT;

// Answered where no view status applies, as for a blank rounding account, or where LineSetup has
// already reported the failure.
constexpr Status kFailed = 1000;
// RecordInitEx: a generated record with the next key; the lines' form
// numbers a line with its own mode.
constexpr std::int32_t kGenerate = 0, kGenerateLine = 2;

// Fields of the Bank Services bank currency row (BK0002).
constexpr std::int32_t kBkBank = 1, kBkCurrency = 2, kBkRoundingAccount = 7;
constexpr int kBkBankSize = 8;
// Fields of the G/L accounts (GL0001).
constexpr std::int32_t kGlAccount = 1, kGlDescription = 3;

// Base 10 is given explicitly, so leading zeros do not turn the number octal: "000045" gives 45.
// Text without digits gives 0.
std::int32_t Number(std::string_view digits) {
  return static_cast<std::int32_t>(std::strtol(std::string(digits).c_str(), nullptr, 10));
}

// Without `with_rate` the line keeps the CONVRATE its initialisation gave it. The rounding line
// asks for this, as its two amounts are the same home currency figure.
void PutRates(RecordFill& line, const GLRateBlock& r, bool with_rate) {
  line.Text(dt::RATETYPE, r.rate_type).Day(dt::RATEDATE, r.date);
  if (with_rate) line.Dec(dt::CONVRATE, r.rate);
  line.Dec(dt::RATESPREAD, r.spread)
      .I16(dt::RATEOPER, r.operation)
      .I16(dt::RATEMTCHCD, r.date_matching);
}

// The comments of a line: `text`, or the detail's receipt description
// followed by the first 60 characters of it.
std::string WithReceipt(const GLDetail& detail, const std::string& text) {
  // With a blank receipt description the text comes back at its full length, up to the 120
  // characters LineSetup composed; the 60 character limit applies just to the combined form.
  if (Trimmed(detail.receipt_description).empty()) return text;
  return Fixed(detail.receipt_description, 22) + Fixed(text, 60);
}

// What the bank line and the rounding line share: the account, the kind,
// the texts chosen for the bank side, and where and when.
void BankSideLine(RecordFill& l, std::string_view account, const GLTextSource& src,
                  const GLBank& bank) {
  // The description and reference are composed with `entry_description` true, so they start from
  // the entry's own description and not from that of the last detail. The caller adds amounts,
  // currency, rates and comments.
  l.Text(dt::ACCOUNT, account)
      .I16(dt::OPTTRTYPE, dt::kBankLine)
      .Text(dt::DESC, GLTextCompose(bank.send_desc, true, 60, "GH", src))
      .Text(dt::REFERENCE, GLTextCompose(bank.send_ref, true, 60, "GH", src))
      .Text(dt::ACCTDESC, bank.account_description)
      .Text(dt::BANK, bank.code)
      .Day(dt::TRANSDATE, src.entry->date)
      .Text(dt::SOURCEAPP, "QM")
      .Text(dt::SOURCETYPE, bank.gl_source);
}

// True when the line is to carry the bank's currency, rates and amounts instead of the entry's.
// LineSetup takes the rates by this test and GLTransDtlAdd the source amount, so both must keep
// using it or a line would mix two currencies.
bool ApArAllocation(const GLEntry& entry, const GLDetail& detail) {
  return entry.entry_type != 0 && detail.allocates;
}

}  // namespace

// Picks a text in two stages. A default is found first: the detail's description (unless
// `entry_description`), then the entry's description, then its reference. `choice` may then
// replace it. A choice that finds nothing, such as 2 without a payee code, and a choice not listed
// keep the default; choice 0 takes the reference even when blank.
std::string GLTextCompose(std::int16_t choice, bool entry_description, int length,
                          std::string_view ledger, const GLTextSource& src) {
  const GLEntry& entry = *src.entry;
  std::string text;
  if (src.detail != nullptr && !entry_description) text = Trimmed(src.detail->description);
  if (text.empty()) text = Trimmed(entry.description);
  if (text.empty()) text = Trimmed(entry.reference);
  switch (choice) {
    case 0:
      text = Trimmed(entry.reference);
      break;
    case 2:
      if (entry.payee && !Trimmed(entry.payee_code).empty())
        text = !Trimmed(entry.payee_name).empty() ? Trimmed(entry.payee_name)
                                                  : Trimmed(entry.payee_code);
      break;
    case 3:
      if (entry.payee && !Trimmed(entry.payee_code).empty()) text = Trimmed(entry.payee_code);
      break;
    case 4:
      if (src.detail != nullptr && !Trimmed(src.detail->comments).empty())
        text = Trimmed(src.detail->comments);
      break;
    // For GL, JC and GH, sequence 123, batch 000045 and entry 00007 give "Post:  123 - 1  Btch:
    // 000045 - 00007"; the double spaces come from the literals plus the format. Another ledger
    // code keeps the default text.
    case 5: {
      const std::string bank = Trimmed(src.bank_code);
      const std::string detail_no = src.detail != nullptr ? src.detail->detail_no : "";
      if (ledger == "AP") {
        text = bank + " - " + entry.batch_id + " - " + entry.entry_no;
      } else if (ledger == "AR") {
        text = bank + " - " + Trimmed(entry.reference) + " - " + entry.batch_id + " - " + detail_no;
      } else if (ledger == "GL" || ledger == "JC" || ledger == "GH") {
        char buffer[160];
        std::snprintf(buffer, sizeof buffer, "%s %d %s %s %s %s %s %s", "Post: ",
                      static_cast<int>(src.sequence), "-", "1", " Btch: ", entry.batch_id.c_str(),
                      "-", entry.entry_no.c_str());
        text = buffer;
      }
      break;
    }
    default:
      break;
  }
  return text.substr(0, static_cast<std::size_t>(length));
}

// Reports the step and hands `s` back, so callers can return the result directly. With `run`
// false, as for the control row and the entry's initialisation, run_failed stays as it was.
Status GLEntryWriter::Fail(Status s, std::string_view what, bool run) {
  if (report != nullptr) report->Diagnostic(what);
  if (run) run_failed = true;
  return s;
}

// Credits are kept negative, so debit plus credit is the entry's net: 100.00 and -99.99 leave
// 0.01. Zero counts as a debit. Unless balancing is 1 both sums stay zero, and GLTransHdrAdd then
// sees nothing to round.
void GLEntryWriter::GLDebitCreditAdd(const Decimal& amount) {
  if (balancing != 1) return;
  if (amount.Sign() >= 0)
    debit = SumOf(debit, amount);
  else
    credit = SumOf(credit, amount);
}

// Adds the control row once. The pending flag is cleared before the insert, so a second call does
// nothing even if the insert failed, and GLTransCtlUpdate can tell from the flag that no row was
// attempted.
Status GLEntryWriter::GLControlStart() {
  if (Skipped() || !control_pending) return 0;
  control_pending = false;
  if (functional_decimals < 0) functional_decimals = 4;
  const Status s = GLTransCtlAdd();
  if (IsError(s) && report != nullptr) report->Error(38012);
  // The entries hold the row's count until GLTransCtlCount posts it: one
  // update of the row per run instead of one per entry. Should the mode be
  // refused, they write it at each entry as before.
  if (!IsError(s)) tables.Of(views.entries).Mode(en::kModeCountHeld);
  return s;
}

// Inserts the run's control row. The sequence is right-aligned to 8 places in the description, and
// the company is cut to 6 characters.
Status GLEntryWriter::GLTransCtlAdd() {
  if (Skipped()) return 0;
  const ViewRecord c = tables.Of(views.control);
  Status s = SvRecordInitEx(c.view(), kGenerate);
  if (IsError(s)) return Fail(s, "GLTransCtlAdd - Generate QMGLCO", false);
  char desc[64];
  std::snprintf(desc, sizeof desc, "QM posting sequence %8d", static_cast<int>(sequence));
  Chain st;
  st.PutI32(c, co::BSEQUENCE, sequence)
      .PutText(c, co::SOURCEAPP, "QM")
      .PutText(c, co::DESC, desc)
      .PutText(c, co::COMPANYID, company_id.substr(0, 6))
      .PutText(c, co::FUNCCUR, functional_currency)
      .PutI16(c, co::FUNCCURDEC, functional_decimals)
      .Run(SvInsert, c);
  if (IsError(st.status())) return Fail(st.status(), "GLTransCtlAdd - Update QMGLCO", false);
  return 0;
}

// Begins an entry: clears the four running sums and fills the entry record, but does not insert
// it. The lines come next, and GLTransHdrAdd inserts the entry after them, so sums left from an
// earlier entry would distort its bank and rounding lines.
Status GLEntryWriter::GLTransHdrInit(const GLEntry& entry, const GLBank& bank) {
  if (Skipped()) return 0;
  debit = credit = line_sum = source_sum = Decimal();
  const ViewRecord e = tables.Of(views.entries);
  Status s = SvRecordInitEx(e.view(), kGenerate);
  if (IsError(s)) return Fail(s, "GLTransHdrInit - Generate QMGLEN", false);
  const std::string desc =
      Trimmed(entry.description).empty() ? entry.reference : entry.description;
  entry_fill.Reset(e);
  entry_fill.Text(en::BANK, bank.code)
      .Text(en::SOURCEAPP, "QM")
      .Text(en::SOURCETYPE, bank.gl_source)
      .I32(en::PSEQUENCE, sequence)
      .I32(en::ABATCHNUM, Number(entry.batch_id))
      .I32(en::AENTRYNUM, Number(entry.entry_no))
      .Text(en::DESC, desc)
      .Day(en::TRANSDATE, entry.date)
      .Text(en::FISCYEAR, entry.fiscal_year)
      .Text(en::FISCPERIOD, entry.period);
  s = entry_fill.Put();
  if (IsError(s)) return Fail(s, "GLTransHdrInit - Generate QMGLEN", false);
  return 0;
}

// Initialises a new line and puts what the detail line and its tax lines share. The caller must
// still put account, kind and amounts and insert it. GLTransDtlAdd calls this again before each
// tax line, because every insert needs a freshly generated record.
Status GLEntryWriter::LineSetup(const GLEntry& entry, const GLDetail& detail, const GLBank& bank) {
  const ViewRecord l = tables.Of(views.lines);
  Status s = SvRecordInitEx(l.view(), kGenerateLine);
  if (IsError(s)) return Fail(s, "GLTransDtlAddSetup - Generate QMGLDT");
  const GLTextSource src{&entry, &detail, bank.code, sequence};
  RecordFill& f = line_fill;
  f.Reset(l);
  // An allocation takes currency, decimals and rates from the bank side and the bank's general
  // comment choice. Other details use the entry's rates, the batch decimals and the detail comment
  // choice, with the receipt description in front.
  if (ApArAllocation(entry, detail)) {
    f.Text(dt::SRCECUR, entry.bank_rates.source_currency).I16(dt::SRCEDEC, bank.decimals);
    PutRates(f, entry.bank_rates, true);
    f.Text(dt::COMMENTS, GLTextCompose(bank.send_comment, false, 120, "GL", src));
  } else {
    const std::string comments = WithReceipt(
        detail, GLTextCompose(bank.send_comment_detail, false, 120, "GL", src));
    f.Text(dt::SRCECUR, entry.entry_rates.source_currency).I16(dt::SRCEDEC, entry.batch_decimals);
    PutRates(f, entry.entry_rates, true);
    f.Text(dt::COMMENTS, comments);
  }
  f.Text(dt::DESC, GLTextCompose(bank.send_desc_detail, false, 60, "GL", src))
      .Text(dt::REFERENCE, GLTextCompose(bank.send_ref_detail, false, 60, "GL", src))
      .Text(dt::BANK, bank.code)
      .Day(dt::TRANSDATE, entry.date)
      .Text(dt::SOURCEAPP, "QM")
      .Text(dt::SOURCETYPE, bank.gl_source)
      .Text(dt::ACCOUNTUF, detail.detail_no);
  s = f.Put();
  if (IsError(s)) return Fail(s, "GLTransDtlAddSetup - Generate QMGLDT");
  return 0;
}

// Writes one detail line and then up to three tax lines for each of five authorities, adding their
// amounts to the sums that the bank and rounding lines are built from. It must run between
// GLTransHdrInit and GLTransDtlBnkAdd.
Status GLEntryWriter::GLTransDtlAdd(const GLEntry& entry, const GLDetail& detail,
                                    const GLBank& bank) {
  if (Skipped()) return 0;
  const ViewRecord l = tables.Of(views.lines);
  // With manual_tax 2 the detail line is left out and just the tax lines are written; the source
  // sum then gets nothing from this detail.
  if (detail.manual_tax != 2) {
    if (IsError(LineSetup(entry, detail, bank))) return kFailed;
    RecordFill& f = line_fill;
    f.Reset(l);
    f.Text(dt::ACCOUNT, detail.account)
        .I16(dt::OPTTRTYPE, dt::kDetailLine)
        .Text(dt::ACCTDESC, detail.account_description);
    if (!detail.quantity.IsZero() && detail.quantities) f.Dec(dt::TRANSQTY, detail.quantity);
    // The first detail of an entry whose bank has no clearing accounts
    // carries no amounts when the document side posts them: an allocation,
    // or a retrieved A/P or A/R batch; a document applied (ALLOCMODE 3)
    // never does.
    const bool first_unclearing = !bank.clearing && detail.first;
    // A reversal run narrows the test: the first detail must allocate and have sub-details, and
    // the source of the batch does not count. In other runs either an allocation or a retrieved
    // batch is enough.
    const bool zero =
        detail.allocation_mode == 3 ||
        (reversal_run ? detail.allocates && detail.sub_details && first_unclearing
                      : first_unclearing &&
                            (detail.allocates ||
                             (entry.batch_source == 1 &&
                              (entry.source_ledger == "AR" || entry.source_ledger == "AP"))));
    // The line is inserted without amounts and the method returns at once, so no tax lines follow
    // and none of the sums change.
    if (zero) {
      Chain st;
      st.Then([&] { return f.Put(); }).Run(SvInsert, l);
      if (IsError(st.status())) return Fail(st.status(), "GLTransDtlAdd - Insert QMGLDT");
      return 0;
    }
    // Tax included in the amount is taken out, since it gets lines of its own, and the sign is
    // turned because the detail offsets the bank. A gl_amount of 110 with 10 tax included gives
    // -100.
    const Decimal amount = DifferenceOf(detail.gl_amount, detail.gl_tax_included).Negate();
    const Decimal source =
        ApArAllocation(entry, detail)
            ? DifferenceOf(detail.bank_amount, detail.bank_tax_included).Negate()
            : DifferenceOf(detail.amount, detail.tax_included).Negate();
    f.Dec(dt::TRANSAMT, amount).Dec(dt::SRCEAMT, source);
    GLDebitCreditAdd(amount);
    line_sum = SumOf(line_sum, amount);
    // Kept with the bank's sign, unlike line_sum: GLTransDtlBnkAdd uses it as it stands for the
    // source amount of a bank without clearing accounts, while it negates line_sum.
    source_sum = SumOf(source_sum, SumOf(detail.bank_amount, detail.tax_excluded));
    Chain st;
    st.Then([&] { return f.Put(); }).Run(SvInsert, l);
    if (IsError(st.status())) return Fail(st.status(), "GLTransDtlAdd - Insert QMGLDT");
  }
  // The tax lines, authority by authority: recoverable, expensed, allocated.
  for (std::size_t n = 0; n < 5; ++n) {
    struct TaxLine {
      std::int16_t kind;
      const Decimal& home;
      const Decimal& source;
      std::string account;
    };
    // For class type 1 the allocated tax goes to the authority's recoverable tax account;
    // otherwise it goes back to the detail's own account, whose description is then known without
    // a lookup.
    const bool allocated_to_recoverable = entry.class_type == 1;
    const TaxLine lines[] = {
        {dt::kRecoverableTax, detail.recoverable_hc[n], detail.recoverable_tc[n],
         entry.recoverable_accounts[n]},
        {dt::kExpensedTax, detail.expensed_hc[n], detail.expensed_tc[n],
         entry.expensed_accounts[n]},
        {dt::kAllocatedTax, detail.allocated_hc[n], detail.allocated_tc[n],
         allocated_to_recoverable ? entry.recoverable_accounts[n] : detail.account},
    };
    for (const TaxLine& t : lines) {
      // The home amount decides: a tax that is zero in home currency gets no line, whatever its
      // source amount.
      if (t.home.IsZero()) continue;
      if (IsError(LineSetup(entry, detail, bank))) return kFailed;
      std::string description;
      if (t.kind == dt::kAllocatedTax && !allocated_to_recoverable)
        description = detail.account_description;
      // The accounts view is optional. When it is absent or the account cannot be read, the
      // description stays as chosen above, which is blank except for tax allocated to the detail's
      // account; the failure does not stop the entry.
      if (views.accounts.instance != 0) {
        const ViewRecord accounts = tables.Of(views.accounts);
        Chain look;
        look.Run(SvInit, accounts).PutText(accounts, kGlAccount, t.account).Run(SvRead, accounts);
        if (!look.failed()) description = accounts.Text(kGlDescription);
      }
      const Decimal amount = t.home.Negate();
      RecordFill& f = line_fill;
      f.Reset(l);
      f.Text(dt::ACCOUNT, t.account)
          .I16(dt::OPTTRTYPE, t.kind)
          .Text(dt::ACCTDESC, description)
          .Dec(dt::TRANSAMT, amount)
          .Dec(dt::SRCEAMT, t.source.Negate());
      Chain st;
      st.Then([&] { return f.Put(); }).Run(SvInsert, l);
      if (IsError(st.status())) return Fail(st.status(), "GLTransDtlAdd - Insert QMGLDT");
      // The tax counts in the balance and in line_sum, so a bank line derived from line_sum
      // offsets it too: -100 for the detail and -10 for tax make a bank amount of 110.
      GLDebitCreditAdd(amount);
      line_sum = SumOf(line_sum, amount);
    }
  }
  return 0;
}

// Writes the bank side of the entry. It has to follow the last detail, because without clearing
// accounts its amounts come from the sums of the lines already written.
Status GLEntryWriter::GLTransDtlBnkAdd(const GLEntry& entry, const GLDetail& last,
                                       const GLBank& bank) {
  if (Skipped()) return 0;
  const ViewRecord l = tables.Of(views.lines);
  Status s = SvRecordInitEx(l.view(), kGenerateLine);
  if (IsError(s)) return Fail(s, "GLTransDtlBnkAdd - Generate QMGLDT");
  const GLTextSource src{&entry, &last, bank.code, sequence};
  Decimal amount, source;
  // With clearing accounts the bank line takes the entry's own amounts, and a zero total leaves
  // the functional amount at zero. Without them it offsets the lines written, except that a single
  // allocating detail leaves both amounts at zero.
  if (bank.clearing) {
    if (!entry.total.IsZero()) amount = entry.functional;
    source = entry.bank_amount;
  } else if (!(last.allocates && entry.details == 1)) {
    amount = line_sum.Negate();
    source = source_sum;
  }
  // A document applied puts no amounts on the bank side and adds nothing to the balance, matching
  // its detail line, which was inserted without amounts.
  if (last.allocation_mode == 3)
    amount = source = Decimal();
  else
    GLDebitCreditAdd(entry.functional);
  const std::string comment = GLTextCompose(bank.send_comment, true, 120, "GH", src);
  // The comment was composed to 120 characters. An allocation keeps that length; otherwise it is
  // cut to 60, with or without a receipt description in front.
  const std::string comments =
      ApArAllocation(entry, last) ? comment : WithReceipt(last, comment.substr(0, 60));
  RecordFill& f = line_fill;
  f.Reset(l);
  BankSideLine(f, bank.account, src, bank);
  f.Dec(dt::TRANSAMT, amount)
      .Dec(dt::SRCEAMT, source)
      .Text(dt::SRCECUR, entry.bank_rates.source_currency)
      .I16(dt::SRCEDEC, entry.batch_decimals);
  PutRates(f, entry.bank_rates, true);
  f.Text(dt::COMMENTS, comments);
  Chain st;
  st.Then([&] { return f.Put(); }).Run(SvInsert, l);
  if (IsError(st.status())) return Fail(st.status(), "GLTransDtlBnkAdd - Insert QMGLDT");
  return 0;
}

// Writes a line that brings the entry's net to zero, on the rounding account of the bank and the
// entry's source currency. The cases turned away below answer 0, and the entry goes on without
// such a line.
Status GLEntryWriter::GLTransDtlRoundingAdd(const GLEntry& entry, const GLDetail& last,
                                            const GLBank& bank, const Decimal& net) {
  if (Skipped() || balancing != 1 || last.allocation_mode == 3 || !bank.clearing || reversal_run)
    return 0;
  const ViewRecord l = tables.Of(views.lines);
  Status s = SvRecordInitEx(l.view(), kGenerateLine);
  if (IsError(s)) return Fail(s, "GLTransDtlRoundingAdd - Generate QMGLDT");
  const ViewRecord bk = tables.Of(views.bank_currencies);
  Chain read;
  read.Run(SvInit, bk)
      .PutText(bk, kBkBank, bank.code.substr(0, kBkBankSize))
      .PutText(bk, kBkCurrency, entry.entry_rates.source_currency)
      .Run(SvRead, bk);
  if (IsError(read.status())) return Fail(read.status(), "GLTransDtlRoundingAdd - Read BKCUR");
  const std::string account = bk.Text(kBkRoundingAccount);
  // Without a rounding account the difference cannot be placed, so the entry fails here, with
  // 38073 naming the bank, before its header is inserted.
  if (account.empty()) {
    if (report != nullptr) report->Error(38073, Trimmed(bank.code));
    return Fail(kFailed, "GLTransDtlRoundingAdd - Blank Account");
  }
  const GLTextSource src{&entry, &last, bank.code, sequence};
  // A net of 0.01 is offset by -0.01. The difference exists in home currency, so the same figure
  // serves as source amount, with the home currency as the line's source currency.
  const Decimal amount = net.Negate();
  RecordFill& f = line_fill;
  f.Reset(l);
  BankSideLine(f, account, src, bank);
  f.Dec(dt::TRANSAMT, amount)
      .Dec(dt::SRCEAMT, amount)
      .Text(dt::SRCECUR, entry.bank_rates.home_currency)
      .I16(dt::SRCEDEC, bank.decimals);
  PutRates(f, entry.bank_rates, false);
  f.Text(dt::COMMENTS, GLTextCompose(bank.send_comment, true, 120, "GH", src));
  Chain st;
  st.Then([&] { return f.Put(); }).Run(SvInsert, l);
  if (IsError(st.status())) return Fail(st.status(), "GLTransDtlRoundingAdd - Insert QMGLDT");
  return 0;
}

// Closes the entry: the rounding line if needed, then the entry's insert, then the post of its
// lines. The detail and bank lines must already be written, as the net is taken from their sums.
Status GLEntryWriter::GLTransHdrAdd(const GLEntry& entry, const GLDetail& last,
                                    const GLBank& bank) {
  if (Skipped()) return 0;
  const Decimal net = SumOf(debit, credit);
  // A last detail with manual_tax 2 suppresses the rounding line even when the net is not zero.
  if (last.manual_tax != 2 && !net.IsZero()) {
    const Status s = GLTransDtlRoundingAdd(entry, last, bank, net);
    if (IsError(s)) return s;
  }
  Status s = SvInsert(views.entries);
  if (IsError(s)) return Fail(s, "GLTransHdrAdd - Insert QMGLEN - Entry does not balance");
  // The lines are held until Post; the next entry's initialisation would
  // cancel what is still held.
  s = SvPost(views.lines);
  if (IsError(s)) return Fail(s, "GLTransHdrAdd - Post QMGLDT");
  return 0;
}

// Posts the count that the entries view has held since GLControlStart. The mode goes back to 0
// before the status is tested, so the view does not stay in held mode after a failed post.
Status GLEntryWriter::GLTransCtlCount() {
  if (Skipped() || views.entries.instance == 0) return 0;
  const ViewRecord e = tables.Of(views.entries);
  const Status s = SvPost(e.view());
  e.Mode(0);
  if (IsError(s)) {
    if (report != nullptr) report->Error(37982, "1");
    return Fail(s, "GLTransCtlUpdate - View Update failed", false);
  }
  return 0;
}

// Ends the run's control row. The held count must be posted first: the row is read back
// afterwards, and its NENTRIES decides whether it stays.
Status GLEntryWriter::GLTransCtlUpdate() {
  if (Skipped()) return 0;
  // The entries' count written into the row: its one update of the run.
  if (const Status s = GLTransCtlCount(); IsError(s)) return s;
  // Still pending means GLControlStart did not add a row in this run, so there is none to read,
  // delete or post.
  if (control_pending) return 0;
  const ViewRecord c = tables.Of(views.control);
  // The row as stored; updating it again would write it unchanged.
  Chain st;
  st.PutI32(c, co::BSEQUENCE, sequence).Run(SvRead, c);
  if (IsError(st.status())) {
    if (report != nullptr) report->Error(37982, "1");
    return Fail(st.status(), "GLTransCtlUpdate - View Update failed", false);
  }
  // A run that wrote no entries leaves no control row behind. The delete is followed by the same
  // post as a row that is kept.
  if (c.I32(co::NENTRIES) == 0) {
    const Status s = SvDelete(c.view());
    if (IsError(s)) {
      if (report != nullptr) report->Error(37982, "1");
      return Fail(s, "GLTransCtlUpdate - View Delete failed", false);
    }
  }
  const Status s = SvPost(c.view());
  if (IsError(s)) {
    if (report != nullptr) report->Error(37982, "1");
    return Fail(s, "GLTransCtlUpdate - View Post failed", false);
  }
  return 0;
}

}  // namespace qm::glentries
