// The server's guards and routes, driven by a plain HTTP client: nothing a
// refused request carries reaches the desktop.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdlib>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "tools/qmdesk/desktop_app.h"
#include "tools/qmdesk/snapshot_json.h"
#include "host/report/report.h"
#include "host/ui/desktop.h"
#include "host/testing/temp_dir.h"
#include "host/ui/grid.h"
#include "screens/framework/screen_table.h"
#include "tools/qmdesk/web_answerer.h"
#include "tools/qmdesk/web_connections.h"
#include "tools/qmdesk/web_server.h"

namespace qmdesk {
namespace {

namespace ui = host::ui;
using nlohmann::json;

constexpr char kToken[] = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

class Server : public ::testing::Test {
 protected:
  void SetUp() override {
    form_ = &desktop_.NewForm("frmTest");
    form_->Move(0, 0, 6000, 3000);
    text_ = &form_->Add(ui::ControlKind::kTextBox, "txtA");
    text_->Move(150, 150, 1500, 300);
    off_ = &form_->Add(ui::ControlKind::kTextBox, "txtOff");
    off_->Move(150, 600, 1500, 300);
    off_->Set("Enabled", false);
    form_->Show();
    desktop_.set_answerer(&answerer_);
    desktop_.Publish();
    ASSERT_TRUE(server_.Start());
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server_.port());
  }
  void TearDown() override {
    answerer_.Stop();
    server_.Stop();
  }

  std::string Host() const { return "127.0.0.1:" + std::to_string(server_.port()); }
  httplib::Headers WithToken(httplib::Headers h = {}) const {
    h.emplace(kTokenHeader, kToken);
    return h;
  }
  httplib::Result PostInput(const json& body, httplib::Headers h) {
    return client_->Post("/api/input", h, body.dump(), "application/json");
  }
  json TypeA(const std::string& text) const {
    return {{"kind", "type"}, {"form", form_->window()}, {"control", "txtA"}, {"text", text}};
  }

