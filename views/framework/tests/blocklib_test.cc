// Field blocks through the exports of two libraries loaded side by side
// (the layer and its partner both carry them), against the partner view.
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "framework/blocklib.h"
#include "layer_fixture.h"

namespace qm::framework::testing {
namespace {

constexpr std::int32_t kBatchId = 1, kDesc = 2, kQtyTotal = 4;

// One library's field block exports, looked up in that library alone.
struct BlockLib {
  void* (*begin)(std::uint32_t, std::uint32_t);
  void (*field)(void*, std::int32_t, void*, std::int16_t);
  std::int16_t (*get)(void*);
  std::int16_t (*put)(void*, std::int16_t);
  void* (*replicate)(void*);
  void (*cancel)(void*);
  void* (*suppress)(void*);
  void* (*separate)(void*);
};

template <typename F>
void Find(void* handle, const char* name, F* out) {
  *out = reinterpret_cast<F>(dlsym(handle, name));
  ASSERT_NE(*out, nullptr) << name;
}

class BlockLibTest : public LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    if (HasFatalFailure()) return;
    Load(partner_library_, &partner_lib_, &partner_handle_);
    Load(layer_library_, &layer_lib_, &layer_handle_);
    target_ = OpenPartner();
    ASSERT_EQ(PutText(target_, kBatchId, "BT0001"), 0);
    ASSERT_EQ(PutText(target_, kDesc, "first"), 0);
  }
  void TearDown() override {
    for (void* h : {partner_handle_, layer_handle_})
      if (h != nullptr) dlclose(h);
    LayerTest::TearDown();
  }

