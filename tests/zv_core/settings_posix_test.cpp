// The settings file on POSIX systems: its place under the XDG config folder,
// and a folder and file that only the user can read.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>
#include <string>

#include "scoped_env.hpp"
#include "temp_dir.hpp"
#include "zv_core/settings/settings.hpp"
#include "zv_core/text/text.hpp"

namespace {

using namespace zv_test;

TEST(SettingsPath, ConfigFolderFromTheEnvironmentOrTheHomeFolder) {
    TempDir home;
    const ScopedEnv home_env("HOME", zv_core::path_utf8(home.path()));
    const fs::path under_home = home.path() / ".config" / "OsterlinZenvelPC" / "settings.json";
    const struct {
        const char* label;
        std::optional<std::string> xdg;
        fs::path expected;
    } cases[] = {
        {"set", "/srv/cfg", fs::path("/srv/cfg/OsterlinZenvelPC/settings.json")},
        {"unset", std::nullopt, under_home},
        {"empty", "", under_home},
        {"relative, which the base directory rules call invalid", "cfg", under_home},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
        EXPECT_EQ(zv_core::settings_path(), c.expected);
    }
    EXPECT_FALSE(fs::exists(home.path() / ".config"));  // naming the path creates nothing
}

unsigned mode_of(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 0777;
}

// The program's own folder ends up the user's alone however it was found;
// the config folder above it, which other programs share, is made private
// only when this program makes it.
TEST(SettingsRights, OnlyTheProgramsOwnFolderIsClosedToOthers) {
    const struct {
        const char* label;
        std::optional<fs::perms> config, own;  // as found; no value: missing
        unsigned config_after;
    } cases[] = {
        {"config folder open", fs::perms(0755), std::nullopt, 0755},
        {"own folder left open by an earlier copy", fs::perms(0755), fs::perms(0755), 0755},
        {"own folder open to all", fs::perms(0700), fs::perms(0777), 0700},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir home;
        const fs::path config = home.path() / "config";
        const ScopedEnv env("XDG_CONFIG_HOME", zv_core::path_utf8(config));
        const fs::path own = zv_core::settings_path().parent_path();
        for (const auto& [folder, mode] : {std::pair{config, c.config}, std::pair{own, c.own}}) {
            if (!mode) continue;
            fs::create_directories(folder);
            fs::permissions(folder, *mode);
        }
        ASSERT_FALSE(zv_core::save_settings(zv_core::load_settings()));
        EXPECT_EQ(mode_of(config), c.config_after);
        EXPECT_EQ(mode_of(own), 0700u);
        EXPECT_EQ(mode_of(zv_core::settings_path()), 0600u);
    }
}

TEST(SettingsRights, TheFolderAndTheFileAreTheUsersAlone) {
    TempDir home;
    const ScopedEnv config("XDG_CONFIG_HOME", zv_core::path_utf8(home.path() / "config"));
    ASSERT_FALSE(zv_core::save_settings(zv_core::load_settings()));
    const fs::path file = zv_core::settings_path();
    for (const fs::path& p : {file, file.parent_path(), file.parent_path().parent_path()}) {
        SCOPED_TRACE(p.string());
        struct stat st {};
        ASSERT_EQ(::stat(p.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, p == file ? 0600u : 0700u);
    }
}

}  // namespace
