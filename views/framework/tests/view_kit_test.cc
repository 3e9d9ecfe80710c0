// The view-writing kit: another view's record by number and by name, the
// chain of puts and writes that stops at its first failure, and the
// own-field writers.
#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "framework/chain.h"
#include "framework/operations.h"
#include "framework/routines.h"
#include "framework/view_record.h"
#include "views/framework/handle_table.h"
#include "host/runtime/subview_calls.h"
#include "view_fixture.h"

namespace qm::framework::testing {
namespace {

using host::core::Date;
using host::core::Decimal;

class ViewKitTest : public ViewTest {
 protected:
  // The key of a record no test stores before it writes.
  void PutKitKey(const ViewRecord& r) {
    ASSERT_EQ(r.PutText(tv::kBatchId, "000001"), 0);
    ASSERT_EQ(r.PutText(tv::kEntryNo, "00001"), 0);
    ASSERT_EQ(r.PutText(tv::kDetailNo, "0000000200"), 0);
    ASSERT_EQ(r.PutText(tv::kOptField, "COLOUR"), 0);
  }
  // Whether the table holds the record of that key (read on a second view).
  bool KitRecordStored() {
    const QmViewHandle reader = OpenView();
    const ViewRecord r(reader);
    PutKitKey(r);
    return SvRead(reader) == 0;
  }
};

// The chain's second put fails (VALINDEX is not editable): the third step
// and the insert do not run, and the chain reports the second put's field
// and status.
TEST_F(ViewKitTest, ChainStopsAtTheFirstFailedPut) {
  const QmViewHandle v = OpenView();
  const ViewFields fields(v);
  const ViewRecord r(v, &fields);
  PutKitKey(r);
  int third_steps = 0;
  Chain c;
  c.PutText(r, tv::kValue, "RED")
      .PutI32(r, tv::kValIndex, 7)
      .Then([&] {
        ++third_steps;
        return r.PutText(tv::kVDesc, "THIRD");
      })
      .Run(SvInsert, r);
  EXPECT_TRUE(c.failed());
  EXPECT_EQ(c.status(), vs::kNotEditable);
  EXPECT_EQ(c.field(), tv::kValIndex);
  EXPECT_EQ(third_steps, 0);
  EXPECT_EQ(r.Text(tv::kVDesc), "");
  EXPECT_FALSE(KitRecordStored());
}

// A name is found for what it says, wherever its text lies: the same
// buffer holding one name, then another, then one the view lacks; a name
// in another buffer; names past the remembered length; many names at
// many places (more than are remembered).
TEST_F(ViewKitTest, FieldsAreFoundByWhatTheirNamesSay) {
  const QmViewHandle v = OpenView();
  const ViewFields fields(v);
  char buffer[40] = {};
  const auto in_buffer = [&](const char* name) {
    std::memset(buffer, 0, sizeof buffer);
    std::memcpy(buffer, name, std::strlen(name));
    return fields.Find(std::string_view(buffer, std::strlen(name))).id;
  };
  struct Case {
    const char* name;
    std::int32_t id;
  } const cases[] = {
      {"VALUE", tv::kValue},   {"VDESC", tv::kVDesc}, {"VALUE", tv::kValue},
      {"VALUEX", 0},           {"VALU", 0},           {"FDESC", tv::kFDesc},
      {"VALIFMONEY", tv::kValIfMoney}, {"VALIFMONEYXXXXXXXXX", 0}, {"", 0},
  };
  for (int round = 0; round < 2; ++round)
    for (const Case& c : cases) {
      EXPECT_EQ(in_buffer(c.name), c.id) << c.name;
      EXPECT_EQ(fields.Find(std::string(c.name)).id, c.id) << c.name;
    }
  // Many copies of two names, each in its own string, looked up twice.
  std::deque<std::string> names;
  for (int i = 0; i < 600; ++i) names.emplace_back(i % 2 == 0 ? "LENGTH" : "NOSUCH");
  for (int round = 0; round < 2; ++round)
    for (std::size_t i = 0; i < names.size(); ++i)
      ASSERT_EQ(fields.Find(std::string_view(names[i])).id, i % 2 == 0 ? tv::kLength : 0) << i;
}

TEST_F(ViewKitTest, ChainNamesTheFieldOfAFailedPutByName) {
  const QmViewHandle v = OpenView();
  const ViewFields fields(v);
  const ViewRecord r(v, &fields);
  Chain c;
  c.PutText(r, "VALUE", "RED").PutI32(r, "VALINDEX", 7).PutText(r, "NOSUCH", "X");
  EXPECT_EQ(c.status(), vs::kNotEditable);
  EXPECT_EQ(c.field(), tv::kValIndex);
  EXPECT_EQ(c.field_name(), "VALINDEX");

  Chain missing;
  missing.PutText(r, "NOSUCH", "X").PutText(r, "VALUE", "BLUE");
  EXPECT_EQ(missing.status(), vs::kBadField);
  EXPECT_EQ(missing.field(), 0);
  EXPECT_EQ(missing.field_name(), "NOSUCH");
  EXPECT_EQ(r.Text("VALUE"), "RED");
}

// The chain's status is that of its last step that ran: a warning that a
// later step follows is not kept, a failure is, and steps after a failure
// do not run.
TEST_F(ViewKitTest, ChainKeepsTheLastStatusUntilAFailure) {
  struct Case {
    std::vector<Status> steps;
    Status status;
    int ran;
  };
  const Case cases[] = {
      {{0, 0, 0}, 0, 3},          {{0, 10}, 10, 2},         {{10, 0}, 0, 2},
      {{-3, 0, 10}, 10, 3},       {{0, 1144, 0}, 1144, 2},  {{1000, 10, 0}, 1000, 1},
      {{10, 32766, 0}, 32766, 2},
  };
  for (const Case& k : cases) {
    int ran = 0;
    Chain c;
    for (Status s : k.steps) c.Then([&] {
        ++ran;
        return s;
      });
    EXPECT_EQ(c.status(), k.status) << ::testing::PrintToString(k.steps);
    EXPECT_EQ(ran, k.ran) << ::testing::PrintToString(k.steps);
    EXPECT_EQ(c.field(), 0);
  }
  Chain checked;
  checked.Check(vs::kSubviewLoad).Then([] { return Status{0}; });
  EXPECT_EQ(checked.status(), vs::kSubviewLoad);
}

TEST_F(ViewKitTest, CopySameStopsAtTheFirstFieldItCannotWrite) {
  const QmViewHandle from = OpenView(), to = OpenView();
  const ViewFields from_fields(from), to_fields(to);
  const ViewRecord source(from, &from_fields), target(to, &to_fields);
  ASSERT_EQ(source.PutText("VALUE", "GREEN"), 0);
  ASSERT_EQ(source.PutI16("LENGTH", 5), 0);
  Chain c;
  c.CopySame(target, source, {"VALUE", "VALINDEX", "LENGTH"});
  EXPECT_EQ(c.status(), vs::kNotEditable);
  EXPECT_EQ(c.field_name(), "VALINDEX");
  EXPECT_EQ(target.Text("VALUE"), "GREEN");
  EXPECT_EQ(target.I16("LENGTH"), 0);

  Chain whole;
  whole.CopySame(target, source, {"VALUE", "LENGTH"});
  EXPECT_EQ(whole.status(), 0);
  EXPECT_EQ(target.I16("LENGTH"), 5);
}

// A copy map copies as CopyFrom does field by field: the same values, the
// same failure at the same field, nothing after it; used again with another
// target view it resolves its names for that view.
TEST_F(ViewKitTest, CopyMapCopiesAsFieldByFieldCopiesDo) {
  const QmViewHandle from = OpenView();
  const ViewFields from_fields(from);
  const ViewRecord source(from, &from_fields);
  ASSERT_EQ(source.PutText("VALUE", "GREEN"), 0);
  ASSERT_EQ(source.PutI16("LENGTH", 5), 0);
  struct Case {
    std::vector<std::string> names;
    Status status;
    bool length_copied;
  };
  const Case cases[] = {
      {{"VALUE", "LENGTH"}, 0, true},
      {{"VALUE", "VALINDEX", "LENGTH"}, vs::kNotEditable, false},
      {{"VALUE", "NOSUCH", "LENGTH"}, vs::kBadField, false},
  };
  for (const Case& k : cases) {
    CopyMap map = CopyMap::Same(k.names);
    for (int target_view = 0; target_view < 2; ++target_view) {
      const QmViewHandle to = OpenView(), by_field = OpenView();
      const ViewFields to_fields(to), by_field_fields(by_field);
      const ViewRecord target(to, &to_fields), one_by_one(by_field, &by_field_fields);
      Status expected = 0;
      for (const std::string& n : k.names)
        if (IsError(expected = one_by_one.CopyFrom(source, n, n))) break;
      EXPECT_EQ(expected, k.status) << k.names.size();
      EXPECT_EQ(map.Copy(target, source), k.status) << k.names.size();
      EXPECT_EQ(target.Text("VALUE"), "GREEN");
      EXPECT_EQ(target.I16("LENGTH"), k.length_copied ? 5 : 0);
      EXPECT_EQ(one_by_one.I16("LENGTH"), target.I16("LENGTH"));
    }
  }
  // Within one view: field by field, each put seeing the earlier ones.
  CopyMap chain({{"VALUE", "VDESC"}, {"VDESC", "VALUE"}});
  ASSERT_EQ(source.PutText("VDESC", "OLD"), 0);
  EXPECT_EQ(chain.Copy(source, source), 0);
  EXPECT_EQ(source.Text("VDESC"), "GREEN");
  EXPECT_EQ(source.Text("VALUE"), "GREEN");
}

// One step of a record written field by field (a Chain) or whole (a
// RecordFill): T text, I 16-bit, L 32-bit, D decimal (value hundredths), B a
// decimal too large for its field, Y date, C copy of the same-named field
// of the source view, S copy of the target's own field `text` into `field`,
// M the source's fields named in `text` (comma-separated) by a copy map, H
// the value the source's same-named field held when read (Held), X copy of
// the source's field `text` into `field`.
struct FillStep {
  char kind;
  const char* field;
  std::string text = {};
  std::int32_t value = 0;
  bool verify = false;
};

Decimal FillDecimal(const FillStep& s) {
  return s.kind == 'B' ? Decimal(host::core::Int128(1000000000000000000), 0)
                       : Decimal(s.value, 2);
}

std::vector<std::string> MapNames(const std::string& text) {
  std::vector<std::string> names;
  for (std::size_t at = 0; at <= text.size();) {
    const std::size_t comma = std::min(text.find(',', at), text.size());
    names.push_back(text.substr(at, comma - at));
    at = comma + 1;
  }
  return names;
}

Status PutFieldByField(const ViewRecord& to, const ViewRecord& source,
                       const std::vector<FillStep>& steps) {
  Chain c;
  for (const FillStep& s : steps) {
    switch (s.kind) {
      case 'T': c.PutText(to, s.field, s.text, s.verify); break;
      case 'I': c.PutI16(to, s.field, static_cast<std::int16_t>(s.value), s.verify); break;
      case 'L': c.PutI32(to, s.field, s.value, s.verify); break;
      case 'D': case 'B': c.PutDec(to, s.field, FillDecimal(s), s.verify); break;
      case 'Y': c.PutDay(to, s.field, Date{s.value}, s.verify); break;
      case 'C': c.CopyFrom(to, source, s.field, s.field, s.verify); break;
      case 'S': c.CopyFrom(to, to, s.text, s.field, s.verify); break;
      case 'M':
        for (const std::string& n : MapNames(s.text)) c.CopyFrom(to, source, n, n, s.verify);
        break;
      case 'H': c.CopyFrom(to, source, s.field, s.field, s.verify); break;
      case 'X': c.CopyFrom(to, source, s.text, s.field, s.verify); break;
    }
  }
  return c.status();
}

Status PutWhole(RecordFill& fill, const ViewRecord& to, const ViewRecord& source,
                const std::vector<FillStep>& steps) {
  std::deque<CopyMap> maps;
  fill.Reset(to);
  for (const FillStep& s : steps) {
    switch (s.kind) {
      case 'T': fill.Text(s.field, s.text, s.verify); break;
      case 'I': fill.I16(s.field, static_cast<std::int16_t>(s.value), s.verify); break;
      case 'L': fill.I32(s.field, s.value, s.verify); break;
      case 'D': case 'B': fill.Dec(s.field, FillDecimal(s), s.verify); break;
      case 'Y': fill.Day(s.field, Date{s.value}, s.verify); break;
      case 'C': fill.Copy(source, s.field, s.field, s.verify); break;
      case 'S': fill.Copy(to, s.text, s.field, s.verify); break;
      case 'X': fill.Copy(source, s.text, s.field, s.verify); break;
      case 'M': fill.Map(maps.emplace_back(CopyMap::Same(MapNames(s.text))), source, s.verify); break;
      case 'H': {
        const FieldShape from = source.Shape(s.field);
        std::vector<std::uint8_t> held(static_cast<std::size_t>(std::max<int>(from.size, 1)));
        if (from.id != 0) EXPECT_EQ(SvGet(source.view(), from.id, held.data(), from.size), 0);
        fill.Held(from, held.data(), s.field, s.verify);
        break;
      }
    }
  }
  return fill.Put();
}

// A record filled whole takes what the same puts one request each give it:
// the same values, the same failure at the same field and nothing put after
// it, the same listener events; a copy of the target's own field sees the
// puts before it. One fill serves every record in turn.
TEST_F(ViewKitTest, RecordFillPutsAsFieldByFieldPutsDo) {
  const QmViewHandle from = OpenView();
  const ViewFields from_fields(from);
  const ViewRecord source(from, &from_fields);
  Chain made;
  made.PutText(source, "VDESC", "FROM SOURCE")
      .PutI16(source, "LENGTH", 7)
      .PutText(source, "VALUE", "SOURCE VALUE")
      .PutText(source, "BATCHID", "B42")
      .PutText(source, "ENTRYNO", "E7")
      .PutDec(source, "VALIFMONEY", Decimal(12345, 3));
  ASSERT_EQ(made.status(), 0);
  struct Case {
    const char* what;
    std::vector<FillStep> steps;
    Status status;
  };
  const Case cases[] = {
      {"every kind",
       {{'T', "VALUE", "RED"}, {'I', "LENGTH", {}, 12}, {'D', "VALIFMONEY", {}, 1250},
        {'Y', "VALIFDATE", {}, 20240229}, {'C', "VDESC"}, {'S', "VALIFTEXT", "VALUE"},
        {'L', "VALIFLONG", {}, 70000}, {'I', "DECIMALS", {}, 3}},
       0},
      {"copies only", {{'C', "VALUE"}, {'C', "LENGTH"}, {'C', "VDESC"}}, 0},
      // Short texts padded to longer fields, read side by side: each keeps
      // its own value; a text into one as long; a decimal to another scale.
      {"copies into fields of other shapes",
       {{'X', "VALUE", "BATCHID"}, {'X', "VDESC", "ENTRYNO"}, {'X', "VALIFTEXT", "VDESC"},
        {'X', "VALIFNUM", "VALIFMONEY"}, {'X', "VALIFMONEY", "VALIFMONEY"}},
       0},
      {"a copy map between puts",
       {{'T', "VALIFTEXT", "FIRST"}, {'M', nullptr, "VALUE,LENGTH,VDESC"}, {'I', "DECIMALS", {}, 2}},
       0},
      {"values held", {{'H', "VALUE"}, {'T', "VALIFTEXT", "BETWEEN"}, {'H', "LENGTH"}}, 0},
      {"a value held of a field the view lacks", {{'H', "NOSUCH"}, {'H', "VDESC"}},
       vs::kBadField},
      {"a copy map naming a field the view lacks",
       {{'M', nullptr, "VALUE,NOSUCH,LENGTH"}, {'T', "VDESC", "AFTER"}}, vs::kBadField},
      {"a field that cannot be written",
       {{'T', "VALUE", "BLUE"}, {'L', "VALINDEX", {}, 7}, {'T', "VDESC", "AFTER"}},
       vs::kNotEditable},
      {"the put hook refuses",
       {{'T', "VALUE", "BLUE"}, {'T', "VDESC", "STATUS 1144"}, {'I', "LENGTH", {}, 9}},
       1144},
      {"the put hook warns, the next put answers 0",
       {{'T', "VDESC", "STATUS 10"}, {'I', "LENGTH", {}, 9}}, 0},
      {"the last put warns", {{'I', "LENGTH", {}, 9}, {'T', "VDESC", "STATUS 10"}}, 10},
      {"a field the view lacks",
       {{'T', "VALUE", "BLUE"}, {'T', "NOSUCH", "X"}, {'C', "VDESC"}}, vs::kBadField},
      {"a copy of a field the view lacks", {{'C', "VALUE"}, {'C', "NOSUCH"}, {'C', "VDESC"}},
       vs::kBadField},
      {"a decimal too large",
       {{'T', "VALUE", "BLUE"}, {'B', "VALIFMONEY"}, {'T', "VDESC", "AFTER"}},
       vs::kInvalidValue},
      {"a checked value out of range",
       {{'I', "LENGTH", {}, 12, true}, {'T', "VALUE", "BLUE"}, {'I', "LENGTH", {}, 61, true},
        {'T', "VDESC", "AFTER"}},
       vs::kInvalidValue},
      {"a self copy after a failure", {{'L', "VALINDEX", {}, 7}, {'S', "VDESC", "VALUE"}},
       vs::kNotEditable},
  };
  const char* const fields[] = {"VALUE",     "LENGTH",    "VALIFMONEY", "VALIFDATE", "VDESC",
                                "VALIFTEXT", "VALIFLONG", "DECIMALS",   "VALINDEX",  "VALIFNUM"};
  RecordFill fill;
  for (const Case& k : cases) {
    const QmViewHandle a = OpenView(), b = OpenView();
    const ViewFields a_fields(a), b_fields(b);
    const ViewRecord one_by_one(a, &a_fields), whole(b, &b_fields);
    ASSERT_EQ(one_by_one.PutText("VALUE", "BEFORE"), 0);
    ASSERT_EQ(whole.PutText("VALUE", "BEFORE"), 0);
    const Recorder& a_events = Listen(a);
    const Recorder& b_events = Listen(b);
    EXPECT_EQ(PutFieldByField(one_by_one, source, k.steps), k.status) << k.what;
    EXPECT_EQ(PutWhole(fill, whole, source, k.steps), k.status) << k.what;
    EXPECT_TRUE(fill.empty()) << k.what;
    for (const char* f : fields) EXPECT_EQ(whole.Raw(f), one_by_one.Raw(f)) << k.what << " " << f;
    EXPECT_EQ(b_events.events, a_events.events) << k.what;
  }
  // A source closed after its fields were named: its read fails, and the
  // fill answers that failure after the puts before the copy, as the copy
  // one by one does.
  const QmViewHandle gone = OpenView();
  const ViewFields gone_fields(gone);
  const ViewRecord closed(gone, &gone_fields);
  ASSERT_TRUE(closed.Has("VDESC"));
  const std::vector<FillStep> steps = {{'T', "VALUE", "BLUE"}, {'C', "VDESC"},
                                       {'I', "LENGTH", {}, 9}};
  const QmViewHandle a = OpenView(), b = OpenView();
  const ViewFields a_fields(a), b_fields(b);
  const ViewRecord one_by_one(a, &a_fields), whole(b, &b_fields);
  fill.Reset(whole);
  fill.Text("VALUE", "BLUE").Copy(closed, "VDESC", "VDESC").I16("LENGTH", 9);
  ASSERT_EQ(host::runtime::Close(gone), 0);
  const Status expected = PutFieldByField(one_by_one, closed, steps);
  EXPECT_TRUE(IsError(expected));
  EXPECT_EQ(fill.Put(), expected);
  EXPECT_EQ(whole.Text("VALUE"), "BLUE");
  EXPECT_EQ(whole.I16("LENGTH"), 0);
  EXPECT_EQ(one_by_one.I16("LENGTH"), 0);
}

// A record read whole answers every getter as the getters one request each
// answer: the fields read, a field not in the list, a field the view lacks,
// fields by number; and, when its view is gone, what they answer then.
TEST_F(ViewKitTest, RecordReadAnswersAsFieldByFieldGetsDo) {
  const QmViewHandle v = OpenView();
  const ViewFields fields(v);
  const ViewRecord record(v, &fields);
  RecordFill values(record);
  values.Text("VALUE", "GREEN")
      .I16("LENGTH", 12)
      .I32("VALIFLONG", 70000)
      .Dec("VALIFMONEY", Decimal(1250, 2))
      .Day("VALIFDATE", Date{20240229})
      .Text("BATCHID", "000042");
  ASSERT_EQ(values.Put(), 0);
  const std::vector<FieldKey> keys = {"VALUE",    "LENGTH", "VALIFLONG", "VALIFMONEY",
                                      "VALIFDATE", "BATCHID", "VDESC",    "NOSUCH",
                                      tv::kLength, tv::kValIfMoney, tv::kEntryNo};
  const auto same = [&](const RecordRead& whole, const ViewRecord& one, const char* what) {
    for (const FieldKey& k : keys) {
      const std::string name = k.by_name() ? std::string(k.name()) : std::to_string(k.id());
      EXPECT_EQ(whole.Raw(k), one.Raw(k)) << what << " " << name;
      EXPECT_EQ(whole.Text(k), one.Text(k)) << what << " " << name;
      EXPECT_EQ(whole.I16(k), one.I16(k)) << what << " " << name;
      EXPECT_EQ(whole.I32(k), one.I32(k)) << what << " " << name;
      EXPECT_EQ(whole.Dec(k).ToString(), one.Dec(k).ToString()) << what << " " << name;
      EXPECT_EQ(whole.Day(k), one.Day(k)) << what << " " << name;
    }
  };
  RecordRead whole;
  // VDESC and ENTRYNO are not read whole; NOSUCH is not the view's.
  whole.Read(record, {"VALUE", "LENGTH", "VALIFLONG", "VALIFMONEY", "VALIFDATE", "BATCHID",
                      "NOSUCH"});
  same(whole, record, "read");
  EXPECT_EQ(whole.Text("VALIFMONEY"), "12.500");
  EXPECT_EQ(whole.I32("LENGTH"), 12);
  whole.Read(record, std::vector<std::string>{"VALUE", "LENGTH"});
  same(whole, record, "read by a list of names");
  // The view closed after the read: what the read kept answers, and the
  // rest answers as the view's getters do now.
  const QmViewHandle gone = OpenView();
  const ViewFields gone_fields(gone);
  const ViewRecord closed(gone, &gone_fields);
  ASSERT_EQ(closed.PutText("VALUE", "BLUE"), 0);
  ASSERT_TRUE(closed.Has("VDESC"));
  RecordRead before;
  before.Read(closed, {"VALUE"});
  ASSERT_EQ(host::runtime::Close(gone), 0);
  EXPECT_EQ(before.Text("VALUE"), "BLUE");
  EXPECT_EQ(before.Text("VDESC"), closed.Text("VDESC"));
  RecordRead after;
  after.Read(closed, {"VALUE", "LENGTH"});
  same(after, closed, "a view gone");
}

// One RecordRead kept and read again, as a writer keeps one for a run:
// each read answers the values the view held at that read (the record is
// changed after each read, so that a field wrongly taken for unread, and
// asked of the view, answers otherwise), whether the list is the last one
// again (of the same view, of another view, after the record changed) or
// another list, by name, by number or through a name whose text changed in
// place.
TEST_F(ViewKitTest, RecordReadKeptAnswersEachReadAsTheViewHeldIt) {
  const QmViewHandle first = OpenView(), second = OpenView();
  const ViewFields first_fields(first), second_fields(second);
  const ViewRecord a(first, &first_fields), b(second, &second_fields);
  std::string changing = "VALUE";
  struct Step {
    const char* what;
    const ViewRecord* record;
    std::vector<FieldKey> keys;  // one to three
  };
  const std::vector<Step> steps = {
      {"first read", &a, {"VALUE", "BATCHID", "LENGTH"}},
      {"the same list after the record changed", &a, {"VALUE", "BATCHID", "LENGTH"}},
      {"the same list of another view", &b, {"VALUE", "BATCHID", "LENGTH"}},
      {"the same list back on the first view", &a, {"VALUE", "BATCHID", "LENGTH"}},
      {"another list by number", &a, {tv::kLength, tv::kBatchId}},
      {"the list by number again", &a, {tv::kLength, tv::kBatchId}},
      {"a shorter list", &a, {"LENGTH"}},
      {"a name in a buffer", &a, {changing}},
  };
  RecordRead kept;
  int round = 0;
  // The record's values changed, different at every call.
  const auto change = [&](const ViewRecord& r) {
    ++round;
    RecordFill f(r);
    f.Text("VALUE", "V" + std::to_string(round))
        .Text("BATCHID", std::to_string(100000 + round))
        .I16("LENGTH", static_cast<std::int16_t>(round));
    ASSERT_EQ(f.Put(), 0);
  };
  const auto read_and_check = [&](const ViewRecord& r, const std::vector<FieldKey>& keys,
                                  const std::string& what) {
    change(r);
    if (keys.size() == 1)
      kept.Read(r, {keys[0]});
    else if (keys.size() == 2)
      kept.Read(r, {keys[0], keys[1]});
    else
      kept.Read(r, {keys[0], keys[1], keys[2]});
    std::vector<std::pair<std::string, std::int16_t>> held;
    for (const FieldKey& k : keys) held.emplace_back(r.Raw(k), r.I16(k));
    change(r);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      EXPECT_EQ(kept.Raw(keys[i]), held[i].first) << what << " " << i;
      EXPECT_EQ(kept.I16(keys[i]), held[i].second) << what << " " << i;
    }
  };
  for (const Step& st : steps) read_and_check(*st.record, st.keys, st.what);
  // The same buffer now names another field: the read takes that field.
  changing = "BATCHID";
  read_and_check(a, {changing}, "a name changed in place");
  // A list of names, read again, answers each read's values.
  const std::vector<std::string> names = {"VALUE", "LENGTH"};
  for (int i = 0; i < 2; ++i) {
    change(b);
    kept.Read(b, names);
    const std::string value = b.Raw("VALUE");
    change(b);
    EXPECT_EQ(kept.Raw("VALUE"), value) << "a list of names, read " << i + 1;
  }
}

// Values in the forms records hold, by number and by name alike.
TEST_F(ViewKitTest, RecordValuesByNumberAndByName) {
  const QmViewHandle v = OpenView();
  const ViewFields fields(v);
  for (const ViewRecord& r : {ViewRecord(v), ViewRecord(v, &fields)}) {
    ASSERT_EQ(r.PutText(tv::kBatchId, "12345678"), 0);  // cut to the field's 6
    EXPECT_EQ(r.Raw(tv::kBatchId), "123456");
    ASSERT_EQ(r.PutText(tv::kEntryNo, "7"), 0);  // blank-padded to 5
    EXPECT_EQ(r.Raw(tv::kEntryNo), "7    ");
    EXPECT_EQ(r.Text(tv::kEntryNo), "7");
    ASSERT_EQ(r.PutI32(tv::kLength, 12), 0);  // a 16-bit field takes a 32-bit value
    EXPECT_EQ(r.I16(tv::kLength), 12);
    EXPECT_EQ(r.I32(tv::kLength), 12);
    EXPECT_EQ(r.Dec(tv::kLength).ToString(), "12");
    EXPECT_EQ(r.Text(tv::kLength), "12");  // a number field as its digits
  }
  const ViewRecord named(v, &fields);
  EXPECT_EQ(named.Text("BATCHID"), "123456");
  EXPECT_EQ(named.Shape("VALIFMONEY").size, 10);
  EXPECT_EQ(named.Shape("VALIFMONEY").decimals, 3);
  EXPECT_EQ(named.Shape("VALIFMONEY").id, tv::kValIfMoney);
  EXPECT_FALSE(named.Has("NOSUCH"));
  EXPECT_EQ(named.PutText("NOSUCH", "X"), vs::kBadField);
  EXPECT_EQ(named.Text("NOSUCH"), "");
  EXPECT_EQ(ViewRecord(v).PutText("BATCHID", "X"), vs::kBadField);  // no names without a table
}

// Own fields: texts padded and cut, integers, decimals (one that does not
// fit leaves the field), dates and times.
class OwnFieldsTest : public ViewKitTest {
 protected:
  Instance& OpenOwn() {
    QmRequest r{};
    r.operation = QM_OP_OPEN;
    r.word3 = sid();
    r.word4 = link_;
    r.out_instance = &own_;
    EXPECT_EQ(Dispatch(tv::kLibrary, &r), 0);
    return *HandleFind(own_);
  }
  void TearDown() override {
    if (own_ != 0) {
      QmRequest r{};
      r.operation = QM_OP_CLOSE;
      r.instance = own_;
      Dispatch(tv::kLibrary, &r);
    }
    ViewKitTest::TearDown();
  }
  std::uint32_t own_ = 0;
};

TEST_F(OwnFieldsTest, WritersStoreWhatTheReadersRead) {
  Instance& in = OpenOwn();
  SetFieldText(in, tv::kBatchId, "ABCDEFGH");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(in.FieldPtr(tv::kBatchId)), 6), "ABCDEF");
  SetFieldText(in, tv::kEntryNo, "12");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(in.FieldPtr(tv::kEntryNo)), 5), "12   ");
  EXPECT_EQ(FieldText(in, tv::kEntryNo), "12");
  SetFieldInt16(in, tv::kLength, -4);
  EXPECT_EQ(FieldInt16(in, tv::kLength), -4);
  SetFieldInt32(in, tv::kValIndex, 70000);
  EXPECT_EQ(FieldInt32(in, tv::kValIndex), 70000);

  ASSERT_EQ(SetFieldDecimal(in, tv::kValIfMoney, Decimal(12345, 2)), 0);
  EXPECT_EQ(FieldDecimal(in, tv::kValIfMoney).ToString(), "123.450");
  // 19 digits do not fit 10 bytes with 3 decimals.
  EXPECT_NE(SetFieldDecimal(in, tv::kValIfMoney, Decimal(host::core::Int128(1000000000000000000), 0)),
            0);
  EXPECT_EQ(FieldDecimal(in, tv::kValIfMoney).ToString(), "123.450");

  SetFieldDate(in, tv::kValIfDate, Date{20240229});
  EXPECT_EQ(FieldDate(in, tv::kValIfDate), (Date{20240229}));
  SetFieldTime(in, tv::kValIfTime, host::core::Time{12345600});
  host::core::Time t{};
  ASSERT_EQ(host::core::TimeRead(in.FieldPtr(tv::kValIfTime), &t), 0);
  EXPECT_EQ(t, (host::core::Time{12345600}));
}

