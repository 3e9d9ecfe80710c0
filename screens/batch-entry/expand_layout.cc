// The expand form's controls: the payee code heading it, the four payee
// tabs (address, bank account, rates, EFT), the rate panel of mode 2 and
// the Close button, with their captions from the libraries.
#include "expand_form.h"

#include "QMMSCBK/layout.h"
#include "batch_entry_screen.h"
#include "batch_layouts.h"
#include "form_steps.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"

namespace screens::batch_entry {

namespace QMMSCBK = qm::setup::QMMSCBK;

namespace ui = host::ui;

namespace {

// Geometry in twips.
constexpr double kExpandWidth = 9720, kExpandHeight = 6720;
constexpr double kExpandMargin = 120, kExpandLine = 345, kExpandLineHeight = 300;
constexpr double kTabTop = 540, kTabHeight = 5340;
// The frames must stay inside the tab control: they run from 240 to 9480 across and from 960 to
// 5760 down, while the tab control runs from 120 to 9600 and from 540 to 5880.
constexpr double kFrameLeft = 240, kFrameTop = 960, kFrameWidth = 9240, kFrameHeight = 4800;
// Two columns and the gap have to fit one frame: with the first at 390, the second starts at 390 +
// 4320 + 180 = 4890 and ends at 9210, short of the frame's edge at 9480.
constexpr double kColumnWidth = 4320, kGap = 180;
constexpr double kCloseWidth = 1200, kCloseHeight = 360;
constexpr double kPanelWidth = 8400, kPanelHeight = 3240;
constexpr double kDescriptionWidth = 3000;

// Strings of the screen library and messages of the module library.
constexpr std::int32_t kTabCaptions[4] = {1380, 1381, 1382, 1383};
constexpr std::int32_t kFormCaption = 1384, kChangeAccount = 1385, kPaymentTypeLabel = 1386;
constexpr std::int32_t kCloseCaption = 1026;
// These three are read with GetMsg, not StringOf, and SetCaptions cuts each at its commas into a
// list.
constexpr std::int32_t kDateMatchTexts = 1021, kOperatorTexts = 1022, kPaymentTypes = 27600;
constexpr std::int32_t kExpandHelpContext = 2255;

constexpr const char* kAddressLeft[] = {
    QM_FIELD(QMBTMS, NAME),     QM_FIELD(QMBTMS, ADDRESS1), QM_FIELD(QMBTMS, ADDRESS2),
    QM_FIELD(QMBTMS, ADDRESS3), QM_FIELD(QMBTMS, ADDRESS4), QM_FIELD(QMBTMS, CITY),
    QM_FIELD(QMBTMS, STATE),    QM_FIELD(QMBTMS, POSTCODE), QM_FIELD(QMBTMS, COUNTRY)};
// With SWKEEPTOT last, the column keeps no hole when SetupPayeeDetails hides it for an entry type
// other than 0.
constexpr const char* kAddressRight[] = {QM_FIELD(QMBTMS, CONTACT),   QM_FIELD(QMBTMS, PHONE1),
                                         QM_FIELD(QMBTMS, PHONE2),    QM_FIELD(QMBTMS, FAXNUMBER),
                                         QM_FIELD(QMBTMS, EMAILADDR), QM_FIELD(QMBTMS, URLADDR),
                                         QM_FIELD(QMBTMS, BRN),       QM_FIELD(QMBTMS, IDN),
                                         QM_FIELD(QMBTMS, COMMENTS),  QM_FIELD(QMBTMS, SWKEEPTOT)};
constexpr const char* kBankFields[] = {QM_FIELD(QMBTMS, ACCTNAME), QM_FIELD(QMBTMS, ACCTNO)};

}  // namespace

// Parents the frame to SSTab, which must therefore exist before the first call. The tab frames
// share one place, and TabChanged shows the chosen one and hides the others.
ui::Control& ExpandForm::Frame(const char* name, double top, double height) {
  ui::Control& frame =
      form_->Add(ui::ControlKind::kFrame, name, ui::kNoIndex, &form_->Item("SSTab"));
  frame.Move(kFrameLeft, top, kFrameWidth, height);
  return frame;
}

// Makes an edit box with the error and change handling the form relies on, but leaves it unbound:
// the caller binds it to a record, switches on a finder button or disables it as needed.
ui::FieldEditControl& ExpandForm::Field(const std::string& name, ui::Control* container,
                                        double left, double top, double width) {
  auto& fe = form_->Make<ui::FieldEditControl>(name, ui::kNoIndex, container);
  fe.Move(left, top, width, kExpandLineHeight);
  fe.ShowButtons(false, false);
  // A value the view refuses stays in the box with the session's errors
  // shown; the record keeps its value.
  fe.KeepRefusedTyping(true);
  fe.On(ui::events::kError, [this](ui::Event&) { screen_.messages().ShowErrors(); });
  // loading_ is true from construction until just before the form is shown, so values filled in by
  // binding and setup do not count as typing. changed_ decides at the close whether anything is
  // kept.
  fe.On(ui::events::kChange, [this](ui::Event&) {
    if (!loading_) changed_ = true;
  });
  return fe;
}

// Runs from the constructor, before the mode's setup, and builds the controls of both modes; Show
// then hides or disables those the mode does not use. SetCaptions comes last because it looks the
// controls up by name.
void ExpandForm::Build() {
  form_->Move(0, 0, kExpandWidth, kExpandHeight);
  // A first caption; in payee mode SetupPayeeDetails replaces it with the screen's SubformCaption.
  form_->Set(ui::props::kCaption, StringOf(kFormCaption));
  form_->enter_as_tab = screen_.main().user().enter_moves_next;
  // The payee code heads the form; it is the entry's, changed there.
  auto& code = Field("fecQMBTMS_MISCCODE", nullptr, kExpandMargin, kExpandMargin, 4200);
  code.Bind(payee_, QM_FIELD(QMBTMS, MISCCODE));
  code.Set(ui::props::kEnabled, false);
  BuildPayeeTabs();
  BuildRatePanel();
  auto& close = form_->Add(ui::ControlKind::kCommandButton, "cmdClose");
  close.Move(kExpandWidth - kExpandMargin - kCloseWidth, kTabTop + kTabHeight + 120, kCloseWidth,
             kCloseHeight);
  close.On(ui::events::kClick, [this](ui::Event&) { Close(); });
  // The saving hangs on the unload, not on a button, so both Close buttons end in the same
  // handler.
  form_->On(ui::events::kUnload, [this](ui::Event&) { Unloading(); });
  SetCaptions();
}

void ExpandForm::BuildPayeeTabs() {
  ui::Control& tabs = form_->Add(ui::ControlKind::kTabControl, "SSTab");
  tabs.Move(kExpandMargin, kTabTop, kExpandWidth - 2 * kExpandMargin, kTabHeight);
  tabs.Set(ui::props::kTabs, 4);
  // The list needs its four entries from the start: SetCaptions and TabChanged write to them by
  // index and do not extend it.
  tabs.items().assign(4, std::string());
  tabs.On(ui::events::kClick, [this](ui::Event&) { TabChanged(); });

  // Positions inside a frame are counted from the same origin as the frame itself, hence 240 + 150
  // = 390 and not just 150.
  const double inner = kFrameLeft + 150;
  {
    ui::Control& frame = Frame(kFrames[kAddressTab], kFrameTop, kFrameHeight);
    double y = kFrameTop + 300;
    for (const char* f : kAddressLeft) {
      // The control's name is the prefix plus the field name, and other methods find the control
      // by it, so renaming a field here also changes the name they must use.
      Field(std::string("fecQMBTMS_") + f, &frame, inner, y, kColumnWidth).Bind(payee_, f);
      y += kExpandLine;
    }
    y = kFrameTop + 300;
    for (const char* f : kAddressRight) {
      Field(std::string("fecQMBTMS_") + f, &frame, inner + kColumnWidth + kGap, y,
            kColumnWidth)
          .Bind(payee_, f);
      y += kExpandLine;
    }
  }
  {
    ui::Control& frame = Frame(kFrames[kBanksTab], kFrameTop, kFrameHeight);
    double y = kFrameTop + 300;
    for (const char* f : kBankFields) {
      Field(std::string("fecQMBTMS_") + f, &frame, inner, y, 2 * kColumnWidth).Bind(payee_, f);
      y += kExpandLine;
    }
    auto& name = static_cast<ui::FieldEditControl&>(form_->Item("fecQMBTMS_ACCTNAME"));
    name.ShowButtons(true, false);
    name.On(ui::events::kButtonClick, [this](ui::Event& e) {
      // Other buttons, or an event without arguments, leave the finder as it was.
      if (e.args.empty() || e.args[0].Int() != ui::kButtonFinder) return;
      // The banks of the entry's code: their names and account numbers.
      auto& f = static_cast<ui::FieldEditControl&>(form_->Item("fecQMBTMS_ACCTNAME")).finder();
      f.ViewID = QMMSCBK::kRotoId;
      // Built at each click, so the filter follows the payee code held by the record at that
      // moment.
      f.Filter =
          ui::FilterEquals(QM_FIELD(QMMSCBK, MISCCODE), PayeeText(QM_FIELD(QMBTMS, MISCCODE)));
      f.DisplayFieldIDs = {3, 4};
      // The finder hands back one field; the account number follows through the change handler
      // below.
      f.ReturnFieldIDs = {3};
    });
    // AccountNameLeft looks for a bank with this payee code and the typed name and puts its
    // account number into ACCTNO. Without a match ACCTNO keeps its value, so a free name can be
    // typed.
    name.On(ui::events::kChange, [this](ui::Event&) {
      if (loading_) return;
      changed_ = true;
      AccountNameLeft();
    });
  }
  {
    ui::Control& frame = Frame(kFrames[kRatesTab], kFrameTop, kFrameHeight);
    double y = kFrameTop + 300;
    // These rows are bound to the entry header, not to the payee, though they stand among the
    // payee's tabs. A name is built from block, suffix and ending, as in fecQMBTHD_MS2GLCURHM_MD.
    for (const RateRow& r : kRateRows) {
      const std::string field = std::string(kPayeeRateBlock) + r.suffix;
      const std::string name = "fecQMBTHD_" + field + kTabSuffix;
      auto& fe = Field(name, &frame, inner, y, kColumnWidth);
      fe.Bind(header_, field);
      // Wrapped in a string so that the texts are compared, not two pointers.
      if (std::string(r.suffix) == QM_RATE_FIELD(DATE)) {
        fe.ShowButtons(true, false);
        // The name is captured by value because the handler outlives this pass of the loop.
        fe.On(ui::events::kButtonClick,
              [this, name](ui::Event& e) { RateDateFinder(e, name, kPayeeRateBlock); });
      }
      fe.On(ui::events::kChange, [this](ui::Event&) {
        if (loading_) return;
        changed_ = true;
        RateChanged(kPayeeRateBlock, kTabSuffix);
      });
      form_->Add(ui::ControlKind::kLabel, std::string("lbl") + r.suffix + kTabSuffix,
                 ui::kNoIndex, &frame)
          .Move(inner + kColumnWidth + kGap, y, kDescriptionWidth, kExpandLineHeight);
      y += kExpandLine;
    }
    Field(std::string("fecQMBTHD_MISCAMOUNT") + kTabSuffix, &frame, inner, y, kColumnWidth)
        .Bind(header_, QM_FIELD(QMBTHD, MISCAMOUNT));
    form_->Add(ui::ControlKind::kLabel, std::string("lblAMOUNT") + kTabSuffix, ui::kNoIndex, &frame)
        .Move(inner + kColumnWidth + kGap, y, kDescriptionWidth, kExpandLineHeight);
    // Both currencies and the amount are for reading. SetupPayeeRates later enables the rate type,
    // date and rate where the payee has a currency of its own, and leaves these three alone.
    Enable(std::string("fecQMBTHD_MS2GLCURHM") + kTabSuffix, false);
    Enable(std::string("fecQMBTHD_MS2GLCURSR") + kTabSuffix, false);
    Enable(std::string("fecQMBTHD_MISCAMOUNT") + kTabSuffix, false);
  }
  BuildEftTab();
}

void ExpandForm::BuildEftTab() {
  const double inner = kFrameLeft + 150;
  // The tab holds two frames, one above the other: the account frame starts at 960 + 4800 - 900 =
  // 4860, and the details frame is 3840 high, ending at 4800, which leaves 60 between them.
  const double account_top = kFrameTop + kFrameHeight - 900;
  ui::Control& frame = Frame(kFrames[kEftTab], kFrameTop, account_top - kFrameTop - 60);
  double y = kFrameTop + 300;
  auto& approved = Field("fecQMBTMS_SWAPPROVED", &frame, inner, y, kColumnWidth);
  approved.Bind(payee_, QM_FIELD(QMBTMS, SWAPPROVED));
  approved.On(ui::events::kChange, [this](ui::Event&) {
    if (loading_) return;
    changed_ = true;
    ApprovalChanged();
  });
  y += kExpandLine;
  for (const char* f : kEftDetailFields) {
    Field(std::string("fecQMBTMS_") + f, &frame, inner, y, 2 * kColumnWidth).Bind(payee_, f);
    y += kExpandLine;
  }
  ui::Control& accounts = Frame(kEftAccountFrame, account_top, 840);
  auto& chooser =
      Field("fecQMYPMISC_MISCCODE", &accounts, inner, account_top + 120, kColumnWidth);
  chooser.ShowButtons(true, false);
  chooser.On(ui::events::kButtonClick, [this](ui::Event& e) { ChooseEftAccount(e); });
  Field("fecQMYPMISC_ACCOUNT", &accounts, inner + kColumnWidth + kGap, account_top + 120,
        kColumnWidth)
      .Set(ui::props::kEnabled, false);
  form_->Add(ui::ControlKind::kLabel, "lblPaymentType", ui::kNoIndex, &accounts)
      .Move(inner, account_top + 120 + kExpandLine, 1800, kExpandLineHeight);
  ui::Control& types = form_->Add(ui::ControlKind::kComboBox, "lPaymentType", ui::kNoIndex, &accounts);
  types.Move(inner + 1800, account_top + 120 + kExpandLine, 1500, kExpandLineHeight);
  types.On(ui::events::kChange, [this](ui::Event&) { PaymentTypeChosen(); });
}
// The panel starts at the form's top left corner and overlaps the payee code and the tabs, which
// is why Show hides those in rate mode. It needs its own Close button because cmdClose is hidden
// there too.
void ExpandForm::BuildRatePanel() {
  ui::Control& panel = form_->Add(ui::ControlKind::kPictureBox, "pnlMCRates");
  panel.Move(-15, -60, kPanelWidth, kPanelHeight);
  panel.Set(ui::props::kVisible, false);
  const double left = 240, width = 3600;
  double y = 240;
  for (const RateRow& r : kRateRows) {
    const std::string name = std::string("fecRate") + r.suffix + kPanelSuffix;
    // Not bound here: the block to show is not yet known while the form is being built.
    auto& fe = Field(name, &panel, left, y, width);
    if (std::string(r.suffix) == QM_RATE_FIELD(DATE)) {
      fe.ShowButtons(true, false);
      // rate_block_ is read when the button is clicked, not copied now, since it is still empty at
      // this point. The change handler below does the same.
      fe.On(ui::events::kButtonClick,
            [this, name](ui::Event& e) { RateDateFinder(e, name, rate_block_); });
    }
    fe.On(ui::events::kChange, [this](ui::Event&) {
      if (loading_) return;
      changed_ = true;
      RateChanged(rate_block_, kPanelSuffix);
    });
    form_->Add(ui::ControlKind::kLabel, std::string("lbl") + r.suffix + kPanelSuffix,
               ui::kNoIndex, &panel)
        .Move(left + width + kGap, y, kDescriptionWidth, kExpandLineHeight);
    y += kExpandLine;
  }
  Field(std::string("fecFUNCAMOUNT") + kPanelSuffix, &panel, left, y, width)
      .Set(ui::props::kEnabled, false);
  y += kExpandLine;
  Field(std::string("fecAMOUNT") + kPanelSuffix, &panel, left, y, width)
      .Set(ui::props::kEnabled, false);
  form_->Add(ui::ControlKind::kLabel, std::string("lblAMOUNT") + kPanelSuffix, ui::kNoIndex, &panel)
      .Move(left + width + kGap, y, kDescriptionWidth, kExpandLineHeight);
  Enable(std::string("fecRateCURHM") + kPanelSuffix, false);
  Enable(std::string("fecRateCURSR") + kPanelSuffix, false);
  auto& close = form_->Add(ui::ControlKind::kCommandButton, "cmdRatesClose", ui::kNoIndex, &panel);
  close.Move(kPanelWidth - kCloseWidth - 240, kPanelHeight - kCloseHeight - 120, kCloseWidth,
             kCloseHeight);
  close.On(ui::events::kClick, [this](ui::Event&) { Close(); });
}

void ExpandForm::SetCaptions() {
  ui::Control& tabs = form_->Item("SSTab");
  // All four tabs get captions here; TabChanged later clears those of the tabs not offered.
  for (int t = 0; t < 4; ++t) {
    tabs.items()[static_cast<std::size_t>(t)] = StringOf(kTabCaptions[t]);
    form_->Item(kFrames[t]).Set(ui::props::kCaption, StringOf(kTabCaptions[t]));
  }
  for (const char* name : {"cmdClose", "cmdRatesClose"}) {
    form_->Item(name).Set(ui::props::kCaption, StringOf(kCloseCaption));
  }
  // The payee's fields show their descriptions; the rate rows the screen's
  // own short captions.
  for (ui::Control* c : form_->Controls()) {
    auto* fe = dynamic_cast<ui::FieldEditControl*>(c);
    // An unbound box has no data source, so without the null test it would match a missing payee
    // record.
    if (fe != nullptr && fe->data_source() == payee_ && payee_ != nullptr) {
      // A description that cannot be read leaves that box's caption as it was, and the loop goes
      // on to the next control.
      try {
        fe->Set(ui::props::kCaption, fe->FieldDescription());
      } catch (const ui::UiException&) {
      }
    }
    if (c->Has(ui::props::kHelpContextID)) c->Set(ui::props::kHelpContextID, kExpandHelpContext);
  }
  for (const RateRow& r : kRateRows) {
    // A zero marks a row without a caption, here SPRD. CURHM, for one, takes string 1365 on the
    // tab and 1589 on the panel.
    if (r.tab_caption == 0) continue;
    form_->Item(std::string("fecQMBTHD_") + kPayeeRateBlock + r.suffix + kTabSuffix)
        .Set(ui::props::kCaption, StringOf(r.tab_caption));
    form_->Item(std::string("fecRate") + r.suffix + kPanelSuffix)
        .Set(ui::props::kCaption, StringOf(r.panel_caption));
  }
  form_->Item(std::string("fecQMBTHD_MISCAMOUNT") + kTabSuffix)
      .Set(ui::props::kCaption, StringOf(1277));
  form_->Item(std::string("fecFUNCAMOUNT") + kPanelSuffix).Set(ui::props::kCaption, StringOf(1590));
  form_->Item("fecQMYPMISC_MISCCODE").Set(ui::props::kCaption, StringOf(kChangeAccount));
  form_->Item("lblPaymentType").Set(ui::props::kCaption, StringOf(kPaymentTypeLabel));
  date_match_texts_ = SplitAtCommas(screen_.messages().GetMsg(kDateMatchTexts));
  operator_texts_ = SplitAtCommas(screen_.messages().GetMsg(kOperatorTexts));
  payment_types_ = SplitAtCommas(screen_.messages().GetMsg(kPaymentTypes));
  ui::Control& types = form_->Item("lPaymentType");
  types.items() = payment_types_;
  // The first type is preselected; an empty list has no front to read, hence the test.
  if (!payment_types_.empty()) types.Set(ui::props::kText, payment_types_.front());
}
}  // namespace screens::batch_entry
