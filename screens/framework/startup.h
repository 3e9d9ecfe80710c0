// QMMain (and its twin YPMain): the shared start-up every screen runs once
// its session is open, the records it fills (company profile, active
// applications, user), the launching of other screens and the unload.
//
// One SharedModule per screen instance: its records, flags and error-list
// reference are never shared with another screen. Object keys are data: the
// table kObjectKeyForms gives each target's forms, and ObjectKey fills one.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/date_time.h"
#include "host/desktop/session_manager.h"
#include "host/ui/spy.h"
#include "screen_messages.h"

namespace screens::framework {

class ErrorSite;

struct CompanyProfileRecord {
  std::string name;
  std::string address[4];
  std::string postal_code, state, country, city;
  bool format_phone_numbers = false;
  std::string phone1, phone2, fax, contact;
  host::core::Date session_date;
  bool multicurrency = false;
  std::string functional_currency;
  std::string default_rate_type;
  std::int32_t scratch = 0;
  std::int16_t fiscal_periods = 0;
};

struct ActiveApplications {
  std::string sign_on_text2, sign_on_text3;
  bool security_on = false;
  bool gl = false, ar = false, ap = false, payroll = false, pm = false, oe = false;
  bool own = false, yp = false, po = false, zq = false;
};

struct UserRecord {
  std::string user_id;
  std::string language;
  bool enter_moves_next = false;
};

// QMMain or YPMain: how an application's version is tested and which flags
// the record has.
enum class MainModule { kQM, kYP };

class SharedModule {
 public:
  // `messages`: the screen's message module (texts 10149, 10161, 10162,
  // 20023); `site`: the screen's desktop for the boxes.
  SharedModule(MainModule form, MessageModule& messages, ErrorSite& site)
      : form_(form), messages_(messages), site_(site) {}

  // Set by the shell before the start-up (null when the session is not open).
  void Attach(host::desktop::UiSession* session, host::desktop::DbLink* link) {
    session_ = session;
    link_ = link;
  }

  // The shared start-up; sets the start-up-failed flag on failure.
  void InitTarnwellBlocks();
  // Fills the three records; False (after message 10161) on failure.
  bool LoadCompanyProfile();
  // Opens another screen modally through the desktop's UI launcher; the out
  // texts receive the launch information. Nothing without a session.
  void LaunchUI(std::string_view program_id, std::string_view object_key, std::int32_t owner,
                std::string* object_handle, std::string* code_base, std::string* target_class);
  // Ends the trace and releases the error list.
  void MainUnload();
  // False after message 20023 when To is earlier than From (QMMain only;
  // YPMain answers True); True when a value cannot be read.
  bool CheckDateRange(const host::ui::Control& from, const host::ui::Control& to);

  bool startup_failed() const { return startup_failed_; }
  bool StartupOK() const { return !startup_failed_; }
  const CompanyProfileRecord& company() const { return company_; }
  const ActiveApplications& applications() const { return applications_; }
  const UserRecord& user() const { return user_; }
  host::services::ErrorList* error_list() const { return error_list_; }
  // The trace target (the desktop's trace sink; null: no trace).
  void set_trace(std::shared_ptr<host::services::TraceSink> trace) { trace_ = std::move(trace); }

 private:
  MainModule form_;
  MessageModule& messages_;
  ErrorSite& site_;
  host::desktop::UiSession* session_ = nullptr;
  host::desktop::DbLink* link_ = nullptr;
  host::services::ErrorList* error_list_ = nullptr;
  std::shared_ptr<host::services::TraceSink> trace_;
  std::unique_ptr<host::ui::clsSpy> spy_;
  bool startup_failed_ = false;
  CompanyProfileRecord company_;
  ActiveApplications applications_;
  UserRecord user_;
};

// Object key forms by target screen: "{field}" marks a field of the key.
struct ObjectKeyForm {
  const char* target;
  const char* form;
  const char* sent_by;
};
extern const std::vector<ObjectKeyForm> kObjectKeyForms;
// The form with its fields filled from `fields` (a field not given stays
// empty); fields are joined without separators or padding.
std::string ObjectKey(std::string_view form, const std::map<std::string, std::string>& fields);

}  // namespace screens::framework
