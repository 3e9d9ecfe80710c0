// frmBtchARAP, the Apply Amounts form of Batch Entry: the current detail
// line of a customer receipt (entry type 2) or vendor payment (1) applied to
// the payer's open documents, or recorded as a prepayment (mode 1),
// unapplied cash (2) or the application of an existing prepayment or credit
// document (3). Opened modally by the Allocate button (allocate.cc).
//
// The document list is the screen's document application data source
// (dsAROBS over QM0047, dsAPOBS over QM0048): each row an open payment
// schedule of the payer with what the line applies to it. Every amount, total
// and remaining amount the form shows is the views' own: applying a row puts
// SWAPPLY (1 applies, 0 removes) and the form reads back what the view made
// of it. Filters are built by DocumentSelection from the selection panel,
// every typed value through FilterQuote, and walked through the ledger's own
// key of the chosen order (docs/host.md maps the orders to the keys).
//
// A batch that may only be looked at (posted, locked by another user,
// retrieved) shows the line's posted applications (QM0012) read-only; one
// Ready To Post, or an entry whose cheque is printed, shows the list with
// nothing that changes it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/ui/data_source.h"
#include "host/ui/form.h"
#include "host/ui/grid.h"

namespace screens::batch_entry {

class BatchEntryScreen;
struct QmbtchGb;

// The allocation modes of a line (ALLOCMODE).
inline constexpr std::int32_t kApplyDocuments = 0, kPrepayment = 1, kUnappliedCash = 2,
                              kApplyDocument = 3;

// What the selection panel and the line say about the list wanted.
struct SelectionFacts {
  bool payables = false;  // an A/P entry (vendor payment)
  bool national = false;  // the payer is a national account
  bool refund = false;    // an A/R line with a payment amount
  std::string payer;      // the header's MISCCODE
  std::string start_customer;  // national accounts only
  std::string start;           // the starting value as typed
  std::int32_t order = 0;      // index in the Order list
  std::int32_t show = 0;       // index in the Show list
  std::int32_t mode = 0;       // the line's allocation mode
};
struct DocumentSelection {
  std::string filter;
  std::int32_t key = 0;  // the data source's Order
  bool operator==(const DocumentSelection&) const = default;
};
// The browse filter and key of the document list. Text values are trimmed
// and quoted (FilterQuote); a date start is the number yyyymmdd (19800101
// when the text is no date), an amount start a plain decimal. An amount
// that is no number gives nothing (the caller reports it).
std::optional<DocumentSelection> SelectDocuments(const SelectionFacts& facts);
// The number of orders an entry offers: A/P 6, A/R 7.
std::int32_t OrderCount(bool payables);
// A stored Order index ("SHOWPOSTED"): a number within the entry's orders,
// else 0 (Document).
std::int32_t StoredOrderIndex(const std::string& stored, bool payables);
// The field the starting value follows for an order, and its label.
struct StartingField {
  std::string field;
  std::int32_t label = 0;  // message number
};
StartingField StartingFieldOf(std::int32_t order, bool payables);
// The code a posted application's DOCTYPE shows.
std::string PostedTypeCode(std::int32_t doc_type);

// The document number's finder in modes 1 and 3.
struct PrepayFinderSetup {
  std::string view;  // empty: no finder (modes 0 and 2)
  std::vector<std::int32_t> display;
  std::string filter;
  std::int32_t returned = 0;
  bool operator==(const PrepayFinderSetup&) const = default;
};
struct PrepayFacts {
  std::int32_t mode = 0;
  bool payables = false;
  bool national = false;
  std::int32_t doc_type = 0;   // 0 document, 1 PO number, 2 sales order
  bool po_active = false;      // Purchase Orders active
  std::int32_t select_from = 1;  // the sub-detail's SELECTFROM (0 purchase orders)
  std::string payer;           // the header's MISCCODE
  std::string line_code;       // the detail's MISCCODE
  std::string start_customer;
};
PrepayFinderSetup PrepayFinderFor(const PrepayFacts& facts);

// A stored amount's text that is not zero.
bool NonZeroAmount(const std::string& text);

// Runs one step of the form's set-up or layout on its own: a control or
// field that fails leaves the other steps.
template <typename F>
void Attempt(F&& step) {
  try {
    step();
  } catch (...) {
  }
}

class ApplyAmountsForm {
 public:
  explicit ApplyAmountsForm(BatchEntryScreen& screen);
  ~ApplyAmountsForm();
  ApplyAmountsForm(const ApplyAmountsForm&) = delete;
  ApplyAmountsForm& operator=(const ApplyAmountsForm&) = delete;

  // Sets the form up for the line and shows it modally; returns once it is
  // closed.
  void Show();

  // What the screen's notifications of the document source call while the
  // form is loaded.
  void EnableAdjustments();
  void RefreshJobsButton();
  void MarkAllocationChanged();
  bool FinaliseForm();

 private:
  void Build();
  void BuildSelection();
  void BuildPrepayPanel();
  void BuildTotals();
  void BuildButtons();
  host::ui::FieldEditControl& Field(const std::string& name, host::ui::DataSource* source,
                                    const std::string& field, host::ui::Control* container,
                                    double left, double top, double width);
  void Startup();
  void SetApplyColumns();
  void SetPostedColumns();
  void FillShowList();
  void FillOrderList();
  void SetStartingLabel();
  void SetupApplyRatePanels();
  void LayoutByAllocationMode();
  void LoadPostedAllocations();
  void ResetModeFields();

  // The list.
  bool FillApplyList();
  void Go();
  void ToggleApply(int row);
  void AmountTyped(host::ui::Event& e);
  void Auto();
  void LocateDocument();
  void RefreshTotals();
  void RefreshRow(int row);
  // After a put into a row: the session's messages, the row and totals as
  // the view holds them, the buttons.
  void AfterRowPut(int row);
  bool CanEditCell(int row, const std::string& field);
  std::string CellText(const std::string& field, const std::string& stored);

  // Modes and the prepayment panel.
  void ModeTyped();
  void DocumentTypeChanged();
  void SetupPrepayFinder();
  void DocumentNumberFinder(host::ui::Event& e);
  void StartingValueFinder(host::ui::Event& e);
  void StartingCustomerFinder(host::ui::Event& e);

  // Buttons.
  void Save();
  void Adjust();
  void Jobs();
  void Close();
  void Unloading();
  void Resize();

  bool ReadOnly() const;       // posted or locked: the posted applications
  bool NoChanges() const;      // read-only, Ready To Post or cheque printed
  bool Payables() const;
  std::string StringOf(std::int32_t number) const;
  std::string Text(host::ui::DataSource* d, const char* field) const;
  void Enable(const std::string& name, bool enabled);
  void SetShown(const std::string& name, bool shown);
  bool IsShown(const std::string& name) const;
  void SetCaption(const std::string& name, const std::string& caption);
  host::ui::ViewGrid& List();
  host::ui::ViewGrid& PostedList();

  BatchEntryScreen& screen_;
  QmbtchGb& gb_;
  host::ui::Form* form_ = nullptr;
  host::ui::DataSource* header_ = nullptr;
  host::ui::DataSource* detail_ = nullptr;
  host::ui::DataSource* documents_ = nullptr;
  host::ui::DataSource* sub_ = nullptr;
  host::ui::DataSource* posted_ = nullptr;
  bool loading_ = true;
  bool going_ = false;
  std::int32_t mode_ = 0;
  std::string misc_currency_;
  int misc_decimals_ = 2;
  std::string remembered_number_;  // the document applied in mode 3, as typed
};

}  // namespace screens::batch_entry
