// QM0095 posting: the transaction writers (QMTRHD, QMTRDT, QMTRSD, QMTRAU
// and their optional fields), the posting journal (QMPJHD, QMPJDT) and the
// posting errors (QMPERR) (batch_posting.h).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "QMBCTL/layout.h"
#include "QMBTDT/layout.h"
#include "QMBTHD/layout.h"
#include "QMBTMS/layout.h"
#include "QMBTSD/layout.h"
#include "QMPJDT/layout.h"
#include "QMPJHD/layout.h"
#include "QMTRAU/layout.h"
#include "QMTRDT/layout.h"
#include "QMTRHD/layout.h"
#include "QMTRSD/layout.h"
#include "batch_posting.h"
#include "cheques.h"
#include "diagnostics.h"
#include "framework/message_posting.h"
#include "framework/meters.h"
#include "framework/routines.h"
#include "views/glentries/shared/gl_values.h"
#include "host/core/field_type.h"
#include "host/db/filter.h"
#include "host/services/fiscal_calendar.h"
#include "host/services/session.h"
#include "run_steps.h"

namespace qm::posting {

using namespace framework;
using host::core::Decimal;
// The fields of the batch views read and of the transaction and journal
// views written, by their layouts' numbers.
namespace BCTL = batch::QMBCTL;
namespace BTHD = batch::QMBTHD;
namespace BTDT = batch::QMBTDT;
namespace BTSD = batch::QMBTSD;
namespace TRHD = transactions::QMTRHD;
namespace TRDT = transactions::QMTRDT;
namespace TRSD = transactions::QMTRSD;
namespace TRAU = transactions::QMTRAU;
namespace PJHD = transactions::QMPJHD;
namespace PJDT = transactions::QMPJDT;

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

// The run's blocks copied whole, made at their first use: a header's
// currency and tax fields, a detail's tax fields.
WriterFills& Maps(Instance& in) {
  WriterFills& c = RunStateOf(in).fills;
  if (!c.maps_made) {
    std::vector<std::string> header = CurrencyBlock();
    header.insert(header.end(), TaxBlocks().begin(), TaxBlocks().end());
    for (WriterFills::BlockCopy* b : {&c.header_block, &c.journal_block}) b->names = header;
    for (WriterFills::BlockCopy* b : {&c.line_tax, &c.journal_line_tax})
      b->names = DetailTaxBlocks();
    for (WriterFills::BlockCopy* b :
         {&c.header_block, &c.journal_block, &c.line_tax, &c.journal_line_tax})
      b->map = CopyMap::Same(b->names);
    c.maps_made = true;
  }
  return c;
}

bool SameHandle(QmViewHandle a, QmViewHandle b) {
  return a.library == b.library && a.instance == b.instance;
}

// The shapes of the block's fields in `to` and `from`; usable when both
// views have every field.
void Resolve(WriterFills::BlockCopy& b, const ViewRecord& to, const ViewRecord& from) {
  b.from_view = from.view();
  b.to_view = to.view();
  b.from.clear();
  b.to.clear();
  b.from_ids.clear();
  b.from_sizes.clear();
  b.to_ids.clear();
  b.to_sizes.clear();
  b.usable = true;
  b.initialised = false;
  std::size_t from_room = 0, to_room = 0;
  for (const std::string& name : b.names) {
    const FieldShape f = from.Shape(name), t = to.Shape(name);
    if (f.id == 0 || t.id == 0) {
      b.usable = false;
      return;
    }
    b.from.push_back(f);
    b.to.push_back(t);
    b.from_ids.push_back(f.id);
    b.from_sizes.push_back(f.size);
    b.to_ids.push_back(t.id);
    b.to_sizes.push_back(t.size);
    from_room += static_cast<std::size_t>(f.size);
    to_room += static_cast<std::size_t>(t.size);
  }
  b.from_values.resize(from_room);
  b.to_values.resize(to_room);
}

// Whether `to` holds the value that a Put of `value` would store: the same
// shape and the same bytes, for a text only blanks (a mask could change
// another text as it is put), and never a date or a time (a new record's
// dates may come from the clock).
bool AlreadyHeld(const FieldShape& from, const FieldShape& to, const std::uint8_t* value,
                 const std::uint8_t* held) {
  using host::core::FieldType;
  if (from.type != to.type || from.size != to.size || from.decimals != to.decimals) return false;
  if (to.type == static_cast<std::int16_t>(FieldType::kDate) ||
      to.type == static_cast<std::int16_t>(FieldType::kTime))
    return false;
  const auto size = static_cast<std::size_t>(to.size);
  if (std::memcmp(value, held, size) != 0) return false;
  return to.type != static_cast<std::int16_t>(FieldType::kText) ||
         std::all_of(held, held + size, [](std::uint8_t c) { return c == ' '; });
}

// `block` of `from` put into `to` after the rest of its record: only the
// fields whose value `to` does not hold already. The transaction and
// journal headers and lines (QMTRHD, QMPJHD, QMTRDT, QMPJDT) put these
// fields without a rule of their own: no validation asked, a field-changed
// hook that changes nothing for them, none of them a key, a link or a
// roll-up. The Put of a value such a field holds stores nothing, and the
// order of the Puts does not matter: the record comes out as the whole
// block's Puts leave it.
//
// `to` stands on a record just initialised, its other fields put: the
// block's fields hold what the view's initialisation gives every new record
// (blanks, zeros and constants: these views' defaults for them depend on
// nothing but the dates, which are always put), read once for the pair of
// views. When a view lacks a field or a read fails, the whole block goes
// through its copy map (each field read and put, the failure as
// field-by-field calls answer it).
Status BlockPut(Instance& in, WriterFills::BlockCopy& b, const ViewRecord& to,
                const ViewRecord& from) {
  if (!SameHandle(b.from_view, from.view()) || !SameHandle(b.to_view, to.view()))
    Resolve(b, to, from);
  RecordFill& f = RunStateOf(in).fills.block;
  f.Reset(to);
  const auto count = static_cast<std::int32_t>(b.from.size());
  if (b.usable && !b.initialised)
    b.initialised = !IsError(
        SvBlkGet(to.view(), count, b.to_ids.data(), b.to_sizes.data(), b.to_values.data()));
  const bool read = b.usable && b.initialised &&
                    !IsError(SvBlkGet(from.view(), count, b.from_ids.data(),
                                      b.from_sizes.data(), b.from_values.data()));
  if (!read) return f.Map(b.map, from).Put();
  std::size_t from_at = 0, to_at = 0;
  for (std::size_t i = 0; i < b.from.size(); ++i) {
    const std::uint8_t* value = b.from_values.data() + from_at;
    if (!AlreadyHeld(b.from[i], b.to[i], value, b.to_values.data() + to_at))
      f.Held(b.from[i], value, b.to[i].id);
    from_at += static_cast<std::size_t>(b.from[i].size);
    to_at += static_cast<std::size_t>(b.to[i].size);
  }
  return f.Put();
}

// The run's fill of one writer, emptied for a record of `to`.
RecordFill& FillOf(RecordFill WriterFills::*fill, Instance& in, const ViewRecord& to) {
  RecordFill& f = RunStateOf(in).fills.*fill;
  f.Reset(to);
  return f;
}

}  // namespace

std::string SessionUser(const Instance& in) {
  const host::services::Session* s = SessionOf(in);
  return s == nullptr ? std::string() : s->user_id();
}

