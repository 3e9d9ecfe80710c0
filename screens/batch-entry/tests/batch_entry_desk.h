// The desk the Batch Entry tests work at: a company made once per build for
// each suite by the suite's MakeCompany (through the qm program, as a
// bookkeeper's scripts would; host/testing/company_template.h), a copy of
// it for each test, and desktops signed on to the
// copy with QM1200 registered as qmdesk registers it. The scripted user
// answers the boxes and records what was shown.
#pragma once

#include <functional>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "screens/batch-entry/batch_entry_screen.h"
#include "host/db/stored_company_data.h"
#include "host/client/client.h"
#include "host/desktop/desktop_host.h"
#include "host/desktop/desktop_meter.h"
#include "host/runtime/request.h"
#include "host/testing/company.h"
#include "host/testing/company_template.h"
#include "host/testing/language_libraries.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"
#include "host/ui/grid.h"
#include "host/ui/script.h"
#include "screens/framework/screen_table.h"

namespace screens::batch_entry::test_desk {

// Another process holding the posting lock "QMPOST" of the company at
// `company`, taken through the clearing view QM0092 (command 14) as a
// posting screen takes it, until Release() (command 15). The process is
// killed and reaped when the holder goes.
class PostingHeldElsewhere {
 public:
  explicit PostingHeldElsewhere(const std::string& company) {
    if (::pipe(to_) != 0 || ::pipe(from_) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      auto on = host::testing::SignOnTo(company, "ADMIN");
      host::client::View clearing;
      const auto command = [&](const char* c) {
        return clearing.Put("PROCESSCMD", c).ok() && clearing.Run(QM_OP_PROCESS).ok() ? 'y' : 'n';
      };
      char answer = on->client.Open("QM0092", &clearing).ok() ? command("14") : 'n';
      if (::write(from_[1], &answer, 1) != 1) ::_exit(2);
      char go = 0;
      if (::read(to_[0], &go, 1) != 1) ::_exit(2);
      answer = command("15");
      if (::write(from_[1], &answer, 1) != 1) ::_exit(2);
      for (;;) ::pause();
    }
    char taken = 0;
    held_ = pid_ > 0 && ::read(from_[0], &taken, 1) == 1 && taken == 'y';
  }
  ~PostingHeldElsewhere() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    for (int fd : {to_[0], to_[1], from_[0], from_[1]}) {
      if (fd >= 0) ::close(fd);
    }
  }
  PostingHeldElsewhere(const PostingHeldElsewhere&) = delete;
  PostingHeldElsewhere& operator=(const PostingHeldElsewhere&) = delete;

  bool held() const { return held_; }
  // The holder gives the lock back: true when its command 15 answered 0.
  bool Release() {
    if (!held_) return false;
    held_ = false;
    char go = 'g', released = 0;
    return ::write(to_[1], &go, 1) == 1 && ::read(from_[0], &released, 1) == 1 &&
           released == 'y';
  }

 private:
  pid_t pid_ = -1;
  int to_[2] = {-1, -1}, from_[2] = {-1, -1};
  bool held_ = false;
};

