// QM0030 posting-journal applied document (table QMPJSD): the record layout, its field numbers
// and keys. Field numbers follow the stored fields, skipping the four audit
// fields; computed fields come after them.
#pragma once

#include <cstdint>

#include "framework/definition.h"
#include "framework/joined_records.h"

namespace qm::transactions::QMPJSD {

using host::core::FieldType;

inline constexpr const char* kRotoId = "QM0030";
inline constexpr const char* kTable = "QMPJSD";
inline constexpr const char* kSourceName = "qmpjsd";  // names the view in trace lines
inline constexpr std::uint16_t kLength = 127;
inline constexpr std::uint16_t kDescriptions = 5010;  // the view's name; field n at + n

// Fields 1 to 11, which the job-cost lines (QMPJJC/layout.h) begin with
// alike.
inline namespace as_in_job_cost {
inline constexpr std::int32_t POSTSEQ = 1;
inline constexpr std::int32_t POSTENTRY = 2;
inline constexpr std::int32_t POSTDETAIL = 3;
inline constexpr std::int32_t POSTSUBDET = 4;
inline constexpr std::int32_t BATCHID = 5;
inline constexpr std::int32_t ENTRYNO = 6;
inline constexpr std::int32_t DOCNUMBER = 7;
inline constexpr std::int32_t PAYNUMBER = 8;
inline constexpr std::int32_t DOCTYPE = 9;
inline constexpr std::int32_t APPLAMOUNT = 10;
inline constexpr std::int32_t DISCOUNT = 11;
}  // namespace as_in_job_cost
inline constexpr std::int32_t DATEDOC = 12;
inline constexpr std::int32_t CUSTID = 13;
inline constexpr std::int32_t ADJAMOUNT = 14;
inline constexpr std::int32_t SWJOB = 15;
inline constexpr std::int32_t kLastField = 15;

// The leading stored fields, which the job-cost lines begin with alike; the
// rest are this view's own.
inline namespace as_in_job_cost {
inline constexpr framework::FieldRecord kLeadingStored[] = {
    {"POSTSEQ", 0, 4, FieldType::kInt32, 0},
    {"POSTENTRY", 4, 4, FieldType::kInt32, 0},
    {"POSTDETAIL", 8, 4, FieldType::kInt32, 0},
    {"POSTSUBDET", 12, 4, FieldType::kInt32, 0},
    {"AUDTDATE", 16, 5, FieldType::kDate, 0},
    {"AUDTTIME", 21, 5, FieldType::kTime, 0},
    {"AUDTUSER", 26, 8, FieldType::kText, 0},
    {"AUDTORG", 34, 6, FieldType::kText, 0},
    {"BATCHID", 40, 6, FieldType::kText, 0},
    {"ENTRYNO", 46, 6, FieldType::kText, 0},
    {"DOCNUMBER", 52, 22, FieldType::kText, 0},
    {"PAYNUMBER", 74, 2, FieldType::kInt16, 0},
    {"DOCTYPE", 76, 2, FieldType::kInt16, 0},
    {"APPLAMOUNT", 78, 10, FieldType::kDecimal, 3},
    {"DISCOUNT", 88, 10, FieldType::kDecimal, 3},
};
}  // namespace as_in_job_cost
inline constexpr framework::FieldRecord kOwnStored[] = {
    {"DATEDOC", 98, 5, FieldType::kDate, 0},
    {"CUSTID", 103, 12, FieldType::kText, 0},
    {"ADJAMOUNT", 115, 10, FieldType::kDecimal, 3},
    {"SWJOB", 125, 2, FieldType::kBool, 0},
};
inline constexpr auto kStored = framework::JoinedRecords(kLeadingStored, kOwnStored);

inline constexpr std::int32_t kKey0[] = {POSTSEQ, POSTENTRY, POSTDETAIL, POSTSUBDET};
// Key names follow the field descriptions; duplicates-allowed keys carry 3.
inline constexpr framework::KeyEntry kKeys[] = {
    {5026, 0, kKey0},
};

}  // namespace qm::transactions::QMPJSD
