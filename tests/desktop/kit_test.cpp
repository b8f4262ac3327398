// The kit's drawing and controls: the rounded shape, button colours as
// drawn, presses, the status dot, window placement and the log box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QWidget>

#include "deck_ui/btn.hpp"
#include "deck_ui/colour.hpp"
#include "deck_ui/center_window.hpp"
#include "deck_ui/dot.hpp"
#include "deck_ui/entry.hpp"
#include "deck_ui/log_box.hpp"
#include "deck_ui/palette.hpp"
#include "deck_ui/round_rect.hpp"
#include "kit_fixture.hpp"

namespace {

using namespace deck_ui;
using zv_test::KitTest;

class Kit : public KitTest {};

void press(QWidget* w, Qt::MouseButton button = Qt::LeftButton) {
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent event(QEvent::MouseButtonPress, at, w->mapToGlobal(at), button, button, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

void enter(QWidget* w) {
    QEnterEvent event(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(w, &event);
}

void leave(QWidget* w) {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(w, &event);
}

bool has_pixel(const QImage& image, QColor colour) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour) return true;
    return false;
}

TEST_F(Kit, RoundRectRunsThroughTwelvePointsWithQuadraticCorners) {
    const auto p = round_rect_points(10, 20, 110, 60, 8);
    const std::array<QPointF, 12> expected{{{18, 20}, {102, 20}, {110, 20}, {110, 28}, {110, 52}, {110, 60},
                                            {102, 60}, {18, 60}, {10, 60}, {10, 52}, {10, 28}, {10, 20}}};
    EXPECT_EQ(p, expected);

    // Each segment runs from one midpoint to the next with the point between
    // them as its quadratic control point (stored as a cubic: the control
    // points lie two thirds of the way towards it).
    const QPainterPath path = round_rect_path(10, 20, 110, 60, 8);
    const auto mid = [&](std::size_t i) { return (p[i % 12] + p[(i + 1) % 12]) / 2; };
    ASSERT_GE(path.elementCount(), 1 + 12 * 3);
    EXPECT_EQ(QPointF(path.elementAt(0)), mid(11));
    for (std::size_t i = 0; i < 12; ++i) {
        const QPointF from = i == 0 ? mid(11) : mid(i - 1);
        const QPointF c1 = path.elementAt(1 + 3 * i), c2 = path.elementAt(2 + 3 * i), to = path.elementAt(3 + 3 * i);
        EXPECT_EQ(to, mid(i)) << i;
        EXPECT_NEAR(c1.x(), from.x() + 2.0 / 3 * (p[i].x() - from.x()), 1e-9) << i;
        EXPECT_NEAR(c1.y(), from.y() + 2.0 / 3 * (p[i].y() - from.y()), 1e-9) << i;
        EXPECT_NEAR(c2.x(), to.x() + 2.0 / 3 * (p[i].x() - to.x()), 1e-9) << i;
        EXPECT_NEAR(c2.y(), to.y() + 2.0 / 3 * (p[i].y() - to.y()), 1e-9) << i;
    }
    // Corner arcs end half a radius from the corner on both edges.
    EXPECT_EQ(mid(2), QPointF(110, 24));
    EXPECT_EQ(mid(1), QPointF(106, 20));
}

TEST_F(Kit, ButtonColoursAsDrawnPerKindAndState) {
    struct Case {
        QString kind;
        bool enabled, hover;
        const char *fill, *text;
    };
    const std::vector<Case> cases{
        {"primary", true, false, GOLD, ON_GOLD},      {"primary", true, true, GOLD_HI, ON_GOLD},
        {"primary", false, false, CARD, GOLD_DIM},    {"ghost", true, false, CARD, GOLD},
        {"ghost", true, true, CARD_HI, GOLD},         {"ghost", false, false, CARD, TEXT_FAINT},
        {"danger", true, false, CARD, RED},           {"danger", true, true, CARD_HI, RED},
        {"odd", true, false, CARD, GOLD},
    };
    for (const Case& c : cases) {
        QWidget parent;
        Btn b(&parent, "WWW", {}, c.kind);
        b.set_enabled(c.enabled);
        if (c.hover) enter(&b);
        const QImage image = b.grab().toImage();
        const QString what = c.kind + (c.enabled ? " on" : " off") + (c.hover ? " hover" : "");
        EXPECT_EQ(image.pixelColor(8, image.height() / 2), QColor(c.fill)) << what.toStdString();
        EXPECT_TRUE(has_pixel(image, QColor(c.text))) << what.toStdString();
        EXPECT_EQ(b.colors().text, QColor(c.text)) << what.toStdString();
    }
}

TEST_F(Kit, DisabledButtonIgnoresHoverAndPress) {
    QWidget parent;
    int presses = 0;
    Btn b(&parent, "Go", [&] { ++presses; });
    press(&b, Qt::RightButton);
    EXPECT_EQ(presses, 0);
    press(&b);
    EXPECT_EQ(presses, 1);
    enter(&b);
    EXPECT_TRUE(b.hover());
    leave(&b);
    EXPECT_FALSE(b.hover());

    b.set_enabled(false);
    enter(&b);
    EXPECT_FALSE(b.hover());
    press(&b);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(b.cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(b.colors(), (BtnColors{QColor(CARD), QColor(GOLD_DIM), QColor(LINE)}));
}

TEST_F(Kit, ButtonSizeFollowsTheScaleAndSetText) {
    scale().set_screen_dpi(144);
    scale().set_zoom(1.0);
    QWidget parent;
    Btn b(&parent, "A", {}, "ghost", 40, 30);
    EXPECT_EQ(b.size(), QSize(60, 45));
    b.set_text("B", 100);
    EXPECT_EQ(b.text(), "B");
    EXPECT_EQ(b.width(), 150);
}

TEST_F(Kit, GlowDrawsARing) {
    QWidget parent;
    Btn b(&parent, "", {}, "ghost", 100, 40);
    b.set_glow(QColor(GREEN));
    const QImage image = b.grab().toImage();
    EXPECT_EQ(image.pixelColor(image.width() / 2, 2), QColor(GREEN));
}

TEST_F(Kit, DotColourPerState) {
    QWidget parent;
    Dot d(&parent);
    EXPECT_EQ(d.state(), "unknown");
    struct Case {
        QString state;
        const char* fill;
    };
    for (const Case& c : {Case{"up", GREEN}, Case{"down", RED}, Case{"busy", WARN}, Case{"other", TEXT_FAINT}}) {
        d.set(c.state);
        const QImage image = d.grab().toImage();
        EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(c.fill)) << c.state.toStdString();
    }
}

TEST_F(Kit, CenterWindowOnASmallScreen) {
    EXPECT_EQ(center_geometry({1366, 768}, 860, 880), QRect(253, 10, 860, 688));
    EXPECT_EQ(center_geometry({1920, 1080}, 860, 880), QRect(530, 70, 860, 880));
    // Never wider than the screen less 40 px.
    EXPECT_EQ(center_geometry({800, 600}, 860, 880), QRect(20, 10, 760, 520));
}

TEST_F(Kit, LogWritesExactlyOneLinePerCallInItsTagColour) {
    QWidget parent;
    LogBox log(&parent, 4);
    log.write("abc");
    log.write("abc\n", LogTag::ok);
    log.write("two\nlines", LogTag::err);
    EXPECT_EQ(log.text(), "abc\nabc\ntwo\nlines");
    EXPECT_TRUE(log.txt->isReadOnly());

    const QTextDocument* doc = log.txt->document();
    EXPECT_EQ(doc->findBlockByNumber(0).begin().fragment().charFormat().foreground().color(), QColor(TEXT));
    EXPECT_EQ(doc->findBlockByNumber(1).begin().fragment().charFormat().foreground().color(), QColor(GREEN));
    EXPECT_EQ(doc->findBlockByNumber(3).begin().fragment().charFormat().foreground().color(), QColor(ERR));

    log.clear();
    EXPECT_EQ(log.text(), "");
}

TEST_F(Kit, LogScrollsToTheEnd) {
    QWidget parent;
    LogBox log(&parent, 4);
    parent.resize(400, 200);
    parent.show();
    for (int i = 0; i < 60; ++i) log.write(QString("line %1").arg(i), LogTag::dim);
    QScrollBar* bar = log.txt->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(Kit, EntryTrimsWhatItReturnsAndReplacesItsText) {
    QWidget parent;
    deck_ui::Entry e(&parent, "  18:30 ");
    EXPECT_EQ(e.text_value(), "18:30");
    e.set_text("x");
    EXPECT_EQ(e.text_value(), "x");
    deck_ui::Entry narrow(&parent, {}, 4);
    EXPECT_LT(narrow.width(), e.width());
    EXPECT_EQ(deck_ui::Entry(&parent).text_value(), "");
}

// A record names its colours; a name the palette lacks must still draw.
TEST_F(Kit, PaletteNamesFallBackToTheTextColour) {
    EXPECT_EQ(colour("WARN"), QColor(WARN));
    EXPECT_EQ(colour("nothing"), QColor(TEXT));
}

}  // namespace
