// QM0062 record-type rows of statement import formats (table QMZQBKDT): the field numbers that
// other views, screens and tests call the view by. Numbers follow the stored fields, skipping the
// four audit fields.
#pragma once

#include <cstdint>

namespace qm::matching::QMZQBKDT {

inline constexpr const char* kRotoId = "QM0062";
inline constexpr const char* kTable = "QMZQBKDT";

// The .cc maps numbers to its stored table by arithmetic: 1 and 2 give index n - 1, later ones n +
// 3. TRANSCODE, 3, thus lands on index 6, behind the four audit entries.
inline constexpr std::int32_t BANKNO = 1;
// Second half of the unique key, held as a 5-byte packed decimal. Process numbers on from the
// format's highest value, so after 40 the next row gets 50.
inline constexpr std::int32_t CNTBANK = 2;
inline constexpr std::int32_t TRANSCODE = 3;
inline constexpr std::int32_t RECORDTYPE = 4;
inline constexpr std::int32_t SWSKIPREC = 5;
inline constexpr std::int32_t SKIPOFFSET = 6;
inline constexpr std::int32_t SKIPLENGTH = 7;
inline constexpr std::int32_t SKIPVALUE = 8;
inline constexpr std::int32_t IMPRULES = 9;
inline constexpr std::int32_t TRANRULE = 10;
// Each of these five offsets has its length five numbers on: OFFREF 11 pairs with LENREF 16,
// OFFTRANS 15 with LENTRANS 20.
inline constexpr std::int32_t OFFREF = 11;
inline constexpr std::int32_t OFFDESC = 12;
inline constexpr std::int32_t OFFDESC1 = 13;
inline constexpr std::int32_t OFFDESC2 = 14;
inline constexpr std::int32_t OFFTRANS = 15;
inline constexpr std::int32_t LENREF = 16;
inline constexpr std::int32_t LENDESC = 17;
inline constexpr std::int32_t LENDESC1 = 18;
inline constexpr std::int32_t LENDESC2 = 19;
inline constexpr std::int32_t LENTRANS = 20;
// This and MIDREFTO are one-character texts, unlike the 16-bit offsets and lengths around them.
inline constexpr std::int32_t MIDREFFROM = 21;
inline constexpr std::int32_t MIDREFTO = 22;
inline constexpr std::int32_t MIDREFOFF = 23;
inline constexpr std::int32_t MIDREFLEN = 24;
inline constexpr std::int32_t MIDDESCOFF = 25;
inline constexpr std::int32_t MIDDESCLEN = 26;
inline constexpr std::int32_t MIDDSC1OFF = 27;
inline constexpr std::int32_t MIDDSC1LEN = 28;
inline constexpr std::int32_t MIDDSC2OFF = 29;
inline constexpr std::int32_t MIDDSC2LEN = 30;
// Lengths for 31 to 33 sit nine numbers on (OFFDATE 31, LENDATE 40), but those for 34 to 36 only
// three on (OFFSTMTNO 34, LENSTMTNO 37).
inline constexpr std::int32_t OFFDATE = 31;
inline constexpr std::int32_t OFFAMOUNTD = 32;
inline constexpr std::int32_t OFFAMOUNTC = 33;
inline constexpr std::int32_t OFFSTMTNO = 34;
inline constexpr std::int32_t OFFSIGN = 35;
inline constexpr std::int32_t OFFBANKNO = 36;
inline constexpr std::int32_t LENSTMTNO = 37;
inline constexpr std::int32_t LENSIGN = 38;
inline constexpr std::int32_t LENBANKNO = 39;
inline constexpr std::int32_t LENDATE = 40;
inline constexpr std::int32_t LENAMOUNTD = 41;
inline constexpr std::int32_t LENAMOUNTC = 42;
inline constexpr std::int32_t FORMATREF = 43;
inline constexpr std::int32_t FORMATTRAN = 44;
inline constexpr std::int32_t SWNEGAMT = 45;
inline constexpr std::int32_t LENTRIMTRN = 46;
// The last number must equal kFieldCount in the .cc, which sizes the field table.
inline constexpr std::int32_t LENTRIMREF = 47;

}  // namespace qm::matching::QMZQBKDT
