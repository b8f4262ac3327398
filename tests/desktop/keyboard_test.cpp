// The window from the keyboard and to screen readers: Tab visits every
// control in the order they are seen, Space and Enter work the focused one
// and the focus survives the rebuild a key may cause, the shortcuts zoom,
// copy and quit, and every control says what it is.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "deck_ui/log_box.hpp"
#include "deck_ui/scale.hpp"
#include "window_fixture.hpp"
#include "zenvel/qt/dialogs.hpp"

namespace {

using namespace zv_test;

class Keyboard : public WindowTest {
protected:
    // The window in front, as a user has it when typing.
    void bring_forward() {
        QWidget& w = shell->window();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    // Keys typed where the focus is.
    static void type(QKeyCombination keys) {
        QWidget* at = QApplication::focusWidget();
        ASSERT_NE(at, nullptr);
        QTest::keyClick(at, keys.key(), keys.keyboardModifiers());
        settle();
    }
    static QString focused() {
        QWidget* w = QApplication::focusWidget();
        return w ? w->objectName() : QString();
    }
    // Every control the keyboard can reach now.
    std::vector<QWidget*> reachable() {
        std::vector<QWidget*> all;
        for (QWidget* w : shell->window().findChildren<QWidget*>())
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(&shell->window()) && w->isEnabled())
                all.push_back(w);
        return all;
    }
    QRect in_window(QWidget* w) { return {w->mapTo(&shell->window(), QPoint(0, 0)), w->size()}; }
};

// The parts of the window in the order they are read.
int part_of(QWidget* w) {
    static const QStringList parts{"tab_row", "qr_panel", "status_column", "log", "footer"};
    for (; w; w = w->parentWidget())
        if (const qsizetype i = parts.indexOf(w->objectName()); i >= 0) return static_cast<int>(i);
    return -1;
}

// Within a part: left to right along a row, then down.
bool reads_before(const QRect& a, const QRect& b) {
    const bool same_row = a.top() <= b.bottom() && b.top() <= a.bottom();
    return same_row ? a.left() < b.left() : a.bottom() < b.top();
}

TEST_F(Keyboard, TabVisitsEveryControlOnceInTheOrderTheyAreSeen) {
    auto& a = start();
    a.new_share(folder("two"));  // a close-share button and two tabs
    bring_forward();
    QWidget* first = find("tab_1");
    first->setFocus(Qt::TabFocusReason);
    std::vector<QWidget*> visited{first};
    for (int i = 0; i < 100; ++i) {
        type(Qt::Key_Tab);
        if (QApplication::focusWidget() == first) break;
        visited.push_back(QApplication::focusWidget());
    }
    ASSERT_EQ(QApplication::focusWidget(), first) << "Tab never came back to the first tab";

    std::vector<QWidget*> expected = reachable();
    auto sorted = visited;
    std::sort(sorted.begin(), sorted.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);

    QStringList route;
    for (QWidget* w : visited) route << w->objectName();
    SCOPED_TRACE(route.join(" ").toStdString());
    for (std::size_t i = 1; i < visited.size(); ++i) {
        QWidget *before = visited[i - 1], *now = visited[i];
        ASSERT_GE(part_of(now), 0) << now->objectName().toStdString();
        ASSERT_LE(part_of(before), part_of(now)) << now->objectName().toStdString();
        if (part_of(before) == part_of(now)) {
            EXPECT_TRUE(reads_before(in_window(before), in_window(now)))
                << before->objectName().toStdString() << " then " << now->objectName().toStdString();
        }
    }
    for (const char* name : {"tab_2", "btn_new", "lbl_qr", "btn_copy", "btn_run", "btn_close_share", "var_dur",
                             "var_ch_lan", "var_ip", "btn_redetect", "btn_open_pool", "var_allow_delete",
                             "var_close_to_tray", "log_text", "btn_exit", "btn_zoom_in", "btn_zoom_out"})
        EXPECT_TRUE(route.contains(name)) << name;

    // Shift+Tab goes back the same way.
    type(Qt::SHIFT | Qt::Key_Backtab);
    EXPECT_EQ(focused(), "btn_zoom_out");
}

TEST_F(Keyboard, SpaceAndEnterWorkTheFocusedControl) {
    stored.autostart = false;
    auto& a = start();
    bring_forward();
    find("btn_run")->setFocus(Qt::TabFocusReason);
    type(Qt::Key_Space);
    EXPECT_TRUE(a.cur().running());
    type(Qt::Key_Return);
    EXPECT_FALSE(a.cur().running());

    find("var_autostart")->setFocus(Qt::TabFocusReason);
    type(Qt::Key_Space);
    EXPECT_TRUE(find<QCheckBox>("var_autostart")->isChecked());
    EXPECT_TRUE(zv_core::load_settings().autostart);
}

// Esc in each of the program's dialogs is No or Cancel: nothing changes.
TEST_F(Keyboard, EscapeClosesEveryDialogAsNoOrCancel) {
    auto& a = start();
    const std::string token = a.cur().token;
    struct Case {
        const char* dialog;
        std::function<void()> open;  // returns once the dialog has closed
    };
    const std::vector<Case> cases{
        {"yes_no_box", [this] { press(find("btn_newurl")); }},
        {"line_box",
         [this] {
             find<QComboBox>("var_dur")->setCurrentText("指定時刻…");
             press(find("btn_timer"));
         }},
        {"warning_box", [this] { zenvel_qt::warning_box(&shell->window(), "看不懂時間", "請用「時:分」的寫法"); }},
        {"info_box", [this] { zenvel_qt::info_box(&shell->window(), "Zenvel", "Zenvel已經開著了"); }},
        {"pool_dialog", [this] { EXPECT_EQ(zenvel_qt::ask_dir(&shell->window(), folder("pool")), ""); }},
    };
    for (const Case& c : cases) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr) << c.dialog;
            EXPECT_EQ(dialog->objectName(), c.dialog);
            seen = true;
            // Where the user's keys go: the dialog's focused control.
            QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Escape);
            if (dialog->isVisible()) {
                ADD_FAILURE() << "Esc left " << c.dialog << " open";
                dialog->reject();
            }
        });
        c.open();
        EXPECT_TRUE(seen) << c.dialog;
    }
    EXPECT_EQ(a.cur().token, token);
    EXPECT_FALSE(a.cur().locked());
}

