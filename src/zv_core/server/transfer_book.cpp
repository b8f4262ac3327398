/*
 * Lists running transfers: an Entry adds itself when built and removes itself when destroyed, so
 * the book must outlive it, and snapshot copies the list under the same mutex.
 */
#include "zv_core/server/transfer_book.hpp"

namespace zv_core {

TransferBook::Entry::Entry(TransferBook& book, TransferInfo info) : book_(book) {
    live_ = std::make_shared<Live>(std::move(info));
    std::lock_guard guard(book_.mutex_);
    id_ = book_.next_id_++;
    book_.live_.emplace(id_, live_);
}

TransferBook::Entry::~Entry() {
    std::lock_guard guard(book_.mutex_);
    book_.live_.erase(id_);
}

std::atomic<std::uint64_t>& TransferBook::Entry::done() {
    return live_->done;
}

std::vector<TransferInfo> TransferBook::snapshot() const {
    std::vector<TransferInfo> out;
    std::lock_guard guard(mutex_);
    out.reserve(live_.size());
    for (const auto& [id, live] : live_) {
        TransferInfo info = live->info;
        // The counter advances without the mutex, so the copy takes its value now, replacing the
        // starting one.
        info.done = live->done.load(std::memory_order_relaxed);
        out.push_back(std::move(info));
    }
    return out;
}

}  // namespace zv_core
