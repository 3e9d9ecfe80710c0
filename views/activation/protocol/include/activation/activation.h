// The data activation protocol that the activation views share (QMINIT,
// QMYPINIT, ZQINIT): six exported entry points the activation utility calls
// in a fixed order, the activation block it passes to each, the activation
// modes, the application's own register entry, progress and log lines.
//
// A library describes itself once (ActivationLibrary: its application, its
// progress maximum and step ceiling, the versions it refuses, its steps) and
// puts QM_ACTIVATION_EXPORTS(library) in one source; the protocol code
// exists once.
//
// Calling order: activateSetup (opens the library's own view and puts it
// into the block), activateCheckCompatibility, activateValidateParams,
// activateCheckPrerequisites, activateInvoke, activateCleanup. Invoke also
// works without the prerequisite check: the mode is then found by the data
// level check (a company without the application's entry fails).
//
// All or nothing: activateInvoke runs in one host transaction on the
// view's connection (the table views it drives nest in it as savepoints),
// and decides its mode from the register as it reads it inside that
// transaction, so that of two processes activating one company at once the
// second waits for the first and then finds the work done. A failing step
// rolls the whole transaction back: the tables this run created go, the
// register entries this run wrote go, tables and entries that were there
// before stay as they were (rows included), and the record's fields are
// put back as they were before the invoke. Every step's status counts.
//
// Module-level state (the mode, the version flags, the progress value) is
// kept per session and library (Session::ModuleState): two sessions
// activating at once never share it. activateSetup starts it afresh.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/instance.h"
#include "framework/view_library.h"
#include "host/runtime/request.h"

namespace qm::activation {

using host::Status;

// ---- The activation block ----

// Called with the context, a progress value (kLogLineValue for a log line)
// and a text (null for a plain progress value).
using ProgressCallback = void (*)(void* context, std::int32_t value, const char* text);
inline constexpr std::int32_t kLogLineValue = -2;

// What the activation utility owns and passes to every entry point.
struct ActivationBlock {
  ProgressCallback progress = nullptr;  // may be null: no progress reported
  void* context = nullptr;
  std::int32_t set_up = 0;              // 1 once activateSetup has run
  std::int32_t progress_maximum = 0;    // set by activateSetup
  QmViewHandle view{};                  // the activation view, set by activateSetup
  std::uint8_t cleared[16]{};           // cleared by activateSetup
};

// The entry points' types, for the utility that loads a library and finds
// them by name.
using CheckCompatibilityEntry = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t,
                                                 std::int32_t, std::int32_t, std::int32_t);
using ValidateParamsEntry = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t);
using SetupEntry = std::int32_t (*)(std::int32_t link, ActivationBlock* block, std::int32_t,
                                    std::int32_t);
using CheckPrerequisitesEntry = std::int32_t (*)(std::int32_t link, ActivationBlock* block);
using InvokeEntry = std::int32_t (*)(std::int32_t, ActivationBlock* block, std::int32_t,
                                     std::int32_t);
using CleanupEntry = std::int32_t (*)(std::int32_t, ActivationBlock* block);

// Results of activateCheckPrerequisites.
inline constexpr std::int32_t kProceed = 0;
inline constexpr std::int32_t kCannotActivate = 1;
inline constexpr std::int32_t kPrerequisiteNotMet = 2;

// ---- Modes and state ----

enum class Mode : std::int16_t {
  kUndetermined = 0,
  kFirst = 1,    // first activation: create the tables, write the entry
  kUpgrade = 2,  // older data (or "67A" not active): upgrade steps, entry
  kCurrent = 3,  // "67A" and active: nothing but the library's refresh
};

inline constexpr const char* kDataVersion = "67A";

// The trace line invoke writes once it has decided its mode, followed by
// the mode's number ("Activation mode 1").
inline constexpr const char* kModeTrace = "Activation mode ";

struct ActivationState {
  Mode mode = Mode::kUndetermined;
  std::uint32_t version_flags = 0;  // the library's bits
  int progress = 0;
  bool meter_open = false;
};

// ---- A library's description ----

struct Activation;
using Step = Status (*)(Activation& a);

