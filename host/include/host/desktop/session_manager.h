// The desktop's sign-on and the session manager, session and database link
// that screens use (the host side of a screen's life cycle).
//
// A desktop signs one user on to one company (DesktopSignOn). It is named by
// a 32-bit ID, the `SessionID` it hands every screen it hosts, with an
// object handle per hosted screen that names the program ID and object key
// the screen was opened with. A screen's SessionManager makes the screen's
// own UiSession from that pair: its own host session, database connection
// and link, so that nothing a screen keeps per session crosses to another
// screen. An ID no live desktop has, or a handle the desktop did not hand
// out, gives no session.
//
// User preferences (user, program ID, key -> text) and customization
// profiles (profile, screen key -> hidden control names; user -> profile)
// live in host tables of the company database, made when first used.
//
// A DesktopSignOn and everything made from it are used by the desktop's UI
// thread; Find may be called from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/date_time.h"
#include "host/core/status.h"
#include "host/db/stored_ui_profiles.h"
#include "host/meter/meter.h"
#include "host/runtime/links.h"
#include "host/services/company_data.h"
#include "host/services/error_list.h"
#include "host/services/language_libraries.h"
#include "host/services/trace.h"

namespace host::signon {
class SignOn;
}
namespace host::services {
class Session;
}

namespace host::desktop {

struct DesktopSettings {
  std::string company;             // path of the company database, or its URI on a server
  std::string user{"ADMIN"};
  core::Date date;                 // the session date; empty: today
  std::string messages;            // catalogue directory; empty: found as signing on does
  // The desktop's language setting: what a screen shows before its session
  // says otherwise. Three letters; anything else counts as "ENG".
  std::string language{"ENG"};
  std::string help_path;           // folder of the help files (ends with "/")
  // The shared data folder of the desktop's sessions (the folder that holds
  // the companies' shared files); empty: the company database's folder
  // (none for a company on a server).
  std::string shared_data;
  // The folder that holds the installed applications' folders (the product
  // update download works in its "QM67A"); empty: the shared data folder.
  std::string program_folder;
  // The certificate bundle the update download checks its server against;
  // empty: the system's certificate store.
  std::string update_ca_bundle;
  // The update check's service: the https address of the signed list of
  // updates, and the file of the product's signing key (a PEM public key)
  // that list must be signed with. No address is built in: empty, the check
  // says no service is configured.
  std::string update_service;
  std::string update_signing_key;
  // The maker's web page Help > Using Help opens (http or https only).
  std::string help_url{"https://quillmark.example/help"};
  std::string server_name;
  bool remote = false;             // the session runs remotely (no print setup)
  bool durable = true;
  std::shared_ptr<services::TraceSink> trace;  // null: the process sink
  // The progress meters of the desktop's sessions (a view's long Process
  // runs under one); null: none, and a run that needs one is refused.
  meter::MeterFactory meters;
};

// What a desktop answers to a launch: opens the screen of an object handle,
// modally over `owner`, and answers its ReturnValue.
class Launcher {
 public:
  virtual ~Launcher() = default;
  virtual std::string RunModal(const std::string& object_handle, std::int32_t owner) = 0;
};

// One hosting of a screen: what its object handle names.
struct HostedObject {
  std::string program_id;
  std::string object_key;
};

class PreferenceStore;

class DesktopSignOn {
 public:
  // Signs the user on once to check the settings (the sign-on is kept for
  // the desktop's own use: preferences, profiles). kInvalidValue,
  // kNotFound or kHostFailure as signon::SignOn::Open, *error saying why.
  static Status Open(const DesktopSettings& settings, std::unique_ptr<DesktopSignOn>* out,
                     std::string* error = nullptr);
  static DesktopSignOn* Find(std::int32_t id);
  ~DesktopSignOn();
  DesktopSignOn(const DesktopSignOn&) = delete;
  DesktopSignOn& operator=(const DesktopSignOn&) = delete;

  std::int32_t id() const { return id_; }
  const DesktopSettings& settings() const { return settings_; }
  // The desktop's language, checked: "ENG" when the setting is no language.
  std::string language() const;
  signon::SignOn& own() const { return *own_; }
  PreferenceStore& preferences() const { return *preferences_; }

  // A new object handle naming a hosting of the program with the key.
  std::string NewObjectHandle(std::string program_id, std::string object_key);
  bool FindObject(std::string_view handle, HostedObject* out) const;

