// The import road of the statement matching screen: the Import button, the
// import by format, File > Import of a script through the import and export
// object, Browse, Clear and File > Export of the bank's lines.
#include <sys/stat.h>

#include "QMBANK/layout.h"
#include "QMPLIN/layout.h"
#include "QMRIMP/layout.h"
#include "QMZQMUL/layout.h"
#include "screens/framework/field_names.h"
#include "host/core/date_time.h"
#include "host/core/status.h"
#include "host/impexp/impexp.h"
#include "host/services/session.h"
#include "host/ui/common_dialog.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "matching_rules.h"
#include "matching_texts.h"
#include "statement_matching_screen.h"

namespace screens::matching {

namespace QMRIMP = qm::matching::QMRIMP;
namespace QMZQMUL = qm::matching::QMZQMUL;

namespace ui = host::ui;
namespace P = qm::matching::QMPLIN;
namespace B = qm::setup::QMBANK;
namespace U = qm::matching::QMZQMUL;
using ui::Value;

namespace {

// The statement lines and their optional fields, as File > Import and
// Export move them.
constexpr const char* kLines = QMRIMP::kRotoId;
// Both are added as children of the statement lines in OpenLines, so the lines' view has to be
// added first.
constexpr const char* kLineFields[] = {"QM0407", "QM0408"};

// The open-file dialog: read-only box hidden, current folder left alone,
// path must exist, share-aware, long names.
constexpr std::int32_t kFileDialogFlags = 2115597;
constexpr char kScriptFilter[] = "Script (*.xml)|*.xml|All Files (*.*)|*.*||";

// Opens the import and export object on the screen's company link with the
// statement lines and their optional fields; false when it cannot.
bool OpenLines(framework::ScreenShell& screen, host::impexp::ImportExport& io, const char* right,
               const std::string& bank) {
  const framework::ScreenServices services = screen.services();
  // Without a session or a company link there is nothing to open the object on; the callers then
  // keep their failed result or skip the dialog.
  if (services.session == nullptr || services.company_link == nullptr) return false;
  if (!io.Open(services.session->session(), services.company_link->handle())) return false;
  bool added = io.AddView(kLines, "", host::impexp::kRoot);
  // The && stops adding at the first view that fails, and that failure is what the function
  // returns.
  for (const char* child : kLineFields) added = added && io.AddView(child, kLines, host::impexp::kRows);
  io.SetKey(bank);
  io.SetRight(right);
  return added;
}

}  // namespace

// ---- The Import button

void StatementMatchingScreen::qmDoSave() {
  try {
    // A script import skips the question here because ImportScript asks it itself; otherwise the
    // user would be asked twice.
    if (state_.ScriptFormat || ConfirmClearExisting()) {
      if (!state_.BankServicesFormat) plin_->Verify();
      // A refusal can come as an exception or as a return code, so both keep the import from
      // starting.
      if (plin_->LastReturnCode() == 0) {
        if (state_.ScriptFormat) {
          ImportScript();
        } else {
          DoImport();
        }
      }
    }
  } catch (const ui::UiException&) {
    // The view's refusal is on the session's list.
  }
  // Done after a refusal as well, since the old lines may already have been cleared by then.
  ShowBankTotals();
  messages().ShowErrors();
}

bool StatementMatchingScreen::ConfirmClearExisting() {
  bool go_on = true;
  // The question comes up only when the bank has lines and the purge option is on; in other cases
  // the import goes on without asking.
  if (PlinInt(P::SWBANKDATA) == 1 && PlinInt(P::SWPURGE) == 1) {
    switch (messages().AskYesNoCancel(messages().GetMsg(kClearExistingQuestion), UIName())) {
      case ui::kAnswerYes:
        // If the clear does not succeed the import is stopped, so new lines are not mixed with
        // lines the user wanted gone.
        if (RunCommand(1) != 0) {
          go_on = false;
        } else {
          RefreshImportState();
        }
        break;
      case ui::kAnswerNo:
        break;  // the new lines are added to the old
      default:
        // Cancel, or any answer other than Yes and No, stops the import.
        go_on = false;
        break;
    }
  }
  messages().ShowErrors();
  return go_on;
}

void StatementMatchingScreen::DoImport() {
  ui::Desktop& d = desktop();
  // The pointer found here is put back at the end, also after an exception.
  const int pointer = d.mouse_pointer;
  d.mouse_pointer = ui::kPointerHourglass;
  std::int32_t count = 0;
  import_cancelled_ = false;
  try {
    // FileImport answers true for a cancelled import too, so the flag is needed to tell it from a
    // finished one. False means that it failed and has already given its messages.
    if (FileImport(&count, main().company().session_date) && !import_cancelled_) {
      std::int32_t status = 0;
      if (control().Item("fecQMPLIN_SWAMOUNTS").Get(ui::props::kValue).Int() == 1)
        status = RunCommand(3);
      // The lines are kept: the statement date follows them.
      CarryStatementDate();
      // Cancelling command 3 does not undo the import: the count is still reported, but without
      // the bank's name.
      if (status == kCancelledAtMeter) {
        messages().PutErrorMsg(messages().GetMsg(kImportCancelled));
        messages().PutInfoMsg("", kImportedCount, Value(count), Value(""));
      } else {
        messages().PutInfoMsg("", kImportedCount, Value(count), Value(PlinText(P::BANKNAME)));
      }
    } else if (import_cancelled_) {
      // The view rolled the whole import back: nothing is carried forward
      // and the count is what the view answers.
      messages().PutInfoMsg("", kImportedCount, Value(count), Value(""));
    }
    RefreshImportState();
  } catch (const ui::UiException& e) {
    messages().PutErrorMsg(e.what());
  }
  d.mouse_pointer = pointer;
}

bool StatementMatchingScreen::FileImport(std::int32_t* count, host::core::Date session_date) {
  // Returns true when the import finished or was cancelled, with import_cancelled_ set for the
  // latter, and false when it failed.
  PutPlin(P::VALUES, Value(0), false);
  std::int32_t status = 0;
  if (state_.ScriptFormat) {
    PutPlin(P::DATE, Value(host::core::DateDigits(session_date)), false);
    // File > Import left the view's meter of command 4 open.
    if (!PlinText(P::IMPORTFILE).empty()) PutPlin(P::VALUES, Value(1), false);
    status = RunCommand(8);
  } else if (state_.BankServicesFormat) {
    PutPlin(P::IMPRECCNT, Value(0), false);
    PutPlin(P::COUNTER, Value(0), false);
    status = RunCommand(18);
  } else {
    // Command 15 runs only when command 14 ended with 0, so the status kept is that of the first
    // one to fail.
    PutPlin(P::COUNTER, Value(0), false);
    status = RunCommand(14);
    if (status == 0) status = RunCommand(15);
  }
  *count = Plin(P::IMPRECCNT).Int();
  if (status == 0) {
    import_failed_ = false;
    if (state_.BankServicesFormat) messages().ShowErrors();
    return true;
  }
  if (status == kCancelledAtMeter) {
    messages().PutErrorMsg(messages().GetMsg(kImportCancelled));
    // Command 5 runs only after the record count has been read, here and on the failure path
    // below.
    RunCommand(5);
    import_cancelled_ = true;
    import_failed_ = false;
    return true;
  }
  messages().PutErrorMsg("", kImportFailed, Value(PlinText(P::IMPORTFILE)), Value(""));
  RunCommand(5);
  messages().ShowErrors();
  import_failed_ = true;
  return false;
}

void StatementMatchingScreen::CarryStatementDate() {
  // Taken once, before the other views are changed, so the bank and the user's record get the same
  // date.
  const Value statement = Plin(P::STMTDATE);
  const std::string bank = PlinText(P::BANKCODE);
  try {
    bank_->Put(FieldId(B::BANKCODE), Value(bank), false);
    // The date is written only onto a bank record that was found; Put, Update and Post keep to
    // this order.
    if (bank_->Read()) {
      bank_->Put(FieldId(B::CURSTMTDTE), statement, false);
      bank_->Update();
      bank_->Post();
    }
  } catch (const ui::UiException&) {
  }
  // Has its own try, so trouble with the bank's record does not keep the user's date from being
  // stored.
  try {
    const std::string user = UISession() != nullptr ? UISession()->session().user_id() : "";
    users_->Browse(ui::FilterEquals(QM_FIELD(QMZQMUL, USERID), user) + " AND " +
                       ui::FilterEquals(QM_FIELD(QMZQMUL, BANKCODE), bank),
                   true);
    // Only a record that exists for this user and bank is updated; none is added.
    if (users_->Fetch()) {
      users_->Put(FieldId(U::STMTDATE), statement, false);
      users_->Update();
    }
  } catch (const ui::UiException&) {
  }
}

// ---- File > Import: the import script of format 1

void StatementMatchingScreen::mnuFile_Import() {
  if (!MayCloseCheck()) return;
  ImportScript();
  ShowBankTotals();
  messages().ShowErrors();
}

std::int32_t StatementMatchingScreen::RunScriptFile(const std::string& script) {
  // When run_script is set it takes the place of the import object, and its result is used as it
  // stands.
  if (run_script) return run_script(script);
  host::impexp::ImportExport io;
  // Starts as failed, so an object that cannot be opened is reported like a script that failed.
  std::int32_t result = host::impexp::kResultFailed;
  if (OpenLines(*this, io, "QMIMPORT", PlinText(P::BANKCODE))) result = io.RunScript(script);
  io.Close();
  return result;
}

void StatementMatchingScreen::ImportScript() {
  try {
    // The exception is dropped because the return code checked below decides for both ways of
    // refusing.
    plin_->Verify();
  } catch (const ui::UiException&) {
  }
  if (plin_->LastReturnCode() != 0) {
    messages().ShowErrors();
    return;
  }
  if (!ConfirmClearExisting()) return;
  std::int32_t before = 0;
  // A handler that sets before to 1 takes the click over: nothing is imported and the after event
  // is not fired.
  FireBeforeCtlClick("", "mnuFile_Import", &before);
  if (before == 1) return;
  const std::string script = PlinText(P::IMPORTFILE);
  // Remembers that command 4 has been run, so that command 5 closes the meter only when there is
  // one to close.
  bool meter = false;
  try {
    std::int32_t result = host::impexp::kResultFailed;
    if (!script.empty()) {
      // Lives to the end of this block, so it is gone before the result is handled and DoImport
      // starts.
      CommandProgress progress(*this);
      RunCommand(4);  // the view's meter stays open over the script's run
      meter = true;
      result = RunScriptFile(script);
    } else {
      // With no script named the user chooses in the dialog; no meter is opened on this road.
      host::impexp::ImportExport io;
      if (OpenLines(*this, io, "QMIMPORT", PlinText(P::BANKCODE)))
        result = io.ImportWithDialog(desktop(), control().window());
      io.Close();
    }
    switch (result) {
      case host::impexp::kResultSuccess:
        DoImport();
        break;
      case host::impexp::kResultScriptInvalid:
        messages().PutErrorMsg(messages().GetMsg(kScriptInvalid, Value(script)));
        break;
      case host::impexp::kResultCancelled:
      case host::impexp::kResultCancelledByUser:
        // After a cancelled script the user may still go on with DoImport; No only brings the
        // controls up to date.
        if (messages().AskYesNo(messages().GetMsg(kMatchAfterCancel)) == ui::kAnswerYes) {
          DoImport();
        } else {
          RefreshImportState();
        }
        break;
      default:
        messages().PutErrorMsg(messages().GetMsg(kScriptFailed, Value(result)));
        break;
    }
    // Closed after DoImport and not before it, because for a named script FileImport counts on the
    // meter being open.
    if (meter) RunCommand(5);
  } catch (const ui::UiException&) {
    if (meter) RunCommand(5);
    messages().ShowErrors();
  }
  desktop().mouse_pointer = ui::kPointerDefault;
  FireAfterCtlClick("", "mnuFile_Import");
}

// ---- Browse, Clear, Export

void StatementMatchingScreen::Browse() {
  const std::string title = messages().GetMsg(kSelectImportFile);
  const std::string filter = state_.ScriptFormat ? kScriptFilter : messages().GetMsg(kImportFilter);
  const std::string current = PlinText(P::IMPORTFILE);
  std::string folder, name = current;
  // No folder named: the desktop's answerer opens the user's last folder,
  // else the company's.
  if (const std::size_t slash = current.find_last_of('/'); slash != std::string::npos) {
    // "in/march.xml" gives the folder "in" and the name "march.xml"; without a slash the whole
    // text stays the name.
    folder = current.substr(0, slash);
    name = current.substr(slash + 1);
  }
  const std::string chosen = TrimBlanks(ui::OpenFileDialog(desktop(), title, folder, name, filter,
                                                     kFileDialogFlags, control().window()));
  if (chosen.empty()) return;  // cancelled: the file stays
  try {
    PutPlin(P::IMPORTFILE, Value(chosen));
  } catch (const ui::UiException&) {
    messages().ShowErrors();
  }
  // Also done after a refused put, so the box shows what the view holds and not the file just
  // chosen.
  static_cast<ui::FieldEditControl&>(control().Item("fecQMPLIN_IMPORTFILE")).RecordShown();
}

void StatementMatchingScreen::ClearImported() {
  if (messages().AskYesNo(messages().GetMsg(kClearQuestion)) != ui::kAnswerYes) return;
  const std::int32_t status = RunCommand(1);
  if (status == 0) {
    ShowBankTotals();
    RefreshImportState();
    // Has to follow RefreshImportState, which sets the Clear button without looking at the
    // read-only state.
    ApplyBankState();
  } else if (host::IsError(status)) {
    messages().PutErrorMsg(messages().GetMsg(kClearFailed));
  }
  messages().ShowErrors();
}

void StatementMatchingScreen::mnuFile_Export() {
  // The right is tested here as well as in the menu's enabled state, so the export does not depend
  // on the menu alone.
  if (!MayCloseCheck() || !state_.ExportRight) return;
  Export();
}

void StatementMatchingScreen::Export() {
  std::int32_t before = 0;
  FireBeforeCtlClick("", "mnuFile_Export", &before);
  if (before == 1) return;
  host::impexp::ImportExport io;
  if (OpenLines(*this, io, "QMEXPORT", PlinText(P::BANKCODE)))
    io.ExportWithDialog(desktop(), control().window());
  io.Close();
  messages().ShowErrors();
  FireAfterCtlClick("", "mnuFile_Export");
}

}  // namespace screens::matching
