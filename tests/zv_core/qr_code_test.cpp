// The share URL's QR code, drawn from its modules and read back by an
// independent QR reader.
#include <gtest/gtest.h>

#include <string>

#include "qr_reader.hpp"
#include "temp_dir.hpp"
#include "zv_core/address/share_address.hpp"

namespace {

using namespace zv_test;

constexpr char kToken[] = "AbCdEfGh_-12";

// The modules drawn as a binary greyscale image (PGM), `scale` pixels each.
std::string pgm(const zv_core::QrModules& modules, int scale) {
    const int side = modules.side * scale;
    std::string out = "P5\n" + std::to_string(side) + " " + std::to_string(side) + "\n255\n";
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) out += modules.is_dark(x / scale, y / scale) ? '\0' : '\xff';
    return out;
}

// What a standard QR reader finds in the modules.
std::string read_back(const zv_core::QrModules& modules) {
    TempDir dir;
    write_file(dir / "qr.pgm", pgm(modules, 4));
    return read_qr(dir / "qr.pgm");
}

// The quiet zone is light all round.
bool quiet_zone_is_light(const zv_core::QrModules& modules) {
    for (int y = 0; y < modules.side; ++y)
        for (int x = 0; x < modules.side; ++x) {
            const bool inside = x >= zv_core::QR_QUIET_MODULES && y >= zv_core::QR_QUIET_MODULES &&
                                x < modules.side - zv_core::QR_QUIET_MODULES &&
                                y < modules.side - zv_core::QR_QUIET_MODULES;
            if (!inside && modules.is_dark(x, y)) return false;
        }
    return true;
}

TEST(QrCode, ReadsBackAsExactlyTheTextAtTheSizeOfItsVersion) {
    const struct {
        std::string text;
        int side;  // 17 + 4 * version + 2 * 3 quiet modules
    } cases[] = {
        {zv_core::make_url("192.168.1.20", 8765, kToken), 35},     // 40 characters: version 3
        {zv_core::make_url("192.168.100.200", 8765, kToken), 39},  // 43 characters: version 4
        {"http://192.168.1.20:8765/?k=" + std::string(kToken) + "&分享=好", 39},  // bytes outside ASCII kept
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const zv_core::QrModules modules = zv_core::qr_modules(c.text);
        ASSERT_TRUE(modules.ok()) << modules.error;
        EXPECT_EQ(modules.side, c.side);
        ASSERT_EQ(modules.dark.size(), static_cast<std::size_t>(c.side * c.side));
        EXPECT_TRUE(quiet_zone_is_light(modules));
        EXPECT_EQ(read_back(modules), c.text);
    }
}

TEST(QrCode, TextTooLongForAnyVersionFailsWithAReason) {
    const zv_core::QrModules modules = zv_core::qr_modules(std::string(3000, 'a'));
    EXPECT_FALSE(modules.ok());
    EXPECT_FALSE(modules.error.empty());
    EXPECT_EQ(modules.side, 0);
}

}  // namespace
