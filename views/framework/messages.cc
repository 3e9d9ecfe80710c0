/*
 * Turns message arguments into text and posts messages to the session's error list, under the
 * application's catalogue name. An argument is either literal text or a string number, and ArgText
 * settles which before PostMessage posts. The posting routines do nothing without a session.
 * LoadAppString and OperationNameString serve callers that need a catalogue string, or the number
 * of one, without posting.
 */
#include "framework/messages.h"
#include "host/core/text.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace qm::framework {
namespace {

constexpr std::string_view kApplication = "QM";

constexpr std::size_t kArgSize = 1023;

// A text as far as its first zero byte, cut and trimmed of blanks.
std::string_view Trimmed(std::string_view text) {
  // find gives the largest size_t when there is no zero byte, so min then falls back on the length
  // or the limit. The cut comes before the trim, so leading blanks count towards the 1023.
  text = text.substr(0, std::min({text.find('\0'), text.size(), kArgSize}));
  return host::core::TrimBlanksBothEnds(text);
}

std::string ArgText(host::services::Session* session, const MessageArg& arg) {
  // A negative id marks literal text; 0 and numbers above 65535 give an empty argument.
  if (arg.string_id < 0) return std::string(Trimmed(arg.text));
  if (arg.string_id == 0 || arg.string_id > 65535) return {};
  std::string text;
  // A string the catalogue lacks still shows which one was meant.
  if (session->AppString(kApplication, arg.string_id, &text) != host::status::kOk)
    return std::to_string(arg.string_id);
  return std::string(Trimmed(text));
}

// The negative codes in the order of their name strings 32756 to 32774.
constexpr std::array<std::int32_t, 19> kNegativeCodes = {
    -10000, -10001, -10002, -10003, -10004, -10050, -10051, -10052, -10053, -10100,
    -10101, -10102, -10103, -10104, -10150, -10200, -10201, -10250, -10251};

}  // namespace

void PostMessage(host::services::Session* session, std::int32_t number, const MessageArg& arg1,
                 const MessageArg& arg2, const MessageArg& arg3, std::int16_t priority) {
  if (session == nullptr) return;
  const std::string a1 = ArgText(session, arg1), a2 = ArgText(session, arg2),
                    a3 = ArgText(session, arg3);
  session->errors().Post(kApplication, number, priority, {a1, a2, a3});
}

// The view's own name string takes argument 1, so callers supply the second and third.
void PostTemplateMessage(host::services::Session* session, const LibraryConstants& constants,
                         std::int32_t number, const MessageArg& arg2, const MessageArg& arg3) {
  PostMessage(session, number, MessageArg::String(constants.name_string), arg2, arg3);
}

void PostHostError(host::services::Session* session, std::string_view details) {
  if (session == nullptr || details.empty()) return;
  session->errors().PostText(host::services::kPriorityError, details);
}

void LoadAppString(host::services::Session* session, std::int32_t id, char* out, int size) {
  if (out == nullptr || size <= 0) return;
  // Zeroing first means a failed look-up leaves an empty string, and copying at most size - 1
  // bytes keeps the final zero.
  std::memset(out, 0, size);
  std::string text;
  if (session == nullptr || session->AppString(kApplication, id, &text) != host::status::kOk) return;
  std::memcpy(out, text.data(), std::min<std::size_t>(text.size(), size - 1));
}

// Operations 0 to 35 map to strings 32720 to 32755, and the negative codes go on from 32756 by
// position: -10050 has index 5 and gives 32761. An unknown operation gives 0, which ArgText turns
// into empty text.
std::int32_t OperationNameString(std::int32_t operation) {
  if (operation >= 0 && operation <= 35) return 32720 + operation;
  for (std::size_t i = 0; i < kNegativeCodes.size(); ++i)
    if (kNegativeCodes[i] == operation) return 32756 + static_cast<std::int32_t>(i);
  return 0;
}

}  // namespace qm::framework
