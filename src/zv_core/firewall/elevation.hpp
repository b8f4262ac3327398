#pragma once
// Administrator rights for firewall changes.

#include <chrono>
#include <optional>
#include <string>

namespace zv_core {

// How a firewall change gets administrator rights.
enum class Elevation {
    uac,     // Windows asks at its UAC prompt
    polkit,  // Linux asks for an administrator's password, through pkexec
    none,    // Linux: the program runs as root, so nothing is asked
};

struct ElevatedRun {
    std::optional<int> exit_code;  // no value: the user refused to give the rights
    std::string error;             // set when the system could not start it at all
};

bool is_admin();

// Starts PowerShell with `params` through the UAC prompt and waits for it at
// most `limit`; a script still running then gives 259 and is left running.
ElevatedRun run_elevated(const std::string& params, std::chrono::milliseconds limit = std::chrono::seconds(60));

}  // namespace zv_core
