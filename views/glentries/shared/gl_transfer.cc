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
#include "framework/slots.h"
#include "framework/standalone_slots.h"
#include "framework/view_record.h"
#include "gl_transfer_fields.h"
#include "gl_views.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "modules/gl_layout.h"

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
using namespace host::modules;

// Copies pending QM G/L entries into one G/L batch per run. Start loads the options and session
// values the rest depends on; then GLTTransfer, for one posted sequence, or RangeRun, for a span
// of them, sets the bounds and calls ConsolidateAndTransfer. That opens and composes the G/L views
// and walks the control rows: each entry becomes a journal header with its lines, and the G/L
// batch and entry numbers go back to the QM headers before the control row is marked.
// GLTBatchesWrite closes the batch, and GLTPostBatch can post it afterwards. The methods share the
// current entry, the batch number and the entry counter as members.
std::string GLTDrillDownLink(std::int32_t sequence, std::string_view batch,
                             std::string_view entry) {
  // The two leading digits give the lengths of the sequence and the batch number, so the joined
  // digits can be split again. Sequence 123, batch "000045" and entry "00007" give "3", "2",
  // "123", "45" and "00007", that is 321234500007.
  const std::string seq = std::to_string(sequence);
  // Going through a number drops the leading zeros, so the length digit counts the significant
  // digits only.
  const std::string batch_digits =
      std::to_string(std::strtol(std::string(batch).c_str(), nullptr, 10));
  return std::to_string(seq.size() % 10) + std::to_string(batch_digits.size() % 10) + seq +
         batch_digits + Fixed(entry, 5);
}

// Opens the view in a slot on first use and hands back its record. A slot that reports no error
// but has no open view still comes back as kFailed, so callers need to test the status only.
Status GLTransfer::Slot(int slot, ViewRecord* out) {
  const Status s = sa::SubviewEnsureOpen(in_, slot);
  *out = framework::SubviewRecord(in_, slot);
  return IsError(s) ? s : (out->open() ? 0 : kFailed);
}

// Reports a failed step in the way that suits the mode: range mode posts an error naming the QM
// batch and entry last read, posting mode passes the step's name to the diagnostic hook if one is
// set. The result is an error even when the status handed in is not, so callers can return it
// directly.
Status GLTransfer::Failed(Status s, std::string_view what) {
  if (!range()) {
    if (diagnostic) diagnostic(what);
  } else {
    ErrPost(in_, 37429, MessageArg::Text(qm_batch_), MessageArg::Text(qm_entry_));
  }
  return IsError(s) ? s : kFailed;
}

// Must succeed before either kind of run: it fills the switches that choose the path, the company
// and rate type values, and the session date that TransferBtch stamps on the control rows.
Status GLTransfer::Start() {
  ViewRecord o;
  Status s = Slot(slots_.options, &o);
  if (!IsError(s)) s = ReadOptions(o.view());
  if (IsError(s)) {
    ErrPost(in_, 37306, MessageArg::Text("QMOPTIO"));
    return kFailed;
  }
  options.transfer = o.I16(options::TRNSFRGL) == 1;
  options.consolidate = o.I16(options::CONSOLDATE) == 1;
  options.auto_post = o.I16(options::AUTOPOSTGL) == 1;
  options.append = o.I16(options::APPNTOBTCH) == 1;
  options.next_sequence = o.I32(options::NPSTSEQN);
  options.consolidation = o.I32(options::GLCONSOLN);
  const auto& block = framework::SessionBlockOf(in_);
  // The session block holds fixed-width character arrays, hence the explicit length and the
  // trimming.
  company_id = Trimmed(std::string_view(block.company_id.data(), block.company_id.size()));
  functional_currency =
      Trimmed(std::string_view(block.home_currency.data(), block.home_currency.size()));
  rate_type = Trimmed(std::string_view(block.rate_type.data(), block.rate_type.size()));
  today_ = block.session_date;
  return 0;
}

// ---- Posting mode ----

