/*
 * Turns text-level calls on views into numbered runtime requests and answers each with an Outcome
 * holding the status, the posted messages and the trace. A name goes through FindField to a Field
 * with its number and shape, which Put and Get use to convert between UTF-8 text and the view's
 * bytes. The session's error list and the trace sink are shared by the views of a client, so a
 * call runs as Begin, then the request, then Collect. With ErrorListUse::kKeep the list belongs to
 * someone else and only what a call added is reported; otherwise the client empties it.
 */
#include "host/client/client.h"

#include <atomic>
#include <cctype>
#include <charconv>
#include <cstring>
#include <utility>

#include "host/core/field_text.h"
#include "host/core/text.h"
#include "host/runtime/runtime.h"
#include "host/services/session.h"

namespace host::client {
namespace {

// A field given by number: a whole number within 32 bits.
bool FieldNumber(std::string_view word, std::int32_t* out) {
  // The whole word must parse: "12" gives 12, while "12A" stops at the A and "3000000000"
  // overflows, so both return false and are looked up as names.
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), *out);
  return ec == std::errc() && end == word.data() + word.size();
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  // toupper is undefined for negative values, which a plain char above 127 can be, hence the cast.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// A view's 10-character name field without its padding.
std::string NameOf(const char* buffer, std::size_t size) {
  std::string name(buffer, size);
  // The length 2 keeps the zero byte in the set; without it the literal would end at the space.
  // "VALUE" followed by five zeros or blanks becomes "VALUE", and a buffer of padding alone
  // becomes empty.
  const std::size_t end = name.find_last_not_of(std::string(" \0", 2));
  return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}

// The pseudo fields that hold numbers (FieldInfo knows none of them): the
// revision cache switch, the instance word, the constant 1, the revision
// dirty flag and the instance mode. Every other pseudo field is text.
const core::FieldShape* PseudoFieldShape(std::int32_t number) {
  static const core::FieldShape kInt16{core::FieldType::kInt16, 2, 0};
  static const core::FieldShape kInt32{core::FieldType::kInt32, 4, 0};
  // The shapes are static, so the returned pointer stays valid; null tells Shape to leave the
  // field unshaped, to be handled as text.
  switch (number) {
    case QM_FIELD_REVISION_CACHE: case QM_FIELD_ALWAYS_ONE: case QM_FIELD_REVISION_DIRTY:
    case QM_FIELD_MODE: return &kInt16;
    case QM_FIELD_INSTANCE_WORD: return &kInt32;
    default: return nullptr;
  }
}

std::string PriorityWord(std::int16_t priority) {
  switch (priority) {
    case services::kPriorityMessage:
      return "message";
    case services::kPriorityWarning:
      return "warning";
    case services::kPriorityError:
      return "error";
    default:
      return "priority " + std::to_string(priority);
  }
}

// The operations that write to the view's table.
bool Writes(std::int32_t operation) {
  // Send refuses these on a read-only view. An operation not listed is sent, so a new one that
  // writes has to be added here.
  switch (operation) {
    case QM_OP_INSERT: case QM_OP_UPDATE: case QM_OP_DELETE: case QM_OP_POST:
    case QM_OP_DELETE_ALL: case QM_OP_FILTER_DELETE: case QM_OP_REVISION_POST:
      return true;
    default:
      return false;
  }
}

// What a field without information is read as.
constexpr std::size_t kUnshapedSize = 256;

// One count for the whole process, shared by all clients. Relaxed order is enough because no other
// data is published through it.
std::atomic<std::uint64_t> requests{0};

// Every request the client sends goes through here, to be counted.
Status Request(QmViewHandle handle, QmRequest* request) {
  requests.fetch_add(1, std::memory_order_relaxed);
  return runtime::Run(handle, request);
}
// For opening and closing, which use combined runtime calls instead of Request; each counts as
// one.
void Counted() { requests.fetch_add(1, std::memory_order_relaxed); }

}  // namespace

std::uint64_t RequestCount() { return requests.load(std::memory_order_relaxed); }

