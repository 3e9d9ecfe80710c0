// The product update download QM8920 through the UI model with the
// scripted user, against an HTTPS server on 127.0.0.1 with certificates the
// test makes: files placed and logged, the automatic-install prefix, size
// errors, Cancel, the refusals, a kill in the middle, and the Download
// History window.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "screens/update/history_form.h"
#include "host/desktop/session_manager.h"
#include "host/testing/company.h"
#include "host/testing/language_libraries.h"
#include "host/testing/temp_dir.h"
#include "host/ui/script.h"
#include "https_server.h"
#include "signing_key.h"
#include "modules/sample/testing/company_copies.h"
#include "modules/sample/sample_company.h"
#include "screens/framework/screen_table.h"
#include "screens/update/update_download_screen.h"
#include "screens/update/update_files.h"

namespace screens::update {
namespace {

namespace ui = host::ui;
namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
void PutFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}
// A body of `n` bytes that is not all one byte.
std::string Body(std::size_t n) {
  std::string b(n, ' ');
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<char>('a' + i % 26);
  return b;
}

class UpdateDownload : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::unsetenv("QM_COMPANY");
    ::unsetenv("QM_VIEW_REGISTRY");
    // The loopback server is reached directly whatever proxy the machine has.
    ::setenv("no_proxy", "127.0.0.1,localhost", 1);
  }

  void SetUp() override {
    fs::create_directories(product_);
    server_.Serve("/qm/qmchk.txt", Body(25000));
    server_.Serve("/qm/qm4100.dl_", Body(12345));
  }

  std::unique_ptr<UpdateDownloadScreen> Open(const std::string& ca_bundle) {
    host::desktop::DesktopSettings settings;
    settings.company = company_.path();
    settings.program_folder = programs_.path().string();
    settings.update_ca_bundle = ca_bundle;
    settings.update_service = service_;
    settings.update_signing_key = signing_key_;
    auto& sign_on = sign_ons_[ca_bundle];
    if (sign_on == nullptr) {
      std::string error;
      EXPECT_EQ(host::desktop::DesktopSignOn::Open(settings, &sign_on, &error), 0) << error;
    }
    auto screen = std::make_unique<UpdateDownloadScreen>(*framework::FindScreen("AccpacQM8920"),
                                                         desktop_, libraries_);
    screen->SetSessionID(sign_on->id());
    screen->SetObjectHandle(sign_on->NewObjectHandle("QM8920", ""));
    screen->Show();
    desktop_.DoEvents();
    EXPECT_TRUE(screen->UIAppIsOpen());
    return screen;
  }
  UpdateDownloadScreen& Screen() {
    if (screen_ == nullptr) screen_ = Open(certs_.ca);
    return *screen_;
  }

  DownloadRequest Request(const std::string& path, const std::string& file, std::int32_t size) {
    DownloadRequest r;
    r.address = server_.Url("/qm/" + file);
    r.destination = (product_ / path / file).string();
    r.file_name = file;
    r.install_type = 1;
    r.install_process = 1;
    r.update_revision = 12;
    r.hotfix_revision = 3;
    r.expected_size = size;
    r.new_file_date = "2026-03-01";
    return r;
  }

  std::vector<LogRecord> Log() const {
    std::vector<LogRecord> out;
    std::ifstream in(product_ / "QMUPDATE.LOG", std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      LogRecord r;
      EXPECT_TRUE(ParseLogLine(line, &r)) << line;
      out.push_back(r);
    }
    return out;
  }
  std::vector<std::string> Shown() const {
    std::vector<std::string> out;
    for (const auto& list : user_.errors_shown())
      for (const auto& m : list) out.push_back(m.text);
    return out;
  }
  // Nothing but the files named is in the folder (no temporary file left).
  static std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  host::testing::TempDir dir_{"qm-update"};
  testing::TestCertificates certs_{dir_.path().string()};
  testing::HttpsServer server_{certs_};
  testing::SigningKey key_{(dir_.path() / "product.pem").string()};
  std::string service_;  // the update service; empty: none configured
  std::string signing_key_ = key_.path();  // empty: none configured
  host::testing::TempDir programs_{"qm-programs"};
  const fs::path product_ = programs_.path() / kProductSubfolder;
  host::testing::TestCompany company_{SampleCompanyCopy};
  host::services::LanguageLibraries libraries_ = host::testing::StrictLanguageLibraries();
  ui::Desktop desktop_;
  ui::ScriptedDriver user_{desktop_, [](const std::string& why) { ADD_FAILURE() << why; }};
  std::map<std::string, std::unique_ptr<host::desktop::DesktopSignOn>> sign_ons_;
  std::unique_ptr<UpdateDownloadScreen> screen_;
};

