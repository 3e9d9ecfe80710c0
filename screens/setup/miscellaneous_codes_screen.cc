/*
 * Builds and starts a screen with a code and name on top and four tabs below: address and options
 * on QMMISC, a grid of banks on QMMSCBK and an EFT grid on QMYPMISC. The constructor creates the
 * sources, controls and event handlers; OpenDataSources activates the first two views, and
 * StartUIApp fills in captions, decides whether the EFT tab is offered and leaves the screen
 * without a record. New bank rows take their key from current_code_. A Busy guard keeps the
 * screen's own puts from counting as changes by the user.
 */
#include "miscellaneous_codes_screen.h"

#include <utility>

#include "QMDIST/layout.h"
#include "QMDISTH/layout.h"
#include "QMMISC/layout.h"
#include "QMMSCBK/layout.h"
#include "QMYPMISC/layout.h"
#include "screens/framework/field_names.h"
#include "miscellaneous_codes_parts.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "modules/cs_layout.h"

namespace screens::setup {

namespace ui = host::ui;
namespace QMMISC = qm::setup::QMMISC;
namespace QMMSCBK = qm::setup::QMMSCBK;
namespace QMYPMISC = qm::setup::QMYPMISC;
namespace QMDIST = qm::setup::QMDIST;
namespace QMDISTH = qm::setup::QMDISTH;
namespace mod = host::modules;
using framework::kSaveButton;
using host::core::Trimmed;
using ui::Value;
using namespace miscellaneous_codes_parts;

namespace {

// Geometry in twips.
constexpr double kMiscLeft = 120, kMiscRow = 345, kMiscRowHeight = 300, kMiscInset = 150;
// The tabs end at 840 + 5520 = 6360, which leaves 120 above the buttons at 6480.
constexpr double kMiscTabTop = 840, kMiscTabWidth = 11160, kMiscTabHeight = 5520;
constexpr double kMiscButtonTop = 6480, kMiscButtonWidth = 1200, kMiscButtonHeight = 360,
                 kMiscGap = 120;
// The label and the box take 2300 each, so the code is 4600 wide and Build places the New button
// at 120 + 4600 + 120 = 4840.
constexpr double kMiscLabel = 2300, kMiscCodeWidth = kMiscLabel + 2300;

// Both caption tables follow the order of kMiscFrames; index 3 is the EFT tab in each place that
// tests a tab number.
constexpr std::int32_t kMiscFrameCaptions[4] = {1225, 1226, 1227, 1228};
constexpr std::int32_t kMiscTabCaptions[4] = {1229, 1230, 1231, 1232};

// Help contexts of the record buttons.
constexpr std::int32_t kMiscDeleteHelp = 10070, kMiscSaveHelp = 10080;

// The captions of the fields, from the screen's library (the view's own
// description where none is given; none for the address's further lines).
struct MiscCaption {
  const char* field;
  std::int32_t caption;  // 0: the view's description, -1: none
};
// Each field listed here must have a control made by AddField, because StartUIApp finds the
// control by the field's name to set its caption.
constexpr MiscCaption kMiscCaptions[] = {
    {QM_FIELD(QMMISC, MISCCODE), 1200}, {QM_FIELD(QMMISC, MISCNAME), 1201},
    {QM_FIELD(QMMISC, ADDRESS1), 1202}, {QM_FIELD(QMMISC, ADDRESS2), -1},
    {QM_FIELD(QMMISC, ADDRESS3), -1}, {QM_FIELD(QMMISC, ADDRESS4), -1},
    {QM_FIELD(QMMISC, CITY), 1203}, {QM_FIELD(QMMISC, PHONE1), 1204},
    {QM_FIELD(QMMISC, STATE), 1205}, {QM_FIELD(QMMISC, PHONE2), 1206},
    {QM_FIELD(QMMISC, COUNTRY), 1207}, {QM_FIELD(QMMISC, FAXNUMBER), 1208},
    {QM_FIELD(QMMISC, POSTCODE), 1209}, {QM_FIELD(QMMISC, EMAILADDR), 1210},
    {QM_FIELD(QMMISC, CONTACT), 1211}, {QM_FIELD(QMMISC, URLADDR), 1212},
    {QM_FIELD(QMMISC, BRN), 0}, {QM_FIELD(QMMISC, IDN), 0}, {QM_FIELD(QMMISC, COMMENTS), 1213},
    {QM_FIELD(QMMISC, DFLTDIST), 1214}, {QM_FIELD(QMMISC, CURRCODE), 1215},
    {QM_FIELD(QMMISC, RATETYPE), 1216},
};

}  // namespace

// Joins the parts of the print key with semicolons, in a fixed order. With eft false the second
// part is "qmmisc", with eft true "qmypmisc"; the title goes in twice and the rest is the same in
// both cases.
std::string MiscCodeListPrintKey(bool eft, const std::string& title) {
  return std::string("P_2443;") + (eft ? "qmypmisc" : "qmmisc") + ";" +
         QM_REPORT_FIELD(QMMISC, MISCCODE) + ";" + title + ";" + title + ";2000;12;true;" + "QMMISC" +
         ";" + "QM4500";
}

MiscellaneousCodesScreen::MiscellaneousCodesScreen(const framework::ScreenRow& row,
                                                   ui::Desktop& desktop,
                                                   const host::services::LanguageLibraries& libraries)
    : RecordScreen(row, desktop, libraries) {
  // Build sets the source and grid pointers and creates the named controls that the other methods
  // of the screen use, so it comes before Initialize.
  Build();
  Initialize();
}

// ---- Building

ui::FieldEditControl& MiscellaneousCodesScreen::AddField(const char* field, ui::Control* frame,
                                                         double x, double y, double width,
                                                         double height) {
  // Makes one edit control bound to a field of misc_. Its name comes from MiscControl, and that is
  // how the other methods find it again. A height of 0 or less means one row of 300. The finder
  // and New buttons start hidden, and the few callers that need them switch them on; the returned
  // reference also lets a caller change the label width.
  auto& fe = control().Make<ui::FieldEditControl>(MiscControl(field), ui::kNoIndex, frame);
  fe.Bind(misc_, field);
  fe.set_label_width(kMiscLabel);
  fe.ShowButtons(false, false);
  fe.Move(x, y, width, height > 0 ? height : kMiscRowHeight);
  WatchField(fe);
  return fe;
}

void MiscellaneousCodesScreen::Build() {
  ui::Form& f = control();
  // The form is 240 + 11160 = 11400 wide and 6480 + 360 + 120 = 6960 high, with the same margin of
  // 120 on each side.
  f.Move(0, 0, kMiscLeft * 2 + kMiscTabWidth, kMiscButtonTop + kMiscButtonHeight + kMiscLeft);
  misc_ = AddSource("dsQMMISC", QMMISC::kRotoId);
  banks_ = AddSource("dsQMMSCBK", QMMSCBK::kRotoId);
  eft_ = AddSource("dsQMYPMISC", QMYPMISC::kRotoId);
  // A second source on the EFT view, so that looking for the largest uniquifier does not disturb
  // the record being edited in eft_.
  eft_search_ = AddSource("dsQMYPMISC_SEARCH", QMYPMISC::kRotoId);
  // Placed with the others; the screen reads no distribution details.
  AddSource("dsQMDIST", QMDIST::kRotoId);

  // The header: the code with its finder and New, the name.
  auto& code = AddField(QM_FIELD(QMMISC, MISCCODE), nullptr, kMiscLeft, kMiscLeft, kMiscCodeWidth);
  code.ShowButtons(true, true);
  code.finder().ViewID = QMMISC::kRotoId;
  code.finder().DisplayFieldIDs = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  code.On(ui::events::kButtonClick, [this](ui::Event& e) {
    if (!e.args.empty() && e.args[0].Int() == ui::kButtonNew) {
      NewMiscCode();
      if (e.args.size() > 1) e.args[1] = 1;  // handled: no Init of the control's own
    }
  });
  AddField(QM_FIELD(QMMISC, MISCNAME), nullptr, kMiscLeft, kMiscLeft + kMiscRow, kMiscLabel + 6000);

  ui::Control& tabs = f.Add(ui::ControlKind::kTabControl, kMiscTabs);
  tabs.Move(kMiscLeft, kMiscTabTop, kMiscTabWidth, kMiscTabHeight);
  tabs.Set(ui::props::kTabs, 4);
  // The four entries must exist before StartUIApp writes the tab captions into them by index.
  tabs.items().assign(4, std::string());
  tabs.On(ui::events::kClick, [this](ui::Event& e) {
    ui::Control& t = control().Item(kMiscTabs);
    if (t.Get(ui::props::kTab).Int() == 3 && !eft_shown_) {
      // A click on the EFT tab while it is not offered goes back to the tab named by the event's
      // argument, or to the first tab if there is none, and TabChanged is not called.
      t.Set(ui::props::kTab, e.args.empty() ? Value(0) : e.args[0]);
      return;
    }
    TabChanged();
  });
  for (const char* name : kMiscFrames) {
    ui::Control& frame = f.Add(ui::ControlKind::kFrame, name, ui::kNoIndex, &tabs);
    // The four frames lie on the same spot inside the tab control. Positions are counted from the
    // form and not from the parent, which is why the tab's own left and top are added.
    frame.Move(kMiscLeft + 120, kMiscTabTop + 420, kMiscTabWidth - 240, kMiscTabHeight - 600);
  }
  BuildAddress(f.Item("frameAddress"));
  BuildOptions(f.Item("frameOptions"));
  BuildBanksGrid(f.Item("frameBanks"));
  BuildEftGrid(f.Item("frameEFT"));

  AddRecordButtons(kMiscLeft, kMiscButtonTop, kMiscButtonWidth, kMiscButtonHeight, kMiscGap);
  // AddRecordButtons lays the buttons out at the bottom. New is then moved up beside the code, and
  // Close to the right edge of the tabs, at 120 + 11160 - 1200 = 10080.
  f.Item(kNewButton).Move(kMiscLeft + kMiscCodeWidth + kMiscGap, kMiscLeft, kMiscButtonWidth,
                          kMiscRowHeight);
  f.Item(framework::kCloseButton)
      .Move(kMiscLeft + kMiscTabWidth - kMiscButtonWidth, kMiscButtonTop, kMiscButtonWidth,
            kMiscButtonHeight);
  f.Item(kNewButton).On(ui::events::kClick, [this](ui::Event&) { NewMiscCode(); });
  f.Item(kDeleteButton).On(ui::events::kClick, [this](ui::Event&) { DeleteMiscCode(); });

  misc_->On(ui::events::kOnRecordChanging, [this](ui::Event& e) { CodeChanging(e); });
  misc_->On(ui::events::kOnRecordChanged, [this](ui::Event& e) { RecordChanged(e); });
}

void MiscellaneousCodesScreen::BuildAddress(ui::Control& frame) {
  // Inside the frame made by Build, x is 240 + 150 = 390 and full is 10920 - 300 = 10620.
  const double x = frame.Left() + kMiscInset, full = frame.Width() - 2 * kMiscInset;
  double y = frame.Top() + 2 * kMiscInset;
  // The left column's captions are wider: the view's description of BRN is
  // the longest.
  constexpr double kLeftLabel = 2950, kRightLabel = 2000;
  for (const char* field : {QM_FIELD(QMMISC, ADDRESS1), QM_FIELD(QMMISC, ADDRESS2),
                            QM_FIELD(QMMISC, ADDRESS3), QM_FIELD(QMMISC, ADDRESS4)}) {
    AddField(field, &frame, x, y, full).set_label_width(kLeftLabel);
    y += kMiscRow;
  }
  // Two columns with 240 between them: (10620 - 240) / 2 = 5190 each. The right one starts at 390
  // + 5190 + 240 = 5820 and ends at 11010, level with the full-width fields.
  const double column = (full - 240) / 2;
  const std::pair<const char*, const char*> pairs[] = {
      {QM_FIELD(QMMISC, CITY), QM_FIELD(QMMISC, PHONE1)},
      {QM_FIELD(QMMISC, COUNTRY), QM_FIELD(QMMISC, PHONE2)},
      {QM_FIELD(QMMISC, STATE), QM_FIELD(QMMISC, FAXNUMBER)},
      {QM_FIELD(QMMISC, POSTCODE), QM_FIELD(QMMISC, EMAILADDR)},
      {QM_FIELD(QMMISC, CONTACT), QM_FIELD(QMMISC, URLADDR)},
      {QM_FIELD(QMMISC, BRN), QM_FIELD(QMMISC, IDN)}};
  for (const auto& [left, right] : pairs) {
    AddField(left, &frame, x, y, column).set_label_width(kLeftLabel);
    AddField(right, &frame, x + column + 240, y, column).set_label_width(kRightLabel);
    y += kMiscRow;
  }
  // The comments take two lines.
  AddField(QM_FIELD(QMMISC, COMMENTS), &frame, x, y, full, kMiscRowHeight + kMiscRow)
      .set_label_width(kLeftLabel);
}

void MiscellaneousCodesScreen::BuildOptions(ui::Control& frame) {
  ui::Form& f = control();
  // The box takes 2300 + 1800 = 4100; what remains of the frame's width to its right holds the
  // description.
  const double x = frame.Left() + kMiscInset, box = kMiscLabel + 1800;
  double y = frame.Top() + 2 * kMiscInset;
  const std::pair<const char*, const char*> described[] = {
      {QM_FIELD(QMMISC, DFLTDIST), "LBLDFLTDIST_DESC"},
      {QM_FIELD(QMMISC, CURRCODE), "lblCURRCODE_DESC"},
      {QM_FIELD(QMMISC, RATETYPE), "lblRATETYPE_DESC"}};
  for (const auto& [field, label] : described) {
    auto& fe = AddField(field, &frame, x, y, box);
    // All three fields have a finder, but only the distribution set has New. The string_view makes
    // this a comparison of the names; two plain char pointers would compare addresses.
    fe.ShowButtons(true, std::string_view(field) == QM_FIELD(QMMISC, DFLTDIST));
    ui::Control& l = f.Add(ui::ControlKind::kLabel, label, ui::kNoIndex, &frame);
    l.Move(x + box + 120, y + 45, frame.Width() - 2 * kMiscInset - box - 120, kMiscRowHeight - 45);
    // The description belongs to the value just entered, so it is renewed when the user leaves the
    // field.
    fe.On(ui::events::kLostFocus, [this](ui::Event&) { ShowDescriptions(); });
    y += kMiscRow;
  }
  // The casts here and below hold because AddField made these controls as FieldEditControl.
  auto& dist = static_cast<ui::FieldEditControl&>(f.Item(MiscControl(QM_FIELD(QMMISC, DFLTDIST))));
  dist.finder().ViewID = QMDISTH::kRotoId;
  dist.finder().DisplayFieldIDs = {1, 2};
  dist.On(ui::events::kButtonClick, [this](ui::Event& e) {
    if (e.args.empty() || e.args[0].Int() != ui::kButtonNew) return;
    // New opens the distribution sets screen with this screen's key.
    if (e.args.size() > 1) e.args[1] = 1;
    HostLaunch("QM4400");
  });
  auto& currency =
      static_cast<ui::FieldEditControl&>(f.Item(MiscControl(QM_FIELD(QMMISC, CURRCODE))));
  // The finders of the currency and the rate type read the CS0003 and CS0004 views, the same ones
  // that OpenDataSources registers lookups on.
  currency.finder().ViewID = mod::CS0003::kRotoId;
  currency.finder().DisplayFieldIDs = {mod::CS0003::CURID, mod::CS0003::CURNAME};
  auto& rate = static_cast<ui::FieldEditControl&>(f.Item(MiscControl(QM_FIELD(QMMISC, RATETYPE))));
  rate.finder().ViewID = mod::CS0004::kRotoId;
  rate.finder().DisplayFieldIDs = {mod::CS0004::RATETYPE, mod::CS0004::DESC};
}

void MiscellaneousCodesScreen::BuildBanksGrid(ui::Control& frame) {
  auto& grid = control().Make<ui::ViewGrid>("avlcQMMISC_BANKS", ui::kNoIndex, &frame,
                                            ui::ControlKind::kViewList);
  banks_grid_ = &grid;
  grid.Move(frame.Left() + kMiscInset, frame.Top() + 2 * kMiscInset, frame.Width() - 2 * kMiscInset,
            frame.Height() - 3 * kMiscInset);
  grid.Bind(banks_, {QM_FIELD(QMMSCBK, BANKNAME), QM_FIELD(QMMSCBK, ACCTBANK)});
  grid.Set(ui::props::kAllowAdd, true);
  for (const char* field : {QM_FIELD(QMMSCBK, BANKNAME), QM_FIELD(QMMSCBK, ACCTBANK)})
    grid.Column(field).width = 250 * 15;
  // Marks the code as changed when a bank line is inserted, deleted or edited. A line that was
  // only begun does not count: its key is put under Busy, and a change of the key field is left
  // out as well.
  banks_->On(ui::events::kOnRecordChanged, [this](ui::Event& e) {
    if (busy() || e.args.empty()) return;
    const std::int32_t reason = e.args[0].Int();
    if (reason == ui::kReasonInit) {
      // A new line of the code on screen; the view numbers it on Insert.
      Busy busy(*this);
      banks_->Put(QM_FIELD(QMMSCBK, MISCCODE), Value(current_code_), false);
    } else if (reason == ui::kReasonDelete || reason == ui::kReasonInsert ||
               (reason == ui::kReasonField &&
                Upper(e.args.size() > 1 ? e.args[1].Text() : "") != QM_FIELD(QMMSCBK, MISCCODE))) {
      MarkChanged();
    }
  });
  grid.On(ui::events::kError, [this](ui::Event&) { messages().ShowErrors(); });
}

// ---- Hooks

void MiscellaneousCodesScreen::OpenDataSources() {
  try {
    // Only these two sources are opened here. The EFT sources are opened by ActivateEft, and only
    // when that application is active.
    ActivateSources("QMMISC", {misc_, banks_});
    currency_lookup_ = misc_->RegisterLookup({QM_FIELD(QMMISC, CURRCODE)}, mod::CS0003::kRotoId, 0,
                                             {std::to_string(mod::CS0003::CURID)},
                                             std::to_string(mod::CS0003::CURNAME));
    rate_lookup_ = misc_->RegisterLookup({QM_FIELD(QMMISC, RATETYPE)}, mod::CS0004::kRotoId, 0,
                                         {std::to_string(mod::CS0004::RATETYPE)},
                                         std::to_string(mod::CS0004::DESC));
  } catch (...) {
    // If a view or a lookup fails, the lookup numbers go back to 0 and the sources are closed
    // before the error goes on, so no half-open screen is left behind.
    ResetScreenState();
    CloseDataSources();
    throw;
  }
}

void MiscellaneousCodesScreen::InitControlStates() {
  ScreenShell::InitControlStates();
  HidePrintSetup();
}

void MiscellaneousCodesScreen::StartUIApp() {
  // When the shared start does not succeed, nothing of the screen's own is set up.
  if (!SharedStart()) return;
  {
    Busy busy(*this);
    const auto s = screen_resources();
    // Two separate switches: eft_active_ says the application is there, eft_shown_ also asks for
    // the YPMISC right. With the first alone the sources are opened, but the tab has no caption,
    // its click is turned back and rows cannot be added.
    eft_active_ = main().applications().yp;
    eft_shown_ = eft_active_ && HasSecurity("YPMISC");
    if (eft_active_) ActivateEft();
    ui::Control& tabs = control().Item(kMiscTabs);
    for (int i = 0; i < 4; ++i) {
      const bool offered = i < 3 || eft_shown_;
      tabs.items()[static_cast<std::size_t>(i)] =
          offered && s != nullptr ? s->GetResString(kMiscTabCaptions[i]) : "";
      // The frames of the first three tabs get their caption whenever the resources are there, the
      // EFT frame only if its application is active.
      if (s != nullptr && (i < 3 || eft_active_)) {
        control().Item(kMiscFrames[i]).Set(ui::props::kCaption, s->GetResString(kMiscFrameCaptions[i]));
      }
    }
    for (const MiscCaption& c : kMiscCaptions) {
      std::string caption;
      // The caption number picks the text: 1202 is read from the resources, 0 takes the view's
      // description and -1 leaves it empty, as for the second to fourth address lines. Without
      // resources the numbered captions are empty too.
      if (c.caption == 0) caption = misc_->Field(c.field).description;
      if (c.caption > 0 && s != nullptr) caption = s->GetResString(c.caption);
      control().Item(MiscControl(c.field)).Set(ui::props::kCaption, caption);
    }
    if (s != nullptr) {
      banks_grid_->Column(QM_FIELD(QMMSCBK, BANKNAME)).caption = s->GetResString(1250);
      banks_grid_->Column(QM_FIELD(QMMSCBK, ACCTBANK)).caption = s->GetResString(1251);
    }
    SetState(RecordState::kNone);
    EnableCodeControls(false);
    ShowCurrencyControls();
    for (const auto& [button, context] : {std::pair<const char*, std::int32_t>{kDeleteButton, kMiscDeleteHelp},
                                          {kSaveButton, kMiscSaveHelp}}) {
      ui::Control& b = control().Item(button);
      if (b.Has(ui::props::kHelpContextID)) b.Set(ui::props::kHelpContextID, context);
    }
    help_context_ = 0;
    // The first tab is selected while the guard still holds, and TabChanged is called by hand to
    // bring the screen in line with it.
    tabs.Set(ui::props::kTab, 0);
    TabChanged();
  }
  EnableImportExport();
  ui::Control& key = control().Item(MiscControl(QM_FIELD(QMMISC, MISCCODE)));
  // The cursor goes to the code, since no record is shown yet and a code has to be chosen first.
  if (key.CanTakeFocus()) control().SetFocus(key);
}

void MiscellaneousCodesScreen::DoPrint() {
  // The key is set first because LaunchUI is handed ObjectKey. The choice of view follows
  // eft_active_ and not the right to see the tab.
  SetObjectKey(MiscCodeListPrintKey(eft_active_, UIName()));
  std::string handle, code_base, target;
  main().LaunchUI("QM4920", ObjectKey, control().window(), &handle, &code_base, &target);
}

void MiscellaneousCodesScreen::ImportExport(bool import) {
  // The tab shown names the view.
  const int tab = control().Item(kMiscTabs).Get(ui::props::kTab).Int();
  // Tab 3 gives the EFT view, tab 2 the banks, and the address and options tabs share QMMISC.
  const char* view = tab == 3 ? QMYPMISC::kRotoId : tab == 2 ? QMMSCBK::kRotoId : QMMISC::kRotoId;
  if (!RunImportExport(import, view)) return;
  // An import may have changed the code on screen, so it is read and shown again. After an export,
  // or with no code on screen, there is nothing to renew.
  if (import && !current_code_.empty()) {
    Busy busy(*this);
    StartRecord(*misc_, QM_FIELD(QMMISC, MISCCODE), current_code_);
    ShowMiscCode();
  }
}

void MiscellaneousCodesScreen::CloseDataSources() {
  Deactivate({misc_, banks_, eft_, eft_search_});
}

void MiscellaneousCodesScreen::ResetScreenState() {
  currency_lookup_ = rate_lookup_ = 0;
  // Back at 0, the first new EFT row takes its uniquifier from the stored rows alone.
  next_uniquifier_ = 0;
  eft_row_count_ = 0;
}

void MiscellaneousCodesScreen::InitLayoutTable() {
  ui::Form& f = control();
  AnchorControl(f.Item(framework::kCloseButton), 15);
  for (const char* name : {kSaveButton, kDeleteButton, kNewButton}) AnchorControl(f.Item(name), 12);
  AnchorControl(f.Item(kMiscTabs), 10);
  for (const char* name : kMiscFrames) AnchorControl(f.Item(name), 10);
  AnchorControl(*banks_grid_, 10);
  AnchorControl(*eft_grid_, 10);
  // Set last, when each of the controls above has its anchor.
  set_layout_ready(true);
}

std::unique_ptr<host::desktop::HostedScreen> MakeMiscellaneousCodesScreen(
    const framework::ScreenRow& row, ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries) {
  return std::make_unique<MiscellaneousCodesScreen>(row, desktop, libraries);
}

}  // namespace screens::setup
