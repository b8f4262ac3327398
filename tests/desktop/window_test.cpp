// The window applied from the controller's records, found by role names:
// tabs and heading, the locked and stopped controls, the steps text and the
// hint, zoom rebuilds, the log across rebuilds, the check boxes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QTimer>
#include <QComboBox>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QTextBlock>
#include <QPlainTextEdit>
#include <cstdlib>
#include <filesystem>

#include "deck_ui/btn.hpp"
#include "deck_ui/dot.hpp"
#include "deck_ui/log_box.hpp"
#include "deck_ui/palette.hpp"
#include "window_fixture.hpp"
#include "zenvel/view/qr_view.hpp"
#include "zenvel/qt/elided_label.hpp"
#include "zenvel/qt/refresh.hpp"
#include "zenvel/qt/widgets.hpp"

namespace {

using namespace zv_test;
using deck_ui::Btn;
using zenvel_qt::qs;

// The helpers look their widgets up at each call, so they stay valid after a rebuild has replaced
// the controls.
class Window : public WindowTest {
protected:
    // The role name belongs to a container; the text is in the label inside it.
    QString heading() { return find<QWidget>("lbl_heading")->findChild<QLabel*>()->text(); }
    // The share ids that have a tab button, in the container's order. Comparing the whole list
    // also catches a button left behind by a closed share.
    std::vector<int> tab_map() {
        std::vector<int> sids;
        for (const auto& [sid, btn] : c().tab_btns) sids.push_back(sid);
        return sids;
    }
    // Reads the palette rather than painted pixels, so no repaint has to come first.
    static QColor text_colour(QWidget* w) { return w->palette().color(QPalette::WindowText); }
};

TEST_F(Window, OneShareThenTwoThenOneAgain) {
    auto& a = start();
    ASSERT_NE(find<Btn>("tab_1"), nullptr);
    EXPECT_EQ(find<Btn>("tab_1")->text(), "分享 1");
    EXPECT_EQ(find<Btn>("tab_1")->kind(), "primary");
    EXPECT_EQ(heading(), "分享狀態");
    EXPECT_EQ(find("btn_close_share"), nullptr);
    EXPECT_EQ(tab_map(), (std::vector<int>{1}));

    // Answers the folder question that the press below raises. The press runs the whole operation
    // before it returns, so the answer must be in place first.
    ops->dir_answers = {folder("two")};
    press(find("btn_new"));
    ASSERT_EQ(a.shares().size(), 2u);
    // The new share becomes the shown one, so tab 1 drops to ghost. With two shares the heading
    // must say whose state it is, and only then is there a button to close one.
    EXPECT_EQ(find<Btn>("tab_1")->kind(), "ghost");
    EXPECT_EQ(find<Btn>("tab_2")->kind(), "primary");
    EXPECT_EQ(find<Btn>("tab_2")->text(), "分享 2");
    EXPECT_EQ(heading(), "「分享 2」的狀態");
    EXPECT_NE(find("btn_close_share"), nullptr);
    EXPECT_EQ(tab_map(), (std::vector<int>{1, 2}));

    // Share 2 has never been stopped, so closing it asks nothing.
    a.stop_share(a.cur());
    press(find("btn_close_share"));
    EXPECT_EQ(tab_map(), (std::vector<int>{1}));
    EXPECT_EQ(find("tab_2"), nullptr);
    EXPECT_EQ(find("btn_close_share"), nullptr);
    EXPECT_EQ(heading(), "分享狀態");
}

TEST_F(Window, NewShareButtonOffAtFiveShares) {
    auto& a = start();
    // Starts at 2 because share 1 exists already. The button is checked before each addition, that
    // is with 1 to 4 shares open, and must go off once the fifth is there.
    for (int i = 2; i <= 5; ++i) {
        EXPECT_TRUE(find<Btn>("btn_new")->enabled()) << i;
        a.new_share(folder("pool" + std::to_string(i)));
    }
    EXPECT_FALSE(find<Btn>("btn_new")->enabled());
    EXPECT_NE(find("tab_5"), nullptr);
}

TEST_F(Window, LockedShareDisablesItsControlsButNotTheGlobalOptions) {
    auto& a = start();
    ASSERT_TRUE(a.set_timer(60, std::nullopt, /*confirm=*/false));
    EXPECT_EQ(find<Btn>("tab_1")->text(), "分享 1 🔒");
    // A locked share's timer row has no duration menu or button at all, so the lookups give null;
    // the other locked controls further down stay in place and are only disabled.
    EXPECT_EQ(find("var_dur"), nullptr);
    EXPECT_EQ(find("btn_timer"), nullptr);
    auto* timer = find<QLabel>("lbl_timer");
    EXPECT_EQ(text_colour(timer), QColor(deck_ui::WARN));
    EXPECT_TRUE(timer->font().bold());
    EXPECT_TRUE(timer->text().startsWith("🔒 已鎖定："));

    struct Role {
        const char* name;
        bool enabled;
    };
    // The last two options belong to the program and not to one share, so the lock leaves them
    // usable.
    const std::vector<Role> locked{{"var_ch_lan", false},   {"var_ch_ppp", false},   {"var_ip", false},
                                   {"var_allow_delete", false}, {"var_autostart", true}, {"var_close_to_tray", true}};
    for (const Role& r : locked) EXPECT_EQ(find(r.name)->isEnabled(), r.enabled) << r.name;
    for (const char* name : {"btn_newurl", "btn_chpool", "btn_rspool"})
        EXPECT_FALSE(find<Btn>(name)->enabled()) << name;

    // The delete option is refused while locked, and the box shows the
    // value still in effect.
    find<QCheckBox>("var_allow_delete")->setChecked(true);
    // A click on the disabled box would do nothing, so the test ticks it and calls the controller
    // itself. The controller must refuse the change and also put the tick back.
    a.toggle_option(zenvel::Option::allow_delete, true);
    EXPECT_FALSE(find<QCheckBox>("var_allow_delete")->isChecked());
    EXPECT_FALSE(a.cur().allow_delete);

    // An unlocked share shown after a switch has all of them again.
    a.new_share(folder("two"));
    // The lock belongs to share 1 and its tab keeps the mark, while the controls follow share 2,
    // which is now the shown one.
    EXPECT_EQ(find<Btn>("tab_1")->text(), "分享 1 🔒");
    // All six are expected to be on here, whatever the table says for a locked share.
    for (const Role& r : locked) EXPECT_TRUE(find(r.name)->isEnabled()) << r.name;
    for (const char* name : {"btn_newurl", "btn_chpool", "btn_rspool", "btn_timer"})
        EXPECT_TRUE(find<Btn>(name)->enabled()) << name;
    EXPECT_NE(find("var_dur"), nullptr);
}

TEST_F(Window, StoppedThenStartedByTheRunButton) {
    // Must be set before start(), which writes `stored` to the settings file. Share 1 then comes
    // up stopped.
    stored.autostart = false;
    auto& a = start();
    EXPECT_EQ(find<Btn>("tab_1")->text(), "分享 1（停）");
    EXPECT_FALSE(find("var_dur")->isEnabled());
    EXPECT_FALSE(find<Btn>("btn_timer")->enabled());
    EXPECT_EQ(find<deck_ui::Dot>("dot")->state(), "down");
    EXPECT_EQ(find<QLabel>("lbl_state")->text(), "已停止，手機連不進來");
    EXPECT_EQ(text_colour(find("lbl_state")), QColor(deck_ui::ERR));
    EXPECT_EQ(find<Btn>("btn_run")->text(), "開始分享");
    EXPECT_EQ(find<QLabel>("lbl_qr")->text(), "分享已停止\n\n按「開始分享」");
    // A QLabel holds either a text or a pixmap. While stopped it must be the text, with no old
    // code left to scan; once sharing runs, the two checks are the other way round.
    EXPECT_TRUE(find<QLabel>("lbl_qr")->pixmap().isNull());
    EXPECT_EQ(find<QLabel>("lbl_url")->text(), "");
    EXPECT_FALSE(find<Btn>("btn_copy")->enabled());
    EXPECT_EQ(find<QLabel>("lbl_dev")->text(), "");

    press(find("btn_run"));
    ASSERT_TRUE(a.cur().running());
    // Asked of the running server, so the state line and the address are compared with the port it
    // really uses.
    const int port = a.cur().server.port();
    EXPECT_EQ(find<Btn>("tab_1")->text(), "分享 1");
    EXPECT_EQ(find<deck_ui::Dot>("dot")->state(), "up");
    EXPECT_EQ(find<QLabel>("lbl_state")->text(), qs("分享中（連接埠 " + std::to_string(port) + "）"));
    EXPECT_EQ(text_colour(find("lbl_state")), QColor(deck_ui::TEXT));
    EXPECT_EQ(find<Btn>("btn_run")->text(), "停止分享");
    EXPECT_EQ(find<QLabel>("lbl_url")->text(),
              qs("http://192.168.1.20:" + std::to_string(port) + "/?k=First-Pass-Code1"));
    EXPECT_FALSE(find<QLabel>("lbl_qr")->pixmap().isNull());
    EXPECT_EQ(find<QLabel>("lbl_qr")->text(), "");
    EXPECT_TRUE(find<Btn>("btn_copy")->enabled());
    EXPECT_TRUE(find("var_dur")->isEnabled());
    EXPECT_TRUE(find<Btn>("btn_timer")->enabled());
    EXPECT_EQ(find<QLabel>("lbl_dev")->text(), "還沒有手機連進來");
}

// A phone's text shows on one line under the transfers, cut to the width
// it has, and its button copies all of it without a log line; there is no
// row before the first text or once the share stops.
TEST_F(Window, TheLatestTextShowsOnOneLineAndItsButtonCopiesItWhole) {
    auto& a = start();
    QWidget* row = find("text_box");
    ASSERT_NE(row, nullptr);
    // isVisibleTo() asks about the row and its parents below the window, so the answer does not
    // depend on whether the window itself is on the screen.
    EXPECT_FALSE(row->isVisibleTo(&shell->window()));

    // One text with markup, a line break and 300 letters: the markup must show as typed, the break
    // must turn into ⏎, and the length forces the cut.
    const std::string text = "<b>第一行</b>\nhttps://example.com/" + std::string(300, 'q');
    a.cur().server.event(zv_core::TextEvent{"192.168.1.50", text});
    // poll() lets the controller take the event from the server; the processEvents() after it lays
    // the row out, which the width and height checks below need.
    a.poll();
    QApplication::processEvents();
    EXPECT_TRUE(row->isVisibleTo(&shell->window()));
    auto* line = find<zenvel_qt::ElidedLabel>("lbl_text");
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->text().startsWith("💬 手機 傳來的文字：<b>第一行</b> ⏎ https://example.com/qqq")) << line->text().toStdString();
    EXPECT_EQ(line->textFormat(), Qt::PlainText) << "a phone's markup is shown, never applied";
    // The cut is looked for in shown_text(), not in text(): it has to end in an ellipsis and
    // measure no wider than the label.
    const QString shown = line->shown_text();
    EXPECT_TRUE(shown.startsWith("💬 手機")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("…")) << shown.toStdString();
    EXPECT_LE(line->fontMetrics().horizontalAdvance(shown), line->width());
    // Less than two line spacings leaves room for margins but not for a second line.
    EXPECT_LT(line->height(), 2 * line->fontMetrics().lineSpacing());
    auto* copy = find<Btn>("btn_copy_text");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->text(), "📋 複製文字");

    const QString log_before = c().log->text();
    // A known other value goes in first, so the check after the press cannot pass on something
    // already on the clipboard. What is copied must be the phone's text with its real line break,
    // not the line as shown.
    QGuiApplication::clipboard()->setText("before");
    press(copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), qs(text));
    EXPECT_EQ(c().log->text(), log_before);

    a.stop_share(a.cur());
    EXPECT_FALSE(find("text_box")->isVisibleTo(&shell->window()));
}

