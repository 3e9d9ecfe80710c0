// Another thread posts input while the UI thread dispatches: every input is
// handled once, in order, and snapshots are read while they are replaced.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "host/ui/desktop.h"

namespace {

using namespace host::ui;

TEST(DesktopThreads, TenThousandInputsFromAnotherThreadEachHandledOnceInOrder) {
  constexpr int kInputs = 10000;
  Desktop desktop;
  Form& f = desktop.NewForm("frmCount");
  Control& box = f.Add(ControlKind::kTextBox, "txtN");
  f.Add(ControlKind::kCommandButton, "cmdEnd").On("Click", [&](Event&) { f.Unload(); });
  std::vector<int> seen;
  box.On("Change", [&](Event&) { seen.push_back(box.Get("Text").Int()); });
  desktop.set_idle([] { return true; });  // the poster is still at work: wait

  std::atomic<std::uint64_t> last_revision{0};
  std::thread poster([&] {
    for (int i = 1; i <= kInputs; ++i) {
      Input in;
      in.kind = Input::Kind::kType;
      in.control = "txtN";
      in.text = std::to_string(i);
      desktop.Post(std::move(in));
      if (i % 1000 == 0) {
        auto s = desktop.snapshot();  // read while the UI thread publishes
        EXPECT_GE(s->revision, last_revision.load());
        last_revision = s->revision;
      }
    }
    Input end;
    end.control = "cmdEnd";
    desktop.Post(std::move(end));
  });
  f.Show(true);
  poster.join();
  ASSERT_EQ(seen.size(), static_cast<std::size_t>(kInputs));
  for (int i = 0; i < kInputs; ++i) ASSERT_EQ(seen[i], i + 1);
  EXPECT_TRUE(desktop.refused().empty());
}

}  // namespace
