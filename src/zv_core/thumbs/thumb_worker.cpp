#include "zv_core/thumbs/thumb_worker.hpp"

#include <algorithm>
#include <exception>
#include <utility>

#include "zv_core/pool/platform.hpp"
#include "zv_core/pool/pool.hpp"

namespace zv_core::thumbs {

ThumbWorker::ThumbWorker(fs::path cache_folder, Maker make, std::chrono::milliseconds patience)
    : cache_(std::move(cache_folder)), make_(std::move(make)), patience_(patience) {}

ThumbWorker::~ThumbWorker() {
    stop();
}

void ThumbWorker::start() {
    std::lock_guard guard(mutex_);
    if (running_) return;
    running_ = true;
    thread_ = std::thread([this] { run(); });
}

void ThumbWorker::stop() {
    std::thread ending;
    {
        std::lock_guard guard(mutex_);
        if (!running_) return;
        running_ = false;
        for (const auto& job : queue_) job->done = true;  // their outcome stays `busy`
        queue_.clear();
        ending = std::move(thread_);
    }
    wake_.notify_all();
    finished_.notify_all();
    ending.join();
}

ThumbWorker::Outcome ThumbWorker::get(const ThumbKey& key, bool use_cache) {
    // A kept picture never waits behind the ones being made.
    if (use_cache)
        if (auto kept = cache_.find(key)) return {Outcome::Kind::kept, std::move(*kept)};
    std::unique_lock lock(mutex_);
    if (!running_) return {};
    const std::shared_ptr<Job> job = job_for(key, use_cache);
    ++job->waiting;
    const bool done = finished_.wait_for(lock, patience_, [&] { return job->done; });
    --job->waiting;
    // A phone that scrolled on no longer shows it; one already begun is
    // finished for the cache.
    if (!done && !job->started && job->waiting == 0) std::erase(queue_, job);
    return done ? job->outcome : Outcome{};
}

std::size_t ThumbWorker::waiters() const {
    std::lock_guard guard(mutex_);
    std::size_t count = current_ ? current_->waiting : 0;
    for (const auto& job : queue_) count += job->waiting;
    return count;
}

std::shared_ptr<ThumbWorker::Job> ThumbWorker::job_for(const ThumbKey& key, bool use_cache) {
    const auto same = [&](const std::shared_ptr<Job>& job) { return job->key == key && job->use_cache == use_cache; };
    if (current_ && same(current_)) return current_;
    if (const auto it = std::find_if(queue_.begin(), queue_.end(), same); it != queue_.end()) return *it;
    auto job = std::make_shared<Job>();
    job->key = key;
    job->use_cache = use_cache;
    queue_.push_back(job);
    wake_.notify_one();
    return job;
}

void ThumbWorker::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return !running_ || !queue_.empty(); });
        if (!running_) return;
        const std::shared_ptr<Job> job = queue_.front();
        queue_.pop_front();
        job->started = true;
        current_ = job;
        lock.unlock();
        Outcome outcome = work(*job);
        lock.lock();
        job->outcome = std::move(outcome);
        job->done = true;
        current_.reset();
        finished_.notify_all();
    }
}

ThumbWorker::Outcome ThumbWorker::work(const Job& job) {
    // Kept meanwhile by a request that missed the cache just before.
    if (job.use_cache)
        if (auto kept = cache_.find(job.key)) return {Outcome::Kind::kept, std::move(*kept)};
    Picture picture;
    try {
        picture = make_(job.key.file, job.key.long_side);
    } catch (const std::exception&) {
        // Out of memory, most likely: not a fact about the file to keep.
        return {Outcome::Kind::made, std::nullopt};
    }
    if (job.use_cache) cache_.keep(job.key, picture);
    return {Outcome::Kind::made, std::move(picture)};
}

bool ThumbWorker::cache_inside(const fs::path& pool) const {
    if (cache_.folder().empty()) return false;
    const auto root = platform::final_path(pool);
    const auto folder = platform::final_path(cache_.folder());
    // When either cannot be told, take no chance.
    return !root || !folder || inside(*root, *folder);
}

}  // namespace zv_core::thumbs
