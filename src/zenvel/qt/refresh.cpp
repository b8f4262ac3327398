#include "zenvel/qt/refresh.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPixmap>
#include <algorithm>

#include "deck_ui/btn.hpp"
#include "deck_ui/dot.hpp"
#include "deck_ui/palette.hpp"
#include "deck_ui/scale.hpp"
#include "zenvel/qt/widgets.hpp"
#include "zenvel/app/zvapp.hpp"

namespace zenvel_qt {

using deck_ui::px;

namespace {

// The controller's QR image: 8 pixels per module, 3 modules of quiet zone.
constexpr int kModulePx = 8;
constexpr int kQuietModules = 3;

}  // namespace

std::optional<QImage> qr_image(const std::string& png) {
    QImage image;
    if (!image.loadFromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()), "PNG"))
        return std::nullopt;
    int factor = std::max(1, deck_ui::round_even(double(image.width()) / px(zenvel::QR_PX)));
    // The area cuts off what does not fit. On a small screen the zoom is
    // lowered and that would cut into the code itself, so the factor grows
    // until at least one module of the quiet zone is left on every side.
    const int area = px(zenvel::QR_PX + 20);
    while ((image.width() - 2 * (kQuietModules - 1) * kModulePx) / factor > area) ++factor;
    if (factor == 1) return image;
    image = image.convertToFormat(QImage::Format_RGB32);
    QImage shrunk((image.width() + factor - 1) / factor, (image.height() + factor - 1) / factor,
                  QImage::Format_RGB32);
    for (int y = 0; y < shrunk.height(); ++y)
        for (int x = 0; x < shrunk.width(); ++x) shrunk.setPixel(x, y, image.pixel(x * factor, y * factor));
    return shrunk;
}

namespace {

void show_qr(QLabel* lbl, const zenvel::QrView& qr) {
    std::optional<QImage> image;
    if (!qr.png.empty()) image = qr_image(qr.png);
    if (image) {
        lbl->setContentsMargins(0, 0, 0, 0);
        lbl->setText({});
        lbl->setPixmap(QPixmap::fromImage(*image));
        return;
    }
    // The text wraps at the QR side less 10 design pixels.
    const int inset = (px(zenvel::QR_PX + 20) - px(zenvel::QR_PX - 10)) / 2;
    lbl->setContentsMargins(inset, 0, inset, 0);
    lbl->setPixmap({});
    lbl->setText(qr.png.empty() ? qs(qr.text) : "QR Code 產生失敗：圖片讀不出來");
}

}  // namespace

void apply_refresh(Controls& c, const zenvel::RefreshView& v) {
    for (const auto& tab : v.tabs)
        if (auto it = c.tab_btns.find(tab.sid); it != c.tab_btns.end()) it->second->set_text(qs(tab.text));
    c.dot->set(qs(v.dot));
    c.lbl_state->setText(qs(v.state));
    paint_text(c.lbl_state, deck_ui::colour(v.state_colour));
    c.btn_run->set_text(qs(v.run_text));
    c.lbl_dev->setText(qs(v.devices));
    if (c.var_dur) c.var_dur->setEnabled(v.timer_enabled);
    if (c.btn_timer) c.btn_timer->set_enabled(v.timer_enabled);
    apply_timer(c, v.timer);
    show_qr(c.lbl_qr, v.qr);
    c.lbl_url->setText(qs(v.url));
    c.lbl_url->updateGeometry();
    c.btn_copy->set_enabled(v.copy_enabled);
    c.lbl_iphint->setText(qs(v.hint.text));
    paint_text(c.lbl_iphint, deck_ui::colour(v.hint.colour));
    c.iphint_box->setVisible(!v.hint.text.empty());
    apply_fw(c, v.fw);
    c.lbl_pool->setText(qs(v.pool_path));
    apply_summary(c, v.summary);
}

void apply_timer(Controls& c, const zenvel::TimerView& t) {
    c.lbl_timer->setText(qs(t.text));
    paint_text(c.lbl_timer, deck_ui::colour(t.colour));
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
    c.lbl_wanrule->setText(qs(fw.wan_text));
    c.wanrow_box->setVisible(fw.wan_row);
}

}  // namespace zenvel_qt
