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
#include "view_access.h"

namespace screens::framework {

namespace ui = host::ui;
namespace client = host::client;

namespace {
constexpr std::int32_t kNoEntry = 999;  // PostCompose: a position without a view
constexpr std::size_t kComposeRotoSize = 7;
}  // namespace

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
  std::vector<char> buffer(static_cast<std::size_t>(size) + kComposeRotoSize, '\0');
  std::int16_t count = 0;
  QmRequest read{};
  read.operation = QM_OP_COMPOSE_INFO;
  read.ptr[0] = buffer.data();
  read.ptr[1] = &count;
  if (!SendOp("ViewCompose", read)) return false;
  for (std::int16_t i = 0; i < count; ++i) {
    const char* at = buffer.data() + static_cast<std::size_t>(i) * kComposeRotoSize;
    names->emplace_back(at, strnlen(at, kComposeRotoSize));
  }
  return true;
}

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

bool ViewAccess::PostCompose(const std::vector<std::int32_t>& entries) {
  if (services_.views == nullptr) return Fail("PostCompose", "No view table.");
  std::vector<QmViewHandle> partners(entries.size(), QmViewHandle{0, 0});
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i] == kNoEntry) continue;
    ViewTable::Entry* other = services_.views->At(entries[i]);
    if (other == nullptr || other->view == nullptr)
      return Fail("PostCompose", "Entry " + std::to_string(entries[i]) + " holds no view.");
    partners[i] = other->view->handle();
  }
  return Compose(partners, "PostCompose");
}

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

bool ViewAccess::xApiViewBlkPut(const std::vector<std::int32_t>& fields,
                                const std::vector<ui::Value>& values, bool verify) {
  if (fields.size() != values.size())
    return Fail("xApiViewBlkPut", "The fields and the values differ in number.");
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (!Put(std::to_string(fields[i]), values[i], verify, "xApiViewBlkPut")) return false;
  return true;
}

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

std::int32_t ViewAccess::Transaction(std::string_view label,
                                     host::Status (host::db::Database::*call)()) {
  host::db::Database* db = CompanyDatabase(label);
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

bool ViewAccess::SecCheck(const std::string& resource) {
  if (services_.company_link == nullptr) return Fail("SecCheck", "No company link.");
  return services_.company_link->HasSecurity(resource);
}

std::string ViewAccess::SessionVersion() {
  return OpenSession("SessionVersion") != nullptr ? std::string(kSessionVersion) : std::string();
}

std::string ViewAccess::SessionAppID() {
  if (OpenSession("SessionAppID") == nullptr) return {};
  // The screen's application: the two letters after "Accpac" in its
  // deliverable ("AccpacQM1200", "AccpacYP1100"), in capitals.
  const std::string d = services_.deliverable != nullptr ? services_.deliverable : "";
  std::string app = d.size() >= 8 ? d.substr(6, 2) : std::string("QM");
  for (char& c : app) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return app;
}

std::int32_t ViewAccess::SessionProductSeries() {
  return OpenSession("SessionProductSeries") != nullptr ? kProductSeries : 0;
}

std::int32_t ViewAccess::SessionDBSeries() {
  return OpenSession("SessionDBSeries") != nullptr ? kDBSeriesSQLite : 0;
}

}  // namespace screens::framework