std::vector<std::string> OutcomeLines(const Outcome& outcome) {
  std::vector<std::string> lines;
  for (const services::PostedMessage& m : outcome.messages) {
    const std::string word = PriorityWord(m.priority);
    const std::string text = core::Printable(m.text);
    // Number 0 means there is no message number to show: "error: text" instead of "error APP 12:
    // text".
    lines.push_back(m.number == 0 ? word + ": " + text
                                  : word + " " + core::Printable(m.application) + " " +
                                        std::to_string(m.number) + ": " + text);
  }
  for (const std::string& line : outcome.trace) lines.push_back("trace: " + core::Printable(line));
  return lines;
}

// ---- Client -------------------------------------------------------------

Client::Client(services::Session& session, runtime::LinkHandle link,
               std::shared_ptr<services::MemoryTraceSink> trace, ErrorListUse errors)
    : session_(session), link_(link), trace_(std::move(trace)), errors_(errors) {}

// A position in the error list, to be handed to DropSince later to remove what was posted after
// it.
std::size_t Client::Mark() const { return session_.errors().messages().size(); }

void Client::DropSince(std::size_t mark) const {
  if (errors_ == ErrorListUse::kKeep) {
    session_.errors().DropSince(mark);
    if (trace_) trace_->Clear();
  } else {
    // The list is the client's own here, so the mark is ignored and everything goes.
    Begin();
  }
}

// Begin and Collect are inline: every request runs them (they are the
// client's own, called from this file alone).
inline void Client::Begin() const {
  // There is one mark per client, so a second Begin before Collect would move the start of the
  // first call's messages.
  if (errors_ == ErrorListUse::kKeep) {
    mark_ = Mark();
  } else {
    session_.errors().Clear();
  }
  if (trace_) trace_->Clear();
}

inline Outcome Client::Collect(Status status) const {
  Outcome o;
  o.status = status;
  const std::vector<services::PostedMessage>& posted = session_.errors().messages();
  // With mark_ 3 and five messages posted, the last two are copied. They also stay in the list for
  // its owner, unlike in the other mode, where the list is emptied after the copy.
  if (errors_ == ErrorListUse::kKeep) {
    // A view may have cleared the list itself: then the call posted what is there.
    const std::size_t from = mark_ <= posted.size() ? mark_ : 0;
    o.messages.assign(posted.begin() + static_cast<std::ptrdiff_t>(from), posted.end());
  } else if (!posted.empty()) {  // most calls post nothing
    o.messages = posted;
    session_.errors().Clear();
  }
  if (trace_) o.trace = trace_->Take();
  return o;
}

// Answers without sending any request; the reason goes into refused, not into the error list.
// Begin still runs, so the trace of an earlier call does not linger.
Outcome Client::Refuse(std::string why) const {
  Begin();
  Outcome o;
  o.status = status::kInvalidValue;
  o.refused = std::move(why);
  return o;
}

Outcome Client::Open(std::string_view roto_id, View* out, std::string name) {
  return Open(roto_id, out, OpenOptions{}, std::move(name));
}

Outcome Client::Open(std::string_view roto_id, View* out, const OpenOptions& options,
                     std::string name) {
  // The old view is closed before Begin, so that its closing messages stay out of this call's
  // outcome. It is gone even if the new open then fails.
  if (out->is_open()) out->Close();
  Begin();
  QmViewHandle handle{};
  runtime::OpenArgs args;
  args.flags = options.flags;
  Counted();
  Outcome o = Collect(runtime::LoadAndOpen(roto_id, session_.id(), link_, args, &handle));
  // Only an error stops here, leaving *out closed; a warning status still yields an open view.
  if (IsError(o.status)) return o;
  View view;
  // The view keeps a plain pointer to the client and uses it again to close, so the client must
  // outlive it.
  view.client_ = this;
  view.handle_ = handle;
  view.read_only_ = options.read_only;
  view.name_ = name.empty() ? std::string(roto_id) : std::move(name);
  *out = std::move(view);
  return o;
}

