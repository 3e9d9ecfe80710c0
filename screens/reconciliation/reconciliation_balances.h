// The balances panel the reconciliation screen's files share: each
// balance's label, amount box, hidden field control and field.
#pragma once

#include "QMBANKZQ/layout.h"
#include "screens/framework/field_names.h"

namespace screens::reconciliation {

namespace QMBANKZQ = qm::transactions::QMBANKZQ;

// The balances: label, its caption, amount box, hidden field control.
struct Balance {
  const char* label;
  const char* box;
  const char* control;
  const char* field;
};
inline constexpr Balance kBalances[] = {
    {"lblBF", "lblBFAmt", "fecQMBANK_BALRUNOPEN", QM_FIELD(QMBANKZQ, BALRUNOPEN)},
    {"lblCF", "lblCFAmt", "fecQMBANK_BALRUNCURR", QM_FIELD(QMBANKZQ, BALRUNCURR)},
    {"lblBK", "lblBKAmt", "fecQMBANK_BALRUNBANK", QM_FIELD(QMBANKZQ, BALRUNBANK)},
};

}  // namespace screens::reconciliation
