/*
 * Lets screens work with views through a table of numbered entries, where the object's current
 * index picks the entry that the open, put, fetch, insert and close calls act on. OpenEntry fills
 * an entry, ViewBrowse sets the range, the fetch methods step through it and ViewClose frees the
 * entry. Calls to a view run through Call, which records the status, and failures pass through
 * Fail, which keeps description, number and label and answers False. The table shares one company
 * link between its entries, while each system view gets a new system link. GetViewKey stands
 * apart: it opens and closes a view of its own.
 */
#include "view_access.h"

#include <algorithm>

#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/runtime/request.h"
#include "host/services/session.h"
#include "screen_messages.h"
#include "text_routines.h"

namespace screens::framework {

namespace ui = host::ui;
namespace client = host::client;

namespace {

constexpr std::int16_t kNoEntryAnswer = 10;  // ViewOpen of "CX0000" in "CX"

// The cast to unsigned char matters: toupper is undefined for negative values, which a plain char
// can hold for characters above 127.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A field's value as the fetch routines copy it: a boolean as 0 or 1, a
// text without trailing (and, `trim_leading`, leading) blanks.
ui::Value Copied(const client::Field& field, const std::string& text, bool trim_leading) {
  if (field.shape.type == host::core::FieldType::kBool) {
    // Case and outer blanks don't count: " false " and "0" give 0, while any other text, such as
    // "True" or "1", gives 1.
    const std::string u = Upper(host::core::TrimmedBlanksBothEnds(text));
    return ui::Value(static_cast<std::int32_t>(u == "0" || u == "FALSE" ? 0 : 1));
  }
  if (field.shape.type == host::core::FieldType::kText)
    return ui::Value(trim_leading ? host::core::TrimmedBlanksBothEnds(text) : host::core::Trimmed(text));
  // Other types, numbers and dates among them, pass on exactly as the view gave them.
  return ui::Value(text);
}

}  // namespace

// An entry counts as free when it holds no view, whatever its other members say. Closing entry 0
// while 1 and 2 stay open makes 0 the next one handed out; -1 means the table is full.
int ViewTable::LowestFree() const {
  for (int i = 0; i < kEntries; ++i)
    if (entries_[i].view == nullptr) return i;
  return -1;
}

ViewTable::Entry* ViewTable::At(int index) {
  return index >= 0 && index < kEntries ? &entries_[index] : nullptr;
}

// Each view is closed and destroyed before its link is let go, because the view was opened through
// that link's client. The shared company link goes last, and the next company view opened creates
// it again.
void ViewTable::Clear() {
  for (Entry& e : entries_) {
    if (e.view) e.view->Close();
    e.view.reset();
    e.link.reset();
    e.roto_id.clear();
  }
  company_link.reset();
}

int ViewTable::OpenCount() const {
  int n = 0;
  for (const Entry& e : entries_) n += e.view != nullptr;
  return n;
}

// Null covers three cases: no table, an index out of range, and an entry whose view is closed or
// was not opened. Callers can therefore use e->view without a further check.
ViewTable::Entry* ViewAccess::Current() {
  if (services_.views == nullptr) return nullptr;
  ViewTable::Entry* e = services_.views->At(xApiViewIndex);
  return e != nullptr && e->view != nullptr ? e : nullptr;
}

// Null when there is no open session, so callers must test the answer before posting or reading
// messages.
host::services::ErrorList* ViewAccess::Errors() const {
  return services_.session != nullptr && services_.session->IsOpened()
             ? &services_.session->Errors()
             : nullptr;
}

// Answers False in every case, so a caller can record the failure and return in one statement.
// Call it after the failing operation, since it reads the messages that operation left on the
// session's list.
bool ViewAccess::Fail(std::string_view label, std::string description, std::int32_t number) {
  failure_description_ = std::move(description);
  failure_number_ = number;
  failure_label_ = std::string(label);
  // Each distinct message of the session's list (or, with none, the
  // failure's description) goes to LogErrorLine as an error line; what
  // stays is the last distinct message, and the list itself for the screen.
  const std::string tail = " (ACCPAC - " + failure_label_ + ")";
  host::services::ErrorList* errors = Errors();
  std::string last;
  if (errors != nullptr) {
    for (const auto& m : errors->messages()) {
      // Only neighbouring repeats are skipped: the messages A, A, B, A give three lines, A, B and
      // A.
      if (m.text == last) continue;
      last = m.text;
      std::string line = last + tail;
      LogErrorLine(line);
    }
  }
  if (last.empty()) {
    std::string line = failure_description_ + tail;
    LogErrorLine(line);
  }
  // Empty when the session gave no message; the description is then found only in
  // failure_description_ and the logged line.
  LastMessage = last;
  return false;
}

client::Outcome ViewAccess::Call(const std::function<client::Outcome()>& call) {
  // The call's messages are on the session's list already (the link's
  // client leaves it alone); a refusal is posted as text.
  client::Outcome o = call();
  host::services::ErrorList* errors = Errors();
  if (errors != nullptr && !o.reached()) {
    errors->PostText(host::services::kPriorityError, o.refused);
  }
  // Stored for good and bad outcomes alike, so a later call, even a Close, overwrites the status
  // of an earlier failure.
  last_status_ = o.status;
  return o;
}

bool ViewAccess::OpenSystemLink() {
  // A new link replaces the object's previous one; that one closes with the
  // last view opened through it.
  system_link_.reset();
  if (services_.session == nullptr) return Fail("Open", "No session.");
  std::unique_ptr<host::desktop::DbLink> link = services_.session->OpenDBLink(0, 1);
  if (link == nullptr) return Fail("Open", "The system link could not be opened.");
  // Session and handle are read while link still owns the object, because the next statement hands
  // link over to the ViewLink.
  host::services::Session& session = link->session();
  const host::runtime::LinkHandle handle = link->handle();
  system_link_ = std::make_shared<ViewLink>(session, handle, std::move(link));
  return true;
}

// Drops only this object's share of the link. Table entries opened through it hold their own
// share, so their views go on working.
void ViewAccess::SystemLinkClose() { system_link_.reset(); }

bool ViewAccess::OpenInto(std::string_view view_id, std::string_view application_id,
                          client::View* view, std::shared_ptr<ViewLink>* link, bool* company,
                          const client::OpenOptions& options, std::string_view label) {
  *company = application_id != "CS" || view_id == "CS0001" || view_id == "CS0002";
  if (*company) {
    if (services_.views == nullptr || services_.company_link == nullptr)
      return Fail(label, "No company link.");
    // Created at the first company view and then shared by the whole table until Clear.
    if (services_.views->company_link == nullptr)
      services_.views->company_link = std::make_shared<ViewLink>(
          services_.company_link->session(), services_.company_link->handle());
    *link = services_.views->company_link;
  } else {
    if (!OpenSystemLink()) return false;
    *link = system_link_;
  }
  const client::Outcome o = Call([&] { return (*link)->client.Open(view_id, view, options); });
  if (!o.ok()) {
    return Fail(label, "View " + std::string(view_id) + " could not be opened.", o.status);
  }
  return true;
}

// Answers the number of the last field, so a view with 12 fields answers 11, and 0 when the open
// fails. The view is built outside the table and moved in only after a successful open, so a
// failure leaves the entry free.
std::int16_t ViewAccess::OpenEntry(std::string_view view_id, std::string_view application_id,
                                   const client::OpenOptions& options, std::string_view label) {
  // This pair is answered before the table is touched: no entry is taken and the current index
  // stays as it was.
  if (view_id == "CX0000" && application_id == "CX") return kNoEntryAnswer;
  if (services_.views == nullptr) return Fail(label, "No view table."), 0;
  const int free = services_.views->LowestFree();
  if (free < 0) return Fail(label, "Every view entry is taken."), 0;
  // The index moves before the open is tried. If the open fails, it points at a free entry, so
  // later calls report that no view is open instead of acting on the view that was current before.
  xApiViewIndex = static_cast<std::int16_t>(free);
  auto view = std::make_unique<client::View>();
  std::shared_ptr<ViewLink> link;
  bool company = true;
  if (!OpenInto(view_id, application_id, view.get(), &link, &company, options, label)) return 0;
  on_company_link_ = company;
  const std::int16_t answer = static_cast<std::int16_t>(view->Fields().size()) - 1;
  ViewTable::Entry* e = services_.views->At(free);
  // The entry's share of the link keeps a system link alive after OpenSystemLink replaces the
  // object's own.
  e->link = std::move(link);
  e->view = std::move(view);
  e->roto_id = std::string(view_id);
  e->options = options;
  browse_filter_.clear();
  browse_ascending_ = true;
  record_number_ = 0;
  return answer;
}

std::int16_t ViewAccess::ViewOpen(std::string_view view_id, std::string_view application_id) {
  return OpenEntry(view_id, application_id, {}, "ViewOpen");
}

// The entry is freed whatever Close answers, and closing without an open view is no failure. The
// index is left alone, so further calls find no view until another is opened or selected.
void ViewAccess::ViewClose() {
  ViewTable::Entry* e = Current();
  if (e == nullptr) return;
  Call([&] { return e->view->Close(); });
  e->view.reset();
  e->link.reset();
  e->roto_id.clear();
}

// Answers 0 without recording a failure when no view is open.
host::runtime::LinkHandle ViewAccess::ViewLinkHandle() {
  ViewTable::Entry* e = Current();
  return e != nullptr ? e->link->client.link() : 0;
}

// For operations that need no arguments. SendOp is the counterpart for those whose key, filter or
// pointers travel in a request.
bool ViewAccess::RunOp(std::int32_t operation, std::string_view label) {
  ViewTable::Entry* e = Current();
  if (e == nullptr) return Fail(label, "No view is open.");
  return Answered(Call([&] { return e->view->Run(operation); }), label);
}

bool ViewAccess::ViewCancel() { return RunOp(QM_OP_CANCEL, "ViewCancel"); }
bool ViewAccess::ViewInit() { return RunOp(QM_OP_INIT, "ViewInit"); }
bool ViewAccess::ViewDelete() { return RunOp(QM_OP_DELETE, "ViewDelete"); }
bool ViewAccess::ViewPost() { return RunOp(QM_OP_POST, "ViewPost"); }
bool ViewAccess::ViewProcess() { return RunOp(QM_OP_PROCESS, "ViewProcess"); }
bool ViewAccess::ViewVerify() { return RunOp(QM_OP_VERIFY, "ViewVerify"); }
bool ViewAccess::xApiViewRecordClear() { return RunOp(QM_OP_RECORD_CLEAR, "xApiViewRecordClear"); }

// The short circuit means Fail runs only for a bad outcome; a status of 1020, for example, is
// recorded as "The view answered 1020."
bool ViewAccess::Answered(const client::Outcome& o, std::string_view label) {
  return o.ok() || Fail(label, "The view answered " + std::to_string(o.status) + ".", o.status);
}

bool ViewAccess::SendOp(std::string_view label, QmRequest& request) {
  ViewTable::Entry* e = Current();
  if (e == nullptr) return Fail(label, "No view is open.");
  return Answered(Call([&] { return e->view->Send(request); }), label);
}

bool ViewAccess::ViewOrder(std::int32_t key) {
  QmRequest r{};
  r.operation = QM_OP_ORDER;
  r.word3 = key;  // the key number travels in word 3
  return SendOp("ViewOrder", r);
}

// Browses up to three times, each step only if the one before succeeded: unfiltered in the
// opposite direction, unfiltered in the wanted one, then with the filter. For an ascending browse
// the directions are descending, ascending, ascending. Filter and direction are remembered and the
// record number restarts at 0 even when a step fails.
bool ViewAccess::ViewBrowse(std::string_view filter, bool ascending) {
  ViewTable::Entry* e = Current();
  if (e == nullptr) return Fail("ViewBrowse", "No view is open.");
  client::Outcome o = Call([&] { return e->view->Browse("", !ascending); });
  if (o.ok()) o = Call([&] { return e->view->Browse("", ascending); });
  if (o.ok()) o = Call([&] { return e->view->Browse(filter, ascending); });
  browse_filter_ = std::string(filter);
  browse_ascending_ = ascending;
  record_number_ = 0;
  return Answered(o, "ViewBrowse");
}

bool ViewAccess::xApiViewDeleteFilter(std::string_view filter, std::int32_t strictness) {
  // The copy gives the request a writable, NUL-terminated buffer, which a string_view does not
  // promise. It must live until SendOp returns, because the request holds only its address.
  std::string text(filter);
  QmRequest r{};
  r.operation = QM_OP_FILTER_DELETE;
  r.word2 = strictness;
  r.ptr[0] = text.data();
  return SendOp("xApiViewDeleteFilterErr", r);
}

bool ViewAccess::xApiFilterCount(std::string_view filter, std::int32_t strictness,
                                 std::int32_t* count) {
  *count = 0;
  std::string text(filter);
  QmRequest r{};
  r.operation = QM_OP_FILTER_COUNT;
  r.word2 = strictness;
  r.ptr[0] = text.data();
  // The request carries the address of the caller's variable, so count must stay valid for the
  // whole call. It was set to 0 above and keeps that value when no view is open.
  r.ptr[1] = count;
  return SendOp("xApiFilterCount", r);
}

// An operation that answers a flag through its first pointer.
bool ViewAccess::Flag(std::int32_t operation, std::string_view label) {
  std::int32_t answer = 0;
  QmRequest r{};
  r.operation = operation;
  r.ptr[0] = &answer;
  return SendOp(label, r) && answer != 0;
}

bool ViewAccess::ViewExists() { return Flag(QM_OP_EXISTS, "ViewExists"); }
bool ViewAccess::ViewDirty() { return Flag(QM_OP_DIRTY, "ViewDirty"); }

// Separates a missing record from an error: both answer False, but statuses 1020 and 119 record no
// failure. They count only when the call reached the view, since a refused call says nothing about
// the record.
bool ViewAccess::Found(std::int32_t operation, std::string_view label) {
  ViewTable::Entry* e = Current();
  if (e == nullptr) return Fail(label, "No view is open.");
  const client::Outcome o = Call([&] { return e->view->Run(operation); });
  if (o.ok()) return true;
  if (o.reached() && (o.status == 1020 || o.status == 119)) return false;  // not found
  return Fail(label, "The view answered " + std::to_string(o.status) + ".", o.status);
}

bool ViewAccess::ViewRead() { return Found(QM_OP_READ, "ViewRead"); }

bool ViewAccess::ViewUpdate() {
  // The test for an open view comes first so that, without one, RunOp reports that instead of a
  // missing record. ViewExists also answers False when its own call fails, and the update is
  // cancelled then too.
  if (Current() != nullptr && !ViewExists()) {
    if (services_.messages != nullptr)
      services_.messages->PutErrorMsg("", 10136);
    return Fail("ViewUpdate", "Error: No current record exists, Update cancelled.");
  }
  return RunOp(QM_OP_UPDATE, "ViewUpdate");
}

bool ViewAccess::ViewInsert() {
  // The reverse of ViewUpdate's check: a record that already exists stops the insert before it is
  // sent. Without an open view the check is skipped and RunOp reports the failure.
  if (Current() != nullptr && ViewExists()) {
    if (services_.messages != nullptr)
      services_.messages->PutErrorMsg("", 10135);
    return Fail("ViewInsert", "Error: Record already exists, Insert cancelled.");
  }
  return RunOp(QM_OP_INSERT, "ViewInsert");
}

// The value travels as its text, whatever type it holds; verify is passed on to the view's Put.
bool ViewAccess::Put(std::string_view field, const ui::Value& value, bool verify,
                     std::string_view label) {
  ViewTable::Entry* e = Current();
  if (e == nullptr) return Fail(label, "No view is open.");
  return Answered(Call([&] { return e->view->Put(field, value.Text(), verify); }), label);
}

bool ViewAccess::ViewPut(std::string_view field, const ui::Value& value) {
  return Put(field, value, true, "ViewPut");
}

bool ViewAccess::ViewPutWithoutVerification(std::string_view field, const ui::Value& value) {
  if (value.Text().empty()) return true;  // an empty value is not put
  return Put(field, value, false, "ViewPutWithoutVerification");
}

ui::Value ViewAccess::ViewGet(std::string_view field) {
  ViewTable::Entry* e = Current();
  // The comma runs Fail for its record and then answers the value False, which ViewGet also gives
  // when reading a field fails outside the byte branch.
  if (e == nullptr) return Fail("ViewGet", "No view is open."), ui::Value(false);
  client::Field f;
  // The lookup does not go through Call, so a field that isn't found posts nothing here. Control
  // then falls to the plain Get below, which reports the failure.
  if (e->view->FindField(field, &f).ok() && f.shaped &&
      f.shape.type == host::core::FieldType::kBytes) {
    // A byte string: its bytes read as characters of the code page.
    std::vector<std::uint8_t> bytes;
    const client::Outcome o = Call([&] { return e->view->GetBytes(f, &bytes); });
    if (!o.ok()) {
      Fail("        ", "The view answered " + std::to_string(o.status) + ".", o.status);
      return ui::Value();
    }
    std::string text;
    FromByteStr(bytes, text);
    return ui::Value(text);
  }
  std::string text;
  const client::Outcome o = Call([&] { return e->view->Get(field, &text); });
  if (!o.ok()) {
    Fail("ViewGet", "The view answered " + std::to_string(o.status) + ".", o.status);
    return ui::Value(false);
  }
  return ui::Value(text);
}

// Tells the end of the set from an error: statuses 1, 1021 and 121 answer False and record
// nothing. A loop that must know why it stopped can't tell from the False alone.
bool ViewAccess::Fetched(std::int32_t operation, std::string_view label) {
  ViewTable::Entry* e = Current();
  if (e == nullptr) return Fail(label, "No view is open.");
  const client::Outcome o = Call([&] { return e->view->Run(operation); });
  // Nothing fetched (the end of the set) answers False without a failure.
  if (o.reached() && (o.status == 1 || o.status == 1021 || o.status == 121)) return false;
  return Answered(o, label);
}

bool ViewAccess::MoveNext() {
  const bool moved = Fetched(QM_OP_FETCH, "MoveNext");
  // Counts successful fetches since the last ViewOpen or ViewBrowse, so it is 1 on the first
  // record.
  if (moved) ++record_number_;
  return moved;
}

bool ViewAccess::Fetch(std::int32_t operation, std::string_view label,
                       std::vector<ui::Value>& values) {
  if (!Fetched(operation, label)) return false;
  // Counted as soon as the record is fetched, so a field that can't be read afterwards answers
  // False with the count already raised and the earlier elements already overwritten.
  ++record_number_;
  ViewTable::Entry* e = Current();
  const auto& fields = e->view->Fields();
  // Every field but the last, into the elements of the same numbers.
  for (std::size_t i = 0; i + 1 < fields.size(); ++i) {
    client::Field f;
    std::string text;
    // The field is looked up by its number, written as text, rather than by its name.
    if (!e->view->FindField(std::to_string(fields[i].second), &f).ok() ||
        !Call([&] { return e->view->Get(f, &text); }).ok())
      return Fail(label, "Field " + fields[i].first + " could not be read.");
    // The vector grows as needed but does not shrink: with 5 elements and a view of 4 fields,
    // elements 0 to 2 are replaced and 3 and 4 keep their old values.
    if (values.size() <= i) values.resize(i + 1);
    values[i] = Copied(f, text, false);
  }
  return true;
}

bool ViewAccess::ViewFetch(std::vector<ui::Value>& values) {
  return Fetch(QM_OP_FETCH, "ViewFetch", values);
}

bool ViewAccess::ViewFetchLock(std::vector<ui::Value>& values) {
  return Fetch(QM_OP_FETCH_LOCK, "ViewFetchLock", values);
}

// Finds one record by an expression such as "FIELD=VALUE" without using a table entry, so the
// current view and its browse stay undisturbed. A "CS" view on the system link does replace the
// object's system link.
bool ViewAccess::GetViewKey(std::string_view view_id, std::string_view application_id,
                            std::string_view expression, std::vector<ui::Value>* values) {
  client::View view;
  // Locals are destroyed in reverse order, so link is let go before view. Exits after a successful
  // open therefore close the view explicitly, and a new early return must do the same.
  std::shared_ptr<ViewLink> link;
  bool company = true;
  const auto failed = [&](std::string why, std::int32_t number = 0) {
    if (view.is_open()) Call([&] { return view.Close(); });
    return Fail("GetViewKey", std::move(why), number);
  };
  if (!OpenInto(view_id, application_id, &view, &link, &company))
    return failed(failure_description_, failure_number_);
  const auto& fields = view.Fields();
  // One empty value per field, the last included, unlike Fetch, which leaves the last one out.
  // Fields that can't be read later stay empty.
  values->assign(fields.size(), ui::Value());
  const std::size_t eq = expression.find('=');
  if (eq == std::string_view::npos) return failed("The key expression has no \"=\".");
  // The split is at the first "=", so "A=B=C" gives field "A" and value "B=C". Blanks around the
  // sign are kept in both parts.
  const std::string field(expression.substr(0, eq));
  const std::string value(expression.substr(eq + 1));
  client::Outcome o = Call([&] { return view.Put(field, value, false); });
  if (!o.ok()) return failed("The view answered " + std::to_string(o.status) + ".", o.status);
  // The filter is always the field and the quoted value: a value holding a
  // quote stays a value and cannot add conditions.
  const std::string filter = field + " = " + host::db::FilterQuote(value);
  o = Call([&] { return view.Browse(filter, true); });
  if (!o.ok()) return failed("The view answered " + std::to_string(o.status) + ".", o.status);
  o = Call([&] { return view.Run(QM_OP_FETCH); });
  bool found = o.ok();
  if (found) {
    std::string key;
    client::Field kf;
    // The fetched key is compared with the wanted value before anything is copied. Outer blanks
    // are ignored, so a key padded to its field length still matches.
    if (view.FindField(field, &kf).ok() && Call([&] { return view.Get(kf, &key); }).ok() &&
        host::core::TrimBlanksBothEnds(key) == host::core::TrimBlanksBothEnds(value)) {
      for (std::size_t i = 0; i < fields.size(); ++i) {
        client::Field f;
        std::string text;
        if (view.FindField(std::to_string(fields[i].second), &f).ok() &&
            Call([&] { return view.Get(f, &text); }).ok())
          (*values)[i] = Copied(f, text, true);
      }
    }
  }
  Call([&] { return view.Close(); });
  return found;
}

// The common guard of the session getters: it records the failure under the getter's own label and
// answers null, which they turn into an empty text or False.
host::desktop::UiSession* ViewAccess::OpenSession(std::string_view label) {
  if (services_.session == nullptr || !services_.session->IsOpened()) {
    Fail(label, "No session.");
    return nullptr;
  }
  return services_.session;
}

std::string ViewAccess::SessionUserId() {
  host::desktop::UiSession* s = OpenSession("SessionUserId");
  return s != nullptr ? s->session().user_id() : std::string();
}

std::string ViewAccess::SessionCompanyID() {
  host::desktop::UiSession* s = OpenSession("SessionCompanyID");
  return s != nullptr ? s->CompanyID() : std::string();
}

std::string ViewAccess::SessionCompanyName() {
  host::desktop::UiSession* s = OpenSession("SessionCompanyName");
  // SignOnInfo fills all three texts, but only the name is used; it stays empty without a session.
  std::string user, company, name;
  if (s != nullptr) s->SignOnInfo(&user, &company, &name);
  return name;
}

std::string ViewAccess::SessionHelpPath() {
  host::desktop::UiSession* s = OpenSession("SessionHelpPath");
  return s != nullptr ? s->HelpPath() : std::string();
}

bool ViewAccess::SessionIsRemote() {
  host::desktop::UiSession* s = OpenSession("SessionIsRemote");
  return s != nullptr && s->IsRemote();
}

// A plain question, so unlike the getters above it records no failure when the session is closed.
bool ViewAccess::SessionIsOpened() {
  return services_.session != nullptr && services_.session->IsOpened();
}

// Saves a copy of the session's messages, or replaces the current ones with that copy. With no
// list or an empty one it stops before either, so an earlier copy survives a save and a restore
// adds nothing.
void ViewAccess::SaveRestoreErrors(bool save) {
  save_mode_ = save;
  host::services::ErrorList* errors = Errors();
  if (errors == nullptr || errors->empty()) return;
  if (save) {
    saved_errors_ = errors->messages();
    saved_ = true;
    return;
  }
  errors->Clear();
  // The list is cleared even if nothing was ever saved. The saved copy is not used up, so it can
  // be restored again.
  if (!saved_) return;
  for (const auto& m : saved_errors_) {
    // An entry without text ends the restore; the ones after it are not put back.
    if (m.text.empty()) break;
    errors->Append(m);
  }
}

}  // namespace screens::framework
