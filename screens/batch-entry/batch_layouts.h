// The batch views' layouts under the names the Batch Entry files give them:
// QM_FIELD(QMBTHD, MISCCODE) names the entry header's field, QMBCTL::kRotoId
// the batch control view, QMALLOC and QMAPOBS the A/R and A/P open
// documents the Apply Amounts form lists.
#pragma once

#include "QMALLOC/layout.h"
#include "QMBCTL/layout.h"
#include "QMBTAD/layout.h"
#include "QMBTDT/layout.h"
#include "QMBTDTO/layout.h"
#include "QMBTHD/layout.h"
#include "QMBTHDO/layout.h"
#include "QMBTMS/layout.h"
#include "QMBTPJ/layout.h"
#include "QMBTSD/layout.h"
#include "screens/framework/field_names.h"

namespace screens::batch_entry {

namespace QMALLOC = qm::batch::QMALLOC;
namespace QMAPOBS = qm::batch::QMAPOBS;
namespace QMBCTL = qm::batch::QMBCTL;
namespace QMBTAD = qm::batch::QMBTAD;
namespace QMBTDT = qm::batch::QMBTDT;
namespace QMBTDTO = qm::batch::QMBTDTO;
namespace QMBTHD = qm::batch::QMBTHD;
namespace QMBTHDO = qm::batch::QMBTHDO;
namespace QMBTMS = qm::batch::QMBTMS;
namespace QMBTPJDT = qm::batch::QMBTPJDT;
namespace QMBTPJSD = qm::batch::QMBTPJSD;
namespace QMBTSD = qm::batch::QMBTSD;

// The entry header's three rate blocks, each the same fields after its
// prefix: the bank's (BK2GL), the entry's (BT2GL) and the payee's (MS2GL).
inline constexpr const char* kBankRateBlock = QM_FIELD_HEAD(QMBTHD, BK2GL, RATE);
inline constexpr const char* kEntryRateBlock = QM_FIELD_HEAD(QMBTHD, BT2GL, RATE);
inline constexpr const char* kPayeeRateBlock = QM_FIELD_HEAD(QMBTHD, MS2GL, RATE);

}  // namespace screens::batch_entry

// A rate block's field after the block's prefix, which all three blocks
// have: QM_RATE_FIELD(RATE) is "RATE" (BK2GLRATE, BT2GLRATE, MS2GLRATE).
#define QM_RATE_FIELD(tail)                                                                 \
  (static_cast<void>(::qm::batch::QMBTHD::BK2GL##tail + ::qm::batch::QMBTHD::MS2GL##tail), \
   QM_FIELD_TAIL(::qm::batch::QMBTHD, BT2GL, tail))
