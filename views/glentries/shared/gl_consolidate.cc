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
#include "framework/standalone_slots.h"
#include "gl_transfer.h"
#include "gl_transfer_fields.h"
#include "gl_views.h"
#include "host/db/filter.h"
#include "host/services/session.h"
#include "record_view.h"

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

namespace {

// The decimals of the functional currency in the host's currency table; 2
// when the table has no row for it.
std::int16_t FunctionalDecimals(Instance& in, const std::string& currency) {
  host::services::Currency found;
  host::services::Session* session = framework::SessionOf(in);
  if (session == nullptr || session->data().FindCurrency(currency, &found) != 0) return 2;
  return static_cast<std::int16_t>(found.decimals);
}
// How long the consolidation waits for the options counter lock.
constexpr std::chrono::milliseconds kOptionsWait{5000};
}  // namespace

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

Status GLTransfer::Consolidate() {
  QmViewHandle c, e, l, c2, e2, l2;
  for (auto [slot, out] : {std::pair{slots_.control2, &c2}, {slots_.entries2, &e2},
                           {slots_.lines2, &l2}, {slots_.control, &c}, {slots_.entries, &e},
                           {slots_.lines, &l}})
    if (IsError(Slot(slot, out))) return 100;
  const sa::ComposeRow rows[] = {
      {slots_.control2, 1, {slots_.entries2}},
      {slots_.entries2, 2, {slots_.control2, slots_.lines2}},
      {slots_.lines2, 1, {slots_.entries2}},
  };
  if (IsError(sa::SubviewsCompose(in_, rows))) return 100;
  functional_decimals_ = FunctionalDecimals(in_, functional_currency);
  consolidated_ = 0;
  account_.clear();
  const std::int32_t from = range() ? lower_ : current_;
  std::string filter = range() ? "BSEQUENCE >= " + std::to_string(lower_) +
                                     " AND BSEQUENCE <= " + std::to_string(current_)
                               : "BSEQUENCE = " + std::to_string(current_);
  Status s = SvInit(e);
  if (!IsError(s)) s = SvOrder(e, 2);
  if (!IsError(s)) s = PutInt32(e, en::BSEQUENCE, from);
  if (!IsError(s)) s = SvBrowse(e, filter.c_str(), 1);
  if (IsError(s)) return s;
  std::int32_t previous = -1;
  bool included = false, group = false, entry_saved = false;
  while (SvFetch(e) == 0) {
    const std::int32_t sequence = GetInt32(e, en::BSEQUENCE);
    const std::int32_t number = GetInt32(e, en::ESEQUENCE);
    const std::string bank = GetText(e, en::BANK, en::kBankSize);
    const Date date = GetDate(e, en::TRANSDATE);
    if (sequence > current_ || sequence == kConsolidatedSequence) break;
    if (sequence != previous) {
      previous = sequence;
      s = PutInt32(c, co::BSEQUENCE, sequence);
      if (IsError(s) || SvRead(c) != 0 || GetInt16(c, co::SWGLCONSL) != 0 ||
          GetInt16(c, co::SWPOSTGL) != 0) {
        included = false;
        continue;
      }
      included = true;
    }
    if (!included) continue;
    if (!group) {
      if (IsError(s = AdvanceConsolidation())) return s;
      if (IsError(s = ConsolidatedControl())) return s;
    }
    char meter[64];
    std::snprintf(meter, sizeof meter, "%s %d %d", bank.c_str(),
                  static_cast<int>(options.next_sequence), static_cast<int>(number));
    framework::MeterText(in_, 37393, meter);
    const bool same = group && sequence == group_sequence_ && bank == group_bank_ &&
                      host::core::DateToDays(date) == host::core::DateToDays(group_date_);
    if (!same) {
      if (group) {
        if (IsError(s = WriteAccount())) return s;
        if (IsError(s = SaveEntry())) return s;
      }
      group = true;
      group_bank_ = bank;
      group_date_ = date;
      group_sequence_ = sequence;
      group_year_ = GetText(e, en::FISCYEAR, 4);
      group_period_ = GetText(e, en::FISCPERIOD, 2);
      group_type_ = GetText(e, en::SOURCETYPE, 2);
      account_.clear();
      if (IsError(s = MarkSource(sequence))) return s;
      if (IsError(s = SetUpEntry())) return s;
      debit_ = credit_ = debit_qty_ = credit_qty_ = Decimal();
      debit_lines_ = credit_lines_ = 0;
      const std::string lines = "BANK = " + host::db::FilterQuote(Trimmed(bank)) +
                                " AND TRANSDATE = " + host::core::DateDigits(date) +
                                " AND BSEQUENCE = " + std::to_string(sequence);
      s = SvOrder(l, 2);
      if (!IsError(s)) s = SvInit(l);
      if (!IsError(s)) s = PutInt32(l, dt::BSEQUENCE, sequence);
      if (!IsError(s)) s = SvBrowse(l, lines.c_str(), 1);
      if (IsError(s)) return s;
      bool first_line = true;
      while (SvFetch(l) == 0) {
        const std::string account = GetText(l, dt::ACCOUNT, dt::kAccountSize);
        if (first_line) account_ = account, first_line = false;
        if (account != account_) {
          if (IsError(s = WriteAccount())) return s;
          if (IsError(s = SaveEntry())) return s;
          account_ = account;
          debit_ = credit_ = debit_qty_ = credit_qty_ = Decimal();
          debit_lines_ = credit_lines_ = 0;
        }
        const Decimal amount = GetDecimal(l, dt::TRANSAMT);
        const Decimal quantity = GetDecimal(l, dt::TRANSQTY);
        if (amount.Sign() > 0) {
          debit_ = SumOf(debit_, amount), debit_qty_ = SumOf(debit_qty_, quantity);
          ++debit_lines_;
        } else if (amount.Sign() < 0) {
          credit_ = SumOf(credit_, amount.Abs()), credit_qty_ = SumOf(credit_qty_, quantity);
          ++credit_lines_;
        }
      }
    }
    ++consolidated_;
    if (consolidated_ < 95) framework::MeterPos(in_, consolidated_);
  }
  (void)entry_saved;
  if (consolidated_ > 0 && !Trimmed(account_).empty()) {
    if (IsError(s = WriteAccount())) return s;
    if (IsError(s = SaveEntry())) return s;
    s = PutInt32(c2, co::BSEQUENCE, kConsolidatedSequence);
    if (!IsError(s)) s = SvRead(c2);
    if (!IsError(s)) s = SvUpdate(c2);
    if (!IsError(s)) s = SvPost(c2);
    if (IsError(s)) return s;
  }
  for (int slot : {slots_.lines2, slots_.entries2, slots_.control2}) sa::SubviewClose(in_, slot);
  framework::MeterPos(in_, 96);
  framework::MeterPos(in_, 100);
  current_ = kConsolidatedSequence;
  transactions::TraceLine(in_, "Records Consolidated: " + std::to_string(consolidated_));
  return 0;
}

