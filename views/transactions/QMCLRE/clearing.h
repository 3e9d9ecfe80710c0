// QM0092 clearing (process view QMCLRE): what the view's files share. The
// view (clearing_view.cc) dispatches the commands; command 0 clears one bank
// (clear_bank.cc); command 1 purges the company's audit lists and commands
// 5 to 9 mark report rows printed (audit_lists.cc).
//
// The subviews are opened stand-alone, one slot each, in the order of
// kOpenOrder, and stay open until the view closes. Every writer works on a
// table's own view: a transaction or history header and each of its
// dependent tables are written and deleted row by row or by key filter
// inside the command's database transaction, so that what a step removes
// and what it writes in its place change together.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <string>
#include <vector>

#include "QMCLRE/layout.h"
#include "framework/instance.h"
#include "framework/view_record.h"

namespace qm::transactions::QMCLRE {

using framework::Instance;
using framework::Status;

// The subview list, by slot; the comment is the name messages 35880 and
// 35881 show for it.
enum Slot : int {
  kBank,               // QMBANK
  kTrHeader,           // "Transaction Header"
  kTrDetail,           // "Transaction Detail"
  kTrSubDetail,        // "Transaction Sub-Detail"
  kTrAdjustment,       // "Transaction Adjustments"
  kTrJobCost,          // "Transaction Job Cost"
  kTrDetailValues,     // "Transaction Dtl Optional"
  kTrHeaderValues,     // "Transaction Hdr Optional"
  kHsHeader,           // "History Header"
  kHsDetail,           // "History Detail"
  kHsSubDetail,        // "History Sub Detail"
  kHsAdjustment,       // "History Adjustments"
  kHsJobCost,          // "History Job Cost"
  kHsDetailValues,     // "History Dtl Optional"
  kHsHeaderValues,     // "History Hdr Optional"
  kBankSecurity,       // QMBNKSEC
  kOptions,            // QMOPTIO
  kTrSearch,           // "Transaction Hdr Search"
  kHsSearch,           // "History Hdr Search"
  kPjHeader,           // "Posting Journal Header"
  kPjDetail,           // "Posting Journal Detail"
  kPjSubDetail,        // "Posting Journal Sub Detail"
  kPjJobCost,          // "Posting Journal Job Cost"
  kPjDetailValues,     // "Posting Jrnl Dtl Optional"
  kPjHeaderValues,     // "Posting Jrnl Hdr Optional"
  kGlControl,          // "QM GL Control"
  kGlDetail,           // "QM GL Detail"
  kGlEntry,            // "QM GL Entry"
  kPostErrors,         // "Posting Errors"
  kRegister,           // "Cheque Register"
  kBatchControl,       // "Batch Control"
  kBatchHeader,        // "Batch Header"
  kBatchDetail,        // "Batch Detail"
  kBatchSubDetail,     // "Batch Sub Detail"
  kBatchAdjustment,    // "Batch Adjustments"
  kBatchPayee,         // "Batch Miscellaneous"
  kBatchJobDetail,     // "Batch Job Detail"
  kBatchJobSubDetail,  // "Batch Job Sub Detail"
  kBatchHeaderValues,  // "Batch Header Optional"
  kBatchDetailValues,  // "Batch Detail Optional"
  kRetrievalAudit,     // "Retrieved Audit"
  kTrLinks,            // "QM Plin Transactions"
  kHsLinks,            // "QM Plin History"
  kTrAudit,            // "QM Transaction Audit"
  kHsAudit,            // "QM History Audit"
  kClearingSlots
};

// Message and string numbers of the view.
inline constexpr std::int32_t kMsgCaption = 35850;       // meter caption; meter refused
inline constexpr std::int32_t kMsgMovingDetail = 35851;  // meter: bank - reference - detail
inline constexpr std::int32_t kMsgPurgingHistory = 35852;
inline constexpr std::int32_t kMsgPurgingJournal = 35854;
inline constexpr std::int32_t kMsgPurgingErrors = 35855;
inline constexpr std::int32_t kMsgPurgingRegister = 35856;
inline constexpr std::int32_t kMsgPurgingBatch = 35857;
inline constexpr std::int32_t kMsgCleared = 35858, kMsgNothingCleared = 35859;
inline constexpr std::int32_t kMsgJournals = 35862, kMsgNoJournals = 35863;
inline constexpr std::int32_t kMsgErrors = 35864, kMsgNoErrors = 35865;
inline constexpr std::int32_t kMsgCheques = 35866, kMsgNoCheques = 35867;
inline constexpr std::int32_t kMsgReceipts = 35868, kMsgNoReceipts = 35869;
inline constexpr std::int32_t kMsgBatches = 35876, kMsgNoBatches = 35877;
inline constexpr std::int32_t kMsgRetrieved = 35878, kMsgNoRetrieved = 35879;
inline constexpr std::int32_t kMsgOpening = 35880, kMsgCannotOpen = 35881;
inline constexpr std::int32_t kMsgTransaction = 35882;
inline constexpr std::int32_t kMsgSequenceRestarted = 35883, kMsgSequenceInUse = 35884;
inline constexpr std::int32_t kMsgBatchesRestarted = 35885, kMsgBatchesExist = 35886;
inline constexpr std::int32_t kMsgNoGlControl = 35887;
inline constexpr std::int32_t kMsgMarking = 35888;
inline constexpr std::int32_t kMsgOptionsClosed = 37306;

// The same-named fields of one view's record copied into another's: those
// of equal type and size in one block get and one block put, the others
// (a text of another width) one by one. The field lists are read from the
// two views at the first copy and kept while they stay open.
class FieldCopy {
 public:
  // `skip`: target fields that keep what the target's record holds.
  Status Apply(QmViewHandle source, QmViewHandle target,
               std::initializer_list<std::string_view> skip = {});

