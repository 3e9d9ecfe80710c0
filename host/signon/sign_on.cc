#include "host/signon/sign_on.h"

#include <utility>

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

Status LoadCatalogue(const SignOnOptions& options,
                     std::shared_ptr<const services::MessageCatalogue>* out, std::string* error) {
  std::string directory = options.messages;
  if (directory.empty())
    if (FindMessagesDirectory(&directory, error) != 0) return status::kHostFailure;
  auto catalogue = std::make_shared<services::MessageCatalogue>();
  std::string why;
  if (services::MessageCatalogue::LoadDirectory(directory, catalogue.get(), &why) != 0)
    return Fail(status::kHostFailure, error, "message catalogue: " + why);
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
