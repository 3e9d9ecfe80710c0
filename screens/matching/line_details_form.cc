/*
 * Builds and runs the dialog that shows one statement line and edits the defaults of its entry.
 * The controls are bound straight to the caller's line data source, so an edit is at once in the
 * current record, and Save only writes that record. A second source, used for searching, takes the
 * typed reference, so that looking for a line does not alter the one shown. Moves by button or by
 * reference end in SetupDetail, which fills the form again. Two pieces of state tie the methods
 * together: loading_ marks changes the form makes itself, and the enabled flag of the Save button
 * is the record of unsaved changes.
 */
#include "line_details_form.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "QMACCT/layout.h"
#include "QMDISTH/layout.h"
#include "QMMISC/layout.h"
#include "QMRIMP/layout.h"
#include "QMRIMPHD/layout.h"
#include "QMSRCE/layout.h"
#include "QMTRHD/layout.h"
#include "QMZQDF/layout.h"
#include "QMZQTC/layout.h"
#include "editor_filters.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "hand_matching.h"
#include "history_filters.h"
#include "host/db/filter.h"
#include "host/ui/desktop.h"
#include "host/ui/field_edit.h"
#include "host/ui/grid.h"
#include "host/ui/names.h"
#include "line_details_parts.h"
#include "line_forms.h"
#include "matching_rules.h"
#include "modules/ap_layout.h"
#include "modules/ar_layout.h"
#include "modules/gl_layout.h"
#include "modules/tx_layout.h"
#include "statement_matching_screen.h"

