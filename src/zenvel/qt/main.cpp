// The desktop program: the window and its controller on the real system.
#include <QApplication>
#include <memory>

#include "zenvel/qt/dialogs.hpp"
#include "zenvel/qt/shell.hpp"
#include "zenvel/platform/real_ops.hpp"

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    zenvel_qt::Shell shell;
    auto ops = std::make_shared<zenvel::RealOps>(
        [&shell](const std::string& start) { return zenvel_qt::ask_dir(&shell.window(), start); });
    zenvel::AppOptions options;
    // The notification-area icon joins with its own module.
    options.tray = false;
    shell.start(std::move(ops), std::move(options));
    return qt.exec();
}
