// Tax tracking through a posting run on the sample company (GST 5 %
// recoverable at 100 %, PST 8 %; tax group ONT reported in CAD): what the
// run writes to the tax audit headers (TX0011) and details (TX0012).
#include <gtest/gtest.h>

#include <string>

#include "batch_scripts.h"

namespace qm::posting {
namespace {

using testing::Rows;

// Tax tracking and tax group ONT on `bank`.
std::string TrackTax(const std::string& bank) {
  const std::string b = "b" + bank;
  return "open " + b + " QM0003\nput " + b + " BANKCODE " + bank + "\nread " + b + "\nput " + b +
         " SWTAXTRACK 1\nput " + b + " TAXGROUP ONT\nupdate " + b + "\nexpect 0\npost " + b +
         "\nexpect 0\n";
}

// A ready batch of `bank` with one entry per `entries` line: reference,
// class type, PST class and amount of its one receipt line (tax excluded).
struct TaxedEntry {
  std::string reference, class_type, pst_class, amount;
};
std::string TaxedBatch(const std::string& bank, std::initializer_list<TaxedEntry> entries) {
  std::string s =
      "open c QM0009\nopen h QM0010\nopen d QM0011\ncompose c h\ncompose h c d - -\n"
      "compose d h - - -\nput c BATCHID 000000\ninit c\nput c BANKCODE " + bank +
      "\nupdate c\nexpect 0\n";
  for (const TaxedEntry& e : entries)
    s += "init h\nput h REFERENCE " + e.reference + "\nput h TEXTDESC \"Entry " + e.reference +
         "\"\nput h CLASSTYPE " + e.class_type +
         "\ninit d\nput d SRCECODE RC\nput d ACCTID 4000\nput d TAXCLASS2 " + e.pst_class +
         "\nput d DTLAMOUNT " + e.amount + "\ninsert d\nexpect 0\ninsert h\nexpect 0\npost d\n"
         "expect 0\n";
  return s + "put c SWTOPOST 1\nupdate c\nexpect 0\n";
}

std::string Post(const std::string& batch) {
  return "open p QM0095\nput p BATCHIDFR " + batch + "\nput p BATCHIDTO " + batch +
         "\nprocess p\nexpect 0\n";
}

// A bank without tax tracking writes nothing; with it, each authority with
// a taxed class writes a header with one detail per taxed class, an
// authority whose classes total zero none; purchases (class type 2) negate
// the amounts; a USD entry's details give their base in USD from the CAD
// reporting currency (1.39 CAD per USD on 2026-03-02).
TEST(TaxTracking, PostedDetailsReportTheirTaxesPerAuthority) {
  testing::SampleCompany company;
  company.Text(TaxedBatch("TDBANK", {{"N1", "1", "1", "100"}}) + Post("000001") +
               Rows("TX0011", "", {}) + Rows("TX0012", "", {}));

  company.Text(TrackTax("TDBANK") + TrackTax("USBANK"));
  // S1: GST and PST taxed (5.65 and 9.04 on 113); S2: PST exempt (class
  // 2: a base, no tax); Z1: nothing taxed, no base; P1: a purchase.
  company.Text(TaxedBatch("TDBANK", {{"S1", "1", "1", "113"},
                                     {"S2", "1", "2", "200"},
                                     {"Z1", "1", "1", "0"},
                                     {"P1", "2", "1", "100"}}) +
               Post("000002"));
  company.Text(Rows(
      "TX0011", "",
      {"AUDITKEY 1;AUTHORITY GST;CLASSTYPE 1;TAXCLASS 1;FISCYEAR 2026;FISCPERIOD 3;"
       "DOCDATE 2026-03-02;SRCEAPP QM;GLSOURCE BK;DOCREF S1;DOCDESC \"Entry S1\";"
       "ENTRYDESC \"Entry S1\";SWMULTICUR 0;FUNCCUR CAD;SRCECUR CAD;DOCAMT 127.69;"
       "DOCAMTHC 127.69;SWRECOV 0;SWEXPENSED 0;RATERECOV 100;RECOVHC 0;RPTCUR CAD;"
       "RPTRATETYP SP;RPTRATEDT 2026-03-02;RPTRATE 1",
       "AUDITKEY 2;AUTHORITY PST;DOCREF S1;RATERECOV 0",
       "AUDITKEY 3;AUTHORITY GST;DOCREF S2;DOCAMT 210",
       "AUDITKEY 4;AUTHORITY PST;DOCREF S2;TAXCLASS 1",
       "AUDITKEY 5;AUTHORITY GST;CLASSTYPE 2;DOCREF P1;DOCAMT -113;DOCAMTHC -113;SWRECOV 1;"
       "RECOVHC -5;RECOVTC -5;RECOVTAX -5",
       "AUDITKEY 6;AUTHORITY PST;DOCREF P1;DOCAMT -113;SWRECOV 0;RECOVHC 0"}));
  company.Text(Rows("TX0012", "",
                    {"AUDITKEY 1;TAXCLASS 1;DESC \"Customer receipt\";BASE 113;BASEHC 113;"
                     "RATE 5;TAX 5.65;TAXHC 5.65;BASESRCE 113;TAXRC 5.65",
                     "AUDITKEY 2;TAXCLASS 1;BASE 113;RATE 8;TAX 9.04;TAXHC 9.04;TAXRC 9.04",
                     "AUDITKEY 3;TAXCLASS 1;BASE 200;TAX 10",
                     "AUDITKEY 4;TAXCLASS 2;BASE 200;BASEHC 200;TAX 0",
                     "AUDITKEY 5;TAXCLASS 1;BASE -100;BASEHC -100;TAX -5;TAXHC -5;"
                     "BASESRCE -100;TAXRC -5",
                     "AUDITKEY 6;TAXCLASS 1;BASE -100;TAX -8"}));

  // 139 USD: GST 6.95 USD; the base is 193.21 CAD, and 139 taken as CAD
  // is 100 USD.
  company.Text(TaxedBatch("USBANK", {{"U1", "1", "1", "139"}}) + Post("000003"));
  company.Text(Rows("TX0011", "AUDITKEY > 6",
                    {"AUTHORITY GST;DOCREF U1;SWMULTICUR 1;FUNCCUR CAD;SRCECUR USD;RPTCUR CAD",
                     "AUTHORITY PST"}) +
               Rows("TX0012", "AUDITKEY > 6",
                    {"TAXCLASS 1;BASE 139;BASEHC 193.21;TAX 6.95;BASESRCE 100",
                     "TAXCLASS 1;BASE 139;BASESRCE 100"}));
}

}  // namespace
}  // namespace qm::posting
