// QM0018 transaction header: the field checks of a reconciliation edit and
// the commands that change a transaction's reconciliation status.
//
// A change (PROCESSCMD 1 and a put of RECONCILED or RECONAMNT) is one host
// transaction: the audit row, the transaction row and the bank balances are
// committed together or not at all. Commands 2, 5 and 6 write an audit row.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "QMBANK/layout.h"
#include "QMMCHQ/layout.h"
#include "QMRIMP/layout.h"
#include "QMTRAU/layout.h"
#include "QMTRZQ/layout.h"
#include "framework/view_record.h"
#include "framework/message_posting.h"
#include "framework/meters.h"
#include "host/db/store_status.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "framework/view_state.h"
#include "host/core/bytes.h"
#include "host/core/date_time.h"
#include "host/services/security.h"
#include "host/services/session.h"
#include "modules/cs_layout.h"
#include "views/transactions/shared/record_view.h"
#include "framework/slots.h"
#include "transaction_header.h"

namespace qm::transactions::QMTRHD {

using namespace framework;
using host::core::Int128;
namespace audit = transactions::QMTRAU;
namespace mchq = transactions::QMMCHQ;

HeaderState& StateOf(Instance& in) { return ViewStateOf<HeaderState>(in); }

namespace {

// The bank view's fields this view reads and writes.
namespace bank {
namespace layout = qm::setup::QMBANK;
inline constexpr std::int32_t kBankCode = layout::BANKCODE, kBalOpening = layout::BALOPENING,
                              kBalCurrent = layout::BALCURRENT, kBalBank = layout::BALBANK,
                              kBalRunOpen = layout::BALRUNOPEN, kBalRunCurr = layout::BALRUNCURR,
                              kBalRunBank = layout::BALRUNBANK, kDatePdStrt = layout::DATEPDSTRT,
                              kDatePdEnd = layout::DATEPDEND, kPlinPrev = layout::PLINPREV;
}
// The query view's fields (CS0120).
namespace query {
namespace layout = ::host::modules::CS0120;
inline constexpr std::int32_t kQueryId = layout::QUERYID, kParam1 = layout::PARAM1,
                              kNum1 = layout::NUM1;
}
constexpr int kQuerySlot = 16;

constexpr std::int32_t kNotPosted = 36002;
constexpr std::int32_t kChangeFailed = 36003;
constexpr std::int32_t kChangedMeanwhile = 36019;
constexpr std::int32_t kBankMissing = 37320;
constexpr std::int32_t kNotAllowed = 38532;
constexpr std::int16_t kSystemWriter = kModeSystemWriter;
constexpr int kAmountSize = 10;

bool HasRight(const Instance& in, std::string_view resource) {
  const host::services::Session* s = SessionOf(in);
  bool granted = false;
  return s != nullptr && host::services::HasRight(*s, resource, &granted) == 0 && granted;
}

Int128 Amount(const std::uint8_t* p) {
  Int128 v = 0;
  host::core::PackedReadUnscaled(p, kAmountSize, &v);
  return v;
}
Int128 FieldAmount(Instance& in, std::int32_t field) { return Amount(in.FieldPtr(field)); }
void SetAmount(Instance& in, std::int32_t field, Int128 v) {
  host::core::PackedWriteUnscaled(v, kAmountSize, in.FieldPtr(field));
}

// A row not yet posted (a printed cheque): status 4 or POSTSEQ -1.
bool NotPosted(Instance& in) {
  return FieldInt16(in, RECONCILED) == kPartiallyPosted || FieldInt32(in, POSTSEQ) == -1;
}

int Refused(Instance& in, std::int32_t message = 0) {
  if (message != 0) ErrPost(in, message);
  PendingOf(in) = Merge(PendingOf(in), vs::kInvalidValue);
  return 0;
}

// Another view's amount field, by number.
Status GetAmount(QmViewHandle v, std::int32_t field, Int128* out) {
  std::uint8_t buffer[kAmountSize];
  const Status s = ::SvGet(v, field, buffer, kAmountSize);
  if (!IsError(s)) *out = Amount(buffer);
  return s;
}
// A balance the field cannot hold is refused, never written cut.
Status PutAmount(QmViewHandle v, std::int32_t field, Int128 value) {
  std::uint8_t buffer[kAmountSize];
  if (host::core::PackedWriteUnscaled(value, kAmountSize, buffer) != 0) return vs::kInvalidValue;
  return ::SvPut(v, field, buffer, kAmountSize, 0);
}
Status PutField(QmViewHandle v, Instance& in, std::int32_t field) {
  return ::SvPut(v, field, in.FieldPtr(field), FieldOf(in.def(), field).size, 0);
}
Status PutMode(QmViewHandle v, std::int16_t mode) {
  return ::SvPut(v, kFieldMode, &mode, sizeof mode, 0);
}

// The stand-alone slot's view, opened on first use; an empty handle when it
// cannot be (or no library serves it yet).
QmViewHandle SlotView(Instance& in, int slot) {
  QmViewHandle v{0, 0};
  return framework::SlotView(in, slot, &v) ? v : QmViewHandle{0, 0};
}

// The stored row through the second instance, in mode 10: read by key.
Status ReadStoredRow(Instance& in, QmViewHandle* out) {
  const QmViewHandle v = SlotView(in, kSecondHeaderSlot);
  if (v.instance == 0) return vs::kSubviewLoad;
  *out = v;
  Status s = PutMode(v, kSystemWriter);
  for (std::int32_t f : {BANKCODE, REFERENCE, UNIQUIFIER})
    if (!IsError(s)) s = PutField(v, in, f);
  if (!IsError(s)) s = ::SvRead(v);
  return s;
}

// Whether another session changed the transaction's reconciliation since
// this instance read it: every change writes an audit row and moves the
// stored NEXTAUDCNT on. The second of two users is told so (30031) rather
// than meeting the first one's audit row as a duplicate key. A transaction
// that is not stored (never was, or was cleared meanwhile) cannot be
// changed: 36003 says which one.
Status UnchangedSinceRead(Instance& in) {
  // Read in this write hold and not written since: the row as read is the
  // stored one, and its counter answers without reading it again.
  if (const std::uint8_t* stored = StoredRecordAsRead(in);
      stored != nullptr && in.def().fields[NEXTAUDCNT].block == 0) {
    std::int32_t counter = 0;
    std::memcpy(&counter, stored + FieldOf(in.def(), NEXTAUDCNT).offset, sizeof counter);
    if (counter == FieldInt32(in, NEXTAUDCNT)) return 0;
  }
  QmViewHandle row{0, 0};
  std::int32_t stored = 0;
  Status s = ReadStoredRow(in, &row);
  if (IsError(s)) {
    if (row.instance != 0) PutMode(row, 0);
    ErrPost(in, kChangeFailed,
            MessageArg::Text("Transaction " + FieldText(in, REFERENCE) + " of bank " +
                             FieldText(in, BANKCODE) + " was not found."));
    return s;
  }
  s = ::SvGet(row, NEXTAUDCNT, &stored, sizeof stored);
  PutMode(row, 0);
  if (IsError(s) || stored == FieldInt32(in, NEXTAUDCNT)) return s;
  ErrPost(in, kChangedMeanwhile, MessageArg::Text(FieldText(in, REFERENCE)),
          MessageArg::Text(FieldText(in, BANKCODE)));
  return host::db::kRecordChanged;
}

// Writes the next audit row of the record: the status before the edit (5
// for a clearing in Bank Services), who changed it and when. On success
// NEXTAUDCNT holds the row's counter.
Status WriteAuditRow(Instance& in, std::int16_t command) {
  const QmViewHandle v = SlotView(in, kAuditSlot);
  if (v.instance == 0) return vs::kSubviewLoad;
  if (const Status u = UnchangedSinceRead(in); IsError(u)) return u;
  const std::int32_t counter = FieldInt32(in, NEXTAUDCNT) + 1;
  const std::int16_t status = command == kCmdClearedInBankServices ? kClearedInBankServices
                                                                    : StateOf(in).status_before;
  const char* source = command == kCmdAuditMatching           ? "ZQ"
                       : command == kCmdClearedInBankServices ? "BK"
                                                              : "QM";
  std::uint8_t date[5] = {};
  if (host::services::Session* s = SessionOf(in)) host::core::DateWrite(s->date(), date);
  const host::services::Session* session = SessionOf(in);
  const std::string user = session != nullptr ? session->user_id() : std::string();
  const ViewRecord row = SubviewRecord(in, kAuditSlot);
  Status s = ::SvInit(v);
  if (!IsError(s)) s = PutField(v, in, BANKCODE);
  if (!IsError(s)) s = ::SvPut(v, audit::UNIQUIFIER, in.FieldPtr(UNIQUIFIER), 4, 0);
  if (!IsError(s)) s = ::SvPut(v, audit::COUNTER, &counter, sizeof counter, 0);
  if (!IsError(s)) s = ::SvPut(v, audit::RECONCILED, &status, sizeof status, 0);
  if (!IsError(s)) s = row.PutText(audit::RECSRCEAPP, source);
  if (!IsError(s)) s = row.PutText(audit::USERTREDIT, user);
  if (!IsError(s)) s = ::SvPut(v, audit::DATEEDIT, date, sizeof date, 0);
  if (!IsError(s)) s = ::SvInsert(v);
  if (IsError(s)) {
    TraceLine(in, command == kCmdClearedInBankServices
                      ? "Failed to insert record into QMTRAU: Cleared in Bank Services."
                      : "Failed to insert record into QMTRAU");
    return s;
  }
  SetFieldInt32(in, NEXTAUDCNT, counter);
  return 0;
}

// Ends a failed change: back out of the transaction, report.
Status Fail(Instance& in, Status s, std::int32_t message, std::string_view what = {}) {
  TransactionRollback(in);
  if (message != 0) ErrPost(in, message, MessageArg::Text(what));
  return IsError(s) ? s : vs::kGeneral;
}

// The link fields of a row linked to statement matching, cleared when it
// is set back to unreconciled.
constexpr std::int32_t kLinkFields[] = {SWPLIN,     SWUSED,   SWFROMPLIN, SWLOCKED,
                                        ZQUNIQORIG, PLINREF,  RECONDESC,  PLINRFORIG,
                                        PLINUNIQ,   ZQMTONEBAL, ZQIMPSTAT, SWZQSTATUS};

void ClearLinkFields(Instance& in) {
  for (std::int32_t f : kLinkFields) {
    const FieldRecord& r = FieldOf(in.def(), f);
    if (r.type == host::core::FieldType::kText)
      std::memset(in.FieldPtr(f), ' ', r.size);
    else if (r.type == host::core::FieldType::kDecimal)
      SetAmount(in, f, 0);
    else
      std::memset(in.FieldPtr(f), 0, r.size);
  }
}

// The imported statement lines (QM0042) and the transaction links (QM0057)
// a row linked to statement matching leaves behind: their fields, and the
// slots they open in.
namespace line {
namespace layout = qm::matching::QMRIMP;
inline constexpr std::int32_t kBankCode = layout::BANKCODE, kCounter = layout::COUNTER,
                              kUniquifier = layout::UNIQUIFIER, kImpStatus = layout::IMPSTATUS,
                              kSwForBatch = layout::SWFORBATCH, kSwBtchPost = layout::SWBTCHPOST,
                              kSwPostToQm = layout::SWPOSTTOQM;
}
namespace link {
namespace layout = qm::matching::QMTRZQ;
inline constexpr std::int32_t kBankCode = layout::BANKCODE, kUniquifier = layout::UNIQUIFIER,
                              kCounter = layout::COUNTER, kAmount = layout::AMOUNT,
                              kBankAmount = layout::BANKAMOUNT;
}
constexpr int kLinkSlot = 13, kImportedSlot = 14;
// ZQIMPSTAT of a row matched by statement matching.
constexpr std::int16_t kPostedLinked = 6, kManyToMany = 7;
constexpr std::int32_t kLinePosted = 36009;

// A browse of `view` over the rows of this row's bank whose integer field
// equals `value`.
Status BrowseByNumber(QmViewHandle view, Instance& in, std::string_view field,
                      std::int32_t value) {
  const std::string filter = "BANKCODE = " + host::db::FilterQuote(FieldText(in, BANKCODE)) +
                             " AND " + std::string(field) + " = " + std::to_string(value);
  return ::SvBrowse(view, filter.c_str(), 1);
}
bool EndOfRows(Status s) { return s == vs::kEndOfFetch || s == host::status::kNoMoreRecords; }
std::int16_t GetInt16(QmViewHandle v, std::int32_t field) {
  std::int16_t value = 0;
  return IsError(::SvGet(v, field, &value, sizeof value)) ? 0 : value;
}
std::int32_t GetInt32(QmViewHandle v, std::int32_t field) {
  std::int32_t value = 0;
  return IsError(::SvGet(v, field, &value, sizeof value)) ? 0 : value;
}

// Whether the imported line this row was posted from (COUNTER = PLINUNIQ)
// is still there. A bank without the imported-lines view has none.
Status PostedLineExists(Instance& in, bool* exists) {
  *exists = false;
  const QmViewHandle lines = SlotView(in, kImportedSlot);
  if (lines.instance == 0) return 0;
  Status s = BrowseByNumber(lines, in, "COUNTER", FieldInt32(in, PLINUNIQ));
  if (!IsError(s)) s = ::SvFetch(lines);
  if (EndOfRows(s)) return 0;
  if (IsError(s)) return s;
  *exists = true;
  return 0;
}

// Releases the imported line(s) of a row set back to unreconciled: a line
// the reconciliation was to post (SWPOSTTOQM 1) is taken off its batch and
// post. `posted` tells whether such a line was found or the line read had a
// match status above 0; then the row keeps its link fields.
Status ReleaseImportedLines(Instance& in, bool* posted) {
  *posted = false;
  const std::int16_t imp_status = FieldInt16(in, ZQIMPSTAT);
  if (imp_status == kPostedLinked) return 0;
  const QmViewHandle lines = SlotView(in, kImportedSlot);
  if (lines.instance == 0) return 0;
  Status s = imp_status == kManyToMany
                 ? BrowseByNumber(lines, in, "UNIQUIFIER", FieldInt32(in, UNIQUIFIER))
                 : BrowseByNumber(lines, in, "COUNTER", FieldInt32(in, PLINUNIQ));
  while (!IsError(s) && (s = ::SvFetch(lines)) == 0) {
    if (GetInt16(lines, line::kImpStatus) > 0) *posted = true;
    if (GetInt16(lines, line::kSwPostToQm) == 1) {
      *posted = true;
      const std::int16_t zero = 0;
      for (std::int32_t f : {line::kSwForBatch, line::kSwPostToQm, line::kSwBtchPost})
        if (!IsError(s)) s = ::SvPut(lines, f, &zero, sizeof zero, 0);
      if (!IsError(s)) s = ::SvUpdate(lines);
      if (IsError(s)) {
        TraceLine(in, "Failed to update QMRIMP");
        return s;
      }
    }
    if (imp_status != kManyToMany) break;  // the one line of COUNTER = PLINUNIQ
  }
  return EndOfRows(s) ? 0 : s;
}

// Removes the row's links to statement lines: every link of the row for a
// many-to-many match; for a posted-and-linked row, this row's share of each
// link of its original line (a link left without an amount goes); else the
// link of its original line.
Status RemoveLinks(Instance& in) {
  const QmViewHandle links = SlotView(in, kLinkSlot);
  if (links.instance == 0) return 0;
  const std::int16_t imp_status = FieldInt16(in, ZQIMPSTAT);
  const std::int32_t uniquifier = FieldInt32(in, UNIQUIFIER);
  // The links of one statement line are read by key 1 (bank, counter).
  Status s = ::SvOrder(links, imp_status == kManyToMany ? 0 : 1);
  if (!IsError(s))
    s = imp_status == kManyToMany
            ? BrowseByNumber(links, in, "UNIQUIFIER", uniquifier)
            : BrowseByNumber(links, in, "COUNTER", FieldInt32(in, ZQUNIQORIG));
  while (!IsError(s) && (s = ::SvFetch(links)) == 0) {
    if (imp_status != kPostedLinked) {
      s = ::SvDelete(links);
      if (IsError(s)) TraceLine(in, "Failed to delete QMTRZQ");
      if (IsError(s) || imp_status != kManyToMany) break;
      continue;
    }
    Int128 amount = 0, bank_amount = 0;
    s = GetAmount(links, link::kAmount, &amount);
    if (!IsError(s)) s = GetAmount(links, link::kBankAmount, &bank_amount);
    if (!IsError(s) && GetInt32(links, link::kUniquifier) == uniquifier)
      s = PutAmount(links, link::kBankAmount, -bank_amount);
    amount -= FieldAmount(in, BANKAMOUNT);
    if (!IsError(s)) s = amount == 0 ? ::SvDelete(links) : PutAmount(links, link::kAmount, amount);
    if (!IsError(s) && amount != 0) s = ::SvUpdate(links);
    if (IsError(s)) TraceLine(in, "Failed to delete/update QMTRZQ");
  }
  ::SvOrder(links, 0);
  return EndOfRows(s) ? 0 : s;
}

// The reconciliation change (PROCESSCMD 1); `amount_put` after a put of
// RECONAMNT, else after one of RECONCILED.
Status Reconcile(Instance& in, bool amount_put) {
  HeaderState& st = StateOf(in);
  // The record shows the outcome; a failure puts it back as it was put.
  const std::vector<std::uint8_t> shown = RecordImageOf(in);
  const auto fail = [&](Status failed, std::int32_t message = kChangeFailed) {
    RecordImageOf(in) = shown;
    return Fail(in, failed, message);
  };
  // A row posted from a statement line that is still waiting in the
  // reconciliation cannot be set back here.
  const bool to_unreconciled = amount_put ? FieldAmount(in, RECONAMNT) == 0
                                          : FieldInt16(in, RECONCILED) == kUnreconciled;
  if (to_unreconciled && FieldInt16(in, ZQIMPSTAT) == kPostedLinked) {
    bool exists = false;
    if (IsError(PostedLineExists(in, &exists)) || exists) {
      RecordImageOf(in) = shown;
      ErrPost(in, kLinePosted);
      return vs::kGeneral;
    }
  }
  // The bank, read before anything is written.
  const QmViewHandle bank = SlotView(in, kBankSlot);
  Status s = bank.instance != 0 ? PutField(bank, in, BANKCODE) : vs::kSubviewLoad;
  if (!IsError(s)) s = ::SvRead(bank);
  if (IsError(s)) {
    ErrPost(in, kBankMissing, MessageArg::Text(FieldText(in, BANKCODE)));
    return vs::kGeneral;
  }
  if (IsError(TransactionBegin(in))) {
    TraceLine(in, "Failed Bank Update - Transaction Begin");
    ErrPost(in, kChangeFailed, MessageArg::Text("Transaction begin"));
    return vs::kGeneral;
  }
  Int128 run_bank = 0, bal_bank = 0, plin_prev = 0;
  s = GetAmount(bank, bank::kBalRunBank, &run_bank);
  if (!IsError(s)) s = GetAmount(bank, bank::kBalBank, &bal_bank);
  if (!IsError(s)) s = GetAmount(bank, bank::kPlinPrev, &plin_prev);
  if (IsError(s)) return fail(s);
  s = WriteAuditRow(in, kCmdReconcile);
  if (IsError(s)) return fail(s, 0);

  std::int16_t status = FieldInt16(in, RECONCILED);
  const Int128 bank_amount = FieldAmount(in, BANKAMOUNT);
  Int128 amount = FieldAmount(in, RECONAMNT);
  Int128 old_amount = amount;
  if (amount_put) {
    status = amount == 0 ? kUnreconciled : amount == bank_amount ? kReconciled : kReconciledInError;
    old_amount = st.amount_before;
  }
  if (status != kUnreconciled && status != kReconciled && status != kReconciledInError)
    return fail(vs::kGeneral, 0);
  run_bank -= old_amount;
  bal_bank -= old_amount;
  if (status == kUnreconciled) amount = 0;
  if (status == kReconciled) amount = bank_amount;
  if (status != kUnreconciled) {
    run_bank += amount;
    bal_bank += amount;
    FillSessionDate(in, DATERECON);
  }
  const bool linked = FieldInt16(in, SWPLIN) != 0 || FieldInt16(in, SWPLINORIG) != 0;
  const bool release = status == kUnreconciled && linked;
  bool line_posted = false;
  if (release) {
    // The imported line goes back to the reconciliation, its amount to the
    // bank's lines still to match, and the links go.
    s = ReleaseImportedLines(in, &line_posted);
    if (IsError(s)) return fail(s);
    plin_prev -= old_amount;
    s = RemoveLinks(in);
    if (IsError(s)) return fail(s);
  }
  const bool clear_links = release && !line_posted;

  SetFieldInt16(in, PROCESSCMD, 0);
  SetFieldInt16(in, RECONCILED, status);
  SetAmount(in, RECONAMNT, amount);
  if (clear_links) ClearLinkFields(in);
  // The row is written by this instance, so that another session's change
  // since the read is refused (30031) rather than overwritten, and so that
  // the caller's own Update afterwards starts from this write.
  st.audit_in_progress = true;
  s = WriteRow(in);
  st.audit_in_progress = false;
  if (IsError(s)) return fail(s);

  s = PutMode(bank, kSystemWriter);
  if (!IsError(s)) s = PutAmount(bank, bank::kBalRunBank, run_bank);
  if (!IsError(s)) s = PutAmount(bank, bank::kBalBank, bal_bank);
  if (!IsError(s) && release) s = PutAmount(bank, bank::kPlinPrev, plin_prev);
  if (!IsError(s)) s = ::SvUpdate(bank);
  if (!IsError(s)) s = ::SvPost(bank);
  PutMode(bank, 0);
  if (IsError(s)) {
    TraceLine(in, "Update of Bank Accounts balances failed.");
    return fail(s);
  }
  if (IsError(TransactionCommit(in))) {
    RecordImageOf(in) = shown;
    ErrPost(in, kChangeFailed, MessageArg::Text("Transaction Commit"));
    return vs::kGeneral;
  }
  st.status_before = status;
  st.amount_before = amount;
  return 0;
}

// A date field as the query view takes it: "YYYYMMDD", blank for none.
std::string DateText(Instance& in, std::int32_t field) {
  host::core::Date d;
  if (host::core::DateRead(in.FieldPtr(field), &d) != 0 || d.ymd == 0) return "";
  return std::to_string(d.ymd);
}

// Runs the query view's named query with its parameters (bound by the
// query view, never pasted into SQL) and reads the first row's numbers.
Status QuerySums(Instance& in, std::string_view name, std::span<const std::string> params,
                 std::span<Int128> sums) {
  const QmViewHandle q = SlotView(in, kQuerySlot);
  if (q.instance == 0) {
    TraceLine(in, "Error opening CSQRY");
    return vs::kSubviewLoad;
  }
  auto put_text = [](QmViewHandle v, std::int32_t field, std::string_view text, int size) {
    std::string padded(text);
    padded.resize(size, ' ');
    return ::SvPut(v, field, padded.data(), size, 0);
  };
  Status s = put_text(q, query::kQueryId, name, 12);
  for (std::size_t i = 0; i < params.size() && !IsError(s); ++i)
    s = put_text(q, query::kParam1 + static_cast<std::int32_t>(i), params[i], 60);
  if (!IsError(s)) s = ::SvProcess(q);
  if (!IsError(s)) s = ::SvFetch(q);
  for (std::size_t i = 0; i < sums.size() && !IsError(s); ++i)
    s = GetAmount(q, query::kNum1 + static_cast<std::int32_t>(i), &sums[i]);
  return s;
}

// WKBALTYPE 1 and 2: the bank's rows dated before WKDATEFROM (1) or up to
// and including it (2), further limited to the periods and years of the
// work fields when WKPDFROM is not blank, summed into WKAMTBF.
Status BroughtForward(Instance& in) {
  const bool inclusive = FieldInt16(in, WKBALTYPE) == 2;
  std::vector<std::string> params = {FieldText(in, WKBANKCODE), DateText(in, WKDATEFROM),
                                     inclusive ? "1" : "0"};
  const bool by_period = !FieldText(in, WKPDFROM).empty();
  if (by_period)
    for (std::int32_t f : {WKPDFROM, WKPDTO, WKYRFROM, WKYRTO}) params.push_back(FieldText(in, f));
  Int128 sum = 0;
  const Status s = QuerySums(in, by_period ? "QMTRBFPD" : "QMTRBF", params, {&sum, 1});
  if (!IsError(s)) SetAmount(in, WKAMTBF, sum);
  return s;
}

// Range balances (PROCESSCMD 3). WKBALTYPE 0: the three sums through the
// query view (the bank and the dates bound as parameters), then the bank's
// period and running balances in one transaction, for a session holding
// "QMBKZQDT"; 1 and 2: the sum brought forward alone.
Status RangeBalances(Instance& in) {
  if (in.InMode(kModeNoValidation) || in.InMode(kModeNoChecks)) return 0;
  for (std::int32_t f : {WKAMTBF, WKAMTCF, WKAMTBR}) SetAmount(in, f, 0);
  const QmViewHandle bank = SlotView(in, kBankSlot);
  Status s = bank.instance != 0 ? ::SvPut(bank, bank::kBankCode, in.FieldPtr(WKBANKCODE), 12, 0)
                                : vs::kSubviewLoad;
  if (!IsError(s)) s = ::SvRead(bank);
  if (IsError(s)) return vs::kSubviewLoad;
  const std::int16_t type = FieldInt16(in, WKBALTYPE);
  if (type == 1 || type == 2) return BroughtForward(in);
  if (type != 0) return 0;
  // Moving the bank's period rewrites its record: only for a user who may
  // change the reconciliation dates (types 1 and 2 only read).
  if (!StateOf(in).may_change_dates) {
    ErrPost(in, kNotAllowed, MessageArg::Text(FieldText(in, WKBANKCODE)));
    return vs::kGeneral;
  }
  const std::string params[] = {FieldText(in, WKBANKCODE), DateText(in, WKDATEFROM),
                                DateText(in, WKDATETO)};
  Int128 sums[3] = {};
  s = QuerySums(in, "QMTRRANGE", params, sums);
  if (IsError(s)) return s;
  SetAmount(in, WKAMTBF, sums[0]);
  SetAmount(in, WKAMTCF, sums[1]);
  SetAmount(in, WKAMTBR, sums[2]);

  Int128 opening = 0, current = 0, balance = 0;
  s = GetAmount(bank, bank::kBalOpening, &opening);
  if (!IsError(s)) s = GetAmount(bank, bank::kBalCurrent, &current);
  if (!IsError(s)) s = GetAmount(bank, bank::kBalBank, &balance);
  if (IsError(s)) return s;
  if (IsError(TransactionBegin(in))) {
    ErrPost(in, kChangeFailed, MessageArg::Text("Transaction begin"));
    return vs::kGeneral;
  }
  s = PutMode(bank, kSystemWriter);
  if (!IsError(s)) s = ::SvPut(bank, bank::kDatePdStrt, in.FieldPtr(WKDATEFROM), 5, 0);
  if (!IsError(s)) s = ::SvPut(bank, bank::kDatePdEnd, in.FieldPtr(WKDATETO), 5, 0);
  if (!IsError(s)) s = PutAmount(bank, bank::kBalRunOpen, opening + sums[0]);
  if (!IsError(s)) s = PutAmount(bank, bank::kBalRunCurr, current - sums[1]);
  if (!IsError(s)) s = PutAmount(bank, bank::kBalRunBank, balance - sums[2]);
  if (!IsError(s)) s = ::SvUpdate(bank);
  if (!IsError(s)) s = ::SvPost(bank);
  PutMode(bank, 0);
  if (IsError(s)) {
    TraceLine(in, "Update of Bank Accounts balances failed.");
    return Fail(in, s, kChangeFailed);
  }
  if (IsError(TransactionCommit(in))) {
    ErrPost(in, kChangeFailed, MessageArg::Text("Transaction Commit"));
    return vs::kGeneral;
  }
  return 0;
}

// ---- Missing cheques (PROCESSCMD 4) ----

constexpr int kMissingSlot = 11;
constexpr int kHistorySlot = 12;
constexpr std::int32_t kAskMissing = 36006, kNotAsked = 36007, kDeleting = 36004,
                       kReading = 36005, kRangeRefused = 36010;
// The most numbers one run writes as missing: a slip of the finger (a year
// for a cheque number) must not fill the table for hours. The range asked
// for may be as wide as the user likes (the screen proposes 1 to 999999):
// only the numbers below the highest one found are written.
constexpr std::int64_t kMaxMissingCheques = 100000;
constexpr int kReferenceSize = 12;

// The first (or last) run of digits of a reference as a number; false when
// it has none or one of more than 12 digits.
bool ChequeNumber(std::string_view text, bool last, std::int64_t* out) {
  std::size_t end = 0, begin = 0;
  bool found = false;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] < '0' || text[i] > '9') {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
    begin = i, end = j, found = true;
    if (!last) break;
    i = j;
  }
  if (!found || end - begin > static_cast<std::size_t>(kReferenceSize)) return false;
  *out = std::stoll(std::string(text.substr(begin, end - begin)));
  return true;
}