Status GLTransfer::GLTTransfer(std::int32_t sequence, std::int16_t post_type, bool gl_active) {
  // With G/L inactive or posting type 2 there is nothing to do, and that counts as success.
  if (!gl_active || post_type == 2) return 0;
  range_mode_ = false;
  // The run's own sequence, whatever the posting type: the control row of
  // the sequence just posted is the one to transfer.
  ViewRecord c;
  Status s = Slot(slots_.control, &c);
  // The row is read before anything is opened or written, so a sequence without a control row
  // stops the run here with its number in the message, 42 appearing as "000042".
  if (!IsError(s)) s = c.PutI32(co::BSEQUENCE, sequence);
  if (!IsError(s)) s = SvRead(c.view());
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
  // Zero stays the lower bound when consolidation is off or when no row matches, so the span then
  // starts at the lowest sequence.
  lower_ = 0;
  if (options.consolidate) {
    // The lower bound: the first sequence neither transferred nor
    // consolidated.
    ViewRecord c;
    Status s = Slot(slots_.control, &c);
    if (!IsError(s)) s = SvInit(c.view());
    if (!IsError(s)) s = c.PutI32(co::BSEQUENCE, 0);
    // The browse is ascending from key 0, so the first row fetched is the lowest sequence still
    // open.
    if (!IsError(s)) s = SvBrowse(c.view(), "(SWPOSTGL = 0) AND (SWGLCONSL = 0)", 1);
    if (!IsError(s) && SvFetch(c.view()) == 0) lower_ = c.I32(co::BSEQUENCE);
    if (IsError(s)) return kFailed;
  }
  return ConsolidateAndTransfer();
}

