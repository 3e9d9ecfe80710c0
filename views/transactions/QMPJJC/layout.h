// QM0032 posting-journal job-cost line (table QMPJJC): the record layout, its field numbers
// and keys. Field numbers follow the stored fields, skipping the four audit
// fields; computed fields come after them.
#pragma once

#include <cstdint>

#include "framework/definition.h"
#include "framework/joined_records.h"
#include "QMPJSD/layout.h"

namespace qm::transactions::QMPJJC {

using host::core::FieldType;

// Describes the job-cost line record that journal_sub_detail.cc builds its view from when
// QM_JOB_COST is set. The first 11 field numbers and 98 bytes come from QMPJSD; the numbers from
// 12 and the columns in kOwnStored are added here, and kStored joins both parts into one table. A
// change to the shared part shifts this record too, though the offsets, numbers and length written
// here do not follow by themselves.
inline constexpr const char* kRotoId = "QM0032";
inline constexpr const char* kTable = "QMPJJC";
inline constexpr const char* kSourceName = "qmpjjc";  // names the view in trace lines
// SWTAXINCL5 at 740 plus its 2 bytes gives 742.
inline constexpr std::uint16_t kLength = 742;
// Field 48 is described by 5030 + 48 = 5078, and the key name follows at 5079, so a further field
// needs the key name moved.
inline constexpr std::uint16_t kDescriptions = 5030;  // the view's name; field n at + n

// Fields 1 to 11 and the leading stored fields are the posting-journal applied
// document's (QMPJSD/layout.h), number for number and offset for offset.
using namespace QMPJSD::as_in_job_cost;

// Only the shared namespace is brought in, so 12 means CONTRACT here but DATEDOC in QMPJSD.
inline constexpr std::int32_t CONTRACT = 12;
inline constexpr std::int32_t PROJECT = 13;
inline constexpr std::int32_t CATEGORY = 14;
inline constexpr std::int32_t RESOURCE = 15;
inline constexpr std::int32_t CHARGECODE = 16;
inline constexpr std::int32_t TYPE = 17;
inline constexpr std::int32_t QUANTITY = 18;
inline constexpr std::int32_t ITEMNO = 19;
inline constexpr std::int32_t UNITOFMEAS = 20;
inline constexpr std::int32_t UNITCOST = 21;
inline constexpr std::int32_t EXTCOST = 22;
inline constexpr std::int32_t TOTCOST = 23;
inline constexpr std::int32_t COMMENTS = 24;
inline constexpr std::int32_t TRACCTID = 25;
inline constexpr std::int32_t WPACCTID = 26;
// RecordDefaults in journal_sub_detail.cc presets this to 2 in a new record; the applied-document
// build has no such field.
inline constexpr std::int32_t BILLTYPE = 27;
inline constexpr std::int32_t BILLRATE = 28;
inline constexpr std::int32_t BILLAMT = 29;
inline constexpr std::int32_t FMTCONTNO = 30;
// The HM fields run BILLAMT, EXTCOST, TOTCOST, while their namesakes without HM are 29, 22 and 23,
// so no fixed step pairs them.
inline constexpr std::int32_t BILLAMTHM = 31;
inline constexpr std::int32_t EXTCOSTHM = 32;
inline constexpr std::int32_t TOTCOSTHM = 33;
// The header uses these names too, with other numbers (TAXAUTH1 is 74 there), so qualify them
// where both layouts are in use.
inline constexpr std::int32_t TAXAUTH1 = 34;
inline constexpr std::int32_t TAXAUTH2 = 35;
inline constexpr std::int32_t TAXAUTH3 = 36;
inline constexpr std::int32_t TAXAUTH4 = 37;
inline constexpr std::int32_t TAXAUTH5 = 38;
inline constexpr std::int32_t TAXCLASS1 = 39;
inline constexpr std::int32_t TAXCLASS2 = 40;
inline constexpr std::int32_t TAXCLASS3 = 41;
inline constexpr std::int32_t TAXCLASS4 = 42;
inline constexpr std::int32_t TAXCLASS5 = 43;
inline constexpr std::int32_t SWTAXINCL1 = 44;
inline constexpr std::int32_t SWTAXINCL2 = 45;
inline constexpr std::int32_t SWTAXINCL3 = 46;
inline constexpr std::int32_t SWTAXINCL4 = 47;
inline constexpr std::int32_t SWTAXINCL5 = 48;
inline constexpr std::int32_t kLastField = 48;

// Offsets count from the start of the whole record, not of this part: CONTRACT is at 98, where
// DISCOUNT (88 + 10) ends.
inline constexpr framework::FieldRecord kOwnStored[] = {
    {"CONTRACT", 98, 16, FieldType::kText, 0},
    {"PROJECT", 114, 16, FieldType::kText, 0},
    {"CATEGORY", 130, 16, FieldType::kText, 0},
    {"RESOURCE", 146, 24, FieldType::kText, 0},
    {"CHARGECODE", 170, 16, FieldType::kText, 0},
    {"TYPE", 186, 2, FieldType::kInt16, 0},
    {"QUANTITY", 188, 10, FieldType::kDecimal, 3},
    {"ITEMNO", 198, 16, FieldType::kText, 0},
    {"UNITOFMEAS", 214, 10, FieldType::kText, 0},
    {"UNITCOST", 224, 10, FieldType::kDecimal, 3},
    {"EXTCOST", 234, 10, FieldType::kDecimal, 3},
    {"TOTCOST", 244, 10, FieldType::kDecimal, 3},
    {"COMMENTS", 254, 250, FieldType::kText, 0},
    {"TRACCTID", 504, 45, FieldType::kText, 0},
    {"WPACCTID", 549, 45, FieldType::kText, 0},
    {"BILLTYPE", 594, 2, FieldType::kInt16, 0},
    {"BILLRATE", 596, 10, FieldType::kDecimal, 3},
    {"BILLAMT", 606, 10, FieldType::kDecimal, 3},
    {"FMTCONTNO", 616, 16, FieldType::kText, 0},
    {"BILLAMTHM", 632, 10, FieldType::kDecimal, 3},
    {"EXTCOSTHM", 642, 10, FieldType::kDecimal, 3},
    {"TOTCOSTHM", 652, 10, FieldType::kDecimal, 3},
    {"TAXAUTH1", 662, 12, FieldType::kText, 0},
    {"TAXAUTH2", 674, 12, FieldType::kText, 0},
    {"TAXAUTH3", 686, 12, FieldType::kText, 0},
    {"TAXAUTH4", 698, 12, FieldType::kText, 0},
    {"TAXAUTH5", 710, 12, FieldType::kText, 0},
    {"TAXCLASS1", 722, 2, FieldType::kInt16, 0},
    {"TAXCLASS2", 724, 2, FieldType::kInt16, 0},
    {"TAXCLASS3", 726, 2, FieldType::kInt16, 0},
    {"TAXCLASS4", 728, 2, FieldType::kInt16, 0},
    {"TAXCLASS5", 730, 2, FieldType::kInt16, 0},
    {"SWTAXINCL1", 732, 2, FieldType::kInt16, 0},
    {"SWTAXINCL2", 734, 2, FieldType::kInt16, 0},
    {"SWTAXINCL3", 736, 2, FieldType::kInt16, 0},
    {"SWTAXINCL4", 738, 2, FieldType::kInt16, 0},
    {"SWTAXINCL5", 740, 2, FieldType::kInt16, 0},
};
// The leading part must come first to keep the columns in offset order. With its 15 columns, 4 of
// them audit, CONTRACT becomes kStored[15].
inline constexpr auto kStored = framework::JoinedRecords(kLeadingStored, kOwnStored);

// RecordDefaults takes the first three parts from the parent journal line; POSTSUBDET tells apart
// the rows below that line.
inline constexpr std::int32_t kKey0[] = {POSTSEQ, POSTENTRY, POSTDETAIL, POSTSUBDET};
// Key names follow the field descriptions; duplicates-allowed keys carry 3.
inline constexpr framework::KeyEntry kKeys[] = {
    {5079, 0, kKey0},
};

}  // namespace qm::transactions::QMPJJC
