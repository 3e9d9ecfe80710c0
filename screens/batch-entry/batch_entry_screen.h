// The Batch Entry screen QM1200: one batch of the batch views (its control
// record, entries, detail lines and what hangs off them) through seventeen
// data sources, on the older shell revision (the screen starts inside the
// open; screen_table.h, kOlderShell).
//
// What it builds so far: the data sources, their lookups and composition;
// the security check; the launch key; the batch read with its state and
// batch lock; the layout by batch type; the rate controls by the currencies
// of the entry; the entry's life (new, shown, saved, deleted, the save
// question) with the header's reactions, finders and buttons.
//
// The state shared with the sub-forms is state() (QmbtchGb), one per
// screen. Files: data_sources.cc (open, start-up, composition),
// launch.cc (initial states, layout table, launch key), batch_read.cc (the
// batch, its lock and its layout), currency_controls.cc (bank, currencies
// and rates), entry_life.cc (the entry's life), entry_save.cc (save and
// delete), entry_display.cc (the entry shown), header_changes.cc (the
// header's reactions), header_buttons.cc (finders, New and zoom),
// detail_grid.cc, detail_source.cc and entry_sources.cc (the lines and the
// other entry sources), batch_entry_screen.cc (the shell's hooks),
// screen_controls.cc (the controls).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "batch_state.h"
#include "host/core/text.h"
#include "host/services/language_libraries.h"
#include "host/ui/data_source.h"
#include "host/ui/desktop.h"
#include "launch_key.h"
#include "screens/framework/shell.h"

namespace host::ui {
class ViewGrid;
}