TEST_F(UpdateDownload, TheScreenReadsItsRevisionsAndSaysNoServiceIsConfigured) {
  PutFile(product_ / "qm.ini", "[General]\nProductUpdate=12A3\n");
  UpdateDownloadScreen& s = Screen();
  EXPECT_EQ(s.ProductFolder(), product_.string());
  EXPECT_EQ(s.product_update_revision(), "12 3  ");
  EXPECT_EQ(s.hotfix_revision(), "      ");
  EXPECT_FALSE(s.control().Item(kCancelButton).EffectiveVisible());
  EXPECT_FALSE(s.control().Item(kProgressBar).EffectiveVisible());
  user_.Click(kCheckButton, ui::kNoIndex, s.control().window());
  desktop_.DoEvents();
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_NE(Shown()[0].find("No update service is configured"), std::string::npos);
  EXPECT_TRUE(server_.requested().empty());
}

// A whole file replaces the one there, keeps its own name (".rpt" asked for
// as ".txt"), and is logged with the old file's date; the last file adds
// the completion record.
TEST_F(UpdateDownload, AWholeFileIsPlacedAndLogged) {
  UpdateDownloadScreen& s = Screen();
  DownloadRequest r = Request("Reports", "qmchk.rpt", 25000);
  r.address = server_.Url("/qm/qmchk.rpt");
  r.last_file = true;
  PutFile(r.destination, "old");
  s.BeginDownloads(1000);
  ASSERT_TRUE(s.DownloadUpdateFile(r));
  s.EndDownloads();
  EXPECT_EQ(ReadFile(r.destination), Body(25000));
  EXPECT_EQ(server_.requested(), (std::vector<std::string>{"/qm/qmchk.txt"}));
  EXPECT_EQ(server_.agents(), (std::vector<std::string>{"Omvara Software"}));
  EXPECT_EQ(FilesIn(product_ / "Reports"), (std::vector<std::string>{"qmchk.rpt"}));
  // At least three blocks of 10,000 bytes at most, 9 steps of the bar each.
  const int bar = s.control().Item(kProgressBar).Get("Value").Int();
  EXPECT_GE(bar, 27);
  EXPECT_EQ(bar % 9, 0);
  const auto log = Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].destination, r.destination);
  EXPECT_EQ(log[0].kind, "1");
  EXPECT_EQ(log[0].install_process, "1");
  EXPECT_EQ(log[0].size_kb, "25");
  EXPECT_EQ(log[0].update_revision, 12);
  EXPECT_EQ(log[0].new_file_date, "2026-03-01");
  EXPECT_FALSE(log[0].original_date.zero());
  EXPECT_FALSE(log[0].finish.zero());
  EXPECT_EQ(log[1].kind, kComplete);
  EXPECT_EQ(log[1].destination, "");
  EXPECT_EQ(log[1].size_kb, "25");
  EXPECT_TRUE(Shown().empty());
}

// An automatic hotfix is saved as "DL_" + its name beside where it
// belongs; the log names the destination; the list holds the saved path at
// its position. A file new to the machine has no original date.
TEST_F(UpdateDownload, AnAutomaticHotfixIsSavedUnderItsPrefix) {
  UpdateDownloadScreen& s = Screen();
  DownloadRequest r = Request("Programs", "QM4100.DLL", 12345);
  r.address = server_.Url("/qm/qm4100.dll");
  r.install_type = 2;
  r.install_process = 2;
  r.list_position = 3;
  ASSERT_TRUE(s.DownloadUpdateFile(r));
  const fs::path saved = product_ / "Programs" / "DL_QM4100.DLL";
  EXPECT_EQ(ReadFile(saved), Body(12345));
  EXPECT_FALSE(fs::exists(r.destination));
  ASSERT_EQ(s.auto_install_list().size(), 4u);
  EXPECT_EQ(s.auto_install_list()[3], saved.string());
  const auto log = Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].destination, r.destination);
  EXPECT_EQ(log[0].kind, "2");
  EXPECT_TRUE(log[0].original_date.zero());
  EXPECT_EQ(HistoryRowOf(log[0])[7], "");
}

