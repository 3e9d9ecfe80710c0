// Posting the template's messages and naming operations.
//
// Every view message goes to the session's error list with the application
// "QM", priority 3 unless a routine says otherwise, and up to three
// arguments. An argument is either an application string number, whose text
// takes its place, or a text. Template messages carry the view's own name
// string (LibraryConstants::name_string) as first argument. Posting never
// fails and never changes a caller's status; without a session nothing is
// posted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/definition.h"
#include "host/services/session.h"

namespace qm::framework {

// Template messages.
namespace msg {
inline constexpr std::int32_t kBadKey = 32700;
inline constexpr std::int32_t kBadIndex = 32701;
inline constexpr std::int32_t kBadField = 32702;
inline constexpr std::int32_t kNoMemory = 32703;
inline constexpr std::int32_t kNotAccessible = 32704;
inline constexpr std::int32_t kNotEditable = 32705;
inline constexpr std::int32_t kNotInList = 32706;
inline constexpr std::int32_t kMaskMismatch = 32707;
inline constexpr std::int32_t kNotPermitted = 32708;
inline constexpr std::int32_t kUnsupported = 32710;
inline constexpr std::int32_t kInvalidValue = 32716;
inline constexpr std::int32_t kBufferSize = 32718;
inline constexpr std::int32_t kComposeFailed = 32715;
// Strings naming operations.
inline constexpr std::int32_t kNameRead = 32734;  // Read and ReadLock alike
inline constexpr std::int32_t kNameFetch = 32739, kNameFetchLock = 32753;
// Strings naming operations outside the operation-name range.
inline constexpr std::int32_t kNameFilterFetch = 22669;
inline constexpr std::int32_t kNameDeleteAll = 22670;
inline constexpr std::int32_t kNameNotify = 22719;
}  // namespace msg

// An argument: an application string (number 1 to 65535) or a text. The
// poster turns it into a text of at most 1,023 characters without leading
// and trailing blanks. A default argument, or string number 0, is none.
struct MessageArg {
  std::int32_t string_id = -1;  // -1: `text`
  std::string text;

  static MessageArg String(std::int32_t id) { return {id, {}}; }
  static MessageArg Text(std::string_view t) { return {-1, std::string(t)}; }
  static MessageArg Number(long long n) { return {-1, std::to_string(n)}; }
};

// Posts a template message: first argument the view's name string.
void PostTemplateMessage(host::services::Session* session, const LibraryConstants& constants,
                         std::int32_t number, const MessageArg& arg2 = {},
                         const MessageArg& arg3 = {});
// Posts a view message with the arguments as given.
void PostMessage(host::services::Session* session, std::int32_t number, const MessageArg& arg1 = {},
                 const MessageArg& arg2 = {}, const MessageArg& arg3 = {},
                 std::int16_t priority = host::services::kPriorityError);
// Posts a host error's details (the table store's last error) as a plain text.
void PostHostError(host::services::Session* session, std::string_view details);

// Loads an application string into `size` bytes, terminated and zero-filled;
// a string the catalogue lacks (or no session) leaves it empty; nothing is
// written for size 0 or a null buffer.
void LoadAppString(host::services::Session* session, std::int32_t id, char* out, int size);

// The application string of an operation's name (32720 + code for 0 to 35,
// 32756 to 32774 for the negative codes), or 0 for a code without one.
std::int32_t OperationNameString(std::int32_t operation);

}  // namespace qm::framework