Outcome Client::Create(std::string_view roto_id) {
  Begin();
  runtime::LibraryHandle library = 0;
  Status s = runtime::Load(roto_id, session_.id(), &library);
  // Only a loaded library is called and released. The request goes to the library with a zero view
  // half, since no view is open, and the release follows whatever status the creation gave.
  if (s == 0) {
    QmRequest r{};
    r.operation = QM_OP_CREATE;
    r.word3 = session_.id();
    r.word4 = link_;
    s = Request({library, 0}, &r);
    runtime::Release(library);
  }
  return Collect(s);
}

// ---- View ---------------------------------------------------------------

View::~View() {
  if (!is_open()) return;
  const Client* client = client_;
  // The client pointer and the mark are taken first because Close clears client_. Nobody can
  // receive the outcome of a destructor, so its messages are dropped instead of being left for the
  // next call.
  const std::size_t mark = client->Mark();
  Close();
  client->DropSince(mark);
}

View::View(View&& other) noexcept { *this = std::move(other); }

View& View::operator=(View&& other) noexcept {
  // Without this test a self-move would close the very view it should keep.
  if (this == &other) return *this;
  if (is_open()) Close();
  // The source is left without client and handle, so its destructor does not close the view a
  // second time. The block buffers are not moved, as each block Get fills them afresh.
  client_ = std::exchange(other.client_, nullptr);
  handle_ = std::exchange(other.handle_, QmViewHandle{});
  name_ = std::move(other.name_);
  read_only_ = std::exchange(other.read_only_, false);
  fields_loaded_ = std::exchange(other.fields_loaded_, false);
  fields_ = std::move(other.fields_);
  put_value_ = std::move(other.put_value_);
  return *this;
}

Outcome View::Close() {
  if (!is_open()) return {};
  // Client and handle are cleared whatever the runtime answers, so a failed close is not tried
  // again and a second Close returns an empty outcome.
  Client* client = std::exchange(client_, nullptr);
  client->Begin();
  Counted();
  Outcome o = client->Collect(runtime::CloseAndRelease(std::exchange(handle_, QmViewHandle{})));
  // The field list describes the view just closed; a view opened later must load its own.
  fields_loaded_ = false;
  fields_.clear();
  return o;
}

const std::vector<std::pair<std::string, std::int32_t>>& View::Fields() {
  if (fields_loaded_) return fields_;
  // Set before the requests, so a failed count leaves an empty list that is not asked for again
  // until the view is closed.
  fields_loaded_ = true;
  std::int16_t count = 0;
  QmRequest r{};
  r.operation = QM_OP_FIELD_COUNT;
  r.ptr[0] = &count;
  if (IsError(Request(handle_, &r))) return fields_;
  // Field indexes start at 1. An index the view refuses is skipped, so a position in fields_ says
  // nothing about the index.
  for (std::int32_t i = 1; i <= count; ++i) {
    char name[10] = {};
    std::int32_t number = 0;
    QmRequest q{};
    q.operation = QM_OP_FIELD_BY_INDEX;
    q.word3 = i;
    q.ptr[0] = name;
    q.ptr[1] = &number;
    // Stored in upper case because FindField compares with the word in upper case. The name may
    // fill all 10 characters without a zero, hence the explicit size.
    if (!IsError(Request(handle_, &q))) fields_.emplace_back(Upper(NameOf(name, sizeof name)), number);
  }
  return fields_;
}

void View::Shape(Field* f) {
  std::int16_t info[4] = {};
  QmRequest r{};
  r.operation = QM_OP_FIELD_INFO;
  r.word2 = f->number;
  r.ptr[0] = info;
  // The view's own answer wins if its type is valid and its size positive; then the pseudo fields
  // are tried. If neither fits, shaped stays false and the field is treated as text.
  if (!IsError(Request(handle_, &r)) && core::FieldTypeValid(info[0]) && info[1] > 0) {
    f->shaped = true;
    f->shape = {static_cast<core::FieldType>(info[0]), info[1], info[2]};
  } else if (const core::FieldShape* pseudo = PseudoFieldShape(f->number)) {
    f->shaped = true;
    f->shape = *pseudo;
  }
}

