// The view client against the framework's test view QT0403 (tests only:
// test-views.registry), on a company made in this process.
#include "host/client/client.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "host/runtime/registry.h"
#include "host/runtime/runtime_status.h"
#include "host/services/session.h"
#include "host/testing/company.h"

namespace {

using host::client::Field;
using host::client::Outcome;
using host::client::View;

class ViewClient : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(host::runtime::AddRegistryFile(QM_TEST_REGISTRY), 0);
    ::unsetenv("QM_MESSAGES");
  }
  void SetUp() override {
    ASSERT_EQ(client().Create("QT0403").status, 0);
    ASSERT_EQ(client().Open("QT0403", &view_).status, 0);
  }
  void TearDown() override { view_.Close(); }
  host::client::Client& client() { return session_->client; }

  host::testing::TestCompany company_;
  std::unique_ptr<host::testing::SignedOn> session_ = company_.SignOn();
  View view_;
};

std::vector<std::int32_t> Numbers(const Outcome& o) {
  std::vector<std::int32_t> n;
  for (const auto& m : o.messages) n.push_back(m.number);
  return n;
}

TEST_F(ViewClient, PutsAndGetsFieldsByNameOrNumberAsText) {
  Field length;
  ASSERT_TRUE(view_.FindField("length", &length).ok());
  EXPECT_EQ(length.name, "LENGTH");
  EXPECT_EQ(length.shape.type, host::core::FieldType::kInt16);
  const std::string length_number = std::to_string(length.number);
  const struct {
    const char* field;
    const char* text;
  } puts[] = {{"BATCHID", "000001"}, {"entryno", "00001"}, {"DetailNo", "0000000100"},
              {"OPTFIELD", "WIDTH"}, {"VALUE", "héllo"}, {length_number.c_str(), "12"}};
  ASSERT_TRUE(view_.Run(QM_OP_INIT).ok());
  for (const auto& p : puts) ASSERT_TRUE(view_.Put(p.field, p.text).ok()) << p.field;
  ASSERT_TRUE(view_.Run(QM_OP_INSERT).ok());

  // Read back from the table, not from what was put.
  ASSERT_TRUE(view_.Run(QM_OP_INIT).ok());
  for (const auto& p : puts) {
    if (std::string(p.field) == "VALUE" || p.field == length_number) continue;
    ASSERT_TRUE(view_.Put(p.field, p.text).ok()) << p.field;
  }
  ASSERT_EQ(view_.Run(QM_OP_READ).status, 0);
  std::string value, number;
  EXPECT_TRUE(view_.Get("value", &value).ok());
  EXPECT_EQ(value, "héllo");
  EXPECT_TRUE(view_.Get(length_number, &number).ok());
  EXPECT_EQ(number, "12");
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(view_.GetBytes(length, &bytes).ok());
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{12, 0}));
}

// A block of fields read in one request gives each field's text as its own
// Get does; a field the view cannot read fails the request and leaves the
// texts as they were.
TEST_F(ViewClient, SeveralFieldsAreReadInOneRequestAsEachGetReadsThem) {
  ASSERT_TRUE(view_.Run(QM_OP_INIT).ok());
  ASSERT_TRUE(view_.Put("BATCHID", "000007").ok());
  ASSERT_TRUE(view_.Put("VALUE", "héllo").ok());
  ASSERT_TRUE(view_.Put("LENGTH", "12").ok());
  std::vector<Field> fields(4);
  const char* names[] = {"VALUE", "LENGTH", "BATCHID", "ENTRYNO"};
  std::vector<std::string> each;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    ASSERT_TRUE(view_.FindField(names[i], &fields[i]).ok()) << names[i];
    ASSERT_TRUE(view_.Get(fields[i], &each.emplace_back()).ok()) << names[i];
  }
  const std::vector<const Field*> block = {&fields[0], &fields[1], &fields[2], &fields[3]};
  std::vector<std::string> texts;
  const std::uint64_t before = host::client::RequestCount();
  ASSERT_TRUE(view_.Get(block, &texts).ok());
  EXPECT_EQ(host::client::RequestCount() - before, 1u);
  EXPECT_EQ(texts, each);
  EXPECT_EQ(texts[0], "héllo");

  Field none;
  ASSERT_TRUE(view_.FindField("0", &none).ok());
  const std::vector<const Field*> failing = {&fields[0], &none, &fields[2]};
  EXPECT_FALSE(view_.Get(failing, &texts).ok());
  EXPECT_EQ(texts, each);
}

