#pragma once
// The real window and its controller in synchronous mode over a sandbox:
// its own settings and home folders, share 1's pool in a temp folder on a
// free port, the fake system of the controller's tests and a hand-moved
// clock.

#include <gtest/gtest.h>

#include <QWidget>
#include <memory>
#include <string>

#include "app_fixture.hpp"
#include "fake_ops.hpp"
#include "kit_fixture.hpp"
#include "scoped_env.hpp"
#include "temp_dir.hpp"
#include "zenvel/qt/shell.hpp"

namespace zv_test {

class WindowTest : public KitTest {
protected:
    WindowTest();
    ~WindowTest() override;

    // Writes `stored`, makes the window and starts the controller on it.
    zenvel::ZVApp& start();
    zenvel_qt::Controls& c() { return shell->controls(); }

    // A control of the current build by its role name; null when absent.
    template <class T = QWidget>
    T* find(const QString& name) {
        return shell->window().findChild<T*>(name);
    }
    // A left-button press, as a user's.
    static void press(QWidget* w);
    // Lets the controls of an earlier build go.
    static void settle();
    std::string folder(std::string_view name) const;

    zv_core::Settings stored;
    // Whether start() gives the controller its notification-area icon.
    bool with_tray = false;
    TempDir home;
    ScopedEnv config{"XDG_CONFIG_HOME", zv_core::path_utf8(home.path() / "config")};
    ScopedEnv user_home{"HOME", zv_core::path_utf8(home.path())};
    Zone zone{"Asia/Taipei", "CST-8"};
    double now = BASE;
    std::shared_ptr<FakeOps> ops = std::make_shared<FakeOps>();
    std::unique_ptr<zenvel_qt::Shell> shell;
    zenvel::ZVApp* app = nullptr;
};

}  // namespace zv_test
