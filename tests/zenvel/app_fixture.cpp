/*
 * Sets up and starts the controller that the tests drive. The AppTest constructor fills the stored
 * settings and the fake system's addresses, a test may alter both, and start() then saves the
 * settings and builds the controller on them, in that order because the controller works from the
 * saved file. The rest supplies what such a start needs: a time zone put back on destruction, a
 * free port and address records.
 */
#include "app_fixture.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "test_system.hpp"
#include "zone.hpp"
#include "zv_core/text/text.hpp"

namespace zv_test {

Zone::Zone(const char* posix_name, const char* windows_name) : old_(get_env("TZ")) {
    set_env("TZ", std::string(ON_WINDOWS ? windows_name : posix_name));
    reload_zone();
}

Zone::~Zone() {
    set_env("TZ", old_);
    reload_zone();
}

// Port 0 lets the system choose. The acceptor closes on return, which frees the port for the
// controller.
int free_port() {
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor a(io, {boost::asio::ip::make_address_v4("127.0.0.1"), 0});
    return a.local_endpoint().port();
}

zv_core::IpRecord lan_ip(std::string ip, std::string name, std::string kind, bool is_virtual) {
    return {std::move(ip), std::move(name), std::move(kind), is_virtual, std::nullopt};
}

zv_core::IpRecord ppp_ip(std::string ip, bool cgnat) {
    return {std::move(ip), "HiNet", "ppp", false, cgnat};
}

AppTest::AppTest() {
    stored = zv_core::DEFAULTS;
    stored.pool = zv_core::path_utf8(home.path() / "pool");
    stored.port = free_port();
    stored.token = "First-Pass-Code1";
    ops->lan = {lan_ip("192.168.1.20")};
}

zenvel::ZVApp& AppTest::start(bool with_tray) {
    EXPECT_FALSE(zv_core::save_settings(stored));
    zenvel::AppOptions options;
    options.sync = true;
    options.tray = with_tray;
    // Reads now on each call, so a test moves the controller's time by changing that member.
    options.clock = [this] { return now; };
    app = std::make_unique<zenvel::ZVApp>(ui, ops, options);
    return *app;
}

zv_core::Settings AppTest::saved() {
    return zv_core::load_settings();
}

std::string AppTest::folder(std::string_view name) const {
    return zv_core::path_utf8(home.path() / u8(name));
}

}  // namespace zv_test
