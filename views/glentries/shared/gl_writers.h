// The writers of the QM G/L entries during posting: the control row of the
// run's posting sequence (QMGLCO), an entry row per posted entry (QMGLEN)
// and its lines (QMGLDT): a line per batch detail with its tax lines, the
// bank line and, when the entry does not balance in the functional
// currency, a rounding line.
//
// The entry posting reads the batch entry, its details, its payee and its
// bank and hands the values here (GLEntry, GLDetail, GLBank); the writers
// read and write only the three G/L entry views it composed (control ->
// entries -> lines), the bank's currency row (BK0002) and the G/L accounts
// (GL0001). Everything runs inside the posting run's database transaction:
// a failed writer leaves its rows to the run's rollback.
//
// Order, per run: GLControlStart at the first entry; per entry
// GLTransHdrInit, GLTransDtlAdd for each detail, GLTransDtlBnkAdd and
// GLTransHdrAdd; GLTransCtlUpdate at the end, or GLTransCtlCount when the
// run ends without it. With POSTTYPE 2 (cheque printing) every writer does
// nothing and answers 0.
//
// From GLControlStart on, the entry view holds the control row's count
// (its instance mode QMGLEN::kModeCountHeld) instead of updating the row at
// each entry; GLTransCtlCount (the entry view's Post) writes it, so the row
// is inserted once and updated once per run.
//
// Failures: each failing view call writes its diagnostic through the
// report (routine, " - ", action and table) and the writer answers the
// view's status; the detail, bank and rounding writers also set
// `run_failed`.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/view_record.h"
#include "gl_values.h"
#include "host/runtime/subview_calls.h"

