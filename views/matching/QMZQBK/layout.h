// QM0049 statement import formats (table QMZQBK): the field numbers that other views, screens
// and tests call the view by. Numbers follow the stored fields, skipping the four audit fields.
#pragma once

#include <cstdint>

namespace qm::matching::QMZQBK {

// The view's own source spells this id and the table name out as literals in its definition, so a
// change here has to be made there too.
inline constexpr const char* kRotoId = "QM0049";
inline constexpr const char* kTable = "QMZQBK";

// The whole of key 0, stored as record 0. The audit fields take records 1 to 4, so a later field n
// sits in record n + 3: BANKNAME, 2, is record 5.
inline constexpr std::int32_t BANKNO = 1;
inline constexpr std::int32_t BANKNAME = 2;
inline constexpr std::int32_t ACTLBNKNME = 3;
inline constexpr std::int32_t FMTNAME = 4;
inline constexpr std::int32_t DISPNAME = 5;
inline constexpr std::int32_t COUNTRY = 6;
inline constexpr std::int32_t FORMAT = 7;
inline constexpr std::int32_t GROUP = 8;
inline constexpr std::int32_t URL = 9;
inline constexpr std::int32_t EMAIL = 10;
inline constexpr std::int32_t CONTACT = 11;
// Seeding deletes every row and inserts it anew with the session date here and in DATELASTUP, so
// an earlier creation date does not survive it.
inline constexpr std::int32_t DATECREATE = 12;
inline constexpr std::int32_t DATELASTUP = 13;
inline constexpr std::int32_t VERSION = 14;
inline constexpr std::int32_t BNKVERSION = 15;
inline constexpr std::int32_t COMMENTS = 16;
// Stored as a 32-bit integer, where the view's other whole numbers are 16-bit.
inline constexpr std::int32_t NOTRCODES = 17;
inline constexpr std::int32_t LOGOPATH = 18;
inline constexpr std::int32_t CHKFMTSKIP = 19;
inline constexpr std::int32_t CHKFMTOFST = 20;
inline constexpr std::int32_t CHKFMTLEN = 21;
inline constexpr std::int32_t CHKFMTTYPE = 22;
inline constexpr std::int32_t CHKFMTVALD = 23;
inline constexpr std::int32_t HDRSTOSKIP = 24;
// A 16-bit integer, unlike SWDRCRAMTS, SWAMTSIGN and SWCHKDATE, which are stored as booleans.
inline constexpr std::int32_t SWRECTYPES = 25;
inline constexpr std::int32_t OFFIMPRECS = 26;
inline constexpr std::int32_t SWDRCRAMTS = 27;
inline constexpr std::int32_t SWAMTSIGN = 28;
inline constexpr std::int32_t OFFDATE = 29;
inline constexpr std::int32_t FMTDATE = 30;
inline constexpr std::int32_t OFFAMOUNTD = 31;
inline constexpr std::int32_t OFFAMOUNTC = 32;
// A 16-bit integer, while FMTDATE is text of 12.
inline constexpr std::int32_t FMTAMOUNT = 33;
inline constexpr std::int32_t OFFREF = 34;
inline constexpr std::int32_t OFFDESC = 35;
inline constexpr std::int32_t OFFDESC1 = 36;
inline constexpr std::int32_t OFFDESC2 = 37;
inline constexpr std::int32_t OFFTRANS = 38;
inline constexpr std::int32_t OFFSTMTNO = 39;
inline constexpr std::int32_t OFFSIGN = 40;
inline constexpr std::int32_t OFFBANKNO = 41;
// No fixed distance leads from an OFF number to its LEN number, because FMTDATE and FMTAMOUNT
// stand among the former: 29 to 42 is 13, 31 to 43 is 12, 34 to 45 is 11.
inline constexpr std::int32_t LENDATE = 42;
inline constexpr std::int32_t LENAMOUNTD = 43;
inline constexpr std::int32_t LENAMOUNTC = 44;
inline constexpr std::int32_t LENREF = 45;
inline constexpr std::int32_t LENDESC = 46;
inline constexpr std::int32_t LENDESC1 = 47;
inline constexpr std::int32_t LENDESC2 = 48;
inline constexpr std::int32_t LENTRANS = 49;
inline constexpr std::int32_t LENSTMTNO = 50;
inline constexpr std::int32_t LENSIGN = 51;
inline constexpr std::int32_t LENBANKNO = 52;
inline constexpr std::int32_t BANKACCT = 53;
// A new record starts with "N/A" here and with 1 in FORMATTRAN.
inline constexpr std::int32_t TRNRECTYPE = 54;
inline constexpr std::int32_t CLIENTID = 55;
inline constexpr std::int32_t FORMATREF = 56;
inline constexpr std::int32_t FORMATTRAN = 57;
inline constexpr std::int32_t SWCHKDATE = 58;
// Here the length comes before the offset.
inline constexpr std::int32_t LENSTMYEAR = 59;
inline constexpr std::int32_t OFFSTMYEAR = 60;
inline constexpr std::int32_t CREDITSIGN = 61;
inline constexpr std::int32_t STARTTRAN1 = 62;
inline constexpr std::int32_t ENDTRAN1 = 63;
inline constexpr std::int32_t STARTTRAN2 = 64;
inline constexpr std::int32_t ENDTRAN2 = 65;
inline constexpr std::int32_t STARTTRAN3 = 66;
inline constexpr std::int32_t ENDTRAN3 = 67;
inline constexpr std::int32_t LENTRIMTRN = 68;
// The highest number equals the view's field count; a field added after it needs that count, the
// stored records and the record length of 1212 raised together.
inline constexpr std::int32_t LENTRIMREF = 69;

}  // namespace qm::matching::QMZQBK
