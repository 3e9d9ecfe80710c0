// The entry shown and what follows it on the screen: the least the batch
// read needs (the first or a new entry, editable or not), the totals'
// currency and the parts laid out by the batch's bank.
#include "batch_entry_screen.h"
#include "host/ui/grid.h"
#include "host/ui/names.h"

namespace screens::batch_entry {

namespace ui = host::ui;
using ui::Value;

namespace {

// The entry's header controls that editing an entry enables.
constexpr const char* kEntryControls[] = {
    "fecQMBTHD_DATE",       "fecQMBTHD_ENTRYTYPE", "fecQMBTHD_REFERENCE", "fecQMBTHD_MISCCODE",
    "fecQMBTHD_TEXTDESC",   "fecQMBTHD_DISTCODE",  "fecQMBTHD_BT2GLCURSR", "fecQMBTHD_BT2GLRTTYP",
    "fecQMBTHD_BT2GLRATE",  "fecQMBTHD_BK2GLRATE", "fecQMBTHD_TAXGROUP"};

}  // namespace

void BatchEntryScreen::NewEntry() {
  try {
    ui::DataSource& header = ds("dsQMBTHD");
    header.Init();
    gb_.EntryMode = kNewEntry;
    gb_.CurrentEntryNo.clear();
    Enable("fecQMBTHD_ENTRYTYPE", true);
  } catch (...) {
    errors().Clear();
  }
}

void BatchEntryScreen::ShowEntry() {
  ui::DataSource& header = ds("dsQMBTHD");
  if (!header.active()) return;
  gb_.CurrentEntryNo = HeaderValue("ENTRYNO").Text();
  gb_.EntryType = static_cast<std::int16_t>(HeaderValue("ENTRYTYPE").Int());
  gb_.EntryChequePrinted = HeaderValue("SWCHQPRN").Int() != 0;
  if (header.Exists()) {
    gb_.EntryMode = kSavedEntry;
    gb_.PayeeChangeAllowed = true;
  }
  SetTotalsCurrency();
  ArrangeRateControls();
  try {
    // The lines of the entry shown.
    static_cast<ui::ViewGrid&>(control().Item("avlcQMBTDT")).Refresh();
  } catch (...) {
    errors().Clear();
  }
}

void BatchEntryScreen::SetEntryEditable(bool editable) {
  for (const char* c : kEntryControls) Enable(c, editable);
}

void BatchEntryScreen::SetBatchControlsEditable(bool editable) {
  Enable("fecQMBCTL_BANKCODE", editable && !gb_.BatchViewOnly && !gb_.BatchReadyToPost);
}

void BatchEntryScreen::DisableEditButtons() {
  for (const char* b : {framework::kSaveButton, "APP_Delete_Button", "APP_Print_Button",
                        "APP_Allocate_Button", "APP_Jobs_Button"}) {
    Enable(b, false);
  }
}

void BatchEntryScreen::SetTotalsCurrency() {
  gb_.TotalsCurrency = HeaderValue("BT2GLCURSR").Text();
}

void BatchEntryScreen::SetAmountColumnsHidden(bool hidden) {
  auto& grid = static_cast<ui::ViewGrid&>(control().Item("avlcQMBTDT"));
  for (const char* field : {"DEBITAMT", "CREDITAMT"}) {
    if (grid.ColumnOf(field) != 0) grid.Column(field).visible = !hidden;
  }
  if (grid.ColumnOf("QUANTITY") != 0) {
    grid.Column("QUANTITY").visible = !hidden && HeaderValue("SWGLQTY").Int() != 0;
  }
  for (const char* field : {"TOTTAX", "TCAMTINCTX"}) {
    if (grid.ColumnOf(field) != 0) grid.Column(field).visible = !hidden && gb_.TaxColumnsShown;
  }
}

void BatchEntryScreen::ShowJobsColumn() {
  const bool jobs = main().applications().pm;
  auto& grid = static_cast<ui::ViewGrid&>(control().Item("avlcQMBTDT"));
  if (grid.ColumnOf("SWJOB") != 0) grid.Column("SWJOB").visible = jobs;
  SetShown("APP_Jobs_Button", jobs);
}

void BatchEntryScreen::ArrangeBankCurrencyFrame() {
  const bool multicurrency = gb_.MulticurrencyBank;
  SetShown("frameBankCurrency", multicurrency);
  SetShown("fecQMBTHD_BT2GLCURSR", multicurrency);
  SetShown("fecQMBTHD_BT2GLRTTYP", multicurrency);
}

void BatchEntryScreen::PrepareBatchDisplay() {
  SetShown("lblPostStatus", false);
  gb_.SingleReference = BatchValue("SINGLEREF").Int() == 1;
  gb_.PrintDeposit = BatchValue("SWPRINTDEP").Int() != 0;
  SetShown("fecQMBTHD_ENTRYTYPE", main().applications().ar || main().applications().ap);
}

}  // namespace screens::batch_entry
