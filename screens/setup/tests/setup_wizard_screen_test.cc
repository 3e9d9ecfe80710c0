// The Setup Wizard screen QM4911 through the UI model on a new sample
// company (Bank Services banks, no source codes and no cash book banks yet),
// opened by the desktop host as qmdesk opens it and driven by the scripted
// user. A failing first run comes from a build of the wizard view that
// refuses it, served as QM0097 while the test runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/desktop/desktop_meter.h"
#include "host/report/report.h"
#include "host/testing/temp_dir.h"
#include "setup_screen_fixture.h"
#include "screens/setup/setup_wizard_screen.h"
#include "screens/framework/tests/signed_on.h"

namespace screens::setup {
namespace {

namespace ui = host::ui;

constexpr char kTitle[] = "Quillmark Wizard Setup Tips (2026-03-15)";

class SetupWizard : public testing::SetupScreenTest {
 protected:
  // A new company: the sample as loaded, nothing of the cash book's set up.
  void SetUp() override {
    meters_ = host::meter::DesktopMeters(desktop_);
    session_date_ = host::core::Date{20260315};
    host::report::SetReportFolder(std::string(QM_BINARY_DIR) + "/resources/reports");
    host::report::SetDefaultDirectory(prints_.path().string());
  }
  SetupWizardScreen* Open() {
    SetupWizardScreen* s = OpenScreen<SetupWizardScreen>("AccpacQM4911", {});
    if (s != nullptr) s->set_command_log(&commands_);
    return s;
  }
  // Whether the screen is still open on the desktop (a closed one is gone).
  bool StillOpen(SetupWizardScreen* s) const {
    for (host::desktop::HostedScreen* h : host_->screens()) {
      if (h == s) return s->UIAppIsOpen();
    }
    return false;
  }
  void Untick(SetupWizardScreen& s, int box) { Click(s, kCreateBoxes, box); }
  std::int32_t Count(const char* view) { return host::testing::FilterCount(company_.path(), view); }
  // Create; the tips dialog, once it waits for input, looked at by `look`
  // and closed. Whether it came.
  bool Create(SetupWizardScreen& s, const std::function<void(SetupWizardScreen&)>& look = {}) {
    // Each time the dialog waits: first the look, then Close (after what
    // the look did has run, a print included).
    int step = 0;
    desktop_.set_idle([&] {
      host::ui::Form* top = desktop_.top_modal();
      if (step > 1 || top == nullptr || top->name() != "frmMsg") return false;
      if (step++ == 0) {
        user_.Call([&s, look] {
          ASSERT_NE(s.tips(), nullptr);
          if (look) look(s);
        });
      } else {
        user_.Click(framework::kCloseButton, ui::kNoIndex, top->window());
      }
      return true;
    });
    user_.Click(kCreateButton, ui::kNoIndex, s.control().window());
    desktop_.DoEvents();
    desktop_.set_idle([] { return false; });
    return step > 0;
  }
  std::vector<std::int16_t> commands_;