// A body shorter or longer than the size given is no file: "File Size
// Error", and the old file stays whole with no temporary file beside it.
TEST_F(UpdateDownload, AWrongSizeLeavesTheDestinationUntouched) {
  UpdateDownloadScreen& s = Screen();
  server_.Stream("/qm/endless.bin", 50'000'000);
  struct Case {
    const char* file;
    std::int32_t size;
  };
  for (const Case& c : {Case{"qmchk.txt", 30000}, Case{"qmchk.txt", 20000},
                        Case{"endless.bin", 20000}}) {
    SCOPED_TRACE(std::string(c.file) + " as " + std::to_string(c.size));
    const std::size_t before = Log().size();
    const std::size_t shown = Shown().size();
    DownloadRequest r = Request("Reports", c.file, c.size);
    PutFile(r.destination, "old");
    EXPECT_FALSE(s.DownloadUpdateFile(r));
    EXPECT_EQ(ReadFile(r.destination), "old");
    EXPECT_EQ(FilesIn(product_ / "Reports").size(), 1u);
    const auto log = Log();
    ASSERT_EQ(log.size(), before + 1);
    EXPECT_EQ(log.back().kind, kSizeError);
    ASSERT_EQ(Shown().size(), shown + 1);
    EXPECT_EQ(Shown().back(), "Cannot download file [" + std::string(c.file) + "]. File Size Error.");
    fs::remove(r.destination);
  }
  // The endless body was stopped at the size: no more than a block past it.
  EXPECT_LE(std::stoll(Log().back().size_kb), 20);
}

// Cancel during a download asks; Yes stops it with nothing at the
// destination, No goes on to the whole file.
TEST_F(UpdateDownload, CancelAsksAndYesStopsTheDownload) {
  UpdateDownloadScreen& s = Screen();
  const DownloadRequest r = Request("Reports", "qmchk.txt", 25000);
  s.BeginDownloads(1000);
  EXPECT_TRUE(s.control().Item(kCancelButton).EffectiveVisible());
  user_.Click(kCancelButton, ui::kNoIndex, s.control().window());
  user_.AnswerBox(ui::kAnswerYes);
  EXPECT_FALSE(s.DownloadUpdateFile(r));
  EXPECT_FALSE(fs::exists(r.destination));
  EXPECT_TRUE(FilesIn(product_ / "Reports").empty());
  ASSERT_EQ(user_.boxes_asked().size(), 1u);
  EXPECT_EQ(user_.boxes_asked()[0].prompt, "Are you sure you want to cancel the download?");
  EXPECT_EQ(Log().back().kind, kCancelled);
  EXPECT_TRUE(Log().back().finish.zero());

  s.BeginDownloads(1000);
  user_.Click(kCancelButton, ui::kNoIndex, s.control().window());
  user_.AnswerBox(ui::kAnswerNo);
  EXPECT_TRUE(s.DownloadUpdateFile(r));
  EXPECT_FALSE(s.cancel_requested());
  EXPECT_EQ(ReadFile(r.destination), Body(25000));
  EXPECT_EQ(user_.boxes_asked().size(), 2u);
  EXPECT_EQ(Log().back().kind, "1");
  s.EndDownloads();
}

