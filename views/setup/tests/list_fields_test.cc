// The list fields of the setup views, as each view's definition answers
// them: for every field with a list presentation, its values in order, the
// application strings that name them, the value a new record takes at Init,
// and that a verified Put of a value outside the list is refused and leaves
// the field as it was. The table below is written by hand from the field
// tables of the views; a list field a view shows that the table lacks fails
// too, so a list added later must be described here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/core/field_type.h"
#include "host/core/status.h"
#include "host/services/message_catalogue.h"
#include "host/testing/company.h"
#include "host/testing/temp_dir.h"
#include "modules/sample/testing/company_copies.h"
#include "modules/sample/sample_company.h"

namespace qm::setup {
namespace {

constexpr const char* kValueViews[] = {
    "QM0403", "QM0404", "QM0405", "QM0406", "QM0407", "QM0408", "QM0513",
    "QM0514", "QM0515", "QM0516", "QM0517", "QM0518", "QM0519", "QM0520",
};

using Values = std::vector<std::int16_t>;
using Strings = std::vector<std::uint16_t>;

struct ListField {
  std::string view;
  std::string field;
  Values values;
  Strings strings;  // the application strings of the values; empty: named by `names`
  std::int16_t initial;
  host::core::FieldType type;      // 2 bytes: a 16-bit integer or a boolean
  std::vector<std::string> names;  // the captions of a list of the view's own texts
};

Values Range(int from, int to) {
  Values v;
  for (int i = from; i <= to; ++i) v.push_back(static_cast<std::int16_t>(i));
  return v;
}

// Runs of consecutive string IDs, {first, last} each.
Strings Ids(std::initializer_list<std::pair<int, int>> runs) {
  Strings s;
  for (const auto& [first, last] : runs)
    for (int i = first; i <= last; ++i) s.push_back(static_cast<std::uint16_t>(i));
  return s;
}

// One row per field of `fields`, each with the same list and initial value.
void Add(std::vector<ListField>* rows, const std::string& view,
         std::initializer_list<const char*> fields, const Values& values, const Strings& strings,
         std::int16_t initial, host::core::FieldType type = host::core::FieldType::kInt16) {
  for (const char* f : fields) rows->push_back({view, f, values, strings, initial, type, {}});
}

// Rows whose list captions are the view's own texts `names`.
void AddNamed(std::vector<ListField>* rows, const std::string& view,
              std::initializer_list<const char*> fields, const Values& values,
              const std::vector<std::string>& names, std::int16_t initial) {
  for (const char* f : fields)
    rows->push_back({view, f, values, {}, initial, host::core::FieldType::kInt16, names});
}

std::vector<ListField> Table() {
  std::vector<ListField> t;
  const Values no_yes{0, 1};
  constexpr auto kBool = host::core::FieldType::kBool;
  // QM0001 options.
  Add(&t, "QM0001", {"TAXTYPE"}, Range(0, 2), Ids({{10501, 10503}}), 0);
  Add(&t, "QM0001", {"SWCHKDUP"}, Range(0, 3), Ids({{10504, 10506}, {10509, 10509}}), 0);
  Add(&t, "QM0001", {"DFCLASSTYP"}, {1, 2}, Ids({{11937, 11938}}), 2);
  // QM0003 banks.
  Add(&t, "QM0003", {"BANKNODEC"}, Range(0, 3), Ids({{10916, 10919}}), 2);
  const Strings send = Ids({{10910, 10915}});
  Add(&t, "QM0003", {"SENDGLREF", "SENDARREF", "SENDAPREF", "SENDJCREF", "SENDGLREFD"},
      Range(0, 5), send, 0);
  Add(&t, "QM0003", {"SENDGLDESC", "SENDARDESC", "SENDAPDESC", "SENDJCDESC", "SENDGLDSTD"},
      Range(0, 5), send, 1);
  Add(&t, "QM0003", {"SENDARPAY", "SENDAPPAY", "SENDJCPAY"}, Range(0, 5), send, 2);
  Add(&t, "QM0003", {"SENDGLCOM", "SENDGLCOMD"}, Range(0, 5), send, 3);
  const Strings bank_no_yes = Ids({{10920, 10921}});
  Add(&t, "QM0003",
      {"CLEARBANK", "CLEARHIST", "PUTXINCL1", "PUTXINCL2", "PUTXINCL3", "PUTXINCL4", "PUTXINCL5",
       "SATXINCL1", "SATXINCL2", "SATXINCL3", "SATXINCL4", "SATXINCL5"},
      no_yes, bank_no_yes, 0);
  Add(&t, "QM0003", {"SWDUPRCPT"}, no_yes, bank_no_yes, 1);
  Add(&t, "QM0003", {"CLASSTYPE"}, {1, 2}, Ids({{11937, 11938}}), 2);
  Add(&t, "QM0003", {"DEFTAXMETH"}, Range(0, 2), Ids({{12023, 12025}}), 0);
  // QM0004 source codes.
  Add(&t, "QM0004", {"DFTAXTYPE"}, Range(0, 2), Ids({{10703, 10705}}), 0);
  Add(&t, "QM0004",
      {"PUTXINCL1", "PUTXINCL2", "PUTXINCL3", "PUTXINCL4", "PUTXINCL5", "SATXINCL1", "SATXINCL2",
       "SATXINCL3", "SATXINCL4", "SATXINCL5"},
      no_yes, {12015, 12014}, 0);
  Add(&t, "QM0004", {"DEFTAXMETH"}, Range(0, 2), Ids({{12023, 12025}}), 0);
  // QM0005 miscellaneous codes, QM0008 their banks.
  Add(&t, "QM0005", {"MISCNODEC"}, Range(0, 3), Ids({{11305, 11308}}), 2);
  Add(&t, "QM0008", {"SWDFBANK"}, {1, 0}, Ids({{11401, 11402}}), 1);
  // QM0031 bank security.
  Add(&t, "QM0031", {"DEFBANK", "USEPW"}, no_yes, {16453, 16452}, 0);
  // QM0038 form locations.
  Add(&t, "QM0038", {"REPSTYLE"}, Range(0, 4), Ids({{14503, 14507}}), 0);
  Add(&t, "QM0038", {"REPFORMAT"}, Range(0, 2), Ids({{14508, 14510}}), 0);
  Add(&t, "QM0038", {"PRINTTYPE"}, Range(0, 4), Ids({{14511, 14515}}), 0);
  // QM0041 posting errors, QM0043 registers, QM0046 G/L accounts.
  Add(&t, "QM0041", {"BATCHTYPE"}, Range(0, 2), Ids({{14905, 14907}}), 0);
  Add(&t, "QM0041", {"SWPRINTED"}, {1, 0}, Ids({{14908, 14909}}), 0);
  Add(&t, "QM0043", {"REGTYPE"}, Range(0, 2), Ids({{15160, 15162}}), 0);
  Add(&t, "QM0043", {"STATUS"}, Range(0, 2), Ids({{15157, 15159}}), 0);
  Add(&t, "QM0043", {"SWPRINTED"}, {1, 0}, Ids({{15163, 15164}}), 0);
  Add(&t, "QM0046", {"ACCTTYPE"}, Range(0, 2), Ids({{15901, 15903}}), 0);
  Add(&t, "QM0046", {"SWACTIVE"}, {1, 0}, Ids({{15906, 15907}}), 1);
  Add(&t, "QM0046", {"INCOMETYPE"}, no_yes, Ids({{15904, 15905}}), 0);
  // QM0055 G/L drill-down.
  Add(&t, "QM0055", {"SRCETYPE"}, Range(0, 5), Ids({{18400, 18405}}), 0);
  Add(&t, "QM0055", {"DRILLTYPE"}, Range(0, 3), Ids({{18406, 18409}}), 0);
  // QM0101 EFT banks and QM0102 payee bank details: the statement
  // description parts (captioned by the names of their items) and dividers
  // are one list for both views.
  const Strings dividers = Ids({{15519, 15523}, {15525, 15526}});
  const std::vector<std::string> payer{"Reference", "Description", "Code",      "Name",
                                       "BatchID",   "Batch/Entry", "Optional1", "Optional2",
                                       "Optional3", "Optional4",   "Optional5"};
  const std::vector<std::string> payee{
      "Reference", "Description", "Code",      "Name",      "Own",       "BatchID",  "Batch/Entry",
      "Swift",     "Optional1",   "Optional2", "Optional3", "Optional4", "Optional5"};
  for (const char* view : {"QM0101", "QM0102"}) {
    AddNamed(&t, view, {"MYSTMTDESC", "MYSTMTDSC2", "MYSTMTDSC3"}, Range(0, 10), payer, 0);
    AddNamed(&t, view, {"BENSTMTDSC", "BENSTMTDS2", "BENSTMTDS3"}, Range(0, 12), payee, 0);
    Add(&t, view, {"MYDIVIDER1", "BENDIVIDR1", "MYDIVIDER2", "BENDIVIDR2"}, Range(0, 6),
        dividers, 0);
  }
  Add(&t, "QM0101", {"OPTFORMAT"}, no_yes, Ids({{15507, 15508}}), 0);
  Add(&t, "QM0101", {"OPTCITTYPE"}, Range(0, 3), Ids({{15509, 15512}}), 0);
  Add(&t, "QM0101", {"MYNOLISTS", "BENNOLISTS"}, Range(1, 3), Ids({{15527, 15529}}), 1);
  Add(&t, "QM0101", {"SECUREFMT"}, no_yes, Ids({{15530, 15531}}), 0);
  Add(&t, "QM0101", {"SWPROOFPAY"}, no_yes, Ids({{15532, 15533}}), 0, kBool);
  Add(&t, "QM0102", {"ACCTYPE"}, Range(0, 4), Ids({{11502, 11506}}), 0);
  Add(&t, "QM0102", {"COVERTYPE"}, Range(0, 2), Ids({{11507, 11509}}), 0);
  Add(&t, "QM0102", {"EITYPE"}, no_yes, Ids({{11510, 11511}}), 0);
  Add(&t, "QM0102", {"MYNOLISTS", "BENNOLISTS"}, Range(0, 3),
      Ids({{11512, 11512}, {11533, 11535}}), 0);
  // QM0104 EFT audit.
  Add(&t, "QM0104", {"ACCTYPE"}, Range(0, 4), Ids({{16602, 16606}}), 0);
  // QM0106 EFT format headers, QM0107 their lines.
  Add(&t, "QM0106", {"GROUP"}, Range(0, 5), Ids({{18730, 18735}}), 0);
  Add(&t, "QM0106", {"FORMATTYPE"}, Range(0, 2), {18701, 18702, 18723}, 0);
  Add(&t, "QM0106", {"FORMATDELM"}, Range(0, 5), {18715, 18716, 18724, 18741, 18744, 18746}, 0);
  Add(&t, "QM0106", {"FMTAMOUNT"}, Range(0, 7), Ids({{18703, 18704}, {18717, 18722}}), 0);
  Add(&t, "QM0106", {"SECUREFMT"}, Range(0, 7),
      Ids({{18707, 18709}, {18725, 18725}, {18729, 18729}, {18742, 18743}, {18745, 18745}}), 0);
  Add(&t, "QM0106", {"SWSEEDNO", "SWOPTFMT"}, no_yes, {18706, 18705}, 0, kBool);
  Add(&t, "QM0106", {"SWCITIFMT"}, Range(0, 3), Ids({{18726, 18728}, {18736, 18736}}), 0);
  Add(&t, "QM0106", {"CLOSEFILE"}, Range(0, 3), Ids({{18737, 18740}}), 0);
  Add(&t, "QM0107", {"FIELDDATA"}, Range(0, 80),
      Ids({{18842, 18891}, {18909, 18928}, {18931, 18940}, {18942, 18942}}), 0);
  Add(&t, "QM0107", {"FLDFORMAT"}, Range(0, 12),
      Ids({{18892, 18901}, {18929, 18930}, {18941, 18941}}), 0);
  // A line a user adds does not append the next item to itself.
  Add(&t, "QM0107", {"SWAPPEND"}, {1, 0}, Ids({{18800, 18801}}), 0, kBool);
  Add(&t, "QM0107", {"FLDDIVIDER"}, Range(0, 6), Ids({{18902, 18908}}), 0);
  // QM0500 optional-field setup, QM0501 its locations, QM0502 its commands.
  const Strings locations = Ids({{10855, 10856}});
  const Strings switches = Ids({{10870, 10871}});
  Add(&t, "QM0500", {"LOCATION"}, no_yes, locations, 0);
  Add(&t, "QM0500", {"TYPE"}, {1, 100, 6, 8, 9, 3, 4}, Ids({{10863, 10869}}), 1);
  Add(&t, "QM0500", {"ALLOWNULL", "VALIDATE", "DVIFBOOL"}, no_yes, switches, 0, kBool);
  Add(&t, "QM0500", {"INITFLAG", "SWREQUIRED", "SWSET"}, no_yes, switches, 0);
  Add(&t, "QM0500",
      {"SWBANK", "SWCB", "SWCLEARING", "SWTAXRECOV", "SWTAXEXP", "SWAP", "SWAR", "SWJC"}, no_yes,
      switches, 1);
  Add(&t, "QM0501", {"LOCATION"}, no_yes, locations, 0);
  Add(&t, "QM0502", {"PROCESSCMD"}, Range(0, 3), Ids({{17900, 17903}}), 0);
  Add(&t, "QM0502", {"LOCATION"}, no_yes, locations, 0);
  // The optional-field value views, one definition for fourteen parents.
  for (const char* view : kValueViews) {
    // Four views have no record initialisation of their own: a new record
    // has TYPE 0 there.
    const std::string v = view;
    const bool bare = v == "QM0513" || v == "QM0514" || v == "QM0517" || v == "QM0518";
    Add(&t, view, {"TYPE"}, {1, 100, 6, 8, 9, 3, 4}, Ids({{10863, 10869}}), bare ? 0 : 1);
    Add(&t, view, {"ALLOWNULL", "VALIDATE", "VALIFBOOL"}, no_yes, switches, 0, kBool);
    Add(&t, view, {"SWSET"}, {0, 1, 99}, Ids({{10870, 10872}}), 0);
  }
  return t;
}

// Every setup view; those without a row above must show no list field.
std::vector<std::string> SetupViews() {
  std::vector<std::string> views{
      "QM0001", "QM0003", "QM0004", "QM0005", "QM0008", "QM0031", "QM0038",
      "QM0041", "QM0043", "QM0046", "QM0055", "QM0097", "QM0101", "QM0102",
      "QM0104", "QM0106", "QM0107", "QM0500", "QM0501", "QM0502",
  };
  views.insert(views.end(), std::begin(kValueViews), std::end(kValueViews));
  return views;
}

// The text of string `id` in the test's message file.
std::string Numbered(std::uint16_t id) { return "#" + std::to_string(id); }

// A field's list as the view presents it: values and their texts.
struct Shown {
  bool list = false;
  Values values;
  std::vector<std::string> texts;
};

Shown Present(host::client::View& view, std::int32_t field) {
  Shown shown;
  char summary[8] = {};
  QmRequest r{};
  r.operation = QM_OP_PRESENTATION;
  r.word2 = field;
  r.word3 = sizeof summary;
  r.ptr[3] = summary;
  if (!view.Send(r).ok() || summary[0] != 'L') return shown;
  shown.list = true;
  std::int16_t values[128] = {}, count = 0;
  std::vector<char> text(16384, '\0');
  r.word3 = static_cast<std::int32_t>(text.size());
  r.ptr[1] = values;
  r.ptr[2] = &count;
  r.ptr[3] = text.data();
  EXPECT_TRUE(view.Send(r).ok()) << view.name() << " field " << field;
  const char* t = text.data();
  for (std::int16_t i = 0; i < count; ++i) {
    shown.values.push_back(values[i]);
    shown.texts.emplace_back(t);
    t += std::strlen(t) + 1;
  }
  return shown;
}

// A list field's stored value (2 bytes, as every list field here has).
std::int16_t Number(const std::vector<std::uint8_t>& bytes) {
  std::int16_t v = 0;
  std::memcpy(&v, bytes.data(), std::min<std::size_t>(bytes.size(), sizeof v));
  return v;
}

// Values next to the list that it does not hold: below, above, and the
// first gap between its lowest and highest value.
std::vector<std::int64_t> Outside(const Values& values) {
  const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
  std::vector<std::int64_t> out{*lo - 1, *hi + 1};
  for (std::int64_t v = *lo; v < *hi; ++v)
    if (std::find(values.begin(), values.end(), v) == values.end()) {
      out.push_back(v);
      break;
    }
  return out;
}

class SetupListFields : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::unsetenv("QM_VIEW_REGISTRY");
    company_ = new host::testing::TestCompany(SampleCompanyCopy);
  }
  static void TearDownTestSuite() {
    delete company_;
    company_ = nullptr;
  }
  static host::testing::TestCompany* company_;
};
host::testing::TestCompany* SetupListFields::company_ = nullptr;