  ui::Desktop desktop_;
  WebAnswerer answerer_{desktop_};
  WebServer server_{desktop_, answerer_, kToken};
  std::unique_ptr<httplib::Client> client_;
  ui::Form* form_ = nullptr;
  ui::Control* text_ = nullptr;
  ui::Control* off_ = nullptr;
};

TEST_F(Server, RequestsFailingAGuardAreRefusedAndDispatchNothing) {
  const std::string other_port = "127.0.0.1:" + std::to_string(server_.port() + 1);
  struct Case {
    const char* what;
    httplib::Headers headers;
  };
  const std::string wrong(64, 'a');
  const std::vector<Case> cases = {
      {"no token", {}},
      {"a wrong token", {{kTokenHeader, wrong}}},
      {"a prefix of the token", {{kTokenHeader, std::string(kToken).substr(0, 32)}}},
      {"the token with more", {{kTokenHeader, std::string(kToken) + "0"}}},
      {"Host evil.example", WithToken({{"Host", "evil.example"}})},
      {"Host of another port", WithToken({{"Host", other_port}})},
      {"Origin of another port", WithToken({{"Origin", "http://" + other_port}})},
      {"Origin of another site", WithToken({{"Origin", "http://evil.example"}})},
      {"Origin over https", WithToken({{"Origin", "https://" + Host()}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto posted = PostInput(TypeA("evil"), c.headers);
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->status, 403);
    EXPECT_FALSE(posted->has_header("Access-Control-Allow-Origin"));
    auto page = client_->Get("/", c.headers);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 403);
    EXPECT_EQ(page->body.find(kToken), std::string::npos);
    auto snap = client_->Get("/api/snapshot", c.headers);
    ASSERT_TRUE(snap);
    EXPECT_EQ(snap->status, 403);
    EXPECT_EQ(snap->body.find("txtA"), std::string::npos);
  }
  EXPECT_EQ(desktop_.DoEvents(), 0);
  EXPECT_EQ(text_->Get("Text").Text(), "");
  EXPECT_EQ(server_.refused(), cases.size() * 3);
}

TEST_F(Server, WithTheTokenInputIsQueuedAndTheNextSnapshotShowsIt) {
  // A control's font reaches the page where it is not the standard one.
  ui::Font bold;
  bold.Set("Bold", true);
  text_->SetFont(bold);
  // The header and the query parameter, each with either host name.
  auto posted = PostInput(TypeA("first"), WithToken());
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->status, 202);
  const std::uint64_t before = json::parse(posted->body)["revision"].get<std::uint64_t>();
  EXPECT_EQ(text_->Get("Text").Text(), "");  // only queued: the UI thread dispatches
  EXPECT_EQ(desktop_.DoEvents(), 1);
  EXPECT_EQ(text_->Get("Text").Text(), "first");

  auto snap = client_->Get("/api/snapshot?after=" + std::to_string(before) + "&token=" + kToken,
                           {{"Host", "localhost:" + std::to_string(server_.port())},
                            {"Origin", "http://localhost:" + std::to_string(server_.port())}});
  ASSERT_TRUE(snap);
  ASSERT_EQ(snap->status, 200);
  EXPECT_FALSE(snap->has_header("Access-Control-Allow-Origin"));
  const json s = json::parse(snap->body);
  EXPECT_GT(s["revision"].get<std::uint64_t>(), before);
  bool seen = false;
  for (const json& c : s["controls"]) {
    if (c["name"] == "txtA") {
      seen = true;
      EXPECT_EQ(c["text"], "first");
      EXPECT_EQ(c["left"], 150);
      EXPECT_EQ(c["font"]["bold"], true);
      EXPECT_EQ(c["font"]["name"], "MS Sans Serif");
    } else {
      EXPECT_FALSE(c.contains("font")) << c["name"];
    }
  }
  EXPECT_TRUE(seen);
  // A second client (another tab) with the token sees the same desktop.
  httplib::Client other("127.0.0.1", server_.port());
  auto again = other.Get("/api/snapshot", WithToken());
  ASSERT_TRUE(again);
  EXPECT_EQ(json::parse(again->body)["revision"], s["revision"]);
}

TEST_F(Server, ThePageCarriesAStrictPolicyAndNoOutsideResource) {
  auto page = client_->Get("/?token=" + std::string(kToken));
  ASSERT_TRUE(page);
  ASSERT_EQ(page->status, 200);
  const std::string csp = page->get_header_value("Content-Security-Policy");
  EXPECT_NE(csp.find("default-src 'none'"), std::string::npos);
  EXPECT_NE(csp.find("script-src 'self'"), std::string::npos);
  EXPECT_EQ(csp.find("unsafe"), std::string::npos);
  EXPECT_EQ(page->get_header_value("Referrer-Policy"), "no-referrer");
  for (const char* path : {"/", "/app.js", "/app.css"}) {
    auto r = client_->Get(std::string(path) + "?token=" + kToken);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << path;
    EXPECT_EQ(r->body.find("http://"), std::string::npos) << path;
    EXPECT_EQ(r->body.find("https://"), std::string::npos) << path;
    EXPECT_EQ(r->body.find("<script>"), std::string::npos) << path;  // no inline script
  }
}

// A printed report offered by its viewer: served by the issued ID under the
// guards, never by a path or an ID the desktop did not issue.
TEST_F(Server, AnOfferedDocumentIsServedByItsIdOnly) {
  host::testing::TempDir dir;
  const std::string path = (dir.path() / "QMZTEST-1.pdf").string();
  const std::string bytes = "%PDF-1.4 a report\n";
  std::ofstream(path, std::ios::binary) << bytes;
  ui::Form& viewer = desktop_.NewForm("frmReportViewer");
  const std::string id = desktop_.OfferDocument(viewer, path);
  viewer.Show();
  desktop_.Publish();
  ASSERT_EQ(id.size(), 32u);
  EXPECT_NE(desktop_.OfferDocument(viewer, path), id);  // each offer its own ID

  auto snap = client_->Get("/api/snapshot", WithToken());
  ASSERT_TRUE(snap);
  bool carried = false;
  const json published = json::parse(snap->body);
  for (const json& f : published["forms"]) {
    if (f["name"] != "frmReportViewer") continue;
    carried = f["document_name"] == "QMZTEST-1.pdf" && f["document"].get<std::string>().size() == 32;
  }
  EXPECT_TRUE(carried) << snap->body;

  auto served = client_->Get("/api/document/" + id, WithToken());
  ASSERT_TRUE(served);
  EXPECT_EQ(served->status, 200);
  EXPECT_EQ(served->body, bytes);
  EXPECT_EQ(served->get_header_value("Content-Type"), "application/pdf");
  EXPECT_FALSE(served->has_header("Access-Control-Allow-Origin"));

  struct Case {
    const char* what;
    std::string target;
    httplib::Headers headers;
    int status;
  };
  std::string upper = id;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::vector<Case> cases = {
      {"no token", "/api/document/" + id, {}, 403},
      {"another Host", "/api/document/" + id, WithToken({{"Host", "evil.example"}}), 403},
      {"another Origin", "/api/document/" + id, WithToken({{"Origin", "http://evil.example"}}), 403},
      {"an unissued ID", "/api/document/" + std::string(32, 'a'), WithToken(), 404},
      {"the ID in capitals", "/api/document/" + upper, WithToken(), 404},
      {"the file's path", "/api/document/" + path, WithToken(), 404},
      {"a climbing path", "/api/document/../../etc/passwd", WithToken(), 404},
      {"an encoded path", "/api/document/%2Fetc%2Fpasswd", WithToken(), 404},
      {"the ID and more", "/api/document/" + id + "/x", WithToken(), 404},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = client_->Get(c.target, c.headers);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status);
    EXPECT_EQ(r->body.find("a report"), std::string::npos);
  }
  // A file that went away is not found, and the ID serves nothing else.
  std::filesystem::remove(path);
  auto gone = client_->Get("/api/document/" + id, WithToken());
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->status, 404);
}

