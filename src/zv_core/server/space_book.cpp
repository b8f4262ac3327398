#include "zv_core/server/space_book.hpp"

#include <map>
#include <mutex>

namespace zv_core::detail {

namespace {

struct Totals {
    std::mutex mutex;
    std::map<std::string, std::uint64_t> bytes;
};

// Never destroyed: a kept upload lets go of its promise when the share's
// last connection thread ends, which may be while the process exits.
Totals& totals() {
    static auto* book = new Totals;
    return *book;
}

void add(const std::optional<std::string>& volume, std::uint64_t more, std::uint64_t less) {
    if (!volume) return;
    Totals& book = totals();
    std::lock_guard guard(book.mutex);
    std::uint64_t& total = book.bytes[*volume];
    total = total + more - less;
    if (total == 0) book.bytes.erase(*volume);
}

}  // namespace

SpaceBook::Promise::Promise(std::optional<std::string> volume, std::uint64_t bytes)
    : volume_(std::move(volume)), bytes_(bytes) {
    add(volume_, bytes_, 0);
}

SpaceBook::Promise::~Promise() {
    add(volume_, 0, bytes_);
}

void SpaceBook::Promise::settle(std::uint64_t arrived) {
    set(arrived < bytes_ ? bytes_ - arrived : 0);
}

void SpaceBook::Promise::set(std::uint64_t bytes) {
    add(volume_, bytes, bytes_);
    bytes_ = bytes;
}

std::uint64_t SpaceBook::promised(const std::optional<std::string>& volume) {
    if (!volume) return 0;
    Totals& book = totals();
    std::lock_guard guard(book.mutex);
    const auto it = book.bytes.find(*volume);
    return it == book.bytes.end() ? 0 : it->second;
}

}  // namespace zv_core::detail
