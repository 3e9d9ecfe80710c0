// The import and export object: the record file's quoting and refusals, and
// batches moved between two sample companies through the batch views.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/db/stored_company_data.h"
#include "host/impexp/impexp.h"
#include "host/impexp/record_file.h"
#include "host/runtime/registry.h"
#include "host/runtime/request.h"
#include "host/services/session.h"
#include "host/signon/sign_on.h"
#include "host/testing/company.h"
#include "host/testing/company_template.h"
#include "host/testing/killed_writer.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"
#include "host/ui/desktop.h"
#include "host/ui/dialogs.h"

namespace {

namespace fs = std::filesystem;
using host::impexp::ImportExport;
using host::testing::Shell;
using host::testing::ShellQuote;

// ---- The record file ----

TEST(RecordFile, ValuesComeBackByteForByte) {
  const std::vector<std::string> values = {
      "", "plain", "a,b", "say \"so\"", "two\nlines", "cr\r\nlf", "caf\xC3\xA9", "\"", ",,", " x "};
  std::vector<host::impexp::Record> records;
  std::string error;
  const std::string text = host::impexp::RecordLine(values) + host::impexp::RecordLine({"next"});
  ASSERT_TRUE(host::impexp::ParseRecords(text, &records, &error)) << error;
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].values, values);
  EXPECT_EQ(records[1].line, 4u);  // after the two line feeds inside values
}

