// The archive's checksum: the standard check values, and the same result
// however the data is cut into pieces.
#include <gtest/gtest.h>

#include <string>

#include "temp_dir.hpp"
#include "zv_core/server/crc32.hpp"

namespace {

std::uint32_t crc_of(std::string_view bytes) {
    zv_core::Crc32 crc;
    crc.update(bytes.data(), bytes.size());
    return crc.value();
}

// One bit at a time, straight from the polynomial: slow, but with no table
// that could be wrong.
std::uint32_t bitwise_crc(std::string_view bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        c ^= static_cast<unsigned char>(byte);
        for (int bit = 0; bit < 8; ++bit) c = (c & 1u) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    }
    return ~c;
}

TEST(Crc32, StandardCheckValues) {
    const struct {
        std::string bytes;
        std::uint32_t crc;
    } cases[] = {
        {"", 0x00000000},
        {"a", 0xE8B7BE43},
        {"abc", 0x352441C2},
        {"123456789", 0xCBF43926},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339},
        {std::string(32, '\0'), 0x190A55AD},
        {std::string(32, '\xFF'), 0xFF6CAB0B},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(crc_of(c.bytes), c.crc);
    }
}

TEST(Crc32, EveryLengthAndStartAgreesWithTheBitwiseRule) {
    // Past 300 bytes every remainder after 64-byte and 16-byte steps is
    // taken, from starts on and off every alignment.
    const std::string data = zv_test::random_bytes(330, 3);
    for (std::size_t start = 0; start < 17; ++start)
        for (std::size_t length = 0; start + length <= data.size(); ++length) {
            const std::string_view piece = std::string_view(data).substr(start, length);
            ASSERT_EQ(crc_of(piece), bitwise_crc(piece)) << start << "+" << length;
        }
}

TEST(Crc32, PiecesGiveTheSameValueAsTheWhole) {
    const std::string data = zv_test::random_bytes(1000, 9);
    const std::uint32_t whole = crc_of(data);
    for (std::size_t cut = 0; cut <= data.size(); ++cut) {
        zv_core::Crc32 crc;
        crc.update(data.data(), cut);
        crc.update(data.data() + cut, data.size() - cut);
        ASSERT_EQ(crc.value(), whole) << cut;
    }
}

}  // namespace
