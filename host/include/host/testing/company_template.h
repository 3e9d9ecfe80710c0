// A company that many test processes make alike, made once and copied.
//
// CTest runs each test of a program in a process of its own, so a fixture
// that makes the sample company or an activated one makes it again for
// every test. Templated(NAME, MAKE, INPUTS) is a TestCompany::Maker that
// puts a copy of what MAKE makes instead: the first process that needs it
// makes the company once, as a template file, and every process copies it.
//
// - The templates are in the directory test-companies/ of the build that
//   compiled this library; when it cannot be made, or when the environment
//   says QM_TEST_COMPANY_TEMPLATES=off, MAKE runs each time.
// - STAMP digests what the company is made of: the size and modification
//   time of every file in the build's lib/ directory (view libraries, host
//   libraries, registries, the list of view tables) and of INPUTS (a file,
//   or a directory: each file in it) and today's date. A rebuilt library or
//   a changed input makes a new template; the old ones are removed then.
// - The view libraries the process's registry serves (the registry files it
//   read and those a test added) give each registry a series of templates
//   of its own.
// - The template is made under an exclusive lock of NAME.lock, so the
//   processes of a parallel run make it once between them, and is moved to
//   its name by rename once whole: no process copies a half-made file, and
//   a process killed while making it leaves only a part file, removed by
//   the next one.
// - The company's process log file beside it (host/db/process_log_file.h;
//   a posting the maker ran left its entries there) is kept with the
//   template and copied with it; the lock table file is not.
// - At the URI of an empty database on a server (CompanyNameFor on a server
//   run) the company is a copy of a template database the server keeps of
//   the template (made once for the server's life, CREATE DATABASE ...
//   TEMPLATE for each copy), not its tables copied across one by one. The
//   makers are ServerMakers, so a TestCompany of one is made so too.
// - When MAKE fails, its answer and *error are the maker's answer; nothing
//   is kept.
#pragma once

#include <string>
#include <vector>

#include "host/testing/company.h"

namespace host::testing {

TestCompany::Maker Templated(std::string name, TestCompany::Maker make,
                             std::vector<std::string> inputs = {});

// Templated for a MAKE that is the test program's own code (a fixture's
// steps, the scripts it writes): the program's file is one more input and
// its name is added to NAME, so that a relinked program makes its
// templates again and two programs sharing the fixture keep a template
// each instead of replacing each other's. A program whose file cannot be
// found runs MAKE each time.
TestCompany::Maker ProgramTemplated(std::string name, TestCompany::Maker make,
                                    std::vector<std::string> inputs = {});

// ProgramTemplated for a company that `derive` makes of the one `base` (a
// Templated maker) puts at a path or URI, changing it there: on SQLite the
// template file of base's copy derived; on a server run a template
// database of the server made once from base's copy (itself copied from
// base's template database) derived there, so that the server never
// copies the company's rows again for a derived company. INPUTS should
// hold base's inputs.
TestCompany::Maker ProgramDerived(std::string name, TestCompany::Maker base,
                                  TestCompany::Maker derive,
                                  std::vector<std::string> inputs = {});

// Templated for the company `qm company create PATH` makes (`sample`: with
// --sample) by the qm program at `qm`: the fresh company that view scripts
// run on through the qm program. The program and the sample company's file
// of the build are its inputs.
TestCompany::Maker QmCreated(const std::string& qm, bool sample = false);

// Puts the company that `copy` (a Templated maker) makes in place of the
// one at `path` (a TestCompany's, made before the suite could say which
// company it starts from), its process log with it: 0, or why not in
// *error.
Status CopyOver(const TestCompany::Maker& copy, const std::string& path, std::string* error);

}  // namespace host::testing
