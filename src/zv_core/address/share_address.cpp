/*
 * Builds the share's URL; the overload taking port text validates it, then hands the number to the
 * other.
 */
#include "zv_core/address/share_address.hpp"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace zv_core {

std::string make_url(std::string_view ip, int port, std::string_view token) {
    std::string url = "http://";
    url.append(ip);
    url.push_back(':');
    url.append(std::to_string(port));
    url.append("/?k=");
    url.append(token);
    return url;
}

std::string make_url(std::string_view ip, std::string_view port_digits, std::string_view token) {
    const bool digits = !port_digits.empty() &&
                        std::all_of(port_digits.begin(), port_digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    int port = 0;
    const auto parsed = std::from_chars(port_digits.data(), port_digits.data() + port_digits.size(), port);
    // from_chars stops quietly at the "x" in "80x", so the digit check must reject that; its own
    // error catches values beyond int.
    if (!digits || parsed.ec != std::errc{})
        throw std::invalid_argument("port is not a decimal number: " + std::string(port_digits));
    // Passing the number drops leading zeros: "08765" becomes 8765.
    return make_url(ip, port, token);
}

}  // namespace zv_core
