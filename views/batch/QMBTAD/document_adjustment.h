// QM0013 document adjustments (table QMBTAD): what the parts of the view
// share.
//
// The adjustment of an applied document (a QM0012 row) split into rows of
// its own, each with an amount, a distribution code, the G/L account that
// takes it and, for a job-related document, its contract, project, category
// and resource. document_adjustment_definition.cc holds the record;
// document_adjustment.cc the view's operations, the amount rule and the
// roll-up; adjustment_checks.cc the account and project checks.
#pragma once

#include <cstdint>
#include <string>

#include "QMBTAD/layout.h"
#include "views/batch/shared/batch_view.h"
#include "framework/definition.h"
#include "framework/instance.h"
#include "framework/view_record.h"
#include "host/core/decimal.h"

namespace qm::batch::adjustment {

using framework::Instance;
using framework::Status;

// The view names its own fields as its layout does.
using namespace QMBTAD;
inline constexpr std::int32_t kFirstComputed = QMBTAD::QMBTHDRVH;

enum Slot : int {
  kSubDetail = 0, kJobCost = 1, kOwnAccounts = 2, kHeaderSlot = 3, kApDocuments = 4,
  kArDocuments = 5, kAccountSets = 6, kContracts = 7, kProjects = 8, kCategories = 9,
  kResources = 10, kChargeCodes = 11, kGlAccounts = 12, kGlCurrencies = 13, kGlLedgers = 14,
};

struct AdjustmentState {
  QmViewHandle header{};       // from Process
  std::int16_t job = 0;        // the document's SWJOB
  std::int16_t doc_type = 0;   // the document's DOCTYPE
  host::core::Decimal remaining{0, 3};
  bool inserting = false;      // an Insert is running: the amount check is off
  std::int16_t contract_style = 0, revenue_recognition = 0;
  framework::RecordRead document;  // the composed document's fields, read at each init
};
AdjustmentState& StateOf(Instance& in);

// The entry's type from the header handles (0 without them).
std::int16_t EntryType(Instance& in);

extern const framework::ViewDefinition kDefinition;
extern const framework::LibraryConstants kConstants;

// The validation routines (1 valid, 0 refused).
int AcceptAll(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidDistAmount(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidAcctId(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidContract(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidProject(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidCategory(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidResource(Instance& in, std::int32_t field, const std::uint8_t* value);

}  // namespace qm::batch::adjustment
