// The expand form in mode 2, one rate block of the entry header: the rate
// panel bound to the block, its descriptions, the rate date's finder and
// the amounts that follow a change.
#include "expand_form.h"

#include <cstdlib>

#include "batch_entry_screen.h"
#include "batch_layouts.h"
#include "form_steps.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "modules/cs_layout.h"

namespace screens::batch_entry {

namespace ui = host::ui;
namespace CS = host::modules;
using ui::Value;

namespace {

// The form around the rate panel: its title bar and borders.
constexpr double kPanelExtraHeight = 365, kPanelExtraWidth = 55;
// The message numbers of the amount's caption; the payee block takes the bank's caption too, since
// only the entry block is told apart when the caption is set.
constexpr std::int32_t kBankAmountLabel = 21213, kSourceAmountLabel = 21215;
// The amount beside the functional amount, by rate block.
std::string BlockAmount(const std::string& block) {
  if (block == kEntryRateBlock) return QM_FIELD(QMBTHD, BTCHAMOUNT);
  return block == kPayeeRateBlock ? QM_FIELD(QMBTHD, MISCAMOUNT) : QM_FIELD(QMBTHD, BANKAMOUNT);
}

// Cell n (from 1) of a text list; "" outside it.
std::string Cell(const std::vector<std::string>& cells, std::int32_t n) {
  // Codes count from 1 and the vector from 0: in a list of two texts, 2 gives cells[1], while 0
  // and 3 give "". The lower bound is tested first, so a negative n does not reach the unsigned
  // cast.
  return n >= 1 && static_cast<std::size_t>(n) <= cells.size() ? cells[n - 1] : std::string();
}

}  // namespace

// Prepares the finder just before it opens. Another button, an event without arguments or an empty
// block leaves the finder as it was. The list is narrowed to one home currency, rate type and
// source currency, so what remains to choose is the date, which is the one field returned.
void ExpandForm::RateDateFinder(ui::Event& e, const std::string& control,
                                const std::string& block) {
  if (e.args.empty() || e.args[0].Int() != ui::kButtonFinder || block.empty()) return;
  // The rates of the block's currencies and rate type, from its own date.
  ui::Finder& f = static_cast<ui::FieldEditControl&>(form_->Item(control)).finder();
  const std::string home = HeaderText(block + QM_RATE_FIELD(CURHM)), type = HeaderText(block + QM_RATE_FIELD(RTTYP)),
                    source = HeaderText(block + QM_RATE_FIELD(CURSR));
  f.ViewID = CS::CS0006::kRotoId;
  f.Filter = "(" + ui::FilterEquals(QM_FIELD(CS::CS0006, HOMECUR), home) + ") AND (" +
             ui::FilterEquals(QM_FIELD(CS::CS0006, RATETYPE), type) + ") AND (" +
             ui::FilterEquals(QM_FIELD(CS::CS0006, SOURCECUR), source) + ")";
  f.DisplayFieldIDs = {CS::CS0006::RATEDATE, CS::CS0006::RATE};
  f.ReturnFieldIDs = {CS::CS0006::RATEDATE};
  f.InitKeyType = 1;
  f.InitKeyValue = {Value(home), Value(type), Value(source),
                    header_->FieldValue(block + QM_RATE_FIELD(DATE))};
}
// Builds the rate panel for one block. The block is chosen first, because the bindings, decimals,
// descriptions and opening values further down are all read through rate_block_.
void ExpandForm::SetupRateDetails() {
  form_->Set(ui::props::kCaption, gb_.SubformCaption);
  ui::Control& panel = form_->Item("pnlMCRates");
  form_->Move(0, 0, panel.Width() + kPanelExtraWidth, panel.Height() + kPanelExtraHeight);
  panel.Move(-15, -60, panel.Width(), panel.Height());
  panel.Set(ui::props::kVisible, true);
  // The null test has to come before active(). Without an open batch source the batch counts as no
  // transfer, and the bank or entry block is used.
  const bool transfer =
      gb_.BatchDS != nullptr && gb_.BatchDS->active() &&
      gb_.BatchDS->FieldValue(QM_FIELD(QMBCTL, BATCHTYPE)).Int() == kTransferBatch;
  // The entry's rate set wins even in a transfer batch. With another RateSet, a transfer batch
  // shows the payee block and other batches the bank block.
  rate_block_ = gb_.RateSet == kEntryRateSet ? kEntryRateBlock
                 : transfer                     ? kPayeeRateBlock
                                                : kBankRateBlock;
  // The same panel controls serve each of the three blocks: the row's suffix names the control,
  // and block plus suffix names the header field it is bound to.
  for (const RateRow& r : kRateRows) {
    static_cast<ui::FieldEditControl&>(form_->Item(std::string("fecRate") + r.suffix + kPanelSuffix))
        .Bind(header_, rate_block_ + r.suffix);
  }
  auto& functional = static_cast<ui::FieldEditControl&>(
      form_->Item(std::string("fecFUNCAMOUNT") + kPanelSuffix));
  functional.Bind(header_, QM_FIELD(QMBTHD, FUNCAMOUNT));
  // The functional amount is in the block's home currency, so it takes that currency's decimals;
  // the amount beside it takes those of the source currency.
  functional.SetDecimals(CurrencyDecimals(rate_block_ + QM_RATE_FIELD(CURHM)));
  auto& amount =
      static_cast<ui::FieldEditControl&>(form_->Item(std::string("fecAMOUNT") + kPanelSuffix));
  const bool entry_block = gb_.RateSet == kEntryRateSet;
  // The entry block has no second amount here: its control stays unbound and is hidden below
  // together with its label.
  if (!entry_block) {
    amount.Bind(header_, BlockAmount(rate_block_));
    amount.SetDecimals(CurrencyDecimals(rate_block_ + QM_RATE_FIELD(CURSR)));
  }
  SetShown(std::string("fecAMOUNT") + kPanelSuffix, !entry_block);
  SetShown(std::string("lblAMOUNT") + kPanelSuffix, !entry_block);
  form_->Item(std::string("lblAMOUNT") + kPanelSuffix)
      .Set(ui::props::kCaption,
           screen_.messages().GetMsg(entry_block ? kSourceAmountLabel : kBankAmountLabel));
  ShowRateDescriptions(rate_block_, kPanelSuffix);
  // An entry in its home currency has no rate to type: in a transfer batch
  // the transfer bank's block decides, in the others the entry's.
  const std::string decides = transfer ? kPayeeRateBlock : kEntryRateBlock;
  // The deciding block need not be the one shown. With the bank block on the panel of a cash
  // batch, the rate is locked as soon as the entry's own two currencies are equal, even if the
  // bank's differ. Two blank codes also compare equal.
  const bool locked = HeaderText(decides + QM_RATE_FIELD(CURSR)) == HeaderText(decides + QM_RATE_FIELD(CURHM));
  const bool editable = !locked && !ReadOnly();
  Enable(std::string("fecRateRTTYP") + kPanelSuffix, editable);
  Enable(std::string("fecRateDATE") + kPanelSuffix, editable);
  Enable(std::string("fecRateRATE") + kPanelSuffix, editable);
  // Locked follows the currencies alone, while the enabled state also follows ReadOnly(): a
  // read-only form with two different currencies is disabled but not locked.
  form_->Item(std::string("fecRateRATE") + kPanelSuffix).Set(ui::props::kLocked, locked);
  // A spread of zero is hidden rather than shown as 0.
  SetShown(std::string("fecRateSPRD") + kPanelSuffix,
           header_->FieldValue(rate_block_ + QM_RATE_FIELD(SPRD)).Number() != 0);
  Enable(std::string("fecRateSPRD") + kPanelSuffix, editable);
  form_->Item("cmdRatesClose").Set(ui::props::kCancel, true);
  // The type, date and rate as they stand when the form opens, taken after the block is chosen so
  // that they belong to the block on the panel.
  opened_rate_type_ = HeaderText(rate_block_ + QM_RATE_FIELD(RTTYP));
  opened_rate_date_ = HeaderText(rate_block_ + QM_RATE_FIELD(DATE));
  opened_rate_ = HeaderText(rate_block_ + QM_RATE_FIELD(RATE));
}

// Reads one field of another view's record, whose key comes from the header fields in source. The
// lookup is registered for this one read, and the text is copied out before its cookie is given
// back. An inactive header or a UiException gives "", so callers cannot tell a failed lookup from
// an empty field.
std::string ExpandForm::Lookup(const char* view, const std::vector<std::string>& source,
                               const std::vector<std::string>& target_key,
                               const std::string& returned) {
  if (header_ == nullptr || !header_->active()) return {};
  try {
    const std::int32_t cookie = header_->RegisterLookup(source, view, 0, target_key, returned);
    const std::string text = header_->GetLookupValue(cookie).Text();
    header_->UnregisterLookup(cookie);
    return text;
  } catch (const ui::UiException&) {
    return {};
  }
}

// -1 means the currency could not be looked up, which keeps it apart from a currency with 0
// decimals; a looked-up text of "2" gives 2.
int ExpandForm::CurrencyDecimals(const std::string& field) {
  const std::string decimals =
      Lookup(CS::CS0003::kRotoId, {field}, {std::to_string(CS::CS0003::CURID)},
             std::to_string(CS::CS0003::DECIMALS));
  return decimals.empty() ? -1 : std::atoi(decimals.c_str());
}

// Fills five labels of the panel, named "lbl", the field's suffix and the panel's suffix. Three
// texts are looked up in other views; the date match and the operator are numbers that pick a text
// from a list. A lookup that finds nothing blanks its label, so no earlier description stays
// behind.
void ExpandForm::ShowRateDescriptions(const std::string& block, const char* suffix) {
  const auto n = [](std::int32_t f) { return std::to_string(f); };
  const std::string currency_name = n(CS::CS0003::CURNAME);
  const auto label = [&](const char* role, const std::string& text) {
    form_->Item(std::string("lbl") + role + suffix).Set(ui::props::kCaption, text);
  };
  label(QM_RATE_FIELD(CURHM), Lookup(CS::CS0003::kRotoId, {block + QM_RATE_FIELD(CURHM)}, {n(CS::CS0003::CURID)},
                        currency_name));
  label(QM_RATE_FIELD(CURSR), Lookup(CS::CS0003::kRotoId, {block + QM_RATE_FIELD(CURSR)}, {n(CS::CS0003::CURID)},
                        currency_name));
  label(QM_RATE_FIELD(RTTYP), Lookup(CS::CS0004::kRotoId, {block + QM_RATE_FIELD(RTTYP)}, {n(CS::CS0004::RATETYPE)},
                        n(CS::CS0004::DESC)));
  // Both codes are positions from 1, as Cell expects; a code of 0 or one past the list leaves the
  // label blank.
  label(QM_RATE_FIELD(DATE),
        Cell(date_match_texts_, header_->FieldValue(block + QM_RATE_FIELD(DTMTH)).Int()));
  label(QM_RATE_FIELD(RATE), Cell(operator_texts_, header_->FieldValue(block + QM_RATE_FIELD(OP)).Int()));
}

// The descriptions are refreshed before errors are shown, so the panel already matches the block
// when a message appears.
void ExpandForm::RateChanged(const std::string& block, const char* suffix) {
  ShowRateDescriptions(block, suffix);
  if (screen_.messages().ErrorCount() > 0) screen_.messages().ShowErrors();
}
}  // namespace screens::batch_entry