// The help route serves the help folder's pages and style sheets, without
// the token (a tab of its own opens them) but with the Host and Origin
// checks; nothing outside the folder, nothing else in it.
TEST_F(Server, HelpPagesAreServedFromTheHelpFolderOnly) {
  namespace fs = std::filesystem;
  host::testing::TempDir dir;
  const fs::path book = dir.path() / "help" / "QM67AENG.chm";
  fs::create_directories(book);
  std::ofstream(book / "QM4200.html") << "<p>bank accounts";
  std::ofstream(book / "style.css") << "body{}";
  std::ofstream(book / "notes.txt") << "a secret";
  std::ofstream(dir.path() / "outside.html") << "a secret";
  fs::create_symlink(dir.path() / "outside.html", book / "link.html");
  desktop_.set_help_folder((dir.path() / "help").string());

  auto page = client_->Get("/help/QM67AENG.chm/QM4200.html");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->body, "<p>bank accounts");
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
  auto css = client_->Get("/help/QM67AENG.chm/style.css");
  ASSERT_TRUE(css);
  EXPECT_EQ(css->status, 200);
  EXPECT_EQ(css->get_header_value("Content-Type"), "text/css; charset=utf-8");

  struct Case {
    const char* what;
    std::string target;
    httplib::Headers headers;
    int status;
  };
  const std::vector<Case> cases = {
      {"another Host", "/help/QM67AENG.chm/QM4200.html", {{"Host", "evil.example"}}, 403},
      {"another Origin", "/help/QM67AENG.chm/QM4200.html", {{"Origin", "http://evil.example"}}, 403},
      {"no such page", "/help/QM67AENG.chm/QM9999.html", {}, 404},
      {"a file that is no page", "/help/QM67AENG.chm/notes.txt", {}, 404},
      {"a climbing path", "/help/QM67AENG.chm/../../outside.html", {}, 404},
      {"an encoded climb", "/help/QM67AENG.chm/%2E%2E/%2E%2E/outside.html", {}, 404},
      {"a link out of the folder", "/help/QM67AENG.chm/link.html", {}, 404},
      {"the folder itself", "/help/QM67AENG.chm", {}, 404},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = client_->Get(c.target, c.headers);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status);
    EXPECT_EQ(r->body.find("secret"), std::string::npos);
  }
  // No help folder: nothing is served.
  desktop_.set_help_folder("");
  auto none = client_->Get("/help/QM67AENG.chm/QM4200.html");
  ASSERT_TRUE(none);
  EXPECT_EQ(none->status, 404);
}

