#include <signal.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "process_facts.hpp"

namespace zv_test {

std::size_t thread_count() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

long resident_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

bool process_ended(long pid) {
    // A zombie still takes signal 0; only a reaped process is unknown.
    return ::kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH;
}

}  // namespace zv_test
