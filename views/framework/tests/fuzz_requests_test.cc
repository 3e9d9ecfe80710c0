// Random request blocks sent to the test view library's rotoEntry: through
// the runtime on handle pairs (most of them) and straight to the entry
// point (so that the library's own handle checks are reached too). Codes are
// the 56 operations and codes outside them; words are field numbers, keys,
// sizes, sessions and links both valid and not; pointers are null or point
// into scratch buffers large enough for every size a word claims (a buffer
// smaller than its size word is the caller's fault, which no view can
// detect); instance handles are live, closed, zero or made up (views that
// requests close are replaced, so a few stay live throughout). The process
// must survive every request, each answer must be a status the protocol
// defines, and afterwards the library must still serve a new view.
//
// QM_FUZZ_SEED and QM_FUZZ_REQUESTS change the seed and the count for a
// longer run by hand.
#include <dlfcn.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <set>

#include "framework/status_rules.h"
#include "host/db/store_status.h"
#include "view_fixture.h"

namespace qm::framework::testing {
namespace {

constexpr std::int32_t kCodes[] = {
    0,      1,      2,      3,      4,      5,      6,      7,      8,      9,
    10,     11,     12,     13,     14,     15,     16,     17,     18,     19,
    20,     21,     22,     23,     24,     25,     26,     27,     28,     29,
    30,     31,     32,     33,     34,     35,     -10000, -10001, -10002, -10003,
    -10004, -10050, -10051, -10052, -10053, -10100, -10101, -10102, -10103, -10104,
    -10149, -10150, -10200, -10201, -10250, -10251};
static_assert(std::size(kCodes) == 56);
constexpr std::int32_t kStrangeCodes[] = {36, -1, -9999, -10005, -10054, -10252, INT_MIN, INT_MAX};

// Statuses the framework, the runtime, the table store and the host answer
// (negative ones are warnings and always allowed).
const std::set<Status> kKnownStatuses = {
    0, host::status::kWarning, vs::kSubviewLoad, 101, 102, vs::kUnsupported,
    vs::kRevisionMemory, vs::kNoRevision, vs::kTooManyTransactions, vs::kNotFound,
    vs::kEndOfFetch, host::status::kCursorLost, vs::kNoTransaction, vs::kGeneral, host::db::kRecordChanged,
    host::status::kRecordNotFound, host::status::kNoMoreRecords, vs::kVerifyFailed,
    vs::kNotPermitted, vs::kNoMemory, vs::kBufferSize, vs::kSubviewKey, vs::kBadKey,
    vs::kInvalidValue, vs::kBadIndex, vs::kBadField, vs::kNotAccessible, vs::kNotEditable,
    host::db::kTableMismatch, host::db::kTableNotFound, host::db::kDuplicateKey,
    host::status::kDbOk, host::status::kFilterOk, host::status::kInvalidValue,
    host::status::kOverflow, host::status::kLockBusy, host::status::kLockTimeout,
    host::status::kHostFailure, host::runtime::kBadHandle};

constexpr std::size_t kArena = 1 << 15;  // holds 256 sizes of up to 64 bytes
constexpr std::size_t kMinViews = 3, kMaxViews = 12;

// A listener that now and then refuses, so listener errors merge too.
std::int16_t FuzzListener(void*, std::int32_t, std::int32_t, std::intptr_t, std::intptr_t, void*,
                          void*) {
  static unsigned calls = 0;
  return ++calls % 11 == 0 ? 1000 : 0;
}

// Word 3 carries a buffer size or count for these (a key, index, level or
// session for the others).
bool Word3IsSize(std::int32_t op) {
  switch (op) {
    case QM_OP_GET:
    case QM_OP_PUT:
    case QM_OP_BLK_GET:
    case QM_OP_BLK_PUT:
    case QM_OP_PRESENTATION:
    case QM_OP_FIELD_DESCRIPTION:
    case QM_OP_TABLE_HANDLES:
    case QM_OP_REVISION_LIST:
    case QM_OP_REVISION_QUERY:
      return true;
    default:
      return false;
  }
}

std::uint64_t EnvNumber(const char* name, std::uint64_t fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::strtoull(v, nullptr, 10) : fallback;
}

class Fuzz : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    if (HasFatalFailure()) return;
    Replenish();
    ASSERT_EQ(live_.size(), kMinViews);
    ASSERT_EQ(Send(live_[0], ListenRequest()), 0);
    for (auto& a : arenas_) a.resize(kArena);
    // The library the runtime loaded, for calls that bypass the runtime.
    std::string roto;
    host::runtime::RegistryEntry entry;
    ASSERT_EQ(host::runtime::Describe(library_, &roto, &entry), 0);
    void* handle = ::dlopen(entry.path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    roto_entry_ = reinterpret_cast<QmRotoEntry>(::dlsym(handle, "rotoEntry"));
    ::dlclose(handle);  // the runtime keeps its own reference
    ASSERT_NE(roto_entry_, nullptr);
  }

