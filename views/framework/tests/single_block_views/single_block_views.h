// Test libraries of the single-block table form: a table view (QT0118,
// library QMFWSBLK, table QTSBLK) and the same view in the revisioned build
// (QT0128, library QMFWSBLR), whose composed parent (slot 0) is the batch
// test view QT0101 and whose cascaded subview (slot 1) is a process view
// (QT0119, library QMFWCASC) that records the revision events it receives.
//
// The table's key 0 is PARENT, CODE, LINE: PARENT is the parent link (the
// batch's BATCHID); CODE and LINE are the segments the view does not take
// from its parent, so its record initialisation runs the field-changed
// routine for LINE and then CODE. The views keep what the tests look at in
// the session (FormsLog), so a test reads it without reaching an instance.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "host/core/status.h"

namespace qm::framework {
struct ViewLibrary;
}

namespace qm::framework::singleblock {

inline constexpr char kRotoId[] = "QT0118";
inline constexpr char kRevisionedRotoId[] = "QT0128";
inline constexpr char kChildRotoId[] = "QT0119";
inline constexpr char kParentRotoId[] = "QT0101";
// A sub-detail shaped view (QT0120, library QMFWSDTL, sub_detail_view.cc):
// BANKCODE, REFERENCE, UNIQUIFIER, DETAILNO, DOCTYPE, PAYNUMBER, DOCNUMBER,
// DATEDOC, SWJOB, APPLAMOUNT, DISCOUNT, ADJAMOUNT as fields 1 to 12.
inline constexpr char kSubDetailRotoId[] = "QT0120";
namespace subdetail {
enum Field : std::int32_t {
  kBankCode = 1, kReference, kUniquifier, kDetailNo, kDocType, kPayNumber, kDocNumber,
  kDateDoc, kSwJob, kApplAmount, kDiscount, kAdjAmount,
};
}  // namespace subdetail
inline constexpr char kLogOwner[] = "QMFWFORMS";
inline constexpr std::int32_t kParent = 1, kCode = 2, kLine = 3, kName = 4;

struct FormsLog {
  std::vector<std::pair<std::int32_t, std::int32_t>> revisions;  // operation, level
  host::Status refuse_post = 0;  // what the child answers RevisionPost
  std::int32_t refuse_cancel_level = 0;  // the child answers RevisionCancel of it 1000
  int changes = 0;               // field-changed runs of the table view
  std::vector<std::int32_t> changed_fields;  // their fields, in order
};

extern const ViewLibrary kTableLibrary;
extern const ViewLibrary kRevisionedLibrary;

}  // namespace qm::framework::singleblock
