// Late reports: a server's event sink, a firewall job and the icon's
// callback all outlive the moment the controller stops listening. Their
// posts land in a queue nobody drains; nothing touches freed memory (the
// sanitizer builds run this too).
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "app_fixture.hpp"
#include "http_client.hpp"
#include "wait_until.hpp"
#include "zenvel/app/message_queue.hpp"

namespace {

using namespace zv_test;

TEST(MessageQueue, FirstInFirstOutAcrossThreads) {
    zenvel::MessageQueue q;
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
        posters.emplace_back([&q, t] {
            for (int n = 0; n < 100; ++n) q.post(zenvel::FwSetMsg{true, std::to_string(t) + ":" + std::to_string(n)});
        });
    for (auto& p : posters) p.join();
    std::vector<int> next(4, 0);
    int total = 0;
    while (auto m = q.take()) {
        const auto& text = std::get<zenvel::FwSetMsg>(*m).message;
        const int t = text[0] - '0';
        EXPECT_EQ(text, std::to_string(t) + ":" + std::to_string(next[t]++));  // each poster's order is kept
        ++total;
    }
    EXPECT_EQ(total, 400);
    EXPECT_FALSE(q.take());
}

class Lifetime : public AppTest {};

TEST_F(Lifetime, CloseAShareAndQuitWhileAnUploadAndAFirewallJobAreUnderWay) {
    zenvel::AppOptions options;  // real background threads
    options.clock = [this] { return now; };
    ASSERT_FALSE(zv_core::save_settings(stored));
    ops->close_gate();
    app = std::make_unique<zenvel::ZVApp>(ui, ops, options);
    auto* s2 = app->new_share(folder("two"));
    ASSERT_TRUE(s2 && s2->running());

    // An upload cut in the middle reports its failure after the stop.
    RawClient phone(s2->server.port());
    phone.send("PUT /api/up?dir=&name=big.bin HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: zv=" + s2->token +
               "\r\nContent-Length: 1000000\r\n\r\n" + std::string(1000, 'x'));
    app->open_fw();  // its job waits for the UAC prompt
    app->close_share(s2, false);
    app->quit();
    app.reset();

    // The icon's thread may still report after the controller is gone.
    ui.tray_callback(zenvel::TrayCommand::show_window);

    std::promise<void> released;
    ops->on_destroyed = [&released] { released.set_value(); };
    FakeOps* still_held = ops.get();
    ops.reset();
    still_held->open_gate();  // the job finishes, posts, and lets go of everything
    EXPECT_EQ(released.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_TRUE(fs::is_directory(u8(folder("two"))));
    // The stop cut the upload; its own thread removes the part file once it
    // sees the cut, which a loaded machine may delay past this point.
    EXPECT_TRUE(wait_until([&] { return entries(u8(folder("two"))).empty(); }))
        << "left behind: " << testing::PrintToString(entries(u8(folder("two"))));
}

}  // namespace
