#pragma once
// A controller in synchronous mode over a sandbox: its own settings folder,
// share 1's pool in a temp folder on a free port, a fake system, a fake
// window, and a clock the test moves by hand, in a fixed time zone.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fake_ops.hpp"
#include "fake_ui.hpp"
#include "scoped_env.hpp"
#include "temp_dir.hpp"
#include "zenvel/app/zvapp.hpp"
#include "zv_core/settings/settings.hpp"
#include "zv_core/text/text.hpp"

namespace zv_test {

// Where each system's users look for the icon and deleted files.
#ifdef _WIN32
inline const std::string TRAY_WORD = "右下角";
inline const std::string TRASH_WORD = "資源回收筒";
#else
inline const std::string TRAY_WORD = "系統匣";
inline const std::string TRASH_WORD = "回收桶";
#endif

// 10:00:00 on 7 November 2026 in Taipei (UTC+8, no daylight saving time).
inline constexpr double BASE = 1794016800;

// The local time zone for the life of a test; the C library reads it again
// on the way in and out.
class Zone {
public:
    // A zone name for each system's C library.
    Zone(const char* posix_name, const char* windows_name);
    ~Zone();
    Zone(const Zone&) = delete;
    Zone& operator=(const Zone&) = delete;

private:
    std::optional<std::string> old_;
};

// A port nobody listens on right now.
int free_port();

zv_core::IpRecord lan_ip(std::string ip, std::string name = "Wi-Fi", std::string kind = "wifi",
                         bool is_virtual = false);
zv_core::IpRecord ppp_ip(std::string ip, bool cgnat = false);

class AppTest : public ::testing::Test {
protected:
    AppTest();

    // Share 1's settings before start-up: the sandbox pool, a free port,
    // autostart on, no stored addresses.
    zv_core::Settings stored;
    // Writes `stored` and starts the controller on the fake system.
    zenvel::ZVApp& start(bool with_tray = true);
    // What the settings file holds now.
    static zv_core::Settings saved();
    // A new folder's path inside the sandbox, not created.
    std::string folder(std::string_view name) const;

    TempDir home;
    ScopedEnv config{"XDG_CONFIG_HOME", zv_core::path_utf8(home.path() / "config")};
    ScopedEnv app_data{"APPDATA", zv_core::path_utf8(home.path() / "config")};
    Zone zone{"Asia/Taipei", "CST-8"};
    double now = BASE;
    std::shared_ptr<FakeOps> ops = std::make_shared<FakeOps>();
    FakeUi ui;
    std::unique_ptr<zenvel::ZVApp> app;
};

}  // namespace zv_test
