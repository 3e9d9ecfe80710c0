// QM2300's runs: the form location's lock, the bank's password, the
// reference check and document count, the specification report over the
// range, the alignment form and the numbering commands of the posting view
// that record what was printed.
#include <cstdlib>

#include "form_views.h"
#include "cheque_screen.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "form_list.h"
#include "form_run_screen.h"
#include "host/db/filter.h"
#include "host/report/formula.h"
#include "host/ui/dialogs.h"
#include "host/ui/names.h"
#include "screens/framework/screen_sources.h"
#include "screens/framework/small_forms.h"

namespace screens::batch_processing {

using framework::Condition;
using host::report::FormulaText;

namespace {

using namespace qm2300;
constexpr char kPrintSetup[] = "QM0023";
constexpr char kInUse[] = " printing is being used by another user.";

constexpr std::int32_t kTakeLock = 1, kReleaseLock = 2;
constexpr std::int16_t kVoid = 0, kAlignment = 1;
constexpr std::int16_t kChequeCommand = 2, kReceiptCommand = 4;

constexpr std::int32_t kAcceptFailed = 21600, kAlignFailed = 21601, kNothingInRange = 21602;
constexpr std::int32_t kAlignQuestion = 21605, kVoidQuestion = 21606, kNoSpecification = 21607;
constexpr std::int32_t kChequeWord = 21618, kReceiptWord = 21619;
constexpr std::int32_t kBatchLabel = 21641, kEntryLabel = 21642, kReceiptLabel = 21643;
constexpr std::int32_t kOneCheque = 21664, kOneReceipt = 21665, kCheques = 21666, kReceipts = 21667;
constexpr std::int32_t kAdvicesOnly = 21668, kOpenFailed = 21688, kPrintFailed = 20002;
constexpr std::int16_t kBatchWidth = 6, kEntryWidth = 5, kReferenceWidth = 6;
constexpr std::size_t kReferenceSize = 12;

// Text that does not start with a number gives 0, and reading stops at the first character that is
// not a digit: "12A" gives 12. Callers that cannot use 0 replace it themselves.
std::int32_t Whole(std::string_view text) {
  return static_cast<std::int32_t>(std::strtol(Trimmed(text).c_str(), nullptr, 10));
}

// A bound right-aligned in the 12 characters of a reference.
std::string RightAligned(std::string_view text) {
  // References compare as text, so padding on the left makes them sort by value: "9" and "10"
  // become 12 characters each, and the 9 then comes first. Text of 12 characters or more is
  // returned without padding.
  std::string t = Trimmed(text);
  if (t.size() < kReferenceSize) t.insert(0, kReferenceSize - t.size(), ' ');
  return t;
}

}  // namespace

std::string BatchSelection(const BatchRunSelection& s) {
  const bool cheques = s.mode == RunMode::kCheques;
  const char* const batch = QM_REPORT_FIELD(QMBTHD, BATCHID);
  const char* const entry = QM_REPORT_FIELD(QMBTHD, ENTRYNO);
  const char* const amount = QM_REPORT_FIELD(QMBTHD, TOTAMOUNT);
  const char* const subdetails = QM_REPORT_FIELD(QMBTHD, NOSUBDETL);
  const char* const printed = QM_REPORT_FIELD(QMBTHD, SWCHQPRN);
  // The sign of the entry total separates the modes: cheques are below zero, receipts and deposits
  // zero or above. The subdetail term carries its own outer parentheses because it contains an OR,
  // which would otherwise break up the AND chain it is joined into.
  std::vector<std::string> terms = {
      Condition(QM_REPORT_FIELD(QMBCTL, BANKCODE), "=", FormulaText(Trimmed(s.bank))),
      Condition(batch, ">=", FormulaText(s.from)),
      Condition(batch, "<=", FormulaText(s.to)),
      Condition(entry, ">=", FormulaText("00000")),
      Condition(entry, "<=", FormulaText("99999")),
      cheques ? Condition(amount, "<", 0) : Condition(amount, ">=", 0),
      std::string(" (ISNULL(") + subdetails + ") OR (" + Condition(subdetails, "<>", -1) + "))",
      Condition(QM_REPORT_FIELD(QMBCTL, SWTOPOST), "<>", 0),
      Condition(QM_REPORT_FIELD(QMBCTL, STATUS), "<>", 3),
  };
  // A plain cheque run takes only entries not printed yet. An advice style drops that limit, and
  // when only advices are wanted the next line asks for entries already printed, so the two terms
  // never meet in one selection.
  if (cheques && !s.advice_style) terms.push_back(Condition(printed, "=", 0));
  if (cheques && s.advices_only) terms.push_back(Condition(printed, "=", 1));
  terms.push_back(Condition(QM_REPORT_FIELD(QMBCTL, SRCELEDGER), "=", FormulaText("QM")));
  if (s.mode == RunMode::kDeposits && s.unposted)
    terms.push_back(Condition(QM_REPORT_FIELD(QMBCTL, SWPRINTDEP), "<>", 0));
  std::string f;
  // The separator goes in front of every term but the first: terms a, b and c give "a AND b AND
  // c".
  for (const std::string& t : terms) f += (f.empty() ? "" : " AND ") + t;
  return f;
}

std::string PostedReceiptSelection(bool by_detail, std::string_view bank, std::string_view from,
                                   std::string_view to) {
  // By detail the range applies to the receipt number of the lines, otherwise to the reference of
  // the header. Both bounds are padded to 12 characters before they are compared.
  const char* const field =
      by_detail ? QM_REPORT_FIELD(QMTRDT, RCPTNO) : QM_REPORT_FIELD(QMTRHD, REFERENCE);
  return Condition(QM_REPORT_FIELD(QMTRDT, BANKCODE), "=", FormulaText(Trimmed(bank))) + " AND " +
         Condition(field, ">=", FormulaText(RightAligned(from))) + " AND " +
         Condition(field, "<=", FormulaText(RightAligned(to))) + " AND " +
         Condition(QM_REPORT_FIELD(QMTRHD, BANKAMOUNT), ">=", 0);
}

std::string PostedDepositSelection(std::string_view bank, std::string_view from,
                                   std::string_view to) {
  const char* const reference = QM_REPORT_FIELD(QMTRHD, REFERENCE);
  return Condition(QM_REPORT_FIELD(QMTRHD, BANKCODE), "=", FormulaText(Trimmed(bank))) + " AND " +
         Condition(reference, ">=", FormulaText(RightAligned(from))) + " AND " +
         Condition(reference, "<=", FormulaText(RightAligned(to)));
}

// ---- The location and its lock

std::string FormRunScreen::Location(const char* field) {
  // A refused read gives an empty string, which Whole turns into 0, so numeric callers need no
  // error handling of their own.
  try {
    return Trimmed(ds("dsChequesReceipts").FieldValue(field).Text());
  } catch (const ui::UiException&) {
    errors().Clear();
    return {};
  }
}

std::int32_t FormRunScreen::LocationNextNumber() {
  // An empty, unreadable or non-positive next number counts as 1, so a run never starts at 0.
  const std::int32_t next = Whole(Location(QM_FIELD(QMFORM, NEXTNO)));
  return next <= 0 ? 1 : next;
}

std::int16_t FormRunScreen::PostType() const {
  // Deposits would fall to the cheque command as well, but they do not get that far:
  // ReferenceCheck and AlignmentNumbering return early for them, and PrintRun does not ask for an
  // answer.
  return mode_ == RunMode::kReceipts ? kReceiptCommand : kChequeCommand;
}

std::string FormRunScreen::SpecificationFile() {
  if (mode_ != RunMode::kDeposits) return Location(QM_FIELD(QMFORM, FMTFILENME));
  // The deposit list's row: what the user sees (and may just have chosen).
  try {
    return Trimmed(ds("dsQMBANK_MAIN").FieldValue(QM_FIELD(QMBANK, DEPSPEC)).Text());
  } catch (const ui::UiException&) {
    errors().Clear();
    return {};
  }
}

// The location's lock through QM0038. A refusal names the stock and takes
// nothing; the first run after one reads the list again (another user
// printed meanwhile, the numbers have moved).
bool FormRunScreen::LockForm() {
  // A second call while the lock is held succeeds without asking QM0038 again; there is no count,
  // so a single UnlockForm frees it.
  if (form_locked_) return true;
  const DocumentKind kind = mode_ == RunMode::kCheques    ? DocumentKind::kCheque
                            : mode_ == RunMode::kReceipts ? DocumentKind::kReceipt
                                                          : DocumentKind::kDeposit;
  const std::string location = Location(QM_FIELD(QMFORM, LOCATION));
  const std::string name = FormLockName(kind, location);
  const char* word = kind == DocumentKind::kCheque    ? "Cheque"
                     : kind == DocumentKind::kReceipt ? "Receipt"
                                                      : "Deposit";
  if (!RunFormLock(ds("dsChequesReceipts"), name, kTakeLock, errors())) {
    TakePending(messages());
    messages().ShowErrorMsg(FormLockDisplay(kind, location, word) + kInUse);
    lock_failed_ = true;
    return false;
  }
  form_locked_ = true;
  // The name is kept because UnlockForm has to release this very lock, even if the list has moved
  // to another location by then.
  held_lock_ = name;
  if (lock_failed_) {
    lock_failed_ = false;
    ui::ViewGrid& list = mode_ == RunMode::kDeposits ? *deposits_ : *forms_;
    // The row is remembered by position and selected again only if the new list still reaches it:
    // row 5 is dropped when four rows are left. Redraw is off meanwhile, so the user does not see
    // the list jump.
    const int row = list.current_row();
    list.Set(ui::props::kRedraw, false);
    FilterLists();
    if (row > 1 && row <= list.RowCount()) list.SelectRow(row);
    list.Set(ui::props::kRedraw, true);
  }
  return true;
}

void FormRunScreen::UnlockForm() {
  if (!form_locked_) return;
  form_locked_ = false;
  // A closed data source cannot carry the release command, so then only the screen's own state is
  // reset. held_lock_ is cleared last because the release needs it.
  if (ds("dsChequesReceipts").active())
    RunFormLock(ds("dsChequesReceipts"), held_lock_, kReleaseLock, errors());
  held_lock_.clear();
}

bool FormRunScreen::PasswordGiven() {
  if (!password_required_) return true;
  return framework::CheckBankPassword(services(), ds("dsQMBANK_MAIN"),
                                      Trimmed(control().Item(kBankName).Get(ui::props::kText).Text()));
}

// ---- The commands

void FormRunScreen::PrintButton() {
  // The lock is taken here, so DoPrint finds form_locked_ set and neither takes nor frees it; it
  // is held until PrintCommand returns.
  if (!bank_loaded_ || !LockForm()) return;
  PrintCommand();  // File > Print: its events around DoPrint
  UnlockForm();
}

void FormRunScreen::DoPrint() {
  // File > Print used directly takes the lock for its own run.
  const bool own_lock = !form_locked_;
  if (own_lock && !LockForm()) return;
  if (PasswordGiven()) PrintRun();
  if (own_lock) UnlockForm();
}

void FormRunScreen::AlignButton() {
  if (!bank_loaded_ || !LockForm()) return;
  if (PasswordGiven()) AlignRun();
  UnlockForm();
}

// The specification of the mode, opened with the destination dialog and
// the company's parameters; false after the message saying why.
bool FormRunScreen::OpenSpecification() {
  const std::string file = SpecificationFile();
  report_base_ = file.empty() ? std::string() : framework::PrintModule::ReportBaseName(file);
  if (report_base_.empty()) {
    messages().ShowErrorMsg("", kNoSpecification);
    return false;
  }
  // A name stored before the chooser checked it (or holding a bracket) is
  // refused here as a report that does not open.
  std::string base = report_base_;
  // CataloguedSpecification gets a copy it may change. report_base_ takes that name only once the
  // report is open, and PrintForms later prints under it.
  if (!CataloguedSpecification(file, &base) ||
      !printer_->OpenReport(SpecificationReport(base), base, kProgram, &control())) {
    TakePending(messages());
    messages().ShowErrorMsg("", kOpenFailed, Value(std::string()), Value(std::string()));
    return false;
  }
  report_base_ = base;
  framework::PrintModule::SetCompanyParams(*printer_, main().company());
  return true;
}

void FormRunScreen::PrintRun() {
  if (!framework::PrintModule::PrintOk(*printer_)) return;
  const int pointer = desktop().mouse_pointer;
  desktop().mouse_pointer = ui::kPointerHourglass;
  // Each exit after this point has to call done, or the hourglass would stay. Calling it twice
  // does no harm, since it sets the same saved pointer again.
  const auto done = [&] { desktop().mouse_pointer = pointer; };
  // The style has to be read before PrintForms, which derives the advice style from it, and before
  // Numbering, which sends it to the posting view.
  report_style_ = static_cast<std::int16_t>(Whole(Location(QM_FIELD(QMFORM, REPSTYLE))));
  if (!OpenSpecification()) return done();
  const std::int32_t destination = printer_->PrintDestination();
  // There are two kinds of failure: false means PrintForms stopped and dealt with its own
  // messages, while true with printed_ still false means the report did not print and left no
  // reason.
  if (!PrintForms(false)) return done();
  if (!printed_) {
    messages().ShowErrors();
    return done();
  }
  // A preview put nothing on the stock: there is nothing to accept.
  const bool asks = (mode_ == RunMode::kCheques && report_style_ != 3 && report_style_ != 4) ||
                    (mode_ == RunMode::kReceipts && unposted());
  if (asks && destination != host::report::kToPreview) {
    // documents_ was counted by the ReferenceCheck inside PrintForms, and the next number has not
    // moved yet, so together they describe the numbers this run used.
    const RunNumbers run = NumbersOfRun(LocationNextNumber(), documents_);
    // The pointer goes back before the question is put, and before ApplyAnswer saves the pointer
    // for itself; otherwise it would save and restore the hourglass.
    done();
    ApplyAnswer(AskRun(printed_, run));
  }
  done();
}

bool FormRunScreen::PrintForms(bool aligned) {
  // Reset first, because the early returns below leave it as it is and both callers read it after
  // the call.
  printed_ = false;
  const int pointer = desktop().mouse_pointer;
  desktop().mouse_pointer = ui::kPointerHourglass;
  const auto done = [&] { desktop().mouse_pointer = pointer; };
  const bool cheques = mode_ == RunMode::kCheques;
  // Cheques come only from unposted batches: the box is hidden then, and
  // checked.
  const bool batches = cheques || unposted();
  // An alignment run skips this check because AlignRun has already made it with the alignment
  // status. Posted receipts and deposits have their numbers, so there is nothing to check.
  if (!aligned && batches) {
    if (ReferenceCheck(false)) return done(), false;
    // Deposits are left out because ReferenceCheck does not count them: their documents_ is 0 even
    // when the range holds entries.
    if (mode_ != RunMode::kDeposits && documents_ == 0) {
      done();
      messages().ShowInfoMsg("", kNothingInRange);
      return false;
    }
  }
  advice_style_ = cheques && (report_style_ == 3 || report_style_ == 4);
  // The question comes up only for styles 3 and 4. Yes limits the run to cheques already printed;
  // any other answer leaves the printed flag out of the selection.
  advices_only_ = advice_style_ && messages().AskYesNo(Msg(kAdvicesOnly)) == ui::kAnswerYes;
  framework::PrintModule::SetStdReportParams(*printer_, services(), UIName(),
                                             main().company().multicurrency, report_base_,
                                             Trimmed(main().user().user_id));
  const std::string bank = loaded_bank_;
  // Only an ordinary run of posted deposits goes without these parameters.
  if (aligned || batches || mode_ == RunMode::kReceipts) {
    // The form's parameters.
    const bool high = aligned && mode_ != RunMode::kCheques && !unposted();
    // An alignment form for posted receipts or deposits carries 999999999 instead of a number from
    // the stock. These are the same runs for which AlignmentNumbering records nothing.
    start_number_ = high ? 999999999 : LocationNextNumber();
    const std::int32_t lines = Whole(Location(QM_FIELD(QMFORM, LINESPPAGE)));
    printer_->SetReportParam("BANKCODE", bank);
    printer_->SetReportParam("DOCPREFIX", Location(QM_FIELD(QMFORM, PREFIX)));
    printer_->SetReportParam("NEXTDOCNO", std::to_string(start_number_));
    printer_->SetReportParam("NODETAILLINES", std::to_string(lines <= 0 ? 1 : lines));
  }
  std::string selection;
  // An alignment run selects by batch range even when the screen is set to posted documents; the
  // reference range serves only ordinary posted runs.
  if (aligned || batches) {
    const std::string from = Trimmed(control().Item(kBatches, 0).Get(ui::props::kText).Text());
    const std::string to = Trimmed(control().Item(kBatches, 1).Get(ui::props::kText).Text());
    std::string label = Msg(kBatchLabel);
    framework::PrintModule::SetRangeParam(*printer_, services(), Value(from), Value(to), kBatchWidth,
                                          &label, "BATCHES");
    label = Msg(kEntryLabel);
    // The full span of entry numbers, the same "00000" to "99999" that BatchSelection puts into
    // the criteria.
    framework::PrintModule::SetRangeParam(*printer_, services(), Value("00000"), Value("99999"),
                                          kEntryWidth, &label, "ENTRIES");
    if (aligned) printer_->SetReportParam("ALIGNMNT", "Y");
    selection = BatchSelection({mode_, bank, from, to, advice_style_, advices_only_, unposted()});
  } else {
    const std::string from = Trimmed(control().Item(kReferences, 0).Get(ui::props::kText).Text());
    const std::string to = Trimmed(control().Item(kReferences, 1).Get(ui::props::kText).Text());
    // The raw call gets the quotes as part of the value: bank MAIN is passed as "MAIN" with its
    // quotation marks.
    if (mode_ == RunMode::kDeposits) printer_->SetReportParamRaw("Bank Code", "\"" + bank + "\"");
    std::string label = Msg(kReceiptLabel);
    framework::PrintModule::SetRangeParam(*printer_, services(), Value(RightAligned(from)),
                                          Value(RightAligned(to)), kReferenceWidth, &label,
                                          "Receipts");
    selection = mode_ == RunMode::kReceipts ? PostedReceiptSelection(by_detail(), bank, from, to)
                                            : PostedDepositSelection(bank, from, to);
  }
  printer_->SetSelectionCriteria(selection);
  // The pointer is given back before the report runs, so the user does not face an hourglass in
  // the report's own windows.
  done();
  printed_ = printer_->PrintReport(SpecificationReport(report_base_), {}, {}, &control());
  if (!printed_) {
    // A pending text is shown and makes the result false. Without one the method still returns
    // true, and the caller sees from printed_ that nothing was printed.
    const std::string why = TakePending(messages());
    if (!why.empty()) {
      messages().ShowErrorMsg("", kPrintFailed, Value(why));
      messages().ShowErrors();
      return false;
    }
  }
  return true;
}

// The view's check of the numbers a run will issue; true for a duplicate
// (the view said why). Deposit slips are not checked.
bool FormRunScreen::ReferenceCheck(bool aligned) {
  // Both results are cleared before the deposit test, so a deposit run does not see the duplicate
  // flag or count of an earlier run.
  duplicate_ = false;
  documents_ = 0;
  if (mode_ == RunMode::kDeposits) return false;
  // Numbering sends this number to the view as the start of the run, so it has to be fresh before
  // the call.
  start_number_ = LocationNextNumber();
  // The view reads CHKSTATUS 1 as an alignment run (one form) and counts
  // the run's forms otherwise.
  Numbering(PostType(), aligned ? kAlignment : kVoid, 1);
  // Numbering's own result can be ignored here, because it sets duplicate_ when the check itself
  // fails; a failed check therefore stops the run just as a duplicate does.
  return duplicate_;
}

// One command of the posting view, active only around it. The alignment
// form (CHKSTATUS 1, no check) is numbered on one entry; every other
// command covers the bank's batch range.
bool FormRunScreen::Numbering(std::int16_t post_type, std::int16_t status, std::int16_t check) {
  ui::DataSource& post = ds("dsQMPOST");
  bool ok = false;
  try {
    if (!post.active()) framework::OpenSource(*this, post, kProgram);
    // Both values matter: status 1 with check 1 is the check before an alignment run and covers
    // the batch range, while status 1 with check 0 numbers one form on one entry.
    const bool single = status == kAlignment && check == 0;
    const Value bank(loaded_bank_);
    Value from(Trimmed(control().Item(kBatches, 0).Get(ui::props::kText).Text()));
    Value to(Trimmed(control().Item(kBatches, 1).Get(ui::props::kText).Text()));
    // Relies on FindAlignmentEntry having filled align_batch_ and align_entry_ just before.
    if (single) from = to = Value(align_batch_);
    // The command goes first: a put of SWGETRANGE then fills no range.
    post.Put(QM_FIELD(QMPOST, POSTTYPE), Value(post_type), false);
    // A refusal of this one field does not stop the command, since the range is put field by field
    // below.
    try {
      post.Put(QM_FIELD(QMPOST, SWGETRANGE), Value(single ? 0 : 1), false);
    } catch (const ui::UiException&) {
      errors().Clear();
    }
    TakePending(messages());
    std::vector<std::pair<const char*, Value>> fields = {
        {QM_FIELD(QMPOST, BANKCODEFR), bank},
        {QM_FIELD(QMPOST, BANKCODETO), bank},
        {QM_FIELD(QMPOST, BATCHIDFR), from},
        {QM_FIELD(QMPOST, BATCHIDTO), to},
        {QM_FIELD(QMPOST, SWRECON), Value(0)},
        {QM_FIELD(QMPOST, POSTTYPE), Value(post_type)},
        {QM_FIELD(QMPOST, CHKSTATUS), Value(status)},
    };
    // RunPostCommand puts the fields in list order, so for a single form the entry number follows
    // its batch and status and comes before the numbering fields.
    if (single) fields.emplace_back(QM_FIELD(QMPOST, ENTRYNO), Value(align_entry_));
    const std::pair<const char*, Value> rest[] = {
        {QM_FIELD(QMPOST, CHKSOURCE),
         Value(Trimmed(control().Item(kSourceCode).Get(ui::props::kText).Text()))},
        {QM_FIELD(QMPOST, CHKSTARTNO), Value(std::to_string(start_number_))},
        {QM_FIELD(QMPOST, CHKENDNO), Value(run_last_)},
        {QM_FIELD(QMPOST, CHKLASTVAL), Value(run_last_accepted_)},
        {QM_FIELD(QMPOST, CHKSTYLE), Value(report_style_)},
        {QM_FIELD(QMPOST, CHKLINES),
         Value(static_cast<std::int16_t>(Whole(Location(QM_FIELD(QMFORM, LINESPPAGE)))))},
        {QM_FIELD(QMPOST, CHKPREFIX), Value(Location(QM_FIELD(QMFORM, PREFIX)))},
        {QM_FIELD(QMPOST, UNIQUIFIER),
         Value(static_cast<std::int16_t>(Whole(Location(QM_FIELD(QMFORM, UNIQUIFIER)))))},
        {QM_FIELD(QMPOST, SWCHKREF), Value(check)},
        // Cheques come only from unposted batches.
        {QM_FIELD(QMPOST, SWUNPOSTED), Value(mode_ == RunMode::kCheques || unposted() ? 1 : 0)},
    };
    for (const auto& f : rest) fields.push_back(f);
    const std::int32_t code = RunPostCommand(post, fields);
    // The results are fields of the posting view, so they are read before ClosePost deactivates
    // it.
    if (check != 0) {
      duplicate_ = post.FieldValue(QM_FIELD(QMPOST, SWPOSTDUP)).Int() != 0;
      documents_ = post.FieldValue(QM_FIELD(QMPOST, CHKNOLINES)).Int();
    }
    messages().ShowErrors();
    // Only 0 is success; a return code of the view and the -1 of RunPostCommand both count as
    // failure.
    ok = code == 0;
  } catch (const ui::UiException&) {
    errors().Clear();
    messages().ShowErrors();
  }
  // Stands after the catch so that the view is closed on the failing path too.
  ClosePost(post);
  // A check that did not run cannot tell that the numbers are free.
  if (!ok && check != 0) duplicate_ = true;
  // A check issues no numbers, so the list and processed_ are left alone; only a command that
  // succeeded goes on to reload them.
  if (!ok || check != 0) return ok;
  // The list shows the new numbers; the location is read again.
  const std::int32_t before = start_number_;
  // The bookmark has to be taken before FilterLists reloads the list. Going back to it puts the
  // data source on the same location again; otherwise LocationNextNumber could read another
  // location's number and the difference below would be meaningless.
  const Value mark = ds("dsChequesReceipts").RecordBookMark();
  FilterLists();
  forms_->GoToBookMark(mark);
  start_number_ = LocationNextNumber();
  // The count comes from how far the location's next number moved: a start of 101 and a next
  // number of 104 give 3.
  processed_ = start_number_ - before;
  return true;
}

// ---- The alignment

void FormRunScreen::AlignRun() {
  if (!framework::PrintModule::PrintOk(*printer_)) return;
  const int pointer = desktop().mouse_pointer;
  desktop().mouse_pointer = ui::kPointerHourglass;
  const auto done = [&] { desktop().mouse_pointer = pointer; };
  report_style_ = static_cast<std::int16_t>(Whole(Location(QM_FIELD(QMFORM, REPSTYLE))));
  if (!OpenSpecification()) return done();
  // The check runs with the alignment status, and a duplicate ends the run before anything is put
  // on paper.
  if (ReferenceCheck(true)) return done();
  const bool ok = PrintForms(true);
  done();
  // printed_ decides here, not the return value, because PrintForms can return true without having
  // printed.
  if (printed_) {
    AlignmentNumbering(ok ? kAlignment : kVoid);
  } else {
    messages().ShowErrors();
  }
}

// The first document of the range an alignment form is numbered on (the
// posting view numbers one form on one entry): the oldest batch's first
// unprinted cheque or receipt.
bool FormRunScreen::FindAlignmentEntry() {
  // Emptied first so that a search without a hit leaves no entry of an earlier alignment behind.
  align_batch_.clear();
  align_entry_.clear();
  const std::string from = Trimmed(control().Item(kBatches, 0).Get(ui::props::kText).Text());
  const std::string to = Trimmed(control().Item(kBatches, 1).Get(ui::props::kText).Text());
  const bool cheques = mode_ == RunMode::kCheques;
  using framework::TextCondition;
  std::string batches = framework::TextRange(QM_FIELD(QMBCTL, BATCHID), from, to) + " AND " +
                        TextCondition(QM_FIELD(QMBCTL, BANKCODE), "=", loaded_bank_) + " AND " +
                        TextCondition(QM_FIELD(QMBCTL, ACTIVESW), "=", "A") + " AND " +
                        Condition(QM_FIELD(QMBCTL, SWTOPOST), "!=", 0);
  // For cheques the batch must also have SWPRINTDEP at 0; receipts have no such limit.
  if (cheques) batches += " AND " + Condition(QM_FIELD(QMBCTL, SWPRINTDEP), "=", 0);
  // The sign of the total separates cheques from receipts, and an entry with a total of zero is
  // passed over for both.
  const std::string entries = Condition(QM_FIELD(QMBTHD, SWCHQPRN), "=", 0) + " AND " +
                              Condition(QM_FIELD(QMBTHD, TOTAMOUNT), cheques ? "<" : ">", 0);
  try {
    ui::DataSource& control_ds = ds("dsQMBCTL");
    ui::DataSource& header = ds("dsQMBTHD");
    control_ds.Browse(batches, true);
    for (bool more = control_ds.GoTop(); more; more = control_ds.GoNext()) {
      // This filter names no batch, so the search depends on dsQMBTHD following the current
      // dsQMBCTL record, the link ComposeEntry sets up. A batch without a matching entry is
      // skipped.
      header.Browse(entries, true);
      if (header.GoTop()) {
        align_batch_ = Trimmed(control_ds.FieldValue(QM_FIELD(QMBCTL, BATCHID)).Text());
        align_entry_ = Trimmed(header.FieldValue(QM_FIELD(QMBTHD, ENTRYNO)).Text());
        return true;
      }
    }
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  return false;
}

void FormRunScreen::AlignmentNumbering(std::int16_t kind) {
  // Deposits and posted receipts take no new numbers from the location, so their alignment forms
  // end here without a question.
  if (mode_ == RunMode::kDeposits || (mode_ == RunMode::kReceipts && !unposted())) return;
  const std::string word = Msg(mode_ == RunMode::kCheques ? kChequeWord : kReceiptWord);
  const std::string question = messages().GetMsg(kind == kAlignment ? kAlignQuestion : kVoidQuestion,
                                                 Value(word), Value(word));
  // The second button is the default, and any answer but Yes leaves the location's numbers as they
  // were.
  if (messages().AskYesNo(question, {}, ui::kBoxDefaultButton2) != ui::kAnswerYes) return;
  start_number_ = LocationNextNumber();
  // One form uses one number, so start, last and last accepted are the same: with next number 57
  // all three are 57.
  run_last_ = run_last_accepted_ = start_number_;
  bool ok = false;
  if (kind == kAlignment) {
    // The order matters: Numbering reads the batch and entry found here, and when none is found it
    // is not called, so the failure message below appears.
    ok = FindAlignmentEntry() && Numbering(PostType(), kind, 0);
  } else {
    ok = Numbering(PostType(), kind, 0);
  }
  if (!ok) messages().ShowInfoMsg("", kAlignFailed, Value(TakePending(messages())));
}

// ---- The answer of the accept/reject dialog

void FormRunScreen::ApplyAnswer(const RunAnswer& answer) {
  const int pointer = desktop().mouse_pointer;
  // While the report is still printing the answer is not applied: no number is recorded and the
  // user only gets the message.
  if (printer_->PrintStatus() == framework::ReportPrinter::kPrinting) {
    messages().ShowInfoMsg("", kAcceptFailed, Value(std::string()));
    return;
  }
  desktop().mouse_pointer = ui::kPointerHourglass;
  const std::int32_t first = LocationNextNumber();
  // CallOfAnswer turns the answer into the command's status, start, end and last value, counted
  // from the location's present next number. Without `send` nothing goes to the posting view.
  const NumberingCall call = CallOfAnswer(answer, first);
  processed_ = 0;
  if (call.send) {
    start_number_ = call.start;
    run_last_ = call.end;
    run_last_accepted_ = call.last_value;
    // Numbering sets processed_ itself when it succeeds; a failure is reported as 0 documents.
    if (!Numbering(PostType(), call.status, 0)) processed_ = 0;
  }
  desktop().mouse_pointer = pointer;
  const bool receipts = mode_ == RunMode::kReceipts;
  // Exactly one document has its own text without a count; 0 and 3 both go through the plural text
  // with the number filled in.
  if (processed_ == 1) {
    messages().ShowInfoMsg("", receipts ? kOneReceipt : kOneCheque);
  } else {
    messages().ShowInfoMsg("", receipts ? kReceipts : kCheques, Value(std::to_string(processed_)));
  }
}

}  // namespace screens::batch_processing
