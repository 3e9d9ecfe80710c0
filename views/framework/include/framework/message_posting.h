// The message routines views call from their own code: post an error,
// warning or note on the session's error list, or format a message into a
// record field instead of posting it.
//
// Messages are the application QM's, by number. Arguments follow the rule of
// MessageArg (messages.h): none, an application string number or a text,
// each passed as a text of at most 1,023 characters trimmed of blanks.
// Posting never fails and never changes the caller's status: the routines
// answer 0 and the caller returns its own status. Without a live session
// nothing is posted.
#pragma once

#include <cstdint>
#include <string_view>

#include "framework/instance.h"
#include "framework/messages.h"

namespace qm::framework {

// Priority 3.
Status ErrPost(const Instance& in, std::int32_t number, const MessageArg& arg1 = {},
               const MessageArg& arg2 = {}, const MessageArg& arg3 = {});
// Priority 2.
Status WarningPost(const Instance& in, std::int32_t number, const MessageArg& arg1 = {},
                   const MessageArg& arg2 = {}, const MessageArg& arg3 = {});
// Priority 1.
Status MessagePost(const Instance& in, std::int32_t number, const MessageArg& arg1 = {},
                   const MessageArg& arg2 = {}, const MessageArg& arg3 = {});

inline constexpr int kMessageFormatSize = 500;

// Formats the message with the three texts (as given: no string numbers, no
// trimming) into a 500-character field filled with blanks first and copies
// its first `length` characters to `destination` (not terminated; positions
// beyond 500 become blanks). Nothing is posted; answers 0.
Status MessageFormat(const Instance& in, std::int32_t number, std::string_view text1,
                     std::string_view text2, std::string_view text3, char* destination,
                     int length);

}  // namespace qm::framework
