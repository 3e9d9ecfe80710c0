/*
 * Builds the statement matching window in code and keeps its controls and data sources in step.
 * Field changes in plin_ and bank_ arrive as record events and go on to the change handlers, while
 * a click on a switch travels the other way, through PutPlin into the record and back to the
 * screen through ShowRecord. guard_ is the flag that keeps these two directions from setting each
 * other off. state_ is shared with the matching editor, which OpenEditor runs and whose message
 * setting it then stores.
 */
#include "statement_matching_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "QMBANK/layout.h"
#include "QMPLIN/layout.h"
#include "QMPOST/layout.h"
#include "QMZQDF/layout.h"
#include "QMZQMUL/layout.h"
#include "QMZQOPTI/layout.h"
#include "screens/framework/defaults.h"
#include "screens/framework/field_names.h"
#include "host/core/date_time.h"
#include "host/ui/field_edit.h"
#include "host/ui/layout.h"
#include "host/ui/names.h"
#include "matching_editor.h"
#include "matching_rules.h"
#include "matching_texts.h"
#include "statement_matching_controls.h"
#include "screens/framework/small_forms.h"

namespace screens::matching {

namespace QMBANK = qm::setup::QMBANK;
namespace QMPLIN = qm::matching::QMPLIN;
namespace QMPOST = qm::posting::QMPOST;
namespace QMZQDF = qm::matching::QMZQDF;
namespace QMZQMUL = qm::matching::QMZQMUL;
namespace QMZQOPTI = qm::matching::QMZQOPTI;

namespace ui = host::ui;
namespace P = qm::matching::QMPLIN;
namespace B = qm::setup::QMBANK;
using framework::kCloseButton;
using framework::kSaveButton;
using ui::Value;
using namespace statement_controls;

namespace {

// Geometry in twips.
constexpr double kDesignWidth = 10200, kDesignHeight = 7080;
// Controls on a row are kFieldRow - 60 = 300 twips high, which leaves 60 twips between one row and
// the next.
constexpr double kFieldRow = 360, kLabelWidth = 1800;
// The frames are stacked by hand, so a change of height must be carried down: 1320 + 1920 = 3240,
// 120 above the file frame; 3360 + 720 = 4080, 120 above the totals; 4200 + 2160 = 6360, 180 above
// the buttons.
constexpr double kOptionsTop = 1320, kOptionsHeight = 1920;
constexpr double kFileTop = 3360, kFileHeight = 720;
constexpr double kTotalsTop = 4200, kTotalsHeight = 2160;
constexpr double kButtonsTop = 6540;

// The field an event names, by number (0 when the data source does not
// know it).
std::int32_t FieldOfEvent(ui::DataSource& ds, const ui::Event& e) {
  // The field's name is the event's second argument; an event with fewer arguments names no field.
  if (e.args.size() < 2) return 0;
  try {
    return ds.Field(e.args[1].Text()).id;
  } catch (const ui::UiException&) {
    return 0;
  }
}

}  // namespace

StatementMatchingScreen::StatementMatchingScreen(const framework::ScreenRow& row,
                                                 ui::Desktop& desktop,
                                                 const host::services::LanguageLibraries& libraries)
    : ScreenShell(row, desktop, libraries) {
  // Build comes first because the start-up hooks look up controls by name and use the data source
  // pointers, and both exist only once Build has run.
  Build();
  Initialize();
}

std::string StatementMatchingScreen::Text(std::int32_t number, const char* fallback) const {
  const auto s = screen_resources();
  // A missing library and an empty text are treated alike: both give the fallback.
  const std::string text = s != nullptr ? s->GetResString(number) : std::string();
  return text.empty() ? std::string(fallback) : text;
}

// ---- Controls

void StatementMatchingScreen::Build() {
  ui::Form& f = control();
  f.Move(0, 0, kDesignWidth, kDesignHeight);
  set_design_size(static_cast<float>(kDesignWidth), static_cast<float>(kDesignHeight));
  // The sources get only their view here. Program name, session and activation follow in
  // OpenDataSources or EnsureBankFormats.
  auto source = [&](const char* name, const char* view) {
    auto& ds = f.Make<ui::DataSource>(name, ui::kNoIndex, nullptr);
    ds.Set(ui::props::kViewID, std::string(view));
    return &ds;
  };
  plin_ = source("dsQMPLIN", P::kRotoId);
  bank_ = source("dsQMBANK", B::kRotoId);
  users_ = source("dsQMZQMUL", QMZQMUL::kRotoId);
  post_ = source("dsQMPOST", QMPOST::kRotoId);
  options_ = source("dsQMZQOPT", QMZQOPTI::kRotoId);
  catalogue_ = CatalogueSources::Make(f);

  // Makes a bound field without buttons and sends its errors to the message list. Callers that
  // need a finder or a New button turn them on afterwards, and those that only display a value
  // disable the field.
  auto field = [&](const char* name, ui::DataSource* ds, const char* bound, double left,
                   double top, double width, double label, ui::Control* frame = nullptr) {
    auto& fe = f.Make<ui::FieldEditControl>(name, ui::kNoIndex, frame);
    fe.Bind(ds, bound);
    fe.Move(left, top, width, kFieldRow - 60);
    fe.set_label_width(label);
    fe.ShowButtons(false, false);
    fe.On(ui::events::kError, [this](ui::Event&) { messages().ShowErrors(); });
    return &fe;
  };
  // Bank, template, format.
  auto* code = field("fecQMPLIN_BANKCODE", plin_, QM_FIELD(QMPLIN, BANKCODE), kMargin, kMargin,
                     3600, kLabelWidth);
  code->ShowButtons(true, true);
  code->On(ui::events::kButtonClick, [this](ui::Event& e) {
    const std::int32_t kind = EventReason(e);
    if (kind == ui::kButtonFinder) {
      auto& fe = static_cast<ui::FieldEditControl&>(control().Item("fecQMPLIN_BANKCODE"));
      // The view is set at the click, before the finder is used; the rest of the finder is left as
      // the control has it.
      fe.finder().ViewID = B::kRotoId;
    } else if (kind == ui::kButtonNew) {
      if (e.args.size() > 1) e.args[1] = 1;
      NewBank();
    }
  });
  field("fecQMPLIN_BANKNAME", plin_, QM_FIELD(QMPLIN, BANKNAME), 3840, kMargin, 4200, 0)
      ->Set(ui::props::kEnabled, false);
  auto* rules = field("fecQMPLIN_DFAULTCODE", plin_, QM_FIELD(QMPLIN, DFAULTCODE), kMargin,
                      kMargin + kFieldRow, 3600, kLabelWidth);
  rules->ShowButtons(true, true);
  rules->On(ui::events::kButtonClick, [this](ui::Event& e) {
    const std::int32_t kind = EventReason(e);
    auto& fe = static_cast<ui::FieldEditControl&>(control().Item("fecQMPLIN_DFAULTCODE"));
    if (kind == ui::kButtonFinder) {
      // One row per template: its row of category OTHER.
      fe.finder().ViewID = QMZQDF::kRotoId;
      // The finder belongs to the control and outlives the click, so the filter of an earlier
      // click is cleared before this one is set.
      fe.finder().Filter.clear();
      fe.finder().FilterOn(QM_FIELD(QMPLIN, CATEGORY), "OTHER");
      fe.finder().DisplayFieldIDs = {1, 6, 7};
      fe.finder().ReturnFieldIDs = {1};
    } else if (kind == ui::kButtonNew) {
      if (e.args.size() > 1) e.args[1] = 1;
      HostLaunch("QM6203");
    }
  });
  // Name, description, format and remarks are filled from the record and not typed, so these
  // fields are disabled.
  field("fecQMPLIN_DFAULTDESC", plin_, QM_FIELD(QMPLIN, DFAULTDESC), 3840, kMargin + kFieldRow,
        4200, 0)
      ->Set(ui::props::kEnabled, false);
  field("fecQMPLIN_FORMATNAME", plin_, QM_FIELD(QMPLIN, FMTNAME), kMargin, kMargin + 2 * kFieldRow,
        3600, kLabelWidth)
      ->Set(ui::props::kEnabled, false);
  field("fecQMPLIN_REMARKS", plin_, QM_FIELD(QMPLIN, REMARKS), 3840, kMargin + 2 * kFieldRow, 4200,
        0)
      ->Set(ui::props::kEnabled, false);
  f.Add(ui::ControlKind::kLabel, kInactive).Move(8160, kMargin + 30, 1800, kFieldRow - 60);

  BuildOptions(kOptionsTop);
  BuildFileFrame(kFileTop);
  BuildTotals(kTotalsTop);

  // Buttons.
  double x = kMargin;
  // Each button starts kButtonWidth + 90 twips after the one before, so the order of the names is
  // the order on the screen.
  for (const char* name : {kSaveButton, kClearButton, kPairlineButton}) {
    ui::Control& b = f.Add(ui::ControlKind::kCommandButton, name);
    b.Move(x, kButtonsTop, kButtonWidth, kButtonHeight);
    x += kButtonWidth + 90;
  }
  f.Item(kPairlineButton).Set(ui::props::kCaption, "Pairline");
  f.Item(kClearButton).On(ui::events::kClick, [this](ui::Event&) { ClearImported(); });
  f.Item(kPairlineButton).On(ui::events::kClick, [this](ui::Event&) { OpenEditor(); });
  // The Close button is already on the form and is only moved here, unlike the three above, which
  // are added.
  f.Item(kCloseButton)
      .Move(kDesignWidth - kMargin - kButtonWidth, kButtonsTop, kButtonWidth, kButtonHeight);

  // Settings menu.
  ui::Control& settings = f.Add(ui::ControlKind::kMenu, "mnuSettings");
  settings.Set(ui::props::kCaption, "&Settings");
  ui::Control& show = f.Add(ui::ControlKind::kMenu, kShowMessageItem, ui::kNoIndex, &settings);
  // The mark starts on, matching the default in ReadShowMessagePreference, which sets the user's
  // own choice at start-up.
  show.Set("Checked", true);
  show.On(ui::events::kClick, [this](ui::Event&) { ToggleShowMessage(); });

  // The editor's proxies, placed out of sight at start-up.
  for (const char* name : kProxies) {
    // pnlBalances becomes a picture box and chkFillQM a check box; the other five names become
    // command buttons.
    const bool label = std::string(name) == "pnlBalances";
    const bool check = std::string(name) == "chkFillQM";
    f.Add(label ? ui::ControlKind::kPictureBox
                : check ? ui::ControlKind::kCheckBox : ui::ControlKind::kCommandButton,
          name)
        .Move(kMargin, kButtonsTop, kButtonWidth, kButtonHeight);
  }
  // Four labels share one name, with indexes 0 to 3. MoveProxiesAway runs over the same four, so
  // the two loops must change together.
  for (int i = 0; i < 4; ++i) {
    f.Add(ui::ControlKind::kLabel, "lblBalances", i).Move(kMargin, kButtonsTop, 1200, kFieldRow);
  }

  plin_->On(ui::events::kOnRecordChanged, [this](ui::Event& e) {
    // Changes the screen makes itself under guard_ are ignored, as are events whose reason is not
    // a field change.
    if (guard_ || EventReason(e) != ui::kReasonField) return;
    PlinFieldChanged(FieldOfEvent(*plin_, e));
  });
  bank_->On(ui::events::kOnRecordChanged, [this](ui::Event& e) {
    if (guard_ || EventReason(e) != ui::kReasonField) return;
    // The statement date is the only bank field whose change needs handling; an event with an
    // unknown field gives 0 and is dropped here.
    if (FieldOfEvent(*bank_, e) == B::CURSTMTDTE) StatementDateChanged();
  });
}

void StatementMatchingScreen::BuildOptions(double top) {
  ui::Form& f = control();
  ui::Control& frame = f.Add(ui::ControlKind::kFrame, kOptionsFrame, 0);
  frame.Move(kMargin, top, kDesignWidth - 2 * kMargin, kOptionsHeight);
  // The inner width is halved; a switch's column, 0 or 1, is multiplied by this to find its left
  // edge.
  const double column = (kDesignWidth - 2 * kMargin) / 2;
  for (const PlacedField& s : kSwitches) {
    ui::Control& c = f.Add(ui::ControlKind::kCheckBox, s.control, ui::kNoIndex, &frame);
    c.Move(kMargin + 180 + s.column * column, top + 300 + s.row * kFieldRow, column - 360, kFieldRow - 60);
    // The click handler runs long after this loop has ended, so it keeps its own copies of the
    // field number and the control's name.
    const std::int32_t field = s.field;
    c.On(ui::events::kClick, [this, field, name = std::string(s.control)](ui::Event&) {
      // ShowRecord sets these boxes under guard_, so a click event raised by that is not written
      // back to the record.
      if (guard_) return;
      PutPlin(field, Value(control().Item(name).Get(ui::props::kValue).Int() != 0 ? 1 : 0));
      // Shows the whole record again after the Put, so each box reflects what the view now holds
      // and not just what was clicked.
      ShowRecord();
    });
  }
  // Placed on row 4, below the switches on rows 0 to 3. InitControlStates hides it at start-up.
  auto& in_file = f.Make<ui::FieldEditControl>("fecQMPLIN_BANKINFILE", ui::kNoIndex, &frame);
  in_file.Bind(plin_, QM_FIELD(QMPLIN, BANKINFILE));
  in_file.ShowButtons(false, false);
  in_file.set_label_width(kLabelWidth);
  in_file.Move(kMargin + 180, top + 300 + 4 * kFieldRow, column - 360, kFieldRow - 60);
  in_file.On(ui::events::kError, [this](ui::Event&) { messages().ShowErrors(); });
}

void StatementMatchingScreen::BuildFileFrame(double top) {
  ui::Form& f = control();
  // Shares its name with the options frame and differs only by index 1, so lookups of either frame
  // must give the index.
  ui::Control& frame = f.Add(ui::ControlKind::kFrame, kOptionsFrame, 1);
  frame.Move(kMargin, top, kDesignWidth - 2 * kMargin, kFileHeight);
  auto& file = f.Make<ui::FieldEditControl>("fecQMPLIN_IMPORTFILE", ui::kNoIndex, &frame);
  file.Bind(plin_, QM_FIELD(QMPLIN, IMPORTFILE));
  file.ShowButtons(false, false);
  file.set_label_width(kLabelWidth);
  // The button's width is taken off the field's, which leaves room for Browse on the same row.
  file.Move(kMargin + 180, top + 300, kDesignWidth - 2 * kMargin - 360 - kButtonWidth - 120,
            kFieldRow - 60);
  file.On(ui::events::kError, [this](ui::Event&) { messages().ShowErrors(); });
  ui::Control& browse = f.Add(ui::ControlKind::kCommandButton, kBrowseButton, ui::kNoIndex, &frame);
  browse.Move(kDesignWidth - 2 * kMargin - kButtonWidth - 60, top + 270, kButtonWidth, kButtonHeight);
  browse.On(ui::events::kClick, [this](ui::Event&) { Browse(); });
}

void StatementMatchingScreen::BuildTotals(double top) {
  ui::Form& f = control();
  ui::Control& frame = f.Add(ui::ControlKind::kFrame, kTotalsFrame);
  frame.Move(kMargin, top, kDesignWidth - 2 * kMargin, kTotalsHeight);
  const double column = (kDesignWidth - 2 * kMargin) / 2;
  for (const PlacedField& t : kTotals) {
    auto& fe = f.Make<ui::FieldEditControl>(t.control, ui::kNoIndex, &frame);
    fe.Bind(bank_, t.bound);
    fe.ShowButtons(false, false);
    fe.set_label_width(2400);
    fe.Move(kMargin + 180 + t.column * column, top + 300 + t.row * kFieldRow, column - 360, kFieldRow - 60);
    fe.On(ui::events::kError, [this](ui::Event&) { messages().ShowErrors(); });
    // The current statement date is the only total the user can edit; its change comes back
    // through the bank_ handler in Build.
    if (t.field != B::CURSTMTDTE) fe.Set(ui::props::kEnabled, false);
  }
  // The two computed amounts, each after its caption.
  const std::pair<const char*, int> computed[] = {{kUnmatched, 3}, {kBankBalance, 4}};
  for (const auto& [name, row] : computed) {
    const double y = top + 300 + row * kFieldRow;
    // The name must end in "Caption", as in lblUnMatchedCaption, because LocalizeUIControls finds
    // the label by that name.
    f.Add(ui::ControlKind::kLabel, std::string(name) + "Caption", ui::kNoIndex, &frame)
        .Move(kMargin + 180 + column, y + 30, 2400, kFieldRow - 60);
    f.Add(ui::ControlKind::kLabel, name, ui::kNoIndex, &frame)
        .Move(kMargin + 180 + column + 2400, y + 30, column - 360 - 2400, kFieldRow - 60);
  }
  // The import's date range: kept, never shown.
  for (const char* name : {"fecQMBANK_PLINDATEFR", "fecQMBANK_PLINDATETO"}) {
    auto& fe = f.Make<ui::FieldEditControl>(name, ui::kNoIndex, nullptr);
    // The bound field is the control's name without its prefix: fecQMBANK_PLINDATEFR gives
    // PLINDATEFR.
    fe.Bind(bank_, std::string(name).substr(std::string("fecQMBANK_").size()));
    fe.Move(kAway, top, 1200, kFieldRow - 60);
  }
}

// ---- The Pairline button

void StatementMatchingScreen::OpenEditor() {
  // A second click while the editor is still open does nothing.
  if (editor_opening_) return;
  editor_opening_ = true;
  // The editor's link to this screen is valid only while the editor runs; it is set before the
  // call and cleared straight after.
  state_.MainScreen = this;
  state_.BankCode = PlinText(P::BANKCODE);
  SetObjectKey(state_.BankCode);
  // A show_editor function, when one is set, takes the place of the standard editor; the steps
  // before and after are the same for both.
  if (show_editor) {
    show_editor(*this);
  } else {
    ShowMatchingEditor(*this);
  }
  state_.MainScreen = nullptr;
  // The editor shares state_ and may have changed the message setting, so the menu mark and the
  // stored preference are brought up to date, and the totals are shown afresh.
  control().Item(kShowMessageItem).Set("Checked", state_.ShowMultipleMatchMessage);
  SaveShowMessagePreference();
  ShowBankTotals();
  editor_opening_ = false;
}

// ---- Helpers

void StatementMatchingScreen::Enable(const char* name, bool enabled) {
  // The framework's wrapper comes first when the control has one; a plain control is set directly,
  // and a name found in neither place is passed over.
  if (framework::ACCPACControl* w = UIAppControls().Find(name); w != nullptr) {
    w->SetUIEnabledFlag(enabled);
  } else if (ui::Control* c = control().Find(name); c != nullptr) {
    c->Set(ui::props::kEnabled, enabled);
  }
}

void StatementMatchingScreen::ShowControl(const char* name, bool shown) { SetShown(name, shown); }

void StatementMatchingScreen::PutPlin(std::int32_t field, const Value& value, bool verify) {
  plin_->Put(FieldId(field), value, verify);
}

Value StatementMatchingScreen::Plin(std::int32_t field) const {
  // An inactive source gives an empty Value, so PlinInt and PlinText can be called without testing
  // for it.
  if (!plin_->active()) return Value();
  return plin_->FieldValue(FieldId(field));
}

std::int16_t StatementMatchingScreen::PlinInt(std::int32_t field) const {
  return static_cast<std::int16_t>(Plin(field).Int());
}

std::string StatementMatchingScreen::PlinText(std::int32_t field) const {
  // Trailing blanks are cut, so "B1  " gives "B1" and a field of blanks gives empty text. The
  // tests for an empty bank code in ApplyObjectKey depend on this.
  std::string text = Plin(field).Text();
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::int32_t StatementMatchingScreen::RunCommand(std::int16_t command) {
  PutPlin(P::PROCESSCMD, Value(command), false);
  // The progress object lives until the function returns, so it spans the whole of Process.
  CommandProgress progress(*this);
  try {
    plin_->Process();
  } catch (const ui::UiException&) {
    // The view's status is its return code; its messages are on the list.
  }
  // Read after a thrown exception too, so callers must judge the outcome by this code and not
  // expect an exception from the view.
  return plin_->LastReturnCode();
}

void StatementMatchingScreen::ShowRecord() {
  if (!plin_->active()) return;
  // The earlier value is put back instead of false, because a caller may already hold the guard
  // and still need it afterwards.
  const bool guarded = guard_;
  guard_ = true;
  // The switches are plain check boxes with no binding, so their values are copied by hand; the
  // bound field controls are told to refresh in the loop below.
  for (const PlacedField& s : kSwitches) {
    control().Item(s.control).Set(ui::props::kValue, PlinInt(s.field) != 0 ? 1 : 0);
  }
  for (ui::Control* c : control().Controls()) {
    if (auto* fe = dynamic_cast<ui::FieldEditControl*>(c); fe != nullptr) fe->RecordShown();
  }
  guard_ = guarded;
}

// The factory of the screen's row in the screen table.
std::unique_ptr<host::desktop::HostedScreen> MakeStatementMatchingScreen(
    const framework::ScreenRow& row, ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries) {
  // The constructor both builds and initializes, so the caller gets a screen that needs no further
  // set-up call from here.
  return std::make_unique<StatementMatchingScreen>(row, desktop, libraries);
}

}  // namespace screens::matching
