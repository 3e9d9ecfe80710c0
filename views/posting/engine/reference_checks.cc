// QM0095 posting: the reference checks before printing (run_steps.h).
//
// Before a print run the screens ask whether the numbers the run would
// issue (POSTTYPE 2 and 4), or the references already typed into the
// entries (POSTTYPE 5), are taken by a transaction. The checks read and
// write nothing else: the answer is true (a duplicate or a problem) or
// false, and CHKNOLINES holds the forms a range run needs. A check that
// cannot run (its views do not open) cannot tell that the numbers are free,
// so it answers true like any other problem: a print run is never let on
// unchecked.
//
// The batch-range check tests the duplicate switch (SWDUPRCPT) of each
// batch's own bank: a bank whose receipts are not checked has its batches
// passed, the others' are checked.
#include <algorithm>
#include <vector>

#include "cheques.h"
#include "diagnostics.h"
#include "framework/message_posting.h"
#include "framework/routines.h"
#include "views/glentries/shared/gl_values.h"
#include "host/core/bytes.h"
#include "host/db/filter.h"
#include "run_steps.h"

namespace qm::posting {

using namespace framework;
using host::db::FilterQuote;

namespace {

constexpr std::int32_t kTaken = 38074, kNothingToCheck = 38075, kSingleReference = 38076,
                       kTakenByLine = 38078;
constexpr std::int16_t kAlign = 1;

bool IsChequeRun(Instance& in) { return FieldInt16(in, kPostType) == kCheques; }

// Whether the bank (read by BankRead) has references of this kind checked.
bool Checked(Instance& in) {
  const ChequeRun& cr = ChequeRunOf(in);
  return IsChequeRun(in) ? cr.dup_cheques == 0 : cr.dup_receipts == 0;
}

// Runs `op` on the batch control with its checks off. Cleared or read in
// its ordinary mode, the batch control fills in its bank's details and hands
// the bank on to the composed entry header, which recalculates the taxes of
// the entry it still holds and saves that entry's lines: a write, refused
// with a message in a batch closed to entries. The checks only read rows;
// the bank they need they read themselves (BankRead).
template <class Op>
Status Quietly(const ViewRecord& c, Op op) {
  Status s = c.Mode(kModeNoChecks);
  if (!IsError(s)) s = op();
  c.Mode(0);
  return s;
}

// The batches of the record's range of bank BANKCODEFR, marked to post and
// active; `extra` narrows them.
std::string RangeFilter(Instance& in, std::string_view extra = {}) {
  return "BATCHID >= " + FilterQuote(host::core::Fixed(FieldText(in, kBatchIdFr), kBatchIdSize)) +
         " AND BATCHID <= " +
         FilterQuote(host::core::Fixed(FieldText(in, kBatchIdTo), kBatchIdSize)) +
         " AND BANKCODE = " +
         FilterQuote(host::core::Fixed(FieldText(in, kBankCodeFr), kBankCodeSize)) +
         " AND SWTOPOST != 0 AND ACTIVESW = " + FilterQuote("A") + std::string(extra);
}

// Walks the batches under `filter`, `each` on QMBCTL; the number walked.
template <class Each>
int ForBatches(Instance& in, const std::string& filter, Each each) {
  const ViewRecord c = SubviewRecord(in, kBatchControl);
  if (!c.open() || IsError(Quietly(c, [&] { return SvInit(c.view()); })) ||
      IsError(SvOrder(c.view(), 0)) || IsError(SvBrowse(c.view(), filter.c_str(), 1)))
    return 0;
  int n = 0;
  while (!IsError(SvFetch(c.view()))) {
    ++n;
    if (!each(c)) break;
  }
  return n;
}

// Positions the batch control on `batch`: the entry headers composed
// under it are browsed within it.
bool BatchRead(Instance& in, const std::string& batch) {
  const ViewRecord c = SubviewRecord(in, kBatchControl);
  return !IsError(Quietly(c, [&] {
    Status s = SvInit(c.view());
    if (!IsError(s)) s = c.PutText("BATCHID", batch);
    return IsError(s) ? s : SvRead(c.view());
  }));
}

// True when a transaction of the bank has a reference within [from, to].
bool TransactionWithin(Instance& in, const std::string& bank, const std::string& from,
                       const std::string& to) {
  const ViewRecord t = SubviewRecord(in, kTrHeaderSearch);
  const std::string filter = "BANKCODE = " + FilterQuote(bank) + " AND REFERENCE >= " +
                             FilterQuote(from) + " AND REFERENCE <= " + FilterQuote(to);
  return t.open() && !IsError(SvInit(t.view())) && !IsError(SvOrder(t.view(), 7)) &&
         !IsError(SvBrowse(t.view(), filter.c_str(), 1)) && !IsError(SvFetch(t.view()));
}

// 1 when the range may be checked; 0 after 38075 (no batch) or 38076 (a
// single-reference batch).
int SingleReferenceCheck(Instance& in) {
  if (FieldInt16(in, kSwGetRange) == 0 || FieldInt16(in, kSwUnposted) == 0) return 1;
  std::string single;
  const int batches = ForBatches(in, RangeFilter(in), [&](const ViewRecord& c) {
    if (c.I16("SINGLEREF") != 1) return true;
    single = c.Raw("BATCHID");
    return false;
  });
  if (batches == 0) {
    ErrPost(in, kNothingToCheck);
    return 0;
  }
  if (!single.empty()) {
    ErrPost(in, kSingleReference, MessageArg::Text(host::core::TrimmedTrailingBlanksAndNuls(single)));
    return 0;
  }
  return 1;
}

// The forms a print run of the range's batches needs.
std::int32_t FormCount(Instance& in) {
  const bool cheques = IsChequeRun(in);
  const std::int16_t style = FieldInt16(in, kChkStyle);
  const std::int32_t per_form = std::max<std::int16_t>(FieldInt16(in, kChkLines), 1);
  const ViewRecord h = SubviewRecord(in, kBatchHeader);
  std::vector<std::string> batches;
  ForBatches(
      in,
      RangeFilter(in, cheques ? " AND SWMULTLOCK = 0 AND SWPRINTDEP = 0" : " AND SWMULTLOCK = 0"),
      [&](const ViewRecord& c) {
        batches.push_back(c.Raw("BATCHID"));
        return true;
      });
  std::int32_t forms = 0;
  for (const std::string& batch : batches) {
    const std::string filter = "BATCHID = " + FilterQuote(batch) + " AND SWCHQPRN = 0";
    if (!BatchRead(in, batch) || IsError(SvInit(h.view())) || IsError(SvBrowse(h.view(), filter.c_str(), 1))) continue;
    while (!IsError(SvFetch(h.view()))) {
      const int sign = h.Dec("TOTAMOUNT").Sign();
      if (cheques ? sign >= 0 : sign < 0) continue;
      if (cheques && style == 1)
        forms += std::max<std::int32_t>((h.I32("NODETAILS") + per_form - 1) / per_form, 1);
      else
        forms += 1;
    }
  }
  return forms;
}

// The reference-range check with the views open: true for a duplicate or
// a problem.
bool RangeCheck(Instance& in) {
  BatchRun& b = BatchRunOf(in);
  ChequeRun& cr = ChequeRunOf(in);
  const bool range = FieldInt16(in, kSwGetRange) == 1;
  const std::string bank_from = host::core::Fixed(FieldText(in, kBankCodeFr), kBankCodeSize);
  const std::string from = host::core::Fixed(FieldText(in, kBatchIdFr), kBatchIdSize);
  std::string filter;
  if (range) {
    filter = "BATCHID >= " + FilterQuote(from) + " AND BANKCODE = " + FilterQuote(bank_from) +
             " AND ACTIVESW = " + FilterQuote("A") + " AND SWTOPOST != 0 AND SWMULTLOCK = 0";
    if (IsChequeRun(in)) filter += " AND SWPRINTDEP = 0";
  } else {
    filter = "BATCHID = " + FilterQuote(from) + " AND BANKCODE = " + FilterQuote(bank_from);
  }
  std::string bank;
  ForBatches(in, filter, [&](const ViewRecord& c) {
    b.batch_id = c.Raw("BATCHID");
    bank = c.Raw("BANKCODE");
    return false;
  });
  if (bank.empty()) {
    ErrPost(in, kNothingToCheck);
    return true;
  }
  if (IsError(BankRead(in, bank, nullptr))) return true;
  if (!range) {
    if (!Checked(in)) return false;
    if (IsError(NextNumber(in))) return true;
    return TransactionWithin(in, b.bank.code, cr.issued_text, cr.issued_text);
  }
  if (SingleReferenceCheck(in) == 0) return true;
  if (IsError(NextNumber(in))) return true;
  const std::int32_t one = 1;
  if (FieldInt16(in, kChkStatus) == kAlign) {
    host::core::StoreAt(one, in.FieldPtr(kChkNoLines));
    return false;
  }
  const std::int32_t forms = FormCount(in);
  if (forms == 0) return false;
  host::core::StoreAt(forms, in.FieldPtr(kChkNoLines));
  const std::string first = cr.issued_text;
  cr.issued_text = IssuedNumberText(cr.issued - 1 + forms, cr.prefix, IsChequeRun(in));
  const std::int16_t style = FieldInt16(in, kChkStyle);
  if (!Checked(in) || (IsChequeRun(in) && (style == 3 || style == 4))) return false;
  return TransactionWithin(in, b.bank.code, first, cr.issued_text);
}

// The batch-range check with the views open.
bool BatchRangeCheck(Instance& in) {
  const ViewRecord h = SubviewRecord(in, kBatchHeader);
  const ViewRecord td = SubviewRecord(in, kTrDetail);
  if (!h.open() || !td.open()) return true;  // nothing checked: a problem
  const std::string filter =
      FieldInt16(in, kSwGetRange) != 0
          ? "BATCHID >= " +
                FilterQuote(host::core::Fixed(FieldText(in, kBatchIdFr), kBatchIdSize)) +
                " AND BATCHID <= " +
                FilterQuote(host::core::Fixed(FieldText(in, kBatchIdTo), kBatchIdSize)) +
                " AND SWTOPOST != 0 AND ACTIVESW = " + FilterQuote("A")
          : "BATCHID = " + FilterQuote(host::core::Fixed(FieldText(in, kBatchIdFr), kBatchIdSize));
  std::vector<std::pair<std::string, std::string>> batches;  // batch, bank
  ForBatches(in, filter, [&](const ViewRecord& c) {
    batches.emplace_back(c.Raw("BATCHID"), c.Raw("BANKCODE"));
    return true;
  });
  if (batches.empty()) {
    ErrPost(in, kNothingToCheck);
    return true;
  }
  for (const auto& [batch, bank] : batches) {
    if (IsError(BankRead(in, bank, nullptr))) return true;
    const std::string entries = "BATCHID = " + FilterQuote(batch);
    if (!BatchRead(in, batch) || IsError(SvInit(h.view())) || IsError(h.PutText("ENTRYNO", "00001")) ||
        IsError(SvBrowse(h.view(), entries.c_str(), 1)) || IsError(SvFetch(h.view()))) {
      ErrPost(in, kNothingToCheck);
      return true;
    }
    // A bank whose receipt references are not checked passes its batch.
    if (ChequeRunOf(in).dup_receipts == 1) continue;
    do {
      const std::string reference = EntryReference(h.Raw("REFERENCE"));
      // The entry's bank, or the batch's when the entry names none.
      std::string entry_bank = h.Raw("BANKCODE");
      if (host::core::TrimmedTrailingBlanksAndNuls(entry_bank).empty()) entry_bank = bank;
      if (TransactionWithin(in, entry_bank, reference, reference)) {
        ErrPost(in, kTaken, MessageArg::Text(host::core::TrimmedTrailingBlanksAndNuls(reference)));
        return true;
      }
      if (host::core::TrimmedTrailingBlanksAndNuls(reference).empty()) continue;
      const std::string lines =
          "BANKCODE = " + FilterQuote(entry_bank) + " AND RCPTNO = " + FilterQuote(reference);
      if (!IsError(SvOrder(td.view(), 6)) && !IsError(SvBrowse(td.view(), lines.c_str(), 1)) &&
          !IsError(SvFetch(td.view()))) {
        ErrPost(in, kTakenByLine, MessageArg::Text(host::core::TrimmedTrailingBlanksAndNuls(reference)),
                MessageArg::Text(host::core::TrimmedTrailingBlanksAndNuls(td.Raw("REFERENCE"))));
        return true;
      }
    } while (!IsError(SvFetch(h.view())));
  }
  return false;
}

// Runs `check` with the command's views open. Views that do not open (the
// opening has posted why: 37953, 38010) answer true, as a problem does.
// The status is 0 either way: the answer is *duplicates.
Status WithViews(Instance& in, bool (*check)(Instance&), bool* duplicates) {
  *duplicates = true;
  if (IsError(CommandBegin(in))) return 0;
  *duplicates = check(in);
  CommandEnd(in, 0);
  return 0;
}

}  // namespace

Status ReferenceRangeCheck(Instance& in, bool* duplicates) {
  return WithViews(in, RangeCheck, duplicates);
}

Status BatchRangeReferenceCheck(Instance& in, bool* duplicates) {
  return WithViews(in, BatchRangeCheck, duplicates);
}

}  // namespace qm::posting
