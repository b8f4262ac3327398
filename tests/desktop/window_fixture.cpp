/*
 * Fills `stored` with defaults, a sandboxed pool, a free port and a fixed pass code; a test may
 * change them until start() saves them and builds the window and controller.
 */
#include "window_fixture.hpp"

#include <QApplication>
#include <QMouseEvent>

namespace zv_test {

WindowTest::WindowTest() {
    stored = zv_core::DEFAULTS;
    stored.pool = zv_core::path_utf8(home.path() / "pool");
    stored.port = free_port();
    stored.token = "First-Pass-Code1";
    ops->lan = {lan_ip("192.168.1.20")};
}

WindowTest::~WindowTest() {
    // The shell goes first, while the settings folders and the clock it uses still exist.
    shell.reset();
    settle();
}

zenvel::ZVApp& WindowTest::start() {
    EXPECT_FALSE(zv_core::save_settings(stored));
    shell = std::make_unique<zenvel_qt::Shell>();
    zenvel::AppOptions options;
    options.sync = true;
    options.tray = with_tray;
    // Reads `now` at each call, so a test moves time by changing the member.
    options.clock = [this] { return now; };
    app = &shell->start(ops, options);
    return *app;
}

void WindowTest::press(QWidget* w) {
    ASSERT_NE(w, nullptr);
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent event(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
    settle();
}

void WindowTest::settle() {
    // processEvents() leaves deferred deletions queued, so they are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

std::string WindowTest::folder(std::string_view name) const {
    return zv_core::path_utf8(home.path() / u8(name));
}

}  // namespace zv_test
