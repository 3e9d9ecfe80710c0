// QM0059 bank adjustments: the commands that load, clear, select, reverse
// and default the optional fields of the bank's rows.
//
// Each walk over the bank's rows collects their keys first through a
// second instance of the view (slot kRows), then reads and writes each row
// by its key, so that no write disturbs the walk; a walk that writes runs
// in one database transaction, all or nothing.
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "QMTRHD/layout.h"
#include "bank_adjustments.h"
#include "framework/message_posting.h"
#include "framework/meters.h"
#include "framework/routines.h"
#include "framework/standalone_slots.h"
#include "host/core/bytes.h"
#include "host/db/filter.h"
#include "host/services/rates.h"
#include "host/services/session.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"
#include "framework/slots.h"
#include "views/optional/shared/optional_fields.h"

namespace qm::batch::adjustments {

using namespace framework;
using framework::SlotView;
using host::core::Decimal;
using host::db::FilterQuote;
namespace tr = transactions::QMTRHD;

namespace {

constexpr std::int32_t kMsgLoadCaption = 38411, kMsgClearCaption = 38364;
constexpr std::int32_t kMsgNoTransactions = 38376, kMsgBrowse = 38371;
constexpr std::int32_t kMsgRowStep = 11671, kMsgDeleting = 11669, kMsgDeleteFailed = 11670;

struct RowKey {
  std::string reference;  // 60 characters as stored, trailing blanks dropped
  std::int32_t counter = 0;
};

bool EndOfRows(Status s) { return s == 1 || s == 1020 || s == 1021 || s == vs::kEndOfFetch; }

// The keys of the rows `filter` selects, in key 0 order.
Status CollectRows(Instance& in, const std::string& filter, std::vector<RowKey>* keys) {
  QmViewHandle rows;
  if (!framework::SlotView(in, kRows, &rows)) return vs::kGeneral;
  Status s = SvOrder(rows, 0);
  if (!IsError(s)) s = SvBrowse(rows, filter.c_str(), 1);
  while (!IsError(s)) {
    const Status fetched = SvFetch(rows);
    if (fetched != 0) return EndOfRows(fetched) || !IsError(fetched) ? 0 : fetched;
    RowKey key;
    key.reference = framework::ViewRecord(rows).Text(REFERENCE);
    SvGet(rows, COUNTER, &key.counter, sizeof key.counter);
    keys->push_back(std::move(key));
  }
  return s;
}

// Reads the bank's row of `key` into the rows instance.
Status ReadRow(Instance& in, QmViewHandle rows, const RowKey& key) {
  Status s = framework::ViewRecord(rows).PutText(BANKCODE, FieldText(in, BANKCODE));
  if (!IsError(s)) s = framework::ViewRecord(rows).PutText(REFERENCE, key.reference);
  if (!IsError(s)) s = SvPut(rows, COUNTER, &key.counter, sizeof key.counter, 0);
  if (!IsError(s)) s = SvRead(rows);
  return s == 0 ? 0 : (IsError(s) ? s : vs::kGeneral);
}

// Runs `change` on each row `filter` selects and updates it, in one
// transaction (rolled back on the first failure).
template <typename Change>
Status UpdateRows(Instance& in, const std::string& filter, Change change) {
  std::vector<RowKey> keys;
  Status s = CollectRows(in, filter, &keys);
  if (IsError(s)) return s;
  QmViewHandle rows;
  if (!framework::SlotView(in, kRows, &rows)) return vs::kGeneral;
  s = TransactionBegin(in);
  if (IsError(s)) return s;
  for (const RowKey& key : keys) {
    s = ReadRow(in, rows, key);
    bool write = false;
    if (!IsError(s)) s = change(rows, &write);
    if (!IsError(s) && write) s = SvUpdate(rows);
    if (IsError(s)) {
      TransactionRollback(in);
      return s;
    }
  }
  return TransactionCommit(in);
}

// The bank of the record, for a command: refused (1000 after 38320) when
// it does not exist or the user may not use it.
Status CommandBank(Instance& in) {
  QmViewHandle v;
  return ReadBank(in, FieldText(in, BANKCODE), &v);
}

// ---- Load ----

// What the bank already holds: the transactions it has rows for (reference
// and uniquifier) and its highest counter.
struct Loaded {
  std::set<std::pair<std::string, std::int32_t>> transactions;
  std::int32_t last_counter = 0;
};
Status LoadedRows(Instance& in, Loaded* loaded) {
  QmViewHandle rows;
  if (!framework::SlotView(in, kRows, &rows)) return vs::kGeneral;
  const std::string filter = "BANKCODE = " + FilterQuote(FieldText(in, BANKCODE));
  Status s = SvOrder(rows, 0);
  if (!IsError(s)) s = SvBrowse(rows, filter.c_str(), 1);
  while (!IsError(s)) {
    const Status fetched = SvFetch(rows);
    if (fetched != 0) return EndOfRows(fetched) || !IsError(fetched) ? 0 : fetched;
    std::int32_t counter = 0, uniquifier = 0;
    SvGet(rows, COUNTER, &counter, sizeof counter);
    SvGet(rows, UNIQUIFIER, &uniquifier, sizeof uniquifier);
    const std::string reference = framework::ViewRecord(rows).Text(REFERENCE);
    loaded->transactions.emplace(reference.substr(0, 12), uniquifier);
    loaded->last_counter = std::max(loaded->last_counter, counter);
  }
  return s;
}

// The transaction headers' filter of the load (values quoted).
std::string LoadFilter(Instance& in) {
  const AdjustmentsState& st = StateOf(in);
  std::string f = "BANKCODE = " + FilterQuote(FieldText(in, BANKCODE));
  if (FieldInt16(in, SWUNRECON) == 0) {
    f += " AND RECONCILED = 2";
  } else if (FieldInt16(in, SWFORBATCH) != 0) {
    f += " AND RECONCILED = 0 AND SWMARKED != 0";
  } else {
    f += " AND RECONCILED = 0 AND REFERENCE = " +
         FilterQuote(FieldText(in, REFERENCE).substr(0, 12)) +
         " AND UNIQUIFIER = " + std::to_string(FieldInt32(in, COUNTER));
  }
  return f + " AND DATE >= " + DateValue(st.period_start, st.period_known) +
         " AND DATE <= " + DateValue(st.period_end, st.period_known);
}

// Copies a field of the transaction header into the row as it is.
void CopyField(Instance& in, QmViewHandle tx, std::int32_t from, std::int32_t to) {
  SvGet(tx, from, in.FieldPtr(to), FieldOf(in.def(), to).size);
}

// The row of the transaction fetched: its keys, dates, amounts, codes,
// tax and rates.
void RowFromTransaction(Instance& in, QmViewHandle tx, std::int32_t counter,
                        const std::string& bank_tax_group) {
  CopyField(in, tx, tr::BANKCODE, BANKCODE);
  const std::string reference = framework::ViewRecord(tx).Text(tr::REFERENCE);
  SetFieldText(in, REFERENCE, reference);
  SetFieldText(in, QMREF, reference);
  SetFieldInt32(in, COUNTER, counter);
  CopyField(in, tx, tr::UNIQUIFIER, UNIQUIFIER);
  CopyField(in, tx, tr::DATE, DATE);
  CopyField(in, tx, tr::PERIOD, PERIOD);
  CopyField(in, tx, tr::FISCYR, FISCYR);
  CopyField(in, tx, tr::RECONAMNT, AMOUNT);
  CopyField(in, tx, tr::BANKAMOUNT, QMAMOUNT);
  SetFieldInt16(in, IMPSTATUS, 1);
  if (framework::ViewRecord(tx).I16(tr::BATCHTYPE) != 1) CopyField(in, tx, tr::MISCCODE, MISCCODE);
  CopyField(in, tx, tr::COMMENTS, COMMENTS);
  CopyField(in, tx, tr::TEXTDESC, ENTRYDESC);
  for (int i = 0; i < 5; ++i) {
    CopyField(in, tx, tr::TAXAUTH1 + i, TAXAUTH1 + i);
    CopyField(in, tx, tr::TAXCLASS1 + i, HTAXCLASS1 + i);
    CopyField(in, tx, tr::SWTAXINCL1 + i, SWTAXINCL1 + i);
  }
  CopyField(in, tx, tr::TAXGROUP, TAXGROUP);
  if (framework::ViewRecord(tx).I16(tr::DATALEVEL) == 1 && FieldText(in, TAXGROUP).empty())
    SetFieldText(in, TAXGROUP, bank_tax_group);
  CopyField(in, tx, tr::CLASSTYPE, CLASSTYPE);
  CopyField(in, tx, tr::CLASSAXIS, CLASSAXIS);
  for (int i = 0; i < kRateBlock; ++i) CopyField(in, tx, tr::BT2GLCURHM + i, BT2GLCURHM + i);
  SetFieldInt16(in, SWFORBATCH, kPicked);
  SetFieldText(in, TRANSCODE, "DEFAULTCODE");
}

// A foreign-currency row whose copied rate is zero or not the rate table's
// takes the table's rate, spread, operation and date matching.
void RowRate(Instance& in) {
  const std::string home = FieldText(in, BT2GLCURHM), source = FieldText(in, BT2GLCURSR);
  host::services::Session* session = SessionOf(in);
  host::core::Date date;
  if (home == source || session == nullptr ||
      host::core::DateRead(in.FieldPtr(BT2GLDATE), &date) != 0)
    return;
  host::services::FoundRate found;
  if (host::services::LookupRate(session->data(), home, FieldText(in, BT2GLRTTYP), source, date,
                                 &found) != 0)
    return;
  const Decimal rate = Amount(in, BT2GLRATE);
  if (!rate.IsZero() && rate == found.rate) return;
  SetAmount(in, BT2GLRATE, found.rate);
  SetAmount(in, BT2GLSPRD, found.spread);
  SetFieldInt16(in, BT2GLOP, static_cast<std::int16_t>(found.operation));
  SetFieldInt16(in, BT2GLDTMTH, static_cast<std::int16_t>(found.matching));
}

// Inserts one row per transaction the filter selects (transactions of
// statement matching and those the bank has a row for already skipped),
// numbered on from the bank's highest counter.
Status LoadTransactions(Instance& in, QmViewHandle tx, std::int32_t* last) {
  Loaded loaded;
  Status s = LoadedRows(in, &loaded);
  if (IsError(s)) return s;
  const std::string bank_tax_group = StateOf(in).bank_tax_group;
  const std::string filter = LoadFilter(in);
  s = SvOrder(tx, 5);
  if (!IsError(s)) s = SvBrowse(tx, filter.c_str(), 1);
  if (IsError(s)) return s;
  std::int32_t counter = loaded.last_counter;
  for (;;) {
    const Status fetched = SvFetch(tx);
    if (fetched != 0) {
      if (EndOfRows(fetched) || !IsError(fetched)) return 0;
      ErrPost(in, kMsgBrowse, MessageArg::Number(fetched));
      return vs::kGeneral;
    }
    if (framework::ViewRecord(tx).I16(tr::SWPLIN) == 1) continue;
    std::int32_t uniquifier = 0;
    SvGet(tx, tr::UNIQUIFIER, &uniquifier, sizeof uniquifier);
    if (loaded.transactions.contains({framework::ViewRecord(tx).Text(tr::REFERENCE), uniquifier}))
      continue;
    s = RecordInit(in, 1);
    if (IsError(s)) return s;
    RowFromTransaction(in, tx, ++counter, bank_tax_group);
    RowRate(in);
    InstanceModeOf(in) =
        framework::ViewRecord(tx).I16(tr::DATALEVEL) == 1 ? kModeNoChecks : kModeValuesAsGiven;
    s = VwInsert(in);
    InstanceModeOf(in) = 0;
    if (IsError(s)) return vs::kGeneral;
    std::string step = std::to_string(counter);
    step.insert(0, step.size() < 9 ? 9 - step.size() : 0, ' ');
    if (MeterText(in, kMsgRowStep, step + " - " + FieldText(in, REFERENCE)) == 1) return 9004;
    *last = counter;
  }
}

}  // namespace

// Command 1: the bank's transactions reconciled in error (or, in
// unreconcile mode, those marked or the one named) become rows, in one
// transaction. The record the caller put stays, with IMPRECCNT the counter
// of the last row loaded.
Status LoadRows(Instance& in) {
  Status s = CommandBank(in);
  if (IsError(s)) return s;
  s = MeterOrRefuse(in, kMsgLoadCaption);
  if (IsError(s)) return s;
  MeterText(in, kMsgOpening, "Transaction Header");
  QmViewHandle tx;
  if (!framework::SlotView(in, kTransactions, &tx)) {
    ErrPost(in, kMsgNoTransactions);
    MeterClose(in);
    return vs::kGeneral;
  }
  const std::vector<std::uint8_t> caller = RecordImageOf(in);
  std::int32_t last = FieldInt32(in, IMPRECCNT);
  s = TransactionBegin(in);
  if (!IsError(s)) {
    s = LoadTransactions(in, tx, &last);
    if (s != 0) TransactionRollback(in);
    else s = TransactionCommit(in);
  }
  RecordImageOf(in) = caller;
  if (s == 0) SetFieldInt32(in, IMPRECCNT, last);
  standalone::SubviewClose(in, kTransactions);
  MeterClose(in);
  return s;
}

// Command 2: the open batches made from the bank's rows are deleted, then
// every row of the bank.
Status ClearBank(Instance& in) {
  Status s = CommandBank(in);
  if (IsError(s)) return s;
  s = MeterOrRefuse(in, kMsgClearCaption);
  if (IsError(s)) return s;
  std::vector<RowKey> keys;
  s = CollectRows(in, "BANKCODE = " + FilterQuote(FieldText(in, BANKCODE)), &keys);
  QmViewHandle rows, control;
  if (!IsError(s) &&
      (!framework::SlotView(in, kRows, &rows) || !framework::SlotView(in, kBatchControl, &control)))
    s = vs::kGeneral;
  std::set<std::string> batches;
  for (const RowKey& key : keys) {
    if (IsError(s)) break;
    s = ReadRow(in, rows, key);
    if (!IsError(s) && framework::ViewRecord(rows).I16(SWFORBATCH) == kGenerated)
      batches.insert(framework::ViewRecord(rows).Text(BATCHID));
  }
  for (const std::string& id : batches) {
    if (IsError(s)) break;
    if (IsError(SvInit(control)) ||
        IsError(framework::ViewRecord(control).PutText(control_row::BATCHID, id)) ||
        SvRead(control) != 0)
      continue;
    const std::int16_t status = framework::ViewRecord(control).I16(control_row::STATUS);
    if (status != 0 && status != 1) continue;
    s = framework::ViewRecord(control).PutI16(control_row::PROCESSCMD, 1);  // delete the batch
    if (!IsError(s)) s = SvProcess(control);
  }
  if (!IsError(s)) {
    MeterMsg(in, kMsgDeleting);
    s = TransactionBegin(in);
    for (const RowKey& key : keys) {
      if (IsError(s)) break;
      s = ReadRow(in, rows, key);
      if (!IsError(s)) s = SvDelete(rows);
      if (IsError(s)) ErrPost(in, kMsgDeleteFailed, MessageArg::Number(s));
    }
    if (IsError(s)) {
      TransactionRollback(in);
      s = vs::kGeneral;
    } else {
      s = TransactionCommit(in);
    }
  }
  MeterClose(in);
  return s;
}

// Commands 3 and 4: every row of the period not yet picked is picked, or
// every picked row is put back; rows in a generated batch stay.
Status SelectAll(Instance& in, bool select) {
  Status s = CommandBank(in);
  if (IsError(s)) return s;
  const std::int16_t from = select ? kNotPicked : kPicked, to = select ? kPicked : kNotPicked;
  return UpdateRows(in, PeriodFilter(in, "SWFORBATCH = " + std::to_string(from)),
                    [&](QmViewHandle rows, bool* write) {
                      *write = true;
                      return framework::ViewRecord(rows).PutI16(SWFORBATCH, to);
                    });
}

// Command 7: each row of the period takes minus its cash book amount as
// its reversal amount, or 0 when the record's SWFORBATCH is 0.
Status ReverseAmounts(Instance& in) {
  Status s = CommandBank(in);
  if (IsError(s)) return s;
  const bool reverse = FieldInt16(in, SWFORBATCH) != 0;
  return UpdateRows(in, PeriodFilter(in, ""), [&](QmViewHandle rows, bool* write) {
    *write = true;
    const Decimal amount =
        reverse ? framework::ViewRecord(rows).Dec(QMAMOUNT).Negate() : Decimal(0, 3);
    return framework::ViewRecord(rows).PutDec(TOTIMP, amount, false);
  });
}

// Command 6: the optional fields of the setup marked for automatic
// insertion, detail level then header level, given to the current row with
// their default values where it has none.
Status OptionalDefaults(Instance& in) {
  QmViewHandle setup_view;
  if (!framework::SlotView(in, kOptionalSetup, &setup_view)) return 100;
  const std::string bank = FieldText(in, BANKCODE);
  const std::string reference = FieldText(in, REFERENCE).substr(0, kOptionalReferenceSize);
  const std::int32_t counter = FieldInt32(in, COUNTER);
  Status s = 0;
  for (const auto& [slot, filter] : {std::pair{kDetailValues, "LOCATION = 1 AND INITFLAG = 1"},
                                     std::pair{kHeaderValues, "LOCATION = 0 AND INITFLAG = 1"}}) {
    QmViewHandle values;
    if (!framework::SlotView(in, slot, &values)) return vs::kGeneral;
    s = AddOptionalDefaults(
        values, setup_view, filter,
        [&](const std::string& field) {
          // The parent's key: bank, reference and counter.
          const framework::ViewRecord row(values);
          Status p = row.PutText(QMADJHO::BANKCODE, bank);
          if (!IsError(p)) p = row.PutText(QMADJHO::REFERENCE, reference);
          if (!IsError(p)) p = SvPut(values, QMADJHO::COUNTER, &counter, sizeof counter, 0);
          if (!IsError(p)) p = framework::ViewRecord(values).PutText(kRowValues.opt_field, field);
          return p;
        },
        kRowValues.value);
    if (!IsError(s)) s = SvPost(values);
    if (s != 0) break;
  }
  return s;
}

}  // namespace qm::batch::adjustments
