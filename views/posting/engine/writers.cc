// QM0095 posting: the transaction writers (QMTRHD, QMTRDT, QMTRSD, QMTRAU
// and their optional fields), the posting journal (QMPJHD, QMPJDT) and the
// posting errors (QMPERR) (batch_posting.h).
#include <cstdio>
#include <vector>

#include "batch_posting.h"
#include "cheques.h"
#include "diagnostics.h"
#include "framework/message_posting.h"
#include "framework/meters.h"
#include "framework/routines.h"
#include "gl_values.h"
#include "host/db/filter.h"
#include "host/services/fiscal_calendar.h"
#include "host/services/session.h"
#include "run_steps.h"

namespace qm::posting {

using namespace framework;
using glentries::Trimmed;
using host::core::Decimal;

namespace {

constexpr Status kFailed = 1000;
constexpr std::int32_t kDepositText = 37978, kHeaderInit = 38021, kBatchMeter = 37961;
constexpr std::int16_t kModeAny = 10, kApplyDocument = 3;
constexpr std::int16_t kReversed = 3, kNotPosted = 4;

Status Failed(Instance& in, std::string_view what, Status s) {
  Diagnostics(in, what, s);
  RunStateOf(in).run_failed = true;
  return IsError(s) ? s : kFailed;
}

std::vector<std::string> Numbered(std::initializer_list<std::pair<const char*, const char*>> parts) {
  std::vector<std::string> out;
  for (const auto& [prefix, suffix] : parts)
    for (int n = 1; n <= 5; ++n) out.push_back(prefix + std::to_string(n) + suffix);
  return out;
}

Status CopyList(const Rec& to, const Rec& from, const std::vector<std::string>& names) {
  for (const std::string& n : names) {
    const Status s = to.CopyFrom(from, n, n);
    if (IsError(s)) return s;
  }
  return 0;
}

// The entry's 24 currency fields.
const std::vector<std::string>& CurrencyBlock() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const char* block : {"BK2GL", "BT2GL", "MS2GL"})
      for (const char* f : {"CURHM", "RTTYP", "CURSR", "DATE", "RATE", "SPRD", "OP", "DTMTH"})
        out.push_back(std::string(block) + f);
    return out;
  }();
  return names;
}

// The entry's 30 tax fields and its 44 rate and tax fields.
const std::vector<std::string>& TaxBlocks() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out = Numbered({{"TAXAUTH", ""}, {"TXAU", "DESC"}, {"TAXCLASS", ""},
                                             {"BASETAX", ""}, {"AMTTAX", ""}, {"SWTAXINCL", ""}});
    for (const char* f : {"RATERC", "RATETYPERC", "RATEOPRC", "RATEDATERC", "CODECURNRC"})
      out.push_back(f);
    for (const std::string& f : Numbered({{"TXAMT", "RC"}})) out.push_back(f);
    for (const char* f : {"TXTOTRC", "TXALLRC", "TXEXPRC", "TXRECRC", "AMTRECTAX", "AMTEXPTAX"})
      out.push_back(f);
    for (const std::string& f :
         Numbered({{"TXBSE", "HC"}, {"TXAMT", "HC"}, {"ACCTREC", ""}, {"ACCTEXP", ""}}))
      out.push_back(f);
    for (const char* f : {"TXEXCLTC", "TXEXCLHC", "TXEXCLBC", "TXEXCLMC", "TXINCLTC", "TXINCLHC",
                          "TXINCLBC", "TXINCLMC"})
      out.push_back(f);
    return out;
  }();
  return names;
}

// A detail's tax blocks, copied into a transaction or journal detail.
const std::vector<std::string>& DetailTaxBlocks() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out =
        Numbered({{"BASETAX", ""}, {"TAXCLASS", ""}, {"SWTAXINCL", ""}, {"RATETAX", ""},
                  {"AMTTAX", ""}, {"MISCTAX", ""}, {"GLTAXAMT", ""}, {"BKTAXAMT", ""},
                  {"AMTTAXREC", ""}, {"AMTTAXEXP", ""}});
    out.push_back("AMTTAXTOBE");
    for (const std::string& f : Numbered({{"TXAMT", "RC"}})) out.push_back(f);
    out.push_back("TXTOTRC");
    out.push_back("TXALLRC");
    for (const std::string& f :
         Numbered({{"TXEXP", "RC"}, {"TXREC", "RC"}, {"TXBSE", "HC"}, {"TXREC", "HC"},
                   {"TXEXP", "HC"}}))
      out.push_back(f);
    out.push_back("TXALLHC");
    for (const std::string& f : Numbered({{"TXALL", "HC"}, {"TXALL", "TC"}})) out.push_back(f);
    for (const char* f : {"TXEXCLTC", "TXEXCLHC", "TXEXCLBC", "TXEXCLMC"}) out.push_back(f);
    return out;
  }();
  return names;
}

}  // namespace

std::string SessionUser(const Instance& in) {
  const host::services::Session* s = SessionOf(in);
  return s == nullptr ? std::string() : s->user_id();
}

std::string SessionPeriod(const Instance& in) {
  host::services::FiscalPeriodRef ref;
  const host::services::Session* s = SessionOf(in);
  if (s == nullptr || host::services::PeriodOfDate(*s, in.session_date, &ref) != 0) return "00";
  char text[8];
  std::snprintf(text, sizeof text, "%02d", ref.period);
  return text;
}

