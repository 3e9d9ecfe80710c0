// TableAddFields: fields added behind an anchor once, skipped when present,
// refused without a change and with the table's name.
#include <cstring>
#include <string>
#include <vector>

#include "framework/meters.h"
#include "framework/table_fields.h"
#include "host/db/cursor.h"
#include "host/db/table.h"
#include "support_fixture.h"

namespace qm::framework::testing {
namespace {

using host::core::FieldType;
using Kind = host::meter::MeterEvent::Kind;

// Checks TableAddFields against a small real table of three rows, once where it adds two fields
// and once where it must refuse. The fixture creates and fills the table from this definition; the
// tests then call the routine on a bare instance and read the stored definition back from the
// database. The success case also follows the meter events and the contents of a converted row,
// and the refusals check the posted message and that nothing moved.
host::db::TableDef HeaderDef() {
  host::db::TableDef def;
  def.name = "QMADDTST";
  def.record_length = 20;
  def.fields = {{"BANKCODE", 0, 12, FieldType::kText, 0},
                {"REVUNIQ", 12, 4, FieldType::kInt32, 0},
                {"SERIAL", 16, 4, FieldType::kInt32, 0}};
  def.keys = {{0, {0, 1}}};
  return def;
}

class TableAddFieldsTest : public SupportTest {
 protected:
  void SetUp() override {
    SupportTest::SetUp();
    ASSERT_EQ(db_->CreateTable(HeaderDef()), 0) << db_->last_error();
    std::unique_ptr<host::db::Table> t;
    ASSERT_EQ(db_->OpenTable(HeaderDef(), &t), 0);
    host::db::Cursor c(*t);
    for (std::int32_t i = 1; i <= 3; ++i) {
      // The blank fill gives the rows the same BANKCODE, so REVUNIQ 1 to 3 tells them apart.
      // SERIAL gets the same number, which lets a test recognise it after it has moved.
      std::vector<std::uint8_t> r(20, ' ');
      std::memcpy(r.data() + 12, &i, 4);
      std::memcpy(r.data() + 16, &i, 4);
      ASSERT_EQ(c.Insert(r.data()), 0);
    }
  }

  // Asks the database on each call, so the result is the table as it stands now and not what
  // HeaderDef describes.
  host::db::TableDef Stored() {
    host::db::TableDef def;
    EXPECT_EQ(db_->DescribeTable("QMADDTST", &def), 0);
    return def;
  }

