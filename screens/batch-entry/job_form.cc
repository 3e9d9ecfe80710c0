// The job form frmJob: the screen's and the Apply Amounts form's Jobs
// buttons that open it, its heading and totals, the lines loaded, its size
// kept in the user's preferences and its layout. Its grid is in
// job_grid.cc, the work on the split (Go, Clear, closing) in job_split.cc.
#include "job_form.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "apply_form.h"
#include "batch_entry_screen.h"
#include "batch_layouts.h"
#include "screens/framework/filter_texts.h"
#include "form_steps.h"
#include "host/services/session.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "job_finders.h"

namespace screens::batch_entry {

namespace ui = host::ui;
using ui::Value;

namespace {

constexpr char kJobCaption[] = "Project and Job Costing Apply Details";
// With these values the grid starts at 4 * 345 + 200 = 1580, below four header rows, and the
// totals block is 3 * 345 + 60 = 1095 high.
constexpr double kJobMargin = 120, kJobRow = 345, kJobRowHeight = 300, kJobFieldWidth = 4200;
constexpr double kJobButtonWidth = 1140, kJobButtonHeight = 360, kJobGridTop = 4 * 345 + 200;
constexpr double kJobTotalsHeight = 3 * 345 + 60;

}  // namespace

void RestoreFormSize(BatchEntryScreen& screen, ui::Form& form, const char* height,
                     const char* width, double min_width, double min_height) {
  // Only plain digits reach std::stod: an empty text, "-50" or "80.5" is ignored and the form
  // keeps its present size. A stored "5000" against a minimum of 8670 gives 8670.
  auto numeric = [](const std::string& t) {
    return !t.empty() && t.find_first_not_of("0123456789") == std::string::npos;
  };
  Attempt([&] {
    std::string h, w;
    auto* s = screen.UISession();
    if (s->ReadUserPreference(kBatchEntryProgram, height, &h) == 0 && numeric(h))
      form.Set(ui::props::kHeight, std::max(std::stod(h), min_height));
    if (s->ReadUserPreference(kBatchEntryProgram, width, &w) == 0 && numeric(w))
      form.Set(ui::props::kWidth, std::max(std::stod(w), min_width));
  });
}

void SaveFormSize(BatchEntryScreen& screen, ui::Form& form, const char* height,
                  const char* width) {
  Attempt([&] {
    auto* s = screen.UISession();
    // The cast to long drops the fraction. std::to_string on the double itself would write
    // "8670.000000", which the digits-only test in RestoreFormSize refuses.
    s->WriteUserPreference(kBatchEntryProgram, height,
                           std::to_string(static_cast<long>(form.Height())));
    s->WriteUserPreference(kBatchEntryProgram, width,
                           std::to_string(static_cast<long>(form.Width())));
  });
}
// ---- The screen's Jobs button: the detail context

void BatchEntryScreen::JobsButton() {
  if (!main().applications().pm || gb_.JobDetailDS == nullptr) return;
  ui::DataSource& detail = ds("dsQMBTDT");
  // The first line of a vendor's or customer's entry is split on the
  // documents it applies (the Apply Amounts form's Jobs).
  try {
    if (gb_.EntryType != 0 && detail.FieldValue(QM_FIELD(QMBTDT, SWALLOCATE)).Int() != 0 &&
        lines_grid().current_row() == 1)
      return;
  } catch (...) {
    // When the line's allocation cannot be read, the errors are dropped and the form opens all the
    // same.
    errors().Clear();
  }
  gb_.OwnerScreen = this;
  bool changed = false;
  // Show is modal, so changed() is read after the user has closed the form but before the form is
  // destroyed at the end of this block.
  try {
    JobForm form(*this, nullptr);
    form.Show();
    changed = form.changed();
  } catch (const std::exception& e) {
    messages().ShowErrorMsg(messages().GetMsg(23999, e.what()));
  }
  // The job form works on the current detail line, so the grid row is read again to show what it
  // left there. This is skipped without a current row and on the blank and new rows.
  try {
    const int row = lines_grid().current_row();
    if (row > 0 && row != lines_grid().blank_row() && row != lines_grid().new_row())
      lines_grid().ReadRow(row);
  } catch (...) {
    errors().Clear();
  }
  if (changed) MarkEntryChanged();
  UpdateJobsButton();
}

// True also means there was nothing to post: no job costing, no job source or an inactive one.
// False comes only after the errors have been shown, so a caller can simply stop on it.
bool BatchEntryScreen::PostJobLines() {
  if (!main().applications().pm || gb_.JobDetailDS == nullptr || !gb_.JobDetailDS->active())
    return true;
  // The view holds them at two levels: the second is posted first.
  if (Write(*gb_.JobDetailDS, [](ui::DataSource& d) {
        if (d.RevisionUnposted(2)) d.RevisionPost(2);
        d.Post();
      }))
    return true;
  messages().ShowErrors();
  return false;
}

// ---- The Apply Amounts form's Jobs button: the document context

void ApplyAmountsForm::Jobs() {
  // Passing this form asks for the document context, and posted_ gives the applied document to use
  // for a posted batch. The refreshes after the try block run even when the form failed to open,
  // so the row, totals and adjustment state are brought up to date either way.
  if (!screen_.main().applications().pm) return;
  try {
    JobForm form(screen_, this, posted_);
    form.Show();
  } catch (const std::exception& e) {
    screen_.messages().ShowErrorMsg(screen_.messages().GetMsg(23999, e.what()));
  }
  RefreshRow(List().current_row());
  RefreshTotals();
  EnableAdjustments();
  if (!NoChanges() && mode_ != kPrepayment) gb_.HoldOpenDocEvents = false;
}

// ---- The form

JobForm::JobForm(BatchEntryScreen& screen, ApplyAmountsForm* apply,
                 ui::DataSource* posted_document)
    : screen_(screen),
      apply_(apply),
      gb_(screen.state()),
      header_(gb_.HeaderDS),
      detail_ds_(gb_.DetailDS),
      sub_(gb_.SubDetailDS),
      documents_(gb_.OpenDocDS),
      posted_document_(posted_document != nullptr ? posted_document : gb_.PostedSubDetailDS) {
  // Stays 0 unless the field is read, and 0 selects the detail context.
  std::int32_t allocate = 0;
  Attempt([&] { allocate = detail_ds_->FieldValue(QM_FIELD(QMBTDT, SWALLOCATE)).Int(); });
  // Without an Apply Amounts form the context is always the detail one; with it, the line's
  // allocation and the entry type still decide. Everything Build creates depends on detail_,
  // lines_ and mode_, so these are set before it runs.
  detail_ = apply_ == nullptr || IsDetailJobContext(allocate, gb_.EntryType);
  lines_ = detail_ ? gb_.JobDetailDS : &screen_.ds("dsQMBTPJSD");
  // A read-only batch takes the mode from the detail line even in the document context; only an
  // open batch takes it from the chosen row of the documents list.
  Attempt([&] {
    mode_ = detail_ || ReadOnly() ? detail_ds_->FieldValue(QM_FIELD(QMBTDT, ALLOCMODE)).Int()
                                  : documents_->FieldValue(QM_FIELD(QMALLOC, ALLOCMODE)).Int();
  });
  form_ = &screen_.desktop().NewForm("frmJob");
  Build();
}

// The lines' source belongs to the screen and outlives this form, so the listener has to be
// removed or it would stay registered after the form is gone. The posted source was made on the
// form and is closed before the form is destroyed.
JobForm::~JobForm() {
  if (listener_ != 0 && lines_ != nullptr) Attempt([&] { lines_->Unlisten(listener_); });
  Attempt([&] {
    if (posted_ != nullptr && posted_->active()) posted_->Set(ui::props::kActive, false);
  });
  if (form_ != nullptr) screen_.desktop().DestroyForm(*form_);
}

bool JobForm::ReadOnly() const {
  return gb_.BatchViewOnly || gb_.BatchRetrieved || gb_.BatchReadyToPost;
}

// A negative line shows its positive job amounts negated.
bool JobForm::Negated() const {
  // Tests the first character only: "-25.00" is negated, "25.00" and an empty text are not. The
  // document context never negates.
  return detail_ && FieldTextOf(detail_ds_, QM_FIELD(QMBTDT, DTLAMOUNT)).rfind('-', 0) == 0;
}

std::string JobForm::Res(std::int32_t number, const std::string& fallback) const {
  const auto s = screen_.screen_resources();
  const std::string text = s ? s->GetResString(number) : std::string();
  return text.empty() ? fallback : text;
}

// The cast relies on Build having made this control as a ViewGrid under the same name, so Grid()
// must not be called before that.
ui::ViewGrid& JobForm::Grid() { return static_cast<ui::ViewGrid&>(form_->Item("avlcQMBTPJSD")); }

void JobForm::Build() {
  // Stays set from here through the rest of the set-up and is cleared only at the end of FillGrid,
  // once the lines are loaded.
  LoadingBatchJob = true;
  form_->Move(0, 0, kJobMinWidth, kJobMinHeight);
  form_->Set(ui::props::kCaption, std::string(kJobCaption));
  form_->enter_as_tab = screen_.main().user().enter_moves_next;
  // A Ready To Post batch is read-only too, but it does not get this source: its split is still
  // read through lines_.
  if (!detail_ && (gb_.BatchViewOnly || gb_.BatchRetrieved)) {
    // A posted document's split, read by its own keys.
    posted_ = &form_->Make<ui::DataSource>("dsQMBTPJSD_POSTED", ui::kNoIndex, nullptr);
    posted_->Set(ui::props::kViewID, std::string(QMBTPJSD::kRotoId));
    posted_->Set(ui::props::kProgramName, std::string(kBatchEntryProgram));
    posted_->SetSession(&screen_.UISession()->session(), screen_.company_link()->handle());
    posted_->Set(ui::props::kActive, true);
  }
  BuildHeader();
  auto& grid =
      form_->Make<ui::ViewGrid>("avlcQMBTPJSD", ui::kNoIndex, nullptr, ui::ControlKind::kViewList);
  // The height of 3000 is provisional. The Resize call that ends Build places the grid, totals and
  // buttons, so it has to come after all of them exist.
  grid.Move(kJobMargin, kJobGridTop, kJobMinWidth - kJobMargin - 200, 3000);
  BuildTotals();
  auto& clear = form_->Add(ui::ControlKind::kCommandButton, "APP_Clear_Button");
  clear.Set(ui::props::kCaption, Res(1607, "&Clear"));
  clear.Set(ui::props::kEnabled, false);
  clear.On(ui::events::kClick, [this](ui::Event&) { Clear(); });
  auto& close = form_->Add(ui::ControlKind::kCommandButton, "APP_Close_Button");
  close.Set(ui::props::kCaption, Res(1026, "&Close"));
  // Closes by way of Unload, so the button passes through the same Closing check as the window's
  // close box.
  close.On(ui::events::kClick, [this](ui::Event&) { form_->Unload(ui::kUnloadCloseBox); });
  form_->On(ui::events::kQueryUnload, [this](ui::Event& e) { Closing(e); });
  form_->On(ui::events::kUnload, [this](ui::Event&) { Unloading(); });
  form_->On(ui::events::kResize, [this](ui::Event&) { Resize(); });
  SetupGrid();
  BindTotals();
  Resize();
}

void JobForm::BuildHeader() {
  struct Row {
    const char* control;
    ui::DataSource* source;
    const char* field;
    std::string caption;
    int row, column;
  };
  ui::DataSource* doc_source = posted_ != nullptr ? posted_ : lines_;
  // A null source leaves the field unbound. The controls that have one in the detail context, the
  // apply method and the document type, are hidden there further down.
  const Row rows[] = {
      {"fecQMBTPJSD_APPLYTYPE", detail_ ? nullptr : doc_source, QM_FIELD(QMBTPJSD, APPLYTYPE),
       "Apply Method", 0, 0},
      {"fecQMBTHD_MISCCODE", header_, QM_FIELD(QMBTHD, MISCCODE),
       screen_.messages().GetMsg(detail_              ? 20463
                                 : gb_.EntryType == 1 ? 20465
                                                      : 20466),
       1, 0},
      {"fecQMBTHD_REFERENCE",
       detail_              ? header_
       : posted_ != nullptr ? posted_document_
                            : sub_,
       detail_ ? QM_FIELD(QMBTHD, REFERENCE) : QM_FIELD(QMBTSD, DOCNUMBER),
       detail_ ? "Reference" : Res(1252, "Document"), 2, 0},
      {"fecQMOBS_TXTTRXTYPE", detail_ || posted_ != nullptr ? nullptr : documents_,
       QM_FIELD(QMALLOC, TXTTRXTYPE), "Type", 2, 1},
      {"fecQMBTHD_TEXTDESC", header_, QM_FIELD(QMBTHD, TEXTDESC), "Description", 3, 0},
  };
  // The detail context has no apply method: its rows move up one.
  const int skipped = detail_ ? 1 : 0;
  for (const Row& r : rows) {
    auto& fe = form_->Make<ui::FieldEditControl>(r.control, ui::kNoIndex, nullptr);
    // In the detail context the description moves from row 3 to row 2, so its top is 120 + 2 * 345
    // = 810. The max keeps the apply method, already in row 0, from going to row -1.
    fe.Move(kJobMargin + r.column * (kJobFieldWidth + 1200), kJobMargin + std::max(0, r.row - skipped) * kJobRow,
            r.column == 0 ? kJobFieldWidth + 1000 : kJobFieldWidth - 1000, kJobRowHeight);
    fe.ShowButtons(false, false);
    fe.set_label_width(1500);
    Attempt([&] {
      if (r.source != nullptr && r.source->active()) fe.Bind(r.source, r.field);
    });
    fe.Set(ui::props::kCaption, r.caption);
    // Every heading field starts disabled; only the apply method may be enabled again below.
    fe.Set(ui::props::kEnabled, false);
    fe.On(ui::events::kError, [this](ui::Event&) { screen_.messages().ShowErrors(); });
  }
  // Sits beside the miscellaneous code, in row 1 or, when the rows move up, in row 0.
  form_->Add(ui::ControlKind::kLabel, "lnlMiscDesc")
      .Move(kJobMargin + kJobFieldWidth + 1200, kJobMargin + (1 - skipped) * kJobRow, kJobFieldWidth, kJobRowHeight);
  auto& go = form_->Add(ui::ControlKind::kCommandButton, "cmdGo");
  go.Move(kJobMargin + kJobFieldWidth + 1100, kJobMargin, 600, kJobRowHeight);
  go.Set(ui::props::kCaption, std::string("Go"));
  go.On(ui::events::kClick, [this](ui::Event&) { Go(); });
  std::string desc;
  if (detail_) {
    // The miscellaneous code's name, from the screen's look-up of it.
    Attempt([&] {
      desc = host::core::TrimmedBlanksBothEnds(header_->GetLookupValue(screen_.misc_cookie_).Text());
    });
    ShowControl(*form_, "cmdGo", false);
    ShowControl(*form_, "fecQMBTPJSD_APPLYTYPE", false);
    ShowControl(*form_, "fecQMOBS_TXTTRXTYPE", false);
  } else {
    // In the document context the entry's description goes into the label, so its own field is
    // hidden.
    desc = FieldTextOf(header_, QM_FIELD(QMBTHD, TEXTDESC));
    ShowControl(*form_, "fecQMBTHD_TEXTDESC", false);
    // A prepayment takes no apply method, yet Go stays enabled for it; a read-only batch gets
    // neither.
    const bool typed = mode_ != kPrepayment && !ReadOnly();
    EnableControl(*form_, "fecQMBTPJSD_APPLYTYPE", typed);
    EnableControl(*form_, "cmdGo", !ReadOnly());
  }
  form_->Item("lnlMiscDesc").Set(ui::props::kCaption, desc);
}

void JobForm::BuildTotals() {
  // Applied, Unapplied and Billable rows, each with an amount and a
  // discount; the line's amount and tax beside them.
  struct Row {
    const char* control;
    const char* caption;
    int row, column;
  };
  const Row rows[] = {
      {"fecQMBTDT_PJCCOST", "Applied", 0, 0},     {"fecQMBTDT_PJCDISC", "", 0, 1},
      {"fecQMBTDT_TOTUNAPPL", "Unapplied", 1, 0}, {"fecQMBTSD_PJCUNAPDSC", "", 1, 1},
      {"fecQMBTDT_PJCAMT", "Billable", 2, 0},     {"fecQMBTDT_MISCAMOUNT", "Amount", 0, 2},
      {"fecQMBTDT_TOTTAX", "Tax", 1, 2},
  };
  const std::pair<const char*, std::int32_t> numbers[] = {
      {"Applied", 1271}, {"Unapplied", 1274}, {"Billable", 1606}, {"Amount", 1277}};
  for (const Row& r : rows) {
    auto& fe = form_->Make<ui::FieldEditControl>(r.control, ui::kNoIndex, nullptr);
    // Only the left edge and width count here: columns start at 120, 3620 and 7120. The top of 0
    // is replaced by Resize, which keeps the left edge.
    fe.Move(kJobMargin + r.column * 3500, 0, r.column == 1 ? 2000 : 3300, kJobRowHeight);
    fe.ShowButtons(false, false);
    // A discount has no caption, so its label shrinks to nothing and the field stands directly
    // beside its amount.
    fe.set_label_width(*r.caption == '\0' ? 0 : 1300);
    std::string caption = r.caption;
    // The English caption serves both as the key to the resource number and as the fallback text.
    // "Tax" has no number and is shown as it is.
    for (const auto& [text, number] : numbers) {
      if (caption == text) caption = Res(number, text);
    }
    fe.Set(ui::props::kCaption, caption);
    fe.Set(ui::props::kEnabled, false);
  }
}

void JobForm::BindTotals() {
  struct Binding {
    const char* control;
    const char* detail_field;    // "" hidden in the detail context
    const char* document_field;  // "" hidden in the document context
  };
  const Binding bindings[] = {
      {"fecQMBTDT_PJCCOST", QM_FIELD(QMBTDT, PJCCOST), QM_FIELD(QMBTSD, PJCSDAMT)},
      {"fecQMBTDT_PJCDISC", QM_FIELD(QMBTDT, PJCDISC), QM_FIELD(QMBTSD, PJCSDDISC)},
      {"fecQMBTDT_TOTUNAPPL", QM_FIELD(QMBTDT, TOTUNAPPL), QM_FIELD(QMBTSD, PJCUNAPAMT)},
      {"fecQMBTSD_PJCUNAPDSC", "", QM_FIELD(QMBTSD, PJCUNAPDSC)},
      {"fecQMBTDT_PJCAMT", QM_FIELD(QMBTDT, PJCAMT), QM_FIELD(QMBTSD, APPLAMOUNT)},
      {"fecQMBTDT_MISCAMOUNT", QM_FIELD(QMBTDT, MISCAMOUNT), ""},
      {"fecQMBTDT_TOTTAX", QM_FIELD(QMBTDT, TOTTAX), ""},
  };
  // The document totals must come from the same place as the lines: the posted document when the
  // posted split is read, otherwise the open batch's applied document.
  ui::DataSource* document = posted_ != nullptr ? posted_document_ : sub_;
  const int money = screen_.CurrencyDecimals(FieldTextOf(header_, QM_FIELD(QMBTHD, MS2GLCURSR)));
  int quantity = 0;
  Attempt([&] { quantity = header_->FieldValue(QM_FIELD(QMBTHD, GLQTYDEC)).Int(); });
  for (const Binding& b : bindings) {
    auto& fe = static_cast<ui::FieldEditControl&>(form_->Item(b.control));
    const char* field = detail_ ? b.detail_field : b.document_field;
    // An empty field name means the total does not exist in this context, so it is hidden rather
    // than bound.
    if (*field == '\0') {
      fe.Set(ui::props::kVisible, false);
      continue;
    }
    Attempt([&] { fe.Bind(detail_ ? detail_ds_ : document, field); });
    // The quantity total of the detail context shows the quantity decimals.
    Attempt([&] {
      fe.SetDecimals(detail_ && std::string(field) == QM_FIELD(QMBTDT, PJCDISC) ? quantity : money);
    });
  }
}
void JobForm::FillGrid() {
  LoadingBatchJob = true;
  ui::ViewGrid& grid = Grid();
  // Redrawing is off while the sources are repositioned. Both the normal path and the handler turn
  // it on again, or the grid would stay frozen.
  grid.Set(ui::props::kRedraw, false);
  try {
    if (detail_) {
      // A detail number with a minus sign, such as "-1", skips the read and leaves the line as it
      // stands in the source.
      if (FieldTextOf(detail_ds_, QM_FIELD(QMBTDT, DETAILNO)).find('-') == std::string::npos)
        detail_ds_->Read();
      lines_->Browse("", true);
      // Kept beyond this call as the record of whether the line had a split when it was loaded;
      // without one there is nothing to clear, so Clear stays disabled.
      had_job_lines_ = lines_->GoTop();
      EnableControl(*form_, "APP_Clear_Button", had_job_lines_ && !ReadOnly());
    } else if (posted_ != nullptr) {
      ui::DataSource* sd = posted_document_;
      // This source is not attached to the current entry, so the filter has to name the keys
      // itself: batch and entry from the header, detail and document number from the posted
      // document.
      const std::string filter = ui::FilterEquals(QM_FIELD(QMBTPJSD, BATCHID),
                                                  FieldTextOf(header_, QM_FIELD(QMBTHD, BATCHID))) +
                                 " AND " +
                                 ui::FilterEquals(QM_FIELD(QMBTPJSD, ENTRYNO),
                                                  FieldTextOf(header_, QM_FIELD(QMBTHD, ENTRYNO))) +
                                 " AND " +
                                 ui::FilterEquals(QM_FIELD(QMBTPJSD, DETAILNO),
                                                  FieldTextOf(sd, QM_FIELD(QMBTSD, DETAILNO))) +
                                 " AND " +
                                 ui::FilterEquals(QM_FIELD(QMBTPJSD, DOCNUMBER),
                                                  FieldTextOf(sd, QM_FIELD(QMBTSD, DOCNUMBER))) +
                                 " AND " + framework::Condition(QM_FIELD(QMBTPJSD, PAYNUMBER), "=", 1);
      posted_->Browse(filter, true);
      posted_->GoTop();
    } else {
      // The applied document of the row chosen.
      if (mode_ != kPrepayment) {
        sub_->Put(QM_FIELD(QMBTSD, DOCNUMBER), documents_->FieldValue(QM_FIELD(QMALLOC, IDINVC)),
                  false);
        sub_->Put(QM_FIELD(QMBTSD, PAYNUMBER), documents_->FieldValue(QM_FIELD(QMALLOC, CNTPAYM)),
                  false);
      }
      // The job lines hang under the applied document, so it must be read before they are browsed;
      // otherwise they would be those of the document read before.
      sub_->Read();
      lines_->Browse("", true);
      lines_->GoTop();
      EnableControl(*form_, "APP_Clear_Button", !ReadOnly());
    }
    // Comes after the branches so that it overrides whatever they enabled.
    if (ReadOnly()) {
      EnableControl(*form_, "fecQMBTPJSD_APPLYTYPE", false);
      EnableControl(*form_, "APP_Clear_Button", false);
      EnableControl(*form_, "fecQMBTHD_REFERENCE", false);
    }
    grid.Set(ui::props::kRedraw, true);
    grid.Refresh();
  } catch (...) {
    // Guarded separately so that a failing redraw does not prevent the message. Clear is disabled
    // because the lines may be only partly loaded.
    Attempt([&] { grid.Set(ui::props::kRedraw, true); });
    const std::string text = screen_.CaughtText();
    screen_.messages().ShowInfoMsg(screen_.messages().GetMsg(26820, text));
    EnableControl(*form_, "APP_Clear_Button", false);
  }
  RefreshTotals();
  LoadingBatchJob = false;
}

void JobForm::RefreshTotals() {
  // Covers the heading fields as well as the totals; a field edit without a source is passed over.
  for (ui::Control* c : form_->Controls()) {
    if (auto* fe = dynamic_cast<ui::FieldEditControl*>(c); fe != nullptr && fe->data_source())
      Attempt([&] { fe->RecordShown(); });
  }
}

void JobForm::Show() {
  // The saved size is applied before the lines are loaded, and Unloading stores the size again
  // under the same two preference names.
  RestoreFormSize(screen_, *form_, "FM_JOB_HEIGHT", "FM_JOB_WIDTH", kJobMinWidth, kJobMinHeight);
  screen_.errors().Clear();
  FillGrid();
  for (ui::Control* c : form_->Controls()) {
    Attempt([&] {
      if (c->Has(ui::props::kHelpContextID)) c->Set(ui::props::kHelpContextID, kJobHelpContext);
    });
  }
  // Being modal, this returns only when the form has closed, which lets the callers read the
  // result and refresh straight afterwards.
  form_->Show(true, &screen_.control());
}
void JobForm::Unloading() { SaveFormSize(screen_, *form_, "FM_JOB_HEIGHT", "FM_JOB_WIDTH"); }

void JobForm::Resize() {
  Attempt([&] {
    if (form_->window_state == ui::kWindowMinimized) return;
    const double width = std::max(form_->Width(), kJobMinWidth);
    const double height = std::max(form_->Height(), kJobMinHeight);
    // The size is written back only when it was below the minimum, so an already valid size causes
    // no further change from within the resize handler.
    if (width != form_->Width()) form_->Set(ui::props::kWidth, width);
    if (height != form_->Height()) form_->Set(ui::props::kHeight, height);
    // Works upwards from the bottom edge. At the minimum height of 8670 the inner height is 8220,
    // the buttons start at 7760, the totals at 6465, and the grid gets 6465 - 130 - 1580 = 4755.
    // The grid never goes below 600.
    const double inner_height = height - 450;  // the caption and borders
    const double button_top = inner_height - kJobButtonHeight - 100;
    const double totals_top = button_top - 200 - kJobTotalsHeight;
    ui::ViewGrid& grid = Grid();
    const double grid_width = width - kJobMargin - 200 - 90;
    grid.Move(kJobMargin, kJobGridTop, grid_width, std::max(600.0, totals_top - 130 - kJobGridTop));
    for (ui::Control* c : form_->Controls()) {
      const std::string name = c->name();
      // The prefix finds the totals without touching the heading fields, whose names start
      // differently. The unapplied discount has another prefix and is named on its own.
      if (name.rfind("fecQMBTDT_", 0) == 0 || name == "fecQMBTSD_PJCUNAPDSC") {
        // Must agree with the rows in BuildTotals; a total added there without being named here
        // lands in row 1, beside Unapplied and Tax.
        const int row = name == "fecQMBTDT_PJCCOST" || name == "fecQMBTDT_PJCDISC" ||
                                name == "fecQMBTDT_MISCAMOUNT"
                            ? 0
                        : name == "fecQMBTDT_PJCAMT" ? 2
                                                     : 1;
        c->Move(c->Left(), totals_top + row * kJobRow, c->Width(), kJobRowHeight);
      }
    }
    // Close lines up with the grid's right edge: at the minimum width the grid is 10645 wide, so
    // the button starts at 120 + 10645 - 1140 = 9625.
    form_->Item("APP_Close_Button")
        .Move(kJobMargin + grid_width - kJobButtonWidth, button_top, kJobButtonWidth, kJobButtonHeight);
    form_->Item("APP_Clear_Button").Move(kJobMargin, button_top, kJobButtonWidth, kJobButtonHeight);
  });
}

}  // namespace screens::batch_entry