namespace {

// The reference the entry's rows carry: the deposit's in a deposit batch.
std::string RowReference(const BatchRun& b) { return b.deposit ? b.deposit_ref : b.entry_ref; }

// Reconciled at posting (the header's amount tested by the caller).
Steps& Reconcile(Instance& in, const Rec& tr, Steps& st) {
  st << tr.PutText("RECONDESC", "") << tr.PutI16("RECONCILED", 1)
     << tr.PutText("PDRECON", SessionPeriod(in)) << tr.PutDay("DATERECON", in.session_date)
     << tr.CopyFrom(tr, "BANKAMOUNT", "RECONAMNT") << tr.PutText("RECCOMMENT", "");
  return st;
}

// The sub-ledger batch and entry of an entry, or its own for ENTRYTYPE 0.
Steps& LedgerReferences(Instance& in, const Rec& to, const Rec& h, Steps& st) {
  const BatchRun& b = BatchRunOf(in);
  if (h.I16("ENTRYTYPE") != 0) {
    st << to.PutText("ARAPBATCH", b.ledger_batch)
       << to.PutText("ARAPENTRY", Trimmed(b.ledger_entry).empty() ? "1" : b.ledger_entry);
  } else {
    st << to.CopySame(h, {"ARAPBATCH", "ARAPENTRY"});
  }
  return st;
}

// The first audit row of the header: found and updated with RECONCILED 1.
Status AuditReconciled(Instance& in, const Rec& tr) {
  const Rec au = SlotRec(in, kTrAudit);
  Steps st;
  st << SvInit(au.view()) << au.CopySame(tr, {"BANKCODE", "UNIQUIFIER"}) << au.PutI32("COUNTER", 1);
  if (IsError(st.s) || IsError(SvRead(au.view()))) return 0;  // no audit row yet
  st << au.PutI16("RECONCILED", 1) << SvUpdate(au.view());
  return st.s;
}

// The optional fields of `values` (a view browsed under `filter`) into
// `to`, each row keyed by `key`; `copied` (when given) counts the rows
// written.
template <class Key>
Status CopyValues(const Rec& values, const std::string& filter, const Rec& to, Key key,
                  bool stop_at_failure, std::int32_t* copied = nullptr) {
  if (!values.open() || !to.open()) return 0;
  Status last = 0;
  Status s = SvBrowse(values.view(), filter.c_str(), 1);
  if (IsError(s)) return s;
  while (!IsError(SvFetch(values.view()))) {
    Steps st;
    st << SvInit(to.view());
    key(st);
    // The field and its value; the rest of the row follows from the
    // optional-field setup of the view written.
    for (std::string_view name : {"OPTFIELD", "VALUE", "SWSET"})
      if (values.Has(name) && to.Has(name)) st << to.CopyFrom(values, name, name);
    st << SvInsert(to.view());
    last = st.s;
    if (IsError(st.s) && stop_at_failure) return st.s;
    if (!IsError(st.s) && copied != nullptr) ++*copied;
  }
  return last;
}

// A line's values view keeps its rows at a second revision level, which the
// next line's init drops and a Post alone never writes: merged and written
// as soon as the line's values are copied.
Status WriteLineValues(const Rec& values) {
  if (!values.open()) return 0;
  Steps s;
  s << SvRevisionPost(values.view(), 2) << SvPost(values.view());
  return s.s;
}

}  // namespace

Status TrnsHdrInit(Instance& in) {
  RunState& st = RunStateOf(in);
  BatchRun& b = BatchRunOf(in);
  if (b.printed_cheque || (b.deposit && b.header_started)) return 0;
  const Rec tr = SlotRec(in, kTrHeader);
  const Rec h = SlotRec(in, kBatchHeader);
  const Rec c = SlotRec(in, kBatchControl);
  Steps s;
  s << SvInit(tr.view()) << tr.PutText("BANKCODE", b.bank.code);
  if (b.deposit) {
    s << tr.PutText("REFERENCE", b.deposit_ref)
      << tr.PutText("UNFMTREF", b.deposit_ref.substr(b.deposit_ref.find_first_not_of(' ') ==
                                                             std::string::npos
                                                         ? 0
                                                         : b.deposit_ref.find_first_not_of(' ')));
    std::string desc = b.batch_desc;
    if (Trimmed(desc).empty()) {
      char text[61];
      MessageFormat(in, kDepositText, Trimmed(b.batch_id), {}, {}, text, 60);
      desc = Trimmed(std::string_view(text, 60));
    }
    s << tr.PutText("TEXTDESC", desc) << tr.PutText("MISCCODE", "");
  } else {
    const std::string desc = h.Text("TEXTDESC");
    s << tr.PutText("REFERENCE", b.entry_ref) << tr.CopyFrom(h, "REFERENCE", "UNFMTREF")
      << (Trimmed(desc).empty() ? tr.PutText("TEXTDESC", b.entry_ref)
                                : tr.PutText("TEXTDESC", desc))
      << tr.CopySame(h, {"MISCCODE"});
  }
  s << tr.PutI32("POSTSEQ", st.options.npstseqn) << tr.PutI32("POSTENTRY", b.gl_entry_no)
    << tr.CopyFrom(h, "DATE", "DATESTMT");
  if (b.deposit) s << tr.CopySame(h, {"DATECHQPRN", "SWCHQPRN"});
  s << tr.PutI32("UNIQUIFIER", st.totals.uniquifier) << tr.CopySame(h, {"DATE", "PERIOD"})
    << tr.CopyFrom(h, "CHRGAMOUNT", "BKCHRGAMT") << tr.CopyFrom(h, "CHARGECODE", "BKCHRGCODE")
    << tr.CopySame(h, {"DISTCODE"}) << CopyList(tr, h, CurrencyBlock())
    << CopyList(tr, h, TaxBlocks()) << tr.CopySame(c, {"SRCELEDGER", "ENTRYTYPE", "BATCHTYPE"})
    << tr.PutI16("SWMARKED", 0)
    << tr.CopySame(h, {"CLASSTYPE", "CLASSAXIS", "DATALEVEL", "BTCHNODEC", "MISCNODEC",
                       "TAXGROUP", "CUSTCHQNO"})
    << tr.CopyFrom(h, "ENTRYTYPE", "INTERTYPE") << tr.CopySame(h, {"FISCYR", "SERIAL"})
    << tr.PutText("USERID", SessionUser(in)) << tr.PutI16("SWPLIN", 0)
    << tr.PutI16("SWDEPBTCH", b.deposit ? 1 : 0) << tr.CopySame(h, {"ENTEREDBY"});
  if (st.post_type == kCheques) s << ChequeHeaderInit(in, tr);
  if (IsError(s.s)) {
    Diagnostics(in, "TrnsHdrInit - QMTRHD", s.s);
    ErrPost(in, kHeaderInit, MessageArg::Text(b.ledger_batch), MessageArg::Text(StatusText(s.s)));
    st.run_failed = true;
    return kFailed;
  }
  b.header_started = true;
  return 0;
}

