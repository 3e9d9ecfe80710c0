// What the user sees first: the layout table, the initial states of the
// controls and the launch key that decides on which batch and entry the
// screen opens.
#include "QMOPTIO/layout.h"
#include "batch_entry_screen.h"
#include "batch_layouts.h"
#include "host/db/filter.h"
#include "host/ui/field_edit.h"
#include "host/ui/grid.h"
#include "host/ui/layout.h"
#include "host/ui/names.h"

namespace screens::batch_entry {

namespace QMOPTIO = qm::setup::QMOPTIO;

namespace ui = host::ui;
using ui::Value;

namespace {

// The anchors of the layout table: buttons keep their size and follow the
// bottom edge; the grid follows right and bottom.
constexpr std::int32_t kBottomButton = ui::kLayoutKeepHeight | ui::kLayoutBottomFollows;
// For controls in the lower right corner: they keep width and height and move with both edges.
constexpr std::int32_t kCorner = ui::kLayoutKeepWidth | ui::kLayoutRightFollows | kBottomButton;
// The names must match the controls on the form, since InitLayoutTable looks each one up. The grid
// avlcQMBTDT is the one entry without a keep flag, so it stretches where the others move.
constexpr std::pair<const char*, std::int32_t> kLayoutTable[] = {
    {"APP_Close_Button", kCorner},
    {"APP_Save_Button", kBottomButton},
    {"APP_Delete_Button", kBottomButton},
    {"APP_Print_Button", kBottomButton},
    {"APP_Allocate_Button", kBottomButton},
    {"APP_Tax_Button", kBottomButton},
    {"APP_Jobs_Button", kBottomButton},
    {"APP_Optional_Button", kBottomButton},
    {"APP_Post_Button", kBottomButton},
    {"avlcQMBTDT", ui::kLayoutRightFollows | ui::kLayoutBottomFollows},
    {"frameBalances", ui::kLayoutKeepWidth | ui::kLayoutRightFollows},
    {"frameEntryTotals", ui::kLayoutRightFollows | kBottomButton},
    {"lblPostStatus", kCorner},
    {"panelBtchS", ui::kLayoutKeepWidth | ui::kLayoutRightFollows},
};

}  // namespace

// Runs only while the layout is not ready, so that the controls are not anchored a second time.
void BatchEntryScreen::InitLayoutTable() {
  if (layout_ready()) return;
  for (const auto& [name, flags] : kLayoutTable) AnchorControl(control().Item(name), flags);
}

void BatchEntryScreen::InitControlStates() {
  ScreenShell::InitControlStates();  // Print Setup off in a remote session
  // Hidden at the start, since whether they apply depends on data that is not loaded yet.
  for (const char* c : {"fecQMBTHD_SWCASH", "fecQMBTHD_SWEFT", "lblPostStatus",
                        "fecQMBTHD_BT2GLRATE", "fecQMBTHD_BT2GLRATE_EX", "fecQMBTHD_BK2GLRATE",
                        "fecQMBTHD_BK2GLRATE_EX", "fecQMBTHD_CUSTCHQNO", "lblTaxTotal",
                        "fecQMBTHD_TOTTAX", "frameBankCurrency", "APP_Tax_Button"}) {
    SetShown(c, false);
  }
  for (const char* c : {"fecQMBTHD_TAXGROUP", "fecQMBTHD_CLASSTYPE"}) {
    Enable(c, false);
    SetShown(c, false);
  }
  for (const char* c : {"fecQMBTHD_ZQMTCHSEQ", "fecQMBTHD_ZQCATEGORY", "fecQMBTHD_ZQTRNSCODE",
                        "fecTransDrillDown"}) {
    SetShown(c, false);
  }
  // Import and Export are switched off here with the rest and get their final state from the
  // rights below, so this loop has to come first.
  for (const char* c : {"mnuFile_Export", "popmnuFile_Export", "mnuFile_Import",
                        "popmnuFile_Import", "fecQMBTHD_BT2GLCURSR", "fecQMBTHD_BT2GLRTTYP",
                        "fecQMBTHD_BT2GLRATE", "fecQMBTHD_BT2GLRATE_EX",
                        framework::kSaveButton, "APP_Post_Button"}) {
    Enable(c, false);
  }
  // Import and Export follow the user's rights.
  Enable("mnuFile_Import", gb_.ImportAllowed);
  Enable("popmnuFile_Import", gb_.ImportAllowed);
  Enable("mnuFile_Export", gb_.ExportAllowed);
  Enable("popmnuFile_Export", gb_.ExportAllowed);
}

// Brings the screen from its locked starting state to the batch and entry the key asks for. The
// key's flags are set first, then settings are loaded, the batch is opened and the entry read and
// shown; captions and button limits follow. Most steps run in a TryStep of their own.
void BatchEntryScreen::ApplyLaunchKey() {
  // Line events stay suspended until the entry is shown and the buttons are set, so that filling
  // the screen is not taken for the user's work.
  SuspendLineEvents();
  TryStep([&] { SetBatchCommands(false); });
  TryStep([&] { ArrangeBankCurrencyFrame(); });
  TryStep([&] { SetEntryEditable(false); });
  for (const char* b : {framework::kSaveButton, "APP_Delete_Button", "APP_Print_Button",
                        "APP_Tax_Button", "APP_Jobs_Button", "APP_Optional_Button"}) {
    Enable(b, false);
  }
  SetShown("APP_Post_Button", HasSecurity("QMPSTBL"));
  // Can only hide the button: with the pm application present its visibility is left as it was.
  if (!main().applications().pm) SetShown("APP_Jobs_Button", false);
  TryStep([&] {
    // The batch finder lists active batches only. The restriction is the
    // finder's: a filter on the batch's data source would hide a posted
    // (inactive) batch from its own read.
    ui::Finder& batches =
        static_cast<ui::FieldEditControl&>(control().Item("fecQMBCTL_BATCHID")).finder();
    batches.Filter = ActiveBatchesFilter();
    batches.Order = 2;
  });

  key_ = ParseLaunchKey(ObjectKey);
  // One kind can set several flags. A kSageDrill key sets OpenedForEntry, OpenedFromDrillDown and
  // OpenedFromSageDrill; a kMatching key sets OpenedForEntry and OpenedFromMatching but is no
  // drill-down. A kNewBatch key counts as opened for a batch too.
  gb_.OpenedForBatch = key_.kind == LaunchKind::kBatch || key_.kind == LaunchKind::kNewBatch;
  gb_.NewEntryOnOpen = key_.kind == LaunchKind::kNewBatch;
  gb_.OpenedForEntry = ForEntry(key_.kind);
  gb_.OpenedFromDrillDown = key_.kind == LaunchKind::kBankZq || key_.kind == LaunchKind::kSageDrill;
  gb_.OpenedFromSageDrill = key_.kind == LaunchKind::kSageDrill;
  gb_.OpenedFromMatching = key_.kind == LaunchKind::kMatching;
  TryStep([&] { LoadSettings(); });
  // Puts the placeholder number in the batch field without opening a batch. A kNothing key gets
  // neither this nor the opening below.
  if (key_.kind == LaunchKind::kNoBatchKey) {
    TryStep([&] { ds("dsQMBCTL").Put(QM_FIELD(QMBCTL, BATCHID), Value(kNoBatch), false); });
    gb_.CurrentBatchID = kNoBatch;
  }
  if (gb_.OpenedForBatch || gb_.OpenedForEntry) {
    gb_.CurrentBatchID = key_.batch;
    TryStep([&] { ds("dsQMBCTL").Put(QM_FIELD(QMBCTL, BATCHID), Value(key_.batch), false); });
    TryStep([&] { OpenBatchOnScreen(); });
    // Repeated after the batch is opened, so that Save starts disabled whatever the opening did to
    // it.
    Enable(framework::kSaveButton, false);
    if (gb_.OpenedForEntry) {
      TryStep([&] {
        ui::DataSource& header = ds("dsQMBTHD");
        // The entry number is set before the read because it selects the record. For a batch key
        // this is skipped and ShowEntry works with the header as the opening left it.
        header.Put(QM_FIELD(QMBTHD, ENTRYNO), Value(key_.entry), false);
        header.Read();
      });
    }
    gb_.CurrentEntryNo.clear();
    TryStep([&] { ShowEntry(); });
  }
  // Messages collected while opening are dropped, so the user does not start with them.
  messages().ClearErrors();
  if (gb_.NewEntryOnOpen) {
    control().Item(framework::kSaveButton).Set(ui::props::kCaption, gb_.AddCaption);
    gb_.EntryMode = kNewEntry;
  } else {
    control().Item(framework::kSaveButton).Set(ui::props::kCaption, gb_.SaveCaption);
    gb_.EntryMode = kSavedEntry;
  }
  // From matching, both numbers are fixed and cannot be changed. From a drill-down the fields stay
  // as they are and just lose their New buttons.
  if (gb_.OpenedFromMatching) {
    Enable("fecQMBCTL_BATCHID", false);
    Enable("fecQMBTHD_ENTRYNO", false);
  } else if (gb_.OpenedFromDrillDown) {
    SetButton("fecQMBCTL_BATCHID", ui::kButtonNew, false);
    SetButton("fecQMBTHD_ENTRYNO", ui::kButtonNew, false);
  }
  if (gb_.OpenedForEntry) {
    SetButton("fecQMBTHD_MISCCODE", ui::kButtonNew, false);
    SetButton("fecQMBTHD_DISTCODE", ui::kButtonNew, false);
  }
  TryStep([&] { SetTotalsCurrency(); });
  TryStep([&] {
    // Only the setting 3 makes the reference required.
    reference_required_ = ds("dsQMOPTIO").FieldValue(QM_FIELD(QMOPTIO, SWCHKDUP)).Int() == 3;
  });
  ResumeLineEvents();
  TryStep([&] { ResetDataSourceFields(true); });
  // Waits until line events are running again and the fields are reset, and applies only to a key
  // for a new entry.
  if (gb_.NewEntryOnOpen) TryStep([&] { ExpandBatchOnNew(); });
  // Set last, after all the puts and reads of the opening.
  batch_events_ = true;
}

}  // namespace screens::batch_entry
