// ViewAccess: revisions, composition, block get and put, transactions of
// the company link, the security check and the session facts that are the
// host's own values.
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/db/database.h"
#include "host/runtime/links.h"
#include "host/runtime/request.h"
#include "host/core/text.h"
#include "host/ui/data_source.h"
#include "startup.h"
#include "view_access.h"

namespace screens::framework {

namespace ui = host::ui;
namespace client = host::client;

namespace {
constexpr std::int32_t kNoEntry = 999;  // PostCompose: a position without a view
// The width of one ID in the view's compose list, where the IDs stand back to back: the third one
// starts at byte 14.
constexpr std::size_t kComposeRotoSize = 7;
}  // namespace

// The level travels in word3, as it does for xApiRevisionPost and RevisionDirty. It is passed on
// as given, with no range check here.
bool ViewAccess::xApiRevisionCancel(std::int32_t level) {
  QmRequest r{};
  r.operation = QM_OP_REVISION_CANCEL;
  r.word3 = level;
  return SendOp("xApiRevisionCancel", r);
}

bool ViewAccess::xApiRevisionPost(std::int32_t level) {
  QmRequest r{};
  r.operation = QM_OP_REVISION_POST;
  r.word3 = level;
  return SendOp("xApiRevisionPost", r);
}

// Behind both xApiRevisionUnposted and xApiRevisionExists, which differ only in the label a
// failure is recorded under. False means either a level without changes or a failed request; only
// the recorded failure tells them apart.
bool ViewAccess::RevisionDirty(std::int32_t level, std::string_view label) {
  std::int32_t dirty = 0;
  QmRequest r{};
  r.operation = QM_OP_REVISION_DIRTY;
  r.word3 = level;
  r.ptr[0] = &dirty;
  return SendOp(label, r) && dirty != 0;
}

bool ViewAccess::xApiRevisionUnposted(std::int32_t level) {
  return RevisionDirty(level, "xApiRevisionUnposted");
}

// Asks the view twice: first without a buffer, to learn the size of the list, then with one, to
// get the IDs and their count. True with an empty list means that the view composes with nothing,
// which is not a failure.
bool ViewAccess::ComposeNames(std::vector<std::string>* names) {
  names->clear();
  ViewTable::Entry* e = Current();
  if (e == nullptr) return Fail("ViewCompose", "No view is open.");
  std::int16_t size = 0;
  QmRequest ask{};
  ask.operation = QM_OP_COMPOSE_INFO;
  ask.ptr[1] = &size;
  if (!SendOp("ViewCompose", ask)) return false;
  if (size <= 0) return true;
  // The size is taken as bytes, and one zeroed slot is added: a size of 14 gives a buffer of 21
  // bytes, with the IDs at 0 and 7.
  std::vector<char> buffer(static_cast<std::size_t>(size) + kComposeRotoSize, '\0');
  std::int16_t count = 0;
  QmRequest read{};
  read.operation = QM_OP_COMPOSE_INFO;
  read.ptr[0] = buffer.data();
  read.ptr[1] = &count;
  if (!SendOp("ViewCompose", read)) return false;
  for (std::int16_t i = 0; i < count; ++i) {
    const char* at = buffer.data() + static_cast<std::size_t>(i) * kComposeRotoSize;
    // An ID that fills its slot has no terminator, so the length is capped at the slot's width;
    // otherwise the text would run on into the next ID.
    names->emplace_back(at, strnlen(at, kComposeRotoSize));
  }
  return true;
}

// Partners count by position, so a missing one must be passed as the empty handle {0, 0}; leaving
// it out would shift those after it.
bool ViewAccess::Compose(const std::vector<QmViewHandle>& partners, std::string_view label) {
  ViewTable::Entry* e = Current();
  if (e == nullptr) return Fail(label, "No view is open.");
  return Answered(Call([&] { return e->view->Compose(partners); }), label);
}

bool ViewAccess::ViewCompose() {
  std::vector<std::string> names;
  if (!ComposeNames(&names) || names.empty()) return false;
  // Each partner is the first entry of the table holding an open view of
  // that ID; none: an empty position.
  std::vector<QmViewHandle> partners(names.size(), QmViewHandle{0, 0});
  // The search goes by entry number, not by age: with the same ID open in entries 4 and 9, entry 4
  // is taken even if it was opened later. IDs must match exactly.
  for (std::size_t i = 0; i < names.size(); ++i) {
    for (int n = 0; n < ViewTable::kEntries; ++n) {
      ViewTable::Entry* other = services_.views->At(n);
      if (other->view != nullptr && other->roto_id == names[i]) {
        partners[i] = other->view->handle();
        break;
      }
    }
  }
  return Compose(partners, "ViewCompose");
}

// Every entry is resolved before anything is composed, so one bad entry leaves the view's
// composition as it was. Entries {3, 999, 5} give three positions, the middle one empty.
bool ViewAccess::PostCompose(const std::vector<std::int32_t>& entries) {
  if (services_.views == nullptr) return Fail("PostCompose", "No view table.");
  std::vector<QmViewHandle> partners(entries.size(), QmViewHandle{0, 0});
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // 999 lies outside the table's entries (0 to 300), so it cannot hide a real one; it has to be
    // caught before the lookup, which would report it as a failure.
    if (entries[i] == kNoEntry) continue;
    ViewTable::Entry* other = services_.views->At(entries[i]);
    if (other == nullptr || other->view == nullptr)
      return Fail("PostCompose", "Entry " + std::to_string(entries[i]) + " holds no view.");
    partners[i] = other->view->handle();
  }
  return Compose(partners, "PostCompose");
}

