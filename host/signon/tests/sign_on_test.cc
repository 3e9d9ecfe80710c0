/*
 * Tests what an open sign-on offers, which openings are refused and with which words, and that
 * sessions reaching one company by different names meet at the same locks. They also cover making
 * the company file itself, including creations killed part way, and finding the data directories.
 * The fixture supplies a temporary folder, paths in it and sign-on options. Tests that take their
 * company from NewCompanyOfTheRun can also run against a server, and check HasFailure() before
 * using the name. Tests about links, killed creations and leftover folders build a file at Path()
 * themselves, because they are about the file system.
 */
#include "host/signon/sign_on.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/db/company.h"
#include "host/db/database.h"
#include "host/db/stored_company_data.h"
#include "host/runtime/links.h"
#include "host/services/session.h"
#include "host/signon/company_setup.h"
#include "host/signon/messages_dir.h"
#include "host/testing/company.h"
#include "host/testing/killed_writer.h"
#include "host/testing/temp_dir.h"

namespace host::signon {
namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so dir_ is a fresh folder every time and the
// company.db of one test cannot meet that of another.
class SignOnTest : public ::testing::Test {
 protected:

  // Joins the name to dir_ and creates nothing, so it also serves to name files that must be
  // missing.
  std::string Path(const char* name = "company.db") const { return (dir_ / name).string(); }

  // A new company of `setup` where the run's companies are (CompanyNameFor:
  // the file at Path() on SQLite, a database of the test server on a server
  // run, copied there whole from the file NewCompany builds): its name.
  std::string NewCompanyOfTheRun(const CompanySetup& setup = {}) const {
    const std::string name = ::host::testing::CompanyNameFor(Path());
    std::string error;
    // ASSERT macros need a function returning void, so a failure here is only recorded and the
    // name is returned all the same. Capturing `setup` by reference holds because MakeCompanyAt
    // runs the maker before it returns.
    EXPECT_EQ(::host::testing::MakeCompanyAt(
                  [&](const std::string& path, std::string* e) { return NewCompany(path, setup, e); },
                  name, &error),
              0)
        << error;
    return name;
  }

  SignOnOptions Options(const std::string& path) const {
    SignOnOptions o;
    o.company = path;
    // With a directory given, LoadCatalogue does not search for one, so the tests do not depend on
    // QM_MESSAGES in the environment.
    o.messages = QM_MESSAGES_DIR;
    o.durable = false;
    return o;
  }

