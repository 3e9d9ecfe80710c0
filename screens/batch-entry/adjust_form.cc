/*
 * Lets the user view or enter the miscellaneous adjustment lines of one applied document, opened
 * from the Apply Amounts form. ApplyAmountsForm::Adjust positions the shared data sources, builds
 * an AdjustmentForm, fills it through MoveToGrid and shows it. Edits go through the grid into the
 * shared adjustment lines and set a changed flag; Closing acts on that flag and carries the total,
 * description and reference back to the document's row. Batches viewed or retrieved read a
 * separate posted source instead. LoadingBatch must be on while the form is filled, or loading
 * would count as a change.
 */
#include "adjust_form.h"

#include <string>
#include <utility>
#include <vector>

#include "QMACCT/layout.h"
#include "apply_form.h"
#include "batch_entry_screen.h"
#include "batch_layouts.h"
#include "screens/framework/filter_texts.h"
#include "form_steps.h"
#include "host/services/session.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "job_finders.h"
#include "job_form.h"
#include "modules/ap_layout.h"
#include "modules/ar_layout.h"
#include "modules/gl_layout.h"

namespace screens::batch_entry {

namespace AP0200 = host::modules::AP0200;
namespace AR0200 = host::modules::AR0200;
namespace GL0001 = host::modules::GL0001;
namespace QMACCT = qm::setup::QMACCT;

namespace ui = host::ui;
namespace M = host::modules;
using ui::Value;

namespace {

// Geometry in twips.
constexpr double kAdjWidth = 9330, kAdjHeight = 5670;
constexpr double kAdjMargin = 120, kAdjRow = 345, kAdjRowHeight = 300;
constexpr double kAdjListTop = 1620, kAdjListHeight = 2280;
constexpr double kJobAdjWidth = 12600;
constexpr std::int32_t kAdjHelpContext = 2383, kJobAdjHelpContext = 2757;
constexpr char kCaption[] = "Miscellaneous Adjustment Entry";
constexpr char kDescriptionColumn[] = "customAcctDesc";

}  // namespace

// Batch 12 and entry 3 give "QM12 - 3". The parts are joined as passed, with no padding or
// trimming.
std::string DefaultAdjustmentReference(const std::string& batch, const std::string& entry) {
  return "QM" + batch + " - " + entry;
}

// ---- The Apply Amounts form's side

void ApplyAmountsForm::Adjust() {
  try {
    // The applied document of the row chosen, and what remains open on it.
    if (!ReadOnly()) {
      // The applied document is keyed by document and payment number, both taken from the chosen
      // row. It has to be current before the form is built, because the form's reference,
      // description and total are bound to it.
      Attempt([&] {
        sub_->Put(QM_FIELD(QMBTSD, DOCNUMBER), documents_->FieldValue(QM_FIELD(QMALLOC, IDINVC)),
                  false);
        sub_->Put(QM_FIELD(QMBTSD, PAYNUMBER), documents_->FieldValue(QM_FIELD(QMALLOC, CNTPAYM)),
                  false);
        sub_->Read();
      });
      Attempt([&] {
        gb_.AdjustmentDS->Put(QM_FIELD(QMBTAD, AMTREMAIN),
                              documents_->FieldValue(QM_FIELD(QMALLOC, AMTREMAIN)), false);
      });
    }
    // A job-related document's lines name the document's job lines.
    const bool job = screen_.main().applications().pm &&
                     Text(ReadOnly() ? posted_ : documents_, QM_FIELD(QMBTSD, SWJOB)) == "1";
    // The form is a local of this block and its destructor destroys the window, so Show must not
    // return until the user has closed it.
    AdjustmentForm form(screen_, *this, job);
    // Filling the form may fire change events, for instance when the default reference is put.
    // With the flag on they leave changed_ alone, so opening and closing the form without typing
    // writes nothing back.
    form.LoadingBatch = true;
    if (ReadOnly()) {
      form.PostedAdjQuery = posted_->Get(ui::props::kBrowseFilter).Text() + " AND " +
                            ui::FilterEquals(QM_FIELD(QMBTSD, DOCNUMBER),
                                             Text(posted_, QM_FIELD(QMBTSD, DOCNUMBER))) +
                            " AND " +
                            framework::Condition(QM_FIELD(QMBTSD, PAYNUMBER), "=",
                                                 posted_->FieldValue(QM_FIELD(QMBTSD, PAYNUMBER)).Int());
    }
    form.MoveToGrid();
    form.LoadingBatch = false;
    form.Show();
  } catch (const std::exception& e) {
    screen_.messages().ShowInfoMsg(screen_.messages().GetMsg(23950, e.what()));
  }
  // Runs after a failure as well, since lines may have been changed before the exception and the
  // list must show what is now stored.
  RefreshRow(List().current_row());
  RefreshTotals();
  EnableAdjustments();
}

// ---- The form

AdjustmentForm::AdjustmentForm(BatchEntryScreen& screen, ApplyAmountsForm& apply, bool job)
    : screen_(screen),
      apply_(apply),
      gb_(screen.state()),
      header_(gb_.HeaderDS),
      sub_(gb_.SubDetailDS),
      lines_(gb_.AdjustmentDS),
      documents_(gb_.OpenDocDS),
      job_(job) {
  // The two variants carry different form names; fields, width, help and saved size also depend on
  // job_.
  form_ = &screen_.desktop().NewForm(job_ ? "frmJobAdj" : "frmAdj");
  Build();
}

// Closes just the sources this form made: posted_ exists for posted entries, invoice_lines_ for
// live job entries, hence the null check. They are made on the form, so they are deactivated
// before it is destroyed. The sources taken from the screen's state belong to the screen and stay
// open.
AdjustmentForm::~AdjustmentForm() {
  for (ui::DataSource* d : {posted_, accounts_, invoice_lines_}) {
    Attempt([&] {
      if (d != nullptr && d->active()) d->Set(ui::props::kActive, false);
    });
  }
  if (form_ != nullptr) screen_.desktop().DestroyForm(*form_);
}

// Wider than the test for posted data in Build: a batch that is ready to post cannot be edited
// either, but its grid still shows the live lines.
bool AdjustmentForm::ReadOnly() const {
  return gb_.BatchViewOnly || gb_.BatchRetrieved || gb_.BatchReadyToPost;
}

ui::ViewGrid& AdjustmentForm::List() {
  // The name must match the grid made in Build, and the cast relies on that control being a
  // ViewGrid. Not to be called before Build has made it.
  return static_cast<ui::ViewGrid&>(form_->Item("avlcQMBTAD"));
}

// Order matters here: the sources come first because the controls bind to them, and the grid and
// the total come before SetupAdjGrid, which looks them up by name. The help numbers are set last
// so that the loop reaches every control.
void AdjustmentForm::Build() {
  const double form_width = job_ ? kJobAdjWidth : kAdjWidth;
  form_->Move(0, 0, form_width, kAdjHeight);
  form_->Set(ui::props::kCaption, std::string(kCaption));
  form_->enter_as_tab = job_ && screen_.main().user().enter_moves_next;
  // Decides where the lines come from. It leaves out the ready-to-post flag on purpose of the two
  // cases: posted_ stays null there and the grid binds to the live source.
  const bool posted = gb_.BatchViewOnly || gb_.BatchRetrieved;
  if (posted) {
    posted_ = &form_->Make<ui::DataSource>("dsQMBTAD_POSTED", ui::kNoIndex, nullptr);
    posted_->Set(ui::props::kViewID, std::string(QMBTAD::kRotoId));
    posted_->Set(ui::props::kProgramName, std::string(kBatchEntryProgram));
    posted_->SetSession(&screen_.UISession()->session(), screen_.company_link()->handle());
    posted_->Set(ui::props::kActive, true);
  }
  if (job_ && !posted) {
    // The document's job lines, read by payer, document and line.
    invoice_lines_ = &form_->Make<ui::DataSource>("dsAROBLJ", ui::kNoIndex, nullptr);
    invoice_lines_->Set(ui::props::kViewID,
                        std::string(gb_.EntryType == 1 ? AP0200::kRotoId : AR0200::kRotoId));
    invoice_lines_->Set(ui::props::kProgramName, std::string(kBatchEntryProgram));
    // If the job lines cannot be opened the source stays inactive and ChooseDocumentLine returns
    // at once, so the form still works without filling the job fields.
    Attempt([&] {
      invoice_lines_->SetSession(&screen_.UISession()->session(), screen_.company_link()->handle());
      invoice_lines_->Set(ui::props::kActive, true);
    });
  }
  const auto res = screen_.screen_resources();
  // Falls back to the English text both when there are no resources and when the resource text is
  // empty.
  auto caption = [&](std::int32_t number, const char* text) {
    const std::string t = res ? res->GetResString(number) : std::string();
    return t.empty() ? std::string(text) : t;
  };
  struct Row {
    const char* control;
    ui::DataSource* source;
    const char* field;
    std::string caption;
    int column;
  };
  // Posted entries take type, document and payment number from the posted adjustment, live ones
  // from the open document. The rows must alternate column 0 and 1, because the loop below derives
  // the vertical place from the index alone.
  const Row rows[] = {
      {"fecQMBTHD_MISCCODE", header_, QM_FIELD(QMBTHD, MISCCODE), "", 0},
      {"fecQMBTHD_MS2GLCURSR", header_, QM_FIELD(QMBTHD, MS2GLCURSR), "Currency", 1},
      {"fecQMOBS_TXTTRXTYPE", posted ? posted_ : documents_,
       posted ? QM_FIELD(QMBTAD, TRANSTYPE) : QM_FIELD(QMALLOC, TXTTRXTYPE), "Type", 0},
      {"fecQMOBS_IDINVC", posted ? posted_ : documents_,
       posted ? QM_FIELD(QMBTAD, DOCNUMBER) : QM_FIELD(AR0200, IDINVC), caption(1252, "Document"),
       1},
      {"fecQMOBS_CNTPAYM", posted ? posted_ : documents_,
       posted ? QM_FIELD(QMBTAD, PAYNUMBER) : QM_FIELD(QMALLOC, CNTPAYM),
       caption(1451, "Payment Number"), 0},
      {"fecQMOBS_NETBAL", documents_, QM_FIELD(QMALLOC, AMTREMAIN), caption(1453, "Net Balance"),
       1},
      {"fecQMBTSD_ADJREF", sub_, QM_FIELD(QMBTSD, ADJREF), caption(1254, "Reference"), 0},
      {"fecQMBTSD_ADJDESC", sub_, QM_FIELD(QMBTSD, ADJDESC), caption(1455, "Description"), 1},
  };
  // Three margins: left, middle and right. The plain form gives (9330 - 360) / 2 = 4485, so the
  // second column starts at 120 + 4485 + 120 = 4725.
  const double column_width = (form_width - 3 * kAdjMargin) / 2;
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    auto& fe = form_->Make<ui::FieldEditControl>(r.control, ui::kNoIndex, nullptr);
    fe.Move(kAdjMargin + r.column * (column_width + kAdjMargin),
            kAdjMargin + static_cast<double>(i / 2) * kAdjRow, column_width, kAdjRowHeight);
    fe.ShowButtons(false, false);
    fe.set_label_width(1700);
    if (r.source != nullptr) fe.Bind(r.source, r.field);
    fe.Set(ui::props::kCaption, r.caption);
    // Reference and description are the only fields a user may type; the others show what the
    // sources hold. The same test decides which fields can mark the form as changed.
    const bool typed = std::string(r.field) == QM_FIELD(QMBTSD, ADJREF) ||
                       std::string(r.field) == QM_FIELD(QMBTSD, ADJDESC);
    fe.Set(ui::props::kEnabled, typed && !ReadOnly());
    fe.On(ui::events::kError, [this](ui::Event&) { screen_.messages().ShowErrors(); });
    if (typed) {
      fe.On(ui::events::kChange, [this](ui::Event&) {
        if (!LoadingBatch) changed_ = true;
      });
    }
  }
  // A plain form copies the caption from the main screen's own control, so both name the payer
  // alike.
  Attempt([&] {
    // frmJobAdj names the payer by the entry's ledger.
    form_->Item("fecQMBTHD_MISCCODE")
        .Set(ui::props::kCaption,
             job_ ? screen_.messages().GetMsg(gb_.EntryType == 1 ? 20465 : 20466)
                  : screen_.control().Item("fecQMBTHD_MISCCODE").Get(ui::props::kCaption).Text());
  });
  // The payer's name beside the short payer code.
  Attempt([&] { form_->Item("fecQMBTHD_MISCCODE").Move(kAdjMargin, kAdjMargin, 1700 + 1500, kAdjRowHeight); });
  // Fills the rest of the first column: it starts at 3410 and, on the plain form, is 4485 - 3290 =
  // 1195 wide, ending at 4605 where the column ends.
  form_->Add(ui::ControlKind::kLabel, "lnlMiscDesc")
      .Move(kAdjMargin + 1700 + 1500 + 90, kAdjMargin, column_width - 1700 - 1500 - 90, kAdjRowHeight);
  auto& list =
      form_->Make<ui::ViewGrid>("avlcQMBTAD", ui::kNoIndex, nullptr, ui::ControlKind::kViewList);
  // The plain form leaves 330 beside the list and the job form 150, giving widths of 8760 and
  // 12210. The total and the Close button are aligned to the right edge of this width.
  const double list_width = form_width - 2 * kAdjMargin - (job_ ? 150 : 330);
  // The total under the list, Close under the total.
  list.Move(kAdjMargin, kAdjListTop, list_width, kAdjListHeight);
  auto& total = form_->Make<ui::FieldEditControl>("fecQMBTSD_ADJAMOUNT", ui::kNoIndex, nullptr);
  total.Move(kAdjMargin + list_width - 3600, kAdjListTop + kAdjListHeight + 120, 3600, kAdjRowHeight);
  total.ShowButtons(false, false);
  total.Bind(sub_, QM_FIELD(QMBTSD, ADJAMOUNT));
  total.Set(ui::props::kCaption, caption(1456, "Adjustment Total"));
  total.Set(ui::props::kEnabled, false);
  auto& close = form_->Add(ui::ControlKind::kCommandButton, "APP_Close_Button");
  // Stands at 5670 - 360 - 750 = 4560. The list ends at 3900 and the total takes 4020 to 4320, so
  // a taller list would need these positions checked together.
  close.Move(kAdjMargin + list_width - 1140, kAdjHeight - 360 - 750, 1140, 360);
  {
    const auto s = screen_.screen_resources();
    close.Set(ui::props::kCaption, s ? s->GetResString(1284) : std::string("&Close"));
  }
  // Unloads with the close box reason, so that the button and the window's own close box take the
  // same way through Closing and Unloading.
  close.On(ui::events::kClick, [this](ui::Event&) { form_->Unload(ui::kUnloadCloseBox); });
  form_->On(ui::events::kQueryUnload, [this](ui::Event& e) { Closing(e); });
  form_->On(ui::events::kUnload, [this](ui::Event&) { Unloading(); });
  // The payer's currency is shown in a multicurrency company only.
  ShowControl(*form_, "fecQMBTHD_MS2GLCURSR", screen_.main().company().multicurrency);
  SetupAdjGrid();
  for (ui::Control* c : form_->Controls()) {
    Attempt([&] {
      if (c->Has(ui::props::kHelpContextID))
        c->Set(ui::props::kHelpContextID, job_ ? kJobAdjHelpContext : kAdjHelpContext);
    });
  }
}

