// QM2100 Print Batch Status: the bank and batch ranges, the batch type,
// entry type and status boxes, and the report "qmbctl" printed over them
// for the banks the user may see.
#include <string>

#include "QMBANK/layout.h"
#include "QMBCTL/layout.h"
#include "batch_list_screen.h"
#include "screens/framework/field_names.h"
#include "host/report/formula.h"
#include "host/report/report.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "screens/framework/small_forms.h"
#include "screens/framework/text_routines.h"

namespace screens::batch_processing {

namespace ui = host::ui;
namespace QMBANK = qm::setup::QMBANK;
namespace QMBCTL = qm::batch::QMBCTL;
using framework::ReportPrinter;

namespace {

constexpr char kReport[] = "qmbctl";
constexpr char kBankRange[] = "fecQMPRBCTL_BANK";
constexpr char kBatchRange[] = "fecQMPRBCTL_BATCH";
// The control names are crossed: "chkEType" holds the batch type boxes and "chkBType" the entry
// type boxes. Go by the constants, not by the control names.
constexpr char kBatchTypes[] = "chkEType";
constexpr char kEntryTypes[] = "chkBType";
constexpr char kStatuses[] = "chkStatus";
constexpr const char* kReportBank = QM_REPORT_FIELD(QMBCTL, BANKCODE);
constexpr const char* kReportBatch = QM_REPORT_FIELD(QMBCTL, BATCHID);
constexpr std::int16_t kBankLength = 12, kBatchLength = 6;
// The leads DoPrint passes are 13 or 14 characters long, so a text below 16 has no caption worth
// printing after its lead.
constexpr std::size_t kShortList = 16;

// The entry type boxes' captions: 0 to 3 from 1208, 4 to 8 from 1228.
std::int32_t EntryCaption(int i) { return i < 4 ? 1208 + i : 1228 + (i - 4); }

// Geometry in twips.
constexpr double kStLeft = 120, kStWidth = 9000, kRangesHeight = 1230, kStRow = 300;
// The groups start 120 below the range frames (120 + 1230 + 120 = 1470). Three groups with gaps of
// 140 take 8800 of the 9000 width.
constexpr double kGroupsTop = 1470, kGroupHeight = 3300, kGroupWidth = 2840;
constexpr double kStButtonTop = kGroupsTop + kGroupHeight + 180, kStButtonWidth = 1200;
constexpr double kStHeight = kStButtonTop + 360 + 120;

// Runs for each new screen, so a definition that is already known is kept and not replaced.
void Declare() {
  host::report::ReportDefinition known;
  if (host::report::FindDeclaration(kReport, &known)) return;
  // Until the report folder defines it, the report prints its parameters
  // and selection.
  host::report::ReportDefinition d;
  d.id = kReport;
  d.name = std::string(kReport) + ".rpt";
  // The five RANGE names are the ones DoPrint fills; a parameter renamed here must be renamed
  // there too.
  d.parameters = {"USERNAME",        "SYSTEMDATE",      "SYSTEMTIME",      "MCON",
                  "RANGEFROMTO",     "RANGEFROMTOBANK", "RANGEENTRYTYPES", "RANGEBATCHTYPES",
                  "RANGESTATUS"};
  host::report::Declare(std::move(d));
}

}  // namespace

// Builds the line the report prints for one group of boxes. With "Open" as the only ticked item,
// "Batch Status: " grows to "Batch Status: Open, " and is returned as "Batch Status: Open. ", with
// the trailing space kept.
std::string GroupText(std::string_view lead, const std::vector<std::string>& items,
                      const bool* ticked, int count, std::string_view none) {
  std::string text(lead);
  for (int i = 0; i < count; ++i) {
    // The captions come from a split message text and may be fewer than the boxes. A ticked box
    // without a caption is left out of the text, though StatusSelection still selects by it.
    if (ticked[i] && static_cast<std::size_t>(i) < items.size()) text += items[i] + ", ";
  }
  if (text.size() < kShortList) return text + std::string(none);
  // The text ends in ", " here, so the comma is the last character but one.
  text[text.size() - 2] = '.';
  return text;
}

std::string StatusSelection(std::string bank_part, std::string_view batch_from,
                            std::string_view batch_to, const StatusChoices& c) {
  // The bank part must already be a complete condition, because " AND " is put straight after it.
  std::string s = std::move(bank_part);
  s += std::string(" AND ") + kReportBatch + " >= " + host::report::FormulaText(batch_from) +
       " AND " + kReportBatch + " <= " + host::report::FormulaText(batch_to);
  // Turns a group's ticks into one bracketed condition, with the box index as the stored code:
  // ticks on 0 and 2 give " and (field = 0 or field = 2)". The order of the boxes must therefore
  // follow the codes. With no tick nothing is added and the result is false.
  const auto group = [&](const char* field, const bool* ticked, int count) {
    std::string part;
    for (int i = 0; i < count; ++i) {
      if (!ticked[i]) continue;
      part += std::string(part.empty() ? " and (" : " or ") + field + " = " + std::to_string(i);
    }
    if (!part.empty()) s += part + ")";
    return !part.empty();
  };
  // The results of these two calls are ignored on purpose of the rule: a group of types without a
  // tick does not restrict the report.
  group(QM_REPORT_FIELD(QMBCTL, BATCHTYPE), c.batch_types, 3);
  group(QM_REPORT_FIELD(QMBCTL, ENTRYTYPE), c.entry_types, 9);
  // The boxes cover codes 0 to 4, so a batch with status 5, kPostingBatch, is not selected once
  // any status is ticked.
  if (!group(QM_REPORT_FIELD(QMBCTL, STATUS), c.statuses, 5)) {
    // No status ticked: the deleted and posted batches only.
    const std::string f = QM_REPORT_FIELD(QMBCTL, STATUS);
    // Ruling out 0, 1, 4 and 5 leaves kDeletedBatch (2) and kPostedBatch (3) of the known codes.
    s += " and (" + f + " <> 0 AND " + f + " <> 1 AND " + f + " <> 4 AND " + f + " <> 5 " + ")";
  }
  return s;
}

BatchStatusScreen::BatchStatusScreen(const framework::ScreenRow& row, ui::Desktop& desktop,
                                     const host::services::LanguageLibraries& libraries)
    : ReportScreen(row, desktop, libraries) {
  // The report must be declared before it can be printed, and Build must have made the controls
  // before Initialize runs over the screen.
  Declare();
  Build();
  Initialize();
}

void BatchStatusScreen::Build() {
  ui::Form& f = control();
  set_design_size(static_cast<float>(kStWidth + 2 * kStLeft), static_cast<float>(kStHeight));
  f.Move(0, 0, kStWidth + 2 * kStLeft, kStHeight);
  banks_ = &f.Make<ui::DataSource>("dsQMBANK", ui::kNoIndex, nullptr);
  banks_->Set(ui::props::kViewID, std::string(QMBANK::kRotoId));
  batches_ = &f.Make<ui::DataSource>("dsQMBCTL", ui::kNoIndex, nullptr);
  batches_->Set(ui::props::kViewID, std::string(QMBCTL::kRotoId));

  AddRangeFrame(reports::kRangeFrame, kBankRange, kStLeft, kStLeft, kStWidth / 2 - 60, kRangesHeight, 2000,
                [this](int i, ui::Event& e) {
                  RangeFinder(e, static_cast<ui::FieldEditControl&>(control().Item(kBankRange, i)),
                              *banks_, QMBANK::kRotoId, QM_FIELD(QMBANK, BANKCODE), {});
                });
  AddRangeFrame("frameBatches", kBatchRange, kStLeft + kStWidth / 2 + 60, kStLeft, kStWidth / 2 - 60,
                kRangesHeight, 1500, [this](int i, ui::Event& e) {
                  // Not while a posting run is under way: the waiting form
                  // first, and a closed waiting form cancels the finder.
                  if (!framework::PassPostingLock(services(), &control(), wait_pause)) {
                    // Argument 1 is the event's cancel flag; the size is checked first because the
                    // event may carry fewer arguments.
                    if (e.args.size() > 1) e.args[1] = ui::Value(true);
                    return;
                  }
                  RangeFinder(e, static_cast<ui::FieldEditControl&>(control().Item(kBatchRange, i)),
                              *batches_, QMBCTL::kRotoId, QM_FIELD(QMBCTL, BATCHID), {});
                });
  // Makes one frame with its column of boxes, all ticked at first. Nine rows are the most that
  // fit: the ninth starts 2860 below the frame's top and ends at 3160 of 3300.
  const auto boxes = [&](const char* frame, const char* name, int count, double left) {
    ui::Control& fr = f.Add(ui::ControlKind::kFrame, frame);
    fr.Move(left, kGroupsTop, kGroupWidth, kGroupHeight);
    for (int i = 0; i < count; ++i) {
      ui::Control& c = f.Add(ui::ControlKind::kCheckBox, name, i, &fr);
      c.Move(left + 120, kGroupsTop + 300 + 320.0 * i, kGroupWidth - 240, kStRow);
      c.Set(ui::props::kValue, 1);
    }
  };
  boxes("frameBatchType", kBatchTypes, 3, kStLeft);
  boxes("frameEntryType", kEntryTypes, 9, kStLeft + kGroupWidth + 140);
  boxes("frameStatus", kStatuses, 5, kStLeft + 2 * (kGroupWidth + 140));
  // Entry types 4 to 8 are hidden but keep the value 1. Choices still reports them as ticked, so
  // their batches stay in the selection even when the user clears the four visible boxes.
  for (int i = 4; i < 9; ++i) f.Item(kEntryTypes, i).Set(ui::props::kVisible, false);
  // Hidden only until ScreenStartUp decides whether this batch type applies.
  f.Item(kBatchTypes, 2).Set(ui::props::kVisible, false);
  print_button().Move(kStLeft, kStButtonTop, kStButtonWidth, 360);
  close_button().Move(kStLeft + kStWidth - kStButtonWidth, kStButtonTop, kStButtonWidth, 360);
  for (int i = 0; i < 2; ++i)
    f.Item(kBankRange, i).On(ui::events::kError, [this](ui::Event&) { messages().ShowErrors(); });
}

void BatchStatusScreen::InitControlStates() {
  ReportScreen::InitControlStates();
  // Hidden after the base class has set its own states, so that these settings are the last word.
  for (const char* item : {"mnuFile_Import", "mnuFile_Export", "mnuFile_s3", "popmnuFile_Import",
                           "popmnuFile_Export", "popmnuFile_s3"}) {
    SetShown(item, false);
  }
}

void BatchStatusScreen::LocalizeUIControls() {
  ReportScreen::LocalizeUIControls();
  const auto s = screen_resources();
  if (s == nullptr) return;
  ui::Form& f = control();
  f.Item(reports::kRangeFrame).Set(ui::props::kCaption, s->GetResString(1220));
  f.Item("frameBatchType").Set(ui::props::kCaption, s->GetResString(1221));
  f.Item("frameEntryType").Set(ui::props::kCaption, s->GetResString(1222));
  f.Item("frameStatus").Set(ui::props::kCaption, s->GetResString(1223));
  for (const char* range : {kBankRange, kBatchRange}) {
    f.Item(range, 0).Set(ui::props::kCaption, s->GetResString(1200));
    f.Item(range, 1).Set(ui::props::kCaption, s->GetResString(1201));
  }
  // These captions come from the screen resources, while the printed entry type names come from
  // message list 1013. A changed name has to be changed in both.
  for (int i = 0; i < 9; ++i) f.Item(kEntryTypes, i).Set(ui::props::kCaption, s->GetResString(EntryCaption(i)));
  const std::vector<std::string> types = List(1012), statuses = List(1014);
  // Both bounds are needed: a list shorter than the group leaves the remaining boxes with the
  // caption they had.
  for (int i = 0; i < 3 && i < static_cast<int>(types.size()); ++i)
    f.Item(kBatchTypes, i).Set(ui::props::kCaption, types[i]);
  for (int i = 0; i < 5 && i < static_cast<int>(statuses.size()); ++i)
    f.Item(kStatuses, i).Set(ui::props::kCaption, statuses[i]);
}

void BatchStatusScreen::ClearScreenCaptions() {
  ReportScreen::ClearScreenCaptions();
  for (const char* c : {reports::kRangeFrame, "frameBatchType", "frameEntryType", "frameStatus"})
    control().Item(c).Set(ui::props::kCaption, std::string());
}

void BatchStatusScreen::InitLayoutTable() {
  AnchorControl(close_button(), 15);
  AnchorControl(print_button(), 12);
  AnchorControl(control().Item(reports::kRangeFrame), 2);
  AnchorControl(control().Item("frameStatus"), 2);
  set_layout_ready(true);
}

// Splits one comma-separated message into its items. The position of an item is its code, matching
// the box index, so the items must not be reordered.
std::vector<std::string> BatchStatusScreen::List(std::int32_t number) const {
  const auto m = message_resources();
  std::vector<std::string> items;
  framework::SplitText0(m != nullptr ? m->GetResString(number) : std::string(), ",", &items);
  return items;
}

std::string BatchStatusScreen::Box(const char* name, int index) const {
  return host::core::Trimmed(control().Item(name, index).Get(ui::props::kText).Text());
}

void BatchStatusScreen::ScreenStartUp() {
  const bool eft = main().applications().yp;
  control().Item(kBatchTypes, 2).Set(ui::props::kVisible, eft);
  // Without the module the third box is cleared as well as hidden. Choices then gives false for
  // it, and neither the printed text nor the selection mentions batch type 2.
  control().Item(kBatchTypes, 2).Set(ui::props::kValue, eft ? 1 : 0);
  try {
    std::string first, last;
    // The range starts on the first and last bank of the view. When there is no bank both moves
    // fail and the fields are left empty.
    if (banks_->GoTop())
      first = host::core::Trimmed(banks_->FieldValue(QM_FIELD(QMBANK, BANKCODE)).Text());
    if (banks_->GoBottom())
      last = host::core::Trimmed(banks_->FieldValue(QM_FIELD(QMBANK, BANKCODE)).Text());
    control().Item(kBankRange, 0).Set(ui::props::kText, first);
    control().Item(kBankRange, 1).Set(ui::props::kText, last);
  } catch (const ui::UiException& e) {
    // Earlier errors are dropped so that only this one is shown. The bank fields then keep what
    // they had, and the batch range below is still filled.
    errors().Clear();
    messages().PutErrorMsg(e.what());
    messages().ShowErrors();
  }
  control().Item(kBatchRange, 0).Set(ui::props::kText, std::string("000001"));
  control().Item(kBatchRange, 1).Set(ui::props::kText, std::string("999999"));
}

// Reads hidden boxes just like visible ones, so a hidden box counts by its value alone.
StatusChoices BatchStatusScreen::Choices() const {
  StatusChoices c;
  const auto ticked = [&](const char* name, int i) {
    return control().Item(name, i).Get(ui::props::kValue).Int() != 0;
  };
  for (int i = 0; i < 3; ++i) c.batch_types[i] = ticked(kBatchTypes, i);
  for (int i = 0; i < 9; ++i) c.entry_types[i] = ticked(kEntryTypes, i);
  for (int i = 0; i < 5; ++i) c.statuses[i] = ticked(kStatuses, i);
  return c;
}

void BatchStatusScreen::DoPrint() {
  PrintReport(kReport, [this](ReportPrinter& printer) {
    SetStandardParameters(printer);
    const std::string bank_from = Box(kBankRange, 0), bank_to = Box(kBankRange, 1);
    const std::string batch_from = Box(kBatchRange, 0), batch_to = Box(kBatchRange, 1);
    // The bank range goes under RANGEFROMTO and the batch range under
    // RANGEFROMTOBANK: the report reads them so.
    std::string prefix = messages().GetMsg(21505);
    // The last argument is the suffix of the parameter name: "" fills RANGEFROMTO and "BANK" in
    // the second call fills RANGEFROMTOBANK. Each NoteParameter call must name the parameter just
    // set.
    framework::PrintModule::SetRangeParam(printer, services(), ui::Value(bank_from),
                                          ui::Value(bank_to), kBankLength, &prefix, "");
    NoteParameter("RANGEFROMTO");
    prefix = messages().GetMsg(21506);
    framework::PrintModule::SetRangeParam(printer, services(), ui::Value(batch_from),
                                          ui::Value(batch_to), kBatchLength, &prefix, "BANK");
    NoteParameter("RANGEFROMTOBANK");
    // Taken once, so the printed group texts and the selection below describe the same ticks.
    const StatusChoices c = Choices();
    std::string none = messages().GetMsg(10028);
    if (none.empty()) none = " None.";
    // So too the batch types under RANGEENTRYTYPES and the entry types under
    // RANGEBATCHTYPES.
    SetParameter(printer, "RANGEENTRYTYPES", GroupText("Entry Types: ", List(1012), c.batch_types, 3, none));
    SetParameter(printer, "RANGEBATCHTYPES", GroupText("Batch Types: ", List(1013), c.entry_types, 9, none));
    SetParameter(printer, "RANGESTATUS", GroupText("Batch Status: ", List(1014), c.statuses, 5, none));
    std::string bank_part = std::string(kReportBank) + " >= " + host::report::FormulaText(bank_from) +
                            " AND " + kReportBank + " <= " + host::report::FormulaText(bank_to);
    // Whenever bank security limits the user, only the banks he may see
    // (none when they cannot be read).
    std::string field;
    const framework::BankFilter banks =
        framework::BankSecurityFilter(services(), bank_from, bank_to, &field, "", true);
    if (!banks.used_default) {
      // Replaces the typed range condition instead of adding to it. The range still counts because
      // bank_from and bank_to were handed to the filter above.
      bank_part = framework::PrintModule::BankSelection(kReportBank, banks);
      printer.SetBankAccess(banks.banks);
    }
    printer.SetSelectionCriteria(StatusSelection(bank_part, batch_from, batch_to, c));
  });
}

std::unique_ptr<host::desktop::HostedScreen> MakeBatchStatusScreen(
    const framework::ScreenRow& row, ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries) {
  return std::make_unique<BatchStatusScreen>(row, desktop, libraries);
}

}  // namespace screens::batch_processing
