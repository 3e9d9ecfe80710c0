// The Yarrowpay Formats screen YP5100: the layouts of the EFT payment files.
// One format header of QM0106 at a time with, under it, its lines of QM0107
// (composed with the header), one line type at a time: header ("H"),
// detail ("D") or trailer ("T") lines, chosen in the selector lFieldType and
// shown in the grid avlcQMYPFMTD_DETAIL in FIELDCNT order (lines numbered 0
// are never shown). A RecordScreen: the record conventions are there.
//
// - The format on screen is the remembered current code: another code typed
//   over unsaved work asks 20304 or 20305 while it is being put, so Yes saves
//   the format left and Cancel refuses the put (the previous code stays).
// - Cells: the grid answers per column whether a line's cell takes typing
//   (own description for item 35, divider when appended, increment for
//   items 34 and 61, date mask for items 23 and 51 to 57); entering an empty
//   date mask gives the line the header's mask and its length. An item
//   other than 35 blanks the line's own description.
// - Read-only launch: an object key beginning "P_" (any letter case) opens
//   the format named by the key's 12 characters from the ninth (the bank
//   codes screen sends "P_YPBANK" + code) with everything that edits
//   disabled; nothing is written whatever is clicked.
// - File > Add New Formats runs the header view's Process 0: the built-in
//   catalogue's formats that are missing are added with their lines; stored
//   formats, the user's own included, stay as they are.
// - Print opens YP4100 with the EFT bank list key (EftBankListPrintKey).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "host/ui/data_source.h"
#include "host/ui/grid.h"
#include "record_screen_names.h"

namespace screens::setup {

// The object key with which the EFT bank list is printed by YP4100: the
// screen's title twice and the format code shown.
std::string EftBankListPrintKey(const std::string& title, const std::string& format_code);
// The format code a "P_" object key names (the 12 characters from the
// ninth, fewer when the key is shorter); false for any other key.
bool ReadOnlyFormatFromKey(const std::string& key, std::string* code);

class EftFormatsScreen final : public RecordScreen {
 public:
  EftFormatsScreen(const framework::ScreenRow& row, host::ui::Desktop& desktop,
                   const host::services::LanguageLibraries& libraries);

  // dsQMYPFMTH, dsQMYPFMTD, dsQMBANK, dsYPBANK.
  host::ui::ViewGrid& lines_grid() const { return *grid_; }
  const std::string& current_code() const { return current_code_; }
  bool read_only() const { return read_only_; }
  // The line type on show ("H", "D", "T"; "Z" none).
  std::string line_type();

  // Runs inside Save before the format is written; what it raises makes
  // the save fail as a refusal of the view's does (tests).
  std::function<void()> before_write;

 protected:
  // RecordScreen.
  bool SaveRecord() override;
  void DiscardChanges() override;
  std::string PendingQuestion() override;
  std::int32_t NewCaptionId() const override { return 1204; }

  void OpenDataSources() override;
  void InitControlStates() override;
  void StartUIApp() override;
  void LocalizeUIControls() override;
  void DoPrint() override;
  void CloseDataSources() override;
  void InitLayoutTable() override;

 private:
  void Build();
  void BuildGrid(host::ui::Control& frame);
  // The format of `code`: the stored one with its header lines, or a new
  // format started with the code.
  void LoadFormat(const std::string& code);
  // The lines of the line type on show.
  void ShowLines();
  void SetLineType(const std::string& type);
  void LineTypeChosen();
  void HeaderEditing(bool on);
  void ApplyReadOnly();
  void ShowHeader();
  // No format on screen: the header cleared, the grid emptied.
  void ShowNoFormat();
  // A change of the format (not while busy, never read-only): Save enabled.
  void Changed();
  void NewFormat();
  void DeleteFormat();
  void AddNewFormats();
  void HeaderChanged(host::ui::Event& e);
  void LinesChanged(host::ui::Event& e);
  std::string CellText(const std::string& field, const std::string& stored);
  bool CellTakesTyping(int row, const std::string& field);
  void TakeHeaderDateMask(int row);
  void CellEdited(int row, const std::string& field);
  void ToggleAppend(int row);
  void ImportExport(bool import) override;
  std::string CodeShown();

  host::ui::DataSource* header_ = nullptr;
  host::ui::DataSource* lines_ = nullptr;
  host::ui::DataSource* banks_ = nullptr;
  host::ui::DataSource* eft_banks_ = nullptr;
  host::ui::ViewGrid* grid_ = nullptr;
  std::string current_code_;
  std::string lines_filter_;
  bool read_only_ = false;
  std::string yes_, no_;
};

}  // namespace screens::setup
