#include "expand_form.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "QMMSCBK/layout.h"
#include "QMYPMISC/layout.h"
#include "batch_entry_screen.h"
#include "batch_layouts.h"
#include "form_steps.h"
#include "host/core/text.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "modules/cs_layout.h"

namespace screens::batch_entry {

namespace QMMSCBK = qm::setup::QMMSCBK;

namespace ui = host::ui;
namespace YP = qm::setup::QMYPMISC;
namespace CS = host::modules;
using ui::Value;

namespace {

// Geometry in twips.
constexpr double kWidth = 9720, kHeight = 6720;
constexpr double kFormMargin = 120, kLine = 345, kLineHeight = 300;
constexpr double kTabTop = 540, kTabHeight = 5340;
constexpr double kFrameLeft = 240, kFrameTop = 960, kFrameWidth = 9240, kFrameHeight = 4800;
constexpr double kColumnWidth = 4320, kGap = 180;
constexpr double kCloseWidth = 1200, kCloseHeight = 360;
constexpr double kPanelWidth = 8400, kPanelHeight = 3240;
constexpr double kDescriptionWidth = 3000;
// The form around the rate panel: its title bar and borders.
constexpr double kPanelExtraHeight = 365, kPanelExtraWidth = 55;

// Strings of the screen library and messages of the module library.
constexpr std::int32_t kTabCaptions[4] = {1380, 1381, 1382, 1383};
constexpr std::int32_t kFormCaption = 1384, kChangeAccount = 1385, kPaymentTypeLabel = 1386;
constexpr std::int32_t kCloseCaption = 1026;
constexpr std::int32_t kDateMatchTexts = 1021, kOperatorTexts = 1022, kPaymentTypes = 27600;
constexpr std::int32_t kCodeCaptions[3] = {21208, 21210, 21209};  // by entry type
constexpr std::int32_t kBankAmountLabel = 21213, kSourceAmountLabel = 21215;
constexpr std::int32_t kHelpContext = 2255;

enum Tab { kAddressTab, kBanksTab, kRatesTab, kEftTab };
constexpr const char* kFrames[4] = {"frameAddress", "frameBanks", "frameRates", "frameEFT"};
// The EFT tab's controls outside its frame: the account chooser and the
// payment type, which stay usable while approved details lock the frame.
constexpr char kEftAccountFrame[] = "frameEFTAccount";

constexpr const char* kAddressLeft[] = {
    QM_FIELD(QMBTMS, NAME),     QM_FIELD(QMBTMS, ADDRESS1), QM_FIELD(QMBTMS, ADDRESS2),
    QM_FIELD(QMBTMS, ADDRESS3), QM_FIELD(QMBTMS, ADDRESS4), QM_FIELD(QMBTMS, CITY),
    QM_FIELD(QMBTMS, STATE),    QM_FIELD(QMBTMS, POSTCODE), QM_FIELD(QMBTMS, COUNTRY)};
constexpr const char* kAddressRight[] = {QM_FIELD(QMBTMS, CONTACT),   QM_FIELD(QMBTMS, PHONE1),
                                         QM_FIELD(QMBTMS, PHONE2),    QM_FIELD(QMBTMS, FAXNUMBER),
                                         QM_FIELD(QMBTMS, EMAILADDR), QM_FIELD(QMBTMS, URLADDR),
                                         QM_FIELD(QMBTMS, BRN),       QM_FIELD(QMBTMS, IDN),
                                         QM_FIELD(QMBTMS, COMMENTS),  QM_FIELD(QMBTMS, SWKEEPTOT)};
constexpr const char* kBankFields[] = {QM_FIELD(QMBTMS, ACCTNAME), QM_FIELD(QMBTMS, ACCTNO)};
// The rate block's fields after its prefix, in the order shown, with the
// captions of the Rates tab and of the rate panel.
struct RateRow {
  const char* suffix;
  std::int32_t tab_caption, panel_caption;
};
constexpr RateRow kRateRows[] = {{"CURHM", 1365, 1589}, {"RTTYP", 1275, 1275},
                                 {"CURSR", 1367, 1214}, {QM_FIELD(QMBTHD, DATE), 1368, 1368},
                                 {"RATE", 1369, 1369},  {"SPRD", 0, 0}};
// The Rates tab's controls end so; the rate panel's are named by role.
constexpr char kTabSuffix[] = "_MD";
constexpr char kPanelSuffix[] = "_MC";
// The amount beside the functional amount, by rate block.
std::string BlockAmount(const std::string& block) {
  if (block == "BT2GL") return QM_FIELD(QMBTHD, BTCHAMOUNT);
  return block == "MS2GL" ? QM_FIELD(QMBTHD, MISCAMOUNT) : QM_FIELD(QMBTHD, BANKAMOUNT);
}

// Cell n (from 1) of a text list; "" outside it.
std::string Cell(const std::vector<std::string>& cells, std::int32_t n) {
  return n >= 1 && static_cast<std::size_t>(n) <= cells.size() ? cells[n - 1] : std::string();
}

}  // namespace

std::string WithPaymentType(const std::string& bank_id, const std::string& code) {
  std::string id = bank_id.size() < 4 ? std::string(4, ' ') : bank_id;
  std::string head = code.substr(0, 4);
  head.resize(4, ' ');
  return head + id.substr(4);
}

// ---- The screen's side

void BatchEntryScreen::ZoomFrom(const std::string& name) {
  if (!gb_.HeaderDS || !gb_.HeaderDS->active()) return;
  const bool transfer = BatchValue(QM_FIELD(QMBCTL, BATCHTYPE)).Int() == kTransferBatch;
  if (name == "fecQMBTHD_MISCCODE") {
    // The payee code opens the payee, or in a transfer batch the transfer
    // bank's rates.
    if (host::core::Trimmed(HeaderValue(QM_FIELD(QMBTHD, MISCCODE)).Text()).empty()) return;
    if (transfer) {
      OpenMiscDetails(kRateDetails, kBankRateSet, messages().GetMsg(20419));
      return;
    }
    const auto type = static_cast<std::int16_t>(HeaderValue(QM_FIELD(QMBTHD, ENTRYTYPE)).Int());
    const std::int32_t title = type == 0 ? 20420 : type == 1 ? 20422 : 20421;
    if (!OpenMiscDetails(kPayeeDetails, kPayeeRateSet, messages().GetMsg(title))) return;
    ShowPayeeLabel();
    if (gb_.EntryMode == kSavedEntry && !gb_.BatchViewOnly && !gb_.BatchReadyToPost) {
      Enable(framework::kSaveButton, true);
    }
    return;
  }
  if (name.rfind("fecQMBTHD_BT2GLRATE", 0) == 0) {
    const auto s = screen_resources();
    OpenMiscDetails(kRateDetails, kEntryRateSet,
                    messages().GetMsg(20417, s ? s->GetResString(1214) : "Source"));
  } else if (name.rfind("fecQMBTHD_BK2GLRATE", 0) == 0) {
    OpenMiscDetails(kRateDetails, kBankRateSet, messages().GetMsg(20418));
  }
}

bool BatchEntryScreen::OpenMiscDetails(std::int16_t mode, std::int16_t rate_set,
                                       const std::string& caption) {
  gb_.ExpandMode = mode;
  gb_.RateSet = rate_set;
  gb_.SubformCaption = caption;
  gb_.DialogCancelled = true;
  try {
    ExpandForm form(*this);
    form.Show();
  } catch (const ui::UiException&) {
    messages().ShowErrors();
  }
  return !gb_.DialogCancelled;
}

// ---- The form

ExpandForm::ExpandForm(BatchEntryScreen& screen)
    : screen_(screen), gb_(screen.state()), header_(gb_.HeaderDS), payee_(gb_.PayeeDS) {
  form_ = &screen_.desktop().NewForm("frmBtchEx");
  Build();
}

ExpandForm::~ExpandForm() {
  for (ui::DataSource* d : {code_banks_, eft_banks_}) {
    try {
      if (d != nullptr && d->active()) d->Set(ui::props::kActive, false);
    } catch (...) {
    }
  }
  gb_.ExpandFormLoaded = false;
  screen_.messages().SuppressMessages = false;
  if (form_ != nullptr) screen_.desktop().DestroyForm(*form_);
}

bool ExpandForm::ReadOnly() const {
  return gb_.BatchViewOnly || gb_.BatchReadyToPost || gb_.BatchRetrieved;
}

bool ExpandForm::OnlyEftTabEditable() const {
  if (gb_.ExpandMode != kPayeeDetails || gb_.EntryMode != kSavedEntry || gb_.PayeeChangeAllowed) {
    return false;
  }
  try {
    return header_ != nullptr && header_->active() &&
           header_->FieldValue(QM_FIELD(QMBTHD, ENTRYTYPE)).Int() == 1 && gb_.BatchDS != nullptr &&
           gb_.BatchDS->active() &&
           gb_.BatchDS->FieldValue(QM_FIELD(QMBCTL, BATCHTYPE)).Int() == kEftBatch;
  } catch (const ui::UiException&) {
    return false;
  }
}

bool ExpandForm::RatesAsOpened() const {
  return HeaderText(rate_block_ + "RTTYP") == opened_rate_type_ &&
         HeaderText(rate_block_ + QM_FIELD(QMBTHD, DATE)) == opened_rate_date_ &&
         HeaderText(rate_block_ + "RATE") == opened_rate_;
}

std::string ExpandForm::StringOf(std::int32_t number) const {
  const auto s = screen_.screen_resources();
  return s ? s->GetResString(number) : std::string();
}

std::string ExpandForm::TextOf(ui::DataSource* source, const std::string& field) {
  return FieldTextOf(source, field);
}

void ExpandForm::Enable(const std::string& name, bool enabled) { EnableControl(*form_, name, enabled); }

void ExpandForm::SetShown(const std::string& name, bool shown) { ShowControl(*form_, name, shown); }

ui::Control& ExpandForm::Frame(const char* name, double top, double height) {
  ui::Control& frame =
      form_->Add(ui::ControlKind::kFrame, name, ui::kNoIndex, &form_->Item("SSTab"));
  frame.Move(kFrameLeft, top, kFrameWidth, height);
  return frame;
}

ui::FieldEditControl& ExpandForm::Field(const std::string& name, ui::Control* container,
                                        double left, double top, double width) {
  auto& fe = form_->Make<ui::FieldEditControl>(name, ui::kNoIndex, container);
  fe.Move(left, top, width, kLineHeight);
  fe.ShowButtons(false, false);
  // A value the view refuses stays in the box with the session's errors
  // shown; the record keeps its value.
  fe.KeepRefusedTyping(true);
  fe.On(ui::events::kError, [this](ui::Event&) { screen_.messages().ShowErrors(); });
  fe.On(ui::events::kChange, [this](ui::Event&) {
    if (!loading_) changed_ = true;
  });
  return fe;
}

void ExpandForm::Build() {
  form_->Move(0, 0, kWidth, kHeight);
  form_->Set(ui::props::kCaption, StringOf(kFormCaption));
  form_->enter_as_tab = screen_.main().user().enter_moves_next;
  // The payee code heads the form; it is the entry's, changed there.
  auto& code = Field("fecQMBTMS_MISCCODE", nullptr, kFormMargin, kFormMargin, 4200);
  code.Bind(payee_, QM_FIELD(QMBTMS, MISCCODE));
  code.Set(ui::props::kEnabled, false);
  BuildPayeeTabs();
  BuildRatePanel();
  auto& close = form_->Add(ui::ControlKind::kCommandButton, "cmdClose");
  close.Move(kWidth - kFormMargin - kCloseWidth, kTabTop + kTabHeight + 120, kCloseWidth,
             kCloseHeight);
  close.On(ui::events::kClick, [this](ui::Event&) { Close(); });
  form_->On(ui::events::kUnload, [this](ui::Event&) { Unloading(); });
  SetCaptions();
}

void ExpandForm::BuildPayeeTabs() {
  ui::Control& tabs = form_->Add(ui::ControlKind::kTabControl, "SSTab");
  tabs.Move(kFormMargin, kTabTop, kWidth - 2 * kFormMargin, kTabHeight);
  tabs.Set(ui::props::kTabs, 4);
  tabs.items().assign(4, std::string());
  tabs.On(ui::events::kClick, [this](ui::Event&) { TabChanged(); });

  const double inner = kFrameLeft + 150;
  {
    ui::Control& frame = Frame(kFrames[kAddressTab], kFrameTop, kFrameHeight);
    double y = kFrameTop + 300;
    for (const char* f : kAddressLeft) {
      Field(std::string("fecQMBTMS_") + f, &frame, inner, y, kColumnWidth).Bind(payee_, f);
      y += kLine;
    }
    y = kFrameTop + 300;
    for (const char* f : kAddressRight) {
      Field(std::string("fecQMBTMS_") + f, &frame, inner + kColumnWidth + kGap, y,
            kColumnWidth)
          .Bind(payee_, f);
      y += kLine;
    }
  }
  {
    ui::Control& frame = Frame(kFrames[kBanksTab], kFrameTop, kFrameHeight);
    double y = kFrameTop + 300;
    for (const char* f : kBankFields) {
      Field(std::string("fecQMBTMS_") + f, &frame, inner, y, 2 * kColumnWidth).Bind(payee_, f);
      y += kLine;
    }
    auto& name = static_cast<ui::FieldEditControl&>(form_->Item("fecQMBTMS_ACCTNAME"));
    name.ShowButtons(true, false);
    name.On(ui::events::kButtonClick, [this](ui::Event& e) {
      if (e.args.empty() || e.args[0].Int() != ui::kButtonFinder) return;
      // The banks of the entry's code: their names and account numbers.
      auto& f = static_cast<ui::FieldEditControl&>(form_->Item("fecQMBTMS_ACCTNAME")).finder();
      f.ViewID = QMMSCBK::kRotoId;
      f.Filter =
          ui::FilterEquals(QM_FIELD(QMMSCBK, MISCCODE), PayeeText(QM_FIELD(QMBTMS, MISCCODE)));
      f.DisplayFieldIDs = {3, 4};
      f.ReturnFieldIDs = {3};
    });
    name.On(ui::events::kChange, [this](ui::Event&) {
      if (loading_) return;
      changed_ = true;
      AccountNameLeft();
    });
  }
  {
    ui::Control& frame = Frame(kFrames[kRatesTab], kFrameTop, kFrameHeight);
    double y = kFrameTop + 300;
    for (const RateRow& r : kRateRows) {
      const std::string field = std::string("MS2GL") + r.suffix;
      const std::string name = "fecQMBTHD_" + field + kTabSuffix;
      auto& fe = Field(name, &frame, inner, y, kColumnWidth);
      fe.Bind(header_, field);
      if (std::string(r.suffix) == QM_FIELD(QMBTHD, DATE)) {
        fe.ShowButtons(true, false);
        fe.On(ui::events::kButtonClick,
              [this, name](ui::Event& e) { RateDateFinder(e, name, "MS2GL"); });
      }
      fe.On(ui::events::kChange, [this](ui::Event&) {
        if (loading_) return;
        changed_ = true;
        RateChanged("MS2GL", kTabSuffix);
      });
      form_->Add(ui::ControlKind::kLabel, std::string("lbl") + r.suffix + kTabSuffix,
                 ui::kNoIndex, &frame)
          .Move(inner + kColumnWidth + kGap, y, kDescriptionWidth, kLineHeight);
      y += kLine;
    }
    Field(std::string("fecQMBTHD_MISCAMOUNT") + kTabSuffix, &frame, inner, y, kColumnWidth)
        .Bind(header_, QM_FIELD(QMBTHD, MISCAMOUNT));
    form_->Add(ui::ControlKind::kLabel, std::string("lblAMOUNT") + kTabSuffix, ui::kNoIndex, &frame)
        .Move(inner + kColumnWidth + kGap, y, kDescriptionWidth, kLineHeight);
    Enable(std::string("fecQMBTHD_MS2GLCURHM") + kTabSuffix, false);
    Enable(std::string("fecQMBTHD_MS2GLCURSR") + kTabSuffix, false);
    Enable(std::string("fecQMBTHD_MISCAMOUNT") + kTabSuffix, false);
  }
  BuildEftTab();
}

void ExpandForm::BuildEftTab() {
  const double inner = kFrameLeft + 150;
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
  y += kLine;
  for (const char* f : kEftDetailFields) {
    Field(std::string("fecQMBTMS_") + f, &frame, inner, y, 2 * kColumnWidth).Bind(payee_, f);
    y += kLine;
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
      .Move(inner, account_top + 120 + kLine, 1800, kLineHeight);
  ui::Control& types = form_->Add(ui::ControlKind::kComboBox, "lPaymentType", ui::kNoIndex, &accounts);
  types.Move(inner + 1800, account_top + 120 + kLine, 1500, kLineHeight);
  types.On(ui::events::kChange, [this](ui::Event&) { PaymentTypeChosen(); });
}

void ExpandForm::RateDateFinder(ui::Event& e, const std::string& control,
                                const std::string& block) {
  if (e.args.empty() || e.args[0].Int() != ui::kButtonFinder || block.empty()) return;
  // The rates of the block's currencies and rate type, from its own date.
  ui::Finder& f = static_cast<ui::FieldEditControl&>(form_->Item(control)).finder();
  const std::string home = HeaderText(block + "CURHM"), type = HeaderText(block + "RTTYP"),
                    source = HeaderText(block + "CURSR");
  f.ViewID = CS::CS0006::kRotoId;
  f.Filter = "(" + ui::FilterEquals(QM_FIELD(CS::CS0006, HOMECUR), home) + ") AND (" +
             ui::FilterEquals(QM_FIELD(CS::CS0006, RATETYPE), type) + ") AND (" +
             ui::FilterEquals(QM_FIELD(CS::CS0006, SOURCECUR), source) + ")";
  f.DisplayFieldIDs = {CS::CS0006::RATEDATE, CS::CS0006::RATE};
  f.ReturnFieldIDs = {CS::CS0006::RATEDATE};
  f.InitKeyType = 1;
  f.InitKeyValue = {Value(home), Value(type), Value(source),
                    header_->FieldValue(block + QM_FIELD(QMBTHD, DATE))};
}

void ExpandForm::BuildRatePanel() {
  ui::Control& panel = form_->Add(ui::ControlKind::kPictureBox, "pnlMCRates");
  panel.Move(-15, -60, kPanelWidth, kPanelHeight);
  panel.Set(ui::props::kVisible, false);
  const double left = 240, width = 3600;
  double y = 240;
  for (const RateRow& r : kRateRows) {
    const std::string name = std::string("fecRate") + r.suffix + kPanelSuffix;
    auto& fe = Field(name, &panel, left, y, width);
    if (std::string(r.suffix) == QM_FIELD(QMBTHD, DATE)) {
      fe.ShowButtons(true, false);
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
        .Move(left + width + kGap, y, kDescriptionWidth, kLineHeight);
    y += kLine;
  }
  Field(std::string("fecFUNCAMOUNT") + kPanelSuffix, &panel, left, y, width)
      .Set(ui::props::kEnabled, false);
  y += kLine;
  Field(std::string("fecAMOUNT") + kPanelSuffix, &panel, left, y, width)
      .Set(ui::props::kEnabled, false);
  form_->Add(ui::ControlKind::kLabel, std::string("lblAMOUNT") + kPanelSuffix, ui::kNoIndex, &panel)
      .Move(left + width + kGap, y, kDescriptionWidth, kLineHeight);
  Enable(std::string("fecRateCURHM") + kPanelSuffix, false);
  Enable(std::string("fecRateCURSR") + kPanelSuffix, false);
  auto& close = form_->Add(ui::ControlKind::kCommandButton, "cmdRatesClose", ui::kNoIndex, &panel);
  close.Move(kPanelWidth - kCloseWidth - 240, kPanelHeight - kCloseHeight - 120, kCloseWidth,
             kCloseHeight);
  close.On(ui::events::kClick, [this](ui::Event&) { Close(); });
}

void ExpandForm::SetCaptions() {
  ui::Control& tabs = form_->Item("SSTab");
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
    if (fe != nullptr && fe->data_source() == payee_ && payee_ != nullptr) {
      try {
        fe->Set(ui::props::kCaption, fe->FieldDescription());
      } catch (const ui::UiException&) {
      }
    }
    if (c->Has(ui::props::kHelpContextID)) c->Set(ui::props::kHelpContextID, kHelpContext);
  }
  for (const RateRow& r : kRateRows) {
    if (r.tab_caption == 0) continue;
    form_->Item(std::string("fecQMBTHD_MS2GL") + r.suffix + kTabSuffix)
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
  if (!payment_types_.empty()) types.Set(ui::props::kText, payment_types_.front());
}

void ExpandForm::Show() {
  loading_ = true;
  gb_.ExpandFormLoaded = true;
  if (gb_.ExpandMode == kRateDetails) {
    SetShown("SSTab", false);
    Enable("SSTab", false);
    SetShown("cmdClose", false);
    SetShown("fecQMBTMS_MISCCODE", false);
    SetupRateDetails();
    if (ReadOnly()) {
      // Looked at only: no Close on the panel (the form's close box
      // closes it) and nothing to type.
      SetShown("cmdRatesClose", false);
      Enable("pnlMCRates", false);
    }
  } else {
    Enable("pnlMCRates", false);
    SetupPayeeDetails();
    if (ReadOnly()) {
      for (const char* f : kFrames) Enable(f, false);
      Enable(kEftAccountFrame, false);
    } else if (OnlyEftTabEditable()) {
      for (const Tab t : {kAddressTab, kBanksTab, kRatesTab}) Enable(kFrames[t], false);
      Enable(kFrames[kEftTab], true);
      Enable("fecQMYPMISC_MISCCODE", false);
    }
  }
  form_->Item("SSTab").Set(ui::props::kTab, 0);
  TabChanged();
  // Controls bound after their record was read show it now.
  for (ui::Control* c : form_->Controls()) {
    if (auto* fe = dynamic_cast<ui::FieldEditControl*>(c); fe != nullptr && fe->data_source()) {
      fe->RecordShown();
    }
  }
  loading_ = false;
  form_->Show(true, &screen_.control());
}

// ---- Mode 1: payee details

void ExpandForm::SetupPayeeDetails() {
  form_->Set(ui::props::kCaption, gb_.SubformCaption);
  code_banks_ = &form_->Make<ui::DataSource>("dsQMMSCBK", ui::kNoIndex, nullptr);
  eft_banks_ = &form_->Make<ui::DataSource>("dsQMYPMISC", ui::kNoIndex, nullptr);
  code_banks_->Set(ui::props::kViewID, QMMSCBK::kRotoId);
  eft_banks_->Set(ui::props::kViewID, YP::kRotoId);
  auto activate = [this](ui::DataSource& d) {
    try {
      d.Set(ui::props::kProgramName, "QM1200");
      d.SetSession(&screen_.UISession()->session(), screen_.company_link()->handle());
      d.Set(ui::props::kActive, true);
    } catch (const ui::UiException&) {
      screen_.messages().ShowErrors();
    }
  };
  activate(*code_banks_);
  const auto type =
      static_cast<std::int16_t>(header_->FieldValue(QM_FIELD(QMBTHD, ENTRYTYPE)).Int());
  ui::Control& code = form_->Item("fecQMBTMS_MISCCODE");
  code.Set(ui::props::kCaption,
           screen_.messages().GetMsg(kCodeCaptions[type >= 0 && type <= 2 ? type : 0]));
  // Keep Totals belongs to miscellaneous codes only.
  SetShown("fecQMBTMS_SWKEEPTOT", type == 0);
  SetupPayeeRates();
  FetchPayee();
  const bool eft = EftEntry();
  tab_shown_eft_ = eft;
  if (eft) {
    activate(*eft_banks_);
    eft_banks_->On(ui::events::kOnRecordChanged, [this](ui::Event& e) { EftAccountChanged(e); });
    SetupEftTab();
  }
}

bool ExpandForm::EftEntry() {
  const bool eft_batch = gb_.BatchDS != nullptr && gb_.BatchDS->active() &&
                         gb_.BatchDS->FieldValue(QM_FIELD(QMBCTL, BATCHTYPE)).Int() == kEftBatch;
  return eft_batch && screen_.main().applications().yp && header_ != nullptr && header_->active() &&
         header_->FieldValue(QM_FIELD(QMBTHD, SWEFT)).Int() != 0;
}

void ExpandForm::SetupPayeeRates() {
  const bool multicurrency = screen_.main().company().multicurrency;
  const std::string payee = HeaderText(QM_FIELD(QMBTHD, MS2GLCURSR));
  const std::string home = HeaderText(QM_FIELD(QMBTHD, MS2GLCURHM));
  tab_shown_rates_ = multicurrency && !payee.empty() && payee != home;
  if (!tab_shown_rates_) return;
  ShowRateDescriptions("MS2GL", kTabSuffix);
  // The payee's own rate is typed only for a currency of its own: neither
  // the bank's, the entry's nor the functional one.
  const bool own = payee != HeaderText(QM_FIELD(QMBTHD, BK2GLCURSR)) &&
                   payee != HeaderText(QM_FIELD(QMBTHD, BT2GLCURSR)) && payee != home;
  for (const char* f : {"RTTYP", QM_FIELD(QMBTHD, DATE), "RATE"}) {
    Enable(std::string("fecQMBTHD_MS2GL") + f + kTabSuffix, own && !ReadOnly());
  }
  SetShown(std::string("fecQMBTHD_MS2GLSPRD") + kTabSuffix,
           own && header_->FieldValue(QM_FIELD(QMBTHD, MS2GLSPRD)).Number() != 0);
  for (const std::string& c : {std::string("fecQMBTHD_MISCAMOUNT") + kTabSuffix,
                               std::string("lblAMOUNT") + kTabSuffix}) {
    SetShown(c, own);
  }
}

void ExpandForm::FetchPayee() {
  if (payee_ == nullptr || !payee_->active()) return;
  try {
    payee_->Browse(
        ui::FilterEquals(QM_FIELD(QMBTMS, BATCHID), HeaderText(QM_FIELD(QMBTMS, BATCHID))) +
            " AND " +
            ui::FilterEquals(QM_FIELD(QMBTMS, ENTRYNO), HeaderText(QM_FIELD(QMBTMS, ENTRYNO))),
        true);
    if (!payee_->Fetch()) payee_->Init();
  } catch (const ui::UiException&) {
    screen_.messages().ShowErrors();
  }
}

void ExpandForm::TabChanged() {
  ui::Control& tabs = form_->Item("SSTab");
  // A tab not offered has no caption and cannot be chosen.
  if (!tab_shown_rates_) tabs.items()[kRatesTab].clear();
  if (!tab_shown_eft_) tabs.items()[kEftTab].clear();
  int tab = tabs.Get(ui::props::kTab).Int();
  const bool shown[4] = {true, true, tab_shown_rates_, tab_shown_eft_};
  if (tab < 0 || tab > 3 || !shown[tab]) tab = 0;
  tabs.Set(ui::props::kTab, tab);
  // A vendor entry of an EFT batch whose payee failed its check keeps only
  // the EFT tab usable.
  for (int t = 0; t < 4; ++t) {
    const bool on = t == tab && gb_.ExpandMode == kPayeeDetails;
    SetShown(kFrames[t], on);
    // A payee that failed its check keeps the frames as the load left
    // them, whichever tab is chosen.
    if (!ReadOnly() && !OnlyEftTabEditable()) {
      Enable(kFrames[t], on && (t != kEftTab || eft_frame_enabled_));
    }
  }
  SetShown(kEftAccountFrame, tab == kEftTab && gb_.ExpandMode == kPayeeDetails);
}

void ExpandForm::AccountNameLeft() {
  if (code_banks_ == nullptr || !code_banks_->active()) return;
  try {
    code_banks_->Browse(
        ui::FilterEquals(QM_FIELD(QMMSCBK, MISCCODE), PayeeText(QM_FIELD(QMBTMS, MISCCODE))) +
            " AND " +
            ui::FilterEquals(QM_FIELD(QMMSCBK, BANKNAME), PayeeText(QM_FIELD(QMBTMS, ACCTNAME))),
        true);
    if (code_banks_->Fetch())
      payee_->Put(QM_FIELD(QMBTMS, ACCTNO), code_banks_->FieldValue(QM_FIELD(QMMSCBK, ACCTBANK)),
                  true);
  } catch (const ui::UiException&) {
    screen_.messages().ShowErrors();
  }
}

void ExpandForm::SavePayee() {
  try {
    payee_->Update();
    payee_->Post();
    payee_->Read();
  } catch (const ui::UiException&) {
    screen_.messages().ShowErrors();
  }
}

// ---- Mode 2: multicurrency details

void ExpandForm::SetupRateDetails() {
  form_->Set(ui::props::kCaption, gb_.SubformCaption);
  ui::Control& panel = form_->Item("pnlMCRates");
  form_->Move(0, 0, panel.Width() + kPanelExtraWidth, panel.Height() + kPanelExtraHeight);
  panel.Move(-15, -60, panel.Width(), panel.Height());
  panel.Set(ui::props::kVisible, true);
  const bool transfer =
      gb_.BatchDS != nullptr && gb_.BatchDS->active() &&
      gb_.BatchDS->FieldValue(QM_FIELD(QMBCTL, BATCHTYPE)).Int() == kTransferBatch;
  rate_block_ = gb_.RateSet == kEntryRateSet ? "BT2GL" : transfer ? "MS2GL" : "BK2GL";
  for (const RateRow& r : kRateRows) {
    static_cast<ui::FieldEditControl&>(form_->Item(std::string("fecRate") + r.suffix + kPanelSuffix))
        .Bind(header_, rate_block_ + r.suffix);
  }
  auto& functional = static_cast<ui::FieldEditControl&>(
      form_->Item(std::string("fecFUNCAMOUNT") + kPanelSuffix));
  functional.Bind(header_, QM_FIELD(QMBTHD, FUNCAMOUNT));
  functional.SetDecimals(CurrencyDecimals(rate_block_ + "CURHM"));
  auto& amount =
      static_cast<ui::FieldEditControl&>(form_->Item(std::string("fecAMOUNT") + kPanelSuffix));
  const bool entry_block = gb_.RateSet == kEntryRateSet;
  if (!entry_block) {
    amount.Bind(header_, BlockAmount(rate_block_));
    amount.SetDecimals(CurrencyDecimals(rate_block_ + "CURSR"));
  }
  SetShown(std::string("fecAMOUNT") + kPanelSuffix, !entry_block);
  SetShown(std::string("lblAMOUNT") + kPanelSuffix, !entry_block);
  form_->Item(std::string("lblAMOUNT") + kPanelSuffix)
      .Set(ui::props::kCaption,
           screen_.messages().GetMsg(entry_block ? kSourceAmountLabel : kBankAmountLabel));
  ShowRateDescriptions(rate_block_, kPanelSuffix);
  // An entry in its home currency has no rate to type: in a transfer batch
  // the transfer bank's block decides, in the others the entry's.
  const std::string decides = transfer ? "MS2GL" : "BT2GL";
  const bool locked = HeaderText(decides + "CURSR") == HeaderText(decides + "CURHM");
  const bool editable = !locked && !ReadOnly();
  Enable(std::string("fecRateRTTYP") + kPanelSuffix, editable);
  Enable(std::string("fecRateDATE") + kPanelSuffix, editable);
  Enable(std::string("fecRateRATE") + kPanelSuffix, editable);
  form_->Item(std::string("fecRateRATE") + kPanelSuffix).Set(ui::props::kLocked, locked);
  SetShown(std::string("fecRateSPRD") + kPanelSuffix,
           header_->FieldValue(rate_block_ + "SPRD").Number() != 0);
  Enable(std::string("fecRateSPRD") + kPanelSuffix, editable);
  form_->Item("cmdRatesClose").Set(ui::props::kCancel, true);
  opened_rate_type_ = HeaderText(rate_block_ + "RTTYP");
  opened_rate_date_ = HeaderText(rate_block_ + QM_FIELD(QMBTHD, DATE));
  opened_rate_ = HeaderText(rate_block_ + "RATE");
}

std::string ExpandForm::Lookup(const char* view, const std::vector<std::string>& source,
                               const std::vector<std::string>& target_key,
                               const std::string& returned) {
  if (header_ == nullptr || !header_->active()) return {};
  try {
    const std::int32_t cookie = header_->RegisterLookup(source, view, 0, target_key, returned);
    const std::string text = header_->GetLookupValue(cookie).Text();
    header_->UnregisterLookup(cookie);
    return text;
  } catch (const ui::UiException&) {
    return {};
  }
}

int ExpandForm::CurrencyDecimals(const std::string& field) {
  const std::string decimals =
      Lookup(CS::CS0003::kRotoId, {field}, {std::to_string(CS::CS0003::CURID)},
             std::to_string(CS::CS0003::DECIMALS));
  return decimals.empty() ? -1 : std::atoi(decimals.c_str());
}

void ExpandForm::ShowRateDescriptions(const std::string& block, const char* suffix) {
  const auto n = [](std::int32_t f) { return std::to_string(f); };
  const std::string currency_name = n(CS::CS0003::CURNAME);
  const auto label = [&](const char* role, const std::string& text) {
    form_->Item(std::string("lbl") + role + suffix).Set(ui::props::kCaption, text);
  };
  label("CURHM", Lookup(CS::CS0003::kRotoId, {block + "CURHM"}, {n(CS::CS0003::CURID)},
                        currency_name));
  label("CURSR", Lookup(CS::CS0003::kRotoId, {block + "CURSR"}, {n(CS::CS0003::CURID)},
                        currency_name));
  label("RTTYP", Lookup(CS::CS0004::kRotoId, {block + "RTTYP"}, {n(CS::CS0004::RATETYPE)},
                        n(CS::CS0004::DESC)));
  label(QM_FIELD(QMBTHD, DATE),
        Cell(date_match_texts_, header_->FieldValue(block + "DTMTH").Int()));
  label("RATE", Cell(operator_texts_, header_->FieldValue(block + "OP").Int()));
}

void ExpandForm::RateChanged(const std::string& block, const char* suffix) {
  ShowRateDescriptions(block, suffix);
  if (screen_.messages().ErrorCount() > 0) screen_.messages().ShowErrors();
}

// ---- Closing

void ExpandForm::Close() {
  if (!changed_) gb_.DialogCancelled = true;
  form_->Unload();
}

void ExpandForm::Unloading() {
  if (!changed_) return;
  if (gb_.ExpandMode == kRateDetails) {
    // Rates typed and put back as they were are no change.
    if (RatesAsOpened()) return;
    // The header keeps the new rates unless the view refused something.
    if (screen_.messages().ErrorCount() == 0) gb_.DialogCancelled = false;
    return;
  }
  // Nothing is written for a batch that may only be looked at.
  if (ReadOnly()) return;
  try {
    if (payee_->Exists()) {
      payee_->Update();
      payee_->Post();
      if (tab_shown_eft_ && screen_.messages().ShowErrors() > 0) gb_.PayeeChangeAllowed = false;
      payee_->Read();
    }
  } catch (const ui::UiException&) {
    if (screen_.messages().ShowErrors() > 0 && tab_shown_eft_) gb_.PayeeChangeAllowed = false;
  }
  gb_.DialogCancelled = false;
}

}  // namespace screens::batch_entry
