/*
 * Converts through the Windows localtime_s, which takes the destination first.
 */
#include "zenvel/platform/local_time.hpp"

namespace zenvel {

std::tm local_tm(std::time_t t) {
    std::tm out{};
    ::localtime_s(&out, &t);
    return out;
}

}  // namespace zenvel
