#include "zenvel/qt/shell.hpp"

#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStyleFactory>
#include <QThread>
#include <algorithm>

#include "deck_ui/btn.hpp"
#include "deck_ui/center_window.hpp"
#include "deck_ui/log_box.hpp"
#include "deck_ui/palette.hpp"
#include "deck_ui/scale.hpp"
#include "zenvel/view/app_title.hpp"
#include "zenvel/qt/dialogs.hpp"
#include "zenvel/qt/program_icon.hpp"
#include "zenvel/qt/refresh.hpp"
#include "zenvel/qt/widgets.hpp"
#include "zv_core/settings/settings.hpp"

namespace zenvel_qt {

using deck_ui::px;

void MainWindow::closeEvent(QCloseEvent* event) {
    // The controller decides: quit, or go on in the notification area.
    event->ignore();
    if (on_close) on_close();
}

namespace {

constexpr int kWantW = 860, kWantH = 880;

QRect screen_area(const QWidget& root) {
    const QScreen* screen = root.screen();
    return screen ? screen->geometry() : QRect(0, 0, px(kWantW) + 40, px(kWantH) + 120);
}

void set_minimum_size(QWidget& root) {
    root.setMinimumSize(px(760), std::min(px(660), screen_area(root).height() - 120));
}

// The size of the window on this screen. A screen too low for the window
// draws it smaller for this run only; the user's zoom stays.
void size_window(QWidget& root) {
    deck_ui::scale().set_fit(1.0);
    const int avail = screen_area(root).height() - 120;
    if (px(kWantH) > avail) deck_ui::scale().set_fit(static_cast<double>(avail) / px(kWantH));
    deck_ui::center_window(&root, kWantW, kWantH);
    set_minimum_size(root);
}

// After a zoom the window takes the size it would open with at the new
// zoom, as far as the screen allows, and stays on the screen: otherwise a
// larger zoom would leave most of the content scrolled out of a small
// window, and a smaller one a wide empty margin.
void refit_window(QWidget& root) {
    const QRect screen = screen_area(root);
    set_minimum_size(root);
    root.resize(deck_ui::center_geometry(screen.size(), kWantW, kWantH).size());
    const int x = std::clamp(root.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - root.width()));
    const int y = std::clamp(root.y(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - root.height()));
    root.move(x, y);
}

// Gives the keyboard to the control named `name` in the current build, or,
// when that one is gone (a closed share's button) or cannot take it, to
// the shown share's tab.
void restore_focus(QWidget& window, const Controls& c, const QString& name) {
    QWidget* again = window.findChild<QWidget*>(name);
    if (!again || !again->isVisibleTo(&window) || !again->isEnabled() || again->focusPolicy() == Qt::NoFocus) {
        again = nullptr;
        for (const auto& [sid, tab] : c.tab_btns)
            if (tab->kind() == "primary") again = tab;
    }
    // In a pair of radio buttons the focus is the chosen one's: an arrow
    // key chooses the other before it moves the focus, and the choice
    // rebuilds the window in between.
    if (auto* radio = qobject_cast<QRadioButton*>(again); radio && radio->group() && radio->group()->checkedButton())
        again = radio->group()->checkedButton();
    if (again) again->setFocus(Qt::OtherFocusReason);
}

}  // namespace

Shell::Shell() {
    // A style that draws check boxes, radio buttons and menus from the
    // palette, so they look the same on every system.
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    // Zoom first: scaling and every size taken later depend on it.
    deck_ui::scale().set_zoom(zv_core::load_settings().zoom);
    deck_ui::init_scaling(&window_);
    window_.setWindowTitle(qs(zenvel::app_title()));
    // The program's own icon (a missing one leaves the toolkit's default),
    // and the menu entry the desktop shows for this window.
    window_.setWindowIcon(program_icon());
    QGuiApplication::setDesktopFileName(desktop_file_name());
    window_.setAutoFillBackground(true);
    QPalette p = window_.palette();
    p.setColor(QPalette::Window, QColor(deck_ui::BG));
    p.setColor(QPalette::WindowText, QColor(deck_ui::TEXT));
    window_.setPalette(p);
    size_window(window_);
    auto* layout = new QVBoxLayout(&window_);
    layout->setContentsMargins(0, 0, 0, 0);
    // A window smaller than its content (a large zoom on a small screen)
    // scrolls it, rather than pushing the window past the screen or laying
    // controls over each other.
    auto* scroll = new QScrollArea(&window_);
    scroll->setFrameShape(QFrame::NoFrame);
    // Not a stop of its own for Tab: it follows the focus through the
    // controls it holds instead.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QString("QScrollArea { background: %1; border: none; }"
                                  "QScrollBar { background: %2; border: none; }"
                                  "QScrollBar::handle { background: %3; }"
                                  "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
                                  "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
                              .arg(deck_ui::BG, deck_ui::TROUGH, deck_ui::CARD_HI));
    page_ = new QWidget;
    page_->setObjectName("page");
    auto* page_layout = new QVBoxLayout(page_);
    page_layout->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(page_);
    layout->addWidget(scroll, 1);
    // The footer (exit and zoom) is never scrolled away: at a large zoom
    // the zoom-out button is what the user needs most.
    footer_ = new QWidget(&window_);
    footer_->setObjectName("footer_holder");
    auto* footer_layout = new QVBoxLayout(footer_);
    footer_layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(footer_);
    add_shortcuts();
    window_.on_close = [this] { app().on_close(); };
    pump_timer_.setInterval(150);
    second_timer_.setInterval(1000);
    five_second_timer_.setInterval(5000);
    QObject::connect(&pump_timer_, &QTimer::timeout, &window_, [this] { app().pump(); });
    QObject::connect(&second_timer_, &QTimer::timeout, &window_, [this] { app().each_second(); });
    QObject::connect(&five_second_timer_, &QTimer::timeout, &window_, [this] { app().each_five_seconds(); });
}

