// The field numbers of the Accounts Payable stand-in views (ap/), one namespace a
// view: what the cash book's views, screens and tests call them by. The stand-ins declare
// the same numbers (modules/module_view.h), and a test checks each constant against the
// name the running view gives its number.
#pragma once

#include <cstdint>

namespace host::modules {

// AP0003 A/P options (table APOPTS).
namespace AP0003 {
inline constexpr const char* kRotoId = "AP0003";
inline constexpr const char* kTable = "APOPTS";
inline constexpr std::int32_t PGMID = 1;
inline constexpr std::int32_t DATELASTMN = 2;
inline constexpr std::int32_t SWALLOWADJ = 30;
}  // namespace AP0003

// AP0015 A/P vendors (table APVEN).
namespace AP0015 {
inline constexpr const char* kRotoId = "AP0015";
inline constexpr const char* kTable = "APVEN";
inline constexpr std::int32_t VENDORID = 1;
inline constexpr std::int32_t SWACTV = 4;
inline constexpr std::int32_t VENDNAME = 10;
inline constexpr std::int32_t TEXTSTRE1 = 11;
inline constexpr std::int32_t TEXTSTRE2 = 12;
inline constexpr std::int32_t TEXTSTRE3 = 13;
inline constexpr std::int32_t TEXTSTRE4 = 14;
inline constexpr std::int32_t NAMECITY = 15;
inline constexpr std::int32_t CODESTTE = 16;
inline constexpr std::int32_t CODEPSTL = 17;
inline constexpr std::int32_t CODECTRY = 18;
inline constexpr std::int32_t NAMECTAC = 19;
inline constexpr std::int32_t TEXTPHON1 = 20;
inline constexpr std::int32_t TEXTPHON2 = 21;
inline constexpr std::int32_t CURNCODE = 24;
inline constexpr std::int32_t RATETYPE = 25;
inline constexpr std::int32_t EMAIL1 = 122;
inline constexpr std::int32_t WEBSITE = 123;
inline constexpr std::int32_t BRN = 142;
}  // namespace AP0015

// AP0025 A/P documents (table APIBH).
namespace AP0025 {
inline constexpr const char* kRotoId = "AP0025";
inline constexpr const char* kTable = "APIBH";
inline constexpr std::int32_t IDVEND = 1;
inline constexpr std::int32_t IDINVC = 2;
inline constexpr std::int32_t TXTTRXTYPE = 3;
inline constexpr std::int32_t DATEINVC = 4;
inline constexpr std::int32_t IDPONBR = 5;
inline constexpr std::int32_t DATEDUE = 6;
inline constexpr std::int32_t DESCINVC = 9;
inline constexpr std::int32_t SWPAID = 30;
inline constexpr std::int32_t AMTINVCTC = 32;
inline constexpr std::int32_t SWHOLD = 103;
}  // namespace AP0025

// AP0026 open A/P documents (table APOBS).
namespace AP0026 {
inline constexpr const char* kRotoId = "AP0026";
inline constexpr const char* kTable = "APOBS";
inline constexpr std::int32_t IDVEND = 1;
inline constexpr std::int32_t IDINVC = 2;
inline constexpr std::int32_t CNTPAYM = 3;
inline constexpr std::int32_t DATEDISC = 4;
inline constexpr std::int32_t DATEDUE = 5;
inline constexpr std::int32_t SWPAID = 6;
inline constexpr std::int32_t AMTDSCRMTC = 13;
inline constexpr std::int32_t AMTDUETC = 14;
inline constexpr std::int32_t AMTPYMRMTC = 16;
inline constexpr std::int32_t IDORDRNBR = 17;
inline constexpr std::int32_t PONUMBER = 18;
inline constexpr std::int32_t TXTTRXTYPE = 23;
inline constexpr std::int32_t DATEINVC = 24;
inline constexpr std::int32_t SWJOB = 31;
}  // namespace AP0026

// AP0030 A/P payment batches (table APBTA).
namespace AP0030 {
inline constexpr const char* kRotoId = "AP0030";
inline constexpr const char* kTable = "APBTA";
inline constexpr std::int32_t PAYMTYPE = 1;
inline constexpr std::int32_t CNTBTCH = 2;
inline constexpr std::int32_t DATEBTCH = 3;
inline constexpr std::int32_t BATCHDESC = 4;
inline constexpr std::int32_t CNTENTR = 5;
inline constexpr std::int32_t AMTENTR = 6;
inline constexpr std::int32_t BATCHSTAT = 8;
inline constexpr std::int32_t IDBANK = 9;
inline constexpr std::int32_t CODECURN = 11;
inline constexpr std::int32_t RATEDATE = 12;
inline constexpr std::int32_t RATETYPE = 14;
inline constexpr std::int32_t RATEEXCHHC = 15;
inline constexpr std::int32_t RATEOP = 29;
inline constexpr std::int32_t SWRATEOVRD = 30;
inline constexpr std::int32_t SRCEAPPL = 31;
// The view mode in which the payments composed under the batch add their
// count and amount to the batch's record as the view holds it, without
// reading or writing the batch: its caller writes the batch.
inline constexpr std::int16_t kModeTotalsHeld = 2;
}  // namespace AP0030

// AP0031 A/P payments (table APTCR).
namespace AP0031 {
inline constexpr const char* kRotoId = "AP0031";
inline constexpr const char* kTable = "APTCR";
inline constexpr std::int32_t BTCHTYPE = 1;
inline constexpr std::int32_t CNTBTCH = 2;
inline constexpr std::int32_t CNTENTR = 3;
inline constexpr std::int32_t IDRMIT = 4;
inline constexpr std::int32_t IDVEND = 5;
inline constexpr std::int32_t DATERMIT = 6;
inline constexpr std::int32_t TEXTRMIT = 7;
inline constexpr std::int32_t TXTRMITREF = 8;
inline constexpr std::int32_t AMTRMIT = 9;
inline constexpr std::int32_t RATEEXCHTC = 11;
inline constexpr std::int32_t SWRATETC = 12;
inline constexpr std::int32_t AMTPPAY = 14;
inline constexpr std::int32_t RATETYPEBC = 18;
inline constexpr std::int32_t RATEEXCHBC = 19;
inline constexpr std::int32_t SWRATEBC = 20;
inline constexpr std::int32_t RMITTYPE = 21;
inline constexpr std::int32_t DOCTYPE = 22;
inline constexpr std::int32_t FISCYR = 24;
inline constexpr std::int32_t FISCPER = 25;
inline constexpr std::int32_t RATEDATETC = 26;
inline constexpr std::int32_t RATETYPETC = 27;
inline constexpr std::int32_t RATEDATEBC = 29;
inline constexpr std::int32_t AMTRMITHC = 32;
inline constexpr std::int32_t IDINVCMTCH = 33;
inline constexpr std::int32_t SWPRINTED = 35;
inline constexpr std::int32_t TEXTNOTE = 37;
inline constexpr std::int32_t SWCHKCLRD = 42;
inline constexpr std::int32_t CODESESS = 51;
inline constexpr std::int32_t RATEOPBC = 52;
inline constexpr std::int32_t RATEOPTC = 53;
inline constexpr std::int32_t DATEPPAY = 56;
inline constexpr std::int32_t SWJOB = 57;
inline constexpr std::int32_t IDPPAYDOC = 61;
inline constexpr std::int32_t OPERATION = 67;
inline constexpr std::int32_t SRCEAPPL = 74;
inline constexpr std::int32_t DRILSRCTY = 75;
inline constexpr std::int32_t DRILDWNLK = 76;
inline constexpr std::int32_t DOCNBR = 80;
inline constexpr std::int32_t ENTRYSTAT = 81;
inline constexpr std::int32_t AMTPPAYHC = 130;
inline constexpr std::int32_t ENTEREDBY = 152;
inline constexpr std::int32_t AMTCOUNTD = 200;
}  // namespace AP0031

// AP0032 declared for the posting run (table AP0032).
namespace AP0032 {
inline constexpr const char* kRotoId = "AP0032";
inline constexpr const char* kTable = "AP0032";
inline constexpr std::int32_t IDKEY = 1;
inline constexpr std::int32_t LINENO = 2;
}  // namespace AP0032

// AP0033 applied lines of an A/P payment (table APTCP).
namespace AP0033 {
inline constexpr const char* kRotoId = "AP0033";
inline constexpr const char* kTable = "APTCP";
inline constexpr std::int32_t BATCHTYPE = 1;
inline constexpr std::int32_t CNTBTCH = 2;
inline constexpr std::int32_t CNTRMIT = 3;
inline constexpr std::int32_t CNTLINE = 4;
inline constexpr std::int32_t IDVEND = 5;
inline constexpr std::int32_t IDINVC = 6;
inline constexpr std::int32_t CNTPAYM = 7;
inline constexpr std::int32_t LINETYPE = 8;
inline constexpr std::int32_t AMTPAYM = 10;
inline constexpr std::int32_t AMTDISC = 11;
inline constexpr std::int32_t CNTJOBLINE = 12;
inline constexpr std::int32_t ADJDESC = 15;
inline constexpr std::int32_t ADJREF = 16;
inline constexpr std::int32_t IDPPAYDOC = 18;
inline constexpr std::int32_t DOCTYPE = 19;
inline constexpr std::int32_t DATEDOC = 20;
inline constexpr std::int32_t AMTPAYMJC = 30;
inline constexpr std::int32_t AMTDISCJC = 31;
inline constexpr std::int32_t SWSPLIT = 39;
}  // namespace AP0033

// AP0034 adjustment and job-cost lines of an A/P payment's applied line (table APTCU).
namespace AP0034 {
inline constexpr const char* kRotoId = "AP0034";
inline constexpr const char* kTable = "APTCU";
inline constexpr std::int32_t BATCHTYPE = 1;
inline constexpr std::int32_t CNTBTCH = 2;
inline constexpr std::int32_t CNTRMIT = 3;
inline constexpr std::int32_t CNTLINE = 4;
inline constexpr std::int32_t CNTSEQ = 5;
inline constexpr std::int32_t LINETYPE = 6;
inline constexpr std::int32_t AMTDIST = 7;
inline constexpr std::int32_t IDACCT = 9;
inline constexpr std::int32_t CONTRACT = 10;
inline constexpr std::int32_t PROJECT = 11;
inline constexpr std::int32_t CATEGORY = 12;
inline constexpr std::int32_t RESOURCE = 13;
inline constexpr std::int32_t TRANSNBR = 14;
inline constexpr std::int32_t COSTCLASS = 15;
inline constexpr std::int32_t BILLTYPE = 16;
inline constexpr std::int32_t AMTDISC = 17;
inline constexpr std::int32_t AMTPAYM = 18;
inline constexpr std::int32_t ITEMNO = 19;
inline constexpr std::int32_t UNITMEAS = 20;
inline constexpr std::int32_t DOCLINE = 35;
}  // namespace AP0034

// AP0040 posting of A/P payment batches (table APPOSTB).
namespace AP0040 {
inline constexpr const char* kRotoId = "AP0040";
inline constexpr const char* kTable = "APPOSTB";
inline constexpr std::int32_t BATCHTYPE = 1;
inline constexpr std::int32_t SWPOST = 2;
inline constexpr std::int32_t BATCHFROM = 3;
inline constexpr std::int32_t BATCHTO = 4;
}  // namespace AP0040

// AP0048 declared for the posting run (table AP0048).
namespace AP0048 {
inline constexpr const char* kRotoId = "AP0048";
inline constexpr const char* kTable = "AP0048";
inline constexpr std::int32_t IDKEY = 1;
inline constexpr std::int32_t LINENO = 2;
}  // namespace AP0048

// AP0200 job lines of A/P documents (table APOBSJ).
namespace AP0200 {
inline constexpr const char* kRotoId = "AP0200";
inline constexpr const char* kTable = "APOBSJ";
inline constexpr std::int32_t IDVEND = 1;
inline constexpr std::int32_t IDINVC = 2;
inline constexpr std::int32_t CNTLINE = 3;
inline constexpr std::int32_t CONTRACT = 4;
inline constexpr std::int32_t PROJECT = 5;
inline constexpr std::int32_t CATEGORY = 6;
inline constexpr std::int32_t RESOURCE = 7;
inline constexpr std::int32_t COSTCLASS = 9;
inline constexpr std::int32_t AMTDUETC = 16;
}  // namespace AP0200

// AP0406 optional fields of an A/P payment (table APTCRO).
namespace AP0406 {
inline constexpr const char* kRotoId = "AP0406";
inline constexpr const char* kTable = "APTCRO";
inline constexpr std::int32_t BATCHTYPE = 1;
inline constexpr std::int32_t CNTBTCH = 2;
inline constexpr std::int32_t CNTRMIT = 3;
inline constexpr std::int32_t OPTFIELD = 4;
inline constexpr std::int32_t VALUE = 5;
inline constexpr std::int32_t TYPE = 6;
}  // namespace AP0406

// AP0500 the A/P optional-field setup (table APOFD).
namespace AP0500 {
inline constexpr const char* kRotoId = "AP0500";
inline constexpr const char* kTable = "APOFD";
inline constexpr std::int32_t LOCATION = 1;
inline constexpr std::int32_t OPTFIELD = 2;
inline constexpr std::int32_t SWREQ = 3;
}  // namespace AP0500

}  // namespace host::modules