Outcome View::FindField(std::string_view word, Field* out) {
  if (!is_open()) return Outcome{status::kInvalidValue, {}, {}, "the view is not open"};
  const std::size_t mark = client_->Mark();
  Field f;
  f.name = std::string(word);
  // A number is accepted even if the view lists no such field; the list only supplies its name,
  // and otherwise the digits remain as the name.
  if (FieldNumber(word, &f.number)) {
    for (const auto& [name, number] : Fields())
      if (number == f.number) f.name = name;
  } else {
    bool found = false;
    const std::string upper = Upper(word);
    // The search runs to the end, so of two fields with the same name the later one is taken.
    for (const auto& [name, number] : Fields())
      if (name == upper) {
        f.number = number;
        f.name = name;
        found = true;
      }
    if (!found) {
      // Dropped before Refuse, whose Begin in keep mode only sets a new mark and would leave the
      // lookups' messages in the list.
      client_->DropSince(mark);
      return client_->Refuse("view " + name_ + " has no field named " + std::string(word));
    }
  }
  Shape(&f);
  client_->DropSince(mark);  // the lookups' messages are the client's
  *out = std::move(f);
  return {};
}

Outcome View::Put(std::string_view field, std::string_view text, bool verify) {
  Field f;
  // Each Put by name asks for the field's shape again; a caller with many values saves those
  // requests by keeping the Field from FindField.
  if (Outcome o = FindField(field, &f); !o.reached()) return o;
  return Put(f, text, verify);
}

Outcome View::Put(const Field& field, std::string_view text, bool verify) {
  if (!is_open()) return Outcome{status::kInvalidValue, {}, {}, "the view is not open"};
  std::vector<std::uint8_t>& value = put_value_;
  std::size_t size = 0;
  if (field.shaped) {
    // The room is kept from Put to Put at the largest field's size, so that
    // a Put of a shorter field resizes nothing.
    if (field.shape.size > 0) size = static_cast<std::size_t>(field.shape.size);
    // The buffer only grows here, so size and not value.size() goes into the request: after a
    // 60-byte field, a 2-byte integer sends 2 while the buffer stays at 60.
    if (value.size() < size) value.resize(size);
    std::string why;
    if (!core::FieldFromText(field.shape, text, value.data(), &why))
      return client_->Refuse("'" + std::string(text) + "' for " + name_ + "." + field.name +
                             ": " + why);
  } else {
    std::string bytes;
    if (core::Utf8ToCp1252(text, &bytes) != 0)
      return client_->Refuse("the value is not valid UTF-8");
    // Text of an unshaped field is sent at its exact converted length, without padding or a
    // closing zero; empty text sends length 0.
    value.assign(bytes.begin(), bytes.end());
    size = value.size();
  }
  QmRequest r{};
  r.operation = QM_OP_PUT;
  r.word2 = field.number;
  r.word3 = static_cast<std::int32_t>(size);
  r.word4 = verify ? 1 : 0;
  r.ptr[0] = value.data();
  // Send's checks hold already: the view is open, and a Put is no write
  // that a read-only view refuses.
  client_->Begin();
  return client_->Collect(Request(handle_, &r));
}

Outcome View::GetBytes(const Field& field, std::vector<std::uint8_t>* bytes) {
  if (!is_open()) return Outcome{status::kInvalidValue, {}, {}, "the view is not open"};
  // A field without information (a pseudo field, a bad number) is read as
  // text, so that the view still answers for it.
  bytes->assign(field.shaped ? field.shape.size : kUnshapedSize, 0);
  // word3 tells the view how much room the buffer has, so it must match the size set just before.
  QmRequest r{};
  r.operation = QM_OP_GET;
  r.word2 = field.number;
  r.word3 = static_cast<std::int32_t>(bytes->size());
  r.ptr[0] = bytes->data();
  return Send(r);
}

Outcome View::Get(std::string_view field, std::string* text) {
  Field f;
  if (Outcome o = FindField(field, &f); !o.reached()) return o;
  return Get(f, text);
}

Outcome View::Get(const Field& field, std::string* text) {
  std::vector<std::uint8_t> value;
  Outcome o = GetBytes(field, &value);
  // On a refusal or an error *text keeps its old value; a warning still delivers the text.
  if (o.reached() && !IsError(o.status))
    *text = field.shaped ? core::FieldToText(field.shape, value.data())
                         : core::Printable(core::TextGet(value.data(), static_cast<int>(value.size())));
  return o;
}