namespace qm::glentries {

// Where the writers report: messages by number with one text argument,
// and the posting diagnostics.
class GLReport {
 public:
  virtual ~GLReport() = default;
  virtual void Error(std::int32_t number, std::string_view arg = {}) = 0;
  virtual void Message(std::int32_t number, std::string_view arg = {}) = 0;
  virtual void Diagnostic(std::string_view what) = 0;
};

// One rate block of an entry (BK2GL, BT2GL: functional currency, rate
// type, source currency, date, rate, spread, operation, date matching).
struct GLRateBlock {
  std::string home_currency, rate_type, source_currency;
  Date date{};
  Decimal rate = Decimal::FromInt(1), spread;
  std::int16_t operation = 1, date_matching = 1;
};

// The bank's choices and accounts (QMBANK), and what Bank Services says
// of it.
struct GLBank {
  std::string code;        // 12
  std::string account;     // ACCTID, 45
  std::string account_description;
  std::string gl_source;   // GLSOURCE, 2
  std::int16_t decimals = 2;  // BANKNODEC
  bool clearing = false;      // SWCLRACCT
  // The text choices 0 to 5: bank and rounding lines, then detail lines.
  std::int16_t send_ref = 0, send_desc = 1, send_comment = 3;
  std::int16_t send_ref_detail = 0, send_desc_detail = 1, send_comment_detail = 3;
};

// A batch entry as posting reads it (QMBTHD), with its batch and payee.
struct GLEntry {
  std::string batch_id;  // 6 digits
  std::string entry_no;  // 5 digits
  std::int16_t entry_type = 0;  // 0 plain, 1 A/P, 2 A/R
  std::string reference, description;  // 12, 60
  Date date{};
  std::string fiscal_year, period;  // 4, 2
  Decimal total, functional, bank_amount;  // TOTAMOUNT, FUNCAMOUNT, BANKAMOUNT
  GLRateBlock bank_rates, entry_rates;     // BK2GL, BT2GL
  std::int16_t batch_decimals = 2;         // BTCHNODEC
  std::int16_t class_type = 0;             // CLASSTYPE
  std::array<std::string, 5> recoverable_accounts, expensed_accounts;  // ACCTREC1.., ACCTEXP1..
  std::int32_t details = 1;                // NODETAILS
  // The batch: its source (QMBCTL.ENTRYTYPE) and ledger.
  std::int16_t batch_source = 0;
  std::string source_ledger;
  // The payee row (QMBTMS), when the entry has one.
  bool payee = false;
  std::string payee_name, payee_code;
};

// A batch detail as posting reads it (QMBTDT).
struct GLDetail {
  std::string detail_no;  // 10
  std::string account, account_description;  // ACCTID, ACCTDESC
  std::string description, comments, receipt_description;  // TEXTDESC, COMMENTS, RCPTDESC
  bool allocates = false;        // SWALLOCATE
  bool sub_details = false;      // it has applied documents
  bool first = true;             // the entry's first detail
  std::int16_t allocation_mode = 0;  // ALLOCMODE (3: apply document)
  std::int16_t manual_tax = 0;       // SWMANLTX (2: tax lines only)
  bool quantities = false;           // quantities are kept for its account
  Decimal quantity;
  Decimal gl_amount, gl_tax_included;      // GLAMOUNT, GLAMTINCTX
  Decimal bank_amount, bank_tax_included;  // BKAMOUNT, BKAMTINCTX
  Decimal amount, tax_included;            // DTLAMOUNT, TCAMTINCTX
  Decimal tax_excluded;                    // TXEXCLTC
  // Per authority 1 to 5: recoverable, expensed and allocated tax in the
  // functional currency (HC) and in the entry's (TC).
  std::array<Decimal, 5> recoverable_hc, recoverable_tc, expensed_hc, expensed_tc,
      allocated_hc, allocated_tc;
};

// The views the writers use, opened and composed by the run.
struct GLWriterViews {
  QmViewHandle control{}, entries{}, lines{};  // QM0034, QM0036, QM0035 composed
  QmViewHandle bank_currencies{};              // BK0002
  QmViewHandle accounts{};                     // GL0001; empty: no descriptions
};

// GLTextCompose's inputs beyond the choice.
struct GLTextSource {
  const GLEntry* entry = nullptr;
  const GLDetail* detail = nullptr;  // null: no detail text, comments or number
  std::string_view bank_code;
  std::int32_t sequence = 0;
};

// A text chosen by `choice` (0 reference, 2 payee name, 3 payee code, 4
// comments, 5 by ledger; others the description), cut to `length`.
std::string GLTextCompose(std::int16_t choice, bool entry_description, int length,
                          std::string_view ledger, const GLTextSource& source);

// The run state of the writers: one per posting run.
struct GLEntryWriter {
  GLWriterViews views;
  // The fields of the views, read once per view.
  framework::FieldTables tables;
  GLReport* report = nullptr;
  std::int32_t sequence = 0;     // the run's posting sequence
  std::int16_t post_type = 0;    // 2: cheque printing, nothing is written
  bool reversal_run = false;     // a reversal run or a reversal batch
  std::string company_id;        // 6
  std::string functional_currency;
  std::int16_t functional_decimals = -1;  // -1: the host has none (4 is used)
  // Set by the run at its start; GLControlStart clears it.
  bool control_pending = true;
  bool run_failed = false;
  // Bank Services' multicurrency switch of the batch's bank (BK0001
  // field 17), set when a batch starts: only then are the entry's debits
  // and credits added up, and a rounding line can follow.
  std::int16_t balancing = 0;
  // Per entry: the functional debits and credits (cleared by
  // GLTransHdrInit), the lines' functional amounts and their source amounts.
  Decimal debit, credit, line_sum, source_sum;
  // The entry's and the lines' values, each record's put in one request
  // (their lists keep their room from record to record).
  framework::RecordFill entry_fill, line_fill;

  Status GLControlStart();
  Status GLTransCtlAdd();
  Status GLTransHdrInit(const GLEntry& entry, const GLBank& bank);
  Status GLTransDtlAdd(const GLEntry& entry, const GLDetail& detail, const GLBank& bank);
  Status GLTransDtlBnkAdd(const GLEntry& entry, const GLDetail& last, const GLBank& bank);
  Status GLTransHdrAdd(const GLEntry& entry, const GLDetail& last, const GLBank& bank);
  Status GLTransDtlRoundingAdd(const GLEntry& entry, const GLDetail& last, const GLBank& bank,
                               const Decimal& net);
  Status GLTransCtlUpdate();
  // The count the entries held written into the control row, and the hold
  // ended; GLTransCtlUpdate runs it first.
  Status GLTransCtlCount();
  void GLDebitCreditAdd(const Decimal& amount);

 private:
  Status LineSetup(const GLEntry& entry, const GLDetail& detail, const GLBank& bank);
  Status Fail(Status s, std::string_view what, bool run = true);
  bool Skipped() const { return post_type == 2; }
};

}  // namespace qm::glentries
