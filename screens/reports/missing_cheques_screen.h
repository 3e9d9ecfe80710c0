// The missing cheques report screen QM5300: for one bank and a range of
// numeric cheque references, the numbers of the range that no transaction
// carries. The transaction header view's command 4 fills the missing
// cheques table (QM0040, QMMCHQ); the screen then prints "qmregm" over it.
//
// The table is the company's one: command 4 empties it on every run. The
// preparation and the print therefore run under one named lock of the
// table, so two desktops' runs never mix; a second desktop is told to wait.
#pragma once

#include <cstdint>
#include <string>

#include "host/ui/data_source.h"
#include "report_screen.h"

namespace screens::reports {

// The named lock a run of the missing cheques report holds from its
// preparation to the end of its print.
inline constexpr char kMissingChequesLock[] = "QMMCHQ";

class MissingChequesScreen final : public ReportScreen {
 public:
  MissingChequesScreen(const framework::ScreenRow& row, host::ui::Desktop& desktop,
                       const host::services::LanguageLibraries& libraries);

  host::ui::DataSource& banks() const;
  host::ui::DataSource& headers() const;
  // What the last preparation put into the view (REFERENCE, WKREFTO), as
  // the view held them before its Process.
  const std::string& prepared_from() const { return prepared_from_; }
  const std::string& prepared_to() const { return prepared_to_; }
  // Whether the last Print ran the view's command 4.
  bool prepared() const { return prepared_; }

 protected:
  void OpenDataSources() override;
  void CloseDataSources() override;
  void ScreenStartUp() override;
  void LocalizeUIControls() override;
  void InitLayoutTable() override;
  std::int32_t StartupMessage() const override { return 20003; }
  void DoPrint() override;

 private:
  void Build();
  std::string BankCode() const;
  std::string Text(const char* name) const;
  std::string Reference(int index) const;
  bool CheckBank();
  void ProposeIssuedRange();
  void ReferenceFinder(int index, host::ui::Event& e);
  void PrintMissingCheques();
  bool PrepareMissingCheques(const std::string& bank);
  void SetParameters(framework::ReportPrinter& printer, const std::string& bank);

  bool password_asked_ = false;  // the bank's password switch, kept by CheckBank
  bool checking_ = false;
  bool prepared_ = false;
  std::string prepared_from_, prepared_to_;
};

}  // namespace screens::reports
