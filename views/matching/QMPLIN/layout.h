// QM0096 statement matching (process view QMPLIN): the record's fields and
// their numbers. The view has no table: its one record holds the bank being
// worked on, the settings of the run, one statement line in transit and the
// command (PROCESSCMD).
#pragma once

#include <cstdint>

#include "framework/definition.h"

namespace qm::matching::QMPLIN {

using host::core::FieldType;

// Roto ID under which the view is known. The traits test compares such IDs with the registry
// lines, so the text has to agree with both the registry and the traits row.
inline constexpr const char* kRotoId = "QM0096";
// Names the view, not stored data. The traits test expects a process view's library to report an
// empty table name, even though its traits row must carry one.
inline constexpr const char* kTable = "QMPLIN";
// Record size in bytes, which has to equal the end of the last field: SWAMTBKDTE starts at 1729
// and takes 2, giving 1731. Adding or widening a field changes this number too.
inline constexpr std::uint16_t kLength = 1731;
// With this base BANKCODE's text is 10271 and SWAMTBKDTE's is 10333, so renumbering a field also
// changes which text it gets.
inline constexpr std::uint16_t kDescriptions = 10270;  // the view's name; field n at + n

// Field numbers start at 1 and follow the order of kStored, so field n is described by kStored[n -
// 1]; PROCESSCMD, 30, is at index 29. Inserting a field in the middle would shift every later
// number, its description and its offset.
inline constexpr std::int32_t BANKCODE = 1;
inline constexpr std::int32_t BANKNAME = 2;
inline constexpr std::int32_t TEMPLATE = 3;
inline constexpr std::int32_t FORMAT = 4;
inline constexpr std::int32_t DFAULTCODE = 5;
inline constexpr std::int32_t DFAULTDESC = 6;
inline constexpr std::int32_t BANKNO = 7;
// The SW prefix does not settle the type: this one is a 16-bit integer, while SWTAXTRACK is a
// boolean. Look at the kStored row before reading or writing such a field.
inline constexpr std::int32_t SWAMOUNTS = 8;
inline constexpr std::int32_t SWCLEAR = 9;
inline constexpr std::int32_t SWUNRECON = 10;
inline constexpr std::int32_t SWPURGE = 11;
inline constexpr std::int32_t SWREVERSE = 12;
// Holds 50 bytes, against 250 for IMPORTFILE and WEBIMPFILE, so a long value from either of those
// does not fit here.
inline constexpr std::int32_t BANKINFILE = 13;
inline constexpr std::int32_t IMPORTFILE = 14;
inline constexpr std::int32_t REMARKS = 15;
inline constexpr std::int32_t VERSION = 16;
inline constexpr std::int32_t SWBANKDATA = 17;
inline constexpr std::int32_t REFERENCE = 18;
inline constexpr std::int32_t IMPORTDESC = 19;
inline constexpr std::int32_t DATE = 20;
inline constexpr std::int32_t AMOUNT = 21;
// A 4-byte integer at offset 1099, which is not a multiple of 4. Code working on the raw record
// has to copy the bytes out, not dereference a cast pointer.
inline constexpr std::int32_t STMTNO = 22;
inline constexpr std::int32_t SRCECODE = 23;
inline constexpr std::int32_t ACCTID = 24;
inline constexpr std::int32_t DISTCODE = 25;
inline constexpr std::int32_t MISCCODE = 26;
inline constexpr std::int32_t SWTAXTRACK = 27;
inline constexpr std::int32_t COUNTER = 28;
inline constexpr std::int32_t TRANSCODE = 29;
inline constexpr std::int32_t PROCESSCMD = 30;
inline constexpr std::int32_t VALUES = 31;
inline constexpr std::int32_t CATEGORY = 32;
inline constexpr std::int32_t IMPSTATUS = 33;
inline constexpr std::int32_t CREATEKEY = 34;
inline constexpr std::int32_t CREATEORD = 35;
// Text of six characters, so leading zeros are part of the value: "000045" and "45" differ.
inline constexpr std::int32_t BATCHID = 36;
inline constexpr std::int32_t INVALIDREC = 37;
inline constexpr std::int32_t IMPRECCNT = 38;
inline constexpr std::int32_t BATCHTYPE = 39;
inline constexpr std::int32_t FMTNAME = 40;
inline constexpr std::int32_t CODECURN = 41;
inline constexpr std::int32_t STMTDATE = 42;
inline constexpr std::int32_t SWBKLOCKED = 43;
inline constexpr std::int32_t SWPWACTIVE = 44;
inline constexpr std::int32_t SWBNKPW = 45;
// Stored as 64 raw bytes, not as text, so text handling such as trimming blanks must not be
// applied to it.
inline constexpr std::int32_t BANKPW = 46;
inline constexpr std::int32_t SWLCKTRNS = 47;
inline constexpr std::int32_t CUTOFFDATE = 48;
inline constexpr std::int32_t SWLATRSTDT = 49;
inline constexpr std::int32_t ZQMTCHSEQ = 50;
// As wide as TRANSCODE, 30 bytes, just as ZQCATEGORY matches CATEGORY at 12; a change to one width
// of a pair leaves values that no longer fit the other.
inline constexpr std::int32_t ZQTRNSCODE = 51;
inline constexpr std::int32_t ZQCATEGORY = 52;
inline constexpr std::int32_t PLINDATEFR = 53;
inline constexpr std::int32_t PLINDATETO = 54;
inline constexpr std::int32_t SWINACTIVE = 55;
inline constexpr std::int32_t MATCHFLD = 56;
inline constexpr std::int32_t SWMATCHERR = 57;
inline constexpr std::int32_t MTMAMOUNT = 58;
inline constexpr std::int32_t MTMUNIQ = 59;
inline constexpr std::int32_t WEBIMPFILE = 60;
inline constexpr std::int32_t WEBLOCKRSC = 61;
inline constexpr std::int32_t REMOTESESS = 62;
inline constexpr std::int32_t SWAMTBKDTE = 63;
// Has to name the highest field number, which is also the number of rows in kStored, 63. A field
// appended after SWAMTBKDTE needs this alias moved to it.
inline constexpr std::int32_t kLastField = SWAMTBKDTE;

// Each row gives name, byte offset, byte length, type and decimal places. The rows are packed
// without gaps, so each offset is the previous offset plus its length: DATE at 1084 takes 5 bytes,
// AMOUNT therefore starts at 1089, takes 10, and STMTNO follows at 1099. Widening one row means
// moving all the rows below it.
inline constexpr framework::FieldRecord kStored[] = {
    {"BANKCODE", 0, 12, FieldType::kText, 0},
    {"BANKNAME", 12, 60, FieldType::kText, 0},
    {"TEMPLATE", 72, 250, FieldType::kText, 0},
    {"FORMAT", 322, 2, FieldType::kInt16, 0},
    {"DFAULTCODE", 324, 12, FieldType::kText, 0},
    {"DFAULTDESC", 336, 60, FieldType::kText, 0},
    {"BANKNO", 396, 2, FieldType::kInt16, 0},
    {"SWAMOUNTS", 398, 2, FieldType::kInt16, 0},
    {"SWCLEAR", 400, 2, FieldType::kInt16, 0},
    {"SWUNRECON", 402, 2, FieldType::kInt16, 0},
    {"SWPURGE", 404, 2, FieldType::kInt16, 0},
    {"SWREVERSE", 406, 2, FieldType::kInt16, 0},
    {"BANKINFILE", 408, 50, FieldType::kText, 0},
    {"IMPORTFILE", 458, 250, FieldType::kText, 0},
    {"REMARKS", 708, 250, FieldType::kText, 0},
    {"VERSION", 958, 4, FieldType::kText, 0},
    {"SWBANKDATA", 962, 2, FieldType::kInt16, 0},
    {"REFERENCE", 964, 60, FieldType::kText, 0},
    {"IMPORTDESC", 1024, 60, FieldType::kText, 0},
    {"DATE", 1084, 5, FieldType::kDate, 0},
    {"AMOUNT", 1089, 10, FieldType::kDecimal, 3},
    {"STMTNO", 1099, 4, FieldType::kInt32, 0},
    {"SRCECODE", 1103, 4, FieldType::kText, 0},
    {"ACCTID", 1107, 45, FieldType::kText, 0},
    {"DISTCODE", 1152, 6, FieldType::kText, 0},
    {"MISCCODE", 1158, 12, FieldType::kText, 0},
    {"SWTAXTRACK", 1170, 2, FieldType::kBool, 0},
    {"COUNTER", 1172, 4, FieldType::kInt32, 0},
    {"TRANSCODE", 1176, 30, FieldType::kText, 0},
    {"PROCESSCMD", 1206, 2, FieldType::kInt16, 0},
    {"VALUES", 1208, 4, FieldType::kInt32, 0},
    {"CATEGORY", 1212, 12, FieldType::kText, 0},
    {"IMPSTATUS", 1224, 2, FieldType::kInt16, 0},
    {"CREATEKEY", 1226, 2, FieldType::kInt16, 0},
    {"CREATEORD", 1228, 2, FieldType::kInt16, 0},
    {"BATCHID", 1230, 6, FieldType::kText, 0},
    {"INVALIDREC", 1236, 4, FieldType::kInt32, 0},
    {"IMPRECCNT", 1240, 4, FieldType::kInt32, 0},
    {"BATCHTYPE", 1244, 2, FieldType::kInt16, 0},
    {"FMTNAME", 1246, 50, FieldType::kText, 0},
    {"CODECURN", 1296, 3, FieldType::kText, 0},
    {"STMTDATE", 1299, 5, FieldType::kDate, 0},
    {"SWBKLOCKED", 1304, 2, FieldType::kBool, 0},
    {"SWPWACTIVE", 1306, 2, FieldType::kBool, 0},
    {"SWBNKPW", 1308, 2, FieldType::kBool, 0},
    {"BANKPW", 1310, 64, FieldType::kBytes, 0},
    {"SWLCKTRNS", 1374, 2, FieldType::kInt16, 0},
    {"CUTOFFDATE", 1376, 5, FieldType::kDate, 0},
    {"SWLATRSTDT", 1381, 2, FieldType::kInt16, 0},
    {"ZQMTCHSEQ", 1383, 2, FieldType::kInt16, 0},
    {"ZQTRNSCODE", 1385, 30, FieldType::kText, 0},
    {"ZQCATEGORY", 1415, 12, FieldType::kText, 0},
    {"PLINDATEFR", 1427, 5, FieldType::kDate, 0},
    {"PLINDATETO", 1432, 5, FieldType::kDate, 0},
    {"SWINACTIVE", 1437, 2, FieldType::kBool, 0},
    {"MATCHFLD", 1439, 2, FieldType::kInt16, 0},
    {"SWMATCHERR", 1441, 2, FieldType::kBool, 0},
    {"MTMAMOUNT", 1443, 10, FieldType::kDecimal, 3},
    {"MTMUNIQ", 1453, 4, FieldType::kInt32, 0},
    {"WEBIMPFILE", 1457, 250, FieldType::kText, 0},
    {"WEBLOCKRSC", 1707, 20, FieldType::kText, 0},
    {"REMOTESESS", 1727, 2, FieldType::kInt16, 0},
    {"SWAMTBKDTE", 1729, 2, FieldType::kInt16, 0},
};

}  // namespace qm::matching::QMPLIN
