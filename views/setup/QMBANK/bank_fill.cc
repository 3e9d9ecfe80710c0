// QM0003 bank accounts: what a bank takes from elsewhere and gives back.
// A new bank is filled from its Bank Services bank (BK0001, BK0002 and the
// host's currency); the options (QM0001) learn the first bank as their
// default bank and the first tracking bank's tax group as their default.
#include <string>

#include "QMOPTIO/layout.h"
#include "bank_fill.h"
#include "framework/message_posting.h"
#include "framework/routines.h"
#include "host/core/bytes.h"
#include "host/core/mask.h"
#include "modules/bk_layout.h"
#include "views/setup/shared/setup_view.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"
#include "framework/slots.h"

namespace qm::setup::banks {

using namespace framework;

namespace {

namespace BK0001 = host::modules::BK0001;
namespace BK0002 = host::modules::BK0002;

// BK0001 fields copied into a new bank (the field's text is cut to ours).
struct Copied {
  std::int32_t from;
  int from_size;
  std::int32_t to;
};
constexpr Copied kFromBankServices[] = {
    {BK0001::NAME, 60, QMBANK::BANKNAME},       {BK0001::ADDR1, 60, QMBANK::ADDRESS1},
    {BK0001::ADDR2, 60, QMBANK::ADDRESS1 + 1},  {BK0001::ADDR3, 60, QMBANK::ADDRESS1 + 2},
    {BK0001::ADDR4, 60, QMBANK::ADDRESS1 + 3},  {BK0001::POSTAL, 20, QMBANK::POSTCODE},
    {BK0001::CONTACT, 30, QMBANK::CONTACT},     {BK0001::PHONE, 30, QMBANK::PHONE1},
    {BK0001::FAX, 30, QMBANK::FAXNUMBER},       {BK0001::BKACCT, 22, QMBANK::BANKACCTNO},
    {BK0001::IDACCT, 45, QMBANK::ACCTID},       {BK0001::CURNSTMT, 3, QMBANK::CODECURN},
};

// Bank Services keeps phone numbers as they are shown, "(416) 555-0100";
// the bank's phone fields keep the digits of their mask's runs. A number
// laid out otherwise is kept as it came, for the user to correct.
std::string Stored(Instance& in, std::int32_t field, const std::string& shown) {
  const Presentation* p = PresentationOf(in, field);
  if (p == nullptr || p->kind != 'M') return shown;
  char text[64];
  LoadString(in, p->mask_string, text, sizeof text);
  host::core::Mask mask;
  std::string stored;
  if (host::core::Mask::Parse(text, &mask) != 0 || mask.Strip(shown, &stored) != 0) return shown;
  return stored;
}

bool SkipsFill(Instance& in, const std::string& code) {
  const BankSwitches& sw = SwitchesOf(in);
  return ChecksOff(in) || sw.reading || sw.loading || code.empty() ||
         code == std::string(kCodeSize, '~');
}

}  // namespace

Status FillFromBankServices(Instance& in) {
  const std::string code = FieldText(in, QMBANK::BANKCODE);
  if (SkipsFill(in, code)) return 0;
  const Status found = LookUpBank(in, code);
  if (found == 0) return 0;
  if (found == kRefused) {
    // A view's own look-up (mode 9008) says nothing: its caller tells.
    if (!in.InMode(kModeInternal))
      ErrPost(in, 37364, MessageArg::Text(UserId(in)), MessageArg::Text(code));
    return kRefused;
  }
  BankSwitches& sw = SwitchesOf(in);
  if (!sw.new_bank) return 0;
  QmViewHandle bank;
  if (!framework::SlotView(in, kBK0001, &bank)) return vs::kSubviewLoad;
  Status s = framework::ViewRecord(bank).PutText(BK0001::BANK, code);
  if (!IsError(s)) s = SvRead(bank);
  if (IsError(s)) {
    ErrPost(in, 37300, MessageArg::Text(code));
    return s;
  }
  sw.loading = true;
  for (const Copied& c : kFromBankServices)
    framework::SetFieldText(in, c.to, Stored(in, c.to, framework::ViewRecord(bank).Text(c.from)));
  const std::string currency = FieldText(in, QMBANK::CODECURN);
  QmViewHandle rates;
  if (framework::ViewRecord(bank).I16(BK0001::MULTICUR) != 0 &&
      framework::SlotView(in, kBK0002, &rates) &&
      !IsError(framework::ViewRecord(rates).PutText(BK0002::BANK, code)) &&
      !IsError(framework::ViewRecord(rates).PutText(BK0002::CURN, currency)) &&
      !IsError(SvRead(rates)))
    framework::SetFieldText(in, QMBANK::RATETYPE,
                            framework::ViewRecord(rates).Text(BK0002::RATETYPE));
  host::services::Currency known;
  if (SessionOf(in)->data().FindCurrency(currency, &known) != 0) {
    ErrPost(in, 37307, MessageArg::Text(currency));
    return vs::kGeneral;
  }
  framework::SetFieldInt16(in, QMBANK::BANKNODEC, static_cast<std::int16_t>(known.decimals));
  return 0;
}

Status OptionsUpdate(Instance& in, bool inserting) {
  QmViewHandle v;
  // Without an options view or record there is nothing to keep in step.
  if (!framework::SlotView(in, kQM0001, &v)) return 0;
  const std::int16_t quiet = 6, normal = 0;
  Status s = SvPut(v, kFieldMode, &quiet, sizeof quiet, 0);
  if (!IsError(s)) s = framework::ViewRecord(v).PutText(QMOPTIO::OPTIONID, "QM01");
  if (!IsError(s) && IsError(SvRead(v))) {
    SvPut(v, kFieldMode, &normal, sizeof normal, 0);
    return 0;
  }
  bool changed = false;
  if (!IsError(s) && inserting && framework::ViewRecord(v).Text(QMOPTIO::DEFBANK).empty()) {
    s = framework::ViewRecord(v).PutText(QMOPTIO::DEFBANK, FieldText(in, QMBANK::BANKCODE));
    changed = true;
  }
  if (!IsError(s) && FieldInt16(in, QMBANK::SWTAXTRACK) == 1 &&
      framework::ViewRecord(v).Text(QMOPTIO::DFTAXGROUP).empty()) {
    s = framework::ViewRecord(v).PutText(QMOPTIO::DFTAXGROUP, FieldText(in, QMBANK::TAXGROUP));
    if (!IsError(s))
      s = framework::ViewRecord(v).PutI16(QMOPTIO::DFCLASSTYP, FieldInt16(in, QMBANK::CLASSTYPE));
    changed = true;
  }
  if (!IsError(s) && changed) s = SvUpdate(v);
  // The options' change is written with the bank's: at its Post while the
  // bank's own changes wait for one, else at once.
  if (!IsError(s) && changed && !RevisionsTakeSteps(in)) s = Merge(s, SvPost(v));
  SvPut(v, kFieldMode, &normal, sizeof normal, 0);
  return s;
}

}  // namespace qm::setup::banks
