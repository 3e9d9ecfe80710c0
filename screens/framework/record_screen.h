// RecordScreen: the conventions every screen shares that keeps records one
// at a time (the setup screens' banks, source codes, miscellaneous codes,
// distribution sets, EFT formats), on ScreenShell. README.md here describes
// how a screen builds on it.
//
// - States: none (nothing shown: after start and after New), new (a key not
//   stored yet was typed) and stored. The Save button shows the template's
//   1045 (Add) for a new record and 1028 (Save) otherwise; a new record's
//   Save is enabled at once, a stored one's by its first change (MarkChanged)
//   and disabled by a successful save. Delete is enabled for a stored record
//   only.
// - The busy flag (Busy): set while the screen loads, clears or changes the
//   record itself; MarkChanged does nothing meanwhile, so data-source
//   notifications of the screen's own work never mark the record changed.
// - The leave question (ConfirmPendingSave): before a changed record is
//   left (another key, New, print, import, export, close) the screen asks
//   its PendingQuestion, Yes/No/Cancel with No as the default: Yes saves
//   (a failed save keeps the user on the record), No runs DiscardChanges,
//   Cancel stays.
// - A refused field (WatchField): a field edit control whose value the view
//   refused shows the session's errors when the focus leaves it, and the
//   focus goes back to it. Leaving it for New, Delete or Close sets the
//   suppress flag instead: what the field posted is dropped, nothing shown.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/ui/data_source.h"
#include "host/ui/field_edit.h"
#include "host/ui/grid.h"
#include "shell.h"

namespace screens::framework {

inline constexpr char kNewButton[] = "APP_New_Button";
inline constexpr char kDeleteButton[] = "APP_Delete_Button";

// A line grid's column and its caption: string `caption` of the screen's
// language library, else the text `fixed`.
struct ColumnCaption {
  const char* field;
  std::int32_t caption;  // 0: the fixed caption
  const char* fixed;
};

class RecordScreen : public ScreenShell {
 public:
  enum class RecordState { kNone, kNew, kStored };
  RecordState state() const { return state_; }
  bool busy() const { return busy_ > 0; }

  // Asks the pending question when the record has unsaved changes; true
  // to go on (nothing pending, saved, or discarded), false to stay.
  bool ConfirmPendingSave();

 protected:
  RecordScreen(const ScreenRow& row, host::ui::Desktop& desktop,
               const host::services::LanguageLibraries& libraries);

  // Set while the screen changes the record or its controls itself; nests.
  class Busy {
   public:
    explicit Busy(RecordScreen& s) : s_(s) { ++s_.busy_; }
    ~Busy() { --s_.busy_; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

   private:
    RecordScreen& s_;
  };

  // ---- What a record screen gives.
  // Writes the record (verify, insert or update, post); false when it was
  // not written, its errors shown.
  virtual bool SaveRecord() = 0;
  // No to the pending question: the revisions cancelled, the record read
  // again.
  virtual void DiscardChanges() = 0;
  // The pending question's text for the record shown (new or stored).
  virtual std::string PendingQuestion() = 0;
  // The New button's caption in the screen's own language library.
  virtual std::int32_t NewCaptionId() const { return 1029; }
  // File > Import (true) or Export (false) of the screen's records.
  virtual void ImportExport(bool import) = 0;