  ::host::testing::TempDir dir_{"qm-signon"};
};

TEST_F(SignOnTest, NewCompanySignsOnAdminWithItsProfile) {
  CompanySetup setup;
  setup.name = "Sample Inc.";
  setup.currency = "CAD";
  const std::string company = NewCompanyOfTheRun(setup);
  ASSERT_FALSE(HasFailure());

  std::unique_ptr<SignOn> on;
  std::string error;
  ASSERT_EQ(SignOn::Open(Options(company), &on, &error), 0) << error;
  services::Session& session = on->session();
  EXPECT_EQ(session.user_id(), "ADMIN");
  // The setup above names no ID, so this is the one a company gets without it.
  EXPECT_EQ(session.company_id(), "SAMINC");
  services::CompanyProfile profile;
  ASSERT_EQ(session.data().Profile(&profile), 0);
  EXPECT_EQ(profile.name, "Sample Inc.");
  EXPECT_EQ(profile.home_currency, "CAD");
  services::Currency currency;
  ASSERT_EQ(session.data().FindCurrency("CAD", &currency), 0);
  EXPECT_EQ(currency.decimals, 2);
  std::vector<services::Application> apps;
  ASSERT_EQ(session.data().Applications(&apps), 0);
  ASSERT_EQ(apps.size(), 1u);
  EXPECT_EQ(apps[0].code + apps[0].version, "QM67A");
  // Messages are formatted from the catalogue, not posted as bare numbers.
  EXPECT_EQ(session.errors().Format("QM", 714), "Batch Detail Optional Field Values");

  runtime::Link link;
  ASSERT_EQ(runtime::LinkFind(on->link(), &link), 0);
  EXPECT_EQ(link.session, session.id());
  EXPECT_EQ(link.database, &on->database());

  // Both values are read through the sign-on, so they are copied out before it goes.
  const std::int32_t id = session.id();
  const runtime::LinkHandle handle = on->link();
  // The destructor closes the link before it lets the session go; afterwards neither the handle
  // nor the id may find anything.
  on.reset();
  EXPECT_EQ(services::Session::Find(id), nullptr);
  EXPECT_EQ(runtime::LinkFind(handle, &link), runtime::kBadHandle);
}

// Sign-ons share the catalogue read from a directory while its files stay
// as they were; a file changed since is read again.
TEST_F(SignOnTest, ACatalogueFileChangedSinceTheLastSignOnIsReadAgain) {
  const std::string company = NewCompanyOfTheRun();
  ASSERT_FALSE(HasFailure());
  const fs::path messages = dir_ / "messages";
  fs::create_directory(messages);
  fs::copy_file(fs::path(QM_MESSAGES_DIR) / "QM.ENG.txt", messages / "QM.ENG.txt");
  SignOnOptions o = Options(company);
  o.messages = messages.string();
  // Signs on afresh at each call and ends that sign-on before returning, so a catalogue reused by
  // the next call comes from the process-wide map and not from a session still open. The text is
  // returned as a copy for the same reason.
  const auto text714 = [&](std::string* error) {
    std::unique_ptr<SignOn> on;
    if (SignOn::Open(o, &on, error) != 0) return std::string("(no sign-on)");
    return on->session().errors().Format("QM", 714);
  };
  std::string error;
  EXPECT_EQ(text714(&error), "Batch Detail Optional Field Values") << error;
  // The temporary stream is closed at the end of the statement, so the new content is on file
  // before the next sign-on takes its stamp.
  std::ofstream(messages / "QM.ENG.txt") << "714\tChanged since\n";
  EXPECT_EQ(text714(&error), "Changed since") << error;
  // Rewriting keeps the inode, but the size goes from 18 to 28 bytes, so the stamp differs even if
  // both writes fall in one tick of the file clock. The number given twice makes loading fail, and
  // the catalogue read earlier must not be used in its place.
  std::ofstream(messages / "QM.ENG.txt") << "714\tChanged since\n714\tTwice\n";
  EXPECT_EQ(text714(&error), "(no sign-on)") << "a catalogue that no longer reads was taken";
}

TEST_F(SignOnTest, NewCompanyRefusesASetupAndCreatesNothing) {
  // Each case departs from {"SAMINC", "", "USD", 2} in one field, which is the field under test.
  // The ID of 7 and the name of 61 characters are each refused for length.
  struct Case {
    const char* what;
    CompanySetup setup;
  } cases[] = {
      {"blank ID", {"", "", "USD", 2}},
      {"ID of 7", {"SAMINCX", "", "USD", 2}},
      {"name of 61", {"SAMINC", std::string(61, 'N'), "USD", 2}},
      {"currency of 4", {"SAMINC", "", "USDX", 2}},
      {"4 decimals", {"SAMINC", "", "USD", 4}},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(NewCompany(Path(), c.setup, &error), status::kInvalidValue) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    // All cases use one path, so a file left behind by a refused setup would also disturb the
    // cases after it.
    EXPECT_FALSE(fs::exists(Path())) << c.what;
  }
}

TEST_F(SignOnTest, NewCompanyLeavesWhatIsThereAlone) {
  { std::ofstream(Path()) << "notes"; }
  std::string error;
  // A file already at the path counts as a host failure, not an invalid value, and the message has
  // to name the path.
  EXPECT_EQ(NewCompany(Path(), {}, &error), status::kHostFailure);
  EXPECT_NE(error.find(Path()), std::string::npos) << error;
  std::ifstream in(Path());
  std::string content;
  std::getline(in, content);
  EXPECT_EQ(content, "notes");
}

TEST_F(SignOnTest, RefusesWhatCannotSignOn) {
  const std::string company = NewCompanyOfTheRun();
  ASSERT_FALSE(HasFailure());
  const std::string empty = ::host::testing::CompanyNameFor(Path("empty.db"));
  // CreateCompany makes the database without a profile, so this company opens but fails later,
  // when the session is created.
  ASSERT_EQ(db::CreateCompany(empty), 0);
  // The empty company and the unknown user both end in kNotFound, so only the text from
  // SessionProblem tells them apart. TOOLONGID has 9 characters, one more than a user ID may have.
  struct Case {
    std::string company, user, messages;
    Status status;
    const char* says;
  } cases[] = {
      {Path("missing.db"), "ADMIN", QM_MESSAGES_DIR, status::kHostFailure, "missing.db"},
      {empty, "ADMIN", QM_MESSAGES_DIR, status::kNotFound, "no profile"},
      {company, "NOBODY", QM_MESSAGES_DIR, status::kNotFound, "'NOBODY' is not a user"},
      {company, "TOOLONGID", QM_MESSAGES_DIR, status::kInvalidValue, "TOOLONGID"},
      {company, "ADMIN", Path("nowhere"), status::kHostFailure, "message catalogue"},
  };
  for (const Case& c : cases) {
    SignOnOptions o = Options(c.company);
    o.user = c.user;
    o.messages = c.messages;
    std::unique_ptr<SignOn> on;
    std::string error;
    EXPECT_EQ(SignOn::Open(o, &on, &error), c.status) << c.says;
    // Open hands over its result as the last step, so a failure at any earlier step leaves `on`
    // null.
    EXPECT_EQ(on, nullptr);
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

// A company reached by another name takes the same locks and files as by
// its own name; a second hard link, which would split them, is refused.
TEST_F(SignOnTest, ALinkedNameSharesTheCompanysLocksAndHardLinksAreRefused) {
  // Built as a file even on a server run, since links exist only for files.
  ASSERT_EQ(NewCompany(Path(), {}), 0);
  fs::create_directory(dir_ / "elsewhere");
  fs::create_symlink(Path(), dir_ / "elsewhere" / "link.db");
  // The detour through ".." makes the typed name differ from the real one in its folders as well
  // as in the link.
  const std::string through_link = (dir_ / "elsewhere" / ".." / "elsewhere" / "link.db").string();

  std::unique_ptr<SignOn> a, b;
  std::string error;
  ASSERT_EQ(SignOn::Open(Options(Path()), &a, &error), 0) << error;
  ASSERT_EQ(SignOn::Open(Options(through_link), &b, &error), 0) << error;
  EXPECT_EQ(b->database().path(), fs::canonical(Path()).string());
  // Both sessions live in this process, so the lock must also keep out a second owner of the same
  // process, not just other processes.
  ASSERT_EQ(a->session().locks()->Lock("QMPOST"), 0);
  EXPECT_NE(b->session().locks()->Lock("QMPOST"), 0);
  // Had the locks gone by the typed name, a lock file would now lie beside the link and the two
  // sessions would not have met.
  EXPECT_FALSE(fs::exists(through_link + ".locks"));
  a.reset();
  b.reset();

  fs::create_hard_link(Path(), Path("second.db"));
  // The original name is refused too: the link count belongs to the file, so it is 2 whichever
  // name is used.
  for (const std::string& name : {Path(), Path("second.db")}) {
    EXPECT_EQ(SignOn::Open(Options(name), &a, &error), status::kHostFailure) << name;
    EXPECT_NE(error.find("hard links"), std::string::npos) << error;
    std::unique_ptr<db::Database> database;
    EXPECT_EQ(db::Database::Open(name, &database, &error), status::kHostFailure) << name;
  }
  // Removing the second name brings the count back to 1, and the company opens again with nothing
  // else to repair.
  fs::remove(Path("second.db"));
  EXPECT_EQ(SignOn::Open(Options(Path()), &a, &error), 0) << error;
}

// A process that has never opened the company signs on through a link (the
// file layer's own opening refuses links, so nothing of an earlier opening
// may help) and holds the company's posting lock; a session that typed the
// real name is then refused the lock.
TEST_F(SignOnTest, AFreshProcessOpensTheCompanyThroughALinkAndSharesItsLocks) {
  ASSERT_EQ(NewCompany(Path(), {}), 0);
  fs::create_directory(dir_ / "elsewhere");
  // A relative target is resolved from the folder of the link, so "../company.db" leads from
  // elsewhere/ back to the company.
  fs::create_symlink("../company.db", dir_ / "elsewhere" / "relative.db");
  fs::create_symlink(Path(), dir_ / "elsewhere" / "absolute.db");
  for (const char* name : {"relative.db", "absolute.db"}) {
    SCOPED_TRACE(name);
    const std::string link = (dir_ / "elsewhere" / name).string();
    // `ready` carries the child's answer to the parent, and `done` tells the child that it may let
    // go of the lock.
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child reports by one byte, because a GoogleTest failure recorded in its own memory
      // would never reach the parent.
      std::unique_ptr<SignOn> on;
      std::string error;
      char answer = 'n';
      if (SignOn::Open(Options(link), &on, &error) == 0 &&
          on->session().locks()->Lock("QMPOST") == 0)
        answer = 'y';
      else
        std::fprintf(stderr, "%s\n", error.c_str());
      (void)!::write(ready[1], &answer, 1);
      (void)!::read(done[0], &answer, 1);
      // _exit runs no destructors, so the sign-on is ended by hand. Leaving by _exit also keeps
      // the child from destroying the fixture, which would act on the folder the parent is still
      // using.
      on.reset();
      ::_exit(0);
    }
    char answer = 0;
    // Waits until the child has tried the lock; without this the parent might ask for it first and
    // get it.
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    EXPECT_EQ(answer, 'y') << "the link did not sign on in a fresh process";
    {
      // This session ends with the block, while the child still waits on `done` and so still holds
      // the lock.
      std::unique_ptr<SignOn> by_name;
      std::string error;
      ASSERT_EQ(SignOn::Open(Options(Path()), &by_name, &error), 0) << error;
      EXPECT_NE(by_name->session().locks()->Lock("QMPOST"), 0);
    }
    ASSERT_EQ(::write(done[1], "x", 1), 1);
    int wstatus = 0;
    ASSERT_EQ(::waitpid(child, &wstatus, 0), child);
    EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0);
    for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
    EXPECT_FALSE(fs::exists(link + ".locks"));
  }
}

// Links that lead to no company are refused naming the path typed.
TEST_F(SignOnTest, LinksToNoCompanyAreRefusedNamingThePath) {
  fs::create_directory(dir_ / "folder");
  fs::create_symlink(Path("gone.db"), Path("dangling.db"));
  fs::create_symlink(dir_ / "folder", Path("to-folder.db"));
  // Two links that point at each other never resolve to a file.
  fs::create_symlink(Path("loop-b.db"), Path("loop-a.db"));
  fs::create_symlink(Path("loop-a.db"), Path("loop-b.db"));
  const struct {
    const char* name;
    const char* says;
  } cases[] = {
      {"dangling.db", "no such company database"},
      {"to-folder.db", "cannot be read"},
      {"folder", "cannot be read"},
      {"loop-a.db", "cannot be read"},
  };
  for (const auto& c : cases) {
    std::unique_ptr<SignOn> on;
    std::string error;
    EXPECT_EQ(SignOn::Open(Options(Path(c.name)), &on, &error), status::kHostFailure) << c.name;
    // The typed path must stand directly before the reason; naming the link's target instead would
    // not pass.
    EXPECT_NE(error.find(Path(c.name) + ": " + c.says), std::string::npos) << error;
    std::unique_ptr<db::Database> database;
    EXPECT_EQ(db::Database::Open(Path(c.name), &database, &error), status::kHostFailure);
    EXPECT_NE(error.find(Path(c.name)), std::string::npos) << error;
  }
  // Opening through the dangling link must not have created the file it points to.
  EXPECT_FALSE(fs::exists(Path("gone.db")));
}

// Whatever write a create is killed at, the path holds nothing or the whole
// company; the next create of the path then succeeds.
TEST_F(SignOnTest, NewCompanyKilledAnywhereLeavesNothingAtThePath) {
  CompanySetup setup;
  setup.name = "Killed Ltd.";
  const auto work = [&] { return NewCompany(Path(), setup) == 0; };
  // CountWrites runs the work to its end once, so a whole company now stands at the path. It is
  // removed below to let the killed runs start from an empty path.
  const int writes = ::host::testing::CountWrites(work);
  ASSERT_GT(writes, 3);
  ASSERT_TRUE(fs::exists(Path()));
  fs::remove(Path());
  // Kills one creation at each write from the first to the last. Even the last one must leave the
  // path empty, so the company may appear there only once all counted writes are done.
  for (int n = 1; n <= writes; ++n) {
    SCOPED_TRACE(n);
    ASSERT_EQ(::host::testing::RunKilledAtWrite(n, work), ::host::testing::KilledOutcome::kKilled);
    EXPECT_FALSE(fs::exists(Path()));
  }
  // The killed builds' folders are young: they stay, and are no obstacle.
  ASSERT_EQ(NewCompany(Path(), setup), 0);
  std::unique_ptr<SignOn> on;
  std::string error;
  ASSERT_EQ(SignOn::Open(Options(Path()), &on, &error), 0) << error;
  services::CompanyProfile profile;
  ASSERT_EQ(on->session().data().Profile(&profile), 0);
  EXPECT_EQ(profile.name, "Killed Ltd.");
}

// Only this path's own build folders, and only old ones, are removed.
TEST_F(SignOnTest, NewCompanyRemovesOnlyOldBuildsOfItsOwnPath) {
  // Makes a folder holding a company.db. An old one is dated two hours back, and this comes after
  // the file is written, because creating a file in a folder renews the folder's own change time.
  const auto make = [&](const std::string& name, bool old) {
    const fs::path p = dir_ / name;
    fs::create_directory(p);
    std::ofstream(p / "company.db") << "x";
    if (old) {
      // The first entry is the access time, left as it is; the second is the modification time,
      // 7200 seconds ago.
      const timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 2 * 3600, 0}};
      for (const fs::path& q : {p / "company.db", p})
        ::utimensat(AT_FDCWD, q.c_str(), times, AT_SYMLINK_NOFOLLOW);
    }
    return p;
  };
  const fs::path old_build = make("company.db.qm-new-Ab3xY9", true);
  const std::vector<fs::path> kept = {
      make("company.db.qm-new-Young1", false),   // perhaps a create still running
      make("other.db.qm-new-Ab3xY9", true),      // another path's
      make("company.db.qm-new-Ab3xY", true),     // not mkdtemp's six letters
      make("company.db.backup", true),
  };
  ASSERT_EQ(NewCompany(Path(), {}), 0);
  EXPECT_FALSE(fs::exists(old_build));
  // Looks for the file inside, so a folder that was kept but emptied is noticed as well.
  for (const fs::path& p : kept) EXPECT_TRUE(fs::exists(p / "company.db")) << p;
}

