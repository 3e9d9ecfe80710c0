// The field numbers of the Accounts Receivable stand-in views (ar/), one namespace a
// view: what the cash book's views, screens and tests call them by. The stand-ins declare
// the same numbers (modules/module_view.h), and a test checks each constant against the
// name the running view gives its number.
#pragma once

#include <cstdint>

namespace host::modules {

// AR0003 A/R options (table AROPTS).
namespace AR0003 {
inline constexpr const char* kRotoId = "AR0003";
inline constexpr const char* kTable = "AROPTS";
inline constexpr std::int32_t PGMID = 1;
inline constexpr std::int32_t DATELASTMN = 2;
inline constexpr std::int32_t SWALLOWADJ = 21;
}  // namespace AR0003

// AR0024 A/R customers (table ARCUS).
namespace AR0024 {
inline constexpr const char* kRotoId = "AR0024";
inline constexpr const char* kTable = "ARCUS";
inline constexpr std::int32_t IDCUST = 1;
inline constexpr std::int32_t IDNATACCT = 4;
inline constexpr std::int32_t SWACTV = 5;
inline constexpr std::int32_t NAMECUST = 14;
inline constexpr std::int32_t TEXTSTRE1 = 15;
inline constexpr std::int32_t TEXTSTRE2 = 16;
inline constexpr std::int32_t TEXTSTRE3 = 17;
inline constexpr std::int32_t TEXTSTRE4 = 18;
inline constexpr std::int32_t NAMECITY = 19;
inline constexpr std::int32_t CODESTTE = 20;
inline constexpr std::int32_t CODEPSTL = 21;
inline constexpr std::int32_t CODECTRY = 22;
inline constexpr std::int32_t NAMECTAC = 23;
inline constexpr std::int32_t TEXTPHON1 = 24;
inline constexpr std::int32_t TEXTPHON2 = 25;
inline constexpr std::int32_t CODECURN = 32;
inline constexpr std::int32_t IDRATETYPE = 37;
inline constexpr std::int32_t EMAIL2 = 129;
inline constexpr std::int32_t WEBSITE = 130;
inline constexpr std::int32_t BRN = 174;
}  // namespace AR0024

// AR0036 A/R documents (table ARIBH).
namespace AR0036 {
inline constexpr const char* kRotoId = "AR0036";
inline constexpr const char* kTable = "ARIBH";
inline constexpr std::int32_t IDCUST = 1;
inline constexpr std::int32_t IDINVC = 2;
inline constexpr std::int32_t DATEINVC = 3;
inline constexpr std::int32_t IDORDRNBR = 4;
inline constexpr std::int32_t IDCUSTPO = 5;
inline constexpr std::int32_t DATEDUE = 6;
inline constexpr std::int32_t DESCINVC = 10;
inline constexpr std::int32_t IDNATACCT = 20;
inline constexpr std::int32_t TRXTYPETXT = 21;
inline constexpr std::int32_t SWPAID = 22;
inline constexpr std::int32_t AMTINVCTC = 45;
}  // namespace AR0036

// AR0037 open A/R documents (table AROBS).
namespace AR0037 {
inline constexpr const char* kRotoId = "AR0037";
inline constexpr const char* kTable = "AROBS";
inline constexpr std::int32_t IDCUST = 1;
inline constexpr std::int32_t IDINVC = 2;
inline constexpr std::int32_t CNTPAYM = 3;
inline constexpr std::int32_t DATEDISC = 4;
inline constexpr std::int32_t DATEDUE = 5;
inline constexpr std::int32_t SWPAID = 6;
inline constexpr std::int32_t IDNATACCT = 7;
inline constexpr std::int32_t AMTDSCRMTC = 13;
inline constexpr std::int32_t AMTDUETC = 14;
inline constexpr std::int32_t AMTPYMRMTC = 16;
inline constexpr std::int32_t IDORDRNBR = 17;
inline constexpr std::int32_t IDCUSTPO = 18;
inline constexpr std::int32_t TXTTRXTYPE = 23;
inline constexpr std::int32_t DATEINVC = 24;
inline constexpr std::int32_t SWJOB = 26;
inline constexpr std::int32_t IDSHIPNBR = 27;
}  // namespace AR0037

// AR0041 A/R receipt batches (table ARBTA).
namespace AR0041 {
inline constexpr const char* kRotoId = "AR0041";
inline constexpr const char* kTable = "ARBTA";
inline constexpr std::int32_t CODEPYMTYP = 1;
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
inline constexpr std::int32_t RATEOP = 26;
inline constexpr std::int32_t SWRATEOVRD = 27;
inline constexpr std::int32_t SRCEAPPL = 28;
inline constexpr std::int32_t DEPOSITNBR = 29;
// The view mode in which the receipts composed under the batch add their
// count and amount to the batch's record as the view holds it (AP0030's).
inline constexpr std::int16_t kModeTotalsHeld = 2;
}  // namespace AR0041

// AR0042 A/R receipts (table ARTCR).
namespace AR0042 {
inline constexpr const char* kRotoId = "AR0042";
inline constexpr const char* kTable = "ARTCR";
inline constexpr std::int32_t CODEPYMTYP = 1;
inline constexpr std::int32_t CNTBTCH = 2;
inline constexpr std::int32_t CNTITEM = 3;
inline constexpr std::int32_t IDRMIT = 4;
inline constexpr std::int32_t IDCUST = 5;
inline constexpr std::int32_t DATERMIT = 6;
inline constexpr std::int32_t TEXTRMIT = 7;
inline constexpr std::int32_t TXTRMITREF = 8;
inline constexpr std::int32_t AMTRMIT = 9;
inline constexpr std::int32_t AMTRMITBC = 10;
inline constexpr std::int32_t RATEEXCHTC = 11;
inline constexpr std::int32_t SWRATETC = 12;
inline constexpr std::int32_t RATETYPEBC = 18;
inline constexpr std::int32_t RATEEXCHBC = 19;
inline constexpr std::int32_t RMITTYPE = 21;
inline constexpr std::int32_t DOCTYPE = 22;
inline constexpr std::int32_t IDINVCMTCH = 25;
inline constexpr std::int32_t FISCYR = 31;
inline constexpr std::int32_t FISCPER = 32;
inline constexpr std::int32_t TEXTPAYOR = 33;
inline constexpr std::int32_t RATEDATETC = 34;
inline constexpr std::int32_t RATETYPETC = 35;
inline constexpr std::int32_t RATEDATEBC = 37;
inline constexpr std::int32_t AMTADJENT = 39;
inline constexpr std::int32_t AMTRMITHC = 41;
inline constexpr std::int32_t IDMATCH = 42;
inline constexpr std::int32_t RATEOPBC = 44;
inline constexpr std::int32_t RATEOPTC = 45;
inline constexpr std::int32_t SWJOB = 51;
inline constexpr std::int32_t PROCESSCMD = 56;
inline constexpr std::int32_t SRCEAPPL = 57;
inline constexpr std::int32_t DRILLAPP = 65;
inline constexpr std::int32_t DRILSRCTY = 66;
inline constexpr std::int32_t DRILDWNLK = 67;
inline constexpr std::int32_t ENTRYSTAT = 72;
inline constexpr std::int32_t AMTADJHC = 114;
inline constexpr std::int32_t ENTEREDBY = 128;
inline constexpr std::int32_t AMTCOUNTD = 200;
}  // namespace AR0042

// AR0043 declared for the posting run (table AR0043).
namespace AR0043 {
inline constexpr const char* kRotoId = "AR0043";
inline constexpr const char* kTable = "AR0043";
inline constexpr std::int32_t IDKEY = 1;
inline constexpr std::int32_t LINENO = 2;
}  // namespace AR0043

// AR0044 applied lines of an A/R receipt (table ARTCP).
namespace AR0044 {
inline constexpr const char* kRotoId = "AR0044";
inline constexpr const char* kTable = "ARTCP";
inline constexpr std::int32_t CODEPAYM = 1;
inline constexpr std::int32_t CNTBTCH = 2;
inline constexpr std::int32_t CNTITEM = 3;
inline constexpr std::int32_t CNTLINE = 4;
inline constexpr std::int32_t IDCUST = 5;
inline constexpr std::int32_t IDINVC = 6;
inline constexpr std::int32_t CNTPAYM = 7;
inline constexpr std::int32_t AMTPAYM = 10;
inline constexpr std::int32_t AMTDISC = 11;
inline constexpr std::int32_t CNTJOBLINE = 13;
inline constexpr std::int32_t ADJDESC = 15;
inline constexpr std::int32_t ADJREF = 16;
inline constexpr std::int32_t IDPPAYDOC = 18;
inline constexpr std::int32_t DOCTYPE = 19;
inline constexpr std::int32_t TRANSTYPE = 28;
inline constexpr std::int32_t AMTPAYMJC = 30;
inline constexpr std::int32_t AMTDISCJC = 31;
inline constexpr std::int32_t SWSPLIT = 39;
}  // namespace AR0044

// AR0045 adjustment and job-cost lines of an A/R receipt's applied line (table ARTCU).
namespace AR0045 {
inline constexpr const char* kRotoId = "AR0045";
inline constexpr const char* kTable = "ARTCU";
inline constexpr std::int32_t CODEPAYM = 1;
inline constexpr std::int32_t CNTBTCH = 2;
inline constexpr std::int32_t CNTITEM = 3;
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
inline constexpr std::int32_t AMTDISC = 16;
inline constexpr std::int32_t AMTPAYM = 17;
inline constexpr std::int32_t ITEMNO = 18;
inline constexpr std::int32_t UNITMEAS = 19;
inline constexpr std::int32_t DOCLINE = 32;
}  // namespace AR0045

// AR0049 posting of A/R receipt batches (table ARPOSTB).
namespace AR0049 {
inline constexpr const char* kRotoId = "AR0049";
inline constexpr const char* kTable = "ARPOSTB";
inline constexpr std::int32_t BATCHTYPE = 1;
inline constexpr std::int32_t SWPOST = 2;
inline constexpr std::int32_t BATCHFROM = 3;
inline constexpr std::int32_t BATCHTO = 4;
}  // namespace AR0049

// AR0061 declared for the posting run (table AR0061).
namespace AR0061 {
inline constexpr const char* kRotoId = "AR0061";
inline constexpr const char* kTable = "AR0061";
inline constexpr std::int32_t IDKEY = 1;
inline constexpr std::int32_t LINENO = 2;
}  // namespace AR0061

// AR0140 A/R refund batches (table ARRBTA).
namespace AR0140 {
inline constexpr const char* kRotoId = "AR0140";
inline constexpr const char* kTable = "ARRBTA";
inline constexpr std::int32_t CNTBTCH = 1;
inline constexpr std::int32_t DATEBTCH = 2;
inline constexpr std::int32_t BATCHDESC = 3;
inline constexpr std::int32_t BATCHTYPE = 4;
inline constexpr std::int32_t BATCHSTAT = 5;
inline constexpr std::int32_t DATESESS = 11;
inline constexpr std::int32_t SRCEAPPL = 14;
}  // namespace AR0140

// AR0141 A/R refunds (table ARRFH).
namespace AR0141 {
inline constexpr const char* kRotoId = "AR0141";
inline constexpr const char* kTable = "ARRFH";
inline constexpr std::int32_t CNTBTCH = 1;
inline constexpr std::int32_t CNTITEM = 2;
inline constexpr std::int32_t TEXTDESC = 3;
inline constexpr std::int32_t FISCYR = 5;
inline constexpr std::int32_t FISCPER = 6;
inline constexpr std::int32_t IDCUST = 7;
inline constexpr std::int32_t IDREF = 8;
inline constexpr std::int32_t AMTRFND = 10;
inline constexpr std::int32_t CODECURNTC = 11;
inline constexpr std::int32_t RATETYPETC = 12;
inline constexpr std::int32_t RATEDATETC = 13;
inline constexpr std::int32_t RATEEXCHTC = 14;
inline constexpr std::int32_t RATEOPTC = 15;
inline constexpr std::int32_t SWRATETC = 16;
inline constexpr std::int32_t DATERFND = 17;
inline constexpr std::int32_t DATEBUS = 18;
inline constexpr std::int32_t SRCEAPPL = 22;
inline constexpr std::int32_t SWMULTICUR = 32;
inline constexpr std::int32_t IDBANK = 36;
inline constexpr std::int32_t IDCHECK = 39;
inline constexpr std::int32_t CODECURNBC = 41;
inline constexpr std::int32_t RATETYPEBC = 42;
inline constexpr std::int32_t RATEDATEBC = 43;
inline constexpr std::int32_t RATEEXCHBC = 44;
inline constexpr std::int32_t RATEOPBC = 45;
inline constexpr std::int32_t SWRATEBC = 46;
inline constexpr std::int32_t AMTRFNDHC = 49;
inline constexpr std::int32_t PROCESSCMD = 61;
inline constexpr std::int32_t BKSERIAL = 70;  // the Bank Services serial, 0 when none
inline constexpr std::int32_t DOCNBR = 71;
}  // namespace AR0141

// AR0142 lines of an A/R refund (table ARRFD).
namespace AR0142 {
inline constexpr const char* kRotoId = "AR0142";
inline constexpr const char* kTable = "ARRFD";
inline constexpr std::int32_t CNTBTCH = 1;
inline constexpr std::int32_t CNTITEM = 2;
inline constexpr std::int32_t CNTLINE = 3;
inline constexpr std::int32_t IDINVC = 4;
inline constexpr std::int32_t CNTPAYM = 5;
inline constexpr std::int32_t TRANSTYPE = 6;
inline constexpr std::int32_t AMTRFND = 20;
inline constexpr std::int32_t SWJOB = 23;
inline constexpr std::int32_t DATEDOC = 51;
inline constexpr std::int32_t IDCUST = 57;
inline constexpr std::int32_t PROCESSCMD = 59;
}  // namespace AR0142

// AR0143 optional fields of an A/R refund (table ARRFHO).
namespace AR0143 {
inline constexpr const char* kRotoId = "AR0143";
inline constexpr const char* kTable = "ARRFHO";
inline constexpr std::int32_t CNTBTCH = 1;
inline constexpr std::int32_t CNTITEM = 2;
inline constexpr std::int32_t OPTFIELD = 3;
inline constexpr std::int32_t VALUE = 4;
inline constexpr std::int32_t TYPE = 5;
}  // namespace AR0143

// AR0145 declared for the posting run (table AR0145).
namespace AR0145 {
inline constexpr const char* kRotoId = "AR0145";
inline constexpr const char* kTable = "AR0145";
inline constexpr std::int32_t IDKEY = 1;
inline constexpr std::int32_t LINENO = 2;
}  // namespace AR0145

// AR0150 posting of A/R refund batches (table ARPOSTR).
namespace AR0150 {
inline constexpr const char* kRotoId = "AR0150";
inline constexpr const char* kTable = "ARPOSTR";
inline constexpr std::int32_t SWPOST = 1;
inline constexpr std::int32_t BATCHFROM = 2;
inline constexpr std::int32_t BATCHTO = 3;
}  // namespace AR0150

// AR0170 declared for the posting run (table AR0170).
namespace AR0170 {
inline constexpr const char* kRotoId = "AR0170";
inline constexpr const char* kTable = "AR0170";
inline constexpr std::int32_t IDKEY = 1;
inline constexpr std::int32_t LINENO = 2;
}  // namespace AR0170

// AR0200 job lines of A/R documents (table AROBSJ).
namespace AR0200 {
inline constexpr const char* kRotoId = "AR0200";
inline constexpr const char* kTable = "AROBSJ";
inline constexpr std::int32_t IDCUST = 1;
inline constexpr std::int32_t IDINVC = 2;
inline constexpr std::int32_t CNTLINE = 3;
inline constexpr std::int32_t CONTRACT = 4;
inline constexpr std::int32_t PROJECT = 5;
inline constexpr std::int32_t CATEGORY = 6;
inline constexpr std::int32_t RESOURCE = 7;
inline constexpr std::int32_t COSTCLASS = 9;
inline constexpr std::int32_t AMTDUETC = 13;
}  // namespace AR0200

// AR0403 declared for the posting run (table AR0403).
namespace AR0403 {
inline constexpr const char* kRotoId = "AR0403";
inline constexpr const char* kTable = "AR0403";
inline constexpr std::int32_t IDKEY = 1;
inline constexpr std::int32_t LINENO = 2;
}  // namespace AR0403

// AR0406 optional fields of an A/R receipt (table ARTCRO).
namespace AR0406 {
inline constexpr const char* kRotoId = "AR0406";
inline constexpr const char* kTable = "ARTCRO";
inline constexpr std::int32_t CODEPYMTYP = 1;
inline constexpr std::int32_t CNTBTCH = 2;
inline constexpr std::int32_t CNTITEM = 3;
inline constexpr std::int32_t OPTFIELD = 4;
inline constexpr std::int32_t VALUE = 5;
inline constexpr std::int32_t TYPE = 6;
}  // namespace AR0406

// AR0500 the A/R optional-field setup (table AROFD).
namespace AR0500 {
inline constexpr const char* kRotoId = "AR0500";
inline constexpr const char* kTable = "AROFD";
inline constexpr std::int32_t LOCATION = 1;
inline constexpr std::int32_t OPTFIELD = 2;
inline constexpr std::int32_t SWREQ = 3;
}  // namespace AR0500

}  // namespace host::modules