TEST_F(Server, BadInputIsAnsweredByItsStatusAndDispatchesNothing) {
  struct Case {
    const char* what;
    std::string body;
    int status;
  };
  const std::string form = std::to_string(form_->window());
  const std::vector<Case> cases = {
      {"not JSON", "{\"kind\": \"type\",", 400},
      {"not an object", "[1, 2]", 400},
      {"an unknown kind", R"({"kind": "hover", "control": "txtA"})", 400},
      {"a drag to no number", R"({"kind": "drag", "control": "txtA", "y": "far"})", 400},
      {"a member of the wrong type", R"({"kind": "type", "control": 5})", 400},
      {"an unknown form", R"({"kind": "click", "form": 9999, "control": "txtA"})", 404},
      {"an unknown control", R"({"kind": "click", "form": )" + form + R"(, "control": "txtB"})", 404},
      {"an index the control has not", R"({"kind": "click", "control": "txtA", "index": 2})", 404},
      {"a body above the cap", std::string(kMaxBody + 1, ' '), 413},
  };
  for (const Case& c : cases) {
    auto r = client_->Post("/api/input", WithToken(), c.body, "application/json");
    ASSERT_TRUE(r) << c.what;
    EXPECT_EQ(r->status, c.status) << c.what;
  }
  EXPECT_EQ(desktop_.DoEvents(), 0);
  EXPECT_TRUE(desktop_.refused().empty());
}

TEST_F(Server, TheModelRefusesInputForADisabledHiddenOrCoveredControl) {
  ui::Form& modal = desktop_.NewForm("frmModal");
  modal.Add(ui::ControlKind::kTextBox, "txtM").Move(0, 0, 900, 300);
  text_->Set("Visible", true);
  desktop_.Publish();
  // Disabled.
  ASSERT_EQ(PostInput({{"kind", "type"}, {"control", "txtOff"}, {"text", "x"}}, WithToken())->status,
            202);
  desktop_.DoEvents();
  // Hidden.
  text_->Set("Visible", false);
  desktop_.Publish();
  ASSERT_EQ(PostInput(TypeA("hidden"), WithToken())->status, 202);
  desktop_.DoEvents();
  text_->Set("Visible", true);
  // Under a modal form: the input is taken while the form's loop runs.
  desktop_.BeginModal(modal);
  modal.Show();
  ASSERT_EQ(PostInput(TypeA("covered"), WithToken())->status, 202);
  desktop_.DoEvents();
  modal.Hide();
  desktop_.EndModal(modal);
  ASSERT_EQ(desktop_.refused().size(), 3u);
  EXPECT_EQ(desktop_.refused()[0].why, "control is disabled");
  EXPECT_EQ(desktop_.refused()[1].why, "control is hidden");
  EXPECT_EQ(desktop_.refused()[2].why, "not on the top modal form");
  EXPECT_EQ(off_->Get("Text").Text(), "");
  EXPECT_EQ(text_->Get("Text").Text(), "");
}

