// The view-writing kit: another view's record by number and by name, the
// chain of puts and writes that stops at its first failure, and the
// own-field writers.
#include <string>
#include <vector>

#include "framework/chain.h"
#include "framework/operations.h"
#include "framework/routines.h"
#include "framework/view_record.h"
#include "handle_table.h"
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

}  // namespace
}  // namespace qm::framework::testing
