/*
 * Builds the posting period and optional fields forms for one statement line and holds the period
 * helpers they rest on. ShowLinePeriod carries the line's year and period to a picker, and
 * PutLinePeriod carries a picked one back; the period form joins the two and sets the caller's
 * flag. Neither form saves the line: values are put into its data source, and updating it is left
 * to the caller. The optional fields form is the framework's, given a filter for this line's key
 * and the size kept from its last use.
 */
#include "line_forms.h"

#include <cstdio>

#include "QMRIMP/layout.h"
#include "screens/framework/field_names.h"
#include "host/db/filter.h"
#include "host/ui/desktop.h"
#include "host/ui/grid.h"
#include "host/ui/names.h"
#include "matching_rules.h"
#include "screens/framework/optional_fields_form.h"
#include "statement_matching_screen.h"

namespace screens::matching {

namespace QMRIMP = qm::matching::QMRIMP;

namespace ui = host::ui;
using ui::Value;

std::string LedgerOfEntryType(std::int32_t entry_type) {
  switch (entry_type) {
    case 1: return "AP";
    case 2: return "AR";
    // Any type other than 1 and 2 lands here, not just 0, so the result is never empty.
    default: return "QM";
  }
}

// Builds the whole form but does not show it. The pointer `changed` and the line are kept, not
// copied, and must live as long as the form does.
PostingPeriodForm::PostingPeriodForm(StatementMatchingScreen& screen, ui::DataSource& line,
                                     bool* changed)
    : screen_(screen), line_(line), changed_(changed) {
  form_ = &screen_.desktop().NewForm("frmDate");
  ui::Form& f = *form_;
  f.Move(0, 0, 4200, 1900);
  // Captions come from the screen's resources by number; the English text stands in when there is
  // no library or its text is empty.
  auto text = [&](std::int32_t number, const char* fallback) {
    const auto lib = screen_.screen_resources();
    const std::string t = lib != nullptr ? lib->GetResString(number) : std::string();
    return t.empty() ? std::string(fallback) : t;
  };
  f.Set(ui::props::kCaption, text(1380, "Posting Period"));
  ui::Control& frame = f.Add(ui::ControlKind::kFrame, "framePeriod");
  frame.Move(120, 90, 3960, 780);
  f.Add(ui::ControlKind::kLabel, "lblPeriod", ui::kNoIndex, &frame).Move(240, 390, 900, 285);
  f.Item("lblPeriod").Set(ui::props::kCaption, text(1381, "Period"));
  auto& picker = f.Make<ui::PeriodPicker>("fecQMRIMP_YEARPERIOD", ui::kNoIndex, &frame);
  picker.Move(1200, 360, 2400, 300);
  ui::Control& close = f.Add(ui::ControlKind::kCommandButton, "APP_Close_Button");
  close.Move(2820, 1020, 1260, 360);
  close.Set(ui::props::kCaption, text(1026, "&Close"));
  close.On(ui::events::kClick, [this](ui::Event&) { form_->Unload(); });
  // The change handler is wired before the line's own period is shown. The showing_ mark set below
  // makes Picked ignore the change that this raises; without it, opening the form could already
  // count as an edit.
  picker.On(ui::events::kChange, [this](ui::Event&) { Picked(); });
  picker.On(ui::events::kError, [this](ui::Event&) { screen_.messages().ShowErrors(); });
  // The line's period, offered from the ledger of its entry type.
  showing_ = true;
  try {
    ShowLinePeriod(picker, line_);
  } catch (const ui::UiException&) {
    // When the period cannot be shown the form still opens, with the picker as far as it got.
    screen_.messages().ClearErrors();
  }
  showing_ = false;
}

void ShowLinePeriod(ui::Control& picker, ui::DataSource& line) {
  // The ledger goes in before the period, since it decides which periods the picker offers.
  picker.Set("Ledger", LedgerOfEntryType(line.FieldValue(QM_FIELD(QMRIMP, IENTRYTYPE)).Int()));
  const std::int32_t year = line.FieldValue(QM_FIELD(QMRIMP, FISCYR)).Int();
  const std::int32_t period = line.FieldValue(QM_FIELD(QMRIMP, PERIOD)).Int();
  // A line with no year or no period yet leaves the picker's period unset. The cast is unchecked,
  // so the control passed in must be a PeriodPicker.
  if (year > 0 && period > 0) static_cast<ui::PeriodPicker&>(picker).SetPeriod(year, period);
}

bool PutLinePeriod(framework::ScreenShell& screen, ui::Control& picker, ui::DataSource& line) {
  try {
    line.Put(QM_FIELD(QMRIMP, FISCYR), Value(std::to_string(picker.Get("Year").Int())), true);
    char period[8];
    // The period is put as at least two digits: 3 becomes "03", 12 stays "12".
    std::snprintf(period, sizeof period, "%02d", static_cast<int>(picker.Get("Period").Int()));
    line.Put(QM_FIELD(QMRIMP, PERIOD), Value(std::string(period)), true);
    return true;
  } catch (const ui::UiException&) {
    screen.messages().ShowErrors();
    return false;
  }
}

PostingPeriodForm::~PostingPeriodForm() {
  // The desktop made the form, so it is given back there; copying is ruled out in the class, which
  // keeps this from running twice for one form.
  if (form_ != nullptr) screen_.desktop().DestroyForm(*form_);
}

void PostingPeriodForm::Picked() {
  if (showing_) return;
  // The flag is set but never taken back, so a refused pick after an accepted one still leaves the
  // line marked as changed.
  if (PutLinePeriod(screen_, form_->Item("fecQMRIMP_YEARPERIOD"), line_)) *changed_ = true;
}

void PostingPeriodForm::Show(ui::Form* owner) {
  try {
    form_->Show(true, owner);
  } catch (const ui::UiException&) {
  }
  // Errors left over from the form are dropped here, so they do not turn up with a later message
  // of the screen.
  if (screen_.messages().error_list() != nullptr) screen_.messages().ClearErrors();
}

void ShowLineOptionalFields(StatementMatchingScreen& screen, ui::DataSource& line,
                            ui::DataSource& header, ui::DataSource& detail, bool read_only,
                            ui::Form* owner) {
  // The values of this line: its key, each text quoted.
  const std::string filter = framework::StatementLineValuesFilter(
      TrimBlanks(line.FieldValue(QM_FIELD(QMRIMP, BANKCODE)).Text()),
      TrimBlanks(line.FieldValue(QM_FIELD(QMRIMP, REFERENCE)).Text()),
      line.FieldValue(QM_FIELD(QMRIMP, COUNTER)).Int());
  framework::OptionalFieldsRequest request;
  request.program = "QM6200";
  request.session = &screen.UISession()->session();
  request.link = screen.company_link()->handle();
  request.read_only = read_only;
  // Header and detail values get the same filter, as both hang on the line's bank, reference and
  // counter. The form starts on the header, location 0.
  request.locations = {{"Batch Header", &header, 0, filter}, {"Batch Detail", &detail, 1, filter}};
  request.values = &header;
  request.location = 0;
  request.values_filter = filter;
  framework::OptionalFieldsForm form(screen.desktop(), request);
  std::string height, width;
  host::desktop::UiSession* session = screen.UISession();
  // A stored size is used when the read returns 0 and the text is not empty; otherwise the form
  // keeps its own size.
  if (session->ReadUserPreference("QM6200", "FORM_HEIGHT", &height) == 0 && !height.empty())
    form.form().Set(ui::props::kHeight, std::atof(height.c_str()));
  if (session->ReadUserPreference("QM6200", "FORM_WIDTH", &width) == 0 && !width.empty())
    form.form().Set(ui::props::kWidth, std::atof(width.c_str()));
  form.Show(owner);
  // The size is read after Show returns, while the form object still exists. The cast drops the
  // fraction: 3975.6 is stored as "3975".
  session->WriteUserPreference(
      "QM6200", "FORM_HEIGHT", std::to_string(static_cast<long>(form.form().Get(ui::props::kHeight).Number())));
  session->WriteUserPreference(
      "QM6200", "FORM_WIDTH", std::to_string(static_cast<long>(form.form().Get(ui::props::kWidth).Number())));
}

}  // namespace screens::matching
