// The old-layout batch views (QM0900 to QM0903 in the 5.5 layouts,
// QM0910 to QM0913 in the 5.6 ones): plain data views on one table each,
// which let a company whose data still has these layouts be read through
// the view protocol. Their layouts, keys and the defaults of a new record
// are data (OldBatchView); one routine (OldBatchInit) gives a new record its
// defaults: with a composed view (slot 0, the parent of QM0911 to QM0913)
// some of them come from that view's fields.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "framework/definition.h"
#include "framework/forms/single_block.h"
#include "framework/hooks.h"
#include "framework/instance.h"

namespace qm::activation::old_batch {

using framework::FieldRecord;
using host::core::FieldType;

// One default of a new record: a text, a number, today, or the value of
// the composed view's field `parent_field`.
struct Default {
  enum Kind : std::uint8_t { kText, kNumber, kToday, kFromParent };
  const char* field;
  Kind kind;
  const char* text = nullptr;
  std::int32_t number = 0;
};
constexpr Default Text(const char* field, const char* text) {
  return {field, Default::kText, text};
}
constexpr Default Number(const char* field, std::int32_t n) {
  return {field, Default::kNumber, nullptr, n};
}
constexpr Default Today(const char* field) { return {field, Default::kToday}; }
constexpr Default FromParent(const char* field, std::int32_t parent_field) {
  return {field, Default::kFromParent, nullptr, parent_field};
}

// What Init gives: a trace line first (null: none), the defaults with a
// composed view or without one, then those of both cases.
struct InitDefaults {
  const char* trace = nullptr;
  std::span<const Default> composed, alone, always;
};

// The number of the stored field `name` (the audit stamp unnumbered), 0
// when there is none.
constexpr bool IsAudit(const char* name) {
  return name[0] == 'A' && name[1] == 'U' && name[2] == 'D' && name[3] == 'T';
}
constexpr bool Same(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) ++a, ++b;
  return *a == *b;
}
template <std::size_t N>
constexpr std::int32_t No(const FieldRecord (&stored)[N], const char* name) {
  std::int32_t n = 0;
  for (const FieldRecord& f : stored) {
    if (IsAudit(f.name)) continue;
    ++n;
    if (Same(f.name, name)) return n;
  }
  return 0;
}

// Field entries: field n is the n-th stored field that is not of the audit
// stamp.
template <std::size_t N>
constexpr std::array<framework::FieldEntry, N - 3> Fields(const FieldRecord (&stored)[N]) {
  std::array<framework::FieldEntry, N - 3> f{};
  f[0] = {0, -1, 0, nullptr, nullptr, 0, 0};
  std::size_t n = 1;
  for (std::size_t i = 0; i < N; ++i)
    if (!IsAudit(stored[i].name)) f[n++] = {0, 0, static_cast<std::int32_t>(i), nullptr, nullptr, 0, 0};
  return f;
}
template <std::size_t N>
constexpr std::array<std::int32_t, N> Exposed() {
  std::array<std::int32_t, N> e{};
  for (std::size_t i = 0; i < N; ++i) e[i] = static_cast<std::int32_t>(i + 1);
  return e;
}

// The audit stamp at its offset, and the amounts (packed, 10 bytes, 3
// decimals), as the records hold them.
#define QM_OLD_BATCH_AUDIT(at)                                                          \
  {"AUDTDATE", (at), 5, FieldType::kDate, 0}, {"AUDTTIME", (at) + 5, 5, FieldType::kTime, 0}, \
      {"AUDTUSER", (at) + 10, 8, FieldType::kText, 0},                                  \
      {"AUDTORG", (at) + 18, 6, FieldType::kText, 0}
constexpr FieldRecord T(const char* name, std::uint16_t offset, std::uint16_t size) {
  return {name, offset, size, FieldType::kText, 0};
}
constexpr FieldRecord I2(const char* name, std::uint16_t offset) {
  return {name, offset, 2, FieldType::kInt16, 0};
}
constexpr FieldRecord I4(const char* name, std::uint16_t offset) {
  return {name, offset, 4, FieldType::kInt32, 0};
}
constexpr FieldRecord B(const char* name, std::uint16_t offset) {
  return {name, offset, 2, FieldType::kBool, 0};
}
constexpr FieldRecord A(const char* name, std::uint16_t offset) {
  return {name, offset, 10, FieldType::kDecimal, 3};
}
constexpr FieldRecord D(const char* name, std::uint16_t offset) {
  return {name, offset, 5, FieldType::kDate, 0};
}
constexpr FieldRecord Line(const char* name, std::uint16_t offset) {
  return {name, offset, 3, FieldType::kDecimal, 0};
}

// The record-initialisation hook of a view with these defaults.
framework::Status OldBatchInit(framework::Instance& in, const InitDefaults& defaults);

// The hooks of a view whose Init gives `kDefaults`: the short Put, and the
// defaults of a new record.
template <const InitDefaults& kDefaults>
framework::Hooks OldBatchHooks() {
  return framework::SingleBlockHooks(
      [](framework::Instance& in) { return OldBatchInit(in, kDefaults); });
}

}  // namespace qm::activation::old_batch