TEST_F(Window, StepsTextAndHintFollowTheChannel) {
    struct Case {
        std::string channel;
        QString first_step;
        QString hint;  // empty: the hint row is not shown
    };
    const std::vector<Case> cases{
        {"lan", "① 手機連上和電腦同一個網路（同一台分享器的 Wi-Fi）", ""},
        {"ppp", "① 手機用行動網路（4G／5G）或任何 Wi-Fi 都可以",
         "⚠外網通道：知道網址的人在哪裡都連得到，傳輸沒加密，用完請停止分享。重撥換 IP 時 QR Code 會自動換新。"},
    };
    // Inside the loop `c` is the case and hides the fixture's c(), so controls are reached through
    // find().
    for (const Case& c : cases) {
        stored.channel = c.channel;
        // The fake has a PPP address in both passes, next to the LAN one from the constructor.
        // What differs is the chosen channel alone, so that is what decides on the hint.
        ops->ppp = {ppp_ip("61.64.1.2")};
        start();
        EXPECT_EQ(find<QLabel>("lbl_steps")->text().split('\n').front(), c.first_step) << c.channel;
        EXPECT_EQ(find<QLabel>("lbl_steps")->text().split('\n').size(), 3) << c.channel;
        EXPECT_EQ(find<QRadioButton>(QString::fromStdString("var_ch_" + c.channel))->isChecked(), true);
        EXPECT_EQ(find("iphint_box")->isVisibleTo(&shell->window()), !c.hint.isEmpty()) << c.channel;
        EXPECT_EQ(find<QLabel>("lbl_iphint")->text(), c.hint) << c.channel;
        if (!c.hint.isEmpty()) {
            EXPECT_EQ(text_colour(find("lbl_iphint")), QColor(deck_ui::WARN));
        }
        // start() makes the new shell before its assignment drops the old one. Without this reset
        // two windows and two controllers would be alive together for a moment.
        shell.reset();
        settle();
    }
}