// Plain http, a redirect to http, a server whose certificate another CA
// signed, and destinations outside the product folder are refused with an
// "Error" record and nothing written.
TEST_F(UpdateDownload, UnsafeAddressesAndDestinationsAreRefused) {
  server_.Redirect("/qm/moved.txt", "http://127.0.0.1:" + std::to_string(server_.port()) +
                                        "/qm/qmchk.txt");
  fs::create_directories(programs_.path() / "Elsewhere");
  fs::create_symlink(programs_.path() / "Elsewhere", product_ / "Link");
  struct Case {
    const char* what;
    std::string address;
    std::string destination;
    bool other_ca;
  };
  const std::string good = server_.Url("/qm/qmchk.txt");
  const std::string inside = (product_ / "Reports" / "qmchk.txt").string();
  const Case cases[] = {
      {"plain http", "http://127.0.0.1:" + std::to_string(server_.port()) + "/qm/qmchk.txt",
       inside, false},
      {"redirect to http", server_.Url("/qm/moved.txt"), inside, false},
      {"another CA", good, inside, true},
      {"parent folder", good, (product_ / ".." / "qmchk.txt").string(), false},
      {"another folder", good, (programs_.path() / "Elsewhere" / "qmchk.txt").string(), false},
      {"a link out", good, (product_ / "Link" / "qmchk.txt").string(), false},
  };
  auto other = Open(certs_.other_ca);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DownloadRequest r = Request("Reports", "qmchk.txt", 25000);
    r.address = c.address;
    r.destination = c.destination;
    UpdateDownloadScreen& s = c.other_ca ? *other : Screen();
    const std::size_t shown = Shown().size();
    EXPECT_FALSE(s.DownloadUpdateFile(r));
    EXPECT_FALSE(fs::exists(inside));
    EXPECT_FALSE(fs::exists(programs_.path() / "qmchk.txt"));
    EXPECT_FALSE(fs::exists(programs_.path() / "Elsewhere" / "qmchk.txt"));
    const auto log = Log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().kind.rfind(kError, 0), 0u) << log.back().kind;
    EXPECT_EQ(log.back().destination, c.destination);
    ASSERT_EQ(Shown().size(), shown + 1);
    EXPECT_EQ(Shown().back().rfind("Cannot copy to file [QMCHK.TXT]. ", 0), 0u) << Shown().back();
  }
  // Only the redirect was asked for: the refusals sent nothing.
  EXPECT_EQ(server_.requested(), (std::vector<std::string>{"/qm/moved.txt"}));
  other->CloseUIApp();
}

// The text fetch: the whole body in blocks, or empty with the message.
TEST_F(UpdateDownload, FetchUrlTextAnswersTheBodyOrNothing) {
  UpdateDownloadScreen& s = Screen();
  EXPECT_EQ(s.FetchUrlText(server_.Url("/qm/qmchk.txt"), true), Body(25000));
  EXPECT_EQ(s.FetchUrlText(server_.Url("/qm/none.txt"), false), "");
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(s.FetchUrlText(server_.Url("/qm/none.txt"), true), "");
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0].rfind("Cannot connect to the Internet.  (22) ", 0), 0u) << Shown()[0];
}

// A download killed between its blocks leaves the old file whole.
TEST_F(UpdateDownload, AKilledDownloadLeavesTheOldFileWhole) {
  const DownloadRequest r = Request("Reports", "qmchk.txt", 25000);
  PutFile(r.destination, "old");
  struct KillingSite : DownloadSite {
    void BlockReceived() override { ::kill(::getpid(), SIGKILL); }
    bool CancelConfirmed() override { return false; }
    void ShowError(const std::string&) override {}
  };
  DownloadSettings settings{product_.string(), certs_.ca};
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    KillingSite site;
    DownloadUpdateFile(settings, r, site, nullptr);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_EQ(ReadFile(r.destination), "old");
}

// ---- The update check

class UpdateCheck : public UpdateDownload {
 protected:
  void SetUp() override {
    UpdateDownload::SetUp();
    service_ = server_.Url("/qm/updates.lst");
  }
  // A file line of the list for a file the server serves at `served`.
  std::string Line(int type, int process, int update, int hotfix, const std::string& body,
                   const std::string& destination, const std::string& served,
                   const std::string& hash = {}) {
    return "file\t" + std::to_string(type) + "\t" + std::to_string(process) + "\t" +
           std::to_string(update) + "\t" + std::to_string(hotfix) + "\t" +
           std::to_string(body.size()) + "\t" + (hash.empty() ? testing::Sha256Hex(body) : hash) +
           "\t2026-03-01\t" + destination + "\t" + server_.Url(served) + "\n";
  }
  std::string List(const std::string& lines) const {
    return key_.Signed(std::string(kListHeader) + "\n" + lines);
  }
  void Check() {
    UpdateDownloadScreen& s = Screen();
    user_.Click(kCheckButton, ui::kNoIndex, s.control().window());
    desktop_.DoEvents();
  }
  // The check's site without the screen: the messages it would show.
  struct Site : DownloadSite {
    void BlockReceived() override {}
    bool CancelConfirmed() override { return false; }
    void ShowError(const std::string& text) override { shown.push_back(text); }
    std::vector<std::string> shown;
  };
  std::vector<std::string> Row(int row) {
    std::vector<std::string> out;
    for (int col = 1; col <= 6; ++col) out.push_back(Screen().updates().ColumnText(row, col));
    return out;
  }
};

