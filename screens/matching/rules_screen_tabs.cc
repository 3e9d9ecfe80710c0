// The rules screen's grid rules, the Category Maintenance tab, Reset
// Reference Numbers and the Optional Fields form.
#include <utility>

#include "QMBANK/layout.h"
#include "QMMISC/layout.h"
#include "QMTRHD/layout.h"
#include "QMZQDF/layout.h"
#include "QMZQOPTI/layout.h"
#include "catalogue.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "modules/ap_layout.h"
#include "modules/ar_layout.h"
#include "screens/framework/optional_fields_form.h"
#include "rule_tax_form.h"
#include "rules_names.h"
#include "rules_screen.h"
#include "rules_templates.h"

namespace screens::matching {

namespace AP0015 = host::modules::AP0015;
namespace AR0024 = host::modules::AR0024;
namespace QMBANK = qm::setup::QMBANK;
namespace QMMISC = qm::setup::QMMISC;
namespace QMTRHD = qm::transactions::QMTRHD;
namespace QMZQDF = qm::matching::QMZQDF;
namespace QMZQOPTI = qm::matching::QMZQOPTI;

namespace ui = host::ui;
namespace rule = qm::matching::QMZQDF;
using host::db::FilterQuote;
using ui::Value;
using namespace rules_names;

namespace {

// Message number for a failed reset. ResetReferenceNumbers shows it together with the text
// RunReset passes back.
constexpr std::int32_t kResetFailed = 24410;

constexpr char kNoTemplate[] = "Please select a rules template before resetting your reference numbers.";
constexpr char kNoValidTemplate[] =
    "Please select a valid rules template before resetting your reference numbers.";
constexpr char kResetQuestion[] =
    "Are you sure you want to reset the reference numbers for this template?";
// Ends in a space because the template code is appended: template "BASIC" gives "... successfully
// for rule BASIC".
constexpr char kResetDone[] = "Update was completed successfully for rule ";

// A step of a run that stopped: the run is rolled back.
struct RunStopped {};

}  // namespace

// ---- The rules grid

void RulesScreen::GridCanEdit(ui::Event& e) {
  // The arguments used here are the field name in args[3] and the refusal flag in args[2], so an
  // event with fewer than four is left alone.
  if (e.args.size() < 4) return;
  const std::string field = e.args[3].Text();
  const std::int32_t entry_type = codes_->FieldValue(QM_FIELD(QMZQDF, ENTRYTYPE)).Int();
  bool refuse = false;
  if (field == QM_FIELD(QMZQDF, SWTAXINCL1) || field == QM_FIELD(QMZQDF, AUTONUMBER) ||
      field == QM_FIELD(QMZQDF, CLASSTYPE)) {
    refuse = true;  // toggled, never typed
  } else if (field == QM_FIELD(QMZQDF, COMPARDESC)) {
    // A comparison text can be typed only once a comparison method other than 0 is chosen.
    refuse = codes_->FieldValue(QM_FIELD(QMZQDF, COMPARMETH)).Int() == 0;
  } else if (field == QM_FIELD(QMZQDF, PREFIX) || field == QM_FIELD(QMZQDF, NEXTNUMBER)) {
    // The prefix and next number are used only by automatically numbered rows, so they open once
    // AUTONUMBER is switched on.
    refuse = codes_->FieldValue(QM_FIELD(QMZQDF, AUTONUMBER)).Int() == 0;
  } else if (field == QM_FIELD(QMZQDF, TAXGROUP) || field == QM_FIELD(QMZQDF, TAXCLASS1) ||
             field == QM_FIELD(QMZQDF, DISTCODE)) {
    refuse = entry_type != 0;
  } else if (field == QM_FIELD(QMZQDF, ACCT)) {
    // The account is open only for entry type 0 with a blank distribution code. For example, type
    // 0 with DISTCODE "RENT" refuses the edit, and clearing the code opens the account again.
    refuse = entry_type != 0 ||
             !host::core::Trimmed(codes_->FieldValue(QM_FIELD(QMZQDF, DISTCODE)).Text()).empty();
  } else if (field == QM_FIELD(QMZQDF, AUTOALLOC)) {
    // The reverse of the tax and distribution fields: the allocation setting applies to entry
    // types 1 and up, so type 0 is refused.
    refuse = entry_type <= 0;
  }
  // The flag is only ever raised here, so a refusal set before this handler ran still stands.
  if (refuse) e.args[2] = true;
}

// Flips the switch columns that GridCanEdit refuses to let the user type into. The tax included
// switch and the class type react on entry type 0 only, automatic numbering on every entry type.
void RulesScreen::GridToggle(const std::string& field) {
  if (viewer_ || !codes_->active() || grid_->Empty()) return;
  const bool misc_entry = codes_->FieldValue(QM_FIELD(QMZQDF, ENTRYTYPE)).Int() == 0;
  std::string put;
  Value value;
  if (field == QM_FIELD(QMZQDF, SWTAXINCL1) && misc_entry) {
    value = Value(codes_->FieldValue(field).Int() == 0 ? 1 : 0);
  } else if (field == QM_FIELD(QMZQDF, CLASSTYPE) && misc_entry) {
    // The class type alternates between 1 and 2 rather than 0 and 1. Anything but 1 becomes 1, so
    // a row still holding 0 goes to 1 first and to 2 on the next toggle.
    value = Value(codes_->FieldValue(field).Int() == 1 ? 2 : 1);
  } else if (field == QM_FIELD(QMZQDF, AUTONUMBER)) {
    value = Value(codes_->FieldValue(field).Int() == 0 ? 1 : 0);
  } else {
    // Reached for fields that are not switches, and for the two tax switches when the entry type
    // is not 0.
    return;
  }
  if (!codes_->Put(field, value, true)) {
    messages().ShowErrors();
    return;
  }
  // Only a row that is already stored is updated. A new row just carries the value in its fields,
  // as there is no record to update yet.
  if (codes_->Exists()) codes_->Update();
  // The value was changed behind the grid's back, so the row is read again to show it.
  grid_->ReadRow(grid_->current_row());
}

// Fills in defaults after an edit. A new code supplies a blank entry description, and a new entry
// type above 0 supplies the allocation setting; a description that is already there is never
// overwritten.
void RulesScreen::GridEdited(const std::string& field) {
  const std::int32_t entry_type = codes_->FieldValue(QM_FIELD(QMZQDF, ENTRYTYPE)).Int();
  if (field == QM_FIELD(QMZQDF, MISCCODE) &&
      host::core::Trimmed(codes_->FieldValue(QM_FIELD(QMZQDF, ENTRYDESC)).Text()).empty()) {
    // The entry description defaults to the code's name by entry type.
    const std::string code = host::core::Trimmed(codes_->FieldValue(QM_FIELD(QMZQDF, MISCCODE)).Text());
    // Indexed by entry type: 0 looks in QMMISC, 1 in AP0015 and 2 in AR0024, each paired with the
    // field that holds the name. The order must follow the entry type values.
    static constexpr std::pair<const char*, const char*> kNames[] = {
        {QMMISC::kRotoId, "2"}, {AP0015::kRotoId, "10"}, {AR0024::kRotoId, "14"}};
    // The range check protects the index into kNames, which has entries for 0 to 2 only.
    if (code.empty() || entry_type < 0 || entry_type > 2) return;
    const auto& [view, name_field] = kNames[entry_type];
    // The view depends on the row's entry type, so the lookup is registered for this one edit and
    // removed again below instead of being kept.
    const std::int32_t lookup =
        codes_->RegisterLookup({QM_FIELD(QMZQDF, MISCCODE)}, view, 0, {"1"}, name_field);
    const std::string name = host::core::Trimmed(codes_->GetLookupValue(lookup).Text());
    codes_->UnregisterLookup(lookup);
    // A code that is not found is no error at this point: its messages are dropped and the
    // description stays blank.
    messages().ClearErrors();
    if (!name.empty()) {
      Guarded([&] { codes_->Put(QM_FIELD(QMZQDF, ENTRYDESC), Value(name), false); });
      grid_->ReadRow(grid_->current_row());
    }
  } else if (field == QM_FIELD(QMZQDF, ENTRYTYPE) && entry_type > 0) {
    // The allocation default of the statement matching options: receipts
    // or refunds by the amount's sign for A/R, payments for A/P.
    if (!options_->active()) return;
    // The sign is read from the amount's text: for an entry type other than 1, "-25.00" takes the
    // refund default and "25.00" the receipt default. Entry type 1 takes the payment default
    // whatever the sign.
    const bool refund = codes_->FieldValue(QM_FIELD(QMZQDF, STMTAMOUNT)).Text().starts_with("-");
    const char* option = entry_type == 1 ? QM_FIELD(QMZQOPTI, APPAYMALLO)
                         : refund        ? QM_FIELD(QMZQOPTI, ARRFNDALLO)
                                         : QM_FIELD(QMZQOPTI, ARRCPTALLO);
    Guarded([&] { codes_->Put(QM_FIELD(QMZQDF, AUTOALLOC), options_->FieldValue(option), false); });
    grid_->ReadRow(grid_->current_row());
  }
}

// Opens the tax form on the rule's own data source, so the form works on the grid's current row.
// Afterwards a changed rule is updated and read back, unless the screen is a viewer.
void RulesScreen::ShowTaxForm() {
  if (!codes_->active() || grid_->Empty() ||
      codes_->FieldValue(QM_FIELD(QMZQDF, ENTRYTYPE)).Int() != 0)
    return;
  RuleTaxRequest request;
  request.rule = codes_;
  request.program = row().program_id;
  request.session = &UISession()->session();
  request.link = company_link()->handle();
  tax_form_open_ = true;
  bool changed = false;
  {
    // The inner block ends the form's life before the flag is cleared and the rule is written.
    // That is why the changed answer is copied out first.
    RuleTaxForm form(desktop(), messages(), request);
    try {
      form.Show(&control());
    } catch (...) {
      // An exception from the form must not escape, or tax_form_open_ would stay set.
      errors().Clear();
    }
    changed = form.changed();
  }
  tax_form_open_ = false;
  if (!changed || viewer_) return;
  try {
    if (codes_->Exists()) codes_->Update();
    Guarded([&] { codes_->Read(); });
    // The rule was updated but, unlike in MoveRule, not posted here, so Save is switched on for
    // the user.
    SetSaveEnabled(true);
  } catch (const ui::UiException&) {
    messages().ShowErrors();
  }
  grid_->ReadRow(grid_->current_row());
}

// ---- Category Maintenance

void RulesScreen::CategoryFinder(bool from_side) {
  // Neither OTHER nor the other box's category takes part in a move.
  const std::string other =
      host::core::Trimmed((from_side ? to_ : from_)->FieldValue(QM_FIELD(QMZQDF, CATEGORY)).Text());
  auto& box = static_cast<ui::FieldEditControl&>(control().Item(from_side ? kFromBox : kToBox));
  box.finder().Filter = TemplateFilter(template_code_) + AndCategory("!=", kOther) +
                        AndCategory("!=", other) + AndCategoryRows();
}

// Shows the rules of the category chosen on one side of the tab. The category is remembered for
// that side, and MoveRule takes its target from there, so a side must have been filled before
// rules can move into it.
void RulesScreen::FillCategoryList(bool from_side) {
  ui::DataSource& ds = from_side ? *from_ : *to_;
  ui::ViewGrid& list = from_side ? *from_list_ : *to_list_;
  std::string& remembered = from_side ? from_category_ : to_category_;
  const std::string category = host::core::Trimmed(ds.FieldValue(QM_FIELD(QMZQDF, CATEGORY)).Text());
  // Choosing the same category again does not browse again. A blank box leaves the list and the
  // remembered category as they were.
  if (category.empty() || category == remembered) return;
  try {
    Guarded([&] {
      list.Column(QM_FIELD(QMZQDF, COMPARDESC)).visible = true;
      list.Column(QM_FIELD(QMZQDF, COMPARMETH)).visible = true;
      ds.Browse(CategoryFilter(template_code_, Format(), category) + AndRuleRows(), true);
      list.Refresh();
      // Set last, after the browse and the refresh: if either throws, the old category stays
      // remembered and choosing the new one again retries the fill.
      remembered = category;
    });
  } catch (const ui::UiException& e) {
    messages().ShowErrorMsg(std::string("Error filling grid from. ") + e.what());
  }
}

// MoveRule: the current rule of one list inserted into the other category
// and deleted from its own in one transaction on the screen's link, so a
// refused delete leaves the rule where it was.
void RulesScreen::MoveRule(bool to_right) {
  ui::DataSource& source = to_right ? *from_ : *to_;
  ui::DataSource& target = to_right ? *to_ : *from_;
  ui::ViewGrid& source_list = to_right ? *from_list_ : *to_list_;
  ui::ViewGrid& target_list = to_right ? *to_list_ : *from_list_;
  const std::string target_category = to_right ? to_category_ : from_category_;
  // The target category is the one last listed on the other side. With no rule to move or no
  // category to receive it, no transaction is started.
  if (source_list.Empty() || target_category.empty() || company_link() == nullptr) return;
  bool begun = false, done = false;
  std::string error;
  Guarded([&] {
    // Redrawing is off for both lists while rows are inserted and deleted, and is turned on again
    // below on success and failure alike.
    source_list.Set(ui::props::kRedraw, false);
    target_list.Set(ui::props::kRedraw, false);
    try {
      if (company_link()->TransactionBegin() != 0) throw RunStopped{};
      begun = true;
      // Starts a new record in the target and takes its UNIQUIFIER. The source's value is not
      // carried over, since it belongs to the key of the old row.
      target.RecordGenerate(false);
      const Value uniquifier = target.FieldValue(QM_FIELD(QMZQDF, UNIQUIFIER));
      for (std::int32_t i = 0, n = source.Fields().Count(); i < n; ++i) {
        const ui::DSField& f = source.FieldAt(i);
        // Copies fields up to ZQCATEGORY in id order and leaves out those beyond it. A new field
        // of the view that must move with a rule needs an id inside this range.
        if (f.id > rule::ZQCATEGORY || f.id == rule::UNIQUIFIER) continue;
        target.Put(f.name, f.id == rule::CATEGORY ? Value(target_category) : source.FieldValue(f.name),
                   false);
      }
      // Put again after the copy, so the row is inserted with the generated value whatever the
      // Puts of the other fields did to it.
      target.Put(QM_FIELD(QMZQDF, UNIQUIFIER), uniquifier, false);
      // Both the answer and the return code are checked, and a failure in either stops the move
      // before the source row is touched.
      if (!target.Insert() || target.LastReturnCode() != 0) throw RunStopped{};
      target.Post();
      if (target.LastReturnCode() != 0) throw RunStopped{};
      // The delete comes after the insert has been posted. Both lie in the same transaction, so a
      // failure here takes the inserted copy back as well.
      if (!source.Delete() || source.LastReturnCode() != 0) throw RunStopped{};
      source.Post();
      if (source.LastReturnCode() != 0) throw RunStopped{};
      begun = false;
      done = company_link()->TransactionCommit() == 0;
    } catch (const ui::UiException& e) {
      error = e.what();
    } catch (const RunStopped&) {
    }
    if (begun) company_link()->TransactionRollback();
    if (!done) {
      // The lists show what is stored again.
      for (ui::DataSource* ds : {&source, &target}) {
        // Each source has its own try, so a failed cancel on one does not keep the other from
        // being reset.
        try {
          ds->RevisionCancel(0);
        } catch (const ui::UiException&) {
        }
      }
    }
    source_list.Set(ui::props::kRedraw, true);
    target_list.Set(ui::props::kRedraw, true);
    for (ui::ViewGrid* list : {&source_list, &target_list}) {
      try {
        list->Refresh();
      } catch (const ui::UiException&) {
      }
    }
  });
  if (!done) {
    // Messages already collected come first; the exception's text is used only when there are
    // none.
    if (messages().ErrorCount() > 0)
      messages().ShowErrors();
    else if (!error.empty())
      messages().ShowErrorMsg(error);
  }
}

// ---- Reset Reference Numbers

void RulesScreen::ResetReferenceNumbers() {
  // Three things must hold: the code box is bound to a data source, a template has been loaded,
  // and the header's code is not blank.
  if (static_cast<const ui::FieldEditControl&>(control().Item(kCodeBox)).data_source() == nullptr ||
      template_code_.empty() ||
      host::core::Trimmed(header_->FieldValue(QM_FIELD(QMZQDF, DFAULTCODE)).Text()).empty()) {
    messages().ShowErrorMsg(kNoTemplate);
    return;
  }
  // The reset has a data source of its own, so browsing all the template's rows does not move the
  // header or the grid off their current records.
  ui::DataSource& rows = *numbers_;
  bool any = false;
  try {
    rows.Browse(TemplateFilter(template_code_), true);
    any = rows.Fetch();
  } catch (const ui::UiException&) {
  }
  // A browse that threw is treated like one that found nothing: its messages are dropped and the
  // template is reported as not valid.
  messages().ClearErrors();
  if (!any) {
    messages().ShowErrorMsg(kNoValidTemplate);
    return;
  }
  if (!ResetDialog()) return;
  // The second button, No, is the default, so pressing Enter by habit does not start the reset.
  if (messages().AskYesNo(kResetQuestion, "", ui::kBoxDefaultButton2) != ui::kAnswerYes) return;
  const int pointer = desktop().mouse_pointer;
  desktop().mouse_pointer = ui::kPointerHourglass;
  grid_->Set(ui::props::kRedraw, false);
  std::string error;
  bool done = false;
  Guarded([&] { done = RunReset(reset_to_one_, &error); });
  desktop().mouse_pointer = pointer;
  grid_->Set(ui::props::kRedraw, true);
  if (done) {
    messages().ShowInfoMsg(kResetDone + template_code_);
  } else {
    // Clears what the run collected, so that the user sees one message: the failure number with
    // the exception's text, which is empty when the run stopped without an exception.
    messages().ClearErrors();
    messages().ShowErrorMsg("", kResetFailed, error);
  }
}

// The dialog Qmzqdfnumbers: true when Update was chosen. The bank typed and
// the switch are kept for the next use whichever way it closes.
bool RulesScreen::ResetDialog() {
  ui::Form& form = desktop().NewForm("Qmzqdfnumbers");
  form.Set(ui::props::kCaption, "Reset Reference Numbers");
  form.Move(0, 0, 4800, 2400);
  // The bank list is created on the form itself and lives only as long as the dialog. It uses the
  // screen's session and company link.
  auto& banks = form.Make<ui::DataSource>("dsQMBANK", ui::kNoIndex, nullptr);
  banks.Set(ui::props::kViewID, std::string(QMBANK::kRotoId));
  banks.Set(ui::props::kProgramName, row().program_id);
  banks.SetSession(&UISession()->session(), company_link()->handle());
  banks.Set(ui::props::kActive, true);
  ui::Control& frame = form.Add(ui::ControlKind::kFrame, "frameOptions");
  frame.Set(ui::props::kCaption, "Range");
  frame.Move(120, 120, 4560, 1200);
  auto& bank = form.Make<ui::FieldEditControl>("fecQMBANK_BANKCODE", ui::kNoIndex, &frame);
  bank.Bind(&banks, QM_FIELD(QMBANK, BANKCODE));
  bank.set_label_width(1200);
  bank.ShowButtons(true, false);
  bank.Move(240, 360, 3600, 300);
  // Errors of the bank field are dropped, so typing an unknown bank raises no message in the
  // dialog.
  bank.On(ui::events::kError, [this](ui::Event&) { messages().ClearErrors(); });
  ui::Control& to_one = form.Add(ui::ControlKind::kCheckBox, "chkResetToOne", ui::kNoIndex, &frame);
  to_one.Set(ui::props::kCaption, "Reset to 1");
  to_one.Move(240, 780, 3600, 300);
  // Stays false unless Update is clicked, so closing the dialog any other way cancels the reset.
  bool update = false;
  // This and the handlers below capture locals by reference. They are valid only while this method
  // runs, which is why the form is destroyed before it returns.
  const auto keep = [&] {
    reset_bank_ = host::core::Trimmed(banks.FieldValue(QM_FIELD(QMBANK, BANKCODE)).Text());
  };
  ui::Control& run = form.Add(ui::ControlKind::kCommandButton, "cmdUpdate");
  run.Set(ui::props::kCaption, "Update");
  run.Move(120, 1560, 1200, 360);
  run.On(ui::events::kClick, [&](ui::Event&) {
    keep();
    update = true;
    form.Unload();
  });
  ui::Control& close = form.Add(ui::ControlKind::kCommandButton, "cmdClose");
  close.Set(ui::props::kCaption, "&Close");
  close.Move(3480, 1560, 1200, 360);
  close.On(ui::events::kClick, [&](ui::Event&) {
    keep();
    form.Unload();
  });
  to_one.On(ui::events::kClick, [&](ui::Event&) {
    reset_to_one_ = to_one.Get(ui::props::kValue).Int() == 1;
  });
  // Keeps the bank as soon as the record changes, so it is remembered even when neither button
  // closes the dialog.
  banks.On(ui::events::kOnRecordChanged, [&](ui::Event&) { keep(); });
  try {
    // Puts back the bank and the switch from the last use before the dialog is shown.
    banks.Put(QM_FIELD(QMBANK, BANKCODE), Value(reset_bank_), false);
    to_one.Set(ui::props::kValue, reset_to_one_ ? 1 : 0);
    form.Show(true, &control());
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
  // The bank source is deactivated before its form is destroyed.
  try {
    if (banks.active()) banks.Set(ui::props::kActive, false);
  } catch (const ui::UiException&) {
  }
  desktop().DestroyForm(form);
  return update;
}

// RunReset: every automatically numbered row of the template gets the
// number after the highest reference of its prefix the bank holds, inside
// one transaction on the screen's link; true when all were written.
bool RulesScreen::RunReset(bool reset_to_one, std::string* error) {
  ui::DataSource& rows = *numbers_;
  // Returns directly because there is no transaction to roll back yet.
  if (company_link() == nullptr || company_link()->TransactionBegin() != 0) return false;
  bool done = false;
  try {
    // The rows' keys first: the rows are then read and written one by one.
    struct NumberedRow {
      std::vector<Value> key;
      std::string prefix;
    };
    std::vector<NumberedRow> numbered;
    rows.Browse(TemplateFilter(template_code_), true);
    while (rows.Fetch()) {
      // Rows without automatic numbering are left out here, so they are neither counted in the
      // hook's index nor written.
      if (rows.FieldValue(QM_FIELD(QMZQDF, AUTONUMBER)).Int() == 0) continue;
      // These five fields are the key by which the row is found again below. The prefix is kept
      // too, so the number can be worked out before the row is read.
      numbered.push_back(
          NumberedRow{rows.BlkGet({QM_FIELD(QMZQDF, DFAULTCODE), QM_FIELD(QMZQDF, BANKNO),
                                   QM_FIELD(QMZQDF, CATEGORY), QM_FIELD(QMZQDF, TRANSCODE),
                                   QM_FIELD(QMZQDF, UNIQUIFIER)}),
                      host::core::Trimmed(rows.FieldValue(QM_FIELD(QMZQDF, PREFIX)).Text())});
    }
    const std::string in_bank =
        framework::TextCondition(QM_FIELD(QMTRHD, BANKCODE), "=", reset_bank_);
    int index = 0;
    for (const NumberedRow& r : numbered) {
      if (before_reset_row && !before_reset_row(index)) throw RunStopped{};
      ++index;
      // Stays empty when no next number can be formed from the reference found; that row then
      // keeps its stored number and the run goes on.
      std::optional<std::string> next;
      if (reset_to_one) {
        // With the switch on, the bank's transactions are not consulted and every row starts at
        // the first number, whatever its prefix.
        next = kFirstNumber;
      } else {
        // The highest reference below the bound: the first row of a
        // descending browse of the bank under it.
        transactions_->Browse(in_bank + " AND " +
                                  framework::TextCondition(QM_FIELD(QMTRHD, REFERENCE), "<",
                                                           ReferenceBound(r.prefix)),
                              false);
        // The condition sets only an upper bound, so the row fetched may carry another prefix.
        // That is why NextNumberAfter is given the prefix as well. A bank with no reference under
        // the bound starts at the first number.
        if (transactions_->Fetch())
          next = NextNumberAfter(transactions_->FieldValue(QM_FIELD(QMTRHD, REFERENCE)).Text(),
                                 r.prefix);
        else
          next = kFirstNumber;
      }
      if (!next.has_value()) continue;
      // The first pass left the browse at its end, so each row is addressed by its saved key and
      // read before its next number is changed.
      rows.BlkPut(
          {QM_FIELD(QMZQDF, DFAULTCODE), QM_FIELD(QMZQDF, BANKNO), QM_FIELD(QMZQDF, CATEGORY),
           QM_FIELD(QMZQDF, TRANSCODE), QM_FIELD(QMZQDF, UNIQUIFIER)},
          r.key, false);
      if (!rows.Read()) throw RunStopped{};
      if (!rows.Put(QM_FIELD(QMZQDF, NEXTNUMBER), Value(*next), true)) throw RunStopped{};
      rows.Update();
      if (rows.LastReturnCode() != 0) throw RunStopped{};
    }
    // The updates are posted together once the loop is through, still inside the transaction, so a
    // failure at any row leaves none of the new numbers stored.
    rows.Post();
    if (rows.LastReturnCode() != 0) throw RunStopped{};
    done = company_link()->TransactionCommit() == 0;
  } catch (const ui::UiException& e) {
    if (error != nullptr) *error = e.what();
  } catch (const RunStopped&) {
  }
  if (!done) {
    // Drops the pending row changes before the rollback. An exception here is swallowed so that
    // the rollback still runs.
    try {
      rows.RevisionCancel(0);
    } catch (const ui::UiException&) {
    }
    company_link()->TransactionRollback();
  }
  return done;
}

// ---- Optional fields

void RulesScreen::ShowOptionalFields() {
  // Optional fields belong to a category, so nothing opens while none is chosen.
  if (host::core::Trimmed(header_->FieldValue(QM_FIELD(QMZQDF, CATEGORY)).Text()).empty()) return;
  // The header's optional fields of both levels, with their defaults.
  try {
    // The count is taken before the defaults are created. If it was 2 and is 5 after Process, the
    // header is read again to match what is now stored; an unchanged count saves that read.
    const std::int32_t values = header_->FieldValue(QM_FIELD(QMZQDF, VALUES)).Int();
    Guarded([&] {
      header_->Put(QM_FIELD(QMZQDF, PROCESSCMD), Value(0), false);
      header_->Process();
    });
    if (header_->FieldValue(QM_FIELD(QMZQDF, VALUES)).Int() != values)
      Guarded([&] { header_->Read(); });
  } catch (const ui::UiException&) {
  }
  // Failing to create the defaults does not keep the form from opening, so its messages are
  // dropped.
  messages().ClearErrors();
  const std::string filter =
      CategoryFilter(host::core::Trimmed(header_->FieldValue(QM_FIELD(QMZQDF, DFAULTCODE)).Text()), Format(),
                     host::core::Trimmed(header_->FieldValue(QM_FIELD(QMZQDF, CATEGORY)).Text())) +
      AndCategoryRows();
  framework::OptionalFieldsRequest request;
  request.program = row().program_id;
  request.session = &UISession()->session();
  request.link = company_link()->handle();
  request.close_caption = "Close";
  request.read_only = viewer_;
  // Both levels share one filter, which limits them to the category's own row and leaves its rules
  // out. The form opens on the first location, Batch Header, so values and location below must
  // agree with this list.
  request.locations = {{"Batch Header", header_values_, 0, filter},
                       {"Batch Detail", detail_values_, 1, filter}};
  request.values = header_values_;
  request.location = 0;
  request.values_filter = filter;
  framework::OptionalFieldsForm form(desktop(), request);
  try {
    form.Show(&control());
  } catch (...) {
    errors().Clear();
  }
  // The header is written only when Save is enabled, and never in a viewer. It is then read again
  // so that the screen holds the stored record.
  if (SaveEnabled() && !viewer_) {
    try {
      Guarded([&] {
        header_->Update();
        header_->Read();
      });
    } catch (const ui::UiException&) {
      messages().ShowErrors();
    }
  }
}

}  // namespace screens::matching
