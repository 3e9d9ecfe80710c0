// QM0094 bank reconciliation (process view QMBANKZQ): the record's fields
// and their numbers. The view has no table: its one record holds the bank
// being reconciled (copied from the bank), the user's rights, the range of
// transactions and the command fields.
#pragma once

#include <cstdint>

#include "framework/definition.h"

namespace qm::transactions::QMBANKZQ {

using host::core::FieldType;

inline constexpr const char* kRotoId = "QM0094";
inline constexpr const char* kTable = "QMBANKZQ";
// The last field starts at 415 and takes 2 bytes, hence 417; a field added or resized in kStored
// changes this sum.
inline constexpr std::uint16_t kLength = 417;
inline constexpr std::uint16_t kDescriptions = 5600;  // the view's name; field n at + n

// A put with checks on selects the bank at once: it moves the lock, clears the password result and
// recopies the bank's fields, replacing a differently typed code with the stored one.
inline constexpr std::int32_t BANKCODE = 1;
inline constexpr std::int32_t BANKNAME = 2;
inline constexpr std::int32_t CODECURN = 3;
inline constexpr std::int32_t SWPWACTIVE = 4;
inline constexpr std::int32_t PASSWORD = 5;
// Process rereads both period dates from the bank before a command, so a range cannot rest on
// dates put by a screen.
inline constexpr std::int32_t DATEPDSTRT = 6;
inline constexpr std::int32_t DATEPDEND = 7;
inline constexpr std::int32_t SWDUPCHECK = 8;
inline constexpr std::int32_t RATETYPE = 9;
inline constexpr std::int32_t SWBANKCHRG = 10;
inline constexpr std::int32_t SWTAXTRACK = 11;
inline constexpr std::int32_t GLSOURCE = 12;
inline constexpr std::int32_t BALRUNOPEN = 13;
inline constexpr std::int32_t BALRUNCURR = 14;
inline constexpr std::int32_t BALRUNBANK = 15;
inline constexpr std::int32_t BALBANK = 16;
// Numbers 17 to 21 must stay together, because MakeFields gives them the No/Yes list in one loop.
inline constexpr std::int32_t SWALLOWREC = 17;
inline constexpr std::int32_t SWALLOWREV = 18;
inline constexpr std::int32_t SWALLOWDTE = 19;
inline constexpr std::int32_t SWALLOWADJ = 20;
// MayWrite also compares the instance's own locked_bank with BANKCODE, so a 1 in this field alone
// permits no change.
inline constexpr std::int32_t SWBNKLOCK = 21;
// With banks A, B and C and B current, 1 selects A and 2 selects C; 1 on the first bank finds no
// previous code and changes nothing.
inline constexpr std::int32_t DIROP = 22;
// Also picks the browse key: 0 uses key 0, 1 uses key 2 and any other value key 3.
inline constexpr std::int32_t RECFLD = 23;
// 0 starts the range at DATEPDSTRT, any other value at 19800101; DATEPDEND ends it either way.
inline constexpr std::int32_t QMSHOWTYPE = 24;
inline constexpr std::int32_t TRANSELECT = 25;
inline constexpr std::int32_t FROMREF = 26;
inline constexpr std::int32_t TOREF = 27;
// Command 4 uses these dates whatever RECFLD says. For commands 1 to 3 the period still applies:
// from 20240101 in a period starting 20240115, rows begin at 20240115.
inline constexpr std::int32_t FROMDATE = 28;
inline constexpr std::int32_t TODATE = 29;
inline constexpr std::int32_t FROMDESC = 30;
inline constexpr std::int32_t TODESC = 31;
// While this is not 0, GetHook stops refreshing the period and balances.
inline constexpr std::int32_t PROCESSCMD = 32;
inline constexpr std::int32_t WRKBANKBAL = 33;
inline constexpr std::int32_t WRKBALDIFF = 34;
inline constexpr std::int32_t SWOPENRECD = 35;
inline constexpr std::int32_t SWALLOWLCK = 36;
inline constexpr std::int32_t SWALLUNLCK = 37;
inline constexpr std::int32_t SWALLEXPRT = 38;
inline constexpr std::int32_t BANKNODEC = 39;
// Read by command 2 only: 1 locks and anything else, 0 included, unlocks; it also decides which
// right is required.
inline constexpr std::int32_t COMMAND = 40;
inline constexpr std::int32_t SWBNKPW = 41;
// Put it after BANKCODE, since selecting a bank discards an earlier pass.
inline constexpr std::int32_t BANKPW = 42;
inline constexpr std::int32_t SWINACTIVE = 43;
inline constexpr std::int32_t SWALLQMREV = 44;
// Set by command 3 for web requests only: 100 when a row is found, otherwise 0.
inline constexpr std::int32_t RECCOUNT = 45;
// Must be set before BANKCODE, whose selection reads it to take over the session's lock and to
// leave out the read-only warning.
inline constexpr std::int32_t SWFROMWEB = 46;
inline constexpr std::int32_t kLastField = SWFROMWEB;

// Fields are packed in number order, each offset being the previous offset plus size: TODESC at
// 249 with 60 bytes puts PROCESSCMD at 309.
inline constexpr framework::FieldRecord kStored[] = {
    {"BANKCODE", 0, 12, FieldType::kText, 0},
    {"BANKNAME", 12, 50, FieldType::kText, 0},
    {"CODECURN", 62, 3, FieldType::kText, 0},
    {"SWPWACTIVE", 65, 2, FieldType::kBool, 0},
    {"PASSWORD", 67, 10, FieldType::kText, 0},
    {"DATEPDSTRT", 77, 5, FieldType::kDate, 0},
    {"DATEPDEND", 82, 5, FieldType::kDate, 0},
    {"SWDUPCHECK", 87, 2, FieldType::kBool, 0},
    {"RATETYPE", 89, 2, FieldType::kText, 0},
    {"SWBANKCHRG", 91, 2, FieldType::kBool, 0},
    {"SWTAXTRACK", 93, 2, FieldType::kBool, 0},
    {"GLSOURCE", 95, 2, FieldType::kText, 0},
    {"BALRUNOPEN", 97, 10, FieldType::kDecimal, 3},
    {"BALRUNCURR", 107, 10, FieldType::kDecimal, 3},
    {"BALRUNBANK", 117, 10, FieldType::kDecimal, 3},
    {"BALBANK", 127, 10, FieldType::kDecimal, 3},
    {"SWALLOWREC", 137, 2, FieldType::kInt16, 0},
    {"SWALLOWREV", 139, 2, FieldType::kInt16, 0},
    {"SWALLOWDTE", 141, 2, FieldType::kInt16, 0},
    {"SWALLOWADJ", 143, 2, FieldType::kInt16, 0},
    {"SWBNKLOCK", 145, 2, FieldType::kInt16, 0},
    {"DIROP", 147, 2, FieldType::kInt16, 0},
    {"RECFLD", 149, 2, FieldType::kInt16, 0},
    {"QMSHOWTYPE", 151, 2, FieldType::kInt16, 0},
    {"TRANSELECT", 153, 2, FieldType::kInt16, 0},
    {"FROMREF", 155, 12, FieldType::kText, 0},
    {"TOREF", 167, 12, FieldType::kText, 0},
    {"FROMDATE", 179, 5, FieldType::kDate, 0},
    {"TODATE", 184, 5, FieldType::kDate, 0},
    {"FROMDESC", 189, 60, FieldType::kText, 0},
    {"TODESC", 249, 60, FieldType::kText, 0},
    {"PROCESSCMD", 309, 2, FieldType::kInt16, 0},
    {"WRKBANKBAL", 311, 10, FieldType::kDecimal, 3},
    {"WRKBALDIFF", 321, 10, FieldType::kDecimal, 3},
    {"SWOPENRECD", 331, 2, FieldType::kBool, 0},
    {"SWALLOWLCK", 333, 2, FieldType::kBool, 0},
    {"SWALLUNLCK", 335, 2, FieldType::kBool, 0},
    {"SWALLEXPRT", 337, 2, FieldType::kBool, 0},
    {"BANKNODEC", 339, 2, FieldType::kInt16, 0},
    {"COMMAND", 341, 2, FieldType::kInt16, 0},
    {"SWBNKPW", 343, 2, FieldType::kBool, 0},
    {"BANKPW", 345, 64, FieldType::kBytes, 0},
    {"SWINACTIVE", 409, 2, FieldType::kBool, 0},
    {"SWALLQMREV", 411, 2, FieldType::kBool, 0},
    {"RECCOUNT", 413, 2, FieldType::kInt16, 0},
    {"SWFROMWEB", 415, 2, FieldType::kBool, 0},
};

}  // namespace qm::transactions::QMBANKZQ