// GLCONSOLN goes up by one under the options counter lock, waited for
// within a bound: a lock held past it fails the consolidation (30011).
Status GLTransfer::AdvanceConsolidation() {
  framework::OptionsWait wait;
  wait.lock.limit = kOptionsWait;
  return framework::OptionsCounterUpdate(
      in_,
      [&]() -> Status {
        QmViewHandle o;
        Status s = Slot(slots_.options, &o);
        if (!IsError(s)) s = ReadOptions(o);
        if (IsError(s)) {
          ErrPost(in_, 37306, MessageArg::Text("QMOPTIO"));
          return kFailed;
        }
        s = PutInt32(o, options::GLCONSOLN, GetInt32(o, options::GLCONSOLN) + 1);
        if (!IsError(s)) s = SvUpdate(o);
        if (!IsError(s)) s = SvPost(o);
        return s;
      },
      wait);
}

// The consolidated control row. One left untransferred by a failed
// transfer keeps its entries and takes the new ones beside them, so that
// nothing consolidated is lost or sent twice; one already transferred (its
// purge failed) goes with its entries and lines.
Status GLTransfer::ConsolidatedControl() {
  QmViewHandle c2;
  Status s = Slot(slots_.control2, &c2);
  if (!IsError(s)) s = PutInt32(c2, co::BSEQUENCE, kConsolidatedSequence);
  const bool exists = !IsError(s) && SvRead(c2) == 0;
  char desc[96];
  std::snprintf(desc, sizeof desc, "%d %s %s", static_cast<int>(options.consolidation),
                " Consol. by QM on ", host::core::DateDisplay(today_).c_str());
  if (exists && GetInt16(c2, co::SWPOSTGL) == 0) {
    s = PutText(c2, co::DESC, desc, co::kDescSize);
    if (!IsError(s)) s = SvUpdate(c2);
    return s;
  }
  if (exists && IsError(s = GLTPurgeTrans(kConsolidatedSequence))) return s;
  s = SvInit(c2);
  if (!IsError(s)) s = PutInt32(c2, co::BSEQUENCE, kConsolidatedSequence);
  if (!IsError(s)) s = PutText(c2, co::SOURCEAPP, "QM", 2);
  if (!IsError(s)) s = PutText(c2, co::DESC, desc, co::kDescSize);
  if (!IsError(s)) s = PutText(c2, co::COMPANYID, company_id, co::kCompanyIdSize);
  if (!IsError(s)) s = PutText(c2, co::FUNCCUR, functional_currency, 3);
  if (!IsError(s)) s = PutInt16(c2, co::FUNCCURDEC, functional_decimals_);
  if (!IsError(s)) s = PutInt16(c2, co::SWGLCONSL, 1);
  if (!IsError(s)) s = SvInsert(c2);
  return s;
}

