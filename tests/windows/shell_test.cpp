// The Win32 window applying the controller's records, in the test's own
// process: which controls a build makes, what a refresh shows and hides,
// the log through rebuilds, and a layout in which nothing overlaps at any
// zoom or screen scale.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "deck_ui/scale_rule.hpp"
#include "deck_ui/win/controls.hpp"
#include "deck_ui/win/log_view.hpp"
#include "zenvel/win/roles.hpp"
#include "zenvel/win/shell.hpp"
#include "zv_core/text/win_text.hpp"

namespace {

using zenvel_win::role_name;
namespace role = zenvel_win::role;

// Builds the record a build takes, for the given number of shares with share 1 selected. The
// optional parts follow the arguments: body(true, 1) has one tab, no close button and no timer
// choices, while body(false, 5) has five tabs and a disabled new-share button, because that needs
// fewer than five shares.
zenvel::BodyView body(bool locked = false, int shares = 1) {
    zenvel::BodyView b;
    for (int sid = 1; sid <= shares; ++sid) b.tabs.push_back({sid, "分享 " + std::to_string(sid), sid == 1});
    b.new_share_enabled = shares < 5;
    b.settings_file = "設定檔：C:\\users\\me\\AppData\\Roaming\\OsterlinZenvelPC\\settings.json";
    b.heading = "分享狀態";
    b.close_share_button = shares > 1;
    b.locked = locked;
    // A locked body leaves the timer choices unset, and the first test expects such a build to
    // make neither var_dur nor btn_timer.
    if (!locked) {
        b.timer_choices = {"10 分鐘", "1 小時", "指定時刻…"};
        b.timer_choice = "1 小時";
        b.timer_enabled = true;
    }
    b.timer = {locked ? "🔒 已鎖定到 11:00" : "設了就鎖定", locked ? "WARN" : "TEXT_FAINT", locked};
    b.channel = "lan";
    b.channel_enabled = true;
    b.ip_entries = {"192.168.1.20（Wi-Fi・Wi-Fi）"};
    // The selection is the entry's own text, so it has to be set after ip_entries is filled;
    // front() on an empty list is undefined.
    b.ip_selected = b.ip_entries.front();
    b.ip_enabled = true;
    b.steps = "① 手機連上和電腦同一個網路\n② 打開手機相機掃這個 QR Code\n③ 點跳出來的網址";
    b.new_url_enabled = true;
    b.pool_buttons_enabled = true;
    b.delete_enabled = true;
    b.pool_path = "C:\\Users\\me\\Downloads\\Zenvel";
    return b;
}

// Builds the record a refresh takes. It lists only share 1 and its timer is unlocked whatever body
// it is paired with, so a test can tell the refresh's texts from the build's.
zenvel::RefreshView refresh(bool hint, bool wan) {
    zenvel::RefreshView v;
    v.tabs = {{1, "● 分享 1", true}};
    v.dot = "up";
    v.state = "分享中（連接埠 8765）";
    v.state_colour = "TEXT";
    v.run_text = "停止分享";
    v.devices = "還沒有手機連進來";
    v.timer_enabled = true;
    v.timer = {"設了就鎖定", "TEXT_FAINT", false};
    v.qr.text = "找不到這台電腦的區網 IP";
    v.url = "http://192.168.1.20:8765/?k=First-Pass-Code1";
    // Keeps btn_copy disabled, which is why the expected Tab route further down does not have it.
    v.copy_enabled = false;
    if (hint) v.hint = {"這個位址是虛擬網卡的，手機多半連不到：選別的，或按「重新偵測」", "WARN"};
    // wan sets both the flag and the warning text, so the two agree in either case.
    v.fw = {"還沒開放連接埠 8765。手機打不開網頁時，按右邊開放（跳 UAC 按「是」）", "WARN", "開放防火牆", true, wan,
            wan ? "外網開放還在：連接埠 8765 的規則留著，不用時請關閉。" : ""};
    v.pool_path = "C:\\Users\\me\\Downloads\\Zenvel";
    v.summary = {"目前 0 個檔案，共 0 B（只算第一層）", "TEXT_DIM"};
    return v;
}

struct Child {
    std::string role;
    HWND hwnd;
};

// EnumChildWindows hands back the vector's address through the LPARAM. Returning TRUE keeps the
// enumeration going; FALSE would end it at the first control.
BOOL CALLBACK collect(HWND hwnd, LPARAM out) {
    reinterpret_cast<std::vector<Child>*>(out)->push_back({role_name(GetDlgCtrlID(hwnd)), hwnd});
    return TRUE;
}

// Gives each test its own Shell and looks controls up by the role name behind their control id.
// Tests keep no list of handles: children() enumerates the live windows on each call, so a lookup
// after a rebuild finds what is there now.
class Window : public ::testing::Test {
protected:
    // Runs once, before the first fixture object and therefore before any Shell member is
    // constructed, so the control classes are registered by the time a window is made.
    static void SetUpTestSuite() {
        const INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&controls);
        deck_ui::win::load_rich_edit();
    }