  // Shared with the session that NewSession makes, so the test can read the events the meter
  // recorded.
  std::shared_ptr<host::meter::MeterScript> script_ =
      std::make_shared<host::meter::MeterScript>();
  // ZQMTMUNIQ I4 = 1 and ENTEREDBY T8 behind REVUNIQ.
  const std::vector<NewField> fields_ = {{"ZQMTMUNIQ ", FieldType::kInt32, 4, 0, {1, 0, 0, 0}},
                                          {"ENTEREDBY ", FieldType::kText, 8, 0, {}}};
};

TEST_F(TableAddFieldsTest, AddsOnceAndThenFindsTheFieldsPresent) {
  Instance& in = Bare(NewSession(script_));
  // Unlike the status calls around it, this one answers nonzero on success.
  ASSERT_NE(MeterOpen(in, 1), 0);
  // One below the end: the first step reaches 100 and the second has nowhere to go.
  int position = 99;
  // Table, anchor and field names carry trailing blanks here, while the second call passes table
  // and anchor without them; both forms must find the same table.
  EXPECT_EQ(TableAddFields(in, "QMADDTST  ", fields_, "QM Transaction Header", "REVUNIQ   ", 1,
                           &position),
            kFieldsAdded);
  EXPECT_EQ(position, 100);
  const host::db::TableDef added = Stored();
  ASSERT_EQ(added.fields.size(), 5u);
  EXPECT_EQ(added.fields[2].name, "ZQMTMUNIQ");
  // REVUNIQ ends at 12 + 4 = 16, where the first new field starts. The second follows at 16 + 4 =
  // 20, and SERIAL moves to 20 + 8 = 28.
  EXPECT_EQ(added.fields[2].offset, 16);
  EXPECT_EQ(added.fields[3].name, "ENTEREDBY");
  EXPECT_EQ(added.fields[3].offset, 20);
  EXPECT_EQ(added.fields[4].offset, 28);  // SERIAL behind them
  // The meter showed the description padded to 30 and advanced two steps,
  // stopping at 100.
  const std::vector<host::meter::MeterEvent> tail(script_->events.end() - 3,
                                                  script_->events.end());
  EXPECT_EQ(tail[0].kind, Kind::kText);
  // The text after the first line break is the description: 21 characters and 9 blanks make 30.
  EXPECT_EQ(tail[0].text.substr(tail[0].text.find('\n') + 1),
            std::string("QM Transaction Header") + std::string(9, ' '));
  EXPECT_EQ(tail[1], (host::meter::MeterEvent{Kind::kPosition, "", 100}));
  EXPECT_EQ(tail[2], (host::meter::MeterEvent{Kind::kPosition, "", 100}));

  std::unique_ptr<host::db::Table> t;
  ASSERT_EQ(db_->OpenTable("QMADDTST", &t), 0);
  host::db::Cursor c(*t);
  // The record has grown from 20 to 20 + 4 + 8 = 32 bytes.
  std::vector<std::uint8_t> r(32, 0);
  ASSERT_EQ(c.First(0, 0, r.data()), 0);
  std::int32_t mtm = 0, serial = 0;
  std::memcpy(&mtm, r.data() + 16, 4);
  std::memcpy(&serial, r.data() + 28, 4);
  EXPECT_EQ(mtm, 1);
  EXPECT_EQ(serial, 1);
  // ENTEREDBY was given no initial value, and existing rows then hold zero bytes in it, not
  // blanks, although it is a text field.
  EXPECT_EQ(std::string(r.begin() + 20, r.begin() + 28), std::string(8, '\0'));
  t.reset();

  const std::size_t events = script_->events.size();
  EXPECT_EQ(TableAddFields(in, "QMADDTST", fields_, "QM Transaction Header", "REVUNIQ", 1,
                           &position),
            kFieldsPresent);
  EXPECT_EQ(Stored().fields.size(), 5u);
  EXPECT_EQ(script_->events.size(), events);  // nothing shown either
  EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(TableAddFieldsTest, RefusalsPostTheTableAndChangeNothing) {
  Instance& in = Bare(*session_);
  const host::db::TableDef before = Stored();
  std::vector<NewField> second_exists = fields_;
  // Just the second field clashes, so a routine that added fields one at a time would leave the
  // first behind.
  second_exists[1].name = "SERIAL";
  // One refusal and the message it must post last. The "another mode" case has an unknown anchor
  // too, yet expects 37278, so the mode decides before the anchor does.
  struct Case {
    const char* what;
    std::string table, anchor;
    std::vector<NewField> fields;
    int mode;
    std::int32_t message;
  } const cases[] = {
      {"unknown table", "QMNOSUCH", "REVUNIQ", fields_, 1, 37277},
      {"unknown anchor", "QMADDTST", "NOANCHOR", fields_, 1, 37277},
      {"second field exists", "QMADDTST", "REVUNIQ", second_exists, 1, 37277},
      {"another mode", "QMADDTST", "NOANCHOR", fields_, 2, 37278},
  };
  for (const Case& c : cases) {
    int position = 10;
    EXPECT_EQ(TableAddFields(in, c.table, c.fields, "QM Test", c.anchor, c.mode, &position),
              kFieldsNotAdded)
        << c.what;
    const auto& posted = session_->errors().messages();
    ASSERT_FALSE(posted.empty()) << c.what;
    EXPECT_EQ(posted.back().number, c.message) << c.what;
    EXPECT_NE(posted.back().text.find(c.table), std::string::npos) << posted.back().text;
    // Cleared so that the next case cannot pass on this one's message.
    session_->errors().Clear();
    const host::db::TableDef after = Stored();
    EXPECT_EQ(after.fields.size(), before.fields.size()) << c.what;
    EXPECT_EQ(after.record_length, before.record_length) << c.what;
    EXPECT_EQ(position, 10) << c.what;
  }
}

}  // namespace
}  // namespace qm::framework::testing
