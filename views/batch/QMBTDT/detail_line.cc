// QM0011 detail lines (table QMBTDT): one row per line of an entry: a G/L
// distribution, a payment to an A/P vendor or a receipt from an A/R
// customer. This file holds the view's Open, record initialisation (the
// entry's and batch's context, the allocation line, the line number), the
// split of the signed amount into its sides, the field-change rules,
// Process and the library.
#include <charconv>
#include <cstring>
#include <string>

#include "views/batch/shared/batch_writes.h"
#include "detail_line.h"
#include "framework/forms/form_dispatch.h"
#include "framework/message_posting.h"
#include "framework/routines.h"
#include "framework/session_block.h"
#include "framework/standalone_slots.h"
#include "host/core/bytes.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"
#include "framework/slots.h"

namespace qm::batch::line {

using namespace framework;

LineState& StateOf(Instance& in) { return ViewStateOf<LineState>(in); }

QmViewHandle HeaderOf(const Instance& in) { return framework::ComposedPair(in, kHeader); }

bool Multicurrency(const Instance& in) { return framework::SessionBlockOf(in).multicurrency != 0; }

std::string Functional(const Instance& in) {
  const auto& c = framework::SessionBlockOf(in).home_currency;
  return host::core::TextGet(reinterpret_cast<const std::uint8_t*>(c.data()), c.size());
}

void ZeroAmount(Instance& in, std::int32_t field) {
  SetAmount(in, field, Decimal(0, kAmountDecimals));
}

bool AllocationLine(Instance& in) {
  const std::int16_t type = FieldInt16(in, ENTRYTYPE);
  return FieldInt16(in, SWALLOCATE) == 1 && (type == kApEntry || type == kArEntry);
}

namespace {

constexpr std::int16_t kLineStep = 200;

Status Open(Instance& in) {
  const Status s = SessionBlockOpen(in);
  StateOf(in) = LineState{};
  return s;
}

}  // namespace

const framework::RecordRead& EntryContext(Instance& in, QmViewHandle header) {
  LineState& st = StateOf(in);
  framework::RecordRead& h = st.header_read;
  h.Read(st.fields.Of(header),
         {hdr::BATCHID, hdr::ENTRYNO, hdr::MISCCODE, hdr::ENTRYTYPE, hdr::BTYPE,
          hdr::CLASSTYPE, hdr::CLASSAXIS, hdr::SWPOSTED, hdr::BANKCODE, hdr::BT2GLCURSR,
          hdr::TAXAUTH1, hdr::TAXAUTH1 + 1, hdr::TAXAUTH1 + 2, hdr::TAXAUTH1 + 3,
          hdr::TAXAUTH1 + 4});
  static_assert(kAuthorities == 5, "the read above lists each authority");
  st.entry_type = h.I16(hdr::ENTRYTYPE);
  st.btype = h.I16(hdr::BTYPE);
  st.class_type = h.I16(hdr::CLASSTYPE);
  st.class_axis = h.I16(hdr::CLASSAXIS);
  if (st.class_type == 0) st.class_type = 1;
  if (st.class_axis == 0) st.class_axis = 1;
  st.sw_posted = h.I16(hdr::SWPOSTED);
  st.bank_code = h.Text(hdr::BANKCODE);
  st.source_currency = h.Text(hdr::BT2GLCURSR);
  for (int n = 0; n < kAuthorities; ++n) st.authorities[n] = h.Text(hdr::TAXAUTH1 + n);
  st.batch = BatchOfHeader(header);
  return h;
}

void BatchContext(Instance& in) {
  LineState& st = StateOf(in);
  const QmViewHandle b = st.batch;
  if (b.instance == 0) return;
  framework::RecordRead& r = st.batch_read;
  r.Read(st.fields.Of(b),
         {ctl::SWTAXTRACK, ctl::ACCTTRFCLR, ctl::ACCTARCLR, ctl::ACCTAPCLR, ctl::SWMCON,
          ctl::ENTRYTYPE, ctl::BATCHTYPE, ctl::DEFSRCCODE, ctl::SWCLRACCT, ctl::SWCLRACCPJ,
          ctl::ACCTBANK, ctl::SWDFLTSRCE, ctl::DEFTAXMETH});
  st.tax_track = r.I16(ctl::SWTAXTRACK) != 0;
  st.acct_trf_clr = r.Text(ctl::ACCTTRFCLR);
  st.acct_ar_clr = r.Text(ctl::ACCTARCLR);
  st.acct_ap_clr = r.Text(ctl::ACCTAPCLR);
  st.sw_mcon = r.I16(ctl::SWMCON);
  st.batch_source = r.I16(ctl::ENTRYTYPE);
  st.batch_type = r.I16(ctl::BATCHTYPE);
  st.def_src_code = r.Text(ctl::DEFSRCCODE);
  st.sw_clr_acct = r.I16(ctl::SWCLRACCT);
  st.sw_clr_acc_pj = r.I16(ctl::SWCLRACCPJ);
  st.acct_bank = r.Text(ctl::ACCTBANK);
  st.sw_dflt_srce = r.I16(ctl::SWDFLTSRCE);
  st.def_tax_meth = r.I16(ctl::DEFTAXMETH);
}

std::string ClearingAccount(const LineState& st) {
  if (st.entry_type == kApEntry) return st.sw_clr_acct == 1 ? st.acct_ap_clr : st.acct_bank;
  return st.sw_clr_acct == 1 ? st.acct_ar_clr : st.acct_bank;
}

namespace {

// A new line is numbered after the last line of its entry (pending lines
// included), in steps of 200; "0000000200" is the first.
Status NumberLine(Instance& in) {
  Status s = 0;
  if (NumberFromCache(in, kLineStep, &s)) return IsError(s) ? s : 0;
  std::vector<std::uint8_t> last = RecordImageOf(in);
  std::int64_t number = 0;
  if (CursorOf(in) != nullptr && CursorOf(in)->Last(0, 2, last.data()) == 0) {
    // A line number that is no number (written by hand) counts as none.
    const FieldRecord& f = FieldOf(in.def(), DETAILNO);
    const char* digits = reinterpret_cast<const char*>(last.data() + f.offset);
    if (std::from_chars(digits, digits + f.size, number).ec != std::errc()) number = 0;
  }
  SetFieldText(in, DETAILNO, Digits(number + kLineStep, 10));
  return 0;
}

// Record clear (8) keeps the line unnumbered; the other modes number it.
bool NumberingMode(int mode) { return mode != 8 && (mode & 0x30) == 0; }

Status RecordDefaults(Instance& in) {
  LineState& st = StateOf(in);
  // The kept optional-field setup rows outlive the record: they hold for as
  // long as the stored setup cannot have changed (OptionalSetupKept).
  OptionalSetupKept setup = std::move(st.optional_setup);
  framework::FieldTables fields = std::move(st.fields);
  framework::RecordRead header_read = std::move(st.header_read),
                        batch_read = std::move(st.batch_read);
  st = LineState{};
  st.optional_setup = std::move(setup);
  st.fields = std::move(fields);
  st.header_read = std::move(header_read);
  st.batch_read = std::move(batch_read);
  for (int n = 0; n < kAuthorities; ++n) SetFieldInt16(in, TAXCLASS1 + n, 1);
  const QmViewHandle header = HeaderOf(in);
  if (header.instance == 0) {
    SetFieldText(in, BATCHID, "000001");
    SetFieldText(in, ENTRYNO, "00001");
    SetFieldText(in, DETAILNO, "0000000200");
    return 0;
  }
  const framework::RecordRead& h = EntryContext(in, header);
  SetFieldText(in, BATCHID, h.Text(hdr::BATCHID));
  SetFieldText(in, ENTRYNO, h.Text(hdr::ENTRYNO));
  SetFieldText(in, MISCCODE, h.Text(hdr::MISCCODE));
  SetFieldInt16(in, ENTRYTYPE, st.entry_type);
  SetFieldText(in, DETAILNO, "0000000000");
  BatchContext(in);
  if (st.tax_track) SetFieldInt16(in, SWMANLTX, st.def_tax_meth);
  SetFieldInt32(in, QMBTHDRVH, static_cast<std::int32_t>(header.library));
  SetFieldInt32(in, QMBTHDVW, static_cast<std::int32_t>(header.instance));
  if (const QmViewHandle sub = framework::ComposedPair(in, kSubDetails); sub.instance != 0) {
    SetFieldInt32(in, QMBTSDRVH, static_cast<std::int32_t>(sub.library));
    SetFieldInt32(in, QMBTSDVW, static_cast<std::int32_t>(sub.instance));
    SvInit(sub);
  }
  if (NumberingMode(InitModeOf(in))) {
    const Status s = NumberLine(in);
    if (IsError(s)) return s;
  }
  std::int32_t details = 0;
  SvGet(header, hdr::NODETAILS, &details, sizeof details);
  if (details < 1 && (st.entry_type == kApEntry || st.entry_type == kArEntry)) {
    SetFieldInt16(in, SWALLOCATE, 1);
    const std::string account = ClearingAccount(st);
    SetFieldText(in, ACCTID, account);
    if (!account.empty() && !ChecksOff(in)) ValidAcctId(in, account);
  }
  return 0;
}

// The two sides follow the signed amount; a zero amount leaves them as
// they are, so that a line read with no amount shows what it stored.
Status CalcFields(Instance& in) {
  if (in.InMode(kModeNoCalcFields) || in.InMode(kModeSystemWriter)) return 0;
  const Decimal amount = Amount(in, DTLAMOUNT);
  if (amount.Sign() > 0) {
    SetAmount(in, DEBITAMT, amount);
    ZeroAmount(in, CREDITAMT);
  } else if (amount.Sign() < 0) {
    SetAmount(in, CREDITAMT, amount.Abs());
    ZeroAmount(in, DEBITAMT);
  }
  return 0;
}

// The A/P entry's allocation modes leave out 2.
const Presentation* PresentationHook(Instance& in, std::int32_t field) {
  static constexpr std::int16_t kApModes[] = {0, 1, 3};
  static constexpr std::uint16_t kApStrings[] = {12010, 12011, 12013};
  static constexpr Presentation kApList{'L', 3, 0, nullptr, kApModes, kApStrings};
  const Presentation* p = in.def().fields[field].presentation;
  if (field != ALLOCMODE) return p;
  const QmViewHandle header = HeaderOf(in);
  return header.instance != 0 && framework::ViewRecord(header).I16(hdr::ENTRYTYPE) == kApEntry
             ? &kApList
             : p;
}

// The tax step for an amount change, when the batch keeps tax on this line.
bool AmountTaxed(Instance& in) {
  const LineState& st = StateOf(in);
  if (!st.tax_track) return false;
  const std::int16_t src = st.batch_source;
  const bool reviewed = src == kRetrieved || src == kAdjustments || src == kPairlineAdjustments ||
                        src == kTransferred;
  if (FieldInt16(in, ENTRYTYPE) == kGlEntry) return !reviewed && src != kReversals;
  return !AllocationLine(in) && !reviewed;
}

// A put of DTLAMOUNT, DEBITAMT or CREDITAMT: the sides, the currencies and
// the tax of the new amount.
Status AmountChanged(Instance& in, std::int32_t field) {
  LineState& st = StateOf(in);
  Decimal amount = Amount(in, field);
  if (field == DTLAMOUNT) {
    SetFieldInt16(in, SWMANLTX, kTaxCalculated);
    if (amount.Sign() < 0) {
      SetAmount(in, CREDITAMT, amount.Abs());
      ZeroAmount(in, DEBITAMT);
      st.keep_sign = FieldInt16(in, ENTRYTYPE) == kArEntry;
    } else {
      SetAmount(in, DEBITAMT, amount);
      ZeroAmount(in, CREDITAMT);
    }
  } else {
    SetFieldInt16(in, SWMANLTX, st.def_tax_meth);
    amount = amount.Abs();
    SetAmount(in, field, amount);
    const bool credit = field == CREDITAMT;
    st.keep_sign = credit && FieldInt16(in, ENTRYTYPE) == kArEntry;
    SetAmount(in, DTLAMOUNT, credit ? amount.Negate() : amount);
    ZeroAmount(in, credit ? DEBITAMT : CREDITAMT);
  }
  Status s = CalculateMCValue(in, field);
  const bool taxed = field == DTLAMOUNT ? AmountTaxed(in) : st.tax_track && !AllocationLine(in);
  if (!IsError(s) && taxed) s = TaxStep(in);
  return s;
}

Status FieldChanged(Instance& in, std::int32_t field, const std::uint8_t*, std::int32_t) {
  if (in.InMode(kModeNoValidation) || in.InMode(kModeNoChecks) ||
      in.InMode(kModeSystemWriter))
    return 0;
  LineState& st = StateOf(in);
  const bool import = in.InMode(kModeValuesAsGiven);
  switch (field) {
    case SRCECODE:
      return GetSrceDefaults(in, FieldText(in, SRCECODE), false);
    case ACCTID:
      if (import) {
        if (!AllocationLine(in) && FieldText(in, ACCTID).empty())
          SetFieldText(in, ACCTID, st.default_account);
        return 0;
      }
      if (FieldInt16(in, SWALLOCATE) == 1) {
        // The allocation line keeps its clearing account: the put fails.
        SetFieldText(in, ACCTID, st.previous_account);
        return vs::kGeneral;
      }
      if (FieldInt16(in, ACCTQTYSW) == 0) ZeroAmount(in, QUANTITY);
      return 0;
    case QUANTITY:
      if (!import && FieldInt16(in, ACCTQTYSW) == 0) ZeroAmount(in, QUANTITY);
      return 0;
    case DTLAMOUNT:
    case DEBITAMT:
    case CREDITAMT:
      return AmountChanged(in, field);
    case MISCCODE:
      return CalculateMCValue(in, DTLAMOUNT);
    case SWJOB:
      return ProjectLine(in);
    case SWMANLTX:
      return FieldInt16(in, SWMANLTX) == kTaxOnly ? TaxOnlyStep(in) : 0;
    case GLAMOUNT:
      return 0;  // re-derived by the put hook, which knows the previous amount
    case SWNODEFS:
      st.no_defaults = FieldInt16(in, SWNODEFS) == 1;
      return 0;
    case SWNOTAXVAL:
      st.no_tax_checks = FieldInt16(in, SWNOTAXVAL) != 0;
      return 0;
    default:
      break;
  }
  if (field >= TAXCLASS1 && field < SWTAXINCL1 + kAuthorities) {
    const int n = (field - TAXCLASS1) % kAuthorities;
    if (AllocationLine(in)) {
      // The allocation line carries no tax: class 1, nothing included.
      SetFieldInt16(in, field, field < SWTAXINCL1 ? 1 : 0);
      return 0;
    }
    if (st.tax_track && !st.authorities[n].empty() && !AllocationLine(in) &&
        FieldInt16(in, SWMANLTX) != kTaxOnly)
      return TaxStep(in);
  }
  return 0;
}

// A put of GLAMOUNT re-derives the entry's rate from the functional amount
// (the previous amount is needed, so this runs around the template's put).
Status Put(Instance& in, std::int32_t field, const void* buffer, std::int32_t size, bool verify) {
  if (field == ACCTID) StateOf(in).previous_account = FieldText(in, ACCTID);
  if (field == DTLAMOUNT || field == DEBITAMT || field == CREDITAMT) {
    // An amount refused by its currencies or tax leaves the line as it was
    // before the put (the view's Put keeps a value its rules refused).
    const std::vector<std::uint8_t> stored = RecordImageOf(in), computed = RecordImageOf(in, 1);
    const Status s = VwPut(in, field, buffer, size, verify);
    if (IsError(s)) {
      RecordImageOf(in) = stored;
      RecordImageOf(in, 1) = computed;
    }
    return s;
  }
  if (field != GLAMOUNT) return VwPut(in, field, buffer, size, verify);
  const Decimal before = Amount(in, GLAMOUNT);
  Status s = VwPut(in, field, buffer, size, verify);
  if (IsError(s) || ChecksOff(in) || in.InMode(kModeValuesAsGiven)) return s;
  return Merge(s, RederiveEntryRate(in, before));
}

Status Process(Instance& in) {
  switch (FieldInt16(in, PROCESSCMD)) {
    case 0:
      AddDefaultOptionalFields(in);
      return 0;
    case 1:
      return ReCalcAllTax(in);
    case 2:
      return RecalculateEntryCurrency(in);
    case 3:
      return RecalculateEntryReporting(in);
    case 4:
      if (!StateOf(in).tax_track) return 0;
      if (FieldInt16(in, SWMANLTX) == kTaxOnly) {
        const Status s = CalcLineTax(in);
        for (std::int32_t f = TXEXCLTC; f <= TXEXCLMC; ++f) ZeroAmount(in, f);
        return s;
      }
      return TaxStep(in);
    case 5:
      return AmountsFromPayee(in);
    case 6:
      return DefaultSourceCode(in);
    default:
      return 0;
  }
}

// Verify: the line's optional-field values first (not for a project line
// in instance mode 2, whose values are checked by the project views), then
// the line itself; the first error is the answer.
Status Verify(Instance& in) {
  constexpr std::int16_t kModeProjectLines = 2;
  const QmViewHandle values = framework::ComposedPair(in, kOptionalValues);
  if (values.instance != 0 && !(in.InMode(kModeProjectLines) && FieldInt16(in, SWJOB) == 1)) {
    const std::string filter = "BATCHID = " + host::db::FilterQuote(FieldText(in, BATCHID)) +
                               " AND ENTRYNO = " + host::db::FilterQuote(FieldText(in, ENTRYNO)) +
                               " AND DETAILNO = " + host::db::FilterQuote(FieldText(in, DETAILNO));
    Status s = SvBrowse(values, filter.c_str(), 1);
    while (!IsError(s) && SvFetch(values) == 0) s = SvVerify(values);
    if (IsError(s)) return s;
  }
  return VwVerify(in, true);
}

// RecordInitEx whose flags' low two bits are 1 inserts the new line at once
// through the InsertHook (the entry screen's way of adding a line).
Status RecordInitExOp(Call& c) {
  const Status s = OpRecordInitEx(c);
  if (IsError(s) || (c.request.word2 & 3) != 1) return s;
  return Merge(s, Insert(c.in()));
}

constexpr Operation kOperations[] = {
    {QM_OP_RECORD_INIT_EX, true, Snap::kAttributes, RecordInitExOp},
};
const ViewForm kForm{kOperations};

Hooks MakeHooks() {
  Hooks h;
  h.open = Open;
  h.close = framework::CloseWithSlots;
  h.put = Put;
  h.record_init = RecordDefaults;
  h.calc_fields = CalcFields;
  h.verify = Verify;
  h.presentation = PresentationHook;
  h.field_changed = FieldChanged;
  h.insert = Insert;
  h.update = Update;
  h.remove = Remove;
  h.rollup = Rollup;
  h.process = Process;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::batch::line

QM_VIEW_LIBRARY_FORM_ENTRY_POINTS(qm::batch::line::kLibrary, qm::batch::line::kForm)
