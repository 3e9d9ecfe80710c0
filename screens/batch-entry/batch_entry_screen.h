// The Batch Entry screen QM1200: one batch of the batch views (its control
// record, entries, detail lines and what hangs off them) through seventeen
// data sources, on the older shell revision (the screen starts inside the
// open; screen_table.h, kOlderShell).
//
// What it builds so far: the data sources, their lookups and composition;
// the security check; the launch key; the batch read with its state and
// batch lock; the layout by batch type; the rate controls by the currencies
// of the entry. The entry's own editing (NewEntry, ShowEntry, saving) is
// the least the screen needs to land on an entry: the header goes to the
// entry and its editability follows the batch state.
//
// The state shared with the sub-forms is state() (QmbtchGb), one per
// screen. Files: data_sources.cc (open, start-up, composition),
// launch.cc (initial states, layout table, launch key), batch_read.cc (the
// batch, its lock and its layout), currency_controls.cc (bank, currencies
// and rates), batch_entry_screen.cc (the controls and the shell's hooks).
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "batch_state.h"
#include "host/services/language_libraries.h"
#include "host/ui/data_source.h"
#include "host/ui/desktop.h"
#include "launch_key.h"
#include "shell.h"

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

class BatchEntryScreen final : public framework::ScreenShell {
 public:
  BatchEntryScreen(const framework::ScreenRow& row, host::ui::Desktop& desktop,
                   const host::services::LanguageLibraries& libraries);
  ~BatchEntryScreen() override;

  QmbtchGb& state() { return gb_; }
  const QmbtchGb& state() const { return gb_; }
  const LaunchKey& launch_key() const { return key_; }
  host::ui::DataSource& ds(const char* name) const;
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
  // The batch whose lock this screen holds; empty for none.
  const std::string& locked_batch() const { return locked_batch_; }

  // ---- Batch and entry (batch_read.cc, currency_controls.cc).
  // Reads the batch of the batch number field, decides its state, takes its
  // lock and filters the entries; False when it cannot be shown.
  bool ReadBatchState();
  void LayoutForBatchType();
  // Opens the batch of the batch number field on the screen.
  bool OpenBatchOnScreen();
  // The batch lock through dsQMBCTL_MU; False when refused (an error in
  // the lock call counts as refused).
  bool LockBatch(const std::string& batch);
  void UnlockBatch(const std::string& batch);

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

 private:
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
  void NewEntry();
  void ShowEntry();
  void SetEntryEditable(bool editable);
  void SetBatchControlsEditable(bool editable);
  void DisableEditButtons();
  void SetTotalsCurrency();
  void SetAmountColumnsHidden(bool hidden);
  void ShowJobsColumn();
  void ArrangeBankCurrencyFrame();
  void PrepareBatchDisplay();
  void SuspendLineEvents() { gb_.LineEventsSuspended = true; }
  void ResumeLineEvents() { gb_.LineEventsSuspended = false; }
  void SetNewEntryButton(bool on) { SetButton("fecQMBTHD_ENTRYNO", 5, on); }
  void SetButton(const std::string& control, std::int32_t kind, bool on);

  // Enabled and visible through the wrapped controls' flags.
  void Enable(const char* control, bool enabled);
  void SetShown(const char* control, bool shown);
  bool Enabled(const char* control) const;
  bool Shown(const char* control) const;
  host::ui::Value HeaderValue(const char* field);
  host::ui::Value BatchValue(const char* field);

  QmbtchGb gb_;
  LaunchKey key_;
  std::vector<std::pair<std::string, std::vector<std::string>>> compositions_;
  std::set<std::pair<std::string, std::int32_t>> buttons_off_;
  bool required_markers_ = false;
  bool reference_required_ = false;
  std::vector<std::int32_t> lookups_;
  std::string locked_batch_;
};

}  // namespace screens::batch_entry