// A grid's scroll and key inputs are parsed and reach it; a malformed one
// answers 400 and dispatches nothing; the model refuses them for a
// disabled grid.
TEST_F(Server, GridScrollAndKeyInputsReachTheGridUnlessItIsDisabled) {
  auto& grid = form_->Make<ui::ViewGrid>("grdA", ui::kNoIndex, nullptr);
  grid.Move(150, 1000, 3000, 1500);
  grid.Set(ui::props::kAllowAdd, true);  // the blank row: one row to scroll to
  std::vector<int> keys;
  grid.On(ui::events::kKeyPress, [&](ui::Event& e) { keys.push_back(e.args[0].Int()); });
  desktop_.Publish();
  const json scroll = {{"kind", "scroll"}, {"form", form_->window()}, {"control", "grdA"},
                       {"row", 1}};
  const json key = {{"kind", "key"}, {"form", form_->window()}, {"control", "grdA"},
                    {"key", ui::kKeySpace}, {"shift", 0}};
  for (const json& body : {scroll, key}) {
    EXPECT_EQ(PostInput(body, WithToken())->status, 202) << body.dump();
  }
  EXPECT_EQ(desktop_.DoEvents(), 2);
  EXPECT_EQ(keys, std::vector<int>{ui::kKeySpace});
  EXPECT_TRUE(desktop_.refused().empty());

  json far = scroll;
  far["row"] = "far";
  json named = key;
  named["key"] = "space";
  json shifted = key;
  shifted["shift"] = "up";
  for (const json& body : {far, named, shifted}) {
    EXPECT_EQ(PostInput(body, WithToken())->status, 400) << body.dump();
  }
  EXPECT_EQ(desktop_.DoEvents(), 0);
  EXPECT_TRUE(desktop_.refused().empty());

  grid.Set(ui::props::kEnabled, false);
  desktop_.Publish();
  for (const json& body : {scroll, key}) {
    EXPECT_EQ(PostInput(body, WithToken())->status, 202) << body.dump();
  }
  desktop_.DoEvents();
  ASSERT_EQ(desktop_.refused().size(), 2u);
  for (const ui::RefusedInput& r : desktop_.refused()) EXPECT_EQ(r.why, "control is disabled");
  EXPECT_EQ(keys.size(), 1u);
}

TEST_F(Server, ABoxWaitsForThePagesAnswerWhichMustBeOneOfItsButtons) {
  // The page: waits for the question, answers a button the box lacks, then
  // No.
  auto page = std::async(std::launch::async, [this] {
    httplib::Client c("127.0.0.1", server_.port());
    std::uint64_t after = 0;
    for (int i = 0; i < 50; ++i) {
      auto r = c.Get("/api/snapshot?after=" + std::to_string(after), WithToken());
      if (!r || r->status != 200) return std::string("no snapshot");
      const json s = json::parse(r->body);
      after = s["revision"].get<std::uint64_t>();
      if (s["question"].is_null()) continue;
      if (s["question"]["box"]["prompt"] != "Save?") return std::string("wrong prompt");
      const std::uint64_t n = s["question"]["number"].get<std::uint64_t>();
      auto wrong = c.Post("/api/answer", WithToken(),
                          json{{"question", n}, {"button", ui::kAnswerOk}}.dump(),
                          "application/json");
      auto stale = c.Post("/api/answer", WithToken(),
                          json{{"question", n + 1}, {"button", ui::kAnswerNo}}.dump(),
                          "application/json");
      auto right = c.Post("/api/answer", WithToken(),
                          json{{"question", n}, {"button", ui::kAnswerNo}}.dump(),
                          "application/json");
      return std::to_string(wrong->status) + " " + std::to_string(stale->status) + " " +
             std::to_string(right->status);
    }
    return std::string("no question");
  });
  EXPECT_EQ(desktop_.MsgBox("Save?", ui::kBoxYesNoCancel, "Options"), ui::kAnswerNo);
  EXPECT_EQ(page.get(), "409 409 202");
  EXPECT_TRUE(answerer_.Pending().kind == Question::Kind::kNone);
}

// The desktop lists the rows of the screen table that have a factory,
// captioned with their titles (a row without one, or with one another row
// shares, with its window's title from its language library; the row's own
// when the library is not there), grouped by task in program-ID order
// within a group: it keeps no list of its own.
// The file dialogs may browse the folder of a company file; a company on a
// server lies in no folder, so its URI gives them none (a URI read as a
// path named a folder "postgresql:" in the working directory).
TEST(DesktopFolders, ACompanyFileGivesItsFolderAndAServerCompanyNone) {
  const struct {
    std::string company, folder;
  } cases[] = {{"/srv/office/company.db", "/srv/office"},
               {"postgresql:///qmsample?host=/var/run/postgresql", ""},
               {"postgres://clerk@db.example/qmsample", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.company);
    AppOptions options;
    options.settings.company = c.company;
    DesktopApp app(options);
    std::vector<std::string> expected{host::report::DefaultDirectory()};
    if (!c.folder.empty()) expected.push_back(c.folder);
    EXPECT_EQ(app.ui().file_folders(), expected);
  }
}

