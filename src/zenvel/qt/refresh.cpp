/*
 * Writes the controller's view records into the widgets of the current build and draws the QR
 * code. apply_refresh takes a full record and hands parts of it to the smaller apply functions,
 * which Shell also calls alone for the timer, summary, firewall or transfers. Everything goes
 * through the pointers in Controls, so a build has to fill them first; only the two timer controls
 * are tested for null.
 */
#include "zenvel/qt/refresh.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPixmap>
#include <algorithm>

#include "deck_ui/btn.hpp"
#include "deck_ui/colour.hpp"
#include "deck_ui/dot.hpp"
#include "deck_ui/palette.hpp"
#include "deck_ui/scale.hpp"
#include "zenvel/qt/address_label.hpp"
#include "zenvel/qt/widgets.hpp"
#include "zenvel/app/zvapp.hpp"

namespace zenvel_qt {

using deck_ui::px;

// With 33 modules, an area of 300 and a ratio of 1.5, room is 450 device pixels, each module gets
// 450 / 33 = 13, and the image is 429 pixels wide, which shows as 286 logical pixels.
QImage qr_image(const zv_core::QrModules& modules, int area, qreal device_ratio) {
    // Whole device pixels per module, as many as fit: a module split across
    // pixels blurs the edges that a phone's camera looks for.
    const int room = static_cast<int>(area * device_ratio);
    // The inner max avoids a division by zero for an empty code; the outer one keeps a module at
    // one pixel when there are more modules than pixels, and the image then exceeds the area.
    const int module = std::max(1, room / std::max(1, modules.side));
    QImage image(modules.side * module, modules.side * module, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    for (int y = 0; y < modules.side; ++y)
        for (int x = 0; x < modules.side; ++x)
            if (modules.is_dark(x, y))
                for (int row = y * module; row < (y + 1) * module; ++row)
                    std::fill_n(image.scanLine(row) + x * module, module, uchar(0));
    image.setDevicePixelRatio(device_ratio);
    return image;
}

namespace {

// A screen reader hears the address the code carries, or why there is none.
void show_qr(QLabel* lbl, const zenvel::QrView& qr, const std::string& url) {
    lbl->setAccessibleName(qr.modules.side > 0 ? "QR Code：" + qs(url) : qs(qr.text));
    if (qr.modules.side > 0) {
        // Undoes the margins that the text form leaves behind, which would narrow the space for
        // the code.
        lbl->setContentsMargins(0, 0, 0, 0);
        lbl->setText({});
        lbl->setPixmap(QPixmap::fromImage(qr_image(qr.modules, px(zenvel::QR_PX + 20), lbl->devicePixelRatioF())));
        return;
    }
    // The text wraps at the QR side less 10 design pixels.
    const int inset = (px(zenvel::QR_PX + 20) - px(zenvel::QR_PX - 10)) / 2;
    lbl->setContentsMargins(inset, 0, inset, 0);
    // A QLabel holds either text or a pixmap, and setting one drops the other, so the text has to
    // come last.
    lbl->setPixmap({});
    lbl->setText(qs(qr.text));
}

}  // namespace

void apply_refresh(Controls& c, const zenvel::RefreshView& v) {
    // A tab that has no button in this build is skipped; new buttons come with a build.
    for (const auto& tab : v.tabs)
        if (auto it = c.tab_btns.find(tab.sid); it != c.tab_btns.end()) it->second->set_text(qs(tab.text));
    c.dot->set(qs(v.dot));
    c.lbl_state->setText(qs(v.state));
    paint_text(c.lbl_state, deck_ui::colour(v.state_colour));
    c.btn_run->set_text(qs(v.run_text));
    c.lbl_dev->setText(qs(v.devices));
    apply_transfers(c, v.transfers);
    c.lbl_text->setText(qs(v.text_line));
    c.text_box->setVisible(!v.text_line.empty());
    // Both are null while the timer is locked, because timer_row then makes neither.
    if (c.timer_menu) c.timer_menu->setEnabled(v.timer_enabled);
    if (c.btn_timer) c.btn_timer->set_enabled(v.timer_enabled);
    apply_timer(c, v.timer);
    show_qr(c.lbl_qr, v.qr, v.url);
    c.lbl_url->setText(qs(v.url));
    c.btn_copy->set_enabled(v.copy_enabled);
    c.lbl_iphint->setText(qs(v.hint.text));
    paint_text(c.lbl_iphint, deck_ui::colour(v.hint.colour));
    c.iphint_box->setVisible(!v.hint.text.empty());
    apply_fw(c, v.fw);
    c.lbl_pool->setText(qs(v.pool_path));
    apply_summary(c, v.summary);
}

void apply_transfers(Controls& c, const zenvel::TransfersView& t) {
    QStringList lines;
    for (const auto& line : t.lines) lines << qs(line);
    c.lbl_transfers->setText(lines.join('\n'));
    c.lbl_transfers->setVisible(!lines.isEmpty());
}

void apply_timer(Controls& c, const zenvel::TimerView& t) {
    c.lbl_timer->setText(qs(t.text));
    paint_text(c.lbl_timer, deck_ui::colour(t.colour));
    // Starts from the label's own font, so only the weight changes and the size stays.
    QFont font = c.lbl_timer->font();
    font.setBold(t.bold);
    c.lbl_timer->setFont(font);
}

void apply_summary(Controls& c, const zenvel::SummaryView& s) {
    c.lbl_sum->setText(qs(s.text));
    paint_text(c.lbl_sum, deck_ui::colour(s.colour));
}

void apply_fw(Controls& c, const zenvel::FwView& fw) {
    c.lbl_fw->setText(qs(fw.label));
    paint_text(c.lbl_fw, deck_ui::colour(fw.colour));
    c.btn_fw->set_text(qs(fw.button));
    c.btn_fw->set_enabled(fw.button_enabled);
    c.btn_fw->setVisible(!fw.button_hidden);
    c.lbl_wanrule->setText(qs(fw.wan_text));
    c.wanrow_box->setVisible(fw.wan_row);
}

}  // namespace zenvel_qt
