// Before its first query answers, the panel on Linux does not yet know
// which firewall runs: it speaks of "the firewall" and of polkit's password
// prompt, never of Windows' UAC.
#include <gtest/gtest.h>

#include "app_fixture.hpp"

namespace {

using namespace zv_test;
using zenvel::LogTag;

class FirewallPanelPosix : public AppTest {};

TEST_F(FirewallPanelPosix, ABusyRowBeforeAnyAnswerAsksForThePassword) {
    auto& a = start();  // the query's answer still waits in the queue
    ASSERT_FALSE(a.fw());
    a.open_fw();
    EXPECT_EQ(ui.fw->label, "設定中…（請在認證視窗輸入管理員密碼）");
    const std::string port = std::to_string(a.cur().server.port());
    EXPECT_EQ(ui.lines.back(), (LogLine{"▶ 在防火牆開放 TCP " + port + "…請在認證視窗輸入管理員密碼", LogTag::cmd}));
}

TEST_F(FirewallPanelPosix, AQueryThatFailsLeavesTheFirewallUnknown) {
    ops->status_throws = true;
    auto& a = start();
    a.poll();
    ASSERT_TRUE(a.fw());
    EXPECT_EQ(a.fw()->kind, zv_core::FwKind::unknown);
    EXPECT_EQ(ui.fw->label, "查不到狀態；手機打不開時按右邊開放");
    a.open_fw();
    EXPECT_EQ(ui.lines.back().text.find("UAC"), std::string::npos) << ui.lines.back().text;
    EXPECT_EQ(ui.lines.back().text.find("只限同網段"), std::string::npos) << ui.lines.back().text;
}

}  // namespace
