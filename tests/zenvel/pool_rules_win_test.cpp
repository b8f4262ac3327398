// Which folders Windows refuses as a pool, compared as Windows compares
// names: without regard to letter case or a trailing backslash.
#include <gtest/gtest.h>

#include "scoped_env.hpp"
#include "zenvel/pool/pool_folders.hpp"

namespace {

using zv_test::ScopedEnv;

// The variables are pinned so the expected messages do not depend on the machine that runs the
// test.
TEST(PoolRulesWin, DrivesSystemAndPersonalFoldersAreRefused) {
    ScopedEnv root("SystemRoot", std::string("C:\\Windows"));
    ScopedEnv files("ProgramFiles", std::string("C:\\Program Files"));
    ScopedEnv files86("ProgramFiles(x86)", std::string("C:\\Program Files (x86)"));
    ScopedEnv data("ProgramData", std::string("C:\\ProgramData"));
    ScopedEnv profile("USERPROFILE", std::string("C:\\Users\\Mei"));
    ScopedEnv roaming("APPDATA", std::string("C:\\Users\\Mei\\AppData\\Roaming"));
    // With this one missing, the AppData\Local case below is accepted, while AppData\Roaming is
    // refused because APPDATA names it.
    ScopedEnv local("LOCALAPPDATA", std::nullopt);  // unset: skipped
    const std::string personal = "是系統或個人設定資料夾，不能整個分享給手機。請另外建一個資料夾。";
    const std::string under = "Windows 系統資料夾底下不能當分享池。";
    // An empty message means the folder is accepted. The Windows folder is refused with what lies
    // beneath it; the other listed folders are refused only themselves, so a subfolder of Program
    // Files passes. C:\WindowsApps shows that a common beginning of the name is not enough to
    // count as beneath. The message quotes the path without its trailing backslash but in the
    // caller's letter case.
    const std::pair<const char*, std::string> cases[] = {
        {"C:\\", "不能把整顆磁碟（C:\\）當分享池，手機會看到整顆硬碟。請選一個資料夾。"},
        {"D:/", "不能把整顆磁碟（D:\\）當分享池，手機會看到整顆硬碟。請選一個資料夾。"},
        {"C:\\Windows", "「C:\\Windows」" + personal},
        {"c:\\WINDOWS\\", "「c:\\WINDOWS」" + personal},
        {"C:\\Windows\\Temp", under},
        {"c:/windows/temp/", under},
        {"C:\\Users\\Mei", "「C:\\Users\\Mei」" + personal},
        {"C:\\Users\\Mei\\Downloads\\Zenvel", ""},
        {"C:\\Users\\Mei\\AppData\\Roaming", "「C:\\Users\\Mei\\AppData\\Roaming」" + personal},
        {"C:\\Users\\Mei\\AppData\\Local", ""},
        {"C:\\Program Files", "「C:\\Program Files」" + personal},
        {"C:\\Program Files\\Zenvel Pool", ""},
        {"C:\\Program Files (x86)", "「C:\\Program Files (x86)」" + personal},
        {"C:\\ProgramData", "「C:\\ProgramData」" + personal},
        {"C:\\WindowsApps", ""},
        {"D:\\Pool\\..\\Shared", ""},
    };
    for (const auto& [path, message] : cases) EXPECT_EQ(zenvel::bad_pool(path), message) << path;
}

TEST(PoolRulesWin, TheWindowsFolderDefaultsWhenItsVariableIsMissing) {
    // With SystemRoot unset a path below C:\Windows must still be refused.
    ScopedEnv root("SystemRoot", std::nullopt);
    EXPECT_EQ(zenvel::bad_pool("C:\\Windows\\System32"), "Windows 系統資料夾底下不能當分享池。");
}

TEST(PoolRulesWin, NormalFormUsesBackslashesAndKeepsCase) {
    // The doubled slash collapses, the dot drops out, and sub with the two dots after it cancels.
    EXPECT_EQ(zenvel::normal_path("C:/Users//Mei/./Pool/sub/../"), "C:\\Users\\Mei\\Pool");
    // A drive root keeps its backslash, because C: alone means the current directory on that
    // drive.
    EXPECT_EQ(zenvel::normal_path("C:\\"), "C:\\");
    EXPECT_TRUE(zenvel::same_folder("C:\\Users\\Mei\\Pool", "c:\\users\\MEI\\pool\\"));
}

}  // namespace
