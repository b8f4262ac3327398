// The share URL's QR image, read back by an independent QR reader.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <utility>

#include "temp_dir.hpp"
#include "zv_core/firewall/process.hpp"
#include "zv_core/address/share_address.hpp"

namespace {

using namespace zv_test;

constexpr char kToken[] = "AbCdEfGh_-12";

// Width and height from the PNG header (IHDR comes first, big-endian).
std::pair<unsigned, unsigned> png_size(const std::string& png) {
    const auto be32 = [&](std::size_t at) {
        unsigned v = 0;
        for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(png.at(at + i));
        return v;
    };
    return {be32(16), be32(20)};
}

// What a standard QR reader finds in the image.
std::string read_qr(const std::string& png) {
    const fs::path reader = ZV_ZBARIMG;
    if (!fs::exists(reader)) throw std::runtime_error("zbarimg is missing: run scripts/install-deps");
    TempDir dir;
    write_file(dir / "qr.png", png);
    const auto run = zv_core::platform::run_process(reader, {"--raw", "-q", (dir / "qr.png").string()},
                                                    std::chrono::seconds(60));
    std::string text = run.out;
    if (!text.empty() && text.back() == '\n') text.pop_back();  // the reader ends each symbol with a line
    return text;
}

TEST(QrImage, ReadsBackAsExactlyTheUrlAtTheSizeOfItsVersion) {
    const struct {
        std::string text;
        unsigned side;  // (17 + 4 * version + 2 * 3 quiet modules) * 8
    } cases[] = {
        {zv_core::make_url("192.168.1.20", 8765, kToken), 280},     // 40 characters: version 3
        {zv_core::make_url("192.168.100.200", 8765, kToken), 312},  // 43 characters: version 4
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const zv_core::QrImage image = zv_core::qr_png(c.text);
        ASSERT_TRUE(image.ok()) << image.error;
        EXPECT_EQ(image.png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
        EXPECT_EQ(png_size(image.png), std::make_pair(c.side, c.side));
        EXPECT_EQ(read_qr(image.png), c.text);
    }
}

TEST(QrImage, AnyTextKeepsItsBytesAndTheScaleSetsThePixelsPerModule) {
    const std::string text = "http://192.168.1.20:8765/?k=" + std::string(kToken) + "&分享=好";
    const zv_core::QrImage image = zv_core::qr_png(text, 4);
    ASSERT_TRUE(image.ok()) << image.error;
    const auto [width, height] = png_size(image.png);
    EXPECT_EQ(width, height);
    EXPECT_EQ(width % 4, 0u);
    EXPECT_EQ(read_qr(image.png), text);
}

TEST(QrImage, TextTooLongForAnyVersionFailsWithAReason) {
    const zv_core::QrImage image = zv_core::qr_png(std::string(3000, 'a'));
    EXPECT_FALSE(image.ok());
    EXPECT_FALSE(image.error.empty());
    EXPECT_TRUE(image.png.empty());
}

}  // namespace
