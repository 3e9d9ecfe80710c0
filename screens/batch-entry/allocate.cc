// The Allocate button of a vendor or customer entry: the current line
// prepared for the Apply Amounts form (its refund and zero-entry switches),
// the document source of the entry's ledger attached to the batch views,
// the form shown modally and the line walk's filter put back afterwards.
#include <string>

#include "apply_form.h"
#include "batch_entry_screen.h"
#include "batch_layouts.h"
#include "host/ui/grid.h"
#include "host/ui/names.h"

namespace screens::batch_entry {

namespace ui = host::ui;
using ui::Value;

void BatchEntryScreen::AllocateDetail() {
  // A second click while the form is prepared (or open) does nothing.
  if (allocate_running_) return;
  ui::ViewGrid& grid = lines_grid();
  try {
    // A line being typed is kept first, as when the user leaves its row.
    if (grid.new_row() != 0) grid.SaveNewRow();
  } catch (...) {
    errors().Clear();
  }
  if (grid.Empty()) {
    messages().ShowInfoMsg(messages().GetMsg(20476));
    return;
  }
  if (gb_.EntryType != 1 && gb_.EntryType != 2) return;
  allocate_running_ = true;
  gb_.ZeroEntry = false;
  ui::DataSource& search = ds("dsQMBTDT_Search");
  const std::string filter = search.Get(ui::props::kBrowseFilter).Text();
  try {
    ui::DataSource& detail = ds("dsQMBTDT");
    const bool debit = NonZeroAmount(detail.FieldValue(QM_FIELD(QMBTDT, DEBITAMT)).Text());
    const bool credit = NonZeroAmount(detail.FieldValue(QM_FIELD(QMBTDT, CREDITAMT)).Text());
    gb_.RefundEntry = credit && gb_.EntryType == 2;
    if (gb_.EntryType == 2) {
      if (!gb_.RefundEntry) gb_.ZeroEntry = !debit;
    } else if (debit) {
      messages().ShowInfoMsg(messages().GetMsg(20480));
      allocate_running_ = false;
      return;
    } else {
      gb_.ZeroEntry = !credit;
    }
    detail.Put(QM_FIELD(QMBTDT, SWREFUND), Value(gb_.RefundEntry ? 1 : 0), false);
    detail.Put(QM_FIELD(QMBTDT, SWZEROENT), Value(gb_.ZeroEntry ? 1 : 0), false);
    detail.Put(QM_FIELD(QMBTDT, SWAUTALLOC), Value(0), false);
    detail.Put(QM_FIELD(QMBTDT, SWINCLDISC), Value(gb_.BankIncludeDiscount ? 1 : 0), false);
    if (detail.FieldValue(QM_FIELD(QMBTDT, ALLOCMODE)).Int() == kAppliesDocument &&
        gb_.EntryMode != kNewEntry) {
      if (const std::string d =
              host::core::TrimmedBlanksBothEnds(detail.FieldValue(QM_FIELD(QMBTDT, RCPTDESC)).Text());
          !d.empty())
        gb_.ApplyDocNumber = d;
      if (const std::string t =
              host::core::TrimmedBlanksBothEnds(detail.FieldValue(QM_FIELD(QMBTDT, ACCTTAXUF)).Text());
          !t.empty())
        gb_.ApplyTaxAccount = t;
    }
    ui::DataSource& documents = ds(gb_.EntryType == 2 ? "dsAROBS" : "dsAPOBS");
    gb_.OpenDocDS = &documents;
    for (std::int32_t i = 1, n = documents.Fields().Count(); i <= n; ++i) {
      documents.Fields().Item(Value(i)).notify = true;
    }
    ShareBatchViewHandles(documents);
    documents.Put(QM_FIELD(QMALLOC, TOTAPAMT), Value(0), false);
    documents.Put(QM_FIELD(QMALLOC, TOTAPDISC), Value(0), false);
    ApplyAmountsForm form(*this);
    apply_form_ = &form;
    form.Show();
  } catch (...) {
    errors().Clear();
  }
  apply_form_ = nullptr;
  try {
    search.FilterSelect(filter, true, search.Get(ui::props::kOrder).Int(), 0);
  } catch (...) {
    errors().Clear();
  }
  messages().ShowErrors();
  allocate_running_ = false;
}

void BatchEntryScreen::HideGridAmountColumns(bool hidden) {
  // Only the columns shown are hidden, and only those come back: a column
  // the screen hides by its own rules (Quantity, the tax columns) stays so.
  ui::ViewGrid& grid = lines_grid();
  grid.Set(ui::props::kRedraw, false);
  if (hidden) {
    for (const char* field :
         {QM_FIELD(QMBTDT, DEBITAMT), QM_FIELD(QMBTDT, CREDITAMT), QM_FIELD(QMBTDT, QUANTITY),
          QM_FIELD(QMBTDT, TOTTAX), QM_FIELD(QMBTDT, TCAMTINCTX)}) {
      try {
        ui::GridColumn& c = grid.Column(field);
        if (!c.visible) continue;
        c.visible = false;
        apply_hidden_columns_.push_back(field);
      } catch (...) {
        errors().Clear();
      }
    }
  } else {
    for (const std::string& field : apply_hidden_columns_) {
      try {
        grid.Column(field).visible = true;
      } catch (...) {
        errors().Clear();
      }
    }
    apply_hidden_columns_.clear();
  }
  grid.Set(ui::props::kRedraw, true);
}

}  // namespace screens::batch_entry