TEST(RecordFile, RefusesWhatDoesNotParseNamingTheLine) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"a,b\nc,d", "line 2 is cut short"},
      {"a,b\n\"open,d\n", "line 2 is cut short"},
      {"a\n\"x\"y,z\n", "line 2 does not parse"},
      {"a\nb\"c\n", "line 2 does not parse"},
  };
  for (const Case& c : cases) {
    std::vector<host::impexp::Record> records;
    std::string error;
    EXPECT_FALSE(host::impexp::ParseRecords(c.text, &records, &error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << ": " << error;
  }
}

// A stream read a record at a time gives the records and the refusals that
// the whole text gives.
TEST(RecordFile, AStreamReadsAsTheWholeText) {
  const std::string good = host::impexp::RecordLine({"a", "b,c", "two\nlines"}) +
                           host::impexp::RecordLine({"", "say \"so\""}) + "cr\r\n";
  for (const std::string& text :
       {good, std::string(""), std::string("a,b\nc,d"), std::string("a\n\"x\"y,z\n"),
        std::string("a\nb\"c\n"), good.substr(0, 5)}) {
    SCOPED_TRACE(text);
    std::vector<host::impexp::Record> whole;
    std::string whole_error;
    const bool parsed = host::impexp::ParseRecords(text, &whole, &whole_error);
    std::istringstream in(text);
    host::impexp::RecordReader reader(in);
    std::vector<host::impexp::Record> read;
    host::impexp::Record r;
    while (reader.Next(&r)) read.push_back(r);
    EXPECT_EQ(reader.error(), whole_error);
    EXPECT_EQ(reader.error().empty(), parsed);
    if (!parsed) continue;
    ASSERT_EQ(read.size(), whole.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
      EXPECT_EQ(read[i].values, whole[i].values);
      EXPECT_EQ(read[i].line, whole[i].line);
    }
  }
}

// ---- Batches between two sample companies ----

// The views of a batch with their parents and the flags of each run.
struct ViewRow {
  const char* roto_id;
  const char* parent;
  std::int32_t export_flags, import_flags;
};
constexpr ViewRow kBatchViews[] = {
    {"QM0009", "", 4, 4},       {"QM0010", "QM0009", 1, 3}, {"QM0011", "QM0010", 9, 9},
    {"QM0014", "QM0010", 9, 9}, {"QM0404", "QM0010", 1, 8}, {"QM0403", "QM0011", 1, 8},
};

// Every row of each batch table, read through its view: field name and
// stored bytes.
using Rows = std::vector<std::map<std::string, std::vector<std::uint8_t>>>;
using Tables = std::map<std::string, Rows>;

Tables ReadTables(host::client::Client& client) {
  Tables tables;
  for (const ViewRow& v : kBatchViews) {
    host::client::View view;
    EXPECT_TRUE(client.Open(v.roto_id, &view).ok()) << v.roto_id;
    Rows& rows = tables[v.roto_id];
    EXPECT_TRUE(view.Browse("", true).ok());
    while (view.Run(QM_OP_FETCH).ok()) {
      auto& row = rows.emplace_back();
      for (const auto& [name, number] : view.Fields()) {
        host::client::Field f;
        view.FindField(name, &f);
        view.GetBytes(f, &row[name]);
      }
    }
  }
  return tables;
}

// `user` signed on to the company at `path` on the sample scripts' date, so
// that what the views stamp with the session date matches.
std::unique_ptr<host::testing::SignedOn> SignOnAt(const std::string& path,
                                                  const std::string& user) {
  auto trace = std::make_shared<host::services::MemoryTraceSink>();
  host::signon::SignOnOptions options;
  options.company = path;
  options.user = user;
  options.date = host::core::Date{20260302};
  options.trace = trace;
  options.meters = [] { return std::unique_ptr<host::meter::Meter>(); };
  std::unique_ptr<host::signon::SignOn> on;
  std::string error;
  if (host::signon::SignOn::Open(options, &on, &error) != 0) {
    ADD_FAILURE() << "cannot sign " << user << " on: " << error;
    return nullptr;
  }
  host::client::Client client(on->session(), on->link(), trace);
  return std::unique_ptr<host::testing::SignedOn>(
      new host::testing::SignedOn{std::move(trace), std::move(on), client});
}

// A text with a comma, double quotes, a line feed and an accented letter, as
// put (UTF-8) and as stored (Windows-1252).
constexpr const char* kText = "Rent, \"May\"\nsecond line caf\xC3\xA9";
const std::string kTextStored = "Rent, \"May\"\nsecond line caf\xE9";

// The field's stored bytes without the blanks that pad them.
std::string StoredText(host::client::View& view, const char* name) {
  host::client::Field field;
  std::vector<std::uint8_t> bytes;
  if (!view.FindField(name, &field).ok() || !view.GetBytes(field, &bytes).ok()) return {};
  std::string text(bytes.begin(), bytes.end());
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string ErrorText(host::testing::SignedOn& on) {
  std::string text;
  for (const auto& m : on.on->session().errors().messages()) text += m.text + "\n";
  return text;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ---- One view between two companies made in this process ----

// The framework's test view QT0403 (key BATCHID, ENTRYNO, DETAILNO,
// OPTFIELD) in two new companies: rows of batch 000001 and one of another
// batch in the first.
class OneView : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(host::runtime::AddRegistryFile(QM_TEST_REGISTRY), 0);
  }
  void SetUp() override {
    for (auto* on : {source_.get(), target_.get()}) {
      ASSERT_TRUE(on->client.Create("QT0403").ok());
    }
    host::client::View view;
    ASSERT_TRUE(source_->client.Open("QT0403", &view).ok());
    const struct {
      const char *batch, *detail, *value;
    } rows[] = {{"000001", "0000000001", kText},
                {"000001", "0000000002", "plain"},
                {"000002", "0000000001", "another batch"}};
    for (const auto& r : rows) {
      ASSERT_TRUE(view.Run(QM_OP_INIT).ok());
      for (const auto& [f, v] : {std::pair<const char*, const char*>{"BATCHID", r.batch},
                                 {"ENTRYNO", "00001"}, {"DETAILNO", r.detail},
                                 {"OPTFIELD", "WIDTH"}, {"VALUE", r.value}, {"LENGTH", "12"}}) {
        ASSERT_TRUE(view.Put(f, v).ok()) << f;
      }
      ASSERT_TRUE(view.Run(QM_OP_INSERT).ok());
    }
  }

  // Runs with the path given, or with the desktop's dialogs when there is one.
  static std::int32_t Run(host::testing::SignedOn& on, bool import, const std::string& path,
                          const std::string& right = "QMIMPORT",
                          host::ui::Desktop* desktop = nullptr) {
    ImportExport io;
    EXPECT_TRUE(io.Open(on.on->session(), on.on->link()));
    EXPECT_TRUE(io.AddView("QT0403", "", host::impexp::kRoot, 1));
    io.SetKey("000001");
    io.SetRight(right);
    if (desktop != nullptr) {
      return import ? io.ImportWithDialog(*desktop) : io.ExportWithDialog(*desktop);
    }
    return import ? io.Import(path) : io.Export(path);
  }

  static std::vector<std::string> Values(host::testing::SignedOn& on) {
    host::client::View view;
    EXPECT_TRUE(on.client.Open("QT0403", &view).ok());
    std::vector<std::string> values;
    EXPECT_TRUE(view.Browse("", true).ok());
    while (view.Run(QM_OP_FETCH).ok()) {
      for (const char* f : {"BATCHID", "DETAILNO", "VALUE", "LENGTH"}) {
        std::string text;
        view.Get(f, &text);
        values.push_back(text);
      }
    }
    return values;
  }

  std::string Exported() {
    const std::string path = (work_ / "rows.txt").string();
    EXPECT_EQ(Run(*source_, false, path, "QMEXPORT"), host::impexp::kResultSuccess)
        << ErrorText(*source_);
    return path;
  }

  host::testing::TempDir work_{"qm-impexp-one"};
  host::testing::TestCompany source_company_, target_company_;
  std::unique_ptr<host::testing::SignedOn> source_ = source_company_.SignOn();
  std::unique_ptr<host::testing::SignedOn> target_ = target_company_.SignOn();
};

TEST_F(OneView, TheKeysRowsComeBackByteForByte) {
  const std::string file = Exported();
  ASSERT_EQ(Run(*target_, true, file), host::impexp::kResultSuccess);
  std::vector<std::string> expected = Values(*source_);
  expected.resize(8);  // batch 000002 is not selected
  EXPECT_EQ(Values(*target_), expected);
  // The text as stored, control characters included.
  host::client::View view;
  ASSERT_TRUE(target_->client.Open("QT0403", &view).ok());
  ASSERT_TRUE(view.Browse("", true).ok());
  ASSERT_TRUE(view.Run(QM_OP_FETCH).ok());
  EXPECT_EQ(StoredText(view, "VALUE"), kTextStored);
  // Imported again, the rows whose key exists are updated, not doubled.
  ASSERT_EQ(Run(*target_, true, file), host::impexp::kResultSuccess);
  EXPECT_EQ(Values(*target_), expected);
}

TEST_F(OneView, RefusedFilesWriteNothing) {
  const std::string good = ReadFile(Exported());
  const std::size_t last = good.rfind("ROW,");
  struct Case {
    const char* name;
    std::string text;
    const char* message;
  } cases[] = {
      {"cut in a line", good.substr(0, last + 10), "is cut short"},
      {"view not added", good + "ROW,QT0999,1\n", "view QT0999 was not added"},
      {"unknown field", std::string(good).insert(good.find("VIEW,QT0403,,") + 13, "NOSUCH,"),
       "has no field NOSUCH"},
      {"value refused", std::string(good).replace(good.rfind(",1,12,") + 3, 2, "abc"),
       "LENGTH"},
      {"not a record file", "something else\n", "line 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = (work_ / "refused.txt").string();
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
    target_->on->session().errors().Clear();
    EXPECT_EQ(Run(*target_, true, file), host::impexp::kResultFailed);
    EXPECT_NE(ErrorText(*target_).find(c.message), std::string::npos) << ErrorText(*target_);
    EXPECT_TRUE(Values(*target_).empty());
  }
}

TEST_F(OneView, AScriptRunsWithoutADialogAndAnswersWhyNot) {
  const std::string good = ReadFile(Exported());
  const std::string file = (work_ / "script.txt").string();
  struct Case {
    const char* name;
    std::string path;   // empty: `file` holding `text`
    std::string text;
    std::int32_t result;
  } cases[] = {
      {"missing", (work_ / "no-such-script.txt").string(), "", host::impexp::kResultScriptInvalid},
      {"a folder", work_.path().string(), "", host::impexp::kResultScriptInvalid},
      {"not a record file", "", "something else\n", host::impexp::kResultScriptInvalid},
      {"cut short", "", good.substr(0, good.size() - 1), host::impexp::kResultScriptInvalid},
      {"value refused", "", std::string(good).replace(good.rfind(",1,12,") + 3, 2, "abc"),
       host::impexp::kResultFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.path.empty()) std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
    ImportExport io;
    ASSERT_TRUE(io.Open(target_->on->session(), target_->on->link()));
    ASSERT_TRUE(io.AddView("QT0403", "", host::impexp::kRoot, 1));
    io.SetRight("QMIMPORT");
    EXPECT_EQ(io.RunScript(c.path.empty() ? file : c.path), c.result);
    EXPECT_TRUE(Values(*target_).empty());
  }
  std::ofstream(file, std::ios::binary | std::ios::trunc) << good;
  ImportExport io;
  ASSERT_TRUE(io.Open(target_->on->session(), target_->on->link()));
  ASSERT_TRUE(io.AddView("QT0403", "", host::impexp::kRoot, 1));
  io.SetRight("QMIMPORT");
  EXPECT_EQ(io.RunScript(file), host::impexp::kResultSuccess);
  EXPECT_FALSE(Values(*target_).empty());
}

TEST_F(OneView, ARunNeedsARightToCheck) {
  const std::string path = (work_ / "none.txt").string();
  EXPECT_EQ(Run(*source_, false, path, ""), host::impexp::kResultFailed);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(Run(*target_, true, Exported(), ""), host::impexp::kResultFailed);
  EXPECT_TRUE(Values(*target_).empty());
}

// The save and open dialogs answer files inside the desktop's folders only.
class AnsweringUser : public host::ui::DialogAnswerer {
 public:
  int MessageBox(const host::ui::BoxRequest&) override { return 0; }
  void ShowErrors(const std::vector<host::services::PostedMessage>&) override {}
  host::ui::DialogAnswer Dialog(const host::ui::DialogRequest&) override {
    host::ui::DialogAnswer answer;
    answer.confirmed = !path.empty();
    answer.path = path;
    return answer;
  }
  std::string path;  // empty: cancel
};

TEST_F(OneView, TheDialogsAnswerInsideTheDesktopsFoldersOnly) {
  const fs::path inside = work_ / "inside", outside = work_ / "outside";
  fs::create_directories(inside);
  fs::create_directories(outside);
  host::ui::Desktop desktop;
  desktop.set_file_folders({inside.string()});
  AnsweringUser user;
  desktop.set_answerer(&user);
  const auto run = [&](host::testing::SignedOn& on, bool import, const std::string& right) {
    return Run(on, import, "", right, &desktop);
  };
  EXPECT_EQ(run(*source_, false, "QMEXPORT"), host::impexp::kResultCancelled);
  user.path = (outside / "rows.txt").string();
  EXPECT_NE(run(*source_, false, "QMEXPORT"), host::impexp::kResultSuccess);
  EXPECT_TRUE(fs::is_empty(outside));
  user.path = (inside / "rows.txt").string();
  EXPECT_EQ(run(*source_, false, "QMEXPORT"), host::impexp::kResultSuccess);
  EXPECT_EQ(run(*target_, true, "QMIMPORT"), host::impexp::kResultSuccess);
  EXPECT_EQ(Values(*target_).size(), 8u);
}

TEST_F(OneView, AnImportKilledAtAnyWriteLeavesAllOrNothing) {
  const std::string file = Exported();
  const std::string path = target_company_.path();
  target_.reset();
  const std::string pristine = (work_ / "pristine.db").string();
  fs::copy_file(path, pristine);
  const auto work = [&] {
    auto on = host::testing::SignOnTo(path, "ADMIN");
    return Run(*on, true, file) == host::impexp::kResultSuccess;
  };
  const int writes = host::testing::CountWrites(work);
  ASSERT_GT(writes, 1);
  for (int n = 1; n <= writes; ++n) {
    SCOPED_TRACE("killed at write " + std::to_string(n));
    fs::copy_file(pristine, path, fs::copy_options::overwrite_existing);
    EXPECT_EQ(host::testing::RunKilledAtWrite(n, work), host::testing::KilledOutcome::kKilled);
    auto on = host::testing::SignOnTo(path, "ADMIN");
    const std::size_t values = Values(*on).size();
    EXPECT_TRUE(values == 0 || values == 8) << values;
  }
}

// The sample company's script `name` (modules/sample) run on the company at
// `path` as ADMIN on 2 March 2026; 0, or its output in *error.
host::Status RunSampleScript(const std::string& path, const std::string& name,
                             std::string* error) {
  const auto r = Shell(ShellQuote(QM_PROGRAM) + " run " +
                       ShellQuote(std::string(QM_SOURCE_DIR) + "/modules/sample/" + name) +
                       " --company " + ShellQuote(path) + " --user ADMIN --date 2026-03-02");
  if (r.exit == 0) return 0;
  *error = name + ": " + r.output;
  return host::status::kHostFailure;
}

// Two sample companies made through qm (every view library of the shipped
// registry: the sample company creates all their tables), set up, one with
// the sample batch, whose lines were made without optional fields: the
// detail view would give each imported line the company's defaults, which
// the import drops again. Both are made once per build and copied
// (host/testing/company_template.h; on a server run a copy of a template
// database there). The test registry OneView adds names other views
// QM0009 in this process: run these tests apart from OneView (ctest does).
class Batches : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new host::testing::TempDir("qm-impexp");
    pristine_ = new std::string(NewCopy(PristineCopy(), *dir_ / "pristine.db"));
    source_ = new std::string(NewCopy(SourceCopy(), *dir_ / "source.db"));
  }
  static void TearDownTestSuite() {
    delete pristine_;
    delete source_;
    delete dir_;
    dir_ = nullptr;
  }
  static const std::string& Pristine() { return *pristine_; }
  static const std::string& Source() { return *source_; }

  static std::vector<std::string> Inputs() {
    return {QM_PROGRAM, std::string(QM_SOURCE_DIR) + "/modules/sample"};
  }
  static const host::testing::TestCompany::Maker& PristineCopy() {
    static const host::testing::TestCompany::Maker copy = host::testing::ProgramTemplated(
        "impexp-pristine",
        [](const std::string& path, std::string* error) {
          const auto r = Shell(ShellQuote(QM_PROGRAM) + " company create " + ShellQuote(path) +
                               " --sample");
          if (r.exit != 0) {
            *error = r.output;
            return host::Status{host::status::kHostFailure};
          }
          return RunSampleScript(path, "setup.qms", error);
        },
        Inputs());
    return copy;
  }
  static const host::testing::TestCompany::Maker& SourceCopy() {
    static const host::testing::TestCompany::Maker copy = host::testing::ProgramDerived(
        "impexp-source", PristineCopy(),
        [](const std::string& path, std::string* error) {
          return RunSampleScript(path, "batch.qms", error);
        },
        Inputs());
    return copy;
  }
  // A new company that `copy` puts at `file` (on a server run in a database
  // of the test server instead).
  static std::string NewCopy(const host::testing::TestCompany::Maker& copy, const fs::path& file) {
    const std::string path = host::testing::CompanyNameFor(file.string());
    std::string error;
    EXPECT_EQ(copy(path, &error), 0) << error;
    return path;
  }
  // A new copy that `copy` makes, in the test's own folder.
  std::string Copy(const host::testing::TestCompany::Maker& copy, const std::string& stem) {
    return NewCopy(copy, work_ / (stem + std::to_string(++copies_) + ".db"));
  }

  // A copy of the company without the batch, for one test to import into.
  std::string Target() { return Copy(PristineCopy(), "target"); }

  static void AddViews(ImportExport& io, bool import) {
    for (const ViewRow& v : kBatchViews) {
      ASSERT_TRUE(io.AddView(v.roto_id, v.parent, import ? v.import_flags : v.export_flags, 1));
    }
  }

  static std::int32_t Run(host::testing::SignedOn& on, bool import, const std::string& path,
                          const std::string& right) {
    ImportExport io;
    EXPECT_TRUE(io.Open(on.on->session(), on.on->link()));
    AddViews(io, import);
    io.SetKey("000001");
    io.SetRight(right);
    const std::int32_t result = import ? io.Import(path) : io.Export(path);
    io.Close();
    return result;
  }

  // The batch exported from the source company (or the one given).
  std::string Exported(const std::string& company = Source()) {
    const std::string path = (work_ / "batch.txt").string();
    auto on = SignOnAt(company, "ADMIN");
    EXPECT_EQ(Run(*on, false, path, "QMEXPORT"), host::impexp::kResultSuccess)
        << ErrorText(*on);
    return path;
  }

  // Every batch table of the company at `path`, read in a session of its own.
  static Tables TablesOf(const std::string& path) {
    auto on = SignOnAt(path, "ADMIN");
    return ReadTables(on->client);
  }

  // Imports `file` into the company at `path` as ADMIN: true when it went
  // through.
  static bool ImportInto(const std::string& path, const std::string& file) {
    auto on = SignOnAt(path, "ADMIN");
    return Run(*on, true, file, "QMIMPORT") == host::impexp::kResultSuccess;
  }

  host::testing::TempDir work_{"qm-impexp-run"};
  int copies_ = 0;
  static host::testing::TempDir* dir_;
  static std::string* pristine_;
  static std::string* source_;
};

