// The layer test views (layer_views/layer_views.h) beside the framework's
// test view: the layer's and the partner's libraries loaded through the
// runtime, the partner's table created through the layer, and the requests
// that layer and field block tests send.
#pragma once

#include <string>
#include <vector>

#include "layer_views/layer_views.h"
#include "framework/status_rules.h"
#include "view_fixture.h"

namespace qm::framework::testing {

namespace lv = layerviews;

class LayerTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(host::runtime::Load(lv::kRotoId, sid(), &layer_library_), 0);
    ASSERT_EQ(host::runtime::Load(lv::kRotoId, sid(), &partner_library_, true), 0);
    // Create goes through the layer to its partner's library.
    QmRequest r{};
    r.operation = QM_OP_CREATE;
    r.word3 = sid();
    r.word4 = link_;
    ASSERT_EQ(host::runtime::Run({layer_library_, 0}, &r), 0);
  }

  void TearDown() override {
    ViewTest::TearDown();
    host::runtime::Release(layer_library_);
    host::runtime::Release(partner_library_);
  }

  QmViewHandle OpenOf(host::runtime::LibraryHandle library) {
    host::runtime::InstanceHandle instance = 0;
    EXPECT_EQ(host::runtime::Open(library, sid(), link_, &instance), 0);
    open_.push_back({library, instance});
    session_->errors().Clear();
    return open_.back();
  }
  QmViewHandle OpenLayer() { return OpenOf(layer_library_); }
  QmViewHandle OpenPartner() { return OpenOf(partner_library_); }

  // Batch rows of the partner: (BATCHID, QTYTOTAL).
  void InsertRows(const std::vector<std::pair<std::string, std::int32_t>>& rows) {
    const QmViewHandle p = OpenPartner();
    for (const auto& [id, qty] : rows) {
      ASSERT_EQ(Do(p, QM_OP_INIT), 0);
      ASSERT_EQ(PutText(p, 1, id), 0);
      ASSERT_EQ(Put(p, 4, &qty, sizeof qty), 0);
      ASSERT_EQ(Do(p, QM_OP_INSERT), 0);
    }
  }

  host::runtime::LibraryHandle layer_library_ = 0;
  host::runtime::LibraryHandle partner_library_ = 0;
};

}  // namespace qm::framework::testing