  // ---- What it calls.
  // The state, the Save caption and the Save and Delete buttons.
  void SetState(RecordState state);
  // A change of the record (not while busy): Save enabled.
  void MarkChanged();
  void SetSaveEnabled(bool enabled);
  bool SaveEnabled() const;
  // A code or field name in capitals (ASCII letters), for comparisons
  // without regard to case.
  static std::string Upper(std::string text);
  // Whether a data-source event is the put of `field` (reason 7; with
  // `several`, reason 10 too): the changing events carry the field third,
  // the changed ones second.
  static bool IsFieldPut(const host::ui::Event& e, const char* field, bool changing,
                         bool several = false);
  // A record-changing handler of the key `field`: another key while the
  // record has unsaved changes asks the pending question before the put, so
  // Yes saves the record on screen and Cancel refuses the put (the previous
  // key stays in its control). Nothing while busy.
  void AskBeforeKeyPut(host::ui::Event& e, const char* field);
  // The field a record-changed event puts (reason 7, or 10 for several), in
  // capitals; empty for any other event and while busy.
  std::string PutField(const host::ui::Event& e) const;
  // The key code typed in `key_field` of `ds`, trimmed, into *code; true
  // when it names another record than `current` or no record is shown, so
  // the screen loads it.
  bool OtherKeyTyped(host::ui::DataSource& ds, const char* key_field, const std::string& current,
                     std::string* code) const;
  // A field whose refusals are shown when it is left.
  void WatchField(host::ui::FieldEditControl& field);
  // A data source of the form named `name` on the view `view` (not opened).
  host::ui::DataSource* AddSource(const char* name, const char* view);
  // Adds the Save, Delete and New buttons (the shell adds Close).
  void AddRecordButtons(double left, double top, double width, double height, double gap);
  // Opens a data source with the screen's program name, session and company
  // link (unless already active); every field reports its changes.
  void ActivateSource(host::ui::DataSource& ds);
  // OpenDataSources' common part: the session's window registered under
  // `table`, then each source activated and `then` run (busy); no session or
  // company link raises 91. On a failure every source is closed
  // (CloseDataSources) and the error passed on.
  void ActivateSources(const std::string& table,
                       std::initializer_list<host::ui::DataSource*> sources,
                       const std::function<void()>& then = nullptr);
  // Captions each of `columns` in `grid`; a column with neither caption is
  // handed to `otherwise`.
  void CaptionColumns(
      host::ui::ViewGrid& grid, std::span<const ColumnCaption> columns,
      const std::function<void(host::ui::GridColumn&, const char* field)>& otherwise);
  // Shows or hides a control, through its wrapper when it has one.
  void Shown(const std::string& name, bool shown);
  // The Print Setup items hidden (none of the record screens offers it).
  void HidePrintSetup();
  // File > Import and Export enabled by the rights CheckUISecurity read.
  void EnableImportExport();
  // File > Import or Export through the host's object on `view` (the root,
  // every record), `left_out` fields never written nor read; the object
  // checks "QMIMPORT" or "QMEXPORT" again. Only while open in user mode and
  // after the pending question; the host may cancel it (BeforeCtlClick).
  // True when it ran (the screen then shows the record again).
  // `children`: views whose rows travel under the root's (a set's lines),
  // written with their parent.
  bool RunImportExport(bool import, const std::string& view,
                       const std::vector<std::string>& left_out = {},
                       const std::vector<std::string>& children = {});
  // A combo box `combo` for a list field of `ds`: picking or typing one of
  // its captions puts that value (verified; a refusal is shown and the
  // record's value shown again). FillListField gives it the field's
  // presentation list once the data source is active; ShowListField shows
  // the record's value (list_fields.h).
  void BindListField(host::ui::Control& combo, host::ui::DataSource& ds, const std::string& field);
  // Shows the record of `ds` whose key field `key_field` holds `code`: the
  // stored one (kStored), else a record started afresh with the code
  // (kNew).
  void StartRecord(host::ui::DataSource& ds, const std::string& key_field, const std::string& code);
  // No to the pending question: a stored record's revisions cancelled and
  // the record read again; a new one started afresh with its code.
  void RevertRecord(host::ui::DataSource& ds, const std::string& key_field, const std::string& code);
  // Delete: asks `question` (Yes/No); on Yes the record of `ds`, when
  // stored, is deleted and posted. True when the record is gone; a refusal
  // is shown and answers false.
  bool DeleteAsked(host::ui::DataSource& ds, const std::string& question);
  // Every field edit control shows its field of the record again.
  void ShowFieldControls();
  // Deactivates the data sources that are active.
  static void Deactivate(std::initializer_list<host::ui::DataSource*> sources);
  // The decimals an amount field of `ds` shows in the functional currency.
  int FunctionalDecimals(host::ui::DataSource& ds, const std::string& field);

  // ---- Hooks of the shell every record screen shares.
  // The program's right (the shell's check), then the import and export
  // rights ("**ADMIN**" holds both).
  bool CheckUISecurity() override;
  void ReleaseUIGlobals() override;
  bool SavePending() override;
  bool SaveChangesPrompt() override;
  void qmDoSave() override;
  void LocalizeUIControls() override;
  void ClearScreenCaptions() override;
  void mnuFile_Import() override { ImportExport(true); }
  void mnuFile_Export() override { ImportExport(false); }
  std::vector<std::string> OwnButtons() const override {
    return {kSaveButton, kDeleteButton, kNewButton};
  }

 private:
  void FieldLeft(host::ui::FieldEditControl& field);

  RecordState state_ = RecordState::kNone;
  bool may_import_ = false, may_export_ = false;
  int busy_ = 0;
  host::ui::FieldEditControl* refused_ = nullptr;
};

}  // namespace screens::framework
