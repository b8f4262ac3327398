// The window on a real X server (Xvfb) driven by a real keyboard: xdotool
// types through the server, as a user's keyboard does. Tab moves a visible
// ring through the controls and Space presses the focused one, the zoom
// shortcuts arrive as typed on a US keyboard (Ctrl++ is Ctrl+Shift+=), and
// Esc answers No in a dialog. The window with the ring is saved as a
// screenshot for people to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>

#include "deck_ui/log_box.hpp"
#include "deck_ui/palette.hpp"
#include "deck_ui/scale.hpp"
#include "window_fixture.hpp"

namespace {

using namespace zv_test;

class Keys : public WindowTest {
protected:
    // The window shown and holding the X server's keyboard focus.
    void bring_up() {
        start();
        QWidget& w = shell->window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    // Keys typed on the X server's keyboard, into the window that has its
    // focus.
    static void type(const QStringList& keys) {
        ASSERT_EQ(QProcess::execute("xdotool", QStringList{"key", "--delay", "20"} + keys), 0) << keys.join(' ').toStdString();
    }
    static bool until(const std::function<bool()>& done) { return QTest::qWaitFor(done, 10000); }
    static QString focused() {
        QWidget* w = QApplication::focusWidget();
        return w ? w->objectName() : QString();
    }
};

TEST_F(Keys, TabShowsTheRingAndSpacePresses) {
    bring_up();
    find("tab_1")->setFocus(Qt::OtherFocusReason);
    // The tab row's two buttons, then the QR area, then the copy button.
    type({"Tab", "Tab", "Tab"});
    ASSERT_TRUE(until([] { return focused() == "btn_copy"; })) << focused().toStdString();

    QWidget* copy = find("btn_copy");
    copy->repaint();
    QCoreApplication::processEvents();
    QScreen* screen = shell->window().screen();
    const QPoint at = copy->mapToGlobal(QPoint(0, 0));
    const QImage shown = screen->grabWindow(0, at.x(), at.y(), copy->width(), copy->height()).toImage();
    // The ring, in the ghost button's gold, inside its outline.
    EXPECT_EQ(shown.pixelColor(copy->width() / 2, 3), QColor(deck_ui::GOLD));
    const QString dir = qEnvironmentVariable("ZV_SCREENSHOTS");
    QDir().mkpath(dir);
    const QString path = QString("%1/%2x%3-keyboard-focus.png")
                             .arg(dir)
                             .arg(screen->geometry().width())
                             .arg(screen->geometry().height());
    EXPECT_TRUE(screen->grabWindow(0).save(path, "PNG")) << path.toStdString();

    const QString url = find<QLabel>("lbl_url")->text();
    type({"space"});
    ASSERT_TRUE(until([this, url] { return c().log->text().endsWith("已複製網址：" + url); }));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), url);
}

TEST_F(Keys, ZoomShortcutsAsTyped) {
    bring_up();
    find("tab_1")->setFocus(Qt::OtherFocusReason);
    struct Step {
        const char* keys;
        double zoom;
    };
    for (const Step& s : {Step{"ctrl+plus", 1.1}, Step{"ctrl+equal", 1.2}, Step{"ctrl+minus", 1.1},
                          Step{"ctrl+KP_Add", 1.2}, Step{"ctrl+0", 1.0}}) {
        type({s.keys});
        EXPECT_TRUE(until([&s] { return deck_ui::scale().zoom() == s.zoom; }))
            << s.keys << ": zoom " << deck_ui::scale().zoom();
        EXPECT_DOUBLE_EQ(zv_core::load_settings().zoom, s.zoom) << s.keys;
    }
}

TEST_F(Keys, EscapeAnswersNoInADialog) {
    bring_up();
    const std::string token = app->cur().token;
    find("btn_newurl")->setFocus(Qt::OtherFocusReason);
    // Once the question is up and has the keyboard, Esc is typed into it.
    bool asked = false, closed = false;
    QTimer watch;
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (asked || !dialog || !dialog->isActiveWindow()) return;
        asked = true;
        type({"Escape"});
        // Still open after a while: take it down, so the test ends.
        QTimer::singleShot(5000, dialog, [dialog] { dialog->reject(); });
        closed = QTest::qWaitFor([dialog] { return !dialog->isVisible(); }, 4000);
    });
    watch.start();
    type({"space"});
    ASSERT_TRUE(until([&] { return asked && QApplication::activeModalWidget() == nullptr; }));
    EXPECT_TRUE(closed) << "Esc did not close the question";
    EXPECT_EQ(app->cur().token, token);
}

}  // namespace
