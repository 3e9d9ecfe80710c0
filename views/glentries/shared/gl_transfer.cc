// The transfer of QM G/L entries to G/L batches (gl_transfer.h): the
// transfer loop, the batch, the journal headers and lines, the write-back
// into the transaction and posting-journal headers, the records check and
// the posting of the batch. The consolidation is in gl_consolidate.cc.
#include "gl_transfer.h"

#include <cstdio>
#include <cstdlib>

#include "QMGLCO/layout.h"
#include "QMGLDT/layout.h"
#include "QMGLEN/layout.h"
#include "QMPJDT/layout.h"
#include "QMPJHD/layout.h"
#include "QMTRHD/layout.h"
#include "framework/message_posting.h"
#include "framework/meters.h"
#include "framework/routines.h"
#include "framework/session_block.h"
#include "framework/standalone_slots.h"
#include "gl_transfer_fields.h"
#include "gl_views.h"
#include "host/db/filter.h"

namespace qm::glentries {

using framework::ErrPost;
using framework::IsError;
using framework::MessageArg;
using framework::MessagePost;
namespace sa = framework::standalone;
namespace co = QMGLCO;
namespace en = QMGLEN;
namespace dt = QMGLDT;
namespace trhd = transactions::QMTRHD;
namespace pjhd = transactions::QMPJHD;
namespace pjdt = transactions::QMPJDT;

std::string GLTDrillDownLink(std::int32_t sequence, std::string_view batch,
                             std::string_view entry) {
  const std::string seq = std::to_string(sequence);
  const std::string batch_digits =
      std::to_string(std::strtol(std::string(batch).c_str(), nullptr, 10));
  return std::to_string(seq.size() % 10) + std::to_string(batch_digits.size() % 10) + seq +
         batch_digits + Fixed(entry, 5);
}

Status GLTransfer::Slot(int slot, QmViewHandle* out) {
  const Status s = sa::SubviewEnsureOpen(in_, slot);
  *out = sa::SubviewPair(in_, slot);
  return IsError(s) ? s : (out->instance == 0 ? kFailed : 0);
}

Status GLTransfer::Failed(Status s, std::string_view what) {
  if (!range()) {
    if (diagnostic) diagnostic(what);
  } else {
    ErrPost(in_, 37429, MessageArg::Text(qm_batch_), MessageArg::Text(qm_entry_));
  }
  return IsError(s) ? s : kFailed;
}

Status GLTransfer::Start() {
  QmViewHandle o;
  Status s = Slot(slots_.options, &o);
  if (!IsError(s)) s = ReadOptions(o);
  if (IsError(s)) {
    ErrPost(in_, 37306, MessageArg::Text("QMOPTIO"));
    return kFailed;
  }
  options.transfer = GetInt16(o, options::TRNSFRGL) == 1;
  options.consolidate = GetInt16(o, options::CONSOLDATE) == 1;
  options.auto_post = GetInt16(o, options::AUTOPOSTGL) == 1;
  options.append = GetInt16(o, options::APPNTOBTCH) == 1;
  options.next_sequence = GetInt32(o, options::NPSTSEQN);
  options.consolidation = GetInt32(o, options::GLCONSOLN);
  const auto& block = in_.support.session_block;
  company_id = Trimmed(std::string_view(block.company_id.data(), block.company_id.size()));
  functional_currency =
      Trimmed(std::string_view(block.home_currency.data(), block.home_currency.size()));
  rate_type = Trimmed(std::string_view(block.rate_type.data(), block.rate_type.size()));
  today_ = block.session_date;
  return 0;
}

// ---- Posting mode ----

Status GLTransfer::GLTTransfer(std::int32_t sequence, std::int16_t post_type, bool gl_active) {
  if (!gl_active || post_type == 2) return 0;
  range_mode_ = false;
  // The run's own sequence, whatever the posting type: the control row of
  // the sequence just posted is the one to transfer.
  QmViewHandle c;
  Status s = Slot(slots_.control, &c);
  if (!IsError(s)) s = PutInt32(c, co::BSEQUENCE, sequence);
  if (!IsError(s)) s = SvRead(c);
  if (IsError(s)) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%06d", static_cast<int>(sequence));
    ErrPost(in_, 37404, MessageArg::Text(digits));
    ErrPost(in_, 37403);
    return kFailed;
  }
  current_ = sequence;
  // The transfer reads the QM G/L views uncomposed: an entry's
  // initialisation would cancel a composed control row and restart its
  // browse.
  for (int slot : {slots_.lines, slots_.entries, slots_.control}) sa::SubviewClose(in_, slot);
  return ConsolidateAndTransfer();
}

