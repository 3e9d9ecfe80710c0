/*
 * Shows a form for editing the batch's control record through the data source the batch entry
 * screen uses. The constructor builds the controls and their events, Show sets them up for the
 * batch type, and activation lays them out again and locks what may not be edited. Changes by the
 * user come in through Changed, which adjusts the dependent boxes and enables the Save button;
 * that button's state stands for unsaved changes, and MayClose goes by it. While loading_ is set,
 * Changed ignores events, so the form's own writes do not count as changes.
 */
#include "batch_control_form.h"

#include "QMBCTL/layout.h"
#include "QMBTHD/layout.h"
#include "batch_entry_screen.h"
#include "screens/framework/field_names.h"
#include "host/core/text.h"
#include "host/ui/dialogs.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"

namespace screens::batch_entry {

namespace ui = host::ui;
namespace QMBCTL = qm::batch::QMBCTL;
namespace QMBTHD = qm::batch::QMBTHD;
using ui::Value;

namespace {

// Geometry in twips.
// Every field's caption takes one width, so that the boxes line up; the
// buttons follow the deposit panel, the last row.
constexpr double kFormWidth = 8000;
constexpr double kFormMargin = 120, kFormLine = 345, kFormLineHeight = 300, kFormFieldWidth = 5200;
constexpr double kFormLabelWidth = 2400;
constexpr double kFormButtonWidth = 1140, kFormButtonHeight = 360;
constexpr double kFormRows = 13;  // the fields and the deposit panel's two
// The rows are the 11 entries of kFormFields and the 2 deposit fields; a field added there must
// raise kFormRows or the buttons cover the last row. The top is 120 + 13 * 345 + 120 = 4725, which
// makes the form 4725 + 360 + 120 = 5205 high.
constexpr double kFormButtonTop = kFormMargin + kFormRows * kFormLine + kFormMargin;
constexpr double kFormHeight = kFormButtonTop + kFormButtonHeight + kFormMargin;

// The form's fields, in the order shown.
struct FormField {
  const char* field;
  bool finder;
};
constexpr FormField kFormFields[] = {
    {QM_FIELD(QMBCTL, BATCHID), false}, {QM_FIELD(QMBCTL, STATUS), false},
    {QM_FIELD(QMBCTL, SRCELEDGER), false}, {QM_FIELD(QMBCTL, DATECREATE), false},
    {QM_FIELD(QMBCTL, DATEEDITED), false}, {QM_FIELD(QMBCTL, TEXTDESC), false},
    {QM_FIELD(QMBCTL, BANKCODE), true}, {QM_FIELD(QMBCTL, BATCHTYPE), false},
    {QM_FIELD(QMBCTL, EFTPRODATE), true}, {QM_FIELD(QMBCTL, SINGLEREF), false},
    {QM_FIELD(QMBCTL, SWPRINTDEP), false},
};
constexpr const char* kFormDepositFields[] = {QM_FIELD(QMBCTL, DEPNO), QM_FIELD(QMBCTL, DEPPREF)};
constexpr const char* kFormDisplayFields[] = {
    QM_FIELD(QMBCTL, STATUS), QM_FIELD(QMBCTL, SRCELEDGER), QM_FIELD(QMBCTL, DATECREATE),
    QM_FIELD(QMBCTL, DATEEDITED)};
// A value change of these marks the record changed.
constexpr const char* kFormMarking[] = {QM_FIELD(QMBCTL, BANKCODE),   QM_FIELD(QMBCTL, DEPNO),
                                        QM_FIELD(QMBCTL, DEPPREF),    QM_FIELD(QMBCTL, EFTPRODATE),
                                        QM_FIELD(QMBCTL, TEXTDESC),   QM_FIELD(QMBCTL, SINGLEREF),
                                        QM_FIELD(QMBCTL, SWPRINTDEP), QM_FIELD(QMBCTL, BATCHTYPE)};

constexpr char kFormPanel[] = "pnlDepositDetails";
constexpr char kFormSave[] = "APP_Save_Button";
constexpr char kFormClose[] = "APP_Close_Button";
constexpr char kFormShowForm[] = "mnuFile_ShowForm";
// The same preference that BatchEntryScreen::ExpandBatchOnNew reads: "1" opens this form after a
// new batch is created.
constexpr char kFormPreference[] = "EXPANDBCTL";

constexpr std::int32_t kFormSaveCaption = 1283, kFormCloseCaption = 1284, kFormHelpContext = 2363;
// The deposit boxes serve two uses; SingleReferenceRules swaps their captions between the first
// pair and the second.
constexpr std::int32_t kSrNumber = 21336, kSrPrefix = 21337, kDepositNumber = 21338,
                       kDepositPrefix = 21339;
constexpr std::int32_t kNoTransferWithEntries = 22810, kSaveChanges = 22806, kChangesLost = 22807;
constexpr char kEftQuestion[] =
    "EFT Payment details will be updated to the entries in this batch. Do you want to continue?";
constexpr int kFormSecondButtonDefault = 256;

// Names the box of a field, so BANKCODE becomes fecQMBCTL_BANKCODE; the helpers below find
// controls by this name.
std::string Control(const char* field) { return std::string("fecQMBCTL_") + field; }

}  // namespace

// The caller must set gb_.BatchDS first, as BatchControlZoom does, because Build binds each box to
// it. batch_ is initialised through gb_, so gb_ must stay declared before it.
BatchControlForm::BatchControlForm(BatchEntryScreen& screen)
    : screen_(screen), gb_(screen.state()), batch_(gb_.BatchDS) {
  form_ = &screen_.desktop().NewForm("frmBtchB");
  Build();
}

BatchControlForm::~BatchControlForm() {
  // Cleared here too, for a form that goes away without its unload event; while it is set,
  // BatchRecordChanged ignores the batch's notifications.
  gb_.BatchControlFormLoaded = false;
  if (form_ != nullptr) screen_.desktop().DestroyForm(*form_);
}

void BatchControlForm::Build() {
  form_->Move(0, 0, kFormWidth, kFormHeight);
  double y = kFormMargin;
  // Makes one bound box at the running height y and moves y down a row, so the order of calls is
  // the order on the form.
  auto field = [&](const char* name, ui::Control* container, double left) {
    auto& fe = form_->Make<ui::FieldEditControl>(Control(name), ui::kNoIndex, container);
    fe.Move(left, y, kFormFieldWidth, kFormLineHeight);
    fe.set_label_width(kFormLabelWidth);
    fe.Bind(batch_, name);
    fe.ShowButtons(false, false);
    fe.On(ui::events::kError, [this](ui::Event&) { screen_.messages().ShowErrors(); });
    const std::string f = name;
    fe.On(ui::events::kChange, [this, f](ui::Event&) { Changed(f); });
    try {
      fe.Set(ui::props::kCaption, fe.FieldDescription());
    } catch (...) {
      form_->errors().Clear();
    }
    y += kFormLine;
    return &fe;
  };
  for (const FormField& f : kFormFields) {
    ui::FieldEditControl* fe = field(f.field, nullptr, kFormMargin);
    if (f.finder) fe->ShowButtons(true, false);
    if (std::string(f.field) == QM_FIELD(QMBCTL, BANKCODE)) {
      // The bank's name beside its code.
      form_->Add(ui::ControlKind::kLabel, "lblBANKCODE_DESC")
          .Move(kFormMargin + kFormFieldWidth + 60, fe->Top(), kFormWidth - kFormFieldWidth - 3 * kFormMargin,
                kFormLineHeight);
      fe->On(ui::events::kLostFocus, [this](ui::Event&) { ShowBankName(); });
    }
  }
  ui::Control& panel = form_->Add(ui::ControlKind::kPictureBox, kFormPanel);
  panel.Move(kFormMargin, y, kFormWidth - 2 * kFormMargin, 2 * kFormLine);
  for (const char* f : kFormDepositFields) field(f, &panel, kFormMargin);
  form_->Item(Control(QM_FIELD(QMBCTL, DEPPREF))).On(ui::events::kLostFocus, [this](ui::Event&) {
    try {
      const std::string trimmed =
          host::core::Trimmed(batch_->FieldValue(QM_FIELD(QMBCTL, DEPPREF)).Text());
      batch_->Put(QM_FIELD(QMBCTL, DEPPREF), Value(trimmed), true);
      Refresh(QM_FIELD(QMBCTL, DEPPREF));
    } catch (...) {
      form_->errors().Clear();
    }
  });

  // The batch's status, source and dates are shown, never typed.
  for (const char* f : kFormDisplayFields) form_->Item(Control(f)).Set(ui::props::kEnabled, false);

  const double buttons = kFormButtonTop;
  form_->Add(ui::ControlKind::kCommandButton, kFormSave)
      .Move(kFormMargin, buttons, kFormButtonWidth, kFormButtonHeight);
  form_->Add(ui::ControlKind::kCommandButton, kFormClose)
      .Move(kFormWidth - kFormMargin - kFormButtonWidth, buttons, kFormButtonWidth, kFormButtonHeight);
  form_->Item(kFormSave).On(ui::events::kClick, [this](ui::Event&) { Save(false); });
  // Button and menu both close through Unload, so the question in MayClose comes up whichever is
  // used.
  form_->Item(kFormClose).On(ui::events::kClick, [this](ui::Event&) { form_->Unload(); });

  ui::Control& file = form_->Add(ui::ControlKind::kMenu, "mnuFile");
  file.Set(ui::props::kCaption, std::string("&File"));
  form_->Add(ui::ControlKind::kMenu, kFormShowForm, ui::kNoIndex, &file)
      .Set(ui::props::kCaption, std::string("Show Form on New Batch"));
  form_->Add(ui::ControlKind::kMenu, "mnuFile_Close", ui::kNoIndex, &file)
      .Set(ui::props::kCaption, std::string("&Close"));
  // Only flips the check mark; Unloading writes the preference.
  form_->Item(kFormShowForm).On(ui::events::kClick, [this](ui::Event&) {
    ui::Control& item = form_->Item(kFormShowForm);
    item.Set(ui::props::kChecked, !item.Get(ui::props::kChecked).Bool());
  });
  form_->Item("mnuFile_Close").On(ui::events::kClick, [this](ui::Event&) { form_->Unload(); });

  form_->On(ui::events::kActivate, [this](ui::Event&) { Activated(); });
  form_->On(ui::events::kQueryUnload, [this](ui::Event& e) {
    if (!MayClose()) e.args[0] = 1;
  });
  form_->On(ui::events::kUnload, [this](ui::Event&) { Unloading(); });
}

void BatchControlForm::Show() {
  const auto s = screen_.screen_resources();
  if (s) {
    form_->Item(kFormSave).Set(ui::props::kCaption, s->GetResString(kFormSaveCaption));
    form_->Item(kFormClose).Set(ui::props::kCaption, s->GetResString(kFormCloseCaption));
  }
  // A set-up that fails is reported, and the form is shown all the same.
  try {
    SetUp();
    // What SetUp wrote is no change of the user's, so the form opens with nothing to save.
    Enable(kFormSave, false);
    std::string value;
    if (screen_.UISession() != nullptr &&
        screen_.UISession()->ReadUserPreference(kBatchEntryProgram, kFormPreference, &value) == 0) {
      form_->Item(kFormShowForm).Set(ui::props::kChecked, value == "1");
    }
    for (ui::Control* c : form_->Controls()) {
      if (c->Has(ui::props::kHelpContextID)) c->Set(ui::props::kHelpContextID, kFormHelpContext);
    }
  } catch (const ui::UiException& e) {
    screen_.messages().ShowInfoMsg(e.error().description);
  }
  gb_.BatchControlFormLoaded = true;
  form_->Show(true, &screen_.control());
}

// ---- Set-up and activation

void BatchControlForm::SetUp() {
  // Showing the record may raise change events; loading_ keeps Changed from acting on them.
  loading_ = true;
  form_->Set(ui::props::kCaption, gb_.SubformCaption);
  for (ui::Control* c : form_->Controls()) {
    if (auto* fe = dynamic_cast<ui::FieldEditControl*>(c); fe != nullptr) fe->RecordShown();
  }
  // The batch type decides the boxes: a normal batch can print a deposit slip, an EFT batch has a
  // date instead, and a transfer batch has neither and no single reference. A type outside these
  // three leaves the boxes as they are.
  switch (Int(QM_FIELD(QMBCTL, BATCHTYPE))) {
    case kNormalBatch:
      SetShown(Control(QM_FIELD(QMBCTL, SINGLEREF)), true);
      SetShown(Control(QM_FIELD(QMBCTL, SWPRINTDEP)), true);
      SetShown(kFormPanel, Int(QM_FIELD(QMBCTL, SWPRINTDEP)) == 1);
      SetShown(Control(QM_FIELD(QMBCTL, EFTPRODATE)), false);
      break;
    case kEftBatch:
      SetShown(Control(QM_FIELD(QMBCTL, SINGLEREF)), true);
      SetShown(Control(QM_FIELD(QMBCTL, SWPRINTDEP)), false);
      // A slip flag left from a normal batch is cleared, since its box can no longer be reached.
      Put(QM_FIELD(QMBCTL, SWPRINTDEP), 0);
      SetShown(kFormPanel, false);
      SetShown(Control(QM_FIELD(QMBCTL, EFTPRODATE)), true);
      break;
    case kTransferBatch:
      for (const std::string& c :
           {Control(QM_FIELD(QMBCTL, SINGLEREF)), Control(QM_FIELD(QMBCTL, SWPRINTDEP)),
            std::string(kFormPanel), Control(QM_FIELD(QMBCTL, EFTPRODATE))}) {
        SetShown(c, false);
      }
      // The shared flags are cleared along with the boxes, since Activated and BatchControlZoom go
      // by them rather than by the record.
      gb_.PrintDeposit = gb_.SingleReference = false;
      Put(QM_FIELD(QMBCTL, SWPRINTDEP), 0);
      break;
    default:
      break;
  }
  const bool editing = screen_.SavePending();
  if (Int(QM_FIELD(QMBCTL, CNTENTRY)) > 0 || editing) {
    Enable(Control(QM_FIELD(QMBCTL, BANKCODE)), false);
    Enable(Control(QM_FIELD(QMBCTL, BATCHTYPE)), Int(QM_FIELD(QMBCTL, BATCHTYPE)) == kNormalBatch);
  } else {
    Enable(Control(QM_FIELD(QMBCTL, BANKCODE)), true);
    Enable(Control(QM_FIELD(QMBCTL, BATCHTYPE)), true);
  }
  // MayClose compares against this to see whether the record has moved to another batch.
  batch_number_ = batch_->FieldValue(QM_FIELD(QMBCTL, BATCHID)).Text();
  form_->Item(kFormClose).Set(ui::props::kCancel, true);
  loading_ = false;
}

// Lays the form out by the record as it now stands. It may run while loading_ is already set, so
// it restores the old value instead of clearing it.
void BatchControlForm::ApplyBatchTypeLayout() {
  const bool was_loading = loading_;
  loading_ = true;
  std::int32_t type = -1;
  try {
    type = batch_->FieldValue(QM_FIELD(QMBCTL, BATCHTYPE)).Int();
  } catch (...) {
    form_->errors().Clear();
  }
  if (type == kNormalBatch) {
    SetShown(Control(QM_FIELD(QMBCTL, SWPRINTDEP)), true);
    SetShown(kFormPanel, Int(QM_FIELD(QMBCTL, SWPRINTDEP)) == 1);
    SetShown(Control(QM_FIELD(QMBCTL, SINGLEREF)), true);
    SetShown(Control(QM_FIELD(QMBCTL, EFTPRODATE)), false);
  } else if (type == kEftBatch) {
    SetShown(Control(QM_FIELD(QMBCTL, SWPRINTDEP)), false);
    Put(QM_FIELD(QMBCTL, SWPRINTDEP), 0);
    SetShown(kFormPanel, false);
    SetShown(Control(QM_FIELD(QMBCTL, SINGLEREF)), true);
    SetShown(Control(QM_FIELD(QMBCTL, EFTPRODATE)), true);
  } else if (type == kTransferBatch) {
    Put(QM_FIELD(QMBCTL, SWPRINTDEP), 0);
    for (const std::string& c :
         {Control(QM_FIELD(QMBCTL, SWPRINTDEP)), std::string(kFormPanel),
          Control(QM_FIELD(QMBCTL, SINGLEREF)), Control(QM_FIELD(QMBCTL, EFTPRODATE))}) {
      SetShown(c, false);
    }
  }
  // Must follow the type's layout: for an EFT batch that has just cleared SWPRINTDEP and hidden
  // the panel, and a single reference sets the flag to 1 and shows the panel again.
  if ((type == kNormalBatch || type == kEftBatch) && Int(QM_FIELD(QMBCTL, SINGLEREF)) == 1)
    SingleReferenceRules();
  if (Int(QM_FIELD(QMBCTL, CNTENTRY)) == 0) {
    Enable(Control(QM_FIELD(QMBCTL, BANKCODE)), true);
    Enable(Control(QM_FIELD(QMBCTL, BATCHTYPE)), true);
  } else {
    Enable(Control(QM_FIELD(QMBCTL, BANKCODE)), false);
    // With entries, a normal or EFT batch may still change its type; BatchTypeChanged turns away
    // the change to a transfer.
    Enable(Control(QM_FIELD(QMBCTL, BATCHTYPE)), type == kNormalBatch || type == kEftBatch);
  }
  // The slip flag can change only while TOTCREDIT reads as 0.
  Enable(Control(QM_FIELD(QMBCTL, SWPRINTDEP)), Int(QM_FIELD(QMBCTL, TOTCREDIT)) == 0);
  if (Int(QM_FIELD(QMBCTL, SINGLEREF)) == 1) Enable(Control(QM_FIELD(QMBCTL, SINGLEREF)), true);
  loading_ = was_loading;
}

void BatchControlForm::Activated() {
  // Comes first, because it enables the bank and type boxes that the read-only case below must
  // disable.
  ApplyBatchTypeLayout();
  ShowBankName();
  if (gb_.BatchViewOnly || gb_.BatchReadyToPost) {
    for (const char* f : {QM_FIELD(QMBCTL, BATCHID), QM_FIELD(QMBCTL, BANKCODE),
                          QM_FIELD(QMBCTL, BATCHTYPE), QM_FIELD(QMBCTL, EFTPRODATE)}) {
      Enable(Control(f), false);
    }
    // A retrieved batch may still have its type and description changed; other read-only batches
    // lose the description and the deposit boxes too.
    if (gb_.BatchRetrieved) {
      Enable(Control(QM_FIELD(QMBCTL, BATCHTYPE)), true);
      Enable(Control(QM_FIELD(QMBCTL, TEXTDESC)), true);
      Enable(Control(QM_FIELD(QMBCTL, SINGLEREF)), false);
    } else {
      for (const char* f :
           {QM_FIELD(QMBCTL, TEXTDESC), QM_FIELD(QMBCTL, SINGLEREF), QM_FIELD(QMBCTL, SWPRINTDEP),
            QM_FIELD(QMBCTL, DEPNO), QM_FIELD(QMBCTL, DEPPREF)}) {
        Enable(Control(f), false);
      }
      Enable(kFormPanel, false);
      SetShown(kFormPanel, gb_.PrintDeposit);
    }
  }
  Enable(kFormSave, false);
}

// ---- Changes

void BatchControlForm::Changed(const std::string& field) {
  if (loading_) return;
  if (field == QM_FIELD(QMBCTL, BATCHTYPE)) {
    BatchTypeChanged();
  } else if (field == QM_FIELD(QMBCTL, SINGLEREF)) {
    SingleReferenceRules();
  } else if (field == QM_FIELD(QMBCTL, SWPRINTDEP)) {
    DepositSlipChanged();
  }
  // BATCHID and the display fields are not on the list, so a new number alone does not enable
  // Save.
  bool marking = false;
  for (const char* f : kFormMarking) marking = marking || field == f;
  if (marking && !Enabled(kFormSave)) Enable(kFormSave, true);
}

void BatchControlForm::BatchTypeChanged() {
  Enable(kFormSave, true);
  const std::int32_t type = Int(QM_FIELD(QMBCTL, BATCHTYPE));
  const bool entries = Int(QM_FIELD(QMBCTL, CNTENTRY)) > 0;
  if (type == kNormalBatch) {
    SetShown(Control(QM_FIELD(QMBCTL, SINGLEREF)), true);
    SetShown(Control(QM_FIELD(QMBCTL, SWPRINTDEP)), true);
    SetShown(kFormPanel, Int(QM_FIELD(QMBCTL, SWPRINTDEP)) == 1);
  } else if (type == kEftBatch) {
    SetShown(Control(QM_FIELD(QMBCTL, SINGLEREF)), true);
    Put(QM_FIELD(QMBCTL, SWPRINTDEP), 0);
    SetShown(Control(QM_FIELD(QMBCTL, SWPRINTDEP)), false);
    SetShown(Control(QM_FIELD(QMBCTL, EFTPRODATE)), true);
    SetShown(kFormPanel, Int(QM_FIELD(QMBCTL, SWPRINTDEP)) == 1);
    // The entries take over the EFT details, so the user must agree; any answer but yes undoes the
    // choice.
    if (entries && screen_.messages().AskYesNo(kEftQuestion) != ui::kAnswerYes) {
      // Put keeps Changed silent, so going back to a normal batch runs no handler and the boxes
      // are set by hand.
      Put(QM_FIELD(QMBCTL, BATCHTYPE), kNormalBatch);
      SetShown(Control(QM_FIELD(QMBCTL, EFTPRODATE)), false);
      SetShown(Control(QM_FIELD(QMBCTL, SWPRINTDEP)), true);
      return;
    }
    if (gb_.HeaderDS != nullptr && gb_.HeaderDS->active() &&
        gb_.HeaderDS->FieldValue(QM_FIELD(QMBTHD, NODETAILS)).Int() > 0) {
      screen_.messages().ClearErrors();
    }
    // Leaves before the last line, which hides the EFT date for the other types.
    return;
  } else if (type == kTransferBatch) {
    // A batch with entries cannot become a transfer: the message is shown and the type goes back
    // to normal.
    if (entries) {
      screen_.messages().PutErrorMsg("", kNoTransferWithEntries);
      screen_.messages().ShowErrors();
      Put(QM_FIELD(QMBCTL, BATCHTYPE), kNormalBatch);
    }
    for (const std::string& c : {Control(QM_FIELD(QMBCTL, SINGLEREF)),
                                 Control(QM_FIELD(QMBCTL, SWPRINTDEP)), std::string(kFormPanel)}) {
      SetShown(c, false);
    }
  }
  SetShown(Control(QM_FIELD(QMBCTL, EFTPRODATE)), false);
}

void BatchControlForm::SingleReferenceRules() {
  Refresh(QM_FIELD(QMBCTL, DEPPREF));
  // A single reference uses the deposit number and prefix as its own, so the slip flag is forced
  // to 1, its box hidden and the panel shown with other captions.
  if (Int(QM_FIELD(QMBCTL, SINGLEREF)) == 1) {
    Enable(Control(QM_FIELD(QMBCTL, SWPRINTDEP)), false);
    SetShown(Control(QM_FIELD(QMBCTL, SWPRINTDEP)), false);
    Put(QM_FIELD(QMBCTL, SWPRINTDEP), 1);
    Caption(Control(QM_FIELD(QMBCTL, DEPNO)), kSrNumber);
    Caption(Control(QM_FIELD(QMBCTL, DEPPREF)), kSrPrefix);
    SetShown(kFormPanel, true);
    Refresh(QM_FIELD(QMBCTL, DEPNO));
  } else if (Int(QM_FIELD(QMBCTL, BATCHTYPE)) != kEftBatch) {
    // With the single reference off, a batch that is not EFT gets the deposit captions and the
    // slip box back, with the flag at 0.
    Caption(Control(QM_FIELD(QMBCTL, DEPNO)), kDepositNumber);
    Caption(Control(QM_FIELD(QMBCTL, DEPPREF)), kDepositPrefix);
    Put(QM_FIELD(QMBCTL, SWPRINTDEP), 0);
    SetShown(Control(QM_FIELD(QMBCTL, SWPRINTDEP)), true);
    SetShown(kFormPanel, false);
    Enable(Control(QM_FIELD(QMBCTL, SWPRINTDEP)), Int(QM_FIELD(QMBCTL, TOTCREDIT)) == 0);
    SetShown(Control(QM_FIELD(QMBCTL, EFTPRODATE)), false);
  } else {
    // An EFT batch has no slip to offer, so only the panel goes and the date stays.
    SetShown(kFormPanel, false);
    Put(QM_FIELD(QMBCTL, SWPRINTDEP), 0);
    SetShown(Control(QM_FIELD(QMBCTL, EFTPRODATE)), true);
  }
  if (!loading_) Enable(kFormSave, true);
}

void BatchControlForm::DepositSlipChanged() {
  Enable(kFormSave, true);
  const bool on = Int(QM_FIELD(QMBCTL, SWPRINTDEP)) == 1;
  SetShown(kFormPanel, on);
  if (on) Refresh(QM_FIELD(QMBCTL, DEPNO));
}

void BatchControlForm::ShowBankName() {
  try {
    std::string name;
    // A cookie of 0 means there is no lookup to ask, and the name is shown blank.
    if (gb_.BankLookupCookie != 0) {
      name = batch_->GetLookupValue(gb_.BankLookupCookie).Text();
    }
    form_->Item("lblBANKCODE_DESC").Set(ui::props::kCaption, name);
  } catch (...) {
    form_->errors().Clear();
  }
  if (screen_.messages().ErrorCount() > 0) screen_.messages().ShowErrors();
}

// ---- Save and close

void BatchControlForm::Save(bool closing) {
  // Stays false when Verify throws, so an exception and a bad return code end the same way: the
  // messages are shown, Save stays enabled and the form stays open.
  bool verified = false;
  try {
    batch_->Verify();
    verified = batch_->LastReturnCode() == 0;
  } catch (...) {
    form_->errors().Clear();
  }
  if (!verified || screen_.messages().ErrorCount() > 0) {
    screen_.messages().ShowErrors();
    return;
  }
  // BatchControlZoom reads this after the form closes to set the Print button.
  gb_.SingleReference = Int(QM_FIELD(QMBCTL, SINGLEREF)) == 1;
  try {
    batch_->Set(ui::props::kOrder, 0);
    batch_->Update();
  } catch (...) {
    form_->errors().Clear();
    screen_.messages().ShowErrors();
    return;
  }
  // Comes before Unload, which raises MayClose; with Save still enabled it would ask about changes
  // just stored.
  Enable(kFormSave, false);
  // When MayClose calls with closing set, the form is already unloading and must not be told to
  // again.
  if (!closing) form_->Unload();
}

bool BatchControlForm::MayClose() {
  if (!Enabled(kFormSave)) return true;
  auto& messages = screen_.messages();
  const std::string shown = batch_->FieldValue(QM_FIELD(QMBCTL, BATCHID)).Text();
  // The record now holds another number than the one opened, so saving is not offered. Yes drops
  // the changes and closes; otherwise the old number goes back and the form stays.
  if (shown != batch_number_) {
    if (messages.AskYesNo(messages.GetMsg(kChangesLost), {}, kFormSecondButtonDefault) ==
        ui::kAnswerYes) {
      Enable(kFormSave, false);
      return true;
    }
    loading_ = true;
    try {
      batch_->Put(QM_FIELD(QMBCTL, BATCHID), Value(batch_number_), false);
      Refresh(QM_FIELD(QMBCTL, BATCHID));
    } catch (...) {
      form_->errors().Clear();
    }
    loading_ = false;
    return false;
  }
  switch (messages.AskYesNoCancel(messages.GetMsg(kSaveChanges, Value(shown)), {},
                                  kFormSecondButtonDefault)) {
    case ui::kAnswerYes:
      Save(true);
      // Save reports success only by disabling its button, so a save that failed keeps the form
      // open.
      return !Enabled(kFormSave);
    case ui::kAnswerNo:
      // Nothing is written: the record is read back as stored.
      try {
        batch_->Read();
      } catch (...) {
        form_->errors().Clear();
      }
      Enable(kFormSave, false);
      return true;
    default:
      return false;
  }
}

void BatchControlForm::Unloading() {
  // The preference is stored on each unload, whether or not the batch was saved.
  if (screen_.UISession() != nullptr) {
    const bool on = form_->Item(kFormShowForm).Get(ui::props::kChecked).Bool();
    screen_.UISession()->WriteUserPreference(kBatchEntryProgram, kFormPreference, on ? "1" : "0");
  }
  gb_.BatchControlFormLoaded = false;
}

// ---- Helpers

std::int32_t BatchControlForm::Int(const char* field) const {
  // An inactive record or a failed read gives 0 like a real zero, so callers see no entries and no
  // flag set in that case.
  try {
    return batch_ != nullptr && batch_->active() ? batch_->FieldValue(field).Int() : 0;
  } catch (...) {
    form_->errors().Clear();
    return 0;
  }
}

// Writes a value on the form's own behalf and shows it. loading_ goes back to its earlier value,
// so a call from SetUp does not let events through too soon.
void BatchControlForm::Put(const char* field, std::int32_t value) {
  const bool was_loading = loading_;
  loading_ = true;
  try {
    batch_->Put(field, Value(value), false);
    Refresh(field);
  } catch (...) {
    form_->errors().Clear();
  }
  loading_ = was_loading;
}

void BatchControlForm::Refresh(const char* field) {
  if (auto* fe = dynamic_cast<ui::FieldEditControl*>(form_->Find(Control(field))); fe != nullptr) {
    fe->RecordShown();
  }
}

void BatchControlForm::Enable(const std::string& name, bool enabled) {
  if (ui::Control* c = form_->Find(name); c != nullptr) c->Set(ui::props::kEnabled, enabled);
}

// A control that does not exist counts as disabled, which for Save would mean nothing to save.
bool BatchControlForm::Enabled(const std::string& name) const {
  const ui::Control* c = form_->Find(name);
  return c != nullptr && c->Get(ui::props::kEnabled).Bool();
}

void BatchControlForm::SetShown(const std::string& name, bool shown) {
  if (ui::Control* c = form_->Find(name); c != nullptr) c->Set(ui::props::kVisible, shown);
}

void BatchControlForm::Caption(const std::string& name, std::int32_t message) {
  if (ui::Control* c = form_->Find(name); c != nullptr) {
    c->Set(ui::props::kCaption, screen_.messages().GetMsg(message));
  }
}

}  // namespace screens::batch_entry
