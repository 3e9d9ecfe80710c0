#include "job_form.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "apply_form.h"
#include "batch_entry_screen.h"
#include "batch_layouts.h"
#include "form_steps.h"
#include "host/services/session.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "job_finders.h"

namespace screens::batch_entry {

namespace ui = host::ui;
using ui::Value;

namespace {

constexpr char kCaption[] = "Project and Job Costing Apply Details";
constexpr char kCostClassColumn[] = "customCostClass";
constexpr double kMargin = 120, kRow = 345, kRowHeight = 300, kFieldWidth = 4200;
constexpr double kButtonWidth = 1140, kButtonHeight = 360, kGridTop = 4 * 345 + 200;
constexpr double kTotalsHeight = 3 * 345 + 60;
constexpr std::int32_t kPrepayMode = 1;

// The grid's columns with their captions (screen library), then the
// fields the row's locks and the cost class read, hidden.
struct ColumnRow {
  const char* field;
  std::int32_t caption;
};
constexpr ColumnRow kColumns[] = {
    {QM_FIELD(QMBTPJSD, CONTRACT), 1560},
    {QM_FIELD(QMBTPJSD, FMTCONTNO), 1560},
    {QM_FIELD(QMBTPJSD, PROJECT), 1561},
    {QM_FIELD(QMBTPJSD, CATEGORY), 1562},
    {kCostClassColumn, 1563},
    {QM_FIELD(QMBTPJSD, RESOURCE), 1564},
    {QM_FIELD(QMBTPJSD, CHARGECODE), 1565},
    {QM_FIELD(QMBTPJSD, APPLAMOUNT), 1566},
    {QM_FIELD(QMBTPJSD, DISCOUNT), 1567},
    {QM_FIELD(QMBTPJSD, BILLTYPE), 1569},
    {QM_FIELD(QMBTPJSD, QUANTITY), 1579},
    {QM_FIELD(QMBTPJSD, UNITCOST), 1580},
    {QM_FIELD(QMBTPJSD, EXTCOST), 1581},
    {QM_FIELD(QMBTPJSD, BILLRATE), 1582},
    {QM_FIELD(QMBTPJSD, BILLAMT), 1583},
    {QM_FIELD(QMBTPJSD, TRACCTID), 1584},
    {QM_FIELD(QMBTPJSD, WPACCTID), 1585},
    {QM_FIELD(QMBTPJSD, COMMENTS), 1586},
};
constexpr const char* kFactColumns[] = {
    QM_FIELD(QMBTPJSD, COSTDESC),   QM_FIELD(QMBTPJSD, SWBILLABLE), QM_FIELD(QMBTPJSD, SWPNOTTM),
    QM_FIELD(QMBTPJSD, SWLOCKGRID), QM_FIELD(QMBTPJSD, CONTSTYLE),  QM_FIELD(QMBTPJSD, TYPE)};
// Hidden in the document context.
constexpr const char* kCostingColumns[] = {
    QM_FIELD(QMBTPJSD, CHARGECODE), QM_FIELD(QMBTPJSD, BILLTYPE), QM_FIELD(QMBTPJSD, QUANTITY),
    QM_FIELD(QMBTPJSD, UNITCOST),   QM_FIELD(QMBTPJSD, EXTCOST),  QM_FIELD(QMBTPJSD, BILLRATE),
    QM_FIELD(QMBTPJSD, BILLAMT),    QM_FIELD(QMBTPJSD, TRACCTID), QM_FIELD(QMBTPJSD, WPACCTID),
    QM_FIELD(QMBTPJSD, COMMENTS)};
// The job of a document line: from the document outside a prepayment.
constexpr const char* kJobKeyColumns[] = {
    QM_FIELD(QMBTPJSD, CONTRACT), QM_FIELD(QMBTPJSD, FMTCONTNO), QM_FIELD(QMBTPJSD, PROJECT),
    QM_FIELD(QMBTPJSD, CATEGORY), QM_FIELD(QMBTPJSD, RESOURCE)};
// Amounts shown negated (and red) for a line of a negative amount.
constexpr const char* kSignedColumns[] = {
    QM_FIELD(QMBTPJSD, APPLAMOUNT), QM_FIELD(QMBTPJSD, DISCOUNT), QM_FIELD(QMBTPJSD, EXTCOST),
    QM_FIELD(QMBTPJSD, UNITCOST), QM_FIELD(QMBTPJSD, BILLAMT)};
constexpr const char* kAmountColumns[] = {
    QM_FIELD(QMBTPJSD, APPLAMOUNT), QM_FIELD(QMBTPJSD, DISCOUNT), QM_FIELD(QMBTPJSD, UNITCOST),
    QM_FIELD(QMBTPJSD, EXTCOST),    QM_FIELD(QMBTPJSD, BILLAMT),  QM_FIELD(QMBTPJSD, BILLRATE)};

template <std::size_t N>
bool In(const char* const (&list)[N], const std::string& field) {
  return std::find(std::begin(list), std::end(list), field) != std::end(list);
}

bool Positive(const std::string& text) {
  return !text.empty() && text[0] != '-' && text.find_first_not_of("0. ") != std::string::npos;
}

}  // namespace

bool IsDetailJobContext(std::int32_t sw_allocate, std::int16_t entry_type) {
  return sw_allocate == 0 || entry_type == 0;
}

std::vector<JobGridColumn> JobGridColumns(bool detail_context, std::int32_t mode) {
  std::vector<JobGridColumn> out;
  for (const ColumnRow& c : kColumns) {
    JobGridColumn col{c.field, true, true};
    const std::string f = c.field;
    if (f == QM_FIELD(QMBTPJSD, CONTRACT) || f == kCostClassColumn) col.editable = false;
    if (f == QM_FIELD(QMBTPJSD, CONTRACT)) col.visible = false;
    if (detail_context) {
      if (f == QM_FIELD(QMBTPJSD, APPLAMOUNT) || f == QM_FIELD(QMBTPJSD, DISCOUNT))
        col.visible = false;
    } else {
      if (In(kCostingColumns, f)) col.visible = false;
      if (f == QM_FIELD(QMBTPJSD, DISCOUNT) && mode == kPrepayMode) col.visible = false;
      if (mode != kPrepayMode && In(kJobKeyColumns, f)) col.editable = false;
    }
    out.push_back(col);
  }
  for (const char* f : kFactColumns) out.push_back({f, false, false});
  return out;
}

bool JobCellLocked(const std::string& field, const JobRowFacts& row) {
  if (field == QM_FIELD(QMBTPJSD, CATEGORY) || field == QM_FIELD(QMBTPJSD, RESOURCE))
    return row.lock_grid;
  if (field == QM_FIELD(QMBTPJSD, CHARGECODE)) return row.not_tm;
  if (field == QM_FIELD(QMBTPJSD, BILLTYPE)) return !row.billable;
  if (field == QM_FIELD(QMBTPJSD, BILLAMT)) return row.bill_type != 2;
  if (field == QM_FIELD(QMBTPJSD, QUANTITY) || field == QM_FIELD(QMBTPJSD, UNITCOST) ||
      field == QM_FIELD(QMBTPJSD, EXTCOST) || field == QM_FIELD(QMBTPJSD, BILLRATE) ||
      field == QM_FIELD(QMBTPJSD, TRACCTID) || field == QM_FIELD(QMBTPJSD, WPACCTID))
    return row.charge_code;
  return false;
}

void RestoreFormSize(BatchEntryScreen& screen, ui::Form& form, const char* height,
                     const char* width, double min_width, double min_height) {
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
    s->WriteUserPreference(kBatchEntryProgram, height,
                           std::to_string(static_cast<long>(form.Height())));
    s->WriteUserPreference(kBatchEntryProgram, width,
                           std::to_string(static_cast<long>(form.Width())));
  });
}