// Installed 12 with hotfix 1: the list's product update 13 and its hotfix
// are new, product update 12 is not. Both are listed, fetched, checked
// against their digests and kept (the automatic hotfix under "DL_"), none
// of them executable; the log ends with the completion record.
TEST_F(UpdateCheck, TheNewFilesAreListedDownloadedAndLogged) {
  PutFile(product_ / "qm.ini", "[General]\nProductUpdate=12\nHotfix=1\n");
  server_.Serve("/qm/old.txt", "old update");
  server_.Serve("/qm/updates.lst",
                List(Line(1, 1, 12, 0, "old update", "Reports/old.rpt", "/qm/old.txt") +
                     Line(1, 1, 13, 0, Body(25000), "Reports/qmchk.rpt", "/qm/qmchk.rpt") +
                     Line(2, 2, 13, 1, Body(12345), "Programs/QM4100.DLL", "/qm/qm4100.dll")));
  Check();
  EXPECT_TRUE(Shown().empty()) << Shown().front();
  UpdateDownloadScreen& s = Screen();
  ASSERT_EQ(s.updates().item_list().size(), 2u);
  EXPECT_EQ(Row(0), (std::vector<std::string>{"QMCHK.RPT", "Product Update", "13", "25",
                                              "2026-03-01", "Downloaded"}));
  EXPECT_EQ(Row(1), (std::vector<std::string>{"QM4100.DLL", "Hotfix", "1", "12", "2026-03-01",
                                              "Downloaded"}));
  EXPECT_EQ(server_.requested(),
            (std::vector<std::string>{"/qm/updates.lst", "/qm/qmchk.txt", "/qm/qm4100.dl_"}));
  EXPECT_EQ(ReadFile(product_ / "Reports" / "qmchk.rpt"), Body(25000));
  EXPECT_FALSE(fs::exists(product_ / "Reports" / "old.rpt"));
  const fs::path hotfix = product_ / "Programs" / "DL_QM4100.DLL";
  EXPECT_EQ(ReadFile(hotfix), Body(12345));
  EXPECT_EQ(s.auto_install_list(), (std::vector<std::string>{hotfix.string()}));
  for (const fs::path& p : {product_ / "Reports" / "qmchk.rpt", hotfix})
    EXPECT_EQ(fs::status(p).permissions() & (fs::perms::owner_exec | fs::perms::group_exec |
                                             fs::perms::others_exec),
              fs::perms::none);
  const auto log = Log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].kind, "1");
  EXPECT_EQ(log[1].kind, "2");
  EXPECT_EQ(log[1].hotfix_revision, 1);
  EXPECT_EQ(log[2].kind, kComplete);
  EXPECT_FALSE(s.control().Item(kProgressBar).EffectiveVisible());
  EXPECT_FALSE(s.control().Item(kCancelButton).EffectiveVisible());

  // Once installed, the same list offers nothing new.
  PutFile(product_ / "qm.ini", "[General]\nProductUpdate=13\nHotfix=1\n");
  Check();
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0], "No new product updates or hotfixes are available.");
  EXPECT_TRUE(s.updates().item_list().empty());
}

// A file whose bytes do not have the list's digest is not kept: the old
// file stays, the run stops there, and the log says why.
TEST_F(UpdateCheck, AFileThatDoesNotMatchTheListIsNotKept) {
  PutFile(product_ / "Reports" / "qmchk.rpt", "old");
  server_.Serve("/qm/updates.lst",
                List(Line(1, 1, 13, 0, Body(25000), "Reports/qmchk.rpt", "/qm/qmchk.rpt",
                          testing::Sha256Hex("something else")) +
                     Line(1, 1, 13, 0, Body(12345), "Programs/QM4100.DLL", "/qm/qm4100.dll")));
  Check();
  EXPECT_EQ(ReadFile(product_ / "Reports" / "qmchk.rpt"), "old");
  EXPECT_EQ(FilesIn(product_ / "Reports"), (std::vector<std::string>{"qmchk.rpt"}));
  EXPECT_FALSE(fs::exists(product_ / "Programs"));
  EXPECT_EQ(server_.requested(), (std::vector<std::string>{"/qm/updates.lst", "/qm/qmchk.txt"}));
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0], "Cannot copy to file [QMCHK]. The file does not match its update list.");
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0].kind, std::string(kError) + "The file does not match its update list");
  EXPECT_EQ(Row(0).back(), "Not downloaded");
  EXPECT_EQ(Row(1).back(), "");
}

