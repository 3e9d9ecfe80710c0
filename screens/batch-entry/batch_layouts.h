// The batch views' layouts under the names the Batch Entry files give them:
// QM_FIELD(QMBTHD, MISCCODE) names the entry header's field, QMBCTL::kRotoId
// the batch control view, QMALLOC and QMAPOBS the A/R and A/P open
// documents the Apply Amounts form lists.
#pragma once

#include "QMALLOC/layout.h"
#include "QMBCTL/layout.h"
#include "QMBTAD/layout.h"
#include "QMBTDT/layout.h"
#include "QMBTHD/layout.h"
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
namespace QMBTHD = qm::batch::QMBTHD;
namespace QMBTMS = qm::batch::QMBTMS;
namespace QMBTPJDT = qm::batch::QMBTPJDT;
namespace QMBTPJSD = qm::batch::QMBTPJSD;
namespace QMBTSD = qm::batch::QMBTSD;

}  // namespace screens::batch_entry
