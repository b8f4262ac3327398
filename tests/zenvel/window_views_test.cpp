// The icon's and the window's records as functions of plain facts, rule by
// rule.
#include <gtest/gtest.h>

#include "temp_dir.hpp"
#include "zenvel/view/window_views.hpp"
#include "zv_core/text/text.hpp"

namespace {

using zenvel::IconShare;
using zenvel::IconView;
using zv_core::IpRecord;

constexpr double kNoon = 1700000000;  // only the clock text of a lock depends on it

TEST(IconRecord, SumsUpTheRunningShares) {
    const IconShare lan{"分享 1", "192.168.1.20", 8765, true, std::nullopt, {}};
    const IconShare lost{"分享 2", "", 8766, false, std::nullopt, {}};
    IconShare busy = lan;
    busy.transfers = {{"192.168.1.7", "IMG_0001.jpg", true, 300, 1000, 0, kNoon},
                      {"192.168.1.8", "film.mp4", false, 0, 0, 0, kNoon}};
    const struct {
        const char* what;
        std::vector<IconShare> running;
        IconView icon;
    } cases[] = {
        {"none running", {}, {"--", "#6f6c65", "Zenvel：已停止分享"}},
        {"one", {lan}, {"QR", "#3d9a50", "Zenvel：分享中\u3000分享 1 192.168.1.20:8765"}},
        {"two", {lan, {"分享 3", "10.0.0.5", 8767, true, std::nullopt, {}}},
         {"2", "#3d9a50", "Zenvel：分享中\u3000分享 1 192.168.1.20:8765；分享 3 10.0.0.5:8767"}},
        {"one without an address", {lan, lost},
         {"!", "#c08a2a", "Zenvel：分享中\u3000分享 1 192.168.1.20:8765；分享 2 沒有 IP"}},
        {"transfers first, each with its progress", {busy},
         {"QR", "#3d9a50", "Zenvel：分享中\n⬆「IMG_0001.jpg」 30%\n⬇「film.mp4」\n分享 1 192.168.1.20:8765"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(zenvel::make_icon_view(c.running, kNoon), c.icon);
    }
}

// A transfer as the window lists it and the question before it is cut.
TEST(TransferText, LinesAndTheQuestionBeforeACut) {
    const zv_core::TransferInfo up{"192.168.1.7", "IMG_0001.jpg", true, 3 << 20, 4 << 20, 1 << 20, kNoon - 2};
    const zv_core::TransferInfo down{"192.168.1.8", "film.mp4", false, 0, 0, 0, kNoon};
    EXPECT_EQ(zenvel::transfer_line({"iPhone", up}, kNoon), "⬆ iPhone 上傳「IMG_0001.jpg」 75%（3.0 MB / 4.0 MB）・1.0 MB/s");
    EXPECT_EQ(zenvel::transfer_line({"手機", down}, kNoon), "⬇ 手機 下載「film.mp4」（0 B / 0 B）")
        << "no speed before a second has passed, no share of an empty file";

    const struct {
        std::vector<zv_core::TransferInfo> transfers;
        std::string question;
    } cases[] = {
        {{}, ""},
        {{up}, "手機正在上傳「IMG_0001.jpg」，要中斷嗎？"},
        {{down}, "手機正在下載「film.mp4」，要中斷嗎？"},
        {{up, up, up}, "手機正在上傳「IMG_0001.jpg」等 3 個檔案，要中斷嗎？"},
        {{down, up}, "手機正在傳「film.mp4」等 2 個檔案，要中斷嗎？"},
    };
    for (const auto& c : cases) EXPECT_EQ(zenvel::cut_question(c.transfers), c.question);
}

class WindowRecord : public ::testing::Test {
protected:
    zenvel::RefreshView refresh(const std::vector<IpRecord>& ips, const IpRecord* chosen) {
        zenvel::WindowFacts f;
        f.shares = {&share};
        f.shown = &share;
        f.ips = ips;
        f.chosen = chosen;
        f.now = kNoon;
        return zenvel::make_refresh_view(f, {}, {});
    }
    zv_test::TempDir dir;
    zenvel::Share share{1, 1, zv_core::path_utf8(dir.path()), "Pass-Code-12", "lan", false, 8765, {}, {}};
};

// What the line under the address warns about, first rule that holds.
TEST_F(WindowRecord, TheHintFollowsTheChosenAddress) {
    IpRecord wifi{"192.168.1.20", "Wi-Fi", "wifi", false, std::nullopt};
    IpRecord vpn{"10.8.0.2", "VPN", "other", true, std::nullopt};
    IpRecord cgnat{"100.64.1.2", "寬頻", "ppp", false, true};
    IpRecord public_ip{"61.64.1.2", "寬頻", "ppp", false, false};
    const struct {
        const char* what;
        std::string channel;
        std::vector<IpRecord> ips;
        const IpRecord* chosen;
        std::string starts;  // empty: no hint
        std::string colour;
    } cases[] = {
        {"one LAN address", "lan", {wifi}, &wifi, "", ""},
        {"several LAN addresses", "lan", {wifi, vpn}, &wifi, "有好幾個 IP", "TEXT_FAINT"},
        {"a virtual adapter", "lan", {wifi, vpn}, &vpn, "⚠這個IP 是虛擬網卡", "WARN"},
        {"broadband behind the carrier's NAT", "ppp", {cgnat}, &cgnat, "⚠業者給這條寬頻的是內部 IP（100.64.1.2）", "WARN"},
        {"broadband with an outside address", "ppp", {public_ip}, &public_ip, "⚠外網通道", "WARN"},
        {"broadband not dialled", "ppp", {}, nullptr, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        share.channel = c.channel;
        const auto hint = refresh(c.ips, c.chosen).hint;
        EXPECT_TRUE(hint.text.starts_with(c.starts)) << hint.text;
        EXPECT_EQ(hint.text.empty(), c.starts.empty());
        EXPECT_EQ(hint.colour, c.colour);
    }
}

}  // namespace