host::testing::TempDir* Batches::dir_ = nullptr;
std::string* Batches::pristine_ = nullptr;
std::string* Batches::source_ = nullptr;

TEST_F(Batches, RoundTripGivesEveryRowOfTheBatch) {
  const std::string file = Exported();
  const std::string target = Target();
  auto on = SignOnAt(target, "ADMIN");
  ASSERT_EQ(Run(*on, true, file, "QMIMPORT"), host::impexp::kResultSuccess) << ErrorText(*on);
  auto source = SignOnAt(Source(), "ADMIN");
  const Tables expected = ReadTables(source->client);
  const Tables got = ReadTables(on->client);
  ASSERT_EQ(expected.at("QM0009").size(), 1u);
  EXPECT_EQ(expected.at("QM0010").size(), 2u);
  for (const auto& [id, rows] : expected) {
    ASSERT_EQ(got.at(id).size(), rows.size()) << id;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      for (const auto& [field, bytes] : rows[r]) {
        EXPECT_EQ(got.at(id)[r].at(field), bytes) << id << " row " << r << " " << field;
      }
    }
  }
}

// Each refused file leaves every table as it was, with the reason (or the
// view's own message) in the error list.
TEST_F(Batches, RefusedFilesLeaveEveryTableAsItWas) {
  const std::string good = ReadFile(Exported());
  const auto line_of = [&](const std::string& start) { return good.find("\n" + start) + 1; };
  struct Case {
    const char* name;
    std::string text;
    const char* message;
  } cases[] = {
      {"cut in a line", good.substr(0, line_of("ROW,QM0011") + 12), "is cut short"},
      {"view not added",
       std::string(good).insert(line_of("VIEW,QM0009"), "VIEW,QM0099,,BATCHID\n"),
       "view QM0099 was not added"},
      {"unknown field",
       std::string(good).insert(line_of("VIEW,QM0014") + 19, "NOSUCHFIELD,"),
       "has no field NOSUCHFIELD"},
      {"child without parent",
       std::string(good).erase(line_of("ROW,QM0009"),
                               good.find('\n', line_of("ROW,QM0009")) + 1 - line_of("ROW,QM0009")),
       "without a row of QM0009"},
      {"unknown account", "", "Import failed: line"},
  };
  // A line whose account the view refuses.
  {
    std::string& t = cases[4].text;
    t = good;
    const std::size_t at = t.find(",4000,", line_of("ROW,QM0011"));
    ASSERT_NE(at, std::string::npos) << good;
    t.replace(at, 6, ",4999,");
  }
  const std::string target = Target();
  Tables before;
  {
    auto on = SignOnAt(target, "ADMIN");
    before = ReadTables(on->client);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = (work_ / "refused.txt").string();
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
    auto on = SignOnAt(target, "ADMIN");
    EXPECT_EQ(Run(*on, true, file, "QMIMPORT"), host::impexp::kResultFailed);
    const std::string errors = ErrorText(*on);
    EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    if (std::string(c.name) == "unknown account") {
      bool views_message = false;
      for (const auto& m : on->on->session().errors().messages()) {
        views_message = views_message || m.number != 0;
      }
      EXPECT_TRUE(views_message) << errors;
    }
    EXPECT_EQ(ReadTables(on->client), before);
  }
}

