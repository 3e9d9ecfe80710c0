/*
 * Runs a modal dialog over a single row of a data source that it shares with the caller's list.
 * Show builds the form, reads the row into bound field controls and waits; Close writes the row
 * and hides the form, after which Show destroys it. The rule code stored in the row decides,
 * through ApplyRule, which frames and fields can be used, and a dialog opened as fixed has them
 * all switched off and writes nothing. The loading flag is the caller's own variable, raised while
 * the row is read and shown.
 */
#include "record_type_details.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "QMZQBKDT/layout.h"
#include "catalogue.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "import_formats_parts.h"
#include "record_types.h"

namespace screens::matching {

namespace QMZQBKDT = qm::matching::QMZQBKDT;

namespace ui = host::ui;
using namespace import_formats_parts;

namespace {

// The dialog's frames and their fields.
struct DialogFrame {
  const char* name;
  FormatsText caption;
  std::vector<const char*> fields;
};
// The table is built once, on the first call. Fields are laid out two to a row in the order given,
// so inserting one moves each later field of its frame to the other column.
const std::vector<DialogFrame>& DialogFrames() {
  static const std::vector<DialogFrame> frames = {
      {"frameTypes",
       kTypesFrame,
       {QM_FIELD(QMZQBKDT, RECORDTYPE), QM_FIELD(QMZQBKDT, TRANSCODE),
        QM_FIELD(QMZQBKDT, FORMATREF), QM_FIELD(QMZQBKDT, SWNEGAMT)}},
      {"frameSkip",
       kSkipFrame,
       {QM_FIELD(QMZQBKDT, SKIPOFFSET), QM_FIELD(QMZQBKDT, SKIPLENGTH),
        QM_FIELD(QMZQBKDT, SKIPVALUE)}},
      {"frameReference",
       kReferenceFrame,
       {QM_FIELD(QMZQBKDT, OFFREF), QM_FIELD(QMZQBKDT, LENREF), QM_FIELD(QMZQBKDT, MIDREFOFF),
        QM_FIELD(QMZQBKDT, MIDREFLEN), QM_FIELD(QMZQBKDT, MIDREFFROM), QM_FIELD(QMZQBKDT, MIDREFTO),
        QM_FIELD(QMZQBKDT, OFFDESC), QM_FIELD(QMZQBKDT, LENDESC), QM_FIELD(QMZQBKDT, MIDDESCOFF),
        QM_FIELD(QMZQBKDT, MIDDESCLEN), QM_FIELD(QMZQBKDT, OFFDESC1), QM_FIELD(QMZQBKDT, LENDESC1),
        QM_FIELD(QMZQBKDT, MIDDSC1OFF), QM_FIELD(QMZQBKDT, MIDDSC1LEN),
        QM_FIELD(QMZQBKDT, OFFDESC2), QM_FIELD(QMZQBKDT, LENDESC2), QM_FIELD(QMZQBKDT, MIDDSC2OFF),
        QM_FIELD(QMZQBKDT, MIDDSC2LEN)}},
      {"frameOther",
       kOtherFrame,
       {QM_FIELD(QMZQBKDT, OFFDATE), QM_FIELD(QMZQBKDT, LENDATE), QM_FIELD(QMZQBKDT, OFFAMOUNTD),
        QM_FIELD(QMZQBKDT, LENAMOUNTD), QM_FIELD(QMZQBKDT, OFFAMOUNTC),
        QM_FIELD(QMZQBKDT, LENAMOUNTC), QM_FIELD(QMZQBKDT, OFFSTMTNO),
        QM_FIELD(QMZQBKDT, LENSTMTNO), QM_FIELD(QMZQBKDT, OFFSIGN), QM_FIELD(QMZQBKDT, LENSIGN),
        QM_FIELD(QMZQBKDT, OFFBANKNO), QM_FIELD(QMZQBKDT, LENBANKNO), QM_FIELD(QMZQBKDT, OFFTRANS),
        QM_FIELD(QMZQBKDT, LENTRANS)}},
  };
  return frames;
}
// Build names the controls this way and ApplyRule finds them again by the same name.
std::string DialogControl(const char* field) { return "fecQMZQBKDT_" + std::string(field); }

}  // namespace

// The screen, the data source and the loading flag are held by reference, so they must outlive
// this object.
RecordTypeDetails::RecordTypeDetails(framework::ScreenShell& screen, ui::DataSource& details,
                                     std::function<std::string(std::int32_t)> text, bool& loading)
    : screen_(screen), details_(details), text_(std::move(text)), loading_(loading) {}

RecordTypeDetails::~RecordTypeDetails() {
  // Show clears form_ on its way out, so a form is left here only when Show was broken off, for
  // example by an exception other than UiException.
  if (form_ != nullptr) screen_.desktop().DestroyForm(*form_);
}

void RecordTypeDetails::Show(std::int16_t format, const std::string& counter, bool fixed,
                             ui::Form* owner) {
  // Set before Build, which reads it to switch the frames off; Close reads it again to decide
  // whether to write.
  fixed_ = fixed;
  try {
    Build(format, counter);
    form_->Show(true, owner);
  } catch (const ui::UiException&) {
    screen_.messages().ShowErrors();
  }
  // The form is destroyed here and not in Close, because Close runs inside the click handler of
  // one of the form's own buttons. This also removes a form that Build left half made.
  if (form_ != nullptr) {
    screen_.desktop().DestroyForm(*form_);
    form_ = nullptr;
  }
}

void RecordTypeDetails::Build(std::int16_t format, const std::string& counter) {
  ui::Form& d = screen_.desktop().NewForm("frmQMZqdt");
  // Stored before any control is made, so that Show can destroy the form if a later step throws.
  form_ = &d;
  d.Set(ui::props::kCaption, text_(kDetailsTitle));
  constexpr double kWidth = 9000, kColumn = 4200;
  d.Set(ui::props::kWidth, kWidth);
  auto field = [&](const char* name, ui::Control* container, double left, double top) {
    auto& fe = d.Make<ui::FieldEditControl>(DialogControl(name), ui::kNoIndex, container);
    fe.Bind(&details_, name);
    fe.set_label_width(2400);
    fe.ShowButtons(false, false);
    fe.Move(left, top, kColumn - 300, kRowHeight);
    // The caption comes from the bound field, so Bind has to come first.
    fe.Set(ui::props::kCaption, fe.FieldDescription());
    fe.On(ui::events::kError, [this](ui::Event&) { screen_.messages().ShowErrors(); });
    return &fe;
  };
  // The bank number stands outside the frames and ApplyRule does not touch it, so it stays read
  // only whatever the rule.
  field(kBankNo, nullptr, kMargin, kMargin)->Set(ui::props::kEnabled, false);
  field(QM_FIELD(QMZQBKDT, IMPRULES), nullptr, kMargin + kColumn, kMargin);
  double top = kMargin + 2 * kRow;
  for (const DialogFrame& frame : DialogFrames()) {
    ui::Control& box = d.Add(ui::ControlKind::kFrame, frame.name);
    box.Set(ui::props::kCaption, text_(frame.caption));
    // Rounds up for an odd number of fields: 3 fields take (3 + 1) / 2 = 2 rows, and 18 take 9.
    const int rows = static_cast<int>((frame.fields.size() + 1) / 2);
    box.Move(kMargin, top, kWidth - 2 * kMargin, rows * kRow + 2 * kInset + 150);
    for (std::size_t i = 0; i < frame.fields.size(); ++i) {
      // The remainder picks the column and the quotient the row: field 0 is at the left of row 0,
      // field 1 beside it, field 2 at the left of row 1.
      field(frame.fields[i], &box, kMargin + kInset + (i % 2) * kColumn,
            top + 2 * kInset + static_cast<double>(i / 2) * kRow);
    }
    // The step is 120 more than the height of the box (270 against 150), which is the gap between
    // frames.
    top += rows * kRow + 2 * kInset + 270;
  }
  ui::Control& save = d.Add(ui::ControlKind::kCommandButton, "cmdSave");
  save.Move(kMargin, top, kButtonWidth, kButtonHeight);
  if (const auto t = screen_.template_resources(); t != nullptr)
    save.Set(ui::props::kCaption, t->GetResString(1028));
  save.Set(ui::props::kEnabled, false);
  ui::Control& close = d.Add(ui::ControlKind::kCommandButton, "cmdClose");
  close.Move(kWidth - kMargin - kButtonWidth, top, kButtonWidth, kButtonHeight);
  close.Set(ui::props::kCaption, text_(kClose));
  close.Set(ui::props::kCancel, true);
  // Closing with this button is also what saves the edits, unless the dialog is fixed.
  close.On(ui::events::kClick, [this](ui::Event&) { Close(true); });
  d.Set(ui::props::kHeight, top + kButtonHeight + 2 * kMargin + 400);

  // The row the dialog shows, read through the list's data source.
  loading_ = true;
  try {
    // This moves the caller's list source itself to the one row. The counter arrives as text and
    // is compared as a number; text that does not start with a number becomes 0.
    details_.Browse(FormatFilter(format) + " AND " +
                        framework::Condition(QM_FIELD(QMZQBKDT, CNTBANK), "=",
                                             std::atoll(counter.c_str())),
                    true);
    details_.GoTop();
  } catch (const ui::UiException&) {
    screen_.messages().ShowErrors();
  }
  // The controls were bound before the row was read, so each is told to show it now.
  for (ui::Control* c : d.Controls()) {
    if (auto* fe = dynamic_cast<ui::FieldEditControl*>(c); fe != nullptr) fe->RecordShown();
  }
  ApplyRule();
  // Has to follow ApplyRule, which may switch frames on. The rule field lies outside the frames
  // and is switched off by itself.
  if (fixed_) {
    for (const DialogFrame& frame : DialogFrames()) d.Item(frame.name).Set(ui::props::kEnabled, false);
    d.Item(DialogControl(QM_FIELD(QMZQBKDT, IMPRULES))).Set(ui::props::kEnabled, false);
  }
  loading_ = false;
}

void RecordTypeDetails::ApplyRule() {
  if (form_ == nullptr) return;
  const DialogRule rule = DialogRuleOf(details_.FieldValue(QM_FIELD(QMZQBKDT, IMPRULES)).Int());
  auto set = [this](const std::string& name, Switch s) {
    // kLeave keeps the state the control already has: the initial one on a new form, or the one an
    // earlier rule gave it.
    if (s != Switch::kLeave) form_->Item(name).Set(ui::props::kEnabled, s == Switch::kOn);
  };
  set("frameTypes", rule.types);
  set(DialogControl(QM_FIELD(QMZQBKDT, RECORDTYPE)), rule.record_type);
  set(DialogControl(QM_FIELD(QMZQBKDT, TRANSCODE)), rule.trans_code);
  set(DialogControl(QM_FIELD(QMZQBKDT, SWNEGAMT)), rule.negate);
  set("frameSkip", rule.skip);
  set("frameReference", rule.reference);
  set("frameOther", rule.other);
}

void RecordTypeDetails::Close(bool save) {
  if (form_ == nullptr) return;
  if (save && !fixed_) {
    try {
      // Only a row that exists is updated; none is added here. Reading it again after the post
      // leaves the source holding the row as stored.
      if (details_.Exists()) {
        details_.Update();
        details_.RevisionPost(1);
        details_.Read();
      }
    } catch (const ui::UiException&) {
      screen_.messages().ShowErrors();
    }
  }
  // Reached after a failed write too, once the errors have been shown. Hiding lets the modal call
  // in Show return, and the form is destroyed there.
  form_->Hide();
}

}  // namespace screens::matching
