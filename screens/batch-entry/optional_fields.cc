// The Optional button and the optional-fields column: the entry's or the
// line's optional fields on the optional-field form; and the form that asks
// where a prepayment's PO number is chosen from.
#include "batch_entry_screen.h"
#include "batch_layouts.h"
#include "host/db/filter.h"
#include "screens/framework/filter_texts.h"
#include "host/ui/field_edit.h"
#include "host/ui/grid.h"
#include "host/ui/names.h"
#include "screens/framework/optional_fields_form.h"

namespace screens::batch_entry {

namespace ui = host::ui;
using framework::kSaveButton;
using ui::Value;

// Serves both the entry and a single line; the flag picks the data source, the location and the
// filter. The form is local and lives only for this call.
void BatchEntryScreen::ShowOptionalFields(bool line) {
  framework::OptionalFieldsRequest request;
  request.values = &ds(line ? "dsQMBTDTO" : "dsQMBTHDO");
  request.location = line ? 1 : 0;
  request.values_filter = EntryRowsFilter(BatchValue(QM_FIELD(QMBCTL, BATCHID)).Text(),
                                          HeaderValue(QM_FIELD(QMBTHD, ENTRYNO)).Text());
  if (line) {
    // The entry's filter alone would take in the optional fields of all its lines, so the current
    // line's number is added.
    request.values_filter +=
        " AND " + framework::TextCondition(
                      QM_FIELD(QMBTDTO, DETAILNO), "=",
                      ds("dsQMBTDT").FieldValue(QM_FIELD(QMBTDT, DETAILNO)).Text());
  }
  // Posted, locked by another user or Ready To Post: looked at only.
  request.read_only = gb_.BatchViewOnly || gb_.BatchReadyToPost || gb_.BatchLockNotHeld ||
                      BatchValue(QM_FIELD(QMBCTL, STATUS)).Int() == kPostedBatch;
  request.program = row().program_id;
  request.session = &UISession()->session();
  request.link = company_link()->handle();
  if (const auto t = template_resources()) request.close_caption = t->GetResString(1009);
  framework::OptionalFieldsForm form(desktop(), request);
  // Points into the local form, so it is valid only while the form exists. Errors from showing it
  // are caught, which makes sure the pointer is reset below.
  gb_.OptFieldSetupDS = &form.setup();
  try {
    form.Show(&control());
  } catch (...) {
    errors().Clear();
  }
  gb_.OptFieldSetupDS = nullptr;
}

// Stores the line if needed, shows its optional fields, then writes the line and reads its row
// again. OwnerScreen is set for that time and emptied on each way out after it was set.
void BatchEntryScreen::OptionalFieldsOfLine() {
  if (!user_mode()) return;
  gb_.OptionalFormNewLine = true;
  gb_.OwnerScreen = this;
  ui::DataSource& d = ds("dsQMBTDT");
  ui::ViewGrid& grid = lines_grid();
  try {
    if (!d.Exists()) {
      // The line is stored first: its optional fields hang off it.
      const bool inserted = grid.new_row() != 0 ? grid.SaveNewRow() : d.Insert();
      if (!inserted || d.LastReturnCode() != 0) {
        messages().ShowErrors();
        gb_.OwnerScreen = nullptr;
        return;
      }
    }
    ShowOptionalFields(true);
    // An enabled Save button is taken as the sign that the line may be written; otherwise it is
    // only looked at.
    if (UIEnabled(kSaveButton)) {
      d.Update();
      d.Read();
    }
    if (const int row = grid.current_row(); row > 0) grid.ReadRow(row);
  } catch (...) {
    errors().Clear();
    messages().ShowErrors();
  }
  gb_.OwnerScreen = nullptr;
}

// The counterpart for the whole entry: nothing has to be stored first, and no line is read again
// afterwards.
void BatchEntryScreen::OptionalButton() {
  if (!user_mode()) return;
  gb_.OptionalFormNewLine = false;
  gb_.OwnerScreen = this;
  try {
    ShowOptionalFields(false);
  } catch (...) {
    errors().Clear();
    messages().ShowErrors();
  }
  gb_.OwnerScreen = nullptr;
}

// ---- frmSelect

std::int32_t BatchEntryScreen::SelectPoSource() {
  ui::DataSource* sub = gb_.SubDetailDS;
  // Without a detail to ask about, the answer is the same 1 that Cancel gives.
  if (sub == nullptr) return 1;
  ui::Form& form = desktop().NewForm("frmSelect");
  const std::string caption = messages().GetMsg(26831);
  form.Set(ui::props::kCaption, caption);
  form.Move(0, 0, 4800, 1800);
  form.Add(ui::ControlKind::kLabel, "lblSelectFrom").Move(120, 120, 4500, 300);
  form.Item("lblSelectFrom").Set(ui::props::kCaption, caption);
  auto& from = form.Make<ui::FieldEditControl>("fecQMBTSD_SELECTFROM", ui::kNoIndex, nullptr);
  from.Move(120, 480, 4500, 300);
  // The choice is written to SELECTFROM through this binding, so OK only has to close the form and
  // the answer is read from the field afterwards.
  from.Bind(sub, QM_FIELD(QMBTSD, SELECTFROM));
  from.ShowButtons(false, false);
  auto& ok = form.Add(ui::ControlKind::kCommandButton, "APP_Ok_Button");
  ok.Move(2160, 1080, 1200, 360);
  ok.Set(ui::props::kCaption, messages().GetMsg(26832));
  ok.On(ui::events::kClick, [&form](ui::Event&) { form.Unload(); });
  auto& cancel = form.Add(ui::ControlKind::kCommandButton, "APP_Cancel_Button");
  cancel.Move(3480, 1080, 1200, 360);
  cancel.Set(ui::props::kCaption, messages().GetMsg(26833));
  cancel.On(ui::events::kClick, [this, sub, &form](ui::Event&) {
    // Cancelled: the PO number comes from the A/P documents.
    try {
      sub->Put(QM_FIELD(QMBTSD, SELECTFROM), Value(1), false);
    } catch (...) {
      errors().Clear();
    }
    form.Unload();
  });
  from.RecordShown();
  try {
    form.Show(true, &control());
  } catch (...) {
    errors().Clear();
  }
  // Stays 1 if the field cannot be read.
  std::int32_t answer = 1;
  try {
    answer = sub->FieldValue(QM_FIELD(QMBTSD, SELECTFROM)).Int();
  } catch (...) {
    errors().Clear();
  }
  // Destroyed only after Show has returned, because the click handlers hold a reference to the
  // form.
  desktop().DestroyForm(form);
  return answer;
}

}  // namespace screens::batch_entry