TEST_F(Batches, TextsWithSeparatorsQuotesAndLineFeedsComeBackByteForByte) {
  const std::string source = Copy(SourceCopy(), "texts");
  {
    auto on = SignOnAt(source, "ADMIN");
    host::client::View batch;
    ASSERT_TRUE(on->client.Open("QM0009", &batch).ok());
    ASSERT_TRUE(batch.Put("BATCHID", "000001").ok());
    ASSERT_TRUE(batch.Run(QM_OP_READ).ok());
    auto put = batch.Put("TEXTDESC", kText);
    ASSERT_TRUE(put.ok()) << put.refused;
    ASSERT_TRUE(batch.Run(QM_OP_UPDATE).ok());
  }
  const std::string file = Exported(source);
  auto on = SignOnAt(Target(), "ADMIN");
  ASSERT_EQ(Run(*on, true, file, "QMIMPORT"), host::impexp::kResultSuccess) << ErrorText(*on);
  host::client::View batch;
  ASSERT_TRUE(on->client.Open("QM0009", &batch).ok());
  ASSERT_TRUE(batch.Put("BATCHID", "000001").ok());
  ASSERT_TRUE(batch.Run(QM_OP_READ).ok());
  EXPECT_EQ(StoredText(batch, "TEXTDESC"), kTextStored);
}