void SetUpJobFinder(const JobFinder& f, ui::Finder& finder, ui::Event& e) {
  if (f.view.empty() || e.args.size() < 3) return;
  finder.Order = f.order;
  finder.DisplayFieldIDs = f.display;
  finder.ReturnFieldIDs = {f.returned};
  e.args[1] = f.view;
  e.args[2] = f.filter;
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
    errors().Clear();
  }
  gb_.OwnerScreen = this;
  bool changed = false;
  try {
    JobForm form(*this, nullptr);
    form.Show();
    changed = form.changed();
  } catch (const std::exception& e) {
    messages().ShowErrorMsg(messages().GetMsg(23999, e.what()));
  }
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
  std::int32_t allocate = 0;
  Attempt([&] { allocate = detail_ds_->FieldValue(QM_FIELD(QMBTDT, SWALLOCATE)).Int(); });
  detail_ = apply_ == nullptr || IsDetailJobContext(allocate, gb_.EntryType);
  lines_ = detail_ ? gb_.JobDetailDS : &screen_.ds("dsQMBTPJSD");
  Attempt([&] {
    mode_ = detail_ || ReadOnly() ? detail_ds_->FieldValue(QM_FIELD(QMBTDT, ALLOCMODE)).Int()
                                  : documents_->FieldValue(QM_FIELD(QMALLOC, ALLOCMODE)).Int();
  });
  form_ = &screen_.desktop().NewForm("frmJob");
  Build();
}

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
  return detail_ && FieldTextOf(detail_ds_, QM_FIELD(QMBTDT, DTLAMOUNT)).rfind('-', 0) == 0;
}

