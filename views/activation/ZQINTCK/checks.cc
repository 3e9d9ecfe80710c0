// ZQ0099 statement-matching integrity check, Process: bank by bank, the
// imported statement lines (QM0042), the match groups (QM0070), the
// transaction headers (QM0018) and the bank's statement totals (QM0003)
// are held against each other; what disagrees is reported and, in fix mode
// (the run parameter "integrity fix" is "yes"), repaired through the
// owning views.
//
// A repair that touches a line or a group and the bank's totals (a line
// whose group is missing, a dissolved group) runs in one transaction that
// reads the bank afresh inside it: it is written whole or not at all, and
// a second session's change of the bank between the run's reads is not
// overwritten.
//
// Bank codes reach filters only through FilterQuote, numbers as digits.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "QMBANK/layout.h"
#include "QMRIMP/layout.h"
#include "QMRIMPMM/layout.h"
#include "QMTRHD/layout.h"
#include "ZQINTCK/checks.h"
#include "framework/chain.h"
#include "framework/routines.h"
#include "framework/standalone_slots.h"
#include "framework/view_record.h"
#include "host/core/decimal.h"
#include "host/db/filter.h"
#include "host/runtime/subview_calls.h"
#include "integrity/frame.h"
#include "host/core/text.h"

namespace qm::activation::ZQINTCK {
namespace {

using namespace framework;
using namespace integrity;

namespace bk = setup::QMBANK;
namespace ln = matching::QMRIMP;
namespace gr = matching::QMRIMPMM;
namespace th = transactions::QMTRHD;

// Message numbers handed to the frame as headers, titles, errors and detail lines. One number can
// serve two checks: kGroupsHeader and kGroupsTitle belong to checks 1 and 2, and kGroupMissing
// also reports a wrong bank-side line count in check 2, so a change of a text shows in both
// places.
enum : std::int32_t {
  kLinesHeader = 37600, kLinkedHeader = 37601, kLinesTitle = 37602, kSummaryFixed = 37603,
  kSummaryFound = 37604, kCancelled = 37605, kAnotherRunning = 37606, kLogText = 37607,
  kTitle = 37608, kMeterMissing = 37609, kLockRefused = 37610, kLineText = 37611,
  kNoTransaction = 37612, kTotalsDiffer = 37613, kImported = 37614, kMatched = 37615,
  kPrevious = 37616, kLinkedTitle = 37617, kNoLine = 37618, kUnmatchedLinked = 37619,
  kAmountDiffers = 37620, kCashBookSide = 37621, kBankSide = 37622, kAmounts = 37623,
  kGroupsHeader = 37624, kGroupTotal = 37625, kGroupBankTotal = 37626, kGroupCount = 37627,
  kGroupMissing = 37628, kGroupsTitle = 37629, kCannotOpen = 37630,
};

// Filled by position, and the message numbers are plain integers: two of them swapped would still
// compile and only show the wrong text.
constexpr integrity::FrameSpec kSpec{"ZQ",          "ZQINTCK ",      kLockRefused, kTitle,
                                     kMeterMissing, kAnotherRunning, kLogText,     kCancelled};

// A transaction linked to no statement line names line 1, as a new one does.
constexpr std::int32_t kUnlinkedLine = 1;
// Values of a line's IMPSTATUS; the transaction's ZQIMPSTAT is held against 7 and 8 too. They
// decide where the partner is looked for: with 7 the line names its transaction, with 8 both
// belong to a match group, with 5 a line is expected to have none.
constexpr std::int16_t kUnmatched = 5, kMultiple = 8, kOneToMany = 7, kReconciledLine = 6;

// Right-aligns a count in four places so that counts stand under each other: 1 becomes three
// blanks and "1". A number of four or more digits is returned unshortened.
std::string Count4(long long n) {
  std::string s = Number(n);
  return s.size() < 4 ? std::string(4 - s.size(), ' ') + s : s;
}

// The full key of a transaction header, copied out of a walk so that the record can be read again
// by key after the walk has ended. The text is kept raw, as it is put back into the key fields by
// ReadTransaction.
struct TransactionKey {
  std::string bank, reference;
  std::int32_t uniquifier;
};

// One run of the four checks over one instance. They share the frame (counters, log, stop flag),
// the fix flag and the subview slots. The transaction table is open in two slots: kTransactionSlot
// holds the current transaction that is read and updated by key, kSearchSlot is walked, so a walk
// does not move the record under repair. A method that reads a bank, line or transaction leaves it
// current in its slot, and callers rely on that.
class Run {
 public:
  explicit Run(Instance& in) : in_(in), f_(in, kSpec) {}
  Status Go();

 private:
  ViewRecord Slot(int slot) { return SubviewRecord(in_, slot); }
  // Makes the bank current in kBankSlot; false leaves the decimals of the bank read before in
  // force.
  bool ReadBank(const std::string& bank);
  bool ReadTransaction(const TransactionKey& k);
  std::vector<std::string> Banks();
  std::vector<TransactionKey> Transactions(const std::string& filter);
  // Runs `work` in one transaction on a bank read afresh; the bank's
  // matched and previously reconciled totals as `work` leaves them in
  // *match and *prev are written back before the commit.
  Status Repair(const std::string& bank, const std::function<Status(Decimal*, Decimal*)>& work);
  // The resets of checks 1 and 2, inside a Repair.
  Status ResetLine(const std::string& bank, std::int32_t counter, Decimal* prev);
  Status ResetGroupTransactions(const std::string& bank, std::int32_t group, Decimal* match);
  // Opens a Repair of its own, so it is called from outside one, unlike the two resets above.
  Status Dissolve(const std::string& bank, std::int32_t group);
  // The unlink of checks 3 and 4: one update of the current transaction.
  Status Unlink();

