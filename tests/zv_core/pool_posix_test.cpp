// The recycle bin and the default pool folder on POSIX systems: the
// freedesktop trash and the XDG Downloads folder, both sandboxed through the
// environment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scoped_env.hpp"
#include "temp_dir.hpp"
#include "zv_core/pool/pool.hpp"

namespace {

using namespace zv_test;

class PoolTrash : public ::testing::Test {
protected:
    TempDir tmp;
    // The trash of the file's own volume is chosen against the home folder's
    // volume, so home goes into the sandbox too: the test then behaves the
    // same wherever the machine keeps /tmp.
    ScopedEnv home{"HOME", tmp.path().string()};
    ScopedEnv data{"XDG_DATA_HOME", (tmp.path() / "data").string()};
};

TEST_F(PoolTrash, FileMovesIntoTheUsersTrash) {
    const fs::path file = tmp / "pool" / "照片 1.jpg";
    write_file(file, "photo bytes");
    write_file(tmp / "pool" / "other.txt", "stays");

    EXPECT_TRUE(zv_core::to_recycle_bin(file));
    EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
    EXPECT_EQ(entries(tmp / "pool"), (std::vector<std::string>{"other.txt"}));
    const fs::path trash = tmp / "data" / "Trash";
    EXPECT_EQ(read_file(trash / "files" / u8("照片 1.jpg")), "photo bytes");
    EXPECT_TRUE(fs::is_regular_file(trash / "info" / u8("照片 1.jpg.trashinfo")));
}

TEST_F(PoolTrash, MissingFileIsFalse) {
    fs::create_directories(tmp / "pool");
    EXPECT_FALSE(zv_core::to_recycle_bin(tmp / "pool" / "missing.txt"));
}

TEST(PoolDefault, ZenvelInTheDownloadsFolderNotCreated) {
    TempDir tmp;
    ScopedEnv home{"HOME", tmp.path().string()};
    ScopedEnv config{"XDG_CONFIG_HOME", (tmp.path() / "config").string()};

    EXPECT_EQ(zv_core::default_pool().filename(), "Zenvel");
    EXPECT_EQ(zv_core::default_pool().parent_path(), zv_core::downloads_dir());
    EXPECT_EQ(zv_core::default_pool(), tmp / "Downloads" / "Zenvel");
    EXPECT_FALSE(fs::exists(tmp / "Downloads" / "Zenvel"));

    // A user who moved the Downloads folder gets the pool where it now is.
    write_file(tmp / "config" / "user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n");
    EXPECT_EQ(zv_core::default_pool(), tmp / "Téléchargements" / "Zenvel");
}

}  // namespace