  // The library the runtime loaded, reached without making its symbols global.
  void Load(host::runtime::LibraryHandle library, BlockLib* lib, void** handle) {
    std::string roto;
    host::runtime::RegistryEntry entry;
    ASSERT_EQ(host::runtime::Describe(library, &roto, &entry), 0);
    *handle = dlopen(entry.path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    ASSERT_NE(*handle, nullptr) << entry.path;
    Find(*handle, "BLOCKLIB_pBegin", &lib->begin);
    Find(*handle, "BLOCKLIB_Field", &lib->field);
    Find(*handle, "BLOCKLIB_errDoGet", &lib->get);
    Find(*handle, "BLOCKLIB_errDoPut", &lib->put);
    Find(*handle, "BLOCKLIB_pReplicate", &lib->replicate);
    Find(*handle, "BLOCKLIB_Cancel", &lib->cancel);
    Find(*handle, "BLOCKLIB_SuppressCancel", &lib->suppress);
    Find(*handle, "BLOCKLIB_Separate", &lib->separate);
  }

  void* Begin(const BlockLib& lib) { return lib.begin(target_.library, target_.instance); }

  BlockLib partner_lib_{}, layer_lib_{};
  void* partner_handle_ = nullptr;
  void* layer_handle_ = nullptr;
  QmViewHandle target_{};
};

TEST_F(BlockLibTest, TwoLibrariesKeepTheirOwnExports) {
  EXPECT_NE(reinterpret_cast<void*>(partner_lib_.begin), reinterpret_cast<void*>(layer_lib_.begin));
  EXPECT_EQ(dlsym(RTLD_DEFAULT, "BLOCKLIB_pBegin"), nullptr);
  // Each library's blocks work on their own.
  for (const BlockLib* lib : {&partner_lib_, &layer_lib_}) {
    char desc[30];
    void* b = Begin(*lib);
    lib->field(b, kDesc, desc, sizeof desc);
    ASSERT_EQ(lib->get(b), 0);
    EXPECT_EQ(host::core::TextGet(reinterpret_cast<std::uint8_t*>(desc), 30), "first");
  }
}

TEST_F(BlockLibTest, SingleSeparateAndBlockPaths) {
  const BlockLib& lib = partner_lib_;
  char scratch[4];
  const Status refused = Get(target_, 77, scratch, sizeof scratch);
  ASSERT_TRUE(IsError(refused));
  struct Case {
    const char* name;
    bool separate;
    std::int32_t second;     // the second field (0: a block of one field)
    Status status;
    const char* batch_after; // BATCHID's buffer after the get
  } cases[] = {
      {"single", false, 0, 0, "BT0001"},
      {"single, separate set", true, 0, 0, "BT0001"},
      {"block", false, kDesc, 0, "BT0001"},
      {"separate", true, kDesc, 0, "BT0001"},
      // A failed block get leaves every buffer untouched; one by one, the
      // fields before the failing one are filled.
      {"block, bad field", false, 77, refused, "------"},
      {"separate, bad field", true, 77, refused, "BT0001"},
  };
  for (const Case& c : cases) {
    char batch[6];
    char second[30];
    std::memset(batch, '-', sizeof batch);
    void* b = Begin(lib);
    lib.field(b, kBatchId, batch, sizeof batch);
    if (c.second != 0) lib.field(b, c.second, second, c.second == kDesc ? 30 : 4);
    if (c.separate) lib.separate(b);
    EXPECT_EQ(lib.get(b), c.status) << c.name;
    EXPECT_EQ(std::string(batch, 6), c.batch_after) << c.name;
  }

  // Put: a block of two fields, the verify flag passed to each.
  char desc[30];
  std::memset(desc, ' ', sizeof desc);
  std::memcpy(desc, "second", 6);
  std::int32_t qty = 5000;  // above what a verified put accepts
  void* b = Begin(lib);
  lib.field(b, kDesc, desc, sizeof desc);
  lib.field(b, kQtyTotal, &qty, sizeof qty);
  EXPECT_NE(lib.put(b, 1), 0);
  qty = 7;
  b = Begin(lib);
  lib.field(b, kDesc, desc, sizeof desc);
  lib.field(b, kQtyTotal, &qty, sizeof qty);
  ASSERT_EQ(lib.put(b, 1), 0);
  EXPECT_EQ(GetText(target_, kDesc, 30), "second");
}

TEST_F(BlockLibTest, BlockFailuresAnswer9901) {
  const BlockLib& lib = partner_lib_;
  EXPECT_EQ(lib.get(nullptr), kBlockFailed);
  EXPECT_EQ(lib.put(nullptr, 0), kBlockFailed);
  EXPECT_EQ(lib.replicate(nullptr), nullptr);

  // An empty block answers 0.
  EXPECT_EQ(lib.get(Begin(lib)), 0);

  // A negative size spoils the block (the entry is dropped); a copy of it
  // is clean with the entries that were added.
  char batch[6] = {};
  char desc[30] = {};
  void* bad = Begin(lib);
  lib.field(bad, kBatchId, batch, sizeof batch);
  lib.field(bad, kDesc, desc, -1);
  void* copy = lib.replicate(bad);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(lib.get(bad), kBlockFailed);
  EXPECT_EQ(std::string(batch, 6), std::string(6, '\0'));
  EXPECT_EQ(lib.get(copy), 0);
  EXPECT_EQ(std::string(batch, 6), "BT0001");

  // More than one block request carries: refused before the target is asked,
  // with a trace line saying why (outside a request: the process trace).
  const auto process_trace = std::make_shared<host::services::MemoryTraceSink>();
  const auto previous = host::services::ProcessTraceSink();
  host::services::SetProcessTraceSink(process_trace);
  static char big[3][30000];
  void* b = Begin(lib);
  for (auto& buffer : big) lib.field(b, kDesc, buffer, sizeof buffer);
  EXPECT_EQ(lib.get(b), kBlockFailed);
  host::services::SetProcessTraceSink(previous);
  const auto lines = process_trace->Lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("BLOCKLIB") != std::string::npos;
  }));
}

TEST_F(BlockLibTest, SuppressCancelKeepsTheBlockForOneMoreGet) {
  const BlockLib& lib = layer_lib_;
  char desc[30];
  void* b = lib.suppress(Begin(lib));
  lib.field(b, kDesc, desc, sizeof desc);
  lib.field(b, kBatchId, desc, 6);
  ASSERT_EQ(lib.get(b), 0);
  ASSERT_EQ(PutText(target_, kBatchId, "BT0002"), 0);
  ASSERT_EQ(lib.get(b), 0);  // the block survived; this get frees it
  EXPECT_EQ(std::string(desc, 6), "BT0002");
}

}  // namespace
}  // namespace qm::framework::testing