std::string SessionPeriod(const Instance& in) {
  host::services::FiscalPeriodRef ref;
  const host::services::Session* s = SessionOf(in);
  if (s == nullptr || host::services::PeriodOfDate(*s, SessionDateOf(in), &ref) != 0) return "00";
  char text[8];
  std::snprintf(text, sizeof text, "%02d", ref.period);
  return text;
}

namespace {

// The reference the entry's rows carry: the deposit's in a deposit batch.
std::string RowReference(const BatchRun& b) { return b.deposit ? b.deposit_ref : b.entry_ref; }

// Reconciled at posting (the header's amount tested by the caller).
Chain& Reconcile(Instance& in, const ViewRecord& tr, Chain& st) {
  st.PutText(tr, TRHD::RECONDESC, "")
      .PutI16(tr, TRHD::RECONCILED, 1)
      .PutText(tr, TRHD::PDRECON, SessionPeriod(in))
      .PutDay(tr, TRHD::DATERECON, SessionDateOf(in))
      .CopyFrom(tr, tr, TRHD::BANKAMOUNT, TRHD::RECONAMNT)
      .PutText(tr, TRHD::RECCOMMENT, "");
  return st;
}

// The sub-ledger batch and entry of an entry, or its own for ENTRYTYPE 0.
Chain& LedgerReferences(Instance& in, const ViewRecord& to, const ViewRecord& h, Chain& st) {
  const BatchRun& b = BatchRunOf(in);
  if (h.I16("ENTRYTYPE") != 0) {
    st.PutText(to, "ARAPBATCH", b.ledger_batch)
        .PutText(to, "ARAPENTRY",
                 host::core::TrimmedTrailingBlanksAndNuls(b.ledger_entry).empty() ? "1" : b.ledger_entry);
  } else {
    st.CopySame(to, h, {"ARAPBATCH", "ARAPENTRY"});
  }
  return st;
}

// The first audit row of the header: found and updated with RECONCILED 1.
// The header's first audit row, changed by `change` (a chain step on the
// row) and updated; a header with no audit row yet has nothing to change.
template <class Change>
Status AuditRowUpdate(Instance& in, const ViewRecord& tr, Change change) {
  const ViewRecord au = SubviewRecord(in, kTrAudit);
  Chain st;
  st.Run(SvInit, au).CopySame(au, tr, {"BANKCODE", "UNIQUIFIER"}).PutI32(au, TRAU::COUNTER, 1);
  if (IsError(st.status()) || IsError(SvRead(au.view()))) return 0;
  change(st, au);
  st.Run(SvUpdate, au);
  return st.status();
}

Status AuditReconciled(Instance& in, const ViewRecord& tr) {
  return AuditRowUpdate(
      in, tr, [](Chain& st, const ViewRecord& au) { st.PutI16(au, TRAU::RECONCILED, 1); });
}

// The optional fields of `values` (a view browsed under `filter`) into
// `to`, each row keyed by `key`; `copied` (when given) counts the rows
// written. With `held`, the rows are kept as read for the next copy of the
// same rows (and taken from it when it holds them): the entry's header
// fields go into two headers.
template <class Key>
Status CopyValues(Instance& in, const ViewRecord& values, const std::string& filter,
                  const ViewRecord& to, Key key, bool stop_at_failure,
                  std::int32_t* copied = nullptr, WriterFills* held = nullptr) {
  if (!values.open() || !to.open()) return 0;
  // The field and its value; the rest of the row follows from the
  // optional-field setup of the view written.
  static constexpr std::string_view kNames[] = {"OPTFIELD", "VALUE", "SWSET"};
  Status last = 0;
  const auto write = [&](auto&& fill_values) {
    RecordFill& row = FillOf(&WriterFills::values, in, to);
    key(row);
    fill_values(row);
    Chain st;
    st.Run(SvInit, to).Then([&] { return row.Put(); }).Run(SvInsert, to);
    last = st.status();
    if (!IsError(st.status()) && copied != nullptr) ++*copied;
    return st.status();
  };
  if (held != nullptr && !held->header_values_filter.empty() &&
      held->header_values_filter == filter) {
    for (const auto& fields : held->header_values) {
      const Status s = write([&](RecordFill& row) {
        for (const WriterFills::HeldValue& v : fields)
          if (to.Has(v.name)) row.Held(v.shape, v.value.data(), v.name);
      });
      if (IsError(s) && stop_at_failure) return s;
    }
    return last;
  }
  if (held != nullptr) {
    held->header_values_filter.clear();
    held->header_values.clear();
  }
  bool keep = held != nullptr;
  RecordRead read;
  Status s = SvBrowse(values.view(), filter.c_str(), 1);
  if (IsError(s)) return s;
  while (!IsError(SvFetch(values.view()))) {
    if (keep) {
      // The row's values as they are copied below.
      std::vector<WriterFills::HeldValue>& fields = held->header_values.emplace_back();
      read.Read(values, {kNames[0], kNames[1], kNames[2]});
      for (std::string_view name : kNames) {
        const FieldShape f = values.Shape(name);
        if (f.id == 0) continue;
        WriterFills::HeldValue& v = fields.emplace_back();
        v.name = name;
        v.shape = f;
        v.value.resize(static_cast<std::size_t>(f.size));
        if (IsError(read.FetchValue(f, v.value.data(), f.size))) keep = false;
      }
    }
    const Status w = write([&](RecordFill& row) {
      for (std::string_view name : kNames)
        if (values.Has(name) && to.Has(name)) row.Copy(values, name, name);
    });
    if (IsError(w) && stop_at_failure) {
      keep = false;
      break;
    }
  }
  if (held != nullptr) {
    if (keep)
      held->header_values_filter = filter;
    else
      held->header_values.clear();
  }
  return last;
}

// A line's values view keeps its rows at a second revision level, which the
// next line's init drops and a Post alone never writes: merged and written
// as soon as the line's values are copied.
Status WriteLineValues(const ViewRecord& values) {
  if (!values.open()) return 0;
  Chain s;
  s.Then([&] { return SvRevisionPost(values.view(), 2); }).Run(SvPost, values);
  return s.status();
}

}  // namespace

Status UpdateIfChanged(const ViewRecord& r) {
  std::int32_t dirty = 1;
  return IsError(SvDirty(r.view(), &dirty)) || dirty != 0 ? SvUpdate(r.view()) : 0;
}

