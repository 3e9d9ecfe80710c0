#include "default_tax_group.h"

#include "QMOPTIO/layout.h"
#include "framework/session_lines.h"
#include "framework/routines.h"
#include "framework/standalone_slots.h"
#include "modules/tx_layout.h"
#include "setup_view.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"
#include "framework/slots.h"

namespace qm::setup {
namespace {

using framework::IsError;

void Trace(framework::Instance& in, std::string_view what) {
  framework::SessionTrace(in, "QMSRCE - FetchDefaultTaxInfo - " + std::string(what));
}

// Authorities 1 to 5 of the group for one class type.
bool ReadGroup(QmViewHandle v, const std::string& group, std::int16_t class_type,
               std::array<std::string, kTaxAuthorities>* out) {
  if (IsError(framework::ViewRecord(v).PutText(host::modules::TX0003::GROUPID, group)) ||
      IsError(framework::ViewRecord(v).PutI16(host::modules::TX0003::TTYPE, class_type)) ||
      IsError(SvRead(v)))
    return false;
  for (int n = 0; n < kTaxAuthorities; ++n)
    (*out)[n] = framework::ViewRecord(v).Text(host::modules::TX0003::AUTHORITY1 + n);
  return true;
}

}  // namespace

DefaultTaxAuthorities FetchDefaultTaxInfo(framework::Instance& in, int options_slot,
                                          int groups_slot) {
  QmViewHandle options;
  if (!framework::SlotView(in, options_slot, &options)) {
    Trace(in, "QM Options open error.");
    return {};
  }
  // The default tax group of the options record "QM01".
  auto s = framework::ViewRecord(options).PutText(QMOPTIO::OPTIONID, "QM01");
  if (!IsError(s)) s = SvRead(options);
  const bool read = !IsError(s);
  const std::string group =
      read ? framework::ViewRecord(options).Text(QMOPTIO::DFTAXGROUP) : std::string();
  framework::standalone::SubviewClose(in, options_slot);
  // A company whose options are not set up yet has no default tax group:
  // that is no error.
  if (s == host::status::kRecordNotFound) {
    Trace(in, "no QM options yet, so no default tax group.");
    return {};
  }
  if (!read) {
    Trace(in, "QM Options read error.");
    return {};
  }
  if (group.empty()) return {};
  QmViewHandle groups;
  DefaultTaxAuthorities found;
  if (!framework::SlotView(in, groups_slot, &groups) ||
      !ReadGroup(groups, group, 2, &found.purchases) ||
      !ReadGroup(groups, group, 1, &found.sales)) {
    Trace(in, "Tax Group read error.");
    return {};
  }
  return found;
}

}  // namespace qm::setup
