// The rules templates screen's template header: the template typed read or
// offered for adding, its header saved, the question on pending changes and
// New.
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

// ---- Templates

void RulesScreen::LoadTemplate() {
  // An empty box with no template open, or the code that is already open, ends here, so leaving
  // the box untouched neither reloads the rows nor raises a question.
  const std::string typed = Typed(kCodeBox);
  if (typed.empty() && template_code_.empty()) return;
  if (typed == template_code_) return;
  // Only Cancel (2) stops the load. The header field then gets the open template's code back, so
  // that it agrees with template_code_ again.
  if (!typed.empty() && ConfirmPendingChanges() == 2) {
    Guarded([&] { header_->Put(QM_FIELD(QMZQDF, DFAULTCODE), Value(template_code_), false); });
    return;
  }
  template_code_ = typed;
  if (typed.empty()) {
    // With Save switched off first, ConfirmPendingChanges inside NewTemplate returns 0 without
    // asking.
    SetSaveEnabled(false);
    for (const char* item : {"mnuFile_Print", "popmnuFile_Print"}) Enable(item, false);
    NewTemplate();
    return;
  }
  bool found = false;
  Guarded([&] {
    header_->Init();
    // The row in category OTHER with the default transaction code is the template's own row, so
    // fetching it tells whether the template exists. The format is not part of the filter, because
    // only the code has been typed.
    header_->Browse(TemplateFilter(typed) + AndCategory("=", kOther) + AndCategoryRows(), true);
    found = header_->Fetch();
    if (!found) {
      // An unknown code starts from a blank header that carries just the typed code. BANKNO is 0
      // until AddTemplate puts the chosen format there.
      header_->Init();
      header_->Put(QM_FIELD(QMZQDF, DFAULTCODE), Value(typed), false);
      for (const char* f :
           {QM_FIELD(QMZQDF, CATEGORY), QM_FIELD(QMZQDF, TRANSCODE), QM_FIELD(QMZQDF, FORMATDESC),
            QM_FIELD(QMZQDF, DFAULTDESC), QM_FIELD(QMZQDF, CATEGDESC)})
        header_->Put(f, Value(std::string()), false);
      header_->Put(QM_FIELD(QMZQDF, BANKNO), Value(0), false);
    }
  });
  messages().ClearErrors();
  if (found) {
    // An existing template can change its description but not its format. Save stays off until
    // something is changed.
    EnableTemplateEditing();
    control().Item(kSaveButton).Set(ui::props::kCaption, save_caption_);
    SetSaveEnabled(false);
    Enable(kDeleteButton, true);
    Enable(kOptionalButton, true);
    Enable(kDescBox, true);
    Enable(kFormatDescBox, false);
    static_cast<ui::FieldEditControl&>(control().Item(kDescBox)).ShowButtons(false, false);
    static_cast<ui::FieldEditControl&>(control().Item(kFormatDescBox)).ShowButtons(false, false);
    // The row fetched above is the one in OTHER, so the current category follows it.
    category_ = kOther;
    FillRulesGrid();
    SetCategoryControls(true);
  } else {
    category_.clear();
    grid_->ClearRows();
    DisableTemplateControls();
    Enable(kDescBox, true);
    Enable(kFormatDescBox, true);
    // Save takes the add caption and is enabled at once, before any edit, so that leaving the new
    // code makes ConfirmPendingChanges ask about it.
    control().Item(kSaveButton).Set(ui::props::kCaption, add_caption_);
    SetSaveEnabled(true);
    static_cast<ui::FieldEditControl&>(control().Item(kDescBox)).ShowButtons(true, false);
    static_cast<ui::FieldEditControl&>(control().Item(kFormatDescBox)).ShowButtons(true, false);
  }
  for (const char* item : {"mnuFile_Print", "popmnuFile_Print"}) Enable(item, true);
}

bool RulesScreen::AddTemplate() {
  // A template needs both a format description and a format other than 0. Nothing has been written
  // when this check fails.
  if (Typed(kFormatDescBox).empty() || Format() == 0) {
    messages().ShowErrorMsg("", kNoFormat);
    return false;
  }
  const auto failed = [this](const std::string& why) { return Refused(kAddFailed, why); };
  try {
    bool exists = false;
    Guarded([&] { exists = header_->Exists(); });
    // If the row is there already, nothing is created and only the controls below change over.
    if (!exists) {
      // These three values are copied now because the Init further down empties the header before
      // they are written back.
      const std::int16_t format = Format();
      const std::string description = header_->FieldValue(QM_FIELD(QMZQDF, DFAULTDESC)).Text();
      const std::string format_name = header_->FieldValue(QM_FIELD(QMZQDF, FORMATDESC)).Text();
      Guarded([&] {
        header_->Put(QM_FIELD(QMZQDF, CATEGORY), Value(std::string(kOther)), false);
        header_->Put(QM_FIELD(QMZQDF, PROCESSCMD), Value(1), false);
        header_->Process();
      });
      if (header_->LastReturnCode() != 0) return failed("");
      // The template's own row keeps what the header showed.
      Guarded([&] {
        // The row is found by its full key of code, format, category, transaction code and
        // uniquifier. The two texts are written only if that Read succeeds.
        header_->Init();
        header_->Put(QM_FIELD(QMZQDF, DFAULTCODE), Value(template_code_), false);
        header_->Put(QM_FIELD(QMZQDF, BANKNO), Value(format), false);
        header_->Put(QM_FIELD(QMZQDF, CATEGORY), Value(std::string(kOther)), false);
        header_->Put(QM_FIELD(QMZQDF, TRANSCODE), Value(std::string(kDefaultCode)), false);
        header_->Put(QM_FIELD(QMZQDF, UNIQUIFIER), Value(kDefaultUniquifier), false);
        if (header_->Read()) {
          header_->Put(QM_FIELD(QMZQDF, DFAULTDESC), Value(description), false);
          header_->Put(QM_FIELD(QMZQDF, FORMATDESC), Value(format_name), false);
          header_->Update();
          // Post runs only after a good Update, so the return code checked below belongs to the
          // last step that ran.
          if (header_->LastReturnCode() == 0) header_->Post();
        }
      });
      if (header_->LastReturnCode() != 0) return failed("");
    }
  } catch (const ui::UiException& e) {
    return failed(e.what());
  }
  // From here the screen is in the same state as after LoadTemplate finds a template: save
  // caption, Save off, format locked.
  control().Item(kSaveButton).Set(ui::props::kCaption, save_caption_);
  SetSaveEnabled(false);
  Enable(kFormatDescBox, false);
  Enable(kDeleteButton, true);
  Enable(kOptionalButton, true);
  static_cast<ui::FieldEditControl&>(control().Item(kDescBox)).ShowButtons(false, false);
  static_cast<ui::FieldEditControl&>(control().Item(kFormatDescBox)).ShowButtons(false, false);
  EnableTemplateEditing();
  category_.clear();
  header_->Put(QM_FIELD(QMZQDF, CATEGORY), Value(std::string(kOther)), true);
  return true;
}