TEST_F(Batches, TheCommandsRightIsCheckedBeforeAnythingMoves) {
  const std::string file = Exported();
  const std::string target = Target();
  Tables before;
  {
    auto on = SignOnAt(target, "CLERK");
    before = ReadTables(on->client);
    EXPECT_EQ(Run(*on, true, file, "QMIMPORT"), host::impexp::kResultFailed);
    EXPECT_NE(ErrorText(*on).find("QMIMPORT"), std::string::npos);
    EXPECT_EQ(ReadTables(on->client), before);
    // Without a right to check, nothing runs either.
    EXPECT_EQ(Run(*on, true, file, ""), host::impexp::kResultFailed);
    EXPECT_EQ(ReadTables(on->client), before);
  }
  {
    std::unique_ptr<host::db::StoredCompanyData> data;
    ASSERT_EQ(host::db::StoredCompanyData::Open(target, &data), 0);
    ASSERT_EQ(data->SetRight("CLERK", "QMIMPORT", true), 0);
  }
  auto on = SignOnAt(target, "CLERK");
  EXPECT_EQ(Run(*on, true, file, "QMIMPORT"), host::impexp::kResultSuccess) << ErrorText(*on);
  EXPECT_EQ(ReadTables(on->client).at("QM0010").size(), 2u);

  // Without QMEXPORT no file is left behind.
  const fs::path out = work_ / "out";
  fs::create_directory(out);
  auto clerk = SignOnAt(Source(), "CLERK");
  EXPECT_EQ(Run(*clerk, false, (out / "batch.txt").string(), "QMEXPORT"),
            host::impexp::kResultFailed);
  EXPECT_TRUE(fs::is_empty(out));
}