TEST_F(Window, EmptyAddressListsSayWhy) {
    struct Case {
        std::string channel;
        QString entry, qr_start;
    };
    for (const Case& c : {Case{"lan", "（找不到區網 IP）", "找不到這台電腦的區網 IP"},
                          Case{"ppp", "（寬頻沒有撥上）", "寬頻（PPPoE）沒有撥上"}}) {
        stored.channel = c.channel;
        // Takes out the LAN address the constructor put in; no PPP address is set here either, so
        // both channels have nothing to offer.
        ops->lan.clear();
        start();
        auto* menu = find<QComboBox>("var_ip");
        // The menu is not left empty: its one entry gives the reason in place of an address, and
        // the QR area opens with the reason too.
        EXPECT_EQ(menu->count(), 1) << c.channel;
        EXPECT_EQ(menu->currentText(), c.entry) << c.channel;
        EXPECT_TRUE(find<QLabel>("lbl_qr")->text().startsWith(c.qr_start)) << c.channel;
        shell.reset();
        settle();
    }
}

TEST_F(Window, ZoomButtonsRebuildAndSaveButNotAtTheLimit) {
    auto& a = start();
    // Kept only to compare addresses and never dereferenced: press() ends with settle(), so the
    // old body may be deleted by the time it returns.
    QWidget* body = c().body;
    press(find("btn_zoom_in"));
    EXPECT_NE(c().body, body);
    EXPECT_DOUBLE_EQ(zv_core::load_settings().zoom, 1.1);
    EXPECT_FALSE(find<QLabel>("lbl_qr")->pixmap().isNull());
    EXPECT_EQ(find<Btn>("btn_run")->width(), 110);  // 100 design pixels at 1.1
    // The default 860 x 880 times 1.1.
    EXPECT_EQ(shell->window().size(), QSize(946, 968));

    body = c().body;
    press(find("btn_zoom_out"));
    EXPECT_NE(c().body, body);
    EXPECT_DOUBLE_EQ(zv_core::load_settings().zoom, 1.0);
    EXPECT_FALSE(find<QLabel>("lbl_qr")->pixmap().isNull());
    EXPECT_TRUE(a.cur().running());
    EXPECT_EQ(shell->window().size(), QSize(860, 880));
    EXPECT_EQ(shell->window().minimumSize(), QSize(760, 660));
}

