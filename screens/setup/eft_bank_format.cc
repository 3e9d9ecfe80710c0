// The Yarrowpay Bank Codes screen's format rules: which of the bank's
// values the chosen format asks for (its lines' items), how they are
// labelled and which are required, the formats with special handling, the
// seed of formats that sign, and the statement lists' column rules.
#include "QMYPBANK/layout.h"
#include "QMYPFMTD/layout.h"
#include "QMYPFMTH/layout.h"
#include "eft_bank_codes_screen.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "host/core/text.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "screens/framework/list_fields.h"

namespace screens::setup {

namespace ui = host::ui;
namespace QMYPBANK = qm::setup::QMYPBANK;
namespace QMYPFMTH = qm::setup::QMYPFMTH;
namespace QMYPFMTD = qm::setup::QMYPFMTD;
using host::core::Trimmed;
using ui::Value;

namespace {

// The values a format may ask for, with their default labels (empty: the
// view's field description).
struct AskedValue {
  const char* field;
  const char* label;
};
constexpr AskedValue kAskedValues[] = {{QM_FIELD(QMYPBANK, SORTCODE), "Other Code"},
                                       {QM_FIELD(QMYPBANK, TEXTDESC), "Description"},
                                       {QM_FIELD(QMYPBANK, REMITNAME), "Name"},
                                       {QM_FIELD(QMYPBANK, REFERENCE), "Reference"},
                                       {QM_FIELD(QMYPBANK, OPTFIELD1), "Optional Field 1"},
                                       {QM_FIELD(QMYPBANK, OPTFIELD2), "Optional Field 2"},
                                       {QM_FIELD(QMYPBANK, OPTFIELD3), "Optional Field 3"},
                                       {QM_FIELD(QMYPBANK, OPTFIELD4), "Optional Field 4"},
                                       {QM_FIELD(QMYPBANK, OPTFIELD5), "Optional Field 5"}};
// ApplyBankFormat takes the required mark off each of these before its rules set marks again. A
// field that a rule can mark but that is absent here would keep the mark of the previously chosen
// format.
constexpr const char* kMarked[] = {
    QM_FIELD(QMYPBANK, SWPROOFPAY), QM_FIELD(QMYPBANK, ACCOUNTNO), QM_FIELD(QMYPBANK, BRANCHCODE),
    QM_FIELD(QMYPBANK, SORTCODE),   QM_FIELD(QMYPBANK, TEXTDESC),  QM_FIELD(QMYPBANK, REMITNAME),
    QM_FIELD(QMYPBANK, REFERENCE),  QM_FIELD(QMYPBANK, SEEDNO),    QM_FIELD(QMYPBANK, OPTFIELD1),
    QM_FIELD(QMYPBANK, OPTFIELD2),  QM_FIELD(QMYPBANK, OPTFIELD3), QM_FIELD(QMYPBANK, OPTFIELD4),
    QM_FIELD(QMYPBANK, OPTFIELD5)};
// The field of an item 9 to 13.
constexpr const char* kItemFields[] = {QM_FIELD(QMYPBANK, SORTCODE), QM_FIELD(QMYPBANK, TEXTDESC),
                                       QM_FIELD(QMYPBANK, REMITNAME), QM_FIELD(QMYPBANK, REFERENCE),
                                       QM_FIELD(QMYPBANK, SEEDNO)};

// Own-statement segment codes above this take an optional field, and so do
// beneficiary segment codes above kBenOptional.
constexpr std::int32_t kMyOptional = 5, kBenOptional = 7;
// Codes that bring up an own-value column in ApplyColumnRules: kOwnText is compared with the
// beneficiary segment codes, kOwnSeparator with the divider codes of both lists.
constexpr std::int32_t kOwnText = 4, kOwnSeparator = 6;

// The list and its label are hidden at the start of ApplyBankFormat and shown again only for the
// formats IndicatorFormat accepts.
constexpr char kIndicator[] = "lSSVSName";
constexpr char kIndicatorLabel[] = "lblSSVSName";

// Gives the control name of a settings field: SEEDNO becomes fecYPBANK_SEEDNO. The format field
// does not follow this pattern; its control is fecQMYPBANK_BANKFORMAT and is named in full where
// it is used.
std::string Fec(const std::string& field) { return "fecYPBANK_" + field; }
// The caption of a value's control: a required one is marked.
std::string Caption(const std::string& label, bool required) {
  return required ? "*" + label : label;
}

}  // namespace

// The whole name must match, letter case aside, so a longer name that merely contains one of these
// is treated as an ordinary format.
bool EftBankCodesScreen::IndicatorFormat() const {
  const std::string format = Upper(Format());
  return format == "STDSSVSFREE" || format == "STDSSVSXFREE";
}

void EftBankCodesScreen::Enable(const std::string& name, bool on) {
  control().Item(name).Set(ui::props::kEnabled, on);
}

void EftBankCodesScreen::Show(const std::string& name, bool on) {
  control().Item(name).Set(ui::props::kVisible, on);
}

// Keeps required_ and the star in the caption in step. ValidateRequiredFields goes by the set
// while the user sees only the star, so a mark should be changed through here and not in one place
// alone.
void EftBankCodesScreen::MarkRequired(const std::string& field, bool on) {
  if (on) {
    required_.insert(field);
  } else {
    required_.erase(field);
  }
  // The caption of SWPROOFPAY sits in a separate label control; the other fields carry theirs on
  // the field control itself.
  ui::Control& c = control().Item(
      field == QM_FIELD(QMYPBANK, SWPROOFPAY) ? std::string("lblSWPROOFPAY") : Fec(field));
  // An existing star is taken off before the caption is rebuilt, so repeated calls do not pile up
  // stars: "*Name" marked again goes through "Name" back to "*Name".
  std::string caption = c.Get(ui::props::kCaption).Text();
  if (!caption.empty() && caption.front() == '*') caption.erase(0, 1);
  c.Set(ui::props::kCaption, Caption(caption, on));
}

// The text is passed without a star; the star comes from the field's present mark. Label and
// MarkRequired can therefore be called in either order.
void EftBankCodesScreen::Label(const std::string& field, const std::string& text) {
  control().Item(Fec(field)).Set(ui::props::kCaption, Caption(text, required(field)));
}

// ---- The format field

void EftBankCodesScreen::FormatLostFocus() {
  Busy busy(*this);
  // Stays false when the format is empty, unknown or its lookup throws. ApplyFormatLines reads no
  // lines while it is false.
  format_found_ = false;
  const std::string format = Format();
  try {
    header_->Init();
    if (!format.empty()) {
      // A successful fetch leaves header_ on the format's row. EnableFormatFields and
      // ApplyBankFormat later read SWSEEDNO from that row, so header_ must not be moved in
      // between.
      header_->FilterSelect(ui::FilterEquals(QM_FIELD(QMYPFMTH, BANKFORMAT), format), true, 0, 1);
      format_found_ = header_->FilterFetch(false);
    }
  } catch (const ui::UiException&) {
    format_found_ = false;
  }
  auto& zoom = static_cast<ui::FieldEditControl&>(control().Item("fecQMYPBANK_BANKFORMAT"));
  if (format_found_) {
    EnableFormatFields();
    last_format_ = format;
    ApplyBankFormat(false);
  } else {
    if (!format.empty()) header_->Init();
    ApplyBankFormat(true);
    // The bank stays open for a format to be chosen.
    Enable("fecQMYPBANK_BANKFORMAT", state() != RecordState::kNone);
    // ApplyBankFormat(true) has just disabled the path and its browse button, so these calls have
    // to come after it. Without a bank (state kNone) both stay disabled.
    Enable("fecYPBANK_XPRTPATH", state() != RecordState::kNone);
    Enable("App_Browse_Button", state() != RecordState::kNone);
    ResetFormatFields();
    Enable(Fec(QM_FIELD(QMYPBANK, SEEDNO)), false);
    MarkRequired(QM_FIELD(QMYPBANK, SEEDNO), false);
  }
  zoom.ShowZoomButton(format_found_);
  ShowFieldControls();
  // An unknown format shows itself by the disabled fields and the missing zoom button; errors left
  // by the failed lookup are dropped rather than shown.
  messages().ClearErrors();
}

// Needs header_ on the chosen format's row, because the seed field is opened and marked required
// only when that row's SWSEEDNO is not zero. Delete is offered only for a bank whose settings are
// already stored.
void EftBankCodesScreen::EnableFormatFields() {
  for (const char* name : {"FrameFields", "frameMyStatement", "frameBenStatement",
                           "fecYPBANK_XPRTPATH", "fecYPBANK_ACCOUNTNO", "fecYPBANK_BRANCHCODE",
                           "fecYPBANK_FILEEXT", "fecYPBANK_BANKCODE", "App_Browse_Button",
                           "fecQMYPBANK_BANKFORMAT"}) {
    Enable(name, true);
  }
  Enable(kDeleteButton, state() == RecordState::kStored);
  const bool seed = header_->FieldValue(QM_FIELD(QMYPFMTH, SWSEEDNO)).Int() != 0;
  Enable(Fec(QM_FIELD(QMYPBANK, SEEDNO)), seed);
  MarkRequired(QM_FIELD(QMYPBANK, SEEDNO), seed);
}

// Without a known format Save is switched off, but stored settings can still be deleted. Delete
// has to be enabled here again since ApplyBankFormat(true) disabled it just before.
void EftBankCodesScreen::ResetFormatFields() {
  Enable(Fec(QM_FIELD(QMYPBANK, FILEEXT)), false);
  Enable(Fec(QM_FIELD(QMYPBANK, SEEDNO)), false);
  MarkRequired(QM_FIELD(QMYPBANK, SEEDNO), false);
  SetSaveEnabled(false);
  Enable(kDeleteButton, state() == RecordState::kStored);
}

// ---- The rules

void EftBankCodesScreen::ApplyBankFormat(bool clear) {
  // Works from a clean base: marks, labels and the special controls are reset first, then the
  // column rules, the formats with special handling, the optional fields, the format's lines and
  // last the seed are applied. Later steps override earlier ones, so their order matters.
  Busy busy(*this);
  for (const char* field : kMarked) MarkRequired(field, false);
  for (const AskedValue& v : kAskedValues) Label(v.field, v.label);
  for (int i = 1; i <= 5; ++i) Show(Fec(QM_FIELD_N(QMYPBANK, OPTFIELD, , i)), false);
  Show("fecYPBANK_SWPROOFPAY", false);
  Show("lblSWPROOFPAY", false);
  Show(kIndicator, false);
  Show(kIndicatorLabel, false);
  // With clear set only the base state is wanted: the inputs are disabled and the method ends
  // before it reads header_ or the format's lines, which need a format that was found.
  if (clear) {
    for (const char* name : {"frameMyStatement", "frameBenStatement", "FrameFields",
                             "fecYPBANK_XPRTPATH", "App_Browse_Button", "fecYPBANK_SEEDNO",
                             "fecYPBANK_ACCOUNTNO", "fecYPBANK_BRANCHCODE", "fecYPBANK_FILEEXT",
                             "fecYPBANK_BANKCODE"}) {
      Enable(name, false);
    }
    Enable(kDeleteButton, false);
    ApplyColumnRules();
    return;
  }
  for (const char* name : {"frameMyStatement", "frameBenStatement", "FrameFields"}) Show(name, true);
  ApplyColumnRules();
  const std::string format = Upper(Format());
  if (IndicatorFormat()) {
    // The export account name is chosen from the list, kept in OPTFIELD5
    // as the list position.
    ui::Control& combo = control().Item(kIndicator);
    // "3" selects position 3. An empty value, one with anything but digits, or one of four or more
    // characters gives position 0; the length limit also keeps std::stoi from overflowing.
    const std::string chosen = Text(QM_FIELD(QMYPBANK, OPTFIELD5));
    int index = 0;
    if (!chosen.empty() && chosen.find_first_not_of("0123456789") == std::string::npos &&
        chosen.size() < 4) {
      index = std::stoi(chosen);
    }
    // A stored position past the end of the list, such as 12 with 5 entries, falls back to the
    // first entry. An empty list also ends at 0, which is why the text below tests for items
    // before indexing.
    if (index >= static_cast<int>(combo.items().size())) index = 0;
    combo.Set(ui::props::kListIndex, index);
    combo.Set(ui::props::kText, combo.items().empty() ? std::string()
                                                       : combo.items()[static_cast<std::size_t>(index)]);
    Show(kIndicator, true);
    Enable(kIndicator, true);
    Show(kIndicatorLabel, true);
    ui::Control& opt4 = control().Item(Fec(QM_FIELD(QMYPBANK, OPTFIELD4)));
    // The list takes the row of OPTFIELD4, which ShowOptionalFields hides for these formats
    // together with OPTFIELD5. The horizontal place and the size are kept.
    combo.Move(combo.Left(), opt4.Top(), combo.Width(), combo.Height());
    ui::Control& label = control().Item(kIndicatorLabel);
    label.Move(label.Left(), opt4.Top() + 35, label.Width(), label.Height());
  } else if (format.find("AFRICANBANK") != std::string::npos) {
    // Here the name need only contain the text. This label is a default: a format line with item
    // 10 also means TEXTDESC and, running later, replaces it when it has a label of its own.
    MarkRequired(QM_FIELD(QMYPBANK, TEXTDESC), true);
    Label(QM_FIELD(QMYPBANK, TEXTDESC), "ID/Platform");
  }
  // Must run before ApplyFormatLines. It sets the visibility of all five optional fields from the
  // two check boxes, and would otherwise hide a field that a format line has just asked for.
  ShowOptionalFields();
  ApplyFormatLines();
  // Done after the lines because item 13 marks the seed as required too. The header's SWSEEDNO has
  // the last word: with 0 there the mark goes, whatever the lines said.
  const bool seed = header_->FieldValue(QM_FIELD(QMYPFMTH, SWSEEDNO)).Int() != 0;
  MarkRequired(QM_FIELD(QMYPBANK, SEEDNO), seed);
  if (!seed && !Text(QM_FIELD(QMYPBANK, SEEDNO)).empty()) {
    // A format that does not sign: the bank's seed goes at the next save.
    try {
      settings_->Put(QM_FIELD(QMYPBANK, SEEDNO), Value(std::string()), false);
    } catch (const ui::UiException&) {
      messages().ClearErrors();
    }
  }
  messages().ShowErrors();
}

void EftBankCodesScreen::ApplyFormatLines() {
  const std::string format = Format();
  if (format.empty() || !format_found_) return;
  // The parentheses keep the three FIELDTYPE alternatives together; without them AND would bind
  // more tightly than OR and lines of other formats would get through. The limits on FIELDDATA let
  // items 7 to 64 pass; items 14 and 20 to 63 then match no branch below and change nothing.
  const std::string filter = ui::FilterEquals(QM_FIELD(QMYPFMTD, BANKFORMAT), format) + " AND (" +
                             ui::FilterEquals(QM_FIELD(QMYPFMTD, FIELDTYPE), "H") + " OR " +
                             ui::FilterEquals(QM_FIELD(QMYPFMTD, FIELDTYPE), "D") + " OR " +
                             ui::FilterEquals(QM_FIELD(QMYPFMTD, FIELDTYPE), "T") +
                             ") AND " + framework::Condition(QM_FIELD(QMYPFMTD, FIELDCNT), ">", 0) + " AND " +
                             framework::Condition(QM_FIELD(QMYPFMTD, FIELDDATA), ">", 6) + " AND " +
                             framework::Condition(QM_FIELD(QMYPFMTD, FIELDDATA), "<", 65);
  Busy busy(*this);
  try {
    lines_->Browse(filter, true);
    for (bool more = lines_->GoTop(); more; more = lines_->GoNext()) {
      const std::int32_t item = lines_->FieldValue(QM_FIELD(QMYPFMTD, FIELDDATA)).Int();
      const std::string label = Trimmed(lines_->FieldValue(QM_FIELD(QMYPFMTD, OPTFIELD2)).Text());
      // A line without a label text leaves the caption as it was, normally the default from
      // kAskedValues. If several lines ask for the same field, the last one with a label decides
      // the caption.
      auto labelled = [&](const std::string& field) {
        MarkRequired(field, true);
        if (!label.empty()) Label(field, label);
      };
      if (item == 64) {
        MarkRequired(QM_FIELD(QMYPBANK, SWPROOFPAY), true);
        Show("fecYPBANK_SWPROOFPAY", true);
        Show("lblSWPROOFPAY", true);
      } else if (item == 7) {
        MarkRequired(QM_FIELD(QMYPBANK, ACCOUNTNO), true);
      } else if (item == 8) {
        MarkRequired(QM_FIELD(QMYPBANK, BRANCHCODE), true);
      } else if (item >= 9 && item <= 13) {
        // Item 9 gives index 0, SORTCODE, and item 13 gives index 4, SEEDNO. The range test above
        // must match the length of kItemFields.
        labelled(kItemFields[item - 9]);
      } else if (item >= 15 && item <= 19) {
        // Item 19 means OPTFIELD5, which for these formats holds the position chosen in the list.
        // The field itself is therefore neither shown nor marked required.
        if (item == 19 && IndicatorFormat()) continue;
        // Items 15 to 19 map to OPTFIELD1 to OPTFIELD5: item 17 less 14 gives OPTFIELD3.
        const std::string field = QM_FIELD_N(QMYPBANK, OPTFIELD, , item - 14);
        labelled(field);
        Show(Fec(field), true);
      }
    }
  } catch (const ui::UiException&) {
    messages().ShowErrors();
  }
}

// Either check box brings up the optional fields for both statements, since they share the same
// five. For the indicator formats only the first three appear, leaving the row of the fourth to
// the list.
void EftBankCodesScreen::ShowOptionalFields() {
  const bool any = control().Item("chkStmtOptFields").Get(ui::props::kValue).Int() != 0 ||
                   control().Item("chkBenOptFields").Get(ui::props::kValue).Int() != 0;
  for (int i = 1; i <= 5; ++i) {
    const bool shown = any && (i <= 3 || !IndicatorFormat());
    Show(Fec(QM_FIELD_N(QMYPBANK, OPTFIELD, , i)), shown);
  }
}

// Derives the boxes from the segment codes: an own-statement code of 6 ticks the first box and 5
// does not, while a beneficiary code must reach 8. ShowOptionalFields reads these boxes, so they
// have to be set before the format rules run.
void EftBankCodesScreen::TickOptionalFieldBoxes() {
  const bool mine = Int(QM_FIELD(QMYPBANK, MYSTMTDESC)) > kMyOptional ||
                    Int(QM_FIELD(QMYPBANK, MYSTMTDSC2)) > kMyOptional ||
                    Int(QM_FIELD(QMYPBANK, MYSTMTDSC3)) > kMyOptional;
  const bool theirs = Int(QM_FIELD(QMYPBANK, BENSTMTDSC)) > kBenOptional ||
                      Int(QM_FIELD(QMYPBANK, BENSTMTDS2)) > kBenOptional ||
                      Int(QM_FIELD(QMYPBANK, BENSTMTDS3)) > kBenOptional;
  control().Item("chkStmtOptFields").Set(ui::props::kValue, mine ? 1 : 0);
  control().Item("chkBenOptFields").Set(ui::props::kValue, theirs ? 1 : 0);
}

// A column and its label are shown or hidden together. With no active settings each list counts as
// having one segment, which hides its dividers and further segments.
void EftBankCodesScreen::ApplyColumnRules() {
  auto column = [this](const char* field, bool shown) {
    Show(std::string("col") + field, shown);
    Show(std::string("lbl") + field, shown);
  };
  // A count outside 1 to 3 leaves the columns as they are.
  const std::int32_t mine = settings_->active() ? Int(QM_FIELD(QMYPBANK, MYNOLISTS)) : 1;
  const std::int32_t theirs = settings_->active() ? Int(QM_FIELD(QMYPBANK, BENNOLISTS)) : 1;
  // A count of 2 shows the first divider and the second segment; 3 adds the second divider and the
  // third segment. The first segment is never touched here.
  if (mine >= 1 && mine <= 3) {
    column(QM_FIELD(QMYPBANK, MYDIVIDER1), mine >= 2);
    column(QM_FIELD(QMYPBANK, MYSTMTDSC2), mine >= 2);
    column(QM_FIELD(QMYPBANK, MYDIVIDER2), mine >= 3);
    column(QM_FIELD(QMYPBANK, MYSTMTDSC3), mine >= 3);
  }
  if (theirs >= 1 && theirs <= 3) {
    column(QM_FIELD(QMYPBANK, BENDIVIDR1), theirs >= 2);
    column(QM_FIELD(QMYPBANK, BENSTMTDS2), theirs >= 2);
    column(QM_FIELD(QMYPBANK, BENDIVIDR2), theirs >= 3);
    column(QM_FIELD(QMYPBANK, BENSTMTDS3), theirs >= 3);
  }
  if (!settings_->active()) return;
  // The first beneficiary segment exists at every count, so only its code is tested. The later
  // columns also test the count, because a code left in a segment no longer in use must not bring
  // up its own-value column.
  column(QM_FIELD(QMYPBANK, OWNSTMTDSC), Int(QM_FIELD(QMYPBANK, BENSTMTDSC)) == kOwnText);
  column(QM_FIELD(QMYPBANK, OWNSTMTDS2),
         theirs > 1 && Int(QM_FIELD(QMYPBANK, BENSTMTDS2)) == kOwnText);
  column(QM_FIELD(QMYPBANK, OWNSTMTDS3),
         theirs > 2 && Int(QM_FIELD(QMYPBANK, BENSTMTDS3)) == kOwnText);
  column(QM_FIELD(QMYPBANK, MYOWNDIV1),
         mine > 1 && Int(QM_FIELD(QMYPBANK, MYDIVIDER1)) == kOwnSeparator);
  column(QM_FIELD(QMYPBANK, MYOWNDIV2),
         mine > 2 && Int(QM_FIELD(QMYPBANK, MYDIVIDER2)) == kOwnSeparator);
  column(QM_FIELD(QMYPBANK, BOWNDIVID1),
         theirs > 1 && Int(QM_FIELD(QMYPBANK, BENDIVIDR1)) == kOwnSeparator);
  column(QM_FIELD(QMYPBANK, BOWNDIVID2),
         theirs > 2 && Int(QM_FIELD(QMYPBANK, BENDIVIDR2)) == kOwnSeparator);
}

// The column rules run first because the layout below skips hidden columns and closes the gaps
// they leave.
void EftBankCodesScreen::ShowStatementLists() {
  ApplyColumnRules();
  // Each list shows the record's values; the shown columns sit side by
  // side from the left.
  for (const char* list : {"avlcQMYPBANK_MYSTMT", "avlcQMYPBANK_BENSTMT"}) {
    const ui::Control& frame = control().Item(list);
    double x = frame.Left();
    for (ui::Control* c : control().Controls()) {
      // Only this list's own controls whose names start with "col" are columns. The rest of the
      // name is the field, and a label named "lbl" plus that field must exist for each.
      if (c->container() != &frame || c->name().rfind("col", 0) != 0) continue;
      const std::string field = c->name().substr(3);
      ui::Control& label = control().Item("lbl" + field);
      // Values are refreshed before the visibility test, so hidden columns are brought up to date
      // as well.
      if (settings_->active()) {
        if (c->kind() == ui::ControlKind::kComboBox) {
          framework::ShowListField(*c, *settings_, field);
        } else {
          static_cast<ui::FieldEditControl*>(c)->RecordShown();
        }
      }
      if (!c->Get(ui::props::kVisible).Bool()) continue;
      // Own descriptions are wide, own separators one character.
      const double width = field.rfind("OWNSTMT", 0) == 0                                ? 2400.0
                           : field.find("OWNDIV") != std::string::npos                   ? 700.0
                           : field.find("DIVID") != std::string::npos                    ? 1300.0
                                                                                          : 1800.0;
      // BOWNDIVID1 contains both OWNDIV and DIVID and gets 700 only because OWNDIV is tested
      // first. The 60 taken off is the gap between columns: a 1300 column is drawn 1240 wide and
      // the next one starts 1300 further on.
      c->Move(x, c->Top(), width - 60, c->Height());
      label.Move(x, label.Top(), width - 60, label.Height());
      x += width;
    }
  }
}

// ApplyBankFormat sets the list position itself while busy; the guard keeps that from counting as
// a change by the user. For other formats OPTFIELD5 is an ordinary field and must not be
// overwritten from the list.
void EftBankCodesScreen::IndicatorChosen() {
  if (busy() || !IndicatorFormat()) return;
  const int index = control().Item(kIndicator).Get(ui::props::kListIndex).Int();
  if (index < 0) return;
  MarkChanged();
  Busy busy(*this);
  try {
    // The position is stored as text, for example "2", the form that ApplyBankFormat reads back.
    settings_->Put(QM_FIELD(QMYPBANK, OPTFIELD5), Value(std::to_string(index)), true);
  } catch (const ui::UiException&) {
    messages().ShowErrors();
  }
}

}  // namespace screens::setup
