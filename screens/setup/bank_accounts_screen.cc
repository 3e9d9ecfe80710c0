/*
 * Builds the bank accounts screen's controls and wires their events to the record code. Build
 * turns the BankFrames table into boxes, check boxes and drop-downs that work on one bank source,
 * then adds the send-to choices, the cheque and receipt lists and the security list. A user's
 * change goes through a handler or a bound control into a data source, whose events mark the
 * screen as changed or call RecordChanging and RecordChanged. Handlers test busy() or filling_ to
 * tell the screen's own writes from the user's. The hooks that open sources, set first states and
 * anchor the layout need the controls built first.
 */
#include "bank_accounts_screen.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "QMACCT/layout.h"
#include "QMBANK/layout.h"
#include "QMBNKSEC/layout.h"
#include "QMFORM/layout.h"
#include "QMSRCE/layout.h"
#include "bank_accounts_parts.h"
#include "gl_account_finder.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "host/core/text.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "modules/as_layout.h"
#include "modules/cs_layout.h"
#include "modules/gl_layout.h"
#include "modules/tx_layout.h"

namespace screens::setup {

namespace ui = host::ui;
namespace QMBANK = qm::setup::QMBANK;
namespace QMFORM = qm::setup::QMFORM;
namespace QMBNKSEC = qm::setup::QMBNKSEC;
namespace QMSRCE = qm::setup::QMSRCE;
namespace QMACCT = qm::setup::QMACCT;
namespace mod = host::modules;
using framework::kSaveButton;
using ui::Value;
using namespace bank_accounts_parts;

namespace {

// Geometry in twips.
constexpr double kBankLeft = 120, kBankHeaderTop = 120, kBankRow = 345, kBankRowHeight = 300, kBankInset = 150;
// The tabs end at 840 + 5520 = 6360, which leaves 120 above the buttons at 6480; a new height here
// means moving kBankButtonTop too.
constexpr double kBankTabTop = 840, kBankTabWidth = 11160, kBankTabHeight = 5520;
constexpr double kBankButtonTop = 6480, kBankButtonWidth = 1200, kBankButtonHeight = 360, kBankGap = 120;
// The label is part of a field's width: the box itself begins 2300 from the field's left edge.
constexpr double kBankLabelWidth = 2300, kBankColumnGap = 240;

}  // namespace

// The position of a drop-down's text among its items (typed or picked);
// its ListIndex when the text is none of them. The position is kept.
int ChosenIndex(ui::Control& combo) {
  const std::string text = combo.Get(ui::props::kText).Text();
  const auto& items = combo.items();
  // Where two items have the same text, the first one wins.
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i] == text) {
      combo.Set(ui::props::kListIndex, static_cast<std::int32_t>(i));
      return static_cast<int>(i);
    }
  }
  return combo.Get(ui::props::kListIndex).Int();
}

// Sets both the index and the text, since ChosenIndex goes by the text first. An index outside the
// list, such as 0 on an empty one, changes ListIndex only and leaves the old text.
void Choose(ui::Control& combo, int index) {
  combo.Set(ui::props::kListIndex, index);
  const auto& items = combo.items();
  if (index >= 0 && static_cast<std::size_t>(index) < items.size()) {
    combo.Set(ui::props::kText, items[static_cast<std::size_t>(index)]);
  }
}

// Joins the parts with semicolons; the title goes in twice. DoPrint sets the result as the object
// key before it launches QM4920.
std::string BankListPrintKey(const std::string& title) {
  return std::string("P_2439;qmbank;") + QM_REPORT_FIELD(QMBANK, BANKCODE) + ";" + title + ";" +
         title + ";2000;12;true;" + "QMBANK" + ";" + "QM4200";
}

BankAccountsScreen::BankAccountsScreen(const framework::ScreenRow& row, ui::Desktop& desktop,
                                       const host::services::LanguageLibraries& libraries)
    : RecordScreen(row, desktop, libraries) {
  // Build runs first, because the hooks further down look controls up by name and use the sources
  // it adds.
  Build();
  Initialize();
}

ui::Control& BankAccountsScreen::Frame(const char* name) { return control().Item(name); }

// ---- Building

