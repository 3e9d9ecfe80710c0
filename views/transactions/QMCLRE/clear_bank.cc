// Command 0 of QM0092: clears one bank. The move takes the bank's
// reconciled and reversed transactions up to DATEUNTIL out of the open
// tables: each is copied to history (header, optional fields, details with
// their optional fields, applied documents, their distributions and job
// lines, the statement links and the reconciliation audit, plus one audit
// row that records the clearing) and then deleted with everything below it;
// their bank amounts go into the bank's opening balance. A transaction dated
// before DATEHIST is deleted without a copy, its links and audit rows with
// it. The purge then deletes the bank's history up to DATEHUNTIL.
//
// Each of the two is one database transaction: the bank's transactions,
// their history, links, audit rows and the opening balance change together
// or not at all, whatever stops the run.
#include <cstring>
#include <string>
#include <vector>

#include "QMBANK/layout.h"
#include "QMCLRE/clearing.h"
#include "QMHSHD/layout.h"
#include "QMTRAU/layout.h"
#include "QMTRDT/layout.h"
#include "QMTRHD/layout.h"
#include "QMTRSD/layout.h"
#include "QMTRZQ/layout.h"
#include "framework/chain.h"
#include "framework/message_posting.h"
#include "framework/meters.h"
#include "framework/routines.h"
#include "framework/session_lines.h"
#include "framework/slots.h"
#include "host/core/decimal.h"
#include "host/core/text.h"
#include "host/runtime/subview_calls.h"