TEST_F(Window, ZoomingInNearTheScreensEdgeKeepsTheWindowOnIt) {
    start();
    QWidget& w = shell->window();
    w.move(2000, 1000);  // on the 2560 x 1600 test screen
    while (deck_ui::scale().zoom() < deck_ui::ZOOM_MAX) press(find("btn_zoom_in"));
    // 860 x 880 times 1.6. From (2000, 1000) that would reach x = 3376 and y = 2408, so the window
    // has to move up and to the left.
    EXPECT_EQ(w.size(), QSize(1376, 1408));
    // QRect::right() is the last column inside, x + width - 1, so 2559 means flush with the 2560
    // px screen: 1184 + 1376 - 1.
    EXPECT_EQ(w.geometry().right(), 2559);
    EXPECT_EQ(w.geometry().bottom(), 1599);
    EXPECT_EQ(w.minimumSize(), QSize(1216, 1056));
}

TEST_F(Window, ZoomInAtTheTopChangesNothing) {
    stored.zoom = 1.6;
    start();
    const auto file = zv_core::settings_path();
    // Set back by an hour, so that any rewrite of the file shows, even where the file system keeps
    // coarse times.
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    // Read back instead of using the value just set, because the file system may have rounded it.
    const auto written = std::filesystem::last_write_time(file);
    QWidget* body = c().body;
    press(find("btn_zoom_in"));
    EXPECT_EQ(c().body, body);
    EXPECT_EQ(std::filesystem::last_write_time(file), written);
    EXPECT_DOUBLE_EQ(deck_ui::scale().zoom(), 1.6);
}