namespace screens::batch_entry {

// What ArrangeRateControls does to the rate controls (one row of its table).
struct RateArrangement {
  bool rate_type_enabled = false;
  bool entry_rate_shown = false;
  bool entry_rate_enabled = false;  // also its finder and zoom buttons
  bool bank_rate_shown = false;
  bool entry_currency_follows = false;  // enabled by the batch state, else unchanged
  bool operator==(const RateArrangement&) const = default;
};
// H functional, S entry, B bank currency, BH the bank block's home currency.
RateArrangement ArrangeRates(const std::string& h, const std::string& s, const std::string& b,
                             const std::string& bh);

// A typed value in a filter: blanks trimmed at both ends, then quoted (FilterQuote).
std::string QuoteTyped(const std::string& value);
// The browse of a batch's entries (the batch number quoted).
std::string EntriesFilter(const std::string& batch);
// The rows of one entry: its lines, or its values.
std::string EntryRowsFilter(const std::string& batch, const std::string& entry);
// The batch finder's filter: only active batches.
std::string ActiveBatchesFilter();

// What the Print button does once an entry is shown or saved.
enum class PrintButton { kEnable, kLeave, kDisable };
struct PrintFacts {
  std::int16_t batch_type = kNormalBatch;
  bool cheque_printed = false;
  std::int32_t lines = 0;         // NODETAILS
  bool deposit_slip = false;      // SWPRINTDEP
  std::string source_ledger;      // SRCELEDGER, trimmed
  std::int32_t alloc_mode = 0;    // the current line's ALLOCMODE
  bool single_reference = false;  // SINGLEREF
};
// An entry is printable when it is not a transfer, its cheque is not printed
// and it has lines (or the batch prints a deposit slip), and the batch does
// not come from A/P. A line that applies a document (ALLOCMODE 3) leaves the
// button as it is; a single-reference batch never prints from here.
PrintButton PrintRule(const PrintFacts& facts);

// The value right-aligned in `width` characters (cut from the left when
// longer); a number is first written with `decimals` places (none for 0 or
// less).
std::string RightAlignValue(const host::ui::Value& value, int decimals, int width);

// The list the payee code's finder shows: by entry type and batch.
struct PayeeFinder {
  std::string view;
  std::vector<std::int32_t> display;
  bool other_banks = false;  // the batch's own bank is left out
};
PayeeFinder PayeeFinderFor(std::int16_t entry_type, std::int16_t batch_type, bool retrieved,
                           const std::string& source_ledger);
// The program the payee code's New button opens.
std::string PayeeNewProgram(std::int16_t entry_type, std::int16_t batch_type);

// File > Print's key for one batch: "P_" + batch + ";" + batch + ";1".
std::string BatchRangeKey(const std::string& batch);
// Post Batches' key: "P_" + batch + ";" + bank + ";1".
std::string PostBatchKey(const std::string& batch, const std::string& bank);
// The key the Cheques/Receipts screen is opened with: "P_" + batch + ";" +
// entry + ";" + the amount (written with "." whatever the locale) + ";" +
// "1" for an A/R refund, else "0".
std::string ChequePrintKey(const std::string& batch, const std::string& entry, double amount,
                           bool refund);
// The drill-down to the A/R or A/P entry a retrieved batch came from, and
// the program that shows it (AR5020 for an A/R batch with a credit total).
std::string ArApDrillKey(const std::string& batch, const std::string& entry);
std::string DrillProgram(const std::string& ledger, bool credit_total);
// The drill-down to the transaction details of a posted entry.
struct DetailKeyFacts {
  std::string bank, batch, entry, reference;
  bool deposit_slip = false, single_reference = false;
  std::string number, prefix;  // DEPNO, DEPPREF (trimmed)
};
// "P_QMBTCH_" + bank + "_" + batch + "_" + entry + "_" + reference; a
// deposit-slip batch names its deposit instead of the entry's reference:
// the prefix and the number from its third character, or with single
// reference the prefix, zeros and the number in twelve characters (nothing
// when the two are longer).
std::string BatchDetailKey(const DetailKeyFacts& facts);
// "RECONOPT" as the posting view's SWRECON: "0" 0, "1" 2, anything else 1.
std::int16_t ReconcileModeOf(const std::string& stored);
// "FM_JOB_ALLOC" as an apply type: 0 or 1, anything else 0.
std::int16_t JobApplyTypeOf(const std::string& stored);
// The batch's views as File > Import and File > Export hand them to the
// import and export object, with the command's flags.
struct TransferView {
  std::string view, parent;
  std::int32_t flags = 0;
  bool operator==(const TransferView&) const = default;
};
std::vector<TransferView> BatchTransferViews(bool import, bool ar_or_ap, bool job_costing);

// The text of a decimal value with `decimals` places, rounded half away
// from zero (the text as it is when it is no number or decimals < 0).
std::string FormatDecimals(const std::string& text, int decimals);
// The detail grid's columns, by field, in order.
std::vector<std::string> DetailGridFields();

class ApplyAmountsForm;
class AdjustmentForm;
class JobForm;

class BatchEntryScreen final : public framework::ScreenShell {
 public:
  BatchEntryScreen(const framework::ScreenRow& row, host::ui::Desktop& desktop,
                   const host::services::LanguageLibraries& libraries);
  ~BatchEntryScreen() override;

  QmbtchGb& state() { return gb_; }
  const QmbtchGb& state() const { return gb_; }
  const LaunchKey& launch_key() const { return key_; }
  host::ui::ViewGrid& lines_grid() const;
  // The data sources in the order OpenDataSources activates them, then the
  // ones StartUIApp activates by the active applications.
  std::vector<host::ui::DataSource*> AllDataSources() const;
  // The composition the start-up made: each data source's name and its
  // partners' view IDs ("" for an empty slot), in the order composed.
  const std::vector<std::pair<std::string, std::vector<std::string>>>& compositions() const {
    return compositions_;
  }
  // Whether a field edit control's button kind is switched off.
  bool ButtonOff(const std::string& control, std::int32_t kind) const {
    return buttons_off_.count({control, kind}) != 0;
  }
  bool RequiredMarkers() const { return required_markers_; }
  bool ReferenceRequired() const { return reference_required_; }
  // The reference's input mask: "%-9D" for a payment's cheque number,
  // "%-12c" otherwise.
  const std::string& ReferenceMask() const { return reference_mask_; }
  // The controls that show a required mark.
  bool RequiredMark(const std::string& control) const { return required_.count(control) != 0; }
  // The batch whose lock this screen holds; empty for none.
  const std::string& locked_batch() const { return locked_batch_; }

