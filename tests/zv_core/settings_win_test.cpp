// The settings file on Windows: its place under the roaming application-data
// folder, or the profile folder when APPDATA is missing.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "scoped_env.hpp"
#include "temp_dir.hpp"
#include "zv_core/settings/settings.hpp"
#include "zv_core/text/text.hpp"

namespace {

using namespace zv_test;

TEST(SettingsPath, AppDataFolderOrTheProfileFolder) {
    TempDir profile;
    const ScopedEnv profile_env("USERPROFILE", zv_core::path_utf8(profile.path()));
    const fs::path under_profile = profile.path() / "OsterlinZenvelPC" / "settings.json";
    const struct {
        const char* label;
        std::optional<std::string> app_data;
        fs::path expected;
    } cases[] = {
        {"set", "D:\\使用者\\小明\\AppData\\Roaming",
         u8("D:\\使用者\\小明\\AppData\\Roaming\\OsterlinZenvelPC\\settings.json")},
        {"unset", std::nullopt, under_profile},
        {"empty", "", under_profile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const ScopedEnv app_data("APPDATA", c.app_data);
        EXPECT_EQ(zv_core::settings_path(), c.expected);
    }
    EXPECT_TRUE(entries(profile.path()).empty());  // naming the path creates nothing
}

TEST(SettingsPath, SavedUnderAppDataWhateverLettersItsPathHas) {
    TempDir home;
    const fs::path app_data = home / "小明" / "AppData" / "Roaming";
    const ScopedEnv env("APPDATA", zv_core::path_utf8(app_data));
    zv_core::Settings s = zv_core::load_settings();
    s.pool = "C:\\Users\\小明\\下載\\Zenvel";
    ASSERT_FALSE(zv_core::save_settings(s));
    EXPECT_EQ(entries(app_data / "OsterlinZenvelPC"), std::vector<std::string>{"settings.json"});
    EXPECT_EQ(zv_core::load_settings(), s);
}

}  // namespace