Outcome View::Get(std::span<const Field* const> fields, std::vector<std::string>* texts) {
  if (!is_open()) return Outcome{status::kInvalidValue, {}, {}, "the view is not open"};
  block_numbers_.clear();
  block_sizes_.clear();
  std::size_t total = 0;
  // The values lie packed in one buffer in the order of fields: sizes 60, 2 and 256 give a total
  // of 318 and offsets 0, 60 and 62.
  for (const Field* f : fields) {
    const std::size_t size = f->shaped ? f->shape.size : kUnshapedSize;
    block_numbers_.push_back(f->number);
    block_sizes_.push_back(static_cast<std::int32_t>(size));
    total += size;
  }
  block_values_.assign(total, 0);
  QmRequest r{};
  r.operation = QM_OP_BLK_GET;
  r.word3 = static_cast<std::int32_t>(fields.size());
  r.ptr[0] = block_numbers_.data();
  r.ptr[1] = block_sizes_.data();
  r.ptr[2] = block_values_.data();
  Outcome o = Send(r);
  // Leaves *texts untouched when the block as a whole fails.
  if (!o.reached() || IsError(o.status)) return o;
  texts->resize(fields.size());
  const std::uint8_t* at = block_values_.data();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const Field& f = *fields[i];
    (*texts)[i] = f.shaped ? core::FieldToText(f.shape, at)
                           : core::Printable(core::TextGet(at, block_sizes_[i]));
    // Steps by the size that was requested, not by the length of the text, to stay in line with
    // the packed layout.
    at += block_sizes_[i];
  }
  return o;
}

Outcome View::Run(std::int32_t operation) {
  QmRequest r{};
  r.operation = operation;
  return Send(r);
}

Outcome View::Send(QmRequest& request) {
  if (!is_open()) return Outcome{status::kInvalidValue, {}, {}, "the view is not open"};
  // Checked before Begin and the request, so a refused write never gets to the view.
  if (read_only_ && Writes(request.operation)) return client_->Refuse("the view is open read-only");
  client_->Begin();
  return client_->Collect(Request(handle_, &request));
}

Outcome View::Describe(std::int32_t field, std::string* description) {
  char name[16] = {};
  char text[128] = {};
  QmRequest r{};
  r.operation = QM_OP_FIELD_DESCRIPTION;
  r.word2 = field;
  r.word3 = sizeof text;
  r.ptr[0] = name;
  r.ptr[1] = text;
  Outcome o = Send(r);
  // A description may fill the whole buffer without a zero, so strnlen bounds the read. The name
  // the view also returns is not used.
  if (o.ok()) *description = core::Cp1252ToUtf8(core::Trimmed(std::string_view(text, strnlen(text, sizeof text))));
  return o;
}

Outcome View::Browse(std::string_view filter, bool ascending) {
  if (!is_open()) return Outcome{status::kInvalidValue, {}, {}, "the view is not open"};
  std::string text;
  if (core::Utf8ToCp1252(filter, &text) != 0)
    return client_->Refuse("the filter is not valid UTF-8");
  QmRequest r{};
  r.operation = QM_OP_BROWSE;
  // Only a pointer is passed, with no length, so the text must stay alive until Send returns.
  r.ptr[0] = text.data();  // zero-terminated by std::string
  r.word4 = ascending ? 1 : 0;
  return Send(r);
}

Outcome View::Compose(std::span<const QmViewHandle> partners) {
  if (!is_open()) return Outcome{status::kInvalidValue, {}, {}, "the view is not open"};
  // A copy, because the request takes a pointer to handles that are not const.
  std::vector<QmViewHandle> slots(partners.begin(), partners.end());
  // The request carries the handles without their number, so the runtime has to be told the count
  // before the compose is sent.
  runtime::SetComposeHandleCount(handle_, static_cast<std::int32_t>(slots.size()));
  QmRequest r{};
  r.operation = QM_OP_COMPOSE;
  r.ptr[0] = slots.data();
  return Send(r);
}

}  // namespace host::client
