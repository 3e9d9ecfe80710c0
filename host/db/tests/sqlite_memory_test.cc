// SQLite's memory as the store sets it up: blocks of every size keep what
// was written into them through resizes, whichever thread frees them.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "host/db/sqlite_setup.h"

namespace host::db::testing {
namespace {

// Fills a block with a pattern of its own and checks it.
void Fill(void* p, int bytes, int seed) {
  auto* b = static_cast<std::uint8_t*>(p);
  for (int i = 0; i < bytes; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7);
}
bool Holds(const void* p, int bytes, int seed) {
  const auto* b = static_cast<const std::uint8_t*>(p);
  for (int i = 0; i < bytes; ++i)
    if (b[i] != static_cast<std::uint8_t>(seed + i * 7)) return false;
  return true;
}

TEST(SqliteMemoryTest, BlocksKeepTheirContentsThroughResizesAndAcrossThreads) {
  ASSERT_EQ(InitializeSqlite(), SQLITE_OK);
  // Sizes at, below and past each size kept, and ones the heap serves.
  const std::vector<int> sizes = {1, 8, 31, 32, 33, 64, 100, 128, 129, 256, 500,
                                  512, 513, 1000, 1024, 1025, 4000, 70000};
  for (int from : sizes) {
    for (int to : sizes) {
      SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to));
      void* p = sqlite3_malloc(from);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 8, 0u);
      ASSERT_GE(sqlite3_msize(p), static_cast<sqlite3_uint64>(from));
      Fill(p, from, from);
      // A second block of the same size is another block.
      void* other = sqlite3_malloc(from);
      ASSERT_NE(other, p);
      Fill(other, from, 3);
      void* q = sqlite3_realloc(p, to);
      ASSERT_NE(q, nullptr);
      ASSERT_GE(sqlite3_msize(q), static_cast<sqlite3_uint64>(to));
      EXPECT_TRUE(Holds(q, std::min(from, to), from));
      EXPECT_TRUE(Holds(other, from, 3));
      sqlite3_free(other);
      sqlite3_free(q);
    }
  }
  // Blocks taken on one thread and freed on another, many times over, then
  // taken again where they were freed; the threads end holding some.
  std::vector<void*> blocks;
  for (int round = 0; round < 4; ++round) {
    std::thread taker([&] {
      for (int i = 0; i < 5000; ++i) {
        const int bytes = sizes[static_cast<std::size_t>(i) % sizes.size()];
        void* p = sqlite3_malloc(bytes);
        ASSERT_NE(p, nullptr);
        Fill(p, bytes, i);
        blocks.push_back(p);
      }
    });
    taker.join();
    std::thread freer([&] {
      for (std::size_t i = 0; i < blocks.size(); ++i) {
        const int bytes = sizes[i % sizes.size()];
        ASSERT_TRUE(Holds(blocks[i], bytes, static_cast<int>(i))) << i;
        sqlite3_free(blocks[i]);
      }
      blocks.clear();
      for (int i = 0; i < 100; ++i) blocks.push_back(sqlite3_malloc(64));
      for (void* p : blocks) sqlite3_free(p);
      blocks.clear();
    });
    freer.join();
  }
  // SQLite itself on the blocks: a statement building and reading values.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db,
                               "WITH RECURSIVE n(i, s) AS (SELECT 1, 'x' UNION ALL "
                               "SELECT i + 1, s || printf('%05d', i) FROM n WHERE i < 2000) "
                               "SELECT length(s), substr(s, 2, 5) FROM n WHERE i = 2000",
                               -1, &stmt, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(stmt, 0), 1 + 1999 * 5);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)), "00001");
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

}  // namespace
}  // namespace host::db::testing