TEST(DesktopList, IsTheScreenTablesRowsThatMakeAScreen) {
  std::vector<std::string> listed, made;
  for (const ScreenEntry& e : BuiltScreens(host::services::LanguageLibraries(""))) {
    listed.push_back(e.program_id + " " + e.title);
  }
  for (const screens::framework::ScreenRow& row : screens::framework::kScreens) {
    if (row.make != nullptr) made.push_back(row.LaunchID() + " " + row.fallback_title);
  }
  std::sort(made.begin(), made.end());
  std::vector<std::string> sorted = listed;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, made);
  listed.clear();
  const char* source = std::getenv("QM_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  for (const ScreenEntry& e :
       BuiltScreens(host::services::LanguageLibraries(std::string(source) + "/resources"))) {
    listed.push_back(e.program_id + " " + e.title);
  }
  EXPECT_EQ(listed, (std::vector<std::string>{
                        // Batches
                        "QM1100 Q/M Batch List",
                        "QM1200 Q/M Batch Entry",
                        "QM1400 Q/M Retrieve From Other Systems",
                        "QM1500 Q/M Post",
                        "QM2300 Q/M Print Forms",
                        "QM3300 Q/M Transfer to G/L",
                        // Reconciliation
                        "QM3100 Q/M Clear Quillmark Transactions",
                        "QM3200 Q/M Clear Bank Services Transactions",
                        "QM6100 Q/M Reconcile Quillmark",
                        "QM6500 Q/M Transaction Enquiry",
                        "QM6600 Q/M Transaction Details",
                        // Statement matching
                        "QM6200 Q/M Pairline (c)",
                        "QM6201 Q/M Pairline Banks",
                        "QM6202 Q/M Pairline Transaction Codes",
                        "QM6203 Q/M Pairline(c) Defaults",
                        "QM6205 Q/M Pairline(c) Import Template",
                        "QM6207 Q/M Pairline(c) History",
                        "QM6208 Q/M Pairline(c) Options",
                        // Setup
                        "QM4100 Q/M Options",
                        "QM4200 Q/M Bank Accounts",
                        "QM4300 Q/M Source Codes",
                        "QM4400 Q/M Distribution Sets",
                        "QM4500 Q/M Miscellaneous Codes",
                        "QM4911 Q/M Setup Wizard",
                        "QM4912 QM Optional Fields",
                        "QM4930 Q/M General Ledger Accounts",
                        "QM8920 Q/M Product Updates",
                        "YP1100 Y/P Bank Setup",
                        "YP5100 Y/P Bank Formats",
                        // Reports
                        "QM2100 Q/M Print Batch Status",
                        "QM2200 Q/M Print Batches",
                        "QM2400 Q/M Print Online",
                        "QM4920 Q/M Print",
                        "QM5100 Q/M Print Batch Posting Journal",
                        "QM5200 Q/M Print Registers",
                        "QM5300 Q/M Print Missing Checks",
                        "QM6400 Q/M Print Pairline",
                        "QM6410 Q/M Print Pairline Templates",
                        "QM7100 Q/M Print Quillmark",
                        "QM7300 Q/M Print Source Journals",
                        "QM7400 Q/M Print Cashflow",
                        "YP4100 Y/P Print Bank Setup"}));
  // No two buttons read alike.
  std::vector<std::string> titles;
  for (const std::string& entry : listed) titles.push_back(entry.substr(entry.find(' ') + 1));
  std::sort(titles.begin(), titles.end());
  EXPECT_EQ(std::adjacent_find(titles.begin(), titles.end()), titles.end());
}

