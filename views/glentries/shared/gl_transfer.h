// The transfer of QM G/L entries to G/L batches: one engine serving the
// posting run (posting mode: the run's own posting sequence, inside the
// run's database transaction and its "QMPOST" lock) and Create G/L Batch
// (QMGLTR, range mode: every untransferred sequence up to a given one).
//
// The engine optionally consolidates the entries first (one entry per bank,
// date and sequence under the control row 9999999, one debit and one credit
// line per account), finds or creates the G/L batch, writes one journal
// header per QM G/L entry with its lines and optional fields, writes the
// G/L batch and entry back into the transaction and posting-journal
// headers, and marks the control rows transferred.
//
// Its state lives in the object, one per calling instance; the views it
// uses are the caller's stand-alone subview slots (GLTransferSlots). Its
// database transactions nest in the caller's: a failed consolidation or
// transfer rolls back only its own, and a posting run's rollback takes
// everything.
//
// Statuses: 0, or 1000 after the failure was reported: in posting mode
// through the posting diagnostics (`diagnostic`), in range mode through
// message 37429 with the current QM batch and entry.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "framework/instance.h"
#include "framework/view_record.h"
#include "gl_values.h"

namespace qm::glentries {

using framework::Instance;
using framework::ViewRecord;

// The consolidated control row's sequence.
inline constexpr std::int32_t kConsolidatedSequence = 9999999;

// The caller's subview slots the engine uses (stand-alone slots of its
// subview list).
struct GLTransferSlots {
  int options, banks, control, lines, entries, transactions, journal_headers,
      journal_header_values, journal_detail_values, optional_setup, gl_batches, gl_headers,
      gl_lines, gl_options, gl_sources, gl_line_values, gl_post, gl_accounts, gl_account_values,
      control2, lines2, entries2, journal_details;
};

// The digits of the drill-down link: the number of digits of the sequence
// and of the batch, the sequence, the batch and the five entry characters
// (123, "000045", "00007": "321234500007").
std::string GLTDrillDownLink(std::int32_t sequence, std::string_view batch,
                             std::string_view entry);

class GLTransfer {
 public:
  GLTransfer(Instance& in, const GLTransferSlots& slots) : in_(in), slots_(slots) {}

  // The options the run read (QMOPTIO) and the company's values.
  struct Options {
    bool transfer = false, consolidate = false, auto_post = false, append = false;
    std::int32_t next_sequence = 0;  // NPSTSEQN
    std::int32_t consolidation = 0;  // GLCONSOLN as read at the start
  };
  Options options;
  std::string company_id, functional_currency, rate_type;
  // Posting mode only: the posting diagnostics, and whether the posted
  // batch is a reversal batch.
  std::function<void(std::string_view)> diagnostic;
  bool reversal_batch = false;
  // Posting mode: the G/L batch number goes back into the posting record
  // of a reversal batch (GLBATCHID of QMPOST); null in range mode.
  std::function<void(std::string_view)> batch_number_out;

  // Reads the options record and the company profile into the members
  // above: 37306 naming "QMOPTIO" and 1000 when the options cannot be read.
  Status Start();

  // Posting mode (the posting run, after its batches): transfers the run's
  // sequence `sequence`. `post_type` 2 and a company without G/L do
  // nothing.
  Status GLTTransfer(std::int32_t sequence, std::int16_t post_type, bool gl_active);
  // Range mode (Create G/L Batch): every untransferred sequence up to
  // `upper`.
  Status RangeRun(std::int32_t upper);
  // The posting run's G/L records check (inside its transaction, after the
  // posted totals): 1000 after 38080 and 37403 when the sequence's control
  // row has no entries.
  Status GLTRecordsCheck(std::int32_t sequence);
  // After the commit: posts the G/L batch just written (GL0030); 37389
  // when it is refused or its entries do not balance. Nothing without a
  // batch number. Answers Process's status (0 for a batch left unposted
  // because it does not balance: see batch_refused()).
  Status GLTPostBatch();
  // True when GLTPostBatch posted 37389 (the batch stays unposted).
  bool batch_refused() const { return batch_refused_; }

  const std::string& gl_batch() const { return gl_batch_; }
  // The batch a transfer of this run wrote, for GLTPostBatch after the
  // commit.
  void set_gl_batch(std::string batch) { gl_batch_ = std::move(batch); }
  std::int32_t consolidated() const { return consolidated_; }
  std::int32_t entries_written() const { return entry_counter_ - entry_start_; }

  // The steps, public for the callers that run them one by one.
  Status GLTConsolidateGL();
  Status GLTTransferEntries();
  Status GLTPurgeTrans(std::int32_t sequence);
  Status GLTTransferOpenErr();
  void GLTTransferClose();

 private:
  Status ConsolidateAndTransfer();
  Status Consolidate();
  Status AdvanceConsolidation();
  Status ConsolidatedControl();
  Status MarkSource(std::int32_t sequence);
  Status SetUpEntry();
  Status SaveEntry();
  Status WriteAccount();
  Status GLTAddSourceCode();
  Status GLTFindBatch();
  Status GLTBatchesWrite();
  Status GLTJournalHdrWrite();
  Status GLTJournalHdrSetup();
  Status GLTJournalDtlWrite(int ordinal);
  Status GLTJournalDtlOptFields();
  Status OfferOptionalField(const std::string& field, const std::string& value,
                            std::int16_t location);
  Status GLTUpdateQMTransHdr();
  Status GLTUpdateQMPjnlHdr();
  Status TransferBtch();
  // The record of the view on stand-alone slot `slot`, opened when needed;
  // kFailed when it cannot be.
  Status Slot(int slot, ViewRecord* out);
  // Reports a failed step once (diagnostic or 37429) and answers `s`.
  Status Failed(Status s, std::string_view what);
  bool range() const { return range_mode_; }

  Instance& in_;
  GLTransferSlots slots_;
  bool range_mode_ = false;
  std::int32_t current_ = 0;  // posting: the sequence; range: the upper bound
  std::int32_t lower_ = 0;
  std::string gl_batch_;
  bool appending_ = false;
  std::int32_t entry_counter_ = 0, entry_start_ = 0;
  std::string qm_batch_ = "000000", qm_entry_ = "00000";
  std::int16_t gl_options12_ = 0;
  // The QM G/L entry being transferred and its journal header's numbers.
  std::int32_t entry_sequence_ = 0, entry_number_ = 0, entry_posting_ = 0;
  std::string entry_bank_, entry_desc_, entry_type_;
  Date entry_date_{};
  std::string gl_entry_;
  // Consolidation.
  std::int32_t consolidated_ = 0;
  std::string group_bank_, group_year_, group_period_, group_type_, account_;
  Date group_date_{}, today_{};
  std::int32_t group_sequence_ = 0;
  Decimal debit_, credit_, debit_qty_, credit_qty_;
  int debit_lines_ = 0, credit_lines_ = 0;
  bool entry_saved_ = false;
  std::int16_t functional_decimals_ = 2;
  bool batch_refused_ = false;
};

}  // namespace qm::glentries