// A key that rebuilds the window leaves the focus on the same control of
// the new build, so the next key goes on from there.
TEST_F(Keyboard, FocusStaysOnItsControlThroughARebuild) {
    auto& a = start();
    bring_forward();
    QWidget* zoom_in = find("btn_zoom_in");
    zoom_in->setFocus(Qt::TabFocusReason);
    type(Qt::Key_Space);
    EXPECT_DOUBLE_EQ(deck_ui::scale().zoom(), 1.1);
    EXPECT_NE(find("btn_zoom_in"), zoom_in);
    EXPECT_EQ(QApplication::focusWidget(), find("btn_zoom_in"));
    type(Qt::Key_Space);
    EXPECT_DOUBLE_EQ(deck_ui::scale().zoom(), 1.2);

    // The channel pair is one stop, at the chosen one; the arrow picks the
    // other, and the rebuilt pair keeps the focus on it.
    find("var_ch_lan")->setFocus(Qt::TabFocusReason);
    type(Qt::Key_Down);
    EXPECT_EQ(a.cur().channel, "ppp");
    EXPECT_EQ(focused(), "var_ch_ppp");
    EXPECT_TRUE(find("var_ch_ppp")->focusPolicy() & Qt::TabFocus);
    EXPECT_FALSE(find("var_ch_lan")->focusPolicy() & Qt::TabFocus);

    // A control that is gone hands the focus to the shown share's tab.
    a.new_share(folder("two"));
    find("btn_close_share")->setFocus(Qt::TabFocusReason);
    a.stop_share(a.cur());
    type(Qt::Key_Space);
    ASSERT_EQ(a.shares().size(), 1u);
    EXPECT_EQ(focused(), "tab_1");
}

TEST_F(Keyboard, ShortcutsZoomFromTheUsersZoomWhateverTheScreensFit) {
    start();
    bring_forward();
    find("tab_1")->setFocus(Qt::TabFocusReason);
    // As on a low screen: the window is drawn at 3/4 of the user's zoom.
    deck_ui::scale().set_fit(0.75);
    struct Step {
        QKeyCombination keys;
        double zoom;
    };
    const std::vector<Step> steps{
        {Qt::CTRL | Qt::Key_Plus, 1.1},  {Qt::CTRL | Qt::Key_Equal, 1.2}, {Qt::CTRL | Qt::Key_Minus, 1.1},
        {Qt::CTRL | Qt::Key_0, 1.0},     {Qt::CTRL | Qt::Key_Minus, 0.9}, {Qt::CTRL | Qt::Key_0, 1.0},
    };
    for (const Step& s : steps) {
        type(s.keys);
        EXPECT_DOUBLE_EQ(deck_ui::scale().zoom(), s.zoom) << s.keys.toCombined();
        EXPECT_DOUBLE_EQ(zv_core::load_settings().zoom, s.zoom) << s.keys.toCombined();
    }
    EXPECT_DOUBLE_EQ(deck_ui::scale().shown_zoom(), 0.8);
    // Already at 1.0: nothing is rebuilt.
    QWidget* body = c().body;
    type(Qt::CTRL | Qt::Key_0);
    EXPECT_EQ(c().body, body);
}

