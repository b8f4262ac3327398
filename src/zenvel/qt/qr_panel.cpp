// The card on the left: the QR area, the address, its two buttons and the
// three steps for the phone.
#include <QBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QShortcut>
#include <algorithm>

#include "deck_ui/btn.hpp"
#include "deck_ui/focus_ring.hpp"
#include "deck_ui/palette.hpp"
#include "deck_ui/scale.hpp"
#include "zenvel/qt/address_label.hpp"
#include "zenvel/qt/body.hpp"
#include "zenvel/qt/widgets.hpp"
#include "zenvel/app/zvapp.hpp"

namespace zenvel_qt {

using deck_ui::Btn;
using deck_ui::f;
using deck_ui::px;

namespace {

// What the QR area shows: the code or why there is none. It takes the
// keyboard, so the panel can be reached and its address copied from it;
// the refresh names it for screen readers.
class QrLabel : public QLabel {
public:
    explicit QrLabel(QWidget* parent) : QLabel(parent) { setFocusPolicy(Qt::StrongFocus); }

protected:
    void paintEvent(QPaintEvent* event) override {
        QLabel::paintEvent(event);
        if (!deck_ui::shows_focus(*this)) return;
        // On white, in the area's own text colour; the code's quiet zone
        // leaves room for it.
        QPainter painter(this);
        const int inset = std::max(2, px(2));
        deck_ui::focus_ring(painter, QRectF(rect()).adjusted(inset, inset, -inset, -inset), px(4),
                            QColor(deck_ui::QR_TEXT));
    }
};

}  // namespace

QWidget* qr_panel(QWidget* parent, const zenvel::BodyView& b, const Actions& act, Controls& c) {
    auto* panel = frame(parent, deck_ui::CARD);
    panel->setObjectName("qr_panel");
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(px(14), px(14), px(14), px(14));
    layout->setSpacing(0);
    // Ctrl+C anywhere in the panel copies the address, as the button does.
    auto* copy = new QShortcut(QKeySequence::Copy, panel, [act] { act.app().copy_url(); });
    copy->setContext(Qt::WidgetWithChildrenShortcut);

    // The area keeps its size whatever it shows; a larger image is cut off
    // at its edges.
    c.qr_box = frame(panel, deck_ui::QR_BG);
    c.qr_box->setObjectName("qr_box");
    c.qr_box->setFixedSize(px(zenvel::QR_PX + 20), px(zenvel::QR_PX + 20));
    auto* box_layout = new QVBoxLayout(c.qr_box);
    box_layout->setContentsMargins(0, 0, 0, 0);
    c.lbl_qr = new QrLabel(c.qr_box);
    c.lbl_qr->setFont(f(11, true));
    paint_text(c.lbl_qr, QColor(deck_ui::QR_TEXT));
    c.lbl_qr->setObjectName("lbl_qr");
    c.lbl_qr->setAlignment(Qt::AlignCenter);
    c.lbl_qr->setWordWrap(true);
    c.lbl_qr->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    box_layout->addWidget(c.lbl_qr);
    layout->addWidget(c.qr_box);
    gap(layout, 8);

    c.lbl_url = new AddressLabel(panel, px(zenvel::QR_PX + 20));
    c.lbl_url->setObjectName("lbl_url");
    c.lbl_url->setFont(f(11, true));
    paint_text(c.lbl_url, QColor(deck_ui::GOLD));
    layout->addWidget(c.lbl_url);

    gap(layout, 6);
    auto* line = new QHBoxLayout;
    line->setSpacing(0);
    line->addStretch(1);
    const QColor card(deck_ui::CARD);
    c.btn_copy = new Btn(panel, "複製網址", [act] { act.app().copy_url(); }, "ghost", 100, 30, 9, 9, card);
    c.btn_copy->setObjectName("btn_copy");
    line->addWidget(c.btn_copy);
    gap(line, 8);
    c.btn_newurl = new Btn(panel, "換新網址", [act] { act.app().new_url(); }, "danger", 90, 30, 9, 9, card);
    c.btn_newurl->setObjectName("btn_newurl");
    c.btn_newurl->set_enabled(b.new_url_enabled);
    line->addWidget(c.btn_newurl);
    line->addStretch(1);
    layout->addLayout(line);

    gap(layout, 10);
    auto* steps = label(panel, qs(b.steps), deck_ui::TEXT_DIM, f(9));
    steps->setObjectName("lbl_steps");
    layout->addWidget(steps);
    layout->addStretch(1);
    return panel;
}

}  // namespace zenvel_qt