std::string JobForm::Res(std::int32_t number, const std::string& fallback) const {
  const auto s = screen_.screen_resources();
  const std::string text = s ? s->GetResString(number) : std::string();
  return text.empty() ? fallback : text;
}

ui::ViewGrid& JobForm::Grid() { return static_cast<ui::ViewGrid&>(form_->Item("avlcQMBTPJSD")); }

void JobForm::Build() {
  LoadingBatchJob = true;
  form_->Move(0, 0, kJobMinWidth, kJobMinHeight);
  form_->Set(ui::props::kCaption, std::string(kCaption));
  form_->enter_as_tab = screen_.main().user().enter_moves_next;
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
  grid.Move(kMargin, kGridTop, kJobMinWidth - kMargin - 200, 3000);
  BuildTotals();
  auto& clear = form_->Add(ui::ControlKind::kCommandButton, "APP_Clear_Button");
  clear.Set(ui::props::kCaption, Res(1607, "&Clear"));
  clear.Set(ui::props::kEnabled, false);
  clear.On(ui::events::kClick, [this](ui::Event&) { Clear(); });
  auto& close = form_->Add(ui::ControlKind::kCommandButton, "APP_Close_Button");
  close.Set(ui::props::kCaption, Res(1026, "&Close"));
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
    fe.Move(kMargin + r.column * (kFieldWidth + 1200), kMargin + std::max(0, r.row - skipped) * kRow,
            r.column == 0 ? kFieldWidth + 1000 : kFieldWidth - 1000, kRowHeight);
    fe.ShowButtons(false, false);
    fe.set_label_width(1500);
    Attempt([&] {
      if (r.source != nullptr && r.source->active()) fe.Bind(r.source, r.field);
    });
    fe.Set(ui::props::kCaption, r.caption);
    fe.Set(ui::props::kEnabled, false);
    fe.On(ui::events::kError, [this](ui::Event&) { screen_.messages().ShowErrors(); });
  }
  form_->Add(ui::ControlKind::kLabel, "lnlMiscDesc")
      .Move(kMargin + kFieldWidth + 1200, kMargin + (1 - skipped) * kRow, kFieldWidth, kRowHeight);
  auto& go = form_->Add(ui::ControlKind::kCommandButton, "cmdGo");
  go.Move(kMargin + kFieldWidth + 1100, kMargin, 600, kRowHeight);
  go.Set(ui::props::kCaption, std::string("Go"));
  go.On(ui::events::kClick, [this](ui::Event&) { Go(); });
  std::string desc;
  if (detail_) {
    // The miscellaneous code's name, from the screen's look-up of it.
    Attempt([&] { desc = Trimmed(header_->GetLookupValue(screen_.misc_cookie_).Text()); });
    ShowControl(*form_, "cmdGo", false);
    ShowControl(*form_, "fecQMBTPJSD_APPLYTYPE", false);
    ShowControl(*form_, "fecQMOBS_TXTTRXTYPE", false);
  } else {
    desc = FieldTextOf(header_, QM_FIELD(QMBTHD, TEXTDESC));
    ShowControl(*form_, "fecQMBTHD_TEXTDESC", false);
    const bool typed = mode_ != kPrepayMode && !ReadOnly();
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
    fe.Move(kMargin + r.column * 3500, 0, r.column == 1 ? 2000 : 3300, kRowHeight);
    fe.ShowButtons(false, false);
    fe.set_label_width(*r.caption == '\0' ? 0 : 1300);
    std::string caption = r.caption;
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
  ui::DataSource* document = posted_ != nullptr ? posted_document_ : sub_;
  const int money = screen_.CurrencyDecimals(FieldTextOf(header_, QM_FIELD(QMBTHD, MS2GLCURSR)));
  int quantity = 0;
  Attempt([&] { quantity = header_->FieldValue(QM_FIELD(QMBTHD, GLQTYDEC)).Int(); });
  for (const Binding& b : bindings) {
    auto& fe = static_cast<ui::FieldEditControl&>(form_->Item(b.control));
    const char* field = detail_ ? b.detail_field : b.document_field;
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

void JobForm::SetupGrid() {
  ui::ViewGrid& grid = Grid();
  const std::vector<JobGridColumn> columns = JobGridColumns(detail_, mode_);
  std::vector<std::string> fields;
  for (const JobGridColumn& c : columns) fields.push_back(c.field);
  grid.Bind(posted_ != nullptr ? posted_ : lines_, fields);
  const bool read_only = ReadOnly();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    Attempt([&] {
      ui::GridColumn& col = grid.Column(columns[i].field);
      col.visible = columns[i].visible;
      col.editable = columns[i].editable && !read_only;
      if (i < std::size(kColumns)) col.caption = Res(kColumns[i].caption, columns[i].field);
      if (columns[i].field == kCostClassColumn) col.computed = true;
    });
  }
  // The contract, project and category terms of Project and Job Costing.
  const std::pair<const char*, int> terms[] = {{QM_FIELD(QMBTPJSD, FMTCONTNO), 0},
                                               {QM_FIELD(QMBTPJSD, PROJECT), 1},
                                               {QM_FIELD(QMBTPJSD, CATEGORY), 2}};
  for (const auto& [field, i] : terms) {
    Attempt([&] {
      if (!gb_.JobColumnTitles[i].empty())
        grid.Column(field).caption = Trimmed(gb_.JobColumnTitles[i]);
    });
  }
  // Amounts in the bank currency, the quantity with the entry's decimals.
  const int money = screen_.CurrencyDecimals(FieldTextOf(header_, QM_FIELD(QMBTHD, BT2GLCURSR)));
  for (const char* f : kAmountColumns) {
    Attempt([&] { grid.SetColumnDecimals(grid.ColumnOf(f), money); });
  }
  Attempt([&] {
    grid.SetColumnDecimals(grid.ColumnOf(QM_FIELD(QMBTPJSD, QUANTITY)),
                           header_->FieldValue(QM_FIELD(QMBTHD, GLQTYDEC)).Int());
  });
  grid.Set(ui::props::kReadOnly, read_only);
  grid.Set(ui::props::kAllowAdd, !read_only && (detail_ || mode_ == kPrepayMode));
  grid.On(ui::events::kCanEdit, [this](ui::Event& e) {
    if (e.args.size() < 4) return;
    if (CellLocked(e.args[0].Int(), e.args[3].Text())) e.args[2] = true;
  });
  grid.On(ui::events::kCellText, [this](ui::Event& e) {
    if (e.args.size() < 4) return;
    ui::ViewGrid& g = Grid();
    const int row = e.args[0].Int();
    const std::string field = e.args[3].Text();
    if (row < 1 || row > g.RowCount()) return;
    if (field == kCostClassColumn) {
      // The cost class once contract, project and category are named.
      bool named = true;
      for (const char* f : {QM_FIELD(QMBTPJSD, CONTRACT), QM_FIELD(QMBTPJSD, PROJECT),
                            QM_FIELD(QMBTPJSD, CATEGORY)})
        named = named && !Trimmed(g.FieldText(row, g.ColumnOf(f))).empty();
      e.args[2] = named ? Trimmed(g.FieldText(row, g.ColumnOf(QM_FIELD(QMBTPJSD, COSTDESC))))
                        : std::string();
    } else if (Negated() && In(kSignedColumns, field) && Positive(e.args[2].Text())) {
      e.args[2] = "-" + e.args[2].Text();
    }
  });
  grid.On(ui::events::kCellFormat, [this](ui::Event& e) {
    if (e.args.size() < 5) return;
    ui::ViewGrid& g = Grid();
    const int row = e.args[0].Int(), col = e.args[1].Int();
    if (row < 1 || row > g.RowCount() || col < 1) return;
    const std::string field = g.columns()[static_cast<std::size_t>(col - 1)];
    if (!In(kSignedColumns, field)) return;
    e.args[2] = false;
    e.args[3] = Negated() && Positive(g.FieldText(row, col)) ? 255 : 0;
    e.args[4] = 0xFFFFFF;
  });
  grid.On(ui::events::kCellEdited, [this](ui::Event&) {
    // What the view derived from the value shows with it.
    Attempt([&] {
      ui::ViewGrid& g = Grid();
      const int row = g.current_row();
      if (row > 0 && row != g.blank_row()) g.ReadRow(row);
    });
  });
  grid.On(ui::events::kError, [this](ui::Event&) { screen_.messages().ShowErrors(); });
  grid.On(ui::events::kBeforeFinder, [this](ui::Event& e) { BeforeFinder(e); });
  if (!read_only) {
    listener_ = lines_->Listen(ui::events::kOnRecordChanged, [this](ui::Event& e) { LineChanged(e); });
  }
}

bool JobForm::CellLocked(int row, const std::string& field) {
  if (ReadOnly()) return true;
  ui::ViewGrid& g = Grid();
  if (row < 1 || row > g.RowCount()) return false;
  auto text = [&](const char* f) { return Trimmed(g.FieldText(row, g.ColumnOf(f))); };
  JobRowFacts facts;
  facts.charge_code = !text(QM_FIELD(QMBTPJSD, CHARGECODE)).empty();
  facts.billable = text(QM_FIELD(QMBTPJSD, SWBILLABLE)) == "1";
  facts.bill_type =
      static_cast<std::int16_t>(std::atoi(text(QM_FIELD(QMBTPJSD, BILLTYPE)).c_str()));
  facts.not_tm = text(QM_FIELD(QMBTPJSD, SWPNOTTM)) == "1";
  facts.lock_grid = text(QM_FIELD(QMBTPJSD, SWLOCKGRID)) == "1";
  return JobCellLocked(field, facts);
}

void JobForm::BeforeFinder(ui::Event& e) {
  if (e.args.size() < 5) return;
  const std::string field = e.args[4].Text();
  ui::DataSource* d = Grid().data_source();
  JobLineFacts facts;
  Attempt([&] {
    facts.contract_style = d->FieldValue(QM_FIELD(QMBTPJSD, CONTSTYLE)).Int();
    facts.type = Trimmed(d->FieldValue(QM_FIELD(QMBTPJSD, TYPE)).Text());
    facts.contract = Trimmed(d->FieldValue(QM_FIELD(QMBTPJSD, CONTRACT)).Text());
    facts.project = Trimmed(d->FieldValue(QM_FIELD(QMBTPJSD, PROJECT)).Text());
    facts.category = Trimmed(d->FieldValue(QM_FIELD(QMBTPJSD, CATEGORY)).Text());
  });
  SetUpJobFinder(JobFinderFor(field, facts), Grid().Column(field).finder, e);
}

void JobForm::FillGrid() {
  LoadingBatchJob = true;
  ui::ViewGrid& grid = Grid();
  grid.Set(ui::props::kRedraw, false);
  try {
    if (detail_) {
      if (FieldTextOf(detail_ds_, QM_FIELD(QMBTDT, DETAILNO)).find('-') == std::string::npos)
        detail_ds_->Read();
      lines_->Browse("", true);
      had_job_lines_ = lines_->GoTop();
      EnableControl(*form_, "APP_Clear_Button", had_job_lines_ && !ReadOnly());
    } else if (posted_ != nullptr) {
      ui::DataSource* sd = posted_document_;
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
                                 " AND PAYNUMBER = 1";
      posted_->Browse(filter, true);
      posted_->GoTop();
    } else {
      // The applied document of the row chosen.
      if (mode_ != kPrepayMode) {
        sub_->Put(QM_FIELD(QMBTSD, DOCNUMBER), documents_->FieldValue(QM_FIELD(QMALLOC, IDINVC)),
                  false);
        sub_->Put(QM_FIELD(QMBTSD, PAYNUMBER), documents_->FieldValue(QM_FIELD(QMALLOC, CNTPAYM)),
                  false);
      }
      sub_->Read();
      lines_->Browse("", true);
      lines_->GoTop();
      EnableControl(*form_, "APP_Clear_Button", !ReadOnly());
    }
    if (ReadOnly()) {
      EnableControl(*form_, "fecQMBTPJSD_APPLYTYPE", false);
      EnableControl(*form_, "APP_Clear_Button", false);
      EnableControl(*form_, "fecQMBTHD_REFERENCE", false);
    }
    grid.Set(ui::props::kRedraw, true);
    grid.Refresh();
  } catch (...) {
    Attempt([&] { grid.Set(ui::props::kRedraw, true); });
    const std::string text = screen_.CaughtText();
    screen_.messages().ShowInfoMsg(screen_.messages().GetMsg(26820, text));
    EnableControl(*form_, "APP_Clear_Button", false);
  }
  RefreshTotals();
  LoadingBatchJob = false;
}

void JobForm::RefreshTotals() {
  for (ui::Control* c : form_->Controls()) {
    if (auto* fe = dynamic_cast<ui::FieldEditControl*>(c); fe != nullptr && fe->data_source())
      Attempt([&] { fe->RecordShown(); });
  }
}

void JobForm::Show() {
  RestoreFormSize(screen_, *form_, "FM_JOB_HEIGHT", "FM_JOB_WIDTH", kJobMinWidth, kJobMinHeight);
  screen_.errors().Clear();
  FillGrid();
  for (ui::Control* c : form_->Controls()) {
    Attempt([&] {
      if (c->Has(ui::props::kHelpContextID)) c->Set(ui::props::kHelpContextID, kJobHelpContext);
    });
  }
  form_->Show(true, &screen_.control());
}

// ---- Go, the split and Clear

void JobForm::Go() {
  if (LoadingBatchJob || ReadOnly()) return;
  if (detail_) {
    EnableControl(*form_, "APP_Clear_Button", true);
    return;
  }
  auto& method = static_cast<ui::FieldEditControl&>(form_->Item("fecQMBTPJSD_APPLYTYPE"));
  const std::string chosen = Trimmed(method.Get(ui::props::kText).Text());
  Attempt([&] {
    screen_.UISession()->WriteUserPreference(kBatchEntryProgram, "FM_JOB_ALLOC", chosen);
  });
  Value remembered;
  Attempt([&] { remembered = lines_->FieldValue(QM_FIELD(QMBTPJSD, APPLYTYPE)); });
  if (mode_ != kPrepayMode &&
      screen_.messages().AskYesNo(screen_.messages().GetMsg(26835), screen_.messages().MsgTitle) !=
          ui::kAnswerYes)
    return;
  ui::ViewGrid& grid = Grid();
  grid.Set(ui::props::kRedraw, false);
  PJCApplyJob(true, FieldTextOf(sub_, QM_FIELD(QMBTSD, DOCNUMBER)),
              sub_->FieldValue(QM_FIELD(QMBTSD, PAYNUMBER)).Int());
  Attempt([&] {
    lines_->Browse("", true);
    lines_->GoTop();
  });
  Attempt([&] { lines_->Put(QM_FIELD(QMBTPJSD, APPLYTYPE), remembered, false); });
  grid.Set(ui::props::kRedraw, true);
  Attempt([&] { grid.Refresh(); });
  RefreshTotals();
  EnableControl(*form_, "APP_Clear_Button", true);
  MarkChanged();
}

void JobForm::PJCApplyJob(bool apply, const std::string& document, std::int32_t payment) {
  if (!screen_.main().applications().pm || FieldTextOf(sub_, QM_FIELD(QMBTSD, SWJOB)) != "1")
    return;
  try {
    (void)document;
    (void)payment;
    sub_->Put(QM_FIELD(QMBTSD, APPLYMETH), Value(screen_.GetJobApplyType()), false);
    sub_->Put(QM_FIELD(QMBTSD, PROCESSCMD), Value(0), false);
    sub_->Process();
    sub_->Put(QM_FIELD(QMBTSD, PROCESSCMD), Value(1), false);
    sub_->Process();
    for (const char* field : {QM_FIELD(QMBTSD, PJCSDAMT), QM_FIELD(QMBTSD, PJCSDDISC)})
      documents_->Put(field, sub_->FieldValue(field), false);
    if (lines_->RevisionUnposted(1)) lines_->RevisionPost(1);
  } catch (...) {
    screen_.UISession()->session().Trace("Error unapplying this PJC row. " + screen_.CaughtText() +
                                         " PJCApplyJob : " + (apply ? "True" : "False") +
                                         " ARAP Allocate");
  }
}

void JobForm::Clear() {
  if (ReadOnly()) return;
  EnableControl(*form_, "APP_Clear_Button", false);
  ui::ViewGrid& grid = Grid();
  grid.Set(ui::props::kRedraw, false);
  if (detail_) {
    // The line's job switch off and on again: the view drops its lines.
    Attempt([&] { detail_ds_->Put(QM_FIELD(QMBTDT, SWJOB), Value(0), true); });
    Attempt([&] { detail_ds_->Put(QM_FIELD(QMBTDT, SWJOB), Value(1), true); });
    Attempt([&] { lines_->Browse("", true); });
  } else {
    Attempt([&] {
      sub_->Put(QM_FIELD(QMBTSD, PROCESSCMD), Value(0), false);
      sub_->Process();
    });
    for (const char* field : {QM_FIELD(QMBTSD, PJCSDAMT), QM_FIELD(QMBTSD, PJCSDDISC)})
      Attempt([&] { documents_->Put(field, Value(0), false); });
    Attempt([&] {
      if (lines_->RevisionUnposted(1)) lines_->RevisionPost(1);
    });
    Attempt([&] { lines_->Browse("", true); });
  }
  grid.Set(ui::props::kRedraw, true);
  Attempt([&] { grid.Refresh(); });
  RefreshTotals();
  MarkChanged();
}

void JobForm::MarkChanged() {
  if (ReadOnly()) return;
  changed_ = true;
  if (detail_) {
    screen_.Enable(framework::kSaveButton, true);
  } else if (apply_ != nullptr) {
    apply_->MarkAllocationChanged();
  }
}

// The job line's notifications: the line's totals after an insert or a
// delete; after a field put the Clear button, the totals and Save.
void JobForm::LineChanged(ui::Event& e) {
  if (LoadingBatchJob) return;
  const std::int32_t reason = e.args.empty() ? -1 : e.args[0].Int();
  if (reason == ui::kReasonInsert || reason == ui::kReasonDelete || reason == 14) {
    RefreshTotals();
    MarkChanged();
  } else if (reason == ui::kReasonField) {
    Attempt([&] { screen_.RefreshJobClearButton(form_->Item("APP_Clear_Button")); });
    if (!ReadOnly()) EnableControl(*form_, "APP_Clear_Button", true);
    RefreshTotals();
    MarkChanged();
  }
}

// ---- Closing

void JobForm::Closing(ui::Event& e) {
  if (ReadOnly()) return;
  ui::ViewGrid& grid = Grid();
  Attempt([&] {
    // A line being typed is kept first.
    if (grid.new_row() != 0 && !grid.SaveNewRow()) screen_.messages().ShowErrors();
  });
  auto cancel = [&] {
    if (!e.args.empty()) e.args[0] = 1;
  };
  auto zero = [](ui::DataSource* d, const char* field) {
    return FieldTextOf(d, field).find_first_not_of("0.-") == std::string::npos;
  };
  try {
    if (detail_) {
      if (zero(detail_ds_, QM_FIELD(QMBTDT, PJCAMT)) &&
          zero(detail_ds_, QM_FIELD(QMBTDT, PJCCOST))) {
        detail_ds_->Put(QM_FIELD(QMBTDT, SWJOB), Value(0), true);
        changed_ = true;
        return;
      }
      detail_ds_->Set(ui::props::kSystemAccess, 2);
      try {
        detail_ds_->Verify();
      } catch (...) {
        screen_.errors().Clear();
      }
      detail_ds_->Set(ui::props::kSystemAccess, 0);
      if (screen_.messages().ErrorCount() > 0) {
        screen_.messages().ShowErrors();
        cancel();
        return;
      }
      if (detail_ds_->Exists()) detail_ds_->Update();
    } else if (mode_ == kPrepayMode) {
      if (zero(sub_, QM_FIELD(QMBTSD, PJCSDAMT))) {
        sub_->Put(QM_FIELD(QMBTSD, SWJOB), Value(0), true);
        sub_->Update();
      }
    } else {
      try {
        sub_->Verify();
      } catch (...) {
        screen_.errors().Clear();
      }
      if (screen_.messages().ErrorCount() > 0) {
        screen_.messages().ShowErrors();
        cancel();
        return;
      }
      sub_->Update();
      if (lines_->RevisionUnposted(1)) lines_->RevisionPost(1);
    }
  } catch (...) {
    screen_.errors().Clear();
    screen_.messages().ShowErrors();
  }
}

void JobForm::Unloading() { SaveFormSize(screen_, *form_, "FM_JOB_HEIGHT", "FM_JOB_WIDTH"); }

void JobForm::Resize() {
  Attempt([&] {
    if (form_->window_state == ui::kWindowMinimized) return;
    const double width = std::max(form_->Width(), kJobMinWidth);
    const double height = std::max(form_->Height(), kJobMinHeight);
    if (width != form_->Width()) form_->Set(ui::props::kWidth, width);
    if (height != form_->Height()) form_->Set(ui::props::kHeight, height);
    const double inner_height = height - 450;  // the caption and borders
    const double button_top = inner_height - kButtonHeight - 100;
    const double totals_top = button_top - 200 - kTotalsHeight;
    ui::ViewGrid& grid = Grid();
    const double grid_width = width - kMargin - 200 - 90;
    grid.Move(kMargin, kGridTop, grid_width, std::max(600.0, totals_top - 130 - kGridTop));
    for (ui::Control* c : form_->Controls()) {
      const std::string name = c->name();
      if (name.rfind("fecQMBTDT_", 0) == 0 || name == "fecQMBTSD_PJCUNAPDSC") {
        const int row = name == "fecQMBTDT_PJCCOST" || name == "fecQMBTDT_PJCDISC" ||
                                name == "fecQMBTDT_MISCAMOUNT"
                            ? 0
                        : name == "fecQMBTDT_PJCAMT" ? 2
                                                     : 1;
        c->Move(c->Left(), totals_top + row * kRow, c->Width(), kRowHeight);
      }
    }
    form_->Item("APP_Close_Button")
        .Move(kMargin + grid_width - kButtonWidth, button_top, kButtonWidth, kButtonHeight);
    form_->Item("APP_Clear_Button").Move(kMargin, button_top, kButtonWidth, kButtonHeight);
  });
}

}  // namespace screens::batch_entry
