// The echo test view; see echo_view.h.
#include "echo_view.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "host/core/date_time.h"
#include "host/runtime/call_context.h"
#include "host/runtime/completion.h"

namespace {

// What an open leaves behind for later requests: the session to report under, and the values Get
// can return.
struct Instance {
  int32_t session = 0;
  int32_t flags = 0;
  std::string tail;
};

std::map<uint32_t, Instance> instances;
// Numbering starts at 1, so an instance of 0 can mean "not opened".
uint32_t next_instance = 1;
std::vector<EchoRecord> log_records;
int32_t answer_operation = 0;
int16_t answer = 0;

// Zero, negative values and 10 let an open go through; 1000, for example, refuses it.
bool IsError(int16_t s) { return s > 0 && s != 10; }

// Get of one of the echo fields into the caller's buffer.
int16_t Get(const Instance& in, const QmRequest& r) {
  if (r.ptr[0] == nullptr || r.word3 < 0) return 1081;
  std::string value;
  int32_t number = 0;
  switch (r.word2) {
    case kEchoTail: value = in.tail; break;
    case kEchoFlags: number = in.flags; break;
    case kEchoSession: number = in.session; break;
    default: return 1142;
  }
  // Numeric fields go out as their four raw bytes, not as text.
  if (r.word2 != kEchoTail) value.assign(reinterpret_cast<const char*>(&number), sizeof number);
  // A value is copied whole or not at all: a four-byte tail with word3 at 3 answers 1081 and
  // leaves the buffer alone.
  if (value.size() > static_cast<size_t>(r.word3)) return 1081;
  std::memcpy(r.ptr[0], value.data(), value.size());
  return 0;
}

}  // namespace

extern "C" {

QM_EXPORT void EchoAnswer(int32_t operation, int16_t status) {
  answer_operation = operation;
  answer = status;
}

// The count may exceed max: with 70 records and room for 64, it copies 64, answers 70 and forgets
// all of them.
QM_EXPORT int EchoTakeLog(EchoRecord* out, int max) {
  const int n = static_cast<int>(log_records.size());
  for (int i = 0; i < n && i < max; ++i) out[i] = log_records[i];
  log_records.clear();
  return n;
}

QM_EXPORT const QmLibraryDeclaration* EchoDeclaration() {
  return &qm_library_declaration;
}

// Visible by its attribute, but not an export of the library: it must stay
// hidden.
QM_EXPORT void EchoNotExported() {}

int16_t rotoEntry(QmRequest* r) {
  // Logging comes before any check, so a request for an unknown instance is recorded too.
  log_records.push_back({r->operation, r->instance, r->word2, r->word3, r->word4,
                         {r->ptr[0], r->ptr[1], r->ptr[2], r->ptr[3]},
                         host::runtime::ComposeHandleCount(), host::runtime::CurrentSession()});
  int16_t s = r->operation == answer_operation ? answer : 0;
  // An open brings its session in word3; requests on an instance replace this with the session
  // stored at its open.
  int32_t session = r->word3;
  if (r->operation == QM_OP_OPEN || r->operation == QM_OP_OPEN_EX) {
    if (!IsError(s)) {
      Instance in{r->word3, r->operation == QM_OP_OPEN_EX ? r->word2 : 0, {}};
      if (r->operation == QM_OP_OPEN_EX && r->tail) {
        in.tail.assign(static_cast<const char*>(r->tail), r->tail_length);
      }
      instances[next_instance] = in;
      *r->out_instance = next_instance++;
    }
  } else if (r->operation != QM_OP_COMPOSE_INFO && r->operation != QM_OP_CAPABILITIES &&
             r->operation != QM_OP_CREATE && r->operation != QM_OP_DROP) {
    auto it = instances.find(r->instance);
    if (it == instances.end()) return host::runtime::RequestComplete(r->operation, 1000, 0);
    session = it->second.session;
    // A status set by the test wins over the real Get, which runs only when the answer is 0.
    if (r->operation == QM_OP_GET && s == 0) s = Get(it->second, *r);
    // The session was copied above because erasing makes the iterator invalid. The instance goes
    // whatever status is answered.
    if (r->operation == QM_OP_CLOSE) instances.erase(it);
  }
  return host::runtime::RequestComplete(r->operation, s, session);
}

int16_t identifyEntry(QmIdentify* b) {
  static const char kTables[] = "ECHO    ECHOLOG ";
  switch (b->selector) {
    case 1:
      // Selector 1 writes the date and then falls through, so it also fills the buffer as selector
      // 2 does.
      host::core::DateWrite(host::core::Date{20081023}, static_cast<uint8_t*>(b->second));
      [[fallthrough]];
    case 2:
      std::memcpy(b->buffer, "56A", 3);
      return 0;
    case 5:
      *static_cast<int16_t*>(b->second) = 2;
      return 0;
    case 6:
      if (b->size < 8) return 1081;
      // Each name takes eight bytes, padded with blanks. A size of 12 gets only the first name,
      // and 16 or more gets both.
      std::memcpy(b->buffer, kTables, b->size >= 16 ? 16 : 8);
      return 0;
    default:
      return 103;
  }
}

}  // extern "C"