// ---- Range mode ----

Status GLTransfer::RangeRun(std::int32_t upper) {
  range_mode_ = true;
  current_ = upper;
  lower_ = 0;
  if (options.consolidate) {
    // The lower bound: the first sequence neither transferred nor
    // consolidated.
    QmViewHandle c;
    Status s = Slot(slots_.control, &c);
    if (!IsError(s)) s = SvInit(c);
    if (!IsError(s)) s = PutInt32(c, co::BSEQUENCE, 0);
    if (!IsError(s)) s = SvBrowse(c, "(SWPOSTGL = 0) AND (SWGLCONSL = 0)", 1);
    if (!IsError(s) && SvFetch(c) == 0) lower_ = GetInt32(c, co::BSEQUENCE);
    if (IsError(s)) return kFailed;
  }
  return ConsolidateAndTransfer();
}

// The consolidation in a transaction of its own, committed before the
// transfer runs in a second one; a failure rolls back the open one only.
// A consolidated row transferred in full is purged.
Status GLTransfer::ConsolidateAndTransfer() {
  Status s = 0;
  bool open = false;
  if (options.consolidate) {
    s = framework::TransactionBegin(in_);
    if (!IsError(s)) {
      open = true;
      s = GLTConsolidateGL();
    }
    if (!IsError(s)) {
      s = framework::TransactionCommit(in_);
      open = false;
    }
  }
  if (!IsError(s)) s = GLTTransferOpenErr();
  if (!IsError(s)) {
    s = framework::TransactionBegin(in_);
    if (!IsError(s)) open = true;
  }
  if (!IsError(s)) s = GLTTransferEntries();
  if (!IsError(s)) {
    s = framework::TransactionCommit(in_);
    open = false;
  }
  if (IsError(s)) {
    if (open) framework::TransactionRollback(in_);
    GLTTransferClose();
    return kFailed;
  }
  if (options.consolidate && current_ == kConsolidatedSequence && consolidated_ > 0 &&
      IsError(GLTPurgeTrans(kConsolidatedSequence)))
    ErrPost(in_, 37406);
  GLTTransferClose();
  return 0;
}

// ---- Opening the G/L views ----

Status GLTransfer::GLTTransferOpenErr() {
  struct Opened {
    int slot;
    const char* description;
  };
  const Opened views[] = {
      {slots_.gl_batches, "ACCPAC GL Batches (GL0008)            "},
      {slots_.gl_headers, "ACCPAC Journal Headers (GL0006)       "},
      {slots_.gl_lines, "ACCPAC Journal Headers (GL0010)       "},
  };
  const Opened later[] = {
      {slots_.gl_line_values, "ACCPAC Journal Headers (GL0402)      "},
      {slots_.gl_options, "ACCPAC General Ledger Options (GL0005)"},
  };
  auto refuse = [&](const char* description) {
    GLTTransferClose();
    ErrPost(in_, 37391, MessageArg::Text(Trimmed(description)));
    if (!range() && diagnostic) diagnostic("GLTTransferOpenErr - Opening GL files");
    return kFailed;
  };
  QmViewHandle v;
  for (const Opened& o : views)
    if (IsError(Slot(o.slot, &v))) return refuse(o.description);
  if (IsError(GLTAddSourceCode())) return kFailed;
  for (const Opened& o : later)
    if (IsError(Slot(o.slot, &v))) return refuse(o.description);
  Status s = SvInit(v);
  if (!IsError(s)) s = SvRead(v);
  gl_options12_ = IsError(s) ? 0 : GetInt16(v, gl::kOptionsApproval);
  const sa::ComposeRow rows[] = {
      {slots_.gl_batches, 1, {slots_.gl_headers}},
      {slots_.gl_headers, 2, {slots_.gl_batches, slots_.gl_lines}},
      {slots_.gl_lines, 2, {slots_.gl_headers, slots_.gl_line_values}},
      {slots_.gl_line_values, 1, {slots_.gl_lines}},
  };
  if (IsError(sa::SubviewsCompose(in_, rows))) return refuse("ACCPAC GL Batches (GL0008)");
  if (range() && IsError(Slot(slots_.transactions, &v))) return refuse("QM Transaction Header");
  return 0;
}

