#include "reconciliation_screen.h"
namespace screens::reconciliation {
bool ReconciliationScreen::RunReversalDialog() { return false; }
void ReconciliationScreen::RunTaxDialog() {}
}  // namespace screens::reconciliation