Status TrnsAuditAdd(Instance& in) {
  const BatchRun& b = BatchRunOf(in);
  if (b.reversal) return 0;
  const Rec tr = SlotRec(in, kTrHeader);
  const Rec au = SlotRec(in, kTrAudit);
  Steps s;
  s << SvInit(au.view()) << au.CopySame(tr, {"BANKCODE", "UNIQUIFIER"})
    << au.PutI32("COUNTER", 1)
    << (RunStateOf(in).post_type == kCheques ? au.PutI16("RECONCILED", kNotPosted)
                                             : au.CopySame(tr, {"RECONCILED"}))
    << au.PutText("RECSRCEAPP", tr.I16("SWPLIN") != 0 ? "ZQ" : "QM")
    << au.PutText("USERTREDIT", SessionUser(in)) << au.PutDay("DATEEDIT", in.session_date)
    << SvInsert(au.view());
  if (IsError(s.s)) return Failed(in, "TrnsAuditAdd - QMTRAU", s.s);
  return 0;
}

Status TROptHdrAdd(Instance& in) {
  const BatchRun& b = BatchRunOf(in);
  const Rec tr = SlotRec(in, kTrHeader);
  const Rec to = SlotRec(in, kTrHeaderValues);
  const Status s = CopyValues(SlotRec(in, kBatchHeaderValues), EntryFilter(b), to,
                              [&](Steps& st) {
                                st << to.PutText("BANKCODE", b.bank.code)
                                   << to.PutText("REFERENCE", RowReference(b))
                                   << to.CopySame(tr, {"UNIQUIFIER"});
                              },
                              true);
  if (IsError(s)) return Failed(in, "TROptHdrAdd - QMTRHDO", s);
  return 0;
}

Status PJOptHdrAdd(Instance& in) {
  const BatchRun& b = BatchRunOf(in);
  const RunState& st = RunStateOf(in);
  if (st.post_type == kCheques) return 0;
  const Rec to = SlotRec(in, kPjHeaderValues);
  const Status s = CopyValues(SlotRec(in, kBatchHeaderValues), EntryFilter(b), to,
                              [&](Steps& steps) {
                                steps << to.PutI32("POSTSEQ", st.options.npstseqn)
                                      << to.PutI32("POSTENTRY", b.gl_entry_no);
                              },
                              false);
  if (IsError(s)) Diagnostics(in, "PJOptHdrAdd - QMPJHDO", s);
  return s;
}

namespace {

// The transaction header inserted, then its first audit row (none for a
// reversal). The header is inserted holding the audit counter the row
// takes (NEXTAUDCNT 1), so the audit row needs no second write of it.
Status HeaderWithAudit(Instance& in, std::string_view what) {
  if (IsError(TROptHdrAdd(in))) return kFailed;
  const Rec tr = SlotRec(in, kTrHeader);
  tr.Mode(kModeAny);
  Status s = BatchRunOf(in).reversal ? 0 : tr.PutI32("NEXTAUDCNT", 1);
  if (!IsError(s)) s = SvInsert(tr.view());
  if (IsError(s)) {
    tr.Mode(0);
    return Failed(in, what, s);
  }
  s = TrnsAuditAdd(in);
  tr.Mode(0);
  return s;
}

}  // namespace

Status TrnsHdrAdd(Instance& in) {
  const BatchRun& b = BatchRunOf(in);
  if (b.printed_cheque || b.deposit) return 0;
  const Status a = HeaderWithAudit(in, "TrnsHdrAdd - Insert QMTRHD");
  if (!IsError(a) && RunStateOf(in).post_type == kCheques && FieldInt16(in, kChkStatus) != 0)
    return ChequeNumbersAfterInsert(in);
  return a;
}

