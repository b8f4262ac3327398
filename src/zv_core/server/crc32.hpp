#pragma once
// CRC-32 as ZIP archives (and PNG, gzip, Ethernet) use it: polynomial
// 0xEDB88320 (reflected), starting from and finished with all bits set.

#include <cstddef>
#include <cstdint>

namespace zv_core {

class Crc32 {
public:
    // Takes the next bytes of the data.
    void update(const void* data, std::size_t n);
    // The checksum of everything taken so far.
    std::uint32_t value() const { return ~state_; }

private:
    std::uint32_t state_ = 0xFFFFFFFFu;
};

}  // namespace zv_core
