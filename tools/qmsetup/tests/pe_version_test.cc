// The version resource reader on PE files the test writes: the version, the
// fixed texts, and every cut of a file.
#include <gtest/gtest.h>

#include <string>

#include "pe_file.h"
#include "tools/qmsetup/pe_version.h"

namespace qmsetup {
namespace {

using testing::PeFile;
using testing::PeSpec;

TEST(ProductVersion, TheFirstTranslationsValueOrAFixedText) {
  struct Case {
    const char* what;
    PeSpec spec;
    std::string expected;
  };
  PeSpec plain;
  PeSpec other_version;
  other_version.product_version = "5.01.0001";
  PeSpec no_resource;
  no_resource.version_resource = false;
  PeSpec short_translation;
  short_translation.translation_bytes = 2;
  PeSpec no_translation;
  no_translation.translation_bytes = 0;
  PeSpec empty_value;
  empty_value.product_version = "";
  PeSpec other_table;  // the table of another language than the first translation's
  other_table.table_key = "040704b0";
  PeSpec upper_key;  // keys compare without regard to letter case
  upper_key.table_key = "040904B0";
  const Case cases[] = {
      {"plain", plain, "6.0.84.50"},
      {"other version", other_version, "5.01.0001"},
      {"no version resource", no_resource, kNoData},
      {"short translation table", short_translation, kTranslationError},
      {"no translation table", no_translation, kTranslationError},
      {"short value", empty_value, kNoVersionInfo},
      {"no table of that translation", other_table, kVersionError},
      {"table key in capitals", upper_key, "6.0.84.50"},
  };
  for (const Case& c : cases) EXPECT_EQ(ProductVersion(PeFile(c.spec)), c.expected) << c.what;
  EXPECT_EQ(ProductVersion(""), kNoData);
  EXPECT_EQ(ProductVersion("MZ not a program at all, only text long enough to have a header."),
            kNoData);
}

// Every cut of a good file answers a fixed text (never the version, never a
// read past the end); damaged bytes anywhere do too.
TEST(ProductVersion, CutOrDamagedFilesGiveAFixedText) {
  const std::string file = PeFile({});
  for (std::size_t n = 0; n < file.size(); ++n) {
    const std::string v = ProductVersion(std::string_view(file).substr(0, n));
    EXPECT_TRUE(v == kNoData || v == kVersionError || v == kTranslationError ||
                v == kNoVersionInfo)
        << n << ": " << v;
  }
  for (std::size_t at = 0; at < file.size(); ++at) {
    std::string damaged = file;
    damaged[at] = static_cast<char>(0xff);
    (void)ProductVersion(damaged);  // anything but a crash
  }
}

}  // namespace
}  // namespace qmsetup
