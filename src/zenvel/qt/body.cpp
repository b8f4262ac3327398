/*
 * Lays out the window's content from top to bottom: title, subtitle, tabs, the QR panel beside the
 * status column, then the log, with the footer placed separately. build_body makes one Controls,
 * passes it by reference to the helpers that fill in their parts, and returns it; its pointers
 * refer to widgets that belong to the Qt widget tree. The record is read during the build and no
 * handler here keeps it. Button handlers hold their own copy of Actions and ask it for the
 * controller when clicked.
 */
#include "zenvel/qt/body.hpp"

#include <QBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>

#include "deck_ui/btn.hpp"
#include "deck_ui/log_box.hpp"
#include "deck_ui/palette.hpp"
#include "deck_ui/scale.hpp"
#include "zenvel/qt/widgets.hpp"
#include "zenvel/app/zvapp.hpp"

namespace zenvel_qt {

using deck_ui::Btn;
using deck_ui::f;
using deck_ui::px;

namespace {

// Records its buttons in c as it makes them, the tabs keyed by sid, and leaves placing the
// returned row to the caller.
QWidget* tab_row(QWidget* parent, const zenvel::BodyView& b, const Actions& act, Controls& c) {
    auto* row = frame(parent, deck_ui::BG);
    row->setObjectName("tab_row");
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const auto& tab : b.tabs) {
        // The handler keeps the number, not a reference into b, because a click comes after the
        // build. It looks the share up again then, and a sid that no longer has a share does
        // nothing.
        const int sid = tab.sid;
        auto* btn = new Btn(row, qs(tab.text), [act, sid] {
            zenvel::ZVApp& app = act.app();
            if (zenvel::Share* sh = app.share(sid)) app.switch_(*sh);
        }, tab.primary ? "primary" : "ghost", 108, 30, 9, 10, QColor(deck_ui::BG));
        btn->setObjectName(QString("tab_%1").arg(sid));
        // The gold of the shown share's tab, in words.
        if (tab.primary) btn->setAccessibleDescription("目前顯示的分享");
        c.tab_btns[sid] = btn;
        layout->addWidget(btn);
        gap(layout, 6);
    }
    c.btn_new = new Btn(row, "＋ 新的分享", [act] { act.app().new_share(); }, "ghost", 110, 30, 9, 10,
                        QColor(deck_ui::BG));
    c.btn_new->setObjectName("btn_new");
    c.btn_new->set_enabled(b.new_share_enabled);
    layout->addWidget(c.btn_new);
    // Takes the spare width, so the buttons stay packed at the left.
    layout->addStretch(1);
    return row;
}

QWidget* footer(QWidget* parent, const zenvel::BodyView& b, const Actions& act) {
    auto* row = frame(parent, deck_ui::BG);
    row->setObjectName("footer");
    auto* layout = new QHBoxLayout(row);
    // The body's margins at the sides and below, the gap above the log's.
    layout->setContentsMargins(px(18), px(8), px(18), px(14));
    layout->setSpacing(0);
    auto* path = label(row, qs(b.settings_file), deck_ui::TEXT_FAINT, f(8));
    path->setObjectName("lbl_settings");
    path->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Ignoring the text's own width keeps a long path from widening the window; the stretch below
    // gives it what the buttons leave.
    path->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(path, 1);
    const QColor bg(deck_ui::BG);
    auto* exit = new Btn(row, "結束程式", [act] { act.app().request_quit(); }, "ghost", 90, 30, 9, 10, bg);
    exit->setObjectName("btn_exit");
    // Both zoom buttons call the same action with opposite signs; the action receives a change,
    // not a new zoom level.
    auto* zoom_in = new Btn(row, "A+", [act] { act.zoom(+deck_ui::ZOOM_STEP); }, "ghost", 40, 30, 9, 10, bg);
    zoom_in->setObjectName("btn_zoom_in");
    zoom_in->setAccessibleName("放大");
    auto* zoom_out = new Btn(row, "A-", [act] { act.zoom(-deck_ui::ZOOM_STEP); }, "ghost", 40, 30, 9, 10, bg);
    zoom_out->setObjectName("btn_zoom_out");
    zoom_out->setAccessibleName("縮小");
    // From the right edge: zoom out, zoom in, exit.
    gap(layout, 8);
    layout->addWidget(exit);
    gap(layout, 8 + 2);
    layout->addWidget(zoom_in);
    gap(layout, 2 + 2);
    layout->addWidget(zoom_out);
    gap(layout, 2);
    return row;
}

}  // namespace

Controls build_body(const Places& places, const zenvel::BodyView& b, const Actions& act, const QString& old_log) {
    Controls c;
    c.body = frame(places.page, deck_ui::BG);
    c.body->setObjectName("body");
    places.page->layout()->addWidget(c.body);
    auto* layout = new QVBoxLayout(c.body);
    // The footer, below, keeps the bottom margin.
    layout->setContentsMargins(px(18), px(14), px(18), 0);
    layout->setSpacing(0);

    auto* title = label(c.body, "📲 Zenvel", deck_ui::GOLD, f(17, true));
    title->setObjectName("lbl_title");
    layout->addWidget(title);
    gap(layout, 2);
    auto* subtitle = label(c.body, "手機掃 QR Code，就能把檔案傳到這台電腦，或從電腦下載到手機（不用裝 App、不用傳輸線）",
                           deck_ui::TEXT_DIM, f(10));
    subtitle->setObjectName("lbl_subtitle");
    // One line, cut at the window's edge rather than holding it wider.
    subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    layout->addWidget(subtitle);
    gap(layout, 10);
    layout->addWidget(tab_row(c.body, b, act, c));

    gap(layout, 10);
    auto* main = frame(c.body, deck_ui::BG);
    main->setObjectName("main_area");
    // As high as its content, no higher: a taller window is the log's.
    main->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* main_layout = new QHBoxLayout(main);
    main_layout->setContentsMargins(0, 0, 0, 0);
    main_layout->setSpacing(0);
    main_layout->addWidget(qr_panel(main, b, act, c));
    gap(main_layout, 14);
    // The stretch of 1 hands extra window width to this column, while the QR panel beside it has
    // none.
    main_layout->addWidget(status_column(main, b, act, c), 1);
    layout->addWidget(main);

    // The log takes the height a taller window brings: more lines to read,
    // while the controls above keep their places.
    gap(layout, 10);
    c.log = new deck_ui::LogBox(c.body, 4);
    c.log->setObjectName("log");
    c.log->txt->setObjectName("log_text");
    c.log->txt->setAccessibleName("活動紀錄");
    layout->addWidget(c.log, 1);
    // Each build makes a new LogBox, so earlier lines survive only as the text the caller passes
    // in.
    if (!old_log.isEmpty()) c.log->write(old_log, deck_ui::LogTag::dim);

    c.footer = footer(places.footer, b, act);
    // This puts the footer under places.footer, not under c.body, so removing the body alone
    // leaves the footer behind.
    places.footer->layout()->addWidget(c.footer);
    return c;
}

}  // namespace zenvel_qt
