// QM1400 Retrieve From Other Systems: A/P payments, A/R receipts or A/R
// refunds of a bank and batch range brought into the cash book by the
// retrieval view QM0063.
#include <string>

#include "QMBANK/layout.h"
#include "QMCKRTRV/layout.h"
#include "screens/framework/field_names.h"
#include "host/core/text.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "modules/ap_layout.h"
#include "modules/ar_layout.h"
#include "posting_screens.h"
#include "screen_parts.h"

namespace screens::posting {

namespace ui = host::ui;
namespace QMBANK = qm::setup::QMBANK;
namespace QMCKRTRV = qm::transactions::QMCKRTRV;
using ui::Value;

namespace {

// These names are the lookup keys for the rest of the screen. The two range names are control
// arrays, with index 0 for the From box and index 1 for the To box.
constexpr char kApps[] = "cmbApps";
constexpr char kBanks[] = "fecQMBANK_BANK";
// The batch boxes keep this one name for payments and refunds too. SourceChanged swaps the view
// behind them, not the controls.
constexpr char kBatches[] = "fecARBTA_BATCH";
constexpr char kFirstBatch[] = "1", kLastBatch[] = "9999999";

// What each source lists in the batch finder.
struct Source {
  RetrieveSource source;
  std::int32_t caption;  // string of the screen's library
  const char* view;
  // Field number the finder hands back. BatchFinder requests just this one, so RunFinder can take
  // the first returned value as the batch number.
  std::int32_t returned;
  std::vector<std::int32_t> columns;
  const char* type_field;  // the payment type the finder keeps to, or null
  const char* type;
};
// The rows are built once, on the first call, and live until the program ends, so callers may keep
// the reference. The default branch serves receivables, so any value of the enum gets a row.
const Source& SourceOf(RetrieveSource s) {
  static const Source payables{RetrieveSource::kPayables, 1201, host::modules::AP0030::kRotoId,
                               host::modules::AP0030::CNTBTCH, {2, 4, 3, 7, 8, 28, 10, 6},
                               QM_FIELD(host::modules::AP0030, PAYMTYPE), "PY"};
  static const Source receivables{RetrieveSource::kReceivables, 1202, host::modules::AR0041::kRotoId,
                                  host::modules::AR0041::CNTBTCH, {2, 4, 3, 7, 8, 28, 10, 6},
                                  QM_FIELD(host::modules::AR0041, CODEPYMTYP), "CA"};
  // Refunds have no payment type, so their null type_field makes BatchFinder leave out both the
  // filter and the leading key part.
  static const Source refunds{RetrieveSource::kRefunds, 1203, host::modules::AR0140::kRotoId,
                              host::modules::AR0140::CNTBTCH, {1, 3, 2, 4, 5, 14, 6, 7}, nullptr, ""};
  switch (s) {
    case RetrieveSource::kPayables:
      return payables;
    case RetrieveSource::kRefunds:
      return refunds;
    default:
      return receivables;
  }
}

// Geometry in twips.
constexpr double kRtLeft = 120, kRtWidth = 6000, kListTop = 120, kListLabel = 1800;
// The two ends of a range are boxes of one width, filling the frame.
constexpr double kRtFrameTop = 600, kRtFrameHeight = 1230, kRtLabelWidth = 1500;
// The 450 is three gaps of 150: left of the label, between the boxes and at the right edge. That
// gives (6000 - 450 - 1500) / 2 = 2025 for each box.
constexpr double kRtBoxWidth = (kRtWidth - 450 - kRtLabelWidth) / 2;
constexpr double kRtButtonTop = 1980, kRtButtonWidth = 1200, kRtButtonHeight = 360;
constexpr double kRtHeight = kRtButtonTop + kRtButtonHeight + 120;

}  // namespace

// Builds the controls and data sources in code and wires their events. Nothing is read from the
// company here: the source list and the default ranges are filled in by ScreenStartUp.
RetrieveScreen::RetrieveScreen(const framework::ScreenRow& row, ui::Desktop& desktop,
                               const host::services::LanguageLibraries& libraries)
    : NamedWindowScreen(row, desktop, libraries, "QMCKRTRV") {
  ui::Form& f = control();
  set_design_size(static_cast<float>(kRtWidth + 2 * kRtLeft), static_cast<float>(kRtHeight));
  f.Move(0, 0, kRtWidth + 2 * kRtLeft, kRtHeight);
  bank_ = &f.Make<ui::DataSource>("dsQMBANK", ui::kNoIndex, nullptr);
  bank_->Set(ui::props::kViewID, QMBANK::kRotoId);
  // Starts on the bank view just to have a valid view number. SourceChanged replaces it with the
  // batch view of the chosen source before the batch finder uses it.
  range_ = &f.Make<ui::DataSource>("dsRANGE", ui::kNoIndex, nullptr);
  range_->Set(ui::props::kViewID, QMBANK::kRotoId);
  retrieval_ = &f.Make<ui::DataSource>("dsQMCKRTRV", ui::kNoIndex, nullptr);
  retrieval_->Set(ui::props::kViewID, QMCKRTRV::kRotoId);

  f.Add(ui::ControlKind::kLabel, "lblApps").Move(kRtLeft, kListTop + 45, kListLabel, 255);
  ui::Control& apps = f.Add(ui::ControlKind::kComboBox, kApps);
  apps.Move(kRtLeft + kListLabel, kListTop, kRtWidth - kListLabel, 300);
  apps.On(ui::events::kClick, [this](ui::Event&) { SourceChanged(); });

  ui::Control& frame = f.Add(ui::ControlKind::kFrame, "frameRanges");
  frame.Move(kRtLeft, kRtFrameTop, kRtWidth, kRtFrameHeight);
  // Comes to 120 + 150 + 1500 + 2025 + 150 = 3945, so the To box ends at 5970, 150 short of the
  // frame's right edge at 6120.
  const double to_left = kRtLeft + 150 + kRtLabelWidth + kRtBoxWidth + 150;
  f.Add(ui::ControlKind::kLabel, "lblFrom", ui::kNoIndex, &frame)
      .Move(kRtLeft + 150 + kRtLabelWidth, kRtFrameTop + 240, kRtBoxWidth, 255);
  f.Add(ui::ControlKind::kLabel, "lblTo", ui::kNoIndex, &frame)
      .Move(to_left, kRtFrameTop + 240, kRtBoxWidth, 255);
  const auto boxes = [&](const char* name, double top) {
    for (int i = 0; i < 2; ++i) {
      // The boxes hold their own texts: both ends bound to one field would
      // show one value.
      auto& box = f.Make<ui::FieldEditControl>(name, i, &frame);
      box.ShowButtons(true, false);
      // The From box carries the row's label and is wider by its width, 3525 in all. The To box
      // has no label and takes the bare box width, so both entry parts are 2025 wide.
      if (i == 0) {
        box.set_label_width(kRtLabelWidth);
        box.Move(kRtLeft + 150, top, kRtLabelWidth + kRtBoxWidth, 300);
      } else {
        box.Move(to_left, top, kRtBoxWidth, 300);
      }
    }
  };
  boxes(kBanks, kRtFrameTop + 540);
  boxes(kBatches, kRtFrameTop + 870);
  for (int i = 0; i < 2; ++i) {
    // The handler keeps the index and looks its box up again when the button is pressed. The bank
    // finder's settings do not depend on the chosen source, so they can be given here.
    f.Item(kBanks, i).On(ui::events::kButtonClick, [this, i](ui::Event& e) {
      auto& box = static_cast<ui::FieldEditControl&>(control().Item(kBanks, i));
      box.finder().ViewID = QMBANK::kRotoId;
      box.finder().ReturnFieldIDs = {1};
      RunFinder(e, box, *bank_);
    });
    f.Item(kBatches, i).On(ui::events::kButtonClick, [this, i](ui::Event& e) { BatchFinder(i, e); });
  }

  ui::Control& retrieve = f.Add(ui::ControlKind::kCommandButton, framework::kSaveButton);
  retrieve.Move(kRtLeft, kRtButtonTop, kRtButtonWidth, kRtButtonHeight);
  // Stays off until ScreenStartUp has found at least one source to retrieve from.
  retrieve.Set(ui::props::kEnabled, false);
  f.Item(framework::kCloseButton)
      .Move(kRtLeft + kRtWidth - kRtButtonWidth, kRtButtonTop, kRtButtonWidth, kRtButtonHeight);
  // Must stay last, so that the controls, handlers and data sources made above exist by the time
  // the framework initializes the screen.
  Initialize();
}

void RetrieveScreen::InitControlStates() {
  ScreenShell::InitControlStates();
  HideItems(*this, {"mnuFile_Print", "mnuFile_s1", "mnuFile_Customize", "mnuFile_s2"});
}

void RetrieveScreen::LocalizeUIControls() {
  LocalizeFileMenuItems();
  const auto s = screen_resources();
  // Without resources the captions stay as they are. The file menu has been handled by then.
  if (s == nullptr) return;
  const std::pair<const char*, std::int32_t> captions[] = {
      {framework::kSaveButton, 1209}, {"lblApps", 1210}, {"frameRanges", 1204},
      {"lblFrom", 1205},              {"lblTo", 1206}};
  for (const auto& [name, number] : captions)
    control().Item(name).Set(ui::props::kCaption, s->GetResString(number));
  // Only element 0 of each range gets a caption, because the To boxes were laid out without a
  // label.
  control().Item(kBanks, 0).Set(ui::props::kCaption, s->GetResString(1207));
  control().Item(kBatches, 0).Set(ui::props::kCaption, s->GetResString(1208));
}

void RetrieveScreen::ClearScreenCaptions() {
  ClearFileMenuItemCaptions();
  for (const char* name : {framework::kSaveButton, "lblApps", "frameRanges", "lblFrom", "lblTo"})
    control().Item(name).Set(ui::props::kCaption, std::string());
}

// Judged by whether the Retrieve button can be pressed, not by changed data. With neither ledger
// active the button is disabled and the answer is false.
bool RetrieveScreen::SavePending() {
  const ui::Control& retrieve = control().Item(framework::kSaveButton);
  return retrieve.EffectiveEnabled() && retrieve.EffectiveVisible();
}

void RetrieveScreen::DoPrint() { HostLaunch("QM4920"); }

void RetrieveScreen::ScreenStartUp() {
  const framework::ActiveApplications& a = main().applications();
  sources_.clear();
  if (!a.ap && !a.ar) {
    // Nothing can be retrieved: the screen stays open without a run.
    SetShown("frameRanges", false);
    EnableControl(*this, framework::kSaveButton, false);
    EnableControl(*this, kApps, false);
    return;
  }
  // The order matters twice: the first entry becomes the default, and a position here must equal
  // the position in the combo box, since SourceChanged uses the list index to read sources_.
  if (a.ap) sources_.push_back(RetrieveSource::kPayables);
  if (a.ar) {
    sources_.push_back(RetrieveSource::kReceivables);
    sources_.push_back(RetrieveSource::kRefunds);
  }
  ui::Control& apps = control().Item(kApps);
  apps.items().clear();
  const auto s = screen_resources();
  // Adds one item per source even when there are no resources. An empty caption still holds its
  // place, so the indexes keep matching.
  for (RetrieveSource source : sources_)
    apps.items().push_back(s ? s->GetResString(SourceOf(source).caption) : std::string());
  apps.Set(ui::props::kListIndex, 0);
  // front() is valid here because the early return above has ruled out an empty source list.
  apps.Set(ui::props::kText, apps.items().front());
  // Called directly, so that the view and the batch range are set for the first source without
  // waiting for a click.
  SourceChanged();
  EnableControl(*this, framework::kSaveButton, true);
  // Offers the whole range of banks, from the first code to the last. Both codes are read before
  // either box is set, so a failure leaves both boxes untouched; with no banks both become blank.
  try {
    std::string first, last;
    if (bank_->GoTop())
      first = host::core::Trimmed(bank_->FieldValue(QM_FIELD(QMBANK, BANKCODE)).Text());
    if (bank_->GoBottom())
      last = host::core::Trimmed(bank_->FieldValue(QM_FIELD(QMBANK, BANKCODE)).Text());
    control().Item(kBanks, 0).Set(ui::props::kText, first);
    control().Item(kBanks, 1).Set(ui::props::kText, last);
  } catch (const ui::UiException&) {
    errors().Clear();
  }
}

// Makes the picked list entry the current source, reopens range_ on its batch view and resets the
// batch range. Runs at start-up and on each click in the combo box.
void RetrieveScreen::SourceChanged() {
  const int index = control().Item(kApps).Get(ui::props::kListIndex).Int();
  // Covers no selection, index -1, as well as an empty source list. The current source then stays
  // as it was.
  if (index < 0 || index >= static_cast<int>(sources_.size())) return;
  current_ = sources_[static_cast<std::size_t>(index)];
  const Source& s = SourceOf(current_);
  try {
    // The batch range's data source follows the source's batch view.
    if (range_->session() == nullptr && UISession() != nullptr && company_link() != nullptr)
      range_->SetSession(&UISession()->session(), company_link()->handle());
    // The source is closed before its view number changes and opened again afterwards, so that it
    // does not stay open on the previous source's view.
    if (range_->active()) range_->Set(ui::props::kActive, false);
    range_->Set(ui::props::kViewID, s.view);
    range_->Set(ui::props::kActive, true);
  } catch (const ui::UiException&) {
    errors().Clear();
    messages().ShowErrors();
  }
  // Reset even if the view failed to open, so that batch numbers typed for one source are not
  // carried over to another.
  control().Item(kBatches, 0).Set(ui::props::kText, std::string(kFirstBatch));
  control().Item(kBatches, 1).Set(ui::props::kText, std::string(kLastBatch));
}

// Shared by the bank and batch boxes. The caller must have set the view and return fields on the
// box's finder. A cancelled finder, or one that returns nothing, leaves the box unchanged.
void RetrieveScreen::RunFinder(ui::Event& e, ui::FieldEditControl& box, ui::DataSource& source) {
  if (e.args.size() > 1) e.args[1] = 1;  // the screen's finder, not the control's
  if (e.args.empty() || e.args[0].Int() != ui::kButtonFinder) return;
  // An inactive source, for example after a batch view failed to open in SourceChanged, gives no
  // finder instead of an error.
  if (!source.active() || source.client() == nullptr) return;
  ui::Finder& finder = box.finder();
  if (finder.Show(desktop(), *source.client(), finder.ViewID) && !finder.returned().empty())
    box.Type(finder.returned().front());
}

// Sets the finder up afresh at each press, because the box keeps its finder while the source may
// have changed since the last time.
void RetrieveScreen::BatchFinder(int index, ui::Event& e) {
  const Source& s = SourceOf(current_);
  auto& box = static_cast<ui::FieldEditControl&>(control().Item(kBatches, index));
  ui::Finder& finder = box.finder();
  finder.ViewID = s.view;
  finder.ReturnFieldIDs = {s.returned};
  finder.DisplayFieldIDs = s.columns;
  // Without this, the type filter of payments or receipts would still apply after switching to
  // refunds, which set none.
  finder.Filter.clear();
  finder.InitKeyType = 1;
  finder.InitKeyValue.clear();
  const std::string typed = host::core::Trimmed(box.Get(ui::props::kText).Text());
  if (s.type_field != nullptr) {
    finder.FilterOn(s.type_field, s.type);
    finder.InitKeyValue.push_back(Value(std::string(s.type)));
  }
  // The key parts go in order, type before batch. With 5 typed, receipts start at CA, 5 and
  // refunds at 5 alone.
  finder.InitKeyValue.push_back(Value(typed));
  RunFinder(e, box, *range_);
}

// Copies the range and source into the retrieval view and processes it. If a Put throws, the
// remaining ones and Process are skipped, and control still reaches the messages at the end.
void RetrieveScreen::qmDoSave() {
  const auto text = [this](const char* name, int i) {
    return host::core::Trimmed(control().Item(name, i).Get(ui::props::kText).Text());
  };
  {
    Hourglass busy(desktop());
    try {
      retrieval_->Put(QM_FIELD(QMCKRTRV, BANKCODEFR), Value(text(kBanks, 0)), true);
      retrieval_->Put(QM_FIELD(QMCKRTRV, BANKCODETO), Value(text(kBanks, 1)), true);
      retrieval_->Put(QM_FIELD(QMCKRTRV, BTCHNBRFR), Value(text(kBatches, 0)), true);
      retrieval_->Put(QM_FIELD(QMCKRTRV, BTCHNBRTO), Value(text(kBatches, 1)), true);
      // Two fields tell the three sources apart: payables give AP and false, receivables AR and
      // false, refunds AR and true.
      retrieval_->Put(QM_FIELD(QMCKRTRV, SRCEAPP),
                      Value(std::string(current_ == RetrieveSource::kPayables ? "AP" : "AR")),
                      true);
      retrieval_->Put(QM_FIELD(QMCKRTRV, ARREFUND), Value(current_ == RetrieveSource::kRefunds),
                      true);
      retrieval_->Process();
    } catch (const ui::UiException&) {
      errors().Clear();
    }
    desktop().DoEvents();
  }
  // The view's own messages are the result.
  messages().ShowErrors();
}

std::unique_ptr<host::desktop::HostedScreen> MakeRetrieveScreen(
    const framework::ScreenRow& row, ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries) {
  return std::make_unique<RetrieveScreen>(row, desktop, libraries);
}

}  // namespace screens::posting