namespace screens::matching {

namespace AP0015 = host::modules::AP0015;
namespace AR0024 = host::modules::AR0024;
namespace GL0001 = host::modules::GL0001;
namespace QMACCT = qm::setup::QMACCT;
namespace QMDISTH = qm::setup::QMDISTH;
namespace QMMISC = qm::setup::QMMISC;
namespace QMRIMP = qm::matching::QMRIMP;
namespace QMRIMPHD = qm::matching::QMRIMPHD;
namespace QMSRCE = qm::setup::QMSRCE;
namespace QMTRHD = qm::transactions::QMTRHD;
namespace QMZQDF = qm::matching::QMZQDF;
namespace QMZQTC = qm::matching::QMZQTC;
namespace TX0001 = host::modules::TX0001;
namespace TX0003 = host::modules::TX0003;

namespace ui = host::ui;
using ui::Value;
using namespace line_details_parts;

namespace {

// Two columns of fields fit the width: 150 + 4500 + 150 + 4500 = 9300, inside frames that are 9420
// wide.
constexpr double kDetailsWidth = 9600, kDetailsHeight = 9060, kFieldW = 4500, kFieldH = 300;
constexpr char kSaveQuestion[] = "Do you want to save changes?";
// The reference's buttons: first, previous, next, last.
constexpr std::pair<const char*, const char*> kSteps[] = {
    {"cmdFirstLine", "|<"}, {"cmdPreviousLine", "<"}, {"cmdNextLine", ">"}, {"cmdLastLine", ">|"}};

// One entry of the layout table; Build turns it into a bound control whose name is derived from
// the field.
struct Placed {
  const char* field;
  const char* caption;
  int text;    // its caption in the screen's library (0: none)
  int column;  // 0 left, 1 right
  int row;
  bool defaults;  // in the frame "Defaults for Batch"
};
// Row 6 is left free for the status and the variance, and the left of row 7 for the batch, which
// Build places by hand.
constexpr Placed kFields[] = {
    {QM_FIELD(QMRIMP, IMPSTATUS), "Import Status", 0, 1, 0, false},
    {QM_FIELD(QMRIMP, SWPOSTTOQM), "Plin Posted", 1318, 0, 1, false},
    {QM_FIELD(QMRIMP, SWFORBATCH), "Select For Batch", 1279, 1, 1, false},
    {QM_FIELD(QMRIMP, DATE), "Stmt. Date", 1281, 0, 3, false},
    {QM_FIELD(QMRIMP, AMOUNT), "Import Amt.", 1282, 1, 3, false},
    {QM_FIELD(QMRIMP, QMREF), "QM Ref.", 1283, 0, 4, false},
    {QM_FIELD(QMRIMP, QMAMOUNT), "QM Amount", 1284, 1, 4, false},
    {QM_FIELD(QMRIMP, TRANSCODE), "Trans.Code", 1301, 0, 5, false},
    {QM_FIELD(QMRIMP, STMTNO), "Stmt", 1288, 1, 5, false},
    {QM_FIELD(QMRIMP, BT2GLRATE), "Exchange Rate", 1353, 1, 7, false},
    {QM_FIELD(QMRIMP, COMMENTS), "Comments", 1307, 0, 10, true},
    {QM_FIELD(QMRIMP, CATEGORY), "Category", 1298, 1, 10, true},
    {QM_FIELD(QMRIMP, AUTONUMBER), "Auto Number", 1299, 0, 11, true},
    {QM_FIELD(QMRIMP, PREFIX), "Prefix", 1310, 1, 11, true},
    {QM_FIELD(QMRIMP, NEXTNUMBER), "Generated No.", 1300, 0, 12, true},
    {QM_FIELD(QMRIMP, ENTRYDESC), "Entry Description", 1302, 1, 12, true},
    {QM_FIELD(QMRIMP, SRCECODE), "Source Code", 1228, 0, 13, true},
    {QM_FIELD(QMRIMP, ACCTID), "Account Code", 1229, 1, 13, true},
    {QM_FIELD(QMRIMP, DISTCODE), "Distribution Code", 1305, 0, 14, true},
    {QM_FIELD(QMRIMP, MISCCODE), "Misc.Code", 1317, 1, 14, true},
    {QM_FIELD(QMRIMP, TAXGROUP), "Tax Group", 1312, 0, 15, true},
    {QM_FIELD(QMRIMP, CLASSTYPE), "Tax Type", 1313, 1, 15, true},
    {QM_FIELD(QMRIMP, TAXCLASS1), "Tax Class", 1343, 0, 16, true},
    {QM_FIELD(QMRIMP, SWTAXINCL1), "Tax Inclusive", 1344, 1, 16, true},
    {QM_FIELD(QMRIMP, IENTRYTYPE), "Type", 1287, 0, 17, true},
    {QM_FIELD(QMRIMP, AUTOALLOC), "Allocation Mode", 1306, 1, 17, true},
};

// The miscellaneous code's caption by the active ledgers.
struct MiscCaption {
  int text;
  const char* fallback;
};
// The case of both ledgers is tested first, since either single test would also accept it. The
// number selects the library text and the fallback goes with it.
MiscCaption MiscCodeCaption(bool receivables, bool payables) {
  if (receivables && payables) return {1311, "Misc/Vend/Cust"};
  if (payables) return {1315, "Misc/Vendor"};
  if (receivables) return {1316, "Misc/Customer"};
  return {1317, "Misc.Code"};
}

// The fields with a description box beside them, in the order of the
// form's lookups, and their boxes.
constexpr std::pair<const char*, const char*> kDescribed[] = {
    {QM_FIELD(QMRIMP, TRANSCODE), "lblTRANSCODE_DESC"},
    {QM_FIELD(QMRIMP, SRCECODE), "lblSourceCode_Desc"},
    {QM_FIELD(QMRIMP, ACCTID), "lblACCTID_DESC"},
    {QM_FIELD(QMRIMP, TAXGROUP), kTaxGroupDescription}};
// The defaults with a finder button.
constexpr std::string_view kWithFinder[] = {
    QM_FIELD(QMRIMP, QMREF),    QM_FIELD(QMRIMP, CATEGORY), QM_FIELD(QMRIMP, SRCECODE),
    QM_FIELD(QMRIMP, ACCTID),   QM_FIELD(QMRIMP, DISTCODE), QM_FIELD(QMRIMP, MISCCODE),
    QM_FIELD(QMRIMP, TAXGROUP), QM_FIELD(QMRIMP, TAXCLASS1)};
constexpr double kCodeW = 2600;  // a described code's control; its description beside it

}  // namespace

namespace {
// The context is taken by value, so the bank and template are replaced in a copy and the caller's
// own stays as it was.
DetailsContext WithScreenBank(StatementMatchingScreen& screen, DetailsContext context) {
  context.bank = screen.state().BankCode;
  context.rules_template = screen.state().RulesTemplate;
  return context;
}
}  // namespace

// The cast selects the constructor for any screen; without it the call would resolve to this same
// constructor and delegate to itself.
LineDetailsForm::LineDetailsForm(StatementMatchingScreen& screen, const DetailsContext& context)
    : LineDetailsForm(static_cast<framework::ScreenShell&>(screen), WithScreenBank(screen, context)) {}

LineDetailsForm::LineDetailsForm(framework::ScreenShell& screen, const DetailsContext& context)
    : screen_(screen), context_(context) {
  // Order matters: SetupDetail writes to controls that Build makes and reads the lookup ids that
  // RegisterLookups stores.
  Build();
  RegisterLookups();
  // The boxes show the line as read before the form was made.
  for (ui::Control* c : form_->Controls())
    if (auto* fe = dynamic_cast<ui::FieldEditControl*>(c); fe != nullptr && fe->data_source() != nullptr)
      fe->RecordShown();
  SetupDetail();
}

// Clearing the shared pointer first silences the handlers left on the data sources, so nothing
// done below can call back into a form that is half gone.
LineDetailsForm::~LineDetailsForm() {
  *alive_ = nullptr;
  for (std::int32_t id : lookups_) {
    // An id of 0 is a lookup that was not registered, so there is nothing to release.
    if (id == 0) continue;
    // The refusal is caught here because an exception that leaves a destructor ends the program.
    try {
      context_.line->UnregisterLookup(id);
    } catch (const ui::UiException&) {
      screen_.messages().ClearErrors();
    }
  }
  if (form_ != nullptr) screen_.desktop().DestroyForm(*form_);
}

// Makes the controls and connects their handlers, but shows no values of the line; that is left to
// SetupDetail. Controls that are fetched by name further down must have been added above.
void LineDetailsForm::Build() {
  form_ = &screen_.desktop().NewForm("frmImpDtl");
  ui::Form& f = *form_;
  const framework::ScreenServices services = screen_.services();
  // Number 0 means the library has no text for the caption, so the fallback is used without
  // asking.
  const auto text = [&](int number, const char* fallback) {
    return number == 0 ? std::string(fallback) : services.ScreenText(number, fallback);
  };
  f.Move(0, 0, kDetailsWidth, kDetailsHeight);
  f.Set(ui::props::kCaption, std::string("Details"));
  ui::Control& imported = f.Add(ui::ControlKind::kFrame, "frameImported");
  imported.Move(90, 1140, kDetailsWidth - 180, 2220);
  imported.Set(ui::props::kCaption, text(1625, "Imported Values"));
  ui::Control& defaults = f.Add(ui::ControlKind::kFrame, "frameDefaults");
  defaults.Move(90, 3720, kDetailsWidth - 180, 4320);
  defaults.Set(ui::props::kCaption, text(1626, "Defaults for Batch"));
  // The reference at the top: typed, it looks the line up (the search
  // source's field, so that typing never renames the line).
  auto& reference = f.Make<ui::FieldEditControl>("fecQMRIMP_REFERENCE", ui::kNoIndex, nullptr);
  reference.Bind(context_.search, QM_FIELD(QMRIMP, REFERENCE));
  reference.Set(ui::props::kCaption, text(1280, "Reference"));
  reference.set_label_width(1500);
  reference.Move(150, 120, kFieldW, kFieldH);
  for (int i = 0; i < 4; ++i) {
    ui::Control& b = f.Add(ui::ControlKind::kCommandButton, kSteps[i].first);
    b.Move(150 + kFieldW + 60 + i * 420, 120, 400, kFieldH);
    b.Set(ui::props::kCaption, std::string(kSteps[i].second));
    // The index is captured by value and is the code Step expects, so the order of kSteps must
    // stay first, previous, next, last.
    b.On(ui::events::kClick, [this, i](ui::Event&) { Step(i); });
  }
  // The row gives the top position. COMMENTS, row 10 in the defaults, lands at 420 + 11 * 360 =
  // 4380; AMOUNT, row 3 among the imported values, at 420 + 3 * 360 = 1500.
  for (const Placed& p : kFields) {
    auto& c = f.Make<ui::FieldEditControl>(Control(p.field), ui::kNoIndex, p.defaults ? &defaults : &imported);
    c.Bind(context_.line, p.field);
    c.Set(ui::props::kCaption, text(p.text, p.caption));
    c.set_label_width(1500);
    // The defaults start a row down, under the posting period.
    c.Move(150 + p.column * (kFieldW + 150), 420 + (p.row + (p.defaults ? 1 : 0)) * 360, kFieldW, kFieldH);
    c.On(ui::events::kError, [this](ui::Event&) { screen_.messages().ShowErrors(); });
    // A std::string copy, so that the handler owns its field name and the comparisons in
    // BeforeFinder are of text, not of pointers.
    const std::string field = p.field;
    c.ShowButtons(std::find(std::begin(kWithFinder), std::end(kWithFinder), field) != std::end(kWithFinder),
                  false);
    c.On(ui::events::kButtonClick, [this, field](ui::Event& e) { BeforeFinder(field, e); });
  }
  reference.ShowButtons(true, false);
  reference.On(ui::events::kButtonClick,
               [this](ui::Event& e) { BeforeFinder(QM_FIELD(QMRIMP, REFERENCE), e); });
  // The posting period, offered from the ledger of the line's entry type
  // as its list opens; a pick is a change.
  ui::Control& period_caption = f.Add(ui::ControlKind::kLabel, "lblPeriod", ui::kNoIndex, &defaults);
  // This is the row the defaults leave free by starting one down: 420 + 10 * 360 = 4020. The
  // picker begins at 150 + 1500 = 1650, in line with the values of the other fields.
  period_caption.Move(150, 420 + 10 * 360, 1500, kFieldH);
  period_caption.Set(ui::props::kCaption, text(1381, "Period"));
  auto& picker = f.Make<ui::PeriodPicker>("fecQMRIMP_YEARPERIOD", ui::kNoIndex, &defaults);
  picker.Move(1650, 420 + 10 * 360, kFieldW - 1500, kFieldH);
  picker.On(ui::events::kChange, [this](ui::Event&) {
    // SetupDetail fills the picker with loading_ set; without this test merely showing a line
    // could write its period back.
    if (loading_) return;
    // Save is enabled only when PutLinePeriod reports that it put the period.
    if (PutLinePeriod(screen_, form_->Item("fecQMRIMP_YEARPERIOD"), *context_.line))
      Enable("APP_Save_Button", true);
  });
  picker.On(ui::events::kError, [this](ui::Event&) { screen_.messages().ShowErrors(); });
  // Narrows the control of a described code from 4500 to 2600 and puts its description in the
  // remaining 4500 - 2600 - 60 = 1840. The codes must exist by now, as they are found by name.
  for (const auto& [field, box] : kDescribed) {
    ui::Control& code = f.Item(Control(field));
    code.Move(code.Left(), code.Top(), kCodeW, kFieldH);
    ui::Control& d = f.Add(ui::ControlKind::kLabel, box, ui::kNoIndex, code.container());
    d.Move(code.Left() + kCodeW + 60, code.Top(), kFieldW - kCodeW - 60, kFieldH);
  }
  // Created before they are placed below; SetupDetail later finds them by these names, and Item is
  // used there without a check.
  for (const char* label : {"lblStatus", "lblVariance", "txtBatchEntry", "lblBatch"})
    f.Add(ui::ControlKind::kLabel, label, ui::kNoIndex, &imported);
  // The status and the variance: read-only texts after their captions.
  const std::pair<const char*, std::string> texts[] = {{"lblStatus", text(1627, "QM Status")},
                                                       {"lblVariance", text(1286, "Variance")}};
  for (int i = 0; i < 2; ++i) {
    const double left = 150 + i * (kFieldW + 150);
    ui::Control& caption =
        f.Add(ui::ControlKind::kLabel, std::string(texts[i].first) + "_Caption", ui::kNoIndex, &imported);
    caption.Move(left, 420 + 6 * 360, 1500, kFieldH);
    caption.Set(ui::props::kCaption, texts[i].second);
    f.Item(texts[i].first).Move(left + 1500, 420 + 6 * 360, kFieldW - 1500, kFieldH);
  }
  f.Item("lblBatch").Move(150, 420 + 7 * 360, 1500, kFieldH);
  f.Item("lblBatch").Set(ui::props::kCaption, text(1320, "Batch"));
  f.Item("txtBatchEntry").Move(1650, 420 + 7 * 360, 3000, kFieldH);
  // The zoom buttons beside their fields.
  // The zoom buttons in two rows under the defaults, each after the
  // caption of what it opens.
  struct Zoom {
    const char* name;
    const char* kind;
    int text;
    const char* caption;
  };
  const Zoom zooms[] = {{"fecQMBATCH_ZOOM", "batch", 1320, "Batch"},
                        {"fecQMCATG_ZOOM", "category", 1298, "Category"},
                        {"fecQMSOURCE_ZOOM", "source", 1228, "Source Code"},
                        {"fecQMDIST_ZOOM", "distribution", 1305, "Distribution Code"},
                        {"fecQMTAX_ZOOM", "tax", 1312, "Tax Group"},
                        {"fecQMOPT_ZOOM", "optional", 1314, "Optional Fields"}};
  int at = 0;
  for (const Zoom& zoom : zooms) {
    auto& z = f.Make<ui::FieldEditControl>(zoom.name, ui::kNoIndex, &defaults);
    z.ShowButtons(false, false);
    z.ShowZoomButton(true);
    z.Set(ui::props::kCaption, text(zoom.text, zoom.caption));
    z.set_label_width(2000);
    // Three to a row: the fifth button, at = 4, gets column 1 of the second row, so left 150 +
    // 3100 = 3250 and top 420 + 20 * 360 = 7620.
    z.Move(150 + (at % 3) * 3100, 420 + (19 + at / 3) * 360, 2400, kFieldH);
    ++at;
    // Held as a std::string so that the tests in the handler compare the text rather than
    // addresses.
    const std::string kind = zoom.kind;
    z.On(ui::events::kButtonClick, [this, kind](ui::Event& e) {
      // Other buttons of the control raise the same event and are ignored. The test of
      // context_.zoom matters because calling an empty std::function throws.
      if (e.args.empty() || e.args[0].Int() != ui::kButtonZoom || loading_ || !context_.zoom) return;
      // The tax and distribution zooms are a cash book line's.
      if ((kind == "tax" || kind == "distribution") && Int(QM_FIELD(QMRIMP, IENTRYTYPE)) != 0)
        return;
      context_.zoom(kind);
      // The caller's routine may have changed the line, so the texts and the enabling rules are
      // worked out again.
      SetupDetail();
    });
  }
  Visible("fecQMTAX_ZOOM", context_.tax_tracking);
  // 9060 - 400 - 360 - 90 = 8210, which is below the defaults frame that ends at 3720 + 4320 =
  // 8040.
  const double bottom = kDetailsHeight - 400 - 360 - 90;
  ui::Control& save = f.Add(ui::ControlKind::kCommandButton, "APP_Save_Button");
  save.Move(90, bottom, 1260, 360);
  save.Set(ui::props::kCaption, text(1221, "&Save"));
  save.On(ui::events::kClick, [this](ui::Event&) { Save(); });
  ui::Control& close = f.Add(ui::ControlKind::kCommandButton, "APP_Close_Button");
  close.Move(kDetailsWidth - 90 - 1260, bottom, 1260, 360);
  close.Set(ui::props::kCaption, text(1026, "&Close"));
  // Only unloads; a pending change is written by Show after the form has closed.
  close.On(ui::events::kClick, [this](ui::Event&) { form_->Unload(); });
  if (history()) {
    // The history's form only shows: nothing to save.
    save.Set(ui::props::kVisible, false);
    // Hiding alone would not do: changed() reads the enabled flag, and Show and AskSavePending act
    // on it.
    save.Set(ui::props::kEnabled, false);
    imported.Set(ui::props::kEnabled, false);
  }
  // Replaces the caption that the table gave this field, so it must follow the loop over kFields.
  const MiscCaption misc = MiscCodeCaption(context_.receivables, context_.payables);
  f.Item(Control(QM_FIELD(QMRIMP, MISCCODE)))
      .Set(ui::props::kCaption, text(misc.text, misc.fallback));
  // Change tracking: a field the user changed enables Save; only 0 and 1
  // can be chosen for the batch mark.
  // The handlers outlive the form on the editor's data sources: each asks
  // whether the form is still there.
  context_.line->On(ui::events::kOnRecordChanged, [alive = alive_](ui::Event& e) {
    if (*alive != nullptr) (*alive)->LineChanged(e);
  });
  context_.search->On(ui::events::kOnRecordChanged, [alive = alive_](ui::Event& e) {
    if (*alive != nullptr) (*alive)->SearchChanged(e);
  });
}

// Registers the four description lookups on the line source. The line's fields are paired by
// position with the view's key fields in targets, and returned is the view's field that holds the
// description.
void LineDetailsForm::RegisterLookups() {
  struct Lookup {
    std::vector<std::string> fields;
    const char* view;
    std::vector<std::string> targets;
    const char* returned;
  };
  // Chooses where account descriptions come from: field 3 of the general ledger's view when that
  // ledger is active, else field 2 of QMACCT.
  const bool gl = context_.general_ledger;
  const Lookup wanted[] = {
      {{QM_FIELD(QMRIMP, BANKNO), QM_FIELD(QMRIMP, TRANSCODE)}, QMZQTC::kRotoId, {"1", "2"}, "3"},
      {{QM_FIELD(QMRIMP, SRCECODE)}, QMSRCE::kRotoId, {"1"}, "2"},
      {{QM_FIELD(QMRIMP, ACCTID)}, gl ? GL0001::kRotoId : QMACCT::kRotoId, {"1"}, gl ? "3" : "2"},
      {{QM_FIELD(QMRIMP, TAXGROUP), QM_FIELD(QMRIMP, CLASSTYPE)},
       TX0003::kRotoId,
       {"1", "2"},
       "3"}};
  // Index i also selects the entry of kDescribed, so both lists must keep the same order.
  for (int i = 0; i < 4; ++i) {
    try {
      lookups_[i] = context_.line->RegisterLookup(wanted[i].fields, wanted[i].view, 0,
                                                  wanted[i].targets, wanted[i].returned);
    } catch (const ui::UiException&) {
      // A refused registration leaves the id at 0; ShowDescriptions then shows an empty box and
      // the rest of the form still works.
      screen_.messages().ClearErrors();
    }
  }
}

void LineDetailsForm::ShowDescriptions() {
  for (int i = 0; i < 4; ++i) {
    // Starts empty for each box and is written in every case, so an empty code or a failed lookup
    // clears the description of the line shown before.
    std::string text;
    if (lookups_[i] != 0 && !Text(kDescribed[i].first).empty()) {
      try {
        text = TrimBlanks(context_.line->GetLookupValue(lookups_[i]).Text());
      } catch (const ui::UiException&) {
        screen_.messages().ClearErrors();
      }
    }
    form_->Item(kDescribed[i].second).Set(ui::props::kCaption, text);
  }
}

// Reacts to a field changed on the line source while the form is open: corrects the batch mark,
// applies the rules of the entry type, refreshes the descriptions and enables Save.
void LineDetailsForm::LineChanged(ui::Event& e) {
  {
    // Lets through only single-field changes on a form that is shown. Record moves, the form's own
    // puts under loading_ and the history form must not enable Save.
    if (loading_ || history() || form_ == nullptr || !form_->shown() || e.args.size() < 2 ||
        e.args[0].Int() != ui::kReasonField)
      return;
    // A mark of 3 becomes 1. A value above 1 left in the record would make SetupDetail lock the
    // defaults at its next fill.
    if (e.args[1].Text() == QM_FIELD(QMRIMP, SWFORBATCH) && Int(QM_FIELD(QMRIMP, SWFORBATCH)) > 1) {
      // The put raises this same event, and the flag stops it from being handled again inside
      // itself.
      loading_ = true;
      context_.line->Put(QM_FIELD(QMRIMP, SWFORBATCH), Value(1), false);
      loading_ = false;
    }
    if (e.args[1].Text() == QM_FIELD(QMRIMP, IENTRYTYPE)) {
      // Called before the ledger is set because it may put the entry type back to 0; the period
      // picker then gets the ledger of the type that remains.
      SetupAutoAllocFields();
      form_->Item("fecQMRIMP_YEARPERIOD")
          .Set("Ledger", LedgerOfEntryType(Int(QM_FIELD(QMRIMP, IENTRYTYPE))));
    }
    // Leaving a described code shows its description.
    const std::string field = e.args[1].Text();
    // CLASSTYPE has no box of its own, but it is the second key of the tax group lookup, so a new
    // value can change that description.
    if (field == QM_FIELD(QMRIMP, CLASSTYPE) ||
        std::any_of(std::begin(kDescribed), std::end(kDescribed),
                    [&](const auto& d) { return field == d.first; }))
      ShowDescriptions();
    Enable("APP_Save_Button", true);
  }
}

// Configures the finder just before it opens, so that its filter and start key follow the line as
// it is now. Setting the event's second argument to 1 keeps it from opening.
void LineDetailsForm::BeforeFinder(const std::string& field, ui::Event& e) {
  if (e.args.empty() || e.args[0].Int() != ui::kButtonFinder) return;
  auto& control = static_cast<ui::FieldEditControl&>(form_->Item(
      field == QM_FIELD(QMRIMP, REFERENCE) ? "fecQMRIMP_REFERENCE" : Control(field.c_str())));
  ui::Finder& finder = control.finder();
  try {
    if (field == QM_FIELD(QMRIMP, REFERENCE)) {
      // The lines of the editor's selection, from the current one.
      if (AskSavePending()) {
        e.args[1] = 1;
        return;
      }
      // An empty reference asks for the whole selection instead of a single line.
      finder.Filter = SelectionFilter("");
      finder.InitKeyType = 3;
      if (history()) {
        // REFERENCE, DATE, AMOUNT, SHOWSTATUS, CATEGORY, TRANSCODE of QM0066.
        finder.ViewID = QMRIMPHD::kRotoId;
        finder.Order = 1;
        finder.DisplayFieldIDs = {4, 5, 6, 25, 28, 29};
        // The history's key has the import sequence between bank and reference; the editor's key
        // below goes from bank straight to reference.
        finder.InitKeyValue = {Value(context_.bank), Value(context_.history_sequence),
                               Value(Text(QM_FIELD(QMRIMP, REFERENCE)))};
        finder.ReturnFieldIDs = {4};
      } else {
        finder.ViewID = QMRIMP::kRotoId;
        finder.DisplayFieldIDs = {2, 4, 5, 25, 28, 29};
        finder.InitKeyValue = {Value(context_.bank), Value(Text(QM_FIELD(QMRIMP, REFERENCE)))};
        finder.ReturnFieldIDs = {2};
      }
    } else if (field == QM_FIELD(QMRIMP, QMREF)) {
      // The cash book transactions of the editor's bank.
      finder.ViewID = QMTRHD::kRotoId;
      finder.Filter = framework::TextCondition(QM_FIELD(QMTRHD, BANKCODE), "=", context_.bank);
    } else if (!LineDefaultsFinder(field, *context_.line, context_.rules_template,
                                   context_.general_ledger, finder)) {
      e.args[1] = 1;  // no finder on this field
    }
  } catch (const ui::UiException&) {
    screen_.messages().ClearErrors();
  }
}

// A reference typed or picked at the top arrives here as a change of the search source. The puts
// that SetupDetail and FindReference make are kept out by loading_.
void LineDetailsForm::SearchChanged(ui::Event& e) {
  if (loading_ || e.args.size() < 2 || e.args[0].Int() != ui::kReasonField ||
      e.args[1].Text() != QM_FIELD(QMRIMP, REFERENCE))
    return;
  FindReference(TrimBlanks(context_.search->FieldValue(QM_FIELD(QMRIMP, REFERENCE)).Text()));
}

void LineDetailsForm::Enable(const char* name, bool enabled) {
  // A name that is not on the form is passed over silently, so a misspelt one shows no error and
  // simply has no effect.
  if (ui::Control* c = form_->Find(name); c != nullptr) c->Set(ui::props::kEnabled, enabled);
}

void LineDetailsForm::Visible(const char* name, bool shown) {
  if (ui::Control* c = form_->Find(name); c != nullptr) c->Set(ui::props::kVisible, shown);
}

std::int32_t LineDetailsForm::Int(const char* field) const {
  // Text that does not start with a number, or a field that could not be read, gives 0, which is
  // also the value of a real entry type and status.
  return std::atoi(Text(field).c_str());
}

// Blanks are trimmed so that the tests for an empty code also hold for padded fields. A refused
// read counts as empty.
std::string LineDetailsForm::Text(const char* field) const {
  try {
    return TrimBlanks(context_.line->FieldValue(field).Text());
  } catch (const ui::UiException&) {
    return {};
  }
}

// The Save button's enabled flag is the only record of pending changes, so code that sets the
// button also decides whether closing writes the line and whether a step asks first.
bool LineDetailsForm::changed() const {
  return form_->Item("APP_Save_Button").Get(ui::props::kEnabled).Bool();
}

std::string LineDetailsForm::SelectionFilter(std::string_view reference) const {
  if (history())
    return HistoryDetailsFilter(context_.bank, context_.history_sequence, reference, context_.option,
                                context_.category);
  return DetailsLineFilter(context_.bank, reference, context_.option, context_.category);
}

bool LineDetailsForm::Save() {
  if (context_.read_only) return false;
  try {
    context_.line->Update();
    // Reads the line back after the update, so that the form goes on from the stored record.
    context_.line->Read();
    // Reached only when both calls succeed; after a refusal Save stays enabled and the change
    // still counts as pending.
    Enable("APP_Save_Button", false);
    return true;
  } catch (const ui::UiException&) {
    screen_.messages().ShowErrors();
    return false;
  }
}

bool LineDetailsForm::FindReference(const std::string& typed) {
  // An empty text or the reference already shown needs no move and counts as found.
  if (typed.empty() || typed == Text(QM_FIELD(QMRIMP, REFERENCE))) return true;
  // Held over the search and the puts below, so that neither source's change handler takes them
  // for the user's typing.
  loading_ = true;
  bool found = false;
  try {
    context_.search->FilterSelect(SelectionFilter(typed), true, 0, 1);
    if (context_.search->FilterFetch(false)) {
      // The caller's own move is preferred, as it keeps the caller's line source on the line
      // shown; the counter identifies the line there.
      if (context_.go_to_line) {
        found = context_.go_to_line(context_.search->FieldValue(QM_FIELD(QMRIMP, COUNTER)).Int());
      } else {
        // Without that function the line is reached by key: bank, reference and counter are put
        // first, and Read then fetches the record they name.
        context_.line->Put(QM_FIELD(QMRIMP, BANKCODE),
                           context_.search->FieldValue(QM_FIELD(QMRIMP, BANKCODE)), false);
        context_.line->Put(QM_FIELD(QMRIMP, REFERENCE),
                           context_.search->FieldValue(QM_FIELD(QMRIMP, REFERENCE)), false);
        context_.line->Put(QM_FIELD(QMRIMP, COUNTER),
                           context_.search->FieldValue(QM_FIELD(QMRIMP, COUNTER)), false);
        found = context_.line->Read();
      }
    }
  } catch (const ui::UiException&) {
    screen_.messages().ClearErrors();
  }
  if (!found) {
    screen_.messages().ShowErrorMsg("Reference " + typed + " was not found for the selected range.");
  }
  loading_ = false;
  // Runs after a failed search too: it puts the reference of the line still shown back in the box
  // in place of the typed one.
  SetupDetail();
  return found;
}

bool LineDetailsForm::AskSavePending() {
  if (!changed()) return false;
  switch (screen_.messages().AskYesNoCancel(kSaveQuestion, "", ui::kBoxDefaultButton2)) {
    case ui::kAnswerYes:
      // A failed save answers true as well, so the caller stays on the line and its changes are
      // not lost.
      return !Save();
    case ui::kAnswerNo:
      // The move reads the next line: what was put here is dropped.
      Enable("APP_Save_Button", false);
      return false;
    // Cancel, or any answer other than Yes and No, stays on the line.
    default:
      return true;
  }
}

void LineDetailsForm::Step(int how) {
  if (loading_ || AskSavePending()) return;
  loading_ = true;
  try {
    // Taken before the move, because a move past either end must be undone from here.
    const Value here = context_.line->RecordBookMark();
    bool moved = false;
    switch (how) {
      case 0: moved = context_.line->GoTop(); break;
      case 1: moved = context_.line->GoPrev(); break;
      case 2: moved = context_.line->GoNext(); break;
      // Codes other than 0, 1 and 2 go to the last line.
      default: moved = context_.line->GoBottom(); break;
    }
    // Past either end the line stays where it was.
    if (!moved) context_.line->GoToBookMark(here);
  } catch (const ui::UiException&) {
    screen_.messages().ShowErrors();
  }
  loading_ = false;
  // Fills the form after a failed move as well, so it shows whatever record the source is on.
  SetupDetail();
}

void LineDetailsForm::Show(ui::Form* owner) {
  try {
    form_->Show(true, owner);
  } catch (const ui::UiException&) {
  }
  // Closing keeps what was changed.
  if (changed()) Save();
}

}  // namespace screens::matching
