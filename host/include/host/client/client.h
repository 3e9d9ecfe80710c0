// The view client: how a caller outside the views (the qm command line, the
// sample company's loader, tests, benchmarks, and later the screens' data
// source) drives views through the view runtime, as a screen would.
//
// A Client stands for one signed-on session and its database link. It
// opens views by roto ID, and a View puts and gets fields by name or number
// with their values as text (host/core/field_text.h), or sends any
// operation. Every call answers an Outcome: the status the view (or the
// runtime) gave, and the messages the call left on the session's error list
// and the lines it wrote to the session's trace, as data. By default the
// client clears the error list (and the trace it was given) before each
// call, so an outcome holds its own call's messages only; a client made
// with ErrorListUse::kKeep leaves the list alone instead (what a call posts
// stays after what was there, and the outcome holds a copy of what the call
// posted). Either way the field lookups a call makes first (FieldCount,
// FieldByIndex, FieldInfo) are the client's, and what they post is
// dropped.
//
// A call the client cannot make (a field name the view does not expose, a
// text that is no value of the field) does not reach the view: its outcome
// carries the reason in `refused` and the status kInvalidValue.
//
// A Client and its views are used by one thread at a time, and a View must
// not outlive the Client that opened it. A View closes its instance when it
// is destroyed (what that close posts is dropped); the session and link must
// outlive every view.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/field_type.h"
#include "host/core/status.h"
#include "host/runtime/links.h"
#include "host/runtime/request.h"
#include "host/services/error_list.h"
#include "host/services/trace.h"

namespace host::services {
class Session;
}

namespace host::client {

// The host's error test (host/core/status.h), by the name the setup and
// batch view tests call it.
using host::IsError;

// The requests every client of the process has sent to the runtime so far
// (opens, closes, field lookups and view operations alike): what a
// benchmark divides by its operations to show the calls a path costs.
std::uint64_t RequestCount();

// What one call came to.
struct Outcome {
  Status status = 0;
  std::vector<services::PostedMessage> messages;  // in the order posted
  std::vector<std::string> trace;                 // empty unless the client keeps a trace
  std::string refused;  // why the call did not reach the view; empty when it did

  bool reached() const { return refused.empty(); }
  bool ok() const { return reached() && !IsError(status); }
};

// The outcome's messages and trace lines as text fit for a terminal (UTF-8,
// control characters escaped), one a line, in order: "error QM 32702: TEXT"
// ("message", "warning", "error" or "priority N"; a plain text without
// application and number: "error: TEXT"), then "trace: LINE".
std::vector<std::string> OutcomeLines(const Outcome& outcome);

// A field as the view describes it.
struct Field {
  std::int32_t number = 0;
  std::string name;     // the view's name in upper case; the word given for an unnamed number
  bool shaped = false;  // the view answered FieldInfo (or it is a numeric pseudo field)
  core::FieldShape shape{core::FieldType::kText, 0, 0};
};

class Client;

// What a client does with the session's error list around each call.
enum class ErrorListUse {
  kClear,  // cleared before the call (and after it, the outcome holding the call's messages)
  kKeep,   // left alone: the outcome copies what the call posted after what was there
};

// How Client::Open opens a view beyond its session and link.
struct OpenOptions {
  std::int32_t flags = 0;  // the view's open flags (read-ahead count, no revisions ...)
  // The client refuses the operations that write to the table (Insert,
  // Update, Delete, Post, delete all, filter delete, revision post):
  // "the view is open read-only".
  bool read_only = false;
};

// One open view instance. Default-constructed or moved from, it is closed.
class View {
 public:
  View() = default;
  ~View();
  View(View&& other) noexcept;
  View& operator=(View&& other) noexcept;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  bool is_open() const { return client_ != nullptr; }
  bool read_only() const { return read_only_; }
  QmViewHandle handle() const { return handle_; }
  // The name refusals call the view by: the one given at Open, else its roto ID.
  const std::string& name() const { return name_; }

  // The field a word names: a number (any field number, named or not) or a
  // name the view exposes (FieldByIndex), in any case. Refused when the view
  // exposes no field of that name: "view NAME has no field named WORD".
  Outcome FindField(std::string_view word, Field* out);

