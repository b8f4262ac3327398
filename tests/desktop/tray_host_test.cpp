// The notification-area icon on a real X screen with a real tray host
// (trayer) beside the window: the icon is embedded and shows the shares'
// state, clicks and the menu reach the controller, balloons appear only
// while the window is hidden, and without a host the close button quits.
// The open menu is saved as a screenshot for people to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>
#include <functional>

#include "window_fixture.hpp"
#include "zenvel/view/tray_menu.hpp"

namespace {

using namespace zv_test;

// Where a window is on the screen, as the X server says.
QRect screen_rect(WId id) {
    QProcess info;
    info.start("xwininfo", {"-id", QString::number(id)});
    info.waitForFinished(10000);
    QRect r;
    for (const QString& line : QString::fromUtf8(info.readAllStandardOutput()).split('\n')) {
        const QString t = line.trimmed();
        const auto value = [&t] { return t.section(':', 1).trimmed().toInt(); };
        if (t.startsWith("Absolute upper-left X:")) r.moveLeft(value());
        if (t.startsWith("Absolute upper-left Y:")) r.moveTop(value());
        if (t.startsWith("Width:")) r.setWidth(value());
        if (t.startsWith("Height:")) r.setHeight(value());
    }
    return r;
}

// A real pointer click, through the X server.
void click_at(QPoint at, int button) {
    QProcess::execute("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "click",
                                  QString::number(button)});
}

// The toolkit's widget that the tray host embeds.
QWidget* embedded_icon() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (QByteArray(w->metaObject()->className()) == "QSystemTrayIconSys" && w->isVisible()) return w;
    return nullptr;
}

QMenu* open_menu() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible() && m->findChild<QAction*>("tray_item_1")) return m;
    return nullptr;
}

// The balloon the toolkit shows beside the icon, when one is shown.
QWidget* shown_balloon() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (QByteArray(w->metaObject()->className()) == "QBalloonTip" && w->isVisible()) return w;
    return nullptr;
}

QString balloon_texts(QWidget* balloon) {
    QStringList texts;
    for (QLabel* l : balloon->findChildren<QLabel*>()) texts << l->text();
    return texts.join('\n');
}

class TrayHost : public WindowTest {
protected:
    TrayHost() { with_tray = true; }
    ~TrayHost() override {
        shell.reset();
        settle();
        stop_host();
    }

    void start_host() {
        host.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "48"});
        ASSERT_TRUE(host.waitForStarted());
        ASSERT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 15000));
    }
    void stop_host() {
        if (host.state() == QProcess::NotRunning) return;
        host.kill();
        host.waitForFinished();
        // The next test starts its own host; this one must be gone first.
        EXPECT_TRUE(QTest::qWaitFor([] { return !QSystemTrayIcon::isSystemTrayAvailable(); }, 10000));
    }

    // The embedded icon's place on the screen, once it is embedded.
    QRect icon_rect() {
        QRect r;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                QWidget* icon = embedded_icon();
                if (icon) r = screen_rect(icon->winId());
                return r.width() > 0 && r.top() >= 0 && r.left() > 0;
            },
            15000))
            << "the host never shows the icon";
        return r;
    }
    // Whether the icon on the screen turns mostly the colour `rgb` (the
    // host repaints it a moment after it changed).
    bool icon_shows(QRgb rgb) {
        return QTest::qWaitFor(
            [&] {
                const QRect r = icon_rect();
                const QImage shot =
                    QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
                int hits = 0;
                for (int y = 0; y < shot.height(); ++y)
                    for (int x = 0; x < shot.width(); ++x) hits += (shot.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF);
                return hits * 4 > shot.width() * shot.height();
            },
            5000);
    }

    // Picks menu entry `item` on the screen. The controller gets the choice
    // on its next pump, so the caller names what the choice does: `done`.
    void choose(int item, const std::function<bool()>& done) {
        click_at(icon_rect().center(), 3);
        QMenu* menu = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (menu = open_menu()) != nullptr; }, 10000));
        QAction* action = menu->findChild<QAction*>(QString("tray_item_%1").arg(item));
        ASSERT_NE(action, nullptr);
        click_at(menu->mapToGlobal(menu->actionGeometry(action).center()), 1);
        ASSERT_TRUE(QTest::qWaitFor([] { return open_menu() == nullptr; }, 10000));
        ASSERT_TRUE(QTest::qWaitFor(done, 5000)) << "menu item " << item;
    }

    QProcess host;
    // The icon's wake socket stays inside the sandbox.
    ScopedEnv runtime{"XDG_RUNTIME_DIR", zv_core::path_utf8(home.path() / "run")};
};