    // EnumChildWindows also goes down into children of children, so controls that sit on an inner
    // page are found from the top window.
    std::vector<Child> children() const {
        std::vector<Child> all;
        EnumChildWindows(shell.window(), collect, reinterpret_cast<LPARAM>(&all));
        return all;
    }
    // A null result means that no control has this role, and the tests use that to check what a
    // build leaves out.
    HWND find(const std::string& name) const {
        for (const auto& child : children())
            if (child.role == name) return child.hwnd;
        return nullptr;
    }
    std::string text(const std::string& name) const { return deck_ui::win::text_of(find(name)); }
    // Screen coordinates, so controls with different parents can be compared directly.
    RECT rect(HWND hwnd) const {
        RECT r;
        GetWindowRect(hwnd, &r);
        return r;
    }
    // The refresh fills controls the build has made, so the build comes first. The window must be
    // shown too: IsWindowVisible is false for a child as long as any of its parents is hidden.
    void show(const zenvel::BodyView& b, const zenvel::RefreshView& v) {
        shell.build(b);
        shell.refresh(v);
        ShowWindow(shell.window(), SW_SHOW);
    }

    zenvel_win::Shell shell;
};

TEST_F(Window, ABuildMakesTheControlsItsRecordAsksFor) {
    show(body(false, 3), refresh(false, false));
    for (const char* name : {"tab_1", "tab_2", "tab_3", "btn_new", "btn_close_share", "var_dur", "btn_timer",
                             "btn_run", "lbl_qr", "log", "var_autostart", "btn_zoom_in"})
        EXPECT_NE(find(name), nullptr) << name;
    EXPECT_EQ(text("btn_run"), "停止分享");
    EXPECT_EQ(text("tab_1"), "● 分享 1");  // the refresh's text, only for shares with a tab

    // Building again on the same shell must also remove what the new record no longer asks for,
    // here two tabs, the close button and the timer controls.
    show(body(true, 1), refresh(false, false));
    for (const char* name : {"var_dur", "btn_timer", "tab_2", "btn_close_share"}) EXPECT_EQ(find(name), nullptr) << name;
    // The body said locked and WARN. The unlocked text and its colour come from the refresh that
    // followed, so a refresh overrides what the build put there.
    EXPECT_EQ(text("lbl_timer"), "設了就鎖定");
    EXPECT_EQ(deck_ui::win::look_of(find("lbl_timer"))->colour, "TEXT_FAINT");
}

// Applies three refreshes to a single build, so rows must appear, vanish and change without the
// controls being built anew.
TEST_F(Window, ARefreshShowsAndLeavesOutRows) {
    show(body(), refresh(true, true));
    // The record's address has no line break; the window puts one in front of "?k=", so the code
    // starts on a line of its own.
    EXPECT_EQ(text("lbl_url"), "http://192.168.1.20:8765/\n?k=First-Pass-Code1") << "the pass code never wraps";
    EXPECT_TRUE(IsWindowVisible(find("lbl_iphint")));
    EXPECT_TRUE(IsWindowVisible(find("btn_close_wan")));
    EXPECT_FALSE(IsWindowEnabled(find("btn_copy")));
    // Taken while the hint row is present, to compare with the label's place after the hint has
    // gone.
    const LONG fw_with_hint = rect(find("lbl_fw")).top;

    shell.refresh(refresh(false, false));
    EXPECT_FALSE(IsWindowVisible(find("lbl_iphint")));
    EXPECT_FALSE(IsWindowVisible(find("btn_close_wan")));
    // The hint's row takes no room once it is gone.
    EXPECT_LT(rect(find("lbl_fw")).top, fw_with_hint);

    zenvel::RefreshView stopped = refresh(false, false);
    stopped.state = "已停止";
    stopped.state_colour = "ERR";
    stopped.run_text = "開始分享";
    stopped.copy_enabled = true;
    shell.refresh(stopped);
    EXPECT_EQ(text("lbl_state"), "已停止");
    EXPECT_EQ(deck_ui::win::look_of(find("lbl_state"))->colour, "ERR");
    EXPECT_EQ(text("btn_run"), "開始分享");
    EXPECT_TRUE(IsWindowEnabled(find("btn_copy")));
}