void GLTransfer::GLTTransferClose() {
  for (int slot : {slots_.gl_line_values, slots_.gl_lines, slots_.gl_headers, slots_.gl_batches,
                   slots_.gl_options, slots_.control2, slots_.entries2, slots_.lines2})
    sa::SubviewClose(in_, slot);
  if (range()) sa::SubviewClose(in_, slots_.transactions);
}

Status GLTransfer::GLTAddSourceCode() {
  QmViewHandle sources, banks;
  if (IsError(Slot(slots_.gl_sources, &sources))) return 0;  // nothing is checked
  Status s = Slot(slots_.banks, &banks);
  if (!IsError(s)) s = SvBrowse(banks, "", 1);
  while (!IsError(s) && SvFetch(banks) == 0) {
    const std::string type = GetText(banks, qm_bank::kGlSource, 2);
    const std::string name = GetText(banks, qm_bank::kName, 50);
    Status r = SvInit(sources);
    if (!IsError(r)) r = PutText(sources, gl::kSourceLedger, "QM", 2);
    if (!IsError(r)) r = PutText(sources, gl::kSourceType, type, 2);
    if (!IsError(r) && SvRead(sources) == 0) continue;
    r = SvInit(sources);
    if (!IsError(r)) r = PutText(sources, gl::kSourceLedger, "QM", 2);
    if (!IsError(r)) r = PutText(sources, gl::kSourceType, type, 2);
    if (!IsError(r)) r = PutText(sources, gl::kSourceDescription, name, 60);
    if (!IsError(r)) r = SvInsert(sources);
    if (IsError(r)) {
      if (!range() && diagnostic) diagnostic("GLTAddSourceCode - GLSRCE");
      sa::SubviewClose(in_, slots_.gl_sources);
      return kFailed;
    }
  }
  sa::SubviewClose(in_, slots_.gl_sources);
  return 0;
}

// ---- The transfer loop ----

Status GLTransfer::GLTTransferEntries() {
  QmViewHandle c;
  Status s = Slot(slots_.control, &c);
  if (IsError(s)) return Failed(s, "GLTTransferEntries - QMGLCO");
  std::string filter;
  s = SvInit(c);
  if (range()) {
    filter = "BSEQUENCE >= " + std::to_string(lower_) + " AND BSEQUENCE <= " +
             std::to_string(current_) + " AND SWPOSTGL = 0";
    if (options.consolidate) filter += " AND SWGLCONSL = 1";
    if (!IsError(s)) s = PutInt32(c, co::BSEQUENCE, lower_);
    framework::MeterText(in_, 37393, std::to_string(lower_));
  } else {
    // A control row already transferred (a consolidated row whose purge
    // failed) is never sent again.
    filter = "SWPOSTGL = 0";
    if (!IsError(s)) s = PutInt32(c, co::BSEQUENCE, current_);
    framework::MeterText(in_, 37393, std::to_string(options.next_sequence));
  }
  if (!IsError(s)) s = SvBrowse(c, filter.c_str(), 1);
  if (IsError(s)) return Failed(s, "GLTTransferEntries - Browse QMGLCO");
  bool first = true;
  entry_counter_ = entry_start_ = 0;
  while (SvFetch(c) == 0) {
    if (!range() && GetInt32(c, co::BSEQUENCE) < current_) continue;
    if (static_cast<std::int16_t>(GetInt32(c, co::NENTRIES)) < 1) continue;
    if (first) {
      first = false;
      if (IsError(GLTFindBatch())) {
        ErrPost(in_, 37402);
        ErrPost(in_, 37403);
        return kFailed;
      }
    }
    s = GLTJournalHdrWrite();
    if (!IsError(s)) s = TransferBtch();
    if (IsError(s)) {
      ErrPost(in_, 37403);
      return kFailed;
    }
  }
  if (entry_counter_ == entry_start_) {
    MessagePost(in_, 37425);
    return 0;
  }
  if (IsError(GLTBatchesWrite())) {
    ErrPost(in_, 37403);
    return kFailed;
  }
  if (range())
    MessagePost(in_, 37426);
  else
    MessagePost(in_, 37401, MessageArg::Text(gl_batch_));
  return 0;
}