void BankAccountsScreen::Build() {
  ui::Form& f = control();
  // The form is 120 * 2 + 11160 = 11400 wide and 6480 + 360 + 120 = 6960 high, which leaves the
  // same margin right of the tabs and below the buttons.
  f.Move(0, 0, kBankLeft * 2 + kBankTabWidth, kBankButtonTop + kBankButtonHeight + kBankLeft);
  bank_ = AddSource("dsQMBANK", QMBANK::kRotoId);
  security_ = AddSource("dsBnkSec", QMBNKSEC::kRotoId);
  // Both lists read the same view. Index 0 is the cheques and 1 the receipts, here and in
  // form_lists_, next_uniquifier_ and the grids' control index.
  forms_ = {AddSource("dsCheques", QMFORM::kRotoId), AddSource("dsReceipts", QMFORM::kRotoId)};
  groups_ = AddSource("dsTXGRP", mod::TX0003::kRotoId);
  classes_ = AddSource("dsTXClass", mod::TX0001::kRotoId);

  // The header: the code with its finder and New, the name.
  for (const char* field : {QM_FIELD(QMBANK, BANKCODE), QM_FIELD(QMBANK, BANKNAME)}) {
    auto& fe = f.Make<ui::FieldEditControl>(Control(field), ui::kNoIndex, nullptr);
    fe.Bind(bank_, field);
    fe.set_label_width(1500);
    fe.ShowButtons(std::string_view(field) == QM_FIELD(QMBANK, BANKCODE),
                   std::string_view(field) == QM_FIELD(QMBANK, BANKCODE));
    WatchField(fe);
  }
  f.Item(Control(QM_FIELD(QMBANK, BANKCODE))).Move(kBankLeft, kBankHeaderTop, 4200, kBankRowHeight);
  f.Item(Control(QM_FIELD(QMBANK, BANKNAME)))
      .Move(kBankLeft, kBankHeaderTop + kBankRow, 7800, kBankRowHeight);
  auto& code = static_cast<ui::FieldEditControl&>(f.Item(Control(QM_FIELD(QMBANK, BANKCODE))));
  code.finder().ViewID = QMBANK::kRotoId;
  code.finder().DisplayFieldIDs = {1, 2, 14, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 59};
  code.On(ui::events::kButtonClick, [this](ui::Event& e) {
    if (!e.args.empty() && e.args[0].Int() == ui::kButtonNew) {
      NewBank();
      if (e.args.size() > 1) e.args[1] = 1;  // handled: no Init of the control's own
    }
  });

  ui::Control& tabs = f.Add(ui::ControlKind::kTabControl, "SSTab");
  tabs.Move(kBankLeft, kBankTabTop, kBankTabWidth, kBankTabHeight);
  tabs.Set(ui::props::kTabs, 6);
  // Six blank captions hold the places that StartBankScreen fills by index.
  tabs.items().assign(6, std::string());
  tabs.On(ui::events::kClick, [this](ui::Event& e) {
    ui::Control& t = control().Item("SSTab");
    // Turns the Security tab down when it is not offered: the control goes to the tab in the
    // event's first argument, or to tab 0 without one, and TabChanged is skipped so the frames on
    // screen stay.
    if (t.Get(ui::props::kTab).Int() == 5 && !security_shown_) {
      t.Set(ui::props::kTab, e.args.empty() ? Value(0) : e.args[0]);
      return;
    }
    TabChanged();
  });

  for (const BankFrame& row : BankFrames()) {
    ui::Control& frame = f.Add(ui::ControlKind::kFrame, row.name, ui::kNoIndex, &tabs);
    // Positions are counted from the form, not from the frame, so the offsets of the tabs and the
    // frame are added in.
    const double left = kBankLeft + row.box.left, top = kBankTabTop + row.box.top;
    frame.Move(left, top, row.box.width, row.box.height);
    // Two insets and the gaps come off before the split. frameAddress with two columns gives
    // (10920 - 300 - 240) / 2 = 5190; frameBankInfo with one has no gap and gives 6360 - 300 =
    // 6060.
    const double column_width =
        (row.box.width - 2 * kBankInset - (row.columns - 1) * kBankColumnGap) / row.columns;
    // A running height for each column, starting two insets down. There are only two, so
    // BankFrames must not use a third column.
    double y[2] = {top + 2 * kBankInset, top + 2 * kBankInset};
    for (const BankItem& item : row.items) {
      const std::string field = item.field, name = Control(field);
      const double x = left + kBankInset + item.column * (column_width + kBankColumnGap);
      // A reference, so the step at the end of the loop moves down this column only.
      double& at = y[item.column];
      switch (item.kind) {
        case BankKind::kField: {
          auto& fe = f.Make<ui::FieldEditControl>(name, ui::kNoIndex, &frame);
          fe.Bind(bank_, field);
          fe.set_label_width(kBankLabelWidth);
          // Only the codes looked up elsewhere have a finder; none starts a record.
          fe.ShowButtons(
              IsBankAccount(field) || field == QM_FIELD(QMBANK, RVSOURCE) ||
                  field == QM_FIELD(QMBANK, VDSOURCE) || field == QM_FIELD(QMBANK, CODECURN) ||
                  field == QM_FIELD(QMBANK, RATETYPE) || field == QM_FIELD(QMBANK, TAXGROUP),
              false);
          // A box of 1500 gives 3800 with its label; the column's width is the upper limit for a
          // wider one.
          fe.Move(x, at, std::min(kBankLabelWidth + item.box, column_width), kBankRowHeight);
          WatchField(fe);
          // The finder is set up at each click, because it depends on whether General Ledger is
          // active and, for the tax group, on the class type at that moment.
          fe.On(ui::events::kButtonClick, [this, field](ui::Event& e) {
            const std::int32_t kind = e.args.empty() ? 0 : e.args[0].Int();
            auto& c = static_cast<ui::FieldEditControl&>(control().Item(Control(field)));
            const bool gl = main().applications().gl;
            if (kind == ui::kButtonZoom) {
              if (field == QM_FIELD(QMBANK, RVSOURCE) || field == QM_FIELD(QMBANK, VDSOURCE))
                HostLaunch("QM4300");
              if (IsBankAccount(field)) HostLaunch(gl ? "GL1100" : "QM4930");
              // Reports the zoom as handled, in the same way as New on the bank code.
              if (e.args.size() > 1) e.args[1] = 1;
            } else if (kind == ui::kButtonFinder) {
              ui::Finder& finder = c.finder();
              if (IsBankAccount(field)) {
                // The same split as in RegisterLookups, so an account is picked from the view that
                // also describes it.
                if (gl || field == QM_FIELD(QMBANK, ACCTJCCLR)) {
                  FindGLAccounts(finder);
                } else {
                  finder.ViewID = QMACCT::kRotoId;
                  finder.DisplayFieldIDs = {1, 2, 3, 4};
                  finder.ReturnFieldIDs = {1};
                }
              } else if (field == QM_FIELD(QMBANK, RVSOURCE) ||
                         field == QM_FIELD(QMBANK, VDSOURCE)) {
                finder.ViewID = QMSRCE::kRotoId;
                finder.DisplayFieldIDs = {1, 2, 3, 4, 6, 7};
              } else if (field == QM_FIELD(QMBANK, RATETYPE)) {
                finder.ViewID = mod::CS0004::kRotoId;
                finder.DisplayFieldIDs = {mod::CS0004::RATETYPE, mod::CS0004::DESC};
              } else if (field == QM_FIELD(QMBANK, CODECURN)) {
                finder.ViewID = mod::CS0003::kRotoId;
              } else if (field == QM_FIELD(QMBANK, TAXGROUP)) {
                finder.ViewID = mod::TX0003::kRotoId;
                // Only groups of the bank's present class type are offered, since the description
                // lookup needs both values to match.
                finder.Filter = framework::Condition(QM_FIELD(mod::TX0003, TTYPE), "=",
                                                     bank_->FieldValue(QM_FIELD(QMBANK, CLASSTYPE)).Int());
                finder.DisplayFieldIDs = {mod::TX0003::GROUPID, mod::TX0003::TTYPE,
                                          mod::TX0003::DESC};
                finder.ReturnFieldIDs = {mod::TX0003::GROUPID};
              }
            }
          });
          // The zoom button goes to just those fields for which the handler above launches a
          // screen.
          if (IsBankAccount(field) || field == QM_FIELD(QMBANK, RVSOURCE) ||
              field == QM_FIELD(QMBANK, VDSOURCE)) {
            fe.ShowZoomButton(true);
          }
          if (item.described) {
            ui::Control& l = f.Add(ui::ControlKind::kLabel, BankDescLabel(field), ui::kNoIndex, &frame);
            // The description starts 60 after the box. In frameGLAccounts that is 2300 + 2800 + 60
            // = 5160 from the field's left, which leaves 10620 - 5160 = 5460; in a tight column
            // the label still gets 300.
            const double lx = x + kBankLabelWidth + item.box + 60;
            l.Move(lx, at + 45, std::max(300.0, x + column_width - lx), kBankRowHeight - 45);
          }
          if (field == QM_FIELD(QMBANK, DEPSPEC)) {
            // Places the box again, shorter, to make room for the button: measured from x it now
            // ends at 3840, and the button runs from 3900 to 5100, where the full box would have
            // ended.
            fe.Move(x, at, kBankLabelWidth + item.box - 1260, kBankRowHeight);
            ui::Control& b =
                f.Add(ui::ControlKind::kCommandButton, "APP_Browse_Button", ui::kNoIndex, &frame);
            b.Move(x + kBankLabelWidth + item.box - 1200, at, 1200, kBankRowHeight);
            // Here -1 takes the place of a list's index; BuildLists passes 0 or 1.
            b.On(ui::events::kClick, [this](ui::Event&) { BrowseSpecification(-1); });
          }
          if (field == QM_FIELD(QMBANK, HISTTBDAYS)) {
            ui::Control& l = f.Add(ui::ControlKind::kLabel, "lblDays", ui::kNoIndex, &frame);
            l.Move(x + kBankLabelWidth + item.box + 60, at + 45, 600, kBankRowHeight - 45);
          }
          break;
        }
        case BankKind::kCheck: {
          ui::Control& c = f.Add(ui::ControlKind::kCheckBox, name, ui::kNoIndex, &frame);
          c.Move(x, at, column_width, kBankRowHeight);
          c.On(ui::events::kClick, [this, field](ui::Event&) {
            // ShowSwitches sets these boxes under Busy; without this test a refresh could be put
            // back into the record as if the user had clicked.
            if (busy()) return;
            const bool on = control().Item(Control(field)).Get(ui::props::kValue).Int() != 0;
            PutBank(field, Value(on ? 1 : 0));
            if (field == QM_FIELD(QMBANK, SWPWACTIVE)) UseSecurityChanged();
          });
          break;
        }
        case BankKind::kList: {
          ui::Control& l = f.Add(ui::ControlKind::kLabel, "lbl" + field, ui::kNoIndex, &frame);
          l.Move(x, at + 45, kBankLabelWidth, kBankRowHeight - 45);
          ui::Control& c = f.Add(ui::ControlKind::kComboBox, name, ui::kNoIndex, &frame);
          c.Move(x + kBankLabelWidth, at, 2400, kBankRowHeight);
          // Serves typing as well as picking. Text that is no caption yet, such as half a typed
          // word, matches nothing and puts nothing.
          const ui::Handler put = [this, field](ui::Event&) {
            if (busy()) return;
            const std::string text = control().Item(Control(field)).Get(ui::props::kText).Text();
            for (const auto& [value, caption] : bank_->Presentation(field).list) {
              if (caption == text) PutBank(field, Value(static_cast<std::int32_t>(value)));
            }
          };
          c.On(ui::events::kChange, put);
          c.On(ui::events::kClick, put);
          break;
        }
      }
      at += kBankRow;
    }
  }
  // The tax grid below the tax fields of the Options tab.
  {
    ui::Control& options = f.Item("frameOptions");
    ui::Control& panel = f.Add(ui::ControlKind::kFrame, "panelSWTAXTRACK", ui::kNoIndex, &options);
    // The panel starts under the six items of frameOptions: 2 * 150 + 6 * 345 = 2370 below the
    // frame's top. Another item in that frame's table needs another row counted here.
    const double top = options.Top() + 2 * kBankInset + 6 * kBankRow;
    panel.Move(options.Left() + kBankInset, top, options.Width() - 2 * kBankInset, 6 * kBankRow + 60);
    tax_grid_ = std::make_unique<TaxAuthorityGrid>(f, &panel, messages(), *bank_, *groups_,
                                                   panel.Left() + 60, panel.Top() + 60,
                                                   panel.Width() - 120, kBankRow);
  }
  BuildSendTo(f.Item("frameSendToFields"));
  BuildLists();

  AddRecordButtons(kBankLeft, kBankButtonTop, kBankButtonWidth, kBankButtonHeight, kBankGap);
  // New goes up beside the code box, at 120 + 4200 + 120 = 4440, and Close to the right end of the
  // button row, at 120 + 11160 - 1200 = 10080.
  f.Item(kNewButton).Move(kBankLeft + 4200 + kBankGap, kBankHeaderTop, kBankButtonWidth, kBankRowHeight);
  f.Item(framework::kCloseButton)
      .Move(kBankLeft + kBankTabWidth - kBankButtonWidth, kBankButtonTop, kBankButtonWidth, kBankButtonHeight);
  f.Item(kNewButton).On(ui::events::kClick, [this](ui::Event&) { NewBank(); });
  f.Item(kDeleteButton).On(ui::events::kClick, [this](ui::Event&) { DeleteBank(); });
  f.Item(kNewButton).On(ui::events::kGotFocus, [this](ui::Event&) {
    // A code typed that names no bank yet: the name is next.
    if (state() == RecordState::kNew) {
      ui::Control& name = control().Item(Control(QM_FIELD(QMBANK, BANKNAME)));
      if (name.CanTakeFocus()) control().SetFocus(name);
    }
  });

  // The first event can still refuse a new code; the second loads the bank or redraws what depends
  // on the changed field.
  bank_->On(ui::events::kOnRecordChanging, [this](ui::Event& e) { RecordChanging(e); });
  bank_->On(ui::events::kOnRecordChanged, [this](ui::Event& e) { RecordChanged(e); });
}

