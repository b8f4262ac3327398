// The real window on a real X screen (Xvfb), in the states a user meets:
// each saved as a PNG for people to look at; the running state's QR code
// read back from the screen by an independent reader; and every text the
// window shows covered by an installed font, so nothing is drawn as boxes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFontDatabase>
#include <QLabel>
#include <QProcess>
#include <QRawFont>
#include <QScreen>
#include <QTest>
#include <functional>
#include <optional>

#include "deck_ui/btn.hpp"
#include "deck_ui/scale.hpp"
#include "http_client.hpp"
#include "wait_until.hpp"
#include "window_fixture.hpp"
#include "zv_core/settings/settings.hpp"

namespace {

using namespace zv_test;

class Screens : public WindowTest {
protected:
    // Shows the window, waits until the screen has it, and saves the whole
    // screen as <width>x<height>-<state>.png.
    QString shoot(const char* state) {
        QWidget& w = shell->window();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.repaint();
        QCoreApplication::processEvents();
        QScreen* screen = w.screen();
        const QPixmap shot = screen->grabWindow(0);
        const QString dir = qEnvironmentVariable("ZV_SCREENSHOTS");
        QDir().mkpath(dir);
        const QString path = QString("%1/%2x%3-%4.png")
                                 .arg(dir)
                                 .arg(screen->geometry().width())
                                 .arg(screen->geometry().height())
                                 .arg(state);
        EXPECT_TRUE(shot.save(path, "PNG")) << path.toStdString();
        return path;
    }

    // Code points of the texts the window shows that no installed font of
    // the interface's family list can draw.
    QStringList missing_glyphs() {
        std::vector<QRawFont> fonts;
        for (const QString& family : deck_ui::f().families())
            if (QFontDatabase::hasFamily(family)) fonts.push_back(QRawFont::fromFont(QFont(family)));
        QStringList missing;
        const auto check = [&](const QString& text) {
            for (char32_t ch : text.toStdU32String()) {
                if (ch == '\n' || ch == ' ' || ch == 0xFE0F) continue;
                const bool drawn = std::any_of(fonts.begin(), fonts.end(),
                                               [ch](const QRawFont& font) { return font.supportsCharacter(ch); });
                if (!drawn) missing << QString("U+%1 in %2").arg(uint(ch), 4, 16, QChar('0')).arg(text);
            }
        };
        for (QLabel* l : shell->window().findChildren<QLabel*>())
            if (l->isVisibleTo(&shell->window())) check(l->text());
        for (QAbstractButton* b : shell->window().findChildren<QAbstractButton*>()) check(b->text());
        for (deck_ui::Btn* b : shell->window().findChildren<deck_ui::Btn*>()) check(b->text());
        return missing;
    }
};

TEST_F(Screens, RunningWithTheQrCodeReadBackFromTheScreen) {
    start();
    const QString path = shoot("running");
    QProcess zbar;
    zbar.start("zbarimg", {"--raw", "-q", path});
    ASSERT_TRUE(zbar.waitForFinished(60000));
    const QString url = find<QLabel>("lbl_url")->text();
    ASSERT_TRUE(url.startsWith("http://192.168.1.20:"));
    EXPECT_EQ(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), url);
    EXPECT_EQ(missing_glyphs(), QStringList());
}

// A screen too low for the window (1366 x 768) draws it smaller for the
// run; the zoom buttons still step the user's zoom, and that is what is
// stored, so stepping up and back down leaves it where it was.
TEST_F(Screens, TheZoomButtonsStepTheUsersZoomWhateverTheScreenForces) {
    start();
    const double shown = deck_ui::scale().shown_zoom();
    press(find("btn_zoom_in"));
    EXPECT_DOUBLE_EQ(zv_core::load_settings().zoom, 1.1);
    for (int i = 0; i < 2; ++i) press(find("btn_zoom_in"));
    for (int i = 0; i < 3; ++i) press(find("btn_zoom_out"));
    EXPECT_DOUBLE_EQ(zv_core::load_settings().zoom, 1.0);
    EXPECT_DOUBLE_EQ(deck_ui::scale().shown_zoom(), shown);
}

TEST_F(Screens, OtherStates) {
    // A phone half way through an upload, held open for the picture.
    std::optional<zv_test::RawClient> phone;
    struct Case {
        const char* state;
        std::function<void()> before;  // on the sandbox, before start-up
        std::function<void()> after;   // on the running window
    };
    const std::vector<Case> cases{
        {"stopped", [this] { stored.autostart = false; }, [] {}},
        {"two-shares-2-locked", [] {},
         [this] {
             app->new_share(folder("two"));
             ASSERT_TRUE(app->set_timer(60, std::nullopt, false));
             app->cur().server.event(zv_core::VisitEvent{"192.168.1.50", "Mozilla/5.0 (Linux; Android 14)"});
             app->poll();
         }},
        {"ppp-outside-warning",
         [this] {
             stored.channel = "ppp";
             ops->ppp = {ppp_ip("61.64.1.2")};
         },
         [] {}},
        {"no-lan-address", [this] { ops->lan.clear(); }, [] {}},
        {"uploading", [] {},
         [this, &phone] {
             zenvel::Share& sh = app->cur();
             ASSERT_EQ(zv_test::request(sh.server.port(), "GET", "/?k=" + sh.token, {{"User-Agent", "iPhone"}}).status,
                       302);
             app->poll();
             phone.emplace(sh.server.port());
             phone->send("PUT /api/up?dir=&name=IMG_2041.HEIC HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: zv=" + sh.token +
                         "\r\nContent-Length: 4000000\r\n\r\n" + std::string(3 << 20, 'x'));
             ASSERT_TRUE(zv_test::wait_until([&] { return !sh.server.transfers().empty() && sh.server.transfers()[0].done > 0; }));
             app->each_second();
         }},
        {"zoom-1.6", [] {},
         [this] {
             while (deck_ui::scale().zoom() < deck_ui::ZOOM_MAX) press(find("btn_zoom_in"));
         }},
    };
    for (const Case& c : cases) {
        stored = zv_core::DEFAULTS;
        stored.pool = folder("pool");
        stored.port = free_port();
        ops->lan = {lan_ip("192.168.1.20")};
        ops->ppp.clear();
        reset();
        c.before();
        start();
        c.after();
        shoot(c.state);
        EXPECT_EQ(missing_glyphs(), QStringList()) << c.state;
        phone.reset();
        shell.reset();
        settle();
    }
}

}  // namespace
