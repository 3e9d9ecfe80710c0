// QM0015 job-cost detail (table QMBTPJDT) and QM0016 job-cost sub-detail
// (table QMBTPJSD): what the two views share.
//
// Both split an amount across Project and Job Costing: QM0015 a detail line
// (QM0011), QM0016 one applied document of a line (QM0012). They number
// their fields differently, so each view's numbers are gathered from its
// layout.h into one table (JobFields) and the checks of job_cost_checks.cc
// work on either through that table: the contract, project, category,
// resource and charge-code checks against the PM views, and the validators
// that run them.
//
// The checks run only with Project and Job Costing active and a
// job-related parent line (SWJOB 1); elsewhere every value is accepted.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "QMBTPJ/layout.h"
#include "views/batch/shared/batch_view.h"
#include "framework/definition.h"
#include "framework/instance.h"

namespace qm::batch::job {

using framework::Instance;
using framework::Status;

// The field numbers of one view.
struct JobFields {
  std::int32_t batch_id, entry_no, detail_no, sub_det_no;
  std::int32_t appl_amount, discount, contract, project, category, resource, charge_code;
  std::int32_t type, quantity, item_no, unit_of_meas, unit_cost, ext_cost, tot_cost;
  std::int32_t tr_acct_id, wp_acct_id, bill_type, bill_rate, bill_amt, fmt_cont_no, doc_line;
  std::int32_t ct_uniq, cont_style, id_acct_set, inv_type, sw_p_not_tm, sw_billable, proj_type,
      rev_rec, cost_desc, proj_style, sw_lock_grid;
};

// A view's JobFields taken from its layout.h (QMBTPJ/layout.h): both views
// name the shared fields alike, so one list serves either namespace.
#define QM_JOB_FIELDS(L)                                                                          \
  ::qm::batch::job::JobFields {                                                                   \
    .batch_id = L::BATCHID, .entry_no = L::ENTRYNO, .detail_no = L::DETAILNO,                     \
    .sub_det_no = L::SUBDETNO, .appl_amount = L::APPLAMOUNT, .discount = L::DISCOUNT,             \
    .contract = L::CONTRACT, .project = L::PROJECT, .category = L::CATEGORY,                      \
    .resource = L::RESOURCE, .charge_code = L::CHARGECODE, .type = L::TYPE,                       \
    .quantity = L::QUANTITY, .item_no = L::ITEMNO, .unit_of_meas = L::UNITOFMEAS,                 \
    .unit_cost = L::UNITCOST, .ext_cost = L::EXTCOST, .tot_cost = L::TOTCOST,                     \
    .tr_acct_id = L::TRACCTID, .wp_acct_id = L::WPACCTID, .bill_type = L::BILLTYPE,               \
    .bill_rate = L::BILLRATE, .bill_amt = L::BILLAMT, .fmt_cont_no = L::FMTCONTNO,                \
    .doc_line = L::DOCLINE, .ct_uniq = L::CTUNIQ, .cont_style = L::CONTSTYLE,                     \
    .id_acct_set = L::IDACCTSET, .inv_type = L::INVTYPE, .sw_p_not_tm = L::SWPNOTTM,              \
    .sw_billable = L::SWBILLABLE, .proj_type = L::PROJTYPE, .rev_rec = L::REVREC,                 \
    .cost_desc = L::COSTDESC, .proj_style = L::PROJSTYLE, .sw_lock_grid = L::SWLOCKGRID           \
  }

// The computed fields both views start their computed block with (QM0016
// adds APPLYTYPE after them), and the billing-type list.
inline constexpr framework::FieldRecord kJobComputed[] = {
    {"CTUNIQ", 0, 10, host::core::FieldType::kDecimal, 0},
    {"CONTSTYLE", 10, 2, host::core::FieldType::kInt16, 0},
    {"IDACCTSET", 12, 35, host::core::FieldType::kText, 0},
    {"COSTTYPE", 47, 2, host::core::FieldType::kInt16, 0},
    {"INVTYPE", 49, 2, host::core::FieldType::kInt16, 0},
    {"SWPNOTTM", 51, 2, host::core::FieldType::kBool, 0},
    {"SWBILLABLE", 53, 2, host::core::FieldType::kBool, 0},
    {"PROJTYPE", 55, 2, host::core::FieldType::kInt16, 0},
    {"REVREC", 57, 2, host::core::FieldType::kInt16, 0},
    {"COSTDESC", 59, 15, host::core::FieldType::kText, 0},
    {"UNAPPLIED", 74, 10, host::core::FieldType::kDecimal, 3},
    {"PROJSTYLE", 84, 2, host::core::FieldType::kInt16, 0},
    {"SWLOCKGRID", 86, 2, host::core::FieldType::kBool, 0},
};
inline constexpr std::int16_t kBillTypes[] = {1, 2, 3};
inline constexpr std::uint16_t kBillTypeStrings[] = {12650, 12651, 12652};
inline constexpr framework::Presentation kBillTypeList{'L', 3, 0, nullptr, kBillTypes,
                                                      kBillTypeStrings};

// Subview slots both views share by number: the parent first, then the
// views their checks read (opened when first needed, closed after use).
enum Slot : int {
  kParent = 0, kOwnAccounts = 1, kHeaderSlot = 2, kAccountSets = 3, kContracts = 4,
  kProjects = 5, kCategories = 6, kResources = 7, kChargeCodes = 8, kGlAccounts = 9,
  kGlCurrencies = 10, kGlLedgers = 11, kBanks = 12,
};

// Instance modes the checks read.
inline constexpr std::int16_t kEntryAp = 1, kEntryAr = 2;
inline constexpr std::int16_t kOpenStatus = 30;

// The state of one instance: taken from the parent line at each record
// initialisation and kept by the last checks.
struct JobState {
  const JobFields* fields = nullptr;
  bool sub_detail = false;  // QM0016 (rules that differ name it)
  std::int16_t entry_type = 0, sw_allocate = 0, sw_job = 0, decimals = 2;
  std::string payer, contract_customer;
  // The bank's job-cost clearing account (QM0015, when the bank's
  // SWCLRACCPJ is 1).
  std::string job_cost_clearing;
  QmViewHandle header{};
  std::array<std::string, 2> project_accounts;
  std::array<std::string, 3> category_accounts;
  bool no_categories = false;
  bool project_billable = false;
};
JobState& StateOf(Instance& in);

// The checks run for this record: Project and Job Costing active and the
// parent job-related, outside instance modes 3 and 6.
bool ChecksApply(Instance& in);
// An allocated A/R application (entry type 2, SWALLOCATE 1).
bool AllocatedReceipt(const JobState& st);

// The checks (0 passed, else the refusal's status after its message). The
// value is the one being put (a field's text, trailing blanks dropped).
Status ContractCheck(Instance& in, const std::string& contract);
Status ProjectCheck(Instance& in, const std::string& project);
Status CategoryCheck(Instance& in, const std::string& category);
Status ResourceCheck(Instance& in, const std::string& resource);
Status ChargeCodeCheck(Instance& in, const std::string& code);

// The validators of both views (1 valid, 0 refused with the status pending).
int AcceptAll(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidContract(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidProject(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidCategory(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidResource(Instance& in, std::int32_t field, const std::uint8_t* value);

// The computed-fields step of a loaded or new line: the contract and
// project checks again (no messages kept), the cost type's name.
void CostTypeName(Instance& in, std::int16_t type);

// The record's text of a value being put.
std::string ValueText(Instance& in, std::int32_t field, const std::uint8_t* value);

// The roll-up of one own decimal field into a parent field: insert adds the
// new value, delete subtracts the old one, update does both; `opposite`
// (0: none) is moved by the opposite change.
Status RollDecimal(QmViewHandle parent, std::int32_t parent_field, std::int32_t opposite,
                   std::int32_t operation, const std::uint8_t* old_value,
                   const std::uint8_t* new_value);

}  // namespace qm::batch::job