// The options' next batch number, read through the options view.
std::string NextBatchNumber(host::testing::SignedOn& on) {
  host::client::View options;
  std::string number;
  EXPECT_TRUE(on.client.Open("QM0001", &options).ok());
  EXPECT_TRUE(options.Put("OPTIONID", "QM01").ok());
  EXPECT_TRUE(options.Run(QM_OP_READ).ok());
  EXPECT_TRUE(options.Get("NBTCHNUM", &number).ok());
  return number;
}

// An imported batch keeps the file's number and moves the options' next
// batch number past it: the next batch made is 000002, not a second 000001.
TEST_F(Batches, AnImportedBatchMovesTheNextBatchNumberPastIt) {
  const std::string file = Exported();
  auto on = SignOnAt(Target(), "ADMIN");
  EXPECT_EQ(NextBatchNumber(*on), "1");
  ASSERT_EQ(Run(*on, true, file, "QMIMPORT"), host::impexp::kResultSuccess) << ErrorText(*on);
  EXPECT_EQ(NextBatchNumber(*on), "2");
  // Imported again (an update), it leaves the number where it is.
  ASSERT_EQ(Run(*on, true, file, "QMIMPORT"), host::impexp::kResultSuccess) << ErrorText(*on);
  EXPECT_EQ(NextBatchNumber(*on), "2");
  host::client::View batch;
  ASSERT_TRUE(on->client.Open("QM0009", &batch).ok());
  ASSERT_TRUE(batch.Put("BATCHID", "000000").ok());
  ASSERT_TRUE(batch.Run(QM_OP_INIT).ok());
  std::string id;
  ASSERT_TRUE(batch.Get("BATCHID", &id).ok());
  EXPECT_EQ(id, "000002");
}

