#include "sample_company.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "host/db/company.h"
#include "host/db/database.h"
#include "host/runtime/registry.h"
#include "host/services/in_memory_company_data.h"
#include "host/services/session.h"
#include "host/signon/company_setup.h"
#include "host/signon/messages_dir.h"
#include "host/signon/sign_on.h"
#include "sample_host.h"
#include "sample_views.h"
#include "view_tables.h"

namespace {

namespace fs = std::filesystem;

// Shows the tables and rows done on one meter of the session.
class Progress {
 public:
  Progress(const host::signon::SignOn& on, std::size_t total)
      : meter_(on.session().NewMeter()), total_(std::max<std::size_t>(total, 1)) {
    if (meter_ && !meter_->Open("Loading the sample company", 0, 0)) meter_.reset();
  }
  ~Progress() {
    if (meter_) meter_->Close();
  }
  void Tick(const std::string& roto_id) {
    if (!meter_) return;
    ++done_;
    meter_->SetPosition(static_cast<int>(done_ * 100 / total_));
    meter_->SetText(roto_id);
    meter_->Refresh();
  }

 private:
  std::unique_ptr<host::meter::Meter> meter_;
  std::size_t total_;
  std::size_t done_ = 0;
};

// Everything of the company at `temp`: host data, tables, view rows. The
// sign-on and its views are gone when this returns.
bool Fill(const std::string& temp, const SampleFile& file, const SampleLoadOptions& options,
          std::string* error) {
  auto trace = std::make_shared<host::services::MemoryTraceSink>();
  host::signon::SignOnOptions so;
  so.company = temp;
  so.trace = trace;
  so.meters = options.meters;
  // The file only counts once it is moved into place, after a sync of its
  // own; each commit before that need not wait for the disk.
  so.durable = false;
  std::unique_ptr<host::signon::SignOn> on;
  if (host::signon::SignOn::Open(so, &on, error) != 0) return false;
  if (!ApplyHostSections(file, on->data(), error)) return false;
  Progress progress(*on, options.tables.size() + file.RowCount());
  const SampleTick tick = [&](const std::string& roto_id) { progress.Tick(roto_id); };
  host::client::Client client(on->session(), on->link(), trace);
  // One transaction for every table and row: the company is whole or
  // discarded anyway, and each table's own commit rewrote the schema pages
  // it shares with every table before it.
  host::db::Database& db = on->database();
  if (db.Begin() != 0) return *error = db.last_error(), false;
  ListedTables listed = CreateListedViewTables(db, options.tables, tick, error);
  if (listed == ListedTables::kNotListed)
    listed = CreateViewTables(client, options.tables, tick, error) ? ListedTables::kMade
                                                                   : ListedTables::kFailed;
  if (listed != ListedTables::kMade || !LoadViewSections(client, file, tick, error)) {
    db.Rollback();
    return false;
  }
  if (db.Commit() != 0) return *error = db.last_error(), false;
  return true;
}

}  // namespace

host::Status NewSampleCompany(const std::string& path, const SampleFile& file,
                              const SampleLoadOptions& options, std::string* error) {
  host::signon::CompanySetup setup;
  // The check starts where a new company starts: ADMIN is there already.
  host::services::InMemoryCompanyData check;
  check.AddUser({std::string(host::services::kAdminUser), "Administrator"});
  if (!SampleCompanySetup(file, &setup, error) || !ApplyHostSections(file, check, error) ||
      !CheckViewSections(file, error))
    return host::status::kInvalidValue;
  std::unique_ptr<host::db::CompanyBuild> build;
  if (host::Status s = host::db::CompanyBuild::Begin(path, &build, error)) return s;
  if (host::Status s = host::signon::SetUpCompany(build->file(), setup, error)) return s;
  if (!Fill(build->file(), file, options, error)) return host::status::kInvalidValue;
  return build->Finish(error);
}

host::Status MakeSampleCompany(const std::string& path, std::string* error) {
  std::string sample_file;
  SampleFile file;
  std::vector<std::string> errors;
  if (!FindSampleFile(&sample_file, error)) return host::status::kInvalidValue;
  if (!ReadSampleFile(sample_file, &file, &errors)) {
    *error = errors.empty() ? sample_file : errors.front();
    return host::status::kInvalidValue;
  }
  SampleLoadOptions options;
  options.tables = RegisteredRotoIds();
  options.meters = [] { return std::unique_ptr<host::meter::Meter>(); };
  return NewSampleCompany(path, file, options, error);
}

std::vector<std::string> RegisteredRotoIds() {
  std::vector<std::string> ids;
  for (const host::runtime::RegistryEntry& e : host::runtime::RegistryList())
    if ((ids.empty() || ids.back() != e.roto_id) && !UpgradeOnlyView(e.roto_id))
      ids.push_back(e.roto_id);
  return ids;
}

bool FindSampleFile(std::string* out, std::string* error) {
  const std::string program = host::signon::ProgramDirectory();
  std::vector<fs::path> places;
  if (!program.empty())
    places.push_back((fs::path(program) / ".." / "sample" / "sample.tsv").lexically_normal());
  places.push_back(QM_SAMPLE_SOURCE_FILE);
  std::string looked;
  for (const fs::path& p : places) {
    std::error_code ec;
    if (fs::is_regular_file(p, ec)) {
      *out = p.string();
      return true;
    }
    looked += (looked.empty() ? "" : ", ") + p.string();
  }
  *error = "no sample file: give --sample-file FILE (looked for " + looked + ")";
  return false;
}