Status DepositHeaderInsert(Instance& in) {
  return HeaderWithAudit(in, "BtchRead - insert QMTRHD");
}

Status TrnsHdrGet(Instance& in) {
  const RunState& st = RunStateOf(in);
  const BatchRun& b = BatchRunOf(in);
  if (st.post_type == kCheques) return 0;
  const Rec tr = SlotRec(in, kTrHeader);
  const Rec h = SlotRec(in, kBatchHeader);
  Steps s;
  s << SvInit(tr.view()) << SvOrder(tr.view(), 11) << tr.PutText("BANKCODE", b.bank.code)
    << tr.CopySame(h, {"BATCHID", "ENTRYNO"}) << tr.PutI32("POSTSEQ", -1) << SvRead(tr.view());
  if (!IsError(s.s)) {
    const std::string reference = tr.Raw("REFERENCE");
    const std::int32_t uniquifier = tr.I32("UNIQUIFIER");
    s << SvOrder(tr.view(), 0) << tr.PutText("BANKCODE", b.bank.code)
      << tr.PutText("REFERENCE", reference) << tr.PutI32("UNIQUIFIER", uniquifier)
      << SvRead(tr.view());
  }
  if (IsError(s.s)) return Failed(in, "TrnsHdrGet", s.s);
  return 0;
}

Status TrnsHdrChqUpdate(Instance& in) {
  const RunState& st = RunStateOf(in);
  const BatchRun& b = BatchRunOf(in);
  if (st.post_type == kCheques || !b.printed_cheque) return 0;
  const Rec tr = SlotRec(in, kTrHeader);
  const Rec h = SlotRec(in, kBatchHeader);
  Steps s;
  s << tr.PutI32("POSTSEQ", st.options.npstseqn) << tr.PutI32("POSTENTRY", b.gl_entry_no);
  const std::int16_t recon = FieldInt16(in, kSwRecon);
  std::int16_t status = tr.I16("RECONCILED");
  const bool reconcile =
      recon == 2 || recon == 3 || recon == 4 || (recon == 1 && tr.Dec("BANKAMOUNT").IsZero());
  if (!reconcile) {
    if (status == kNotPosted) s << tr.PutI16("RECONCILED", 0);
  } else if (status == 0 || status == 2 || status == kNotPosted) {
    Reconcile(in, tr, s);
  }
  LedgerReferences(in, tr, h, s);
  s << SvUpdate(tr.view());
  if (IsError(s.s)) return Failed(in, "TrnsHdrChqUpdate - Update QMTRHD", s.s);
  return 0;
}

