// The computed columns the matching screens' lists show beside the views'
// fields: the screen fills them (descriptions looked up from the row's
// codes), no field of a view stands behind them.
#pragma once

namespace screens::matching {

inline constexpr char kTransactionDescriptionColumn[] = "TRANSDESC";
inline constexpr char kAccountDescriptionColumn[] = "ACCTDESC";
inline constexpr char kCodeDescriptionColumn[] = "TRCODEDESC";

}  // namespace screens::matching
