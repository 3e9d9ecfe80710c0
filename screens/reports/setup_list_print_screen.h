// The setup list print screen QM4920: prints one of the setup lists on
// behalf of the screen that opened it. The opening screen names the list,
// the field its range is on, the captions and whether a From/To range is
// offered in one text, the print key, which it attaches to the launch:
//
//   1 "P_" + list set number (not read)   6 width of each range box, twips
//   2 report name                         7 key length (not read; the view's)
//   3 range field, "{TABLE.FIELD}"        8 "true": a range is offered
//   4 range caption (opening title)       9 table name (not read)
//   5 report title                        10 opening program ID (not read)
//
// The screen reads the key from its session (the object key of the handle
// it was opened under, never its ObjectKey property).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/ui/data_source.h"
#include "report_screen.h"

namespace screens::reports {

// One of the setup lists the screen prints: its report, the view its range
// and finders use, the view's key field and the finder's columns.
struct SetupList {
  enum class Special { kNone, kBanks, kBankSummary, kCurrentUser };
  const char* report;
  const char* view;
  const char* key_field;
  std::vector<std::int32_t> finder_fields;
  Special special = Special::kNone;
};
// The twelve lists.
const std::vector<SetupList>& SetupLists();
// The list of a report name (without regard to case), or null.
const SetupList* FindSetupList(std::string_view report);

// What the screen takes from a print key, its defaults applied.
struct SetupListKey {
  std::string report;           // "qmbsum" with its flag cut off
  bool summary_inactive = false;  // "qmbsum1": inactive banks too
  std::string selection_field;  // "{TABLE.FIELD}", or empty
  std::string caption;          // field 4, else message 11135
  std::string title;            // field 5, else message 11135
  double width = 2000;          // of each range box
  bool range = false;
  const SetupList* list = nullptr;  // null for a name outside the lists
};
// Splits a print key at ";" (missing fields empty; a width that is no
// number keeps its default). `options_title` is message 11135, given to
// empty captions. An empty report name prints "qmopts" with no view; a
// range field that is not one "{TABLE.FIELD}" is taken as none; with the
// range on, none becomes "{QMBANK.BANKCODE}".
SetupListKey ParseSetupListKey(std::string_view key, std::string_view options_title);

class SetupListPrintScreen final : public ReportScreen {
 public:
  SetupListPrintScreen(const framework::ScreenRow& row, host::ui::Desktop& desktop,
                       const host::services::LanguageLibraries& libraries);

  const SetupListKey& key() const { return key_; }
  host::ui::DataSource& list_source() const { return *list_source_; }

 protected:
  void OpenDataSources() override;
  bool CheckUISecurity() override;
  void ScreenStartUp() override;
  void LocalizeUIControls() override;
  void InitLayoutTable() override;
  void DoPrint() override;
  void CloseDataSources() override;

 private:
  SetupListKey ReadKey();
  void BindList();
  void ShowRange();
  void HideRange();
  std::string Selection();
  void FinderButton(int index, host::ui::Event& e);

  host::ui::DataSource* list_source_ = nullptr;
  SetupListKey key_;
};

}  // namespace screens::reports
