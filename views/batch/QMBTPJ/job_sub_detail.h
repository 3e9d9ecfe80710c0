// QM0016 job-cost sub-details (table QMBTPJSD): one applied document of a
// detail line (a QM0012 row) split into job lines that carry the applied
// amount and discount. The record and its field numbers.
#pragma once

#include "job_cost.h"

namespace qm::batch::job::sub {

inline constexpr std::int32_t kLastStored = 31, kFirstComputed = 40, kLastField = 53;
inline constexpr std::int32_t kDocNumber = 4, kPayNumber = 5, kUnitCost = 20,
                              kExtCost = 21, kBillRate = 27, kBillAmt = 28;

// CHARGECODE (13) has no check in this view: the field table leaves it out
// of the shared checks (0).
inline constexpr JobFields kJobFields{
    .batch_id = 1, .entry_no = 2, .detail_no = 3, .sub_det_no = 6,
    .appl_amount = 7, .discount = 8, .contract = 9, .project = 10, .category = 11,
    .resource = 12, .charge_code = 13, .type = 16, .quantity = 17, .item_no = 18,
    .unit_of_meas = 19, .unit_cost = 20, .ext_cost = 21, .tot_cost = 22, .tr_acct_id = 24,
    .wp_acct_id = 25, .bill_type = 26, .bill_rate = 27, .bill_amt = 28, .fmt_cont_no = 29,
    .doc_line = 30, .ct_uniq = 40, .cont_style = 41, .id_acct_set = 42, .inv_type = 44,
    .sw_p_not_tm = 45, .sw_billable = 46, .proj_type = 47, .rev_rec = 48, .cost_desc = 49,
    .proj_style = 51, .sw_lock_grid = 52};

extern const framework::ViewDefinition kDefinition;
extern const framework::LibraryConstants kConstants;

}  // namespace qm::batch::job::sub