// Binds the columns first, since captions, decimals, finders and editability are all set on
// existing columns. Several of these steps run in an Attempt of their own, so that each column is
// handled apart from the rest.
void AdjustmentForm::SetupAdjGrid() {
  ui::ViewGrid& list = List();
  const auto s = screen_.screen_resources();
  // Pairs each field with the resource number of its title. The order here is the order of the
  // columns.
  std::vector<std::pair<const char*, std::int32_t>> titles = {{QM_FIELD(QMBTAD, ACCTID), 1520},
                                                              {kDescriptionColumn, 1521},
                                                              {QM_FIELD(QMBTAD, DISTAMOUNT), 1522}};
  if (job_) {
    // Contract and formatted contract share title 1570; the plain contract column is hidden
    // further down, so the title appears once. It remains bound because the line carries the
    // contract too.
    titles = {{QM_FIELD(QMBTAD, DOCLINE), 1605},    {QM_FIELD(QMBTAD, FMTCONTNO), 1570},
              {QM_FIELD(QMBTAD, PROJECT), 1571},    {QM_FIELD(QMBTAD, CATEGORY), 1572},
              {QM_FIELD(QMBTAD, COSTCLASS), 1573},  {QM_FIELD(QMBTAD, RESOURCE), 1574},
              {QM_FIELD(QMBTAD, ACCTID), 1575},     {kDescriptionColumn, 1576},
              {QM_FIELD(QMBTAD, DISTAMOUNT), 1577}, {QM_FIELD(QMBTAD, CONTRACT), 1570}};
  }
  std::vector<std::string> fields;
  for (const auto& t : titles) fields.push_back(t.first);
  list.Bind(posted_ != nullptr ? posted_ : lines_, fields);
  for (const auto& [field, number] : titles) {
    Attempt([&] { list.Column(field).caption = s ? s->GetResString(number) : std::string(field); });
  }
  // Amounts in the entry's miscellaneous (payer's) currency.
  const int decimals = screen_.CurrencyDecimals(FieldTextOf(header_, QM_FIELD(QMBTHD, MS2GLCURSR)));
  Attempt([&] { list.SetColumnDecimals(list.ColumnOf(QM_FIELD(QMBTAD, DISTAMOUNT)), decimals); });
  for (const char* name : {"fecQMBTSD_ADJAMOUNT", "fecQMOBS_NETBAL"}) {
    Attempt([&] { static_cast<ui::FieldEditControl&>(form_->Item(name)).SetDecimals(decimals); });
  }
  if (job_) {
    // The job fields come from the document's line chosen: shown, never
    // typed; the contract, project and category take the terms of Project
    // and Job Costing.
    for (const char* field :
         {QM_FIELD(QMBTAD, CONTRACT), QM_FIELD(QMBTAD, FMTCONTNO), QM_FIELD(QMBTAD, PROJECT),
          QM_FIELD(QMBTAD, CATEGORY), QM_FIELD(QMBTAD, RESOURCE)})
      Attempt([&] { list.Column(field).editable = false; });
    Attempt([&] { list.Column(QM_FIELD(QMBTAD, CONTRACT)).visible = false; });
    // The number is the index into JobColumnTitles. This has to come after the loop that sets the
    // resource captions, which it overrides; an empty title leaves the resource caption in place.
    const std::pair<const char*, int> terms[] = {{QM_FIELD(QMBTAD, FMTCONTNO), 0},
                                                 {QM_FIELD(QMBTAD, PROJECT), 1},
                                                 {QM_FIELD(QMBTAD, CATEGORY), 2}};
    for (const auto& [field, i] : terms) {
      Attempt([&] {
        if (!gb_.JobColumnTitles[i].empty())
          list.Column(field).caption = host::core::TrimmedBlanksBothEnds(gb_.JobColumnTitles[i]);
      });
    }
    list.On(ui::events::kBeforeFinder, [this](ui::Event& e) { BeforeFinder(e); });
  }
  // This column is no field of the view. Its text comes from the cell text handler below, which
  // looks the account up, so there is nowhere to store a typed value.
  Attempt([&] {
    list.Column(kDescriptionColumn).computed = true;
    list.Column(kDescriptionColumn).editable = false;
  });
  const bool gl = screen_.main().applications().gl;
  // Without General Ledger the accounts are the cash book's own.
  Attempt([&] {
    ui::Finder& f = list.Column(QM_FIELD(QMBTAD, ACCTID)).finder;
    f.ViewID = gl ? M::GL0001::kRotoId : qm::setup::QMACCT::kRotoId;
    f.ReturnFieldIDs = {gl ? M::GL0001::ACCTID : qm::setup::QMACCT::ACCTID};
  });
  // Descriptions are looked up through a source of their own, so that reading an account does not
  // move the record of the adjustment lines.
  accounts_ = &form_->Make<ui::DataSource>("dsGLACCT", ui::kNoIndex, nullptr);
  accounts_->Set(ui::props::kViewID,
                 std::string(gl ? M::GL0001::kRotoId : qm::setup::QMACCT::kRotoId));
  accounts_->Set(ui::props::kProgramName, std::string(kBatchEntryProgram));
  Attempt([&] {
    accounts_->SetSession(&screen_.UISession()->session(), screen_.company_link()->handle());
    accounts_->Set(ui::props::kActive, true);
  });
  const bool read_only = ReadOnly();
  list.Set(ui::props::kReadOnly, read_only);
  list.Set(ui::props::kAllowAdd, !read_only);
  // Argument 0 is the row, 3 the column's field and 2 the text to show. Rows count from 1, and a
  // row outside the list, or a missing account column, leaves the text as it came.
  list.On(ui::events::kCellText, [this](ui::Event& e) {
    if (e.args.size() < 4 || e.args[3].Text() != kDescriptionColumn) return;
    ui::ViewGrid& l = List();
    const int row = e.args[0].Int(), col = l.ColumnOf(QM_FIELD(QMBTAD, ACCTID));
    if (row >= 1 && row <= l.RowCount() && col > 0)
      e.args[2] = AccountDescription(host::core::TrimmedBlanksBothEnds(l.FieldText(row, col)));
  });
  list.On(ui::events::kCellFormat, [this](ui::Event& e) {
    if (e.args.size() < 5) return;
    ui::ViewGrid& l = List();
    const int row = e.args[0].Int(), col = e.args[1].Int();
    if (col != l.ColumnOf(QM_FIELD(QMBTAD, DISTAMOUNT)) || row < 1 || row > l.RowCount()) return;
    // The sign is read from the stored text, not the formatted one, so the display format cannot
    // hide it. An empty amount counts as not negative.
    const std::string& stored = l.FieldText(row, col);
    e.args[2] = false;
    e.args[3] = !stored.empty() && stored[0] == '-' ? 255 : 0;
    e.args[4] = 0xFFFFFF;
  });
  list.On(ui::events::kCellEdited, [this](ui::Event& e) {
    if (!LoadingBatch) changed_ = true;
    // Choosing another document line must also replace the job fields that depend on it. Loading
    // is left out, so that stored lines are not rewritten while the form fills.
    if (job_ && !LoadingBatch && e.args.size() >= 3 &&
        e.args[2].Text() == QM_FIELD(QMBTAD, DOCLINE))
      ChooseDocumentLine();
    Attempt([&] { static_cast<ui::FieldEditControl&>(form_->Item("fecQMBTSD_ADJAMOUNT")).RecordShown(); });
  });
  list.On(ui::events::kError, [this](ui::Event&) { screen_.messages().ShowErrors(); });
  list.On(ui::events::kKeyPress, [this](ui::Event& e) {
    // Delete while a cell is being edited deletes nothing.
    if (e.args.empty() || e.args[0].Int() != ui::kKeyDelete) return;
    // Setting the key to 0 cancels it. A read-only form swallows Delete in the same way, so no
    // line is lost there.
    if (ReadOnly() || List().edit_row() != 0) {
      e.args[0] = 0;
      return;
    }
    changed_ = true;
  });
  if (!read_only) {
    lines_->On(ui::events::kOnRecordChanged, [this](ui::Event& e) {
      const std::int32_t reason = e.args.empty() ? -1 : e.args[0].Int();
      if (reason == ui::kReasonDelete || reason == ui::kReasonInsert) {
        changed_ = true;
        Attempt([&] { static_cast<ui::FieldEditControl&>(form_->Item("fecQMBTSD_ADJAMOUNT")).RecordShown(); });
      }
    });
  }
}