Status GLTransfer::MarkSource(std::int32_t sequence) {
  QmViewHandle c;
  Status s = Slot(slots_.control, &c);
  if (!IsError(s)) s = PutInt32(c, co::BSEQUENCE, sequence);
  if (IsError(s) || SvRead(c) != 0) return kFailed;
  if (GetInt16(c, co::SWGLCONSL) != 0) return 0;
  s = PutInt16(c, co::SWGLCONSL, 1);
  if (!IsError(s)) s = PutInt16(c, co::SWPOSTGL, 1);
  if (!IsError(s)) s = SvUpdate(c);
  if (!IsError(s)) s = SvPost(c);
  return s;
}

Status GLTransfer::SetUpEntry() {
  QmViewHandle c2, e2;
  Status s = Slot(slots_.control2, &c2);
  if (!IsError(s)) s = Slot(slots_.entries2, &e2);
  if (!IsError(s)) s = PutInt32(c2, co::BSEQUENCE, kConsolidatedSequence);
  if (!IsError(s)) s = SvRecordInitEx(e2, 0);
  char desc[128];
  std::snprintf(desc, sizeof desc, "%d %s %s", static_cast<int>(options.consolidation),
                " Consol. by QM on ", host::core::DateDisplay(today_).c_str());
  if (!IsError(s)) s = PutInt32(e2, en::BSEQUENCE, kConsolidatedSequence, true);
  if (!IsError(s)) s = PutText(e2, en::SOURCEAPP, "QM", 2, true);
  if (!IsError(s)) s = PutText(e2, en::SOURCETYPE, group_type_, 2, true);
  for (std::int32_t f : {en::PSEQUENCE, en::ABATCHNUM, en::AENTRYNUM})
    if (!IsError(s)) s = PutInt32(e2, f, 0, true);
  if (!IsError(s)) s = PutText(e2, en::BANK, group_bank_, en::kBankSize, true);
  if (!IsError(s)) s = PutText(e2, en::DESC, desc, en::kDescSize, true);
  if (!IsError(s)) s = PutDate(e2, en::TRANSDATE, group_date_);
  if (!IsError(s)) s = PutText(e2, en::FISCYEAR, group_year_, 4, true);
  if (!IsError(s)) s = PutText(e2, en::FISCPERIOD, group_period_, 2, true);
  entry_saved_ = false;
  return s;
}

// Insert the first time, Update after; the lines written so far are held
// until Post, and the next entry's initialisation would cancel them.
Status GLTransfer::SaveEntry() {
  QmViewHandle e2, l2;
  Status s = Slot(slots_.entries2, &e2);
  if (!IsError(s)) s = Slot(slots_.lines2, &l2);
  if (!IsError(s)) s = entry_saved_ ? SvUpdate(e2) : SvInsert(e2);
  if (!IsError(s)) entry_saved_ = true;
  if (!IsError(s)) s = SvPost(l2);
  return s;
}