TEST_F(Window, LogSurvivesARebuildInTheDimColour) {
    auto& a = start();
    // Puts a line in the log that the rebuild below has to carry over.
    a.copy_url();
    const QString before = c().log->text();
    ASSERT_TRUE(before.contains("已複製網址："));
    press(find("btn_redetect"));
    const QString after = c().log->text();
    // The old text must come back whole and unchanged, with the new line following it.
    EXPECT_TRUE(after.startsWith(before + "\n"));
    EXPECT_TRUE(after.contains("找到 1 個區網 IP"));
    const QTextDocument* doc = c().log->txt->document();
    // The colour sits on the text fragment and not on the block, so the first fragment of the
    // block is asked.
    EXPECT_EQ(doc->firstBlock().begin().fragment().charFormat().foreground().color(), QColor(deck_ui::TEXT_FAINT));
    // Blocks are numbered from 0, so this is the last but one: with 5 blocks, number 3.
    EXPECT_EQ(doc->findBlockByNumber(doc->blockCount() - 2).begin().fragment().charFormat().foreground().color(),
              QColor(deck_ui::TEXT_FAINT));
}

TEST_F(Window, DeleteOptionClickedReachesTheServerAndTheSettings) {
    auto& a = start();
    // click() goes through the box's own signal as a user's click does, unlike the locked test,
    // which calls toggle_option() itself.
    find<QCheckBox>("var_allow_delete")->click();
    EXPECT_TRUE(a.cur().allow_delete);
    // Loads the settings anew, so it shows that the change was saved and not just held in the
    // controller.
    EXPECT_TRUE(zv_core::load_settings().allow_delete);
    EXPECT_TRUE(c().log->text().endsWith("手機刪除檔案：允許（丟回收桶）"));
    find<QCheckBox>("var_autostart")->click();
    EXPECT_FALSE(zv_core::load_settings().autostart);
}

TEST_F(Window, CloseButtonQuitsWithoutANotificationArea) {
    auto& a = start();
    ASSERT_TRUE(shell->window().isVisible());
    // `with_tray` is false here, so there is no icon to withdraw to and closing has to stop the
    // share as well.
    shell->window().close();
    EXPECT_FALSE(shell->window().isVisible());
    EXPECT_FALSE(a.cur().running());
}

