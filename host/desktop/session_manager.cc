// The desktop's sign-on, the screens' session manager, session and link.
#include "host/desktop/session_manager.h"

#include <cctype>
#include <functional>
#include <map>
#include <utility>

#include "host/client/client.h"
#include "host/db/company_address.h"
#include "host/db/database.h"
#include "host/db/store_status.h"
#include "host/services/applications.h"
#include "host/services/security.h"
#include "host/services/session.h"
#include "host/signon/sign_on.h"

namespace host::desktop {

namespace {

// Guards both the registry and next_desktop_id.
std::mutex registry_mutex;
std::map<std::int32_t, DesktopSignOn*>& Registry() {
  // Allocated once and not freed, so a desktop destroyed during static destruction can still take
  // itself out of the map.
  static auto* registry = new std::map<std::int32_t, DesktopSignOn*>();
  return *registry;
}
std::int32_t next_desktop_id = 1;

// The language comes separately because it is the resolved one from DesktopSignOn::language(), not
// the raw setting.
signon::SignOnOptions OptionsOf(const DesktopSettings& settings, std::string language) {
  signon::SignOnOptions o;
  o.company = settings.company;
  o.user = settings.user;
  o.date = settings.date;
  o.messages = settings.messages;
  o.language = std::move(language);
  o.trace = settings.trace;
  o.durable = settings.durable;
  // With no factory set, one that yields null meters stands in, so o.meters can be called either
  // way.
  o.meters = settings.meters ? settings.meters
                             : [] { return std::unique_ptr<meter::Meter>(); };
  return o;
}

// A code counts as a language when a template library name can be formed from it; the name itself
// is not used here.
bool IsLanguage(std::string_view code) {
  services::LibraryName ignored;
  return services::TemplateLibraryName(code, &ignored) == status::kOk;
}

// The cast to unsigned char is needed because toupper is undefined for negative char values. The
// length stays as given.
std::string Upper3(std::string_view code) {
  std::string out(code);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// ---- DesktopSignOn

Status DesktopSignOn::Open(const DesktopSettings& settings, std::unique_ptr<DesktopSignOn>* out,
                           std::string* error) {
  std::unique_ptr<DesktopSignOn> d(new DesktopSignOn());
  // Set before the sign-on opens, since language() reads settings_.
  d->settings_ = settings;
  if (Status s = signon::SignOn::Open(OptionsOf(settings, d->language()), &d->own_, error)) {
    return s;
  }
  // Comes after the open because the store keeps working through the sign-on in own_.
  d->preferences_ = std::make_unique<PreferenceStore>(*d->own_);
  {
    // Registered last, so Find cannot hand out a desktop whose sign-on failed or is still opening.
    std::lock_guard<std::mutex> lock(registry_mutex);
    d->id_ = next_desktop_id++;
    Registry()[d->id_] = d.get();
  }
  *out = std::move(d);
  return status::kOk;
}

// The lock covers the lookup, not the use of the result: the caller must see to it that the
// desktop outlives the pointer.
DesktopSignOn* DesktopSignOn::Find(std::int32_t id) {
  std::lock_guard<std::mutex> lock(registry_mutex);
  auto it = Registry().find(id);
  return it == Registry().end() ? nullptr : it->second;
}

// The destructor body runs before the members are destroyed, so Find stops giving out this desktop
// before its sign-on closes.
DesktopSignOn::~DesktopSignOn() {
  std::lock_guard<std::mutex> lock(registry_mutex);
  Registry().erase(id_);
}

// "fra" becomes "FRA" if it is a known language; an unknown or unusable code falls back to "ENG".
std::string DesktopSignOn::language() const {
  return IsLanguage(settings_.language) ? Upper3(settings_.language) : std::string("ENG");
}

// Records the program and key under a new handle, which FindObject resolves later. On desktop 2
// with the counter at 5, GL1100 gets "QMDESK2.5.GL1100"; the counter keeps two openings of one
// program apart. The handle is built before program_id is moved from.
std::string DesktopSignOn::NewObjectHandle(std::string program_id, std::string object_key) {
  std::string handle =
      "QMDESK" + std::to_string(id_) + "." + std::to_string(next_object_++) + "." + program_id;
  objects_.push_back({handle, HostedObject{std::move(program_id), std::move(object_key)}});
  return handle;
}

// out may be null when the caller just wants to know whether the handle exists, as CreateSession
// does.
bool DesktopSignOn::FindObject(std::string_view handle, HostedObject* out) const {
  for (const auto& [h, o] : objects_) {
    if (h == handle) {
      if (out != nullptr) *out = o;
      return true;
    }
  }
  return false;
}

// ---- PreferenceStore

namespace {

// The store's failures come back as the desktop's kHostFailure; kNotFound
// stays.
Status Plain(Status s) { return s == status::kOk || s == status::kNotFound ? s : status::kHostFailure; }

}  // namespace

// Created at the first profile call, over the database of the desktop's own sign-on.
db::StoredUiProfiles& PreferenceStore::UiProfiles() {
  if (!profiles_) profiles_ = std::make_unique<db::StoredUiProfiles>(on_.database());
  return *profiles_;
}

// The user preferences are the session's keyed store (the one the views
// reach through their session), so a value the desktop keeps and one a view
// keeps share one table.
Status PreferenceStore::Read(std::string_view user, std::string_view program,
                             std::string_view key, std::string* value) {
  // A session without a preference store answers kHostFailure; otherwise the store's own status
  // goes back unchanged, unlike the profile calls, which pass through Plain.
  services::UserPreferences* p = on_.session().preferences();
  return p != nullptr ? p->Read(user, program, key, value) : status::kHostFailure;
}

Status PreferenceStore::Write(std::string_view user, std::string_view program,
                              std::string_view key, std::string_view value) {
  services::UserPreferences* p = on_.session().preferences();
  return p != nullptr ? p->Write(user, program, key, value) : status::kHostFailure;
}

Status PreferenceStore::Delete(std::string_view user, std::string_view program,
                               std::string_view key) {
  services::UserPreferences* p = on_.session().preferences();
  return p != nullptr ? p->Delete(user, program, key) : status::kHostFailure;
}

// An ID such as "A,B", or an empty one, is refused with kInvalidValue before the store is reached.
Status PreferenceStore::AddProfile(const UiProfile& profile) {
  // The Customize box saves a choice for a list of profile IDs joined by ","
  // and split again: an ID holding one would write to profiles nobody chose.
  if (profile.id.empty() || profile.id.find(',') != std::string::npos)
    return status::kInvalidValue;
  return Plain(UiProfiles().Add(profile));
}

Status PreferenceStore::Profiles(std::vector<UiProfile>* out) {
  return Plain(UiProfiles().List(out));
}

Status PreferenceStore::HiddenControls(std::string_view profile, std::string_view screen_key,
                                       std::vector<std::string>* out) {
  return Plain(UiProfiles().HiddenControls(profile, screen_key, out));
}

Status PreferenceStore::SaveHiddenControls(const std::vector<std::string>& profiles,
                                           std::string_view screen_key,
                                           const std::vector<std::string>& controls) {
  return Plain(UiProfiles().SaveHiddenControls(profiles, screen_key, controls));
}

Status PreferenceStore::AssignProfile(std::string_view user, std::string_view profile) {
  return Plain(UiProfiles().Assign(user, profile));
}

// kNotFound passes through Plain, and HiddenControlsOfUser relies on it to tell a user without a
// profile from a failure.
Status PreferenceStore::ProfileOf(std::string_view user, std::string* profile) {
  return Plain(UiProfiles().ProfileOf(user, profile));
}

// ---- DbLink

bool DbLink::HasSecurity(std::string_view resource) const {
  // "**ADMIN**" names the administrator, not a right anyone may be given
  // (nor one every user holds while security is off).
  if (resource == kAdministratorRight) {
    // Decided by the user ID alone; HasRight is not asked.
    return open_ && session_.user_id() == services::kAdminUser;
  }
  bool granted = false;
  // An error from HasRight counts as no right, whatever it left in granted.
  return open_ && services::HasRight(session_, resource, &granted) == status::kOk && granted;
}

Status DbLink::Company(services::CompanyProfile* out) const {
  if (!open_) return status::kHostFailure;
  return session_.data().Profile(out);
}

Status DbLink::ActiveApplications(std::vector<services::Application>* out) const {
  if (!open_) return status::kHostFailure;
  return session_.data().Applications(out);
}

// Tests by really opening the view over this link and closing it again, so a view that refuses to
// open for any reason gives false.
bool DbLink::ViewOpens(std::string_view roto_id) const {
  if (!open_) return false;
  client::Client client(session_, link_);
  client::View view;
  const bool opened = client.Open(roto_id, &view).ok();
  if (opened) view.Close();
  return opened;
}

// ---- UiSession

UiSession::~UiSession() { Close(); }

// Drops the session's sign-on. The desktop pointer stays, so values taken from the desktop's
// settings can still be read, while those of the session become empty.
void UiSession::Close() { on_.reset(); }

// Precondition for session(), link() and Errors(): the sign-on is open. They dereference on_
// without the check that CompanyID() and Language() make.
services::Session& UiSession::session() const { return on_->session(); }
runtime::LinkHandle UiSession::link() const { return on_->link(); }
services::ErrorList& UiSession::Errors() const { return on_->session().errors(); }

std::string UiSession::CompanyID() const { return on_ ? on_->session().company_id() : ""; }
std::string UiSession::Language() const { return on_ ? on_->session().language() : ""; }
std::string UiSession::HelpPath() const { return desktop_->settings().help_path; }
std::string UiSession::HelpUrl() const { return desktop_->settings().help_url; }
// An explicit setting wins. Otherwise the folder is the company path up to and including its last
// slash: "/data/co/abc.db" gives "/data/co/", and a path without a slash gives an empty string.
std::string UiSession::SharedDataFolder() const {
  const DesktopSettings& s = desktop_->settings();
  if (!s.shared_data.empty()) return s.shared_data;
  // A company on a server lies in no folder.
  if (db::EngineOf(s.company) == db::CompanyEngine::kPostgres) return {};
  const std::size_t slash = s.company.find_last_of('/');
  return slash == std::string::npos ? std::string() : s.company.substr(0, slash + 1);
}

// Falls back to the shared data folder, which may itself be empty.
std::string UiSession::ProgramFolder() const {
  const std::string& folder = desktop_->settings().program_folder;
  return folder.empty() ? SharedDataFolder() : folder;
}

bool UiSession::IsRemote() const { return desktop_->settings().remote; }
std::string UiSession::ServerName() const { return desktop_->settings().server_name; }

std::string UiSession::Identification() const {
  if (!on_) return {};
  const services::Session& s = on_->session();
  return s.user_id() + " " + s.company_id() + " " + std::to_string(s.date().ymd) +
         " (session " + std::to_string(s.id()) + ")";
}

// Type 1 shares the session's own link, which must stay open when the DbLink goes. Type 0 opens a
// second link on the same database, owned by the DbLink and closed with it. Other types, a closed
// session or a failed open give nullptr.
std::unique_ptr<DbLink> UiSession::OpenDBLink(std::int32_t type, std::int32_t /*flags*/) {
  if (!on_) return nullptr;
  if (type == 1) return std::make_unique<DbLink>(on_->session(), on_->link());
  if (type != 0) return nullptr;
  runtime::LinkHandle link = 0;
  if (runtime::LinkOpen(on_->session().id(), &on_->database(), &link) != status::kOk)
    return nullptr;
  return std::make_unique<DbLink>(on_->session(), link, true);
}

// Levels begun here and not ended are rolled back first, because TransactionEnd reaches the
// database through the link that is closed next.
DbLink::~DbLink() {
  while (levels_ > 0)
    if (TransactionRollback() != status::kOk) break;
  if (owned_) runtime::LinkClose(link_);
}

// The link is looked up on each call instead of keeping a database pointer, since the link may
// have gone meanwhile. A level is counted once Begin has succeeded.
Status DbLink::TransactionBegin() {
  runtime::Link link;
  const Status s = runtime::LinkFind(link_, &link);
  if (s != status::kOk) return s;
  const Status begun = link.database->Begin();
  if (begun == status::kOk) ++levels_;
  return begun;
}

Status DbLink::TransactionCommit() { return TransactionEnd(true); }
Status DbLink::TransactionRollback() { return TransactionEnd(false); }

// Ends the innermost level for both commit and rollback. levels_ counts what was begun through
// this DbLink, so a caller cannot end a level it did not begin here, even if the database has one
// open.
Status DbLink::TransactionEnd(bool commit) {
  if (levels_ == 0) return db::kNoTransaction;
  runtime::Link link;
  const Status s = runtime::LinkFind(link_, &link);
  if (s != status::kOk) {
    levels_ = 0;  // the link and its database are gone, and every level with them
    return s;
  }
  --levels_;
  // Suppose three levels were begun and this commit fails, leaving the database at depth 0:
  // levels_ is 2 after the decrement and is then lowered to 0, so the destructor does not try to
  // roll back levels that are gone.
  const Status ended = commit ? link.database->Commit() : link.database->Rollback();
  // A failed end rolls back every level of the database.
  if (levels_ > link.database->transaction_depth()) levels_ = link.database->transaction_depth();
  return ended;
}

// Gives the user ID, the company ID and the company's name; each is empty when it is not
// available. All three pointers must be valid.
void UiSession::SignOnInfo(std::string* user, std::string* text2, std::string* text3) const {
  *user = on_ ? on_->session().user_id() : "";
  *text2 = CompanyID();
  services::CompanyProfile profile;
  *text3 = on_ && on_->session().data().Profile(&profile) == status::kOk ? profile.name : "";
}

// Answers for the company signed on to; any other company, or a closed session, gives false.
bool UiSession::SecurityOn(std::string_view company) const {
  return on_ && company == CompanyID() && on_->session().application_security();
}

// Fills in the description alone; *out is untouched when the code is not found.
bool UiSession::GetCurrency(std::string_view code, CurrencyObject* out) const {
  services::Currency currency;
  if (!on_ || on_->session().data().FindCurrency(code, &currency) != status::kOk) return false;
  out->description = currency.description;
  return true;
}

// Adds the object to the desktop as a side effect: the handle returned is what a launch event
// later carries back to DesktopHost::Host, which finds the program and key by it. Each call makes
// a new handle.
bool UiSession::GetLaunchInfo(std::string_view program_id, std::string_view object_key,
                              std::string* target_class, std::string* object_handle,
                              std::string* code_base) const {
  if (desktop_ == nullptr) return false;
  *object_handle = desktop_->NewObjectHandle(std::string(program_id), std::string(object_key));
  *target_class = "Accpac" + std::string(program_id) + "UICtrl";
  *code_base = "qmdesk:" + std::string(program_id);
  return true;
}

// The key of the object this session was created for, looked up by its handle; empty when the
// desktop does not know it.
std::string UiSession::ObjectKey() const {
  HostedObject o;
  return desktop_ != nullptr && desktop_->FindObject(object_handle_, &o) ? o.object_key : "";
}

void UiSession::RegisterSessionWindow(std::int32_t window, std::string name) {
  windows_.emplace_back(window, std::move(name));
}

// The user ID comes from this session, but the value is read through the desktop's store and thus
// its own sign-on, so screens of one desktop share their preferences.
Status UiSession::ReadUserPreference(std::string_view program, std::string_view key,
                                     std::string* value) const {
  if (!on_) return status::kHostFailure;
  return desktop_->preferences().Read(on_->session().user_id(), program, key, value);
}

Status UiSession::WriteUserPreference(std::string_view program, std::string_view key,
                                      std::string_view value) const {
  if (!on_) return status::kHostFailure;
  return desktop_->preferences().Write(on_->session().user_id(), program, key, value);
}

Status UiSession::DeleteUserPreference(std::string_view program, std::string_view key) const {
  if (!on_) return status::kHostFailure;
  return desktop_->preferences().Delete(on_->session().user_id(), program, key);
}

// *out is cleared first, so on an early return the caller sees no controls left from an earlier
// call.
Status UiSession::HiddenControlsOfUser(std::string_view screen_key,
                                       std::vector<std::string>* out) const {
  out->clear();
  if (!on_) return status::kHostFailure;
  std::string profile;
  Status s = desktop_->preferences().ProfileOf(on_->session().user_id(), &profile);
  if (s == status::kNotFound) return status::kOk;  // no profile hides nothing
  if (s) return s;
  return desktop_->preferences().HiddenControls(profile, screen_key, out);
}

// ---- SessionManager

std::unique_ptr<UiSession> SessionManager::CreateSession(const std::string& object_handle,
                                                         std::int32_t session_id,
                                                         std::string* error) {
  // session_id is the desktop's number from the registry, which Host passes to the screen, not the
  // ID of a services session. The handle must also be one that this desktop issued.
  DesktopSignOn* desktop = DesktopSignOn::Find(session_id);
  if (desktop == nullptr || !desktop->FindObject(object_handle, nullptr)) {
    if (error != nullptr) *error = "no desktop session " + std::to_string(session_id);
    return nullptr;
  }
  std::unique_ptr<UiSession> s(new UiSession());
  s->desktop_ = desktop;
  s->object_handle_ = object_handle;
  // Each screen session gets a sign-on of its own, opened with the desktop's settings and resolved
  // language. On failure the half-built session is dropped and the error is left to SignOn::Open.
  if (signon::SignOn::Open(OptionsOf(desktop->settings(), desktop->language()), &s->on_, error)) {
    return nullptr;
  }
  return s;
}

// Gives nullptr when no language is set or the library does not open, so callers must check the
// result. The library is chosen by language and name together.
std::shared_ptr<const services::Localizer> SessionManager::OpenLibrary(
    std::string_view name) const {
  if (language_.empty()) return nullptr;
  std::shared_ptr<const services::Localizer> out;
  if (libraries_.Open({language_, std::string(name)}, &out) != status::kOk) return nullptr;
  return out;
}

// The first argument is ignored: screen and message resources both come from OpenLibrary by name.
std::shared_ptr<const services::Localizer> SessionManager::ScreenResources(
    std::string_view, std::string_view name) const {
  return OpenLibrary(name);
}

std::shared_ptr<const services::Localizer> SessionManager::MessageResources(
    std::string_view, std::string_view name) const {
  return OpenLibrary(name);
}

// The library's name is derived from the language, so a language without a template library gives
// nullptr.
std::shared_ptr<const services::Localizer> SessionManager::TemplateResources() const {
  services::LibraryName name;
  if (services::TemplateLibraryName(language_, &name) != status::kOk) return nullptr;
  return OpenLibrary(name.name);
}

}  // namespace host::desktop
