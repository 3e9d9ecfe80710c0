/*
 * Opens the forms and programs that belong to the editor's current statement line and carries
 * their changes back into it. The forms work on the editor's own line source and report a change
 * through its shared sub-dialog flag, which is cleared before a form opens and read once it
 * closes. ShowLineForm picks the form by name; its callers decide when the line is updated and
 * read again. The details form calls back through its zoom function, so OpenLineSubForm can run
 * while OpenLineDetails is still waiting for that form.
 */
#include "line_form_opener.h"

#include "QMRIMP/layout.h"
#include "screens/framework/field_names.h"
#include "hand_matching.h"
#include "host/ui/desktop.h"
#include "line_details_form.h"
#include "line_forms.h"
#include "matching_editor.h"
#include "matching_rules.h"
#include "rule_tax_form.h"

namespace screens::matching {

namespace QMRIMP = qm::matching::QMRIMP;

namespace ui = host::ui;
using ui::Value;

namespace {

constexpr char kTaxProgram[] = "QM6200";

}  // namespace

// The screen is taken from the editor, and both are held as references, so the editor must outlive
// the opener.
LineFormOpener::LineFormOpener(MatchingEditor& editor) : editor_(editor), screen_(editor.screen()) {}

void LineFormOpener::OpenLineSubForm(const std::string& name) {
  // The tax or optional-field form of the line (from its cell button or the
  // details' zoom): the line updated and read again when it changed.
  editor_.set_sub_dialog_changed(false);
  try {
    if (name == "frmOpt") {
      // The count is taken before command 1 is processed, so that a change made by the processing
      // itself shows up. With 0 before and 3 after, the line is saved and read again; with 3 both
      // times nothing is written at this point.
      const std::int32_t values = editor_.LineInt(QM_FIELD(QMRIMP, VALUES));
      editor_.line_source().Put(QM_FIELD(QMRIMP, PROCESSCMD), Value(1), false);
      editor_.line_source().Process();
      if (editor_.LineInt(QM_FIELD(QMRIMP, VALUES)) != values && !editor_.read_only()) {
        editor_.line_source().Update();
        editor_.line_source().Read();
      }
    }
    ShowLineForm(name);
    // In read-only mode a reported change is not written.
    if (editor_.sub_dialog_changed() && !editor_.read_only()) {
      editor_.line_source().Update();
      editor_.line_source().Read();
    }
  } catch (const ui::UiException&) {
    editor_.messages().ShowErrors();
  }
  // Reached after an exception too, so a flag left set by this form cannot be taken for a change
  // by the next one.
  editor_.set_sub_dialog_changed(false);
}

void LineFormOpener::ShowLineForm(const std::string& name) {
  // A set show_line_form takes the place of every form below. It has to set the editor's
  // sub-dialog flag itself when it changes the line.
  if (editor_.show_line_form) {
    editor_.show_line_form(editor_, name);
    return;
  }
  if (name == "frmDate") {
    // This form gets a pointer to the flag and sets it directly; the tax form further down keeps
    // its own mark, which is copied into the flag after it closes.
    PostingPeriodForm period(screen_, editor_.line_source(), editor_.sub_dialog_flag());
    period.Show(&editor_.form());
    return;
  }
  if (name == "frmOpt") {
    // The values' views report their changes (record events of
    // dsQMRIMPDO and dsQMRIMPHO set SubDialogChanged).
    ShowLineOptionalFields(screen_, editor_.line_source(), editor_.line_header_values(),
                           editor_.line_detail_values(), editor_.read_only(), &editor_.form());
    return;
  }
  if (name == "frmTax") {
    RuleTaxRequest request;
    request.rule = &editor_.line_source();
    request.program = kTaxProgram;
    request.session = &screen_.UISession()->session();
    request.link = screen_.company_link()->handle();
    request.controls = "fecQMRIMP_";
    RuleTaxForm tax(screen_.desktop(), editor_.messages(), request);
    tax.Show(&editor_.form());
    if (tax.changed()) editor_.set_sub_dialog_changed(true);
    return;
  }
  if (name == "frmImpDtl") {
    DetailsContext context;
    context.line = &editor_.line_source();
    context.search = &editor_.line_search();
    context.option = editor_.option();
    context.category = editor_.category();
    context.read_only = editor_.read_only();
    context.tax_tracking = editor_.state().TaxTracking;
    context.decimals = editor_.state().AmountDecimals;
    context.receivables = screen_.main().applications().ar;
    context.payables = screen_.main().applications().ap;
    context.general_ledger = screen_.main().applications().gl;
    // The function captures this opener and is held by the details form, which ends before this
    // call returns. A zoom to tax or optional fields goes through OpenLineSubForm, so the line is
    // saved and read again while the details are still open.
    context.zoom = [this](const std::string& zoom) {
      if (zoom == "batch")
        editor_.GotoQMEntry();
      else if (zoom == "category")
        OpenLineRule();
      else if (zoom == "source")
        OpenLineSourceCode();
      else if (zoom == "distribution")
        OpenLineDistribution();
      else if (zoom == "tax" || zoom == "optional")
        OpenLineSubForm(zoom == "tax" ? "frmTax" : "frmOpt");
    };
    LineDetailsForm details(screen_, context);
    details.Show(&editor_.form());
    editor_.set_sub_dialog_changed(false);  // the form saved what it changed
    return;
  }
  // The forms not built yet: an empty form in their place.
  ui::Form& f = screen_.desktop().NewForm(name);
  f.Move(0, 0, 6000, 3000);
  f.Set(ui::props::kCaption, editor_.form().Get(ui::props::kCaption).Text());
  // The exception is swallowed so that DestroyForm below is still reached.
  try {
    f.Show(true, &editor_.form());
  } catch (const ui::UiException&) {
  }
  screen_.desktop().DestroyForm(f);
}

// The place in the grid is remembered as a bookmark before the entry program opens, because the
// refresh afterwards rebuilds the rows. With an empty grid or a failed bookmark the mark stays an
// empty value and is handed to ReturnTo as such. Redrawing is off in between, so the rebuild does
// not show.
void LineFormOpener::OpenLineEntry() {
  Value mark;
  try {
    if (!editor_.lines().Empty()) mark = editor_.line_source().RecordBookMark();
  } catch (const ui::UiException&) {
  }
  editor_.GotoQMEntry();
  editor_.lines().Set(ui::props::kRedraw, false);
  editor_.RefreshStatementGrid();
  editor_.ReturnTo(mark);
  editor_.lines().Set(ui::props::kRedraw, true);
}

void LineFormOpener::EditPostingPeriod() {
  // A line with SWBTCHPOST or SWPOSTTOQM at 1 keeps its period, as does any line in read-only
  // mode.
  if (editor_.read_only() || editor_.LineInt(QM_FIELD(QMRIMP, SWBTCHPOST)) == 1 ||
      editor_.LineInt(QM_FIELD(QMRIMP, SWPOSTTOQM)) == 1)
    return;
  editor_.set_sub_dialog_changed(false);
  ShowLineForm("frmDate");
  if (editor_.sub_dialog_changed()) {
    try {
      editor_.line_source().Update();
      editor_.line_source().Read();
    } catch (const ui::UiException&) {
      editor_.messages().ShowErrors();
    }
    // Runs after a refused update as well, so the row is read again either way.
    editor_.ReadLineRow();
  }
}

// The order matters: unsaved grid edits are written first, because the Read before the form would
// drop them. List events stay suppressed from there until the row has been read again, on the
// error path too.
void LineFormOpener::OpenLineDetails() {
  if (editor_.list_events_suppressed() || editor_.lines().Empty()) return;
  editor_.SuppressListEvents(true);
  try {
    // What the grid holds unsaved is saved first; an unchanged line is not
    // written again.
    if (!editor_.read_only() && editor_.line_source().Dirty()) editor_.line_source().Update();
    PrepareLineDetails();
    editor_.line_source().Read();
    editor_.set_sub_dialog_changed(false);
    // True just while the form is shown; the exception path resets it as well, so details_open
    // cannot stay true after a failure.
    details_open_ = true;
    ShowLineForm("frmImpDtl");
    details_open_ = false;
    // ShowLineForm clears the flag after the built-in details form, so this update is for a
    // show_line_form hook that reported a change. The Read after it runs in either case.
    if (editor_.sub_dialog_changed() && !editor_.read_only()) editor_.line_source().Update();
    editor_.line_source().Read();
    editor_.set_sub_dialog_changed(false);
  } catch (const ui::UiException&) {
    details_open_ = false;
    editor_.messages().ShowErrors();
  }
  editor_.ReadLineRow();
  editor_.SuppressListEvents(false);
}

// Chooses the command by the line's batch mark: 2 or 3 puts command 0 through the data source, 0
// or 1 puts command 2 straight into the view. Without an active view the second case puts nothing.
// Errors are cleared, not shown, so a failure here does not keep the details from opening.
void LineFormOpener::PrepareLineDetails() {
  try {
    if (editor_.LineInt(QM_FIELD(QMRIMP, SWFORBATCH)) > 1) {
      editor_.line_source().Put(QM_FIELD(QMRIMP, PROCESSCMD), Value(0), false);
    } else if (host::client::View* v = editor_.line_source().ActiveView()) {
      // The view's own field, not the data source's: no field events.
      v->Put(QM_FIELD(QMRIMP, PROCESSCMD), "2", false);
    }
    (void)editor_.line_source().Presentation(QM_FIELD(QMRIMP, SWFORBATCH));
  } catch (const ui::UiException&) {
    editor_.messages().ClearErrors();
  }
}

// The key has four parts: rule set, category, transaction code and the line's DFAULTUNIQ, of which
// the last is trimmed here.
void LineFormOpener::OpenLineRule() {
  editor_.Launch("QM6203",
                 LineRuleKey(editor_.state().RulesTemplate, editor_.LineField(QM_FIELD(QMRIMP, CATEGORY)),
                             editor_.LineField(QM_FIELD(QMRIMP, TRANSCODE)),
                             TrimBlanks(editor_.LineField(QM_FIELD(QMRIMP, DFAULTUNIQ)))));
}

void LineFormOpener::OpenLineDistribution() {
  // Distribution codes are opened for entry type 0; for a vendor or customer line the call does
  // nothing.
  if (editor_.LineInt(QM_FIELD(QMRIMP, IENTRYTYPE)) != 0) return;
  editor_.Launch("QM4400", CodeKey65(editor_.LineField(QM_FIELD(QMRIMP, DISTCODE))));
}

void LineFormOpener::OpenLineSourceCode() {
  editor_.Launch("QM4300", CodeKey65(editor_.LineField(QM_FIELD(QMRIMP, SRCECODE))));
}

}  // namespace screens::matching
