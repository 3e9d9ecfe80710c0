// What the statement matching setup screens share: the three data sources
// on the format catalogue (formats QM0049, their record types QM0062, the
// bank transaction codes QM0050), the catalogue's reload with its first-run
// notice, format numbers read from text, the catalogue's reports and the
// import and export of its views.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "QMZQBK/layout.h"
#include "screens/framework/field_names.h"
#include "host/services/language_libraries.h"
#include "host/ui/data_source.h"
#include "host/ui/desktop.h"
#include "screens/framework/shell.h"

namespace screens::matching {

namespace QMZQBK = qm::matching::QMZQBK;

// The data sources a screen keeps on the catalogue, made on its form.
struct CatalogueSources {
  host::ui::DataSource* formats = nullptr;  // dsQMZQBK, QM0049
  host::ui::DataSource* details = nullptr;  // dsQMZQBKDT, QM0062
  host::ui::DataSource* codes = nullptr;    // dsQMZQTC, QM0050

  // Makes the three data sources (inactive) on `form`.
  static CatalogueSources Make(host::ui::Form& form);
  // Formats and record types, each handed the other's view.
  void Compose() const;
};

// The rights of a catalogue screen's File > Import and File > Export.
struct TransferRights {
  bool import = false, export_ = false;
};
// What the three screens share of the shell: the catalogue's data sources
// opened on the screen's session (composed), closed, the shared unload,
// the screen library's texts and the start-up's common part.
class CatalogueScreen : public framework::ScreenShell {
 public:
  host::ui::DataSource& formats() const { return *sources_.formats; }
  host::ui::DataSource& details() const { return *sources_.details; }
  host::ui::DataSource& codes() const { return *sources_.codes; }

 protected:
  // `window_name`: the name the session knows the screen's window by.
  CatalogueScreen(const framework::ScreenRow& row, host::ui::Desktop& desktop,
                  const host::services::LanguageLibraries& libraries, const char* window_name);
  void OpenDataSources() override;
  void CloseDataSources() override;
  void ReleaseUIGlobals() override;
  // The shared start-up; False (the screen closed) when it failed. Reads
  // the import and export rights.
  bool StartShared();
  // A text of the screen's library.
  std::string Text(std::int32_t number) const;
  // Work is pending while the Save button is usable (a screen without one
  // has none).
  bool SavePending() override;
  void SetSaveEnabled(bool enabled);
  // A control the layout keeps to the window's edges: its name and its
  // layout flags (host::ui::kLayout...).
  struct Anchor {
    const char* control;
    std::int32_t flags;
  };
  // Each screen's layout table.
  virtual std::vector<Anchor> Anchors() const = 0;
  void InitLayoutTable() override;

  CatalogueSources sources_;
  TransferRights rights_;

 private:
  const char* window_name_;
};

// Field names of the catalogue's views that the screens share.
inline constexpr const char* kBankNo = QM_FIELD(QMZQBK, BANKNO);
inline constexpr const char* kFormatName = QM_FIELD(QMZQBK, FMTNAME);
inline constexpr const char* kDisplayName = QM_FIELD(QMZQBK, DISPNAME);

// The object key that opens the import formats screen on one format:
// this prefix and the format's number.
inline constexpr char kFormatKeyPrefix[] = "P_ZQBKDT";

// Geometry the screens share, in twips.
inline constexpr double kMargin = 120, kRowHeight = 300;
inline constexpr double kButtonWidth = 1200, kButtonHeight = 360;

// The reason of a data source's event (-1 when it carries none).
inline std::int32_t EventReason(const host::ui::Event& e) {
  return e.args.empty() ? -1 : e.args[0].Int();
}

// Messages of the module library.
inline constexpr std::int32_t kFirstRunNotice = 39700;
inline constexpr std::int32_t kRightsRefused = 10123;

// A format number typed or given in a key: digits only, at most 16 bits
// signed; anything else answers nothing.
std::optional<std::int16_t> ParseFormatNumber(std::string_view text);

// The filter "BANKNO = n" on a format number (always a number).
std::string FormatFilter(std::int16_t number);

// A statement format as its finder lists it.
struct ListedFormat {
  std::int16_t number = 0;
  std::string name;
};
// The statement formats a finder lists for what was typed in the format
// box: every format for nothing; else those whose number is the typed
// number or whose name holds the text, in any case ("BANKNO = 1 OR ...";
// no format found: none).
std::string FormatFinderFilter(const std::vector<ListedFormat>& formats, std::string_view typed);

// Replaces the formats, record types and (when `codes`) the transaction
// codes by the built-in catalogue, in one transaction; the routine shows
// 24482 or 24483. With `first_run` the first-run notice is shown first.
// True when the catalogue was reloaded.
bool ReloadCatalogue(framework::ScreenShell& screen, const CatalogueSources& sources,
                     bool codes, bool first_run);

TransferRights ReadTransferRights(framework::ScreenShell& screen);

// File > Import or Export of `views` (root first; each row: roto ID, parent
// roto ID or empty, flags) between BeforeCtlClick and AfterCtlClick; the
// object checks the right again. Nothing when BeforeCtlClick cancels.
struct TransferView {
  const char* roto_id;
  const char* parent;
  std::int32_t flags;
};
void TransferRecords(framework::ScreenShell& screen, bool import,
                     const std::vector<TransferView>& views);

// What a print handed to its report, as the report took it.
struct CataloguePrint {
  std::string report, setup_id, range, selection;
  bool printed = false;
};

// Prints one of the catalogue's reports ("QMZQBK", "QMZQTC") under the
// print-setup ID: standard parameters, RANGEFROMTO = `range`, and the
// selection on the report's `field` ("{QMZQTC.BANKNO}") = `number` when a
// number is given. `printed` is False when the print did not complete (the
// session's errors shown) or was not wanted.
CataloguePrint PrintCatalogueReport(framework::ScreenShell& screen, const std::string& report,
                          const std::string& setup_id, const std::string& range,
                          const std::string& field, std::optional<std::int32_t> number);

}  // namespace screens::matching
