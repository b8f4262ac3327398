#pragma once
// Names shown for phones and addresses.

#include <string>
#include <string_view>

#include "zv_core/address/netif.hpp"

namespace zenvel {

// A short device name from a User-Agent ("裝置" when nothing is known).
std::string device_name(std::string_view ua);
// An address as the IP menu lists it, with its adapter and kind.
std::string ip_label(const zv_core::IpRecord& record);

}  // namespace zenvel
