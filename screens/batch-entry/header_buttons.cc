// The header's field edit controls: their finders set up before they open
// (every value reaches a filter quoted), their New and zoom buttons, the
// payee code's lists and programs, and the required marks.
#include <cmath>
#include <cstdio>

#include "QMBANK/layout.h"
#include "QMDISTH/layout.h"
#include "QMMISC/layout.h"
#include "QMOPTIO/layout.h"
#include "QMTRHD/layout.h"
#include "QMZQDF/layout.h"
#include "batch_entry_screen.h"
#include "batch_layouts.h"
#include "host/db/filter.h"
#include "host/ui/field_edit.h"
#include "host/ui/grid.h"
#include "host/ui/names.h"
#include "modules/ap_layout.h"
#include "modules/ar_layout.h"
#include "modules/cs_layout.h"
#include "modules/tx_layout.h"
#include "screens/framework/filter_texts.h"
#include "screens/framework/system_manager.h"

namespace screens::batch_entry {

namespace QMOPTIO = qm::setup::QMOPTIO;

namespace ui = host::ui;
using framework::TextCondition;
using host::db::FilterQuote;
using ui::Value;

namespace {

// The finder's start: 1 the first row, 2 the first of the filter, 3 at the
// start key.
constexpr std::int32_t kStartAtKey = 3;
// For the entry number's finder, whose filter holds it to one batch.
constexpr std::int32_t kStartOfFilter = 2;
constexpr std::int32_t kStartAtFirst = 1;

// The payee details form's modes.
constexpr std::int32_t kPayeeDetails = 1;
constexpr std::int32_t kRateDetails = 2;

}  // namespace

// Pads on the left to exactly width characters. 12.5 with 2 decimals and width 8 gives three
// blanks and "12.50"; a 13-character text at width 12 loses its first character. A number is
// formatted with the decimals asked for, a negative count meaning none; other values keep their
// text. width must not be negative, as it is cast to an unsigned size.
std::string RightAlignValue(const Value& value, int decimals, int width) {
  std::string text = value.Text();
  if (value.is_numeric()) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals > 0 ? decimals : 0, value.Number());
    text = buffer;
  }
  // Putting width blanks in front makes the text at least width long, so the subtraction below
  // cannot wrap around even for an empty text.
  const std::string padded = std::string(static_cast<std::size_t>(width), ' ') + text;
  return padded.substr(padded.size() - static_cast<std::size_t>(width));
}

// Chooses the view and columns of the payee list. The order of the tests matters: a transfer batch
// lists banks whatever its entry type, and entry type 0 takes a ledger's list only in a retrieved
// batch. For example, type 0 retrieved from "AR" gives customers, retrieved from "AP" gives
// vendors, and not retrieved gives the miscellaneous codes. The last member is true for banks
// alone and makes the caller filter out the batch's own bank.
PayeeFinder PayeeFinderFor(std::int16_t entry_type, std::int16_t batch_type, bool retrieved,
                           const std::string& source_ledger) {
  namespace AP = host::modules::AP0015;
  namespace AR = host::modules::AR0024;
  namespace Bank = qm::setup::QMBANK;
  namespace Misc = qm::setup::QMMISC;
  if (batch_type == kTransferBatch) {
    return {Bank::kRotoId,
            {Bank::BANKCODE, Bank::BANKNAME, Bank::BANKACCTNO, Bank::ADDRESS1, Bank::ADDRESS2,
             Bank::ADDRESS3, Bank::ADDRESS4, Bank::POSTCODE, Bank::PHONE1, Bank::PHONE2,
             Bank::FAXNUMBER, Bank::CONTACT, Bank::COMMENTS, Bank::ACCTID},
            true};
  }
  const bool retrieved_misc = entry_type == 0 && retrieved;
  if (entry_type == 1 || (retrieved_misc && source_ledger != "AR")) {
    return {AP::kRotoId,
            {AP::VENDORID, AP::VENDNAME, AP::TEXTSTRE1, AP::TEXTSTRE2, AP::TEXTSTRE3,
             AP::TEXTSTRE4, AP::CODEPSTL, AP::NAMECITY, AP::NAMECTAC, AP::TEXTPHON1},
            false};
  }
  // A retrieved type 0 entry that gets this far can only come from "AR": the test above has taken
  // the other ledgers.
  if (entry_type == 2 || retrieved_misc) {
    return {AR::kRotoId,
            {AR::IDCUST, AR::IDNATACCT, AR::NAMECUST, AR::TEXTSTRE1, AR::TEXTSTRE2,
             AR::TEXTSTRE3, AR::TEXTSTRE4, AR::NAMECITY, AR::CODEPSTL, AR::NAMECTAC,
             AR::TEXTPHON1, AR::CODECTRY},
            false};
  }
  return {Misc::kRotoId,
          {Misc::MISCCODE, Misc::MISCNAME, Misc::ADDRESS1, Misc::ADDRESS2, Misc::ADDRESS3,
           Misc::ADDRESS4, Misc::POSTCODE, Misc::PHONE1, Misc::PHONE2, Misc::FAXNUMBER,
           Misc::CONTACT, Misc::COMMENTS},
          false};
}