Status TrnsHdrInit(Instance& in) {
  RunState& st = RunStateOf(in);
  BatchRun& b = BatchRunOf(in);
  if (b.printed_cheque || (b.deposit && b.header_started)) return 0;
  const ViewRecord tr = SubviewRecord(in, kTrHeader);
  const ViewRecord h = SubviewRecord(in, kBatchHeader);
  const ViewRecord c = SubviewRecord(in, kBatchControl);
  RecordFill& f = FillOf(&WriterFills::header, in, tr);
  f.Text(TRHD::BANKCODE, b.bank.code);
  if (b.deposit) {
    f.Text(TRHD::REFERENCE, b.deposit_ref)
        .Text(TRHD::UNFMTREF,
              b.deposit_ref.substr(b.deposit_ref.find_first_not_of(' ') == std::string::npos
                                       ? 0
                                       : b.deposit_ref.find_first_not_of(' ')));
    std::string desc = b.batch_desc;
    if (host::core::TrimmedTrailingBlanksAndNuls(desc).empty()) {
      char text[61];
      MessageFormat(in, kDepositText, host::core::TrimmedTrailingBlanksAndNuls(b.batch_id), {}, {}, text, 60);
      desc = host::core::TrimmedTrailingBlanksAndNuls(std::string_view(text, 60));
    }
    f.Text(TRHD::TEXTDESC, desc).Text(TRHD::MISCCODE, "");
  } else {
    const std::string desc = h.Text(BTHD::TEXTDESC);
    f.Text(TRHD::REFERENCE, b.entry_ref)
        .Copy(h, BTHD::REFERENCE, TRHD::UNFMTREF)
        .Text(TRHD::TEXTDESC, host::core::TrimmedTrailingBlanksAndNuls(desc).empty()
                                  ? std::string_view(b.entry_ref)
                                  : std::string_view(desc))
        .Copy(h, BTHD::MISCCODE, TRHD::MISCCODE);
  }
  f.I32(TRHD::POSTSEQ, st.options.npstseqn)
      .I32(TRHD::POSTENTRY, b.gl_entry_no)
      .Copy(h, BTHD::DATE, TRHD::DATESTMT);
  if (b.deposit)
    f.Copy(h, BTHD::DATECHQPRN, TRHD::DATECHQPRN).Copy(h, BTHD::SWCHQPRN, TRHD::SWCHQPRN);
  f.I32(TRHD::UNIQUIFIER, st.totals.uniquifier)
      .Copy(h, BTHD::DATE, TRHD::DATE)
      .Copy(h, BTHD::PERIOD, TRHD::PERIOD)
      .Copy(h, BTHD::CHRGAMOUNT, TRHD::BKCHRGAMT)
      .Copy(h, BTHD::CHARGECODE, TRHD::BKCHRGCODE)
      .Copy(h, BTHD::DISTCODE, TRHD::DISTCODE)
      .Copy(c, BCTL::SRCELEDGER, TRHD::SRCELEDGER)
      .Copy(c, BCTL::ENTRYTYPE, TRHD::ENTRYTYPE)
      .Copy(c, BCTL::BATCHTYPE, TRHD::BATCHTYPE)
      .I16(TRHD::SWMARKED, 0)
      .Copy(h, BTHD::CLASSTYPE, TRHD::CLASSTYPE)
      .Copy(h, BTHD::CLASSAXIS, TRHD::CLASSAXIS)
      .Copy(h, BTHD::DATALEVEL, TRHD::DATALEVEL)
      .Copy(h, BTHD::BTCHNODEC, TRHD::BTCHNODEC)
      .Copy(h, BTHD::MISCNODEC, TRHD::MISCNODEC)
      .Copy(h, BTHD::TAXGROUP, TRHD::TAXGROUP)
      .Copy(h, BTHD::CUSTCHQNO, TRHD::CUSTCHQNO)
      .Copy(h, BTHD::ENTRYTYPE, TRHD::INTERTYPE)
      .Copy(h, BTHD::FISCYR, TRHD::FISCYR)
      .Copy(h, BTHD::SERIAL, TRHD::SERIAL)
      .Text(TRHD::USERID, SessionUser(in))
      .I16(TRHD::SWPLIN, 0)
      .I16(TRHD::SWDEPBTCH, b.deposit ? 1 : 0)
      .Copy(h, BTHD::ENTEREDBY, TRHD::ENTEREDBY);
  Chain s;
  s.Run(SvInit, tr)
      .Then([&] { return f.Put(); })
      .Then([&] { return BlockPut(in, Maps(in).header_block, tr, h); });
  if (st.post_type == kCheques) s.Then([&] { return ChequeHeaderInit(in, tr); });
  if (IsError(s.status())) {
    Diagnostics(in, "TrnsHdrInit - QMTRHD", s.status());
    ErrPost(in, kHeaderInit, MessageArg::Text(b.ledger_batch),
            MessageArg::Text(StatusText(s.status())));
    st.run_failed = true;
    return kFailed;
  }
  b.header_started = true;
  return 0;
}

Status TrnsAuditAdd(Instance& in, const std::int16_t* reconciled) {
  const BatchRun& b = BatchRunOf(in);
  if (b.reversal) return 0;
  const ViewRecord tr = SubviewRecord(in, kTrHeader);
  const ViewRecord au = SubviewRecord(in, kTrAudit);
  RecordFill& f = FillOf(&WriterFills::audit, in, au);
  f.Copy(tr, TRHD::BANKCODE, TRAU::BANKCODE)
      .Copy(tr, TRHD::UNIQUIFIER, TRAU::UNIQUIFIER)
      .I32(TRAU::COUNTER, 1);
  if (RunStateOf(in).post_type == kCheques)
    f.I16(TRAU::RECONCILED, kNotPosted);
  else if (reconciled != nullptr)
    f.I16(TRAU::RECONCILED, *reconciled);
  else
    f.Copy(tr, TRHD::RECONCILED, TRAU::RECONCILED);
  f.Text(TRAU::RECSRCEAPP, tr.I16(TRHD::SWPLIN) != 0 ? "ZQ" : "QM")
      .Text(TRAU::USERTREDIT, SessionUser(in))
      .Day(TRAU::DATEEDIT, SessionDateOf(in));
  Chain s;
  s.Run(SvInit, au).Then([&] { return f.Put(); }).Run(SvInsert, au);
  if (IsError(s.status())) return Failed(in, "TrnsAuditAdd - QMTRAU", s.status());
  return 0;
}

Status TROptHdrAdd(Instance& in) {
  const BatchRun& b = BatchRunOf(in);
  const ViewRecord tr = SubviewRecord(in, kTrHeader);
  const ViewRecord to = SubviewRecord(in, kTrHeaderValues);
  const Status s = CopyValues(
      in, SubviewRecord(in, kBatchHeaderValues), EntryFilter(b), to,
      [&](RecordFill& row) {
        row.Text("BANKCODE", b.bank.code).Text("REFERENCE", RowReference(b)).Same(tr, {"UNIQUIFIER"});
      },
      true, nullptr, &RunStateOf(in).fills);
  if (IsError(s)) return Failed(in, "TROptHdrAdd - QMTRHDO", s);
  return 0;
}

Status PJOptHdrAdd(Instance& in) {
  const BatchRun& b = BatchRunOf(in);
  const RunState& st = RunStateOf(in);
  if (st.post_type == kCheques) return 0;
  const ViewRecord to = SubviewRecord(in, kPjHeaderValues);
  const Status s = CopyValues(
      in, SubviewRecord(in, kBatchHeaderValues), EntryFilter(b), to,
      [&](RecordFill& row) {
        row.I32("POSTSEQ", st.options.npstseqn).I32("POSTENTRY", b.gl_entry_no);
      },
      false, nullptr, &RunStateOf(in).fills);
  if (IsError(s)) Diagnostics(in, "PJOptHdrAdd - QMPJHDO", s);
  return s;
}

namespace {

// The transaction header inserted, then its first audit row (none for a
// reversal). The header is inserted holding the audit counter the row
// takes (NEXTAUDCNT 1), so the audit row needs no second write of it. The
// audit row takes `reconciled` as its RECONCILED when given, else the
// header's.
Status HeaderWithAudit(Instance& in, std::string_view what,
                       const std::int16_t* reconciled = nullptr) {
  if (IsError(TROptHdrAdd(in))) return kFailed;
  const ViewRecord tr = SubviewRecord(in, kTrHeader);
  tr.Mode(kModeAny);
  Status s = BatchRunOf(in).reversal ? 0 : tr.PutI32(TRHD::NEXTAUDCNT, 1);
  if (!IsError(s)) s = SvInsert(tr.view());
  if (IsError(s)) {
    tr.Mode(0);
    return Failed(in, what, s);
  }
  s = TrnsAuditAdd(in, reconciled);
  tr.Mode(0);
  return s;
}

constexpr std::string_view kHeaderInsert = "TrnsHdrAdd - Insert QMTRHD";

}  // namespace

