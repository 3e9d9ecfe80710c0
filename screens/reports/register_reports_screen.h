// The register reports screen QM5200: prints one of four registers for a
// range of bank codes (cheques, receipts, the EFT bank audit when the
// Yarrowpay application is active, retrieval errors) and, once the print
// succeeded, settles it: the register rows and the retrieval audit of the
// range marked printed through the clearing view QM0092 (commands 8 and 9),
// the EFT audit rows of the range deleted after the user confirms.
//
// Settling covers what the print covered: the clearing view marks only the
// banks the user may see, and the EFT deletion takes the same banks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "screens/framework/defaults.h"
#include "host/ui/data_source.h"
#include "report_screen.h"

namespace screens::reports {

// One register: its option, report, selection field and title message.
struct RegisterKind {
  std::int32_t caption;
  const char* report;
  const char* field;
  std::int32_t title;
};
inline constexpr int kRegisterCount = 4;
inline constexpr int kEftAudit = 2;
extern const RegisterKind kRegisterKinds[kRegisterCount];

class RegisterReportsScreen final : public ReportScreen {
 public:
  RegisterReportsScreen(const framework::ScreenRow& row, host::ui::Desktop& desktop,
                        const host::services::LanguageLibraries& libraries);

  int register_type() const { return option_; }
  // The formula of the last Print (as the report got it).
  const std::string& formula() const { return formula_; }
  // Whether the last Print settled its register.
  bool settled() const { return settled_; }

 protected:
  void OpenDataSources() override;
  void CloseDataSources() override;
  void ScreenStartUp() override;
  void LocalizeUIControls() override;
  void InitLayoutTable() override;
  std::int32_t StartupMessage() const override { return 20003; }
  void DoPrint() override;

 private:
  void SelectRegisterType(int option);
  void SetRegisterRangeDefaults();
  bool CheckRangePasswords(const std::string& from, const std::string& to,
                           const framework::BankFilter& banks);
  void ClearPrintedRegister(const std::string& from, const std::string& to,
                            const framework::BankFilter& banks);
  bool Yarrowpay();

  int option_ = 0;
  std::string formula_;
  bool settled_ = false;
};

}  // namespace screens::reports
