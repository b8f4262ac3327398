/*
 * Turns a script into a PowerShell command line, runs it through platform::run_process and folds
 * each way that can end into one PsResult. The script is encoded first, then passed as the last
 * argument. Only a program that ran to its end yields output; otherwise the exit code is -1 and
 * the error text says why.
 */
#include "zv_core/firewall/powershell.hpp"

#include <cstdio>

#include "zv_core/text/base64.hpp"
#include "zv_core/text/env.hpp"
#include "zv_core/firewall/process.hpp"
#include "zv_core/text/text.hpp"
#include "zv_core/text/utf16.hpp"

namespace zv_core {

const std::filesystem::path PS_EXE =
    utf8_path(platform::env_text("SystemRoot").value_or("C:\\Windows") +
              "\\System32\\WindowsPowerShell\\v1.0\\powershell.exe");

namespace {

// %g drops needless zeros: 30000 ms reads "30" and 1500 ms reads "1.5".
std::string seconds_text(std::chrono::milliseconds limit) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(limit.count()) / 1000.0);
    return text;
}

}  // namespace

std::string encoded_command(std::string_view script) {
    // Base64 has no blanks or quotes, so the script needs no escaping, but it grows: 3000 UTF-16
    // units are 6000 bytes and 8000 characters.
    return base64_encode(utf16le_bytes(script));
}

PsResult ps_run(std::string_view script, std::chrono::milliseconds limit, const std::filesystem::path& exe) {
    const std::string cannot_start = "無法啟動 PowerShell：";
    // A relative name would run whatever file of that name sits in the
    // current folder.
    if (!exe.is_absolute()) return {-1, {}, cannot_start + path_utf8(exe) + " 不是完整路徑"};
    const platform::ProcessRun run = platform::run_process(
        exe, {"-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-EncodedCommand", encoded_command(script)},
        limit);
    switch (run.outcome) {
        case platform::ProcessRun::Outcome::exited:
            return {run.exit_code, utf8_sanitize(run.out), utf8_sanitize(run.err)};
        case platform::ProcessRun::Outcome::timed_out:
            return {-1, {}, "PowerShell 超過 " + seconds_text(limit) + " 秒沒有結束，已強制結束"};
        case platform::ProcessRun::Outcome::not_started:
            break;
    }
    return {-1, {}, cannot_start + run.error};
}

}  // namespace zv_core
