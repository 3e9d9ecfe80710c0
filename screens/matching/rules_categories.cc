// The rules templates screen's categories: the category typed read or
// added, the rules grid filled for it, the controls a category enables, the
// tabs' change, and the delete of a category (once its rules are gone) or
// of the whole template.
#include "rules_screen.h"

#include <map>
#include <utility>

#include "QMZQDF/layout.h"
#include "catalogue.h"
#include "screens/framework/field_names.h"
#include "screens/framework/format_reload.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/services/session.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "line_details_form.h"
#include "rules_names.h"
#include "rules_templates.h"

namespace screens::matching {

namespace QMZQDF = qm::matching::QMZQDF;

namespace ui = host::ui;
using framework::kCloseButton;
using framework::kSaveButton;
using host::db::FilterQuote;
using ui::Value;
using namespace rules_names;

namespace {

constexpr char kRulesFirst[] =
    "You must delete all the rules associated with this category before you can delete the "
    "category.";
constexpr char kFillFailed[] = "Error filling default grid. ";

}  // namespace

// ---- Categories

void RulesScreen::SelectCategory() {
  // Settles pending changes, looks the category up and offers to create it if missing. category_
  // keeps the old value until all this has succeeded, so each way out before that can put it back
  // into the header.
  std::string typed = Typed(kCategoryBox);
  // An emptied box falls back to the category in force; if there is none, nothing is selected.
  if (typed.empty()) {
    Guarded([&] { header_->Put(QM_FIELD(QMZQDF, CATEGORY), Value(category_), false); });
    typed = category_;
    if (typed.empty()) return;
  }
  // Asked only when the category really changes. The answer 2 is Cancel and restores the old
  // category.
  if (typed != category_ && ConfirmPendingChanges() == 2) {
    Guarded([&] { header_->Put(QM_FIELD(QMZQDF, CATEGORY), Value(category_), false); });
    return;
  }
  bool found = false;
  Guarded([&] {
    // A category's own record is the row stored under the default code and uniquifier, so these
    // complete the key before the read.
    header_->Put(QM_FIELD(QMZQDF, DFAULTCODE), Value(template_code_), false);
    header_->Put(QM_FIELD(QMZQDF, TRANSCODE), Value(std::string(kDefaultCode)), false);
    header_->Put(QM_FIELD(QMZQDF, UNIQUIFIER), Value(kDefaultUniquifier), false);
    found = header_->Read();
  });
  // A miss is an expected outcome here and is handled by AddCategory, so its messages are dropped.
  messages().ClearErrors();
  if (!found) {
    // Cleared first so that a new category does not start with the description of the one before
    // it.
    Guarded([&] { header_->Put(QM_FIELD(QMZQDF, CATEGDESC), Value(std::string()), false); });
    if (!AddCategory()) {
      Guarded([&] { header_->Put(QM_FIELD(QMZQDF, CATEGORY), Value(category_), false); });
      return;
    }
  }
  EnableTemplateEditing();
  // Must precede FillRulesGrid, which filters by category_ and not by the text in the box.
  category_ = typed;
  Enable(kOptionalButton, true);
  FillRulesGrid();
  SetCategoryControls(true);
}

// AddCategory: true when the category exists afterwards (found, or created
// on Yes: a category just created stays selected).
bool RulesScreen::AddCategory() {
  const std::string category = Typed(kCategoryBox);
  const std::int32_t count =
      codes_->FilterCount(CategoryFilter(template_code_, Format(), category) + AndCategoryRows(), 0);
  // Rows already stored for the category prove that it exists, even though the header read missed
  // it, so no question is asked.
  if (count > 0) return true;
  if (messages().AskYesNo("Do you want to create a new Category [" + category + "]?", "",
                          0) != ui::kAnswerYes) {
    SetSaveEnabled(false);
    return false;
  }
  bool created = false;
  try {
    Guarded([&] {
      header_->Put(QM_FIELD(QMZQDF, PROCESSCMD), Value(2), false);
      header_->Process();
      // Success needs both a zero return code and a read that finds the new record. An exception
      // leaves `created` false, and the messages are then shown below.
      created = header_->LastReturnCode() == 0 && header_->Read();
    });
  } catch (const ui::UiException&) {
    // The view's messages say why.
  }
  if (!created) {
    messages().ShowErrors();
    return false;
  }
  SetSaveEnabled(false);
  return true;
}

void RulesScreen::FillRulesGrid() {
  // For kOther the three comparison and code columns are hidden and the filter is not narrowed to
  // rule rows.
  const bool other = category_ == kOther;
  grid_->Column(QM_FIELD(QMZQDF, COMPARDESC)).visible = !other;
  grid_->Column(QM_FIELD(QMZQDF, COMPARMETH)).visible = !other;
  grid_->Column(QM_FIELD(QMZQDF, TRANSCODE)).visible = !other;
  std::string filter = CategoryFilter(template_code_, Format(), category_);
  if (!other) filter += AndRuleRows();
  try {
    Guarded([&] {
      // The filter is applied before the refresh, so the grid loads the new category's rows.
      codes_->Browse(filter, true);
      grid_->Refresh();
      if (grid_->Empty()) {
        // With no rows the source is given a blank record carrying template, format and category,
        // so a first rule typed there belongs to the right place.
        codes_->Init();
        codes_->Put(QM_FIELD(QMZQDF, DFAULTCODE), Value(template_code_), false);
        codes_->Put(QM_FIELD(QMZQDF, BANKNO), Value(Format()), false);
        codes_->Put(QM_FIELD(QMZQDF, CATEGORY), Value(category_), false);
      }
    });
  } catch (const ui::UiException& e) {
    messages().ShowErrorMsg(std::string(kFillFailed) + e.what());
  }
}

void RulesScreen::ClearCategory() {
  // Read before Init blanks the header; putting them back keeps the template and format while the
  // category goes.
  const std::string code = template_code_;
  const std::string format_name = header_->FieldValue(QM_FIELD(QMZQDF, FORMATDESC)).Text();
  const std::int16_t format = Format();
  Guarded([&] {
    header_->Init();
    header_->Put(QM_FIELD(QMZQDF, DFAULTCODE), Value(code), false);
    header_->Put(QM_FIELD(QMZQDF, FORMATDESC), Value(format_name), false);
    header_->Put(QM_FIELD(QMZQDF, BANKNO), Value(format), false);
    header_->Put(QM_FIELD(QMZQDF, CATEGORY), Value(std::string()), false);
  });
  messages().ClearErrors();
  grid_->ClearRows();
}

void RulesScreen::SetCategoryControls(bool on) {
  // A viewer gets nothing enabled here, and the description is even switched off. Switching off
  // takes the full path below for viewers too.
  if (viewer_ && on) {
    Enable(kCategoryDesc, false);
    return;
  }
  Enable(kCategoryDesc, on);
  Enable(kAutoNumber, on);
  // These two are only switched off here. EnableTemplateEditing turns them on, since that depends
  // on the category's automatic numbering.
  if (!on) {
    Enable(kPrefix, false);
    Enable(kNextNumber, false);
    SetSaveEnabled(false);
  }
  Enable(kDeleteButton, on);
  Enable(kGrid, on);
  Enable(kOptionalButton, on);
}

void RulesScreen::DisableTemplateControls() {
  for (const char* c : {kTabs, kDescBox, kFormatDescBox, kCategoryBox, "mnuFile_Print",
                        "popmnuFile_Print", kRulesFrame})
    Enable(c, false);
  SetCategoryControls(false);
}

void RulesScreen::EnableTemplateEditing() {
  if (viewer_) return;
  for (const char* c : {kRulesFrame, kTabs, kCategoryBox, kCategoryDesc, kAutoNumber, kGrid})
    Enable(c, true);
  const bool numbered = header_->FieldValue(QM_FIELD(QMZQDF, AUTONUMBER)).Int() != 0;
  Enable(kPrefix, numbered);
  Enable(kNextNumber, numbered);
}

void RulesScreen::TabChanged(int previous) {
  // Set while the code itself moves the tab back; the event this raises is used up here.
  if (ignore_tab_) {
    ignore_tab_ = false;
    return;
  }
  const int tab = control().Item(kTabs).Get(ui::props::kTab).Int();
  control().Item(kRulesFrame).Set(ui::props::kVisible, tab == 0);
  control().Item(kCategoryFrame).Set(ui::props::kVisible, tab == 1);
  Enable(kRulesFrame, tab == 0);
  Enable(kCategoryFrame, tab == 1);
  // The frames above are matched to the tab in any case, but the data is reset only on a real
  // change.
  if (previous == tab) return;
  if (previous == 0 && tab == 1) {
    // Cancel keeps the template, category and grid as they were.
    if (ConfirmPendingChanges() == 2) {
      // Keeps the return to tab 0 from being handled as another change. The flag is cleared
      // afterwards too, in case no event has consumed it.
      ignore_tab_ = true;
      control().Item(kTabs).Set(ui::props::kTab, 0);
      ignore_tab_ = false;
      // The ignored event skipped the frame switching, so it is undone by hand.
      control().Item(kRulesFrame).Set(ui::props::kVisible, true);
      control().Item(kCategoryFrame).Set(ui::props::kVisible, false);
      Enable(kRulesFrame, true);
      Enable(kCategoryFrame, false);
      return;
    }
    for (const char* b : {kDeleteButton, kSaveButton, kOptionalButton}) Enable(b, false);
    for (const char* c : {kFromBox, kToBox, kFromList, kToList}) Enable(c, true);
    Enable(kMoveButtons, true);
    control().Item(kMoveButtons, 0).Set(ui::props::kEnabled, true);
    control().Item(kMoveButtons, 1).Set(ui::props::kEnabled, true);
    // Runs only after the pending changes are settled, because it empties the header and the grid.
    ClearCategory();
    category_.clear();
  } else {
    // Reached on the way back to the rules tab, and at start-up, where StartUIApp passes 1 as the
    // previous tab.
    from_category_.clear();
    to_category_.clear();
    Guarded([&] {
      for (ui::DataSource* ds : {from_, to_}) {
        // Caught per source, so a failure in one still lets the other be reset.
        try {
          ds->Init();
          ds->Put(QM_FIELD(QMZQDF, CATEGORY), Value(std::string()), false);
        } catch (const ui::UiException&) {
        }
      }
    });
    messages().ClearErrors();
    from_list_->ClearRows();
    to_list_->ClearRows();
    for (const char* c : {kFromBox, kToBox, kFromList, kToList}) Enable(c, false);
    control().Item(kMoveButtons, 0).Set(ui::props::kEnabled, false);
    control().Item(kMoveButtons, 1).Set(ui::props::kEnabled, false);
    if (!template_code_.empty()) Enable(kDeleteButton, true);
  }
}

// ---- Delete

void RulesScreen::DeleteCurrent() {
  if (viewer_) return;
  const std::string category = Typed(kCategoryBox);
  // kOther stands for the template itself: deleting it removes every category's rows, while
  // another name removes just that category.
  const bool whole = category == kOther;
  std::string prompt;
  if (whole) {
    prompt = messages().GetMsg(kAskDeleteTemplate, template_code_, template_code_);
  } else {
    // Checked before the question, so the user is not asked to confirm a delete that would be
    // refused.
    if (!grid_->Empty()) {
      messages().ShowErrorMsg(kRulesFirst);
      return;
    }
    prompt = messages().GetMsg(kAskDeleteCategory, category_);
  }
  if (messages().AskYesNo(prompt, "", 0) != ui::kAnswerYes) return;
  // The screen is cleared only after the rows are gone; a failed delete leaves it as it was.
  if (!DeleteRuleRows(whole)) return;
  SetSaveEnabled(false);
  if (whole) {
    NewTemplate();
  } else {
    ClearCategory();
    SetCategoryControls(false);
    category_.clear();
  }
}

bool RulesScreen::DeleteRuleRows(bool whole_template) {
  const int pointer = desktop().mouse_pointer;
  desktop().mouse_pointer = ui::kPointerHourglass;
  // One filter serves all three sources, so a rule's detail and header values go with it.
  std::string filter = TemplateFilter(template_code_);
  if (!whole_template) filter += AndCategory("=", Typed(kCategoryBox));
  bool done = false;
  Guarded([&] {
    try {
      codes_->FilterDelete(filter, 0);
      // Leaves `done` false and the two value sources untouched when the codes could not be
      // deleted.
      if (codes_->LastReturnCode() != 0) return;
      detail_values_->FilterDelete(filter, 0);
      header_values_->FilterDelete(filter, 0);
      // Posted only after all three deletes have run without an exception.
      for (ui::DataSource* ds : {codes_, detail_values_, header_values_}) ds->Post();
      done = codes_->LastReturnCode() == 0;
    } catch (const ui::UiException&) {
      done = false;
    }
  });
  // Restored before any message is shown; the handler inside the guarded block lets view errors
  // reach this point too.
  desktop().mouse_pointer = pointer;
  if (!done) {
    messages().ShowErrors();
    return false;
  }
  grid_->ClearRows();
  return true;
}

}  // namespace screens::matching
