#pragma once
// What the tests check about processes: this one's threads and memory, and
// whether another has really ended.

#include <cstddef>

namespace zv_test {

// Threads of this process.
std::size_t thread_count();
// Resident memory of this process in KiB; -1 when it cannot be read.
long resident_kib();
// Whether the process has ended; on POSIX also reaped, so that no zombie
// is left behind.
bool process_ended(long pid);

}  // namespace zv_test
