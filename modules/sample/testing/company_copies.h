// The companies test fixtures start from, each made once per build and then
// copied (host/testing/company_template.h): makers for host::testing::
// TestCompany.
//
// SampleCompanyCopy: the sample company as MakeSampleCompany makes it
// (qm company create PATH --sample). ActivatedCompanyCopy: a company as
// NewActivatedCompany makes it (qm company create PATH), the cash book,
// EFT and statement matching activated and no row of the sample; the
// company a test starts from when it puts its own rows in. Their templates
// are made again whenever the build's libraries, the sample loader or the
// sample file change.
#pragma once

#include <string>

#include "host/core/status.h"
#include "host/signon/company_setup.h"
#include "host/testing/company.h"

host::Status SampleCompanyCopy(const std::string& path, std::string* error);

host::Status ActivatedCompanyCopy(const std::string& path, std::string* error);

// An activated company of `setup`'s profile (company ID, name, currency).
host::testing::TestCompany::Maker ActivatedCompanyCopyOf(const host::signon::CompanySetup& setup);
