// The screens around posting, each a small screen around one process view:
// it sets the ranges, runs Process once, shows the view's messages and says
// plainly when there is nothing to do.
//
//   PostBatchesScreen   QM1500  posts the ready batches, or one adjustment
//                               batch, through the posting view QM0095
//   GLBatchScreen       QM3300  moves posted G/L entries into G/L batches
//                               (QM0091, reading the control rows of QM0034)
//   PostingJournalScreen QM5100 prints the posting journal or its errors
//                               and marks them printed (QM0028, QM0041,
//                               QM0092)
//   RetrieveScreen      QM1400  brings A/P payments and A/R receipts and
//                               refunds into the cash book (QM0063)
//
// Posting, G/L batch and journal screens test the posting lock "QMPOST" with
// the framework's PassPostingLock, so no path leaves it held.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/services/language_libraries.h"
#include "host/ui/data_source.h"
#include "host/ui/desktop.h"
#include "host/ui/field_edit.h"
#include "host/ui/grid.h"
#include "screens/framework/print.h"
#include "screens/reports/report_screen.h"
#include "screens/framework/shell.h"

namespace screens::posting {

// A screen whose window the session knows by its record's name ("QMPOST",
// "QMGLTR" ...) before its data sources open; a failed open closes them.
class NamedWindowScreen : public framework::ScreenShell {
 protected:
  NamedWindowScreen(const framework::ScreenRow& row, host::ui::Desktop& desktop,
                    const host::services::LanguageLibraries& libraries, const char* window_name)
      : ScreenShell(row, desktop, libraries), window_name_(window_name) {}
  void OpenDataSources() override;

 private:
  const char* window_name_;
};

// ---- QM1500 Post Batches

// What the launch key asks of Post Batches.
struct PostKey {
  enum class Kind { kNormal, kAdjustment, kInvalid };
  Kind kind = Kind::kNormal;
  std::string batch;  // adjustment mode: the batch posted
  std::string bank;   // adjustment mode: its bank
};
// Empty: normal; "P_QMADJ_" + batch(6) + "_" + bank: adjustment; any other
// "P_" key: normal (its batch and bank are not used); anything else invalid.
PostKey ParsePostKey(std::string_view key);

// The options of the reconcile frame, by their option buttons.
enum class ReconcileOption { kNone, kZero, kAll };
// SWRECON for the option and the mode.
std::int16_t ReconcileSwitch(ReconcileOption option, bool adjustment);

class PostBatchesScreen final : public NamedWindowScreen {
 public:
  PostBatchesScreen(const framework::ScreenRow& row, host::ui::Desktop& desktop,
                    const host::services::LanguageLibraries& libraries);

  host::ui::DataSource& posting() const { return *posting_; }
  // The active batches, each with whether it is ready to post.
  host::ui::ViewGrid& batch_list() const { return *list_; }
  bool adjustment_mode() const { return key_.kind == PostKey::Kind::kAdjustment; }
  bool lock_right() const { return lock_right_; }
  // Whether a post ran (the screen posts at most once per opening).
  bool posted() const { return posted_; }
  // Replaces the waiting form's pause (tests).
  std::function<void()> wait_pause;

 protected:
  bool CheckUISecurity() override;
  void InitControlStates() override;
  void ScreenStartUp() override;
  void LocalizeUIControls() override;
  void ClearScreenCaptions() override;
  void InitLayoutTable() override;
  bool SavePending() override { return false; }
  void qmDoSave() override;
  void ReleaseUIGlobals() override;
  std::vector<std::string> OwnButtons() const override { return {"APP_Post_Button"}; }

 private:
  void Build();
  void Enable(std::string_view name, bool enabled);
  ReconcileOption Chosen() const;
  void BankLeft(int index);
  void BuildList();
  void LoadList();
  bool Ready(int row) const;
  // A stored batch status in the batch view's words.
  std::string StatusText(const std::string& stored);
  void PickBatch(int row);
  // The list's row of the batch range when it is one batch, else 0.
  int RangeRow() const;
  // Asks to make the one batch of the range ready when it is not; false
  // when it stays not ready.
  bool MakeReady();

  host::ui::DataSource* posting_ = nullptr;
  host::ui::DataSource* batches_ = nullptr;
  host::ui::ViewGrid* list_ = nullptr;
  std::vector<std::pair<std::int16_t, std::string>> statuses_;
  PostKey key_;
  bool lock_right_ = false;
  bool posted_ = false;
};

// ---- QM3300 Create G/L Batch

class GLBatchScreen final : public NamedWindowScreen {
 public:
  GLBatchScreen(const framework::ScreenRow& row, host::ui::Desktop& desktop,
                const host::services::LanguageLibraries& libraries);

