#pragma once
// Clock times typed by the user and the texts of deadlines and durations.
// Times are seconds since the epoch; calendar work is in local time.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zenvel {

using Clock = std::function<double()>;
double wall_clock();

// The next moment, after `now`, at which the local clock shows the typed
// time ("18:30", "1830", "18：30"); no value for anything else.
std::optional<double> parse_clock(std::string_view text, double now);
// "%H:%M" of `time`, with "明天 " in front when its local day is not `now`'s.
std::string fmt_until(double time, double now);
// "h:mm:ss" with hours, else "m:ss"; negative counts as 0.
std::string fmt_left(double seconds);

}  // namespace zenvel
