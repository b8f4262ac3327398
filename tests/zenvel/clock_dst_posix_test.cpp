// A typed clock time across the end of daylight saving time: the next
// morning is 14 hours ahead, not 13, and still reads as that clock time.
// Linux only: the Windows C runtime reads a TZ string with its own fixed,
// outdated US rules (the program itself uses the system's zone there).
#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "zenvel/view/clock_text.hpp"

namespace {

using namespace zv_test;

TEST(ClockAcrossDst, NextMorningAfterTheClocksGoBack) {
    Zone zone{"America/New_York", ""};
    const double evening = 1793491200;  // 20:00 EDT on Saturday 31 October 2026
    const auto at = zenvel::parse_clock("09:00", evening);
    ASSERT_TRUE(at);
    EXPECT_EQ(*at - evening, 14 * 3600);  // 1 November, 09:00 EST
    EXPECT_EQ(zenvel::fmt_until(*at, evening), "明天 09:00");
    EXPECT_EQ(zenvel::fmt_until(evening + 4 * 3600, evening), "明天 00:00");
    EXPECT_EQ(zenvel::fmt_until(evening + 7 * 3600, evening), "明天 02:00");
    // 01:00 comes twice that night: first in EDT, then in EST.
    EXPECT_EQ(zenvel::fmt_until(evening + 5 * 3600, evening), "明天 01:00");
    EXPECT_EQ(zenvel::fmt_until(evening + 6 * 3600, evening), "明天 01:00");
    EXPECT_EQ(zenvel::fmt_until(evening + 3 * 3600 + 59 * 60, evening), "23:59");
}

}  // namespace
