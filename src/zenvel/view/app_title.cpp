/*
 * Composes the window title from the program's name and the executable's last write time, falling
 * back to the name alone when the path or the time cannot be had.
 */
#include "zenvel/view/app_title.hpp"

#include <chrono>
#include <filesystem>
#include <system_error>

#include "zv_core/pool/platform.hpp"
#include "zenvel/platform/self_exe.hpp"

namespace zenvel {

std::string app_title(std::optional<std::time_t> built) {
    if (!built) return std::string(APP_NAME);
    const std::tm day = zv_core::platform::local_time(*built);
    // tm counts years from 1900 and months from 0: 126, 10 and 7 give "2026-11-7", without zero
    // padding.
    return std::string(APP_NAME) + "\u3000更新:" + std::to_string(day.tm_year + 1900) + "-" +
           std::to_string(day.tm_mon + 1) + "-" + std::to_string(day.tm_mday);
}

std::string app_title() {
    const auto exe = self_exe();
    if (!exe) return app_title(std::nullopt);
    std::error_code ec;
    const auto written = std::filesystem::last_write_time(*exe, ec);
    if (ec) return app_title(std::nullopt);
    // File times use their own clock, so they are converted to system time before to_time_t can
    // take them.
    const auto seconds = std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::file_clock::to_sys(written));
    return app_title(std::chrono::system_clock::to_time_t(seconds));
}

}  // namespace zenvel
