#pragma once
// Which system the tests run on, for the expectations that differ by design
// (letter case and "\" in paths on Windows, how long a stored name may be).

#include <cstddef>
#include <string>

#include "zv_core/text/utf16.hpp"

namespace zv_test {

inline constexpr bool ON_WINDOWS = ZV_TEST_ON_WINDOWS;

// A name's length as the file system counts it against its limit of 255:
// UTF-16 units on NTFS, bytes on Linux.
inline std::size_t stored_length(const std::string& name) {
    return ON_WINDOWS ? zv_core::utf8_to_utf16(name).size() : name.size();
}

}  // namespace zv_test