// Here the entry type is asked first and the batch type matters only for entries that are neither
// 1 nor 2.
std::string PayeeNewProgram(std::int16_t entry_type, std::int16_t batch_type) {
  if (entry_type == 1) return "AP1200";
  if (entry_type == 2) return "AR1300";
  return batch_type == kTransferBatch ? "QM4200" : "QM4500";
}

// ---- Finders

void BatchEntryScreen::SetUpFinder(const std::string& name) {
  // The payee's list depends on the entry and the batch, so a method of its own rebuilds that
  // finder from nothing. The other finders are adjusted in place, and a control not named below
  // keeps its finder unchanged.
  if (name == "fecQMBTHD_MISCCODE") {
    SetUpPayeeFinder();
    return;
  }
  namespace CS5 = host::modules::CS0005;
  namespace CS6 = host::modules::CS0006;
  namespace TX = host::modules::TX0003;
  namespace Dist = qm::setup::QMDISTH;
  try {
    ui::Finder& f = static_cast<ui::FieldEditControl&>(control().Item(name)).finder();
    const std::string bank = BatchValue(QM_FIELD(QMBCTL, BANKCODE)).Text();
    if (name == "fecQMBTHD_ENTRYNO") {
      // The batch number is taken from the control's text, so the list follows the batch shown on
      // the screen.
      f.Filter = TextCondition(QM_FIELD(QMBTHD, BATCHID), "=",
                               control().Item("fecQMBCTL_BATCHID").Get(ui::props::kText).Text());
      f.InitKeyType = kStartOfFilter;
    } else if (name == "fecQMBTHD_REFERENCE") {
      // The references the bank has used: its posted transactions, keyed
      // by bank and reference.
      namespace History = qm::transactions::QMTRHD;
      f.ViewID = History::kRotoId;
      f.DisplayFieldIDs = {History::REFERENCE, History::DATE, History::TEXTDESC};
      f.ReturnFieldIDs = {History::REFERENCE};
      f.Filter = TextCondition(QM_FIELD(History, BANKCODE), "=", bank);
      f.InitKeyType = kStartAtKey;
      // The reference part of the key is right-aligned in 12 characters: 4711 is sought as eight
      // blanks followed by 4711.
      f.InitKeyValue = {HeaderValue(QM_FIELD(QMBTHD, BANKCODE)),
                        Value(RightAlignValue(HeaderValue(QM_FIELD(QMBTHD, REFERENCE)), 0, 12))};
    } else if (name == "fecQMBTHD_BT2GLRTTYP") {
      f.ViewID = CS5::kRotoId;
      // Rate types for the company's functional currency, leaving out rows whose type is blank.
      f.Filter = TextCondition(QM_FIELD(CS5, HOMECUR), "=", main().company().functional_currency) +
                 " AND " + TextCondition(QM_FIELD(CS5, RATETYPE), "!=", "");
      f.ReturnFieldIDs = {CS5::RATETYPE};
    } else if (name == "fecQMBTHD_BT2GLRATE" || name == "fecQMBTHD_BK2GLRATE") {
      // "fecQMBTHD_" is 10 characters long and a block name 5, so "fecQMBTHD_BK2GLRATE" yields
      // "BK2GL". A control added to this branch must keep that shape.
      const std::string block = name.substr(10, 5);  // kEntryRateBlock or kBankRateBlock
      const Value home = HeaderValue((block + QM_RATE_FIELD(CURHM)).c_str());
      const Value type = HeaderValue((block + QM_RATE_FIELD(RTTYP)).c_str());
      const Value source = HeaderValue((block + QM_RATE_FIELD(CURSR)).c_str());
      f.ViewID = CS6::kRotoId;
      f.Filter = "(" + TextCondition(QM_FIELD(CS6, HOMECUR), "=", home.Text()) + ") AND (" +
                 TextCondition(QM_FIELD(CS6, RATETYPE), "=", type.Text()) + ") AND (" +
                 TextCondition(QM_FIELD(CS6, SOURCECUR), "=", source.Text()) + ")";
      f.DisplayFieldIDs = {CS6::RATEDATE, CS6::RATE};
      // The rate itself is returned, not its date; the date is shown to choose by.
      f.ReturnFieldIDs = {CS6::RATE};
      f.InitKeyType = kStartAtKey;
      // The values are in the order home currency, rate type, source currency, date; the first
      // three repeat the filter, so the date decides where the list starts.
      f.InitKeyValue = {home, type, source, HeaderValue((block + QM_RATE_FIELD(DATE)).c_str())};
    } else if (name == "fecQMBTHD_TAXGROUP") {
      f.ViewID = TX::kRotoId;
      f.DisplayFieldIDs = {TX::GROUPID, TX::TTYPE, 3};
      f.ReturnFieldIDs = {TX::GROUPID};
      f.InitKeyType = kStartAtKey;
      f.InitKeyValue = {HeaderValue(QM_FIELD(QMBTHD, TAXGROUP)),
                        HeaderValue(QM_FIELD(QMBTHD, CLASSTYPE))};
    } else if (name == "fecQMBTHD_DISTCODE") {
      f.ViewID = Dist::kRotoId;
      f.DisplayFieldIDs = {Dist::DISTCODE, Dist::DISTDESC, 6};
      f.ReturnFieldIDs = {Dist::DISTCODE};
      f.InitKeyType = kStartAtFirst;
    } else if (name == "fecQMBTHD_ZQCATEGORY" || name == "fecQMBTHD_ZQTRNSCODE") {
      // The bank's statement-matching rules: their categories or codes.
      namespace Rules = qm::matching::QMZQDF;
      const bool category = name == "fecQMBTHD_ZQCATEGORY";
      f.ViewID = Rules::kRotoId;
      // The order must suit the start key below, which is the bank followed by either the category
      // or the code.
      f.Order = category ? Rules::kKeyCategory : Rules::kKeyCode;
      f.ReturnFieldIDs = {category ? Rules::CATEGORY : Rules::TRANSCODE};
      f.Filter = TextCondition(QM_FIELD(Rules, DFAULTCODE), "=", bank);
      f.InitKeyType = kStartAtKey;
      // The control's name without its 10-character prefix is the header field: "ZQCATEGORY" or
      // "ZQTRNSCODE".
      f.InitKeyValue = {Value(bank), HeaderValue(name.substr(10).c_str())};
    } else if (name == "fecQMBTHD_BT2GLCURSR") {
      PrepareCurrencyFinder();
    }
  } catch (...) {
    // The control opens with its own finder.
    errors().Clear();
  }
}