  // ---- Batch and entry (batch_read.cc, currency_controls.cc).
  // Reads the batch of the batch number field, decides its state, takes its
  // lock and filters the entries; False when it cannot be shown.
  bool ReadBatchState();
  void LayoutForBatchType();
  // The balances frame high enough for its shown rows.
  void FitBalancesFrame();
  // Opens the batch of the batch number field on the screen.
  bool OpenBatchOnScreen();
  // The batch lock through dsQMBCTL_MU; False when refused (an error in
  // the lock call counts as refused).
  bool LockBatch(const std::string& batch);
  void UnlockBatch(const std::string& batch);

  // ---- Choosing, creating and holding batches (batch_choice.cc).
  // The batch number's buttons: 4 the finder (after the wait for the
  // posting lock), 5 New, 6 zoom.
  void BatchNumberButton(std::int32_t kind, host::ui::Event& e);
  // False when the user closed the waiting form while someone posts.
  bool WaitForPosting();
  void NewBatch();
  bool CreateBatch();
  // Shows the batch whose number the batch control record holds.
  void BatchChanged();
  // The batch control form over the batch shown.
  void BatchControlZoom();
  void ExpandBatchOnNew();
  void BatchRecordChanged(std::int32_t reason, const std::string& field);
  // The bank code control and Import/Export by the batch state.
  void SetBatchCommands(bool flag);
  void ResetDataSourceFields(bool force);
  // Between the waiting form's passes (tests replace the pause).
  std::function<void()> wait_pause;

  // ---- Settings, import and export (settings.cc).
  void LoadSettings();
  void SettingClicked(const std::string& item);
  // The entry type control before the reference (True) or after it.
  void SetEntryTypeLayout(bool entry_type_first);
  bool EntryTypeFirst() const { return entry_type_first_; }
  std::int16_t GetJobApplyType();
  void RefreshJobClearButton(host::ui::Control& clear_button);
  void mnuFile_Import() override;
  void mnuFile_Export() override;
  // The file File > Import and File > Export use instead of asking (tests).
  std::string transfer_path;
  // SWRECON of the posting run, from "RECONOPT".
  std::int16_t PostReconcileMode = 0;

  // ---- The Print button: the entry's cheque or receipt (print_entry.cc).
  void PrintEntryCheque();

  // ---- Posting and drill-down (posting.cc).
  void PostButton();
  void PostBatch();
  bool RunPostView(std::int16_t post_type);
  bool CheckProgramRight(const std::string& program);
  void TransDrillDown();

  // ---- Bank, currencies and rates (currency_controls.cc).
  void ArrangeRateControls();
  bool ApplyBankChange();
  void ApplyPayeeCurrency();
  // Prepares the entry currency's finder for the entry shown.
  void PrepareCurrencyFinder();

  // ---- The expand form (expand_form.cc).
  // A zoom button of the payee code or of a rate: opens the payee details
  // or the multicurrency details of the entry shown.
  void ZoomFrom(const std::string& control);
  // Sets the mode, rate set and caption, shows the expand form modally and
  // answers whether a change was kept (not DialogCancelled).
  bool OpenMiscDetails(std::int16_t mode, std::int16_t rate_set, const std::string& caption);

