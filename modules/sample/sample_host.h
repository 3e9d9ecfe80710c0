// The [host:NAME] sections of the sample file: the company data the host's
// services keep, written through the company data's own writes (which check
// every value by the rules of company_data.h).
//
// Sections, their columns (optional ones in brackets; a blank optional value
// is its default) and what each row is:
//
//   profile       id name currency [multicurrency ratetype periods lockaction security]
//                 the company profile; exactly one row. multicurrency and
//                 security 0/1 (default 0); periods 12 or 13 (default 12);
//                 lockaction 0..2 (default 0).
//   applications  code version         an active application ("GL" "67A")
//   currencies    code description decimals
//   ratetypes     code description
//   ratetables    home ratetype source operation matching
//                 operation 1 multiply / 2 divide; matching 1 exact /
//                 2 next later rate / 3 last earlier rate
//   rates         home ratetype source date rate [spread]
//   users         id name
//   rights        user resource [granted]   granted 1 (default) or 0
//   fiscal        year period start end [locked]
//                 one row a period, periods of a year in order from 1; locked
//                 lists the applications (comma-separated) the period is
//                 closed for. A year is written once its last row is read.
//
// Column names are compared without regard to case; texts are UTF-8 and
// stored as Windows-1252; dates are YYYY-MM-DD or YYYYMMDD; rates are
// decimal numbers. Rows are written in file order and the first fault stops
// the writing with one error "PATH:LINE: reason": an unknown section or
// column, a missing column or value, a value of the wrong form, or a row the
// company data refuses (with its status). What was written before stays
// written; the caller decides what a failed load leaves (sample_company.h).
#pragma once

#include <string>

#include "host/signon/company_setup.h"
#include "sample_file.h"

namespace host::db {
class StoredCompanyData;
}
namespace host::services {
class InMemoryCompanyData;
}

// The company setup of the file's [host:profile] row (ID, name, home
// currency and its decimals when [host:currencies] lists it). False with
// *error when the file has no profile row or it cannot be read.
bool SampleCompanySetup(const SampleFile& file, host::signon::CompanySetup* out,
                        std::string* error);

// Writes every host section of the file, in file order. True when all were
// written; false with *error at the first fault.
bool ApplyHostSections(const SampleFile& file, host::services::InMemoryCompanyData& data,
                       std::string* error);
bool ApplyHostSections(const SampleFile& file, host::db::StoredCompanyData& data,
                       std::string* error);
