// Elsewhere than Windows there is no firewall to ask or change: both fail
// as values that say why.
#include <gtest/gtest.h>

#include <string>

#include "zv_core/firewall/elevation.hpp"
#include "zv_core/firewall/firewall.hpp"
#include "zv_core/text/text.hpp"

namespace {

using zv_core::FwStatus;

TEST(FirewallStatus, WithoutWindowsPowerShellTheQueryFailsAsAValue) {
    // This machine has no Windows firewall: the query's failure path.
    const FwStatus status = zv_core::fw_status(zv_core::utf8_path("/usr/bin/zenvel"));
    EXPECT_NE(status.error, "");
    EXPECT_LE(zv_core::utf8_decode(status.error).size(), 200u);
    EXPECT_TRUE(status.ports.empty());
    EXPECT_TRUE(status.wan_ports.empty());
    EXPECT_TRUE(status.app.empty());
    EXPECT_EQ(status.blocked, 0);
}

TEST(FirewallChange, WithoutAUacPromptOnThisSystemTheFailureSaysWhy) {
    // Nothing here can elevate: the change fails with the system's reason,
    // never as if the user had refused.
    ASSERT_FALSE(zv_core::is_admin());
    const zv_core::FwResult result = zv_core::fw_close(true);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, "關閉防火牆的寬頻外網開放失敗：無法以系統管理員執行（這個系統沒有 UAC 提示）");
}

}  // namespace
