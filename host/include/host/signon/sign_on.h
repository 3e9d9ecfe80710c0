// Signing a user on to a company from a program: everything a view needs to
// be opened for that user, owned by one object.
//
// SignOn::Open takes a company database path and a user ID and builds, in
// this order: the message catalogue, the company data the session services
// read (its own connection), the session (with the company's lock file, its
// process log file (host/db/process_log_file.h) and progress meters), the
// session's connection to the database (its record
// locks held through the session's lock owner), and a database link for that
// session and connection, so that views opened with (session().id(), link())
// reach both. The destructor takes them down in the reverse order.
//
// The caller closes every view it opened on the link before destroying the
// SignOn: views keep pointers into the database and the session.
//
// Open answers 0, or a status with *error naming the cause: kInvalidValue
// for a user ID or date that cannot be used, kNotFound when the company has
// no profile or does not know the user, kHostFailure when the catalogue, the
// database or the lock file cannot be opened or the link table is full. A
// failed Open leaves *out untouched and holds nothing open.
//
// A SignOn is used by one thread at a time (it holds one session).
#pragma once

#include <memory>
#include <string>

#include "host/core/date_time.h"
#include "host/core/status.h"
#include "host/meter/meter.h"
#include "host/runtime/links.h"
#include "host/services/company_data.h"
#include "host/services/message_catalogue.h"
#include "host/services/trace.h"

namespace host::db {
class Database;
class StoredCompanyData;
}  // namespace host::db

namespace host::services {
class Session;
}

namespace host::signon {

struct SignOnOptions {
  std::string company;                          // path of the company database
  std::string user{services::kAdminUser};
  std::string messages;                         // catalogue directory; empty: FindMessagesDirectory
  core::Date date;                              // session date; empty: today
  std::string language{services::kDefaultLanguage};  // the session's language
  std::shared_ptr<services::TraceSink> trace;   // null: the process sink
  meter::MeterFactory meters;                   // null: console meters on stderr
  bool durable = true;                          // see DatabaseOptions::durable
};

class SignOn {
 public:
  static Status Open(const SignOnOptions& options, std::unique_ptr<SignOn>* out,
                     std::string* error = nullptr);
  ~SignOn();
  SignOn(const SignOn&) = delete;
  SignOn& operator=(const SignOn&) = delete;

  services::Session& session() const { return *session_; }
  db::Database& database() const { return *database_; }
  db::StoredCompanyData& data() const { return *data_; }
  runtime::LinkHandle link() const { return link_; }

 private:
  SignOn() = default;

  std::shared_ptr<db::StoredCompanyData> data_;
  std::unique_ptr<services::Session> session_;
  std::unique_ptr<db::Database> database_;
  runtime::LinkHandle link_ = 0;
};

}  // namespace host::signon
