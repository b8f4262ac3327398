// The thumbnail cache on disk: one entry per file and size, holding the
// version it was made from; a changed file misses and loses its entry; a
// file that is no picture is remembered as such; the folder stays bounded.
#include <gtest/gtest.h>

#include "temp_dir.hpp"
#include "zv_core/text/text.hpp"
#include "zv_core/thumbs/thumb_cache.hpp"

namespace {

using namespace zv_test;
using zv_core::thumbs::Picture;
using zv_core::thumbs::ThumbCache;
using zv_core::thumbs::ThumbKey;

ThumbKey key_of(const fs::path& file, int long_side = 256) {
    return {file, {1234, 1700000000123456789, 42}, long_side};
}

std::size_t count_entries(const fs::path& folder) {
    return fs::exists(folder) ? entries(folder).size() : 0;
}

struct ThumbCacheTest : ::testing::Test {
    TempDir dir;
    fs::path folder = dir / "cache";
    ThumbCache cache{folder};
    fs::path photo = dir / "pool" / u8("照片.jpg");
};

TEST_F(ThumbCacheTest, KeepsPicturesAndUndecodableFilesPerFileAndSize) {
    const std::vector<std::pair<ThumbKey, Picture>> kept{
        {key_of(photo), "JPEG-small"},
        {key_of(photo, 2048), "JPEG-large"},
        {key_of(dir / "pool" / "other.jpg"), "JPEG-other"},
        {key_of(dir / "pool" / "notes.txt"), std::nullopt},
    };
    for (const auto& [key, picture] : kept) {
        EXPECT_FALSE(cache.find(key)) << "nothing kept yet";
        cache.keep(key, picture);
    }
    for (const auto& [key, picture] : kept) {
        SCOPED_TRACE(zv_core::path_utf8(key.file) + " " + std::to_string(key.long_side));
        const auto found = cache.find(key);
        ASSERT_TRUE(found);
        EXPECT_EQ(*found, picture);
    }
    EXPECT_EQ(count_entries(folder), kept.size());
    // Another cache over the same folder (another share, the next run).
    ThumbCache again(folder);
    EXPECT_EQ(again.find(key_of(photo)), Picture("JPEG-small"));
}

TEST_F(ThumbCacheTest, AnotherVersionOfTheFileMissesAndDropsTheEntry) {
    const struct {
        const char* change;
        void (*apply)(ThumbKey&);
    } cases[] = {
        {"size", [](ThumbKey& k) { k.stamp.size += 1; }},
        {"modification time", [](ThumbKey& k) { k.stamp.mtime_ns += 1; }},
        {"file number (replaced)", [](ThumbKey& k) { k.stamp.id += 1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        cache.keep(key_of(photo), "JPEG-old");
        ThumbKey changed = key_of(photo);
        c.apply(changed);
        EXPECT_FALSE(cache.find(changed));
        EXPECT_EQ(count_entries(folder), 0u) << "the old version's entry is dropped";
        EXPECT_FALSE(cache.find(key_of(photo))) << "and not found again";
        cache.keep(changed, "JPEG-new");
        EXPECT_EQ(cache.find(changed), Picture("JPEG-new"));
        EXPECT_EQ(count_entries(folder), 1u) << "the new version replaced it";
        fs::remove_all(folder);
    }
}

TEST_F(ThumbCacheTest, ADamagedEntryIsAMissAndIsDropped) {
    cache.keep(key_of(photo), "JPEG");
    const auto names = entries(folder);
    ASSERT_EQ(names.size(), 1u);
    for (const std::string& damage : {std::string(), std::string("zvthumb1 garbage\nJPEG"), std::string(4096, 'x')}) {
        SCOPED_TRACE(damage.substr(0, 20));
        write_file(folder / u8(names[0]), damage);
        EXPECT_FALSE(cache.find(key_of(photo)));
        EXPECT_EQ(count_entries(folder), 0u);
    }
}

TEST_F(ThumbCacheTest, KeepsNothingWithoutAUsableFolder) {
    write_file(dir / "a-file", "not a folder");
    for (const fs::path& unusable : {fs::path(), dir / "a-file" / "cache"}) {
        SCOPED_TRACE(zv_core::path_utf8(unusable));
        ThumbCache nowhere(unusable);
        nowhere.keep(key_of(photo), "JPEG");
        EXPECT_FALSE(nowhere.find(key_of(photo)));
    }
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"a-file"}));
    EXPECT_EQ(read_file(dir / "a-file"), "not a folder");
}

TEST_F(ThumbCacheTest, LeastRecentlyUsedEntriesGoPastTheLimit) {
    ThumbCache small(folder, 10000);
    const std::string picture(3000, 'p');
    const auto key = [&](const char* name) { return key_of(dir / "pool" / name); };
    // Each entry kept an hour after the one before: times set on Windows
    // keep whole seconds only, and all of these are kept within one.
    const auto an_hour_passes = [&] {
        for (const auto& entry : fs::directory_iterator(folder))
            fs::last_write_time(entry.path(), fs::last_write_time(entry.path()) - std::chrono::hours(1));
    };
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
        small.keep(key(name), picture);
        an_hour_passes();
    }
    EXPECT_EQ(count_entries(folder), 3u) << "under the limit nothing goes";
    ASSERT_TRUE(small.find(key("a.jpg")));  // used: now the newest
    small.keep(key("d.jpg"), picture);
    // Past the limit, entries go oldest first until a quarter is free.
    EXPECT_TRUE(small.find(key("a.jpg")));
    EXPECT_TRUE(small.find(key("d.jpg")));
    EXPECT_FALSE(small.find(key("b.jpg")));
    EXPECT_FALSE(small.find(key("c.jpg")));
    EXPECT_EQ(count_entries(folder), 2u);
}

TEST_F(ThumbCacheTest, TrimmingLeavesOtherFilesAlone) {
    write_file(folder / "README.txt", std::string(20000, 'r'));
    ThumbCache small(folder, 10000);
    small.keep(key_of(photo), std::string(3000, 'p'));
    small.keep(key_of(dir / "pool" / "b.jpg"), std::string(3000, 'p'));
    EXPECT_TRUE(fs::exists(folder / "README.txt"));
    EXPECT_EQ(count_entries(folder), 3u) << "only the cache's own entries count";
}

}  // namespace
