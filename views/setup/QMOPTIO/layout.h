// QM0001 options (table QMOPTIO): the field numbers that other views, screens and tests call the
// view by. Numbers follow the stored fields, skipping the four audit fields.
#pragma once

#include <cstdint>

namespace qm::setup::QMOPTIO {

inline constexpr const char* kRotoId = "QM0001";
inline constexpr const char* kTable = "QMOPTIO";

// The numbers run from 1 to 49 without a gap because options.cc uses them as indexes into its
// field table, and adds 3 to reach the stored column. TRNSFRGL is 2, so its column is at index 5,
// after OPTIONID at 0 and the audit fields at 1 to 4. Renumbering a field means moving its rows in
// both tables as well.
inline constexpr std::int32_t OPTIONID = 1;
inline constexpr std::int32_t TRNSFRGL = 2;
inline constexpr std::int32_t CONSOLDATE = 3;
inline constexpr std::int32_t DEFBANK = 4;
inline constexpr std::int32_t NBTCHNUM = 5;
inline constexpr std::int32_t NPSTSEQN = 6;
inline constexpr std::int32_t CURYEAR = 7;
inline constexpr std::int32_t GLSEQN = 8;
inline constexpr std::int32_t GLCONSOLN = 9;
inline constexpr std::int32_t CFBTCHCRTE = 10;
inline constexpr std::int32_t TAXTYPE = 11;
inline constexpr std::int32_t HISTDAYS = 12;
inline constexpr std::int32_t APPNTOBTCH = 13;
inline constexpr std::int32_t HISTTBLDYS = 14;
inline constexpr std::int32_t FRCBTCHLST = 15;
inline constexpr std::int32_t AUTOPOSTAP = 16;
inline constexpr std::int32_t AUTOPOSTAR = 17;
inline constexpr std::int32_t SWCHKDUP = 18;
inline constexpr std::int32_t AUTOPOSTGL = 19;
inline constexpr std::int32_t SWEDITRTRV = 20;
// The check of this field looks the group up together with the DFCLASSTYP the record holds at that
// moment, so a caller that changes both sets DFCLASSTYP first.
inline constexpr std::int32_t DFTAXGROUP = 21;
inline constexpr std::int32_t DFCLASSTYP = 22;
inline constexpr std::int32_t SWWARNDATE = 23;
// The source code check tells the three codes apart by these numbers to decide which ledger's
// active flag applies.
inline constexpr std::int32_t APSRCECODE = 24;
inline constexpr std::int32_t ARSRCECODE = 25;
inline constexpr std::int32_t PRSRCECODE = 26;
inline constexpr std::int32_t SWAPVOID = 27;
inline constexpr std::int32_t SWAPALIGN = 28;
inline constexpr std::int32_t SWAPSINGLE = 29;
inline constexpr std::int32_t SWAPEFTBTH = 30;
inline constexpr std::int32_t SWARDPOSIT = 31;
inline constexpr std::int32_t SWPOSTRTAR = 32;
inline constexpr std::int32_t SWPOSTRTAP = 33;
inline constexpr std::int32_t SWPOSTRTZQ = 34;
inline constexpr std::int32_t AUTOPOSTPM = 35;
inline constexpr std::int32_t APEFTPAYM = 36;
inline constexpr std::int32_t SWAPREADY = 37;
inline constexpr std::int32_t SWARREADY = 38;
inline constexpr std::int32_t SWARREFUND = 39;
inline constexpr std::int32_t SWRETRVOE = 40;
inline constexpr std::int32_t SWRETRVOT = 41;
inline constexpr std::int32_t SWRETRVAR = 42;
inline constexpr std::int32_t SWRETRVAP = 43;
inline constexpr std::int32_t SWAPPNDEFT = 44;
inline constexpr std::int32_t OTSRCEAPPL = 45;
inline constexpr std::int32_t LSTRTVDATE = 46;
inline constexpr std::int32_t PLINVERNO = 47;
inline constexpr std::int32_t EFTVERNO = 48;
// The size assertions in options.cc count from this last number, so a field added after it must
// take over that role there.
inline constexpr std::int32_t SWEFTLOCK = 49;

}  // namespace qm::setup::QMOPTIO
