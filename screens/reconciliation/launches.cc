// What the Bank Reconciliation screen hands to others: File > Export of the
// bank's transactions or history through the import and export object,
// File > Import opening statement matching, printing opening the report
// screen, and the entry's details screen with the grid's order and filter.
#include <string>

#include "QMTRHD/layout.h"
#include "screens/framework/field_names.h"
#include "host/impexp/impexp.h"
#include "host/ui/names.h"
#include "reconciliation_screen.h"

namespace screens::reconciliation {

namespace ui = host::ui;
namespace QMTRHD = qm::transactions::QMTRHD;
using ui::Value;

namespace {

// Set on the combo box and both buttons of frmExport, where the control has a help property.
constexpr std::int32_t kExportHelp = 2653;
// The details screen reads the grid's order and filter from these
// preferences, written for it under its own program ID.
constexpr char kDetailsProgram[] = "QM6600";
// The names OpenEntryDetails deletes after the launch. A preference written there needs its name
// here too, or it stays behind once the details screen has been launched.
constexpr const char* kDetailsPreferences[] = {"SORT_SEQ", "SORT_ORDER", "QUERY"};

}  // namespace

// LaunchUI fills the three strings, which are dropped here. A launch that throws a UiException has
// its errors cleared and returns normally, so the callers go on to their own clean-up and cannot
// tell whether the program opened.
void ReconciliationScreen::LaunchProgram(const char* program, const std::string& key) {
  try {
    std::string handle, code_base, target;
    main().LaunchUI(program, key, control().window(), &handle, &code_base, &target);
  } catch (const ui::UiException&) {
    errors().Clear();
  }
}

// frmExport: which set to export; kNone when closed without a choice.
ExportChoice ReconciliationScreen::ChooseExport() {
  // The click handlers hold references to this form and to locals of this call, so the form is
  // destroyed at the end, on the failure path as well.
  ui::Form& f = desktop().NewForm("frmExport");
  ExportChoice choice = ExportChoice::kNone;
  try {
    f.Set(ui::props::kCaption, std::string("File Export Selection"));
    f.Move(0, 0, 4200, 1500);
    ui::Control& list = f.Add(ui::ControlKind::kComboBox, "cmbExport");
    list.Move(240, 240, 3600, 300);
    list.items() = {"Transactions", "Transaction History"};
    // The text is set along with the index because the Export button reads the text, not the
    // index.
    list.Set(ui::props::kText, list.items().front());
    list.Set(ui::props::kListIndex, 0);
    const auto t = template_resources();
    ui::Control& go = f.Add(ui::ControlKind::kCommandButton, "APP_Export_Button");
    go.Move(240, 780, 1500, 360);
    go.Set(ui::props::kCaption, t != nullptr ? t->GetResString(1008) : std::string("Export..."));
    ui::Control& close = f.Add(ui::ControlKind::kCommandButton, "APP_Close_Button");
    close.Move(2340, 780, 1500, 360);
    close.Set(ui::props::kCaption, t != nullptr ? t->GetResString(1026) : std::string("&Close"));
    for (ui::Control* c : {&list, &go, &close}) {
      if (c->Has(ui::props::kHelpContextID)) c->Set(ui::props::kHelpContextID, kExportHelp);
    }
    // The choice is found by comparing the text with the list's items; a text equal to neither
    // gives kNone, and nothing is exported.
    go.On(ui::events::kClick, [&](ui::Event&) {
      const std::string chosen = list.Get(ui::props::kText).Text();
      choice = chosen == list.items()[0]   ? ExportChoice::kTransactions
               : chosen == list.items()[1] ? ExportChoice::kHistory
                                           : ExportChoice::kNone;
      f.Hide();
    });
    close.On(ui::events::kClick, [&](ui::Event&) {
      choice = ExportChoice::kNone;
      f.Hide();
    });
    // The choice is read after Show returns, so the call has to wait until one of the handlers
    // hides the form.
    f.Show(true, &control());
  } catch (const ui::UiException&) {
    errors().Clear();
    // A failure also drops a choice already made, so the caller exports nothing.
    choice = ExportChoice::kNone;
  }
  desktop().DestroyForm(f);
  return choice;
}

void ReconciliationScreen::mnuFile_Export() {
  const ExportChoice choice = ChooseExport();
  if (choice == ExportChoice::kNone) return;
  std::int32_t status = 0;
  // A handler that sets the status to 1 cancels the export, and the after-click event is then not
  // fired either.
  FireBeforeCtlClick("", "mnuFile_Export", &status);
  if (status == 1) return;
  host::impexp::ImportExport io;
  // When Open fails the export is skipped, but the collected errors are still shown and the
  // after-click event still fires.
  if (io.Open(UISession()->session(), company_link()->handle())) {
    const auto& apps = main().applications();
    for (const ExportView& v : ExportViews(choice, apps.ar || apps.ap, apps.pm)) {
      io.AddView(v.view, v.parent, v.flags, 1);
    }
    io.SetKey(bank_.bank_code);
    io.SetRight("QMEXPORT");
    io.ExportWithDialog(desktop(), control().window());
    io.Close();
  }
  if (messages().ErrorCount() > 0) messages().ShowErrors();
  FireAfterCtlClick("", "mnuFile_Export");
}

void ReconciliationScreen::mnuFile_Import() {
  // Passes the key as it stands; DoPrint also writes ObjectKey, so a print before this changes
  // what is handed over.
  LaunchProgram("QM6200", ObjectKey);
  FireAfterCtlClick("", "mnuFile_Import");
}

void ReconciliationScreen::DoPrint() {
  printing_ = true;
  // A padded bank code such as "MAIN        " gives "P_MAIN"; with no bank opened the key is
  // empty, without the prefix.
  ObjectKey = last_bank_.empty() ? std::string() : "P_" + host::core::TrimmedBlanksBothEnds(last_bank_);
  LaunchProgram(bank_.view_mode == kHistory ? "QM7200" : "QM7100", ObjectKey);
  printing_ = false;
}

// Hands the grid's order and filter over through preferences: written first, read by the launched
// program, deleted when LaunchProgram returns. The details screen therefore has to read them while
// it is being launched.
void ReconciliationScreen::OpenEntryDetails() {
  const bool history = bank_.view_mode == kHistory;
  host::desktop::UiSession* session = UISession();
  ui::DataSource& rows = ds("dsQMTRHD");
  if (session != nullptr) {
    std::string query;
    try {
      query = rows.Get(ui::props::kBrowseFilter).Text();
    } catch (const ui::UiException&) {
      errors().Clear();
    }
    // SORT_SEQ carries the direction and SORT_ORDER the key number: a grid sorted descending by
    // key 3 writes "0" and "3".
    session->WriteUserPreference(kDetailsProgram, "SORT_SEQ", std::to_string(bank_.sort_ascending));
    session->WriteUserPreference(kDetailsProgram, "SORT_ORDER", std::to_string(sort_key_));
    session->WriteUserPreference(kDetailsProgram, "QUERY", query);
  }
  launching_ = true;
  try {
    // Without a current entry nothing is launched, yet the flag is reset and the preferences are
    // deleted all the same.
    if (CurrentEntry()) {
      LaunchProgram("QM6600",
                    DetailsKey(rows.FieldValue(QM_FIELD(QMTRHD, BANKCODE)).Text(),
                               rows.FieldValue(QM_FIELD(QMTRHD, REFERENCE)).Text(),
                               rows.FieldValue(QM_FIELD(QMTRHD, UNIQUIFIER)).Text(), history));
    }
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  launching_ = false;
  if (session != nullptr) {
    for (const char* key : kDetailsPreferences) session->DeleteUserPreference(kDetailsProgram, key);
  }
}

}  // namespace screens::reconciliation
