// Field operations through the runtime: field numbers, Put's refusals and
// undo, the audit stamp and the stored bytes beyond the definition.
#include <cstring>
#include <string>

#include "framework/definition.h"
#include "framework/instance.h"
#include "host/core/date_time.h"
#include "host/core/decimal.h"
#include "listener_recorder.h"
#include "support_fixture.h"
#include "view_fixture.h"
#include "views/framework/instance_access.h"

namespace qm::framework::testing {
namespace {

class FieldsTest : public ViewTest {};

TEST_F(FieldsTest, UndefinedFieldNumberIsRefusedAndDoesNotExist) {
  const QmViewHandle v = OpenView();
  std::uint32_t attributes = 0;
  QmRequest r{};
  r.operation = QM_OP_FIELD_ATTRIBS;
  r.word2 = 12;
  r.ptr[0] = &attributes;
  EXPECT_EQ(Send(v, r), 1142);
  EXPECT_EQ(TakeMessages(), std::vector<std::int32_t>{32702});
  std::int32_t exists = -1;
  r.operation = QM_OP_FIELD_EXISTS;
  r.ptr[0] = &exists;
  for (auto [field, expected] : {std::pair{12, 0}, {0, 0}, {11, 1}, {20, 1}}) {
    r.word2 = field;
    EXPECT_EQ(Send(v, r), 0);
    EXPECT_EQ(exists, expected) << field;
  }
}

TEST_F(FieldsTest, FieldByIndexRefusesIndexesOutsideTheExposedList) {
  const QmViewHandle v = OpenView();
  char name[10];
  std::int32_t field = 0;
  QmRequest r{};
  r.operation = QM_OP_FIELD_BY_INDEX;
  r.ptr[0] = name;
  r.ptr[1] = &field;
  for (std::int32_t index : {0, 22}) {
    r.word3 = index;
    EXPECT_EQ(Send(v, r), 1141) << index;
    EXPECT_EQ(TakeMessages(), std::vector<std::int32_t>{32701});
  }
  r.word3 = 12;  // the first computed field
  EXPECT_EQ(Send(v, r), 0);
  EXPECT_EQ(field, tv::kValIndex);
  EXPECT_EQ(std::string(name, 10), "VALINDEX  ");
}

// Each refusal leaves the field as it was; the value list is checked only
// with the verify flag, the validation routine likewise.
TEST_F(FieldsTest, PutRefusalsLeaveTheRecordUnchanged) {
  struct Case {
    std::int32_t field;
    std::int16_t value;
    bool verify;
    Status expected;
    std::vector<std::int32_t> messages;
  } const cases[] = {
      {tv::kType, 5, true, 1140, {32706}},     // not in the list
      {tv::kType, 5, false, 0, {}},            // stored unchecked
      {tv::kLength, 61, true, 1140, {}},       // the routine says invalid
      {tv::kLength, 61, false, 0, {}},
      {tv::kLength, 999, true, 1000, {}},      // ... and reports 1000
      {12, 1, true, 1142, {32702}},
      {tv::kValIfTime, 1, false, 1143, {}},    // suppressed (message below)
      {tv::kValIndex, 1, false, 1144, {32705}},
  };
  for (const Case& c : cases) {
    const QmViewHandle v = OpenView();
    std::uint8_t before[8] = {}, after[8] = {};
    const bool defined = c.field != 12;
    if (defined && c.field != tv::kValIfTime) {
      ASSERT_EQ(Get(v, c.field, before, 2), 0);
    }
    EXPECT_EQ(Put16(v, c.field, c.value, c.verify), c.expected) << c.field << "=" << c.value;
    std::vector<std::int32_t> messages = c.messages;
    if (c.field == tv::kValIfTime) messages = {32704};
    EXPECT_EQ(TakeMessages(), messages) << c.field << "=" << c.value;
    if (!defined || c.field == tv::kValIfTime) continue;
    ASSERT_EQ(Get(v, c.field, after, 2), 0);
    if (c.expected == 0)
      EXPECT_EQ(std::memcmp(after, &c.value, 2), 0) << c.field;
    else
      EXPECT_EQ(std::memcmp(after, before, 2), 0) << c.field;
  }
}

TEST_F(FieldsTest, FailingFieldChangedHookRestoresTheValue) {
  const QmViewHandle v = OpenView();
  ASSERT_EQ(PutText(v, tv::kVDesc, "before"), 0);
  EXPECT_EQ(PutText(v, tv::kVDesc, "STATUS 1000"), 1000);
  EXPECT_EQ(GetText(v, tv::kVDesc, 60), "before");
}

// A refused Put puts back what its steps changed beyond its own field, in
// both blocks: the field-changed hook after a Put of a new value and after
// a Put of the value the field already holds (the hook runs for both), and
// the validation routine. A Put that succeeds keeps what the hook changed.
TEST_F(FieldsTest, RefusedPutPutsBackWhatItsStepsChanged) {
  struct Case {
    const char* name;
    std::int32_t field;
    const char* text;     // for VDESC
    std::int16_t length;  // for LENGTH
    Status expected;
    const char* value_after;
  } const cases[] = {
      {"hook refuses a new value", tv::kVDesc, "WIDEN AGAIN", 0, 1000, "BLUE"},
      {"hook refuses the value held", tv::kVDesc, "WIDEN", 0, 1000, "BLUE"},
      {"routine refuses", tv::kLength, nullptr, 77, 1140, "BLUE"},
      {"hook accepts the value held", tv::kVDesc, "WIDEN", 0, 0, "WIDENED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QmViewHandle v = OpenView();
    ASSERT_EQ(PutText(v, tv::kVDesc, "WIDEN"), 0);  // LENGTH 0: the hook accepts
    ASSERT_EQ(GetText(v, tv::kFDesc, 60), "WIDENED");
    ASSERT_EQ(PutText(v, tv::kValue, "BLUE"), 0);
    ASSERT_EQ(PutText(v, tv::kFDesc, "RED"), 0);
    const std::int16_t length = c.expected == 0 ? 0 : 1;
    ASSERT_EQ(Put16(v, tv::kLength, length, false), 0);
    const Status s = c.field == tv::kVDesc ? PutText(v, tv::kVDesc, c.text)
                                           : Put16(v, tv::kLength, c.length, true);
    EXPECT_EQ(s, c.expected);
    EXPECT_EQ(GetText(v, tv::kValue, 60), c.value_after);
    EXPECT_EQ(GetText(v, tv::kFDesc, 60), c.expected == 0 ? "WIDENED" : "RED");
    EXPECT_EQ(GetText(v, tv::kVDesc, 60), "WIDEN");
    std::int16_t length_after = -1;
    ASSERT_EQ(Get(v, tv::kLength, &length_after, 2), 0);
    EXPECT_EQ(length_after, length);
    TakeMessages();
  }
}

// Refuses a VDESC of "REFUSE" and changes nothing: a hook that may be
// marked inert.
Status RefuseUnchanged(Instance&, std::int32_t field, const std::uint8_t* value,
                       std::int32_t size) {
  return field == tv::kVDesc && host::core::TextGet(value, size) == "REFUSE" ? 1000 : 0;
}

class FieldsHereTest : public SupportTest {
 protected:
  struct State {
    std::vector<std::vector<std::uint8_t>> images;
    std::vector<std::uint32_t> attributes;
    bool dirty, verified, exists, positioned;
    bool operator==(const State&) const = default;
  };
  static State StateOf(const Instance& in) {
    State st{{},
             Own(in).attributes,
             Own(in).dirty,
             Own(in).verified,
             Own(in).exists,
             Own(in).positioned};
    for (const auto& b : Own(in).blocks) st.images.push_back(b.current);
    return st;
  }
  static Status DoHere(const Instance& in, std::int32_t operation) {
    QmRequest r{};
    r.operation = operation;
    r.instance = Own(in).handle;
    return Dispatch(*Own(in).library, &r);
  }
  static Status PutHere(const ViewLibrary& library, const Instance& in, std::int32_t field,
                        const std::string& text) {
    QmRequest r{};
    r.operation = QM_OP_PUT;
    r.instance = Own(in).handle;
    r.word2 = field;
    r.word3 = static_cast<std::int32_t>(text.size());
    r.ptr[0] = const_cast<char*>(text.data());
    return Dispatch(library, &r);
  }
};

// A refused Put leaves the whole record and its state as the Put found
// them, whether the hook that refuses is marked inert (the Put keeps only
// the field's old bytes), marked as acting on another field only (inert for
// this one) or not marked (it keeps the whole record), for a value new to
// the field and for the value it holds; an accepted one keeps its value.
TEST_F(FieldsHereTest, RefusedPutLeavesTheRecordAsItFoundIt) {
  static const Hooks kInert = [] {
    Hooks h = tv::kLibrary.hooks;
    h.field_changed = h.field_changed_inert = RefuseUnchanged;
    return h;
  }();
  static const Hooks kActing = [] {
    Hooks h = tv::kLibrary.hooks;
    h.field_changed = RefuseUnchanged;
    return h;
  }();
  static const ViewLibrary kInertLibrary{tv::kLibrary.definition, tv::kLibrary.constants, kInert};
  static const Hooks kActingElsewhere = [] {
    Hooks h = tv::kLibrary.hooks;
    h.field_changed = RefuseUnchanged;
    h.field_changed_acts_on = tv::kValue;
    return h;
  }();
  static const ViewLibrary kActingLibrary{tv::kLibrary.definition, tv::kLibrary.constants,
                                          kActing};
  static const ViewLibrary kElsewhereLibrary{tv::kLibrary.definition, tv::kLibrary.constants,
                                             kActingElsewhere};
  for (const ViewLibrary* library : {&kInertLibrary, &kActingLibrary, &kElsewhereLibrary}) {
    SCOPED_TRACE(library == &kInertLibrary    ? "inert hook"
                 : library == &kActingLibrary ? "hook that may act"
                                              : "hook acting on another field");
    Instance& in = OpenHere(*library);
    // A fresh record (nothing changed, not dirty), then one with a value.
    for (const char* held : {"", "BEFORE"}) {
      if (*held != 0) ASSERT_EQ(PutHere(*library, in, tv::kVDesc, held), 0);
      const State before = StateOf(in);
      EXPECT_EQ(PutHere(*library, in, tv::kVDesc, "REFUSE"), 1000) << held;
      EXPECT_TRUE(StateOf(in) == before) << held;
    }
    ASSERT_EQ(PutHere(*library, in, tv::kVDesc, "REFUSE"), 1000);
    ASSERT_EQ(PutHere(*library, in, tv::kVDesc, "AFTER"), 0);
    EXPECT_EQ(host::core::TextGet(in.FieldPtr(tv::kVDesc), 60), "AFTER");
    EXPECT_TRUE(Own(in).dirty);
    TakeMessages();
  }
}

// Verification checks a changed value by its type (what a hook or a read
// left in the record): bytes that are no date or no packed decimal fail it
// with the field's message, text takes any bytes, a valid value passes, and
// an unchanged field is not looked at.
TEST_F(FieldsHereTest, VerifyChecksTheChangedValuesOfTypesThatCanBeInvalid) {
  const std::uint8_t bad[10] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  std::uint8_t date[5], money[10];
  ASSERT_EQ(host::core::DateWrite(host::core::Date{20240215}, date), 0);
  ASSERT_EQ(host::core::PackedWriteUnscaled(1234, 10, money), 0);
  struct Case {
    const char* name;
    std::int32_t field;
    const std::uint8_t* value;
    int size;
    bool changed;
    Status expected;
    std::vector<std::int32_t> messages;
  } const cases[] = {
      {"no date", tv::kValIfDate, bad, 5, true, 1024, {32716}},
      {"no packed decimal", tv::kValIfMoney, bad, 10, true, 1024, {32716}},
      {"text takes any bytes", tv::kValIfText, bad, 10, true, 0, {}},
      {"a date", tv::kValIfDate, date, 5, true, 0, {}},
      {"a packed decimal", tv::kValIfMoney, money, 10, true, 0, {}},
      {"no date, unchanged", tv::kValIfDate, bad, 5, false, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Instance& in = OpenHere();
    std::memcpy(in.FieldPtr(c.field), c.value, static_cast<std::size_t>(c.size));
    if (c.changed) Own(in).attributes[c.field] |= kAttrChanged;
    Own(in).verified = false;
    TakeMessages();
    EXPECT_EQ(DoHere(in, QM_OP_VERIFY), c.expected);
    EXPECT_EQ(TakeMessages(), c.messages);
  }
}

// Verification checks a list value against its list and a masked text
// against its mask as the record holds them (what a hook or a read left
// there), changed or not: a value off its list or one its mask refuses fails
// with the field's message, whether or not a Put of the field came first;
// one in its list, and one its mask takes, pass.
TEST_F(FieldsHereTest, VerifyChecksListsAndMasksOfTheRecordAsItHoldsThem) {
  const auto int16 = [](std::int16_t v) {
    std::string bytes(2, '\0');
    std::memcpy(bytes.data(), &v, 2);
    return bytes;
  };
  struct Case {
    const char* name;
    std::int32_t field;
    const char* put;  // put first, when not null
    std::string held;
    Status expected;
    std::vector<std::int32_t> messages;
  } const cases[] = {
      {"a type in its list", tv::kType, nullptr, int16(100), 0, {}},
      {"a type off its list", tv::kType, nullptr, int16(5), 1024, {32706}},
      {"a setting off its list", tv::kSwSet, nullptr, int16(2), 1024, {32706}},
      {"a code as its Put left it", tv::kOptField, "opt7", "OPT7        ", 0, {}},
      {"a code its mask takes", tv::kOptField, "opt7", "opt8        ", 0, {}},
      {"a code its mask refuses", tv::kOptField, nullptr, "OP\x01T        ", 1024, {32707}},
      {"a code its mask refuses, after a Put", tv::kOptField, "opt7", "OP\x01T        ", 1024,
       {32707}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Instance& in = OpenHere();
    if (c.put != nullptr) ASSERT_EQ(PutHere(tv::kLibrary, in, c.field, c.put), 0);
    std::memcpy(in.FieldPtr(c.field), c.held.data(), c.held.size());
    Own(in).verified = false;
    TakeMessages();
    EXPECT_EQ(DoHere(in, QM_OP_VERIFY), c.expected);
    EXPECT_EQ(TakeMessages(), c.messages);
  }
}

TEST_F(FieldsTest, AuditStampNeedsThirtyBytesAndRoundTrips) {
  const QmViewHandle v = OpenView();
  char stamp[30];
  EXPECT_EQ(Get(v, kFieldEtag, stamp, 29), 1081);
  EXPECT_EQ(Put(v, kFieldEtag, stamp, 29), 1081);
  EXPECT_EQ(TakeMessages(), (std::vector<std::int32_t>{32718, 32718}));
  const std::string etag = "2024021512304500ADMIN   SAMLTD";
  ASSERT_EQ(Put(v, kFieldEtag, etag.data(), 30), 0);
  ASSERT_EQ(Get(v, kFieldEtag, stamp, 30), 0);
  EXPECT_EQ(std::string(stamp, 30), etag);
  std::int32_t dirty = 0;
  QmRequest r{};
  r.operation = QM_OP_DIRTY;
  r.ptr[0] = &dirty;
  ASSERT_EQ(Send(v, r), 0);
  EXPECT_EQ(dirty, 1);
}

TEST_F(FieldsTest, StoredBytesBeyondTheDefinitionTravelWithTheRecord) {
  host::db::TableDef longer = TableDefOf(tv::kLibrary.definition);
  longer.fields.push_back({"EXTRA", 129, 10, host::core::FieldType::kText, 0});
  longer.record_length = 139;
  ASSERT_EQ(db_->DropTable(tv::kTable), 0);
  ASSERT_EQ(db_->CreateTable(longer), 0);
  const QmViewHandle v = OpenView();
  PutRecord(v, "COLOR", "RED");
  ASSERT_EQ(Put(v, kFieldRecordTail, "0123456789", 10), 0);
  ASSERT_EQ(Do(v, QM_OP_INSERT), 0);
  ASSERT_EQ(Do(v, QM_OP_INIT), 0);
  PutRecord(v, "COLOR", "");
  ASSERT_EQ(Do(v, QM_OP_READ), 0);
  char tail[12] = {};
  ASSERT_EQ(Get(v, kFieldRecordTail, tail, 12), 0);
  EXPECT_EQ(std::string(tail, 10), "0123456789");
  EXPECT_EQ(GetText(v, tv::kValue, 60), "RED");
}

// Text stops at a zero byte and is blank-padded; a shorter packed value is
// rescaled, a longer one cut to the field.
TEST_F(FieldsTest, PutConvertsTheCallersValue) {
  const QmViewHandle v = OpenView();
  std::uint8_t text[12];
  ASSERT_EQ(Put(v, tv::kOptField, "ABC\0XYZ", 7), 0);
  ASSERT_EQ(Get(v, tv::kOptField, text, 12), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text), 12), "ABC         ");
  std::uint8_t shorter[4], longer[12], field[10];
  ASSERT_EQ(host::core::PackedWriteUnscaled(1234567, 4, shorter), 0);      // 1234.567
  ASSERT_EQ(host::core::PackedWriteUnscaled(-42, 10, longer), 0);          // -0.042
  longer[10] = longer[11] = 0xFF;
  struct Case {
    const std::uint8_t* value;
    int size;
    std::int64_t expected;
  } const cases[] = {{shorter, 4, 1234567}, {longer, 12, -42}};
  for (const Case& c : cases) {
    ASSERT_EQ(Put(v, tv::kValIfMoney, c.value, c.size), 0) << c.size;
    ASSERT_EQ(Get(v, tv::kValIfMoney, field, 10), 0);
    host::core::Int128 unscaled = 0;
    ASSERT_EQ(host::core::PackedReadUnscaled(field, 10, &unscaled), 0);
    EXPECT_EQ(static_cast<std::int64_t>(unscaled), c.expected) << c.size;
  }
}

TEST_F(FieldsTest, PresentationListsAndSummaries) {
  const QmViewHandle v = OpenView();
  char text[32] = {};
  std::int16_t values[4] = {}, count = 0;
  QmRequest r{};
  r.operation = QM_OP_PRESENTATION;
  r.word2 = tv::kAllowNull;
  r.word3 = sizeof text;
  r.ptr[3] = text;
  ASSERT_EQ(Send(v, r), 0);  // the summary: kind, entries, text length
  std::int16_t entries, length;
  std::memcpy(&entries, text + 1, 2);
  std::memcpy(&length, text + 3, 2);
  EXPECT_EQ(text[0], 'L');
  EXPECT_EQ(entries, 2);
  EXPECT_EQ(length, 7);
  r.ptr[1] = values;
  r.ptr[2] = &count;
  ASSERT_EQ(Send(v, r), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(values[1], 1);
  EXPECT_EQ(std::string(text, 7), std::string("No\0Yes\0", 7));
  r.word2 = tv::kValue;  // no presentation: a single blank
  r.ptr[1] = r.ptr[2] = nullptr;
  ASSERT_EQ(Send(v, r), 0);
  EXPECT_EQ(text[0], ' ');
}

// A request that changes several fields (a BlkPut that lists them out of
// order): the listener hears each field whose value changed once, in the
// exposed order, and no other.
TEST_F(FieldsTest, ListenersHearEveryChangedFieldInTheExposedOrder) {
  const QmViewHandle v = OpenView();
  const std::int32_t exposed[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
                                  20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
  auto values = [&] {
    std::vector<std::vector<std::uint8_t>> all;
    for (std::int32_t f : exposed) {
      std::vector<std::uint8_t> buffer(64);
      Get(v, f, buffer.data(), static_cast<std::int32_t>(buffer.size()));
      all.push_back(buffer);
    }
    return all;
  };
  PutRecord(v, "OPT1", "a value");
  const std::int16_t swset = 1;
  std::string buffer(reinterpret_cast<const char*>(&swset), sizeof swset);
  buffer += "another value";
  buffer += "OPT2";
  buffer += "000009";
  const std::int32_t fields[] = {tv::kSwSet, tv::kValue, tv::kOptField, tv::kBatchId};
  const std::int32_t sizes[] = {2, 13, 4, 6};
  QmRequest r{};
  r.operation = QM_OP_BLK_PUT;
  r.word3 = static_cast<std::int32_t>(std::size(fields));
  r.ptr[0] = const_cast<std::int32_t*>(fields);
  r.ptr[1] = const_cast<std::int32_t*>(sizes);
  r.ptr[2] = buffer.data();
  const auto before = values();
  Recorder& listener = Listen(v);
  ASSERT_EQ(Send(v, r), 0);
  const auto after = values();
  std::vector<std::int32_t> expected, heard;
  for (std::size_t i = 0; i < std::size(exposed); ++i)
    if (before[i] != after[i]) expected.push_back(exposed[i]);
  for (const Event& e : listener.events)
    if (e.event == kEventFieldValue) heard.push_back(e.arg1);
  EXPECT_EQ(expected, (std::vector<std::int32_t>{tv::kBatchId, tv::kOptField, tv::kValue,
                                                 tv::kSwSet}));
  EXPECT_EQ(heard, expected);
}

TEST_F(FieldsTest, KeysAndOrder) {
  const QmViewHandle v = OpenView();
  char name[32];
  std::int16_t segments = 0;
  std::int32_t fields[13] = {};
  QmRequest info{};
  info.operation = QM_OP_KEY_INFO;
  info.ptr[0] = name;
  info.ptr[1] = &segments;
  info.ptr[2] = fields;
  info.word3 = 2;
  EXPECT_EQ(Send(v, info), 1121);
  EXPECT_EQ(TakeMessages(), std::vector<std::int32_t>{32700});
  info.word3 = 1;
  ASSERT_EQ(Send(v, info), 0);
  EXPECT_EQ(segments, 4);
  EXPECT_EQ(fields[0], tv::kOptField);
  Recorder& listener = Listen(v);
  QmRequest order{};
  order.operation = QM_OP_ORDER;
  order.word3 = 0;  // the current key: nothing happens
  EXPECT_EQ(Send(v, order), 0);
  EXPECT_TRUE(listener.events.empty());
  order.word3 = 1;
  EXPECT_EQ(Send(v, order), 0);
  EXPECT_EQ(listener.events.front(), (Event{11, 1, 0}));
}

}  // namespace
}  // namespace qm::framework::testing
