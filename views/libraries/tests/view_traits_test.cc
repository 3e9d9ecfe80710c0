// The traits rows (views/libraries/view_traits.cc) against the registries and
// the libraries that qm_view_library builds: every row's roto ID is served by
// a shipped library unless the row is marked planned (then only a stand-in
// in the test registry may serve it); every shipped library, and every
// stand-in of a real view, has a row; a row's subview slots are its library's
// subview-list length and its table is the table the library names (none
// for a process view); and no row
// carries two forms that exclude each other. The conflict rules are tried on
// broken rows first, then on the real ones.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "framework/view_traits.h"
#include "host/runtime/request.h"

namespace qm::framework {
namespace {

namespace fs = std::filesystem;

// ---- Forms that exclude each other ----

struct Rule {
  const char* name;
  std::function<bool(const ViewTraits&)> broken;
};

int OpenFormSlots(OpenForm form) {
  switch (form) {
    case OpenForm::kSingleSlot:
    case OpenForm::kTemplateOneSlot: return 1;
    case OpenForm::kNoSlots: return 0;
    case OpenForm::kFourSlots: return 4;
    default: return -2;  // the row's own count
  }
}

const std::vector<Rule>& Rules() {
  using O = OpenForm;
  static const std::vector<Rule> rules = {
      {"no partners and a compose form",
       [](const ViewTraits& r) {
         return r.Uses(Variant::kNoPartners) &&
                (r.compose != ComposeForm::kTemplate || r.takes_parent);
       }},
      {"plain subview slots without all slots plain",
       [](const ViewTraits& r) {
         return (r.Uses(Variant::kPlainSubviewSlots) || r.takes_parent) &&
                !r.Uses(Variant::kAllSlotsPlain);
       }},
      {"plain subview slots without a count",
       [](const ViewTraits& r) { return r.Uses(Variant::kPlainSubviewSlots) && r.slots <= 0; }},
      {"an open form fixing the slots and another count",
       [](const ViewTraits& r) {
         const int fixed = OpenFormSlots(r.open);
         return (fixed != -2 && r.slots != fixed) || (r.open != O::kTemplate && r.slots < 0);
       }},
      {"a parent link that does not fit the open form",
       [](const ViewTraits& r) {
         switch (r.open) {
           case O::kTemplate:
           case O::kTemplateOneSlot: return r.link_trailing != 1;
           case O::kShortParentLink: return r.link_trailing != 2 && r.link_trailing != 4;
           default: return r.link_trailing != 0;
         }
       }},
      {"an IdList answer and the template's IdList",
       [](const ViewTraits& r) { return (r.id_list.answer != 0) != r.Uses(Variant::kOwnIdList); }},
      {"revision levels and an open form without revisions",
       [](const ViewTraits& r) { return r.revision_levels != 0 && !r.RevisionsHonoured(); }},
      {"the blank code refused silently and with a message",
       [](const ViewTraits& r) {
         return r.Carries(kBlankCodeRefused) && r.Carries(kBlankCodeMessage);
       }},
      {"the Put without undo and the single-block short Put",
       [](const ViewTraits& r) {
         return r.Uses(Variant::kPutWithoutUndo) &&
                r.CarriesSingleBlock(SingleBlockRoutine::kShortPut);
       }},
      {"the sub-detail initialisation and an initialisation form",
       [](const ViewTraits& r) {
         return r.CarriesSingleBlock(SingleBlockRoutine::kSubDetailInit) &&
                r.init != InitForm::kTemplate;
       }},
      {"a cascade slot without a cascade",
       [](const ViewTraits& r) {
         return r.cascade_slot_zero && !r.CarriesSingleBlock(SingleBlockRoutine::kInsert) &&
                !r.CarriesSingleBlock(SingleBlockRoutine::kUpdate) &&
                !r.CarriesSingleBlock(SingleBlockRoutine::kReadCascade);
       }},
      {"a process view without a table",
       [](const ViewTraits& r) { return r.IsProcessView() && r.table == nullptr; }},
  };
  return rules;
}

std::vector<std::string> Conflicts(const ViewTraits& row) {
  std::vector<std::string> names;
  for (const Rule& rule : Rules())
    if (rule.broken(row)) names.push_back(rule.name);
  return names;
}

TEST(ViewTraitsRules, EachRuleFindsItsConflict) {
  using O = OpenForm;
  struct Case {
    ViewTraits row;
    std::vector<std::string> conflicts;
  };
  const std::uint32_t all_plain = VariantBit(Variant::kAllSlotsPlain);
  for (const Case& c : std::vector<Case>{
           {{}, {}},
           {{.variants = VariantBit(Variant::kNoPartners), .compose = ComposeForm::kChildLinks},
            {"no partners and a compose form"}},
           {{.variants = VariantBit(Variant::kPlainSubviewSlots), .slots = 3},
            {"plain subview slots without all slots plain"}},
           {{.variants = all_plain | VariantBit(Variant::kPlainSubviewSlots)},
            {"plain subview slots without a count"}},
           {{.open = O::kFourSlots, .slots = 3, .link_trailing = 0},
            {"an open form fixing the slots and another count"}},
           {{.open = O::kShortParentLink, .slots = 7, .link_trailing = 1},
            {"a parent link that does not fit the open form"}},
           {{.id_list = {256, 1, 257}}, {"an IdList answer and the template's IdList"}},
           {{.open = O::kNoSlots, .slots = 0, .link_trailing = 0, .revision_levels = 1},
            {"revision levels and an open form without revisions"}},
           {{.routines = kBlankCodeRefused | kBlankCodeMessage},
            {"the blank code refused silently and with a message"}},
           {{.variants = VariantBit(Variant::kPutWithoutUndo),
             .single_block = SingleBlockBit(SingleBlockRoutine::kShortPut)},
            {"the Put without undo and the single-block short Put"}},
           {{.init = InitForm::kLineNumbered,
             .single_block = SingleBlockBit(SingleBlockRoutine::kSubDetailInit)},
            {"the sub-detail initialisation and an initialisation form"}},
           {{.cascade_slot_zero = true}, {"a cascade slot without a cascade"}},
           {{.process = {1, 2, {}, 7, ProcessPut::kShort}}, {"a process view without a table"}},
       }) {
    EXPECT_EQ(Conflicts(c.row), c.conflicts);
  }
}

// ---- The rows against the registries and the libraries ----

struct Registered {
  std::string library;
  fs::path file;
  bool layer = false;
};

// roto ID -> the libraries serving it, from "ROTO APP LIB FILE [layer]" lines;
// the file is beside the registry.
std::multimap<std::string, Registered> ReadRegistry(const fs::path& path) {
  std::multimap<std::string, Registered> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string roto, application, library, file, layer;
    if (!(words >> roto >> application >> library >> file) || roto.starts_with("#")) continue;
    words >> layer;
    out.emplace(roto, Registered{library, path.parent_path() / file, layer == "layer"});
  }
  return out;
}

// Rows whose slot count is known to differ from their library's subview list
// today: kept as they are, since the count decides which slots answer (a
// slot beyond the list opens nothing and answers 0, one beyond the count
// answers 100). Each must still differ exactly so; mend the row or the
// library and then drop its line here.
struct KnownSlotMismatch {
  const char* roto_id;
  int row_slots;
  std::int32_t subviews;
};
constexpr KnownSlotMismatch kKnownSlotMismatches[] = {
    {"QM0001", 6, 5},  // QMOPTIO: six slots, five subviews
    {"QM0014", 6, 5},  // QMBTMS: its open form keeps six slots, five subviews
    // The old-layout batch views: their open forms keep slots their
    // definitions list no views for (but the composed parent of three).
    {"QM0900", 3, 0},
    {"QM0901", 12, 0},
    {"QM0902", 2, 0},
    {"QM0910", 5, 0},
    {"QM0912", 3, 1},
    {"QM0913", 8, 1},
};

const KnownSlotMismatch* KnownMismatchOf(std::string_view roto_id) {
  for (const KnownSlotMismatch& m : kKnownSlotMismatches)
    if (roto_id == m.roto_id) return &m;
  return nullptr;
}

// Roto IDs of the test libraries' own views (not stand-ins for real ones).
bool TestOnly(const std::string& roto_id) {
  return roto_id.starts_with("QT") || roto_id.starts_with("ZZ");
}

// What a shipped library says of itself: its subview-list length and its
// table.
struct LibraryShape {
  bool loaded = false;
  std::int32_t subviews = -1;
  std::string table;
};

LibraryShape ShapeOf(const fs::path& file) {
  LibraryShape shape;
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return shape;
  shape.loaded = true;
  using Count = std::int32_t (*)();
  if (auto count = reinterpret_cast<Count>(dlsym(handle, "qmSubviewCount")))
    shape.subviews = count();
  if (auto identify = reinterpret_cast<QmIdentifyEntry>(dlsym(handle, "identifyEntry"))) {
    char table[9] = {};
    QmIdentify block{6, 0, 8, table, nullptr};
    if (identify(&block) == 0) {
      shape.table = table;
      shape.table.erase(shape.table.find_last_not_of(' ') + 1);
    }
  }
  dlclose(handle);
  return shape;
}

// The layers registered over another application's view: their own roto
// ID (their row) is served by the layer library registered as a layer under
// the other view's roto ID.
struct LayerOverOther {
  const char* own;
  const char* registered_under;
  const char* library;
};
constexpr LayerOverOther kLayersOverOthers[] = {{"QM0052", "BK0840", "QMBKTR"}};

bool LayerServes(const std::multimap<std::string, Registered>& shipped, const std::string& id) {
  for (const LayerOverOther& l : kLayersOverOthers) {
    if (id != l.own) continue;
    const auto [first, last] = shipped.equal_range(l.registered_under);
    for (auto it = first; it != last; ++it)
      if (it->second.layer && it->second.library == l.library) return true;
  }
  return false;
}

TEST(ViewTraitsRows, RowsAgreeWithTheRegistriesAndTheLibraries) {
  const auto shipped = ReadRegistry(QM_SHIP_REGISTRY);
  const auto tests = ReadRegistry(QM_TEST_REGISTRY);
  ASSERT_FALSE(shipped.empty()) << QM_SHIP_REGISTRY;
  ASSERT_FALSE(tests.empty()) << QM_TEST_REGISTRY;

  std::vector<std::string> problems;
  std::string previous;
  for (const ViewTraits& row : TraitsRows()) {
    const std::string id = row.roto_id;
    if (id <= previous) problems.push_back(id + ": not after " + previous);
    previous = id;
    for (const std::string& conflict : Conflicts(row)) problems.push_back(id + ": " + conflict);
    const bool served = shipped.contains(id) || LayerServes(shipped, id);
    if (row.planned && served) problems.push_back(id + ": marked planned, served by a library");
    if (!row.planned && !served) problems.push_back(id + ": no library serves it");
    const auto [first, last] = shipped.equal_range(id);
    for (auto it = first; it != last; ++it) {
      if (it->second.layer) continue;  // the layer's own fields over the same view
      const LibraryShape shape = ShapeOf(it->second.file);
      const std::string lib = " (" + it->second.library + ")";
      if (!shape.loaded) {
        problems.push_back(id + lib + ": the library does not load");
        continue;
      }
      const std::string counts = std::to_string(row.slots) + " slots, the library " +
                                 std::to_string(shape.subviews) + " subviews";
      if (const KnownSlotMismatch* known = KnownMismatchOf(id)) {
        if (row.slots != known->row_slots || shape.subviews != known->subviews)
          problems.push_back(id + lib + ": " + counts + ", not the known mismatch");
      } else if (row.slots >= 0 && shape.subviews != row.slots) {
        problems.push_back(id + lib + ": " + counts);
      }
      // A process view's library names no table (the process form has none).
      const std::string table = row.table == nullptr || row.IsProcessView() ? "" : row.table;
      if ((row.table != nullptr || row.IsProcessView()) && shape.table != table)
        problems.push_back(id + lib + ": table '" + table + "', the library '" + shape.table +
                           "'");
    }
  }
  for (const auto& [id, entry] : shipped)
    if (TraitsRowOf(id) == nullptr) problems.push_back(id + " (" + entry.library + "): no row");
  for (const auto& [id, entry] : tests)
    if (!TestOnly(id) && TraitsRowOf(id) == nullptr)
      problems.push_back(id + " (" + entry.library + ", a stand-in): no row");

  std::string listed;
  for (const std::string& p : problems) listed += "\n  " + p;
  EXPECT_TRUE(problems.empty()) << "views/libraries/view_traits.cc:" << listed;
}

}  // namespace
}  // namespace qm::framework
