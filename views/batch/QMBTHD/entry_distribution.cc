// QM0010 entry header: the expansion of a distribution set into detail
// lines, when a set is put into DISTCODE (or a miscellaneous code gives its
// default set). Each line of the set (QM0068, in line order) becomes a new
// detail line of the entry through the composed detail view: the entry's
// type, the line's source code, description, account, comments and amount
// (a positive one a debit, a negative one a credit) and, with tax tracking
// on, the line's purchase or sales tax classes by the entry's class type.
// The detail view takes no defaults of its own while a line is built
// (SWNODEFS 1). The first value a line refuses, or the first line that
// cannot be inserted, ends the expansion with its status; the lines made
// before it stay.
#include <string>

#include "distribution_sets.h"
#include "entry_header.h"
#include "framework/routines.h"
#include "host/core/decimal.h"
#include "host/db/filter.h"
#include "framework/view_record.h"
#include "framework/slots.h"

namespace qm::batch::entry {

using namespace framework;
namespace set_line = setup::distribution_sets::line;

namespace {

constexpr int kAuthorities = 5;

Status PutText(QmViewHandle v, std::int32_t field, const std::string& text, int size) {
  return framework::ViewRecord(v).PutText(field, text);
}

// One set line (the current record of `lines`) into a new detail line.
Status AddLine(Instance& in, QmViewHandle lines, QmViewHandle details) {
  Status s = SvRecordInitEx(details, 0);
  std::int16_t entry_type = FieldInt16(in, kEntryType);
  const std::int16_t on = 1;
  if (!IsError(s)) s = SvPut(details, detail::kEntryType, &entry_type, sizeof entry_type, 1);
  if (!IsError(s))
    s = PutText(details, detail::kSrceCode, framework::ViewRecord(lines).Text(set_line::kSrceCode),
                4);
  if (!IsError(s)) s = SvPut(details, detail::kSwNoDefs, &on, sizeof on, 1);
  if (!IsError(s))
    s = PutText(details, detail::kTextDesc, framework::ViewRecord(lines).Text(set_line::kDfltDesc),
                60);
  if (!IsError(s))
    s = PutText(details, detail::kAcctId, framework::ViewRecord(lines).Text(set_line::kAcctDflt),
                45);
  if (!IsError(s) && TracksTax(in)) {
    const bool purchases = FieldInt16(in, kClassType) == 2;
    const std::int32_t classes = purchases ? set_line::kPuTxClass1 : set_line::kSaTxClass1;
    const std::int32_t included = purchases ? set_line::kPuTxIncl1 : set_line::kSaTxIncl1;
    for (int n = 0; n < kAuthorities && !IsError(s); ++n) {
      std::int16_t value = framework::ViewRecord(lines).I16(classes + n);
      s = SvPut(details, detail::kTaxClass1 + n, &value, sizeof value, 1);
      value = framework::ViewRecord(lines).I16(included + n);
      if (!IsError(s)) s = SvPut(details, detail::kSwTaxIncl1 + n, &value, sizeof value, 1);
    }
  }
  std::uint8_t amount[setup::distribution_sets::kAmountSize] = {};
  if (!IsError(s)) s = SvGet(lines, set_line::kDfAmount, amount, sizeof amount);
  host::core::Decimal value;
  if (!IsError(s) &&
      host::core::PackedRead(amount, sizeof amount, setup::distribution_sets::kAmountDecimals,
                             &value) == 0)
    s = SvPut(details, value.Sign() < 0 ? detail::kCreditAmt : detail::kDebitAmt, amount,
              sizeof amount, 1);
  if (!IsError(s))
    s = PutText(details, detail::kComments,
                framework::ViewRecord(lines).Text(set_line::kDfComments), 120);
  if (!IsError(s)) s = SvInsert(details);
  return s;
}

}  // namespace

Status ExpandDistribution(Instance& in) {
  const std::string code = FieldText(in, kDistCode);
  const QmViewHandle details = framework::ComposedPair(in, kDetails);
  if (in.InMode(kModeValuesAsGiven) || ChecksOff(in) || code.empty() || details.instance == 0)
    return 0;
  QmViewHandle set, lines;
  if (!framework::SlotView(in, kDistSets, &set) || !framework::SlotView(in, kDistLines, &lines))
    return vs::kGeneral;
  Status s = framework::ViewRecord(set).PutText(setup::distribution_sets::header::kDistCode, code);
  if (!IsError(s)) s = SvRead(set);
  if (IsError(s)) return s;
  const std::string filter = "DISTCODE = " + host::db::FilterQuote(code);
  s = SvOrder(lines, 0);
  if (!IsError(s)) s = SvBrowse(lines, filter.c_str(), 1);
  while (!IsError(s) && SvFetch(lines) == 0) s = AddLine(in, lines, details);
  const std::int16_t off = 0;
  SvPut(details, detail::kSwNoDefs, &off, sizeof off, 0);
  return s;
}

}  // namespace qm::batch::entry
