// The matching editor frmImpRecAdd of the statement matching screen: the
// bank's imported statement lines (avlcQMRIMP over QM0042) above, the
// current line's cash book candidates (avlcQMTRHD over QM0018) below, the
// options, sort and category that narrow the lines and the balances panel.
// Its parts, each a class of its own: the commands on the whole import
// (EditorCommands), the layout (EditorLayout), the grids' cell texts
// (EditorCells), the forms opened on a line (LineFormOpener), the line
// search (StatementLineSearch) and a category change carried to the rules
// (CategoryRuleChange).
//
// The editor's own routines live in a file for each part of the form:
// matching_editor.cc the controls and their events, editor_startup.cc the
// start-up and close, editor_statement_lines.cc the statement-line list
// and its options, editor_candidates.cc the cash book grid and its
// candidates (a match group's too), editor_balances.cc the balances.
//
// Matching by hand (matching_by_hand.cc, what its parts share): the
// statement grid's gestures and record events
// (statement_line_gestures.cc), a click on a candidate's "Used" cell
// matching or unmatching it (single_matching.cc), the multiple-match
// groups with their grid (match_groups.cc) and the two modes
// (editor_modes.cc). Each change of a line, its transaction, its group and
// the bank's totals is one transaction on the screen's company link.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "editor_filters.h"
#include "hand_matching.h"
#include "host/ui/data_source.h"
#include "host/ui/form.h"
#include "host/ui/grid.h"
#include "host/ui/layout.h"
#include "statement_matching_screen.h"

namespace screens::matching {

class EditorCommands;
class EditorLayout;
class EditorCells;
class LineFormOpener;
class StatementLineSearch;
class CategoryRuleChange;

class MatchingEditor {
 public:
  explicit MatchingEditor(StatementMatchingScreen& screen);
  ~MatchingEditor();
  MatchingEditor(const MatchingEditor&) = delete;
  MatchingEditor& operator=(const MatchingEditor&) = delete;

  // The start-up; false when the editor closed itself (the bank could not
  // be read: 24013) or its data sources could not be opened.
  bool Load();
  // Shows the loaded editor modally over the screen until it unloads.
  void Show();
  // Unloads the editor unless a batch or posting run is under way; true
  // when it is gone.
  bool Close();

  host::ui::Form& form() const { return *form_; }
  host::ui::ViewGrid& lines() const { return *lines_; }
  host::ui::ViewGrid& transactions() const { return *transactions_; }
  host::ui::DataSource& line_source() const { return *rimp_; }
  host::ui::DataSource& transaction_source() const { return *trhd_; }
  bool loaded() const { return loaded_; }
  bool read_only() const { return state().ReadOnly; }

  // ---- What the other editor routines call
  void RefreshStatementLines(bool group_only);
  void FilterMatchGroups();
  void ApplyCategoryFilter();
  void FillTransactionGrid(bool redraw);
  std::int32_t SelectCandidates(bool by_amount);
  void ShowBalances();
  bool LoadBankTotals();
  void GotoQMEntry();
  void EnableTransactionSorting(bool enabled);
  // The candidates selected again (the cash book's Go: clear the cash book
  // filter first; its Filter button: keep it and append it).
  void ReapplyTransactionFilter(bool clear);
  void ClearExtraFilter();
  // The cash book filter's kept choices back to their start (the editor's
  // start-up).
  void ResetTransactionFilter();
  // The statement grid narrowed to the lines of the current transaction's
  // amount (a click on its Bank Amount).
  void ShowLinesWithAmount();
  // The statement grid moves to the line of `counter` (key 5); false when
  // there is none.
  bool GoToLine(std::int32_t counter);

  // ---- State read by tests and the later editor parts
  int option() const;
  bool multiple() const { return multiple_; }
  const std::string& category() const { return category_; }
  std::int32_t candidate_count() const { return candidate_count_; }
  std::int16_t transaction_key() const { return transaction_key_; }
  const std::string& line_filter() const { return line_filter_; }
  std::int16_t line_key() const { return line_key_; }
  const BankTotals& totals() const { return totals_; }
  int help_context() const;

