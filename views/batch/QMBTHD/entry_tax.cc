// QM0010 entry header: the entry's tax group, authorities and classes, and
// the rate into the tax reporting currency.
//
// The group is checked when it is put (it must exist for the entry's class
// type, sales or purchases) and applied: the entry takes the group's
// authorities (up to five, to the first blank one) with their descriptions,
// and the group's currency and rate type for tax reporting, whose rate is
// then looked up. A bank that does not track tax leaves the entry without
// authorities. The tax details reset gives each authority a class it has
// and drops a tax-included switch the authority does not allow. The detail
// lines compute the amounts: a change here asks them to recalculate.
#include <string>

#include "entry_header.h"
#include "framework/session_lines.h"
#include "framework/message_posting.h"
#include "framework/routines.h"
#include "host/core/bytes.h"
#include "host/core/date_time.h"
#include "host/core/decimal.h"
#include "host/db/filter.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"
#include "framework/slots.h"
#include "views/shared/tax_class_check.h"
#include "modules/cs_layout.h"
#include "modules/tx_layout.h"

namespace qm::batch::entry {

using namespace framework;
using framework::SlotView;

namespace {

namespace group_row = ::host::modules::TX0003;  // TX0003
namespace authority_row = ::host::modules::TX0002;  // TX0002
namespace rate_row = ::host::modules::CS0006;  // CS0006
constexpr std::int32_t kTaxAuth1 = QMBTHD::TAXAUTH1, kTxAu1Desc = QMBTHD::TXAU1DESC,
                       kSwTaxIncl1 = QMBTHD::SWTAXINCL1, kClassAxis = QMBTHD::CLASSAXIS,
                       kAcctRec1 = QMBTHD::ACCTREC1, kAcctExp1 = QMBTHD::ACCTEXP1;
constexpr std::int16_t kSales = 1, kPurchases = 2, kHeaderAxis = 1;
constexpr std::int16_t kClassCount = 10;
constexpr int kAuthoritySize = 12;

void ClearAuthorities(Instance& in) {
  for (int i = 0; i < 5; ++i) {
    SetFieldText(in, kTaxAuth1 + i, "");
    SetFieldText(in, kTxAu1Desc + i, "");
  }
}

// Whether `tax_class` is one of the authority's classes for the entry's
// class type, asked without a message.
bool ClassOfAuthority(Instance& in, const std::string& authority, std::int16_t tax_class) {
  if (tax_class < 1 || tax_class > kClassCount) return false;
  return setup::CheckTaxClass(in, kTaxClasses, authority, FieldInt16(in, CLASSTYPE), tax_class,
                              kHeaderAxis, false) == 1;
}

// Reads the authority into the TX0002 slot; false when it cannot be read.
bool ReadAuthority(Instance& in, const std::string& authority, QmViewHandle* v) {
  return framework::SlotView(in, kTaxAuthorities, v) && !IsError(SvInit(*v)) &&
         !IsError(framework::ViewRecord(*v).PutText(authority_row::AUTHORITY, authority)) &&
         SvRead(*v) == 0;
}

std::string Filter(std::string_view field, std::string_view value) {
  return std::string(field) + " = " + host::db::FilterQuote(value);
}

}  // namespace

bool TracksTax(Instance& in) {
  const QmViewHandle batch = BatchOf(in);
  return batch.instance != 0 && BatchRecord(in).I16(batch_row::SWTAXTRACK) != 0;
}

Status TaxGroup(Instance& in, const std::string& group, bool apply) {
  if (!TracksTax(in)) {
    ClearAuthorities(in);
    return 0;
  }
  QmViewHandle v;
  if (!framework::SlotView(in, kTaxGroups, &v)) {
    ErrPost(in, 37383);
    return vs::kGeneral;
  }
  if (group.empty()) {
    ErrPost(in, 37373);
    return vs::kGeneral;
  }
  const std::int16_t type = FieldInt16(in, CLASSTYPE);
  Status s = SvInit(v);
  if (!IsError(s)) s = framework::ViewRecord(v).PutText(group_row::GROUPID, group);
  if (!IsError(s)) s = framework::ViewRecord(v).PutI16(group_row::TTYPE, type);
  if (IsError(s) || SvRead(v) != 0) {
    ErrPost(in, type == kSales ? 37381 : 37382, MessageArg::Text(group));
    return vs::kGeneral;
  }
  if (!apply) return 0;
  ClearAuthorities(in);
  SetFieldText(in, CODECURNRC, framework::ViewRecord(v).Text(group_row::SRCECURN));
  SetFieldText(in, RATETYPERC, framework::ViewRecord(v).Text(group_row::RATETYPE));
  for (int i = 0; i < 5; ++i) {
    const std::string authority = framework::ViewRecord(v).Text(group_row::AUTHORITY1 + i);
    if (authority.empty()) break;
    SetFieldText(in, kTaxAuth1 + i, authority);
    QmViewHandle authorities;
    if (ReadAuthority(in, authority, &authorities))
      SetFieldText(in, kTxAu1Desc + i,
                   framework::ViewRecord(authorities).Text(authority_row::DESC));
    // The reporting rate follows the group's currency; a rate not found
    // leaves the group applied.
    if (i == 0) TaxReportingRate(in);
  }
  if (FieldText(in, kTaxAuth1).empty()) {
    ErrPost(in, 37384, MessageArg::Text(group));
    return vs::kGeneral;
  }
  return 0;
}

int ValidTaxGroup(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (ChecksOff(in) || !TracksTax(in) || FieldInt16(in, BTYPE) == kTransferBatch) return 1;
  const std::string group = host::core::TextGet(value, FieldOf(in.def(), field).size);
  return IsError(TaxGroup(in, group, false)) ? 0 : 1;
}

void ResetTaxDetails(Instance& in) {
  SetFieldInt16(in, kClassAxis, kHeaderAxis);
  for (int i = 0; i < 5; ++i) {
    SetFieldText(in, kAcctRec1 + i, "");
    SetFieldText(in, kAcctExp1 + i, "");
    SetFieldText(in, kTxAu1Desc + i, "");
  }
  for (int i = 0; i < 5; ++i) {
    const std::string authority = FieldText(in, kTaxAuth1 + i);
    if (authority.empty()) continue;
    if (!ClassOfAuthority(in, authority, FieldInt16(in, TAXCLASS1 + i))) {
      for (std::int16_t c = 1; c <= kClassCount; ++c)
        if (ClassOfAuthority(in, authority, c)) {
          SetFieldInt16(in, TAXCLASS1 + i, c);
          break;
        }
    }
    QmViewHandle v;
    if (FieldInt16(in, kSwTaxIncl1 + i) != 0 && ReadAuthority(in, authority, &v) &&
        framework::ViewRecord(v).I16(authority_row::INCLUDABLE) == 0) {
      ErrPost(in, 35659, MessageArg::Text(authority));
      SetFieldInt16(in, kSwTaxIncl1 + i, 0);
    }
  }
}

int ValidTaxClass(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (ChecksOff(in) || !TracksTax(in)) return 1;
  const std::string authority = FieldText(in, kTaxAuth1 + (field - TAXCLASS1));
  if (authority.empty()) return 1;
  const std::int16_t tax_class = host::core::LoadAt<std::int16_t>(value);
  if (tax_class < 1 || tax_class > kClassCount)
    ErrPost(in, 37387, MessageArg::Number(tax_class));
  else if (ClassOfAuthority(in, authority, tax_class))
    return 1;
  // A purchase: an A/P entry, or a general entry that pays out.
  host::core::Decimal total;
  host::core::PackedRead(in.FieldPtr(TOTAMOUNT), 10, 3, &total);
  const std::int16_t type = FieldInt16(in, ENTRYTYPE);
  const bool purchase = type == kApEntry || (type == 0 && total.Sign() < 0);
  return Refuse(in, &kMirror, vs::kGeneral, "ValidTaxClass", purchase ? 37395 : 37396,
                {Digits(tax_class, 2), authority});
}

Status TaxReportingRate(Instance& in) {
  const std::string currency = FieldText(in, BT2GLCURSR);
  const std::string reporting = FieldText(in, CODECURNRC);
  if (!TracksTax(in) || currency.empty() || reporting == currency) return 0;
  QmViewHandle v;
  if (!framework::SlotView(in, kCurrencyRates, &v)) {
    framework::SessionTrace(in, "Error: Cannot open Currency Rates - tax Reporting Rate.");
    return vs::kGeneral;
  }
  const std::string table = Filter("HOMECUR", reporting) + " AND " +
                            Filter("SOURCECUR", currency) + " AND " +
                            Filter("RATETYPE", FieldText(in, RATETYPERC));
  std::int16_t matching = 1;
  if (!IsError(SvBrowse(v, table.c_str(), 1)) && SvFetch(v) == 0)
    matching = framework::ViewRecord(v).I16(rate_row::DATEMATCH);
  host::core::Date date;
  host::core::DateRead(in.FieldPtr(RATEDATERC), &date);
  const std::string day = Digits(date.year(), 4) + Digits(date.month(), 2) + Digits(date.day(), 2);
  const char* op = matching == 2 ? " >= " : matching == 3 ? " <= " : " = ";
  const std::string dated = table + " AND RATEDATE" + op + host::db::FilterQuote(day);
  if (!IsError(SvBrowse(v, dated.c_str(), matching == 3 ? 0 : 1)) && SvFetch(v) == 0) {
    std::uint8_t rate[8], when[5];
    SvGet(v, rate_row::RATE, rate, sizeof rate);
    SvGet(v, rate_row::RATEDATE, when, sizeof when);
    std::copy_n(rate, sizeof rate, in.FieldPtr(RATERC));
    std::copy_n(when, sizeof when, in.FieldPtr(RATEDATERC));
    SetFieldInt16(in, RATEOPRC, framework::ViewRecord(v).I16(rate_row::RATEOPER));
    return 0;
  }
  host::core::PackedWriteUnscaled(10'000'000, 8, in.FieldPtr(RATERC));  // 1.0000000
  return 0;
}

Status RecalculateDetails(Instance& in, std::int16_t command) {
  const QmViewHandle details = framework::ComposedPair(in, kDetails);
  if (details.instance == 0) {
    // An entry without lines has nothing to recalculate.
    if (FieldInt32(in, NODETAILS) <= 0 ||
        !framework::ViewServed(in.def().subviews[kDetails].roto_id))
      return 0;
    framework::SessionTrace(in, "Batch Detail not composed with batch Header.");
    return vs::kGeneral;
  }
  Status s = framework::ViewRecord(details).PutI16(detail::PROCESSCMD, command);
  if (!IsError(s)) s = SvProcess(details);
  return s;
}

Status TaxFieldChanged(Instance& in, std::int32_t field) {
  constexpr std::int16_t kAllTax = 1, kReportingAmounts = 3;
  switch (field) {
    case TAXGROUP:
      ResetTaxDetails(in);
      if (FieldInt16(in, NOVALTXGRP) != 1 && IsError(TaxGroup(in, FieldText(in, TAXGROUP), true)))
        return vs::kGeneral;
      return RecalculateDetails(in, kAllTax);
    case CLASSTYPE: {
      ResetTaxDetails(in);
      if (IsError(TaxGroup(in, FieldText(in, TAXGROUP), true))) return vs::kGeneral;
      const QmViewHandle batch = BatchOf(in);
      if (batch.instance != 0) {
        const std::int16_t type = FieldInt16(in, CLASSTYPE);
        const Status s = SvPut(batch, batch_row::CLASSTYPE, &type, sizeof type, 0);
        if (IsError(s)) return s;
      }
      return RecalculateDetails(in, kAllTax);
    }
    case RATETYPERC:
    case RATEDATERC:
      if (IsError(TaxReportingRate(in))) return vs::kGeneral;
      return RecalculateDetails(in, kReportingAmounts);
    case RATERC:
      return RecalculateDetails(in, kReportingAmounts);
    default:
      // TAXCLASS1 to TAXCLASS5: the lines follow a class of an authority.
      if (field >= TAXCLASS1 && field < TAXCLASS1 + 5 &&
          !FieldText(in, kTaxAuth1 + (field - TAXCLASS1)).empty())
        return RecalculateDetails(in, kAllTax);
      return 0;
  }
}

}  // namespace qm::batch::entry
