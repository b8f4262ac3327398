// The desktop program: one copy per user, the window and its controller on
// the real system.
#include <QApplication>
#include <QWidget>
#include <memory>

#include "tray_icon/tray.hpp"
#include "zenvel/platform/real_ops.hpp"
#include "zenvel/platform/single_instance.hpp"
#include "zenvel/qt/dialogs.hpp"
#include "zenvel/qt/shell.hpp"
#include "zenvel/qt/translations.hpp"
#include "zenvel/qt/widgets.hpp"

int main(int argc, char** argv) {
    // A running copy with an icon shows its window; this one is not needed.
    if (tray_icon::wake_existing()) return 0;
    QApplication qt(argc, argv);
    zenvel_qt::load_toolkit_translations(qt);
    if (zenvel::already_running()) {
        // The running copy has no icon to wake: say where it is.
        QWidget owner;
        zenvel_qt::info_box(&owner, zenvel_qt::qs(zenvel::APP_NAME), "Zenvel已經開著了（看看工作列）。");
        return 0;
    }
    zenvel_qt::Shell shell;
    auto ops = std::make_shared<zenvel::RealOps>(
        [&shell](const std::string& start) { return zenvel_qt::ask_dir(&shell.window(), start); });
    shell.start(std::move(ops), zenvel::AppOptions{});
    return qt.exec();
}
