// QM6400 Print Pairline: a bank's imported statement lines with their match
// status and the cash book transactions matched to them (report "qmplin"),
// or the lines of one posted import with the transactions they were
// reconciled with (report "qmrechd"). The statement matching screen opens
// it with the bank alone or "P_QMPLIN_" + bank + "_" + rules template, the
// history screen with "P_QMRECHD_" + bank + "_" + rules template + "_" +
// the import's sequence number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/ui/data_source.h"
#include "screens/reports/report_screen.h"

namespace screens::matching {

// What a key names. The rules template and the sequence are the parts
// after the last underscores (a bank code may hold one); `sequence` 0: the
// bank's open lines.
struct MatchingReportKey {
  std::string bank, rules;
  std::int32_t sequence = 0;
};
MatchingReportKey ParseMatchingReportKey(std::string_view key);

class MatchingReportScreen final : public reports::ReportScreen {
 public:
  MatchingReportScreen(const framework::ScreenRow& row, host::ui::Desktop& desktop,
                       const host::services::LanguageLibraries& libraries);

  // The bank code shown (trimmed).
  std::string BankCode() const;
  const MatchingReportKey& key() const { return key_; }

 protected:
  void OpenDataSources() override;
  void CloseDataSources() override;
  void ScreenStartUp() override;
  void LocalizeUIControls() override;
  void InitLayoutTable() override;
  void DoPrint() override;

 private:
  bool BankExists(const std::string& code);

  host::ui::DataSource* banks_ = nullptr;
  MatchingReportKey key_;
};

}  // namespace screens::matching
