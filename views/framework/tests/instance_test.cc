// Opening instances: OpenEx's flags and data, the layout check, and the
// view's own state of an instance.
#include <string>
#include <vector>

#include "framework/instance.h"
#include "views/framework/handle_table.h"
#include "view_fixture.h"
#include "views/framework/instance_access.h"

namespace qm::framework::testing {
namespace {

class InstanceTest : public ViewTest {
 protected:
  // Opens the test view in this process for `session` on `link`.
  std::uint32_t OpenHere(std::int32_t session, host::runtime::LinkHandle link) {
    std::uint32_t handle = 0;
    QmRequest r{};
    r.operation = QM_OP_OPEN;
    r.word3 = session;
    r.word4 = link;
    r.out_instance = &handle;
    EXPECT_EQ(Dispatch(tv::kLibrary, &r), 0);
    return handle;
  }
  void CloseHere(std::uint32_t handle) {
    QmRequest r{};
    r.operation = QM_OP_CLOSE;
    r.instance = handle;
    EXPECT_EQ(Dispatch(tv::kLibrary, &r), 0);
  }
};

// A view state that counts the objects alive.
struct Counted {
  static inline int live = 0;
  std::string value;
  Counted() { ++live; }
  Counted(const Counted&) = delete;
  ~Counted() { --live; }
};

// Opened in this process, so that the instance itself can be looked at.
// A thread finds the instances it used lately without the table's lock;
// one closed since is not found all the same, whichever others share its
// place among them, and the others still are.
TEST_F(InstanceTest, ClosedInstanceIsNotFoundAfterUse) {
  std::vector<std::uint32_t> handles;
  for (int i = 0; i < 70; ++i) handles.push_back(OpenHere(sid(), link_));
  std::vector<const Instance*> found;
  for (std::uint32_t h : handles) found.push_back(HandleFind(h));
  for (std::size_t i = 0; i < handles.size(); ++i) {
    ASSERT_NE(found[i], nullptr);
    EXPECT_EQ(HandleFind(handles[i]), found[i]);
  }
  for (std::size_t i = 0; i < handles.size(); i += 3) CloseHere(handles[i]);
  for (std::size_t i = 0; i < handles.size(); ++i) {
    EXPECT_EQ(HandleFind(handles[i]), i % 3 == 0 ? nullptr : found[i]) << i;
    std::int16_t count = 0;
    QmRequest r{};
    r.operation = QM_OP_FIELD_COUNT;
    r.instance = handles[i];
    r.ptr[0] = &count;
    EXPECT_EQ(Dispatch(tv::kLibrary, &r), i % 3 == 0 ? 30040 : 0) << i;
  }
  for (std::size_t i = 0; i < handles.size(); ++i)
    if (i % 3 != 0) CloseHere(handles[i]);
}

TEST_F(InstanceTest, OpenExKeepsFlagsAndData) {
  const std::string data = "tail";
  struct Case {
    std::int32_t flags;
    const void* tail;
    std::size_t length;
    int read_ahead;
    std::size_t kept;
  } const cases[] = {{0, nullptr, 0, 8, 0}, {5, data.data(), 0, 5, 0}, {0, data.data(), 4, 8, 4}};
  for (const Case& c : cases) {
    std::uint32_t handle = 0;
    QmRequest r{};
    r.operation = QM_OP_OPEN_EX;
    r.word2 = c.flags;
    r.word3 = sid();
    r.word4 = link_;
    r.tail = c.tail;
    r.tail_length = c.length;
    r.out_instance = &handle;
    ASSERT_EQ(Dispatch(tv::kLibrary, &r), 0);
    const Instance* in = HandleFind(handle);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(Own(*in).read_ahead, c.read_ahead) << c.flags;
    EXPECT_EQ(Own(*in).tail.size(), c.kept) << c.length;
    r = {};
    r.operation = QM_OP_CLOSE;
    r.instance = handle;
    EXPECT_EQ(Dispatch(tv::kLibrary, &r), 0);
    EXPECT_EQ(HandleFind(handle), nullptr);
  }
}

TEST_F(InstanceTest, StoredRecordShorterThanTheDefinitionFailsTheOpen) {
  host::db::TableDef shorter = TableDefOf(tv::kLibrary.definition);
  shorter.fields.pop_back();  // SWSET
  shorter.record_length = 127;
  ASSERT_EQ(db_->DropTable(tv::kTable), 0);
  ASSERT_EQ(db_->CreateTable(shorter), 0);
  host::runtime::InstanceHandle instance = 0;
  EXPECT_EQ(host::runtime::Open(library_, sid(), link_, &instance), 1);
  EXPECT_EQ(instance, 0u);
  EXPECT_FALSE(session_->errors().empty());  // the store's reason
}

// Each instance has its own view state, whichever session opened it, and
// Close frees it.
TEST_F(InstanceTest, ViewStateIsTheInstancesAndGoesAtClose) {
  std::unique_ptr<host::services::Session> other;
  ASSERT_NO_FATAL_FAILURE(SignOn({"OTHER", "Other user"}, trace_, &other));
  host::runtime::LinkHandle other_link = 0;
  ASSERT_EQ(host::runtime::LinkOpen(other->id(), db_.get(), &other_link), 0);

  const std::uint32_t a = OpenHere(sid(), link_);
  const std::uint32_t b = OpenHere(sid(), link_);
  const std::uint32_t c = OpenHere(other->id(), other_link);
  ASSERT_TRUE(a != 0 && b != 0 && c != 0);
  ViewStateOf<Counted>(*HandleFind(a)).value = "a";
  EXPECT_EQ(ViewStateOf<Counted>(*HandleFind(b)).value, "");
  EXPECT_EQ(ViewStateOf<Counted>(*HandleFind(c)).value, "");
  ViewStateOf<Counted>(*HandleFind(c)).value = "c";
  EXPECT_EQ(ViewStateOf<Counted>(*HandleFind(a)).value, "a");
  EXPECT_EQ(Counted::live, 3);

  CloseHere(a);
  EXPECT_EQ(Counted::live, 2);
  EXPECT_EQ(ViewStateOf<Counted>(*HandleFind(c)).value, "c");
  CloseHere(b);
  CloseHere(c);
  EXPECT_EQ(Counted::live, 0);
  host::runtime::LinkClose(other_link);
}

// The forms of a view keep one state each beside the view's own, and Close
// frees them all.
TEST_F(InstanceTest, FormStatesAreKeptApartFromEachOtherAndFromTheViewState) {
  struct Flag {
    bool on = false;
  };
  const std::uint32_t a = OpenHere(sid(), link_);
  ASSERT_NE(a, 0u);
  Instance& in = *HandleFind(a);
  FormStateOf<Counted>(in).value = "form";
  FormStateOf<Flag>(in).on = true;
  ViewStateOf<Counted>(in).value = "view";
  EXPECT_EQ(FormStateOf<Counted>(in).value, "form");
  EXPECT_TRUE(FormStateOf<Flag>(in).on);
  EXPECT_EQ(Counted::live, 2);
  CloseHere(a);
  EXPECT_EQ(Counted::live, 0);
}

}  // namespace
}  // namespace qm::framework::testing
