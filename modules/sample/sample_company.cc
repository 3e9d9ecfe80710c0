#include "sample_company.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "activation/entries.h"
#include "host/client/client.h"
#include "host/db/bulk_load.h"
#include "host/db/company.h"
#include "host/db/database.h"
#include "host/db/dictionary.h"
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

// Whether the view `roto_id` belongs to an application the sample's
// activations cover (QM, YP, ZQ), rather than to a module stand-in.
bool ActivatedApplicationView(const std::string& roto_id) {
  host::runtime::RegistryEntry entry;
  if (host::runtime::RegistryFind(roto_id, &entry) != 0) return false;
  for (const qm::activation::Application& a : qm::activation::kApplications)
    if (entry.application == a.app) return true;
  return false;
}

// The tables of `roto_ids`: from the build's list when it serves them,
// else through each view's Create.
bool MakeTables(host::db::Database& db, host::client::Client& client,
                const std::vector<std::string>& roto_ids, const SampleTick& tick,
                std::string* error, const std::set<std::string>* present = nullptr) {
  ListedTables listed = CreateListedViewTables(db, roto_ids, tick, error, present);
  if (listed == ListedTables::kNotListed)
    listed = CreateViewTables(client, roto_ids, tick, error) ? ListedTables::kMade
                                                             : ListedTables::kFailed;
  return listed == ListedTables::kMade;
}

// `app` activated on the sign-on's session, in the caller's transaction:
// false with *error naming the application and the messages it posted.
bool Activate(const host::signon::SignOn& on, const std::string& app, std::string* error) {
  const char* roto_id = nullptr;
  for (const qm::activation::Application& a : qm::activation::kApplications)
    if (app == a.app) roto_id = a.roto_id;
  if (roto_id == nullptr) return *error = "no activation of " + app, false;
  qm::activation::Entries e;
  if (!qm::activation::LoadEntries(roto_id, &e, error)) return false;
  qm::activation::ActivationBlock block;  // no progress callback: the load's meter counts
  on.session().errors().Clear();
  const qm::activation::RunAnswers answers = qm::activation::RunEntries(e, on.link(), &block);
  if (answers.set_up && answers.check == qm::activation::kProceed && answers.result == 0)
    return true;
  host::client::Outcome o;
  o.messages = on.session().errors().messages();
  *error = "activating " + app + " failed";
  for (const std::string& line : host::client::OutcomeLines(o)) *error += "\n  " + line;
  return false;
}

// Everything of the company at `temp`: host data, the module stand-ins'
// tables, the activations, the tables of the activated applications' views
// that no activation makes, view rows. The sign-on and its views are gone
// when this returns.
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
  Progress progress(*on, options.tables.size() + options.activate.size() + file.RowCount());
  const SampleTick tick = [&](const std::string& roto_id) { progress.Tick(roto_id); };
  host::client::Client client(on->session(), on->link(), trace);
  // One transaction for every table and row: the company is whole or
  // discarded anyway, and each table's own commit rewrote the schema pages
  // it shares with every table before it.
  // The build's list is checked against the library files once for the
  // load, not at each of its and the activations' table steps.
  const ViewTablesHold list_checked_once;
  host::db::Database& db = on->database();
  // The whole company is written in that one transaction: a page cache
  // that holds all of it writes each page to the log once, at the commit,
  // where the engine's default cache (SQLite's: 2 MB) spills pages midway and writes them
  // again later. The connection is the load's own.
  host::db::HoldLoadInCache(db, 32);
  if (db.Begin() != 0) return *error = db.last_error(), false;
  // The module stand-ins' tables first: the activations find the other
  // modules as a company that has them does.
  std::vector<std::string> modules, activated;
  for (const std::string& id : options.tables)
    (ActivatedApplicationView(id) ? activated : modules).push_back(id);
  bool made = MakeTables(db, client, modules, tick, error);
  for (std::size_t i = 0; made && i < options.activate.size(); ++i) {
    made = Activate(*on, options.activate[i], error);
    if (made) progress.Tick(options.activate[i]);
  }
  // Views of an application not activated get no table.
  std::erase_if(activated, [&](const std::string& id) {
    host::runtime::RegistryEntry entry;
    host::runtime::RegistryFind(id, &entry);
    return std::find(options.activate.begin(), options.activate.end(), entry.application) ==
           options.activate.end();
  });
  // Most of those the activations made, from the same list (it is held):
  // they are not read back and compared with it again.
  std::set<std::string> present;
  if (made) {
    std::vector<std::string> names;
    made = host::db::ListLayouts(db, &names) == 0 || (*error = db.last_error(), false);
    present.insert(names.begin(), names.end());
  }
  if (!made || !MakeTables(db, client, activated, tick, error, &present) ||
      !LoadViewSections(client, file, tick, error)) {
    db.Rollback();
    return false;
  }
  if (db.Commit() != 0) return *error = db.last_error(), false;
  // The build is written with a rollback journal; the company's users
  // share it through the log. Switched here, on the connection that
  // has read the company's schema already (a connection of its own would
  // read it all again); should the switch not take, the build's Finish
  // makes it.
  host::db::ShareBuiltCompany(db);
  return true;
}

// The company at `path`: `setup`'s profile and users, then `file` and
// `options` loaded as Fill loads them, built beside the path and moved into
// place only when whole.
host::Status Build(const std::string& path, host::signon::CompanySetup setup,
                   const SampleFile& file, const SampleLoadOptions& options, std::string* error) {
  // The activations write the cash book's register entries.
  setup.cash_book_entry = false;
  std::unique_ptr<host::db::CompanyBuild> build;
  if (host::Status s = host::db::CompanyBuild::Begin(path, &build, error)) return s;
  if (host::Status s = host::signon::SetUpCompany(build->file(), setup, error)) return s;
  if (!Fill(build->file(), file, options, error)) return host::status::kInvalidValue;
  return build->Finish(error);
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
  return Build(path, setup, file, options, error);
}

host::Status NewActivatedCompany(const std::string& path, const host::signon::CompanySetup& setup,
                                 std::string* error) {
  SampleLoadOptions options;
  options.activate.clear();
  for (const qm::activation::Application& a : qm::activation::kApplications)
    options.activate.push_back(a.app);
  options.meters = [] { return std::unique_ptr<host::meter::Meter>(); };
  std::string ignored;
  return Build(path, setup, SampleFile{}, options, error != nullptr ? error : &ignored);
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
