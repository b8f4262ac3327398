#include <gtest/gtest.h>

#include <system_error>

#include "zv_core/server/write_errors.hpp"

namespace {

using zv_core::detail::write_error_text;

// The usual reasons a PC cannot store an upload are told in the page's
// language with what to do; anything else keeps the system's own words.
TEST(WriteErrors, CommonCausesAreToldInWordsThePhoneUserReads) {
    const struct {
        std::errc cause;
        const char* text;
    } cases[] = {
        {std::errc::no_space_on_device, "電腦的硬碟滿了，請在電腦上清出空間再重試"},
        {std::errc::permission_denied, "電腦不讓 Zenvel 寫進這個資料夾（沒有權限）"},
        {std::errc::read_only_file_system, "這個資料夾在唯讀的磁碟上，存不進去"},
        {std::errc::file_too_large, "檔案太大，這個磁碟的格式存不下（例如 FAT32 最多 4 GB）"},
    };
    for (const auto& c : cases) EXPECT_EQ(write_error_text(std::make_error_code(c.cause)), c.text);
    const auto other = std::make_error_code(std::errc::device_or_resource_busy);
    EXPECT_EQ(write_error_text(other), other.message());
}

}  // namespace