struct ActivationLibrary {
  const framework::ViewLibrary& view;  // the library's own view
  const char* roto_id;                 // "ZQ0100"
  const char* app;                     // register application: "QM", "YP", "ZQ"
  const char* owner;                   // its module state's owner: the library name
  std::int32_t progress_maximum;       // written into the block by activateSetup
  // A progress step from this value or above shows ceiling + 1.
  int step_ceiling;
  // QMINIT's trace lines.
  bool traces = false;
  // The application whose messages give progress titles and log lines;
  // null: "QM".
  const char* log_app = nullptr;
  // Stored versions up to this one are refused with 37286; null: none.
  const char* refused_up_to = nullptr;
  // Stored versions up to this one are activated as a first activation;
  // null: none.
  const char* first_up_to = nullptr;
  // The flags of an entry at "67A" that is not active, and the flag of an
  // older stored version (null: none).
  std::uint32_t same_version_flags = 0;
  std::uint32_t (*version_flag)(std::string_view version) = nullptr;
  // Run once the flags of an older version are set: 0 met, else not met
  // (its message posted). Null: none.
  Step extra_prerequisite = nullptr;
  // The steps; null: nothing to do. `create` runs in a first activation
  // with OPERAND 3, `upgrade` in mode 2 with OPERAND 3; `after_own_entry`
  // inside the register step once the own entry is written (the record is
  // set only when it succeeds); `after_first` and `after_upgrade` after the
  // register step; `refresh` is the whole work of a re-activation and of
  // mode 3.
  Step create = nullptr;
  Step upgrade = nullptr;
  Step after_own_entry = nullptr;
  Step after_first = nullptr;
  Step after_upgrade = nullptr;
  Step refresh = nullptr;
};

// One run of an entry point: the library, its view's instance, the
// session's state and the block.
struct Activation {
  const ActivationLibrary& library;
  framework::Instance& in;
  ActivationState& state;
  ActivationBlock* block;
};

// ---- The entry points' work (QM_ACTIVATION_EXPORTS calls these) ----

std::int32_t Setup(const ActivationLibrary& library, std::int32_t link, ActivationBlock* block);
std::int32_t CheckPrerequisites(const ActivationLibrary& library, std::int32_t link,
                                ActivationBlock* block);
std::int32_t Invoke(const ActivationLibrary& library, ActivationBlock* block);
std::int32_t Cleanup(const ActivationLibrary& library, ActivationBlock* block);

// The open hook of an activation view: the registered-applications scan,
// ACTIVE 0 and PGMID the application.
Status OpenHook(framework::Instance& in, std::string_view app);

// The hooks of an activation view: `open` (which calls OpenHook with the
// view's application), the process view's Get and the short Put.
framework::Hooks ActivationViewHooks(Status (*open)(framework::Instance& in));

// ---- Steps the libraries share ----

// Writes the own register entry (application, "00", program = application,
// "67A", active), replacing one with that key; then the library's
// after_own_entry; then ACTIVE 1, VERSION "67A", LEVEL 1 in the record.
Status WriteOwnEntry(Activation& a);

// True when version `a` comes before version `b` ("56A" < "67A").
bool VersionBefore(std::string_view a, std::string_view b);

}  // namespace qm::activation

// The six exports of an activation library, in one of its sources; its
// qm_view_library lists them under EXPORTS (QM_ACTIVATION_EXPORT_NAMES in
// views/activation/protocol/CMakeLists.txt).
#define QM_ACTIVATION_EXPORTS(library)                                                      \
  extern "C" {                                                                              \
  QM_EXPORT std::int32_t activateCheckCompatibility(std::int32_t, std::int32_t,             \
                                                    std::int32_t, std::int32_t,             \
                                                    std::int32_t, std::int32_t) {           \
    return 0;                                                                               \
  }                                                                                         \
  QM_EXPORT std::int32_t activateValidateParams(std::int32_t, std::int32_t, std::int32_t) { \
    return 0;                                                                               \
  }                                                                                         \
  QM_EXPORT std::int32_t activateSetup(std::int32_t link,                                   \
                                       ::qm::activation::ActivationBlock* block,            \
                                       std::int32_t, std::int32_t) {                        \
    return ::qm::activation::Setup(library, link, block);                                   \
  }                                                                                         \
  QM_EXPORT std::int32_t activateCheckPrerequisites(std::int32_t link,                      \
                                                    ::qm::activation::ActivationBlock* b) { \
    return ::qm::activation::CheckPrerequisites(library, link, b);                          \
  }                                                                                         \
  QM_EXPORT std::int32_t activateInvoke(std::int32_t, ::qm::activation::ActivationBlock* b, \
                                        std::int32_t, std::int32_t) {                       \
    return ::qm::activation::Invoke(library, b);                                            \
  }                                                                                         \
  QM_EXPORT std::int32_t activateCleanup(std::int32_t, ::qm::activation::ActivationBlock* b) { \
    return ::qm::activation::Cleanup(library, b);                                           \
  }                                                                                         \
  }