Status GLTransfer::GLTFindBatch() {
  QmViewHandle b;
  Status s = Slot(slots_.gl_batches, &b);
  if (IsError(s)) return s;
  appending_ = false;
  if (options.append) {
    s = SvRecordClear(b);
    if (!IsError(s)) s = PutText(b, gl::kBatchId, "999999", 6);
    if (!IsError(s)) s = SvOrder(b, 0);
    const std::string filter = "ACTIVESW = " + host::db::FilterQuote("1") +
                               " AND BATCHTYPE = " + host::db::FilterQuote("2") +
                               " AND SRCELEDGR = " + host::db::FilterQuote("QM") +
                               " AND BATCHSTAT = " + host::db::FilterQuote("1");
    if (!IsError(s)) s = SvBrowse(b, filter.c_str(), 0);
    if (!IsError(s) && SvFetch(b) == 0) {
      appending_ = true;
      gl_batch_ = GetText(b, gl::kBatchId, 6);
      // Appended entries follow the batch's last one.
      entry_counter_ = entry_start_ = GetInt32(b, gl::kLastEntry);
      if (GetInt32(b, gl::kPrinted) != 0) PutInt16(b, gl::kReady, 0, true);
    }
  }
  if (!appending_) {
    s = PutText(b, gl::kBatchId, "000000", 6);
    if (!IsError(s)) s = SvInit(b);
    if (IsError(s)) return s;
    gl_batch_ = GetText(b, gl::kBatchId, 6);
    entry_counter_ = entry_start_ = 0;
  }
  // The batch as stored, so that the writes below and the closing Update
  // find it.
  s = PutText(b, gl::kBatchId, gl_batch_, 6);
  if (!IsError(s)) s = SvRead(b);
  if (IsError(s)) return s;
  if (!range() && options.auto_post && options.transfer && reversal_batch && batch_number_out)
    batch_number_out(gl_batch_);
  QmViewHandle h, l;
  s = Slot(slots_.gl_headers, &h);
  if (!IsError(s)) s = Slot(slots_.gl_lines, &l);
  if (!IsError(s)) s = SvInit(h);
  if (!IsError(s)) s = SvInit(l);
  return s;
}

Status GLTransfer::GLTBatchesWrite() {
  QmViewHandle b;
  Status s = Slot(slots_.gl_batches, &b);
  std::string description;
  char text[100];
  if (options.consolidate && current_ == kConsolidatedSequence) {
    framework::MessageFormat(in_, 37427, "", "", "", text, sizeof text);
  } else {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%07d", static_cast<int>(current_));
    framework::MessageFormat(in_, 37407, digits, "", "", text, sizeof text);
  }
  description = Trimmed(std::string_view(text, sizeof text));
  if (!IsError(s)) s = PutText(b, gl::kBatchId, gl_batch_, 6);
  if (!IsError(s)) s = SvRead(b);
  if (!IsError(s) && !appending_) {
    s = PutText(b, gl::kDescription, description, 60);
    if (!IsError(s)) s = PutText(b, gl::kLedger, "QM", 2);
    if (!IsError(s)) s = PutText(b, gl::kType, "2", 1);
  }
  if (!IsError(s)) {
    std::int32_t printed = 0, entries = 0;
    if (IsError(SvGet(b, gl::kPrinted, &printed, sizeof printed))) printed = 0;
    SvGet(b, gl::kEntries, &entries, sizeof entries);
    if (printed != 0 || entries == 0)
      s = PutInt16(b, gl::kReady, options.auto_post && gl_options12_ == 0 ? 1 : 0);
  }
  if (!IsError(s)) s = PutInt32(b, kInstanceMode, 10, true);
  if (!IsError(s)) s = SvUpdate(b);
  if (IsError(s)) return Failed(s, "GLTBatchesWrite - Update GLBCTL");
  return 0;
}

