#pragma once
// The sizes and times a share server works within.

#include <chrono>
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

// What one share lets its connections take. Anyone who can reach the port
// (on a broadband address, anyone on the internet) gets this far before
// showing a key, so nothing here may be unbounded.
struct ConnectionLimits {
    // A request head must be complete this long after the connection
    // opened or its previous answer ended. A phone that has made an
    // authorised request may then stay idle for `idle_time`, but each head
    // it starts must still arrive whole within `head_time`.
    std::chrono::milliseconds head_time{20000};
    // Long enough for a page left open between two taps; short enough that
    // connections someone keeps open free the share's slots again.
    std::chrono::milliseconds idle_time{300000};
    // An upload whose body brings no byte for this long fails like a cut one.
    std::chrono::milliseconds body_stall{120000};
    // Open connections of one share, and of one client address in it; one
    // more is closed at once, before any thread is started for it. A
    // phone's browser opens six at most; the address cap leaves room for
    // several devices behind one router or carrier address.
    int per_share = 512;
    int per_address = 64;
};

}  // namespace zv_core