// A list that is not signed with the product's key, one altered after
// signing, and an answer larger than any list: refused with the reason,
// nothing listed or fetched after the list.
TEST_F(UpdateCheck, AListThatCannotBeVerifiedFetchesNothing) {
  const std::string lines = Line(1, 1, 13, 0, Body(25000), "Reports/qmchk.rpt", "/qm/qmchk.rpt");
  std::string altered = List(lines);
  altered.replace(altered.find("Reports/"), 8, "Programs");
  testing::SigningKey other((dir_.path() / "other.pem").string());
  struct Case {
    const char* what;
    std::string list;  // empty: an endless answer
    const char* shown;
  };
  const Case cases[] = {
      {"unsigned", std::string(kListHeader) + "\n" + lines,
       "Cannot check for product updates. The list of updates carries no signature."},
      {"another key", other.Signed(std::string(kListHeader) + "\n" + lines),
       "Cannot check for product updates. The signature of the list of updates does not match "
       "the product's signing key."},
      {"altered", altered,
       "Cannot check for product updates. The signature of the list of updates does not match "
       "the product's signing key."},
      {"too large", "", "An unexpected error occurred. The answer is too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = std::string("/qm/") + c.what + ".lst";
    std::replace(path.begin(), path.end(), ' ', '-');
    if (c.list.empty()) {
      server_.Stream(path, 5'000'000);
    } else {
      server_.Serve(path, c.list);
    }
    service_ = server_.Url(path);
    if (screen_ != nullptr) screen_->CloseUIApp();
    screen_.reset();
    sign_ons_.clear();
    const std::size_t shown = Shown().size();
    Check();
    ASSERT_EQ(Shown().size(), shown + 1);
    EXPECT_EQ(Shown().back(), c.shown);
    EXPECT_TRUE(Screen().updates().item_list().empty());
    EXPECT_EQ(server_.requested().back(), path);
  }
  EXPECT_FALSE(fs::exists(product_ / "Reports"));
  EXPECT_FALSE(fs::exists(product_ / "QMUPDATE.LOG"));
}

// A service without the product's signing key is not asked: nothing could
// verify its answer.
TEST_F(UpdateCheck, WithoutASigningKeyNothingIsAsked) {
  server_.Serve("/qm/updates.lst",
                List(Line(1, 1, 13, 0, Body(25000), "Reports/qmchk.rpt", "/qm/qmchk.rpt")));
  signing_key_.clear();
  Check();
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0],
            "Cannot check for product updates. The product's signing key is not configured.");
  EXPECT_TRUE(server_.requested().empty());
  EXPECT_TRUE(Screen().updates().item_list().empty());
  EXPECT_FALSE(fs::exists(product_ / "Reports"));
}

// The list is asked only over https from a server whose certificate the
// bundle trusts; a plain http service or another authority's certificate
// gives no list, and nothing of it is fetched.
TEST_F(UpdateCheck, TheListIsAskedOnlyOverHttpsOfATrustedServer) {
  server_.Serve("/qm/updates.lst",
                List(Line(1, 1, 13, 0, Body(25000), "Reports/qmchk.rpt", "/qm/qmchk.rpt")));
  struct Case {
    const char* what;
    std::string service;
    std::string ca;
  };
  const Case cases[] = {
      {"plain http", "http://127.0.0.1:" + std::to_string(server_.port()) + "/qm/updates.lst",
       certs_.ca},
      {"another authority", server_.Url("/qm/updates.lst"), certs_.other_ca},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Site site;
    const auto found = CheckForUpdates({product_.string(), c.ca}, {c.service, key_.path()},
                                       {"0     ", "      "}, site);
    EXPECT_FALSE(found.has_value());
    ASSERT_EQ(site.shown.size(), 1u);
  }
  EXPECT_TRUE(server_.requested().empty());
  EXPECT_FALSE(fs::exists(product_ / "Reports"));
}