namespace qm::transactions::QMCLRE {

using namespace framework;
using host::core::Date;
using host::core::Decimal;
namespace bank = qm::setup::QMBANK;
namespace hd = qm::transactions::QMTRHD;
namespace dt = qm::transactions::QMTRDT;
namespace sd = qm::transactions::QMTRSD;
namespace au = qm::transactions::QMTRAU;
namespace zq = qm::matching::statement_link_fields;

// ---- Field copies ----

Status FieldCopy::Build(QmViewHandle source, QmViewHandle target,
                        std::initializer_list<std::string_view> skip) {
  const ViewFields from(source);
  std::int32_t count = 0;
  Status s = SvFieldCount(target, &count);
  if (IsError(s)) return s;
  std::size_t bytes = 0;
  for (std::int32_t i = 1; i <= count; ++i) {
    char raw[32] = {};
    std::int32_t id = 0;
    if (IsError(SvFieldByIndex(target, i, raw, &id))) continue;
    const std::string name = host::core::Trimmed(std::string(raw, strnlen(raw, sizeof raw)));
    // The audit stamp is the writing view's own.
    if (name.rfind("AUDT", 0) == 0) continue;
    bool skipped = false;
    for (std::string_view k : skip) skipped = skipped || k == name;
    if (skipped) continue;
    const FieldShape f = from.Find(name);
    const FieldShape t = ViewRecord(target).Shape(id);
    if (f.id == 0 || t.id == 0) continue;
    if (f.type == t.type && f.size == t.size) {
      from_.push_back(f.id);
      to_.push_back(t.id);
      sizes_.push_back(t.size);
      bytes += static_cast<std::size_t>(t.size);
    } else {
      one_by_one_.emplace_back(f.id, t.id);
    }
  }
  buffer_.assign(bytes, 0);
  built_ = true;
  return 0;
}

Status FieldCopy::Apply(QmViewHandle source, QmViewHandle target,
                        std::initializer_list<std::string_view> skip) {
  if (!built_) {
    const Status s = Build(source, target, skip);
    if (IsError(s)) return s;
  }
  const auto n = static_cast<std::int32_t>(from_.size());
  Status s = SvBlkGet(source, n, from_.data(), sizes_.data(), buffer_.data());
  if (!IsError(s)) s = SvBlkPut(target, n, to_.data(), sizes_.data(), buffer_.data(), 0);
  for (const auto& [f, t] : one_by_one_)
    if (!IsError(s)) s = ViewRecord(target).CopyFrom(ViewRecord(source), f, t);
  return s;
}

namespace {

struct TransactionKey {
  std::string reference;  // as stored, blank-padded
  std::int32_t uniquifier = 0;
};

std::string KeyFilter(const std::string& code, const TransactionKey& k) {
  return "BANKCODE = " + Quoted(code) + " AND REFERENCE = " + Quoted(k.reference) +
         " AND UNIQUIFIER = " + Number(k.uniquifier);
}

// The statement links of a header: every link carrying its uniquifier when
// it came from an import (ZQIMPSTAT 7), else its link to its statement
// line. A link is always its own transaction's: a statement line matched to
// several transactions has a link for each, and each goes with its own.
std::string LinkFilter(const std::string& code, const ViewRecord& h, std::int32_t uniquifier) {
  const std::string own = "BANKCODE = " + Quoted(code) + " AND UNIQUIFIER = " + Number(uniquifier);
  if (h.I16("ZQIMPSTAT") == 7) return own;
  return own + " AND COUNTER = " + Number(h.I32("ZQUNIQORIG"));
}
bool Linked(const ViewRecord& h) { return h.I16("SWPLIN") == 1 || h.I16("SWPLINORIG") == 1; }

std::string AuditFilter(const std::string& code, std::int32_t uniquifier) {
  return "BANKCODE = " + Quoted(code) + " AND UNIQUIFIER = " + Number(uniquifier);
}

// Copies every row of `from` that `filter` selects into a new row of `to`
// (prepared by `prepare`), `also` adding what goes below each row before it
// is inserted.
template <class Also>
Status CopyRows(Instance& in, int from, int to, CopyPair pair, const std::string& filter,
                Status (*prepare)(QmViewHandle), std::initializer_list<std::string_view> skip,
                Also&& also) {
  const ViewRecord f = Rec(in, from), t = Rec(in, to);
  Status s = SvBrowse(f.view(), filter.c_str(), 1);
  while (!IsError(s)) {
    const Status fetched = SvFetch(f.view());
    if (fetched != 0) break;
    Chain ch;
    ch.Run(prepare, t).Then([&] { return StateOf(in).copies[pair].Apply(f.view(), t.view(), skip); })
        .Then([&] { return also(f); })
        .Run(SvInsert, t);
    s = ch.status();
  }
  return IsError(s) ? s : 0;
}
Status PrepareChild(QmViewHandle v) { return SvRecordInitEx(v, 0); }
Status PrepareRow(QmViewHandle v) { return SvInit(v); }
Status Nothing(const ViewRecord&) { return 0; }

// The detail lines of the header in the transaction slot, with all below
// them, into history.
Status CopyDetails(Instance& in, const std::string& code, const TransactionKey& k) {
  const std::string of_header = KeyFilter(code, k);
  return CopyRows(
      in, kTrDetail, kHsDetail, kCopyDetail, of_header, PrepareChild,
      {"SRDPDTLNO", "BTCHENTTOT", "BKLINENO", "CLEARDINBS", "SWMANLTX"},
      [&](const ViewRecord& d) -> Status {
        const std::string number = d.Raw(dt::DETAILNO);
        MeterText(in, kMsgMovingDetail,
                  code + " - " + host::core::Trimmed(k.reference) + " - " + number + " ");
        const std::string of_detail = of_header + " AND DETAILNO = " + Quoted(number);
        Chain ch;
        ch.Then([&] {
            return CopyRows(in, kTrDetailValues, kHsDetailValues, kCopyDetailValues, of_detail,
                            PrepareRow, {}, Nothing);
          })
            .Then([&] {
              return CopyRows(
                  in, kTrSubDetail, kHsSubDetail, kCopySubDetail, of_detail, PrepareChild, {},
                  [&](const ViewRecord& doc) {
                    const std::string of_document =
                        of_detail + " AND DOCNUMBER = " + Quoted(doc.Raw(sd::DOCNUMBER)) +
                        " AND PAYNUMBER = " + Number(doc.I16(sd::PAYNUMBER)) +
                        " AND DOCTYPE = " + Number(doc.I16(sd::DOCTYPE));
                    return CopyRows(in, kTrAdjustment, kHsAdjustment, kCopyAdjustment,
                                    of_document, PrepareChild, {}, Nothing);
                  });
            })
            .Then([&] {
              return CopyRows(in, kTrJobCost, kHsJobCost, kCopyJobCost, of_detail, PrepareChild,
                              {}, Nothing);
            });
        return ch.status();
      });
}

// The audit row that records the clearing: the next counter the history
// audit of the transaction does not hold yet.
Status ClearingAudit(Instance& in, const std::string& code, const ViewRecord& h,
                     std::int32_t* counter) {
  const ViewRecord a = Rec(in, kHsAudit);
  const std::int32_t uniquifier = h.I32(hd::UNIQUIFIER);
  *counter = h.I32(hd::NEXTAUDCNT) + 1;
  for (;;) {
    const std::string taken = AuditFilter(code, uniquifier) + " AND COUNTER = " + Number(*counter);
    const Status s = SvBrowse(a.view(), taken.c_str(), 1);
    if (IsError(s)) return s;
    if (SvFetch(a.view()) != 0) break;
    ++*counter;
  }
  Chain ch;
  ch.Then([&] { return SvRecordInitEx(a.view(), 0); })
      .PutText(a, au::BANKCODE, code)
      .PutI32(a, au::UNIQUIFIER, uniquifier)
      .PutI32(a, au::COUNTER, *counter)
      .PutI16(a, au::RECONCILED, h.I16(hd::RECONCILED))
      .PutText(a, au::RECSRCEAPP, h.I16(hd::SWPLIN) == 1 ? "ZQ" : "QM")
      .PutText(a, au::USERTREDIT, UserId(in))
      .PutDay(a, au::DATEEDIT, SessionDate(in))
      .Run(SvInsert, a);
  return ch.status();
}

// The transaction in the transaction slot, copied to history.
Status CopyToHistory(Instance& in, const std::string& code, const TransactionKey& k) {
  ClearingState& st = StateOf(in);
  const ViewRecord t = Rec(in, kTrHeader), h = Rec(in, kHsHeader);
  const std::string of_header = KeyFilter(code, k);
  std::int32_t counter = 0;
  Chain ch;
  ch.Run(SvInit, h)
      .Then([&] { return st.copies[kCopyHeader].Apply(t.view(), h.view(), {"NEXTAUDCNT"}); })
      .Then([&] {
        return CopyRows(in, kTrHeaderValues, kHsHeaderValues, kCopyHeaderValues, of_header,
                        PrepareRow, {}, Nothing);
      })
      .Then([&] { return CopyDetails(in, code, k); });
  if (Linked(t)) {
    const std::string links = LinkFilter(code, t, k.uniquifier);
    ch.Then([&] {
        return CopyRows(in, kTrLinks, kHsLinks, kCopyLink, links, PrepareChild, {}, Nothing);
      })
        .Then([&] { return SvFilterDelete(Rec(in, kTrLinks).view(), links.c_str(), 0); });
  }
  const std::string audit = AuditFilter(code, k.uniquifier);
  ch.Then([&] {
      return CopyRows(in, kTrAudit, kHsAudit, kCopyAudit, audit, PrepareChild, {}, Nothing);
    })
      .Then([&] { return SvFilterDelete(Rec(in, kTrAudit).view(), audit.c_str(), 0); })
      .Then([&] { return ClearingAudit(in, code, t, &counter); })
      .PutI32(h, "NEXTAUDCNT", counter)
      .Run(SvInsert, h);
  return ch.status();
}

// Deletes the transaction in the transaction slot with every row below it.
// One removed without a history copy takes its links and audit rows along:
// nothing would be left that they could belong to.
Status DeleteTransaction(Instance& in, const std::string& code, const TransactionKey& k,
                         bool without_history) {
  const ViewRecord t = Rec(in, kTrHeader);
  const std::string of_header = KeyFilter(code, k);
  Chain ch;
  if (without_history) {
    if (Linked(t)) {
      const std::string links = LinkFilter(code, t, k.uniquifier);
      ch.Then([&] { return SvFilterDelete(Rec(in, kTrLinks).view(), links.c_str(), 0); });
    }
    const std::string audit = AuditFilter(code, k.uniquifier);
    ch.Then([&] { return SvFilterDelete(Rec(in, kTrAudit).view(), audit.c_str(), 0); });
  }
  for (int slot : {kTrAdjustment, kTrSubDetail, kTrJobCost, kTrDetailValues, kTrDetail,
                   kTrHeaderValues})
    ch.Then([&] { return SvFilterDelete(Rec(in, slot).view(), of_header.c_str(), 0); });
  ch.Run(SvDelete, t);
  return ch.status();
}

// The keys of the headers `filter` selects, walked in key order `order`
// (a transaction or history search instance).
Status Chosen(const ViewRecord& search, int order, const std::string& filter,
              std::vector<TransactionKey>* keys) {
  Status s = SvOrder(search.view(), order);
  if (!IsError(s)) s = SvBrowse(search.view(), filter.c_str(), 1);
  while (!IsError(s) && SvFetch(search.view()) == 0)
    keys->push_back({search.Raw(hd::REFERENCE), search.I32(hd::UNIQUIFIER)});
  return IsError(s) ? s : 0;
}

// Reads the header of `k` (transaction or history, the same key fields);
// false when it is gone since the walk, and it is left alone.
bool ReadHeader(const ViewRecord& h, const std::string& code, const TransactionKey& k) {
  Chain read;
  read.Run(SvInit, h)
      .PutText(h, hd::BANKCODE, code)
      .PutText(h, hd::REFERENCE, k.reference)
      .PutI32(h, hd::UNIQUIFIER, k.uniquifier)
      .Run(SvRead, h);
  return !read.failed();
}

// Writes what the history line views keep until Post (the views of the
// rows below a line keep them in a second level that their own Post merges
// into the first). Deletes by filter and the headers' own steps go to the
// tables at once.
Status PostWritten(Instance& in, std::initializer_list<int> slots) {
  Status s = 0;
  for (int slot : slots) {
    const QmViewHandle v = Rec(in, slot).view();
    if (!IsError(s)) s = SvRevisionPost(v, 2);
    if (!IsError(s)) s = SvPost(v);
  }
  return IsError(s) ? s : 0;
}

// The move of the bank's transactions, inside the caller's transaction.
Status Move(Instance& in, const std::string& code) {
  ClearingState& st = StateOf(in);
  const Date until = FieldDate(in, DATEUNTIL), before = FieldDate(in, DATEHIST);
  const ViewRecord search = Rec(in, kTrSearch), t = Rec(in, kTrHeader), b = Rec(in, kBank);
  // The keys first: the rows go while the walk would still be on them.
  std::vector<TransactionKey> keys;
  const std::string chosen = "BANKCODE = " + Quoted(code) + " AND DATE <= " + DateNumber(until) +
                             " AND (RECONCILED = 1 OR RECONCILED = 3)";
  if (const Status s = Chosen(search, 5, chosen, &keys); IsError(s)) return s;
  Decimal total;
  for (const TransactionKey& k : keys) {
    if (!ReadHeader(t, code, k)) continue;
    Status sum = 0;
    total = host::core::SumOf(total, t.Dec(hd::BANKAMOUNT), &sum);
    if (IsError(sum)) return sum;
    const bool keep = t.Day(hd::DATE) >= before;
    Chain ch;
    if (keep) ch.Then([&] { return CopyToHistory(in, code, k); });
    ch.Then([&] { return DeleteTransaction(in, code, k, !keep); })
        .Then([&] {
          return PostWritten(in, {kHsDetail, kHsSubDetail, kHsAdjustment, kHsJobCost,
                                  kHsHeaderValues, kHsDetailValues});
        });
    if (ch.failed()) return ch.status();
    ++st.moved;
    SetFieldInt16(in, FROMWEB, static_cast<std::int16_t>(FieldInt16(in, FROMWEB) + 1));
  }
  SetFieldDecimal(in, WRKBANKBAL, total);
  Status sum = 0;
  const Decimal opening = host::core::SumOf(b.Dec(bank::BALOPENING), total, &sum);
  Chain ch;
  ch.Check(sum).PutDec(b, bank::BALOPENING, opening).Run(SvUpdate, b).Run(SvPost, b);
  return ch.status();
}

// The purge of the bank's history, inside the caller's transaction.
Status Purge(Instance& in, const std::string& code) {
  ClearingState& st = StateOf(in);
  const ViewRecord search = Rec(in, kHsSearch), h = Rec(in, kHsHeader);
  const std::string chosen =
      "BANKCODE = " + Quoted(code) + " AND DATE <= " + DateNumber(FieldDate(in, DATEHUNTIL));
  std::vector<TransactionKey> keys;
  if (const Status s = Chosen(search, 1, chosen, &keys); IsError(s)) return s;
  for (const TransactionKey& k : keys) {
    if (!ReadHeader(h, code, k)) continue;
    MeterText(in, kMsgPurgingHistory, code + " - " + host::core::Trimmed(k.reference));
    const std::string of_header = KeyFilter(code, k);
    const std::string audit = AuditFilter(code, k.uniquifier);
    Chain ch;
    if (Linked(h)) {
      const std::string links = LinkFilter(code, h, k.uniquifier);
      ch.Then([&] { return SvFilterDelete(Rec(in, kHsLinks).view(), links.c_str(), 0); });
    }
    ch.Then([&] { return SvFilterDelete(Rec(in, kHsAudit).view(), audit.c_str(), 2); });
    for (int slot : {kHsAdjustment, kHsSubDetail, kHsJobCost, kHsDetailValues, kHsDetail,
                     kHsHeaderValues})
      ch.Then([&] { return SvFilterDelete(Rec(in, slot).view(), of_header.c_str(), 0); });
    ch.Run(SvDelete, h);
    if (ch.failed()) return ch.status();
    ++st.purged;
    SetFieldInt16(in, FROMWEB, static_cast<std::int16_t>(FieldInt16(in, FROMWEB) + 1));
  }
  return 0;
}

// The history views take the transaction's values as they are: the checks
// of a user's entry (a bank the user may read, a guarded tax field) were
// made when the transaction was posted.
void HistoryModes(Instance& in, std::int16_t mode) {
  for (int slot : {kHsHeader, kHsDetail, kHsSubDetail, kHsAdjustment, kHsJobCost,
                   kHsHeaderValues, kHsDetailValues, kHsLinks, kHsAudit})
    Rec(in, slot).Mode(mode);
}

Status InTransaction(Instance& in, const std::string& code, Status (*step)(Instance&,
                                                                          const std::string&)) {
  if (!Begin(in)) return vs::kGeneral;
  HistoryModes(in, kModeNoChecks);
  const Status s = step(in, code);
  HistoryModes(in, 0);
  if (IsError(s)) {
    SessionTrace(in, "Clearing rolled back: " + std::to_string(s));
    return Abandon(in);
  }
  return Commit(in);
}

}  // namespace

Status ClearBank(Instance& in) {
  ClearingState& st = StateOf(in);
  const bool own_meter = FieldInt16(in, FROMWEB) > 0;
  if (own_meter && MeterOpen(in, kMsgCaption) == 0) {
    ErrPost(in, kMsgCaption);
    return vs::kGeneral;
  }
  SetFieldInt16(in, FROMWEB, 1);
  const std::string code = FieldText(in, BANKCODE);
  const Date period_start = FieldDate(in, DATEPDSTRT);
  Status s = 0;
  if (FieldInt16(in, CLEARBANK) == 1) {
    st.bank_cleared = true;
    SetFieldDecimal(in, WRKBANKBAL, Decimal());
    QmViewHandle bank_view;
    if (!SlotView(in, kBank, &bank_view)) {
      s = vs::kSubviewLoad;
    } else {
      const ViewRecord b = Rec(in, kBank);
      s = b.PutText(bank::BANKCODE, code);
      if (!IsError(s)) s = SvRead(bank_view);
    }
    if (!IsError(s) && FieldDate(in, DATEUNTIL) < period_start) s = InTransaction(in, code, Move);
  }
  if (!IsError(s) && FieldInt16(in, CLEARHIST) == 1 && FieldDate(in, DATEHUNTIL) < period_start)
    s = InTransaction(in, code, Purge);
  if (FieldInt16(in, FROMWEB) > 0 && own_meter) MeterClose(in);
  return IsError(s) ? s : 0;
}

}  // namespace qm::transactions::QMCLRE
