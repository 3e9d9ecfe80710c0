// The entry header's record-changed reactions on the screen (the entry
// type and the payee code changed: what the lines, the reference and the
// rates then take) and the payee's name the header shows.
#include <algorithm>

#include "batch_entry_screen.h"
#include "batch_layouts.h"
#include "host/ui/field_edit.h"
#include "host/ui/grid.h"
#include "host/ui/names.h"

namespace screens::batch_entry {

namespace ui = host::ui;
using framework::kSaveButton;
using ui::Value;

namespace {

// Blank text does not count as numeric; the test on t.empty() settles that before a Value is made.
bool Numeric(const std::string& text) {
  const std::string t = host::core::TrimmedBlanksBothEnds(text);
  return !t.empty() && Value(t).is_numeric();
}

// The source of a reversal batch (the batch's ENTRYTYPE).
constexpr std::int32_t kReversalBatch = 4;

}  // namespace

// ---- The header's record-changed reactions

void BatchEntryScreen::HeaderRecordChanged(std::int32_t reason, const std::string& field) {
  // Three kinds of change arrive here: a new record, handled first and on its own; a move or
  // insert, which refreshes the controls for the whole record; and a change of one field, which
  // falls out of the switch to the chain of names below. An inactive header is ignored.
  ui::DataSource& header = ds("dsQMBTHD");
  if (!header.active()) return;
  // This stands before the test of LineEventsSuspended, so a new record is prepared even while
  // line events are suspended.
  if (reason == ui::kReasonInit) {
    // A new header record: the view's own preparation, the reference's mask.
    if (BatchValue(QM_FIELD(QMBCTL, BATCHID)).Text() == kNoBatch) return;
    try {
      SuspendLineEvents();
      header.Put(QM_FIELD(QMBTHD, PROCESSCMD), Value(0), false);
      header.Process();
    } catch (...) {
      errors().Clear();
    }
    // Outside the try, so the events come back on after a failed Process as well; otherwise later
    // changes of the header would go unanswered.
    ResumeLineEvents();
    SetReferenceMask("%-12c");
    // The picker shows the new entry's year and period, which the view
    // takes from the entry's date.
    ShowPeriod();
    return;
  }
  // Writes this class makes between SuspendLineEvents and ResumeLineEvents, such as putting back
  // the old entry type, must not be answered as if they were typed.
  if (gb_.LineEventsSuspended) return;
  switch (reason) {
    case ui::kReasonInsert:
      // Once the entry is inserted its type is fixed. The payee stays open for type 1 only while
      // PayeeChangeAllowed is false, which MiscCodeChanged sets when an EFT payee brings errors.
      Enable("fecQMBTHD_ENTRYTYPE", false);
      if (gb_.EntryType == 1) Enable("fecQMBTHD_MISCCODE", !gb_.PayeeChangeAllowed);
      if (gb_.EntryType == 2) Enable("fecQMBTHD_MISCCODE", false);
      UpdateCurrencyLock();
      SetReferenceRequired();
      return;
    case ui::kReasonRead:
    case ui::kReasonNext:
    case ui::kReasonCancel:
    case ui::kReasonPrevious:
    case ui::kReasonEnd:
    case ui::kReasonPosition:
      // Another record may now be current, so everything derived from it is renewed: the number,
      // the payee's name, the currency lock and the reference's mark.
      EntryNumberChanged();
      ShowPayeeName();
      UpdateCurrencyLock();
      SetReferenceRequired();
      return;
    case ui::kReasonField:
    case ui::kReasonFields:
      break;
    default:
      return;
  }
  const std::string name = Upper(field);
  // Moving to another entry number or running a command is no edit, so neither marks the entry as
  // changed.
  if (name != QM_FIELD(QMBTHD, ENTRYNO) && name != QM_FIELD(QMBTHD, PROCESSCMD)) MarkEntryChanged();
  if (name == QM_FIELD(QMBTHD, ENTRYNO)) {
    EntryNumberChanged();
    ShowPayeeName();
  } else if (name == QM_FIELD(QMBTHD, DATE)) {
    gb_.EntryDate = HeaderValue(QM_FIELD(QMBTHD, DATE)).Text();
    // A new date moves the entry's year and period with it.
    ShowPeriod();
  } else if (name == QM_FIELD(QMBTHD, SWCHEQUE)) {
    const bool cheque = HeaderValue(QM_FIELD(QMBTHD, SWCHEQUE)).Int() != 0;
    Enable("fecQMBTHD_REFERENCE", !cheque);
    if (cheque) {
      // A printed cheque takes its number when it is printed.
      try {
        header.Put(QM_FIELD(QMBTHD, REFERENCE), Value(""), false);
      } catch (...) {
        errors().Clear();
      }
      // Without this a cheque entry would still ask for a reference in a control that has just
      // been disabled and emptied.
      required_.erase("fecQMBTHD_REFERENCE");
      reference_required_ = false;
    } else {
      SetReferenceRequired();
    }
  } else if (name == QM_FIELD(QMBTHD, REFERENCE)) {
    messages().ShowErrors();
  } else if (name == QM_FIELD(QMBTHD, ENTRYTYPE)) {
    EntryTypeChanged();
  } else if (name == QM_FIELD(QMBTHD, DISTCODE)) {
    // A blank code leaves no distribution set to show, so its data source is started afresh; a
    // filled one may have changed the lines, hence the grid is refreshed.
    if (host::core::TrimmedBlanksBothEnds(HeaderValue(QM_FIELD(QMBTHD, DISTCODE)).Text()).empty()) {
      try {
        ds("dsQMDISTH").Init();
      } catch (...) {
        errors().Clear();
      }
    } else {
      RefreshGrid();
      MarkEntryChanged();
      // The bank is locked only when the code was taken without errors; the count is read before
      // the errors are shown.
      if (messages().ErrorCount() == 0) Enable("fecQMBCTL_BANKCODE", false);
      messages().ShowErrors();
    }
  } else if (name == QM_FIELD(QMBTHD, MISCCODE)) {
    MiscCodeChanged();
  } else if (name == QM_FIELD(QMBTHD, BT2GLCURSR)) {
    // The totals and the rate controls follow the currency only while its control is open to
    // input.
    if (Enabled("fecQMBTHD_BT2GLCURSR")) {
      messages().ShowErrors();
      SetTotalsCurrency();
      ArrangeRateControls();
    }
  } else if (name == QM_FIELD(QMBTHD, BT2GLRTTYP)) {
    ArrangeRateControls();
  } else if (name == QM_FIELD(QMBTHD, BT2GLRATE) || name == QM_FIELD(QMBTHD, BK2GLRATE)) {
    messages().ShowErrors();
  } else if (name == QM_FIELD(QMBTHD, TAXGROUP) || name == QM_FIELD(QMBTHD, CLASSTYPE)) {
    RefreshGrid();
    // The warning is for entries that already have lines; without lines there is nothing the new
    // group or class could leave behind.
    if (HeaderValue(QM_FIELD(QMBTHD, NODETAILS)).Int() > 0) {
      messages().PutWarningMsg("", name == QM_FIELD(QMBTHD, TAXGROUP) ? 26828 : 26829);
    }
    messages().ShowErrors();
  }
}

void BatchEntryScreen::EntryTypeChanged() {
  const std::int16_t type =
      static_cast<std::int16_t>(HeaderValue(QM_FIELD(QMBTHD, ENTRYTYPE)).Int());
  // gb_.EntryType still holds the previous type here and is replaced only once the change is
  // accepted. An equal value means there is nothing to do.
  if (type == gb_.EntryType) return;
  RefreshGrid();
  // The payee's name as the screen shows it (the view has let the code go).
  const std::string description =
      host::core::TrimmedBlanksBothEnds(control().Item("lblMISCCODE_DESC").Get(ui::props::kCaption).Text());
  // The question is asked only if something would be lost: a payee's name is on the screen, the
  // entry has lines, and the name is not merely the "not found" text LookUpPayee put there.
  if (!description.empty() && HeaderValue(QM_FIELD(QMBTHD, NODETAILS)).Int() > 0 &&
      description != gb_.NotFoundName) {
    if (messages().AskYesNo(messages().GetMsg(20452, Value(description)), messages().MsgTitle) ==
        ui::kAnswerNo) {
      // The entry keeps the type and the payee it had (the view let the
      // code go with the new type): screen and record agree.
      SuspendLineEvents();
      try {
        ui::DataSource& header = ds("dsQMBTHD");
        // The type goes back before the code, because a change of type makes the view drop the
        // code; in the opposite order the restored payee would be lost again.
        header.Put(QM_FIELD(QMBTHD, ENTRYTYPE), Value(gb_.EntryType), false);
        // shown_code_ is the code ShowPayeeLabel last displayed, so it still holds the payee from
        // before the change. It is written only if the record now differs.
        if (host::core::TrimmedBlanksBothEnds(HeaderValue(QM_FIELD(QMBTHD, MISCCODE)).Text()) !=
            shown_code_) {
          header.Put(QM_FIELD(QMBTHD, MISCCODE), Value(shown_code_), true);
        }
      } catch (...) {
        errors().Clear();
      }
      ResumeLineEvents();
      messages().ShowErrors();
      return;
    }
  }
  gb_.EntryType = type;
  if (type == 1) {
    // A cheque number is digits.
    if (!Numeric(HeaderValue(QM_FIELD(QMBTHD, REFERENCE)).Text())) {
      // Suspended so that emptying the reference is not answered as an edit of its own.
      SuspendLineEvents();
      try {
        ds("dsQMBTHD").Put(QM_FIELD(QMBTHD, REFERENCE), Value(""), false);
      } catch (...) {
        errors().Clear();
      }
      ResumeLineEvents();
    }
    SetReferenceMask("%-9D");
  } else {
    SetReferenceMask("%-12c");
  }
  ui::ViewGrid& grid = lines_grid();
  // Redrawing is off while the columns are rearranged, so the grid is painted once in its final
  // layout.
  grid.Set(ui::props::kRedraw, false);
  ApplyEntryTypeLayout();
  grid.Set(ui::props::kRedraw, true);
  ShowPayeeLabel();
}

void BatchEntryScreen::MiscCodeChanged() {
  RefreshGrid();
  ui::DataSource& detail = ds("dsQMBTDT");
  try {
    // The current line carries the payee code too and must follow the header; with no line there
    // is nothing to write.
    if (detail.Exists())
      detail.Put(QM_FIELD(QMBTDT, MISCCODE), HeaderValue(QM_FIELD(QMBTHD, MISCCODE)), false);
  } catch (...) {
    errors().Clear();
  }
  const bool editable = !gb_.BatchViewOnly && !gb_.BatchReadyToPost && !gb_.EntryChequePrinted;
  if (BatchValue(QM_FIELD(QMBCTL, BATCHTYPE)).Int() == kTransferBatch) {
    LookUpPayee();
    Enable("fecQMBTHD_BT2GLCURSR", false);
  } else if (gb_.EntryType == 0) {
    LookUpPayee();
  } else {
    // The currency is opened only for an entry that may be edited, has no lines yet and whose two
    // currency fields differ. With MS2GLCURSR "CAD", BT2GLCURSR "USD" and NODETAILS 0 it is
    // enabled; with one line it stays as it was.
    if (editable && HeaderValue(QM_FIELD(QMBTHD, NODETAILS)).Int() == 0 &&
        host::core::TrimmedBlanksBothEnds(HeaderValue(QM_FIELD(QMBTHD, MS2GLCURSR)).Text()) !=
            host::core::TrimmedBlanksBothEnds(HeaderValue(QM_FIELD(QMBTHD, BT2GLCURSR)).Text())) {
      Enable("fecQMBTHD_BT2GLCURSR", true);
    }
    ShowPayeeName();
    if (gb_.EntryType == 2) ApplyPayeeCurrency();
  }
  ArrangeRateControls();
  if (gb_.EntryType == 1 && BatchValue(QM_FIELD(QMBCTL, BATCHTYPE)).Int() == kEftBatch &&
      messages().ErrorCount() > 0) {
    // SetUpPayeeFinder and NewButton test this flag for a saved EFT entry. It must be set before
    // ShowErrors, while the error count still speaks of this payee.
    gb_.PayeeChangeAllowed = false;
  }
  messages().ShowErrors();
  ShowPayeeLabel();
}

// ---- The payee's name

void BatchEntryScreen::ShowPayeeName() {
  const std::int16_t type =
      static_cast<std::int16_t>(HeaderValue(QM_FIELD(QMBTHD, ENTRYTYPE)).Int());
  if (type < 0 || type > 2) return;
  ui::DataSource& payee = ds("dsQMBTMS");
  const std::int16_t batch_type =
      static_cast<std::int16_t>(BatchValue(QM_FIELD(QMBCTL, BATCHTYPE)).Int());
  const bool retrieved = BatchValue(QM_FIELD(QMBCTL, ENTRYTYPE)).Int() == kRetrievedBatch;
  const std::string ledger =
      host::core::TrimmedBlanksBothEnds(BatchValue(QM_FIELD(QMBCTL, SRCELEDGER)).Text());
  // The cookie decides the source of the name: above 0 it is a registered lookup on the header,
  // and -1 means none applies and the stored payee row is read. A cookie of 0 does neither.
  std::int32_t cookie = -1;
  if (type == 1) {
    cookie = vendor_cookie_;
  } else if (type == 2) {
    cookie = customer_cookie_;
  } else if (batch_type == kTransferBatch) {
    cookie = bank_cookie_;
  } else if (retrieved) {
    // For a type 0 entry of a retrieved batch the ledger decides: "AR" looks among customers, "AP"
    // among vendors, another among the miscellaneous codes.
    cookie = ledger == "AR" ? customer_cookie_ : ledger == "AP" ? vendor_cookie_ : misc_cookie_;
  } else if (BatchValue(QM_FIELD(QMBCTL, STATUS)).Int() == kPostedBatch &&
             BatchValue(QM_FIELD(QMBCTL, ENTRYTYPE)).Int() == kReversalBatch) {
    cookie = misc_cookie_;
  }
  try {
    if (cookie > 0) {
      // The name goes into the payee record rather than straight to the label; ShowPayeeLabel at
      // the end reads it from there.
      payee.Put(QM_FIELD(QMBTMS, NAME), ds("dsQMBTHD").GetLookupValue(cookie), false);
    } else if (cookie < 0) {
      // The stored payee row of the entry.
      if (ds("dsQMBTHD").Exists()) payee.Read();
    }
  } catch (...) {
    errors().Clear();
  }
  SetReferenceMask(type == 1 ? "%-9D" : "%-12c");
  ShowPayeeLabel();
}

void BatchEntryScreen::LookUpPayee() {
  ui::DataSource& payee = ds("dsQMBTMS");
  try {
    // Cleared first, so the former payee's name does not remain when the code is blank or the
    // lookup fails.
    control().Item("lblMISCCODE_DESC").Set(ui::props::kCaption, "");
    if (host::core::TrimmedBlanksBothEnds(HeaderValue(QM_FIELD(QMBTHD, MISCCODE)).Text()).empty()) {
      payee.Init();
      return;
    }
    const std::int32_t cookie = BatchValue(QM_FIELD(QMBCTL, BATCHTYPE)).Int() == kTransferBatch
                                    ? bank_cookie_
                                    : misc_cookie_;
    // A lookup that is not registered gives a blank name, which is treated like a code without a
    // record and goes on to the second part.
    const std::string name = cookie > 0 ? ds("dsQMBTHD").GetLookupValue(cookie).Text() : "";
    if (!host::core::TrimmedBlanksBothEnds(name).empty()) {
      payee.Put(QM_FIELD(QMBTMS, NAME), Value(name), false);
      ShowPayeeLabel();
      return;
    }
  } catch (...) {
    errors().Clear();
  }
  // No record of the code: a cash book batch says so, a batch retrieved
  // from another ledger names it.
  try {
    payee.Init();
    if (ds("dsQMBCTL").Exists()) {
      const std::string ledger =
          host::core::TrimmedBlanksBothEnds(BatchValue(QM_FIELD(QMBCTL, SRCELEDGER)).Text());
      if (ledger == "QM") {
        // The text is remembered so that EntryTypeChanged can tell it from a real name and not ask
        // about a payee that was not found.
        gb_.NotFoundName = messages().GetMsg(20443);
        payee.Put(QM_FIELD(QMBTMS, NAME), Value(gb_.NotFoundName), false);
      } else {
        payee.Put(QM_FIELD(QMBTMS, NAME), Value(messages().GetMsg(26804, Value(ledger))), false);
      }
    }
  } catch (...) {
    errors().Clear();
  }
  ShowPayeeLabel();
}

void BatchEntryScreen::ShowPayeeLabel() {
  try {
    ui::DataSource& payee = ds("dsQMBTMS");
    // The code is stored along with the name on display; EntryTypeChanged puts this code back when
    // the user refuses a new type. A blank code shows no name, even if the payee record still
    // holds one.
    shown_code_ = host::core::TrimmedBlanksBothEnds(HeaderValue(QM_FIELD(QMBTHD, MISCCODE)).Text());
    const std::string name =
        shown_code_.empty() ? "" : payee.FieldValue(QM_FIELD(QMBTMS, NAME)).Text();
    control().Item("lblMISCCODE_DESC").Set(ui::props::kCaption, host::core::TrimmedBlanksBothEnds(name));
  } catch (...) {
    errors().Clear();
  }
}
}  // namespace screens::batch_entry