  void TearDown() override {
    for (QmViewHandle v : live_) host::runtime::Close(v);
    ViewTest::TearDown();
  }

  static QmRequest ListenRequest() {
    QmRequest q{};
    q.operation = QM_OP_NOTIFY;
    q.ptr[0] = reinterpret_cast<void*>(&FuzzListener);
    return q;
  }

  template <typename T>
  T Pick(std::initializer_list<T> choices) {
    return choices.begin()[rng_() % choices.size()];
  }
  std::int32_t Any() { return static_cast<std::int32_t>(rng_()); }
  std::int32_t Small(int n) { return static_cast<std::int32_t>(rng_() % n); }

  std::int32_t Operation() {
    if (rng_() % 10 == 0)
      return rng_() % 4 ? kStrangeCodes[rng_() % std::size(kStrangeCodes)] : Any();
    std::int32_t op;
    // Dropping and creating the table makes SQLite prepare every statement
    // of every open view again: kept, but seldom, so the run stays short.
    do op = kCodes[rng_() % std::size(kCodes)];
    while ((op == QM_OP_DROP || op == QM_OP_CREATE) && rng_() % 10 != 0);
    return op;
  }
  std::int32_t Word2() {
    switch (rng_() % 6) {
      case 0: return Small(32);
      case 1: return 999999992 + Small(8);  // pseudo fields
      case 2: return Pick<std::int32_t>({-1, 0, 30, 65535, INT_MIN, INT_MAX});
      case 3: return Any();
      default: return Pick<std::int32_t>({1, 4, 5, 7, 9, 11, 20, 22, 26, 27, 29});
    }
  }
  std::int32_t Word3(std::int32_t op) {
    if (Word3IsSize(op)) return Pick<std::int32_t>({-1, 0, 1, 2, 4, 5, 8, 10, 60, 256, Small(257)});
    return Pick<std::int32_t>({sid(), sid(), -1, 0, 1, 2, 3, 22, INT_MIN, INT_MAX, Any()});
  }
  std::int32_t Word4() { return Pick<std::int32_t>({link_, link_, 0, 1, -1, 2, Any()}); }

  QmViewHandle Pair() {
    QmViewHandle v{library_, 0};
    switch (rng_() % 10) {
      case 0: v.instance = 0; break;
      case 1: v.instance = closed_.empty() ? 7 : closed_[rng_() % closed_.size()]; break;
      case 2: v.instance = rng_() % 2 ? static_cast<std::uint32_t>(rng_()) : 1 + Small(64); break;
      default: v.instance = Live().instance;
    }
    if (rng_() % 20 == 0) v.library = Pick<std::uint32_t>({0, library_ + 1, 0xFFFFFFFFu});
    return v;
  }
  QmViewHandle Live() { return live_[rng_() % live_.size()]; }

  // Requests close views and drop the table: new views keep a few live.
  void Replenish() {
    for (int tries = 0; live_.size() < kMinViews && tries < 2; ++tries) {
      host::runtime::InstanceHandle instance = 0;
      if (host::runtime::Open(library_, sid(), link_, &instance) == 0) {
        live_.push_back({library_, instance});
        tries = -1;
      } else {
        QmRequest create{};
        create.operation = QM_OP_CREATE;
        create.word3 = sid();
        create.word4 = link_;
        host::runtime::Run({library_, 0}, &create);
      }
    }
    session_->errors().Clear();
  }