  void set_launcher(Launcher* launcher) { launcher_ = launcher; }
  Launcher* launcher() const { return launcher_; }

 private:
  DesktopSignOn() = default;

  std::int32_t id_ = 0;
  DesktopSettings settings_;
  std::unique_ptr<signon::SignOn> own_;
  std::unique_ptr<PreferenceStore> preferences_;
  std::vector<std::pair<std::string, HostedObject>> objects_;
  std::int32_t next_object_ = 1;
  Launcher* launcher_ = nullptr;
};

// A customization profile.
using UiProfile = db::StoredUiProfile;

// User preferences and customization profiles in the company database.
// Every value is bound as a parameter. Reads answer kNotFound for nothing
// stored; kHostFailure when the database fails.
class PreferenceStore {
 public:
  explicit PreferenceStore(signon::SignOn& on) : on_(on) {}
  Status Read(std::string_view user, std::string_view program, std::string_view key,
              std::string* value);
  Status Write(std::string_view user, std::string_view program, std::string_view key,
               std::string_view value);
  Status Delete(std::string_view user, std::string_view program, std::string_view key);

  // kInvalidValue for an empty ID or one holding "," (the Customize box
  // joins and splits profile IDs at ",").
  Status AddProfile(const UiProfile& profile);
  Status Profiles(std::vector<UiProfile>* out);
  Status HiddenControls(std::string_view profile, std::string_view screen_key,
                        std::vector<std::string>* out);
  Status SaveHiddenControls(const std::vector<std::string>& profiles, std::string_view screen_key,
                            const std::vector<std::string>& controls);
  Status AssignProfile(std::string_view user, std::string_view profile);
  // The profile of the user, or kNotFound.
  Status ProfileOf(std::string_view user, std::string* profile);

 private:
  db::StoredUiProfiles& UiProfiles();
  signon::SignOn& on_;
  std::unique_ptr<db::StoredUiProfiles> profiles_;  // made at first use
};

// The resource a screen asks to learn whether the user is the administrator.
inline constexpr std::string_view kAdministratorRight = "**ADMIN**";

// The company database link of a screen's session.
class DbLink {
 public:
  DbLink(services::Session& session, runtime::LinkHandle link) : session_(session), link_(link) {}
  // A link of its own (the system link), closed with the DbLink.
  DbLink(services::Session& session, runtime::LinkHandle link, bool owned)
      : session_(session), link_(link), owned_(owned) {}
  ~DbLink();
  DbLink(const DbLink&) = delete;
  DbLink& operator=(const DbLink&) = delete;
  // The user holds the right (ADMIN and security off: every right).
  bool HasSecurity(std::string_view resource) const;
  Status Company(services::CompanyProfile* out) const;
  // The active applications with their versions.
  Status ActiveApplications(std::vector<services::Application>* out) const;
  // Opens and closes the view again: whether it opens.
  bool ViewOpens(std::string_view roto_id) const;
  runtime::LinkHandle handle() const { return link_; }
  services::Session& session() const { return session_; }
  void Close() { open_ = false; }
  bool is_open() const { return open_; }

  // A database transaction on the link's company database: what the views
  // opened on this link write while it is open is written inside it (their
  // own transactions, revisions posted included, nest in it as savepoints),
  // so a roll back undoes all of it and a commit keeps all of it. Begin: 0,
  // kTooManyTransactions, kLockTimeout (another connection keeps writing),
  // or the link's kBadHandle. Commit and Rollback end the innermost level
  // this link began: kNoTransaction when it began none. A link destroyed
  // with levels open rolls them back. docs/host.md "Transactions on a
  // company link" says how they meet the views' caches and locks.
  Status TransactionBegin();
  Status TransactionCommit();
  Status TransactionRollback();
  // The levels this link has open.
  int transaction_levels() const { return levels_; }

 private:
  Status TransactionEnd(bool commit);