// Called whenever the grid asks for a description cell, so each account is read once per form and
// then served from descriptions_. A failed read is remembered as an empty text as well, and its
// errors are cleared, so that an unknown account brings up no message at each repaint.
std::string AdjustmentForm::AccountDescription(const std::string& account) {
  const std::string& key = account;
  if (key.empty() || accounts_ == nullptr || !accounts_->active()) return {};
  if (const auto known = descriptions_.find(key); known != descriptions_.end()) return known->second;
  std::string text;
  try {
    // The field name of the adjustment line serves as the key in either view, General Ledger or
    // the cash book's own accounts.
    accounts_->Put(QM_FIELD(QMBTAD, ACCTID), Value(key), false);
    if (accounts_->Read()) {
      text = FieldTextOf(accounts_, screen_.main().applications().gl ? QM_FIELD(GL0001, ACCTDESC)
                                                                     : QM_FIELD(QMACCT, TEXTDESC));
    }
  } catch (...) {
    screen_.errors().Clear();
  }
  descriptions_[key] = text;
  return text;
}

// Fills the job fields of the current adjustment line from the document line the user chose. It
// reads the payables or receivables job lines by payer, document and line number; entry type 1
// means payables, whose payer field has another name, while the remaining names are shared by
// both.
void AdjustmentForm::ChooseDocumentLine() {
  if (invoice_lines_ == nullptr || !invoice_lines_->active()) return;
  try {
    invoice_lines_->Put(gb_.EntryType == 1 ? QM_FIELD(AP0200, IDVEND) : QM_FIELD(AR0200, IDCUST),
                        Value(FieldTextOf(header_, QM_FIELD(QMBTHD, MISCCODE))), false);
    invoice_lines_->Put(QM_FIELD(AR0200, IDINVC),
                        Value(FieldTextOf(sub_, QM_FIELD(QMBTSD, DOCNUMBER))), false);
    invoice_lines_->Put(QM_FIELD(AR0200, CNTLINE), lines_->FieldValue(QM_FIELD(QMBTAD, DOCLINE)),
                        false);
    // A line that cannot be read leaves the job fields as they were.
    if (!invoice_lines_->Read()) return;
    const Value contract = invoice_lines_->FieldValue(QM_FIELD(AR0200, CONTRACT));
    // The same contract value goes into both contract fields, ahead of the project, category and
    // resource that belong under it.
    lines_->Put(QM_FIELD(QMBTAD, CONTRACT), contract, true);
    lines_->Put(QM_FIELD(QMBTAD, FMTCONTNO), contract, true);
    for (const char* field :
         {QM_FIELD(QMBTAD, PROJECT), QM_FIELD(QMBTAD, CATEGORY), QM_FIELD(QMBTAD, RESOURCE)})
      lines_->Put(field, invoice_lines_->FieldValue(field), true);
  } catch (...) {
    screen_.errors().Clear();
  }
  if (screen_.messages().ErrorCount() > 0) screen_.messages().ShowErrors();
  Attempt([&] {
    ui::ViewGrid& l = List();
    // A line still being entered has its own row, which takes precedence over the current one.
    // Reading the row again makes the grid show the values just put into the source behind it.
    const int row = l.new_row() != 0 ? l.new_row() : l.current_row();
    if (row > 0) l.ReadRow(row);
  });
}

