// What the bank accounts screen's files share: the frames of its tabs with
// their fields (bank_account_frames.cc), the bank's account fields, the
// tabs' captions and the names of a field's control and description label.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "QMBANK/layout.h"
#include "screens/framework/field_names.h"

namespace screens::setup::bank_accounts_parts {

namespace QMBANK = qm::setup::QMBANK;

// A box's width, in twips, where a frame's item names none.
inline constexpr double kBankBoxWidth = 2800;

enum class BankKind { kField, kCheck, kList };
struct BankItem {
  const char* field;
  BankKind kind = BankKind::kField;
  int column = 0;
  double box = kBankBoxWidth;
  bool described = false;  // a description label follows the box
};
struct BankBox {
  double left, top, width, height;
};
struct BankFrame {
  const char* name;
  int tab;
  BankBox box;  // within the tab control's page
  std::int32_t caption;
  int columns;
  std::vector<BankItem> items;
};

// The frames of the screen's tabs and their fields.
const std::vector<BankFrame>& BankFrames();

// The bank's general ledger accounts (each with a description label).
inline constexpr const char* kBankAccounts[] = {
    QM_FIELD(QMBANK, ACCTID),    QM_FIELD(QMBANK, ACCTVD),    QM_FIELD(QMBANK, ACCTTRFCLR),
    QM_FIELD(QMBANK, ACCTARCLR), QM_FIELD(QMBANK, ACCTAPCLR), QM_FIELD(QMBANK, ACCTPRCLR),
    QM_FIELD(QMBANK, ACCTJCCLR)};
bool IsBankAccount(std::string_view f);

inline constexpr std::int32_t kBankTabCaptions[6] = {1265, 1266, 1267, 1268, 1269, 1270};
inline constexpr char kBankPrefix[] = "fecQMBANK_";
inline std::string Control(std::string_view field) { return kBankPrefix + std::string(field); }
inline std::string BankDescLabel(std::string_view field) {
  return "lbl" + std::string(field) + "Desc";
}
inline std::string BankNumber(std::int32_t n) { return std::to_string(n); }

}  // namespace screens::setup::bank_accounts_parts