  host::ui::DataSource& transfer() const { return *transfer_; }
  host::ui::DataSource& control_rows() const { return *control_rows_; }
  // Whether the sequence field takes input.
  bool SequenceLocked() const;
  // The state refresh: the posting lock, the highest sequence, whether
  // anything is left to transfer. False when the user gave up waiting (the
  // screen then closes).
  bool RefreshState();
  std::function<void()> wait_pause;

 protected:
  void ScreenStartUp() override;
  void LocalizeUIControls() override;
  void ClearScreenCaptions() override;
  bool SavePending() override { return false; }
  void qmDoSave() override;
  std::vector<std::string> OwnButtons() const override { return {framework::kSaveButton}; }

 private:
  void LockSequence(bool locked);
  host::ui::DataSource* transfer_ = nullptr;
  host::ui::DataSource* control_rows_ = nullptr;
};

// ---- QM5100 Print Posting Journal

// The key the Batch List sends: "P_" or "P_E_" (either case) + sequence +
// ";" ...; only the text before the first ";" is the sequence. A key
// without ";" or without "P_" names no sequence.
struct JournalKey {
  bool errors = false;
  bool has_sequence = false;
  std::string sequence;
};
JournalKey ParseJournalKey(std::string_view key);

// The selection of a journal print: the sequence range, and the printed
// flag unless the currency summary is asked for.
std::string JournalSelection(bool errors, std::int64_t from, std::int64_t to,
                             bool currency_summary, bool reprint);

class PostingJournalScreen final : public reports::ReportScreen {
 public:
  PostingJournalScreen(const framework::ScreenRow& row, host::ui::Desktop& desktop,
                       const host::services::LanguageLibraries& libraries);

  bool errors_chosen() const;
  std::string From() const;
  std::string To() const;
  // Marks the printed range (from, to, each at most 2147483647) printed
  // through QM0092: command 6 for the journal, 7 for the errors.
  void DoPrintFlagUpdate();
  std::function<void()> wait_pause;

 protected:
  void InitControlStates() override;
  void ScreenStartUp() override;
  std::int32_t StartupMessage() const override { return 20003; }
  void LocalizeUIControls() override;
  void ClearScreenCaptions() override;
  std::string GetPrintSetupId() override { return "QM0051"; }
  void DoPrint() override;

 private:
  void Build();
  void Choose(bool errors);
  void OptionClicked(bool errors);
  bool RefreshRange();
  void SetBounds(const std::string& from, const std::string& to);
  void ShowJournalBoxes(bool journal);

  host::ui::DataSource* journal_ = nullptr;
  host::ui::DataSource* errors_ = nullptr;
  host::ui::DataSource* clearing_ = nullptr;
  bool journal_rows_ = false, error_rows_ = false, refreshing_ = false;
  std::string first_sequence_ = "1";
};

// ---- QM1400 Retrieve From Other Systems

// The sources the list offers (item data).
enum class RetrieveSource : std::int32_t { kReceivables = 0, kRefunds = 1, kPayables = 2 };

class RetrieveScreen final : public NamedWindowScreen {
 public:
  RetrieveScreen(const framework::ScreenRow& row, host::ui::Desktop& desktop,
                 const host::services::LanguageLibraries& libraries);

  // The sources listed, in order.
  const std::vector<RetrieveSource>& sources() const { return sources_; }
  RetrieveSource source() const { return current_; }
  host::ui::DataSource& range() const { return *range_; }
  host::ui::DataSource& retrieval() const { return *retrieval_; }

 protected:
  void InitControlStates() override;
  void ScreenStartUp() override;
  void LocalizeUIControls() override;
  void ClearScreenCaptions() override;
  bool SavePending() override;
  void qmDoSave() override;
  void DoPrint() override;
  std::vector<std::string> OwnButtons() const override { return {framework::kSaveButton}; }

 private:
  void SourceChanged();
  void BatchFinder(int index, host::ui::Event& e);
  // A range box's finder run by the screen (the boxes are not bound).
  void RunFinder(host::ui::Event& e, host::ui::FieldEditControl& box,
                 host::ui::DataSource& source);
  std::vector<RetrieveSource> sources_;
  RetrieveSource current_ = RetrieveSource::kReceivables;
  host::ui::DataSource* bank_ = nullptr;
  host::ui::DataSource* range_ = nullptr;
  host::ui::DataSource* retrieval_ = nullptr;
};

}  // namespace screens::posting
