// QM0015 job-cost detail (table QMBTPJDT): a detail line (QM0011) split
// into job lines, each naming a contract, project, category and resource or
// a charge code, with quantities, costs and billing. The record's field
// numbers and what job_detail.cc adds to the shared checks.
#pragma once

#include "job_cost.h"

namespace qm::batch::job::line {

inline constexpr std::int32_t kLastStored = 46, kFirstComputed = 47, kLastField = 59;
inline constexpr std::int32_t kBillAmtHm = 29, kExtCostHm = 30, kTotCostHm = 31;

inline constexpr JobFields kJobFields{
    .batch_id = 1, .entry_no = 2, .detail_no = 3, .sub_det_no = 4,
    .appl_amount = 5, .discount = 6, .contract = 7, .project = 8, .category = 9,
    .resource = 10, .charge_code = 11, .type = 14, .quantity = 15, .item_no = 16,
    .unit_of_meas = 17, .unit_cost = 18, .ext_cost = 19, .tot_cost = 20, .tr_acct_id = 22,
    .wp_acct_id = 23, .bill_type = 24, .bill_rate = 25, .bill_amt = 26, .fmt_cont_no = 27,
    .doc_line = 28, .ct_uniq = 47, .cont_style = 48, .id_acct_set = 49, .inv_type = 51,
    .sw_p_not_tm = 52, .sw_billable = 53, .proj_type = 54, .rev_rec = 55, .cost_desc = 56,
    .proj_style = 58, .sw_lock_grid = 59};

extern const framework::ViewDefinition kDefinition;
extern const framework::LibraryConstants kConstants;

// CHARGECODE: blank passes; else the line's quantity, unit cost and rate
// are zeroed, its accounts blanked and the code checked.
int ValidChargeCode(Instance& in, std::int32_t field, const std::uint8_t* value);
// TRACCTID, WPACCTID: pass with a charge code; blank 37342; else the G/L
// account check in the entry's currency.
int ValidJobAccount(Instance& in, std::int32_t field, const std::uint8_t* value);

}  // namespace qm::batch::job::line