void BatchEntryScreen::SetUpPayeeFinder() {
  const std::int16_t type =
      static_cast<std::int16_t>(HeaderValue(QM_FIELD(QMBTHD, ENTRYTYPE)).Int());
  const std::int16_t batch_type =
      static_cast<std::int16_t>(BatchValue(QM_FIELD(QMBCTL, BATCHTYPE)).Int());
  const std::string ledger =
      host::core::TrimmedBlanksBothEnds(BatchValue(QM_FIELD(QMBCTL, SRCELEDGER)).Text());
  const PayeeFinder list =
      PayeeFinderFor(type, batch_type, BatchValue(QM_FIELD(QMBCTL, ENTRYTYPE)).Int() == 1, ledger);
  ui::Finder& f = static_cast<ui::FieldEditControl&>(control().Item("fecQMBTHD_MISCCODE")).finder();
  // The finder is reset because the list may have changed since it was last open: a bank filter
  // left from a transfer batch would otherwise be applied to vendors or customers.
  f = ui::Finder{};
  f.ViewID = list.view;
  f.DisplayFieldIDs = list.display;
  if (list.other_banks) {
    // Only a transfer's list (the banks) leaves a bank out.
    f.Filter = "(" +
               TextCondition(QM_FIELD(qm::setup::QMBANK, BANKCODE), "!=",
                             BatchValue(QM_FIELD(QMBCTL, BANKCODE)).Text()) +
               ")";
  }
  // A saved EFT payment whose payee is in error opens without a start.
  if (list.view == host::modules::AP0015::kRotoId && batch_type == kEftBatch &&
      gb_.EntryMode == kSavedEntry && !gb_.PayeeChangeAllowed) {
    // The view and columns are already set by now; the start key and the return fields keep the
    // defaults of the fresh Finder.
    return;
  }
  f.InitKeyType = kStartAtKey;
  f.InitKeyValue = {HeaderValue(QM_FIELD(QMBTHD, MISCCODE))};
  // One field ID serves whichever of the four views was chosen.
  f.ReturnFieldIDs = {1};
}

