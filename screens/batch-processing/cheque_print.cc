// QM2400's print road: the form location's lock, the bank's password, the
// reference check, the specification report of the one entry, and the
// accept, void and re-print answers recorded through the posting view.
#include <cstdlib>

#include "form_views.h"
#include "cheque_screen.h"
#include "screens/framework/field_names.h"
#include "host/ui/names.h"
#include "screens/framework/screen_sources.h"
#include "screens/framework/small_forms.h"
#include "screens/framework/text_routines.h"

namespace screens::batch_processing {

namespace {

using namespace qm2400;
constexpr char kInUse[] = " printing is being used by another user.";

constexpr std::int16_t kVoid = 0, kAlignment = 1, kAccepted = 2;
constexpr std::int32_t kTakeLock = 1, kReleaseLock = 2;

constexpr std::int32_t kReferenceOverwritten = 21709, kNoSpecification = 20006;
constexpr std::int32_t kOpenFailed = 21749, kPrintFailed = 20002, kUpdateFailed = 21704;
constexpr std::int32_t kAdviceRight = 21740, kChequeRight = 21700, kReceiptRight = 21701;
constexpr std::int32_t kAdviceAgain = 21741, kChequeAgain = 21702, kReceiptAgain = 21703;
constexpr std::int32_t kBatchLabel = 21732, kEntryLabel = 21733;
constexpr std::int32_t kKeyMismatch = 21761, kNumberUsed = 21762;
constexpr std::int16_t kBatchWidth = 6, kEntryWidth = 5;

}  // namespace

std::string ChequeScreen::LockLocation() const {
  return Trim("dsQMFORM", QM_FIELD(QMFORM, LOCATION));
}

std::string ChequeScreen::SpecificationFile() const {
  if (kind() == DocumentKind::kDeposit)
    return Trimmed(control().Item(kDepositSpec).Get(ui::props::kText).Text());
  return Trim("dsQMFORM", QM_FIELD(QMFORM, FMTFILENME));
}

// The form location's lock through QM0038. A refusal names the stock and
// takes nothing.
bool ChequeScreen::LockForm() {
  const DocumentKind k = kind();
  const std::string name = FormLockName(k, LockLocation());
  if (!RunFormLock(ds("dsQMFORM"), name, kTakeLock, errors())) {
    TakePending(messages());
    messages().ShowErrorMsg(FormLockDisplay(k, LockLocation(), word_) + kInUse);
    lock_refused_ = true;
    return false;
  }
  form_locked_ = true;
  held_lock_ = name;
  if (lock_refused_) {
    // Another user printed meanwhile: the next numbers have moved.
    SelectForms(k == DocumentKind::kReceipt);
    lock_refused_ = false;
  }
  return true;
}

void ChequeScreen::UnlockForm() {
  if (!form_locked_) return;
  form_locked_ = false;
  if (ds("dsQMFORM").active()) RunFormLock(ds("dsQMFORM"), held_lock_, kReleaseLock, errors());
  held_lock_.clear();
}

// The road's own close comes once the lock is given back.
void ChequeScreen::CloseIfAsked() {
  if (!close_asked_) return;
  close_asked_ = false;
  CloseButton();
}

bool ChequeScreen::PasswordGiven() {
  if (!password_required_) return true;
  return framework::CheckBankPassword(services(), ds("dsQMBANK"),
                                      Trim("dsQMBANK", QM_FIELD(QMBANK, BANKNAME)));
}

void ChequeScreen::PrintButton() {
  if (!LockForm()) return;
  PrintCommand();  // File > Print: its events around DoPrint
  UnlockForm();
  CloseIfAsked();
}

void ChequeScreen::DoPrint() {
  // File > Print itself takes the lock for its own run.
  const bool own_lock = !form_locked_;
  if (own_lock && !LockForm()) return;
  if (PasswordGiven()) Print(PrintKind::kDocument);
  if (own_lock) {
    UnlockForm();
    CloseIfAsked();
  }
}

void ChequeScreen::AlignButton() {
  if (!LockForm()) return;
  if (PasswordGiven()) Print(PrintKind::kAlignment);
  UnlockForm();
  CloseIfAsked();
}

void ChequeScreen::Print(PrintKind print) {
  if (!loaded_) return;
  // The key's sign chose the document; an entry of the other sign is not
  // the one the key names.
  const double total = Field("dsQMBTHD", QM_FIELD(QMBTHD, TOTAMOUNT)).Number();
  if ((key_.amount < 0) != (total < 0)) {
    messages().ShowErrorMsg("", kKeyMismatch);
    return;
  }
  // A re-print runs again inside the same command: the lock stays held
  // and the password is not asked again.
  while (DocumentPrint(print)) {
  }
}

// One print; true when the user asked for it again.
bool ChequeScreen::DocumentPrint(PrintKind print) {
  printed_ = false;
  if (!framework::PrintModule::PrintOk(*printer_)) return false;
  const DocumentKind k = kind();
  if (print == PrintKind::kDocument && printer_->PrintDestination() == host::report::kToPrinter &&
      k == DocumentKind::kReceipt && deposit_allowed_ && !entry_reference_.empty()) {
    if (messages().AskOkCancel(Msg(kReferenceOverwritten)) != ui::kAnswerOk) {
      close_asked_ = true;
      return false;
    }
  }
  const int pointer = desktop().mouse_pointer;
  desktop().mouse_pointer = ui::kPointerHourglass;
  const auto done = [&] { desktop().mouse_pointer = pointer; };
  const std::string file = SpecificationFile();
  std::string base = file.empty() ? std::string() : framework::PrintModule::ReportBaseName(file);
  if (base.empty()) {
    done();
    messages().ShowErrorMsg("", kNoSpecification);
    return false;
  }
  if (k != DocumentKind::kDeposit) {
    const std::int32_t next = static_cast<std::int32_t>(
        std::strtol(Trim("dsQMFORM", QM_FIELD(QMFORM, NEXTNO)).c_str(), nullptr, 10));
    next_document_ = next == 0 ? 1 : next;
  }
  if (CheckDuplicateReference(print)) {
    done();
    return false;
  }
  // The name is checked as it is chosen; one stored before (or holding a
  // bracket) is refused here as a report that does not open.
  const std::string report = SpecificationReport(base);
  if (!CataloguedSpecification(file, &base) ||
      !printer_->OpenReport(report, base, kProgram, &control())) {
    done();
    messages().ShowErrorMsg("", kOpenFailed, Value(base), Value(TakePending(messages())));
    return false;
  }
  const bool multicurrency = main().company().multicurrency;
  framework::PrintModule::SetStdReportParams(*printer_, services(), UIName(), multicurrency, report,
                                             Trimmed(main().user().user_id));
  framework::PrintModule::SetCompanyParams(*printer_, main().company());
  const double amount = key_.amount;
  printer_->SetReportParam("DOCPREFIX",
                           amount > 0 ? Trim("dsQMFORM", QM_FIELD(QMFORM, PREFIX)) : std::string());
  if (k != DocumentKind::kDeposit) {
    printer_->SetReportParam("NEXTDOCNO", std::to_string(next_document_));
    const std::int32_t lines = Field("dsQMFORM", QM_FIELD(QMFORM, LINESPPAGE)).Int();
    printer_->SetReportParam("NODETAILLINES", std::to_string(lines == 0 ? 1 : lines));
  }
  // The host's currencies carry no symbol: the code stands for it.
  printer_->SetReportParamRaw("Bank Currency Symbol",
                              Trim("dsQMBTHD", QM_FIELD(QMBTHD, BK2GLCURSR)));
  printer_->SetReportParamRaw("Batch Currency Symbol",
                              Trim("dsQMBTHD", QM_FIELD(QMBTHD, BT2GLCURSR)));
  const bool alignment = print == PrintKind::kAlignment;
  const std::string batch = alignment ? "999999" : key_.batch;
  std::string label = Msg(kBatchLabel);
  framework::PrintModule::SetRangeParam(*printer_, services(), Value(batch), Value(batch), kBatchWidth,
                                        &label, "BATCHES");
  label = Msg(kEntryLabel);
  framework::PrintModule::SetRangeParam(*printer_, services(), Value(alignment ? "99999" : "00000"),
                                        Value("99999"), kEntryWidth, &label, "ENTRIES");
  if (alignment) printer_->SetReportParam("ALIGNMNT", "Y");
  printer_->SetSelectionCriteria(SpecificationSelection(
      print, k, key_.batch, key_.entry, report_style_,
      static_cast<std::int16_t>(Field("dsQMFORM", QM_FIELD(QMFORM, LINESPPAGE)).Int())));
  const std::int32_t destination = printer_->PrintDestination();
  printed_ = printer_->PrintReport(report, {}, {}, &control());
  done();
  if (!printed_) {
    const std::string why = TakePending(messages());
    if (!why.empty()) messages().ShowErrorMsg("", kPrintFailed, Value(why));
    messages().ShowErrors();
    return false;
  }
  // A preview put nothing on the stock.
  if (destination == host::report::kToPreview || k == DocumentKind::kDeposit) return false;
  if (alignment) {
    ChequeUpdates(kAlignment);
    return false;
  }
  // The accept dialogue: Yes records the document and closes; No voids it
  // and offers it again on the next number.
  const bool cheque = k == DocumentKind::kCheque;
  const std::int32_t right = cheque ? (advice_only_ ? kAdviceRight : kChequeRight) : kReceiptRight;
  if (messages().AskYesNo(Msg(right)) == ui::kAnswerYes) {
    // A refused acceptance leaves the screen open: the document was
    // printed and is not recorded, which the user must see.
    if (ChequeUpdates(kAccepted)) close_asked_ = true;
    return false;
  }
  ChequeUpdates(kVoid);
  const std::int32_t again = cheque ? (advice_only_ ? kAdviceAgain : kChequeAgain) : kReceiptAgain;
  return messages().AskYesNo(Msg(again)) == ui::kAnswerYes;
}

bool ChequeScreen::CheckDuplicateReference(PrintKind print) {
  const DocumentKind k = kind();
  if (k == DocumentKind::kReceipt && key_.amount > 0 &&
      Field("dsQMBANK", QM_FIELD(QMBANK, SWDUPRCPT)).Int() == 1)
    return false;
  if (k == DocumentKind::kCheque && report_style_ == 3) return false;
  if (print == PrintKind::kDocument) {
    RunChequePostView(DuplicateCheckType(k, key_.amount), kAlignment, 1);
  } else if (k != DocumentKind::kDeposit) {
    RunChequePostView(DuplicateCheckType(k, key_.amount), kVoid, 1);
  } else {
    return false;
  }
  // A number found used stops the print; the view names why, and where it
  // says nothing the user is still told.
  if (duplicate_found_ && messages_shown_ == 0)
    messages().ShowErrorMsg("", kNumberUsed, Value(std::to_string(next_document_)));
  return duplicate_found_;
}

// One call of the posting view, opened and closed around it.
bool ChequeScreen::RunChequePostView(std::int16_t post_type, std::int16_t status,
                                     std::int16_t check_only) {
  ui::DataSource& post = ds("dsQMPOST");
  bool ok = false;
  messages_shown_ = 0;
  try {
    if (!post.active()) framework::OpenSource(*this, post, kProgram);
    const Value bank = Field("dsQMBCTL", QM_FIELD(QMBCTL, BANKCODE)),
                batch = Field("dsQMBCTL", QM_FIELD(QMBCTL, BATCHID));
    // A put of SWGETRANGE makes the view fill the range with the batches
    // ready to post, unless it already knows a cheque or receipt command:
    // the command goes first, then SWGETRANGE (a refused fill is no
    // failure), then the batch's own range, so a ready batch elsewhere is
    // never the one numbered.
    post.Put(QM_FIELD(QMPOST, POSTTYPE), Value(post_type), false);
    try {
      post.Put(QM_FIELD(QMPOST, SWGETRANGE), Value(0), false);
    } catch (const ui::UiException&) {
      errors().Clear();
    }
    TakePending(messages());
    const std::pair<const char*, Value> fields[] = {
        {QM_FIELD(QMPOST, BANKCODEFR), bank},
        {QM_FIELD(QMPOST, BANKCODETO), bank},
        {QM_FIELD(QMPOST, BATCHIDFR), batch},
        {QM_FIELD(QMPOST, BATCHIDTO), batch},
        {QM_FIELD(QMPOST, ENTRYNO), Field("dsQMBTHD", QM_FIELD(QMBTHD, ENTRYNO))},
        {QM_FIELD(QMPOST, SWRECON), Value(0)},
        {QM_FIELD(QMPOST, CHKSTATUS), Value(status)},
        {QM_FIELD(QMPOST, POSTTYPE), Value(post_type)},
        {QM_FIELD(QMPOST, CHKSOURCE),
         Value(Trimmed(control().Item(kSourceCode).Get(ui::props::kText).Text()))},
        {QM_FIELD(QMPOST, CHKSTARTNO), Value(std::to_string(next_document_))},
        // The view accepts the numbers up to CHKLASTVAL and voids the rest
        // up to CHKENDNO: one document is the one number.
        {QM_FIELD(QMPOST, CHKENDNO), Value(next_document_)},
        {QM_FIELD(QMPOST, CHKLASTVAL), Value(next_document_)},
        {QM_FIELD(QMPOST, CHKSTYLE), Value(report_style_)},
        {QM_FIELD(QMPOST, CHKLINES), Field("dsQMFORM", QM_FIELD(QMFORM, LINESPPAGE))},
        {QM_FIELD(QMPOST, UNIQUIFIER), Field("dsQMFORM", QM_FIELD(QMFORM, UNIQUIFIER))},
        {QM_FIELD(QMPOST, SWCHKREF), Value(check_only)},
    };
    const std::int32_t code = RunPostCommand(post, fields);
    duplicate_found_ = post.FieldValue(QM_FIELD(QMPOST, SWPOSTDUP)).Int() != 0;
    messages_shown_ = messages().ShowErrors();
    ok = code == 0;
    if (ok) {
      const std::int32_t next = static_cast<std::int32_t>(std::strtol(
          Trimmed(post.FieldValue(QM_FIELD(QMPOST, CHKSTARTNO)).Text()).c_str(), nullptr, 10));
      if (next > 0) next_document_ = next;
    }
  } catch (const ui::UiException&) {
    errors().Clear();
    messages().ShowErrors();
  }
  ClosePost(post);
  return ok;
}

// Records the document as void, alignment or accepted, unless the form
// prints advices only; the list then shows the new next numbers.
bool ChequeScreen::ChequeUpdates(std::int16_t status) {
  const int pointer = desktop().mouse_pointer;
  desktop().mouse_pointer = ui::kPointerHourglass;
  if (report_style_ < 3) {
    const std::int32_t used = next_document_;
    bool recorded = RunChequePostView(UpdateType(kind()), status, 0);
    // Every record moves the location's next number past the one printed.
    // The posting run answers 0 also when it did nothing (another user
    // posting): the stored number says whether the document was recorded.
    if (recorded) {
      try {
        ui::DataSource& forms = ds("dsQMFORM");
        recorded = forms.Read() &&
                   std::strtol(Trimmed(forms.FieldValue(QM_FIELD(QMFORM, NEXTNO)).Text()).c_str(),
                               nullptr, 10) > used;
      } catch (const ui::UiException&) {
        errors().Clear();
        recorded = false;
      }
    }
    if (!recorded) {
      desktop().mouse_pointer = pointer;
      messages().ShowInfoMsg("", kUpdateFailed, Value(TakePending(messages())));
      return false;
    }
  }
  SelectForms(kind() == DocumentKind::kReceipt);
  desktop().mouse_pointer = pointer;
  return true;
}

}  // namespace screens::batch_processing
