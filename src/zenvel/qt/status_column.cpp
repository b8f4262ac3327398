// The right column's share rows: heading, state, devices, auto-stop timer,
// channel, IP with its hint, and the firewall with its WAN row.
#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

#include "deck_ui/btn.hpp"
#include "deck_ui/dot.hpp"
#include "deck_ui/palette.hpp"
#include "deck_ui/scale.hpp"
#include "deck_ui/section.hpp"
#include "zenvel/qt/body.hpp"
#include "zenvel/qt/elided_label.hpp"
#include "zenvel/qt/widgets.hpp"
#include "zenvel/app/zvapp.hpp"

namespace zenvel_qt {

using deck_ui::Btn;
using deck_ui::f;
using deck_ui::px;

namespace {

// A row of the column: a box layout in a frame of the window's colour.
QHBoxLayout* row(QWidget* parent, QVBoxLayout* column, int top, QWidget** holder = nullptr) {
    auto* w = frame(parent, deck_ui::BG);
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The gap belongs to the column, not to the frame, so it stays when the frame is hidden. Rows
    // that can vanish therefore pass a top of 0 and put their spacing in the layout's own margins.
    gap(column, top);
    column->addWidget(w);
    if (holder) *holder = w;
    return layout;
}

QLabel* caption(QWidget* parent, const char* text) {
    return label(parent, text, deck_ui::TEXT_DIM, f(10));
}

// The texts set here are placeholders: apply_refresh replaces the state and the run button's
// label, and sets the dot.
void state_row(QWidget* col, QVBoxLayout* column, const zenvel::BodyView& b, const Actions& act, Controls& c) {
    QWidget* w;
    auto* layout = row(col, column, 0, &w);
    c.dot = new deck_ui::Dot(w);
    c.dot->setObjectName("dot");
    layout->addWidget(c.dot, 0, Qt::AlignVCenter);
    gap(layout, 8);
    c.lbl_state = label(w, "—", deck_ui::TEXT, f(13, true));
    c.lbl_state->setObjectName("lbl_state");
    c.lbl_state->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The stretch gives the label the spare width and keeps the buttons at the right edge.
    layout->addWidget(c.lbl_state, 1);
    const QColor bg(deck_ui::BG);
    c.btn_run = new Btn(w, "停止分享", [act] { act.app().toggle_server(); }, "ghost", 100, 32, 9, 10, bg);
    c.btn_run->setObjectName("btn_run");
    layout->addWidget(c.btn_run);
    // Decided at build time and not kept in Controls, so this button comes or goes with a rebuild,
    // not with a refresh.
    if (b.close_share_button) {
        gap(layout, 6);
        auto* close = new Btn(w, "關閉這個分享", [act] { act.app().close_share(); }, "danger", 106, 32, 9, 9, bg);
        close->setObjectName("btn_close_share");
        layout->addWidget(close);
    }
}

// The latest text a phone sent, on one line, and the button that copies
// all of it; the refresh shows the row, or hides it so it takes no space.
void text_row(QWidget* col, QVBoxLayout* column, const Actions& act, Controls& c) {
    auto* layout = row(col, column, 0, &c.text_box);
    c.text_box->setObjectName("text_box");
    layout->setContentsMargins(0, px(4), 0, 0);
    c.lbl_text = new ElidedLabel(c.text_box);
    c.lbl_text->setFont(f(9));
    paint_text(c.lbl_text, QColor(deck_ui::TEXT));
    c.lbl_text->setObjectName("lbl_text");
    layout->addWidget(c.lbl_text, 1, Qt::AlignVCenter);
    gap(layout, 6);
    c.btn_copy_text = new Btn(c.text_box, "📋 複製文字", [act] { act.app().copy_text(); }, "ghost", 100, 28, 9, 9,
                              QColor(deck_ui::BG));
    c.btn_copy_text->setObjectName("btn_copy_text");
    layout->addWidget(c.btn_copy_text, 0, Qt::AlignVCenter);
    // Hidden from the start, since a build applies only the timer record and there is no text to
    // show before the first refresh.
    c.text_box->hide();
}

// The row has two forms. Unlocked, it holds the caption, the menu, the button and the label;
// locked, it holds just the caption and the label, and c.timer_menu and c.btn_timer are left as
// they were.
void timer_row(QWidget* col, QVBoxLayout* column, const zenvel::BodyView& b, const Actions& act, Controls& c) {
    QWidget* w;
    auto* layout = row(col, column, 6, &w);
    QLabel* title = caption(w, "自動停止");
    layout->addWidget(title, 0, Qt::AlignTop);
    c.lbl_timer = label(w, {}, deck_ui::TEXT_FAINT, f(9, b.locked));
    c.lbl_timer->setObjectName("lbl_timer");
    autowrap(c.lbl_timer);
    if (!b.locked) {
        gap(layout, 8);
        c.timer_menu = option_menu(w, {"var_dur", 8, b.timer_choices, b.timer_choice, b.timer_enabled});
        // Screen readers name a menu by its caption.
        title->setBuddy(c.timer_menu);
        layout->addWidget(c.timer_menu, 0, Qt::AlignTop);
        gap(layout, 6);
        // The menu's text is read at the click, so a choice alone calls nothing. The lambda copies
        // the pointer instead of holding on to c, which this function merely borrows; menu and
        // button share a parent and so go away together.
        c.btn_timer = new Btn(w, "設定並鎖定", [act, menu = c.timer_menu] {
            act.app().on_timer_btn(menu->currentText().toStdString());
        }, "ghost", 96, 30, 9, 9, QColor(deck_ui::BG));
        c.btn_timer->setObjectName("btn_timer");
        c.btn_timer->set_enabled(b.timer_enabled);
        layout->addWidget(c.btn_timer, 0, Qt::AlignTop);
    } else {
        // A starting colour: apply_timer, the last step of Shell::build, sets the colour and
        // weight from the timer record.
        paint_text(c.lbl_timer, QColor(deck_ui::WARN));
    }
    gap(layout, 8);
    // Added last in both forms, so the label stands to the right of the menu and button although
    // it was made before them.
    layout->addWidget(c.lbl_timer, 1);
}

// Makes one radio button per channel and checks the one whose value equals b.channel. If neither
// matches, none is checked and Tab stops at neither, as both then take the focus by click alone.
void channel_row(QWidget* col, QVBoxLayout* column, const zenvel::BodyView& b, const Actions& act, Controls& c) {
    QWidget* w;
    auto* layout = row(col, column, 8, &w);
    layout->addWidget(caption(w, "連線通道"), 0, Qt::AlignTop);
    gap(layout, 8);
    auto* choices = new QVBoxLayout;
    choices->setSpacing(0);
    // Makes the two buttons exclusive; restore_focus in the shell also asks this group for the
    // checked button.
    c.var_ch = new QButtonGroup(w);
    c.var_ch->setObjectName("var_ch");
    for (const auto& [value, text] : {std::pair{"lan", "區網（同一個 Wi-Fi）"},
                                      std::pair{"ppp", "寬頻 PPPoE（外網，行動網路也能連）"}}) {
        auto* r = radio(w, text);
        r->setObjectName(QString("var_ch_") + value);
        r->setChecked(b.channel == value);
        r->setEnabled(b.channel_enabled);
        // Tab stops at the chosen one; the arrows move within the pair.
        r->setFocusPolicy(b.channel == value ? Qt::StrongFocus : Qt::ClickFocus);
        c.var_ch->addButton(r);
        // A click only: the build's own selection must not change anything.
        QObject::connect(r, &QRadioButton::clicked, r, [act, channel = std::string(value)] {
            // Choosing a channel rebuilds the window while this click is still being handled;
            // Shell::build puts off deleting the old widgets, so r outlives its own signal.
            act.app().set_channel(channel);
        });
        choices->addWidget(r, 0, Qt::AlignLeft);
    }
    layout->addLayout(choices, 1);
}

void ip_row(QWidget* col, QVBoxLayout* column, const zenvel::BodyView& b, const Actions& act, Controls& c) {
    QWidget* w;
    auto* layout = row(col, column, 6, &w);
    QLabel* title = caption(w, "電腦 IP");
    layout->addWidget(title, 0, Qt::AlignVCenter);
    gap(layout, 8);
    c.var_ip = option_menu(w, {"var_ip", 10, b.ip_entries, b.ip_selected, b.ip_enabled});
    title->setBuddy(c.var_ip);
    // textActivated comes from a user's choice, not from code, so filling the menu during a build
    // calls nothing. The pick takes effect at once, unlike one in the timer menu, which waits for
    // its button.
    QObject::connect(c.var_ip, &QComboBox::textActivated, c.var_ip,
                     [act](const QString& text) { act.app().pick_ip(text.toStdString()); });
    layout->addWidget(c.var_ip, 1);
    gap(layout, 6);
    auto* redetect = new Btn(w, "重新偵測", [act] { act.app().reload_ips(); }, "ghost", 80, 30, 9, 9,
                             QColor(deck_ui::BG));
    redetect->setObjectName("btn_redetect");
    layout->addWidget(redetect);

    // The refresh shows the hint, or hides it so the row takes no space.
    auto* hint_layout = row(col, column, 0, &c.iphint_box);
    c.iphint_box->setObjectName("iphint_box");
    hint_layout->setContentsMargins(0, px(2), 0, 0);
    c.lbl_iphint = label(c.iphint_box, {}, deck_ui::WARN, f(9));
    c.lbl_iphint->setObjectName("lbl_iphint");
    autowrap(c.lbl_iphint);
    hint_layout->addWidget(c.lbl_iphint, 1);
    c.iphint_box->hide();
}

// Makes two rows: the firewall state with its button, and below it the WAN rule with the button
// that closes it. apply_fw shows or hides the first button and the second row independently.
void fw_rows(QWidget* col, QVBoxLayout* column, const Actions& act, Controls& c) {
    QWidget* w;
    auto* layout = row(col, column, 8, &w);
    layout->addWidget(caption(w, "防火牆"), 0, Qt::AlignTop);
    gap(layout, 8);
    // Stands until the first apply_fw brings a result.
    c.lbl_fw = label(w, "查詢中…", deck_ui::TEXT_DIM, f(10));
    c.lbl_fw->setObjectName("lbl_fw");
    autowrap(c.lbl_fw);
    layout->addWidget(c.lbl_fw, 1);
    gap(layout, 6);
    c.btn_fw = new Btn(w, "開放防火牆", [act] { act.app().open_fw(); }, "ghost", 100, 30, 9, 9,
                       QColor(deck_ui::BG));
    c.btn_fw->setObjectName("btn_fw");
    layout->addWidget(c.btn_fw, 0, Qt::AlignTop);

    // The holder is what gets shown and hidden; wanrow inside it is not hidden itself, so it
    // appears and goes with its holder.
    auto* holder_layout = row(col, column, 0, &c.wanrow_box);
    c.wanrow_box->setObjectName("wanrow_box");
    c.wanrow = frame(c.wanrow_box, deck_ui::BG);
    c.wanrow->setObjectName("wanrow");
    holder_layout->addWidget(c.wanrow);
    auto* wan = new QHBoxLayout(c.wanrow);
    wan->setContentsMargins(0, 0, 0, 0);
    wan->setSpacing(0);
    c.lbl_wanrule = label(c.wanrow, {}, deck_ui::WARN, f(9));
    c.lbl_wanrule->setObjectName("lbl_wanrule");
    autowrap(c.lbl_wanrule);
    wan->addWidget(c.lbl_wanrule, 1);
    auto* close = new Btn(c.wanrow, "關閉外網開放", [act] { act.app().close_wan(); }, "danger", 100, 28, 9, 9,
                          QColor(deck_ui::BG));
    close->setObjectName("btn_close_wan");
    wan->addWidget(close);
    c.wanrow_box->hide();
}

}  // namespace

// Builds the column from top to bottom and fills c on the way. Each helper appends to column, so
// the order of the calls is the order on screen. Qt's default Tab order follows creation, so
// moving a call moves its controls for the keyboard too.
QWidget* status_column(QWidget* parent, const zenvel::BodyView& b, const Actions& act, Controls& c) {
    auto* col = frame(parent, deck_ui::BG);
    col->setObjectName("status_column");
    auto* column = new QVBoxLayout(col);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* heading = deck_ui::section(col, qs(b.heading));
    heading->setObjectName("lbl_heading");
    column->addWidget(heading);
    gap(column, 6);
    state_row(col, column, b, act, c);
    gap(column, 2);
    c.lbl_dev = label(col, {}, deck_ui::TEXT_DIM, f(9));
    c.lbl_dev->setObjectName("lbl_dev");
    autowrap(c.lbl_dev);
    column->addWidget(c.lbl_dev);
    c.lbl_transfers = label(col, {}, deck_ui::TEXT, f(9));
    c.lbl_transfers->setObjectName("lbl_transfers");
    autowrap(c.lbl_transfers);
    // apply_transfers shows it again when there is at least one line.
    c.lbl_transfers->hide();
    column->addWidget(c.lbl_transfers);
    text_row(col, column, act, c);
    timer_row(col, column, b, act, c);
    channel_row(col, column, b, act, c);
    ip_row(col, column, b, act, c);
    fw_rows(col, column, act, c);
    pool_rows(col, b, act, c);
    // Takes the spare height, so the rows keep to the top when the column is taller than its
    // content.
    column->addStretch(1);
    return col;
}

}  // namespace zenvel_qt
