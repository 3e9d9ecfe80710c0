// Stand-in views of the ERP's other modules (G/L, Bank Services, Tax
// Services, A/P, A/R, Project and Job Costing, Common Services, users),
// declared as a list of fields and keys.
//
// A module view is a view library of one stored block on the template of
// views/framework: its fields carry the module's own field numbers, types and
// sizes; the four audit fields are added at the end of the record; keys are
// lists of field numbers, key 0 first. The table is named as the module names
// it (8 characters at most). Everything a view library answers (Read, Browse,
// Fetch, filters, Insert, Update, Delete, BlkGet, FieldInfo ...) is the
// template's; a stand-in whose calling views rely on more passes hooks.
//
// A library holds one module view. A declaration that cannot make a view
// (numbers not ascending, a key naming an undefined field, a name longer than
// 10 characters, a table name longer than 8, a fixed key beside an own
// record_init hook or on a key of more than one field) aborts the library's load with a line on stderr: it is a fault of
// the build, never of a user's input.
//
// One source per library:
//
//   constexpr ModuleField kFields[] = {{1, "BANK", kText, 8}, {2, "NAME", kText, 60}};
//   constexpr std::int32_t kKey0[] = {1};
//   constexpr ModuleKey kKeys[] = {kKey0};
//   const ModuleView kView({"BK0001", "BKACCT", kFields, kKeys});
//   QM_MODULE_VIEW_ENTRY_POINTS(kView)
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "framework/view_library.h"
#include "host/core/field_type.h"

namespace host::modules {

using qm::framework::Hooks;
using qm::framework::ViewLibrary;

// Short names for the field types of the declarations.
inline constexpr core::FieldType kText = core::FieldType::kText;
inline constexpr core::FieldType kDate = core::FieldType::kDate;
inline constexpr core::FieldType kTime = core::FieldType::kTime;
inline constexpr core::FieldType kDecimal = core::FieldType::kDecimal;
inline constexpr core::FieldType kInt16 = core::FieldType::kInt16;
inline constexpr core::FieldType kInt32 = core::FieldType::kInt32;
inline constexpr core::FieldType kBool = core::FieldType::kBool;
inline constexpr core::FieldType kReal = core::FieldType::kReal;
inline constexpr core::FieldType kBytes = core::FieldType::kBytes;

struct ModuleField {
  std::int32_t number;  // the module view's field number; ascending in a declaration
  const char* name;     // up to 10 characters: what filters and FieldName use
  core::FieldType type;
  std::uint16_t size;
  std::uint16_t decimals = 0;  // packed decimals only
};

// A key: its segments as field numbers.
using ModuleKey = std::span<const std::int32_t>;

struct ModuleViewDeclaration {
  const char* roto_id;  // "BK0001"
  const char* table;    // up to 8 characters
  std::span<const ModuleField> fields;
  std::span<const ModuleKey> keys;  // key 0 first; at least one
  // The QM string that names the view in messages (the first argument of
  // the template's messages); 0 leaves it unnamed.
  std::uint16_t name_string = 0;
  // A view of one record (module options): record initialisation puts this
  // text into key 0's field, so Init then Read finds the record. Null for
  // views of many records. A view with this set cannot also pass its own
  // record_init hook.
  const char* fixed_key = nullptr;
  // The partners a caller composes the view with, in the order its Compose
  // takes them (at most kMaxModulePartners): ComposeInfo names them and
  // Compose keeps their pairs. The module view reads nothing through them.
  std::span<const char* const> partners = {};
};
inline constexpr std::size_t kMaxModulePartners = 5;

class ModuleView {
 public:
  explicit ModuleView(const ModuleViewDeclaration& decl, const Hooks& hooks = Hooks{});
  ~ModuleView();
  ModuleView(const ModuleView&) = delete;
  ModuleView& operator=(const ModuleView&) = delete;

  const ViewLibrary& library() const { return *library_; }

 private:
  struct Tables;
  std::unique_ptr<Tables> tables_;
  Hooks hooks_;
  std::unique_ptr<ViewLibrary> library_;
};

// The put hook of a stand-in whose module writes some fields only in a
// view mode of its own (the pseudo field 999999997): a put of one of
// `guarded` while the instance's mode is none of `modes` answers 1060 with
// the host's error naming the field and changes nothing; every other put is
// the template's.
Status PutInModes(qm::framework::Instance& in, std::int32_t field, const void* buffer,
                  std::int32_t size, bool verify, std::span<const std::int32_t> guarded,
                  std::span<const std::int16_t> modes);

}  // namespace host::modules

// Defines the library's exports for the ModuleView object `view`.
#define QM_MODULE_VIEW_ENTRY_POINTS(view) QM_VIEW_LIBRARY_ENTRY_POINTS((view).library())
