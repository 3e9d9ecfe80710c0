// Two test views for composition, built as TEST libraries and loaded through
// the runtime: a batch (QT0101, library QMFWBTCH) and its lines (QT0102,
// library QMFWLINE).
//
// A line composes its batch as parent (slot 0, listening to it), takes the
// batch's key as the leading segment of its own key at every initialisation,
// and rolls AMOUNT into the batch's TOTAL and QTY into QTYTOTAL. Its XBATCH
// names another batch: slot 1 opens a batch view lazily ("open on first use
// and close after use", on a database link of its own) to check that it
// exists.
//
// What tests read off the batch view: LISTENERS, the number of listeners
// registered on that batch instance, and OPENCOUNT, the number of batch
// instances open in the session. QTYTOTAL accepts at most 1000 on a verified
// put, so a roll-up can be refused by the parent.
#pragma once

#include <cstdint>

namespace qm::framework {
struct ViewLibrary;
}

namespace qm::framework::composeviews {

inline constexpr const char* kBatchRotoId = "QT0101";
inline constexpr const char* kLineRotoId = "QT0102";
inline constexpr std::int32_t kBatchIdList = 301;
inline constexpr std::int32_t kLineIdList = 302;
inline constexpr std::int32_t kMaxQuantity = 1000;
// Line slots 2 and 3: plain subviews opened by view code (a batch, and a
// roto ID without a library).
inline constexpr int kLineBatchSlot = 2;
inline constexpr int kLineMissingSlot = 3;

// The line view's tables and hooks, also linked into the framework's tests
// to run the subview routines on an instance in the test's own process.
extern const ViewLibrary kLineLibrary;

namespace batch {
enum Field : std::int32_t {
  kBatchId = 1,    // text 6, key 0
  kDesc = 2,       // text 30
  kTotal = 3,      // packed 10 bytes, 3 decimals
  kQtyTotal = 4,   // 32-bit, at most 1000 on a verified put
  kListeners = 5,  // 32-bit, computed, read-only
  kOpenCount = 6,  // 32-bit, computed, read-only
};
}  // namespace batch

namespace line {
enum Field : std::int32_t {
  kBatchId = 1,  // text 6, key 0 segment 1 (the parent link)
  kLineNo = 2,   // text 5, key 0 segment 2
  kAmount = 3,   // packed 10 bytes, 3 decimals: rolled into the batch's TOTAL
  kQty = 4,      // 32-bit: rolled into the batch's QTYTOTAL
  kXBatch = 5,   // text 6: linked to the key of the batch view in slot 1
};
}  // namespace line

}  // namespace qm::framework::composeviews
