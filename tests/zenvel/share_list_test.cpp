// The list of shares on its own: numbers, the share shown, and whose
// deadline has come.
#include <gtest/gtest.h>

#include "temp_dir.hpp"
#include "zenvel/shares/share_list.hpp"
#include "zv_core/text/text.hpp"

namespace {

using zenvel::Share;
using zenvel::ShareList;

// Shares made by add() differ only in their port, so a test sets just the fields it is about.
class ShareListTest : public ::testing::Test {
protected:
    Share& add(int port = 8765) {
        return list.add(zv_core::path_utf8(dir.path()), "Pass-Code-12", "lan", false, port, {});
    }
    // Declared before the list, so the list and its shares are destroyed first.
    zv_test::TempDir dir;
    ShareList list{{}};
};

TEST_F(ShareListTest, NumbersFollowTheHighestAndSerialsNeverRepeat) {
    // These references are used after later adds and removes, so the list must not move the shares
    // it holds.
    Share& one = add();
    Share& two = add(8766);
    EXPECT_EQ(one.sid, 1);
    EXPECT_TRUE(one.main);
    EXPECT_EQ(two.sid, 2);
    EXPECT_EQ(&list.current(), &two) << "a new share is the one shown";
    const auto old_serial = two.serial;
    EXPECT_TRUE(list.remove(two));
    EXPECT_EQ(&list.current(), &one) << "the window falls back to share 1";
    // With share 2 gone the highest number is 1, so the new share is 2 again; only the serial
    // tells the two apart.
    Share& again = add(8767);
    EXPECT_EQ(again.sid, 2);
    EXPECT_NE(again.serial, old_serial) << "events of the closed share 2 must not reach this one";
    EXPECT_FALSE(list.remove(one)) << "share 1 stays";
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(list.find(2), &again);
    EXPECT_EQ(list.find(3), nullptr);
}

TEST_F(ShareListTest, FullAtFiveAndNewPortsAboveTheHighest) {
    add(9000);
    add(8765);
    // One above 9000, the highest port, although 8765 was added last.
    EXPECT_EQ(list.next_port(), 9001);
    while (!list.full()) add();
    EXPECT_EQ(list.size(), zenvel::MAX_SHARES);
}

TEST_F(ShareListTest, OnlyRunningLockedSharesPastTheirDeadlineHaveExpired) {
    Share& one = add();
    Share& two = add(0);
    Share& three = add(0);
    // Port 0 lets the system choose a free port, so the three servers cannot collide.
    for (Share* sh : {&one, &two, &three}) ASSERT_TRUE(sh->server.start("127.0.0.1", 0, 1).ok());
    one.expire_at = 100.0;
    two.expire_at = 200.0;
    three.expire_at = 100.0;
    three.server.stop();  // a stopped share is not locked
    EXPECT_EQ(list.expired(99.9), std::vector<Share*>{});
    // The deadline itself counts as past: 99.9 gives no share, 100.0 gives the first. The third
    // has the same deadline but its server is stopped, so it is missing even at 250.
    EXPECT_EQ(list.expired(100.0), std::vector<Share*>{&one});
    EXPECT_EQ(list.expired(250.0), (std::vector<Share*>{&one, &two}));
}

}  // namespace