// `text` (a record file) with the value of `field` in the `nth` row of view
// `roto_id` made `value`.
std::string WithValue(const std::string& text, const std::string& roto_id, int nth,
                      const std::string& field, const std::string& value) {
  std::vector<host::impexp::Record> records;
  std::string error;
  EXPECT_TRUE(host::impexp::ParseRecords(text, &records, &error)) << error;
  std::size_t column = 0;
  std::string out;
  for (auto& r : records) {
    auto& v = r.values;
    if (v.size() > 2 && v[0] == "VIEW" && v[1] == roto_id) {
      for (std::size_t f = 3; f < v.size(); ++f)
        if (v[f] == field) column = f - 1;  // a row's values start one place earlier
    }
    if (v.size() > 2 && v[0] == "ROW" && v[1] == roto_id && nth-- == 0) {
      EXPECT_GT(column, 0u) << field;
      if (column > 0 && column < v.size()) v[column] = value;
    }
    out += host::impexp::RecordLine(v);
  }
  return out;
}

// Runs the view script `text` on the company at `path` through qm.
void RunScriptText(const std::string& path, const std::string& text, const fs::path& dir) {
  const std::string script = (dir / "step.qms").string();
  std::ofstream(script, std::ios::trunc) << text;
  const auto r = Shell(ShellQuote(QM_PROGRAM) + " run " + ShellQuote(script) + " --company " +
                       ShellQuote(path) + " --user ADMIN --date 2026-03-02");
  ASSERT_EQ(r.exit, 0) << text << r.output;
}

// A batch imported back after it was closed (posted, partially posted,
// deleted) is refused whole, whatever the file changes: a line's amount, a
// line under an entry number the file has not, nothing. A file exported
// after the closing is refused naming the batch and its status; one exported
// while the batch was open may be refused earlier, by the batch's own status
// rule (a posted or deleted batch keeps its status). Every table stays as the
// closing left it.
TEST_F(Batches, AnImportIntoAClosedBatchIsRefusedWhole) {
  const std::string open = ReadFile(Exported());
  struct Closing {
    const char* name;
    std::string script;
    const char* refusal;
    bool exported_after;  // a deleted batch exports no entries
  } closings[] = {
      {"posted", ReadFile(std::string(QM_SOURCE_DIR) + "/modules/sample/post.qms"),
       "Batch 000001 is Posted", true},
      {"partially posted",
       "open c QM0009\nput c BATCHID 000001\nread c\nput c STATUS 4\nupdate c\nexpect 0\n",
       "Batch 000001 is Partially Posted", true},
      {"deleted",
       "open c QM0009\nput c BATCHID 000001\nread c\nput c PROCESSCMD 1\nprocess c\nexpect 0\n",
       "Batch 000001 is Deleted", false},
  };
  for (const Closing& closing : closings) {
    SCOPED_TRACE(closing.name);
    const std::string target = Copy(SourceCopy(), "closed");
    RunScriptText(target, closing.script, work_.path());
    const Tables before = TablesOf(target);
    const std::string after = closing.exported_after ? ReadFile(Exported(target)) : "";
    struct File {
      const char* name;
      std::string text;
      bool names_the_batch;
    };
    std::vector<File> files = {
        {"open, a line's amount changed", WithValue(open, "QM0011", 0, "DTLAMOUNT", "999"),
         false},
        {"open, a line under an entry not in the file",
         WithValue(open, "QM0011", 1, "ENTRYNO", "00009"), false},
        {"open, as exported", open, false},
    };
    if (closing.exported_after) {
      files.push_back({"closed, as exported", after, true});
      files.push_back(
          {"closed, a line's amount changed", WithValue(after, "QM0011", 0, "DTLAMOUNT", "999"),
           true});
      files.push_back({"closed, a line under an entry not in the file",
                       WithValue(after, "QM0011", 1, "ENTRYNO", "00009"), true});
    }
    for (const File& f : files) {
      SCOPED_TRACE(f.name);
      const std::string file = (work_ / "closed.txt").string();
      std::ofstream(file, std::ios::binary | std::ios::trunc) << f.text;
      auto on = SignOnAt(target, "ADMIN");
      EXPECT_EQ(Run(*on, true, file, "QMIMPORT"), host::impexp::kResultFailed);
      const std::string errors = ErrorText(*on);
      const bool named = errors.find(closing.refusal) != std::string::npos;
      const bool status_kept =
          errors.find("The status of a deleted or posted batch cannot be changed") !=
          std::string::npos;
      EXPECT_TRUE(named || (!f.names_the_batch && status_kept)) << errors;
      EXPECT_NE(errors.find("Nothing was imported."), std::string::npos) << errors;
      EXPECT_TRUE(ReadTables(on->client) == before);
    }
  }
}

// A child process signed on to `path` that holds the batch lock of batch
// 000001 (as a posting run or another clerk's entry screen does) until it
// is killed; its pid once it holds it, or -1.
pid_t HoldBatchInAnotherProcess(const std::string& path) {
  return host::testing::HoldInAnotherProcess([&path] {
    auto* on = SignOnAt(path, "ADMIN").release();  // kept for the child's life
    // The company ID blank-padded to six characters, then the batch number.
    return on != nullptr && on->on->session().locks() != nullptr &&
           on->on->session().locks()->Lock("SAMLTD000001") == 0;
  });
}

