// The Batch List's actions on its current batch: open it in Batch Entry,
// create, delete, post (directly or through Post Batches), print it, print
// its posting journal or errors, and re-create a posted EFT batch's payment
// file. Every launch first checks the user's right to the target.
#include "batch_list_screen.h"

#include "QMBCTL/layout.h"
#include "QMOPTIO/layout.h"
#include "QMPOST/layout.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "host/db/filter.h"
#include "host/ui/names.h"
#include "screens/framework/screen_sources.h"

namespace screens::batch_processing {

namespace ui = host::ui;
namespace QMBCTL = qm::batch::QMBCTL;
namespace QMOPTIO = qm::setup::QMOPTIO;
namespace QMPOST = qm::posting::QMPOST;
using ui::Value;

namespace {

// Numbers of the messages shown here. The kConfirm numbers and kNotReady are turned into yes/no
// questions through GetMsg, and the others are put as errors for ShowErrors to show.
constexpr std::int32_t kLockedElsewhere = 21300, kWasDeleted = 21301,
                       kWasPosted = 21302, kBeingPosted = 21303, kPartlyPosted = 21305,
                       kBeingPostedOpen = 21306, kConfirmDelete = 21328, kConfirmNew = 21331,
                       kNotReady = 21341, kNoEntries = 21342, kConfirmEft = 21345, kCleared = 21346;
constexpr std::int32_t kNoPostingErrors = 2024;
// Stands in as the return code when marking a batch Ready To Post throws but the view reports 0.
// PostBatch just tests it for being nonzero.
constexpr std::int32_t kUpdateRefused = 1140;
constexpr std::int16_t kPostType = 0, kEftType = 3;
// As a current batch number this means there is nothing to open, and GenerateBatch puts it to ask
// for a new number.
constexpr char kNoBatch[] = "000000";
constexpr char kEftQuestion[] =
    "Do you want to update the batch with the latest EFT Miscellaneous Code details?";
// The generators' answers to a batch asked for while they write one.
constexpr std::pair<std::int32_t, std::int32_t> kGeneratorBusy[] = {
    {9005, 21353}, {9006, 21355}, {9007, 21354}};

bool Blank(const std::string& text) { return host::core::Trimmed(text).empty(); }

}  // namespace

// ---- Open

std::int32_t BatchListScreen::LookUpStatus() {
  // Reads the status as stored now through a second source on the same view, so the record the
  // list stands on does not move. Returns -1 when the batch is not found or the lookup fails.
  ui::DataSource& search = ds("dsQMBCTLSearch");
  try {
    search.FilterSelect(framework::TextCondition(QM_FIELD(QMBCTL, BATCHID), "=",
                                                 Batch(QM_FIELD(QMBCTL, BATCHID)).Text()),
                        true, 0, 1);
    if (!search.FilterFetch(false)) return -1;
    return search.FieldValue(QM_FIELD(QMBCTL, STATUS)).Int();
  } catch (const ui::UiException&) {
    errors().Clear();
    return -1;
  }
}

// Tells whether a batch still has entry headers; one fetched row is enough. A failed lookup counts
// as no entries, but if just the closing of the source fails, the answer already found stands.
bool BatchListScreen::HasEntries(const std::string& batch) {
  ui::DataSource& headers = ds("dsQMBTHD");
  bool found = false;
  try {
    // OpenDataSources leaves this source closed, so it is opened here and deactivated again after
    // the fetch.
    if (!headers.active()) framework::OpenSource(*this, headers, "QM1100");
    headers.FilterSelect(
        framework::TextCondition(QM_FIELD(qm::batch::QMBTHD, BATCHID), "=", batch), true, 0, 1);
    found = headers.FilterFetch(false);
    headers.Set(ui::props::kActive, false);
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  return found;
}

// The result tells the caller whether to reload the list, not whether Batch Entry opened. It is
// also true for a blank batch, a status the switch does not list and a launch that threw. It is
// false when the right is missing or the status refuses opening, both of which show a message and
// change nothing.
bool BatchListScreen::OpenBatch() {
  const std::string batch = host::core::Trimmed(Batch(QM_FIELD(QMBCTL, BATCHID)).Text());
  if (batch.empty() || batch == kNoBatch) return true;
  const std::int32_t status = LookUpStatus();
  const auto open = [&] {
    if (!RightTo("QM1200")) {
      messages().ShowErrorMsg("", kNoRightMessage);
      return false;
    }
    try {
      // For batch 000123 the key is "P_QMBCTL_NEW000123" while NewBatch has new_batch_ set, and
      // "P_QMBCTL000123" otherwise.
      Launch("QM1200", (new_batch_ ? "P_QMBCTL_NEW" : "P_QMBCTL") + batch);
      batches().Read();
    } catch (const std::exception& e) {
      errors().Clear();
      messages().ShowErrorMsg(e.what());
    }
    return true;
  };
  switch (status) {
    case kOpenBatch:
    case kPrintedBatch:
    case kPartlyPostedBatch:
      return open();
    case kDeletedBatch:
      messages().PutErrorMsg("", kWasDeleted);
      messages().ShowErrors();
      return false;
    case kPostedBatch:
      // A posted batch opens just while it has entry headers; once they are gone the user gets
      // kCleared with the batch number.
      if (HasEntries(batch)) return open();
      messages().PutErrorMsg("", kCleared, Value(batch));
      messages().ShowErrors();
      return false;
    case kPostingBatch:
      messages().PutErrorMsg("", kBeingPostedOpen);
      messages().ShowErrors();
      return false;
    default:
      return true;
  }
}

// ---- New

bool BatchListScreen::GenerateBatch() {
  // Asks the view for a new batch and returns true when it is stored and current. The New button
  // goes off before DoEvents handles waiting clicks, so a second click cannot start another batch,
  // and each way out turns it on again.
  ui::DataSource& b = batches();
  Enable("APP_New_Button", false);
  desktop().DoEvents();
  std::int32_t code = -1;
  try {
    // The batch view numbers a batch asked for as "000000" and stores it.
    b.Put(QM_FIELD(QMBCTL, BATCHID), Value(std::string(kNoBatch)), false);
    b.RecordGenerate(false);
    code = b.LastReturnCode();
  } catch (const ui::UiException&) {
    // A throw that left the code at 0 becomes -1, or it would pass for success below.
    code = b.LastReturnCode() != 0 ? b.LastReturnCode() : -1;
    errors().Clear();
  }
  if (code == 0) {
    Enable("APP_New_Button", true);
    return true;
  }
  // Code 9005, for example, asks message 21353 with Retry and Cancel. Retry runs the whole method
  // again, and Cancel drops the unfinished record. A code not in the table skips the question and
  // goes straight to ShowErrors.
  for (const auto& [busy, message] : kGeneratorBusy) {
    if (code != busy) continue;
    // The view's own errors are dropped first, so the question replaces them.
    messages().ClearErrors();
    if (messages().AskRetryCancel(messages().GetMsg(message)) == ui::kAnswerRetry)
      return GenerateBatch();
    try {
      b.Cancel();
    } catch (const ui::UiException&) {
      errors().Clear();
    }
    break;
  }
  Enable("APP_New_Button", true);
  messages().ShowErrors();
  return false;
}

void BatchListScreen::NewBatch() {
  // The right is checked before anything is generated, so no batch is stored that the user could
  // not open.
  if (!RightTo("QM1200")) {
    messages().ShowErrorMsg("", kNoRightMessage);
    return;
  }
  messages().ClearErrors();
  // Stays false if the option cannot be read, and the batch is then created without a question.
  bool ask = false;
  try {
    ask = ds("dsQMOPTIO").FieldValue(QM_FIELD(QMOPTIO, CFBTCHCRTE)).Bool();
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  if (ask && messages().AskYesNo(messages().GetMsg(kConfirmNew)) != ui::kAnswerYes) return;
  if (!GenerateBatch()) return;
  // Set around OpenBatch alone, so that a later opening of a listed batch gets the ordinary key.
  new_batch_ = true;
  if (OpenBatch()) ReloadKeeping();
  new_batch_ = false;
}

// ---- Delete

bool BatchListScreen::Unlock(const std::string& batch) {
  // Releases the lock DeleteBatch took. It works through a source of its own, so the list's record
  // is neither moved nor changed.
  ui::DataSource& mu = ds("dsQMBCTL_MU");
  try {
    mu.Put(QM_FIELD(QMBCTL, BATCHID), Value(batch), false);
    mu.Read();
    mu.Put(QM_FIELD(QMBCTL, PROCESSCMD), Value(3), false);
    mu.Process();
    return mu.LastReturnCode() == 0;
  } catch (const ui::UiException&) {
    errors().Clear();
    return false;
  }
}

// The steps are lock, read again, check the status, ask, delete, unlock, reload. The lock comes
// before the read so that the status checked is still true when the delete runs.
void BatchListScreen::DeleteBatch() {
  ui::DataSource& b = batches();
  const std::string batch = b.FieldValue(QM_FIELD(QMBCTL, BATCHID)).Text();
  if (Blank(batch)) return;
  desktop().mouse_pointer = ui::kPointerHourglass;
  bool locked = false;
  try {
    // PROCESSCMD 2 takes the lock, 1 deletes, and 3 in Unlock releases.
    b.Put(QM_FIELD(QMBCTL, PROCESSCMD), Value(2), false);
    b.Process();
    locked = b.LastReturnCode() == 0;
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  bool reload = false;
  if (!locked) {
    messages().ClearErrors();
    messages().PutErrorMsg("", kLockedElsewhere);
  } else {
    bool read = false;
    try {
      read = b.Read();
    } catch (const ui::UiException&) {
      errors().Clear();
    }
    // A failed read gives -1, which matches none of the cases: nothing is deleted and the lock is
    // still released.
    const std::int32_t status = read ? b.FieldValue(QM_FIELD(QMBCTL, STATUS)).Int() : -1;
    switch (status) {
      case kOpenBatch:
      case kPrintedBatch: {
        // The pointer is normal while the question waits. A No leaves the switch and goes on to
        // Unlock.
        desktop().mouse_pointer = ui::kPointerDefault;
        if (messages().AskYesNo(messages().GetMsg(kConfirmDelete, Value(batch))) != ui::kAnswerYes)
          break;
        desktop().mouse_pointer = ui::kPointerHourglass;
        const std::int32_t order = b.Get(ui::props::kOrder).Int();
        try {
          b.Put(QM_FIELD(QMBCTL, PROCESSCMD), Value(1), false);
          b.Process();
          // Put back to 0 so that the delete command does not stay in the record.
          b.Put(QM_FIELD(QMBCTL, PROCESSCMD), Value(0), false);
        } catch (const ui::UiException&) {
          errors().Clear();
        }
        // With the check box on, the order in use is kept; otherwise it becomes 2, the key
        // BatchListFilter gives for active batches of any bank.
        b.Set(ui::props::kOrder, Checked("chkShowFilter") ? order : 2);
        reload = true;
        break;
      }
      case kDeletedBatch:
        messages().PutErrorMsg("", kWasDeleted);
        break;
      case kPostedBatch:
        messages().PutErrorMsg("", kWasPosted);
        break;
      case kPostingBatch:
        messages().PutErrorMsg("", kBeingPosted);
        break;
      case kPartlyPostedBatch:
        messages().PutErrorMsg("", kPartlyPosted);
        break;
      default:
        break;
    }
  }
  // The lock goes back on every path, the refused one included (an
  // attempt that took nothing releases nothing).
  if (locked) Unlock(batch);
  desktop().mouse_pointer = ui::kPointerDefault;
  messages().ShowErrors();
  // A batch deleted leaves the list whatever the view said about it.
  if (reload) LoadList();
}

// ---- Post

bool BatchListScreen::RunPosting(std::int16_t post_type, std::int16_t reconcile) {
  // Posts the current batch, or redoes its EFT file, according to post_type. The from and to
  // fields get the same bank and number, so the range holds this one batch. The source is opened
  // when needed and deactivated after the run, failed or not.
  ui::DataSource& post = ds("dsQMPOST");
  std::int32_t code = -1;
  try {
    if (!post.active()) framework::OpenSource(*this, post, "QM1100");
    const Value bank = Batch(QM_FIELD(QMBCTL, BANKCODE)), number = Batch(QM_FIELD(QMBCTL, BATCHID));
    post.Put(QM_FIELD(QMPOST, BANKCODEFR), bank, false);
    post.Put(QM_FIELD(QMPOST, BANKCODETO), bank, false);
    post.Put(QM_FIELD(QMPOST, BATCHIDFR), number, false);
    post.Put(QM_FIELD(QMPOST, BATCHIDTO), number, false);
    // PostBatch passes the saved option here, 0, 1 or 2, while RecreateEft passes the user's
    // answer as 1 or 0.
    post.Put(QM_FIELD(QMPOST, SWRECON), Value(reconcile), false);
    post.Put(QM_FIELD(QMPOST, POSTTYPE), Value(post_type), false);
    post.Process();
    code = post.LastReturnCode();
  } catch (const ui::UiException&) {
    code = post.LastReturnCode() != 0 ? post.LastReturnCode() : -1;
    errors().Clear();
  }
  messages().ShowErrors();
  try {
    post.Set(ui::props::kActive, false);
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  return code == 0;
}

void BatchListScreen::PostBatch() {
  ui::DataSource& b = batches();
  try {
    // If the batch is not found in the list's order, it is read again under order 0, the key of
    // the unfiltered list, and the former order is then set back.
    if (!b.Read()) {
      const std::int32_t order = b.Get(ui::props::kOrder).Int();
      b.Set(ui::props::kOrder, 0);
      b.Read();
      b.Set(ui::props::kOrder, order);
    }
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  const std::int32_t status = Batch(QM_FIELD(QMBCTL, STATUS)).Int();
  // The fresh read can show that the batch was posted since the list was loaded. The button goes
  // off and nothing is posted.
  if (status == kPostedBatch || status == kPostingBatch) {
    Enable("APP_Post_Button", false);
    return;
  }
  const std::string batch = Batch(QM_FIELD(QMBCTL, BATCHID)).Text();
  if (Blank(batch)) return;
  // The right to Post Batches is asked before the batch is marked: a batch
  // left Ready To Post that nobody may post helps no one.
  if (show_post_form_ && !RightTo("QM1500")) {
    messages().ShowErrorMsg("", kNoRightMessage);
    return;
  }
  // Posting needs the Ready To Post mark. A No leaves the batch unmarked and unposted; a Yes
  // stores the mark before posting goes on.
  if (Batch(QM_FIELD(QMBCTL, SWTOPOST)).Int() == 0) {
    if (messages().AskYesNo(messages().GetMsg(kNotReady, Value(batch))) != ui::kAnswerYes) return;
    std::int32_t code = 0;
    try {
      b.Put(QM_FIELD(QMBCTL, SWTOPOST), Value(1), false);
      b.Update();
      code = b.LastReturnCode();
    } catch (const ui::UiException&) {
      code = b.LastReturnCode() != 0 ? b.LastReturnCode() : kUpdateRefused;
      errors().Clear();
    }
    if (code != 0) {
      // The refused mark is dropped by reading the stored record again and redrawing the row from
      // it, and the posting is given up.
      try {
        b.Read();
      } catch (const ui::UiException&) {
        errors().Clear();
      }
      list_->ReadRow(list_->current_row());
      return;
    }
  }
  if (show_post_form_) {
    // Batch 000123 of bank CCB gives the key "P_000123;CCB;1". The last argument keeps this key
    // out of ObjectKey.
    Launch(
        "QM1500",
        "P_" + batch + ";" + host::core::Trimmed(Batch(QM_FIELD(QMBCTL, BANKCODE)).Text()) + ";1",
        false);
  } else {
    desktop().mouse_pointer = ui::kPointerHourglass;
    RunPosting(kPostType, reconcile_option_);
    desktop().mouse_pointer = ui::kPointerDefault;
  }
  ReloadKeeping();
}

// ---- Printing

void BatchListScreen::PrintBatch() {
  if (!RightTo("QM2200")) {
    messages().ShowErrorMsg("", kNoRightMessage);
    return;
  }
  Launch("QM2200", BatchRangeKey(Batch(QM_FIELD(QMBCTL, BATCHID)).Text()));
  ReloadKeeping();
}

void BatchListScreen::PrintJournal(bool errors_wanted) {
  // The error count decides before the right does: a batch without errors gets the notice and no
  // launch.
  if (errors_wanted && Batch(QM_FIELD(QMBCTL, CNTERROR)).Int() == 0) {
    messages().ShowErrorMsg(Text(kNoPostingErrors, "There are no posting errors for this batch."));
    return;
  }
  if (!RightTo("QM5100")) {
    messages().ShowErrorMsg("", kNoRightMessage);
    return;
  }
  // The journal is chosen by the batch's posting sequence, not by its number.
  Launch("QM5100", PostingJournalKey(Batch(QM_FIELD(QMBCTL, POSTSEQ)).Int(), errors_wanted));
}

// ---- EFT file

void BatchListScreen::RecreateEft() {
  const std::string batch = Batch(QM_FIELD(QMBCTL, BATCHID)).Text();
  desktop().mouse_pointer = ui::kPointerHourglass;
  // This tests the text in the batch field on the screen, not the record's number.
  if (Blank(control().Item("fecQMBCTL_BATCH").Get(ui::props::kText).Text())) {
    messages().PutErrorMsg("", kNoEntries, Value(batch));
    desktop().mouse_pointer = ui::kPointerDefault;
    return;
  }
  if (Batch(QM_FIELD(QMBCTL, CNTENTRY)).Int() > 0) {
    desktop().mouse_pointer = ui::kPointerDefault;
    if (messages().AskYesNo(messages().GetMsg(kConfirmEft, Value(batch))) != ui::kAnswerYes) return;
    // For this run only: a later direct post keeps the list's option.
    const std::int16_t reconcile =
        messages().AskYesNo(kEftQuestion) == ui::kAnswerYes ? 1 : 0;
    // The status is looked up again after the questions, since it may have changed while they
    // waited. Unless the batch is posted, nothing runs and the list is just reloaded.
    if (LookUpStatus() == kPostedBatch) {
      desktop().mouse_pointer = ui::kPointerHourglass;
      RunPosting(kEftType, reconcile);
    }
  }
  desktop().mouse_pointer = ui::kPointerDefault;
  ReloadKeeping();
}

}  // namespace screens::batch_processing