// The numbers the rows of `view` (transaction or history headers) carry
// between the two references of the bank, read in reference order; each
// row read is shown on the meter. 1000 when the user cancels there.
Status NumbersFound(Instance& in, QmViewHandle view, const std::string& bank,
                    const std::string& from, const std::string& to, std::string_view what,
                    std::set<std::int64_t>* found) {
  using host::db::FilterQuote;
  const std::string filter = "BANKCODE = " + FilterQuote(bank) + " AND REFERENCE >= " +
                             FilterQuote(from) + " AND REFERENCE <= " + FilterQuote(to);
  Status s = ::SvOrder(view, 0);
  if (!IsError(s)) s = ::SvBrowse(view, filter.c_str(), 1);
  while (!IsError(s) && (s = ::SvFetch(view)) == 0) {
    char reference[kReferenceSize];
    s = ::SvGet(view, REFERENCE, reference, kReferenceSize);
    if (IsError(s)) break;
    const std::string text = host::core::TextGet(reinterpret_cast<std::uint8_t*>(reference),
                                                 kReferenceSize);
    if (MeterText(in, kReading, std::string(what) + text) == 1) return vs::kGeneral;
    std::int64_t n = 0;
    if (ChequeNumber(text, false, &n)) found->insert(n);
  }
  return s == vs::kEndOfFetch || s == host::status::kNoMoreRecords ? 0 : s;
}

