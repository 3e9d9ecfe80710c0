// The bank accounts screen's tabs: their frames, each frame's fields with
// their kind, column and box, and which of them are the bank's accounts.
#include <algorithm>
#include <iterator>
#include <vector>

#include "QMBANK/layout.h"
#include "bank_accounts_parts.h"
#include "screens/framework/field_names.h"

namespace screens::setup::bank_accounts_parts {

namespace {

// In twips, like kBankBoxWidth but little more than half as wide. Build adds its label width of
// 2300, so a field with this box takes 3800 of its column.
constexpr double kBankCodeBox = 1500;

}  // namespace

// The one table behind the tabs: Build makes the controls from it, StartBankScreen captions them,
// TabChanged shows the frames by tab number and ShowSwitches refreshes the check boxes and lists.
// An item's place in its list decides its row, counted separately for each column, so moving an
// entry moves it on screen. Build keeps two running heights, so columns must be 1 or 2 and an
// item's column 0 or 1.
const std::vector<BankFrame>& BankFrames() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  // Frames with the same tab number share the page: tab 2 has three. An empty item list means that
  // BuildSendTo or BuildLists fills the frame.
  static const std::vector<BankFrame> frames = {
      {"frameAddress",
       0,
       {120, 420, 10920, 4920},
       1256,
       2,
       {{QM_FIELD(QMBANK, ADDRESS1)}, {QM_FIELD(QMBANK, ADDRESS2)}, {QM_FIELD(QMBANK, ADDRESS3)},
        {QM_FIELD(QMBANK, ADDRESS4)}, {QM_FIELD(QMBANK, POSTCODE)}, {QM_FIELD(QMBANK, CONTACT)},
        {QM_FIELD(QMBANK, COMMENTS)}, {QM_FIELD(QMBANK, PHONE1), BankKind::kField, 1},
        {QM_FIELD(QMBANK, PHONE2), BankKind::kField, 1},
        {QM_FIELD(QMBANK, FAXNUMBER), BankKind::kField, 1},
        {QM_FIELD(QMBANK, EMAILADDR), BankKind::kField, 1},
        {QM_FIELD(QMBANK, URLADDR), BankKind::kField, 1},
        {QM_FIELD(QMBANK, SWINACTIVE), BankKind::kCheck, 1},
        {QM_FIELD(QMBANK, INACTDATE), BankKind::kField, 1}}},
      {"frameBankInfo",
       1,
       {120, 420, 6360, 4920},
       1257,
       1,
       {{QM_FIELD(QMBANK, BANKACCTNO)},
        {QM_FIELD(QMBANK, GLSOURCE), BankKind::kField, 0, kBankCodeBox},
        {QM_FIELD(QMBANK, SWDFLTSRCE), BankKind::kCheck},
        {QM_FIELD(QMBANK, RVSOURCE), BankKind::kField, 0, kBankCodeBox},
        {QM_FIELD(QMBANK, VDSOURCE), BankKind::kField, 0, kBankCodeBox, true},
        {QM_FIELD(QMBANK, CNTNEXTDEP), BankKind::kField, 0, kBankCodeBox},
        {QM_FIELD(QMBANK, DEPNOPREF), BankKind::kField, 0, kBankCodeBox},
        {QM_FIELD(QMBANK, SRNOPREF), BankKind::kField, 0, kBankCodeBox},
        {QM_FIELD(QMBANK, DEPSPEC)},
        {QM_FIELD(QMBANK, CODECURN), BankKind::kField, 0, kBankCodeBox, true},
        {QM_FIELD(QMBANK, RATETYPE), BankKind::kField, 0, kBankCodeBox, true},
        {QM_FIELD(QMBANK, AMTOVRDRFT), BankKind::kField, 0, kBankCodeBox}}},
      {"frameSendToFields", 1, {6600, 420, 4440, 1920}, 1258, 1, {}},
      {"frameOptions",
       2,
       {120, 420, 6600, 4920},
       1259,
       1,
       {{QM_FIELD(QMBANK, SWDUPCHECK), BankKind::kCheck},
        {QM_FIELD(QMBANK, SWDUPRCPT), BankKind::kCheck},
        {QM_FIELD(QMBANK, SWTAXTRACK), BankKind::kCheck},
        {QM_FIELD(QMBANK, TAXGROUP), BankKind::kField, 0, kBankCodeBox, true},
        {QM_FIELD(QMBANK, CLASSTYPE), BankKind::kList},
        {QM_FIELD(QMBANK, DEFTAXMETH), BankKind::kList}}},
      {"frameDefClearingRange",
       2,
       {6840, 420, 4200, 840},
       1260,
       1,
       {{QM_FIELD(QMBANK, HISTTBDAYS), BankKind::kField, 0, 1200}}},
      {"frameARAPInterface",
       2,
       {6840, 1380, 4200, 1380},
       1261,
       1,
       {{QM_FIELD(QMBANK, SWAUTALLOC), BankKind::kCheck},
        {QM_FIELD(QMBANK, KEEPALLOC), BankKind::kCheck},
        {QM_FIELD(QMBANK, SWINCLDISC), BankKind::kCheck}}},
      {"frameGLAccounts",
       3,
       {120, 420, 10920, 4920},
       1262,
       1,
       {{QM_FIELD(QMBANK, ACCTID), BankKind::kField, 0, kBankBoxWidth, true},
        {QM_FIELD(QMBANK, ACCTVD), BankKind::kField, 0, kBankBoxWidth, true},
        {QM_FIELD(QMBANK, SWCLRACCT), BankKind::kCheck},
        {QM_FIELD(QMBANK, ACCTTRFCLR), BankKind::kField, 0, kBankBoxWidth, true},
        {QM_FIELD(QMBANK, ACCTARCLR), BankKind::kField, 0, kBankBoxWidth, true},
        {QM_FIELD(QMBANK, ACCTAPCLR), BankKind::kField, 0, kBankBoxWidth, true},
        {QM_FIELD(QMBANK, ACCTPRCLR), BankKind::kField, 0, kBankBoxWidth, true},
        {QM_FIELD(QMBANK, SWCLRACCPJ), BankKind::kCheck},
        {QM_FIELD(QMBANK, ACCTJCCLR), BankKind::kField, 0, kBankBoxWidth, true}}},
      {"frameCheques", 4, {120, 420, 10920, 2400}, 1263, 1, {}},
      {"frameReceipts", 4, {120, 2940, 10920, 2400}, 1264, 1, {}},
      {"frameSecurity",
       5,
       {120, 420, 10920, 4920},
       1270,
       1,
       {{QM_FIELD(QMBANK, SWPWACTIVE), BankKind::kCheck}}},
  };
  return frames;
}

// Tells the account fields from the other boxes; Build asks it when choosing a field's finder,
// zoom target and zoom button. The name must match in full and in case. SWCLRACCT stands in the
// accounts frame but is a switch, so it is not among them.
bool IsBankAccount(std::string_view f) {
  // The array holds C strings, but comparing one with a string_view compares the characters, not
  // the pointers.
  return std::find(std::begin(kBankAccounts), std::end(kBankAccounts), f) != std::end(kBankAccounts);
}

}  // namespace screens::setup::bank_accounts_parts
