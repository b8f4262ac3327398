// What phones do reaches the log, the device list and the balloons only
// through the queue, on the GUI thread, and only for shares that still exist.
#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "http_client.hpp"
#include "zenvel/view/labels.hpp"

namespace {

using namespace zv_test;
using zenvel::LogTag;
using zv_core::DeleteEvent;
using zv_core::DownloadEvent;
using zv_core::ErrorEvent;
using zv_core::TextEvent;
using zv_core::UploadEvent;
using zv_core::VisitEvent;

class Events : public AppTest {
protected:
    // Calls the share server's event hook directly, so a test can name any address without a real
    // connection. The event is only queued by this; nothing shows in `ui` until `poll()` drains
    // the queue.
    void raise(zenvel::Share& sh, const zv_core::ServerEvent& event) { sh.server.event(event); }
};

TEST(DeviceName, FirstKnownWordOfTheUserAgent) {
    // The iPhone and iPad strings also hold "Mac OS X", and the Android one "Linux", so these
    // cases pin that the device's own word wins over the system words beside it. A plain Linux
    // desktop has no known word and gets the general name.
    const std::pair<const char*, const char*> cases[] = {
        {"Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X)", "iPhone"},
        {"Mozilla/5.0 (iPad; CPU OS 16_0 like Mac OS X)", "iPad"},
        {"Mozilla/5.0 (Linux; Android 14; Pixel 8)", "Android 手機"},
        {"Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) Safari", "Mac"},  // an iPad asking for desktop pages
        {"Mozilla/5.0 (Windows NT 10.0; Win64; x64)", "Windows 電腦"},
        {"Mozilla/5.0 (X11; Linux x86_64)", "裝置"},
        {"", "裝置"},
        {"android iphone", "裝置"},  // the words are case-sensitive
    };
    for (const auto& [ua, name] : cases) EXPECT_EQ(zenvel::device_name(ua), name) << ua;
}

TEST_F(Events, VisitAndUploadAreLoggedAndTheDeviceIsListed) {
    auto& a = start();
    auto& sh = a.cur();
    // The visit has to come first: an upload carries only an address, and the name in its line is
    // found through the device that this visit listed for 192.168.1.50.
    raise(sh, VisitEvent{"192.168.1.50", "Mozilla/5.0 (Linux; Android 14)"});
    // 2048000 / 1024 / 1024 is about 1.95, which the log line rounds to 2.0 MB. The last field is
    // false because the file kept its name.
    raise(sh, UploadEvent{"192.168.1.50", "IMG_0001.jpg", 2048000, false});
    EXPECT_FALSE(ui.logged("連進來了"));  // nothing happens before the queue is drained
    a.poll();
    EXPECT_EQ(ui.line_with("連進來了"), (LogLine{"📱 Android 手機 連進來了（192.168.1.50）", LogTag::ok}));
    EXPECT_EQ(ui.lines.back(), (LogLine{"⬆ Android 手機 上傳了「IMG_0001.jpg」（2.0 MB）", LogTag::ok}));
    EXPECT_EQ(ui.view().devices, "這次連過的手機：Android 手機（192.168.1.50）");
    EXPECT_TRUE(ui.balloons.empty());  // the window is shown
}

TEST_F(Events, EachKindWritesItsLine) {
    auto& a = start();
    auto& sh = a.cur();
    raise(sh, VisitEvent{"192.168.1.51", "iPhone"});
    const std::pair<zv_core::ServerEvent, LogLine> cases[] = {
        {UploadEvent{"192.168.1.51", "a.txt", 10, true}, {"⬆ iPhone 上傳了「a.txt」（10 B）\u3000同名，已改名存放", LogTag::ok}},
        {UploadEvent{"192.168.1.99", "b.txt", 1536, false}, {"⬆ 手機 上傳了「b.txt」（1.5 KB）", LogTag::ok}},
        {DownloadEvent{"192.168.1.51", "c.mp4", 3221225472}, {"⬇ iPhone 下載了「c.mp4」（3.0 GB）", LogTag::dim}},
        {DeleteEvent{"192.168.1.51", "d.jpg"}, {"🗑 iPhone 刪除了「d.jpg」（在" + TRASH_WORD + "）", LogTag::warn}},
        {zv_core::LockoutEvent{"192.168.1.77", 42, false},
         {"⛔ 192.168.1.77 打錯通行碼太多次，42 秒內擋下它的連線。", LogTag::err}},
        {zv_core::LockoutEvent{"192.168.1.51", 60, true},
         {"⛔ 192.168.1.51 打錯通行碼太多次，60 秒內擋下它的從別的網站來的請求。", LogTag::err}},
        {ErrorEvent{"192.168.1.77", "通行碼不對"}, {"⚠ 通行碼不對（192.168.1.77）", LogTag::warn}},
        {ErrorEvent{"192.168.1.77", ""}, {"⚠ （192.168.1.77）", LogTag::warn}},
    };
    for (const auto& [event, line] : cases) {
        // One event per drain, so that `lines.back()` is the line of this event and not of a later
        // one.
        raise(sh, event);
        a.poll();
        EXPECT_EQ(ui.lines.back(), line);
    }
}

TEST_F(Events, RepeatedVisitRenamesSilentlyAndOnlyOutsideAddressesCountAsWan) {
    auto& a = start();
    auto& sh = a.cur();
    // Of the three addresses only this one is public. The private and the loopback address arrive
    // after it and must not replace it in `wan_seen`.
    raise(sh, VisitEvent{"49.216.22.4", "iPhone"});
    raise(sh, VisitEvent{"192.168.1.77", "iPad"});
    raise(sh, VisitEvent{"127.0.0.1", ""});
    a.poll();
    EXPECT_EQ(sh.wan_seen, "49.216.22.4");
    const auto count = ui.lines.size();
    // The same address with another user agent: the entry changes from iPad to the Android name in
    // its old place in the list, and no second line is logged.
    raise(sh, VisitEvent{"192.168.1.77", "Android"});
    a.poll();
    EXPECT_EQ(ui.lines.size(), count);
    EXPECT_EQ(ui.view().devices, "這次連過的手機：iPhone（49.216.22.4）、Android 手機（192.168.1.77）、裝置（127.0.0.1）");
}

TEST_F(Events, UploadBalloonOnlyWhileHidden) {
    auto& a = start();
    a.new_share(folder("two"));
    // Set on the fake directly, which leaves its record of calls alone. Share 2 exists by now, so
    // the balloon must also say which share the file went to.
    ui.hidden_ = true;
    raise(*a.share(2), UploadEvent{"192.168.1.5", "p.png", 5, false});
    a.poll();
    ASSERT_EQ(ui.balloons.size(), 1u);
    EXPECT_EQ(ui.balloons[0], (Dialog{"手機傳來檔案", "p.png（5 B）\u3000→ 分享 2\n點" + TRAY_WORD + "圖示右鍵可打開分享池資料夾。"}));
}

// A lock-out is told in a balloon too while the window is hidden: the
// owner may be the one locked out, by a stale page.
TEST_F(Events, ALockOutIsToldInABalloonWhileHidden) {
    auto& a = start();
    raise(a.cur(), zv_core::LockoutEvent{"192.168.1.77", 42, false});
    a.poll();
    EXPECT_TRUE(ui.balloons.empty());
    // The first lock-out came while the window was shown and left no balloon; only the 30-second
    // one is told. Its text is the log line without the leading sign.
    ui.hidden_ = true;
    raise(a.cur(), zv_core::LockoutEvent{"192.168.1.77", 30, false});
    a.poll();
    ASSERT_EQ(ui.balloons.size(), 1u);
    EXPECT_EQ(ui.balloons[0], (Dialog{"Zenvel：擋下一個位址", "192.168.1.77 打錯通行碼太多次，30 秒內擋下它的連線。"}));
}

// A phone's text, from its request on: logged once on one line, shown on
// the window's line, and copied whole without another log line.
TEST_F(Events, ATextIsLoggedShownAndCopiedWhole) {
    auto& a = start();
    auto& sh = a.cur();
    const int port = sh.server.port();
    // A real request this time: the code in the address is answered with a redirect, and the visit
    // it raises lists the device as an iPhone, which the text's line needs for its name. The POST
    // then identifies itself with the code in a cookie.
    EXPECT_EQ(request(port, "GET", "/?k=" + sh.token, {{"User-Agent", "Mozilla/5.0 (iPhone)"}}).status, 302);
    const std::string link = "https://example.com/" + std::string(200, 'p');
    EXPECT_EQ(request(port, "POST", "/api/text", {{"Cookie", "zv=" + sh.token}}, "地址：台北市\r\n" + link).status, 200);
    a.poll();
    // The shown text keeps 200 characters, counting the line break as one although it is drawn as
    // three: 6 for the first line, 1 for the break, 20 for the start of the link and 173 of the
    // 200 p's. Characters are counted, not UTF-8 bytes.
    const std::string shown = "地址：台北市 ⏎ https://example.com/" + std::string(173, 'p') + "…";
    EXPECT_EQ(ui.lines.back(), (LogLine{"💬 iPhone 傳來一段文字：「" + shown + "」", LogTag::ok}));
    EXPECT_EQ(ui.view().text_line, "💬 iPhone 傳來的文字：" + shown);
    const auto logged = ui.lines.size();
    a.copy_text();
    // The copy is taken from the whole text, not from the shortened line; only the CRLF has become
    // a single newline.
    EXPECT_EQ(ui.clipboard, "地址：台北市\n" + link);
    EXPECT_EQ(ui.lines.size(), logged);
    EXPECT_TRUE(ui.balloons.empty());  // the window is shown

    // The latest text replaces the one before; a phone never seen is named
    // as on the other lines.
    raise(sh, TextEvent{"192.168.1.99", "第二段"});
    a.poll();
    EXPECT_EQ(ui.lines.back().text, "💬 手機 傳來一段文字：「第二段」");
    EXPECT_EQ(ui.view().text_line, "💬 手機 傳來的文字：第二段");
    a.copy_text();
    EXPECT_EQ(ui.clipboard, "第二段");
}

TEST_F(Events, EachShareKeepsItsLatestTextUntilItStops) {
    auto& a = start();
    auto& s1 = a.cur();
    auto* s2 = a.new_share(folder("two"));  // and shown
    // Share 2 is the one shown, so this text is logged under share 1's prefix while the window's
    // text line stays empty.
    raise(s1, TextEvent{"192.168.1.5", "給一"});
    a.poll();
    EXPECT_EQ(ui.lines.back().text, "[分享 1] 💬 手機 傳來一段文字：「給一」");
    EXPECT_EQ(ui.view().text_line, "");
    // A marker value: if `copy_text()` wrote an empty string when there is no text, the comparison
    // below would notice.
    ui.clipboard = "before";
    a.copy_text();
    EXPECT_EQ(ui.clipboard, "before") << "share 2 has no text";

    raise(*s2, TextEvent{"192.168.1.6", "給二"});
    a.poll();
    EXPECT_EQ(ui.view().text_line, "💬 手機 傳來的文字：給二");
    // Switching brings back the text kept by share 1 itself; share 2's later text has not replaced
    // it.
    a.switch_(s1);
    EXPECT_EQ(ui.view().text_line, "💬 手機 傳來的文字：給一");
    a.copy_text();
    EXPECT_EQ(ui.clipboard, "給一");

    // Stopping forgets the text, but the share stays in the list, so its late event is still
    // handled below.
    a.stop_share(s1);
    EXPECT_EQ(ui.view().text_line, "");
    ui.clipboard = "before";
    a.copy_text();
    EXPECT_EQ(ui.clipboard, "before");
    // A text still queued when its share stopped is logged, not kept.
    raise(s1, TextEvent{"192.168.1.5", "晚到"});
    a.poll();
    EXPECT_EQ(ui.lines.back().text, "[分享 1] 💬 手機 傳來一段文字：「晚到」");
    EXPECT_FALSE(s1.latest_text);
    a.switch_(*s2);
    EXPECT_EQ(ui.view().text_line, "💬 手機 傳來的文字：給二");
}

TEST_F(Events, ATextBalloonOnlyWhileHidden) {
    auto& a = start();
    raise(a.cur(), TextEvent{"192.168.1.5", "shown"});
    a.poll();
    EXPECT_TRUE(ui.balloons.empty());
    ui.hidden_ = true;
    // A balloon keeps 60 characters where the log keeps 200: 3 for the first line, 1 for the break
    // and 56 of the 70 x's.
    raise(a.cur(), TextEvent{"192.168.1.5", "第一行\n" + std::string(70, 'x')});
    a.poll();
    ASSERT_EQ(ui.balloons.size(), 1u);
    EXPECT_EQ(ui.balloons[0], (Dialog{"Zenvel", "收到 手機 傳來的文字：第一行 ⏎ " + std::string(56, 'x') + "…"}));
    a.new_share(folder("two"));
    raise(*a.share(2), TextEvent{"192.168.1.6", "短"});
    a.poll();
    ASSERT_EQ(ui.balloons.size(), 2u);
    EXPECT_EQ(ui.balloons[1], (Dialog{"Zenvel", "分享 2 收到 手機 傳來的文字：短"}));
}

TEST_F(Events, LinesCarryTheShareOnlyWhileSeveralExist) {
    auto& a = start();
    auto& s1 = a.cur();
    auto* s2 = a.new_share(folder("two"));
    // Raised for share 2 first and share 1 second; the two lines must come out of the queue in
    // that order, each with its own share's number.
    raise(*s2, ErrorEvent{"1.1.1.1", "x"});
    raise(s1, ErrorEvent{"1.1.1.1", "y"});
    a.poll();
    EXPECT_EQ(ui.lines[ui.lines.size() - 2].text, "[分享 2] ⚠ x（1.1.1.1）");
    EXPECT_EQ(ui.lines.back().text, "[分享 1] ⚠ y（1.1.1.1）");
    // The false skips the question, which the fake would answer with No. With one share left, the
    // next line has no prefix.
    a.close_share(s2, false);
    raise(s1, ErrorEvent{"1.1.1.1", "z"});
    a.poll();
    EXPECT_EQ(ui.lines.back().text, "⚠ z（1.1.1.1）");
}

TEST_F(Events, UploadToAnotherShareLeavesTheShownSummaryAlone) {
    auto& a = start();
    auto& s1 = a.cur();
    a.new_share(folder("two"));
    // Lies in share 1's folder while the empty share 2 is shown. A summary taken from the wrong
    // share would count 1 file and 5 B instead of 0.
    write_file(u8(stored.pool) / "new.bin", "12345");
    a.poll();  // the start-up firewall answer refreshes the window
    // Forgets the last summary, so a value found later can only come from a new call to the
    // window.
    ui.summary.reset();
    raise(s1, UploadEvent{"192.168.1.5", "new.bin", 5, false});
    a.poll();
    EXPECT_FALSE(ui.summary);
    raise(*a.share(2), DeleteEvent{"192.168.1.5", "x"});
    a.poll();
    EXPECT_EQ(ui.summary, (zenvel::SummaryView{"目前 0 個檔案，共 0 B（只算第一層）", "TEXT_DIM"}));
}

TEST_F(Events, EventsOfAClosedShareAreDroppedEvenWhenItsNumberIsGivenAgain) {
    auto& a = start();
    auto* s2 = a.new_share(folder("two"));
    const int port = s2->server.port();
    const std::string code = s2->token;
    // Leaves a visit of share 2 in the queue, undrained until after that share is closed and its
    // number is in use again.
    EXPECT_EQ(request(port, "GET", "/?k=" + code, {{"User-Agent", "iPhone"}}).status, 302);
    a.close_share(s2, false);
    auto* again = a.new_share(folder("again"));
    ASSERT_EQ(again->sid, 2);
    // Counted after the closing and the new share have written their own lines, so a difference
    // could only come from the stale visit. Matching events by `sid` alone would list the phone
    // under the new share 2.
    const auto count = ui.lines.size();
    a.poll();
    EXPECT_EQ(ui.lines.size(), count);
    EXPECT_TRUE(again->devices.empty());
}

}  // namespace
