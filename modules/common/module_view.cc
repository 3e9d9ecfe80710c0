/*
 * Turns a module's short declaration of fields, keys and partners into the definition tables the
 * framework works from. The constructor checks the declaration as it goes, lays out the record,
 * numbers the fields, links keys and partners, and only then builds the library over the finished
 * tables, which must stay unchanged from there on. A faulty declaration ends the process. Apart
 * from construction, the code offers a field put that is refused outside given view modes.
 */
#include "modules/module_view.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/messages.h"
#include "framework/routines.h"

namespace host::modules {

using namespace qm::framework;

// What the framework reads, built once from the declaration and kept for the
// library's life (the framework holds spans into these vectors).
struct ModuleView::Tables {
  // In record order, with the audit fields at the end.
  std::vector<FieldRecord> stored;
  // Indexed by field number, so entry 0 and any gaps in the numbering hold an entry with block -1,
  // which marks an undeclared number.
  std::vector<FieldEntry> fields;
  std::vector<std::int32_t> exposed;
  std::vector<KeyEntry> keys;
  // The partners' compose slots, else one empty entry.
  std::vector<SubviewEntry> subviews;
  ViewDefinition definition{};
  LibraryConstants constants{};
};

namespace {

// Aborts instead of returning a status: the views are namespace-scope constants, so their
// constructors have no caller to report to.
[[noreturn]] void Fault(const ModuleViewDeclaration& decl, const std::string& what) {
  std::fprintf(stderr, "module view %s: %s\n", decl.roto_id ? decl.roto_id : "?", what.c_str());
  std::abort();
}

// Key names: the template's key name strings 1015 onwards ("Key 0", ...).
constexpr std::uint16_t kKeyNameString = 1015;

// The library's one module view's fixed key (ModuleViewDeclaration::fixed_key).
struct FixedKey {
  std::int32_t field = 0;
  const char* text = nullptr;
};
// Kept outside the view because the record_init hook receives only the instance.
FixedKey g_fixed_key;

Status PutFixedKey(Instance& in) {
  return VwPut(in, g_fixed_key.field, g_fixed_key.text,
               static_cast<std::int32_t>(std::strlen(g_fixed_key.text)), false);
}

}  // namespace

// The order matters: fields are checked and placed first, then keys are checked against them, and
// the library comes last. A fixed key replaces the copied hook set's empty record_init, so that
// must happen before the library takes the hooks.
ModuleView::ModuleView(const ModuleViewDeclaration& decl, const Hooks& hooks)
    : tables_(std::make_unique<Tables>()), hooks_(hooks) {
  Tables& t = *tables_;
  if (!decl.roto_id || std::strlen(decl.roto_id) != 6) Fault(decl, "the roto ID is not 6 characters");
  if (!decl.table || std::strlen(decl.table) == 0 || std::strlen(decl.table) > kTableNameSize)
    Fault(decl, "the table name is not 1 to 8 characters");
  if (decl.fields.empty() || decl.keys.empty()) Fault(decl, "no fields or no keys");

  std::uint32_t offset = 0;
  std::int32_t last = 0;
  for (const ModuleField& f : decl.fields) {
    // Since `last` starts at 0, this also refuses zero and negative numbers, as well as
    // duplicates. The final value is the highest number and sizes the lookup table.
    if (f.number <= last) Fault(decl, "field numbers are not ascending at " + std::to_string(f.number));
    if (!f.name || std::strlen(f.name) == 0 || std::strlen(f.name) > kFieldNameSize)
      Fault(decl, "field " + std::to_string(f.number) + " has no name of 1 to 10 characters");
    if (f.size == 0) Fault(decl, "field " + std::to_string(f.number) + " has no size");
    last = f.number;
    // Fields are packed without padding: sizes 8, 24 and 12 give offsets 0, 8 and 32.
    t.stored.push_back({f.name, static_cast<std::uint16_t>(offset), f.size, f.type, f.decimals});
    offset += f.size;
  }
  // The audit fields close the record; they have field records but no number.
  const FieldRecord audit[] = {{"AUDTDATE", 0, 5, core::FieldType::kDate, 0},
                               {"AUDTTIME", 0, 5, core::FieldType::kTime, 0},
                               {"AUDTUSER", 0, 8, core::FieldType::kText, 0},
                               {"AUDTORG", 0, 6, core::FieldType::kText, 0}};
  // For fields totalling 62 bytes, the audit fields land at 62, 67, 72 and 80, and the record is
  // 86 bytes long.
  for (FieldRecord a : audit) {
    a.offset = static_cast<std::uint16_t>(offset);
    offset += a.size;
    t.stored.push_back(a);
  }
  // The running offset is 32 bits wide so that this check sees the true length, although the
  // offsets are stored in 16 bits.
  if (offset > 0xFFFF) Fault(decl, "the record is longer than 65,535 bytes");

  t.fields.assign(static_cast<std::size_t>(last) + 1, FieldEntry{0, -1, 0, nullptr, nullptr, 0, 0});
  for (std::size_t i = 0; i < decl.fields.size(); ++i) {
    const ModuleField& f = decl.fields[i];
    // The third value is the field's position in `stored`, which differs from its number.
    t.fields[f.number] = {decl.name_string, 0, static_cast<std::int32_t>(i), nullptr, nullptr, 0, 0};
    t.exposed.push_back(f.number);
  }
  for (std::size_t k = 0; k < decl.keys.size(); ++k) {
    if (decl.keys[k].empty()) Fault(decl, "key " + std::to_string(k) + " has no segments");
    // The range is tested before the lookup, which would otherwise index outside the table; block
    // -1 then catches gaps.
    for (std::int32_t n : decl.keys[k])
      if (n <= 0 || n > last || t.fields[n].block < 0)
        Fault(decl, "key " + std::to_string(k) + " names field " + std::to_string(n) +
                        ", which is not declared");
    t.keys.push_back({static_cast<std::uint16_t>(kKeyNameString + k), 0, decl.keys[k]});
  }

  if (decl.fixed_key) {
    // There is one record_init hook, so a fixed key and a hook of the module's own cannot both use
    // it.
    if (hooks_.record_init) Fault(decl, "a fixed key and an own record_init hook");
    if (decl.keys[0].size() != 1) Fault(decl, "a fixed key on a key of more than one field");
    g_fixed_key = {decl.keys[0][0], decl.fixed_key};
    hooks_.record_init = PutFixedKey;
  }

  if (decl.partners.size() > kMaxModulePartners)
    Fault(decl, "more than " + std::to_string(kMaxModulePartners) + " partners");
  // Declaration order decides the slot: the first partner is slot 0, the second slot 1. Module
  // code addresses partners by these positions.
  for (const char* partner : decl.partners) {
    if (!partner || std::strlen(partner) != 6) Fault(decl, "a partner is no roto ID");
    t.subviews.push_back({partner, 0, 0, 0, 0});
  }
  if (t.subviews.empty()) t.subviews.push_back({"", 0, 0, 0, 0});

  // The vectors must be complete by now, because growing one later could move its elements and
  // leave the definition's spans dangling.
  t.definition = ViewDefinition{{decl.table, static_cast<std::uint16_t>(offset), t.stored},
                                {nullptr, 0, {}},
                                t.fields,
                                t.exposed,
                                t.keys,
                                t.subviews,
                                {},
                                {}};
  t.constants = LibraryConstants{decl.roto_id,
                                 decl.table,
                                 "67A",
                                 core::Date{20240101},
                                 decl.name_string,
                                 decl.name_string,
                                 31,
                                 15,
                                 0,
                                 {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};
  // Every partner slot is a plain one (kind 2): no parent link, no child key
  // check; the pair is kept for the view's own code.
  for (std::size_t i = 0; i < decl.partners.size(); ++i) t.constants.slot_kinds[i] = 2;
  library_ = std::make_unique<ViewLibrary>(ViewLibrary{t.definition, t.constants, hooks_});
}

// Defined here because unique_ptr needs the complete Tables type to destroy it.
ModuleView::~ModuleView() = default;

// Checks only the guarded fields; others go straight to VwPut. A guarded field in a mode not
// listed gets a posted message and kNotPermitted, with nothing written. Modes 1, 2 and 3 read as
// "1, 2 or 3" in the message.
Status PutInModes(Instance& in, std::int32_t field, const void* buffer, std::int32_t size,
                  bool verify, std::span<const std::int32_t> guarded,
                  std::span<const std::int16_t> modes) {
  const bool is_guarded = std::find(guarded.begin(), guarded.end(), field) != guarded.end();
  if (is_guarded && std::find(modes.begin(), modes.end(), InstanceModeOf(in)) == modes.end()) {
    std::string allowed;
    for (std::size_t i = 0; i < modes.size(); ++i)
      allowed += (i == 0 ? "" : i + 1 == modes.size() ? " or " : ", ") + std::to_string(modes[i]);
    PostHostError(SessionOf(in), std::string(in.def().stored.table_name) + " field " +
                                     std::to_string(field) + " is written in view mode " +
                                     allowed + " only");
    return vs::kNotPermitted;
  }
  return VwPut(in, field, buffer, size, verify);
}

}  // namespace host::modules
