#pragma once
// The two pieces of cryptography the program needs, from the system: a
// strong random source for pass codes and part file names, and SHA-256 for
// the names of kept part files.

#include <array>
#include <cstddef>
#include <string_view>

namespace zv_core::platform {

// Bytes from the system's cryptographically strong random source. Never
// returns less: a guessable pass code is worse than no program.
void random_bytes(unsigned char* out, std::size_t n);

// The SHA-256 digest of the bytes.
std::array<unsigned char, 32> sha256(std::string_view bytes);

}  // namespace zv_core::platform