Status GLTransfer::GLTJournalHdrWrite() {
  QmViewHandle c, e, l;
  Status s = Slot(slots_.control, &c);
  if (!IsError(s)) s = Slot(slots_.entries, &e);
  if (!IsError(s)) s = Slot(slots_.lines, &l);
  if (IsError(s)) return Failed(s, "GLTJournalHdrWrite - QMGLEN");
  const std::int32_t sequence = GetInt32(c, co::BSEQUENCE);
  const std::string filter = "BSEQUENCE = " + std::to_string(sequence) + " AND ESEQUENCE >= 1";
  s = SvInit(e);
  if (!IsError(s)) s = PutInt32(e, en::BSEQUENCE, sequence);
  if (!IsError(s)) s = PutInt32(e, en::ESEQUENCE, 1);
  if (!IsError(s)) s = SvBrowse(e, filter.c_str(), 1);
  if (IsError(s)) return Failed(s, "GLTJournalHdrWrite - Browse QMGLEN");
  while (SvFetch(e) == 0) {
    entry_sequence_ = GetInt32(e, en::BSEQUENCE);
    entry_number_ = GetInt32(e, en::ESEQUENCE);
    entry_posting_ = GetInt32(e, en::PSEQUENCE);
    entry_bank_ = GetText(e, en::BANK, en::kBankSize);
    entry_desc_ = GetText(e, en::DESC, en::kDescSize);
    entry_type_ = GetText(e, en::SOURCETYPE, 2);
    entry_date_ = GetDate(e, en::TRANSDATE);
    ++entry_counter_;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%06d", static_cast<int>(GetInt32(e, en::ABATCHNUM)));
    qm_batch_ = digits;
    std::snprintf(digits, sizeof digits, "%05d", static_cast<int>(GetInt32(e, en::AENTRYNUM)));
    qm_entry_ = digits;
    QmViewHandle h;
    s = Slot(slots_.gl_headers, &h);
    if (!IsError(s)) s = PutInt32(h, kInstanceMode, 10, true);
    if (!IsError(s)) s = GLTJournalHdrSetup();
    if (IsError(s)) return s;
    // The entry's lines (the lines view is composed under the entries).
    s = SvInit(l);
    if (!IsError(s)) s = PutInt32(l, dt::BSEQUENCE, entry_sequence_);
    if (!IsError(s)) s = PutInt32(l, dt::ESEQUENCE, entry_number_);
    const std::string lines = "BSEQUENCE = " + std::to_string(entry_sequence_) +
                              " AND ESEQUENCE = " + std::to_string(entry_number_);
    if (!IsError(s)) s = SvBrowse(l, lines.c_str(), 1);
    if (IsError(s)) return Failed(s, "GLTJournalHdrWrite - Browse QMGLDT");
    int ordinal = 0;
    while (SvFetch(l) == 0) {
      char meter[48];
      std::snprintf(meter, sizeof meter, "%lu %lu %lu",
                    static_cast<unsigned long>(static_cast<std::uint32_t>(entry_sequence_)),
                    static_cast<unsigned long>(static_cast<std::uint32_t>(entry_number_)),
                    static_cast<unsigned long>(
                        static_cast<std::uint32_t>(GetInt32(l, dt::DSEQUENCE))));
      framework::MeterText(in_, 37393, meter);
      s = GLTJournalDtlWrite(++ordinal);
      if (IsError(s)) return s;
    }
    s = SvInsert(h);
    if (IsError(s)) return Failed(s, "GLTJournalHdrWrite - Insert GLJEH");
    char entry_text[8];
    std::snprintf(entry_text, sizeof entry_text, "%5d", static_cast<int>(entry_counter_));
    gl_entry_ = entry_text;
    s = GLTUpdateQMTransHdr();
    if (!IsError(s)) s = GLTUpdateQMPjnlHdr();
    if (IsError(s)) return s;
  }
  return 0;
}