Status TrnsHdrUpdate(Instance& in) {
  RunState& st = RunStateOf(in);
  BatchRun& b = BatchRunOf(in);
  if (b.printed_cheque) return 0;
  if (st.post_type == kCheques && FieldInt16(in, kChkStatus) == 0) return 0;
  const Rec tr = SlotRec(in, kTrHeader);
  const Rec h = SlotRec(in, kBatchHeader);
  Steps s;
  if (b.bank.tax_track == 1) {
    s << tr.PutDec("BANKAMOUNT", glentries::Plus(tr.Dec("BANKAMOUNT"), h.Dec("TXEXCLBC")))
      << tr.PutDec("SRCEAMOUNT", glentries::Plus(tr.Dec("SRCEAMOUNT"), h.Dec("TXEXCLTC")))
      << tr.PutDec("GLAMOUNT", glentries::Plus(tr.Dec("GLAMOUNT"), h.Dec("TXEXCLHC")))
      << tr.PutDec("MISCAMOUNT", glentries::Plus(tr.Dec("MISCAMOUNT"), h.Dec("TXEXCLMC").Abs()));
  }
  const std::int16_t recon = FieldInt16(in, kSwRecon);
  const bool reconcile =
      recon == 2 || recon == 3 || recon == 4 || (recon == 1 && tr.Dec("SRCEAMOUNT").IsZero());
  if (reconcile) {
    Reconcile(in, tr, s);
    if (FieldInt16(in, kSwLockTr) == 1) {
      s << tr.PutI16("SWTRLOCKED", 1);
      if (!b.deposit) s << AuditReconciled(in, tr);
    }
  } else {
    s << tr.PutText("RECONDESC", "") << tr.PutText("PDRECON", "00")
      << tr.PutDay("DATERECON", in.session_date);
    if (st.post_type == kCheques) {
      s << tr.PutI16("RECONCILED", kNotPosted);
    } else if (b.reversal) {
      const Rec payee = SlotRec(in, kBatchPayee);
      std::string reason = b.payee ? payee.Text("URLADDR") : std::string();
      if (Trimmed(reason).empty()) reason = FieldText(in, kRevReason);
      s << tr.PutI16("RECONCILED", kReversed) << tr.CopyFrom(h, "DATE", "DATERVSE")
        << tr.PutText("RVSEREASON", reason)
        << tr.PutDec("ORIGAMOUNT", tr.Dec("BANKAMOUNT").Negate())
        << tr.CopyFrom(tr, "BANKAMOUNT", "RECONAMNT")
        << tr.PutText("RVSEUSERID", SessionUser(in)) << tr.CopySame(h, {"REVUNIQ"});
    } else {
      s << tr.PutI16("RECONCILED", 0) << tr.PutDec("RECONAMNT", Decimal());
    }
  }
  s << tr.PutText("RECCOMMENT", "");
  if (IsError(s.s)) {
    Diagnostics(in, "TrnsHdrUpdate - Update QMTRHD", s.s);
    st.run_failed = true;
    return kFailed;
  }
  if (b.adjustment) s << tr.CopySame(h, {"REVUNIQ"});
  // A matched entry: its adjustment line is marked as batched. Imported
  // statement lines are not served yet: such an entry links none.
  if (h.I32("PLINCNTER") > 0 && b.adjustment && st.post_type != kCheques) {
    const Rec adj = SlotRec(in, kBankAdjustments);
    Steps a;
    a << (adj.open() ? SvInit(adj.view()) : vs::kSubviewLoad) << SvOrder(adj.view(), 1)
      << adj.PutText("BANKCODE", b.bank.code) << adj.CopyFrom(h, "PLINCNTER", "COUNTER")
      << SvRead(adj.view());
    // A missing adjustment line is no error: there is nothing to mark.
    if (!IsError(a.s)) {
      a << adj.PutI16("SWFORBATCH", 3) << SvUpdate(adj.view());
      s << a.s;
    }
  }
  LedgerReferences(in, tr, h, s);
  s << tr.PutText("BATCHID", b.batch_id);
  if (!b.deposit) s << tr.PutText("ENTRYNO", b.entry_no) << SvUpdate(tr.view());
  if (IsError(s.s)) return Failed(in, "TrnsHdrUpdate - Update QMTRHD", s.s);
  if (b.reversal) s << h.CopyFrom(tr, "UNIQUIFIER", "NEWREVUNIQ");
  if (b.adjustment) {
    // The original header takes this one's uniquifier (and with SWRECON 3
    // is reconciled); a missing original is no error.
    const Rec orig = SlotRec(in, kTrHeaderAdj);
    // The original as its header keeps its reference: right-aligned as
    // posting writes it, else as the entry has it.
    const auto read = [&](const std::string& reference) {
      Steps r;
      r << SvInit(orig.view()) << SvOrder(orig.view(), 0)
        << orig.PutText("BANKCODE", b.bank.code) << orig.PutText("REFERENCE", reference)
        << orig.CopyFrom(h, "REVUNIQ", "UNIQUIFIER") << SvRead(orig.view());
      return r.s;
    };
    Steps o;
    o << read(b.entry_ref);
    if (IsError(o.s)) o.s = read(h.Raw("REFERENCE"));
    if (!IsError(o.s)) {
      o << orig.CopyFrom(tr, "UNIQUIFIER", "REVUNIQ");
      if (recon == 3) {
        o << orig.PutI16("RECONCILED", 1) << orig.CopyFrom(orig, "BANKAMOUNT", "RECONAMNT");
        st.totals.adjusted_reconciled =
            glentries::Plus(st.totals.adjusted_reconciled, orig.Dec("BANKAMOUNT"));
      }
      if (FieldInt16(in, kSwLockTr) == 1) o << orig.PutI16("SWTRLOCKED", 1);
      o << SvUpdate(orig.view());
      if (IsError(o.s)) return Failed(in, "TrnsHdrUpdate - Update QMTRHD ORIG", o.s);
    }
  }
  if (IsError(s.s)) return Failed(in, "TrnsHdrUpdate - Update QMTRHD", s.s);
  return 0;
}

