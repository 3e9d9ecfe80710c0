// QM0095 posting (process view QMPOST, no stored rows): the field numbers that screens, the
// posting engine and tests call the view by. Numbers follow the record's fields from 1.
#pragma once

#include <cstdint>

namespace qm::posting::QMPOST {

// Names the QMPOST view and numbers its fields for callers that address the record by number.
inline constexpr const char* kRotoId = "QM0095";
inline constexpr const char* kTable = "QMPOST";

// The numbers run without a gap from 1 to 38, in the order of the stored record in
// posting_view.cc, where a field's index is one less: POSTTYPE is 10 and stands at index 9. A
// field inserted there shifts the numbers behind it.
inline constexpr std::int32_t BANKCODEFR = 1;
inline constexpr std::int32_t BANKCODETO = 2;
inline constexpr std::int32_t BATCHIDFR = 3;
inline constexpr std::int32_t BATCHIDTO = 4;
inline constexpr std::int32_t DATEFROM = 5;
inline constexpr std::int32_t DATETO = 6;
inline constexpr std::int32_t ENTRYNO = 7;
inline constexpr std::int32_t GLSEQUENCE = 8;
inline constexpr std::int32_t POSTRANGE = 9;
// Has to be put before Process, which chooses its run by it; the view offers the values 0 to 4.
inline constexpr std::int32_t POSTTYPE = 10;
inline constexpr std::int32_t SWERRBTCH = 11;
// Putting this field acts at once, even with the value 0: the view fills the range of ready
// batches.
inline constexpr std::int32_t SWGETRANGE = 12;
inline constexpr std::int32_t CHKSTATUS = 13;
inline constexpr std::int32_t CHKNOLINES = 14;
inline constexpr std::int32_t CHKSTARTNO = 15;
inline constexpr std::int32_t SWRECON = 16;
inline constexpr std::int32_t SWCONSOL = 17;
inline constexpr std::int32_t SWEFTADV = 18;
inline constexpr std::int32_t CHKSOURCE = 19;
inline constexpr std::int32_t CHKSTYLE = 20;
inline constexpr std::int32_t CHKLINES = 21;
inline constexpr std::int32_t CHKENDNO = 22;
inline constexpr std::int32_t CHKLASTVAL = 23;
inline constexpr std::int32_t UNIQUIFIER = 24;
inline constexpr std::int32_t CHKPREFIX = 25;
inline constexpr std::int32_t SWPOSTDUP = 26;
inline constexpr std::int32_t SWREVBATCH = 27;
inline constexpr std::int32_t REVREASON = 28;
inline constexpr std::int32_t GLBATCHID = 29;
inline constexpr std::int32_t SWUPDTBANK = 30;
inline constexpr std::int32_t SWCHKREF = 31;
inline constexpr std::int32_t SWUNPOSTED = 32;
inline constexpr std::int32_t SWLOCKTR = 33;
inline constexpr std::int32_t SWADJBATCH = 34;
inline constexpr std::int32_t EFTWEBURL = 35;
inline constexpr std::int32_t EFTXPTFILE = 36;
inline constexpr std::int32_t EFTXPTPATH = 37;
// The last number, equal to the count of stored fields.
inline constexpr std::int32_t SWFROMWEB = 38;

}  // namespace qm::posting::QMPOST
