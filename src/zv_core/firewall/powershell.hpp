#pragma once
// Windows PowerShell scripts run without a window. A script travels
// base64-encoded on the command line, so no script file is ever written.

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace zv_core {

// Windows PowerShell 5, always by full path under the Windows folder
// (SystemRoot, or C:\Windows when that is not set).
extern const std::filesystem::path PS_EXE;

struct PsResult {
    int exit_code = -1;
    std::string out;  // UTF-8, undecodable bytes replaced
    std::string err;  // the error stream, or why the script did not run
};

// The base64 of the script's UTF-16LE form, as -EncodedCommand takes it.
std::string encoded_command(std::string_view script);

// Runs a script without elevation. A program that cannot be started, or is
// killed at the time limit, gives -1, no output and the reason in `err`.
// `exe` is PowerShell itself except in tests.
PsResult ps_run(std::string_view script, std::chrono::milliseconds limit = std::chrono::seconds(30),
                 const std::filesystem::path& exe = PS_EXE);

}  // namespace zv_core