  // ---- The entry's life (entry_save.cc, entry_life.cc).
  // The Save command: saves the entry and moves the buttons on.
  void DoSave();
  // Saves the entry shown (insert or update); True when stored.
  bool SaveEntry();
  bool InsertEntry();
  bool UpdateEntry();
  // Stores the applied documents of a vendor's or customer's line.
  bool PostAppliedDocuments();
  // Stores the lines' job-cost lines (QM0015) with the entry.
  bool PostJobLines();
  void DeleteEntry();
  // Asks whether to save unsaved work; True tells the caller to stop.
  bool AskSaveChanges();
  // Re-reads the entry's lines into the grid.
  bool RequeryDetails();
  void NewEntry();
  // Shows the entry whose number is in the header (the save question first).
  void EntryNumberChanged();
  // Reads the entry of the header's key; False (the header cleared) when
  // it does not exist.
  bool ReloadEntry();
  // The buttons after a record of the entry changed.
  void MarkEntryChanged();
  void SetEntryEditable(bool editable);
  void PrepareNewEntry();
  void ResetEntryState();
  void ApplyEntryTypeLayout();
  // True while the Save button is usable.
  bool SavePending() override;

  // ---- The header's reactions (header_changes.cc, entry_display.cc).
  // The record-changed handler of the header, by reason group.
  void HeaderRecordChanged(std::int32_t reason, const std::string& field);
  void ShowPayeeName();
  void LookUpPayee();
  void RefreshEntryDisplay();
  void EnableHeaderControls(bool editable);

  // ---- Finders and buttons (header_buttons.cc).
  // Sets the finder of a header control up before it opens.
  void SetUpFinder(const std::string& control);
  void SetUpPayeeFinder();
  // Code 5 of a header control; True when the control's own action is
  // cancelled.
  bool NewButton(const std::string& control);
  void SetRequiredMarks(bool on);
  void SetReferenceRequired();
  // The screen's settings that steer the entry's life.
  bool AutoClear = false;
  bool ApplyFormLoaded = false;

  // ---- The detail grid and the line's reactions (detail_grid.cc, detail_source.cc).
  // Captions, finders and events of the grid's columns, once at start-up.
  void SetupDetailColumns();
  // A click (or the space bar) on a line's cell, by the column's field.
  void GridCellClick(int row, const std::string& field);
  // The notifications of the detail line source.
  void DetailRecordChanged(std::int32_t reason, const std::string& field);
  // True cancels the change.
  bool DetailRecordChanging(std::int32_t reason, const std::string& field);
  // After the entry's lines were loaded: the amount columns, the job
  // column, the refund flag and the entry type control, from the lines
  // that decide them.
  void ScanEntryLines();
  // The job column, Tax and Allocate by the line (record: its place in the
  // entry from 1; 0 for none).
  void SetLineCommands(std::int32_t record);
  void UpdateGLAmountColumn();
  void RefreshTaxTotals();
  // The line's tax (command 4 of the line view), then the totals.
  void CalculateLineTax();
  // Tax shown by the batch's tax tracking: the header's tax controls, the
  // Tax button and the tax columns.
  void SetupTaxControls();
  // One authority: the line's class, included, manual and tax columns;
  // several: Allocated Tax alone.
  void SetupTaxColumns();
  // The line-event guard: set while a reaction of the detail grid runs.
  bool LineGuard() const { return line_guard_; }
  // The entry total as last seen (TOTAMOUNT), or the sum of the lines
  // loaded when no line changed since, and the refund flag.
  double EntryTotal();
  bool Refund() const { return refund_; }
  // The Quick Mode texts of the line last added.
  const std::string& QuickSource() const { return quick_source_; }

  // The optional fields of the current line (the column's cell button),
  // of the entry (the Optional button); either on the optional-field form.
  void OptionalFieldsOfLine();
  void OptionalButton();
  void ShowOptionalFields(bool line);
  // The Tax button: the Tax form on the entry and its current line
  // (tax_form.cc); the line shown again when an entry class changed.
  void TaxButton();
  // Stands the shown fields of the header's right column one under the
  // other (after the rates, the entry type's layout or tax changed them).
  void ArrangeRightColumn();
  // "Select PO Number From": the sub-detail's SELECTFROM after the form
  // (0 purchase orders, 1 A/P documents; Cancel puts 1).
  std::int32_t SelectPoSource();

