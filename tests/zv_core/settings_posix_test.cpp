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
