// The definition tables of one optional-field value view, made from its
// row: the parent key's fields, then the fields every view shares.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "optional_values.h"
#include "optional_values_checks.h"

namespace qm::optional {
namespace {

using framework::FieldEntry;
using framework::FieldRecord;
using framework::Presentation;
using host::core::FieldType;

// Offsets run on without gaps: VALIFMONEY starts at 4 + 60 = 64, and VDESC ends at 160 + 60 = 220,
// the length Build gives this record. The rows must stay in the order of field numbers 20 to 29,
// since Build finds a row as f - kValIndex: VALIFBOOL is 25 - 20 = index 5.
constexpr FieldRecord kComputedRecords[] = {
    {"VALINDEX", 0, 4, FieldType::kInt32, 0},       {"VALIFTEXT", 4, 60, FieldType::kText, 0},
    {"VALIFMONEY", 64, 10, FieldType::kDecimal, 3}, {"VALIFNUM", 74, 10, FieldType::kDecimal, 0},
    {"VALIFLONG", 84, 4, FieldType::kInt32, 0},     {"VALIFBOOL", 88, 2, FieldType::kBool, 0},
    {"VALIFDATE", 90, 5, FieldType::kDate, 0},      {"VALIFTIME", 95, 5, FieldType::kTime, 0},
    {"FDESC", 100, 60, FieldType::kText, 0},        {"VDESC", 160, 60, FieldType::kText, 0},
};

// Values and strings pair up by position, so 100 goes with 10864. An entry added to one array
// needs its partner in the other and a new count in the Presentation below.
constexpr std::int16_t kTypeValues[] = {1, 100, 6, 8, 9, 3, 4};
constexpr std::uint16_t kTypeStrings[] = {10863, 10864, 10865, 10866, 10867, 10868, 10869};
constexpr std::int16_t kBoolValues[] = {0, 1};
constexpr std::uint16_t kBoolStrings[] = {10870, 10871};
constexpr std::int16_t kSetValues[] = {0, 1, 99};
constexpr std::uint16_t kSetStrings[] = {10870, 10871, 10872};

constexpr Presentation kTypeList{'L', 7, 0, nullptr, kTypeValues, kTypeStrings};
constexpr Presentation kBoolList{'L', 2, 0, nullptr, kBoolValues, kBoolStrings};
constexpr Presentation kSetList{'L', 3, 0, nullptr, kSetValues, kSetStrings};
constexpr Presentation kCodeMask{'M', 0, 10850, nullptr, nullptr, nullptr};
constexpr Presentation kBatchMask{'M', 0, 10851, nullptr, nullptr, nullptr};
constexpr Presentation kEntryMask{'M', 0, 10852, nullptr, nullptr, nullptr};
constexpr Presentation kBankMask{'M', 0, 10853, nullptr, nullptr, nullptr};
constexpr Presentation kReferenceMask{'M', 0, 10854, nullptr, nullptr, nullptr};
constexpr Presentation kRuleMask{'M', 0, 10873, nullptr, nullptr, nullptr};
constexpr Presentation kCategoryMask{'M', 0, 10874, nullptr, nullptr, nullptr};

// The mask of a parent key field; a reference carries one only where it is
// 12 characters (the transaction and history references).
const Presentation* MaskOf(const KeyField& f) {
  // Made a std::string so that == compares the text; on two char pointers it would compare
  // addresses.
  const std::string name = f.name;
  if (name == "BATCHID") return &kBatchMask;
  if (name == "ENTRYNO") return &kEntryMask;
  if (name == "BANKCODE") return &kBankMask;
  if (name == "REFERENCE" && f.size == 12) return &kReferenceMask;
  if (name == "DFAULTCODE") return &kRuleMask;
  if (name == "CATEGORY") return &kCategoryMask;
  return nullptr;
}

constexpr std::uint32_t kAttrValue = 0x40;
constexpr std::uint32_t kAttrShape = 0x10;

// Everything a ViewDefinition and its constants point at, kept together.
struct Tables {
  // Build fills these vectors completely before it makes `definition` from them, as a later
  // push_back could move their elements.
  std::vector<FieldRecord> stored;
  std::vector<FieldEntry> fields;
  std::vector<std::int32_t> exposed;
  std::vector<std::int32_t> key0, key1;
  std::vector<framework::KeyEntry> keys;
  std::vector<framework::SubviewEntry> subviews;
  std::vector<std::int32_t> link_fields;
  std::vector<framework::KeyLink> links;
  std::vector<framework::RollupPair> rollups;
  std::unique_ptr<framework::ViewDefinition> definition;
  std::unique_ptr<framework::LibraryConstants> constants;
  std::unique_ptr<framework::ViewLibrary> library;
};

std::unique_ptr<Tables> Build(const ViewParams& p) {
  auto t = std::make_unique<Tables>();
  const FieldNumbers n = NumbersOf(p);
  const auto desc = [&](std::int32_t f) { return static_cast<std::uint16_t>(p.descriptions + f); };
  std::uint16_t offset = 0;
  // Entry 0 is a placeholder, so that an entry's position equals its field number.
  t->fields.push_back({0, -1, 0, nullptr, nullptr, 0, 0});
  // Adds a field to the record and, if it has a number, to `fields`. The number does not choose
  // the position there, so the calls must come in ascending field order without gaps. The entry is
  // pushed before the record because stored.size() is then the index that the record is about to
  // take.
  auto stored = [&](const char* name, std::uint16_t size, FieldType type, std::int32_t number,
                    const Presentation* pr, framework::Validator v, std::uint32_t flags,
                    std::uint32_t attributes) {
    if (number > 0)
      t->fields.push_back({desc(number), 0, static_cast<std::int32_t>(t->stored.size()), v, pr,
                           flags, attributes});
    t->stored.push_back({name, offset, size, type, 0});
    offset = static_cast<std::uint16_t>(offset + size);
  };
  std::int32_t number = 1;
  for (const KeyField& f : p.parent_key) {
    const Presentation* mask = MaskOf(f);
    stored(f.name, f.size, f.type, number++, mask, mask != nullptr ? AlwaysValid : nullptr, 0, 0);
  }
  const std::uint32_t always = framework::kFieldAlwaysValidate;
  // With a parent key of K bytes, OPTFIELD lies at K, the audit fields start at K + 12, VALUE at K
  // + 36, TYPE at K + 96 and SWSET at K + 106, which makes the record K + 108 bytes long.
  stored("OPTFIELD", 12, FieldType::kText, n.opt_field, &kCodeMask, OptFieldValid, 0, 0);
  // Number 0: the four audit fields take up room in the record but get no entry in `fields`.
  stored("AUDTDATE", 5, FieldType::kDate, 0, nullptr, nullptr, 0, 0);
  stored("AUDTTIME", 5, FieldType::kTime, 0, nullptr, nullptr, 0, 0);
  stored("AUDTUSER", 8, FieldType::kText, 0, nullptr, nullptr, 0, 0);
  stored("AUDTORG", 6, FieldType::kText, 0, nullptr, nullptr, 0, 0);
  stored("VALUE", 60, FieldType::kText, n.value, nullptr, nullptr, 0, kAttrValue);
  stored("TYPE", 2, FieldType::kInt16, n.type, &kTypeList, nullptr, always, kAttrShape);
  stored("LENGTH", 2, FieldType::kInt16, n.length, nullptr, LengthValid, always, kAttrShape);
  stored("DECIMALS", 2, FieldType::kInt16, n.decimals, nullptr, DecimalsValid, always,
         kAttrShape);
  stored("ALLOWNULL", 2, FieldType::kBool, n.allow_null, &kBoolList, AllowNullValid, always,
         kAttrShape);
  stored("VALIDATE", 2, FieldType::kBool, n.validate, &kBoolList, nullptr, 0, kAttrShape);
  stored("SWSET", 2, FieldType::kInt16, n.sw_set, &kSetList, nullptr, 0, 0);
  // Placeholders fill the gap below 20. With three key fields OPTFIELD is 4 and SWSET 11, so 12 to
  // 19 are filled and VALINDEX lands on position 20.
  while (static_cast<std::int32_t>(t->fields.size()) < kValIndex)
    t->fields.push_back({0, -1, 0, nullptr, nullptr, 0, 0});
  // Computed entries carry 1 as their second member where stored ones carry 0, and their index
  // counts from the start of kComputedRecords.
  for (std::int32_t f = kValIndex; f <= kVDesc; ++f) {
    const std::uint32_t attributes = f == kValIfText ? 0x50 : f == kValIfNum ? 0x30 : 0x10;
    t->fields.push_back({desc(f), 1, f - kValIndex, nullptr,
                         f == kValIfBool ? &kBoolList : nullptr, 0, attributes});
  }
  // Placeholders are left out: with three key fields, 1 to 11 and 20 to 29 are exposed.
  for (std::int32_t f = 1; f <= n.sw_set; ++f) t->exposed.push_back(f);
  for (std::int32_t f = kValIndex; f <= kVDesc; ++f) t->exposed.push_back(f);

  for (std::int32_t f = 1; f <= n.k; ++f) t->key0.push_back(f);
  t->key0.push_back(n.opt_field);
  t->key1.push_back(n.opt_field);
  for (std::int32_t f = 1; f <= n.k; ++f) t->key1.push_back(f);
  t->keys = {{p.key_names[0], 0, t->key0}, {p.key_names[1], 0, t->key1}};

  // The order is fixed by the slot constants: kSlotValues is 1, so CS0012 must stay second, and
  // kSlotHeaders is 2, so CS0011 must stay third.
  t->subviews = {{p.parent, 0x40, 0, 0, framework::kSubviewListen},
                 {"CS0012", 0x40, 0, 0, 0},
                 {"CS0011", 0x40, 0, 0, 0},
                 {"QM0501", 0x40, 0, 0, 0},
                 {"QM0500", 0x40, 0, 0, 0}};
  t->link_fields = {n.opt_field, n.value};
  t->links = {{t->link_fields}};
  t->rollups = {{kValIfLong, p.values_field}};

  t->definition = std::make_unique<framework::ViewDefinition>(framework::ViewDefinition{
      {p.table, offset, t->stored},
      {nullptr, 220, kComputedRecords},
      t->fields,
      t->exposed,
      t->keys,
      t->subviews,
      t->links,
      t->rollups});
  // The view's description and name: the description base itself, which no
  // field uses (fields are base + n from 1).
  t->constants = std::make_unique<framework::LibraryConstants>(framework::LibraryConstants{
      p.roto_id, p.source_name, "67A", host::core::Date{20240101}, p.descriptions, p.descriptions,
      31, 15, 305, {framework::kSlotParent, 4, 5, 5, 5}});
  // Comes last, as it dereferences both the definition and the constants.
  t->library = std::make_unique<framework::ViewLibrary>(
      framework::ViewLibrary{*t->definition, *t->constants, kHooks});
  return t;
}

}  // namespace

const framework::ViewLibrary& LibraryOf(std::string_view roto_id) {
  // One library serves one row; tests that load the sources may ask for
  // several, so each is made once and kept for the process.
  static std::mutex mutex;
  // Entries are not erased, so a reference handed out stays good while the map lives. std::less<>
  // lets find take the string_view without building a string.
  static std::map<std::string, std::unique_ptr<Tables>, std::less<>> made;
  // Held through Build, so that two threads asking for the same row cannot both make it.
  std::lock_guard<std::mutex> lock(mutex);
  auto it = made.find(roto_id);
  if (it == made.end())
    it = made.emplace(std::string(roto_id), Build(*FindParams(roto_id))).first;
  return *it->second->library;
}

}  // namespace qm::optional
