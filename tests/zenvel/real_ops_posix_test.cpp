// Opening a folder on Linux: the desktop's opener found on PATH and started
// without a shell, its failure given as text; and the firewall, which is
// Linux's own.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "scoped_env.hpp"
#include "temp_dir.hpp"
#include "zenvel/platform/real_ops.hpp"
#include "zv_core/text/text.hpp"

namespace {

using namespace zv_test;

// A stand-in opener that writes the argument it got, then exits with `code`.
void opener(const fs::path& bin, int code) {
    const fs::path script = bin / "xdg-open";
    write_file(script, "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/got\"\nexit " + std::to_string(code) + "\n");
    ::chmod(script.c_str(), 0755);
}

TEST(OpenFolderPosix, PathReachesTheOpenerUntouched) {
    TempDir dir;
    opener(dir.path(), 0);
    ScopedEnv path("PATH", zv_core::path_utf8(dir.path()) + ":/usr/bin:/bin");
    const std::string folder = zv_core::path_utf8(dir.path() / "a pool $(touch x) ; 'q'");
    EXPECT_EQ(zenvel::RealOps().open_folder(folder), std::nullopt);
    EXPECT_EQ(read_file(dir.path() / "got"), folder);
    EXPECT_FALSE(fs::exists(dir.path() / "x"));
}

// Each failure says what to do instead, by xdg-open's own exit codes.
TEST(OpenFolderPosix, FailuresSayWhatToDo) {
    TempDir dir;
    {
        ScopedEnv path("PATH", zv_core::path_utf8(dir.path()));
        EXPECT_EQ(zenvel::RealOps().open_folder("/tmp"), "找不到 xdg-open（xdg-utils 套件），請用檔案管理員自己打開：/tmp");
    }
    const struct {
        int code;
        std::string message;
    } cases[] = {
        {2, "資料夾不見了：/tmp"},
        {3, "這個桌面沒有開資料夾的程式，請安裝檔案管理員，或自己打開：/tmp"},
        {4, "桌面沒能打開資料夾（xdg-open 結束碼 4），請用檔案管理員自己打開：/tmp"},
    };
    ScopedEnv path("PATH", zv_core::path_utf8(dir.path()) + ":/usr/bin:/bin");
    for (const auto& c : cases) {
        opener(dir.path(), c.code);
        EXPECT_EQ(zenvel::RealOps().open_folder("/tmp"), c.message);
    }
}

TEST(FirewallPosix, TheStatusComesFromALinuxFirewallNotPowerShell) {
    // Which firewall runs is this machine's business; the live tests set
    // each one up in a namespace of their own.
    const auto status = zenvel::RealOps().fw_status();
    EXPECT_NE(status.kind, zv_core::FwKind::windows) << status.error;
    EXPECT_EQ(status.elevation, ::geteuid() == 0 ? zv_core::Elevation::none : zv_core::Elevation::polkit);
    EXPECT_TRUE(status.ports.empty());
    EXPECT_TRUE(status.wan_ports.empty());
}

}  // namespace
