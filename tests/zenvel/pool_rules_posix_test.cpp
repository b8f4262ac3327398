// Which folders Linux refuses as a pool, and the normal form of a path.
#include <gtest/gtest.h>

#include "scoped_env.hpp"
#include "zenvel/pool/pool_folders.hpp"

namespace {

using zv_test::ScopedEnv;

// Runs tables of paths through normal_path(), same_folder() and bad_pool() and compares the exact
// results. A .. above the root stays at the root, as in /a/../.. giving /, and letter case makes
// two folders different.
TEST(PoolRulesPosix, NormalFormCollapsesDotsAndSeparatorsAndKeepsCase) {
    const std::pair<const char*, const char*> cases[] = {
        {"/home/u/Pool", "/home/u/Pool"},   {"/home//u/./Pool/", "/home/u/Pool"}, {"/home/u/x/../Pool//", "/home/u/Pool"},
        {"/", "/"},                          {"//", "/"},                          {"/a/../..", "/"},
    };
    for (const auto& [given, normal] : cases) EXPECT_EQ(zenvel::normal_path(given), normal) << given;
    // The rest depends on the working directory, so only the leading slash is checked.
    EXPECT_TRUE(zenvel::normal_path("relative/pool").starts_with("/"));
    EXPECT_FALSE(zenvel::same_folder("/home/u/Pool", "/home/u/pool"));
    EXPECT_TRUE(zenvel::same_folder("/home/u/Pool/", "/home/u/./Pool"));
}

TEST(PoolRulesPosix, RootSystemTreesAndPersonalFoldersAreRefused) {
    // These variables decide which folders count as personal, so all four are pinned. With
    // XDG_DATA_HOME unset, /home/u/.local/share is the one refused.
    ScopedEnv home("HOME", std::string("/home/u"));
    ScopedEnv config("XDG_CONFIG_HOME", std::string("/home/u/conf"));
    ScopedEnv data("XDG_DATA_HOME", std::nullopt);
    ScopedEnv cache("XDG_CACHE_HOME", std::string("relative/cache"));  // not absolute: the default counts
    const std::string personal = "是系統或個人設定資料夾，不能整個分享給手機。請另外建一個資料夾。";
    const std::string under = "系統資料夾底下不能當分享池。";
    // An empty message means the folder is allowed. Personal folders are refused themselves but
    // not what lies below them; system trees are refused with their contents. /var/../var/lib must
    // be normalised before the check, and /etcetera shows that whole names are matched, not
    // prefixes.
    const std::pair<const char*, std::string> cases[] = {
        {"/", "不能把整個根目錄（/）當分享池，手機會看到整顆硬碟。請選一個資料夾。"},
        {"/home/u/../..", "不能把整個根目錄（/）當分享池，手機會看到整顆硬碟。請選一個資料夾。"},
        {"/home/u", "「/home/u」" + personal},
        {"/home/u/", "「/home/u」" + personal},
        {"/home/u/conf", "「/home/u/conf」" + personal},
        {"/home/u/.local/share", "「/home/u/.local/share」" + personal},
        {"/home/u/.cache", "「/home/u/.cache」" + personal},
        {"/etc", "「/etc」" + personal},
        {"/var", "「/var」" + personal},
        {"/etc/ssh", under},
        {"/usr/share/doc", under},
        {"/var/../var/lib", under},
        {"/proc/self", under},
        {"/home/u/Downloads/Zenvel", ""},
        {"/home/u/.config", ""},  // not the config home here
        {"/home/u/conf/zenvel-pool", ""},
        {"/etcetera", ""},
        {"/srv/pool", ""},
        {"/tmp/not-yet-there", ""},
    };
    for (const auto& [path, message] : cases) EXPECT_EQ(zenvel::bad_pool(path), message) << path;
}

}  // namespace