// All or nothing: when fields {1, 5, 9} are asked for and 5 fails, the caller gets an empty list,
// not the value of 1. After a success the value at each position belongs to the field at the same
// position.
bool ViewAccess::xApiViewBlkGet(const std::vector<std::int32_t>& fields,
                                std::vector<ui::Value>* values) {
  values->clear();
  ViewTable::Entry* e = Current();
  if (e == nullptr) return Fail("xApiViewBlkGet", "No view is open.");
  for (std::int32_t id : fields) {
    std::string text;
    const client::Outcome o = Call([&] { return e->view->Get(std::to_string(id), &text); });
    if (!o.ok()) {
      values->clear();
      return Fail("xApiViewBlkGet", "The view answered " + std::to_string(o.status) + ".",
                  o.status);
    }
    values->emplace_back(text);
  }
  return true;
}

// Unlike xApiViewBlkGet this can stop halfway: fields are put in the order given, and when the
// second of three is refused, the first has already been put and the third is not tried. Nothing
// here takes the earlier puts back.
bool ViewAccess::xApiViewBlkPut(const std::vector<std::int32_t>& fields,
                                const std::vector<ui::Value>& values, bool verify) {
  if (fields.size() != values.size())
    return Fail("xApiViewBlkPut", "The fields and the values differ in number.");
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (!Put(std::to_string(fields[i]), values[i], verify, "xApiViewBlkPut")) return false;
  return true;
}

// Looked up from the link's handle on each call and not kept, so no pointer outlasts its link
// here. A null answer comes with a failure recorded under `label`.
host::db::Database* ViewAccess::CompanyDatabase(std::string_view label) {
  host::runtime::Link link;
  if (services_.company_link == nullptr ||
      host::runtime::LinkFind(services_.company_link->handle(), &link) != 0 ||
      link.database == nullptr) {
    Fail(label, "No company link.");
    return nullptr;
  }
  return link.database;
}

// One path for begin, commit and rollback, which differ only in the member function passed. The
// caller gets the database's own status, and a status other than kOk is recorded as well.
std::int32_t ViewAccess::Transaction(std::string_view label,
                                     host::Status (host::db::Database::*call)()) {
  host::db::Database* db = CompanyDatabase(label);
  // 0 would tell the caller that the transaction call was done. CompanyDatabase records its
  // failure without a number, so the general host failure is answered when there is no number to
  // give.
  if (db == nullptr) return failure_number_ != 0 ? failure_number_ : host::status::kHostFailure;
  const host::Status s = (db->*call)();
  if (s != host::status::kOk) Fail(label, "The database answered " + std::to_string(s) + ".", s);
  return s;
}

