// frmRvse, the reversal dialog of the Bank Reconciliation screen
// (reversal_dialog.cc: its start-up, layouts and closing) and its choices
// with the Reverse itself (reversal_actions.cc).
#pragma once

#include <initializer_list>
#include <string>

#include "dialog_texts.h"
#include "host/ui/control.h"
#include "host/ui/data_source.h"
#include "host/ui/form.h"
#include "host/ui/grid.h"

namespace screens::reconciliation {

class ReconciliationScreen;

// The dialog's state and handlers; it lives while the dialog is shown.
class ReversalDialog {
 public:
  explicit ReversalDialog(ReconciliationScreen& s) : s_(s) {}
  bool Run();

 private:
  void Build();
  bool OpenSource();
  void Load();
  void ArrangeLayout();
  void SetScopeSwitch();
  void Show(const char* control, bool shown, int index = host::ui::kNoIndex);
  void ShowColumns(std::initializer_list<const char*> shown, std::initializer_list<const char*> hidden);
  bool Process(int command);
  void ReloadList();
  void Go();
  void ShowReversalPeriod();
  void AllOnOff(bool on);
  void EnableReverseButton();
  bool Reverse();
  void ViewEntry();
  void Changed(host::ui::Event& e);
  void Closing();
  std::string Field(const char* field);
  int FieldInt(const char* field);
  LoadedReversal Loaded();

  ReconciliationScreen& s_;
  host::ui::Form* f_ = nullptr;
  host::ui::ViewGrid* list_ = nullptr;
  host::ui::DataSource* rev_ = nullptr;
  bool range_ = false;
  bool loaded_ = false;
  bool showing_period_ = false;  // the picker set from the view, not by the user
  bool result_ = false;
};

}  // namespace screens::reconciliation
