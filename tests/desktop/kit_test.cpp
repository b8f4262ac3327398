// The kit's drawing and controls: the rounded shape, button colours as
// drawn, presses from the pointer and the keyboard, what screen readers
// hear, the focus ring, the status dot, window placement, the log box and
// the palette's contrast.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QTest>
#include <cmath>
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

// The log is read from the keyboard too: it takes the focus, shows it with
// a gold edge, and Tab leaves it for the next control.
TEST_F(Kit, LogTakesTheKeyboardAndTabLeavesIt) {
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* log = new LogBox(&window, 4);
    auto* next = new Btn(&window, "Next");
    layout->addWidget(log);
    layout->addWidget(next);
    log->write("abc");
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto edge = [log] { return log->txt->grab().toImage().pixelColor(log->txt->width() / 2, 0); };
    next->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(edge(), QColor(LOG_BG));
    log->txt->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(log->txt->hasFocus());
    EXPECT_EQ(edge(), QColor(GOLD));
    QTest::keyClick(log->txt, Qt::Key_Tab);
    EXPECT_TRUE(next->hasFocus());
    EXPECT_EQ(log->text(), "abc");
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

TEST_F(Kit, SpaceOrEnterPressesTheFocusedButton) {
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    int presses = 0;
    auto* b = new Btn(&window, "Go", [&] { ++presses; });
    layout->addWidget(b);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    b->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(b->hasFocus());
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        const int before = presses;
        QTest::keyClick(b, key);
        EXPECT_EQ(presses, before + 1) << key;
    }
    // Off, it leaves the keyboard's round and ignores the keys.
    b->set_enabled(false);
    EXPECT_FALSE(b->hasFocus());
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) QTest::keyClick(b, key);
    EXPECT_EQ(presses, 3);
}

TEST_F(Kit, ScreenReadersHearAButtonByItsText) {
    QWidget parent;
    Btn b(&parent, "複製網址", {}, "ghost");
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&b);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::Button);
    EXPECT_EQ(a->text(QAccessible::Name), "複製網址");
    EXPECT_TRUE(a->state().focusable);
    EXPECT_FALSE(a->state().disabled);
    ASSERT_NE(a->actionInterface(), nullptr);
    EXPECT_TRUE(a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    b.set_text("開始分享");
    EXPECT_EQ(a->text(QAccessible::Name), "開始分享");
    b.set_enabled(false);
    EXPECT_TRUE(a->state().disabled);
}

// The ring shows where the keyboard is once it is used: Tab to a button
// draws it; the focus given by a click draws none.
TEST_F(Kit, FocusRingFollowsTheKeyboard) {
    struct Case {
        QString kind;
        const char* ring;  // the label's colour
        const char* fill;
    };
    for (const Case& c : {Case{"ghost", GOLD, CARD}, Case{"primary", ON_GOLD, GOLD}, Case{"danger", RED, CARD}}) {
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* first = new Btn(&window, "A", {}, c.kind, 100, 40);
        auto* second = new Btn(&window, "B", {}, c.kind, 100, 40);
        layout->addWidget(first);
        layout->addWidget(second);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // On the ring's top edge, halfway across: 1 px of outline, then the
        // ring max(2, px(2)) further in.
        const QPoint on_ring(50, 3);
        first->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(first->hasFocus());
        EXPECT_EQ(first->grab().toImage().pixelColor(on_ring), QColor(c.fill)) << c.kind.toStdString();
        QTest::keyClick(first, Qt::Key_Tab);
        ASSERT_TRUE(second->hasFocus());
        EXPECT_EQ(second->grab().toImage().pixelColor(on_ring), QColor(c.ring)) << c.kind.toStdString();
        EXPECT_EQ(first->grab().toImage().pixelColor(on_ring), QColor(c.fill)) << c.kind.toStdString();
    }
}