TEST(DataDirectories, FromTheEnvironmentElseBesideTheProgram) {
  // Holding the finder as a function pointer lets both directories go through the same steps.
  struct Case {
    const char* variable;
    Status (*find)(std::string*, std::string*);
    const char* built;  // the copy beside build/bin
  } cases[] = {{"QM_MESSAGES", FindMessagesDirectory, QM_MESSAGES_DIR},
               {"QM_RESOURCES", FindResourcesDirectory, QM_RESOURCES_DIR}};
  for (const Case& c : cases) {
    ::unsetenv(c.variable);
    std::string dir;
    ASSERT_EQ(c.find(&dir, nullptr), 0) << c.variable;
    // Compares the directories themselves, since the path found may be spelled differently from
    // the built one.
    EXPECT_TRUE(fs::equivalent(dir, c.built)) << dir;

    const std::string elsewhere = fs::temp_directory_path().string();
    ::setenv(c.variable, elsewhere.c_str(), 1);
    ASSERT_EQ(c.find(&dir, nullptr), 0) << c.variable;
    EXPECT_EQ(dir, elsewhere);
    ::setenv(c.variable, "/nonexistent/data", 1);
    std::string error;
    // A variable that names a missing directory is an error and does not fall back to the copy
    // beside the program; the message names both the path and the variable.
    EXPECT_EQ(c.find(&dir, &error), status::kNotFound) << c.variable;
    EXPECT_NE(error.find("/nonexistent/data"), std::string::npos) << error;
    EXPECT_NE(error.find(c.variable), std::string::npos) << error;
    ::unsetenv(c.variable);
  }
}

}  // namespace
}  // namespace host::signon
