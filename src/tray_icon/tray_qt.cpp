// The icon on the toolkit's notification-area icon, for systems without the
// Win32 shell. The toolkit calls back on the GUI thread; "show" from another
// copy comes from the wake socket's thread. Without a notification-area
// host there is no icon: start() says so and the program goes on without.
#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>
#include <memory>

#include "tray_icon/icon_shape.hpp"
#include "tray_icon/tray.hpp"
#include "tray_icon/tray_qt.hpp"
#include "tray_icon/wake_posix.hpp"

namespace tray_icon {

namespace {

// Hosts ask for different sizes; each is drawn, never scaled.
constexpr int ICON_SIZES[] = {16, 20, 22, 24, 32, 48, 64};

QColor colour(const std::string& text) {
    const Rgb c = rgb_of(text);
    return QColor(c.r, c.g, c.b);
}

QString cut(const std::string& text, std::size_t units) {
    return QString::fromStdU16String(utf16_cut(text, units));
}

QIcon icon_set(const std::string& text, const std::string& bg, const std::string& fg) {
    QIcon icon;
    for (int size : ICON_SIZES) icon.addPixmap(QPixmap::fromImage(icon_image(text, bg, fg, size)));
    return icon;
}

}  // namespace

QImage icon_image(const std::string& text, const std::string& bg, const std::string& fg, int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    const int rad = corner_radius(size);
    const QRgb fill = colour(bg).rgb();  // opaque
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) image.setPixel(x, y, is_corner(x, y, size, rad) ? 0u : fill);

    QFont font;
    font.setFamilies({"Arial", "Liberation Sans"});
    font.setPixelSize(font_height(size, text));
    font.setBold(true);
    font.setStyleStrategy(QFont::NoAntialias);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(font);
    painter.setPen(colour(fg));
    // One pixel taller than the icon, as the Win32 drawing does, so both
    // place the text on the same line.
    painter.drawText(QRect(0, 0, size, size + 1), Qt::AlignCenter | Qt::TextSingleLine, QString::fromStdString(text));
    return image;
}

struct Tray::State {
    std::string tip;
    std::vector<MenuItem> menu;
    EventFn on_event;
    std::unique_ptr<QMenu> popup;
    std::unique_ptr<QSystemTrayIcon> icon;
    std::unique_ptr<WakeListener> wake;
};

Tray::Tray(std::string tip, std::vector<MenuItem> menu, EventFn on_event) : st_(std::make_shared<State>()) {
    st_->tip = std::move(tip);
    st_->menu = std::move(menu);
    st_->on_event = std::move(on_event);
}

Tray::~Tray() {
    stop();
}

bool Tray::start(std::chrono::milliseconds) {
    if (st_->icon) return true;
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return false;
    State& st = *st_;
    st.popup = std::make_unique<QMenu>();
    for (const MenuItem& item : st.menu) {
        if (item.id == 0) {
            st.popup->addSeparator();
            continue;
        }
        QAction* action = st.popup->addAction(QString::fromStdString(item.label));
        action->setObjectName(QString("tray_item_%1").arg(item.id));
        QObject::connect(action, &QAction::triggered, [&st, id = item.id] { st.on_event({Event::Kind::menu, id}); });
    }
    st.icon = std::make_unique<QSystemTrayIcon>();
    st.icon->setIcon(icon_set("..", "#d4a94a", "#1a1a20"));
    st.icon->setToolTip(cut(st.tip, TIP_UNITS));
    st.icon->setContextMenu(st.popup.get());
    QObject::connect(st.icon.get(), &QSystemTrayIcon::activated, [&st](QSystemTrayIcon::ActivationReason why) {
        if (why == QSystemTrayIcon::Trigger || why == QSystemTrayIcon::DoubleClick) st.on_event({Event::Kind::click});
    });
    st.icon->show();
    // The second copy's "show" arrives on the socket's own thread.
    st.wake = std::make_unique<WakeListener>([on_event = st.on_event] { on_event({Event::Kind::show}); });
    return true;
}

bool Tray::set_icon(const std::string& text, const std::string& bg, const std::string& fg, const std::string& tip) {
    if (!st_->icon) return false;
    st_->icon->setIcon(icon_set(text, bg, fg));
    if (!tip.empty()) st_->tip = tip;
    st_->icon->setToolTip(cut(st_->tip, TIP_UNITS));
    return true;
}

bool Tray::balloon(const std::string& title, const std::string& text) {
    if (!st_->icon) return false;
    st_->icon->showMessage(cut(title, INFO_TITLE_UNITS), cut(text, INFO_UNITS), QSystemTrayIcon::Information);
    return true;
}

void Tray::stop() {
    st_->wake.reset();
    if (st_->icon) st_->icon->hide();
    st_->icon.reset();
    st_->popup.reset();
}

}  // namespace tray_icon
