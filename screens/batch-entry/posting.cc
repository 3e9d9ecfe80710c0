// Posting the batch shown (the Post button: through the Post Batches screen
// or the posting view directly) and the drill-down from an entry of a
// posted or retrieved batch to where it went.
#include "QMPOST/layout.h"
#include "batch_entry_screen.h"
#include "batch_layouts.h"
#include "host/core/text.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "screens/framework/text_routines.h"

namespace screens::batch_entry {

namespace QMPOST = qm::posting::QMPOST;

namespace ui = host::ui;
using ui::Value;

namespace {

// Asked as a yes/no question, with the batch number filled in, when Post is pressed on a batch not
// yet marked ready.
constexpr std::int32_t kNotReady = 21341;
// With kPostedBatch this status blocks the Post button and keeps "Ready to Post" out of the status
// line.
constexpr std::int32_t kPostingInProgress = 5;
// The batch statuses' names (message library), the status line's caption
// and "Ready to Post" (screen library).
constexpr std::int32_t kBatchStatusNames = 1014, kStatusCaption = 1640, kReadyCaption = 1641;
// Return code of the batch update that stops PostBatch after the errors are shown; other codes let
// it go on.
constexpr std::int32_t kUpdateRefused = 1140;
constexpr std::size_t kDepositReferenceLength = 12;

}  // namespace

// Batch "000012" of bank "CCB" gives "P_000012;CCB;1".
std::string PostBatchKey(const std::string& batch, const std::string& bank) {
  return "P_" + batch + ";" + bank + ";1";
}

// One NAME=value pair to a line, parted by CR LF, with no line end after the last.
std::string ArApDrillKey(const std::string& batch, const std::string& entry) {
  return "BATCH=" + batch + "\r\nENTRY=" + entry + "\r\nMODE=1";
}

// The credit total matters for AR alone; a ledger other than "AR", even an empty one, goes to
// AP3100.
std::string DrillProgram(const std::string& ledger, bool credit_total) {
  if (ledger == "AR") return credit_total ? "AR5020" : "AR3100";
  return "AP3100";
}

// The entry's own reference stands unless the batch has a deposit slip; then the reference is
// built from the deposit prefix and number.
std::string BatchDetailKey(const DetailKeyFacts& f) {
  std::string reference = f.reference;
  if (f.deposit_slip) {
    if (!f.single_reference) {
      // The first two characters of the number are dropped: prefix "DS" and number "000123" give
      // "DS0123". A number of two characters or fewer leaves the prefix alone.
      reference = f.prefix + (f.number.size() > 2 ? f.number.substr(2) : std::string());
    } else if (f.prefix.size() + f.number.size() <= kDepositReferenceLength) {
      // Zeros between prefix and number fill it up to 12: "DEP" and "457" take 12 - 3 - 3 = 6
      // zeros, "DEP000000457". The size test above keeps this unsigned subtraction from wrapping
      // round.
      reference = f.prefix +
                  std::string(kDepositReferenceLength - f.prefix.size() - f.number.size(), '0') +
                  f.number;
    } else {
      // Prefix and number longer than 12 together leave the reference empty, so the key ends in an
      // underscore.
      reference.clear();
    }
  }
  return "P_QMBTCH_" + f.bank + "_" + f.batch + "_" + f.entry + "_" + reference;
}

// Reads the status again at the click, since a posted batch or one being posted must not go into
// PostBatch a second time.
void BatchEntryScreen::PostButton() {
  if (!user_mode() || !UIAppIsOpen()) return;
  const std::int32_t status = BatchValue(QM_FIELD(QMBCTL, STATUS)).Int();
  if (status == kPostedBatch || status == kPostingInProgress) {
    Enable("APP_Post_Button", false);
    desktop().DoEvents();
    return;
  }
  control().Set(ui::props::kMousePointer, ui::kPointerHourglass);
  PostBatch();
  control().Set(ui::props::kMousePointer, ui::kPointerDefault);
}

// Marks the batch ready if the user agrees, posts it through the form or the view, then reads it
// back. The status read back, not the outcome of the posting call, decides whether the screen
// turns to view only.
void BatchEntryScreen::PostBatch() {
  ui::DataSource& batch = ds("dsQMBCTL");
  const std::string number = BatchValue(QM_FIELD(QMBCTL, BATCHID)).Text();
  try {
    if (BatchValue(QM_FIELD(QMBCTL, SWTOPOST)).Int() == 0) {
      messages().MsgText = messages().GetMsg(kNotReady, Value(number));
      if (messages().AskYesNo(messages().MsgText, messages().MsgTitle) != ui::kAnswerYes) return;
      // Loading is up just for the update; the outer catch lowers it as well, in case Put or Set
      // throws before the line that does so here.
      gb_.Loading = true;
      batch.Put(QM_FIELD(QMBCTL, SWTOPOST), Value(1), false);
      batch.Set(ui::props::kOrder, 0);
      try {
        batch.Update();
      } catch (...) {
        // The exception ends here; the data source's return code, tested below, decides whether
        // posting goes on.
        errors().Clear();
      }
      gb_.Loading = false;
      RefreshBatchField(QM_FIELD(QMBCTL, SWTOPOST));
      if (batch.LastReturnCode() == kUpdateRefused) {
        messages().ShowErrors();
        return;
      }
    }
    if (gb_.ShowPostForm) {
      if (!CheckProgramRight("QM1500")) return;
      std::string handle, code_base, target;
      main().LaunchUI("QM1500", PostBatchKey(number, BatchValue(QM_FIELD(QMBCTL, BANKCODE)).Text()),
                      control().window(), &handle, &code_base, &target);
    } else {
      // The result is not used: the STATUS read back below tells whether the batch was posted.
      RunPostView(0);
    }
  } catch (...) {
    gb_.Loading = false;
    errors().Clear();
  }
  // From here on errors are passed over.
  if (messages().ShowErrors() > 0) return;
  // Posting changed the batch through another screen or view, so the record held here is out of
  // date until it is read again.
  gb_.Loading = true;
  try {
    batch.Read();
  } catch (...) {
    errors().Clear();
  }
  gb_.Loading = false;
  RefreshBatchField(QM_FIELD(QMBCTL, STATUS));
  RefreshBatchField(QM_FIELD(QMBCTL, SWTOPOST));
  // A batch left unposted, for instance because the form was closed, keeps the screen as it was.
  if (BatchValue(QM_FIELD(QMBCTL, STATUS)).Int() != kPostedBatch) return;
  gb_.EntryMode = kNoEntryInEdit;
  Enable("APP_Post_Button", false);
  gb_.BatchViewOnly = true;
  SetNewEntryButton(false);
  // Stays up while the entry and its buttons are switched off, and has to be lowered again once
  // the drill-down is set.
  gb_.PostRefreshing = true;
  SetEntryEditable(false);
  DisableEditButtons();
  if (gb_.MulticurrencyBank && main().company().multicurrency) {
    for (const char* c : {"fecQMBTHD_BT2GLRATE", "fecQMBTHD_BT2GLRATE_EX", "fecQMBTHD_BK2GLRATE",
                          "fecQMBTHD_BK2GLRATE_EX"}) {
      Enable(c, false);
    }
  }
  // The drill-down is offered when the batch has no entries in error counted in CNTERROR.
  SetShown("fecTransDrillDown", BatchValue(QM_FIELD(QMBCTL, CNTERROR)).Int() == 0);
  gb_.PostRefreshing = false;
  // The bank and Import/Export follow the posted batch.
  SetBatchCommands(true);
}

// Posts the one batch shown and returns true on return code 0. The code starts at -1, so a failure
// before Process() counts as not posted.
bool BatchEntryScreen::RunPostView(std::int16_t post_type) {
  ui::DataSource& post = ds("dsQMPOST");
  std::int32_t code = -1;
  try {
    // The program name and session are set before the view is activated. It is closed again at the
    // end, so the next run normally opens it anew.
    if (!post.active()) {
      post.Set(ui::props::kProgramName, std::string("QM1200"));
      post.SetSession(&UISession()->session(), company_link()->handle());
      post.Set(ui::props::kActive, true);
    }
    const Value bank = BatchValue(QM_FIELD(QMBCTL, BANKCODE)),
                number = BatchValue(QM_FIELD(QMBCTL, BATCHID));
    // From and to get the same value, which narrows both ranges to this bank and this batch.
    post.Put(QM_FIELD(QMPOST, BANKCODEFR), bank, false);
    post.Put(QM_FIELD(QMPOST, BANKCODETO), bank, false);
    post.Put(QM_FIELD(QMPOST, BATCHIDFR), number, false);
    post.Put(QM_FIELD(QMPOST, BATCHIDTO), number, false);
    post.Put(QM_FIELD(QMPOST, SWRECON), Value(PostReconcileMode), false);
    post.Put(QM_FIELD(QMPOST, POSTTYPE), Value(post_type), false);
    post.Process();
    code = post.LastReturnCode();
  } catch (...) {
    // A throw that left return code 0 must not pass for success, so -1 takes its place.
    code = post.LastReturnCode() != 0 ? post.LastReturnCode() : -1;
    errors().Clear();
  }
  messages().ShowErrors();
  try {
    post.Set(ui::props::kActive, false);
  } catch (...) {
    errors().Clear();
  }
  return code == 0;
}

// Shows the refusal itself, so a caller just returns on false.
bool BatchEntryScreen::CheckProgramRight(const std::string& program) {
  if (HasSecurity(program)) return true;
  messages().ShowErrorMsg("", kNoRight);
  return false;
}

void BatchEntryScreen::TransDrillDown() {
  try {
    std::string program, key;
    const std::string ledger =
        host::core::TrimmedBlanksBothEnds(BatchValue(QM_FIELD(QMBCTL, SRCELEDGER)).Text());
    // A retrieved batch of another ledger opens in that ledger's program; the rest, a retrieved
    // one with ledger "QM" included, open in QM6600.
    if (BatchValue(QM_FIELD(QMBCTL, ENTRYTYPE)).Int() == kRetrievedBatch && ledger != "QM") {
      key = ArApDrillKey(host::core::TrimmedBlanksBothEnds(HeaderValue(QM_FIELD(QMBTHD, ARAPBATCH)).Text()),
                         host::core::TrimmedBlanksBothEnds(HeaderValue(QM_FIELD(QMBTHD, ARAPENTRY)).Text()));
      program = DrillProgram(ledger, BatchValue(QM_FIELD(QMBCTL, TOTCREDIT)).Number() != 0);
    } else {
      DetailKeyFacts f;
      f.bank = host::core::TrimmedBlanksBothEnds(BatchValue(QM_FIELD(QMBCTL, BANKCODE)).Text());
      // Batch and entry number go into the key as they stand, while the bank, reference and
      // deposit parts are trimmed of blanks.
      f.batch = BatchValue(QM_FIELD(QMBCTL, BATCHID)).Text();
      f.entry = HeaderValue(QM_FIELD(QMBTHD, ENTRYNO)).Text();
      f.reference = host::core::TrimmedBlanksBothEnds(HeaderValue(QM_FIELD(QMBTHD, REFERENCE)).Text());
      f.deposit_slip = BatchValue(QM_FIELD(QMBCTL, SWPRINTDEP)).Int() == 1;
      f.single_reference = BatchValue(QM_FIELD(QMBCTL, SINGLEREF)).Int() != 0;
      f.number = host::core::TrimmedBlanksBothEnds(BatchValue(QM_FIELD(QMBCTL, DEPNO)).Text());
      f.prefix = host::core::TrimmedBlanksBothEnds(BatchValue(QM_FIELD(QMBCTL, DEPPREF)).Text());
      key = BatchDetailKey(f);
      program = "QM6600";
    }
    std::string handle, code_base, target;
    main().LaunchUI(program, key, control().window(), &handle, &code_base, &target);
  } catch (...) {
    errors().Clear();
  }
}

// The caption is set on the way out in each case, so with no batch to show the label is blanked
// and no old status stays.
void BatchEntryScreen::ShowBatchStatus() {
  std::string text;
  try {
    const std::string number = host::core::Trimmed(BatchValue(QM_FIELD(QMBCTL, BATCHID)).Text());
    // A number of zeros alone, such as "000000", counts as no batch, and Exists() is then not
    // asked.
    if (!number.empty() && number.find_first_not_of('0') != std::string::npos &&
        ds("dsQMBCTL").Exists()) {
      const std::int32_t status = BatchValue(QM_FIELD(QMBCTL, STATUS)).Int();
      // The statuses' names: Open, Printed, Deleted, Posted, Partially
      // Posted, Posting in Progress.
      std::vector<std::string> names;
      const auto m = message_resources();
      framework::SplitText0(m != nullptr ? m->GetResString(kBatchStatusNames) : std::string(), ",",
                            &names);
      // The status is the position in the comma-separated list: 3 gives the fourth name, Posted.
      // One outside the list is shown as its number.
      text = status >= 0 && status < static_cast<std::int32_t>(names.size()) ? names[status]
                                                                             : std::to_string(status);
      const auto s = screen_resources();
      const std::string ready = s != nullptr ? s->GetResString(kReadyCaption) : std::string();
      if (status != kPostedBatch && status != kPostingInProgress &&
          BatchValue(QM_FIELD(QMBCTL, SWTOPOST)).Int() != 0)
        text += ", " + (ready.empty() ? std::string("Ready to Post") : ready);
      const std::string caption = s != nullptr ? s->GetResString(kStatusCaption) : std::string();
      // An open batch marked ready reads "Batch Status: Open, Ready to Post" when the library has
      // no texts of its own.
      text = (caption.empty() ? std::string("Batch Status") : caption) + ": " + text;
    }
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  control().Item("lblBatchStatus").Set(ui::props::kCaption, text);
}

// A field with no field edit control on the form is passed over, so callers need not know which
// fields are shown.
void BatchEntryScreen::RefreshBatchField(const char* field) {
  if (auto* fe = dynamic_cast<ui::FieldEditControl*>(
          control().Find(std::string("fecQMBCTL_") + field));
      fe != nullptr) {
    fe->RecordShown();
  }
}

}  // namespace screens::batch_entry