Status TrnsHdrAdd(Instance& in) {
  BatchRun& b = BatchRunOf(in);
  if (b.printed_cheque || b.deposit) return 0;
  // An entry's header is complete only after TrnsHdrUpdate: it is inserted
  // there, once, with every value, instead of inserted here and rewritten
  // there. Cheque acceptance numbers the header it inserts here.
  if (RunStateOf(in).post_type != kCheques) {
    b.header_pending = true;
    return 0;
  }
  const Status a = HeaderWithAudit(in, kHeaderInsert);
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
  const ViewRecord tr = SubviewRecord(in, kTrHeader);
  const ViewRecord h = SubviewRecord(in, kBatchHeader);
  Chain s;
  s.Run(SvInit, tr)
      .Then([&] { return SvOrder(tr.view(), 11); })
      .PutText(tr, TRHD::BANKCODE, b.bank.code)
      .CopySame(tr, h, {"BATCHID", "ENTRYNO"})
      .PutI32(tr, TRHD::POSTSEQ, -1)
      .Run(SvRead, tr);
  if (!IsError(s.status())) {
    const std::string reference = tr.Raw(TRHD::REFERENCE);
    const std::int32_t uniquifier = tr.I32(TRHD::UNIQUIFIER);
    s.Then([&] { return SvOrder(tr.view(), 0); })
        .PutText(tr, TRHD::BANKCODE, b.bank.code)
        .PutText(tr, TRHD::REFERENCE, reference)
        .PutI32(tr, TRHD::UNIQUIFIER, uniquifier)
        .Run(SvRead, tr);
  }
  if (IsError(s.status())) return Failed(in, "TrnsHdrGet", s.status());
  return 0;
}

// The statement line of a generated entry (its PLINCNTER) linked to the
// transaction being posted: the line takes the transaction (unmatched
// lines), its place among the variances (variance lines) or adds the entry
// to its many-to-many group; the header takes the line's marks (put here,
// written by the header's update). The run's matched and reconciled lines
// totals go to the bank with its other totals. A line that is not there
// links nothing and is no error; `linked` tells whether one was.
Status LinkStatementLine(Instance& in, const ViewRecord& tr, const ViewRecord& h, bool* linked) {
  const BatchRun& b = BatchRunOf(in);
  RunTotals& totals = RunStateOf(in).totals;
  const ViewRecord line = SubviewRecord(in, kStatementLines);
  if (!line.open()) return 0;
  Chain s;
  s.Run(SvInit, line)
      .Then([&] { return SvOrder(line.view(), 5); })
      .PutText(line, "BANKCODE", b.bank.code)
      .PutI32(line, "COUNTER", h.I32("PLINCNTER"));
  if (IsError(s.status()) || IsError(SvRead(line.view()))) return 0;
  *linked = true;
  const Decimal amount = line.Dec("AMOUNT");
  std::int16_t status = line.I16("IMPSTATUS");
  s.PutI16(line, "SWBTCHPOST", 1).PutI16(line, "SWFORBATCH", 3);
  if (status == 5) {
    const bool reconciled = tr.I16("RECONCILED") != 0;
    status = reconciled ? 4 : 0;
    s.PutText(line, "QMREF", tr.Raw("REFERENCE"))
        .CopySame(line, tr, {"UNIQUIFIER"})
        .PutDec(line, "QMAMOUNT", amount)
        .PutDec(line, "PREVRECAMT", amount)
        .PutI16(line, "STATUS", 1)
        .PutI16(line, "IMPSTATUS", status);
    totals.matched_lines = SumOf(totals.matched_lines, amount);
    if (reconciled) totals.reconciled_lines = SumOf(totals.reconciled_lines, amount);
  } else if (status == 1) {
    status = 6;
    s.PutI16(line, "IMPSTATUS", status)
        .PutI32(line, "ALLOCCOUNT", ++totals.allocations)
        .PutDec(line, "QMAMOUNT", amount)
        .PutI16(line, "STATUS", 1);
  } else if (status == 8) {
    const ViewRecord group = SubviewRecord(in, kStatementGroups);
    const Decimal entry_total = h.Dec("TOTAMOUNT");
    s.Then([&] { return group.open() ? SvInit(group.view()) : vs::kSubviewLoad; })
        .PutText(group, "BANKCODE", b.bank.code)
        .CopyFrom(group, line, "MTMUNIQ", "UNIQUIFIER")
        .Run(SvRead, group)
        .PutDec(group, "QMAMOUNT", SumOf(group.Dec("QMAMOUNT"), entry_total))
        .PutI32(group, "NOENTRIES", group.I32("NOENTRIES") + 1)
        .PutI32(group, "CNTQM", group.I32("CNTQM") + 1)
        .PutI16(group, "STATUS", 3)
        .Run(SvUpdate, group)
        .Run(SvPost, group)
        .PutI16(line, "SWMTMERROR", 0);
    totals.matched_lines = SumOf(totals.matched_lines, entry_total);
  }
  s.Run(SvUpdate, line);
  if (IsError(s.status())) return Failed(in, "TrnsHdrUpdate - Update QMRIMP", s.status());
  s.PutI16(tr, "SWPLIN", 1)
      .PutText(tr, "PLINREF", line.Raw("REFERENCE").substr(0, 30))
      .CopyFrom(tr, line, "COUNTER", "PLINUNIQ")
      .PutI16(tr, "SWUSED", 1)
      .PutI16(tr, "ZQIMPSTAT", status)
      .PutI16(tr, "SWZQSTATUS", 3)
      .PutI16(tr, "SWFROMPLIN", 1)
      .CopyFrom(tr, line, "MTMUNIQ", "ZQMTMUNIQ");
  return s.status();
}

Status TrnsHdrChqUpdate(Instance& in) {
  const RunState& st = RunStateOf(in);
  const BatchRun& b = BatchRunOf(in);
  if (st.post_type == kCheques || !b.printed_cheque) return 0;
  const ViewRecord tr = SubviewRecord(in, kTrHeader);
  const ViewRecord h = SubviewRecord(in, kBatchHeader);
  Chain s;
  s.PutI32(tr, TRHD::POSTSEQ, st.options.npstseqn).PutI32(tr, TRHD::POSTENTRY, b.gl_entry_no);
  const std::int16_t recon = FieldInt16(in, kSwRecon);
  std::int16_t status = tr.I16(TRHD::RECONCILED);
  const bool reconcile =
      recon == 2 || recon == 3 || recon == 4 || (recon == 1 && tr.Dec(TRHD::BANKAMOUNT).IsZero());
  if (!reconcile) {
    if (status == kNotPosted) s.PutI16(tr, TRHD::RECONCILED, 0);
  } else if (status == 0 || status == 2 || status == kNotPosted) {
    Reconcile(in, tr, s);
  }
  LedgerReferences(in, tr, h, s);
  s.Run(SvUpdate, tr);
  if (IsError(s.status())) return Failed(in, "TrnsHdrChqUpdate - Update QMTRHD", s.status());
  return 0;
}

