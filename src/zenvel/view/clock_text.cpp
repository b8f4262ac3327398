/*
 * Turns typed clock times into moments and moments back into short texts. Typed text is trimmed
 * and normalised, split into hour and minute, range-checked, then placed on today's or tomorrow's
 * local date. The current time is passed in, so apart from wall_clock nothing here reads the
 * clock.
 */
#include "zenvel/view/clock_text.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "zv_core/pool/platform.hpp"
#include "zv_core/text/text.hpp"

namespace zenvel {

namespace {

// The search resumes after the inserted text, so a replacement is not scanned again. `from` must
// not be empty.
std::string replace_all(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Works on decoded code points, so a space of several bytes is removed whole.
std::string trimmed(std::string_view text) {
    std::u32string cps = zv_core::utf8_decode(text);
    while (!cps.empty() && zv_core::is_unicode_space(cps.back())) cps.pop_back();
    std::size_t first = 0;
    while (first < cps.size() && zv_core::is_unicode_space(cps[first])) ++first;
    return zv_core::utf8_encode(std::u32string_view(cps).substr(first));
}

// Decimal digits only, at most a few, so nothing overflows.
std::optional<int> whole(std::string_view digits) {
    // Four digits allow at most 9999; the callers check the real range.
    if (digits.empty() || digits.size() > 4) return std::nullopt;
    int n = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

std::time_t whole_seconds(double t) {
    return static_cast<std::time_t>(std::floor(t));
}

}  // namespace

double wall_clock() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::optional<double> parse_clock(std::string_view text, double now) {
    // The full-width colon becomes a plain one and inner spaces go, so "18 ： 30" reads as "18:30".
    std::string t = replace_all(trimmed(text), "：", ":");
    t = replace_all(std::move(t), " ", "");
    std::optional<int> hour, minute;
    // With a colon, the text splits at the first one; a second stays in the minute part and fails
    // there. Without one, the last two digits are the minute: "930" is 9:30 and "1830" is 18:30.
    if (const auto colon = t.find(':'); colon != std::string::npos) {
        hour = whole(std::string_view(t).substr(0, colon));
        minute = whole(std::string_view(t).substr(colon + 1));
    } else if ((t.size() == 3 || t.size() == 4) && whole(t)) {
        hour = whole(std::string_view(t).substr(0, t.size() - 2));
        minute = whole(std::string_view(t).substr(t.size() - 2));
    }
    if (!hour || !minute || *hour > 23 || *minute > 59) return std::nullopt;

    std::tm day = zv_core::platform::local_time(whole_seconds(now));
    // Tries today, then tomorrow: "18:30" typed at 19:00 lands on the next day, as does a time
    // equal to `now`. mktime carries a day past the month's end into the next month.
    for (int extra = 0; extra < 2; ++extra) {
        std::tm at = day;
        at.tm_mday += extra;
        at.tm_hour = *hour;
        at.tm_min = *minute;
        at.tm_sec = 0;
        at.tm_isdst = -1;  // the system decides, also across a change of daylight saving time
        const double moment = static_cast<double>(std::mktime(&at));
        if (moment > now) return moment;
    }
    return std::nullopt;
}

std::string fmt_until(double time, double now) {
    const std::tm when = zv_core::platform::local_time(whole_seconds(time));
    const std::tm today = zv_core::platform::local_time(whole_seconds(now));
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", when.tm_hour, when.tm_min);
    // Any other day gets the prefix, so `time` should fall today or tomorrow, as parse_clock's
    // results do.
    const bool same_day =
        when.tm_year == today.tm_year && when.tm_mon == today.tm_mon && when.tm_mday == today.tm_mday;
    return same_day ? std::string(buf) : "明天 " + std::string(buf);
}

std::string fmt_left(double seconds) {
    // Fractions are dropped: 3725.9 becomes 3725 and prints "1:02:05", while 65 prints "1:05".
    const long long total = seconds > 0 ? static_cast<long long>(seconds) : 0;
    const long long h = total / 3600, m = total % 3600 / 60, s = total % 60;
    char buf[48];
    if (h > 0)
        std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", h, m, s);
    else
        std::snprintf(buf, sizeof buf, "%lld:%02lld", m, s);
    return buf;
}

}  // namespace zenvel
