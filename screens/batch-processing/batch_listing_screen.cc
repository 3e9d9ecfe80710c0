/*
 * Prints the report "qmprbtch" for a range of batch numbers that the user types, picks with a
 * finder or receives through the launch key. The constructor makes the batch data source and the
 * two range fields, and ScreenStartUp fills those fields from the key. DoPrint reads the fields
 * back, turns them into six-digit numbers and builds the report's range text and its selection
 * from the same two values. Bank security can narrow the selection further, while the screen
 * itself offers no bank choice.
 */
#include "batch_listing_screen.h"

#include <memory>

#include "QMBCTL/layout.h"
#include "QMBTHD/layout.h"
#include "screens/framework/field_names.h"
#include "host/core/text.h"
#include "host/report/formula.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "screens/framework/screen_messages.h"
#include "screens/framework/small_forms.h"

namespace screens::batch_processing {

namespace ui = host::ui;
namespace QMBCTL = qm::batch::QMBCTL;
namespace QMBTHD = qm::batch::QMBTHD;
using framework::ReportPrinter;

namespace {

constexpr char kReport[] = "qmprbtch";
constexpr char kBatchRange[] = "fecQMPRBTCH_BATCH";
constexpr const char* kReportBatch = QM_REPORT_FIELD(QMBTHD, BATCHID);
constexpr const char* kReportBank = QM_REPORT_FIELD(QMBCTL, BANKCODE);
constexpr char kFirstBatch[] = "000001", kLastBatch[] = "999999";
constexpr std::size_t kBatchLength = 6;
// "Batch " before the range line.
constexpr std::int32_t kBatchPrefix = 21506;

}  // namespace

// Needs both semicolons: "P_000012;000012;1" gives 000012 for both bounds, while "P_000012;000012"
// is refused. The text after the second semicolon is ignored, and the bounds are not checked to be
// numbers here. On false neither output is touched.
bool BatchRangeOfKey(std::string_view key, std::string* from, std::string* to) {
  if (key.substr(0, 2) != "P_") return false;
  key.remove_prefix(2);
  const std::size_t first = key.find(';');
  if (first == std::string_view::npos) return false;
  const std::size_t second = key.find(';', first + 1);
  if (second == std::string_view::npos) return false;
  *from = std::string(key.substr(0, first));
  *to = std::string(key.substr(first + 1, second - first - 1));
  return true;
}

// Spaces are dropped before the length is checked, so " 42" becomes "000042". Empty text, more
// than six characters or any character other than a digit gives false and leaves the output alone.
// The fixed width lets callers compare two results as plain strings.
bool BatchNumber(std::string_view bound, std::string* number) {
  std::string t = host::core::Trimmed(bound);
  t.erase(0, t.find_first_not_of(' ') == std::string::npos ? t.size() : t.find_first_not_of(' '));
  if (t.empty() || t.size() > kBatchLength) return false;
  for (char c : t)
    if (c < '0' || c > '9') return false;
  *number = std::string(kBatchLength - t.size(), '0') + t;
  return true;
}

BatchListingScreen::BatchListingScreen(const framework::ScreenRow& row, ui::Desktop& desktop,
                                       const host::services::LanguageLibraries& libraries)
    : ReportScreen(row, desktop, libraries) {
  batches_ = &control().Make<ui::DataSource>("dsQMBCTL", ui::kNoIndex, nullptr);
  batches_->Set(ui::props::kViewID, std::string(QMBCTL::kRotoId));
  // The handler uses batches_ when the finder event fires, so the data source must live as long as
  // the range fields. The index i tells which of the two fields asked.
  BuildRangeScreen(kBatchRange, [this](int i, ui::Event& e) {
    // Not while a posting run is under way: the waiting form first, and a
    // closed waiting form cancels the finder.
    if (!framework::PassPostingLock(services(), &control())) {
      if (e.args.size() > 1) e.args[1] = ui::Value(true);
      return;
    }
    RangeFinder(e, static_cast<ui::FieldEditControl&>(control().Item(kBatchRange, i)), *batches_,
                QMBCTL::kRotoId, QM_FIELD(QMBCTL, BATCHID), {});
  });
  // Comes last because the data source and range fields must exist first. Called from the body of
  // this final class's constructor, virtual calls already reach the overrides below.
  Initialize();
}

void BatchListingScreen::OpenDataSources() {
  try {
    ScreenShell::OpenDataSources();
  } catch (...) {
    // A failed open closes the source again before the same exception goes on to the caller, so no
    // half-opened source stays behind.
    CloseDataSources();
    throw;
  }
}

void BatchListingScreen::CloseDataSources() { CloseSources({"dsQMBCTL"}); }

void BatchListingScreen::LocalizeUIControls() {
  ReportScreen::LocalizeUIControls();
  const auto s = screen_resources();
  // Without resources the captions stay as the base class left them.
  if (s == nullptr) return;
  control().Item(reports::kRangeFrame).Set(ui::props::kCaption, s->GetResString(1210));
  control().Item(kBatchRange, 0).Set(ui::props::kCaption, s->GetResString(1201));
  control().Item(kBatchRange, 1).Set(ui::props::kCaption, s->GetResString(1202));
}

void BatchListingScreen::InitLayoutTable() {
  AnchorControl(close_button(), 15);
  AnchorControl(print_button(), 12);
  AnchorControl(control().Item(reports::kRangeFrame), 2);
  set_layout_ready(true);
}

void BatchListingScreen::ScreenStartUp() {
  std::string key = UISession() != nullptr ? UISession()->ObjectKey() : std::string();
  // The session's key wins; the screen's own ObjectKey is used only when there is no session or
  // its key is empty.
  if (key.empty()) key = ObjectKey;
  std::string from = kFirstBatch, to = kLastBatch;
  if (!BatchRangeOfKey(key, &from, &to)) {
    from = kFirstBatch;
    to = kLastBatch;
  }
  control().Item(kBatchRange, 0).Set(ui::props::kText, from);
  control().Item(kBatchRange, 1).Set(ui::props::kText, to);
}

void BatchListingScreen::DoPrint() {
  // Also keeps a second print from starting while one is running.
  if (printer() == nullptr || Printing()) return;
  // A range of other than batch numbers is refused before anything is
  // printed.
  std::string from, to;
  // Both bounds are converted before they are compared, and zero-filling makes the string order
  // the numeric order: 9 and 10 become "000009" and "000010". Equal bounds are accepted and select
  // one batch.
  if (!BatchNumber(From(), &from) || !BatchNumber(To(), &to) || from > to) {
    messages().ShowErrorMsg("The batch range From [" + host::core::Trimmed(From()) + "] To [" +
                            host::core::Trimmed(To()) + "] is not a range of batch numbers.");
    return;
  }
  // The callback captures from and to by reference, so it must run before DoPrint returns.
  PrintReport(kReport, [&](ReportPrinter& printer) {
    SetStandardParameters(printer);
    std::string prefix = messages().GetMsg(kBatchPrefix);
    framework::PrintModule::SetRangeParam(printer, services(), ui::Value(from), ui::Value(to),
                                          static_cast<std::int16_t>(kBatchLength), &prefix, "");
    NoteParameter("RANGEFROMTO");
    // Uses the zero-filled bounds, not the typed text, so that the comparison matches the range
    // line printed above.
    std::string selection = std::string(kReportBatch) + " >= " + host::report::FormulaText(from) +
                            " AND " + kReportBatch + " <= " + host::report::FormulaText(to);
    // The banks the user may see, when bank security limits him.
    std::string field;
    // The empty string and twelve Z's stand for the full bank range, as the user cannot enter one
    // here.
    const framework::BankFilter banks =
        framework::BankSecurityFilter(services(), "", "ZZZZZZZZZZZZ", &field, "", true);
    // With used_default set no bank condition is added, and the batch range alone selects.
    if (!banks.used_default) {
      selection += " AND " + framework::PrintModule::BankSelection(kReportBank, banks);
      printer.SetBankAccess(banks.banks);
    }
    printer.SetSelectionCriteria(selection);
  });
}

std::unique_ptr<host::desktop::HostedScreen> MakeBatchListingScreen(
    const framework::ScreenRow& row, ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries) {
  return std::make_unique<BatchListingScreen>(row, desktop, libraries);
}

}  // namespace screens::batch_processing