Status TrnsHdrUpdate(Instance& in) {
  RunState& st = RunStateOf(in);
  BatchRun& b = BatchRunOf(in);
  if (b.printed_cheque) return 0;
  if (st.post_type == kCheques && FieldInt16(in, kChkStatus) == 0) return 0;
  const ViewRecord tr = SubviewRecord(in, kTrHeader);
  const ViewRecord h = SubviewRecord(in, kBatchHeader);
  // A header TrnsHdrAdd left to insert here: its first audit row keeps the
  // RECONCILED the header had before this routine, as when the row was
  // written with the header's insert, and takes the 1 that reconciling and
  // locking give it at once instead of in a rewrite of the row.
  const bool insert_here = std::exchange(b.header_pending, false);
  std::int16_t audit_reconciled = tr.I16(TRHD::RECONCILED);
  Chain s;
  if (b.bank.tax_track == 1) {
    s.PutDec(tr, TRHD::BANKAMOUNT, SumOf(tr.Dec(TRHD::BANKAMOUNT), h.Dec(BTHD::TXEXCLBC)))
        .PutDec(tr, TRHD::SRCEAMOUNT, SumOf(tr.Dec(TRHD::SRCEAMOUNT), h.Dec(BTHD::TXEXCLTC)))
        .PutDec(tr, TRHD::GLAMOUNT, SumOf(tr.Dec(TRHD::GLAMOUNT), h.Dec(BTHD::TXEXCLHC)))
        .PutDec(tr, TRHD::MISCAMOUNT, SumOf(tr.Dec(TRHD::MISCAMOUNT), h.Dec(BTHD::TXEXCLMC).Abs()));
  }
  const std::int16_t recon = FieldInt16(in, kSwRecon);
  const bool reconcile =
      recon == 2 || recon == 3 || recon == 4 || (recon == 1 && tr.Dec(TRHD::SRCEAMOUNT).IsZero());
  if (reconcile) {
    Reconcile(in, tr, s);
    if (FieldInt16(in, kSwLockTr) == 1) {
      s.PutI16(tr, TRHD::SWTRLOCKED, 1);
      if (insert_here)
        audit_reconciled = 1;
      else if (!b.deposit)
        s.Then([&] { return AuditReconciled(in, tr); });
    }
  } else {
    s.PutText(tr, TRHD::RECONDESC, "")
        .PutText(tr, TRHD::PDRECON, "00")
        .PutDay(tr, TRHD::DATERECON, SessionDateOf(in));
    if (st.post_type == kCheques) {
      s.PutI16(tr, TRHD::RECONCILED, kNotPosted);
    } else if (b.reversal) {
      const ViewRecord payee = SubviewRecord(in, kBatchPayee);
      std::string reason = b.payee ? payee.Text(batch::QMBTMS::URLADDR) : std::string();
      if (host::core::TrimmedTrailingBlanksAndNuls(reason).empty()) reason = FieldText(in, kRevReason);
      s.PutI16(tr, TRHD::RECONCILED, kReversed)
          .CopyFrom(tr, h, BTHD::DATE, TRHD::DATERVSE)
          .PutText(tr, TRHD::RVSEREASON, reason)
          .PutDec(tr, TRHD::ORIGAMOUNT, tr.Dec(TRHD::BANKAMOUNT).Negate())
          .CopyFrom(tr, tr, TRHD::BANKAMOUNT, TRHD::RECONAMNT)
          .PutText(tr, TRHD::RVSEUSERID, SessionUser(in))
          .CopySame(tr, h, {"REVUNIQ"});
    } else {
      s.PutI16(tr, TRHD::RECONCILED, 0).PutDec(tr, TRHD::RECONAMNT, Decimal());
    }
  }
  s.PutText(tr, TRHD::RECCOMMENT, "");
  if (IsError(s.status())) {
    Diagnostics(in, "TrnsHdrUpdate - Update QMTRHD", s.status());
    st.run_failed = true;
    return kFailed;
  }
  if (b.adjustment) s.CopySame(tr, h, {"REVUNIQ"});
  // A matched entry: an adjustment entry marks its adjustment line as
  // batched, any other links its statement line to the transaction.
  if (h.I32(BTHD::PLINCNTER) > 0 && !b.adjustment && st.post_type != kCheques) {
    bool linked = false;
    s.Then([&] { return LinkStatementLine(in, tr, h, &linked); });
    if (linked && !b.deposit && !insert_here)
      s.Then([&] {
        return AuditRowUpdate(
            in, tr, [](Chain& a, const ViewRecord& au) { a.PutText(au, TRAU::RECSRCEAPP, "ZQ"); });
      });
  }
  if (h.I32(BTHD::PLINCNTER) > 0 && b.adjustment && st.post_type != kCheques) {
    const ViewRecord adj = SubviewRecord(in, kBankAdjustments);
    Chain a;
    a.Then([&] { return adj.open() ? SvInit(adj.view()) : vs::kSubviewLoad; })
        .Then([&] { return SvOrder(adj.view(), 1); })
        .PutText(adj, "BANKCODE", b.bank.code)
        .CopyFrom(adj, h, "PLINCNTER", "COUNTER")
        .Run(SvRead, adj);
    // A missing adjustment line is no error: there is nothing to mark.
    if (!IsError(a.status())) {
      a.PutI16(adj, "SWFORBATCH", 3).Run(SvUpdate, adj);
      s.Then([&] { return a.status(); });
    }
  }
  LedgerReferences(in, tr, h, s);
  s.PutText(tr, TRHD::BATCHID, b.batch_id);
  if (!b.deposit) s.PutText(tr, TRHD::ENTRYNO, b.entry_no);
  if (!b.deposit && !insert_here) s.Run(SvUpdate, tr);
  if (IsError(s.status())) return Failed(in, "TrnsHdrUpdate - Update QMTRHD", s.status());
  if (insert_here && IsError(HeaderWithAudit(in, kHeaderInsert, &audit_reconciled)))
    return kFailed;
  if (b.reversal) s.CopyFrom(h, tr, TRHD::UNIQUIFIER, BTHD::NEWREVUNIQ);
  if (b.adjustment) {
    // The original header takes this one's uniquifier (and with SWRECON 3
    // is reconciled); a missing original is no error.
    const ViewRecord orig = SubviewRecord(in, kTrHeaderAdj);
    // The original as its header keeps its reference: right-aligned as
    // posting writes it, else as the entry has it.
    const auto read = [&](const std::string& reference) {
      Chain r;
      r.Run(SvInit, orig)
          .Then([&] { return SvOrder(orig.view(), 0); })
          .PutText(orig, TRHD::BANKCODE, b.bank.code)
          .PutText(orig, TRHD::REFERENCE, reference)
          .CopyFrom(orig, h, BTHD::REVUNIQ, TRHD::UNIQUIFIER)
          .Run(SvRead, orig);
      return r.status();
    };
    Chain o;
    o.Then([&] { return read(b.entry_ref); });
    if (o.failed()) {
      o = Chain();
      o.Then([&] { return read(h.Raw(BTHD::REFERENCE)); });
    }
    if (!IsError(o.status())) {
      o.CopyFrom(orig, tr, TRHD::UNIQUIFIER, TRHD::REVUNIQ);
      if (recon == 3) {
        o.PutI16(orig, TRHD::RECONCILED, 1).CopyFrom(orig, orig, TRHD::BANKAMOUNT, TRHD::RECONAMNT);
        st.totals.adjusted_reconciled =
            SumOf(st.totals.adjusted_reconciled, orig.Dec(TRHD::BANKAMOUNT));
      }
      if (FieldInt16(in, kSwLockTr) == 1) o.PutI16(orig, TRHD::SWTRLOCKED, 1);
      o.Run(SvUpdate, orig);
      if (IsError(o.status())) return Failed(in, "TrnsHdrUpdate - Update QMTRHD ORIG", o.status());
    }
  }
  if (IsError(s.status())) return Failed(in, "TrnsHdrUpdate - Update QMTRHD", s.status());
  return 0;
}

