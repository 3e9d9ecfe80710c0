/*
 * Builds and runs a screen over one options record: a check box for automatic posting and a table
 * of allocation defaults shown as combo boxes. The constructor makes the controls and wires their
 * events; StartUIApp later hands over to InitPairlineOptions, which reads the record or takes
 * defaults, fills the lists and shows the values. A user's edit goes into the data source at once,
 * the source's change event sets the Save button from its dirty state, and SaveOptions writes the
 * record. loading_ keeps the screen's own filling of controls from counting as an edit, and
 * editable_ keeps record changes from driving Save until start-up is complete.
 */
#include "pairline_options_screen.h"

#include <array>
#include <utility>

#include "QMZQOPTI/layout.h"
#include "host/ui/layout.h"
#include "host/ui/names.h"
#include "screens/framework/list_fields.h"
#include "matching_rules.h"

namespace screens::matching {

namespace ui = host::ui;
namespace opt = qm::matching::QMZQOPTI;
using framework::kSaveButton;
using ui::Value;

namespace {

constexpr char kNeitherLedger[] = "You must be running A/R or A/P to access these options.";
constexpr std::int32_t kUnableToUpdate = 25627;
// SaveQuestion in the class declaration returns the same number as a literal, so a change made
// here does not reach it.
constexpr std::int32_t kSaveChanges = 25626;

constexpr char kPostingFrame[] = "Frame1";
constexpr char kAllocationFrame[] = "frameAutoAlloc";
constexpr char kAutoPost[] = "fecQMZQOPTI_AUTOPOSTCB";
constexpr char kLabelPrefix[] = "lbl";

// An allocation default: its control, its field and its label.
struct Allocation {
  const char* control;
  std::int32_t field;
  std::int32_t label;  // string of the language library
  bool ar;             // an A/R default (else A/P)
};
// Build, InitPairlineOptions and ShowRecord walk this table, and its order is the order of the
// rows and tab stops. The frame has room for three rows: the last starts 360 + 2 * 390 = 1140
// below the frame's top and ends at 1440 of 1560 twips, so a fourth needs a taller frame.
constexpr std::array<Allocation, 3> kAllocations = {{
    {"fecQMZQOPTI_APPAYMALLO", opt::APPAYMALLO, 1281, false},
    {"fecQMZQOPTI_ARRCPTALLO", opt::ARRCPTALLO, 1063, true},
    {"fecQMZQOPTI_ARRFNDALLO", opt::ARRFNDALLO, 1280, true},
}};

// Geometry in twips: the design size, the two frames, one row a field.
struct OptionsForm {
  double design_width = 6390, design_height = 3360;
  double left = 120, frame_width = 6150, inset = 150;
  double posting_top = 120, posting_height = 720;
  double allocation_top = 960, allocation_height = 1560;
  double first_row = 360, row = 390, row_height = 300, label_drop = 45;
  double label_width = 2700, list_width = 3000;
  double button_top = 2760, button_width = 1200, button_height = 360;
};
constexpr OptionsForm kOptionsForm{};

// A combo box's place in the allocation frame's row.
double RowTop(int row) {
  // Measured from the top of the form, not of the frame: row 0 is at 960 + 360 = 1320, row 1 at
  // 1710 and row 2 at 2100.
  return kOptionsForm.allocation_top + kOptionsForm.first_row + row * kOptionsForm.row;
}

// The label's name is derived from its combo box's name, so Build and InitPairlineOptions reach
// the same label without keeping a pointer to it.
std::string Label(const Allocation& a) {
  return std::string(kLabelPrefix) + a.control;
}

}  // namespace

std::string PairlineOptionsPrintKey(const std::string& ui_name) {
  // For the title T the key reads P_2438;QMZQOPTS;{};T;T;0;0;false; ;QM6208, with the title in two
  // places and a single blank before the screen's id.
  return "P_2438;QMZQOPTS;{};" + ui_name + ";" + ui_name + ";0;0;false;" + " ;" + "QM6208";
}

PairlineOptionsScreen::PairlineOptionsScreen(const framework::ScreenRow& row, ui::Desktop& desktop,
                                             const host::services::LanguageLibraries& libraries)
    : OptionsRecordScreen(row, desktop, libraries) {
  // The controls must exist before Initialize, because this class's hooks look them up by name.
  // Virtual calls made from this constructor reach the overrides below, which they would not do
  // from a base class constructor.
  Build();
  Initialize();
}

void PairlineOptionsScreen::Build() {
  ui::Form& f = control();
  f.Move(0, 0, kOptionsForm.design_width, kOptionsForm.design_height);
  options_ = &f.Make<ui::DataSource>("dsQMZQOPTI", ui::kNoIndex, nullptr);
  // Only the view's id is set here; the source is opened later, in OpenDataSources.
  options_->Set(ui::props::kViewID, opt::kRotoId);

  ui::Control& posting = f.Add(ui::ControlKind::kFrame, kPostingFrame);
  posting.Move(kOptionsForm.left, kOptionsForm.posting_top, kOptionsForm.frame_width,
               kOptionsForm.posting_height);
  posting.Set(ui::props::kCaption, "Posting Options");
  ui::Control& auto_post = f.Add(ui::ControlKind::kCheckBox, kAutoPost, ui::kNoIndex, &posting);
  auto_post.Move(kOptionsForm.left + kOptionsForm.inset,
                 kOptionsForm.posting_top + kOptionsForm.first_row,
                 kOptionsForm.frame_width - 2 * kOptionsForm.inset, kOptionsForm.row_height);
  auto_post.On(ui::events::kClick, [this](ui::Event&) {
    // ShowRecord sets the box with loading_ on; without this test a click event raised by that
    // would be put back into the record as an edit.
    if (loading_) return;
    const bool on = control().Item(kAutoPost).Get(ui::props::kValue).Int() != 0;
    PutOption(FieldId(opt::AUTOPOSTQM).c_str(), Value(on ? 1 : 0));
  });

  ui::Control& frame = f.Add(ui::ControlKind::kFrame, kAllocationFrame);
  frame.Move(kOptionsForm.left, kOptionsForm.allocation_top, kOptionsForm.frame_width,
             kOptionsForm.allocation_height);
  for (std::size_t i = 0; i < kAllocations.size(); ++i) {
    const Allocation& a = kAllocations[i];
    const int row = static_cast<int>(i);
    f.Add(ui::ControlKind::kLabel, Label(a), ui::kNoIndex, &frame)
        .Move(kOptionsForm.left + kOptionsForm.inset, RowTop(row) + kOptionsForm.label_drop,
              kOptionsForm.label_width, kOptionsForm.row_height - kOptionsForm.label_drop);
    ui::Control& combo = f.Add(ui::ControlKind::kComboBox, a.control, ui::kNoIndex, &frame);
    combo.Move(kOptionsForm.left + kOptionsForm.inset + kOptionsForm.label_width, RowTop(row),
               kOptionsForm.list_width, kOptionsForm.row_height);
    // The field id is copied into the handler, while the combo box is captured by reference and so
    // must live as long as its handlers. An inactive source takes no value.
    const ui::Handler put = [this, &combo, field = FieldId(a.field)](ui::Event&) {
      if (loading_ || !options_->active()) return;
      if (!framework::PutListField(combo, *options_, field)) messages().ShowErrors();
      // Runs whether or not the put succeeded, so after a refused choice the combo box goes back
      // to the value the record still holds.
      ShowRecord();
    };
    combo.On(ui::events::kChange, put);
    combo.On(ui::events::kClick, put);
  }

  f.Add(ui::ControlKind::kCommandButton, kSaveButton)
      .Move(kOptionsForm.left, kOptionsForm.button_top, kOptionsForm.button_width,
            kOptionsForm.button_height);
  // The Close button is already on the form, so it is only moved. Its right edge meets that of the
  // frames: it starts at 120 + 6150 - 1200 = 5070.
  f.Item(framework::kCloseButton)
      .Move(kOptionsForm.left + kOptionsForm.frame_width - kOptionsForm.button_width,
            kOptionsForm.button_top, kOptionsForm.button_width, kOptionsForm.button_height);

  // A field changed (reason 7) or several at once (10): Save follows the
  // data source's dirty state.
  options_->On(ui::events::kOnRecordChanged, [this](ui::Event& e) {
    // An event without arguments gets reason -1, which matches neither case below and leaves Save
    // as it is.
    const std::int32_t reason = e.args.empty() ? -1 : e.args[0].Int();
    if ((reason == ui::kReasonField || reason == ui::kReasonFields) && !loading_ && editable_)
      SetSaveEnabled(options_->Dirty());
  });
}

// ---- Hooks

void PairlineOptionsScreen::OpenDataSources() {
  // The session knows the screen's window by the formats table's name.
  OpenOptionsSources("QMZQBK");
}

void PairlineOptionsScreen::CloseDataSources() {
  // A failure to release the source is swallowed here, so that it cannot break off the closing of
  // the screen.
  try {
    DeactivateOptions();
  } catch (const ui::UiException&) {
  }
}

void PairlineOptionsScreen::StartUIApp() {
  // When the shared start fails nothing is read, and editable_ stays false.
  if (!SharedStart()) return;
  InitPairlineOptions();
}

void PairlineOptionsScreen::LocalizeUIControls() {
  if (const auto s = screen_resources(); s != nullptr) {
    for (const char* item : {"mnuFile_Print", "popmnuFile_Print"})
      control().Item(item).Set(ui::props::kCaption, s->GetResString(1029));
  }
  if (const auto t = template_resources(); t != nullptr) {
    // The caption is kept as well as set, because ClearScreenCaptions blanks the button and
    // InitPairlineOptions puts the text back from here.
    save_caption_ = t->GetResString(1028);
    control().Item(kSaveButton).Set(ui::props::kCaption, save_caption_);
  }
}

void PairlineOptionsScreen::InitLayoutTable() {
  AnchorControl(control().Item(framework::kCloseButton), 15);
  AnchorControl(control().Item(kSaveButton), 12);
  AnchorControl(control().Item(kAllocationFrame), 10);
  set_layout_ready(true);
}

void PairlineOptionsScreen::ClearScreenCaptions() {
  control().Item(kSaveButton).Set(ui::props::kCaption, "");
}

// AskSaveOptions: true when the screen must stay.
bool PairlineOptionsScreen::SaveChangesPrompt() {
  // The Save button's state stands for unsaved changes, since the record's change event keeps it
  // in step with the dirty state. With the button off, the screen may be left without a question.
  if (!control().Item(kSaveButton).Get(ui::props::kEnabled).Bool()) return false;
  return AskToSave(kSaveChanges);
}

void PairlineOptionsScreen::DoPrint() {
  // The key is set first, so that it is in place when the print screen starts.
  SetObjectKey(PairlineOptionsPrintKey(UIName()));
  HostLaunch("QM4920");
}

// ---- The screen's own steps

void PairlineOptionsScreen::InitPairlineOptions() {
  // The File menu holds Print, Print Setup and Close only.
  for (const char* item : {"mnuFile_Import", "mnuFile_Export", "mnuFile_Customize", "mnuFile_s2",
                           "mnuFile_s3", "popmnuFile_Import", "popmnuFile_Export",
                           "popmnuFile_Customize", "popmnuFile_s2", "popmnuFile_s3"}) {
    // A menu item that is not found is passed over.
    if (framework::ACCPACControl* w = UIAppControls().Find(item); w != nullptr)
      w->SetUIVisibleFlag(false);
  }
  const framework::ActiveApplications& apps = main().applications();
  if (!apps.ap && !apps.ar) {
    desktop().MsgBox(kNeitherLedger, ui::kBoxOk);
    // Nothing was read, so nothing may be changed or saved.
    Enable(kAutoPost, false);
    Enable(kAllocationFrame, false);
    SetSaveEnabled(false);
    // editable_ stays false on this path, so a later record change cannot turn Save back on.
    return;
  }
  desktop().DoEvents();
  Enable(kAllocationFrame, true);
  // The defaults of an application that is not active are hidden; those
  // that stay fill the frame's rows from the top.
  int row = 0;
  for (const Allocation& a : kAllocations) {
    const bool active = a.ar ? apps.ar : apps.ap;
    for (const std::string& name : {std::string(a.control), Label(a)}) {
      SetShown(name, active);
      Enable(name, active);
    }
    // A hidden default does not advance the row. With only A/R active, the receipt and refund
    // defaults move up from 1710 and 2100 to 1320 and 1710.
    if (!active) continue;
    ui::Control& combo = control().Item(a.control);
    combo.Move(combo.Left(), RowTop(row), combo.Width(), combo.Height());
    ui::Control& label = control().Item(Label(a));
    label.Move(label.Left(), RowTop(row) + kOptionsForm.label_drop, label.Width(), label.Height());
    combo.Set(ui::props::kTabIndex, row);
    ++row;
  }

  record_read_ = options_->GoTop();
  // A company whose options were never saved has no record yet: the view's
  // defaults are shown and the first Save adds the record.
  if (!record_read_) options_->Init();
  const auto s = screen_resources();
  if (s != nullptr) {
    control().Item(kAllocationFrame).Set(ui::props::kCaption, s->GetResString(1062));
    control().Item(kAutoPost).Set(ui::props::kCaption, s->GetResString(1282));
    for (const Allocation& a : kAllocations)
      control().Item(Label(a)).Set(ui::props::kCaption, s->GetResString(a.label));
  }
  // Filled before ShowRecord, which then shows the record's values in the lists. Hidden defaults
  // are filled too, as ShowRecord walks the whole table.
  for (const Allocation& a : kAllocations)
    framework::FillListField(control().Item(a.control), *options_, FieldId(a.field));
  ShowRecord();
  control().Item(kSaveButton).Set(ui::props::kCaption, save_caption_);
  // Save is turned off before editable_ goes on, so whatever start-up did to the record leaves the
  // button off until the next change.
  SetSaveEnabled(false);
  editable_ = true;
}

void PairlineOptionsScreen::ShowRecord() {
  if (!options_->active()) return;
  // The earlier state is restored instead of plain false, so a call from inside another guarded
  // step does not lift that step's guard.
  const bool guarded = loading_;
  loading_ = true;
  control().Item(kAutoPost).Set(ui::props::kValue,
                                options_->FieldValue(FieldId(opt::AUTOPOSTQM)).Int() != 0 ? 1 : 0);
  for (const Allocation& a : kAllocations)
    framework::ShowListField(control().Item(a.control), *options_, FieldId(a.field));
  loading_ = guarded;
}

bool PairlineOptionsScreen::SaveOptions() {
  return WriteOptions(
      kUnableToUpdate, {},
      [this] {
        // The revision is posted only when the source's last call ended with code 0; after any
        // other code it is left unposted.
        if (options_->LastReturnCode() == 0) options_->RevisionPost(1);
      },
      true);
}

std::unique_ptr<host::desktop::HostedScreen> MakePairlineOptionsScreen(
    const framework::ScreenRow& row, ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries) {
  return std::make_unique<PairlineOptionsScreen>(row, desktop, libraries);
}

}  // namespace screens::matching
