// Windows leaf of the adapter list: GetAdaptersAddresses, IPv4 only.
#include <winsock2.h>
#include <iphlpapi.h>
#include <windows.h>

#include <vector>

#include "zv_core/address/netif_leaf.hpp"
#include "zv_core/text/win_text.hpp"

namespace zv_core::platform {

namespace {

constexpr ULONG kFamily = AF_INET;  // 2
// Skip anycast, multicast and DNS-server entries: 2 | 4 | 8.
constexpr ULONG kFlags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
constexpr ULONG kFirstBufferBytes = 32768;
constexpr int kAttempts = 4;

std::string dotted(const SOCKET_ADDRESS& address) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(address.lpSockaddr);
    return std::to_string(bytes[4]) + "." + std::to_string(bytes[5]) + "." + std::to_string(bytes[6]) + "." +
           std::to_string(bytes[7]);
}

// Only IPv4 socket addresses long enough to hold one; the family's low byte
// comes first.
bool ipv4_address(const SOCKET_ADDRESS& address) {
    return address.lpSockaddr && address.iSockaddrLength >= 8 &&
           reinterpret_cast<const unsigned char*>(address.lpSockaddr)[0] == AF_INET;
}

Adapter adapter_of(const IP_ADAPTER_ADDRESSES& entry) {
    Adapter a;
    a.name = entry.FriendlyName ? narrow(entry.FriendlyName) : std::string();
    a.description = entry.Description ? narrow(entry.Description) : std::string();
    a.if_type = static_cast<int>(entry.IfType);
    a.up = entry.OperStatus == IfOperStatusUp;
    for (const IP_ADAPTER_UNICAST_ADDRESS* u = entry.FirstUnicastAddress; u; u = u->Next)
        if (ipv4_address(u->Address)) a.ipv4.push_back(dotted(u->Address));
    return a;
}

}  // namespace

AdapterList list_adapters() {
    AdapterList list;
    ULONG size = kFirstBufferBytes;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // ULONGLONG elements keep the buffer aligned for the structures.
        std::vector<ULONGLONG> buffer((size + sizeof(ULONGLONG) - 1) / sizeof(ULONGLONG));
        auto* first = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data());
        const ULONG result = ::GetAdaptersAddresses(kFamily, kFlags, nullptr, first, &size);
        if (result == ERROR_BUFFER_OVERFLOW) continue;  // `size` now holds what is needed
        if (result == ERROR_NO_DATA) return list;
        if (result != NO_ERROR) {
            list.error = "GetAdaptersAddresses 錯誤 " + std::to_string(result);
            return list;
        }
        for (const IP_ADAPTER_ADDRESSES* entry = first; entry; entry = entry->Next)
            list.adapters.push_back(adapter_of(*entry));
        return list;
    }
    return list;  // still too small after every attempt: no addresses, no error
}

}  // namespace zv_core::platform
