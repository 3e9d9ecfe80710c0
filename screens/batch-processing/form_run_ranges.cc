// QM2300 Cheque/Receipt/Deposit Forms: the range boxes, the batch or
// transaction each bound names, and their finders over the batch view or
// the transaction views.
#include "form_run_screen.h"

#include "form_views.h"
#include "host/db/filter.h"
#include "host/ui/field_edit.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"

namespace screens::batch_processing {

namespace {

using namespace qm2300;
constexpr std::int32_t kNoSuchRecord = 21603;

}  // namespace

// The cases are tested in order: details for receipts by detail, then deposits, and whatever is
// left (receipts by header, and cheques) gets the plain header view. The by-detail flag therefore
// counts for receipts alone. Each filter starts from the same bank condition.
TransactionFinderView TransactionFinder(RunMode mode, bool by_detail, std::string_view bank) {
  // The receipts' details (QMTRDT) name BANKCODE as the headers do.
  const std::string b = framework::TextCondition(QM_FIELD(QMTRHD, BANKCODE), "=", Trimmed(bank));
  if (mode == RunMode::kReceipts && by_detail)
    return {
        QMTRDT::kRotoId,
        QM_FIELD(QMTRDT, RCPTNO),
        {QMTRDT::RCPTNO, QMTRDT::REFERENCE, QMTRDT::TEXTDESC, QMTRDT::MISCCODE, QMTRDT::RCPTDESC},
        QMTRDT::RCPTNO,
        b};
  // Deposits share the header view with receipts; SWDEPBTCH = 1 is what narrows it. RangeTyped
  // browses with this filter too, so a header without the switch is neither offered by the finder
  // nor accepted when typed.
  if (mode == RunMode::kDeposits)
    return {
        QMTRHD::kRotoId,
        QM_FIELD(QMTRHD, REFERENCE),
        {QMTRHD::REFERENCE, QMTRHD::TEXTDESC, QMTRHD::DATE, QMTRHD::MISCCODE, QMTRHD::BANKAMOUNT},
        QMTRHD::REFERENCE,
        b + " AND " + framework::Condition(QM_FIELD(QMTRHD, SWDEPBTCH), "=", 1)};
  // UNFMTREF is there for display; the finder hands back REFERENCE, the field RangeTyped compares
  // with the box.
  return {QMTRHD::kRotoId,
          QM_FIELD(QMTRHD, REFERENCE),
          {QMTRHD::UNFMTREF, QMTRHD::TEXTDESC, QMTRHD::DATE, QMTRHD::MISCCODE, QMTRHD::BANKAMOUNT},
          QMTRHD::REFERENCE,
          b};
}

std::string BatchFinderFilter(RunMode mode, std::string_view bank) {
  const std::string active = framework::TextCondition(QM_FIELD(QMBCTL, ACTIVESW), "=", "A") +
                             " AND " +
                             framework::TextCondition(QM_FIELD(QMBCTL, BANKCODE), "=", Trimmed(bank));
  return mode == RunMode::kDeposits
             ? framework::Condition(QM_FIELD(QMBCTL, SWPRINTDEP), "=", 1) + " AND " + active
             : active;
}

// A range bound typed: the batch or transaction it names is read (the
// loaded bank's); one that does not exist shows the view's message, or
// 21603 when the view says nothing, and the box is cleared. The tops of the
// ranges ("999999", twelve "z") stand for every record.
void FormRunScreen::RangeTyped(const char* boxes, int index) {
  ui::Control& box = control().Item(boxes, index);
  const std::string value = Trimmed(box.Get(ui::props::kText).Text());
  const bool batches = std::string_view(boxes) == kBatches;
  // Besides the tops, an empty box and a bound typed before a bank is loaded are left alone. If
  // clearing the box below raises the change event again, the empty value ends that second call
  // here.
  if (value.empty() || value == (batches ? kTopBatch : kTopReference) || !bank_loaded_) return;
  bool found = false;
  try {
    if (batches) {
      ui::DataSource& d = ds("dsQMBCTL");
      d.Put(QM_FIELD(QMBCTL, BATCHID), Value(value), false);
      // The read names the batch but no bank, so the bank is compared afterwards: a batch of
      // another bank counts as not found even when the read succeeds.
      found = d.Read() && Trimmed(d.FieldValue(QM_FIELD(QMBCTL, BANKCODE)).Text()) == loaded_bank_;
    } else {
      const TransactionFinderView transactions =
          TransactionFinder(mode_, by_detail(), loaded_bank_);
      BindTransactions(transactions);
      ui::DataSource& d = ds("dsQMTRANS");
      std::string wanted = value;
      // References are compared right-aligned in 12: "4711" gets eight blanks in front, while a
      // value of 12 characters or more stays as typed. Receipt numbers of the details are compared
      // without padding.
      if (transactions.field == QM_FIELD(QMTRHD, REFERENCE) && wanted.size() < 12)
        wanted.insert(0, 12 - wanted.size(), ' ');
      d.Browse(transactions.filter + " AND " + transactions.field + " = " +
                   host::db::FilterQuote(wanted),
               true);
      found = d.GoTop();
    }
  } catch (const ui::UiException&) {
    // A view that throws leaves found false, so the bound is refused like one that does not exist.
    errors().Clear();
  }
  if (found) return;
  if (messages().ShowErrors() == 0) messages().ShowErrorMsg("", kNoSuchRecord, Value(value));
  box.Set(ui::props::kText, std::string());
}

void FormRunScreen::ShowRange(const char* boxes, bool shown) {
  for (int i = 0; i < 2; ++i) control().Item(boxes, i).Set(ui::props::kVisible, shown);
}

void FormRunScreen::BindTransactions(const TransactionFinderView& transactions) {
  // dsQMTRANS is opened on the header view, which is also the starting value of
  // transactions_view_, so the first request for headers needs no re-binding.
  if (transactions.view == transactions_view_) return;
  ui::DataSource& t = ds("dsQMTRANS");
  try {
    if (t.active()) t.Set(ui::props::kActive, false);
    t.Set(ui::props::kViewID, transactions.view);
    t.Set(ui::props::kProgramName, std::string(kProgram));
    t.SetSession(&UISession()->session(), company_link()->handle());
    t.Set(ui::props::kActive, true);
    // Noted only once the source is active again, so a view that failed to open is tried anew when
    // it is next asked for.
    transactions_view_ = transactions.view;
  } catch (const ui::UiException&) {
    errors().Clear();
    messages().ShowErrors();
  }
}

void FormRunScreen::RangeFinder(const char* boxes, int index, ui::Event& e) {
  if (e.args.size() > 1) e.args[1] = 1;  // the screen's finder, not the control's
  if (e.args.empty() || e.args[0].Int() != ui::kButtonFinder || !bank_loaded_) return;
  // The cast holds because Build makes the boxes of both ranges as FieldEditControl; a box of
  // another kind under these names would break it.
  auto& box = static_cast<ui::FieldEditControl&>(control().Item(boxes, index));
  ui::Finder& finder = box.finder();
  ui::DataSource* source = nullptr;
  std::string view;
  if (std::string_view(boxes) == kBatches) {
    source = &ds("dsQMBCTL");
    view = QMBCTL::kRotoId;
    finder.Filter = BatchFinderFilter(mode_, loaded_bank_);
    finder.DisplayFieldIDs = {};
    try {
      finder.ReturnFieldIDs = {source->Field(QM_FIELD(QMBCTL, BATCHID)).id};
    } catch (const ui::UiException&) {
      errors().Clear();
      return;
    }
  } else {
    const TransactionFinderView transactions = TransactionFinder(mode_, by_detail(), loaded_bank_);
    // The source must stand on the finder's view before its client is handed to Show, since
    // receipts by detail and by header use different views.
    BindTransactions(transactions);
    source = &ds("dsQMTRANS");
    view = transactions.view;
    finder.Filter = transactions.filter;
    finder.DisplayFieldIDs = transactions.columns;
    finder.ReturnFieldIDs = {transactions.returned};
  }
  finder.ViewID = view;
  if (!source->active() || source->client() == nullptr) return;
  if (finder.Show(desktop(), *source->client(), view) && !finder.returned().empty())
    box.Type(finder.returned().front());
}

}  // namespace screens::batch_processing
