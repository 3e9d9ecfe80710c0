// frmBtchEx, the expand form of Batch Entry: the details behind one entry,
// shown modally over the screen in one of two modes (QmbtchGb::ExpandMode).
//
// - kPayeeDetails: the entry's payee record (QM0014, the screen's dsQMBTMS)
//   on four tabs: address, bank account, the payee's rate block (MS2GL, only
//   for a payee in a foreign currency of a multicurrency company) and the
//   EFT bank details (only for an EFT entry of an EFT batch while the EFT
//   application is active).
// - kRateDetails: one rate block of the entry header (QM0010, dsQMBTHD)
//   with its amounts, chosen by QmbtchGb::RateSet.
//
// The form edits the screen's own records. It never writes for a batch the
// screen may only look at (posted, Ready To Post, retrieved or locked by
// another user): every control is disabled then and the close writes
// nothing. On close it tells the screen through QmbtchGb::DialogCancelled
// whether a change was kept.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "batch_layouts.h"
#include "host/ui/data_source.h"
#include "host/ui/form.h"

namespace screens::batch_entry {

class BatchEntryScreen;
struct QmbtchGb;

// The payee's EFT bank details that approval locks.
inline constexpr const char* kEftDetailFields[] = {
    QM_FIELD(QMBTMS, BANKNAME), QM_FIELD(QMBTMS, ACCOUNT), QM_FIELD(QMBTMS, BRANCH),
    QM_FIELD(QMBTMS, ACCTYPE),  QM_FIELD(QMBTMS, BANKID),  QM_FIELD(QMBTMS, EFTDESC),
    QM_FIELD(QMBTMS, PAYDETL)};

// The first four characters of BANKID replaced by a payment type code,
// blank-padded (a shorter BANKID is padded to four first); the rest kept.
std::string WithPaymentType(const std::string& bank_id, const std::string& code);

class ExpandForm {
 public:
  explicit ExpandForm(BatchEntryScreen& screen);
  ~ExpandForm();
  ExpandForm(const ExpandForm&) = delete;
  ExpandForm& operator=(const ExpandForm&) = delete;

  // Lays the form out by the screen's mode and rate set, shows it modally
  // and returns once it is closed (the result is in DialogCancelled).
  void Show();

 private:
  // The four tabs and their frames, and the EFT tab's controls outside its
  // frame: the account chooser and the payment type, which stay usable
  // while approved details lock the frame.
  enum Tab { kAddressTab, kBanksTab, kRatesTab, kEftTab };
  static constexpr const char* kFrames[4] = {"frameAddress", "frameBanks", "frameRates",
                                             "frameEFT"};
  static constexpr char kEftAccountFrame[] = "frameEFTAccount";
  // The rate block's fields after its prefix, in the order shown, with the
  // captions of the Rates tab and of the rate panel.
  struct RateRow {
    const char* suffix;
    std::int32_t tab_caption, panel_caption;
  };
  static constexpr RateRow kRateRows[] = {
      {QM_RATE_FIELD(CURHM), 1365, 1589}, {QM_RATE_FIELD(RTTYP), 1275, 1275},
      {QM_RATE_FIELD(CURSR), 1367, 1214}, {QM_RATE_FIELD(DATE), 1368, 1368},
      {QM_RATE_FIELD(RATE), 1369, 1369},  {QM_RATE_FIELD(SPRD), 0, 0}};
  // The Rates tab's controls end so; the rate panel's are named by role.
  static constexpr char kTabSuffix[] = "_MD";
  static constexpr char kPanelSuffix[] = "_MC";

  void Build();
  void BuildPayeeTabs();
  void BuildRatePanel();
  void BuildEftTab();
  host::ui::Control& Frame(const char* name, double top, double height);
  host::ui::FieldEditControl& Field(const std::string& name, host::ui::Control* container,
                                    double left, double top, double width);
  void SetCaptions();

  // Mode 1.
  void SetupPayeeDetails();
  void SetupPayeeRates();
  void FetchPayee();
  void SetupEftTab();
  void ShowPaymentType();
  void ChooseEftAccount(host::ui::Event& e);
  void EftAccountChanged(host::ui::Event& e);
  void PaymentTypeChosen();
  void AccountNameLeft();
  void ApprovalChanged();
  void TabChanged();
  // Updates the payee, posts its revision and reads it again.
  void SavePayee();

  // Mode 2.
  void SetupRateDetails();
  // The block's description labels: currencies, rate type, date match and
  // operator texts.
  void ShowRateDescriptions(const std::string& block, const char* suffix);
  void RateChanged(const std::string& block, const char* suffix);
  // Before the finder of a block's rate date opens.
  void RateDateFinder(host::ui::Event& e, const std::string& control, const std::string& block);
  // The decimals of the currency in a header field (-1 when unknown).
  int CurrencyDecimals(const std::string& field);

  void Close();
  void Unloading();
  bool ReadOnly() const;
  bool EftEntry();
  void Enable(const std::string& name, bool enabled);
  void SetShown(const std::string& name, bool shown);
  // A field's text, trailing blanks off ("" when it cannot be read).
  static std::string TextOf(host::ui::DataSource* source, const std::string& field);
  std::string HeaderText(const std::string& field) const { return TextOf(header_, field); }
  std::string PayeeText(const std::string& field) const { return TextOf(payee_, field); }
  std::string StringOf(std::int32_t number) const;
  std::string Lookup(const char* view, const std::vector<std::string>& source,
                     const std::vector<std::string>& target_key, const std::string& returned);

  BatchEntryScreen& screen_;
  QmbtchGb& gb_;
  host::ui::Form* form_ = nullptr;
  host::ui::DataSource* header_ = nullptr;
  host::ui::DataSource* payee_ = nullptr;
  host::ui::DataSource* code_banks_ = nullptr;  // dsQMMSCBK, QM0008
  host::ui::DataSource* eft_banks_ = nullptr;   // dsQMYPMISC, QM0102
  bool loading_ = true;
  bool changed_ = false;
  bool approve_right_ = false;
  bool tab_shown_rates_ = false;
  bool tab_shown_eft_ = false;
  bool eft_frame_enabled_ = true;
  std::string rate_block_;  // a rate block (kEntryRateBlock ...) in mode 2
  // Mode 2: the rate type, rate date and rate shown when the form opened.
  // Closing with all three as they were keeps nothing (the typing was put
  // back), whatever was typed between.
  std::string opened_rate_type_, opened_rate_date_, opened_rate_;
  bool RatesAsOpened() const;
  // A saved vendor entry of an EFT batch whose payee failed its check:
  // only its EFT details may change (and the tabs do not change that).
  bool OnlyEftTabEditable() const;
  std::vector<std::string> date_match_texts_, operator_texts_, payment_types_;
};

}  // namespace screens::batch_entry
