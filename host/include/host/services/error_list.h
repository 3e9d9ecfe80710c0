// The error list of a session: the messages views post for the screen or the
// script to show after an operation.
//
// Messages are posted by application and number with a priority and up to
// three argument texts, and formatted at once from the session's catalogue
// in the session's language (message_catalogue.h; an unknown number still
// posts its number and arguments). Posting never fails and never changes a
// caller's status. The list keeps every message until Clear.
//
// Belongs to one session; not for use from two threads at once.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/services/message_catalogue.h"

namespace host::services {

// Priorities of the host's error list. Other values (the activation utility
// uses 0, 55 and 99) are kept as they are given.
inline constexpr std::int16_t kPriorityMessage = 1;
inline constexpr std::int16_t kPriorityWarning = 2;
inline constexpr std::int16_t kPriorityError = 3;

struct PostedMessage {
  std::string application;  // empty for a plain text
  std::int32_t number = 0;  // 0 for a plain text
  std::int16_t priority = kPriorityError;
  std::string text;         // formatted
  std::array<std::string, 3> args;  // the argument texts as given (empty for a plain text)
};

class ErrorList {
 public:
  // `catalogue` may be null: every message then posts as its number and
  // arguments.
  ErrorList(std::shared_ptr<const MessageCatalogue> catalogue, std::string language);

  void Post(std::string_view application, std::int32_t number, std::int16_t priority,
            const MessageArgs& args = {});
  void PostText(std::int16_t priority, std::string_view text);
  // A message formatted before (kept by a caller across a clearing).
  void Append(PostedMessage message) { messages_.push_back(std::move(message)); }
  // The text Post would store, without posting it.
  std::string Format(std::string_view application, std::int32_t number,
                     const MessageArgs& args = {}) const;

  // Delivery at once: a long run that reports as it goes (the integrity
  // checks) has its messages handed on while it works. Deliver hands the
  // listener every message posted since the last delivery, in order; without
  // a listener it does nothing. The messages stay in the list.
  using Listener = std::function<void(const PostedMessage&)>;
  void set_listener(Listener listener) { listener_ = std::move(listener); }
  void Deliver();

  const std::vector<PostedMessage>& messages() const { return messages_; }
  bool empty() const { return messages_.empty(); }
  // The number of messages of that priority.
  int Count(std::int16_t priority) const;
  void Clear() {
    messages_.clear();
    delivered_ = 0;
  }
  // Drops the messages after the first `count` (what a caller posted since
  // it noted the list's length).
  void DropSince(std::size_t count) {
    if (count < messages_.size()) messages_.resize(count);
    delivered_ = std::min(delivered_, messages_.size());
  }

 private:
  std::shared_ptr<const MessageCatalogue> catalogue_;
  std::string language_;
  std::vector<PostedMessage> messages_;
  Listener listener_;
  std::size_t delivered_ = 0;
};

}  // namespace host::services
