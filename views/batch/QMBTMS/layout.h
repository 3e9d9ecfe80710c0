// QM0014 miscellaneous payees of an entry (table QMBTMS): the field numbers that other views,
// screens and tests call the view by. Numbers follow the stored fields, skipping the four audit
// fields.
#pragma once

#include <cstdint>

namespace qm::batch::QMBTMS {

inline constexpr const char* kRotoId = "QM0014";
inline constexpr const char* kTable = "QMBTMS";

// The three key fields sit at stored positions 0 to 2; from MISCCODE on, the view adds 3 to the
// number, so 4 maps to position 7.
inline constexpr std::int32_t BATCHID = 1;
inline constexpr std::int32_t ENTRYNO = 2;
inline constexpr std::int32_t DETAILNO = 3;
inline constexpr std::int32_t MISCCODE = 4;
inline constexpr std::int32_t NAME = 5;
inline constexpr std::int32_t ADDRESS1 = 6;
inline constexpr std::int32_t ADDRESS2 = 7;
inline constexpr std::int32_t ADDRESS3 = 8;
inline constexpr std::int32_t ADDRESS4 = 9;
inline constexpr std::int32_t POSTCODE = 10;
// The view attaches the phone mask by the literal numbers 11 to 13, so renumbering these fields
// means changing MakeFields as well.
inline constexpr std::int32_t PHONE1 = 11;
inline constexpr std::int32_t PHONE2 = 12;
inline constexpr std::int32_t FAXNUMBER = 13;
inline constexpr std::int32_t CONTACT = 14;
inline constexpr std::int32_t COMMENTS = 15;
inline constexpr std::int32_t SWKEEPTOT = 16;
// With checks on, a put looks up this row, cut to 16 bits, under MISCCODE and fills ACCTNAME and
// ACCTNO, or blanks both when none is found.
inline constexpr std::int32_t ACCTROW = 17;
inline constexpr std::int32_t ACCTNAME = 18;
inline constexpr std::int32_t ACCTNO = 19;
inline constexpr std::int32_t CITY = 20;
inline constexpr std::int32_t STATE = 21;
inline constexpr std::int32_t COUNTRY = 22;
inline constexpr std::int32_t EMAILADDR = 23;
inline constexpr std::int32_t URLADDR = 24;
// In a checked EFT entry, a nonzero value is accepted only while BANKNAME and ACCOUNT are both
// filled.
inline constexpr std::int32_t SWAPPROVED = 25;
inline constexpr std::int32_t EFTDESC = 26;
inline constexpr std::int32_t BANKNAME = 27;
inline constexpr std::int32_t ACCOUNT = 28;
inline constexpr std::int32_t BRANCH = 29;
inline constexpr std::int32_t ACCTYPE = 30;
inline constexpr std::int32_t BANKID = 31;
inline constexpr std::int32_t SWIFTCTY = 32;
inline constexpr std::int32_t PAYDETL = 33;
inline constexpr std::int32_t ADDINFO1 = 34;
inline constexpr std::int32_t ADDINFO2 = 35;
inline constexpr std::int32_t COVERTYPE = 36;
inline constexpr std::int32_t COVERINFO = 37;
inline constexpr std::int32_t BENCODE = 38;
inline constexpr std::int32_t EITYPE = 39;
inline constexpr std::int32_t BOPCATG = 40;
inline constexpr std::int32_t BOPREF = 41;
inline constexpr std::int32_t BOPDESC = 42;
inline constexpr std::int32_t BRN = 43;
// As the highest number this sizes the view's field table through kLastField, which must move to
// any field added after it.
inline constexpr std::int32_t IDN = 44;

}  // namespace qm::batch::QMBTMS