TEST_F(Keyboard, CtrlCCopiesTheAddressFromTheQrPanel) {
    auto& a = start();
    bring_forward();
    const QString url = find<QLabel>("lbl_url")->text();
    ASSERT_FALSE(url.isEmpty());
    struct Case {
        const char* focus;
        bool copies;
    };
    for (const Case& k : {Case{"lbl_qr", true}, Case{"btn_newurl", true}, Case{"var_autostart", false}}) {
        QGuiApplication::clipboard()->setText("before");
        find(k.focus)->setFocus(Qt::TabFocusReason);
        type(Qt::CTRL | Qt::Key_C);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), k.copies ? url : "before") << k.focus;
    }
    EXPECT_TRUE(c().log->text().endsWith("已複製網址：" + url));
    EXPECT_TRUE(a.cur().running());
}

TEST_F(Keyboard, CtrlQQuits) {
    auto& a = start();
    bring_forward();
    find("tab_1")->setFocus(Qt::TabFocusReason);
    QTimer::singleShot(0, [this] {
        type(Qt::CTRL | Qt::Key_Q);
        // Not quit: end the loop anyway, with a code that fails the test.
        if (shell->window().isVisible()) QApplication::exit(1);
    });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(shell->window().isVisible());
    EXPECT_FALSE(a.cur().running());
}

TEST_F(Keyboard, ScreenReadersHearEveryControlsNameRoleAndState) {
    stored.autostart = false;
    stored.close_to_tray = true;
    start();
    for (QWidget* w : reachable()) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(a, nullptr) << w->objectName().toStdString();
        EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << w->objectName().toStdString();
        EXPECT_NE(a->role(), QAccessible::Client) << w->objectName().toStdString();
        EXPECT_TRUE(a->state().focusable) << w->objectName().toStdString();
    }
    struct Expect {
        const char* control;
        QAccessible::Role role;
        QString name;
    };
    const std::vector<Expect> expected{
        {"tab_1", QAccessible::Button, "分享 1（停）"},
        {"btn_run", QAccessible::Button, "開始分享"},
        {"btn_zoom_in", QAccessible::Button, "放大"},
        {"btn_zoom_out", QAccessible::Button, "縮小"},
        {"var_dur", QAccessible::ComboBox, "1 小時"},
        {"var_ip", QAccessible::ComboBox, find<QComboBox>("var_ip")->currentText()},
        {"var_ch_lan", QAccessible::RadioButton, "區網（同一個 Wi-Fi）"},
        {"var_autostart", QAccessible::CheckBox, "打開程式就開始分享 1"},
        {"log_text", QAccessible::EditableText, "活動紀錄"},
        {"lbl_qr", QAccessible::StaticText, "分享已停止\n\n按「開始分享」"},
    };
    for (const Expect& e : expected) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(find(e.control));
        ASSERT_NE(a, nullptr) << e.control;
        EXPECT_EQ(a->role(), e.role) << e.control;
        EXPECT_EQ(a->text(QAccessible::Name), e.name) << e.control;
    }
    // A menu's name is its choice; its caption labels it.
    for (const auto& [menu, caption] : {std::pair{"var_dur", "自動停止"}, std::pair{"var_ip", "電腦 IP"}}) {
        QStringList labels;
        for (const auto& [other, relation] : QAccessible::queryAccessibleInterface(find(menu))->relations(QAccessible::Label))
            labels << other->text(QAccessible::Name);
        EXPECT_EQ(labels, QStringList{caption}) << menu;
    }
    const auto state = [this](const char* control) { return QAccessible::queryAccessibleInterface(find(control))->state(); };
    EXPECT_TRUE(state("btn_copy").disabled);
    EXPECT_FALSE(state("btn_run").disabled);
    EXPECT_TRUE(state("var_ch_lan").checked);
    EXPECT_FALSE(state("var_ch_ppp").checked);
    EXPECT_FALSE(state("var_autostart").checked);
    EXPECT_TRUE(state("var_close_to_tray").checked);
    EXPECT_TRUE(state("log_text").readOnly);
    EXPECT_TRUE(state("var_dur").disabled);

    // Running, the QR area says which address its code carries.
    press(find("btn_run"));
    QAccessibleInterface* qr = QAccessible::queryAccessibleInterface(find("lbl_qr"));
    EXPECT_EQ(qr->text(QAccessible::Name), "QR Code：" + find<QLabel>("lbl_url")->text());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(find("tab_1"))->text(QAccessible::Description), "目前顯示的分享");
}

}  // namespace
