// The thumbnail worker: one job at a time in the order asked, one job for
// all who ask for the same picture meanwhile, kept pictures without
// waiting, `busy` for those who waited too long or when it stops.
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>

#include "temp_dir.hpp"
#include "wait_until.hpp"
#include "zv_core/text/text.hpp"
#include "zv_core/thumbs/thumb_worker.hpp"

namespace {

using namespace zv_test;
using namespace std::chrono_literals;
using zv_core::thumbs::Picture;
using zv_core::thumbs::ThumbCache;
using zv_core::thumbs::ThumbKey;
using zv_core::thumbs::ThumbWorker;
using Kind = ThumbWorker::Outcome::Kind;

// A maker that records what it was asked for and holds each job until the
// test opens the gate.
class GatedMaker {
public:
    // The call is recorded before the wait, so a test can see that a job has begun while it is
    // still held here. The wait releases the mutex, which lets wait_asked(), asked() and open()
    // run meanwhile. The extension picks the result once the gate is open: ".txt" gives no
    // picture, ".boom" throws, and others give a text naming the file, so a test can tell whose
    // picture it got.
    Picture make(const fs::path& file, int long_side) {
        std::unique_lock lock(mutex_);
        asked_.push_back(zv_core::path_utf8(file.filename()) + "@" + std::to_string(long_side));
        // One condition variable serves both the gate and wait_asked(), so all waiters are woken
        // and each checks its own condition.
        changed_.notify_all();
        changed_.wait(lock, [&] { return open_; });
        if (file.extension() == ".txt") return std::nullopt;
        if (file.extension() == ".boom") throw std::bad_alloc();
        return "JPEG of " + zv_core::path_utf8(file.filename());
    }
    // Nothing closes the gate again: jobs that come after this call pass straight through make().
    void open() {
        std::lock_guard guard(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    // Waits until the maker was asked `count` times in all.
    bool wait_asked(std::size_t count) {
        // The count covers all calls since the maker was built, finished ones too. After ten
        // seconds without reaching it the result is false, so a stuck worker fails the test
        // instead of hanging it here.
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s, [&] { return asked_.size() >= count; });
    }
    std::vector<std::string> asked() const {
        std::lock_guard guard(mutex_);
        return asked_;
    }
    // The returned function holds a bare pointer to this maker, so the maker must outlive any
    // worker that may still call it.
    ThumbWorker::Maker fn() {
        return [this](const fs::path& file, int long_side) { return make(file, long_side); };
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    std::vector<std::string> asked_;
};

// The three numbers in the middle are the same for every file, so two keys differ only by path or
// long side. The files themselves are never created, since GatedMaker looks only at their names.
ThumbKey worker_key_of(const fs::path& file, int long_side = 256) {
    return {file, {10, 20, 30}, long_side};
}

// `dir` must stay ahead of `cache_folder`, which is built from it. The maker is a member while
// workers are locals of the test bodies, so each worker is gone before the maker it calls.
struct ThumbWorkerTest : ::testing::Test {
    TempDir dir;
    fs::path cache_folder = dir / "cache";
    GatedMaker maker;

    // Runs a blocking get() on its own thread; std::launch::async matters, as a deferred call
    // would not ask until someone read the future. The key is built before the thread starts, but
    // the worker is held by reference and must outlive the call.
    std::future<ThumbWorker::Outcome> ask(ThumbWorker& worker, const char* name, int long_side = 256,
                                          bool use_cache = true) {
        return std::async(std::launch::async, [&worker, key = worker_key_of(dir / name, long_side), use_cache] {
            return worker.get(key, use_cache);
        });
    }
};

TEST_F(ThumbWorkerTest, MakesInTheOrderAskedAndSharesJobsForTheSamePicture) {
    ThumbWorker worker(cache_folder, maker.fn());
    worker.start();
    auto first = ask(worker, "a.jpg");
    ASSERT_TRUE(maker.wait_asked(1));  // the worker is busy with a.jpg
    std::vector<std::future<ThumbWorker::Outcome>> later;
    const struct {
        const char* name;
        int long_side;
    } order[] = {{"b.jpg", 256}, {"c.jpg", 256}, {"b.jpg", 2048}, {"c.jpg", 256}, {"d.txt", 256}, {"a.jpg", 256}};
    // Each caller must be counted as waiting before the next one asks, or the threads could queue
    // in a different order than the table. The number expected is the callers in `later` plus the
    // first a.jpg: 2 after b.jpg, 7 after the last row. The second c.jpg counts too, though it
    // adds no job.
    for (const auto& o : order) {
        later.push_back(ask(worker, o.name, o.long_side, false));
        const std::size_t waiting = later.size() + 1;
        ASSERT_TRUE(wait_until([&] { return worker.waiters() == waiting; })) << o.name;
    }
    maker.open();
    EXPECT_EQ(first.get().picture, Picture("JPEG of a.jpg"));
    std::vector<Picture> pictures;
    for (auto& f : later) {
        const auto outcome = f.get();
        EXPECT_EQ(outcome.kind, Kind::made);
        pictures.push_back(outcome.picture);
    }
    // Seven calls led to six jobs, yet both c.jpg callers get a picture. d.txt has none and still
    // counts as `made`: the kind tells how the answer came about, not whether there is a picture.
    EXPECT_EQ(pictures, (std::vector<Picture>{"JPEG of b.jpg", "JPEG of c.jpg", "JPEG of b.jpg", "JPEG of c.jpg",
                                              std::nullopt, "JPEG of a.jpg"}));
    // The second c.jpg joined the waiting job; a.jpg without the cache is
    // another job than the one under way with it.
    EXPECT_EQ(maker.asked(),
              (std::vector<std::string>{"a.jpg@256", "b.jpg@256", "c.jpg@256", "b.jpg@2048", "d.txt@256", "a.jpg@256"}));
}

TEST_F(ThumbWorkerTest, KeptPicturesAndKeptFailuresAreNotMadeAgain) {
    ThumbWorker worker(cache_folder, maker.fn());
    worker.start();
    maker.open();
    // notes.txt makes the maker return no picture, and that answer is kept as well: the second
    // call is `kept` with an equally empty picture.
    for (const char* name : {"a.jpg", "notes.txt"}) {
        SCOPED_TRACE(name);
        const auto made = worker.get(worker_key_of(dir / name), true);
        const auto again = worker.get(worker_key_of(dir / name), true);
        EXPECT_EQ(made.kind, Kind::made);
        EXPECT_EQ(again.kind, Kind::kept);
        EXPECT_EQ(again.picture, made.picture);
    }
    EXPECT_EQ(maker.asked(), (std::vector<std::string>{"a.jpg@256", "notes.txt@256"}));
    // A separate ThumbCache on the same folder finds the picture, so it is in the folder and not
    // just in the worker's memory.
    EXPECT_EQ(ThumbCache(cache_folder).find(worker_key_of(dir / "a.jpg")), Picture("JPEG of a.jpg"));
}

TEST_F(ThumbWorkerTest, WithoutTheCacheNothingIsReadOrWritten) {
    // The maker never produces this text, so an answer read from the cache could not pass for a
    // newly made one.
    ThumbCache(cache_folder).keep(worker_key_of(dir / "a.jpg"), "kept long ago");
    const auto before = entries(cache_folder);
    ThumbWorker worker(cache_folder, maker.fn());
    worker.start();
    maker.open();
    EXPECT_EQ(worker.get(worker_key_of(dir / "a.jpg"), false).picture, Picture("JPEG of a.jpg"));
    EXPECT_EQ(worker.get(worker_key_of(dir / "b.jpg"), false).kind, Kind::made);
    // Neither the new a.jpg nor the b.jpg that was not there before has added a file.
    EXPECT_EQ(entries(cache_folder), before);
    EXPECT_EQ(ThumbCache(cache_folder).find(worker_key_of(dir / "a.jpg")), Picture("kept long ago"));
}

TEST_F(ThumbWorkerTest, AFailingMakerGivesNoPictureAndKeepsNothing) {
    ThumbWorker worker(cache_folder, maker.fn());
    worker.start();
    maker.open();
    // The second round shows the difference from notes.txt above: a returned "no picture" is kept,
    // a thrown exception is not, so the maker is asked again.
    for (int i = 0; i < 2; ++i) {
        const auto outcome = worker.get(worker_key_of(dir / "huge.boom"), true);
        EXPECT_EQ(outcome.kind, Kind::made);
        EXPECT_FALSE(outcome.picture);
    }
    EXPECT_EQ(maker.asked().size(), 2u) << "a failure of the maker is no fact about the file";
    EXPECT_EQ(worker.get(worker_key_of(dir / "a.jpg"), true).picture, Picture("JPEG of a.jpg")) << "the thread lives on";
}

TEST_F(ThumbWorkerTest, WaitingTooLongIsBusyAndAnAbandonedJobIsDropped) {
    ThumbWorker worker(cache_folder, maker.fn(), 1ms);
    worker.start();
    // Asked until the worker took it up: one not yet begun when its only
    // caller gave up is dropped.
    ASSERT_TRUE(wait_until([&] {
        // With the gate shut no job can finish, so every call runs into the 1 ms limit, whether or
        // not its job was begun.
        EXPECT_EQ(worker.get(worker_key_of(dir / "a.jpg"), true).kind, Kind::busy);
        return !maker.asked().empty();
    }));
    EXPECT_EQ(worker.get(worker_key_of(dir / "b.jpg"), true).kind, Kind::busy);  // queued behind it
    // Callers who gave up are no longer counted, even though a.jpg is still held in the maker.
    EXPECT_EQ(worker.waiters(), 0u);
    maker.open();
    // The job under way is finished for the cache; the one nobody waits
    // for any more is never made.
    ThumbCache cache(cache_folder);
    ASSERT_TRUE(wait_until([&] { return cache.find(worker_key_of(dir / "a.jpg")).has_value(); }));
    // Stopping first makes the list final: b.jpg can't turn up after the check.
    worker.stop();
    EXPECT_EQ(maker.asked(), (std::vector<std::string>{"a.jpg@256"}));
}

TEST_F(ThumbWorkerTest, StopAnswersTheWaitingAndFinishesTheJobUnderWay) {
    ThumbWorker worker(cache_folder, maker.fn());
    EXPECT_EQ(worker.get(worker_key_of(dir / "a.jpg"), true).kind, Kind::busy) << "not started";
    worker.start();
    auto under_way = ask(worker, "a.jpg");
    ASSERT_TRUE(maker.wait_asked(1));
    auto queued = ask(worker, "b.jpg");
    ASSERT_TRUE(wait_until([&] { return worker.waiters() == 2; }));
    // stop() needs a thread of its own, because it returns only after the job under way ends, and
    // that job waits for the gate this test opens further down.
    auto stopping = std::async(std::launch::async, [&] { worker.stop(); });
    EXPECT_EQ(queued.get().kind, Kind::busy) << "answered before the job under way ends";
    maker.open();
    stopping.get();
    EXPECT_EQ(under_way.get().picture, Picture("JPEG of a.jpg"));
    EXPECT_EQ(worker.get(worker_key_of(dir / "c.jpg"), false).kind, Kind::busy) << "stopped";
    worker.start();
    EXPECT_EQ(worker.get(worker_key_of(dir / "c.jpg"), false).picture, Picture("JPEG of c.jpg")) << "started again";
    // b.jpg never reached the maker, and c.jpg appears once: the call made while stopped left no
    // job behind for the restart.
    EXPECT_EQ(maker.asked(), (std::vector<std::string>{"a.jpg@256", "c.jpg@256"}));
}

TEST(ThumbWorkerCacheFolder, NeverInsideThePool) {
    TempDir dir;
    const fs::path pool = dir / "pool";
    fs::create_directories(pool);
    // The pool itself counts as inside. Only the pool folder exists on disk, so the answer can't
    // depend on the cache folder being there, and "sub/.." has to be resolved although "sub" is
    // missing.
    const struct {
        fs::path cache;
        bool inside;
    } cases[] = {
        {pool, true},
        {pool / "thumbs", true},
        {pool / "sub" / ".." / "thumbs", true},
        {dir / "pool-thumbs", false},  // a sibling whose name extends the pool's
        {dir / "cache", false},
        {fs::path(), false},  // keeps nothing anyway
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(zv_core::path_utf8(c.cache));
        // The worker is neither given a maker nor started; the check needs just its cache folder.
        EXPECT_EQ(ThumbWorker(c.cache).cache_inside(pool), c.inside);
    }
}

}  // namespace