// ---- New and zoom

bool BatchEntryScreen::NewButton(const std::string& name) {
  // True means the button was dealt with here, even when nothing opened; false is for controls
  // this method does not know.
  if (name == "fecQMBTHD_ENTRYNO") {
    // NewEntry makes the new record itself: the control's own Init would
    // drop the entry kept by a Cancel of the save question.
    if (!gb_.BatchViewOnly && !gb_.BatchReadyToPost) {
      // The flag is up while NewEntry runs and is taken down afterwards, also when the batch is
      // view-only or ready to post and no entry is made.
      gb_.NewEntryPending = true;
      NewEntry();
    }
    gb_.NewEntryPending = false;
    return true;
  }
  if (name == "fecQMBTHD_DISTCODE") {
    std::string handle, code_base, target;
    main().LaunchUI("QM4400", framework::KVPair("", ""), control().window(), &handle, &code_base,
                    &target);
    return true;
  }
  if (name == "fecQMBTHD_MISCCODE") {
    const std::int16_t type =
        static_cast<std::int16_t>(HeaderValue(QM_FIELD(QMBTHD, ENTRYTYPE)).Int());
    const std::int16_t batch_type =
        static_cast<std::int16_t>(BatchValue(QM_FIELD(QMBCTL, BATCHTYPE)).Int());
    // The same case in which SetUpPayeeFinder sets no start key: a saved EFT entry of type 1 while
    // PayeeChangeAllowed is false. No maintenance program is opened, yet the button counts as
    // handled.
    if (type == 1 && batch_type == kEftBatch && gb_.EntryMode == kSavedEntry &&
        !gb_.PayeeChangeAllowed) {
      return true;
    }
    // The maintenance screen opens without a record.
    std::string handle, code_base, target;
    main().LaunchUI(PayeeNewProgram(type, batch_type), "", control().window(), &handle,
                    &code_base, &target);
    return true;
  }
  return false;
}

// ---- Layout and marks

void BatchEntryScreen::SetRequiredMarks(bool on) {
  // The reference is not in this list: its mark depends on the entry, and SetReferenceRequired
  // looks after it.
  for (const char* c : {"fecQMBCTL_BANKCODE", "fecQMBTHD_BT2GLCURSR", "fecQMBTHD_BT2GLRTTYP",
                        "fecQMBTHD_TAXGROUP"}) {
    if (on) {
      required_.insert(c);
    } else {
      required_.erase(c);
    }
  }
  // The flag and the label change together with the set, so the legend is shown just when these
  // marks are on.
  required_markers_ = on;
  SetShown("lblRequired", on);
}

void BatchEntryScreen::SetReferenceRequired() {
  // A cheque entry needs no reference, whatever the options say. For other entries the option
  // value 3 makes it required; with another value, or without open options, the flag keeps its
  // present state.
  if (HeaderValue(QM_FIELD(QMBTHD, SWCHEQUE)).Int() != 0) {
    reference_required_ = false;
  } else if (ds("dsQMOPTIO").active() &&
             ds("dsQMOPTIO").FieldValue(QM_FIELD(QMOPTIO, SWCHKDUP)).Int() == 3) {
    reference_required_ = true;
  }
  // The set of required controls is brought into line with the flag in both directions, so
  // repeated calls give the same result.
  if (reference_required_) {
    required_.insert("fecQMBTHD_REFERENCE");
  } else {
    required_.erase("fecQMBTHD_REFERENCE");
  }
}

}  // namespace screens::batch_entry