void BankAccountsScreen::BuildSendTo(ui::Control& frame) {
  ui::Form& f = control();
  const double x = frame.Left() + kBankInset, w = frame.Width() - 2 * kBankInset;
  double y = frame.Top() + 2 * kBankInset;
  const double label = 1500;
  ui::Control& program_label = f.Add(ui::ControlKind::kLabel, "lblProgram", ui::kNoIndex, &frame);
  program_label.Move(x, y + 45, label, kBankRowHeight - 45);
  ui::Control& program = f.Add(ui::ControlKind::kComboBox, "lProgram", ui::kNoIndex, &frame);
  program.Move(x + label, y, w - label, kBankRowHeight);
  // Typed (Change) or picked from the list (Click).
  const ui::Handler chosen = [this](ui::Event&) {
    // filling_ stops the handler altogether, while busy() only keeps it from marking the bank as
    // changed: the fields shown must follow the program also when the screen itself makes the
    // choice.
    if (filling_) return;
    ShowSendToProgram(ChosenIndex(control().Item("lProgram")));
    if (!busy()) MarkChanged();
    ShowSendToChoice();
  };
  program.On(ui::events::kChange, chosen);
  program.On(ui::events::kClick, chosen);
  y += kBankRow;
  ui::Control& heading = f.Add(ui::ControlKind::kLabel, "lblSendToFields", ui::kNoIndex, &frame);
  heading.Move(x, y + 45, label, kBankRowHeight - 45);
  ui::Control& fields = f.Add(ui::ControlKind::kLabel, "lblQMFields", ui::kNoIndex, &frame);
  fields.Move(x + label, y + 45, w - label, kBankRowHeight - 45);
  const char* row_labels[3] = {"lblRef", "lblDesc", "lComments"};
  for (int i = 0; i < 3; ++i) {
    y += kBankRow;
    ui::Control& l = f.Add(ui::ControlKind::kLabel, row_labels[i], ui::kNoIndex, &frame);
    l.Move(x, y + 45, label, kBankRowHeight - 45);
    // The three drop-downs share one name and are told apart by their index, 0 to 2.
    ui::Control& c = f.Add(ui::ControlKind::kComboBox, "llSendToFields", i, &frame);
    c.Move(x + label, y, w - label, kBankRowHeight);
    const ui::Handler kept = [this](ui::Event&) {
      if (filling_) return;
      if (!busy()) MarkChanged();
      KeepSendToChoice();
    };
    c.On(ui::events::kChange, kept);
    c.On(ui::events::kClick, kept);
  }
}

