// The share pool on Windows: the hidden and system attributes, names in the
// case the file system stores them, the recycle bin and the Downloads folder.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <string>
#include <vector>

#include "temp_dir.hpp"
#include "zv_core/pool/pool.hpp"
#include "zv_core/text/text.hpp"

namespace {

using namespace zv_test;

void add_attribute(const fs::path& path, DWORD attribute) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    ASSERT_TRUE(::SetFileAttributesW(path.c_str(), attributes | attribute));
}

TEST(PoolHidden, TheHiddenOrSystemAttributeHidesAnEntry) {
    TempDir tmp;
    const fs::path pool = tmp / "pool";
    write_file(pool / "shown.txt", "x");
    write_file(pool / "hidden.txt", "hidden");
    write_file(pool / "system.txt", "system");
    fs::create_directories(pool / "hidden folder");
    fs::create_directories(pool / "shown folder");
    add_attribute(pool / "hidden.txt", FILE_ATTRIBUTE_HIDDEN);
    add_attribute(pool / "system.txt", FILE_ATTRIBUTE_SYSTEM);
    add_attribute(pool / "hidden folder", FILE_ATTRIBUTE_HIDDEN);

    const struct {
        const char* name;
        bool hidden;
    } cases[] = {
        {"hidden.txt", true}, {"system.txt", true},   {"hidden folder", true},
        {"shown.txt", false}, {"shown folder", false}, {"missing.txt", false},  // no attributes to read
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(zv_core::hidden(pool / c.name, c.name), c.hidden);
    }
    const zv_core::Listing listing = zv_core::list_dir(pool, "");
    ASSERT_EQ(listing.files.size(), 1u);
    EXPECT_EQ(listing.files[0].name, "shown.txt");
    ASSERT_EQ(listing.dirs.size(), 1u);
    EXPECT_EQ(listing.dirs[0].name, "shown folder");
    EXPECT_EQ(zv_core::pool_summary(pool), (std::pair<std::uint64_t, std::uint64_t>{1, 1}));
}

TEST(PathText, WhatTheOtherSideCannotSayBecomesAReplacementCharacter) {
    // NTFS stores any 16-bit units, an unpaired surrogate included.
    EXPECT_EQ(zv_core::path_utf8(fs::path(L"a\xD800" L"b.txt")), "a\uFFFDb.txt");
    EXPECT_EQ(zv_core::utf8_path("a\xff" "b.txt").native(), L"a\uFFFDb.txt");
    EXPECT_EQ(zv_core::path_utf8(zv_core::utf8_path("照片 1😀.jpg")), "照片 1😀.jpg");
    // A listing shows only names that UTF-8 brings back unchanged.
    EXPECT_EQ(zv_core::exact_utf8(L"a\xD800" L"b.txt"), std::nullopt);
    EXPECT_EQ(zv_core::exact_utf8(L"\xDE00"), std::nullopt);
    EXPECT_EQ(zv_core::exact_utf8(L"照片 1😀.jpg"), "照片 1😀.jpg");
}

TEST(PoolResolve, NamesComeBackInTheCaseTheyAreStored) {
    TempDir tmp;
    write_file(tmp / "Pool" / "Sub" / "Deeper" / "f.txt", "x");
    const auto pool = zv_core::resolve(tmp / "POOL", "");
    ASSERT_TRUE(pool);
    EXPECT_EQ(pool->filename(), "Pool");
    EXPECT_EQ(zv_core::resolve(tmp / "pool", "sub\\DEEPER\\F.TXT"), *pool / "Sub" / "Deeper" / "f.txt");
    // What does not exist yet keeps the case it was given.
    EXPECT_EQ(zv_core::resolve(tmp / "pool", "SUB/New.txt"), *pool / "Sub" / "New.txt");
    EXPECT_EQ(zv_core::list_dir(tmp / "pool", "SUB/deeper").path, "Sub/Deeper");
}

// Items in the recycle bin of all drives.
std::int64_t recycle_bin_items() {
    SHQUERYRBINFO info{};
    info.cbSize = sizeof info;
    if (FAILED(::SHQueryRecycleBinW(nullptr, &info))) return -1;
    return info.i64NumItems;
}

// The real recycle bin: under wine it lies in the test prefix; on a PC it is
// the user's own, and receives one small file per run.
TEST(PoolRecycleBin, TheFileGoesIntoTheRecycleBin) {
    TempDir tmp;
    const fs::path file = tmp / "pool" / u8("照片 1.jpg");
    write_file(file, "photo bytes");
    write_file(tmp / "pool" / "other.txt", "stays");
    const std::int64_t before = recycle_bin_items();
    ASSERT_GE(before, 0);

    EXPECT_TRUE(zv_core::to_recycle_bin(file));
    EXPECT_EQ(entries(tmp / "pool"), (std::vector<std::string>{"other.txt"}));
    EXPECT_EQ(recycle_bin_items(), before + 1);
}

TEST(PoolRecycleBin, MissingFileIsFalse) {
    TempDir tmp;
    fs::create_directories(tmp / "pool");
    EXPECT_FALSE(zv_core::to_recycle_bin(tmp / "pool" / "missing.txt"));
}

TEST(PoolDefault, ZenvelInTheDownloadsFolder) {
    const fs::path downloads = zv_core::downloads_dir();
    EXPECT_TRUE(downloads.is_absolute()) << downloads;
    EXPECT_TRUE(fs::is_directory(downloads)) << downloads;
    EXPECT_EQ(zv_core::default_pool(), downloads / "Zenvel");
}

}  // namespace
