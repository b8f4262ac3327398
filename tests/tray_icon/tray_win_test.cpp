// The Win32 icon under a real shell implementation: the drawn icon read back
// from its bitmaps, the menu read back from its handle, the window's
// messages, stopping, and a second process waking the first.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <thread>

#include "icon_cases.hpp"
#include "tray_events.hpp"
#include "tray_icon/icon_shape.hpp"
#include "tray_icon/tray_win.hpp"
#include "wait_until.hpp"
#include "zenvel/platform/single_instance.hpp"
#include "zenvel/view/tray_menu.hpp"
#include "zv_core/firewall/process.hpp"
#include "zv_core/text/win_text.hpp"

namespace {

using namespace std::chrono_literals;
using namespace tray_icon;
using zv_test::TrayEvents;

// Made absolute once at start-up, so starting the probe does not depend on the working directory
// at that moment.
const std::filesystem::path kProbe = std::filesystem::absolute(ZV_INSTANCE_PROBE);

// The icon's colour bitmap as 0xAARRGGBB values, row by row from the top.
struct Pixels {
    // Stays 0 when the icon could not be read, which a size check then reports.
    int size = 0;
    std::vector<std::uint32_t> px;
    // Does no range check: x and y must lie in 0 to size - 1, so tests that could get an empty
    // result check the size first.
    std::uint32_t at(int x, int y) const { return px[std::size_t(y * size + x)]; }
};

// Copies the colour bitmap out through GetDIBits. The icon stays the caller's to destroy; a null
// or unreadable icon gives an empty Pixels.
Pixels read_icon(HICON icon) {
    Pixels out;
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info)) return out;
    BITMAP bm{};
    GetObjectW(info.hbmColor, sizeof(bm), &bm);
    out.size = bm.bmWidth;
    out.px.resize(std::size_t(out.size) * out.size);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = out.size;
    // A negative height asks for the top row first. With a positive one the rows would come bottom
    // up and at() would read the picture upside down.
    bi.bmiHeader.biHeight = -out.size;
    bi.bmiHeader.biPlanes = 1;
    // At 32 bits a row has no padding, so size * size values hold the whole picture. The bytes lie
    // as blue, green, red, alpha, which a little-endian integer reads as 0xAARRGGBB.
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    GetDIBits(screen, info.hbmColor, 0, UINT(out.size), out.px.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    // GetIconInfo hands out copies of both bitmaps, the mask too although it is not read here.
    // They would leak if not deleted.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return out;
}

// Goes from text to pixels through a real HICON, which lives only for this call; the pixels are a
// copy and outlast it.
Pixels draw(const std::string& text, const std::string& bg, const std::string& fg, int size) {
    HICON icon = make_icon(text, bg, fg, size);
    Pixels p = read_icon(icon);
    DestroyIcon(icon);
    return p;
}

// Rows that hold at least one pixel of the text colour.
int ink_rows(const Pixels& p, std::uint32_t ink) {
    int first = -1, last = -1;
    for (int y = 0; y < p.size; ++y)
        for (int x = 0; x < p.size; ++x)
            if (p.at(x, y) == ink) {
                if (first < 0) first = y;
                last = y;
            }
    // Counts from the first inked row to the last, both included: ink from row 4 to row 10 gives
    // 7. No ink at all gives 0.
    return first < 0 ? 0 : last - first + 1;
}

// With an empty text only background and corners are left, so each pixel must be one of two exact
// values.
TEST(TrayWin, IconCornersAreTransparentAndTheRestOpaque) {
    for (const auto& c : zv_test::CORNER_CASES) {
        const Pixels p = draw("", "#3d9a50", "#ffffff", c.size);
        // Stops the test here on a failed read, before at() could index an empty vector.
        ASSERT_EQ(p.size, c.size);
        int clear = 0;
        for (std::uint32_t v : p.px) {
            // A clear pixel must be zero in its colour as well as its alpha.
            if (v == 0) {
                ++clear;
            } else {
                // Full alpha FF, then 3D, 9A and 50 in the order of "#3d9a50".
                EXPECT_EQ(v, 0xFF3D9A50u) << c.size;
            }
        }
        EXPECT_EQ(clear, c.corners) << c.size;
        for (const auto& [x, y] : zv_test::corner_pixels(c.size))
            EXPECT_EQ(p.at(x, y), 0u) << c.size << ": " << x << "," << y;
    }
}

TEST(TrayWin, TextIsOpaqueAndNotSmoothed) {
    for (int size : {16, 32}) {
        const Pixels p = draw("QR", "#3d9a50", "#ffffff", size);
        int ink = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const std::uint32_t v = p.at(x, y);
                if (v == 0xFFFFFFFFu) ++ink;
                // Without smoothing every pixel is background, text or a
                // bare corner.
                EXPECT_TRUE(v == 0xFFFFFFFFu || v == 0xFF3D9A50u || v == 0u) << std::hex << v;
            }
        // Guards against an icon that passes the colour check because no text was drawn: size 16
        // needs more than 32 text pixels, size 32 more than 64.
        EXPECT_GT(ink, size * 2) << size;
    }
}