TEST_F(SetupListFields, ValuesStringsInitialValuesAndRefusals) {
  const std::vector<ListField> table = Table();
  // The session reads a message file whose every string of the table is
  // its own number, so that a list's texts name the strings it shows.
  const host::testing::TempDir messages("qm-list-strings");
  {
    std::set<std::uint16_t> ids;
    for (const ListField& row : table) ids.insert(row.strings.begin(), row.strings.end());
    std::ofstream file(messages / "QM.ENG.txt");
    for (std::uint16_t id : ids) file << id << '\t' << Numbered(id) << '\n';
  }
  ::setenv("QM_MESSAGES", messages.path().c_str(), 1);
  const auto session = company_->SignOn();
  ::unsetenv("QM_MESSAGES");
  for (const std::string& roto : SetupViews()) {
    SCOPED_TRACE(roto);
    host::client::View view;
    const auto opened = session->client.Open(roto, &view);
    ASSERT_TRUE(opened.ok()) << opened.status;
    ASSERT_TRUE(view.Run(QM_OP_INIT).ok());
    const std::map<std::string, std::int32_t> fields(view.Fields().begin(), view.Fields().end());
    std::set<std::string> described;
    for (const ListField& row : table) {
      if (row.view != roto) continue;
      SCOPED_TRACE(row.field);
      described.insert(row.field);
      const auto found = fields.find(row.field);
      ASSERT_NE(found, fields.end()) << "no such field";
      host::client::Field field;
      ASSERT_TRUE(view.FindField(row.field, &field).ok());
      ASSERT_TRUE(field.shaped);
      EXPECT_EQ(field.shape.type, row.type);
      EXPECT_EQ(field.shape.size, 2);
      const Shown shown = Present(view, field.number);
      ASSERT_TRUE(shown.list) << "no list presentation";
      EXPECT_EQ(shown.values, row.values);
      std::vector<std::string> expected = row.names;
      for (std::uint16_t id : row.strings) expected.push_back(Numbered(id));
      EXPECT_EQ(shown.texts, expected);
      std::vector<std::uint8_t> initial;
      ASSERT_TRUE(view.GetBytes(field, &initial).ok());
      EXPECT_EQ(Number(initial), row.initial) << "initial value";
      for (const std::int64_t v : Outside(row.values)) {
        const auto narrow = static_cast<std::int16_t>(v);
        std::vector<std::uint8_t> value(sizeof narrow);
        std::memcpy(value.data(), &narrow, sizeof narrow);
        QmRequest put{};
        put.operation = QM_OP_PUT;
        put.word2 = field.number;
        put.word3 = static_cast<std::int32_t>(value.size());
        put.word4 = 1;
        put.ptr[0] = value.data();
        const auto outcome = view.Send(put);
        EXPECT_TRUE(host::client::IsError(outcome.status))
            << v << " accepted, status " << outcome.status;
        EXPECT_FALSE(outcome.messages.empty()) << v << " refused without a message";
        std::vector<std::uint8_t> after;
        ASSERT_TRUE(view.GetBytes(field, &after).ok());
        EXPECT_EQ(after, initial) << "after a put of " << v;
      }
    }
    // No list field without its row.
    for (const auto& [name, number] : fields) {
      if (!described.contains(name)) {
        EXPECT_FALSE(Present(view, number).list) << name << " shows a list the table lacks";
      }
    }
  }
}

