/*
 * Turns functions that build a company at a path into templated makers. The two constants and
 * ActivatedCompanyCopyOf share one input list and call the linked loader, while SetUpSampleCopy
 * goes through MakeSetUpSample, which runs the qm program in a shell. Separate series names tell
 * the kinds of company apart.
 */
#include "company_copies.h"

#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "host/testing/company_template.h"
#include "host/testing/shell.h"
#include "modules/sample/sample_company.h"

namespace {

// What the companies are made of besides the build's libraries: the loader
// (linked into each test program) and the sample file, beside the programs
// and in the source tree.
std::vector<std::string> Inputs() {
  return {QM_SAMPLE_ARCHIVE, QM_SAMPLE_BUILD_DIR, QM_SAMPLE_SOURCE_FILE};
}

}  // namespace

const host::testing::TestCompany::Maker SampleCompanyCopy =
    host::testing::Templated("sample", MakeSampleCompany, Inputs());

const host::testing::TestCompany::Maker ActivatedCompanyCopy = ActivatedCompanyCopyOf({});

host::testing::TestCompany::Maker ActivatedCompanyCopyOf(const host::signon::CompanySetup& setup) {
  // ID, currency and decimals are spelled out in the series name: ABC, CAD and 2 give
  // activated-ABC-CAD2-, followed by the company name's hash cut to 0 to 99999.
  const std::string name = "activated-" + setup.id + "-" + setup.currency +
                           std::to_string(setup.currency_decimals) + "-" +
                           std::to_string(std::hash<std::string>()(setup.name) % 100000);
  // The lambda holds its own copy of setup, since the maker can outlive the caller's reference.
  return host::testing::Templated(
      name,
      [setup](const std::string& path, std::string* error) {
        return NewActivatedCompany(path, setup, error);
      },
      Inputs());
}

host::Status MakeSetUpSample(const std::string& qm, const std::string& path, std::string* error) {
  using host::testing::Shell;
  using host::testing::ShellQuote;
  auto run = Shell(ShellQuote(qm) + " company create " + ShellQuote(path) + " --sample");
  if (run.exit == 0)
    run = Shell(ShellQuote(qm) + " run " + ShellQuote(QM_SAMPLE_SETUP_SCRIPT) + " --company " +
                ShellQuote(path) + " --date 2026-03-02");
  // Here run is the last command started: a failed create skips the script, and its output becomes
  // the error.
  if (run.exit == 0) return 0;
  *error = run.output;
  return host::status::kHostFailure;
}

host::testing::TestCompany::Maker SetUpSampleCopy(const std::string& qm, std::string name) {
  return host::testing::ProgramTemplated(
      std::move(name),
      [qm](const std::string& path, std::string* error) { return MakeSetUpSample(qm, path, error); },
      {qm, std::filesystem::path(QM_SAMPLE_SETUP_SCRIPT).parent_path().string()});
}
