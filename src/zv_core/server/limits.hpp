#pragma once

#include <cstddef>
#include <cstdint>

namespace zv_core {

// The port a share asks for first; the settings file keeps share 1's own.
inline constexpr int DEFAULT_PORT = 8765;

// Largest block read from a file or from the network in one step, so files
// of any size pass without being held in memory.
inline constexpr std::size_t CHUNK = 1048576;

// Free space an upload must leave on the target volume.
inline constexpr std::uint64_t FREE_SPACE_RESERVE = 52428800;

}  // namespace zv_core
