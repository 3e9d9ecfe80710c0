// The field numbers of the General Ledger stand-in views (gl/), one namespace a
// view: what the cash book's views, screens and tests call them by. The stand-ins declare
// the same numbers (modules/module_view.h), and a test checks each constant against the
// name the running view gives its number.
#pragma once

#include <cstdint>

namespace host::modules {

// GL0001 G/L accounts (table GLAMF).
namespace GL0001 {
inline constexpr const char* kRotoId = "GL0001";
inline constexpr const char* kTable = "GLAMF";
inline constexpr std::int32_t ACCTID = 1;
inline constexpr std::int32_t ACCTDESC = 3;
inline constexpr std::int32_t ACTIVESW = 6;
inline constexpr std::int32_t QTYSW = 8;
inline constexpr std::int32_t MCSW = 13;
inline constexpr std::int32_t SPECCURN = 14;
inline constexpr std::int32_t SRCELDGRSW = 16;
inline constexpr std::int32_t ACCTFMTTD = 21;
// The value of segment n (1 to 10) is field ACSEGVAL01 + n - 1.
inline constexpr std::int32_t ACSEGVAL01 = 22;
inline constexpr int kSegments = 10;
}  // namespace GL0001

// GL0002 G/L source codes (table GLSRCE).
namespace GL0002 {
inline constexpr const char* kRotoId = "GL0002";
inline constexpr const char* kTable = "GLSRCE";
inline constexpr std::int32_t SRCELEDGER = 1;
inline constexpr std::int32_t SRCETYPE = 2;
inline constexpr std::int32_t SRCEDESC = 3;
}  // namespace GL0002

// GL0005 G/L options (table GLOPTS).
namespace GL0005 {
inline constexpr const char* kRotoId = "GL0005";
inline constexpr const char* kTable = "GLOPTS";
inline constexpr std::int32_t PGMID = 1;
inline constexpr std::int32_t SWAPPROVE = 12;
inline constexpr std::int32_t SWQTY = 19;
inline constexpr std::int32_t QTYDECS = 20;
}  // namespace GL0005

// GL0006 G/L journal headers (table GLJEH).
namespace GL0006 {
inline constexpr const char* kRotoId = "GL0006";
inline constexpr const char* kTable = "GLJEH";
inline constexpr std::int32_t BATCHID = 1;
inline constexpr std::int32_t BTCHENTRY = 2;
inline constexpr std::int32_t SRCELEDGER = 3;
inline constexpr std::int32_t SRCETYPE = 4;
inline constexpr std::int32_t FSCSYR = 5;
inline constexpr std::int32_t FSCSPERD = 6;
inline constexpr std::int32_t JRNLDESC = 9;
inline constexpr std::int32_t DATEENTRY = 14;
inline constexpr std::int32_t DRILSRCTY = 15;
inline constexpr std::int32_t DRILLDWNLK = 16;
inline constexpr std::int32_t DRILAPP = 17;
inline constexpr std::int32_t ENTEREDBY = 28;
inline constexpr std::int32_t DOCDATE = 29;
}  // namespace GL0006

// GL0008 G/L batches (table GLBCTL).
namespace GL0008 {
inline constexpr const char* kRotoId = "GL0008";
inline constexpr const char* kTable = "GLBCTL";
inline constexpr std::int32_t BATCHID = 1;
inline constexpr std::int32_t ACTIVESW = 2;
inline constexpr std::int32_t BTCHDESC = 3;
inline constexpr std::int32_t SRCELEDGR = 4;
inline constexpr std::int32_t BATCHTYPE = 7;
inline constexpr std::int32_t BATCHSTAT = 8;
inline constexpr std::int32_t SWPRINTED = 13;
inline constexpr std::int32_t LASTENTRY = 14;
inline constexpr std::int32_t ENTRYCNT = 15;
inline constexpr std::int32_t SWREADY = 30;
}  // namespace GL0008

// GL0010 G/L journal lines (table GLJED).
namespace GL0010 {
inline constexpr const char* kRotoId = "GL0010";
inline constexpr const char* kTable = "GLJED";
inline constexpr std::int32_t BATCHNBR = 1;
inline constexpr std::int32_t JOURNALID = 2;
inline constexpr std::int32_t TRANSNBR = 3;
inline constexpr std::int32_t ACCTID = 4;
inline constexpr std::int32_t COMPANYID = 5;
inline constexpr std::int32_t TRANSAMT = 6;
inline constexpr std::int32_t TRANSQTY = 7;
inline constexpr std::int32_t SCURNDEC = 8;
inline constexpr std::int32_t SCURNAMT = 9;
inline constexpr std::int32_t HCURNCODE = 10;
inline constexpr std::int32_t RATETYPE = 11;
inline constexpr std::int32_t SCURNCODE = 12;
inline constexpr std::int32_t RATEDATE = 13;
inline constexpr std::int32_t CONVRATE = 14;
inline constexpr std::int32_t RATESPREAD = 15;
inline constexpr std::int32_t DATEMTCHCD = 16;
inline constexpr std::int32_t RATEOPER = 17;
inline constexpr std::int32_t TRANSDESC = 18;
inline constexpr std::int32_t TRANSREF = 19;
inline constexpr std::int32_t TRANSDATE = 20;
inline constexpr std::int32_t SRCELDGR = 21;
inline constexpr std::int32_t SRCETYPE = 22;
inline constexpr std::int32_t COMMENT = 23;
inline constexpr std::int32_t PROCESSCMD = 25;
}  // namespace GL0010

// GL0012 the currencies a G/L account accepts (table GLAMFC).
namespace GL0012 {
inline constexpr const char* kRotoId = "GL0012";
inline constexpr const char* kTable = "GLAMFC";
inline constexpr std::int32_t ACCTID = 1;
inline constexpr std::int32_t CURID = 2;
}  // namespace GL0012

// GL0021 account segment values (table GLASV).
namespace GL0021 {
inline constexpr const char* kRotoId = "GL0021";
inline constexpr const char* kTable = "GLASV";
inline constexpr std::int32_t IDSEG = 1;  // the segment number, six zero-filled digits
inline constexpr std::int32_t SEGVAL = 2;
inline constexpr std::int32_t SEGVALDESC = 3;
}  // namespace GL0021

// GL0022 account segments (table GLASD).
namespace GL0022 {
inline constexpr const char* kRotoId = "GL0022";
inline constexpr const char* kTable = "GLASD";
inline constexpr std::int32_t IDSEG = 1;  // the segment number, six zero-filled digits
inline constexpr std::int32_t SEGLENGTH = 2;
inline constexpr std::int32_t SWCLOSESEG = 3;
inline constexpr std::int32_t SEGNAME = 4;
}  // namespace GL0022

// GL0103 fiscal sets (table GLAFS): the amount of fiscal period n is field
// NETPERD1 + n - 1.
namespace GL0103 {
inline constexpr const char* kRotoId = "GL0103";
inline constexpr const char* kTable = "GLAFS";
inline constexpr std::int32_t ACCTID = 1;
inline constexpr std::int32_t FSCSYR = 2;
inline constexpr std::int32_t FSCSDSG = 3;
inline constexpr std::int32_t FSCSCURN = 4;
inline constexpr std::int32_t NETPERD1 = 10;
}  // namespace GL0103

// GL0030 posting of G/L batches (table GLPOSTB).
namespace GL0030 {
inline constexpr const char* kRotoId = "GL0030";
inline constexpr const char* kTable = "GLPOSTB";
inline constexpr std::int32_t SWPOST1 = 1;
inline constexpr std::int32_t SWPOST2 = 2;
inline constexpr std::int32_t BATCHFROM = 3;
inline constexpr std::int32_t BATCHTO = 4;
inline constexpr std::int32_t UNBALANCED = 5;
}  // namespace GL0030

// GL0107 the source ledgers a G/L account accepts (table GLAMFSL).
namespace GL0107 {
inline constexpr const char* kRotoId = "GL0107";
inline constexpr const char* kTable = "GLAMFSL";
inline constexpr std::int32_t ACCTID = 1;
inline constexpr std::int32_t SRCELEDGER = 2;
}  // namespace GL0107

// GL0401 the optional fields a G/L account uses (table GLAMFO).
namespace GL0401 {
inline constexpr const char* kRotoId = "GL0401";
inline constexpr const char* kTable = "GLAMFO";
inline constexpr std::int32_t ACCTID = 1;
inline constexpr std::int32_t OPTFIELD = 2;
}  // namespace GL0401

// GL0402 optional fields of a G/L journal line (table GLJEDO).
namespace GL0402 {
inline constexpr const char* kRotoId = "GL0402";
inline constexpr const char* kTable = "GLJEDO";
inline constexpr std::int32_t BATCHNBR = 1;
inline constexpr std::int32_t JOURNALID = 2;
inline constexpr std::int32_t TRANSNBR = 3;
inline constexpr std::int32_t OPTFIELD = 4;
inline constexpr std::int32_t VALUE = 5;
}  // namespace GL0402

}  // namespace host::modules
