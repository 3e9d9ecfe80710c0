// QM0011 detail lines: the account check of a line and the defaults a
// source code gives it (description, account, amount, comments and the tax
// classes of the entry's authorities).
#include <string>

#include "QMSRCE/layout.h"
#include "views/shared/account_check.h"
#include "detail_line.h"
#include "framework/session_lines.h"
#include "framework/message_posting.h"
#include "framework/routines.h"
#include "framework/standalone_slots.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"
#include "framework/slots.h"

namespace qm::batch::line {

using namespace framework;
using framework::SlotView;

namespace {

// The source code record (QM0004) as the defaults read it.
namespace src = setup::QMSRCE;
constexpr std::int32_t kDefaultCodeInvalid = 35661;

constexpr setup::AccountCheckSlots kAccountSlots{kGlAccounts, kGlCurrencies, kGlLedgers,
                                                 kOwnAccounts};

// The tax classes and switches of the line from the source code's
// purchases or sales columns, or from the batch's own.
void ClassesFrom(Instance& in, QmViewHandle view, std::int32_t class1, std::int32_t incl1) {
  // Both views keep the classes and the included-tax switches as runs of consecutive fields in
  // authority order, so one offset serves source and target: authority 3 is n = 2 and lands in
  // TAXCLASS1 + 2.
  for (int n = 0; n < kAuthorities; ++n) {
    SetFieldInt16(in, TAXCLASS1 + n, framework::ViewRecord(view).I16(class1 + n));
    SetFieldInt16(in, SWTAXINCL1 + n, framework::ViewRecord(view).I16(incl1 + n));
  }
}

// Any class type other than sales reads the purchases columns.
void SourceClasses(Instance& in, QmViewHandle code) {
  if (StateOf(in).class_type == kSalesClassType)
    ClassesFrom(in, code, src::SATXCLASS1, src::SATXINCL1);
  else
    ClassesFrom(in, code, src::PUTXCLASS1, src::PUTXINCL1);
}

}  // namespace

// Description, unformatted account and quantity switch are written whatever the check answers, so
// a refused account still replaces the previous one's details. The result goes back to the caller,
// and only a zero result posts the missing-account error.
int ValidAcctId(Instance& in, const std::string& account) {
  const LineState& st = StateOf(in);
  setup::AccountCheckRequest request;
  request.account = account;
  const std::string currency = st.source_currency;
  request.currency = currency;
  // The account must allow several currencies only when the entry's currency is known and is not
  // the functional one.
  request.needs_multicurrency =
      Multicurrency(in) && !currency.empty() && currency != Functional(in);
  setup::AccountFound found;
  const int valid = setup::ValidGLAccount(in, kAccountSlots, request, &found);
  SetFieldText(in, ACCTDESC, found.description);
  SetFieldText(in, ACCTIDUF, account);
  SetFieldInt16(in, ACCTQTYSW, found.quantities);
  // FieldChanged leaves the quantity alone when values are taken as given, so an account without
  // quantities clears it here.
  if (in.InMode(kModeValuesAsGiven) && found.quantities == 0) ZeroAmount(in, QUANTITY);
  if (valid == 0)
    ErrorMirrorSet(in, kMirror, vs::kGeneral, "ValidAcctID", setup::kMsgAccountMissing, {account});
  return valid;
}

// On success the view stays positioned on the code's record, from which the caller reads the
// defaults. Any nonzero read, a missing record included, is answered as kGeneral.
Status ReadSourceCode(Instance& in, const std::string& code, QmViewHandle* v) {
  // The source code view stays open for the instance's life: a line reads
  // it at every check and default.
  if (!framework::SlotView(in, kSourceCodes, v)) return vs::kSubviewLoad;
  Status s = SvInit(*v);
  if (!IsError(s)) s = framework::ViewRecord(*v).PutText(src::SRCECODE, code);
  return IsError(s) || SvRead(*v) != 0 ? vs::kGeneral : 0;
}

// With check_only the code is merely read and the line stays untouched. An empty code, a line with
// defaults switched off or a transferred batch answers 0 without reading anything.
Status GetSrceDefaults(Instance& in, const std::string& code, bool check_only) {
  LineState& st = StateOf(in);
  if (code.empty() || st.no_defaults || st.batch_source == kTransferred) return 0;
  QmViewHandle v;
  Status s = ReadSourceCode(in, code, &v);
  if (IsError(s) || check_only) return s;
  const QmViewHandle header = HeaderOf(in);
  const std::int16_t tax_type = framework::ViewRecord(v).I16(src::DFTAXTYPE);
  std::int32_t details = 0;
  if (header.instance != 0) SvGet(header, hdr::NODETAILS, &details, sizeof details);
  // The first line of a G/L entry sets the entry's class type.
  if (st.tax_track && FieldInt16(in, ENTRYTYPE) == kGlEntry && details < 1 && tax_type > 0 &&
      header.instance != 0) {
    // Set before SourceClasses runs, which picks its columns by this type.
    st.class_type = tax_type;
    st.putting_class_type = true;
    SvPut(header, hdr::CLASSTYPE, &tax_type, sizeof tax_type, 1);
    st.putting_class_type = false;
  }
  if (const std::string d = framework::ViewRecord(v).Text(src::DFLTDESC); !d.empty())
    SetFieldText(in, TEXTDESC, d);
  // The description needs no header, but the tax group comparison further down does.
  if (header.instance == 0) return vs::kSubviewLoad;
  // A transfer batch takes no account, amount or comments from the source code; an empty account
  // falls back to the transfer clearing account.
  if (st.btype == kTransferBatch) {
    if (FieldText(in, ACCTID).empty() && !st.acct_trf_clr.empty()) {
      SetFieldText(in, ACCTID, st.acct_trf_clr);
      ValidAcctId(in, st.acct_trf_clr);
    }
    if (st.tax_track) SourceClasses(in, v);
    return 0;
  }
  // The allocation line keeps the clearing account it must carry.
  const std::string account = framework::ViewRecord(v).Text(src::ACCTDFLT);
  if (!account.empty() && !AllocationLine(in)) {
    SetFieldText(in, ACCTID, account);
    // Remembered because an import that puts an empty account falls back to it in FieldChanged.
    st.default_account = account;
    if (st.batch_source != kRetrieved) ValidAcctId(in, account);
  }
  s = 0;
  const Decimal amount = framework::ViewRecord(v).Dec(src::DFAMOUNT);
  if (!amount.IsZero()) {
    // The signed amount and its two sides are set together: -50 gives DTLAMOUNT -50, CREDITAMT 50
    // and DEBITAMT 0. CalculateMCValue converts from DTLAMOUNT whichever side it is given, so the
    // sign survives.
    SetAmount(in, DTLAMOUNT, amount);
    const bool credit = amount.Sign() < 0;
    SetAmount(in, credit ? CREDITAMT : DEBITAMT, amount.Abs());
    ZeroAmount(in, credit ? DEBITAMT : CREDITAMT);
    s = CalculateMCValue(in, credit ? CREDITAMT : DEBITAMT);
  }
  if (const std::string c = framework::ViewRecord(v).Text(src::DFCOMMENTS); !c.empty())
    SetFieldText(in, COMMENTS, c);
  if (!st.tax_track || AllocationLine(in)) return s;
  if (st.batch_source != kRetrieved) {
    // The batch is consulted only when the source code names no tax type.
    if (tax_type == 0 && st.batch.instance == 0) {
      framework::SessionTrace(in, "ERROR: GetSrceDefaults (Tax On) - QMBCTL view is NULL");
      return vs::kSubviewLoad;
    }
    // The batch's classes apply only if the entry uses the batch's own tax group; otherwise the
    // source code's are taken.
    const bool batch_classes =
        tax_type == 0 && framework::ViewRecord(st.batch).Text(ctl::TAXGROUP) ==
                             framework::ViewRecord(header).Text(hdr::TAXGROUP);
    if (batch_classes)
      ClassesFrom(in, st.batch, ctl::TAXCLASS1, ctl::TAXINCL1);
    else
      SourceClasses(in, v);
  }
  // Tax comes last because it needs the classes just set. It also runs for an amount the line
  // already had when the source code supplies none.
  if (!amount.IsZero() || !Amount(in, DTLAMOUNT).IsZero()) s = Merge(s, TaxStep(in));
  return s;
}

Status DefaultSourceCode(Instance& in) {
  const LineState& st = StateOf(in);
  if (st.sw_dflt_srce == 0 || st.def_src_code.empty()) return 0;
  const std::string code = st.def_src_code;
  // Checking first keeps an unreadable code out of SRCECODE. The message is posted, yet the answer
  // is 0, so the command itself does not fail.
  if (IsError(GetSrceDefaults(in, code, true))) {
    ErrPost(in, kDefaultCodeInvalid, MessageArg::Text(code));
    return 0;
  }
  SetFieldText(in, SRCECODE, code);
  return GetSrceDefaults(in, code, false);
}

}  // namespace qm::batch::line
