// QM0095 posting: opening and composing the posting views, and closing
// them again.
#include "opening.h"

#include <array>
#include <span>

#include "diagnostics.h"
#include "framework/message_posting.h"
#include "framework/meters.h"
#include "framework/standalone_slots.h"
#include "framework/slots.h"
#include "host/runtime/subview_calls.h"

namespace qm::posting {

using namespace framework;
using standalone::ComposeRow;

namespace {

// No slot carries this number, since the Slot enum counts up from 0, so in a partner list it can
// stand for an empty pair.
constexpr int kNone = -1;
constexpr std::int32_t kMeterOpening = 37953;  // also the message of a view that did not open
constexpr std::int32_t kNotOpened = 38010;
// Posted by ComposeFailed. Only the A/R, A/P, job cost and tax tracking groups have a message of
// their own; the other groups pass 0 and leave just their diagnostics line.
constexpr std::int32_t kArComposeFailed = 38019, kApComposeFailed = 38022,
                       kPmComposeFailed = 38033, kTaxComposeFailed = 38070;

// Captions of our own views by slot; the module views' are made from their
// stand-in's table and roto ID.
struct Caption {
  int slot;
  const char* text;
};
// Searched from the top by SlotCaption, so the order of the rows is free and the first row for a
// slot wins. A slot without a row is not an error: it gets the made-up "Accpac ..." caption
// instead.
constexpr Caption kCaptions[] = {
    {kOptions, "Company Options"},
    {kBatchControl, "Batch Control"},
    {kBatchHeader, "Batch Header"},
    {kBatchDetail, "Batch Detail"},
    {kBatchSubDetail, "Batch Applied Documents"},
    {kBatchAdjustments, "Batch Adjustments"},
    {kBatchPayee, "Batch Payee"},
    {kBatchJobSub, "Batch Document Job Cost"},
    {kBatchJobDetail, "Batch Detail Job Cost"},
    {kPostErrors, "Posting Error"},
    {kMiscCodes, "Miscellaneous Codes"},
    {kBank, "Bank"},
    {kTrHeader, "Transaction Header"},
    {kTrHeaderSearch, "Transaction Header Search"},
    {kTrHeaderAdj, "Transaction Header Adj"},
    {kTrDetail, "Transaction Detail"},
    {kTrSubDetail, "Transaction Applied Documents"},
    {kTrJobCost, "Transaction Job Cost"},
    {kTrAudit, "Transaction Audit"},
    {kBatchDetailValues, "Batch Detail Optional Fields"},
    {kBatchHeaderValues, "Batch Header Optional Fields"},
    {kTrDetailValues, "Transaction Detail Optional Fields"},
    {kTrHeaderValues, "Transaction Header Optional Fields"},
    {kOptFieldSetup, "Optional Fields"},
    {kOptFieldHeaders, "Optional Field Locations"},
    {kEftPayees, "EFT Miscellaneous Codes"},
    {kAccounts, "G/L Accounts"},
    {kRegisters, "Registers"},
    {kForms, "Form Locations"},
    {kPjHeader, "Posting Journal Header"},
    {kPjDetail, "Posting Journal Detail"},
    {kPjSubDetail, "Posting Journal Applied Documents"},
    {kPjJobCost, "Posting Journal Job Cost"},
    {kPjDetailValues, "Posting Journal Detail Optional Fields"},
    {kPjHeaderValues, "Posting Journal Header Optional Fields"},
    {kTrfControl, "Transfer Batch Control"},
    {kTrfHeader, "Transfer Batch Header"},
    {kTrfDetail, "Transfer Batch Detail"},
    {kTrfPayee, "Transfer Batch Payee"},
    {kTrfHeaderValues, "Transfer Header Optional Fields"},
    {kTrfDetailValues, "Transfer Detail Optional Fields"},
    {kErrControl, "Error Batch Control"},
    {kErrHeader, "Error Batch Header"},
    {kErrDetail, "Error Batch Detail"},
    {kErrSubDetail, "Error Batch Applied Documents"},
    {kErrAdjustments, "Error Batch Adjustments"},
    {kErrPayee, "Error Batch Payee"},
    {kErrJobDetail, "Error Batch Detail Job Cost"},
    {kErrJobSub, "Error Batch Document Job Cost"},
    {kErrHeaderValues, "Error Header Optional Fields"},
    {kErrDetailValues, "Error Detail Optional Fields"},
    {kGlCompany, "QM G/L Company"},
    {kGlEntries, "QM G/L Entries"},
    {kGlDetails, "QM G/L Details"},
    {kStatementLines, "Pairline Import"},
    {kStatementGroups, "Pairline Import MTM"},
    {kBankAdjustments, "Adjust Transactions"},
    {kBankCheck, "Bank"},
    {kRangeBatches, "Batch Control"},
};

// The stand-ins' table names, where a stand-in names its table after the
// module's; the others are named by their roto ID.
struct ModuleTable {
  const char* roto_id;
  const char* table;
};
// A roto ID without a row here serves as its own table name, so a missing row changes only the
// text of the caption.
constexpr ModuleTable kModuleTables[] = {
    {"AP0030", "APBTA"}, {"AP0031", "APTCR"},  {"AP0033", "APTCP"},  {"AR0041", "ARBTA"},
    {"AR0042", "ARTCR"}, {"AR0044", "ARTCP"},  {"AR0140", "ARRBTA"}, {"AR0141", "ARRFH"},
    {"BK0001", "BKACCT"}, {"BK0002", "BKCUR"}, {"GL0001", "GLAMF"},  {"PM0021", "PMCONTS"},
    {"TX0002", "TXAUTH"}, {"TX0011", "TXAUDH"}, {"TX0012", "TXAUDD"},
};

// Indexes the list without a range check: the slot must lie between 0 and kSlotCount - 1, and the
// list must stay in Slot order.
const char* RotoOf(int slot) { return PostingSubviews()[slot].roto_id; }

// Message 37953 with the caption on the meter ("Opening Bank"): the same
// message that reports a view that did not open.
void ShowOpening(Instance& in, const std::string& caption) {
  char text[kMeterTextSize];
  MessageFormat(in, kMeterOpening, caption, {}, {}, text, sizeof text);
  // The whole buffer is taken, with no search for a terminating NUL, and the blanks at its end are
  // cut. For an all-blank text find_last_not_of answers npos, npos + 1 wraps to 0, and the line
  // becomes empty.
  std::string shown(text, sizeof text);
  shown.erase(shown.find_last_not_of(' ') + 1);
  MeterLine(in, std::move(shown));
}

// Opens one slot with its caption on the meter. A slot whose view no
// library serves is opened empty when `may_be_missing`.
Status Open(Instance& in, int slot, bool may_be_missing = false) {
  const std::string caption = SlotCaption(slot);
  ShowOpening(in, caption);
  if (may_be_missing && !ViewServed(RotoOf(slot))) return 0;
  const Status s = standalone::SubviewEnsureOpen(in, slot);
  if (!IsError(s) && SubviewPair(in, slot).instance != 0) return 0;
  const Status failed = IsError(s) ? s : vs::kSubviewLoad;
  ErrPost(in, kMeterOpening, MessageArg::Text(caption));
  Diagnostics(in, caption, failed);
  ErrPost(in, kNotOpened, MessageArg::Text(caption));
  // Two calls are needed: ClosePostingViews passes over the Sage A/R and A/P slots, which
  // CloseSubledgerViews then releases.
  ClosePostingViews(in);
  CloseSubledgerViews(in);
  return vs::kGeneral;
}

// Both ends are included and the slots between them come from the order of the Slot enum, so a
// slot inserted there between `first` and `last` is opened as well. Stops at the first failure,
// which Open has already reported and cleaned up.
Status OpenRange(Instance& in, int first, int last) {
  for (int slot = first; slot <= last; ++slot)
    if (const Status s = Open(in, slot); IsError(s)) return s;
  return 0;
}

// Composes a group: its rows in order, a partner whose slot is empty given
// as an empty pair. The first error writes the group's diagnostics line.
Status Compose(Instance& in, const char* group, std::span<const ComposeRow> rows) {
  // Room for 16 rows, with no check in the loop below; the largest group today, kArGroup, has 11.
  std::array<ComposeRow, 16> open{};
  std::size_t count = 0;
  // The row is a copy, so blanking partners leaves the constant tables as they are for the next
  // run.
  for (ComposeRow row : rows) {
    // A view that is not open cannot be composed itself, so its row is dropped; rows that name it
    // as a partner are kept and lose only that partner.
    if (SubviewPair(in, row.slot).instance == 0) continue;
    // The count stays the same, so the remaining partners keep their positions. With
    // kBatchAdjustments empty, the row of kBatchSubDetail goes out as 3 partners: kBatchDetail,
    // kNone, kBatchJobSub.
    for (int i = 0; i < row.count; ++i)
      if (row.partners[i] != kNone && SubviewPair(in, row.partners[i]).instance == 0)
        row.partners[i] = kNone;
    open[count++] = row;
  }
  const Status s = standalone::SubviewsCompose(in, {open.data(), count});
  if (IsError(s)) Diagnostics(in, group, s);
  return s;
}

// A composition failure: its message (0: none), every view closed.
Status ComposeFailed(Instance& in, Status s, std::int32_t message) {
  if (message != 0) ErrPost(in, message);
  ClosePostingViews(in);
  CloseSubledgerViews(in);
  return s;
}

// Each row is a view, the number of its partners and the partners: first the view above it, if it
// has one, then those below. Every link stands in both rows, so a view added here needs its own
// row and a place in its parent's. The number must match the list, as Compose looks at no partner
// beyond it.
constexpr ComposeRow kBatchGroup[] = {
    {kBatchControl, 1, {kBatchHeader}},
    {kBatchHeader, 4, {kBatchControl, kBatchDetail, kBatchPayee, kBatchHeaderValues}},
    {kBatchDetail, 4, {kBatchHeader, kBatchSubDetail, kBatchJobDetail, kBatchDetailValues}},
    {kBatchPayee, 1, {kBatchHeader}},
    {kBatchSubDetail, 3, {kBatchDetail, kBatchAdjustments, kBatchJobSub}},
    {kBatchAdjustments, 1, {kBatchSubDetail}},
    {kBatchJobSub, 1, {kBatchSubDetail}},
    {kBatchJobDetail, 1, {kBatchDetail}},
    {kBatchHeaderValues, 1, {kBatchHeader}},
    {kBatchDetailValues, 1, {kBatchDetail}},
};
// The same tree as kBatchGroup, on the second set of instances that holds the error batch; the two
// have matching rows.
constexpr ComposeRow kErrorGroup[] = {
    {kErrControl, 1, {kErrHeader}},
    {kErrHeader, 4, {kErrControl, kErrDetail, kErrPayee, kErrHeaderValues}},
    {kErrDetail, 4, {kErrHeader, kErrSubDetail, kErrJobDetail, kErrDetailValues}},
    {kErrPayee, 1, {kErrHeader}},
    {kErrSubDetail, 3, {kErrDetail, kErrAdjustments, kErrJobSub}},
    {kErrAdjustments, 1, {kErrSubDetail}},
    {kErrJobSub, 1, {kErrSubDetail}},
    {kErrJobDetail, 1, {kErrDetail}},
    {kErrHeaderValues, 1, {kErrHeader}},
    {kErrDetailValues, 1, {kErrDetail}},
};
// Has no applied documents, adjustments or job cost, so the detail takes only its header and its
// optional fields.
constexpr ComposeRow kTransferGroup[] = {
    {kTrfControl, 1, {kTrfHeader}},
    {kTrfHeader, 4, {kTrfControl, kTrfDetail, kTrfPayee, kTrfHeaderValues}},
    {kTrfDetail, 2, {kTrfHeader, kTrfDetailValues}},
    {kTrfPayee, 1, {kTrfHeader}},
    {kTrfHeaderValues, 1, {kTrfHeader}},
    {kTrfDetailValues, 1, {kTrfDetail}},
};
// The run writes new transaction and journal lines: a line view takes its
// header as partner but no rows below it (a new line is refused while views
// are composed below it); the rows below still take the line as parent, and
// the run posts them itself.
constexpr ComposeRow kTransactionGroup[] = {
    {kTrHeader, 2, {kTrDetail, kTrHeaderValues}},
    {kTrDetail, 1, {kTrHeader}},
    {kTrSubDetail, 1, {kTrDetail}},
    {kTrJobCost, 1, {kTrDetail}},
    {kTrHeaderValues, 1, {kTrHeader}},
    {kTrDetailValues, 1, {kTrDetail}},
};
// One-way below the line, as in kTransactionGroup: kPjDetail names only kPjHeader, while three
// rows name kPjDetail as their parent.
constexpr ComposeRow kJournalGroup[] = {
    {kPjHeader, 2, {kPjDetail, kPjHeaderValues}},
    {kPjDetail, 1, {kPjHeader}},
    {kPjSubDetail, 1, {kPjDetail}},
    {kPjJobCost, 1, {kPjDetail}},
    {kPjHeaderValues, 1, {kPjHeader}},
    {kPjDetailValues, 1, {kPjDetail}},
};
constexpr ComposeRow kGlGroup[] = {
    {kGlCompany, 1, {kGlEntries}},
    {kGlEntries, 2, {kGlCompany, kGlDetails}},
    {kGlDetails, 1, {kGlEntries}},
};
// Not every link is mutual: kAR0061 takes five partners but only kAR0044 names it, and kAR0170 is
// a partner of kAR0042 without a row of its own. kAR0143 is named by kAR0141 here and gets its own
// row in kArRefundGroup.
constexpr ComposeRow kArGroup[] = {
    {kAR0041, 1, {kAR0042}},
    {kAR0042, 5, {kAR0041, kAR0043, kAR0044, kAR0406, kAR0170}},
    {kAR0044, 3, {kAR0042, kAR0045, kAR0061}},
    {kAR0045, 1, {kAR0044}},
    {kAR0043, 1, {kAR0042}},
    {kAR0061, 5, {kAR0041, kAR0042, kAR0043, kAR0044, kAR0045}},
    {kAR0140, 1, {kAR0141}},
    {kAR0141, 3, {kAR0140, kAR0142, kAR0143}},
    {kAR0142, 2, {kAR0141, kAR0145}},
    {kAR0145, 1, {kAR0142}},
    {kAR0406, 1, {kAR0042}},
};
// Composed by a separate call after kArGroup, so that a failure appears under its own name in the
// diagnostics.
constexpr ComposeRow kArRefundGroup[] = {{kAR0143, 1, {kAR0141}}};
// kAP0048 stands as kAR0061 does in A/R: it takes five partners and only kAP0033 names it.
constexpr ComposeRow kApGroup[] = {
    {kAP0030, 1, {kAP0031}},
    {kAP0031, 4, {kAP0030, kAP0032, kAP0033, kAP0406}},
    {kAP0033, 3, {kAP0031, kAP0034, kAP0048}},
    {kAP0034, 1, {kAP0033}},
    {kAP0032, 1, {kAP0031}},
    {kAP0048, 5, {kAP0030, kAP0031, kAP0032, kAP0033, kAP0034}},
    {kAP0406, 1, {kAP0031}},
};
// Two separate trees in one call: kPM0054 with kPM0055 and their two partners, and kPM0420 with
// kPM0422 and theirs.
constexpr ComposeRow kPmGroup[] = {
    {kPM0054, 2, {kPM0055, kPM0524}}, {kPM0055, 2, {kPM0054, kPM0523}},
    {kPM0524, 1, {kPM0054}},          {kPM0523, 1, {kPM0055}},
    {kPM0420, 2, {kPM0422, kPM0421}}, {kPM0422, 2, {kPM0420, kPM0423}},
    {kPM0421, 1, {kPM0420}},          {kPM0423, 1, {kPM0422}},
};
constexpr ComposeRow kTaxGroup[] = {{kTX0011, 1, {kTX0012}}, {kTX0012, 1, {kTX0011}}};

// These lists also hold views that no group composes, such as kAR0500, kAR0036 and kAR0403; they
// are opened to be used on their own.
constexpr int kArSlots[] = {kAR0041, kAR0042, kAR0044, kAR0045, kAR0043, kAR0061,
                            kAR0406, kAR0170, kAR0140, kAR0141, kAR0142, kAR0143,
                            kAR0145, kAR0500, kAR0036, kAR0403};
constexpr int kApSlots[] = {kAP0030, kAP0031, kAP0033, kAP0034,
                            kAP0032, kAP0048, kAP0406, kAP0500};
constexpr int kPmSlots[] = {kPM0054, kPM0055, kPM0523, kPM0524, kPM0420, kPM0422,
                            kPM0421, kPM0423, kPM0021, kPM0111, kPM0500};

// Gives Open no leave for a missing view, so one unserved view in a list fails the whole opening.
Status OpenList(Instance& in, std::span<const int> slots) {
  for (int slot : slots)
    if (const Status s = Open(in, slot); IsError(s)) return s;
  return 0;
}

}  // namespace

// A slot outside the enum gives an empty caption, and this check must come before RotoOf, which
// has none. For kTaxAuthorities, which has no row in kCaptions, TX0002 is found in kModuleTables
// and gives "Accpac TXAUTH (TX0002)".
std::string SlotCaption(int slot) {
  if (slot < 0 || slot >= kSlotCount) return {};
  for (const Caption& c : kCaptions)
    if (c.slot == slot) return c.text;
  const std::string roto = RotoOf(slot);
  std::string table = roto;
  for (const ModuleTable& m : kModuleTables)
    if (roto == m.roto_id) table = m.table;
  return "Accpac " + table + " (" + roto + ")";
}

// Each group is composed only after its views are open, since Compose silently leaves out an empty
// slot. The session's application flags decide which ledgers' views are opened; the slots of an
// absent application stay empty.
Status OpenPostingViews(Instance& in, std::int16_t post_type) {
  const SessionBlock& apps = SessionBlockOf(in);
  Status s = Open(in, kOptions);
  if (IsError(s)) return s;
  const std::int16_t writer = kModeSystemWriter;
  // The options view gets its mode before any other view is opened. On failure there is no
  // sub-ledger view to release yet, so ClosePostingViews is enough.
  if (IsError(s = SvPut(SubviewPair(in, kOptions), kFieldMode, &writer,
                        sizeof writer, 1))) {
    Diagnostics(in, SlotCaption(kOptions), s);
    ClosePostingViews(in);
    return vs::kGeneral;
  }
  if (IsError(s = OpenRange(in, kBatchControl, kBatchJobDetail))) return s;
  if (IsError(s = OpenRange(in, kPostErrors, kTrAudit))) return s;
  if (IsError(s = OpenRange(in, kBatchDetailValues, kTrHeaderValues))) return s;
  // Goes around Open on purpose of the documented result: a failure here posts nothing and leaves
  // the views opened so far open, whereas Open would post two messages and close them.
  ShowOpening(in, SlotCaption(kTaxAuthorities));
  if (IsError(standalone::SubviewEnsureOpen(in, kTaxAuthorities)) ||
      SubviewPair(in, kTaxAuthorities).instance == 0)
    return vs::kGeneral;
  if (IsError(s = OpenRange(in, kOptFieldSetup, kOptFieldHeaders))) return s;
  if (apps.app_yp != 0 && IsError(s = Open(in, kEftPayees))) return s;
  // Either the two ledger account slots or our own kAccounts is opened, never both, so later code
  // must pick the slot by the same flag.
  if (apps.app_gl != 0) {
    if (IsError(s = OpenRange(in, kGlAccounts, kGlAccountsExt))) return s;
  } else if (IsError(s = Open(in, kAccounts))) {
    return s;
  }
  // The || stops at the first group that fails, so `s` holds that group's status when
  // ComposeFailed gets it.
  if (IsError(s = Compose(in, "ComposeQMBatchViews", kBatchGroup)) ||
      IsError(s = Compose(in, "ComposeQMTransViews", kTransactionGroup)))
    return ComposeFailed(in, s, 0);
  if (IsError(s = OpenRange(in, kRegisters, kForms))) return s;
  // Cheque runs and print status need nothing further: journal, transfer, error, G/L, sub-ledger
  // and tax tracking slots stay empty. kBkBanks is opened here because this return skips its usual
  // place below.
  if (post_type == kCheques || post_type == kPrintStatus) return Open(in, kBkBanks);

  if (IsError(s = OpenRange(in, kPjHeader, kPjHeaderValues))) return s;
  if (IsError(s = Compose(in, "ComposeQMPjnlViews", kJournalGroup)))
    return ComposeFailed(in, s, 0);
  // One range over two sets, the transfer batch and the error batch, which follow each other in
  // the enum. Their groups are composed further down.
  if (IsError(s = OpenRange(in, kTrfControl, kErrDetailValues))) return s;
  if (IsError(s = OpenRange(in, kGlCompany, kGlDetails))) return s;
  // The status is not kept: the caller gets kGeneral, and the group's own status is only in the
  // diagnostics line.
  if (IsError(Compose(in, "ComposeQMBatchGLViews", kGlGroup)))
    return ComposeFailed(in, vs::kGeneral, 0);
  // Only the first two may be unserved; kBankAdjustments must open like any other view.
  if (IsError(s = Open(in, kStatementLines, true)) ||
      IsError(s = Open(in, kStatementGroups, true)) || IsError(s = Open(in, kBankAdjustments)))
    return s;
  if (IsError(s = Compose(in, "ComposeQMErrBatchViews", kErrorGroup)) ||
      IsError(s = Compose(in, "ComposeQMTrfBatchViews", kTransferGroup)))
    return ComposeFailed(in, s, 0);
  if (IsError(s = Open(in, kBkCurrencies)) || IsError(s = Open(in, kBkBanks))) return s;
  if (apps.app_ar != 0) {
    if (IsError(s = OpenList(in, kArSlots))) return s;
    if (IsError(s = Compose(in, "ComposeARViews", kArGroup)) ||
        IsError(s = Compose(in, "ComposeARRefViews", kArRefundGroup)))
      return ComposeFailed(in, s, kArComposeFailed);
  }
  if (apps.app_ap != 0) {
    if (IsError(s = OpenList(in, kApSlots))) return s;
    if (IsError(s = Compose(in, "ComposeAPViews", kApGroup)))
      return ComposeFailed(in, s, kApComposeFailed);
  }
  // These slots lie after kAP0500 in the enum, so ClosePostingViews releases them, not
  // CloseSubledgerViews.
  if (apps.app_pm != 0) {
    if (IsError(s = OpenList(in, kPmSlots))) return s;
    if (IsError(s = Compose(in, "ComposePJCViews", kPmGroup)))
      return ComposeFailed(in, s, kPmComposeFailed);
  }
  if (IsError(s = Open(in, kTX0011)) || IsError(s = Open(in, kTX0012))) return s;
  if (IsError(s = Compose(in, "ComposeTXViews", kTaxGroup)))
    return ComposeFailed(in, s, kTaxComposeFailed);
  // The answer of the last composition, which may be a warning; warnings of earlier steps have
  // been overwritten by then.
  return s;
}

// Runs to the end of the enum, so it also covers slots opened after OpenPostingViews, such as
// those of the EFT writer. A failure early in the opening comes here with most slots still empty,
// so the loop counts on SubviewClose accepting those.
Status ClosePostingViews(Instance& in) {
  // The failure paths in this file ignore this answer and still call CloseSubledgerViews, which
  // does not look at the mode.
  if (in.InMode(kModeNoValidation) || in.InMode(kModeNoChecks)) return 1;
  for (int slot = kOptions; slot < kSlotCount; ++slot) {
    // The sub-ledger views wait for their own step; the slots of the
    // record's checks outside a run stay with the view.
    if ((slot >= kAR0041 && slot <= kAP0500) || slot == kBankCheck || slot == kRangeBatches)
      continue;
    standalone::SubviewClose(in, slot);
  }
  return 0;
}

// Relies on the A/R and A/P slots being one unbroken block of the enum, the same block
// ClosePostingViews skips. Moving either end means changing both loops, or views are left open or
// closed too early.
void CloseSubledgerViews(Instance& in) {
  for (int slot = kAR0041; slot <= kAP0500; ++slot) standalone::SubviewClose(in, slot);
}

}  // namespace qm::posting
