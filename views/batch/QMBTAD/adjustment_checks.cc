// QM0013 document adjustments: the account check of a row and, for a
// job-related document, the checks of its contract, project, category and
// resource against the Project and Job Costing views (each read by its key
// order and closed after the check).
#include <string>

#include "views/shared/account_check.h"
#include "document_adjustment.h"
#include "framework/message_posting.h"
#include "framework/routines.h"
#include "framework/standalone_slots.h"
#include "host/core/text.h"
#include "modules/pm_layout.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"
#include "framework/slots.h"

namespace qm::batch::adjustment {

using namespace framework;
namespace pm = host::modules;

namespace {

// Message numbers for Refuse to post. A blank contract, a blank project and a PM view that will
// not open have no number here: the routines answer 0 for them and post nothing themselves.
constexpr std::int32_t kAccountBlank = 37342, kContractMissing = 37323,
                       kProjectMissing = 37325, kCategoryMissing = 37326,
                       kResourceMissing = 37327, kNoCustomer = 37334, kContractStatus = 37365,
                       kProjectStatus = 37366;
// The one status that lets a contract or project through. StatusName has no case for it, since a
// name is asked for only when the status differs.
constexpr std::int16_t kOpenStatus = 30;
constexpr setup::AccountCheckSlots kAccountSlots{kGlAccounts, kGlCurrencies, kGlLedgers,
                                                 kOwnAccounts};

// The length comes from the field's definition, 45 bytes for ACCTID and 16 for CONTRACT, so
// `value` must point to a whole field.
std::string Text(Instance& in, std::int32_t field, const std::uint8_t* value) {
  return host::core::TextGet(value, FieldOf(in.def(), field).size);
}

// Answers 0 so that a routine can return the refusal directly. Pass the slot while its view is
// still open, and -1 when nothing was opened or the caller has closed it already.
int Refuse(Instance& in, int slot, std::int32_t message, std::initializer_list<std::string> texts) {
  MessageArg args[3];
  int i = 0;
  // Texts past the third are dropped; with fewer, the remaining arguments stay default ones.
  for (const std::string& t : texts)
    if (i < 3) args[i++] = MessageArg::Text(t);
  ErrPost(in, message, args[0], args[1], args[2]);
  if (slot >= 0) standalone::SubviewClose(in, slot);
  return 0;
}

// The PM view of `slot` read by key order `key` with the fields put; false
// (nothing posted) when the view cannot be opened or the record is missing
// (*missing).
bool ReadPm(Instance& in, int slot, std::int32_t key,
            std::initializer_list<std::pair<std::int32_t, std::string>> keys, QmViewHandle* view,
            bool* missing) {
  *missing = false;
  // *missing stays false here, which is how the caller tells a view that did not open from a
  // record that is not there.
  if (!framework::SlotView(in, slot, view)) return false;
  // The first error skips the remaining puts and the read, so a failed order or put also ends as
  // *missing, not just a failed read.
  Status s = SvOrder(*view, key);
  for (const auto& [field, text] : keys)
    if (!IsError(s)) s = framework::ViewRecord(*view).PutText(field, text);
  if (!IsError(s)) s = SvRead(*view);
  if (IsError(s)) {
    *missing = true;
    return false;
  }
  return true;
}

// Any status not listed gets 37436. The numbers do not follow the statuses (60 gives 37435, 70
// gives 37434), so the message cannot be computed from the status.
std::string StatusName(Instance& in, std::int16_t status) {
  std::int32_t message = 37436;
  switch (status) {
    case 10: message = 37431; break;
    case 20: message = 37432; break;
    case 40: message = 37433; break;
    case 60: message = 37435; break;
    case 70: message = 37434; break;
    default: break;
  }
  char text[kMessageFormatSize];
  MessageFormat(in, message, {}, {}, {}, text, sizeof text);
  return host::core::TextGet(reinterpret_cast<const std::uint8_t*>(text), sizeof text);
}

// The project checks run for a job-related document with Project and Job
// Costing active, outside the modes that switch validation off.
bool ProjectChecks(Instance& in) {
  // The job flag is the document's SWJOB, taken over when the record is initialised; without a
  // composed document it is 0 and the project checks stay off. Unlike the account check, these are
  // not switched off by kModeValuesAsGiven or kModeSystemWriter.
  return framework::SessionBlockOf(in).app_pm != 0 && StateOf(in).job == 1 &&
         !in.InMode(kModeNoValidation) && !in.InMode(kModeNoChecks);
}

}  // namespace

int ValidAcctId(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (in.InMode(kModeValuesAsGiven) || in.InMode(kModeNoValidation) ||
      in.InMode(kModeNoChecks) || in.InMode(kModeSystemWriter))
    return 1;
  const std::string account = Text(in, field, value);
  const QmViewHandle header = StateOf(in).header;
  // Without the entry header's handles the entry currency is not known: the
  // account's currencies are then not checked.
  const std::string currency =
      header.instance != 0 ? framework::ViewRecord(header).Text(header::BT2GLCURSR) : "";
  // Blank is refused before the G/L lookup; no slot has been opened here, hence -1.
  if (account.empty()) return Refuse(in, -1, kAccountBlank, {"", ""});
  const auto& block = framework::SessionBlockOf(in);
  const std::string functional = host::core::TextGet(
      reinterpret_cast<const std::uint8_t*>(block.home_currency.data()), block.home_currency.size());
  setup::AccountCheckRequest request;
  request.account = account;
  request.currency = currency;
  // With home currency USD, an entry in CAD needs a multicurrency account and an entry in USD does
  // not. An unknown entry currency leaves this false.
  request.needs_multicurrency = !currency.empty() && currency != functional;
  setup::AccountFound found;
  if (setup::ValidGLAccount(in, kAccountSlots, request, &found) == 0) return 0;
  // The row keeps the account as G/L formats it: the Put stores the value
  // the validator was handed.
  if (!found.formatted.empty())
    host::core::TextPut(found.formatted, const_cast<std::uint8_t*>(value),
                        FieldOf(in.def(), field).size);
  return 1;
}

// Serves both CONTRACT and FMTCONTNO; whichever is put, its text is looked up as the contract key.
// It should run before the project, category and resource checks, which read the CONTRACT field or
// the style kept here.
int ValidContract(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (!ProjectChecks(in)) return 1;
  const std::string typed = Text(in, field, value);
  if (typed.empty()) return 0;
  QmViewHandle v;
  bool missing = false;
  if (!ReadPm(in, kContracts, 1, {{pm::PM0021::CONTRACT, typed}}, &v, &missing))
    return missing ? Refuse(in, kContracts, kContractMissing, {typed}) : 0;
  AdjustmentState& st = StateOf(in);
  const ViewRecord contract(v);
  // Kept for ValidResource, which accepts any resource when the style is 2.
  st.contract_style = contract.I16(pm::PM0021::CONTSTYLE);
  // Everything needed from the record is copied out before the slot is closed below; the refusals
  // after that pass -1 so as not to close it twice.
  const std::string customer = contract.Text(pm::PM0021::CUSTOMER);
  const std::int16_t status = contract.I16(pm::PM0021::STATUS);
  const std::string formatted = contract.Text(pm::PM0021::FMTCONTNO),
                    unformatted = contract.Text(pm::PM0021::CONTRACT);
  standalone::SubviewClose(in, kContracts);
  if (customer.empty()) return Refuse(in, -1, kNoCustomer, {typed});
  if (status != kOpenStatus)
    return Refuse(in, -1, kContractStatus, {FieldText(in, CONTRACT), StatusName(in, status)});
  // Both forms are written from the contract record, and only after every test has passed, so a
  // refused contract leaves the two fields as they were.
  SetFieldText(in, FMTCONTNO, formatted);
  SetFieldText(in, CONTRACT, unformatted);
  return 1;
}

int ValidProject(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (!ProjectChecks(in)) return 1;
  const std::string project = Text(in, field, value);
  if (project.empty()) return 0;
  const std::string contract = FieldText(in, CONTRACT);
  QmViewHandle v;
  bool missing = false;
  // The key is contract plus project, so a project that exists only under another contract is
  // missing here.
  if (!ReadPm(in, kProjects, 2, {{pm::PM0022::CONTRACT, contract}, {pm::PM0022::PROJECT, project}},
              &v, &missing))
    return missing ? Refuse(in, kProjects, kProjectMissing, {contract, project}) : 0;
  const ViewRecord row(v);
  // Kept for ValidResource, where 3 and 8 let a resource that is not found pass.
  StateOf(in).revenue_recognition = row.I16(pm::PM0022::REVREC);
  const std::int16_t status = row.I16(pm::PM0022::STATUS);
  standalone::SubviewClose(in, kProjects);
  if (status != kOpenStatus)
    return Refuse(in, -1, kProjectStatus, {contract, StatusName(in, status)});
  // The field still holds the former project, because the new value is stored only after this
  // routine accepts it.
  const std::string before = FieldText(in, PROJECT);
  // A category and resource belong to their project: going from P1 to P2 clears both, while
  // putting P1 again or filling a blank project keeps them.
  if (!before.empty() && before != project) {
    SetFieldText(in, CATEGORY, "");
    SetFieldText(in, RESOURCE, "");
  }
  return 1;
}

int ValidCategory(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (!ProjectChecks(in)) return 1;
  const std::string category = Text(in, field, value);
  // A category is optional, unlike contract and project. Blank returns before the comparison
  // below, so RESOURCE is not cleared.
  if (category.empty()) return 1;
  const std::string contract = FieldText(in, CONTRACT), project = FieldText(in, PROJECT);
  QmViewHandle v;
  bool missing = false;
  if (!ReadPm(in, kCategories, 2,
              {{pm::PM0039::CONTRACT, contract},
               {pm::PM0039::PROJECT, project},
               {pm::PM0039::CATEGORY, category}},
              &v, &missing))
    return missing ? Refuse(in, kCategories, kCategoryMissing, {contract, project, category}) : 0;
  // Finding the record is the whole check; no field of it is used.
  standalone::SubviewClose(in, kCategories);
  const std::string before = FieldText(in, CATEGORY);
  // Same rule as for a project, one level down: only a change from one category to another clears
  // the resource.
  if (!before.empty() && before != category) SetFieldText(in, RESOURCE, "");
  return 1;
}

int ValidResource(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (!ProjectChecks(in)) return 1;
  const std::string resource = Text(in, field, value);
  const AdjustmentState& st = StateOf(in);
  // The style is the one ValidContract last stored in this instance; after Open it is 0, so the
  // lookup is made.
  if (resource.empty() || st.contract_style == 2) return 1;
  const std::string project = FieldText(in, PROJECT), category = FieldText(in, CATEGORY);
  QmViewHandle v;
  bool missing = false;
  // Key order 3 takes contract, project, category and resource, here by plain field numbers. The
  // first three come from the row, so they must be in place before the resource is put.
  if (ReadPm(in, kResources, 3,
             {{4, FieldText(in, CONTRACT)}, {5, project}, {15, category}, {11, resource}}, &v,
             &missing)) {
    standalone::SubviewClose(in, kResources);
    return 1;
  }
  // The view did not open: refused without a message from here, and there is no slot to close.
  if (!missing) return 0;
  // Under these two methods a resource need not be on file. The slot is closed here because the
  // accepting path does not go through Refuse.
  if (st.revenue_recognition == 3 || st.revenue_recognition == 8) {
    standalone::SubviewClose(in, kResources);
    return 1;
  }
  return Refuse(in, kResources, kResourceMissing, {project, category, resource});
}

}  // namespace qm::batch::adjustment
