// Clock times the user types, and the texts of deadlines and durations, at
// 10:00 on 7 November 2026 in Taipei.
#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "zenvel/view/app_title.hpp"
#include "zenvel/view/clock_text.hpp"

namespace {

using namespace zv_test;
using zenvel::fmt_left;
using zenvel::fmt_until;
using zenvel::parse_clock;

// Typed times are read as local time, so the zone must be in place before each test body runs.
class ClockText : public ::testing::Test {
protected:
    Zone zone{"Asia/Taipei", "CST-8"};
};

TEST_F(ClockText, ParsesTheNextOccurrenceOfATypedTime) {
    struct Case {
        const char* text;
        std::optional<double> at;
    };
    // Offsets count from BASE, 10:00 local time. 18:30 is 8.5 hours ahead, or 30600 s. "830" takes
    // its last two digits as minutes; 08:30 lies 5400 s back, so a day of 86400 s is added.
    const Case cases[] = {
        {"18:30", BASE + 30600},     {"1830", BASE + 30600},   {"18：30", BASE + 30600},
        {" 18 : 30 ", BASE + 30600}, {"830", BASE - 5400 + 86400},  // 08:30 has passed: tomorrow
        {"09:00", BASE + 82800},     {"10:00", BASE + 86400},  // the very moment counts as passed
        {"10:01", BASE + 60},        {"0:00", BASE + 50400},   {"23:59", BASE + 50340},
        {"25:00", std::nullopt},     {"12:60", std::nullopt},  {"abc", std::nullopt},
        {"", std::nullopt},          {"18", std::nullopt},     {"18300", std::nullopt},
        {":30", std::nullopt},       {"18:", std::nullopt},    {"-1:30", std::nullopt},
        {"1a:30", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_clock(c.text, BASE), c.at) << c.text;
}

// Midnight is 14 hours, or 50400 s, after BASE: one minute earlier is still today, and midnight
// itself is already marked as tomorrow. Fractions of a second do not move the minute.
TEST_F(ClockText, FormatsDeadlinesWithTomorrowMarked) {
    EXPECT_EQ(fmt_until(BASE + 3600, BASE), "11:00");
    EXPECT_EQ(fmt_until(BASE + 82800, BASE), "明天 09:00");
    EXPECT_EQ(fmt_until(BASE + 50340, BASE), "23:59");
    EXPECT_EQ(fmt_until(BASE + 50400, BASE), "明天 00:00");
    EXPECT_EQ(fmt_until(BASE + 1800.9, BASE + 0.5), "10:30");
}

// 3725 s is 1 hour, 2 minutes and 5 seconds. Negative values show as 0:00, fractions are dropped,
// so 59.9 gives 0:59, and hours run on past 24.
TEST_F(ClockText, FormatsDurationsWithHoursOnlyWhenThereAreAny) {
    const std::pair<double, const char*> cases[] = {
        {3725, "1:02:05"}, {65, "1:05"}, {-5, "0:00"}, {0, "0:00"}, {59.9, "0:59"}, {3600, "1:00:00"},
        {36000 * 3 + 1, "30:00:01"}, {1200, "20:00"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(fmt_left(seconds), text) << seconds;
}

// Month and day are written without leading zeros. Without a date the title is the bare name.
TEST_F(ClockText, TheTitleCarriesTheLocalDateOfTheProgramFile) {
    EXPECT_EQ(zenvel::app_title(static_cast<std::time_t>(BASE)), "Osterlin-Zenvel\u3000更新:2026-11-7");
    // 23:30 UTC on 6 November is already the 7th in Taipei.
    EXPECT_EQ(zenvel::app_title(static_cast<std::time_t>(BASE - 9000)), "Osterlin-Zenvel\u3000更新:2026-11-7");
    EXPECT_EQ(zenvel::app_title(std::nullopt), "Osterlin-Zenvel");
    EXPECT_EQ(zenvel::app_title().rfind("Osterlin-Zenvel\u3000更新:", 0), 0u);  // this test program's own date
}

}  // namespace
