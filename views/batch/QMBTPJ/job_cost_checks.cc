// QM0015 and QM0016 job-cost lines: the checks of a line's contract,
// project, category, resource and charge code against the Project and Job
// Costing views, and the validators that run them. Each check reads its PM
// view in the slot of that view and closes it again: a line is checked now
// and then, and a PM view held open would keep its session's state for
// nothing.
#include <cstring>
#include <string>

#include "framework/message_posting.h"
#include "framework/routines.h"
#include "framework/standalone_slots.h"
#include "host/core/bytes.h"
#include "host/core/text.h"
#include "job_cost.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"
#include "framework/slots.h"
#include "modules/pm_layout.h"

namespace qm::batch::job {

using namespace framework;
using host::core::Decimal;

// Checks a job-cost line level by level: contract, project, category, resource, with the charge
// code beside them. Each check builds its lookup key from the levels already stored on the record,
// so a higher level must be accepted before a lower one can be found. The checks also hand results
// down through JobState and the computed fields: the contract leaves its customer, the project its
// billable and lock switches. The validators decide whether a check runs, clear the lower levels
// when a higher one changes, and merge a refusal into the pending status. RollDecimal stands apart
// and carries amount changes to the parent.
JobState& StateOf(Instance& in) { return ViewStateOf<JobState>(in); }

// Entry type 2 only: an allocated line of entry type 1 answers false here, although StatusPasses
// treats both alike.
bool AllocatedReceipt(const JobState& st) { return st.entry_type == kEntryAr && st.sw_allocate == 1; }

bool ChecksApply(Instance& in) {
  return framework::SessionBlockOf(in).app_pm != 0 && StateOf(in).sw_job == 1 &&
         !in.InMode(kModeNoValidation) && !in.InMode(kModeNoChecks);
}

// The length comes from the field's definition, so value must point to a buffer of the field's
// full width.
std::string ValueText(Instance& in, std::int32_t field, const std::uint8_t* value) {
  return host::core::TextGet(value, FieldOf(in.def(), field).size);
}

namespace {

// The PM views' fields the checks put and read.
namespace contract = ::host::modules::PM0021;
namespace project = ::host::modules::PM0022;
namespace category = ::host::modules::PM0039;
namespace resource = ::host::modules::PM0121;
namespace charge = ::host::modules::PM0023;
// The BILLTYPE value compared for projects and categories alike; other values count as not
// billable.
inline constexpr std::int16_t kBillable = 2;

constexpr std::int32_t kContractMissing = 37323, kProjectMissing = 37325,
                       kCategoryMissing = 37326, kResourceMissing = 37327,
                       kChargeMissing = 37328, kChargeInactive = 37329, kNoCustomer = 37334,
                       kNotBillable = 37335, kOtherCustomer = 37337, kContractStatus = 37365,
                       kProjectStatus = 37366, kContractBlank = 37368, kProjectBlank = 37369,
                       kCategoryBlank = 37370, kResourceBlank = 37371;
// kMissingView goes back to the caller without a message of its own. kRefused replaces kRowMissing
// once the message is posted, while other read errors keep their own status.
constexpr Status kMissingView = 100, kRefused = 1000;

// Opens the PM view of `slot`, sets its key order and puts `keys` (field,
// text, size); answers the Read's status (kRowMissing when not there).
struct KeyValue {
  std::int32_t field;
  std::string text;
  int size;
};
// The steps stop at the first error, so a failed key put never leads to a read with half a key.
// After kMissingView the caller has nothing to close; after any other answer, a failed read
// included, the view is still open and the caller must end with Done or Refused. A status that is
// not an error counts as found and becomes 0.
Status ReadPm(Instance& in, int slot, std::int32_t key, std::initializer_list<KeyValue> keys,
              QmViewHandle* view) {
  if (!framework::SlotView(in, slot, view)) return kMissingView;
  Status s = SvOrder(*view, key);
  for (const KeyValue& k : keys)
    if (!IsError(s)) s = framework::ViewRecord(*view).PutText(k.field, k.text);
  if (!IsError(s)) s = SvRead(*view);
  return IsError(s) ? ReadStatus(s) : 0;
}

void Done(Instance& in, int slot) { standalone::SubviewClose(in, slot); }

// Posts the message, closes the view and hands the status back, so a check can refuse in one
// return statement. Pass slot -1 when the view is already closed or none was opened.
Status Refused(Instance& in, int slot, Status status, std::int32_t message,
               std::initializer_list<std::string> texts) {
  // Messages take at most three texts; a fourth would be dropped, and unused places stay default
  // arguments.
  MessageArg args[3];
  int i = 0;
  for (const std::string& t : texts)
    if (i < 3) args[i++] = MessageArg::Text(t);
  ErrPost(in, message, args[0], args[1], args[2]);
  if (slot >= 0) Done(in, slot);
  return status;
}

// The name of a contract's or project's status.
std::string StatusName(Instance& in, std::int16_t status) {
  // Statuses without a case get this message: 30 and 50 both end at 37436, while 40 gives 37433.
  // The numbers do not follow the status order, as 60 gives 37435 and 70 gives 37434.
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

// Statuses 50, 60 and 70 still take the lines of an allocated receipt or
// payment (a line with an entry type and the allocate switch).
bool StatusPasses(const JobState& st, std::int16_t status) {
  // An open contract or project takes every line. Status 60 passes with entry type 1 or 2 and the
  // allocate switch set, but not with entry type 0; statuses such as 10, 20 and 40 are refused
  // even for an allocated line.
  if (status == kOpenStatus) return true;
  return (status == 50 || status == 60 || status == 70) && st.entry_type != 0 &&
         st.sw_allocate != 0;
}

// Field number 0 means the view has no such field, and nothing is done. The zero carries the
// field's own number of decimals.
void Zero(Instance& in, std::int32_t field) {
  if (field != 0) SetAmount(in, field, Decimal(0, FieldOf(in.def(), field).decimals));
}

}  // namespace

void CostTypeName(Instance& in, std::int16_t type) {
  const JobFields& f = *StateOf(in).fields;
  // Types 1 to 5 map to messages 37437 to 37441, so type 3 gives 37439; anything else, such as 0
  // or 6, gives 37442.
  const std::int32_t message = type >= 1 && type <= 5 ? 37436 + type : 37442;
  const int size = FieldOf(in.def(), f.cost_desc).size;
  char text[kMessageFormatSize];
  MessageFormat(in, message, {}, {}, {}, text, sizeof text);
  // Copies exactly the field's width (15 bytes for COSTDESC) straight into the record, with no
  // terminator added, so a longer name is cut.
  std::memcpy(in.FieldPtr(f.cost_desc), text, size);
}

// Finds the contract and copies its texts, style, unique number and account set to the line before
// judging it. The fields are therefore already replaced when the customer or the status is refused
// afterwards.
Status ContractCheck(Instance& in, const std::string& typed) {
  JobState& st = StateOf(in);
  const JobFields& f = *st.fields;
  QmViewHandle v;
  const Status r = ReadPm(in, kContracts, 1, {{contract::CONTRACT, typed, 16}}, &v);
  if (r == kMissingView) return r;
  if (r != 0) return Refused(in, kContracts, r == kRowMissing ? kRefused : r, kContractMissing, {typed});
  const std::string unformatted = framework::ViewRecord(v).Text(contract::CONTRACT);
  SetFieldText(in, f.contract, unformatted);
  SetFieldText(in, f.fmt_cont_no, framework::ViewRecord(v).Text(contract::FMTCONTNO));
  SetFieldInt16(in, f.cont_style, framework::ViewRecord(v).I16(contract::CONTSTYLE));
  SetAmount(in, f.ct_uniq, framework::ViewRecord(v).Dec(contract::CTUNIQ));
  SetFieldText(in, f.id_acct_set, framework::ViewRecord(v).Text(contract::IDACCTSET));
  // Kept for later: ChargeCodeCheck refuses some lines when this customer is blank.
  st.contract_customer = framework::ViewRecord(v).Text(contract::CUSTOMER);
  // Status and customer switch must be read before the view is closed; the tests below work on
  // these copies.
  const std::int16_t status = framework::ViewRecord(v).I16(contract::STATUS);
  const bool multi = framework::ViewRecord(v).I16(contract::MULTICUST) != 0;
  Done(in, kContracts);
  // In this mode the contract's fields are filled in, but neither customer nor status is judged.
  if (in.InMode(kModeValuesAsGiven)) return 0;
  // A contract with several customers is not compared here; ProjectCheck compares the project's
  // own customer for every allocated receipt.
  if (AllocatedReceipt(st) && !multi && st.contract_customer != st.payer)
    return Refused(in, -1, kRefused, kOtherCustomer, {st.contract_customer, unformatted});
  if (!StatusPasses(st, status))
    return Refused(in, -1, kRefused, kContractStatus, {unformatted, StatusName(in, status)});
  return 0;
}

// Finds the project under the contract stored on the line and derives the switches the category,
// resource and charge-code steps rely on. It must run after ContractCheck has stored the contract
// in the form the key needs.
Status ProjectCheck(Instance& in, const std::string& value) {
  JobState& st = StateOf(in);
  const JobFields& f = *st.fields;
  // Resets the switches before the read, so a project that is not found does not leave those of
  // the previous one behind.
  SetFieldInt16(in, f.inv_type, 1);
  SetFieldInt16(in, f.sw_billable, 1);
  SetFieldInt16(in, f.sw_p_not_tm, 0);
  st.no_categories = false;
  SetFieldInt16(in, f.sw_lock_grid, 0);
  QmViewHandle v;
  const Status r = ReadPm(in, kProjects, 2,
                          {{project::CONTRACT, FieldText(in, f.contract), 16},
                           {project::PROJECT, value, 16}},
                          &v);
  if (r == kMissingView) return r;
  if (r != 0) return Refused(in, kProjects, r == kRowMissing ? kRefused : r, kProjectMissing, {value});
  st.project_accounts = {framework::ViewRecord(v).Text(project::PROJACCT1),
                         framework::ViewRecord(v).Text(project::PROJACCT2)};
  SetFieldInt16(in, f.proj_style, framework::ViewRecord(v).I16(project::PROJSTYLE));
  // Here only the accounts and project style are taken over. The switches keep the reset values
  // above, and category and resource are left alone.
  if (in.InMode(kModeValuesAsGiven)) {
    Done(in, kProjects);
    return 0;
  }
  // Type and REVREC together decide whether categories are kept: type 2 with REVREC 5 has none,
  // type 2 with 4 has them, and type 3 has none below 4. Type 1 always has them.
  const std::int16_t type = framework::ViewRecord(v).I16(project::PROJTYPE);
  const std::int16_t rev_rec = framework::ViewRecord(v).I16(project::REVREC);
  const std::int16_t status = framework::ViewRecord(v).I16(project::STATUS);
  const bool billable = framework::ViewRecord(v).I16(project::BILLTYPE) == kBillable;
  const std::string customer = framework::ViewRecord(v).Text(project::CUSTOMER);
  SetFieldInt16(in, f.proj_type, type);
  SetFieldInt16(in, f.rev_rec, rev_rec);
  SetFieldInt16(in, f.inv_type, framework::ViewRecord(v).I16(project::INVTYPE));
  Done(in, kProjects);
  st.project_billable = billable;
  // Fixed-price projects recognised by completion or cost and cost-plus
  // projects by completion keep no categories.
  st.no_categories = (type == 2 && (rev_rec < 4 || rev_rec == 5 || rev_rec == 6)) ||
                     (type == 3 && rev_rec < 4);
  // Such a project's lines name no category or resource: the job grid
  // locks both columns (SWLOCKGRID).
  SetFieldInt16(in, f.sw_lock_grid, st.no_categories ? 1 : 0);
  const bool allocated = AllocatedReceipt(st);
  // An allocated receipt must belong to the payer, and a project of a type other than 1 must be
  // billable. These tests come before the status test, so a wrong customer is reported first.
  if (allocated) {
    if (customer != st.payer) return Refused(in, -1, kRefused, kOtherCustomer, {customer, value});
    if (type != 1 && !billable) return Refused(in, -1, kRefused, kNotBillable, {value});
    if (st.no_categories && !billable) return kRefused;
  }
  if (!StatusPasses(st, status))
    return Refused(in, -1, kRefused, kProjectStatus, {value, StatusName(in, status)});
  // Skipped for an allocated receipt, which keeps the reset values: SWPNOTTM 0 and SWBILLABLE 1.
  if (!allocated) {
    // A billable type 2 project with REVREC 1 gets SWPNOTTM 1 and SWBILLABLE 0; with REVREC 5 both
    // are 1. A billable type 1 project gets 0 and 1.
    const bool not_tm = type == 3 || (type == 2 && rev_rec != 4);
    SetFieldInt16(in, f.sw_p_not_tm, not_tm ? 1 : 0);
    if (!billable || (type == 2 && rev_rec == 1) || type == 3) SetFieldInt16(in, f.sw_billable, 0);
  }
  // Removes values left from an earlier project, since these columns are now locked.
  if (st.no_categories) {
    SetFieldText(in, f.category, "");
    SetFieldText(in, f.resource, "");
  }
  // The test for field number 0 guards a view that has no charge code.
  if (FieldInt16(in, f.sw_p_not_tm) == 1 && f.charge_code != 0) SetFieldText(in, f.charge_code, "");
  return 0;
}

// Takes cost type, billing type and accounts from the category. Run it after ProjectCheck, whose
// SWBILLABLE can override the category's billing type.
Status CategoryCheck(Instance& in, const std::string& value) {
  JobState& st = StateOf(in);
  const JobFields& f = *st.fields;
  // A blank passes here; whether a line may go without a category is decided in ValidCategory.
  if (in.InMode(kModeNoChecks) || value.empty()) return 0;
  QmViewHandle v;
  const std::string contract_text = FieldText(in, f.contract);
  const std::string project_text = FieldText(in, f.project);
  const Status r = ReadPm(in, kCategories, 2,
                          {{category::CONTRACT, contract_text, 16},
                           {category::PROJECT, project_text, 16},
                           {category::CATEGORY, value, 16}},
                          &v);
  if (r == kMissingView) return r;
  if (r != 0)
    return Refused(in, kCategories, r == kRowMissing ? kRefused : r, kCategoryMissing,
                   {contract_text, project_text, value});
  const std::int16_t cost_type = framework::ViewRecord(v).I16(category::COSTTYPE);
  SetFieldInt16(in, f.type, cost_type);
  CostTypeName(in, cost_type);
  if (!in.InMode(kModeValuesAsGiven)) {
    std::int16_t bill_type = framework::ViewRecord(v).I16(category::BILLTYPE);
    // A line that is not billable gets billing type 1 whatever the category says. A category with
    // type 2 then ends as 1, and the rate and amount below are cleared.
    if (FieldInt16(in, f.sw_billable) == 0) bill_type = 1;
    SetFieldInt16(in, f.bill_type, bill_type);
    if (bill_type != kBillable) {
      Zero(in, f.bill_rate);
      Zero(in, f.bill_amt);
    }
    st.category_accounts = {framework::ViewRecord(v).Text(category::COSTACCT),
                            framework::ViewRecord(v).Text(category::COSTACCT2),
                            framework::ViewRecord(v).Text(category::BILLACCT)};
  }
  Done(in, kCategories);
  return 0;
}

// Looks the resource up under the line's contract, project and category, and fills in its cost and
// rate.
Status ResourceCheck(Instance& in, const std::string& value) {
  const JobState& st = StateOf(in);
  const JobFields& f = *st.fields;
  const std::int16_t rev_rec = FieldInt16(in, f.rev_rec);
  // With contract style 2, or REVREC 3 or 8, the resource is accepted without a lookup, so no cost
  // or rate is filled in either.
  if (in.InMode(kModeNoChecks) || FieldInt16(in, f.cont_style) == 2 || rev_rec == 3 ||
      rev_rec == 8 || value.empty())
    return 0;
  QmViewHandle v;
  const std::string project_text = FieldText(in, f.project);
  const std::string category_text = FieldText(in, f.category);
  const Status r = ReadPm(in, kResources, 3,
                          {{resource::CONTRACT, FieldText(in, f.contract), 16},
                           {resource::PROJECT, project_text, 16},
                           {resource::CATEGORY, category_text, 16},
                           {resource::RESOURCE, value, 24}},
                          &v);
  if (r == kMissingView) return r;
  if (r != 0)
    return Refused(in, kResources, r == kRowMissing ? kRefused : r, kResourceMissing,
                   {project_text, category_text, value});
  // Zero counts as not entered: a unit cost of 0 takes the resource's, while 12.50 stays. An
  // allocated receipt gets no defaults.
  if (!in.InMode(kModeValuesAsGiven) && !AllocatedReceipt(st)) {
    if (Amount(in, f.unit_cost).IsZero())
      SetAmount(in, f.unit_cost, framework::ViewRecord(v).Dec(resource::UNITCOST));
    if (Amount(in, f.bill_rate).IsZero())
      SetAmount(in, f.bill_rate, framework::ViewRecord(v).Dec(resource::BILLRATE));
  }
  Done(in, kResources);
  return 0;
}

// Takes item, unit and a default billing amount from an active charge code. It relies on the
// contract customer and SWBILLABLE left by the contract and project checks.
Status ChargeCodeCheck(Instance& in, const std::string& code) {
  const JobState& st = StateOf(in);
  const JobFields& f = *st.fields;
  QmViewHandle v;
  const Status r = ReadPm(in, kChargeCodes, 0, {{charge::CHARGECODE, code, 16}}, &v);
  if (r == kMissingView) return r;
  if (r != 0) return Refused(in, kChargeCodes, r == kRowMissing ? kRefused : r, kChargeMissing, {code});
  if (framework::ViewRecord(v).I16(charge::STATUS) != 0)
    return Refused(in, kChargeCodes, kRefused, kChargeInactive, {code});
  SetFieldText(in, f.item_no, framework::ViewRecord(v).Text(charge::ITEMNO));
  SetFieldText(in, f.unit_of_meas, framework::ViewRecord(v).Text(charge::UNITOFMEAS));
  // Read now because the view is closed before the amount is used.
  const Decimal amount = framework::ViewRecord(v).Dec(charge::AMOUNT);
  Done(in, kChargeCodes);
  // Only lines that are neither entry type 1 nor allocated need a contract customer.
  if (st.entry_type != kEntryAp && st.sw_allocate == 0 && st.contract_customer.empty())
    return Refused(in, -1, kRefused, kNoCustomer, {FieldText(in, f.contract)});
  // An amount already on the line is kept. The default follows the sign of the parent line: a
  // charge of 20 becomes -20 under a parent amount of -50, and stays 20 when there is no parent.
  if (FieldInt16(in, f.sw_billable) == 1 && Amount(in, f.bill_amt).IsZero()) {
    const QmViewHandle line = framework::ComposedPair(in, kParent);
    const bool negative =
        line.instance != 0 && framework::ViewRecord(line).Dec(detail::MISCAMOUNT).Sign() < 0;
    SetAmount(in, f.bill_amt, negative ? amount.Negate() : amount);
  }
  return 0;
}

// ---- Validators ----

namespace {

// Turns a check's status, where 0 is good, into a validator's answer, where 1 is good. The status
// is merged into the pending one rather than replacing it.
int Verdict(Instance& in, Status s) {
  if (s == 0) return 1;
  framework::PendingOf(in) = Merge(framework::PendingOf(in), s);
  return 0;
}

std::string EntryNumber(Instance& in) { return FieldText(in, StateOf(in).fields->entry_no); }

}  // namespace

int AcceptAll(Instance&, std::int32_t, const std::uint8_t*) { return 1; }

int ValidContract(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (!ChecksApply(in) || in.InMode(kModeSystemWriter)) return 1;
  const JobFields& f = *StateOf(in).fields;
  const std::string typed = ValueText(in, field, value);
  if (typed.empty()) return Verdict(in, Refused(in, -1, kRefused, kContractBlank, {EntryNumber(in)}));
  // Must be taken before the check, which overwrites the contract field.
  const std::string before = FieldText(in, f.contract);
  const Status s = ContractCheck(in, typed);
  // Compares the stored contract with the one the check has just put, not with the typed text. The
  // lower levels are cleared only after a successful check and only if a contract was there
  // before.
  if (s == 0 && !before.empty() && before != FieldText(in, f.contract)) {
    SetFieldText(in, f.project, "");
    SetFieldText(in, f.category, "");
    SetFieldText(in, f.resource, "");
  }
  // The check put the contract's own texts; the put stores the typed one
  // into the field it names, so the unformatted contract stays.
  return Verdict(in, s);
}

int ValidProject(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (!ChecksApply(in) || in.InMode(kModeSystemWriter)) return 1;
  const JobFields& f = *StateOf(in).fields;
  const std::string text = ValueText(in, field, value);
  if (text.empty()) return Verdict(in, Refused(in, -1, kRefused, kProjectBlank, {EntryNumber(in)}));
  // In this mode the contract is checked again from its formatted number, so that the stored
  // contract is in place for the project's key.
  if (in.InMode(kModeValuesAsGiven)) {
    const Status c = ContractCheck(in, FieldText(in, f.fmt_cont_no));
    if (c != 0) return Verdict(in, c);
  }
  const std::string before = FieldText(in, f.project);
  const Status s = ProjectCheck(in, text);
  // A new project makes the old category and resource meaningless, as both are looked up under it.
  // Putting the same project again keeps them.
  if (s == 0 && before != text) {
    SetFieldText(in, f.category, "");
    SetFieldText(in, f.resource, "");
  }
  return Verdict(in, s);
}

int ValidCategory(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (!ChecksApply(in) || in.InMode(kModeSystemWriter)) return 1;
  const JobState& st = StateOf(in);
  const JobFields& f = *st.fields;
  const std::string text = ValueText(in, field, value);
  // A blank is accepted if the project keeps no categories, or on a QM0016 line of entry type 2.
  if (text.empty()) {
    if (st.no_categories || (st.sub_detail && st.entry_type == kEntryAr)) return 1;
    return Verdict(in, Refused(in, -1, kRefused, kCategoryBlank, {EntryNumber(in)}));
  }
  const std::string before = FieldText(in, f.category);
  const Status s = CategoryCheck(in, text);
  // Resources are looked up under a category, so a changed category drops the resource.
  if (s == 0 && before != text) SetFieldText(in, f.resource, "");
  return Verdict(in, s);
}

int ValidResource(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (!ChecksApply(in) || in.InMode(kModeSystemWriter)) return 1;
  const JobState& st = StateOf(in);
  const JobFields& f = *st.fields;
  const std::string text = ValueText(in, field, value);
  if (!text.empty()) return Verdict(in, ResourceCheck(in, text));
  // A resource must be named only when all three hold: the grid is not locked, INVTYPE is 1 and
  // the contract style is 1.
  const bool named_needed = FieldInt16(in, f.sw_lock_grid) == 0 && FieldInt16(in, f.inv_type) == 1 &&
                            FieldInt16(in, f.cont_style) == 1;
  // In QM0016 a blank is refused only if a resource is needed and the entry type is not 2.
  if (st.sub_detail) {
    if (st.entry_type == kEntryAr || !named_needed) return 1;
    return Verdict(in, Refused(in, -1, kRefused, kResourceBlank, {EntryNumber(in)}));
  }
  if (named_needed) ErrPost(in, kResourceBlank, MessageArg::Text(EntryNumber(in)));
  return FieldInt16(in, f.cont_style) == 2 || FieldInt16(in, f.proj_style) == 2
             ? 1
             : Verdict(in, kRefused);
}

// Works by difference, so the parent total is never summed again. Updating a line from 100 to 120
// gives a change of 20: a parent total of 500 becomes 520 and an opposite field of 80 becomes 60.
// Deleting the line of 100 gives -100.
Status RollDecimal(QmViewHandle parent, std::int32_t parent_field, std::int32_t opposite,
                   std::int32_t operation, const std::uint8_t* old_value,
                   const std::uint8_t* new_value) {
  // Both values are read as 10-byte packed decimals with 3 decimals, so only fields of that shape
  // may be rolled up.
  auto amount = [](const std::uint8_t* p) {
    Decimal d(0, 3);
    host::core::PackedRead(p, 10, 3, &d);
    return d;
  };
  Decimal change(0, 3);
  // An insert never reads old_value and a delete never reads new_value.
  if (operation != QM_OP_DELETE) change = amount(new_value);
  if (operation != QM_OP_INSERT) change.Sub(amount(old_value), &change);
  // Without a change the parent is not touched at all, so no put is made there.
  if (change.IsZero()) return 0;
  Decimal total = framework::ViewRecord(parent).Dec(parent_field);
  total.Add(change, &total);
  Status s = framework::ViewRecord(parent).PutDec(parent_field, total, false);
  // The opposite field moves only after the first put went through. If its own put fails, the
  // first one stays made and the caller gets the error.
  if (!IsError(s) && opposite != 0) {
    Decimal other = framework::ViewRecord(parent).Dec(opposite);
    other.Sub(change, &other);
    s = framework::ViewRecord(parent).PutDec(opposite, other, false);
  }
  return s;
}

}  // namespace qm::batch::job
