// A signed-on session: one user working in one company.
//
// Every view and screen works on behalf of a session. The session carries
// the user ID (up to 8 characters), the company ID (up to 6, from the company
// profile), the session date, the language (3 characters, "ENG" unless
// given), whether application security is on for the company, and the
// session's error list. The services (company_profile.h, applications.h,
// security.h, fiscal_calendar.h, rates.h, currency_converter.h) read the
// company's data through it.
//
// Sessions are numbered from 1 in the process; the number is the 32-bit ID
// that travels where a handle must fit a record field, and Find turns it back
// into the session while the session lives.
//
// State that a view library would otherwise keep at module level lives in
// the session (ModuleState), so that nothing leaks from one user's session to
// another's.
//
// A session serves one request at a time; it is not for use from two threads
// at once (Find may be called from any thread).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

#include "host/core/date_time.h"
#include "host/core/status.h"
#include "host/services/company_data.h"
#include "host/meter/meter.h"
#include "host/services/error_list.h"
#include "host/services/lock_table.h"
#include "host/services/message_catalogue.h"
#include "host/services/preferences.h"
#include "host/services/process_log.h"
#include "host/services/trace.h"

namespace host::services {

struct SessionOptions {
  std::string user_id;
  core::Date date;                             // empty: today by the clock
  std::string language{kDefaultLanguage};
  const core::Clock* clock = nullptr;          // null: the system clock
  std::shared_ptr<const MessageCatalogue> catalogue;  // null: no texts
  std::shared_ptr<TraceSink> trace;            // null: the process sink
  std::shared_ptr<ProcessLog> process_log;     // null: the process-wide log
  // The company's lock file (LockFilePath of the database); empty: the
  // session takes no named locks (locks() is null).
  std::string lock_file;
  // Opens the session's named locks instead of lock_file (where the
  // company keeps them: host/db/server_locks.h); null: by lock_file.
  std::function<Status(std::unique_ptr<LockOwner>*)> open_locks;
  meter::MeterFactory meters;                       // null: meters never open
};

class Session {
 public:
  // Signs the user on to the company. kInvalidValue for a blank or too long
  // user ID or language, or an invalid date; kNotFound when the company has
  // no profile or does not know the user; the store's status when it fails.
  // *out is untouched on failure.
  static Status Create(std::shared_ptr<const CompanyData> data, const SessionOptions& options,
                       std::unique_ptr<Session>* out);

  // The session with that ID, or null once it has ended. The pointer is good
  // only while its owner keeps the session.
  static Session* Find(std::int32_t id);

  // Counts the sessions that have left the registry; each counts itself as
  // it goes. A session found while the count was N is live while it is N.
  static std::uint64_t Departures() { return departures_.load(std::memory_order_acquire); }

  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  std::int32_t id() const { return id_; }
  // Without trailing blanks.
  const std::string& user_id() const { return user_id_; }
  const std::string& company_id() const { return company_id_; }
  core::Date date() const { return date_; }
  const std::string& language() const { return language_; }
  // The clock the session was opened with (the system clock unless given):
  // what "today" and "now" mean for the session's work.
  const core::Clock& clock() const { return clock_ != nullptr ? *clock_ : core::SystemClock(); }
  bool application_security() const { return application_security_; }

  const CompanyData& data() const { return *data_; }
  const std::shared_ptr<const CompanyData>& shared_data() const { return data_; }

  ErrorList& errors() { return errors_; }
  // The status of the session's last completed request, kept by the
  // runtime on every request (hence a plain member, not module state).
  Status last_return_code() const { return last_return_code_; }
  void set_last_return_code(Status s) { last_return_code_ = s; }
  const ErrorList& errors() const { return errors_; }

  // An application string in the session's language; kNotFound when the
  // catalogue has no such number.
  Status AppString(std::string_view application, std::int32_t number, std::string* out) const;

  void Trace(std::string_view line) const { trace_->Write(line); }
  ProcessLog& process_log() const { return *process_log_; }