// Fills the missing-cheque view with the numbers from REFERENCE's first
// number to WKREFTO's last that no transaction (and, with WKSWHIST, no
// history header) carries, below the highest number found. The user
// confirms first (36006; No: 36007); the view is emptied, then filled, in
// one transaction.
Status MissingCheques(Instance& in) {
  const std::string bank = FieldText(in, BANKCODE);
  const std::string from = FieldText(in, REFERENCE), to = FieldText(in, WKREFTO);
  std::int64_t first = 0, last = 0;
  if (!ChequeNumber(from, false, &first) || !ChequeNumber(to, true, &last)) {
    ErrPost(in, kRangeRefused, MessageArg::Text(from), MessageArg::Text(to));
    return vs::kGeneral;
  }
  host::services::Session* session = SessionOf(in);
  std::string question;
  if (session != nullptr) session->AppString("QM", kAskMissing, &question);
  if (session == nullptr || !session->Ask(kAskMissing, question)) {
    ErrPost(in, kNotAsked);
    return vs::kGeneral;
  }
  const QmViewHandle missing = SlotView(in, kMissingSlot);
  const QmViewHandle rows = SlotView(in, kSecondHeaderSlot);
  const bool history = FieldInt16(in, WKSWHIST) != 0;
  const QmViewHandle old_rows = history ? SlotView(in, kHistorySlot) : QmViewHandle{0, 0};
  if (missing.instance == 0 || rows.instance == 0 || (history && old_rows.instance == 0))
    return vs::kSubviewLoad;
  const bool meter = MeterOpen(in, kAskMissing) != 0;
  const auto end = [&](Status s) {
    if (IsError(s)) TransactionRollback(in);
    if (meter) MeterClose(in);
    return s;
  };
  if (IsError(TransactionBegin(in))) {
    if (meter) MeterClose(in);
    return vs::kGeneral;
  }
  Status s = ::SvBrowse(missing, "", 1);
  while (!IsError(s) && (s = ::SvFetch(missing)) == 0) {
    if (MeterText(in, kDeleting, ViewRecord(missing).Text(mchq::REFERENCE)) == 1)
      return end(vs::kGeneral);
    s = ::SvDelete(missing);
  }
  if (s != vs::kEndOfFetch && s != host::status::kNoMoreRecords)
    return end(IsError(s) ? s : vs::kGeneral);
  std::set<std::int64_t> found;
  s = PutMode(rows, 0);
  if (!IsError(s)) s = NumbersFound(in, rows, bank, from, to, "Transaction Header: ", &found);
  if (!IsError(s) && history)
    s = NumbersFound(in, old_rows, bank, from, to, "History Header: ", &found);
  if (IsError(s)) return end(s);
  // Gaps below the highest number found: a number above it is not missing,
  // it is not written yet.
  const std::int64_t highest = found.empty() ? first - 1 : std::min(*found.rbegin(), last);
  if (highest >= first &&
      highest - first + 1 -
              static_cast<std::int64_t>(std::distance(found.lower_bound(first),
                                                      found.upper_bound(highest))) >
          kMaxMissingCheques) {
    // Refused whole: the emptied table comes back as it was.
    end(vs::kGeneral);
    ErrPost(in, kRangeRefused, MessageArg::Text(from), MessageArg::Text(to));
    return vs::kGeneral;
  }
  for (std::int64_t n = first; n <= highest && !IsError(s); ++n) {
    if (found.count(n) != 0) continue;
    char number[kReferenceSize + 1];
    std::snprintf(number, sizeof number, "%12lld", static_cast<long long>(n));
    s = ::SvInit(missing);
    if (!IsError(s)) s = ::SvPut(missing, mchq::BANKCODE, in.FieldPtr(BANKCODE), kReferenceSize, 0);
    if (!IsError(s)) s = ::SvPut(missing, mchq::REFERENCE, number, kReferenceSize, 0);
    if (!IsError(s)) s = ::SvInsert(missing);
  }
  if (IsError(s)) return end(s);
  return end(IsError(TransactionCommit(in)) ? vs::kGeneral : 0);
}

}  // namespace

