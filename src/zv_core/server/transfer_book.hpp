#pragma once
// The transfers under way on a share, so its owner can show which phone is
// moving which file and how far it got. Connection threads register and
// advance their entries; the owner reads a copy whenever it likes.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zv_core {

struct TransferInfo {
    std::string ip;
    std::string name;
    bool upload = false;
    std::uint64_t done = 0;   // bytes of the file now on the other side
    std::uint64_t total = 0;  // the file's size
    std::uint64_t first = 0;  // `done` when this request began (a resumed upload, a byte range)
    double started = 0;       // wall-clock seconds
};

class TransferBook {
    struct Live;

public:
    // One transfer, listed from construction to destruction.
    class Entry {
    public:
        Entry(TransferBook& book, TransferInfo info);
        ~Entry();
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;
        // Counts bytes that arrived or went out.
        std::atomic<std::uint64_t>& done();

    private:
        TransferBook& book_;
        std::uint64_t id_;
        std::shared_ptr<Live> live_;
    };

    // The transfers under way, oldest first.
    std::vector<TransferInfo> snapshot() const;

private:
    struct Live {
        explicit Live(TransferInfo listed) : info(std::move(listed)), done(info.done) {}
        TransferInfo info;  // fixed once listed, apart from `done`
        std::atomic<std::uint64_t> done;
    };
    mutable std::mutex mutex_;
    std::uint64_t next_id_ = 0;
    std::map<std::uint64_t, std::shared_ptr<Live>> live_;
};

}  // namespace zv_core