// A TCP connection to the server that sends what it is given and no more.
class RawConnection {
 public:
  RawConnection(int port, const std::string& sent) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                 (sent.empty() || ::send(fd_, sent.data(), sent.size(), MSG_NOSIGNAL) > 0);
  }
  ~RawConnection() { ::close(fd_); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;
  bool connected() const { return connected_; }
  // What the server sent before closing the connection; "(open)" when it
  // kept it open for `wait`.
  std::string Answer(std::chrono::seconds wait) const {
    timeval tv{static_cast<time_t>(wait.count()), 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::string got;
    char buffer[512];
    for (;;) {
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n == 0) return got;
      if (n < 0) return errno == ECONNRESET ? got : "(open)";
      got.append(buffer, static_cast<std::size_t>(n));
    }
  }

 private:
  int fd_;
  bool connected_ = false;
};

// The threads serving a burst of connections start in any order. The
// bound closes the connections accepted first, whatever order their threads
// admit them in: the newest (the page's request) stays open even when its
// thread is admitted before the older ones'.
TEST(WaitingConnections, TheBoundClosesInAcceptOrderNotInAdmitOrder) {
  qmdesk::Connections connections;
  std::vector<int> ours;
  std::vector<qmdesk::Connections::Handle> handles;
  const std::size_t n = qmdesk::kWaitingPerAddress + 2;
  std::vector<std::uint64_t> arrivals;
  for (std::size_t i = 0; i < n; ++i) arrivals.push_back(connections.NextArrival());
  // The newest is admitted first, the rest after it, oldest first.
  std::vector<std::size_t> order{n - 1};
  for (std::size_t i = 0; i + 1 < n; ++i) order.push_back(i);
  handles.resize(n);
  for (std::size_t i : order) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    ours.push_back(pair[0]);
    ours.push_back(pair[1]);
    ASSERT_TRUE(connections.Admit(pair[1], "127.0.0.1", arrivals[i], &handles[i]));
  }
  std::vector<bool> closed;
  for (const auto& h : handles) closed.push_back(h->closed);
  std::vector<bool> expected(n, false);
  expected[0] = expected[1] = true;  // the two accepted first
  EXPECT_EQ(closed, expected);
  EXPECT_EQ(connections.closed(), 2u);
  for (const auto& h : handles) connections.Leave(h);
  for (int fd : ours) ::close(fd);
}