  // A question a view puts to the user (the host's message box with Yes and
  // No): `number` is the application's message, `text` its formatted text.
  // The program that signed the session on answers through the answerer it
  // set (a screen shows the box, a test answers from its script); without
  // one every question is answered No, so nothing that asks runs unasked.
  using Answerer = std::function<bool(std::int32_t number, std::string_view text)>;
  void set_answerer(Answerer answerer) { answerer_ = std::move(answerer); }
  // The answerer set, so that a screen answering one question of its own
  // can put it back.
  const Answerer& answerer() const { return answerer_; }
  bool Ask(std::int32_t number, std::string_view text) const {
    return answerer_ ? answerer_(number, text) : false;
  }

  // The state object of type T that `owner` (a view library's name) keeps
  // for this session, created empty on first use and destroyed with the
  // session or by DropModuleState. A library must stay loaded while a
  // session holds state of its types.
  template <class T>
  T& ModuleState(std::string_view owner) {
    std::shared_ptr<void>& slot = StateSlot(owner, typeid(T).name());
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
  }
  // Destroys every state object of `owner`.
  void DropModuleState(std::string_view owner);

  // The session's hold on the company's named locks; null when the session
  // was opened without a lock file. Its locks are freed when the session ends.
  LockOwner* locks() { return locks_.get(); }

  // Run parameters: named values the program that runs a view hands it for
  // one run (the data integrity run's "integrity fix", "yes" for a run that
  // may repair). Names compare exactly; a parameter never set is empty.
  void set_run_parameter(std::string_view name, std::string_view value) {
    run_parameters_[std::string(name)] = std::string(value);
  }
  std::string RunParameter(std::string_view name) const {
    const auto it = run_parameters_.find(std::string(name));
    return it != run_parameters_.end() ? it->second : std::string();
  }

  // The per-user keyed store (preferences.h); null when the program that
  // signed the session on gave none.
  UserPreferences* preferences() const { return preferences_.get(); }
  void set_preferences(std::shared_ptr<UserPreferences> store) { preferences_ = std::move(store); }

  // A new progress meter for a run of this session; null when the session
  // has no meters (the run treats that as a meter that failed to open).
  std::unique_ptr<meter::Meter> NewMeter() const { return meters_ ? meters_() : nullptr; }

 private:
  Session() = default;
  static std::string StateKey(std::string_view owner, std::string_view type);
  // The slot of `owner` and `type` in module_state_, made empty on first use.
  // Views ask for their state on most requests: a slot that exists is found
  // without the key being built on the heap.
  std::shared_ptr<void>& StateSlot(std::string_view owner, std::string_view type);

  static std::atomic<std::uint64_t> departures_;

  std::int32_t id_ = 0;
  std::string user_id_;
  std::string company_id_;
  core::Date date_;
  const core::Clock* clock_ = nullptr;
  std::string language_;
  bool application_security_ = false;
  std::shared_ptr<const CompanyData> data_;
  std::shared_ptr<const MessageCatalogue> catalogue_;
  std::shared_ptr<TraceSink> trace_;
  std::shared_ptr<ProcessLog> process_log_;
  ErrorList errors_{nullptr, std::string(kDefaultLanguage)};
  std::map<std::string, std::shared_ptr<void>, std::less<>> module_state_;
  Status last_return_code_ = status::kOk;
  std::unique_ptr<LockOwner> locks_;
  meter::MeterFactory meters_;
  Answerer answerer_;
  std::shared_ptr<UserPreferences> preferences_;
  std::map<std::string, std::string> run_parameters_;
};

// A session found by ID, kept by whoever asks for it on every request (a
// view instance keeps the one its requests complete on). Get answers the
// kept session again while no session has left the registry since it was
// found, without the registry's lock or a thread-local read; else it finds
// it anew, exactly as Find does. One thread uses a cache at a time.
class SessionCache {
 public:
  Session* Get(std::int32_t id) {
    if (session_ != nullptr && id_ == id && generation_ == Session::Departures()) return session_;
    return Refill(id);
  }

 private:
  Session* Refill(std::int32_t id);

  std::int32_t id_ = 0;
  Session* session_ = nullptr;  // null: nothing kept
  std::uint64_t generation_ = 0;
};

}  // namespace host::services