TEST_F(TrayHost, TheIconIsEmbeddedAndAClickShowsTheWithdrawnWindow) {
    start_host();
    auto& a = start();
    ASSERT_TRUE(a.tray());
    EXPECT_TRUE(icon_shows(qRgb(0x3d, 0x9a, 0x50)));  // "QR": one share runs
    shell->window().close();
    ASSERT_TRUE(a.hidden());
    click_at(icon_rect().center(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !a.hidden(); }, 5000));
    EXPECT_TRUE(shell->window().isVisible());
}

TEST_F(TrayHost, TheOpenMenuOnTheScreen) {
    start_host();
    start();
    const QRect r = icon_rect();
    ASSERT_TRUE(icon_shows(qRgb(0x3d, 0x9a, 0x50)));
    // The menu opens below the pointer: near the icon's lower edge it
    // leaves the icon in sight.
    click_at(QPoint(r.center().x(), r.bottom() - 1), 3);
    QMenu* menu = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (menu = open_menu()) != nullptr; }, 10000));
    QStringList labels, listed;
    for (QAction* action : menu->actions()) labels << (action->isSeparator() ? "-" : action->text());
    for (const auto& entry : zenvel::TRAY_MENU)
        listed << (entry.command ? QString::fromUtf8(entry.label.data(), qsizetype(entry.label.size())) : "-");
    EXPECT_EQ(labels, listed);
    // The toolkit paints the menu as it handles the X server's expose, so
    // once exposed it is on the screen for the picture.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    const QString dir = qEnvironmentVariable("ZV_SCREENSHOTS");
    QDir().mkpath(dir);
    EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(dir + "/tray-qr-menu.png", "PNG"));
    menu->hide();
}

TEST_F(TrayHost, MenuItemsRunTheControllersOperations) {
    start_host();
    auto& a = start();
    a.new_share(folder("two"));
    ASSERT_TRUE(a.start_server());
    a.switch_(*a.share(1));
    ASSERT_TRUE(a.share(1)->running() && a.share(2)->running());
    // A click before the host shows the icon can go to nothing.
    ASSERT_TRUE(icon_shows(qRgb(0x3d, 0x9a, 0x50)));  // "2": both shares run

    // While the window is visible: no balloon; item 3 stops every share.
    // The handler that stops the shares would show a balloon as well, so
    // none now is none for this choice.
    choose(3, [&] { return !a.share(1)->running() && !a.share(2)->running(); });
    EXPECT_EQ(shown_balloon(), nullptr);
    EXPECT_TRUE(icon_shows(qRgb(0x6f, 0x6c, 0x65)));

    // Hidden: item 3 starts again the shares it stopped, with a balloon.
    shell->window().close();
    ASSERT_TRUE(a.hidden());
    if (QWidget* told = shown_balloon()) told->hide();
    choose(3, [&] { return a.share(1)->running() && a.share(2)->running(); });
    QWidget* balloon = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (balloon = shown_balloon()) != nullptr; }, 5000));
    EXPECT_TRUE(balloon_texts(balloon).contains("分享 1、分享 2：分享中，網址換新了，手機要重新掃 QR Code。"));
    balloon->hide();
    a.stop_share(*a.share(2));

    choose(2, [&] { return !ops->opened_folders.empty(); });
    EXPECT_EQ(ops->opened_folders, std::vector<std::string>{a.share(1)->pool});
    choose(1, [&] { return !a.hidden(); });
    choose(9, [&] { return !shell->window().isVisible(); });
    EXPECT_FALSE(a.share(1)->running());
    EXPECT_TRUE(QTest::qWaitFor([] { return embedded_icon() == nullptr; }, 5000));
}

TEST_F(TrayHost, CloseHidesWithOneBalloonPerRun) {
    start_host();
    auto& a = start();
    shell->window().close();
    ASSERT_TRUE(a.hidden());
    EXPECT_TRUE(a.cur().running());
    QWidget* balloon = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (balloon = shown_balloon()) != nullptr; }, 5000));
    EXPECT_TRUE(balloon_texts(balloon).contains("Zenvel還在系統匣"));
    balloon->hide();
    // The balloon sits next to the icon and may still be on the screen when
    // the first click arrives; the click is sent again until one reaches the
    // icon (a click on the icon only ever shows the window).
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            click_at(icon_rect().center(), 1);
            return QTest::qWaitFor([&] { return !a.hidden(); }, 1000);
        },
        8000));
    // The close shows its balloon, if any, while it is handled: none now is
    // none for this close.
    shell->window().close();
    ASSERT_TRUE(a.hidden());
    EXPECT_EQ(shown_balloon(), nullptr);
}

TEST_F(TrayHost, WithoutAHostTheProgramRunsWithoutIconAndCloseQuits) {
    auto& a = start();
    EXPECT_FALSE(a.tray());
    EXPECT_EQ(embedded_icon(), nullptr);
    EXPECT_TRUE(shell->window().isVisible());
    shell->window().close();
    EXPECT_FALSE(a.cur().running());
    EXPECT_FALSE(shell->window().isVisible());
}

}  // namespace