Status GLTransfer::GLTJournalHdrSetup() {
  QmViewHandle h;
  Status s = Slot(slots_.gl_headers, &h);
  if (!IsError(s)) s = SvRecordInitEx(h, 0);
  if (IsError(s)) {
    if (!range() && diagnostic) diagnostic("GLTJournalHdrSetup - Init GLJEH");
    return s;
  }
  char entry[8];
  std::snprintf(entry, sizeof entry, "%05d", static_cast<int>(entry_counter_));
  Decimal link;
  Decimal::Parse(GLTDrillDownLink(current_, qm_batch_, qm_entry_), &link);
  std::uint8_t packed[10];
  host::core::PackedWrite(link, 10, 0, packed);
  const std::int16_t one = 1;
  s = PutText(h, gl::kHeaderBatch, gl_batch_, 6);
  if (!IsError(s)) s = PutText(h, gl::kHeaderEntry, entry, 5);
  if (!IsError(s)) s = PutText(h, 3, "QM", 2);
  if (!IsError(s)) s = PutText(h, 4, entry_type_, 2);
  QmViewHandle e;
  if (!IsError(s)) s = Slot(slots_.entries, &e);
  if (!IsError(s)) s = PutText(h, 5, GetText(e, en::FISCYEAR, 4), 4);
  if (!IsError(s)) s = PutText(h, 6, GetText(e, en::FISCPERIOD, 2), 2);
  if (!IsError(s)) s = PutText(h, 9, entry_desc_, 60);
  if (!IsError(s)) s = PutDate(h, 14, entry_date_);
  if (!IsError(s)) s = PutDate(h, 29, entry_date_);
  if (!IsError(s)) s = PutText(h, 17, "QM", 2);
  if (!IsError(s)) s = SvPut(h, 15, &one, sizeof one, 0);
  if (!IsError(s)) s = SvPut(h, 16, packed, sizeof packed, 0);
  if (IsError(s)) return Failed(s, "GLTJournalHdrSetup - Init GLJEH");
  return 0;
}

namespace {

// The rate type and functional amount of the QM G/L line, put again where
// the journal line changed them from its source amount.
Status KeepQmAmounts(QmViewHandle j, const std::string& rate_type, const Decimal& amount) {
  Status s = 0;
  if (GetText(j, gl::kLineRateType, 2) != rate_type) s = PutText(j, gl::kLineRateType, rate_type, 2);
  if (!IsError(s) && !(GetDecimal(j, gl::kLineAmount) == amount))
    s = PutDecimal(j, gl::kLineAmount, amount);
  return s;
}

}  // namespace