  // ---- The data sources' notifications besides the lines (entry_sources.cc).
  void ListenToEntrySources();
  // A required optional field's removal refused (header: location 0,
  // line: 1); True cancels.
  bool RequiredOptionalField(host::ui::DataSource& values, std::int32_t location);

  // ---- The Jobs button: the job form on the current line (job_form.cc).
  void JobsButton();

  // ---- Allocate and the Apply Amounts form (allocate.cc, apply_form.h).
  // The Allocate button: the current line prepared and the form shown.
  void AllocateDetail();
  // Hides (true) or shows the detail grid's amount columns.
  void HideGridAmountColumns(bool hidden);
  // The form while it is open (null otherwise).
  ApplyAmountsForm* apply_form() const { return apply_form_; }

  // The shared handles of the composed views, handed to the additional
  // lines and to the open-document source before their forms open.
  void ShareBatchViewHandles(host::ui::DataSource& open_documents);

 protected:
  // Shell hooks.
  void ClearScreenCaptions() override;
  void LocalizeUIControls() override;
  bool CheckBeforeDataSources() override;
  void OpenDataSources() override;
  bool CheckUISecurity() override;
  void InitControlStates() override;
  void InitLayoutTable() override;
  void StartUIApp() override;
  void AfterOlderShellOpen() override;
  void ResetScreenState() override;
  void ResetCustomizeState() override;
  void CloseDataSources() override;
  void ReleaseUIGlobals() override;
  void AfterResize() override;
  std::vector<std::string> OwnButtons() const override;
  std::string GetPrintSetupId() override { return "QM1200"; }
  bool ScreenMayClose() override;
  void qmDoSave() override { DoSave(); }
  void DoPrint() override;
  std::string GetReportName() override { return "<REPORT NAME>"; }

 private:
  friend class ApplyAmountsForm;
  friend class AdjustmentForm;
  friend class JobForm;
  void RunTaxForm();
  void Build();
  void BuildHeader();
  void BuildGridAndButtons();
  void LabelControls();
  // Amounts with the decimals of the batch's bank currency.
  void ShowAmountDecimals();
  void SetMenuHelpContexts();
  void ApplyLaunchKey();
  void Compose();
  void ShowFirstEntry();
  void ShowEntry() { EntryNumberChanged(); }
  // The batch shown before a failed creation comes back with its lock.
  void RestoreBatch(const std::string& batch, bool held);
  void BuildSettingsMenu();
  void SetSetting(const std::string& item, bool on);
  void TransferBatch(bool import);
  void RefreshBatchField(const char* field);
  // The batch's status in words beside its number: Open, Ready to Post,
  // Posted ...
  void ShowBatchStatus();
  void DeleteButton();
  void HeaderButton(const std::string& control, host::ui::Event& e);
  void PeriodPicked();
  void ShowPeriod();
  void RefreshBatchTotals();
  void RefreshGrid();
  void ShowPayeeLabel();
  void EntryTypeChanged();
  void MiscCodeChanged();
  void SetReferenceMask(const std::string& mask);
  void SetPrintButton();
  void UpdateJobsButton();
  // Runs one write of a data source: True when it succeeded. A failure the
  // view left no message for puts its description on the session's list.
  bool Write(host::ui::DataSource& d, const std::function<void(host::ui::DataSource&)>& operation);
  // The text of the exception being handled; the current error cleared.
  std::string CaughtText();
  // Runs one step of a routine on its own: an error the step raises is
  // cleared and the routine goes on with its next step.
  template <typename F>
  void TryStep(const F& step) {
    try {
      step();
    } catch (...) {
      errors().Clear();
    }
  }
  bool AnyEntrySourceDirty();
  void DisableEditButtons();
  void SetTotalsCurrency();
  void SetAmountColumnsHidden(bool hidden);
  void ShowJobsColumn();
  void ArrangeBankCurrencyFrame();
  // The entry currency and its rate type stand in the bank currency band.
  static bool InBankCurrencyBand(const std::string& name);
  double bank_band_ = 0;  // the band's height shown (445 for a multicurrency bank)
  void PrepareBatchDisplay();
  // Nested suspensions: events come back when the outermost resumes.
  void SuspendLineEvents() {
    ++suspended_;
    gb_.LineEventsSuspended = true;
  }
  // The outermost resume also clears the line-event guard that a new line
  // met while events were suspended left for the line load to clear: when
  // that load failed or never came, the grid would react to nothing more.
  void ResumeLineEvents() {
    if (suspended_ > 0) --suspended_;
    gb_.LineEventsSuspended = suspended_ > 0;
    if (suspended_ == 0) line_guard_ = false;
  }
  void UpdateCurrencyLock();
  void SetNewEntryButton(bool on) { SetButton("fecQMBTHD_ENTRYNO", 5, on); }
  void SetButton(const std::string& control, std::int32_t kind, bool on);