// Prepares the finder of a job column just before it opens. The facts gathered here are the
// ledger, the payer, the document and the job codes already on the line; the finder chosen for the
// field is then written into the column's own finder.
void AdjustmentForm::BeforeFinder(ui::Event& e) {
  if (e.args.size() < 5) return;
  const std::string field = e.args[4].Text();
  JobAdjustmentFacts facts;
  facts.payables = gb_.EntryType == 1;
  facts.payer = FieldTextOf(header_, QM_FIELD(QMBTHD, MISCCODE));
  facts.document = FieldTextOf(sub_, QM_FIELD(QMBTSD, DOCNUMBER));
  // The resource's finder follows the current job split's style and type.
  ui::DataSource* split = gb_.JobSubDetailDS;
  Attempt([&] {
    facts.line.contract = FieldTextOf(lines_, QM_FIELD(QMBTAD, CONTRACT));
    facts.line.project = FieldTextOf(lines_, QM_FIELD(QMBTAD, PROJECT));
    facts.line.category = FieldTextOf(lines_, QM_FIELD(QMBTAD, CATEGORY));
    facts.line.contract_style = split->FieldValue(QM_FIELD(QMBTPJSD, CONTSTYLE)).Int();
    facts.line.type = FieldTextOf(split, QM_FIELD(QMBTPJSD, TYPE));
  });
  SetUpJobFinder(JobAdjustmentFinderFor(field, facts), List().Column(field).finder, e);
}

