// QM0097 setup wizard, PROCESSCMD 1: one cash book bank (QM0003) for every
// Bank Services bank (BK0001). A bank the cash book has already is refreshed
// from Bank Services, field by field, and updated only when something
// differs; a new one is inserted with the bank view's checks off (mode 6,
// its code alone), then filled with its checks on, updated, given a receipt
// and a cheque form location (QM0038, the cheque row from the bank's first
// Bank Services cheque stock, BK0008, when it has one) and posted. The bank
// view holds the new bank until that Post: a bank that fails on the way is
// discarded whole, with its form locations, so that the next run creates it
// complete.
#include <string>

#include "QMBANK/layout.h"
#include "QMFORM/layout.h"
#include "framework/slots.h"
#include "framework/message_posting.h"
#include "framework/meters.h"
#include "framework/routines.h"
#include "host/core/text.h"
#include "host/core/date_time.h"
#include "host/core/mask.h"
#include "host/db/filter.h"
#include "host/services/company_data.h"
#include "host/services/fiscal_calendar.h"
#include "modules/bk_layout.h"
#include "views/setup/shared/setup_view.h"
#include "setup_wizard.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"

namespace qm::setup::wizard {

using namespace framework;

namespace {

namespace BK0001 = host::modules::BK0001;
namespace BK0008 = host::modules::BK0008;

namespace bk {  // BK0001
constexpr int kCodeSize = 8;
}  // namespace bk
namespace bank {  // QM0003
constexpr int kCodeSize = 12;
}  // namespace bank

// What the bank takes from Bank Services on creation and on every refresh,
// each text cut to the bank's field.
struct Copied {
  std::int32_t from;
  int from_size;
  std::int32_t to;
  int to_size;
};
constexpr Copied kRefreshed[] = {
    {BK0001::NAME, 60, QMBANK::BANKNAME, 50},      {BK0001::ADDR1, 60, QMBANK::ADDRESS1, 30},
    {BK0001::ADDR2, 60, QMBANK::ADDRESS2, 30},     {BK0001::ADDR3, 60, QMBANK::ADDRESS3, 30},
    {BK0001::ADDR4, 60, QMBANK::ADDRESS4, 30},     {BK0001::POSTAL, 20, QMBANK::POSTCODE, 20},
    {BK0001::CONTACT, 30, QMBANK::CONTACT, 30},    {BK0001::PHONE, 30, QMBANK::PHONE1, 20},
    {BK0001::FAX, 30, QMBANK::PHONE2, 20},         {BK0001::BKACCT, 22, QMBANK::BANKACCTNO, 22},
};

std::string Cut(std::string text, int size) {
  return host::core::Trimmed(std::string_view(text).substr(0, size));
}

constexpr int kMaskSize = 80;  // a mask string, as the catalogue holds it

// A text put with verification: the other view's checks apply.
Status PutChecked(QmViewHandle view, std::int32_t field, const std::string& text, int size) {
  const std::string padded = host::core::Fixed(text, size);
  return SvPut(view, field, padded.data(), size, 1);
}

// Bank Services keeps phone numbers as they are shown, "(416) 555-0100";
// the bank keeps the characters its phone mask stores. A number laid out
// otherwise is taken as it came (the bank's own checks then judge it).
std::string PhoneStored(QmViewHandle banks, std::int32_t field, const std::string& shown) {
  char text[kMaskSize + 1] = {};
  host::core::Mask mask;
  std::string stored;
  if (IsError(SvPresentation(banks, field, text, nullptr, nullptr, nullptr, sizeof text - 1)) ||
      host::core::Mask::Parse(text, &mask) != 0 || mask.Strip(shown, &stored) != 0)
    return shown;
  return stored;
}

// What the bank's field `c.to` takes from the Bank Services bank.
std::string Wanted(QmViewHandle banks, QmViewHandle source, const Copied& c) {
  const std::string value = Cut(framework::ViewRecord(source).Text(c.from), c.to_size);
  const bool phone = c.to == QMBANK::PHONE1 || c.to == QMBANK::PHONE2;
  return phone ? Cut(PhoneStored(banks, c.to, value), c.to_size) : value;
}

// Puts with verification into one record; the first refusal is kept and
// ends the filling.
struct Filler {
  QmViewHandle view;
  Status status = 0;
  void Text(std::int32_t field, const std::string& text, int size) {
    if (!IsError(status)) status = PutChecked(view, field, text, size);
  }
  void Int16(std::int32_t field, std::int16_t value) {
    if (!IsError(status)) status = SvPut(view, field, &value, sizeof value, 1);
  }
  void Int32(std::int32_t field, std::int32_t value) {
    if (!IsError(status)) status = SvPut(view, field, &value, sizeof value, 1);
  }
  void Date(std::int32_t field, host::core::Date date) {
    std::uint8_t packed[5] = {};
    host::core::DateWrite(date, packed);
    if (!IsError(status)) status = SvPut(view, field, packed, sizeof packed, 1);
  }
};

// A failed write of a bank: what the bank view holds of it is discarded,
// so that no half-made bank stays for the next run to skip; reported as an
// error and as a message.
Status BankDropped(Instance& in, QmViewHandle banks, const std::string& code, Status s) {
  SvCancel(banks);
  ErrPost(in, 37752, MessageArg::Text(code));
  MessagePost(in, 37752, MessageArg::Text(code));
  return s;
}

// The existing bank brought in step with Bank Services: the fields that
// differ are put, then Update and Post when any did (*changed); answers the
// first failing status.
Status Refresh(QmViewHandle banks, QmViewHandle source, bool* changed) {
  Status s = 0;
  *changed = false;
  for (const Copied& c : kRefreshed) {
    const std::string wanted = Wanted(banks, source, c);
    if (framework::ViewRecord(banks).Text(c.to) == wanted) continue;
    s = PutChecked(banks, c.to, wanted, c.to_size);
    if (IsError(s)) return s;
    *changed = true;
  }
  if (framework::ViewRecord(banks).Text(QMBANK::COMPANYID).empty()) {
    s = PutChecked(banks, QMBANK::COMPANYID, "QM01", 4);
    if (IsError(s)) return s;
    *changed = true;
  }
  if (!*changed) return 0;
  s = SvUpdate(banks);
  if (!IsError(s)) s = SvPost(banks);
  return s;
}

// The currency's decimals, 2 when the host does not know it.
std::int16_t CurrencyDecimals(Instance& in, const std::string& currency) {
  host::services::Currency known;
  host::services::Session* session = SessionOf(in);
  if (session == nullptr || session->data().FindCurrency(currency, &known) != 0) return 2;
  return static_cast<std::int16_t>(known.decimals);
}

Status FillNewBank(Instance& in, QmViewHandle banks, QmViewHandle source) {
  const SessionBlock& sb = framework::SessionBlockOf(in);
  Filler f{banks};
  for (const Copied& c : kRefreshed)
    if (c.to != QMBANK::BANKACCTNO) f.Text(c.to, Wanted(banks, source, c), c.to_size);
  f.Text(QMBANK::COMPANYID, "QM01", 4);
  const std::string currency = framework::ViewRecord(source).Text(BK0001::CURNSTMT);
  f.Text(QMBANK::CODECURN, currency, 3);
  f.Int16(QMBANK::BANKNODEC, CurrencyDecimals(in, currency));
  f.Text(QMBANK::RATETYPE, Cut(std::string(sb.rate_type.data(), sb.rate_type.size()), 2), 2);
  f.Text(QMBANK::BANKACCTNO, framework::ViewRecord(source).Text(BK0001::BKACCT), 22);
  const std::string account = framework::ViewRecord(source).Text(BK0001::IDACCT);
  const std::string second = framework::ViewRecord(source).Text(BK0001::IDACCTWO);
  f.Text(QMBANK::ACCTID, account, 45);
  f.Text(QMBANK::ACCTVD, second, 45);
  f.Text(QMBANK::ACCTTRFCLR, second, 45);
  if (sb.app_ap != 0) f.Text(QMBANK::ACCTAPCLR, second, 45);
  if (sb.app_ar != 0) f.Text(QMBANK::ACCTARCLR, second, 45);
  // Job cost's clearing goes to the payroll clearing account; ACCTJCCLR
  // stays blank.
  if (sb.app_pm != 0) f.Text(QMBANK::ACCTPRCLR, second, 45);
  f.Text(QMBANK::GLSOURCE, "QM", 2);
  f.Text(QMBANK::VDSOURCE, "VD", 4);
  const std::string language = Cut(std::string(sb.language.data(), sb.language.size()), 3);
  f.Text(QMBANK::DEPSPEC, "QM67A/" + language + "/QMDPST.RPT", 66);
  host::core::Date start, end;
  const host::services::Session* session = SessionOf(in);
  if (session != nullptr && host::services::RangeStartDate(*session, &start) == 0) {
    f.Date(QMBANK::DATEPDSTRT, start);
    f.Date(QMBANK::CLRBSFROM, start);
  }
  if (session != nullptr && host::services::RangeEndDate(*session, &end) == 0) {
    f.Date(QMBANK::DATEPDEND, end);
    f.Date(QMBANK::CLRBSTO, end);
  }
  f.Int16(QMBANK::SENDGLCOMD, 4);
  f.Int16(QMBANK::SENDARPAY, 0);
  f.Int16(QMBANK::SENDAPPAY, 0);
  f.Int16(QMBANK::SENDJCREF, 2);
  f.Int16(QMBANK::SENDJCPAY, 0);
  f.Int16(QMBANK::SENDGLCOM, 4);
  f.Int32(QMBANK::ZQMTMUNIQ, 1);
  return f.status;
}

// One form location row, inserted only when its key is not taken.
struct LocationRow {
  const char* type;
  std::int16_t uniquifier;
  std::string location, description, next_no, prefix;
  std::int16_t style, lines;
};

// The report style of a cheque stock's kind; kinds we do not know print in
// style 0.
std::int16_t StockStyle(const std::string& kind) {
  if (kind == "1" || kind == "2") return 1;
  if (kind == "4") return 2;
  return 0;
}

Status InsertLocation(Instance& in, QmViewHandle locations, const std::string& code,
                      const LocationRow& row) {
  Filler key{locations};
  key.status = SvInit(locations);
  key.Text(QMFORM::BANKCODE, code, bank::kCodeSize);
  key.Text(QMFORM::RECORDTYPE, row.type, 10);
  key.Int16(QMFORM::UNIQUIFIER, row.uniquifier);
  if (!IsError(key.status) && SvRead(locations) == 0) return 0;
  Filler f{locations};
  f.status = SvInit(locations);
  f.Text(QMFORM::BANKCODE, code, bank::kCodeSize);
  f.Text(QMFORM::RECORDTYPE, row.type, 10);
  f.Int16(QMFORM::UNIQUIFIER, row.uniquifier);
  f.Text(QMFORM::LOCATION, row.location, 10);
  f.Text(QMFORM::TEXTDESC, row.description, 30);
  f.Text(QMFORM::NEXTNO, row.next_no, 12);
  f.Text(QMFORM::PREFIX, row.prefix, 4);
  f.Int16(QMFORM::REPSTYLE, row.style);
  f.Int16(QMFORM::REPFORMAT, 0);
  f.Int16(QMFORM::LINESPPAGE, row.lines);
  Status s = f.status;
  if (!IsError(s)) s = SvInsert(locations);
  if (IsError(s)) ErrPost(in, 37757, MessageArg::Text(code));
  return s;
}

Status CreateLocations(Instance& in, const std::string& code) {
  QmViewHandle locations, stocks;
  if (!NeedSlot(in, kQM0038, "QM Form Locations", &locations) ||
      !NeedSlot(in, kBK0008, "Check Stocks", &stocks))
    return vs::kSubviewLoad;
  const LocationRow receipts{"R", 2, "Head", "Head office", "1", "RC", 0, 15};
  LocationRow cheques{"C", 1, "HeadC", "Head office", "1", "", 0, 1};
  const std::string filter = "BANK = " + host::db::FilterQuote(code);
  if (!IsError(SvBrowse(stocks, filter.c_str(), 1)) && SvFetch(stocks) == 0) {
    cheques.location = framework::ViewRecord(stocks).Text(BK0008::STKCODE);
    cheques.description = Cut(framework::ViewRecord(stocks).Text(BK0008::DESC), 30);
    cheques.next_no = framework::ViewRecord(stocks).Text(BK0008::NEXTCHK);
    cheques.style = StockStyle(framework::ViewRecord(stocks).Text(BK0008::STKKIND));
    cheques.lines = framework::ViewRecord(stocks).I16(BK0008::LINES);
  }
  Status s = InsertLocation(in, locations, code, receipts);
  if (!IsError(s)) s = InsertLocation(in, locations, code, cheques);
  return s;
}

// A new bank's form locations and the bank's Post, in one transaction: a
// form location refused leaves neither the bank nor its other form location
// (*posted false, status 0: the step goes on); a Post refused answers its
// status.
Status LocationsAndPost(Instance& in, QmViewHandle banks, const std::string& code, bool* posted) {
  *posted = false;
  Status s = TransactionBegin(in);
  if (IsError(s)) return s;
  if (IsError(CreateLocations(in, code))) {
    TransactionRollback(in);
    SvCancel(banks);
    return 0;
  }
  s = SvPost(banks);
  if (IsError(s)) {
    TransactionRollback(in);
    return s;
  }
  s = TransactionCommit(in);
  *posted = !IsError(s);
  return s;
}

}  // namespace

Status BanksStep(Instance& in) {
  QmViewHandle banks, source;
  if (!NeedSlot(in, kQM0003, "QM Banks", &banks) || !NeedSlot(in, kBK0001, "BK Banks", &source))
    return vs::kSubviewLoad;
  int created = 0, refreshed = 0;
  Status s = SvBrowse(source, "", 1);
  while (!IsError(s) && SvFetch(source) == 0) {
    const std::string code = framework::ViewRecord(source).Text(BK0001::BANK);
    MeterText(in, kMeterBank, code + " " + framework::ViewRecord(source).Text(BK0001::NAME));
    SvInit(banks);
    // Without verification: a code the cash book lacks is no refusal here.
    framework::ViewRecord(banks).PutText(QMBANK::BANKCODE, code);
    if (SvRead(banks) == 0) {
      bool changed = false;
      s = Refresh(banks, source, &changed);
      if (IsError(s)) return BankDropped(in, banks, code, s);
      refreshed += changed ? 1 : 0;
      continue;
    }
    s = SvInit(banks);
    if (!IsError(s)) s = framework::ViewRecord(banks).Mode(framework::kModeNoChecks);
    if (!IsError(s)) s = framework::ViewRecord(banks).PutText(QMBANK::BANKCODE, code);
    if (!IsError(s)) s = SvInsert(banks);
    framework::ViewRecord(banks).Mode(0);
    if (!IsError(s)) s = FillNewBank(in, banks, source);
    if (!IsError(s)) s = SvUpdate(banks);
    if (IsError(s)) return BankDropped(in, banks, code, s);
    bool posted = false;
    s = LocationsAndPost(in, banks, code, &posted);
    if (IsError(s)) return BankDropped(in, banks, code, s);
    // A bank whose form locations fail is not posted nor counted.
    if (posted) ++created;
  }
  const MessageArg done = refreshed == 0 ? MessageArg::Text("No") : MessageArg::Number(refreshed);
  MessagePost(in, refreshed == 1 ? 37754 : 37753, MessageArg::Number(created), done);
  return IsError(s) ? s : 0;
}

}  // namespace qm::setup::wizard