  // Each check answers 0 when it ran through or was stopped, and otherwise the status of the
  // repair that failed, which ends that check at once.
  Status MissingGroups();
  Status Groups();
  Status Lines();
  Status Linked();

  Instance& in_;
  integrity::Frame f_;
  // Whether differences are repaired or only reported. Go clears it when the frame cannot begin
  // repairs, and the run then goes on as a report.
  bool fix_ = false;
};

bool Run::ReadBank(const std::string& bank) {
  const ViewRecord b = Slot(kBankSlot);
  Chain c;
  c.Run(::SvInit, b).PutText(b, bk::BANKCODE, bank).Run(::SvRead, b);
  if (c.status() != 0) return false;
  // Amounts of the following messages belong to this bank, so its number of decimals goes to the
  // frame with each successful read.
  f_.set_decimals(b.I16(bk::BANKNODEC));
  return true;
}

bool Run::ReadTransaction(const TransactionKey& k) {
  // On success the header stays current in kTransactionSlot; Unlink and the field reads in checks
  // 3 and 4 work on that record.
  const ViewRecord t = Slot(kTransactionSlot);
  Chain c;
  c.Run(::SvInit, t).PutText(t, th::BANKCODE, k.bank).PutText(t, th::REFERENCE, k.reference)
      .PutI32(t, th::UNIQUIFIER, k.uniquifier).Run(::SvRead, t);
  return c.status() == 0;
}

// The codes are gathered before any bank is handled, because the checks read single banks through
// the same slot and would disturb a walk still under way.
std::vector<std::string> Run::Banks() {
  std::vector<std::string> banks;
  const ViewRecord b = Slot(kBankSlot);
  ::SvInit(b.view());
  integrity::Collect(b, 0, "", [&](const ViewRecord& r) { banks.push_back(r.Raw(bk::BANKCODE)); });
  return banks;
}

// Gathers the keys first and leaves the updating to the caller: ResetGroupTransactions clears the
// very fields its filter selects by, which must not happen in the middle of the walk.
std::vector<TransactionKey> Run::Transactions(const std::string& filter) {
  std::vector<TransactionKey> keys;
  const ViewRecord t = Slot(kSearchSlot);
  ::SvInit(t.view());
  integrity::Collect(t, 0, filter, [&](const ViewRecord& r) {
    keys.push_back({r.Raw(th::BANKCODE), r.Raw(th::REFERENCE), r.I32(th::UNIQUIFIER)});
  });
  return keys;
}

Status Run::Repair(const std::string& bank,
                   const std::function<Status(Decimal*, Decimal*)>& work) {
  // Nothing has been written yet, so a transaction that cannot be begun needs no rollback.
  if (IsError(TransactionBegin(in_))) return kFailed;
  const ViewRecord b = Slot(kBankSlot);
  Status s = ReadBank(bank) ? 0 : kFailed;
  // The totals as they stand inside the transaction. `work` changes these two copies, not the
  // record. With PLINMATCH at 500.00 and one reset transaction of 120.00, `match` ends at 380.00.
  // After a failed read the copies are not used, since `s` already holds the failure.
  Decimal match = b.Dec(bk::PLINMATCH), prev = b.Dec(bk::PLINPREV);
  if (s == 0) s = work(&match, &prev);
  // `work` has written lines, transactions or a group meanwhile, so the bank is read once more and
  // the two totals are put on the record as it stands now.
  if (s == 0 && !ReadBank(bank)) s = kFailed;
  if (s == 0) {
    Chain c;
    c.PutDec(b, bk::PLINMATCH, match).PutDec(b, bk::PLINPREV, prev).Run(integrity::UpdatePosted, b);
    if (c.failed()) s = c.status();
  }
  // A commit that fails is treated like a failed step and goes through the same rollback.
  if (s == 0 && IsError(TransactionCommit(in_))) s = kFailed;
  if (s != 0) {
    TransactionRollback(in_);
    return s;
  }
  return 0;
}

Status Run::ResetLine(const std::string& bank, std::int32_t counter, Decimal* prev) {
  const ViewRecord l = Slot(kLineSlot);
  // The caller knows only the counter, while the main key also holds REFERENCE, so the line is
  // sought in the order by counter. Order 0 is set again after the update, whether or not that
  // succeeded, because read_line in check 3 reads by bank, reference and counter.
  Chain c;
  c.Run(::SvInit, l).PutText(l, ln::BANKCODE, bank).Check(::SvOrder(l.view(), ln::kKeyByCounter))
      .PutI32(l, ln::COUNTER, counter);
  const std::string filter = "BANKCODE = " + FilterQuote(bank) + " AND COUNTER = " + Number(counter);
  c.Check(::SvBrowse(l.view(), filter.c_str(), 1)).Check(::SvFetch(l.view()));
  // A line that is no longer there fails the whole repair, so the bank's totals are not changed
  // for a line that was not reset.
  if (c.status() != 0) return kFailed;
  *prev = DifferenceOf(*prev, l.Dec(ln::PREVRECAMT));
  // Puts the line back to unmatched: out of its group, with no transaction reference, amount or
  // error. The line itself and its AMOUNT stay, so the bank's imported total does not change.
  Chain u;
  u.PutI16(l, ln::SWUSED, 0).PutI32(l, ln::MTMUNIQ, 0).PutI16(l, ln::IMPSTATUS, kUnmatched)
      .PutDec(l, ln::QMAMOUNT, Decimal()).PutText(l, ln::QMREF, "").PutI16(l, ln::STATUS, 0)
      .PutI16(l, ln::SWMTMERROR, 0).PutI16(l, ln::SWFORBATCH, 0).Run(integrity::UpdatePosted, l);
  ::SvOrder(l.view(), 0);
  return u.failed() ? u.status() : 0;
}

// Takes the transactions in use by the group out of it and lowers the matched total by each one's
// BANKAMOUNT. No transaction found is a success and leaves `match` as it was. Called a second time
// for the same group it finds none, because SWUSED is 0 by then.
Status Run::ResetGroupTransactions(const std::string& bank, std::int32_t group,
                                   Decimal* match) {
  const std::string filter = "BANKCODE = " + FilterQuote(bank) + " AND SWUSED > 0 AND ZQMTMUNIQ = " +
                             Number(group);
  const ViewRecord t = Slot(kTransactionSlot);
  for (const TransactionKey& k : Transactions(filter)) {
    // The key comes from the walk just made; if it cannot be read now, the failure makes Repair
    // roll back the transactions already reset.
    if (!ReadTransaction(k)) return kFailed;
    *match = DifferenceOf(*match, t.Dec(th::BANKAMOUNT));
    Chain u;
    u.PutI16(t, th::SWUSED, 0).PutI32(t, th::ZQMTMUNIQ, 0).PutI16(t, th::SWPLIN, 0)
        .PutText(t, th::PLINREF, "").PutI32(t, th::PLINUNIQ, 0).PutI16(t, th::ZQIMPSTAT, 0)
        .Run(integrity::UpdatePosted, t);
    if (u.failed()) return u.status();
  }
  return 0;
}

Status Run::Dissolve(const std::string& bank, std::int32_t group) {
  // Lines first, then transactions, then the group record itself, all in one transaction: a
  // failure at any of them keeps the group with its members.
  return Repair(bank, [&](Decimal* match, Decimal* prev) -> Status {
    const ViewRecord l = Slot(kLineSlot);
    // Counters are collected before the first reset, as ResetLine sets MTMUNIQ to 0 and so takes
    // the line out of this filter.
    std::vector<std::int32_t> counters;
    ::SvInit(l.view());
    integrity::Collect(l, 0, "BANKCODE = " + FilterQuote(bank) + " AND MTMUNIQ = " + Number(group),
                       [&](const ViewRecord& r) { counters.push_back(r.I32(ln::COUNTER)); });
    for (std::int32_t counter : counters)
      if (Status s = ResetLine(bank, counter, prev); s != 0) return s;
    if (Status s = ResetGroupTransactions(bank, group, match); s != 0) return s;
    const ViewRecord g = Slot(kGroupSlot);
    Chain d;
    // The group is read before it is deleted; a group that cannot be read fails the chain, and the
    // resets above are rolled back.
    d.Run(::SvInit, g).PutText(g, gr::BANKCODE, bank).PutI32(g, gr::UNIQUIFIER, group)
        .Run(::SvRead, g).Run(integrity::DeletePosted, g);
    return d.failed() ? d.status() : 0;
  });
}

Status Run::Unlink() {
  const ViewRecord t = Slot(kTransactionSlot);
  Chain u;
  // Works on whatever transaction is current in kTransactionSlot, so ReadTransaction must have
  // succeeded just before. It runs outside Repair and leaves the bank's totals alone. ZQMTMUNIQ
  // becomes 0, which also takes the transaction out of the last walk of check 4.
  u.PutI16(t, th::PROCESSCMD, 0).PutDec(t, th::ZQAMOUNT, Decimal()).PutI16(t, th::SWPLIN, 0)
      .PutI16(t, th::SWUSED, 0).PutI16(t, th::SWFROMPLIN, 0).PutI16(t, th::SWPLINORIG, 0)
      .PutText(t, th::PLINRFORIG, "").PutText(t, th::PLINREF, "").PutText(t, th::RECONDESC, "")
      .PutI32(t, th::ZQUNIQORIG, 0).PutI32(t, th::PLINUNIQ, kUnlinkedLine)
      .PutDec(t, th::ZQMTONEBAL, Decimal()).PutI16(t, th::ZQIMPSTAT, 0)
      .PutI16(t, th::SWZQSTATUS, 0).PutI32(t, th::ZQMTMUNIQ, 0).Run(integrity::UpdatePosted, t);
  return u.failed() ? u.status() : 0;
}

// ---- Check 1: lines whose match group is missing ----

Status Run::MissingGroups() {
  // A refused header ends the check with 0: being stopped is not a failure, and Go looks at the
  // stop flag itself.
  if (!f_.Header(kGroupsHeader)) return 0;
  f_.Position(1);
  const ViewRecord l = Slot(kLineSlot), g = Slot(kGroupSlot);
  for (const std::string& bank : Banks()) {
    if (f_.stop) break;
    ReadBank(bank);
    struct Line {
      std::int32_t counter, group;
    };
    // Copied out of the walk because ResetLine browses the same line slot. The 8 in the filter is
    // kMultiple.
    std::vector<Line> lines;
    ::SvInit(l.view());
    integrity::Collect(l, 0, "BANKCODE = " + FilterQuote(bank) + " AND IMPSTATUS = 8",
                       [&](const ViewRecord& r) {
                         lines.push_back({r.I32(ln::COUNTER), r.I32(ln::MTMUNIQ)});
                       });
    for (const Line& line : lines) {
      if (!f_.Detail(kGroupsHeader, Trimmed(bank) + " " + Zero6(line.group))) return 0;
      Chain c;
      c.Run(::SvInit, g).PutText(g, gr::BANKCODE, bank).PutI32(g, gr::UNIQUIFIER, line.group)
          .Run(::SvRead, g);
      // The group exists, so this line is in order here; whether the group's amounts and counts
      // are right is left to check 2.
      if (c.status() == 0) continue;
      ++f_.found;
      f_.Put(kGroupMissing, kError, Trimmed(bank), Zero6(line.group));
      // One line on the statement side against no group record, shown as 1 and 0.
      f_.Put(kBankSide, kDetail, Count4(1), Count4(0));
      if (!fix_) continue;
      // Line and transactions are reset together, so the bank's totals follow both or neither. If
      // two lines name the same missing group, each is reported and reset on its own, but the
      // transactions are taken off the matched total only with the first: the second call finds
      // none still in use.
      const Status s = Repair(bank, [&](Decimal* match, Decimal* prev) -> Status {
        if (Status r = ResetLine(bank, line.counter, prev); r != 0) return r;
        return ResetGroupTransactions(bank, line.group, match);
      });
      if (s != 0) return s;
      ++f_.fixed;
    }
  }
  f_.Summary(kSummaryFixed, kSummaryFound, kGroupsTitle);
  f_.Position(25);
  return 0;
}

// ---- Check 2: match groups against their lines and transactions ----

Status Run::Groups() {
  if (!f_.Header(kGroupsHeader)) return 0;
  const ViewRecord l = Slot(kLineSlot), g = Slot(kGroupSlot), t = Slot(kSearchSlot);
  for (const std::string& bank : Banks()) {
    if (f_.stop) break;
    ReadBank(bank);
    std::vector<std::int32_t> groups;
    ::SvInit(g.view());
    // Groups with STATUS 1 are left out and so are never dissolved here; check 3 counts their
    // amount as previously reconciled.
    integrity::Collect(g, 0,
                       "BANKCODE = " + FilterQuote(bank) + " AND UNIQUIFIER > 0 AND STATUS != 1",
                       [&](const ViewRecord& r) { groups.push_back(r.I32(gr::UNIQUIFIER)); });
    // Each side of the bank's groups, totalled in one pass: the check
    // stays linear in the lines and transactions of the bank.
    struct Side {
      Decimal total;
      std::int32_t count = 0;
    };
    // Keyed by the group number. The same conditions as in ResetGroupTransactions select the cash
    // book side, so what is totalled here is what a dissolve would take back.
    std::map<std::int32_t, Side> cash_book, statement;
    ::SvInit(t.view());
    integrity::Collect(t, 0,
                       "BANKCODE = " + FilterQuote(bank) + " AND SWUSED > 0 AND ZQMTMUNIQ > 0",
                       [&](const ViewRecord& r) {
                         Side& side = cash_book[r.I32(th::ZQMTMUNIQ)];
                         side.total = SumOf(side.total, r.Dec(th::BANKAMOUNT));
                         ++side.count;
                       });
    ::SvInit(l.view());
    integrity::Collect(l, 0, "BANKCODE = " + FilterQuote(bank) + " AND MTMUNIQ > 0",
                       [&](const ViewRecord& r) {
                         Side& side = statement[r.I32(ln::MTMUNIQ)];
                         side.total = SumOf(side.total, r.Dec(ln::AMOUNT));
                         ++side.count;
                       });
    for (std::int32_t group : groups) {
      if (!f_.Detail(kGroupsHeader, Trimmed(bank) + " " + Zero6(group))) return 0;
      Chain c;
      // The list may be older than the table, so the group is read again for its stored totals;
      // one that cannot be read is passed over.
      c.Run(::SvInit, g).PutText(g, gr::BANKCODE, bank).PutI32(g, gr::UNIQUIFIER, group)
          .Run(::SvRead, g);
      if (c.status() != 0) continue;
      // A group without members on a side gets an entry of zero total and zero count here, and
      // differs as soon as the group record holds something else.
      const Side cb = cash_book[group], lines = statement[group];
      const Decimal cb_total = cb.total, bank_total = lines.total;
      const std::int32_t cb_count = cb.count, bank_count = lines.count;
      struct Comparison {
        bool differs;
        std::int32_t message, detail;
        std::string computed, stored;
      };
      // All four comparisons are worked out before any repair, while the group record is still
      // current. The computed value comes first in the detail line, the stored one second.
      const Comparison comparisons[] = {
          {Compare(cb_total, g.Dec(gr::QMAMOUNT)) != 0, kGroupTotal, kCashBookSide,
           f_.Amount(cb_total), f_.Amount(g.Dec(gr::QMAMOUNT))},
          {cb_count != g.I32(gr::CNTQM), kGroupCount, kCashBookSide, Number(cb_count),
           Number(g.I32(gr::CNTQM))},
          {Compare(bank_total, g.Dec(gr::BKAMOUNT)) != 0, kGroupBankTotal, kBankSide,
           f_.Amount(bank_total), f_.Amount(g.Dec(gr::BKAMOUNT))},
          {bank_count != g.I32(gr::CNTBANK), kGroupMissing, kBankSide, Number(bank_count),
           Number(g.I32(gr::CNTBANK))},
      };
      for (const Comparison& cmp : comparisons) {
        if (!cmp.differs) continue;
        ++f_.found;
        f_.Put(cmp.message, kError, Trimmed(bank), Zero6(group));
        f_.Put(cmp.detail, kDetail, cmp.computed, cmp.stored);
        if (!fix_) continue;
        if (Status s = Dissolve(bank, group); s != 0) return s;
        ++f_.fixed;
        // The group is gone once dissolved, so its other differences no longer apply. A group
        // wrong in both amount and count on one side adds 2 to `found` in a report run, but 1 to
        // `found` and 1 to `fixed` in fix mode.
        break;
      }
    }
  }
  f_.Summary(kSummaryFixed, kSummaryFound, kGroupsTitle);
  f_.Position(55);
  return 0;
}

// ---- Check 3: lines against transactions, and the bank's totals ----

Status Run::Lines() {
  if (!f_.Header(kLinesHeader)) return 0;
  const ViewRecord l = Slot(kLineSlot), t = Slot(kTransactionSlot), g = Slot(kGroupSlot),
                   b = Slot(kBankSlot);
  l.Mode(3);
  for (const std::string& bank : Banks()) {
    if (f_.stop) break;
    ReadBank(bank);
    // Computed afresh for each bank from its lines and groups; they are compared with the stored
    // totals once the lines have been repaired.
    Decimal imported, matched, previous;
    bool multiple = false;
    // The bank's lines as the walk reads them: a line is read again by its
    // key only to be repaired.
    struct LineRow {
      std::string reference, qmref;
      std::int32_t counter, uniquifier;
      std::int16_t impstatus, status, error;
      Decimal amount, qmamount;
    };
    // Filled by position: the order must follow the members of LineRow, where neighbouring fields
    // share a type and a swap would go unnoticed.
    const auto row_of = [](const ViewRecord& r) {
      return LineRow{r.Raw(ln::REFERENCE), r.Raw(ln::QMREF),    r.I32(ln::COUNTER),
                     r.I32(ln::UNIQUIFIER), r.I16(ln::IMPSTATUS), r.I16(ln::STATUS),
                     r.I16(ln::SWMTMERROR), r.Dec(ln::AMOUNT),   r.Dec(ln::QMAMOUNT)};
    };
    std::vector<LineRow> rows;
    ::SvInit(l.view());
    integrity::Collect(l, 0, "BANKCODE = " + FilterQuote(bank),
                       [&](const ViewRecord& r) { rows.push_back(row_of(r)); });
    // The bank's transactions by the line they name (PLINUNIQ), read in one
    // pass: the first of each in key order and their total, so that the
    // lines are matched without a search each. Every walk of these checks
    // goes by a unique key: a walk by a key of many equal values (PLINUNIQ
    // is 1 for every transaction no line names) reads each of its blocks
    // from the first of those values on, and grows with their square.
    struct Named {
      TransactionKey first;
      Decimal total;
    };
    std::map<std::int32_t, Named> by_line;
    {
      const ViewRecord s = Slot(kSearchSlot);
      ::SvInit(s.view());
      integrity::Collect(s, 0, "BANKCODE = " + FilterQuote(bank), [&](const ViewRecord& r) {
        const auto [at, added] = by_line.try_emplace(
            r.I32(th::PLINUNIQ),
            Named{{r.Raw(th::BANKCODE), r.Raw(th::REFERENCE), r.I32(th::UNIQUIFIER)}, {}});
        at->second.total = SumOf(at->second.total, r.Dec(th::BANKAMOUNT));
      });
    }
    std::string last;
    for (LineRow& row : rows) {
      const std::string& reference = row.reference;
      const std::int32_t counter = row.counter;
      if (!f_.Detail(kLineText, Trimmed(bank) + " " + Trimmed(reference))) return 0;
      last = reference;
      // The line read by its key for a repair, its row taken afresh after.
      const auto read_line = [&] {
        Chain c;
        c.Run(::SvInit, l).PutText(l, ln::BANKCODE, bank).PutText(l, ln::REFERENCE, reference)
            .PutI32(l, ln::COUNTER, counter).Run(::SvRead, l);
        return c.status() == 0;
      };
      const std::int16_t status = row.impstatus;
      bool found = false;
      bool line_written = false;
      if (status == kOneToMany) {
        // With one transaction to many lines, the transaction cannot name each line, so the line
        // names it by QMREF and UNIQUIFIER. In the other cases the transaction names the line by
        // its counter.
        found = ReadTransaction({bank, row.qmref, row.uniquifier});
      } else if (const auto named = by_line.find(counter); named != by_line.end()) {
        found = ReadTransaction(named->second.first);
      }
      // When nothing was found the slot still holds another record, so its fields are replaced by
      // zero instead of being read.
      const std::int16_t reconciled = found ? t.I16(th::RECONCILED) : 0;
      const Decimal recon_amount = found ? t.Dec(th::RECONAMNT) : Decimal();
      Status repaired = 0;
      // An unmatched line needs no transaction and a line of a group is covered by checks 1 and 2;
      // with other statuses a missing transaction is an error. The repair sets the line to
      // unmatched and clears its link.
      if (!found && status != kUnmatched && status != kMultiple) {
        ++f_.found;
        f_.Put(kNoTransaction, kError, Trimmed(bank), Trimmed(reference));
        if (fix_) {
          Chain u;
          u.Check(read_line() ? 0 : kFailed).PutI16(l, ln::IMPSTATUS, kUnmatched)
              .PutText(l, ln::QMREF, "")
              .PutI16(l, ln::SWFORBATCH, 0).PutI16(l, ln::SWPOSTTOQM, 0)
              .PutI16(l, ln::SWBTCHPOST, 0).PutI32(l, ln::UNIQUIFIER, 0).PutI16(l, ln::STATUS, 0)
              .Run(integrity::UpdatePosted, l);
          repaired = u.failed() ? u.status() : 0;
          if (repaired == 0) ++f_.fixed;
          line_written = true;
        }
      } else if (found && status != kOneToMany) {
        const Decimal amount = row.qmamount;
        // The line says it is unmatched and shows no error, yet an unreconciled transaction names
        // it. The transaction gives way and is unlinked; the line is not written, so its row need
        // not be read again.
        if (status == kUnmatched && row.status == 0 && reconciled == 0 && row.error == 0) {
          ++f_.found;
          f_.Put(kUnmatchedLinked, kError, Trimmed(bank), Trimmed(reference));
          if (fix_) {
            repaired = Unlink();
            if (repaired == 0) ++f_.fixed;
          }
        } else {
          bool differs = false;
          Decimal wanted;
          // What the line's QMAMOUNT must equal: for status 0, 2 or 3 with a reconciled
          // transaction, that one's RECONAMNT; for status 6 with one not at 1, the total of the
          // transactions naming the line. The entry in `by_line` exists then, as the transaction
          // was found through it.
          if ((status == 0 || status == 2 || status == 3) && reconciled == 1) {
            wanted = recon_amount;
            differs = Compare(amount, wanted) != 0;
          } else if (status == kReconciledLine && reconciled != 1) {
            wanted = by_line[counter].total;
            differs = Compare(amount, wanted) != 0;
          }
          if (differs) {
            ++f_.found;
            f_.Put(kAmountDiffers, kError, Trimmed(bank), Trimmed(reference));
            // The line's side first, then the transaction's, as in the `balance` messages of check
            // 4.
            f_.Put(kAmounts, kDetail, f_.Amount(amount), f_.Amount(wanted));
            if (fix_) {
              Chain u;
              u.Check(read_line() ? 0 : kFailed).PutDec(l, ln::QMAMOUNT, wanted)
                  .Run(integrity::UpdatePosted, l);
              repaired = u.failed() ? u.status() : 0;
              if (repaired == 0) ++f_.fixed;
              line_written = true;
            }
          }
        }
      }
      // Leaves before the totals are compared, so a failed repair does not lead to bank totals
      // written from half-checked lines.
      if (repaired != 0) return repaired;
      if (line_written) {
        // The totals below must count the line as it was written: one just set to unmatched has
        // UNIQUIFIER 0 and adds to the imported total only.
        if (!read_line()) continue;
        row = row_of(l);
      }
      const std::int16_t now = row.impstatus;
      const Decimal line_amount = row.amount;
      imported = SumOf(imported, line_amount);
      if (row.uniquifier > 0) {
        // Status 5 is not matched, and status 8 is added through its group further down. A line of
        // 100.00 with status 2, whose transaction has RECONCILED 1 and RECONAMNT 98.00, adds
        // 100.00 to imported and matched but 98.00 to previous; with status 6 it would add its own
        // 100.00 to previous.
        if (now == 0 || now == 1 || now == 2 || now == 3 || now == kReconciledLine ||
            now == kOneToMany)
          matched = SumOf(matched, line_amount);
        const bool done = reconciled == 1 || reconciled == 2 || reconciled == 3;
        if (now == kReconciledLine && done)
          previous = SumOf(previous, line_amount);
        else if (now != kUnmatched && done)
          previous = SumOf(previous, recon_amount);
      }
      if (now == kMultiple) multiple = true;
    }
    // Grouped lines are counted by the group's QMAMOUNT, once for each group and not for each
    // line. Groups are added only if the bank has a line with status 8.
    if (multiple) {
      ::SvInit(g.view());
      integrity::Collect(g, 0, "BANKCODE = " + FilterQuote(bank) + " AND UNIQUIFIER > 0",
                         [&](const ViewRecord& r) {
                           matched = SumOf(matched, r.Dec(gr::QMAMOUNT));
                           if (r.I16(gr::STATUS) == 1)
                             previous = SumOf(previous, r.Dec(gr::QMAMOUNT));
                         });
    }
    // Read again after the repairs, so that the comparison and the update below work on the bank's
    // present record.
    if (!ReadBank(bank)) continue;
    const Decimal s_imported = b.Dec(bk::PLINIMP), s_matched = b.Dec(bk::PLINMATCH),
                  s_previous = b.Dec(bk::PLINPREV);
    if (Compare(imported, s_imported) != 0 || Compare(matched, s_matched) != 0 ||
        Compare(previous, s_previous) != 0) {
      ++f_.found;
      f_.Put(kTotalsDiffer, kError, Trimmed(bank));
      f_.Put(kImported, kDetail, f_.Amount(imported), f_.Amount(s_imported));
      f_.Put(kMatched, kDetail, f_.Amount(matched), f_.Amount(s_matched));
      f_.Put(kPrevious, kDetail, f_.Amount(previous), f_.Amount(s_previous));
      if (fix_) {
        Chain u;
        // The three totals are written together even if only one differs, as they come from the
        // same pass over the lines. It is a single update, made without Repair.
        u.PutDec(b, bk::PLINIMP, imported).PutDec(b, bk::PLINMATCH, matched)
            .PutDec(b, bk::PLINPREV, previous).Run(integrity::UpdatePosted, b);
        if (u.failed()) return u.status();
        ++f_.fixed;
      }
    }
    f_.Detail(kLineText, Trimmed(bank) + " " + Trimmed(last));
  }
  f_.Summary(kSummaryFixed, kSummaryFound, kLinesTitle);
  f_.Position(75);
  return 0;
}

// ---- Check 4: transactions linked to statement lines ----

// An open transaction of a match group that no match uses.
bool Grouped(const ViewRecord& t) {
  // Used twice: on the walked record to choose candidates, and on the record read again before it
  // is reported.
  return t.I16(th::RECONCILED) == 0 && t.I16(th::SWUSED) == 0 && t.I32(th::ZQMTMUNIQ) > 0;
}

Status Run::Linked() {
  if (!f_.Header(kLinkedHeader)) return 0;
  const ViewRecord l = Slot(kLineSlot), t = Slot(kTransactionSlot);
  for (const std::string& bank : Banks()) {
    if (f_.stop) break;
    ReadBank(bank);
    const std::string of_bank = "BANKCODE = " + FilterQuote(bank);
    // The lines of the bank that name a transaction by its uniquifier.
    const auto lines_of = [&](std::int32_t uniquifier, Decimal* total) {
      std::int32_t n = 0;
      ::SvInit(l.view());
      integrity::Collect(l, 0, of_bank + " AND UNIQUIFIER = " + Number(uniquifier),
                         [&](const ViewRecord& r) {
                           if (total != nullptr) *total = SumOf(*total, r.Dec(ln::QMAMOUNT));
                           ++n;
                         });
      return n;
    };
    // Works on the current transaction: reports it and, in fix mode, unlinks it. In a report run
    // it answers 0, so the walk goes on.
    const auto report = [&](std::int32_t message) -> Status {
      ++f_.found;
      f_.Put(message, kError, Trimmed(bank), Trimmed(t.Raw(th::UNFMTREF)));
      if (!fix_) return 0;
      const Status s = Unlink();
      if (s == 0) ++f_.fixed;
      return s;
    };
    // Holds the total of the lines against the transaction's ZQMTONEBAL and corrects the latter.
    // Lines of 30.00 and 45.00 against a stored 70.00 are reported and, in fix mode, 75.00 is
    // written.
    const auto balance = [&](const Decimal& total) -> Status {
      const Decimal stored = t.Dec(th::ZQMTONEBAL);
      if (Compare(total, stored) == 0) return 0;
      ++f_.found;
      f_.Put(kAmountDiffers, kError, Trimmed(bank), Trimmed(t.Raw(th::UNFMTREF)));
      f_.Put(kAmounts, kDetail, f_.Amount(total), f_.Amount(stored));
      if (!fix_) return 0;
      Chain u;
      u.PutDec(t, th::ZQMTONEBAL, total).Run(integrity::UpdatePosted, t);
      if (u.failed()) return u.status();
      ++f_.fixed;
      return 0;
    };
    // The bank's transactions of the three walks below, read in one walk
    // of the table. The repairs of the first can only take a transaction
    // out of the third (an unlink clears its group), never into it, and
    // change none of the second: the third's are tested again as read.
    std::vector<TransactionKey> linked, reconciled, grouped;
    {
      const ViewRecord s = Slot(kSearchSlot);
      ::SvInit(s.view());
      integrity::Collect(s, 0, of_bank + " AND (SWPLIN > 0 OR ZQMTMUNIQ > 0)",
                         [&](const ViewRecord& r) {
                           const TransactionKey k{r.Raw(th::BANKCODE), r.Raw(th::REFERENCE),
                                                  r.I32(th::UNIQUIFIER)};
                           const std::int16_t state = r.I16(th::RECONCILED);
                           // The lists can overlap: an open transaction with SWPLIN set and an
                           // unused group goes into both `linked` and `grouped`. `linked` and
                           // `reconciled` cannot, as RECONCILED is 0 for one and 1 for the other.
                           if (state == 0 && r.I16(th::SWPLIN) > 0) linked.push_back(k);
                           if (state == 1 && r.I16(th::SWPLIN) > 0 &&
                               r.I16(th::ZQIMPSTAT) == kOneToMany)
                             reconciled.push_back(k);
                           if (Grouped(r)) grouped.push_back(k);
                         });
    }
    for (const TransactionKey& k : linked) {
      if (!f_.Detail(kLinkedHeader, Trimmed(bank) + " " + Trimmed(k.reference))) return 0;
      if (!ReadTransaction(k)) continue;
      const std::int16_t state = t.I16(th::ZQIMPSTAT);
      Status s = 0;
      // The link is followed the way the status was made: one-to-many by the lines that name the
      // transaction, whose total must then agree; a group only while no match uses it; otherwise
      // by the one line whose COUNTER is the transaction's PLINUNIQ.
      if (state == kOneToMany) {
        Decimal total;
        s = lines_of(k.uniquifier, &total) == 0 ? report(kNoLine) : balance(total);
      } else if (state == kMultiple) {
        if (t.I16(th::SWUSED) == 0 && t.I32(th::ZQMTMUNIQ) > 0 && lines_of(k.uniquifier, nullptr) == 0)
          s = report(kNoLine);
      } else {
        std::int32_t n = 0;
        ::SvInit(l.view());
        integrity::Collect(l, 0, of_bank + " AND COUNTER = " + Number(t.I32(th::PLINUNIQ)),
                           [&](const ViewRecord&) { ++n; });
        if (n == 0) s = report(kNoLine);
      }
      if (s != 0) return s;
    }
    for (const TransactionKey& k : reconciled) {
      if (!ReadTransaction(k)) continue;
      Decimal total;
      // The count is not looked at: a reconciled transaction is not unlinked here. Without lines
      // the total is 0, and a stored balance other than 0 is reported and corrected to 0.
      lines_of(k.uniquifier, &total);
      if (Status s = balance(total); s != 0) return s;
    }
    for (const TransactionKey& k : grouped) {
      // An unlink in the first walk has set ZQMTMUNIQ to 0, so a transaction already repaired
      // there is not reported a second time.
      if (!ReadTransaction(k) || !Grouped(t)) continue;
      if (Status s = report(kNoLine); s != 0) return s;
    }
  }
  f_.Summary(kSummaryFixed, kSummaryFound, kLinkedTitle);
  f_.Position(98);
  return 0;
}

Status Run::Go() {
  // Lock, meter, log, repairs and subviews are set up in this order, and the checks start only
  // when all slots are open. A refused lock returns without Finish; the later exits call it first.
  if (!f_.Lock()) return integrity::kNotRun;
  fix_ = f_.FixMode();
  if (!f_.OpenMeter()) {
    f_.Finish(true);
    return integrity::kNotRun;
  }
  f_.StartLog();
  // Without the right to repair the run still goes on, but as a report only.
  if (!f_.BeginRepairs()) fix_ = false;
  for (int slot = 0; slot < kSlotTotal; ++slot) {
    if (IsError(standalone::SubviewEnsureOpen(in_, slot)) || !Slot(slot).open()) {
      // In the order of the slot numbers, so that the message names the table that would not open.
      // QMTRHD stands twice, for the transaction slot and the search slot.
      constexpr const char* kTables[kSlotTotal] = {"QMBANK", "QMTRHD", "QMRIMP", "QMRIMPMM",
                                                   "QMTRHD"};
      f_.Put(kCannotOpen, integrity::kFailure, kTables[slot]);
      f_.missing = true;
      f_.Finish(true);
      standalone::SubviewsClose(in_);
      return integrity::kNotRun;
    }
  }
  // The order matters: the group checks come first because a dissolved group changes lines,
  // transactions and bank totals, and check 3 then computes the totals from what is left.
  const std::function<Status()> checks[] = {[&] { return MissingGroups(); },
                                             [&] { return Groups(); },
                                             [&] { return Lines(); },
                                             [&] { return Linked(); }};
  int sum = 0;
  for (const auto& check : checks) {
    if (f_.stop) break;
    // A failed check does not keep the next from running; only the stop flag does. The statuses
    // are added up and judged once at the end.
    sum += check();
  }
  // A walk the store broke off checked only part of the company.
  const bool stopped = f_.stop || integrity::walk_failed;
  f_.Finish((sum > 0 && sum != 10) || integrity::walk_failed);
  standalone::SubviewsClose(in_);
  // The return value tells whether the run reached its end. A failed repair does not change it;
  // that is passed on through the argument of Finish.
  return stopped ? integrity::kNotRun : 0;
}

}  // namespace

// A new Run for each call, so the fix flag and the frame start afresh.
Status Check(Instance& in) { return Run(in).Go(); }

}  // namespace qm::activation::ZQINTCK