void BankAccountsScreen::BuildLists() {
  ui::Form& f = control();
  struct ListRow {
    const char* frame;
    std::vector<std::pair<const char*, std::int32_t>> columns;
  };
  // Entry 0 goes with forms_[0] and entry 1 with forms_[1]. The order of the columns fixes the
  // positions that the captions in StartBankScreen rely on.
  const ListRow lists[2] = {
      {"frameCheques",
       {{QM_FIELD(QMFORM, LOCATION), 1280}, {QM_FIELD(QMFORM, TEXTDESC), 1281},
        {QM_FIELD(QMFORM, NEXTNO), 1282}, {QM_FIELD(QMFORM, REPSTYLE), 1283},
        {QM_FIELD(QMFORM, REPFORMAT), 1284}, {QM_FIELD(QMFORM, LINESPPAGE), 1285},
        {QM_FIELD(QMFORM, FMTFILENME), 1286}}},
      {"frameReceipts",
       {{QM_FIELD(QMFORM, LOCATION), 1287}, {QM_FIELD(QMFORM, TEXTDESC), 1288},
        {QM_FIELD(QMFORM, NEXTNO), 1289}, {QM_FIELD(QMFORM, PREFIX), 1290},
        {QM_FIELD(QMFORM, LINESPPAGE), 1291}, {QM_FIELD(QMFORM, FMTFILENME), 1292}}},
  };
  for (int i = 0; i < 2; ++i) {
    ui::Control& frame = f.Item(lists[i].frame);
    auto& grid = f.Make<ui::ViewGrid>("avlcQMBANK_FORMS", i, &frame, ui::ControlKind::kViewList);
    grid.Move(frame.Left() + kBankInset, frame.Top() + 2 * kBankInset, frame.Width() - 2 * kBankInset,
              frame.Height() - 3 * kBankInset);
    std::vector<std::string> fields;
    for (const auto& [field, caption] : lists[i].columns) fields.push_back(field);
    grid.Bind(forms_[i], fields);
    grid.Set(ui::props::kAllowAdd, true);
    form_lists_[i] = &grid;
    const std::string file_field = QM_FIELD(QMFORM, FMTFILENME);
    grid.On(ui::events::kBeforeFinder, [this, i](ui::Event& e) {
      // The specification column's finder is the file dialog.
      if (e.args.size() > 3) e.args[3] = true;
      BrowseSpecification(i);
    });
    forms_[i]->On(ui::events::kOnRecordChanging, [this, i](ui::Event& e) {
      const std::int32_t reason = e.args.empty() ? -1 : e.args[0].Int();
      if (reason == ui::kReasonInsert) {
        // A new line: the bank, the list's record type and its next number.
        ui::DataSource& d = *forms_[i];
        d.Put(QM_FIELD(QMFORM, BANKCODE), Value(Code()), false);
        // The record type keeps the two lists' lines apart in the view they share.
        d.Put(QM_FIELD(QMFORM, RECORDTYPE), Value(i == 0 ? "C" : "R"), false);
        // Each list has its own counter, raised after use: starting from 1, two new cheque lines
        // get 1 and 2. The number is spent even if the line is dropped later.
        d.Put(QM_FIELD(QMFORM, UNIQUIFIER), Value(static_cast<std::int32_t>(next_uniquifier_[i]++)),
              false);
      } else if (reason == ui::kReasonDelete && !busy()) {
        MarkChanged();
      }
    });
    forms_[i]->On(ui::events::kOnRecordChanged, [this](ui::Event& e) {
      const std::int32_t reason = e.args.empty() ? -1 : e.args[0].Int();
      if ((reason == ui::kReasonField || reason == ui::kReasonInsert) && !busy()) MarkChanged();
    });
  }

  ui::Control& frame = f.Item("frameSecurity");
  auto& grid = f.Make<ui::ViewGrid>("avlcQMBANK_SEC", ui::kNoIndex, &frame, ui::ControlKind::kViewList);
  // One row lower than in the other lists, to leave room for the SWPWACTIVE check box at the top
  // of the frame.
  grid.Move(frame.Left() + kBankInset, frame.Top() + 2 * kBankInset + kBankRow, frame.Width() - 2 * kBankInset,
            frame.Height() - 3 * kBankInset - kBankRow);
  grid.Bind(security_, {QM_FIELD(QMBNKSEC, USERID), QM_FIELD(QMBNKSEC, USERNAME),
                        QM_FIELD(QMBNKSEC, DEFBANK), QM_FIELD(QMBNKSEC, USEPW),
                        QM_FIELD(QMBNKSEC, MINAMTFC), QM_FIELD(QMBNKSEC, MAXAMTFC)});
  grid.Set(ui::props::kAllowAdd, true);
  const std::pair<const char*, const char*> captions[] = {
      {QM_FIELD(QMBNKSEC, USERID), "User ID"}, {QM_FIELD(QMBNKSEC, USERNAME), "User Name"},
      {QM_FIELD(QMBNKSEC, DEFBANK), "Default Bank"}, {QM_FIELD(QMBNKSEC, USEPW), "Use Password"},
      {QM_FIELD(QMBNKSEC, MINAMTFC), "Min. Func Amount"},
      {QM_FIELD(QMBNKSEC, MAXAMTFC), "Max. Func Amount"}};
  for (const auto& [field, caption] : captions) grid.Column(field).caption = caption;
  // These cells take no typing; a click on a cell is passed to SecurityCellClick with its row and
  // column name.
  for (const char* field :
       {QM_FIELD(QMBNKSEC, USERNAME), QM_FIELD(QMBNKSEC, DEFBANK), QM_FIELD(QMBNKSEC, USEPW)})
    grid.Column(field).editable = false;
  security_list_ = &grid;
  grid.On(ui::events::kBeforeFinder, [this](ui::Event& e) {
    // Other columns are left alone; when the event names no column, the user ID is assumed.
    if (e.args.size() > 4 && Upper(e.args[4].Text()) != QM_FIELD(QMBNKSEC, USERID)) return;
    ui::Finder& finder = security_list_->Column(QM_FIELD(QMBNKSEC, USERID)).finder;
    finder.ViewID = mod::AS0003::kRotoId;
    finder.ReturnFieldIDs = {mod::AS0003::USERID};
    if (e.args.size() > 1) e.args[1] = std::string(mod::AS0003::kRotoId);
  });
  grid.On(ui::events::kCellText, [this](ui::Event& e) {
    if (e.args.size() < 4) return;
    const std::string field = Upper(e.args[3].Text());
    const std::string text = e.args[2].Text();
    if (field == QM_FIELD(QMBNKSEC, DEFBANK) || field == QM_FIELD(QMBNKSEC, USEPW)) {
      // Replaces the text passed in the event, not the stored value: "0" reads No, other text
      // reads Yes, and an empty cell stays empty.
      if (!text.empty()) e.args[2] = std::string(text == "0" ? "No" : "Yes");
    }
  });
  grid.On(ui::events::kCanEdit, [this](ui::Event& e) {
    if (e.args.size() < 4) return;
    const std::string field = Upper(e.args[3].Text());
    const int row = e.args[0].Int();
    // Concerns the two limit columns only. Rows count from 1, so row 0 or one past the last is
    // left alone before the user ID is read; that is compared trimmed and in any case.
    if ((field == QM_FIELD(QMBNKSEC, MINAMTFC) || field == QM_FIELD(QMBNKSEC, MAXAMTFC)) &&
        row >= 1 && row <= security_list_->RowCount()) {
      const int col = security_list_->ColumnOf(QM_FIELD(QMBNKSEC, USERID));
      if (Upper(host::core::Trimmed(security_list_->FieldText(row, col))) == "ADMIN") e.args[2] = true;
    }
  });
  grid.On(ui::events::kKeyPress, [this](ui::Event& e) {
    // A key other than the space bar marks the next toggle as not asked for.
    if (!e.args.empty() && e.args[0].Int() != ui::kKeySpace) key_flag_ = true;
  });
  grid.On(ui::events::kCellClick, [this](ui::Event& e) {
    if (e.args.size() < 3) return;
    SecurityCellClick(e.args[0].Int(), Upper(e.args[2].Text()));
  });
  security_->On(ui::events::kOnRecordChanged, [this](ui::Event& e) {
    const std::int32_t reason = e.args.empty() ? -1 : e.args[0].Int();
    // A new security row takes its bank code from the header, as the list has no column for it.
    if (reason == ui::kReasonInit) {
      security_->Put(QM_FIELD(QMBNKSEC, BANKCODE), Value(Code()), false);
    } else if ((reason == ui::kReasonDelete || reason == ui::kReasonField) && !busy()) {
      MarkChanged();
    }
  });
}

