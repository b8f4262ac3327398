// Reading an archive's bytes back the way its format stores numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zv_test {

// A little-endian field of the given width at `at`.
inline std::uint64_t zip_field(const std::string& bytes, std::size_t at, int width) {
    std::uint64_t v = 0;
    for (int i = width - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes.at(at + i));
    return v;
}

}  // namespace zv_test