TEST_F(Window, ExitButtonEndsTheMainLoop) {
    auto& a = start();
    // The timer fires only once exec() is running, so the button is pressed inside the loop it has
    // to end. If it did not end the loop, exec() would not return and the test would hang.
    QTimer::singleShot(0, [this] { press(find("btn_exit")); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(shell->window().isVisible());
    EXPECT_FALSE(a.cur().running());
}

TEST_F(Window, WindowTitleAndMinimumSize) {
    start();
    EXPECT_TRUE(shell->window().windowTitle().startsWith("Osterlin-Zenvel\u3000更新:"));
    EXPECT_EQ(shell->window().minimumSize(), QSize(760, 660));
    EXPECT_EQ(shell->window().size(), QSize(860, 880));
}

// The icon is rendered at build time; a size missing from the resource, or a
// 16 px picture that is not the fitted gold-on-dark drawing, shows here.
TEST_F(Window, WindowIconIsTheProgramsOwnAtEverySize) {
    start();
    const QIcon icon = shell->window().windowIcon();
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    for (int side : {16, 24, 32, 48, 64, 128, 256})
        EXPECT_TRUE(sizes.contains(QSize(side, side))) << side;

    const QImage small = icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
    // Stops here on a wrong size, since the loops below read 16 x 16 pixels.
    ASSERT_EQ(small.size(), QSize(16, 16));
    // Adds up the differences of the three channels: 8 off in each gives 24 and still counts, 9 in
    // each gives 27 and does not.
    const auto near = [](QRgb px, const char* colour) {
        const QColor want(colour);
        return std::abs(qRed(px) - want.red()) + std::abs(qGreen(px) - want.green()) +
                   std::abs(qBlue(px) - want.blue()) <= 24;
    };
    int gold = 0, dark = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const QRgb px = small.pixel(x, y);
            // Smoothed edge pixels are partly transparent and count as neither colour.
            if (qAlpha(px) < 255) continue;
            gold += near(px, deck_ui::GOLD);
            dark += near(px, deck_ui::BG);
        }
    // Rounded corners (the corner pixel all but clear after smoothing), then
    // a Z of whole-pixel bars: plenty of pure gold (about 50 pixels) on a
    // mostly dark square.
    EXPECT_LT(qAlpha(small.pixel(0, 0)), 32);
    EXPECT_GE(gold, 40);
    // Of 256 pixels the two limits claim 160, which leaves 96 for the corners and for blended
    // shades.
    EXPECT_GE(dark, 120);
}

// The code fills its area at any zoom and screen scale, whole: every module
// the same whole number of device pixels, the quiet zone kept.
TEST_F(Window, QrImageFillsItsAreaWithWholePixelsPerModule) {
    struct Case {
        int length;  // of the text
        int area;    // logical pixels
        qreal ratio;
        int module;  // device pixels per module
    };
    const std::vector<Case> cases{
        {40, 290, 1.0, 8},   // version 3, 35 modules: 280 of 290
        {40, 232, 1.0, 6},   // the lowered zoom of a small screen: still most of the area
        {40, 290, 1.5, 12},  // system scaling 1.5: 435 device pixels
        {40, 290, 2.0, 16},
        {43, 290, 1.0, 7},   // version 4, 39 modules
        {600, 290, 1.0, 2},  // a long text: small modules, never cut
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " at " + std::to_string(c.area) + " x" + std::to_string(c.ratio));
        // The text's length alone picks the code's version and with it the number of modules;
        // `side` includes the quiet zone.
        const zv_core::QrModules modules = zv_core::qr_modules(std::string(c.length, 'x'));
        ASSERT_TRUE(modules.ok()) << modules.error;
        const QImage image = zenvel_qt::qr_image(modules, c.area, c.ratio);
        ASSERT_EQ(image.width(), modules.side * c.module);
        ASSERT_EQ(image.height(), image.width());
        EXPECT_LE(image.width(), c.area * c.ratio);
        // With the limit above, this pins the module to the largest size that fits: 290 x 1.5 =
        // 435 device pixels, 35 modules of 12 take 420, and 420 + 35 = 455 would be too wide.
        EXPECT_GT(image.width() + modules.side, c.area * c.ratio) << "one more pixel per module would not fit";
        // The ratio travels with the image, so 420 device pixels at 1.5 are drawn 280 logical
        // pixels wide.
        EXPECT_EQ(image.devicePixelRatio(), c.ratio);
        // Dividing by the module size maps each pixel back to its module: at 8 px, pixel 17 lies
        // in module 2. Exact 0 or 255 rules out smoothing, and the ASSERT ends the test at the
        // first wrong pixel rather than reporting thousands.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ASSERT_EQ(qGray(image.pixel(x, y)), modules.is_dark(x / c.module, y / c.module) ? 0 : 255)
                    << x << "," << y;
    }
}

}  // namespace
