// The field numbers of the Project and Job Costing stand-in views (pm/), one namespace a
// view: what the cash book's views, screens and tests call them by. The stand-ins declare
// the same numbers (modules/module_view.h), and a test checks each constant against the
// name the running view gives its number.
#pragma once

#include <cstdint>

namespace host::modules {

// PM0003 Project and Job Costing column titles by line type (table PMTITLE).
namespace PM0003 {
inline constexpr const char* kRotoId = "PM0003";
inline constexpr const char* kTable = "PMTITLE";
inline constexpr std::int32_t TYPE = 1;
inline constexpr std::int32_t CONTTITLE = 64;
inline constexpr std::int32_t PROJTITLE = 65;
inline constexpr std::int32_t CATTITLE = 66;
}  // namespace PM0003

// PM0017 Project and Job Costing account sets (table PMACCTS).
namespace PM0017 {
inline constexpr const char* kRotoId = "PM0017";
inline constexpr const char* kTable = "PMACCTS";
inline constexpr std::int32_t IDACCTSET = 1;
inline constexpr std::int32_t DESC = 2;
inline constexpr std::int32_t COSTACCT = 6;
inline constexpr std::int32_t COSTACCT2 = 7;
inline constexpr std::int32_t BILLACCT = 19;
}  // namespace PM0017

// PM0021 Project and Job Costing contracts (table PMCONTS).
namespace PM0021 {
inline constexpr const char* kRotoId = "PM0021";
inline constexpr const char* kTable = "PMCONTS";
inline constexpr std::int32_t CTUNIQ = 1;
inline constexpr std::int32_t CONTRACT = 2;
inline constexpr std::int32_t DESC = 3;
inline constexpr std::int32_t FMTCONTNO = 6;
inline constexpr std::int32_t CUSTOMER = 7;
inline constexpr std::int32_t STATUS = 28;
inline constexpr std::int32_t IDACCTSET = 35;
inline constexpr std::int32_t CONTSTYLE = 69;
inline constexpr std::int32_t MULTICUST = 358;
}  // namespace PM0021

// PM0022 Project and Job Costing projects (table PMPROJS).
namespace PM0022 {
inline constexpr const char* kRotoId = "PM0022";
inline constexpr const char* kTable = "PMPROJS";
inline constexpr std::int32_t CTUNIQ = 1;
inline constexpr std::int32_t CONTRACT = 3;
inline constexpr std::int32_t PROJECT = 4;
inline constexpr std::int32_t DESC = 5;
inline constexpr std::int32_t PROJTYPE = 12;
inline constexpr std::int32_t REVREC = 13;
inline constexpr std::int32_t STATUS = 17;
inline constexpr std::int32_t BILLTYPE = 19;
inline constexpr std::int32_t PROJACCT1 = 28;
inline constexpr std::int32_t PROJACCT2 = 29;
inline constexpr std::int32_t INVTYPE = 32;
inline constexpr std::int32_t PROJSTYLE = 351;
inline constexpr std::int32_t CUSTOMER = 416;
}  // namespace PM0022

// PM0023 Project and Job Costing charge codes (table PMCHARGE).
namespace PM0023 {
inline constexpr const char* kRotoId = "PM0023";
inline constexpr const char* kTable = "PMCHARGE";
inline constexpr std::int32_t CHARGECODE = 1;
inline constexpr std::int32_t DESC = 2;
inline constexpr std::int32_t STATUS = 3;
inline constexpr std::int32_t AMOUNT = 7;
inline constexpr std::int32_t ITEMNO = 9;
inline constexpr std::int32_t UNITOFMEAS = 10;
}  // namespace PM0023

// PM0039 Project and Job Costing project categories (table PMPRJCAT).
namespace PM0039 {
inline constexpr const char* kRotoId = "PM0039";
inline constexpr const char* kTable = "PMPRJCAT";
inline constexpr std::int32_t CTUNIQ = 1;
inline constexpr std::int32_t CONTRACT = 4;
inline constexpr std::int32_t PROJECT = 5;
inline constexpr std::int32_t CATEGORY = 6;
inline constexpr std::int32_t DESC = 7;
inline constexpr std::int32_t COSTTYPE = 13;
inline constexpr std::int32_t BILLTYPE = 15;
inline constexpr std::int32_t COSTACCT = 90;
inline constexpr std::int32_t COSTACCT2 = 91;
inline constexpr std::int32_t BILLACCT = 191;
}  // namespace PM0039

// PM0054 Project and Job Costing charges (table PMCHRGH).
namespace PM0054 {
inline constexpr const char* kRotoId = "PM0054";
inline constexpr const char* kTable = "PMCHRGH";
inline constexpr std::int32_t CHRGUNIQ = 1;
inline constexpr std::int32_t DOCNUM = 2;
inline constexpr std::int32_t TRANSDATE = 3;
inline constexpr std::int32_t FISCYEAR = 4;
inline constexpr std::int32_t FISCPER = 5;
inline constexpr std::int32_t REFERENCE = 6;
inline constexpr std::int32_t DESC = 7;
inline constexpr std::int32_t SETTING11 = 11;
inline constexpr std::int32_t SETTING12 = 12;
inline constexpr std::int32_t SETTING13 = 13;
inline constexpr std::int32_t POSTSTAT = 30;
inline constexpr std::int32_t PROCESSCMD = 1001;
}  // namespace PM0054

// PM0055 lines of a Project and Job Costing charge (table PMCHRGD).
namespace PM0055 {
inline constexpr const char* kRotoId = "PM0055";
inline constexpr const char* kTable = "PMCHRGD";
inline constexpr std::int32_t CHRGUNIQ = 1;
inline constexpr std::int32_t LINENUM = 2;
inline constexpr std::int32_t FMTCONTNO = 4;
inline constexpr std::int32_t CONTRACT = 5;
inline constexpr std::int32_t PROJECT = 6;
inline constexpr std::int32_t CATEGORY = 7;
inline constexpr std::int32_t RESOURCE = 8;
inline constexpr std::int32_t CHARGECODE = 9;
inline constexpr std::int32_t COMMENTS = 15;
inline constexpr std::int32_t BILLTYPE = 16;
inline constexpr std::int32_t BILLAMT = 17;
inline constexpr std::int32_t PROCESSCMD = 1001;
}  // namespace PM0055

// PM0111 Project and Job Costing transactions (table PMTRAN).
namespace PM0111 {
inline constexpr const char* kRotoId = "PM0111";
inline constexpr const char* kTable = "PMTRAN";
inline constexpr std::int32_t CONTRACT = 1;
inline constexpr std::int32_t PROJECT = 2;
inline constexpr std::int32_t CATEGORY = 3;
inline constexpr std::int32_t RESOURCE = 4;
inline constexpr std::int32_t TRANSNBR = 5;
inline constexpr std::int32_t DOCNUM = 12;
inline constexpr std::int32_t SOURCE = 16;
inline constexpr std::int32_t TRANSKIND = 17;
}  // namespace PM0111

// PM0121 Project and Job Costing project resources (table PMPRJRES).
namespace PM0121 {
inline constexpr const char* kRotoId = "PM0121";
inline constexpr const char* kTable = "PMPRJRES";
inline constexpr std::int32_t CTUNIQ = 1;
inline constexpr std::int32_t CONTRACT = 4;
inline constexpr std::int32_t PROJECT = 5;
inline constexpr std::int32_t RESOURCE = 11;
inline constexpr std::int32_t DESC = 12;
inline constexpr std::int32_t CATEGORY = 15;
inline constexpr std::int32_t UNITCOST = 23;
inline constexpr std::int32_t BILLRATE = 39;
}  // namespace PM0121

// PM0420 Project and Job Costing cost documents (table PMCEH).
namespace PM0420 {
inline constexpr const char* kRotoId = "PM0420";
inline constexpr const char* kTable = "PMCEH";
inline constexpr std::int32_t CEUNIQ = 1;
inline constexpr std::int32_t DOCNUM = 2;
inline constexpr std::int32_t TRANSDATE = 3;
inline constexpr std::int32_t FISCYEAR = 4;
inline constexpr std::int32_t FISCPER = 5;
inline constexpr std::int32_t REFERENCE = 6;
inline constexpr std::int32_t DESC = 7;
inline constexpr std::int32_t SETTING19 = 19;
inline constexpr std::int32_t SETTING20 = 20;
inline constexpr std::int32_t SETTING21 = 21;
inline constexpr std::int32_t POSTSTAT = 30;
inline constexpr std::int32_t PROCESSCMD = 1001;
}  // namespace PM0420

// PM0421 optional fields of a Project and Job Costing cost document (table PMCEHO).
namespace PM0421 {
inline constexpr const char* kRotoId = "PM0421";
inline constexpr const char* kTable = "PMCEHO";
inline constexpr std::int32_t CEUNIQ = 1;
inline constexpr std::int32_t OPTFIELD = 2;
inline constexpr std::int32_t VALUE = 3;
inline constexpr std::int32_t TYPE = 4;
}  // namespace PM0421

// PM0422 lines of a Project and Job Costing cost document (table PMCED).
namespace PM0422 {
inline constexpr const char* kRotoId = "PM0422";
inline constexpr const char* kTable = "PMCED";
inline constexpr std::int32_t CEUNIQ = 1;
inline constexpr std::int32_t LINENUM = 2;
inline constexpr std::int32_t FMTCONTNO = 5;
inline constexpr std::int32_t CONTRACT = 6;
inline constexpr std::int32_t PROJECT = 7;
inline constexpr std::int32_t CATEGORY = 8;
inline constexpr std::int32_t RESOURCE = 9;
inline constexpr std::int32_t DESC = 12;
inline constexpr std::int32_t QUANTITY = 13;
inline constexpr std::int32_t EXTCOSTHM = 19;
inline constexpr std::int32_t COMMENTS = 32;
inline constexpr std::int32_t TRACCTID = 33;
inline constexpr std::int32_t WPACCTID = 36;
inline constexpr std::int32_t BILLTYPE = 37;
inline constexpr std::int32_t BILLAMTHM = 38;
inline constexpr std::int32_t CURRENCY = 41;
}  // namespace PM0422

// PM0423 optional fields of a Project and Job Costing cost line (table PMCEDO).
namespace PM0423 {
inline constexpr const char* kRotoId = "PM0423";
inline constexpr const char* kTable = "PMCEDO";
inline constexpr std::int32_t CEUNIQ = 1;
inline constexpr std::int32_t LINENUM = 2;
inline constexpr std::int32_t OPTFIELD = 3;
inline constexpr std::int32_t VALUE = 4;
inline constexpr std::int32_t TYPE = 5;
}  // namespace PM0423

// PM0500 the Project and Job Costing optional-field setup (table PMOFD).
namespace PM0500 {
inline constexpr const char* kRotoId = "PM0500";
inline constexpr const char* kTable = "PMOFD";
inline constexpr std::int32_t LOCATION = 1;
inline constexpr std::int32_t OPTFIELD = 2;
inline constexpr std::int32_t SWREQ = 3;
}  // namespace PM0500

// PM0523 optional fields of a Project and Job Costing charge line (table PMCHGDO).
namespace PM0523 {
inline constexpr const char* kRotoId = "PM0523";
inline constexpr const char* kTable = "PMCHGDO";
inline constexpr std::int32_t CHRGUNIQ = 1;
inline constexpr std::int32_t LINENUM = 2;
inline constexpr std::int32_t OPTFIELD = 3;
inline constexpr std::int32_t VALUE = 4;
inline constexpr std::int32_t TYPE = 5;
}  // namespace PM0523

// PM0524 optional fields of a Project and Job Costing charge header (table PMCHGHO).
namespace PM0524 {
inline constexpr const char* kRotoId = "PM0524";
inline constexpr const char* kTable = "PMCHGHO";
inline constexpr std::int32_t CHRGUNIQ = 1;
inline constexpr std::int32_t OPTFIELD = 2;
inline constexpr std::int32_t VALUE = 3;
inline constexpr std::int32_t TYPE = 4;
}  // namespace PM0524

// PM0900 posting of Project and Job Costing documents (table PMPOST).
namespace PM0900 {
inline constexpr const char* kRotoId = "PM0900";
inline constexpr const char* kTable = "PMPOST";
inline constexpr std::int32_t TRANSTYPE = 1;
inline constexpr std::int32_t FROMDOC = 3;
inline constexpr std::int32_t TODOC = 4;
inline constexpr std::int32_t SWPOST1 = 5;
inline constexpr std::int32_t SWPOST2 = 6;
}  // namespace PM0900

}  // namespace host::modules
