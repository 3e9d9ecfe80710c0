// What follows the current line on the screen (its commands, the GL
// amount column, the tax totals, controls and columns) and the
// notifications of the entry's other sources: the applied documents, the
// optional fields and the required optional fields' check.
#include <string>

#include "QMOFD/layout.h"
#include "batch_entry_screen.h"
#include "batch_layouts.h"
#include "form_steps.h"
#include "host/ui/field_edit.h"
#include "host/ui/grid.h"
#include "host/ui/names.h"

namespace screens::batch_entry {

namespace QMOFD = qm::setup::QMOFD;

namespace ui = host::ui;
using framework::kSaveButton;
using ui::Value;

// ---- What follows the line

void BatchEntryScreen::SetLineCommands(std::int32_t record) {
  // On entry types 1 and 2, record 1 is treated apart: its job switch is locked, Tax depends on
  // BankCashAccount and Allocate is offered. On record 2 the job switch is editable, Tax is on and
  // Allocate is off.
  ui::ViewGrid& grid = lines_grid();
  const bool payee_entry = gb_.EntryType == 1 || gb_.EntryType == 2;
  if (main().applications().pm && grid.ColumnOf(QM_FIELD(QMBTDT, SWJOB)) != 0) {
    grid.Column(QM_FIELD(QMBTDT, SWJOB)).editable = !(record == 1 && payee_entry);
  }
  if (!payee_entry) return;
  if (Shown("APP_Tax_Button")) Enable("APP_Tax_Button", record == 1 ? gb_.BankCashAccount : true);
  const std::string code = host::core::TrimmedBlanksBothEnds(HeaderValue(QM_FIELD(QMBTHD, MISCCODE)).Text());
  std::string name;
  try {
    name = ds("dsQMBTMS").FieldValue(QM_FIELD(QMBTMS, NAME)).Text();
  } catch (...) {
    errors().Clear();
  }
  // Without a code, or with the name that marks one not found, there is nobody to allocate to, so
  // the button keeps its state.
  if (code.empty() || name == gb_.NotFoundName) return;
  // On a batch that can be edited, a printed cheque leaves the button as SetEntryEditable set it,
  // whichever line is current.
  if (!gb_.EntryChequePrinted || gb_.BatchViewOnly) Enable("APP_Allocate_Button", record == 1);
}

void BatchEntryScreen::UpdateGLAmountColumn() {
  try {
    ui::GridColumn& column = lines_grid().Column(QM_FIELD(QMBTDT, GLAMOUNT));
    // The column appears only when the two currencies differ: "EUR" against "USD" shows it, "USD"
    // against "USD" hides it. Blanks are trimmed so that padding does not count as a difference.
    column.visible = host::core::TrimmedBlanksBothEnds(HeaderValue(QM_FIELD(QMBTHD, BT2GLCURSR)).Text()) !=
                     host::core::TrimmedBlanksBothEnds(HeaderValue(QM_FIELD(QMBTHD, BT2GLCURHM)).Text());
    column.editable = gb_.EntryType == 0;
  } catch (...) {
    errors().Clear();
  }
}

void BatchEntryScreen::RefreshTaxTotals() {
  if (!gb_.TaxColumnsShown) return;
  ui::DataSource& d = ds("dsQMBTDT");
  // The line is written first; the grid row and the two totals are read afterwards, so they show
  // the figures as they stand after the update.
  if (d.Exists()) d.Update();
  if (const int row = lines_grid().current_row(); row > 0) lines_grid().ReadRow(row);
  for (const char* name : {"fecQMBTHD_TOTTAX", "fecQMBTHD_TOTAMOUNT"}) {
    static_cast<ui::FieldEditControl&>(control().Item(name)).RecordShown();
  }
  if (!UIEnabled("APP_Tax_Button")) Enable("APP_Tax_Button", true);
}

void BatchEntryScreen::CalculateLineTax() {
  ui::DataSource& d = ds("dsQMBTDT");
  // Process takes no argument and finds its command in this field, so the command is put first and
  // set back to 0 once it has run.
  d.Put(QM_FIELD(QMBTDT, PROCESSCMD), Value(4), false);
  d.Process();
  d.Put(QM_FIELD(QMBTDT, PROCESSCMD), Value(0), false);
  RefreshTaxTotals();
}

void BatchEntryScreen::SetupTaxControls() {
  const bool tax = BatchValue(QM_FIELD(QMBCTL, SWTAXTRACK)).Int() != 0;
  // Both flags are set before anything else, because SetupTaxColumns below reads TaxColumnsShown
  // and ResetEntryState later reads BankTracksTax.
  gb_.BankTracksTax = gb_.TaxColumnsShown = tax;
  if (!gb_.BatchViewOnly || ds("dsQMBTHD").Exists()) {
    SetShown("fecQMBTHD_TAXGROUP", tax);
    SetShown("fecQMBTHD_CLASSTYPE", tax);
    SetShown("APP_Tax_Button", tax);
    bool allocation = false;
    try {
      allocation = ds("dsQMBTDT").FieldValue(QM_FIELD(QMBTDT, SWALLOCATE)).Int() != 0;
    } catch (...) {
      errors().Clear();
    }
    // An allocated line closes the button unless BankCashAccount is set. If the line could not be
    // read, allocation is still false and the button is enabled.
    Enable("APP_Tax_Button", !allocation || gb_.BankCashAccount);
  }
  SetAmountColumnsHidden(false);
  SetupTaxColumns();
  if (gb_.TaxLabel.empty()) gb_.TaxLabel = messages().GetMsg(20435);
  try {
    control().Item("lblTaxTotal").Set(ui::props::kCaption, messages().GetMsg(20461, gb_.TaxLabel));
  } catch (...) {
    errors().Clear();
  }
  SetShown("lblTaxTotal", tax);
  SetShown("fecQMBTHD_TOTTAX", tax);
  ArrangeRightColumn();
}

void BatchEntryScreen::SetupTaxColumns() {
  ui::ViewGrid& grid = lines_grid();
  // With a blank TAXAUTH2 the single tax's four columns are shown; with a second authority only
  // the TOTTAX column is. When tax is not tracked, both sets are hidden.
  const bool one = gb_.TaxColumnsShown &&
                   host::core::TrimmedBlanksBothEnds(HeaderValue(QM_FIELD(QMBTHD, TAXAUTH2)).Text()).empty();
  for (const char* field : {QM_FIELD(QMBTDT, TAXCLASS1), QM_FIELD(QMBTDT, SWTAXINCL1),
                            QM_FIELD(QMBTDT, SWMANLTX), QM_FIELD(QMBTDT, AMTTAX1)}) {
    grid.Column(field).visible = one;
  }
  grid.Column(QM_FIELD(QMBTDT, TOTTAX)).visible = gb_.TaxColumnsShown && !one;
}

// ---- The other entry sources

void BatchEntryScreen::ListenToEntrySources() {
  auto reason_of = [](const ui::Event& e) { return e.args.empty() ? -1 : e.args[0].Int(); };
  ds("dsQMBTHDO").On(ui::events::kOnRecordChanged, [this, reason_of](ui::Event& e) {
    const std::int32_t reason = reason_of(e);
    if (reason == ui::kReasonDelete || reason == ui::kReasonField) MarkEntryChanged();
  });
  ds("dsQMBTDTO").On(ui::events::kOnRecordChanged, [this, reason_of](ui::Event& e) {
    const std::int32_t reason = reason_of(e);
    if (reason == ui::kReasonInsert || reason == ui::kReasonDelete) {
      // The line's own row is read again after an optional field is added or removed, so the grid
      // shows the line as it now stands. Row 0 means there is no current row to read.
      const int row = lines_grid().current_row();
      if (row > 0 && ds("dsQMBTDT").Exists()) {
        try {
          lines_grid().ReadRow(row);
        } catch (...) {
          errors().Clear();
        }
      }
    }
    if (reason == ui::kReasonDelete || reason == ui::kReasonField) MarkEntryChanged();
  });
  for (const auto& [name, location] :
       {std::pair<const char*, std::int32_t>{"dsQMBTHDO", 0}, {"dsQMBTDTO", 1}}) {
    // The handler runs long after this loop has ended, so it captures copies of the pointer and
    // the location. The data source must live as long as the handler does.
    ui::DataSource* values = &ds(name);
    const std::int32_t where = location;
    values->On(ui::events::kOnRecordChanging, [this, values, where, reason_of](ui::Event& e) {
      // The size is tested before args[1] is written below; that argument carries the refusal of
      // the delete back to the source.
      if (reason_of(e) != ui::kReasonDelete || e.args.size() < 2) return;
      if (RequiredOptionalField(*values, where)) e.args[1] = 1;
    });
  }
  // A document's change on an open A/P or A/R document enables Save, never
  // on a batch that may only be looked at (whichever ledger).
  for (const char* name : {"dsAPOBS", "dsAROBS"}) {
    ds(name).On(ui::events::kOnRecordChanged, [this, reason_of](ui::Event& e) {
      // RequeryDetails raises HoldOpenDocEvents and UpdateEntry raises Saving, so document changes
      // caused by a requery or a save do not turn Save on again.
      if (gb_.HoldOpenDocEvents || gb_.Saving || !ApplyFormLoaded) return;
      if (reason_of(e) != ui::kReasonField) return;
      if (ArgText(e, 1) == QM_FIELD(QMALLOC, DISCOUNT)) messages().ShowErrors();
      if (!gb_.BatchViewOnly && !gb_.BatchReadyToPost) Enable(kSaveButton, true);
    });
  }
}

bool BatchEntryScreen::RequiredOptionalField(ui::DataSource& values, std::int32_t location) {
  ui::DataSource* setup = gb_.OptFieldSetupDS;
  if (setup == nullptr || !setup->active()) return false;
  // The setup row is looked up by location and field name, 0 for the header's fields and 1 for a
  // line's. A lookup that fails or finds no row answers false, and the delete goes ahead.
  try {
    const std::string field =
        values.FieldValue(location == 0 ? QM_FIELD(QMBTHDO, OPTFIELD) : QM_FIELD(QMBTDTO, OPTFIELD))
            .Text();
    setup->Init();
    setup->Put(QM_FIELD(QMOFD, LOCATION), Value(location), false);
    setup->Put(QM_FIELD(QMOFD, OPTFIELD), Value(field), false);
    if (!setup->Read() || setup->FieldValue(QM_FIELD(QMOFD, SWREQUIRED)).Int() == 0) return false;
    messages().ShowErrorMsg("Optional Field " + host::core::TrimmedBlanksBothEnds(field) +
                            " is required as defined in Q/M Optional Fields.");
    values.Read();
    return true;
  } catch (...) {
    errors().Clear();
    return false;
  }
}

}  // namespace screens::batch_entry