// The consolidation in a transaction of its own, committed before the
// transfer runs in a second one; a failure rolls back the open one only.
// A consolidated row transferred in full is purged.
Status GLTransfer::ConsolidateAndTransfer() {
  Status s = 0;
  // Tells the failure path below whether a transaction is still pending; it must change with each
  // begin and commit, or the rollback would hit nothing or be left out.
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
  // The G/L views are opened between the two transactions, so source codes added on the way lie
  // outside both.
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
  // The single exit for failures: roll back what is pending, then close the views. An error inside
  // the transfer thus undoes the journal entries, the write-backs and the control row marks
  // together.
  if (IsError(s)) {
    if (open) framework::TransactionRollback(in_);
    GLTTransferClose();
    return kFailed;
  }
  // The purge waits for the commit, so the rows are removed only once their journal entries are
  // stored. Its failure posts a message but leaves the run successful, because the transfer itself
  // is already done.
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
  // Closes whatever was opened so far, then names the view that could not be opened; the
  // descriptions are padded with blanks and trimmed for the message.
  auto refuse = [&](const char* description) {
    GLTTransferClose();
    ErrPost(in_, 37391, MessageArg::Text(Trimmed(description)));
    if (!range() && diagnostic) diagnostic("GLTTransferOpenErr - Opening GL files");
    return kFailed;
  };
  ViewRecord v;
  for (const Opened& o : views)
    if (IsError(Slot(o.slot, &v))) return refuse(o.description);
  // Runs before the views are composed, so that the source types the journal entries will carry
  // exist in G/L by the time entries are written.
  if (IsError(GLTAddSourceCode())) return kFailed;
  for (const Opened& o : later)
    if (IsError(Slot(o.slot, &v))) return refuse(o.description);
  // Here v still holds the last view opened by the loop above, the G/L options; that entry has to
  // stay last in the list.
  Status s = SvInit(v.view());
  if (!IsError(s)) s = SvRead(v.view());
  // An options row that cannot be read counts as 0, the value that lets GLTBatchesWrite mark the
  // batch ready when automatic posting is on.
  gl_options12_ = IsError(s) ? 0 : v.I16(GL0005::SWAPPROVE);
  // Each row gives a view, the number of its partners and the partners in order. Batches, headers,
  // lines and line values form a chain, each linked to its neighbours.
  const sa::ComposeRow rows[] = {
      {slots_.gl_batches, 1, {slots_.gl_headers}},
      {slots_.gl_headers, 2, {slots_.gl_batches, slots_.gl_lines}},
      {slots_.gl_lines, 2, {slots_.gl_headers, slots_.gl_line_values}},
      {slots_.gl_line_values, 1, {slots_.gl_lines}},
  };
  if (IsError(sa::SubviewsCompose(in_, rows))) return refuse("ACCPAC GL Batches (GL0008)");
  // The transaction headers are opened up front only in range mode, and GLTTransferClose closes
  // them under the same condition.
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
  ViewRecord sources, banks;
  // Makes sure that the source type of each bank exists under ledger "QM". Failing to open either
  // view or to browse the banks is not an error here; only a source code that cannot be added
  // stops the run.
  if (IsError(Slot(slots_.gl_sources, &sources))) return 0;  // nothing is checked
  Status s = Slot(slots_.banks, &banks);
  if (!IsError(s)) s = SvBrowse(banks.view(), "", 1);
  while (!IsError(s) && SvFetch(banks.view()) == 0) {
    const std::string type = banks.Text(qm_bank::kGlSource);
    const std::string name = banks.Text(qm_bank::kName);
    Status r = SvInit(sources.view());
    if (!IsError(r)) r = sources.PutText(GL0002::SRCELEDGER, "QM");
    if (!IsError(r)) r = sources.PutText(GL0002::SRCETYPE, type);
    // Already present, so the next bank is taken. Two banks sharing a type need one row: the
    // second finds what the first inserted.
    if (!IsError(r) && SvRead(sources.view()) == 0) continue;
    // The failed read used up the record, so it is initialised and keyed afresh before the insert.
    r = SvInit(sources.view());
    if (!IsError(r)) r = sources.PutText(GL0002::SRCELEDGER, "QM");
    if (!IsError(r)) r = sources.PutText(GL0002::SRCETYPE, type);
    if (!IsError(r)) r = sources.PutText(GL0002::SRCEDESC, name);
    if (!IsError(r)) r = SvInsert(sources.view());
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
  ViewRecord c;
  Status s = Slot(slots_.control, &c);
  if (IsError(s)) return Failed(s, "GLTTransferEntries - QMGLCO");
  std::string filter;
  s = SvInit(c.view());
  if (range()) {
    filter = "BSEQUENCE >= " + std::to_string(lower_) + " AND BSEQUENCE <= " +
             std::to_string(current_) + " AND SWPOSTGL = 0";
    if (options.consolidate) filter += " AND SWGLCONSL = 1";
    if (!IsError(s)) s = c.PutI32(co::BSEQUENCE, lower_);
    framework::MeterText(in_, 37393, std::to_string(lower_));
  } else {
    // A control row already transferred (a consolidated row whose purge
    // failed) is never sent again.
    filter = "SWPOSTGL = 0";
    if (!IsError(s)) s = c.PutI32(co::BSEQUENCE, current_);
    framework::MeterText(in_, 37393, std::to_string(options.next_sequence));
  }
  if (!IsError(s)) s = SvBrowse(c.view(), filter.c_str(), 1);
  if (IsError(s)) return Failed(s, "GLTTransferEntries - Browse QMGLCO");
  bool first = true;
  entry_counter_ = entry_start_ = 0;
  while (SvFetch(c.view()) == 0) {
    // In posting mode the filter has no lower bound, so rows below the current sequence are passed
    // over here.
    if (!range() && c.I32(co::BSEQUENCE) < current_) continue;
    // A row without entries is skipped before the batch is looked for, and it keeps its
    // untransferred mark.
    if (static_cast<std::int16_t>(c.I32(co::NENTRIES)) < 1) continue;
    // The batch is found or created at the first row that has entries, so a run with nothing to
    // send leaves no empty batch behind.
    if (first) {
      first = false;
      if (IsError(GLTFindBatch())) {
        ErrPost(in_, 37402);
        ErrPost(in_, 37403);
        return kFailed;
      }
    }
    // The control row is marked only after all its entries are written; both happen in the
    // caller's transaction.
    s = GLTJournalHdrWrite();
    if (!IsError(s)) s = TransferBtch();
    if (IsError(s)) {
      ErrPost(in_, 37403);
      return kFailed;
    }
  }
  // Compares with the start value and not with zero, because an appended batch starts at its last
  // entry. If that was 14, the first new entry is 15, and a counter still at 14 means nothing was
  // transferred. That ends the run with a message, not an error.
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

// Settles the batch that the run writes to, either an existing one or a new one, and leaves it
// read, with header and line records initialised. It also sets the entry counter, so it must run
// before the first GLTJournalHdrWrite.
Status GLTransfer::GLTFindBatch() {
  ViewRecord b;
  Status s = Slot(slots_.gl_batches, &b);
  if (IsError(s)) return s;
  appending_ = false;
  if (options.append) {
    s = SvRecordClear(b.view());
    // Starting from the top key and browsing downwards makes the first match the matching batch
    // with the highest number.
    if (!IsError(s)) s = b.PutText(GL0008::BATCHID, "999999");
    if (!IsError(s)) s = SvOrder(b.view(), 0);
    const std::string filter = "ACTIVESW = " + host::db::FilterQuote("1") +
                               " AND BATCHTYPE = " + host::db::FilterQuote("2") +
                               " AND SRCELEDGR = " + host::db::FilterQuote("QM") +
                               " AND BATCHSTAT = " + host::db::FilterQuote("1");
    if (!IsError(s)) s = SvBrowse(b.view(), filter.c_str(), 0);
    if (!IsError(s) && SvFetch(b.view()) == 0) {
      appending_ = true;
      gl_batch_ = b.Text(GL0008::BATCHID);
      // Appended entries follow the batch's last one.
      entry_counter_ = entry_start_ = b.I32(GL0008::LASTENTRY);
      if (b.I32(GL0008::SWPRINTED) != 0) b.PutI16(GL0008::SWREADY, 0, true);
    }
  }
  // Also reached when appending is on but no batch matched or the search failed: a new batch is
  // then used instead.
  if (!appending_) {
    // Initialising with the key "000000" lets the batch view assign the next number, which is read
    // back from the record.
    s = b.PutText(GL0008::BATCHID, "000000");
    if (!IsError(s)) s = SvInit(b.view());
    if (IsError(s)) return s;
    gl_batch_ = b.Text(GL0008::BATCHID);
    entry_counter_ = entry_start_ = 0;
  }
  // The batch as stored, so that the writes below and the closing Update
  // find it.
  s = b.PutText(GL0008::BATCHID, gl_batch_);
  if (!IsError(s)) s = SvRead(b.view());
  if (IsError(s)) return s;
  // For a reversal batch in posting mode the number is handed to the caller, since GLTPostBatch
  // does not post that batch itself.
  if (!range() && options.auto_post && options.transfer && reversal_batch && batch_number_out)
    batch_number_out(gl_batch_);
  ViewRecord h, l;
  s = Slot(slots_.gl_headers, &h);
  if (!IsError(s)) s = Slot(slots_.gl_lines, &l);
  if (!IsError(s)) s = SvInit(h.view());
  if (!IsError(s)) s = SvInit(l.view());
  return s;
}

Status GLTransfer::GLTBatchesWrite() {
  ViewRecord b;
  Status s = Slot(slots_.gl_batches, &b);
  std::string description;
  char text[100];
  // The description is a fixed message for the consolidated sequence and otherwise carries the
  // sequence in seven digits, 42 as "0000042".
  if (options.consolidate && current_ == kConsolidatedSequence) {
    framework::MessageFormat(in_, 37427, "", "", "", text, sizeof text);
  } else {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%07d", static_cast<int>(current_));
    framework::MessageFormat(in_, 37407, digits, "", "", text, sizeof text);
  }
  description = Trimmed(std::string_view(text, sizeof text));
  if (!IsError(s)) s = b.PutText(GL0008::BATCHID, gl_batch_);
  // Read again because the entries inserted since GLTFindBatch may have changed the stored batch,
  // and the update must work on its present state.
  if (!IsError(s)) s = SvRead(b.view());
  // A batch that was appended to keeps its own description, source ledger and type.
  if (!IsError(s) && !appending_) {
    s = b.PutText(GL0008::BTCHDESC, description);
    if (!IsError(s)) s = b.PutText(GL0008::SRCELEDGR, "QM");
    if (!IsError(s)) s = b.PutText(GL0008::BATCHTYPE, "2");
  }
  if (!IsError(s)) {
    const std::int32_t printed = b.I32(GL0008::SWPRINTED), entries = b.I32(GL0008::ENTRYCNT);
    // The batch is marked ready only with automatic posting on and the G/L approval option at 0. A
    // batch with entries that has not been printed keeps the flag it has.
    if (printed != 0 || entries == 0)
      s = b.PutI16(GL0008::SWREADY, options.auto_post && gl_options12_ == 0 ? 1 : 0);
  }
  if (!IsError(s)) s = b.Mode(framework::kModeSystemWriter, true);
  if (!IsError(s)) s = SvUpdate(b.view());
  if (IsError(s)) return Failed(s, "GLTBatchesWrite - Update GLBCTL");
  return 0;
}

// Turns each entry of the current control row into a journal entry. The order inside the loop
// matters: copy the entry to members, set up the header, insert the lines, insert the header, and
// only then write the new numbers back to QM.
Status GLTransfer::GLTJournalHdrWrite() {
  ViewRecord c, e, l;
  Status s = Slot(slots_.control, &c);
  if (!IsError(s)) s = Slot(slots_.entries, &e);
  if (!IsError(s)) s = Slot(slots_.lines, &l);
  if (IsError(s)) return Failed(s, "GLTJournalHdrWrite - QMGLEN");
  const std::int32_t sequence = c.I32(co::BSEQUENCE);
  const std::string filter = "BSEQUENCE = " + std::to_string(sequence) + " AND ESEQUENCE >= 1";
  s = SvInit(e.view());
  if (!IsError(s)) s = e.PutI32(en::BSEQUENCE, sequence);
  if (!IsError(s)) s = e.PutI32(en::ESEQUENCE, 1);
  if (!IsError(s)) s = SvBrowse(e.view(), filter.c_str(), 1);
  if (IsError(s)) return Failed(s, "GLTJournalHdrWrite - Browse QMGLEN");
  while (SvFetch(e.view()) == 0) {
    // These members are what the header setup, the line defaults, the write-backs and the error
    // messages work from.
    entry_sequence_ = e.I32(en::BSEQUENCE);
    entry_number_ = e.I32(en::ESEQUENCE);
    entry_posting_ = e.I32(en::PSEQUENCE);
    entry_bank_ = e.Text(en::BANK);
    entry_desc_ = e.Text(en::DESC);
    entry_type_ = e.Text(en::SOURCETYPE);
    entry_date_ = e.Day(en::TRANSDATE);
    // Counted before the setup, which uses it as the entry number in the batch: after a start of 0
    // the first entry is "00001".
    ++entry_counter_;
    char digits[16];
    // The numbers are zero-filled to the width of the header keys, batch 45 to "000045" and entry
    // 7 to "00007", because the write-backs look the headers up with these texts.
    std::snprintf(digits, sizeof digits, "%06d", static_cast<int>(e.I32(en::ABATCHNUM)));
    qm_batch_ = digits;
    std::snprintf(digits, sizeof digits, "%05d", static_cast<int>(e.I32(en::AENTRYNUM)));
    qm_entry_ = digits;
    ViewRecord h;
    s = Slot(slots_.gl_headers, &h);
    if (!IsError(s)) s = h.Mode(framework::kModeSystemWriter, true);
    if (!IsError(s)) s = GLTJournalHdrSetup();
    if (IsError(s)) return s;
    // The entry's lines (the lines view is composed under the entries).
    s = SvInit(l.view());
    if (!IsError(s)) s = l.PutI32(dt::BSEQUENCE, entry_sequence_);
    if (!IsError(s)) s = l.PutI32(dt::ESEQUENCE, entry_number_);
    const std::string lines = "BSEQUENCE = " + std::to_string(entry_sequence_) +
                              " AND ESEQUENCE = " + std::to_string(entry_number_);
    if (!IsError(s)) s = SvBrowse(l.view(), lines.c_str(), 1);
    if (IsError(s)) return Failed(s, "GLTJournalHdrWrite - Browse QMGLDT");
    int ordinal = 0;
    while (SvFetch(l.view()) == 0) {
      char meter[48];
      std::snprintf(meter, sizeof meter, "%lu %lu %lu",
                    static_cast<unsigned long>(static_cast<std::uint32_t>(entry_sequence_)),
                    static_cast<unsigned long>(static_cast<std::uint32_t>(entry_number_)),
                    static_cast<unsigned long>(
                        static_cast<std::uint32_t>(l.I32(dt::DSEQUENCE))));
      framework::MeterText(in_, 37393, meter);
      s = GLTJournalDtlWrite(++ordinal);
      if (IsError(s)) return s;
    }
    // The header goes in after its lines, which are composed under it. The write-backs follow
    // because they need the entry to exist.
    s = SvInsert(h.view());
    if (IsError(s)) return Failed(s, "GLTJournalHdrWrite - Insert GLJEH");
    char entry_text[8];
    // Right-aligned in five places, so 15 becomes three blanks and "15"; the write-backs strip the
    // blanks again.
    std::snprintf(entry_text, sizeof entry_text, "%5d", static_cast<int>(entry_counter_));
    gl_entry_ = entry_text;
    s = GLTUpdateQMTransHdr();
    if (!IsError(s)) s = GLTUpdateQMPjnlHdr();
    if (IsError(s)) return s;
  }
  return 0;
}

// Fills the header record without inserting it; GLTJournalHdrWrite does that once the lines are
// in. The fiscal year and period come from the entries view, which must still stand on the entry
// being transferred.
Status GLTransfer::GLTJournalHdrSetup() {
  ViewRecord h;
  Status s = Slot(slots_.gl_headers, &h);
  if (!IsError(s)) s = SvRecordInitEx(h.view(), 0);
  if (IsError(s)) {
    if (!range() && diagnostic) diagnostic("GLTJournalHdrSetup - Init GLJEH");
    return s;
  }
  char entry[8];
  std::snprintf(entry, sizeof entry, "%05d", static_cast<int>(entry_counter_));
  Decimal link;
  Decimal::Parse(GLTDrillDownLink(current_, qm_batch_, qm_entry_), &link);
  s = h.PutText(GL0006::BATCHID, gl_batch_);
  if (!IsError(s)) s = h.PutText(GL0006::BTCHENTRY, entry);
  if (!IsError(s)) s = h.PutText(GL0006::SRCELEDGER, "QM");
  if (!IsError(s)) s = h.PutText(GL0006::SRCETYPE, entry_type_);
  ViewRecord e;
  if (!IsError(s)) s = Slot(slots_.entries, &e);
  if (!IsError(s)) s = h.PutText(GL0006::FSCSYR, e.Text(en::FISCYEAR));
  if (!IsError(s)) s = h.PutText(GL0006::FSCSPERD, e.Text(en::FISCPERIOD));
  if (!IsError(s)) s = h.PutText(GL0006::JRNLDESC, entry_desc_);
  if (!IsError(s)) s = h.PutDay(GL0006::DATEENTRY, entry_date_);
  if (!IsError(s)) s = h.PutDay(GL0006::DOCDATE, entry_date_);
  if (!IsError(s)) s = h.PutText(GL0006::DRILAPP, "QM");
  if (!IsError(s)) s = h.PutI16(GL0006::DRILSRCTY, 1);
  if (!IsError(s)) s = h.PutDec(GL0006::DRILLDWNLK, link);
  if (IsError(s)) return Failed(s, "GLTJournalHdrSetup - Init GLJEH");
  return 0;
}

namespace {

// The rate type and functional amount of the QM G/L line, put again where
// the journal line changed them from its source amount.
Status KeepQmAmounts(ViewRecord j, const std::string& rate_type, const Decimal& amount) {
  // The rate type goes back before the amount is compared, so a change of amount caused by putting
  // the rate type is corrected as well.
  Status s = 0;
  if (j.Text(GL0010::RATETYPE) != rate_type) s = j.PutText(GL0010::RATETYPE, rate_type);
  if (!IsError(s) && !(j.Dec(GL0010::TRANSAMT) == amount))
    s = j.PutDec(GL0010::TRANSAMT, amount);
  return s;
}

}  // namespace

// Builds one journal line from the line on which the QM lines view stands, and inserts it. The
// order of the puts matters, since the G/L view may recalculate amounts from the currency and rate
// fields; the QM functional amount therefore has the last word.
Status GLTransfer::GLTJournalDtlWrite(int) {
  ViewRecord j, l;
  Status s = Slot(slots_.gl_lines, &j);
  if (!IsError(s)) s = Slot(slots_.lines, &l);
  if (!IsError(s)) s = SvRecordInitEx(j.view(), 0);
  if (!IsError(s)) s = j.Mode(framework::kModeSystemWriter, true);
  if (IsError(s)) return Failed(s, "GLTJournalDtlWrite - Insert GLJED");
  std::string account = l.Text(dt::ACCOUNT);
  // Removes blanks inside the account number too, not only at its ends.
  std::erase(account, ' ');
  const Decimal amount = l.Dec(dt::TRANSAMT);
  const Decimal source = l.Dec(dt::SRCEAMT);
  std::string desc = l.Text(dt::DESC);
  // An empty description or source type falls back on the entry's, and an empty source application
  // on "QM".
  if (desc.empty()) desc = entry_desc_;
  std::string app = l.Text(dt::SOURCEAPP);
  if (app.empty()) app = "QM";
  std::string type = l.Text(dt::SOURCETYPE);
  if (type.empty()) type = entry_type_;
  const std::string rate_type = l.Text(dt::RATETYPE);
  const std::string currency = l.Text(dt::SRCECUR);
  // The number of decimals becomes a one-character text, 2 giving "2".
  const char decimals[2] = {static_cast<char>('0' + l.I16(dt::SRCEDEC) % 10), 0};
  s = j.PutText(GL0010::ACCTID, account);
  if (!IsError(s)) s = j.PutText(GL0010::COMPANYID, company_id);
  if (!IsError(s)) s = j.PutDec(GL0010::TRANSAMT, amount);
  if (!IsError(s)) s = j.PutDec(GL0010::TRANSQTY, l.Dec(dt::TRANSQTY));
  if (!IsError(s)) s = j.PutText(GL0010::TRANSDESC, desc);
  if (!IsError(s)) s = j.PutText(GL0010::TRANSREF, l.Text(dt::REFERENCE));
  if (!IsError(s)) s = j.PutDay(GL0010::TRANSDATE, entry_date_);
  if (!IsError(s)) s = j.PutText(GL0010::SRCELDGR, app);
  if (!IsError(s)) s = j.PutText(GL0010::SRCETYPE, type, true);
  if (!IsError(s)) s = j.PutText(GL0010::COMMENT, l.Text(dt::COMMENTS));
  if (!IsError(s)) s = j.PutText(GL0010::RATETYPE, rate_type);
  if (!IsError(s)) s = j.PutText(GL0010::SCURNCODE, currency);
  if (!IsError(s)) s = j.PutText(GL0010::SCURNDEC, decimals);
  if (IsError(s)) return Failed(s, "GLTJournalDtlWrite - Insert GLJED");
  const std::string home = j.Text(GL0010::HCURNCODE);
  if (home != currency) {
    // A foreign-currency line: its rate, then the source amount; the view
    // may change the rate type and the functional amount from them, and
    // the QM amounts are put back.
    const std::int16_t matching = l.I16(dt::RATEMTCHCD);
    s = j.PutDec(GL0010::CONVRATE, l.Dec(dt::CONVRATE));
    if (!IsError(s)) s = j.PutDay(GL0010::RATEDATE, l.Day(dt::RATEDATE));
    if (!IsError(s))
      s = j.PutDec(GL0010::RATESPREAD, l.Dec(dt::RATESPREAD));
    // Matching codes 1 and 2 pass through and other values become "3"; below, rate operator 1
    // stays "1" and other values become "2".
    if (!IsError(s)) s = j.PutText(GL0010::DATEMTCHCD, matching == 1 ? "1" : matching == 2 ? "2" : "3");
    if (!IsError(s)) s = j.PutText(GL0010::RATEOPER, l.I16(dt::RATEOPER) == 1 ? "1" : "2");
    if (!IsError(s)) s = j.PutDec(GL0010::SCURNAMT, source);
    if (!IsError(s)) s = KeepQmAmounts(j, rate_type, amount);
  } else {
    // In the home currency no rate is needed. The functional amount is put after the source amount
    // so that it stands even if the view derived another from it.
    s = j.PutDec(GL0010::SCURNAMT, source);
    if (!IsError(s)) s = j.PutDec(GL0010::TRANSAMT, amount);
  }
  if (!IsError(s)) s = GLTJournalDtlOptFields();
  // The line's Process (run for its optional fields) converts the source
  // amount again; the journal carries the QM functional amount all the same.
  if (!IsError(s)) s = KeepQmAmounts(j, rate_type, amount);
  if (IsError(s)) return s;
  s = SvInsert(j.view());
  if (IsError(s)) return Failed(s, "GLTJournalDtlWrite - Insert GLJED");
  return 0;
}

// Marks the control row on which the transfer loop stands, so the view must not have been moved
// since the fetch. The flag set here is what the SWPOSTGL = 0 filters exclude in later runs.
Status GLTransfer::TransferBtch() {
  ViewRecord c;
  Status s = Slot(slots_.control, &c);
  if (!IsError(s)) s = c.PutI16(co::SWPOSTGL, 1);
  if (!IsError(s)) s = c.PutDay(co::DATEPOSTGL, today_);
  if (!IsError(s)) s = SvUpdate(c.view());
  if (IsError(s)) return Failed(s, "TransferBtch - Update QMGLCO");
  return 0;
}

// Finds the transaction header by bank, batch, entry and posting sequence, stores the G/L batch
// and entry in it, and copies its ENTEREDBY into the journal header. That last step updates the
// header just inserted, so it must still be the current one. A header that cannot be opened or
// found is passed over; only a failed write is an error.
Status GLTransfer::GLTUpdateQMTransHdr() {
  ViewRecord t;
  if (IsError(Slot(slots_.transactions, &t))) return 0;
  Status s = SvInit(t.view());
  if (!IsError(s)) s = t.PutText(trhd::BANKCODE, entry_bank_, true);
  if (!IsError(s)) s = t.PutText(trhd::BATCHID, qm_batch_, true);
  if (!IsError(s)) s = t.PutText(trhd::ENTRYNO, qm_entry_, true);
  if (!IsError(s)) s = t.PutI32(trhd::POSTSEQ, entry_posting_, true);
  // The key fields are put first, then the order that the read uses for them is selected.
  if (!IsError(s)) s = SvOrder(t.view(), 11);
  if (IsError(s) || SvRead(t.view()) != 0) return 0;  // no header: nothing to write back
  const std::string entry = Trimmed(gl_entry_.substr(gl_entry_.find_first_not_of(' ')));
  s = t.PutText(trhd::GLBATCH, gl_batch_);
  if (!IsError(s)) s = t.PutText(trhd::GLENTRY, entry);
  if (!IsError(s)) s = SvUpdate(t.view());
  if (IsError(s)) return Failed(s, "GLTUpdateQMTransHdr - Update QMTRHD");
  ViewRecord h;
  s = Slot(slots_.gl_headers, &h);
  if (!IsError(s)) s = h.PutText(GL0006::ENTEREDBY, t.Text(trhd::ENTEREDBY));
  if (!IsError(s)) s = SvUpdate(h.view());
  if (IsError(s)) return Failed(s, "GLTUpdateQMTransHdr - Update GLJEH");
  return 0;
}

// Gives the posting-journal header the same two G/L numbers, under another key order, with the
// same tolerance for a header that is not there.
Status GLTransfer::GLTUpdateQMPjnlHdr() {
  ViewRecord p;
  if (IsError(Slot(slots_.journal_headers, &p))) return 0;
  Status s = SvInit(p.view());
  if (!IsError(s)) s = p.PutText(pjhd::BANKCODE, entry_bank_);
  if (!IsError(s)) s = p.PutText(pjhd::BATCHID, qm_batch_);
  // Found by its bank, batch, entry and sequence, as the transaction
  // header is: the run numbers its journal entries across its batches, so
  // the batch's entry number is no journal entry number.
  if (!IsError(s)) s = p.PutText(pjhd::ENTRYNO, qm_entry_);
  if (!IsError(s)) s = p.PutI32(pjhd::POSTSEQ, entry_posting_);
  if (!IsError(s)) s = SvOrder(p.view(), 2);
  if (IsError(s) || SvRead(p.view()) != 0) return 0;  // no journal header: no error
  const std::string entry = Trimmed(gl_entry_.substr(gl_entry_.find_first_not_of(' ')));
  s = p.PutText(pjhd::GLBATCH, gl_batch_);
  if (!IsError(s)) s = p.PutText(pjhd::GLENTRY, entry);
  if (!IsError(s)) s = SvUpdate(p.view());
  if (IsError(s)) return Failed(s, "GLTUpdateQMPjnlHdr - Update QMPJHD");
  return 0;
}

// ---- Checks and posting ----

Status GLTransfer::GLTRecordsCheck(std::int32_t sequence) {
  // Fails only for a control row that exists and has zero entries. A row that cannot be opened or
  // read passes as success.
  ViewRecord c;
  if (IsError(Slot(slots_.control, &c))) return 0;
  if (IsError(c.PutI32(co::BSEQUENCE, sequence)) || SvRead(c.view()) != 0) return 0;
  if (c.I32(co::NENTRIES) != 0) return 0;
  char digits[16];
  std::snprintf(digits, sizeof digits, "%07d", static_cast<int>(sequence));
  if (diagnostic) diagnostic("No records found to transfer to G/L.");
  ErrPost(in_, 38080, MessageArg::Text(digits));
  ErrPost(in_, 37403);
  return kFailed;
}

// Posts the run's batch alone, the range running from and to the same number. An unbalanced batch
// sets batch_refused_ while the returned status may still be 0, so a caller must look at both.
Status GLTransfer::GLTPostBatch() {
  // Without a batch number no batch was found or created, so there is nothing to post. Reversal
  // batches are left out in posting mode only.
  if (gl_batch_.empty() || (!range() && reversal_batch) || in_.InMode(6)) return 0;
  ViewRecord post;
  Status s = Slot(slots_.gl_post, &post);
  if (!IsError(s)) s = post.PutI16(GL0030::SWPOST1, 0);
  if (!IsError(s)) s = post.PutI16(GL0030::SWPOST2, 0);
  if (!IsError(s)) s = post.PutText(GL0030::BATCHFROM, gl_batch_);
  if (!IsError(s)) s = post.PutText(GL0030::BATCHTO, gl_batch_);
  if (!IsError(s)) s = SvProcess(post.view());
  // The unbalanced flag is looked at only when the process itself succeeded. The message carries
  // the error status, or 0 when imbalance was the reason.
  batch_refused_ = IsError(s) || post.I16(GL0030::UNBALANCED) == 1;
  if (batch_refused_)
    ErrPost(in_, 37389, MessageArg::Text(gl_batch_), MessageArg::Number(IsError(s) ? s : 0));
  sa::SubviewClose(in_, slots_.gl_post);
  return s;
}

}  // namespace qm::glentries