Shell::~Shell() {
    app_.reset();
}

zenvel::ZVApp& Shell::start(std::shared_ptr<zenvel::Ops> ops, zenvel::AppOptions options) {
    app_ = std::make_unique<zenvel::ZVApp>(*this, std::move(ops), std::move(options));
    window_.show();
    return *app_;
}

zenvel::ZVApp& Shell::app() {
    return *app_;
}

void Shell::zoom_by(double delta) {
    if (!deck_ui::scale().bump_zoom(delta)) return;
    app().zoomed(deck_ui::scale().zoom());
    refit_window(window_);
}

void Shell::zoom_reset() {
    zoom_by(1.0 - deck_ui::scale().zoom());
}

void Shell::add_shortcuts() {
    const auto add = [this](QKeySequence keys, std::function<void()> act) {
        QObject::connect(new QShortcut(keys, &window_), &QShortcut::activated, &window_, std::move(act));
    };
    // Ctrl+= is Ctrl++ without Shift on most keyboards.
    for (QKeySequence keys : {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)})
        add(keys, [this] { zoom_by(+deck_ui::ZOOM_STEP); });
    add(QKeySequence(Qt::CTRL | Qt::Key_Minus), [this] { zoom_by(-deck_ui::ZOOM_STEP); });
    add(QKeySequence(Qt::CTRL | Qt::Key_0), [this] { zoom_reset(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { app().request_quit(); });
}

void Shell::build(const zenvel::BodyView& body) {
    QString old_log;
    // The control that had the keyboard has it again in the new build, so
    // a key that rebuilds (a tab, a zoom) leaves the user where they were.
    const QWidget* had_focus = window_.focusWidget();
    const QString focus_name = had_focus ? had_focus->objectName() : QString();
    if (c_.body) {
        old_log = c_.log->text();
        // The press that asked for the rebuild may still be running inside
        // one of the old controls: they go away once it has returned.
        for (QWidget* gone : {c_.body, c_.footer}) {
            gone->parentWidget()->layout()->removeWidget(gone);
            gone->hide();
            gone->setParent(nullptr);
            gone->deleteLater();
        }
    }
    Actions act{[this]() -> zenvel::ZVApp& { return app(); }, [this](double delta) { zoom_by(delta); }};
    c_ = build_body({page_, footer_}, body, act, old_log);
    // Shown now rather than when the layout gets round to it, so the focus
    // has somewhere to go at once.
    c_.body->show();
    c_.footer->show();
    if (!focus_name.isEmpty()) restore_focus(window_, c_, focus_name);
    // Wrapped labels make the scroll area size the content by its height
    // for the width, which would squeeze the fixed QR area and the buttons;
    // the content's own minimum size holds instead.
    c_.body->setMinimumSize(c_.body->layout()->minimumSize());
    apply_timer(c_, body.timer);
}

void Shell::refresh(const zenvel::RefreshView& view) {
    apply_refresh(c_, view);
}

void Shell::show_timer(const zenvel::TimerView& timer) {
    apply_timer(c_, timer);
}

void Shell::show_summary(const zenvel::SummaryView& summary) {
    apply_summary(c_, summary);
}

void Shell::show_fw(const zenvel::FwView& fw) {
    apply_fw(c_, fw);
}

void Shell::show_transfers(const zenvel::TransfersView& transfers) {
    apply_transfers(c_, transfers);
}

void Shell::set_check(zenvel::Option option, bool value) {
    if (auto it = c_.options.find(option); it != c_.options.end()) it->second->setChecked(value);
}

void Shell::log(const std::string& text, zenvel::LogTag tag) {
    c_.log->write(qs(text), tag);
}

bool Shell::ask_yes_no(const std::string& title, const std::string& text) {
    return yes_no_box(&window_, qs(title), qs(text));
}

void Shell::warn(const std::string& title, const std::string& text) {
    warning_box(&window_, qs(title), qs(text));
}

void Shell::inform(const std::string& title, const std::string& text) {
    info_box(&window_, qs(title), qs(text));
}

std::optional<std::string> Shell::ask_text(const std::string& title, const std::string& prompt) {
    const auto text = line_box(&window_, qs(title), qs(prompt));
    if (!text) return std::nullopt;
    return text->toStdString();
}

void Shell::set_clipboard(const std::string& text) {
    QGuiApplication::clipboard()->setText(qs(text));
}

bool Shell::hidden() {
    return !window_.isVisible();
}

void Shell::show() {
    if (window_.isMinimized()) window_.showNormal();
    window_.show();
    window_.raise();
    window_.activateWindow();
}

void Shell::withdraw() {
    window_.hide();
}

bool Shell::start_tray(zenvel::TrayFn on_command) {
    return tray_.start(std::move(on_command));
}

void Shell::set_icon(const zenvel::IconView& icon) {
    tray_.show(icon);
}

void Shell::balloon(const std::string& title, const std::string& text) {
    tray_.balloon(title, text);
}

void Shell::stop_tray() {
    tray_.stop();
}

void Shell::start_timers() {
    pump_timer_.start();
    second_timer_.start();
    five_second_timer_.start();
}

void Shell::stop_timers() {
    pump_timer_.stop();
    second_timer_.stop();
    five_second_timer_.stop();
}

void Shell::end_loop() {
    window_.hide();
    // Asked to end a loop that does not run, the toolkit would end the next
    // one at once instead.
    if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
}

}  // namespace zenvel_qt
