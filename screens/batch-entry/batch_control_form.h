// frmBtchB, the Batch Control form of Batch Entry: the batch control record
// (QM0009, the screen's dsQMBCTL) shown modally over the screen: number,
// status, ledger, dates, description, bank, batch type, single reference,
// deposit slip with its number and prefix, and the EFT processing date.
//
// The form edits the record already in the screen's data source and writes
// it back only through Save (verified first: a refused verification keeps
// the form open with the record as typed). Closing with unsaved changes
// asks first. Its File menu's "Show Form on New Batch" is the user's
// preference EXPANDBCTL under QM1200.
#pragma once

#include <cstdint>
#include <string>

#include "host/ui/data_source.h"
#include "host/ui/form.h"

namespace screens::batch_entry {

class BatchEntryScreen;
struct QmbtchGb;

class BatchControlForm {
 public:
  explicit BatchControlForm(BatchEntryScreen& screen);
  ~BatchControlForm();
  BatchControlForm(const BatchControlForm&) = delete;
  BatchControlForm& operator=(const BatchControlForm&) = delete;

  // Sets the form up, shows it modally and returns once it is closed.
  void Show();

  // Shows, hides, enables and disables the fields for the batch type, the
  // entry count and the credit total; run on every activation.
  void ApplyBatchTypeLayout();

 private:
  void Build();
  void SetUp();
  void Activated();
  void Changed(const std::string& field);
  void BatchTypeChanged();
  void SingleReferenceRules();
  void DepositSlipChanged();
  void ShowBankName();
  // Verifies and writes the record; closes the form unless it is closing.
  void Save(bool closing);
  // The close question; True lets the form close.
  bool MayClose();
  void Unloading();

  std::int32_t Int(const char* field) const;
  void Put(const char* field, std::int32_t value);
  void Enable(const std::string& name, bool enabled);
  void SetShown(const std::string& name, bool shown);
  bool Enabled(const std::string& name) const;
  void Caption(const std::string& name, std::int32_t message);
  void Refresh(const char* field);

  BatchEntryScreen& screen_;
  QmbtchGb& gb_;
  host::ui::DataSource* batch_ = nullptr;
  host::ui::Form* form_ = nullptr;
  bool loading_ = false;
  std::string batch_number_;  // captured at set-up
};

}  // namespace screens::batch_entry