// The one writer of a view's own decimals refuses what does not fit by the
// field's name: the batch views' amounts once went through a copy that
// dropped such a value without a word and answered nothing.
TEST_F(OwnFieldsTest, ADecimalThatDoesNotFitIsRefusedByTheFieldsName) {
  Instance& in = OpenOwn();
  ASSERT_EQ(SetFieldDecimal(in, tv::kValIfMoney, Decimal(-7, 0)), 0);
  session_->errors().Clear();
  const struct {
    Decimal value;
    const char* shown;
  } cases[] = {
      {Decimal(host::core::Int128(1000000000000000000), 0), "1000000000000000000"},
      {Decimal(host::core::Int128(-100000000000000000), 1), "-10000000000000000"},
  };
  for (const auto& c : cases) {
    session_->errors().Clear();
    EXPECT_EQ(SetFieldDecimal(in, tv::kValIfMoney, c.value), vs::kGeneral) << c.shown;
    EXPECT_EQ(FieldDecimal(in, tv::kValIfMoney).ToString(), "-7.000") << c.shown;
    const auto& messages = session_->errors().messages();
    ASSERT_EQ(messages.size(), 1u) << c.shown;
    EXPECT_NE(messages[0].text.find("VALIFMONEY"), std::string::npos) << messages[0].text;
    EXPECT_NE(messages[0].text.find(c.shown), std::string::npos) << messages[0].text;
  }
  // A value that fits posts nothing.
  session_->errors().Clear();
  EXPECT_EQ(SetFieldDecimal(in, tv::kValIfMoney, Decimal(99, 0)), 0);
  EXPECT_TRUE(session_->errors().messages().empty());
}

}  // namespace
}  // namespace qm::framework::testing
