#include "host/runtime/links.h"

#include "runtime_fixture.h"

namespace host::runtime {
namespace {

class LinksTest : public ::testing::Test {
 protected:
  std::unique_ptr<services::Session> session = testing::SignOn();
  // The runtime never touches the database; any address stands for one.
  int stand_in = 0;
  db::Database* database = reinterpret_cast<db::Database*>(&stand_in);
};

TEST_F(LinksTest, NameASessionAndItsDatabaseUntilClosed) {
  LinkHandle link = 0;
  ASSERT_EQ(LinkOpen(session->id(), database, &link), status::kOk);
  Link found;
  ASSERT_EQ(LinkFind(link, &found), status::kOk);
  EXPECT_EQ(found.session, session->id());
  EXPECT_EQ(found.database, database);

  ASSERT_EQ(LinkClose(link), status::kOk);
  EXPECT_EQ(LinkFind(link, &found), kBadHandle);
  EXPECT_EQ(LinkClose(link), kBadHandle);
  LinkHandle next = 0;
  ASSERT_EQ(LinkOpen(session->id(), database, &next), status::kOk);
  EXPECT_NE(next, link);  // a closed handle is not handed out again at once
  EXPECT_EQ(LinkClose(next), status::kOk);

  for (std::int32_t forged : {0, -1, 65536, 70000}) {
    EXPECT_EQ(LinkFind(forged, &found), kBadHandle) << forged;
    EXPECT_EQ(LinkClose(forged), kBadHandle) << forged;
  }
}

TEST_F(LinksTest, RefuseWhatIsNotThere) {
  LinkHandle link = 99;
  EXPECT_EQ(LinkOpen(session->id(), nullptr, &link), status::kInvalidValue);
  const std::int32_t ended = session->id();
  session.reset();
  EXPECT_EQ(LinkOpen(ended, database, &link), status::kInvalidValue);
  EXPECT_EQ(link, 99);
}

}  // namespace
}  // namespace host::runtime
