/*
 * Collects messages in the order they are posted and passes them to a listener on request.
 * Catalogue messages are formatted at posting time, while ready-made text is stored with number 0
 * and no application. Delivery resumes after the last message handed over, so repeated calls do
 * not send one twice.
 */
#include "host/services/error_list.h"

#include <algorithm>
#include <utility>

#include "host/core/text.h"

namespace host::services {

ErrorList::ErrorList(std::shared_ptr<const MessageCatalogue> catalogue, std::string language)
    : catalogue_(std::move(catalogue)), language_(std::move(language)) {}

std::string ErrorList::Format(std::string_view application, std::int32_t number,
                              const MessageArgs& args) const {
  // Stands in when the list was made without a catalogue, so formatting takes the same path either
  // way.
  static const MessageCatalogue kEmpty;
  const MessageCatalogue& catalogue = catalogue_ ? *catalogue_ : kEmpty;
  return catalogue.Format(application, language_, number, args);
}

void ErrorList::Post(std::string_view application, std::int32_t number, std::int16_t priority,
                     const MessageArgs& args) {
  messages_.push_back({std::string(core::TrimTrailingBlanksAndNuls(application)), number, priority,
                       Format(application, number, args),
                       {std::string(args[0]), std::string(args[1]), std::string(args[2])}});
}

void ErrorList::PostText(std::int16_t priority, std::string_view text) {
  messages_.push_back({std::string(), 0, priority, std::string(text), {}});
}

void ErrorList::Deliver() {
  // Without a listener nothing is marked as delivered, and the messages wait for a later call.
  if (!listener_) return;
  while (delivered_ < messages_.size()) listener_(messages_[delivered_++]);
}

// Counts delivered messages as well as waiting ones.
int ErrorList::Count(std::int16_t priority) const {
  return static_cast<int>(std::count_if(messages_.begin(), messages_.end(),
                                        [&](const PostedMessage& m) {
                                          return m.priority == priority;
                                        }));
}

}  // namespace host::services
