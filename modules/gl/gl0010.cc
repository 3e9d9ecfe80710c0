// GL0010: G/L journal lines (table GLJED), composed under their journal
// header (GL0006) with their optional fields (GL0402) under them. A new
// line takes its header's batch and entry and the next line number, and
// answers the functional currency in field 10. A foreign-currency line's
// functional amount (6) follows its source amount (9) at its rate (14,
// operation 17: "1" multiply, "2" divide), rounded to the amount's places,
// whenever the source amount is put or Process runs; a caller that keeps
// its own functional amount puts it again afterwards.
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/routines.h"
#include "modules/gl_layout.h"
#include "host/core/bytes.h"
#include "host/core/decimal.h"
#include "host/runtime/subview_calls.h"
#include "host/services/session.h"
#include "modules/module_view.h"

namespace host::modules::gl {
namespace {

using qm::framework::Instance;
using qm::framework::IsError;

constexpr ModuleField kFields[] = {
    {GL0010::BATCHNBR, "BATCHNBR", kText, 6},
    {GL0010::JOURNALID, "JOURNALID", kText, 5},
    {GL0010::TRANSNBR, "TRANSNBR", kInt32, 4},
    {4, "ACCTID", kText, 45},
    {5, "COMPANYID", kText, 6},
    {GL0010::TRANSAMT, "TRANSAMT", kDecimal, 10, 3},
    {7, "TRANSQTY", kDecimal, 10, 3},
    {GL0010::SCURNDEC, "SCURNDEC", kText, 1},
    {GL0010::SCURNAMT, "SCURNAMT", kDecimal, 10, 3},
    {GL0010::HCURNCODE, "HCURNCODE", kText, 3},
    {GL0010::RATETYPE, "RATETYPE", kText, 2},
    {GL0010::SCURNCODE, "SCURNCODE", kText, 3},
    {13, "RATEDATE", kDate, 5},
    {GL0010::CONVRATE, "CONVRATE", kDecimal, 8, 7},
    {15, "RATESPREAD", kDecimal, 8, 7},
    {16, "DATEMTCHCD", kText, 1},
    {GL0010::RATEOPER, "RATEOPER", kText, 1},
    {18, "TRANSDESC", kText, 60},
    {19, "TRANSREF", kText, 60},
    {20, "TRANSDATE", kDate, 5},
    {21, "SRCELDGR", kText, 2},
    {22, "SRCETYPE", kText, 2},
    {23, "COMMENT", kText, 120},
    {GL0010::PROCESSCMD, "PROCESSCMD", kInt16, 2},
};
constexpr std::int32_t kKey0[] = {GL0010::BATCHNBR, GL0010::JOURNALID, GL0010::TRANSNBR};
constexpr ModuleKey kKeys[] = {kKey0};
constexpr const char* kPartners[] = {"GL0006", "GL0402"};

// The header's batch and entry, the next line under them, the functional
// currency and a rate of 1.
Status NewLine(Instance& in) {
  const QmViewHandle header = ComposedPair(in, 0);
  if (header.instance != 0) {
    char key[11];
    Status s = SvGet(header, GL0006::BATCHID, key, 6);
    if (!IsError(s)) s = SvGet(header, GL0006::BTCHENTRY, key + 6, 5);
    if (IsError(s)) return s;
    qm::framework::VwPut(in, GL0010::BATCHNBR, key, 6, false);
    qm::framework::VwPut(in, GL0010::JOURNALID, key + 6, 5, false);
  }
  // The last line under the batch and entry (the record's first two
  // segments).
  std::vector<std::uint8_t> last(RecordImageOf(in));
  std::int32_t next = 1;
  if (CursorOf(in)->Last(0, 2, last.data()) == 0)
    next = core::LoadAt<std::int32_t>(last.data() + 11) + 1;
  qm::framework::VwPut(in, GL0010::TRANSNBR, &next, sizeof next, false);
  services::CompanyProfile profile;
  if (services::Session* session = qm::framework::SessionOf(in);
      session != nullptr && session->data().Profile(&profile) == 0)
    qm::framework::VwPut(in, GL0010::HCURNCODE, profile.home_currency.data(),
                         static_cast<std::int32_t>(profile.home_currency.size()), false);
  core::Decimal one = core::Decimal::FromInt(1);
  std::uint8_t rate[8];
  core::PackedWrite(one, 8, 7, rate);
  qm::framework::VwPut(in, GL0010::CONVRATE, rate, sizeof rate, false);
  return qm::framework::VwPut(in, GL0010::RATEOPER, "1", 1, false);
}

core::Decimal Amount(Instance& in, std::int32_t field, int size, int decimals) {
  core::Decimal d;
  core::PackedRead(in.FieldPtr(field), size, decimals, &d);
  return d;
}

// A foreign-currency line's functional amount from its source amount.
Status Convert(Instance& in) {
  if (qm::framework::FieldText(in, GL0010::SCURNCODE) ==
      qm::framework::FieldText(in, GL0010::HCURNCODE))
    return 0;
  const core::Decimal source = Amount(in, GL0010::SCURNAMT, 10, 3);
  const core::Decimal rate = Amount(in, GL0010::CONVRATE, 8, 7);
  core::Decimal home;
  const bool divide = qm::framework::FieldText(in, GL0010::RATEOPER) == "2";
  const Status s = divide ? source.Div(rate, 3, &home) : source.Mul(rate, &home);
  if (s != 0 || rate.IsZero()) return 0;
  core::Decimal rounded;
  home.Round(3, &rounded);
  std::uint8_t packed[10];
  if (core::PackedWrite(rounded, 10, 3, packed) != 0) return 0;
  return qm::framework::VwPut(in, GL0010::TRANSAMT, packed, sizeof packed, false);
}

Status SourceAmountChanged(Instance& in, std::int32_t field, const std::uint8_t*, std::int32_t) {
  return field == GL0010::SCURNAMT ? Convert(in) : 0;
}

const ModuleView kView({.roto_id = "GL0010", .table = "GLJED", .fields = kFields, .keys = kKeys,
                        .partners = kPartners},
                       Hooks{.record_init = NewLine,
                             .field_changed = SourceAmountChanged,
                             .process = Convert});

}  // namespace
}  // namespace host::modules::gl

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::gl::kView)