// An error comes back with the messages the view posted for that call, and
// the next call starts with none.
TEST_F(ViewClient, StatusAndMessagesComeBackAsData) {
  const Outcome refused = view_.Put("0", "x");
  EXPECT_TRUE(refused.reached());
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(refused.status, 1142);
  ASSERT_EQ(Numbers(refused), std::vector<std::int32_t>{32702});
  EXPECT_EQ(refused.messages[0].application, "QM");
  EXPECT_FALSE(refused.messages[0].text.empty());

  ASSERT_TRUE(view_.Run(QM_OP_INIT).ok());
  EXPECT_EQ(view_.Run(QM_OP_READ).status, 1020);  // no record of a blank key
  const Outcome after = view_.Run(QM_OP_INIT);
  EXPECT_EQ(after.status, 0);
  EXPECT_TRUE(after.messages.empty());
}

// What the client cannot send never reaches the view: the view's record is
// unchanged and the reason names the view as the caller called it.
TEST_F(ViewClient, AFieldOrValueTheViewCannotTakeIsRefusedBeforeSending) {
  View named;
  ASSERT_TRUE(client().Open("QT0403", &named, "v").ok());
  ASSERT_TRUE(named.Put("LENGTH", "7").ok());
  const struct {
    std::string field, text, refused;
  } cases[] = {
      {"COLOUR", "red", "view v has no field named COLOUR"},
      {"LENGTH", "ten", "'ten' for v.LENGTH: not a whole number from -32768 to 32767"},
      {"LENGTH", "70000", "'70000' for v.LENGTH: not a whole number from -32768 to 32767"},
      {"BATCHID", "1234567", "'1234567' for v.BATCHID: 7 characters for a field of 6"},
  };
  for (const auto& c : cases) {
    const Outcome o = named.Put(c.field, c.text);
    EXPECT_FALSE(o.reached()) << c.field;
    EXPECT_EQ(o.refused, c.refused);
    EXPECT_EQ(o.status, host::status::kInvalidValue);
    EXPECT_TRUE(o.messages.empty());
  }
  std::string length;
  ASSERT_TRUE(named.Get("LENGTH", &length).ok());
  EXPECT_EQ(length, "7");
  EXPECT_EQ(named.Get("COLOUR", &length).refused, "view v has no field named COLOUR");
}

// A client made to keep the session's error list: what was there stays,
// each call's messages follow it and its outcome copies only those; what
// the field lookups and a destroyed view's close post is dropped.
TEST_F(ViewClient, AKeepingClientLeavesTheErrorListAloneAndCopiesEachCallsMessages) {
  host::services::ErrorList& errors = client().session().errors();
  host::client::Client keeping(client().session(), client().link(), nullptr,
                               host::client::ErrorListUse::kKeep);
  errors.Clear();
  errors.PostText(host::services::kPriorityWarning, "not shown yet");
  {
    View v;
    ASSERT_TRUE(keeping.Open("QT0403", &v).ok());
    // Field 0 has no information: the lookup's FieldInfo is the client's.
    EXPECT_EQ(Numbers(v.Put("0", "x")), std::vector<std::int32_t>{32702});
    EXPECT_EQ(Numbers(v.Put("0", "x")), std::vector<std::int32_t>{32702});
    const Outcome refused = v.Put("COLOUR", "red");
    EXPECT_FALSE(refused.reached());
    EXPECT_TRUE(refused.messages.empty());
    EXPECT_TRUE(v.Run(QM_OP_INIT).messages.empty());
  }
  ASSERT_EQ(errors.messages().size(), 3u);
  EXPECT_EQ(errors.messages()[0].text, "not shown yet");
  EXPECT_EQ(errors.messages()[1].number, 32702);
  EXPECT_EQ(errors.messages()[2].number, 32702);

  // Marked and dropped: what a caller's own calls posted goes, the rest stays.
  View v;
  ASSERT_TRUE(keeping.Open("QT0403", &v).ok());
  const std::size_t mark = keeping.Mark();
  v.Put("0", "x");
  keeping.DropSince(mark);
  EXPECT_EQ(errors.messages().size(), 3u);
}

TEST_F(ViewClient, ARotoIdNoLibraryServesOpensNothing) {
  View view;
  const Outcome o = client().Open("ZZ9999", &view);
  EXPECT_TRUE(o.reached());
  EXPECT_EQ(o.status, host::runtime::kLibraryLoadFailed);
  EXPECT_FALSE(view.is_open());
  EXPECT_EQ(view.Put("LENGTH", "1").refused, "the view is not open");
  EXPECT_EQ(client().Create("ZZ9999").status, host::runtime::kLibraryLoadFailed);
}

}  // namespace
