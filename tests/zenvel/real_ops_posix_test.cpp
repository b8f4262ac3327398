// Opening a folder on Linux: the desktop's opener found on PATH and started
// without a shell, its failure given as text.
#include <gtest/gtest.h>

#include <sys/stat.h>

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

TEST(OpenFolderPosix, FailuresAreReported) {
    TempDir dir;
    {
        ScopedEnv path("PATH", zv_core::path_utf8(dir.path()));
        EXPECT_EQ(zenvel::RealOps().open_folder("/tmp"), "找不到 xdg-open");
    }
    opener(dir.path(), 3);
    ScopedEnv path("PATH", zv_core::path_utf8(dir.path()) + ":/usr/bin:/bin");
    EXPECT_EQ(zenvel::RealOps().open_folder("/tmp"), "xdg-open 結束碼 3");
}

TEST(FirewallPosix, TheStatusQuerySaysWhyThereIsNone) {
    const auto status = zenvel::RealOps().fw_status();
    EXPECT_FALSE(status.error.empty());
    EXPECT_TRUE(status.ports.empty());
}

}  // namespace