// The lock that marks a locked share's tab is a colour emoji, gold itself:
// on the gold tab of the shown share it must still stand out, so the label
// is drawn in one colour, every pixel a blend of the text colour and the
// fill.
TEST_F(Kit, EmojiOnAGoldButtonTakeTheTextColour) {
    QWidget parent;
    const QString prefix = "分享 1 ", text = prefix + "🔒";
    Btn b(&parent, text, {}, "primary", 108, 30);
    const QImage image = b.grab().toImage();
    const QColor fill(GOLD), ink(ON_GOLD);
    // Inside the outline and its antialiased edge.
    for (int y = 3; y < image.height() - 3; ++y)
        for (int x = 6; x < image.width() - 6; ++x) {
            const QColor p = image.pixelColor(x, y);
            const double t = double(fill.red() - p.red()) / (fill.red() - ink.red());
            const auto on_blend = [&](int from, int to, int got) { return std::abs(from + t * (to - from) - got) <= 8; };
            ASSERT_TRUE(t > -0.05 && t < 1.05 && on_blend(fill.green(), ink.green(), p.green()) &&
                        on_blend(fill.blue(), ink.blue(), p.blue()))
                << x << "," << y << " " << p.name().toStdString();
        }
    // And the lock is there, in the text colour, right of the words.
    const QFontMetrics metrics(f(10, true));
    const int start = (image.width() - metrics.horizontalAdvance(text)) / 2;
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = start + metrics.horizontalAdvance(prefix); x < image.width() - 6; ++x)
            dark += image.pixelColor(x, y) == ink;
    EXPECT_GE(dark, 10);
}

// WCAG 2's contrast ratio of two colours.
double contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Every text colour the windows use against each background it is drawn
// on, hints and the log's dim lines included, reads at 4.5 : 1 or better.
// Disabled controls are left out, as the guidelines leave them out: their
// dimness is what says they are off.
TEST_F(Kit, TextReadsAgainstEveryBackgroundItIsDrawnOn) {
    struct Pair {
        const char *text, *background, *where;
    };
    const std::vector<Pair> pairs{
        {TEXT, BG, "state, check boxes, radio buttons"},
        {TEXT, CARD, "pool path, option menus"},
        {TEXT, CARD_HI, "option menu under the pointer, entry field"},
        {TEXT, LOG_BG, "log"},
        {TEXT_DIM, BG, "captions, subtitle, devices, firewall state"},
        {TEXT_DIM, CARD, "steps, pool summary"},
        {TEXT_FAINT, BG, "settings path, timer and IP hints"},
        {TEXT_FAINT, LOG_BG, "log tag dim"},
        {GOLD, BG, "title, headings, ghost tabs"},
        {GOLD, CARD, "address, ghost buttons"},
        {GOLD, CARD_HI, "ghost button under the pointer"},
        {GOLD, LOG_BG, "log tag cmd"},
        {ON_GOLD, GOLD, "primary button"},
        {ON_GOLD, GOLD_HI, "primary button under the pointer, chosen menu entry"},
        {RED, CARD, "danger button"},
        {RED, CARD_HI, "danger button under the pointer"},
        {WARN, BG, "warnings, locked timer"},
        {WARN, LOG_BG, "log tag warn"},
        {ERR, BG, "stopped state"},
        {ERR, CARD, "missing pool folder"},
        {ERR, LOG_BG, "log tag err"},
        {GREEN, BG, "open firewall"},
        {GREEN, LOG_BG, "log tag ok"},
        {QR_TEXT, QR_BG, "why there is no QR code"},
    };
    for (const Pair& p : pairs)
        EXPECT_GE(contrast(QColor(p.text), QColor(p.background)), 4.5)
            << p.text << " on " << p.background << ": " << p.where;
}

// A record names its colours; a name the palette lacks must still draw.
TEST_F(Kit, PaletteNamesFallBackToTheTextColour) {
    EXPECT_EQ(colour("WARN"), QColor(WARN));
    EXPECT_EQ(colour("nothing"), QColor(TEXT));
}

}  // namespace
