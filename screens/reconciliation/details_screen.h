// The transaction details screen QM6600: one posted transaction, read only:
// its header (bank, reference, date, description, batch and entry, posting
// sequence, amounts, reconciliation state) above the list of its lines.
// Opened by Batch Entry's drill-down with "P_QMBTCH_" + bank + "_" + batch
// + "_" + entry + "_" + reference, and by Bank Reconciliation, its
// adjustments dialog, Transaction Enquiry and the statement matching
// screens with "P_BANKZQ_" (or "P_QMRECH_") + bank + "_" + reference + "_"
// + uniquifier + "_" + "QM" (open transactions, QM0018 and QM0019) or "HS"
// (history, QM0023 and QM0024). The screen writes nothing.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "host/services/language_libraries.h"
#include "host/ui/data_source.h"
#include "host/ui/desktop.h"
#include "host/ui/grid.h"
#include "screens/framework/shell.h"

namespace screens::reconciliation {

// What a details key names.
struct DetailsTarget {
  bool valid = false;
  bool history = false;
  std::string bank;
  // Batch Entry's drill-down: the entry of a batch.
  std::string batch, entry;
  // The reference (trimmed) and, from the other screens, the uniquifier.
  std::string reference, uniquifier;
};
// A key of another form (or without a bank) is not valid.
DetailsTarget ParseDetailsKey(std::string_view key);

// The filter that finds the transaction's header rows.
std::string DetailsHeaderFilter(const DetailsTarget& target);

class DetailsScreen final : public framework::ScreenShell {
 public:
  DetailsScreen(const framework::ScreenRow& row, host::ui::Desktop& desktop,
                const host::services::LanguageLibraries& libraries);

  const DetailsTarget& target() const { return target_; }
  // Whether a transaction was found and shown.
  bool found() const { return found_; }
  host::ui::ViewGrid& lines() const { return *lines_; }

 protected:
  void ScreenStartUp() override;
  void LocalizeUIControls() override;
  void ClearScreenCaptions() override;
  bool SavePending() override { return false; }
  void qmDoSave() override {}

 private:
  void Build();
  std::string Text(std::int32_t number, const char* fallback) const;
  // Reads the header the key names (the first row the filter finds, a
  // trimmed reference compared as such) and its lines.
  bool ShowTransaction();
  void ShowValue(const char* name, const std::string& text);

  host::ui::ViewGrid* lines_ = nullptr;
  host::ui::ViewGrid* history_lines_ = nullptr;
  DetailsTarget target_;
  bool found_ = false;
};

std::unique_ptr<host::desktop::HostedScreen> MakeDetailsScreen(
    const framework::ScreenRow& row, host::ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries);

}  // namespace screens::reconciliation