// Every text the icon shows keeps off its edge at every size a host asks for.
TEST(TrayWin, TextKeepsOffTheEdge) {
    for (const int size : {16, 20, 24, 32, 48})
        for (const char* text : {"QR", "--", "5", "!"}) {
            const Pixels p = draw(text, "#000000", "#ffffff", size);
            // One index walks all four edges: top, bottom, left and right. Background and clear
            // corner pixels both pass; only the white of the text fails.
            for (int i = 0; i < size; ++i)
                for (const auto& [x, y] : {std::pair{i, 0}, std::pair{i, size - 1}, std::pair{0, i}, std::pair{size - 1, i}})
                    EXPECT_NE(p.at(x, y), 0xFFFFFFFFu) << text << " at " << size << ": " << x << "," << y;
        }
}

TEST(TrayWin, TheDefaultSizeIsTheSmallIconSize) {
    HICON icon = make_icon("QR");
    EXPECT_EQ(read_icon(icon).size, std::max(16, GetSystemMetrics(SM_CXSMICON)));
    DestroyIcon(icon);
}

TEST(TrayWin, FontHeightFollowsTheTextLength) {
    for (const auto& c : zv_test::TEXT_CASES) {
        // For size 16 and "HH" the height is 9, so 0.72 * 9 = 6.48 and 5 to 7 rows pass. For size
        // 32, "HH" at 20 gives 14.4, so 13 to 15 pass.
        const int rows = ink_rows(draw(std::string(c.text), "#000000", "#ffffff", c.size), 0xFFFFFFFFu);
        EXPECT_NEAR(rows, zv_test::CAP_HEIGHT * c.font_height, zv_test::CAP_SLACK) << c.size << " " << c.text;
    }
}

// The shell's text fields end with a null; a longer limit would have the
// copy clip a text again, maybe inside a pair, a shorter one waste room.
TEST(TrayWin, TheTextLimitsFillTheShellsFields) {
    // Only the array sizes of this structure matter; it is never handed to the shell.
    const NOTIFYICONDATAW fields{};
    EXPECT_EQ(std::size(fields.szTip), TIP_UNITS + 1);
    EXPECT_EQ(std::size(fields.szInfoTitle), INFO_TITLE_UNITS + 1);
    EXPECT_EQ(std::size(fields.szInfo), INFO_UNITS + 1);
}

TEST(TrayWin, TheMenuFollowsTheTable) {
    std::vector<MenuItem> table;
    // An entry without a command gets id 0, the mark of a separator.
    for (const auto& entry : zenvel::TRAY_MENU)
        table.push_back({entry.command ? static_cast<int>(*entry.command) : 0, std::string(entry.label)});
    HMENU menu = build_menu(table);
    ASSERT_EQ(GetMenuItemCount(menu), int(table.size()));
    for (std::size_t i = 0; i < table.size(); ++i) {
        wchar_t label[64] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
        info.dwTypeData = label;
        info.cch = 64;
        // TRUE looks the item up by position. Looking up by id would not tell separators apart, as
        // they all have id 0.
        ASSERT_TRUE(GetMenuItemInfoW(menu, UINT(i), TRUE, &info));
        EXPECT_EQ((info.fType & MFT_SEPARATOR) != 0, table[i].id == 0) << i;
        EXPECT_EQ(int(info.wID), table[i].id) << i;
        if (table[i].id) {
            EXPECT_EQ(zv_core::platform::narrow(label), table[i].label) << i;
        }
    }
    DestroyMenu(menu);
}

class Icon : public ::testing::Test {
protected:
    // Stops the icon before any member goes, also when an assertion ended the test early.
    ~Icon() override { tray.stop(); }

    // Must be declared before tray: the callback points into it, and members are destroyed in
    // reverse order, so it outlives the icon that reports to it.
    TrayEvents seen;
    Tray tray{"Osterlin-Zenvel", {{1, "打開主畫面"}, {0, ""}, {9, "結束"}}, seen.callback()};
};

TEST_F(Icon, ClicksOnTheIconOrItsBalloonReportClick) {
    ASSERT_TRUE(tray.start());
    HWND window = FindWindowW(CLASS_NAME, nullptr);
    ASSERT_NE(window, nullptr);
    // The shell's version-4 callback: the event in the low word.
    for (UINT event : {UINT(WM_LBUTTONUP), UINT(WM_MOUSEMOVE), UINT(WM_LBUTTONDBLCLK), UINT(WM_LBUTTONDOWN),
                       UINT(NIN_BALLOONUSERCLICK), UINT(NIN_BALLOONTIMEOUT)})
        EXPECT_EQ(SendMessageW(window, MSG_TRAY, 0, MAKELPARAM(event, 1)), 0);
    // SendMessageW returns only once the window has handled the message, so the events are read
    // without waiting. Of the six messages sent, three must report a click and the others nothing.
    const std::vector<TrayEvents::Event> click{{Event::Kind::click}, {Event::Kind::click}, {Event::Kind::click}};
    EXPECT_EQ(seen.events(), click);
}