Status Process(Instance& in) {
  switch (FieldInt16(in, PROCESSCMD)) {
    case kCmdBalances: return RangeBalances(in);
    case kCmdMissingCheques: return MissingCheques(in);
    default: return 0;
  }
}

Status OpenRights(Instance& in) {
  HeaderState& st = StateOf(in);
  st.may_reconcile = HasRight(in, "QMRECON");
  st.may_reverse = HasRight(in, "QMREV");
  st.may_lock = HasRight(in, "QMLOCKR");
  st.may_unlock = HasRight(in, "QMUNLKR");
  st.may_change_dates = HasRight(in, "QMBKZQDT");
  return 0;
}

// Each direction has its own right, whoever puts the field: a screen's menu
// and a script alike. The view's own writes (posting's lock on reconcile,
// the bank view's range command after its own rights test) put without
// verification or in the system writer's mode.
int ValidLocked(Instance& in, std::int32_t, const std::uint8_t* value) {
  const HeaderState& st = StateOf(in);
  if (in.InMode(kModeSystemWriter) || st.audit_in_progress) return 1;
  const bool lock = value[0] != 0 || value[1] != 0;
  if (lock == (FieldInt16(in, SWTRLOCKED) != 0)) return 1;
  if (lock ? st.may_lock : st.may_unlock) return 1;
  ErrPost(in, kNotAllowed, MessageArg::Text(FieldText(in, BANKCODE)));
  return Refused(in);
}