// Any local process may open connections without the token. Silent and
// half-sent ones are closed unheard (the oldest first once too many wait,
// every one after a short wait), and the page's next request is answered at
// once.
TEST_F(Server, IdleAndHalfSentConnectionsDoNotHoldThePageOff) {
  std::vector<std::unique_ptr<RawConnection>> idle;
  for (int i = 0; i < 200; ++i) {
    idle.push_back(std::make_unique<RawConnection>(
        server_.port(), i % 2 ? "" : "GET /api/snapshot HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
    ASSERT_TRUE(idle.back()->connected()) << i;
  }
  // Served well before the idle connections' request timeout (2 s) would
  // have freed their places: half a second of it is left for a loaded machine.
  httplib::Client page("127.0.0.1", server_.port());
  page.set_connection_timeout(std::chrono::milliseconds(1500));
  page.set_read_timeout(std::chrono::milliseconds(1500));
  auto snap = page.Get("/api/snapshot", WithToken());
  ASSERT_TRUE(snap) << "no snapshot within 1.5 s: " << httplib::to_string(snap.error());
  EXPECT_EQ(snap->status, 200);

  // The first ones were closed at once to make room; the last ones after
  // the request timeout. None got an answer or reached the guards.
  // (A half-sent request that runs out of time may be told 400.)
  for (std::size_t i : {std::size_t{0}, std::size_t{1}, idle.size() - 2, idle.size() - 1}) {
    const std::string answer = idle[i]->Answer(std::chrono::seconds(5));
    EXPECT_TRUE(answer.empty() || answer.rfind("HTTP/1.1 400", 0) == 0) << i << ": " << answer;
  }
  EXPECT_EQ(server_.refused(), 0u);
  EXPECT_GT(server_.closed_waiting(), 0u);
}

// The page's own requests waiting for the next snapshot each hold only
// their own connection: a click still goes through at once, and its
// snapshot releases them all.
TEST_F(Server, WaitingSnapshotRequestsDoNotDelayAClick) {
  const std::uint64_t before = desktop_.snapshot()->revision;
  std::vector<std::future<int>> waiting;
  for (int i = 0; i < 20; ++i)
    waiting.push_back(std::async(std::launch::async, [this, before] {
      httplib::Client c("127.0.0.1", server_.port());
      auto r = c.Get("/api/snapshot?after=" + std::to_string(before), WithToken());
      if (!r || r->status != 200) return -1;
      return json::parse(r->body)["revision"].get<std::uint64_t>() > before ? 1 : 0;
    }));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // let them reach their waits
  httplib::Client click("127.0.0.1", server_.port());
  click.set_connection_timeout(1);
  click.set_read_timeout(1);
  auto posted = click.Post("/api/input", WithToken(), TypeA("clicked").dump(), "application/json");
  ASSERT_TRUE(posted) << "the click was not taken within a second";
  EXPECT_EQ(posted->status, 202);
  EXPECT_EQ(desktop_.DoEvents(), 1);
  for (auto& w : waiting) EXPECT_EQ(w.get(), 1);
}

// A kept-alive connection serves one request after another, each in time.
TEST_F(Server, AKeptAliveConnectionServesRequestsInTurn) {
  httplib::Client c("127.0.0.1", server_.port());
  c.set_keep_alive(true);
  for (int i = 0; i < 3; ++i) {
    auto r = c.Get("/api/snapshot", WithToken());
    ASSERT_TRUE(r) << i;
    EXPECT_EQ(r->status, 200);
  }
  EXPECT_EQ(server_.closed_waiting(), 0u);
}

TEST(Token, IsNewEachRunAndComparedWhole) {
  const std::string a = NewToken(), b = NewToken();
  EXPECT_EQ(a.size(), 64u);  // 256 bits
  EXPECT_NE(a, b);
  EXPECT_TRUE(SameToken(a, a));
  EXPECT_FALSE(SameToken(a, b));
  EXPECT_FALSE(SameToken("", ""));
  EXPECT_FALSE(SameToken(a.substr(0, 63), a));
}

// The served snapshot is JSON text written straight from the snapshot: each
// text comes out as the JSON library writes it (the escapes, UTF-8 kept as
// it is), numbers read back as they were, the members in order of their
// names, and a text that is no UTF-8 refused as the library refuses it.
TEST(SnapshotText, WritesTextsAndNumbersAsTheJsonLibraryDoes) {
  const std::vector<std::string> texts = {
      "",          "plain",        "quote \" and \\ backslash", "tab\tnew line\nreturn\r",
      "\b\f\x01\x1f\x7f", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "</script>"};
  for (const std::string& text : texts) {
    ui::Snapshot s;
    ui::ControlSnapshot c;
    c.name = "grdList";
    c.kind = "AccpacViewList";
    c.caption = text;
    c.left = 150;
    c.width = 8.25;
    c.height = 0.1;
    c.top = -1234.5;
    c.columns = {"F"};
    c.cells = {{text}, {"x"}};
    c.formats = {{ui::CellFormat{}}, {ui::CellFormat{true, 255, 0}}};
    s.controls.push_back(c);
    const std::string served = SnapshotText(s, Question{});
    const std::string quoted = nlohmann::json(text).dump();
    EXPECT_NE(served.find("\"caption\":" + quoted + ","), std::string::npos) << served;
    const nlohmann::json j = nlohmann::json::parse(served);
    EXPECT_EQ(j.dump(), served);
    const nlohmann::json& control = j["controls"][0];
    EXPECT_EQ(control["cells"][0][0], text);
    EXPECT_EQ(control["left"].get<double>(), 150);
    EXPECT_EQ(control["width"].get<double>(), 8.25);
    EXPECT_EQ(control["height"].get<double>(), 0.1);
    EXPECT_EQ(control["top"].get<double>(), -1234.5);
    EXPECT_EQ(control["formats"], nlohmann::json::parse("[[null],[[true,255,0]]]"));
  }
  ui::Snapshot bad;
  bad.controls.emplace_back().caption = "caf\xe9";
  EXPECT_THROW(SnapshotText(bad, Question{}), nlohmann::json::type_error);
}

}  // namespace
}  // namespace qmdesk