// Loads the lines and then the fields; Adjust calls it once, before Show. Posted lines are
// narrowed by PostedAdjQuery, so that must be set beforehand, whereas live lines are browsed with
// a blank filter.
void AdjustmentForm::MoveToGrid() {
  try {
    if (posted_ != nullptr) {
      posted_->Set(ui::props::kOrder, 0);
      posted_->Browse(PostedAdjQuery, true);
      List().Refresh();
    } else {
      lines_->Browse("", true);
      List().Refresh();
      // The default reference is put just when no line exists yet, so the reference of a document
      // that already has adjustments is kept.
      if (List().Empty()) {
        sub_->Put(
            QM_FIELD(QMBTSD, ADJREF),
            Value(DefaultAdjustmentReference(FieldTextOf(header_, QM_FIELD(QMBTHD, BATCHID)),
                                             FieldTextOf(header_, QM_FIELD(QMBTHD, ENTRYNO)))),
            true);
      }
    }
    // Comes after the default reference so that the bound fields show it. Controls without a data
    // source have no record to show and are passed over.
    for (ui::Control* c : form_->Controls()) {
      if (auto* fe = dynamic_cast<ui::FieldEditControl*>(c); fe != nullptr && fe->data_source())
        Attempt([&] { fe->RecordShown(); });
    }
    form_->Item("lnlMiscDesc")
        .Set(ui::props::kCaption, FieldTextOf(header_, QM_FIELD(QMBTHD, TEXTDESC)));
  } catch (...) {
    const std::string text = screen_.CaughtText();
    screen_.messages().ShowInfoMsg(screen_.messages().GetMsg(25800, text));
  }
}