TEST_F(Icon, ChangesAndBalloonsOnlyWhileRunning) {
    EXPECT_FALSE(tray.set_icon("QR", "#3d9a50"));
    EXPECT_FALSE(tray.balloon("Zenvel", "not yet"));
    ASSERT_TRUE(tray.start());
    // Overlong texts must be accepted: 200, 100 and 300 characters against shell fields of 128, 64
    // and 256 units, each including its null.
    EXPECT_TRUE(tray.set_icon("QR", "#3d9a50", "#ffffff", std::string(200, 't')));
    EXPECT_TRUE(tray.balloon(std::string(100, 'T'), std::string(300, 'x')));
    tray.stop();
    // The window must already be gone when stop returns, not some time later.
    EXPECT_EQ(FindWindowW(CLASS_NAME, nullptr), nullptr);
    EXPECT_FALSE(tray.set_icon("--", "#6f6c65"));
    EXPECT_FALSE(tray.balloon("Zenvel", "gone"));
}

TEST_F(Icon, ASecondProcessWakesTheFirst) {
    const auto wake = [] { return zv_core::platform::run_process(kProbe, {"wake"}, 60s); };
    EXPECT_EQ(wake().exit_code, 1);  // nobody to wake yet
    ASSERT_TRUE(tray.start());
    EXPECT_EQ(wake().exit_code, 0);
    const std::vector<TrayEvents::Event> show{{Event::Kind::show}};
    // The request comes from another process, so the event may be recorded after the probe has
    // exited; hence wait_for and not events().
    EXPECT_EQ(seen.wait_for(1), show);
    tray.stop();
    EXPECT_EQ(wake().exit_code, 1);
}

TEST_F(Icon, AnInstallersQuitMessageAsksToEnd) {
    ASSERT_TRUE(tray.start());
    // PostMessageW only queues the message, so the event has to be waited for.
    ASSERT_TRUE(PostMessageW(FindWindowW(CLASS_NAME, nullptr), MSG_QUIT, 0, 0));
    const std::vector<TrayEvents::Event> quit{{Event::Kind::quit}};
    EXPECT_EQ(seen.wait_for(1), quit);
}

TEST(TrayWin, StopReturnsInTimeWhileTheIconThreadHangs) {
    // The callback holds these by reference and runs on the icon's thread, so they must stay alive
    // until that thread has left it.
    std::atomic<bool> entered{false}, release{false};
    auto tray = std::make_unique<Tray>("Osterlin-Zenvel", std::vector<MenuItem>{},
                                       [&](const Event&) {
                                           entered = true;
                                           while (!release) std::this_thread::sleep_for(10ms);
                                       });
    ASSERT_TRUE(tray->start());
    // Waking from within the same process is enough to get the icon's thread into the callback,
    // where it stays until release is set.
    ASSERT_TRUE(wake_existing());
    ASSERT_TRUE(zv_test::wait_until([&] { return entered.load(); }));
    const auto t0 = std::chrono::steady_clock::now();
    tray->stop();
    const auto waited = std::chrono::steady_clock::now() - t0;
    // The two bounds bracket the time stop gives a hung thread: it must give up before 4.5
    // seconds, but not before 2.5.
    EXPECT_LT(waited, 4500ms);
    EXPECT_GE(waited, 2500ms);  // it did wait for the thread
    EXPECT_FALSE(tray->set_icon("QR", "#3d9a50"));
    // The Tray may go while its thread still runs: the thread keeps what it
    // uses.
    tray.reset();
    // Set only after the Tray is gone, so the thread finishes its callback without it. The wait
    // for the window to vanish keeps the captured flags in scope meanwhile.
    release = true;
    EXPECT_TRUE(zv_test::wait_until([] { return FindWindowW(CLASS_NAME, nullptr) == nullptr; }));
}

TEST(SingleInstance, TheSecondProcessFindsTheGuardHeld) {
    const auto running = [] { return zv_core::platform::run_process(kProbe, {"running"}, 60s).exit_code; };
    EXPECT_EQ(running(), 1);
    // The call that answers false also takes the guard for this process, which is why the same
    // probe finds it held afterwards. The first probe's own hold ended with its process.
    EXPECT_FALSE(zenvel::already_running());
    EXPECT_EQ(running(), 0);
}

}  // namespace