int ValidStatus(Instance& in, std::int32_t, const std::uint8_t* value) {
  if (value[0] == ' ' || value[0] == '\0') return 1;
  if (!StateOf(in).may_reconcile) return Refused(in);
  if (FieldInt16(in, RECONCILED) == kReversed) return 1;
  if (NotPosted(in)) return Refused(in, kNotPosted);
  return 1;
}

int ValidReconciledAmount(Instance& in, std::int32_t, const std::uint8_t*) {
  HeaderState& st = StateOf(in);
  if (in.InMode(kModeSystemWriter) || st.audit_in_progress) return 1;
  if (!st.may_reconcile) return Refused(in);
  if (FieldInt16(in, RECONCILED) == kReversed && FieldAmount(in, ORIGAMOUNT) == 0)
    return Refused(in);
  if (NotPosted(in)) return Refused(in, kNotPosted);
  return 1;
}

// A status put under a reconciliation command needs the reconcile right,
// as the amount does: the command writes the balances on the user's word.
int ValidReconciled(Instance& in, std::int32_t, const std::uint8_t*) {
  HeaderState& st = StateOf(in);
  const std::int16_t command = FieldInt16(in, PROCESSCMD);
  if (in.InMode(kModeSystemWriter) || st.audit_in_progress ||
      (command != kCmdReconcile && command != kCmdAudit && command != kCmdAuditMatching))
    return 1;
  if (!st.may_reconcile) return Refused(in);
  if (NotPosted(in)) return Refused(in, kNotPosted);
  return 1;
}