// A server that sends a few bytes and then nothing is given up once it
// has been silent for the stall time, and nothing is kept of it.
TEST_F(UpdateCheck, AServerThatStallsIsGivenUp) {
  server_.Stall("/qm/stalled.lst");
  Site site;
  DownloadSettings settings{product_.string(), certs_.ca, /*stall_seconds=*/1};
  const auto found = CheckForUpdates(settings, {server_.Url("/qm/stalled.lst"), key_.path()},
                                     {"0     ", "      "}, site);
  EXPECT_FALSE(found.has_value());
  ASSERT_EQ(site.shown.size(), 1u);
  EXPECT_EQ(site.shown[0], "Cannot connect to the Internet.  (28) ");
}

// ---- The Download History window

class DownloadHistory : public UpdateDownload {
 protected:
  // Opens the window over the screen and runs `inside` while it shows.
  void WithHistory(const std::function<void(HistoryForm&)>& inside) {
    UpdateDownloadScreen& s = Screen();
    user_.Click("mnuHistory", ui::kNoIndex, s.control().window());
    user_.Call([&] {
      ASSERT_NE(s.history(), nullptr);
      inside(*s.history());
      if (s.history()->form().shown()) s.history()->form().Unload();
    });
    desktop_.DoEvents();
    EXPECT_EQ(s.history(), nullptr);
  }
  static std::vector<std::string> Column(HistoryForm& h, int col) {
    std::vector<std::string> out;
    for (int r = 0; r < static_cast<int>(h.list().item_list().size()); ++r)
      out.push_back(h.list().ColumnText(r, col));
    return out;
  }
};

TEST_F(DownloadHistory, TheLogShowsInTheListAndHeadersSortBothWays) {
  UpdateDownloadScreen& s = Screen();
  s.BeginDownloads(1000);
  DownloadRequest a = Request("Reports", "qmchk.txt", 25000);
  ASSERT_TRUE(s.DownloadUpdateFile(a));
  DownloadRequest b = Request("Programs", "qm4100.dl_", 12345);
  b.last_file = true;
  ASSERT_TRUE(s.DownloadUpdateFile(b));
  user_.Click(kCancelButton, ui::kNoIndex, s.control().window());
  user_.AnswerBox(ui::kAnswerYes);
  EXPECT_FALSE(s.DownloadUpdateFile(a));
  s.EndDownloads();
  WithHistory([&](HistoryForm& h) {
    EXPECT_EQ(h.form().Get("Caption").Text(), "Download History");
    std::vector<std::string> headers(std::begin(kHistoryColumns), std::end(kHistoryColumns));
    EXPECT_EQ(h.list().headers(), headers);
    EXPECT_EQ(Column(h, 1), (std::vector<std::string>{"QMCHK.TXT", "QM4100.DL_",
                                                      "Download Completed Successfully",
                                                      "Download Cancelled by User"}));
    EXPECT_EQ(Column(h, 2)[0], (product_ / "Reports").string() + "/");
    EXPECT_EQ(Column(h, 6)[1], "12");
    EXPECT_TRUE(h.form().Item("App_Clear_Button").Get("Enabled").Bool());
    // Every header click flips the order, whichever column it is.
    for (const bool descending : {true, false, true}) {
      user_.Cell("lstHistory", ui::CellAction::kClick, -1, 1, {}, h.form().window());
      desktop_.DoEvents();
      EXPECT_EQ(h.sorted_descending(), descending);
      EXPECT_EQ(Column(h, 1).front(), descending ? "QMCHK.TXT" : "Download Cancelled by User");
    }
    user_.Cell("lstHistory", ui::CellAction::kClick, -1, 6, {}, h.form().window());
    desktop_.DoEvents();
    EXPECT_FALSE(h.sorted_descending());
    EXPECT_EQ(Column(h, 6).back(), "25");
  });
}

