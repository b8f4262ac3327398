// The lower part of the right column: the pool heading and card, and the
// three option check boxes.
#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>

#include "deck_ui/btn.hpp"
#include "deck_ui/palette.hpp"
#include "deck_ui/scale.hpp"
#include "deck_ui/section.hpp"
#include "zenvel/qt/body.hpp"
#include "zenvel/qt/widgets.hpp"
#include "zenvel/view/desktop_words.hpp"
#include "zenvel/app/zvapp.hpp"

namespace zenvel_qt {

using deck_ui::Btn;
using deck_ui::f;
using deck_ui::px;

namespace {

// Builds one check box and files it in c.options under its Option, which is where Shell::set_check
// looks when the controller has to put a value back. The box comes back without a place in any
// layout, so the caller adds it and decides whether it is enabled.
QCheckBox* option(QWidget* parent, zenvel::Option option, const char* role, const char* text, bool value,
                  const Actions& act, Controls& c) {
    auto* box = check_box(parent, text);
    box->setObjectName(QString("var_") + role);
    box->setChecked(value);
    // A click only: putting a refused change back must not count as one.
    QObject::connect(box, &QCheckBox::clicked, box, [act, option](bool checked) { act.app().toggle_option(option, checked); });
    c.options[option] = box;
    return box;
}

}  // namespace

void pool_rows(QWidget* col, const zenvel::BodyView& b, const Actions& act, Controls& c) {
    // The cast is unchecked: col must already carry a QVBoxLayout, which status_column installs
    // before it calls here.
    auto* column = static_cast<QVBoxLayout*>(col->layout());
    gap(column, 14);
    column->addWidget(deck_ui::section(col, "分享池（手機上傳的檔案放這裡，也只看得到這裡）"));
    gap(column, 6);

    auto* card = frame(col, deck_ui::CARD);
    card->setObjectName("pool_card");
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(px(12), px(10), px(12), px(12));
    layout->setSpacing(0);
    c.lbl_pool = label(card, qs(b.pool_path), deck_ui::TEXT, f(11, true));
    c.lbl_pool->setObjectName("lbl_pool");
    autowrap(c.lbl_pool);
    layout->addWidget(c.lbl_pool);
    // Empty until apply_summary fills it; the path above already has its text from the build.
    c.lbl_sum = label(card, {}, deck_ui::TEXT_DIM, f(9));
    c.lbl_sum->setObjectName("lbl_sum");
    autowrap(c.lbl_sum);
    layout->addWidget(c.lbl_sum);
    gap(layout, 8);
    auto* line = new QHBoxLayout;
    line->setSpacing(0);
    const QColor bg(deck_ui::CARD);
    // Not kept in Controls, so a refresh cannot reach it; it also stays enabled when
    // pool_buttons_enabled turns off the two buttons beside it.
    auto* open = new Btn(card, "打開資料夾", [act] { act.app().open_pool(); }, "primary", 110, 32, 9, 10, bg);
    open->setObjectName("btn_open_pool");
    line->addWidget(open);
    gap(line, 8);
    c.btn_chpool = new Btn(card, "變更位置…", [act] { act.app().change_pool(); }, "ghost", 100, 32, 9, 10, bg);
    c.btn_chpool->setObjectName("btn_chpool");
    // Set at build time: apply_refresh touches neither this button nor the reset button, so a
    // change of pool_buttons_enabled shows after the next build.
    c.btn_chpool->set_enabled(b.pool_buttons_enabled);
    line->addWidget(c.btn_chpool);
    gap(line, 8);
    c.btn_rspool = new Btn(card, "恢復預設", [act] { act.app().reset_pool(); }, "ghost", 90, 32, 9, 10, bg);
    c.btn_rspool->setObjectName("btn_rspool");
    c.btn_rspool->set_enabled(b.pool_buttons_enabled);
    line->addWidget(c.btn_rspool);
    line->addStretch(1);
    layout->addLayout(line);
    column->addWidget(card);

    gap(column, 5);
    // The joined text is a temporary that lives until the end of this statement, so the pointer
    // from c_str() is good for the call and no longer.
    auto* del = option(col, zenvel::Option::allow_delete, "allow_delete", ("允許手機刪除這個分享池裡的檔案（會丟到" + std::string(zenvel::TRASH_NAME) + "）").c_str(), b.allow_delete, act, c);
    del->setEnabled(b.delete_enabled);
    column->addWidget(del, 0, Qt::AlignLeft);

    gap(column, 3);
    auto* globals = new QHBoxLayout;
    globals->setSpacing(0);
    globals->addWidget(option(col, zenvel::Option::autostart, "autostart", "打開程式就開始分享 1", b.autostart, act, c));
    gap(globals, 14);
    globals->addWidget(option(col, zenvel::Option::close_to_tray, "close_to_tray", ("✕ 縮到" + std::string(zenvel::TRAY_PLACE) + "（分享繼續）").c_str(), b.close_to_tray, act, c));
    gap(globals, 14);
    // Takes the spare width, so the two boxes stay together at the left.
    globals->addStretch(1);
    column->addLayout(globals);
}

}  // namespace zenvel_qt
