// The Apply Amounts form's document list: filling it from the selection
// panel, applying and unapplying a row, typed amounts, Auto, locating a
// document, the mode typed and the finders of the starting value, the
// starting customer and the document number.
#include <algorithm>
#include <string>

#include "apply_form.h"
#include "batch_entry_screen.h"
#include "batch_layouts.h"
#include "screens/framework/filter_texts.h"
#include "form_steps.h"
#include "host/core/decimal.h"
#include "host/core/text.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "modules/ap_layout.h"
#include "modules/ar_layout.h"

namespace screens::batch_entry {

namespace ui = host::ui;
namespace M = host::modules;
using ui::Value;

namespace {

constexpr char kApplyDocumentRefused[] =
    "An Apply Document allocation must not have a Receipt or Payment Amount entered in the entry "
    "details.";

// Compares the two texts as decimals, not character by character. A text that does not parse, on
// either side, makes them count as different, so Auto goes on to the next row instead of stopping
// there.
bool SameAmount(const std::string& a, const std::string& b) {
  host::core::Decimal x, y;
  if (host::core::Decimal::Parse(host::core::Trimmed(a), &x) != 0 ||
      host::core::Decimal::Parse(host::core::Trimmed(b), &y) != 0)
    return false;
  return x == y;
}

}  // namespace

// ---- Filling

bool ApplyAmountsForm::FillApplyList() {
  // A read-only form works on the posted list instead, so it has nothing to fill here. The result
  // tells Go whether the Auto button may be enabled.
  if (ReadOnly() || documents_ == nullptr) return false;
  ui::ViewGrid& list = List();
  // Redrawing stays off while the rows are replaced. Each way out below turns it on again, the
  // refusal and the catch included; a new return must do the same or the list stays frozen.
  list.Set(ui::props::kRedraw, false);
  try {
    SelectionFacts f;
    f.payables = Payables();
    f.national = gb_.NationalAccount;
    f.refund = gb_.RefundEntry;
    f.payer = Text(header_, QM_FIELD(QMBTHD, MISCCODE));
    f.start_customer = form_->Item("fecARCUS_IDCUST").Get(ui::props::kText).Text();
    f.start = form_->Item("fecAPAR_DOCS").Get(ui::props::kText).Text();
    f.order = ChosenItem(form_->Item("lSort"));
    f.show = ChosenItem(form_->Item("lShow"));
    f.mode = mode_;
    const std::optional<DocumentSelection> selection = SelectDocuments(f);
    // An empty selection means the starting value does not suit the chosen order. The return comes
    // before Order and Browse, so the rows of the previous fill stay in place.
    if (!selection) {
      list.Set(ui::props::kRedraw, true);
      screen_.messages().PutErrorMsg(
          screen_.messages().GetMsg(23998, "The starting balance is not a number."));
      screen_.messages().ShowErrors();
      return false;
    }
    documents_->Set(ui::props::kOrder, selection->key);
    documents_->Browse(selection->filter, true);
    list.Refresh();
    list.Set(ui::props::kRedraw, true);
    if (!list.Empty()) list.SelectRow(1);
    // Records which entry the list was filled for: batch 12, entry 3 gives "12/3". It is set only
    // after the browse went through.
    gb_.ApplyListEntry = gb_.CurrentBatchID + "/" + gb_.CurrentEntryNo;
    // The document applied stays shown whatever row the list stands on.
    if (mode_ == kApplyDocument)
      form_->Item("fecAPAR_DOCS_PP").Set(ui::props::kText, remembered_number_);
    RefreshJobsButton();
    EnableAdjustments();
    return true;
  } catch (...) {
    const std::string text = screen_.CaughtText();
    list.Set(ui::props::kRedraw, true);
    screen_.messages().PutErrorMsg(screen_.messages().GetMsg(23998, text));
    screen_.messages().ShowErrors();
    return false;
  }
}

void ApplyAmountsForm::Go() {
  // The going_ flag keeps a second call from starting while a fill is still running. FillApplyList
  // reports failure through its result, so the pointer and the flag are put back after a failed
  // fill as well.
  if (ReadOnly() || gb_.BatchReadyToPost || going_) return;
  going_ = true;
  const int pointer = screen_.desktop().mouse_pointer;
  screen_.desktop().mouse_pointer = ui::kPointerHourglass;
  const bool filled = FillApplyList();
  screen_.desktop().mouse_pointer = pointer;
  Enable("APP_Auto_Button", filled);
  going_ = false;
}

// ---- Rows

std::string ApplyAmountsForm::CellText(const std::string& field, const std::string& stored) {
  // During a save the caller gets the stored code itself; the words below are for display only.
  if (gb_.Saving) return stored;
  const std::string value = host::core::Trimmed(stored);
  // Only 1 and 2 have words of their own. Anything else, an empty value included, reads as "No".
  if (field == QM_FIELD(QMALLOC, SWAPPLY)) {
    if (value == "1") return "Yes";
    return value == "2" ? "Pending" : "No";
  }
  if (field == QM_FIELD(QMALLOC, SWJOB)) return value == "1" ? "Yes" : "No";
  if (field == QM_FIELD(QMALLOC, TXTTRXTYPE)) {
    // The digit is the index: "3" gives '3' - '0' = 3, "Credit Note". The empty first entry only
    // keeps the numbers aligned, since 0 fails the range test and falls through to the stored
    // text.
    static const char* const kTypes[] = {"", "Invoice", "Debit Note", "Credit Note", "Interest"};
    if (value.size() == 1 && value[0] >= '1' && value[0] <= '4') return kTypes[value[0] - '0'];
  }
  return stored;
}

// Decides for each cell whether typing is accepted, and AmountTyped asks it again before it stores
// anything. Two fields can be open, the applied amount and the discount; the rest are closed.
bool ApplyAmountsForm::CanEditCell(int row, const std::string& field) {
  if (NoChanges()) return false;
  ui::ViewGrid& list = List();
  // The tests below compare with codes such as "1", not with CellText's "Yes" or "Invoice". A
  // field that has no column in the list reads as empty and so matches no code.
  const auto stored = [&](const char* f) {
    const int col = list.ColumnOf(f);
    return col == 0 ? std::string() : host::core::Trimmed(list.FieldText(row, col));
  };
  // With ZeroEntry on, the amount opens only on a row already applied. A pending row, code 2,
  // stays closed.
  if (field == QM_FIELD(QMALLOC, APPLAMOUNT))
    return !(gb_.ZeroEntry && stored(QM_FIELD(QMALLOC, SWAPPLY)) != "1");
  // A discount needs an applied amount to go with it and is taken on invoices only, type 1.
  if (field == QM_FIELD(QMALLOC, DISCOUNT))
    return NonZeroAmount(stored(QM_FIELD(QMALLOC, APPLAMOUNT))) &&
           stored(QM_FIELD(QMALLOC, TXTTRXTYPE)) == "1";
  return false;
}

void ApplyAmountsForm::RefreshRow(int row) {
  Attempt([&] { List().ReadRow(row); });
}

// The puts go straight to the data sources and past these controls, so the controls have to be
// told to show the record again.
void ApplyAmountsForm::RefreshTotals() {
  for (const char* name : {"fecQMALLOC_TOTAPPLAMT", "fecQMALLOC_TOTUNAPPL", "fecQMBTDT_TOTAPPLDSC",
                           "fecQMBTDT_MISCAMOUNT", "fecQMBTDT_BATCHAMOUNT",
                           "fecQMBTDT_MISCAMOUNT_PP"}) {
    Attempt([&] { static_cast<ui::FieldEditControl&>(form_->Item(name)).RecordShown(); });
  }
}

// Applies or unapplies one row. The applied amount decides the direction, not SWAPPLY: a row with
// 25.00 applied gets 0 put and is unapplied, and a row with no amount gets 1, even if it is marked
// pending.
void ApplyAmountsForm::ToggleApply(int row) {
  if (NoChanges() || documents_ == nullptr) return;
  ui::ViewGrid& list = List();
  // The puts name no row and act on the current record, so the row must be selected first. If that
  // fails, nothing is put.
  if (row < 1 || row > list.RowCount() || !list.SelectRow(row)) return;
  try {
    if (NonZeroAmount(documents_->FieldValue(QM_FIELD(QMALLOC, APPLAMOUNT)).Text())) {
      documents_->Put(QM_FIELD(QMALLOC, SWAPPLY), Value(0), true);
    } else {
      // For a job document the apply method goes in before SWAPPLY, so that it is in place when
      // the document is applied. It has its own Attempt, apart from the put that follows.
      if (screen_.main().applications().pm && Text(documents_, QM_FIELD(QMALLOC, SWJOB)) == "1")
        Attempt([&] {
          sub_->Put(QM_FIELD(QMBTSD, APPLYMETH), Value(screen_.GetJobApplyType()), false);
        });
      documents_->Put(QM_FIELD(QMALLOC, SWAPPLY), Value(1), true);
    }
  } catch (...) {
    // A refused put does not end the method. AfterRowPut still runs, so the row and the totals
    // show what the view now holds.
    screen_.errors().Clear();
  }
  AfterRowPut(row);
}

// The common end of ToggleApply and AmountTyped. The row and totals are reread after the put,
// because applying one document also moves the entry's applied and unapplied amounts.
void ApplyAmountsForm::AfterRowPut(int row) {
  // What the view made of it, refused or not.
  screen_.messages().ShowErrors();
  RefreshRow(row);
  RefreshTotals();
  MarkAllocationChanged();
  RefreshJobsButton();
  EnableAdjustments();
}

// Stores an amount or discount typed into the list. The event carries the row at 0, the field at
// 2, the text at 3 and, at 4, the flag that takes the put over from the list, hence the test for
// five arguments.
void ApplyAmountsForm::AmountTyped(ui::Event& e) {
  if (e.args.size() < 5) return;
  // The put is the form's: the list's own would also save the row, and an
  // open document is never written from here.
  e.args[4] = true;
  const int row = e.args[0].Int();
  const std::string field = e.args[2].Text(), text = e.args[3].Text();
  // The flag is already set here, so text typed into a closed cell is stored neither by the list
  // nor by the form.
  if (!CanEditCell(row, field) || !List().SelectRow(row)) return;
  try {
    documents_->Put(field, Value(text), true);
  } catch (...) {
    screen_.errors().Clear();
  }
  AfterRowPut(row);
}

// Applies documents from the current row downwards until the applied total equals the entry's
// amount. With ten rows and row 4 current it tries rows 4 to 10 and leaves rows 1 to 3 alone.
void ApplyAmountsForm::Auto() {
  if (ReadOnly() || documents_ == nullptr) return;
  ui::ViewGrid& list = List();
  if (list.Empty()) return;
  list.Set(ui::props::kRedraw, false);
  const int rows = list.RowCount();
  // The lower bound of 1 covers a list that has no current row.
  for (int row = std::max(1, list.current_row()); row <= rows; ++row) {
    // Tested before each row, because the previous put may have changed the total. If the amounts
    // match at the start, no document is applied.
    if (SameAmount(Text(detail_, QM_FIELD(QMBTDT, TOTAPPLAMT)),
                   Text(detail_, QM_FIELD(QMBTDT, MISCAMOUNT))))
      break;
    // SWAUTALLOC is set ahead of the put that applies the row, and goes back to 0 after the loop
    // so that later puts made by hand do not run under it.
    Attempt([&] {
      detail_->Put(QM_FIELD(QMBTDT, SWAUTALLOC), Value(gb_.BankAutoAllocate ? 1 : 0), false);
    });
    // Without the right row current, the put would land on another document.
    if (!list.SelectRow(row)) break;
    try {
      documents_->Put(QM_FIELD(QMALLOC, SWAPPLY), Value(1), true);
    } catch (...) {
      screen_.errors().Clear();
    }
    RefreshRow(row);
  }
  // Row 1 exists, since an empty list returned above. It is selected while redrawing is still off,
  // so the walk through the rows is not shown.
  list.SelectRow(1);
  RefreshTotals();
  list.Set(ui::props::kRedraw, true);
  Attempt([&] { detail_->Put(QM_FIELD(QMBTDT, SWAUTALLOC), Value(0), false); });
  screen_.messages().ShowErrors();
  MarkAllocationChanged();
  RefreshJobsButton();
  EnableAdjustments();
}

// Finds a typed document number and moves the visible list to it. The box is cleared whether or
// not it was found; with an empty box the method only moves the focus to the list.
void ApplyAmountsForm::LocateDocument() {
  ui::Control& box = form_->Item("txtLocateInvoice");
  const std::string typed = host::core::Trimmed(box.Get(ui::props::kText).Text());
  if (!typed.empty()) {
    bool found = false;
    if (ReadOnly()) {
      try {
        // The posted record is looked up by batch, entry, detail, document and payment number, so
        // all five are put before Read.
        posted_->Put(QM_FIELD(QMBTSD, BATCHID), Value(Text(header_, QM_FIELD(QMBTHD, BATCHID))),
                     false);
        posted_->Put(QM_FIELD(QMBTSD, ENTRYNO), Value(Text(header_, QM_FIELD(QMBTHD, ENTRYNO))),
                     false);
        posted_->Put(QM_FIELD(QMBTSD, DETAILNO), Value(Text(detail_, QM_FIELD(QMBTDT, DETAILNO))),
                     false);
        posted_->Put(QM_FIELD(QMBTSD, DOCNUMBER), Value(typed), false);
        posted_->Put(QM_FIELD(QMBTSD, PAYNUMBER), Value(1), false);
        found = posted_->Read() && PostedList().GoToBookMark(posted_->RecordBookMark());
      } catch (...) {
        screen_.errors().Clear();
      }
    } else if (!List().Empty()) {
      // The puts below overwrite the key fields of the current record, so its place is noted first
      // and restored if the search fails.
      Value mark;
      Attempt([&] { mark = documents_->RecordBookMark(); });
      try {
        documents_->Put(QM_FIELD(QMALLOC, IDINVC), Value(typed), false);
        documents_->Put(QM_FIELD(QMALLOC, CNTPAYM), Value(1), false);
        // Both halves must succeed. A document that can be read but is not among the rows of the
        // list counts as not found.
        found = documents_->Read() && List().GoToBookMark(documents_->RecordBookMark());
      } catch (...) {
        screen_.errors().Clear();
      }
      // Not found: the row shown before stays current.
      if (!found) {
        Attempt([&] { documents_->GoToBookMark(mark); });
        Attempt([&] { List().GoToBookMark(mark); });
      }
    }
    if (!found) screen_.messages().ShowInfoMsg(screen_.messages().GetMsg(23940, typed));
    box.Set(ui::props::kText, std::string());
  }
  Attempt([&] { form_->SetFocus(ReadOnly() ? PostedList() : List()); });
}

// ---- Modes and the prepayment panel

void ApplyAmountsForm::ModeTyped() {
  // Values put while the form loads are not a choice by the user and must not reset the entry.
  if (loading_) return;
  // Stays 0 if the field cannot be read.
  std::int32_t mode = 0;
  Attempt([&] {
    mode = static_cast<std::int32_t>(documents_->FieldValue(QM_FIELD(QMALLOC, ALLOCMODE)).Int());
  });
  // Applying to a single document requires both entry amounts to be zero. With a debit of 50.00
  // the mode goes back to 0, in the view and in the control; if the form was in mode 0 before, the
  // test below finds no change and only refills the list.
  if (mode == kApplyDocument && (NonZeroAmount(Text(detail_, QM_FIELD(QMBTDT, DEBITAMT))) ||
                                 NonZeroAmount(Text(detail_, QM_FIELD(QMBTDT, CREDITAMT))))) {
    Attempt([&] { documents_->Put(QM_FIELD(QMALLOC, ALLOCMODE), Value(0), true); });
    screen_.messages().ShowErrorMsg(kApplyDocumentRefused);
    mode = 0;
    Attempt([&] { static_cast<ui::FieldEditControl&>(form_->Item("fecQMBTSD_ALLOCMODE")).RecordShown(); });
  }
  Attempt([&] { detail_->Put(QM_FIELD(QMBTDT, ALLOCMODE), Value(mode), true); });
  screen_.messages().ShowErrors();
  if (mode == mode_) {
    // Refused: the line stays as it was, its list filled again.
    Go();
    return;
  }
  // The new mode is stored before the calls below, because the layout and the field reset both
  // read mode_. The rows are cleared because they were selected under the old mode.
  mode_ = gb_.AllocMode = mode;
  List().ClearRows();
  LayoutByAllocationMode();
  ResetModeFields();
  MarkAllocationChanged();
  Enable("APP_Job_Button", false);
}

// Types 0 to 2 each have a caption; type 1 takes message 23915. For another value the caption
// stays, but the finder is set up again all the same, since it depends on the type too.
void ApplyAmountsForm::DocumentTypeChanged() {
  std::int32_t type = 0;
  Attempt([&] {
    type = static_cast<std::int32_t>(documents_->FieldValue(QM_FIELD(QMALLOC, DOCTYPE)).Int());
  });
  constexpr std::int32_t labels[3] = {23914, 23915, 23916};
  if (type >= 0 && type <= 2) SetCaption("lblDocumentNumber", screen_.messages().GetMsg(labels[type]));
  SetupPrepayFinder();
}

// Collects the facts, lets PrepayFinderFor decide, and copies the answer into the finder of the
// number field. It must run again whenever the mode, the document type or the number's source
// changes. A fact that cannot be read keeps its default.
void ApplyAmountsForm::SetupPrepayFinder() {
  PrepayFacts f;
  f.mode = mode_;
  f.payables = Payables();
  f.national = gb_.NationalAccount;
  Attempt([&] {
    f.doc_type =
        static_cast<std::int32_t>(documents_->FieldValue(QM_FIELD(QMALLOC, DOCTYPE)).Int());
  });
  f.po_active = screen_.main().applications().po;
  Attempt([&] {
    f.select_from = static_cast<std::int32_t>(sub_->FieldValue(QM_FIELD(QMBTSD, SELECTFROM)).Int());
  });
  f.payer = Text(header_, QM_FIELD(QMBTHD, MISCCODE));
  f.line_code = Text(detail_, QM_FIELD(QMBTDT, MISCCODE));
  f.start_customer = form_->Item("fecARCUS_IDCUST").Get(ui::props::kText).Text();
  const PrepayFinderSetup setup = PrepayFinderFor(f);
  auto& number = static_cast<ui::FieldEditControl&>(form_->Item("fecAPAR_DOCS_PP"));
  ui::Finder& finder = number.finder();
  finder.ViewID = setup.view;
  finder.DisplayFieldIDs = setup.display;
  finder.Filter = setup.filter;
  // A returned field of 0 means there is none, so the list is left empty instead of holding a 0.
  finder.ReturnFieldIDs = setup.returned == 0 ? std::vector<std::int32_t>{}
                                              : std::vector<std::int32_t>{setup.returned};
  // Without a view there is nothing to search, so the finder button goes away.
  number.ShowButtons(!setup.view.empty(), false);
}

// Prepares the field's own finder just before it opens. Setting the second argument to 1 stops it
// from opening, as happens when changes are barred or the mode takes no document number.
void ApplyAmountsForm::DocumentNumberFinder(ui::Event& e) {
  if (e.args.empty() || e.args[0].Int() != ui::kButtonFinder) return;
  if (NoChanges() || (mode_ != kPrepayment && mode_ != kApplyDocument)) {
    if (e.args.size() > 1) e.args[1] = 1;
    return;
  }
  std::int32_t type = 0;
  Attempt([&] {
    type = static_cast<std::int32_t>(documents_->FieldValue(QM_FIELD(QMALLOC, DOCTYPE)).Int());
  });
  // An A/P prepayment by PO number asks where the number comes from first.
  if (mode_ == kPrepayment && Payables() && type == 1 && screen_.main().applications().po)
    screen_.SelectPoSource();
  // Repeated after the question above so that the facts are read as they stand now. The settings
  // below refine this setup and must come after it.
  SetupPrepayFinder();
  ui::Finder& finder = static_cast<ui::FieldEditControl&>(form_->Item("fecAPAR_DOCS_PP")).finder();
  finder.InitKeyType = 3;
  const Value typed(form_->Item("fecAPAR_DOCS_PP").Get(ui::props::kText).Text());
  // The search starts at the payer, then the number typed, then the payment, in that order.
  finder.InitKeyValue = {Value(Text(header_, QM_FIELD(QMBTHD, MISCCODE))), typed,
                         Value(Text(documents_, QM_FIELD(QMALLOC, CNTPAYM)))};
  // The document type picks both the order and the field handed back: type 1 gives order 3 and
  // field 5. An A/P prepayment of type 1 is left out, as its view depends on the source chosen.
  if (mode_ == kPrepayment && !(Payables() && type == 1)) {
    constexpr std::int32_t orders[3] = {0, 3, 2}, returned[3] = {2, 5, 4};
    if (type >= 0 && type <= 2) {
      finder.Order = orders[type];
      finder.ReturnFieldIDs = {returned[type]};
    }
  } else if (mode_ == kPrepayment && Payables() && finder.ViewID != "PO0620") {
    // The PO0620 view keeps the return field that the setup gave it.
    finder.ReturnFieldIDs = {5};
  }
}

// Builds and shows a finder of its own, so the second argument is set to 1 to keep the field's
// finder closed. The value chosen goes into the starting box, where the next fill reads it.
void ApplyAmountsForm::StartingValueFinder(ui::Event& e) {
  if (e.args.empty() || e.args[0].Int() != ui::kButtonFinder) return;
  if (e.args.size() > 1) e.args[1] = 1;
  if (NoChanges() || documents_ == nullptr || documents_->client() == nullptr) return;
  const bool ap = Payables();
  const std::int32_t order = ChosenItem(form_->Item("lSort"));
  const std::string payer = Text(header_, QM_FIELD(QMBTHD, MISCCODE));
  const std::string customer =
      host::core::Trimmed(form_->Item("fecARCUS_IDCUST").Get(ui::props::kText).Text());
  ui::Finder f;
  // The ledger's own view of the payer's unpaid documents.
  f.ViewID = ap ? M::AP0026::kRotoId : M::AR0037::kRotoId;
  if (ap) {
    f.Filter = ui::FilterEquals(QM_FIELD(QMAPOBS, IDVEND), payer);
  } else if (gb_.NationalAccount) {
    // For a national account the payer is the account, so its customers' documents are all offered
    // unless a starting customer narrows them to one.
    f.Filter = ui::FilterEquals(QM_FIELD(QMALLOC, IDNATACCT), payer);
    if (!customer.empty())
      f.Filter += " AND " + ui::FilterEquals(QM_FIELD(QMALLOC, IDCUST), customer);
  } else {
    f.Filter = ui::FilterEquals(QM_FIELD(QMALLOC, IDCUST), payer);
  }
  f.Filter += " AND " + framework::Condition(QM_FIELD(QMALLOC, SWPAID), "=", 0);
  // The order's field first, then the document, its payment and dates.
  constexpr std::int32_t leading[7] = {2, 18, 5, 17, 24, 16, 27};
  // The clamp keeps the index inside the seven entries. Order 2 leads with field 5, and the loop
  // then adds 2, 3 and 23, skipping the second 5.
  const std::int32_t first = leading[std::clamp(order, 0, 6)];
  f.DisplayFieldIDs = {first};
  for (std::int32_t id : {2, 3, 5, 23}) {
    if (id != first) f.DisplayFieldIDs.push_back(id);
  }
  // The field returned is the one the list is ordered by, so the value fits the starting box for
  // that order.
  f.ReturnFieldIDs = {first};
  f.InitKeyType = 3;
  f.InitKeyValue = {Value(payer), Value(form_->Item("fecAPAR_DOCS").Get(ui::props::kText).Text()),
                    Value(Text(documents_, QM_FIELD(QMALLOC, CNTPAYM)))};
  try {
    // If the finder is closed without a choice, the box keeps its text.
    if (f.Show(screen_.desktop(), *documents_->client(), f.ViewID) && !f.returned().empty())
      form_->Item("fecAPAR_DOCS").Set(ui::props::kText, host::core::Trimmed(f.returned()[0]));
  } catch (...) {
    screen_.errors().Clear();
    screen_.messages().ShowErrors();
  }
}

// Offers the customers that belong to the payer's national account. SetStartingLabel shows the
// field only for such payers.
void ApplyAmountsForm::StartingCustomerFinder(ui::Event& e) {
  if (e.args.empty() || e.args[0].Int() != ui::kButtonFinder) return;
  if (e.args.size() > 1) e.args[1] = 1;
  if (NoChanges() || documents_ == nullptr || documents_->client() == nullptr) return;
  ui::Finder f;
  f.ViewID = M::AR0024::kRotoId;
  f.Filter =
      ui::FilterEquals(QM_FIELD(QMALLOC, IDNATACCT), Text(header_, QM_FIELD(QMBTHD, MISCCODE)));
  f.DisplayFieldIDs = {M::AR0024::IDCUST, M::AR0024::NAMECUST};
  f.ReturnFieldIDs = {M::AR0024::IDCUST};
  try {
    if (f.Show(screen_.desktop(), *documents_->client(), f.ViewID) && !f.returned().empty())
      form_->Item("fecARCUS_IDCUST").Set(ui::props::kText, host::core::Trimmed(f.returned()[0]));
  } catch (...) {
    screen_.errors().Clear();
    screen_.messages().ShowErrors();
  }
}

}  // namespace screens::batch_entry