// With 200 extra letters the text is far wider than the row, so it has to be cut.
const std::string kLongTextLine = "💬 iPhone 傳來的文字：https://example.com/" + std::string(200, 'q');

// A phone's latest text: one line, cut to the width it has, with its copy
// button beside it; without one the row takes no room.
TEST_F(Window, TheLatestTextTakesOneLineBesideItsCopyButton) {
    show(body(), refresh(false, false));
    EXPECT_FALSE(IsWindowVisible(find("lbl_text")));
    EXPECT_FALSE(IsWindowVisible(find("btn_copy_text")));
    // The timer label lies below the text row, so its top shows whether that row takes room: lower
    // with a text, and back at exactly this value without one.
    const LONG timer_without = rect(find("lbl_timer")).top;

    zenvel::RefreshView with_text = refresh(false, false);
    with_text.text_line = kLongTextLine;
    shell.refresh(with_text);
    const HWND line = find("lbl_text");
    EXPECT_TRUE(IsWindowVisible(line));
    EXPECT_TRUE(IsWindowVisible(find("btn_copy_text")));
    EXPECT_EQ(text("btn_copy_text"), "📋 複製文字");
    const std::string shown = text("lbl_text");
    EXPECT_TRUE(shown.starts_with("💬 iPhone 傳來的文字：https://example.com/qqq")) << shown;
    EXPECT_TRUE(shown.ends_with("qq…")) << shown;
    const RECT box = rect(line);
    // Measures the text as shown, with its ellipsis, against the box it has to fit in.
    EXPECT_LE(deck_ui::win::text_width(line), box.right - box.left);
    // At a width of 10000 the short device text stays on one line, so its height is that of a
    // single line. A box lower than twice that cannot hold two lines.
    EXPECT_LT(box.bottom - box.top, 2 * deck_ui::win::label_height(find("lbl_dev"), 10000));
    EXPECT_LE(box.right, rect(find("btn_copy_text")).left);
    EXPECT_GT(rect(find("lbl_timer")).top, timer_without);

    // A short one is shown whole.
    with_text.text_line = "💬 手機 傳來的文字：短";
    // The full text must return without an ellipsis, so the row is set from the new record and not
    // from the cut text.
    shell.refresh(with_text);
    EXPECT_EQ(text("lbl_text"), "💬 手機 傳來的文字：短");

    shell.refresh(refresh(false, false));
    EXPECT_FALSE(IsWindowVisible(find("lbl_text")));
    EXPECT_FALSE(IsWindowVisible(find("btn_copy_text")));
    EXPECT_EQ(rect(find("lbl_timer")).top, timer_without);
}

// Lines logged before a rebuild must still be there after it, and the next line must be added
// behind them.
TEST_F(Window, TheLogKeepsItsLinesThroughABuildAndComesBeforeTheFooterInTabOrder) {
    show(body(), refresh(false, false));
    shell.log("▶ 開始分享", zenvel::LogTag::ok);
    shell.log("📥 收到：a.jpg\n", zenvel::LogTag::ok);
    show(body(false, 2), refresh(false, false));
    shell.log("第三行", zenvel::LogTag::plain);
    // The second line was logged with its own newline and the others without, yet one break
    // separates each pair and none follows the last.
    EXPECT_EQ(text("log"), "▶ 開始分享\r\n📥 收到：a.jpg\r\n第三行");

    std::vector<std::string> order;
    // Walks the siblings from the top of the z-order down, which is the order Windows uses for Tab
    // between controls of one parent.
    for (HWND at = GetWindow(GetParent(find("log")), GW_CHILD); at; at = GetWindow(at, GW_HWNDNEXT))
        order.push_back(role_name(GetDlgCtrlID(at)));
    const auto at = [&](const char* name) { return std::find(order.begin(), order.end(), name) - order.begin(); };
    EXPECT_EQ(at("log"), at("var_close_to_tray") + 1);
    EXPECT_LT(at("log"), at("btn_exit"));
}

