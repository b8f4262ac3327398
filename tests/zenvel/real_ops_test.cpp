// The real system operations where they do not need a desktop: the bind
// address and the program's own file, which the firewall rules name.
#include <gtest/gtest.h>

#include <filesystem>

#include "zenvel/platform/real_ops.hpp"
#include "zenvel/platform/self_exe.hpp"
#include "zv_core/text/text.hpp"

namespace {

TEST(RealOps, BindsEveryInterfaceAndKnowsItsOwnFile) {
    zenvel::RealOps ops;
    EXPECT_EQ(ops.host(), "0.0.0.0");
    const auto exe = zenvel::self_exe();
    ASSERT_TRUE(exe);
    EXPECT_TRUE(exe->is_absolute());
    EXPECT_TRUE(std::filesystem::is_regular_file(*exe));
    EXPECT_EQ(zv_core::path_utf8(exe->filename()).rfind("zenvel_app_tests", 0), 0u);
}

TEST(RealOps, TheFolderDialogIsTheShellsAndCancelsWithoutOne) {
    EXPECT_EQ(zenvel::RealOps().ask_dir("/start"), "");
    std::string asked;
    zenvel::RealOps ops([&asked](const std::string& start) {
        asked = start;
        return std::string("/chosen");
    });
    EXPECT_EQ(ops.ask_dir("/start"), "/chosen");
    EXPECT_EQ(asked, "/start");
}

}  // namespace
