// What the browse tests share: the test view opened in this process (so a
// test can look at the instance and its cursor), a table of numbered
// records, and one helper per browse operation.
//
// Seeded records: batches 1..B ("000001"...), entry "00001", details 1..D
// ("0000000200", "0000000400", ...), OPTFIELD "OPTA", "OPTB" or "OPTC" by
// (batch + detail) % 3, VALUE "Vbbdd", LENGTH batch + detail (so the computed
// FDESC is "LONG" when batch + detail > 10).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "framework/operations.h"
#include "views/framework/handle_table.h"
#include "view_fixture.h"

namespace qm::framework::testing {

class BrowseTest : public ViewTest {
 protected:
  void TearDown() override {
    if (here_ != 0) {
      QmRequest r{};
      r.operation = QM_OP_CLOSE;
      Op(r);
    }
    ViewTest::TearDown();
  }

  // Opens the test view in this process with OpenEx `flags`.
  Instance& OpenHere(std::int32_t flags = 0) {
    QmRequest r{};
    r.operation = QM_OP_OPEN_EX;
    r.word2 = flags;
    r.word3 = sid();
    r.word4 = link_;
    r.out_instance = &here_;
    EXPECT_EQ(Dispatch(tv::kLibrary, &r), 0);
    return *HandleFind(here_);
  }
  Instance& in() { return *HandleFind(here_); }

  // One request on the instance here, as rotoEntry answers it.
  Status Op(QmRequest r) {
    r.instance = here_;
    return Dispatch(tv::kLibrary, &r);
  }
  Status Op(std::int32_t operation) {
    QmRequest r{};
    r.operation = operation;
    return Op(r);
  }
  Status PutHere(std::int32_t field, const void* value, std::int32_t size) {
    QmRequest r{};
    r.operation = QM_OP_PUT;
    r.word2 = field;
    r.word3 = size;
    r.ptr[0] = const_cast<void*>(value);
    return Op(r);
  }
  Status PutHere(std::int32_t field, const std::string& text) {
    return PutHere(field, text.data(), static_cast<std::int32_t>(text.size()));
  }
  std::string Text(std::int32_t field, int size = 60) {
    std::vector<std::uint8_t> buffer(size);
    QmRequest r{};
    r.operation = QM_OP_GET;
    r.word2 = field;
    r.word3 = size;
    r.ptr[0] = buffer.data();
    EXPECT_EQ(Op(r), 0);
    return host::core::TextGet(buffer.data(), size);
  }

  static std::string Digits(int n, int width) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*d", width, n);
    return text;
  }

  // Inserts one record; its key and VALUE as the seed writes them.
  void InsertRecord(int batch, int detail, const std::string& value) {
    ASSERT_EQ(Op(QM_OP_INIT), 0);
    ASSERT_EQ(PutHere(tv::kBatchId, Digits(batch, 6)), 0);
    ASSERT_EQ(PutHere(tv::kEntryNo, "00001"), 0);
    ASSERT_EQ(PutHere(tv::kDetailNo, Digits(detail * 200, 10)), 0);
    ASSERT_EQ(PutHere(tv::kOptField, std::string("OPT") + char('A' + (batch + detail) % 3)), 0);
    ASSERT_EQ(PutHere(tv::kValue, value), 0);
    const auto length = static_cast<std::int16_t>(batch + detail);
    ASSERT_EQ(PutHere(tv::kLength, &length, sizeof length), 0);
    ASSERT_EQ(Op(QM_OP_INSERT), 0);
  }
  void Seed(int batches, int details) {
    for (int b = 1; b <= batches; ++b)
      for (int d = 1; d <= details; ++d) InsertRecord(b, d, "V" + Digits(b, 2) + Digits(d, 2));
    ASSERT_EQ(Op(QM_OP_INIT), 0);
  }

  Status Browse(const char* filter, bool ascending) {
    QmRequest r{};
    r.operation = QM_OP_BROWSE;
    r.ptr[0] = const_cast<char*>(filter);
    r.word4 = ascending;
    return Op(r);
  }
  Status FilterSelect(std::int32_t key, const char* filter, std::int32_t flags) {
    QmRequest r{};
    r.operation = QM_OP_FILTER_SELECT;
    r.word3 = key;
    r.ptr[0] = const_cast<char*>(filter);
    r.word2 = flags;
    return Op(r);
  }
  Status FilterCount(const char* filter, std::int32_t* count) {
    QmRequest r{};
    r.operation = QM_OP_FILTER_COUNT;
    r.ptr[0] = const_cast<char*>(filter);
    r.ptr[1] = count;
    return Op(r);
  }
  Status FilterDelete(const char* filter, std::int32_t flags) {
    QmRequest r{};
    r.operation = QM_OP_FILTER_DELETE;
    r.ptr[0] = const_cast<char*>(filter);
    r.word2 = flags;
    return Op(r);
  }
  Status Order(std::int32_t key) {
    QmRequest r{};
    r.operation = QM_OP_ORDER;
    r.word3 = key;
    return Op(r);
  }

  // Fetches with `operation` until it answers something else than 0 (which
  // goes to *end) and gives the VALUEs fetched.
  std::vector<std::string> FetchAll(std::int32_t operation = QM_OP_FETCH, Status* end = nullptr) {
    std::vector<std::string> values;
    Status s;
    while ((s = Op(operation)) == 0 && values.size() < 1000) values.push_back(Text(tv::kValue));
    if (end != nullptr) *end = s;
    return values;
  }

  std::uint32_t here_ = 0;
};

}  // namespace qm::framework::testing