  // ---- Matching by hand
  void MatchTransaction();
  void UnmatchTransaction(bool redraw);
  std::int64_t PreviouslyReconciledAmount() const;
  bool SaveBankTotals();
  void UpdateGroupMembership();
  void MoveGroupVarianceFlag(bool mode, bool clear);
  // The group's bank and cash book totals; false when the read failed.
  bool GetGroupAmounts(std::int32_t group, std::int64_t* bank, std::int64_t* book);
  void CreateMultipleMatchGroup();
  void ApplyGroupMembership();
  void ArrangeGridsForMode();
  std::int32_t SelectGroupCandidates(bool free_too);
  void ShowGroupStatementLine();
  void ShowGroupTransaction();
  void OpenMultipleMatchForm();
  host::ui::ViewGrid& groups() const { return *groups_; }
  host::ui::DataSource& group_source() const { return *groups_source_; }
  std::int32_t current_group() const;
  bool sub_dialog_changed() const { return sub_dialog_changed_; }
  // Deletes the current statement line (the Delete key): the delete, the
  // imported total and the bank's totals in one transaction.
  bool DeleteLine();
  // The group the Multiple Matches form stands on (it may move it).
  std::int32_t multiple_match_group() const { return multiple_match_group_; }
  void set_multiple_match_group(std::int32_t group) { multiple_match_group_ = group; }
  // Called after each write of a change made by hand ("line",
  // "transaction", "group", "bank"); false stops the change there as a
  // failed write would (tests).
  std::function<bool(const std::string& what)> before_write;
  bool events_suppressed() const { return events_suppressed_; }

  // The line forms the grid opens (details, posting period, optional
  // fields, tax, Multiple Matches): `name` is the form's; the default shows
  // an empty model form. A form that changed the line sets the flag
  // (set_sub_dialog_changed).
  std::function<void(MatchingEditor&, const std::string& name)> show_line_form;
  void set_sub_dialog_changed(bool changed) { sub_dialog_changed_ = changed; }

  // Told of each mode switch once the grids are arranged; the cash book
  // filter dialog (still to come). Each may be empty.
  std::function<void(MatchingEditor&, bool multiple)> on_mode_change;
  std::function<void(MatchingEditor&)> show_filter_dialog;
  // Replaces the waiting form's pause between passes (tests).
  std::function<void()> wait_pause;

  // ---- What the editor's parts (its commands) call
  StatementMatchingScreen& screen() const { return screen_; }
  MatchingState& state() const { return screen_.state(); }
  framework::MessageModule& messages() const { return screen_.messages(); }
  std::string Msg(std::int32_t number) const;
  // The statement lines' search source (counts behind the commands).
  host::ui::DataSource& line_search() const { return *rimp_search_; }
  EditorChoices Choices() const;
  void Enable(const char* name, bool enabled, int index = host::ui::kNoIndex);
  void SetListIndex(const char* name, int index);
  int ListIndex(const char* name) const;
  bool Ticked(const char* name) const;
  void ApplyOption();
  void RefreshStatementGrid();
  void ShowQuillmarkClicked();
  void Launch(const char* program, const std::string& key);
  // The statement grid back on `bookmark` (none: where it is).
  void ReturnTo(const host::ui::Value& bookmark);
  // The option, sort and grid selection events ignored while on; returns
  // the setting before.
  bool SuppressListEvents(bool on);
  bool list_events_suppressed() const { return suppress_list_events_; }
  void set_events_suppressed(bool on) { events_suppressed_ = on; }
  bool* sub_dialog_flag() { return &sub_dialog_changed_; }
  // The current line's field (empty without one) and as a number.
  std::string LineField(const char* field) const;
  std::int32_t LineInt(const char* field) const;
  // The line's values views (QM0408 header, QM0407 detail).
  host::ui::DataSource& line_header_values() const { return *rimp_ho_; }
  host::ui::DataSource& line_detail_values() const { return *rimp_do_; }
  // The rules template's category rows (dsQMZQDF).
  host::ui::DataSource& category_source() const { return *zqdf_; }
  // The grid's current row read again from the line.
  void ReadLineRow();
  // The single (false) or multiple mode chosen.
  void ModeClicked(bool multiple);
  // The group grid on `group`.
  void PositionGroupGrid(std::int32_t group);
  // The statement grid narrowed to `filter` under `key` (a jump from a
  // transaction); `refill` fills the candidates of the line reached.
  void NarrowLines(const std::string& filter, std::int16_t key, bool refill);

 private:
  std::string ScreenText(std::int32_t number, const char* fallback) const;
  void Build();
  void BuildGrids();
  void BuildButtons();
  void BuildBalances();
  void Localize();
  bool OpenDataSources();
  void FillEditorLists();
  void ApplyFormatColumns();
  void ApplyTaxColumns();
  void ApplyApplicationColumns();
  void ApplyCustomizedVisibility();
  void SetEditorHelpIds();
  void RestoreSize();
  void SaveSize();
  void Unload();
  void WireEvents();