// While another process holds the batch's lock the import is refused
// whole, naming the batch; once that process is gone it goes through.
TEST_F(Batches, AnImportWhileAnotherProcessHoldsTheBatchIsRefused) {
  const std::string target = Copy(SourceCopy(), "held");
  const std::string file = (work_ / "held.txt").string();
  std::ofstream(file, std::ios::binary) << WithValue(ReadFile(Exported()), "QM0011", 0,
                                                     "DTLAMOUNT", "999");
  const Tables before = TablesOf(target);
  const pid_t holder = HoldBatchInAnotherProcess(target);
  ASSERT_GT(holder, 0);
  {
    auto on = SignOnAt(target, "ADMIN");
    EXPECT_EQ(Run(*on, true, file, "QMIMPORT"), host::impexp::kResultFailed);
    const std::string errors = ErrorText(*on);
    EXPECT_NE(errors.find("Batch 000001 is in use by another user"),
              std::string::npos)
        << errors;
    EXPECT_TRUE(ReadTables(on->client) == before);
  }
  ASSERT_TRUE(host::testing::EndHolder(holder));
  auto on = SignOnAt(target, "ADMIN");
  EXPECT_EQ(Run(*on, true, file, "QMIMPORT"), host::impexp::kResultSuccess) << ErrorText(*on);
  EXPECT_FALSE(ReadTables(on->client) == before);
}

// A file over the size bound is refused before anything is read, with a
// message that names it; nothing is written.
TEST_F(Batches, AFileOverTheSizeBoundIsRefusedNamingIt) {
  const std::string target = Target();
  const std::string file = (work_ / "large.txt").string();
  std::ofstream(file, std::ios::binary) << ReadFile(Exported());
  fs::resize_file(file, host::impexp::kImportSizeLimit + 1);  // sparse: no bytes written
  auto on = SignOnAt(target, "ADMIN");
  const Tables before = ReadTables(on->client);
  EXPECT_EQ(Run(*on, true, file, "QMIMPORT"), host::impexp::kResultFailed);
  const std::string errors = ErrorText(*on);
  EXPECT_NE(errors.find("the file " + file + " is larger than " +
                        std::to_string(host::impexp::kImportSizeLimit) + " bytes"),
            std::string::npos)
      << errors;
  EXPECT_TRUE(ReadTables(on->client) == before);
}

// Killed (SIGKILL) at random moments of its run, the import leaves the whole
// batch or none of it.
TEST_F(Batches, AnImportKilledAtRandomMomentsLeavesAllOrNothing) {
  const std::string file = Exported();
  const Tables none = TablesOf(Pristine()), whole = TablesOf(Source());
  std::string target;
  const auto run_in_child = [&] {
    const pid_t child = ::fork();
    if (child == 0) std::_Exit(ImportInto(target, file) ? 0 : 1);
    return child;
  };
  // How long a run takes here, to spread the kills over it.
  target = Target();
  const auto start = std::chrono::steady_clock::now();
  int status = 0;
  ASSERT_EQ(::waitpid(run_in_child(), &status, 0) > 0 && WIFEXITED(status) &&
                WEXITSTATUS(status) == 0,
            true);
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
  std::mt19937 random(20261225);
  std::vector<long> delays;
  for (int trial = 0; trial < 20; ++trial)
    delays.push_back(std::uniform_int_distribution<long>(0, took)(random));
  // A server run kills at three of the moments: each takes a company of its own.
  for (const long delay : host::testing::SampledOnServer(delays, 3)) {
    SCOPED_TRACE("killed after " + std::to_string(delay) + " us");
    target = Target();
    const pid_t child = run_in_child();
    ASSERT_GT(child, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(delay));
    ::kill(child, SIGKILL);
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const Tables got = TablesOf(target);
    EXPECT_TRUE(got == none || got == whole);
  }
}

// Killed at each of its writes, the import leaves the whole batch or none.
TEST_F(Batches, AnImportKilledAtAnyWriteLeavesAllOrNothing) {
  const std::string file = Exported();
  const Tables none = TablesOf(Pristine()), whole = TablesOf(Source());
  std::string target;
  const auto work = [&] { return ImportInto(target, file); };
  target = Target();
  const int writes = host::testing::CountWrites(work);
  ASSERT_GT(writes, 0);
  std::vector<int> at;
  for (int n = 1; n <= writes; ++n) at.push_back(n);
  // A server run kills at a sample of the writes: each takes a company of its own.
  for (const int n : host::testing::SampledOnServer(at, 3)) {
    SCOPED_TRACE("killed at write " + std::to_string(n));
    target = Target();
    EXPECT_EQ(host::testing::RunKilledAtWrite(n, work), host::testing::KilledOutcome::kKilled);
    auto on = SignOnAt(target, "ADMIN");
    const Tables got = ReadTables(on->client);
    EXPECT_TRUE(got == none || got == whole);
  }
}

}  // namespace