Status GLTransfer::WriteAccount() {
  if (Trimmed(account_).empty()) return 0;
  QmViewHandle l2;
  Status s = Slot(slots_.lines2, &l2);
  if (IsError(s)) return s;
  char desc[128];
  std::snprintf(desc, sizeof desc, "%d %s %s", static_cast<int>(options.consolidation),
                " Consol. by QM on ", host::core::DateDisplay(today_).c_str());
  const std::string reference = "QM - " + std::string(" ") + Trimmed(group_bank_);
  auto line = [&](const Decimal& amount, const Decimal& quantity) {
    Status r = SvRecordInitEx(l2, 2);
    if (!IsError(r)) r = PutText(l2, dt::ACCOUNT, account_, dt::kAccountSize);
    if (!IsError(r)) r = PutText(l2, dt::SRCECUR, functional_currency, 3);
    if (!IsError(r)) r = PutText(l2, dt::DESC, desc, dt::kDescSize);
    if (!IsError(r)) r = PutText(l2, dt::REFERENCE, reference, dt::kDescSize);
    if (!IsError(r)) r = PutInt16(l2, dt::SRCEDEC, functional_decimals_);
    if (!IsError(r)) r = PutText(l2, dt::RATETYPE, rate_type, 2);
    if (!IsError(r)) r = PutDate(l2, dt::RATEDATE, today_);
    if (!IsError(r)) r = PutDecimal(l2, dt::CONVRATE, Decimal::FromInt(1), kRateSize, kRateDecimals);
    if (!IsError(r)) r = PutDecimal(l2, dt::RATESPREAD, Decimal(), kRateSize, kRateDecimals);
    if (!IsError(r)) r = PutInt16(l2, dt::RATEMTCHCD, 1);
    if (!IsError(r)) r = PutInt16(l2, dt::RATEOPER, 1);
    if (!IsError(r)) r = PutDate(l2, dt::TRANSDATE, group_date_);
    if (!IsError(r)) r = PutText(l2, dt::BANK, group_bank_, 12);
    if (!IsError(r)) r = PutDecimal(l2, dt::TRANSAMT, amount);
    if (!IsError(r)) r = PutDecimal(l2, dt::SRCEAMT, amount);
    if (!IsError(r)) r = PutDecimal(l2, dt::TRANSQTY, quantity);
    if (!IsError(r)) r = PutText(l2, dt::SOURCEAPP, "QM", 2);
    if (!IsError(r)) r = PutText(l2, dt::SOURCETYPE, group_type_, 2);
    if (!IsError(r)) r = SvInsert(l2);
    return r;
  };
  if (!debit_.IsZero() || credit_.IsZero()) s = line(debit_, debit_qty_);
  if (!IsError(s) && !credit_.IsZero()) s = line(credit_.Negate(), credit_qty_);
  return s;
}

// The control row of `sequence` with its entries and lines: a purged
// sequence leaves nothing that a later consolidation could send again.
Status GLTransfer::GLTPurgeTrans(std::int32_t sequence) {
  QmViewHandle c, e, l;
  Status s = Slot(slots_.control, &c);
  if (!IsError(s)) s = Slot(slots_.entries, &e);
  if (!IsError(s)) s = Slot(slots_.lines, &l);
  const std::string filter = "BSEQUENCE = " + host::db::FilterQuote(std::to_string(sequence));
  if (!IsError(s)) s = SvFilterDelete(l, filter.c_str(), 0);
  if (!IsError(s)) s = SvPost(l);
  if (!IsError(s)) s = SvFilterDelete(e, filter.c_str(), 0);
  if (!IsError(s)) s = SvFilterDelete(c, filter.c_str(), 0);
  if (IsError(s) && !range() && diagnostic) diagnostic("GLTPurgeTrans - QMGLCO");
  return s;
}

// ---- Optional fields of a journal line ----

