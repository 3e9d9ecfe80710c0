// QM0009 batch control: who may see a batch, the bank details of a batch and
// the checks of its fields.
#include <cstring>
#include <span>
#include <vector>

#include "QMYPBANK/layout.h"
#include "views/shared/bank_access.h"
#include "batch_control.h"
#include "framework/session_lines.h"
#include "framework/definition.h"
#include "framework/message_posting.h"
#include "framework/resource_locks.h"
#include "framework/standalone_slots.h"
#include "host/core/bytes.h"
#include "host/core/date_time.h"
#include "host/core/decimal.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"
#include "framework/slots.h"
#include "modules/bk_layout.h"

namespace qm::batch::control {

using namespace framework;
using framework::SlotView;
namespace BK0001 = host::modules::BK0001;
namespace QMYPBANK = setup::QMYPBANK;

namespace {

constexpr int kBankServicesCodeSize = 8;
// ValidBank and ReadAccess use the same status as a plain 9001, so a change here has to reach them
// too.
constexpr Status kSecurityRefused = 9001;  // a bank read bank security refuses
// The invalid period dates of a bank are reported, never mended here.
constexpr std::int32_t kInvalidPeriodDate = 35573;

// Bank fields copied into the computed fields as they are.
struct Copied {
  // Here own is a field number in this view and bank is the field number in the bank view; the two
  // numberings are unrelated.
  std::int32_t own, bank;
};
// Most pairs share a name, but BKCURR, DEFSRCCODE and ACCTBANK come from bank fields named
// otherwise. The order of the rows has no effect, because CopyFromBank builds and unpacks its
// block in the same order.
constexpr Copied kCopied[] = {
    {BANKNAME, bank::BANKNAME},     {CNTNEXTDEP, bank::CNTNEXTDEP},
    {DEPNOPREF, bank::DEPNOPREF},   {SWTAXTRACK, bank::SWTAXTRACK},
    {TAXGROUP, bank::TAXGROUP},     {RATETYPE, bank::RATETYPE},
    {SWCASHACCT, bank::SWCASHACCT}, {SWAUTALLOC, bank::SWAUTALLOC},
    {SWINCLDISC, bank::SWINCLDISC}, {ACCTTRFCLR, bank::ACCTTRFCLR},
    {ACCTCSHCLR, bank::ACCTCSHCLR}, {ACCTARCLR, bank::ACCTARCLR},
    {ACCTAPCLR, bank::ACCTAPCLR},   {ACCTPRCLR, bank::ACCTPRCLR},
    {ACCTJCCLR, bank::ACCTJCCLR},   {BKCURR, bank::CODECURN},
    {SWDUPCHECK, bank::SWDUPCHECK}, {DEFSRCCODE, bank::RVSOURCE},
    {SWCLRACCT, bank::SWCLRACCT},   {SWCLRACCPJ, bank::SWCLRACCPJ},
    {ACCTBANK, bank::ACCTID},       {SWDFLTSRCE, bank::SWDFLTSRCE},
    {SWINACTIVE, bank::SWINACTIVE}, {DEFTAXMETH, bank::DEFTAXMETH},
};

int SizeOf(Instance& in, std::int32_t field) { return FieldOf(in.def(), field).size; }

// Each bank field of `copied` into its own field, in the own field's size:
// all in one BlkGet, whose gets are the Gets one at a time would make; when
// the block is refused, one Get each, as a field refused alone leaves its
// own field as it was and the others are still copied.
void CopyFromBank(Instance& in, QmViewHandle bank_view, std::span<const Copied> copied) {
  // The values lie in the block back to back without padding: own sizes of 2, 10 and 4 would put
  // them at 0, 2 and 12, 16 bytes in all. The three steps of sizing, reading and unpacking must
  // therefore walk the pairs in the same order.
  std::vector<std::int32_t> ids, sizes;
  ids.reserve(copied.size());
  sizes.reserve(copied.size());
  std::size_t length = 0;
  for (const Copied& c : copied) {
    ids.push_back(c.bank);
    sizes.push_back(SizeOf(in, c.own));
    length += static_cast<std::size_t>(sizes.back());
  }
  std::vector<std::uint8_t> values(length);
  if (!IsError(SvBlkGet(bank_view, static_cast<std::int32_t>(ids.size()), ids.data(),
                        sizes.data(), values.data()))) {
    const std::uint8_t* at = values.data();
    for (std::size_t i = 0; i < copied.size(); ++i) {
      std::memcpy(in.FieldPtr(copied[i].own), at, static_cast<std::size_t>(sizes[i]));
      at += sizes[i];
    }
    return;
  }
  // The status of a single Get is dropped on purpose of the fallback: the loop goes on to the next
  // pair whatever happened to this one.
  for (std::size_t i = 0; i < copied.size(); ++i)
    SvGet(bank_view, copied[i].bank, in.FieldPtr(copied[i].own), sizes[i]);
}

std::string Text(Instance& in, std::int32_t field, const std::uint8_t* value) {
  return host::core::TextGet(value, SizeOf(in, field));
}

std::int16_t Int16(const std::uint8_t* value) { return host::core::LoadAt<std::int16_t>(value); }

// An instance of 0 means no entry view is composed with the batch, and callers must then not put
// anything to it.
bool HeaderComposed(const Instance& in) {
  return framework::ComposedPair(in, kEntries).instance != 0;
}

// A period date of the bank into its computed field: an empty or invalid
// date leaves the field without a date and is reported (the bank record is
// left as it is: reading a batch never writes).
void PeriodDate(Instance& in, QmViewHandle bank_view, std::int32_t own, std::int32_t field,
                std::string_view code) {
  // The date is read into a local buffer first, so a bad one never reaches the computed field.
  std::uint8_t bytes[5] = {};
  host::core::Date d;
  const bool read = !IsError(SvGet(bank_view, field, bytes, sizeof bytes));
  if (read && host::core::DateRead(bytes, &d) == 0 && host::core::DateValid(d) &&
      !d.IsEmpty()) {
    std::memcpy(in.FieldPtr(own), bytes, sizeof bytes);
    return;
  }
  // Reached when the read failed, the bytes do not decode, or the date is invalid or empty. The
  // field is blanked so that it cannot keep the date of the bank shown before.
  host::core::FieldBlank({host::core::FieldType::kDate, 5, 0}, in.FieldPtr(own));
  WarningPost(in, kInvalidPeriodDate, MessageArg::Text(code),
              MessageArg::String(in.def().fields[own].description));
}

// A bank that cannot be opened or read counts as not multicurrency; the caller gets no error and
// SWMCON becomes 0.
bool MulticurrencyBank(Instance& in, std::string_view code) {
  QmViewHandle v;
  if (!framework::SlotView(in, kBK0001, &v)) return false;
  const bool ok =
      !IsError(framework::ViewRecord(v).PutText(BK0001::BANK, code)) && !IsError(SvRead(v));
  const bool multicurrency = ok && framework::ViewRecord(v).I16(BK0001::MULTICUR) != 0;
  return multicurrency;
}

// Reads `code` in the bank view `v` in the bank views' own mode, in which
// the bank view posts nothing of its own: a bank the user may not use is
// said once, by the caller that refuses it (9001), not once more by the
// bank view and by every Init and read that fills the details.
Status ReadBankQuietly(QmViewHandle v, std::string_view code) {
  const std::int16_t internal = setup::QMBNKSEC::kModeBankInternal, none = 0;
  Status s = SvPut(v, kFieldMode, &internal, sizeof internal, 0);
  if (!IsError(s)) s = framework::ViewRecord(v).PutText(bank::BANKCODE, code);
  if (!IsError(s)) s = SvRead(v);
  // The mode goes back to 0 also after a failed put or read, since later users of the slot share
  // this view. The status returned is that of the read, not of this put.
  SvPut(v, kFieldMode, &none, sizeof none, 0);
  return s;
}

}  // namespace

// Fills the batch's computed fields from its bank. ReadAccess calls it after a read and
// FieldChanged after a new bank or class type. The caller's flags decide whether CLASSTYPE is
// taken from the bank or kept as the user has set it.
Status GetBankDetails(Instance& in, bool reread_class_type, bool class_type_change) {
  const std::string code = FieldText(in, BANKCODE);
  if (code.empty() || ChecksOff(in)) return 0;
  ControlState& st = StateOf(in);
  // The user's amount limits shown with the batch are those of its bank:
  // a new batch or another bank takes them before the details are copied.
  if (st.security_bank != code) BankAccess(in, code);
  QmViewHandle v;
  if (!framework::SlotView(in, kBank, &v)) return vs::kSubviewLoad;
  const Status s = ReadBankQuietly(v, code);
  if (IsError(s)) {
    // A refused bank is there: only a missing one is said not to exist.
    if (s != kSecurityRefused) ErrPost(in, 37320, MessageArg::Text(code));
    // An unread bank does not fail the caller: the batch is still shown, with the details it had
    // before.
    return 0;
  }
  CopyFromBank(in, v, kCopied);
  const std::string prefix = framework::ViewRecord(v).Text(bank::DEPNOPREF);
  const std::string single = framework::ViewRecord(v).Text(bank::SRNOPREF);
  // The prefixes are kept in the state because FieldChanged puts one or the other into DEPPREF
  // when SINGLEREF changes. A bank without its own gets DP or SR.
  st.deposit_prefix = prefix.empty() ? "DP" : prefix;
  st.single_ref_prefix = single.empty() ? "SR" : single;
  if (reread_class_type) {
    const std::int16_t type = framework::ViewRecord(v).I16(bank::CLASSTYPE);
    // A bank without a class type (0) counts as 2, so it takes the purchase side below; only 1
    // selects the sales side.
    SetFieldInt16(in, CLASSTYPE, type == 0 ? 2 : type);
  }
  // Read after CLASSTYPE has been settled above, since it picks which set of the bank's tax fields
  // is copied.
  const bool sales = FieldInt16(in, CLASSTYPE) == 1;
  Copied tax[10];
  // Classes and inclusion flags alternate in the array: i = 0 fills places 0 and 1, i = 4 fills 8
  // and 9. This relies on the five fields of each group having consecutive numbers in both views.
  for (int i = 0; i < 5; ++i) {
    tax[2 * i] = {TAXCLASS1 + i, (sales ? bank::SATXCLASS1 : bank::PUTXCLASS1) + i};
    tax[2 * i + 1] = {TAXINCL1 + i, (sales ? bank::SATXINCL1 : bank::PUTXINCL1) + i};
  }
  CopyFromBank(in, v, tax);
  // The upper limit is shown in MAXDEBIT and the lower one in MAXCREDIT, both as BankAccess left
  // them in the state.
  host::core::PackedWriteUnscaled(st.security_max, 10, in.FieldPtr(MAXDEBIT));
  host::core::PackedWriteUnscaled(st.security_min, 10, in.FieldPtr(MAXCREDIT));
  PeriodDate(in, v, DATEPDSTRT, bank::DATEPDSTRT, code);
  PeriodDate(in, v, DATEPDEND, bank::DATEPDEND, code);
  // The session is asked first, so a single-currency session never reads BK0001 here.
  SetFieldInt16(
      in, SWMCON,
      framework::SessionBlockOf(in).multicurrency != 0 && MulticurrencyBank(in, code) ? 1 : 0);
  if (!HeaderComposed(in)) {
    framework::SessionTrace(in, "GetBankDetails - QMBTHD is Null");
    return 0;
  }
  // Becomes 1 only when the user changed CLASSTYPE; a read or a new bank sets it back to 0.
  SetFieldInt16(in, SWTAXONLY, class_type_change ? 1 : 0);
  return framework::ViewRecord(framework::ComposedPair(in, kEntries))
      .PutText(header::BANKCODE, code);
}

// Returns 0 when the user may use the bank and an error otherwise, posting no message itself; the
// callers choose what to say. As a side effect it loads the user's amount limits for that bank
// into the state.
Status BankAccess(Instance& in, std::string_view code) {
  if (ChecksOff(in)) return 0;
  const std::string user = SessionUser(in);
  if (user == setup::kAllBanksUser || framework::SessionBlockOf(in).security == 0) return 0;
  ControlState& st = StateOf(in);
  // The bank is noted and the limits are cleared before anything is read, so a failure further
  // down cannot leave the limits of the previous bank in force under the new code.
  st.security_bank = std::string(code);
  st.security_min = st.security_max = 0;
  QmViewHandle v;
  if (!framework::SlotView(in, kAccessBank, &v)) return vs::kSubviewLoad;
  const std::int16_t internal = setup::QMBNKSEC::kModeBankInternal;
  SvPut(v, kFieldMode, &internal, sizeof internal, 0);
  Status s = framework::ViewRecord(v).PutText(bank::BANKCODE, code);
  if (!IsError(s)) s = SvRead(v);
  // The flag is looked at only after a successful read; otherwise the view could still hold
  // another bank's record.
  const bool password = !IsError(s) && framework::ViewRecord(v).I16(bank::SWPWACTIVE) != 0;
  const std::int16_t none = 0;
  SvPut(v, kFieldMode, &none, sizeof none, 0);
  // Whatever the read error was, it becomes kRowMissing, so a missing and a refused bank look
  // alike to the caller.
  if (IsError(s)) return kRowMissing;
  // A bank without this switch is open to the user and needs no security row; the limits stay at
  // 0.
  if (!password) return 0;
  QmViewHandle security;
  if (!framework::SlotView(in, kBankSecurity, &security)) return vs::kSubviewLoad;
  setup::BankSecurityRow row;
  s = setup::BankSecurityRead(security, code, user, &row);
  if (IsError(s)) return s;
  // With the switch on, having no row for this user and bank means no access.
  if (!row.found) return kRowMissing;
  st.security_min = row.min_amount;
  st.security_max = row.max_amount;
  return 0;
}

// Called after a row has been read. AfterRead clears the record on 9003 (another user's batch) and
// on 9001 (bank refused); other statuses leave it filled.
Status ReadAccess(Instance& in) {
  if (in.InMode(kModeBankDetailsOnly)) return GetBankDetails(in, true, false);
  if (ChecksOff(in)) return 0;
  const std::string owner = FieldText(in, USERID);
  const std::string user = SessionUser(in);
  // A batch without an owner is open to all users, and sees_all_batches, set in Open, overrides
  // ownership.
  if (!StateOf(in).sees_all_batches && !owner.empty() && owner != user) {
    ErrPost(in, 35554, MessageArg::Text(user));
    return 9003;
  }
  const std::string code = FieldText(in, BANKCODE);
  // This also records the bank in the state, so GetBankDetails on the next line normally finds the
  // same code and does not check access a second time.
  if (IsError(BankAccess(in, code))) return 9001;
  return code.empty() ? 0 : GetBankDetails(in, true, false);
}

// The silent counterpart of ReadAccess: it posts nothing and returns false, and FetchVisibleRows
// then steps on to the next row.
bool FetchVisible(Instance& in) {
  if (ChecksOff(in)) return true;
  ControlState& st = StateOf(in);
  const std::string owner = FieldText(in, USERID);
  if (!st.sees_all_batches && !owner.empty() && owner != SessionUser(in)) return false;
  // This mode skips only the bank check; the owner has already been tested above.
  if (in.InMode(kModeRunFetch)) return true;
  const std::string code = FieldText(in, BANKCODE);
  // The last answer is kept, because neighbouring rows often share a bank. Rows with banks A, A,
  // B, A cost three checks, not four. A blank code is never answered from the kept value, as blank
  // is also the state before the first check.
  if (code != st.checked_bank || st.checked_bank.empty()) {
    st.checked_bank = code;
    st.checked_bank_passed = !IsError(BankAccess(in, code));
  }
  return st.checked_bank_passed;
}

// ---- Field checks ----

int AcceptAll(Instance&, std::int32_t, const std::uint8_t*) { return 1; }

// Runs before the new code is stored: value holds the new bank while BANKCODE still holds the old
// one, which the comparison further down depends on. Returns 1 to accept, or the result of Refuse.
int ValidBank(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (ChecksOff(in)) return 1;
  constexpr std::string_view kRoutine = "ValidBank";
  const std::string code = Text(in, field, value);
  QmViewHandle v;
  if (!framework::SlotView(in, kBank, &v))
    return Refuse(in, &kMirror, vs::kSubviewLoad, kRoutine, 37363, {code});
  const Status s = ReadBankQuietly(v, code);
  const bool inactive = !IsError(s) && framework::ViewRecord(v).I16(bank::SWINACTIVE) != 0;
  // Tested before the general error, so that a refused bank gets its own message with the user's
  // name and not the one for an unreadable bank.
  if (s == 9001) return Refuse(in, &kMirror, 9001, kRoutine, 37364, {SessionUser(in), code});
  if (IsError(s)) return Refuse(in, &kMirror, s, kRoutine, 37363, {code});
  if (inactive) return Refuse(in, nullptr, 0, kRoutine, 35680, {code});
  // Another bank: the composed entry's tax group is the old bank's, and an
  // EFT entry takes the new bank's EFT defaults again.
  const QmViewHandle header = framework::ComposedPair(in, kEntries);
  // Putting the same code again leaves the composed entry alone.
  if (header.instance != 0 && code != FieldText(in, BANKCODE)) {
    // NOVALTXGRP is on only around the blanking of TAXGROUP and must be turned off again, or later
    // puts to the entry would run with it still set.
    const std::int16_t on = 1, off = 0;
    SvPut(header, header::NOVALTXGRP, &on, sizeof on, 1);
    framework::ViewRecord(header).PutText(header::TAXGROUP, "");
    SvPut(header, header::NOVALTXGRP, &off, sizeof off, 1);
    if (framework::SessionBlockOf(in).app_yp != 0 && FieldInt16(in, BATCHTYPE) == kEftBatch &&
        framework::ViewRecord(header).I16(header::SWEFT) == 1) {
      // SWEFT is already 1, so it goes to 0 first and back to 1; the entry ends with the flag it
      // had.
      SvPut(header, header::SWEFT, &off, sizeof off, 1);
      SvPut(header, header::SWEFT, &on, sizeof on, 1);
    }
  }
  // Where the YP application is present, an EFT batch also needs its bank on file in the EFT bank
  // view. This is tested whether or not the code has changed.
  if (framework::SessionBlockOf(in).app_yp != 0 && FieldInt16(in, BATCHTYPE) == kEftBatch &&
      !in.InMode(kModeNoChecks)) {
    QmViewHandle eft;
    Status e = framework::SlotView(in, kEftBank, &eft)
                   ? framework::ViewRecord(eft).PutText(QMYPBANK::BANKCODE, code)
                   : vs::kSubviewLoad;
    if (!IsError(e)) e = SvRead(eft);
    // Closed before the status is looked at, so the slot is released on success and on refusal
    // alike.
    standalone::SubviewClose(in, kEftBank);
    if (IsError(e)) return Refuse(in, &kMirror, e, kRoutine, 37350, {code});
  }
  return 1;
}

// Without the YP application each value passes. A change to an EFT batch needs a zero debit total
// and a bank known to the EFT bank view.
int ValidBatchType(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (framework::SessionBlockOf(in).app_yp == 0) return 1;
  constexpr std::string_view kRoutine = "ValidBatchType";
  if (Int16(value) == kEftBatch) {
    // TOTDEBIT is a 10-byte packed decimal with 3 decimals; the size and scale have to match the
    // field's definition.
    host::core::Decimal debit;
    host::core::PackedRead(in.FieldPtr(TOTDEBIT), 10, 3, &debit);
    if (!debit.IsZero()) return Refuse(in, &kMirror, vs::kGeneral, kRoutine, 35567);
    const std::string code = FieldText(in, BANKCODE);
    QmViewHandle eft;
    Status e = framework::SlotView(in, kEftBank, &eft)
                   ? framework::ViewRecord(eft).PutText(QMYPBANK::BANKCODE, code)
                   : vs::kSubviewLoad;
    if (!IsError(e)) e = SvRead(eft);
    standalone::SubviewClose(in, kEftBank);
    if (IsError(e)) return Refuse(in, nullptr, 0, kRoutine, 37350, {code});
  }
  // Only a note that existing entries need their EFT defaults: EftDefaultsAgain acts on it at the
  // next Update, and only if the batch is then an EFT batch.
  if (FieldInt32(in, CNTENTRY) > 0) StateOf(in).eft_defaults_due = true;
  (void)field;
  return 1;
}

// Checks a change from the stored status to the new one. A printed batch may be deleted; a
// partially posted one may not (35563), but it may go to posting in progress.
int ValidStatusList(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (ChecksOff(in)) return 1;
  constexpr std::string_view kRoutine = "ValidStatusList";
  const std::int16_t to = Int16(value);
  const std::int16_t from = FieldInt16(in, STATUS);
  if (to < 0 || to > 7) {
    // The field's description is a string number, so the text is loaded first to name the field in
    // the message.
    const std::string description = [&] {
      char text[61] = {};
      LoadString(in, in.def().fields[field].description, text, sizeof text);
      return std::string(text);
    }();
    return Refuse(in, &kMirror, vs::kGeneral, kRoutine, 37305, {description, std::to_string(to)});
  }
  // These two are final: even putting the same status again is refused.
  if (from == kDeleted || from == kPosted) return Refuse(in, &kMirror, vs::kGeneral, kRoutine, 35562);
  const bool open = from == kOpen || from == kPrinted;
  if (to == kDeleted && !open) return Refuse(in, &kMirror, vs::kGeneral, kRoutine, 35563);
  // Partially posted may be put again over itself, besides being reached from open or printed.
  if (to == kPartiallyPosted && !open && from != kPartiallyPosted)
    return Refuse(in, &kMirror, vs::kGeneral, kRoutine, 35564);
  if (to == kPostingInProgress && !open && from != kPartiallyPosted)
    return Refuse(in, &kMirror, vs::kGeneral, kRoutine, 35565);
  // Any other target from 0 to 7 passes once the present status is not a final one.
  return 1;
}

// Turning the value off (0) is accepted in any status; other values need an open or printed batch.
int ValidDep(Instance& in, std::int32_t, const std::uint8_t* value) {
  if (Int16(value) == 0 || ChecksOff(in)) return 1;
  constexpr std::string_view kRoutine = "ValidDep";
  const std::int16_t status = FieldInt16(in, STATUS);
  if (status != kOpen && status != kPrinted)
    return Refuse(in, &kMirror, vs::kGeneral, kRoutine, 35560, {FieldText(in, BATCHID)});
  host::core::Decimal credit;
  host::core::PackedRead(in.FieldPtr(TOTCREDIT), 10, 3, &credit);
  // With SINGLEREF 0 and a credit total of 125.000 the value 1 is refused; with SINGLEREF 1, or a
  // total of zero, it passes.
  if (Int16(value) == 1 && FieldInt16(in, SINGLEREF) == 0 && !credit.IsZero())
    return Refuse(in, &kMirror, vs::kGeneral, kRoutine, 35561);
  return 1;
}

// Looks only at the status. The effects of the new value come later in FieldChanged, which sets
// DEPPREF and, for 1, puts the batch number into DEPNO.
int ValidSingleRef(Instance& in, std::int32_t, const std::uint8_t* value) {
  if (Int16(value) == 0 || ChecksOff(in)) return 1;
  const std::int16_t status = FieldInt16(in, STATUS);
  if (status != kOpen && status != kPrinted)
    return Refuse(in, &kMirror, vs::kGeneral, "ValidSingleRef", 35560, {FieldText(in, BATCHID)});
  return 1;
}

namespace {

// A warning for the first cheque entry of the batch without a reference.
void BlankRefFound(Instance& in) {
  QmViewHandle v;
  if (!framework::SlotView(in, kSetHeader, &v)) {
    framework::SessionTrace(in, "BlankRefFound - QMBTHD is Null");
    return;
  }
  const std::string filter = "BATCHID = " + host::db::FilterQuote(FieldText(in, BATCHID));
  // The key is set to the first entry of this batch before the browse, and the filter keeps the
  // fetches from running on into the next batch.
  SvInit(v);
  framework::ViewRecord(v).PutText(header::BATCHID, FieldText(in, BATCHID));
  framework::ViewRecord(v).PutText(header::ENTRYNO, "00001");
  if (!IsError(SvBrowse(v, filter.c_str(), 1))) {
    // Stops at the first status other than 0, which covers the end of the rows as well as an
    // error.
    while (SvFetch(v) == 0) {
      if (framework::ViewRecord(v).I16(header::SWCHEQUE) == 1 &&
          framework::ViewRecord(v).Text(header::REFERENCE).empty()) {
        WarningPost(in, 35572, MessageArg::Text(framework::ViewRecord(v).Text(header::ENTRYNO)));
        // One warning is enough: if entries 00003 and 00007 both lack a reference, only 00003 is
        // named.
        break;
      }
    }
  }
  standalone::SubviewClose(in, kSetHeader);
}

}  // namespace

// The tests run in a fixed order and the first that fails gives the message. Clearing the value
// (0) and batches of reversals pass without any of them.
int ValidPost(Instance& in, std::int32_t, const std::uint8_t* value) {
  if (Int16(value) == 0 || ChecksOff(in) || FieldInt16(in, ENTRYTYPE) == kReversals) return 1;
  constexpr std::string_view kRoutine = "ValidPost";
  const std::string id = FieldText(in, BATCHID);
  // Any answer but 0 means the batch cannot be had now, for example because it is locked through
  // command 2 of Process.
  if (ResourceTest(in, id) != 0) return Refuse(in, nullptr, 0, kRoutine, 35566, {id});
  if (FieldText(in, ACTIVESW) == "I")
    return Refuse(in, &kMirror, vs::kGeneral, kRoutine, 35560, {id});
  if (FieldInt32(in, CNTENTRY) == 0) {
    // A batch without entries starts numbering at 1 again, even though the post itself is refused.
    SetFieldInt32(in, NEXTENTRY, 1);
    return Refuse(in, &kMirror, vs::kGeneral, kRoutine, 35555, {id});
  }
  if (!UserHasRight(in, "QMTOPOST"))
    return Refuse(in, &kMirror, vs::kGeneral, kRoutine, 35556, {SessionUser(in)});
  // Open, printed and partially posted batches fall through to the default and may be posted.
  switch (FieldInt16(in, STATUS)) {
    case kDeleted: return Refuse(in, &kMirror, vs::kGeneral, kRoutine, 35557, {id});
    case kPosted: return Refuse(in, &kMirror, vs::kGeneral, kRoutine, 35558, {id});
    case kPostingInProgress: return Refuse(in, &kMirror, vs::kGeneral, kRoutine, 35559, {id});
    default: break;
  }
  // Set in Open from the options. It only warns; the post is accepted either way.
  if (StateOf(in).blank_ref_warning) BlankRefFound(in);
  return 1;
}

}  // namespace qm::batch::control