// The window's resize rules: the frame follows the window less 400 wide
// and the buttons' height + 1000 high, the list the frame less 100 and 90,
// the buttons 350 below the frame's height with Close at its right edge.
TEST_F(DownloadHistory, TheWindowsControlsFollowItsSize) {
  WithHistory([&](HistoryForm& h) {
    h.form().Move(0, 0, 15000, 8000);
    const ui::Control& frame = h.form().Item("frameHistory");
    EXPECT_EQ(frame.Width(), 15000 - 400);
    EXPECT_EQ(frame.Height(), 8000 - HistoryForm::kButtonHeight - 1000);
    EXPECT_EQ(h.list().Left() + h.list().Width(), frame.Left() + frame.Width() - 100);
    EXPECT_EQ(h.list().Top() + h.list().Height(), frame.Top() + frame.Height() - 90);
    const ui::Control& close = h.form().Item("APP_Cancel_Button");
    EXPECT_EQ(close.Top(), frame.Height() + 350);
    EXPECT_EQ(h.form().Item("App_Open_Button").Top(), close.Top());
    EXPECT_EQ(close.Left() + close.Width(), frame.Left() + frame.Width());
    // A size too small for the rules leaves the controls where they were.
    h.form().Move(0, 0, 300, 300);
    EXPECT_EQ(frame.Width(), 15000 - 400);
  });
}

// Open Folder shows the selected row's folder in the desktop's file dialog,
// and only a folder inside the desktop's folders.
TEST_F(DownloadHistory, OpenFolderShowsOnlyAFolderOfTheDesktop) {
  UpdateDownloadScreen& s = Screen();
  ASSERT_TRUE(s.DownloadUpdateFile(Request("Reports", "qmchk.txt", 25000)));
  desktop_.set_file_folders({product_.string()});
  user_.AnswerDialog({});
  WithHistory([&](HistoryForm& h) {
    user_.Click("App_Open_Button", ui::kNoIndex, h.form().window());
    desktop_.DoEvents();
  });
  ASSERT_EQ(user_.dialogs_asked().size(), 1u);
  EXPECT_EQ(user_.dialogs_asked()[0].initial_folder, (product_ / "Reports").string() + "/");
  desktop_.set_file_folders({dir_.path().string()});
  WithHistory([&](HistoryForm& h) {
    user_.Click("App_Open_Button", ui::kNoIndex, h.form().window());
    desktop_.DoEvents();
  });
  EXPECT_EQ(user_.dialogs_asked().size(), 1u);
  ASSERT_FALSE(Shown().empty());
  EXPECT_NE(Shown().back().find("cannot be shown"), std::string::npos);
}

// Without a log the list is empty, Clear and Open Folder are disabled; No
// keeps the log; a Clear whose log went meanwhile still says the file was
// cleared, and closes.
TEST_F(DownloadHistory, ClearDeletesTheLogAndAnEmptyListDisablesItsButtons) {
  WithHistory([&](HistoryForm& h) {
    EXPECT_TRUE(h.list().item_list().empty());
    EXPECT_FALSE(h.form().Item("App_Clear_Button").Get("Enabled").Bool());
    EXPECT_FALSE(h.form().Item("App_Open_Button").Get("Enabled").Bool());
  });
  UpdateDownloadScreen& s = Screen();
  ASSERT_TRUE(s.DownloadUpdateFile(Request("Reports", "qmchk.txt", 25000)));
  fs::path log = product_ / "QMUPDATE.LOG";
  user_.AnswerBox(ui::kAnswerNo);
  user_.AnswerBox(ui::kAnswerYes);
  user_.AnswerBox(ui::kAnswerOk);
  WithHistory([&](HistoryForm& h) {
    user_.Click("App_Clear_Button", ui::kNoIndex, h.form().window());
    desktop_.DoEvents();
    EXPECT_TRUE(fs::exists(log));
    EXPECT_TRUE(h.form().shown());
    fs::remove(log);
    user_.Click("App_Clear_Button", ui::kNoIndex, h.form().window());
    desktop_.DoEvents();
    EXPECT_FALSE(h.form().shown());
  });
  EXPECT_FALSE(fs::exists(log));
  ASSERT_EQ(user_.boxes_asked().size(), 3u);
  EXPECT_EQ(user_.boxes_asked()[0].prompt, "Are you sure you want to clear the history file?");
  EXPECT_EQ(user_.boxes_asked()[2].prompt, "File cleared successfully.");
}

}  // namespace
}  // namespace screens::update
