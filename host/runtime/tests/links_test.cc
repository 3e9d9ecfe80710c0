/*
 * Checks the life of a link handle, from LinkOpen through lookup and work view bookkeeping to
 * LinkClose. A link ties a live session to a database pointer and carries its own list of work
 * views. Once it is closed, each call that takes its handle must answer kBadHandle, and the views
 * still on it go too.
 */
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

  // None of these was handed out by LinkOpen; zero, a negative number and values of 65536 and
  // above must be refused, not mistaken for a live link.
  for (std::int32_t forged : {0, -1, 65536, 70000}) {
    EXPECT_EQ(LinkFind(forged, &found), kBadHandle) << forged;
    EXPECT_EQ(LinkClose(forged), kBadHandle) << forged;
  }
}

TEST_F(LinksTest, RefuseWhatIsNotThere) {
  // The 99 is a marker: both refused opens must leave the output as it was, which the last check
  // confirms.
  LinkHandle link = 99;
  EXPECT_EQ(LinkOpen(session->id(), nullptr, &link), status::kInvalidValue);
  // Copied before the reset, since the session object cannot be asked for its ID afterwards.
  const std::int32_t ended = session->id();
  session.reset();
  EXPECT_EQ(LinkOpen(ended, database, &link), status::kInvalidValue);
  EXPECT_EQ(link, 99);
}

// Work views are counted per link and go with the link; another link's are
// its own.
TEST_F(LinksTest, WorkViewsAreCountedPerLinkAndGoWithIt) {
  LinkHandle a = 0, b = 0;
  ASSERT_EQ(LinkOpen(session->id(), database, &a), status::kOk);
  ASSERT_EQ(LinkOpen(session->id(), database, &b), status::kOk);
  EXPECT_EQ(LinkWorkViewAdd(a, 47), status::kOk);
  // Adding 47 twice keeps two entries, so the single removal below leaves one 47 behind.
  EXPECT_EQ(LinkWorkViewAdd(a, 47), status::kOk);
  EXPECT_EQ(LinkWorkViewAdd(b, 48), status::kOk);
  std::vector<std::int32_t> views;
  ASSERT_EQ(LinkWorkViews(a, &views), status::kOk);
  EXPECT_EQ(views, (std::vector<std::int32_t>{47, 47}));
  EXPECT_EQ(LinkWorkViewRemove(a, 47), status::kOk);
  ASSERT_EQ(LinkWorkViews(a, &views), status::kOk);
  EXPECT_EQ(views, (std::vector<std::int32_t>{47}));
  // View 48 is on link b only, so removing it through a is refused and b's list stays {48}.
  EXPECT_EQ(LinkWorkViewRemove(a, 48), status::kInvalidValue);
  ASSERT_EQ(LinkWorkViews(b, &views), status::kOk);
  EXPECT_EQ(views, (std::vector<std::int32_t>{48}));

  ASSERT_EQ(LinkClose(a), status::kOk);
  EXPECT_EQ(LinkWorkViews(a, &views), kBadHandle);
  EXPECT_EQ(LinkWorkViewAdd(a, 47), kBadHandle);
  EXPECT_EQ(LinkWorkViewRemove(a, 47), kBadHandle);
  // Link a was closed with one 47 still on it; a new link must start empty and not inherit it.
  LinkHandle c = 0;
  ASSERT_EQ(LinkOpen(session->id(), database, &c), status::kOk);
  ASSERT_EQ(LinkWorkViews(c, &views), status::kOk);
  EXPECT_TRUE(views.empty());
  EXPECT_EQ(LinkClose(b), status::kOk);
  EXPECT_EQ(LinkClose(c), status::kOk);
}

}  // namespace
}  // namespace host::runtime
