/*
 * Posts numbered messages for a view instance and formats message text into a caller's buffer. The
 * three posting routines differ in priority alone: they meet in Post, which looks up the
 * instance's session and hands over to PostMessage. Their answer is 0 even when there is no
 * session and nothing was posted, so a caller that means to fail must return its own status.
 */
#include "framework/message_posting.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "framework/routines.h"

namespace qm::framework {
namespace {

Status Post(const Instance& in, std::int16_t priority, std::int32_t number, const MessageArg& arg1,
            const MessageArg& arg2, const MessageArg& arg3) {
  PostMessage(SessionOf(in), number, arg1, arg2, arg3, priority);
  return 0;
}

}  // namespace

Status ErrPost(const Instance& in, std::int32_t number, const MessageArg& arg1,
               const MessageArg& arg2, const MessageArg& arg3) {
  return Post(in, host::services::kPriorityError, number, arg1, arg2, arg3);
}

Status WarningPost(const Instance& in, std::int32_t number, const MessageArg& arg1,
                   const MessageArg& arg2, const MessageArg& arg3) {
  return Post(in, host::services::kPriorityWarning, number, arg1, arg2, arg3);
}

Status MessagePost(const Instance& in, std::int32_t number, const MessageArg& arg1,
                   const MessageArg& arg2, const MessageArg& arg3) {
  return Post(in, host::services::kPriorityMessage, number, arg1, arg2, arg3);
}

// The result is blank-padded to `length` and gets no terminating zero. Without a session the
// destination becomes blanks.
Status MessageFormat(const Instance& in, std::int32_t number, std::string_view text1,
                     std::string_view text2, std::string_view text3, char* destination,
                     int length) {
  if (destination == nullptr || length <= 0) return 0;
  std::string work(kMessageFormatSize, ' ');
  if (const host::services::Session* session = SessionOf(in)) {
    const std::string text = session->errors().Format("QM", number, {text1, text2, text3});
    // Overwrites as many blanks as the text has characters, so `work` keeps its size and the copy
    // below stays inside it.
    work.replace(0, std::min(text.size(), work.size()), text, 0, kMessageFormatSize);
  }
  std::memset(destination, ' ', length);
  std::memcpy(destination, work.data(), std::min(length, kMessageFormatSize));
  return 0;
}

}  // namespace qm::framework
