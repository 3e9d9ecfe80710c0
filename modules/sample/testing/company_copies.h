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

// Both are templated makers (host::testing::Templated): on a server run a
// TestCompany of one is a copy of a template database of the server.
extern const host::testing::TestCompany::Maker SampleCompanyCopy;

extern const host::testing::TestCompany::Maker ActivatedCompanyCopy;

// An activated company of `setup`'s profile (company ID, name, currency).
host::testing::TestCompany::Maker ActivatedCompanyCopyOf(const host::signon::CompanySetup& setup);

// The sample company as the README's walk-through leaves it, made at
// `path` by the qm program at `qm`: qm company create --sample, then
// modules/sample/setup.qms run on it dated 2 March 2026 (banks TDBANK and
// USBANK). 0, or the program's output in *error. A maker to be templated
// by the fixture that starts from it.
host::Status MakeSetUpSample(const std::string& qm, const std::string& path, std::string* error);

// MakeSetUpSample by the qm program at `qm`, templated for the calling test
// program under the series `name` (host::testing::ProgramTemplated; the
// program and modules/sample are its inputs).
host::testing::TestCompany::Maker SetUpSampleCopy(const std::string& qm, std::string name);