Status TrnsDtlAdd(Instance& in) {
  const RunState& st = RunStateOf(in);
  BatchRun& b = BatchRunOf(in);
  const Rec td = SlotRec(in, kTrDetail);
  const Rec d = SlotRec(in, kBatchDetail);
  const Rec h = SlotRec(in, kBatchHeader);
  if (b.printed_cheque && st.post_type != kCheques) {
    // Cheque printing wrote the lines: the first takes the sub-ledger
    // references.
    if (h.I16("ENTRYTYPE") == 0 && h.I32("SERIAL") == 0) return 0;
    const Rec tr = SlotRec(in, kTrHeader);
    const std::string lines = "BANKCODE = " + host::db::FilterQuote(tr.Raw("BANKCODE")) +
                              " AND REFERENCE = " + host::db::FilterQuote(tr.Raw("REFERENCE")) +
                              " AND UNIQUIFIER = " + std::to_string(tr.I32("UNIQUIFIER"));
    Steps s;
    s << SvBrowse(td.view(), lines.c_str(), 1);
    if (!IsError(s.s) && !IsError(SvFetch(td.view()))) {
      s << td.PutText("ARAPBATCH", b.ledger_batch)
        << td.PutText("ARAPENTRY", Trimmed(b.ledger_entry).empty() ? "1" : b.ledger_entry)
        << SvUpdate(td.view());
    }
    if (IsError(s.s)) return Failed(in, "TrnsDtlAdd - Update QMTRDT", s.s);
    return 0;
  }
  Steps s;
  s << SvRecordInitEx(td.view(), 0);
  if (IsError(s.s)) return Failed(in, "TrnsDtlAdd - Generate QMTRDT", s.s);
  s << td.CopySame(d, {"SRCECODE", "ACCTID", "ACCTDESC"});
  const std::string text = d.Text("TEXTDESC");
  s << (Trimmed(text).empty() ? td.CopyFrom(h, "TEXTDESC", "TEXTDESC")
                              : td.PutText("TEXTDESC", text))
    << td.CopySame(d, {"COMMENTS"});
  if (b.deposit) {
    s << td.CopySame(h, {"SWCASH"}) << td.PutText("RCPTENTRY", b.entry_no)
      << td.PutText("RCPTNO", b.entry_ref) << td.CopyFrom(h, "TEXTDESC", "RCPTDESC")
      << td.CopySame(h, {"MISCCODE"});
    if (b.payee) s << td.CopyFrom(SlotRec(in, kBatchPayee), "ACCTROW", "MISCBKLINE");
    s << td.CopyFrom(h, "TOTAMOUNT", "BTCHENTTOT") << td.PutI16("HTYPE", b.single_ref == 1 ? 2 : 1);
  } else {
    s << td.PutI16("SWCASH", 0) << td.PutI16("HTYPE", 0);
  }
  s << td.CopySame(h, {"CUSTCHQNO"});
  // The document kind: the entry's, or for a retrieved batch the ledger's
  // on the first line only.
  std::int16_t kind = 0;
  if (b.batch_source != 1)
    kind = h.I16("ENTRYTYPE");
  else if (b.first_detail)
    kind = b.source_ledger == "AR" ? 2 : b.source_ledger == "AP" ? 1 : 0;
  if (b.first_detail) s << td.PutI16("INTERTYPE", kind);
  const bool allocates = d.I16("SWALLOCATE") != 0;
  std::int16_t source = allocates ? kind : 0;
  if (kind == 2 && d.Dec("DTLAMOUNT").Sign() < 0) source = 3;
  s << td.PutI16("SWBTCHSRCE", source) << td.PutI16("SWREVERSED", 0);
  if (in.support.session_block.app_pm != 0 && (h.I16("ENTRYTYPE") == 0 || !allocates))
    s << td.CopySame(d, {"ACCTIDUF"});
  if (h.I16("ENTRYTYPE") != 0) {
    s << td.PutText("ARAPBATCH", b.ledger_batch)
      << td.PutText("ARAPENTRY", Trimmed(b.ledger_entry).empty() ? "1" : b.ledger_entry);
  } else if (b.first_detail) {
    s << td.CopySame(h, {"ARAPBATCH", "ARAPENTRY"});
  }
  s << td.CopySame(d, {"SWJOB", "SWALLOCATE", "VALUES"})
    << td.CopySame(h, {"CLASSTYPE", "CLASSAXIS"});
  const bool amounts = d.I16("ALLOCMODE") != kApplyDocument;
  if (amounts) {
    s << td.CopyFrom(d, "DTLAMOUNT", "SRCEAMOUNT")
      << td.CopySame(d, {"MISCAMOUNT", "TOTTAX", "TAXPERCNT", "TAXAMOUNT", "GLAMOUNT"});
    const std::string bk = h.Text("BK2GLCURSR"), bt = h.Text("BT2GLCURSR"),
                      home = h.Text("BK2GLCURHM");
    if (bk == bt)
      s << td.CopyFrom(d, "DTLAMOUNT", "AMOUNT");
    else if (bk != home)
      s << td.CopyFrom(d, "BKAMOUNT", "AMOUNT");
    else
      s << td.CopyFrom(d, "GLAMOUNT", "AMOUNT");
    s << td.CopySame(d, {"BKAMOUNT", "QUANTITY"});
  }
  s << td.CopySame(h, {"TAXGROUP"}) << td.CopySame(d, {"TAXCODE", "SWMANLTX"});
  if (amounts) s << CopyList(td, d, DetailTaxBlocks());
  if (b.first_detail) s << td.CopySame(h, {"SERIAL"});
  s << td.CopySame(d, {"TAXTYPE"});
  if (amounts)
    s << td.CopyFrom(d, "TCAMTINCTX", "TXINCLTC") << td.CopyFrom(d, "GLAMTINCTX", "TXINCLHC")
      << td.CopyFrom(d, "BKAMTINCTX", "TXINCLBC") << td.CopyFrom(d, "MSAMTINCTX", "TXINCLMC");
  if (b.reversal) {
    s << d.CopyFrom(SlotRec(in, kTrHeader), "UNIQUIFIER", "NEWREVUNIQ") << SvUpdate(d.view())
      << td.CopySame(d, {"REVUNIQ", "RVDETAILNO"});
  }
  if (IsError(s.s)) return Failed(in, "TrnsDtlAdd - QMTRDT", s.s);
  // The line first, then what is written below it (its optional fields and
  // applied documents): a line is inserted while nothing is pending below it.
  s << SvInsert(td.view());
  if (IsError(s.s)) return Failed(in, "TrnsDtlAdd - Insert QMTRDT", s.s);
  if (st.post_type != kCheques) {
    const Rec to = SlotRec(in, kTrDetailValues);
    const std::string filter = DetailFilter(b, d.Raw("DETAILNO"));
    const Status v = CopyValues(SlotRec(in, kBatchDetailValues), filter, to,
                                [&](Steps& steps) {
                                  steps << to.PutText("BANKCODE", b.bank.code)
                                        << to.PutText("REFERENCE", RowReference(b))
                                        << to.CopySame(td, {"UNIQUIFIER", "DETAILNO"});
                                },
                                true);
    if (IsError(v) || IsError(WriteLineValues(to)))
      return Failed(in, "TROptDtlAdd - QMTRDTO", IsError(v) ? v : kFailed);
  }
  return 0;
}