Status TrnsDtlAdd(Instance& in) {
  const RunState& st = RunStateOf(in);
  BatchRun& b = BatchRunOf(in);
  const ViewRecord td = SubviewRecord(in, kTrDetail);
  const ViewRecord d = SubviewRecord(in, kBatchDetail);
  const ViewRecord h = SubviewRecord(in, kBatchHeader);
  if (b.printed_cheque && st.post_type != kCheques) {
    // Cheque printing wrote the lines: the first takes the sub-ledger
    // references.
    if (h.I16(BTHD::ENTRYTYPE) == 0 && h.I32(BTHD::SERIAL) == 0) return 0;
    const ViewRecord tr = SubviewRecord(in, kTrHeader);
    const std::string lines = "BANKCODE = " + host::db::FilterQuote(tr.Raw(TRHD::BANKCODE)) +
                              " AND REFERENCE = " + host::db::FilterQuote(tr.Raw(TRHD::REFERENCE)) +
                              " AND UNIQUIFIER = " + std::to_string(tr.I32(TRHD::UNIQUIFIER));
    Chain s;
    s.Then([&] { return SvBrowse(td.view(), lines.c_str(), 1); });
    if (!IsError(s.status()) && !IsError(SvFetch(td.view()))) {
      s.PutText(td, TRDT::ARAPBATCH, b.ledger_batch)
          .PutText(td, TRDT::ARAPENTRY,
                   host::core::TrimmedTrailingBlanksAndNuls(b.ledger_entry).empty() ? "1" : b.ledger_entry)
          .Run(SvUpdate, td);
    }
    if (IsError(s.status())) return Failed(in, "TrnsDtlAdd - Update QMTRDT", s.status());
    return 0;
  }
  Chain s;
  s.Then([&] { return SvRecordInitEx(td.view(), 0); });
  if (IsError(s.status())) return Failed(in, "TrnsDtlAdd - Generate QMTRDT", s.status());
  RecordFill& f = FillOf(&WriterFills::detail, in, td);
  f.Copy(d, BTDT::SRCECODE, TRDT::SRCECODE)
      .Copy(d, BTDT::ACCTID, TRDT::ACCTID)
      .Copy(d, BTDT::ACCTDESC, TRDT::ACCTDESC);
  const std::string text = d.Text(BTDT::TEXTDESC);
  if (host::core::TrimmedTrailingBlanksAndNuls(text).empty())
    f.Copy(h, BTHD::TEXTDESC, TRDT::TEXTDESC);
  else
    f.Text(TRDT::TEXTDESC, text);
  f.Copy(d, BTDT::COMMENTS, TRDT::COMMENTS);
  if (b.deposit) {
    f.Copy(h, BTHD::SWCASH, TRDT::SWCASH)
        .Text(TRDT::RCPTENTRY, b.entry_no)
        .Text(TRDT::RCPTNO, b.entry_ref)
        .Copy(h, BTHD::TEXTDESC, TRDT::RCPTDESC)
        .Copy(h, BTHD::MISCCODE, TRDT::MISCCODE);
    if (b.payee) f.Copy(SubviewRecord(in, kBatchPayee), batch::QMBTMS::ACCTROW, TRDT::MISCBKLINE);
    f.Copy(h, BTHD::TOTAMOUNT, TRDT::BTCHENTTOT).I16(TRDT::HTYPE, b.single_ref == 1 ? 2 : 1);
  } else {
    f.I16(TRDT::SWCASH, 0).I16(TRDT::HTYPE, 0);
  }
  f.Copy(h, BTHD::CUSTCHQNO, TRDT::CUSTCHQNO);
  // The document kind: the entry's, or for a retrieved batch the ledger's
  // on the first line only.
  const std::int16_t entry_type = h.I16(BTHD::ENTRYTYPE);
  std::int16_t kind = 0;
  if (b.batch_source != 1)
    kind = entry_type;
  else if (b.first_detail)
    kind = b.source_ledger == "AR" ? 2 : b.source_ledger == "AP" ? 1 : 0;
  if (b.first_detail) f.I16(TRDT::INTERTYPE, kind);
  const bool allocates = d.I16(BTDT::SWALLOCATE) != 0;
  std::int16_t source = allocates ? kind : 0;
  if (kind == 2 && d.Dec(BTDT::DTLAMOUNT).Sign() < 0) source = 3;
  f.I16(TRDT::SWBTCHSRCE, source).I16(TRDT::SWREVERSED, 0);
  if (SessionBlockOf(in).app_pm != 0 && (entry_type == 0 || !allocates))
    f.Copy(d, BTDT::ACCTIDUF, TRDT::ACCTIDUF);
  if (entry_type != 0) {
    f.Text(TRDT::ARAPBATCH, b.ledger_batch)
        .Text(TRDT::ARAPENTRY,
              host::core::TrimmedTrailingBlanksAndNuls(b.ledger_entry).empty() ? "1" : b.ledger_entry);
  } else if (b.first_detail) {
    f.Copy(h, BTHD::ARAPBATCH, TRDT::ARAPBATCH).Copy(h, BTHD::ARAPENTRY, TRDT::ARAPENTRY);
  }
  f.Copy(d, BTDT::SWJOB, TRDT::SWJOB)
      .Copy(d, BTDT::SWALLOCATE, TRDT::SWALLOCATE)
      .Copy(d, BTDT::VALUES, TRDT::VALUES)
      .Copy(h, BTHD::CLASSTYPE, TRDT::CLASSTYPE)
      .Copy(h, BTHD::CLASSAXIS, TRDT::CLASSAXIS);
  const bool amounts = d.I16(BTDT::ALLOCMODE) != kApplyDocument;
  if (amounts) {
    f.Copy(d, BTDT::DTLAMOUNT, TRDT::SRCEAMOUNT)
        .Copy(d, BTDT::MISCAMOUNT, TRDT::MISCAMOUNT)
        .Copy(d, BTDT::TOTTAX, TRDT::TOTTAX)
        .Copy(d, BTDT::TAXPERCNT, TRDT::TAXPERCNT)
        .Copy(d, BTDT::TAXAMOUNT, TRDT::TAXAMOUNT)
        .Copy(d, BTDT::GLAMOUNT, TRDT::GLAMOUNT);
    const std::string bk = h.Text(BTHD::BK2GLCURSR), bt = h.Text(BTHD::BT2GLCURSR),
                      home = h.Text(BTHD::BK2GLCURHM);
    if (bk == bt)
      f.Copy(d, BTDT::DTLAMOUNT, TRDT::AMOUNT);
    else if (bk != home)
      f.Copy(d, BTDT::BKAMOUNT, TRDT::AMOUNT);
    else
      f.Copy(d, BTDT::GLAMOUNT, TRDT::AMOUNT);
    f.Copy(d, BTDT::BKAMOUNT, TRDT::BKAMOUNT).Copy(d, BTDT::QUANTITY, TRDT::QUANTITY);
  }
  f.Copy(h, BTHD::TAXGROUP, TRDT::TAXGROUP)
      .Copy(d, BTDT::TAXCODE, TRDT::TAXCODE)
      .Copy(d, BTDT::SWMANLTX, TRDT::SWMANLTX);
  if (b.first_detail) f.Copy(h, BTHD::SERIAL, TRDT::SERIAL);
  f.Copy(d, BTDT::TAXTYPE, TRDT::TAXTYPE);
  if (amounts)
    f.Copy(d, BTDT::TCAMTINCTX, TRDT::TXINCLTC)
        .Copy(d, BTDT::GLAMTINCTX, TRDT::TXINCLHC)
        .Copy(d, BTDT::BKAMTINCTX, TRDT::TXINCLBC)
        .Copy(d, BTDT::MSAMTINCTX, TRDT::TXINCLMC);
  s.Then([&] { return f.Put(); });
  if (amounts) s.Then([&] { return BlockPut(in, Maps(in).line_tax, td, d); });
  if (b.reversal) {
    // The reversal inserts its details naming the transaction it expects
    // each to make; one that came out otherwise is written here.
    const ViewRecord tr = SubviewRecord(in, kTrHeader);
    if (d.I32(BTDT::NEWREVUNIQ) != tr.I32(TRHD::UNIQUIFIER))
      s.CopyFrom(d, tr, TRHD::UNIQUIFIER, BTDT::NEWREVUNIQ).Run(SvUpdate, d);
    s.CopySame(td, d, {"REVUNIQ", "RVDETAILNO"});
  }
  if (IsError(s.status())) return Failed(in, "TrnsDtlAdd - QMTRDT", s.status());
  // The line first, then what is written below it (its optional fields and
  // applied documents): a line is inserted while nothing is pending below it.
  s.Run(SvInsert, td);
  if (IsError(s.status())) return Failed(in, "TrnsDtlAdd - Insert QMTRDT", s.status());
  if (st.post_type != kCheques) {
    const ViewRecord to = SubviewRecord(in, kTrDetailValues);
    const std::string filter = DetailFilter(b, d.Raw(BTDT::DETAILNO));
    const Status v = CopyValues(
        in, SubviewRecord(in, kBatchDetailValues), filter, to,
        [&](RecordFill& row) {
          row.Text("BANKCODE", b.bank.code)
              .Text("REFERENCE", RowReference(b))
              .Same(td, {"UNIQUIFIER", "DETAILNO"});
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
  const ViewRecord h = SubviewRecord(in, kBatchHeader);
  const ViewRecord d = SubviewRecord(in, kBatchDetail);
  const std::int16_t type = h.I16(BTHD::ENTRYTYPE);
  if ((type != 1 && type != 2) || d.I16(BTDT::SWALLOCATE) == 0) return 0;
  const ViewRecord sd = SubviewRecord(in, kBatchSubDetail);
  const ViewRecord tsd = SubviewRecord(in, kTrSubDetail);
  const ViewRecord td = SubviewRecord(in, kTrDetail);
  const std::string documents = DetailFilter(b, d.Raw(BTDT::DETAILNO));
  Chain s;
  s.Then([&] { return SvBrowse(sd.view(), documents.c_str(), 1); });
  if (IsError(s.status())) return Failed(in, "TrnsDtlSubAdd - Browse QMBTSD", s.status());
  const bool keep =
      (!b.printed_cheque || st.post_type == kCheques) && b.bank.keep_alloc == 1;
  while (!IsError(SvFetch(sd.view()))) {
    if (st.post_type != kCheques) {
      s.PutI16(sd, BTSD::SWPOSTED, 1).Run(SvUpdate, sd);
      if (IsError(s.status())) return Failed(in, "TrnsDtlSubAdd - Update QMBTSD", s.status());
    }
    if (!keep) continue;
    s.Then([&] { return SvRecordInitEx(tsd.view(), 0); });
    if (IsError(s.status())) return Failed(in, "TrnsDtlSubAdd - Generate QMTRSD", s.status());
    RecordFill& f = FillOf(&WriterFills::sub_detail, in, tsd);
    f.Copy(sd, BTSD::DOCNUMBER, TRSD::DOCNUMBER)
        .Copy(sd, BTSD::PAYNUMBER, TRSD::PAYNUMBER)
        .Copy(sd, BTSD::DOCTYPE, TRSD::DOCTYPE)
        .Copy(sd, BTSD::APPLAMOUNT, TRSD::APPLAMOUNT)
        .Copy(sd, BTSD::DISCOUNT, TRSD::DISCOUNT)
        .Copy(sd, BTSD::DATEDOC, TRSD::DATEDOC)
        .Copy(sd, BTSD::SWJOB, TRSD::SWJOB)
        .Copy(sd, BTSD::IDCUST, TRSD::CUSTID)
        .Copy(td, TRDT::RCPTNO, TRSD::RCPTNO);
    s.Then([&] { return f.Put(); }).Run(SvInsert, tsd);
    // The row is written at once: the applied-document views hold a row at
    // their second revision level, which a put of the next row's document
    // number (a segment of their parent link) gives up.
    s.Then([&] { return SvRevisionPost(tsd.view(), 2); }).Run(SvPost, tsd);
    if (IsError(s.status())) return Failed(in, "TrnsDtlSubAdd - Insert QMTRSD", s.status());
  }
  // The marks go from the second revision level into the first and are
  // written before the detail moves to its next line (which would drop
  // them).
  if (st.post_type != kCheques) {
    s.Then([&] { return SvRevisionPost(sd.view(), 2); }).Run(SvPost, sd);
    if (IsError(s.status())) return Failed(in, "TrnsDtlSubAdd - Update QMBTSD", s.status());
  }
  // The detail is updated when its documents changed it; the marks alone
  // leave it as it was, and updating it would rewrite it unchanged.
  s.Then([&] { return UpdateIfChanged(d); }).Run(SvPost, d);
  if (IsError(s.status())) return Failed(in, "TrnsDtlSubAdd - Update QMBTDT", s.status());
  return 0;
}

Status PostJrnlHdrAdd(Instance& in) {
  const RunState& st = RunStateOf(in);
  const BatchRun& b = BatchRunOf(in);
  if (st.post_type == kCheques) return 0;
  const ViewRecord pj = SubviewRecord(in, kPjHeader);
  const ViewRecord h = SubviewRecord(in, kBatchHeader);
  const ViewRecord c = SubviewRecord(in, kBatchControl);
  RecordFill& f = FillOf(&WriterFills::journal_header, in, pj);
  f.Text(PJHD::BATCHID, b.batch_id)
      .Text(PJHD::ENTRYNO, b.entry_no)
      .Text(PJHD::BANKCODE, b.bank.code)
      .Copy(h, BTHD::PERIOD, PJHD::PERIOD)
      .Text(PJHD::REFERENCE, RowReference(b))
      .Copy(h, BTHD::DATE, PJHD::DATE)
      .Copy(h, BTHD::TEXTDESC, PJHD::TEXTDESC)
      .Copy(c, BCTL::SRCELEDGER, PJHD::SRCELEDGER)
      .Copy(c, BCTL::BATCHTYPE, PJHD::BATCHTYPE)
      .Copy(c, BCTL::ENTRYTYPE, PJHD::ENTRYTYPE)
      .Copy(h, BTHD::SWCHQPRN, PJHD::SWCHQPRN)
      .I16(PJHD::SWERRORS, b.entry_errors > 0 ? 1 : 0)
      .Copy(h, BTHD::CHRGAMOUNT, PJHD::BKCHRGAMT)
      .Copy(h, BTHD::CHARGECODE, PJHD::BKCHRGCODE)
      .Copy(h, BTHD::MISCCODE, PJHD::MISCCODE)
      .Copy(h, BTHD::DISTCODE, PJHD::DISTCODE)
      .Copy(h, BTHD::CLASSTYPE, PJHD::CLASSTYPE)
      .Copy(h, BTHD::CLASSAXIS, PJHD::CLASSAXIS)
      .Copy(h, BTHD::BTCHNODEC, PJHD::BTCHNODEC)
      .Copy(h, BTHD::MISCNODEC, PJHD::MISCNODEC)
      .Copy(h, BTHD::TAXGROUP, PJHD::TAXGROUP)
      .Copy(h, BTHD::CUSTCHQNO, PJHD::CUSTCHQNO)
      .Copy(h, BTHD::ENTRYTYPE, PJHD::INTERTYPE);
  if (h.I16(BTHD::ENTRYTYPE) != 0)
    f.Text(PJHD::ARAPBATCH, b.ledger_batch).Text(PJHD::ARAPENTRY, b.ledger_entry);
  f.Copy(h, BTHD::FISCYR, PJHD::FISCYR).Copy(h, BTHD::ENTEREDBY, PJHD::ENTEREDBY);
  Chain s;
  s.Then([&] { return f.Put(); })
      .Then([&] { return BlockPut(in, Maps(in).journal_block, pj, h); })
      .Run(SvInsert, pj);
  if (IsError(s.status())) return Failed(in, "PostJrnlHdrAdd - Insert", s.status());
  return 0;
}

Status PostJrnlDtlAdd(Instance& in) {
  const RunState& st = RunStateOf(in);
  const BatchRun& b = BatchRunOf(in);
  if (st.post_type == kCheques) return 0;
  const ViewRecord pd = SubviewRecord(in, kPjDetail);
  const ViewRecord d = SubviewRecord(in, kBatchDetail);
  const ViewRecord h = SubviewRecord(in, kBatchHeader);
  Chain s;
  s.Then([&] { return SvRecordInitEx(pd.view(), 0); });
  if (IsError(s.status())) return Failed(in, "PostJrnlDtlAdd - Generate", kFailed);
  const bool amounts = d.I16(BTDT::ALLOCMODE) != kApplyDocument;
  RecordFill& f = FillOf(&WriterFills::journal_detail, in, pd);
  f.Text(PJDT::BATCHID, b.batch_id)
      .Text(PJDT::ENTRYNO, b.entry_no)
      .Copy(d, BTDT::DETAILNO, PJDT::DETAILNO)
      .Copy(d, BTDT::SRCECODE, PJDT::SRCECODE)
      .Copy(d, BTDT::ACCTID, PJDT::ACCTID)
      .Copy(d, BTDT::ACCTDESC, PJDT::ACCTDESC)
      .Copy(d, BTDT::TEXTDESC, PJDT::TEXTDESC)
      .Copy(d, BTDT::TAXCODE, PJDT::TAXCODE)
      .Copy(d, BTDT::SWJOB, PJDT::SWJOB)
      .Copy(d, BTDT::TAXPERCNT, PJDT::TAXPERCNT);
  if (amounts) f.Copy(d, BTDT::TAXAMOUNT, PJDT::TAXAMOUNT).Copy(d, BTDT::DTLAMOUNT, PJDT::AMOUNT);
  f.Copy(d, BTDT::SWCASH, PJDT::SWCASH)
      .Copy(d, BTDT::RCPTENTRY, PJDT::RCPTENTRY)
      .Copy(d, BTDT::RCPTNO, PJDT::RCPTNO)
      .Copy(d, BTDT::RCPTDESC, PJDT::RCPTDESC)
      .Copy(d, BTDT::MISCCODE, PJDT::MISCCODE)
      .Copy(d, BTDT::MISCBKLINE, PJDT::MISCBKLINE);
  if (b.deposit && h.I16(BTHD::ENTRYTYPE) == 0)
    f.Text(PJDT::ARAPBATCH, b.ledger_batch).Text(PJDT::ARAPENTRY, b.ledger_entry);
  f.Copy(d, BTDT::TOTTAX, PJDT::TOTTAX).Copy(d, BTDT::SWMANLTX, PJDT::SWMANLTX);
  if (amounts)
    f.Copy(d, BTDT::MISCAMOUNT, PJDT::MISCAMOUNT)
        .Copy(d, BTDT::GLAMOUNT, PJDT::GLAMOUNT)
        .Copy(d, BTDT::BKAMOUNT, PJDT::BKAMOUNT)
        .Copy(d, BTDT::TCAMTINCTX, PJDT::TXINCLTC)
        .Copy(d, BTDT::GLAMTINCTX, PJDT::TXINCLHC)
        .Copy(d, BTDT::BKAMTINCTX, PJDT::TXINCLBC)
        .Copy(d, BTDT::MSAMTINCTX, PJDT::TXINCLMC);
  // The line first, then its optional fields: a line is inserted while
  // nothing is pending below it.
  s.Then([&] { return f.Put(); })
      .Then([&] { return BlockPut(in, Maps(in).journal_line_tax, pd, d); })
      .Run(SvInsert, pd);
  if (IsError(s.status())) return Failed(in, "PostJrnlDtlAdd - Insert", s.status());
  const ViewRecord to = SubviewRecord(in, kPjDetailValues);
  const std::string filter = DetailFilter(b, d.Raw(BTDT::DETAILNO));
  std::int32_t copied = 0;
  const Status v = CopyValues(
      in, SubviewRecord(in, kBatchDetailValues), filter, to,
      [&](RecordFill& row) { row.Same(pd, {"POSTSEQ", "POSTENTRY", "POSTDETAIL"}); }, true,
      &copied);
  if (IsError(v) || IsError(WriteLineValues(to)))
    return Failed(in, "PostJrnlDtlAdd - QMPJDTO", IsError(v) ? v : kFailed);
  // The line was stored before its values: it counts them now (the G/L
  // transfer takes a line's optional fields only when it has some).
  if (copied > 0) s.PutI32(pd, PJDT::VALUES, copied).Run(SvUpdate, pd);
  if (IsError(s.status())) return Failed(in, "PostJrnlDtlAdd - Update", s.status());
  return 0;
}

Status PostErrAdd(Instance& in, std::string_view text) {
  RunState& st = RunStateOf(in);
  BatchRun& b = BatchRunOf(in);
  if (st.post_type == kCheques) return 0;
  const ViewRecord e = SubviewRecord(in, kPostErrors);
  const std::int16_t k = b.error_kind;
  std::string entry = "00000", detail = "0000000000";
  if (k == 6 || k == 7 || (k >= 11 && k <= 18) || k == 21) {
    entry = b.entry_no;
    detail = "0000000200";
  } else if (k == 19 || k == 22) {
    entry = b.entry_no;
  }
  const std::int32_t number = b.error_counter + 1;
  Chain s;
  s.Then([&] { return e.open() ? SvInit(e.view()) : vs::kSubviewLoad; })
      .PutI32(e, "POSTSEQ", st.options.npstseqn)
      .PutI32(e, "POSTENTRY", number)
      .PutText(e, "BATCHID", b.batch_id)
      .PutText(e, "ENTRYNO", entry)
      .PutText(e, "DETAILNO", detail)
      .PutI16(e, "ERRORNO", k)
      .PutText(e, "BANKCODE", b.bank.code)
      .PutI16(e, "BATCHTYPE", b.batch_type)
      .PutText(e, "ERRDESC", text)
      .Run(SvInsert, e)
      .Run(SvPost, e);
  if (IsError(s.status())) {
    Diagnostics(in, "PostErrAdd - Insert QMPERR", s.status());
    return kFailed;
  }
  b.error_counter = number;
  if (entry == b.entry_no) SubviewRecord(in, kBatchHeader).PutI16("SWINTERCO", 1);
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
