// The bank, currency and exchange-rate controls of an entry, and the
// opening of a batch on the screen.
#include "batch_entry_screen.h"
#include "batch_layouts.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/services/session.h"
#include "host/ui/field_edit.h"
#include "host/ui/grid.h"
#include "host/ui/names.h"
#include "modules/bk_layout.h"
#include "modules/cs_layout.h"

namespace screens::batch_entry {

namespace ui = host::ui;
using ui::Value;

namespace {

// The finder's mode for a list started at its key.
constexpr std::int32_t kFinderAtKey = 3;

}  // namespace

// Takes trimmed currency codes: the entry's home (h) and source (s), then the bank's source (b)
// and home (bh). The tests run in order, so the last two returns are reached only when s differs
// from h. With h and bh CAD: s and b CAD take the first return; s CAD, b USD the second; s USD, b
// USD or CAD the third; s EUR, b USD the fourth. The flags are positional and must keep the order
// in which RateArrangement declares them.
RateArrangement ArrangeRates(const std::string& h, const std::string& s, const std::string& b,
                             const std::string& bh) {
  if (s == h && b == s) return {false, true, false, false, true};
  if (s == h) return {true, false, false, true, false};
  if (b == s || b == bh) return {true, true, true, false, false};
  return {true, true, true, true, false};
}

// Reads the four currencies from the entry header and applies the arrangement to the rate
// controls. For a single-currency bank, or during a post refresh, it returns before touching
// anything, the right column included.
void BatchEntryScreen::ArrangeRateControls() {
  if (!gb_.MulticurrencyBank || gb_.PostRefreshing) return;
  try {
    ui::Control& rate_type = control().Item("fecQMBTHD_BT2GLRTTYP");
    // The rate type shown is put back after the arranging: arranging never
    // changes it.
    const Value kept = rate_type.Get(ui::props::kText);
    // All four arguments are strings, so a swapped pair would still compile; the order must stay
    // entry home, entry source, bank source, bank home. Trimming keeps blank padding from making
    // equal codes differ.
    const RateArrangement a =
        ArrangeRates(host::core::TrimmedBlanksBothEnds(HeaderValue(QM_FIELD(QMBTHD, BT2GLCURHM)).Text()),
                     host::core::TrimmedBlanksBothEnds(HeaderValue(QM_FIELD(QMBTHD, BT2GLCURSR)).Text()),
                     host::core::TrimmedBlanksBothEnds(HeaderValue(QM_FIELD(QMBTHD, BK2GLCURSR)).Text()),
                     host::core::TrimmedBlanksBothEnds(HeaderValue(QM_FIELD(QMBTHD, BK2GLCURHM)).Text()));
    Enable("fecQMBTHD_BT2GLRTTYP", a.rate_type_enabled);
    for (const char* c : {"fecQMBTHD_BT2GLRATE", "fecQMBTHD_BT2GLRATE_EX"}) {
      SetShown(c, a.entry_rate_shown);
      if (a.entry_rate_shown) Enable(c, a.entry_rate_enabled);
    }
    SetButton("fecQMBTHD_BT2GLRATE", ui::kButtonFinder, a.entry_rate_enabled);
    SetButton("fecQMBTHD_BT2GLRATE", ui::kButtonZoom, a.entry_rate_enabled);
    for (const char* c : {"fecQMBTHD_BK2GLRATE", "fecQMBTHD_BK2GLRATE_EX"}) {
      SetShown(c, a.bank_rate_shown);
    }
    // Without this flag the currency control keeps the state it had. With it, the control opens
    // only in a batch that is neither a transfer, view-only, Ready To Post nor retrieved.
    if (a.entry_currency_follows) {
      Enable("fecQMBTHD_BT2GLCURSR",
             BatchValue(QM_FIELD(QMBCTL, BATCHTYPE)).Int() != kTransferBatch &&
                 !gb_.BatchViewOnly && !gb_.BatchReadyToPost && !gb_.BatchRetrieved);
    }
    rate_type.Set(ui::props::kText, kept);
  } catch (...) {
    errors().Clear();
  }
  // Runs after a failed arrangement too, since the catch above swallows the error.
  ArrangeRightColumn();
}

// Brings the bank's settings and the controls that depend on them up to date when the batch's bank
// code differs from the remembered one. A blank code is treated as a change each time. True means
// the refresh was run, not that each step succeeded, because errors are cleared here.
bool BatchEntryScreen::ApplyBankChange() {
  const std::string bank = host::core::TrimmedBlanksBothEnds(BatchValue(QM_FIELD(QMBCTL, BANKCODE)).Text());
  if (!bank.empty() && bank == gb_.BankCode) return false;
  try {
    gb_.BankRefreshing = true;
    gb_.BankCode = bank;
    gb_.BankName = BatchValue(QM_FIELD(QMBCTL, BANKNAME)).Text();
    // Must be set before ArrangeRateControls below, which returns at once while this flag is
    // false.
    gb_.MulticurrencyBank = BatchValue(QM_FIELD(QMBCTL, SWMCON)).Int() != 0;
    ArrangeBankCurrencyFrame();
    control()
        .Item("lblBankCurrency")
        .Set(ui::props::kCaption, BatchValue(QM_FIELD(QMBCTL, BKCURR)).Text());
    ShowAmountDecimals();
    ui::Control& rate_type = control().Item("fecQMBTHD_BT2GLRTTYP");
    // Only a blank rate type takes the company's default, so one already shown survives a change
    // of bank. It is filled before the rates are arranged, because that step puts back whatever
    // text it finds.
    if (host::core::TrimmedBlanksBothEnds(rate_type.Get(ui::props::kText).Text()).empty()) {
      rate_type.Set(ui::props::kText, host::core::TrimmedBlanksBothEnds(main().company().default_rate_type));
    }
    SetTotalsCurrency();
    ArrangeRateControls();
    gb_.BankCashAccount = BatchValue(QM_FIELD(QMBCTL, SWCASHACCT)).Int() != 0;
    // With neither A/R nor A/P active, both flags keep their former values.
    if (main().applications().ar || main().applications().ap) {
      gb_.BankAutoAllocate = BatchValue(QM_FIELD(QMBCTL, SWAUTALLOC)).Int() != 0;
      gb_.BankIncludeDiscount = BatchValue(QM_FIELD(QMBCTL, SWINCLDISC)).Int() != 0;
    }
    if (gb_.TaxLabel.empty()) gb_.TaxLabel = messages().GetMsg(20435);
    SetupTaxControls();
    // Reopens the tax group and class type only where the group is shown but disabled, and, in a
    // view-only batch, only if the header stands on an existing entry.
    if ((!gb_.BatchViewOnly || ds("dsQMBTHD").Exists()) && Shown("fecQMBTHD_TAXGROUP") &&
        !UIEnabled("fecQMBTHD_TAXGROUP")) {
      Enable("fecQMBTHD_TAXGROUP", true);
      Enable("fecQMBTHD_CLASSTYPE", true);
    }
  } catch (...) {
    errors().Clear();
  }
  // Stands after the catch so that an error cannot leave the flag set.
  gb_.BankRefreshing = false;
  return true;
}

// Hands the entry's description to the payee view as its name, then reopens the currency and
// rearranges the rates where needed. Allocate is enabled only if all of this went through.
void BatchEntryScreen::ApplyPayeeCurrency() {
  try {
    ui::DataSource& payee = ds("dsQMBTMS");
    payee.Put(QM_FIELD(QMBTMS, NAME), HeaderValue(QM_FIELD(QMBTHD, TEXTDESC)), false);
    if (Shown("fecQMBTHD_BT2GLCURSR") &&
        host::core::TrimmedBlanksBothEnds(HeaderValue(QM_FIELD(QMBTHD, MS2GLCURSR)).Text()) !=
            host::core::TrimmedBlanksBothEnds(HeaderValue(QM_FIELD(QMBTHD, BT2GLCURSR)).Text())) {
      Enable("fecQMBTHD_BT2GLCURSR", true);
    }
    // Tests the control's state, so the enabling above has to come first. The other way in is a
    // bank currency that differs from the header's bank home currency while the current line's
    // number is still 0.
    if (Shown("fecQMBTHD_BT2GLCURSR") &&
        ((host::core::TrimmedBlanksBothEnds(BatchValue(QM_FIELD(QMBCTL, BKCURR)).Text()) !=
              host::core::TrimmedBlanksBothEnds(HeaderValue(QM_FIELD(QMBTHD, BK2GLCURHM)).Text()) &&
          ds("dsQMBTDT").FieldValue(QM_FIELD(QMBTDT, DETAILNO)).Int() == 0) ||
         Enabled("fecQMBTHD_BT2GLCURSR"))) {
      SetTotalsCurrency();
      ArrangeRateControls();
    }
    Enable("APP_Allocate_Button", true);
  } catch (...) {
    errors().Clear();
    // On failure Allocate is closed and the description shown is emptied.
    Enable("APP_Allocate_Button", false);
    control().Item("fecQMBTHD_TEXTDESC").Set(ui::props::kText, "");
  }
}

void BatchEntryScreen::PrepareCurrencyFinder() {
  auto& currency = static_cast<ui::FieldEditControl&>(control().Item("fecQMBTHD_BT2GLCURSR"));
  ui::Finder& finder = currency.finder();
  // Starts from a blank finder; otherwise the bank filter set for a vendor or customer entry would
  // still narrow the full currency list of a miscellaneous one.
  finder = ui::Finder{};
  finder.InitKeyType = kFinderAtKey;
  if (HeaderValue(QM_FIELD(QMBTHD, ENTRYTYPE)).Int() > 0) {
    // A vendor or customer entry is in one of the bank's currencies.
    namespace BK = host::modules::BK0002;
    finder.ViewID = BK::kRotoId;
    finder.DisplayFieldIDs = {BK::CURN};
    finder.ReturnFieldIDs = {BK::CURN};
    // The start key has two parts, bank then currency, so the list opens at the entry's present
    // currency; the filter below keeps it to this bank.
    finder.InitKeyValue = {Value(gb_.BankCode), HeaderValue(QM_FIELD(QMBTHD, BT2GLCURSR))};
    // Two blanks before the operator, as the finder has always had.
    finder.Filter = std::string(QM_FIELD(BK, BANK)) + "  = " + host::db::FilterQuote(gb_.BankCode);
  } else {
    namespace CS = host::modules::CS0003;
    finder.ViewID = CS::kRotoId;
    finder.DisplayFieldIDs = {CS::CURID, CS::CURNAME, CS::DECIMALS};
    finder.ReturnFieldIDs = {CS::CURID};
    finder.InitKeyValue = {HeaderValue(QM_FIELD(QMBTHD, BT2GLCURSR))};
  }
}

// Reads the batch first and arranges the screen from the state flags that read sets. False means
// the batch was not taken and no layout was done; an error after the read is cleared and still
// gives true.
bool BatchEntryScreen::OpenBatchOnScreen() {
  gb_.Loading = true;
  SuspendLineEvents();
  const bool read = ReadBatchState();
  ResumeLineEvents();
  // Line events are already resumed here, so only Loading has to be reset before leaving.
  if (!read) {
    gb_.Loading = false;
    return false;
  }
  try {
    PrepareBatchDisplay();
    SuspendLineEvents();
    LayoutForBatchType();
    Enable("APP_Optional_Button", true);
    gb_.BatchOpening = true;
    ApplyBankChange();
    gb_.BatchOpening = false;
    // The same bank again changes nothing, but the amounts take the
    // currency of the batch now read (a bank first seen before any batch
    // was read had none to give).
    ShowAmountDecimals();
    // Status 3 is a posted batch. The read has marked it view-only, so it takes the looking branch
    // below, not the new-entry one.
    switch (BatchValue(QM_FIELD(QMBCTL, STATUS)).Int()) {
      case 0:
      case 1:
      case 3:
      case 4:
        SetBatchCommands(true);
        // When the screen was opened for one particular entry, the header is left where it stands
        // instead of moving to the first entry.
        if (gb_.BatchViewOnly || gb_.BatchReadyToPost) {
          // A batch without entries shows none: a walk that finds no first
          // entry leaves no entry of before on the header.
          if (!gb_.OpenedForEntry && !ds("dsQMBTHD").GoTop()) ds("dsQMBTHD").Init();
          gb_.CurrentEntryNo.clear();
          ShowEntry();
          SetEntryEditable(false);
          DisableEditButtons();
          // The rates stay to be looked at through their zoom buttons.
          for (const char* c : {"fecQMBTHD_ENTRYTYPE", "fecQMBTHD_MISCCODE",
                                "fecQMBTHD_BT2GLRTTYP", "fecQMBTHD_BT2GLRATE",
                                "fecQMBTHD_BK2GLRATE"}) {
            // Comes after ShowEntry and SetEntryEditable so that these controls end up disabled
            // whatever those calls did.
            Enable(c, false);
          }
          Enable("fecQMBTHD_BT2GLRATE_EX", true);
          Enable("fecQMBTHD_BK2GLRATE_EX", true);
          // A refused lock was already reported by the read, so the message about a batch without
          // entries is not added to it. Allocate opens only for vendor and customer entries (type
          // 1 or 2), not miscellaneous ones (0).
          if (ds("dsQMBTHD").Exists() || gb_.BatchLockNotHeld) {
            Enable("APP_Allocate_Button", HeaderValue(QM_FIELD(QMBTHD, ENTRYTYPE)).Int() > 0);
          } else {
            messages().ShowErrorMsg("", 21346, Value(gb_.CurrentBatchID));
            for (const char* c : {"fecQMBTHD_ENTRYNO", "fecQMBTHD_ENTRYTYPE",
                                  "fecQMBTHD_TAXGROUP", "fecQMBTHD_CLASSTYPE"}) {
              Enable(c, false);
            }
          }
        } else {
          // An editable batch opens on a new entry rather than on its first stored one.
          NewEntry();
          SetEntryEditable(true);
        }
        break;
      default:
        // For other statuses the batch commands are switched off and the header moves to the first
        // entry, with editing closed.
        SetBatchCommands(false);
        ds("dsQMBTHD").GoTop();
        SetEntryEditable(false);
        DisableEditButtons();
        break;
    }
  } catch (...) {
    errors().Clear();
  }
  ResumeLineEvents();
  gb_.Loading = false;
  return true;
}

void BatchEntryScreen::ShowAmountDecimals() {
  // Amounts show the bank currency's decimals, the functional amount the
  // functional currency's.
  host::desktop::UiSession* session = UISession();
  if (session == nullptr) return;
  auto decimals_of = [&](const std::string& code) {
    host::services::Currency currency;
    // A lookup result of 0 means found; a code that is not found gives -1, which is passed on as
    // the decimals.
    return session->session().data().FindCurrency(host::core::TrimmedBlanksBothEnds(code), &currency) == 0
               ? currency.decimals
               : -1;
  };
  const int bank = decimals_of(BatchValue(QM_FIELD(QMBCTL, BKCURR)).Text());
  const int functional = decimals_of(main().company().functional_currency);
  for (const char* name : {"fecQMBCTL_TOTDEBIT", "fecQMBCTL_TOTCREDIT", "fecQMBTHD_TOTTAX",
                           "fecQMBTHD_TOTAMOUNT"}) {
    // Each control has its own try, so one that fails does not keep the rest from being set.
    try {
      static_cast<ui::FieldEditControl&>(control().Item(name)).SetDecimals(bank);
    } catch (...) {
      errors().Clear();
    }
  }
  auto& grid = static_cast<ui::ViewGrid&>(control().Item("avlcQMBTDT"));
  for (const char* field :
       {QM_FIELD(QMBTDT, DEBITAMT), QM_FIELD(QMBTDT, CREDITAMT), QM_FIELD(QMBTDT, GLAMOUNT),
        QM_FIELD(QMBTDT, TOTTAX), QM_FIELD(QMBTDT, TCAMTINCTX)}) {
    try {
      // Column 0 means the grid does not have the field, which is then skipped.
      if (const int col = grid.ColumnOf(field); col != 0) {
        // The std::string makes this a comparison of text, not of pointers. With a JPY bank (0
        // decimals) and USD as functional currency (2), DEBITAMT gets 0 and GLAMOUNT 2.
        grid.SetColumnDecimals(
            col, std::string(field) == QM_FIELD(QMBTDT, GLAMOUNT) ? functional : bank);
      }
    } catch (...) {
      errors().Clear();
    }
  }
}

}  // namespace screens::batch_entry