Status TrnsDtlSubAdd(Instance& in) {
  const RunState& st = RunStateOf(in);
  const BatchRun& b = BatchRunOf(in);
  const Rec h = SlotRec(in, kBatchHeader);
  const Rec d = SlotRec(in, kBatchDetail);
  const std::int16_t type = h.I16("ENTRYTYPE");
  if ((type != 1 && type != 2) || d.I16("SWALLOCATE") == 0) return 0;
  const Rec sd = SlotRec(in, kBatchSubDetail);
  const Rec tsd = SlotRec(in, kTrSubDetail);
  const Rec td = SlotRec(in, kTrDetail);
  const std::string documents =
      DetailFilter(b, d.Raw("DETAILNO"));
  Steps s;
  s << SvBrowse(sd.view(), documents.c_str(), 1);
  if (IsError(s.s)) return Failed(in, "TrnsDtlSubAdd - Browse QMBTSD", s.s);
  const bool keep =
      (!b.printed_cheque || st.post_type == kCheques) && b.bank.keep_alloc == 1;
  while (!IsError(SvFetch(sd.view()))) {
    if (st.post_type != kCheques) {
      s << sd.PutI16("SWPOSTED", 1) << SvUpdate(sd.view());
      if (IsError(s.s)) return Failed(in, "TrnsDtlSubAdd - Update QMBTSD", s.s);
    }
    if (!keep) continue;
    s << SvRecordInitEx(tsd.view(), 0);
    if (IsError(s.s)) return Failed(in, "TrnsDtlSubAdd - Generate QMTRSD", s.s);
    s << tsd.CopySame(sd, {"DOCNUMBER", "PAYNUMBER", "DOCTYPE", "APPLAMOUNT", "DISCOUNT",
                           "DATEDOC", "SWJOB"})
      << tsd.CopyFrom(sd, "IDCUST", "CUSTID") << tsd.CopySame(td, {"RCPTNO"})
      << SvInsert(tsd.view());
    // The row is written at once: the applied-document views hold a row at
    // their second revision level, which a put of the next row's document
    // number (a segment of their parent link) gives up.
    s << SvRevisionPost(tsd.view(), 2) << SvPost(tsd.view());
    if (IsError(s.s)) return Failed(in, "TrnsDtlSubAdd - Insert QMTRSD", s.s);
  }
  // The marks go from the second revision level into the first and are
  // written before the detail moves to its next line (which would drop
  // them).
  if (st.post_type != kCheques) {
    s << SvRevisionPost(sd.view(), 2) << SvPost(sd.view());
    if (IsError(s.s)) return Failed(in, "TrnsDtlSubAdd - Update QMBTSD", s.s);
  }
  s << SvUpdate(d.view()) << SvPost(d.view());
  if (IsError(s.s)) return Failed(in, "TrnsDtlSubAdd - Update QMBTDT", s.s);
  return 0;
}

Status PostJrnlHdrAdd(Instance& in) {
  const RunState& st = RunStateOf(in);
  const BatchRun& b = BatchRunOf(in);
  if (st.post_type == kCheques) return 0;
  const Rec pj = SlotRec(in, kPjHeader);
  const Rec h = SlotRec(in, kBatchHeader);
  const Rec c = SlotRec(in, kBatchControl);
  Steps s;
  s << pj.PutText("BATCHID", b.batch_id) << pj.PutText("ENTRYNO", b.entry_no)
    << pj.PutText("BANKCODE", b.bank.code) << pj.CopySame(h, {"PERIOD"})
    << pj.PutText("REFERENCE", RowReference(b)) << pj.CopySame(h, {"DATE", "TEXTDESC"})
    << pj.CopySame(c, {"SRCELEDGER", "BATCHTYPE", "ENTRYTYPE"}) << pj.CopySame(h, {"SWCHQPRN"})
    << pj.PutI16("SWERRORS", b.entry_errors > 0 ? 1 : 0)
    << pj.CopyFrom(h, "CHRGAMOUNT", "BKCHRGAMT") << pj.CopyFrom(h, "CHARGECODE", "BKCHRGCODE")
    << pj.CopySame(h, {"MISCCODE", "DISTCODE", "CLASSTYPE", "CLASSAXIS"})
    << CopyList(pj, h, CurrencyBlock()) << CopyList(pj, h, TaxBlocks())
    << pj.CopySame(h, {"BTCHNODEC", "MISCNODEC", "TAXGROUP", "CUSTCHQNO"})
    << pj.CopyFrom(h, "ENTRYTYPE", "INTERTYPE");
  if (h.I16("ENTRYTYPE") != 0)
    s << pj.PutText("ARAPBATCH", b.ledger_batch) << pj.PutText("ARAPENTRY", b.ledger_entry);
  s << pj.CopySame(h, {"FISCYR", "ENTEREDBY"}) << SvInsert(pj.view());
  if (IsError(s.s)) return Failed(in, "PostJrnlHdrAdd - Insert", s.s);
  return 0;
}