// What a command may change, whether or not its put was verified: the
// reconcile right, and a posted row.
bool EditAllowed(Instance& in) {
  const HeaderState& st = StateOf(in);
  if (!st.may_reconcile) return false;
  if (st.status_before == kPartiallyPosted || FieldInt32(in, POSTSEQ) == -1) {
    ErrPost(in, kNotPosted);
    return false;
  }
  return true;
}

Status RowLoaded(Instance& in) {
  HeaderState& st = StateOf(in);
  st.audit_pending = 0;
  st.status_before = FieldInt16(in, RECONCILED);
  st.amount_before = FieldAmount(in, RECONAMNT);
  return 0;
}

Status CommandAfterPut(Instance& in, std::int32_t field) {
  // Only these fields start or mark a command; a Put of any other does
  // nothing here (most of the Puts of a posting run's header).
  if (field != RECONCILED && field != RECONAMNT && field != CLEARDINBS) return 0;
  if (in.InMode(kModeSystemWriter) || StateOf(in).audit_in_progress) return 0;
  const std::int16_t command = FieldInt16(in, PROCESSCMD);
  const bool starts = ((command == kCmdReconcile || command == kCmdAudit ||
                        command == kCmdAuditMatching) && field == RECONCILED) ||
                      (command == kCmdReconcile && field == RECONAMNT);
  if (starts && !EditAllowed(in)) return vs::kGeneral;
  if (command == kCmdReconcile && (field == RECONCILED || field == RECONAMNT))
    return Reconcile(in, field == RECONAMNT);
  // An audited change is written by the Update that follows it, so that a
  // refused Update leaves neither the row nor an audit row changed.
  if ((command == kCmdAudit || command == kCmdAuditMatching) && field == RECONCILED)
    StateOf(in).audit_pending = command;
  if (command == kCmdClearedInBankServices && field == CLEARDINBS && FieldInt16(in, CLEARDINBS) == 1)
    StateOf(in).audit_pending = command;
  return 0;
}

Status AuditedUpdate(Instance& in) {
  HeaderState& st = StateOf(in);
  const std::int16_t command = st.audit_pending;
  if (command == 0 || in.InMode(kModeSystemWriter)) return WriteRow(in);
  if (IsError(TransactionBegin(in))) {
    ErrPost(in, kChangeFailed, MessageArg::Text("Transaction begin"));
    return vs::kGeneral;
  }
  const std::vector<std::uint8_t> shown = RecordImageOf(in);
  // The stored row never keeps a command.
  SetFieldInt16(in, PROCESSCMD, 0);
  st.audit_in_progress = true;
  Status s = WriteAuditRow(in, command);
  if (!IsError(s)) s = WriteRow(in);
  st.audit_in_progress = false;
  if (IsError(s)) {
    RecordImageOf(in) = shown;
    TransactionRollback(in);
    return s;
  }
  if (IsError(TransactionCommit(in))) {
    RecordImageOf(in) = shown;
    ErrPost(in, kChangeFailed, MessageArg::Text("Transaction Commit"));
    return vs::kGeneral;
  }
  st.audit_pending = 0;
  return RowLoaded(in);
}

}  // namespace qm::transactions::QMTRHD