  services::Session& session_;
  runtime::LinkHandle link_;
  bool owned_ = false;
  bool open_ = true;
  int levels_ = 0;
};

// The currency object of a code: its symbol's characters and description.
struct CurrencyObject {
  char decimal_separator = '.';
  char thousands_separator = ',';
  std::string description;
};

// A screen's session.
class UiSession {
 public:
  ~UiSession();
  bool IsOpened() const { return on_ != nullptr; }
  std::string CompanyID() const;
  std::string Language() const;
  std::string HelpPath() const;
  std::string HelpUrl() const;
  // The shared data folder, in its own letter case, as set (with or without
  // a trailing "/"); the company database's folder when none is set (empty
  // for a company on a server).
  std::string SharedDataFolder() const;
  // The folder of the installed applications' folders (the setting, else
  // the shared data folder) and the update download's certificate bundle.
  std::string ProgramFolder() const;
  std::string UpdateCaBundle() const { return desktop_->settings().update_ca_bundle; }
  std::string UpdateService() const { return desktop_->settings().update_service; }
  std::string UpdateSigningKey() const { return desktop_->settings().update_signing_key; }
  bool IsRemote() const;
  std::string ServerName() const;
  // "user company date (session n)": the trace label of the session.
  std::string Identification() const;
  services::Session& session() const;
  runtime::LinkHandle link() const;
  services::ErrorList& Errors() const;
  // Link type 1: the session's company link. Type 0: a system link, a link
  // of its own on the session (the system database is stood in by the
  // company's), closed when the DbLink goes. Null for any other type, a
  // closed session or no free link handle.
  std::unique_ptr<DbLink> OpenDBLink(std::int32_t type, std::int32_t flags);
  void Close();

  // User ID, company ID, company name.
  void SignOnInfo(std::string* user, std::string* text2, std::string* text3) const;
  bool SecurityOn(std::string_view company) const;
  bool GetCurrency(std::string_view code, CurrencyObject* out) const;
  // The launch information of a program with an object key: target class,
  // object handle (a new one), code base. False without a desktop.
  bool GetLaunchInfo(std::string_view program_id, std::string_view object_key,
                     std::string* target_class, std::string* object_handle,
                     std::string* code_base) const;
  // The object key the screen's own handle was made with.
  std::string ObjectKey() const;
  DesktopSignOn& desktop() const { return *desktop_; }

  void RegisterSessionWindow(std::int32_t window, std::string name);
  const std::vector<std::pair<std::int32_t, std::string>>& windows() const { return windows_; }
  // The busy indicator of a process name.
  void StartBusy(std::string name) { busy_.push_back(std::move(name)); }
  void StopBusy() {
    if (!busy_.empty()) busy_.pop_back();
  }
  bool busy() const { return !busy_.empty(); }

  // The user's preferences under the program ID: 0 when found.
  Status ReadUserPreference(std::string_view program, std::string_view key,
                            std::string* value) const;
  Status WriteUserPreference(std::string_view program, std::string_view key,
                             std::string_view value) const;
  Status DeleteUserPreference(std::string_view program, std::string_view key) const;
  // The controls the signed-on user's profile hides on the screen key.
  Status HiddenControlsOfUser(std::string_view screen_key, std::vector<std::string>* out) const;

 private:
  friend class SessionManager;
  UiSession() = default;

  DesktopSignOn* desktop_ = nullptr;
  std::string object_handle_;
  std::unique_ptr<signon::SignOn> on_;
  std::vector<std::pair<std::int32_t, std::string>> windows_;
  std::vector<std::string> busy_;
};

// The session manager a screen makes: application, version, program and
// server name, then the session and the resource objects.
class SessionManager {
 public:
  explicit SessionManager(const services::LanguageLibraries& libraries)
      : libraries_(libraries) {}
  std::string application_id;
  std::string version;
  std::string program_name;
  std::string server_name;

  // The screen's session from the desktop's handle and ID; null when the ID
  // names no live desktop, the handle is not one of its own, or signing on
  // fails (why in *error).
  std::unique_ptr<UiSession> CreateSession(const std::string& object_handle,
                                           std::int32_t session_id, std::string* error = nullptr);
  void set_language(std::string language) { language_ = std::move(language); }
  const std::string& language() const { return language_; }

  // The resource objects; null when the library is missing (or the name or
  // language is no name). `folder` is the screen library's folder, unused
  // here: every library is found under the libraries' root.
  std::shared_ptr<const services::Localizer> ScreenResources(std::string_view folder,
                                                             std::string_view name) const;
  std::shared_ptr<const services::Localizer> MessageResources(std::string_view folder,
                                                              std::string_view name) const;
  std::shared_ptr<const services::Localizer> TemplateResources() const;
  const services::LanguageLibraries& libraries() const { return libraries_; }

 private:
  std::shared_ptr<const services::Localizer> OpenLibrary(std::string_view name) const;
  const services::LanguageLibraries& libraries_;
  std::string language_;
};

}  // namespace host::desktop
