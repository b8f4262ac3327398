// The recycle bin and the default pool folder on POSIX systems: the
// freedesktop trash and the XDG Downloads folder, both sandboxed through the
// environment.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "scoped_env.hpp"
#include "temp_dir.hpp"
#include "zv_core/pool/pool.hpp"
#include "zv_core/pool/trash_posix.hpp"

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

// Every place a file of that name now is, below `top`, links not followed.
std::vector<fs::path> places_of(const fs::path& top, const fs::path& name) {
    std::vector<fs::path> out;
    for (const auto& e : fs::recursive_directory_iterator(top))
        if (e.path().filename() == name && !e.is_symlink()) out.push_back(e.path());
    return out;
}

// A disk other users share, its top directory built here as each case
// finds it: the trash folder taken must be the user's alone, and a shared
// .Trash counts only when its sticky bit keeps users out of each other's
// folders. With neither safe the file stays where it is.
TEST(VolumeTrash, OnlyAFolderOfTheUsersAloneTakesTheFile) {
    const std::string uid = std::to_string(::getuid());
    const fs::path own = ".Trash-" + uid, in_shared = fs::path(".Trash") / uid;
    constexpr fs::perms kPrivate = fs::perms::owner_all;
    constexpr fs::perms kOpen = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec;
    constexpr fs::perms kSticky = fs::perms::all | fs::perms::sticky_bit;
    const auto folder = [](const fs::path& p, fs::perms mode) {
        fs::create_directories(p);
        fs::permissions(p, mode);
    };
    const auto link = [&folder](const fs::path& top, const fs::path& name, fs::perms mode) {
        folder(top / "elsewhere", mode);
        fs::create_directory_symlink(top / "elsewhere", top / name);
    };
    const struct {
        const char* label;
        std::function<void(const fs::path& top)> setup;
        fs::path taken;  // empty: refused
        bool as_root = false;  // giving a folder to another user takes root
    } cases[] = {
        {"nothing yet", [](const fs::path&) {}, own},
        {"own folder private", [&](const fs::path& top) { folder(top / own, kPrivate); }, own},
        {"own folder open to others", [&](const fs::path& top) { folder(top / own, kOpen); }, {}},
        {"own folder a link", [&](const fs::path& top) { link(top, own, kPrivate); }, {}},
        {"own folder a file", [&](const fs::path& top) { write_file(top / own, "x"); }, {}},
        {"own folder another user's",
         [&](const fs::path& top) {
             folder(top / own, kPrivate);
             ASSERT_EQ(::chown((top / own).c_str(), ::getuid() + 1, ::getgid()), 0);
         },
         {}, true},
        {"shared .Trash", [&](const fs::path& top) { folder(top / ".Trash", kSticky); }, in_shared},
        {"shared .Trash with the user's folder",
         [&](const fs::path& top) {
             folder(top / ".Trash", kSticky);
             folder(top / in_shared, kPrivate);
         },
         in_shared},
        {".Trash without the sticky bit", [&](const fs::path& top) { folder(top / ".Trash", fs::perms::all); }, own},
        {".Trash a link", [&](const fs::path& top) { link(top, ".Trash", kSticky); }, own},
        {"user's folder in .Trash open to others",
         [&](const fs::path& top) {
             folder(top / ".Trash", kSticky);
             folder(top / in_shared, kOpen);
         },
         own},
        {"user's folder in .Trash a link",
         [&](const fs::path& top) {
             folder(top / ".Trash", kSticky);
             link(top, in_shared, kPrivate);
         },
         own},
        {"neither safe",
         [&](const fs::path& top) {
             folder(top / ".Trash", fs::perms::all);
             folder(top / own, kOpen);
         },
         {}},
    };
    for (const auto& c : cases) {
        if (c.as_root && ::geteuid() != 0) continue;
        SCOPED_TRACE(c.label);
        TempDir tmp;
        const fs::path top = tmp.path();
        const fs::path file = top / "pool" / "report.pdf";
        write_file(file, "report bytes");
        c.setup(top);

        EXPECT_EQ(zv_core::platform::move_to_volume_trash(top, file), !c.taken.empty());
        const std::vector<fs::path> expected{c.taken.empty() ? file : top / c.taken / "files" / "report.pdf"};
        const std::vector<fs::path> places = places_of(top, "report.pdf");
        EXPECT_EQ(places, expected);
        if (places != expected || c.taken.empty()) continue;
        EXPECT_EQ(read_file(expected[0]), "report bytes");
        EXPECT_TRUE(fs::is_regular_file(top / c.taken / "info" / "report.pdf.trashinfo"));
        struct stat st {};
        ASSERT_EQ(::stat((top / c.taken).c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, ::getuid());
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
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
