// The reversal in Bank Services of the ledger document a reversed line came
// from (an A/P payment cheque, an A/R receipt or refund, a payroll cheque),
// so that both books agree: the document's batch is checked in its ledger,
// its Bank Services line found by remittance, and a reversal record sent to
// BK0855. It runs inside the reversal's database transaction: a refusal
// rolls the whole reversal back.
//
// Bank Services numbers some lines with the text marker "10" in their two
// high bytes (hexadecimal 31300000); such a number is sent without it, and
// a number below 1 (a line the ledger never numbered) as 1.
#include <string>

#include "QMTRANR/reversal.h"
#include "QMTRHD/layout.h"
#include "framework/chain.h"
#include "framework/message_posting.h"
#include "framework/session_block.h"
#include "framework/session_lines.h"
#include "framework/slots.h"
#include "framework/view_record.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/runtime/subview_calls.h"
#include "modules/ap_layout.h"
#include "modules/ar_layout.h"
#include "modules/bk_layout.h"

namespace qm::transactions::QMTRANR {

using namespace framework;
namespace hd = qm::transactions::QMTRHD;
namespace BK0840 = host::modules::BK0840;
namespace BK0855 = host::modules::BK0855;
using host::db::FilterQuote;

namespace {

constexpr std::int32_t kLineMarker = 825229312;  // 0x31300000
constexpr std::int32_t kMsgNotInBankServices = 38229;
constexpr std::int16_t kPostReversals = 4;

// The messages of an originating batch that is not posted: the view cannot
// be opened, status 4, another status, missing.
struct BatchCheck {
  Slot slot;
  std::int32_t type_field;  // 0: keyed by number alone
  const char* type;
  std::int32_t number_field, status_field;
  std::int32_t cannot_open, status_four, other_status, missing;
};
constexpr BatchCheck kPayments{kApBatches, host::modules::AP0030::PAYMTYPE, "PY",
                               host::modules::AP0030::CNTBTCH, host::modules::AP0030::BATCHSTAT,
                               38211, 38212, 38213, 38214};
constexpr BatchCheck kReceipts{kArBatches, host::modules::AR0041::CODEPYMTYP, "CA",
                               host::modules::AR0041::CNTBTCH, host::modules::AR0041::BATCHSTAT,
                               38215, 38216, 38217, 38218};
constexpr BatchCheck kRefunds{kArRefunds, 0, nullptr, host::modules::AR0140::CNTBTCH,
                              host::modules::AR0140::BATCHSTAT, 38210, 38207, 38208, 38209};

// The transaction's ledger batch must exist and be posted (status 3).
Status CheckBatch(Instance& in, const BatchCheck& b, const std::string& batch_text) {
  const auto refuse = [&](std::int32_t message) {
    ErrPost(in, message, MessageArg::Text(batch_text));
    return vs::kGeneral;
  };
  QmViewHandle v;
  if (!SlotView(in, b.slot, &v)) return refuse(b.cannot_open);
  Decimal number;
  if (Decimal::Parse(batch_text.empty() ? "0" : batch_text, &number) != 0) return refuse(b.missing);
  const ViewRecord r = SubviewRecord(in, b.slot);
  Chain c;
  if (b.type_field != 0) c.PutText(r, b.type_field, b.type);
  c.PutDec(r, b.number_field, number).Run(SvRead, r);
  if (c.failed()) return refuse(b.missing);
  const std::int16_t status = r.I16(b.status_field);
  if (status == 3) return 0;
  return refuse(status == 4 ? b.status_four : b.other_status);
}

// The Bank Services line of the document: kind 3 or 7, the amount in the
// source (or, multicurrency, the functional) amount.
bool FindLine(Instance& in, const std::string& bank, const std::string& number, Date date,
              PendingDocument* d) {
  QmViewHandle v;
  if (!SlotView(in, kBankDetails, &v)) return false;
  const ViewRecord r = SubviewRecord(in, kBankDetails);
  const std::string filter = "BANK = " + FilterQuote(bank.substr(0, 8)) +
                             " AND IDREMIT = " + FilterQuote(number) +
                             " AND DATEREMIT = " + DateFilter(date);
  const Decimal wanted = d->amount.Abs();
  const bool multicurrency = SessionBlockOf(in).multicurrency != 0;
  Status s = SvOrder(v, BK0840::kRemittanceKey);
  if (!IsError(s)) s = SvBrowse(v, filter.c_str(), 1);
  while (!IsError(s) && SvFetch(v) == 0) {
    const std::int16_t kind = r.I16(BK0840::TRANSTYPE);
    if (kind != 3 && kind != 7) continue;
    if (r.Dec(BK0840::SRCEAMT) == wanted || (multicurrency && r.Dec(BK0840::FUNCAMT) == wanted)) {
      d->serial = r.I32(BK0840::SERIAL);
      d->line = r.I32(BK0840::LINE);
      return true;
    }
  }
  return false;
}

// The document number without its leading zeros ("000123" -> "123").
std::string WithoutLeadingZeros(const std::string& number) {
  const std::size_t first = number.find_first_not_of('0');
  return first == std::string::npos ? std::string() : number.substr(first);
}

Status OpenReversals(Instance& in, const std::string& bank) {
  ReversalState& st = StateOf(in);
  if (st.reversals_open) return 0;
  QmViewHandle v;
  if (!SlotView(in, kBankReversals, &v)) {
    ErrPost(in, kMsgCannotOpen, MessageArg::Text("\"Bank Transactions Reversals\""));
    return vs::kGeneral;
  }
  const ViewRecord r = SubviewRecord(in, kBankReversals);
  Chain c;
  c.PutText(r, BK0855::BANK, bank.substr(0, 8));
  if (st.range == 1) c.PutI16(r, BK0855::SWRANGE, 1);
  if (c.failed()) return c.status();
  st.reversals_open = true;
  return 0;
}

void CloseReversals(Instance& in) {
  StateOf(in).reversals_open = false;
}

}  // namespace

Status ReverseInBankServices(Instance& in) {
  ReversalState& st = StateOf(in);
  if (st.cash_book_only == 1) return 0;
  PendingDocument& d = st.run.document;
  const ViewRecord t = SubviewRecord(in, kHeaders);
  const std::string bank = st.bank;
  Status checked = 0;
  if (d.serial == 0) {
    if (t.I16(hd::DATALEVEL) == 0) {
      const std::string batch = host::core::Trimmed(t.Raw(hd::ARAPBATCH).substr(0, 9));
      const BatchCheck* b = d.kind == 1 ? &kPayments
                            : d.kind == 2 ? (d.refund ? &kRefunds : &kReceipts)
                                          : nullptr;
      if (b != nullptr) {
        checked = CheckBatch(in, *b, batch);
        if (checked != 0) return checked;
      }
    }
    const std::string number = host::core::Trimmed(d.number);
    if (!FindLine(in, bank, number, t.Day(hd::DATE), &d) &&
        !FindLine(in, bank, WithoutLeadingZeros(number), t.Day(hd::DATE), &d)) {
      ErrPost(in, kMsgNotInBankServices, MessageArg::Text(number));
      return vs::kGeneral;
    }
  }
  Status s = OpenReversals(in, bank);
  if (s != 0) return s;
  const SessionBlock& apps = SessionBlockOf(in);
  const std::string ledger = t.Raw(hd::SRCELEDGER).substr(0, 4);
  std::int16_t code = 0;
  bool active = false;
  const char* inactive = nullptr;
  if (d.kind == 1) {
    code = 116, active = apps.app_ap != 0;
    inactive = "ReverseACCPAC - Attempt to reverse an AP check when AP is not activated.";
  } else if (d.kind == 2) {
    code = 118, active = apps.app_ar != 0;
    inactive = "ReverseACCPAC - Attempt to reverse an AR receipt when AR is not activated.";
  } else {
    if (ledger == "CP  ")
      code = 316;
    else if (ledger == "UP  ")
      code = 2116;
    else
      return vs::kGeneral;
    active = apps.app_payroll != 0;
    inactive =
        "ReverseACCPAC - Attempt to reverse a Payroll transaction when Payroll is not activated.";
  }
  if (!active) {
    SessionTrace(in, inactive);
    return checked;
  }
  std::int32_t line = d.line;
  if (line > kLineMarker) line -= kLineMarker;
  if (line < 1) line = 1;
  std::string reason = st.run.row_reason;
  if (reason.empty()) reason = st.reason;
  const ViewRecord r = SubviewRecord(in, kBankReversals);
  Chain c;
  c.PutI32(r, BK0855::ENTRYNO, ++st.reversal_counter, true)
      .PutI16(r, BK0855::DOCTYPE, code, true);
  if (d.refund) c.PutI16(r, BK0855::SWREFUND, 1, true);
  c.PutI16(r, BK0855::REVTYPE, 1, true)
      .PutDay(r, BK0855::REVDATE, st.run.date, true)
      .PutText(r, BK0855::REASON, reason, true)
      .PutText(r, BK0855::PAYEE, d.payee, true)
      .PutI32(r, BK0855::SERIAL, d.serial, true)
      .PutI32(r, BK0855::LINE, line, true)
      .Run(SvInsert, r)
      .Run(SvPost, r);
  if (c.failed()) return c.status();
  if (st.range == 1) return 0;  // one Process at the end of the range
  Chain post;
  post.PutI16(r, BK0855::PROCESSCMD, kPostReversals, true).Run(SvProcess, r);
  const Status processed = post.status();
  SvRead(r.view());
  SvDelete(r.view());
  CloseReversals(in);
  return IsError(processed) ? processed : 0;
}

Status FinishBankServices(Instance& in) {
  ReversalState& st = StateOf(in);
  if (!st.reversals_open) return 0;
  const ViewRecord r = SubviewRecord(in, kBankReversals);
  Chain c;
  c.PutI16(r, BK0855::PROCESSCMD, kPostReversals, true)
      .Run(SvProcess, r)
      .Run(SvInit, r)
      .PutText(r, BK0855::BANK, st.bank.substr(0, 8));
  CloseReversals(in);
  return c.status();
}

}  // namespace qm::transactions::QMTRANR
