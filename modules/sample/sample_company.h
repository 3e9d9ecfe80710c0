// qm company create --sample: a company filled from the sample file
// (sample_file.h), built beside its path and put in place only when whole.
//
// NewSampleCompany checks the file before anything is made: its shape, the
// [host:...] sections (written once to company data in memory) and that a
// view library serves every view section's roto ID. It then builds the
// company in a private directory beside PATH (PATH.sample-XXXXXX/): a new
// company with the file's profile (company_setup.h) but no register entry
// of the cash book, signed on as ADMIN; the host sections written to its
// company data; the tables of the module stand-ins' views in `tables`
// (from the build's list, view_tables.h, else through each view's Create);
// the applications of `activate` activated through their activation
// libraries (tables, register entries, options records, EFT formats); the
// tables of the activated applications' views in `tables` that no
// activation made (work tables, the old distribution codes); then each view
// section's rows, in file order, through
// the view as a screen would send them: RecordInit, a Put with verification
// for each value that is not blank (a blank value leaves the field as
// RecordInit made it), Insert. A progress meter of the session shows the
// tables and rows done.
//
// The first refusal stops the load: *error names the file and line
// ("PATH:LINE: reason") followed by the messages the view posted, one a
// line. The private directory is then removed and PATH stays as it was, so
// a company is never left half-filled. When everything is loaded, every
// connection is closed (which folds the write-ahead log into the file), the
// file is synced and linked to PATH; link() never replaces, so a file that
// appeared at PATH meanwhile is left alone and the build is refused. A
// process killed during the load leaves its private directory behind, never
// a file at PATH.
//
// Answers 0; kInvalidValue for a sample file that is wrong (nothing made);
// kHostFailure when something is at PATH or the company cannot be built.
#pragma once

#include <string>
#include <vector>

#include "host/core/status.h"
#include "host/meter/meter.h"
#include "host/signon/company_setup.h"
#include "sample_file.h"

struct SampleLoadOptions {
  // Roto IDs whose tables are created: those of the module stand-ins before
  // the activations, those of the activated applications' views that no
  // activation made after them; the views of a cash book application not
  // activated get none.
  std::vector<std::string> tables;
  // The applications activated, in this order, on the company's session
  // inside the load's one transaction (qm::activation::kApplications).
  std::vector<std::string> activate = {"QM", "ZQ", "YP"};
  host::meter::MeterFactory meters;      // null: console meters on stderr
};

host::Status NewSampleCompany(const std::string& path, const SampleFile& file,
                              const SampleLoadOptions& options, std::string* error);

// A company as `qm company create PATH` makes it, in this process: `setup`'s
// profile and ADMIN, then QM, YP and ZQ activated through their activation
// libraries (the cash book's tables, register entries and options records,
// the EFT tables and formats) in one transaction, without progress meters
// and without any row of the sample file. Built beside the path and put in
// place only when whole; answers as NewSampleCompany.
host::Status NewActivatedCompany(const std::string& path,
                                 const host::signon::CompanySetup& setup = {},
                                 std::string* error = nullptr);

// The sample company at `path` as `qm company create PATH --sample` makes
// it, without progress meters: the sample file FindSampleFile finds, and
// the tables of every library the process's registry lists. Answers as
// NewSampleCompany, and kInvalidValue when the file cannot be found or read.
host::Status MakeSampleCompany(const std::string& path, std::string* error);

// The roto IDs of the view libraries the runtime's registry lists, each once
// (a layered library and its partner share one table set), but for the
// views whose tables only an upgrade makes (UpgradeOnlyView).
std::vector<std::string> RegisteredRotoIds();

// Where the sample file is when the command line names none: sample/sample.tsv
// beside the program's bin/ directory (the build copies it there), else
// modules/sample/sample.tsv of the source tree the program was built
// from. False with *error naming both places when neither file exists.
bool FindSampleFile(std::string* out, std::string* error);
