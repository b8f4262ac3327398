#pragma once
// The system's adapter list with the IPv4 addresses of each.

#include <string>
#include <vector>

#include "zv_core/address/netif.hpp"

namespace zv_core::platform {

struct AdapterList {
    std::vector<Adapter> adapters;
    std::string error;  // empty when the list was read
};

AdapterList list_adapters();

}  // namespace zv_core::platform
