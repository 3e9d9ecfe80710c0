// The two columns of the Transaction Enquiry's lists that its files treat
// apart: the status column shows RECONCILED as a letter; the variance
// column is computed by the screen.
#pragma once

#include "QMTRHD/layout.h"
#include "screens/framework/field_names.h"

namespace screens::reconciliation::enquiry_columns {

namespace trhd = qm::transactions::QMTRHD;

inline constexpr const char* kEnquiryStatus = QM_FIELD(trhd, RECONCILED);
inline constexpr const char* kEnquiryVariance = QM_FIELD(trhd, VARIANCE);
// A line-number column, which the list's cell format leaves as it is: no
// field of the transaction header stands behind it.
inline constexpr char kEnquiryLineNumber[] = "LINENUM";

}  // namespace screens::reconciliation::enquiry_columns
