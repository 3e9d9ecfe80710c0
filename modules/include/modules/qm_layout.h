// The field numbers of the open-document view (qm/), what the cash book's
// views and tests call them by. The view declares the same numbers
// (qm/open_documents.h), and a test checks each constant against the name
// the running view gives its number.
#pragma once

#include <cstdint>

namespace host::modules {

// QM0017 the open documents of both ledgers (QMBTOB; stores nothing).
namespace QM0017 {
inline constexpr const char* kRotoId = "QM0017";
inline constexpr const char* kTable = "QMBTOB";
inline constexpr std::int32_t ENTRYTYPE = 1;
// 2: the payer, IDVEND (A/P) or IDCUST (A/R).
inline constexpr std::int32_t IDNATACCT = 3;
inline constexpr std::int32_t IDINVC = 4;
inline constexpr std::int32_t CNTPAYM = 5;
inline constexpr std::int32_t TXTTRXTYPE = 6;
inline constexpr std::int32_t DATEINVC = 7;
inline constexpr std::int32_t DATEDUE = 8;
inline constexpr std::int32_t DATEDISC = 9;
inline constexpr std::int32_t AMTDUE = 10;
inline constexpr std::int32_t AMTDISC = 11;
inline constexpr std::int32_t SWSKIP = 12;
inline constexpr std::int32_t SWJOB = 13;
inline constexpr std::int32_t PONUMBER = 14;
}  // namespace QM0017

}  // namespace host::modules
