#pragma once

#include <ctime>

namespace zenvel {

// The calendar fields of a moment in the local time zone, daylight saving
// time included.
std::tm local_tm(std::time_t t);

}  // namespace zenvel