// The message file the product ships names every value of every list a
// setup view shows: each text is there, not empty, and no two values of one
// list share a text. The EFT format views' field descriptions are there too.
TEST_F(SetupListFields, ShippedMessagesNameEveryListValue) {
  const char* source = std::getenv("QM_SOURCE_DIR");
  ASSERT_NE(source, nullptr) << "run through CTest, which sets QM_SOURCE_DIR";
  const std::string shipped = std::string(source) + "/host/messages";
  ::setenv("QM_MESSAGES", shipped.c_str(), 1);
  const auto session = company_->SignOn();
  ::unsetenv("QM_MESSAGES");
  const std::vector<ListField> table = Table();
  for (const std::string& roto : SetupViews()) {
    SCOPED_TRACE(roto);
    host::client::View view;
    const auto opened = session->client.Open(roto, &view);
    ASSERT_TRUE(opened.ok()) << opened.status;
    for (const ListField& row : table) {
      if (row.view != roto || row.strings.empty()) continue;
      SCOPED_TRACE(row.field);
      host::client::Field field;
      ASSERT_TRUE(view.FindField(row.field, &field).ok());
      const Shown shown = Present(view, field.number);
      ASSERT_EQ(shown.texts.size(), row.strings.size());
      std::set<std::string> distinct;
      for (std::size_t i = 0; i < shown.texts.size(); ++i) {
        EXPECT_FALSE(shown.texts[i].empty()) << "string " << row.strings[i] << " has no text";
        EXPECT_TRUE(distinct.insert(shown.texts[i]).second)
            << "string " << row.strings[i] << " repeats \"" << shown.texts[i] << '"';
      }
    }
  }
  host::services::MessageCatalogue catalogue;
  std::string error;
  ASSERT_EQ(host::services::MessageCatalogue::LoadDirectory(shipped, &catalogue, &error),
            host::status::kOk)
      << error;
  // The field descriptions of the EFT format header and line views.
  for (const std::uint16_t id : Ids({{18601, 18629}, {19101, 19115}})) {
    std::string text;
    EXPECT_EQ(catalogue.Find("QM", "ENG", id, &text), host::status::kOk) << id;
    EXPECT_FALSE(text.empty()) << id;
  }
}

}  // namespace
}  // namespace qm::setup
