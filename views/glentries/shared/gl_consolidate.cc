// The consolidation of QM G/L entries before their transfer (one entry per
// bank, date and sequence under the control row 9999999, one debit and one
// credit line per account), the purge of a transferred sequence, and the
// optional fields of a journal line (gl_transfer.h).
#include <cstdio>

#include "QMGLCO/layout.h"
#include "QMGLDT/layout.h"
#include "QMGLEN/layout.h"
#include "QMPJDT/layout.h"
#include "QMPJHD/layout.h"
#include "framework/message_posting.h"
#include "framework/meters.h"
#include "framework/resource_locks.h"
#include "framework/routines.h"
#include "framework/slots.h"
#include "framework/standalone_slots.h"
#include "framework/view_record.h"
#include "gl_transfer.h"
#include "gl_transfer_fields.h"
#include "gl_views.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "modules/gl_layout.h"
#include "host/services/session.h"
#include "views/transactions/shared/record_view.h"

namespace qm::glentries {

using framework::ErrPost;
using framework::IsError;
using framework::MessageArg;
using framework::MessagePost;
namespace sa = framework::standalone;
namespace co = QMGLCO;
namespace en = QMGLEN;
namespace dt = QMGLDT;
namespace pjhd = transactions::QMPJHD;
namespace pjdt = transactions::QMPJDT;
using namespace host::modules;

namespace {

// The decimals of the functional currency in the host's currency table; 2
// when the table has no row for it.
std::int16_t FunctionalDecimals(Instance& in, const std::string& currency) {
  host::services::Currency found;
  host::services::Session* session = framework::SessionOf(in);
  // Having no session counts the same as an unknown currency: both give 2 decimals, and no error
  // is raised.
  if (session == nullptr || session->data().FindCurrency(currency, &found) != 0) return 2;
  return static_cast<std::int16_t>(found.decimals);
}
// How long the consolidation waits for the options counter lock.
constexpr std::chrono::milliseconds kOptionsWait{5000};
}  // namespace

// Runs Consolidate and turns whatever error it gives into kFailed. The diagnostic callback is used
// only outside range mode. Finding nothing to consolidate is a success that merely posts a
// different message, 37409 instead of 37400.
Status GLTransfer::GLTConsolidateGL() {
  framework::MeterText(in_, 37392, std::to_string(options.next_sequence));
  const Status s = Consolidate();
  if (IsError(s)) {
    if (!range() && diagnostic) diagnostic("GLTConsolidateGL - QMCONS");
    return kFailed;
  }
  MessagePost(in_, consolidated_ > 0 ? 37400 : 37409);
  return 0;
}

// Reads source rows through control, entries and lines and writes the consolidated ones through
// the second set (control2, entries2, lines2), so writing does not move the cursors being read.
// Two control breaks are nested: the outer loop starts a group at a new sequence, bank or date,
// the inner one totals the group's lines per account. An account is written only when the next one
// turns up, so one is usually pending.
Status GLTransfer::Consolidate() {
  ViewRecord c, e, l, c2, e2, l2;
  for (auto [slot, out] : {std::pair{slots_.control2, &c2}, {slots_.entries2, &e2},
                           {slots_.lines2, &l2}, {slots_.control, &c}, {slots_.entries, &e},
                           {slots_.lines, &l}})
    if (IsError(Slot(slot, out))) return 100;
  // Only the writing set is composed. The links let a new entry take its key from the control row
  // and a new line take its key from the entry.
  const sa::ComposeRow rows[] = {
      {slots_.control2, 1, {slots_.entries2}},
      {slots_.entries2, 2, {slots_.control2, slots_.lines2}},
      {slots_.lines2, 1, {slots_.entries2}},
  };
  if (IsError(sa::SubviewsCompose(in_, rows))) return 100;
  // Set before the loop because ConsolidatedControl and WriteAccount both store it.
  functional_decimals_ = FunctionalDecimals(in_, functional_currency);
  consolidated_ = 0;
  account_.clear();
  // Range mode covers lower_ to current_, otherwise current_ alone. Putting the lower bound into
  // the key before the browse starts the reading there.
  const std::int32_t from = range() ? lower_ : current_;
  std::string filter = range() ? "BSEQUENCE >= " + std::to_string(lower_) +
                                     " AND BSEQUENCE <= " + std::to_string(current_)
                               : "BSEQUENCE = " + std::to_string(current_);
  Status s = SvInit(e.view());
  // Key 2 puts entries of the same sequence, bank and date next to each other. The group test
  // below compares only with the group last opened, so in another order one group would be split
  // into several.
  if (!IsError(s)) s = SvOrder(e.view(), 2);
  if (!IsError(s)) s = e.PutI32(en::BSEQUENCE, from);
  if (!IsError(s)) s = SvBrowse(e.view(), filter.c_str(), 1);
  if (IsError(s)) return s;
  std::int32_t previous = -1;
  bool included = false, group = false, entry_saved = false;
  while (SvFetch(e.view()) == 0) {
    const std::int32_t sequence = e.I32(en::BSEQUENCE);
    const std::int32_t number = e.I32(en::ESEQUENCE);
    const std::string bank = e.Text(en::BANK);
    const Date date = e.Day(en::TRANSDATE);
    // Entries come in ascending sequence, so nothing after this point can qualify. The second test
    // keeps the run from consolidating its own output when the upper bound reaches 9999999.
    if (sequence > current_ || sequence == kConsolidatedSequence) break;
    // The control row is checked once per sequence and the answer kept in included. It must not be
    // checked again per entry: MarkSource sets both switches as soon as the first group opens, and
    // the rest of the sequence would then be passed over.
    if (sequence != previous) {
      previous = sequence;
      s = c.PutI32(co::BSEQUENCE, sequence);
      if (IsError(s) || SvRead(c.view()) != 0 || c.I16(co::SWGLCONSL) != 0 ||
          c.I16(co::SWPOSTGL) != 0) {
        included = false;
        continue;
      }
      included = true;
    }
    if (!included) continue;
    // Done at the first included entry only, so a run that finds nothing leaves the consolidation
    // number and the 9999999 row as they were.
    if (!group) {
      if (IsError(s = AdvanceConsolidation())) return s;
      if (IsError(s = ConsolidatedControl())) return s;
    }
    char meter[64];
    std::snprintf(meter, sizeof meter, "%s %d %d", bank.c_str(),
                  static_cast<int>(options.next_sequence), static_cast<int>(number));
    framework::MeterText(in_, 37393, meter);
    // Entries 12/A/5 Jan, 12/A/5 Jan and 12/A/6 Jan (sequence, bank, date) make two groups. The
    // second entry only raises the count, because opening the group already read the lines of
    // both.
    const bool same = group && sequence == group_sequence_ && bank == group_bank_ &&
                      host::core::DateToDays(date) == host::core::DateToDays(group_date_);
    if (!same) {
      // The previous group's last account must go out before the group_ members change, since
      // WriteAccount takes bank, date and source type from them.
      if (group) {
        if (IsError(s = WriteAccount())) return s;
        if (IsError(s = SaveEntry())) return s;
      }
      group = true;
      group_bank_ = bank;
      group_date_ = date;
      group_sequence_ = sequence;
      // Year, period and source type are taken from the first entry of the group.
      group_year_ = e.Text(en::FISCYEAR);
      group_period_ = e.Text(en::FISCPERIOD);
      group_type_ = e.Text(en::SOURCETYPE);
      // Without this, a group that has no lines would write the previous group's account a second
      // time. WriteAccount skips an empty account.
      account_.clear();
      if (IsError(s = MarkSource(sequence))) return s;
      if (IsError(s = SetUpEntry())) return s;
      debit_ = credit_ = debit_qty_ = credit_qty_ = Decimal();
      debit_lines_ = credit_lines_ = 0;
      // Selects by sequence, bank and date but not by ESEQUENCE, so the lines of all the group's
      // entries are read together.
      const std::string lines = "BANK = " + host::db::FilterQuote(Trimmed(bank)) +
                                " AND TRANSDATE = " + host::core::DateDigits(date) +
                                " AND BSEQUENCE = " + std::to_string(sequence);
      s = SvOrder(l.view(), 2);
      if (!IsError(s)) s = SvInit(l.view());
      if (!IsError(s)) s = l.PutI32(dt::BSEQUENCE, sequence);
      if (!IsError(s)) s = SvBrowse(l.view(), lines.c_str(), 1);
      if (IsError(s)) return s;
      bool first_line = true;
      while (SvFetch(l.view()) == 0) {
        const std::string account = l.Text(dt::ACCOUNT);
        // The first line only sets the account to compare with; there is no total to write yet.
        if (first_line) account_ = account, first_line = false;
        if (account != account_) {
          if (IsError(s = WriteAccount())) return s;
          if (IsError(s = SaveEntry())) return s;
          account_ = account;
          debit_ = credit_ = debit_qty_ = credit_qty_ = Decimal();
          debit_lines_ = credit_lines_ = 0;
        }
        const Decimal amount = l.Dec(dt::TRANSAMT);
        const Decimal quantity = l.Dec(dt::TRANSQTY);
        // Credits are summed as absolute amounts, quantities with the sign they have. Amounts 100,
        // -30 and 50 on one account give a debit of 150 and a credit of 30. A zero amount adds to
        // neither side, nor does its quantity.
        if (amount.Sign() > 0) {
          debit_ = SumOf(debit_, amount), debit_qty_ = SumOf(debit_qty_, quantity);
          ++debit_lines_;
        } else if (amount.Sign() < 0) {
          credit_ = SumOf(credit_, amount.Abs()), credit_qty_ = SumOf(credit_qty_, quantity);
          ++credit_lines_;
        }
      }
    }
    // Counts source entries, not the groups made from them. The meter follows it up to 94, which
    // leaves 96 and 100 for the end of the run.
    ++consolidated_;
    if (consolidated_ < 95) framework::MeterPos(in_, consolidated_);
  }
  (void)entry_saved;
  // No further account came to push the last one out, so it is still pending and is written here.
  if (consolidated_ > 0 && !Trimmed(account_).empty()) {
    if (IsError(s = WriteAccount())) return s;
    if (IsError(s = SaveEntry())) return s;
    // The row is read again first, so that the update works from what is stored, including the
    // counts that the entry inserts moved.
    s = c2.PutI32(co::BSEQUENCE, kConsolidatedSequence);
    if (!IsError(s)) s = SvRead(c2.view());
    if (!IsError(s)) s = SvUpdate(c2.view());
    if (!IsError(s)) s = SvPost(c2.view());
    if (IsError(s)) return s;
  }
  for (int slot : {slots_.lines2, slots_.entries2, slots_.control2}) sa::SubviewClose(in_, slot);
  framework::MeterPos(in_, 96);
  framework::MeterPos(in_, 100);
  // From here the object works on the consolidated sequence instead of the source one. This
  // happens even when no entry was consolidated.
  current_ = kConsolidatedSequence;
  transactions::TraceLine(in_, "Records Consolidated: " + std::to_string(consolidated_));
  return 0;
}

// GLCONSOLN goes up by one under the options counter lock, waited for
// within a bound: a lock held past it fails the consolidation (30011).
Status GLTransfer::AdvanceConsolidation() {
  framework::OptionsWait wait;
  wait.lock.limit = kOptionsWait;
  // The options are read inside the callback, under the lock, so the increment starts from the
  // stored number and not from one read earlier. Two runs therefore cannot both raise 41 to 42.
  return framework::OptionsCounterUpdate(
      in_,
      [&]() -> Status {
        ViewRecord o;
        Status s = Slot(slots_.options, &o);
        if (!IsError(s)) s = ReadOptions(o.view());
        if (IsError(s)) {
          ErrPost(in_, 37306, MessageArg::Text("QMOPTIO"));
          return kFailed;
        }
        s = o.PutI32(options::GLCONSOLN, o.I32(options::GLCONSOLN) + 1);
        if (!IsError(s)) s = SvUpdate(o.view());
        if (!IsError(s)) s = SvPost(o.view());
        return s;
      },
      wait);
}

// The consolidated control row. One left untransferred by a failed
// transfer keeps its entries and takes the new ones beside them, so that
// nothing consolidated is lost or sent twice; one already transferred (its
// purge failed) goes with its entries and lines.
Status GLTransfer::ConsolidatedControl() {
  ViewRecord c2;
  Status s = Slot(slots_.control2, &c2);
  if (!IsError(s)) s = c2.PutI32(co::BSEQUENCE, kConsolidatedSequence);
  const bool exists = !IsError(s) && SvRead(c2.view()) == 0;
  char desc[96];
  std::snprintf(desc, sizeof desc, "%d %s %s", static_cast<int>(options.consolidation),
                " Consol. by QM on ", host::core::DateDisplay(today_).c_str());
  // SWPOSTGL 0 marks a row still waiting for its transfer. Only its description changes; its
  // entries, lines and counts stay, and the new entries are added to them.
  if (exists && c2.I16(co::SWPOSTGL) == 0) {
    s = c2.PutText(co::DESC, desc);
    if (!IsError(s)) s = SvUpdate(c2.view());
    return s;
  }
  // A row that exists at this point was already transferred. It is removed with its entries and
  // lines before a fresh one is inserted under the same number.
  if (exists && IsError(s = GLTPurgeTrans(kConsolidatedSequence))) return s;
  s = SvInit(c2.view());
  if (!IsError(s)) s = c2.PutI32(co::BSEQUENCE, kConsolidatedSequence);
  if (!IsError(s)) s = c2.PutText(co::SOURCEAPP, "QM");
  if (!IsError(s)) s = c2.PutText(co::DESC, desc);
  if (!IsError(s)) s = c2.PutText(co::COMPANYID, company_id);
  if (!IsError(s)) s = c2.PutText(co::FUNCCUR, functional_currency);
  if (!IsError(s)) s = c2.PutI16(co::FUNCCURDEC, functional_decimals_);
  // Marks the row as consolidated, which also makes it fail the test that Consolidate applies to
  // source sequences.
  if (!IsError(s)) s = c2.PutI16(co::SWGLCONSL, 1);
  if (!IsError(s)) s = SvInsert(c2.view());
  return s;
}

// Flags a source sequence as both consolidated and transferred, so later runs pass over it; its
// amounts go on under 9999999. A missing control row is a failure.
Status GLTransfer::MarkSource(std::int32_t sequence) {
  ViewRecord c;
  Status s = Slot(slots_.control, &c);
  if (!IsError(s)) s = c.PutI32(co::BSEQUENCE, sequence);
  if (IsError(s) || SvRead(c.view()) != 0) return kFailed;
  // Called for every group, so a sequence with several banks or dates gets here again; the
  // switches are set only the first time.
  if (c.I16(co::SWGLCONSL) != 0) return 0;
  s = c.PutI16(co::SWGLCONSL, 1);
  if (!IsError(s)) s = c.PutI16(co::SWPOSTGL, 1);
  if (!IsError(s)) s = SvUpdate(c.view());
  if (!IsError(s)) s = SvPost(c.view());
  return s;
}

// Fills the entry record for the group just opened but does not insert it; SaveEntry does that
// once the first account is complete. ESEQUENCE is not put here, as the entry's initialisation
// takes it from the control row's NEXTENTRY.
Status GLTransfer::SetUpEntry() {
  ViewRecord c2, e2;
  Status s = Slot(slots_.control2, &c2);
  if (!IsError(s)) s = Slot(slots_.entries2, &e2);
  if (!IsError(s)) s = c2.PutI32(co::BSEQUENCE, kConsolidatedSequence);
  if (!IsError(s)) s = SvRecordInitEx(e2.view(), 0);
  char desc[128];
  std::snprintf(desc, sizeof desc, "%d %s %s", static_cast<int>(options.consolidation),
                " Consol. by QM on ", host::core::DateDisplay(today_).c_str());
  if (!IsError(s)) s = e2.PutI32(en::BSEQUENCE, kConsolidatedSequence, true);
  if (!IsError(s)) s = e2.PutText(en::SOURCEAPP, "QM", true);
  if (!IsError(s)) s = e2.PutText(en::SOURCETYPE, group_type_, true);
  // The consolidated entry may stand for several source entries, so these are cleared.
  // Initialisation sets them to 1, hence the explicit 0.
  for (std::int32_t f : {en::PSEQUENCE, en::ABATCHNUM, en::AENTRYNUM})
    if (!IsError(s)) s = e2.PutI32(f, 0, true);
  if (!IsError(s)) s = e2.PutText(en::BANK, group_bank_, true);
  if (!IsError(s)) s = e2.PutText(en::DESC, desc, true);
  if (!IsError(s)) s = e2.PutDay(en::TRANSDATE, group_date_);
  if (!IsError(s)) s = e2.PutText(en::FISCYEAR, group_year_, true);
  if (!IsError(s)) s = e2.PutText(en::FISCPERIOD, group_period_, true);
  entry_saved_ = false;
  return s;
}

// Insert the first time, Update after; the lines written so far are held
// until Post, and the next entry's initialisation would cancel them.
Status GLTransfer::SaveEntry() {
  ViewRecord e2, l2;
  Status s = Slot(slots_.entries2, &e2);
  if (!IsError(s)) s = Slot(slots_.lines2, &l2);
  // A group with three accounts gives one insert and two updates. The flag is set only after a
  // success, and SetUpEntry clears it for the next group.
  if (!IsError(s)) s = entry_saved_ ? SvUpdate(e2.view()) : SvInsert(e2.view());
  if (!IsError(s)) entry_saved_ = true;
  if (!IsError(s)) s = SvPost(l2.view());
  return s;
}

// Writes the pending account as at most two lines, a debit and a credit, never netted against each
// other. It does not reset the totals; the caller does that when it moves to the next account.
Status GLTransfer::WriteAccount() {
  if (Trimmed(account_).empty()) return 0;
  ViewRecord l2;
  Status s = Slot(slots_.lines2, &l2);
  if (IsError(s)) return s;
  char desc[128];
  std::snprintf(desc, sizeof desc, "%d %s %s", static_cast<int>(options.consolidation),
                " Consol. by QM on ", host::core::DateDisplay(today_).c_str());
  const std::string reference = "QM - " + std::string(" ") + Trimmed(group_bank_);
  auto line = [&](const Decimal& amount, const Decimal& quantity) {
    // Mode 2 makes the line take the next DSEQUENCE, so the debit and the credit of one account do
    // not collide on the key.
    Status r = SvRecordInitEx(l2.view(), 2);
    if (!IsError(r)) r = l2.PutText(dt::ACCOUNT, account_);
    if (!IsError(r)) r = l2.PutText(dt::SRCECUR, functional_currency);
    if (!IsError(r)) r = l2.PutText(dt::DESC, desc);
    if (!IsError(r)) r = l2.PutText(dt::REFERENCE, reference);
    if (!IsError(r)) r = l2.PutI16(dt::SRCEDEC, functional_decimals_);
    if (!IsError(r)) r = l2.PutText(dt::RATETYPE, rate_type);
    if (!IsError(r)) r = l2.PutDay(dt::RATEDATE, today_);
    // The line is already in functional currency, so the rate is 1 and the same amount goes into
    // TRANSAMT and SRCEAMT. The spread is put as 0 because initialisation sets it to 1.
    if (!IsError(r)) r = l2.PutDec(dt::CONVRATE, Decimal::FromInt(1));
    if (!IsError(r)) r = l2.PutDec(dt::RATESPREAD, Decimal());
    if (!IsError(r)) r = l2.PutI16(dt::RATEMTCHCD, 1);
    if (!IsError(r)) r = l2.PutI16(dt::RATEOPER, 1);
    if (!IsError(r)) r = l2.PutDay(dt::TRANSDATE, group_date_);
    if (!IsError(r)) r = l2.PutText(dt::BANK, group_bank_);
    if (!IsError(r)) r = l2.PutDec(dt::TRANSAMT, amount);
    if (!IsError(r)) r = l2.PutDec(dt::SRCEAMT, amount);
    if (!IsError(r)) r = l2.PutDec(dt::TRANSQTY, quantity);
    if (!IsError(r)) r = l2.PutText(dt::SOURCEAPP, "QM");
    if (!IsError(r)) r = l2.PutText(dt::SOURCETYPE, group_type_);
    if (!IsError(r)) r = SvInsert(l2.view());
    return r;
  };
  // Debit 150 and credit 30 write 150 and -30; debit 0 and credit 30 write only -30. When both are
  // zero, one line of 0 is written, so the account still appears.
  if (!debit_.IsZero() || credit_.IsZero()) s = line(debit_, debit_qty_);
  if (!IsError(s) && !credit_.IsZero()) s = line(credit_.Negate(), credit_qty_);
  return s;
}

// The control row of `sequence` with its entries and lines: a purged
// sequence leaves nothing that a later consolidation could send again.
Status GLTransfer::GLTPurgeTrans(std::int32_t sequence) {
  ViewRecord c, e, l;
  Status s = Slot(slots_.control, &c);
  if (!IsError(s)) s = Slot(slots_.entries, &e);
  if (!IsError(s)) s = Slot(slots_.lines, &l);
  const std::string filter = "BSEQUENCE = " + host::db::FilterQuote(std::to_string(sequence));
  // Lines go first, then entries, and the control row last. A failure stops the chain, so the
  // control row is still there to identify whatever was not deleted.
  if (!IsError(s)) s = SvFilterDelete(l.view(), filter.c_str(), 0);
  if (!IsError(s)) s = SvPost(l.view());
  if (!IsError(s)) s = SvFilterDelete(e.view(), filter.c_str(), 0);
  if (!IsError(s)) s = SvFilterDelete(c.view(), filter.c_str(), 0);
  if (IsError(s) && !range() && diagnostic) diagnostic("GLTPurgeTrans - QMGLCO");
  return s;
}

// ---- Optional fields of a journal line ----

Status GLTransfer::GLTJournalDtlOptFields() {
  ViewRecord j, l;
  Status s = Slot(slots_.gl_lines, &j);
  if (!IsError(s)) s = Slot(slots_.lines, &l);
  if (IsError(s)) return s;
  j.PutI16(GL0010::PROCESSCMD, 0);
  SvProcess(j.view());
  // The journal entry the QM G/L entry came from: reading it first puts its
  // key into the views composed under it.
  ViewRecord header, values;
  // From here on, a view that cannot be opened or a row that is not found just means no values,
  // and the answer is 0. Only a failed write in OfferOptionalField comes back as an error.
  if (IsError(Slot(slots_.journal_headers, &header))) return 0;
  s = SvOrder(header.view(), 0);
  if (!IsError(s)) s = header.PutI32(pjhd::POSTSEQ, entry_sequence_);
  if (!IsError(s)) s = header.PutI32(pjhd::POSTENTRY, entry_number_);
  const bool header_found = !IsError(s) && SvRead(header.view()) == 0;
  if (!header_found) return 0;  // no journal entry: no values
  // Narrowed further for a detail: sequence 12, entry 3, detail 2 give "POSTSEQ = 12 AND POSTENTRY
  // = 3 AND POSTDETAIL = 2". For the bank line the first two conditions are enough.
  std::string filter = "POSTSEQ = " + std::to_string(entry_sequence_) +
                       " AND POSTENTRY = " + std::to_string(entry_number_);
  // Part of the key under which OfferOptionalField looks up the setup: 0 for header values, 1 for
  // detail values.
  std::int16_t location = 0;
  if (l.I16(dt::OPTTRTYPE) == dt::kBankLine) {
    // The bank line: the journal header's values.
    if (IsError(Slot(slots_.journal_header_values, &values))) return 0;
  } else {
    // Any other line: the values of the journal detail it came from (the
    // first 10 characters of ACCOUNTUF name it). A detail without values
    // has nothing to offer.
    ViewRecord details;
    if (IsError(Slot(slots_.journal_details, &details))) return 0;
    const std::string detail_no = Fixed(l.Text(dt::ACCOUNTUF), 10);
    const std::string find =
        filter + " AND DETAILNO = " + host::db::FilterQuote(Trimmed(detail_no));
    bool found = false;
    if (!IsError(SvBrowse(details.view(), find.c_str(), 1)))
      while (!found && SvFetch(details.view()) == 0)
        found = Fixed(details.Text(pjdt::DETAILNO), 10) == detail_no;
    if (!found || details.I32(pjdt::VALUES) == 0) return 0;
    filter += " AND POSTDETAIL = " + std::to_string(details.I32(pjdt::POSTDETAIL));
    if (IsError(Slot(slots_.journal_detail_values, &values))) return 0;
    location = 1;
  }
  // The values views of the journal header and detail name their fields
  // alike but number them apart: they are found by name.
  if (!values.Has("OPTFIELD") || !values.Has("VALUE") ||
      IsError(SvBrowse(values.view(), filter.c_str(), 1)))
    return 0;
  while (SvFetch(values.view()) == 0) {
    s = OfferOptionalField(values.Text("OPTFIELD"), values.Text("VALUE"), location);
    if (IsError(s)) return s;
  }
  return 0;
}

// Passes one value through a series of tests and writes it to the G/L line only if it meets them
// all: the field is set up for the location, it is switched on for the line's type, and the
// account has it. Failing a test gives 0, so the caller goes on with the next value.
Status GLTransfer::OfferOptionalField(const std::string& field, const std::string& value,
                                      std::int16_t location) {
  ViewRecord setup, l;
  if (IsError(Slot(slots_.optional_setup, &setup)) || IsError(Slot(slots_.lines, &l))) return 0;
  Status s = SvInit(setup.view());
  if (!IsError(s)) s = setup.PutI16("LOCATION", location);
  if (!IsError(s)) s = setup.PutText("OPTFIELD", field);
  if (IsError(s) || SvRead(setup.view()) != 0) return 0;
  auto on = [&](const char* name) { return setup.I16(name) != 0; };
  bool enabled = false;
  // The type of the QM G/L line picks the switch. Type 6, allocated tax, is enough with either tax
  // switch on; an unlisted type leaves the field disabled.
  switch (l.I16(dt::OPTTRTYPE)) {
    case 1: enabled = on("SWBANK"); break;
    case 2: enabled = on("SWCB"); break;
    case 3: enabled = on("SWCLEARING"); break;
    case 4: enabled = on("SWTAXRECOV"); break;
    case 5: enabled = on("SWTAXEXP"); break;
    case 6: enabled = on("SWTAXRECOV") || on("SWTAXEXP"); break;
    default: break;
  }
  if (!enabled) return 0;
  // In this case the account must also have a row for the field in GL0401, or the value is dropped
  // without an error.
  if (framework::SessionBlockOf(in_).app_gl == 1) {
    ViewRecord used;
    if (IsError(Slot(slots_.gl_account_values, &used))) return 0;
    s = SvInit(used.view());
    if (!IsError(s)) s = used.PutText(GL0401::ACCTID, l.Text(dt::ACCOUNT));
    if (!IsError(s)) s = used.PutText(GL0401::OPTFIELD, field);
    if (IsError(s) || SvRead(used.view()) != 0) return 0;
  }
  ViewRecord o;
  if (IsError(Slot(slots_.gl_line_values, &o)) || IsError(SvRecordInitEx(o.view(), 0))) return 0;
  s = o.PutText(GL0402::OPTFIELD, field);
  // The G/L line may already hold this field, and a second insert would repeat its key. The read
  // decides between inserting a row and replacing the value of the existing one.
  const bool present = !IsError(s) && SvRead(o.view()) == 0;
  if (!present) {
    s = o.PutText(GL0402::OPTFIELD, field);
    if (!IsError(s)) s = o.PutText(GL0402::VALUE, value);
    if (!IsError(s)) s = SvInsert(o.view());
    if (IsError(s)) return Failed(s, "GLTJournalDtlOptFields - Insert GLJEDO");
  } else {
    s = o.PutText(GL0402::VALUE, value);
    if (!IsError(s)) s = SvUpdate(o.view());
    if (IsError(s)) return Failed(s, "GLTJournalDtlOptFields - Update GLJEDO");
  }
  return 0;
}

}  // namespace qm::glentries
