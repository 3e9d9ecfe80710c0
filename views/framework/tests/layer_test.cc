// The second-generation layer over a fixture partner, through the runtime.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "layer_fixture.h"

namespace qm::framework::testing {
namespace {

// Sends requests to an opened layer view and checks which side handles them: the partner, which
// holds the rows, or the layer with its three own fields. Plain field numbers such as these
// address the partner, while OwnId values address the layer. Tests write through one instance and
// read back through the same or another one, and InsertRows fills the table through the partner
// directly. TextRecorder listens on a view to show which filter text a browse announces.
constexpr std::int32_t kLayerBatchId = 1, kLayerDesc = 2, kLayerQtyTotal = 4;

// Records events with event 12's filter text.
struct TextRecorder {
  std::vector<Event> events;
  std::vector<std::string> filters;

  // The user pointer is the recorder that Notify passed as ptr[1]. For event 12 arg2 is the
  // address of a text, so the number kept in events is only its low 32 bits; the text itself is
  // copied into filters, with a null address kept as an empty string.
  static std::int16_t Callback(void* user, std::int32_t event, std::int32_t, std::intptr_t arg1,
                               std::intptr_t arg2, void*, void*) {
    auto* r = static_cast<TextRecorder*>(user);
    r->events.push_back({event, static_cast<std::int32_t>(arg1), static_cast<std::int32_t>(arg2)});
    if (event == 12) r->filters.emplace_back(arg2 != 0 ? reinterpret_cast<const char*>(arg2) : "");
    return 0;
  }
  // The request carries this object's address, so the recorder must outlive its registration with
  // the view.
  QmRequest Notify(std::int32_t mode = 0) {
    QmRequest q{};
    q.operation = QM_OP_NOTIFY;
    q.word2 = mode;
    q.ptr[0] = reinterpret_cast<void*>(&Callback);
    q.ptr[1] = this;
    return q;
  }
  int Count(std::int32_t event) const {
    return static_cast<int>(std::count_if(events.begin(), events.end(),
                                          [&](const Event& e) { return e.event == event; }));
  }
};

TEST_F(LayerTest, FieldsArePartnersThenOwn) {
  const QmViewHandle v = OpenLayer();
  std::int16_t count = 0, keys = 0;
  QmRequest r{};
  r.operation = QM_OP_FIELD_COUNT;
  r.ptr[0] = &count;
  ASSERT_EQ(Send(v, r), 0);
  // Six partner fields and three own ones give 9.
  EXPECT_EQ(count, lv::kPartnerFields + 3);
  r.operation = QM_OP_KEY_COUNT;
  r.ptr[0] = &keys;
  ASSERT_EQ(Send(v, r), 0);
  // The layer's definition declares no key, so the one counted is the partner's.
  EXPECT_EQ(keys, 1);

  // Indexes start at 1 and run through the partner's fields first: 7 is the first own field and 9
  // the last. Own fields come back under their 32-bit ID, not their plain number.
  struct Case {
    std::int32_t index, field;
    const char* name;
  } cases[] = {{2, kLayerDesc, "DESC"},
               {lv::kPartnerFields + 1, lv::OwnId(lv::own::kBankCode), "BANKCODE"},
               {lv::kPartnerFields + 3, lv::OwnId(lv::own::kNote), "NOTE"}};
  for (const Case& c : cases) {
    char name[10];
    std::int32_t field = 0;
    QmRequest q{};
    q.operation = QM_OP_FIELD_BY_INDEX;
    q.word3 = c.index;
    q.ptr[0] = name;
    q.ptr[1] = &field;
    ASSERT_EQ(Send(v, q), 0) << c.index;
    EXPECT_EQ(field, c.field) << c.index;
    EXPECT_EQ(host::core::TextGet(reinterpret_cast<std::uint8_t*>(name), 10), c.name);
  }
  // A layer tells itself apart by pseudo field 999999995.
  EXPECT_EQ(Get16(v, kFieldAlwaysOne), 2);
}

TEST_F(LayerTest, FieldIdOfAnotherApplicationGoesToThePartnerAndIsRefused) {
  const QmViewHandle v = OpenLayer();
  ASSERT_EQ(PutText(v, kLayerDesc, "partner"), 0);
  const std::int32_t wrong[] = {
      static_cast<std::int32_t>(('Q' << 24) | ('M' << 16) | lv::own::kNote),  // another application
      lv::OwnId(9),                                                            // not in the table
  };
  for (std::int32_t id : wrong) {
    EXPECT_EQ(PutText(v, id, "X"), vs::kBadField) << id;
    EXPECT_EQ(TakeMessages(), std::vector<std::int32_t>{32702}) << id;
  }
  // The refused writes must have changed nothing on either side.
  EXPECT_EQ(GetText(v, kLayerDesc, 30), "partner");
  EXPECT_EQ(GetText(v, lv::OwnId(lv::own::kNote), 10), "");
  EXPECT_EQ(GetText(v, lv::OwnId(lv::own::kBankCode), 12), "");
  // A plain number is the partner's even where the layer has that field.
  ASSERT_EQ(PutText(v, lv::own::kBankCode, "B1"), 0);
  // Own field 1 and partner field 1 share the plain number; without the letters in the high bits
  // the value lands in BATCHID.
  EXPECT_EQ(GetText(v, kLayerBatchId, 6), "B1");
  EXPECT_EQ(GetText(v, lv::OwnId(lv::own::kBankCode), 12), "");
}

TEST_F(LayerTest, BlockRequestsSplitBetweenPartnerAndLayer) {
  const QmViewHandle v = OpenLayer();
  const std::int32_t fields[] = {kLayerBatchId, kLayerDesc, lv::OwnId(lv::own::kBankCode),
                                 kLayerQtyTotal};
  const std::int32_t sizes[] = {6, 30, 12, 4};
  // Values lie back to back in the order of the field list, at offsets 0, 6, 36 and 48, which
  // makes 52 bytes. The blanks pad the texts to full width, so the later get can be compared byte
  // for byte.
  std::vector<std::uint8_t> in(52, ' ');
  std::memcpy(in.data(), "BT0001", 6);
  std::memcpy(in.data() + 6, "described", 9);
  std::memcpy(in.data() + 36, "BANK-7", 6);
  const std::int32_t qty = 42;
  std::memcpy(in.data() + 48, &qty, 4);
  QmRequest r{};
  r.operation = QM_OP_BLK_PUT;
  r.word3 = 4;
  r.ptr[0] = const_cast<std::int32_t*>(fields);
  r.ptr[1] = const_cast<std::int32_t*>(sizes);
  r.ptr[2] = in.data();
  ASSERT_EQ(Send(v, r), 0);
  EXPECT_EQ(GetText(v, kLayerDesc, 30), "described");
  EXPECT_EQ(GetText(v, lv::OwnId(lv::own::kBankCode), 12), "BANK-7");

  std::vector<std::uint8_t> out(52, 0);
  // The field list, sizes and count are reused from the put; only the operation and the buffer
  // change.
  r.operation = QM_OP_BLK_GET;
  r.ptr[2] = out.data();
  ASSERT_EQ(Send(v, r), 0);
  EXPECT_EQ(out, in);

  // The first error ends the request: the own field after it is not written.
  const std::int32_t failing[] = {kLayerDesc, 77, lv::OwnId(lv::own::kNote)};
  const std::int32_t failing_sizes[] = {30, 4, 10};
  std::vector<std::uint8_t> values(44, ' ');
  std::memcpy(values.data(), "changed", 7);
  std::memcpy(values.data() + 34, "note", 4);
  r.operation = QM_OP_BLK_PUT;
  r.word3 = 3;
  r.ptr[0] = const_cast<std::int32_t*>(failing);
  r.ptr[1] = const_cast<std::int32_t*>(failing_sizes);
  r.ptr[2] = values.data();
  EXPECT_EQ(Send(v, r), vs::kBadField);
  // The field put before the error keeps its new value; the block is not undone as a whole.
  EXPECT_EQ(GetText(v, kLayerDesc, 30), "changed");
  EXPECT_EQ(GetText(v, lv::OwnId(lv::own::kNote), 10), "");
}

TEST_F(LayerTest, FilterOnOwnFieldsStaysWithTheLayer) {
  // With the limit at 100, B (150) and D (300) get QTYCLASS 1, and A (5) and C (50) get 0.
  InsertRows({{"A", 5}, {"B", 150}, {"C", 50}, {"D", 300}});
  // partner_filter is the text expected with event 12, rows what the caller fetches. In the first
  // case the partner lets B, C and D through and the layer drops C, whose class is 0. AND binds
  // tighter than OR, so the third case also has an OR at its top and passes nothing down.
  struct Case {
    const char* filter;
    const char* partner_filter;
    std::vector<std::string> rows;
  } cases[] = {
      {"BATCHID >= \"B\" AND QTYCLASS = 1", "BATCHID >= \"B\"", {"B", "D"}},
      // Under an OR the own condition cannot be dropped from the partner's
      // part without losing rows: the partner walks everything.
      {"QTYCLASS = 1 OR BATCHID = \"A\"", "", {"A", "B", "D"}},
      {"BATCHID >= \"B\" AND QTYCLASS = 1 OR BATCHID = \"A\"", "", {"A", "B", "D"}},
      {"BATCHID != \"D\"", "BATCHID != \"D\"", {"A", "B", "C"}},
  };
  for (const Case& c : cases) {
    const QmViewHandle v = OpenLayer();
    TextRecorder rec;
    ASSERT_EQ(Send(v, rec.Notify()), 0);
    QmRequest b{};
    b.operation = QM_OP_BROWSE;
    b.ptr[0] = const_cast<char*>(c.filter);
    b.word4 = 1;
    ASSERT_EQ(Send(v, b), 0) << c.filter;
    std::vector<std::string> rows;
    while (Do(v, QM_OP_FETCH) == 0) rows.push_back(GetText(v, kLayerBatchId, 6));
    EXPECT_EQ(rows, c.rows) << c.filter;
    // One announcement for the browse and all its fetches together.
    ASSERT_EQ(rec.filters.size(), 1u) << c.filter;
    EXPECT_EQ(rec.filters[0], c.partner_filter);
    // The view stays open until the fixture closes it, while rec ends with this pass of the loop,
    // so the listener is dealt with here, under the same callback and user pointer.
    ASSERT_EQ(Send(v, rec.Notify(1)), 0);
  }
}

// A new browse starts at its first row, also when that row is the one the
// partner stands on: the one the last browse ended on, or one just read.
TEST_F(LayerTest, ABrowseStartsAtItsFirstRowWhereverThePartnerStands) {
  InsertRows({{"A", 5}, {"B", 150}, {"C", 50}});
  const QmViewHandle v = OpenLayer();
  // Browses and collects BATCHIDs until a fetch answers anything but 0, which leaves the partner
  // at the end of that browse.
  const auto rows = [&](const char* filter) {
    QmRequest b{};
    b.operation = QM_OP_BROWSE;
    b.ptr[0] = const_cast<char*>(filter);
    b.word4 = 1;
    EXPECT_EQ(Send(v, b), 0) << filter;
    std::vector<std::string> out;
    while (Do(v, QM_OP_FETCH) == 0) out.push_back(GetText(v, kLayerBatchId, 6));
    return out;
  };
  EXPECT_EQ(rows("BATCHID = \"B\""), std::vector<std::string>{"B"});
  EXPECT_EQ(rows("BATCHID = \"B\""), std::vector<std::string>{"B"});
  // The read puts the partner on A, the very row the next browse has to give first.
  ASSERT_EQ(PutText(v, kLayerBatchId, "A"), 0);
  ASSERT_EQ(Do(v, QM_OP_READ), 0);
  EXPECT_EQ(rows("BATCHID <= \"B\""), (std::vector<std::string>{"A", "B"}));
}

// Texts of one pattern with new values each time, on one layer instance:
// each browse finds the rows of its own values, the partner's part and the
// layer's own condition alike.
TEST_F(LayerTest, EachBrowseOfOnePatternTakesItsOwnValues) {
  InsertRows({{"A", 5}, {"B", 150}, {"C", 50}, {"D", 300}});
  const QmViewHandle v = OpenLayer();
  const auto rows = [&](const std::string& filter) {
    QmRequest b{};
    b.operation = QM_OP_BROWSE;
    b.ptr[0] = const_cast<char*>(filter.c_str());
    b.word4 = 1;
    EXPECT_EQ(Send(v, b), 0) << filter;
    std::vector<std::string> out;
    while (Do(v, QM_OP_FETCH) == 0) out.push_back(GetText(v, kLayerBatchId, 6));
    return out;
  };
  using Rows = std::vector<std::string>;
  EXPECT_EQ(rows("BATCHID = \"C\""), Rows{"C"});
  EXPECT_EQ(rows("BATCHID = \"A\""), Rows{"A"});
  // No match is not an error: the browse itself still answers 0 and the first fetch ends the list.
  EXPECT_EQ(rows("BATCHID = \"E\""), Rows{});
  EXPECT_EQ(rows("BATCHID >= \"B\" AND QTYCLASS = 1"), (Rows{"B", "D"}));
  // The partner now passes C (50) and D (300), and class 0 keeps only C. A value left over from
  // the browse before would give B or D instead.
  EXPECT_EQ(rows("BATCHID >= \"C\" AND QTYCLASS = 0"), Rows{"C"});
  EXPECT_EQ(rows("BATCHID >= \"A\" AND QTYCLASS = 1"), (Rows{"B", "D"}));
}

TEST_F(LayerTest, ListenersHearOwnAndRelayedEvents) {
  const QmViewHandle v = OpenLayer();
  TextRecorder rec;
  ASSERT_EQ(Send(v, rec.Notify()), 0);
  ASSERT_EQ(PutText(v, lv::OwnId(lv::own::kNote), "n"), 0);
  ASSERT_EQ(PutText(v, kLayerDesc, "d"), 0);
  // A put is heard as event 0 with the field and its width: 10 for NOTE under its 32-bit ID, 30
  // for the partner's DESC under its plain number.
  EXPECT_NE(std::find(rec.events.begin(), rec.events.end(),
                      Event{0, lv::OwnId(lv::own::kNote), 10}),
            rec.events.end());
  EXPECT_NE(std::find(rec.events.begin(), rec.events.end(), Event{0, kLayerDesc, 30}),
            rec.events.end());
  // Closing: the layer's own close event only; the partner's is not relayed.
  open_.pop_back();
  ASSERT_EQ(host::runtime::Close(v), 0);
  EXPECT_EQ(rec.Count(13), 1);
}

TEST_F(LayerTest, RowsAreThePartnersAndOwnFieldsFollowThem) {
  const QmViewHandle v = OpenLayer();
  ASSERT_EQ(PutText(v, kLayerBatchId, "X1"), 0);
  const std::int32_t qty = 120;
  ASSERT_EQ(Put(v, kLayerQtyTotal, &qty, sizeof qty), 0);
  ASSERT_EQ(Do(v, QM_OP_INSERT), 0);

  // Reading through the partner alone shows that the layer's insert reached the partner's table.
  const QmViewHandle p = OpenPartner();
  ASSERT_EQ(PutText(p, kLayerBatchId, "X1"), 0);
  EXPECT_EQ(Do(p, QM_OP_READ), 0);

  const QmViewHandle w = OpenLayer();
  // A fresh instance has loaded no row yet, so its class is 0; after the read QTYTOTAL 120 makes
  // it 1.
  EXPECT_EQ(Get16(w, lv::OwnId(lv::own::kQtyClass)), 0);
  ASSERT_EQ(PutText(w, kLayerBatchId, "X1"), 0);
  ASSERT_EQ(Do(w, QM_OP_READ), 0);
  EXPECT_EQ(Get16(w, lv::OwnId(lv::own::kQtyClass)), 1);
}

TEST_F(LayerTest, OrdersPostAndIdentification) {
  const QmViewHandle v = OpenLayer();
  QmRequest r{};
  r.operation = QM_OP_ORDER;
  r.word3 = 1;
  // The view has one key, so order 1 is already out of range.
  EXPECT_EQ(Send(v, r), vs::kBadKey);
  EXPECT_EQ(TakeMessages(), std::vector<std::int32_t>{32700});

  // Post succeeds without doing more than the trace shows: the warning is the evidence checked.
  EXPECT_EQ(Do(v, QM_OP_POST), 0);
  const auto lines = trace_->Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), lv::kPostWarning), lines.end());

  std::int32_t list[2] = {};
  std::int32_t count = 2;
  r = {};
  r.operation = QM_OP_ID_LIST;
  r.ptr[0] = list;
  r.ptr[1] = &count;
  ASSERT_EQ(Send(v, r), 0);
  EXPECT_EQ(list[0] & 4096, 4096);

  // The partner (version 60A) is newer than the layer (56A).
  char version[3] = {};
  std::uint8_t date[5] = {};
  // The layer's own date, 20090107, is later than the one expected here, so the date must come
  // with the newer version and not be picked as the later of the two.
  ASSERT_EQ(host::runtime::VersionQuery(layer_library_, sid(), version, date), 0);
  EXPECT_EQ(std::string(version, 3), "60A");
  host::core::Date d;
  ASSERT_EQ(host::core::DateRead(date, &d), 0);
  EXPECT_EQ(d.ymd, 20081023);
}

}  // namespace
}  // namespace qm::framework::testing