void AdjustmentForm::Show() {
  // Sizes are remembered separately for the two variants, because the job form is 12600 wide and
  // the plain one 9330. Unloading saves under the same names, which must stay in step.
  RestoreFormSize(screen_, *form_, job_ ? "FM_JADJ_HEIGHT" : "FM_ADJ_HEIGHT",
                  job_ ? "FM_JADJ_WIDTH" : "FM_ADJ_WIDTH");
  form_->Show(true, &screen_.control());
}

// Writes the outcome back to the Apply Amounts side. The event is not touched, so closing is never
// refused; without a change, or in a read-only form, nothing is written at all.
void AdjustmentForm::Closing(ui::Event&) {
  if (ReadOnly() || !changed_) return;
  apply_.MarkAllocationChanged();
  Attempt([&] {
    // A line being typed is kept first.
    if (List().new_row() != 0) List().SaveNewRow();
  });
  Attempt([&] {
    // Tested after the new row is saved, so a line just typed counts. With no lines left the
    // document's adjustment total is set to 0 explicitly, and an open revision at level 2 is
    // posted so that the 0 does not stay pending.
    if (List().Empty()) {
      sub_->Read();
      sub_->Put(QM_FIELD(QMBTSD, ADJAMOUNT), Value(0), true);
      sub_->Update();
      if (sub_->RevisionUnposted(2)) sub_->RevisionPost(2);
    }
  });
  // The document's row of the Apply Amounts list shows the adjustment. The
  // row writes the applied document from what it holds, so the values are
  // taken first and the amount goes first.
  std::vector<std::pair<const char*, Value>> values;
  for (const char* field :
       {QM_FIELD(QMBTSD, ADJAMOUNT), QM_FIELD(QMBTSD, ADJDESC), QM_FIELD(QMBTSD, ADJREF)}) {
    // A value joins the list only once it has been read, so a field that fails is left out and
    // cannot blank the document's row.
    Attempt([&] { values.emplace_back(field, sub_->FieldValue(field)); });
  }
  for (const auto& [field, value] : values) {
    Attempt([&] { documents_->Put(field, value, true); });
  }
  if (screen_.messages().ErrorCount() > 0) screen_.messages().ShowErrors();
}

void AdjustmentForm::Unloading() {
  SaveFormSize(screen_, *form_, job_ ? "FM_JADJ_HEIGHT" : "FM_ADJ_HEIGHT",
               job_ ? "FM_JADJ_WIDTH" : "FM_ADJ_WIDTH");
  // The screen acts on adjustments left unsaved once Apply Amounts closes.
  if (job_ && posted_ == nullptr) Attempt([&] { gb_.WaitCancelled = gb_.WaitCancelled || lines_->Dirty(); });
}

}  // namespace screens::batch_entry
