// The batch and line test views (compose_views/compose_views.h) beside the
// framework's test view: their libraries loaded through the runtime, their
// tables created, and the requests that composition tests send.
#pragma once

#include <string>
#include <vector>

#include "compose_views/compose_views.h"
#include "host/core/decimal.h"
#include "view_fixture.h"

namespace qm::framework::testing {

namespace cv = composeviews;

class ComposeTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(host::runtime::Load(cv::kBatchRotoId, sid(), &batch_library_), 0);
    ASSERT_EQ(host::runtime::Load(cv::kLineRotoId, sid(), &line_library_), 0);
    for (auto library : {batch_library_, line_library_}) {
      QmRequest r{};
      r.operation = QM_OP_CREATE;
      r.word3 = sid();
      r.word4 = link_;
      ASSERT_EQ(host::runtime::Run({library, 0}, &r), 0);
    }
  }

  void TearDown() override {
    ViewTest::TearDown();  // closes every view the test opened
    host::runtime::Release(batch_library_);
    host::runtime::Release(line_library_);
  }

  QmViewHandle OpenOf(host::runtime::LibraryHandle library) {
    host::runtime::InstanceHandle instance = 0;
    EXPECT_EQ(host::runtime::Open(library, sid(), link_, &instance), 0);
    open_.push_back({library, instance});
    return open_.back();
  }
  // A batch view standing on batch `id` (not inserted).
  QmViewHandle OpenBatch(const std::string& id) {
    const QmViewHandle b = OpenOf(batch_library_);
    EXPECT_EQ(PutText(b, cv::batch::kBatchId, id), 0);
    return b;
  }
  QmViewHandle OpenLine() { return OpenOf(line_library_); }

  // Compose with `partners`; `announced` is the handle count the caller
  // announces to the runtime (-1: none).
  Status Compose(QmViewHandle view, const std::vector<QmViewHandle>& partners,
                 std::int32_t announced) {
    if (announced >= 0) {
      EXPECT_EQ(host::runtime::SetComposeHandleCount(view, announced), 0);
    }
    QmRequest r{};
    r.operation = QM_OP_COMPOSE;
    r.ptr[0] = partners.empty() ? nullptr : const_cast<QmViewHandle*>(partners.data());
    return Send(view, r);
  }
  Status Compose(QmViewHandle view, const std::vector<QmViewHandle>& partners) {
    return Compose(view, partners, static_cast<std::int32_t>(partners.size()));
  }

  // The IdList of a view with flags 1 (the parent's list follows).
  std::vector<std::int32_t> IdList(QmViewHandle view) {
    std::int32_t list[4] = {};
    std::int32_t count = 4;
    QmRequest r{};
    r.operation = QM_OP_ID_LIST;
    r.word2 = 1;
    r.ptr[0] = list;
    r.ptr[1] = &count;
    EXPECT_EQ(Send(view, r), 0);
    return std::vector<std::int32_t>(list, list + count);
  }

  std::int32_t Get32(QmViewHandle v, std::int32_t field) {
    std::int32_t value = 0;
    EXPECT_EQ(Get(v, field, &value, sizeof value), 0);
    return value;
  }
  Status Put32(QmViewHandle v, std::int32_t field, std::int32_t value, bool verify = false) {
    return Put(v, field, &value, sizeof value, verify);
  }
  // Amounts as text ("100.000"), stored as 10-byte packed values with 3
  // decimals.
  Status PutAmount(QmViewHandle v, std::int32_t field, const std::string& amount) {
    host::core::Decimal d, scaled;
    std::uint8_t packed[10];
    EXPECT_EQ(host::core::Decimal::Parse(amount, &d), 0);
    EXPECT_EQ(d.Rescale(3, &scaled), 0);
    EXPECT_EQ(host::core::PackedWrite(scaled, sizeof packed, 3, packed), 0);
    return Put(v, field, packed, sizeof packed);
  }
  std::string GetAmount(QmViewHandle v, std::int32_t field) {
    std::uint8_t packed[10];
    host::core::Decimal d;
    EXPECT_EQ(Get(v, field, packed, sizeof packed), 0);
    EXPECT_EQ(host::core::PackedRead(packed, sizeof packed, 3, &d), 0);
    return d.ToString();
  }

  host::runtime::LibraryHandle batch_library_ = 0;
  host::runtime::LibraryHandle line_library_ = 0;
};

}  // namespace qm::framework::testing