  // Fresh bytes at the start of the scratch buffers, and list contents that
  // keep BlkGet, BlkPut and Compose inside them.
  void Prepare(std::int32_t op) {
    for (auto& a : arenas_) {
      for (int i = 0; i < 64; i += 8) {
        const std::uint64_t bits = rng_();
        std::memcpy(&a[i], &bits, 8);
      }
      a.back() = 0;  // texts end inside the buffer
    }
    if (op == QM_OP_BLK_GET || op == QM_OP_BLK_PUT) {
      auto* sizes = reinterpret_cast<std::int32_t*>(arenas_[1].data());
      for (int i = 0; i < 256; ++i) sizes[i] = Small(66) - 1;
    } else if (op == QM_OP_COMPOSE) {
      auto* pairs = reinterpret_cast<QmViewHandle*>(arenas_[0].data());
      for (int i = 0; i < 8; ++i) pairs[i] = rng_() % 3 ? Pair() : QmViewHandle{0, 0};
    } else if (rng_() % 2 && (op == QM_OP_BROWSE || op == QM_OP_FILTER_SELECT ||
                              op == QM_OP_FILTER_COUNT || op == QM_OP_FILTER_DELETE)) {
      const char* filter = Pick<const char*>(
          {"", "OPTFIELD = \"A\"", "(BATCHID >= \"000001\") AND (LENGTH < 5)",
           "NOSUCH = 1", "(OPTFIELD = ", "VALUE != \"\\\"\" OR TYPE = 6", "))(("});
      std::strcpy(reinterpret_cast<char*>(arenas_[0].data()), filter);
    }
  }

  QmRequest Request(std::int32_t op) {
    Prepare(op);
    QmRequest r{};
    r.operation = op;
    r.word2 = Word2();
    r.word3 = Word3(op);
    r.word4 = Word4();
    for (int i = 0; i < 4; ++i) r.ptr[i] = rng_() % 5 ? arenas_[i].data() : nullptr;
    if (op == QM_OP_NOTIFY) r.ptr[0] = rng_() % 4 ? reinterpret_cast<void*>(&FuzzListener) : nullptr;
    if (op == QM_OP_OPEN || op == QM_OP_OPEN_EX) r.out_instance = rng_() % 8 ? &out_ : nullptr;
    if (rng_() % 4 == 0) {
      r.tail = arenas_[3].data();
      r.tail_length = rng_() % kArena;
    }
    return r;
  }

  // One request and its answer.
  Status Send1(std::int32_t op) {
    QmRequest r = Request(op);
    const bool opens = op == QM_OP_OPEN || op == QM_OP_OPEN_EX;
    const QmViewHandle pair = Pair();
    Status s;
    if (!opens && rng_() % 5 == 0) {
      r.instance = pair.instance;
      s = roto_entry_(&r);
    } else {
      out_ = 0;
      s = host::runtime::Run(pair, &r);
      if (opens && !IsFailure(s) && r.out_instance != nullptr) Keep({pair.library, out_});
    }
    if (op == QM_OP_CLOSE) Forget(pair.instance);
    session_->errors().Clear();
    ++seen_[s];
    Replenish();
    return s;
  }

  static bool IsFailure(Status s) { return s > 0 && s != 10; }

  void Keep(QmViewHandle v) {
    live_.push_back(v);
    if (live_.size() > kMaxViews) {
      host::runtime::Close(live_.front());
      Forget(live_.front().instance);
    }
  }
  void Forget(std::uint32_t instance) {
    for (auto v = live_.begin(); v != live_.end(); ++v)
      if (v->instance == instance) {
        closed_.push_back(instance);
        live_.erase(v);
        return;
      }
  }

  std::mt19937_64 rng_;
  std::array<std::vector<std::uint8_t>, 4> arenas_;
  std::vector<QmViewHandle> live_;
  std::vector<std::uint32_t> closed_;
  std::uint32_t out_ = 0;
  QmRotoEntry roto_entry_ = nullptr;
  std::map<Status, int> seen_;
};

TEST_F(Fuzz, EveryRequestIsAnsweredWithAStatus) {
  const std::uint64_t seed = EnvNumber("QM_FUZZ_SEED", 20240615);
  const std::uint64_t requests = EnvNumber("QM_FUZZ_REQUESTS", 300000);
  rng_.seed(seed);
  for (std::uint64_t i = 0; i < requests; ++i) {
    const std::int32_t op = Operation();
    const Status s = Send1(op);
    ASSERT_TRUE(s < 0 || kKnownStatuses.count(s) != 0)
        << "status " << s << " (seed " << seed << ", request " << i << ", operation " << op << ")";
  }
  std::string histogram;
  for (const auto& [s, n] : seen_) histogram += std::to_string(s) + ":" + std::to_string(n) + " ";
  RecordProperty("statuses", histogram);
  for (const std::string& line : trace_->Lines())
    EXPECT_EQ(line.find("threw"), std::string::npos) << line;

  // The library still serves a new view on a table made afresh.
  CreateTable();
  const QmViewHandle v = OpenView();
  ASSERT_EQ(PutText(v, tv::kValue, "after the storm"), 0);
  EXPECT_EQ(GetText(v, tv::kValue, 60), "after the storm");
}

}  // namespace
}  // namespace qm::framework::testing
