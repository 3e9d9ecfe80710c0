// The views the form screens (the cheque screen QM2400, the form runs
// QM2300) name fields of, by the short names their layouts go by.
#pragma once

#include "QMBANK/layout.h"
#include "QMBCTL/layout.h"
#include "QMBTDT/layout.h"
#include "QMBTHD/layout.h"
#include "QMBTMS/layout.h"
#include "QMFORM/layout.h"
#include "QMPOST/layout.h"
#include "QMSRCE/layout.h"
#include "QMTRDT/layout.h"
#include "QMTRHD/layout.h"
#include "host/core/text.h"
#include "host/ui/value.h"

namespace screens::batch_processing {

namespace ui = host::ui;
namespace QMBANK = qm::setup::QMBANK;
namespace QMBCTL = qm::batch::QMBCTL;
namespace QMBTDT = qm::batch::QMBTDT;
namespace QMBTHD = qm::batch::QMBTHD;
namespace QMBTMS = qm::batch::QMBTMS;
namespace QMFORM = qm::setup::QMFORM;
namespace QMPOST = qm::posting::QMPOST;
namespace QMSRCE = qm::setup::QMSRCE;
namespace QMTRDT = qm::transactions::QMTRDT;
namespace QMTRHD = qm::transactions::QMTRHD;
using host::core::Trimmed;
using ui::Value;

}  // namespace screens::batch_processing