// Text for failure messages, such as "(0,0)-(100,32)" for left, top, right and bottom.
std::string describe(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

// Tab's route as the window's keyboard loop walks it: every enabled button
// (the copy button is not, without an address), list, chosen radio button
// and check box, the log before the footer.
TEST_F(Window, TabVisitsTheControlsInReadingOrder) {
    show(body(false, 2), refresh(false, false));
    std::vector<std::string> route;
    HWND at = find("tab_1");
    // The limit of 40 steps ends the walk if it never comes back to tab_1; a full round has 22
    // stops.
    for (int step = 0; step < 40 && at; ++step) {
        route.push_back(role_name(GetDlgCtrlID(at)));
        at = GetNextDlgTabItem(shell.window(), at, FALSE);
        // GetNextDlgTabItem wraps round after the last control, so meeting tab_1 again completes
        // the round.
        if (at == find("tab_1")) break;
    }
    const std::vector<std::string> expected{
        "tab_1",        "tab_2",         "btn_new",          "btn_newurl",
        "btn_run",      "btn_close_share", "var_dur",        "btn_timer",     "var_ch_lan",
        "var_ip",       "btn_redetect",  "btn_fw",           "btn_open_pool", "btn_chpool",
        "btn_rspool",   "var_allow_delete", "var_autostart", "var_close_to_tray", "log",
        "btn_exit",     "btn_zoom_in",   "btn_zoom_out"};
    EXPECT_EQ(route, expected);
}

// One case of the layout test: the user's zoom factor and the screen's dots per inch, where 96 is
// Windows' 100 %.
struct Scene {
    double zoom;
    int dpi;
};

class Layout : public Window, public ::testing::WithParamInterface<Scene> {};

// No two visible controls share a pixel, and each lies inside the page's
// width, wherever texts wrap.
TEST_P(Layout, NothingOverlapsAndEverythingFitsTheWidth) {
    // Zoom and screen scale are both set before the build, so the controls are laid out at the
    // final size from the start.
    deck_ui::scale().set_zoom(GetParam().zoom);
    RECT r;
    GetWindowRect(shell.window(), &r);
    shell.dpi_changed(GetParam().dpi, r);
    // Hint, open WAN rule, a long text line and five shares together bring out the optional rows
    // at once, the hardest case for the layout.
    zenvel::RefreshView everything = refresh(true, true);
    everything.text_line = kLongTextLine;
    show(body(false, 5), everything);
    std::vector<Child> shown;
    for (const auto& child : children())
        if (IsWindowVisible(child.hwnd) && !child.role.empty()) shown.push_back(child);
    // Stops the test if too few controls are visible, since the pair check below would pass on an
    // empty list.
    ASSERT_GT(shown.size(), 40u);
    const HWND page = GetParent(find("btn_run"));
    RECT page_rect;
    GetWindowRect(page, &page_rect);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const RECT a = rect(shown[i].hwnd);
        EXPECT_GE(a.left, page_rect.left) << shown[i].role;
        EXPECT_LE(a.right, page_rect.right) << shown[i].role;
        // Starting at i + 1 checks each pair once and never a control against itself.
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            const RECT b = rect(shown[j].hwnd);
            RECT both;
            // IntersectRect returns zero for rectangles that merely touch, as (0,0)-(100,32) and
            // (100,0)-(200,32) do, so neighbours may share an edge.
            EXPECT_FALSE(IntersectRect(&both, &a, &b))
                << shown[i].role << " " << describe(a) << " / " << shown[j].role << " " << describe(b);
        }
    }
    // Sizes follow the scale: the run button is 100 by 32 design pixels.
    const RECT run = rect(find("btn_run"));
    EXPECT_EQ(run.right - run.left, deck_ui::px(100));
    EXPECT_EQ(run.bottom - run.top, deck_ui::px(32));
}

// Three zooms at 96 dpi, then screens at 150 % and 200 %, the last one combined with a zoom of
// 1.3.
INSTANTIATE_TEST_SUITE_P(ZoomsAndScales, Layout,
                         ::testing::Values(Scene{0.8, 96}, Scene{1.0, 96}, Scene{1.6, 96}, Scene{1.0, 144},
                                           Scene{1.3, 192}));

}  // namespace
