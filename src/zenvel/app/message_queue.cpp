/*
 * Passes messages between threads in posting order: one mutex guards both ends, and take moves the
 * front message out before popping it.
 */
#include "zenvel/app/message_queue.hpp"

#include <utility>

namespace zenvel {

void MessageQueue::post(Message message) {
    std::lock_guard guard(mutex_);
    messages_.push_back(std::move(message));
}

std::optional<Message> MessageQueue::take() {
    std::lock_guard guard(mutex_);
    if (messages_.empty()) return std::nullopt;
    Message front = std::move(messages_.front());
    messages_.pop_front();
    return front;
}

}  // namespace zenvel