// Suite: the test fixture, with static void MakeCompany(const std::string&
// path) making the suite's company at `path`.
template <typename Suite>
class BatchEntryDesk : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::unsetenv("QM_COMPANY");
    ::unsetenv("QM_VIEW_REGISTRY");
    dir_ = new host::testing::TempDir("qm-batch-entry");
    // Made once per build for each suite, then copied.
    std::string name = std::string("batch-entry-") +
                       ::testing::UnitTest::GetInstance()->current_test_suite()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    const auto copy = host::testing::ProgramTemplated(
        name,
        [](const std::string& path, std::string* error) -> host::Status {
          Suite::MakeCompany(path);
          if (!::testing::Test::HasFatalFailure()) return 0;
          *error = "the suite's company could not be made";
          return host::status::kHostFailure;
        },
        {QM_PROGRAM, Sample(""), std::string(QM_SOURCE_DIR) + "/resources/eft",
         std::string(QM_SOURCE_DIR) + "/screens/batch-entry/tests"});
    std::string error;
    EXPECT_EQ(copy((*dir_ / "made.db").string(), &error), 0) << error;
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  // The qm program's output when it failed, "" when it succeeded.
  static std::string Qm(const std::string& args) {
    const auto r = host::testing::Shell(host::testing::ShellQuote(QM_PROGRAM) + " " + args);
    return r.exit == 0 ? "" : r.output;
  }
  static std::string Run(const std::string& company, const std::string& script,
                         const std::string& user = "ADMIN") {
    return Qm("run " + host::testing::ShellQuote(script) + " --company " +
              host::testing::ShellQuote(company) + " --date 2026-03-02 --user " + user);
  }
  static std::string RunText(const std::string& company, const std::string& text,
                             const std::string& user = "ADMIN") {
    const std::string file = (*dir_ / "step.qms").string();
    std::ofstream(file) << text;
    return Run(company, file, user);
  }
  static std::string Sample(const char* name) {
    return std::string(QM_SOURCE_DIR) + "/modules/sample/" + name;
  }
  // A company made from the sample's file as `edit` changes its text.
  static void CreateFromSample(const std::string& company,
                               const std::function<void(std::string&)>& edit) {
    std::ifstream in(Sample("sample.tsv"));
    std::stringstream read;
    read << in.rdbuf();
    std::string sample = read.str();
    edit(sample);
    const std::string file = company + ".tsv";
    std::ofstream(file) << sample;
    ASSERT_EQ(Qm("company create " + host::testing::ShellQuote(company) + " --sample-file " +
                 host::testing::ShellQuote(file)),
              "");
  }
  // The sample company set up with five batches: 000001 open with two
  // entries, 000002 posted, 000003 Ready To Post, 000004 retrieved from
  // A/P, 000005 a transfer batch.
  static void MakeBatches(const std::string& company) {
    ASSERT_EQ(Qm("company create " + host::testing::ShellQuote(company) + " --sample"), "");
    ASSERT_EQ(Run(company, Sample("setup.qms")), "");
    for (int i = 0; i < 3; ++i) ASSERT_EQ(Run(company, Sample("batch.qms")), "");
    std::ifstream post_file(Sample("post.qms"));
    std::stringstream post;
    post << post_file.rdbuf();
    std::string text = post.str();
    for (std::size_t at; (at = text.find("000001")) != std::string::npos;) {
      text.replace(at, 6, "000002");
    }
    ASSERT_EQ(RunText(company, text), "");
    ASSERT_EQ(RunText(company, "open c QM0009\nput c BATCHID 000003\nread c\nput c SWTOPOST 1\n"
                               "update c\n"),
              "");
    ASSERT_EQ(RunText(company,
                      "open c QM0009\nput c BATCHID 000000\ninit c\nput c TEXTDESC Retrieved\n"
                      "put c ENTRYTYPE 1 noverify\nput c SRCELEDGER AP noverify\nupdate c\n"
                      "put c BATCHID 000000\ninit c\nput c BATCHTYPE 1\nupdate c\n"),
              "");
  }

  void SetUp() override {
    company_ = (*dir_ / ("c" + std::to_string(++copies_) + ".db")).string();
    std::filesystem::copy_file(*dir_ / "made.db", company_);
  }

  void SetRight(const char* user, const char* resource, bool granted) {
    std::unique_ptr<host::db::StoredCompanyData> data;
    ASSERT_EQ(host::db::StoredCompanyData::Open(company_, &data), 0);
    ASSERT_EQ(data->SetRight(user, resource, granted), 0);
  }

  // A desktop of its own signed on as `user` on `date`, with QM1200.
  struct Desk {
    std::unique_ptr<host::desktop::DesktopSignOn> sign_on;
    std::unique_ptr<host::desktop::DesktopHost> host;
  };
  Desk SignOn(const std::string& user, host::core::Date date = {20260302}) {
    host::desktop::DesktopSettings settings;
    settings.company = company_;
    settings.user = user;
    settings.date = date;
    if (meters_) settings.meters = host::meter::DesktopMeters(desktop_);
    Desk d;
    std::string error;
    EXPECT_EQ(host::desktop::DesktopSignOn::Open(settings, &d.sign_on, &error), 0) << error;
    d.host = std::make_unique<host::desktop::DesktopHost>(desktop_, *d.sign_on);
    const framework::ScreenRow* row = framework::FindScreen("AccpacQM1200");
    d.host->Register("QM1200", [this, row](host::ui::Desktop& desktop) {
      return row->make(*row, desktop, libraries_);
    });
    return d;
  }
  BatchEntryScreen* Open(Desk& d, const std::string& key = {}) {
    return dynamic_cast<BatchEntryScreen*>(d.host->Open("QM1200", key));
  }
  // A new entry of batch `batch`: its type, payer and, unless `amount` is
  // empty, one line with `amount` in the column `field` (DEBITAMT a receipt,
  // source RC; CREDITAMT a payment, PY), on `account` when one is given; the
  // line kept as when the user leaves its row.
  BatchEntryScreen* NewEntryWithLine(Desk& d, const std::string& batch, const char* type,
                                     const char* payer, const char* field, const char* amount,
                                     const char* account = "") {
    BatchEntryScreen* s = Open(d, "P_QMBCTL" + batch);
    EXPECT_NE(s, nullptr);
    if (s == nullptr) return nullptr;
    Type(*s, "fecQMBTHD_ENTRYTYPE", type);
    Type(*s, "fecQMBTHD_MISCCODE", payer);
    host::ui::ViewGrid& grid = s->lines_grid();
    if (*amount == '\0') return s;
    const int row = grid.blank_row();
    EXPECT_GT(row, 0);
    std::vector<std::pair<const char*, std::string>> cells = {
        {"SRCECODE", std::string(field) == "DEBITAMT" ? "RC" : "PY"}};
    if (*account != '\0') cells.push_back({"ACCTID", account});
    cells.push_back({field, amount});
    for (const auto& [column, text] : cells) {
      user_.Cell("avlcQMBTDT", host::ui::CellAction::kType, row, grid.ColumnOf(column), text,
                 s->control().window());
      desktop_.DoEvents();
    }
    user_.Call([&grid] { grid.SaveNewRow(); });
    desktop_.DoEvents();
    EXPECT_TRUE(desktop_.unhandled().empty()) << desktop_.unhandled().back().description;
    return s;
  }
  // Input to the screen's own form, run at once.
  void Type(BatchEntryScreen& s, const char* control, const std::string& text) {
    user_.Type(control, text, host::ui::kNoIndex, s.control().window());
    desktop_.DoEvents();
  }
  void Click(BatchEntryScreen& s, const char* control) {
    user_.Click(control, host::ui::kNoIndex, s.control().window());
    desktop_.DoEvents();
  }
  // Presses `button` on `window`, runs `inside` (when given) on the modal
  // form named `name` it opens and closes it with its Close button;
  // answers whether it opened.
  bool OnForm(const char* button, std::int32_t window, const char* name,
              const std::function<void(host::ui::Form&)>& inside = {}) {
    bool opened = false;
    user_.Click(button, host::ui::kNoIndex, window);
    user_.Call([&] {
      host::ui::Form* f = desktop_.top_modal();
      if (f == nullptr || f->name() != name) return;
      opened = true;
      if (inside) inside(*f);
      if (desktop_.top_modal() == f)
        user_.Click("APP_Close_Button", host::ui::kNoIndex, f->window());
    });
    desktop_.DoEvents();
    return opened;
  }
  // Every text shown since `from` boxes and error displays were counted.
  std::vector<std::string> Shown(std::size_t boxes_from = 0, std::size_t errors_from = 0) const {
    std::vector<std::string> texts;
    for (std::size_t i = boxes_from; i < user_.boxes_asked().size(); ++i) {
      texts.push_back(user_.boxes_asked()[i].prompt);
    }
    for (std::size_t i = errors_from; i < user_.errors_shown().size(); ++i) {
      for (const auto& m : user_.errors_shown()[i]) texts.push_back(m.text);
    }
    return texts;
  }
  static bool Has(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }

  // Sessions signed on show the posting run's progress meters.
  bool meters_ = false;
  static inline host::testing::TempDir* dir_ = nullptr;
  static inline int copies_ = 0;
  std::string company_;
  host::services::LanguageLibraries libraries_ = host::testing::StrictLanguageLibraries();
  host::ui::Desktop desktop_;
  host::ui::ScriptedDriver user_{desktop_};
};

}  // namespace screens::batch_entry::test_desk