 private:
  Status Build(QmViewHandle source, QmViewHandle target,
               std::initializer_list<std::string_view> skip);
  bool built_ = false;
  std::vector<std::int32_t> from_, to_, sizes_;
  std::vector<std::pair<std::int32_t, std::int32_t>> one_by_one_;
  std::vector<std::uint8_t> buffer_;
};

// The table pairs a transaction is copied to history by.
enum CopyPair : int {
  kCopyHeader, kCopyDetail, kCopySubDetail, kCopyAdjustment, kCopyJobCost, kCopyHeaderValues,
  kCopyDetailValues, kCopyLink, kCopyAudit, kCopyPairs
};

// What an instance keeps between commands.
struct ClearingState {
  bool views_open = false;          // every slot open (commands 0 and 1)
  std::int32_t moved = 0;           // transactions removed since command 3
  std::int32_t purged = 0;          // history headers purged since command 3
  bool bank_cleared = false;        // a command 0 with CLEARBANK 1 ran since command 3
  std::string bank_lock;            // the bank command 10 holds (empty: none)
  std::string clearing_lock;        // "QMCLRE" while command 12 holds it
  std::string posting_lock;         // "QMPOST" while command 14 holds it
  std::array<FieldCopy, kCopyPairs> copies;
};
ClearingState& StateOf(Instance& in);

// The record of the view on `slot` (open after OpenViews).
framework::ViewRecord Rec(Instance& in, int slot);
// Opens every slot in the opening order (meter text 35880, message 35881
// with a slot's name when it does not open); on a failure closes what it
// opened and answers false. Once open, the views stay open.
bool OpenViews(Instance& in);
// The session's user ID and date.
std::string UserId(Instance& in);
host::core::Date SessionDate(Instance& in);

// A text filter value and a number as filter literals.
std::string Quoted(std::string_view value);
std::string Number(std::int64_t value);
std::string DateNumber(host::core::Date date);

// Begins the command's database transaction; a refused begin posts 35882
// ("Transaction begin") and answers false.
bool Begin(Instance& in);
// Commits (rolling back when the commit fails): 0 or 1000.
Status Commit(Instance& in);
// Rolls back and answers 1000.
Status Abandon(Instance& in);

// Command 0: clears the bank BANKCODE.
Status ClearBank(Instance& in);
// Command 1: the audit lists the switches select.
Status PurgeAuditLists(Instance& in);
// Commands 5 to 9: marks report rows printed.
Status MarkPrinted(Instance& in, std::int16_t command);

}  // namespace qm::transactions::QMCLRE
