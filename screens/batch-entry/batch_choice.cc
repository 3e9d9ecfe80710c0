// Moving between batches: the batch number's finder (which first waits
// until nobody posts), its New and zoom buttons, the creation of a batch,
// the batch shown again after its number changed, the batch control
// source's notifications, the bank and Import/Export commands by the batch
// state, and File > Print.
#include <algorithm>
#include <cctype>

#include "QMOPTIO/layout.h"
#include "batch_control_form.h"
#include "batch_entry_screen.h"
#include "batch_layouts.h"
#include "host/core/status.h"
#include "host/db/filter.h"
#include "host/ui/field_edit.h"
#include "host/ui/grid.h"
#include "host/ui/names.h"
#include "screens/framework/resource_locks.h"
#include "screens/framework/small_forms.h"
#include "screens/framework/text_routines.h"

namespace screens::batch_entry {

namespace QMOPTIO = qm::setup::QMOPTIO;

namespace ui = host::ui;
using ui::Value;

namespace {

// The generators' answers to a batch number asked for while they write a
// batch, with the message that asks to retry.
constexpr std::pair<std::int32_t, std::int32_t> kGeneratorBusy[] = {
    {9005, 21353}, {9006, 21355}, {9007, 21354}};
constexpr std::int32_t kConfirmCreate = 20483, kNoSuchBatch = 20405;
constexpr std::int32_t kBatchControlCaption = 20416;
constexpr char kPostingLock[] = "QMPOST";

bool SameBatch(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string BatchRangeKey(const std::string& batch) { return "P_" + batch + ";" + batch + ";1"; }

void BatchEntryScreen::BatchNumberButton(std::int32_t kind, ui::Event& e) {
  auto cancel = [&e] {
    if (e.args.size() > 1) e.args[1] = 1;
  };
  if (kind == ui::kButtonFinder) {
    gb_.WaitCancelled = false;
    if (!WaitForPosting()) {
      cancel();
      return;
    }
    // Only active batches are listed.
    try {
      ui::Finder& f =
          static_cast<ui::FieldEditControl&>(control().Item("fecQMBCTL_BATCHID")).finder();
      f.Filter = ActiveBatchesFilter();
    } catch (...) {
      errors().Clear();
    }
  } else if (kind == ui::kButtonNew) {
    cancel();
    NewBatch();
  } else if (kind == ui::kButtonZoom) {
    BatchControlZoom();
  }
}

bool BatchEntryScreen::WaitForPosting() {
  framework::ResourceLocks locks(services());
  if (locks.LockResource(kPostingLock)) {
    locks.UnlockResource(kPostingLock);
    return true;
  }
  framework::WaitingForm wait(services(), locks);
  if (wait_pause) wait.pause = wait_pause;
  gb_.WaitCancelled = wait.Show(&control());
  return !gb_.WaitCancelled;
}

void BatchEntryScreen::NewBatch() {
  if (gb_.OpenedForEntry) return;
  if (gb_.BatchViewOnly || gb_.BatchLockNotHeld || gb_.BatchReadyToPost || gb_.BatchRetrieved) {
    ResetDataSourceFields(true);
  }
  if (AskSaveChanges()) return;
  gb_.Loading = true;
  const std::string previous = gb_.NoBatchShown() ? std::string() : gb_.CurrentBatchID;
  const bool held = !previous.empty() && locked_batch_ == previous;
  if (held) UnlockBatch(previous);
  if (!CreateBatch()) {
    gb_.Loading = false;
    if (!previous.empty()) RestoreBatch(previous, held);
    messages().ShowErrors();
    return;
  }
  gb_.Loading = false;
  // The records just generated hold nothing typed: no save question.
  Enable(framework::kSaveButton, false);
  BatchChanged();
  SetEntryEditable(true);
  required_.insert("fecQMBCTL_BANKCODE");
  ArrangeRateControls();
  try {
    control().SetFocus(control().Item("fecQMBCTL_BATCHID"));
  } catch (...) {
    errors().Clear();
  }
  ExpandBatchOnNew();
  gb_.EntryMode = kNewEntry;
  messages().ShowErrors();
}

void BatchEntryScreen::RestoreBatch(const std::string& batch, bool held) {
  // The batch shown before stays on the screen: its record comes back and,
  // when its lock was given up for the new batch, the lock is taken again.
  // Another user who took it meanwhile leaves it read-only.
  try {
    ui::DataSource& b = ds("dsQMBCTL");
    gb_.Loading = true;
    b.Put(QM_FIELD(QMBCTL, BATCHID), Value(batch), false);
    b.Read();
  } catch (...) {
    errors().Clear();
  }
  gb_.Loading = false;
  if (!held || LockBatch(batch)) return;
  gb_.BatchLockNotHeld = true;
  gb_.BatchViewOnly = true;
  gb_.BatchReadyToPost = false;
  SetNewEntryButton(false);
  SetEntryEditable(false);
  DisableEditButtons();
  SetBatchCommands(true);
  messages().ShowErrorMsg("", 26118, Value(batch));
}

bool BatchEntryScreen::CreateBatch() {
  if (ds("dsQMOPTIO").active() &&
      ds("dsQMOPTIO").FieldValue(QM_FIELD(QMOPTIO, CFBTCHCRTE)).Int() != 0) {
    messages().MsgText = messages().GetMsg(kConfirmCreate);
    if (messages().AskYesNo(messages().MsgText, messages().MsgTitle) != ui::kAnswerYes) {
      return false;
    }
  }
  ui::DataSource& batch = ds("dsQMBCTL");
  try {
    batch.Set(ui::props::kOrder, 0);
    // The batch view's Init numbers a batch asked for as "000000" and
    // stores it at once.
    batch.Put(QM_FIELD(QMBCTL, BATCHID), Value(kNoBatch), false);
    batch.RecordGenerate(false);
  } catch (...) {
    errors().Clear();
  }
  const std::int32_t code = batch.LastReturnCode();
  if (code != 0) {
    for (const auto& [busy, message] : kGeneratorBusy) {
      if (code != busy) continue;
      // The generator's refusal is answered by the question alone.
      messages().ClearErrors();
      messages().MsgText = messages().GetMsg(message);
      if (messages().AskRetryCancel(messages().MsgText, messages().MsgTitle) == ui::kAnswerRetry) {
        return CreateBatch();
      }
      return false;
    }
    return false;
  }
  for (const char* name : {"dsQMBTHD", "dsQMBTMS", "dsQMBTDT"}) {
    try {
      ds(name).RecordGenerate(false);
    } catch (...) {
      errors().Clear();
    }
  }
  return true;
}

void BatchEntryScreen::BatchChanged() {
  ui::DataSource& batch = ds("dsQMBCTL");
  const std::string as_typed = host::core::Trimmed(BatchValue(QM_FIELD(QMBCTL, BATCHID)).Text());
  // A number typed short ("1") names the batch it pads to ("000001").
  std::string typed = framework::PaddedNumberKey(
      as_typed, static_cast<int>(std::char_traits<char>::length(kNoBatch)));
  if (typed != as_typed) {
    const bool loading = gb_.Loading;
    gb_.Loading = true;
    try {
      batch.Put(QM_FIELD(QMBCTL, BATCHID), Value(typed), false);
    } catch (...) {
      errors().Clear();
    }
    gb_.Loading = loading;
  }
  if (SameBatch(typed, gb_.CurrentBatchID) || (typed == kNoBatch && gb_.CurrentBatchID.empty())) {
    return;
  }
  auto put_back = [&](const std::string& number) {
    const bool loading = gb_.Loading;
    gb_.Loading = true;
    try {
      batch.Put(QM_FIELD(QMBCTL, BATCHID), Value(number), false);
      if (number != kNoBatch && !number.empty()) batch.Read();
    } catch (...) {
      errors().Clear();
    }
    gb_.Loading = loading;
  };
  // "000000" or nothing typed: the batch shown stays.
  if (typed == kNoBatch || typed.empty()) {
    put_back(gb_.CurrentBatchID);
    return;
  }
  if (AskSaveChanges()) {
    put_back(gb_.CurrentBatchID);
    return;
  }
  ui::ViewGrid& grid = lines_grid();
  grid.Set(ui::props::kRedraw, false);
  const bool shown = OpenBatchOnScreen();
  grid.Set(ui::props::kRedraw, true);
  if (!shown && gb_.LastBatchReadCode == host::status::kRecordNotFound) {
    messages().ShowErrorMsg("", kNoSuchBatch, Value(typed));
    if (gb_.NoBatchShown()) {
      put_back(kNoBatch);
      try {
        control().SetFocus(control().Item("fecQMBCTL_BATCHID"));
      } catch (...) {
        errors().Clear();
      }
      return;
    }
    // The batch shown before comes back.
    put_back(gb_.CurrentBatchID);
    grid.Set(ui::props::kRedraw, false);
    OpenBatchOnScreen();
    grid.Set(ui::props::kRedraw, true);
    return;
  }
  if (!shown) gb_.Loading = false;
  // A batch of another user is not shown: the read put the batch before
  // back, and that one stays the current batch.
  if (!shown && gb_.LastBatchReadCode == kBatchOfAnotherUser) return;
  gb_.CurrentBatchID = typed;
  errors().Clear();
}

void BatchEntryScreen::BatchControlZoom() {
  if (!user_mode()) return;
  if (BatchValue(QM_FIELD(QMBCTL, BATCHID)).Text() == kNoBatch || !ds("dsQMBCTL").Exists()) return;
  if (AskSaveChanges()) return;
  gb_.SubformCaption = messages().GetMsg(kBatchControlCaption);
  gb_.SingleReference = BatchValue(QM_FIELD(QMBCTL, SINGLEREF)).Int() == 1;
  gb_.BatchDS = &ds("dsQMBCTL");
  gb_.OwnerScreen = this;
  try {
    BatchControlForm form(*this);
    form.Show();
  } catch (const ui::UiException&) {
    errors().Clear();
    messages().ShowErrors();
  }
  desktop().DoEvents();
  gb_.OwnerScreen = nullptr;
  if (UIEnabled("APP_Print_Button")) Enable("APP_Print_Button", !gb_.SingleReference);
  // The batch is shown again with what the form saved; a batch that may
  // only be looked at keeps its number as the current one.
  if (!gb_.BatchViewOnly) {
    gb_.CurrentBatchID.clear();
    BatchChanged();
  }
}

void BatchEntryScreen::ExpandBatchOnNew() {
  std::string value;
  if (UISession() == nullptr || UISession()->ReadUserPreference(kBatchEntryProgram, "EXPANDBCTL", &value) != 0) {
    return;
  }
  if (value == "1") BatchControlZoom();
}

void BatchEntryScreen::BatchRecordChanged(std::int32_t reason, const std::string& field) {
  // The batch control form edits the same record: its changes are its own.
  if (gb_.Loading || gb_.BatchControlFormLoaded || !batch_events_) return;
  ui::DataSource& batch = ds("dsQMBCTL");
  try {
    if (reason == ui::kReasonField && field == QM_FIELD(QMBCTL, BANKCODE)) {
      // A new bank is stored in the batch at once.
      batch.Set(ui::props::kOrder, 0);
      batch.Update();
      for (ui::Control* c : control().Controls()) {
        if (auto* fe = dynamic_cast<ui::FieldEditControl*>(c);
            fe != nullptr && fe->data_source() == &ds("dsQMBTHD")) {
          fe->RecordShown();
        }
      }
      ApplyBankChange();
      UpdateGLAmountColumn();
    } else if (reason == ui::kReasonField && field == QM_FIELD(QMBCTL, BATCHID)) {
      BatchChanged();
      Enable("APP_Optional_Button", true);
    } else if (reason == ui::kReasonNext || reason == ui::kReasonPrevious ||
               reason == ui::kReasonEnd || reason == ui::kReasonPosition) {
      batch.Set(ui::props::kOrder, 0);
      BatchChanged();
      UpdateGLAmountColumn();
    }
  } catch (...) {
    errors().Clear();
  }
  if (batch.LastReturnCode() != 0) messages().ShowErrors();
}

void BatchEntryScreen::SetBatchCommands(bool flag) {
  if (gb_.BatchViewOnly || gb_.BatchReadyToPost) {
    Enable("fecQMBCTL_BANKCODE", false);
    required_.erase("fecQMBCTL_BANKCODE");
  } else if (BatchValue(QM_FIELD(QMBCTL, CNTENTRY)).Int() <= 0) {
    Enable("fecQMBCTL_BANKCODE", flag);
  } else {
    // A batch with entries keeps its bank unless it has none.
    const bool no_bank = host::core::Trimmed(BatchValue(QM_FIELD(QMBCTL, BANKCODE)).Text()).empty();
    Enable("fecQMBCTL_BANKCODE", no_bank);
    if (no_bank) {
      required_.insert("fecQMBCTL_BANKCODE");
    } else {
      required_.erase("fecQMBCTL_BANKCODE");
    }
  }
  if (gb_.BatchReadyToPost) {
    for (const char* item :
         {"mnuFile_Export", "popmnuFile_Export", "mnuFile_Import", "popmnuFile_Import"}) {
      Enable(item, false);
    }
    return;
  }
  Enable("mnuFile_Export", flag && gb_.ExportAllowed);
  Enable("popmnuFile_Export", flag && gb_.ExportAllowed);
  if (gb_.BatchViewOnly) return;
  Enable("mnuFile_Import", flag && gb_.ImportAllowed);
  Enable("popmnuFile_Import", flag && gb_.ImportAllowed);
}

void BatchEntryScreen::ResetDataSourceFields(bool force) {
  if (gb_.BatchViewOnly && !force) return;
  std::vector<const char*> names = {"dsQMBCTL", "dsQMBTHD", "dsQMBTDT", "dsQMBTMS", "dsQMBTAD"};
  if (main().applications().pm) {
    names.push_back("dsQMBTPJDT");
    names.push_back("dsQMBTPJSD");
  }
  for (const char* name : names) {
    try {
      ui::DataSource& d = ds(name);
      if (!d.active()) continue;
      for (std::int32_t i = 1, count = d.Fields().Count(); i <= count; ++i) {
        d.Fields().Item(Value(i)).notify = true;
      }
    } catch (...) {
      errors().Clear();
    }
  }
}

void BatchEntryScreen::DoPrint() {
  try {
    if (!HasSecurity("QM2200")) {
      messages().SuppressMessages = false;
      messages().ShowErrorMsg("", kNoRight);
      messages().SuppressMessages = true;
      return;
    }
    const std::string batch = BatchValue(QM_FIELD(QMBCTL, BATCHID)).Text();
    ObjectKey = "P_574;qmprbtch;{Batch Control.Batch ID};" + UIName() + ";" + UIName() +
                ";2400;45;true;qmbtch;" + kBatchEntryProgram;
    if (batch != kNoBatch) ObjectKey = BatchRangeKey(batch);
    std::string handle, code_base, target;
    main().LaunchUI("QM2200", ObjectKey, control().window(), &handle, &code_base, &target);
    desktop().DoEvents();
  } catch (...) {
    errors().Clear();
    messages().ShowErrors();
  }
}

}  // namespace screens::batch_entry