Status GLTransfer::GLTJournalDtlWrite(int) {
  QmViewHandle j, l;
  Status s = Slot(slots_.gl_lines, &j);
  if (!IsError(s)) s = Slot(slots_.lines, &l);
  if (!IsError(s)) s = SvRecordInitEx(j, 0);
  if (!IsError(s)) s = PutInt32(j, kInstanceMode, 10, true);
  if (IsError(s)) return Failed(s, "GLTJournalDtlWrite - Insert GLJED");
  std::string account = GetText(l, dt::ACCOUNT, dt::kAccountSize);
  std::erase(account, ' ');
  const Decimal amount = GetDecimal(l, dt::TRANSAMT);
  const Decimal source = GetDecimal(l, dt::SRCEAMT);
  std::string desc = GetText(l, dt::DESC, dt::kDescSize);
  if (desc.empty()) desc = entry_desc_;
  std::string app = GetText(l, dt::SOURCEAPP, 2);
  if (app.empty()) app = "QM";
  std::string type = GetText(l, dt::SOURCETYPE, 2);
  if (type.empty()) type = entry_type_;
  const std::string rate_type = GetText(l, dt::RATETYPE, 2);
  const std::string currency = GetText(l, dt::SRCECUR, 3);
  const char decimals[2] = {static_cast<char>('0' + GetInt16(l, dt::SRCEDEC) % 10), 0};
  s = PutText(j, gl::kLineAccount, account, 45);
  if (!IsError(s)) s = PutText(j, 5, company_id, 6);
  if (!IsError(s)) s = PutDecimal(j, gl::kLineAmount, amount);
  if (!IsError(s)) s = PutDecimal(j, 7, GetDecimal(l, dt::TRANSQTY));
  if (!IsError(s)) s = PutText(j, 18, desc, 60);
  if (!IsError(s)) s = PutText(j, 19, GetText(l, dt::REFERENCE, 60), 60);
  if (!IsError(s)) s = PutDate(j, 20, entry_date_);
  if (!IsError(s)) s = PutText(j, 21, app, 2);
  if (!IsError(s)) s = PutText(j, 22, type, 2, true);
  if (!IsError(s)) s = PutText(j, 23, GetText(l, dt::COMMENTS, 120), 120);
  if (!IsError(s)) s = PutText(j, gl::kLineRateType, rate_type, 2);
  if (!IsError(s)) s = PutText(j, gl::kLineCurrency, currency, 3);
  if (!IsError(s)) s = PutText(j, 8, decimals, 1);
  if (IsError(s)) return Failed(s, "GLTJournalDtlWrite - Insert GLJED");
  const std::string home = GetText(j, gl::kLineHomeCurrency, 3);
  if (home != currency) {
    // A foreign-currency line: its rate, then the source amount; the view
    // may change the rate type and the functional amount from them, and
    // the QM amounts are put back.
    const std::int16_t matching = GetInt16(l, dt::RATEMTCHCD);
    s = PutDecimal(j, 14, GetDecimal(l, dt::CONVRATE, kRateSize, kRateDecimals), kRateSize,
                   kRateDecimals);
    if (!IsError(s)) s = PutDate(j, 13, GetDate(l, dt::RATEDATE));
    if (!IsError(s))
      s = PutDecimal(j, 15, GetDecimal(l, dt::RATESPREAD, kRateSize, kRateDecimals), kRateSize,
                     kRateDecimals);
    if (!IsError(s)) s = PutText(j, 16, matching == 1 ? "1" : matching == 2 ? "2" : "3", 1);
    if (!IsError(s)) s = PutText(j, 17, GetInt16(l, dt::RATEOPER) == 1 ? "1" : "2", 1);
    if (!IsError(s)) s = PutDecimal(j, gl::kLineSourceAmount, source);
    if (!IsError(s)) s = KeepQmAmounts(j, rate_type, amount);
  } else {
    s = PutDecimal(j, gl::kLineSourceAmount, source);
    if (!IsError(s)) s = PutDecimal(j, gl::kLineAmount, amount);
  }
  if (!IsError(s)) s = GLTJournalDtlOptFields();
  // The line's Process (run for its optional fields) converts the source
  // amount again; the journal carries the QM functional amount all the same.
  if (!IsError(s)) s = KeepQmAmounts(j, rate_type, amount);
  if (IsError(s)) return s;
  s = SvInsert(j);
  if (IsError(s)) return Failed(s, "GLTJournalDtlWrite - Insert GLJED");
  return 0;
}

Status GLTransfer::TransferBtch() {
  QmViewHandle c;
  Status s = Slot(slots_.control, &c);
  if (!IsError(s)) s = PutInt16(c, co::SWPOSTGL, 1);
  if (!IsError(s)) s = PutDate(c, co::DATEPOSTGL, today_);
  if (!IsError(s)) s = SvUpdate(c);
  if (IsError(s)) return Failed(s, "TransferBtch - Update QMGLCO");
  return 0;
}