  host::testing::TempDir prints_{"qm-wizard"};
};

TEST_F(SetupWizard, NothingTickedTellsAndStaysOpen) {
  SetupWizardScreen* s = Open();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->control().Item(kCreateBoxes, 0).Get(ui::props::kCaption).Text(), "Create  Source Codes");
  EXPECT_EQ(s->control().Item(kCreateButton).Get(ui::props::kCaption).Text(), "C&reate");
  for (const char* hidden : {"mnuFile_Print", "mnuFile_Import", "mnuFile_Export"}) {
    EXPECT_FALSE(Usable(*s, hidden)) << hidden;
  }
  Untick(*s, 0);
  Untick(*s, 1);
  const std::size_t errors = user_.errors_shown().size();
  EXPECT_FALSE(Create(*s));
  EXPECT_EQ(Shown(user_.boxes_asked().size(), errors),
            std::vector<std::string>{"You have not selected any default data to create. "});
  EXPECT_TRUE(StillOpen(s));
  EXPECT_TRUE(commands_.empty());
}

// Only the source codes: command 0, no tips, the screen closed.
TEST_F(SetupWizard, SourceCodesOnlyRunsCommandZeroWithoutTips) {
  SetupWizardScreen* s = Open();
  ASSERT_NE(s, nullptr);
  Untick(*s, 1);
  EXPECT_FALSE(Create(*s));
  EXPECT_EQ(commands_, std::vector<std::int16_t>{0});
  EXPECT_GT(Count("QM0004"), 0);
  EXPECT_EQ(Count("QM0003"), 0);
  EXPECT_FALSE(StillOpen(s));
  EXPECT_EQ(desktop_.top_modal(), nullptr);
}

// Both: the codes first, then the banks, the view's messages shown, then
// the tips.
TEST_F(SetupWizard, BothRunTheCodesThenTheBanksThenShowTheTips) {
  SetupWizardScreen* s = Open();
  ASSERT_NE(s, nullptr);
  const std::size_t errors = user_.errors_shown().size();
  bool looked = false;
  Create(*s, [&](SetupWizardScreen& w) {
    looked = true;
    // The runs are over when the tips show.
    EXPECT_EQ(commands_, (std::vector<std::int16_t>{0, 1}));
    ui::Form& tips = *w.tips();
    EXPECT_EQ(tips.Get(ui::props::kCaption).Text(), "Wizard Setup Tips");
    EXPECT_EQ(tips.Item("Label3").Get(ui::props::kCaption).Text(),
              "Use the Quillmark Options function to customize the Default Tax Group created by "
              "this wizard.");
  });
  EXPECT_TRUE(looked);
  EXPECT_EQ(commands_, (std::vector<std::int16_t>{0, 1}));
  EXPECT_GT(Count("QM0004"), 0);
  EXPECT_GT(Count("QM0003"), 0);
  EXPECT_GT(user_.errors_shown().size(), errors);  // the view's messages
  EXPECT_FALSE(StillOpen(s));
}

// A failing first run: the second is not run, 27006, closed, no tips.
TEST_F(SetupWizard, AFailingFirstRunStopsBeforeTheBanks) {
  ServedAs refusing((prints_.path() / "wizard.registry").string(), "QM0097", "QMSETWRF",
                    QMSETWRF_PATH);
  SetupWizardScreen* s = Open();
  ASSERT_NE(s, nullptr);
  const std::size_t errors = user_.errors_shown().size();
  EXPECT_FALSE(Create(*s));
  EXPECT_EQ(commands_, std::vector<std::int16_t>{0});
  const std::vector<std::string> shown = Shown(user_.boxes_asked().size(), errors);
  ASSERT_FALSE(shown.empty());
  // The view's refusal, as it posted it or as the error it raised.
  EXPECT_TRUE(std::find(shown.begin(), shown.end(),
                        "This build of the setup wizard refuses to create source codes.") !=
                  shown.end() ||
              shown.back().find("QM0097 answered 1000") != std::string::npos)
      << ::testing::PrintToString(shown);
  EXPECT_EQ(shown.back().rfind("Error creating Sage 300 data defaults. ", 0), 0u) << shown.back();
  EXPECT_EQ(Count("QM0003"), 0);
  EXPECT_FALSE(StillOpen(s));
  EXPECT_EQ(desktop_.top_modal(), nullptr);
}

// A PDF page as grey pixels (pdftoppm -gray at 144 dots an inch: two a
// point).
struct Grey {
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;
  bool Ink(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)] < 128; }
};
Grey Render(const std::string& pdf, const std::string& dir) {
  const std::string base = dir + "/page";
  const std::string command = "pdftoppm -gray -r 144 -f 1 -l 1 -singlefile '" + pdf + "' '" + base + "'";
  Grey g;
  if (std::system(command.c_str()) != 0) return g;
  std::ifstream in(base + ".pgm", std::ios::binary);
  std::string magic;
  int max = 0;
  in >> magic >> g.width >> g.height >> max;
  in.get();
  g.pixels.resize(static_cast<std::size_t>(g.width * g.height));
  in.read(reinterpret_cast<char*>(g.pixels.data()), static_cast<std::streamsize>(g.pixels.size()));
  if (magic != "P5" || !in) g = {};
  return g;
}

// The tips printed on the session's date: the title and the first two
// tips, the title's ink centred on the page and underlined.
TEST_F(SetupWizard, TheTipsPrintTheTitleCentredAndUnderlinedWithTheFirstTwoTips) {
  SetupWizardScreen* s = Open();
  ASSERT_NE(s, nullptr);
  std::string output;
  ASSERT_TRUE(Create(*s, [&](SetupWizardScreen& w) {
    w.PrintTips();
    output = w.tips_output();
  }));
  ASSERT_FALSE(output.empty());
  EXPECT_EQ(std::filesystem::path(output).parent_path(), prints_.path());
  std::string text = framework::test_support::PdfText(output);
  // pdftotext breaks the wrapped tips into lines: compare words only.
  std::string words;
  std::istringstream split(text);
  for (std::string w; split >> w;) words += (words.empty() ? "" : " ") + w;
  EXPECT_NE(words.find(kTitle), std::string::npos) << text;
  EXPECT_NE(words.find("Use the Bank Account Maintenance function to customise the bank accounts "
                       "created by the wizard."),
            std::string::npos)
      << text;
  EXPECT_NE(words.find("Tax Defaults (Purchases/Sales - Authority, Tax Class, Tax Included)."),
            std::string::npos)
      << text;
  EXPECT_EQ(words.find("Default Tax Group"), std::string::npos) << text;

  const Grey g = Render(output, prints_.path().string());
  ASSERT_GT(g.width, 0);
  // The title is the first ink from the top; its block ends at the first
  // blank row after it.
  int top = -1;
  for (int y = 0; y < g.height && top < 0; ++y) {
    for (int x = 0; x < g.width; ++x) {
      if (g.Ink(x, y)) {
        top = y;
        break;
      }
    }
  }
  ASSERT_GE(top, 0);
  int left = g.width, right = -1, underline = -1, text_bottom = top;
  for (int y = top; y < top + 60 && y < g.height; ++y) {
    int count = 0, row_left = g.width, row_right = -1;
    for (int x = 0; x < g.width; ++x) {
      if (!g.Ink(x, y)) continue;
      ++count;
      row_left = std::min(row_left, x);
      row_right = std::max(row_right, x);
    }
    if (count == 0) {
      if (right >= 0 && y > text_bottom + 1 && underline >= 0) break;
      continue;
    }
    left = std::min(left, row_left);
    right = std::max(right, row_right);
    // A row inked along most of the title is the underline.
    if (right > left && count > (right - left) * 9 / 10 && y > top + 10) {
      underline = y;
    } else {
      text_bottom = y;
    }
  }
  ASSERT_GT(right, left);
  const double centre_points = (left + right) / 2.0 / 2.0;
  EXPECT_NEAR(centre_points, 612 / 2.0, 2.0) << left << ".." << right;
  EXPECT_GT(underline, text_bottom) << "no underline below the title";
}

}  // namespace
}  // namespace screens::setup