// ---- Hooks

void BankAccountsScreen::OpenDataSources() {
  try {
    // Checked first, so a missing session or company link stops the start before any source is
    // opened here.
    if (UISession() == nullptr || company_link() == nullptr) {
      ui::Raise(91, "OpenDataSources", "Object variable or With block variable not set");
    }
    UISession()->RegisterSessionWindow(control().window(), "QMBANK");
    // Every field of the bank reports its changes (the clearing switches
    // after the 129th too, whose changes the screen acts on).
    ActivateSource(*bank_);
    // The command has to be in the record before Process runs.
    bank_->Put(QM_FIELD(QMBANK, PROCESSCMD), Value(2), false);
    bank_->Process();
    // The security source is not among these; StartBankScreen activates it only when its tab is
    // offered.
    for (ui::DataSource* d : {forms_[0], forms_[1], groups_, classes_}) ActivateSource(*d);
    tax_grid_->Activate();
  } catch (...) {
    // Whatever fails above, the screen's state is reset and the sources are closed before the same
    // exception goes on to the caller.
    ResetScreenState();
    CloseDataSources();
    throw;
  }
}

void BankAccountsScreen::InitControlStates() {
  ScreenShell::InitControlStates();
  HidePrintSetup();
  // Hidden until a bank is shown; ShowSwitches, ShowTaxControls and ShowClearingAccounts then
  // bring back those whose switch is on.
  for (const char* c :
       {QM_FIELD(QMBANK, RVSOURCE), QM_FIELD(QMBANK, TAXGROUP), QM_FIELD(QMBANK, CLASSTYPE),
        QM_FIELD(QMBANK, DEFTAXMETH), QM_FIELD(QMBANK, SWINCLDISC), QM_FIELD(QMBANK, ACCTJCCLR),
        QM_FIELD(QMBANK, INACTDATE)}) {
    Shown(Control(c), false);
  }
  for (const char* c : {"panelSWTAXTRACK", "lblTAXGROUPDesc", "lblACCTJCCLRDesc", "lblCLASSTYPE",
                        "lblDEFTAXMETH"}) {
    Shown(c, false);
  }
}