Status GLTransfer::GLTJournalDtlOptFields() {
  QmViewHandle j, l;
  Status s = Slot(slots_.gl_lines, &j);
  if (!IsError(s)) s = Slot(slots_.lines, &l);
  if (IsError(s)) return s;
  PutInt16(j, gl::kLineProcessCommand, 0);
  SvProcess(j);
  // The journal entry the QM G/L entry came from: reading it first puts its
  // key into the views composed under it.
  QmViewHandle header, values;
  if (IsError(Slot(slots_.journal_headers, &header))) return 0;
  s = SvOrder(header, 0);
  if (!IsError(s)) s = PutInt32(header, pjhd::POSTSEQ, entry_sequence_);
  if (!IsError(s)) s = PutInt32(header, pjhd::POSTENTRY, entry_number_);
  const bool header_found = !IsError(s) && SvRead(header) == 0;
  if (!header_found) return 0;  // no journal entry: no values
  std::string filter = "POSTSEQ = " + std::to_string(entry_sequence_) +
                       " AND POSTENTRY = " + std::to_string(entry_number_);
  std::int16_t location = 0;
  if (GetInt16(l, dt::OPTTRTYPE) == dt::kBankLine) {
    // The bank line: the journal header's values.
    if (IsError(Slot(slots_.journal_header_values, &values))) return 0;
  } else {
    // Any other line: the values of the journal detail it came from (the
    // first 10 characters of ACCOUNTUF name it). A detail without values
    // has nothing to offer.
    QmViewHandle details;
    if (IsError(Slot(slots_.journal_details, &details))) return 0;
    const std::string detail_no = Fixed(GetText(l, dt::ACCOUNTUF, 45), 10);
    const std::string find =
        filter + " AND DETAILNO = " + host::db::FilterQuote(Trimmed(detail_no));
    bool found = false;
    if (!IsError(SvBrowse(details, find.c_str(), 1)))
      while (!found && SvFetch(details) == 0)
        found = Fixed(GetText(details, pjdt::DETAILNO, 10), 10) == detail_no;
    if (!found || GetInt32(details, pjdt::VALUES) == 0) return 0;
    filter += " AND POSTDETAIL = " + std::to_string(GetInt32(details, pjdt::POSTDETAIL));
    if (IsError(Slot(slots_.journal_detail_values, &values))) return 0;
    location = 1;
  }
  const std::int32_t field = FieldByName(values, "OPTFIELD");
  const std::int32_t value = FieldByName(values, "VALUE");
  if (field == 0 || value == 0 || IsError(SvBrowse(values, filter.c_str(), 1))) return 0;
  while (SvFetch(values) == 0) {
    s = OfferOptionalField(GetText(values, field, 12), GetText(values, value, 60), location);
    if (IsError(s)) return s;
  }
  return 0;
}

Status GLTransfer::OfferOptionalField(const std::string& field, const std::string& value,
                                      std::int16_t location) {
  QmViewHandle setup, l;
  if (IsError(Slot(slots_.optional_setup, &setup)) || IsError(Slot(slots_.lines, &l))) return 0;
  const std::int32_t f_location = FieldByName(setup, "LOCATION");
  const std::int32_t f_field = FieldByName(setup, "OPTFIELD");
  Status s = SvInit(setup);
  if (!IsError(s)) s = PutInt16(setup, f_location, location);
  if (!IsError(s)) s = PutText(setup, f_field, field, 12);
  if (IsError(s) || SvRead(setup) != 0) return 0;
  auto on = [&](const char* name) { return GetInt16(setup, FieldByName(setup, name)) != 0; };
  bool enabled = false;
  switch (GetInt16(l, dt::OPTTRTYPE)) {
    case 1: enabled = on("SWBANK"); break;
    case 2: enabled = on("SWCB"); break;
    case 3: enabled = on("SWCLEARING"); break;
    case 4: enabled = on("SWTAXRECOV"); break;
    case 5: enabled = on("SWTAXEXP"); break;
    case 6: enabled = on("SWTAXRECOV") || on("SWTAXEXP"); break;
    default: break;
  }
  if (!enabled) return 0;
  if (in_.support.session_block.app_gl == 1) {
    QmViewHandle used;
    if (IsError(Slot(slots_.gl_account_values, &used))) return 0;
    s = SvInit(used);
    if (!IsError(s)) s = PutText(used, gl::kAccountValueAccount, GetText(l, dt::ACCOUNT, 45), 45);
    if (!IsError(s)) s = PutText(used, gl::kAccountValueField, field, 12);
    if (IsError(s) || SvRead(used) != 0) return 0;
  }
  QmViewHandle o;
  if (IsError(Slot(slots_.gl_line_values, &o)) || IsError(SvRecordInitEx(o, 0))) return 0;
  s = PutText(o, gl::kValueField, field, 12);
  const bool present = !IsError(s) && SvRead(o) == 0;
  if (!present) {
    s = PutText(o, gl::kValueField, field, 12);
    if (!IsError(s)) s = PutText(o, gl::kValue, value, 60);
    if (!IsError(s)) s = SvInsert(o);
    if (IsError(s)) return Failed(s, "GLTJournalDtlOptFields - Insert GLJEDO");
  } else {
    s = PutText(o, gl::kValue, value, 60);
    if (!IsError(s)) s = SvUpdate(o);
    if (IsError(s)) return Failed(s, "GLTJournalDtlOptFields - Update GLJEDO");
  }
  return 0;
}

}  // namespace qm::glentries
