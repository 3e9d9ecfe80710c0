// The matching editor's cash book filter frmQuery ("Filter"): the
// candidates narrowed by a date range, entry types, transaction types and
// an amount. Its choices and result (ExtraFilter, ExtraFilterActive) are
// kept for as long as the statement matching screen is open; the editor
// appends ExtraFilter to its candidate filter while it is active. The
// conditions are the reconciliation filter's own builder
// (reconciliation::QueryConditions, BETWEEN read from the lower amount).
#pragma once

#include <functional>
#include <string>

#include "screens/reconciliation/grid_filter.h"
#include "host/core/date_time.h"
#include "host/ui/form.h"

namespace screens::matching {

class StatementMatchingScreen;

// What the screen keeps between openings.
struct CashBookFilterState {
  reconciliation::QueryChoices choices;  // the statuses are never used here
  std::string ExtraFilter;
  bool ExtraFilterActive = false;
  // The last trace line ("QMPlin - Filter - QUERY: " + the text, or
  // "QMPlin - Filter - QUERY CLEARED").
  std::string trace;
  // The bank the choices were last reset for.
  std::string bank;
};

// The choices back to their start (the editor's start-up): nothing ticked,
// no amounts, the date range from 1 January 1980 to `today`, the filter off.
void ResetCashBookFilter(CashBookFilterState& state, const std::string& bank, host::core::Date today);

// The filter's text of `choices` (" AND ..." parts) and whether it narrows.
std::string CashBookFilterText(const reconciliation::QueryChoices& choices, bool* narrows);

class CashBookFilterDialog {
 public:
  CashBookFilterDialog(StatementMatchingScreen& screen, CashBookFilterState& state);
  ~CashBookFilterDialog();
  CashBookFilterDialog(const CashBookFilterDialog&) = delete;
  CashBookFilterDialog& operator=(const CashBookFilterDialog&) = delete;

  host::ui::Form& form() const { return *form_; }
  // Shows it modally over `owner` until OK, Close or the close box.
  void Show(host::ui::Form* owner);
  // What the buttons do (also reached by their clicks).
  void Ok();
  void Clear();
  void Close();

 private:
  void Build();
  void Load();
  void ChooseOperator(int index);
  void AmountTicked();
  reconciliation::QueryChoices Chosen() const;

  StatementMatchingScreen& screen_;
  CashBookFilterState& state_;
  host::ui::Form* form_ = nullptr;
  bool cleared_ = false;
};

}  // namespace screens::matching