std::int32_t ViewAccess::xApiTransactionBegin() {
  return Transaction("xApiTransactionBegin", &host::db::Database::Begin);
}
std::int32_t ViewAccess::xApiTransactionCommit() {
  return Transaction("xApiTransactionCommit", &host::db::Database::Commit);
}
std::int32_t ViewAccess::xApiTransactionRollback() {
  return Transaction("xApiTransactionRollback", &host::db::Database::Rollback);
}

// False has two meanings: the user lacks the right, or there is no company link. Only the second
// records a failure here.
bool ViewAccess::SecCheck(const std::string& resource) {
  if (services_.company_link == nullptr) return Fail("SecCheck", "No company link.");
  return services_.company_link->HasSecurity(resource);
}

// The session serves only as a condition: the constant is answered while it is open, else an empty
// string, with the failure recorded by OpenSession. SessionProductSeries and SessionDBSeries work
// the same way with 0.
std::string ViewAccess::SessionVersion() {
  return OpenSession("SessionVersion") != nullptr ? std::string(kSessionVersion) : std::string();
}

std::string ViewAccess::SessionAppID() {
  if (OpenSession("SessionAppID") == nullptr) return {};
  // The screen's application: the two letters after "Accpac" in its
  // deliverable ("AccpacQM1200", "AccpacYP1100"), in capitals.
  const std::string d = services_.deliverable != nullptr ? services_.deliverable : "";
  // Eight characters are the least that hold both letters: "AccpacYP1100" gives "YP". A shorter or
  // absent deliverable gives "QM", and the test also keeps substr from throwing on a start past
  // the end.
  std::string app = d.size() >= 8 ? d.substr(6, 2) : std::string("QM");
  for (char& c : app) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return app;
}

std::int32_t ViewAccess::SessionProductSeries() {
  return OpenSession("SessionProductSeries") != nullptr ? kProductSeries : 0;
}

// 0 stands for a failure here, although the published set uses it for ACCPAC_DB_PERVASIVE; the
// only series this host answers is 1, so the two cannot be confused.
std::int32_t ViewAccess::SessionDBSeries() {
  return OpenSession("SessionDBSeries") != nullptr ? kDBSeriesSQLite : 0;
}

}  // namespace screens::framework