  // Handlers.
  void OptionChanged();
  void SortChanged();
  void GoClicked();
  void TransactionZoom();
  void LineCanEdit(host::ui::Event& e);
  void LineFinder(host::ui::Event& e);
  void LineButton(host::ui::Event& e);
  void LineClick(host::ui::Event& e);
  void LineKey(host::ui::Event& e);
  void LineEdited(host::ui::Event& e);
  void LineChanging(host::ui::Event& e);
  void LineChanged(host::ui::Event& e);
  void TransactionClick(int row, const std::string& field);
  bool PickTransaction(int row);
  std::string PickedField(const char* field) const;
  std::int32_t PickedInt(const char* field) const;
  void GroupChanging(host::ui::Event& e);
  void GroupChanged(host::ui::Event& e);
  void WireHandEvents();
  // The line's field put and the line saved; the grid's row read again.
  bool PutLine(const char* field, const host::ui::Value& value);
  // The error list (and a run-time text) after a refused change.
  void ShowChangeError(const std::string& text);
  void RefreshAllocationField();
  bool ReadGroup(std::int32_t group);
  void SetBatchButtonForGroup();
  // Runs `body` inside one transaction on the screen's company link; a
  // throw or a failed commit rolls it back, puts the editor's totals back,
  // reads the data sources again and shows the error (after `error_prefix`).
  bool InLink(const std::function<void()>& body, const std::string& error_prefix);
  void AfterChange(bool done);
  std::int64_t LineUnits(const char* field) const;
  std::int32_t TransactionInt(const char* field) const;
  void ShowLineOfTransaction(std::int32_t counter);
  void GroupTransactionClick();
  double ImportFrameBottom() const;
  void SaveGroupChange(std::int64_t bk, std::int64_t qm, std::int32_t entries,
                       const char* count_field, std::int32_t count);

  // Helpers.
  bool Busy() const { return state().BatchRunBusy; }
  void Show(const char* name, bool shown, int index = host::ui::kNoIndex);
  void ShowColumn(const char* field, bool shown);
  std::string TransactionField(const char* field) const;
  CandidateLine CurrentLine() const;
  // The rules template's category rows (the category finder's filter).
  std::string CategoryRowsFilter() const;

  StatementMatchingScreen& screen_;
  std::unique_ptr<EditorCommands> commands_;
  std::unique_ptr<EditorLayout> layout_;
  std::unique_ptr<EditorCells> cells_;
  std::unique_ptr<LineFormOpener> line_forms_;
  std::unique_ptr<StatementLineSearch> line_search_;
  std::unique_ptr<CategoryRuleChange> category_change_;
  host::ui::Form* form_ = nullptr;
  host::ui::ViewGrid* lines_ = nullptr;
  host::ui::ViewGrid* groups_ = nullptr;
  host::ui::ViewGrid* transactions_ = nullptr;
  host::ui::DataSource* zqdf_ = nullptr;      // dsQMZQDF, QM0051
  host::ui::DataSource* trhd_ = nullptr;      // dsQMTRHD, QM0018
  host::ui::DataSource* trhd_search_ = nullptr;
  host::ui::DataSource* pick_ = nullptr;      // the clicked transaction (QM0018, key 0)
  host::ui::DataSource* rimp_search_ = nullptr;
  host::ui::DataSource* rimp_ = nullptr;      // dsQMRIMP, QM0042
  host::ui::DataSource* rimp_mtm_ = nullptr;
  host::ui::DataSource* rimp_do_ = nullptr;   // QM0407
  host::ui::DataSource* rimp_ho_ = nullptr;   // QM0408
  host::ui::DataSource* zqbk_ = nullptr;      // dsQMZQBK, QM0049
  host::ui::DataSource* zqopt_ = nullptr;     // dsQMZQOPT, QM0069
  host::ui::DataSource* groups_source_ = nullptr;  // dsQMRIMPMM, QM0070

  bool loaded_ = false;
  bool unloaded_ = false;
  bool suppress_list_events_ = false;
  bool events_suppressed_ = false;
  bool multiple_ = false;
  bool match_amounts_ = false;
  std::string category_;
  std::string frame_caption_;
  BankTotals totals_;
  std::string currency_;
  std::int32_t candidate_count_ = 0;
  std::int16_t transaction_key_ = 0;
  std::string line_filter_;
  std::int16_t line_key_ = 0;
  // Matching by hand.
  bool sub_dialog_changed_ = false;
  std::int32_t current_group_id_ = 0;
  std::int32_t new_group_id_ = 0;
  struct GroupCache {
    std::int32_t group = -1;
    std::int64_t bank = 0, book = 0;
  } group_cache_;
  std::int32_t multiple_match_group_ = 0;
  bool creating_group_ = false;
  std::string pending_reference_;
  std::optional<std::int64_t> deleting_amount_;
};

// The default show_editor of the statement matching screen.
void ShowMatchingEditor(StatementMatchingScreen& screen);

}  // namespace screens::matching
