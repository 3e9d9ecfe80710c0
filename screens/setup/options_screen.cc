/*
 * Builds a three-tab form from one table, Frames(), and walks the same table again to caption,
 * fill and show the controls. The constructor creates everything; StartUIApp later runs Prepare,
 * which enables controls by the active applications, goes to the record and applies
 * RetrievalRules. Edits reach the record through PutOption or a bound field control, and the data
 * source's change event then sets the Save button. The G/L option buttons differ: Save puts their
 * choice into TRNSFRGL. While ShowRecord fills the controls, loading_ keeps their events from
 * being taken for edits.
 */
#include "options_screen.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include "QMBANK/layout.h"
#include "QMOPTIO/layout.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "host/ui/field_edit.h"
#include "modules/tx_layout.h"

namespace screens::setup {

namespace ui = host::ui;
namespace QMOPTIO = qm::setup::QMOPTIO;
namespace QMBANK = qm::setup::QMBANK;
using framework::kSaveButton;
using ui::Value;

namespace {

// Geometry in twips: the tab control, two frames a tab, one row a field.
constexpr double kTabLeft = 120, kTabTop = 120, kTabWidth = 9360, kTabHeight = 5040;
// The row step must stay above kRowHeight or rows overlap. General Options is the tightest fit
// with five rows: its frame top is 720, the first row 1020, the last 2400 and its end 2700,
// against a frame bottom of 2940.
constexpr double kRow = 345, kRowHeight = 300, kInset = 150;
constexpr double kButtonTop = 5400, kButtonWidth = 1200, kButtonHeight = 360;
// A drop-down's label: "lbl" and the field's name, before the list; a code
// field is as wide as the two, so the rows line up.
constexpr double kListLabelWidth = 3000, kListWidth = 2100;
constexpr double kLabelDrop = 45;
constexpr double kFieldBoxMinimum = 1650;  // a code's box with its two buttons
constexpr double kFieldWidth = kListLabelWidth + kListWidth;
constexpr char kListLabelPrefix[] = "lbl";

// A frame's place within the tab control.
struct Box {
  double left, top, width, height;
};
// Two frames side by side; General Options and Batch Options one above the
// other across the tab, for General Options' long check box caption.
constexpr Box kLeftHalf{240, 600, 4500, 4440}, kRightHalf{4860, 600, 4500, 4440};
// Relative to the tab control, like the halves above. The upper frame ends at 600 + 2220 = 2820,
// which leaves 120 before the lower one at 2940; the two halves keep the same gap, 4740 to 4860.
constexpr Box kUpper{240, 600, 9000, 2220}, kLower{240, 2940, 9000, 1500};

// Decides which control Build creates and who moves its value: a check box or list goes through
// PutOption and ShowRecord, a field is bound to the data source and moves its own, an option
// button is written by Save, a label has no value.
enum class Kind { kCheck, kField, kList, kOption, kLabel };
// For a check box, field or list the name is both the control's name and the record's field name,
// so it must exist in the options view. The index counts only for option buttons, which share one
// name.
struct Item {
  const char* name;
  Kind kind;
  int index = ui::kNoIndex;
};
// The tab number also indexes tab_shown_ and kTabCaptions, so the three have to keep the same
// order.
struct FrameRow {
  const char* name;
  int tab;
  Box box;
  std::int32_t caption;  // string of the language library
  std::vector<Item> items;
};

// Built once on first use and then shared by Build, Prepare, TabChanged and ShowRecord. The order
// of the items is their order from top to bottom in the frame. A hidden field is listed too, since
// its control is still created and bound or filled.
const std::vector<FrameRow>& Frames() {
  static const std::vector<FrameRow> frames = {
      {"frameGeneralOptions", 0, kUpper, 1219,
       {{QM_FIELD(QMOPTIO, SWCHKDUP), Kind::kList}, {QM_FIELD(QMOPTIO, DEFBANK), Kind::kField},
        {QM_FIELD(QMOPTIO, DFTAXGROUP), Kind::kField}, {QM_FIELD(QMOPTIO, DFCLASSTYP), Kind::kList},
        {QM_FIELD(QMOPTIO, SWWARNDATE), Kind::kCheck}}},
      {"frameBatchOptions", 0, kLower, 1220,
       {{QM_FIELD(QMOPTIO, CFBTCHCRTE), Kind::kCheck},
        {QM_FIELD(QMOPTIO, FRCBTCHLST), Kind::kCheck},
        {QM_FIELD(QMOPTIO, SWEDITRTRV), Kind::kCheck}}},
      {"frameGLIntegration", 1, kLeftHalf, 1213,
       {{"optGL", Kind::kOption, 0}, {"optGL", Kind::kOption, 1},
        {QM_FIELD(QMOPTIO, TRNSFRGL), Kind::kField}, {QM_FIELD(QMOPTIO, CONSOLDATE), Kind::kCheck},
        {QM_FIELD(QMOPTIO, APPNTOBTCH), Kind::kCheck}}},
      {"frameAutoPost", 1, kRightHalf, 1214,
       {{QM_FIELD(QMOPTIO, AUTOPOSTGL), Kind::kCheck},
        {QM_FIELD(QMOPTIO, AUTOPOSTAP), Kind::kCheck},
        {QM_FIELD(QMOPTIO, AUTOPOSTAR), Kind::kCheck},
        {QM_FIELD(QMOPTIO, AUTOPOSTPM), Kind::kCheck}}},
      {"frameRetrieveFrom", 2, kLeftHalf, 1239,
       {{QM_FIELD(QMOPTIO, SWRETRVAP), Kind::kCheck}, {QM_FIELD(QMOPTIO, APSRCECODE), Kind::kField},
        {QM_FIELD(QMOPTIO, SWRETRVAR), Kind::kCheck}, {QM_FIELD(QMOPTIO, ARSRCECODE), Kind::kField},
        {QM_FIELD(QMOPTIO, SWRETRVOE), Kind::kCheck}, {QM_FIELD(QMOPTIO, SWRETRVOT), Kind::kCheck},
        {QM_FIELD(QMOPTIO, OTSRCEAPPL), Kind::kField},
        {QM_FIELD(QMOPTIO, PRSRCECODE), Kind::kField}}},
      {"frameARAPPR", 2, kRightHalf, 1238,
       {{"lblAP", Kind::kLabel}, {QM_FIELD(QMOPTIO, SWAPSINGLE), Kind::kCheck},
        {QM_FIELD(QMOPTIO, SWAPVOID), Kind::kCheck}, {QM_FIELD(QMOPTIO, SWAPALIGN), Kind::kCheck},
        {QM_FIELD(QMOPTIO, SWAPEFTBTH), Kind::kCheck},
        {QM_FIELD(QMOPTIO, SWAPPNDEFT), Kind::kCheck}, {QM_FIELD(QMOPTIO, SWAPREADY), Kind::kCheck},
        {"lblAR", Kind::kLabel}, {QM_FIELD(QMOPTIO, SWARDPOSIT), Kind::kCheck},
        {QM_FIELD(QMOPTIO, SWARREFUND), Kind::kCheck},
        {QM_FIELD(QMOPTIO, SWARREADY), Kind::kCheck}}},
  };
  return frames;
}

// Fields the screen keeps but never shows (they take no row): TRNSFRGL
// stands behind the option buttons; the two "ready" switches are not offered.
constexpr const char* kNeverShown[] = {QM_FIELD(QMOPTIO, TRNSFRGL), QM_FIELD(QMOPTIO, SWAPREADY),
                                       QM_FIELD(QMOPTIO, SWARREADY)};
// Compares the text, not the pointers, so the field may come from any string. Build asks this to
// decide whether a row is used up; the hiding itself is done in Prepare.
bool NeverShown(std::string_view field) {
  return std::find(std::begin(kNeverShown), std::end(kNeverShown), field) != std::end(kNeverShown);
}

// Captions from the language library; every other label is the field's
// description.
const std::pair<const char*, std::int32_t> kCaptions[] = {
    {QM_FIELD(QMOPTIO, APSRCECODE), 1222}, {QM_FIELD(QMOPTIO, ARSRCECODE), 1223},
    {QM_FIELD(QMOPTIO, PRSRCECODE), 1224}, {QM_FIELD(QMOPTIO, SWAPVOID), 1225},
    {QM_FIELD(QMOPTIO, SWAPALIGN), 1226}, {QM_FIELD(QMOPTIO, SWAPSINGLE), 1227},
    {QM_FIELD(QMOPTIO, SWARDPOSIT), 1228}, {"lblAP", 1229}, {"lblAR", 1230},
    {QM_FIELD(QMOPTIO, SWWARNDATE), 1234}, {"optGL(0)", 1235}, {"optGL(1)", 1236},
};
// Indexed by tab number; Prepare leaves the caption empty for a tab that is not shown.
constexpr std::int32_t kTabCaptions[3] = {1231, 1232, 1233};

// The object key with which the options report is printed.
std::string PrintKey(const std::string& ui_name) {
  // For the name A1 the key is P_2438;qmopts;{};A1;A1;0;0;false; ;QM4100, where the lone space
  // between two semicolons is a part of its own and has to stay.
  return "P_2438;qmopts;{};" + ui_name + ";" + ui_name + ";0;0;false;" + " ;" + "QM4100";
}

}  // namespace

OptionsScreen::OptionsScreen(const framework::ScreenRow& row, ui::Desktop& desktop,
                             const host::services::LanguageLibraries& libraries)
    : OptionsRecordScreen(row, desktop, libraries) {
  // Build has to come first: hooks such as OpenDataSources and LocalizeUIControls use options_ and
  // the controls it creates.
  Build();
  Initialize();
}

void OptionsScreen::Build() {
  ui::Form& f = control();
  options_ = &f.Make<ui::DataSource>("dsQMOPTIO", ui::kNoIndex, nullptr);
  options_->Set(ui::props::kViewID, QMOPTIO::kRotoId);
  ui::Control& tabs = f.Add(ui::ControlKind::kTabControl, "SSTab");
  tabs.Move(kTabLeft, kTabTop, kTabWidth, kTabHeight);
  tabs.Set(ui::props::kTabs, 3);
  tabs.items().assign(3, std::string());
  tabs.On(ui::events::kClick, [this](ui::Event& e) {
    ui::Control& t = control().Item("SSTab");
    // A tab that TabShown refuses is not entered: the selection goes to the tab number in the
    // event's first argument, or to tab 0 without one, and the frames are left as they are.
    if (!TabShown(t.Get(ui::props::kTab).Int())) {
      t.Set(ui::props::kTab, e.args.empty() ? Value(0) : e.args[0]);
      return;
    }
    TabChanged();
  });
  for (const FrameRow& row : Frames()) {
    ui::Control& frame = f.Add(ui::ControlKind::kFrame, row.name, ui::kNoIndex, &tabs);
    // Positions are counted from the form even for controls inside a frame, so the tab control's
    // origin is added here and the frame's own left and top are added again for each item. A
    // left-half frame starts at 120 + 240 = 360 and its items at 510.
    const double left = kTabLeft + row.box.left;
    const double top = kTabTop + row.box.top;
    const double inner = row.box.width - 2 * kInset;
    frame.Move(left, top, row.box.width, row.box.height);
    // Twice the inset, 300, leaves room for the frame's caption above the first row.
    double y = top + kInset * 2;
    for (const Item& item : row.items) {
      const std::string field = item.name;
      ui::Control* c = nullptr;
      switch (item.kind) {
        case Kind::kCheck:
          c = &f.Add(ui::ControlKind::kCheckBox, field, ui::kNoIndex, &frame);
          // The field name is captured by value, because the loop's variable is gone when the
          // event comes.
          c->On(ui::events::kClick, [this, field](ui::Event&) {
            if (loading_) return;
            // The put may be refused, and PutOption then resets the box. The rules below therefore
            // ask Checked, which reads the record, so dependent controls follow what was accepted
            // and not what was clicked.
            PutOption(field, Value(control().Item(field).Get(ui::props::kValue).Int() != 0 ? 1 : 0));
            if (field == QM_FIELD(QMOPTIO, SWRETRVAP) || field == QM_FIELD(QMOPTIO, SWRETRVAR))
              RetrievalRules();
            if (field == QM_FIELD(QMOPTIO, SWRETRVOT))
              Enable(QM_FIELD(QMOPTIO, OTSRCEAPPL), Checked(QM_FIELD(QMOPTIO, SWRETRVOT)));
            if (field == QM_FIELD(QMOPTIO, SWAPEFTBTH))
              Enable(QM_FIELD(QMOPTIO, SWAPPNDEFT), Checked(QM_FIELD(QMOPTIO, SWAPEFTBTH)));
          });
          break;
        case Kind::kField: {
          auto& fe = f.Make<ui::FieldEditControl>(field, ui::kNoIndex, &frame);
          // Bound to the data source, this control carries its value both ways by itself; that is
          // why ShowRecord skips this kind and a refused value is reported through the error
          // event.
          fe.Bind(options_, field);
          fe.On(ui::events::kError, [this](ui::Event&) { messages().ShowErrors(); });
          fe.On(ui::events::kButtonClick, [this, field](ui::Event& e) {
            const std::int32_t kind = e.args.empty() ? 0 : e.args[0].Int();
            if (kind == ui::kButtonNew &&
                (field == QM_FIELD(QMOPTIO, DEFBANK) || field == QM_FIELD(QMOPTIO, APSRCECODE) ||
                 field == QM_FIELD(QMOPTIO, ARSRCECODE) ||
                 field == QM_FIELD(QMOPTIO, PRSRCECODE))) {
              // New opens the bank screen for the default bank and QM4300 for the three source
              // codes. Other fields fall through with the event left unhandled.
              HostLaunch(field == QM_FIELD(QMOPTIO, DEFBANK) ? "QM4200" : "QM4300");
              if (e.args.size() > 1) e.args[1] = 1;  // handled
            } else if (kind == ui::kButtonFinder && field == QM_FIELD(QMOPTIO, DEFBANK)) {
              // The banks, listed with their codes and names.
              auto& bank =
                  static_cast<ui::FieldEditControl&>(control().Item(QM_FIELD(QMOPTIO, DEFBANK)));
              bank.finder().ViewID = QMBANK::kRotoId;
            } else if (kind == ui::kButtonFinder && field == QM_FIELD(QMOPTIO, DFTAXGROUP)) {
              auto& taxes =
                  static_cast<ui::FieldEditControl&>(control().Item(QM_FIELD(QMOPTIO, DFTAXGROUP)));
              // Set at each click and not once in Build, because the filter depends on the class
              // type the record holds at that moment: only tax groups whose TTYPE equals
              // DFCLASSTYP are listed.
              taxes.finder().ViewID = "TX0003";
              taxes.finder().Filter = framework::Condition(
                  QM_FIELD(host::modules::TX0003, TTYPE), "=",
                  options_->FieldValue(QM_FIELD(QMOPTIO, DFCLASSTYP)).Text());
            }
          });
          c = &fe;
          break;
        }
        case Kind::kList:
          c = &f.Add(ui::ControlKind::kComboBox, field, ui::kNoIndex, &frame);
          c->On(ui::events::kChange, [this, field](ui::Event&) {
            if (loading_) return;
            const std::string text = control().Item(field).Get(ui::props::kText).Text();
            // The list shows captions while the record stores numbers, so the text is looked up in
            // the field's presentation list. A text that matches no caption puts nothing.
            for (const auto& [value, caption] : options_->Presentation(field).list) {
              if (caption == text) PutOption(field, Value(static_cast<std::int32_t>(value)));
            }
          });
          break;
        case Kind::kOption:
          c = &f.Add(ui::ControlKind::kOptionButton, field, item.index, &frame);
          c->On(ui::events::kClick, [this](ui::Event&) {
            // The click changes no field, so the data source raises no change event for it and
            // Save has to be enabled here.
            if (!loading_) SetSaveEnabled(true);
          });
          break;
        case Kind::kLabel:
          c = &f.Add(ui::ControlKind::kLabel, field, ui::kNoIndex, &frame);
          break;
      }
      if (item.kind == Kind::kList) {
        // A drop-down has no caption of its own: its label stands before it.
        ui::Control& label =
            f.Add(ui::ControlKind::kLabel, std::string(kListLabelPrefix) + field, ui::kNoIndex, &frame);
        // Lowered to stand on the drop-down text's line (a label draws from
        // its top, a drop-down centres its text).
        label.Move(left + kInset, y + kLabelDrop, kListLabelWidth, kRowHeight - kLabelDrop);
        // The list starts where its label ends, at 3150 from the frame's left edge, and is 2100
        // wide unless the frame is too narrow for that.
        c->Move(left + kInset + kListLabelWidth, y, std::min(kListWidth, inner - kListLabelWidth),
                kRowHeight);
      } else if (item.kind == Kind::kField) {
        // The code's box stands where the drop-downs do; in a narrower frame
        // the boxes of the frame still line up, leaving room for the box and
        // its buttons.
        static_cast<ui::FieldEditControl*>(c)->set_label_width(
            std::min(kListLabelWidth, inner - kFieldBoxMinimum));
        // In General Options the inner width is 8700, so the label takes 3000 and the whole
        // control 5100. In a half frame it is 4200: the label shrinks to 4200 - 1650 = 2550 and
        // 1650 remain for the box.
        c->Move(left + kInset, y, std::min(kFieldWidth, inner), kRowHeight);
      } else {
        c->Move(left + kInset, y, inner, kRowHeight);
      }
      // A hidden field leaves y alone, so the next item takes its place: TRNSFRGL and CONSOLDATE
      // both stand at 1710. A field that only some installations hide is not counted here and
      // leaves its row empty.
      if (!NeverShown(field)) y += kRow;
    }
  }
  ui::Control& save = f.Add(ui::ControlKind::kCommandButton, kSaveButton);
  save.Move(kTabLeft, kButtonTop, kButtonWidth, kButtonHeight);
  // Close already exists on the form and is only moved, flush with the tab control's right edge:
  // 120 + 9360 - 1200 = 8280.
  f.Item(framework::kCloseButton)
      .Move(kTabLeft + kTabWidth - kButtonWidth, kButtonTop, kButtonWidth, kButtonHeight);
  options_->On(ui::events::kOnRecordChanged, [this](ui::Event& e) {
    // An event without a reason counts as -1 and is ignored. Only field changes touch Save, and
    // they can also disable it when the record is no longer dirty.
    const std::int32_t reason = e.args.empty() ? -1 : e.args[0].Int();
    if (reason == ui::kReasonField || reason == ui::kReasonFields) {
      if (!loading_) SetSaveEnabled(options_->Dirty());
    }
  });
}

// ---- Hooks

void OptionsScreen::OpenDataSources() {
  // The screen's window is known to the session by the options table's
  // name before the data source opens.
  OpenOptionsSources("QMOPTIO");
}

void OptionsScreen::CloseDataSources() { DeactivateOptions(); }

void OptionsScreen::StartUIApp() {
  // When the shared start fails, the screen is not prepared and no record is read.
  if (!SharedStart()) return;
  Prepare();
}

void OptionsScreen::LocalizeUIControls() {
  const auto t = template_resources();
  if (t == nullptr) return;
  control().Item("mnuFile_Print").Set(ui::props::kCaption, t->GetResString(1004));
  control().Item("popmnuFile_Print").Set(ui::props::kCaption, t->GetResString(1016));
  control().Item(kSaveButton).Set(ui::props::kCaption, t->GetResString(1028));
}

void OptionsScreen::ClearScreenCaptions() {
  // The same three controls that LocalizeUIControls captions; a caption added there belongs here
  // too.
  for (const char* item : {"mnuFile_Print", "popmnuFile_Print", kSaveButton}) {
    control().Item(item).Set(ui::props::kCaption, "");
  }
}

bool OptionsScreen::SaveChangesPrompt() { return AskToSave(25606); }

void OptionsScreen::DoPrint() {
  SetObjectKey(PrintKey(UIName()));
  HostLaunch("QM4920");
}

// ---- The screen's own steps

void OptionsScreen::Prepare() {
  const framework::ActiveApplications& a = main().applications();
  // The first tab is always offered. With payroll alone the result is true, false, true: nothing
  // to integrate or post, but a source code to retrieve from.
  tab_shown_ = {true, a.gl || a.ap || a.ar, a.ap || a.ar || a.payroll};
  for (const char* hidden : kNeverShown) SetShown(hidden, false);
  // No Import, Export or Print Setup on this screen.
  for (const char* item : {"mnuFile_Import", "mnuFile_Export", "mnuFile_PrintSetup",
                           "popmnuFile_Import", "popmnuFile_Export", "popmnuFile_PrintSetup",
                           "mnuFile_s2", "popmnuFile_s2"}) {
    // An item the shell does not have is passed over.
    if (framework::ACCPACControl* w = UIAppControls().Find(item); w != nullptr) {
      w->SetUIVisibleFlag(false);
    }
  }
  if (tab_shown_[1]) {
    Enable("frameGLIntegration", a.gl);
    Enable(QM_FIELD(QMOPTIO, AUTOPOSTGL), a.gl);
    Enable(QM_FIELD(QMOPTIO, AUTOPOSTAP), a.ap);
    Enable(QM_FIELD(QMOPTIO, AUTOPOSTAR), a.ar);
    Enable(QM_FIELD(QMOPTIO, AUTOPOSTPM), a.pm);
  }
  // A first pass by application only. RetrievalRules narrows it further by the record's switches,
  // except for PRSRCECODE, which depends on payroll alone.
  if (tab_shown_[2]) {
    Enable(QM_FIELD(QMOPTIO, SWRETRVAP), a.ap);
    Enable(QM_FIELD(QMOPTIO, APSRCECODE), a.ap);
    for (const char* c : {QM_FIELD(QMOPTIO, SWRETRVAR), QM_FIELD(QMOPTIO, SWRETRVOE),
                          QM_FIELD(QMOPTIO, SWRETRVOT), QM_FIELD(QMOPTIO, ARSRCECODE)})
      Enable(c, a.ar);
    Enable(QM_FIELD(QMOPTIO, PRSRCECODE), a.payroll);
  }
  Enable("frameAutoPost", true);
  Enable(QM_FIELD(QMOPTIO, AUTOPOSTAP), a.ap);
  Enable(QM_FIELD(QMOPTIO, AUTOPOSTAR), a.ar);
  Enable(QM_FIELD(QMOPTIO, AUTOPOSTGL), a.gl);
  Enable(QM_FIELD(QMOPTIO, AUTOPOSTPM), a.pm);
  // This check box stands on the first tab, so it is set whatever the other tabs show.
  Enable(QM_FIELD(QMOPTIO, SWEDITRTRV), a.ap || a.ar);
  for (const char* c : {QM_FIELD(QMOPTIO, CONSOLDATE), QM_FIELD(QMOPTIO, APPNTOBTCH)})
    Enable(c, a.gl);
  // Option buttons share a name and need their index, which Enable does not take.
  control().Item("optGL", 0).Set(ui::props::kEnabled, a.gl);
  control().Item("optGL", 1).Set(ui::props::kEnabled, a.gl);

  if (options_->GoTop()) ShowRecord();
  // Has to follow GoTop, since the rules read the retrieval switches from the record.
  RetrievalRules();

  // Captions and labels.
  const auto s = screen_resources();
  ui::Control& tabs = control().Item("SSTab");
  for (int i = 0; i < 3; ++i) {
    tabs.items()[static_cast<std::size_t>(i)] =
        tab_shown_[static_cast<std::size_t>(i)] && s ? s->GetResString(kTabCaptions[i]) : "";
  }
  for (const FrameRow& row : Frames()) {
    if (s) control().Item(row.name).Set(ui::props::kCaption, s->GetResString(row.caption));
    for (const Item& item : row.items) {
      // The fields' own captions; a drop-down's stands on its label. Labels
      // and option buttons are no fields and take theirs from kCaptions.
      if (item.kind != Kind::kCheck && item.kind != Kind::kField && item.kind != Kind::kList)
        continue;
      const std::string name =
          item.kind == Kind::kList ? std::string(kListLabelPrefix) + item.name : item.name;
      // Every field first gets its description from the view; the kCaptions loop below then
      // replaces some of them, so the two loops must keep this order.
      control().Item(name).Set(ui::props::kCaption, options_->Field(item.name).description);
    }
  }
  for (const auto& [name, number] : kCaptions) {
    if (!s) break;
    const std::string n = name;
    // An entry such as optGL(1) is split into name and index: character 6 is the digit, so '1' -
    // '0' gives 1. This holds for one-digit indexes only.
    ui::Control& c = n.rfind("optGL", 0) == 0 ? control().Item("optGL", n[6] - '0')
                                              : control().Item(n);
    c.Set(ui::props::kCaption, s->GetResString(number));
  }
  for (const char* list : {QM_FIELD(QMOPTIO, SWCHKDUP), QM_FIELD(QMOPTIO, DFCLASSTYP)}) {
    ui::Control& c = control().Item(list);
    // Emptied first so that captions are not doubled. The texts must be exactly those of the
    // presentation list, because the change handler finds the value by comparing them.
    c.items().clear();
    for (const auto& [value, caption] : options_->Presentation(list).list) {
      c.items().push_back(caption);
    }
  }
  // Shown a second time because the drop-downs had no items when the record was first shown.
  ShowRecord();
  SetSaveEnabled(false);
  Enable(QM_FIELD(QMOPTIO, SWAPPNDEFT), Checked(QM_FIELD(QMOPTIO, SWAPEFTBTH)));
  TabChanged();
}

// Applies the record's A/P and A/R retrieval switches to the controls that depend on them. It runs
// at the start and after each click on one of the two. With A/R active but SWRETRVAR off, for
// instance, ARSRCECODE and the deposit switch are disabled, and SWRETRVOE and SWRETRVOT are
// disabled and cleared.
void OptionsScreen::RetrievalRules() {
  const framework::ActiveApplications& a = main().applications();
  const bool ap_on = Checked(QM_FIELD(QMOPTIO, SWRETRVAP)),
             ar_on = Checked(QM_FIELD(QMOPTIO, SWRETRVAR));
  if (a.ap) {
    for (const char* c :
         {QM_FIELD(QMOPTIO, APSRCECODE), QM_FIELD(QMOPTIO, SWAPSINGLE), QM_FIELD(QMOPTIO, SWAPVOID),
          QM_FIELD(QMOPTIO, SWAPALIGN), QM_FIELD(QMOPTIO, SWAPREADY)}) {
      Enable(c, ap_on);
    }
  } else {
    // APSRCECODE is not in this list because Prepare has already disabled it without A/P when the
    // tab is shown; ARSRCECODE is left out below for the same reason.
    for (const char* c : {QM_FIELD(QMOPTIO, SWAPSINGLE), QM_FIELD(QMOPTIO, SWAPVOID),
                          QM_FIELD(QMOPTIO, SWAPALIGN), QM_FIELD(QMOPTIO, SWAPREADY)})
      Enable(c, false);
  }
  if (a.ar) {
    for (const char* c : {QM_FIELD(QMOPTIO, ARSRCECODE), QM_FIELD(QMOPTIO, SWARDPOSIT),
                          QM_FIELD(QMOPTIO, SWARREADY), QM_FIELD(QMOPTIO, SWRETRVOE),
                          QM_FIELD(QMOPTIO, SWRETRVOT)}) {
      Enable(c, ar_on);
    }
  } else {
    for (const char* c : {QM_FIELD(QMOPTIO, SWARDPOSIT), QM_FIELD(QMOPTIO, SWARREADY),
                          QM_FIELD(QMOPTIO, SWRETRVOE), QM_FIELD(QMOPTIO, SWRETRVOT)})
      Enable(c, false);
  }
  if (!a.ar || !ar_on) {
    for (const char* c : {QM_FIELD(QMOPTIO, SWRETRVOE), QM_FIELD(QMOPTIO, SWRETRVOT)}) {
      // Cleared as well as disabled: a switch left at 1 behind a disabled box would still be
      // saved. One that is already 0 is not put, which leaves the record untouched.
      if (Checked(c)) PutOption(c, Value(0));
    }
  }
  // Comes after the clearing above, so that it sees SWRETRVOT as 0 when A/R retrieval is off.
  Enable(QM_FIELD(QMOPTIO, OTSRCEAPPL), Checked(QM_FIELD(QMOPTIO, SWRETRVOT)));
  if (a.yp) {
    Enable(QM_FIELD(QMOPTIO, SWAPEFTBTH), a.ap && ap_on);
    // Needs three things at once: A/P active, A/P retrieval on and SWAPEFTBTH on.
    Enable(QM_FIELD(QMOPTIO, SWAPPNDEFT), a.ap && ap_on && Checked(QM_FIELD(QMOPTIO, SWAPEFTBTH)));
    Enable(QM_FIELD(QMOPTIO, SWARREFUND), a.ar && ar_on);
  } else {
    for (const char* c : {QM_FIELD(QMOPTIO, SWAPEFTBTH), QM_FIELD(QMOPTIO, SWAPPNDEFT),
                          QM_FIELD(QMOPTIO, SWARREFUND)})
      SetShown(c, false);
  }
}

void OptionsScreen::TabChanged() {
  const int tab = control().Item("SSTab").Get(ui::props::kTab).Int();
  for (const FrameRow& row : Frames()) {
    const bool on = row.tab == tab;
    ui::Control& frame = control().Item(row.name);
    // A frame of another tab is off the page (the tab control's rule).
    frame.Set(ui::props::kVisible, on);
    // The G/L frame stays disabled without General Ledger.
    const bool gl = std::string(row.name) != "frameGLIntegration" || main().applications().gl;
    // Without General Ledger the G/L frame on the second tab is visible but disabled, while the
    // automatic posting frame beside it is enabled.
    frame.Set(ui::props::kEnabled, on && gl);
  }
}

void OptionsScreen::ShowRecord() {
  if (!options_->active()) return;
  // Setting a value can raise the same click and change events as the user does; their handlers
  // return early while this is true, so filling does not put values back or enable Save.
  loading_ = true;
  for (const FrameRow& row : Frames()) {
    for (const Item& item : row.items) {
      ui::Control& c = item.kind == Kind::kOption ? control().Item(item.name, item.index)
                                                  : control().Item(item.name);
      if (item.kind == Kind::kCheck) {
        c.Set(ui::props::kValue, options_->FieldValue(item.name).Int() != 0 ? 1 : 0);
      } else if (item.kind == Kind::kList) {
        const std::int32_t v = options_->FieldValue(item.name).Int();
        for (const auto& [value, caption] : options_->Presentation(item.name).list) {
          // A value that is not in the list leaves the drop-down's text as it was.
          if (value == v) c.Set(ui::props::kText, caption);
        }
      } else if (item.kind == Kind::kOption) {
        const bool during_posting = options_->FieldValue(QM_FIELD(QMOPTIO, TRNSFRGL)).Int() != 0;
        // Exactly one button is chosen: TRNSFRGL 1 selects index 0, and 0 selects index 1. The tab
        // stop goes with the chosen button.
        c.Set(ui::props::kValue, (item.index == 0) == during_posting);
        c.Set(ui::props::kTabStop, (item.index == 0) == during_posting);
      }
    }
  }
  loading_ = false;
}

bool OptionsScreen::Save() {
  return WriteOptions(
      25607,
      [this] {
        // The reverse of ShowRecord: index 0 chosen gives 1, otherwise 0. It is put just before
        // the update or insert so that it is stored with the other fields; a UiException raised
        // here is caught in WriteOptions and ends in message 25607.
        options_->Put(QM_FIELD(QMOPTIO, TRNSFRGL),
                      Value(control().Item("optGL", 0).Get(ui::props::kValue).Bool() ? 1 : 0),
                      true);
      },
      [this] { options_->Post(); }, false);
}


bool OptionsScreen::Checked(const char* field) {
  // Reads the record and not the check box, and counts as off while the data source is inactive.
  return options_->active() && options_->FieldValue(field).Int() != 0;
}


// The factory of the Options screen's row in the screen table.
std::unique_ptr<host::desktop::HostedScreen> MakeOptionsScreen(
    const framework::ScreenRow& row, ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries) {
  return std::make_unique<OptionsScreen>(row, desktop, libraries);
}

}  // namespace screens::setup
