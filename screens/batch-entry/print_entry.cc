// The Print button: the cheque or receipt of the entry shown, printed by
// the Cheques/Receipts screen (QM2400) opened on the entry. The batch lock
// is given up while that screen records the document, and taken again
// when it returns, so no batch stays editable here without its lock.
#include <charconv>

#include "batch_entry_screen.h"
#include "batch_layouts.h"
#include "host/ui/grid.h"
#include "host/ui/names.h"

namespace screens::batch_entry {

namespace ui = host::ui;
using ui::Value;

namespace {

constexpr std::int32_t kSaveFirst = 20404, kReferenceOverwritten = 20415;

}  // namespace

std::string ChequePrintKey(const std::string& batch, const std::string& entry, double amount,
                           bool refund) {
  char text[64];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, amount);
  const std::string written = ec == std::errc() ? std::string(text, end) : std::string("0");
  return "P_" + batch + ";" + entry + ";" + written + ";" + (refund ? "1" : "0");
}

void BatchEntryScreen::PrintEntryCheque() {
  if (!user_mode() || !UIAppIsOpen()) return;
  if (UIEnabled(framework::kSaveButton)) {
    Enable("APP_Print_Button", false);
    messages().ShowInfoMsg("", kSaveFirst);
    return;
  }
  if (!HasSecurity("QM2400")) {
    messages().ShowErrorMsg("", kNoRight);
    return;
  }
  if (!gb_.PrintDeposit &&
      !host::core::TrimmedBlanksBothEnds(HeaderValue(QM_FIELD(QMBTHD, REFERENCE)).Text()).empty() &&
      messages().AskYesNo(messages().GetMsg(kReferenceOverwritten)) != ui::kAnswerYes) {
    return;
  }
  const std::string batch = BatchValue(QM_FIELD(QMBCTL, BATCHID)).Text();
  ObjectKey = ChequePrintKey(batch, HeaderValue(QM_FIELD(QMBTHD, ENTRYNO)).Text(),
                             HeaderValue(QM_FIELD(QMBTHD, TOTAMOUNT)).Number(), Refund());
  // The cheque run changes the batch and the entry: the lock goes first.
  lines_grid().Set(ui::props::kEnabled, false);
  const bool held = locked_batch() == batch;
  if (held) UnlockBatch(batch);
  try {
    std::string handle, code_base, target;
    main().LaunchUI("QM2400", ObjectKey, control().window(), &handle, &code_base, &target);
  } catch (...) {
    errors().Clear();
  }
  lines_grid().Set(ui::props::kEnabled, true);
  // The batch as the run left it, with its lock again; another user who
  // took it meanwhile leaves it read-only.
  RestoreBatch(batch, held);
  try {
    ds("dsQMBTHD").Browse(EntriesFilter(batch), true);
  } catch (...) {
    errors().Clear();
  }
  RefreshBatchField(QM_FIELD(QMBCTL, STATUS));
  NewEntry();
  Enable("APP_Print_Button", false);
}

}  // namespace screens::batch_entry