void BankAccountsScreen::StartUIApp() {
  if (!SharedStart()) return;
  StartBankScreen();
  EnableImportExport();
}

void BankAccountsScreen::DoPrint() {
  // Set before the launch below, which passes ObjectKey on.
  SetObjectKey(BankListPrintKey(UIName()));
  std::string handle, code_base, target;
  main().LaunchUI("QM4920", ObjectKey, control().window(), &handle, &code_base, &target);
}

void BankAccountsScreen::ImportExport(bool import) {
  // The password fields never travel.
  if (!RunImportExport(import, QMBANK::kRotoId,
                       {QM_FIELD(QMBANK, BANKPW), QM_FIELD(QMBANK, SWBNKPW)}))
    return;
  if (import) {
    Busy busy(*this);
    // The code on screen is still the one last loaded, so LoadBank would take it for the bank
    // already shown and return; emptying last_code_ makes it load the record again.
    last_code_.clear();
    LoadBank();
  }
}

void BankAccountsScreen::CloseDataSources() {
  // A failed OpenDataSources comes here too, so some of the sources in the list may not be active
  // yet.
  Deactivate({bank_, forms_[0], forms_[1], groups_, classes_, security_});
}

void BankAccountsScreen::InitLayoutTable() {
  ui::Form& f = control();
  const std::pair<const char*, std::int32_t> anchors[] = {
      {framework::kCloseButton, 15}, {kSaveButton, 12}, {kDeleteButton, 12},
      {"SSTab", 10}, {"frameAddress", 10}, {"frameSendToFields", 10},
      {"frameARAPInterface", 10}, {"frameGLAccounts", 10}, {"frameCheques", 10},
      {"frameSecurity", 10}, {"frameBankInfo", 2}, {"frameOptions", 2},
      {"frameDefClearingRange", 8}, {"frameReceipts", 14}};
  for (const auto& [name, flags] : anchors) AnchorControl(f.Item(name), flags);
  // The two lists share a name, so each is found by its index.
  AnchorControl(f.Item("avlcQMBANK_FORMS", 0), 10);
  AnchorControl(f.Item("avlcQMBANK_FORMS", 1), 2);
  AnchorControl(f.Item("avlcQMBANK_SEC"), 10);
  set_layout_ready(true);
}

// The constructor has already built and initialized the screen when this returns; the caller owns
// it.
std::unique_ptr<host::desktop::HostedScreen> MakeBankAccountsScreen(
    const framework::ScreenRow& row, ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries) {
  return std::make_unique<BankAccountsScreen>(row, desktop, libraries);
}

}  // namespace screens::setup