Status PostJrnlDtlAdd(Instance& in) {
  const RunState& st = RunStateOf(in);
  const BatchRun& b = BatchRunOf(in);
  if (st.post_type == kCheques) return 0;
  const Rec pd = SlotRec(in, kPjDetail);
  const Rec d = SlotRec(in, kBatchDetail);
  const Rec h = SlotRec(in, kBatchHeader);
  Steps s;
  s << SvRecordInitEx(pd.view(), 0);
  if (IsError(s.s)) return Failed(in, "PostJrnlDtlAdd - Generate", kFailed);
  const bool amounts = d.I16("ALLOCMODE") != kApplyDocument;
  s << pd.PutText("BATCHID", b.batch_id) << pd.PutText("ENTRYNO", b.entry_no)
    << pd.CopySame(d, {"DETAILNO", "SRCECODE", "ACCTID", "ACCTDESC", "TEXTDESC", "TAXCODE",
                       "SWJOB", "TAXPERCNT"});
  if (amounts) s << pd.CopySame(d, {"TAXAMOUNT"}) << pd.CopyFrom(d, "DTLAMOUNT", "AMOUNT");
  s << pd.CopySame(d, {"SWCASH", "RCPTENTRY", "RCPTNO", "RCPTDESC", "MISCCODE", "MISCBKLINE"});
  if (b.deposit && h.I16("ENTRYTYPE") == 0)
    s << pd.PutText("ARAPBATCH", b.ledger_batch) << pd.PutText("ARAPENTRY", b.ledger_entry);
  s << pd.CopySame(d, {"TOTTAX", "SWMANLTX"});
  if (amounts)
    s << pd.CopySame(d, {"MISCAMOUNT", "GLAMOUNT", "BKAMOUNT"})
      << pd.CopyFrom(d, "TCAMTINCTX", "TXINCLTC") << pd.CopyFrom(d, "GLAMTINCTX", "TXINCLHC")
      << pd.CopyFrom(d, "BKAMTINCTX", "TXINCLBC") << pd.CopyFrom(d, "MSAMTINCTX", "TXINCLMC");
  // The line first, then its optional fields: a line is inserted while
  // nothing is pending below it.
  s << CopyList(pd, d, DetailTaxBlocks()) << SvInsert(pd.view());
  if (IsError(s.s)) return Failed(in, "PostJrnlDtlAdd - Insert", s.s);
  const Rec to = SlotRec(in, kPjDetailValues);
  const std::string filter =
      DetailFilter(b, d.Raw("DETAILNO"));
  std::int32_t copied = 0;
  const Status v = CopyValues(SlotRec(in, kBatchDetailValues), filter, to,
                              [&](Steps& steps) {
                                steps << to.CopySame(pd, {"POSTSEQ", "POSTENTRY", "POSTDETAIL"});
                              },
                              true, &copied);
  if (IsError(v) || IsError(WriteLineValues(to)))
    return Failed(in, "PostJrnlDtlAdd - QMPJDTO", IsError(v) ? v : kFailed);
  // The line was stored before its values: it counts them now (the G/L
  // transfer takes a line's optional fields only when it has some).
  if (copied > 0) s << pd.PutI32("VALUES", copied) << SvUpdate(pd.view());
  if (IsError(s.s)) return Failed(in, "PostJrnlDtlAdd - Update", s.s);
  return 0;
}

Status PostErrAdd(Instance& in, std::string_view text) {
  RunState& st = RunStateOf(in);
  BatchRun& b = BatchRunOf(in);
  if (st.post_type == kCheques) return 0;
  const Rec e = SlotRec(in, kPostErrors);
  const std::int16_t k = b.error_kind;
  std::string entry = "00000", detail = "0000000000";
  if (k == 6 || k == 7 || (k >= 11 && k <= 18) || k == 21) {
    entry = b.entry_no;
    detail = "0000000200";
  } else if (k == 19 || k == 22) {
    entry = b.entry_no;
  }
  const std::int32_t number = b.error_counter + 1;
  Steps s;
  s << (e.open() ? SvInit(e.view()) : vs::kSubviewLoad)
    << e.PutI32("POSTSEQ", st.options.npstseqn) << e.PutI32("POSTENTRY", number)
    << e.PutText("BATCHID", b.batch_id) << e.PutText("ENTRYNO", entry)
    << e.PutText("DETAILNO", detail) << e.PutI16("ERRORNO", k)
    << e.PutText("BANKCODE", b.bank.code) << e.PutI16("BATCHTYPE", b.batch_type)
    << e.PutText("ERRDESC", text) << SvInsert(e.view()) << SvPost(e.view());
  if (IsError(s.s)) {
    Diagnostics(in, "PostErrAdd - Insert QMPERR", s.s);
    return kFailed;
  }
  b.error_counter = number;
  if (entry == b.entry_no) SlotRec(in, kBatchHeader).PutI16("SWINTERCO", 1);
  ++b.entry_errors;
  ++b.errors_in_batch;
  ++st.errors_written;
  char meter[64];
  std::snprintf(meter, sizeof meter, "%s %s %s %6d", b.batch_id.c_str(), b.entry_no.c_str(),
                detail.c_str(), st.errors_written);
  MeterText(in, kBatchMeter, meter);
  return 0;
}

}  // namespace qm::posting
