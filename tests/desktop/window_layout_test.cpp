// Where the window puts things: the footer in view at any zoom, the log
// taking the height a taller window brings, the buttons under the QR code
// staying put, the address breaking only before its pass code, and the
// option menus' arrows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include "deck_ui/palette.hpp"
#include "deck_ui/scale.hpp"
#include "window_fixture.hpp"
#include "zenvel/qt/address_label.hpp"

namespace {

using namespace zv_test;

class Layout : public WindowTest {
protected:
    // Where a control is once the window has laid itself out again.
    QRect in_window(const char* name) {
        QApplication::processEvents();
        QWidget* w = find(name);
        EXPECT_NE(w, nullptr) << name;
        return w ? QRect(w->mapTo(&shell->window(), QPoint(0, 0)), w->size()) : QRect();
    }
    void resize(QSize size) {
        shell->window().resize(size);
        QApplication::processEvents();
    }
};

// At the largest zoom on a window too low for the page, the page scrolls
// but the footer (exit, zoom in, zoom out) stays in view.
TEST_F(Layout, FooterStaysInViewAtTheLargestZoom) {
    start();
    while (deck_ui::scale().zoom() < deck_ui::ZOOM_MAX) press(find("btn_zoom_in"));
    // As low as a 1366 x 768 screen makes it.
    shell->window().setMinimumSize(0, 0);
    resize({1216, 688});
    const QScrollBar* bar = shell->window().findChild<QScrollArea*>()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the page fits: nothing to scroll away";
    for (int value : {bar->minimum(), bar->maximum() / 2}) {
        shell->window().findChild<QScrollArea*>()->verticalScrollBar()->setValue(value);
        QApplication::processEvents();
        for (const char* name : {"btn_exit", "btn_zoom_in", "btn_zoom_out"}) {
            EXPECT_TRUE(shell->window().rect().contains(in_window(name))) << name << " at " << value;
            EXPECT_EQ(find(name)->visibleRegion().boundingRect(), find(name)->rect()) << name << " at " << value;
        }
    }
    press(find("btn_zoom_out"));
    EXPECT_DOUBLE_EQ(deck_ui::scale().zoom(), 1.5);
}

TEST_F(Layout, TheLogTakesTheHeightATallerWindowBrings) {
    start();
    // Room for every control at its size, then more.
    resize({860, 1000});
    const char* still[] = {"main_area", "qr_box", "btn_copy", "btn_run", "var_ip", "var_close_to_tray", "tab_1"};
    std::vector<QRect> before;
    for (const char* name : still) before.push_back(in_window(name));
    const QRect log = in_window("log"), exit = in_window("btn_exit");

    resize(shell->window().size() + QSize(0, 200));
    EXPECT_EQ(in_window("log").height(), log.height() + 200);
    EXPECT_EQ(in_window("log").top(), log.top());
    EXPECT_EQ(in_window("btn_exit"), exit.translated(0, 200));
    for (std::size_t i = 0; i < std::size(still); ++i) EXPECT_EQ(in_window(still[i]), before[i]) << still[i];
}

// The address takes two lines while sharing and none once stopped; the
// buttons under it stay where they are either way.
TEST_F(Layout, ButtonsUnderTheQrCodeStayWhenSharingStops) {
    auto& a = start();
    ASSERT_FALSE(find<QLabel>("lbl_url")->text().isEmpty());
    const char* controls[] = {"btn_copy", "btn_newurl", "lbl_steps"};
    std::vector<QRect> running;
    for (const char* name : controls) running.push_back(in_window(name));
    press(find("btn_run"));
    ASSERT_FALSE(a.cur().running());
    ASSERT_TRUE(find<QLabel>("lbl_url")->text().isEmpty());
    for (std::size_t i = 0; i < std::size(controls); ++i) EXPECT_EQ(in_window(controls[i]), running[i]) << controls[i];
}

TEST_F(Layout, AddressBreaksOnlyBeforeItsPassCode) {
    const QFontMetrics metrics(deck_ui::f(11, true));
    const int width = deck_ui::px(zenvel::QR_PX + 20);
    struct Case {
        QString address;
        QStringList lines;  // "…" in a line: elided, starting and ending as shown
    };
    const std::vector<Case> cases{
        {"http://10.0.0.2:80/?k=ab", {"http://10.0.0.2:80/?k=ab"}},
        {"http://192.168.1.20:44168/?k=First-Pass-Code1", {"http://192.168.1.20:44168/", "?k=First-Pass-Code1"}},
        {"http://[2001:db8:85a3:1234:5678:8a2e:370:7334]:54321/?k=ht_X7_uCCfPw-9aZ",
         {"http://[…]:54321/", "?k=ht_X7_uCCfPw-9aZ"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        const QStringList lines = zenvel_qt::address_lines(c.address, metrics, width);
        ASSERT_EQ(lines.size(), c.lines.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            EXPECT_LE(metrics.horizontalAdvance(lines[i]), width);
            const QStringList ends = c.lines[i].split("…");
            if (ends.size() == 1) {
                EXPECT_EQ(lines[i], c.lines[i]);
            } else {
                EXPECT_TRUE(lines[i].contains("…")) << lines[i].toStdString();
                EXPECT_TRUE(lines[i].startsWith(ends[0])) << lines[i].toStdString();
                EXPECT_TRUE(lines[i].endsWith(ends[1])) << lines[i].toStdString();
            }
        }
    }
    // The pass code of a real address at every zoom is never split.
    for (double zoom : {0.8, 1.0, 1.3, 1.6}) {
        deck_ui::scale().set_zoom(zoom);
        const QFontMetrics zoomed(deck_ui::f(11, true));
        const QStringList lines = zenvel_qt::address_lines("http://192.168.100.200:65535/?k=First-Pass-Code1", zoomed,
                                                           deck_ui::px(zenvel::QR_PX + 20));
        EXPECT_TRUE(lines.back().endsWith("?k=First-Pass-Code1") ||
                    lines.back() == "http://192.168.100.200:65535/?k=First-Pass-Code1")
            << zoom;
    }
}

// Each option menu shows its drop-down arrow at its right edge.
TEST_F(Layout, OptionMenusShowTheirArrow) {
    start();
    for (const char* name : {"var_dur", "var_ip"}) {
        auto* menu = find<QComboBox>(name);
        ASSERT_TRUE(menu->isEnabled()) << name;
        const QImage image = menu->grab().toImage();
        int arrow = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = image.width() - deck_ui::px(16); x < image.width(); ++x)
                arrow += image.pixelColor(x, y) == QColor(deck_ui::TEXT_DIM);
        EXPECT_GE(arrow, 8) << name;
    }
}

}  // namespace
