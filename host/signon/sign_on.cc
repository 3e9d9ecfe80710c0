#include "host/signon/sign_on.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "host/db/company.h"
#include "host/db/company_address.h"
#include "host/db/stored_preferences.h"
#include "host/db/database.h"
#include "host/db/process_log_file.h"
#include "host/db/server_locks.h"
#include "host/db/stored_company_data.h"
#include "host/meter/console_meter.h"
#include "host/services/lock_table.h"
#include "host/services/message_catalogue.h"
#include "host/services/session.h"
#include "host/signon/messages_dir.h"

namespace host::signon {
namespace {

Status Fail(Status s, std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return s;
}

// What a catalogue directory holds: each file's name, inode, size and
// change time, in name order; empty when it cannot be listed.
std::vector<std::string> CatalogueStamp(const std::string& directory) {
  namespace fs = std::filesystem;
  std::vector<std::string> stamp;
  std::error_code ec;
  for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    struct stat st;
    if (::stat(it->path().c_str(), &st) != 0) return {};
    stamp.push_back(it->path().filename().string() + ' ' + std::to_string(st.st_ino) + ' ' +
                    std::to_string(st.st_size) + ' ' + std::to_string(st.st_mtim.tv_sec) + '.' +
                    std::to_string(st.st_mtim.tv_nsec));
  }
  if (ec) return {};
  std::sort(stamp.begin(), stamp.end());
  return stamp;
}

// The catalogue read last from each directory, with the stamp it was read
// at: a sign-on shares it (it is never changed once read) while the
// directory's files stay as they were, and reads them again once one
// changed.
struct ReadCatalogue {
  std::vector<std::string> stamp;
  std::shared_ptr<const services::MessageCatalogue> catalogue;
};
std::mutex catalogues_mutex;
std::map<std::string, ReadCatalogue>& ReadCatalogues() {
  static auto* read = new std::map<std::string, ReadCatalogue>();
  return *read;
}

Status LoadCatalogue(const SignOnOptions& options,
                     std::shared_ptr<const services::MessageCatalogue>* out, std::string* error) {
  std::string directory = options.messages;
  if (directory.empty())
    if (FindMessagesDirectory(&directory, error) != 0) return status::kHostFailure;
  std::vector<std::string> stamp = CatalogueStamp(directory);
  if (!stamp.empty()) {
    std::lock_guard<std::mutex> lock(catalogues_mutex);
    auto it = ReadCatalogues().find(directory);
    if (it != ReadCatalogues().end() && it->second.stamp == stamp) {
      *out = it->second.catalogue;
      return status::kOk;
    }
  }
  auto catalogue = std::make_shared<services::MessageCatalogue>();
  std::string why;
  if (services::MessageCatalogue::LoadDirectory(directory, catalogue.get(), &why) != 0)
    return Fail(status::kHostFailure, error, "message catalogue: " + why);
  if (!stamp.empty()) {
    std::lock_guard<std::mutex> lock(catalogues_mutex);
    ReadCatalogues()[directory] = {std::move(stamp), catalogue};
  }
  *out = std::move(catalogue);
  return status::kOk;
}

// Session::Create answers kNotFound for a missing profile and an unknown
// user alike; the caller is told which.
std::string SessionProblem(Status s, const SignOnOptions& options,
                           const db::StoredCompanyData& data) {
  if (s == status::kInvalidValue)
    return "cannot sign on as '" + options.user + "' (user ID of 1 to 8 characters, valid date)";
  const std::string company = db::CompanyDisplayName(options.company);
  services::CompanyProfile profile;
  if (data.Profile(&profile) == status::kNotFound)
    return company + ": the company has no profile (make it with qm company create)";
  services::User user;
  if (data.FindUser(options.user, &user) == status::kNotFound)
    return company + ": '" + options.user + "' is not a user of the company";
  return company + ": signing on failed with status " + std::to_string(s);
}

}  // namespace

Status SignOn::Open(const SignOnOptions& options, std::unique_ptr<SignOn>* out,
                    std::string* error) {
  // Every file beside the company (locks, process log, key) goes by the
  // file's own name, so sessions that reached it by other names share them.
  // A company on a server is judged when its database is opened.
  std::string company = options.company;
  if (db::EngineOf(options.company) != db::CompanyEngine::kPostgres)
    if (Status st = db::OpenableCompanyFile(options.company, &company, error)) return st;

  std::unique_ptr<SignOn> s(new SignOn());
  std::shared_ptr<const services::MessageCatalogue> catalogue;
  if (Status st = LoadCatalogue(options, &catalogue, error)) return st;

  std::unique_ptr<db::StoredCompanyData> data;
  if (Status st = db::StoredCompanyData::Open(company, &data, error, options.durable))
    return st;
  s->data_ = std::move(data);

  services::SessionOptions so;
  so.user_id = options.user;
  so.date = options.date;
  so.language = options.language;
  so.catalogue = catalogue;
  so.trace = options.trace;
  // The company's named locks: its lock file, or its server's.
  so.open_locks = [company](std::unique_ptr<services::LockOwner>* out) {
    return db::OpenCompanyLocks(company, out);
  };
  // The company's process log, on a connection of the session's own.
  so.process_log =
      std::make_shared<db::FileProcessLog>(db::ProcessLogFilePath(company), nullptr, company);
  so.meters = options.meters ? options.meters : meter::ConsoleMeterFactory();
  if (Status st = services::Session::Create(s->data_, so, &s->session_))
    return Fail(st, error, SessionProblem(st, options, *s->data_));

  db::DatabaseOptions dbo;
  dbo.locks = s->session_->locks();
  dbo.durable = options.durable;
  if (Status st = db::Database::Open(company, &s->database_, error, dbo)) return st;
  s->session_->set_preferences(std::make_shared<db::StoredPreferences>(*s->database_));

  if (Status st = runtime::LinkOpen(s->session_->id(), s->database_.get(), &s->link_))
    return Fail(st, error, "no database link is free");
  *out = std::move(s);
  return status::kOk;
}

SignOn::~SignOn() {
  // The link names the session and the database; both must outlive it, and
  // the database's record locks are held through the session's lock owner.
  if (link_ != 0) runtime::LinkClose(link_);
  // The session's keyed store writes through this database.
  if (session_ != nullptr) session_->set_preferences(nullptr);
  database_.reset();
  session_.reset();
  data_.reset();
}

}  // namespace host::signon
