/*
 * Checks how language libraries are named, what they answer by number, and how they fail to load.
 * The name builders turn a deliverable or an application plus a language into a LibraryName, Open
 * turns that into a Localizer or into a status with an error text, and the Localizer answers
 * lookups of strings, pictures and data. Tests without the fixture read the shipped resources;
 * those on FixtureLibraries write small files of their own, which lets them fix exact bytes, gaps
 * and malformed content.
 */
#include "host/services/localizer.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "host/core/text.h"
#include "host/services/language_libraries.h"
#include "host/testing/language_libraries.h"
#include "host/testing/temp_dir.h"

namespace host::services {
namespace {

namespace fs = std::filesystem;

// Gtest's fatal assertions cannot be used in a function that returns a value, so a failed open is
// only recorded here and gives a null pointer. Callers must test it before use.
std::shared_ptr<const Localizer> OpenOrFail(const LanguageLibraries& libraries,
                                            const LibraryName& name) {
  std::shared_ptr<const Localizer> localizer;
  std::string error;
  EXPECT_EQ(libraries.Open(name, &localizer, &error), status::kOk) << error;
  return localizer;
}

LibraryName Screen(const char* deliverable, const char* language = "ENG") {
  LibraryName name;
  EXPECT_EQ(ScreenLibraryName(deliverable, language, &name), status::kOk) << deliverable;
  return name;
}

LibraryName Module(const char* application, const char* language = "ENG") {
  LibraryName name;
  EXPECT_EQ(ModuleLibraryName(application, language, &name), status::kOk) << application;
  return name;
}

LibraryName Template(const char* language = "ENG") {
  LibraryName name;
  EXPECT_EQ(TemplateLibraryName(language, &name), status::kOk);
  return name;
}

// Makes the language folder first, which an ofstream does not do, and writes in binary so that
// line ends and bytes above 127 land as given. An existing file is replaced.
void Write(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// A language must be three ASCII letters and is put in upper case, so fra gives FRA. The slashes
// and dots among the bad ones matter because the language becomes a folder name in the path.
TEST(LanguageLibraryNames, AreBuiltFromAThreeLetterLanguageOnly) {
  struct Case {
    const char* language;
    Status status;
    const char* screen = "";  // for AccpacQM4100
    const char* module = "";  // for QM
    const char* tmpl = "";
  } cases[] = {
      {"ENG", status::kOk, "AccpacQM4100ENG", "QM67AENGClient", "ACCPACTmplResENG"},
      {"fra", status::kOk, "AccpacQM4100FRA", "QM67AFRAClient", "ACCPACTmplResFRA"},
      {"", status::kInvalidValue},    {"EN", status::kInvalidValue},
      {"ENGL", status::kInvalidValue}, {"E1G", status::kInvalidValue},
      {"../", status::kInvalidValue}, {"EN/", status::kInvalidValue},
      {"EN ", status::kInvalidValue}, {"\xC9NG", status::kInvalidValue},
  };
  for (const Case& c : cases) {
    // All three start from the same marker, so a refused build that touches its output shows in
    // the joined text below.
    LibraryName screen{"unchanged", "unchanged"}, module = screen, tmpl = screen;
    EXPECT_EQ(ScreenLibraryName("AccpacQM4100", c.language, &screen), c.status) << c.language;
    EXPECT_EQ(ModuleLibraryName("QM", c.language, &module), c.status) << c.language;
    EXPECT_EQ(TemplateLibraryName(c.language, &tmpl), c.status) << c.language;
    if (c.status != status::kOk) {
      EXPECT_EQ(screen.name + module.name + tmpl.name, "unchangedunchangedunchanged");
      continue;
    }
    EXPECT_EQ(screen.name, c.screen);
    EXPECT_EQ(module.name, c.module);
    EXPECT_EQ(tmpl.name, c.tmpl);
    // The deliverable AccpacQM4100 takes the first 12 characters and the language follows, so the
    // name's own language field must hold the upper-case form too.
    EXPECT_EQ(screen.language, std::string(c.screen).substr(12));
  }
  LibraryName name;
  for (const char* deliverable : {"", "../AccpacQM4100", "Accpac/QM", "Accpac.QM"}) {
    EXPECT_EQ(ScreenLibraryName(deliverable, "ENG", &name), status::kInvalidValue) << deliverable;
  }
  // One letter is too short, three are too long, and lower case is refused here, although a
  // language in lower case is accepted.
  for (const char* application : {"", "Q", "QMX", "qm", "Q/"}) {
    EXPECT_EQ(ModuleLibraryName(application, "ENG", &name), status::kInvalidValue)
        << application;
  }
  // A hand-made name is checked again before a path is built from it.
  LanguageLibraries libraries(host::testing::ShippedResourcesRoot());
  std::shared_ptr<const Localizer> localizer;
  std::string error;
  // Each breaks the path in its own way: a folder change inside the name, a parent folder as the
  // language, and a lower-case language, which the builders would have put in upper case.
  for (LibraryName bad : {LibraryName{"ENG", "../ENG/QM67AENGClient"},
                          LibraryName{"..", "QM67AENGClient"}, LibraryName{"eng", "x"}}) {
    EXPECT_EQ(libraries.Open(bad, &localizer, &error), status::kInvalidValue) << bad.name;
    EXPECT_EQ(localizer, nullptr);
  }
}

// What a screen reads from the shipped English libraries; a number means
// what its own library says.
TEST(Localizer, ShippedLibrariesAnswerByNumber) {
  LanguageLibraries libraries(host::testing::ShippedResourcesRoot());
  auto options = OpenOrFail(libraries, Screen("AccpacQM4100"));
  auto batch_entry = OpenOrFail(libraries, Screen("AccpacQM1200"));
  auto qm = OpenOrFail(libraries, Module("QM"));
  auto yp = OpenOrFail(libraries, Module("YP"));
  // The cases below take pointers from all four, so the test has to stop if one is null.
  ASSERT_TRUE(options && batch_entry && qm && yp);
  struct Case {
    // Borrowed from the shared pointers above, which live until the test ends.
    const Localizer* library;
    std::int32_t id;
    // Chooses what a number the library lacks gives: an empty text, or "Could not load string
    // 4711". It changes nothing for a number with a text, as 101 of the batch entry library shows.
    bool load_default;
    const char* text;
  } cases[] = {
      {options.get(), 101, false, "Q/M Options"},
      {batch_entry.get(), 101, true, "Q/M Batch Entry"},
      {options.get(), 4711, false, ""},
      {options.get(), 4711, true, "Could not load string 4711"},
      {qm.get(), 4711, true, "Could not load string 4711"},
      {batch_entry.get(), 1028, false, "&Add"},
      {qm.get(), 1028, false, "Open,Reconciled,Reconciled In Error,Reversed,Partially Posted"},
      {qm.get(), 1014, false, "Open,Printed,Deleted,Posted,Partially Posted,Posting in Progress"},
      {qm.get(), 2007, false, "&Omvara on the Web..."},
      {yp.get(), 2007, false, "&Omvara on the Web"},
      {qm.get(), 10162, false, "Could not set Sage 300 functional currency defaults."},
      {yp.get(), 10162, false, "Could not set ACCPAC functional currency defaults."},
      {qm.get(), 10123, false, "You do not have sufficient rights to use this program."},
      {qm.get(), 12500, false, "From [%s] To [%s]"},
      {qm.get(), 21679, false,
       "Miscellaneous bank name is empty for batch %s - %s /n (Miscellaneous Code: %s)."},
  };
  // Number 1028 is "&Add" in a screen library and a list of states in a module library, so a
  // lookup must not fall through from one library to another.
  for (const Case& c : cases) {
    EXPECT_EQ(c.library->GetResString(c.id, c.load_default), c.text)
        << c.library->name() << " " << c.id;
  }
  EXPECT_EQ(options->GetResPicture(101, PictureKind::kIcon), nullptr);  // no icons ship
  EXPECT_EQ(options->GetResPicture(4711, PictureKind::kBitmap), nullptr);
  // Pictures and data have no default: a missing one is null or empty.
  EXPECT_TRUE(options->GetResData(4711, kRawDataType).empty());
}

// Every screen of the shell's table has its library with its title, and
// every shipped library loads; none carries a layout list.
TEST(Localizer, EveryShippedLibraryLoadsAndCarriesNoLayoutList) {
  LanguageLibraries libraries(host::testing::ShippedResourcesRoot());
  for (const char* deliverable :
       {"AccpacQM1200", "AccpacQM6200", "AccpacQM6100", "AccpacQM8920", "AccpacQM6207",
        "AccpacQM6203", "AccpacQM4200", "AccpacQM6205", "AccpacQM2300", "AccpacYP1100",
        "AccpacQM6500", "AccpacQM2400", "AccpacQM4500", "AccpacQM7100", "AccpacQM7400",
        "AccpacQM1100", "AccpacYP5100", "AccpacQM4400", "AccpacQM3100", "AccpacYP4100",
        "AccpacQM7300", "AccpacQM4920", "AccpacQM4100", "AccpacQM4300", "AccpacQM5300",
        "AccpacQM4911", "AccpacQM2100", "AccpacQM5100", "Accpacqm6201", "AccpacQM4912",
        "AccpacQM6202", "AccpacQM3200", "AccpacQM5200", "AccpacQM6410", "AccpacQM6208",
        "AccpacQM4930", "AccpacQM1500", "AccpacQM1400", "AccpacQM3300"}) {
    auto screen = OpenOrFail(libraries, Screen(deliverable));
    // The failed open is already recorded; the guard lets the loop go on to the remaining screens.
    if (screen) {
      EXPECT_NE(screen->GetResString(101), "") << deliverable;
    }
  }
  // This second pass walks the folders themselves, so it also reaches libraries that the list
  // above does not name, such as those of modules and templates.
  int opened = 0;
  const fs::path root = host::testing::ShippedResourcesRoot();
  for (const fs::directory_entry& language : fs::directory_iterator(root)) {
    if (!language.is_directory()) continue;
    for (const fs::directory_entry& file : fs::directory_iterator(language.path())) {
      if (file.path().extension() != ".txt") continue;
      // The folder gives the language and the file name without its extension gives the library:
      // ENG/QM67AENGClient.txt becomes ENG and QM67AENGClient.
      LibraryName name{language.path().filename().string(), file.path().stem().string()};
      auto localizer = OpenOrFail(libraries, name);
      if (!localizer) continue;
      ++opened;
      EXPECT_TRUE(localizer->GetResData(101, kRawDataType).empty()) << name.name;
    }
  }
  // Keeps the walk from passing on an empty or half-filled folder. The list above names 39
  // screens, so at least one library beyond that number has to open.
  EXPECT_GT(opened, 39);
}

// The numbers the screen shell loads from the template and module libraries
// (title, failure texts, menus, the Customize form), asked in strict mode.
TEST(Localizer, TemplateAndModuleLibrariesHoldWhatTheShellLoads) {
  LanguageLibraries libraries = host::testing::StrictLanguageLibraries();
  auto tmpl = OpenOrFail(libraries, Template());
  ASSERT_TRUE(tmpl);
  // These eight lie outside the two runs added below. With 40 and 12 from the runs, 60 numbers are
  // asked for; gaps such as 1042 are not checked.
  std::vector<std::int32_t> template_ids = {101, 102, 103, 104, 1041, 1045, 1047, 1049};
  for (std::int32_t id = 1001; id <= 1040; ++id) template_ids.push_back(id);
  for (std::int32_t id = 2201; id <= 2212; ++id) template_ids.push_back(id);
  // The texts go unread, because the lookup itself fails the test when a number is missing. The
  // deliberate miss at the end shows that these silent lookups can fail.
  for (std::int32_t id : template_ids) tmpl->GetResString(id);
  for (const char* application : {"QM", "YP"}) {
    auto module = OpenOrFail(libraries, Module(application));
    ASSERT_TRUE(module);
    for (std::int32_t id : {101, 102, 103, 2007, 10123, 10149, 10161, 10162, 10173, 12500})
      module->GetResString(id);
  }
  // Strict mode fails the test that asks for a string the library lacks.
  EXPECT_NONFATAL_FAILURE(tmpl->GetResString(4711), "ACCPACTmplResENG has no string 4711");
}

// Gives each test its own resource tree: a folder per language, a .txt file per library, and
// pictures and data in files beside it whose endings carry the kind and the number.
class FixtureLibraries : public ::testing::Test {
 protected:
  void SetUp() override {
    // A second language with one screen library, its icon and a layout list
    // beside it, and no module library.
    Write(dir_ / "FRA" / "AccpacQM4100FRA.txt",
          "# fixture\n101\tOptions Q/M\n200\tCaf\xE9 && th\xE9/n%s &Enregistrer\n300\t\n");
    // The explicit length keeps the zero byte and what follows it; without it the string would end
    // after ICO.
    Write(dir_ / "FRA" / "AccpacQM4100FRA.icon.101", std::string("ICO\0\1", 5));
    // The ending carries the data type, 10, and then the number, 101. A lookup with kRawDataType
    // finds this file and one with type 6 does not.
    Write(dir_ / "FRA" / "AccpacQM4100FRA.data10.101", "AccpacQM4100UICtrl=102\r\n");
    // Its name begins with the name of the library above. It must neither be taken for one of that
    // library's files nor replace its text 101.
    Write(dir_ / "FRA" / "AccpacQM4100FRAX.txt", "101\tanother library\n");
    Write(dir_ / "ENG" / "AccpacQM4100ENG.txt", "101\tQ/M Options\n");
  }

  // Declared before libraries_, whose initialiser needs the path. Both are constructed before
  // SetUp writes the files, so libraries_ has to find them when a library is opened.
  host::testing::TempDir dir_{"qm-res"};
  LanguageLibraries libraries_{dir_.path().string()};
};

TEST_F(FixtureLibraries, ASecondLanguageAnswersItsOwnTextsAndPictures) {
  auto french = OpenOrFail(libraries_, Screen("AccpacQM4100", "FRA"));
  auto english = OpenOrFail(libraries_, Screen("AccpacQM4100", "ENG"));
  ASSERT_TRUE(french && english);
  EXPECT_EQ(french->GetResString(101), "Options Q/M");
  EXPECT_EQ(english->GetResString(101), "Q/M Options");
  // Number 300 is stored with an empty text. It reads as empty, or as the default message when
  // that is asked for, just as a missing number would; the missing-string handler tells the two
  // apart.
  EXPECT_EQ(french->GetResString(300), "");
  EXPECT_EQ(french->GetResString(300, true), "Could not load string 300");

  auto icon = french->GetResPicture(101, PictureKind::kIcon);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->kind, PictureKind::kIcon);
  EXPECT_EQ(icon->bytes, (std::vector<std::uint8_t>{'I', 'C', 'O', 0, 1}));
  EXPECT_EQ(french->GetResPicture(101, PictureKind::kBitmap), nullptr);
  const std::string layout = "AccpacQM4100UICtrl=102\r\n";
  EXPECT_EQ(french->GetResData(101, kRawDataType),
            std::vector<std::uint8_t>(layout.begin(), layout.end()));
  EXPECT_TRUE(french->GetResData(101, 6).empty());
  // The English library has no data file beside it, and the French one must not answer for it.
  EXPECT_TRUE(english->GetResData(101, kRawDataType).empty());

  // The library the language lacks is reported missing, by name; retrying in
  // "ENG" is the shell's.
  std::shared_ptr<const Localizer> module;
  std::string error;
  EXPECT_EQ(libraries_.Open(Module("QM", "FRA"), &module, &error), status::kNotFound);
  EXPECT_EQ(module, nullptr);
  EXPECT_NE(error.find("QM67AFRAClient"), std::string::npos) << error;
}

// Texts stay as stored (Windows-1252, markers uninterpreted) and reach UTF-8
// only through the edge conversion.
TEST_F(FixtureLibraries, TextsStayAsStoredUntilTheEdge) {
  auto french = OpenOrFail(libraries_, Screen("AccpacQM4100", "FRA"));
  ASSERT_TRUE(french);
  const std::string stored = french->GetResString(200);
  EXPECT_EQ(stored, "Caf\xE9 && th\xE9/n%s &Enregistrer");
  // Only the E9 bytes change, each becoming the two bytes of é in UTF-8. The doubled ampersand, /n
  // and %s pass through for whoever shows the text.
  EXPECT_EQ(core::Cp1252ToUtf8(stored), "Café && thé/n%s &Enregistrer");
}

TEST_F(FixtureLibraries, StrictModeReportsEveryStringAskedForAndMissing) {
  std::vector<std::string> missing;
  // The library name is copied, since the view need not outlive the call. The handler refers to
  // the local vector, which must therefore outlive the lookups below.
  libraries_.SetMissingStringHandler([&](std::string_view library, std::int32_t id) {
    missing.push_back(std::string(library) + " " + std::to_string(id));
  });
  auto french = OpenOrFail(libraries_, Screen("AccpacQM4100", "FRA"));
  ASSERT_TRUE(french);
  french->GetResString(101);
  french->GetResString(300);  // stored empty: held, not missing
  french->GetResString(4711);
  // Asking for the default text does not hide the gap: 4712 is reported as 4711 was.
  french->GetResString(4712, true);
  french->GetResPicture(4711, PictureKind::kIcon);  // pictures and data may be absent
  french->GetResData(4711, kRawDataType);
  EXPECT_EQ(missing, (std::vector<std::string>{"AccpacQM4100FRA 4711", "AccpacQM4100FRA 4712"}));
}

TEST_F(FixtureLibraries, MalformedFilesFailTheirLoadNamingFileAndLine) {
  struct Case {
    // The last three sit beside a good library: a picture whose number is not numeric, data
    // without a type, and an unknown ending. Each fails the whole load instead of being passed
    // over.
    const char* file;
    const char* content;
    Status status;
    const char* says;
  } cases[] = {
      {"AccpacQM4100FRA.txt", "101\tok\n102 no tab\n", status::kInvalidValue, "line 2"},
      {"AccpacQM4100FRA.txt", "101\tok\n\n101\tagain\n", status::kInvalidValue, "line 3"},
      {"AccpacQM4100FRA.txt", "# c\nabc\ttext\n", status::kInvalidValue, "line 2"},
      {"AccpacQM4100FRA.txt", "-5\ttext\n", status::kInvalidValue, "line 1"},
      {"AccpacQM4100FRA.icon.abc", "x", status::kInvalidValue, "AccpacQM4100FRA.icon.abc"},
      {"AccpacQM4100FRA.data.101", "x", status::kInvalidValue, "AccpacQM4100FRA.data.101"},
      {"AccpacQM4100FRA.txt~", "x", status::kInvalidValue, "AccpacQM4100FRA.txt~"},
  };
  for (const Case& c : cases) {
    // A new directory for each case, so a bad file from one cannot fail the next.
    host::testing::TempDir dir("qm-res");
    Write(dir / "FRA" / "AccpacQM4100FRA.txt", "101\tOptions Q/M\n");
    // Replaces the good library when the case names the .txt file itself, and otherwise adds a
    // file beside it.
    Write(dir / "FRA" / c.file, c.content);
    LanguageLibraries libraries(dir.path().string());
    std::shared_ptr<const Localizer> localizer;
    std::string error;
    EXPECT_EQ(libraries.Open(Screen("AccpacQM4100", "FRA"), &localizer, &error), c.status)
        << c.content;
    EXPECT_EQ(localizer, nullptr);
    EXPECT_NE(error.find(c.file), std::string::npos) << error;
    // For a file beside the library this repeats the file name, as the fault is in the name and
    // not on a line.
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace host::services
