// The key rules of the upgrade ladder: keys added, removed or given other
// segments through the table store's restructure, each under a condition
// read from the stored keys before the rule's first change. Keys the rules
// make allow duplicates (flags 3), but key 2 of the G/L details, which its
// view defines unique: the upgraded table must be the view's very layout
// for the view to open it.
#include <array>
#include <string>
#include <vector>

#include "QMINIT/ladder.h"
#include "activation/progress.h"
#include "framework/messages.h"
#include "framework/routines.h"
#include "host/db/database.h"
#include "host/db/dictionary.h"
#include "host/db/restructure.h"

namespace qm::activation::QMINIT {
namespace {

using host::db::KeyOperation;

inline constexpr std::uint16_t kDuplicates = 3;
inline constexpr int kMaxSegments = 6;

// When a group of changes runs.
struct Condition {
  enum class Kind : std::uint8_t { kAlways, kSegments, kKeysOtherThan } kind = Kind::kAlways;
  int key = 0;    // kSegments: the key whose segments are counted
  int count = 0;  // the count of segments (or keys, kKeysOtherThan)
};
constexpr Condition Always() { return {}; }
constexpr Condition Segments(int key, int count) {
  return {Condition::Kind::kSegments, key, count};
}
constexpr Condition KeysOtherThan(int count) { return {Condition::Kind::kKeysOtherThan, 0, count}; }

// One change. kAdd without segments adds the key again as the group found
// it before its first change.
struct KeyStep {
  KeyOperation operation;
  int key;
  std::array<const char*, kMaxSegments> segments{};
  std::uint16_t flags = kDuplicates;
};
struct KeyGroup {
  Condition when;
  std::span<const KeyStep> steps;
};
struct KeyRuleDef {
  const char* table;
  const char* text;  // the log line's
  std::span<const KeyGroup> groups;
};

constexpr KeyStep Add(int key, std::array<const char*, kMaxSegments> segments,
                      std::uint16_t flags = kDuplicates) {
  return {KeyOperation::kAdd, key, segments, flags};
}
constexpr KeyStep Change(int key, std::array<const char*, kMaxSegments> segments) {
  return {KeyOperation::kChange, key, segments};
}
constexpr KeyStep Remove(int key) { return {KeyOperation::kRemove, key, {}}; }

constexpr KeyStep kMatchedKey13[] = {Change(13, {"BANKCODE", "SWUSED", "ZQMTMUNIQ"})};
constexpr KeyStep kOriginKey14[] = {Remove(14), Add(14, {"BANKCODE", "ZQUNIQORIG"})};
constexpr KeyStep kT1First[] = {Add(14, {"BANKCODE", "ZQUNIQORIG"}),
                                Change(8, {"BANKCODE", "UNFMTREF", "UNIQUIFIER"})};
constexpr KeyStep kHistoryKeys[] = {Add(10, {"BANKCODE", "ZQUNIQORIG"}),
                                    Add(11, {"BANKCODE", "BANKAMOUNT"}),
                                    Add(12, {"BANKCODE", "ZQMTMUNIQ"})};
constexpr KeyStep kH2[] = {Remove(10), Add(10, {"BANKCODE", "ZQUNIQORIG"}),
                           Add(11, {"BANKCODE", "BANKAMOUNT"}), Add(12, {"BANKCODE", "ZQMTMUNIQ"})};
constexpr KeyStep kD1[] = {Add(6, {"BANKCODE", "RCPTNO"})};
constexpr KeyStep kR1[] = {Add(10, {"BANKCODE", "STMTNO", "DATE", "COUNTER"}),
                           Add(11, {"BANKCODE", "MTMUNIQ"})};
constexpr KeyStep kG1[] = {
    Add(2, {"BSEQUENCE", "BANK", "TRANSDATE", "ACCOUNT", "ESEQUENCE", "DSEQUENCE"}, 0)};
constexpr KeyStep kZ1[] = {Remove(2), {KeyOperation::kAdd, 2, {}}};

constexpr KeyGroup kT1Groups[] = {{Always(), kT1First}, {Segments(13, 2), kMatchedKey13}};
constexpr KeyGroup kT2Groups[] = {{Segments(13, 2), kMatchedKey13},
                                  {Segments(14, 3), kOriginKey14}};
constexpr KeyGroup kH1Groups[] = {{Always(), kHistoryKeys}};
constexpr KeyGroup kH2Groups[] = {{Segments(10, 3), kH2}};
constexpr KeyGroup kD1Groups[] = {{Always(), kD1}};
constexpr KeyGroup kR1Groups[] = {{Always(), kR1}};
constexpr KeyGroup kG1Groups[] = {{KeysOtherThan(3), kG1}};
constexpr KeyGroup kZ1Groups[] = {{Always(), kZ1}};

// By KeyRule.
constexpr KeyRuleDef kRules[] = {
    {"QMTRHD", "Transaction Header Table", kT1Groups},
    {"QMTRHD", "Transaction Header Table", kT2Groups},
    {"QMHSHD", "History Header Table", kH1Groups},
    {"QMHSHD", "History Header Table", kH2Groups},
    {"QMTRDT", "QM Transaction Table", kD1Groups},
    {"QMRIMP", "ZQ Transaction Table", kR1Groups},
    {"QMGLDT", "GL Detail Table", kG1Groups},
    {"QMZQDF", "ZQ Defaults Table", kZ1Groups},
};

// A stored key as the restructure names it: flags and segment names.
host::db::KeyChange StoredKey(const host::db::TableDef& def, int key) {
  host::db::KeyChange k{KeyOperation::kAdd, key, 0, {}};
  if (key < 0 || key >= static_cast<int>(def.keys.size())) return k;
  k.flags = def.keys[key].flags;
  for (int position : def.keys[key].segments) k.segments.push_back(def.fields[position].name);
  return k;
}

bool Holds(const Condition& c, const host::db::TableDef& def) {
  switch (c.kind) {
    case Condition::Kind::kAlways:
      return true;
    case Condition::Kind::kSegments:
      return c.key < static_cast<int>(def.keys.size()) &&
             static_cast<int>(def.keys[c.key].segments.size()) == c.count;
    case Condition::Kind::kKeysOtherThan:
      return static_cast<int>(def.keys.size()) != c.count;
  }
  return false;
}

}  // namespace

Status ApplyKeyRule(Activation& a, KeyRule which) {
  const KeyRuleDef& rule = kRules[static_cast<int>(which)];
  host::db::Database& db = *DatabaseOf(a.in);
  UpgradeMessage(a, kMsgConverting, rule.text);
  for (const KeyGroup& group : rule.groups) {
    host::db::TableDef def;
    if (const Status s = host::db::ReadLayout(db, rule.table, &def); s != 0) {
      framework::DbFail(a.in, s);
      return kFailed;
    }
    if (!Holds(group.when, def)) continue;
    for (const KeyStep& step : group.steps) {
      host::db::KeyChange change;
      if (step.operation == KeyOperation::kAdd && step.segments[0] == nullptr) {
        change = StoredKey(def, step.key);  // as the group found it
      } else {
        change = {step.operation, step.key, step.flags, {}};
        for (const char* segment : step.segments)
          if (segment != nullptr) change.segments.emplace_back(segment);
      }
      change.operation = step.operation;
      const Status s = host::db::Restructure(db, {rule.table, {}, {change}});
      if (!host::DbSucceeded(s)) {
        framework::PostHostError(framework::SessionOf(a.in), db.last_error());
        return kFailed;
      }
      ProgressStep(a);
    }
  }
  return 0;
}

}  // namespace qm::activation::QMINIT