Status GLTransfer::GLTUpdateQMTransHdr() {
  QmViewHandle t;
  if (IsError(Slot(slots_.transactions, &t))) return 0;
  Status s = SvInit(t);
  if (!IsError(s)) s = PutText(t, trhd::BANKCODE, entry_bank_, 12, true);
  if (!IsError(s)) s = PutText(t, trhd::BATCHID, qm_batch_, 6, true);
  if (!IsError(s)) s = PutText(t, trhd::ENTRYNO, qm_entry_, 5, true);
  if (!IsError(s)) s = PutInt32(t, trhd::POSTSEQ, entry_posting_, true);
  if (!IsError(s)) s = SvOrder(t, 11);
  if (IsError(s) || SvRead(t) != 0) return 0;  // no header: nothing to write back
  const std::string entry = Trimmed(gl_entry_.substr(gl_entry_.find_first_not_of(' ')));
  s = PutText(t, trhd::GLBATCH, gl_batch_, 9);
  if (!IsError(s)) s = PutText(t, trhd::GLENTRY, entry, 9);
  if (!IsError(s)) s = SvUpdate(t);
  if (IsError(s)) return Failed(s, "GLTUpdateQMTransHdr - Update QMTRHD");
  QmViewHandle h;
  s = Slot(slots_.gl_headers, &h);
  if (!IsError(s)) s = PutText(h, 28, GetText(t, trhd::ENTEREDBY, 8), 8);
  if (!IsError(s)) s = SvUpdate(h);
  if (IsError(s)) return Failed(s, "GLTUpdateQMTransHdr - Update GLJEH");
  return 0;
}

Status GLTransfer::GLTUpdateQMPjnlHdr() {
  QmViewHandle p;
  if (IsError(Slot(slots_.journal_headers, &p))) return 0;
  Status s = SvInit(p);
  if (!IsError(s)) s = PutText(p, pjhd::BANKCODE, entry_bank_, 12);
  if (!IsError(s)) s = PutText(p, pjhd::BATCHID, qm_batch_, 6);
  // Found by its bank, batch, entry and sequence, as the transaction
  // header is: the run numbers its journal entries across its batches, so
  // the batch's entry number is no journal entry number.
  if (!IsError(s)) s = PutText(p, pjhd::ENTRYNO, qm_entry_, 6);
  if (!IsError(s)) s = PutInt32(p, pjhd::POSTSEQ, entry_posting_);
  if (!IsError(s)) s = SvOrder(p, 2);
  if (IsError(s) || SvRead(p) != 0) return 0;  // no journal header: no error
  const std::string entry = Trimmed(gl_entry_.substr(gl_entry_.find_first_not_of(' ')));
  s = PutText(p, pjhd::GLBATCH, gl_batch_, 9);
  if (!IsError(s)) s = PutText(p, pjhd::GLENTRY, entry, 9);
  if (!IsError(s)) s = SvUpdate(p);
  if (IsError(s)) return Failed(s, "GLTUpdateQMPjnlHdr - Update QMPJHD");
  return 0;
}

// ---- Checks and posting ----

Status GLTransfer::GLTRecordsCheck(std::int32_t sequence) {
  QmViewHandle c;
  if (IsError(Slot(slots_.control, &c))) return 0;
  if (IsError(PutInt32(c, co::BSEQUENCE, sequence)) || SvRead(c) != 0) return 0;
  if (GetInt32(c, co::NENTRIES) != 0) return 0;
  char digits[16];
  std::snprintf(digits, sizeof digits, "%07d", static_cast<int>(sequence));
  if (diagnostic) diagnostic("No records found to transfer to G/L.");
  ErrPost(in_, 38080, MessageArg::Text(digits));
  ErrPost(in_, 37403);
  return kFailed;
}

Status GLTransfer::GLTPostBatch() {
  if (gl_batch_.empty() || (!range() && reversal_batch) || in_.InMode(6)) return 0;
  QmViewHandle post;
  Status s = Slot(slots_.gl_post, &post);
  const std::int16_t zero = 0;
  if (!IsError(s)) s = SvPut(post, 1, &zero, sizeof zero, 0);
  if (!IsError(s)) s = SvPut(post, 2, &zero, sizeof zero, 0);
  if (!IsError(s)) s = PutText(post, 3, gl_batch_, 6);
  if (!IsError(s)) s = PutText(post, 4, gl_batch_, 6);
  if (!IsError(s)) s = SvProcess(post);
  batch_refused_ = IsError(s) || GetInt16(post, 5) == 1;
  if (batch_refused_)
    ErrPost(in_, 37389, MessageArg::Text(gl_batch_), MessageArg::Number(IsError(s) ? s : 0));
  sa::SubviewClose(in_, slots_.gl_post);
  return s;
}

}  // namespace qm::glentries
