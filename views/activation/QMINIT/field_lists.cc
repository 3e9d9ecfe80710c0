// The field addition lists of the upgrade ladder, one a table change, and
// the routine that applies one through the table store's restructure
// (TableAddFields). Existing rows receive zero bytes and zero numbers, or
// the value a field gives after it.
//
// Two lists differ from the text they were written from, so that the
// upgraded tables are the very layouts the views define (a view opens its
// table only when the stored fields are its own, in its own order): the
// integrity-check options gain CHKBALS before FIXBALS, and the options of a
// company from before "61A" gain their fields after SWPOSTRTZQ, the last of
// the posting switches that such a company has.
#include <string>

#include "QMINIT/ladder.h"
#include "activation/progress.h"
#include "framework/table_fields.h"
#include "host/core/field_type.h"
#include "host/core/text.h"
#include "host/db/dictionary.h"

namespace qm::activation::QMINIT {
namespace {

using host::core::FieldType;

constexpr AddedField I2(const char* name, std::int16_t initial = 0) {
  return {name, Kind::kI2, 2, initial};
}
constexpr AddedField I4(const char* name, std::int16_t initial = 0) {
  return {name, Kind::kI4, 4, initial};
}
constexpr AddedField Bool(const char* name, std::int16_t initial = 0) {
  return {name, Kind::kBool, 2, initial};
}
constexpr AddedField Date(const char* name) { return {name, Kind::kDate, 5, 0}; }
constexpr AddedField Dec(const char* name) { return {name, Kind::kDecimal, 10, 0}; }
constexpr AddedField Text(const char* name, std::int16_t size) {
  return {name, Kind::kText, size, 0};
}

// Lists that more than one path adds alike.
constexpr AddedField kTaxMethod[] = {I2("DEFTAXMETH")};
constexpr AddedField kEnteredBy[] = {Text("ENTEREDBY", 8)};
constexpr AddedField kRegistration[] = {Text("BRN", 30), Text("IDN", 30)};
constexpr AddedField kBalanceChecks[] = {Bool("CHKBALS"), Bool("FIXBALS")};
constexpr AddedField kMatchingCodes[] = {I2("ZQMTCHSEQ"), Text("ZQTRNSCODE", 30),
                                         Text("ZQCATEGORY", 12)};
constexpr AddedField kMatchSequence[] = {I2("ZQMTCHSEQ")};
constexpr AddedField kHeaderTaxClasses[] = {I2("HTAXCLASS1", 1), I2("HTAXCLASS2", 1),
                                            I2("HTAXCLASS3", 1), I2("HTAXCLASS4", 1),
                                            I2("HTAXCLASS5", 1)};
constexpr AddedField kPaymentDate[] = {Date("EFTPRODATE")};
constexpr AddedField kBatchDetail[] = {I4("REVUNIQ"), I4("NEWREVUNIQ"), Text("RVDETAILNO", 10)};
constexpr AddedField kTransactionDetail[] = {I4("REVUNIQ"), Text("RVDETAILNO", 10)};
constexpr AddedField kHistoryDetail[] = {I4("REVUNIQ"), Text("RVDETAILNO", 10), I4("SERIAL")};
constexpr AddedField kMatchedUnique[] = {I4("ZQMTMUNIQ"), Text("ENTEREDBY", 8)};

// List Q: the statement format definitions' fields.
constexpr AddedField kListQ[] = {
    I2("CHKFMTSKIP"), I2("CHKFMTOFST"), I2("CHKFMTLEN"), I2("CHKFMTTYPE"),
    Text("CHKFMTVALD", 30), I2("HDRSTOSKIP"), I2("SWRECTYPES"), I2("OFFIMPRECS"),
    Bool("SWDRCRAMTS"), Bool("SWAMTSIGN"), I2("OFFDATE"), Text("FMTDATE", 12), I2("OFFAMOUNTD"),
    I2("OFFAMOUNTC"), I2("FMTAMOUNT"), I2("OFFREF"), I2("OFFDESC"), I2("OFFDESC1"),
    I2("OFFDESC2"), I2("OFFTRANS"), I2("OFFSTMTNO"), I2("OFFSIGN"), I2("OFFBANKNO"),
    I2("LENDATE"), I2("LENAMOUNTD"), I2("LENAMOUNTC"), I2("LENREF"), I2("LENDESC"),
    I2("LENDESC1"), I2("LENDESC2"), I2("LENTRANS"), I2("LENSTMTNO"), I2("LENSIGN"),
    I2("LENBANKNO"), Text("BANKACCT", 30), Text("TRNRECTYPE", 20), Text("CLIENTID", 6),
    I2("FORMATREF"), I2("FORMATTRAN"), Bool("SWCHKDATE"), I2("LENSTMYEAR"), I2("OFFSTMYEAR"),
    Text("CREDITSIGN", 2), Text("STARTTRAN1", 30), Text("ENDTRAN1", 30), Text("STARTTRAN2", 30),
    Text("ENDTRAN2", 30), Text("STARTTRAN3", 30), Text("ENDTRAN3", 30), I2("LENTRIMTRN"),
    I2("LENTRIMREF")};

// ---- From "62A" ----

constexpr AddedField k62A_1[] = {I2("SWDUPRCPT", 1), I2("DEFTAXMETH"), I4("ZQNHISTSEQ", 1),
                                 I4("ZQMTMUNIQ", 1)};
constexpr AddedField k62A_3[] = {I2("MATCHFLD"), Bool("SWMATCHERR")};
constexpr AddedField k62A_4[] = {Bool("SWEFTLOCK")};
constexpr AddedField k62A_5[] = {Date("ENTRYDATE"), I2("SWUSED"), I4("MTMUNIQ"),
                                 I2("SWMTMERROR")};

constexpr FieldList k62A[] = {
    {"62A-1", "QMBANK", "QM Bank Accounts", "LSTIMPDATE", k62A_1},
    {"62A-2", "QMSRCE", "QM Source Codes", "SATXINCL5", kTaxMethod},
    {"62A-3", "QMZQMUL", "QM Multiple Pairline", "SWEARLSTDT", k62A_3},
    {"62A-4", "QMOPTIO", "QM Options", "EFTVERNO", k62A_4},
    {"62A-5", "QMRIMP", "QM Pairline", "ZQCATEGORY", k62A_5},
    {"62A-6", "QMTRHD", "QM Transaction Header", "REVUNIQ", kMatchedUnique},
    {"62A-7", "QMHSHD", "QM Transaction History Header", "SERIAL", kMatchedUnique},
    {"62A-8", "QMMISC", "QM Miscellaneous Codes", "URLADDR", kRegistration},
    {"62A-9", "QMBTMS", "QM Batch Miscellaneous", "BOPDESC", kRegistration},
    {"62A-10", "QMINTCHK", "QM Integrity Check", "BANKCODETO", kBalanceChecks},
    {"62A-11", "QMBCTL", "Batch Control", "NOEFTENTRY", kPaymentDate},
    {"62A-12", "QMBTHD", "QM Batch Header", "NEWREVUNIQ", kEnteredBy},
    {"62A-13", "QMPJHD", "QM Posting Journal Header", "SWPRINTED", kEnteredBy},
};

// ---- From "61A" ----

constexpr AddedField k61A_2[] = {Date("LSTRTVDATE"), I2("PLINVERNO", 1), I2("EFTVERNO", 1),
                                 Bool("SWEFTLOCK")};
constexpr AddedField k61A_4[] = {I2("ZQMTCHSEQ"), Text("ZQTRNSCODE", 30), Text("ZQCATEGORY", 12),
                                 I4("REVUNIQ"), I4("NEWREVUNIQ"), Text("ENTEREDBY", 8)};
constexpr AddedField k61A_6[] = {I2("ZQMTCHSEQ"), Text("ZQTRNSCODE", 30), Text("ZQCATEGORY", 12),
                                 I4("REVUNIQ"), I4("ZQMTMUNIQ"), Text("ENTEREDBY", 8)};
constexpr AddedField k61A_8[] = {I2("ZQMTCHSEQ"), Text("ZQTRNSCODE", 30), Text("ZQCATEGORY", 12),
                                 I4("REVUNIQ"), I4("SERIAL"), I4("ZQMTMUNIQ"),
                                 Text("ENTEREDBY", 8)};
constexpr AddedField k61A_13[] = {Date("PLINDATEFR"), Date("PLINDATETO"), Date("CLRBSFROM"),
                                  Date("CLRBSTO"), Date("FSTIMPDATE"), Date("LSTIMPDATE"),
                                  I2("SWDUPRCPT", 1), I2("DEFTAXMETH"), I4("ZQNHISTSEQ", 1),
                                  I4("ZQMTMUNIQ", 1)};
constexpr AddedField k61A_16[] = {I2("SWEARLSTDT"), I2("MATCHFLD"), Bool("SWMATCHERR")};

constexpr FieldList k61A[] = {
    {"61A-1", "QMSRCE", "QM Source Codes", "SATXINCL5", kTaxMethod},
    {"61A-2", "QMOPTIO", "QM Options", "OTSRCEAPPL", k61A_2},
    {"61A-3", "QMBCTL", "Batch Control", "NOEFTENTRY", kPaymentDate},
    {"61A-4", "QMBTHD", "QM Batch Header", "SWEFT", k61A_4},
    {"61A-5", "QMBTDT", "QM Batch Detail", "TXEXCLMC", kBatchDetail},
    {"61A-6", "QMTRHD", "QM Transaction Header", "SWZQSTATUS", k61A_6},
    {"61A-7", "QMTRDT", "QM Transaction Detail", "SWBTCHSRCE", kTransactionDetail},
    {"61A-8", "QMHSHD", "QM Transaction History Header", "SWZQSTATUS", k61A_8},
    {"61A-9", "QMHSDT", "QM Transaction History Detail", "SWBTCHSRCE", kHistoryDetail},
    {"61A-10", "QMTRZQ", "Pairline Transactions", "COMPARDESC", kMatchingCodes},
    {"61A-11", "QMZQDF", "Pairline Defaults", "BT2GLDTMTH", kHeaderTaxClasses},
    {"61A-12", "QMZQDF", "Pairline Defaults", "HTAXCLASS5", kMatchingCodes},
    {"61A-13", "QMBANK", "QM Bank Accounts", "PLINUNIQ", k61A_13},
    {"61A-14", "QMZQTC", "Pairline Transaction Codes", "CATEGORY", kMatchSequence},
    {"61A-15", "QMZQBK", "Pairline Bank Codes", "LOGOPATH", kListQ},
    {"61A-16", "QMZQMUL", "Pairline Bank Import", "SWLATRSTDT", k61A_16},
    {"61A-17", "QMMISC", "QM Miscellaneous Codes", "URLADDR", kRegistration},
    {"61A-18", "QMBTMS", "Batch Miscellaneous", "BOPDESC", kRegistration},
    {"61A-19", "QMINTCHK", "QM Integrity Check", "BANKCODETO", kBalanceChecks},
    {"61A-20", "QMPJHD", "QM Posting Journal Header", "SWPRINTED", kEnteredBy},
};

// ---- From "56A" to "60A" ----

constexpr AddedField kOld1[] = {
    Bool("AUTOPOSTPM"), Text("APEFTPAYM", 12), Bool("SWAPREADY"), Bool("SWARREADY"),
    Bool("SWARREFUND"), Bool("SWRETRVOE", 1), Bool("SWRETRVOT"), Bool("SWRETRVAR", 1),
    Bool("SWRETRVAP", 1), Bool("SWAPPNDEFT"), Text("OTSRCEAPPL", 2), Date("LSTRTVDATE"),
    I2("PLINVERNO", 1), I2("EFTVERNO", 1), Bool("SWEFTLOCK")};
constexpr AddedField kOld3[] = {
    Bool("SWCLRACCT", 1), Bool("SWCLRACCPJ"), Date("CURSTMTDTE"), Date("LSTSTMTDTE"),
    Dec("LSTBANKBAL"), Bool("SWDFLTSRCE"), I4("PLINUNIQ", 10), Date("PLINDATEFR"),
    Date("PLINDATETO"), Date("CLRBSFROM"), Date("CLRBSTO"), Date("FSTIMPDATE"),
    Date("LSTIMPDATE"), I2("SWDUPRCPT", 1), I2("DEFTAXMETH"), I4("ZQNHISTSEQ", 1),
    I4("ZQMTMUNIQ", 1)};
constexpr AddedField kOld4[] = {I4("NOEFTENTRY"), Date("EFTPRODATE")};
constexpr AddedField kOld5[] = {Bool("SWCHEQUE"), Bool("SWEFT"), I2("ZQMTCHSEQ"),
                                Text("ZQTRNSCODE", 30), Text("ZQCATEGORY", 12), I4("REVUNIQ"),
                                I4("NEWREVUNIQ"), Text("ENTEREDBY", 8)};
constexpr AddedField kOld7[] = {
    Bool("SWAPPROVED"), Text("EFTDESC", 50), Text("BANKNAME", 50), Text("ACCOUNT", 30),
    Text("BRANCH", 20), I2("ACCTYPE"), Text("BANKID", 12), Text("SWIFTCTY", 2),
    Text("PAYDETL", 75), Text("ADDINFO1", 100), Text("ADDINFO2", 100), I2("COVERTYPE"),
    Text("COVERINFO", 75), Text("BENCODE", 16), I2("EITYPE"), Text("BOPCATG", 3),
    Text("BOPREF", 24), Text("BOPDESC", 150), Text("BRN", 30), Text("IDN", 30)};
constexpr AddedField kOld8[] = {Dec("MINAMTFC"), Dec("MAXAMTFC")};
constexpr AddedField kOld9[] = {Text("SOURCEAPP", 2), Text("SOURCETYPE", 2)};
constexpr AddedField kOld10[] = {
    Date("ZQDATE"), Dec("ZQAMOUNT"), Bool("SWTRLOCKED"), Text("UNFMTREF", 12), I4("NEXTAUDCNT"),
    I2("SWZQSTATUS"), I2("ZQMTCHSEQ"), Text("ZQTRNSCODE", 30), Text("ZQCATEGORY", 12),
    I4("REVUNIQ"), I4("ZQMTMUNIQ"), Text("ENTEREDBY", 8)};
constexpr AddedField kOld12[] = {
    Dec("ZQMTONEBAL"), Bool("SWPLINORIG"), Text("PLINRFORIG", 30), I4("ZQUNIQORIG"),
    I2("ZQIMPSTAT"), Date("ZQDATE"), Dec("ZQAMOUNT"), Text("UNFMTREF", 12), I4("NEXTAUDCNT"),
    I2("SWZQSTATUS"), I2("ZQMTCHSEQ"), Text("ZQTRNSCODE", 30), Text("ZQCATEGORY", 12),
    I4("REVUNIQ"), I4("SERIAL"), I4("ZQMTMUNIQ"), Text("ENTEREDBY", 8)};
constexpr AddedField kOld14[] = {Dec("REMAINAMT")};

constexpr FieldList kOldest[] = {
    {"OLD-1", "QMOPTIO", "QM Options", "SWPOSTRTZQ", kOld1},
    {"OLD-2", "QMSRCE", "QM Source Codes", "SATXINCL5", kTaxMethod},
    {"OLD-3", "QMBANK", "Bank Accounts", "AMTOVRDRFT", kOld3},
    {"OLD-4", "QMBCTL", "Batch Control", "SINGLEREF", kOld4},
    {"OLD-5", "QMBTHD", "Batch Header", "ARAPENTRY", kOld5},
    {"OLD-6", "QMBTDT", "QM Batch Detail", "TXEXCLMC", kBatchDetail},
    {"OLD-7", "QMBTMS", "Batch Miscellaneous", "URLADDR", kOld7},
    {"OLD-8", "QMBNKSEC", "Bank Account Security", "BANKPW", kOld8},
    {"OLD-9", "QMGLDT", "QM GL Detail", "OPTTRTYPE", kOld9},
    {"OLD-10", "QMTRHD", "Trans Header", "TXINCLMC", kOld10},
    {"OLD-11", "QMTRDT", "QM Transaction Detail", "SWBTCHSRCE", kTransactionDetail},
    {"OLD-12", "QMHSHD", "History Trans Header", "TXINCLMC", kOld12},
    {"OLD-13", "QMHSDT", "QM Transaction History Detail", "SWBTCHSRCE", kHistoryDetail},
    {"OLD-14", "QMBTPJSD", "QM Batch PJC Sub Detail", "DOCLINE", kOld14},
    {"OLD-15", "QMZQDF", "Pairline Defaults", "BT2GLDTMTH", kHeaderTaxClasses},
    {"OLD-16", "QMZQDF", "Pairline Defaults", "HTAXCLASS5", kMatchingCodes},
    {"OLD-17", "QMZQTC", "Pairline Transaction Codes", "CATEGORY", kMatchSequence},
    {"OLD-18", "QMZQBK", "Pairline Bank Codes", "LOGOPATH", kListQ},
    {"OLD-19", "QMMISC", "QM Miscellaneous Codes", "URLADDR", kRegistration},
    {"OLD-20", "QMINTCHK", "QM Integrity Check", "BANKCODETO", kBalanceChecks},
    {"OLD-21", "QMPJHD", "QM Posting Journal Header", "SWPRINTED", kEnteredBy},
};

// The store's form of a new field: its type and the bytes existing rows
// receive (little-endian integers, as records hold them).
framework::NewField StoreField(const AddedField& f) {
  constexpr FieldType kTypes[] = {FieldType::kInt16, FieldType::kInt32, FieldType::kBool,
                                  FieldType::kDate,  FieldType::kDecimal, FieldType::kText};
  framework::NewField out{f.name, kTypes[static_cast<int>(f.kind)], f.size,
                          f.kind == Kind::kDecimal ? 3 : 0, {}};
  if (f.initial != 0) {
    out.default_bytes.assign(static_cast<std::size_t>(f.size), 0);
    out.default_bytes[0] = static_cast<std::uint8_t>(f.initial & 0xFF);
    out.default_bytes[1] = static_cast<std::uint8_t>((f.initial >> 8) & 0xFF);
  }
  return out;
}

}  // namespace

std::span<const FieldList> Lists62A() { return k62A; }
std::span<const FieldList> Lists61A() { return k61A; }
std::span<const FieldList> ListsOldest() { return kOldest; }

Status AddFields(Activation& a, const FieldList& list) {
  host::db::FieldDef stored;
  if (host::db::ReadFieldLayout(*DatabaseOf(a.in), list.table, list.fields.front().name, &stored) ==
      0)
    return 0;
  UpgradeMessage(a, kMsgFieldsAdded, list.description);
  std::vector<framework::NewField> fields;
  fields.reserve(list.fields.size());
  for (const AddedField& f : list.fields) fields.push_back(StoreField(f));
  const int done = framework::TableAddFields(a.in, list.table, fields, list.description,
                                             list.anchor, 1, nullptr);
  if (done == framework::kFieldsNotAdded) return kFailed;
  ProgressStep(a);
  ProgressStep(a);
  return 0;
}

}  // namespace qm::activation::QMINIT
