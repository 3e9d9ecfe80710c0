// The relay test view (ZZ0002): a view that runs operations on another view
// through the runtime. Its Process checks that the echo view holds no
// record: it loads and opens the echo view on its own session and link,
// reads, closes it again and answers 0 for "record not found" (1020), 1000
// for a record found and any other status as it came. It has no
// identification answers.
#include <map>

#include "host/runtime/runtime.h"
#include "host/runtime/subview_calls.h"

namespace {

struct Instance {
  int32_t session;
  int32_t link;
};

std::map<uint32_t, Instance> instances;
uint32_t next_instance = 1;

int16_t Process(const Instance& in) {
  QmViewHandle echo{};
  int16_t s = host::runtime::LoadAndOpen("ZZ0001", in.session, in.link, {}, &echo);
  if (s != 0) return s;
  s = SvRead(echo);
  host::runtime::CloseAndRelease(echo);
  return s == 1020 ? 0 : s == 0 ? 1000 : s;
}

}  // namespace

extern "C" int16_t rotoEntry(QmRequest* r) {
  int16_t s = 0;
  int32_t session = r->word3;
  if (r->operation == QM_OP_OPEN || r->operation == QM_OP_OPEN_EX) {
    instances[next_instance] = {r->word3, r->word4};
    *r->out_instance = next_instance++;
  } else {
    auto it = instances.find(r->instance);
    if (it == instances.end()) return host::runtime::RequestComplete(r->operation, 1000, 0);
    session = it->second.session;
    if (r->operation == QM_OP_PROCESS) s = Process(it->second);
    if (r->operation == QM_OP_CLOSE) instances.erase(it);
  }
  return host::runtime::RequestComplete(r->operation, s, session);
}

extern "C" int16_t identifyEntry(QmIdentify*) { return 103; }