  // Enabled and visible through the wrapped controls' flags.
  void Enable(const char* control, bool enabled);
  bool Enabled(const char* control) const;
  bool Shown(const char* control) const;
  // The UI enabled flag of a wrapped control (the control's own otherwise).
  bool UIEnabled(const char* control) const;
  host::ui::Value HeaderValue(const char* field);
  host::ui::Value BatchValue(const char* field);

  QmbtchGb gb_;
  LaunchKey key_;
  std::vector<std::pair<std::string, std::vector<std::string>>> compositions_;
  std::set<std::pair<std::string, std::int32_t>> buttons_off_;
  bool required_markers_ = false;
  bool reference_required_ = false;
  std::string reference_mask_ = "%-12c";
  std::set<std::string> required_;
  std::vector<std::int32_t> lookups_;
  // The header's name lookups of the payee code (0: not registered).
  std::int32_t misc_cookie_ = 0, bank_cookie_ = 0, vendor_cookie_ = 0, customer_cookie_ = 0;
  // The detail grid's cell text, typing rule and amount question. A
  // column's cells are told by their field once per column
  // (detail_cells_: its field and how its cells show).
  enum class DetailCell {
    kStored, kLineNumber, kSourceAmount, kHomeAmount, kQuantity, kOptionalFields, kSwitch
  };
  std::vector<std::pair<std::string, DetailCell>> detail_cells_;
  DetailCell DetailCellAt(int col, const std::string& field);
  // The decimals the detail grid's amounts and quantities show, read from
  // the header once per draw of the grid (the header may change between
  // draws, never within one).
  struct LineDecimals {
    std::uint64_t draw = 0;
    int source = -1, home = -1, quantity = -1;
  };
  LineDecimals line_decimals_;
  const LineDecimals& LineDecimalsOf(const host::ui::ViewGrid& grid);
  std::string CellText(host::ui::ViewGrid& grid, int row, int col, const std::string& field,
                       const std::string& stored);
  bool CellTakesTyping(const std::string& field, bool allowed);
  // False keeps the line's amount (the typing is cancelled).
  bool AmountChanging(const std::string& field, std::string* text);
  int CurrencyDecimals(const std::string& code);

  int suspended_ = 0;
  ApplyAmountsForm* apply_form_ = nullptr;
  bool allocate_running_ = false;
  std::vector<std::string> apply_hidden_columns_;  // hidden by the form in mode 3
  std::string yes_ = "Yes", no_ = "No";
  std::map<std::string, int> decimals_;
  bool line_guard_ = false;
  double entry_total_ = 0;
  bool entry_total_owed_ = false;  // the lines loaded are summed when asked
  bool refund_ = false;
  std::string quick_source_, quick_description_, quick_comments_;
  bool showing_period_ = false;  // the picker shows the entry's period
  std::string shown_code_;       // the payee code whose name the screen shows
  std::string locked_batch_;
  // The batch control record's notifications are answered (after start-up).
  bool batch_events_ = false;
  bool entry_type_first_ = false;
  // Top and tab index of the first and second of entry type and reference.
  std::pair<double, std::int32_t> first_place_, second_place_;
};

}  // namespace screens::batch_entry