namespace screens::framework {

bool ViewAccess::xApiViewTableEmpty() {
  return RunOp(QM_OP_DELETE_ALL, "xApiViewTableEmptyErr");
}

// A failed init stops before the insert, so the fields of the previous record are not inserted
// again. When the insert fails, the init is not undone. Both steps record under the same label.
bool ViewAccess::xApiViewRecordGenerate(bool Sw) {
  if (!RunOp(QM_OP_INIT, "xApiViewRecordGenerate")) return false;
  return !Sw || RunOp(QM_OP_INSERT, "xApiViewRecordGenerate");
}

// The selection is separate from the browse: browse_filter_ and record_number_ are not touched, so
// the record number methods go on with ViewBrowse's filter. Ascending with origin 0 sends flags 3;
// descending with another origin sends 0.
bool ViewAccess::xApiViewFilterSelect(std::string_view filter, bool ascending, std::int32_t key,
                                      std::int32_t origin) {
  // A string_view need not end in a NUL, and the request takes a bare pointer without a length.
  // The copy must live until SendOp returns.
  std::string text(filter);
  QmRequest r{};
  r.operation = QM_OP_FILTER_SELECT;
  // Flags: 1 ascending; 2 from the first record (origin 0).
  r.word2 = (ascending ? 1 : 0) | (origin == 0 ? 2 : 0);
  r.word3 = key;
  r.ptr[0] = text.data();
  return SendOp("xApiViewFilterSelect", r);
}

bool ViewAccess::xApiViewFilterFetch(bool lock) {
  ViewTable::Entry* e = Current();
  if (e == nullptr) return Fail("xApiViewFilterFetch", "No view is open.");
  QmRequest r{};
  r.operation = QM_OP_FILTER_FETCH;
  r.word2 = lock ? 1 : 0;
  // Sent through Call and not SendOp, because the status must be looked at before a failure is
  // recorded. It is compared only when the call reached the view.
  const client::Outcome o = Call([&] { return e->view->Send(r); });
  // The end of the selection answers False without a failure.
  if (o.reached() && (o.status == 1 || o.status == 1021 || o.status == 121)) return false;
  return Answered(o, "xApiViewFilterFetch");
}

bool ViewAccess::xApiViewReadLock() { return Found(QM_OP_READ_LOCK, "xApiViewReadLock"); }

// Talks to the view directly and not through Call, so neither the last status nor the recorded
// failure changes.
std::vector<ViewKey> ViewAccess::ViewKeys() {
  std::vector<ViewKey> keys;
  ViewTable::Entry* e = Current();
  if (e == nullptr) return keys;
  std::int16_t count = 0;
  QmRequest r{};
  r.operation = QM_OP_KEY_COUNT;
  r.ptr[0] = &count;
  if (!e->view->Send(r).ok()) return keys;
  for (std::int32_t order = 0; order < count; ++order) {
    ViewKey key;
    key.order = order;
    client::Outcome o;
    const std::vector<std::int32_t> numbers =
        host::ui::KeyFieldNumbers(*e->view, order, &o, &key.name);
    // A key that cannot be read ends the list but keeps those before it: with four keys and the
    // third failing, the first two are answered.
    if (!o.ok()) break;
    for (std::int32_t n : numbers) {
      client::Field f;
      // A field that cannot be looked up is listed by its number, so the key keeps its full count
      // of fields in their order.
      key.fields.push_back(e->view->FindField(std::to_string(n), &f).ok() ? f.name
                                                                          : std::to_string(n));
    }
    keys.push_back(std::move(key));
  }
  return keys;
}

// Only noted in the table entry: no request goes to the view, and the value is not checked against
// the SYSACCS_ constants.
bool ViewAccess::ViewSysAccess(std::int32_t access) {
  ViewTable::Entry* e = Current();
  if (e == nullptr) return Fail("ViewSysAccess", "No view is open.");
  e->system_access = access;
  return true;
}

// Without a view the answer is 0, the same as SYSACCS_NORMAL, and no failure is recorded here.
std::int32_t ViewAccess::system_access() {
  ViewTable::Entry* e = Current();
  return e != nullptr ? e->system_access : 0;
}

ui::Value ViewAccess::GetActiveApp(std::string_view id, std::int16_t* active,
                                   std::string* version) {
  *active = 0;
  // Both outputs are reset before the first check, so each early return leaves them at "not
  // active".
  version->clear();
  std::vector<host::services::Application> apps;
  if (services_.company_link == nullptr) {
    Fail("GetAciveApp", "No company link.");
    return {};
  }
  if (const host::Status s = services_.company_link->ActiveApplications(&apps); s != 0) {
    Fail("GetAciveApp", "The company answered " + std::to_string(s) + ".", s);
    return {};
  }
  for (const host::services::Application& a : apps) {
    if (a.code != id) continue;
    *active = 1;
    *version = a.version;
    break;
  }
  return {};
}

// Without a shared start-up there is nothing that could have failed, so null counts as OK.
bool ViewAccess::StartupOK() { return services_.shared == nullptr || services_.shared->StartupOK(); }

// Replaces what `vbStrng` held. The length is passed along, so a zero byte does not cut the input
// short. The result can be longer than the input: byte 0x80, the euro sign, takes three bytes in
// UTF-8.
void ViewAccess::FromByteStr(const std::vector<std::uint8_t>& Buf, std::string& vbStrng) {
  vbStrng = host::core::Cp1252ToUtf8(
      std::string_view(reinterpret_cast<const char*>(Buf.data()), Buf.size()));
}

}  // namespace screens::framework
