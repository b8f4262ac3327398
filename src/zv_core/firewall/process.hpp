#pragma once
// Runs a helper program to its end, the way the firewall scripts need it: no
// window, standard input empty, both output streams captured, and a time
// limit after which the program and whatever it started are killed.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace zv_core::platform {

struct ProcessRun {
    enum class Outcome { exited, not_started, timed_out };
    Outcome outcome = Outcome::not_started;
    int exit_code = -1;
    std::string out;    // raw bytes of standard output
    std::string err;    // raw bytes of standard error
    std::string error;  // the system's reason when it could not be started
};

// `exe` is a full path; it is never looked up on PATH.
ProcessRun run_process(const std::filesystem::path& exe, const std::vector<std::string>& args,
                       std::chrono::milliseconds limit);

}  // namespace zv_core::platform
