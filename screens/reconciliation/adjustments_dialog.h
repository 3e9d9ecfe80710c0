// frmQMAdj, the Adjustments dialog of the Bank Reconciliation screen
// (adjustments_dialog.cc: its start-up, list and closing), its rows' cells
// and gestures (adjustments_rows.cc) and its batch commands
// (adjustments_batch.cc).
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "dialog_texts.h"
#include "host/ui/control.h"
#include "host/ui/data_source.h"
#include "host/ui/form.h"
#include "host/ui/grid.h"

namespace screens::reconciliation {

class ReconciliationScreen;

// The list's computed column of the account's description: a column of the
// grid, not a field of the adjustments view.
inline constexpr char kAccountDescriptionColumn[] = "ACCTDESC";

// The dialog's state and handlers; it lives while the dialog is shown.
class AdjustmentsDialog {
 public:
  explicit AdjustmentsDialog(ReconciliationScreen& s) : s_(s) {}
  bool Run();

 private:
  void Build();
  bool OpenSources();
  void SetupColumns();
  bool Load();
  void SelectRows();
  void RefreshList(int row);
  void FillAutoAmounts();
  std::string Cell(int row, const char* field) const;
  int CellInt(int row, const char* field) const;
  AdjustmentRow Row(int row) const;
  void CellText(host::ui::Event& e);
  void CellFormat(host::ui::Event& e);
  void Toggle(int row, const std::string& field);
  void CellButton(int row, const std::string& field);
  void OptionalFields(int row);
  void AllOnOff(bool on);
  void AutoAmountClicked();
  void BatchCreate();
  void PostBatch();
  void BatchList();
  void ViewEntry(int row);
  void OpenBatchEntry(int row);
  bool Closing();
  void CloseSources();
  bool Command(int command);
  std::string AccountDescription(const std::string& account);
  void EnableBatchButton(int row);

  ReconciliationScreen& s_;
  host::ui::Form* f_ = nullptr;
  host::ui::ViewGrid* list_ = nullptr;
  host::ui::DataSource *adj_ = nullptr, *detail_values_ = nullptr, *header_values_ = nullptr,
                 *search_ = nullptr, *control_ = nullptr;
  // The screen's current transaction when the dialog opened.
  bool unreconciled_ = false, marked_ = false;
  std::string bank_amount_;
  std::string current_reference_, current_uniquifier_;
  bool opening_ = true, suspended_ = false;
  bool result_ = false;
  // The batch Batch Create made while the dialog is open ("": none).
  std::string batch_;
  std::int32_t account_lookup_ = 0, tax_group_lookup_ = 0;
  std::map<std::string, std::string> account_descriptions_;
  bool optional_changed_ = false;
};

}  // namespace screens::reconciliation
