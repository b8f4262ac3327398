/*
 * Turns an error code into text for the user: a fixed message for a known condition, otherwise the
 * code's own message.
 */
#include "zv_core/server/write_errors.hpp"

#include <array>
#include <utility>

namespace zv_core::detail {

std::string write_error_text(const std::error_code& ec) {
    static const std::array<std::pair<std::errc, const char*>, 6> kKnown{{
        {std::errc::no_space_on_device, "電腦的硬碟滿了，請在電腦上清出空間再重試"},
        {std::errc::permission_denied, "電腦不讓 Zenvel 寫進這個資料夾（沒有權限）"},
        {std::errc::read_only_file_system, "這個資料夾在唯讀的磁碟上，存不進去"},
        {std::errc::file_too_large, "檔案太大，這個磁碟的格式存不下（例如 FAT32 最多 4 GB）"},
        {std::errc::filename_too_long, "檔名或資料夾路徑太長了"},
        {std::errc::io_error, "電腦的磁碟讀寫出錯了"},
    }};
    // Equality goes through the error categories, so a system code whose number differs still
    // matches if it maps to the condition.
    for (const auto& [condition, text] : kKnown)
        if (ec == condition) return text;
    return ec.message();
}

}  // namespace zv_core::detail