bool RulesScreen::SaveTemplate() {
  const auto failed = [this](const std::string& why) { return Refused(kSaveFailed, why); };
  try {
    bool dirty = false;
    // A change in either of the two value views counts as a change of the header, and all three
    // are saved through the header's Update and Post.
    Guarded([&] { dirty = header_->Dirty() || header_values_->Dirty() || detail_values_->Dirty(); });
    if (dirty) {
      Guarded([&] {
        header_->Update();
        if (header_->LastReturnCode() == 0) header_->Post();
      });
      if (header_->LastReturnCode() != 0) return failed("");
      // The header is read again after posting, so that further edits start from the stored row.
      Guarded([&] { header_->Read(); });
    }
    // The grid's rows are posted even when the header had no changes. A header that fails to save
    // returns earlier, so its rules are not posted without it.
    if (!grid_->Empty()) {
      grid_->Set(ui::props::kRedraw, false);
      Guarded([&] {
        // A new row still being entered is saved into the view first, otherwise Post would leave
        // it out.
        if (grid_->new_row() != 0) grid_->SaveNewRow();
        codes_->Post();
      });
      // The result is taken before the grid is drawn again, and drawing comes back on after a
      // failed Post too.
      const bool posted = codes_->LastReturnCode() == 0;
      grid_->Set(ui::props::kRedraw, true);
      grid_->Refresh();
      if (!posted) return failed("");
    }
  } catch (const ui::UiException& e) {
    // The exception may have come while drawing was off. Without this line the grid would stay
    // frozen.
    grid_->Set(ui::props::kRedraw, true);
    return failed(e.what());
  }
  Enable(kDeleteButton, true);
  Enable(kOptionalButton, true);
  SetSaveEnabled(false);
  return true;
}

int RulesScreen::ConfirmPendingChanges() {
  // Returns 0 when the caller may go on, 1 when the add or save the user asked for was refused,
  // and 2 for Cancel. A disabled Save button means that nothing is pending.
  if (!SaveEnabled()) return 0;
  const bool add = SaveShowsAdd();
  switch (messages().AskYesNoCancel(messages().GetMsg(add ? kAskAdd : kAskSave, template_code_),
                                    "", ui::kBoxDefaultButton2)) {
    case ui::kAnswerCancel:
      return 2;
    case ui::kAnswerYes:
      return (add ? AddTemplate() : SaveTemplate()) ? 0 : 1;
    default:
      // The answer No drops the staged rule rows and then the header's changes. The header is
      // cancelled only if its row exists, since a code that was never added has nothing stored to
      // return to. Exceptions are swallowed and messages cleared because the changes are being
      // thrown away anyway.
      Guarded([&] {
        try {
          if (!grid_->Empty()) codes_->RevisionCancel(0);
          if (header_->Exists()) header_->Cancel();
        } catch (const ui::UiException&) {
        }
      });
      messages().ClearErrors();
      grid_->ClearRows();
      SetSaveEnabled(false);
      return 0;
  }
}

void RulesScreen::NewTemplate() {
  // Cancel leaves the screen as it was. Any other answer goes on to the blank template.
  if (ConfirmPendingChanges() == 2) return;
  Guarded([&] {
    try {
      header_->Init();
      for (const char* f : {QM_FIELD(QMZQDF, DFAULTCODE), QM_FIELD(QMZQDF, CATEGORY),
                            QM_FIELD(QMZQDF, TRANSCODE), QM_FIELD(QMZQDF, FORMATDESC),
                            QM_FIELD(QMZQDF, DFAULTDESC), QM_FIELD(QMZQDF, CATEGDESC)})
        header_->Put(f, Value(std::string()), false);
      header_->Put(QM_FIELD(QMZQDF, BANKNO), Value(0), false);
      if (!grid_->Empty()) codes_->RevisionCancel(0);
    } catch (const ui::UiException&) {
    }
  });
  messages().ClearErrors();
  control().Item(kTabs).Set(ui::props::kTab, 0);
  // The remembered code must be emptied too: LoadTemplate returns early when the typed code equals
  // it, so typing the same code again would load nothing.
  template_code_.clear();
  category_.clear();
  grid_->ClearRows();
  // The save caption ends an add that was being offered, and Save goes off because a blank
  // template has nothing to save.
  control().Item(kSaveButton).Set(ui::props::kCaption, save_caption_);
  SetSaveEnabled(false);
  DisableTemplateControls();
}

}  // namespace screens::matching
