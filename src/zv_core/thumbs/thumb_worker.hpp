#pragma once
// A share's thumbnail maker: one thread that makes the pictures phones ask
// for, one at a time and in the order asked (the page asks as the phone
// scrolls, so the first asked is the first on screen), over the share's
// thumbnail cache. Decoding photos takes a core for a good while; one
// thread keeps the rest of the machine for the transfers.

#include <chrono>
#include <cstddef>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "zv_core/thumbs/thumb_cache.hpp"
#include "zv_core/thumbs/thumb_maker.hpp"

namespace zv_core::thumbs {

class ThumbWorker {
public:
    using Maker = std::function<Picture(const fs::path& file, int long_side)>;
    static constexpr std::chrono::milliseconds DEFAULT_PATIENCE{30000};

    // `cache_folder` as ThumbCache takes it; `make` makes one picture. A
    // request waits for its picture at most `patience`.
    explicit ThumbWorker(fs::path cache_folder, Maker make = make_jpeg,
                         std::chrono::milliseconds patience = DEFAULT_PATIENCE);
    ~ThumbWorker();
    ThumbWorker(const ThumbWorker&) = delete;
    ThumbWorker& operator=(const ThumbWorker&) = delete;

    // Starts and stops the thread with the share's server; called from one
    // thread only. Stopping drops the requests not begun (their callers
    // hear `busy`) and waits for the picture under way.
    void start();
    void stop();

    struct Outcome {
        enum class Kind {
            kept,  // found in the cache
            made,  // made for this request or one asked at the same time
            busy,  // not ready within the patience, or the worker stopped
        };
        Kind kind = Kind::busy;
        Picture picture;  // for kept and made; no value when the file is no picture
    };
    // The picture for `key`, from the cache or made in turn; requests for
    // the same picture while it waits or is made share the one job. With
    // `use_cache` false the cache is neither read nor written (its folder
    // lies inside the pool being shared).
    Outcome get(const ThumbKey& key, bool use_cache);

    // How many requests wait for their picture now.
    std::size_t waiters() const;

    // Whether the cache folder lies inside `pool`, where nothing may be
    // written.
    bool cache_inside(const fs::path& pool) const;

private:
    struct Job {
        ThumbKey key;
        bool use_cache = true;
        bool started = false;
        bool done = false;
        std::size_t waiting = 0;
        Outcome outcome;
    };
    void run();
    Outcome work(const Job& job);
    std::shared_ptr<Job> job_for(const ThumbKey& key, bool use_cache);

    ThumbCache cache_;
    const Maker make_;
    const std::chrono::milliseconds patience_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;      // a job arrived or the worker stops
    std::condition_variable finished_;  // a job ended
    bool running_ = false;
    std::deque<std::shared_ptr<Job>> queue_;  // not begun, oldest first
    std::shared_ptr<Job> current_;
    std::thread thread_;
};

}  // namespace zv_core::thumbs
