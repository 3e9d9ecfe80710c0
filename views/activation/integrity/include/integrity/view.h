// What the two integrity views' definitions share: a process view whose
// record is the one field DUMMY that carries nothing, with the hooks of a
// process view and the check's run as Process.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "framework/definition.h"
#include "framework/hooks.h"
#include "framework/instance.h"

namespace qm::activation::integrity {

inline constexpr std::int32_t kDummyField = 1;
inline constexpr std::uint16_t kRecordLength = 2;
inline constexpr framework::FieldRecord kStored[] = {
    {"DUMMY", 0, 2, host::core::FieldType::kInt16, 0}};
inline constexpr std::int32_t kExposed[] = {kDummyField};

// The field table: field 1 described by string descriptions + 1.
constexpr std::array<framework::FieldEntry, 2> Fields(std::uint16_t descriptions) {
  return {framework::FieldEntry{0, -1, 0, nullptr, nullptr, 0, 0},
          framework::FieldEntry{static_cast<std::uint16_t>(descriptions + kDummyField), 0, 0,
                                nullptr, nullptr, 0, 0}};
}

constexpr framework::SubviewEntry Plain(const char* roto_id) { return {roto_id, 0, 0, 0, 0}; }

// The definition of a check view: table `table`, its record, the field
// table `fields` (Fields) and the subview list.
constexpr framework::ViewDefinition Definition(
    const char* table, std::span<const framework::FieldEntry> fields,
    std::span<const framework::SubviewEntry> subviews) {
  return {{table, kRecordLength, kStored}, {nullptr, 0, {}}, fields, kExposed, {}, subviews, {},
          {}};
}

// Its constants: the source name and the descriptions' base string.
constexpr framework::LibraryConstants Constants(const char* roto_id, const char* name,
                                                std::uint16_t descriptions) {
  return {roto_id, name, "67A", host::core::Date{20240101}, descriptions, descriptions, 31, 31,
          0, {framework::kSlotNone, framework::kSlotNone, framework::kSlotNone,
              framework::kSlotNone, framework::kSlotNone}};
}

// The hooks: the session block's loaders at open, the subviews closed with
// the view, the process view's get and short put, `run` as Process.
framework::Hooks Hooks(framework::Status (*run)(framework::Instance&));

}  // namespace qm::activation::integrity