  // Put with verification (or without) of `text` in the field's text form;
  // a field without information takes the text's Windows-1252 bytes as they
  // are. Refused when the text is no value of the field: "'TEXT' for
  // NAME.FIELD: why".
  Outcome Put(std::string_view field, std::string_view text, bool verify = true);
  Outcome Put(const Field& field, std::string_view text, bool verify = true);
  // The field's value in its text form (a field without information: read
  // as up to 256 characters of text). *text is set only when the get
  // answered no error.
  Outcome Get(std::string_view field, std::string* text);
  Outcome Get(const Field& field, std::string* text);
  // The field's stored bytes (its size; 256 for a field without information).
  Outcome GetBytes(const Field& field, std::vector<std::uint8_t>* bytes);
  // Several fields' values in their text form, read in one request (the
  // view's BlkGet): (*texts)[i] is fields[i]'s, as Get gives it. *texts is
  // set only when the view answered no error; the view stops at the first
  // field it cannot read.
  Outcome Get(std::span<const Field* const> fields, std::vector<std::string>* texts);

  // An operation that takes nothing but the instance (Init, Read, Insert ...).
  Outcome Run(std::int32_t operation);
  // Any operation: the request's words as given, its instance set from the view.
  Outcome Send(QmRequest& request);
  // The field's description as the view gives it (UTF-8, trailing blanks
  // dropped) into *description; set only when the view answered no error.
  Outcome Describe(std::int32_t field, std::string* description);
  // Browse with a UTF-8 filter (sent as Windows-1252).
  Outcome Browse(std::string_view filter, bool ascending);
  // Compose with these partners in slot order (an empty handle for none).
  Outcome Compose(std::span<const QmViewHandle> partners);
  // Close and release; the view is closed whatever the status.
  Outcome Close();
  // The fields the view exposes (FieldByIndex), name in upper case and
  // number, in the view's order; asked once, the first time.
  const std::vector<std::pair<std::string, std::int32_t>>& Fields();

 private:
  friend class Client;
  void Shape(Field* field);

  Client* client_ = nullptr;
  QmViewHandle handle_{};
  std::string name_;
  bool read_only_ = false;
  bool fields_loaded_ = false;
  std::vector<std::pair<std::string, std::int32_t>> fields_;  // exposed, by name
  std::vector<std::uint8_t> put_value_;  // a Put's converted value, its room kept
  // A block get's field numbers, sizes and values, their room kept.
  std::vector<std::int32_t> block_numbers_, block_sizes_;
  std::vector<std::uint8_t> block_values_;
};

class Client {
 public:
  // `trace`: the memory sink the session writes its trace to, when the
  // caller wants trace lines in the outcomes; null for none.
  // `errors`: whether the client clears the session's error list around
  // each call or leaves it alone.
  Client(services::Session& session, runtime::LinkHandle link,
         std::shared_ptr<services::MemoryTraceSink> trace = nullptr,
         ErrorListUse errors = ErrorListUse::kClear);

  // Loads and opens the view of `roto_id` on the session and link; on
  // success *out holds it (a view it held before is closed first). A roto ID
  // no library serves answers the runtime's kLibraryLoadFailed and *out
  // stays closed. `name`: what refusals call the view (default the roto ID).
  Outcome Open(std::string_view roto_id, View* out, std::string name = {});
  // The same with open flags and the client's read-only guard.
  Outcome Open(std::string_view roto_id, View* out, const OpenOptions& options,
               std::string name = {});
  // Create: the tables of the view's definition.
  Outcome Create(std::string_view roto_id);

  services::Session& session() const { return session_; }
  runtime::LinkHandle link() const { return link_; }
  ErrorListUse error_list_use() const { return errors_; }

  // For calls whose messages are the caller's own business: the error
  // list's length now, and what was posted after that mark dropped again
  // (a clearing client clears the list, as its calls do).
  std::size_t Mark() const;
  void DropSince(std::size_t mark) const;

 private:
  friend class View;
  // Starts a call: clears what earlier calls left (or marks where the call's
  // messages begin), so that the call's outcome is its own.
  void Begin() const;
  Outcome Collect(Status status) const;
  Outcome Refuse(std::string why) const;

  services::Session& session_;
  runtime::LinkHandle link_;
  std::shared_ptr<services::MemoryTraceSink> trace_;
  ErrorListUse errors_;
  mutable std::size_t mark_ = 0;  // where the current call's messages begin (kKeep)
};

}  // namespace host::client
